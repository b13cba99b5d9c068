#pragma once
// The REZUR read leg as the run driver calls it.

#include "gco/block.h"

// Reads one REZUR part folder into the block. 0, or -1 on failure.
int read_rezur_part(const char* part_name, gco_block* block);
// Reads a REZUR assembly (kind 1 text, 2 binary) part by part into the block. 0 or -1.
int read_rezur_assembly(const char* assembly_name, gco_block* block, int kind);
// Makes the named built-in character-code table the current text table of the reader.
// 0, or -1 for a name that has no table.
int set_current_char_table(const char* name);
// Name of the current character-code table ("" before one was chosen).
const char* current_char_table();
