#pragma once
// The menu actions on saved parts, the export of the part as loaded in NX through a write
// leg, and the import of another system's file into NX. Every one runs its translation
// through the installation's run script with the leg name the dispatcher chose.

#include "platform/nxopen/uf_types.h"

// The saved part's file `part_path` translated by leg `leg` into
// "<output folder>/<file base><extension>", its run log "<output folder>/<file base>.log"
// ("qvcprogress5a.log" for an NX Manager name). 0, minus the absolute exit code of the run
// script, -1 no output folder, 1 no run script or no output of this run (nothing there, or
// an earlier output unchanged). upload_saved_xr adds "upload_TDP", so the reader packs and
// uploads the package itself, staged under the output's name.
int export_saved_part(const char* leg, const char* part_path, tag_t part, const char* extension);
int export_saved_3dpdf(const char* leg, const char* part_path, tag_t part, const char* extension);
int upload_saved_xr(const char* leg, const char* part_path, tag_t part, const char* extension);

// The part NX shows read inside the session into a GCO file, then the write leg of
// `write_leg_code` (0 REZUR, 1 CATIA V4, 98 and 121 CATIA V5; 97 the GCO file is the
// output and no write leg runs) through the run script with the dispatcher's write-leg
// name. The export panel (the installation's brellexp plug-in) gives the argument list:
// argument 1 the NX part, 2 the output file (3 the CATIA title for CATIA V4), then keywords.
// Results: 0; minus the absolute exit code of the write leg; the read status (GCO file
// leg); -1 unknown write-leg code, no run script in the installation, no output folder, no
// panel, load-options file not writable; 1 panel not loadable, argument list not readable,
// run script not found, progress file not openable, no GCO file after the read, no output
// of this run after the write leg; the panel's own non-zero code.
int export_loaded_part(const char* leg, int source_code, int write_leg_code,
                       const char* part_path, tag_t part, const char* extension);

// The import panel (brellimp; `filter` the last line of its load-options file) names the
// input file (argument 1) and the NX part to make (argument 2); leg `leg` translates it
// through the run script and the part is opened in NX. 0; minus the absolute exit code;
// the status of the open; -1 no panel or load-options file not writable; 1 panel not
// loadable, argument list not readable, run script not found, no part of this run (an
// earlier part of the name is not opened); the panel's own code.
int import_part(const char* leg, const char* part_path, const char* filter);
