/*
 * Reads a REZUR part into a gco block: mapping tables are loaded, the entities read and the file
 * closed, then passes over the block scale it, bring in figures, build routed geometry and add
 * attributes. Figure parts are read by nested calls that share the tables and the global
 * rezur_reading_figure_part, and the closing passes are left to the outermost call. Most pass
 * failures set run_status.read_status and let the read go on, so a return of 0 does not mean that
 * every pass succeeded.
 */
#include "dbio/src/rezur/rezur_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/rezur/assembly/assembly_reader.h"
#include "dbio/src/rezur/assembly/text_assembly.h"
#include "dbio/src/rezur/figures/figure_processing.h"
#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/kwq/kwq_cleanup.h"
#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/read/rezur_drawing_selection.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "dbio/src/rezur/read/rezur_solid_readers.h"
#include "dbio/src/rezur/routed/route_tracing.h"
#include "dbio/src/rezur/routed/routed_grouping.h"
#include "dbio/src/rezur/routed/routed_solids.h"
#include "dbio/src/rezur/shapes/procedural_figures.h"
#include "dbio/src/rezur/text/font_maps.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/design.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"

// Non-zero marks a nested read of a figure part; such a call skips drawing exclusion and the
// closing passes.
int rezur_reading_figure_part = 0;
rezur_font_map rezur_line_font_map;

namespace {

std::string current_table;

constexpr int kAttrTag = 1001;
constexpr int kAttrMPartName = 21001;
constexpr int kAttrMTime = 20010904;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Closes the current part: its file and its record. 0, or -1 when the record is not a
// valid part or the file does not close.
int close_rezur_part(rezur_part** part) {
  // An invalid part is left as it is, and the current part stays set.
  if (!part || !rezur_part_valid(*part)) return -1;
  int r = 0;
  // A failed close changes just the return value: the record is still freed, so the caller must
  // not use the part again after -1.
  if ((*part)->fd >= 0 && ::close((*part)->fd) != 0) r = -1;
  (*part)->fd = -1;
  // Cleared before the record is freed, so the global current part never points at released
  // memory.
  set_current_rezur_part(nullptr);
  free_rezur_part(part);
  return r;
}

// The text goes through "%s", so a percent sign in it is printed and not taken as a format.
void error_and_screen(const char* text) {
  progress_error("%s", text);
  screen_message("%s", text);
}

void print_drawing_info(gco_block* block) {
  for (int i = 0; i < block->count; ++i) {
    gco_slot& d = block->slots[i];
    if (d.id < 0 || !d.header || d.header->type != GCO_DRAWING || !d.record) continue;
    progress_info("\n\nDrawing id %d :-\n", i);
    dump_gco_drawing(static_cast<gco::drawing*>(d.record));
    for (int k = 0; k < block->count; ++k) {
      gco_slot& v = block->slots[k];
      if (v.id < 0 || !v.header || v.header->type != GCO_VIEW || !v.record) continue;
      // Views are matched by the drawing's id, so they may sit in any slot, before or after their
      // drawing.
      if (static_cast<gco::view*>(v.record)->drawing_id != d.id) continue;
      progress_info("\n View id %d :-\n", k);
      dump_gco_view(static_cast<gco::view*>(v.record));
    }
  }
}

// Part attributes of the design entity in slot 0.
void add_part_attributes(gco_block* block, const char* path) {
  std::string name;
  rezur_part_name_of_path(path, name);
  // split_file_path takes a writable char pointer, hence the terminated copy; its result is copied
  // into base_name while buf is still alive.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  char *folder = nullptr, *base = nullptr, *ext = nullptr;
  std::string base_name = name;
  if (split_file_path(buf.data(), &folder, &base, &ext) == 0 && base) base_name = base;
  add_text_attribute_k_u(block, 0, kAttrMPartName, "MPARTNAME", base_name.c_str(), 'u');
  std::string tag = base_name;
  if (read_options.zomprey) {
    // Gets the name with its folders, not base_name, because the number is located by the
    // separator in front of it.
    rezur_zomprey_number(name, tag);
    check_item_name_convention(tag);
  }
  add_text_attribute_k_u(block, 0, kAttrTag, "TAG", tag.c_str(), 'k');
  struct stat st;
  // When the file's status cannot be read, MTIME is left out and the other attributes stay.
  if (::stat(path, &st) == 0) {
    const std::string t = std::to_string(static_cast<long long>(st.st_mtime));
    add_text_attribute_k_u(block, 0, kAttrMTime, "MTIME", t.c_str(), 'u');
  }
}

}  // namespace

std::string rezur_out_report_path(gco_block* block) {
  std::string name = "default";
  gco_slot* s0 = gco_slot_at(block, 0);
  if (s0 && s0->header && s0->header->type == GCO_DESIGN && s0->record) {
    const char* dn = static_cast<gco::design*>(s0->record)->name;
    std::string n;
    rezur_part_name_of_path(dn ? dn : "", n);
    size_t cut = n.find_last_of("/\\");
    // A folder part is needed for the name to be used: "plant/gear._pd" gives gear.outReport,
    // while "gear._pd" has no separator and gives default.outReport.
    if (cut != std::string::npos && cut > 0) name = n.substr(cut + 1);
  }
  return get_temp_dir_path() + name + ".outReport";
}

void rezur_part_name_of_path(const char* path, std::string& name) {
  std::string p = path ? path : "";
  // Drops the suffix and the one character before it: "a/gear._pd" has 10 characters, is cut at 6
  // and becomes "a/gear". A bare "_pd" becomes empty.
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, "_pd") == 0)
    p.erase(p.size() >= 4 ? p.size() - 4 : 0);
  name = p;
}

void rezur_zomprey_number(const std::string& name, std::string& number) {
  const size_t n = name.size();
  if (n == 11 || n == 12) {
    number = name;
  } else if (n >= 12 && is_separator(name[n - 12])) {
    // Example: in "lib/ABCDE123456" n is 15 and name[3] is the separator, so the 11 characters
    // from index 4 are the number. The next branch does the same for 12 characters.
    number = name.substr(n - 11);
  } else if (n >= 13 && is_separator(name[n - 13])) {
    number = name.substr(n - 12);
  } else {
    const size_t cut = name.find_last_of("/\\");
    number = cut == std::string::npos ? name : name.substr(cut + 1);
  }
}

void reset_rezur_reader() {
  rezur_reading_figure_part = 0;
  rezur_line_font_map = rezur_font_map();
  reset_property_name_file();
  reset_rezur_font_maps();
}

void report_not_rezur_input() {
  std::printf("\n    Error - Part selected is not a REZUR Parts\n");
  std::fflush(stdout);
  progress_error("    Error - Part selected is not a REZUR Parts\n");
}

// Returns -1 for null arguments, a part that cannot be opened, sized, read or closed, and for
// figure failures in the modes tested below. The steps depend on their order, since later passes
// work on the block as earlier ones left it.
int read_rezur_part(const char* part_name, gco_block* block) {
  if (!part_name || !block) return -1;
  // 1-5. Mapping tables, loaded once and shared by nested calls. Figure parts are read
  // from inside the outer call, which alone runs the closing passes.
  const bool outermost = !rezur_reading_figure_part;
  // These record which tables this call loaded itself. A nested call finds them loaded, keeps its
  // flags false and so leaves them for the outer call to release.
  bool own_props = false, own_font_map = false;
  if (read_options.props && !property_definitions_loaded()) {
    if (read_property_definitions() == 0)
      own_props = true;
    else
      run_status.read_status = 1;
  }
  if (read_options.font_mapping && rezur_line_font_map.count == 0) {
    // Read into a local map, so a failed read leaves the global one unchanged.
    rezur_font_map m;
    if (read_font_map_file(m.source_fonts, m.target_fonts, m.count) != 0) {
      run_status.read_status = 1;
      error_and_screen("ERROR: Line font mapping error\n");
    } else {
      rezur_line_font_map = m;
      own_font_map = true;
      // -1 means the layer map is requested but not loaded, 1 loaded and 0 off. It is handled here
      // because it is used together with a line font map, which has just been read.
      if (read_options.map_linefont_to_layer == -1) {
        if (rezur_line_font_map.count == 0) {
          error_and_screen("ERROR: Linefont to Layer mapping specified, but NO line font map loaded\n");
          read_options.map_linefont_to_layer = 0;
        } else if (read_linefont_layer_map() != 0) {
          progress_error("ERROR: Linefont to Layer mapping error - check progress file for details\n");
          read_options.map_linefont_to_layer = 0;
        } else {
          read_options.map_linefont_to_layer = 1;
        }
      }
    }
  }
  // Same three states as the layer map; without drawings in the entity mask the names are not
  // needed and the request is switched off.
  if (read_options.rezur_font_names == -1) {
    if (entity_mask[MASK_DRAW]) {
      if (read_rezur_font_names() != 0) {
        run_status.read_status = 1;
        read_options.rezur_font_names = 0;
      } else {
        read_options.rezur_font_names = 1;
      }
    } else {
      read_options.rezur_font_names = 0;
    }
  }
  if (read_kwq_font17_file() != 0) run_status.read_status = 1;

  // 6. Open the part.
  rezur_part* part = nullptr;
  if (open_rezur_part(part_name, &part) != 0) {
    screen_message("  Error in opening REZUR part - %s\n", part_name);
    progress_error("  Error in opening REZUR part - %s\n", part_name);
    return -1;
  }
  set_current_rezur_part(part);

  // 7. Slots: one per index entry and frame record, plus one.
  const long long want = static_cast<long long>(part->n1) + part->n4 + part->n3 + 1;
  // The sum is made in long long so that large counts cannot overflow int, and is capped at
  // 1073741823. Counts of 100, 20 and 5 ask for 126 slots.
  if (want > 0x7fffffff / 2) {
    close_rezur_part(&part);
    return -1;
  }
  const int capacity = static_cast<int>(want);
  if (block->capacity < capacity && grow_gco_block(block, capacity - block->capacity) != 0) {
    progress_error("Error in memory increase for gco_block\n");
    close_rezur_part(&part);
    return -1;
  }
  block->count = 0;

  // 8-9. Entities, then close.
  int colours[kRezurLayers] = {0};
  const int top = read_rezur_entities(block, capacity, colours);
  if (top < 0) {
    error_and_screen("  Error in reading REZUR database\n");
    // The part is closed here as well, so no file handle outlives the call.
    close_rezur_part(&part);
    return -1;
  }
  block->count = top;
  // Faces read outside a solid get their uv curves into their surfaces' terms, then every
  // plane its unit vectors.
  process_read_faces_4x(block);
  // Closed before the figures pass, because a nested read sets and clears the same current part.
  if (close_rezur_part(&part) != 0) {
    error_and_screen("  Error in closing REZUR part\n");
    return -1;
  }

  // 10. Part attributes and unit factor.
  gco_slot* s0 = gco_slot_at(block, 0);
  if (s0 && s0->header && s0->header->type == GCO_DESIGN && s0->record) {
    run_options.units_factor = static_cast<gco::design*>(s0->record)->unit_factor;
    add_part_attributes(block, part_name);
  } else {
    run_options.units_factor = 25.4;
  }

  // 11-13. Drawing exclusion, scaling, KWQ.
  if (excluded_drawing_count() > 0 && !rezur_reading_figure_part) exclude_drawings(block);
  // Runs while the block holds just this part's own entities; a figure part read through this
  // function is scaled in its own call.
  scale_gco_block(0, block, block->count);
  if (read_options.kwq && kwq_options_cleanup(block) != 0) run_status.read_status = 1;

  // 14. Figures.
  if (read_options.procedural_sols || read_options.plant_library_kind != 0) {
    if (process_procedural_solids(block, part_name, colours) != 0) {
      run_status.read_status = 1;
      progress_error("Error in processing figures\n");
      if (read_options.plant_library_kind != 0) return -1;
    }
  } else if (find_and_read_nfig_parts(block, colours) != 0) {
    run_status.read_status = 1;
    progress_error("Error in processing figures\n");
    if (std::getenv("QV_EXTREF_PATH")) {
      read_options.fig_read = -1;
      return -1;
    }
  }

  // 15-17. Routed geometry, wireframe passes, font case file.
  if (process_routed_geometry(block) != 0) {
    run_status.read_status = 1;
    progress_error("Error in processing routed geometry\n");
  }
  if (process_hvac_routed_geometry(block) != 0) {
    run_status.read_status = 1;
    progress_error("Error in processing HVAC routed geometry\n");
  }
  if (process_electrical_routed_geometry(block) != 0) {
    run_status.read_status = 1;
    progress_error("Error in processing electrical routed geometry\n");
  }
  if (read_options.wireframe_edges) {
    surfaces_to_open_solids(block);
    brep_wireframe_edges(block);
  }
  if (const char* fc = std::getenv("QV_FONT_CASE_FILE")) apply_font_case_file(block, fc);

  // 18. Release what this call loaded.
  if (own_font_map) rezur_line_font_map = rezur_font_map();
  if (read_options.map_linefont_to_layer == 1) read_options.map_linefont_to_layer = -1;
  if (own_props) free_property_definitions();

  // 19. Drawing listing.
  if (entity_mask[MASK_DRAW] && read_options.print_draw_info) print_drawing_info(block);

  // 20. Outermost call only.
  if (outermost) {
    const int kind = read_options.plant_design_kind;
    if (read_options.routed_geom) {
      if (!read_options.routed_grouping) {
        if (kind == 1 || kind == 2 || (kind == 3 && read_options.data_style == 1)) name_routed_pipelines(block);
      } else if (ED_NFIG(block) != 0) {
        run_status.read_status = 1;
        progress_error("Error whilst grouping routed data into sets\n");
      }
    }
    free_rezur_relations(block);
    if (read_options.fig_read > 0 && kind != 0) {
      // The three report steps share this file and run in this order, so it is deleted last, and
      // kept when debug is on.
      const std::string report = rezur_out_report_path(block);
      expand_nfig_report(part_name, report.c_str());
      remove_extref_duplicates(block, report.c_str());
      if (read_options.routed_geom && read_options.routed_grouping)
        cleanup_extended_nfig_geometry(block, report.c_str());
      if (!progress_log.debug) std::remove(report.c_str());
    }
    if (ps_bridge_options.mprops_code != 0 && add_solid_mass_properties(block) != 0) {
      run_status.read_status = 1;
      progress_error("Error whilst calculating Mass Properties\n");
    }
  }
  // 21. Check-data passes.
  if (brep_options.surf_check) add_surface_check_points(block);
  if (read_options.edge_check) add_curve_check_points(block);
  return 0;
}

int read_rezur_assembly(const char* assembly_name, gco_block* block, int kind) {
  return read_rezur_assembly_folder(assembly_name, block, kind);
}

int set_current_char_table(const char* name) {
  // Any other name, or null, is refused and the table set earlier stays current.
  if (!name || std::strcmp(name, "STANDARD") != 0) return -1;
  current_table = name;
  return 0;
}

// The pointer belongs to current_table and may become invalid at the next successful
// set_current_char_table.
const char* current_char_table() { return current_table.c_str(); }
