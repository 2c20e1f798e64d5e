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

# zun_add_test_suite(<area> [LIBS ...] [SOURCES ...] [POSIX_ONLY file...]):
# tests/<area>/*_test.cpp, and those of the folder tests/<area>/posix/ or
# tests/<area>/windows/ that matches the system, become one executable,
# zun_<area>_tests. Files named in POSIX_ONLY are left out of Windows builds
# (the caller says why). CTest lists the cases one by one, labelled with the
# area ("<area>-threads" for the threaded ones); under Wine, where each start
# of a program costs a Wine process, a whole program is one test.
function(zun_add_test_suite area)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;POSIX_ONLY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${ZUN_PLATFORM}/*_test.cpp)
  if(WIN32)
    foreach(file ${ARG_POSIX_ONLY})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  if(NOT sources AND NOT ARG_SOURCES)
    return()  # nothing written for this area yet
  endif()
  set(target zun_${area}_tests)
  add_executable(${target} ${sources} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zun_framework GTest::gtest_main GTest::gmock ${ARG_LIBS})
  zun_warnings(${target})
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS ${area})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      TEST_FILTER "-${ZUN_THREADED_TESTS}" PROPERTIES LABELS ${area})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      TEST_FILTER "${ZUN_THREADED_TESTS}" PROPERTIES LABELS ${area}-threads)
  endif()
endfunction()
