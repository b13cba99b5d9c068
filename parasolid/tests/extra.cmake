# The bridge tests build their GCO B-reps with the brep tests' fixture builders.
target_link_libraries(parasolid_tests PRIVATE brep_test_fixtures)
# The reader tests build kernel bodies with the stand-in's fixture builders.
target_link_libraries(parasolid_tests PRIVATE ps_standin_test_fixtures)
# The round trips read the sample models through the test-only importer.
target_link_libraries(parasolid_tests PRIVATE cad_occt_import)

# The solid writer's time per face on growing solids; built on request only.
if(BENCH)
  find_package(benchmark REQUIRED)
  add_executable(parasolid_solid_bench ${CMAKE_CURRENT_LIST_DIR}/../bench/solid_ps_bench.cpp)
  target_include_directories(parasolid_solid_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                             ${PROJECT_SOURCE_DIR}/brep/tests)
  target_link_libraries(parasolid_solid_bench PRIVATE parasolid brep_test_fixtures benchmark::benchmark)
endif()
