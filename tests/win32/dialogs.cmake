# The dialogs and settings: the settings dialogs and their words, and the prompts other parts
# open (confirmations, password, target, new archive, masks, properties), applications, macros,
# associations, the list font and the Program Manager calls, in the in-process manager.
foreach(name test_dialogs_settings test_dialogs_prompts test_dialogs_user)
  tk_win32_test(${name} SOURCES ${name}.cpp manager_fixture.cpp win32_util.cpp LIBS tk_manager_frame
                NEEDS tkkbdtrp tk5dintl)
  tk_manager_resources(${name})
endforeach()
