# Checks that a group of sources includes only what it may. The check reads the #include lines of
# the files as text, every one of them, whatever #if surrounds it: a header that one build leaves
# out is still a dependency the next build may switch on.
#   cmake -DSOURCE_DIR=<tree> -DQT_INCLUDE_DIR=<Qt's include folder> -DCHECK=<group>
#         -P IncludeClosure.cmake
#
# Two kinds of group:
#   a layer      (core ... building, one a row of docs/ARCHITECTURE.md) may include the layers and
#                libraries of its row and nothing else. Each file's own lines are checked: every
#                file of every layer is checked as well, so a chain through an allowed layer is
#                checked at that layer, and a library a lower header brings along is that header's.
#   a closure    (data_modules, workers) may reach, through any chain of includes of the tree,
#                none of the headers it forbids; the report names the chain that brings one in.
#                A closure that reads code (workers) follows each header it reaches to the code
#                behind it as well: the .cpp of the header's name, and each .cpp of its folder
#                that has no header of its own and includes it first, as a .cpp includes the
#                header it implements (land/ExcelSoils.cpp is behind land/ExcelKinds.h).
# A quoted include is looked for beside the file, then from the top of the tree. An include in
# angle brackets is the tree's file when the top of the tree holds it (the top is on every
# target's include path, so <common/db/Connection.h> compiles), else a library's or the system's
# header. A quoted include found in neither place, and an include line the check cannot read (a
# macro), fail the check, so that nothing hides from it.

cmake_minimum_required(VERSION 3.25)

# --- the rows --------------------------------------------------------------------------------
# <row>_files: globs; <row>_layers: the folders it may include; <row>_libs: the libraries.
set(all_common common/core common/db common/xml common/excel common/ui common/grid common/kladr
    common/dialogs common/exchange)
set(widgets QtCore QtGui QtWidgets)

set(core_files common/core/*.h common/core/*.cpp)
set(core_layers common/core)
set(core_libs QtCore)

set(db_files common/db/*.h common/db/*.cpp)
set(db_layers common/core common/db)
set(db_libs QtCore SQLite)

set(xml_files common/xml/*.h common/xml/*.cpp)
set(xml_layers common/core common/xml)
set(xml_libs QtCore pugixml)

set(excel_files common/excel/*.h common/excel/*.cpp)
set(excel_layers common/core common/excel)
set(excel_libs QtCore libxlsxwriter minizip expat zlib)

set(ui_files common/ui/*.h common/ui/*.cpp)
set(ui_layers common/core common/db common/ui)
set(ui_libs ${widgets} SQLite)

set(grid_files common/grid/*.h common/grid/*.cpp)
set(grid_layers common/core common/db common/ui common/grid)
set(grid_libs ${widgets})

set(kladr_files common/kladr/*.h common/kladr/*.cpp)
set(kladr_layers common/core common/db common/ui common/kladr)
set(kladr_libs ${widgets})

set(dialogs_files common/dialogs/*.h common/dialogs/*.cpp)
set(dialogs_layers common/core common/db common/ui common/grid common/kladr common/dialogs)
set(dialogs_libs ${widgets} QtCharts QtConcurrent SQLite sodium)

set(exchange_files common/exchange/*.h common/exchange/*.cpp)
set(exchange_layers common/core common/db common/xml common/excel common/ui common/grid
    common/kladr common/exchange)
set(exchange_libs ${widgets} QtNetwork)

set(program_libs ${widgets} QtCharts SQLite sodium)
set(land_files land/*.h land/*.cpp)
set(land_layers ${all_common} land)
set(land_libs ${program_libs})
set(building_files building/*.h building/*.cpp)
set(building_layers ${all_common} building)
set(building_libs ${program_libs})

# --- the closures ----------------------------------------------------------------------------
# <group>_files: globs (a glob may match nothing, the group may not); <group>_forbidden: regular
# expressions over a tree header's path; <group>_allowed: files of the tree, each by its path, that
# the group may reach though a forbidden pattern names them (what they include is checked as any
# other's);
# <group>_forbidden_libs: libraries none of whose headers the group may reach;
# <group>_forbidden_headers: regular expressions over a library header's name as the group may not
# reach it, its folder and ".h" dropped and in lower case (<QtGui/qpixmap.h> and <QPixmap> are both
# "qpixmap"); <group>_reads_code: TRUE to follow headers to their code, but for the headers of
# <group>_code_not_read.
set(forms "(^|/)(form|frame)[A-Za-z0-9]*\\.h$" "^land/WndMain\\.h$" "^building/WindowMain\\.h$"
    "^common/dialogs/DatabaseMainWindow\\.h$")
set(drawing_libs QtWidgets QtCharts QtOpenGLWidgets QtPrintSupport)
# The classes of Qt GUI that only the window thread may make or use: a pixmap (and the icons, the
# bitmaps, the cache and the animation made of pixmaps) lives in the window system's memory; the
# application object, its windows, screens, cursor, clipboard, drag, input method, style hints,
# shortcuts, session and desktop services, and the GL and Vulkan contexts and surfaces, belong to the
# window system's connection; the module's umbrella header brings them all. Its value classes stay
# open to any thread: QImage, QColor, QFont, QFontMetrics, QPainter on a QImage, QTransform, QPolygon.
set(window_thread_headers "^qtgui$" "^qguiapplication" "^qpixmap" "^qbitmap$" "^qicon" "^qmovie$"
    "^qclipboard$" "^qcursor$" "^qwindow$" "^qscreen$" "^qdrag$" "^qinputmethod$" "^qstylehints$"
    "^qshortcut$" "^qsessionmanager$" "^qdesktopservices$" "^qopengl" "^qvulkan" "^qoffscreensurface"
    "^qbackingstore$" "^qpaintdevicewindow$" "^qrasterwindow$")

# The data modules hold the row rules and the datasets, with the programs' routines that touch no
# widget; they say what happened through their signals.
set(data_modules_files land/DataMode*.* building/DataMode*.* land/FunctionData.* building/FunctionData.*)
set(data_modules_forbidden ${forms} "^common/grid/" "^common/ui/AppMessageBox\\.h$")
set(data_modules_forbidden_libs ${drawing_libs})

# Who may write into the open project is the data module's to say (its settled account, which
# RestrictedMode reads), with the accounts and the session it keeps: no window, grid or drawing
# module reaches that code, so that no window's state can stand in for its answer.
set(database_module_files common/dialogs/DatabaseModule.* common/dialogs/DatabaseSession.*
    common/dialogs/Accounts.*)
set(database_module_forbidden ${forms} "^common/grid/")
set(database_module_forbidden_libs ${drawing_libs})

# The code that runs in a worker's thread: the list imports of both programs and what reads the
# list for them, the Excel import worker and the Excel import kinds of both programs (not the
# dialog's side, ExcelImport.*), the settlements a row names, the region tree a worker is handed,
# the land program's import of building names, the import dialog's preview reader, the Excel
# export (not its grid side, SaveExcel.*) with the tabs' page setups it calls, the XML export, the
# building program's spreading of rates, the find dialog's replace-all and the compaction. No form,
# dialog, main window, grid, message box widget or file chooser, no header of a Qt module that
# draws and none of Qt GUI's window-thread classes: what the GUI side owns reaches them as a snapshot taken before the start. The closure reads
# the code behind the headers too, so that a routine of a form's unit cannot come in through a
# header that declares only harmless ones.
set(workers_files
    common/exchange/ThreadLoadList.* common/exchange/ThreadLoadExcel.*
    common/exchange/LargeLoad.* common/exchange/ExistingNumbers.*
    common/exchange/ExcelPosels.* common/exchange/SettlementFinder.* common/kladr/KladrTree.*
    land/ThreadLoadXML.* land/ThreadLoadOKS.* land/PlotLoader.* land/PlotLoadRules.*
    land/PlotSettlement.* land/ExcelKinds.* land/ExcelParcels.* land/ExcelSoils.*
    land/ExcelDictionary.*
    building/ThreadLoadXML.* building/ObjectReading.* building/BuildingRecord.*
    building/ExcelKinds.* building/ExcelBuildings.* building/ExcelDictionary.*
    common/exchange/PreviewReader.* common/exchange/ThreadSaveExcel.* common/exchange/SheetSetups.*
    common/exchange/ThreadSaveXML.* building/ThreadFillRates.* common/dialogs/ThreadReplace.*
    common/dialogs/ThreadCompact.*)
set(workers_forbidden ${forms} "^(land|building)/Function\\.h$" "^common/grid/"
    "^common/ui/(AppMessageBox|FileChooser)\\.h$")
set(workers_forbidden_libs ${drawing_libs})
set(workers_forbidden_headers ${window_thread_headers})
# Headers a worker may reach although a forbidden pattern names them, each safe from a worker's
# thread by what it is:
#   the message box: called from a worker it hands itself to the GUI thread, which shows it while
#     the worker waits (a worker asked to stop meanwhile gets the box's last button), so a worker
#     may ask the user; its code, which draws the box, is not read (below);
#   the grid's layout (header and code): a copy of a grid's header, footer and columns without
#     widgets, the snapshot the Excel export takes of its grid before the start.
set(workers_allowed common/ui/AppMessageBox.h common/grid/VantGridLayout.h common/grid/VantGridLayout.cpp)
set(workers_reads_code TRUE)
# Headers a worker uses whose code serves the GUI thread as well, by design: the worker base starts
# the worker and shows its progress, the error routines word a failure for a protocol line or show
# it in a message box, the message box is shown by the GUI thread; the data modules, the programs'
# and the classifier's, are GUI objects that a worker reads only for the snapshot before its start
# (their code is the data_modules group's).
set(workers_code_not_read common/ui/Worker.h common/ui/ErrorMessage.h common/ui/AppMessageBox.h land/DataMode.h
    building/DataMode.h common/dialogs/DatabaseModule.h common/kladr/DataModeKLADR.h)

# The charts' layouts: plain geometry in, marks out. They reach no widget, no chart and none of Qt
# GUI's window-thread classes, nor any header of the tree but their own and core's, so that a
# layout is told and tested apart from the chart that draws it.
set(chart_layouts_files common/dialogs/PieLayout.*)
set(chart_layouts_forbidden ${forms} "^(land|building)/"
    "^common/(db|xml|excel|ui|grid|kladr|dialogs|exchange)/")
set(chart_layouts_allowed common/dialogs/PieLayout.h)
set(chart_layouts_forbidden_libs ${drawing_libs})
set(chart_layouts_forbidden_headers ${window_thread_headers})

# --- reading the includes --------------------------------------------------------------------

foreach(required SOURCE_DIR QT_INCLUDE_DIR CHECK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
if(DEFINED ${CHECK}_layers)
  set(kind layer)
elseif(DEFINED ${CHECK}_forbidden)
  set(kind closure)
else()
  message(FATAL_ERROR "Unknown group of sources: '${CHECK}'")
endif()
cmake_path(SET tree NORMALIZE "${SOURCE_DIR}/")
string(LENGTH "${tree}" tree_length)
file(GLOB qt_modules LIST_DIRECTORIES true RELATIVE "${QT_INCLUDE_DIR}" "${QT_INCLUDE_DIR}/Qt*")
if(NOT qt_modules)
  message(FATAL_ERROR "No Qt modules under '${QT_INCLUDE_DIR}'")
endif()

# The library a header included as <name> belongs to: a Qt module, one of the libraries the rows
# name, or "" for the C++ and system headers, which every layer may use.
function(library_of name out)
  string(MAKE_C_IDENTIFIER "lib_${name}" key)
  if(DEFINED ${key})
    set(${out} "${${key}}" PARENT_SCOPE)
    return()
  endif()
  set(library "")
  if(name MATCHES "^(Qt[A-Za-z]+)/")
    set(library "${CMAKE_MATCH_1}")
  elseif(name MATCHES "^sqlite3(ext)?\\.h$")
    set(library SQLite)
  elseif(name MATCHES "^pugi(xml|config)\\.hpp$")
    set(library pugixml)
  elseif(name MATCHES "^xlsxwriter(\\.h$|/)")
    set(library libxlsxwriter)
  elseif(name MATCHES "^minizip/")
    set(library minizip)
  elseif(name MATCHES "^expat(_external)?\\.h$")
    set(library expat)
  elseif(name MATCHES "^zlib\\.h$")
    set(library zlib)
  elseif(name MATCHES "^sodium(\\.h$|/)")
    set(library sodium)
  elseif(name MATCHES "^freexl\\.h$")
    set(library freexl)
  else()
    foreach(module IN LISTS qt_modules)
      if(EXISTS "${QT_INCLUDE_DIR}/${module}/${name}")
        set(library "${module}")
        break()
      endif()
    endforeach()
  endif()
  set(${key} "${library}" PARENT_SCOPE)
  set(${out} "${library}" PARENT_SCOPE)
endfunction()

# The includes of one file of the tree (its path from the top of the tree), as a list of
# "tree:<path>", "lib:<library>:<name>" and "bad:<what>"; read once per file.
function(includes_of path out)
  string(MAKE_C_IDENTIFIER "inc_${path}" key)
  if(DEFINED ${key})
    set(${out} "${${key}}" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${tree}${path}" lines ENCODING UTF-8 REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(folder "${tree}${path}" DIRECTORY)
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      set(resolved "")
      foreach(base IN ITEMS "${folder}/" "${tree}")
        cmake_path(SET candidate NORMALIZE "${base}${name}")
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          set(resolved "${candidate}")
          break()
        endif()
      endforeach()
      string(FIND "${resolved}" "${tree}" at)
      if(resolved STREQUAL "" OR NOT at EQUAL 0)
        list(APPEND found "bad:\"${name}\" is not in the tree")
      else()
        string(SUBSTRING "${resolved}" ${tree_length} -1 relative)
        list(APPEND found "tree:${relative}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(name "${CMAKE_MATCH_1}")
      cmake_path(SET candidate NORMALIZE "${tree}${name}")
      string(FIND "${candidate}" "${tree}" at)
      if(at EQUAL 0 AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
        string(SUBSTRING "${candidate}" ${tree_length} -1 relative)
        list(APPEND found "tree:${relative}")
      else()
        library_of("${name}" library)
        if(NOT library STREQUAL "")
          list(APPEND found "lib:${library}:${name}")
        endif()
      endif()
    else()
      string(STRIP "${line}" line)
      list(APPEND found "bad:an include the check cannot read: ${line}")
    endif()
  endforeach()
  set(${key} "${found}" PARENT_SCOPE)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The layer a path of the tree belongs to ("common/db", "land"), or the path's first folder.
function(layer_of path out)
  if(path MATCHES "^(common/[^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*$" "" first "${path}")
    set(${out} "${first}" PARENT_SCOPE)
  endif()
endfunction()

# The code behind a header of the tree: the .cpp of its name, and each .cpp of its folder that has
# no header of its own and includes it first.
function(code_behind header out)
  string(MAKE_C_IDENTIFIER "code_${header}" key)
  if(DEFINED ${key})
    set(${out} "${${key}}" PARENT_SCOPE)
    return()
  endif()
  set(code "")
  string(REGEX REPLACE "\\.h$" "" stem "${header}")
  if(NOT stem STREQUAL header)
    if(EXISTS "${tree}${stem}.cpp")
      list(APPEND code "${stem}.cpp")
    endif()
    get_filename_component(folder "${header}" DIRECTORY)
    file(GLOB sources RELATIVE "${tree}" "${tree}${folder}/*.cpp")
    foreach(source IN LISTS sources)
      string(REGEX REPLACE "\\.cpp$" ".h" own "${source}")
      if(EXISTS "${tree}${own}")
        continue()
      endif()
      includes_of("${source}" includes)
      if(includes)
        list(GET includes 0 first)
        if(first STREQUAL "tree:${header}")
          list(APPEND code "${source}")
        endif()
      endif()
    endforeach()
  endif()
  set(${key} "${code}" PARENT_SCOPE)
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# A library header's name as <group>_forbidden_headers reads it: its folder and ".h" dropped, in
# lower case.
function(header_key name out)
  string(REGEX REPLACE "^.*/" "" key "${name}")
  string(REGEX REPLACE "\\.h$" "" key "${key}")
  string(TOLOWER "${key}" key)
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

function(matches_any text patterns out)
  foreach(pattern IN LISTS patterns)
    if(text MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# --- the group's files -----------------------------------------------------------------------

set(group_files "")
foreach(pattern IN LISTS ${CHECK}_files)
  file(GLOB matched RELATIVE "${tree}" "${tree}${pattern}")
  list(APPEND group_files ${matched})
endforeach()
list(FILTER group_files INCLUDE REGEX "\\.(h|cpp)$")
list(REMOVE_DUPLICATES group_files)
list(SORT group_files)
if(NOT group_files)
  message(FATAL_ERROR "No files for ${CHECK}: ${${CHECK}_files}")
endif()

set(report "")
if(kind STREQUAL "layer")
  foreach(file IN LISTS group_files)
    includes_of("${file}" includes)
    foreach(include IN LISTS includes)
      if(include MATCHES "^tree:(.*)$")
        set(name "${CMAKE_MATCH_1}")
        layer_of("${name}" layer)
        if(NOT layer IN_LIST ${CHECK}_layers)
          string(APPEND report "\n  ${file} -> ${name}")
        endif()
      elseif(include MATCHES "^lib:([^:]+):(.*)$")
        if(NOT CMAKE_MATCH_1 IN_LIST ${CHECK}_libs)
          string(APPEND report "\n  ${file} -> <${CMAKE_MATCH_2}> (${CMAKE_MATCH_1})")
        endif()
      elseif(include MATCHES "^bad:(.*)$")
        string(APPEND report "\n  ${file}: ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
else()
  # Breadth first from each file, so the chain reported is a shortest one; nothing is followed
  # below a forbidden header. The code behind a header is reached through it, as if the header
  # included it ("x.h -> x.cpp").
  foreach(root IN LISTS group_files)
    set(queue "${root}")
    set(seen "${root}")
    string(MAKE_C_IDENTIFIER "via_${root}" via_key)
    set(${via_key} "${root}")
    while(queue)
      list(POP_FRONT queue file)
      string(MAKE_C_IDENTIFIER "via_${file}" via_key)
      set(chain "${${via_key}}")
      includes_of("${file}" includes)
      if(${CHECK}_reads_code AND NOT file IN_LIST ${CHECK}_code_not_read)
        code_behind("${file}" code)
        list(TRANSFORM code PREPEND "tree:")
        list(APPEND includes ${code})
      endif()
      foreach(include IN LISTS includes)
        if(include MATCHES "^tree:(.*)$")
          set(name "${CMAKE_MATCH_1}")
          if(name IN_LIST seen)
            continue()
          endif()
          list(APPEND seen "${name}")
          matches_any("${name}" "${${CHECK}_forbidden}" bad)
          if(bad AND NOT name IN_LIST ${CHECK}_allowed)
            string(APPEND report "\n  ${chain} -> ${name}")
          else()
            string(MAKE_C_IDENTIFIER "via_${name}" next_key)
            set(${next_key} "${chain} -> ${name}")
            list(APPEND queue "${name}")
          endif()
        elseif(include MATCHES "^lib:([^:]+):(.*)$")
          set(library "${CMAKE_MATCH_1}")
          set(header "${CMAKE_MATCH_2}")
          if(library IN_LIST ${CHECK}_forbidden_libs)
            string(APPEND report "\n  ${chain} -> <${header}> (${library})")
          else()
            header_key("${header}" key)
            matches_any("${key}" "${${CHECK}_forbidden_headers}" bad)
            if(bad)
              string(APPEND report "\n  ${chain} -> <${header}> (${library}, window thread only)")
            endif()
          endif()
        elseif(include MATCHES "^bad:(.*)$")
          string(APPEND report "\n  ${chain}: ${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endwhile()
  endforeach()
endif()

if(report)
  message(FATAL_ERROR "Includes that ${CHECK} may not have:${report}")
endif()
