/*
 * Keeps account of which body of which part and reference set has a detail, so that repeats can
 * refer to it or be copied from it. update_part_struc files bodies in ug_read_state.part_struc;
 * find_ditto_detail and copy_repeated_solid search those entries by part and set. A gco_detail_id
 * of -1 means that no detail exists yet, and these functions read that field without setting it.
 * The extract and promote lists in ug_solid_lists tell promoted and linked bodies from ordinary
 * ones, and place_promoted_ditto also marks there which dittos it has used.
 */
#include "dbio/src/UG/RD_UG/csol/part_structure.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/session/ug_read_aids.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"

namespace {

bool debugging() { return ug_read_state.debug || std::getenv("QVL_DEBUG") != nullptr; }

// The list also holds promotions and linked bodies, so the name has to contain EXTRACT_BODY for an
// entry to count.
bool parent_of_extract_body(tag_t body) {
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.parent_body_id == static_cast<int>(body) && e.extract_name.find("EXTRACT_BODY") != std::string::npos)
      return true;
  return false;
}

bool valid_for_part(const std::string& refset, const std::string& part) {
  const int valid = is_valid_refset(refset.c_str(), part.c_str());
  progress_debug("<INFO> - Refset '%s' in part '%s is %sa valid refset\n", refset.c_str(), part.c_str(),
                 valid ? "" : "NOT ");
  return valid != 0;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Finds or adds an entry for the body under each usable name in refsets, and points *entry at the
// one for the last name handled. *detail_id is written only when a matching entry already has a
// detail, so the caller has to preset it. An empty refsets files nothing and leaves *entry null.
// The result is 0 in every case.
int update_part_struc(const char* part_file, tag_t body, int gco_count, std::vector<std::string>& refsets,
                      int* detail_id, ug_part_struc** entry) {
  if (entry) *entry = nullptr;
  const std::string part = part_file ? part_file : "";
  const int tag = static_cast<int>(body);
  // A body of the input part itself gets no entry unless some extracted body was taken from it;
  // *entry is then null.
  if (!ug_read_state.input_part.empty() && part == ug_read_state.input_part) {
    if (ug_extract_body_count == 0 || !parent_of_extract_body(body)) return 0;
  }
  progress_debug("<FEAT> - updating part struc, body tag = '%d'\n", tag);
  const bool by_refset = nx_read_options.ref_set != 0;
  bool any_valid = false;
  // Without a list of valid sets (a read with no assembly walk) the body's own sets stand:
  // "None" would file every body of the part under one entry.
  const bool screened = by_refset && !ug_read_state.valid_refsets.empty();
  if (screened) {
    // The check stands before any_valid so that it runs, and logs, for every name; the other way
    // round the first valid name would cut the rest short.
    for (const std::string& r : refsets) any_valid = valid_for_part(r, part) || any_valid;
    // Replaces the caller's own list too, so the caller sees the name under which the body is
    // filed.
    if (!any_valid) refsets.assign(1, "None");
  }
  std::vector<ug_part_struc>& list = ug_read_state.part_struc;
  // Kept as an index because push_back may move the entries. The pointer handed out at the end
  // likewise holds only until the list next grows.
  int last = -1;
  for (const std::string& name : refsets) {
    // When no name was valid the list holds just "None", which has to pass; any_valid keeps this
    // test from dropping it.
    if (screened && any_valid && !is_valid_refset(name.c_str(), part.c_str()))
      continue;
    bool known = false;
    int start = -1, end = -1, hit = -1;
    for (size_t i = 0; i < list.size(); ++i) {
      ug_part_struc& p = list[i];
      if (p.part_name != part) continue;
      known = true;
      // Taken before the reference set is compared, so the range may come from an entry of the
      // same part under another set.
      if (p.start_ngco != -1) {
        start = p.start_ngco;
        end = p.end_ngco;
      }
      if (by_refset && p.refset_name != name) continue;
      if (p.body_tag == tag) {
        if (p.gco_detail_id != -1) {
          if (detail_id) *detail_id = p.gco_detail_id;
          progress_debug("<FEAT> - detail %d already created\n", p.gco_detail_id);
        } else {
          progress_debug("<FEAT> - detail not yet created\n");
        }
        hit = static_cast<int>(i);
        break;
      }
      // An entry that has no body yet is claimed for this one instead of adding a second entry.
      // Whichever comes first in the list wins, this body's own entry or an unclaimed one.
      if (p.body_tag == -1) {
        p.body_tag = tag;
        if (p.gco_detail_id != -1) {
          if (detail_id) *detail_id = p.gco_detail_id;
        } else {
          progress_debug("<FEAT> - matching entry in part struc\n");
          progress_debug("<FEAT> - but gco_detail_id = -1\n");
        }
        hit = static_cast<int>(i);
        break;
      }
    }
    if (hit < 0) {
      progress_debug("<FEAT> - Adding part_name '%s' (refset '%s') to Part structure\n", part.c_str(), name.c_str());
      ug_part_struc p;
      p.part_name = part;
      p.refset_name = by_refset ? name : "";
      p.body_tag = tag;
      // A new entry takes over the range known for the part, otherwise it starts and ends at the
      // current count. With a known range of 40 to 75 it gets 40 and 75; with none and gco_count
      // 90 it gets 90 and 90.
      const bool lent = known && start != -1;
      p.start_ngco = lent ? start : gco_count;
      p.end_ngco = lent ? end : gco_count;
      list.push_back(p);
      hit = static_cast<int>(list.size()) - 1;
    }
    last = hit;
  }
  if (entry && last >= 0) *entry = &list[static_cast<size_t>(last)];
  return 0;
}

// Returns 0 when the detail found belongs to a promotion or a linked body, 1 for any other detail,
// and -1 when no matching entry has one. *detail_id is set in the first two cases. The occurrence
// and the reference set count only when their read options are on.
int find_ditto_detail(const char* part, tag_t occurrence, const char* refset, int* detail_id) {
  const std::string part_name = part ? part : "", set = refset ? refset : "";
  progress_debug("refset_name = %s\n", set.c_str());
  if (debugging()) print_extract_body_list(nullptr);
  int detail = -1;
  for (const ug_part_struc& p : ug_read_state.part_struc) {
    progress_debug("ipart->part_name = %s, refset_name = %s,gco_detail_id = %d, occ_tag = %d\n", p.part_name.c_str(),
                   p.refset_name.c_str(), p.gco_detail_id, p.occ_tag);
    if (p.part_name != part_name) continue;
    if (nx_read_options.unique_occ && p.occ_tag != static_cast<int>(occurrence)) continue;
    if (nx_read_options.ref_set && p.refset_name != set) continue;
    progress_debug("  match in part_struc, detail_id = %d\n", p.gco_detail_id);
    // The search goes on after a hit, so the last matching entry with a detail wins: matches
    // holding 12, -1 and 30 give 30.
    if (p.gco_detail_id != -1) detail = p.gco_detail_id;
  }
  if (detail == -1) {
    progress_error("Error obtaining detail number for ditto\n");
    return -1;
  }
  if (detail_id) *detail_id = detail;
  progress_debug("<FEAT> - detail id = %d\n", detail);
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies) {
    if (e.detail_id != detail) continue;
    if (starts_with(e.extract_name, "PROMOTION")) {
      progress_debug("<FEAT> - Detail '%d' is a PROMOTION detail id\n", detail);
      return 0;
    }
    if (starts_with(e.extract_name, "LINKED_BODY")) {
      progress_debug("<FEAT> - Detail '%d' is a LINKED_BODY detail id\n", detail);
      return 0;
    }
  }
  return 1;
}

// Several dittos can wait for the same detail; the one whose promotion feature has a face point
// nearest to the new origin receives the transform. Returns 0 when one was updated, an NX status
// when its faces cannot be read, and -1 for null input, no candidate or an unfit slot. No ditto or
// list entry is changed until every check has passed.
int place_promoted_ditto(gco_slot* slots, int count, int detail, const double transform[12], double scale) {
  if (!slots || !transform) return -1;
  // The last three of the twelve values are the translation, here used as the point to measure
  // from.
  const double* origin = transform + 9;
  progress_debug("<FEAT> - new ditto origin = %f %f %f\n", origin[0], origin[1], origin[2]);
  progress_debug("<FEAT> - detail '%d' :- \n", detail);
  std::vector<Prom_ditto_struct> pditto;
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies) {
    // A negative ditto_id is passed over; the end of this function makes an id negative once its
    // ditto has been placed.
    if (e.detail_id != detail || e.ditto_id < 0) continue;
    progress_debug("<FEAT> -    ditto at %d\n", e.ditto_id);
    Prom_ditto_struct c;
    c.ditto_id = e.ditto_id;
    c.promo_tag = e.extract_tag;
    pditto.push_back(c);
  }
  if (pditto.empty()) return -1;
  for (size_t i = 0; i < pditto.size(); ++i) {
    progress_debug("<FEAT> - pditto[%d].ditto_id = %d\n", static_cast<int>(i), pditto[i].ditto_id);
    progress_debug("<FEAT> - pditto[%d].promo_tag = %d\n", static_cast<int>(i), static_cast<int>(pditto[i].promo_tag));
    progress_debug("<FEAT> - pditto[%d].min_dist = %f\n", static_cast<int>(i), pditto[i].min_dist);
  }
  for (Prom_ditto_struct& c : pditto) {
    nx_list_p faces = nullptr;
    int s = report_uf_error("calling UF_MODL_ask_feat_faces", UF_MODL_ask_feat_faces(c.promo_tag, &faces));
    if (s != 0) return s;
    int n = 0;
    UF_MODL_ask_list_count(faces, &n);
    progress_debug("<FEAT> -   No of faces for feat %d = %d\n", static_cast<int>(c.promo_tag), n);
    for (int k = 0; k < n; ++k) {
      tag_t face = 0;
      int type = 0, norm_dir = 0;
      double point[3] = {}, dir[3] = {}, box[6] = {}, radius = 0, rad_data = 0;
      s = UF_MODL_ask_list_item(faces, k, &face);
      if (s == 0) s = UF_MODL_ask_face_data(face, &type, point, dir, box, &radius, &rad_data, &norm_dir);
      if (report_uf_error("Calling UF_MODL_ask_face_data", s) != 0) {
        // The list belongs to this pass of the loop, so it has to be released before leaving
        // early.
        UF_MODL_delete_list(&faces);
        return s;
      }
      // Straight distance from the face's point to the new origin: (13, 4, 0) against (10, 0, 0)
      // gives 5.
      const double d = std::sqrt((point[0] - origin[0]) * (point[0] - origin[0]) +
                                 (point[1] - origin[1]) * (point[1] - origin[1]) +
                                 (point[2] - origin[2]) * (point[2] - origin[2]));
      if (d < c.min_dist) {
        c.min_dist = d;
        progress_debug("<FEAT> -  min dist = %f\n", d);
      }
      // Within this tolerance the point lies on the origin and no other face can be meaningfully
      // nearer, so the rest are skipped.
      if (d < 1e-11) break;
    }
    UF_MODL_delete_list(&faces);
  }
  size_t best = 0;
  // The comparison is strict, so of two equally near dittos the earlier one in the list is kept.
  for (size_t i = 1; i < pditto.size(); ++i)
    if (pditto[i].min_dist < pditto[best].min_dist) best = i;
  const int chosen = pditto[best].ditto_id;
  progress_debug("<FEAT> - ditto gco id %d to be transformed\n", chosen);
  gco_block view = fixed_block_view(slots, count, count);
  gco_slot* s = gco_slot_at(&view, chosen);
  // The slot's header and the record's own rec_type must both say ditto before anything is written
  // through the pointer.
  auto* d = s && s->header && s->header->type == GCO_DITTO ? static_cast<gco::ditto*>(s->record) : nullptr;
  if (!d || d->rec_type != GCO_DITTO) {
    progress_debug("<FEAT> - Error - gco id %d is not a ditto\n", chosen);
    return -1;
  }
  if (d->detail_id != detail) {
    progress_debug("<FEAT> - Error - detail '%d' for ditto %d mismatch\n", detail, chosen);
    return -1;
  }
  for (int i = 0; i < 12; ++i) d->transform[i] = transform[i];
  d->scale = scale;
  progress_debug("<FEAT> - updated ditto %d\n", chosen);
  progress_debug("<FEAT> - tra = \n");
  for (int i = 0; i < 12; ++i) progress_blank("%f%c", d->transform[i], i % 3 == 2 ? '\n' : ' ');
  // Negating the id marks the ditto as used: 17 becomes -17, and the next call for this detail
  // passes it over and chooses among the others.
  for (ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.detail_id == detail && e.ditto_id >= 0 && e.ditto_id == chosen) {
      progress_debug("<FEAT> -    resetting extract->ditto_id %d\n", e.ditto_id);
      e.ditto_id = -e.ditto_id;
    }
  return 0;
}

// Looks for the same body in the details filed for this part under other reference sets, and puts
// a copy of it into the block. Returns 1 once a copy is in place; 0 means that nothing was copied.
int copy_repeated_solid(const char* part_file, const char* refset, tag_t body, gco_block* block) {
  if (!block) return 0;
  const std::string part = part_file ? part_file : "", set = refset ? refset : "";
  // The walk reads entries by index: the block may grow under it.
  const std::vector<ug_part_struc> entries = ug_read_state.part_struc;
  for (const ug_part_struc& p : entries) {
    if (p.part_name != part || p.refset_name == set || p.gco_detail_id <= 0) continue;
    const gco_slot* ds = gco_slot_at(block, p.gco_detail_id);
    const auto* detail = ds && ds->header && ds->header->type == GCO_DETAIL ? static_cast<const gco::detail*>(ds->record)
                                                                            : nullptr;
    if (!detail) continue;
    // Copied out so that the loop does not depend on the detail's record while the block is being
    // changed. A negative count is read as no members.
    const std::vector<int32_t> members(detail->ent_ids, detail->ent_ids + (detail->num_ents > 0 ? detail->num_ents : 0));
    for (int32_t m : members) {
      const gco_slot* ms = gco_slot_at(block, m);
      // A solid is recognised by its slot id, which has to equal the body's tag.
      if (!ms || !ms->header || ms->header->type != GCO_BSOLID || ms->id != static_cast<int>(body)) continue;
      // The copy is built apart from the block, so its header can be changed without touching the
      // source, and a failed copy is not moved in.
      gco_block scratch;
      if (copy_brep_block(block, m, &scratch) != 0) {
        progress_error("Error in copying repeat of solid %d\n", static_cast<int>(body));
        continue;
      }
      if (scratch.slots[0].header) scratch.slots[0].header->subordinate = 'n';
      const int moved = move_gco_block(&scratch, block);
      // Released before the result of the move is tested, so both outcomes free it.
      free_gco_block(&scratch);
      if (moved != 0) {
        progress_error("Error in copying repeat of solid %d\n", static_cast<int>(body));
        continue;
      }
      return 1;
    }
  }
  return 0;
}

// Answers 1 when the object is the parent of a linked or promoted body, or occurs in the extract
// list as a body or as a parent.
int is_promotion_related_body(tag_t object) {
  for (const ug_promote_body& p : ug_solid_lists.promote_bodies) {
    if (p.parent != object) continue;
    for (const std::string& n : p.feat_types)
      if (n == "LINKED_BODY" || n == "PROMOTE_BODY") return 1;
  }
  const int tag = static_cast<int>(object);
  // A parent id may be stored negative, so -250 matches tag 250. The value -1 means no parent and
  // is ruled out first, as its absolute value would match tag 1.
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.body_id == tag || (e.parent_body_id != -1 && std::abs(e.parent_body_id) == tag)) return 1;
  return 0;
}

// Unlike is_promotion_related_body, this does not look at the feature types of the promotion.
int is_promote_parent_body(tag_t body) {
  for (const ug_promote_body& p : ug_solid_lists.promote_bodies)
    if (p.parent == body) return 1;
  return 0;
}

// The whole type name has to be BREP. A feature whose type cannot be asked is reported and counts
// as not being one.
int is_brep_feature(tag_t feature) {
  char* type = nullptr;
  const int s = UF_MODL_ask_feat_type(feature, &type);
  if (s != 0) {
    report_uf_error("UF_MODL_ask_feat_type in BREP check", s);
    UF_free(type);
    return 0;
  }
  const std::string t = type ? type : "";
  UF_free(type);
  progress_debug("<INFO> - Feat %d is type '%s'\n", static_cast<int>(feature), t.c_str());
  return t == "BREP" ? 1 : 0;
}
