/*
 * Looks up how a CAD attribute name maps to a JT property, using a comma-separated text file that
 * is read on first use and kept in the global cad_property_map. If the file does not exist,
 * map_cad_property creates it and switches to recording: names asked about are appended as
 * ready-made mapping lines and no mapping is returned. If it exists, its lines become entries that
 * later calls search in memory. Escaping on write and unescaping on read must stay exact inverses,
 * or recorded names would not be found again.
 */
#include "framework/cad_property_map.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/run_log.h"

// A count of -1 means recording mode, 0 or more the number of entries read. loaded stays false
// after a failed create or load, so the next lookup tries the file again.
cad_property_map_rec cad_property_map;

namespace {

// Longest line the file format allows; longer lines are bad lines.
constexpr size_t kMaxLine = 1023;

// Each line starts with '#', which both load_map_file and record_name pass over.
const char* const kHeader[] = {
    "# Mapping from input attribute name to JT property name",
    "#",
    "# Line Format:-",
    "# Source name,Target name,Data derived from,Default Value,Value Type,Default Units",
    "#     Data derived from:-",
    "#     0 - Do not convert",
    "#     1 - Use the source values as given",
    "#     2 - Calculate the values form the source data",
    "#     3 - Always use the default values",
    "#     4 - Use the default values where no other values are found",
    "#     5 - Use null values only where no other values are found",
    "#     6 - Use the source values as given and hide",
    "#",
};

// Reads one line without its line end, keeping at most one character more than a line may
// hold (enough to tell that it is too long). False at the end of the file.
bool read_line(FILE* file, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Stores up to 1024 characters, one above the limit, so that load_map_file sees the line as
    // too long. The rest is still read and dropped, and the next call starts on a fresh line.
    if (line.size() <= kMaxLine) line += static_cast<char>(c);
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // True for an empty line too, and for a last line without a line end; only a read that meets the
  // end of the file at once gives false.
  return any;
}

// "\," and "\\" stand for their second character.
std::string unescape(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash before any other character, or at the end, is kept as it is: a\,b becomes a,b
    // but a\b stays a\b.
    if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == ',' || raw[i + 1] == '\\')) {
      out += raw[i + 1];
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// Splits a line at its separating commas: in the first two fields a comma after an odd
// number of backslashes belongs to the name.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  size_t backslashes = 0;
  for (char c : line) {
    // In a\,b,c,1,0,0,0 the first comma follows one backslash and stays in the name, which gives
    // six fields. After two backslashes, an escaped backslash, the comma separates. From the third
    // field on every comma separates.
    bool separates = c == ',' && (fields.size() > 2 || backslashes % 2 == 0);
    if (separates) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return fields;
}

// An empty name field turns into NULL, the same word is_default_entry looks for, so a line with an
// empty source acts as the default entry.
std::string name_or_null(const std::string& raw) {
  std::string name = unescape(raw);
  return name.empty() ? std::string("NULL") : name;
}

std::string without_line_ends(const char* name) {
  std::string out(name ? name : "");
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

bool is_default_entry(const cad_property_entry& e) {
  return e.source_name.empty() || e.source_name == "NULL" || e.source_name == "null";
}

bool file_exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// The file does not exist: create it with its header and start recording.
void create_map_file(const char* path) {
  FILE* file = std::fopen(path, "w");
  if (!file) {
    progress_error("Unable to create CAD Property Mapping file %s\n", path);
    return;
  }
  for (const char* line : kHeader) std::fprintf(file, "%s\n", line);
  std::fclose(file);
  cad_property_map.count = -1;
  cad_property_map.loaded = true;
  progress_info("CAD Property File %s : created \n", path);
}

void load_map_file(const char* path) {
  FILE* file = std::fopen(path, "r");
  struct stat st;
  // On some platforms fopen succeeds on a directory, hence the separate check.
  if (!file || ::stat(path, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (file) std::fclose(file);
    progress_error("Unable to open CAD Property Mapping file %s", path);
    return;
  }
  std::vector<cad_property_entry> entries;
  std::string line;
  while (read_line(file, line)) {
    cad_property_entry entry;
    if (line.empty() || line[0] == '#' || line.size() > kMaxLine ||
        parse_cad_property_line(line, entry) != 0) {
      progress_debug("Ignoring line in property mapping table :- \"%s\"\n", line.c_str());
      continue;
    }
    entries.push_back(std::move(entry));
  }
  std::fclose(file);

  // The global map is replaced only after the whole file has been read.
  cad_property_map.entries = std::move(entries);
  cad_property_map.count = static_cast<int>(cad_property_map.entries.size());
  cad_property_map.loaded = true;
  progress_info("\nCAD Property Mapping file \"%s\" contains %d mappings\n", path,
                cad_property_map.count);
  for (const cad_property_entry& e : cad_property_map.entries)
    progress_debug("CAD Property Mapping %s, %s, %d, %s, %s,\n", e.source_name.c_str(),
                   e.target_name.c_str(), e.derive_mode, e.default_value.c_str(),
                   e.value_type.c_str());
  progress_debug("\n");
}

// Recording mode: each name asked about is written once, in the order first asked.
void record_name(const char* path, const std::string& name) {
  FILE* file = std::fopen(path, "r");
  if (file) {
    std::string line;
    while (read_line(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      // The stored name is unescaped before comparing, since the file holds Size\, max for the
      // name Size, max. The file is read again for each name, so lines added by earlier calls
      // count as well.
      if (unescape(split_fields(line)[0]) == name) {
        std::fclose(file);
        return;
      }
    }
    std::fclose(file);
  }
  file = std::fopen(path, "a");
  if (!file) return;
  std::string escaped = escape_cad_property_name(name);
  // Mode 1 with the name as its own target: read back in a later run, the line passes the property
  // through unchanged until someone edits it.
  std::fprintf(file, "%s,%s,1,0,0,0\n", escaped.c_str(), escaped.c_str());
  std::fclose(file);
}

void report_once(cad_property_entry& e, const char* name) {
  if (!e.not_reported) return;
  // Cleared on the first report, so an attribute found on thousands of entities is logged once per
  // loaded map.
  e.not_reported = 0;
  switch (e.derive_mode) {
    case 0:
      progress_debug("CAD Property %s : Suppressed by CAD Property Mapping\n", name);
      break;
    case 1:
      progress_debug("CAD Property %s : Mapped to %s by CAD Property Mapping\n", name,
                     e.target_name.c_str());
      break;
    case 6:
      progress_debug("CAD Property %s : Mapped to %s and HIDDEN by CAD Property Mapping\n", name,
                     e.target_name.c_str());
      break;
    default:
      progress_debug(
          "CAD Property %s : Suppressed by invalid \"derive from\" setting in CAD Property "
          "Mapping\n",
          name);
      break;
  }
}

}  // namespace

int parse_cad_property_line(const std::string& line, cad_property_entry& entry) {
  std::vector<std::string> fields = split_fields(line);
  // Exactly six fields are required. A,B,1,0,0 has five and is refused, with entry left untouched.
  if (fields.size() != 6) return -1;
  entry.source_name = name_or_null(fields[0]);
  entry.target_name = name_or_null(fields[1]);
  // Text that is not a number gives 0, which the file header defines as "Do not convert".
  entry.derive_mode = static_cast<int>(std::strtol(fields[2].c_str(), nullptr, 10));
  entry.default_value = fields[3];
  entry.value_type = fields[4];
  entry.default_units = fields[5];
  entry.not_reported = 1;
  return 0;
}

std::string escape_cad_property_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\\' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

int map_cad_property(const char* path, const char* property_name, cad_property_mapping* out) {
  if (out) *out = cad_property_mapping{};
  if (!path || !*path || !property_name) return 0;

  if (!cad_property_map.loaded) {
    if (!file_exists(path))
      create_map_file(path);
    else
      load_map_file(path);
    if (!cad_property_map.loaded) return 0;
  }

  // Line ends become spaces here just as escape_cad_property_name writes them; otherwise a
  // recorded name with a line end would never match and would be appended at each request.
  const std::string name = without_line_ends(property_name);
  // Recording lasts until the map is reset: names added to the new file are not used as mappings
  // before that.
  if (cad_property_map.count == -1) {
    record_name(path, name);
    return 0;
  }

  bool have_default = false;
  int default_mode = 0;
  // The first exact match wins, even after a default entry. Of several default entries the last
  // one sets the mode.
  for (cad_property_entry& e : cad_property_map.entries) {
    if (e.source_name == name) {
      report_once(e, name.c_str());
      if (out) {
        out->target_name = e.target_name;
        out->derive_mode = e.derive_mode;
        out->values_set = true;
        out->default_value = e.default_value;
        out->value_type = e.value_type;
        out->default_units = e.default_units;
      }
      return 1;
    }
    if (is_default_entry(e)) {
      have_default = true;
      default_mode = e.derive_mode;
    }
  }
  if (have_default) {
    if (out) {
      // A default entry supplies only the mode. The property keeps its own name, and the value
      // fields stay as the reset at the top left them.
      out->target_name = name;
      out->derive_mode = default_mode;
    }
    return 1;
  }
  progress_debug("No mapping found for CAD Property %s in CAD Property Mapping file\n",
                 name.c_str());
  return 0;
}

// The next lookup reads the file again, which also ends recording mode if the file is there by
// then.
void reset_cad_property_map() { cad_property_map = cad_property_map_rec{}; }
