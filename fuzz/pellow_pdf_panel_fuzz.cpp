// pellow's reading of the 3D PDF panel's options file on any file: lines 5 to 7 in pieces of
// 511 characters, then the file as an argument list made into the run header's list and the
// write leg's vector, which keep the arguments' order and never lose the fixed items.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/pellow/pdf_panel_options.h"
#include "programs/pellow/session_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/pellow_pdf_panel_fuzz_" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  pdf_panel_lines lines;
  if (read_pdf_panel_lines(path.c_str(), lines) != 0) __builtin_trap();
  if (lines.progress_file.size() > 511 || lines.config.size() > 511 || lines.value_line.size() > 511)
    __builtin_trap();
  if (lines.has_config && !lines.has_progress_file) __builtin_trap();
  std::string a0, a1 = "qv_ifile", a2 = path;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  std::vector<std::string> args;
  if (expand_options_list(3, argv, 1, 0, args) != 0) __builtin_trap();
  args.erase(args.begin());
  unquote_pdf_arguments(args);
  const std::vector<std::string> header = make_pdf_header_list(args, "child");
  if (header.size() != (args.empty() ? 1 : args.size())) __builtin_trap();
  pdf_write_leg_settings s;
  s.run_script = "script";
  s.write_leg_name = "leg";
  s.gco_file = "gco";
  s.child_progress = "child";
  const std::vector<std::string> v = make_pdf_write_vector(args, s);
  if (args.size() < 3) {
    if (!v.empty()) __builtin_trap();
    return 0;
  }
  if (v.size() < args.size() + 3 || v[0] != "script" || v[2] != "-i" || v[3] != "gco" ||
      v[5] != args[2] || v.back() != "no_sub_assy_colours")
    __builtin_trap();
  return 0;
}
