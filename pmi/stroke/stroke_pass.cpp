/*
 * Runs the enabled annotation passes over one GCO block, dimension consistency first and stroking
 * second, and writes the block out after each. The stroke pass looks for model annotations,
 * settles on a font mapping file, writes the roughness texts, loads the glyphs for the characters
 * it finds and only then strokes slot by slot, so each step relies on the one before. Loaded
 * glyphs live in the shared stroke_fonts and are released after the walk, while the mapping choice
 * in stroke_map stays for later blocks.
 */
#include "pmi/stroke/stroke_pass.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/int_sort.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "pmi/check/dim2_check.h"
#include "pmi/stroke/sfinish.h"
#include "pmi/stroke/stroke_dim2.h"
#include "pmi/stroke/stroke_fonts.h"

namespace {

// The stroked font mapping file of the run, once chosen.
struct map_choice {
  // Set at the first block that holds a model annotation and not reset afterwards, so later blocks
  // reuse the outcome, even that of a failed search.
  bool chosen = false;
  // While this is false, path is not used and the font table is built with a null mapping path.
  bool found = false;
  std::string path;
};
map_choice stroke_map;

// The annotation of a slot with an id of 0 or more, or null; model: class 'm' as well.
gco::dimension2* annotation_at(gco_block* block, int i, bool model) {
  gco_slot* s = gco_slot_at(block, i);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return nullptr;
  if (model && s->header->realm != 'm') return nullptr;
  // The cast relies on the header type tested above.
  return static_cast<gco::dimension2*>(s->record);
}

// Writes the block to name + suffix beside the target first; a failed write keeps an
// earlier file of that name.
void write_pass_file(gco_block* block, const char* name, const char* suffix) {
  const std::string target = std::string(name) + suffix;
  const std::string temp = target + ".part";
  if (write_gco_file(temp.c_str(), 2, block->slots, block->count) == 0) {
    if (std::rename(temp.c_str(), target.c_str()) != 0)
      progress_error("ERROR: cannot replace '%s'\n", target.c_str());
  } else {
    // Drops the partial output so that a failed write leaves no .part file beside the target.
    std::remove(temp.c_str());
  }
}

}  // namespace

bool is_rendered_dim2(const gco::dimension2* d) {
  return d && (d->sub_type == 99 || d->sub_type == -2 || d->dim_type == 23 || d->dim_type == 24);
}

bool dim2_has_stroke_font_text(const gco::dimension2* d) {
  if (!d || !d->text) return false;
  for (int t = 0; t < d->ntext; ++t) {
    const gco::Gco_char_block2* x = d->text[t];
    if (!x || !x->stxt) continue;
    for (int s = 0; s < x->nstxt; ++s)
      if (x->stxt[s] && x->stxt[s]->params.font_id >= -5 && x->stxt[s]->params.font_id <= -2) return true;
  }
  return false;
}

void remove_duplicate_ints(std::vector<int>& codes) {
  // kept starts at 1 below, which would be wrong for an empty vector.
  if (codes.empty()) return;
  // Sorting puts equal codes side by side, so comparing with the last kept one is enough: 5 3 5 9
  // 3 becomes 3 3 5 5 9, kept ends at 3 and two codes are cut off.
  util_sort_ints(codes.data(), static_cast<int>(codes.size()));
  size_t kept = 1;
  for (size_t i = 1; i < codes.size(); ++i)
    if (codes[i] != codes[kept - 1]) codes[kept++] = codes[i];
  const size_t removed = codes.size() - kept;
  if (removed > 0) {
    progress_debug("%d duplicate integers removed\n", static_cast<int>(removed));
    codes.resize(kept);
  }
}

void prepare_roughness_texts(gco_block* block) {
  for (int i = 0; block && i < block->count; ++i) {
    gco::dimension2* d = annotation_at(block, i, true);
    if (d && !is_rendered_dim2(d) && d->dim_type == 14) prepare_roughness_tolerance_texts(d);
  }
}

int load_char_stroke_data(gco_block* block) {
  build_font_file_table(stroke_map.found ? stroke_map.path.c_str() : nullptr);
  std::vector<font_char_set> sets;
  std::vector<std::string> unknown;
  for (int i = 0; block && i < block->count; ++i) {
    gco::dimension2* d = annotation_at(block, i, true);
    if (!d) continue;
    progress_debug("INFO : Getting char stroke data for dim2 id %d, type = %d\n", i, d->dim_type);
    // One sub-text in a stroke font is enough to send the whole annotation to the UTF-8 collector.
    if (dim2_has_stroke_font_text(d))
      collect_utf8_font_chars(d, sets, unknown);
    else
      collect_gco_font_chars(d, sets, unknown);
  }
  bool any = false;
  for (const font_char_set& s : sets) any = any || !s.codes.empty();
  // Without a single collected character no font file is read, and font names found to be unknown
  // on the way are not reported either.
  if (!any) return 0;
  if (!unknown.empty()) {
    std::string name;
    int id = 0;
    get_default_font(&name, &id);
    progress_info("\nWarning : The following fontnames are unknown to the Corvane stroking system\n");
    progress_info("INFO : The following fontnames will be mapped to the default font '%s'\n", name.c_str());
    progress_info("INFO :  ==> use a fontname mapping file if you wish to change this\n");
    for (const std::string& u : unknown) progress_info("     :  '%s'\n", u.c_str());
    progress_info("\n");
  }
  for (font_char_set& s : sets) {
    // Comes before the removal of duplicates, so a code added here that the texts already use is
    // still requested only once.
    add_unfilled_square(&s);
    progress_debug("INFO : There are %d unicode chars for font %d\n", static_cast<int>(s.codes.size()), s.font_id);
    remove_duplicate_ints(s.codes);
    for (size_t k = 0; k < s.codes.size(); ++k)
      progress_debug("%d%c", s.codes[k], (k % 10 == 9 || k + 1 == s.codes.size()) ? '\n' : ' ');
    read_stroked_font_file(s, stroke_fonts.fonts);
  }
  return 0;
}

int stroke_dim2_entities(gco_block* block) {
  // The tolerance texts have to exist before the glyph load, which collects characters from the
  // annotations as they stand at that moment.
  prepare_roughness_texts(block);
  load_char_stroke_data(block);
  for (int i = 0; block && i < block->count; ++i) {
    gco::dimension2* d = annotation_at(block, i, true);
    // With stroke_all_pmi set, rendered annotations pass this test too, but dim_type 23 and 24
    // have no case below and end in the default branch unchanged.
    if (!d || (!write_options.stroke_all_pmi && is_rendered_dim2(d))) continue;
    progress_debug("INFO : Stroking dim2 id %d, type = %d\n", i, d->dim_type);
    // Kept in a local because stroking may put another record into the slot. The record is read
    // from the slot again afterwards and gets this number back, whether or not stroking succeeded.
    const int picture = d->picture_number;
    int rc = -1;
    switch (d->dim_type) {
      case 0: case 1: case 2: case 3: case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 27:
      case 28:
        rc = stroke_dim2(block, i);
        break;
      case 14: rc = stroke_dim2_sfinish(block, i); break;
      default:
        progress_info("INFO : Error stroking dim2 id %d\n", i);
        continue;
    }
    gco::dimension2* now = static_cast<gco::dimension2*>(block->slots[i].record);
    if (now) now->picture_number = picture;
    if (rc == 0) {
      progress_debug("INFO : dim2 id %d stroked\n", i);
      if (progress_log.debug) dump_gco_dimension2(now);
    } else {
      progress_info("INFO : Error stroking dim2 id %d\n", i);
    }
  }
  return 0;
}

int stroke_pmi_block(gco_block* block) {
  if (!block) {
    progress_debug("Stroke Engine : Null GCO Block\n");
    return 0;
  }
  progress_debug("INFO : Gco file contains %d entities\n", block->count);
  if (block->count <= 0 || !block->slots) {
    progress_debug("Stroke Engine : No entities found\n");
    return 0;
  }
  bool model = false;
  for (int i = 0; i < block->count; ++i) {
    const gco::dimension2* d = annotation_at(block, i, true);
    if (!d) continue;
    model = true;
    if (dim2_has_stroke_font_text(d)) break;
  }
  // Leaves before any font work is done. preprocess_pmi_block then omits its message but still
  // writes the .stroked file.
  if (!model) return 0;
  if (!stroke_map.chosen) {
    stroke_map.chosen = true;
    if (write_options.stroked_font_map_file_set) {
      stroke_map.path = write_options.stroked_font_map_file;
      stroke_map.found = true;
    } else {
      stroke_map.found = set_stroked_font_map_file(&stroke_map.path) == 0;
    }
  }
  stroke_dim2_entities(block);
  // Glyphs are loaded for the characters of one block only, so they are dropped here and the next
  // block collects its own.
  if (!stroke_fonts.font_file_table.empty() || !stroke_fonts.fonts.empty()) free_stroke_font_data();
  return 1;
}

void preprocess_pmi_block(gco_block* block, const char* input_name) {
  // The debug switch is shared by the whole run; the caller's value is put back at the end.
  const int saved = progress_log.debug;
  progress_log.debug = write_options.stroke_debug ? 1 : 0;
  if (write_options.preprocess_pmi) {
    preprocess_dim_consistency(block);
    // Written before stroking starts, so this file shows the annotations after the consistency
    // pass alone, while the .stroked file contains the effects of both.
    if (input_name && block) write_pass_file(block, input_name, ".pp");
  }
  if (write_options.stroke_pmi) {
    if (stroke_pmi_block(block) != 0) progress_info("INFO : PMI has been stroked\n");
    if (input_name && block) write_pass_file(block, input_name, ".stroked");
  }
  progress_log.debug = saved;
}
