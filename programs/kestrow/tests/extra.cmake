# The run tests start the built program, and fennick for the bundled REZUR sample.
add_dependencies(kestrow_tests kestrow371 fennick)
# The entity body tests build their GCO entities with the brep tests' fixture builders.
target_link_libraries(kestrow_tests PRIVATE brep_test_fixtures)
# The transmit file tests build their bodies with the kernel stand-in's fixtures.
target_link_libraries(kestrow_tests PRIVATE ps_standin_test_fixtures)
# Time per ditto of the detail writer and ditto instancing (a measurement, with BENCH).
if(BENCH)
  find_package(benchmark REQUIRED)
  add_executable(kestrow_ditto_bench ${CMAKE_CURRENT_LIST_DIR}/../bench/ditto_bench.cpp)
  target_include_directories(kestrow_ditto_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                             ${CMAKE_SOURCE_DIR}/brep/tests)
  target_link_libraries(kestrow_ditto_bench PRIVATE kestrow_driver brep_test_fixtures
                        benchmark::benchmark)
endif()
