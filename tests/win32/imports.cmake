# The eleven deliverables load on Windows 95 and NT 3.51: none imports a call, or a DLL, those
# systems lack (old_windows_imports.py keeps the lists).
find_program(TK_PYTHON3 NAMES python3 REQUIRED)
find_program(TK_OBJDUMP NAMES ${TOOL_PREFIX}-objdump REQUIRED)
set(deliverable_files)
foreach(t tk53intl tk53nti1 tk53nti2 tk53fm pmgz32 pmtar32 pmlzh32 pmkvlink kvgsetup kvbb32 vtsetup)
  list(APPEND deliverable_files $<TARGET_FILE:${t}>)
endforeach()
add_test(NAME test_old_windows_imports
         COMMAND ${TK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/old_windows_imports.py ${TK_OBJDUMP} ${deliverable_files})
set_tests_properties(test_old_windows_imports PROPERTIES TIMEOUT 60 LABELS win32)

# Their import slots' fallbacks, as a system without the later calls runs them.
tk_win32_test(test_runtime_imports SOURCES test_runtime_imports.cpp TIMEOUT 60)
