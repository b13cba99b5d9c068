// The name the translators find a part by, from NX Manager's "%" specification.

#include "programs/pellow/part_names.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"

namespace {

// A name NX Open gave: whether its routine succeeded, and whether the name is loaded in the
// session and names a file or folder on disk.
struct named {
  // Zero-filled, so the text reads as an empty string until an NX routine writes into it.
  char text[NXK_PART_NAME_BUFSIZE] = {};
  bool known = false;
  int load_status = 0;
  int access = -1;  // 0 on disk
  // Call this only once text is filled. Until then load_status stays 0 and access stays -1, which
  // loaded_on_disk refuses.
  void look() {
    load_status = UF_PART_is_loaded(text);
    // The leading :: is needed because the member named access hides the system call. An empty
    // text is not looked up and counts as not on disk.
    access = text[0] && ::access(text, F_OK) == 0 ? 0 : -1;
  }
  bool loaded_on_disk() const { return known && load_status == 1 && access == 0; }
  // An empty name is never chosen: it would lose the part name NX gave.
  bool choosable() const { return known && text[0]; }
};

// F_OK tests existence only, so a folder or a file without read permission passes too.
bool on_disk(const char* name) { return name[0] && ::access(name, F_OK) == 0; }

// The value is not looked at: a variable set to an empty text or to "0" still counts as set.
bool env_set(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace

// Works in three stages: the database part's file, then the file of a newly shown display part,
// then the chain of rules at the end. The first two return as soon as they find a file. If no
// stage yields a name, spec keeps its "%" text and *kind its old value.
int resolve_part_spec(std::string& spec, tag_t display_part, int* kind, int mode) {
  FILE* dbg = session_debug_file.handle;
  // Starts at 0, so the manager reads as not active if the query leaves it untouched.
  int active = 0;
  int result =
      print_uf_error("UF_is_ugmanager_active", UF_is_ugmanager_active(&active), dbg);
  if (dbg) std::fprintf(dbg, "<INFO> - UG manager active status = %d\n", active);
  if (spec.empty() || spec[0] != '%') return result;

  // An inactive manager only brings a warning; the conversion and decoding below are still tried.
  if (!active) {
    std::fprintf(stderr, "<WARNING> - suspicious looking filename (%s) and UG Manager not active\n",
                 spec.c_str());
    std::fflush(stderr);
    if (dbg)
      std::fprintf(dbg, "<WARNING> - suspicious looking filename (%s) and UG Manager not active\n",
                   spec.c_str());
  }

  // Each name starts as not known and takes part in the choice only after its own routine has
  // succeeded.
  named cli, number, file_name, db_name;
  char revision[NXK_PART_NAME_BUFSIZE] = {}, file_type[NXK_PART_NAME_BUFSIZE] = {};
  char description[NXK_PART_NAME_BUFSIZE] = {};

  cli.known = print_uf_error("UF_UGMGR_convert_name_to_cli",
                             UF_UGMGR_convert_name_to_cli(spec.c_str(), cli.text), dbg) == 0;
  if (cli.known) {
    cli.look();
    if (dbg)
      std::fprintf(dbg,
                   "<INFO> - UG Manager command line name = '%s', load_status = %d, access = %d\n",
                   cli.text, cli.load_status, cli.access);
  }

  // From here result no longer holds the status of the activity query. If decoding fails, number,
  // file_name and db_name all stay unknown, which leaves the display part and cli as candidates.
  result = print_uf_error(
      "UF_UGMGR_decode_part_filename",
      UF_UGMGR_decode_part_filename(spec.c_str(), number.text, revision, file_type, file_name.text),
      dbg);
  if (result == 0) {
    number.known = file_name.known = true;
    number.look();
    file_name.look();
    if (dbg) {
      std::fprintf(dbg, "<INFO> - UG Manager decoded values are:\n");
      std::fprintf(dbg, "<INFO> - part_number = '%s',load_status = %d, access = %d\n",
                   number.text, number.load_status, number.access);
      std::fprintf(dbg, "<INFO> - part_rev   = '%s'\n", revision);
      std::fprintf(dbg, "<INFO> - part_ftype = '%s'\n", file_type);
      std::fprintf(dbg, "<INFO> - part_name  = '%s', load_status = %d, access = %d\n",
                   file_name.text, file_name.load_status, file_name.access);
    }

    // The database part: its file when that is on disk.
    tag_t db_tag = NULL_TAG;
    // The status goes into s, not result, so a part number the database does not know does not
    // change what the caller gets back.
    const int s = print_uf_error("UF_UGMGR_ask_part_tag",
                                 UF_UGMGR_ask_part_tag(number.text, &db_tag), dbg);
    if (s == 0 && db_tag != NULL_TAG) {
      if (dbg) std::fprintf(dbg, "<INFO> - db_tag from 'UF_UGMGR_ask_part_tag' = %d\n", db_tag);
      char db_file[NXK_PART_NAME_BUFSIZE] = {};
      if (print_uf_error("UF_PART_ask_part_name", UF_PART_ask_part_name(db_tag, db_file), dbg) ==
          0) {
        if (dbg)
          std::fprintf(dbg, "<INFO> - UF_PART_ask_part_name for tag %d gives '%s'\n", db_tag,
                       db_file);
        // A file found here ends the search, ahead of the display part, the environment variables
        // and the mode.
        if (on_disk(db_file)) {
          spec = db_file;
          if (kind) *kind = PART_SPEC_DB_FILE;
          if (dbg) std::fflush(dbg);
          return 0;
        }
      }
    } else {
      // Without a database part, the name and description are asked of the display part instead. A
      // database part whose file is not on disk keeps its own tag for that question.
      db_tag = UF_PART_ask_display_part();
    }
    // This overwrites the decode status, so a failure here is what the caller receives even though
    // decoding worked.
    result = print_uf_error("UF_UGMGR_ask_part_name_desc",
                            UF_UGMGR_ask_part_name_desc(db_tag, db_name.text, description), dbg);
    if (result == 0) {
      db_name.known = true;
      db_name.look();
      if (dbg) {
        std::fprintf(dbg,
                     "INFO : UF_UGMGR_ask_part_name_desc gives part_name = '%s', part_desc = '%s'\n",
                     db_name.text, description);
        std::fprintf(dbg, "INFO : load_status of %s = %d, access = %d\n", db_name.text,
                     db_name.load_status, db_name.access);
      }
    }
  }

  // The display part, when it is not the one the caller knew and its file is on disk.
  const tag_t shown = UF_PART_ask_display_part();
  // A display part the caller already knew says nothing new about spec, so only a different one is
  // considered.
  if (shown != NULL_TAG && shown != display_part) {
    char shown_file[NXK_PART_NAME_BUFSIZE] = {};
    if (print_uf_error("UF_PART_ask_part_name", UF_PART_ask_part_name(shown, shown_file), dbg) ==
        0) {
      if (dbg)
        std::fprintf(dbg, "<INFO> - UF_PART_ask_part_name for tag %d gives '%s'\n", shown,
                     shown_file);
      if (on_disk(shown_file)) {
        spec = shown_file;
        if (dbg) std::fflush(dbg);
        return 0;
      }
    }
  }

  // The first rule that applies chooses; a name its routine did not give is never chosen.
  const named* chosen = nullptr;
  int chosen_kind = 0;
  // Names that are loaded and on disk come before any preference, so mode and the environment
  // variables matter only when none of the three tests holds.
  if (cli.loaded_on_disk()) {
    chosen = &cli, chosen_kind = PART_SPEC_CLI_ON_DISK;
  } else if (number.loaded_on_disk()) {
    chosen = &number, chosen_kind = PART_SPEC_NUMBER_ON_DISK;
  } else if (db_name.loaded_on_disk()) {
    // The test is on db_name but the name taken is file_name. That one is known too, since db_name
    // can only become known after a successful decode.
    chosen = &file_name, chosen_kind = PART_SPEC_FILE_NAME;
  } else if ((env_set("QV_USE_CLI_NAME") && mode == 0) || mode == 1) {
    // The variables count only in mode 0. With mode 2 and QV_USE_CLI_NAME set, this test fails and
    // the next one takes db_name. With mode 0 and several variables set, the order of the tests
    // decides.
    chosen = &cli, chosen_kind = PART_SPEC_CLI_NAME;
  } else if ((env_set("QV_USE_UGM_NAME") && mode == 0) || mode == 2) {
    chosen = &db_name, chosen_kind = PART_SPEC_DB_NAME;
  } else if ((env_set("QV_USE_UGM_NUM") && mode == 0) || mode == 3) {
    chosen = &number, chosen_kind = PART_SPEC_PART_NUMBER;
  }
  // There is no second choice: in mode 1 with cli unknown, spec and *kind stay as they were, and
  // the other names are not tried.
  if (chosen && chosen->choosable()) {
    spec = chosen->text;
    if (kind) *kind = chosen_kind;
  }

  if (dbg) {
    // This lookup serves the debug output only; the tag does not affect the result.
    const tag_t tag = UF_PART_ask_part_tag(spec.c_str());
    std::fprintf(dbg, "INFO : file_spec = '%s', <new?> tag = %d\n", spec.c_str(), tag);
    std::fprintf(dbg, "<INFO> - UF_PART_ask_part_tag for name '%s' gives tag %d\n", spec.c_str(),
                 tag);
    std::fflush(dbg);
  }
  return result;
}
