# cmake -DROOT=<source folder> -P check_layering.cmake
# The framework stands on its own: no file under velmo/ includes the application (config/, src/),
# names its namespace or links one of its targets. Fails with every offending line.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/velmo/*")
set(offences "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "include \"(config|src)/|orvanel::|orvanel_[a-z]")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH where "${ROOT}" "${file}")
    string(APPEND offences "\n  ${where}: ${line}")
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "velmo/ reaches into the application:${offences}")
endif()
list(LENGTH files count)
message(STATUS "${count} files under velmo/ stand on their own")
