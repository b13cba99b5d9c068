#pragma once
// pellow's NX read leg inside the NX session: the part NX has loaded read into a GCO file
// under an undo mark, so the user's part is as it was afterwards; and the run header of
// the leg a write-leg code names.

// Makes the GCO file's folder when it is missing ("INFO : Output directory '%s' does not
// exist\n", then "INFO : Directory has been created\n" or "INFO : Failed to create
// directory\n", which ends it: -1). Then quillon's read leg on the part loaded in the
// session (nx_read_options.internal set): the GCO file, the entity report, the read status
// -997 when nothing was read. With nx_read_options.upload_tdp 2 the GCO file is then staged
// and uploaded as a technical data package and the staging's status is returned (1 when
// nothing was read, so nothing staged). Else 0.
int run_nx_read_leg_in_session(const char* part_name, const char* gco_file, const char* version);

// Sets the undo mark "Start", runs run_nx_read_leg_in_session and undoes to the mark and
// deletes it on every way out. An NX Open exception is written to standard output as
// "ERROR : Exception thown in 'quillon' " with its message and code, any other as "ERROR :
// Unknown Exception thown \n "; then -1. A failed undo is reported on standard output and
// in the run log: -1. Else the leg's result.
int run_in_undo_mark(const char* part_name, const char* gco_file, const char* version);

// The run header of write-leg code `code` (1 CATIA V4, 65 3D PDF, 98 and 121 CATIA V5, 0
// REZUR, 97 GCO file) for the leg's argument vector. 0, or -1 for another code (nothing
// printed).
int print_leg_header(int code, char** argv, const char* version);
