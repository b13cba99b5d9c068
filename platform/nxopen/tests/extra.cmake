# The import test runs the built kestrow371 on a GCO cube made with the brep tests' solid
# fixtures; the body tests build kernel bodies with the kernel stand-in's fixtures.
add_dependencies(nx_standin_tests kestrow371)
target_link_libraries(nx_standin_tests PRIVATE brep_test_fixtures ps_standin_test_fixtures)
# The host tests run the built nxk_host on a part the built orvell writes, with a test module
# that links no stand-in, and the installation's fakes (testsupport/).
add_library(nxk_test_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/modules/nxk_test_module.cpp)
target_include_directories(nxk_test_module PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(nxk_test_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(FUZZ)
  target_compile_options(nxk_test_module PRIVATE ${CAD_NO_COVERAGE})
endif()
add_dependencies(nx_standin_tests nxk_host nxk_test_module orvell fake_wendrill fake_brellpdf
                 fake_brellqzv fake_brellexp fake_brellimp)
