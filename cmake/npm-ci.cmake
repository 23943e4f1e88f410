# Installs the page's pinned packages into web/node_modules, once for every build folder: all
# of them share the one folder in the source tree, and builds that run side by side (the
# sanitizer builds) would otherwise each start `npm ci` at the same time, one deleting the
# folder the other is filling. The first to take the lock installs; the others then find the
# install newer than the lock and leave it.
# usage: cmake -DNPM=... -DWEB=<web folder> -P cmake/npm-ci.cmake
file(LOCK ${WEB}/node_modules.lock GUARD PROCESS TIMEOUT 600)
set(stamp ${WEB}/node_modules/.package-lock.json)
set(current TRUE)
foreach(input package.json package-lock.json .npmrc)
  if(NOT EXISTS ${stamp} OR ${WEB}/${input} IS_NEWER_THAN ${stamp})
    set(current FALSE)
  endif()
endforeach()
if(current)
  return()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${WEB} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${rc})")
endif()
