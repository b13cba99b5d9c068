# The open-solid and tie-back tests build GCO B-reps with the brep tests' fixture builders
# and kernel bodies with the Parasolid stand-in's.
target_link_libraries(dbio_ug_tests PRIVATE brep_test_fixtures ps_standin_test_fixtures)
# The solid step's tests start the built kestrow.
add_dependencies(dbio_ug_tests kestrow371)
# The technical-data-package tests start a fake package helper in place of the installation's.
add_dependencies(dbio_ug_tests fake_ostrel)
target_compile_definitions(dbio_ug_tests PRIVATE FAKE_OSTREL="$<TARGET_FILE:fake_ostrel>")
