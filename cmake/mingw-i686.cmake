# mingw-i686.cmake -- cross toolchain for the 32-bit Windows deliverables (posix-thread mingw-w64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TOOL_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${TOOL_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOL_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOL_PREFIX}-windres)
set(CMAKE_AR           ${TOOL_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${TOOL_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOL_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Every EXE and DLL must stand alone: no libgcc, libstdc++ or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Win32 test programs through Wine, by a wrapper that fails a program unless
# gtest reached its end (an early end with exit code 0 would otherwise pass).
find_program(WINE_PROGRAM NAMES wine REQUIRED)
find_program(BASH_PROGRAM NAMES bash REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BASH_PROGRAM} ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-gtest.sh ${WINE_PROGRAM})

# zlib (the tests' control and the benchmark's yardstick) links statically too.
set(ZLIB_USE_STATIC_LIBS ON)
