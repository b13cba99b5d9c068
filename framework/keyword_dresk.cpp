#include "framework/keyword_dresk.h"

#include <cstring>

#include "framework/env_switches.h"
#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_state.h"

namespace {

// First spellings of the rows that only the REZUR reader reads.
constexpr const char* kRezurRows[] = {
    "c4x_debug", "noassy", "textassy", "binassy", "ecol", "on_blank", "assy_units", "mapitem",
    "zomprey", "dummypart", "props", "toolpath", "noref", "keep_bez", "fig", "qolta_fig",
    "stockno_fig", "nofig", "routed_geom", "routed_no_in", "routed_ctr", "read_rev",
    "allow_dup_refnames", "convert_draw_nfig", "wireframe_edges", "user_prop_name",
    "user_prop_lay", "procedural_sols", "section", "exclude_drafts", "single_draw",
    "nfig_offset_layer", "create_facet_pts_file", "edge_check", "graphics_only_dims",
    "no_graphics_only_dims", "stroke_symbols", "no_stroke_symbols", "print_draw_info",
    "pd_piping_lib", "pd_hvac_lib", "pd_config", "pd_stockno", "piping", "hvac", "elec",
    "equipment", "structure", "solid_library", "style1", "style2", "style3", "routed_grouping",
    "bounding_box", "bbx_units", "rezur_font_names", "map_linefont_to_layer", "e2d"};

// kw_run_group with the REZUR rows left out.
void run_group_dresk(const kw_group& group, kw_scan& s) {
  for (const kw_row& row : group.rows) {
    if (s.c >= s.argc || !s.word()) return;
    if (row.names[0] && is_rezur_reader_keyword(row.names[0])) continue;
    const kw_group one{std::span<const kw_row>(&row, 1), group.mode};
    if (kw_run_group(one, s) && group.mode == kw_group_mode::first_match) return;
  }
}

}  // namespace

bool is_rezur_reader_keyword(const char* name) {
  if (!name) return false;
  for (const char* r : kRezurRows)
    if (std::strcmp(r, name) == 0) return true;
  return false;
}

void reset_options_dresk() {
  reset_options();
  reset_progress_switches();
  ps_bridge_options.keep_bodies = 1;
}

void parse_options_dresk(const std::vector<std::string>& entries, std::string& mask_file_name) {
  std::vector<std::string> words = entries;
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  // equip_id copies the second entry; a list shorter than that gives it an empty text.
  static char empty[] = "";
  while (argv.size() < 2) argv.push_back(empty);
  argv.push_back(nullptr);

  kw_scan s;
  s.argc = static_cast<int>(words.size());
  s.argv = argv.data();
  s.mask_file_name = &mask_file_name;
  // A keyword that takes a value moves c to its last value word; the later groups of the
  // same pass test that word as a keyword, as orvell's parser does.
  for (int p = 0; p < s.argc;) {
    s.c = p;
    for (const kw_group& group : keyword_groups()) run_group_dresk(group, s);
    p = s.c + 1;
  }
}
