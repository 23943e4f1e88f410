# The online services' addresses: the site root (an update's download must lie under it, and its
# "latest.json" is the update manifest) and the usage ping's address. Both empty by default, and
# empty means that service never goes online. Only processor/ServiceSettings.cpp and
# editor/DesktopSettings.cpp see them, so a change rebuilds two files.
include(${CMAKE_CURRENT_LIST_DIR}/service-settings-check.cmake)

set(TALVEK_SITE_ROOT "" CACHE STRING "https address ending in / under which updates are offered (empty: no update check)")
set(TALVEK_PING_URL "" CACHE STRING "https address the anonymous usage ping is posted to (empty: no ping)")
if(DEFINED CACHE{TALVEK_UPDATE_SITE_ROOT} AND NOT TALVEK_UPDATE_SITE_ROOT STREQUAL "")
  message(FATAL_ERROR "TALVEK_UPDATE_SITE_ROOT is now TALVEK_SITE_ROOT (the update check uses it too)")
endif()
talvek_check_service_settings("${TALVEK_SITE_ROOT}" "${TALVEK_PING_URL}")

set_source_files_properties(${PROJECT_SOURCE_DIR}/processor/ServiceSettings.cpp PROPERTIES
  COMPILE_DEFINITIONS "TALVEK_SITE_ROOT=\"${TALVEK_SITE_ROOT}\";TALVEK_PING_URL=\"${TALVEK_PING_URL}\"")
