// Scales and mirrors: transforms of a whole body.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

// True means the caller must refuse the feature. Valid slots run from 0 to capacity - 1, so with
// 10 slots next = 9 still fits and next = 10 does not. Both readers ask this before creating the
// primitive, so a refusal leaves no record to release.
bool no_room(int next, int capacity) {
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

// The translation of a scale by s about NX point `point`, when it is one.
void scale_about_point(tag_t point, double s, double matrix[12]) {
  int type = 0, subtype = 0;
  // A failed query or a tag that is not a point leaves the matrix as it was, so the scale keeps
  // the centre it already had: the origin, if nothing was set before.
  if (report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(point, &type, &subtype)) ||
      type != UF_point_type)
    return;
  progress_debug("<FEAT> - Tag %d is type %d, %d\n", static_cast<int>(point), type, subtype);
  double xyz[3];
  if (report_uf_error("Failure from UF_CURVE_ask_point_data", UF_CURVE_ask_point_data(point, xyz))) return;
  progress_debug("<FEAT> - Pt (tag %d) - xyz (%f %f %f)\n", static_cast<int>(point), xyz[0], xyz[1], xyz[2]);
  // A scale about c maps p to s*p + (1 - s)*c, which leaves c in place. With s = 2 and c.x = 10
  // the entry is -10, and 2*10 - 10 gives 10 again. The entries are assigned, not added, so a
  // second call replaces the first centre.
  for (int i = 0; i < 3; ++i) matrix[9 + i] = (1.0 - s) * xyz[i];
}

// Entries 0 to 8 are the three axis rows and 9 to 11 the translation.
constexpr double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

}  // namespace

// Turns a uniform scale into one transform primitive; the other scale types are refused. The
// factor comes from the feature's parameters, its text from the first expression, and the centre
// from the scale's point or a smart point among the references.
int process_scale_feature(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                          int capacity) {
  int type = 0;
  tag_t point = 0, direction = 0, csys = 0;
  // Null from the start, so that release works on defined pointers when NX fills fewer than three
  // strings or fails.
  char* factors[3] = {nullptr, nullptr, nullptr};
  auto release = [&factors] {
    for (char*& f : factors) UF_free(f), f = nullptr;
  };
  if (UF_MODL_ask_scale(tag, &type, &point, &direction, &csys, factors)) {
    progress_debug("<FEAT> - Error obtaining SCALE parameters for entity %d\n", static_cast<int>(tag));
    release();
    return feature_refusal(feat, index);
  }
  auto factor_line = [&factors](int i) {
    progress_debug("<FEAT> -   factor[%d] = '%s'\n", i, factors[i] ? factors[i] : "");
  };
  if (type != 0) {
    const char* word = type == 1 ? "AXISYMMETRIC" : type == 2 ? "GENERAL" : "UNKNOWN";
    if (feature_trace_on()) {
      progress_debug("<FEAT> -   Scale = %d (%s)\n", type, word);
      // Axisymmetric scales list two factors, general ones three, and an unknown type none.
      for (int i = 0; i < (type == 1 ? 2 : type == 2 ? 3 : 0); ++i) factor_line(i);
    }
    progress_debug("<FEAT> - Error - Unsupported scale type\n");
    release();
    return feature_refusal(feat, index);
  }
  if (feature_trace_on()) {
    progress_debug("<FEAT> -   Scale = %d (UNIFORM)\n", type);
    factor_line(0);
    progress_debug("<FEAT> - so_point = %d\n", static_cast<int>(point));
    progress_debug("<FEAT> - so_dir = %d\n", static_cast<int>(direction));
    progress_debug("<FEAT> - so_csys = %d\n", static_cast<int>(csys));
    progress_debug("<FEAT> - factor = %d\n", static_cast<int>(csys));
  }
  // The factor string must be evaluated before release frees it; from here on only the number s is
  // used.
  const double s = evaluate_parameter_expression(factors[0]);
  release();
  std::string scale_text;
  int n_exps = 0;
  tag_t* exps = nullptr;
  // The result is not tested: if the call sets nothing, n_exps stays 0 and the text is made from s
  // below.
  UF_MODL_ask_exps_of_feature(tag, &n_exps, &exps);
  if (feature_trace_on()) progress_debug("<FEAT> -   num_exps = %d\n", n_exps);
  if (n_exps < 1 || !exps) {
    char buf[64];
    // "%g" keeps six significant digits, so 1.2345678 becomes "1.23457" while the primitive still
    // gets the full s as its number.
    std::snprintf(buf, sizeof buf, "%g", s);
    scale_text = buf;
    if (feature_trace_on())
      progress_debug("<FEAT> -     NO exp[0] (x scale) ASSUME string = %s value = %f\n", scale_text.c_str(), s);
  } else {
    char* text = nullptr;
    report_uf_error("Failure to ask expression 0 string", UF_MODL_ask_exp_tag_string(exps[0], &text));
    scale_text = text ? text : "";
    UF_free(text);
    double value = 0;
    report_uf_error("Failure to ask expression 0 value", UF_MODL_ask_exp_tag_value(exps[0], &value));
    // A mismatch is only reported. The primitive keeps s as its value and the expression's string
    // as its text.
    if (std::fabs(value - s) > 1e-5)
      progress_error("<ERROR> -     exp[0] (x scale) string = %s value = %f != %f \n", scale_text.c_str(), value, s);
    else if (feature_trace_on())
      progress_debug("<FEAT> -     exp[0] (x scale) string = %s value = %f\n", scale_text.c_str(), value);
  }
  UF_free(exps);
  double matrix[12];
  for (int i = 0; i < 12; ++i) matrix[i] = kIdentity[i];
  if (point) scale_about_point(point, s, matrix);
  int status = 0;
  // In single_feature_mode no references are asked, so the centre can come only from the scale's
  // own point.
  if (!single_feature_mode) {
    read_suppression list;
    feature_refs refs;
    status = suppress_and_ask_refs(feat, index, false, &list, &refs);
    for (size_t i = 0; i < refs.tags.size(); ++i) {
      if (feature_trace_on())
        progress_debug("<FEAT> - ref_parents[%d] = %d\n", static_cast<int>(i), static_cast<int>(refs.tags[i]));
      // A smart point reference overrides the centre set from the scale's own point, and with
      // several readable ones the last wins.
      if (classify_parent_string(refs.names[i].c_str()) == PARENT_SMART_POINT) scale_about_point(refs.tags[i], s, matrix);
    }
    // Runs before the slot check, so that a refusal there cannot skip the restore. A nonzero
    // result replaces the earlier status; zero leaves it standing.
    if (int st = restore_after_read(feat, index, &list)) status = st;
  }
  if (no_room(*next_gco_id, capacity)) return feature_refusal(feat, index);
  gco::feature_info* info = create_feature_info(-1);
  // The factor is passed beside the matrix and not multiplied into it: the axis rows stay identity
  // and only the translation depends on s.
  gco::ptransf* t = create_ptransf(2600, info, 3, 1, "1", s, scale_text.c_str(), matrix);
  free_feature_info(&info);
  append_feature_prim("transform (scale)", tag, layer, index, feat, 29, t, slots, next_gco_id);
  return status;
}

namespace {

// The mirror plane reference `plane`: its slot found again (marked 'g'), else read into a
// new slot. The slot's index, -1 when it cannot be read.
int mirror_plane_slot(tag_t plane, int layer, gco_slot* slots, int* next_gco_id, int capacity) {
  // Only slots below *next_gco_id are searched, the ones already filled. Reuse keeps two mirrors
  // about one plane from storing it twice.
  const int found = find_plane_slot(plane, slots, *next_gco_id);
  if (found >= 0) {
    progress_debug("<FEAT> -     plane_id (%d) already read (gco id = %d)\n", static_cast<int>(plane), found);
    slots[found].header->subordinate = 'g';
    return found;
  }
  // The tests below run left to right, so the slot's record is looked at only once its index is
  // known to be in range. With 10 slots a plane may go into slot 8, leaving 9 for the primitive,
  // but not into slot 9.
  gco_slot& s = slots[*next_gco_id];
  // The primitive needs the slot after the plane's.
  if (*next_gco_id + 1 >= capacity || s.record || read_plane_ug(plane, &s) != 0) {
    progress_debug("<FEAT> - ERROR - reading mirror plane entity (plane - ug tag %d)\n", static_cast<int>(plane));
    return -1;
  }
  nx_obj_disp_props props;
  // If the display query fails, the plane counts as not blanked.
  const bool blanked = UF_OBJ_ask_display_properties(plane, &props) == 0 && props.blank_status == 1;
  s.header = create_entity_header(600, GCO_PLANE, layer, 'm', 'y', blanked ? 'n' : 'y', 'g');
  // The plane's id is its negated NX tag: tag 1234 gives -1234.
  s.id = -static_cast<int>(plane);
  // Returns the plane's slot and moves the counter past it. The failure path above leaves the
  // counter alone.
  return (*next_gco_id)++;
}

}  // namespace

// Finds the mirror plane among the feature's references, makes sure it has a slot, and then
// appends a transform primitive built from that plane's record. The plane therefore always sits in
// a lower slot than the primitive.
int process_mirror_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                           int* next_gco_id, int capacity) {
  tag_t* tags = nullptr;
  char** names = nullptr;
  int n = 0;
  if (UF_MODL_ask_references_of_features(&tag, 1, &tags, &names, &n)) {
    progress_debug("<FEAT> - Error obtaining MIRROR parameters for entity %d\n", static_cast<int>(tag));
    UF_free(tags);
    UF_free_string_array(n, names);
    return feature_refusal(feat, index);
  }
  read_suppression list;
  // From here to restore_after_read there must be no early return, or the suppression would stay
  // in force.
  if (!single_feature_mode) suppress_for_read(feat, index, &list);
  int plane_slot = -1;
  for (int i = 0; i < n; ++i) {
    if (feature_trace_on())
      progress_debug("<FEAT> - ref_parents[%d] = %d, name '%s\n", i, static_cast<int>(tags[i]), names[i] ? names[i] : "");
    if (classify_parent_string(names[i]) != PARENT_MIRROR_PLANE) continue;
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(tags[i], &type, &subtype) != 0 ||
        (type != UF_plane_type && type != UF_datum_plane_type))
      continue;
    progress_debug("<FEAT> - Tag %d is type %d, %d\n", static_cast<int>(tags[i]), type, subtype);
    // The loop does not stop at a match, so the last accepted plane reference decides the result.
    plane_slot = mirror_plane_slot(tags[i], layer, slots, next_gco_id, capacity);
  }
  UF_free(tags);
  UF_free_string_array(n, names);
  int status = 0;
  if (!single_feature_mode) status = restore_after_read(feat, index, &list);
  const auto* plane = plane_slot >= 0 ? static_cast<const gco::plane*>(slots[plane_slot].record) : nullptr;
  // The slot check is needed here as well, since a plane found again was returned without any look
  // at the capacity.
  if (!plane || no_room(*next_gco_id, capacity)) {
    // Identity rows would keep the body unmirrored while the history says it was.
    progress_debug("<FEAT> - Error obtaining MIRROR parameters for entity %d\n", static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  // Unlike the scale's matrix, this one holds the plane itself: origin, u direction, v direction,
  // then three zeros. A plane at z = 5 along x and y gives 0 0 5, 1 0 0, 0 1 0, 0 0 0.
  double matrix[12] = {};
  for (int i = 0; i < 3; ++i) {
    matrix[i] = plane->org[i];
    matrix[3 + i] = plane->uvec[i];
    matrix[6 + i] = plane->vvec[i];
  }
  char one[32];
  std::snprintf(one, sizeof one, "%f", 1.0);
  gco::feature_info* info = create_feature_info(-1);
  gco::ptransf* t = create_ptransf(2600, info, 4, 1, "1", 1.0, one, matrix);
  free_feature_info(&info);
  append_feature_prim("transform (mirror)", tag, layer, index, feat, 29, t, slots, next_gco_id);
  if (!single_feature_mode && feat) {
    tag_t meta = 0;
    // The search starts at this feature's own index and stops at the first entry with the child's
    // tag. Marking that entry FEAT_NOPROCESS records that this primitive already covers it; a
    // child not in the list changes nothing.
    if (find_meta_child_feature(tag, &meta) == 1)
      for (int j = index; j < count; ++j)
        if (feat[j].ug_tag == meta) {
          feat[j].ftype_id = FEAT_NOPROCESS;
          progress_debug("<FEAT> - Feature '%s' is incoroprated into MIRROR operation\n", feat[j].fname);
          break;
        }
  }
  return status;
}
