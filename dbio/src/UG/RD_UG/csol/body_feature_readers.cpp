// Features carried as bodies: thickened sheets, sewn bodies, flanges, through-curve bodies,
// subdivided faces.
#include "dbio/src/UG/RD_UG/csol/body_feature_readers.h"

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/vertex.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"

namespace {

// The argument is the index about to be written, so a block of 100 slots still takes index 99 and
// refuses 100. A refusal is reported as an error here, and callers just return.
bool no_room(int next, int capacity) {
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

// Matches any filled slot by its id, whatever its type, and the lowest index wins. The caller has
// to check the type of what it finds, as get_thicken_sheet_info does; body_slot_of is the lookup
// that filters by type.
int slot_of_tag(tag_t tag, const gco_slot* slots, int n) {
  for (int i = 0; i < n; ++i)
    if (slots[i].header && slots[i].id == static_cast<int>(tag)) return i;
  return -1;
}

// The feature's body and its NX type (0 when the query fails), with the body type line.
tag_t feature_body(tag_t feature, int* type) {
  tag_t body = 0;
  *type = 0;
  UF_MODL_ask_feat_body(feature, &body);
  // The type is cleared again after a failed query, so callers can test it without a status. The
  // body tag is still returned in that case, which lets a caller try to read a body whose type is
  // unknown.
  if (!body || UF_MODL_ask_body_type(body, type) != 0) *type = 0;
  if (feature_trace_on()) {
    if (*type == 5601)
      progress_debug("<FEAT> -     body id (%d) is a SOLID body\n", static_cast<int>(body));
    else if (*type == 5602)
      progress_debug("<FEAT> -     body id (%d) is a SHEET body\n", static_cast<int>(body));
    else
      progress_debug("<FEAT> -     body id (%d) not a SHEET or a SOLID body\n", static_cast<int>(body));
  }
  return body;
}

// Covers both forms a body can take in the block, the closed B-rep and the open solid of a sheet.
// The header is tested first because a slot may be empty.
bool is_body_slot(const gco_slot& s) {
  return s.header && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

// The first B-rep or open solid slot below n whose id is the body's tag; -1.
int body_slot_of(tag_t body, const gco_slot* slots, int n) {
  for (int i = 0; i < n; ++i)
    if (is_body_slot(slots[i]) && slots[i].id == static_cast<int>(body)) return i;
  return -1;
}

// The references of a feature; false (nothing kept) when NX refuses them.
bool ask_refs(tag_t tag, feature_refs* refs) {
  // NX takes an array of features, so the single tag is passed as an array of one through a local
  // copy.
  tag_t feature = tag;
  tag_t* tags = nullptr;
  char** names = nullptr;
  int n = 0;
  const int st = report_uf_error("Failure to ask references_of_features",
                                 UF_MODL_ask_references_of_features(&feature, 1, &tags, &names, &n));
  // A missing name becomes an empty string instead of being skipped. Tags and names are paired by
  // index throughout the readers, so dropping one would shift the names that follow onto the wrong
  // tags.
  for (int i = 0; !st && tags && i < n; ++i) {
    refs->tags.push_back(tags[i]);
    refs->names.emplace_back(names && names[i] ? names[i] : "");
  }
  // The arrays NX returned are released on success and on failure alike. After a refusal the count
  // is not relied on, so the string array is released with a count of 0.
  UF_free(tags);
  UF_free_string_array(st ? 0 : n, names);
  return st == 0;
}

// A volume primitive (psol kind 14) on body slot `body` at *next_gco_id, slot id the
// feature's tag; the feature's gco_id becomes it.
void append_volume_prim(tag_t tag, int layer, int index, feat_struc* feat, int body, gco_slot* slots,
                        int* next_gco_id) {
  // There is no bounds check here: the caller must have made sure that *next_gco_id is below the
  // capacity. On return the counter is one higher.
  if (feature_trace_on())
    progress_debug("<FEAT> -    creating volume prim at gco id %d for brep gco %d\n", *next_gco_id, body);
  gco::psol* p = create_psol(2600, 14);
  // prim_id holds the slot index of the body, not its NX tag; the tag goes into the id of the
  // primitive's own slot.
  if (p) p->prim_id = body;
  gco_slot& s = slots[*next_gco_id];
  s.record = p;
  s.header = create_entity_header(600, GCO_PSOL, layer, 'm', 'y', 'y', 'g');
  s.id = static_cast<int>(tag);
  // This replaces a gco_id that a caller set to the body's slot, so it has to come after that
  // assignment. In single_feature_mode the feature table is left untouched.
  if (feat && !single_feature_mode) feat[index].gco_id = *next_gco_id;
  ++*next_gco_id;
}

}  // namespace

int get_sew_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                 int capacity) {
  int type = 0, out_word = 0;
  // The type is used just for the trace line inside feature_body; the read below goes ahead for a
  // solid, a sheet or an unknown type.
  const tag_t body = feature_body(tag, &type);
  read_feature_body(body, layer, index, feat, slots, capacity, next_gco_id, &out_word, 0);
  return 0;
}

// Builds the flange as its own small B-rep: the faces of the feature are read first, the
// attachment face last, and the slots they produced are then tied to a new solid. The volume
// primitive on that solid becomes the feature's gco_id. A return of -1 after the reads leaves the
// slots already made in the block, with the counter advanced.
int get_flange_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                    int capacity) {
  int type = 0;
  // Called for its trace line; neither the body tag nor the type is used further on.
  feature_body(tag, &type);
  feature_refs refs;
  if (!ask_refs(tag, &refs) || refs.tags.empty()) {
    progress_debug("<FEAT> - Error getting parent attachment face for FLANGE\n");
    return -1;
  }
  if (feature_trace_on()) progress_debug("<FEAT> -   num_ref_parents = %d\n", static_cast<int>(refs.tags.size()));
  tag_t attachment = 0;
  // The first reference classified as an attachment face wins, and the loop stops there.
  for (size_t i = 0; i < refs.tags.size() && !attachment; ++i)
    if (classify_parent_string(refs.names[i].c_str()) == PARENT_ATTACHMENT_FACE) attachment = refs.tags[i];
  if (!attachment) {
    progress_debug("<FEAT> - Error getting parent attachment face id for FLANGE\n");
    return -1;
  }
  std::vector<tag_t> faces;
  {
    nx_list_p list = nullptr;
    int n = 0;
    // A failed face query is not an error in itself: the list stays short or empty and the
    // attachment face can still make a body.
    if (UF_MODL_ask_feat_faces(tag, &list) == 0 && list && UF_MODL_ask_list_count(list, &n) == 0)
      for (int i = 0; i < n; ++i) {
        tag_t f = 0;
        if (UF_MODL_ask_list_item(list, i, &f) == 0 && f) faces.push_back(f);
      }
    if (list) UF_MODL_delete_list(&list);
  }
  if (feature_trace_on()) {
    std::string line = "<FEAT> -   No of Faces in Feature = " + std::to_string(faces.size()) + " tags:";
    for (tag_t f : faces) line += " " + std::to_string(static_cast<int>(f));
    progress_blank("%s\n", line.c_str());
  }
  // The attachment face must be the last entry, because the loop below recognises it by position
  // and suppresses the feature just for that one read.
  faces.push_back(attachment);
  // first and base split the new slots in two. If first is 40 and the flange's own faces fill 40
  // to 69, base becomes 70 and the attachment face's slots start there.
  const int first = *next_gco_id;
  int base = first;
  std::vector<int32_t> ids;
  for (size_t i = 0; i < faces.size(); ++i) {
    // With 5 entries this is true at i = 4 alone, the attachment face. The flange's own faces come
    // earlier because they belong to the feature and have to be read while it is still active.
    const bool attach = i + 1 == faces.size();
    read_suppression sup;
    if (attach) {
      // The attachment face as it was before the flange.
      if (feat && !single_feature_mode) suppress_for_read(feat, index, &sup);
      base = *next_gco_id;
    }
    tag_t f = faces[i];
    int id = -1;
    // A face that cannot be read is left out of the body rather than named by a bad id.
    if (read_feature_face(&f, slots, next_gco_id, capacity, &id, 0) == 0 && id >= 0 && id < *next_gco_id &&
        slots[id].header && slots[id].header->type == GCO_FACE)
      ids.push_back(id);
    // The restore runs under the same condition as the suppression and whether or not the face was
    // read, so the feature does not stay suppressed after a failed read.
    if (attach) {
      // If the attachment face was rejected, ids.back() is still a face of the flange, with an
      // index below base. Comparing with base keeps that face from being dumped as the attachment.
      if (feature_trace_on() && !ids.empty() && ids.back() >= base)
        dump_face(static_cast<const gco::face*>(slots[ids.back()].record));
      if (feat && !single_feature_mode) restore_after_read(feat, index, &sup);
    }
  }
  // Two slots are needed, one for the solid and one for the primitive, hence the + 1. With a
  // capacity of 100, a counter of 98 passes and 99 is refused.
  if (ids.empty() || no_room(*next_gco_id + 1, capacity)) {
    progress_debug("<FEAT> - Error - no faces read for FLANGE %d\n", static_cast<int>(tag));
    return -1;
  }
  const int body = *next_gco_id;
  // The solid has one shell, so the array of face counts passed to create_bsolid is this single
  // number.
  const int32_t nfaces = static_cast<int32_t>(ids.size());
  gco_slot& b = slots[body];
  b.record = create_bsolid(2400, 0, 1, &nfaces, ids.data());
  b.header = create_entity_header(600, GCO_BSOLID, layer, 'm', 'y', 'y', 'g');
  // The solid is assembled here and stands for no NX body, so it gets id 0. A lookup by a real
  // body tag therefore does not find it.
  b.id = 0;
  // Faces and vertices carry a back reference to their solid. It can be filled in now because the
  // solid's index was not known while they were being read.
  for (int32_t f : ids)
    if (auto* rec = static_cast<gco::face*>(slots[f].record)) rec->solid = body;
  // The vertices are found by scanning the slots made by this call, from first up to but not
  // including the solid itself.
  for (int i = first; i < body; ++i)
    if (slots[i].header && slots[i].header->type == GCO_VERTEX && slots[i].record)
      static_cast<gco::vertex*>(slots[i].record)->solid = body;
  reedge_attached_face(slots, next_gco_id, first, base);
  if (feat && !single_feature_mode) feat[index].gco_id = body;
  // The solid's slot is counted before the primitive is appended; otherwise append_volume_prim
  // would write over it.
  ++*next_gco_id;
  if (feature_trace_on()) progress_debug("<FEAT> -     body_id (gco id %d) created for faceids\n", body);
  append_volume_prim(tag, layer, index, feat, body, slots, next_gco_id);
  return 0;
}

// Finds the slot of the feature's body or reads the body to make one, then puts a volume primitive
// on it if NX calls it a solid. For a solid the feature's gco_id is set twice, first to the body's
// slot and then to the primitive; for a sheet it stays at the body's slot.
int get_thru_curve_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                        int capacity) {
  int type = 0;
  const tag_t body = feature_body(tag, &type);
  // A zero body tag skips the search. Slots with id 0 exist, such as the solid get_flange_info
  // makes, and would otherwise be taken for this body.
  int at = body ? body_slot_of(body, slots, *next_gco_id) : -1;
  if (at >= 0) {
    progress_debug("<FEAT> -     body_id (%d) already read (gco id = %d)\n", static_cast<int>(body), at);
    if (feat) feat[index].gco_id = at;
  }
  feature_refs refs;
  if (!ask_refs(tag, &refs) || refs.tags.empty()) return -1;
  if (feature_trace_on()) progress_debug("<FEAT> -   num_ref_parents = %d\n", static_cast<int>(refs.tags.size()));
  for (const std::string& n : refs.names) classify_parent_string(n.c_str());
  if (at < 0) {
    progress_debug("<FEAT> -     processing body_id (%d) into gco\n", static_cast<int>(body));
    // Remembers where the new slots begin, so the search after the read looks at those alone. If
    // the counter goes from 50 to 80, indices 50 to 79 are examined.
    const int from = *next_gco_id;
    int out_word = 0;
    if (body) RD_ps_solid_UG(body, layer, slots, capacity, next_gco_id, &out_word, 0);
    // Only a slot this read made can stand for the body.
    for (int i = from; i < *next_gco_id && at < 0; ++i)
      if (is_body_slot(slots[i]) && slots[i].id == static_cast<int>(body)) at = i;
    if (at < 0) {
      progress_error("<FEAT> - ERROR - body_id (%d) not found after its read\n", static_cast<int>(body));
      return -1;
    }
    // Marks the body as subordinate, as the other readers here do for records that belong to a
    // feature. This is done just for a body read by this call; a slot found earlier keeps its
    // mark.
    slots[at].header->subordinate = 'g';
    progress_debug("<FEAT> -     body_id (%d) at gco id = %d\n", static_cast<int>(body), at);
    if (feat) feat[index].gco_id = at;
    progress_debug("<FEAT> -     Finished processing body_id (%d)\n", static_cast<int>(body));
  }
  // A sheet, or a body whose type query failed, ends here with success and no primitive.
  if (type == 5601) {
    if (no_room(*next_gco_id, capacity)) return -1;
    append_volume_prim(tag, layer, index, feat, at, slots, next_gco_id);
  }
  return 0;
}

// Reads the parent faces into the block and then asks for the subdivision parameters, which serve
// tracing alone. The feature table is not touched, as the unnamed parameters show.
int get_subdivide_face_info(tag_t tag, int, int, feat_struc*, int, gco_slot* slots, int* next_gco_id,
                            int capacity) {
  feature_refs refs;
  if (!ask_refs(tag, &refs) || refs.tags.empty()) {
    progress_debug("<FEAT> - Error getting parent refs for SUBDIVIDE_FACE\n");
    return -1;
  }
  const std::vector<const char*> names = refs.name_ptrs();
  int occurrence = 0, n_found = 0;
  for (size_t i = 0; i < refs.tags.size(); ++i) {
    if (classify_parent_string(names[i]) != PARENT_FACE_REF) continue;
    // The reader is given the whole reference list plus an ordinal among the face references. For
    // the references curve, face, face the calls pass 1 at i = 1 and 2 at i = 2, so occurrence
    // must advance for face references and not for the others.
    int id = -1, found = 0;
    read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                          refs.tags.data(), PARENT_FACE_REF, ++occurrence, &n_found, &id, &found);
  }
  if (feature_trace_on()) progress_debug("<FEAT> -   num_parent_faces = %d\n", n_found);
  tag_t face = 0, *curves = nullptr;
  int n_curves = 0, proj = 0;
  double vec[3] = {0, 0, 0};
  // A refusal is logged but not returned as a failure, since the parent faces are already in the
  // block.
  if (report_uf_error("UF_MODL_ask_subdiv_face_parms",
                      UF_MODL_ask_subdiv_face_parms(tag, &face, &n_curves, &curves, &proj, vec))) {
    progress_debug("<FEAT> - Error obtaining SUBDIVIDE_FACE parameters for entity %d\n", static_cast<int>(tag));
  } else if (feature_trace_on()) {
    progress_debug("<FEAT> -   face_tag = %d, proj_type = %d proj_vec = (%f %f %f)\n", static_cast<int>(face), proj,
                   vec[0], vec[1], vec[2]);
    progress_debug("<FEAT> -  No. of curves = %d\n", n_curves);
    for (int i = 0; curves && i < n_curves; ++i)
      progress_debug("<FEAT> -  curve tag %d = %d\n", i, static_cast<int>(curves[i]));
  }
  // Reached on both outcomes; curves starts as null, so a refused query leaves nothing stray to
  // release.
  UF_free(curves);
  return 0;
}

// Gets the sheet and two offsets from NX, makes sure the sheet body is in the block, and appends
// an offset primitive that points at the body's slot. The offset values come from the parameter
// strings, while the texts stored beside them prefer the feature's own expressions.
int get_thicken_sheet_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                           int capacity) {
  feature_refs refs;
  {
    tag_t feature = tag;
    tag_t* tags = nullptr;
    char** names = nullptr;
    int n = 0;
    const int st = report_uf_error("Failure to ask references_of_features",
                                   UF_MODL_ask_references_of_features(&feature, 1, &tags, &names, &n));
    for (int i = 0; !st && i < n; ++i) {
      refs.tags.push_back(tags[i]);
      refs.names.push_back(names && names[i] ? names[i] : "");
    }
    UF_free(tags);
    UF_free_string_array(st ? 0 : n, names);
  }
  if (refs.tags.empty()) {
    // A feature without references and one whose query was refused both end here, since a refusal
    // adds nothing to the list.
    progress_debug("<FEAT> - Error getting parent sheet body tag for THICKEN_SHEET\n");
    return -1;
  }
  {
    const std::vector<const char*> names = refs.name_ptrs();
    int occurrence = 0, n_found = 0;
    for (size_t i = 0; i < refs.tags.size(); ++i) {
      if (classify_parent_string(names[i]) != PARENT_FACE_REF) continue;
      int id = -1, found = 0;
      read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                            refs.tags.data(), PARENT_FACE_REF, ++occurrence, &n_found, &id, &found);
    }
  }
  tag_t sheet = 0;
  char *t1 = nullptr, *t2 = nullptr;
  // The parent faces read above stay in the block although no primitive follows.
  if (report_uf_error("UF_MODL_ask_thicken_sheet_parms", UF_MODL_ask_thicken_sheet_parms(tag, 1, &sheet, &t1, &t2))) {
    progress_debug("<FEAT> - Error obtaining THICKEN_SHEET parameters for entity %d\n", static_cast<int>(tag));
    UF_free(t1);
    UF_free(t2);
    return 0;
  }
  // The strings belong to NX and are released just below, so both the values and the text copies
  // have to be taken first.
  const double off[2] = {evaluate_parameter_expression(t1), evaluate_parameter_expression(t2)};
  std::string text[2] = {text_or_zero(t1), text_or_zero(t2)};
  UF_free(t1);
  UF_free(t2);
  {
    int n = 0;
    tag_t* exps = nullptr;
    UF_MODL_ask_exps_of_feature(tag, &n, &exps);
    // Only the expressions the feature has; an offset without one keeps NX's text.
    for (int e = 0; e < 2 && exps && e < n; ++e) {
      const std::string prefix = std::string("Failure to ask expression ") + (e ? "1" : "0");
      char* s = nullptr;
      // This replaces the text alone; the number stored in the primitive stays the one evaluated
      // from NX's parameter string.
      if (report_uf_error((prefix + " string").c_str(), UF_MODL_ask_exp_tag_string(exps[e], &s)) == 0 && s) text[e] = s;
      UF_free(s);
      double v = 0;
      if (report_uf_error((prefix + " value").c_str(), UF_MODL_ask_exp_tag_value(exps[e], &v))) continue;
      // The expression's value is a cross-check. With an offset of 2.5, an expression value of
      // 2.5001 differs by 0.0001 and is reported, while 2.500001 passes; in neither case is the
      // offset changed.
      if (std::fabs(v - off[e]) > 1e-5)
        progress_error("<ERROR> -     exp[%d] (Offset %d) string = %s value = %f != %f \n", e, e + 1, text[e].c_str(),
                       v, off[e]);
      else if (feature_trace_on())
        progress_debug("<FEAT> -     exp[%d] (Offset %d) string = %s value = %f\n", e, e + 1, text[e].c_str(), v);
    }
    UF_free(exps);
  }
  if (feature_trace_on()) {
    progress_debug("<FEAT> -   Thicken sheet_tag = %d\n", static_cast<int>(sheet));
    progress_debug("<FEAT> -    Offset1 = %s Value %f Offset2 = %s Value %f\n", text[0].c_str(), off[0],
                   text[1].c_str(), off[1]);
  }
  if (!single_feature_mode) {
    read_suppression sup;
    suppress_for_read(feat, index, &sup);
    restore_after_read(feat, index, &sup);
  }
  // A sheet that an earlier feature already brought in is reused, so one body does not get two
  // sets of slots.
  if (slot_of_tag(sheet, slots, *next_gco_id) < 0) {
    progress_debug("<FEAT> -     processing sheet body_id (%d) into gco\n", static_cast<int>(sheet));
    int out_word = 0;
    RD_ps_solid_UG(sheet, layer, slots, capacity, next_gco_id, &out_word, 0);
    progress_debug("<FEAT> -     Finished processing sheet body_id (%d)\n", static_cast<int>(sheet));
  }
  int body = -1, surface = -1;
  // Looks for a sheet slot whose first face can be followed to a surface. A slot with the sheet's
  // tag but another type ends the call, whereas an open solid with missing or unusable face data
  // is passed over and the search goes on.
  for (int i = 0; i < *next_gco_id && surface < 0; ++i) {
    if (!slots[i].header || slots[i].id != static_cast<int>(sheet)) continue;
    if (slots[i].header->type != GCO_OSOLID) {
      progress_debug("<FEAT> - ERROR - invalid type (%d) for sheet tag %d\n", slots[i].header->type,
                     static_cast<int>(sheet));
      return -1;
    }
    const auto* b = static_cast<const gco::bsolid*>(slots[i].record);
    // The first shell must have at least one face before faceid[0] can be read.
    if (!b || b->nshells < 1 || !b->nfaces || b->nfaces[0] < 1 || !b->faceid) continue;
    const int f = b->faceid[0];
    if (f < 0 || f >= *next_gco_id || !slots[f].header || slots[f].header->type != GCO_FACE || !slots[f].record)
      continue;
    body = i;
    // body and surface are set together, so a surface of 0 or more also guarantees a valid body
    // index below. The surface itself is not stored in the primitive; it proves that the sheet was
    // really read.
    surface = static_cast<const gco::face*>(slots[f].record)->surfid;
    if (feature_trace_on()) {
      progress_debug("<FEAT> - %d faces in sheet body (tag %d)\n", b->nfaces[0], static_cast<int>(sheet));
      progress_debug("<FEAT> - faceid %d, surf %d\n", f, surface);
    }
  }
  if (surface < 0) {
    progress_debug("<FEAT> - ERROR - unable to find surface for sheet tag %d\n", static_cast<int>(sheet));
    return -1;
  }
  if (no_room(*next_gco_id, capacity)) return -1;
  gco::feature_info* info = create_feature_info(-1);
  gco::pofst* p = create_pofst(2600, info, body, off[0], text[0].c_str(), off[1], text[1].c_str());
  free_feature_info(&info);
  append_feature_prim("offset", tag, layer, index, feat, 12, p, slots, next_gco_id);
  // Marked last, once the primitive exists, so a return of -1 leaves the header of a sheet shared
  // with other features unchanged.
  slots[body].header->subordinate = 'g';
  return 0;
}
