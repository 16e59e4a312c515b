# scripts/screens.sh on a few windows, in a scratch stage and prefix of its own (not the suite's
# shared prefix): each picture must show something. One manager dialog: those were once black.
set(screens_out ${CMAKE_CURRENT_BINARY_DIR}/screens_test)
add_test(NAME test_screens
         COMMAND sh -c "rm -rf '${screens_out}/out' && TK_SCREENS_BIN='${CMAKE_BINARY_DIR}/bin' TK_SCREENS_NO_BUILD=1 TK_SCREENS_STAGE='${screens_out}' TK_SCREENS_DIR='${screens_out}/out' bash '${PROJECT_SOURCE_DIR}/scripts/screens.sh' ci && python3 '${PROJECT_SOURCE_DIR}/tools/screenshot/check_pictures.py' '${screens_out}/out' kvgsetup-welcome manager-zip-switches")
set_tests_properties(test_screens PROPERTIES TIMEOUT 300 LABELS win32)
