# Authenticode signing of the Windows programs, the installer and its
# uninstaller, taken only when a certificate is given in the environment of
# `cpack` (nothing is signed otherwise):
#   ZN84_SIGN_PKCS12         the .p12/.pfx file holding the key and certificate
#   ZN84_SIGN_PASSWORD       its password (read by osslsigncode from a pipe,
#                            never put on a command line)
#   ZN84_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamp server, so the
#                            signature outlives the certificate
# Runs two ways: as a CPack pre-build script (cmake/Zn84Installer.cmake),
# signing every .exe CPack staged before the installer and the zip pack
# them; and from makensis (!finalize, !uninstfinalize) with ZN84_SIGN_FILE
# set, for the installer and the uninstaller it writes:
#   cmake -DZN84_SIGN_FILE=FILE -P cmake/Zn84Sign.cmake
if("$ENV{ZN84_SIGN_PKCS12}" STREQUAL "")
  return()
endif()
set(zn84_pkcs12 "$ENV{ZN84_SIGN_PKCS12}")
if(NOT EXISTS "${zn84_pkcs12}")
  message(FATAL_ERROR "ZN84_SIGN_PKCS12: no file ${zn84_pkcs12}")
endif()
find_program(ZN84_OSSLSIGNCODE osslsigncode)
if(NOT ZN84_OSSLSIGNCODE)
  message(FATAL_ERROR "ZN84_SIGN_PKCS12 is set but osslsigncode is missing (Debian package osslsigncode)")
endif()
find_program(ZN84_SH sh REQUIRED)

function(zn84_sign file)
  set(timestamp)
  if(NOT "$ENV{ZN84_SIGN_TIMESTAMP_URL}" STREQUAL "")
    set(timestamp -ts "$ENV{ZN84_SIGN_TIMESTAMP_URL}")
  endif()
  set(signed "${file}.signed")
  file(REMOVE "${signed}")
  # The password goes through a pipe from the environment: not in argv,
  # where any process on the machine could read it.
  execute_process(
    COMMAND "${ZN84_SH}" -c "printf '%s' \"$ZN84_SIGN_PASSWORD\" | \"$0\" \"$@\""
            "${ZN84_OSSLSIGNCODE}" sign -pkcs12 "${zn84_pkcs12}" -readpass -
            -n "ZN84-DUZE" -h sha256 ${timestamp} -in "${file}" -out "${signed}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    file(REMOVE "${signed}")
    message(FATAL_ERROR "signing ${file} failed: ${output}")
  endif()
  file(RENAME "${signed}" "${file}")
  message(STATUS "signed ${file}")
endfunction()

if(DEFINED ZN84_SIGN_FILE)
  zn84_sign("${ZN84_SIGN_FILE}")
elseif(DEFINED CPACK_TEMPORARY_DIRECTORY)
  file(GLOB_RECURSE zn84_programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
  foreach(program IN LISTS zn84_programs)
    zn84_sign("${program}")
  endforeach()
endif()
