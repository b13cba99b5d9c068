// The feature audit file's in-place completion on arbitrary contents: it must never grow,
// shrink or change the file beyond one line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/features/ug_csg_features.h"
#include "framework/run_log.h"

namespace {

std::string contents(FILE* f) {
  std::string s;
  std::rewind(f);
  for (int ch; (ch = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int ids[] = {0, 1, 123, -1};
  for (int form = 0; form < 8; ++form) {
    FILE* f = std::tmpfile();
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fflush(f);
    const std::string before = contents(f);
    progress_log.audit_file = f;
    const double dev = (form & 4) ? 1e300 : -1;
    update_body_record(ids[form & 3], 2147483647, form, -form, dev, -dev, dev);
    progress_log.audit_file = nullptr;
    const std::string after = contents(f);
    std::fclose(f);
    if (after.size() != before.size()) std::abort();
  }
  return 0;
}
