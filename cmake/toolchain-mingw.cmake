# Cross-compiles zarn for 64-bit Windows with Debian's mingw-w64 (the posix thread variant, for
# std::thread in the tests). The tests run under wine through the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained zarn.exe: the C and C++ runtimes and the thread library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian ships the 64-bit loader here rather than as /usr/bin/wine64.
find_program(ZARN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT ZARN_WINE64)
  find_program(ZARN_WINE64 NAMES wine64 wine)
endif()
if(ZARN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARN_WINE64})
endif()
