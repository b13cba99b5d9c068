// Grooves and holes: features cut into a face of the body.
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/datum_planes.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

// One dimension: the text NX gave (null when none) and its value.
struct dim {
  // NX allocates the string through &text and the destructor frees it on every return path.
  // Copying a dim would free the same string twice, so hand it on by reference or pointer.
  char* text = nullptr;
  double value = 0.0;
  ~dim() { UF_free(text); }
  // Needs the parameter query to have run first. A null text gives 0.0, so a dimension the feature
  // type does not have ends up as zero.
  void eval() { value = text ? evaluate_parameter_expression(text) : 0.0; }
  std::string stored() const { return text_or_zero(text); }
};

// Dimensions without a text are left out of the trace, which keeps a zero that NX never gave from
// looking like a real value.
void trace_dim(const char* label, const dim& d) {
  if (feature_trace_on() && d.text) progress_debug("<FEAT> -   - %s = %s Value %f\n", label, d.text, d.value);
}

// Room for the primitive; the refusal code when there is none.
bool no_room(int next, int capacity) {
  // next is the index the primitive would take, so with a capacity of 10 an index of 9 passes and
  // 10 is refused.
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

}  // namespace

// The type string picks a variant, the variant picks the NX query, and the evaluated texts, the
// placement face and the location go into one pgrve record that is appended at *next_gco_id. An
// unknown type returns a plain -1, while later failures return what feature_refusal gives for this
// feature.
int process_groove_feature(tag_t tag, int layer, int index, feat_struc* feat, int, const double dir_x[3],
                           const double location[3], gco_slot* slots, int* next_gco_id, int capacity) {
  char* type = nullptr;
  report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(tag, &type));
  // The text is copied before UF_free so that the comparisons and the error messages below can
  // still use it.
  const std::string t = type ? type : "";
  UF_free(type);
  int variant = 0;
  if (t == "RECT_GROOVE") variant = 1;
  else if (t == "BALL_END_GROOVE") variant = 2;
  else if (t == "U_GROOVE") variant = 3;
  if (!variant) {
    progress_debug("<FEAT> - ERROR - unrecognised groove type '%s'\n", t.c_str());
    return -1;
  }
  dim diam, width, radius;
  int st = 0;
  // Only the U groove query fills radius. For the other two its text stays null and its value 0.0,
  // and those go to create_pgrve as they are.
  if (variant == 1) st = UF_MODL_ask_rect_groove_parms(tag, 1, &diam.text, &width.text);
  else if (variant == 2) st = UF_MODL_ask_ball_groove_parms(tag, 1, &diam.text, &width.text);
  else st = UF_MODL_ask_u_groove_parms(tag, 1, &diam.text, &width.text, &radius.text);
  if (st) {
    progress_debug("<FEAT> - Error obtaining GROOVE (type '%s') parameters for entity %d\n", t.c_str(),
                   static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  diam.eval();
  width.eval();
  if (variant == 3) radius.eval();
  if (feature_trace_on())
    progress_debug(variant == 1 ? "<FEAT> -   Groove (Rectangular)\n"
                                : variant == 2 ? "<FEAT> -   Groove (Ball End)\n" : "<FEAT> -   Groove (U)\n");
  trace_dim("Diam", diam);
  trace_dim("Width", width);
  if (variant == 3) trace_dim("U_radius", radius);

  std::vector<int> faces, flags;
  if (!single_feature_mode) {
    // The list filled by suppress_and_ask_refs is what restore_after_read needs at the end of this
    // block. A return added between the two calls would leave the model without that restore.
    read_suppression list;
    feature_refs refs;
    suppress_and_ask_refs(feat, index, true, &list, &refs);
    if (feature_trace_on()) progress_debug("<FEAT> - num_ref_parents = %d\n", static_cast<int>(refs.tags.size()));
    if (!refs.tags.empty()) {
      const std::vector<const char*> names = refs.name_ptrs();
      int n = 0, id = -1, found = 0;
      read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                            refs.tags.data(), PARENT_PLACEMENT_FACE, 1, &n, &id, &found);
      // faces and flags run in parallel: entry i of flags is the found value for face i, so both
      // must be pushed together. An id still at -1 means that no placement face was obtained.
      if (id != -1) faces.push_back(id), flags.push_back(found);
    }
    if (feature_trace_on()) progress_debug("<FEAT> -   num_parent_faces = %d\n", static_cast<int>(faces.size()));
    restore_after_read(feat, index, &list);
  }
  // In single feature mode the references are not asked for at all, so an empty face list is
  // expected there and is no reason to refuse. The room test comes after the face read because
  // that read is given next_gco_id and may have used up slots.
  if ((faces.empty() && !single_feature_mode) || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get face details for groove\n");
    return feature_refusal(feat, index);
  }
  if (feature_trace_on())
    for (int f : faces) progress_debug("<FEAT> -   parent_face_id (gco id) = %d\n", f);
  // info is needed only while create_pgrve builds the record and is released straight afterwards.
  gco::feature_info* info = make_feature_info(faces, flags, {}, location, dir_x);
  gco::pgrve* g = create_pgrve(2600, info, variant, diam.value, diam.stored().c_str(), width.value,
                               width.stored().c_str(), radius.value, radius.stored().c_str());
  free_feature_info(&info);
  append_feature_prim("groove", tag, layer, index, feat, 18, g, slots, next_gco_id);
  return 0;
}

namespace {

// The plane of the feature's first DATUM_PLANE parent, found or read; -1 when none.
int hole_datum_plane(int layer, int index, feat_struc* feat, int count, gco_slot* slots, int* next_gco_id,
                     int capacity, int* errors, bool* has_parent_out) {
  bool has_parent = false;
  // The index is held below both num_parents and the size of parent_tags, so a count larger than
  // the stored list cannot read past its end. The match is on part of the name, so a name such as
  // DATUM_PLANE(3) qualifies.
  for (int i = 0; i < feat[index].num_parents && i < static_cast<int>(feat[index].parent_tags.size()); ++i) {
    char* name = nullptr;
    if (UF_MODL_ask_feat_name(feat[index].parent_tags[static_cast<size_t>(i)], &name) == 0 && name &&
        std::strstr(name, "DATUM_PLANE"))
      has_parent = true;
    UF_free(name);
    if (has_parent) break;
  }
  *has_parent_out = has_parent;
  // Having no such parent is not counted as an error here; the caller decides that from
  // has_parent_out.
  if (!has_parent) return -1;
  gco_block block;
  block.slots = slots;
  block.count = *next_gco_id;
  block.capacity = capacity;
  // The slots belong to the caller, who keeps its own pointer and capacity, so the block is marked
  // fixed to keep it from being grown. The count is copied back afterwards even when no plane was
  // read, so slots taken by the read stay counted.
  block.fixed = 1;
  int n = 0, id = -1;
  read_feature_datum_plane(&block, layer, &n, &id, feat, count, index);
  *next_gco_id = block.count;
  if (n == 0) {
    ++*errors;
    return -1;
  }
  return id;
}

}  // namespace

// Follows the same course as the groove reader, but may need two faces: the planar face the hole
// starts from and, for a through hole, the face where it ends.
int process_hole_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                         const double location[3], gco_slot* slots, int* next_gco_id, int capacity) {
  char* type = nullptr;
  report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(tag, &type));
  const std::string t = type ? type : "";
  UF_free(type);
  int variant = 0;
  if (t == "SIMPLE HOLE") variant = 1;
  else if (t == "CSUNK_HOLE") variant = 2;
  else if (t == "CBORE_HOLE") variant = 3;
  if (!variant) {
    progress_debug("<FEAT> - ERROR - unrecognised hole type '%s'\n", t.c_str());
    return -1;
  }
  dim diam, depth, tip, csunk_diam, csunk_angle, cbore_diam, cbore_depth;
  int through = 0, st = 0;
  // The order of the output arguments differs by type. The countersink and counterbore queries
  // give their own diameter before the hole diameter, and the counterbore query also gives cbore
  // depth before hole depth; swapping two would compile without complaint.
  if (variant == 1)
    st = UF_MODL_ask_simple_hole_parms(tag, 1, &diam.text, &depth.text, &tip.text, &through);
  else if (variant == 2)
    st = UF_MODL_ask_c_sunk_hole_parms(tag, 1, &csunk_diam.text, &diam.text, &depth.text, &csunk_angle.text,
                                       &tip.text, &through);
  else
    st = UF_MODL_ask_c_bore_hole_parms(tag, 1, &cbore_diam.text, &diam.text, &cbore_depth.text, &depth.text,
                                       &tip.text, &through);
  if (st) {
    progress_debug("<FEAT> - Error obtaining HOLE (type '%s') parameters for entity %d\n", t.c_str(),
                   static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  // All seven are evaluated whatever the variant. Those not asked for have a null text and become
  // 0.0, so create_phole can take the full argument list for each type.
  for (dim* d : {&diam, &depth, &tip, &csunk_diam, &csunk_angle, &cbore_diam, &cbore_depth}) d->eval();
  if (feature_trace_on()) {
    progress_debug(variant == 1 ? "<FEAT> -   Simple Hole \n"
                                : variant == 2 ? "<FEAT> -   Countersunk Hole\n" : "<FEAT> -   Counterbore Hole\n");
    trace_dim("Diam", diam);
    trace_dim("Depth", depth);
    trace_dim("Tip Angle", tip);
    progress_debug(variant == 1 ? "<FEAT> -   - through_flag = %d \n" : "<FEAT> -   - through_flag = %d\n", through);
    if (variant == 2) {
      trace_dim("Csunk Diameter", csunk_diam);
      trace_dim("Csunk angle", csunk_angle);
    }
    if (variant == 3) {
      trace_dim("Cbore Diameter", cbore_diam);
      trace_dim("Cbore depth", cbore_depth);
    }
  }
  // The flag is brought to 0 or 1 because it is also the upper bound of the face loop below; a raw
  // value of 5 would give six passes instead of two.
  through = through ? 1 : 0;
  std::vector<int> faces, flags;
  bool through_failed = false;
  if (!single_feature_mode) {
    read_suppression list;
    feature_refs refs;
    suppress_and_ask_refs(feat, index, true, &list, &refs);
    int errors = 0;
    if (!refs.tags.empty()) {
      const std::vector<const char*> names = refs.name_ptrs();
      // Pass 0 looks for the planar placement face and pass 1, run only when through is 1, for the
      // trim face. A blind hole therefore yields at most one face and a through hole at most two,
      // in that order.
      for (int k = 0; k <= through; ++k) {
        int n = 0, id = -1, found = 0;
        read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                              refs.tags.data(), k == 0 ? PARENT_PLANAR_FACE : PARENT_TRIM_FACE, 1, &n, &id, &found);
        // Without a planar face among the references, a datum plane parent can serve as the
        // placement. found is set to 1 for it, but reaches flags only if an id was obtained.
        if (id == -1 && k == 0) {
          bool has_plane = false;
          id = hole_datum_plane(layer, index, feat, count, slots, next_gco_id, capacity, &errors, &has_plane);
          found = 1;
          if (!has_plane && !through) ++errors;
        }
        if (id == -1 && k == 1) through_failed = true;
        if (id != -1) faces.push_back(id), flags.push_back(found);
      }
    }
    if (feature_trace_on()) {
      progress_debug("<FEAT> -   num_parent_faces = %d\n", static_cast<int>(faces.size()));
      progress_debug("<FEAT> -   num_hole_face_errors = %d\n", errors);
    }
    restore_after_read(feat, index, &list);
    if (feature_trace_on() && !faces.empty() && errors == 0)
      for (int f : faces) progress_debug("<FEAT> -   GCO face id (parent_face_id) = %d\n", f);
  }
  // Tested after the restore above, so a refusal does not skip it. The errors count feeds only the
  // trace; the refusal depends on the trim face of a through hole and on a free slot.
  if (through_failed || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get face details for hole\n");
    return feature_refusal(feat, index);
  }
  gco::feature_info* info = make_feature_info(faces, flags, {}, location, dir_x);
  gco::phole* h = create_phole(2600, info, variant, diam.value, diam.stored().c_str(), depth.value,
                               depth.stored().c_str(), tip.value, tip.stored().c_str(), through, csunk_diam.value,
                               csunk_diam.stored().c_str(), cbore_diam.value, cbore_diam.stored().c_str(),
                               cbore_depth.value, cbore_depth.stored().c_str(), csunk_angle.value,
                               csunk_angle.stored().c_str());
  free_feature_info(&info);
  append_feature_prim("hole", tag, layer, index, feat, 16, h, slots, next_gco_id);
  return 0;
}
