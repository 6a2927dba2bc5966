# Cross build for 64-bit Windows with the MinGW-w64 toolchain (Debian's
# g++-mingw-w64-x86-64). The POSIX thread model's compiler is taken where it
# is installed, for std::thread; the Windows headers are the toolchain's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PLED_MINGW_PREFIX x86_64-w64-mingw32)

find_program(PLED_MINGW_CXX NAMES ${PLED_MINGW_PREFIX}-g++-posix ${PLED_MINGW_PREFIX}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${PLED_MINGW_CXX})
find_program(CMAKE_RC_COMPILER NAMES ${PLED_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PLED_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One program that needs no DLL of the toolchain beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
