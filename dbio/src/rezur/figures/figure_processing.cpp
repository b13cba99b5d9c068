/*
 * Replaces the placed instances of outside figures in a block with the entities of the figure
 * parts they name. find_and_read_nfig_parts drives the work: it loads the map file, resolves each
 * empty detail to a name and path, reads that part into a block of its own, prepares that block
 * and hands it to explode_figure, which appends placed copies and removes the instances. A
 * figure's read can run the same pass for its own figures, so file-level stacks record which reads
 * are open, and the units factor and the reading flag are put back after each read.
 */
#include "dbio/src/rezur/figures/figure_processing.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/shapes/procedural_figures.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/block_copy.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/transforms/transform_dispatch.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr size_t kNameMax = 255;
constexpr int kLineMax = 512;

// The run logs its choice of map file once.
bool map_choice_logged = false;

// Takes a plain char as it is; std::isspace would need a cast to unsigned char for bytes above
// 127.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The two first words of line, each cut to the name bound. False with fewer than two.
bool split_two_words(const char* line, std::string& key, std::string& value) {
  // Words after the second are ignored: "  F1  P7 old" gives key F1 and value P7. On false, key
  // may already hold the first word, so the caller must drop both.
  const char* p = line;
  std::string* out[2] = {&key, &value};
  for (std::string* w : out) {
    while (*p && is_blank(*p)) ++p;
    const char* start = p;
    while (*p && !is_blank(*p)) ++p;
    // No progress means that the line ended before this word.
    if (p == start) return false;
    const size_t n = static_cast<size_t>(p - start);
    w->assign(start, n < kNameMax ? n : kNameMax);
  }
  return true;
}

// Raises the run's error flag and yields the failure value, so that an error branch can return it
// directly.
int map_error() {
  run_status.read_status = 1;
  return -1;
}

}  // namespace

int read_figure_map_file(figure_map* map) {
  if (!map) return -1;
  // Emptied before the mapping test, so that the early returns below leave no entries of a
  // previous load.
  free_figure_map(map);
  if (read_options.figure_mapping <= 0) return -1;
  const char* pattern = std::getenv("QV_PATTERN_MAP_FILE");
  const char* extref = std::getenv("QV_EXTREF_MAP_FILE");
  const char* file_name = nullptr;
  // The pattern file wins when both variables are set. The choice overwrites figure_mapping, which
  // find_and_read_nfig_parts tests afterwards to decide between a new TAG and an external
  // reference.
  if (pattern) {
    file_name = pattern;
    read_options.figure_mapping = 1;
    if (!map_choice_logged)
      progress_debug("QV_PATTERN_MAP_FILE is set - using mapping file %s\n", pattern);
  } else if (extref) {
    file_name = extref;
    read_options.figure_mapping = 2;
    if (!map_choice_logged)
      progress_debug("QV_EXTREF_MAP_FILE is set - using mapping file %s\n", extref);
  } else {
    progress_error("Error in figure mapping file access\n");
    progress_error("QV_PATTERN_MAP_FILE not set - no mapping definitions available\n");
    progress_error("QV_EXTREF_MAP_FILE  not set - no mapping definitions available\n");
    return map_error();
  }
  map_choice_logged = true;

  FILE* file = nullptr;
  if (open_text_file_read(file_name, &file) != 0 || !file) {
    progress_error("Error in figure mapping file access\n");
    progress_error("file %s cannot be opened\n", file_name);
    return map_error();
  }
  // One more than the line bound, for the terminator.
  char line[kLineMax + 1];
  std::string key, value;
  while (read_text_line(file, line, sizeof line) == 0) {
    // Blank lines need no test here: they have no words and fall out at the next one.
    if (line[0] == '*' && line[1] == '\0') continue;
    if (!split_two_words(line, key, value)) continue;
    // Pushed as a pair, so that keys[k] and values[k] belong together; duplicate keys are kept.
    map->keys.push_back(key);
    map->values.push_back(value);
  }
  close_text_file_read(file);
  return 0;
}

int lookup_figure_map(const figure_map& map, const std::string& name, std::string& mapped) {
  // A linear scan with exact, case-sensitive comparison, in which an earlier line hides a later
  // one with the same key. Both sizes bound it, so vectors of unequal length are not overrun.
  for (size_t k = 0; k < map.keys.size() && k < map.values.size(); ++k) {
    if (map.keys[k] == name) {
      mapped = map.values[k];
      return 0;
    }
  }
  return -1;
}

void free_figure_map(figure_map* map) {
  if (!map) return;
  map->keys.clear();
  map->values.clear();
}

// ---- the exploding figure pass ----

namespace {

constexpr int kAttrFigureName = 11001;
constexpr int kAttrMasterPartName = 21001;
constexpr int kAttrExtRefPart = 21002;
constexpr int kRelationType = 18;
// Exclusive bound: a shifted layer reaches 254 at most.
constexpr int kLayerLimit = 255;

// Figure folders being read by the passes further out, and the master names of the parts
// whose passes those are: a figure that names one of them (A placing B placing A) would
// read itself again.
std::vector<std::string> figures_in_read;
// Pushed and popped together with figures_in_read around a figure's read. An entry is empty when
// the part has no master name.
std::vector<std::string> masters_in_read;

// Brings different spellings of one folder to one string for the comparison with figures_in_read:
// /a/./b/_pd and /a/b/ both give /a/b. weakly_canonical accepts a path whose tail does not exist;
// on an error the text is used as given.
std::string folder_key(const std::string& path) {
  std::error_code ec;
  std::string s = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) s = path;
  if (s.size() > 4 && s.compare(s.size() - 4, 4, "/_pd") == 0) s.resize(s.size() - 4);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Id 0 passes, and strip_figure_block leaves that id on the slots it empties, so the users of this
// test look at the record as well.
bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

// A detail without members stands for a figure whose geometry lies in another part; one with
// members is complete and stays as it is.
bool is_figure_detail(gco_block* block, int index) {
  gco_slot* s = gco_slot_at(block, index);
  if (!s || !live(*s) || s->header->type != GCO_DETAIL || !s->record) return false;
  return static_cast<gco::detail*>(s->record)->num_ents == 0;
}

// The slot is emptied in place and not erased, because dittos refer to their detail by slot index
// and a shift would break those links. Type 0 and id -1 make later scans pass over it.
void remove_slot(gco_block* block, int index) {
  free_gco_data(block->slots, index);
  block->slots[index].record = nullptr;
  block->slots[index].header->type = 0;
  block->slots[index].id = -1;
}

// The master part name on the block's design entity, "" when none.
std::string master_part_name(gco_block* block) {
  // The first matching text in slot order is taken, cut to the same 255 characters as fig_path,
  // with which it is compared.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id <= 0 || !s.header || s.header->type != GCO_DESIGN) continue;
    const attributes* list = slot_attributes(block, i);
    for (int k = 0; list && k < list->count; ++k) {
      const attribute& a = list->items[k];
      if (a.code == kAttrMasterPartName && a.kind == 't' && a.count > 0 && a.values && a.values[0].t)
        return std::string(a.values[0].t).substr(0, kNameMax);
    }
  }
  return "";
}

int set_ext_ref_part(gco_block* block, int index, const char* text) {
  // Old values go first, so that the slot does not end up with two of these attributes.
  remove_attributes_by_code(block, index, kAttrExtRefPart);
  return add_text_attribute_u(block, index, kAttrExtRefPart, "EXT_REF_PART", text);
}

// The figure's own drawings, views, design entity and relations do not join the part.
void strip_figure_block(gco_block* fig) {
  // Must run after transform_nfig_to_draw, which needs the drawing and view records freed here.
  // Emptied slots have a null record, which explode_figure tests before it touches a copy.
  for (int k = 0; k < fig->count; ++k) {
    gco_slot& s = fig->slots[k];
    if (!s.header) continue;
    const int type = s.header->type;
    if (type != GCO_DRAWING && type != GCO_VIEW && type != GCO_DESIGN && type != kRelationType)
      continue;
    // A drawing or view is named in its record; its TAG stands in when the record has none.
    std::string name;
    // The text is copied into name before free_gco_data releases the record that own points into.
    const char* own = nullptr;
    if (type == GCO_DRAWING && s.record) own = static_cast<const gco::drawing*>(s.record)->name;
    if (type == GCO_VIEW && s.record) own = static_cast<const gco::view*>(s.record)->name;
    if (own)
      name = own;
    else
      get_tag_attr(fig, k, name);
    if (type == GCO_DRAWING) progress_info("Delete figure drawing %s\n", name.c_str());
    if (type == GCO_VIEW) progress_info("Delete figure view %s\n", name.c_str());
    free_gco_data(fig->slots, k);
    s.record = nullptr;
    s.header->type = 0;
    s.id = 0;
  }
}

constexpr int kXhatchOrientValues = 10;

// Index of the first MODEL_XHATCH_ORIENT attribute of ten reals, or -1.
int xhatch_orient_index(gco_block* block, int index) {
  // The exact kind and count matter: transform_model_xhatch reads the values by fixed position and
  // relies on this test for both.
  const attributes* list = slot_attributes(block, index);
  for (int k = 0; list && list->items && k < list->count; ++k) {
    const attribute& a = list->items[k];
    if (a.code == ATTR_CODE_MODEL_XHATCH_ORIENT && (a.kind == 'd' || a.kind == 'f') &&
        a.count == kXhatchOrientValues && a.values)
      return k;
  }
  return -1;
}

bool has_xhatch_orient(gco_block* block, int index) { return xhatch_orient_index(block, index) >= 0; }

// Every slot of the drawing figure joins the drawing realm; the log names what each was.
void move_figure_to_drawing_realm(gco_block* fig) {
  for (int k = 0; k < fig->count; ++k) {
    gco_slot& s = fig->slots[k];
    if (!s.header) continue;
    progress_info("INFO :   ent %d, type %d, realm %c, orig_layer = %d\n", k, s.header->type,
                  s.header->realm ? s.header->realm : ' ', s.header->layer);
    if (s.header->realm == 'm' && is_2d_drawing_entity(&s))
      progress_info("INFO :   ent %d (type %d) transformed to draw\n", k, s.header->type);
    // Changed after the log lines, since they report the old realm and the second one depends on
    // it being 'm'.
    s.header->realm = 'd';
  }
}

// Copies of the figure at every live instance of the detail; each instance then goes.
void explode_figure(gco_block* block, int detail, gco_block* fig, const std::string& found,
                    const std::string& fig_path, const int* colours) {
  // Only the part's own slots: a copy may bring dittos of its own, and one that still
  // names this index would be exploded again without end.
  const int part_count = block->count;
  for (int j = 0; j < part_count; ++j) {
    gco_slot& inst = block->slots[j];
    if (!live(inst) || !inst.record || inst.header->type != GCO_DITTO) continue;
    const auto* d = static_cast<const gco::ditto*>(inst.record);
    // detail_id is compared with a slot index, not with the id that the log prints as miptr.
    if (d->detail_id != detail) continue;
    gco_transform m;
    // transform holds nine matrix values by rows, then three translations. The scale reaches the
    // matrix but not the translation: scale 2 with transform[4] = 1 and transform[10] = 5 gives
    // m[1][1] = 2 and t[1] = 5.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m.m[r][c] = d->scale * d->transform[3 * r + c];
      m.t[r] = d->transform[9 + r];
    }
    // Saved now, because copy_gco_block appends to this same block and inst may not refer to a
    // valid slot once the array has grown.
    const int inst_layer = inst.header->layer;
    const char inst_realm = inst.header->realm;
    const int inst_realm_id = inst.header->realm_id;
    // The copies fill the slots from here to the new count, which is how the loop below tells them
    // from the part's own entities.
    const int first = block->count;
    if (inst_realm == 'd')
      progress_info("Instance miptr %d gco ditto id %d for drawing realm %d\n", inst.id, j,
                    inst_realm_id);
    if (copy_gco_block(fig, block) == 0) {
      progress_info("Detail %s ditto %d exploded\n", found.c_str(), j);
      for (int k = first; k < block->count; ++k) {
        gco_slot& s = block->slots[k];
        if (!s.header || s.id < 0 || !s.record) continue;
        // Hatch lines have x and y alone, so a model hatch needs the routine that combines its
        // stored orientation with the instance matrix.
        if (s.header->type == GCO_XHATCH && s.header->realm == 'm' && has_xhatch_orient(block, k)) {
          transform_model_xhatch(block, k, m);
        } else {
          // A model hatch without its orientation still moves with its figure.
          transform_gco_entity(block, k, m);
          if (write_options.face_feat_attr) transform_point_attrs(block, k, m);
        }
        // 'n' marks a standalone entity and 'g' a member; with convert_draw_nfig off, a model
        // entity keeps the flag it came with.
        if (s.header->realm == 'd') {
          s.header->subordinate = 'n';
        } else if (read_options.convert_draw_nfig && s.header->subordinate != 'g') {
          progress_debug("INFO : usage change from '%c', on nfig entity %d, type %d\n",
                         s.header->subordinate, k, s.header->type);
          s.header->subordinate = 'g';
        }
        // Joins the copy to the drawing that holds the instance; otherwise it would keep the realm
        // id it had in the figure's block.
        if (s.header->realm == 'd' && inst_realm == 'd') s.header->realm_id = inst_realm_id;
        // A sum outside 0 to 254 leaves the layer as it was: layer 250 with an instance layer of 4
        // becomes 254, with 10 it stays 250.
        if (inst_layer != 0 && s.header->layer + inst_layer >= 0 &&
            s.header->layer + inst_layer < kLayerLimit)
          s.header->layer += inst_layer;
        // Uses the layer after the shift above, so the colour follows the entity's layer in the
        // part. A table entry of zero or less means no colour, and the range test keeps the index
        // within the 256 entries.
        if (!read_options.ecol && colours && s.header->layer >= 0 && s.header->layer < 256 &&
            colours[s.header->layer] > 0 &&
            set_colour_attr(block, k, 100, colours[s.header->layer]) != 0)
          progress_warn("Warning - colour mapping for figure expansion has failed\n");
        progress_info("Exploded entity with miptr %d from exploded part is now gco id %d (lay = %d)\n",
                      s.id, k, s.header->layer);
        // Replaces a name set by an inner pass, so an entity from a figure within a figure ends
        // with the outer figure's path.
        if (read_options.plant_design_kind == 0) set_figure_name_attr(block, k, fig_path.c_str());
      }
    }
    remove_slot(block, j);
  }
  // None of the part's own live dittos refers to the detail any more, so it can go too.
  remove_slot(block, detail);
}

}  // namespace

int set_figure_name_attr(gco_block* block, int index, const char* name) {
  // Removing first avoids a second attribute with this code; a null name is stored as empty text.
  remove_attributes_by_code(block, index, kAttrFigureName);
  return add_text_attribute_u(block, index, kAttrFigureName, "set", name ? name : "");
}

int find_and_read_nfig_parts(gco_block* block, const int* layer_colours) {
  if (!block || !block->slots) return 0;
  // Reading a figure can change run_options.units_factor, so the part's own value is kept for the
  // comparison below and put back after each figure.
  const double saved_units = run_options.units_factor;
  rezur_reading_figure_part = 1;
  progress_info("Find and read NFIG parts\n");
  figure_map map;
  // A failed load does not end the pass: the error flag is raised, the map stays empty and the
  // figures are looked for on disk.
  if (read_options.figure_mapping > 0 && read_figure_map_file(&map) != 0) {
    progress_error("Error - Figures can not be mapped for this part\n");
    run_status.read_status = 1;
    free_figure_map(&map);
  }
  const std::string master = master_part_name(block);

  search_path_list list;
  bool have_list = false, told_no_list = false;
  int result = 0;
  // Only the part's own slots: an exploded figure brings the details its own pass left
  // (refused or not found), and trying those again here would read the figure again and
  // bring them once more, without end.
  const int own = block->count;
  // A figure that is not found or is refused raises read_status but leaves result at 0, so the
  // remaining details are still handled.
  for (int i = 0; i < own && result == 0; ++i) {
    if (!is_figure_detail(block, i)) continue;
    const int miptr = block->slots[i].id;
    std::string name;
    get_tag_attr(block, i, name);
    if (name.size() > kNameMax) name.resize(kNameMax);
    // search_name drives the map lookup and the file search, while name keeps the TAG for the
    // messages.
    std::string search_name = name;
    const bool from_stock =
        read_options.routed_geom && apply_stockno_figure_name(block, i, search_name) == 0;
    if (from_stock) {
      if (name.size() + search_name.size() >= 36)
        progress_info("Figure name %s changed by STOCKNO property to\n   %s\n", name.c_str(),
                      search_name.c_str());
      else
        progress_info("Figure name %s changed by STOCKNO property to %s\n", name.c_str(),
                      search_name.c_str());
    }
    std::string fig_path;
    rezur_name_to_path(search_name.c_str(), fig_path);
    if (fig_path.size() > kNameMax) fig_path.resize(kNameMax);

    std::string mapped;
    if (read_options.figure_mapping > 0 && !map.keys.empty() &&
        (lookup_figure_map(map, search_name, mapped) == 0 ||
         lookup_figure_map(map, fig_path, mapped) == 0)) {
      // In both modes the detail and its dittos stay in the block, now with the mapped TAG or the
      // external reference, and no part is read.
      if (read_options.figure_mapping == 1) {
        if (set_tag_attr(block, i, mapped.c_str()) == 0)
          progress_info("Rezur figure %s mapped to %s\n", search_name.c_str(), mapped.c_str());
        else
          progress_error("Error in mapping of figure name %s to %s\n", search_name.c_str(),
                         mapped.c_str());
        progress_info("    No need to find and read this REZUR NFIG part\n");
        continue;
      }
      if (set_ext_ref_part(block, i, mapped.c_str()) == 0)
        progress_info("Rezur figure %s mapped to EXT_REF_PART %s\n", search_name.c_str(),
                      mapped.c_str());
      else
        progress_error("Error in mapping of figure name %s to EXTR_REF_PART %s\n",
                       search_name.c_str(), mapped.c_str());
      if (const char* ext = std::getenv("QV_EXTREF_PATH")) {
        const std::string file = std::string(ext) + "\\" + mapped;
        if (!std::filesystem::exists(file)) {
          free_figure_map(&map);
          progress_error("Error finding mapped figure %s filename %s\n", name.c_str(), file.c_str());
          progress_error("    QV_EXTREF_PATH is set to %s\n", ext);
          // Leaves by break and not by return, so that the units factor and the reading flag are
          // still reset at the end.
          result = -1;
          break;
        }
      }
      progress_info("    No need to find and read this REZUR NFIG part\n");
      continue;
    }
    if (block->slots[i].header->realm != 'd') remove_attributes_by_code(block, i, kAttrExtRefPart);

    // The path list is fetched when the first unmapped figure needs it and then serves the rest of
    // the pass.
    if (!have_list) {
      get_search_paths("QV_REZUR_SEARCH_PATH", list);
      have_list = true;
    }
    std::string found;
    if (find_rezur_part(fig_path.c_str(), list, found) != 1) {
      run_status.read_status = 1;
      progress_error("Error in figure processing - figure %s (miptr %d) not found\n",
                     fig_path.c_str(), miptr);
      if (from_stock) progress_error("Failure to find part set by STOCKNO\n");
      if (list.paths.empty() && !told_no_list) {
        told_no_list = true;
        progress_info("There is no search path defined\n");
        progress_info("You may use QV_REZUR_SEARCH_PATH to define a search path\n");
        progress_info("Refer to Brundell documentation on setting search path\n");
      }
      continue;
    }
    // Three tests catch a figure that would read itself. With A placing B and B placing A, B is
    // read while A's master name is on masters_in_read, so A is refused inside B. The folder test
    // also works for parts without a master name.
    const std::string key = folder_key(found);
    bool nested = !master.empty() && fig_path == master;
    for (const std::string& p : figures_in_read) nested = nested || p == key;
    for (const std::string& m : masters_in_read) nested = nested || (!m.empty() && m == fig_path);
    if (nested) {
      run_status.read_status = 1;
      progress_error("Error in figure processing - recursive refernced figure %s (miptr %d) not included\n",
                     fig_path.c_str(), miptr);
      continue;
    }

    progress_info("INFO : >>> Read cadds figure %s\n", found.c_str());
    progress_info("INFO :   fig is in draw realm id %d\n", block->slots[i].header->realm_id);
    progress_info("INFO : Current nfig layer offset = %d\n", read_options.nfig_offset_layer);
    rezur_reading_figure_part = 1;
    // Both entries must come off again whether or not the read succeeds; one left behind would
    // make a later figure look recursive.
    figures_in_read.push_back(key);
    masters_in_read.push_back(master);
    gco_block fig;
    const int read_result = read_rezur_part(found.c_str(), &fig);
    // A nested read keeps its relations; they do not belong to the placing part.
    free_rezur_relations(&fig);
    masters_in_read.pop_back();
    figures_in_read.pop_back();
    // Set again because a pass that ran inside the read cleared the flag at its end.
    rezur_reading_figure_part = 1;
    progress_info("INFO : <<< cadds figure '%s' read\n", found.c_str());
    if (read_result == 0 && fig.count > 0) {
      progress_info("Rezur figure read and exploded into the part\n");
      const bool to_drawing =
          read_options.convert_draw_nfig && block->slots[i].header->realm == 'd';
      // Must come before the two steps that follow it: strip_figure_block removes the drawing and
      // view it uses, and move_figure_to_drawing_realm changes the realm by which it picks
      // entities.
      if (to_drawing) transform_nfig_to_draw(&fig);
      strip_figure_block(&fig);
      const double fig_units = run_options.units_factor;
      // Scaling comes before placing, because the instance's translation belongs to the part's
      // units. A figure factor of 25.4 in a part of factor 1 gives f = 25.4; factors within 0.0001
      // of each other count as equal.
      if (std::fabs(fig_units - saved_units) > 0.0001 && fig_units > 0.0001 && saved_units > 0) {
        gco_transform scale;
        const double f = fig_units / saved_units;
        for (int r = 0; r < 3; ++r) scale.m[r][r] = f;
        transform_gco_block(&fig, scale);
      }
      if (to_drawing) move_figure_to_drawing_realm(&fig);
      explode_figure(block, i, &fig, found, fig_path, layer_colours);
    }
    run_options.units_factor = saved_units;
    free_gco_block(&fig);
  }
  run_options.units_factor = saved_units;
  free_figure_map(&map);
  rezur_reading_figure_part = 0;
  progress_info("End of find and read NFIG parts\n");
  return result;
}

int is_2d_drawing_entity(const gco_slot* slot) {
  // The realm is not tested here; the callers in this file check for 'm' themselves.
  if (!slot || !slot->header || slot->header->subordinate != 'n') return 0;
  switch (slot->header->type) {
    case GCO_POINT:
    case GCO_CONIC:
    case GCO_STRING:
    case GCO_TEXT:
    case GCO_PCURVE:
    case GCO_DIMENSION2:
    case GCO_XHATCH: return 1;
    default: return 0;
  }
}

int transform_nfig_to_draw(gco_block* fig) {
  if (!fig || !fig->slots) return -1;
  // Hiding overwrites an id with -1, so the old one is kept here; both the memory handler and the
  // normal end write it back.
  std::vector<std::pair<int, int>> hidden;  // slot, its id
  int drawing = -1, view = -1, counted = 0;
  try {
    for (int k = 0; k < fig->count; ++k) {
      gco_slot& s = fig->slots[k];
      if (!s.header || s.id < 0) continue;
      const int type = s.header->type;
      if (type == GCO_DRAWING) {
        // Checking the record and view_ids here lets the view branch read view_ids[0] of the
        // chosen drawing without a test of its own.
        const auto* d = static_cast<const gco::drawing*>(s.record);
        if (d && d->view_count == 1 && d->view_ids) {
          progress_info("INFO : found single view drawing in nfig (miptr = %d, gco_id = %d)\n", s.id, k);
          // A view chosen for an earlier drawing does not belong to this one.
          drawing = k;
          view = -1;
        }
        continue;
      }
      if (type == GCO_VIEW) {
        const gco::drawing* d =
            drawing >= 0 ? static_cast<const gco::drawing*>(fig->slots[drawing].record) : nullptr;
        const int wanted = d ? d->view_ids[0] : -1;
        const auto* v = static_cast<const gco::view*>(s.record);
        if (d && v && v->drawing_id == fig->slots[drawing].id && s.id == wanted) view = k;
        progress_info("INFO : nfig view found (miptr = %d, gco_id = %d)\n", wanted, view);
        continue;
      }
      const char realm = s.header->realm;
      if (realm == 'm') {
        // Grouped model entities are neither counted nor hidden, so they keep their ids during the
        // block transform.
        if (s.header->subordinate != 'n') continue;
        if (is_2d_drawing_entity(&s)) {
          ++counted;
          continue;
        }
      } else if (realm != 'd') {
        continue;
      }
      // Recorded before the id is overwritten: if the vector cannot grow, this slot still has its
      // id and the handler restores the earlier ones.
      hidden.emplace_back(k, s.id);
      s.id = -1;
    }
  } catch (const std::bad_alloc&) {
    for (const auto& h : hidden) fig->slots[h.first].id = h.second;
    progress_error("Error performing malloc - memory problem\n");
    return 1;
  }
  int result = -1;
  if (counted > 0 && drawing >= 0 && view >= 0) {
    const auto* d = static_cast<const gco::drawing*>(fig->slots[drawing].record);
    const auto* v = static_cast<const gco::view*>(fig->slots[view].record);
    // The view maps a model point p to model_to_draw p (p as a column); the block transform
    // takes p as a row, so its matrix is the transpose.
    gco_transform T;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) T.m[r][c] = v->model_to_draw[c][r];
    // A view origin x of 100 and a drawing minimum x of 20 put the model origin at x = 80.
    T.t[0] = v->model_origin.x - d->extents.min_extent.x;
    T.t[1] = v->model_origin.y - d->extents.min_extent.y;
    T.t[2] = 0.0;
    progress_debug("INFO : nfig model to draw transform matrix is \n");
    for (int r = 0; r < 3; ++r) progress_debug("%f %f %f\n", T.m[r][0], T.m[r][1], T.m[r][2]);
    progress_debug("%f %f %f\n", T.t[0], T.t[1], T.t[2]);
    result = transform_gco_block(fig, T);
  }
  for (const auto& h : hidden) fig->slots[h.first].id = h.second;
  return result;
}

int transform_model_xhatch(gco_block* block, int index, const gco_transform& T) {
  gco_slot* s = gco_slot_at(block, index);
  if (!s || !s->header || s->header->type != GCO_XHATCH || !s->record) return 0;
  const int a = xhatch_orient_index(block, index);
  if (a < 0) return 0;
  const attribute& attr = s->attrs->items[a];
  double H[3][3];
  // Nine of the ten values fill H by rows, so values[5] goes to H[1][2]; both stored kinds end up
  // as double.
  for (int k = 0; k < 9; ++k)
    H[k / 3][k % 3] = attr.kind == 'd' ? attr.values[k].d : static_cast<double>(attr.values[k].f);
  // A = M H^T; a line end (x, y, 0) becomes (x, y, 0) A + T.
  double A[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // With M the identity and H of rows (0 1 0), (-1 0 0), (0 0 1), A is H^T and the line end
      // (1, 0) goes to (0, -1) before T is added.
      A[r][c] = 0.0;
      for (int k = 0; k < 3; ++k) A[r][c] += T.m[r][k] * H[c][k];
    }
  auto* x = static_cast<gco::xhatch*>(s->record);
  auto place = [&](gco::drafting_xy& p) {
    // Both old coordinates are saved, because the new y still needs the old x.
    const double px = p.x, py = p.y;
    p.x = px * A[0][0] + py * A[1][0] + T.t[0];
    p.y = px * A[0][1] + py * A[1][1] + T.t[1];
  };
  for (int i = 0; x->lines && i < x->nlines; ++i)
    if (x->lines[i]) {
      place(x->lines[i]->start);
      place(x->lines[i]->end);
    }
  // The orientation is now worked into the lines. Without the attribute, a further explode_figure
  // sends this hatch through transform_gco_entity, so the orientation is not applied twice.
  // Removal comes last because attr refers into the list changed here.
  remove_attributes_by_code(block, index, ATTR_CODE_MODEL_XHATCH_ORIENT);
  return 0;
}
