# The run tests start the built program.
add_dependencies(quillon_tests quillon)
# The fake readers' environment copies the stroke fonts of the test data.
target_compile_definitions(quillon_test_fixtures PRIVATE CAD_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
# The round trips start the built dresk on the GCO files they make, then quillon on its part.
add_dependencies(quillon_tests dresk)
# The solid round trips run the built dresk, which starts the built kestrow, and build their
# solids with the brep fixtures.
add_dependencies(quillon_tests dresk kestrow371)
target_link_libraries(quillon_tests PRIVATE brep_test_fixtures)
# The reported-model fixtures round the edges of a solid.
target_link_libraries(quillon_tests PRIVATE TKFillet)
# The failed-face run is read by the built mavrin too, for its confirm code.
add_dependencies(quillon_tests mavrin)
