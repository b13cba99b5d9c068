#pragma once
// mavrin: reads an NX part or assembly and writes it as a REZUR part, or a REZUR assembly
// of parts. One translation per process; the options are process-wide and set once by the
// command line before the run log opens.

#include "gco/block.h"

// The NX read leg the driver calls: (input part name, the empty block, the output name), its
// result unused. RD_part_UG unless a caller (a test) hands the driver another reader.
using ug4x_read_leg = int (*)(const char* part_name, gco_block* block, const char* output_name);
extern ug4x_read_leg mavrin_read_leg;

// The process entry: argv[1] the NX part, argv[2] the REZUR part name or folder, then
// keywords. Returns the completion code: 0 done; 1 the write status is not 0; 3 fewer than
// two names, or the run log cannot be opened.
int mavrin_main(int argc, char** argv);

// Sets the source-id label "UG id" and the identity (read format '5', write format '0'),
// then the translator names and the default run-log name (<temp>/qvcprogress50.log).
void set_identity_ug4x();

// The run header: "NX Part" and "REZUR Part" with argv[1] and argv[2]; printed also when
// quiet is set (the in-session leg to REZUR prints it too).
void print_header_ug4x(char** argv, const char* version);

// Font tables, the block (source-system code 5), the read leg, the entity report, the write
// leg inside its XML element (unless quiet), the confirm line and the block's release. Every
// outcome goes to run_status and the run log.
void translate_part_ug4x(const char* input, const char* output, const char* version);
