# Open CASCADE is the oracle of the degree reduction tests, through the geometry tests'
# fixtures (records as Open CASCADE curves and surfaces).
target_link_libraries(jt_geometry_test_fixtures PUBLIC geometry_test_fixtures)
# The export helper tests build their blocks with the GCO fixtures.
target_link_libraries(jt_geometry_tests PRIVATE gco_test_fixtures)
# The solid checks and smoothness repair build their solids with the B-rep fixtures.
target_link_libraries(jt_geometry_tests PRIVATE brep_test_fixtures)
