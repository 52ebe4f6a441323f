# zrn_library(<target> [DEPS <targets>...] [PUBLIC_LIBS <libs>...])
# One static library of every .cpp in the calling folder. Headers are included as
# "<folder>/<Class>.h" relative to common/ (for example "core/Log.h").
# Record descriptions (*.records) in the folder are generated into the library (zrn_records).
function(zrn_library target)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB records CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.records)
  if(NOT srcs AND NOT records)
    # A folder whose classes are still to come.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/common)
    target_link_libraries(${target} INTERFACE ${A_DEPS} ${A_PUBLIC_LIBS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/common)
  target_link_libraries(${target} PUBLIC ${A_DEPS} ${A_PUBLIC_LIBS} Threads::Threads)
  zrn_unity(${target})
  if(records)
    zrn_records(${target} ${records})
  endif()
endfunction()

# zrn_unity(<target>)
# With ZRN_UNITY (on in the test and tsan presets) the sources of a library or of a fuzz replay
# program compile in batches of eight, as the test programs' files do: such a source is small, and
# most of its compile time went to starting the compiler and reading the headers that the files of
# its folder share. The build defines ZRN_UNITY_ID anew in front of every file of a batch
# (core/SourceFile.h keeps each file's own name with it). Names in a file's anonymous namespace
# meet those of the other files of its batch: give them names of their own, or list a file that
# must keep its names in its folder's SKIP_UNITY_BUILD_INCLUSION line. The release and fuzz
# presets compile each file on its own, so a file that leans on what another file of its batch
# includes still fails there.
function(zrn_unity target)
  if(ZRN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
                          UNITY_BUILD_UNIQUE_ID ZRN_UNITY_ID)
  endif()
endfunction()

# zrn_records(<target> <description files>...)
# Generates the records of each description (see common/onvif/RecordGenerator.py) into
# <build>/generated/<folder of the description>/ and adds them to the target: <Name>.h (data
# classes), <Name>Tables.h (token classes, enumeration tables) and <Name>.cpp. Included as
# "<folder>/<Name>.h".
function(zrn_records target)
  set(generator ${CMAKE_SOURCE_DIR}/common/onvif/RecordGenerator.py)
  foreach(description ${ARGN})
    get_filename_component(path ${description} ABSOLUTE)
    get_filename_component(name ${path} NAME_WE)
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    set(out ${CMAKE_BINARY_DIR}/generated/${folder})
    add_custom_command(
      OUTPUT ${out}/${name}.cpp ${out}/${name}.h ${out}/${name}Tables.h
      COMMAND python3 ${generator} --source-root ${CMAKE_SOURCE_DIR} --output ${out}
              --depfile ${out}/${name}.d ${path}
      DEPENDS ${path} ${generator} ${CMAKE_SOURCE_DIR}/common/xml/NamespaceUris.cpp
      DEPFILE ${out}/${name}.d
      COMMENT "Generating the records of ${folder}/${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out}/${name}.cpp ${out}/${name}.h ${out}/${name}Tables.h)
    # Each generated file has the same file-local tables, and is large enough to compile alone.
    set_source_files_properties(${out}/${name}.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/generated)
endfunction()

# zrn_record_library(<target> DESCRIPTIONS <files>... DEPS <targets>...)
# A static library of generated records alone (the test descriptions of tests, fuzz targets and
# benchmarks). Made once: later calls with the same target do nothing.
function(zrn_record_library target)
  cmake_parse_arguments(A "" "" "DESCRIPTIONS;DEPS" ${ARGN})
  if(TARGET ${target})
    return()
  endif()
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/common)
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  zrn_records(${target} ${A_DESCRIPTIONS})
endfunction()

# zrn_test(<executable> LIBS <targets>... [TIMEOUT <seconds per test>])
# One GoogleTest program of every .cpp in the calling folder, registered with CTest as one test
# per suite; labels, locks and time-outs come from the suite's name (see ZrnSuites.cmake).
function(zrn_test exe)
  cmake_parse_arguments(A "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ZRN_TEST_RUNS)
    zrn_test_run_sources(${exe} srcs)
  endif()
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/common ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${exe} PRIVATE ZRN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The test files of a program compile in batches of eight: a test file spends most of its time
  # on the headers that every test file includes. A file that cannot share a batch (a file-local
  # name that another file of the program also defines) is marked SKIP_UNITY_BUILD_INCLUSION.
  # Fixtures in anonymous namespaces are fine inside a batch.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${exe} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  # One CTest test per suite (see ZrnSuites.cmake), listed when CTest starts.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(ZRN_EXE [==[$<TARGET_FILE:${exe}>]==])
set(ZRN_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake]==])
set(ZRN_NAME [==[${exe}]==])
set(ZRN_SESSION [==[${CMAKE_SOURCE_DIR}/tests/support/own-session.sh]==])
set(ZRN_LEAK_RETRY [==[${CMAKE_SOURCE_DIR}/tests/support/leak-check-retry.sh]==])
set(ZRN_TIMEOUT ${A_TIMEOUT})
include([==[${CMAKE_SOURCE_DIR}/cmake/ZrnSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# zrn_test_run_sources(<executable> <sources variable>)
# With ZRN_TEST_RUNS (the tsan preset: tests/support/tsan-runs.txt, one "<program>:<GoogleTest
# filter>[ <shards>]" a line), a program listed there compiles only the files that hold a suite its
# filter takes, and the files that hold no test (fixtures, peers, helpers): the tree then builds what
# its runs need and no more. A file is kept whenever it is unclear whether it holds a wanted test (a
# typed test, a parameterised suite instantiated in another file). `./run test` checks that such a
# program lists the very tests the whole program of the test tree lists for the same filter.
function(zrn_test_run_sources exe srcs_var)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZRN_TEST_RUNS})
  file(STRINGS ${ZRN_TEST_RUNS} runs REGEX "^${exe}:")
  if(NOT runs)
    return()
  endif()
  # The filters' positive patterns as regular expressions over "Suite.Test" names.
  set(patterns "")
  foreach(run IN LISTS runs)
    string(REGEX REPLACE "^${exe}:" "" filter "${run}")
    string(REGEX REPLACE "[ \t].*$" "" filter "${filter}")
    string(REGEX REPLACE "-.*$" "" filter "${filter}")
    string(REPLACE ":" ";" globs "${filter}")
    foreach(glob IN LISTS globs)
      # Suite and test names hold letters, digits and "_"; a filter adds "*", "?", "." and "/".
      string(REPLACE "." "\\." regex "${glob}")
      string(REPLACE "*" ".*" regex "${regex}")
      string(REPLACE "?" "." regex "${regex}")
      list(APPEND patterns "^${regex}$")
    endforeach()
  endforeach()
  set(space "[ \t\r\n]*")
  set(name "([A-Za-z0-9_]+)")
  set(kept "")
  foreach(src IN LISTS ${srcs_var})
    file(READ ${src} text)
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(${space}${name}${space},${space}${name}"
           tests "${text}")
    if(NOT tests)
      list(APPEND kept ${src})
      continue()
    endif()
    string(REGEX MATCHALL "INSTANTIATE_TEST_SUITE_P\\(${space}${name}${space},${space}${name}" instances "${text}")
    set(keep FALSE)
    foreach(test IN LISTS tests)
      string(REGEX MATCH "([A-Z_]+)\\(${space}${name}${space},${space}${name}" _ "${test}")
      set(kind ${CMAKE_MATCH_1})
      set(suite ${CMAKE_MATCH_2})
      set(case ${CMAKE_MATCH_3})
      set(names "")
      if(kind STREQUAL "TEST" OR kind STREQUAL "TEST_F")
        set(names "${suite}.${case}")
      elseif(kind STREQUAL "TEST_P")
        foreach(instance IN LISTS instances)
          string(REGEX MATCH "\\(${space}${name}${space},${space}${name}" _ "${instance}")
          if(CMAKE_MATCH_2 STREQUAL suite)
            list(APPEND names "${CMAKE_MATCH_1}/${suite}.${case}/0")
          endif()
        endforeach()
      endif()
      if(NOT names)
        set(keep TRUE)
      endif()
      foreach(full IN LISTS names)
        foreach(pattern IN LISTS patterns)
          if(full MATCHES "${pattern}")
            set(keep TRUE)
          endif()
        endforeach()
      endforeach()
      if(keep)
        break()
      endif()
    endforeach()
    if(keep)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${srcs_var} ${kept} PARENT_SCOPE)
endfunction()

# zrn_fuzz(<folder> LIBS <targets>...)
# The fuzz targets of tests/<folder>/fuzz/: every .cpp there is one target named after the file
# (see tests/support/FuzzTarget.h), its seed corpus in corpus/<name>/. The test build makes one
# program <folder>_fuzz that replays each corpus once as a CTest test (label unit); the fuzz build
# (preset "fuzz": clang with libFuzzer) makes one program fuzzers/<name> per target.
function(zrn_fuzz folder)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(SORT srcs)
  if(ZRN_BUILD_FUZZ)
    foreach(src ${srcs})
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src})
      target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/common ${CMAKE_SOURCE_DIR}/tests)
      target_compile_definitions(${name} PRIVATE ZRN_FUZZ_LIBFUZZER ZRN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
      set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
      add_dependencies(zrn_fuzzers ${name})
    endforeach()
  else()
    # The corpus replay's main is compiled once for every fuzz program.
    if(NOT TARGET zrn_fuzz_corpus_main)
      add_library(zrn_fuzz_corpus_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/FuzzCorpusMain.cpp)
      target_include_directories(zrn_fuzz_corpus_main PRIVATE ${CMAKE_SOURCE_DIR}/common
                                 ${CMAKE_SOURCE_DIR}/tests)
    endif()
    set(exe ${folder}_fuzz)
    add_executable(${exe} ${srcs})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/common ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${exe} PRIVATE ZRN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(${exe} PRIVATE zrn_fuzz_corpus_main ${A_LIBS} Threads::Threads)
    zrn_unity(${exe})
    foreach(src ${srcs})
      get_filename_component(name ${src} NAME_WE)
      add_test(NAME FuzzCorpus.${name} COMMAND ${exe} ${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
      set_tests_properties(FuzzCorpus.${name} PROPERTIES LABELS unit TIMEOUT 300)
    endforeach()
  endif()
endfunction()

# zrn_runs_quorrel(<executable>)
# A test program that runs the real controller through the program's own start-up
# (ZRN_QuorrelProgram, quorrel/program/): linked as the program is (FFmpeg loaded on first use),
# with the factory layouts beside it as they are beside the program, and ZRN_QUORREL_PROGRAM
# naming the built program for the tests that start it as a process.
function(zrn_runs_quorrel exe)
  target_link_libraries(${exe} PRIVATE zrn_quorrel_program)
  set_target_properties(${exe} PROPERTIES ZRN_FFMPEG_ON_DEMAND ON)
  target_compile_definitions(${exe} PRIVATE ZRN_QUORREL_PROGRAM="$<TARGET_FILE:quorrel>")
  add_custom_target(${exe}_layouts
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/quorrel/Layout
                            $<TARGET_FILE_DIR:${exe}>/Layout
                    COMMENT "Factory layouts beside ${exe}")
  add_dependencies(${exe} quorrel ${exe}_layouts)
  zrn_help_beside(${exe})
endfunction()

# zrn_help_beside(<target>)
# The help pages of both programs (quorrel/help/) in the folder "help/quorrel" beside the target's
# file, where the Help commands and F1 of the programs look for them.
function(zrn_help_beside target)
  add_custom_target(${target}_help
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/quorrel/help
                            $<TARGET_FILE_DIR:${target}>/help/quorrel
                    COMMENT "Help pages beside ${target}")
  add_dependencies(${target} ${target}_help)
endfunction()
