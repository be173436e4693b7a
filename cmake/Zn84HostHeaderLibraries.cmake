# CLI11, nlohmann-json and toml++ for the MinGW build. All three are
# header-only (toml++ as plans/ uses it), and Debian installs them under
# /usr/include, which a cross build must not put on its include path: the
# host's C library headers there would be taken for MinGW's. A folder in the build tree holds links to just those three
# libraries, and the targets their CMake packages would define are made
# here by hand: the package search runs inside the toolchain's root and does
# not find Debian's files. Included from each folder that needs one of them,
# so the targets are made once and GLOBAL.
include_guard(GLOBAL)
set(ZN84_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where Debian's CLI11, nlohmann-json and toml++ headers are")
set(zn84_header_libs "${CMAKE_BINARY_DIR}/host-header-libraries")
file(MAKE_DIRECTORY "${zn84_header_libs}")
foreach(library CLI nlohmann toml++)
  if(NOT EXISTS "${ZN84_HOST_INCLUDE_DIR}/${library}")
    message(FATAL_ERROR "${ZN84_HOST_INCLUDE_DIR}/${library} missing (scripts/deps.sh: libcli11-dev, nlohmann-json3-dev, libtomlplusplus-dev)")
  endif()
  file(CREATE_LINK "${ZN84_HOST_INCLUDE_DIR}/${library}" "${zn84_header_libs}/${library}" SYMBOLIC)
endforeach()

if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${zn84_header_libs}")
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${zn84_header_libs}")
endif()
if(NOT TARGET zn84_toml)
  add_library(zn84_toml INTERFACE IMPORTED GLOBAL)
  set_target_properties(zn84_toml PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${zn84_header_libs}")
endif()
