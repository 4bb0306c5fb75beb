# Checks what a group of sources reaches through all their includes, not only their own lines: each
# source is preprocessed with its real compile command (from compile_commands.json) and the
# compiler's list of every header it opens (-H) is searched for headers the group may not see.
# Every header of the group is checked on its own as well (through a one-line source that includes
# it, with the compile command of a source beside it): a header that no source of the group
# includes, such as a template used only higher up, is checked all the same.
#   cmake -DCOMPILE_COMMANDS=<build>/compile_commands.json -DSOURCE_DIR=<tree> -DCHECK=<group>
#         [-DCOMPILER_ID=GNU] -P IncludeClosure.cmake
# Groups:
#   data_modules        the data modules of both programs hold the row rules and the datasets,
#                       with the building program's routines that touch no widget (FunctionData);
#                       they say what happened through their signals and reach no form, frame,
#                       main window, grid, message box or widget header.
#   core, db, xml, excel  these layers are used from worker threads and tested without a display:
#                       they reach no widget header and no header of a higher or sibling layer.

cmake_minimum_required(VERSION 3.25)

# Headers of the Qt modules that draw.
set(widget_header "/Qt(Widgets|Charts|OpenGLWidgets|PrintSupport)/")

# A layer sees its own headers and those of the layers below it.
set(core_allowed core)
set(db_allowed core db)
set(xml_allowed core xml)
set(excel_allowed core excel)

if(CHECK STREQUAL "data_modules")
  set(sources land/DataMode*.cpp building/DataMode*.cpp building/FunctionData.cpp)
  set(headers land/DataMode*.h building/DataMode*.h building/FunctionData.h)
  set(forbidden
    "^(land|building)/(form|frame)[A-Za-z0-9]*\\.h$" "^land/WndMain\\.h$" "^building/WindowMain\\.h$"
    "^common/(dialogs|kladr)/(form|frame)[A-Za-z0-9]*\\.h$" "^common/dialogs/DatabaseMainWindow\\.h$"
    "^common/grid/" "^common/ui/AppMessageBox\\.h$")
  set(exempt "^$")
elseif(DEFINED ${CHECK}_allowed)
  set(sources common/${CHECK}/*.cpp)
  set(headers common/${CHECK}/*.h)
  set(forbidden "^(land|building)/" "^common/")
  list(JOIN ${CHECK}_allowed "|" allowed)
  set(exempt "^common/(${allowed})/")
else()
  message(FATAL_ERROR "Unknown group of sources: '${CHECK}'")
endif()

get_filename_component(build_dir "${COMPILE_COMMANDS}" DIRECTORY)
file(STRINGS "${COMPILE_COMMANDS}" commands REGEX "^[ \t]*\"command\":")
string(LENGTH "${SOURCE_DIR}/" tree_prefix_length)
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" tree_pattern "${SOURCE_DIR}/")
string(ASCII 1 backslash_mark)
# gcc can leave the lines between the directives unexpanded, which halves the time.
set(preprocess_only -E)
if(COMPILER_ID STREQUAL "GNU")
  list(APPEND preprocess_only -fdirectives-only)
endif()

# The compile command of one source, as a list of arguments without its output and source; fails
# when the build has none.
function(compile_command source out)
  set(found "")
  foreach(line IN LISTS commands)
    string(FIND "${line}" " -c ${source}\"" at)
    if(NOT at EQUAL -1)
      set(found "${line}")
      break()
    endif()
  endforeach()
  if(found STREQUAL "")
    message(FATAL_ERROR "No compile command for ${source} in ${COMPILE_COMMANDS}")
  endif()
  string(REGEX REPLACE "^[ \t]*\"command\":[ \t]*\"(.*)\",?[ \t]*$" "\\1" found "${found}")
  # JSON escapes: a backslash or a quote behind a backslash.
  string(REPLACE "\\\\" "${backslash_mark}" found "${found}")
  string(REPLACE "\\\"" "\"" found "${found}")
  string(REPLACE "${backslash_mark}" "\\" found "${found}")
  separate_arguments(args UNIX_COMMAND "${found}")
  list(FIND args "-o" at)
  if(NOT at EQUAL -1)
    list(REMOVE_AT args ${at})
    list(REMOVE_AT args ${at})
  endif()
  list(REMOVE_ITEM args "-c" "${source}")
  set(${out} ${args} PARENT_SCOPE)
endfunction()

# The headers one source opens, each as "<depth> <path>", in the order the compiler opened them,
# compiled as command_source is. Only headers of the tree and of the Qt modules that draw are kept:
# the chain that brings in a header the group may not reach is made of them alone.
function(opened_headers source command_source out)
  compile_command("${command_source}" args)
  execute_process(COMMAND ${args} ${preprocess_only} -H -o /dev/null "${source}"
                  WORKING_DIRECTORY "${build_dir}" RESULT_VARIABLE rc ERROR_VARIABLE tree)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Preprocessing ${source} failed:\n${tree}")
  endif()
  string(REPLACE ";" "," tree "${tree}")
  string(REPLACE "\n" ";" lines "${tree}")
  list(FILTER lines INCLUDE REGEX "^\\.+ (${tree_pattern}|.*${widget_header})")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(glob_group patterns out)
  set(files "")
  foreach(pattern IN LISTS patterns)
    file(GLOB matched "${SOURCE_DIR}/${pattern}")
    list(APPEND files ${matched})
  endforeach()
  if(NOT files)
    message(FATAL_ERROR "No files for ${CHECK}: ${patterns}")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
glob_group("${sources}" source_files)
glob_group("${headers}" header_files)

# What to preprocess, as "<file>|<source whose compile command is used>|<name in the report>":
# each source as it is, and each header through a source of its own that includes it alone.
set(units "")
foreach(source IN LISTS source_files)
  string(SUBSTRING "${source}" ${tree_prefix_length} -1 name)
  list(APPEND units "${source}|${source}|${name}")
endforeach()
set(header_sources_dir "${build_dir}/include_closure/${CHECK}")
file(REMOVE_RECURSE "${header_sources_dir}")
foreach(header IN LISTS header_files)
  string(SUBSTRING "${header}" ${tree_prefix_length} -1 name)
  get_filename_component(folder "${header}" DIRECTORY)
  list(GET source_files 0 command_source)
  foreach(source IN LISTS source_files)
    get_filename_component(source_folder "${source}" DIRECTORY)
    if(source_folder STREQUAL folder)
      set(command_source "${source}")
      break()
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${name}" flat)
  set(unit "${header_sources_dir}/${flat}.cpp")
  file(WRITE "${unit}" "#include \"${header}\"\n")
  list(APPEND units "${unit}|${command_source}|${name}")
endforeach()

set(report "")
foreach(unit IN LISTS units)
  string(REPLACE "|" ";" unit "${unit}")
  list(GET unit 0 source)
  list(GET unit 1 command_source)
  list(GET unit 2 chain_root)
  opened_headers("${source}" "${command_source}" lines)
  # A header's own source opens the header first: the chain starts with it, not with the source.
  if(NOT source STREQUAL command_source)
    list(POP_FRONT lines)
    # One match takes all the dots: cmake would match "^" again after the first one.
    list(TRANSFORM lines REPLACE "^\\.(\\.* )" "\\1")
  endif()
  # -H writes one line a header, as deep in dots as it is nested; the lines above it at lower
  # depths are the chain that brought it in. Below a forbidden header nothing more is reported.
  set(chain "")
  set(skip_below 0)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^(\\.+) (.*)$" line "${line}")
    string(LENGTH "${CMAKE_MATCH_1}" depth)
    set(path "${CMAKE_MATCH_2}")
    if(skip_below GREATER 0 AND depth GREATER skip_below)
      continue()
    endif()
    set(skip_below 0)
    math(EXPR keep "${depth} - 1")
    list(SUBLIST chain 0 ${keep} chain)
    set(bad FALSE)
    string(FIND "${path}" "${SOURCE_DIR}/" at)
    if(at EQUAL 0)
      string(SUBSTRING "${path}" ${tree_prefix_length} -1 name)
      foreach(pattern IN LISTS forbidden)
        if(name MATCHES "${pattern}" AND NOT name MATCHES "${exempt}")
          set(bad TRUE)
        endif()
      endforeach()
    else()
      string(REGEX REPLACE "^.*/(Qt[A-Za-z]+/[^/]+)$" "\\1" name "${path}")
      set(bad TRUE)
    endif()
    list(APPEND chain "${name}")
    if(bad)
      list(JOIN chain " -> " shown)
      string(APPEND report "\n  ${chain_root} -> ${shown}")
      set(skip_below ${depth})
    endif()
  endforeach()
endforeach()

if(report)
  message(FATAL_ERROR "Headers that ${CHECK} may not reach:${report}")
endif()
