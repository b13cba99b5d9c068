// The kernel stand-in's body text reader on arbitrary texts. A text it refuses answers 922
// and leaves the session as it was; a text it takes writes out as a text that a new session
// reads and writes again to the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Reads `text` into a new session and writes what it read; false when the read failed.
bool read_and_write(const std::string& text, std::string* out) {
  if (psk_start_session(PSK_ENV_PS) != 0) __builtin_trap();
  const std::string before = psk_dump();
  std::vector<int> roots;
  const int err = psk_read_bodies(text, &roots);
  if (err) {
    if (err != PSK_ERR_BAD_TRANSMIT || !roots.empty() || psk_dump() != before ||
        psk_read_bodies_fault().empty())
      __builtin_trap();
    psk_stop_session();
    return false;
  }
  if (psk_write_bodies(roots.data(), static_cast<int>(roots.size()), out) != 0) __builtin_trap();
  psk_stop_session();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string first, second;
  if (!read_and_write(text, &first)) return 0;
  if (!read_and_write(first, &second) || second != first) __builtin_trap();
  return 0;
}
