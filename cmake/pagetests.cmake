# The page's tests: each tests/page/*.test.mjs file is one test under node's test runner, labelled
# page (ctest -L page). They find the build through TALVEK_BUILD_DIR and the headless host through
# TALVEK_HOST. Those that need a browser drive Debian's Chromium through the pinned
# playwright-core of web/ (tests/page/harness/), serve the page files listed in
# TALVEK_PAGE_FILES and take JUCE's page-side bridge from TALVEK_JUCE_MODULES. All of them may
# read what the built talvek-host writes into <build>/page-fixtures/, which a setup fixture makes
# before any of them runs; the stills they take go to <build>/page-shots/ for review.
set(page_env
  "TALVEK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "TALVEK_BUILD_DIR=${PROJECT_BINARY_DIR}"
  "TALVEK_HOST=$<TARGET_FILE:talvek-host>"
  "TALVEK_PAGE_FILES=${page_files}"
  "TALVEK_JUCE_MODULES=${JUCE_MODULES_DIR}"
  # A scratch HOME for everything the tests start, so that nothing they run can write into the
  # user's own folders; the runs that keep files get a HOME of their own inside the tests.
  "HOME=${PROJECT_BINARY_DIR}/page-home")
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/page-home)

add_test(NAME page_native_fixtures
  COMMAND ${TALVEK_NODE} ${PROJECT_SOURCE_DIR}/tests/page/harness/write-fixtures.mjs)
set_tests_properties(page_native_fixtures PROPERTIES LABELS page FIXTURES_SETUP page_native
  ENVIRONMENT "${page_env}")

function(talvek_add_page_test file)
  get_filename_component(stem ${file} NAME_WE)
  add_test(NAME page_${stem} COMMAND ${TALVEK_NODE} --test ${file} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(page_${stem} PROPERTIES LABELS page FIXTURES_REQUIRED page_native
    ENVIRONMENT "${page_env}" TIMEOUT 300)
endfunction()

file(GLOB page_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/page/*.test.mjs)
foreach(file IN LISTS page_tests)
  talvek_add_page_test(${file})
endforeach()

# The page's script-cost figures (bench/page/page-figures.mjs), run by hand:
# cmake --build build --target talvek_page_figures
add_custom_target(talvek_page_figures
  COMMAND ${CMAKE_COMMAND} -E env ${page_env} ${TALVEK_NODE} ${PROJECT_SOURCE_DIR}/bench/page/page-figures.mjs
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} USES_TERMINAL VERBATIM)
