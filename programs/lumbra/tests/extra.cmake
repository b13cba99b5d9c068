# The run tests start the built program.
add_dependencies(lumbra_tests lumbra)
