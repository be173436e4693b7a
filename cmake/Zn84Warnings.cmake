# The warnings every target of ours gets (link the INTERFACE target
# zn84_warnings); they are errors so that a warning never slips into main
# unnoticed. The one definition for the product build on every system and for
# the host build of the icon renderer (packaging/icon); the fuzz build keeps
# lighter ones of its own on purpose (tests/fuzz/CMakeLists.txt).
include_guard(GLOBAL)

add_library(zn84_warnings INTERFACE)
target_compile_options(zn84_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Werror)
# GCC 12 at -O3 (Release) takes a std::string built from a literal and a
# temporary for two overlapping copies (-Wrestrict, GCC bug 105651). The
# warning is false there and -Werror would stop the build, so GCC before 13
# does without it (Debian's MinGW-w64 GCC 12 as well); newer compilers and
# clang keep it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zn84_warnings INTERFACE -Wno-restrict)
endif()
