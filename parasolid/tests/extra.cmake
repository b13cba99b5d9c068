# The bridge tests build their GCO B-reps with the brep tests' fixture builders.
target_link_libraries(parasolid_tests PRIVATE brep_test_fixtures)
