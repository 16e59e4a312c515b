# tk.cmake -- helpers that give every target the same flags in both builds.

option(TK_WERROR "Treat warnings in the project's own code as errors" ON)
set(TK_FUZZ OFF)
if(NOT TK_WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(TK_FUZZ ON)
endif()
set(TK_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

function(tk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TK_WERROR}>:-Werror>)
endfunction()

# tk_core_library(name SOURCES ... [DEPS ...])
# A portable library (no windows.h). The native clang build also makes name_san,
# instrumented for the sanitizers and for libFuzzer, which tests and fuzzers link.
function(tk_core_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  tk_warnings(${name})
  if(TK_FUZZ)
    add_library(${name}_san STATIC ${A_SOURCES})
    target_include_directories(${name}_san PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name}_san PRIVATE ${TK_SAN_FLAGS} -fsanitize=fuzzer-no-link)
    target_link_options(${name}_san INTERFACE -fsanitize=address,undefined)
    foreach(d ${A_DEPS})
      target_link_libraries(${name}_san PUBLIC ${d}_san)
    endforeach()
    tk_warnings(${name}_san)
  endif()
endfunction()

# The variant of a core library that tests link: sanitized where the build can.
function(tk_core_variant out lib)
  if(TK_FUZZ)
    set(${out} ${lib}_san PARENT_SCOPE)
  else()
    set(${out} ${lib} PARENT_SCOPE)
  endif()
endfunction()

# tk_core_test(name SOURCES ... DEPS ...): a GoogleTest program over the core, in both builds.
# Under win32 ctest runs it through Wine, the whole program as one test.
function(tk_core_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  tk_warnings(${name})
  # GoogleTest's assertions inside an unbraced if trip this warning in gcc.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  foreach(d ${A_DEPS})
    tk_core_variant(v ${d})
    target_link_libraries(${name} PRIVATE ${v})
  endforeach()
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated ${PROJECT_SOURCE_DIR}/tests)
  if(TK_FUZZ)
    target_compile_options(${name} PRIVATE ${TK_SAN_FLAGS})
    target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS core)
endfunction()

# tk_fuzzer(name SOURCE src DEPS ... [DICT file] [SECONDS n]): a libFuzzer target, native clang build only.
# The test suite runs each one briefly; scripts/fuzz.sh runs them longer.
function(tk_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE;DICT;SECONDS;SEEDS" "DEPS" ${ARGN})
  if(NOT TK_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCE})
  tk_warnings(${name})
  target_compile_options(${name} PRIVATE ${TK_SAN_FLAGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  foreach(d ${A_DEPS})
    target_link_libraries(${name} PRIVATE ${d}_san)
  endforeach()
  if(NOT A_SECONDS)
    set(A_SECONDS 10)
  endif()
  set(args -max_total_time=${A_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=0)
  if(A_DICT)
    list(APPEND args -dict=${A_DICT})
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  # Seeds: inputs that once found a fault, read at every run (new finds go to the corpus).
  add_test(NAME ${name} COMMAND ${name} ${args} ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
  set_property(GLOBAL APPEND PROPERTY TK_FUZZERS ${name})
endfunction()

# tk_make_test_archives(script outdir marker): runs a Python archive maker at configure time,
# and again whenever it (or the shared zip_writers.py) is newer than the marker file it writes.
function(tk_make_test_archives script outdir marker)
  find_program(TK_PYTHON3 NAMES python3 REQUIRED)
  set(shared ${PROJECT_SOURCE_DIR}/tests/zip_writers.py)
  if(NOT EXISTS ${outdir}/${marker} OR ${script} IS_NEWER_THAN ${outdir}/${marker}
     OR ${shared} IS_NEWER_THAN ${outdir}/${marker})
    file(REMOVE_RECURSE ${outdir})
    execute_process(COMMAND ${TK_PYTHON3} ${script} ${outdir} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${script} failed")
    endif()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script} ${shared})
endfunction()

# A small tmpfs at path for the tests that require the fixture: <prefix>_mount mounts it when
# the system lets us (the tests skip their small-drive cases when it does not), <prefix>_unmount
# takes it away again.
function(tk_small_drive prefix fixture path size)
  add_test(NAME ${prefix}_mount
           COMMAND sh -c "mkdir -p '${path}' && (mountpoint -q '${path}' || mount -t tmpfs -o size=${size} tmpfs '${path}' || true)")
  add_test(NAME ${prefix}_unmount COMMAND sh -c "umount '${path}' 2>/dev/null || true")
  set_tests_properties(${prefix}_mount PROPERTIES FIXTURES_SETUP ${fixture})
  set_tests_properties(${prefix}_unmount PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()

# tk_deliverable(target): ships the target stripped. Its debug information moves to
# bin/.debug/<file>.debug, linked back by a debuglink that gdb and winedbg follow.
# Every deliverable carries its own import slots for the runtime's calls that Windows 95 and
# NT 3.51 lack (shared/win32/runtime_imports.cpp), so it loads there.
function(tk_deliverable target)
  if(NOT TK_WIN32)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/shared/win32/runtime_imports.cpp)
  set(objcopy ${TOOL_PREFIX}-objcopy)
  set(file $<TARGET_FILE:${target}>)
  set(dbg $<TARGET_FILE_DIR:${target}>/.debug/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/.debug
    COMMAND ${objcopy} --only-keep-debug ${file} ${dbg}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${dbg} ${file}
    VERBATIM)
endfunction()
