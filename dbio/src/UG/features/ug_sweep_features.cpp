/*
 * Writes revolved, extruded and guided sweep primitives as NX features built on the curves of
 * their profile. Each writer gathers the profile's curve ids into runs, one per contour solid,
 * repairs the curves, finds or makes their NX counterparts and then tries to create a feature per
 * run. Slots carry the NX tag in their second id, which is how one step finds what another wrote.
 * When a try yields only sheet bodies and the curves had been sketched, the sketch is dropped and
 * the try repeated with plain curves. The revolution and the extrusion can fall back on
 * wr_solid_ug, for which the profile's pcurves are copied before any repair.
 */
#include "dbio/src/UG/features/ug_sweep_features.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/features/profiles_ug.h"
#include "dbio/src/UG/features/trim_analysis_ug.h"
#include "dbio/src/UG/features/ug_csg_operations.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/entities/ug_faces.h"
#include "dbio/src/UG/features/sketch_constraints_ug.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "dbio/src/UG/features/ug_primitive_contours.h"
#include "dbio/src/UG/features/ug_primitive_features.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/espace.h"
#include "gco/records/plane.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "parasolid/bridge/contour_ps.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSolidBody = 5601;

// Gco ids of the profile in order, and the run of each contour solid.
struct profile_curves {
  std::vector<int> ids;
  std::vector<std::pair<int, int>> runs;  // first index, count
};

// Flattens solids, domains and curves into one list, skipping null levels. A solid without curves
// still gets a run of length 0, so run s belongs to sols[s], which wr_sweep_feature_ug relies on.
// Solids of 4 and 1 curves give five ids and the runs (0, 4) and (4, 1).
profile_curves gather(const gco::cont_def* def) {
  profile_curves p;
  if (!def || !def->sols) return p;
  for (int k = 0; k < def->n_sols; ++k) {
    const int first = static_cast<int>(p.ids.size());
    const gco::cont_sol* s = def->sols[k];
    for (int d = 0; s && s->doms && d < s->n_doms; ++d) {
      const gco::cont_dom* dom = s->doms[d];
      for (int c = 0; dom && dom->curve_ids && c < dom->n_curves; ++c) p.ids.push_back(dom->curve_ids[c]);
    }
    p.runs.emplace_back(first, static_cast<int>(p.ids.size()) - first);
  }
  return p;
}

// Pcurve records of the profile as the solid defined them, for the kestrow fallback.
struct kept_pcurves {
  // The copies belong to this object until restore_pcurves hands one to a slot and nulls the
  // pointer here; the destructor frees whatever is left.
  std::vector<std::pair<int, gco::pcurve*>> items;
  ~kept_pcurves() {
    for (auto& it : items)
      if (it.second) free_pcurve(&it.second);
  }
};

// Has to run before the contour repairs, which may change the records or their type. Curves that
// are no pcurves are passed over, so fewer items than ids means the profile cannot be restored in
// full.
void keep_pcurves(gco_block* block, const std::vector<int>& ids, kept_pcurves& kept) {
  for (int id : ids) {
    gco_slot* s = gco_slot_at(block, id);
    if (!s || !s->header || s->header->type != GCO_PCURVE || !s->record) continue;
    auto* src = static_cast<gco::pcurve*>(s->record);
    if (gco::pcurve* copy = copy_pcurve(&src)) kept.items.emplace_back(id, copy);
  }
}

// Puts the kept records back in place of what the repair made of them.
void restore_pcurves(gco_block* block, kept_pcurves& kept) {
  for (auto& it : kept.items) {
    gco_slot* s = gco_slot_at(block, it.first);
    if (!s || !s->header) continue;
    // The slot may no longer hold a pcurve, so the present record is freed by the type it has now,
    // and only then is the type set back. With an unlisted type the slot stays as it is and the
    // copy remains with kept.
    switch (s->header->type) {
      case GCO_PCURVE: { auto* r = static_cast<gco::pcurve*>(s->record); free_pcurve(&r); break; }
      case GCO_STRING: { auto* r = static_cast<gco::string*>(s->record); free_string(&r); break; }
      case GCO_CONIC: { auto* r = static_cast<gco::conic*>(s->record); free_conic(&r); break; }
      default: continue;  // not one of ours to replace
    }
    s->header->type = GCO_PCURVE;
    s->record = it.second;
    it.second = nullptr;
  }
}

// k is the operand's number, 1 or 2, and the index picks the other operand: k = 1 reads bodies[1],
// k = 2 reads bodies[0]. No operation, another k or a null list gives an empty result. An item
// that cannot be read is reported and skipped.
std::vector<tag_t> trim_bodies(csg_op_record* op, int k) {
  std::vector<tag_t> out;
  if (!op || k < 1 || k > 2) return out;
  nx_list_p list = op->bodies[2 - k];
  if (!list) return out;
  int n = 0;
  int rc = UF_MODL_ask_list_count(list, &n);
  if (rc != 0) {
    report_uf_error("Failure to ask body count for trim prism", rc);
    return out;
  }
  for (int i = 0; i < n; ++i) {
    tag_t t = 0;
    rc = UF_MODL_ask_list_item(list, i, &t);
    if (rc != 0) report_uf_error("Failure to ask prism body list item", rc);
    else out.push_back(t);
  }
  return out;
}

// NX curves of the profile: the written ones, else made in the profile plane and, unless
// given up, sketched. [out] tags, *sketch. 0, or -1 after the reported failure.
int profile_tags(gco_block* block, const std::vector<int>& ids, const double frame[9],
                 bool sketch_given_up, const char* what, std::vector<tag_t>* tags,
                 tag_t* sketch) {
  *sketch = 0;
  tags->assign(ids.size(), 0);
  bool missing = false;
  for (size_t i = 0; i < ids.size(); ++i) {
    gco_slot* c = gco_slot_at(block, ids[i]);
    (*tags)[i] = c && c->second_id > 0 ? c->second_id : 0;
    missing = missing || (*tags)[i] == 0;
  }
  // With every curve already in NX no sketch is made, and *sketch stays 0. Callers take that as
  // having no sketch to drop, so a sheet body then brings no second attempt.
  if (!missing) return 0;
  int created = 0;
  if (wr_contour_curves_ug(static_cast<int>(ids.size()), ids.data(), block, frame, &created,
                           tags->data()) != 0) {
    progress_error("ERROR : creating contour for %s\n", what);
    run_status.write_status = 1;
    return -1;
  }
  // The number of NX curves made can differ from the number of ids, so callers clip their runs to
  // the size of tags.
  tags->resize(created);
  if (!sketch_given_up && sketch_from_curves_ug(tags->data(), created, frame, sketch) != 0) {
    progress_error("Error creating sketch from curves - using curves\n");
    *sketch = 0;
  }
  return 0;
}

// The features among made whose body is a solid.
std::vector<tag_t> solid_features(const std::vector<tag_t>& made) {
  // A feature whose body or body type cannot be asked is left out and marks the run's write
  // status, so the result may be empty although features exist.
  std::vector<tag_t> solids;
  for (tag_t f : made) {
    tag_t body = 0;
    int type = 0;
    int rc = UF_MODL_ask_feat_body(f, &body);
    if (rc != 0) {
      report_uf_error("Failure to ask feature body", rc);
      run_status.write_status = 1;
      continue;
    }
    rc = UF_MODL_ask_body_type(body, &type);
    if (rc != 0) {
      report_uf_error("Failure to ask feature body type", rc);
      run_status.write_status = 1;
      continue;
    }
    if (type == kSolidBody) solids.push_back(f);
  }
  return solids;
}

// The list is emptied even when a deletion fails; the failure is only reported, and a retry starts
// from a clear list.
void delete_features(std::vector<tag_t>* made, const char* what) {
  for (tag_t f : *made) {
    const int rc = UF_OBJ_delete_object(f);
    if (rc != 0) report_uf_error(what, rc);
  }
  made->clear();
}

// The kestrow route of the primitive, written as a generator for the call.
int write_through_kestrow(gco_block* block, int gco_id, tag_t* body) {
  // The usage is put back whether or not the write worked, so the change to 'n' does not outlast
  // the call.
  const char usage = block->slots[gco_id].header->subordinate;
  block->slots[gco_id].header->subordinate = 'n';
  int tag = 0;
  const int rc = wr_solid_ug(block, gco_id, &tag);
  gco_slot_at(block, gco_id)->header->subordinate = usage;  // the block may have grown
  *body = tag;
  return rc;
}


// The sketch goes and the profile's curves are written again on the retry.
void drop_sketch_for_retry(gco_block* block, tag_t sketch, const std::vector<int>& ids,
                           const char* kind) {
  progress_info("INFO : Removing sketch and retrying\n");
  const int rc = UF_OBJ_delete_object(sketch);
  if (rc != 0) {
    const std::string label = std::string("Failure to delete sketch for ") + kind + " feature";
    report_uf_error(label.c_str(), rc);
  }
  // A positive second id means that an NX curve exists. Unless it is cleared, the retry would pick
  // up the old tags and not call the curve writer at all.
  for (int id : ids)
    if (gco_slot* c = gco_slot_at(block, id)) c->second_id = -1;
}

// The primitive of that kind at gco_id, with its sub-record; null for any other slot.
gco::psol* psol_of_kind(gco_block* block, int gco_id, int kind) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_PSOL || !slot->record) return nullptr;
  auto* psol = static_cast<gco::psol*>(slot->record);
  return psol->kind == kind && psol->prim ? psol : nullptr;
}

}  // namespace

// Turns radians into degrees in rising order, with the start in [0, 360) and a span of at most
// 360. From -90 to 90 becomes 270 to 450, and from 90 to 0 becomes 0 to 90; both set *changed,
// which tells the caller that stored expressions no longer match. For a non-finite angle it
// returns -1 and leaves the outputs unset.
int vase_revolve_angles(double start_rad, double end_rad, double* start_deg, double* end_deg,
                        int* changed) {
  if (!std::isfinite(start_rad) || !std::isfinite(end_rad)) return -1;
  double s = start_rad * 180.0 / kPi, e = end_rad * 180.0 / kPi;
  const double s0 = s, e0 = e;
  if (s > e) std::swap(s, e);
  if (s < 0 || s >= 360) {
    // Whole turns at once: a huge angle would take as many passes as it has turns.
    const double span = e - s;
    // fmod keeps the sign of its first argument: 750 gives 30, but -90 gives -90 and needs one
    // more turn to reach 270. The end follows by adding the span, so the swept angle is unchanged.
    s = std::fmod(s, 360.0);
    if (s < 0) s += 360.0;
    // Adding 360 to a tiny negative remainder such as -1e-20 rounds to exactly 360, which lies
    // outside the range and has to become 0.
    if (s >= 360.0) s = 0.0;
    e = s + span;
  }
  if (e - s > 360) e = s + 360;
  // A span this close to a full turn is written as exactly 0 to 360, wherever it started: 10 to
  // 370 becomes 0 to 360.
  if (e - s >= 359.9999) {
    s = 0;
    e = 360;
  }
  *start_deg = s;
  *end_deg = e;
  *changed = (s != s0 || e != e0) ? 1 : 0;
  return 0;
}

// Writes a primitive of kind 6 as one revolution per run. The order is fixed: copy the pcurves,
// repair the contour, write the sketches, then create features. Any failed run, a result of sheets
// only or an empty result leads to the wr_solid_ug route, whose status is then returned. A wrong
// kind or an unusable profile gives -1.
int wr_vase_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                       std::vector<tag_t>* features) {
  features->clear();
  gco::psol* psol = psol_of_kind(block, gco_id, 6);
  if (!psol) return -1;
  auto* vase = static_cast<gco::prswp*>(psol->prim);
  if (!vase->profile || gather(vase->profile).ids.empty()) {
    progress_error("ERROR : in contour curves for vase primitive\n");
    return -1;
  }
  const std::vector<tag_t> bodies = trim_bodies(op, k);

  profile_curves prof = gather(vase->profile);
  kept_pcurves kept;
  keep_pcurves(block, prof.ids, kept);
  // This repair runs only for a revolution without offsets. It may leave the profile with other
  // curve ids, so the profile is gathered again before the ids are used.
  if (vase->offset1 == 0.0 && vase->offset2 == 0.0) {
    fix_primitive_contour(block, gco_id, write_options.feat_diags);
    prof = gather(vase->profile);
  }
  if (fix_pcurve_coincident_ends(static_cast<int>(prof.ids.size()), prof.ids.data(), block) != 0) {
    progress_error("ERROR : in contour curves for vase primitive\n");
    return -1;
  }
  wr_primitive_sketches_ug(block, count, gco_id, static_cast<int>(bodies.size()),
                           bodies.empty() ? nullptr : bodies.data());

  double a0 = 0, a1 = 0;
  int changed = 0;
  const bool angles_ok = vase_revolve_angles(vase->angle1, vase->angle2, &a0, &a1, &changed) == 0;
  std::string lim[2], off[2];
  if (angles_ok) {
    // Once the angles have been swapped or shifted, the stored expressions would still give the
    // old ones, so they are withheld and the number alone is passed.
    lim[0] = feature_expression_string(changed ? nullptr : vase->angle1_exp, a0);
    lim[1] = feature_expression_string(changed ? nullptr : vase->angle2_exp, a1);
  }
  off[0] = feature_expression_string(vase->offset1_exp, vase->offset1);
  off[1] = feature_expression_string(vase->offset2_exp, vase->offset2);

  // Unusable angles count as a failure and skip the loop below, which sends the vase straight to
  // the fallback.
  int failures = angles_ok ? 0 : 1;
  bool sheet = false;
  std::vector<tag_t> tags(prof.ids.size(), 0);
  bool sketch_given_up = false;
  // The second pass is reached only after a sheet result with a sketch. It runs with
  // sketch_given_up set, so its sketch stays 0 and it ends in the break below, whatever the
  // outcome.
  for (int attempt = 0; angles_ok && attempt < 2; ++attempt) {
    failures = 0;
    sheet = false;
    features->clear();
    // NX curves of the profile: the written ones, else made in the profile plane.
    bool missing = false;
    for (size_t i = 0; i < prof.ids.size(); ++i) {
      gco_slot* c = gco_slot_at(block, prof.ids[i]);
      tags[i] = c && c->second_id > 0 ? c->second_id : 0;
      missing = missing || tags[i] == 0;
    }
    tag_t sketch = 0;
    if (missing) {
      int created = 0;
      if (wr_contour_curves_ug(static_cast<int>(prof.ids.size()), prof.ids.data(), block,
                               vase->profile->frame, &created, tags.data()) != 0) {
        progress_error("ERROR : creating contour for Revolved Solid\n");
        run_status.write_status = 1;
        return -1;
      }
      tags.resize(created);
      if (!sketch_given_up &&
          sketch_from_curves_ug(tags.data(), created, vase->profile->frame, &sketch) != 0) {
        progress_error("Error creating sketch from curves - using curves\n");
        sketch = 0;
      }
    }
    std::string lim2[2], off2[2];
    for (size_t s = 0; s < prof.runs.size(); ++s) {
      if (s == 1) {  // later features refer to the first one's expressions
        lim2[0] = feature_expression_string(lim[0].c_str(), a0);
        lim2[1] = feature_expression_string(lim[1].c_str(), a1);
        off2[0] = feature_expression_string(off[0].c_str(), vase->offset1);
        off2[1] = feature_expression_string(off[1].c_str(), vase->offset2);
      }
      const std::string* L = s == 0 ? lim : lim2;
      const std::string* O = s == 0 ? off : off2;
      nx_list_p objects = nullptr;
      UF_MODL_create_list(&objects);
      const int first = prof.runs[s].first;
      // The run was counted in gco ids while tags holds the NX curves made, so the end is clipped
      // to keep the index inside tags.
      const int end = std::min<int>(first + prof.runs[s].second, static_cast<int>(tags.size()));
      for (int i = first; i < end; ++i) UF_MODL_put_list_item(objects, tags[i]);
      char* limits[2] = {const_cast<char*>(L[0].c_str()), const_cast<char*>(L[1].c_str())};
      char* offsets[2] = {const_cast<char*>(O[0].c_str()), const_cast<char*>(O[1].c_str())};
      nx_list_p made = nullptr;
      const int rc = UF_MODL_create_revolution(objects, nullptr, limits, offsets, nullptr, 0, 1,
                                               vase->axis_point, vase->axis_dir, 0, &made);
      UF_MODL_delete_list(&objects);
      if (rc != 0) {
        report_uf_error("Creating Revolved Solid", rc);
        run_status.write_status = 1;
        ++failures;
        continue;
      }
      int n = 0;
      UF_MODL_ask_list_count(made, &n);
      if (n > 1) progress_error("WARNING : more solids than expected from extrude feature\n");
      tag_t f = 0;
      if (n > 0 && UF_MODL_ask_list_item(made, 0, &f) == 0) features->push_back(f);
      UF_MODL_delete_list(&made);
    }
    if (features->size() > 1) progress_info("INFO : more than 1 Revolved solid created\n");
    // Only solid bodies count.
    const std::vector<tag_t> solids = solid_features(*features);
    // Sheets are thrown away here only if no feature has a solid body. The sheet flag outlives the
    // loop, so that a second sheet result, or one without a sketch, reaches the fallback.
    if (!features->empty() && solids.empty()) {
      progress_error("ERROR : Sheet body created as Revolved Feature\n");
      for (tag_t f : *features) {
        const int rc = UF_OBJ_delete_object(f);
        if (rc != 0) report_uf_error("Failure to delete sheet body extruded feature", rc);
      }
      run_status.write_status = 1;
      sheet = true;
      features->clear();
      if (sketch) {
        drop_sketch_for_retry(block, sketch, prof.ids, "extruded");
        sketch_given_up = true;
        continue;
      }
    }
    *features = solids;
    break;
  }
  for (tag_t t : tags)
    if (t) UF_OBJ_set_blank_status(t, 1);
  if (failures == 0 && !sheet && !features->empty()) return 0;

  // kestrow writes the vase from the profile as the solid defined it.
  if (sheet) progress_error("ERROR : Parasolid processing will be used for this feature\n");
  // The copies go back before the write, since wr_solid_ug reads the profile from the block and
  // would otherwise work on the repaired curves.
  restore_pcurves(block, kept);
  features->clear();
  tag_t body = 0;
  const int rc = write_through_kestrow(block, gco_id, &body);
  if (rc == 0) {
    progress_info("INFO : Rotational sweep solid successfully created via Parasolid\n");
    // On this route the list receives the tag of a body, not of a feature, unlike the entries from
    // the revolution above.
    if (body) features->push_back(body);
  }
  return rc;
}

namespace {

// The faces an extrusion runs up to.
struct prism_trim {
  // Points into the caller's vector of faces, which has to stay alive and unresized until the last
  // extrusion call.
  const tag_t* faces = nullptr;
  int count = 0;
  int type = 0;  // 1 one face, 2 two faces, else 0
};

// Gives the sign the extrusion needs to do the boolean itself; 0 means no operation. Subtract is
// code 3 but sign 2, and intersect is code 2 but sign 3.
int sign_of_operation(int code) {
  switch (code) {
    case 1: return 1;  // UNION
    case 3: return 2;  // SUBTRACT
    case 2: return 3;  // INTERSECT
    default: return 0;
  }
}
// Inverse of sign_of_operation, used to give the operation its code back: sign 2 returns code 3. A
// change to one switch has to be made in the other.
int operation_of_sign(int sign) {
  switch (sign) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

}  // namespace

// Writes a primitive of kind 8 as one extrusion per run. Its ends come from faces of the other
// operand, from trim objects that cut the bodies afterwards, or from plain limits, in that order
// of preference. With faces the extrusion also performs the boolean, and op->code is changed to
// tell the caller so. Returns 0 even if a cut by a trim object fails, which is only logged.
int wr_prism_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                        std::vector<tag_t>* features) {
  features->clear();
  gco::psol* psol = psol_of_kind(block, gco_id, 8);
  if (!psol) return -1;
  auto* pr = static_cast<gco::plswp*>(psol->prim);
  const bool diags = write_options.feat_diags != 0;
  if (!pr->profile || gather(pr->profile).ids.empty()) {
    progress_error("ERROR : in contour curves for prism primitive\n");
    return -1;
  }
  const std::vector<tag_t> bodies = trim_bodies(op, k);

  profile_curves prof = gather(pr->profile);
  kept_pcurves kept;
  keep_pcurves(block, prof.ids, kept);
  // The fallback needs the whole profile as it was. One curve of another type, or one copy that
  // failed, rules it out, and the function then ends with -1.
  const bool all_pcurves = !prof.ids.empty() && kept.items.size() == prof.ids.size();
  if (fix_pcurve_coincident_ends(static_cast<int>(prof.ids.size()), prof.ids.data(), block) != 0) {
    progress_error("ERROR : in contour curves for prism primitive\n");
    return -1;
  }
  wr_primitive_sketches_ug(block, count, gco_id, static_cast<int>(bodies.size()),
                           bodies.empty() ? nullptr : bodies.data());

  // Trim objects at the two ends, with their sides and the extents to use instead.
  tag_t trim_tags[2] = {0, 0};
  int trim_dirs[2] = {1, 1};
  // The primitive's own limits are the starting values; the analysis chosen by limit_type may
  // replace them and set a trim object and a side for either end.
  double trim_limits[2] = {pr->limit1, pr->limit2};
  if (pr->limit_type == 1)
    trim_analysis_ug(block, gco_id, trim_tags, trim_dirs, trim_limits);
  else
    non_parallel_limits_ug(block, gco_id, trim_tags, trim_dirs, trim_limits);

  // Faces of the other operand's bodies that the extrusion runs up to.
  std::vector<tag_t> faces;
  int n_refs = 0;
  const int32_t* refs = nullptr;
  ugfeat::reference_ids(ugfeat::feature_of(psol), &n_refs, &refs);
  if (n_refs > 0) {
    int first_free = block->count, option = 0;
    std::vector<nx_list_p> lists;
    select_trim_faces_ug(block, &first_free, gco_id, static_cast<int>(bodies.size()),
                         bodies.empty() ? nullptr : bodies.data(), &option, &lists);
    if (lists.size() != 1) progress_error("WARNING : More than one trim body \n");
    for (nx_list_p& l : lists) {
      // With option 3 the faces are not read, but the list is still deleted, as every list
      // returned here is this function's to free.
      if (option != 3) {
        int n = 0;
        int rc = UF_MODL_ask_list_count(l, &n);
        if (rc != 0) report_uf_error("Failure to ask prism trim body face count", rc);
        if (diags) progress_debug("<FEAT> : No. of faces in prism trim body = %d\n", n);
        for (int i = 0; rc == 0 && i < n; ++i) {
          tag_t f = 0;
          rc = UF_MODL_ask_list_item(l, i, &f);
          if (rc != 0) {
            report_uf_error("Failure to ask body face list item", rc);
            break;
          }
          if (diags) progress_debug("<FEAT> : Trim face found tag = %d\n", f);
          faces.push_back(f);
        }
      }
      UF_MODL_delete_list(&l);
    }
  }
  prism_trim trim;
  bool trimmed = false;
  int sign = 0;
  // Trim faces move the boolean into the extrusion. For a subtract, code 3 becomes sign 2 and
  // op->code becomes 0, so the caller does not subtract a second time. The trim objects are
  // cleared because faces take precedence, which also disables the cuts at the end.
  if (!faces.empty()) {
    trim.faces = faces.data();
    trim.count = static_cast<int>(faces.size());
    trim.type = trim.count == 1 ? 1 : trim.count == 2 ? 2 : 0;
    trimmed = true;
    if (op) {
      sign = sign_of_operation(op->code);
      op->code = 0;  // the extrusion performs the boolean
    }
    trim_tags[0] = trim_tags[1] = 0;
  }
  const bool trim_object = trim_tags[0] != 0 || trim_tags[1] != 0;

  double dir[3] = {pr->direction[0], pr->direction[1], pr->direction[2]};
  double ext[2] = {pr->limit1, pr->limit2};
  bool reversed = false;
  if (!trimmed && !trim_object && pr->profile) {
    double f1[9], f2[9];
    // The check gets copies of the frames, direction and extents, so the primitive's record keeps
    // its values and can be compared with the result below.
    for (int j = 0; j < 9; ++j) f1[j] = pr->frame1[j], f2[j] = pr->frame2[j];
    const double before = ext[0];
    check_sweep_vector(pr->profile->frame, f1, f2, dir, ext);
    // A changed first extent is the sign that the check turned the sweep round; the taper and the
    // limit strings below depend on it.
    reversed = ext[0] != before;
  }
  std::string taper;
  // A reversed sweep needs the opposite taper: 5 degrees becomes -5. The stored expression is
  // scaled by -1 where possible, and the negated number is used if that gives an empty string.
  if (pr->taper_angle != 0.0 && reversed) {
    taper = create_scaled_exp_ug(pr->taper_angle_exp, pr->taper_angle, -1.0);
    delete_exp_by_string_ug(taper.c_str());
    if (taper.empty()) taper = feature_expression_string(nullptr, -pr->taper_angle);
  } else {
    taper = feature_expression_string(pr->taper_angle_exp, pr->taper_angle);
  }
  std::string lim[2], off[2];
  // The primitive's expressions are used only while the numbers are still its own. Limits from the
  // trim analysis or altered by the sweep check go in as plain values, since the old expressions
  // would bring back the old extents.
  if (trim_object) {
    lim[0] = feature_expression_string(nullptr, trim_limits[0]);
    lim[1] = feature_expression_string(nullptr, trim_limits[1]);
  } else if (reversed || ext[0] != pr->limit1 || ext[1] != pr->limit2) {
    lim[0] = feature_expression_string(nullptr, ext[0]);
    lim[1] = feature_expression_string(nullptr, ext[1]);
  } else {
    lim[0] = feature_expression_string(pr->limit1_exp, ext[0]);
    lim[1] = feature_expression_string(pr->limit2_exp, ext[1]);
  }
  const double lim_values[2] = {trim_object ? trim_limits[0] : ext[0],
                                trim_object ? trim_limits[1] : ext[1]};
  off[0] = feature_expression_string(pr->offset1_exp, pr->offset1);
  off[1] = feature_expression_string(pr->offset2_exp, pr->offset2);

  int failures = 0;
  bool sheet = false;
  bool sketch_given_up = false;
  std::vector<tag_t> tags;
  // dir, trimmed and sign are declared outside this loop, so a second attempt without the sketch
  // goes on from the direction and trimming that the first one ended with.
  for (int attempt = 0; attempt < 2; ++attempt) {
    sheet = false;
    tag_t sketch = 0;
    if (profile_tags(block, prof.ids, pr->profile->frame, sketch_given_up, "Extruded Solid",
                     &tags, &sketch) != 0)
      return -1;
    // Only a trimmed extrusion goes through these stages. With dir (0, 0, 1) the first try uses it
    // as given, the second uses (0, 0, -1) with the same faces, and the third uses (0, 0, 1) again
    // without faces. An untrimmed failure leaves the loop at once.
    int retry = 0;  // 0 as given, 1 reversed, 2 untrimmed
    for (;;) {
      failures = 0;
      features->clear();
      std::string lim2[2], off2[2];
      for (size_t s = 0; s < prof.runs.size(); ++s) {
        if (s == 1) {  // later features refer to the first one's expressions
          for (int j = 0; j < 2; ++j) {
            lim2[j] = feature_expression_string(lim[j].c_str(), lim_values[j]);
            off2[j] = feature_expression_string(off[j].c_str(), j ? pr->offset2 : pr->offset1);
          }
        }
        const std::string* L = s == 0 ? lim : lim2;
        const std::string* O = s == 0 ? off : off2;
        nx_list_p objects = nullptr;
        UF_MODL_create_list(&objects);
        const int first = prof.runs[s].first;
        const int end = std::min<int>(first + prof.runs[s].second, static_cast<int>(tags.size()));
        for (int i = first; i < end; ++i) UF_MODL_put_list_item(objects, tags[i]);
        char* limits[2] = {const_cast<char*>(L[0].c_str()), const_cast<char*>(L[1].c_str())};
        char* offsets[2] = {const_cast<char*>(O[0].c_str()), const_cast<char*>(O[1].c_str())};
        nx_list_p made = nullptr;
        const int rc = UF_MODL_create_extrusion(objects, trimmed ? &trim : nullptr, taper.c_str(),
                                                limits, offsets, nullptr, 0, 1, dir, sign, &made);
        UF_MODL_delete_list(&objects);
        if (rc != 0) {
          report_uf_error("Creating Extruded Solid", rc);
          ++failures;
          continue;
        }
        int n = 0;
        UF_MODL_ask_list_count(made, &n);
        if (n > 1) progress_error("WARNING : more solids than expected from extrude feature\n");
        tag_t f = 0;
        if (n > 0 && UF_MODL_ask_list_item(made, 0, &f) == 0) features->push_back(f);
        UF_MODL_delete_list(&made);
      }
      if (failures == 0 || !trimmed || retry == 2) break;
      // Some runs may have succeeded before another failed. Their features are deleted so that the
      // next try does not create them twice.
      delete_features(features, "Failure to delete extruded feature");
      progress_error("WARNING : failure creating trimmed extrude feature\n");
      // Runs after both trimmed failures: the first flip reverses the sweep, the second brings
      // back the direction it had before.
      for (int j = 0; j < 3; ++j) dir[j] = -dir[j];
      if (retry == 0) {
        progress_error("WARNING : retrying with reversed direction\n");
        retry = 1;
        continue;
      }
      progress_error("WARNING : retrying without any trimming\n");
      trimmed = false;
      // Without faces the extrusion no longer does the boolean, so the operation gets its code
      // back and the sign is cleared, which leaves the boolean to the caller.
      if (op) op->code = operation_of_sign(sign);
      sign = 0;
      retry = 2;
    }
    if (failures != 0) {
      run_status.write_status = 1;
      break;
    }
    if (features->size() > 1) progress_info("INFO : more than 1 Extruded solid created\n");
    const std::vector<tag_t> solids = solid_features(*features);
    if (!features->empty() && solids.empty()) {
      progress_error("ERROR : Sheet body created as Extruded Feature\n");
      delete_features(features, "Failure to delete sheet body extruded feature");
      run_status.write_status = 1;
      sheet = true;
      if (sketch) {
        drop_sketch_for_retry(block, sketch, prof.ids, "extruded");
        sketch_given_up = true;
        continue;
      }
    }
    *features = solids;
    break;
  }
  for (tag_t t : tags)
    if (t) UF_OBJ_set_blank_status(t, 1);

  if (failures != 0 || sheet || features->empty()) {
    if (sheet) progress_error("ERROR : Parasolid processing will be used for this feature\n");
    // wr_solid_ug is tried only with a profile that can be restored completely. A body written
    // that way returns before the trim objects are applied.
    if (!all_pcurves) return -1;
    restore_pcurves(block, kept);
    features->clear();
    tag_t body = 0;
    const int rc = write_through_kestrow(block, gco_id, &body);
    if (rc != 0) return rc;
    progress_info("INFO : Linear sweep solid successfully created via Parasolid\n");
    if (body) features->push_back(body);
    return 0;
  }

  // Trim objects cut the extruded bodies (start, then end).
  for (int t = 0; t < 2; ++t) {
    if (!trim_tags[t]) continue;
    if (diags) progress_debug("<FEAT> : Trim extrude(s) with trim object = %d\n", trim_tags[t]);
    // The bodies are asked from the features again for each end, so the second cut works on what
    // the first one left.
    std::vector<tag_t> targets;
    for (tag_t f : *features) {
      tag_t body = 0;
      if (UF_MODL_ask_feat_body(f, &body) == 0 && body) targets.push_back(body);
    }
    // The side of the trim object chooses the split code: 5 for a negative direction, logged as
    // SPLIT-VE, and 4 otherwise, logged as SPLIT+VE.
    const bool negative = trim_dirs[t] < 0;
    std::string name;
    std::vector<tag_t> out;
    const int rc = split_bodies_ug(negative ? 5 : 4, trim_tags[t], static_cast<int>(targets.size()),
                                   targets.data(), &name, &out);
    if (rc == 0)
      progress_info("INFO : SPLIT%cVE Operation successful - Feature Name %s\n",
                    negative ? '-' : '+', name.c_str());
    else
      progress_error("ERROR : Failure to trim extrude %d with trim object = %d\n", t + 1,
                     trim_tags[t]);
  }
  return 0;
}

// Writes a primitive of kind 27, first moving its profile to the nearest guide end if a reference
// axis system is given. Each run is tried as a free-form swept feature when it has a reference and
// a single domain, and as a sweep along the guides otherwise or when that fails. There is no
// wr_solid_ug route here, so no pcurves are kept; a failure is returned to the caller.
int wr_sweep_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                        std::vector<tag_t>* features) {
  features->clear();
  gco::psol* psol = psol_of_kind(block, gco_id, 27);
  if (!psol) return -1;
  auto* sw = static_cast<gco::pswgd*>(psol->prim);
  if (!sw->profile || gather(sw->profile).ids.empty() || sw->n_guides < 1 || !sw->guide_ids) {
    progress_error("ERROR : in contour curves for sweep primitive\n");
    return -1;
  }
  const bool diags = write_options.feat_diags != 0;
  std::vector<tag_t> bodies;
  if (op && k >= 1 && k <= 2 && op->bodies[2 - k]) {
    int n = 0;
    int rc = UF_MODL_ask_list_count(op->bodies[2 - k], &n);
    if (rc != 0) report_uf_error("Failure to ask body count for trim sweep", rc);
    for (int i = 0; rc == 0 && i < n; ++i) {
      tag_t t = 0;
      if ((rc = UF_MODL_ask_list_item(op->bodies[2 - k], i, &t)) != 0)
        report_uf_error("Failure to ask sweep body list item", rc);
      else
        bodies.push_back(t);
    }
  }
  fix_primitive_contour(block, gco_id, write_options.feat_diags);
  profile_curves prof = gather(sw->profile);
  if (fix_pcurve_coincident_ends(static_cast<int>(prof.ids.size()), prof.ids.data(), block) != 0) {
    progress_error("ERROR : in contour curves for sweep primitive\n");
    return -1;
  }
  fix_primitive_guide(block, gco_id, write_options.feat_diags);
  wr_primitive_sketches_ug(block, count, gco_id, static_cast<int>(bodies.size()),
                           bodies.empty() ? nullptr : bodies.data());
  double p0[6] = {0, 0, 0, 0, 0, 0};
  curve_end_points_by_id(block, prof.ids[0], p0);

  // The profile moves onto the guide end nearest its start.
  const gco_slot* axes = sw->guide_ref2 > 0 ? gco_slot_at(block, sw->guide_ref2) : nullptr;
  // The move depends on this record. With no reference, or one that is not an espace, es is null
  // and the profile stays where it is.
  const gco::espace* es = axes && axes->header && axes->header->type == GCO_ESPACE && axes->record
                              ? static_cast<const gco::espace*>(axes->record)
                              : nullptr;
  if (es) {
    double m[9], z[3];
    // The axes are the columns of the espace matrix, so the Z axis is column 2 of each row, while
    // m holds the same values row by row.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[3 * r + c] = es->matrix[r][c];
    for (int r = 0; r < 3; ++r) z[r] = es->matrix[r][2];
    if (diags) {
      tag_t csys = 0;
      create_csys_ug(es->origin, m, &csys);
    }
    // 1e20 marks that no guide end has been found; it survives if every guide fails to evaluate,
    // and the move below is then skipped.
    double best = 1e20, point[3] = {0, 0, 0}, grad[3] = {0, 0, 0};
    for (int g = 0; g < sw->n_guides; ++g) {
      const double params[2] = {0.0, 1.0};
      double out[12];
      if (eval_gco_curve_tangents(block, sw->guide_ids[g], 2, params, 1, out) != 0) continue;
      for (int e = 0; e < 2; ++e) {
        // Each parameter fills six values, the point and then its tangent, so the start of the
        // guide is at out[0] and its end at out[6].
        const double* q = out + 6 * e;
        const double d = std::sqrt((q[0] - p0[0]) * (q[0] - p0[0]) + (q[1] - p0[1]) * (q[1] - p0[1]) +
                                   (q[2] - p0[2]) * (q[2] - p0[2]));
        if (d < best) {
          best = d;
          for (int j = 0; j < 3; ++j) point[j] = q[j], grad[j] = q[3 + j];
        }
      }
    }
    // The tangent and its dot product with Z feed only the log; the move itself uses the points
    // alone.
    vec_normalize(grad);
    const double dot = grad[0] * z[0] + grad[1] * z[1] + grad[2] * z[2];
    const double tr[3] = {point[0] - p0[0], point[1] - p0[1], point[2] - p0[2]};
    if (diags) {
      progress_debug("<FEAT> : Guide Curve[0] Point : %f : %f : %f\n", point[0], point[1], point[2]);
      progress_debug("<FEAT> : Guide Curve[0] Grad. : %f : %f : %f\n", grad[0], grad[1], grad[2]);
      progress_debug("<FEAT> : Reference Axis Point : %f : %f : %f\n", es->origin[0], es->origin[1],
                     es->origin[2]);
      progress_debug("<FEAT> : Reference Axis Z-vec : %f : %f : %f\n", z[0], z[1], z[2]);
      progress_debug("<FEAT> : Translation vector   : %f : %f : %f\n", tr[0], tr[1], tr[2]);
      progress_debug("<FEAT> : Dot Product          : %f \n", dot);
    }
    // Gaps up to the tolerance are left alone: with a units factor of 1, one of 0.0005 moves
    // nothing. For a profile start at (1, 0, 0) and a guide end at (4, 0, 0) the translation is
    // (3, 0, 0). p0 is then read again, because the datum axis starts there.
    if (best < 1e20 && best > 0.001 / ug_units_factor()) {
      gco_transform M;
      for (int j = 0; j < 3; ++j) M.t[j] = tr[j];
      for (int id : prof.ids) {
        const int rc = transform_gco_entity(block, id, M);
        if (rc != 0) progress_error("ERROR : applying transform to contour curves %d\n", rc);
      }
      curve_end_points_by_id(block, prof.ids[0], p0);
    }
  }

  // Guide curves in NX, named after their TAG.
  std::vector<tag_t> guide_tags;
  for (int g = 0; g < sw->n_guides; ++g) {
    gco_slot* c = gco_slot_at(block, sw->guide_ids[g]);
    if (!c) continue;
    // A guide already in NX keeps its tag and its name. Only a curve written here is named, from
    // its attribute if that gives a name NX accepts, else by set_ent_name_ug.
    tag_t t = c->second_id > 0 ? c->second_id : 0;
    if (!t && wr_edge_curve_ug(c, &t) == 0 && t) {
      block->slots[sw->guide_ids[g]].second_id = t;
      std::string name;
      bool named = false;
      if (get_tag_attr(block, sw->guide_ids[g], name) == 0 && !name.empty()) {
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back('\0');
        clean_name_ug(buf.data());
        named = buf[0] != '\0' && UF_OBJ_set_name(t, buf.data()) == 0;
      }
      if (!named) set_ent_name_ug(t);
    }
    if (diags) progress_debug("<FEAT> : Guide curve %d - tag id %d\n", g, t);
    if (t) guide_tags.push_back(t);
  }
  // All guides form a single string. The list is shared by both attempts and every run, so it is
  // freed only when the function leaves, on the early return as well as at the end.
  nx_string_list guide;
  UF_MODL_init_string_list(&guide);
  UF_MODL_create_string_list(1, static_cast<int>(guide_tags.size()), &guide);
  guide.counts[0] = static_cast<int>(guide_tags.size());
  guide.dirs[0] = 1;
  for (size_t i = 0; i < guide_tags.size(); ++i) guide.ids[i] = guide_tags[i];

  // Reference direction and its datum axis.
  double ref[3] = {0, 0, 1};
  // The plane's normal is U cross V: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). If the normal cannot
  // be normalized or the reference is no plane, the direction stays at Z.
  if (sw->guide_ref1 >= 0) {
    const gco_slot* pl = gco_slot_at(block, sw->guide_ref1);
    if (pl && pl->header && pl->header->type == GCO_PLANE && pl->record) {
      const auto* P = static_cast<const gco::plane*>(pl->record);
      double n[3];
      vec_cross(P->uvec, P->vvec, n);
      if (vec_normalize(n) == 0)
        for (int j = 0; j < 3; ++j) ref[j] = n[j];
    } else {
      progress_error("ERROR : Unrecognised reference type for Sweep Feature\n");
    }
  }
  // The second point only sets the direction of the axis, ten units from the profile start: from
  // (2, 0, 0) along Z it is (2, 0, 10).
  const double p1[3] = {p0[0] + 10 * ref[0], p0[1] + 10 * ref[1], p0[2] + 10 * ref[2]};
  tag_t daxis = 0;
  if (int rc = UF_MODL_create_fixed_daxis(p0, p1, &daxis)) {
    report_uf_error("Failure creating Datum axis for Free Form Swept feature", rc);
    run_status.write_status = 1;
  }

  std::string lim[2] = {feature_expression_string(sw->limit1_exp, sw->limit1),
                        feature_expression_string(sw->limit2_exp, sw->limit2)};
  // Without a reference there is no direction to orient the section by, so the free-form route is
  // closed and the runs go along the guides.
  const bool has_ref = sw->guide_ref1 > 0 || sw->guide_ref2 > 0;
  bool sketch_given_up = false;
  int status = 0;
  std::vector<tag_t> tags;
  for (int attempt = 0; attempt < 2; ++attempt) {
    features->clear();
    status = 0;
    tag_t sketch = 0;
    if (profile_tags(block, prof.ids, sw->profile->frame, sketch_given_up, "Sweep Solid", &tags,
                     &sketch) != 0) {
      UF_MODL_free_string_list(&guide);
      return -1;
    }
    // Holds only the features swept along the guides, whose bodies are checked together after the
    // loop. Free-form features are checked as they are made and go directly into the result.
    std::vector<tag_t> along;
    std::string lim2[2];
    for (size_t s = 0; s < prof.runs.size(); ++s) {
      const int first = prof.runs[s].first;
      const int end = std::min<int>(first + prof.runs[s].second, static_cast<int>(tags.size()));
      // Run s and sols[s] match because gather makes a run for every solid, even a null one, which
      // counts here as having no domains.
      const int n_doms = sw->profile->sols[s] ? sw->profile->sols[s]->n_doms : 0;
      bool free_form = false;
      if (has_ref && n_doms == 1) {
        if (diags) progress_debug("<FEAT> : Creating Sweep as Swept Free-Form Feature\n");
        nx_string_list section;
        UF_MODL_init_string_list(&section);
        UF_MODL_create_string_list(1, end - first, &section);
        section.counts[0] = end - first;
        section.dirs[0] = 1;
        // The section's ids start at 0 while tags is indexed over the whole profile: a run (4, 3)
        // copies tags 4 to 6 into ids 0 to 2.
        for (int i = first; i < end; ++i) section.ids[i - first] = tags[i];
        nx_sweep_method orient, scale;
        orient.method = 2;
        for (int j = 0; j < 3; ++j) orient.values[j] = ref[j];
        scale.method = 1;
        scale.values[0] = 1.0;
        const int alignment = 1, interpolation = 2, body_type = 1;
        const double tol[3] = {0.01, 0.01, 0.01};
        tag_t feature = 0;
        int rc = UF_MODL_create_sweep(&guide, &section, nullptr, &orient, &scale, &alignment,
                                      &interpolation, &body_type, UF_NULLSIGN, tol, &feature);
        UF_MODL_free_string_list(&section);
        // A failure or a sheet here does not set status; free_form stays false and the same run is
        // tried again along the guides.
        if (rc != 0) {
          report_uf_error("Failure creating Free Form Swept feature", rc);
        } else {
          tag_t body = 0;
          int type = 0;
          rc = UF_MODL_ask_feat_body(feature, &body);
          if (rc == 0) rc = UF_MODL_ask_body_type(body, &type);
          if (rc != 0) report_uf_error("Failure to ask swept feature body type", rc);
          else if (type != kSolidBody) progress_error("ERROR : Sheet body created as Swept Feature\n");
          else {
            features->push_back(feature);
            free_form = true;
          }
        }
      } else if (n_doms > 1) {
        progress_error("WARNING : Multiple Domains are not allowed in Free-Form Swept Feature\n");
      } else if (diags) {
        progress_debug("<FEAT> : NOT Creating Sweep as Swept Free-Form Feature\n");
        progress_debug("<FEAT> : no reference or axis information available\n");
      }
      if (free_form) continue;
      if (diags) progress_debug("<FEAT> : Retry as Sweep Along Guide Feature\n");
      if (s == 1) {  // later features refer to the first one's expressions
        lim2[0] = feature_expression_string(lim[0].c_str(), sw->limit1);
        lim2[1] = feature_expression_string(lim[1].c_str(), sw->limit2);
      }
      const std::string* L = s == 0 ? lim : lim2;
      nx_list_p objects = nullptr, guides = nullptr, made = nullptr;
      UF_MODL_create_list(&objects);
      UF_MODL_create_list(&guides);
      for (int i = first; i < end; ++i) UF_MODL_put_list_item(objects, tags[i]);
      for (tag_t g : guide_tags) UF_MODL_put_list_item(guides, g);
      char* limits[2] = {const_cast<char*>(L[0].c_str()), const_cast<char*>(L[1].c_str())};
      const int rc = UF_MODL_create_extrusion_path1(objects, guides, nullptr, limits, nullptr, 1,
                                                    UF_NULLSIGN, &made);
      UF_MODL_delete_list(&objects);
      UF_MODL_delete_list(&guides);
      if (rc != 0) {
        report_uf_error("Creating Sweep along a Guide Solid", rc);
        run_status.write_status = 1;
        // The code is kept while the other runs go on, so the function can return a failure
        // together with the features that did succeed.
        status = rc;
        continue;
      }
      int n = 0;
      UF_MODL_ask_list_count(made, &n);
      if (n > 1) progress_error("WARNING : more solids than expected from sweep feature\n");
      tag_t f = 0;
      if (n > 0 && UF_MODL_ask_list_item(made, 0, &f) == 0) along.push_back(f);
      UF_MODL_delete_list(&made);
    }
    if (along.size() > 1) progress_info("INFO : more than 1 Sweep along a Guide solid created\n");
    const std::vector<tag_t> solids = solid_features(along);
    if (!along.empty() && solids.empty()) {
      progress_error("ERROR : Sheet body created as Sweep Feature\n");
      delete_features(&along, "Failure to delete sheet body sweep feature");
      run_status.write_status = 1;
      // A sketch gives the profile one more try as plain curves. Without one there is nothing left
      // to change, so the result is emptied and -1 returned.
      if (sketch) {
        drop_sketch_for_retry(block, sketch, prof.ids, "sweep");
        sketch_given_up = true;
        continue;
      }
      progress_error("ERROR : Failed to create Sweep Feature\n");
      features->clear();
      status = -1;
      break;
    }
    // The features swept along the guides follow the free-form ones, so the order of the result
    // need not be that of the runs.
    features->insert(features->end(), solids.begin(), solids.end());
    break;
  }
  for (tag_t t : tags)
    if (t) UF_OBJ_set_blank_status(t, 1);
  UF_MODL_free_string_list(&guide);
  // An empty result must not look like success, for instance when the bodies could not be asked
  // although every create call returned 0.
  if (status == 0 && features->empty()) status = -1;
  return status;
}
