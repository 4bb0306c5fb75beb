# add_layer_library(NAME SOURCES... [LIBS ...])
#   A static library of one layer; sources are included as "common/core/X.h".
function(add_layer_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# add_qt_test(NAME SOURCES... [LIBS ...] [X_SERVER])
#   A Qt Test executable registered with CTest, run offscreen with its own
#   folder as the working directory so fixtures beside the test are found.
#   X_SERVER: a test of what only an X server has (the X selection) runs on a
#   virtual X server of its own (cmake/RunOnVirtualX.sh, Xvfb) with Qt's xcb
#   platform; where no Xvfb is found it runs offscreen, and skips those cases.
function(add_qt_test name)
  cmake_parse_arguments(ARG "X_SERVER" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  set(platform offscreen)
  set(command ${name})
  if(ARG_X_SERVER)
    find_program(XVFB_PROGRAM Xvfb)
    if(XVFB_PROGRAM)
      set(platform xcb)
      set(command sh ${PROJECT_SOURCE_DIR}/cmake/RunOnVirtualX.sh $<TARGET_FILE:${name}>)
    else()
      message(STATUS "No Xvfb: ${name} runs offscreen and skips what needs an X server")
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # A test whose initTestCase skips (what it needs is not installed) runs none of its cases: Qt Test
  # prints "SKIP   : <class>::initTestCase() <why>", then totals of nothing passed and nothing
  # failed, and ends with 0, which CTest would count as passed; it reports the test as skipped
  # instead. A failure after the skip (in cleanupTestCase) still fails the test.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};LC_ALL=C.UTF-8"
    SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_:]+::initTestCase\\(\\).*Totals: 0 passed, 0 failed,"
    TIMEOUT 900)
endfunction()
