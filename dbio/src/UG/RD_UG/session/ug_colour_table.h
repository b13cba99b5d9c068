#pragma once
// NX colours for the reader: the read's colour cache (index to packed RGB), the lookup every
// NX object reader uses, and the two default colours that mean "no colour of its own".

#include <string>
#include <vector>

// The cache: entry 0 is 0 with no name; entries 1 to count - 1 NX's colours (an entry NX
// could not give stays 0, ""). Filled and freed by the read's driver.
struct ug_colour_table_rec {
  int count = 0;
  std::vector<int> rgb;            // count + 1 packed values
  std::vector<std::string> names;  // count + 1 names
};
extern ug_colour_table_rec colour_table;

// R x 65536 + G x 256 + B of NX components 0.0-1.0 (each x 255, truncated).
int pack_ug_rgb(const double rgb[3]);

// [out] object_colour: the customer default UG_objectColor when it is all digits;
// creation_colour: NX's default creation colour (each untouched when not known). Returns
// the status of asking the creation settings.
int get_default_object_colours(int* object_colour, int* creation_colour);

// [out] table: NX's colour count and the packed values and names of its colours (empty for
// a count below 1). 0, or -1 when the arrays cannot be had.
int load_ug_colour_table(ug_colour_table_rec* table);

// The packed RGB of NX colour `index`: from the cache for 0 <= index < count, else asked
// from NX. -1 when NX cannot give it.
int get_ug_colour_rgb(int index);

// The name of NX colour `index` (from the cache as get_ug_colour_rgb); empty when it has
// none or NX cannot give it.
std::string get_ug_colour_name(int index);

// Empties the cache.
void free_ug_colour_table();
