/*
 * Process entry that passes its arguments to lumbra_main and returns its result.
 */
#include "programs/lumbra/lumbra.h"

int main(int argc, char** argv) { return lumbra_main(argc, argv); }
