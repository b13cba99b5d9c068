#pragma once
// tess_output: no NX part is written; the block goes as a temporary GCO file to strake's
// script, which makes a JT file beside the requested output. The output name N loses a
// trailing ".prt" when it is longer than 4 characters; the rest B gives the GCO file B.vwr
// (B_jjtt.vwr when B.vwr exists; that file is left alone) and the JT file B.jt.

#include <string>
#include <vector>

#include "gco/block.h"

// Writes the block to the temporary GCO file (binary form, screen printing off for the
// write), runs the converter on it and deletes it unless QVC_RETAIN_GCO is set. Returns the
// converter's result; -1 when both temporary names are taken ("ERROR : Temporary GCO file
// %s already exists \n", nothing written), when the GCO file could not be written (the
// converter is not run), or when it cannot be deleted (write status set).
int write_tess_output(const char* output_name, gco_block* block);

// Runs strake.cmd from $QV_INST/bin (configuration $QV_INST/etc/tessUG.config); without
// QV_INST from the running program's folder (configuration in its sibling etc), with
// warnings. The child gets its arguments as a vector (no shell), is waited for, and its
// progress file is copied into the run log with the leading "gco id " lines counted
// instead. Returns 0 when the converter ran and exited 0, else -1; a child that could not
// start or a missing progress file also sets the write status.
int run_tess_converter(const std::string& gco_file, const std::string& jt_file);

// The converter's arguments in order: script, GCO file, "-o", JT file, "-z", configuration,
// "progress_file", progress file, "tess_output", "quiet", then "sol_tol" and the tolerance
// ("%f") when a solid tolerance was given, and "debug" with the debug switch.
std::vector<std::string> tess_converter_arguments(const std::string& script,
                                                  const std::string& gco_file,
                                                  const std::string& jt_file,
                                                  const std::string& config,
                                                  const std::string& progress_file);

// The run log's name with its last two characters replaced by "ai".
std::string tess_progress_path();
