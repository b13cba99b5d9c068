/*
 * Readies one solid's faces in stages linked by lists of ids. Room is estimated first, then
 * opposite edge uses are removed, since that can delete faces and shift the shell lists. The
 * second pass prepares the remaining faces and gathers new ones in fresh_all, shell by shell, with
 * the count per shell in shell_new. Together these two drive the rebuild of the flat face list,
 * after which the stamps are written. Records are looked up again by id after calls that may edit
 * or grow the block.
 */
#include "brep/check/validate_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "brep/check/edge_merge.h"
#include "brep/check/face_split_points.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/faces/iso_crossings.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Null stands for a missing slot, another type or a missing record. T must be the struct belonging
// to the type code, as the cast is unchecked.
template <typename T>
T* record_at(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

gco::bsolid* solid_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record) return nullptr;
  if (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) return nullptr;
  if (bsolid_face_count(static_cast<gco::bsolid*>(s->record)) < 0) return nullptr;
  return static_cast<gco::bsolid*>(s->record);
}

bool has_type(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->header->type == type;
}

// The shells' faces lie in one flat faceid array, shell after shell. With nfaces {6, 4, 2}, shell
// 2 starts at 6 + 4 = 10.
int shell_offset(const gco::bsolid* s, int shell) {
  int off = 0;
  for (int i = 0; i < shell; ++i) off += s->nfaces[i];
  return off;
}

bool surface_is_closed(gco_block* block, int surf) {
  int cu = 0, cv = 0;
  double box[4];
  return check_surface_closed(block, surf, &cu, &cv, box) == 0 && cu + cv > 0;
}

bool validation_switched_off() {
  const char* v = std::getenv("QVC_VALIDATE");
  return v && std::strcmp(v, "OFF") == 0;
}

int grow_failure(int solid_id) {
  progress_error("Memory allocation failure in validate process\n");
  progress_error("Error processing solid gco id %d\n", solid_id);
  return -1;
}

}  // namespace

int lowest_solid_gco_id(gco_block* block, int solid_id) {
  gco::bsolid* s = solid_at(block, solid_id);
  if (!s) return -1;
  int lowest = solid_id;
  auto take = [&](int id) { lowest = std::min(lowest, id); };
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf; ++i) {
    const int fid = s->faceid[i];
    gco::face* f = record_at<gco::face>(block, fid, GCO_FACE);
    if (!f) continue;
    take(fid);
    take(f->surfid);
    const int nu = face_edge_use_count(f);
    for (int k = 0; k < nu; ++k) {
      const int e = f->edgeptr[k];
      if (e < 0) {
        if (has_type(block, lone_vertex_id(e), GCO_VERTEX)) take(lone_vertex_id(e));
      } else if (e > 0) {
        gco::edge* E = record_at<gco::edge>(block, e, GCO_EDGE);
        if (!E) continue;
        take(e);
        take(E->curvid);
        take(E->vertid[0]);
        take(E->vertid[1]);
      }
    }
  }
  return lowest;
}

// Per face, b guesses the splits from how far the uv curves spread together, and c counts one-use
// loops plus the half periods that single curves run across. Both are heuristics for reserving
// room, not limits.
int estimate_seam_split_growth(gco_block* block, int solid_id, int* new_faces,
                               int* new_entities) {
  *new_faces = 0;
  *new_entities = 0;
  gco::bsolid* s = solid_at(block, solid_id);
  if (!s) return -1;
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf; ++i) {
    gco::face* f = record_at<gco::face>(block, s->faceid[i], GCO_FACE);
    if (!f) continue;
    const int E = face_edge_use_count(f);
    if (E < 0) continue;
    int c = 0, b = 0;
    for (int d = 0; d < f->ndom; ++d)
      if (f->nedges[d] == 1) ++c;
    int cu = 0, cv = 0;
    double box[4];
    if (check_surface_closed(block, f->surfid, &cu, &cv, box) == 0 && cu + cv > 0) {
      // A closed direction is divided by its width, held at 0.01 or more against division by
      // nearly zero. An open one gets 1000 added so that it hardly counts: a span of 10 on a width
      // of 10 gives 2 * 10 / 1010, about 0.02.
      const double Pu = cu ? std::max(0.01, box[2] - box[0]) : (box[2] - box[0]) + 1000.0;
      const double Pv = cv ? std::max(0.01, box[3] - box[1]) : (box[3] - box[1]) + 1000.0;
      // Starting both corners at the middle of the surface box makes the spread 0 when the face
      // has no uv curves.
      double run[4] = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2, (box[0] + box[2]) / 2,
                       (box[1] + box[3]) / 2};
      for (int k = 0; k < E; ++k) {
        if (f->edgeptr[k] <= 0 || !f->edgecurve[k]) continue;
        double cb[4];
        pcurve_uv_box(f->edgecurve[k], cb);
        // The cast drops the fraction at each curve, not once at the end. With Pu = 4 and no
        // extent in v, a curve 3 long in u adds 1.5, so c goes from 0 to 1.
        c = (int)(c + 2.0 * (cb[2] - cb[0]) / Pu + 2.0 * (cb[3] - cb[1]) / Pv);
        run[0] = std::min(run[0], cb[0]);
        run[1] = std::min(run[1], cb[1]);
        run[2] = std::max(run[2], cb[2]);
        run[3] = std::max(run[3], cb[3]);
      }
      const double su = run[2] - run[0], sv = run[3] - run[1];
      // A spread of up to half a period predicts no split. With su = 6 and Pu = 4, b is 3; sv = 3
      // and Pv = 4 then give 1.5 + 3, cut to 4.
      if (su > Pu / 2) b = (int)(2.0 * su / Pu);
      if (sv > Pv / 2) b = (int)(2.0 * sv / Pv + b);
    }
    *new_faces += b;
    *new_entities += 2 * b + 4 * c;
  }
  return 0;
}

// A removal can renumber domains and uses, so the scan starts over from a fresh lookup until one
// scan ends without asking for another.
int remove_face_edge_doubles(gco_block* block, int face_id) {
  for (;;) {
    gco::face* f = record_at<gco::face>(block, face_id, GCO_FACE);
    if (!f || face_edge_use_count(f) < 0) return -1;
    bool rescan = false;
    int first = 0;
    for (int d = 0; d < f->ndom && !rescan; first += f->nedges[d], ++d) {
      const int nd = f->nedges[d];
      for (int j = first; j < first + nd && !rescan; ++j)
        for (int m = j + 1; m < first + nd && !rescan; ++m) {
          if (f->edgeptr[j] != f->edgeptr[m] || f->direction[j] != -f->direction[m]) continue;
          if (nd == 2) {
            if (f->ndom == 1) return delete_face_from_solid(block, face_id);
            remove_face_domain(d, f);
            rescan = true;
          } else if (split_loop_at_double_edge(block, f->edgeptr[j]) == 0) {
            // The split may have replaced the record. Scanning goes on with the old bounds only if
            // domain d still has at least nd uses.
            f = record_at<gco::face>(block, face_id, GCO_FACE);
            if (!f) return 0;
            if (d >= f->ndom || f->nedges[d] < nd) rescan = true;
          }
        }
      // Leaving here skips the loop's increment, which would read nedges[d] of a domain that may
      // be gone.
      if (rescan) break;
    }
    if (!rescan) return 0;
  }
}

int validate_solid_faces_block(gco_block* block, int solid_id) {
  if (validation_switched_off()) return 0;
  gco::bsolid* s = solid_at(block, solid_id);
  if (!s) return -1;
  const int F = bsolid_face_count(s);
  int lowest = std::max(0, lowest_solid_gco_id(block, solid_id));

  int est_faces = 0, est_entities = 0;
  std::vector<int> fresh_all;
  try {
    if (estimate_seam_split_growth(block, solid_id, &est_faces, &est_entities) == 0) {
      fresh_all.reserve((size_t)std::max(20 * F, est_faces));
      // Growing ahead applies to estimates from 1 to 99999 that do not fit: count 900 plus 150
      // exceeds a capacity of 1000, so the block grows.
      if (est_entities >= 1 && est_entities <= 99999 &&
          block->count + est_entities > block->capacity &&
          grow_gco_block(block, est_entities) != 0)
        return grow_failure(solid_id);
    } else {
      fresh_all.reserve((size_t)(20 * F));
    }
  } catch (const std::bad_alloc&) {
    return grow_failure(solid_id);
  }

  // Pass 1: pairs of opposite uses of one edge on closed surfaces.
  for (int sh = 0;; ++sh) {
    s = solid_at(block, solid_id);
    if (!s || sh >= s->nshells) break;
    for (int p = 0;;) {
      s = solid_at(block, solid_id);
      if (!s || p >= s->nfaces[sh]) break;
      const int before = s->nfaces[sh];
      const int fid = s->faceid[shell_offset(s, sh) + p];
      gco::face* f = record_at<gco::face>(block, fid, GCO_FACE);
      if (f && surface_is_closed(block, f->surfid)) remove_face_edge_doubles(block, fid);
      s = solid_at(block, solid_id);
      if (!s) return -1;
      // After a deletion position p is taken to hold the next face, so p must not advance.
      if (s->nfaces[sh] < before) {
        if (s->nfaces[sh] == 0) return 0;
        continue;
      }
      ++p;
    }
  }

  // Pass 2: each face's uv data and seam splits.
  s = solid_at(block, solid_id);
  if (!s) return -1;
  const int nshells = s->nshells;
  std::vector<int> shell_new(nshells, 0);
  int status = 0;
  std::vector<int> fresh;
  for (int sh = 0; sh < nshells && status == 0; ++sh) {
    s = solid_at(block, solid_id);
    const int nf = s->nfaces[sh];
    for (int p = 0; p < nf && status == 0; ++p) {
      s = solid_at(block, solid_id);
      const int fid = s->faceid[shell_offset(s, sh) + p];
      gco::face* f = record_at<gco::face>(block, fid, GCO_FACE);
      const int old_surf = f ? f->surfid : 0;
      gco_block scratch{};
      bool have_copy = false;
      // The surface is copied before the split, as the face may be put on another one while its
      // check points still have to be shared out with the old. From here scratch must be freed on
      // every way out of the turn.
      if (brep_options.surf_check && update_check_point_uv(block, fid) == 0 && f) {
        if (copy_entity_list(block, &old_surf, 1, &scratch) != 0 || scratch.count != 1 ||
            !scratch.slots[0].record) {
          free_gco_block(&scratch);
          return -1;
        }
        have_copy = true;
      }
      gco_slot* slot = gco_slot_at(block, fid);
      if (!slot || slot->id < 0) {
        if (have_copy) free_gco_block(&scratch);
        continue;
      }
      int T = block->count, n = 0;
      fresh.clear();
      status = create_face_uv_edges(block, fid, &lowest, &T, &n, &fresh);
      if (status != 0) {
        if (gco_slot* fs = gco_slot_at(block, fid)) fs->id = -1;
        // Ids handed out before the failure stay below the count, within the capacity: count 500,
        // T 520 and capacity 512 give 512.
        block->count = std::max(block->count, std::min(T, block->capacity));
        if (have_copy) free_gco_block(&scratch);
        break;
      }
      // Taking n from the list keeps shell_new in step with fresh_all, which the rebuild walks by
      // these counts.
      n = (int)fresh.size();
      if (n > 0) {
        f = record_at<gco::face>(block, fid, GCO_FACE);
        if (f && f->surfid != old_surf)
          if (gco_slot* os = gco_slot_at(block, old_surf)) os->id = -1;
        if (have_copy) {
          std::vector<int> list;
          try {
            list.reserve((size_t)n + 1);
          } catch (const std::bad_alloc&) {
            progress_error("Memory allocation error in closed surface split process for face %d\n",
                           fid);
            free_gco_block(&scratch);
            return -1;
          }
          list.push_back(fid);
          list.insert(list.end(), fresh.begin(), fresh.end());
          if (apportion_check_points(block, list.data(), (int)list.size(), &scratch, 0) != 0) {
            free_gco_block(&scratch);
            return -1;
          }
        }
      }
      if (have_copy) free_gco_block(&scratch);
      try {
        fresh_all.insert(fresh_all.end(), fresh.begin(), fresh.end());
      } catch (const std::bad_alloc&) {
        return grow_failure(solid_id);
      }
      shell_new[sh] += n;
      block->count = std::max(block->count, std::min(T, block->capacity));
    }
  }

  if (fresh_all.empty()) return status;

  // The new faces join their shells, after the shell's present faces.
  s = solid_at(block, solid_id);
  if (!s) return -1;
  const int top = block->count;
  int32_t* ids = new (std::nothrow) int32_t[(size_t)bsolid_face_count(s) + fresh_all.size()];
  if (!ids) return -1;
  int out = 0, next_new = 0, old_pos = 0;
  // old_pos walks the old flat list and next_new walks fresh_all, neither reset between shells.
  // Old counts {3, 2} with new counts {1, 2} give three old, one new, two old, two new, and nfaces
  // {4, 4}.
  for (int sh = 0; sh < nshells; ++sh) {
    const int start = out;
    for (int p = 0; p < s->nfaces[sh]; ++p) ids[out++] = s->faceid[old_pos++];
    for (int k = 0; k < shell_new[sh]; ++k) {
      const int id = fresh_all[(size_t)next_new++];
      // next_new has already moved on, so a rejected id does not shift the faces of later shells.
      if (id >= 1 && id < top && has_type(block, id, GCO_FACE)) ids[out++] = id;
    }
    s->nfaces[sh] = out - start;
  }
  delete[] s->faceid;
  s->faceid = ids;

  // Stamp the solid on its faces and vertices.
  for (int i = 0; i < out; ++i) {
    gco::face* f = record_at<gco::face>(block, s->faceid[i], GCO_FACE);
    if (!f) continue;
    f->solid = solid_id;
    const int nu = face_edge_use_count(f);
    for (int k = 0; k < nu; ++k) {
      const int e = f->edgeptr[k];
      if (e >= top) {
        progress_debug("validate_solid_faces_block edge out of range %d\n", e);
        return -1;
      }
      // Lone-vertex uses, negative until now, become 0 here. lowest_solid_gco_id reads the
      // negative values, so it has to run earlier.
      if (e <= 0) {
        f->edgeptr[k] = 0;
        continue;
      }
      gco::edge* E = record_at<gco::edge>(block, e, GCO_EDGE);
      if (!E) continue;
      for (int v : E->vertid)
        if (v >= 1 && v < top)
          if (gco::vertex* V = record_at<gco::vertex>(block, v, GCO_VERTEX)) V->solid = solid_id;
      if (E->curvid >= 1 && E->curvid < top)
        if (gco_slot* cs = gco_slot_at(block, E->curvid); cs && cs->header)
          cs->header->subordinate = 'g';
    }
    if (gco_slot* ss = gco_slot_at(block, f->surfid); ss && ss->header)
      ss->header->subordinate = 'g';
  }
  // Can be non-zero although the new faces were entered: a failed face ends pass 2 but not the
  // steps after it.
  return status;
}
