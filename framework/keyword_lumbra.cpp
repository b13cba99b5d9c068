// lumbra's two keyword groups: the common group 1, then the log switches, the REZUR writer
// keywords, the source systems and the solid tolerances.
#include "framework/keyword_lumbra.h"

#include <cstring>

#include "framework/env_switches.h"
#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

#define DO(body) [](kw_scan & s) { (void)s; body; }

// progress_bar_rd and progress_bar_wr are taken in lower case only.
constexpr kw_row kProgressBarRd{kw_match::lower, {"progress_bar_rd"}, DO(progress_log.progress_bar = 11)};
constexpr kw_row kProgressBarWr{kw_match::lower, {"progress_bar_wr"}, DO(progress_log.progress_bar = 21)};

const kw_row& group1_row(const kw_row& row) {
  const char* name = row.names[0];
  if (name && std::strcmp(name, "progress_bar_rd") == 0) return kProgressBarRd;
  if (name && std::strcmp(name, "progress_bar_wr") == 0) return kProgressBarWr;
  return row;
}

rezur_write_options_rec& rw = rezur_write_options;

// from_ug also takes any word that begins with it.
constexpr kw_row kSourceRows[] = {
    {kw_match::two, {"from_rezur"}, DO(rw.source_system_code = 0)},
    {kw_match::two, {"from_catia"}, DO(rw.source_system_code = 1)},
    {kw_match::prefix, {"from_ug"}, DO(rw.source_system_code = 5)},
    {kw_match::two, {"from_ps"}, DO(rw.source_system_code = 6)},
    {kw_match::two, {"from_ideas"}, DO(rw.source_system_code = 12)},
    {kw_match::two, {"from_proe"}, DO(rw.source_system_code = 22)},
    {kw_match::two, {"from_inv"}, DO(rw.source_system_code = 32)},
    {kw_match::two, {"from_catia5"}, DO(rw.source_system_code = 34)},
    {kw_match::two, {"from_dgn"}, DO(rw.source_system_code = 39)},
};

#undef DO

// Rows [from, to] of a group, found by their first spellings; empty when either is missing.
std::span<const kw_row> rows_between(std::span<const kw_row> rows, const char* from, const char* to) {
  size_t a = rows.size(), b = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    const char* n = rows[i].names[0];
    if (!n) continue;
    if (a == rows.size() && std::strcmp(n, from) == 0) a = i;
    if (a != rows.size() && std::strcmp(n, to) == 0) {
      b = i;
      break;
    }
  }
  if (a == rows.size() || b == rows.size()) return {};
  return rows.subspan(a, b - a + 1);
}

// The first row that takes the word at s.c; 1 when one did.
bool first_match(std::span<const kw_row> rows, kw_scan& s, const kw_row& (*form)(const kw_row&) = nullptr) {
  for (const kw_row& row : rows) {
    const kw_group one{std::span<const kw_row>(form ? &form(row) : &row, 1), kw_group_mode::first_match};
    if (kw_run_group(one, s)) return true;
  }
  return false;
}

}  // namespace

int parse_options_gco4x(int argc, char** argv, std::string& mask_file_name) {
  if (argc < 3 || !argv) {
    screen_message("  Usage - lumbra GCO_file_name Rezur_part_name\n");
    return 1;
  }
  mask_file_name.clear();
  reset_options_for_rezur_writer();

  apply_qv_progress_switches();

  const std::span<const kw_row> log_rows = rows_between(kw_group2, "noprogress", "noprogress_xml");
  const std::span<const kw_row> writer_rows = rezur_writer_keyword_rows();
  const std::span<const kw_row> solid_rows = rows_between(kw_group11, "force", "soldiags");

  kw_scan s;
  s.argc = argc;
  s.argv = argv;
  s.mask_file_name = &mask_file_name;
  for (int p = 3; p < argc; p = s.c + 1) {
    s.c = p;
    if (!argv[p]) continue;
    first_match(kw_group1, s, group1_row);
    // Group 2 tests the word reached: the value group 1 took, or the keyword itself.
    if (!argv[s.c]) continue;
    if (first_match(log_rows, s)) continue;
    if (first_match(writer_rows, s)) continue;
    if (first_match(kSourceRows, s)) continue;
    first_match(solid_rows, s);
  }
  run_options.mask_file_name = mask_file_name;
  return 0;
}
