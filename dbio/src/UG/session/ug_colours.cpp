/*
 * Turns the colour attributes of a GCO block into NX colour numbers and adjusts the part's palette
 * to the RGB colours in use. adapt_colour_palette_ug gathers the distinct RGB values, orders them
 * by use, finds the nearest entry of each, spreads clashing ones over free entries and sets the
 * touched entries in NX. It ends in map_colour_attrs_ug, which runs each attribute through
 * map_colour_ug and stores the result as scheme 5. The order matters: the mapping asks NX for the
 * closest colour again, so it finds the redefined entries only after they are set.
 */
#include "dbio/src/UG/session/ug_colours.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Colour code -> NX colour of scheme 1, by ranges of codes (last code of each range).
struct code_range {
  // Inclusive, and rows must stay in rising order because the first row whose last is not below
  // the code wins. Code 30 passes {27, 13} and stops at {35, 4}, giving colour 4.
  int last;
  int colour;
};
constexpr code_range kCodeTable[] = {
    {1, 7},    {2, 4},    {3, 2},    {4, 1},    {5, 6},    {15, 15},  {20, 7},
    {27, 13},  {35, 4},   {43, 8},   {50, 2},   {65, 1},   {80, 6},   {86, 10},
    {88, 12},  {95, 5},   {101, 14}, {110, 3},  {115, 8},  {121, 15}, {125, 1},
};

void rgb_fractions(int packed, double rgb[3]) {
  int bytes[3];
  util_unpack_rgb(packed, bytes);
  for (int k = 0; k < 3; ++k) rgb[k] = bytes[k] / 255.0;
}

// NX's message for a status, or the fallback text.
std::string nx_message(int status) {
  char text[NXK_TEXT_BUFSIZE] = {};
  if (UF_get_fail_message(status, text) == 0 && text[0]) return text;
  return "Unable to obtain error message";
}

struct distinct_colour {
  int value = 0;     // packed RGB
  int uses = 0;
  int colour = -1;   // NX colour assigned; -1 none
};

struct palette_entry {
  std::string name;
  int used = 0;
  // A negative red marks an entry that no colour has defined yet, since fractions start at 0.
  double rgb[3] = {-1.0, -1.0, -1.0};
};

}  // namespace

void map_colour_ug(int scheme, int value, int* colour) {
  // Has to come before the table: code 126 goes on to the scheme 100 branch, while codes 1 to 125
  // all meet a row, the last one ending at 125.
  if (scheme == 1 && value > 125) scheme = 100;
  if (scheme == 1) {
    if (value <= 0) {
      progress_info("CATIA colour code %d not catered for\n", value);
      *colour = 7;
      return;
    }
    for (const code_range& r : kCodeTable)
      if (value <= r.last) {
        *colour = r.colour;
        return;
      }
  }
  if (scheme == 5) {
    *colour = value;
    return;
  }
  if (scheme == 100) {
    double rgb[3];
    rgb_fractions(value, rgb);
    int c = 0;
    if (UF_DISP_ask_closest_color(UF_DISP_rgb_model, rgb, UF_DISP_CCM_EUCLIDEAN_DISTANCE, &c)) {
      progress_error("Error obtaining UG colour from rgb value %d \n", value);
      c = 7;
    }
    *colour = c;
    return;
  }
  *colour = 2;
}

int closest_colour_ug(double rgb[3], int* colour, const char** name) {
  *colour = 0;
  *name = nullptr;
  int s = UF_DISP_ask_closest_color(UF_DISP_rgb_model, rgb, UF_DISP_CCM_EUCLIDEAN_DISTANCE, colour);
  if (s) return report_uf_error("UF_DISP_ask_closest_color", s);
  s = UF_DISP_ask_color(*colour, UF_DISP_rgb_model, name, rgb);
  if (s) return report_uf_error("UF_DISP_ask_color ", s);
  return 0;
}

namespace {
// A live slot whose entity passes the mask file.
bool entity_in_live_mask(gco_block* block, int gco_id) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->id >= 0 && entity_in_mask(s);
}
}  // namespace

int adapt_colour_palette_ug(gco_block* block) {
  // Collect the distinct packed RGB values in first-use order.
  std::vector<distinct_colour> colours;
  const int count = block ? block->count : 0;
  for (int id = 0; id < count; ++id) {
    // Faces count here too, although map_colour_attrs_ug leaves their attributes alone, so their
    // RGB colours also claim palette entries.
    if (!entity_in_live_mask(block, id)) continue;
    int32_t scheme = 0, value = 0;
    if (get_colour_attr(block, id, &scheme, &value) != 0 || scheme != 100) continue;
    bool found = false;
    for (distinct_colour& d : colours)
      if (d.value == value) {
        ++d.uses;
        found = true;
        break;
      }
    if (!found) colours.push_back({value, 1, -1});
  }
  // Most used first: each position takes every later entry with a strictly higher count.
  for (size_t i = 0; i < colours.size(); ++i)
    for (size_t j = i + 1; j < colours.size(); ++j)
      if (colours[j].uses > colours[i].uses) std::swap(colours[i], colours[j]);

  // The variable only has to exist; its value is not looked at.
  const bool listing = std::getenv("QVL_PRINT_COLOURS") && !colours.empty();
  if (listing) {
    progress_info("No. of Colour Codes Present in GCO = %d\n", static_cast<int>(colours.size()));
    progress_info("Max No of UG colours = %d\n\n", NXK_COLOUR_COUNT);
    progress_info("Colour Codes Present in GCO\n");
    progress_info("---------------------------\n");
    progress_info("Colour Code   Times Used   Red  Green  Blue  UG Colour  Name\n");
    progress_info("===========   ==========   ===  =====  ====  =========  ====\n");
  }
  // One element more than there are colours, so that NX colour numbers, which start at 1 here,
  // index it directly.
  std::vector<palette_entry> palette(NXK_COLOUR_COUNT + 1);
  for (size_t i = 0; i < colours.size(); ++i) {
    distinct_colour& d = colours[i];
    int bytes[3];
    util_unpack_rgb(d.value, bytes);
    double rgb[3];
    rgb_fractions(d.value, rgb);
    const std::string row =
        util_format("%11d   %10d   %3d  %5d  %4d", d.value, d.uses, bytes[0], bytes[1], bytes[2]);
    int c = 0;
    // Every lookup in this loop sees the palette as it was on entry, because no entry is set
    // before the last loop.
    int s = UF_DISP_ask_closest_color(UF_DISP_rgb_model, rgb, UF_DISP_CCM_EUCLIDEAN_DISTANCE, &c);
    if (s) {
      if (listing) progress_info("%s\n", row.c_str());
      progress_error("Error %d Asking Closest Colour %d - %s\n", s, static_cast<int>(i + 1),
                     nx_message(s).c_str());
      // The colour stays at -1, which keeps it out of the clash handling below.
      continue;
    }
    const char* name = nullptr;
    double entry_rgb[3];
    s = UF_DISP_ask_color(c, UF_DISP_rgb_model, &name, entry_rgb);
    if (s || !name) {
      if (listing) progress_info("%s\n", row.c_str());
      progress_error("Error %d Asking Colour %d - %s\n", s, static_cast<int>(i + 1),
                     nx_message(s).c_str());
      continue;
    }
    d.colour = c;
    palette_entry& e = palette[c];
    // The name is copied at once, as NX owns the text only until the palette changes.
    e.name = std::string(name) + "#";
    e.used = 1;
    // Colours come most used first, so the first to land here defines the entry and later ones
    // leave its RGB as it is.
    if (e.rgb[0] < 0.0)
      for (int k = 0; k < 3; ++k) e.rgb[k] = rgb[k];
    if (listing)
      progress_info("%s  %9d  %s RGB %f %f %f\n", row.c_str(), c, name, rgb[0], rgb[1], rgb[2]);
  }
  if (listing) progress_info("---------------------------\n");

  // Clashes: later colours on the same entry take the lowest free entries.
  int free_entries = 0;
  for (int c = 1; c <= NXK_COLOUR_COUNT; ++c)
    if (!palette[c].used) ++free_entries;
  bool stop = free_entries == 0;
  for (size_t i = 0; i < colours.size() && !stop; ++i) {
    if (colours[i].colour < 0) continue;
    // Example: three colours land on entry 12, named "Blue", while 3 and 8 are the lowest free
    // entries. The most used keeps 12 as "Blue#", the next gets 3 as "Blue#1" and the last gets 8
    // as "Blue#2".
    const int shared = colours[i].colour;
    const std::string base = palette[shared].name;
    int n = 0;
    for (size_t j = i + 1; j < colours.size(); ++j) {
      if (colours[j].colour != shared) continue;
      // n counts the clashes on this one shared entry, while free_entries stays at its starting
      // count; entries taken for other shared entries show up in the search below instead.
      if (++n > free_entries) {
        stop = true;
        break;
      }
      int entry = 0;
      for (int c = 1; c <= NXK_COLOUR_COUNT && !entry; ++c)
        if (!palette[c].used) entry = c;
      if (!entry) continue;  // none left: it keeps the shared colour
      palette_entry& e = palette[entry];
      // Marked at once so that the next search passes over it and the last loop sets it in NX.
      e.used = 1;
      e.name = base + std::to_string(n);
      rgb_fractions(colours[j].value, e.rgb);
      // The entry was free until now, so when the outer loop reaches this colour it finds no later
      // one sharing it.
      colours[j].colour = entry;
    }
  }

  if (listing) {
    progress_info("Modifications to UG Colour Palette\n");
    progress_info("----------------------------------\n");
    progress_info("UG Colour   Red        Green      Blue       Name\n");
    progress_info("=========   ========   ========   ========   ==============\n");
  }
  for (int c = 1; c <= NXK_COLOUR_COUNT; ++c) {
    const palette_entry& e = palette[c];
    if (!e.used) continue;
    if (listing)
      progress_info("%9d   %8.5f   %8.5f   %8.5f %s\n", c, e.rgb[0], e.rgb[1], e.rgb[2], e.name.c_str());
    if (int s = UF_DISP_set_color(c, UF_DISP_rgb_model, e.name.c_str(), e.rgb))
      progress_error("Error %d Setting Colour %d - %s\n", s, c, nx_message(s).c_str());
  }
  if (listing) progress_info("----------------------------------\n");
  return map_colour_attrs_ug(block);
}

int map_colour_attrs_ug(gco_block* block) {
  int sum = 0;
  const int count = block ? block->count : 0;
  for (int id = 0; id < count; ++id) {
    const gco_slot* s = gco_slot_at(block, id);
    // The header test must precede the type test, since a live slot may have no header.
    if (!s || s->id < 0 || !s->header || s->header->type == GCO_FACE) continue;
    if (!entity_in_live_mask(block, id)) continue;
    int32_t scheme = 0, value = 0;
    if (get_colour_attr(block, id, &scheme, &value) != 0) continue;
    int colour = 0;
    map_colour_ug(scheme, value, &colour);
    // Stored as scheme 5, which map_colour_ug hands back unchanged, so a second run over the block
    // alters no colour number.
    sum += set_colour_attr(block, id, 5, colour);
  }
  return sum;
}
