# The build stamp script on trees made here: outside git it reads "unknown"; in git it names the
# commit, adds "+" for changed tracked files (not for untracked ones), follows a new commit, and
# leaves its file untouched while nothing changed.
#   cmake -DSCRIPT=cmake/buildstamp.cmake -DWORK=<scratch folder> -P BuildStampScript.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/plain ${WORK}/repo/sub)
set(out ${WORK}/BuildStamp.cpp)

function(stamp tree)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DOUT=${out} -DVERSION=0.2.1 -P ${SCRIPT}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the script failed on ${tree}")
  endif()
  file(READ ${out} text)
  if(NOT text MATCHES "\"0\\.2\\.1\",\n +\"([^\"]*)\",\n +\"([^\"]*)\",")
    message(FATAL_ERROR "no stamp in:\n${text}")
  endif()
  set(commit "${CMAKE_MATCH_1}" PARENT_SCOPE)
  if(NOT CMAKE_MATCH_2 MATCHES "^[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [012][0-9]:[0-5][0-9]$")
    message(FATAL_ERROR "date '${CMAKE_MATCH_2}' is not YYYY-MM-DD HH:MM")
  endif()
  file(TIMESTAMP ${out} written "%s")
  set(written "${written}" PARENT_SCOPE)
endfunction()

function(expect what got wanted)
  if(NOT got STREQUAL wanted)
    message(FATAL_ERROR "${what}: '${got}', wanted '${wanted}'")
  endif()
endfunction()

function(git)
  execute_process(COMMAND git -c user.name=TALVEK -c user.email=dev@talvek.invalid -c init.defaultBranch=main ${ARGN}
    WORKING_DIRECTORY ${WORK}/repo OUTPUT_VARIABLE o OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git ${ARGN} failed")
  endif()
  set(git_out "${o}" PARENT_SCOPE)
endfunction()

stamp(${WORK}/plain)
expect("outside git" "${commit}" "unknown")

find_program(git_program git)
if(NOT git_program)
  message(STATUS "no git: only the tree outside git was checked")
  return()
endif()

file(WRITE ${WORK}/repo/a.txt "one\n")
git(init -q .)
git(add a.txt)
git(commit -q -m one)
git(rev-parse --short HEAD)
set(first "${git_out}")

# A folder inside a checkout that is not the checkout's top is not that project's source.
stamp(${WORK}/repo/sub)
expect("a folder inside another checkout" "${commit}" "unknown")

stamp(${WORK}/repo)
expect("clean tree" "${commit}" "${first}")

# Unchanged and with only an untracked file added: the file keeps its time (the clock moves on
# past the second, so a rewrite would show).
file(WRITE ${WORK}/repo/scratch.txt "not tracked\n")
set(before ${written})
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.2)
stamp(${WORK}/repo)
expect("untracked file" "${commit}" "${first}")
expect("time of the untouched stamp" "${written}" "${before}")

file(APPEND ${WORK}/repo/a.txt "two\n")
stamp(${WORK}/repo)
expect("changed tracked file" "${commit}" "${first}+")

git(commit -q -a -m two)
git(rev-parse --short HEAD)
stamp(${WORK}/repo)
expect("new commit" "${commit}" "${git_out}")
if(git_out STREQUAL first)
  message(FATAL_ERROR "the second commit has the first's id")
endif()
file(REMOVE_RECURSE ${WORK})
