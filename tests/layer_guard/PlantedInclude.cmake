# Copies the tree's sources, adds LINES ("|" between lines) at the end of FILE, runs the guard's
# check of GROUP over the copy and fails unless the check fails with EXPECTED in its report; with
# EXPECTED "PASS", unless the check passes (lines the group may have).
#   cmake -DSOURCE_DIR= -DQT_INCLUDE_DIR= -DGUARD= -DWORK_DIR= -DGROUP= -DFILE= -DLINES= -DEXPECTED=
#         -P PlantedInclude.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(folder common land building)
  file(COPY "${SOURCE_DIR}/${folder}" DESTINATION "${WORK_DIR}"
       FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()
if(NOT EXISTS "${WORK_DIR}/${FILE}")
  message(FATAL_ERROR "No ${FILE} to plant into")
endif()
string(REPLACE "|" "\n" lines "${LINES}")
file(APPEND "${WORK_DIR}/${FILE}" "\n${lines}\n")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK_DIR} -DQT_INCLUDE_DIR=${QT_INCLUDE_DIR}
                        -DCHECK=${GROUP} -P "${GUARD}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECTED STREQUAL "PASS")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The ${GROUP} check failed with\n${lines}\nplanted into ${FILE}:\n${output}")
  endif()
  file(REMOVE_RECURSE "${WORK_DIR}")
  return()
endif()
if(rc EQUAL 0)
  message(FATAL_ERROR "The ${GROUP} check passed with\n${lines}\nplanted into ${FILE}")
endif()
# The report wraps nothing, but cmake indents it; compare with single blanks.
string(REGEX REPLACE "[ \t\n]+" " " flat "${output}")
string(FIND "${flat}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The ${GROUP} check failed without naming '${EXPECTED}':\n${output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
