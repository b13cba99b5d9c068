/*
 * Replaces a ruled surface by a two-row B-spline surface whose rails are moved along the rulings
 * until they cover the v range of a face. The v limits come from the face's uv box, and the new
 * rails are worked out on copies. The slot is written only after every test has passed, so an
 * early return leaves the ruled surface in place. Until the slot takes it, the converted surface
 * belongs to the function, and each exit after the conversion frees it.
 */
#include "dbio/src/rezur/read/rezur_ruled_extension.h"

#include <vector>

#include "brep/faces/face_boundary.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

gco_slot* live(gco_block* block, int id, int type) {
  if (!block || !block->slots || id < 0 || id >= block->count) return nullptr;
  gco_slot& s = block->slots[id];
  return s.id >= 0 && s.header && s.record && s.header->type == type ? &s : nullptr;
}

// The rail of row `row` moved to v = at along each ruling (homogeneous interpolation).
// false when a weight would be negative.
bool move_rail(const std::vector<double>& r0, const std::vector<double>& r1, double at, std::vector<double>& out) {
  const size_t n = r0.size() / 4;
  out.resize(r0.size());
  for (size_t i = 0; i < n; ++i) {
    const double* p0 = &r0[4 * i];
    const double* p1 = &r1[4 * i];
    const double w0 = p0[3], w1 = p1[3];
    // Coordinates are stored unweighted, so they are multiplied by their weights, blended, then
    // divided by w, which therefore may not be 0. Weights 1 and 3 with at = -0.25 give w = 0.5; at
    // = -0.5 gives 0 and the move is refused.
    const double w = (w1 - w0) * at + w0;
    if (w < 0.0 || w == 0.0) return false;
    for (int k = 0; k < 3; ++k) out[4 * i + k] = ((w1 * p1[k] - w0 * p0[k]) * at + w0 * p0[k]) / w;
    out[4 * i + 3] = w;
  }
  return true;
}

// true when a leg of the new polygon points against the old one.
bool turns_back(const std::vector<double>& old_row, const std::vector<double>& new_row) {
  for (size_t i = 4; i + 3 < old_row.size(); i += 4) {
    double dot = 0.0;
    for (int k = 0; k < 3; ++k) dot += (old_row[i + k] - old_row[i - 4 + k]) * (new_row[i + k] - new_row[i - 4 + k]);
    // A leg shrunk to a point gives 0 and does not count as turned.
    if (dot < 0.0) return true;
  }
  return false;
}

}  // namespace

void extend_rezur5_ruled_surface(gco_block* block, int face_id) {
  gco_slot* fs = live(block, face_id, GCO_FACE);
  if (!fs) return;
  const gco::face* f = static_cast<const gco::face*>(fs->record);
  const int sid = f->surfid;
  gco_slot* ss = live(block, sid, GCO_RSURFACE);
  if (!ss) return;
  int ucode = 0, vcode = 0;
  double range[4];
  get_surface_range(block, sid, &ucode, &vcode, range);
  double box[4];
  if (get_face_uv_box(f, box) != 0) return;
  const double vmin = box[1], vmax = box[3];
  if (!(vmin < 0.5 || vmax > 1.5)) return;
  const double m = (vmax - vmin) * 5e-6 * 10.0;
  const bool low = vcode != 1 && vcode != 3 && vmin < 0.0;
  const bool high = vcode != 2 && vcode != 3 && vmax > 1.0;
  if (!low && !high) return;
  // A box from v = -0.2 to 1 has m = 6e-5, so lo becomes -0.20006 and hi stays 1.
  const double lo = low ? vmin - m : 0.0, hi = high ? vmax + m : 1.0;

  gco::psurface* ps = nullptr;
  if (convert_rsurface_to_psurface(static_cast<const gco::rsurface*>(ss->record), &ps) != 0 || !ps) return;
  if (ps->nrows != 2 || ps->ncols < 1 || !ps->rows || !ps->rows[0] || !ps->rows[1] || !ps->vknots) {
    free_psurface(&ps);
    return;
  }
  const size_t n = static_cast<size_t>(ps->ncols);
  const std::vector<double> r0(ps->rows[0], ps->rows[0] + 4 * n), r1(ps->rows[1], ps->rows[1] + 4 * n);
  // Both moves start from the original rails; using an already moved one would shift the other
  // along a different scale.
  std::vector<double> n0 = r0, n1 = r1;
  const bool weights_ok = (!low || move_rail(r0, r1, lo, n0)) && (!high || move_rail(r0, r1, hi, n1));
  if (!weights_ok) {
    free_psurface(&ps);
    return;
  }
  if (turns_back(r0, n0) || turns_back(r1, n1)) {
    free_psurface(&ps);
    progress_error("Error in REZUR5 ruled surface processing (gco id %d miptr %d)\n", sid, ss->id);
    progress_error(" - the surface self intersects when extrapolated for the face\n");
    return;
  }
  std::copy(n0.begin(), n0.end(), ps->rows[0]);
  std::copy(n1.begin(), n1.end(), ps->rows[1]);
  // Two rows of degree 1 hold two v knots: the range itself.
  ps->vknots[0] = lo;
  ps->vknots[1] = hi;
  // Cached data may describe the old poles and knots.
  if (ps->cache) free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
  gco::rsurface* old = static_cast<gco::rsurface*>(ss->record);
  free_rsurface(&old);
  ss->record = ps;
  // Record and type must change together, because live() and the casts after it go by the header
  // type.
  ss->header->type = GCO_PSURFACE;
}
