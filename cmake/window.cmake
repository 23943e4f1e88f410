# The standalone app itself under a virtual display (ctest -L webview): launches, the channel
# between them and the quit signals.
if(TARGET talvek_Standalone)
  add_test(NAME standalone_launch COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-display.sh
    bash ${PROJECT_SOURCE_DIR}/tests/window/standalone-launch.sh $<TARGET_FILE:talvek_Standalone>)
  set_tests_properties(standalone_launch PROPERTIES LABELS "webview;window" TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()

# The window itself: JUCE's standalone window and holder as the app makes them, checked from
# inside (the X11 window kept, maximize and restore, drag, each real dialog, close).
juce_add_gui_app(talvek_window_check PRODUCT_NAME "talvek-window-check" NEEDS_WEB_BROWSER TRUE NEEDS_CURL TRUE)
get_target_property(window_check_definitions talvek_window_check COMPILE_DEFINITIONS)
list(FILTER window_check_definitions EXCLUDE REGEX "^JUCE_STANDALONE_APPLICATION=")
set_target_properties(talvek_window_check PROPERTIES COMPILE_DEFINITIONS "${window_check_definitions}")
target_sources(talvek_window_check PRIVATE ${PROJECT_SOURCE_DIR}/tests/window/WindowCheckApp.cpp)
talvek_use_library(talvek_window_check)
target_link_libraries(talvek_window_check PRIVATE juce::juce_recommended_config_flags talvek_warnings)
set_target_properties(talvek_window_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_test(NAME standalone_window COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-display.sh
  $<TARGET_FILE:talvek_window_check>)
set_tests_properties(standalone_window PROPERTIES LABELS "webview;window" TIMEOUT 240 SKIP_RETURN_CODE 77)
