// Loading one stroke font's wanted glyphs from its data file.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/run_log.h"
#include "pmi/stroke/bounded_lines.h"
#include "pmi/stroke/stroke_fonts.h"

namespace {

// Text with no leading number gives 0, since strtol then converts nothing, so a malformed
// coordinate becomes 0 instead of stopping the load. Values beyond the int range are clamped, not
// wrapped.
int parse_int(const char* text) {
  const long v = std::strtol(text, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

int is_char_line(const std::string& line) { return !line.empty() && line[0] == 'C'; }

// Reads the numbers of a stroke line into values. [out] dropped_excess: numbers past the
// limit; dropped_odd: a last number without its partner.
void read_stroke_numbers(const std::string& line, std::vector<int>* values, int* dropped_excess, int* dropped_odd) {
  values->clear();
  *dropped_excess = 0;
  *dropped_odd = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    // The limit of 1000 is even, so cutting there leaves whole x, y pairs: 1003 numbers keep 1000
    // and set only dropped_excess, while 5 numbers keep 4 and set only dropped_odd.
    if (static_cast<int>(values->size()) < font_stroke_numbers_max)
      values->push_back(parse_int(line.substr(i, j - i).c_str()));
    else
      *dropped_excess = 1;
    i = j;
  }
  if (values->size() % 2 != 0) {
    values->pop_back();
    *dropped_odd = 1;
  }
}

// The glyph being filled, and the room the loader reports as it grows.
struct glyph_loader {
  stroke_font font;
  // The two rooms feed only the debug lines; the vectors grow by themselves, so these numbers do
  // not limit what is stored.
  long long points_room = 0;
  long long indices_room = 0;
  int open = 0;  // a taken glyph not yet closed
  int open_code = 0, open_pos = 0, open_strokes = 0;

  // Appends the end of the open glyph to both start tables, where it is also the start of the next
  // one. The + 1 counts the leading 0: a first glyph with 2 strokes moves the index start from 0
  // to 3. The 0 pushed here already belongs to the next glyph, so fontIndices stays one longer
  // than the last index start.
  void close_glyph() {
    font.indexStartPerSymbol.push_back(font.indexStartPerSymbol.back() + open_strokes + 1);
    font.pointStartPerSymbol.push_back(static_cast<int>(font.fontPoints.size()));
    font.fontIndices.push_back(0);
    open = 0;
  }
  // Removing the symbol is enough because this is called only for a glyph without strokes:
  // add_stroke has stored nothing for it, and the start tables grow only in close_glyph.
  void drop_open_glyph() {
    progress_debug("Previous char '%d' (%d) has no stroking data - ignoring\n", open_code, open_pos);
    font.symbols.pop_back();
    open = 0;
  }
  void add_stroke(const std::vector<int>& values) {
    const long long need = static_cast<long long>(font.fontPoints.size()) + static_cast<long long>(values.size());
    if (need > points_room) {
      progress_debug("fontPoints realloc'ed %lld, nfP = %d\n", need + 100, static_cast<int>(font.fontPoints.size()));
      points_room = need + 100;
    }
    // The file holds thousandths, so 1500 is stored as 1.5.
    for (int v : values) font.fontPoints.push_back(v / 1000.0);
    const long long entries = static_cast<long long>(font.fontIndices.size());
    if (indices_room - entries < 5) {
      progress_debug("fontIndices (nfI=%lld) realloc'ed from %lld to ", entries, indices_room);
      indices_room = entries + 10;
      progress_debug("%lld\n", indices_room);
    }
    // The entry counts points from the glyph's own start, which stays the last table element until
    // close_glyph runs. For a glyph starting at double 20, a stroke of 6 numbers gives (26 - 20) /
    // 2 = 3, and a following one of 4 numbers gives 5.
    font.fontIndices.push_back((static_cast<int>(font.fontPoints.size()) - font.pointStartPerSymbol.back()) / 2);
    ++open_strokes;
  }
};

void dump_font(const stroke_font& f) {
  progress_debug("Font id (%d) data :-\n", f.font_id);
  progress_debug("  symbol_offset = %d\n", f.symbol_offset);
  progress_debug("  nSymbols = %d\n", static_cast<int>(f.symbols.size()));
  for (size_t i = 0; i < f.symbols.size(); ++i)
    progress_debug(" %d%c", f.symbols[i], (i + 1) % 10 == 0 || i + 1 == f.symbols.size() ? '\n' : ' ');
  progress_debug("  nfontPoints = %d\n", static_cast<int>(f.fontPoints.size()));
  progress_debug("  nfontIndices = %d\n", static_cast<int>(f.fontIndices.size()));
  progress_debug("  nindexStartPerSymbol = %d\n", static_cast<int>(f.indexStartPerSymbol.size()));
  progress_debug("  npointStartPerSymbol = %d\n", static_cast<int>(f.pointStartPerSymbol.size()));
}

}  // namespace

int read_stroked_font_file(const font_char_set& set, std::vector<stroke_font>& fonts) {
  int font_id = set.font_id;
  // Resolved before the table lookup, so the font is stored under the real id and not under -1.
  if (font_id == -1) {
    std::string name;
    get_default_font(&name, &font_id);
  }
  const stroke_font_state& st = stroke_fonts;
  if (st.font_file_table_built && st.font_file_table.empty()) {
    progress_error("ERROR - no UTF8 font files read\n");
    return -1;
  }
  int entry = -1;
  for (size_t i = 0; i < st.font_file_table.size() && entry < 0; ++i)
    if (st.font_file_table[i].font_id == font_id) entry = static_cast<int>(i);
  if (entry < 0 || st.font_file_table[entry].path.empty()) {
    progress_error("ERROR - no UTF8 font files read for font %d\n", font_id);
    return -1;
  }
  progress_debug("Font_id (%d) stroke data file found at pos %d\n", font_id, entry);
  const std::string path = st.font_file_table[entry].path;
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) {
    progress_error("Stroked font data file '%s' does not exist or is not accessible\n", path.c_str());
    return -1;
  }
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    progress_error("Error opening stroked font data file '%s'\n", path.c_str());
    return -1;
  }
  std::string line;
  int cut = 0;
  // An empty or unreadable first line counts as 0 characters and ends in the error return below.
  const int nchars = read_bounded_line(f, font_data_line_max, &line, &cut) ? parse_int(line.c_str()) : 0;
  if (nchars < 1 || set.codes.empty()) {
    progress_debug("Error - Java font file 'nchars = %d'\n", nchars < 1 ? nchars : 0);
    std::fclose(f);
    return -1;
  }
  // These are the lowest and highest code only because the codes arrive ascending; unsorted ones
  // would give a wrong span and upset the merge further down.
  const int first_wanted = set.codes.front(), last_wanted = set.codes.back();

  // Start and end of the span of character lines worth a close look, in one pass.
  int start = 0, end = nchars - 1, pos = -1, found_start = 0, found_end = 0;
  while (!found_end && read_bounded_line(f, font_data_line_max, &line, &cut)) {
    if (!is_char_line(line)) continue;
    ++pos;
    const int code = parse_int(line.c_str() + 1);
    if (!found_start) {
      // Relies on ascending codes in the file too. Wanting 65 to 70 from a file with 60, 64, 66,
      // 69, 72 gives start 2 (66) and end 4 (72), the nearest codes at or above the limits.
      if (code < first_wanted) continue;
      found_start = 1;
      start = pos;
      progress_debug("Found START pos (%d) for 1st char '%d' at pos %d\n", code, first_wanted, start);
      if (code != first_wanted) progress_debug("Error - 1st char '%d' not in font file\n", first_wanted);
    }
    // Also tested for the character that just set start, so a single wanted code gives start equal
    // to end.
    if (code >= last_wanted) {
      found_end = 1;
      end = pos;
      progress_debug("Found END pos (%d) for last char '%d' at pos %d\n", code, last_wanted, end);
      if (code != last_wanted) progress_debug("Error - Last char '%d' not in font file\n", last_wanted);
    }
  }
  // When no code reaches last_wanted, end is still nchars - 1, so a first-line count smaller than
  // the start position lands below 1: start 5 with nchars 3 gives -2.
  const int candidates = end - start + 1;
  if (candidates < 1) {
    progress_debug("Error - Java font file 'nchars = %d'\n", candidates);
    std::fclose(f);
    return -1;
  }

  glyph_loader g;
  g.font.font_id = font_id;
  g.font.symbol_offset = -1;
  g.points_room = 100LL * candidates;
  g.indices_room = 4LL * candidates;
  progress_debug("fontPoints alloc'ed %lld, nfP = %d\n", g.points_room, 0);
  // Seeds the leading 0 and both starts of the first glyph; add_stroke and close_glyph read the
  // last table elements and need them to exist.
  g.font.fontIndices.push_back(0);
  g.font.indexStartPerSymbol.push_back(0);
  g.font.pointStartPerSymbol.push_back(0);

  std::rewind(f);
  read_bounded_line(f, font_data_line_max, &line, &cut);
  // line_number starts at 1 because the count line has just been read; char_pos counts exactly as
  // pos did, so start and end apply to it.
  int line_number = 1, char_pos = -1, line_taken = 0;
  size_t wanted = 0;
  std::vector<int> values;
  while (read_bounded_line(f, font_data_line_max, &line, &cut)) {
    ++line_number;
    if (cut) progress_error("ERROR : over-long line %d in '%s' - excess ignored\n", line_number, path.c_str());
    if (is_char_line(line)) {
      ++char_pos;
      line_taken = 0;
      if (char_pos < start || char_pos > end) continue;
      // Must come before the next symbol is pushed, since drop_open_glyph removes the last one.
      if (g.open && g.open_strokes == 0) g.drop_open_glyph();
      const int code = parse_int(line.c_str() + 1);
      // Merges two ascending lists. With 65, 67, 70 wanted and 65, 66, 70 in the file, 65 is
      // taken, 66 leaves 67 waiting, and 70 first reports 67 as not found, then is taken itself.
      while (wanted < set.codes.size()) {
        const int w = set.codes[wanted];
        if (w == code) {
          if (g.open) g.close_glyph();
          g.font.symbols.push_back(code);
          progress_debug("Processing char '%d' (%d)\n", code, char_pos);
          g.open = 1;
          g.open_code = code;
          g.open_pos = char_pos;
          g.open_strokes = 0;
          line_taken = 1;
          ++wanted;
          break;
        }
        if (w > code) break;
        progress_debug("Could not find char '%d' (%d) in stroking file\n", w, char_pos);
        ++wanted;
      }
      continue;
    }
    if (!line_taken) continue;
    int excess = 0, odd = 0;
    read_stroke_numbers(line, &values, &excess, &odd);
    // A cut line was already reported above, so it does not get the same message twice.
    if (excess && !cut) progress_error("ERROR : over-long line %d in '%s' - excess ignored\n", line_number, path.c_str());
    if (odd) progress_error("ERROR : odd count of numbers on line %d in '%s' - last number ignored\n", line_number, path.c_str());
    if (values.empty()) continue;  // a line of blanks holds no stroke
    progress_debug("npts read for line = %d, current nfP = %d\n", static_cast<int>(values.size()),
                   static_cast<int>(g.font.fontPoints.size()));
    g.add_stroke(values);
  }
  // No later character line closes the last taken glyph, so it is settled here.
  if (g.open) {
    if (g.open_strokes == 0)
      g.drop_open_glyph();
    else
      g.close_glyph();
  }
  progress_debug("inum=%d, nchars=%d, num = %d\n", char_pos + 1, candidates, static_cast<int>(g.font.symbols.size()));
  std::fclose(f);
  dump_font(g.font);
  // The only change to fonts, so the error returns leave it as it was. If none of the codes was
  // found, a font without symbols is still appended and 0 returned.
  fonts.push_back(std::move(g.font));
  return 0;
}
