#pragma once
// Process-wide state of one translator run: statuses, identity and version.
// One thread; nothing here is locked. Tests reset it with reset_run_state().

#include <string>

struct run_status_rec {
  int read_status = 0;     // 1 read leg failed; -998 run stopped before translating
  int write_status = 0;    // non-zero makes the completion code 1
  // Non-zero when the output lacks something the run read or was asked to make (a solid body
  // written open after a face failed, mass properties that could not be computed): the
  // confirm code says so as for the write status; the completion code does not change.
  int dropped = 0;
  int read_warning = 0;
  int write_warning = 0;
  int confirm_number = 0;  // 0: no confirm file; n >= 1: suffix of the confirm file's name
};
extern run_status_rec run_status;

// The program's identity: 10 characters, the 7th the read-format code and the 8th the
// write-format code (these name the default progress file), plus the label with which
// write-leg messages name an entity's source identifier.
// The 4th and 5th characters are the version characters. set_translator_names derives the
// two names below from the identity text.
struct translator_identity_rec {
  std::string identity;         // exactly 10 characters
  std::string source_id_label;  // "C4X miptr" for orvell
  std::string translator_name;  // read-format name, '_', write-format name ("GCO_UG")
  std::string version_text;     // the two version characters ("4X")
};
extern translator_identity_rec translator_identity_record;

// The translator version string printed in the header, option errors and XML log.
extern std::string translator_version;

// Read- and write-format codes taken from the identity text (characters 7 and 8).
char identity_read_format();
char identity_write_format();

// Appends to text the name of the system a format character stands for ('a' "GCO",
// '0' "Rezur", '5' "UG", ...; "Undefined" for a character without a row).
void format_code_name(char format, std::string& text);

// Sets translator_name and version_text from the identity text. -1 (both emptied) when the
// text is shorter than 10 characters, else 0.
int set_translator_names();

// Resets statuses, identity and version to their start values (tests).
void reset_run_state();
