# Express mode end to end in the in-process manager: the real engines, the runner and ARJ.EXE; results
# checked by 7-Zip and Python's zipfile.
tk_win32_test(test_operations_express SOURCES test_operations_express.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tk53nti1 tk53nti2 tk_arj tk_pkunzip tk_pkzip)
tk_manager_resources(test_operations_express)
target_compile_definitions(test_operations_express PRIVATE
                           "TK_ZIP_CHECK=\"${CMAKE_CURRENT_SOURCE_DIR}/zip_update_check.py\""
                           "TK_OPERATION_ARCHIVES=R\"(${operation_archives_dos})\""
                           "TK_CONVERT_ARCHIVES=R\"(${convert_archives_dos})\"")
