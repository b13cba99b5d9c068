#pragma once
// NX fonts of annotation texts: the user text font mapping file (keyword tfont_file or
// QV_TFONT_FILE), the built-in defaults and name rules, and the part's font table.

#include <string>
#include <vector>

// The KWQ Latin font: the font of KWQ texts whose REZUR font has no other NX font (ours).
constexpr const char* kwq_latin = "kwq_latin";

// One line of the mapping file: source (a REZUR font number or a source font name, at
// most 15 characters), its leading number (0 for a name) and the NX font (at most 47).
struct text_font_map_entry {
  std::string source;
  int source_number = 0;
  std::string target;
};
constexpr int TEXT_FONT_MAP_MAX = 100;

// The run's mapping table: read on the first call of map_text_font_ug that has a file,
// printed once.
struct text_font_map_rec {
  int loaded = 0;
  std::string file;  // the file read ("" none)
  std::vector<text_font_map_entry> entries;
};
extern text_font_map_rec text_font_map;
// Back to an unread table (start of a run, tests).
void reset_text_font_map();

// Reads mapping file `path` for font convention `convention` (0 REZUR numbers) into
// `entries`, with the file's warnings: lines of up to 255 characters ('#' a comment), each
// lower-cased, two blank-separated words. Refused (warned, skipped): fewer words, a source
// over 15 or a target over 47 characters, in convention 0 a source with a non-digit, a
// leading number of 30 or more. Reading stops at the 101st entry. 0 read, -1 when the file
// could not be opened (its two error lines written, entries empty).
int read_text_font_map_file(const char* path, int convention,
                            std::vector<text_font_map_entry>* entries);

// The NX font of a GCO text's font_id and font_name (convention: the block's aux, 0 in KWQ
// mode). With add 0 writes the name and returns 0; with add 1 also adds the font to the
// displayed part's font table and returns its position there, "blockfont" when NX refuses
// the font (with a warning), -1 and the run's error flag when "blockfont" is refused too.
// In the free-name convention font_name is lower-cased in place. font_name may be null
// (an empty name).
int map_text_font_ug(int font_id, char* font_name, std::string* nx_name_out, int add);
