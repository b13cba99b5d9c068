/*
 * Passes the command line to mavrin_main, whose completion code becomes the exit status.
 */
#include "programs/mavrin/mavrin.h"

int main(int argc, char** argv) { return mavrin_main(argc, argv); }
