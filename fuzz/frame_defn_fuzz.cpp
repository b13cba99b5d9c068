// Feeds arbitrary bytes as the frame definition file, then matches every template read
// against a fixed text, line and arc.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dbio/src/rezur/kwq/frame_definitions.h"
#include "framework/run_log.h"
#include "fuzz/fuzz_temp_file.h"

// Reads the input as frame definitions, then runs each template's texts, lines and conics against
// one text, one line and one arc built by hand. The matchers' results are ignored, so only a
// broken size limit or an unexpected reader status aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!write_fuzz_temp_file("QV_FRAME_DEFN_FILE", "/tmp/frame_defn_fuzz.XXXXXX", data, size)) return 0;
  progress_log.errors = progress_log.info = progress_log.warnings = 0;
  std::vector<frame_definition> defs;
  const int r = rd_frame_defn_file(defs);
  if (r != 0 && r != -1) std::abort();

  gco::dimension2* text = create_dimension2(0);
  gco::Gco_char_block2* block = create_dim2_char_block(0);
  block->nlines = 1;
  gco::stxt* s = create_dim2_text(0);
  s->nline = 1;
  const int32_t codes[2] = {65, 66};
  set_stxt_codes(s, 2, codes);
  append_dim2_stxt(block, s);
  append_dim2_text(text, block);
  const double p[6] = {0, 0, 0, 420, 0, 0};
  // p holds two xyz points, so the line runs from the origin to x = 420.
  gco::string* line = create_string({{302, 2, p}, {304, 0, nullptr}});
  const double v[3] = {20, 20, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::conic* arc = create_conic(200, v, 5.0, 0.0, 3.0, m);
  const double zero[3] = {0, 0, 0};
  for (frame_definition& d : defs) {
    // A list may fill its limit exactly: with a limit of 3, three entries pass and four abort.
    if (static_cast<int>(d.texts.size()) > d.text_limit || static_cast<int>(d.lines.size()) > d.line_limit ||
        static_cast<int>(d.conics.size()) > d.conic_limit)
      std::abort();
    for (frame_text& t : d.texts) {
      if (static_cast<int>(t.data.size()) > t.data_limit) std::abort();
      // Zeroed for each template, but shared by both calls below, so whatever the first writes
      // there reaches the second.
      double u[3] = {0, 0, 0};
      match_frame_text(t, text, 0, u, 0.001);
      match_frame_text(t, text, 1, u, 0.001);
    }
    for (const frame_line& l : d.lines) match_frame_line(l, line, zero, 0.001);
    for (const frame_conic& c : d.conics) match_frame_conic(c, arc, zero, 0.001);
  }
  free_frame_defns(defs);
  free_dimension2(&text);
  free_string(&line);
  free_conic(&arc);
  return 0;
}
