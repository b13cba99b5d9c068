/*
 * Reads one NX part or assembly into a GCO block in one long sequence of steps, with much of the
 * work done through the table of calls in rd_part_ug_stages. The steps pass results to each other
 * through process-wide state such as ug_read_state, nx_read_options, ug_model_extents and the work
 * view's name and tag, so the reset comes first and the part is opened before colours, views or
 * counts are asked for. The object count sizes the block, the design header takes slot 0, and the
 * model, drawings, views and attributes are added after it. An error that ends the read passes
 * through failed(), which marks the run.
 */
#include "dbio/src/UG/RD_UG/rd_part_ug.h"

#include "dbio/src/UG/RD_UG/drawings/ug_pattern_parts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/assembly_script.h"
#include "dbio/src/UG/RD_UG/assembly/ug_part_lists.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/attributes/ug_feature_set_info.h"
#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/drawings/ug_pattern_parts.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_attrs.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_data_attrs.h"
#include "dbio/src/UG/RD_UG/ug_read_root.h"
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/drafting/ug_master_model.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attr_tables.h"
#include "gco/entity_header.h"
#include "gco/face_feature_listing.h"
#include "gco/records/design.h"
#include "gco/records/material.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/extents.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kNxReadLeg = 5;
constexpr int kModeCode = 33300004;
constexpr int kOpacityCode = 99991006;

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

// Lets an error exit set the status and return in one statement. The result can be positive: a
// failed drawing read gives back the slots in use, so a caller has to test read_status and not the
// sign of the result.
int failed(int result) {
  run_status.read_status = 1;
  return result;
}

// The named reference sets are cleared for the read and given back at its end, so a second
// read in the process sees the run's settings again.
struct ref_sets_guard {
  // The copy is taken when the guard is constructed, so the guard must exist before the list is
  // cleared. Its destructor then covers the early returns as well as the normal end.
  std::vector<std::string> names = nx_read_options.ref_sets;
  ~ref_sets_guard() { nx_read_options.ref_sets = names; }
};

// Start of a read: the reader's lists and boxes empty; the program's assembly-script
// settings kept.
void reset_root_state(bool qvl_debug, bool trace) {
  const std::string script = ug_read_state.assy_script_file;
  const int batch = ug_read_state.assy_script_batch;
  reset_ug_read_state();
  ug_read_state.assy_script_file = script;
  ug_read_state.assy_script_batch = batch;
  if (qvl_debug) progress_log.debug = 1;
  // The conditional operator binds last, so the whole "or" is its condition: either debug switch
  // gives 1.
  ug_read_state.debug = progress_log.debug != 0 || qvl_debug ? 1 : 0;
  ug_read_state.trace = trace ? 1 : 0;
  ug_read_state.in_session = nx_read_options.internal != 0 ? 1 : 0;
  // The write option is the source of the ditto mode, so a mode left there by set_ditto() also
  // applies to a later read.
  ug_read_state.ditto = rezur_write_options.ditto_mode;
  solid_table = ug_solid_table_rec{};
  reset_rd_part_ug_solid_lists();
  free_ug_colour_table();
  ug_drafting_patterns().clear();
  ug_input_part_name.clear();
  ug_work_view_name.clear();
  ug_work_view_tag = 0;
  // An inside-out box stands for "nothing measured yet", because the first real box wins on both
  // sides. For a body from 0 to 50 in x, min(100000, 0) gives 0 and max(-100000, 50) gives 50.
  for (int i = 0; i < 3; ++i) {
    ug_model_extents[i] = 100000;
    ug_model_extents[i + 3] = -100000;
  }
  // A file still open from a read that returned early is closed before a new one is opened.
  // Setting the pointer to null keeps the same file from being closed twice.
  if (progress_log.audit_file) {
    std::fclose(progress_log.audit_file);
    progress_log.audit_file = nullptr;
  }
}

// Changes the reader's and the writer's mode together, so that dittos are written the way they
// were read.
void set_ditto(int value) {
  ug_read_state.ditto = value;
  rezur_write_options.ditto_mode = value;
}

// The name NX knows a loaded part by: as opened, ".prt" added unless it ends in ".prt" or
// ".jt".
std::string loaded_name(const std::string& path) {
  // Compares without regard to case, but folds just the path's characters, so the tail passed in
  // must be lower case. "Bracket.PRT" stays as it is, while "bracket" becomes "bracket.prt" and
  // "a.b" becomes "a.b.prt".
  auto ends = [&](const char* tail) {
    const std::string t = tail;
    if (path.size() < t.size()) return false;
    // The cast to unsigned char is needed because tolower() is undefined for the negative values
    // that bytes above 127 have where char is signed.
    for (size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - t.size() + i])) != t[i]) return false;
    return true;
  };
  return ends(".prt") || ends(".jt") ? path : path + ".prt";
}

// Needs an open part. Without a work view the name is left empty and the tag 0, and the design
// header and the final layout restore test these before they use the view.
void view_setup(const std::string& this_part) {
  set_display_part_opt();
  std::string name;
  int tag = 0;
  ask_work_view_name_ug(&name, &tag);
  ug_work_view_name = tag ? name : "";
  ug_work_view_tag = tag;
  if (tag) {
    // Starting type at -1 keeps a query that leaves it unset from passing as type 0, the one type
    // accepted below.
    int type = -1, subtype = 0;
    const int st = report_uf_error("UF_VIEW_ask_type", UF_VIEW_ask_type(tag, &type, &subtype));
    if (st != 0 || type != 0) {
      // The name and tag of the view found first are already stored, so switching to "Top" here
      // does not change which view the header describes.
      set_modeling_application();
      if (uc6449("Top") != 0) {
        UF_DRAW_set_display_state(1);
        tag_t top = NULL_TAG;
        UF_VIEW_ask_tag_of_view_name("Top", &top);
        make_displayed_view(top, "Top");
      }
    }
  }
  // -1 marks the option as not yet known; a value that is already set is kept.
  if (ug_view_fitting_option == -1) get_view_fitting_option(&ug_view_fitting_option);
  if (nx_read_options.read_views > 0 && nx_read_options.trim_section_bodies)
    count_section_views(this_part.c_str(), &ug_section_view_count);
}

void print_box(const double b[6]) {
  progress_debug("     : (%f %f %f)  (%f %f %f)\n", b[0], b[1], b[2], b[3], b[4], b[5]);
}

// Merges the boxes of the block's solids and dittos into ug_model_extents, which
// reset_root_state() must have emptied first. Slots without a header, with a negative id or with
// subordinate 'g' do not count.
void measure_model(gco_block* block) {
  double box[6] = {100000, 100000, 100000, -100000, -100000, -100000};
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->subordinate == 'g') continue;
    if (s.header->type == GCO_BSOLID) {
      get_bsolid_extents(block, i, box);
      progress_debug("INFO : Brep (%d) Extents \n", i);
      print_box(box);
    } else if (s.header->type == GCO_DITTO) {
      get_ditto_extents(block, i, gco_transform{}, box);
      progress_debug("INFO : Ditto (%d) ", i);
      std::string tag;
      if (get_tag_attr(block, i, tag) == 0) progress_debug("'%s' ", tag.c_str());
      progress_debug(" extents \n");
      print_box(box);
    } else {
      continue;
    }
    // Entries 0 to 2 are the minimum x, y and z and entries 3 to 5 the maximum, so k + 3 is the
    // opposite side on the same axis.
    for (int k = 0; k < 3; ++k) {
      ug_model_extents[k] = std::min(ug_model_extents[k], box[k]);
      ug_model_extents[k + 3] = std::max(ug_model_extents[k + 3], box[k + 3]);
    }
  }
  progress_debug("INFO : Total Model Extents \n");
  print_box(ug_model_extents);
  // The reported distance is the box diagonal: sides of 3, 4 and 12 give sqrt(9 + 16 + 144) = 13.
  const double d[3] = {ug_model_extents[3] - ug_model_extents[0], ug_model_extents[4] - ug_model_extents[1],
                       ug_model_extents[5] - ug_model_extents[2]};
  progress_debug("INFO : Model Extents dist = %f\n", std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
}

// The first GCO_VIEW_3D slot with subordinate 'n' marks where the views begin, and the stages work
// on the slots from there on. The cutting plane stage gets the count by address and may change it,
// so the calls after it read block->count afresh.
void read_3d_views(gco_block* block, int explosions) {
  int v_start = -1;
  for (int i = 0; i < block->count; ++i) {
    const entity_header* h = block->slots[i].header;
    if (h && h->type == GCO_VIEW_3D && h->subordinate == 'n') {
      v_start = i;
      break;
    }
  }
  // -1 means that no such view was found. Index 0 cannot be one, because slot 0 holds the design
  // header.
  if (v_start <= 0) return;
  progress_info("INFO : Processing top level views\n");
  progress_debug("     : Num ents = %d, v_start = %d\n", block->count, v_start);
  if (ug_section_view_count > 0)
    rd_part_ug_stages.process_pmi_cutting_plane_symbols(block, &block->count, v_start);
  rd_part_ug_stages.process_3d_view_dep_ents(block, v_start, block->count);
  if (nx_read_options.print_vismask) {
    progress_debug("INFO : processing 3d view dep ents from %d of %d\n", v_start, block->count);
    for (int i = v_start; i < block->count; ++i)
      if (block->slots[i].header && block->slots[i].header->type == GCO_VIEW_3D)
        rd_part_ug_stages.print_view_vis_bitmask(block, i);
  }
  if (explosions > 0) rd_part_ug_stages.mark_exploded_dittos(block, v_start);
}

void add_translucency(gco_block* block) {
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // The id is handed to NX as the object's tag, so slots with an id of 0 or less have nothing to
    // ask about. The design header's id is a fixed 10, and the type test below keeps it out.
    if (!s.header || s.id <= 0) continue;
    const int type = s.header->type;
    if (type != GCO_BSOLID && type != GCO_OSOLID && type != GCO_FACE) continue;
    int t = 0;
    if (report_uf_error("UF_OBJ_ask_translucency", UF_OBJ_ask_translucency(s.id, &t)) != 0 || t == 0) continue;
    progress_debug("INFO : gco id %d (Type %d) has translucency %d\n", i, type, t);
    // Translucency is a percentage and the attribute holds its complement as a fraction: 30 gives
    // 1.0 - 0.30 = 0.70. Objects with translucency 0 were skipped above, so an object without this
    // attribute is opaque or could not be queried.
    add_material_attr(block, i, 100, 1.0 - t / 100.0, kOpacityCode, 'k');
  }
}

// The design header in slot 0 (the block's count becomes 1).
void write_design_header(gco_block* block, const std::string& this_part, const std::string& input, tag_t part) {
  // split_file_path() takes a non-const buffer, so it works on a copy with its own terminator and
  // this_part stays intact.
  std::vector<char> copy(this_part.begin(), this_part.end());
  copy.push_back('\0');
  char *folder = nullptr, *base = nullptr, *extension = nullptr;
  split_file_path(copy.data(), &folder, &base, &extension);
  const char* base_name = base ? base : "";
  gco_slot& s = block->slots[0];
  s.header = create_entity_header(600, GCO_DESIGN, 0, 'm', 'n', 'n', 'n');
  s.record = create_design(900, base_name, kNxReadLeg, 0, 0, run_options.units_factor);
  // The header, record and count are in place before the attribute calls, which address the design
  // as slot 0 of the block.
  block->count = 1;
  set_gco_read_leg_code(block, kNxReadLeg);
  // The file attributes come from the input path, while the design's name and tag come from
  // this_part. When a component was selected, the two name different files.
  add_part_file_attrs(loaded_name(input).c_str(), block, 0);
  add_attr_version_attr(block, 0, translator_version.c_str());
  add_text_attribute_u(block, 0, kModeCode, "Brundell Mode",
                       nx_read_options.interactive == 1 ? "Interactive" : "OnDemand");
  // The tag is also 0 when neither PMI nor views are read, since view_setup() is then not called.
  if (ug_work_view_tag) add_default_view_attrs(ug_work_view_name.c_str(), ug_work_view_tag, block, 0);
  s.id = 10;
  add_tag_attr(block, 0, base_name);
  if (ps_bridge_options.mprops_code > 0) apply_detail_valprops(part, block, 0, block->count);
  if (nx_read_options.read_attrs) {
    int n = 0;
    read_part_user_attributes(block, 0, part, &n);
  }
  int n = 0;
  if (nx_read_options.read_expressions) get_nx_part_expressions(block, 0, part, &n);
  if (nx_read_options.read_lay_cat) read_layer_categories(block, 0, part, &n);
  if (nx_read_options.read_pmi >= 2) add_gdt_standard_attr(part, block, 0);
  // This also applies when a layer mask has switched part_layers off earlier in the same read.
  if (nx_read_options.part_layers == 0) add_layer_status_attr(block, 0, part);
}

// Each list that is printed for debugging is printed before it is cleared. The parts follow the
// reader's debug flag, the reference sets the QVL_DEBUG variable itself.
void free_read_lists() {
  solid_table = ug_solid_table_rec{};
  reset_rd_part_ug_solid_lists();
  ug_read_state.pmi_occurrences.clear();
  free_ug_colour_table();
  if (ug_read_state.debug)
    for (const ug_part_struc& p : ug_read_state.part_struc)
      progress_debug("INFO : Part name  '%s', detail id = %d, occ_tag = %d\n", p.part_name.c_str(),
                     p.gco_detail_id, p.occ_tag);
  ug_read_state.part_struc.clear();
  if (env_set("QVL_DEBUG"))
    for (const ug_valid_refset& r : ug_read_state.valid_refsets)
      progress_debug("INFO : Part '%s', (Tag %d), refset '%s'\n", r.part_name.c_str(), static_cast<int>(r.instance),
                     r.refset_name.c_str());
  ug_read_state.valid_refsets.clear();
}

}  // namespace

int RD_part_UG(const char* input_path, gco_block* block, const char* output_name) {
  if (!block) return failed(-1);
  nx_read_options_rec& nx = nx_read_options;
  // 1-3: switches and a clean reader state.
  if (nx.read_blank) read_options.read_blank = 1;
  const char* qvl = std::getenv("QVL_DEBUG");
  const bool qvl_debug = qvl != nullptr;
  const bool no_ref_set_trans = env_set("QV_UG_NO_REF_SET_TRANS");
  // Any value of QVL_DEBUG, even an empty one, turns debugging on; tracing needs the number 2.
  reset_root_state(qvl_debug, qvl_debug && std::atoi(qvl) == 2);
  ref_sets_guard ref_sets;
  // 4-5: reference sets.
  std::string root_refset = "None";
  if (!nx.ref_sets.empty()) {
    progress_info("INFO : Named reference sets are :\n");
    for (const std::string& name : nx.ref_sets) progress_info("    '%s'\n", name.c_str());
    // Just the first name is used for the root: with "A" and "B" given, root_refset is "A". Naming
    // a set also switches the reference set option on.
    root_refset = nx.ref_sets.front();
    nx.ref_sets.clear();
    nx.ref_set = 1;
  }
  if (write_options.smart && !nx.ref_set) {
    nx.ref_set = 1;
    progress_warn("WARNING : Reference set option HAS to be on when smart\n");
    progress_warn("WARNING : Reference set option is now in operation\n");
  }
  // 6-7: audit file, NX.
  open_feature_audit_file();
  if (start_ug_session() != 0) return failed(-1);
  // 8-9: the part to read. Paths keep their '/'.
  const std::string input = input_path ? input_path : "";
  std::string this_part = input;
  const int kind = read_options.selection_mode;
  const std::string& component = read_options.selection_name;
  // Kinds 1 to 3 select a component by name. With kind 1 the word "this_part" means the input
  // itself, and the ditto mode then stays as configured.
  if (kind == 1 && component == "this_part") {
    if (qvl_debug) progress_debug("INFO - component 'this_part' recognised, using '%s'\n", input.c_str());
  } else if (kind >= 1 && kind <= 3) {
    std::string found;
    const int st = open_ug_part(component.c_str(), input.c_str(), &found);
    if (st != 0) {
      progress_error("Error - Component specified does not exist\n");
      return failed(st);
    }
    this_part = found;
    // Kind 2 turns dittos off, kinds 1 and 3 turn them on.
    set_ditto(kind == 2 ? 0 : 1);
  }
  // 10-11: structure only; open.
  if (read_options.struct_read)
    for (int i = 0; i <= 32; ++i) entity_mask[i] = 0;
  if (open_required_ug_part(this_part.c_str()) != 0) return failed(-1);
  // The input part as opened: the part structure and the assembly reads tell it by name.
  ug_read_state.input_part = this_part;
  // Taken over after the open, and before write_design_header() stores it in the design record.
  run_options.units_factor = ug_read_state.unit_factor;
  // 12-14: colours, layers, views.
  get_default_object_colours(&ug_read_state.default_object_colour, &ug_read_state.default_creation_colour);
  load_ug_colour_table(&colour_table);
  // A single zero entry in layer_mask is enough to disable part_layers. If the mask has none, both
  // options stay in force and the part's own layer mask is set below.
  if (entity_mask[MASK_FILE_GIVEN] && nx.part_layers) {
    for (int i = 0; i < kMaskLayers; ++i) {
      if (layer_mask[i] != 0) continue;
      nx.part_layers = 0;
      progress_warn("Warning - layer masking and 'part_layer' options both selected\n");
      progress_warn("          these are mutually exclusive - 'part_layer' option disabled\n");
      break;
    }
  }
  if (nx.part_layers) set_part_layer_mask();
  if (nx.read_pmi != 0 || nx.read_views > 0) view_setup(this_part);
  // 15: the count, with dittos off.
  const int saved_ditto = ug_read_state.ditto;
  ug_read_state.ditto = 0;
  std::vector<tag_t> list;
  int listed = 0, solids = 0;
  int n = count_ents_ug(&list, &listed, &solids);
  const bool draft = read_options.draft_mode > 0;
  bool drafting_only = false;
  // Nothing to count is an error unless drawings are wanted. In that case the model step is
  // skipped and 99 takes the place of the count when the block is sized.
  if (n <= 0) {
    if (!draft) {
      ug_read_state.ditto = saved_ditto;
      progress_error("Error in counting UG entities \n");
      return failed(n);
    }
    drafting_only = true;
    n = 99;
  }
  if (qvl_debug) {
    progress_debug("num_ents from count_ents_ug = %d\n", listed);
    progress_debug("num_sols from count_ents_ug = %d\n", solids);
  }
  // 16: the part tag, reference sets, solid table, explosions.
  tag_t part = NULL_TAG;
  // In internal mode the part is the one on display. Otherwise it is looked up by name, and
  // loaded_name() supplies the extension that the lookup needs.
  if (nx.internal) {
    part = UF_PART_ask_display_part();
    if (!part) progress_info("ERROR: NULL part tag from UF_PART_ask_display_part in internal mode\n");
  } else {
    part = UF_PART_ask_part_tag(loaded_name(this_part).c_str());
    if (!part) progress_info("ERROR: NULL part tag from UF_PART_ask_part_tag for part '%s'\n", this_part.c_str());
  }
  int explosions = 0;
  if (!part) {
    // A missing tag marks the run as failed but does not end it: the read goes on with a null tag,
    // without reference sets, solid table or explosions.
    progress_error("Error getting part tag\n");
    run_status.read_status = 1;
  } else {
    if (nx.ref_set || tess_options.assy_script) {
      rd_part_ug_stages.collect_valid_refsets(part);
      if (!ug_read_state.valid_refsets.empty() && tess_options.assy_script) {
        // The script takes the place of the translation. The return comes before slots are
        // allocated, so the block is still as the caller passed it.
        write_assembly_script();
        return 0;
      }
      // The run goes on as one without the script; the header named the script all the same.
      if (tess_options.assy_script)
        progress_warn(
            "WARNING : No assembly script written - part '%s' has no components; the part is translated instead\n",
            this_part.c_str());
    }
    // n is passed by address and may be changed here, so this call has to come before the capacity
    // is worked out from n.
    if (rd_part_ug_stages.build_solid_table(part, solids, &n) == -1) return failed(-1);
    if (nx.read_views > 0 && tess_options.exploded_views) {
      // NX allocates the array of explosion tags and leaves it to the caller to free. Just the
      // number is needed, so the array is released at once.
      tag_t* list_of = nullptr;
      report_uf_error("UF_ASSEM_ask_explosions", UF_ASSEM_ask_explosions(part, &explosions, &list_of));
      UF_free(list_of);
    }
  }
  ug_read_state.ditto = saved_ditto;
  // 17: the block.
  const int capacity = ug_block_capacity(n);
  // The nothrow form gives a null pointer when memory runs out, so the shortage ends as -1 and not
  // as an exception.
  gco_slot* slots = new (std::nothrow) gco_slot[static_cast<size_t>(capacity)];
  if (!slots) {
    progress_error("Error - no memory for %d GCO slots\n", capacity);
    return failed(-1);
  }
  block->slots = slots;
  block->count = 0;
  block->capacity = capacity;
  block->aux = kNxReadLeg;
  block->fixed = 0;
  // 18: the design header.
  write_design_header(block, this_part, input, part);
  // 19: the model.
  if (!drafting_only) {
    ug_input_part_name = input;
    const int ditto = ug_read_state.ditto;
    // Ditto 1 takes the assembly route, and so does ditto 0 without a reference set, whose
    // structure is exploded near the end of the read. The remaining cases, such as ditto 0 with a
    // reference set, are read as a single part from the tag list.
    if (ditto == 1 || (ditto == 0 && !nx.ref_set)) {
      if (read_options.struct_read || nx.upload_tdp) {
        const tag_t occ = UF_ASSEM_ask_root_part_occ(part);
        // The option is switched off while the structure is read for the staging. Both the failure
        // return and the normal path must put it back, as the options outlive this call.
        const int saved_ref_set = nx.ref_set;
        if (nx.upload_tdp) nx.ref_set = 0;
        ug_read_state.root_part_occ = occ;
        // A null root occurrence means that the part has no components. The structure stage is
        // then skipped, and this is not an error.
        if (occ && rd_part_ug_stages.process_assembly_struct(occ, block, &block->count, "") != 0) {
          nx.ref_set = saved_ref_set;
          progress_error("ERROR : failure to process NX part as assembly \n");
          return failed(-1);
        }
        if (nx.upload_tdp) {
          nx.ref_set = saved_ref_set;
          const int staged = rd_part_ug_stages.upload_tdp(ug_input_part_name.c_str(), output_name ? output_name : "");
          // The display is compared with the input part after the staging and set back if it
          // differs.
          if (UF_PART_ask_display_part() != part)
            report_uf_error("UF_PART_set_display_part to input part", UF_PART_set_display_part(part));
          if (ug_read_state.debug)
            for (const ug_struct_part& p : ug_read_state.struct_part)
              progress_debug("INFO : Part name  '%s', detail id = %d,\n", p.part_name.c_str(), p.gco_detail_id);
          ug_read_state.struct_part.clear();
          // The staging's result ends the read, so the drawing, view and PMI steps below do not
          // apply to this mode.
          return staged;
        }
        if (!no_ref_set_trans) rd_part_ug_stages.apply_ref_set_transforms(block);
      } else {
        const tag_t occ = UF_ASSEM_ask_root_part_occ(part);
        // Capacity, slots and count are passed by address, so the call can replace the slot array.
        // Code after it has to use block->slots and not the local slots pointer.
        if (rd_part_ug_stages.process_assembly_tag(this_part.c_str(), occ, part, &block->capacity, &block->slots,
                                                   &block->count, root_refset.c_str(), nullptr, NULL_TAG) != 0) {
          progress_error("ERROR : failure to process NX part as assembly \n");
          return failed(-1);
        }
        if (ug_read_state.debug) print_part_struc();
      }
    } else {
      const int top = rd_part_ug_stages.read_ug_gco(block, list.data(), listed, this_part.c_str());
      list.clear();
      if (top <= 0) {
        progress_error("  Error in reading NX database \n");
        return failed(block->count);
      }
      block->count = top;
    }
  }
  list.clear();
  // 20: drawings and patterns.
  if (draft) {
    ug_drafting_patterns().clear();
    if (rd_part_ug_stages.read_drawings(block, &block->count) != 0) {
      progress_error("  Error in reading 2D drafting NX entities \n");
      return failed(block->count);
    }
    // A copy, so the list being worked through stays the same even if the shared one is changed
    // during the pattern read.
    const std::vector<pattern_record> patterns = ug_drafting_patterns();
    if (!patterns.empty() && rd_part_ug_stages.read_pattern_parts(block, &block->count, patterns) != 0) {
      progress_error("  Error in processing NX patterns \n");
      return failed(block->count);
    }
  } else if (!read_options.struct_read) {
    count_drawings_not_read();
  }
  // 21-24: extents, 3D views, translucency, PMI datums.
  if (nx.read_views > 0 && ug_section_view_count > 0) measure_model(block);
  if (nx.read_views > 0) read_3d_views(block, explosions);
  if (nx.read_translucency) add_translucency(block);
  if (nx.read_pmi > 0) {
    rd_part_ug_stages.add_pmi_datum_attributes(block, 0, block->count);
    // In internal mode the NX session goes on after the read, so the displayed part and the layout
    // of the work view are put back.
    if (nx.internal) {
      const tag_t display = UF_PART_ask_display_part();
      if (display != part) {
        progress_debug("INFO : orig part tag %d, disp_part_tag = %d\n", static_cast<int>(part),
                       static_cast<int>(display));
        report_uf_error("UF_PART_set_display_part to input part", UF_PART_set_display_part(part));
      }
      if (!ug_work_view_name.empty()) {
        int type = 0, subtype = 0;
        report_uf_error("UF_VIEW_ask_type", UF_VIEW_ask_type(ug_work_view_tag, &type, &subtype));
        if (set_model_view_layout(ug_work_view_name.c_str()) == 0)
          progress_debug("INFO : Set view back to default '%s'\n", ug_work_view_name.c_str());
      }
    }
  }
  // 25-26: explosion, groups.
  if (ug_read_state.ditto == 0 && !nx.ref_set && rd_part_ug_stages.explode_details(block) != 0) {
    progress_error("ERROR : failure to explode structure \n");
    return failed(-1);
  }
  // Groups are asked for by part tag, so this must come before the parts are closed below.
  if (nx.read_groups) get_feature_set_info(block, part);
  // 27-30: clean-up, NX end.
  free_read_lists();
  if (!nx.internal) {
    UF_PART_close_all();
    progress_info("INFO : Terminating NX\n");
    terminate_ug();
  }
  if (progress_log.audit_file) {
    std::fclose(progress_log.audit_file);
    progress_log.audit_file = nullptr;
  }
  if (write_options.face_feat_attr && qvl_debug) list_face_feature_attrs(block, block->count, ug_read_state.debug);
  return block->count;
}
