# Helpers that give every project target the same warnings and layout.

function(zun_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wformat=2)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false overlaps in inlined std::string code at -O2 and above.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(ZUN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Tests that run threads against each other carry "Threads" or "Concurrent" in
# their names. CTest labels them "<folder>-threads" instead of "<folder>" (one
# label: the discovery cannot pass two), so `ctest -L <folder>` still selects
# them with the rest of their folder and the ThreadSanitizer flavour selects
# them all with `ctest -L threads`.
set(ZUN_THREADED_TESTS "*Threads*:*Concurrent*")

# zun_add_test_suite(<area> [LIBS ...]): tests/<area>/*_test.cpp become one
# executable, zun_<area>_tests, whose cases CTest lists one by one, labelled
# with the area ("<area>-threads" for the threaded ones).
function(zun_add_test_suite area)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources AND NOT ARG_SOURCES)
    return()  # nothing written for this area yet
  endif()
  set(target zun_${area}_tests)
  add_executable(${target} ${sources} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zun_framework GTest::gtest_main GTest::gmock ${ARG_LIBS})
  zun_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_FILTER "-${ZUN_THREADED_TESTS}" PROPERTIES LABELS ${area})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_FILTER "${ZUN_THREADED_TESTS}" PROPERTIES LABELS ${area}-threads)
endfunction()
