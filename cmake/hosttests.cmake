# Host-level tests: they run the built talvek-host as a user would, on the in-process processor
# and on the built VST3 and LV2 bundles.
talvek_add_tests(talvek_host_tests host LABELS host LIBS talvek)
if(TARGET talvek_host_tests)
  add_dependencies(talvek_host_tests talvek-host talvek_VST3 talvek_LV2)
  target_compile_definitions(talvek_host_tests PRIVATE
    TALVEK_HOST_PATH="$<TARGET_FILE:talvek-host>"
    TALVEK_VST3_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:talvek_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    TALVEK_LV2_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:talvek_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    TALVEK_PAGE_FILES="${page_files}")
  # The validator's and the soak's checks are tested on an instrument with switchable faults;
  # the hosted state forms on containers made here.
  target_sources(talvek_host_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/host/ValidateCommand.cpp
    ${PROJECT_SOURCE_DIR}/host/SoakCommand.cpp
    ${PROJECT_SOURCE_DIR}/host/RenderScript.cpp
    ${PROJECT_SOURCE_DIR}/host/DeviceScript.cpp
    ${PROJECT_SOURCE_DIR}/host/RenderDevices.cpp
    ${PROJECT_SOURCE_DIR}/host/LedTrace.cpp
    ${PROJECT_SOURCE_DIR}/host/DevicesCommand.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/FakeDeviceLayer.cpp
    ${PROJECT_SOURCE_DIR}/host/WavStream.cpp
    ${PROJECT_SOURCE_DIR}/host/DisplayHost.cpp
    ${PROJECT_SOURCE_DIR}/host/ChildProcesses.cpp
    ${PROJECT_SOURCE_DIR}/host/GeneratorCommands.cpp
    ${PROJECT_SOURCE_DIR}/host/Seed.cpp
    ${PROJECT_SOURCE_DIR}/host/Instance.cpp
    ${PROJECT_SOURCE_DIR}/host/HostedState.cpp)
endif()

# The validator on the built bundles, under a virtual display (scripts/with-display.sh): its
# editor check opens each bundle's real editor and sees the web view's child program run.
foreach(format VST3 LV2)
  string(TOLOWER ${format} name)
  add_test(NAME host_validate_${name} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-display.sh
    $<TARGET_FILE:talvek-host> validate --plugin
    "$<GENEX_EVAL:$<TARGET_PROPERTY:talvek_${format},JUCE_PLUGIN_ARTEFACT_FILE>>")
  # Every instance comes from the one scan of the bundle: a bundle loaded again into the LV2
  # world (lilv then warns that it reloads the plug-in) means the host scans per instance again.
  set_tests_properties(host_validate_${name} PROPERTIES LABELS "host-validate;webview" TIMEOUT 600
    SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "Reloading plugin")
endforeach()

# What each built bundle exports: its format's entry points and the web view's child entry, which
# the child program JUCE starts for the editor's web view calls in the bundle; nothing else.
set(TALVEK_VST3_EXPORTS GetPluginFactory ModuleEntry ModuleExit juce_gtkWebkitMain)
set(TALVEK_LV2_EXPORTS lv2_descriptor lv2ui_descriptor juce_gtkWebkitMain)
foreach(format VST3 LV2)
  string(TOLOWER ${format} name)
  add_test(NAME host_exports_${name} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-bundle-exports.sh
    "$<GENEX_EVAL:$<TARGET_PROPERTY:talvek_${format},JUCE_PLUGIN_ARTEFACT_FILE>>" ${TALVEK_${format}_EXPORTS})
  set_tests_properties(host_exports_${name} PROPERTIES LABELS "host")
endforeach()

# The demo that scripts/demo.sh renders: every voice plays and every note ends (from the MIDI it
# sent), the audio is neither silent nor clipped, and the delay and reverb ring on.
add_test(NAME host_demo COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/demo/render.sh
  $<TARGET_FILE:talvek-host> ${PROJECT_BINARY_DIR}/demo-test/talvek-demo.wav --check)
set_tests_properties(host_demo PROPERTIES LABELS "host" TIMEOUT 300)

# An hour of audio, offline (ctest -L soak).
add_test(NAME host_soak COMMAND $<TARGET_FILE:talvek-host> soak --minutes 60)
set_tests_properties(host_soak PROPERTIES LABELS "soak" TIMEOUT 1200)
