# One static library per layer; its sources are the .cpp files of the layer folder and
# its sub-folders, less tests/, fuzz/ and bench/. An optional EXCLUDE <sub-folder> keeps a
# sub-folder that is a library of its own out of the layer's.

function(cad_layer_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "EXCLUDE" "")
  set(libs ${layer_UNPARSED_ARGUMENTS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz|bench)/")
  if(layer_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${layer_EXCLUDE}/")
  endif()
  if(NOT srcs)
    # A layer with no code yet still names its place in the stack.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(libs)
      target_link_libraries(${name} INTERFACE ${libs})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(libs)
    target_link_libraries(${name} PUBLIC ${libs})
  endif()
endfunction()

# cad_add_test_shards(<exe> <test files> <cost>): CTest tests <exe>/<i>of<n>, each running shard i
# of the executable's tests (the test framework's own sharding: every test in exactly one
# shard). n comes from the count of test macros in the files, a parameterised one counted
# twice, over CAD_TEST_BATCH. CTest starts the shards of higher <cost> first.
function(cad_add_test_shards exe files cost)
  set(count 0)
  foreach(f ${files})
    file(STRINGS ${f} plain REGEX "^[ \t]*(TEST|TEST_F)[ \t]*\\(")
    file(STRINGS ${f} param REGEX "^[ \t]*TEST_P[ \t]*\\(")
    list(LENGTH plain a)
    list(LENGTH param b)
    math(EXPR count "${count} + ${a} + 2 * ${b}")
  endforeach()
  math(EXPR shards "(${count} + ${CAD_TEST_BATCH} - 1) / ${CAD_TEST_BATCH}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(name ${exe}/${i}of${shards})
    add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}" COST ${cost})
  endforeach()
endfunction()

# cad_layer_tests(<layer> <dir> <libs...>): the layer's tests/**/*_test.cpp files make one
# executable, <layer>_tests, and its tests/support/*.cpp one fixture library,
# <layer>_test_fixtures, compiled once however many test files use it. By default CTest
# runs every test in a process of its own, so no test sees another's process-wide state;
# with CAD_TEST_BATCH=N (CI) each executable runs as shards of about N tests a process,
# which saves the start-up of a large executable per test (most of a sanitizer run).
function(cad_layer_tests layer dir)
  if(NOT CAD_TESTS)
    return()
  endif()
  # Test files may sit in sub-folders of tests/ that mirror the layer's own folders.
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  list(FILTER tests EXCLUDE REGEX "^${dir}/tests/support/")
  file(GLOB support CONFIGURE_DEPENDS ${dir}/tests/support/*.cpp)
  if(NOT tests)
    return()
  endif()
  set(exe ${layer}_tests)
  add_executable(${exe} ${tests} ${PROJECT_SOURCE_DIR}/testsupport/test_process_tmp.cpp)
  if(support)
    add_library(${layer}_test_fixtures STATIC ${support})
    target_link_libraries(${layer}_test_fixtures PUBLIC ${ARGN} cad_test_support GTest::gtest GTest::gmock)
    target_include_directories(${layer}_test_fixtures PUBLIC ${dir}/tests)
    target_link_libraries(${exe} PRIVATE ${layer}_test_fixtures)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARGN} cad_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    CAD_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    CAD_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
    CAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${exe} PRIVATE ${dir}/tests)
  # Test files are mostly assertion macros: unoptimised they compile two to three times
  # faster (most of CI's time), and the code under test keeps its own optimisation.
  target_compile_options(${exe} PRIVATE -O0)
  # Parsing the test framework's header is over half of each test file's compile time.
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h>)
  if(FUZZ)
    # The fuzzer's coverage hooks serve the fuzz targets' libraries; in the test code they
    # only cost build and run time.
    target_compile_options(${exe} PRIVATE ${CAD_NO_COVERAGE})
    if(support)
      target_compile_options(${layer}_test_fixtures PRIVATE ${CAD_NO_COVERAGE})
    endif()
  endif()
  # Parameterised cases are named by their name generators; the printed parameter (bytes
  # and pointers for a struct) stays out of the CTest names, which stay the same each run.
  if(CAD_TEST_BATCH GREATER 0)
    # A clean build has no timings for CTest to order by, and it would start the programs'
    # shards (whole translations, the longest) last: they start first, then those of a layer
    # that sets CAD_TEST_COST (real models), so no long shard is left to run alone at the end.
    set(cost 1)
    if(DEFINED CAD_TEST_COST)
      set(cost ${CAD_TEST_COST})
    elseif(dir MATCHES "^${PROJECT_SOURCE_DIR}/programs/")
      set(cost 3)
    endif()
    cad_add_test_shards(${exe} "${tests}" ${cost})
  else()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
  # Extra targets a layer's tests need (helper programs, oracle links).
  if(EXISTS ${dir}/tests/extra.cmake)
    include(${dir}/tests/extra.cmake)
  endif()
endfunction()
