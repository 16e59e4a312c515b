# The ARJ.EXE stand-in run whole under Wine, its archives read back with the manager's ARJ reader.
tk_win32_test(test_standin_arj SOURCES test_standin_arj.cpp win32_util.cpp LIBS tk_arj_core tk_manager_listing
              NEEDS tk_arj tkkbdtrp)
