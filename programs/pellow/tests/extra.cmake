# The end-to-end tests run the built nxk_host with a test module on pellow_core, which
# links no stand-in: the host brings the session.
add_library(pellow_test_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/modules/pellow_test_module.cpp)
target_link_libraries(pellow_test_module PRIVATE pellow_core)
set_target_properties(pellow_test_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(FUZZ)
  target_compile_options(pellow_test_module PRIVATE ${CAD_NO_COVERAGE})
endif()
add_dependencies(pellow_tests nxk_host pellow_test_module)
# The in-session leg tests read the bracket the built orvell writes and compare with the
# built quillon's GCO file of it.
add_dependencies(pellow_tests orvell quillon)
