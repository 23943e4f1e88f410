# The page the plug-in window shows, and the table of embedded files that serves it.
#
# web/ holds the page's sources and an npm package that pins the bundler (esbuild) and the fonts
# (geist); its lock is committed and `npm ci` installs exactly that into web/node_modules. The
# build bundles web/src into <build>/web/talv.js, copies the fonts and their licence beside it,
# and compiles the seven files into talvek_web, the static library that also holds the lookup
# (editor/ResourceTable.cpp). Nothing is read from disk at run time.
#
# A program that never shows the page links talvek_no_page instead (talvek_use_library NO_PAGE).
# The default project, the seventh file, is made by a build step of its own; it names its
# output in TALVEK_FIRSTPROJECT_FILE (cmake/firstproject.cmake, included before this file).

set(TALVEK_WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(TALVEK_WEB_OUT ${PROJECT_BINARY_DIR}/web)
file(MAKE_DIRECTORY ${TALVEK_WEB_OUT})

# The pins need Node.js 18 (esbuild's floor) and an npm that reads a version 3 lock (7).
find_program(TALVEK_NODE node)
find_program(TALVEK_NPM npm)
if(NOT TALVEK_NODE OR NOT TALVEK_NPM)
  message(FATAL_ERROR "The page build needs Node.js 18 or newer and npm (scripts/deps.sh installs them)")
endif()
execute_process(COMMAND ${TALVEK_NODE} --version OUTPUT_VARIABLE node_version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^v([0-9]+).*" "\\1" node_major "${node_version}")
if(NOT node_major MATCHES "^[0-9]+$" OR node_major LESS 18)
  message(FATAL_ERROR "The page build needs Node.js 18 or newer, not '${node_version}' (${TALVEK_NODE})")
endif()
message(STATUS "Page build: Node.js ${node_version} (${TALVEK_NODE})")

# npm writes node_modules/.package-lock.json at every install: it stands for the whole folder,
# so a lock newer than it (or no folder at all) installs again. The files in the folder keep
# the fixed times npm gives packaged files, so they can only be by-products. Every build folder
# shares web/node_modules: cmake/npm-ci.cmake installs under a lock and only when still due.
set(npm_stamp ${TALVEK_WEB_DIR}/node_modules/.package-lock.json)
set(geist ${TALVEK_WEB_DIR}/node_modules/geist)
set(npm_files
  ${TALVEK_WEB_DIR}/node_modules/esbuild/bin/esbuild
  ${geist}/dist/fonts/geist-sans/Geist-Variable.woff2
  ${geist}/dist/fonts/geist-mono/GeistMono-Variable.woff2
  ${geist}/LICENSE.txt)
add_custom_command(OUTPUT ${npm_stamp}
  BYPRODUCTS ${npm_files}
  COMMAND ${CMAKE_COMMAND} -DNPM=${TALVEK_NPM} -DWEB=${TALVEK_WEB_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/npm-ci.cmake
  DEPENDS ${TALVEK_WEB_DIR}/package.json ${TALVEK_WEB_DIR}/package-lock.json ${TALVEK_WEB_DIR}/.npmrc
  COMMENT "Installing the page's pinned packages (npm ci)"
  VERBATIM)

# The script: every module under web/src, from main.js, in one file. Run from web/ so the
# bundle's path comments are the same in every checkout.
file(GLOB_RECURSE TALVEK_WEB_SOURCES CONFIGURE_DEPENDS ${TALVEK_WEB_DIR}/src/*.js)
add_custom_command(OUTPUT ${TALVEK_WEB_OUT}/talv.js
  COMMAND ${TALVEK_NODE} node_modules/esbuild/bin/esbuild src/main.js
    --bundle --format=iife --target=es2020 --log-level=warning --outfile=${TALVEK_WEB_OUT}/talv.js
  WORKING_DIRECTORY ${TALVEK_WEB_DIR}
  DEPENDS ${npm_stamp} ${TALVEK_WEB_SOURCES}
  COMMENT "Bundling the page's script (talv.js)"
  VERBATIM)

# The fonts and their licence as the pinned package delivers them, under the names the page and
# the table use. Touched after the copy: the package's fixed file times would leave the copies
# older than the install and copied again at every build.
set(page_fonts ${TALVEK_WEB_OUT}/Geist-Variable.woff2 ${TALVEK_WEB_OUT}/GeistMono-Variable.woff2 ${TALVEK_WEB_OUT}/OFL.txt)
add_custom_command(OUTPUT ${page_fonts}
  COMMAND ${CMAKE_COMMAND} -E copy ${geist}/dist/fonts/geist-sans/Geist-Variable.woff2 ${TALVEK_WEB_OUT}/Geist-Variable.woff2
  COMMAND ${CMAKE_COMMAND} -E copy ${geist}/dist/fonts/geist-mono/GeistMono-Variable.woff2 ${TALVEK_WEB_OUT}/GeistMono-Variable.woff2
  COMMAND ${CMAKE_COMMAND} -E copy ${geist}/LICENSE.txt ${TALVEK_WEB_OUT}/OFL.txt
  COMMAND ${CMAKE_COMMAND} -E touch ${page_fonts}
  DEPENDS ${npm_stamp}
  COMMENT "Copying the page's fonts and their licence"
  VERBATIM)

if(NOT TALVEK_FIRSTPROJECT_FILE)
  message(FATAL_ERROR "cmake/firstproject.cmake must be included before cmake/web.cmake")
endif()

# The seven files in table order: the order of BinaryData::namedResourceList.
set(TALVEK_PAGE_FILES
  ${TALVEK_WEB_DIR}/index.html
  ${TALVEK_WEB_DIR}/style.css
  ${TALVEK_WEB_OUT}/talv.js
  ${TALVEK_WEB_OUT}/Geist-Variable.woff2
  ${TALVEK_WEB_OUT}/GeistMono-Variable.woff2
  ${TALVEK_WEB_OUT}/OFL.txt
  ${TALVEK_FIRSTPROJECT_FILE})
juce_add_binary_data(talvek_web SOURCES ${TALVEK_PAGE_FILES})
target_sources(talvek_web PRIVATE ${PROJECT_SOURCE_DIR}/editor/ResourceTable.cpp)
target_include_directories(talvek_web PRIVATE $<TARGET_PROPERTY:talvek_web,INTERFACE_INCLUDE_DIRECTORIES>)
talvek_use_headers(talvek_web)
# The lookup's JUCE calls are in the library; talvek_web comes after it on a link line, and
# talvek again after talvek_web.
target_link_libraries(talvek_web PRIVATE talvek)

add_library(talvek_no_page STATIC ${PROJECT_SOURCE_DIR}/editor/NoPageResources.cpp)
talvek_use_headers(talvek_no_page)
target_link_libraries(talvek_no_page PRIVATE talvek)

# Every plug-in format and the standalone app show the page.
foreach(format VST3 LV2 Standalone)
  if(TARGET talvek_${format})
    target_link_libraries(talvek_${format} PRIVATE talvek_web)
  endif()
endforeach()
