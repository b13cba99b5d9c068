# Open CASCADE is the oracle of the geometry tests (never linked by the product outside the
# kernel stand-in). The fixture library carries the stand-in's conversion of records to its
# curves and surfaces (platform/parasolid/occt, in ps_standin) and the library to every test
# that links it (the brep tests do too). Its headers warn under C++20:
# include them as system headers.
set(CAD_OCCT_INCLUDE /usr/include/opencascade)
set(CAD_OCCT_LIBS TKernel TKMath TKG2d TKG3d TKGeomBase TKGeomAlgo)
target_include_directories(geometry_test_fixtures SYSTEM PUBLIC ${CAD_OCCT_INCLUDE})
target_link_libraries(geometry_test_fixtures PUBLIC ps_standin ${CAD_OCCT_LIBS})

# Evaluation beside the library's own; built only on request, never run as a test.
if(BENCH)
  find_package(benchmark REQUIRED)
  add_executable(geometry_eval_bench ${dir}/bench/eval_bench.cpp
                 ${dir}/tests/support/occt_oracle.cpp)
  target_include_directories(geometry_eval_bench PRIVATE ${dir}/tests)
  target_include_directories(geometry_eval_bench SYSTEM PRIVATE ${CAD_OCCT_INCLUDE})
  target_link_libraries(geometry_eval_bench PRIVATE geometry ps_standin ${CAD_OCCT_LIBS}
                        benchmark::benchmark)
endif()

# Point inversion beside Open CASCADE's point-on-curve projection; on request only.
if(BENCH)
  add_executable(geometry_inversion_bench ${dir}/bench/inversion_bench.cpp
                 ${dir}/tests/support/occt_oracle.cpp)
  target_include_directories(geometry_inversion_bench PRIVATE ${dir}/tests)
  target_include_directories(geometry_inversion_bench SYSTEM PRIVATE ${CAD_OCCT_INCLUDE})
  target_link_libraries(geometry_inversion_bench PRIVATE geometry ps_standin ${CAD_OCCT_LIBS}
                        benchmark::benchmark)
endif()

# Surface evaluation through the dispatcher beside Open CASCADE's; on request only.
if(BENCH)
  add_executable(geometry_surface_eval_bench ${dir}/bench/surface_eval_bench.cpp
                 ${dir}/tests/support/occt_oracle.cpp
                 ${dir}/tests/support/surface_fixtures.cpp)
  target_include_directories(geometry_surface_eval_bench PRIVATE ${dir}/tests)
  target_include_directories(geometry_surface_eval_bench SYSTEM PRIVATE ${CAD_OCCT_INCLUDE})
  target_link_libraries(geometry_surface_eval_bench PRIVATE geometry ps_standin ${CAD_OCCT_LIBS}
                        benchmark::benchmark)
endif()

# Point projection onto a NURBS surface beside Open CASCADE's; on request only.
if(BENCH)
  add_executable(geometry_projection_bench ${dir}/bench/projection_bench.cpp
                 ${dir}/tests/support/occt_oracle.cpp
                 ${dir}/tests/support/occt_oracle_projection.cpp)
  target_include_directories(geometry_projection_bench PRIVATE ${dir}/tests)
  target_include_directories(geometry_projection_bench SYSTEM PRIVATE ${CAD_OCCT_INCLUDE})
  target_link_libraries(geometry_projection_bench PRIVATE geometry ps_standin ${CAD_OCCT_LIBS}
                        benchmark::benchmark)
endif()
