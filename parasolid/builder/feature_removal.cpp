/*
 * Simplifies the solids of a block: small solids and voids are stripped on request, then the
 * members of details and the top-level solids go through remove_features_from_solid. There a B-rep
 * goes straight to shrink_wrap_solid, while an open solid is first copied to a local block, sewn
 * and copied back. run_report_preparation_steps starts the pass unless prep_pass_state says it is
 * done, and orients open solids after it. Removing an entity here means marking its slot unused,
 * so the other slots keep their indexes and the walks over the block test live first.
 */
#include "parasolid/builder/feature_removal.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "brep/check/sewing_prep.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/extents.h"
#include "parasolid/builder/face_list_check.h"
#include "parasolid/builder/orient_open_solids.h"
#include "parasolid/builder/prep_state.h"
#include "parasolid/builder/shrink_wrap.h"

namespace {

bool live(gco_block* b, int id) {
  const gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->record && s->id >= 0;
}
bool is_solid_type(int t) { return t == GCO_BSOLID || t == GCO_OSOLID; }
bool is_detail_type(int t) { return t == GCO_DETAIL || t == GCO_GROUP; }

gco::bsolid* solid_at(gco_block* b, int id) {
  return is_solid_type(gco_slot_type(b, id)) ? static_cast<gco::bsolid*>(b->slots[id].record)
                                             : nullptr;
}
gco::detail* detail_at(gco_block* b, int id) {
  return is_detail_type(gco_slot_type(b, id)) ? static_cast<gco::detail*>(b->slots[id].record)
                                              : nullptr;
}
gco::face* face_at(gco_block* b, int id) { return gco_record_of<gco::face>(b, id, GCO_FACE); }
gco::edge* edge_at(gco_block* b, int id) { return gco_record_of<gco::edge>(b, id, GCO_EDGE); }

double solid_size(gco_block* b, int solid) {
  // The box starts inside out for the extents to grow. The size is its diagonal: a solid of 3 by 4
  // by 12 measures 13.
  double box[6] = {9999999.0, 9999999.0, 9999999.0, -9999999.0, -9999999.0, -9999999.0};
  get_bsolid_extents(b, solid, box);
  const double d[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
  return vec_norm(d);
}

// pos must lie in the list. The order of the others is kept: {7, 8, 9} without position 1 becomes
// {7, 9}. The last removal also frees the array, so callers test ent_ids before reading it.
void remove_member(gco::detail* d, int pos) {
  for (int i = pos; i + 1 < d->num_ents; ++i) d->ent_ids[i] = d->ent_ids[i + 1];
  d->num_ents -= 1;
  if (d->num_ents == 0) {
    delete[] d->ent_ids;
    d->ent_ids = nullptr;
  }
}

void remove_slot(gco_block* b, int id) {
  if (gco_slot* s = gco_slot_at(b, id)) s->id = GCO_SLOT_UNUSED;
}

// Frees a local block whatever QV_DONT_FREE_BLOCK says: it never leaves this file.
void discard(gco_block* b) {
  for (int i = 0; b->slots && i < b->count; ++i) delete_gco_entity(b->slots, i);
  delete[] b->slots;
  *b = gco_block{};
}

// uv curves of the first shell's faces that have none, at growing tolerances. false when a
// face failed at every one (the walk stops there).
bool make_curve_lists(gco_block* b, const gco::bsolid* s, double T) {
  const int n = s->nshells >= 1 && s->nfaces ? s->nfaces[0] : 0;
  for (int i = 0; i < n; ++i) {
    const int fid = s->faceid[i];
    const gco::face* f = face_at(b, fid);
    if (!f || (f->edgecurve && f->edgecurve[0])) continue;
    bool made = false, reported = false;
    // T 1e-5, 1e-4, ... while below T: counted, so rounding adds no attempt.
    double t = T * 1e-5;
    // At T = 0.1 the attempts use 1e-6, 1e-5, 1e-4, 1e-3 and 1e-2, so the tightest tolerance that
    // works is kept. The error is printed at the first failure, even if a later attempt succeeds.
    for (int k = 0; k < 5 && !made; ++k, t *= 10.0) {
      made = generate_face_edge_data(b, fid, t, 0) == 0;
      if (!made && !reported) {
        progress_error("Error: failed make_face_curvelist %d\n", fid);
        reported = true;
      }
    }
    if (!made) return false;
  }
  return true;
}

// Drops or tags the inner loops of every face of the solid (all shells).
void loops_of_solid(gco_block* b, int solid) {
  const gco::bsolid* s = solid_at(b, solid);
  const int n = s ? bsolid_face_count(s) : 0;
  for (int i = 0; i < n; ++i) {
    if (tess_options.tag_holes != 0)
      tag_possible_hole(b, s->faceid[i]);
    else
      remove_face_inner_domains(b, s->faceid[i]);
  }
}

int* single_list(int id) {
  int* l = new (std::nothrow) int[1];
  if (l) l[0] = id;
  return l;
}

}  // namespace

int add_possible_hole_point(gco_block* block, const double xyz[3]) {
  gco::point* p = create_point(101, xyz);
  entity_header* h = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
  int start = block->count, slot = -1;
  // Both records exist before a slot is sought, so on failure no slot has been filled and they are
  // simply freed; from the assignments on, the slot holds them.
  if (!p || !h || find_free_slot(block, &start, &slot) != 0) {
    free_point(&p);
    free_entity_header(&h);
    return 0;
  }
  block->slots[slot].record = p;
  block->slots[slot].header = h;
  block->slots[slot].id = 1;
  set_colour_attr(block, slot, 100, 0xFFFF00);
  char tag[40];
  // The number goes up only once a slot has been found, so failed points leave no gaps.
  std::snprintf(tag, sizeof tag, "Hole-Location-%d", ++prep_pass_state.possible_hole_count);
  add_tag_attr(block, slot, tag);
  return 1;
}

void tag_possible_hole(gco_block* block, int face) {
  const gco::face* f = face_at(block, face);
  if (tess_options.tag_holes == 0 || !f || f->ndom < 2 || !f->nedges || !f->edgeptr) return;
  // Uses are stored loop after loop, so index nedges[0] is the first use of the second loop: with
  // nedges {4, 1, 3} it is index 4. Later inner loops get no point, and a use of 0 leaves v at -1,
  // which ends the call below.
  const int use = f->edgeptr[f->nedges[0]];
  int v = -1;
  if (use > 0) {
    if (const gco::edge* e = edge_at(block, use)) v = e->vertid[0];
  } else if (use < 0) {
    v = lone_vertex_id(use);  // a vertex loop: its vertex is where the loop is
  }
  const gco::vertex* vr = gco_record_of<gco::vertex>(block, v, GCO_VERTEX);
  if (!vr) return;
  const double p[3] = {vr->org[0], vr->org[1], vr->org[2]};
  add_possible_hole_point(block, p);
  progress_info("*** Tag Possible Hole at %f %f %f ***\n", p[0], p[1], p[2]);
}

void remove_face_inner_domains(gco_block* block, int face) {
  gco::face* f = face_at(block, face);
  if (tess_options.tag_holes != 0 || !f || f->ndom < 2 || !f->nedges || !f->edgeptr) return;
  const int total = face_edge_use_count(f);
  for (int u = f->nedges[0]; u < total; ++u) {
    if (f->edgecurve && f->edgecurve[u]) free_pcurve(&f->edgecurve[u]);
    gco::edge* e = f->edgeptr[u] > 0 ? edge_at(block, f->edgeptr[u]) : nullptr;
    if (!e || e->nface < 2 || (e->faceid[0] != face && e->faceid[1] != face)) continue;
    // The other face moves to the front so that faceid[0] stays valid with nface 1. For face 12,
    // both {12, 30} and {30, 12} become {30, -1}.
    if (e->faceid[0] == face) e->faceid[0] = e->faceid[1];
    e->faceid[1] = -1;
    e->nface = 1;
  }
  f->ndom = 1;
}

void strip_small_solids(gco_block* block, double value) {
  const int n = block->count;
  for (int i = 0; i < n; ++i) {
    if (!live(block, i) || !detail_at(block, i)) continue;
    gco::detail* d = detail_at(block, i);
    for (int pos = 0; d->ent_ids && pos < d->num_ents;) {
      const int m = d->ent_ids[pos];
      // A solid exactly as large as value goes too. pos stays put after a removal because the next
      // member has slid into it.
      if (live(block, m) && solid_at(block, m) && value >= solid_size(block, m)) {
        remove_slot(block, m);
        remove_member(d, pos);
        continue;
      }
      ++pos;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!live(block, i) || !solid_at(block, i) || block->slots[i].header->subordinate != 'n')
      continue;
    if (value >= solid_size(block, i)) remove_slot(block, i);
  }
}

int strip_solid_voids(gco_block* block, int solid) {
  gco::bsolid* s = solid_at(block, solid);
  if (!s || s->nshells < 2 || !s->nfaces || !s->faceid) return 0;
  // The first shell is kept. Its faces lead faceid, so with nfaces {6, 4, 2} the voids are the
  // entries 6 to 11.
  int first = s->nfaces[0], voids = 0;
  for (int k = 1; k < s->nshells; ++k) voids += s->nfaces[k];
  // Entities the void faces share are removed once.
  std::vector<char> done((size_t)block->count, 0);
  // A type of -1 accepts an entity of whatever type, which is how curves and surfaces are passed
  // in.
  auto take = [&](int id, int type) {
    if (id < 0 || id >= block->count || done[(size_t)id]) return;
    if (type >= 0 && gco_slot_type(block, id) != type) return;
    done[(size_t)id] = 1;
    block->slots[id].id = GCO_SLOT_UNUSED;
  };
  for (int i = first; i < first + voids; ++i) {
    const int fid = s->faceid[i];
    const gco::face* f = face_at(block, fid);
    if (!f) continue;
    const int uses = face_edge_use_count(f);
    for (int u = 0; f->edgeptr && u < uses; ++u) {
      const gco::edge* e = f->edgeptr[u] > 0 ? edge_at(block, f->edgeptr[u]) : nullptr;
      if (!e) continue;
      take(f->edgeptr[u], GCO_EDGE);
      take(e->curvid, -1);
      take(e->vertid[0], GCO_VERTEX);
      take(e->vertid[1], GCO_VERTEX);
    }
    take(f->surfid, -1);
    take(fid, GCO_FACE);
  }
  // The face arrays keep their length; the lower shell count alone takes the voids out of the
  // solid.
  s->nshells = 1;
  return 0;
}

// The outcome is in count and list, not in the return value: a count of 0 means no replacement, a
// positive one gives the solids that now stand for the old one, and remove_features_pass reads -1
// as a member to drop. The list belongs to the caller, who frees it with delete[]. parent and
// position are -1 for a top-level solid.
int remove_features_from_solid(gco_block* block, int solid, int parent, int position, int* count,
                               int** list) {
  prep_pass_state.parent_detail = parent;
  if (!count || !list) return 0;
  *count = 0;
  *list = nullptr;
  const gco::bsolid* s = solid_at(block, solid);
  if (!s) return 0;
  if (s->nshells == 1 && (!s->nfaces || s->nfaces[0] < 2)) {
    progress_error("Error: failed to remove_features from sol gco_id %d\n", solid);
    return 0;
  }
  // 0.1 mm in model units: with inches (25.4) T is about 0.00394.
  const double T = 0.1 / run_options.units_factor;
  const bool failed = !make_curve_lists(block, s, T);
  // Without this variable a failed curve list does not stop the work: a B-rep is still wrapped and
  // an open solid is copied back unsewn.
  if (failed && std::getenv("QV_HONOUR_MFCL_ERRORS")) {
    progress_error("Error: failed to remove_features from sol gco_id %d\n", solid);
    return 0;
  }
  if (gco_slot_type(block, solid) == GCO_BSOLID) {
    shrink_wrap_solid(block, solid, count, list);
    return 0;
  }

  // Sewing works on a copy, so when it fails the solid in the main block still stands and only its
  // inner loops are treated.
  gco_block lb;
  if (copy_brep_block(block, solid, &lb) != 0) {
    progress_error("Error: Unable to copy solid gco %d to local block\n", solid);
    loops_of_solid(block, solid);
    return 0;
  }
  if (!failed) {
    int bodies[1] = {0}, n = 1;
    const int rc = prepare_solids_for_sewing(&lb, bodies, &n, T);
    if (rc != 0 || n < 1) {
      progress_error("Error %d whilst sewing Solid %d\n", rc, solid);
      discard(&lb);
      loops_of_solid(block, solid);
      return 0;
    }
  }
  const int c0 = block->count;
  if (copy_gco_block(&lb, block) != 0) {
    progress_error("Error: Unable to copy solid %d back to main block\n", solid);
    discard(&lb);
    loops_of_solid(block, solid);
    return 0;
  }
  discard(&lb);
  int sewn = -1;
  // The slots from c0 on came with the copy; the first live solid among them is the sewn one.
  // Without one, the original is left in place.
  for (int i = c0; i < block->count && sewn < 0; ++i)
    if (live(block, i) && solid_at(block, i)) sewn = i;
  if (sewn < 0) return 0;
  remove_slot(block, solid);
  if (gco::detail* d = detail_at(block, parent); d && position >= 0 && position < d->num_ents) {
    d->ent_ids[position] = sewn;
    block->slots[sewn].header->subordinate = 'g';
  }
  shrink_wrap_solid(block, sewn, count, list);
  if (*count == 0) {
    // The sewn copy stands in the solid's place even when the wrap leaves it alone.
    if ((*list = single_list(sewn))) *count = 1;
  }
  return 0;
}

int remove_features_pass(gco_block* block) {
  if (!block) return 0;
  if (brep_options.strip_val > 0) strip_small_solids(block, brep_options.strip_val);
  const int n = block->count;
  if (brep_options.strip_voids)
    for (int i = 0; i < n; ++i)
      if (live(block, i) && gco_slot_type(block, i) == GCO_BSOLID &&
          solid_at(block, i)->nshells > 1)
        strip_solid_voids(block, i);

  // Members of details and groups: the solids that replace a member follow it at the end of
  // the list; they and the solids appended to the block are not processed again.
  for (int i = 0; i < n; ++i) {
    if (!live(block, i) || !detail_at(block, i)) continue;
    int end = detail_at(block, i)->num_ents;
    for (int pos = 0; pos < end;) {
      // Fetched anew on each turn and again after the call, since that call can append to the
      // block and change the member list.
      gco::detail* d = detail_at(block, i);
      if (!d->ent_ids || pos >= d->num_ents) break;
      const int m = d->ent_ids[pos];
      if (!solid_at(block, m)) {
        ++pos;
        continue;
      }
      int cnt = 0, *lst = nullptr;
      remove_features_from_solid(block, m, i, pos, &cnt, &lst);
      d = detail_at(block, i);
      if (cnt > 0 && lst) {
        std::vector<int> ids(d->ent_ids, d->ent_ids + d->num_ents);
        // The first replacement takes the member's position and the others go to the end: {5, 6}
        // with position 0 and the list {20, 21} becomes {20, 6, 21}. end stays 2, so 6 is next and
        // 21 is not visited.
        ids[(size_t)pos] = lst[0];
        for (int k = 1; k < cnt; ++k) {
          ids.push_back(lst[k]);
          block->slots[lst[k]].header->subordinate = 'g';
        }
        if (set_detail_members(d, ids.data(), (int)ids.size()) != 0)
          progress_error("Memory allocation error\n");
      } else if (cnt == -1) {
        // The next member slides into pos, so pos stays and the bound shrinks by one.
        remove_member(d, pos);
        --end;
        delete[] lst;
        continue;
      }
      delete[] lst;
      ++pos;
    }
  }

  for (int i = 0; i < n; ++i) {
    if (!live(block, i) || !solid_at(block, i) || block->slots[i].header->subordinate != 'n')
      continue;
    int cnt = 0, *lst = nullptr;
    remove_features_from_solid(block, i, -1, -1, &cnt, &lst);
    delete[] lst;
  }

  if (tess_options.remove_features == 2) {
    progress_info("Remove Features - cleanup start ...\n");
    remove_features(block);
    progress_info("Remove Features - cleanup complete\n");
  }
  return 0;
}

namespace {

bool has_live_entity(gco_block* b) {
  for (int i = 0; i < b->count; ++i)
    if (live(b, i)) return true;
  return false;
}

}  // namespace

int run_report_preparation_steps(gco_block* block) {
  if (!block || !has_live_entity(block)) return 0;
  if (tess_options.remove_features != 0 && !prep_pass_state.features_done) {
    // Set before the pass starts, so a later call goes straight to the orientation step.
    prep_pass_state.features_done = 1;
    remove_features_pass(block);
    if (!has_live_entity(block)) return 0;
  }
  if (tess_options.orient_open_solids) return orient_open_solids_pass(block);
  return 0;
}
