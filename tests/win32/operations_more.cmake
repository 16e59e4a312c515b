# Comments, repairs, self-extractors, ARJ joins and renames end to end in the in-process
# manager: the engines, the runner and the PKZIP, pkzipfix, ZIP2EXE (and, when built, ARJ)
# stand-ins; results checked by 7-Zip and Python's zipfile.
set(more_archives ${CMAKE_CURRENT_BINARY_DIR}/more_archives)
tk_make_test_archives(${CMAKE_CURRENT_SOURCE_DIR}/make_more_archives.py ${more_archives} notes.zip)
string(REPLACE "/" "\\" more_archives_dos "Z:${more_archives}")
set(more_needs tkkbdtrp tk5dintl tk53nti1 tk53nti2 tk_pkzip tk_pkunzip tk_pkzipfix tk_zip2exe)
if(TARGET tk_arj)
  list(APPEND more_needs tk_arj)
endif()
tk_win32_test(test_operations_more SOURCES test_operations_more.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS ${more_needs})
tk_manager_resources(test_operations_more)
target_compile_definitions(test_operations_more PRIVATE "TK_MORE_ARCHIVES=R\"(${more_archives_dos})\""
                           "TK_ZIP_CHECK=\"${CMAKE_CURRENT_SOURCE_DIR}/zip_update_check.py\"")
if(TARGET tk_arj)
  target_compile_definitions(test_operations_more PRIVATE TK_HAVE_ARJ=1)
endif()
