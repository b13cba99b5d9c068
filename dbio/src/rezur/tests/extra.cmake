# The REZUR tests read parts that the fixture writer makes.
target_link_libraries(${exe} PRIVATE cad_rezur_fixtures)
