// The mask file: which entity classes and layers a run reads and writes, and its table.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"

// Keeps the on/off state of entity classes and layers and fills it from a text file of ON and OFF
// lines. A reader first sets its defaults, then applies the file piece by piece, so a later line
// overrides an earlier one. Each piece is split into word positions: the first word gives the
// state, the second picks what receives it. The two arrays are shared by the readers, so
// print_mask_table shows what the last one left. read_mask_file also takes drawing and blank
// settings into read_options, while the dresk reader passes its words to the table-driven
// apply_class_mask_line.
std::array<int, 34> entity_mask;
// Indexed by layer number from 0; 1 is on, 0 is off.
std::array<int, kMaskLayers> layer_mask;

namespace {

constexpr size_t kDrawingNameMax = 80;

// The word begins with the first n letters of kw, all capitals or all small letters.
bool word_is(const std::string& w, const char* kw, size_t n) {
  if (w.size() < n) return false;
  bool caps = true, small = true;
  for (size_t i = 0; i < n; ++i) {
    char k = kw[i];
    char lk = (k >= 'A' && k <= 'Z') ? static_cast<char>(k - 'A' + 'a') : k;
    if (w[i] != k) caps = false;
    if (w[i] != lk) small = false;
  }
  // One case must hold for all n letters: with "POI", both "POINT" and "point" match but "Point"
  // does not. Letters after the first n are not looked at.
  return caps || small;
}

// Entries above MASK_GROUP keep their values.
void set_all_entities(int state) {
  for (int i = 0; i <= MASK_GROUP; ++i) entity_mask[i] = state;
}

void set_all_layers(int state) { layer_mask.fill(state); }

// One piece of the file. The piece always ends in a line end here, so the last word
// loses only its line end, never a real character.
void apply_mask_line(std::string line) {
  // The added line end also keeps a one-character last word: "5" alone would be dropped by
  // util_split_words, while "5\n" has length 2, is kept, and is trimmed back to "5" below.
  if (line.empty() || line.back() != '\n') line += '\n';
  std::vector<int> starts, lengths;
  int n = util_split_words(line, starts, lengths);
  if (n < 2) return;
  int& last = lengths[n - 1];
  // The line feed goes first, then a carriage return, so files with either kind of line end give
  // the same last word.
  if (last > 0 && line[starts[n - 1] + last - 1] == '\n') --last;
  if (last > 0 && line[starts[n - 1] + last - 1] == '\r') --last;

  std::string first, second, third;
  util_copy_token(0, starts, lengths, line, first);
  util_copy_token(1, starts, lengths, line, second);
  if (n >= 3) util_copy_token(2, starts, lengths, line, third);

  int state;
  // Only the beginning counts, in one case throughout, so "On" is refused. An empty first word
  // compares unequal to both and the line is ignored.
  if (first.compare(0, 2, "ON") == 0 || first.compare(0, 2, "on") == 0)
    state = 1;
  else if (first.compare(0, 3, "OFF") == 0 || first.compare(0, 3, "off") == 0)
    state = 0;
  else
    return;

  if (word_is(second, "ALL", 3)) {
    if (n == 2) {
      // A bare ALL reaches the layers too: after "OFF ALL", "ON POINT" brings points back but
      // leaves the layers off. "OFF ALL ENT" followed by "ON POINT" keeps the layers as they were.
      set_all_entities(state);
      set_all_layers(state);
    } else if (word_is(third, "ENT", 3)) {
      set_all_entities(state);
    } else if (word_is(third, "LAY", 3)) {
      set_all_layers(state);
    } else if (word_is(third, "DRA", 3)) {
      // draft_mode is 2 when drawings are switched on without a name, 1 when a name is given, and
      // 0 when off.
      read_options.draft_mode = state ? 2 : 0;
    }
  } else if (word_is(second, "LAY", 3)) {
    if (n < 3) return;
    std::vector<int> flags(kMaskLayers);
    // Parses from the third word to the end of the piece, so several numbers and ranges may
    // follow. "OFF LAYER 10-12 20" clears layers 10, 11, 12 and 20 and leaves the others as
    // earlier lines set them.
    parse_number_ranges(line.c_str() + starts[2], kMaskLayers, flags.data());
    for (int i = 0; i < kMaskLayers; ++i)
      if (flags[i]) layer_mask[i] = state;
  } else if (word_is(second, "POI", 3)) {
    entity_mask[MASK_POINT] = state;
  } else if (word_is(second, "LIN", 3)) {
    entity_mask[MASK_LINE] = state;
  } else if (word_is(second, "ARC", 3)) {
    entity_mask[MASK_ARC] = state;
  } else if (word_is(second, "CON", 3)) {
    entity_mask[MASK_CONIC] = state;
  } else if (word_is(second, "CUR", 3)) {
    entity_mask[MASK_CURVE] = state;
  } else if (word_is(second, "SUR", 3)) {
    entity_mask[MASK_SURFACE] = state;
  } else if (word_is(second, "FAC", 3)) {
    entity_mask[MASK_FACE] = state;
  } else if (word_is(second, "SOL", 3)) {
    entity_mask[MASK_SOLID] = state;
  } else if (word_is(second, "DRA", 3)) {
    if (n == 2) {
      read_options.draft_mode = state ? 2 : 0;
    } else {
      // The name runs from the third word to the end of the last one, taken from the line itself,
      // so blanks inside a drawing name survive.
      size_t begin = static_cast<size_t>(starts[2]);
      size_t end = static_cast<size_t>(starts[n - 1] + lengths[n - 1]);
      std::string name = end > begin ? line.substr(begin, end - begin) : std::string();
      if (name.size() > kDrawingNameMax) name.resize(kDrawingNameMax);
      // The name is stored for OFF as well; only draft_mode tells whether it applies.
      read_options.draft_name = name;
      read_options.draft_mode = state ? 1 : 0;
    }
  } else if (word_is(second, "DIM", 3)) {
    entity_mask[MASK_DIMENSION] = state;
  } else if (word_is(second, "TEXT", 4)) {
    entity_mask[MASK_TEXT] = state;
  } else if (word_is(second, "AXI", 3)) {
    entity_mask[MASK_AXIS] = state;
  } else if (word_is(second, "BLANK", 5)) {
    // Goes to read_options, not to entity_mask, so reset_masks does not put it back.
    read_options.read_blank = state;
  }
}

}  // namespace

// Everything is on except axes. The drawing entry is taken from read_options.draft_mode, so that
// option must be set before this is called.
void reset_masks() {
  entity_mask.fill(1);
  entity_mask[MASK_AXIS] = 0;
  entity_mask[MASK_DRAW] = read_options.draft_mode > 0 ? 1 : 0;
  entity_mask[MASK_FILE_GIVEN] = 0;
  layer_mask.fill(1);
}

// Returns the number of words as start and length pairs into line, which must stay unchanged while
// they are used.
int util_split_words(const std::string& line, std::vector<int>& starts, std::vector<int>& lengths) {
  starts.clear();
  lengths.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    size_t len = end - pos;
    // A one-character run gives no word, but an empty run between two blanks gives a word of
    // length 0. "ON  ALL" with two blanks thus yields "ON", "" and "ALL", and the second word is
    // the empty one.
    if (len != 1) {
      starts.push_back(static_cast<int>(pos));
      lengths.push_back(static_cast<int>(len));
    }
    pos = end + 1;
  }
  return static_cast<int>(starts.size());
}

// out is emptied first, so after a -1 it holds no text from an earlier call.
int util_copy_token(int index, const std::vector<int>& starts, const std::vector<int>& lengths,
                    const std::string& line, std::string& out) {
  out.clear();
  if (index < 0 || static_cast<size_t>(index) >= starts.size() || starts.size() != lengths.size())
    return -1;
  size_t start = static_cast<size_t>(starts[index]);
  size_t len = static_cast<size_t>(lengths[index]);
  // A start equal to the line's size is accepted and gives an empty word; beyond it substr would
  // throw.
  if (start > line.size()) return -1;
  out = line.substr(start, len);
  return 0;
}

// Sets flags[i] to 1 for the numbers and ranges named in text and to 0 elsewhere. Characters that
// belong to neither are skipped, so blanks and commas both separate: "3-5, 9" marks 3, 4, 5 and 9.
// A null text leaves all flags 0.
void parse_number_ranges(const char* text, int count, int* flags) {
  if (!flags || count <= 0) return;
  std::memset(flags, 0, sizeof(int) * static_cast<size_t>(count));
  if (!text) return;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  auto read_number = [&](const char*& p) {
    long v = 0;
    while (is_digit(*p)) {
      // Further digits of a very long number are dropped but still consumed, so the scan goes on
      // behind the whole number.
      if (v < 1000000000L) v = v * 10 + (*p - '0');
      ++p;
    }
    return v;
  };
  auto mark = [&](long from, long to) {
    // A descending range such as "9-3" marks nothing. Others are clipped to the array: with count
    // 10, "8-20" marks 8 and 9, and a lone 12 marks nothing.
    if (to < from) return;
    if (from < 0) from = 0;
    if (to > count - 1) to = count - 1;
    for (long i = from; i <= to; ++i) flags[i] = 1;
  };
  const char* p = text;
  while (*p) {
    if (!is_digit(*p)) {
      ++p;
      continue;
    }
    long first = read_number(p);
    // Looks ahead with q so that p stays right behind the number when no dash follows. Blanks
    // around the dash are allowed: "3 - 5" is the same range as "3-5".
    const char* q = p;
    while (*q == ' ' || *q == '\t') ++q;
    if (*q == '-') {
      ++q;
      while (*q == ' ' || *q == '\t') ++q;
      if (is_digit(*q)) {
        long second = read_number(q);
        mark(first, second);
        p = q;
        continue;
      }
      // A dash without a second number is passed over and the first number counts alone: "7-"
      // marks 7.
      p = q;
    }
    mark(first, first);
  }
}

// Returns 0 when the file was applied or no name was given, and -1 when it cannot be opened; in
// that last case the defaults of reset_masks stay in force.
int read_mask_file(const std::string& mask_file_name) {
  reset_masks();
  if (mask_file_name.empty()) return 0;
  FILE* file = std::fopen(mask_file_name.c_str(), "r");
  if (!file) {
    std::printf("    Mask file defined - cannot be opened => %s\n", mask_file_name.c_str());
    std::fflush(stdout);
    return -1;
  }
  // Set only after the file has opened, so a failed open leaves it 0.
  entity_mask[MASK_FILE_GIVEN] = 1;
  // fgets delivers at most 79 characters, so the rest of a longer line is applied as a line of its
  // own and has no effect unless it begins with ON or OFF.
  char buf[80];
  while (std::fgets(buf, sizeof buf, file)) apply_mask_line(buf);
  std::fclose(file);
  // Drawing lines change draft_mode only, so the entry is derived again here, replacing whatever
  // an ALL line may have written to it.
  entity_mask[MASK_DRAW] = read_options.draft_mode > 0 ? 1 : 0;
  return 0;
}

namespace {

// flag is the index into entity_mask; format takes one string, the state from on_off.
struct mask_row {
  int flag;
  const char* format;
};

constexpr mask_row kMaskRows[] = {
    {1, "| Point         | %s                |                                  |\n"},
    {2, "| Line          | %s                |                                  |\n"},
    {3, "| Arc           | %s                |                                  |\n"},
    {4, "| Conic         | %s                |                                  |\n"},
    {5, "| Curve         | %s                |                                  |\n"},
    {31, "| Comp_crv      | %s                |                                  |\n"},
    {6, "| Surface       | %s                |                                  |\n"},
    {7, "| Face          | %s                |                                  |\n"},
    {8, "| Solid         | %s                |                                  |\n"},
    {9, "| Csg           | %s                |                                  |\n"},
    {10, "| Axis          | %s                |                                  |\n"},
    {11, "| Brep          | %s                |                                  |\n"},
    {12, "| Dpoint        | %s                |                                  |\n"},
    {13, "| Dline         | %s                |                                  |\n"},
    {14, "| Dcircle       | %s                |                                  |\n"},
    {15, "| Daxis         | %s                |                                  |\n"},
    {16, "| Dellipse      | %s                |                                  |\n"},
    {17, "| Dparabola     | %s                |                                  |\n"},
    {18, "| Dhyperbola    | %s                |                                  |\n"},
    {19, "| Pipe          | %s                |                                  |\n"},
    {20, "| Draw          | %s                |                                  |\n"},
    {21, "| View          | %s                |                                  |\n"},
    {22, "| Isol          | %s                |                                  |\n"},
    {23, "| Dcurve        | %s                |                                  |\n"},
    {24, "| Dimension     | %s                |                                  |\n"},
    {25, "| Dtext         | %s                |                                  |\n"},
    {26, "| Text          | %s                |                                  |\n"},
    {27, "| Skin          | %s                |                                  |\n"},
    {28, "| CST           | %s                |                                  |\n"},
    {29, "| GPR           | %s                |                                  |\n"},
    {30, "| STR           | %s                |                                  |\n"},
    {31, "| COMP_CRV      | %s                |                                  |\n"},
    {32, "| GROUP         | %s                |                                  |\n"},
};

// Both words are three characters wide, which keeps the table's right border aligned.
const char* on_off(int flag) { return flag ? "ON " : "OFF"; }

// Reads value as bits, each with a row of its own: 1 plain, 2 B-spline, 4 NURBS. A value of 5
// prints the plain and the NURBS row; 0 prints a single OFF row.
void print_curve_rows(int value, bool curve) {
  if (value == 0) {
    if (curve)
      progress_option("| Curve         | %s                |                                  |\n", "OFF");
    else
      progress_option("| Surface       | %s                |                                  |\n", "OFF");
    return;
  }
  if (value & 1) {
    if (curve)
      progress_option("| Curve         | ON                 |                                  |\n");
    else
      progress_option("| Surface       | ON                 |                                  |\n");
  }
  if (value & 2) {
    if (curve)
      progress_option("| Bspline curve | ON                 |                                  |\n");
    else
      progress_option("| Bspline surf  | ON                 |                                  |\n");
  }
  if (value & 4) {
    if (curve)
      progress_option("| Nurbs curve   | ON                 |                                  |\n");
    else
      progress_option("| Nurbs surface | ON                 |                                  |\n");
  }
}

}  // namespace

void print_mask_table() {
  progress_option("+-Mask-Entity---+-Mask-State---------+----------------------------------+\n");
  for (const mask_row& row : kMaskRows) {
    if (row.flag == MASK_CURVE || row.flag == MASK_SURFACE)
      print_curve_rows(entity_mask[row.flag], row.flag == MASK_CURVE);
    else
      progress_option(row.format, on_off(entity_mask[row.flag]));
  }
  progress_option("+---------------+--------------------+----------------------------------+\n");
  // The layer part is printed only for print_mask 2.
  if (run_options.print_mask != 2) return;

  for (int j = 0; j < kMaskLayers; j += 25) {
    std::string cells;
    for (int k = 0; k < 25; ++k) {
      // Each layer takes two characters, a separator and its digit, with a dot before every fifth
      // layer after the first five. The 25 cells make 50 characters, which with the five blanks in
      // the format fill the table's width.
      cells += (k == 5 || k == 10 || k == 15 || k == 20) ? '.' : ' ';
      int layer = j + k;
      // Positions past the last layer are filled with a blank, so a short last row keeps its
      // width.
      cells += layer < kMaskLayers ? static_cast<char>('0' + (layer_mask[layer] ? 1 : 0)) : ' ';
    }
    progress_option("| Layer %3d-%3d |%s     |\n", j, j + 25, cells.c_str());
  }
  progress_option("+---------------+--------------------+----------------------------------+\n");
}

// ---- dresk's mask file ----

namespace {

// dresk's word scan: a one-character run is passed over by one position only, so the
// blank behind it starts an empty word; a word reaching the end of the piece loses its
// last character (the line end). Kept as old mask files were read.
void split_mask_words_dresk(const std::string& line, std::vector<int>& starts,
                            std::vector<int>& lengths) {
  starts.clear();
  lengths.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = pos;
    while (end < line.size() && line[end] != ' ') ++end;
    size_t len = end - pos;
    if (len == 1) {
      // Steps onto the blank, which the next pass records as an empty word: "ON A POI\n" gives
      // "ON", "" and "POI", so the second word is empty and the line changes nothing.
      ++pos;
      continue;
    }
    if (end >= line.size() && len > 0) --len;
    starts.push_back(static_cast<int>(pos));
    lengths.push_back(static_cast<int>(len));
    pos = end + 1;
  }
}

void apply_mask_line_dresk(const std::string& line) {
  std::vector<int> starts, lengths;
  split_mask_words_dresk(line, starts, lengths);
  // SOL switches the solid and the Brep entry together; a later BRE line can still set the Brep
  // entry alone.
  static constexpr mask_class_word kClasses[] = {
      {"POI", MASK_POINT, 0}, {"LIN", MASK_LINE, 0},    {"ARC", MASK_ARC, 0},
      {"CON", MASK_CONIC, 0}, {"CUR", MASK_CURVE, 0},   {"SUR", MASK_SURFACE, 0},
      {"FAC", MASK_FACE, 0},  {"SOL", MASK_SOLID, MASK_BREP}, {"BRE", MASK_BREP, 0},
      {"AXI", MASK_AXIS, 0}};
  apply_class_mask_line(line, starts, lengths, kClasses, std::size(kClasses));
}

}  // namespace

// Applies one line whose words the caller has already split, so callers with different word scans
// share the same rules. A line end left in the last word does no harm: keywords are compared by
// their first letters and the number scan skips it.
void apply_class_mask_line(const std::string& line, const std::vector<int>& starts,
                           const std::vector<int>& lengths, const mask_class_word* classes,
                           size_t nclasses) {
  const int n = static_cast<int>(starts.size());
  if (n < 2) return;
  std::string first, second, third;
  util_copy_token(0, starts, lengths, line, first);
  util_copy_token(1, starts, lengths, line, second);
  if (n >= 3) util_copy_token(2, starts, lengths, line, third);

  int state;
  if (first.compare(0, 2, "ON") == 0 || first.compare(0, 2, "on") == 0)
    state = 1;
  else if (first.compare(0, 3, "OFF") == 0 || first.compare(0, 3, "off") == 0)
    state = 0;
  else
    return;

  if (word_is(second, "ALL", 3)) {
    // The word count decides here: a third word that is neither ENT nor LAY, even an empty one,
    // makes the line change nothing.
    if (n == 2) {
      set_all_entities(state);
      set_all_layers(state);
    } else if (word_is(third, "ENT", 3)) {
      set_all_entities(state);
    } else if (word_is(third, "LAY", 3)) {
      set_all_layers(state);
    }
    return;
  }
  if (word_is(second, "LAY", 3)) {
    if (n < 3) return;
    std::vector<int> flags(kMaskLayers);
    parse_number_ranges(line.c_str() + starts[2], kMaskLayers, flags.data());
    for (int i = 0; i < kMaskLayers; ++i)
      if (flags[i]) layer_mask[i] = state;
    return;
  }
  // The first matching row wins and ends the search. A word not in the caller's table is ignored
  // without a message.
  for (size_t k = 0; k < nclasses; ++k) {
    if (!word_is(second, classes[k].word, 3)) continue;
    entity_mask[classes[k].flag] = state;
    // 0 means no second entry, so entry 0 cannot be named as one.
    if (classes[k].flag2) entity_mask[classes[k].flag2] = state;
    return;
  }
}

// Gives readers in other source files access to the two file-local setters.
void set_all_mask_classes(int state) {
  set_all_entities(state);
  set_all_layers(state);
}

// Unlike read_mask_file, it starts with axes on too and neither reads nor changes read_options.
int read_mask_file_dresk(const std::string& mask_file_name) {
  set_all_mask_classes(1);
  entity_mask[MASK_FILE_GIVEN] = 0;
  if (mask_file_name.empty()) return 0;
  // Set before the open, so it stays 1 even when the file cannot be opened and -1 is returned with
  // everything left on.
  entity_mask[MASK_FILE_GIVEN] = 1;
  FILE* file = std::fopen(mask_file_name.c_str(), "r");
  if (!file) {
    std::printf("    Mask file defined - cannot be opened => %s\n", mask_file_name.c_str());
    std::fflush(stdout);
    return -1;
  }
  char buf[80];
  while (std::fgets(buf, sizeof buf, file)) apply_mask_line_dresk(buf);
  std::fclose(file);
  return 0;
}
