# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-mingw && (cd build-mingw && cpack)
# The posix flavour: its C++ library has std::thread and std::mutex, which
# the win32 flavour of Debian's GCC 12 for MinGW leaves out.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZN84_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZN84_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZN84_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZN84_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZN84_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that runs on any Windows (and under Wine) without MinGW's DLLs
# beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
