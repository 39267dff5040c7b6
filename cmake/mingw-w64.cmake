# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model, so std::thread
# and std::mutex work); test programs run under Wine.
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DFOLDWATCH_PORTABLE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FOLDWATCH_MINGW_TRIPLE x86_64-w64-mingw32)
# C as well: the GoogleTest sources that the cross build compiles enable it.
set(CMAKE_C_COMPILER ${FOLDWATCH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FOLDWATCH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FOLDWATCH_MINGW_TRIPLE}-windres)

# Headers and libraries from the Windows sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FOLDWATCH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test() commands that name one of our programs run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
