# The solid tests start the built kestrow and receive its file into the kernel stand-in.
add_dependencies(dresk_tests kestrow371)
target_link_libraries(dresk_tests PRIVATE ps_standin)
# The bad-input runs start the four NX programs.
add_dependencies(dresk_tests orvell mavrin quillon fennick)
