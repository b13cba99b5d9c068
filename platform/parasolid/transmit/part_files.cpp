// Receiving a part file: GETMOD, the file interface the host registers, and the POSIX
// default that stands in when none is.

#include "platform/parasolid/transmit/part_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/transmit/body_text.h"

namespace {

psk_frustrum g_frustrum;
bool g_registered = false;

constexpr int kMaxKey = 256;
constexpr int kNewestVersion = 371;
// Text lines come through the interface in pieces of at most this many characters; a piece
// this long is taken to go on in the next.
constexpr int kReadPiece = 1 << 16;
// The longest part file received: a host's interface that never reports the end of a file
// (a device behind the key) is cut off here rather than read until memory runs out.
constexpr size_t kMaxPartFile = size_t{1} << 30;

std::string too_long() {
  return "part file longer than " + std::to_string(kMaxPartFile) + " bytes";
}

// Each piece is checked as it comes, so a file of other bytes is refused at its first.
int read_by_frustrum(const psk_frustrum& fr, const std::string& key, int format,
                     std::string* content, std::string* why) {
  if (!fr.open_read || !fr.read || !fr.close) return PSK_ERR_BAD_TRANSMIT;
  const int guise = PSK_FR_TRANSMIT, length = static_cast<int>(key.size()), skip = 0;
  int stream = 0, status = PSK_FR_OK;
  fr.open_read(&guise, &format, key.data(), &length, &skip, &stream, &status);
  if (status != PSK_FR_OK || stream <= 0) return PSK_ERR_FILE_NOT_FOUND;
  std::vector<char> buffer(kReadPiece);
  int err = 0;
  bool line_open = false;
  for (;;) {
    int count = 0;
    status = PSK_FR_OK;
    fr.read(&guise, &stream, &kReadPiece, buffer.data(), &count, &status);
    if (status == PSK_FR_END_OF_FILE) break;
    if (status != PSK_FR_OK || count < 0 || count > kReadPiece) {
      err = PSK_ERR_BAD_TRANSMIT;
      break;
    }
    const size_t from = content->size();
    content->append(buffer.data(), static_cast<size_t>(count));
    if (psk_tx_check_bytes(*content, from, why)) {
      err = PSK_ERR_BAD_TRANSMIT;
      break;
    }
    if (content->size() > kMaxPartFile) {
      *why = too_long();
      err = PSK_ERR_BAD_TRANSMIT;
      break;
    }
    if (format == PSK_FR_TEXT) {
      line_open = count == kReadPiece;
      if (!line_open) content->push_back('\n');
    }
  }
  if (!err && line_open) content->push_back('\n');
  const int keep = PSK_FR_CLOSE_KEEP;
  status = PSK_FR_OK;
  fr.close(&guise, &stream, &keep, &status);
  if (!err && status != PSK_FR_OK) err = PSK_ERR_BAD_TRANSMIT;
  return err;
}

int read_by_default(const std::string& key, int format, std::string* content,
                    std::string* why) {
  return psk_read_file_at(key + (format == PSK_FR_BINARY ? ".x_b" : ".x_t"), content, why);
}

// The header's first line: "**", the capital and small letters, 26 asterisks.
std::string header_first_line() {
  std::string s = "**";
  for (char c = 'A'; c <= 'Z'; ++c) s += c;
  for (char c = 'a'; c <= 'z'; ++c) s += c;
  return s + std::string(26, '*');
}

}  // namespace

// Reads the bytes the file holds when opened: a device or a pipe behind the name (a link to
// /dev/zero) has no end to read to and is refused.
int psk_read_file_at(const std::string& name, std::string* content, std::string* why) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return PSK_ERR_FILE_NOT_FOUND;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    *why = name + " is not a regular file";
    return PSK_ERR_BAD_TRANSMIT;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxPartFile) {
    std::fclose(f);
    *why = too_long();
    return PSK_ERR_BAD_TRANSMIT;
  }
  size_t left = static_cast<size_t>(st.st_size);
  char buffer[65536];
  size_t got = 0;
  while (left > 0 && (got = std::fread(buffer, 1, std::min(left, sizeof buffer), f)) > 0) {
    content->append(buffer, got);
    left -= got;
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return PSK_ERR_BAD_TRANSMIT;
  return psk_tx_check_bytes(*content, 0, why);
}

int PK_SESSION_register_frustrum(const psk_frustrum* frustrum) {
  if (frustrum) {
    g_frustrum = *frustrum;
    g_registered = true;
  } else {
    g_frustrum = psk_frustrum{};
    g_registered = false;
  }
  return 0;
}

const psk_frustrum* psk_registered_frustrum() { return g_registered ? &g_frustrum : nullptr; }

int psk_read_part_file(const std::string& key, int format, std::string* content,
                       std::string* why) {
  content->clear();
  std::string fault;
  const psk_frustrum* fr = psk_registered_frustrum();
  const int err = fr ? read_by_frustrum(*fr, key, format, content, &fault)
                     : read_by_default(key, format, content, &fault);
  if (err) content->clear();
  if (why) *why = err ? fault : std::string();
  return err;
}

int psk_split_part_file(const std::string& content, std::string* body, int* version) {
  *version = 0;
  body->clear();
  const std::string first = header_first_line();
  if (content.compare(0, first.size(), first) != 0) {
    *body = content;
    return 0;
  }
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    const size_t next = end == std::string::npos ? content.size() : end + 1;
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(at, end - at);
    if (line.compare(0, 15, "**END_OF_HEADER") == 0) {
      *body = content.substr(next);
      return 0;
    }
    static const char kField[] = "TRANSMIT_VERSION=";
    if (line.compare(0, sizeof kField - 1, kField) == 0) {
      const std::string v = line.substr(sizeof kField - 1);
      // Digits and the field's ';', nothing else.
      if (v.size() < 2 || v.size() > 10 || v.back() != ';') return PSK_ERR_BAD_TRANSMIT;
      int n = 0;
      for (size_t i = 0; i + 1 < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') return PSK_ERR_BAD_TRANSMIT;
        n = n * 10 + (v[i] - '0');
      }
      *version = n;
    }
    at = next;
  }
  return PSK_ERR_BAD_TRANSMIT;
}

void GETMOD(const char* key, const int* key_length, int* part, int* ifail) {
  const int n = key_length ? *key_length : -1;
  const bool key_ok = key && n >= 1 && n <= kMaxKey;
  psk_call_ctx c = psk_enter("GETMOD", "key %.*s", key_ok ? n : 0, key_ok ? key : "");
  *part = 0;
  if (psk_fired(c, ifail)) return;
  if (!key_ok || std::memchr(key, '\0', static_cast<size_t>(n))) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  // Interface parameter 6 at 2 asks for the binary form.
  int binary = 0, check = 0;
  double unused = 0.0, check_real = 0.0;
  psk_param_get(PSK_PARAM_BINARY_READ, &binary, &unused);
  psk_param_get(PSK_PARAM_TRANSMIT_VERSION_CHECK, &check, &check_real);
  const int format = binary == 2 ? PSK_FR_BINARY : PSK_FR_TEXT;
  std::string content, body, why;
  int version = 0;
  psk_tx_set_read_fault("");
  int err = psk_read_part_file(std::string(key, static_cast<size_t>(n)), format, &content, &why);
  if (err && !why.empty()) psk_tx_set_read_fault(why);
  if (!err) err = psk_split_part_file(content, &body, &version);
  // A part from a newer kernel is refused unless parameter 8 is (0, 0.0).
  if (!err && version > kNewestVersion && !(check == 0 && check_real == 0.0))
    err = PSK_ERR_NEWER_VERSION;
  std::vector<int> roots;
  if (!err) err = psk_read_bodies(body, &roots);
  if (!err && roots.empty()) err = PSK_ERR_BAD_TRANSMIT;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  if (roots.size() == 1) {
    *part = roots[0];
  } else {
    // Several roots are received as one part: an assembly holding an instance of each.
    const int a = psk_new(PSK_CLASS_ASSEMBLY);
    psk_modify(a)->type = PSK_ASSEMBLY_TYPE;
    for (int r : roots) {
      const int t = psk_new(PSK_CLASS_INSTANCE);
      psk_entity* ins = psk_modify(t);
      ins->type = PSK_INSTANCE_TYPE, ins->owner = a, ins->geom = r;
      psk_modify(a)->kids.push_back(t);
    }
    *part = a;
  }
  *ifail = psk_leave(c, 0);
}
