/*
 * Translates font numbers and names of the source system to REZUR fonts through one of three fixed
 * tables. font_map_for_source_4x only picks a table; set_rezur_font_map_4x must then make it
 * current, since find_rezur_font_4x searches the current one. The choice is a single pointer
 * shared by all callers.
 */
#include "dbio/src/rezur/write/font_map_4x.h"

#include <cstring>

namespace rezur_write {

namespace {

constexpr rezur_font_map_row kNxFontMap[] = {
    {1, "blockfont", 1, "STANDARD"}, {2, "full_leroy", 2, "LEROY"},   {3, "fastfont", 3, "STICK"},
    {4, "slimfont", 4, "MICROFILM"}, {5, "futura", 6, "NEWSGOTHIC"},  {6, "lubalins", 7, "CENTURY"},
    {7, "greek", 14, "GREEK"},       {8, "helvet", 15, "HELVET"},     {9, "iso_font", 17, "DIN"},
    // The NX writer gives REZUR font 1 as blockvar.
    {0, "blockvar", 1, "STANDARD"},  {-1, "", -1, ""},
};

constexpr rezur_font_map_row kCatiaFontMap[] = {
    {0, "DSUS", 2, "LEROY"},
    {0, "DSUK", 2, "LEROY"},
    {-1, "", -1, ""},
};

// ISO_FONT stands in two rows, so a search by name alone finds 16, the first; number 17 with that
// name keeps its own row.
constexpr rezur_font_map_row kRezurFontMap[] = {
    {1, "STANDARD", 1, "STANDARD"},     {2, "LEROY", 2, "LEROY"},           {3, "STICK", 3, "STICK"},
    {4, "MICROFILM", 4, "MICROFILM"},   {5, "LIGHTGOTH", 5, "LIGHTGOTH"},   {6, "NEWSGOTHIC", 6, "NEWSGOTHIC"},
    {7, "CENTURY", 7, "CENTURY"},       {8, "CLEARFACE", 8, "CLEARFACE"},   {14, "GREEK", 14, "GREEK"},
    {15, "HELVET", 15, "HELVET"},       {16, "ISO_FONT", 16, "ISO_FONT"},   {17, "ISO_FONT", 17, "ISO_FONT"},
    {-1, "", -1, ""},
};

const rezur_font_map_row* current_map = kNxFontMap;

}  // namespace

const rezur_font_map_row* nx_font_map_4x() { return kNxFontMap; }
const rezur_font_map_row* catia_font_map_4x() { return kCatiaFontMap; }
const rezur_font_map_row* rezur_self_font_map_4x() { return kRezurFontMap; }

const rezur_font_map_row* font_map_for_source_4x(int source_system_code) {
  if (source_system_code == 1) return kCatiaFontMap;
  if (source_system_code == 5) return kNxFontMap;
  return kRezurFontMap;
}

// Keeps the pointer, not a copy, so a caller's own table must outlive its use here.
void set_rezur_font_map_4x(const rezur_font_map_row* map) { current_map = map ? map : kNxFontMap; }

const rezur_font_map_row* rezur_font_map_4x() { return current_map; }

int find_rezur_font_4x(int source_font, const char* source_name, int* rezur_font, const char** rezur_name) {
  const rezur_font_map_row* by_number = nullptr;
  const rezur_font_map_row* by_name = nullptr;
  // The first match wins for number and name alike. Rows numbered 0 can be reached only by name,
  // because numbers below 1 are not compared.
  for (const rezur_font_map_row* r = current_map; r->source_font != -1; ++r) {
    if (!by_number && source_font >= 1 && r->source_font == source_font) by_number = r;
    if (!by_name && source_name && std::strcmp(r->source_name, source_name) == 0) by_name = r;
  }
  // With the NX map, number 1 and the name "helvet" end at HELVET (15), since row 1 is blockfont;
  // number 1 with an unknown name stays at STANDARD.
  const rezur_font_map_row* r = source_font >= 1 ? by_number : by_name;
  // An NX read gives a font's place in the part's font table, the map's number only for a
  // part whose table holds NX's fonts in that order: a name the map knows tells the font.
  if (source_font >= 1 && by_name && source_name[0] != '\0' &&
      (!by_number || std::strcmp(by_number->source_name, source_name) != 0))
    r = by_name;
  if (!r) return -1;
  if (rezur_font) *rezur_font = r->rezur_font;
  // Points into the map row, so it is valid as long as the map is.
  if (rezur_name) *rezur_name = r->rezur_name;
  return 0;
}

}  // namespace rezur_write
