#pragma once
// orvell: reads a REZUR part or assembly and writes an NX part.

// The process entry: argv[1] input, argv[2] output NX part, then keywords.
// Returns the completion code: 0 done, 1 write leg failed, 3 command line or log failed.
int translator_main(int argc, char** argv);
// Sets the identity record and the source identifier label, then the default log name.
void translator_identity();
// Read leg, entity report and write leg on one GCO block.
void translate_part(const char* input, const char* output, const char* version);
// orvell's run header.
void print_header_4x_ug(char** argv, const char* version);
