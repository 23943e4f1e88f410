# libFuzzer targets (clang only): one executable fuzz_<name> per fuzz/<Name>Fuzz.cpp, plus
# talvek_fuzz_seeds, which writes seed corpora from real states. scripts/fuzz.sh configures
# with TALVEK_FUZZ=ON and TALVEK_SANITIZE=address,undefined,fuzzer-no-link (coverage for the
# whole library) and runs each target for a bounded time.
option(TALVEK_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(NOT TALVEK_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TALVEK_FUZZ needs clang (libFuzzer)")
endif()

file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*Fuzz.cpp)
foreach(src IN LISTS fuzz_srcs)
  get_filename_component(stem ${src} NAME_WE)
  string(REGEX REPLACE "Fuzz$" "" stem ${stem})
  string(TOLOWER ${stem} stem)
  add_executable(fuzz_${stem} ${src})
  target_include_directories(fuzz_${stem} PRIVATE ${PROJECT_SOURCE_DIR})
  talvek_use_library(fuzz_${stem})
  target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endforeach()
# The MIDI target plays the Launchpad on the tests' stand-in for the machine's devices.
if(TARGET fuzz_midi)
  target_sources(fuzz_midi PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/FakeDeviceLayer.cpp)
  target_include_directories(fuzz_midi PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()

add_executable(talvek_fuzz_seeds ${PROJECT_SOURCE_DIR}/fuzz/MakeSeeds.cpp)
target_include_directories(talvek_fuzz_seeds PRIVATE ${PROJECT_SOURCE_DIR})
talvek_use_library(talvek_fuzz_seeds)
set_target_properties(talvek_fuzz_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
