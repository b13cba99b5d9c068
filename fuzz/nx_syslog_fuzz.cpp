// The NX read leg's syslog version reader on arbitrary contents: the verdict is one of its
// three values and 0 only for release 9.0.0.
#include <cstddef>
#include <cstdint>

#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "fuzz/fuzz_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* file = write_fuzz_temp_file("NXK_FUZZ_SYSLOG", "/tmp/nx_syslog_fuzz_XXXXXX", data, size);
  if (!file) return 0;
  int major = 0, minor = 0, subminor = 0;
  const int verdict = ug_syslog_verdict(file, &major, &minor, &subminor);
  if (verdict < -1 || verdict > 1) __builtin_trap();
  if (verdict == 0 && (major != 9 || minor != 0 || subminor != 0)) __builtin_trap();
  if (verdict == -1 && (major != 9 || minor >= 0)) __builtin_trap();
  return 0;
}
