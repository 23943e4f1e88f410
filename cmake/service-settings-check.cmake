# The online services' addresses are checked when the build is configured, so a build can never
# send a statistic or fetch a manifest in the clear, nor offer a download from a prefix that a
# longer host name could extend ("https://example.org" also prefixes "https://example.org.evil").
# Run as a script (cmake -DTALVEK_SITE_ROOT=... -DTALVEK_PING_URL=... -P this file) it checks
# those values alone.
cmake_policy(VERSION 3.22)

# An address is empty (no service) or https:// with a host, and holds nothing that would break
# the text it is compiled into.
function(talvek_check_service_address setting value)
  if(value STREQUAL "")
    return()
  endif()
  if(NOT value MATCHES "^https://[^/?#]+")
    message(FATAL_ERROR "${setting} must be an https:// address (or empty for none), not '${value}'")
  endif()
  if(value MATCHES "[ \t\r\n\"\\\\]")
    message(FATAL_ERROR "${setting} holds a space, a quote or a backslash: '${value}'")
  endif()
endfunction()

function(talvek_check_service_settings site_root ping_url)
  talvek_check_service_address(TALVEK_SITE_ROOT "${site_root}")
  talvek_check_service_address(TALVEK_PING_URL "${ping_url}")
  if(NOT site_root STREQUAL "" AND NOT site_root MATCHES "/$")
    message(FATAL_ERROR "TALVEK_SITE_ROOT must end with '/' (its 'latest.json' is the update manifest), not '${site_root}'")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  talvek_check_service_settings("${TALVEK_SITE_ROOT}" "${TALVEK_PING_URL}")
  message(STATUS "service settings accepted")
endif()
