# The runner every Win32 test program goes through (scripts/wine-gtest.sh, the emulator the
# toolchain names) fails a program that ends before gtest's end or whose output was cut, with
# its reason and whatever the exit code; a run with a skipped case still passes.
add_executable(tk_harness_probe harness_probe.cpp)
tk_warnings(tk_harness_probe)
target_link_libraries(tk_harness_probe PRIVATE GTest::gtest_main)
foreach(probe "exit|ended \\(exit code 0\\) before gtest's end" "close-output|output ends before gtest's summary"
              "skip")
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 mode)
  list(LENGTH probe parts)
  # Each in a folder of its own: the runner names its files after the program.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/harness_${mode})
  file(MAKE_DIRECTORY ${dir})
  if(parts EQUAL 2)
    list(GET probe 1 verdict)
    add_test(NAME test_harness_${mode}
             COMMAND bash -c "\"$@\" && echo 'the runner passed it'" runner ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:tk_harness_probe>
             WORKING_DIRECTORY ${dir})
    set_tests_properties(test_harness_${mode} PROPERTIES PASS_REGULAR_EXPRESSION "${verdict}"
                         FAIL_REGULAR_EXPRESSION "the runner passed it")
  else()
    add_test(NAME test_harness_${mode} COMMAND tk_harness_probe WORKING_DIRECTORY ${dir})
    set_tests_properties(test_harness_${mode} PROPERTIES FAIL_REGULAR_EXPRESSION "wine-gtest:")
  endif()
  set_tests_properties(test_harness_${mode} PROPERTIES ENVIRONMENT TK_PROBE=${mode} TIMEOUT 60 LABELS win32)
endforeach()
