# Conversions and virus scans end to end in the in-process manager: the real engines, the
# runner, PKZIP/PKUNZIP, the ARC and LZH programs and both scanners' stand-ins (ARJ.EXE when
# it is built); converted archives checked by 7-Zip and Python's zipfile.
set(convert_archives ${CMAKE_CURRENT_BINARY_DIR}/convert_archives)
tk_make_test_archives(${CMAKE_CURRENT_SOURCE_DIR}/make_convert_archives.py ${convert_archives} conv.lzh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/convert_check.py)
string(REPLACE "/" "\\" convert_archives_dos "Z:${convert_archives}")
set(convert_needs tkkbdtrp tk5dintl tk53nti1 tk53nti2 tk_pkzip tk_pkunzip tk_arc_program tk_lzh_program
    tk_dos_scanner tk_win_scanner)
if(TARGET tk_arj)
  list(APPEND convert_needs tk_arj)
endif()
tk_win32_test(test_operations_convert SOURCES test_operations_convert.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS ${convert_needs})
# A small tmpfs as a full disk of its own, mounted when the system lets us (the test skips its
# case otherwise).
set(convert_small_drive ${CMAKE_CURRENT_BINARY_DIR}/convert_small_drive)
string(REPLACE "/" "\\" convert_small_drive_dos "Z:${convert_small_drive}")
tk_small_drive(test_operations_convert convert_drive ${convert_small_drive} 64k)
set_tests_properties(test_operations_convert PROPERTIES FIXTURES_REQUIRED convert_drive)
tk_manager_resources(test_operations_convert)
target_compile_definitions(test_operations_convert PRIVATE "TK_CONVERT_ARCHIVES=R\"(${convert_archives_dos})\""
                           "TK_CONVERT_SMALL_DRIVE=R\"(${convert_small_drive_dos})\""
                           "TK_CONVERT_CHECK=\"${CMAKE_CURRENT_SOURCE_DIR}/convert_check.py\"")
if(TARGET tk_arj)
  target_compile_definitions(test_operations_convert PRIVATE TK_HAVE_ARJ=1)
endif()
