# The run tests start the built program.
add_dependencies(kestrow_tests kestrow371)
# The entity body tests build their GCO entities with the brep tests' fixture builders.
target_link_libraries(kestrow_tests PRIVATE brep_test_fixtures)
# The transmit file tests build their bodies with the kernel stand-in's fixtures.
target_link_libraries(kestrow_tests PRIVATE ps_standin_test_fixtures)
