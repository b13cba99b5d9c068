#pragma once
// Procedure and parameter files of procedural figures, and the plant design files that
// locate them.
//
// A stock number selects a row of up to 20 values in the parameter file; the procedure
// file lists shape definitions ("shape=<word>,name=value,..."), each of which one builder
// turns into a B-rep solid appended to the shape block. Conventions shared here:
// - Text lines are cut at their first CR or LF; a line longer than the reader's limit
//   (511 characters for procedure and parameter files, 81 for configuration and
//   directories files) keeps its first characters and the rest of it is skipped.
// - Paths are joined with '/'; '\' read from a file is taken as '/'.
// - Messages go to the run log (progress_error / _info / _warn / _debug); routines return
//   0 for success and -1 for failure unless stated.

#include <cstdio>
#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "gco/block.h"

// Values of one stock number; -1.0 marks a value that was not supplied.
constexpr int kStockParameterCount = 20;
// The longest expanded shape definition, in characters.
constexpr size_t kShapeDefinitionMax = 511;

// Where the next shape of a section starts: origin, and frame rows X, Y, Z.
struct shape_placement {
  double origin[3] = {0.0, 0.0, 0.0};
  double frame[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
};

// Everything a builder may receive; each builder takes the part its contract names.
struct shape_call {
  gco_block* block = nullptr;     // shape block; the NLINEs, if any, in its first slots
  char* keywords = nullptr;       // expanded definition, lower case; cut up in place
  double unit_size = 1.0;         // millimetres per procedure-file unit
  shape_placement* place = nullptr;
  int nline_count = 0;
  double figure_units = 1.0;      // unit factor of the part holding the figure
};
// 0 when a B-rep solid (type 26) was appended to call.block, nonzero otherwise.
using shape_builder = int (*)(const shape_call& call);

// Replaces the builder of a shape word of the keyword table (tests put recorders in
// place). Returns the previous builder, or null (nothing changed) for a word not in it.
shape_builder set_shape_builder(const char* word, shape_builder builder);
// Puts every row's own builder back.
void reset_shape_builders();

// Millimetres per unit of a units word ("MM", "CM", "M", "KM", "IN", "FT", "MI"; exact,
// upper case). 0 and *factor, or -1 for another word (*factor untouched).
int units_word_factor(const std::string& word, double* factor);
// A line "... = WORD ...": 1 when it holds "=" followed by a word (*unit_size the word's
// factor, or run_options.units_factor for an unknown word); 0 when it has no "=" or no
// word after it (*unit_size untouched).
int read_units_line(const std::string& line, double* unit_size);

// Parameter file: the values of stock number `stock` (exact match). [out] values: first
// all 20 set to -1.0, then the values read (at most 20; more give one error line each);
// count = values read; file_units = the file's unit size (run_options.units_factor when
// the file has a header line or an unknown units word). Returns 0 (also when the stock
// number was not found: count 0 and one warning), -1 on the open and read errors.
int read_parameter_values(const char* path, const char* stock, double values[20], int* count,
                          double* file_units);

// Expands one shape definition: tokens of `line` from `start` on (separators '=', ','
// and blank), then of the following "+" lines of `file`, as keyword=value pairs joined by
// ','. tN (N of 1 to 4 digits) becomes value N printed "%f", "ta" stays, "sx", "sy", "sz"
// become "1.0". [out] out (at most 511 characters); line = the first line after the
// definition ("" at the end of the file). Returns 0; -1 when a reference is outside
// t1-t20 or its value is -1.0 (printed as -1.000000, nothing read beyond the 20); -2 when
// the expansion would pass 511 characters (out holds the pairs that fit). A keyword left
// without a value is dropped.
int expand_shape_definition(FILE* file, const double values[20], std::string& line,
                            size_t start, std::string& out);

// Builds the shapes of the procedure file for one stock number into block, and in plant
// design library mode a detail and a ditto per section. value_count 0: the values come
// from plant_design_files.parameter_file. [in/out] values (converted to procedure-file
// units). Returns 0 when the file was read to its end (also when it could not be opened),
// 1 when it does not exist, -1 on errors (solids built so far stay in the block).
int create_procedure_file_shape(const char* stock, const char* procedure_path, gco_block* block,
                                int nline_count, int value_count, double values[20],
                                double figure_units);

// ---- plant design files ----------------------------------------------------------------

// Run state set by the plant design look-up; "" is unset.
struct plant_design_state {
  std::string parameter_file;
  std::string directories_file;
  std::string aec_hvac_dir;
  std::string spec_files_dir;
  std::string spec_root;
  std::vector<std::string> layer_parameter_files;  // 256 entries once cleared, else empty
  bool layers_cleared = false;
};
extern plant_design_state plant_design_files;
void reset_plant_design_state();

// Configuration file: after the line "PIPING" (mode 1) or "HVAC" (mode 2), blank and '#'
// lines skipped, five values: directories file, HVAC directory, spec-files directory,
// spec root, parameter file ('\' taken as '/'). 0 with the five stored; -1 with an error
// line and the state untouched.
int read_plant_config_file(const char* path, int library_mode);

// Plant Design subrecord data: `words` big-endian 16-bit words. 0 when word 0 is 21:
// [out] directories and parameters names as paths ("/" in front, "." to "/", lower case;
// lengths clipped to the words present and to 254 characters, a zero code ends a name);
// 1 when it is another subrecord (outputs untouched).
int decode_plant_design_subrecord(const unsigned char* data, int words, std::string& directories,
                                  std::string& parameters);
// Walks the selected record's 4000 subrecords for the first Plant Design one. 0 and the
// names; 1 when there is none; -1 when a block read fails.
int find_plant_design_subrecord(std::string& directories, std::string& parameters);

// Directories file: SPEC lines set spec_files_dir and spec_root; "LAYER/<ranges> <file>"
// lines give layers 1-255 the file found along `list` (layer 0 is refused with an error).
// absolute_name: the directories file name was absolute (its folder holds no "_bcd").
// 0 (also when the file cannot be opened); -1 when the first line cannot be read or a
// LAYER/ file is not found.
int read_plant_directories_file(const char* path, bool absolute_name, const search_path_list& list);

// The whole look-up of the parameter and directories files (configuration-file form in
// library mode with a configuration file, else the search form); what
// locate_plant_design_files runs. 0 or -1; results in plant_design_files.
int plant_design_files_lookup();
