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
