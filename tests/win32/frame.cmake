# The frame's commands, in-process, with the stand-ins they start or bind: the recorder for the
# user's programs, the command shell's window, and the two Simple MAPI libraries. Wine prefers
# its own mapi32 unless told otherwise.
tk_win32_test(test_frame_commands SOURCES test_frame_commands.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tkrecorder tkshellwindow mapi32 mapi32_partial)
tk_manager_resources(test_frame_commands)
set_tests_properties(test_frame_commands PROPERTIES ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml=\\;mapi32=n")

# The main ways in as the user takes them: a mouse drag, the toolbar and F5, activation, Run and
# opening by association (the recorder as the program), New Archive.
tk_win32_test(test_frame_paths SOURCES test_frame_paths.cpp manager_fixture.cpp win32_util.cpp
              LIBS tk_manager_frame NEEDS tkkbdtrp tk5dintl tkrecorder)
tk_manager_resources(test_frame_paths)
