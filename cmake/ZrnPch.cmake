# Precompiled headers (option ZRN_PCH, on in the test and tsan presets).
#
# Most of a library source's compile time here is spent on the same headers: the standard library
# and, in the window libraries, Qt. With ZRN_PCH each library and each program outside the test
# programs includes one precompiled set of them before its own headers. The sets are compiled once
# per build tree, by three small donor targets, and every other target reuses one (REUSE_FROM):
#   zrn_pch_std      static libraries without Qt: the standard library
#   zrn_pch_qt       static libraries and programs with Qt Widgets: the standard library and the
#                    common Qt classes
#   zrn_pch_program  programs without Qt (the fuzz replays): the standard library
# (A program with Qt but not its Widgets, such as a small peer, has none.)
# A precompiled header serves only compiles with the same code-generation options, so the donor
# follows the kind of target (libraries are position-independent code, programs position-
# independent executables, and Qt makes every user position-independent code). -Winvalid-pch makes
# a mismatch a warning, and so an error under ZRN_WERROR.
#
# The test programs have none: their files compile eight to a batch (zrn_test), so the headers are
# already shared, and most of their time is code generation; a precompiled set measured no faster.
#
# The release and fuzz presets build without precompiled headers: a source that leans on the
# precompiled set instead of including what it uses fails there.

set(zrn_pch_std_headers
    <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <deque> <fstream>
    <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view> <thread>
    <vector>)
set(zrn_pch_qt_headers
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
    <QMainWindow> <QMenu> <QMenuBar> <QPainter> <QPointer> <QPushButton> <QString> <QTimer>
    <QToolBar> <QWidget>)

# zrn_pch_donors(): the three donor targets. Called once, before the libraries are made.
function(zrn_pch_donors)
  set(dir ${CMAKE_BINARY_DIR}/zrn_pch)
  file(CONFIGURE OUTPUT ${dir}/Library.cpp CONTENT "// The precompiled headers of the libraries.\n")
  file(CONFIGURE OUTPUT ${dir}/Program.cpp CONTENT "int main() { return 0; }\n")
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

  add_library(zrn_pch_std STATIC EXCLUDE_FROM_ALL ${dir}/Library.cpp)
  target_link_libraries(zrn_pch_std PRIVATE Threads::Threads)
  target_precompile_headers(zrn_pch_std PRIVATE ${zrn_pch_std_headers})

  add_library(zrn_pch_qt STATIC EXCLUDE_FROM_ALL ${dir}/Library.cpp)
  target_link_libraries(zrn_pch_qt PRIVATE Qt6::Widgets Threads::Threads)
  target_precompile_headers(zrn_pch_qt PRIVATE ${zrn_pch_std_headers} ${zrn_pch_qt_headers})

  add_executable(zrn_pch_program EXCLUDE_FROM_ALL ${dir}/Program.cpp)
  target_link_libraries(zrn_pch_program PRIVATE Threads::Threads)
  target_precompile_headers(zrn_pch_program PRIVATE ${zrn_pch_std_headers})
endfunction()

# Whether <target> links <wanted> directly or through its libraries (their link interfaces).
function(zrn_pch_links target wanted out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    if(current STREQUAL wanted OR aliased STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # Link-only and generator-expression entries name no target to follow here.
      if(link AND NOT link MATCHES "^\\$<" AND NOT link MATCHES "^-")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# zrn_pch_apply(<folders>...): gives every library and program made in the folders (and below
# them), the test programs aside, the precompiled set that fits it. Called at the end of the top folder, when every
# target has all its libraries.
function(zrn_pch_apply)
  set(dirs ${ARGN})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      if(target MATCHES "^zrn_pch_")
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      # The Qt set reads the Qt modules' own macros: it serves only users of Qt Widgets.
      zrn_pch_links(${target} Qt6::Widgets widgets)
      if(type STREQUAL "STATIC_LIBRARY")
        if(widgets)
          set(donor zrn_pch_qt)
        else()
          set(donor zrn_pch_std)
        endif()
      elseif(type STREQUAL "EXECUTABLE")
        zrn_pch_links(${target} GTest::gtest gtest)
        zrn_pch_links(${target} Qt6::Core qt)
        if(gtest OR (qt AND NOT widgets))
          continue()
        elseif(widgets)
          # Qt makes a program position-independent code, as a library is.
          set(donor zrn_pch_qt)
        else()
          set(donor zrn_pch_program)
        endif()
      else()
        continue()
      endif()
      target_precompile_headers(${target} REUSE_FROM ${donor})
    endforeach()
  endwhile()
endfunction()
