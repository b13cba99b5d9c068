// Tapers, hollows, offsets, blocks and instances.
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

// The bound is exclusive: with 100 slots, next 99 still passes and 100 is refused. The readers
// below ask this after their face references are read, because those reads are handed next_gco_id
// and may use up slots themselves.
bool no_room(int next, int capacity) {
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

// The faces of the references of `kind`, read in turn (the running ordinal of the kind);
// an entry counts when it holds a gco_id other than -1 (and 0 when skip_zero).
void read_faces_of_kind(const feature_refs& in, int kind, bool skip_zero, gco_slot* slots, int* next_gco_id,
                        int capacity, std::vector<int>* faces, std::vector<int>* flags, bool trace_refs) {
  feature_refs refs = in;
  const std::vector<const char*> names = refs.name_ptrs();
  int ordinal = 0;
  for (size_t i = 0; i < refs.tags.size(); ++i) {
    if (trace_refs && feature_trace_on())
      progress_debug("<FEAT> - ref_parents[%d] = %d\n", static_cast<int>(i), static_cast<int>(refs.tags[i]));
    // The ordinal grows only on a match, while the full arrays go into each call. With kinds face,
    // edge, face and a search for faces, indexes 0 and 2 are read as ordinals 1 and 2.
    if (classify_parent_string(names[i]) != kind) continue;
    int n = 0, id = -1, found = 0;
    // id starts at -1 on each turn, so a reference for which the reader stores nothing is dropped
    // below.
    read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                          refs.tags.data(), kind, ++ordinal, &n, &id, &found);
    // Both pushes hang on the one condition, which keeps faces and flags the same length and in
    // the same order; make_feature_info receives them as a pair.
    if (id != -1 && !(skip_zero && id == 0)) faces->push_back(id), flags->push_back(found);
  }
}

}  // namespace

// The angle is read first, then the parent references, then one primitive is appended. Edges are
// looked for only when no parent face was found, so at most one of the two lists is filled.
int process_taper_feature(tag_t tag, int layer, int index, feat_struc* feat, int, const double dir_x[3],
                          const double location[3], gco_slot* slots, int* next_gco_id, int capacity) {
  char* angle_text = nullptr;
  // A nonzero return means failure. The pointer starts as null and is freed on this path too, so
  // the early return leaks no text.
  if (UF_MODL_ask_taper_parms(tag, 1, &angle_text)) {
    progress_debug("<FEAT> - Error obtaining TAPER parameters for entity %d\n", static_cast<int>(tag));
    UF_free(angle_text);
    return feature_refusal(feat, index);
  }
  // The text is copied and evaluated before UF_free, since create_pdrft needs the expression
  // string long after the UF buffer is gone.
  const std::string angle_exp = text_or_zero(angle_text);
  const double angle = evaluate_parameter_expression(angle_text);
  UF_free(angle_text);
  if (feature_trace_on()) progress_debug("<FEAT> -   Taper Angle = %s Value %f\n", angle_exp.c_str(), angle);
  std::vector<int> faces, flags, edges;
  // In single feature mode no references are read, and the check further down lets the empty lists
  // through.
  if (!single_feature_mode) {
    read_suppression list;
    feature_refs refs;
    // This call pairs with restore_after_read at the end of the block, on the same list. A return
    // added between the two would leave the feature list unrestored.
    suppress_and_ask_refs(feat, index, false, &list, &refs);
    progress_debug("<FEAT> : No. of parents = %d\n", static_cast<int>(refs.tags.size()));
    feature_refs expanded;
    bool container = false;
    // Expansion is tried on each reference, but the result is used only if at least one call
    // answers -99. Then the expanded list replaces the whole reference list instead of adding to
    // it; otherwise it is thrown away.
    for (tag_t t : refs.tags)
      if (get_smart_face_container_faces(t, &expanded.tags, &expanded.names) == -99) container = true;
    if (container) {
      refs = expanded;
      progress_debug("<FEAT> : No. of parents (after container processing) = %d\n", static_cast<int>(refs.tags.size()));
      for (size_t i = 0; i < refs.tags.size(); ++i)
        progress_debug("<FEAT> : parent %d, Tag %d, type '%s'\n", static_cast<int>(i), static_cast<int>(refs.tags[i]),
                       refs.names[i].c_str());
    }
    read_faces_of_kind(refs, PARENT_FACE_REF, false, slots, next_gco_id, capacity, &faces, &flags, false);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_parent_faces = %d\n", static_cast<int>(faces.size()));
    if (faces.empty()) {
      for (size_t i = 0; i < refs.tags.size(); ++i) {
        if (classify_parent_string(refs.names[i].c_str()) != PARENT_EDGE_REF) continue;
        int id = -1;
        // An edge counts only if the read succeeds and also yields an id other than -1.
        if (read_feature_edge(refs.tags[i], slots, next_gco_id, capacity, &id) == 0 && id != -1) edges.push_back(id);
      }
      if (feature_trace_on()) progress_debug("<FEAT> -   num_parent_edges = %d\n", static_cast<int>(edges.size()));
    }
    restore_after_read(feat, index, &list);
  }
  // The slot check comes last, so its message is logged only when the references were usable.
  // Nothing has been allocated for the primitive yet, so the refusal has nothing to free.
  if ((faces.empty() && edges.empty() && !single_feature_mode) || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get face details for taper\n");
    return feature_refusal(feat, index);
  }
  if (feature_trace_on()) {
    for (int f : faces) progress_debug("<FEAT> -   parent_face_id (gco id) = %d\n", f);
    for (int e : edges) progress_debug("<FEAT> -   parent_edge_id (gco id) = %d\n", e);
  }
  gco::feature_info* info = make_feature_info(faces, flags, edges, location, dir_x);
  gco::pdrft* d = create_pdrft(2600, info, angle, angle_exp.c_str());
  free_feature_info(&info);
  append_feature_prim("taper", tag, layer, index, feat, 24, d, slots, next_gco_id);
  return 0;
}

// Two queries are made. The first serves only the trace and the test for boundary and offset
// faces; the thickness that goes into the primitive comes from the second. The pierced faces are
// taken from the parent references, not from the tag array of the first query.
int process_hollow_feature(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots,
                           int* next_gco_id, int capacity) {
  double tolerance = 0;
  char* data_thickness = nullptr;
  int n_pierced = 0, n_boundary = 0, n_offset = 0;
  tag_t *pierced = nullptr, *boundary = nullptr, *offset_faces = nullptr;
  char** offset_thickness = nullptr;
  // The trace runs only after a successful query. The counts start at zero and the pointers at
  // null, so the frees and tests that follow work on defined values when the query fails.
  if (report_uf_error("UF_MODL_ask_hollow_data",
                      UF_MODL_ask_hollow_data(tag, &tolerance, &data_thickness, &n_pierced, &pierced, &n_boundary,
                                              &boundary, &n_offset, &offset_faces, &offset_thickness)) == 0 &&
      feature_trace_on()) {
    progress_debug("<FEAT> -   Hollow Data\n");
    progress_debug("<FEAT> -   tol = %f, thickness = '%s'\n", tolerance, data_thickness ? data_thickness : "");
    progress_debug("<FEAT> -   No. pierced faces = %d\n", n_pierced);
    progress_debug("<FEAT> -   No. boundary faces = %d\n", n_boundary);
    progress_debug("<FEAT> -   No. offset faces = %d\n", n_offset);
    for (int i = 0; i < n_offset && offset_thickness; ++i)
      progress_debug("<FEAT> - offset thickness face %d = %s\n", i, offset_thickness[i] ? offset_thickness[i] : "");
  }
  UF_free(data_thickness);
  UF_free(pierced);
  UF_free(boundary);
  UF_free(offset_faces);
  UF_free_string_array(n_offset, offset_thickness);
  // This is not a refusal: the run is marked through read_status and the feature is named in the
  // log, yet reading goes on and a shell primitive is still made from the pierced faces and the
  // single thickness.
  if ((n_boundary > 0 || n_offset > 0) && !single_feature_mode) {
    run_status.read_status = 1;
    progress_error(n_boundary > 0 ? "ERROR : HOLLOW boundary faces not yet supported\n"
                                  : "ERROR : HOLLOW offset faces not yet supported\n");
    progress_error("ERROR : feature '%s' not fully processed\n", feat ? feat[index].fname : "");
  }
  char* thickness = nullptr;
  if (UF_MODL_ask_hollow_parms(tag, 1, &thickness)) {
    progress_debug("<FEAT> - Error obtaining HOLLOW parameters for entity %d\n", static_cast<int>(tag));
    UF_free(thickness);
    return feature_refusal(feat, index);
  }
  if (feature_trace_on()) progress_debug("<FEAT> -   Hollow Thickness = %s\n", thickness ? thickness : "");
  const double v = evaluate_parameter_expression(thickness);
  // The primitive takes the thickness with its sign turned: a value of 2.5 is stored as -2.5. The
  // expression text is scaled by -1 as well, so that number and text agree.
  const double thick1 = -v;
  // This must stay ahead of UF_free, because the scaling reads the original text.
  const std::string thick1_exp = scale_expression_string(thickness, v, -1.0);
  UF_free(thickness);
  if (feature_trace_on()) {
    progress_debug("<FEAT> -   thick1 = %f\n", thick1);
    progress_debug("<FEAT> -   cthick1 = %s\n", thick1_exp.c_str());
  }
  std::vector<int> faces, flags;
  int status = 0;
  if (!single_feature_mode) {
    read_suppression list;
    feature_refs refs;
    status = suppress_and_ask_refs(feat, index, false, &list, &refs);
    // Here an id of 0 is dropped as well as -1. Unlike taper and offset, an empty face list is not
    // refused afterwards, and the primitive is made without pierced faces.
    read_faces_of_kind(refs, PARENT_PIERCED_FACE, true, slots, next_gco_id, capacity, &faces, &flags, true);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_pierced_faces = %d\n", static_cast<int>(faces.size()));
    // A failure of the restore replaces the status of the reference query, while a successful
    // restore leaves the earlier status standing. Either way the primitive is still appended and
    // the status goes back to the caller.
    if (int s = restore_after_read(feat, index, &list)) status = s;
    if (feature_trace_on())
      for (int f : faces) progress_debug("<FEAT> -   parent_face_id (gco id) = %d\n", f);
  }
  if (no_room(*next_gco_id, capacity)) return feature_refusal(feat, index);
  gco::feature_info* info = make_feature_info(faces, flags, {}, nullptr, nullptr);
  gco::pshll* s = create_pshll(2600, info, thick1, thick1_exp.c_str(), 0.0, "0.0", 0, nullptr);
  free_feature_info(&info);
  append_feature_prim("hollow", tag, layer, index, feat, 26, s, slots, next_gco_id);
  return status;
}

// One offset expression covers the whole feature, but the primitive wants a value and a text per
// face, so both are repeated to match the face list.
int process_offset_feature(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots,
                           int* next_gco_id, int capacity) {
  char* offset_text = nullptr;
  if (UF_MODL_ask_offset_parms(tag, 1, &offset_text)) {
    progress_debug("<FEAT> - Error obtaining OFFSET parameters for entity %d\n", static_cast<int>(tag));
    UF_free(offset_text);
    return feature_refusal(feat, index);
  }
  const std::string offset_exp = text_or_zero(offset_text);
  const double offset = evaluate_parameter_expression(offset_text);
  UF_free(offset_text);
  if (feature_trace_on()) progress_debug("<FEAT> -   Offset = %s Value %f\n", offset_exp.c_str(), offset);
  std::vector<int> faces, flags;
  if (single_feature_mode) {
    // The placeholder entry keeps the list from being empty, so the check below passes and the
    // primitive gets exactly one value and one text.
    faces.push_back(-1);
    flags.push_back(-1);
  } else {
    read_suppression list;
    feature_refs refs;
    suppress_and_ask_refs(feat, index, false, &list, &refs);
    read_faces_of_kind(refs, PARENT_FACE_REF, false, slots, next_gco_id, capacity, &faces, &flags, true);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_parent_faces = %d\n", static_cast<int>(faces.size()));
    restore_after_read(feat, index, &list);
  }
  if (faces.empty() || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get face details for offset\n");
    return feature_refusal(feat, index);
  }
  if (feature_trace_on() && !single_feature_mode)
    for (int f : faces) progress_debug("<FEAT> -   parent_face_id (gco id) = %d\n", f);
  // Three faces with an offset of 2 give the values 2, 2, 2. The texts all point into offset_exp,
  // which must therefore stay alive and unchanged until create_pthck has returned.
  const std::vector<double> values(faces.size(), offset);
  std::vector<const char*> texts(faces.size(), offset_exp.c_str());
  gco::feature_info* info = make_feature_info(faces, flags, {}, nullptr, nullptr);
  gco::pthck* t = create_pthck(2600, info, values.data(), texts.data());
  free_feature_info(&info);
  append_feature_prim("offset (thick)", tag, layer, index, feat, 31, t, slots, next_gco_id);
  return 0;
}

// This reader uses neither its index nor its feature list: a failed query returns the UF status
// itself instead of going through feature_refusal, and the primitive is appended with index 0 and
// a null list.
int process_block_feature(tag_t tag, int layer, int, feat_struc*, int, const double dir_x[3], const double dir_y[3],
                          const double location[3], gco_slot* slots, int* next_gco_id) {
  char* size[3] = {nullptr, nullptr, nullptr};
  if (int st = UF_MODL_ask_block_parms(tag, 1, size)) {
    progress_debug("<FEAT> - Error obtaining BLOCK parameters for entity %d\n", static_cast<int>(tag));
    // All three entries start as null, so each can be freed whether or not the failed query had
    // filled it.
    for (char* s : size) UF_free(s);
    return st;
  }
  double sizes[3];
  std::string texts[3];
  // Each size is evaluated and copied before its own buffer is freed; the order inside the loop
  // matters.
  for (int i = 0; i < 3; ++i) {
    sizes[i] = evaluate_parameter_expression(size[i]);
    texts[i] = text_or_zero(size[i]);
    UF_free(size[i]);
  }
  if (feature_trace_on())
    progress_debug("<FEAT> -   Block size : Length = %s (%f) Width = %s (%f) Height = %s (%f)\n", texts[0].c_str(),
                   sizes[0], texts[1].c_str(), sizes[1], texts[2].c_str(), sizes[2]);
  double dir_z[3];
  // Callers supply only two axes; the third is derived from them here, so it depends on the
  // directions passed in.
  vec_cross_fwd(dir_x, dir_y, dir_z);
  // These pointers refer to the strings in texts, which must not be changed before create_ppipd is
  // done.
  const char* exps[3] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
  gco::feature_info* info = create_feature_info(-1);
  gco::ppipd* b = create_ppipd(2600, info, location, dir_x, dir_y, dir_z, sizes, exps, 0.0, "0.0");
  free_feature_info(&info);
  // The entry keeps the gco_id the feature summary gave it: the slot taken here.
  append_feature_prim("block", tag, layer, 0, nullptr, 2, b, slots, next_gco_id);
  return 0;
}

// No slot is filled for an instance. Its expressions and references are only logged, and the
// lasting effect is the mark on the feature entry, set even when both queries fail. feat must not
// be null and index must be valid.
int process_instance_feature(tag_t tag, int, int index, feat_struc* feat) {
  int n_exps = 0;
  tag_t* exps = nullptr;
  if (UF_MODL_ask_exps_of_feature(tag, &n_exps, &exps) == 0) {
    progress_debug("<FEAT> -   num_exps = %d\n", n_exps);
    for (int i = 0; i < n_exps; ++i) {
      // The preset gives the log line a defined value even if the query stores nothing.
      double v = 0;
      UF_MODL_ask_exp_tag_value(exps[i], &v);
      progress_debug("<FEAT> -   val = %f\n", v);
    }
  }
  UF_free(exps);
  tag_t* tags = nullptr;
  char** names = nullptr;
  int n = 0;
  // The query takes an array of features; the address of the single tag serves as an array of one.
  if (UF_MODL_ask_references_of_features(&tag, 1, &tags, &names, &n) == 0) {
    progress_debug("<FEAT> - num_ref_parents = %d\n", n);
    for (int i = 0; i < n; ++i)
      progress_debug("<FEAT> - Parent %d - Tag %d '%s'\n", i, static_cast<int>(tags[i]), names[i] ? names[i] : "");
  }
  UF_free(tags);
  UF_free_string_array(n, names);
  feat[index].ftype_id = FEAT_NOPROCESS;
  return 0;
}
