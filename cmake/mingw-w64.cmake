# Cross build for 64-bit Windows with the MinGW-w64 toolchain (Debian's
# g++-mingw-w64-x86-64). The POSIX thread model's compiler is taken where it
# is installed, for std::thread; the Windows headers are the toolchain's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PLED_MINGW_PREFIX x86_64-w64-mingw32)

find_program(PLED_MINGW_CXX NAMES ${PLED_MINGW_PREFIX}-g++-posix ${PLED_MINGW_PREFIX}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${PLED_MINGW_CXX})
# GoogleTest, built from its sources for the tests, is a C project as well.
find_program(PLED_MINGW_CC NAMES ${PLED_MINGW_PREFIX}-gcc-posix ${PLED_MINGW_PREFIX}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${PLED_MINGW_CC})
find_program(CMAKE_RC_COMPILER NAMES ${PLED_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PLED_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One program that needs no DLL of the toolchain beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests of this build run under Wine, in the tests' own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
