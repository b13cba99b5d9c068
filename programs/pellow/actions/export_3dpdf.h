#pragma once
// The 3D PDF export of the part loaded in NX: the 3D PDF panel, an optional publishing
// configuration from the run script, the NX read leg inside the session into a GCO file and
// the 3D PDF write leg through the run script, whose progress file is merged into the
// session's.

// The panel's remembered value for this NX session: -1 until read from the cache file
// "merrowConf.txt", then as the panel last gave it.
extern int remembered_pdf_panel_value;

// Publishes the part NX displays (`part_name`, a path or a "%"/"@" specification) as a 3D
// PDF file; `command` only goes into debug lines, `write_leg_code` (65) names the write leg
// in the merged progress. Returns 0 when the write leg ended with exit code 0, else minus
// its absolute exit code; -1 no run script or panel plug-in in the installation, no output
// folder, the load-options file not writable; 1 the plug-in not loadable, no publish
// folder, the panel options not convertible, no run script for the write leg, no argument
// list, the progress file not openable, no GCO file from the read leg, no PDF file of this
// run after the write leg (an earlier one unchanged is none); 101 (debug mode) no
// progress file in the output or temporary folder; a panel's non-zero code as it is.
// Failures are shown in "Translation Error" dialogs.
int export_loaded_3dpdf(const char* command, int source_code, int write_leg_code,
                        const char* part_name);
