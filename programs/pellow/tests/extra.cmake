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
# A module on the in-session read leg, loaded by nxk_host like the one above. It must not
# carry the stand-ins the readers link, so it takes the libraries' archives themselves
# (every one position-independent) and leaves NX Open to the host.
set(pellow_leg_module_libs pellow_leg pellow_core quillon_driver dbio_ug pmi parasolid brep
    geometry gco framework)
set(pellow_leg_module_archives)
foreach(lib ${pellow_leg_module_libs})
  set_target_properties(${lib} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  list(APPEND pellow_leg_module_archives "$<TARGET_FILE:${lib}>")
endforeach()
add_library(pellow_leg_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/modules/pellow_leg_module.cpp)
target_include_directories(pellow_leg_module PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(pellow_leg_module PRIVATE "-Wl,--start-group" ${pellow_leg_module_archives}
                      "-Wl,--end-group" ${CMAKE_DL_LIBS})
add_dependencies(pellow_leg_module ${pellow_leg_module_libs})
set_target_properties(pellow_leg_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(FUZZ)
  target_compile_options(pellow_leg_module PRIVATE ${CAD_NO_COVERAGE})
endif()
add_dependencies(pellow_tests pellow_leg_module)
# The upload tests run the fake upload panel and package helper of a fake installation, in
# this process and in nxk_host through a module on the upload action (built as the module
# on the read leg above).
add_library(pellow_upload_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/modules/pellow_upload_module.cpp)
target_include_directories(pellow_upload_module PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(pellow_upload_module PRIVATE "-Wl,--start-group" ${pellow_leg_module_archives}
                      "-Wl,--end-group" ${CMAKE_DL_LIBS})
add_dependencies(pellow_upload_module ${pellow_leg_module_libs})
set_target_properties(pellow_upload_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(FUZZ)
  target_compile_options(pellow_upload_module PRIVATE ${CAD_NO_COVERAGE})
endif()
add_dependencies(pellow_tests pellow_upload_module fake_brellqzv fake_ostrel)

# The 3D PDF export in nxk_host: a module on the same archives as the leg module's.
add_library(pellow_3dpdf_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/modules/pellow_3dpdf_module.cpp)
target_include_directories(pellow_3dpdf_module PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(pellow_3dpdf_module PRIVATE "-Wl,--start-group" ${pellow_leg_module_archives}
                      "-Wl,--end-group" ${CMAKE_DL_LIBS})
add_dependencies(pellow_3dpdf_module ${pellow_leg_module_libs})
set_target_properties(pellow_3dpdf_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(FUZZ)
  target_compile_options(pellow_3dpdf_module PRIVATE ${CAD_NO_COVERAGE})
endif()
add_dependencies(pellow_tests pellow_3dpdf_module fake_wendrill fake_brellpdf)
