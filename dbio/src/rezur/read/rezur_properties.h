#pragma once
// REZUR properties as GCO attributes (option `props`): the property definitions file named
// by QVCDATAPROP, the property and UID attributes of one entity, and the user property
// (`user_prop_name`) of figure instances placed as model texts.

#include "gco/block.h"

// Code of the UID attribute.
constexpr int kAttrUid = 44450;

// Reads the definitions into rezur_property_defs (rezur_figure_records.h), codes ascending:
// one "name code" per line, the code hexadecimal in either case; '*' lines are comments,
// a "$$$$" line ends the list, codes below 1 are skipped. Returns 0, or -1 with "Error in
// property file access\n" and "QVCDATAPROP not set - no property definitions available\n"
// or "file %s cannot be opened\n" (errors, read error flag set; definitions untouched).
int read_property_definitions();
// 1 while definitions read by read_property_definitions are held, else 0.
int property_definitions_loaded();
// Forgets the definitions.
void free_property_definitions();

// Opens entity n's record (active realm) and adds to slot's attribute list the UID
// attribute (code 44450, 'u', one integer) when the value table gives n a value above 0 and
// the slot has none yet, and one attribute per property sub-record 1728 whose code (a
// negative 16-bit code taken + 65536) has a definition: code, flag 'u', the definition's
// name, the values by kind ('d', 'i', 'n' without values, 't' with characters outside
// 32..127 of its first text made blanks; a text property without values gets "NULL" and an
// error). One information line per attribute added. Returns 0; -1 (nothing added) when no
// definitions are held (a debug line), the slot lies outside the block or the record cannot
// be opened. Leaves no record open.
int add_rezur_properties(gco_block* block, int slot, int n);

// user_prop_name (hexadecimal, without "0x"): for at most block->capacity entities of the
// walk, each figure instance (GCO type 36) not read from parametric data whose record (REZUR
// type 80 or 83) holds a position (1056) and a text property of that code gets a model text
// of the property's first text at the position, on the user_prop_lay layer when it is 0 or
// more, else on the instance's layer, with the instance's number as slot id. Returns 0.
int apply_user_property(gco_block* block);
