/*
 * Passes the process arguments to fennick_main and returns its result as exit status.
 */
#include "programs/fennick/fennick.h"

int main(int argc, char** argv) { return fennick_main(argc, argv); }
