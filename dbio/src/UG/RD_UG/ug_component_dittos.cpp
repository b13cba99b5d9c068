#include "dbio/src/UG/RD_UG/ug_component_dittos.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "dbio/src/UG/RD_UG/session/output_names.h"
#include "dbio/src/UG/RD_UG/ug_assembly_read.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/assembly/ug_component_layer.h"
#include "dbio/src/UG/RD_UG/assembly/ug_detail_members.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/attributes/ug_mprops_attrs.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/assembly/ug_refset_lookup.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

bool qvl_debug() { return std::getenv("QVL_DEBUG") != nullptr; }

void release_load_status(nx_load_status* st) {
  if (st->component_files) UF_free_string_array(st->n_components, st->component_files);
  if (st->component_statuses) UF_free(st->component_statuses);
  st->component_files = nullptr;
  st->component_statuses = nullptr;
}

// The colour of the ditto by the instance colour mode; 0 when the bodies keep theirs.
int ditto_colour(tag_t occ, int shown_colour, const char* inst_name, gco_block* view, int ditto, int detail) {
  int specific = 0;
  ask_part_occ_colour(occ, &specific);
  int colour = 0;
  if (specific) {
    colour = shown_colour;
    progress_info("INFO : Instance colour set (%d) for '%s', part occ = %d\n", colour, inst_name,
                  static_cast<int>(occ));
  } else {
    progress_info("INFO : No Instance colour set for '%s', part occ = %d\n", inst_name, static_cast<int>(occ));
  }
  if (colour == 0) return 0;
  nx_obj_disp_props props;
  const int mode = nx_read_options.instance_colour;
  int linked = 0;
  if (mode == 0) {
    if (detail_has_body_colours(ditto, view, detail, &linked) == 1) colour = 0;
  } else if (mode == 1) {
    if (UF_OBJ_ask_display_properties(occ, &props) == 0) colour = props.color;
    progress_info("INFO : setting instance %d, name '%s' colour to %d\n", static_cast<int>(occ), inst_name, colour);
  } else {
    if (UF_OBJ_ask_display_properties(occ, &props) == 0) colour = props.color;
    if (colour == ug_read_state.default_creation_colour) {
      colour = 0;
      progress_info("INFO :  instance %d, name '%s' colour  %d - is default NX create colour - using body col\n",
                    static_cast<int>(occ), inst_name, colour);
    } else if (detail_has_body_colours(ditto, view, detail, &linked) == 1 && linked >= 1) {
      colour = 0;
    }
  }
  return colour;
}

void log_component_data(tag_t occ, tag_t inst, const char* refset, const char* part_name, const char* inst_name,
                        const double o[3], const double m[9], const double t[4][4]) {
  progress_debug("UF_ASSEM_ask_component_data for Component (part_occ = %d, inst = %d):\n", static_cast<int>(occ),
                 static_cast<int>(inst));
  progress_debug("Refset_name = '%s'\n", refset);
  progress_debug("part_name = %s, instance_name = %s\n", part_name, inst_name);
  progress_debug("Origin = %f %f %f\n", o[0], o[1], o[2]);
  progress_debug("tra = :\n");
  for (int i = 0; i < 9; ++i) progress_debug(" (%d) %f%s", i, m[i], i % 3 == 2 ? "\n" : "");
  progress_debug("transform = :\n");
  for (int i = 0; i < 16; ++i) progress_debug("  %f%s", t[i / 4][i % 4], i % 4 == 3 ? "\n" : "");
}

// The part_struc record that owns a detail, for its ditto list.
void note_ditto(int detail, int ditto) {
  for (ug_part_struc& p : ug_read_state.part_struc)
    if (p.gco_detail_id == detail) {
      p.ditto_ids.push_back(ditto);
      return;
    }
}

}  // namespace

bool is_whole_part_refset(const char* name) {
  return !name || !*name || !std::strcmp(name, "None") || !std::strcmp(name, "Entire Part");
}

std::string substituted_ref_set(const std::string& name) {
  const std::string& force = nx_read_options.force_ref_set;
  if (!force.empty() && name != force && name != "Empty" && name != "None") return force;
  if (!nx_read_options.facet_ref_set.empty() && name == "FACET") return nx_read_options.facet_ref_set;
  return name;
}

long long assembly_extra_space() {
  const char* v = std::getenv("QVL_SET_SIZE");
  if (!v || !*v) return 500;
  long long n = 0;
  for (const char* c = v; *c; ++c) {
    if (*c < '0' || *c > '9') return 500;
    if (n < INT_MAX) n = n * 10 + (*c - '0');
  }
  return n < INT_MAX ? n : INT_MAX;
}

int ensure_assembly_room(gco_slot** slots, int* capacity, int used, long long need) {
  if (need < 0) need = 0;
  if (static_cast<long long>(*capacity) - used >= need) return 0;
  const long long want = static_cast<long long>(used) + need + assembly_extra_space();
  gco_slot* fresh = want <= INT_MAX ? new (std::nothrow) gco_slot[static_cast<size_t>(want)] : nullptr;
  if (!fresh) {
    progress_error("Error realloc'ing lgco_data\n");
    return -1;
  }
  for (int i = 0; i < *capacity; ++i) fresh[i] = (*slots)[i];
  delete[] *slots;
  *slots = fresh;
  *capacity = static_cast<int>(want);
  progress_info("lgco_data realloc'd OK\n");
  progress_info("No of entities now allocated = %d\n", *capacity);
  return 0;
}

int make_component_dittos(const std::vector<ug_component_pair>& pairs, const ug_ditto_call& call,
                          gco_slot** slots, int* capacity, int* used, int* last_status) {
  const bool debug = qvl_debug();
  for (const ug_component_pair& pair : pairs) {
    const tag_t inst = pair.instance, occ = pair.part_occ;
    if (debug) {
      progress_debug("UF_ASSEM_ask_inst_of_part_occ gives inst = %d\n", static_cast<int>(inst));
      progress_debug("INFO: cycling part %d, instance = %d\n", static_cast<int>(call.part), static_cast<int>(inst));
    }
    int type = 0, subtype = 0, layer = 0, show = 0, colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(inst, &type, &subtype, &layer, &show, &colour, &font, &width);
    progress_info("INFO: ptype = %d, stype = %d col = %d, layer = %d, for instance %d, show = %d\n", type, subtype,
                  colour, layer, static_cast<int>(inst), show);
    if (debug && type != UF_instance_type) progress_debug("INFO : Instance is not type UF_occ_instance_type (68)\n");
    ask_ug_object_display_info(occ, &type, &subtype, &layer, &show, &colour, &font, &width);
    progress_info("INFO: ptype = %d, stype = %d col = %d, layer = %d, for part_occ %d, show = %d\n", type, subtype,
                  colour, layer, static_cast<int>(occ), show);
    if (nx_read_options.use_assy_original_layer) get_component_layer(occ, &layer);

    // Blanked components count as shown when blanked objects are read.
    const bool shown = show == 1 || (show == 0 && nx_read_options.read_blank);
    char part_name[NXK_PART_NAME_BUFSIZE] = "", refset[NXK_TEXT_BUFSIZE] = "", inst_name[NXK_TEXT_BUFSIZE] = "";
    double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[4][4];
    bool make = false;
    if (shown && type == UF_component_type) {
      nx_load_status st;
      const int ls = UF_ASSEM_ensure_child_loaded(occ, &st);
      release_load_status(&st);
      if (ls == 0) {
        // The stand-in answers component data for occurrences only; the origin and rows it
        // gives are those of the occurrence's instance in its parent.
        const int s = UF_ASSEM_ask_component_data(occ, part_name, refset, inst_name, o, m, t);
        if (s != 0) {
          *last_status = s;
          progress_error("Error obtaining component origin data for ditto\n");
          return -1;
        }
        // The reference set the component's detail was made for.
        const std::string used_refset = substituted_ref_set(refset);
        std::snprintf(refset, sizeof refset, "%s", used_refset.c_str());
        if (!std::strcmp(refset, "Empty")) {
          progress_info("Part %s refset name %s instance ignored as refset = Empty\n", part_name, refset);
          progress_info("EMPTY PART FOUND FOR DITTO PROCESSING- CHECK COMPONENT processing\n");
        } else {
          make = true;
        }
      }
    }
    if (make) {
      log_component_data(occ, inst, refset, part_name, inst_name, o, m, t);
      if (!is_whole_part_refset(refset)) {
        const tag_t comp = UF_PART_ask_part_tag(part_name);
        if (comp == NULL_TAG) {
          progress_error("ERROR : getting instance part tag\n");
          return -1;
        }
        if (debug)
          progress_debug("INFO : Partname (%s) has tag (%d) and ref_set (%s)\n", part_name, static_cast<int>(comp),
                         refset);
        int s = UF_PART_set_display_part(comp);
        if (s != 0) {
          report_uf_error("Setting the displayed part\n", s);
          progress_error("Error - getting refset '%s' info for Partname '%s', instance %d\n", refset, part_name,
                         static_cast<int>(inst));
          progress_error("Error - ditto may be positioned incorrectly - please check\n");
          make = false;
        } else {
          find_reference_set_by_name(refset);
          s = UF_PART_set_display_part(call.part);
          if (s != 0) {
            *last_status = s;
            report_uf_error("Resetting the displayed part", s);
            return -1;
          }
        }
      }
    }
    if (make) {
      double occ_t[4][4];
      const int s = UF_ASSEM_ask_transform_of_occ(occ, occ_t);
      if (s != 0) {
        *last_status = s;
        progress_error("Error obtaining transform data for ditto\n");
        return -1;
      }
      progress_debug("UF_ASSEM_ask_transform_of_occ %d transform = :\n", static_cast<int>(occ));
      for (int i = 0; i < 16; ++i) progress_debug("  %f%s", occ_t[i / 4][i % 4], i % 4 == 3 ? "\n" : "");
      // The transform's rotation maps column vectors: its element (i, j) is component i of
      // axis j, which is M's element (j, i).
      bool differs = false;
      for (int i = 0; i < 3; ++i) {
        differs = differs || std::fabs(occ_t[i][3] - o[i]) > 1e-6;
        for (int j = 0; j < 3; ++j) differs = differs || std::fabs(occ_t[i][j] - m[3 * j + i]) > 1e-6;
      }
      if (differs) progress_info("NOTE : Difference in calculated to returned transform\n");

      progress_info("INFO : Checking for detail for '%s' part_occ (%d), ipart_tag (%d), ppart_tag (%d)\n", part_name,
                    static_cast<int>(occ), static_cast<int>(call.call_occ), static_cast<int>(call.call_parent));
      int detail = -1;
      int kind = ug_assembly_read_hooks.find_detail(part_name, occ, refset, &detail);
      // With a single reference set the part's record may have taken the single name.
      const std::string& single = nx_read_options.single_ref_set;
      if (kind < 0 && !single.empty() && single != refset)
        kind = ug_assembly_read_hooks.find_detail(part_name, occ, single.c_str(), &detail);
      if (kind < 0) {
        progress_error("Error obtaining detail number for ditto\n");
        return -1;
      }
      progress_info("INFO : Detail %d found\n", detail);
      double tra[12];
      for (int i = 0; i < 9; ++i) tra[i] = m[i];
      for (int i = 0; i < 3; ++i) tra[9 + i] = o[i];
      if (debug) {
        progress_debug("tra (after transforming) = :\n");
        for (int i = 0; i < 12; ++i) progress_debug(" %f%s", tra[i], i % 3 == 2 ? "\n" : "");
      }
      if (kind == 0) {
        place_promoted_ditto(*slots, *used, detail, tra, 1.0);
      } else {
        const double current = ug_read_state.unit_factor, run = run_options.units_factor;
        if (current != run && run > 0)
          for (int i = 9; i < 12; ++i) tra[i] *= current / run;
        if (detail >= 1) {
          if (ensure_assembly_room(slots, capacity, *used, 1) != 0) return -1;
          const int at = *used;
          gco_slot& slot = (*slots)[at];
          slot.record = create_ditto(2710, detail, 1.0, tra);
          const bool unique = nx_read_options.unique_occ != 0;
          slot.id = static_cast<int>(unique ? occ : inst);
          slot.second_id = -static_cast<int>(unique ? inst : occ);
          char visible = 'y';
          nx_obj_disp_props props;
          if (nx_read_options.read_blank && UF_OBJ_ask_display_properties(occ, &props) == 0 &&
              props.blank_status == 1) {
            visible = 'n';
            progress_info("INFO : Ditto [%d] instance '%s' occ %d marked as BLANKED\n", at, inst_name,
                          static_cast<int>(occ));
          }
          slot.header = create_entity_header(600, GCO_DITTO, layer, 'm', 'y', visible, 'n');
          gco_block view = fixed_block_view(*slots, at + 1, *capacity);
          if (nx_read_options.read_attrs) {
            progress_info("INFO : calling get_ug_attr for '%s' instance %d, part_occ %d\n", inst_name,
                          static_cast<int>(inst), static_cast<int>(occ));
            int found = 0;
            add_ug_user_attributes(&view, at, occ, &found);
            if (found > 0) progress_info("INFO : get_ug_attr has found %d attrs\n", found);
          }
          const int dcolour = ditto_colour(occ, colour, inst_name, &view, at, detail);
          if (dcolour != 0) {
            const int rgb = get_ug_colour_rgb(dcolour);
            if (debug) progress_debug("INFO: setting ditto colour to %d, RGB %d\n", dcolour, rgb);
            if (rgb >= 0) {
              set_colour_attribute(&view, at, 100, rgb, 'k');
              const std::string cname = get_ug_colour_name(dcolour);
              if (!cname.empty()) set_material_name_attr(&view, at, cname.c_str(), 0);
            }
          }
          const std::string tag_name = map_catia5_output_name(inst_name);
          if (!tag_name.empty()) add_tag_attr(&view, at, tag_name.c_str());
          const int rs = UF_PART_set_display_part(call.part);
          if (rs != 0) report_uf_error("Resetting the displayed part", rs);
          tag_t local = UF_ASSEM_ask_part_occ_of_inst(NULL_TAG, inst);
          // The stand-in takes no null parent: the top is the displayed part's root.
          if (local == NULL_TAG)
            local = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(call.part), inst);
          if (ps_bridge_options.mprops_code) apply_ditto_valprops_rd(local, &view, at);
          progress_read("Ditto %d Instance %d Part name %s Colour %d Name %s part_occ %d part_occ_local %d\n", at,
                        static_cast<int>(inst), part_name, dcolour, tag_name.c_str(), static_cast<int>(occ),
                        static_cast<int>(local));
          note_ditto(detail, at);
          *used = at + 1;
        }
      }
    }
    if (debug) progress_debug("<DIAGS> - ngco = %d\n", *used);
  }
  return 0;
}
