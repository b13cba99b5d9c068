/*
 * Reshapes a face's surface so that its parameter range suits the face's uv box, lengthening a
 * closed psurface by a period or cutting any surface back. The two entry points do not call each
 * other, and the extension has to come first: a box 0.8..1.2 on a closed range 0..1 counts as
 * wrapping and is not trimmed, but once the range is 0..2 it is trimmed to 0.78..1.22. Both work
 * direction by direction and read the surface's range again each time, since the u pass may have
 * changed the record. Whatever alters a psurface's knots must also drop the data cached from them.
 */
#include "brep/facet/face_surface_fit.h"

#include <algorithm>
#include <new>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/faces/surface_trim_map.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/uniform_knots.h"
#include "geometry/surfaces/surface_range.h"

// Set straight after a successful trim, so it stays 1 even if a later step of the same call
// returns -1. Calling trim_surface_to_face directly does not clear it.
int surface_trimmed_flag = 0;

namespace {

// The header's type is tested before the cast, so callers only need to test for null.
gco::face* face_at(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_FACE) return nullptr;
  return static_cast<gco::face*>(s->record);
}

gco::psurface* psurface_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_PSURFACE) return nullptr;
  return static_cast<gco::psurface*>(s->record);
}

// Must follow every change to knots or points, because the iso cache and the closure code both
// describe the surface as it was before.
void knots_changed(gco::psurface* s) {
  free_psurface_iso_cache(&s->cache);
  s->closure_cache = 0;
}

// Gives a psurface without knot arrays its uniform knots (kind 'n'); 0, or -1 unchanged.
int ensure_knots(gco::psurface* s) {
  // Unless both arrays are there and the kind is 'n', both are replaced together. The old ones are
  // freed only after both allocations succeed.
  if (s->kind == 'n' && s->uknots != nullptr && s->vknots != nullptr) return 0;
  const int mu = s->ncols + s->degree_u - 1;
  const int mv = s->nrows + s->degree_v - 1;
  if (mu <= 0 || mv <= 0) return -1;
  double* u = new (std::nothrow) double[mu];
  double* v = new (std::nothrow) double[mv];
  if (u == nullptr || v == nullptr) {
    delete[] u;
    delete[] v;
    return -1;
  }
  util_uniform_knots(s->degree_u, mu, u);
  util_uniform_knots(s->degree_v, mv, v);
  delete[] s->uknots;
  delete[] s->vknots;
  s->uknots = u;
  s->vknots = v;
  s->kind = 'n';
  knots_changed(s);
  return 0;
}

// String-generator surfaces and ruled surfaces have u 0..1 after a trim.
bool u_becomes_unit(gco_block* block, int surf_id) {
  // Looks at the record as it stands at the call; the trim asks after cutting, when the generator
  // may have changed.
  gco_slot* s = gco_slot_at(block, surf_id);
  if (s == nullptr || s->header == nullptr || s->record == nullptr) return false;
  switch (s->header->type) {
    case GCO_RSURFACE:
      return true;
    case GCO_SREVOLUTION: {
      const auto* r = static_cast<const gco::srevolution*>(s->record);
      return r->curve != nullptr && r->curve->curve_type == GCO_STRING;
    }
    case GCO_TCYLINDER: {
      const auto* t = static_cast<const gco::tcylinder*>(s->record);
      return t->curve != nullptr && t->curve->curve_type == GCO_STRING;
    }
    default:
      return false;
  }
}

}  // namespace

int extend_psurface_period(gco::psurface* s, int dir, int side) {
  if (s == nullptr || s->rows == nullptr || s->rows[0] == nullptr || (dir != 1 && dir != 2))
    return -1;
  double box[4];
  int uc = 0, vc = 0;
  psurface_closed(s, &uc, &vc, box);
  if ((dir == 1 && !uc) || (dir == 2 && !vc)) return -1;
  const int n = dir == 1 ? s->ncols : s->nrows;
  const int d = dir == 1 ? s->degree_u : s->degree_v;
  if (n < 2 || 2 * n - 1 > 32767) return -1;
  // Knots first, on a copy, so that a failure leaves the record as it was.
  const bool had_knots = s->kind == 'n' && s->uknots != nullptr && s->vknots != nullptr;
  const int mu = s->ncols + s->degree_u - 1;
  const int mv = s->nrows + s->degree_v - 1;
  std::vector<double> uk, vk;
  try {
    uk.resize(mu);
    vk.resize(mv);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (had_knots) {
    std::copy(s->uknots, s->uknots + mu, uk.begin());
    std::copy(s->vknots, s->vknots + mv, vk.begin());
  } else {
    util_uniform_knots(s->degree_u, mu, uk.data());
    util_uniform_knots(s->degree_v, mv, vk.data());
  }
  std::vector<double>& k = dir == 1 ? uk : vk;
  const int m = n + d - 1;
  // A direction with n points and degree d has n + d - 1 knots, so the period is the last knot
  // less the first.
  const double period = k[m - 1] - k[0];
  std::vector<double> nk;
  if (side == 1) {
    nk.assign(k.begin(), k.end());
    // The first d knots are left out because the existing end already supplies them. Degree 1 with
    // knots 0, 1, 2 gains 3, 4; degree 3 with 0,0,0,1,1,1 gains 2,2,2. Either way n - 1 knots are
    // added, matching the n - 1 added points.
    for (int i = d; i <= n + d - 2; ++i) nk.push_back(k[i] + period);
  } else {
    // The mirror case leaves out the last d knots: 0, 1, 2 gains -2, -1 in front.
    for (int i = 0; i <= n - 2; ++i) nk.push_back(k[i] - period);
    nk.insert(nk.end(), k.begin(), k.end());
  }
  const int cols = dir == 1 ? 2 * n - 1 : s->ncols;
  const int rows = dir == 2 ? 2 * n - 1 : s->nrows;
  double* block = new (std::nothrow) double[static_cast<size_t>(4) * cols * rows];
  double** rp = new (std::nothrow) double*[rows];
  double* newk = new (std::nothrow) double[nk.size()];
  double* otherk = new (std::nothrow) double[dir == 1 ? mv : mu];
  if (block == nullptr || rp == nullptr || newk == nullptr || otherk == nullptr) {
    delete[] block;
    delete[] rp;
    delete[] newk;
    delete[] otherk;
    return -1;
  }
  for (int r = 0; r < rows; ++r) {
    rp[r] = block + static_cast<size_t>(4) * cols * r;
    // With n = 4 the source order is 0,1,2,3,1,2,3. The closing point serves both periods, so the
    // same order is right for either side.
    const int sr = dir == 2 && r >= n ? r - n + 1 : r;
    for (int c = 0; c < cols; ++c) {
      const int sc = dir == 1 && c >= n ? c - n + 1 : c;
      for (int w = 0; w < 4; ++w) rp[r][4 * c + w] = s->rows[sr][4 * sc + w];
    }
  }
  std::copy(nk.begin(), nk.end(), newk);
  const std::vector<double>& ok = dir == 1 ? vk : uk;
  std::copy(ok.begin(), ok.end(), otherk);
  // rows[0] owns the whole point block and the other row pointers only point into it, hence two
  // deletes. They must wait until the copy loop has finished reading the old rows.
  delete[] s->rows[0];
  delete[] s->rows;
  delete[] s->uknots;
  delete[] s->vknots;
  s->rows = rp;
  s->uknots = dir == 1 ? newk : otherk;
  s->vknots = dir == 1 ? otherk : newk;
  s->ncols = static_cast<int16_t>(cols);
  s->nrows = static_cast<int16_t>(rows);
  s->kind = 'n';
  knots_changed(s);
  return 0;
}

int extend_closed_psurface(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (f == nullptr) return -1;
  gco::psurface* s = psurface_at(block, f->surfid);
  if (s == nullptr) return 0;
  double sbox[4];
  int uc = 0, vc = 0;
  psurface_closed(s, &uc, &vc, sbox);
  if (!uc && !vc) return 0;
  double fbox[4];
  if (get_face_uv_box(f, fbox) != 0) return -1;
  for (int dir = 1; dir <= 2; ++dir) {
    if ((dir == 1 && !uc) || (dir == 2 && !vc)) continue;
    // An extension in u has changed the record, so the range is taken afresh for v.
    psurface_param_box(s, sbox);
    const int a = dir - 1;
    const double s0 = sbox[a], s1 = sbox[a + 2], f0 = fbox[a], f1 = fbox[a + 2];
    // A face covering nearly the whole period gets no extension, even if it runs past an end.
    const bool narrow = f1 - f0 < 0.9 * (s1 - s0);
    int side = 0;
    if (narrow && f1 > s1) side = 1;
    else if (narrow && f0 < s0) side = -1;
    if (side != 0 && extend_psurface_period(s, dir, side) != 0) return -1;
  }
  return 0;
}

int trim_surface_to_face(gco_block* block, int face_id, double x) {
  gco::face* f = face_at(block, face_id);
  if (f == nullptr) return -1;
  const int sid = f->surfid;
  gco_slot* ss = gco_slot_at(block, sid);
  if (ss == nullptr || ss->header == nullptr || ss->record == nullptr) return -1;
  const int type = ss->header->type;
  double fbox[4];
  if (get_face_uv_box(f, fbox) != 0) return -1;
  for (int dir = 1; dir <= 2; ++dir) {
    if (dir == 2 && type == GCO_RSURFACE) continue;
    double sbox[4];
    int uc = 0, vc = 0;
    if (check_surface_closed(block, sid, &uc, &vc, sbox) != 0) return -1;
    get_surface_param_box(block, sid, sbox);
    const int a = dir - 1;
    const double s0 = sbox[a], s1 = sbox[a + 2];
    const double R = s1 - s0;
    // E is the slack that decides whether an end is worth trimming; F below is a hundredth of it,
    // a tolerance for boxes touching the seam.
    const double E = 0.05 * R;
    double f0 = fbox[a], f1 = fbox[a + 2];
    const bool closed = dir == 1 ? uc != 0 : vc != 0;
    bool skip = false;
    if (closed) {
      const double F = 0.01 * E;
      // On a range 0..1 (E = 0.05), a box 0.8..1.2 straddles the seam and is skipped, as no single
      // interval inside the range holds it. A box -0.3..-0.1 lies a period low and becomes
      // 0.7..0.9; 1.1..1.3 becomes 0.1..0.3.
      if ((f0 < s0 - E && f1 > s0 + E) || (f0 < s1 - E && f1 > s1 + E)) {
        skip = true;
      } else if (f0 < s0 - E && f0 > s0 - R - E && f1 < s0 + F) {
        f0 += R;
        f1 += R;
      } else if (f1 > s1 + E && f1 < s1 + R + E && f0 > s1 - F) {
        f0 -= R;
        f1 -= R;
      } else if (0.5 * (f0 + f1) < s0 || 0.5 * (f0 + f1) > s1) {
        skip = true;
      }
    }
    // Written as a negation so that a NaN width or an empty range is also passed over.
    if (skip || !(f1 - f0 < 0.9 * R)) continue;
    const bool room_hi = s1 - f1 > E;
    const bool room_lo = f0 - s0 > E;
    if (!room_hi && !room_lo) continue;
    // For a range 0..10, a box 2..9.8 and x = 0.01, the top has only 0.2 to spare against E = 0.5
    // and stays at 10, while the start moves to 1.9. With x no more than 0.05 a trimmed end cannot
    // leave the old range.
    const double ne = room_hi ? f1 + x * R : s1;
    const double ns = room_lo ? f0 - x * R : s0;
    const int rc = dir == 1 ? trim_surface_u_raw(block, sid, ns, ne)
                            : trim_surface_v_raw(block, sid, ns, ne);
    if (rc != 0) return -1;
    surface_trimmed_flag = 1;
    if (type == GCO_PSURFACE) {
      // The record is fetched again after the trim instead of relying on a pointer taken before
      // it.
      auto* s = static_cast<gco::psurface*>(gco_slot_at(block, sid)->record);
      if (ensure_knots(s) != 0) return -1;
      double* k = dir == 1 ? s->uknots : s->vknots;
      const int m = dir == 1 ? s->ncols + s->degree_u - 1 : s->nrows + s->degree_v - 1;
      // Shifting by ns keeps the psurface in the parameters the face's uv curves already use, so
      // those need no mapping.
      for (int i = 0; i < m; ++i) k[i] += ns;
      knots_changed(s);
    } else if (dir == 1 && u_becomes_unit(block, sid)) {
      // With ns = 1.9 and ne = 10, u = 5.95 maps to 0.5. The v limits are equal in both boxes, so
      // v is unchanged.
      const double src[4] = {ns, sbox[1], ne, sbox[3]};
      const double dst[4] = {0.0, sbox[1], 1.0, sbox[3]};
      if (map_face_uv_curves(f, 1, src, dst) != 0) return -1;
      // The curves have just moved, so the box is read again before the v pass uses it.
      if (get_face_uv_box(f, fbox) != 0) return -1;
    }
  }
  return 0;
}

int trim_face_surface(gco_block* block, int face_id) {
  surface_trimmed_flag = 0;
  return trim_surface_to_face(block, face_id, 0.01);
}
