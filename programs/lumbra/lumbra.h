#pragma once
// lumbra: reads a GCO file and writes it as a REZUR part, or a REZUR assembly of parts.
// One translation per process; the options are process-wide and set once by the command
// line and the QV_PROGRESS variables before the run log opens. The run always ends with 0:
// its outcome is in the run log and the confirm file.

// The process entry: argv[1] the GCO file, argv[2] the REZUR part name or folder, then
// keywords. Returns 0 on every path.
int lumbra_main(int argc, char** argv);

// Sets the identity (read format 'a', write format '0'), then the translator names and the
// default run-log name (<temp>/qvcprogressa0.log).
void set_identity_gco4x();

// Read leg (the GCO file reader; the file's units become the run's), the block with the
// source-system code of the keywords as its aux, the entity report, the font-name map of
// that source system, the write leg inside its XML element (unless quiet) when the report
// kept an entity, the confirm line and the release of the whole block. A file that gives
// no entity sets the read status -997; a write leg whose result is neither 0 nor -2 sets
// the write status -999.
void translate_gco_4x(const char* input, const char* output, const char* version);
