# The run tests start the built program.
add_dependencies(lumbra_tests lumbra)
# The fixtures name the program's folder; the round trips read parts back with the
# reader's own test set-up.
target_compile_definitions(lumbra_test_fixtures PRIVATE CAD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
target_link_libraries(${exe} PRIVATE dbio_rezur_test_fixtures)
# The assembly round trip reads lumbra's assembly folder back with the built fennick.
add_dependencies(lumbra_tests fennick)
# The every-kind round trip measures the solids read back with the B-rep fixtures' Open
# CASCADE oracle.
target_link_libraries(${exe} PRIVATE brep_test_fixtures)
