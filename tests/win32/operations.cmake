# The archive operations end to end in the in-process manager: the real engines, the runner
# and the PKZIP/PKUNZIP stand-ins; results checked by 7-Zip and Python's zipfile.
set(operation_archives ${CMAKE_CURRENT_BINARY_DIR}/operation_archives)
tk_make_test_archives(${CMAKE_CURRENT_SOURCE_DIR}/make_operation_archives.py ${operation_archives} ops.zip)
string(REPLACE "/" "\\" operation_archives_dos "Z:${operation_archives}")
tk_win32_test(test_operations_run SOURCES test_operations_run.cpp manager_fixture.cpp win32_util.cpp write_seam.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tk53nti1 tk53nti2 tk_pkzip tk_pkunzip)
tk_manager_resources(test_operations_run)
target_compile_definitions(test_operations_run PRIVATE "TK_OPERATION_ARCHIVES=R\"(${operation_archives_dos})\""
                           "TK_ZIP_CHECK=\"${CMAKE_CURRENT_SOURCE_DIR}/zip_update_check.py\"")
