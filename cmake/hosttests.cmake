# Host-level tests: they run the built talvek-host as a user would, on the in-process processor
# and on the built VST3 and LV2 bundles.
talvek_add_tests(talvek_host_tests host LABELS host LIBS talvek)
if(TARGET talvek_host_tests)
  add_dependencies(talvek_host_tests talvek-host talvek_VST3 talvek_LV2)
  target_compile_definitions(talvek_host_tests PRIVATE
    TALVEK_HOST_PATH="$<TARGET_FILE:talvek-host>"
    TALVEK_VST3_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:talvek_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    TALVEK_LV2_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:talvek_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
endif()
