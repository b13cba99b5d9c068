// Feeds arbitrary bytes to the REZUR font file loaders: the first byte chooses the loader
// (line-font to layer map, font names, font-17 file, font case file), the rest is the
// file. The layer map reads the same bytes as both of its files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dbio/src/rezur/text/font_maps.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"

namespace {

// Writable because mkstemp fills in the X's. The same name then serves each input.
char map_file[] = "/tmp/rezur_font_map_fuzz.XXXXXX";

const char* prepare_file() {
  // All the variables name the one scratch file, so they need setting only once, and whichever
  // loader is chosen finds the current input there.
  static const bool ready = [] {
    int fd = mkstemp(map_file);
    if (fd < 0) return false;
    // Only the name is needed, since each input reopens the file by path. Keeping the descriptor
    // would hold it open for the whole run.
    close(fd);
    for (const char* v : {"QV_FONT_MAP_FILE", "QV_REZUR_LINEFONT_TO_LAYER_FILE", "QV_REZUR_FONT_NAMES_FILE",
                          "QVC_KWQ_FONT17"})
      setenv(v, map_file, 1);
    std::atexit([] { std::remove(map_file); });
    return true;
  }();
  return ready ? map_file : nullptr;
}

// One dimension2 text whose sub-texts use fonts 0 to 3 with lower-case letters.
void case_file_on_a_text(const char* path) {
  gco_block block;
  if (grow_gco_block(&block, 1) != 0) return;
  block.count = 1;
  block.slots[0].id = 0;
  block.slots[0].header = new entity_header;
  block.slots[0].header->type = GCO_DIMENSION2;
  gco::dimension2* d = create_dimension2(0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  for (int f = 0; f < 4; ++f) {
    gco::stxt* s = create_dim2_text(0);
    // Only 'a' has a case to change here. 'Z' is already upper case, and -5 and 300 lie outside
    // the range of a byte, so a pass that used them unchecked as an index into a 256-entry table
    // would overrun it.
    const int32_t codes[] = {'a', 'Z', -5, 300};
    set_stxt_codes(s, 4, codes);
    s->params.font_id = f;
    append_dim2_stxt(t, s);
  }
  append_dim2_text(d, t);
  // The record hangs in the slot before the pass runs, so the pass can reach it through the block.
  // The loop below still reads the text through t, so the block may be freed only after it.
  block.slots[0].record = d;
  apply_font_case_file(&block, path);
  for (int k = 0; k < t->nstxt; ++k)
    for (int c = 0; c < t->stxt[k]->string->nchars; ++c) {
      const int32_t code = t->stxt[k]->string->gco_chars[c];
      // Each code may stay as it was or, for 'a', become 'A'. The test accepts the set at any
      // position and does not check which font's letters changed.
      if (code != 'a' && code != 'A' && code != 'Z' && code != -5 && code != 300) std::abort();
    }
  free_gco_block(&block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = prepare_file();
  if (!path || size == 0) return 0;
  FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  if (size > 1) std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);
  progress_log.errors = progress_log.info = progress_log.warnings = 0;
  // The remainder chooses the loader, so a first byte of 6 gives 2, the font-17 file.
  switch (data[0] % 4) {
    case 0:
      if (read_linefont_layer_map() == 0) {
        const rezur_linefont_layer_map& m = rezur_linefont_layers;
        // The loop below indexes both arrays up to count, so the three sizes must agree before it
        // runs.
        if ((size_t)m.count != m.layers.size() || m.layers.size() != m.line_fonts.size()) std::abort();
        for (int k = 0; k < m.count; ++k)
          if (m.layers[k] < -1 || m.line_fonts[k] < -1) std::abort();
      }
      break;
    case 1:
      if (read_rezur_font_names() == 0) {
        for (const std::string& n : rezur_font_names.names)
          if (n.size() > (size_t)REZUR_FONT_NAME_MAX) std::abort();
        // Ids run from 0 to the maximum, hence one more name than the highest id.
        if (rezur_font_names.names.size() > (size_t)REZUR_FONT_ID_MAX + 1) std::abort();
      }
      break;
    case 2:
      read_kwq_font17_file();
      break;
    default:
      case_file_on_a_text(path);
      break;
  }
  // The maps are global, so they are cleared before the next input loads its own.
  reset_rezur_font_maps();
  return 0;
}
