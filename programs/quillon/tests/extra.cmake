# The run tests start the built program.
add_dependencies(quillon_tests quillon)
# The fake readers' environment copies the stroke fonts of the test data.
target_compile_definitions(quillon_test_fixtures PRIVATE CAD_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
# The round trips start the built dresk on the GCO files they make, then quillon on its part.
add_dependencies(quillon_tests dresk)
