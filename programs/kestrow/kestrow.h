#pragma once
// kestrow: reads a GCO file and writes its entities as Parasolid bodies to a text transmit
// file. One translation per process; the settings are process-wide and set once by the
// keywords before the run log opens.

#include <string>

#include "gco/block.h"

// The process entry: argv[1] the GCO file, argv[2] the output name, then keywords. Returns
// the completion code: 0 done; 1 the write leg set the write status; 3 fewer than two file
// names, or the run log cannot be opened; 4 the GCO file gave no entities; else the write
// leg's own result (-1, or a kernel code; the shell sees it modulo 256).
int kestrow_main(int argc, char** argv);

// Sets the identity record (read format 'a', write format '6'), then the translator names
// and the default run-log name (<temp>/qvcprogressa6.log).
void init_translator_identity();

// The command line into the settings. With fewer than three arguments: the usage lines on
// the screen, 1, nothing reset. Else every setting to its default and run_status zeroed,
// the QV_PROGRESS front end applied when at least one keyword follows the file names, and
// the keywords read; 0. [out] mask_file_name: emptied, then the mask keyword's value.
int parse_kestrow_options(int argc, char** argv, std::string& mask_file_name);

// The run header: GCO in, Parasolid " 37.1" out, the program version, and the two file
// names of the command line (argv[1], argv[2]) as "GCO File" and "Parasolid File".
void print_kestrow_header(char** argv, const char* version);

// Reads the GCO file into a new array of 5 x count slots (every slot's ids 0 until read)
// and sets the run's unit factor to the file's. Returns the entity count, or -1 on any
// failure (reported in the run log). [out] slots: the array, null when the read failed
// before it was made; entities read before a failure stay in it. [out] held (may be null):
// the slots below it may hold (part of) an entity: the count from the file, 0 when none was
// read. The caller frees the array (free_gco_block over held slots).
int read_gco_slots(const char* gco_file, gco_slot** slots, int* held = nullptr);

namespace kestrow {
// Read leg, entity report, write leg and confirm line. Returns 4 when the file gave no
// entities (read status -997), else the write leg's result; a result other than 0 sets the
// write status (when still 0) before the confirm line, and stops a modeller left running.
// The slots are freed here.
int translate_gco_file(const char* gco_file, const char* output_name, const char* version);
}  // namespace kestrow
