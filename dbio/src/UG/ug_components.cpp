// Dittos as components, and CSG operands from sub-parts as WAVE-linked, imported, scaled or
// mirrored bodies.
#include "dbio/src/UG/ug_components.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dbio/src/UG/ug_attributes.h"
#include "dbio/src/UG/ug_colours.h"
#include "dbio/src/UG/ug_csys.h"
#include "dbio/src/UG/ug_expressions.h"
#include "dbio/src/UG/ug_later.h"
#include "dbio/src/UG/ug_mass_props.h"
#include "dbio/src/UG/ug_report.h"
#include "dbio/src/UG/ug_sub_parts.h"
#include "dbio/src/UG/ug_write_state.h"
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

// Places one ditto of the GCO block as a component of an NX assembly, using the sub-part already
// listed for its detail, scale and handedness. write_ditto_component_ug takes the rotation from
// check_transform_ug, looks the sub-part up, adds it to the receiving part, and then puts
// attributes, colour and visibility on the occurrence. NX receives a pure right-handed rotation:
// scale and mirroring are carried by the choice of sub-part. Failures are logged and mostly
// counted in run_status.write_status, which the whole run shares. The receiving part must already
// be loaded.
constexpr size_t kComponentNameLimit = 384;

double det3(const double m[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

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
  if (n < 1e-6) return false;
  const double sense = dot(out, old) > 0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) out[i] *= sense / n;
  return true;
}

bool live(const gco_slot* s) { return s && s->id >= 0 && s->header; }

// Null for an id out of range, an unused slot or an entity that is not a ditto, so callers need
// only this one test.
const gco::ditto* ditto_at(gco_block* block, int count, int id) {
  if (!block || !block->slots || id < 0 || id >= count || id >= block->capacity) return nullptr;
  const gco_slot* s = &block->slots[id];
  return live(s) && s->header->type == GCO_DITTO ? static_cast<const gco::ditto*>(s->record)
                                                 : nullptr;
}

// Looks at the direct members only: one ditto among them is enough to make the detail a
// sub-assembly. Member ids outside the block are skipped.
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
  tag_t t = UF_PART_ask_part_tag(name);
  const std::string n = name;
  // The length is tested first because compare() throws when its start lies beyond the end. A name
  // that already ends in ".prt" is not tried a second time.
  if (t == 0 && (n.size() < 4 || n.compare(n.size() - 4, 4, ".prt") != 0))
    t = UF_PART_ask_part_tag((n + ".prt").c_str());
  return t;
}

std::string fail_text(int status) {
  char buf[NXK_TEXT_BUFSIZE];
  return uf_fail_text(status, buf);
}

// The occurrence of an instance of `part` in the part's own tree.
tag_t occurrence_of(tag_t part, tag_t instance) {
  return UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(part), instance);
}

}  // namespace

// Turns the 3x3 part into exactly orthonormal columns and carries the translation, elements 9 to
// 11, through unchanged. Lengths are dropped, so a uniform scale of 2 comes out as the identity;
// handedness is kept. On failure out holds a plain copy of t, since the new columns are stored
// only once all three exist.
int check_transform_ug(const double t[12], double out[12]) {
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
  // The third axis is built from the first two, then the first from the second and third, then the
  // second from the two new ones. Each new axis is thus square to those already fixed. Zero or
  // parallel columns make rebuild fail.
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
  // A failure here is logged and the work goes on, since the part is also passed to NX by its tag.
  if (UF_PART_set_display_part(part) != 0) progress_error("ERROR : Error setting the displayed part\n");
  const gco::ditto* d = ditto_at(call.block, call.count, call.gco_id);
  double checked[12];
  if (!d || check_transform_ug(d->transform, checked) != 0) {
    ++run_status.write_status;
    return -1;
  }
  double enclosing[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (call.transform)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) enclosing[r * 3 + c] = call.transform->m[r][c];
  const double enclosing_det = det3(enclosing);
  // Two mirrorings cancel: s1 is the handedness of the enclosing transform, s2 that of the ditto
  // itself, and only their product selects a mirrored sub-part.
  const int s1 = enclosing_det < 0 ? -1 : 1;
  const int s2 = det3(d->transform) < 0 ? -1 : 1;
  const int sign = s1 * s2;
  // Negating all nine elements of a left-handed matrix makes it right-handed. A mirror in z,
  // diag(1,1,-1), becomes diag(-1,-1,1), a half turn about z, and the sign passed to find_sub_part
  // stands for the rest.
  if (s2 == -1)
    for (int k = 0; k < 9; ++k) checked[k] = -checked[k];
  double origin[3];
  // The enclosing determinant carries its sign into the translation: with a determinant of -1 and
  // a scale of 2, an offset of 5 becomes -10.
  for (int k = 0; k < 3; ++k) origin[k] = d->transform[9 + k] * call.scale * enclosing_det;
  if (diags) {
    progress_write("Ditto %d is an instance of detail %d at scale %g\n", call.gco_id, d->detail_id,
                   d->scale * call.scale * sign);
    progress_write("Translation vector = %f %f %f\n", origin[0], origin[1], origin[2]);
    progress_write("ditto_scale = %f, det = %f\n", call.scale, enclosing_det);
  }
  const bool nested = detail_holds_dittos(call.block, call.count, d->detail_id);
  std::string component;
  const sub_part_entry* e = find_sub_part(call.gco_id, d->scale * call.scale, sign, &component);
  if (!e) {
    progress_error("ERROR : Error - Ditto id %d not found in parts list\n", call.gco_id);
    return -1;
  }
  // An overlong component name loses characters from the front, so the last 384, which tell nested
  // names apart, are kept.
  if (component.size() > kComponentNameLimit)
    component = component.substr(component.size() - kComponentNameLimit);
  const std::string& file = e->file_name;
  if (diags) {
    progress_debug("   <DIAGS> - calling UF_ASSEM_add_part_to_assembly\n");
    progress_debug("             translate[] = %f %f %f\n", origin[0], origin[1], origin[2]);
    progress_debug("             tra[] = \n");
    for (int r = 0; r < 3; ++r)
      progress_debug(" %f  %f  %f \n", checked[r * 3], checked[r * 3 + 1], checked[r * 3 + 2]);
    progress_debug(" %f  %f  %f \n", origin[0], origin[1], origin[2]);
    if (write_options.assy_close)
      progress_debug(UF_PART_is_loaded(file.c_str()) ? "<ASSY_INFO> - Adding detail '%s' (loaded)\n"
                                                     : "<ASSY_INFO> - Adding detail '%s' (NOT loaded)\n",
                     file.c_str());
  }
  // A detail that holds dittos itself is added as the entire part; the chosen reference set is
  // used only for details without them.
  const std::string refset = nested ? std::string() : write_options.assy_ref_set;
  tag_t instance = 0;
  nx_load_status load;
  int status = UF_ASSEM_add_part_to_assembly(part, file.c_str(), refset.empty() ? nullptr : refset.c_str(),
                                             component.c_str(), origin, checked, 0, &instance, &load);
  bool entire = refset.empty();
  // A part may lack the reference set, so a failed add is tried once more with the entire part.
  // `entire` records which of the two the success message has to name.
  if (status != 0 && !refset.empty()) {
    progress_info("<ASSY_INFO> - Failed to add '%s' to assembly using ref set '%s' \n", file.c_str(),
                  refset.c_str());
    progress_info("<ASSY_INFO> : Code %d Message :- %s\n", status, fail_text(status).c_str());
    entire = true;
    status = UF_ASSEM_add_part_to_assembly(part, file.c_str(), nullptr, component.c_str(), origin,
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
      // The attribute is set on the GCO entity and then written out twice, positive for the
      // instance and negative for the occurrence: ditto 12 gives 12 and -12. Each value must be
      // set just before its own write.
      const int irc = add_int_attribute_u(call.block, call.gco_id, 0, "DITTO_ID", call.gco_id);
      progress_debug("INFO : irc=%d, from adding inst (%d) attr DITTO_ID=%d\n", irc, instance,
                     call.gco_id);
      wr_entity_attrs_ug(call.block, call.gco_id, instance);
    }
    // The returned tag changes from the instance to its occurrence when there is one, because
    // colour and blank status are applied to the occurrence.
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
        if (value >= 0) map_colour_ug(scheme, value, &colour);
        report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(occ, colour));
      }
      if (ps_bridge_options.mprops_code == 11295) {
        // The component's part is loaded before the validation properties are applied to its
        // occurrence.
        nx_load_status st;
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
  // The detail is closed even when adding it failed. A later ditto of the same detail may
  // therefore find its part not loaded.
  if (write_options.assy_close) {
    if (UF_PART_is_loaded(file.c_str())) {
      if (diags) progress_debug("<ASSY_INFO> - detail '%s' is loaded\n", file.c_str());
      if (report_uf_error("UF_PART_close", UF_PART_close(UF_PART_ask_part_tag(file.c_str()), 1, 1)) == 0)
        progress_info("<ASSY_INFO> - detail '%s' and any subcomponents closed OK\n", file.c_str());
      if (diags)
        progress_debug("<ASSY_INFO> - UF_PART_is_loaded returns %d\n", UF_PART_is_loaded(file.c_str()));
      report_uf_error("UF_UNDO_delete_all_marks", UF_UNDO_delete_all_marks());
      if (diags)
        progress_debug("<ASSY_INFO> - UF_PART_is_loaded (after UNDO) returns %d\n",
                       UF_PART_is_loaded(file.c_str()));
    } else if (diags) {
      progress_debug("<ASSY_INFO> - detail '%s' is NOT loaded\n", file.c_str());
    }
  }
  return status;
}
