/*
 * Builds solids by turning open profiles about an axis; the three entry points share one driver
 * and differ in how the turn is cut into bands. The driver takes the contour's solutions one at a
 * time, reverses a clockwise profile and places its points at stations, the angles where bands
 * meet. The position functions of open_job then fix a record's slot before the record exists, so
 * faces, edges and vertices can name each other by id. Counts, points and band angles must
 * therefore be final before the first record is written. The blocks are numbered consecutively and
 * passed to revolve_assemble with the success flag.
 */
#include "brep/shapes/revolved_open.h"

#include <cmath>
#include <vector>

#include "brep/shapes/primitives_scratch.h"
#include "brep/shapes/revolved_faces.h"
#include "brep/shapes/revolved_profile.h"
#include "gco/records/bsolid.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// kFull and kWide turn in two bands, kNarrow in one. A full turn closes on itself with two
// stations; the other two have one station more than bands and need a cap at both ends.
enum turn_kind { kFull, kWide, kNarrow };

// The type code must match the record, since it alone picks the cast and the release; a code other
// than these three frees nothing.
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

// What one open solid needs: the profile at its stations and the numbering of its slots.
struct open_job {
  turn_kind kind;
  const gco::prswp* vase;
  gco_block* source;
  const int* ids;
  // n counts profile curves; k0 and k1 are 1 when the first or last point is off the axis, and k
  // is their sum. N = n + k counts generators, S stations and B bands; base is the id of slot 0.
  // The position functions read these, so set them first.
  int n, k0, k1, k, N, S, B, base;
  // Direction passed to the band faces; discs, sectors and caps take it or its negative according
  // to the end they close.
  int s;
  double F[9], r[3];
  std::vector<double> pts;          // S * (n + 1) station points
  double f0[3], f1[3];              // feet of the ends on the axis
  std::vector<gco_transform> station;
  // Points into station, so that vector must not be reassigned afterwards. Entry 0 stays null in a
  // full turn, whose first station is the unmoved profile.
  std::vector<const gco_transform*> station_ptr;
  std::vector<double> band_lo, band_hi;
  gco_transform Rstart, Rend;
  gco::string *L0 = nullptr, *L1 = nullptr, *X = nullptr;  // temporary cap lines
  gco_block* blk = nullptr;

  // Inner points are taken as off the axis without a test; the two ends depend on k0 and k1.
  bool off(int j) const { return (j > 0 && j < n) || (j == 0 && k0) || (j == n && k1); }
  // Points are stored station by station, three doubles each: with n = 2, point(1, 0) starts at
  // double 9.
  const double* point(int st, int j) const { return &pts[3 * (st * (n + 1) + j)]; }
  // Number of off-axis points at a station, which is also the number of arcs in a band.
  int arcs() const { return n - 1 + k; }
  // Positions; -1 marks what a layout lacks.
  int first_edge() const {
    // Slot 0 holds the solid and a face takes two slots, its surface first, so edges begin at 2 *
    // faces() + 1.
    return kind == kFull ? 2 * (N + n) + 1 : 2 * B * N + 5;
  }
  int edge_count() const {
    return kind == kFull ? 2 * n + 2 * arcs() : S * N + B * (N - 1) + 1;
  }
  // An edge also takes two slots: the edges come first, then their curves in the same order (see
  // curve_of).
  int first_vertex() const { return first_edge() + 2 * edge_count(); }
  // Station 0 stores n + 1 points, a later one just its off-axis points, and a partial turn adds a
  // foot for an end off the axis. Full turn with n = 2, k0 = 1, k1 = 0: 5 faces, first_edge 11, 8
  // edges, first_vertex 27, so 27 + 3 + 2 = 32 slots.
  int slots() const { return first_vertex() + (n + 1) + (S - 1) * arcs() + (kind == kFull ? 0 : k); }
  int faces() const { return kind == kFull ? N + n : B * N + 2; }
  // An end on the axis does not move, so it maps to its station 0 slot whatever station is asked
  // for.
  int vid(int st, int j) const {
    if (!off(j) || st == 0) return first_vertex() + j;
    return first_vertex() + n + 1 + (st - 1) * arcs() + (j - 1 + k0);
  }
  // Meaningful only for an end off the axis; otherwise the result is the other foot's slot or lies
  // past the block.
  int foot_vid(int end) const {
    return first_vertex() + n + 1 + (S - 1) * arcs() + (end == 0 ? 0 : k0);
  }
  // Full turn.
  int fullE(int st, int i) const { return first_edge() + (st == 0 ? 0 : 2 * n + k - 1) + i; }
  // j - 1 + k0 numbers the off-axis points from 0, whether or not the first point is among them.
  int fullA(int band, int j) const {
    if (!off(j)) return -1;
    return first_edge() + (band == 0 ? n : 3 * n + k - 1) + (j - 1 + k0);
  }
  // Position of the face; its surface is one slot lower. With n = 2 and k0 = k1 = 1 the order is
  // disc 2, band 0 at 4 and 6, disc 8, band 1 at 10 and 12.
  int full_face(int band, int i) const { return band == 0 ? 2 * (i + k0) + 2 : 2 * N + 2 * i + 2; }
  int disc(int end) const { return end == 0 ? 2 : 2 * (n + k0) + 2; }
  // Partial turns: generators g = 0 .. N - 1.
  int E(int st, int g) const { return first_edge() + st * (2 * N - 1) + g; }
  // A station's N generator edges are followed by the N - 1 arcs of the band that leaves it, hence
  // the stride 2 * N - 1.
  int A(int band, int j) const {
    if (!off(j)) return -1;
    return first_edge() + band * (2 * N - 1) + N + (j - 1 + k0);
  }
  // The axis edge comes last, after the final station, which has no arcs behind it.
  int Xe() const { return first_edge() + S * N + B * (N - 1); }
  int gface(int band, int g) const { return 2 * (band * N + g) + 2; }
  int start_cap() const { return 2 * B * N + 2; }
  int end_cap() const { return 2 * B * N + 4; }
  int curve_of(int e) const { return e + edge_count(); }
  // The -1 of an arc that does not exist becomes id 0, which is what a band face lists for a side
  // shrunk to a point on the axis.
  int id(int pos) const { return pos < 0 ? 0 : base + pos; }
};

// Takes over both records, whether it succeeds or fails.
bool put_pair(gco_block* blk, int pos, int type, void* surf, gco::face* f) {
  if (!scratch::put(blk, pos, type, surf)) {
    if (type == GCO_SREVOLUTION) {
      auto* s = static_cast<gco::srevolution*>(surf);
      free_srevolution(&s);
    } else {
      auto* s = static_cast<gco::plane*>(surf);
      free_plane(&s);
    }
    free_face(&f);
    return false;
  }
  // The surface already belongs to the block here, so just the face is freed.
  if (!scratch::put(blk, pos + 1, GCO_FACE, f)) {
    free_face(&f);
    return false;
  }
  return true;
}

bool band_face(open_job& J, int i, int band, int pos, const int ids[4]) {
  gco::srevolution* sr = nullptr;
  gco::face* f = nullptr;
  if (create_srev_profile_face(J.vase, gco_slot_at(J.source, J.ids[i]), J.band_lo[band],
                               J.band_hi[band], J.base, J.base + pos, ids, J.s, &sr, &f) != 0)
    return false;
  return put_pair(J.blk, pos, GCO_SREVOLUTION, sr, f);
}

// Takes over the curve. The faces and vertices are given as positions and need not have been
// written yet.
bool edge_with_curve(open_job& J, int e, void* curve, int type, int f0, int f1, int v0, int v1) {
  if (!scratch::put(J.blk, J.curve_of(e), type, curve)) {
    free_curve(curve, type);
    return false;
  }
  return scratch::put_edge(J.blk, e, J.id(J.curve_of(e)), J.id(f0), J.id(f1), J.id(v0), J.id(v1));
}

bool vertex(open_job& J, int pos, const double* p, const std::vector<int>& edges) {
  std::vector<int32_t> ids;
  for (int e : edges) ids.push_back(J.id(e));
  gco::vertex* v = create_vertex(2300, p, J.base, static_cast<int>(ids.size()), ids.data());
  if (!scratch::put(J.blk, pos, GCO_VERTEX, v)) {
    if (v) free_vertex(&v);
    return false;
  }
  return true;
}

bool profile_edge(open_job& J, int e, int st, int i, int f0, int f1) {
  void* rec = nullptr;
  int type = 0;
  if (revolve_profile_copy(J.source, J.ids[i], J.station_ptr[st], true, &rec, &type) != 0)
    return false;
  return edge_with_curve(J, e, rec, type, f0, f1, J.vid(st, i), J.vid(st, i + 1));
}

// Both bands start from the station 0 point; the angle range alone tells their arcs apart.
bool arc_edge(open_job& J, int e, int band, int j, int f0, int f1, int v0, int v1) {
  gco::conic* arc = revolve_arc(J.vase, J.point(0, j), J.F, J.band_lo[band], J.band_hi[band]);
  if (!arc) return false;
  return edge_with_curve(J, e, arc, GCO_CONIC, f0, f1, v0, v1);
}

bool line_edge(open_job& J, int e, const double* a, const double* b, int f0, int f1, int v0, int v1) {
  gco::string* s = scratch::line_string(a, b);
  if (!s) return false;
  return edge_with_curve(J, e, s, GCO_STRING, f0, f1, v0, v1);
}

bool build_full(open_job& J) {
  const int n = J.n;
  // Faces.
  for (int band = 0; band < 2; ++band)
    for (int i = 0; i < n; ++i) {
      // Band 1 runs from station 1 back to station 0, so it reuses the first profile edges as its
      // far side and the turn closes without doubled edges.
      const int o = 1 - band;  // the other station
      const int ids[4] = {J.id(J.fullE(band, i)), J.id(J.fullA(band, i + 1)), J.id(J.fullE(o, i)),
                          J.id(J.fullA(band, i))};
      if (!band_face(J, i, band, J.full_face(band, i) - 1, ids)) return false;
    }
  for (int end = 0; end < 2; ++end) {
    if (!(end == 0 ? J.k0 : J.k1)) continue;
    const int j = end == 0 ? 0 : n;
    const int ids[2] = {J.id(J.fullA(0, j)), J.id(J.fullA(1, j))};
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    const int pos = J.disc(end) - 1;
    // The discs at the two ends face opposite ways, hence the change of sign.
    if (create_revolved_end_disc(J.vase, J.base, J.base + pos, ids, end == 0 ? J.s : -J.s,
                                 J.point(0, j), J.r, &pl, &f) != 0 ||
        !put_pair(J.blk, pos, GCO_PLANE, pl, f))
      return false;
  }
  // Edges.
  for (int st = 0; st < 2; ++st)
    for (int i = 0; i < n; ++i)
      if (!profile_edge(J, J.fullE(st, i), st, i, J.full_face(0, i), J.full_face(1, i))) return false;
  for (int band = 0; band < 2; ++band)
    for (int j = 0; j <= n; ++j) {
      if (!J.off(j)) continue;
      // An arc lies between the faces of the curves before and after its point; at an end the disc
      // takes the place of the missing curve.
      const int fa = j == 0 ? J.disc(0) : J.full_face(band, j - 1);
      const int fb = j == n ? J.disc(1) : J.full_face(band, j);
      const int v0 = J.vid(band, j), v1 = J.vid(1 - band, j);
      if (!arc_edge(J, J.fullA(band, j), band, j, fa, fb, v0, v1)) return false;
    }
  // Vertices.
  for (int st = 0; st < 2; ++st)
    for (int j = 0; j <= n; ++j) {
      // An end on the axis has one vertex for both stations, already written at station 0.
      if (st == 1 && !J.off(j)) continue;
      std::vector<int> e;
      if (j < n) e.push_back(J.fullE(st, j));
      if (j > 0) e.push_back(J.fullE(st, j - 1));
      if (J.off(j)) {
        e.push_back(J.fullA(0, j));
        e.push_back(J.fullA(1, j));
      } else {
        // No arc meets a point on the axis; its second edge is the same end curve at the other
        // station.
        e.push_back(J.fullE(1, j < n ? j : j - 1));
      }
      if (!vertex(J, J.vid(st, j), J.point(st, j), e)) return false;
    }
  return true;
}

bool build_partial(open_job& J) {
  const int n = J.n, N = J.N;
  // Generator g: kind 0 the radial line at P_0, 1 a curve, 2 the radial line at P_n.
  auto gen_kind = [&](int g) { return (J.k0 && g == 0) ? 0 : (J.k1 && g == N - 1) ? 2 : 1; };
  const double start = J.band_lo[0];
  // Sector angles are counted from J.r. Unless s is -1 they begin half a turn on: with start 0, a
  // band from 0 to pi/2 gives a sector from pi to 3 pi/2.
  const double phi = J.s == -1 ? start : start + kPi;
  for (int band = 0; band < J.B; ++band)
    for (int g = 0; g < N; ++g) {
      const int pos = J.gface(band, g) - 1;
      const int kind = gen_kind(g);
      if (kind == 1) {
        // When the first end is off the axis, generator 0 is its radial line, so curve i is
        // generator i + k0.
        const int i = g - J.k0;
        const int ids[4] = {J.id(J.E(band, g)), J.id(J.A(band, i + 1)), J.id(J.E(band + 1, g)),
                            J.id(J.A(band, i))};
        if (!band_face(J, i, band, pos, ids)) return false;
      } else {
        const int j = kind == 0 ? 0 : n;
        // The radial edges run from the foot outwards, which fits the sector's directions 1, 1,
        // -1: out, along the arc, and back.
        const int ids[3] = {J.id(J.E(band, g)), J.id(J.A(band, j)), J.id(J.E(band + 1, g))};
        gco::plane* pl = nullptr;
        gco::face* f = nullptr;
        if (create_revolved_end_sector(J.vase, J.base, J.base + pos, ids, kind == 0 ? J.s : -J.s,
                                       phi + J.band_lo[band] - start, phi + J.band_hi[band] - start,
                                       J.point(0, j), J.r, &pl, &f) != 0 ||
            !put_pair(J.blk, pos, GCO_PLANE, pl, f))
          return false;
      }
    }
  for (int cap = 0; cap < 2; ++cap) {
    const int st = cap == 0 ? 0 : J.S - 1;
    std::vector<int> ids;
    for (int g = 0; g < N; ++g) ids.push_back(J.id(J.E(st, g)));
    // The edge order must be that of the cap's uv curves: leading line, profile curves, trailing
    // line, then the axis line that closes the loop.
    ids.push_back(J.id(J.Xe()));
    const int pos = (cap == 0 ? J.start_cap() : J.end_cap()) - 1;
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    if (create_open_profile_end_face(J.vase, J.source, J.ids, n, cap == 0 ? -J.s : J.s, J.k0, J.k1,
                                     J.L0, J.L1, J.X, J.base, J.base + pos, ids.data(),
                                     cap == 0 ? J.Rstart : J.Rend, &pl, &f) != 0 ||
        !put_pair(J.blk, pos, GCO_PLANE, pl, f))
      return false;
  }
  // Edges of the generators at every station.
  for (int st = 0; st < J.S; ++st)
    for (int g = 0; g < N; ++g) {
      int fa, fb;
      // The first and last stations border a cap; the middle station of a wide turn lies between
      // two bands.
      if (st == 0) {
        fa = J.gface(0, g);
        fb = J.start_cap();
      } else if (st == J.S - 1) {
        fa = J.gface(J.B - 1, g);
        fb = J.end_cap();
      } else {
        fa = J.gface(st - 1, g);
        fb = J.gface(st, g);
      }
      const int kind = gen_kind(g);
      bool ok;
      if (kind == 1) {
        ok = profile_edge(J, J.E(st, g), st, g - J.k0, fa, fb);
      } else {
        const int j = kind == 0 ? 0 : n;
        const double* foot = kind == 0 ? J.f0 : J.f1;
        ok = line_edge(J, J.E(st, g), foot, J.point(st, j), fa, fb, J.foot_vid(kind == 0 ? 0 : 1),
                       J.vid(st, j));
      }
      if (!ok) return false;
    }
  for (int band = 0; band < J.B; ++band)
    for (int j = 0; j <= n; ++j) {
      if (!J.off(j)) continue;
      const int g = j + J.k0;
      if (!arc_edge(J, J.A(band, j), band, j, J.gface(band, g - 1), J.gface(band, g),
                    J.vid(band, j), J.vid(band + 1, j)))
        return false;
    }
  // The axis edge ends at the foot of an end off the axis, or at the profile point itself when
  // that is on it. foot_vid must not be used in the second case.
  const int qs = J.k0 ? J.foot_vid(0) : J.vid(0, 0);
  const int qe = J.k1 ? J.foot_vid(1) : J.vid(0, n);
  {
    const double* ps = J.k0 ? J.f0 : J.point(0, 0);
    const double* pe = J.k1 ? J.f1 : J.point(0, n);
    // Runs from the last end to the first, as J.X does, so that it closes the cap loop.
    if (!line_edge(J, J.Xe(), pe, ps, J.start_cap(), J.end_cap(), qe, qs)) return false;
  }
  // Vertices: the off-axis points at every station, then the axis points.
  for (int st = 0; st < J.S; ++st)
    for (int j = 0; j <= n; ++j) {
      if (!J.off(j)) continue;
      const int g = j + J.k0;
      std::vector<int> e = {J.E(st, g - 1), J.E(st, g)};
      // The first station has no arc arriving and the last has none leaving.
      if (st > 0) e.push_back(J.A(st - 1, j));
      if (st < J.B) e.push_back(J.A(st, j));
      if (!vertex(J, J.vid(st, j), J.point(st, j), e)) return false;
    }
  for (int end = 0; end < 2; ++end) {
    const int g = end == 0 ? 0 : N - 1;
    std::vector<int> e;
    // The same end generator meets the axis at every station, so this vertex collects S edges and
    // the axis edge.
    for (int st = 0; st < J.S; ++st) e.push_back(J.E(st, g));
    e.push_back(J.Xe());
    const bool foot = end == 0 ? J.k0 : J.k1;
    const int pos = end == 0 ? qs : qe;
    const double* p = foot ? (end == 0 ? J.f0 : J.f1) : J.point(0, end == 0 ? 0 : n);
    if (!vertex(J, pos, p, e)) return false;
  }
  return true;
}

// Turns p about c in the row-vector convention; just the 3 x 3 part of G is used, since c is added
// back by hand.
void turn_point(const double* p, const double* c, const gco_transform& G, double* out) {
  const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  for (int k = 0; k < 3; ++k) out[k] = v[0] * G.m[0][k] + v[1] * G.m[1][k] + v[2] * G.m[2][k] + c[k];
}

// Projects P onto the axis, whose direction must have unit length. For an axis through the origin
// along z, (3, 0, 2) gives (0, 0, 2).
void foot_of(const gco::prswp* vase, const double* P, double* f) {
  const double* c = vase->axis_point;
  const double* a = vase->axis_dir;
  const double t = (P[0] - c[0]) * a[0] + (P[1] - c[1]) * a[1] + (P[2] - c[2]) * a[2];
  for (int i = 0; i < 3; ++i) f[i] = c[i] + t * a[i];
}

// Moves the ends of the chain that lie on the axis onto it in source.
int snap_source_ends(const gco::prswp* vase, gco_block* source, const int* ids, int n) {
  double P0[3], Pn[3], r[3], nrm[3];
  if (revolve_curve_point(source, ids[0], 0.0, P0) != 0 ||
      revolve_curve_point(source, ids[n - 1], 1.0, Pn) != 0 ||
      revolve_profile_directions(vase, r, nrm) != 0)
    return -1;
  int flags[2];
  revolve_ends_on_axis(vase, r, P0, Pn, flags);
  // A zero flag means the end counts as lying on the axis; an end off it keeps its place.
  if (!flags[0] && snap_profile_end_to_axis(0, source, ids[0], vase, P0) != 0) return -1;
  if (!flags[1] && snap_profile_end_to_axis(1, source, ids[n - 1], vase, Pn) != 0) return -1;
  return 0;
}

bool build_open_solid(open_job& J, const gco_slot* request, int n_curves) {
  const gco::prswp* vase = J.vase;
  const double* c = vase->axis_point;
  const double* a = vase->axis_dir;
  const int n = n_curves;
  J.n = n;
  std::vector<double> P(3 * (n + 1));
  for (int i = 0; i < n; ++i)
    if (revolve_curve_point(J.source, J.ids[i], 0.0, &P[3 * i]) != 0) return false;
  if (revolve_curve_point(J.source, J.ids[n - 1], 1.0, &P[3 * n]) != 0) return false;
  double nrm[3];
  if (revolve_profile_directions(vase, J.r, nrm) != 0) return false;
  int flags[2];
  revolve_ends_on_axis(vase, J.r, &P[0], &P[3 * n], flags);
  // The edge curves are copied from the source later, so the snapping has to come before any
  // record is made.
  if (!flags[0] && snap_profile_end_to_axis(0, J.source, J.ids[0], vase, &P[0]) != 0) return false;
  if (!flags[1] && snap_profile_end_to_axis(1, J.source, J.ids[n - 1], vase, &P[3 * n]) != 0)
    return false;
  J.k0 = flags[0];
  J.k1 = flags[1];
  J.k = J.k0 + J.k1;
  J.N = n + J.k;
  double q[3];
  // A single curve with both ends on the axis has its chord midpoint on the axis too, which tells
  // no side; a point on the curve itself is taken instead.
  if (n == 1 && J.k == 0) {
    if (revolve_curve_point(J.source, J.ids[0], 0.5, q) != 0) return false;
  } else {
    for (int i = 0; i < 3; ++i) q[i] = 0.5 * (P[i] + P[3 + i]);
  }
  revolve_arc_frame(vase, J.r, nrm, q, J.F, &J.s);
  foot_of(vase, &P[0], J.f0);
  foot_of(vase, &P[3 * n], J.f1);
  // A negative turn sweeps the same region as the positive one from its end: built that way,
  // its faces keep pointing out of it.
  const double start = std::fmin(vase->angle1, vase->angle2);
  const double end = std::fmax(vase->angle1, vase->angle2), half = (end - start) / 2;
  revolve_rotation(c, J.r, a, nrm, start, &J.Rstart);
  revolve_rotation(c, J.r, a, nrm, end, &J.Rend);
  const int m = n + 1;
  J.pts.assign(3 * J.S * m, 0.0);
  J.station.assign(J.S, gco_transform{});
  J.station_ptr.assign(J.S, nullptr);
  if (J.kind == kFull) {
    // A full turn closes on itself: its second station stands at pi, where the arcs end.
    gco_transform Rpi;
    revolve_rotation(c, J.r, a, nrm, kPi, &Rpi);
    for (int i = 0; i < m; ++i) {
      for (int k = 0; k < 3; ++k) J.pts[3 * i + k] = P[3 * i + k];
      turn_point(&P[3 * i], c, Rpi, &J.pts[3 * (m + i)]);
    }
    J.station[1] = Rpi;
    J.station_ptr[1] = &J.station[1];
    // The bands of a full turn are fixed; angle1 and angle2 do not enter here.
    J.band_lo = {0.0, kPi};
    J.band_hi = {kPi, 2 * kPi};
  } else if (J.kind == kWide) {
    gco_transform Rmid, Rhalf;
    revolve_rotation(c, J.r, a, nrm, start + half, &Rmid);
    revolve_rotation(c, J.r, a, nrm, half, &Rhalf);
    // Just the first station's row is filled, with the unturned profile; the next call works from
    // it with the start turn and the half step.
    for (int i = 0; i < 3 * m; ++i) J.pts[i] = P[i];
    revolve_station_points(J.pts.data(), m, c, J.Rstart, Rhalf);
    J.station = {J.Rstart, Rmid, J.Rend};
    // The addresses are taken after the assignment, which may have moved the vector's storage.
    for (int j = 0; j < 3; ++j) J.station_ptr[j] = &J.station[j];
    // A turn from 0 to 3 pi/2 gives the bands 0 to 3 pi/4 and 3 pi/4 to 3 pi/2.
    J.band_lo = {start, start + half};
    J.band_hi = {start + half, end};
  } else {
    gco_transform Rsweep;
    revolve_rotation(c, J.r, a, nrm, end - start, &Rsweep);
    for (int i = 0; i < m; ++i) {
      turn_point(&P[3 * i], c, J.Rstart, &J.pts[3 * i]);
      turn_point(&J.pts[3 * i], c, Rsweep, &J.pts[3 * (m + i)]);
    }
    J.station = {J.Rstart, J.Rend};
    for (int j = 0; j < 2; ++j) J.station_ptr[j] = &J.station[j];
    J.band_lo = {start};
    J.band_hi = {end};
  }
  // Poles stay where their first station put them.
  for (int st = 1; st < J.S; ++st)
    for (int j : {0, n})
      if (!J.off(j))
        for (int k = 0; k < 3; ++k) J.pts[3 * (st * m + j) + k] = J.pts[3 * j + k];
  if (J.kind != kFull) {
    // These lines use the unmoved points P, not the station points, because the cap maker works in
    // the unmoved profile frame and applies the turn to the plane.
    J.L0 = scratch::line_string(J.f0, &P[0]);
    J.L1 = scratch::line_string(&P[3 * n], J.f1);
    J.X = scratch::line_string(J.k1 ? J.f1 : &P[3 * n], J.k0 ? J.f0 : &P[0]);
    if (!J.L0 || !J.L1 || !J.X) return false;
  }
  if (!scratch::alloc_slots(request->header, request->id, J.slots(), J.blk)) return false;
  std::vector<int32_t> faceids(J.faces());
  // Faces sit at the even positions from 2 on, after their surfaces, so the list runs base + 2,
  // base + 4 and so on.
  for (int f = 0; f < J.faces(); ++f) faceids[f] = J.base + 2 * f + 2;
  const int32_t nf = J.faces();
  if (!scratch::put(J.blk, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faceids.data())))
    return false;
  return J.kind == kFull ? build_full(J) : build_partial(J);
}

int revolve_open(turn_kind kind, const gco_slot* request, gco_block* source, gco_block* out) {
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
    // Solutions without exactly one domain holding at least one curve are passed over and do not
    // count as failures.
    if (!cs || cs->n_doms != 1 || !cs->doms || !cs->doms[0] || cs->doms[0]->n_curves < 1) continue;
    open_job J{};
    J.kind = kind;
    J.vase = vase;
    J.source = source;
    J.ids = cs->doms[0]->curve_ids;
    // The layout turns its faces out of a counter-clockwise profile; a clockwise one is
    // built from its reversal, which bounds the same region. Its ends on the axis are moved
    // onto it in the source first.
    gco_block reversed;
    std::vector<int> reversed_ids;
    const int nc = cs->doms[0]->n_curves;
    if (revolve_profile_winding(vase, source, J.ids, nc, false) < 0) {
      if (snap_source_ends(vase, source, J.ids, nc) != 0 ||
          revolve_reversed_profile(source, J.ids, nc, &reversed, &reversed_ids) != 0) {
        ok = false;
        break;
      }
      // The job now points into two locals of this round, which have to outlive build_open_solid.
      J.source = &reversed;
      J.ids = reversed_ids.data();
    }
    J.S = kind == kWide ? 3 : 2;
    J.B = kind == kNarrow ? 1 : 2;
    J.base = base;
    parts.push_back(gco_block{});
    // This address holds until the next push_back, so a job must not be used beyond its own round.
    J.blk = &parts.back();
    ok = build_open_solid(J, request, cs->doms[0]->n_curves);
    // Released after a failed build as well, like the cap lines below, which stay null in a full
    // turn.
    scratch::release(&reversed);
    if (J.L0) free_string(&J.L0);
    if (J.L1) free_string(&J.L1);
    if (J.X) free_string(&J.X);
    // The next solid's ids start where this block's end.
    base += parts.back().count;
  }
  // Also reached after a failure, with ok false and the blocks made so far still in parts.
  return revolve_assemble(ok, parts, out);
}

}  // namespace

int revolve_open_full(const gco_slot* request, gco_block* source, gco_block* out) {
  return revolve_open(kFull, request, source, out);
}
int revolve_open_wide(const gco_slot* request, gco_block* source, gco_block* out) {
  return revolve_open(kWide, request, source, out);
}
int revolve_open_narrow(const gco_slot* request, gco_block* source, gco_block* out) {
  return revolve_open(kNarrow, request, source, out);
}
