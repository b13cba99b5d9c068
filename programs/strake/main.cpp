/*
 * Passes the command line on unchanged; strake_main's completion code becomes the exit status.
 */
#include "programs/strake/strake.h"

int main(int argc, char** argv) { return strake_main(argc, argv); }
