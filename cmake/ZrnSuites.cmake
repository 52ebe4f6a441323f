# Run by CTest before the tests (through the TEST_INCLUDE_FILES of a test folder): registers one
# CTest test per GoogleTest suite of a test program, so that a program starts once per suite
# instead of once per test. The suites are listed again only when the program is newer than the
# list made last time (or than this file).
#
# Set by the caller: ZRN_EXE (the program), ZRN_LIST (the generated list of tests), ZRN_NAME (the
# program's name), ZRN_SESSION (tests/support/own-session.sh), ZRN_LEAK_RETRY
# (tests/support/leak-check-retry.sh, in front of every suite that may draw or start a program: a
# crash of the leak checker's own tracer after all tests passed runs the suite once more),
# ZRN_TIMEOUT (seconds per test; a suite gets it once per test it holds, up to half an hour).
#
# The properties come from the suite's name: one ending in "Peer" starts a real peer on loopback
# (label peer; "FixedPortPeer": one fixed loopback port, one such suite at a time), one ending in
# "Gui" needs the display (label gui), one ending in "E2e" runs a whole program through its own
# start-up against real peers (label e2e). Every suite that needs the display runs in a display, a
# session bus and user folders of the suite's own (ZRN_SESSION, in front of the program): what it
# would share with the suites beside it on one display (the active window and the input focus,
# which a window shown by another suite takes away; the one clipboard; the programs' names on the
# session bus) cost less to start anew (a third of a second) than the failures of their sharing.
# The suites ending in "ScreenGui" or "ScreenE2e" read pixels or the input focus off the display,
# those in "ClipboardGui" the clipboard. A whole program, or a suite that draws and reads the
# display back, keeps more than one core busy (the program, its peers, Xvfb): such a suite counts
# as two of CTest's parallel jobs, so that the suites beside it keep the time they wait for.
# Every other suite is a unit test (label unit). The unit suites of a program run together, as one
# CTest test named "<program>.Unit" (one suite alone keeps its own name): such a suite takes less
# time than the program's start and its leak check at exit, so a process each cost most of their
# time. Their tests share the program's globals as the tests of one suite do.

if(NOT EXISTS "${ZRN_EXE}")
  add_test("${ZRN_NAME}.NotBuilt" "${ZRN_EXE}")
  return()
endif()

if(NOT EXISTS "${ZRN_LIST}" OR "${ZRN_EXE}" IS_NEWER_THAN "${ZRN_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${ZRN_LIST}")
  execute_process(COMMAND "${ZRN_EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  set(script "")
  if(NOT result EQUAL 0)
    # A program that cannot list its tests fails as a test of its own.
    string(APPEND script "add_test([=[${ZRN_NAME}.Listing]=] [=[${ZRN_EXE}]=] --gtest_list_tests)\n")
  else()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        list(APPEND suites "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  [^ ]")
        list(LENGTH suites n)
        math(EXPR last "${n} - 1")
        list(GET suites ${last} current)
        if(DEFINED count_${current})
          math(EXPR count_${current} "${count_${current}} + 1")
        else()
          set(count_${current} 1)
        endif()
      endif()
    endforeach()
    set(unit_suites "")
    set(unit_tests 0)
    foreach(suite IN LISTS suites)
      if(NOT DEFINED count_${suite})
        continue()
      endif()
      # The suite's own name: no typed-test index, no instantiation prefix.
      string(REGEX REPLACE "/[0-9]+$" "" base "${suite}")
      string(REGEX REPLACE "^.*/" "" base_${suite} "${base}")
      if(NOT base_${suite} MATCHES "(Gui|E2e|Peer)$")
        list(APPEND unit_suites "${suite}")
        math(EXPR unit_tests "${unit_tests} + ${count_${suite}}")
      endif()
    endforeach()
    list(LENGTH unit_suites unit_count)
    if(unit_count GREATER 1)
      list(JOIN unit_suites ".*:" filter)
      math(EXPR timeout "${ZRN_TIMEOUT} * ${unit_tests}")
      if(timeout GREATER 1800)
        set(timeout 1800)
      endif()
      string(APPEND script "add_test([=[${ZRN_NAME}.Unit]=] [=[${ZRN_EXE}]=] [=[--gtest_filter=${filter}.*]=])\n")
      string(APPEND script "set_tests_properties([=[${ZRN_NAME}.Unit]=] PROPERTIES TIMEOUT ${timeout} LABELS unit)\n")
    endif()
    foreach(suite IN LISTS suites)
      if(NOT DEFINED count_${suite})
        continue()
      endif()
      list(FIND unit_suites "${suite}" unit_index)
      if(unit_count GREATER 1 AND unit_index GREATER -1)
        continue()
      endif()
      math(EXPR timeout "${ZRN_TIMEOUT} * ${count_${suite}}")
      if(timeout GREATER 1800)
        set(timeout 1800)
      endif()
      set(base "${base_${suite}}")
      set(properties "TIMEOUT ${timeout}")
      set(session "")
      if(base MATCHES "(Gui|E2e)$")
        set(session "[=[${ZRN_SESSION}]=] ")
      endif()
      if(base MATCHES "(Gui|E2e|Peer)$")
        string(APPEND session "[=[${ZRN_LEAK_RETRY}]=] ")
      endif()
      if(base MATCHES "E2e$")
        string(APPEND properties " LABELS e2e PROCESSORS 2")
      elseif(base MATCHES "FixedPortPeer$")
        string(APPEND properties " LABELS peer RESOURCE_LOCK fixed_loopback_port")
      elseif(base MATCHES "Peer$")
        string(APPEND properties " LABELS peer")
      elseif(base MATCHES "ScreenGui$")
        string(APPEND properties " LABELS gui PROCESSORS 2")
      elseif(base MATCHES "Gui$")
        string(APPEND properties " LABELS gui")
      else()
        string(APPEND properties " LABELS unit")
      endif()
      string(APPEND script "add_test([=[${suite}]=] ${session}[=[${ZRN_EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
      string(APPEND script "set_tests_properties([=[${suite}]=] PROPERTIES ${properties})\n")
    endforeach()
  endif()
  file(WRITE "${ZRN_LIST}" "${script}")
endif()
include("${ZRN_LIST}")
