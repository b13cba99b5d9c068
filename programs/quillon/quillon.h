#pragma once
// quillon: reads an NX part or assembly and writes it as a GCO file (or, with assy_script,
// an assembly script; with upload_TDP the reader packs and uploads a technical data
// package and nothing is written here). One translation per process; the options are
// process-wide and set once by the front end before the run log opens.

#include "gco/block.h"

// The NX read leg the driver calls: (input part name, the empty block, the GCO file name);
// the number of slots in use when entities were read, else 0 or less. RD_part_UG unless a
// caller (a test) hands the driver another reader.
using quillon_reader = int (*)(const char* part_name, gco_block* block, const char* output_name);
extern quillon_reader quillon_read_leg;

// quillon's option front end (usage text, option reset, keyword parser) for
// read_progress_env_options, so a read leg run inside NX parses its options as quillon does.
struct progress_env_program;
extern const progress_env_program quillon_front_end;

// The process entry: argv[1] the NX part, argv[2] the GCO file, then keywords. Returns the
// completion code: 0 done; 1 the write status is not 0; 3 fewer than two names, no memory
// for the argument list, or the run log cannot be opened.
int quillon_main(int argc, char** argv);

// Sets the identity (read format '5', write format 'a'), the translator names and the
// default run-log name (<temp>/qvcprogress5a.log).
void set_quillon_identity();

// The run header ("NX Part" and "GCO File", unless quiet). With assy_script the output is
// the assembly script: argv[2], with ".bat" appended unless it ends in ".cmd" or ".bat"
// (exact case), kept in ug_read_state.assy_script_file for the reader, quiet or not.
void print_nx_read_header(char** argv, const char* version);

// The read leg and the GCO file: the reader, the PMI pass (stroke_pmi / pp_pmi), the entity
// report, the write leg's markers, the GCO file (when the reader gave entities), the
// confirm line and the block's release. Every outcome goes to run_status and the run log:
// the read status -997 when the reader gave nothing (not in assembly-script mode); in
// upload mode only the reader runs and the read status is its result.
void run_nx_read_leg(const char* part_name, const char* gco_file, const char* version);
