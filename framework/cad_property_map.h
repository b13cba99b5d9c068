#pragma once
// CAD property mapping file: renames, suppresses or hides attribute names on output.
// Lines "source,target,derive mode,default value,value type,default units"; in the two
// names "\," is a comma of the name and "\\" a backslash. When the file does not exist the
// first lookup creates it and every name asked about is recorded, so that a user can edit
// it for the next run.

#include <string>
#include <vector>

struct cad_property_entry {
  std::string source_name;   // "NULL" when empty; "NULL"/"null" marks the default entry
  std::string target_name;   // "NULL" when empty
  int derive_mode = 0;       // 0 suppress, 1 as given, 6 as given and hidden, others
  std::string default_value;
  std::string value_type;
  std::string default_units;
  int not_reported = 1;      // cleared once the mapping has been reported
};

struct cad_property_map_rec {
  int count = 0;             // 0 not loaded, -1 recording (file created by this run), n read
  bool loaded = false;       // a file without mappings is loaded with count 0
  std::vector<cad_property_entry> entries;  // file order
};
extern cad_property_map_rec cad_property_map;

// What a lookup hands back.
struct cad_property_mapping {
  std::string target_name;
  int derive_mode = 0;
  bool values_set = false;   // the three texts below come from a mapping line
  std::string default_value;
  std::string value_type;
  std::string default_units;
};

// Looks the property name up in the mapping file `path` (loaded on the first call with a
// path). [out] out: cleared, then the entry's values when the result is 1. Returns 1 when
// the name is mapped (by its own line, or by a default line: target = the name itself,
// derive mode the default's, values_set false); 0 otherwise, also at once without a path.
// Line ends in the name count as blanks, as they do in the recorded file.
int map_cad_property(const char* path, const char* property_name, cad_property_mapping* out);

// Parses one line (without its line end). [out] entry. 0, or -1 when the line does not
// hold exactly five separating commas (entry untouched).
int parse_cad_property_line(const std::string& line, cad_property_entry& entry);
// The name as it is written into the file: "\\" for a backslash, "\," for a comma, a blank
// for a carriage return or line feed, so that the reader gets the name back as one field.
std::string escape_cad_property_name(const std::string& name);

// Forgets the loaded table (tests).
void reset_cad_property_map();
