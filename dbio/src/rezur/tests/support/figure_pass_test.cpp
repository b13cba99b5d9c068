/*
 * Prepares process-wide reader state for the figure pass and builds its input slots by hand. SetUp
 * resets the options before it sets its own, and TearDown clears the environment variables as well
 * as the globals. Details and instances both go through add_standalone, so they share one id
 * scheme, and live_slots picks entities of one type back out of the block.
 */
#include "figure_pass_test.h"

#include <sys/stat.h>

#include <cstdlib>

#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/gco_slots.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"

namespace rezur_test {

namespace {

constexpr const char* kFigureMapVariables[] = {"QV_PATTERN_MAP_FILE", "QV_EXTREF_MAP_FILE", "QV_EXTREF_PATH"};

int add_standalone(gco_block* block, int type, void* record, int layer, char realm, int realm_id) {
  // block->count is read before the slot is appended, so it equals the index the slot will get: a
  // third slot has index 2 and id 102.
  const int at = append_test_slot(block, 100 + block->count, type, record, layer, realm, 'n');
  if (at >= 0) block->slots[at].header->realm_id = realm_id;
  return at;
}

}  // namespace

void figure_pass_test::SetUp() {
  install_layer_services();
  reset_options();
  reset_run_state();
  reset_rezur_reader();
  // The masks follow draft_mode.
  if (draft_mode != -1) read_options.draft_mode = draft_mode;
  read_mask_file("");
  set_current_char_table("STANDARD");
  for (const char* v : kFigureMapVariables) unsetenv(v);
  ::mkdir(tmp.file("lib").c_str(), 0755);
  setenv("QV_REZUR_SEARCH_PATH", tmp.file("lib").c_str(), 1);
  read_options.fig_read = 1;
  run_options.units_factor = 1;
}

void figure_pass_test::TearDown() {
  free_gco_block(&block);
  for (const char* v : kFigureMapVariables) unsetenv(v);
  unsetenv("QV_REZUR_SEARCH_PATH");
  reset_options();
  reset_masks();
  reset_run_state();
}

int add_figure_detail(gco_block* block, const char* tag, char realm, int realm_id) {
  const int d = add_standalone(block, GCO_DETAIL, create_detail(2700, 0, nullptr), 1, realm, realm_id);
  // A failed append gives -1, which must not reach the tag call as a slot index.
  if (d >= 0) add_tag_attr(block, d, tag);
  return d;
}

int add_figure_instance(gco_block* block, int detail, double scale, const double rows[9],
                        const std::array<double, 3>& shift, int layer, char realm, int realm_id) {
  double t[12];
  for (int k = 0; k < 9; ++k) t[k] = rows[k];
  // Entries 0 to 8 hold the matrix by rows and 9 to 11 the shift, so the shift's y lands in t[10].
  for (int c = 0; c < 3; ++c) t[9 + c] = shift[c];
  return add_standalone(block, GCO_DITTO, create_ditto(2710, detail, scale, t), layer, realm, realm_id);
}

int add_figure_instance(gco_block* block, int detail, const gco_transform& T, char realm, int realm_id) {
  double rows[9];
  // Flattened row by row: T.m[1][2] becomes rows[5].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[3 * r + c] = T.m[r][c];
  return add_figure_instance(block, detail, 1.0, rows, {T.t[0], T.t[1], T.t[2]}, 1, realm, realm_id);
}

std::vector<int> live_slots(const gco_block& block, int first, int type) {
  std::vector<int> out;
  for (int k = first; k < block.count; ++k) {
    const gco_slot& s = block.slots[k];
    // The header is tested before its type is read, so a slot without one is skipped.
    if (s.id >= 0 && s.header && s.header->type == type && s.record) out.push_back(k);
  }
  return out;
}

}  // namespace rezur_test
