# The run tests start the built program; the drawing round trip makes its REZUR part with
# the built lumbra.
add_dependencies(orvell_tests orvell lumbra)
