// The NX writer's mapping-file loaders on arbitrary contents: every loader reads the same
// file; the tables they fill keep their ranges, and the font character maps rewrite the
// codes of a small block in place without changing any count.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/text.h"

namespace {

// Path of the one temporary file. It is empty until the first input, which makes it the mark that
// the set-up has still to run, and it is global because the exit handler, a lambda without
// captures, needs it.
std::string g_file;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// A block of a dimension2 with sub-texts of fonts 3 and -2 (UTF-8) and a text of font 3.
void make_block(gco_block* b) {
  check(grow_gco_block(b, 2) == 0);
  // The zero and the negative code are part of the text; the length 5 is passed along, so the zero
  // doesn't end it.
  const int32_t codes[] = {65, 66, 67, 0, -5};
  auto* d = create_dimension2(0);
  auto* t = create_dim2_char_block(0);
  auto* s1 = create_dim2_text(0);
  auto* s2 = create_dim2_text(0);
  check(d && t && s1 && s2);
  check(set_stxt_codes(s1, 5, codes) == 0 && set_stxt_utf8(s2, "AB") == 0);
  s1->params.font_id = 3;
  // The order of the appends fixes the indices the checks rely on: s1 becomes stxt[0], s2 becomes
  // stxt[1].
  check(append_dim2_stxt(t, s1) == 0 && append_dim2_stxt(t, s2) == 0 && append_dim2_text(d, t) == 0);
  b->slots[0].id = 9;
  b->slots[0].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  b->slots[0].record = d;
  auto* x = create_text(0);
  check(x && add_text_line(x, 5, codes) == 0);
  x->font_id = 3;
  b->slots[1].id = 4;
  b->slots[1].header = create_entity_header(600, GCO_TEXT, 1, 'm', 'y', 'y', 'n');
  b->slots[1].record = x;
  b->count = 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_file.empty()) {
    char tmpl[] = "/tmp/nx_mapping_files_fuzz_XXXXXX";
    const int fd = mkstemp(tmpl);
    check(fd >= 0);
    // Only the unique name is wanted; each input reopens the file by path.
    close(fd);
    g_file = tmpl;
    std::atexit([] { std::remove(g_file.c_str()); });
    setenv("QVL_DEBUG", "1", 1);
    // Selects font 3, the font make_block gives to s1 and to the text. QV_FONT_MAP_NUM is unset so
    // that a value from the caller's environment can't interfere.
    setenv("QV_FONT_MAP_NAME", "3", 1);
    setenv("QV_FONT_CHAR_MAP_FILE", g_file.c_str(), 1);
    unsetenv("QV_FONT_MAP_NUM");
    progress_log.file = std::fopen("/dev/null", "w");
    progress_log.debug = 1;
    progress_log.screenprint = 0;
  }
  FILE* f = std::fopen(g_file.c_str(), "wb");
  check(f != nullptr);
  std::fwrite(data, 1, size, f);
  // Closing flushes the bytes, so it must come before the loaders open the file.
  std::fclose(f);

  ug_layer_table t;
  t.file = g_file;
  check(read_layer_map(t) == 0);
  for (int l = 0; l < kUgMapLayers; ++l) check(t.value[l] >= 0 && t.value[l] < kUgMapLayers);
  check(read_layer_width_map(t) == 0 && read_layer_font_map(t) == 0);

  std::vector<font_aspect_entry> aspects;
  // This loader returns the number of entries, not a status.
  check(read_font_aspect_map(g_file.c_str(), aspects) == static_cast<int>(aspects.size()));

  std::vector<font_char_map> maps;
  int count = 0;
  if (read_font_char_maps(maps, &count) == 0) {
    check(count == 1 && maps.size() == 1 && !maps[0].from.empty() && maps[0].from.size() == maps[0].to.size());
    gco_block b;
    make_block(&b);
    const auto* x = static_cast<gco::text*>(b.slots[1].record);
    // Copies one code, the first of the UTF-8 sub-text, because the maps rewrite codes in place.
    // That sub-text has font -2, so its code must still be the same afterwards.
    const std::vector<int32_t> utf8_before(
        static_cast<gco::dimension2*>(b.slots[0].record)->text[0]->stxt[1]->string->gco_chars,
        static_cast<gco::dimension2*>(b.slots[0].record)->text[0]->stxt[1]->string->gco_chars + 1);
    check(apply_font_char_maps(&b, maps, count) == 0);
    const auto* d = static_cast<gco::dimension2*>(b.slots[0].record);
    check(d->ntext == 1 && d->text[0]->nstxt == 2 && d->text[0]->stxt[0]->string->nchars == 5);
    check(x->nlines == 1 && x->string[0].nchars == 5);
    check(d->text[0]->stxt[1]->string->gco_chars[0] == utf8_before[0]);
    release_scratch_block(&b);
  } else {
    check(maps.empty());
  }

  std::vector<std::string> list;
  if (read_valid_attr_list(g_file.c_str(), list) == 0) {
    check(!list.empty());
    for (const std::string& n : list) check(!n.empty() && n.find_first_of(" \t\n") == std::string::npos);
    // is_valid_attr_name takes just a name and looks it up in the shared ug_maps, so the list has
    // to be stored there first.
    ug_maps.valid_attr_list = list;
    check(is_valid_attr_name(list[0].c_str()) == 1);
  } else {
    check(list.empty());
  }

  attr_map m;
  if (read_attr_map(g_file.c_str(), m) == 0) {
    check(!m.entries.empty());
    std::string to;
    // With duplicate names in the file the first entry must win, or the comparison with entries[0]
    // fails. A target of "NO_TRANSLATE" is still copied to the output but answers -2.
    const int r = lookup_attr_map(m, m.entries[0].from.c_str(), &to);
    check(to == m.entries[0].to && r == (to == "NO_TRANSLATE" ? -2 : 0));
  } else {
    check(m.entries.empty());
  }
  // ug_maps outlives this call, so it is released before the next input.
  release_mapping_tables_ug();
  return 0;
}
