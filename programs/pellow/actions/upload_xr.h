#pragma once
// The extended-reality upload of the part NX shows, without saving it: the upload panel
// (the installation's brellqzv plug-in) collects the upload choices and hands them on in the
// process environment; the NX read leg then runs inside the session in upload mode 2, so the
// GCO file it writes is staged as a technical data package and uploaded.

// Runs the upload panel and the read leg for part `part_name` (the display part's file or
// NX Manager specification). `command` is for debug lines only; `source_code` (5, NX) and
// `write_leg_code` (97, GCO file) are the dispatcher's. Expects nx_read_options.upload_tdp
// as the dispatcher left it (2) and puts it back after the option parse.
// Results: the read status when the GCO file was written (0 when the read went well; a
// failed staging or upload, or a failed undo, then gives its own non-zero code); -5 no GCO
// file after the read; -1 no panel for this NX release or the load-options file cannot be
// written; 1 no or no usable temporary folder, no output folder, panel not loadable,
// progress file not openable; 101 the progress file cannot be opened in the output or the
// temporary folder (debug class switch on at the start); else the panel's own non-zero code.
// Every failure is shown in a dialog ("Translation Error" or "Upload Error"). Whatever the
// way out after the panel has run, no QV_INTERNAL_ variable is left in the environment.
int upload_loaded_xr(const char* command, int source_code, int write_leg_code,
                     const char* part_name);

// Lets the next upload show the TDP folder notice again, as in a new NX session (tests).
void reset_upload_xr_session();
