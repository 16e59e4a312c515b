# Viewing, running, freshening and updating end to end in the in-process manager: the real
# engines, the runner, the PKZIP/PKUNZIP stand-ins and the recorder as the registered viewer
# and as the program member; archives checked by 7-Zip and Python's zipfile.
tk_win32_test(test_operations_view SOURCES test_operations_view.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tk53nti1 tk53nti2 tk_pkzip tk_pkunzip tkrecorder tk_arj)
tk_manager_resources(test_operations_view)
target_compile_definitions(test_operations_view PRIVATE "TK_ZIP_CHECK=\"${CMAKE_CURRENT_SOURCE_DIR}/zip_update_check.py\"")
