// The stroke-font readers on arbitrary input. A first byte that is even feeds the rest to
// the stroked font mapping file reader, an odd one to the stroked font data file reader.
// Map entries keep their word limits, upper case, safe data file names and language ids;
// a loaded font keeps its table invariants, holds only wanted glyphs, and strokes into
// running ends that never fall and cover exactly the points drawn.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/generic_buffers.h"
#include "framework/run_log.h"
#include "pmi/stroke/pmi_records.h"
#include "pmi/stroke/pmi_tess_frame.h"
#include "pmi/stroke/stroke_fonts.h"

namespace {

std::string g_dir;

// Unlike assert, this still aborts in a build with NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

void write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The data folder has to exist before fuzz_data writes into it, and QV_INST is set before any
// reader runs. A false result stops all later inputs, as the caller keeps it in a static.
bool setup() {
  char tmpl[] = "/tmp/stroke_font_fuzz.XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  g_dir = tmpl;
  const std::string data = g_dir + "/data/stroked_data";
  if (std::system(("mkdir -p " + data).c_str()) != 0) return false;
  setenv("QV_INST", g_dir.c_str(), 1);
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.debug = 1;
  // The negation uses the result of system, since a plain void cast does not silence the
  // unused-result warning on some compilers.
  std::atexit([] { (void)!std::system(("rm -rf " + g_dir).c_str()); });
  return progress_log.file != nullptr;
}

// Digits, punctuation and bytes above 127 may pass: "AB-1" is accepted, while "Ab", "A B" and an
// empty word are not.
bool upper_word(const std::string& w, size_t max) {
  if (w.empty() || w.size() > max) return false;
  // The cast matters because islower and isspace are undefined for negative char values other than
  // EOF.
  for (char c : w)
    if (std::islower(static_cast<unsigned char>(c)) || std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

void fuzz_map(const uint8_t* data, size_t size) {
  const std::string path = g_dir + "/font_map.txt";
  write(path, data, size);
  font_name_map map;
  int def = 0;
  const int r = read_stroked_font_map_file(path.c_str(), &map, &def);
  check(r == 0 || r == -1);
  // The default id must be in range even after a failed read, so this is checked before looking at
  // r.
  check(def >= -5 && def <= -2);
  if (r == -1) check(map.entries.empty());
  for (const font_map_entry& e : map.entries) {
    check(upper_word(e.font_name, font_map_name_max));
    check(upper_word(e.language, font_map_language_max));
    check(e.font_id >= -5 && e.font_id <= -2);
    if (e.has_data_file) {
      check(!e.data_file.empty() && e.data_file.size() <= font_map_file_max);
      check(e.data_file.find('/') == std::string::npos && e.data_file.find('\\') == std::string::npos &&
            e.data_file.find("..") == std::string::npos);
    }
  }
  build_font_file_table(path.c_str());
  const std::string folder = g_dir + "/data/stroked_data/";
  for (size_t i = 0; i < stroke_fonts.font_file_table.size(); ++i) {
    const font_file_entry& t = stroke_fonts.font_file_table[i];
    // The path must start with the data folder and have no further slash, so the file lies
    // directly in it: "x.txt" passes after the prefix, "sub/x.txt" does not.
    check(t.path.compare(0, folder.size(), folder) == 0);
    check(t.path.find('/', folder.size()) == std::string::npos);
    // Each id is compared with all earlier ones, so a font id can lead to one file only.
    for (size_t j = 0; j < i; ++j) check(stroke_fonts.font_file_table[j].font_id != t.font_id);
  }
  reset_stroke_font_state();
}

void fuzz_data(const uint8_t* data, size_t size) {
  write(g_dir + "/data/stroked_data/font_monospace821BT.txt", data, size);
  build_font_file_table(nullptr);
  const std::vector<int> wanted = {32, 48, 65, 66, 97, 233, 8960, 9633};
  const font_char_set set{-5, wanted};
  const int r = read_stroked_font_file(set, stroke_fonts.fonts);
  check(r == 0 || r == -1);
  // Exactly one font is added on success and none on failure. This counts on the list being empty
  // at the start, which the reset at the end of each run provides.
  check(stroke_fonts.fonts.size() == (r == 0 ? 1u : 0u));
  if (r == 0) {
    const stroke_font& f = stroke_fonts.fonts[0];
    check(check_stroke_font(f).empty());
    // The file may define other glyphs, but those not asked for must not be kept.
    for (int s : f.symbols) {
      bool found = false;
      for (int w : wanted) found |= w == s;
      check(found);
    }
    PMIAttrNote note;
    // The bytes C3 A9 are UTF-8 for 233, so each character of this text is among the wanted codes.
    // A glyph may still be absent if the file does not define it.
    note.text = "A0B\xC3\xA9 a";
    note.settings.char_height = 2.0f;
    note.settings.width_factor = 1.0f;
    note.alignment = -1;
    PMITessNoteFrame_GCO frame(note);
    frame.font_id = -5;
    for (int pass = 0; pass < 2; ++pass) {
      // Both buffers are new in each pass, so the second pass counts its points from zero again.
      Generic_Short_Buffer ends;
      Generic_Float_Buffer points;
      frame.createPolylines(ends, points);
      int last = 0;
      for (int i = 0; i < ends.getCount(); ++i) {
        // Each end is a running total of points: ends 3 and 5 mean polylines of 3 and 2 points,
        // and 10 floats in all at two per point. Equal neighbours are allowed. With no ends, last
        // stays 0 and there must be no points.
        check(ends.getItem(i) >= last);
        last = ends.getItem(i);
      }
      check(points.getCount() == 2 * last);
      frame.font_id = 1;  // the built-in route: the byte walk through _getPolylineForSymbol2
    }
  }
  reset_stroke_font_state();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  if (!ready || size == 0) return 0;
  if (data[0] % 2 == 0)
    fuzz_map(data + 1, size - 1);
  else
    fuzz_data(data + 1, size - 1);
  return 0;
}
