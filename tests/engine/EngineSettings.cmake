# The engine takes its settings once, from common/db/Engine.cpp, in the programs and in the
# benchmarks alike. This check fails when any other source file of the tree gives one.
#   cmake -DSOURCE_DIR=<tree> -P EngineSettings.cmake
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/common/*.cpp" "${SOURCE_DIR}/common/*.h"
  "${SOURCE_DIR}/land/*.cpp" "${SOURCE_DIR}/land/*.h"
  "${SOURCE_DIR}/building/*.cpp" "${SOURCE_DIR}/building/*.h"
  "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h"
  "${SOURCE_DIR}/resources/*.cpp")
set(found "")
foreach(file IN LISTS sources)
  if(file STREQUAL "common/db/Engine.cpp")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "sqlite3_(config|initialize|shutdown)[ \t]*\\(")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The engine is set up outside common/db/Engine.cpp:${found}")
endif()
