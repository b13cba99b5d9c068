// The command-line parser: reset to the defaults, then the scan in cycles over the eleven
// keyword groups.
#include <array>
#include <cstdlib>

#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

// Groups 1 and 2 hold families and prefixes that overlap, so their first match decides;
// the keywords of groups 3 to 11 all differ, and each is tested on its own.
std::span<const kw_group> keyword_groups() {
  using enum kw_group_mode;
  static const std::array<kw_group, 11> groups = {{
      {kw_group1, first_match},
      {kw_group2, first_match},
      {kw_group3, each_row},
      {kw_group4, each_row},
      {kw_group5, each_row},
      {kw_group6, each_row},
      {kw_group7, each_row},
      {kw_group8, each_row},
      {kw_group9, each_row},
      {kw_group10, each_row},
      {kw_group11, each_row},
  }};
  return groups;
}

int parse_options(int argc, char** argv, std::string& mask_file_name) {
  if (argc < 3 || !argv) {
    kw_say("  Usage - orvell 4x-partname UGII-filename\n");
    return 1;
  }

  mask_file_name.clear();
  reset_options();
  if (const char* tfont = std::getenv("QV_TFONT_FILE")) {
    write_options.tfont_file = tfont;
    write_options.tfont_mapping = 2;
  }
  read_options.assembly_kind = get_rezur_input_kind(argv[1]);

  kw_scan s;
  s.argc = argc;
  s.argv = argv;
  s.mask_file_name = &mask_file_name;

  // A keyword that takes a value moves c to its last value word; the later groups of the
  // same cycle then test that word as a keyword.
  for (int p = 3; p < argc;) {
    s.c = p;
    for (const kw_group& group : keyword_groups()) kw_run_group(group, s);
    p = s.c + 1;
  }

  if (read_options.kwq) {
    read_options.props = 1;
    if (read_options.fig_read == 0) read_options.fig_read = 1;
  }
  if (&mask_file_name != &run_options.mask_file_name) run_options.mask_file_name = mask_file_name;
  return 0;
}
