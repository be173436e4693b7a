# CLI11 and nlohmann-json for the MinGW build. Both are header-only, and
# Debian installs them under /usr/include, which a cross build must not put
# on its include path: the host's C library headers there would be taken
# for MinGW's. A folder in the build tree holds links to just those two
# libraries, and the two targets their CMake packages would define are made
# here by hand: the package search runs inside the toolchain's root and does
# not find Debian's files.
set(ZN84_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where Debian's CLI11 and nlohmann-json headers are")
set(zn84_header_libs "${CMAKE_BINARY_DIR}/host-header-libraries")
file(MAKE_DIRECTORY "${zn84_header_libs}")
foreach(library CLI nlohmann)
  if(NOT EXISTS "${ZN84_HOST_INCLUDE_DIR}/${library}")
    message(FATAL_ERROR "${ZN84_HOST_INCLUDE_DIR}/${library} missing (scripts/deps.sh: libcli11-dev, nlohmann-json3-dev)")
  endif()
  file(CREATE_LINK "${ZN84_HOST_INCLUDE_DIR}/${library}" "${zn84_header_libs}/${library}" SYMBOLIC)
endforeach()

if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${zn84_header_libs}")
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${zn84_header_libs}")
endif()
