# Child program that the launcher tests start: records its argv, then exits as told.
add_executable(echo_child ${CMAKE_CURRENT_LIST_DIR}/helpers/echo_child.cpp)
add_dependencies(framework_tests echo_child)
