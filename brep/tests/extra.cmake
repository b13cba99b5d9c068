# The brep tests share the geometry tests' fixtures and their Open CASCADE oracle.
target_link_libraries(brep_tests PRIVATE geometry_test_fixtures)

# Edge-use uv curves beside Open CASCADE's curve-on-surface projection (the shape-healing
# toolkit linked here only); built on request, never run as a test.
if(BENCH)
  find_package(benchmark REQUIRED)
  set(uv_bench_occt TKernel TKMath TKG2d TKG3d TKGeomBase TKGeomAlgo TKShHealing)
  add_executable(brep_uv_curve_bench ${dir}/bench/uv_curve_bench.cpp
                 ${dir}/tests/support/face_fixtures.cpp
                 ${PROJECT_SOURCE_DIR}/geometry/tests/support/occt_oracle.cpp
                 ${PROJECT_SOURCE_DIR}/geometry/tests/support/occt_oracle_curves.cpp)
  target_include_directories(brep_uv_curve_bench PRIVATE ${dir}/tests
                             ${PROJECT_SOURCE_DIR}/geometry/tests)
  target_include_directories(brep_uv_curve_bench SYSTEM PRIVATE /usr/include/opencascade)
  target_link_libraries(brep_uv_curve_bench PRIVATE brep ps_standin ${uv_bench_occt}
                        benchmark::benchmark)
endif()

# Edge tolerances beside Open CASCADE's same-parameter check (B-rep and shape healing).
target_link_libraries(brep_tests PRIVATE TKBRep TKTopAlgo TKShHealing)

# The brep fixtures hold the Open CASCADE B-rep converter (test targets only), built on the
# geometry oracle's curves and surfaces.
target_link_libraries(brep_test_fixtures PUBLIC geometry_test_fixtures TKBRep TKTopAlgo)
# The real-model checks read models through the test-only importer; a program's tests that
# pull that member in for a shared inline symbol need the importer too.
target_link_libraries(brep_test_fixtures PUBLIC cad_occt_import)
# The installed Open CASCADE headers lack one that BRep_Builder.hxx needs; a stand-in fills
# the gap only while it is missing.
if(NOT EXISTS /usr/include/opencascade/NCollection_AliasedArray.hxx)
  target_include_directories(brep_test_fixtures SYSTEM PUBLIC ${dir}/tests/support/occt_compat)
endif()

# Real Open CASCADE sample models (occt-misc) read by the test-only importer.
target_link_libraries(brep_tests PRIVATE cad_occt_import)
# The swept and offset faces of the importer test are made with the primitives toolkit.
target_link_libraries(brep_tests PRIVATE TKPrim)
# Parts made the way a designer makes them (lofts, shells, pipes, fillets, cuts).
target_link_libraries(brep_tests PRIVATE TKOffset TKFillet TKBO TKBool TKMesh)

# Vertex matching and sewing preparation on growing bodies; built on request only.
if(BENCH)
  add_executable(brep_sewing_bench ${dir}/bench/sewing_bench.cpp)
  target_link_libraries(brep_sewing_bench PRIVATE brep brep_test_fixtures benchmark::benchmark)
endif()

# Check values per solid beside Open CASCADE's validity check and tolerance survey; built on
# request only.
if(BENCH)
  add_executable(brep_check_tols_bench ${dir}/bench/check_tols_bench.cpp)
  target_link_libraries(brep_check_tols_bench PRIVATE brep brep_test_fixtures TKShHealing
                        benchmark::benchmark)
endif()

# Solid facetting beside Open CASCADE's incremental mesher on fixture solids; on the sample
# models (read by the test-only importer) also check and repair beside its shape fixer. Built
# on request only.
if(BENCH)
  add_executable(brep_facet_bench ${dir}/bench/facet_bench.cpp)
  target_link_libraries(brep_facet_bench PRIVATE brep brep_test_fixtures TKMesh
                        benchmark::benchmark)
  add_executable(brep_real_models_bench ${dir}/bench/real_models_bench.cpp)
  target_link_libraries(brep_real_models_bench PRIVATE brep brep_test_fixtures cad_occt_import
                        TKMesh TKShHealing TKPrim TKBO TKOffset benchmark::benchmark)
  # Ear clipping by the plain scan and through grids, on polygons and the sample models.
  add_executable(brep_ear_clip_bench ${dir}/bench/ear_clip_bench.cpp)
  target_link_libraries(brep_ear_clip_bench PRIVATE brep cad_occt_import TKMesh
                        benchmark::benchmark)
endif()
