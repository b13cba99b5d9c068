# The import test runs the built kestrow371 on a GCO cube made with the brep tests' solid
# fixtures; the body tests build kernel bodies with the kernel stand-in's fixtures.
add_dependencies(nx_standin_tests kestrow371)
target_link_libraries(nx_standin_tests PRIVATE brep_test_fixtures ps_standin_test_fixtures)
