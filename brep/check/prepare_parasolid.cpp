// Preparation of a block for the Parasolid kernel.

#include "brep/check/prepare_parasolid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/check/face_split_points.h"
#include "brep/check/pole_seam_split.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_recognition.h"
#include "geometry/surfaces/surface_simplify.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// The one gate through which this code turns an id into a record. A bad id, an empty slot
// (negative id) or a slot lacking its header or record gives null. Type 0 accepts any type, and
// the caller must then test header->type before casting.
gco_slot* live_slot(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || s->id < 0 || !s->header || !s->record) return nullptr;
  if (type != 0 && s->header->type != type) return nullptr;
  return s;
}

// The cast is unchecked beyond the type code, so T and type must name the same record. Passing
// type 0 here would return whatever record sits in the slot as a T.
template <class T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = live_slot(block, id, type);
  return s ? static_cast<T*>(s->record) : nullptr;
}

// Divides millimetre tolerances into model units: with a factor of 1000, 0.001 mm becomes 1e-6. A
// zero or negative factor counts as 1, so the divisions by it stay finite.
double uf() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

// Uniform explicit knots in place of a B-spline's or Bezier's implicit ones.
int make_knots_explicit(gco::pcurve* pc) {
  // Knot vectors here hold npoints + degree - 1 values, without the extra knot at each end that
  // some conventions add. A cubic with 4 points has 6.
  const int m = pc->npoints + pc->degree - 1;
  if (pc->degree < 1 || pc->npoints < 1 || m < 1) return -1;
  double* k = new (std::nothrow) double[m];
  if (!k) return -1;
  // The new array is filled before the old one is deleted, so a failed allocation leaves the curve
  // as it was.
  util_uniform_knots(pc->degree, m, k);
  delete[] pc->knots;
  pc->knots = k;
  pc->extents[0] = 0.0;
  pc->extents[1] = k[m - 1];
  pc->kind = 'n';
  // The cached data was derived from the former knots and must go once they change.
  free_pcurve_data(&pc->cache);
  return 0;
}

// The result goes into the same slot, so faces that name this surface id stay valid. If the
// conversion fails the ruled surface remains. Record and header type must change together, because
// later casts rely on the type alone.
void convert_ruled(gco_slot* s) {
  gco::rsurface* r = static_cast<gco::rsurface*>(s->record);
  gco::psurface* ps = nullptr;
  if (convert_rsurface_to_psurface(r, &ps) != 0 || !ps) return;
  free_rsurface(&r);
  s->record = ps;
  s->header->type = GCO_PSURFACE;
}

// Squared distance over three coordinates. Callers compare it with a squared tolerance, and may
// pass four-value control points, whose weight is then ignored.
double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// The face cut along u = x of its surface, its check points kept with the pieces; new face
// ids appended to `made`. Returns 0; 1 when the cut failed (a failure counted by the
// caller); -1 when the surface copy or the check-point list cannot be had.
int cut_face_u(gco_block* block, int face_id, double x, std::vector<int>* made) {
  // Holds a copy of the uncut surface, since the cut may change the one in the block. The copy is
  // taken only when surface checking is on and the check points got their uv values. Otherwise the
  // cut goes ahead without handling any points.
  gco_block scratch;
  bool points = false;
  if (brep_options.surf_check && update_check_point_uv(block, face_id) == 0) {
    // The surface as it was before the cut carries the pieces' corners to their points.
    const gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
    const int sid = f ? f->surfid : -1;
    if (!f || copy_entity_list(block, &sid, 1, &scratch) != 0 || scratch.count != 1) {
      free_gco_block(&scratch);
      return -1;
    }
    points = true;
  }
  int top = block->count;
  int n = 0;
  std::vector<int> ids;
  const int rc = split_face_ids(block, face_id, 1, x, &top, &n, &ids);
  // The count is raised to cover the entities the split appended, but not beyond the slots that
  // exist.
  if (top > block->count) block->count = std::min(top, block->capacity);
  // Recorded even when the split reports failure, so that pieces already made still reach the
  // solid's face list.
  made->insert(made->end(), ids.begin(), ids.end());
  int result = rc != 0 ? 1 : 0;
  if (points && !ids.empty()) {
    std::vector<int> list;
    // The original face id stays in use for one piece, so it leads the list of faces that share
    // out the check points.
    try {
      list.push_back(face_id);
      list.insert(list.end(), ids.begin(), ids.end());
    } catch (const std::bad_alloc&) {
      progress_error("Memory allocation error in surface split process for face %d\n", face_id);
      result = -1;
    }
    if (result != -1) apportion_check_points(block, list.data(), (int)list.size(), &scratch, 0);
  }
  free_gco_block(&scratch);
  return result;
}

// Per direction of remove_small_patches: dir 0 v (rows), 1 u (columns).
struct net_view {
  // Lets the trimming code be written once for both directions. "Along" counts control points in
  // the direction being trimmed, "across" in the other. The surface is borrowed, and the accessors
  // read it afresh, so their results change after a trim.
  gco::psurface* s;
  int dir;
  int n() const { return dir == 0 ? s->nrows : s->ncols; }
  int deg() const { return dir == 0 ? s->degree_v : s->degree_u; }
  const double* k() const { return dir == 0 ? s->vknots : s->uknots; }
  int nk() const { return n() + deg() - 1; }
  int other_n() const { return dir == 0 ? s->ncols : s->nrows; }
  const double* other_k() const { return dir == 0 ? s->uknots : s->vknots; }
  int other_nk() const { return other_n() + (dir == 0 ? s->degree_u : s->degree_v) - 1; }
  // Points are stored by row, four doubles each. For dir 0, pole(2, 3) is row 2, column 3; for dir
  // 1 it is row 3, column 2.
  const double* pole(int along, int across) const {
    return dir == 0 ? s->rows[along] + 4 * across : s->rows[across] + 4 * along;
  }
};

// Whether at every distinct knot of the other direction the surface from a to b (and its
// middle) stays within tol; failed evaluations are passed over.
bool strip_small(const net_view& nv, double a, double b, double tol2) {
  // unique_knots hands over two arrays that are freed below, on every way out of the loop.
  int nu = 0;
  double* vals = nullptr;
  int* mults = nullptr;
  unique_knots(nv.other_k(), nv.other_nk(), &nu, &vals, &mults);
  bool small = true;
  for (int i = 0; i < nu && small; ++i) {
    // The middle is tested as well as the far side because a strip that loops back on itself has
    // coinciding ends and yet real size.
    const double w[3] = {a, 0.5 * (a + b), b};
    double uv[6], p[9];
    for (int j = 0; j < 3; ++j) {
      // Pairs are stored u first. With dir 0 the strip runs in v, so the sample w goes second and
      // the fixed knot first; with dir 1 the places swap.
      uv[2 * j] = nv.dir == 0 ? vals[i] : w[j];
      uv[2 * j + 1] = nv.dir == 0 ? w[j] : vals[i];
    }
    if (eval_psurface_points(nv.s, 3, uv, p) != 0) continue;
    if (dist2(p, p + 6) > tol2 || dist2(p, p + 3) > tol2) small = false;
  }
  delete[] vals;
  delete[] mults;
  return small;
}

// Cuts off the first and last knot span of one direction when that span is smaller than tol across
// the whole surface. The control points serve as a cheap first test, and points on the surface
// then confirm it. Both ends are judged on the untouched surface and removed by a single trim
// call.
void trim_small_ends(gco::psurface* s, int dir, double tol) {
  const net_view nv{s, dir};
  const int n = nv.n(), p = nv.deg(), m = nv.nk();
  // With degree + 1 control points there is a single span, and removing it would leave nothing.
  if (n <= p + 1 || !nv.k() || !nv.other_k()) return;
  const double tol2 = tol * tol;
  const double* K = nv.k();
  double ends[2] = {K[0], K[m - 1]};
  bool moved = false;
  // When the full extent in this direction is within tolerance, no end is cut, since trimming
  // cannot turn such a surface into one of useful size.
  const bool whole_small = strip_small(nv, K[0], K[m - 1], tol2);
  for (int e = 0; e < 2; ++e) {
    const double b = e == 0 ? K[0] : K[m - 1];
    // The end knot is repeated p times, so K[p] is the first knot inside the range and K[n - 2]
    // the last. For a cubic with 6 points there are 8 knots: 0 to 2 and 5 to 7 are the ends, and 3
    // and 4 lie inside.
    const double i1 = e == 0 ? K[p] : K[n - 2];
    const double i2 = e == 0 ? K[p + 1] : K[n - 3];
    double h = 1.0;
    if (p > 1) {
      if (i2 == b) continue;
      // Scales the first leg of the control net by the share the end span has in the first two
      // spans. With end 0 and next knots 1 and 4, h is 0.25, so a leg of 0.002 counts as 0.0005.
      // Equal knots would divide by zero, hence the skip above.
      h = (i1 - b) / (i2 - b);
    }
    const int r0 = e == 0 ? 0 : n - 1, r1 = e == 0 ? 1 : n - 2;
    bool ok = true;
    for (int c = 0; c < nv.other_n() && ok; ++c) {
      const double* a = nv.pole(r0, c);
      const double* bb = nv.pole(r1, c);
      // h is squared because both sides of the comparison are squared lengths.
      if (h * h * dist2(a, bb) > tol2) ok = false;
    }
    if (!ok || !strip_small(nv, b, i1, tol2) || whole_small) continue;
    ends[e] = i1;
    moved = true;
  }
  if (!moved) return;
  if (dir == 0)
    psurface_trim_v(s, ends[0], ends[1]);
  else
    psurface_trim_u(s, ends[0], ends[1]);
}

// The axis line through the first two points of the axis string.
bool axis_line(const gco::srevolution* s, double a[3], double b[3]) {
  if (!s->axis || s->axis->nsections < 1 || !s->axis->sections) return false;
  const gco::string_section& sec = s->axis->sections[0];
  if (sec.npoints < 2 || !sec.points) return false;
  std::copy(sec.points, sec.points + 3, a);
  std::copy(sec.points + 3, sec.points + 6, b);
  return true;
}

// Steps shared by the face and the surface forms. [out] ends (start and end points),
// *on_axis. 0, or -1 when the generator cannot be evaluated.
int snap_ends(gco::srevolution* s, double tol, double ends[6], bool* on_axis) {
  *on_axis = false;
  // The generator is evaluated at 0 and 1, its start and end in normalized parameters.
  const double params[2] = {0.0, 1.0};
  if (!s->curve || eval_generator_curve(s->curve, 2, params, 1, ends) != 0) {
    progress_error("Error in evaluation of srev generator curve\n");
    return -1;
  }
  double a[3], b[3];
  // Without a usable axis there is nothing to snap to. That counts as success, with *on_axis left
  // false.
  if (!axis_line(s, a, b)) return 0;
  for (int e = 0; e < 2; ++e) {
    double foot[3], t = 0.0, d = 0.0;
    // ends keeps the points as evaluated. They are not updated to the foot, so a caller that sees
    // *on_axis set should not take them for the new ends.
    vec_project_point_to_line(a, b, ends + 3 * e, 3, foot, &t, &d);
    // Written so that a distance that is not a number also skips the snap.
    if (!(d < tol)) continue;
    *on_axis = true;
    gco::generator* g = s->curve;
    if (g->curve_type == GCO_STRING && g->curve) {
      gco::string* str = static_cast<gco::string*>(g->curve);
      if (str->nsections < 1) continue;
      // A string may have several sections: its start is the first point of the first one, its end
      // the last point of the last one.
      gco::string_section& sec = str->sections[e == 0 ? 0 : str->nsections - 1];
      if (sec.npoints < 1 || !sec.points) continue;
      std::copy(foot, foot + 3, sec.points + (e == 0 ? 0 : 3 * (sec.npoints - 1)));
    } else if (g->curve_type == GCO_PCURVE && g->curve) {
      gco::pcurve* pc = static_cast<gco::pcurve*>(g->curve);
      // The end control points of a trimmed curve need not be the ends of the part in use, so
      // moving them could bend the curve without placing its end on the axis.
      if (pc->trim_flag || pc->npoints < 1 || !pc->points) continue;
      double* q = pc->points + (e == 0 ? 0 : 4 * (pc->npoints - 1));
      // Control points are relative to the curve's origin, so the origin is taken off the foot.
      // The fourth value, the weight, is left alone.
      for (int k = 0; k < 3; ++k) q[k] = foot[k] - pc->origin[k];
      free_pcurve_data(&pc->cache);
    }
    // The surface's cached data depends on the generator just changed.
    if (s->cache) free_srevolution_cache(&s->cache);
  }
  return 0;
}

// Where the chord p0-p1 comes closest to the line a-b, in chord units. false when parallel.
bool chord_axis_crossing(const double* p0, const double* p1, const double* a, const double* b,
                         double* s) {
  // Standard closest approach of two lines. Take a chord from (1,0,0) to (-1,0,0) and the z axis:
  // aa = 4, bb = 0, cc = 1, dd = -2, ee = 0, so s = 2 / 4 = 0.5, the middle of the chord. The
  // lines need not meet: s tells where they come closest, not how close.
  double d1[3], d2[3], r[3];
  for (int k = 0; k < 3; ++k) {
    d1[k] = p1[k] - p0[k];
    d2[k] = b[k] - a[k];
    r[k] = p0[k] - a[k];
  }
  const double aa = vec_dot(d1, d1), bb = vec_dot(d1, d2), cc = vec_dot(d2, d2);
  const double dd = vec_dot(d1, r), ee = vec_dot(d2, r);
  const double den = aa * cc - bb * bb;
  // den / (aa * cc) is the squared sine of the angle between the lines, so angles below about 1e-6
  // radians count as parallel. The first two tests catch a chord or an axis of zero length,
  // including a closed generator whose ends coincide.
  if (aa <= 0.0 || cc <= 0.0 || den <= 1e-12 * aa * cc) return false;
  *s = (bb * ee - cc * dd) / den;
  return true;
}

// New range lo..hi of one direction from the surface's S and the face's F with margin d.
// Returns whether an end moved.
bool widen(double s0, double s1, double f0, double f1, double d, double* lo, double* hi) {
  *lo = s0 > f0 ? f0 - d : s0;
  *hi = f1 > s1 ? f1 + d : s1;
  // Exact comparison works because an end that did not move is a plain copy. The margin goes on a
  // moved end alone: surface 0 to 1, face -0.2 to 0.9 and d = 0.01 give -0.21 to 1.
  return *lo != s0 || *hi != s1;
}

// A closed direction widened past its period: one period over the face instead. false when
// the face is longer than a period (left alone).
bool fit_period(double period, double f0, double f1, double d, double* lo, double* hi) {
  // On entry *lo and *hi hold the result of widen. They are left untouched when they already fit
  // in a period, and also when false is returned.
  const double ext = f1 - f0;
  if (*hi - *lo <= period) return true;
  // There is room for a margin on both sides. With period 360, face 300 to 400 and d = 0.005, the
  // widened 0 to 400.005 becomes 299.995 to 400.005, which is less than a full period.
  if (period - 2.0 * d > ext) {
    *lo = f0 - d;
    *hi = f1 + d;
    return true;
  }
  // The face nearly fills the period, so the margins are dropped. A face from 10 to 370 with
  // period 360 gives exactly 10 to 370, and the range does not overlap itself.
  if (period >= ext) {
    *lo = f0;
    *hi = f0 + period;
    return true;
  }
  return false;
}

}  // namespace

// Adds knots in the middle of each span, which keeps the curve's shape while drawing the control
// weights towards the weight function of the curve itself. Returns 0 also when there is nothing to
// do. On -1 the curve is unchanged, because the work is done on copies and swapped in at the end.
int fix_negative_weights(gco::pcurve* pc) {
  if (!pc || pc->rational <= 0 || pc->npoints < 1 || !pc->points) return 0;
  const int n = pc->npoints, p = pc->degree;
  bool negative = false;
  for (int i = 0; i < n; ++i)
    if (pc->points[4 * i + 3] < 0.0) negative = true;
  if (!negative) return 0;
  const int m = n + p - 1;
  // Needs explicit knots, so a curve with implicit ones must go through make_knots_explicit first.
  if (!pc->knots || p < 1 || m < 2) return -1;
  int nu = 0;
  double* vals = nullptr;
  int* mults = nullptr;
  unique_knots(pc->knots, m, &nu, &vals, &mults);
  if (nu < 1 || !vals) {
    delete[] vals;
    delete[] mults;
    return -1;
  }
  int extra = 0;
  // Each span receives as many knots as the smaller multiplicity of its two ends. A cubic with
  // knots 0,0,0,1,1,1 gets three at 0.5, growing from 4 to 7 points and from 6 to 9 knots. The sum
  // sizes the buffers before insertion starts.
  for (int j = 0; j + 1 < nu; ++j) extra += std::min(mults[j], mults[j + 1]);
  std::vector<double> P(3 * (n + extra)), W(n + extra), K(m + extra);
  for (int i = 0; i < n; ++i) {
    // insert_knot takes points and weights in separate arrays, so the four-value points are taken
    // apart here and joined again below.
    for (int k = 0; k < 3; ++k) P[3 * i + k] = pc->points[4 * i + k];
    W[i] = pc->points[4 * i + 3];
  }
  std::copy(pc->knots, pc->knots + m, K.begin());
  int np = n;
  int rc = 0;
  for (int j = 0; j + 1 < nu && rc == 0; ++j) {
    const int r = std::min(mults[j], mults[j + 1]);
    if (r < 1) continue;
    // vals holds the knots from before any insertion, so knots added in one span do not alter the
    // midpoints of later ones.
    rc = insert_knot(P.data(), &np, p, K.data(), 1, W.data(), 3, 0.5 * (vals[j] + vals[j + 1]), r);
  }
  delete[] vals;
  delete[] mults;
  // npoints is a 16-bit field, and a larger count would not fit in it.
  if (rc != 0 || np > 32767) return -1;
  double* pts = new (std::nothrow) double[4 * np];
  double* kn = new (std::nothrow) double[np + p - 1];
  if (!pts || !kn) {
    delete[] pts;
    delete[] kn;
    return -1;
  }
  for (int i = 0; i < np; ++i) {
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = P[3 * i + k];
    pts[4 * i + 3] = W[i];
  }
  std::copy(K.begin(), K.begin() + (np + p - 1), kn);
  delete[] pc->points;
  delete[] pc->knots;
  pc->points = pts;
  pc->knots = kn;
  pc->npoints = static_cast<int16_t>(np);
  free_pcurve_data(&pc->cache);
  return 0;
}

// Works from solids down through faces to edges, so curves outside any solid are not touched.
// Surface generators are handled along with the edge curves. Failures on single curves are passed
// over, and the result is 0.
int prepare_curves_for_ps(gco_block* block) {
  if (!block) return 0;
  const double line_tol = 1e-5 / uf();
  for (int i = 0; i < block->count; ++i) {
    gco_slot* ss = live_slot(block, i, 0);
    if (!ss || (ss->header->type != GCO_BSOLID && ss->header->type != GCO_OSOLID)) continue;
    gco::bsolid* sol = static_cast<gco::bsolid*>(ss->record);
    const int nf = bsolid_face_count(sol);
    for (int k = 0; k < nf; ++k) {
      gco::face* f = record_of<gco::face>(block, sol->faceid[k], GCO_FACE);
      if (!f) continue;
      gco_slot* surf = live_slot(block, f->surfid, 0);
      gco::generator* g = nullptr;
      if (surf && surf->header->type == GCO_SREVOLUTION)
        g = static_cast<gco::srevolution*>(surf->record)->curve;
      else if (surf && surf->header->type == GCO_TCYLINDER)
        g = static_cast<gco::tcylinder*>(surf->record)->curve;
      if (g && g->curve_type == GCO_PCURVE && g->curve) {
        gco::pcurve* pc = static_cast<gco::pcurve*>(g->curve);
        // The knots come first, because the weight repair refuses a curve that has none.
        if (pc->kind != 'n') make_knots_explicit(pc);
        fix_negative_weights(pc);
      }
      const int nuses = face_edge_use_count(f);
      for (int u = 0; u < nuses; ++u) {
        const int eid = f->edgeptr[u];
        if (eid <= 0) continue;
        gco::edge* e = record_of<gco::edge>(block, eid, GCO_EDGE);
        if (!e) continue;
        // An edge shared by two faces is met twice. If its curve became a string the first time,
        // the type test ends the second visit here.
        gco_slot* cs = live_slot(block, e->curvid, GCO_PCURVE);
        if (!cs) continue;
        gco::pcurve* pc = static_cast<gco::pcurve*>(cs->record);
        gco::string* line = nullptr;
        if (pcurve_to_line(pc, line_tol, &line) == 0 && line) {
          // The old curve is freed before the string takes its slot. The curve id stays the same,
          // so the edge needs no change.
          free_pcurve(&pc);
          cs->record = line;
          cs->header->type = GCO_STRING;
        } else if (pc->kind == 's' || pc->kind == 'z') {
          make_knots_explicit(pc);
        } else {
          fix_negative_weights(pc);
        }
      }
    }
  }
  return 0;
}

// Two passes for each solid. The first repairs the surfaces and poles of its faces, and the second
// cuts faces whose revolved conic spans more than half a turn and enters the pieces in the solid's
// shells. A failure at poles is a warning, whereas lack of memory ends the run with -1.
int fix_solid_ps(gco_block* block) {
  if (!block) return 0;
  const double plane_tol = 1e-6 / uf();
  // The pole and cut steps append entities to the block, and the loop over solids does not need to
  // visit those.
  const int start_count = block->count;
  for (int i = 0; i < start_count; ++i) {
    gco_slot* ss = live_slot(block, i, GCO_BSOLID);
    if (!ss) continue;
    int nf = bsolid_face_count(static_cast<gco::bsolid*>(ss->record));
    if (nf < 0) continue;
    for (int k = 0; k < nf; ++k) {
      gco::bsolid* sol = record_of<gco::bsolid>(block, i, GCO_BSOLID);
      const int fid = sol->faceid[k];
      gco::face* f = record_of<gco::face>(block, fid, GCO_FACE);
      if (!f) continue;
      const int sid = f->surfid;
      gco_slot* surf = live_slot(block, sid, 0);
      if (!surf) continue;
      // Done before the range and closure queries, so that they see the surface in its final form.
      if (surf->header->type == GCO_RSURFACE) convert_ruled(surf);
      int du = 0, dv = 0, cu = 0, cv = 0;
      double box[4] = {0, 0, 0, 0};
      get_surface_range_tol(block, sid, 1e-6, &du, &dv, box);
      // Vertex loops matter on a surface that is both closed in some direction and collapsed at
      // some side, as a sphere is.
      if (check_surface_closed(block, sid, &cu, &cv, box) == 0 && cu + cv > 0 && du + dv > 0) {
        // Splits at poles turn collapsed pieces into uses without edge geometry while on.
        degenerate_surface_split_mode = 1;
        const int rc = check_degenerate_vertex_loops(block, fid, cu, cv, du, dv);
        degenerate_surface_split_mode = 0;
        if (rc != 0) progress_warn("Unable to check degenerate surface id %d for vertex loop\n", sid);
      }
      // Looked up again because the pole repair may add entities and so move the slot array, which
      // would leave the earlier pointer stale.
      surf = live_slot(block, sid, GCO_PSURFACE);
      if (surf) {
        gco::psurface* ps = static_cast<gco::psurface*>(surf->record);
        gco::plane* pl = nullptr;
        // Two by two control points can still describe a twisted patch, so the tolerance decides
        // whether it becomes a plane.
        if (ps->ncols == 2 && ps->nrows == 2 && psurface_to_plane(ps, &pl, plane_tol) == 0 && pl) {
          free_psurface(&ps);
          surf->record = pl;
          surf->header->type = GCO_PLANE;
        }
      }
    }
    gco::bsolid* sol = record_of<gco::bsolid>(block, i, GCO_BSOLID);
    if (!sol) continue;
    // One list per shell, because faceid is a single array with the shells' faces one after
    // another. A new face has to be placed within the range of the shell it came from.
    std::vector<std::vector<int>> made(sol->nshells);
    int failures = 0, total = 0, pos = 0, last_cut = 0;
    for (int sh = 0; sh < sol->nshells; ++sh) {
      const int shell_faces = sol->nfaces[sh];
      for (int k = 0; k < shell_faces; ++k) {
        const int fid = sol->faceid[pos + k];
        gco::face* f = record_of<gco::face>(block, fid, GCO_FACE);
        if (!f) continue;
        gco::srevolution* sr = record_of<gco::srevolution>(block, f->surfid, GCO_SREVOLUTION);
        if (!sr || !sr->curve || sr->curve->curve_type != GCO_CONIC || !sr->curve->curve) continue;
        const gco::conic* c = static_cast<gco::conic*>(sr->curve->curve);
        // For this surface type the u parameter is the conic's angle. An arc from 0 to 2 pi is cut
        // at pi; an arc of exactly pi is left whole.
        if (!(c->end_angle - c->start_angle > M_PI)) continue;
        const size_t before = made[sh].size();
        last_cut = fid;
        const int cut = cut_face_u(block, fid, 0.5 * (c->start_angle + c->end_angle), &made[sh]);
        if (cut < 0) return -1;
        if (cut > 0) ++failures;
        total += static_cast<int>(made[sh].size() - before);
      }
      pos += shell_faces;
    }
    // Rebuilds the face list with each shell's new faces after its old ones. Shells {a, b, c} and
    // {d, e} with new faces {f} and {g, h} give a b c f d e g h, and the counts go from 3 and 2 to
    // 4 and 4. pos has reached the old total by now.
    if (total > 0) {
      int32_t* ids = new (std::nothrow) int32_t[pos + total];
      if (!ids) {
        progress_error("Memory allocation error in surface split process for face %d\n",
                       last_cut);
        return -1;
      }
      int w = 0, r = 0;
      for (int sh = 0; sh < sol->nshells; ++sh) {
        for (int k = 0; k < sol->nfaces[sh]; ++k) ids[w++] = sol->faceid[r++];
        for (int id : made[sh]) ids[w++] = id;
        // Raised after the copy loop, which still needs the old count as its bound.
        sol->nfaces[sh] += static_cast<int32_t>(made[sh].size());
      }
      delete[] sol->faceid;
      sol->faceid = ids;
    }
    if (failures > 0)
      progress_warn("There were %d failures processing faces in fix_solid_ps for solid %d\n",
                    failures, i);
  }
  return 0;
}

// Handles v first, then u. Surfaces without explicit knots are left alone, because the span tests
// read the knot arrays directly.
void remove_small_patches(gco::psurface* s, double tol) {
  if (!s || s->kind != 'n' || !s->rows || !s->uknots || !s->vknots) return;
  trim_small_ends(s, 0, tol);
  // Tested again because the trim in v may have changed the surface's arrays.
  if (s->kind == 'n' && s->rows && s->uknots && s->vknots) trim_small_ends(s, 1, tol);
}

// Form for a surface on its own, with no face to trim against: it moves ends lying near the axis
// onto it and does nothing else.
int snap_srev_generator_ends(gco::srevolution* s, double tol) {
  if (!s) return -1;
  double ends[6];
  bool on_axis = false;
  return snap_ends(s, tol, ends, &on_axis);
}

// First snaps generator ends to the axis. If neither end lies there but the chord between them
// passes the axis, the generator is trimmed to the u range of the face. Returns 0 also when the
// trim could not be done.
int fix_srev_generator_for_face(gco_block* block, int face_id, double tol) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  gco::srevolution* s = record_of<gco::srevolution>(block, f->surfid, GCO_SREVOLUTION);
  if (!s) return -1;
  double ends[6];
  bool on_axis = false;
  if (snap_ends(s, tol, ends, &on_axis) != 0) return -1;
  if (on_axis) return 0;
  double a[3], b[3], t = 0.0;
  if (!axis_line(s, a, b)) return 0;
  // The bounds are strict, so a closest point at or beyond an end of the chord does not lead to a
  // trim. Box entries 0 and 2 are the low and high u.
  if (chord_axis_crossing(ends, ends + 3, a, b, &t) && t > 0.0 && t < 1.0) {
    double box[4];
    if (get_face_uv_box(f, box) == 0) srev_trim_u(s, box[0], box[2]);
  }
  return 0;
}

// Grows the surface where the face reaches outside it, first along the generator (u), then in
// angle (v). Returns 1 when the surface was trimmed anew, 0 when it already covers the face, and
// -1 on failure.
int extend_srev_to_face(gco_block* block, int face_id) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  gco::srevolution* s = record_of<gco::srevolution>(block, f->surfid, GCO_SREVOLUTION);
  if (!s) return -1;
  double S[4], F[4];
  if (get_face_uv_box(f, F) != 0) return -1;
  srev_param_box(s, S);
  bool changed = false, closure_taken = false;
  int cu = 0, cv = 0;
  // The margin is a fraction of the face's own width, so a face 2 wide gets 1e-4. It keeps the
  // face's border off the very edge of the widened surface.
  double du = 5e-5 * (F[2] - F[0]), lo = 0, hi = 0;
  if (widen(S[0], S[2], F[0], F[2], du, &lo, &hi)) {
    bool set = true;
    const bool is_string = s->curve && s->curve->curve_type == GCO_STRING;
    if (!is_string) {
      // Closure is asked before the trim, since a generator cut to a new range may no longer be
      // closed. A string generator skips the question and takes the widened range as it is.
      srev_closed(s, &cu, &cv, S);
      closure_taken = true;
      if (cu) set = fit_period(S[2] - S[0], F[0], F[2], du, &lo, &hi);
    }
    if (set) {
      if (srev_trim_u(s, lo, hi) != 0) return -1;
      changed = true;
    }
  }
  if (!closure_taken) srev_closed(s, &cu, &cv, S);
  const double dv = 5e-5 * (F[3] - F[1]);
  double vlo = s->start_angle, vhi = s->end_angle;
  bool vset = false;
  if (widen(S[1], S[3], F[1], F[3], dv, &vlo, &vhi)) {
    vset = true;
    if (cv) vset = fit_period(S[3] - S[1], F[1], F[3], dv, &vlo, &vhi);
  }
  // widen writes its outputs even when it reports no change, so the surface's own angles are put
  // back.
  if (!vset) {
    vlo = s->start_angle;
    vhi = s->end_angle;
  }
  // A change in u alone also leads here, and the angles are then set again to their present
  // values.
  if (vset || changed) {
    srev_trim_v(s, vlo, vhi);
    return 1;
  }
  return 0;
}

// Same scheme as extend_srev_to_face, with the closed period respected in u. In v the range is
// simply widened, with no closure test. Returns 1 when changed, 0 when the surface covers the
// face, and -1 on failure.
int extend_tcyl_to_face(gco_block* block, int face_id) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  gco::tcylinder* t = record_of<gco::tcylinder>(block, f->surfid, GCO_TCYLINDER);
  if (!t) return -1;
  double S[4], F[4];
  if (get_face_uv_box(f, F) != 0) return -1;
  tcyl_param_box(t, S);
  bool changed = false;
  const double du = 5e-5 * (F[2] - F[0]);
  double lo = 0, hi = 0;
  if (widen(S[0], S[2], F[0], F[2], du, &lo, &hi)) {
    int cu = 0, cv = 0;
    tcyl_closed(t, &cu, &cv, S);
    bool set = true;
    if (cu) set = fit_period(S[2] - S[0], F[0], F[2], du, &lo, &hi);
    if (set) {
      if (tcyl_trim_u(t, lo, hi) != 0) return -1;
      changed = true;
    }
  }
  const double dv = 5e-5 * (F[3] - F[1]);
  if (widen(S[1], S[3], F[1], F[3], dv, &lo, &hi)) {
    if (trim_tcylinder(t, lo, hi) != 0) return -1;
    changed = true;
  }
  return changed ? 1 : 0;
}

// Visits every slot, so it covers faces whether or not a solid lists them. A surface shared by
// several faces is widened for each in turn. The results of the single repairs are ignored, and
// the return value is 0.
int prepare_faces_for_ps(gco_block* block) {
  if (!block) return 0;
  const double tol = 0.001 / uf();
  for (int i = 0; i < block->count; ++i) {
    gco_slot* s = live_slot(block, i, 0);
    if (!s) continue;
    if (s->header->type == GCO_FACE) {
      gco::face* f = static_cast<gco::face*>(s->record);
      gco_slot* surf = live_slot(block, f->surfid, 0);
      if (surf) {
        if (surf->header->type == GCO_RSURFACE) convert_ruled(surf);
        const int type = surf->header->type;
        if (type == GCO_PSURFACE) {
          gco::psurface* ps = static_cast<gco::psurface*>(surf->record);
          if (ps->kind == 'n') {
            // remove_small_patches reports nothing, so a changed control point count is what shows
            // that it trimmed.
            const int nc = ps->ncols, nr = ps->nrows;
            remove_small_patches(ps, tol);
            if (ps->ncols != nc || ps->nrows != nr) {
              progress_info("Surface %s %d has been ",
                            translator_identity_record.source_id_label.c_str(), surf->id);
              progress_info("modified to avoid small patches\n");
            }
          }
        } else if (type == GCO_SREVOLUTION) {
          // The order matters: this step may trim the generator to the face, and the extension
          // then measures the range that results.
          fix_srev_generator_for_face(block, i, tol);
          extend_srev_to_face(block, i);
        } else if (type == GCO_TCYLINDER) {
          extend_tcyl_to_face(block, i);
        }
      }
    } else if (s->header->type == GCO_SREVOLUTION) {
      // Reaches surfaces of revolution that no face names. One already snapped through its face is
      // snapped to the same axis again.
      snap_srev_generator_ends(static_cast<gco::srevolution*>(s->record), tol);
    }
  }
  return 0;
}

// Runs the three steps in a fixed order and stops at the first that fails, keeping the changes
// made so far. Solids come before faces so that the faces created by cutting are also covered by
// the face step.
int prepare_block_for_parasolid(gco_block* block) {
  int rc = prepare_curves_for_ps(block);
  if (rc != 0) {
    progress_error("ERROR : while processing curves for Parasolid\n");
    return rc;
  }
  rc = fix_solid_ps(block);
  if (rc != 0) {
    progress_error("ERROR : while processing solids for Parasolid\n");
    return rc;
  }
  rc = prepare_faces_for_ps(block);
  if (rc != 0) {
    progress_error("ERROR : while processing faces for Parasolid\n");
    return rc;
  }
  return 0;
}
