# The bridge tests build their GCO B-reps with the brep tests' fixture builders.
target_link_libraries(parasolid_tests PRIVATE brep_test_fixtures)
# The reader tests build kernel bodies with the stand-in's fixture builders.
target_link_libraries(parasolid_tests PRIVATE ps_standin_test_fixtures)
