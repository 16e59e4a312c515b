# Adding, moving and extracting by drag and transfers between archive windows, end to end in the
# in-process manager through the drop dispatcher: the real engines, the runner and the PKZIP /
# PKUNZIP stand-ins and ARJ.EXE; results checked by 7-Zip and Python's zipfile.
set(drag_archives ${CMAKE_CURRENT_BINARY_DIR}/drag_archives)
tk_make_test_archives(${CMAKE_CURRENT_SOURCE_DIR}/make_drag_archives.py ${drag_archives} drag.zip)
string(REPLACE "/" "\\" drag_archives_dos "Z:${drag_archives}")
tk_win32_test(test_operations_drag SOURCES test_operations_drag.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tk53nti1 tk53nti2 tk_pkzip tk_pkunzip tk_arj)
tk_manager_resources(test_operations_drag)
target_compile_definitions(test_operations_drag PRIVATE "TK_DRAG_ARCHIVES=R\"(${drag_archives_dos})\""
                           "TK_ZIP_CHECK=\"${CMAKE_CURRENT_SOURCE_DIR}/zip_update_check.py\"")
