// NX information listings captured in a temporary file and read for one value.

#include "dbio/src/UG/session/ug_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// Naming the file and deleting it must use the same type.
constexpr int kListingFileType = 4;
// Characters read per line; a key that lies beyond them is not found.
constexpr int kLineChars = 395;

// Sends listings back to the window; a failure here must not mask the first one.
void listing_to_window() {
  try {
    NXOpen::Session::GetSession()->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeWindow, "");
  } catch (...) {
  }
}

}  // namespace

stdout_silence::stdout_silence() {
  // Both flushes come before the switch, so text already buffered still reaches the real output.
  std::cout.flush();
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  // Works on the descriptor, so it also silences output that bypasses this program's own streams.
  // Without a saved copy nothing is redirected, as it could not be undone.
  if (saved_ >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
  if (null >= 0) close(null);
}

stdout_silence::~stdout_silence() {
  // What was buffered during the silence must go out before the descriptor is restored, or it
  // would appear on the real output.
  std::cout.flush();
  std::fflush(stdout);
  if (saved_ < 0) return;
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
}

int get_nx_temp_file_name(char path[NXK_PART_NAME_BUFSIZE], int file_type) {
  // Emptied first, so a caller can tell from path[0] that no name was made.
  path[0] = '\0';
  char* folder = nullptr;
  int st = UF_translate_variable("UGII_TMP_DIR", &folder);
  if (st != 0) return st;
  char name[NXK_TEXT_BUFSIZE] = {0};
  if ((st = uc4577(name)) != 0) return st;
  return uc4575(folder ? folder : "", file_type, name, path);
}

int ask_object_detail_ug(tag_t tag, const char* key, std::string* value) {
  char path[NXK_PART_NAME_BUFSIZE] = {0};
  // A failure here looks the same to the caller as a key that was not found: 0, with value
  // untouched.
  if (get_nx_temp_file_name(path, kListingFileType) != 0 || !path[0]) return 0;
  int found = 0;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::ListingWindow* listing = session->ListingWindow();
    listing->SelectDevice(NXOpen::ListingWindow::DeviceTypeFile, path);
    auto* object = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(tag));
    {
      // A batch run keeps NX's console chatter out of its own output.
      std::optional<stdout_silence> quiet;
      // Lives only in this block. If the listing call throws, unwinding restores the output before
      // a handler runs, so the error line is still seen.
      if (!ug_read_state.in_session) quiet.emplace();
      session->Information()->DisplayObjectsDetails({object});
    }
    // The device goes back to the window before the file is read, so no later listing lands in it.
    listing->SelectDevice(NXOpen::ListingWindow::DeviceTypeWindow, "");
    found = read_listing_value(path, key, value);
  } catch (const NXOpen::NXException& e) {
    listing_to_window();
    std::cout << "ERROR : Exception thrown in 'ask_object_detail_ug' Message : " << e.Message()
              << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    listing_to_window();
    std::cout << "ERROR : Unknown Exception thrown in 'ask_object_detail_ug'\n";
  }
  // Reached after success and after either handler, so the temporary file is removed each time.
  uc4561(path, kListingFileType);
  return found;
}

int read_listing_value(const char* path, const char* key, std::string* value) {
  if (!path || !key || !key[0]) return 0;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  const size_t key_len = std::strlen(key);
  char line[kLineChars + 1];
  int found = 0;
  while (!found && std::fgets(line, sizeof line, f)) {
    const size_t n = std::strlen(line);
    // A longer line: its rest is no line of its own.
    if (n > 0 && line[n - 1] != '\n' && !std::feof(f)) {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    // The key may stand anywhere in the line, and the first line holding it wins. With key
    // "Layer", the line "Layer:   12" gives "12".
    const char* at = std::strstr(line, key);
    if (!at) continue;
    found = 1;
    const char* v = at + key_len;
    // The test keeps v from stepping past the terminator when the key ends the text; the result is
    // then found with an empty value.
    if (*v) ++v;  // the one character after the key
    while (*v == ' ' || *v == '\t') ++v;
    std::string text(v);
    // Newline first, then carriage return, so both kinds of line ending are stripped; trailing
    // blanks stay in the value.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    *value = text;
  }
  std::fclose(f);
  return found;
}
