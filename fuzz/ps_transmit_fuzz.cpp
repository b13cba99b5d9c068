// The kernel stand-in's part reader on arbitrary input, in two roads. As a body text: a text
// it refuses answers 922 and leaves the session as it was; a text it takes writes out as a
// text that a new session reads and writes again to the same bytes. As a whole transmit file
// received by GETMOD through a file interface (its header skipped): 922, or 936 for a part
// newer than the kernel (received once parameter 8 is cleared), or a part that files and is
// received again to the same text. As a file received by path (psk_receive_file): 922, or
// 936 as above, leaving the session as it was, or bodies that write out.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_temp_file.h"
#include "platform/parasolid/frustrum.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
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

// ---- a file interface over one file in memory ----

std::string g_file;    // what the kernel reads
size_t g_at = 0;
std::string g_header;  // what the kernel wrote: its header text and the data
std::string g_data;

void fr_open_read(const int*, const int*, const char*, const int*, const int*, int* stream,
                  int* status) {
  g_at = 0;
  *stream = 1;
  *status = PSK_FR_OK;
}

void fr_read(const int*, const int*, const int* max, char* buffer, int* count, int* status) {
  *count = 0;
  if (g_at >= g_file.size()) {
    *status = PSK_FR_END_OF_FILE;
    return;
  }
  size_t end = g_file.find('\n', g_at);
  const bool line_end = end != std::string::npos;
  if (!line_end) end = g_file.size();
  size_t n = end - g_at;
  if (n > static_cast<size_t>(*max)) n = static_cast<size_t>(*max);
  g_file.copy(buffer, n, g_at);
  *count = static_cast<int>(n);
  g_at += n;
  if (g_at == end && line_end) ++g_at;
  *status = PSK_FR_OK;
}

void fr_open_write(const int*, const int*, const char*, const int*, const char* header,
                   const int* header_length, int* stream, int* status) {
  g_header.assign(header, static_cast<size_t>(*header_length));
  g_data.clear();
  *stream = 2;
  *status = PSK_FR_OK;
}

void fr_write(const int*, const int*, const int* count, const char* buffer, int* status) {
  g_data.append(buffer, static_cast<size_t>(*count));
  *status = PSK_FR_OK;
}

void fr_close(const int*, const int*, const int*, int* status) { *status = PSK_FR_OK; }

int getmod(int* part) {
  int err = 0, n = 4;
  GETMOD("part", &n, part, &err);
  return err;
}

// Files `part`; [out] the header text and the data written.
void transmit(int part, std::string* header, std::string* data) {
  PK_PART_transmit_options o;
  if (PK_PART_transmit(1, &part, "part", &o) != 0) __builtin_trap();
  *header = g_header;
  *data = g_data;
}

// A transmit file of a header text and data, as a file interface writes it.
std::string file_of(const std::string& header, const std::string& data) {
  std::string f = "**";
  for (char c = 'A'; c <= 'Z'; ++c) f += c;
  for (char c = 'a'; c <= 'z'; ++c) f += c;
  f += std::string(26, '*') + "\n**PART1;\n**PART2;\n";
  for (char c : header) {
    f += c;
    if (c == ';') f += '\n';
  }
  return f + "**PART3;\n**END_OF_HEADER" + std::string(65, '*') + "\n" + data;
}

void receive_file(const std::string& content) {
  psk_frustrum fr;
  fr.open_read = fr_open_read;
  fr.read = fr_read;
  fr.open_write = fr_open_write;
  fr.write = fr_write;
  fr.close = fr_close;
  PK_SESSION_register_frustrum(&fr);
  g_file = content;
  if (psk_start_session(PSK_ENV_PS) != 0) __builtin_trap();
  const std::string before = psk_dump();
  int part = 0;
  int err = getmod(&part);
  if (err == PSK_ERR_NEWER_VERSION) {
    // Received when the version check is off.
    if (part != 0 || psk_dump() != before) __builtin_trap();
    int param = PSK_PARAM_TRANSMIT_VERSION_CHECK, zero = 0, e = 0;
    double real = 0.0;
    SEINTP(&param, &zero, &real, &e);
    err = getmod(&part);
    if (err == PSK_ERR_NEWER_VERSION) __builtin_trap();
  }
  if (err) {
    if (err != PSK_ERR_BAD_TRANSMIT || part != 0 || psk_dump() != before) __builtin_trap();
    psk_stop_session();
    PK_SESSION_register_frustrum(nullptr);
    return;
  }
  std::string header, data;
  transmit(part, &header, &data);
  psk_stop_session();
  // Filed, received in a new session and filed again: the same.
  g_file = file_of(header, data);
  if (psk_start_session(PSK_ENV_PS) != 0) __builtin_trap();
  if (getmod(&part) != 0) __builtin_trap();
  std::string header2, data2;
  transmit(part, &header2, &data2);
  if (header2 != header || data2 != data) __builtin_trap();
  psk_stop_session();
  PK_SESSION_register_frustrum(nullptr);
}

void receive_by_path(const uint8_t* data, size_t size) {
  const char* path =
      write_fuzz_temp_file("PSK_FUZZ_PART_FILE", "/tmp/ps_transmit_fuzz.XXXXXX", data, size);
  if (!path) return;
  if (psk_start_session(PSK_ENV_NX) != 0) __builtin_trap();
  int partition = 0;
  if (psk_create_partition(&partition) || psk_set_current_partition(partition))
    __builtin_trap();
  const std::string before = psk_dump();
  std::vector<int> roots;
  int err = psk_receive_file(path, &roots);
  if (err == PSK_ERR_NEWER_VERSION) {
    if (!roots.empty() || psk_dump() != before) __builtin_trap();
    int param = PSK_PARAM_TRANSMIT_VERSION_CHECK, zero = 0, e = 0;
    double real = 0.0;
    SEINTP(&param, &zero, &real, &e);
    err = psk_receive_file(path, &roots);
  }
  if (err) {
    if (err != PSK_ERR_BAD_TRANSMIT || !roots.empty() || psk_dump() != before ||
        psk_read_bodies_fault().empty())
      __builtin_trap();
  } else {
    std::string out;
    if (roots.empty() || psk_write_bodies(roots.data(), static_cast<int>(roots.size()), &out))
      __builtin_trap();
    for (int r : roots) {
      int in = -1;
      if (psk_partition_of(r, &in) || in != partition) __builtin_trap();
    }
  }
  psk_stop_session();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string first, second;
  if (read_and_write(text, &first) && (!read_and_write(first, &second) || second != first))
    __builtin_trap();
  receive_file(text);
  receive_by_path(data, size);
  return 0;
}
