// tolvane's keyword parser and options table on arbitrary argument lists: one argument per
// line of the input (the first four are the program word, the NX part, the CATIA file and
// title). Each list is parsed twice and printed; a parse of no keywords after it must give
// every default again.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/keyword_tolvane.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

void parse(std::vector<std::string> words, std::string& mask) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  parse_options_tolvane(static_cast<int>(words.size()), argv.data(), mask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parser's messages go to standard output.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size && words.size() <= 512; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n' || c == '\0')
      words.emplace_back();
    else
      words.back() += c;
  }
  std::string mask;
  parse(words, mask);
  parse(words, mask);

  progress_log.name = "/dev/null";
  progress_log.append = 0;
  if (open_progress_file() == 0) {
    print_options_tolvane(mask);
    progress_end();
    close_progress_file();
  }

  parse({"tolvane", "part.prt", "out.model", "TITLE"}, mask);
  const bool fresh = tolvane_options == tolvane_options_rec{} && mask.empty() && nx_read_options.ref_sets.empty() &&
                     nx_read_options.read_views == -1 && run_status.read_status == 0 &&
                     tess_options.exploded_views == 1 && !run_options.search_path_set;
  if (!fresh) __builtin_trap();
  reset_progress_log();
  return 0;
}
