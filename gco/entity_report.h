#pragma once
// The entity report: counts of the block's entities by kind, on the screen and in the run
// log (plain, classified or XML), with the optional listings, check-point summary, colour
// change and the follow-on analysis, simplification, bill of materials and attribute
// listing.

#include <cstdio>
#include <string>

#include "gco/block.h"

// The report over the block's slots and count. When nothing is found the count becomes 0
// (a count of 0 or more; the entities it held, all of kinds the report does not count,
// are released first), so the write leg is skipped. A negative count reports a failed
// read. When a visibility-state view is asked for, it is added first (the block grows by
// one slot when full) and counted. 0, or -1 when the count was negative.
int list_gco_entities(gco_block* block);

// Level of the listings from LIST_ENTITIES: unset 0, empty 2, all digits their value,
// anything else 0.
int list_entities_level();

// Name of the HTML entity table a program writes beside its log; empty for none (orvell).
extern std::string entity_table_html_file;
// Number of entities of types 7-10, 26-34 and 47 that the last report saw.
extern int surface_solid_count;

// Restores the process-wide state of the report (colour check, bill-of-materials once per
// process, the counts) for tests.
void reset_entity_report_state();

// One HTML table row; "-" in the standalone cell when standalone is 0.
void print_html_entity_row(FILE* file, const char* name, int total, int standalone,
                           int subordinate);
// Gives the entity the run's colour (write_options.entity_colour): the first call checks
// the triple and reports it; an invalid triple disables the change. Nothing when the red
// value is below 0.
void apply_entity_colour(gco_block* block, int gco_id);
