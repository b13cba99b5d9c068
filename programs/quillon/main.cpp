/*
 * Process entry that passes the arguments on and exits with quillon_main's code.
 */
#include "programs/quillon/quillon.h"

int main(int argc, char** argv) { return quillon_main(argc, argv); }
