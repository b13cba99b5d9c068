/*
 * Builds the solids swept by closed profile loops turned about an axis, for a full turn, a wide
 * partial turn and a narrow one. The entry points pick a layout and share revolve_closed, which
 * has build_closed_solid fill one block per usable contour solid and hands the blocks to
 * revolve_assemble. A closed_job carries the layout, station transforms, station points and arc
 * frame, which must be set before the faces, edges and vertices are written. Those three steps
 * refer to one another's records by slot positions computed from the layout, so they agree without
 * any lookup.
 */
#include "brep/shapes/revolved_closed.h"

#include <cmath>
#include <vector>

#include "brep/shapes/primitives_scratch.h"
#include "brep/shapes/revolved_faces.h"
#include "brep/shapes/revolved_profile.h"
#include "framework/options.h"
#include "gco/records/bsolid.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

enum turn_kind { kFull, kWide, kNarrow };

// One solid's layout: S stations, B bands (a full turn's last band closes on station 0).
struct closed_layout {
  turn_kind kind;
  int n, S, B, base;
  // A full turn has no caps. With n = 4 this gives 8 faces for a full turn, 10 for a wide one and
  // 6 for a narrow one.
  int faces() const { return B * n + (kind == kFull ? 0 : 2); }
  int e0() const { return 2 * faces() + 1; }
  int groups() const { return S + B; }
  // Narrow turn with n = 4: slot 0 and 6 surface and face pairs make e0 = 13, then come 12 edges,
  // their 12 curves and 8 vertices, 45 slots in total.
  int slots() const { return e0() + 2 * groups() * n + S * n; }
  // The double modulo wraps the curve index on both sides, since callers pass i - 1 and i + 1:
  // with n = 4, -1 becomes 3 and 4 becomes 0.
  int band_face(int j, int i) const { return 2 * (j * n + ((i % n) + n) % n) + 2; }
  int start_cap() const { return 2 * B * n + 2; }
  int end_cap() const { return 2 * B * n + 4; }
  // Copies take the even groups and arcs the odd ones: with n = 4 and e0 = 13, E(0, 0) is 13, A(0,
  // 0) is 17 and E(1, 0) is 21.
  int E(int j, int i) const { return e0() + 2 * j * n + ((i % n) + n) % n; }
  int A(int j, int i) const { return e0() + (2 * j + 1) * n + ((i % n) + n) % n; }
  int curve_of(int e) const { return e + groups() * n; }
  int V(int j, int i) const { return e0() + 2 * groups() * n + j * n + ((i % n) + n) % n; }
  // On a full turn band 1 ends at station 0 again, (1 + 1) % 2 = 0.
  int next_station(int j) const { return kind == kFull ? (j + 1) % S : j + 1; }
};

// Working state of one solid. source and ids are borrowed and may refer to a reversed copy of the
// profile, which has to outlive the build.
struct closed_job {
  const gco::prswp* vase;
  gco_block* source;
  const int* ids;
  closed_layout L;
  std::vector<gco_transform> station;  // transform of each station's copies
  // Points into station, or is null for station 0 of a full turn, where the profile stands
  // unturned. station must not be resized once these are set.
  std::vector<const gco_transform*> station_ptr;
  std::vector<double> band_lo, band_hi;
  std::vector<double> pts;  // S * n station points
  double F[9];
  // Sign that goes with the frame F: band faces and the end cap take it as their direction, the
  // start cap takes its opposite.
  int s;
  gco_transform Rstart, Rend;
};

const double* station_point(const closed_job& J, int j, int i) {
  return &J.pts[3 * (j * J.L.n + ((i % J.L.n) + J.L.n) % J.L.n)];
}

bool closed_faces(closed_job& J, gco_block* blk) {
  const closed_layout& L = J.L;
  const int b = L.base;
  for (int j = 0; j < L.B; ++j)
    for (int i = 0; i < L.n; ++i) {
      const int pos = L.band_face(j, i) - 1;
      // The order create_srev_profile_face expects: copy at the band's start, arc at the curve's
      // end, copy at the band's end, arc at the curve's start. The last two are run backwards.
      const int edges[4] = {b + L.E(j, i), b + L.A(j, i + 1), b + L.E(L.next_station(j), i),
                            b + L.A(j, i)};
      gco::srevolution* sr = nullptr;
      gco::face* f = nullptr;
      if (create_srev_profile_face(J.vase, gco_slot_at(J.source, J.ids[i]), J.band_lo[j],
                                   J.band_hi[j], b, b + pos, edges, J.s, &sr, &f) != 0)
        return false;
      if (!scratch::put(blk, pos, GCO_SREVOLUTION, sr)) {
        free_srevolution(&sr);
        free_face(&f);
        return false;
      }
      // The surface already belongs to blk here, so the face alone is freed.
      if (!scratch::put(blk, pos + 1, GCO_FACE, f)) {
        free_face(&f);
        return false;
      }
    }
  if (L.kind == kFull) return true;
  for (int cap = 0; cap < 2; ++cap) {
    const int pos = (cap == 0 ? L.start_cap() : L.end_cap()) - 1;
    const int j = cap == 0 ? 0 : L.S - 1;
    std::vector<int> edges(L.n);
    for (int i = 0; i < L.n; ++i) edges[i] = b + L.E(j, i);
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    if (create_profile_end_face(J.vase, J.source, J.ids, L.n, cap == 0 ? -J.s : J.s, b, b + pos,
                                edges.data(), cap == 0 ? J.Rstart : J.Rend, &pl, &f) != 0)
      return false;
    if (!scratch::put(blk, pos, GCO_PLANE, pl)) {
      free_plane(&pl);
      free_face(&f);
      return false;
    }
    if (!scratch::put(blk, pos + 1, GCO_FACE, f)) {
      free_face(&f);
      return false;
    }
  }
  return true;
}

// e is a position within the block, not an id. The curve is stored before the edge, so a failure
// can leave the curve owned by blk; callers tell the cases apart by looking at the curve's slot.
bool put_edge_with_curve(gco_block* blk, const closed_layout& L, int e, void* curve, int type,
                         int f0, int f1, int v0, int v1) {
  const int b = L.base;
  if (!scratch::put(blk, L.curve_of(e), type, curve)) return false;
  return scratch::put_edge(blk, e, b + L.curve_of(e), b + f0, b + f1, b + v0, b + v1);
}

void free_curve(void* rec, int type) {
  if (type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(rec);
    free_conic(&c);
  } else if (type == GCO_STRING) {
    auto* c = static_cast<gco::string*>(rec);
    free_string(&c);
  } else if (type == GCO_PCURVE) {
    auto* c = static_cast<gco::pcurve*>(rec);
    free_pcurve(&c);
  }
}

bool closed_edges(closed_job& J, gco_block* blk) {
  const closed_layout& L = J.L;
  for (int j = 0; j < L.S; ++j)
    for (int i = 0; i < L.n; ++i) {
      void* rec = nullptr;
      int type = 0;
      // The end station's pcurves of a wide turn stay pcurves.
      const bool arc_test = !(L.kind == kWide && j == L.S - 1);
      if (revolve_profile_copy(J.source, J.ids[i], J.station_ptr[j], arc_test, &rec, &type) != 0)
        return false;
      // A profile copy separates two faces: both bands on a full turn, a band and a cap at the
      // ends of a partial turn, two neighbouring bands at the middle station of a wide one.
      int f0, f1;
      if (L.kind == kFull) {
        f0 = L.band_face(0, i);
        f1 = L.band_face(1, i);
      } else if (j == 0) {
        f0 = L.band_face(0, i);
        f1 = L.start_cap();
      } else if (j == L.S - 1) {
        f0 = L.kind == kWide ? L.end_cap() : L.band_face(L.B - 1, i);
        f1 = L.kind == kWide ? L.band_face(L.B - 1, i) : L.end_cap();
      } else {
        f0 = L.band_face(j - 1, i);
        f1 = L.band_face(j, i);
      }
      if (!put_edge_with_curve(blk, L, L.E(j, i), rec, type, f0, f1, L.V(j, i), L.V(j, i + 1))) {
        // An empty curve slot means the curve was not taken and is still ours. Otherwise blk owns
        // it, and freeing it here would leave blk with a dangling record.
        if (!blk->slots[L.curve_of(L.E(j, i))].record) free_curve(rec, type);
        return false;
      }
    }
  for (int j = 0; j < L.B; ++j)
    for (int i = 0; i < L.n; ++i) {
      gco::conic* arc = revolve_arc(J.vase, station_point(J, 0, i), J.F, J.band_lo[j], J.band_hi[j]);
      if (!arc) return false;
      // Arc i starts at the joint of curves i - 1 and i, so it separates the faces those two
      // curves sweep in this band.
      if (!put_edge_with_curve(blk, L, L.A(j, i), arc, GCO_CONIC, L.band_face(j, i),
                               L.band_face(j, i - 1), L.V(j, i), L.V(L.next_station(j), i))) {
        if (!blk->slots[L.curve_of(L.A(j, i))].record) free_conic(&arc);
        return false;
      }
    }
  return true;
}

bool closed_vertices(closed_job& J, gco_block* blk) {
  const closed_layout& L = J.L;
  const int b = L.base;
  for (int j = 0; j < L.S; ++j)
    for (int i = 0; i < L.n; ++i) {
      // Two profile edges meet here, plus an arc for each band that starts or ends at station j.
      // That makes three edges at the ends of a partial turn, and four at a wide turn's middle
      // station and at both stations of a full turn.
      std::vector<int> edges = {b + L.E(j, i - 1), b + L.E(j, i)};
      for (int band = 0; band < L.B; ++band)
        if (band == j || L.next_station(band) == j) edges.push_back(b + L.A(band, i));
      const int pos = L.V(j, i);
      gco::vertex* v = create_vertex(2300, station_point(J, j, i), b, static_cast<int>(edges.size()),
                                     edges.data());
      if (!scratch::put(blk, pos, GCO_VERTEX, v)) {
        if (v) free_vertex(&v);
        return false;
      }
    }
  return true;
}

// Rotates p about c by G's matrix.
void turn_point(const double* p, const double* c, const gco_transform& G, double* out) {
  // Row vector convention: the offset from c multiplies the matrix from the left.
  const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  for (int k = 0; k < 3; ++k) out[k] = v[0] * G.m[0][k] + v[1] * G.m[1][k] + v[2] * G.m[2][k] + c[k];
}

bool build_closed_solid(closed_job& J, const gco_slot* request, int solid_id, gco_block* blk) {
  closed_layout& L = J.L;
  const gco::prswp* vase = J.vase;
  const double* c = vase->axis_point;
  std::vector<double> P(3 * L.n);
  for (int i = 0; i < L.n; ++i)
    if (revolve_curve_point(J.source, J.ids[i], 0.0, &P[3 * i]) != 0) return false;
  double r[3], nrm[3];
  if (revolve_profile_directions(vase, r, nrm) != 0) return false;
  // A negative turn sweeps the same region as the positive one from its end: built that way,
  // its faces keep pointing out of it.
  const double start = std::fmin(vase->angle1, vase->angle2);
  // Angles 0 and -pi/2, in either order, give start = -pi/2 and end = 0.
  const double end = std::fmax(vase->angle1, vase->angle2), half = (end - start) / 2;
  const double* a = vase->axis_dir;
  gco_transform Rmid, Rhalf, Rsweep;
  revolve_rotation(c, r, a, nrm, start, &J.Rstart);
  revolve_rotation(c, r, a, nrm, end, &J.Rend);
  J.pts.assign(3 * L.S * L.n, 0.0);
  J.station.assign(L.S, gco_transform{});
  J.station_ptr.assign(L.S, nullptr);
  if (L.kind == kFull) {
    // A full turn closes on itself: its second station stands at pi, where the arcs end.
    revolve_rotation(c, r, a, nrm, kPi, &Rhalf);
    for (int i = 0; i < L.n; ++i) {
      for (int k = 0; k < 3; ++k) J.pts[3 * i + k] = P[3 * i + k];
      turn_point(&P[3 * i], c, Rhalf, &J.pts[3 * (L.n + i)]);
    }
    J.station[1] = Rhalf;
    J.station_ptr[1] = &J.station[1];
    J.band_lo = {0.0, kPi};
    J.band_hi = {kPi, 2 * kPi};
  } else if (L.kind == kWide) {
    revolve_rotation(c, r, a, nrm, start + half, &Rmid);
    revolve_rotation(c, r, a, nrm, half, &Rhalf);
    for (int i = 0; i < 3 * L.n; ++i) J.pts[i] = P[i];
    // The array goes in with the unturned points in its first n places; the start rotation and the
    // half step are what turn them into the three stations.
    revolve_station_points(J.pts.data(), L.n, c, J.Rstart, Rhalf);
    J.station = {J.Rstart, Rmid, J.Rend};
    for (int j = 0; j < 3; ++j) J.station_ptr[j] = &J.station[j];
    J.band_lo = {start, start + half};
    J.band_hi = {start + half, end};
  } else {
    revolve_rotation(c, r, a, nrm, end - start, &Rsweep);
    for (int i = 0; i < L.n; ++i) {
      turn_point(&P[3 * i], c, J.Rstart, &J.pts[3 * i]);
      turn_point(&J.pts[3 * i], c, Rsweep, &J.pts[3 * (L.n + i)]);
    }
    J.station = {J.Rstart, J.Rend};
    for (int j = 0; j < 2; ++j) J.station_ptr[j] = &J.station[j];
    J.band_lo = {start};
    J.band_hi = {end};
  }
  // The reference point sets the side of the frame. A first point on the axis would leave
  // the side to chance, so the curve point farthest from the axis stands in for it then.
  double q[3] = {P[0], P[1], P[2]};
  auto off_axis = [&](const double* p) {
    const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    return std::fabs(v[0] * r[0] + v[1] * r[1] + v[2] * r[2]);
  };
  if (off_axis(q) <= 0.001 / run_options.units_factor) {
    double best = 0;
    for (int i = 0; i < L.n; ++i)
      for (double t : {0.0, 0.5}) {
        double p[3];
        if (revolve_curve_point(J.source, J.ids[i], t, p) == 0 && off_axis(p) > best) {
          best = off_axis(p);
          for (int k = 0; k < 3; ++k) q[k] = p[k];
        }
      }
  }
  revolve_arc_frame(vase, r, nrm, q, J.F, &J.s);
  if (!scratch::alloc_slots(request->header, solid_id, L.slots(), blk)) return false;
  std::vector<int32_t> faceids(L.faces());
  for (int f = 0; f < L.faces(); ++f) faceids[f] = L.base + 2 * f + 2;
  const int32_t nf = L.faces();
  if (!scratch::put(blk, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faceids.data())))
    return false;
  return closed_faces(J, blk) && closed_edges(J, blk) && closed_vertices(J, blk);
}

int revolve_closed(turn_kind kind, const gco_slot* request, gco_block* source, gco_block* out) {
  if (!request || !request->record || !out) return -1;
  const auto* ps = static_cast<const gco::psol*>(request->record);
  const auto* vase = static_cast<const gco::prswp*>(ps->prim);
  if (!vase || !vase->profile) return -1;
  const gco::cont_def* def = vase->profile;
  std::vector<gco_block> parts;
  int base = 0;
  bool ok = true;
  for (int k = 0; ok && k < def->n_sols; ++k) {
    const gco::cont_sol* cs = def->sols[k];
    // Such a contour solid is passed over without failing and takes no slots, yet k still counts
    // it, so the ids of the others keep matching their index.
    if (!cs || cs->n_doms != 1 || !cs->doms || !cs->doms[0] || cs->doms[0]->n_curves < 1) continue;
    closed_job J{};
    J.vase = vase;
    J.source = source;
    J.ids = cs->doms[0]->curve_ids;
    // The layout turns its faces out of a counter-clockwise profile; a clockwise one is
    // built from its reversal, which bounds the same region.
    gco_block reversed;
    std::vector<int> reversed_ids;
    const int nc = cs->doms[0]->n_curves;
    if (revolve_profile_winding(vase, source, J.ids, nc, true) < 0) {
      if (revolve_reversed_profile(source, J.ids, nc, &reversed, &reversed_ids) != 0) {
        ok = false;
        break;
      }
      J.source = &reversed;
      J.ids = reversed_ids.data();
    }
    J.L.kind = kind;
    J.L.n = cs->doms[0]->n_curves;
    J.L.S = kind == kWide ? 3 : 2;
    J.L.B = kind == kNarrow ? 1 : 2;
    J.L.base = base;
    parts.push_back(gco_block{});
    ok = build_closed_solid(J, request, request->id + k, &parts.back());
    // Must wait until the build is over, because J.source may point at this block.
    scratch::release(&reversed);
    base += J.L.slots();
  }
  // Reached after a failure too, so the parts built so far are handed over along with ok.
  return revolve_assemble(ok, parts, out);
}

}  // namespace

int revolve_closed_full(const gco_slot* request, gco_block* source, gco_block* out) {
  return revolve_closed(kFull, request, source, out);
}
int revolve_closed_wide(const gco_slot* request, gco_block* source, gco_block* out) {
  return revolve_closed(kWide, request, source, out);
}
int revolve_closed_narrow(const gco_slot* request, gco_block* source, gco_block* out) {
  return revolve_closed(kNarrow, request, source, out);
}
