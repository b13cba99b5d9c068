# Attribute lists for the selection-set tests come from the GCO fixtures.
target_link_libraries(jt_pmi_tests PRIVATE gco_test_fixtures)
