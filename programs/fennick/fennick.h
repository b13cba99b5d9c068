#pragma once
// fennick: reads a REZUR part or assembly and writes a GCO file (or, in bounding-box mode,
// the part's extents to a .bbx file).

#include <ctime>
#include <cstdio>
#include <string>

struct gco_block;

// fennick's own settings beside the shared option records.
struct fennick_options_rec {
  int gco_form = 0;          // ascii 1 (text form), binary 0
  int render_prep = 0;       // kvr_prep / vwr_prep
};
extern fennick_options_rec fennick_options;

// The process entry: argv[1] the REZUR part or assembly, argv[2] the GCO file, then
// keywords. Returns 0 always; the outcome is in the run log and the confirm file. Two
// outcomes end the process early: a bounding-box failure (exit status 20) and a fatal
// signal (exit status -999, which the shell sees as 25).
int fennick_main(int argc, char** argv);

// Sets the identity record (read format '0' REZUR, write format 'a' GCO), the entity label
// "miptr", the default run-log name and the translator names ("Rezur_GCO").
void set_fennick_identity();

// The command line: usage lines on the screen with fewer than two arguments after the
// program name (result 1, no setting touched); else every setting reset, the environment
// switches, the input kind of argv[1], then the keywords from argv[3] on in two stages per
// position, then the closing rules. 1 also for a library Nfig without both a configuration
// file and a stock number (screen message). [out] mask_file_name (emptied first when the
// line is long enough). 0 accepted.
int parse_options_4xgco(int argc, char** argv, std::string& mask_file_name);

// The mask file: an empty name gives the default masks, 0. A file that cannot be opened:
// message on standard output, the default masks, -1. Else the defaults with the
// file-given flag, then the file's ON/OFF lines, 0.
int read_mask_file_4xgco(const std::string& mask_file_name);

// The options table through the run log, fennick's rows (GCO file form, rendering
// preparation, forced units, bounding box) after the reader's.
void print_options_4xgco(const std::string& mask_file_name);

// The run header: "REZUR Part" = argv[1], "GCO File" = argv[2]. argv holds at least three
// entries.
void print_header_4x_gco(char** argv, const char* version);

// Read leg, entity report and write leg (GCO file, or the .bbx line in bounding-box mode),
// the assembly dump with debug on, the confirm file. The block is freed before return.
void translate_rezur_gco(const char* input, const char* output, const char* version);

// Appends one line "part,start,elapsed,minx,miny,minz,maxx,maxy,maxz,units" to the .bbx
// file of the input (a folder's _pd.bbx inside it, else input + ".bbx"; appended to when
// QV_APPEND_TO_CONFIRM_FILE is set, else created new). 0, or 888 after a logged error (no
// line written). The block is only read.
int write_bbx_file(gco_block* block, const char* input, std::time_t start);

// The bbx units label for a unit factor (millimetres per model unit): "mm", "cm", "i",
// "m" for 1, 10, 25.4, 1000, else the factor printed with "%g". [out] out.
void bbx_units_label(double factor, std::string& out);

// The tree of dittos and details of the block, written to dump_name. 0, or -1 when the file
// cannot be created (nothing written). A ditto met again on its own path, or a tree deeper
// than 255 levels, gets an error line and is not descended into.
int write_assembly_structure(gco_block* block, const char* input, const char* dump_name);

// Installs the fatal-signal handler for signals 11, 2, 4 and 8 and prepares, for the
// confirm number now set, the confirm file path and both lines it may write, so that the
// handler itself only calls write and _exit.
void install_fatal_signal_handler();
