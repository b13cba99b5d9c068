# The brep tests share the geometry tests' fixtures and their Open CASCADE oracle.
target_link_libraries(brep_tests PRIVATE geometry_test_fixtures)
