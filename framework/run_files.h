#pragma once
// Confirm file, environment file and mask file of a run, and the options table.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// ---- confirm file ----

// The confirm code of the run's two statuses: from read_status -999 10, -998 13, -997 14,
// -996 15, 0 0, else 1; then write_status -999 replaces it by 11, -998 by 12, another
// non-zero value adds 2.
int confirm_code(int read_status, int write_status);
// The write status the confirm line is made from: the run's, or 1 when it is 0 and the run
// dropped something (run_status.dropped).
int confirm_write_status();
// The confirm file numbered n: $TEMP (or "/tmp" when TEMP is unset or empty) followed by
// "/qv_confirm" and n.
std::string confirm_file_path(int n);
// Appends the run's confirm code and a newline to the confirm file numbered n. n <= 0
// writes nothing. 0, or -1 when the file cannot be opened or written (nothing reported).
int write_confirm_file(int n);
// Early-stop form: the first lower-case "confirm" followed by a positive number names the
// file; read_status becomes -997 first when both statuses are 0. No result.
void confirm_from_args(int argc, char** argv);

// dresk's confirm line (quillon, strake and pellow share it): the code is 12 for write
// status -998, 2 for any other non-zero write status, else 13, 14, 15 for read status
// -998, -997, -996, 0 for 0 and 1 for any other read status.
int confirm_code_out(int read_status, int write_status);
// Appends "<code>,<output_name>" (or "<code>" without a name, or with a name longer than
// 1000 characters: "QV Confirm file name too long !\n" on the screen) to the confirm file
// numbered run_status.confirm_number. Returns 0 (also when the number is 0 or less and
// nothing is written), or -1 when the file cannot be opened (silent).
int write_confirm_file_out(const char* output_name);
// The start-up form: with no confirm number yet, every lower-case "confirm" followed by an
// argument sets it to that argument read as an integer (the last wins, not raised to 1);
// then, with a number above 0, read_status becomes -997 when both statuses are 0 and the
// line is written by write_confirm_file_out. No result.
void write_confirm_file_early(int argc, char** argv, const char* output_name);

// ---- environment file ----

// [out] assignments: the NAME=VALUE assignments of the environment file `path`, in file
// order ("setenv NAME VALUE" and "set NAME=VALUE" lines). 0, or -1 when the file cannot be
// opened (assignments untouched). Reads lines in pieces of 255 characters.
int read_env_assignments(const std::string& path, std::vector<std::string>& assignments);
// Applies the environment file named by run_options.env_file_name with setenv (the
// environment keeps its own copies). [out] saved: the assignments made, handed back when
// the result is 0. 0 nothing to do or all applied; 1 file unusable (name cleared); 2 out of
// memory; else the result of the last assignment (-1 when it failed).
int apply_env_file(std::vector<std::string>& saved);
// Releases the saved list; the environment itself keeps the assignments.
void release_env_assignments(std::vector<std::string>& saved);

// ---- mask file ----

// Entity classes of entity_mask.
enum mask_class {
  MASK_POINT = 1, MASK_LINE, MASK_ARC, MASK_CONIC, MASK_CURVE, MASK_SURFACE, MASK_FACE,
  MASK_SOLID, MASK_CSG, MASK_AXIS, MASK_BREP, MASK_DPOINT, MASK_DLINE, MASK_DCIRCLE,
  MASK_DAXIS, MASK_DELLIPSE, MASK_DPARABOLA, MASK_DHYPERBOLA, MASK_PIPE, MASK_DRAW,
  MASK_VIEW, MASK_ISOL, MASK_DCURVE, MASK_DIMENSION, MASK_DTEXT, MASK_TEXT, MASK_SKIN,
  MASK_CST, MASK_GPR, MASK_STR, MASK_COMP_CRV, MASK_GROUP, MASK_FILE_GIVEN
};
constexpr int kMaskLayers = 1025;
// Flags 5 and 6 are bit sets: 1 in general, 2 B-spline, 4 NURBS.
extern std::array<int, 34> entity_mask;
extern std::array<int, kMaskLayers> layer_mask;

// Sets the masks to their start values (Axis off, Draw by the drafting option).
void reset_masks();
// Fills entity_mask, layer_mask and the drafting fields of read_options from the mask
// file. An empty name: start values, 0. A file that cannot be opened: screen message, start
// values, -1. Lines are read in pieces of 79 characters.
int read_mask_file(const std::string& mask_file_name);
// [out] flags[0..count-1]: cleared, then set for the numbers and ranges ("5-7,9") in text.
void parse_number_ranges(const char* text, int count, int* flags);
// Splits one mask-file piece into words: the text up to each space is a piece; pieces of
// exactly one character are passed over. The line end stays in the last piece.
// [out] starts, lengths. Returns the number of words.
int util_split_words(const std::string& line, std::vector<int>& starts, std::vector<int>& lengths);
// [out] out: the index-th word of line. 0, or -1 for an index outside the words (out
// cleared).
int util_copy_token(int index, const std::vector<int>& starts, const std::vector<int>& lengths,
                    const std::string& line, std::string& out);
// The mask table through progress_option (the layer rows with print_mask 2).
void print_mask_table();

// dresk's mask file: every entity class (0-32) and layer on, then the file's ON/OFF
// lines (ALL, LAYER ranges, POINT ... AXIS; SOLID sets the solid and B-rep classes).
// The mask-given flag (33) is set whenever a name is given. An empty name: 0. A file that
// cannot be opened: screen message, everything on, -1. Lines are read in pieces of 79.
int read_mask_file_dresk(const std::string& mask_file_name);
// One ON/OFF line of the dresk and kestrow mask files, split into words by the reader's own
// rule: ALL [ENT|LAY], LAYER ranges, else the first class whose three letters the second word
// begins with (all capitals or all small letters); flag2, when not 0, is set with flag.
struct mask_class_word {
  const char* word;
  int flag, flag2;
};
void apply_class_mask_line(const std::string& line, const std::vector<int>& starts,
                           const std::vector<int>& lengths, const mask_class_word* classes,
                           size_t nclasses);
// Every entity class (0-32) and every layer to state.
void set_all_mask_classes(int state);
// kestrow's mask file: every entity class (0-32) and layer on, then the file's ON/OFF lines
// (ALL [ENT|LAY], LAYER ranges, POINT LINE ARC CONIC CURVE SURFACE FACE SOLID by their first
// three letters). The mask-given flag (33) is 1 whenever a name is given. An empty name: 0.
// A file that cannot be opened: screen message, everything on, -1. Lines are read in pieces
// of 79 characters; malformed lines are passed over.
int read_kestrow_mask_file(const std::string& mask_file_name);

// ---- options table ----

// Prints "Print of Selected and Default Options" through progress_option. Side effect:
// with read_rev on, a binary assembly is read as a text assembly (assembly_kind 2 -> 1,
// read_warning 1), whether or not the lines reach the log.
void print_options(const std::string& mask_file_name);
// dresk's table: the same rows without the REZUR reader's, and dresk's viewer text.
void print_options_dresk(const std::string& mask_file_name);
// The table of a REZUR reader that writes a GCO file (fennick): the run, B-rep and read
// rows, then own_rows (null: none) in place of the NX write and Parasolid rows.
void print_options_gco_out(const std::string& mask_file_name, void (*own_rows)());
// kestrow's table: the run and B-rep rows without the REZUR reader's, then the Parasolid
// rows, no_match first.
void print_kestrow_options(const std::string& mask_file_name);
// mavrin's table: the run and B-rep rows (its own viewer and KWQ texts, the draft row only
// for all drafts), then its NX reader and REZUR writer rows (print_options_ug4x_rows).
// With read_views below 1 and no TDP upload the exploded-views switch
// (tess_options.exploded_views) becomes 0, whether or not the rows reach the log.
void print_options_ug4x(const std::string& mask_file_name);
void print_options_ug4x_rows();
// mavrin's REZUR writer rows (simplify_rezur ... part ext strip), which lumbra shows too.
void print_rezur_writer_rows();
// lumbra's table: the run rows (the draft row only for all drafts, mavrin's viewer text)
// and the B-rep rows, then its own (print_options_gco4x_rows): the REZUR writer rows, the
// solid tolerances and the source-system row. That row is written straight into the
// progress file, whatever the options switch, the classify switch and the XML form.
void print_options_gco4x(const std::string& mask_file_name);
void print_options_gco4x_rows();
// strake's table: the run and B-rep rows, then its own (print_options_strake_rows): the
// solid tolerance, the C1 mode, the PMI switches, the mirrored-data switch, fts_off and
// expand_solid.
void print_options_strake(const std::string& mask_file_name);
void print_options_strake_rows();
