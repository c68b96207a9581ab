# The two settings compiled into zarn. Configure with
#   -DZARN_SERVER_BASE_URL=https://git.example.org -DZARN_INSTALLER_DIGEST=<sha-256 in hex>
set(ZARN_SERVER_BASE_URL "https://git.vesk.internal" CACHE STRING
    "Base address of the project's git server: https:// and a host name, no trailing slash")
set(ZARN_INSTALLER_DIGEST "" CACHE STRING
    "SHA-256 of the accepted installer script (64 hex digits); empty refuses every script")

function(zarn_check_settings url digest)
  if(NOT url MATCHES "^https://" OR url MATCHES "/$")
    message(FATAL_ERROR "ZARN_SERVER_BASE_URL must start with \"https://\" and not end with "
                        "\"/\"; got \"${url}\"")
  endif()
  # The value is compiled into the program and pasted into addresses: a host name (and port)
  # only, nothing that could read as more.
  if(NOT url MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
    message(FATAL_ERROR "ZARN_SERVER_BASE_URL must be \"https://\" followed by a host name "
                        "(and an optional port); got \"${url}\"")
  endif()
  if(NOT digest STREQUAL "" AND NOT digest MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "ZARN_INSTALLER_DIGEST must be empty or 64 hexadecimal digits; got \"${digest}\"")
  endif()
  string(LENGTH "${digest}" len)
  if(NOT digest STREQUAL "" AND NOT len EQUAL 64)
    message(FATAL_ERROR "ZARN_INSTALLER_DIGEST must be empty or 64 hexadecimal digits; got ${len} characters")
  endif()
endfunction()

zarn_check_settings("${ZARN_SERVER_BASE_URL}" "${ZARN_INSTALLER_DIGEST}")

# Writes a settings source for the given values; sets <var> to its path.
function(zarn_settings_source var url digest)
  zarn_check_settings("${url}" "${digest}")
  string(TOLOWER "${digest}" digest)
  set(ZARN_SETTING_URL "${url}")
  set(ZARN_SETTING_DIGEST "${digest}")
  set(out ${CMAKE_BINARY_DIR}/generated/${var}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmd/settings.cpp.in ${out} @ONLY)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
