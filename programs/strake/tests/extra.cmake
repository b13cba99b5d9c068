# The run tests start the built strake on the GCO file that the built fennick makes of the
# bundled REZUR box part.
add_dependencies(strake_tests strake fennick)
