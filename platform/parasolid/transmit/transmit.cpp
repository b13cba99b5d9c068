// PK_PART_transmit: the body text of a part filed through the registered file interface
// (which writes the header), or as a bare text by the POSIX default.

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/file_utils.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/frustrum.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/transmit/part_files.h"

namespace {

constexpr int kMaxKey = 256;

int options_ok(const PK_PART_transmit_options& o) {
  return o.version == PSK_TRANSMIT_OPTIONS_VERSION && o.format == PSK_TRANSMIT_FORMAT_TEXT &&
         o.flag1 == 1 && o.flag2 == 0 && o.pointer == nullptr &&
         o.token == PSK_TRANSMIT_TOKEN_26130;
}

// Written beside the file and renamed over it once complete, so a failed write leaves the
// earlier file of the key as it was.
int write_by_default(const std::string& key, const std::string& text) {
  const std::string name = key + ".x_t";
  replacement_file r;
  if (open_replacement_file(name.c_str(), &r) != 0) return PSK_ERR_TRANSMIT_OPEN;
  if (std::fwrite(text.data(), 1, text.size(), r.file) != text.size()) {
    drop_replacement_file(&r);
    return PSK_ERR_TRANSMIT_WRITE;
  }
  return commit_replacement_file(&r) == 0 ? 0 : PSK_ERR_TRANSMIT_WRITE;
}

// Opens the transmit file of the key, writes the text a line at a time, closes it; a
// failing write drops the file.
int write_by_frustrum(const psk_frustrum& fr, const std::string& key, const std::string& header,
                      const std::string& text) {
  if (!fr.open_write || !fr.write || !fr.close) return PSK_ERR_TRANSMIT_OPEN;
  const int guise = PSK_FR_TRANSMIT, format = PSK_FR_TEXT;
  const int key_length = static_cast<int>(key.size());
  const int header_length = static_cast<int>(header.size());
  int stream = 0, status = PSK_FR_OK;
  fr.open_write(&guise, &format, key.data(), &key_length, header.data(), &header_length, &stream,
                &status);
  if (status == PSK_FR_BAD_NAME) return PSK_ERR_BAD_FILE_NAME;
  if (status != PSK_FR_OK || stream <= 0) return PSK_ERR_TRANSMIT_OPEN;
  int err = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const int n = static_cast<int>(end - at);
    status = PSK_FR_OK;
    fr.write(&guise, &stream, &n, text.data() + at, &status);
    if (status != PSK_FR_OK) {
      err = PSK_ERR_TRANSMIT_WRITE;
      break;
    }
    at = end;
  }
  const int action = err ? PSK_FR_CLOSE_DROP : PSK_FR_CLOSE_KEEP;
  status = PSK_FR_OK;
  fr.close(&guise, &stream, &action, &status);
  if (!err && status != PSK_FR_OK) {
    // A file that cannot be closed is not a filed part.
    err = PSK_ERR_TRANSMIT_WRITE;
  }
  return err;
}

}  // namespace

int PK_PART_transmit(int n_parts, const int* parts, const char* key,
                     const PK_PART_transmit_options* options) {
  const size_t key_length = key ? strnlen(key, kMaxKey + 1) : 0;
  psk_call_ctx c = psk_enter("PK_PART_transmit", "parts %d first %d key %.*s version %d",
                             n_parts, n_parts > 0 && parts ? parts[0] : 0,
                             static_cast<int>(key_length), key ? key : "",
                             options ? options->transmit_version : -1);
  if (c.fired) return psk_leave(c, c.fault_error);
  const PK_PART_transmit_options o = options ? *options : PK_PART_transmit_options{};
  if (!options_ok(o)) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  if (o.transmit_version < 0 || o.transmit_version > PSK_KERNEL_VERSION)
    return psk_leave(c, PSK_ERR_BAD_TRANSMIT_VERSION);
  if (key_length < 1 || key_length > kMaxKey) return psk_leave(c, PSK_ERR_BAD_FILE_NAME);
  if (n_parts < 1 || !parts) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  for (int i = 0; i < n_parts; ++i) {
    const psk_entity* e = psk_get(parts[i]);
    if (!e) return psk_leave(c, PSK_ERR_BAD_TAG);
    if (e->cls != PSK_CLASS_BODY && e->cls != PSK_CLASS_ASSEMBLY)
      return psk_leave(c, PSK_ERR_WRONG_CLASS);
  }
  std::string text;
  if (int err = psk_write_bodies(parts, n_parts, &text)) return psk_leave(c, err);
  const int version = o.transmit_version ? o.transmit_version : PSK_KERNEL_VERSION;
  const std::string header =
      "SCH=psk_1;TRANSMIT_VERSION=" + std::to_string(version) + ";UNITS=m;";
  const std::string k(key, key_length);
  const psk_frustrum* fr = psk_registered_frustrum();
  return psk_leave(c, fr ? write_by_frustrum(*fr, k, header, text) : write_by_default(k, text));
}
