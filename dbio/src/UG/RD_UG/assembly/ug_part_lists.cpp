/*
 * Walks an NX assembly from a part occurrence downwards and writes it into the block as dittos and
 * details. Each call makes two passes over the children: the first lists parts not yet met in
 * ug_read_state.struct_part and recurses into them, the second writes one ditto per shown child
 * and then gathers those dittos into a detail for the part itself. Sub-parts are thus finished
 * first, and their records already hold the detail ids that the dittos need. The root gets no
 * detail, so its dittos stay loose in the block. The caller's used counter is the next free slot
 * throughout the recursion.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_part_lists.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "dbio/src/UG/RD_UG/session/output_names.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_data_attrs.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_parts.h"

namespace {

bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

// One component's data; status 0 when NX gave it.
struct component_data {
  int status = 0;
  std::string part_name;
  std::string refset_name;
  std::string instance_name;
  double origin[3] = {0, 0, 0};
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// When NX fails, the three names stay empty. The first pass of process_assembly_struct does not
// look at status: an empty part name fails its existence test and the child is skipped there. The
// 4 x 4 transform is asked for but not kept.
component_data ask_component(tag_t occ) {
  char part[NXK_PART_NAME_BUFSIZE] = "", refset[NXK_TEXT_BUFSIZE] = "", name[NXK_TEXT_BUFSIZE] = "";
  double transform[4][4];
  component_data d;
  d.status = UF_ASSEM_ask_component_data(occ, part, refset, name, d.origin, d.matrix, transform);
  if (d.status == 0) {
    d.part_name = part;
    d.refset_name = refset;
    d.instance_name = name;
  }
  return d;
}

void log_matrix(const double m[9]) {
  for (int r = 0; r < 3; ++r)
    progress_debug(" (%d) %f (%d) %f (%d) %f\n", 3 * r, m[3 * r], 3 * r + 1, m[3 * r + 1], 3 * r + 2,
                   m[3 * r + 2]);
}

// A record's reference set against a component's: equal, or empty against "None".
bool same_refset(const std::string& record, const std::string& component) {
  return record == component || (record.empty() && component == "None");
}

// force_ref_set unless the set is that name or "None"; else facet_ref_set for "FACET".
void substitute_refset(const std::string& part_name, std::string* refset, bool log) {
  const std::string& force = nx_read_options.force_ref_set;
  const std::string& facet = nx_read_options.facet_ref_set;
  // With force_ref_set "SOLID", "BODY" becomes "SOLID" while "None" stays. The facet rule is
  // reached only when the force rule did not apply, so a forced name is not replaced a second time
  // in the same call.
  if (!force.empty() && *refset != force && *refset != "None") {
    *refset = force;
    if (log)
      progress_debug("FORCE_REF_SET: Part name %s refset_name = %s\n", part_name.c_str(),
                     refset->c_str());
  } else if (!facet.empty() && *refset == "FACET") {
    *refset = facet;
    if (log)
      progress_debug("FACET_REF_SET: Part name %s refset_name = %s\n", part_name.c_str(),
                     refset->c_str());
  }
}

// Gives 0 for a null part tag, which NX also uses for a part that is not loaded; 1 is metric.
int units_of(tag_t part) {
  int units = 0;
  if (part != 0) UF_PART_ask_units(part, &units);
  return units;
}

// Slots added beyond need when the block grows: QVL_SET_SIZE when it holds only digits.
int extra_space() {
  // "2000" gives 2000, while "12a", "0" and "1000000" all fall back to 500. A number too long for
  // a long saturates in strtol and so fails the upper limit as well.
  const char* v = std::getenv("QVL_SET_SIZE");
  if (!v || !*v) return 500;
  for (const char* c = v; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return 500;
  const long n = std::strtol(v, nullptr, 10);
  return n > 0 && n < 1000000 ? static_cast<int>(n) : 500;
}

// Room for slot `at`: the block grown when full. false (block unchanged) when it cannot be,
// or when the slot holds an entity already.
bool room_for(gco_block* block, int at) {
  // A slot within capacity must have neither header nor record, so that an entity already there is
  // not overwritten and its memory lost.
  if (at < block->capacity) {
    if (!block->slots[at].header && !block->slots[at].record) return true;
    progress_error("ERROR: slot %d is in use\n", at);
    return false;
  }
  // With capacity 1000 and at 1000 this asks for 1 + 500 = 501 slots by default. The extra room
  // keeps a long run of dittos from growing the block one slot at a time.
  if (grow_gco_block(block, at + 1 - block->capacity + extra_space()) != 0) {
    progress_error("Error realloc'ing lgco_data\n");
    return false;
  }
  progress_info("lgco_data realloc'd OK\n");
  progress_info("No of entities now allocated = %d\n", block->capacity);
  return true;
}

// Slot `at` takes the record and header; the block's count covers it.
void fill_slot(gco_block* block, int at, int id, void* record, entity_header* header) {
  // The reference is taken after room_for has run, because growing the block may move the slot
  // array; a slot reference held across a growth could dangle.
  gco_slot& s = block->slots[at];
  s.id = id;
  s.record = record;
  s.header = header;
  // count is only ever raised here, so filling a slot below it leaves it alone.
  if (block->count < at + 1) block->count = at + 1;
}

// The first record of the part that a ditto of the component points at; -1 when none, or
// when that record has no detail (a ditto never points at no detail).
int record_for_ditto(const std::string& part_name, const std::string& refset) {
  // In these three cases the part name alone decides, as one record then stands for a part
  // whatever set a component asks for. Otherwise the first record with both name and set wins.
  const bool any_set = !nx_read_options.ref_set || !nx_read_options.single_ref_set.empty() ||
                       !nx_read_options.force_ref_set.empty();
  const std::vector<ug_struct_part>& list = ug_read_state.struct_part;
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k].part_name != part_name) continue;
    // The search ends at the first match even when it has no detail; a later record of the same
    // part is not tried.
    if (any_set || same_refset(list[k].refset_name, refset))
      return list[k].gco_detail_id >= 0 ? static_cast<int>(k) : -1;
  }
  return -1;
}

std::string detail_part_name(const std::string& part_name, const std::string& refset) {
  std::string name = part_name;
  // With ref_set_part_name on, "bolt.prt" and set "BODY" give "bolt_BODY.prt"; with it off the
  // name stays "bolt.prt". The suffix is taken off first so that the set name goes before it, and
  // a name without the suffix gains one.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".prt") == 0) name.resize(name.size() - 4);
  if (!refset.empty() && nx_read_options.ref_set_part_name) name += "_" + refset;
  return name + ".prt";
}

}  // namespace

int process_assembly_struct(tag_t part_occ, gco_block* block, int* used, const char* refset_name) {
  if (!block || !used || *used < 0) return -1;
  const bool debug = debugging();
  const std::string this_refset = refset_name ? refset_name : "";
  const bool ref_set = nx_read_options.ref_set != 0;
  int result = 0;
  int nx_failure = 0;  // the last NX status that failed

  const component_data self = ask_component(part_occ);
  // part is 0 when the occurrence has no part name or NX knows no such loaded part; the unit code
  // below treats 0 as unknown.
  const tag_t part = self.part_name.empty() ? 0 : UF_PART_ask_part_tag(self.part_name.c_str());
  std::vector<tag_t> children;
  {
    // The children are copied so that the NX array can be freed before the recursion, and so that
    // both passes see the same list in the same order.
    tag_t* kids = nullptr;
    const int n = UF_ASSEM_ask_part_occ_children(part_occ, &kids);
    for (int i = 0; i < n; ++i) children.push_back(kids[i]);
    UF_free(kids);
  }

  // Records of the parts the children use, each expanded before the next child.
  bool stopped = false;
  for (tag_t child : children) {
    if (child == 0) {
      progress_info("NULL_TAG Part_occ tag \n");
      continue;
    }
    component_data c = ask_component(child);
    if (debug) {
      progress_debug("UF_ASSEM_ask_component_data for part_occ = %d\n", static_cast<int>(child));
      progress_debug("refset_name = %s\n", c.refset_name.c_str());
      progress_debug("part_name = %s, instance_name = %s\n", c.part_name.c_str(),
                     c.instance_name.c_str());
      progress_debug("Origin = %f %f %f\n", c.origin[0], c.origin[1], c.origin[2]);
      progress_debug("tra = :\n");
      log_matrix(c.matrix);
    }
    std::error_code ec;
    const bool exists = !c.part_name.empty() && std::filesystem::exists(c.part_name, ec);
    // A part file absent from disk is normally skipped, but with read_jt_parts on, a name
    // containing "_jt.prt" goes through without its file. The error_code overload makes a failed
    // lookup count as absent instead of throwing.
    if (!exists && !(nx_read_options.read_jt_parts && c.part_name.find("_jt.prt") != std::string::npos)) {
      if (debug) progress_debug("Found Part %s which does not exist \n", c.part_name.c_str());
      continue;
    }
    // Tested before the substitution, so force_ref_set cannot turn an "Empty" component into one
    // that is read.
    if (ref_set && c.refset_name == "Empty") {
      progress_info("Found Part %s added using \"Empty\" Ref Set\n", c.part_name.c_str());
      continue;
    }
    substitute_refset(c.part_name, &c.refset_name, true);
    bool processed = false;
    for (ug_struct_part& r : ug_read_state.struct_part) {
      if (r.part_name != c.part_name) continue;
      const bool same = same_refset(r.refset_name, c.refset_name);
      // With single_ref_set given, a part met under a second set gets no second record: the
      // existing one takes the single name. Without it, and with ref_set on, the search goes on,
      // so "BODY" and "FACET" of one part each get a record; with ref_set off the first record of
      // the part is enough.
      if (!nx_read_options.single_ref_set.empty() && !same) {
        r.refset_name = nx_read_options.single_ref_set;
        processed = true;
        break;
      }
      if (ref_set && !same) continue;
      processed = true;
      break;
    }
    if (processed) {
      if (debug)
        progress_debug("part_name '%s' (refset '%s') already processed\n", c.part_name.c_str(),
                       c.refset_name.c_str());
      continue;
    }
    ug_struct_part rec;
    rec.part_name = c.part_name;
    // "None" is stored as an empty name, and so is any set when ref_set is off; same_refset relies
    // on the former.
    if (ref_set && c.refset_name != "None") rec.refset_name = c.refset_name;
    rec.parent_units = part != 0 ? units_of(part) : -1;
    rec.units = units_of(UF_PART_ask_part_tag(c.part_name.c_str()));
    const bool first = ug_read_state.struct_part.empty();
    try {
      rec.ditto_ids.reserve(10);
      // The record goes in before the recursion, so the same part met deeper down is found as
      // processed and not expanded again.
      ug_read_state.struct_part.push_back(rec);
    } catch (const std::bad_alloc&) {
      if (first)
        progress_error("<Error> - malloc failure while alloc first part '%s'\n", c.part_name.c_str());
      else
        progress_error("<Error> - malloc failure while adding part '%s'\n", c.part_name.c_str());
      result = -1;
      // Without its record this child could not be resolved, so the whole part is given up:
      // neither dittos nor a detail follow.
      stopped = true;
      break;
    }
    if (debug)
      progress_debug("<FEAT> - process_assembly_struct, part occ = %d, curr_part = %d\n",
                     static_cast<int>(child), static_cast<int>(part));
    // The name comes from the local rec, not from the list: deeper calls append to struct_part,
    // which may move its elements and leave a pointer into them dangling. A failed sub-part sets
    // the result, but its siblings are still read.
    if (process_assembly_struct(child, block, used, rec.refset_name.c_str()) != 0) {
      progress_error("Error processing sub-part %s\n", c.part_name.c_str());
      result = -1;
    }
  }

  const bool root = part_occ == ug_read_state.root_part_occ;
  if (!stopped) {
    if (debug)
      progress_debug("INFO : Begin Entity processing : Part %s Tag %d ref_set %s \n",
                     self.part_name.c_str(), static_cast<int>(part), this_refset.c_str());
    const double run_factor = ug_read_state.unit_factor;
    // Lengths of a metric part count 1.0 and others 25.4, the millimetres in an inch; an unknown
    // part takes the run's own factor, so its origins are not scaled.
    const double factor = part == 0 ? run_factor : (units_of(part) == 1 ? 1.0 : 25.4);
    // The recursion is over by now, so the slots from start up to the counter after the loop hold
    // this part's own dittos and nothing from its sub-parts.
    const int start = *used;
    const bool noshow = read_options.read_blank != 0 || nx_read_options.read_blank != 0;
    bool ended = false;

    // One ditto per shown child.
    for (tag_t child : children) {
      if (child == 0) continue;
      int type = 0, subtype = 0, layer = 0, show = 0, colour = 0, font = 0, width = 0;
      ask_ug_object_display_info(child, &type, &subtype, &layer, &show, &colour, &font, &width);
      if (debug)
        progress_debug("INFO: ptype = %d, stype = %d col = %d, layer = %d, for instance %d, show = %d\n",
                       type, subtype, colour, layer, static_cast<int>(child), show);
      component_data c = ask_component(child);
      if (c.status != 0) {
        report_uf_error("obtaining component data for ditto", c.status);
        progress_error("Error %d obtaining component data for ditto\n", c.status);
        nx_failure = c.status;
        ended = true;
        break;
      }
      if (!(show == 1 || (show == 0 && noshow) || (ref_set && c.refset_name == "Empty"))) continue;
      // The instance is asked separately because its reference set can differ from the
      // occurrence's. It is kept as NX gave it, without substitution, and goes on the ditto as an
      // attribute further down.
      const tag_t instance = UF_ASSEM_ask_inst_of_part_occ(child);
      std::string instance_refset;
      if (instance != 0) {
        const component_data i = ask_component(instance);
        if (i.status != 0) {
          report_uf_error("obtaining component data for ditto", i.status);
          progress_error("Error %d obtaining component data for ditto\n", i.status);
          nx_failure = i.status;
          ended = true;
          break;
        }
        instance_refset = i.refset_name;
        if (debug) {
          progress_debug("Refset_name from Part Occurrence = '%s'\n", c.refset_name.c_str());
          progress_debug("Refset_name from Instance = '%s'\n", instance_refset.c_str());
          if (instance_refset != c.refset_name)
            progress_debug("Part '%s' Refset_name from Part Occurrence '%s' Refset_name from Instance = '%s'\n",
                           c.part_name.c_str(), c.refset_name.c_str(), instance_refset.c_str());
        }
      } else if (debug) {
        progress_debug("Instance tag not found\n");
      }
      // The record was made under the substituted name.
      substitute_refset(c.part_name, &c.refset_name, false);
      const int record = record_for_ditto(c.part_name, c.refset_name);
      if (record < 0) {
        if (debug) print_part_struc();
        progress_error("Error obtaining detail number for ditto\n");
        progress_error("Part name %s Reference Set %s\n", c.part_name.c_str(), c.refset_name.c_str());
        continue;
      }
      const int detail = ug_read_state.struct_part[static_cast<size_t>(record)].gco_detail_id;
      double transform[12];
      for (int k = 0; k < 9; ++k) transform[k] = c.matrix[k];
      // Only the origin is scaled; the rotation has no unit. For an inch part in a run with factor
      // 1.0 the scale is 25.4, so an origin of 2 becomes 50.8.
      const double scale_t = factor != run_factor ? factor / run_factor : 1.0;
      for (int k = 0; k < 3; ++k) transform[9 + k] = c.origin[k] * scale_t;
      // The counter moves on only once the ditto is complete. If the record or header cannot be
      // made, the next child takes this same slot and no gap is left.
      const int at = *used;
      if (!room_for(block, at)) {
        result = -1;
        ended = true;
        break;
      }
      gco::ditto* rec = create_ditto(2710, detail, 1.0, transform);
      entity_header* h = create_entity_header(600, GCO_DITTO, layer, 'm', 'y', 'y', 'n');
      if (!rec || !h) {
        free_ditto(&rec);
        free_entity_header(&h);
        progress_error("Error creating ditto for part occ %d\n", static_cast<int>(child));
        continue;
      }
      fill_slot(block, at, static_cast<int>(child), rec, h);
      if (colour != 0) {
        const int rgb = get_ug_colour_rgb(colour);
        if (debug) progress_debug("INFO: setting ditto colour to %d, RGB %d\n", colour, rgb);
        if (rgb >= 0) set_colour_attribute(block, at, 100, rgb, 'k');
        const std::string colour_name = get_ug_colour_name(colour);
        if (!colour_name.empty()) set_material_name_attr(block, at, colour_name.c_str(), 0);
      }
      const std::string tag = map_catia5_output_name(c.instance_name.c_str());
      if (!tag.empty()) add_tag_attr(block, at, tag.c_str());
      if (nx_read_options.read_attrs) {
        progress_info("INFO : calling get_ug_attr for '%s' part_occ %d\n", c.part_name.c_str(),
                      static_cast<int>(child));
        int added = 0;
        add_ug_user_attributes(block, at, child, &added);
        if (added > 0) progress_info("INFO : get_ug_attr has found %d attrs\n", added);
      }
      progress_read("Ditto %d Part Occ %d Part name %s Colour %d Name %s\n", at,
                    static_cast<int>(child), c.part_name.c_str(), colour, c.instance_name.c_str());
      // No attribute is written when the instance has no tag or its set is "None".
      if (instance != 0 && instance_refset != "None")
        add_text_attribute_k_u(block, at, ATTR_CODE_INSTANCE_REFSET, "INSTANCEREFSETNAME",
                               instance_refset.c_str(), 'k');
      try {
        // The slot index is stored with the part's record, which ties the part to the dittos that
        // place it. If this fails, the ditto itself still stays in the block.
        ug_read_state.struct_part[static_cast<size_t>(record)].ditto_ids.push_back(at);
      } catch (const std::bad_alloc&) {
        progress_error("<Error> - malloc failure while adding ditto %d\n", at);
      }
      *used = at + 1;
      if (debug) progress_debug("<DIAGS> - ngco = %d\n", *used);
    }

    // The detail of this part: its own dittos.
    if (!ended && !root) {
      int record = -1;
      for (size_t k = 0; k < ug_read_state.struct_part.size(); ++k) {
        const ug_struct_part& r = ug_read_state.struct_part[k];
        // The set compared is the one the caller passed, the same name it stored in the record.
        // With ref_set off the part name alone finds the record.
        if (r.part_name == self.part_name && (!ref_set || r.refset_name == this_refset)) {
          record = static_cast<int>(k);
          break;
        }
      }
      std::vector<int32_t> members;
      for (int id = start; id < *used; ++id) {
        gco_slot& s = block->slots[id];
        if (s.id < 0 || !s.header || s.header->subordinate != 'n') continue;
        // Changing 'n' to 'g' marks the ditto as belonging to the detail; a slot already marked
        // otherwise is left out of the members. The list may be empty, as for a part without
        // children, and the detail is still made.
        s.header->subordinate = 'g';
        members.push_back(id);
      }
      if (debug) {
        progress_debug("using start_ngco = %d, end_ngco = %d\n", start, *used);
        progress_debug("<INFO> - num_ents for detail %d = %d\n", *used, static_cast<int>(members.size()));
        for (int32_t m : members)
          progress_debug(" %d (he_id = %d)\n", m, block->slots[m].id);
      }
      const int at = *used;
      // The detail takes the slot right after its members, so its id is higher than those of its
      // dittos.
      if (!room_for(block, at)) {
        result = -1;
      } else {
        gco::detail* rec = create_detail(2700, static_cast<int>(members.size()), members.data());
        entity_header* h = create_entity_header(600, GCO_DETAIL, 0, 'm', 'y', 'y', 'g');
        if (!rec || !h) {
          free_detail(&rec);
          free_entity_header(&h);
          progress_error("Error creating detail for part %s\n", self.part_name.c_str());
          result = -1;
        } else {
          fill_slot(block, at, static_cast<int>(part), rec, h);
          if (nx_read_options.part_layers == 0) add_layer_status_attr(block, at, part);
          // The record's name is preferred to the argument, since single_ref_set may have renamed
          // the record after it was made.
          const std::string refset = record >= 0 ? ug_read_state.struct_part[record].refset_name : this_refset;
          const std::string det_name = detail_part_name(self.part_name, refset);
          if (debug) progress_debug("det_part_name = %s\n", det_name.c_str());
          set_detail_names(det_name.c_str(), ug_read_state.input_part.c_str(), block, at);
          if (!refset.empty()) add_reference_set_attr(refset.c_str(), block, at);
          // This is the link the parent needs: record_for_ditto refuses a record whose detail id
          // is negative, so the detail must be entered before the parent's second pass looks it
          // up.
          if (record >= 0) ug_read_state.struct_part[record].gco_detail_id = at;
          progress_read("Detail %d Part Tag %d Part name %s Reference Set %s\n\n", at,
                        static_cast<int>(part), self.part_name.c_str(),
                        refset.empty() ? "Unset" : refset.c_str());
          *used = at + 1;
        }
      }
    }
  }

  // A -1 from a sub-part comes up through each caller, so this block runs once per level up to the
  // top and leaves error_flag set for the whole read.
  if (result == -1) {
    progress_read("Part %s Tag %d", self.part_name.c_str(), static_cast<int>(part));
    if (nx_failure != 0) {
      char text[NXK_TEXT_BUFSIZE];
      progress_error(" Error code %d, %s\n", nx_failure, uf_fail_text(nx_failure, text));
    } else {
      progress_read("\n");
    }
    ug_read_state.error_flag = 1;
  }
  return result;
}
