// Dittos as components, and CSG operands from sub-parts as WAVE-linked, imported, scaled or
// mirrored bodies.
#include "dbio/src/UG/assembly/ug_components.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_attributes.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "dbio/src/UG/session/ug_output_files.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Places dittos as NX components and brings sub-parts in as solid bodies to serve as operands.
// write_ditto_component_ug adds one component and gives its occurrence attributes, colour and
// visibility. link_ditto_bodies_ug and wr_transformed_primitive_ug share a sequence: start_operand
// displays the part and finds the sub-part, part_solids lists what is already there, the sub-part
// is added, and new_solids returns the difference. Reflections are not passed on as such: a
// negative determinant becomes a sign for find_sub_part, and the matrix is negated into a
// rotation.
constexpr size_t kComponentNameLimit = 384;

// Row-major, and reads only the first nine values, so a 12-value transform can be passed directly.
// Twice the identity gives 8, the negated identity gives -1.
double det3(const double m[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The result must not share storage with a or b, as out[0] is written while the inputs are still
// being read.
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit cross product a x b with the sense of `old`. False when a x b vanishes.
bool rebuild(const double a[3], const double b[3], const double old[3], double out[3]) {
  cross(a, b, out);
  const double n = std::sqrt(dot(out, out));
  // Catches parallel or zero-length inputs before the division by n below.
  if (n < 1e-6) return false;
  // Keeps the handedness of the input: with a along X, b along Y and old along -Z, the result is
  // -Z, not Z.
  const double sense = dot(out, old) > 0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) out[i] *= sense / n;
  return true;
}

// The test made before a slot's header or record is read: the slot exists, its id is not negative
// and it has a header.
bool live(const gco_slot* s) { return s && s->id >= 0 && s->header; }

// Returns null for an id outside the count or the block's capacity, for a slot that is not live
// and for another entity type, so callers need test only the pointer.
const gco::ditto* ditto_at(gco_block* block, int count, int id) {
  if (!block || !block->slots || id < 0 || id >= count || id >= block->capacity) return nullptr;
  const gco_slot* s = &block->slots[id];
  return live(s) && s->header->type == GCO_DITTO ? static_cast<const gco::ditto*>(s->record)
                                                 : nullptr;
}

// Looks at the detail's direct entities and does not descend further. An id out of range, another
// type or a missing entity list counts as holding none.
bool detail_holds_dittos(gco_block* block, int count, int detail_id) {
  if (detail_id < 0 || detail_id >= count) return false;
  const gco_slot* s = &block->slots[detail_id];
  if (!live(s) || s->header->type != GCO_DETAIL || !s->record) return false;
  const auto* d = static_cast<const gco::detail*>(s->record);
  for (int k = 0; d->ent_ids && k < d->num_ents; ++k) {
    const int m = d->ent_ids[k];
    if (m >= 0 && m < count && live(&block->slots[m]) && block->slots[m].header->type == GCO_DITTO)
      return true;
  }
  return false;
}

// The loaded part of `name`, as given or with ".prt".
tag_t part_tag_of(const char* name) {
  // A part the run writes beside its target is loaded under its work name.
  const std::string work = work_of_target_part_ug(name);
  // When the run has a work name for the part, only that name is asked for, and the attempt with
  // the added ending is not made.
  if (work != name) return UF_PART_ask_part_tag(work.c_str());
  tag_t t = UF_PART_ask_part_tag(name);
  const std::string n = name;
  // The length test comes first because size() - 4 is unsigned and would wrap round for a shorter
  // name. A name such as "ab" is tried again as "ab.prt".
  if (t == 0 && (n.size() < 4 || n.compare(n.size() - 4, 4, ".prt") != 0))
    t = UF_PART_ask_part_tag((n + ".prt").c_str());
  return t;
}

std::string fail_text(int status) {
  char buf[NXK_TEXT_BUFSIZE];
  // The text is copied into the returned string while the local buffer still exists.
  return uf_fail_text(status, buf);
}

// The occurrence of an instance of `part` in the part's own tree.
tag_t occurrence_of(tag_t part, tag_t instance) {
  return UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(part), instance);
}

}  // namespace

// Takes a row-major 3x3 matrix in 0 to 8 and a translation in 9 to 11, and returns the matrix with
// unit, mutually perpendicular columns. Scale is dropped while reflection is kept: twice the
// identity comes back as the identity, and diag(1, 1, -1) comes back unchanged.
int check_transform_ug(const double t[12], double out[12]) {
  // The translation reaches the output through this copy alone, since the code below rewrites only
  // the first nine values. On failure the output holds the input as given.
  std::copy(t, t + 12, out);
  double c[3][3];  // columns
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) c[j][i] = t[i * 3 + j];
  const double sum = dot(c[0], c[1]) + dot(c[0], c[2]) + dot(c[1], c[2]);
  if (std::fabs(sum) > 1e-6) {
    progress_error("Error in transformation - not-orthogonal\n");
    return -1;
  }
  double n3[3], n1[3], n2[3];
  // The third column is derived from the first two, the first from the second and the new third,
  // and the second from the two new ones. The order matters, as each step uses the results before
  // it.
  if (!rebuild(c[0], c[1], c[2], n3)) {
    progress_error("Error in transformation definition\n");
    return -1;
  }
  if (!rebuild(c[1], n3, c[0], n1) || !rebuild(n3, n1, c[1], n2)) {
    progress_error("Error in transformation definitio\n");
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    out[i * 3 + 0] = n1[i];
    out[i * 3 + 1] = n2[i];
    out[i * 3 + 2] = n3[i];
  }
  return 0;
}

// Returns -1 when the part, the ditto, its transform or its sub-part entry is not usable,
// otherwise the status of the last attempt to add the component. Failures to colour, hide or close
// are reported without changing that status. The tag is the occurrence when one is found, else the
// instance, else 0.
int write_ditto_component_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  const bool diags = ug_write_state.diagnostics != 0;
  const char* receiving = call.output_name ? call.output_name : "";
  if (diags) progress_write("ug2file = %s\n", receiving);
  const tag_t part = part_tag_of(receiving);
  if (part == 0) {
    progress_error("ERROR : Error getting part tag for part %s\n", receiving);
    ++run_status.write_status;
    return -1;
  }
  if (UF_PART_set_display_part(part) != 0) progress_error("ERROR : Error setting the displayed part\n");
  const gco::ditto* d = ditto_at(call.block, call.count, call.gco_id);
  if (!d) progress_error("ERROR : gco id %d holds no ditto record\n", call.gco_id);
  double checked[12];
  // The null test comes first, so the transform is read only from a ditto that exists; both
  // failures share one exit.
  if (!d || check_transform_ug(d->transform, checked) != 0) {
    ++run_status.write_status;
    return -1;
  }
  double enclosing[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (call.transform)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) enclosing[r * 3 + c] = call.transform->m[r][c];
  const double enclosing_det = det3(enclosing);
  // The two signs have separate uses: their product selects the sub-part, while the ditto's own
  // sign alone decides whether the matrix is negated. Two reflections cancel, so -1 and -1 ask for
  // the unreflected sub-part.
  const int s1 = enclosing_det < 0 ? -1 : 1;
  const int s2 = det3(d->transform) < 0 ? -1 : 1;
  const int sign = s1 * s2;
  // Negating all nine values of a 3x3 matrix changes the sign of its determinant, which leaves a
  // proper rotation: diag(1, 1, -1) becomes diag(-1, -1, 1), a half turn about Z.
  if (s2 == -1)
    for (int k = 0; k < 9; ++k) checked[k] = -checked[k];
  double origin[3];
  // The translation is taken from the ditto, not from the checked copy, and is multiplied by both
  // call scale and enclosing determinant: 10 with scale 2 and determinant -1 gives -20.
  for (int k = 0; k < 3; ++k) origin[k] = d->transform[9 + k] * call.scale * enclosing_det;
  if (diags) {
    progress_write("Ditto %d is an instance of detail %d at scale %g\n", call.gco_id, d->detail_id,
                   d->scale * call.scale * sign);
    progress_write("Translation vector = %f %f %f\n", origin[0], origin[1], origin[2]);
    progress_write("ditto_scale = %f, det = %f\n", call.scale, enclosing_det);
  }
  const bool nested = detail_holds_dittos(call.block, call.count, d->detail_id);
  std::string component;
  // The sub-part is looked up by ditto, combined scale and sign, because scale and reflection are
  // not part of the placement matrix. The call also supplies the component name.
  const sub_part_entry* e = find_sub_part(call.gco_id, d->scale * call.scale, sign, &component);
  if (!e) {
    progress_error("ERROR : Error - Ditto id %d not found in parts list\n", call.gco_id);
    return -1;
  }
  // Keeps the end of an overlong name: from 400 characters the first 16 are dropped.
  if (component.size() > kComponentNameLimit)
    component = component.substr(component.size() - kComponentNameLimit);
  // A part of this run is placed under its work name until the run ends.
  const std::string& file = e->file_name;
  // From here on the work name goes to the NX calls and the file name to the messages.
  const std::string placed = work_of_target_part_ug(file);
  if (diags) {
    progress_debug("   <DIAGS> - calling UF_ASSEM_add_part_to_assembly\n");
    progress_debug("             translate[] = %f %f %f\n", origin[0], origin[1], origin[2]);
    progress_debug("             tra[] = \n");
    for (int r = 0; r < 3; ++r)
      progress_debug(" %f  %f  %f \n", checked[r * 3], checked[r * 3 + 1], checked[r * 3 + 2]);
    progress_debug(" %f  %f  %f \n", origin[0], origin[1], origin[2]);
    if (write_options.assy_close)
      progress_debug(UF_PART_is_loaded(placed.c_str()) ? "<ASSY_INFO> - Adding detail '%s' (loaded)\n"
                                                     : "<ASSY_INFO> - Adding detail '%s' (NOT loaded)\n",
                     file.c_str());
  }
  // A detail that holds dittos itself is placed without a reference set, and so as the entire
  // part.
  const std::string refset = nested ? std::string() : write_options.assy_ref_set;
  tag_t instance = 0;
  nx_load_status load;
  int status = UF_ASSEM_add_part_to_assembly(part, placed.c_str(), refset.empty() ? nullptr : refset.c_str(),
                                             component.c_str(), origin, checked, 0, &instance, &load);
  bool entire = refset.empty();
  // A failure with the reference set is not final: the same placement is tried once more as the
  // entire part, and only the second status counts as an error.
  if (status != 0 && !refset.empty()) {
    progress_info("<ASSY_INFO> - Failed to add '%s' to assembly using ref set '%s' \n", file.c_str(),
                  refset.c_str());
    progress_info("<ASSY_INFO> : Code %d Message :- %s\n", status, fail_text(status).c_str());
    entire = true;
    status = UF_ASSEM_add_part_to_assembly(part, placed.c_str(), nullptr, component.c_str(), origin,
                                           checked, 0, &instance, &load);
  }
  if (status != 0) {
    progress_error("ERROR : Error adding part (%s), nodename (%s) to assembly %s\n", file.c_str(),
                   component.c_str(), receiving);
    progress_error("ERROR : Error code %d Message :- %s\n", status, fail_text(status).c_str());
    ++run_status.write_status;
  } else if (entire) {
    progress_write("INFO : Added part '%s', nodename (%s) to assembly '%s' using ref set 'Entire Part'\n",
                   file.c_str(), component.c_str(), receiving);
  } else {
    progress_write("INFO : Added part '%s', nodename (%s) to assembly '%s' using ref set '%s'\n",
                   file.c_str(), component.c_str(), receiving, refset.c_str());
  }
  *tag = instance;
  if (instance != 0) {
    if (write_options.write_attrs) {
      // The order of these steps matters: DITTO_ID is put on the gco entity before the entity's
      // attributes are written out. For ditto 7 the value is 7 ahead of the instance's write and
      // -7 ahead of the occurrence's write further down.
      const int irc = add_int_attribute_u(call.block, call.gco_id, 0, "DITTO_ID", call.gco_id);
      progress_debug("INFO : irc=%d, from adding inst (%d) attr DITTO_ID=%d\n", irc, instance,
                     call.gco_id);
      wr_entity_attrs_ug(call.block, call.gco_id, instance);
    }
    // Colour, blanking and the second set of attributes go on the occurrence, so without one they
    // are skipped and the instance tag is what the caller gets.
    const tag_t occ = occurrence_of(part, instance);
    if (occ != 0) {
      *tag = occ;
      if (write_options.write_attrs) {
        const int irc = add_int_attribute_u(call.block, call.gco_id, 0, "DITTO_ID", -call.gco_id);
        progress_debug("INFO : irc=%d, from adding part_occ (%d) attr DITTO_ID=%d * (-1)\n", irc,
                       occ, call.gco_id);
        wr_entity_attrs_ug(call.block, call.gco_id, occ);
      }
      int32_t scheme = 0, value = 0;
      if (get_colour_attr(call.block, call.gco_id, &scheme, &value) == 0) {
        int colour = value;
        // A negative value is used as the colour unmapped; only values from 0 upwards go through
        // the colour map.
        if (value >= 0) map_colour_ug(scheme, value, &colour);
        report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(occ, colour));
      }
      if (ps_bridge_options.mprops_code == 11295) {
        nx_load_status st;
        // The child is loaded before the call that applies properties to its occurrence.
        UF_ASSEM_ensure_child_loaded(occ, &st);
        apply_ditto_valprops(occ, call.block, call.gco_id);
      }
      if (call.block->slots[call.gco_id].header->visible == 'n') {
        report_uf_error("UF_OBJ_set_blank_status", UF_OBJ_set_blank_status(occ, 1));
        progress_write("INFO : ditto '%s' occ tag %d has been hidden in the assembly\n", file.c_str(),
                       occ);
      }
    }
  }
  // Runs after the occurrence has been dealt with, and also when adding the part failed, since it
  // depends only on whether the part is loaded.
  if (write_options.assy_close) {
    if (UF_PART_is_loaded(placed.c_str())) {
      if (diags) progress_debug("<ASSY_INFO> - detail '%s' is loaded\n", file.c_str());
      if (report_uf_error("UF_PART_close", UF_PART_close(UF_PART_ask_part_tag(placed.c_str()), 1, 1)) == 0)
        progress_info("<ASSY_INFO> - detail '%s' and any subcomponents closed OK\n", file.c_str());
      if (diags)
        progress_debug("<ASSY_INFO> - UF_PART_is_loaded returns %d\n", UF_PART_is_loaded(placed.c_str()));
      report_uf_error("UF_UNDO_delete_all_marks", UF_UNDO_delete_all_marks());
      if (diags)
        progress_debug("<ASSY_INFO> - UF_PART_is_loaded (after UNDO) returns %d\n",
                       UF_PART_is_loaded(placed.c_str()));
    } else if (diags) {
      progress_debug("<ASSY_INFO> - detail '%s' is NOT loaded\n", file.c_str());
    }
  }
  return status;
}

namespace {

// Passes exactly three doubles whatever the format uses; surplus ones are ignored. A format with
// %d or %s must therefore go to progress_debug directly.
void feat(const char* fmt, double a = 0, double b = 0, double c = 0) {
  if (write_options.feat_diags) progress_debug(fmt, a, b, c);
}

const char* kind_name(int kind) {
  // The position in the table is the transform type, so the order must agree with the tests on
  // kind further down: 1 and 2 make copies, 3 scales and 4 mirrors.
  static const char* names[] = {"UNKNOWN", "ROTATION", "TRANSLATION", "SCALE", "MIRROR"};
  return kind >= 0 && kind <= 4 ? names[kind] : names[0];
}

// The session's assembly options set for WAVE. 0 or the NX status.
int wave_options() {
  nx_assem_options o;
  if (int s = report_uf_error("Failure to ask assembly options for WAVE", UF_ASSEM_ask_assem_options(&o)))
    return s;
  // Options that already fit are left alone. Otherwise the structure just read is changed and
  // written back, so its other fields keep their values; the new settings are not restored here
  // afterwards.
  if (o.load_components == 1 && o.load_fully == 1 && o.load_wave_data == 1 && o.load_wave_parents == 2)
    return 0;
  o.load_components = o.load_fully = o.load_wave_data = 1;
  o.load_wave_parents = 2;
  return report_uf_error("Failure to set assembly options for WAVE", UF_ASSEM_set_assem_options(&o));
}

// The solid bodies of the part and of its components' occurrences.
std::vector<tag_t> part_solids(tag_t part) {
  // The part's own solids come first, then those of the root's children, one child after another.
  // wr_transformed_primitive_ug relies on this grouping when it matches solids to instances.
  std::vector<tag_t> out;
  collect_part_solid_bodies_ug(part, &out, -1, nullptr);
  if (const tag_t root = UF_ASSEM_ask_root_part_occ(part)) {
    tag_t* children = nullptr;
    const int n = UF_ASSEM_ask_part_occ_children(root, &children);
    for (int i = 0; i < n; ++i) collect_solid_bodies_ug(children[i], &out);
    UF_free(children);
  }
  return out;
}

// Compares by tag with a list taken before the addition, drops duplicates and blanked solids, and
// keeps the order of part_solids. A solid whose display properties cannot be read is kept.
std::vector<tag_t> new_solids(tag_t part, const std::vector<tag_t>& before) {
  std::vector<tag_t> out;
  for (tag_t t : part_solids(part)) {
    if (std::find(before.begin(), before.end(), t) != before.end()) continue;
    if (std::find(out.begin(), out.end(), t) != out.end()) continue;
    nx_obj_disp_props p;
    if (UF_OBJ_ask_display_properties(t, &p) == 0 && p.blank_status) continue;
    out.push_back(t);
  }
  return out;
}

// Common start: WAVE options, the current part displayed, the sub-part of the ditto at
// its scale and sign. 0, -1 (reported) or the NX status.
int start_operand(const char* part_name, int ditto_id, double scale, int sign, tag_t* part,
                  std::string* file, std::string* instance) {
  // Must run before the first part_solids call, as it supplies the part tag and puts that part on
  // display. Its outputs are complete only when it returns 0.
  if (int s = wave_options()) return s;
  *part = part_tag_of(part_name);
  if (*part == 0) {
    progress_error("ERROR : getting part tag for part %s\n", part_name);
    return -1;
  }
  if (int s = report_uf_error("Failure to set the displayed part", UF_PART_set_display_part(*part)))
    return s;
  const sub_part_entry* e = find_sub_part(ditto_id, scale, sign, instance);
  if (!e) {
    progress_error("ERROR : Ditto id %d not found in parts list\n", ditto_id);
    return -1;
  }
  *file = work_of_target_part_ug(e->file_name);
  progress_write("INFO : Adding part %s to part %s\n", e->file_name.c_str(), part_name);
  return 0;
}

// One component of `file` at origin with axes X, Y and its assembly-context transform.
int add_instance(tag_t part, const char* part_name, const std::string& file, const std::string& name,
                 const double origin[3], const double axes[6], tag_t* xform) {
  // Adds the entire part, with no reference set. The transform needs the occurrence, which exists
  // only once the component has been added; if creating the transform fails, the component stays
  // in the part.
  tag_t instance = 0;
  nx_load_status load;
  int s = report_uf_error("Failure to add part",
                          UF_ASSEM_add_part_to_assembly(part, file.c_str(), nullptr, name.c_str(),
                                                        origin, axes, 0, &instance, &load));
  if (s == 0) {
    const tag_t occ = occurrence_of(part, instance);
    s = report_uf_error("Failure to create xform entity",
                        UF_SO_create_xform_assy_ctxt(part, occ, 0, xform));
  }
  if (s != 0)
    progress_error("ERROR : Error adding part (%s), nodename (%s) to assembly %s\n", file.c_str(),
                   name.c_str(), part_name);
  return s;
}

// The WAVE-linked copy of body occurrence `occ` by xform, the occurrence blanked. 0 with
// *linked (0 when no link was made), or the status of asking the linked body.
int link_body(tag_t part, tag_t occ, tag_t xform, tag_t* linked) {
  *linked = 0;
  // The link is made from the prototype body, and the transform carries it to the place of this
  // component.
  const tag_t proto = UF_ASSEM_ask_prototype_of_occ(occ);
  if (write_options.feat_diags)
    progress_debug("<FEAT> : Creating linked body : solid occurrence %d solid prototype %d assy_ctxt_xform %d\n",
                   occ, proto, xform);
  tag_t feature = 0;
  const int s = UF_WAVE_create_linked_body(proto, xform, part, 1, &feature);
  if (write_options.feat_diags) report_uf_error("Failure to create linked body", s);
  // The occurrence is blanked whether or not the link was made, so it does not show on top of the
  // linked copy.
  report_uf_error("Failure to blank solid occurence", UF_OBJ_set_blank_status(occ, 1));
  // A failed link is not an error for the caller: the status is 0 and linked stays 0, which
  // callers use to leave the body out.
  if (s != 0 || feature == 0) return 0;
  if (int st = report_uf_error("Failure to ask linked solid", UF_MODL_ask_feat_body(feature, linked)))
    return st;
  if (write_options.feat_diags)
    progress_debug("<FEAT> : Linked body created tag %d feature %d solid occurrence %d\n", *linked,
                   feature, occ);
  return 0;
}

// Matrix and sign of a placement: the checked matrix, negated for a negative determinant.
int placement(const double t[12], double out[12], double* det, int* sign) {
  // The determinant is taken after the check, so it is 1 or -1 apart from rounding, and before the
  // negation, so it still shows the reflection. The negation leaves the translation in 9 to 11
  // alone.
  if (check_transform_ug(t, out) != 0) return -1;
  *det = det3(out);
  *sign = *det < 0 ? -1 : 1;
  if (*sign < 0)
    for (int k = 0; k < 9; ++k) out[k] = -out[k];
  return 0;
}

}  // namespace

// Returns 0 once the new solids have been worked through, even if no link could be made, so a
// caller has to look at the list as well as the status. On an error part way the bodies linked so
// far stay in the list.
int link_ditto_bodies_ug(const char* part_name, gco_block* block, int count, int ditto_id,
                         std::vector<tag_t>* bodies) {
  bodies->clear();
  if (write_options.feat_diags) progress_debug("<FEAT> : Current part = %s\n", part_name);
  const gco::ditto* d = ditto_at(block, count, ditto_id);
  double m[12], det = 1;
  int sign = 1;
  if (!d || placement(d->transform, m, &det, &sign) != 0) return -1;
  // Points into the checked matrix, whose last three values are the ditto's translation unchanged.
  const double* origin = m + 9;
  if (write_options.feat_diags) {
    progress_debug("<FEAT> : Ditto %d is an instance of detail %d at scale %g\n", ditto_id,
                   d->detail_id, d->scale * sign);
    feat("<FEAT> : Translation vector = %f %f %f\n", origin[0], origin[1], origin[2]);
    feat("<FEAT> : ditto_scale = %f, det = %f\n", d->scale, det);
  }
  tag_t part = 0;
  std::string file, instance;
  if (int s = start_operand(part_name, ditto_id, d->scale, sign, &part, &file, &instance)) return s;
  // Has to be taken before the component is added; otherwise its solids would count as old and
  // nothing would be linked.
  const std::vector<tag_t> before = part_solids(part);
  if (write_options.feat_diags) {
    progress_debug("<FEAT> : Calling UF_ASSEM_add_part_to_assembly\n");
    feat("<FEAT> : Translate[] = %f %f %f\n", origin[0], origin[1], origin[2]);
    // The fourth row printed is the translation.
    for (int r = 0; r < 4; ++r) feat("<FEAT> : tra[] =  %f  %f  %f \n", m[r * 3], m[r * 3 + 1], m[r * 3 + 2]);
  }
  tag_t xform = 0;
  if (int s = add_instance(part, part_name, file, instance, origin, m, &xform)) return s;
  const std::vector<tag_t> added = new_solids(part, before);
  if (added.empty()) {
    progress_error("ERROR : No solids added from part %s \n", file.c_str());
    return -1;
  }
  if (write_options.feat_diags) progress_debug("<FEAT> : %d bodies added\n", static_cast<int>(added.size()));
  for (tag_t occ : added) {
    tag_t linked = 0;
    if (int s = link_body(part, occ, xform, &linked)) return s;
    // Solids for which no link was made leave no entry.
    if (linked) bodies->push_back(linked);
  }
  if (write_options.feat_diags)
    progress_debug("<FEAT> : %d bodies remain after linking\n", static_cast<int>(bodies->size()));
  return 0;
}

// Applies a transform primitive to the sub-part of a ditto. Types 1 and 2 place repeated
// components and link their solids, types 3 and 4 import the part and scale or mirror its solids,
// and the resulting bodies are then united where possible. The list is filled only at the very
// end, so it is empty on any failure.
int wr_transformed_primitive_ug(const char* part_name, gco_block* block, int count, int ditto_id,
                                int transform_id, std::vector<tag_t>* bodies) {
  bodies->clear();
  const gco::ditto* d = ditto_at(block, count, ditto_id);
  const gco_slot* ts = transform_id >= 0 && transform_id < count ? &block->slots[transform_id] : nullptr;
  const auto* ps = live(ts) && ts->header->type == GCO_PSOL ? static_cast<const gco::psol*>(ts->record)
                                                            : nullptr;
  // The primitive is read as a ptransf only when the psol has the matching kind; otherwise the
  // pointer stays null and the call is refused.
  const auto* tr = ps && ps->kind == 29 ? static_cast<const gco::ptransf*>(ps->prim) : nullptr;
  if (!d || !tr) {
    progress_error("ERROR : gco id %d is not a transform primitive\n", transform_id);
    return -1;
  }
  const int kind = tr->transf_type;
  if (write_options.feat_diags) progress_debug("<FEAT> : Transform primitive type = %s\n", kind_name(kind));
  double M[12];
  double det = 1;
  int sign = 1;
  // For a mirror the matrix holds a point and two directions rather than a rotation, so it is
  // copied without the orthogonality check.
  if (kind == 4) {
    std::copy(tr->matrix, tr->matrix + 12, M);
  } else if (placement(tr->matrix, M, &det, &sign) != 0) {
    return -1;
  }
  double t[3];
  // The determinant is 1 or -1 here, so a reflected matrix turns the translation round; for a
  // mirror it stays 1.
  for (int k = 0; k < 3; ++k) t[k] = tr->matrix[9 + k] * det;
  if (write_options.feat_diags) {
    progress_debug("<FEAT> : Ditto %d is an instance of detail %d at scale %g\n", ditto_id,
                   d->detail_id, d->scale * sign);
    feat("<FEAT> : Translation vector = %f %f %f\n", t[0], t[1], t[2]);
    feat("<FEAT> : ditto_scale = %f, det = %f\n", d->scale, det);
  }
  tag_t part = 0;
  std::string file, instance;
  if (int s = start_operand(part_name, ditto_id, d->scale, sign, &part, &file, &instance)) return s;
  const std::vector<tag_t> before = part_solids(part);
  const bool copies = kind == 1 || kind == 2;
  // The count gives the copies beyond the first, so a count of 3 or -3 makes four instances. The
  // sign is used for the frame below.
  const int n = copies ? std::abs(tr->count) : 0;
  tag_t plane = 0;
  if (kind == 4) {
    double normal[3];
    // The first three values are a point on the mirror plane and the next two triples are
    // directions in it, so their cross product is the normal.
    cross(tr->matrix + 3, tr->matrix + 6, normal);
    const double len = std::sqrt(dot(normal, normal));
    if (len > 0)
      for (double& v : normal) v /= len;
    if (int s = report_uf_error("Failure to create mirror datum plane",
                                UF_MODL_create_fixed_dplane(tr->matrix, normal, &plane)))
      return s;
  }
  tag_t saved_wcs = 0;
  // The current csys is saved here because scaling moves the work csys. That happens only inside
  // the body loop, which has no return, so the single restore after the loop covers its exits.
  if (int s = report_uf_error("Failure to ask current csys", UF_CSYS_ask_wcs(&saved_wcs))) return s;
  // The primitive's frame: R by columns (first axis, second axis, their cross), origin O.
  double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, O[3] = {0, 0, 0};
  if (const gco::feature_info* fi = tr->feature) {
    const double* a = fi->direction;
    const double* b = fi->ref_direction;
    // Without two non-zero directions the frame stays the identity at the origin.
    if (dot(a, a) > 0 && dot(b, b) > 0) {
      double c[3];
      cross(a, b, c);
      // A negative count reverses the third axis, so a translation along it runs the other way:
      // (0, 0, 5) in the frame becomes -5 along the cross product.
      if (tr->count < 0)
        for (double& v : c) v = -v;
      for (int i = 0; i < 3; ++i) {
        R[i * 3] = a[i];
        R[i * 3 + 1] = b[i];
        R[i * 3 + 2] = c[i];
        O[i] = fi->location[i];
      }
    }
  }
  // First instance at the identity.
  const double zero[3] = {0, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
  std::vector<tag_t> xforms;
  // Scale and mirror change the solids themselves, so the part's geometry is imported; the copying
  // types work with components and links instead.
  if (!copies) {
    nx_import_part_modes modes;
    modes.layer_mode = 1;
    tag_t group = 0;
    if (int s = report_uf_error("Failure to import part",
                                UF_PART_import(file.c_str(), &modes, axes, zero, 1.0, &group))) {
      progress_error("ERROR : Error adding part (%s), nodename (%s) to assembly %s\n", file.c_str(),
                     instance.c_str(), part_name);
      return s;
    }
  } else {
    tag_t x = 0;
    if (int s = add_instance(part, part_name, file, instance, zero, axes, &x)) return s;
    // Transforms are stored in instance order, with the first instance at index 0, which the
    // linking loop uses to find the one for a solid.
    xforms.push_back(x);
  }
  if (write_options.feat_diags) {
    for (int r = 0; r < 3; ++r) feat("<FEAT> : Trasfc Rotation  %f, %f, %f\n", R[r * 3], R[r * 3 + 1], R[r * 3 + 2]);
    for (int r = 0; r < 3; ++r) feat("<FEAT> : Transform Rotation  %f, %f, %f\n", M[r * 3], M[r * 3 + 1], M[r * 3 + 2]);
    feat("<FEAT> : Trasfc translation %f, %f, %f\n", O[0], O[1], O[2]);
    feat("<FEAT> : Transform vector %f, %f, %f\n", t[0], t[1], t[2]);
  }
  // Further instances: p -> R M^k R^T (p - O) + R t_k + O.
  auto mul = [](const double a[9], const double b[9], double out[9]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
  };
  auto apply = [](const double a[9], const double v[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = a[r * 3] * v[0] + a[r * 3 + 1] * v[1] + a[r * 3 + 2] * v[2];
  };
  double Rt[9];
  // The transpose undoes R when the frame's axes are perpendicular unit vectors.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Rt[r * 3 + c] = R[c * 3 + r];
  // Start values for the running power and translation. Each pass multiplies by M once more, and
  // from the second pass the translation becomes M t + t: with M the identity and t = (10, 0, 0),
  // the third copy lies at (30, 0, 0).
  double Mk[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, tk[3] = {t[0], t[1], t[2]};
  for (int k = 1; k <= n; ++k) {
    double next[9];
    mul(Mk, M, next);
    std::copy(next, next + 9, Mk);
    if (k > 1) {
      double mt[3];
      apply(M, tk, mt);
      for (int i = 0; i < 3; ++i) tk[i] = mt[i] + t[i];
    }
    double MkRt[9], A[9];
    // The product reads from right to left: into the primitive's frame, turn k times, and back
    // out.
    mul(Mk, Rt, MkRt);
    mul(R, MkRt, A);
    double AO[3], Rtk[3], origin[3];
    apply(A, O, AO);
    apply(R, tk, Rtk);
    // This is the formula above with p = 0, that is, the place to which the part's own origin
    // moves.
    for (int i = 0; i < 3; ++i) origin[i] = -AO[i] + Rtk[i] + O[i];
    // The first two columns of A, the images of the X and Y axes; the third axis follows from
    // them.
    const double inst_axes[6] = {A[0], A[3], A[6], A[1], A[4], A[7]};
    if (write_options.feat_diags) {
      for (int r = 0; r < 3; ++r)
        progress_debug("<FEAT> : Instance %d Stage 2 Rotation %f, %f, %f\n", k, MkRt[r * 3],
                       MkRt[r * 3 + 1], MkRt[r * 3 + 2]);
      progress_debug("<FEAT> : Instance %d Stage 2 Translation %f, %f, %f\n", k, Rtk[0], Rtk[1], Rtk[2]);
      progress_debug("<FEAT> : Adding instance %d Translate[] = %f %f %f\n", k, origin[0], origin[1],
                     origin[2]);
      for (int r = 0; r < 3; ++r) feat("<FEAT> : CSYS[] =  %f  %f  %f \n", A[r], A[3 + r], A[6 + r]);
      tag_t csys = 0;
      // With diagnostics on, a csys is created for each copy as well, and its status is not used.
      create_csys_ug(origin, A, &csys);
    }
    tag_t x = 0;
    if (add_instance(part, part_name, file, instance, origin, inst_axes, &x) != 0) break;
    xforms.push_back(x);
  }
  std::vector<tag_t> found = new_solids(part, before);
  if (found.empty()) {
    progress_error("ERROR : No solids added from part %s \n", file.c_str());
    return -1;
  }
  const int instances = n + 1;
  // Solids are shared out evenly by whole division: 8 solids from 4 instances give 2 each.
  const int per_instance = static_cast<int>(found.size()) / instances;
  if (write_options.feat_diags) {
    for (tag_t b : found) progress_debug("<FEAT> : Solid found %d \n", b);
    progress_debug("<FEAT> : %d bodies added from %d instances - %d bodies per instance\n",
                   static_cast<int>(found.size()), instances, per_instance);
  }
  // Fewer solids than instances give 0 here, which must not reach the division in the loop below.
  if (per_instance == 0) {
    progress_error("ERROR : %d solids added from part %s for %d instances\n",
                   static_cast<int>(found.size()), file.c_str(), instances);
    return -1;
  }
  const double s = tr->factor;
  // The scale centre is found by dividing by 1 - s, so a factor of 1 has to be refused beforehand.
  if (kind == 3 && std::fabs(1.0 - s) < 1e-12) {
    progress_error("ERROR : Scale transform of part %s has a scale of 1\n", file.c_str());
    return -1;
  }
  // A mirror needs two places per solid: originals fill the first half and mirrored bodies the
  // second. Places not filled stay 0 and are removed after the loop.
  std::vector<tag_t> list(found.size() * (kind == 4 ? 2 : 1), 0);
  int status = 0;
  for (size_t i = 0; i < found.size() && status == 0; ++i) {
    tag_t b = found[i];
    if (copies) {
      // With 2 solids per instance, solids 0 and 1 use the first transform, and 2 and 3 the
      // second. A remainder could lead past the last one, as with solid 8 of 9 for 4 instances,
      // and the test below stops there.
      const size_t x = i / static_cast<size_t>(per_instance);
      tag_t linked = 0;
      if (x >= xforms.size()) break;
      status = link_body(part, b, xforms[x], &linked);
      list[i] = linked;
      continue;
    }
    // For a mirror the original stays in the result beside its image; for a scale this entry is
    // replaced by the body of the scale feature.
    list[i] = b;
    if (kind == 3) {
      const std::string text = feature_expression_string(tr->factor_exp, s);
      // All solids are scaled about the same point, so the work csys is moved only once, for the
      // first of them.
      if (i == 0) {
        double Rtv[3], centre[3];
        apply(R, t, Rtv);
        // The centre is the point that scaling by s and then moving by t leaves in place, c = t /
        // (1 - s). With s = 0.5 and t = 10 it is 20, and 0.5 * 20 + 10 is 20 again.
        for (int k = 0; k < 3; ++k) centre[k] = O[k] + Rtv[k] / (1.0 - s);
        tag_t csys = 0;
        if ((status = create_csys_ug(centre, R, &csys)) != 0) break;
        if ((status = report_uf_error("Failure to change to new csys", UF_CSYS_set_wcs(csys))) != 0) break;
      }
      tag_t feature = 0;
      status = report_uf_error("Failure to create uniform scale",
                               UF_MODL_create_uniform_scale(b, NXK_SCALE_ABOUT_WCS, text.c_str(), &feature));
      if (status == 0)
        status = report_uf_error("Failure to ask body for scale feature", UF_MODL_ask_feat_body(feature, &list[i]));
      if (status == 0 && write_options.feat_diags)
        progress_debug("<FEAT> : Scaled body created tag %d feature %d\n", list[i], feature);
    } else if (kind == 4) {
      tag_t feature = 0;
      status = report_uf_error("Failure to create mirror body", UF_MODL_create_mirror_body(b, plane, &feature));
      // The image goes to the second half, at the same offset as its original.
      if (status == 0)
        status = report_uf_error("Failure to ask body for mirror feature",
                                 UF_MODL_ask_feat_body(feature, &list[found.size() + i]));
      if (status == 0 && write_options.feat_diags)
        progress_debug("<FEAT> : Mirrored body created tag %d feature %d\n", list[found.size() + i], feature);
    }
  }
  // Runs whatever the status, so a failed scale does not leave the work csys displaced. Its own
  // failure is reported but not returned.
  report_uf_error("Failure to change to original csys", UF_CSYS_set_wcs(saved_wcs));
  if (status != 0) return status;
  list.erase(std::remove(list.begin(), list.end(), tag_t(0)), list.end());
  if (write_options.feat_diags)
    progress_debug("<FEAT> : %d bodies remain after linking\n", static_cast<int>(list.size()));
  const size_t before_union = list.size();
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size();) {
      // On success the second body has become part of the first and its entry is removed, so j
      // already points at the next one. A refused union is normal for bodies that do not meet, and
      // both stay in the list.
      if (UF_MODL_unite_bodies(list[i], list[j]) == 0)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
      else
        ++j;
    }
  if (write_options.feat_diags && list.size() != before_union)
    progress_debug("<FEAT> : Transform implicit union leaves %d bodies from %d bodies\n",
                   static_cast<int>(list.size()), static_cast<int>(before_union));
  *bodies = list;
  // An empty result, such as when no solid could be linked, is returned as a failure.
  return bodies->empty() ? -1 : 0;
}
