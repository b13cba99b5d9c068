# The run tests start the built program.
add_dependencies(mavrin_tests mavrin)
