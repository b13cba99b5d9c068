# The run tests start the built program.
add_dependencies(mavrin_tests mavrin)
# The round trips run the built orvell (its solids through the built kestrow), read mavrin's
# part back with the built fennick, compare the curve records with the GCO field lists and
# take volumes from the Open CASCADE oracle.
add_dependencies(mavrin_tests orvell kestrow371 fennick)
target_link_libraries(mavrin_tests PRIVATE brep_test_fixtures gco_test_fixtures)
