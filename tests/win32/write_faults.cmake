# Both engines on a disk that fills: every write of each operation failed in turn through the
# write seam, then the same operations on a small tmpfs (mounted by a fixture when the system
# lets us); complete archives checked by 7-Zip and Python's zipfile.
set(write_faults_drive ${CMAKE_CURRENT_BINARY_DIR}/write_faults_drive)
string(REPLACE "/" "\\" write_faults_drive_dos "Z:${write_faults_drive}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/generated/write_faults_paths.h.in
     "// write_faults_paths.h -- the small drive and the checker of the write fault tests.\n"
     "#pragma once\n"
     "#define TK_WRITE_FAULTS_DRIVE R\"(@write_faults_drive_dos@)\"\n"
     "#define TK_WRITE_FAULTS_CHECK \"@CMAKE_CURRENT_SOURCE_DIR@/write_faults_check.py\"\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/generated/write_faults_paths.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/write_faults_paths.h @ONLY)
tk_win32_test(test_engine_write_faults SOURCES test_engine_write_faults.cpp write_seam.cpp win32_util.cpp
              NEEDS tk53nti1 tk53nti2 TIMEOUT 600)
target_include_directories(test_engine_write_faults PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
tk_small_drive(test_engine_write_faults write_faults_drive ${write_faults_drive} 1m)
set_tests_properties(test_engine_write_faults PROPERTIES FIXTURES_REQUIRED write_faults_drive)
