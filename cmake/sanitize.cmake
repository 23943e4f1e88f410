# Sanitizer builds (scripts/sanitize.sh): TALVEK_SANITIZE (cmake/options.cmake) instruments every
# target. Here: the debug build is optimised a little (-O1), or the instrumented render scenes
# would take minutes; debug information is line tables only and the linker is lld, or linking
# the instrumented plug-in bundles takes GNU ld tens of minutes; and the tests are told which
# sanitizer runs them.
if(NOT TALVEK_SANITIZE)
  return()
endif()
string(APPEND CMAKE_C_FLAGS_DEBUG " -O1")
string(APPEND CMAKE_CXX_FLAGS_DEBUG " -O1")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  string(REPLACE "-g" "-gline-tables-only" CMAKE_C_FLAGS_DEBUG "${CMAKE_C_FLAGS_DEBUG}")
  string(REPLACE "-g" "-gline-tables-only" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
  find_program(TALVEK_LLD ld.lld)
  if(TALVEK_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
add_compile_definitions(TALVEK_SANITIZED=1)

# JUCE's LV2 code (its bundled serd and sord, and its LV2 host, which loads lv2ui_descriptor
# through a pointer of another type) calls functions through pointers of a different type, which
# clang's -fsanitize=function reports on every LV2 scan. That code is not ours to change, and the
# system's own code casts no function pointers, so that one check is off in these builds.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND TALVEK_SANITIZE MATCHES "undefined")
  add_compile_options(-fno-sanitize=function)
  # JUCE's LV2 plug-in wrapper reads a host's time position with `atom + 1` on a property the
  # host did not send (a null atom), before it checks for null; only that JUCE source is spared
  # the pointer-overflow check.
  function(talvek_quiet_lv2_client)
    set_source_files_properties(
      "${TALVEK_JUCE_ROOT}/usr/share/juce/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
      DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL talvek_quiet_lv2_client)
endif()

# The fuzzing build (fuzzer-no-link) gives libFuzzer coverage of every source, but inside JUCE's
# modules it only slows each execution (string, XML and JSON code running per character through
# the coverage hooks) without finding more of the system's own paths: those live in state/,
# processor/ and midi/, which keep it. JUCE's module sources keep AddressSanitizer and UBSan.
# JUCE's recommended flags also put -O0 after the -O1 above on the library; that costs the fuzzers
# as much again (each character through an out-of-line, instrumented string function), so in this
# build the library is -O1 like the rest.
if(TALVEK_SANITIZE MATCHES "fuzzer")
  function(talvek_juce_without_coverage)
    file(GLOB juce_module_sources "${JUCE_MODULES_DIR}/*/juce_*.c" "${JUCE_MODULES_DIR}/*/juce_*.cpp")
    set_property(SOURCE ${juce_module_sources} DIRECTORY ${PROJECT_SOURCE_DIR}
      APPEND PROPERTY COMPILE_OPTIONS -fsanitize-coverage=0)
    set_property(TARGET juce_recommended_config_flags APPEND PROPERTY INTERFACE_COMPILE_OPTIONS $<$<CONFIG:Debug>:-O1>)
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL talvek_juce_without_coverage)
endif()

# The plug-in bundles are shared objects: the sanitizer runtime lives in the executable that loads
# them, so their link must allow its symbols to stay undefined (after JUCE's --no-undefined).
function(talvek_sanitized_bundles)
  foreach(bundle talvek_VST3 talvek_LV2)
    if(TARGET ${bundle})
      target_link_options(${bundle} PRIVATE -Wl,-z,undefs)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL talvek_sanitized_bundles)
