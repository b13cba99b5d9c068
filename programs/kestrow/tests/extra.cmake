# The run tests start the built program.
add_dependencies(kestrow_tests kestrow371)
