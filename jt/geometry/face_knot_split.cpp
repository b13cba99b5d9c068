/*
 * Cuts faces recursively until no piece is divided by a knot line where its surface is too rough.
 * The solid routine walks the shells and hands each face to split_face_at_knots, which cuts in u
 * first and then cuts the face and its u pieces in v through split_face_at_knots_dir. Cutting may
 * grow the block, so records are looked up again by id after each cut instead of being held by
 * pointer. The new ids are then spliced into the shell's run of the solid's face list.
 */
#include "jt/geometry/face_knot_split.h"

#include <algorithm>
#include <new>

#include "brep/check/face_split_points.h"
#include "brep/check/topo_records.h"
#include "brep/prep/iso_cut_estimate.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "geometry/curves/knots.h"

namespace {

// The pointer is good only until the block grows; callers take what they need from it before they
// cut.
gco::psurface* face_psurface(gco_block* block, int face_id) {
  const gco::face* f = topo::face_at(block, face_id);
  gco_slot* s = f ? gco_slot_at(block, f->surfid) : nullptr;
  if (!s || topo::slot_type(s) != GCO_PSURFACE || !s->record) return nullptr;
  return static_cast<gco::psurface*>(s->record);
}

}  // namespace

int split_face_at_knots_dir(gco_block* block, int face_id, int order, int direction,
                            std::vector<int>* ids) {
  const gco::psurface* s = face_psurface(block, face_id);
  if (!s || (direction != 1 && direction != 2)) return -1;
  const bool u = direction == 1;
  const int p = u ? s->degree_u : s->degree_v;
  // The knot vector is stored without the extra knot at either end: a cubic direction with 7 poles
  // has 7 + 3 - 1 = 9 knots.
  const int n = (u ? s->ncols : s->nrows) + p - 1;
  const double* knots = u ? s->uknots : s->vknots;
  if (!knots || n <= 0) return 0;
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(knots, n, &count, &values, &mults);
  // Copied out before any cut, since the surface pointer may be stale once the block grows.
  const std::vector<double> k(values, values + count);
  const std::vector<int> m(mults, mults + count);
  delete[] values;
  delete[] mults;
  int rc = 0;
  for (int i = 1; i + 1 < count && rc == 0; ++i) {
    // With degree 3 and order 2 a knot of multiplicity 2 is a break; with order 1 it takes
    // multiplicity 3.
    if (m[i] < p - order + 1) continue;
    const int est = count_iso_crossings(block, face_id, direction, k[i]);
    if (est > 0 && block->count + est > block->capacity && grow_gco_block(block, est) != 0)
      return -1;
    if (block->count + 10 > block->capacity && grow_gco_block(block, 10) != 0) return -1;
    int top = block->count, made = 0;
    std::vector<int> fresh;
    rc = split_face_ids(block, face_id, direction, k[i], &top, &made, &fresh);
    // The count is moved up even when the cut failed, so slots already filled belong to the block
    // and are not overwritten by the next append.
    if (top > block->count) block->count = std::min(top, block->capacity);
    // No new face means the knot line does not divide this face, so the next break is tried; a
    // failure ends the loop through its condition.
    if (rc != 0 || fresh.empty()) continue;
    const size_t first = ids->size();
    ids->insert(ids->end(), fresh.begin(), fresh.end());
    // The pieces are cut again; they cover the breaks that are left.
    rc = split_face_at_knots_dir(block, face_id, order, direction, ids);
    // Pieces are read by index because the recursion appends to the same vector and may reallocate
    // it; entries already there keep their positions.
    for (size_t j = 0; rc == 0 && j < fresh.size(); ++j)
      rc = split_face_at_knots_dir(block, (*ids)[first + j], order, direction, ids);
    break;
  }
  return rc;
}

int split_face_at_knots(gco_block* block, int face_id, int order, int* count,
                        std::vector<int>* ids) {
  ids->clear();
  *count = 0;
  if (!face_psurface(block, face_id)) return -1;
  std::vector<int> list;
  int rc = split_face_at_knots_dir(block, face_id, order, 1, &list);
  // Fixed before the v cuts: the v pieces appended later have been cut to the end by their own
  // recursion and need no second pass.
  const size_t nu = list.size();
  if (rc == 0) rc = split_face_at_knots_dir(block, face_id, order, 2, &list);
  for (size_t i = 0; rc == 0 && i < nu; ++i)
    rc = split_face_at_knots_dir(block, list[i], order, 2, &list);
  if (rc != 0) return rc;
  *ids = list;
  *count = (int)list.size();
  return 0;
}

int split_solid_faces_at_knots(gco_block* block, int solid_id, int order) {
  if (!topo::solid_at(block, solid_id)) return 0;
  for (int shell = 0;; ++shell) {
    gco::bsolid* b = topo::solid_at(block, solid_id);
    if (!b || shell >= b->nshells || bsolid_face_count(b) < 0) break;
    for (int j = 0;; ++j) {
      // Fetched again on each pass because the previous cut may have moved the slots. The face
      // count grows too, so the loop also reaches the pieces added to this shell.
      b = topo::solid_at(block, solid_id);
      if (!b || j >= b->nfaces[shell]) break;
      int start = 0;
      for (int s = 0; s < shell; ++s) start += b->nfaces[s];
      const int fid = b->faceid[start + j];
      const gco::psurface* surf = face_psurface(block, fid);
      if (!surf) continue;
      const int surf_id = topo::face_at(block, fid)->surfid;
      gco_block scratch;
      bool have_scratch = false;
      if (brep_options.surf_check && update_check_point_uv(block, fid) == 0) {
        // The surface is copied before the cut because the check points are shared out afterwards
        // with the uncut surface at hand.
        if (copy_entity_list(block, &surf_id, 1, &scratch) != 0 || scratch.count != 1) {
          progress_error("Memory allocation error in surface split process for face %d\n", fid);
          free_gco_block(&scratch);
          return -1;
        }
        have_scratch = true;
      }
      int made = 0;
      std::vector<int> fresh;
      if (split_face_at_knots(block, fid, order, &made, &fresh) != 0) {
        progress_error("Error in face %d surface split\n", fid);
        made = 0;
        fresh.clear();
      }
      if (made > 0 && have_scratch) {
        std::vector<int> all{fid};
        all.insert(all.end(), fresh.begin(), fresh.end());
        apportion_check_points(block, all.data(), (int)all.size(), &scratch, 0);
      }
      if (have_scratch) free_gco_block(&scratch);
      if (made <= 0) continue;
      b = topo::solid_at(block, solid_id);
      if (!b) return -1;
      const int total = bsolid_face_count(b);
      // One past the shell's last face. With shells of 2 and 3 faces, one piece cut from the first
      // shell goes to index 2 and the second shell's faces move to 3 to 5.
      const int end = start + b->nfaces[shell];
      auto* faces = new (std::nothrow) int32_t[(size_t)(total + made)];
      if (!faces) {
        screen_message("Malloc error in face split process\n");
        progress_error("Malloc error in face split process\n");
        return -1;
      }
      std::copy(b->faceid, b->faceid + end, faces);
      std::copy(fresh.begin(), fresh.end(), faces + end);
      std::copy(b->faceid + end, b->faceid + total, faces + end + made);
      delete[] b->faceid;
      b->faceid = faces;
      b->nfaces[shell] += made;
    }
  }
  const gco::bsolid* b = topo::solid_at(block, solid_id);
  const int total = b ? bsolid_face_count(b) : 0;
  // Done for the whole list, so pieces and original faces alike point back to this solid.
  for (int i = 0; i < total; ++i)
    if (gco::face* f = topo::face_at(block, b->faceid[i])) f->solid = solid_id;
  return 0;
}
