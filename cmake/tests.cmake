# Test suite: GoogleTest executables per area, registered with CTest under labels
# (ctest -L engine, -L sound, -L processor, -L host ...; see the label note below).
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# talvek_add_test(NAME LABELS a b LIBS x y SOURCES s...): one test executable.
function(talvek_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if("talvek" IN_LIST T_LIBS)
    # JUCE code needs a message manager: these tests bring their own main.
    list(REMOVE_ITEM T_LIBS talvek)
    talvek_use_library(${name})
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest talvek_warnings)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main talvek_warnings)
  endif()
  target_compile_definitions(${name} PRIVATE
    TALVEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TALVEK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # CMake 3.25 flattens a list inside PROPERTIES, so the labels become one word ("unit-engine");
  # ctest -L takes a regular expression, so -L unit and -L engine both select it.
  string(REPLACE ";" "-" labels "${T_LABELS}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${labels}" ENVIRONMENT "TALVEK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# One executable per file of tests/<dir>/ (quick to rebuild one area, and one broken file does
# not stop the others), named <prefix>_<file stem>.
function(talvek_add_tests_per_file prefix dir)
  cmake_parse_arguments(T "" "" "LABELS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  foreach(src IN LISTS srcs)
    get_filename_component(stem ${src} NAME_WE)
    talvek_add_test(${prefix}_${stem} LABELS ${T_LABELS} LIBS ${T_LIBS} SOURCES ${src})
  endforeach()
endfunction()

# One executable from all files of tests/<dir>/ (for areas with a slow link, such as JUCE's).
function(talvek_add_tests name dir)
  cmake_parse_arguments(T "" "EXCLUDE" "LABELS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(T_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${T_EXCLUDE}")
  endif()
  talvek_add_test(${name} LABELS ${T_LABELS} LIBS ${T_LIBS} SOURCES ${srcs})
endfunction()

# The allocation and lock probe (tests/support/AllocProbe.cpp) replaces the process's allocation
# functions, so only executables that ask for it get it.
function(talvek_link_probe target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/AllocProbe.cpp)
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON) # names in the stacks
endfunction()

talvek_add_tests_per_file(engine engine LABELS unit engine LIBS talvek_engine)
talvek_add_tests_per_file(sound sound LABELS unit sound LIBS talvek_sound)
foreach(stem IN ITEMS DrumsTest ReverbTest SynthRenderTest)
  talvek_link_probe(sound_${stem})
endforeach()
# Step playback and the step clock on their own, without JUCE (ctest -L player).
file(GLOB player_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/processor/StepPlayer*Test.cpp
  ${PROJECT_SOURCE_DIR}/tests/processor/Sequencer*Test.cpp)
talvek_add_test(talvek_player_tests LABELS unit player LIBS talvek_player SOURCES ${player_srcs})
# The build stamp: the compiled one against the tree's git state, and the script that writes it
# (unchanged tree, new commit, changed files, no git) in folders of its own.
talvek_add_tests_per_file(stamp stamp LABELS unit stamp LIBS talvek_buildstamp)
target_compile_definitions(stamp_BuildStampTest PRIVATE TALVEK_VERSION_TEXT="${PROJECT_VERSION}")
add_test(NAME stamp_script COMMAND ${CMAKE_COMMAND} -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/buildstamp.cmake
  -DWORK=${PROJECT_BINARY_DIR}/stamp-test -P ${PROJECT_SOURCE_DIR}/tests/stamp/BuildStampScript.cmake)
set_tests_properties(stamp_script PROPERTIES LABELS "unit-stamp")
# Which Node.js and npm the package stage installs, and which it leaves alone.
add_test(NAME tools_deps_node COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/deps-node-test.sh
  ${PROJECT_SOURCE_DIR}/scripts/deps-node.sh)
set_tests_properties(tools_deps_node PROPERTIES LABELS "unit-tools")
# Which online-service addresses configure takes and which it refuses.
add_test(NAME tools_service_settings COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/service-settings-test.sh
  ${PROJECT_SOURCE_DIR}/cmake/service-settings-check.cmake)
set_tests_properties(tools_service_settings PROPERTIES LABELS "unit-tools")

if(TALVEK_WITH_JUCE)
  talvek_add_tests(talvek_processor_tests processor LABELS unit processor LIBS talvek
    EXCLUDE "/(AllocProbe|StepPlayer|Sequencer)[^/]*Test\\.cpp$")
  # The allocation probe replaces the process's allocation functions: its scenes get their own
  # executable (ctest -L probe).
  file(GLOB probe_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/processor/AllocProbe*Test.cpp)
  talvek_add_test(talvek_probe_tests LABELS probe processor LIBS talvek SOURCES ${probe_srcs})
  talvek_link_probe(talvek_probe_tests)
  target_sources(talvek_probe_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/FakeDeviceLayer.cpp)
  # Threads at once: run as a plain test here and under ThreadSanitizer by scripts/sanitize.sh.
  talvek_add_tests(talvek_concurrency_tests concurrency LABELS concurrency LIBS talvek)
  target_sources(talvek_concurrency_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/FakeDeviceLayer.cpp)
  talvek_add_tests(talvek_state_tests state LABELS unit state LIBS talvek)
  # The online services, with a scripted HTTP server on the loopback interface.
  talvek_add_tests(talvek_services_tests services LABELS unit services LIBS talvek)
  talvek_add_tests(talvek_midi_tests midi LABELS unit midi LIBS talvek)
  target_sources(talvek_midi_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/FakeDeviceLayer.cpp)
  # The editor's parts that need no display: the address rules, the feedback link and the
  # launcher with real child processes.
  talvek_add_tests(talvek_editor_tests editor LABELS unit editor LIBS talvek)
  # The page's files as the build embedded them, to compare the served bytes with.
  string(JOIN "|" page_files ${TALVEK_PAGE_FILES})
  target_compile_definitions(talvek_editor_tests PRIVATE TALVEK_PAGE_FILES="${page_files}")
  # The library as a program that never shows the page links it (NO_PAGE).
  add_executable(talvek_nopage_tests ${PROJECT_SOURCE_DIR}/tests/nopage/NoPageTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp)
  talvek_use_library(talvek_nopage_tests NO_PAGE)
  target_include_directories(talvek_nopage_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(talvek_nopage_tests PRIVATE GTest::gtest talvek_warnings)
  gtest_discover_tests(talvek_nopage_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "unit-editor")
  # The binary-data generator, checked on stand-ins of the embedded files.
  file(GLOB binarydata_fixtures ${PROJECT_SOURCE_DIR}/tests/fixtures/binarydata/*)
  set(binarydata_order index.html style.css talv.js Geist-Variable.woff2 GeistMono-Variable.woff2 OFL.txt firstproject.talvek)
  list(TRANSFORM binarydata_order PREPEND ${PROJECT_SOURCE_DIR}/tests/fixtures/binarydata/)
  juce_add_binary_data(talvek_binarydata_fixture SOURCES ${binarydata_order})
  talvek_add_tests(talvek_tool_tests tools LABELS unit tools LIBS talvek_binarydata_fixture)
  # The default project: the built file, and the writer run on good and broken preset files.
  talvek_add_tests(talvek_firstproject_tests firstproject LABELS unit firstproject LIBS talvek)
  target_sources(talvek_firstproject_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/firstproject/PresetForm.cpp)
  add_dependencies(talvek_firstproject_tests talvek_firstproject)
  target_compile_definitions(talvek_firstproject_tests PRIVATE
    TALVEK_FIRSTPROJECT_FILE="${TALVEK_FIRSTPROJECT_FILE}"
    TALVEK_FIRSTPROJECT_PRESET="${TALVEK_FIRSTPROJECT_PRESET}"
    TALVEK_FIRSTPROJECT_TOOL="$<TARGET_FILE:talvek-firstproject>")
  include(cmake/hosttests.cmake)
  include(cmake/pagetests.cmake)
  # The plug-in window in a real web view under a virtual display (ctest -L webview).
  include(cmake/webview.cmake)
  include(cmake/window.cmake) # the standalone app and its window
endif()
