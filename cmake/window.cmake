# The standalone app itself under a virtual display (ctest -L webview): launches, the channel
# between them and the quit signals.
if(TARGET talvek_Standalone)
  add_test(NAME standalone_launch COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-display.sh
    bash ${PROJECT_SOURCE_DIR}/tests/window/standalone-launch.sh $<TARGET_FILE:talvek_Standalone>)
  set_tests_properties(standalone_launch PROPERTIES LABELS "webview;window" TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()
