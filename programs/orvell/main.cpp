/*
 * Hands the process arguments to translator_main and returns its completion code.
 */
#include "programs/orvell/orvell.h"

int main(int argc, char** argv) { return translator_main(argc, argv); }
