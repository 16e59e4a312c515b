# The lists in motion: drops, copying and moving, the file panel, DeleteTree, list actions and
# the listing report, in the in-process manager.
tk_win32_test(test_lists_files SOURCES test_lists_files.cpp manager_fixture.cpp win32_util.cpp write_seam.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tk_arj)
tk_manager_resources(test_lists_files)
