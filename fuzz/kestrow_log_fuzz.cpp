// The read-back of kestrow's run log, in both forms, on arbitrary contents.
#include <cstdint>
#include <cstdio>

#include "dbio/src/UG/solids/wr_solid_ug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int form = 0; form < 4; ++form) {
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    if (!in || !out) {
      if (in) std::fclose(in);
      if (out) std::fclose(out);
      return 0;
    }
    std::fwrite(data, 1, size, in);
    std::rewind(in);
    kestrow_log_summary s;
    copy_kestrow_log(in, out, (form & 1) != 0, true, (form & 2) != 0, &s);
    std::fclose(in);
    std::fclose(out);
  }
  return 0;
}
