# TK53FM.DLL in the File Manager host stand-in, with the recorder standing in for the manager.
tk_win32_test(test_fmext SOURCES test_fmext.cpp win32_util.cpp NEEDS tk53fm tkfmhost tkrecorder)
# It rewrites the class "Tamrik" that in-process manager tests register too.
set_tests_properties(test_fmext PROPERTIES RUN_SERIAL TRUE)
