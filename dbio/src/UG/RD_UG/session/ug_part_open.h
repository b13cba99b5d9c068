#pragma once
// Opening the NX part the reader reads, and the class-interface way to change the displayed
// part.

#include <string>

// The longest input path the reader opens.
constexpr int MAX_FSPEC_NCHARS = 1156;

// Opens the input part (".prt" appended unless the path ends in ".jt" or, in any case,
// ".prt"), with the JT files of failed "_jt.prt" components when read_jt_parts is on, lists
// NX's load failures and sets ug_read_state.unit_factor. In-session, a loaded or displayed
// part is used and nothing is opened. 0, -1 for a missing file or an over-long path, else
// NX's status of the failing open or units call.
int RD_opn_UG(const char* path);

// The folder of a path: up to and including its last '/' or '\'; empty without one.
std::string ug_part_folder(const std::string& path);

// Makes loaded part `name` the displayed part through the class interface. Always 0: NX's
// exceptions are written to standard output and the caller checks the displayed part.
int set_active_display_part(int unused, const char* name);
