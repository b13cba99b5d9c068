#pragma once
// The part header (design) record, layer colours, property sub-records and the names and
// settings that the drawing realm's header entity keeps for drawings and views.
//
// Every lookup works on the current part of the record layer (rezur_part_file.h) and
// fails with -1 and no message unless stated. The drawing lookups open records of their
// own: they leave no record open and the model realm selected afterwards.

#include <string>
#include <vector>

#include "gco/records/design.h"

// Number of REZUR layers in a layer colour table.
constexpr int kRezurLayers = 256;

// Design record (mode 900) of the current part: its path as name, source code 4, both
// dates the path's modification time (0 when it cannot be examined), the part's unit
// factor. With the part header record open (the loop opens it) the layer colours are read
// and the routed-system configuration reader runs. [out] *design new record; colours
// (256 values) as read_layer_colours_4x leaves them. 0, or -1 without a current part or
// when the record cannot be made (*design untouched).
int rd_design_header_4x(gco::design** design, int colours[kRezurLayers]);

// Applies every colour command (sub-record 4000, word 0 = 8) of the open record, then
// turns colour numbers into packed RGB (red x 65536 + green x 256 + blue). A read failure
// ends at once and leaves colours as they came, as if no command had been read. [in/out]
// colours: layers the commands name are set; others keep their values. Returns 0.
int read_layer_colours_4x(int colours[kRezurLayers]);
// One colour command of `count` 16-bit words: layer list (n > 0) or 16 masks (n = 0, at
// least 18 words). [in/out] colours gets the colour number (1-65) of the layers named.
// 0 when applied, -1 when ignored (not a colour command, an unused colour code, too short).
int apply_colour_command(const int* words, int count, int colours[kRezurLayers]);

// A property sub-record 1728 (find 1 searches the next one, 0 reads the current one).
// [out] code, kind ('i', 'd', 't', or 'n' for another kind with no values) and the values
// of that kind (count = their number; at most 256 texts). -1 when absent or shorter than
// its two head words (outputs untouched).
int read_property_4x(int find, int* code, char* kind, int* count, std::vector<int>& ints,
                     std::vector<double>& reals, std::vector<std::string>& texts);

// Name of a property code from the definition file named by QVCDATAPROP (opened on the
// first call; a missing variable or file is reported once, later calls fail quietly).
// A line "NAME hex" matches when code equals the number or its upper 16 bits (signed).
// [out] name. 0, or -1 (name untouched).
int lookup_property_name(int code, std::string& name);
// Closes the property definition file and forgets its failure (tests, end of run).
void reset_property_name_file();

// Name of the drawing with entity number n (from the drawing realm's header entity, the
// first entry of type 100). [out] name. 0, or -1 (name untouched).
int find_drawing_name(int n, std::string& name);
// Name of view v of drawing d: the text after the drawing's name and one separator,
// at most 29 characters. [out] name. 0, or -1 (name untouched).
int find_view_name(int v, int d, std::string& name);
// Scale of drawing d: 10 x the first real of its sub-record 5600 (entry type 102).
// [out] *value. 0, or -1 (untouched).
int read_drawing_scale_4x(int d, double* value);
// The two 5536 lists (word 0 = 1044: A, 1045: B) of view entry k (entry type 103).
// [out] lists and counts. 0, or -1 when either is missing (outputs untouched).
int read_view_lists_4x(int k, int* count_a, std::vector<int>& list_a, int* count_b,
                       std::vector<int>& list_b);
