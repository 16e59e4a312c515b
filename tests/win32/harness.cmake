# The runner every Win32 test program goes through (scripts/wine-gtest.sh, the emulator the
# toolchain names) fails a program that ends before gtest's end or whose output was cut: a probe
# that does each must be reported so, whatever its exit code.
add_executable(tk_harness_probe harness_probe.cpp)
tk_warnings(tk_harness_probe)
target_link_libraries(tk_harness_probe PRIVATE GTest::gtest_main)
foreach(probe "exit|ended \\(exit code 0\\) before gtest's end" "close-output|output ends before gtest's summary")
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 mode)
  list(GET probe 1 verdict)
  # Each in a folder of its own: the runner names its files after the program.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/harness_${mode})
  add_test(NAME test_harness_${mode} COMMAND tk_harness_probe WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/harness_${mode})
  set_tests_properties(test_harness_${mode} PROPERTIES ENVIRONMENT TK_PROBE=${mode} PASS_REGULAR_EXPRESSION "${verdict}"
                       TIMEOUT 60 LABELS win32)
endforeach()
