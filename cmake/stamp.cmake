# The build stamp: a generated source checked at every build (cmake/buildstamp.cmake), which
# changes only when the commit does, so an unchanged tree builds nothing new.
set(TALVEK_STAMP_SOURCE ${PROJECT_BINARY_DIR}/generated/BuildStamp.cpp)
set(stamp_command ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${TALVEK_STAMP_SOURCE}
  -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/buildstamp.cmake)
execute_process(COMMAND ${stamp_command} COMMAND_ERROR_IS_FATAL ANY)
# A byproduct, so Ninja looks at the file's time again after the check and rebuilds nothing
# when the script left it alone.
add_custom_target(talvek_buildstamp_check COMMAND ${stamp_command} BYPRODUCTS ${TALVEK_STAMP_SOURCE} VERBATIM)
add_library(talvek_buildstamp STATIC ${TALVEK_STAMP_SOURCE})
add_dependencies(talvek_buildstamp talvek_buildstamp_check)
target_include_directories(talvek_buildstamp PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(talvek_buildstamp PRIVATE talvek_warnings)
