# The writer's output is compared with the bytes the fixture builders make and read back
# with the reader.
target_link_libraries(${exe} PRIVATE cad_rezur_fixtures)
target_link_libraries(dbio_rezur_write_test_fixtures PUBLIC cad_rezur_fixtures)
