#pragma once
// External GCO file references of strake's block: a detail (type 35) that carries an
// EXT_GCO_FILE attribute (code 21003, named "EXT_GCO_FILE", one text: a path) gets the
// top-level entities of that GCO file as its members, and the attributes of the file's
// design entity (an attribute there replaces the detail's own of the same code and name).
// The same code on a detail under another name (a REZUR read's ORIGDETNAME) is not a
// reference.
//
// Paths: a reference that does not exist as given is looked for by its base name and
// extension in the folder of the GCO file being translated (set_translated_gco_path);
// folders are joined with '/', and '\' separators are accepted in both paths.
// Units: the read of a referenced file leaves the run's unit factor as it was; a file of
// other units is scaled by its factor / the run's before it is placed (with the warning).
// Nesting: details that a referenced file brings in are resolved in turn; a reference to a
// file already on the chain of files that led to the detail (the translated file first) is
// refused with an error line.

#include <optional>
#include <string>

#include "gco/block.h"

struct attributes;

// The path of the GCO file being translated (the driver keeps it here); "" when none.
void set_translated_gco_path(const char* path);
const std::string& translated_gco_path();

// Every live detail of the block, in slot order, including those that placed files bring.
// Returns the total number of entities placed in details.
int resolve_external_references(gco_block* block);

// One detail's reference. Returns the number of entities placed (0 when it has none, or it
// could not be located, read or placed: the detail is then as it was).
int read_external_reference(gco_block* block, int detail);

// The file to open for a reference: the path when it exists, else the file of its base name
// and extension beside the translated GCO file when that exists. None after "ERROR:
// Referenced external file is NULL" (null path), for a path without extension (silently),
// or after "Unable to locate referenced external file %s".
std::optional<std::string> locate_external_file(const char* path);

// Moves every entity of ext to the end of block; the new top-level entities other than
// designs become the detail's members (after any it has) and are marked 'g'; the designs'
// attributes go to the detail and their slots are removed. ext keeps only emptied slots.
// Returns the number of members placed (0 when the move is refused).
int place_external_entities(int detail, const char* path, gco_block* block, gco_block* ext);

// The design's attributes into the detail's (replacing), then the design's deleted. Nothing
// unless design is a design (13) with attributes and detail a detail (35) with a list.
void merge_design_attributes(gco_block* block, int design, int detail);

// Merges source into target: an attribute of the same code and name is replaced, any other
// appended. Returns 0 (also for a null or empty source); -1 with GCO error 1
// ("merge_attributes") when the target list is missing, GCO error 6 when memory runs out,
// GCO error 3 past 32,767 attributes (target unchanged in every failure).
int merge_attributes_replace(attributes** target, attributes** source);
