#pragma once
// dresk: reads a GCO file and writes an NX part.

#include <string>

// The process entry: argv[1] the GCO file, argv[2] the NX part, then keywords. Returns the
// completion code: 0 done; 1 the write leg reported errors; 3 command line, memory or run
// log failed; 4 the GCO file gave no entities; else the write leg's own non-zero result
// (the shell sees it modulo 256, so -1 arrives as 255).
int dresk_main(int argc, char** argv);

// Sets the identity record (read format 'a', write format '5'), the source identifier
// label "Original System id", then the default run-log name and the translator names.
void set_dresk_identity();

// Read leg, PMI pre-processing, entity report, write leg and confirm line. A GCO file that
// fails part-way leaves the entities read whole and sets the read status to 1. Returns 4
// for a block without entities, else the write leg's result.
int translate_gco_file(const char* gco_file, const char* nx_part, const char* version);
