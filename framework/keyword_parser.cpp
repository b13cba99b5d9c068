// The command-line parser: reset to the defaults, then the scan in cycles over the eleven
// keyword groups.
#include <array>
#include <cstdlib>

#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

std::span<const kw_group> keyword_groups() {
  static const std::array<kw_group, 11> groups = {kw_group1, kw_group2, kw_group3, kw_group4,
                                                  kw_group5, kw_group6, kw_group7, kw_group8,
                                                  kw_group9, kw_group10, kw_group11};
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
    for (kw_group group : keyword_groups())
      if (argv[s.c]) kw_run_group(group, s);
    p = s.c + 1;
  }

  if (read_options.kwq) {
    read_options.props = 1;
    if (read_options.fig_read == 0) read_options.fig_read = 1;
  }
  if (&mask_file_name != &run_options.mask_file_name) run_options.mask_file_name = mask_file_name;
  return 0;
}
