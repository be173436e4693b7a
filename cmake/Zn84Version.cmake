# The product's version, typed once: in project() of the top CMakeLists.txt.
# C++ code takes it from the generated header "zn84/version.h" (the INTERFACE
# target zn84_version); the Windows version resource, the man pages and the
# Debian package and the Windows packages take PROJECT_VERSION. The fuzz
# build (tests/fuzz), a project of its own, includes this file too and reads
# the version from the top CMakeLists.txt.
include_guard(GLOBAL)

if(DEFINED ZN84DUZE_VERSION)
  set(ZN84_VERSION "${ZN84DUZE_VERSION}")
else()
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" zn84_project_line
       REGEX "^project\\(ZN84DUZE VERSION")
  string(REGEX MATCH "VERSION ([0-9.]+)" _ "${zn84_project_line}")
  set(ZN84_VERSION "${CMAKE_MATCH_1}")
endif()
if(NOT ZN84_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "No version found in project() of the top CMakeLists.txt")
endif()

# Major, minor and patch as numbers, 0 where the version stops short.
string(REPLACE "." ";" zn84_version_parts "${ZN84_VERSION}.0.0")
list(GET zn84_version_parts 0 ZN84_VERSION_MAJOR)
list(GET zn84_version_parts 1 ZN84_VERSION_MINOR)
list(GET zn84_version_parts 2 ZN84_VERSION_PATCH)

set(zn84_version_dir "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in" "${zn84_version_dir}/zn84/version.h" @ONLY)
add_library(zn84_version INTERFACE)
target_include_directories(zn84_version INTERFACE "${zn84_version_dir}")
