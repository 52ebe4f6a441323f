# zrn_library(<target> [DEPS <targets>...] [PUBLIC_LIBS <libs>...])
# One static library of every .cpp in the calling folder. Headers are included as
# "<folder>/<Class>.h" relative to common/ (for example "core/Log.h").
function(zrn_library target)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A folder whose classes are still to come.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/common)
    target_link_libraries(${target} INTERFACE ${A_DEPS} ${A_PUBLIC_LIBS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/common)
  target_link_libraries(${target} PUBLIC ${A_DEPS} ${A_PUBLIC_LIBS} Threads::Threads)
endfunction()

# zrn_test(<executable> LIBS <targets>...)
# One GoogleTest program of every .cpp in the calling folder. Labels come from the suite name:
# a suite ending in "Peer" starts a real peer on loopback (label peer), one ending in "Gui" needs
# a display (label gui); every other suite is a unit test (label unit).
function(zrn_test exe)
  cmake_parse_arguments(A "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/common ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${exe} PRIVATE ZRN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*Peer.*:*Peer/*:*Gui.*:*Gui/*"
                       PROPERTIES LABELS unit TIMEOUT ${A_TIMEOUT})
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST TEST_FILTER "*Peer.*:*Peer/*"
                       PROPERTIES LABELS peer TIMEOUT ${A_TIMEOUT})
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST TEST_FILTER "*Gui.*:*Gui/*"
                       PROPERTIES LABELS gui TIMEOUT ${A_TIMEOUT})
endfunction()
