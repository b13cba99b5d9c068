// The NX read leg on a part file, as quillon runs it with `smart`, `read_pmi` and `draft`:
// whatever the file holds, the run ends with a completion code, and a GCO file it writes
// reads back whole.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "gco/block.h"
#include "gco/file_reader.h"
#include "platform/nxopen/standin.h"
#include "programs/quillon/quillon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/nx_read_leg_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) __builtin_trap();
    for (const char* v : {"TEMP", "TMP", "QVC_TEMP_DIR", "UGII_TMP_DIR"}) setenv(v, tmpl, 1);
    // The run's screen lines are not the fuzzer's.
    if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
    return std::string(tmpl);
  }();
  const std::string in = dir + "/in.prt", out = dir + "/out.gco";
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  std::remove(out.c_str());
  std::string args[] = {"quillon", in, out, "smart", "read_pmi", "draft"};
  char* argv[7];
  for (int i = 0; i < 6; ++i) argv[i] = args[i].data();
  argv[6] = nullptr;
  const int code = quillon_main(6, argv);
  if (code != 0 && code != 1) __builtin_trap();
  if (access(out.c_str(), F_OK) == 0) {
    gco_block block;
    if (read_gco_file(out.c_str(), &block) < 0) __builtin_trap();
    free_gco_block(&block);
  }
  nxk_reset();
  return 0;
}
