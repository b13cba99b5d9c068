// Feeds arbitrary bytes as the excluded drawing names file, then flags and excludes the
// drawings of a small block by those names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/read/rezur_drawing_selection.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "fuzz/fuzz_temp_file.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!write_fuzz_temp_file("QV_EXCLUDE_DRAFTS_FILE", "/tmp/excluded_drawings_fuzz.XXXXXX", data, size)) return 0;
  progress_log.errors = progress_log.info = progress_log.warnings = 0;
  entity_mask[MASK_DRAW] = entity_mask[MASK_VIEW] = 1;
  const int n = read_excluded_drawings_file();
  if (n != excluded_drawing_count() || static_cast<size_t>(n) != excluded_drawing_names().size()) std::abort();
  for (const std::string& s : excluded_drawing_names())
    if (s.empty() || s.size() > 256) std::abort();
  // Drawings named by the first names (and one not listed), each listing view 900 + k.
  gco_block block;
  if (grow_gco_block(&block, 8) != 0) return 0;
  for (int k = 1; k <= 4; ++k) {
    const std::string name = k - 1 < n ? excluded_drawing_names()[k - 1] : "NOT LISTED";
    const int32_t view = 900 + k;
    block.slots[k].id = 100 + k;
    block.slots[k].header = create_entity_header(600, GCO_DRAWING, 1, 'd', 'y', 'y', 'n');
    block.slots[k].record = create_drawing(1000, name.c_str(), k, 1, 0, 0, 1, 1, 1, 1, &view, 0, nullptr, 0,
                                           nullptr, 0, 0);
    block.count = k + 1;
    if (select_drawing(100 + k, &block, k) != 1) std::abort();
  }
  for (int k = 1; k <= 4; ++k) select_view(900 + k, &block, 5);
  if (exclude_drawings(&block) != 0) std::abort();
  for (int k = 0; k < n; ++k)
    if (flagged_drawing_slot(k) != -1) std::abort();
  free_gco_block(&block);
  reset_drawing_selection();
  return 0;
}
