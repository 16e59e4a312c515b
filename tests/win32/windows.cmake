# The archive windows: their lists, readers and life cycle in the in-process manager.
set(window_archives ${CMAKE_CURRENT_BINARY_DIR}/window_archives)
tk_make_test_archives(${CMAKE_CURRENT_SOURCE_DIR}/make_window_archives.py ${window_archives} folders.zip)
string(REPLACE "/" "\\" window_archives_dos "Z:${window_archives}")
string(REPLACE "/" "\\" listing_dos "Z:${CMAKE_BINARY_DIR}/tests/core/listing/listing.txt")
tk_win32_test(test_windows_archive SOURCES test_windows_archive.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl)
tk_manager_resources(test_windows_archive)
target_compile_definitions(test_windows_archive PRIVATE "TK_WINDOW_ARCHIVES=R\"(${window_archives_dos})\""
                           "TK_LISTING_EXPECTATIONS=R\"(${listing_dos})\"")
