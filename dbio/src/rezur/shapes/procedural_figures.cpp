/*
 * Fills the figure placements of a part, which arrive as details without members.
 * process_procedural_solids finds each figure's folder, reads it into a block of its own, adds the
 * shapes of a procedure file if there is one, and copies the result into the part as the detail's
 * members. Each nested read leaves the figure's units in run_options.units_factor, which the
 * scaling steps read and the end of the pass restores. g_parts_in_pass holds the folders in
 * progress and stops a figure from including itself.
 */
#include "dbio/src/rezur/shapes/procedural_figures.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dbio/src/rezur/figures/figure_processing.h"
#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/detail_copy.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"

namespace {

constexpr int kAttrExtRefPart = 21002;
constexpr int kRelationType = 18;
constexpr int kHvacRoute = 2;

// Folders whose figure pass is running, outermost first: a figure that names one of them
// would read itself without end.
std::vector<std::string> g_parts_in_pass;

// Reduces different spellings of a folder to one string so that they can be compared:
// "/parts/a/../b/_pd" and "/parts/b/" both end as "/parts/b" if no links are involved. A path that
// cannot be resolved is compared as given.
std::string canonical_folder(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  if (ec) return path;
  std::string s = p.string();
  // A part given as its _pd file is its folder.
  if (s.size() > 4 && s.compare(s.size() - 4, 4, "/_pd") == 0) s.resize(s.size() - 4);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Straight into the progress file, whatever the class switches say.
void progress_file_line(const char* fmt, ...) CAD_PRINTF(1, 2);
void progress_file_line(const char* fmt, ...) {
  // Without an open progress file the line is dropped. Otherwise it is flushed at once, so it is
  // there even if the run stops later.
  if (!progress_log.file) return;
  va_list ap;
  va_start(ap, fmt);
  progress_vprint(progress_log.file, fmt, ap);
  va_end(ap);
  std::fflush(progress_log.file);
}

bool is_regular_file(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Removed slots keep their header but have a negative id, so both parts of the test are needed.
bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

bool is_figure_detail(gco_block* block, int index) {
  gco_slot* s = gco_slot_at(block, index);
  if (!s || !live(*s) || s->header->type != GCO_DETAIL || !s->record) return false;
  // No members means that the figure is still to be filled. Once set_detail_members has given it
  // some, it no longer counts as one.
  return static_cast<gco::detail*>(s->record)->num_ents == 0;
}

// The slot is blanked but not closed up, so the indices held by other records and by running loops
// stay valid. The header is written after the data is freed, so the slot must have one.
void remove_slot(gco_block* block, int index) {
  free_gco_data(block->slots, index);
  block->slots[index].record = nullptr;
  block->slots[index].header->type = 0;
  block->slots[index].id = GCO_SLOT_UNUSED;
}

// The detail and every instance of it leave the part.
void remove_figure(gco_block* block, int detail_index) {
  for (int j = 0; j < block->count; ++j) {
    gco_slot& s = block->slots[j];
    if (!live(s) || s.header->type != GCO_DITTO || !s.record) continue;
    // Instances refer to their detail by slot index, not by id. They go first, so none is left
    // pointing at an empty slot.
    if (static_cast<gco::ditto*>(s.record)->detail_id == detail_index) remove_slot(block, j);
  }
  remove_slot(block, detail_index);
}

// Last attribute of the code and kind with at least one value, or null.
const attribute* last_attribute(gco_block* block, int index, int32_t code, char kind) {
  const attributes* list = slot_attributes(block, index);
  const attribute* found = nullptr;
  for (int k = 0; list && k < list->count; ++k) {
    const attribute& a = list->items[k];
    // The search runs on after a match, so a later attribute replaces an earlier one. The pointer
    // leads into the slot's own list and is good only while that list is unchanged.
    if (a.code == code && a.kind == kind && a.count > 0 && a.values) found = &a;
  }
  return found;
}

// True if the value stands at any position of any attribute with the code, stored as either
// integer kind; other kinds are passed over.
bool int_attribute_holds(const attributes* list, int32_t code, int value) {
  for (int k = 0; list && k < list->count; ++k) {
    const attribute& a = list->items[k];
    if (a.code != code || !a.values) continue;
    for (int j = 0; j < a.count; ++j) {
      if (a.kind == 'i' && a.values[j].i == value) return true;
      if (a.kind == 's' && a.values[j].s == value) return true;
    }
  }
  return false;
}

bool has_valueless(const attributes* list, int32_t code) {
  // Here the attribute works as a flag: its presence counts, and an entry that carries values does
  // not match.
  for (int k = 0; list && k < list->count; ++k)
    if (list->items[k].code == code && list->items[k].count == 0) return true;
  return false;
}

bool holds_entities(const gco_block& b) {
  for (int k = 0; k < b.count; ++k)
    if (live(b.slots[k]) && b.slots[k].record) return true;
  return false;
}

// Replaces the member list of a detail with ids.
int set_detail_members(gco::detail* d, const std::vector<int32_t>& ids) {
  if (!d) return -1;
  // The new list is made before the old one is deleted, so a failed allocation leaves the detail
  // as it was. An empty list is stored as null with a count of 0.
  int32_t* list = ids.empty() ? nullptr : new (std::nothrow) int32_t[ids.size()];
  if (!ids.empty() && !list) return -1;
  for (size_t k = 0; k < ids.size(); ++k) list[k] = ids[k];
  delete[] d->ent_ids;
  d->ent_ids = list;
  d->num_ents = static_cast<int32_t>(ids.size());
  return 0;
}

// Drawings, views, design entities and relations of a figure part do not belong to the
// placing part; its entities are scaled from the figure's units to the part's.
void clean_and_scale_figure_block(gco_block* fig, double part_units) {
  for (int k = 0; k < fig->count; ++k) {
    gco_slot& s = fig->slots[k];
    if (!live(s)) continue;
    const int type = s.header->type;
    if (type == GCO_DRAWING) {
      const auto* d = static_cast<gco::drawing*>(s.record);
      progress_info("Delete figure drawing %s\n", d && d->name ? d->name : "");
    } else if (type == GCO_VIEW) {
      const auto* v = static_cast<gco::view*>(s.record);
      progress_info("Delete figure view %s\n", v && v->name ? v->name : "");
    } else if (type != GCO_DESIGN && type != kRelationType) {
      continue;
    }
    remove_slot(fig, k);
  }
  // Relies on run_options.units_factor still holding the figure's value, so this has to run before
  // the pass restores the part's. A figure factor of 10 in a part with factor 2 gives f = 5.
  // Nearly equal or unusable factors leave the sizes alone.
  const double figure_units = run_options.units_factor;
  if (std::fabs(figure_units - part_units) > 0.0001 && figure_units > 0.0001 && part_units > 0.0) {
    const double f = figure_units / part_units;
    gco_transform m;
    for (int r = 0; r < 3; ++r) m.m[r][r] = f;
    transform_gco_block(fig, m);
  }
}

// Moves the route lines into the figure's own coordinates by the inverse of its first
// instance's placement, in figure units.
void copy_route_lines(gco_block* block, int detail_index, const std::vector<int>& lines,
                      gco_block* scratch, double part_units) {
  const gco::ditto* first = nullptr;
  for (int j = 0; j < block->count && !first; ++j) {
    const gco_slot& s = block->slots[j];
    if (live(s) && s.header->type == GCO_DITTO && s.record &&
        static_cast<gco::ditto*>(s.record)->detail_id == detail_index)
      first = static_cast<gco::ditto*>(s.record);
  }
  // Without an instance there is no placement to undo, and scratch stays empty.
  if (!first) return;
  gco_transform t1;
  for (int c = 0; c < 3; ++c) t1.t[c] = -first->transform[9 + c];
  // The instance maps p to p (s M) + t, with M a rotation: back by Mᵀ / s.
  const double s = std::fabs(first->scale) > GCO_TRANSFORM_MIN_SCALE ? first->scale : 1.0;
  // The scale of the instance and the change of units are undone together. With part factor 2,
  // figure factor 10 and s = 2, f is 0.1: an unrotated instance at x = 2 takes a route point at x
  // = 12 to (12 - 2) * 0.1 = 1. Forwards again, 1 * 5 * 2 + 2 = 12.
  const double f = run_options.units_factor > 0.0 ? part_units / run_options.units_factor / s : 1.0 / s;
  gco_transform t2;
  // The indices are exchanged to transpose the rotation, which inverts it.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t2.m[r][c] = f * first->transform[c * 3 + r];
  for (int line : lines) {
    if (scratch->count >= scratch->capacity && grow_gco_block(scratch, 10) != 0) return;
    const int k = scratch->count;
    // The count moves only after a copy that worked, so a line that fails leaves no gap and its
    // slot is used for the next.
    if (copy_gco_data(block->slots, line, scratch->slots, k) != 0) continue;
    ++scratch->count;
    // The shift must come first, since the instance applied it last.
    transform_gco_entity(scratch, k, t1);
    transform_gco_entity(scratch, k, t2);
  }
}

// Library part: the procedure file named by the part's last path component.
int generate_library_part(gco_block* block, const char* part_path) {
  std::string path;
  rezur_part_name_of_path(part_path ? part_path : "", path);
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const size_t cut = path.find_last_of("/\\");
  // A name is usable only if something follows a separator, because both the lookup and the
  // fallback folder are cut from this path.
  if (path.size() < 2 || cut == std::string::npos || cut + 1 >= path.size()) {
    progress_error("Error - Cannot obtain Procedure File name from Nfig name\n");
    run_status.read_status = 1;
    return -1;
  }
  const std::string name = path.substr(cut + 1);
  search_path_list list;
  get_search_paths("QV_REZUR_SEARCH_PATH", list);
  std::string file;
  if (find_procedure_file(name.c_str(), list, file) != 1) {
    // For "/lib/pipe/elbow" the fallback is "/lib/pipe/_bcd/elbow". If that is no regular file
    // either, the part has no procedure, which is not an error.
    const std::string bcd = path.substr(0, cut + 1) + "_bcd/" + name;
    if (!is_regular_file(bcd)) return 0;
    file = bcd;
  }
  gco_block scratch;
  double values[20];
  // A library part has no placement to take parameters from, so the values are filled with -1 and
  // the count passed is 0.
  for (double& v : values) v = -1.0;
  const int r = create_procedure_file_shape(read_options.plant_stock_number.c_str(), file.c_str(), &scratch, 0,
                                            0, values, run_options.units_factor);
  if (r != 0) {
    std::printf("Error generating procedural shape for library part\n");
    free_gco_block(&scratch);
    return -1;
  }
  int result = 0;
  if (holds_entities(scratch)) {
    std::printf("PROCEDURAL SOLIDS WERE CREATED\n");
    // The shape is built in scratch and copied only when it holds something, so a failed procedure
    // adds nothing to the part.
    if (copy_gco_block(&scratch, block) != 0) result = -1;
  }
  free_gco_block(&scratch);
  return result;
}

}  // namespace

int locate_plant_design_files() { return plant_design_files_lookup(); }

// Returns 0 only when name was really replaced. A missing property, the same text, or text made of
// dots and blanks alone gives -1, which callers read as "no change" and not as a failure.
int apply_stockno_figure_name(gco_block* block, int detail_index, std::string& name) {
  std::string text;
  if (get_text_attribute(block, detail_index, ATTR_CODE_STOCKNO, text) != 0) return -1;
  if (text == name || text.find_first_not_of(". ") == std::string::npos) return -1;
  // Long pairs are split over two lines of the log.
  if (name.size() + text.size() >= 36)
    progress_info("Figure name %s changed by STOCKNO property to\n   %s\n", name.c_str(), text.c_str());
  else
    progress_info("Figure name %s changed by STOCKNO property to %s\n", name.c_str(), text.c_str());
  name = text;
  return 0;
}

// Tries an absolute name under the root folder, a relative one in each search folder in order, and
// last in the current directory. The path tried last is left in found even when the answer is -1.
int find_rezur_part(const char* name, const search_path_list& list, std::string& found) {
  const std::string n = name ? name : "";
  found = n;
  // A figure without a name would find the search folder's own part.
  if (n.empty()) return -1;
  if (n[0] == '/') {
    found = rezur_nt_root() + n;
    return util_is_directory(found.c_str()) ? 1 : -1;
  }
  for (const std::string& folder : list.paths) {
    const std::string candidate = folder + "/" + n;
    // In a search folder a directory alone is not enough: it must also hold a _pd file, so an
    // unrelated folder of the same name is passed over.
    if (util_is_directory(candidate.c_str()) && util_file_exists((candidate + "/_pd").c_str())) {
      found = candidate;
      return 1;
    }
  }
  if (!list.paths.empty()) {
    std::string rezur;
    rezur_name_convert(n.c_str(), rezur, 1);
    progress_file_line("Error - Cannot find REZUR Part %s in Search Path\n", rezur.c_str());
    progress_file_line("        Looking in Current directory\n");
  }
  found = n;
  return util_is_directory(n.c_str()) ? 1 : -1;
}

// Links figure to line in two steps: points that name the detail's id as their parent, then
// flagged strings that list such a point's id. Matching goes by id, while the result holds slot
// indices.
int collect_nfig_route_lines(gco_block* block, int detail_index, int* count, std::vector<int>& lines) {
  lines.clear();
  if (count) *count = 0;
  if (!count || !is_figure_detail(block, detail_index)) return -1;
  const int miptr = block->slots[detail_index].id;
  for (int p = 0; p < block->count; ++p) {
    const gco_slot& pt = block->slots[p];
    if (!live(pt) || pt.header->type != GCO_POINT) continue;
    if (!int_attribute_holds(pt.attrs, ATTR_CODE_PARENT_NFIG_MIPTR, miptr)) continue;
    for (int s = 0; s < block->count; ++s) {
      const gco_slot& st = block->slots[s];
      if (!live(st) || st.header->type != GCO_STRING) continue;
      if (!has_valueless(st.attrs, ATTR_CODE_ROUTE_LINE)) continue;
      if (!int_attribute_holds(st.attrs, ATTR_CODE_NLINE_CNODE_MIPTRS, pt.id)) continue;
      // A line that lists two of the figure's points is met twice but kept once.
      bool listed = false;
      for (int l : lines) listed = listed || l == s;
      if (listed) continue;
      // This leaves the inner loop only; later points reach the same test, so the list cannot grow
      // past the limit.
      if (static_cast<int>(lines.size()) >= kNfigRouteLineMax) break;
      lines.push_back(s);
    }
  }
  *count = static_cast<int>(lines.size());
  return 0;
}

// Entries from the returned count onwards are not written, so a caller that wants defaults must
// fill the array beforehand. Every early exit after the null check reports 0.
void get_nfig_parameter_values(gco_block* block, int detail_index, int* count, double values[20]) {
  if (!count) return;
  *count = 0;
  gco_slot* s = gco_slot_at(block, detail_index);
  if (!values || !s || !live(*s) || s->header->type != GCO_DETAIL) return;
  const attribute* a = last_attribute(block, detail_index, ATTR_CODE_PLIST, 'd');
  if (!a) return;
  const int n = a->count < kNfigParameterMax ? a->count : kNfigParameterMax;
  for (int k = 0; k < n; ++k) values[k] = a->values[k].d;
  *count = n;
}

int get_nfig_procedure_name(gco_block* block, int detail_index, std::string& text) {
  const attribute* a = last_attribute(block, detail_index, ATTR_CODE_PROCEDURE_NAME, 't');
  if (!a) return -1;
  // A null text still counts as a name, an empty one, and returns 0.
  text = a->values[0].t ? a->values[0].t : "";
  return 0;
}

// Gives a figure whose part cannot be found the entities that a report in the temporary folder
// lists for it. A missing report or an unsuitable slot is no error: the result is 0 either way.
int add_extended_nfig_geometry(gco_block* block, int detail_index) {
  gco_slot* d = gco_slot_at(block, detail_index);
  gco_slot* s0 = gco_slot_at(block, 0);
  if (!d || !live(*d) || d->header->type != GCO_DETAIL || !d->record) return 0;
  if (!s0 || !s0->header || s0->header->type != GCO_DESIGN || !s0->record) return 0;
  std::string base = static_cast<gco::design*>(s0->record)->name ? static_cast<gco::design*>(s0->record)->name : "";
  // The report is named after the part: a design called "/jobs/plant1/_pd" leads to
  // "plant1.figReport".
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, "/_pd") == 0) base.resize(base.size() - 4);
  const size_t cut = base.find_last_of("/\\");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  const std::string report = get_temp_dir_path() + base + ".figReport";
  FILE* f = std::fopen(report.c_str(), "r");
  if (!f) return 0;
  const int miptr = d->id;
  std::vector<int> ids;
  int block_miptr = 0;
  bool in_block = false, mapped = false, applied = false;
  // Acts on the block of lines read so far, and only if it belongs to this detail and is not
  // marked as mapped. True means that the block was the right one, even if none of its ids was
  // found, and ends the reading.
  auto apply = [&]() {
    if (!in_block || block_miptr <= 0 || block_miptr != miptr || mapped) return false;
    std::vector<int32_t> members;
    for (int m : ids) {
      // The scan covers the whole part, since several slots may carry the same id. Only free
      // entities ('n') are taken, and each is marked as held at once so that it cannot be taken
      // again.
      for (int k = 0; k < block->count && static_cast<int>(members.size()) < kExtendedNfigMemberMax; ++k) {
        gco_slot& s = block->slots[k];
        if (k == detail_index || s.id != m || !s.header || s.header->subordinate != 'n') continue;
        members.push_back(k);
        s.header->subordinate = 'g';
      }
    }
    if (!members.empty() && set_detail_members(static_cast<gco::detail*>(d->record), members) == 0) {
      attribute_group g;
      g.code = ATTR_CODE_EXTENDED_NFIG;
      g.name = "EXTENDED_NFIG";
      g.kind = 't';
      g.count = 1;
      const char* text = "EXTENDED_NFIG";
      g.values = &text;
      attributes* list = create_attributes(1902, 1, &g);
      if (list) {
        attach_attributes(block, detail_index, list);
        free_attributes(&list);
      }
    }
    return true;
  };
  char piece[256];
  while (!applied && std::fgets(piece, sizeof piece, f)) {
    int v = 0;
    // A block has no end mark, so the next heading closes it. For id 40, the lines "NFIG MIPTR
    // 40", "MIPTR 51", "MIPTR 52", "NFIG MIPTR 41" apply 51 and 52 when the fourth is read.
    if (std::strncmp(piece, "NFIG MIPTR", 10) == 0) {
      if (apply()) {
        applied = true;
        break;
      }
      ids.clear();
      in_block = std::sscanf(piece, "NFIG MIPTR %d", &block_miptr) == 1;
      mapped = std::strstr(piece, "MAPS TO") != nullptr;
    } else if (in_block && std::sscanf(piece, " MIPTR %d", &v) == 1 && v > 0) {
      bool seen = false;
      for (int id : ids) seen = seen || id == v;
      if (!seen) ids.push_back(v);
    }
  }
  // The last block has no heading after it and is applied here.
  if (!applied) apply();
  std::fclose(f);
  return 0;
}

int process_procedural_solids(gco_block* block, const char* part_path, const int*) {
  if (!block) return -1;
  // For these two library kinds the part is made from its own procedure file, and no figure is
  // looked up.
  if (read_options.plant_library_kind == 1 || read_options.plant_library_kind == 2)
    return generate_library_part(block, part_path);

  // The nested reads below change this global, so the part's own value is kept for scaling and for
  // the end of the pass.
  const double saved_units = run_options.units_factor;
  rezur_reading_figure_part = 1;
  figure_map map;
  if (read_options.figure_mapping > 0 && read_figure_map_file(&map) != 0) {
    progress_error("Error - Figures can not be mapped for this part\n");
    // The pass goes on without a map; the failure shows in read_status only.
    run_status.read_status = 1;
    free_figure_map(&map);
  }
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // This loop only reports the details that already have members. The empty ones are handled
    // below.
    if (!live(s) || s.header->type != GCO_DETAIL || !s.record) continue;
    if (static_cast<gco::detail*>(s.record)->num_ents <= 0) continue;
    std::string tag;
    get_tag_attr(block, i, tag);
    progress_info("DETAIL gcoid %d MIPTR %d Rezur figure %s\n", i, s.id, tag.c_str());
  }
  g_parts_in_pass.push_back(canonical_folder(part_path ? part_path : ""));

  search_path_list list;
  bool have_list = false, told_no_list = false;
  int result = 0;
  const int part_count = block->count;  // slots appended below are members, not figures
  for (int i = 0; i < part_count && result == 0; ++i) {
    if (!is_figure_detail(block, i)) continue;
    const int miptr = block->slots[i].id;
    const int layer = block->slots[i].header->layer;
    std::string name;
    get_tag_attr(block, i, name);
    std::string stock_name = name;
    const bool from_stock = apply_stockno_figure_name(block, i, stock_name) == 0;
    if (from_stock) {
      std::string new_tag = stock_name;
      const attributes* attrs = slot_attributes(block, i);
      // A STOCKNO_TAG text takes precedence for the visible tag, while stock_name goes on to drive
      // the mapping and the procedure search.
      for (int k = 0; attrs && k < attrs->count; ++k) {
        const attribute& a = attrs->items[k];
        if (a.code == ATTR_CODE_STOCKNO_TAG && a.kind == 't' && a.count > 0 && a.values && a.values[0].t)
          new_tag = a.values[0].t;
      }
      set_tag_attr(block, i, new_tag.c_str());
    }
    std::string fig_path;
    rezur_name_to_path(stock_name.c_str(), fig_path);

    if (read_options.figure_mapping > 0 && !map.keys.empty()) {
      std::string mapped;
      // The map may list a figure as it was written or in path form, so both are tried.
      if (lookup_figure_map(map, stock_name, mapped) == 0 || lookup_figure_map(map, fig_path, mapped) == 0) {
        // Mode 1 only renames the tag, and the detail stays without members.
        if (read_options.figure_mapping == 1) {
          if (set_tag_attr(block, i, mapped.c_str()) == 0)
            progress_info("Rezur figure %s mapped to %s\n", stock_name.c_str(), mapped.c_str());
          else
            progress_error("Error in mapping of figure name %s to %s\n", stock_name.c_str(), mapped.c_str());
          continue;
        }
        if (set_ext_ref_part(block, i, mapped.c_str()) == 0)
          progress_info("Rezur figure %s EXT_REF_PART mapped to %s\n", stock_name.c_str(), mapped.c_str());
        else
          progress_error("Error in mapping of figure EXT_REF_PART %s to %s\n", stock_name.c_str(), mapped.c_str());
        // A mapped figure is represented by the reference just set and is not read. The exception
        // is the HVAC "parent" figure, which must go on to be removed.
        if (!(read_options.plant_design_kind == kHvacRoute && fig_path == "parent")) continue;
      }
    }
    remove_attributes_by_code(block, i, kAttrExtRefPart);

    // The search path is fetched once, for the first figure that needs it, and then serves both
    // the parts and the procedure files.
    if (!have_list) {
      get_search_paths("QV_REZUR_SEARCH_PATH", list);
      have_list = true;
    }
    std::string search_path, found;
    rezur_name_to_path(name.c_str(), search_path);
    if (find_rezur_part(search_path.c_str(), list, found) != 1) {
      const gco_slot* s0 = gco_slot_at(block, 0);
      // In a routed part a missing figure is not an error: what the report lists for it is used
      // instead.
      if (read_options.routed_grouping && s0 && s0->header && s0->header->type == GCO_DESIGN) {
        add_extended_nfig_geometry(block, i);
        progress_info("DETAIL gcoid %d NFIG MIPTR %d extended geometry was added\n", i, miptr);
        continue;
      }
      run_status.read_status = 1;
      progress_error("Error in figure processing - figure %s (miptr %d) not found\n", search_path.c_str(), miptr);
      if (from_stock) progress_error("Failure to find part set by STOCKNO\n");
      if (list.paths.empty() && !told_no_list) {
        told_no_list = true;
        progress_info("There is no search path defined\n");
        progress_info("You may use QV_REZUR_SEARCH_PATH to define a search path\n");
        progress_info("Refer to Brundell documentation on setting search path\n");
      }
      // Removing the detail with its instances avoids leaving placements of nothing.
      remove_figure(block, i);
      continue;
    }
    if (read_options.plant_design_kind == kHvacRoute && search_path == "parent") {
      remove_figure(block, i);
      continue;
    }
    const std::string folder = canonical_folder(found);
    bool recursive = false;
    // If A places B and B places A, the list holds A and B when A turns up again, and the second A
    // is refused. The detail then stays in the part without members.
    for (const std::string& p : g_parts_in_pass) recursive = recursive || p == folder;
    if (recursive) {
      run_status.read_status = 1;
      progress_error("Error in figure processing - recursive refernced figure %s (miptr %d) not included\n",
                     search_path.c_str(), miptr);
      continue;
    }

    progress_info("Read cadds figure %s MIPTR %d\n", found.c_str(), miptr);
    // Set anew for each figure, because a pass that ran inside the previous read cleared it when
    // it finished.
    rezur_reading_figure_part = 1;
    gco_block fig;
    const int read_result = read_rezur_part(found.c_str(), &fig);
    // A nested read keeps its relations; they do not belong to the placing part.
    free_rezur_relations(&fig);
    const double fig_units = run_options.units_factor;

    std::vector<int> lines;
    int line_count = 0;
    collect_nfig_route_lines(block, i, &line_count, lines);
    double values[20];
    for (double& v : values) v = -1.0;
    int value_count = 0;
    get_nfig_parameter_values(block, i, &value_count, values);
    double given[20];  // the shape call converts values in place; names use them as given
    std::memcpy(given, values, sizeof given);
    // Unless an attribute names another procedure, the file is looked up under the figure's own
    // name.
    std::string proc_path = fig_path, proc_name;
    if (get_nfig_procedure_name(block, i, proc_name) == 0) rezur_name_to_path(proc_name.c_str(), proc_path);
    gco_block scratch;
    if (grow_gco_block(&scratch, kNfigRouteLineMax) != 0) {
      progress_error("Memory allocation error\n");
      free_gco_block(&fig);
      result = -1;
      break;
    }
    // copy_route_lines takes the figure's units from this global and the part's from its argument.
    run_options.units_factor = fig_units;
    copy_route_lines(block, i, lines, &scratch, saved_units);

    progress_debug("DEBUG process_procedural_solids - find procedure file %s\n", proc_path.c_str());
    std::string proc_file;
    const bool proc_found = find_procedure_file(proc_path.c_str(), list, proc_file) == 1;
    int shape_result = 0;
    if (proc_found) {
      progress_debug("DEBUG process_procedural_solids - found procedure file %s\n", proc_file.c_str());
      // A layer can bring its own parameter file. The setting is shared, so it is changed for this
      // one call and put back afterwards, or the next figure would inherit it.
      const std::string saved_parameters = plant_design_files.parameter_file;
      const std::vector<std::string>& layers = plant_design_files.layer_parameter_files;
      if (layer >= 0 && layer < static_cast<int>(layers.size()) && !layers[layer].empty()) {
        plant_design_files.parameter_file = layers[layer];
        progress_debug("DEBUG process_procedural_solids - setting parameter_file to %s\n",
                       plant_design_files.parameter_file.c_str());
      }
      shape_result = create_procedure_file_shape(stock_name.c_str(), proc_file.c_str(), &scratch, line_count,
                                                 value_count, values, saved_units);
      for (int k = 0; k < scratch.count; ++k) {
        gco_slot& s = scratch.slots[k];
        if (s.header && s.record && s.header->layer == 0) s.header->layer = layer;
      }
      plant_design_files.parameter_file = saved_parameters;
      progress_debug("DEBUG process_procedural_solids - resetting parameter_file to %s\n",
                     plant_design_files.parameter_file.c_str());
    }
    run_options.units_factor = fig_units;
    // Without a procedure file the scratch block still holds the moved route lines, and they join
    // the figure too. After a procedure that returned something other than 0 or 1, its contents
    // are left out unless the read result was 2.
    if (holds_entities(scratch) && !(proc_found && shape_result != 0 && shape_result != 1 && read_result != 2)) {
      if (copy_gco_block(&scratch, &fig) != 0) progress_error("Error adding procedural shapes to figure %s\n", found.c_str());
    }
    free_gco_block(&scratch);

    for (int k = 0; k < fig.count; ++k) {
      gco_slot& s = fig.slots[k];
      if (!live(s)) continue;
      // Everything that came from the figure takes over the id and layer of the detail that placed
      // it.
      s.id = miptr;
      s.header->layer = layer;
    }
    // After a read that did not return 0 nothing is copied, and the detail keeps its place without
    // members.
    if (read_result != 0) {
      free_gco_block(&fig);
      continue;
    }
    clean_and_scale_figure_block(&fig, saved_units);

    bool any = false;
    for (int k = 0; k < fig.count && !any; ++k)
      any = fig.slots[k].id > 0 && fig.slots[k].header && fig.slots[k].header->type > 0 && fig.slots[k].record;
    // A figure that is empty once its drawings and views are gone is removed together with its
    // instances.
    if (!any) {
      remove_figure(block, i);
      free_gco_block(&fig);
      continue;
    }
    progress_info("NFIG DETAIL was generated\n");
    // The entities are taken to be appended from here on, so the old count marks where the new
    // ones begin.
    const int first = block->count;
    if (copy_gco_block(&fig, block) == 0) {
      std::vector<int32_t> members;
      for (int k = first; k < block->count; ++k) {
        gco_slot& s = block->slots[k];
        if (!s.header) continue;
        // The detail's attributes go to every copied entity, also to those that do not become
        // direct members.
        attributes* detail_attrs = block->slots[i].attrs;
        if (detail_attrs) {
          if (!s.attrs)
            s.attrs = copy_attributes(&detail_attrs);
          else
            merge_attributes(&s.attrs, &detail_attrs);
        }
        // Entities already held by another one are reached through their owner and are not listed
        // again.
        if (s.header->subordinate == 'n') {
          members.push_back(k);
          // A member is held by its detail: it is no longer a free entity of the part.
          s.header->subordinate = 'g';
          // In a routed part only the solids stay visible; curves, points and the rest are hidden.
          if (read_options.routed_grouping && s.header->type != GCO_BSOLID && s.header->type != GCO_OSOLID)
            s.header->visible = 'n';
        }
      }
      set_detail_members(static_cast<gco::detail*>(block->slots[i].record), members);
      // The parameters become part of the name, so placements of different sizes can be told
      // apart: "CVAEC.DUCT" with 12 and 0.5 becomes "CVAEC.DUCT-12-0.5".
      if (stock_name.compare(0, 6, "CVAEC.") == 0 && value_count > 0) {
        std::string renamed = stock_name;
        char piece[64];
        for (int k = 0; k < value_count; ++k) {
          std::snprintf(piece, sizeof piece, "-%g", given[k]);
          renamed += piece;
        }
        set_tag_attr(block, i, renamed.c_str());
        progress_info("Renaming DETAIL MIPTR %d to %s\n", miptr, renamed.c_str());
      }
    } else {
      progress_error("Error adding figure %s to the part\n", found.c_str());
    }
    free_gco_block(&fig);
  }

  // The loop is left by break and never by return, so this shared state is restored after a memory
  // failure as well.
  g_parts_in_pass.pop_back();
  run_options.units_factor = saved_units;
  free_figure_map(&map);
  rezur_reading_figure_part = 0;
  return result;
}
