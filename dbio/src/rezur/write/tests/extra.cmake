# The writer's output is compared with the bytes the fixture builders make and read back
# with the reader.
target_link_libraries(${exe} PRIVATE cad_rezur_fixtures)
# The round trips read parts back with the reader's own test set-up.
target_link_libraries(${exe} PRIVATE dbio_rezur_test_fixtures)
target_link_libraries(dbio_rezur_write_test_fixtures PUBLIC cad_rezur_fixtures)
# Solids written and read back are measured by the B-rep fixtures' Open CASCADE oracle; the
# sample models come through the test-only importer.
target_link_libraries(${exe} PRIVATE brep_test_fixtures cad_occt_import)

# Matrix table searches on growing tables, indexed and by file scan; built on request only.
if(BENCH)
  find_package(benchmark REQUIRED)
  add_executable(dbio_rezur_write_matrix_bench ${dir}/bench/matrix_table_bench.cpp)
  target_link_libraries(dbio_rezur_write_matrix_bench PRIVATE dbio_rezur_write benchmark::benchmark)
  # Solids of 10^2 to 10^4 faces, B-rep, face by face and facetted: time per face.
  add_executable(dbio_rezur_write_solid_bench ${dir}/bench/solid_write_bench.cpp)
  target_link_libraries(dbio_rezur_write_solid_bench PRIVATE dbio_rezur_write benchmark::benchmark)
endif()
