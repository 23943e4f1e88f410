# JUCE 9: module sources and CMake support files from Debian's juce-modules-source(-data)
# packages, fetched once into a cache folder by scripts/fetch-juce.sh (or given as TALVEK_JUCE_ROOT,
# the folder that holds usr/share/juce). The packaged JUCEConfig.cmake imports prebuilt tools that
# do not run on Debian 12, so the two support files are included directly and the build provides
# its own binary-data generator as juce::juceaide.

set(TALVEK_JUCE_ROOT "" CACHE PATH "Unpacked JUCE packages (holds usr/share/juce); fetched when empty")
if(NOT TALVEK_JUCE_ROOT)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh
    OUTPUT_VARIABLE juce_root OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE juce_rc)
  if(NOT juce_rc EQUAL 0)
    message(FATAL_ERROR "Fetching JUCE failed (scripts/fetch-juce.sh)")
  endif()
  set(TALVEK_JUCE_ROOT "${juce_root}" CACHE PATH "" FORCE)
endif()

file(GLOB juce_cmake_dirs "${TALVEK_JUCE_ROOT}/usr/lib/*/cmake/JUCE-*")
list(GET juce_cmake_dirs 0 TALVEK_JUCE_CMAKE_DIR)
if(NOT EXISTS "${TALVEK_JUCE_CMAKE_DIR}/JUCEUtils.cmake")
  message(FATAL_ERROR "No JUCE CMake files under ${TALVEK_JUCE_ROOT}")
endif()
file(READ "${TALVEK_JUCE_ROOT}/VERSION" TALVEK_JUCE_PACKAGE_VERSION)
string(STRIP "${TALVEK_JUCE_PACKAGE_VERSION}" TALVEK_JUCE_PACKAGE_VERSION)
message(STATUS "JUCE ${TALVEK_JUCE_PACKAGE_VERSION} from ${TALVEK_JUCE_ROOT}")

set(JUCE_MODULES_DIR "${TALVEK_JUCE_ROOT}/usr/share/juce/modules" CACHE INTERNAL "JUCE modules")

# The generator must exist before JUCE's functions refer to it.
add_executable(juceaide ${PROJECT_SOURCE_DIR}/tools/binarydata/Main.cpp)
add_executable(juce::juceaide ALIAS juceaide)
set_target_properties(juceaide PROPERTIES CXX_COMPILER_LAUNCHER "" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

include("${TALVEK_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${TALVEK_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

foreach(module IN ITEMS juce_core juce_events juce_data_structures juce_audio_basics juce_audio_devices
    juce_audio_formats juce_audio_processors_headless juce_audio_processors juce_audio_plugin_client
    juce_audio_utils juce_graphics juce_gui_basics juce_gui_extra juce_javascript juce_dsp
    juce_animation juce_midi_ci)
  if(EXISTS "${JUCE_MODULES_DIR}/${module}")
    juce_add_module("${JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
  endif()
endforeach()
