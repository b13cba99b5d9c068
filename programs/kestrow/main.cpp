/*
 * Hands the command line to kestrow_main and returns its completion code.
 */
#include "programs/kestrow/kestrow.h"

int main(int argc, char** argv) { return kestrow_main(argc, argv); }
