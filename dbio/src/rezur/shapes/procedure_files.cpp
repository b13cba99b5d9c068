/*
 * Builds solids from text procedure files and finds the plant design files they depend on. A
 * definition's lines are read together, its t-references are replaced by parameter values, and a
 * builder chosen by keyword adds the shape to the block. The values come from the caller or from
 * the parameter file named in plant_design_files, which the plant look-up fills. Reading works
 * with one line of look-ahead: expanding a definition leaves the first line after it in the
 * caller's string. Unit factors are millimetres per unit, and values are rescaled to the procedure
 * file's units before use.
 */
#include "dbio/src/rezur/shapes/procedure_files.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/shapes/shape_builders.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

// Shared by the look-up, the configuration reader and the shape generator. A non-empty
// directories_file makes plant_design_files_lookup return at once, so the state has to be reset
// before a different set of files can be looked up.
plant_design_state plant_design_files;

void reset_plant_design_state() { plant_design_files = plant_design_state(); }

namespace {

constexpr size_t kFileLineMax = 511;
// Used for the configuration and directories files. Characters past this count are dropped without
// a message, so it also bounds the paths those files can name.
constexpr size_t kConfigLineMax = 81;

// One line of at most `limit` characters; the rest of a longer line is skipped, so it
// never comes back as a line of its own. 0, -1 at the end of the file, -2 on an error.
int read_line(FILE* file, std::string& line, size_t limit) {
  line.clear();
  if (!file) return -2;
  int c = std::getc(file);
  // End of file is reported only when nothing precedes it. A last line without a newline still
  // returns 0, and the next call returns -1.
  if (c == EOF) return std::ferror(file) ? -2 : -1;
  bool cut = false;
  while (c != EOF && c != '\n') {
    // A carriage return ends the text but not the reading, so files with CR LF line ends give the
    // same strings as those with LF alone.
    if (c == '\r') cut = true;
    if (!cut && line.size() < limit) line.push_back(static_cast<char>(c));
    c = std::getc(file);
  }
  if (std::ferror(file)) return -2;
  // A NUL ends the text as the C readers saw it.
  const size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return 0;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The '*' counts only in the first column. A line made of spaces is neither blank nor comment
// here, so among shape definitions it ends the section.
bool blank_or_comment(const std::string& line) { return line.empty() || line[0] == '*'; }

std::string slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Closes the file on every way out of a function. Code that closes the file earlier must set f to
// null, or it would be closed twice.
struct file_closer {
  FILE* f = nullptr;
  ~file_closer() {
    if (f) std::fclose(f);
  }
};

// ---- shape keyword table ---------------------------------------------------------------

int call_box(const shape_call& c) {
  // The call_ functions fit builders with different argument lists to the one shape_builder
  // signature, so the table can hold them side by side.
  return create_box_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_cone(const shape_call& c) {
  return create_cone_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_cyl(const shape_call& c) {
  return create_cyl_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_sph(const shape_call& c) {
  return create_sph_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_econ(const shape_call& c) {
  return create_econ_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_pedf(const shape_call& c) {
  return create_pedf_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_pecd(const shape_call& c) {
  return create_pecd_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
int call_pcdf(const shape_call& c) {
  return create_pcdf_shape(c.block, c.keywords, c.place->origin, c.place->frame, c.unit_size);
}
// The shapes that may follow an NLINE all take the same arguments.
template <int (*create)(gco_block*, char*, double, double*, double*, int, double)>
int call_nline_shape(const shape_call& c) {
  return create(c.block, c.keywords, c.unit_size, c.place->origin, c.place->frame, c.nline_count,
                c.figure_units);
}
constexpr shape_builder call_rcel = call_nline_shape<create_rcel_shape>;
constexpr shape_builder call_tor = call_nline_shape<create_tor_shape>;
constexpr shape_builder call_grrt = call_nline_shape<create_grrt_shape>;
constexpr shape_builder call_gtrn = call_nline_shape<create_gtrn_shape>;
constexpr shape_builder call_grtr = call_nline_shape<create_grtr_shape>;
constexpr shape_builder call_rrel = call_nline_shape<create_rrel_shape>;
constexpr shape_builder call_wydr = call_nline_shape<create_wydr_shape>;
int call_mitr(const shape_call& c) {
  // The mitre builders get no origin or frame, unlike the other NLINE shapes, so a section's
  // placement does not reach them.
  return create_mitr_shape(c.block, c.keywords, c.unit_size, c.nline_count, c.figure_units);
}
int call_mitn(const shape_call& c) {
  return create_mitn_shape(c.block, c.keywords, c.unit_size, c.nline_count, c.figure_units);
}

// current is the builder that gets called, own the one to go back to. Replacing a builder changes
// current alone, so own must stay as the table sets it.
struct shape_row {
  const char* word;
  const char* label;  // as the failure message names the shape
  shape_builder own;
  shape_builder current;
};

// Words must be lower case, because definitions are lowered before the look-up, and at most 9
// characters long, because longer words are turned down unseen. Several words may share a builder
// and a label, as pcdf and tran do.
shape_row shape_table[] = {
    {"box", "BOX", call_box, call_box},        {"cone", "CONE", call_cone, call_cone},
    {"cyl", "CYL", call_cyl, call_cyl},        {"sph", "SPH", call_sph, call_sph},
    {"rcel", "RCEL", call_rcel, call_rcel},    {"tor", "TOR", call_tor, call_tor},
    {"econ", "ECON", call_econ, call_econ},    {"pedf", "PEDF", call_pedf, call_pedf},
    {"pecd", "PECD", call_pecd, call_pecd},    {"pcdf", "PCDF/TRAN", call_pcdf, call_pcdf},
    {"tran", "PCDF/TRAN", call_pcdf, call_pcdf}, {"mitr", "MIT", call_mitr, call_mitr},
    {"mit1", "MIT", call_mitn, call_mitn},     {"mit2", "MIT", call_mitn, call_mitn},
    {"mit3", "MIT", call_mitn, call_mitn},     {"mit4", "MIT", call_mitn, call_mitn},
    {"grrt", "GRRT", call_grrt, call_grrt},    {"rrdf", "GRRT", call_grrt, call_grrt},
    {"gtrn", "GTRN", call_gtrn, call_gtrn},    {"grtr", "GRTR", call_grtr, call_grtr},
    {"rrel", "RREL", call_rrel, call_rrel},    {"wydr", "WYDR", call_wydr, call_wydr},
};

shape_row* find_shape_row(const std::string& word) {
  for (shape_row& r : shape_table)
    if (word == r.word) return &r;
  return nullptr;
}

// ---- shape definitions -----------------------------------------------------------------

bool is_separator(char c) { return c == '=' || c == ',' || c == ' '; }

// Tokens of a definition across its "+" lines.
struct token_stream {
  FILE* file;
  // A reference to the caller's string: moving on to a "+" line overwrites it, and at the end it
  // holds the look-ahead line.
  std::string& line;
  size_t pos;
  bool done = false;

  // The next token, or false when the definition has no more (line then holds the first
  // line after it, "" at the end of the file).
  bool next(std::string& token) {
    // '=', ',' and ' ' all separate alike, so "d=t1, h = 5" gives d, t1, h, 5. Keywords and values
    // are told apart by their order alone; a keyword with nothing after its '=' takes the next
    // keyword as its value.
    for (;;) {
      if (done) return false;
      while (pos < line.size() && is_separator(line[pos])) ++pos;
      if (pos < line.size()) {
        const size_t start = pos;
        while (pos < line.size() && !is_separator(line[pos])) ++pos;
        token = line.substr(start, pos - start);
        return true;
      }
      std::string fresh;
      if (read_line(file, fresh, kFileLineMax) != 0) {
        line.clear();
        done = true;
        return false;
      }
      // The line is handed back as it was read, not lowered, since it may be a heading or another
      // definition that the caller treats in its own way.
      if (fresh.empty() || fresh[0] != '+') {
        line = fresh;
        done = true;
        return false;
      }
      // A "+" line continues the definition, blanks after the "+" skipped; one without
      // tokens only continues it.
      line = lower(fresh);
      // Position 0 holds the "+". The scan goes round again from here, so a run of "+" lines is
      // followed until one has a token.
      pos = 1;
    }
  }
};

// Appends the value with its references replaced. Returns false when a reference was
// missing.
bool expand_value(const std::string& value, const double values[20], std::string& out) {
  // With values[1] = 12.5 the text "t2*0.5" becomes "12.500000*0.5". References count from 1, the
  // array from 0.
  bool ok = true;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const char n = i + 1 < value.size() ? value[i + 1] : '\0';
    // Tested before the reference case, so that the t in "tan(" or "atan(" is copied and not taken
    // for a parameter.
    if (c == 't' && n == 'a') {
      out.push_back('t');
    } else if (c == 't') {
      size_t j = i + 1;
      int number = 0;
      // At most four digits are taken, which keeps number below 10000 and clear of overflow. "t12"
      // reads 12, and the scan goes on with the character after it.
      while (j < value.size() && j < i + 5 && std::isdigit(static_cast<unsigned char>(value[j]))) {
        number = number * 10 + (value[j] - '0');
        ++j;
      }
      if (j == i + 1) {
        // No digits: no value is named, so none is read.
        out.push_back('t');
        ok = false;
        continue;
      }
      // -1.0 stands for "no value", both for a number outside 1 to 20 and for an array entry that
      // was not filled. It is still written out, as "-1.000000", and the result is marked
      // incomplete. A real parameter of exactly -1 cannot be told from a missing one.
      double v = -1.0;
      if (number >= 1 && number <= kStockParameterCount) v = values[number - 1];
      if (v == -1.0) ok = false;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", v);
      out += buf;
      // The loop adds one more, so the next character looked at is the one after the digits.
      i = j - 1;
    } else if (c == 's' && (n == 'x' || n == 'y' || n == 'z')) {
      // sx, sy and sz become a plain factor of one. Other uses of s, such as "sin(", are copied.
      out += "1.0";
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return ok;
}

}  // namespace

// Returns the builder that was in force, so a caller can put it back later; null means the word is
// unknown. A null builder restores the row's own. Words sharing a builder are separate rows:
// replacing pcdf leaves tran as it was.
shape_builder set_shape_builder(const char* word, shape_builder builder) {
  if (!word) return nullptr;
  shape_builder previous = nullptr;
  for (shape_row& r : shape_table)
    if (std::strcmp(r.word, word) == 0) {
      previous = r.current;
      r.current = builder ? builder : r.own;
    }
  return previous;
}

void reset_shape_builders() {
  for (shape_row& r : shape_table) r.current = r.own;
}

// Matches upper-case words exactly. An unknown word returns -1 and leaves factor untouched, which
// read_units_line relies on to keep its default.
int units_word_factor(const std::string& word, double* factor) {
  static const struct {
    const char* word;
    double mm;
  } units[] = {{"MM", 1.0},        {"CM", 10.0},   {"M", 1000.0},      {"KM", 1000000.0},
               {"IN", 25.4},       {"FT", 304.8},  {"MI", 1609344.0}};
  for (const auto& u : units)
    if (word == u.word) {
      if (factor) *factor = u.mm;
      return 0;
    }
  return -1;
}

// Takes the first word after '=', so "UNITS=IN" gives 25.4. The text before the '=' is not
// checked: 1 means that some word followed, 0 that there was none, and then unit_size is
// unchanged.
int read_units_line(const std::string& line, double* unit_size) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return 0;
  size_t a = eq + 1;
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
  size_t b = a;
  while (b < line.size() && line[b] != ' ' && line[b] != '\t') ++b;
  if (b == a) return 0;
  // The fallback for a word that is not in the table: the line still counts as a units line, with
  // the run's own factor.
  double f = run_options.units_factor;
  units_word_factor(line.substr(a, b - a), &f);
  if (unit_size) *unit_size = f;
  return 1;
}

// Scans for the row whose first word is the stock number and takes the numbers after it. A stock
// number that is not found is no failure: the result is 0 with count 0 and all values at -1. The
// values are in the file's units, returned in file_units.
int read_parameter_values(const char* path, const char* stock, double values[20], int* count,
                          double* file_units) {
  // Done before the first possible return, so a failed call also leaves the -1 marks that
  // expand_value looks for.
  for (int i = 0; i < kStockParameterCount; ++i) values[i] = -1.0;
  if (count) *count = 0;
  if (file_units) *file_units = run_options.units_factor;
  if (!path || !*path) {
    progress_error("Error - Parameter File not set\n");
    return -1;
  }
  file_closer fc;
  if (open_text_file_read(path, &fc.f) != 0) {
    progress_error("Error - Unable to open Parameter File %s\n", path);
    return -1;
  }
  progress_debug("DEBUG create_procedure_file_shape - opened parameter file %s\n", path);
  std::string line;
  int rc = read_line(fc.f, line, kFileLineMax);
  if (rc != 0) {
    progress_error("Error - failed to read text from parameter file %s\n", path);
    progress_error("        ier = %d\n", rc);
    return -1;
  }
  double units = run_options.units_factor;
  size_t offset = 0;
  if (read_units_line(line, &units) == 1) {
    if (read_line(fc.f, line, kFileLineMax) != 0) {
      progress_error("Error reading next line in parameter file (after UNITS)\n");
      return -1;
    }
  } else {
    // Without a units line the first line is a heading, and the column of "STK#" tells where the
    // rows start. With "SIZE STK#" that is column 5, so the first five characters of each row are
    // ignored. A heading that starts in column 0 leaves the offset at 0.
    const size_t k = line.find("STK#", 1);
    if (k != std::string::npos) offset = k;
    if (read_line(fc.f, line, kFileLineMax) != 0) {
      progress_error("Error reading next line in parameter file (after #STK)\n");
      return -1;
    }
  }
  const std::string wanted = stock ? stock : "";
  int n = 0;
  for (;;) {
    const std::string data = offset < line.size() ? line.substr(offset) : std::string();
    size_t a = 0;
    while (a < data.size() && data[a] == ' ') ++a;
    size_t b = a;
    while (b < data.size() && data[b] != ' ') ++b;
    // The stock number must be followed by a blank or the line end: "AB1 2.5,3" matches AB1,
    // "AB1,2.5,3" does not. Case counts, and an empty stock number matches no row. The first match
    // ends the search.
    if (b > a && data.compare(a, b - a, wanted) == 0 && b - a == wanted.size()) {
      // The values: the rest of the line, separated by ','.
      size_t p = b;
      while (p < data.size()) {
        size_t e = data.find(',', p);
        if (e == std::string::npos) e = data.size();
        std::string item = data.substr(p, e - p);
        p = e + 1;
        size_t s = item.find_first_not_of(' ');
        // Empty and non-numeric items are skipped without holding a place, so the row "AB1 2.5,,3"
        // gives values[0] = 2.5 and values[1] = 3.
        if (s == std::string::npos) continue;
        char* end = nullptr;
        const double v = std::strtod(item.c_str() + s, &end);
        if (end == item.c_str() + s) continue;
        // Values past the twentieth are reported one by one and dropped, as the array ends there;
        // the first twenty stay in use.
        if (n >= kStockParameterCount) {
          progress_error("Error, more than 20 parameters found for stockno %s\n", wanted.c_str());
          continue;
        }
        values[n++] = v;
      }
      break;
    }
    if (read_line(fc.f, line, kFileLineMax) != 0) break;
  }
  std::fclose(fc.f);
  // Keeps file_closer from closing the file a second time.
  fc.f = nullptr;
  progress_debug("DEBUG parameter file closed\n");
  if (n == 0)
    progress_warn("Warning - No parameter values could be found for stockno %s\n", wanted.c_str());
  if (count) *count = n;
  if (file_units) *file_units = units;
  return 0;
}

// Rewrites a definition as "keyword=value" pairs joined by commas. With line "shape=cyl,d=t1,h=5",
// start 10 and values[0] = 2.5, out becomes "d=2.500000,h=5". Returns 0, -1 when a reference had
// no value (out is still complete), or -2 when the result is too long.
int expand_shape_definition(FILE* file, const double values[20], std::string& line,
                            size_t start, std::string& out) {
  out.clear();
  token_stream ts{file, line, start};
  bool ok = true;
  bool too_long = false;
  std::string keyword, value;
  // A shape without keywords is valid and gives an empty out. The failed call has already moved
  // line on to the next one.
  if (!ts.next(keyword)) return 0;
  for (;;) {
    if (!ts.next(value)) break;  // a keyword without a value is dropped
    std::string pair = out.empty() ? "" : ",";
    pair += keyword;
    pair += '=';
    if (!expand_value(value, values, pair)) ok = false;
    // Once one pair does not fit, no later pair is added either, but the tokens are still read, so
    // that line ends up past the whole definition.
    if (out.size() + pair.size() > kShapeDefinitionMax)
      too_long = true;
    else if (!too_long)
      out += pair;
    if (!ts.next(keyword)) break;
  }
  if (!ts.done) {
    // The definition ended on its own line; the next line is the caller's.
    std::string fresh;
    if (read_line(file, fresh, kFileLineMax) != 0) fresh.clear();
    line = fresh;
  }
  // Being too long outranks a missing value, because out then lacks pairs and must not be built
  // from.
  if (too_long) return -2;
  return ok ? 0 : -1;
}

namespace {

// The detail and ditto of a library section: members are the new standalone slots.
int add_section_detail(gco_block* block, int first_new, const std::string& tag) {
  // Room for both the detail and the ditto is made up front, so a full block fails before either
  // is added.
  if (block->capacity - block->count < 2 && grow_gco_block(block, 2) != 0) {
    progress_error("Memory allocation error a\n");
    return -1;
  }
  const int di = block->count;
  gco_slot& ds = block->slots[di];
  ds.header = create_entity_header(600, GCO_DETAIL, 0, 'm', 'y', 'y', 'g');
  ds.record = create_detail(0);
  if (!ds.header || !ds.record) {
    free_entity_header(&ds.header);
    gco::detail* d = static_cast<gco::detail*>(ds.record);
    free_detail(&d);
    ds.record = nullptr;
    progress_error("Memory allocation error a\n");
    return -1;
  }
  ds.id = 0;
  // Raised only once header and record both exist. Until then the slot lies outside the block's
  // count, and a failure leaves the block as it was.
  block->count = di + 1;
  for (int i = first_new; i < di; ++i) {
    const gco_slot& s = block->slots[i];
    // Removed slots and entities already subordinate to another one are passed over, so a part of
    // a compound entity does not become a member by itself.
    if (s.id >= 0 && s.header && s.header->subordinate == 'n') add_detail_member(block, di, i);
  }
  add_tag_attr(block, di, tag.c_str());

  const int ti = block->count;
  gco_slot& ts = block->slots[ti];
  // A unit 3x3 matrix followed by three zero offsets: the instance shows the members where they
  // were built.
  static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  ts.header = create_entity_header(600, GCO_DITTO, 0, 'm', 'y', 'y', 'n');
  ts.record = create_ditto(2710, di, 1.0, identity);
  if (!ts.header || !ts.record) {
    free_entity_header(&ts.header);
    gco::ditto* t = static_cast<gco::ditto*>(ts.record);
    free_ditto(&t);
    ts.record = nullptr;
    progress_error("Memory allocation error b\n");
    // The detail added above stays in the block when the ditto cannot be made.
    return -1;
  }
  ts.id = 0;
  block->count = ti + 1;
  add_tag_attr(block, ti, tag.c_str());
  return 0;
}

}  // namespace

// Returns 1 when the procedure file is missing, which lets a caller tell that from the -1 of a
// failure. Outside library mode a shape that fails is reported and counted, yet the result is
// still 0.
int create_procedure_file_shape(const char* stock, const char* procedure_path, gco_block* block,
                                int nline_count, int value_count, double values[20],
                                double figure_units) {
  if (!block || !values || !procedure_path) return -1;
  const char* stock_text = stock ? stock : "";
  // Factors that are zero or negative fall back to 1.0, since both are used as divisors below.
  const double fig = figure_units > 0.0 ? figure_units : 1.0;
  const double cur = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  // The units the values are held in between steps 1 and 3 when they come from the parameter file,
  // or when there are route lines.
  const double part_units = nline_count != 0 ? fig : cur;
  int scaled = value_count < kStockParameterCount ? value_count : kStockParameterCount;
  // A negative count gives no scaling and no reading of the parameter file: the values are used as
  // the caller left them.
  if (scaled < 0) scaled = 0;

  // 1. the values
  if (value_count != 0) {
    // Works on the caller's array, so a second call needs fresh values. With route lines, 50.8 at
    // a figure factor of 25.4 becomes 2.0 here, and step 3 turns it into 50.8 again for a
    // procedure file in MM.
    for (int i = 0; i < scaled; ++i) values[i] *= 1.0 / fig;
  } else {
    int n = 0;
    double file_units = cur;
    if (read_parameter_values(plant_design_files.parameter_file.c_str(), stock_text, values, &n,
                              &file_units) != 0)
      return -1;
    // A 2 from a file in IN, with part units of 1.0, becomes 50.8; a procedure file in CM then
    // sees 5.08. Only the n values read are scaled, as the -1 marks after them must stay exact.
    for (int i = 0; i < n; ++i) values[i] *= file_units / part_units;
    scaled = n;
  }

  // 2. the procedure file
  if (util_file_missing(procedure_path)) {
    progress_error("Warning - Procedure File %s not found\n", procedure_path);
    return 1;
  }
  file_closer fc;
  fc.f = std::fopen(procedure_path, "r");
  if (!fc.f) return 0;
  std::string line;
  if (read_line(fc.f, line, kFileLineMax) != 0) {
    progress_error("Error reading units text from %s\n", procedure_path);
    return -1;
  }
  progress_info("Information - Opened Procedure File %s\n", procedure_path);
  while (blank_or_comment(line)) {
    if (read_line(fc.f, line, kFileLineMax) != 0) {
      progress_error("Error reading blank/comment text lines from %s\n", procedure_path);
      return -1;
    }
  }

  // 3. the units line; without a word the current factor stays
  double unit_size = cur;
  // The first line that is neither blank nor comment is spent as the units line whatever it says,
  // so a procedure file cannot start with a shape.
  read_units_line(line, &unit_size);
  for (int i = 0; i < scaled; ++i) values[i] *= part_units / unit_size;

  // 4. the section
  const bool library = read_options.plant_library_kind == 1 || read_options.plant_library_kind == 2;
  const bool name_set = read_options.parameter_section_set && !read_options.parameter_section.empty();
  const std::string& wanted = read_options.parameter_section;
  std::string section = "default";
  bool first_only = false;
  if (!name_set) {
    // With no section asked for, reading starts right after the units line. Library parts then go
    // on through the later sections, while other parts stop after the first.
    if (read_line(fc.f, line, kFileLineMax) != 0) line.clear();
  } else if (wanted == "default" || wanted == "DEFAULT") {
    section = wanted;
    first_only = true;
    if (read_line(fc.f, line, kFileLineMax) != 0) line.clear();
  } else {
    section = wanted;
    first_only = true;
    bool first = true, found = false;
    for (;;) {
      if (read_line(fc.f, line, kFileLineMax) != 0) {
        if (first) {
          progress_error("Error create_procedure_file_shape reading to named section\n");
          return -1;
        }
        break;
      }
      first = false;
      // Only the file's side is lowered, so the wanted name must be in lower case. The whole line
      // has to be equal, trailing blanks included.
      if (lower(line) == wanted) {
        found = true;
        break;
      }
    }
    if (!found) {
      progress_info("Warning - Section %s not found in Procedure File %s\n", wanted.c_str(),
                    procedure_path);
      return -1;
    }
    if (read_line(fc.f, line, kFileLineMax) != 0) line.clear();
  }

  // 5-6. the sections
  int errors = 0;
  for (;;) {
    const int first_new = block->count;
    // One placement serves all the shapes of a section and is handed to them through a pointer. It
    // starts afresh with each section.
    shape_placement place;
    bool at_end = false;
    for (;;) {
      if (blank_or_comment(line)) {
        // This also handles the empty line that a definition leaves at the end of the file: the
        // read fails again and sets at_end.
        if (read_line(fc.f, line, kFileLineMax) != 0) {
          line.clear();
          at_end = true;
          break;
        }
        continue;
      }
      std::string text = lower(line);
      const size_t eq = text.find('=');
      // Any line that does not begin with exactly "shape=" ends the section. It stays in line,
      // where it may serve as the heading of the next one.
      if (eq == std::string::npos || text.compare(0, eq, "shape") != 0 || eq != 5) break;
      const size_t comma = text.find(',', eq + 1);
      std::string word;
      for (size_t i = eq + 1; i < text.size() && i < comma; ++i)
        if (text[i] != ' ') word.push_back(text[i]);
      progress_info("SHAPE = %s\n", word.c_str());
      std::string keys;
      const size_t after = comma == std::string::npos ? text.size() : comma + 1;
      // Hands over the lowered text, because the token stream lowers the "+" lines only.
      line = text;
      // Has to run before the word is checked. It is what moves line past the definition;
      // otherwise an unknown shape would be met again on every round.
      const int expanded = expand_shape_definition(fc.f, values, line, after, keys);
      // Only a notice: the shape is still tried, with -1.000000 in place of each missing value.
      if (expanded == -1)
        progress_info("Insufficient parameters supplied for this shape definition\n");
      shape_row* row = word.size() <= 9 ? find_shape_row(word) : nullptr;
      if (!row) {
        progress_error("Error - Shape %s not yet supported\n", word.c_str());
        ++errors;
        continue;
      }
      if (expanded == -2) {
        // A definition longer than its buffer is not built from a part of it.
        progress_error("Error - shape definition longer than 511 characters\n");
        progress_error("Unable to create a %s for STOCKNO %s\n", row->label, stock_text);
        ++errors;
        continue;
      }
      // Builders take a writable, NUL-ended buffer, so each gets a copy that lives until the call
      // is over.
      std::vector<char> buffer(keys.begin(), keys.end());
      buffer.push_back('\0');
      shape_call call;
      call.block = block;
      call.keywords = buffer.data();
      call.unit_size = unit_size;
      call.place = &place;
      call.nline_count = nline_count;
      call.figure_units = fig;
      if (row->current(call) != 0) {
        progress_error("Unable to create a %s for STOCKNO %s\n", row->label, stock_text);
        ++errors;
      }
    }

    // Checked at the end of the section, so that all its faulty shapes are reported together. What
    // was built before stays in the block.
    if (library && errors > 0) {
      progress_error("Error - %d Library part shape errors found\n", errors);
      return -1;
    }
    for (int i = first_new; i < block->count; ++i) {
      const gco_slot& s = block->slots[i];
      if (s.id >= 0 && s.header && s.header->type == GCO_BSOLID)
        add_int_attribute_u(block, i, 121213, "QV_GCO_GENERATED_ENT", 0);
    }
    // A section that added nothing gets no detail. For stock number AB1 the default section is
    // tagged "AB1", and a section named flange "AB1_flange".
    if (library && block->count > first_new) {
      std::string tag = stock_text;
      if (section != "default" && section != "DEFAULT") tag += "_" + section;
      if (add_section_detail(block, first_new, tag) != 0) return -1;
    }
    if (library && !name_set && !first_only && !at_end && !blank_or_comment(line)) {
      std::string next = lower(line);
      const size_t eq = next.find('=');
      // The section name is the heading up to its '=', or the whole line when there is none.
      if (eq != std::string::npos) next.resize(eq);
      section = next;
      if (read_line(fc.f, line, kFileLineMax) != 0) line.clear();
      continue;
    }
    return 0;
  }
}

// ---- plant design files ----------------------------------------------------------------

int read_plant_config_file(const char* path, int library_mode) {
  if (!path || util_file_missing(path)) {
    progress_error("Error - Given Config File does not exist: %s\n", path ? path : "");
    return -1;
  }
  file_closer fc;
  fc.f = std::fopen(path, "r");
  if (!fc.f) {
    progress_error("Error - Unable to open given Config File: %s\n", path);
    return -1;
  }
  const char* word = library_mode == 2 ? "HVAC" : "PIPING";
  std::string line;
  if (read_line(fc.f, line, kConfigLineMax) != 0) {
    progress_error("Error - Unable to read given Config File: %s\n", path);
    return -1;
  }
  // The heading must fill the line exactly, in upper case. Library modes other than 2 use the
  // PIPING data.
  while (line != word) {
    if (read_line(fc.f, line, kConfigLineMax) != 0) {
      progress_error("Error - Unable to locate %s data in Config File: %s\n", word, path);
      return -1;
    }
  }
  // Collected here first, so a file that ends too early leaves plant_design_files unchanged.
  std::string v[5];
  for (int i = 0; i < 5;) {
    if (read_line(fc.f, line, kConfigLineMax) != 0) {
      progress_error("Error - Data missing from Config File: %s\n", path);
      return -1;
    }
    // '#' marks a comment in this file, where procedure files use '*'. Skipped lines do not count
    // towards the five, whose order is fixed.
    if (line.empty() || line[0] == '#') continue;
    v[i++] = slashes(line);
  }
  plant_design_files.directories_file = v[0];
  plant_design_files.aec_hvac_dir = v[1];
  plant_design_files.spec_files_dir = v[2];
  plant_design_files.spec_root = v[3];
  plant_design_files.parameter_file = v[4];
  progress_info("Data successfully retrieved from Config File: %s\n", path);
  return 0;
}

namespace {

std::string subrecord_name(const unsigned char* data, int words, int length_word) {
  if (length_word >= words) return "";
  // This word holds the character count and each word after it one character in its low byte. The
  // count is cut to 254 and to the words that are there, so a short record is not read past its
  // end.
  int n = rezur_be16(data + 2 * length_word);
  if (n > 254) n = 254;
  if (n > words - length_word - 1) n = words - length_word - 1;
  std::string name = "/";
  for (int i = 0; i < n; ++i) {
    const int code = rezur_be16(data + 2 * (length_word + 1 + i)) & 0xff;
    if (code == 0) break;
    char c = static_cast<char>(code);
    // Turns the stored name into a path: "PLANT.DIRS" becomes "/plant/dirs". An empty name gives
    // "/".
    if (c == '.' || c == '\\') c = '/';
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return name;
}

}  // namespace

int decode_plant_design_subrecord(const unsigned char* data, int words, std::string& directories,
                                  std::string& parameters) {
  // Only a record whose first word is 21 is accepted; for others both names keep what they held.
  if (!data || words < 1 || rezur_be16(data) != 21) return 1;
  directories = subrecord_name(data, words, 68);
  parameters = subrecord_name(data, words, 150);
  return 0;
}

// Goes through the records until one decodes. Returns 0 when found, 1 when the search gives no
// further record, and -1 when a record cannot be read.
int find_plant_design_subrecord(std::string& directories, std::string& parameters) {
  int found = 0, len = 0, status = 0;
  if (rd_find_record_4x(-4000, &found, &len, &status) != 0) return 1;
  for (;;) {
    if (len > 0) {
      // len counts 16-bit words, hence two bytes for each.
      std::vector<unsigned char> buf(2 * static_cast<size_t>(len));
      int n = 0;
      if (read_rezur_file_block(1, len, buf.data(), &n, &status) != 0) return -1;
      if (decode_plant_design_subrecord(buf.data(), n, directories, parameters) == 0) return 0;
    }
    if (rd_find_record_4x(4000, &found, &len, &status) != 0) return 1;
  }
}

namespace {

std::vector<std::string> split_blank(const std::string& line) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    size_t e = p;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
    if (e > p) words.push_back(line.substr(p, e - p));
    p = e;
  }
  return words;
}

}  // namespace

int read_plant_directories_file(const char* path, bool absolute_name, const search_path_list& list) {
  progress_info("Checking for Parameter file record in Directories file %s\n", path ? path : "");
  file_closer fc;
  fc.f = path ? std::fopen(path, "r") : nullptr;
  if (!fc.f) {
    progress_error("Error - failed to open directories file %s\n", path ? path : "");
    // Not a failure for the caller: the look-up goes on with the parameter file it has already set
    // for the layers.
    return 0;
  }
  std::string line;
  int rc = read_line(fc.f, line, kConfigLineMax);
  if (rc != 0) {
    progress_error("Error %d reading text from directories file %s\n", rc, path);
    return -1;
  }
  // Indexed by layer number, 1 to 255. A table that already has its size is kept, so layers that
  // no line names stay with the file set before.
  if (plant_design_files.layer_parameter_files.size() != 256)
    plant_design_files.layer_parameter_files.assign(256, std::string());
  do {
    const std::vector<std::string> w = split_blank(line);
    // In a do-while loop, continue goes to the condition, so the next line is read even for a
    // skipped one.
    if (w.empty()) continue;
    if (w[0] == "SPEC") {
      if (w.size() < 2) {
        progress_error("ERROR - no SPEC file name token defined\n");
        continue;
      }
      // The last character of the word is dropped. With a relative name and aec_hvac_dir "/lib",
      // "PLANT.SPECS*" gives the folder "/plant/specs/_bcd/" and, cut at the first "spec", the
      // root "/lib/plant/".
      std::string folder = w[1].substr(0, w[1].size() - 1);
      for (char& c : folder)
        if (c == '.' || c == '\\') c = '/';
      folder = "/" + folder + "/";
      if (!absolute_name) folder += "_bcd/";
      folder = lower(folder);
      plant_design_files.spec_files_dir = folder;
      std::string root = plant_design_files.aec_hvac_dir + folder;
      const size_t k = root.find("spec");
      if (k != std::string::npos) root.resize(k);
      plant_design_files.spec_root = root;
    } else if (w[0].compare(0, 6, "LAYER/") == 0) {
      size_t next = 1;
      // In "LAYER/1-10 file" the range is attached and the file is word 1. In "LAYER/ 1-10 file"
      // the range is word 1 and the file word 2, which next keeps track of.
      std::string ranges = w[0].substr(6);
      if (ranges.empty()) {
        progress_warn("Warning - no LAYER numbers found. Expected LAYERS/mm-nn\n");
        ranges = next < w.size() ? w[next++] : "";
      }
      if (next >= w.size()) {
        progress_error("ERROR - no LAYER/ file name token defined\n");
        continue;
      }
      std::string found;
      if (find_file_in_search_path(w[next].c_str(), list, found) != 1) {
        progress_error("Error - Unable to find Parameter File %s\n", w[next].c_str());
        // A missing parameter file ends the reading, whereas a range that cannot be parsed costs
        // only its own line.
        return -1;
      }
      int count = 0;
      std::vector<int> layers;
      if (parse_layer_list(ranges.c_str(), &count, layers) != 0) {
        progress_error("Error interpreting layers string %s\n", ranges.c_str());
        continue;
      }
      for (int i = 0; i < count && i < static_cast<int>(layers.size()); ++i) {
        const int layer = layers[i];
        if (layer >= 1 && layer <= 255)
          plant_design_files.layer_parameter_files[layer] = found;
        else
          progress_error("Error LAYER/%s lays[%d] out of range = %d\n", ranges.c_str(), i, layer);
      }
      progress_info("NFIGS on LAYER/%s will use parameter file %s\n", ranges.c_str(), found.c_str());
    }
  } while (read_line(fc.f, line, kConfigLineMax) == 0);
  return 0;
}

namespace {

bool regular_file(const std::string& path) { return util_file_missing(path.c_str()) == 0; }

std::string join(const std::string& folder, const std::string& name) {
  std::string f = slashes(folder);
  while (!f.empty() && f.back() == '/') f.pop_back();
  // Adds no slash of its own, so name must begin with one: "/lib/" and "/plant/dirs" give
  // "/lib/plant/dirs".
  return f + name;
}

}  // namespace

// Tries the configuration file in library mode, and otherwise takes the names from the part and
// searches for them along the search path. Returns 0 at once when procedural solids are off or the
// directories file is already known.
int plant_design_files_lookup() {
  plant_design_state& st = plant_design_files;
  if (read_options.procedural_sols == 0 || !st.directories_file.empty()) return 0;
  const int mode = read_options.plant_library_kind;
  if ((mode == 1 || mode == 2) && read_options.plant_config_file_set &&
      !read_options.plant_config_file.empty())
    return read_plant_config_file(read_options.plant_config_file.c_str(), mode);

  if (!st.layers_cleared) {
    st.layer_parameter_files.assign(256, std::string());
    st.layers_cleared = true;
  }
  search_path_list list;
  if (get_search_paths("QV_REZUR_SEARCH_PATH", list) <= 0 || list.paths.empty()) return -1;

  std::string dirs, params;
  const int sub = find_plant_design_subrecord(dirs, params);
  if (sub < 0) return -1;
  bool default_name = false;
  if (sub == 0) {
    progress_info("Directories File name found in PPE name %s\n", dirs.c_str());
    st.parameter_file = params;
    progress_info("Parameters File name found in PPE name %s\n", params.c_str());
  } else {
    progress_info("INFO - Unable to find Plant Design Subrecord in Rezur Part\n");
    if (!st.parameter_file.empty()) {
      progress_debug("DEBUG - Using current parameter file %s\n", st.parameter_file.c_str());
      return -1;
    }
    // Written in the form subrecord_name gives, with '/' for '.', so that the steps below treat it
    // like a name from the part.
    st.parameter_file = "/plant/parameters";
    default_name = true;
    dirs.clear();
    progress_info("INFO - Using default Parameter file plant.parameters\n");
  }

  // An absolute name ("/=root/...") loses its root component; others have a _bcd form.
  auto drop_root = [](std::string& name) {
    const size_t k = name.find('/', 1);
    // "/=root/plant/parameters" becomes "/plant/parameters"; a name with no second '/' becomes
    // empty.
    name = k == std::string::npos ? std::string() : name.substr(k);
  };
  std::string pname = st.parameter_file;
  std::string bcd;
  const bool p_absolute = pname.size() > 1 && pname[1] == '=';
  if (p_absolute) {
    drop_root(pname);
    progress_debug("DEBUG Parameter file name is an absolute path\n");
  } else {
    const size_t k = pname.rfind('/');
    // "/plant/parameters" gives "/plant/_bcd/parameters".
    bcd = pname.substr(0, k + 1) + "_bcd" + pname.substr(k);
  }
  progress_debug("DEBUG Parameter file name now set to %s\n", pname.c_str());
  if (!p_absolute) progress_debug("DEBUG Parameter file with _bcd name now set to %s\n", bcd.c_str());

  bool d_absolute = false;
  // "/" is what an empty name in the subrecord decodes to, so it counts as no name.
  if (!dirs.empty() && dirs != "/") {
    progress_debug("DEBUG Locating directories file\n");
    d_absolute = dirs.size() > 1 && dirs[1] == '=';
    if (d_absolute) drop_root(dirs);
    for (const std::string& folder : list.paths) {
      const std::string candidate = join(folder, dirs);
      if (regular_file(candidate)) {
        st.directories_file = candidate;
        // The folder is kept along with the file, because the SPEC line of the directories file
        // builds its root from it.
        st.aec_hvac_dir = slashes(folder);
        progress_info("Directories File located at %s\n", candidate.c_str());
        progress_debug("DEBUG aec_hvac_dir set to %s\n", st.aec_hvac_dir.c_str());
        break;
      }
    }
    if (st.directories_file.empty()) progress_info("Unable to find Directories File in search path\n");
  }

  progress_debug("DEBUG scanning REZUR search path to find file %s\n", pname.c_str());
  std::string found;
  for (const std::string& folder : list.paths) {
    // Both forms are tried in one folder before the next, so the order of the search path
    // outweighs the form of the name. An absolute name has no second form.
    std::string tries[2] = {join(folder, pname), p_absolute ? std::string() : join(folder, bcd)};
    for (const std::string& t : tries) {
      if (t.empty()) continue;
      progress_debug("DEBUG checking file %s\n", t.c_str());
      if (regular_file(t)) {
        found = t;
        break;
      }
    }
    if (!found.empty()) break;
  }
  if (found.empty()) {
    if (default_name)
      progress_error("Error - Unable to find Default Parameter File in search path\n");
    else
      progress_error("Error - Unable to find Parameter File or Directories File in search path\n");
    return -1;
  }
  st.parameter_file = found;
  progress_info("Parameters File located at %s\n", found.c_str());
  // Must come before the directories file is read: all layers start with this file, and LAYER/
  // lines then replace it for the layers they name.
  st.layer_parameter_files.assign(256, found);
  if (st.directories_file.empty()) return 0;
  return read_plant_directories_file(st.directories_file.c_str(), d_absolute, list) < 0 ? -1 : 0;
}
