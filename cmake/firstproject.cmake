# The default project a new project starts from, made at build time: talvek-firstproject applies
# the factory preset in tools/firstproject/first-orbit.json to a fresh processor, as the page
# loads a preset, and writes the project with the processor's own writer, so the file holds every
# parameter a project holds. TALVEK_FIRSTPROJECT_FILE is that file, for the embedded files.
file(GLOB TALVEK_FIRSTPROJECT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/firstproject/*.cpp)
add_executable(talvek-firstproject ${TALVEK_FIRSTPROJECT_SOURCES})
# It never shows the page: it links the lookup that finds nothing, not the page's bytes (which
# carry the very file it writes).
talvek_use_library(talvek-firstproject NO_PAGE)
target_link_libraries(talvek-firstproject PRIVATE juce::juce_recommended_config_flags talvek_warnings)
set_target_properties(talvek-firstproject PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

set(TALVEK_FIRSTPROJECT_PRESET ${PROJECT_SOURCE_DIR}/tools/firstproject/first-orbit.json)
set(TALVEK_FIRSTPROJECT_FILE ${CMAKE_BINARY_DIR}/generated/firstproject.talvek)
add_custom_command(OUTPUT ${TALVEK_FIRSTPROJECT_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND talvek-firstproject ${TALVEK_FIRSTPROJECT_PRESET} ${TALVEK_FIRSTPROJECT_FILE}
  DEPENDS talvek-firstproject ${TALVEK_FIRSTPROJECT_PRESET}
  COMMENT "Writing the default project"
  VERBATIM)
add_custom_target(talvek_firstproject ALL DEPENDS ${TALVEK_FIRSTPROJECT_FILE})
