# The run tests start the built strake on the GCO file that the built fennick makes of the
# bundled REZUR box part, and on Open CASCADE's sample parts made GCO files.
add_dependencies(strake_tests strake fennick)
# The blended box of the normals test is made with Open CASCADE's fillets.
target_link_libraries(strake_tests PRIVATE cad_occt_import TKFillet TKBO)
# strake and kestrow371 on growing parts of gears with tabulated-cylinder flanks (a
# measurement, with BENCH): the time per face should stay flat.
if(BENCH)
  find_package(benchmark REQUIRED)
  add_executable(strake_gear_copies_bench ${CMAKE_CURRENT_LIST_DIR}/../bench/gear_copies_bench.cpp)
  target_compile_definitions(strake_gear_copies_bench PRIVATE CAD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(strake_gear_copies_bench PRIVATE cad_occt_import cad_test_support gco
                        framework TKPrim TKBO benchmark::benchmark)
  add_dependencies(strake_gear_copies_bench strake kestrow371)
endif()
