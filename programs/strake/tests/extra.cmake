# The run tests start the built strake on the GCO file that the built fennick makes of the
# bundled REZUR box part, and on Open CASCADE's sample parts made GCO files.
add_dependencies(strake_tests strake fennick)
target_link_libraries(strake_tests PRIVATE cad_occt_import)
