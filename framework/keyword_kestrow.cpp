#include "framework/keyword_kestrow.h"

#include <cmath>
#include <cstring>

#include "framework/keyword_dresk.h"
#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// Rows of the NX writer among the Parasolid words of group 2, and the rows that kestrow
// reads in lower case only (its own below).
constexpr const char* kNxRows[] = {"poly_sol", "no_poly_sol", "progress_bar_rd", "progress_bar_wr"};

bool left_out(const kw_row& row) {
  const char* name = row.names[0];
  if (!name) return false;
  if (is_rezur_reader_keyword(name)) return true;
  for (const char* n : kNxRows)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

// The version code is the whole part of x, times 10 below 99. A value not above 0 is not
// a version and stays to be read as a keyword.
void act_psver(kw_scan& s) {
  const char* v = s.next();
  double x = 0;
  if (!v || !kw_is_real(v, &x) || !(x > 0)) return;
  s.consume();
  const double whole = std::trunc(x);
  const double code = x < 99 ? whole * 10 : whole;
  if (code >= 70 && code <= 990)
    ps_bridge_options.psversion = static_cast<int>(code);
  else
    kw_say(" INVALID Parasolid version supplied - ignored");
}

#define DO(body) [](kw_scan & s) { (void)s; body; }

constexpr kw_row kOwnRows[] = {
    {kw_match::two, {"psver", "psversion"}, act_psver},
    {kw_match::lower, {"progress_bar_rd"}, DO(progress_log.progress_bar = 11)},
    {kw_match::lower, {"progress_bar_wr"}, DO(progress_log.progress_bar = 21)},
};

#undef DO
constexpr kw_group kOwnGroup{kOwnRows, kw_group_mode::first_match};

// The group's rows that kestrow keeps; 1 when one of them took the word.
bool run_group_kestrow(const kw_group& group, kw_scan& s) {
  for (const kw_row& row : group.rows) {
    if (left_out(row)) continue;
    const kw_group one{std::span<const kw_row>(&row, 1), kw_group_mode::first_match};
    if (kw_run_group(one, s)) return true;
  }
  return false;
}

}  // namespace

void parse_options_kestrow(int argc, char** argv, std::string& mask_file_name) {
  if (!argv) return;
  kw_scan s;
  s.argc = argc;
  s.argv = argv;
  s.mask_file_name = &mask_file_name;
  // Groups 1 and 2 hold every keyword kestrow reads; the first row that takes a word ends
  // its turn, so a value used up is never read again as a keyword.
  const std::span<const kw_group> groups = keyword_groups();
  for (int p = 3; p < argc; p = s.c + 1) {
    s.c = p;
    if (!argv[p]) continue;
    if (kw_run_group(kOwnGroup, s)) continue;
    if (run_group_kestrow(groups[0], s)) continue;
    run_group_kestrow(groups[1], s);
  }
}
