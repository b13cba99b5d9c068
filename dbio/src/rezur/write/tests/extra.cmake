# The writer's output is compared with the bytes the fixture builders make.
target_link_libraries(${exe} PRIVATE cad_rezur_fixtures)
