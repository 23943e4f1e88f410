# The page's tests: each tests/page/*.test.mjs file is one test under node's test runner, labelled
# page (ctest -L page). They find the build through TALVEK_BUILD_DIR and the headless host through
# TALVEK_HOST.
function(talvek_add_page_test file)
  get_filename_component(stem ${file} NAME_WE)
  add_test(NAME page_${stem} COMMAND ${TALVEK_NODE} --test ${file} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(page_${stem} PROPERTIES LABELS page
    ENVIRONMENT "TALVEK_BUILD_DIR=${PROJECT_BINARY_DIR};TALVEK_HOST=$<TARGET_FILE:talvek-host>")
endfunction()

file(GLOB page_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/page/*.test.mjs)
foreach(file IN LISTS page_tests)
  talvek_add_page_test(${file})
endforeach()
