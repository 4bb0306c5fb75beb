# The data modules of both programs hold the row rules and the datasets; they say what happened
# through their signals and know no window. This check fails when one of their files includes a
# form, a frame, a main window, the grid, the message box or a widget header.
#   cmake -DSOURCE_DIR=<tree> -P DataModuleIncludes.cmake
set(files
  land/DataMode.h land/DataMode.cpp land/DataModeRules.cpp land/DataModeFields.h land/DataModeFields.cpp
  building/DataMode.h building/DataMode.cpp building/DataModeRules.cpp building/DataModeFields.h
  building/DataModeFields.cpp)
set(forbidden
  "\"land/(form|frame)[A-Za-z0-9]*\\.h\"" "\"land/WndMain\\.h\""
  "\"building/(form|frame)[A-Za-z0-9]*\\.h\"" "\"building/WindowMain\\.h\""
  "\"common/dialogs/(form|frame)[A-Za-z0-9]*\\.h\"" "\"common/dialogs/DatabaseMainWindow\\.h\""
  "\"common/kladr/(form|frame)[A-Za-z0-9]*\\.h\"" "\"common/grid/" "\"common/ui/AppMessageBox\\.h\""
  "<Q[A-Za-z]*(Widget|Dialog|MessageBox|Window|Bar|Button)>")
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    foreach(pattern IN LISTS forbidden)
      if(line MATCHES "${pattern}")
        string(APPEND found "\n  ${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "A data module includes a window's header:${found}")
endif()
