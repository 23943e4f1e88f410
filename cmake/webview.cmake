# The plug-in window in a real web view, under a virtual display (ctest -L webview). These run
# in the Release ctest only: the sanitizer builds leave them out (scripts/sanitize.sh).

# The smoke app is a JUCE application, as the standalone is: its web view's child process is the
# program itself rerun, where the plug-in bundles need JUCE's helper program.
juce_add_gui_app(talvek_webview_smoke PRODUCT_NAME "talvek-webview-smoke" NEEDS_WEB_BROWSER TRUE NEEDS_CURL TRUE)
# The plug-in library's settings (talvek_use_library) already say it is a standalone application,
# in their own words.
get_target_property(smoke_definitions talvek_webview_smoke COMPILE_DEFINITIONS)
list(FILTER smoke_definitions EXCLUDE REGEX "^JUCE_STANDALONE_APPLICATION=")
set_target_properties(talvek_webview_smoke PROPERTIES COMPILE_DEFINITIONS "${smoke_definitions}")
target_sources(talvek_webview_smoke PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/webview/SmokeApp.cpp
  ${PROJECT_SOURCE_DIR}/tests/webview/PageProbe.cpp
  ${PROJECT_SOURCE_DIR}/tests/webview/StudioChecks.cpp
  ${PROJECT_SOURCE_DIR}/tests/webview/Screenshot.cpp)
target_include_directories(talvek_webview_smoke PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# What Studio shows, in the file the page's browser tests hold to Chromium; the screenshot goes
# with the page tests' stills.
target_compile_definitions(talvek_webview_smoke PRIVATE
  TALVEK_STUDIO_LAYOUT="${PROJECT_SOURCE_DIR}/tests/page/fixtures/studio-layout.json"
  TALVEK_SHOTS_DIR="${PROJECT_BINARY_DIR}/page-shots")
talvek_use_library(talvek_webview_smoke)
target_link_libraries(talvek_webview_smoke PRIVATE juce::juce_recommended_config_flags talvek_warnings)
set_target_properties(talvek_webview_smoke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

add_test(NAME webview_smoke COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-display.sh
  $<TARGET_FILE:talvek_webview_smoke>)
set_tests_properties(webview_smoke PROPERTIES LABELS "webview" TIMEOUT 180 SKIP_RETURN_CODE 77)
