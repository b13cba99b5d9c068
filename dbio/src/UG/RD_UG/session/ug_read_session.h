#pragma once
// The NX session of the read leg and the part it reads: starting or joining NX with the
// release verdict for PMI and the assembly load options, finding a named component's part
// file, and opening the part the read works on.

#include <string>

// The release verdict for PMI: -1 not known, 0 release 9.0.0 (label leaders are not asked),
// 1 good enough. Set by start_ug_session.
extern int pmi_release_flag;

// The longest folder of a part path open_ug_part takes.
constexpr int UG_MAX_PART_FOLDER = 3468;

// Names the program, starts NX unless it runs, judges the release (the syslog's version
// lines when the release text holds "V9.0"), applies the user's load-options file and sets
// the assembly load options from the run's settings. 0 ready; -1 when NX cannot be started;
// else NX's status of setting the options (with QVL_DEBUG, of asking them once more).
int start_ug_session();

// The release verdict of syslog `file`: its "UGII_MAJOR_VERSION", "UGII_MINOR_VERSION" and
// "UGII_SUBMINOR_VERSION" lines (the number after the key word; read in pieces of 254
// characters, up to the subminor line). [out] the numbers (0, -1, -1 when missing). 1 for a
// major other than 9 or a minor above 0, 0 for 9.0.0, 1 for 9.0.x, -1 for no minor number or
// a file that cannot be read.
int ug_syslog_verdict(const char* file, int* major, int* minor, int* subminor);

// Finds the part file of component `component` for input `input_path` by trying candidate
// paths until NX opens one (in-session, a loaded candidate counts without an open).
// Search directories (load option 1) are joined to the name with "/". [out] found: the
// candidate as given, without an appended ".prt". 0 found; -1 for a folder over
// UG_MAX_PART_FOLDER characters or nothing tried; else the last NX status (that of asking
// the search directories when they cannot be had). In batch every part is closed again.
int open_ug_part(const char* component, const char* input_path, std::string* found);

// Opens the part the read works on (RD_opn_UG). 0, or -1 after the error lines.
int open_required_ug_part(const char* path);
