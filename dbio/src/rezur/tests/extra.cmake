# The REZUR tests read parts that the fixture writer makes.
target_link_libraries(${exe} PRIVATE cad_rezur_fixtures)
# The procedural shape tests sew fixture faces and check solids with the library.
target_link_libraries(${exe} PRIVATE brep_test_fixtures)
