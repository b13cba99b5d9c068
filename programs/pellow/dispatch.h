#pragma once
// The menu dispatchers: a menu button's parameter ("CORVANE_TO_", "CORVANE_TO_LOAD_" or
// "CORVANE_FROM_" and a system word) picks the action, the names the run script knows the
// translation by and the upload mode, and runs the action.

#include <string>

#include "platform/nxopen/uf_types.h"
#include "programs/pellow/session_state.h"

// The actions a dispatcher runs. Saved-part exports: (leg name, part path, part tag, output
// extension); loaded-part exports: (leg name, source code 5, write-leg code, part path, part
// tag, output extension); import: (leg name, part path, file-name filter).
using saved_export_fn = int (*)(const char*, const char*, tag_t, const char*);
using loaded_export_fn = int (*)(const char*, int, int, const char*, tag_t, const char*);
using import_fn = int (*)(const char*, const char*, const char*);

struct pellow_actions {
  saved_export_fn export_saved_part = nullptr;
  saved_export_fn export_saved_3dpdf = nullptr;
  saved_export_fn upload_saved_xr = nullptr;
  loaded_export_fn export_loaded_part = nullptr;
  loaded_export_fn export_loaded_3dpdf = nullptr;
  loaded_export_fn upload_loaded_xr = nullptr;
  import_fn import_part = nullptr;
};
// The actions the dispatchers call; an action left null reports that it is not available in
// this build and fails (-1).
extern pellow_actions pellow_action_table;

// A dispatch sets pellow_run.leg_name (and pellow_run.write_leg_name for the loaded-part
// exports and "CORVANE_TO_XR"); a failed one leaves them as they were.
// Each returns the action's result, or -1 for a parameter it does not know or a CATIA V5
// installation that is missing (shown in a "Translation Error" dialog). The upload
// parameters set nx_read_options.upload_tdp ("CORVANE_TO_XR" 1, "CORVANE_TO_LOAD_XR" 2).
int dispatch_export_saved(const char* part_path, tag_t part, const char* param,
                          const char* release_word);
int dispatch_export_loaded(const char* part_path, tag_t part, const char* param,
                           const char* release_word);
int dispatch_import(const char* part_path, const char* param, const char* release_word);
