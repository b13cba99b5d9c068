/*
 * Passes the process arguments to dresk_main and returns its completion code.
 */
#include "programs/dresk/dresk.h"

int main(int argc, char** argv) { return dresk_main(argc, argv); }
