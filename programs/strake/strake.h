#pragma once
// strake: reads a GCO file and writes it as JT.

#include <string>

// The process entry: argv[1] the GCO file, argv[2] the JT output name, then keywords.
// Returns the completion code: 0 done; 1 the write leg reported errors; 3 command line,
// configuration file, memory or run log failed; 4 the GCO file gave no entities.
int strake_main(int argc, char** argv);

// Sets the identity record (read format 'a', write format 'i'), then the default run-log
// name (qvcprogressai.log) and the translator names.
void set_strake_identity();

// The run after the options table: read leg, PMI pre-processing, entity report, the
// preparation passes of the report, external references, groups to dittos (with
// expand_solid), solid validation (validate_sol with debug), face separation (expand_solid),
// the JT export and the confirm line. Returns 4 for a block without entities, else the
// export's result.
int translate_gco_to_jt(const char* gco_file, const char* output_name, const char* version);
