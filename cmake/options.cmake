# Compiler settings shared by every target of the project.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

find_program(TALVEK_CCACHE ccache)
if(TALVEK_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${TALVEK_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TALVEK_CCACHE})
endif()

# Sanitizer builds (TALVEK_SANITIZE=address,undefined or thread) instrument the project's code.
set(TALVEK_SANITIZE "" CACHE STRING "Comma-separated -fsanitize= list for sanitizer builds")
if(TALVEK_SANITIZE)
  add_compile_options(-fsanitize=${TALVEK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${TALVEK_SANITIZE})
endif()

# Warnings for the project's own code (JUCE's sources are not held to them).
add_library(talvek_warnings INTERFACE)
target_compile_options(talvek_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# Deterministic floating point for everything that must give the same result everywhere.
add_library(talvek_strict_fp INTERFACE)
target_compile_options(talvek_strict_fp INTERFACE -ffp-contract=off -fno-fast-math)
