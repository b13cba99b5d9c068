# Child program that the launcher tests start: records its argv, then exits as told.
add_executable(echo_child ${CMAKE_CURRENT_LIST_DIR}/helpers/echo_child.cpp)
if(TARGET framework_child_process_test)
  add_dependencies(framework_child_process_test echo_child)
endif()
