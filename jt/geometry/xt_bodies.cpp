/*
 * Turns B-rep solids, open solids, free surfaces and primitive solids into Parasolid bodies and
 * attaches them to a JT part. Each WR_ function has the bridge or the builder make the body tags
 * and then attaches them; the solid writers may merge entities before that and check the part's
 * bodies afterwards. A B-rep solid is tried as one whole body first and falls back to the
 * open-solid route. Outcomes go to shared run state: bsolid_results, open_solid_counts and
 * run_status.write_status. xt_counters numbers the solids for the range options, so it has to be
 * reset before a new run.
 */
#include "jt/geometry/xt_bodies.h"

#include <cstdlib>
#include <string>

#include "brep/check/topology_check.h"
#include "framework/generic_lists.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "jt/geometry/jt_run_tables.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/solid_summary.h"
#include "jt/geometry/jt_writers.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/open_solid_fixed_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/builder/primitive_bodies.h"
#include "parasolid/builder/sheet_bodies.h"
#include "platform/jt/jtk.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

xt_body_counters xt_counters;

void reset_xt_body_state() { xt_counters = xt_body_counters{}; }

namespace {

constexpr int kSolidBody = 5601;
constexpr int kNothingMerged = 48;
constexpr int kNormalMaxFaults = 10;
constexpr int kPlusMaxFaults = 200;
constexpr int kNormalSettings[14] = {18284, 18291, 25942, 18303, 18311, 18321, 18331,
                                     18341, 18351, 18361, 23651, 23661, 24720, 25230};
constexpr const char* kStars = "****************************************************************\n";

bool qvl_debug() { return std::getenv("QVL_DEBUG") != nullptr; }

int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header ? s->header->type : 0;
}

int he_id_of(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s ? s->id : -1;
}

// Gives 0 for a missing slot or record, a negative count or another entity type. The type test
// must precede the cast, as both solid kinds are read through the bsolid record.
int face_count(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record) return 0;
  const int t = slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return 0;
  const int n = bsolid_face_count(static_cast<const gco::bsolid*>(s->record));
  return n > 0 ? n : 0;
}

// The write status as it was when a solid's processing started: errors raised while its
// body was built do not count once the solid ends as a solid body.
struct write_status_note {
  int before = run_status.write_status;
  void restore() const {
    // Only a status that was 0 when the note was taken is put back, so an error left by an earlier
    // solid survives: 0 then 1 returns to 0, but 1 stays 1.
    if (before == 0 && run_status.write_status != 0) run_status.write_status = 0;
  }
};

// Copies the kernel's fault array into the vector and frees it, so callers hold no kernel memory.
// The count is taken from the vector, so it matches the entries that can be indexed, and it is 0
// when no array came back.
int run_check(int body, bool plus, int* fault_count, std::vector<PK_check_fault_t>* faults) {
  faults->clear();
  *fault_count = 0;
  PK_BODY_check_options o;
  o.version = PSK_BODY_CHECK_VERSION;
  o.max_faults = plus ? kPlusMaxFaults : kNormalMaxFaults;
  for (int i = 0; i < 14; ++i) o.settings[i] = kNormalSettings[i];
  if (plus) {
    o.settings[0] = PSK_BODY_CHECK_FIRST_FULL;
    o.settings[12] = PSK_BODY_CHECK_THIRTEENTH_FULL;
  }
  int n = 0;
  PK_check_fault_t* found = nullptr;
  const int code = PK_BODY_check(body, &o, &n, &found);
  if (found) {
    faults->assign(found, found + (n > 0 ? n : 0));
    PK_MEMORY_free(found);
  }
  *fault_count = static_cast<int>(faults->size());
  return code;
}

// Walks the whole part, so bodies attached for earlier solids are checked again and reported under
// this solid's id. A null part reports nothing, and an index for which the toolkit gives no body
// is skipped.
void report_checks(int solid_id, JtkPart* part, const char* kind, bool open) {
  if (!part) return;
  const int n = part->numXTBodies();
  for (int i = 0; i < n; ++i) {
    int body = 0;
    if (!part->getXTBody(i, body)) continue;
    int count = 0;
    std::vector<PK_check_fault_t> faults;
    const int code = open ? check_xt_open_body(body, &count, &faults) : check_xt_body(body, &count, &faults);
    progress_info("%s", kStars);
    // A check that could not run found nothing: it is not reported as sound.
    if (code != 0) {
      progress_info("Validate GCO %s %d - Check failed with code %d\n", kind, solid_id, code);
      continue;
    }
    if (count == 0) {
      progress_info("Validate GCO %s %d - Checked Okay\n", kind, solid_id);
      continue;
    }
    progress_info("Validate GCO %s %d - Checked %d Faults\n", kind, solid_id, count);
    for (int k = 0; k < count; ++k) {
      const PK_check_fault_t& f = faults[static_cast<size_t>(k)];
      if (const char* name = xt_fault_state_name(f.state))
        progress_info("\tFault[%d] [%s] related tokens %d %d - location %f %f %f\n", k, name, f.entity_1,
                      f.entity_2, f.point[0], f.point[1], f.point[2]);
      else
        progress_info("\tFault[%d] code %d related tokens %d %d - location %f %f %f\n", k, f.state, f.entity_1,
                      f.entity_2, f.point[0], f.point[1], f.point[2]);
    }
  }
}

// The bodies of a solid (or its faces) once made: merged, attached, listed.
void merge_attach_list(JtkPart* part, int body, bool listing) {
  // Merging comes first so that the listing shows the face and edge counts left after it.
  if (ps_bridge_options.mergen) merge_body_entities(body);
  attach_xt_body(part, body);
  if (listing) list_xt_body(body);
}

}  // namespace

// The room drops at each threshold from 10000 on: 9999 faces give 99990 but 10000 give 50000, and
// 49999 give 249995 but 50000 give 100000.
int xt_tag_buffer_size(int f) {
  if (f < 1000) return 20000;
  if (f < 10000) return 10 * f;
  if (f < 50000) return 5 * f;
  return 2 * f;
}

int xt_tag_is_live_body(int tag) {
  int type = 0;
  return PK_BODY_ask_type(tag, &type) == 0 ? 1 : 0;
}

int attach_xt_body(JtkPart* part, int body) {
  if (!part) return 0;
  return part->numXTBodies() == 0 ? part->setXTBody(body) : part->addXTBody(body);
}

int merge_body_entities(int body) {
  int code = 0;
  MERGEN(&body, &code);
  if (code == 0)
    progress_info("INFO : Entities merged via MERGEN on tag %d \n", body);
  else if (code != kNothingMerged)
    progress_info("INFO : Return code %d from MERGEN call for BODY tag %d \n", code, body);
  return code;
}

int get_xt_entity_id(int entity) {
  int attdef = 0;
  if (PK_ATTDEF_find("XT_ENTITY_ID", &attdef) != 0 || attdef == 0) {
    progress_error("No moniker data attributes found.\n");
    return -1;
  }
  PK_ATTDEF_ask_results def;
  if (PK_ATTDEF_ask(attdef, &def) != 0) {
    progress_error("Failed to get attribute_definiton.\n");
    return -1;
  }
  PK_MEMORY_free(def.name);
  PK_MEMORY_free(def.owner_types);
  PK_MEMORY_free(def.field_types);
  int n = 0;
  int* attribs = nullptr;
  if (PK_ENTITY_ask_attribs(entity, attdef, &n, &attribs) != 0) {
    progress_error("No moniker attributes associated to face %d.\n", entity);
    return -1;
  }
  int id = -1;
  for (int i = 0; i < n; ++i) {
    int of = 0;
    if (PK_ATTRIB_ask_attdef(attribs[i], &of) != 0) {
      progress_error("Failed to find attribute definition");
      // Leaving by break rather than return lets the attribute array be freed below, and the reset
      // drops an id read from an earlier attribute.
      id = -1;
      break;
    }
    int n_ints = 0;
    int* ints = nullptr;
    if (PK_ATTRIB_ask_ints(attribs[i], 0, &n_ints, &ints) != 0 || n_ints < 1) {
      if (ints) PK_MEMORY_free(ints);
      progress_error("Failed to retrieve XT_ENTITY_ID field\n");
      id = -1;
      break;
    }
    id = ints[0];
    PK_MEMORY_free(ints);
  }
  if (attribs) PK_MEMORY_free(attribs);
  return id;
}

void list_xt_body(int body) {
  int n_faces = 0, n_edges = 0;
  int* faces = nullptr;
  int* edges = nullptr;
  PK_BODY_ask_faces(body, &n_faces, &faces);
  PK_BODY_ask_edges(body, &n_edges, &edges);
  progress_info("There are %d faces in the body \n", n_faces);
  progress_info("There are %d edges in the body \n", n_edges);
  for (int i = 0; i < n_edges; ++i)
    progress_info("EDGE %d ID %d PS Tag %d\n", i, get_xt_entity_id(edges[i]), edges[i]);
  if (faces) PK_MEMORY_free(faces);
  if (edges) PK_MEMORY_free(edges);
}

int check_xt_body(int body, int* fault_count, std::vector<PK_check_fault_t>* faults) {
  return run_check(body, jt_options.validate_xt == 2, fault_count, faults);
}

int check_xt_open_body(int body, int* fault_count, std::vector<PK_check_fault_t>* faults) {
  return run_check(body, false, fault_count, faults);
}

// The codes have gaps, so the table is searched rather than indexed: 13807 has no entry and gives
// null, and the report then prints the number.
const char* xt_fault_state_name(int state) {
  static const struct {
    int state;
    const char* name;
  } kNames[] = {
      {13801, "BODY_state_inside_out"},        {13802, "BODY_state_corrupt"},
      {13803, "TOPOL_state_no_geom"},          {13804, "FACE_state_self_int"},
      {13805, "GEOM_state_self_intersection"}, {13806, "GEOM_state_degenerate"},
      {13808, "ENTITY_state_invalid"},         {13810, "TOPOL_state_size_box"},
      {13812, "TOPOL_state_check_fail"},       {13816, "FACE_state_bad_face_face"},
      {13817, "EDGE_state_open"},              {13818, "EDGE_state_bad_vertex"},
      {13819, "EDGE_state_reversed"},          {13820, "EDGE_state_bad_spcurve"},
      {13821, "EDGE_state_vertices_touch"},    {13822, "FACE_state_bad_vertex"},
      {13823, "FACE_state_bad_edge"},          {13824, "FACE_state_bad_edge_order"},
      {13825, "FACE_state_no_vtx_at_sing"},    {13826, "FACE_state_bad_loops"},
      {13827, "TOPOL_state_not_G1"},           {13828, "REGION_state_bad_shells"},
      {13829, "FACE_state_check_fail"},        {13830, "FACE_state_bad_wire_fa_ed"},
      {13831, "EDGE_state_bad_wire_ed_ed"},    {13832, "EDGE_state_bad_face_order"},
      {13833, "SHELL_state_bad_topol_geom"},   {13834, "SHELL_state_bad_sh_sh"},
      {13835, "BODY_state_bad_regions"},       {13836, "BODY_state_invalid_ident"},
      {13837, "EDGE_state_open_normnal"},      {13838, "EDGE_state_bad_vertex_normnal"},
      {13839, "EDGE_state_bad_sp_normnal"},    {13840, "EDGE_state_reversed_normnal"},
      {13841, "ATTDEF_state_bad_name"},        {13842, "ATTRIB_state_bad_string"},
      {13843, "ATTRIB_state_invalid_att"},     {13844, "ATTRIB_state_bad_data_len"},
      {13845, "ATTRIB_state_bad_ustring"},     {13846, "ATTRIB_state_byte_oor"},
      {13847, "ATTRIB_state_empty_field"},     {13848, "ATTRIB_state_int_oor"},
      {13849, "ATTRIB_state_non_unit_vec"},    {13850, "ATTRIB_state_real_oor"},
      {13851, "ATTRIB_state_short_oor"},       {13852, "ATTRIB_state_p_vector_oor"},
      {16401, "BODY_state_ok"},                {16402, "FACE_state_redundant"},
      {16403, "CURVE_state_inconsistent"},     {16405, "LOOP_state_invalid"},
      {16406, "EDGE_state_bad_order"},
  };
  for (const auto& n : kNames)
    if (n.state == state) return n.name;
  return nullptr;
}

void report_xt_body_check(int solid_id, JtkPart* part) { report_checks(solid_id, part, "Solid", false); }

void report_xt_open_body_check(int solid_id, JtkPart* part) { report_checks(solid_id, part, "Open Solid", true); }

// The caller's status stays 0 whatever happens; success and failure go to the solid's
// bsolid_results entry and to run_status.write_status. The whole-body route runs first unless
// split_brep is set, and a non-zero return from it leads to the sheet route.
void WR_Bsolid_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part, int part_node_id) {
  if (status) *status = 0;
  const bool listing = jt_options.print_face != -1 || qvl_debug();
  ++xt_counters.solids;
  // The counter has already moved, so omitted solids keep their numbers: a start_brep_range of 3
  // lets through only the third solid. An omitted solid gets no bsolid_results entry.
  if (jt_options.start_brep_range > 0 && jt_options.start_brep_range != xt_counters.solids) {
    progress_info("Omit XT Brep index %d\n", xt_counters.solids);
    return;
  }
  const write_status_note note;
  bsolid_result entry;
  entry.gco_id = gco_id;
  entry.slot_id = he_id_of(block, gco_id);
  // An index is kept rather than a reference, which would dangle if the list grew and moved its
  // entries.
  const size_t at = bsolid_results.size();
  bsolid_results.push_back(entry);

  std::vector<int> tags;
  open_solid_count_rec faces;
  bool sheet_route = ps_bridge_options.split_brep != 0;
  // The starting -1 tells a successful call that made no body from one that returned a tag.
  int body = -1;
  if (!sheet_route && wr_brep_solid_ps(block, gco_id, &body) != 0) sheet_route = true;
  if (sheet_route) {
    tags.reserve(static_cast<size_t>(xt_tag_buffer_size(face_count(block, gco_id))));
    // The fixed variant needs all three: split_brep off, ps_fix_osol on and a topology check that
    // returns 0. The check is not run when either option already rules the variant out.
    if (!ps_bridge_options.split_brep && ps_bridge_options.ps_fix_osol && check_brep_topology(block, gco_id) == 0)
      wr_open_solid_fixed_ps(block, gco_id, &tags, &faces);
    else
      wr_open_solid_ps(block, gco_id, &tags, &faces);
    bsolid_results[at].successful_faces += faces.successful_faces;
    bsolid_results[at].failed_faces += faces.failed_faces;
  }

  if (sheet_route && !tags.empty()) {
    for (int tag : tags) {
      int type = 0;
      PK_BODY_ask_type(tag, &type);
      // The tag is attached below whatever its type. A solid body sets success and clears errors
      // raised since the note was taken; a body of another type sets write_status to 1 unless
      // split_brep is on.
      if (type == kSolidBody) {
        progress_info("INFO : Solid Body successfully created by Sewing\n");
        bsolid_results[at].success = 1;
        note.restore();
      } else if (!ps_bridge_options.split_brep) {
        run_status.write_status = 1;
      }
      merge_attach_list(part, tag, listing);
    }
    // Done once per solid, not per tag, because the property table is searched by the solid's
    // he_id.
    record_solid_cad_ids(block, gco_id, part_node_id);
  } else if (sheet_route) {
    // The sheet route made nothing of the solid: it is not written, and the run says so.
    run_status.write_status = 1;
  } else if (body >= 0) {
    bsolid_results[at].success = 1;
    note.restore();
    merge_attach_list(part, body, listing);
    record_solid_cad_ids(block, gco_id, part_node_id);
  } else {
    // The solid needed no body.
    bsolid_results[at].success = 1;
    note.restore();
  }
  if (jt_options.validate_xt) report_xt_body_check(gco_id, part);
}

// A solid that loses faces gets status -1, yet the bodies that were made are still attached.
// Unlike the B-rep writer, this one adds no bsolid_results entry and records no CAD ids itself.
void WR_Osol_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part) {
  if (status) *status = 0;
  ++xt_counters.open_solids;
  if (jt_options.start_osolid_range > 0 && jt_options.start_osolid_range != xt_counters.open_solids) {
    progress_info("Omit XT Open Solid index %d\n", xt_counters.open_solids);
    return;
  }
  // Counted after the range test, so omitted solids are left out of this total though xt_counters
  // has numbered them.
  ++open_solid_counts.solids;
  std::vector<int> tags;
  tags.reserve(static_cast<size_t>(xt_tag_buffer_size(face_count(block, gco_id))));
  // The counts run on over all open solids, so only growth during this call is this solid's loss:
  // 3 failed faces before and 4 after give -1, while 3 and 3 do not.
  const int failed_before = open_solid_counts.failed_faces;
  // No body, or a face the kernel would not make, is a loss of the solid's.
  if (wr_open_solid_ps(block, gco_id, &tags, &open_solid_counts) != 0 ||
      open_solid_counts.failed_faces > failed_before) {
    if (status) *status = -1;
  }
  if (ps_bridge_options.mergen)
    for (int tag : tags) merge_body_entities(tag);
  for (int tag : tags) attach_xt_body(part, tag);
  // Here only QVL_DEBUG brings the listing; print_face, which also does so for B-rep solids, is
  // not consulted.
  if (qvl_debug())
    for (int tag : tags) list_xt_body(tag);
  if (jt_options.validate_xt) report_xt_open_body_check(gco_id, part);
}

void WR_Surface_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part) {
  if (status) *status = 0;
  progress_info("Processing Surface %d\n", gco_id);
  ++open_solid_counts.solids;
  int body = 0;
  // The return value is not read: a tag above 0 is the sign of success, and the starting 0 makes
  // an untouched tag a failure.
  wr_surface_sheet_ps(block, gco_id, &body);
  if (body > 0) {
    ++open_solid_counts.successful_faces;
    attach_xt_body(part, body);
  } else {
    ++open_solid_counts.failed_faces;
    if (status) *status = -1;
  }
}

// Passes the builder's code on through status, with -1 for a success that brought no body.
// Primitive bodies are neither merged, listed nor checked here, and no counter moves.
void WR_Primsol_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part) {
  std::string kind;
  int body = -1;
  int result = wr_primitive_solid_ps(block, gco_id, &body, &kind);
  // A builder that answers success without a body has not made the primitive.
  if (result == 0 && body <= 0) result = -1;
  if (status) *status = result;
  if (kind.empty()) kind = primitive_kind_name(0);
  if (result == 0) {
    progress_info("INFO : Primitive solid %d type %s created PS tag %d\n", gco_id, kind.c_str(), body);
    attach_xt_body(part, body);
  } else {
    progress_error("ERROR: Failed to create primitive solid %d type %s\n", gco_id, kind.c_str());
  }
}

void record_solid_cad_ids(gco_block* block, int gco_id, int part_node_id) {
  Generic_Int_Graph* mapping = jt_run.part_mapping;
  if (entity_property_table.empty() || !mapping) return;
  const int t = slot_type(block, gco_id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return;
  // Rows are found by the slot's he_id, not by the gco id passed in; a solid without a row adds
  // nothing.
  const int row = find_entity_property_index(he_id_of(block, gco_id));
  if (row < 0) return;
  const entity_property_row& r = entity_property_table[static_cast<size_t>(row)];
  for (const std::vector<entity_property_entry>* list : {&r.faces, &r.edges})
    for (const entity_property_entry& e : *list) {
      // Both the entry's slot id and its new ids lead to the node: slot 12 with new ids 40 and 41
      // adds three pairs.
      mapping->addTo(e.slot_id, part_node_id);
      for (int id : e.new_ids) mapping->addTo(id, part_node_id);
    }
}
