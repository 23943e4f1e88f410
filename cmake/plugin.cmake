# The plug-in: JUCE's shared-code target `talvek` is the one static library that holds all of the
# system's own code on top of talvek_engine, talvek_sound and talvek_player; the VST3, LV2 and
# Standalone targets add only JUCE's entry points. talvek-host and the tests link the same library.

set(TALVEK_LV2_URI "urn:talvek:talvek")

juce_add_plugin(talvek
  PRODUCT_NAME "TALVEK"
  COMPANY_NAME "TALVEK"
  BUNDLE_ID "org.talvek.instrument"
  PLUGIN_MANUFACTURER_CODE Tlvk
  PLUGIN_CODE Tlvk
  IS_SYNTH TRUE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT TRUE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS TRUE
  NEEDS_WEB_BROWSER TRUE
  NEEDS_CURL TRUE
  LV2URI "${TALVEK_LV2_URI}"
  VST3_CATEGORIES Instrument Synth Generator
  FORMATS VST3 LV2 Standalone)

file(GLOB TALVEK_APP_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/processor/*.cpp
  ${PROJECT_SOURCE_DIR}/midi/*.cpp
  ${PROJECT_SOURCE_DIR}/state/*.cpp
  ${PROJECT_SOURCE_DIR}/editor/*.cpp)
# Step playback is its own JUCE-free library (processor/CMakeLists.txt).
list(FILTER TALVEK_APP_SOURCES EXCLUDE REGEX "/processor/StepPlayer[^/]*\\.cpp$")
# The page's lookup lives with the page's bytes (talvek_web) or, in a program that never shows
# the page, in talvek_no_page (cmake/web.cmake).
list(FILTER TALVEK_APP_SOURCES EXCLUDE REGEX "/editor/(ResourceTable|NoPageResources)\\.cpp$")
target_sources(talvek PRIVATE ${TALVEK_APP_SOURCES})

# Where the feedback mail goes and under which address an update may be downloaded (the online
# services' site root, cmake/services.cmake). Empty (the default) opens nothing. Only
# editor/DesktopSettings.cpp sees them, so a change rebuilds one file.
include(cmake/services.cmake)
set(TALVEK_FEEDBACK_ADDRESS "" CACHE STRING "Address the \"Send feedback\" mail is written to")
set_source_files_properties(${PROJECT_SOURCE_DIR}/editor/DesktopSettings.cpp PROPERTIES
  COMPILE_DEFINITIONS "TALVEK_FEEDBACK_ADDRESS=\"${TALVEK_FEEDBACK_ADDRESS}\";TALVEK_SITE_ROOT=\"${TALVEK_SITE_ROOT}\"")
target_include_directories(talvek PUBLIC ${PROJECT_SOURCE_DIR})

target_compile_definitions(talvek PUBLIC
  JucePlugin_LV2URI="${TALVEK_LV2_URI}"
  JUCE_WEB_BROWSER=1
  JUCE_USE_CURL=1
  JUCE_USE_OPUS=0
  # The standalone app offers JACK (and PipeWire's JACK) beside ALSA; libjack is opened when the
  # device list is scanned, so a machine without JACK still runs the app on ALSA.
  JUCE_JACK=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_LV2=1
  TALVEK_VERSION="${PROJECT_VERSION}")

target_link_libraries(talvek
  PRIVATE
    juce::juce_audio_utils
    juce::juce_audio_formats
    juce::juce_gui_extra
    juce::juce_recommended_config_flags
  PUBLIC
    talvek_engine
    talvek_sound
    talvek_player
    talvek_buildstamp)

# Compiles a target's sources as the library's own: the library's include paths and definitions,
# which JUCE's modules only hand to the target they are linked into.
function(talvek_use_headers target)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:talvek,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:talvek,COMPILE_DEFINITIONS>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:talvek,COMPILE_OPTIONS>)
endfunction()

# Lets a non-plug-in executable (talvek-host, tests) use the library, with the page's embedded
# files; NO_PAGE links the lookup that finds nothing instead, for a program that never shows the
# page and is itself a step of making the files (the default-project writer).
function(talvek_use_library target)
  cmake_parse_arguments(U "NO_PAGE" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE talvek)
  if(U_NO_PAGE)
    target_link_libraries(${target} PRIVATE talvek_no_page)
  else()
    target_link_libraries(${target} PRIVATE talvek_web)
  endif()
  talvek_use_headers(${target})
endfunction()

# The LV2 description that JUCE writes names no address the project does not have.
if(TARGET talvek_LV2)
  add_custom_command(TARGET talvek_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:talvek_LV2> -P ${PROJECT_SOURCE_DIR}/cmake/lv2-metadata.cmake
    VERBATIM)
endif()

# A plug-in bundle exports its format's entry points and the web view's child entry, nothing
# else (cmake/exports/, one list per format). Without this, the code of the static libraries
# inside it would be exported too, and a host that holds the same code (as talvek-host does when
# it loads the built bundles) would bind the bundle to the host's copies. A version script and not
# --exclude-libs: that hides the child entry too, which lives in the library, and no later option
# can show it again.
foreach(format VST3 LV2)
  if(TARGET talvek_${format})
    string(TOLOWER ${format} name)
    set(map ${PROJECT_SOURCE_DIR}/cmake/exports/${name}.map)
    target_link_options(talvek_${format} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET talvek_${format} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endforeach()

# The standalone app runs under an application class of its own (app/): the command line's
# files, the second launch's channel and the quit signals, around JUCE's window and holder.
if(TARGET talvek_Standalone)
  target_sources(talvek_Standalone PRIVATE
    ${PROJECT_SOURCE_DIR}/app/StandaloneApp.cpp
    ${PROJECT_SOURCE_DIR}/app/QuitSignals.cpp)
  target_compile_definitions(talvek_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()
