#pragma once
// The REZUR read leg as the run driver calls it.

#include <string>
#include <vector>

#include "gco/block.h"

// Reads one REZUR part (a folder holding `_pd`, or the file) into the block: the mapping
// files its options ask for, the part's entities through the entity loop, the part
// attributes of the design entity (MPARTNAME, TAG, MTIME), then the block passes
// (drawing exclusion, scaling, KWQ, figures, routed geometry, wireframe, font case). The
// block arrives without a slot array (one is made with a slot per index entry and frame
// record, plus one) or with one of its own (grown when short). Returns 0, or -1 when the
// part cannot be opened, read or closed or a figure step that ends the call fails; the
// block then keeps the slots filled so far.
int read_rezur_part(const char* part_name, gco_block* block);
// Reads a REZUR assembly (kind 1 text, 2 binary) part by part into the block. 0 or -1.
int read_rezur_assembly(const char* assembly_name, gco_block* block, int kind);
// The error of an input that is neither a REZUR part nor an assembly, on standard output
// and in the run log.
void report_not_rezur_input();
// Makes the named built-in character-code table the current text table of the reader.
// 0, or -1 for a name that has no table.
int set_current_char_table(const char* name);
// Name of the current character-code table ("" before one was chosen).
const char* current_char_table();

// 1 while the figure readers read a figure part (nested read_rezur_part calls).
extern int rezur_reading_figure_part;
// The line-font map of the run (map_font), loaded by the call that found it empty.
struct rezur_font_map {
  int count = 0;
  std::vector<int> source_fonts;
  std::vector<int> target_fonts;
};
extern rezur_font_map rezur_line_font_map;

// Part name of a part path: the path without a trailing "_pd" and the one character
// before it (a path ending in a separator and "_pd" names the part folder). [out] name.
void rezur_part_name_of_path(const char* path, std::string& name);
// The zomprey part number of a part name: the whole name when 11 or 12 characters long,
// else the last 11 (or 12) when a separator stands just before them, else its last path
// component. [out] number.
void rezur_zomprey_number(const std::string& name, std::string& number);
// The expanded figure report of the part in the block: "<temp folder>/<part name>.outReport",
// the part name taken from the design record in slot 0 ("default" without one).
std::string rezur_out_report_path(gco_block* block);
// The run's state of the REZUR reader back to its start (tests).
void reset_rezur_reader();
