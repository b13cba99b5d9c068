#pragma once
// Figure parts and NFIG reports (thin form until the figure passes are built): with
// figures off, or nothing to do, they succeed doing nothing; otherwise they report "not
// available in this build" and fail with the block unchanged.

#include "gco/block.h"

// Reads the figure parts the block's instances name. 0 when the figure switch is not 1 or
// the block holds no ditto; else an error and -1.
int find_and_read_nfig_parts(gco_block* block, const int* layer_colours);
// Report files of the loop (figures on and a routed kind set: an error and -1; else 0).
int open_nfig_reports(const char* part_path);
// Nothing is open in this form: 0.
int close_nfig_reports();
// The outermost call's report passes: errors, -1.
int expand_nfig_report(const char* part_path, const char* report_path);
int remove_extref_duplicates(gco_block* block, const char* report_path);
int cleanup_extended_nfig_geometry(gco_block* block, const char* report_path);
