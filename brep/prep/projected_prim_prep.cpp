// Projected primitive: tidying of the projection frame, repair of folded boundary ends,
// straightening of the face's boundaries, and the analysis of the face against the plane.

#include <cmath>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/prep/point_row_fit.h"
#include "brep/prep/projected_prim.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// One end of a control polygon: p0 the end point, p1 the next, p2 the one after.
void fix_fold(const double* p0, double* p1, const double* p2, const double V[3], double f,
              const char* warning, bool* moved) {
  double e1[3], e2[3], c[3], m[3];
  // m is the part of p2 - p0 perpendicular to V: the polygon's inward direction as seen along V.
  // It vanishes when p2 lies straight along V from p0, and the end is then left alone.
  vec_sub(p2, p0, e1);
  vec_sub(p1, p0, e2);
  vec_cross(V, e1, c);
  vec_cross(c, V, m);
  if (vec_normalize(m) != 0) return;
  // h1 and h2 tell how far p2 and p1 reach inward from the end. A negative h2 means p1 lies behind
  // p0, which is the fold.
  const double h1 = vec_dot(e1, m), h2 = vec_dot(e2, m);
  if (h2 >= 0) return;
  const double g = -h2;
  if (g < f && g < h1) {
    // Mirrors p1 through the end: with h2 = -0.02, h1 = 1 and f = 0.05 it moves 0.04 along m and
    // lands at +0.02. The test g < h1 keeps it short of p2.
    for (int i = 0; i < 3; ++i) p1[i] += 2 * g * m[i];
    *moved = true;
  } else if (g > f) {
    progress_warn("%s", warning);
    progress_warn("    %f %f %f\n", p1[0], p1[1], p1[2]);
  }
}

// Both ends of a polygon of n points given by pointer (n > 2).
void fix_polygon_folds(double* const* p, int n, const double V[3], double f, const char* warning,
                       bool* moved) {
  // The second call sees what the first one moved; with n = 3 both ends work on the same middle
  // point.
  fix_fold(p[0], p[1], p[2], V, f, warning, moved);
  fix_fold(p[n - 1], p[n - 2], p[n - 3], V, f, warning, moved);
}

// Returns pointers into the surface's own control points, so writing through them edits the
// surface. Sides 0 and 1 are the first and last row, 2 and 3 the first and last column, and each
// corner belongs to two sides.
std::vector<double*> surface_side(gco::psurface* s, int side) {
  std::vector<double*> p;
  if (side < 2) {
    const int r = side == 0 ? 0 : s->nrows - 1;
    for (int c = 0; c < s->ncols; ++c) p.push_back(s->rows[r] + 4 * c);
  } else {
    const int c = side == 2 ? 0 : s->ncols - 1;
    for (int r = 0; r < s->nrows; ++r) p.push_back(s->rows[r] + 4 * c);
  }
  return p;
}

// Snaps the points onto their point, line or plane within snap (tidy: axis tidy tolerance).
// Returns 1 when they were moved.
int straighten_points(const std::vector<double*>& p, double snap, double tidy) {
  const int n = static_cast<int>(p.size());
  if (n < 2) return 0;
  std::vector<double> xyz(3 * n), t(n), s(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) xyz[3 * i + j] = p[i][j];
  double O[3], D[3], Y[3] = {0, 0, 0};
  int far = 0;
  const int line = fit_point_row_line(xyz.data(), n, snap, O, D, t.data(), &far);
  // A negative result is handled as a row with no extent: the points after the first are put on O.
  if (line < 0) {
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < 3; ++j) p[i][j] = O[j];
    return 1;
  }
  bool planar = false;
  if (line == 0) {
    // The plane fit continues from the O, D, t and far of the line fit. If it fails too, the
    // points stay as they were.
    if (fit_point_row_plane(xyz.data(), n, snap, O, D, t.data(), far, Y, s.data()) != 1) return 0;
    planar = true;
    tidy_direction(Y, tidy);
  }
  // Points are rebuilt from their distances along the tidied axes, so a row nearly along a model
  // axis ends exactly along it. The fourth value of each point, its weight, is not touched.
  tidy_direction(D, tidy);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) p[i][j] = O[j] + t[i] * D[j] + (planar ? s[i] * Y[j] : 0.0);
  return 1;
}

// The points come without the curve's origin. Fold repair works on differences of points, so the
// offset does not matter there.
std::vector<double*> pcurve_points(gco::pcurve* pc) {
  std::vector<double*> p;
  for (int i = 0; i < pc->npoints; ++i) p.push_back(pc->points + 4 * i);
  return p;
}

bool surface_usable(const gco::psurface* s) {
  return s && s->rows && s->ncols > 0 && s->nrows > 0;
}

gco::face* face_at(gco_block* block, int face_id) {
  return gco_record_of<gco::face>(block, face_id, GCO_FACE);
}

// A factor of zero or less counts as 1. Tolerances are divided by the result, so with a factor of
// 1000 a tolerance of 0.01 becomes 1e-5.
double units() {
  return run_options.units_factor > 0 ? run_options.units_factor : 1.0;
}

}  // namespace

// Returns -1 and leaves v unchanged when all three components are below tol, since zeroing them
// would leave no direction.
int tidy_direction(double v[3], double tol) {
  int small = 0;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i]) < tol) ++small;
  if (small == 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i]) < tol) v[i] = 0.0;
  // Dropping components shortens a unit vector slightly, so its length is restored. A vector whose
  // length is not near 1 keeps its scale, which matters because projection distances are measured
  // in multiples of V.
  const double len = vec_norm(v);
  if (std::fabs(len - 1.0) < tol)
    for (int i = 0; i < 3; ++i) v[i] /= len;
  return 0;
}

void tidy_projection_vectors(gco::pproj* proj, double tol) {
  if (!proj) return;
  // The first three values of frame are the plane's origin, a position, and so are not tidied.
  tidy_direction(proj->direction, tol);
  tidy_direction(proj->frame + 3, tol);
  tidy_direction(proj->frame + 6, tol);
}

void fix_reentrant_surface_ends(gco::psurface* s, const double V[3], double f) {
  if (!surface_usable(s)) return;
  bool moved = false;
  static const char* warning = "Warning for project surface edge - reentrant at\n";
  for (int side = 0; side < 4; ++side) {
    const std::vector<double*> p = surface_side(s, side);
    if (p.size() > 2) fix_polygon_folds(p.data(), static_cast<int>(p.size()), V, f, warning, &moved);
  }
  // The cached data was derived from the old control points and must go once one of them has
  // moved.
  if (moved) free_psurface_iso_cache(&s->cache);
}

void fix_reentrant_edge_curve_ends(gco_block* block, const gco::face* face, const double V[3],
                                   double f) {
  const int nuses = face ? face_edge_use_count(face) : -1;
  for (int k = 0; k < nuses; ++k) {
    const auto* e = gco_record_of<gco::edge>(block, face->edgeptr[k], GCO_EDGE);
    auto* pc = e ? gco_record_of<gco::pcurve>(block, e->curvid, GCO_PCURVE) : nullptr;
    // The fold test reads three points from each end, so a two-point curve cannot be checked.
    if (!pc || !pc->points || pc->npoints <= 2) continue;
    bool moved = false;
    const std::vector<double*> p = pcurve_points(pc);
    fix_polygon_folds(p.data(), pc->npoints, V, f,
                      "Warning for project primitive edge curve - reentrant at\n", &moved);
    if (moved) free_pcurve_data(&pc->cache);
  }
}

int straighten_psurface_boundaries(gco::psurface* s, double snap_tol) {
  if (!surface_usable(s)) return 0;
  const double tidy = 1e-4 / units();
  int moved = 0;
  // The |= runs the call for all four sides whatever the earlier ones returned. Each side reads
  // corners already moved by the sides before it.
  for (int side = 0; side < 4; ++side) moved |= straighten_points(surface_side(s, side), snap_tol, tidy);
  if (moved) free_psurface_iso_cache(&s->cache);
  return 0;
}

int straighten_project_face_geometry(gco_block* block, int face_id) {
  const gco::face* f = face_at(block, face_id);
  if (!f) return 0;
  const double snap = 0.01 / units(), tidy = 1e-4 / units();
  if (auto* s = gco_record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE))
    straighten_psurface_boundaries(s, snap);
  const int nuses = face_edge_use_count(f);
  // Curves already handled, so that an edge used twice by the face has its curve straightened
  // once.
  std::vector<int> done;
  for (int k = 0; k < nuses; ++k) {
    const auto* e = gco_record_of<gco::edge>(block, f->edgeptr[k], GCO_EDGE);
    auto* pc = e ? gco_record_of<gco::pcurve>(block, e->curvid, GCO_PCURVE) : nullptr;
    if (!pc || !pc->points || pc->npoints < 2) continue;
    bool seen = false;
    for (int id : done) seen = seen || id == e->curvid;
    if (seen) continue;
    done.push_back(e->curvid);
    std::vector<double*> p = pcurve_points(pc);
    // A degenerate curve is left: collapsing it onto a point would lose the edge.
    std::vector<double> xyz(3 * pc->npoints), t(pc->npoints);
    for (int i = 0; i < pc->npoints; ++i)
      for (int j = 0; j < 3; ++j) xyz[3 * i + j] = p[i][j];
    double O[3], D[3];
    int far = 0;
    // This fit is run for its sign alone; straighten_points repeats it on the same points.
    if (fit_point_row_line(xyz.data(), pc->npoints, snap, O, D, t.data(), &far) < 0) continue;
    if (straighten_points(p, snap, tidy)) free_pcurve_data(&pc->cache);
  }
  return 0;
}

// Returns 1 as soon as a tested point is off the plane through Q, and 0 when none is found. N need
// not be a unit vector, so tol is compared with the distance times the length of N.
int edge_curve_in_plane(gco_block* block, int curve_id, const double Q[3], const double N[3],
                        double tol) {
  auto off = [&](const double* p) {
    double d[3];
    vec_sub(p, Q, d);
    return std::fabs(vec_dot(d, N)) > tol;
  };
  const int type = gco_slot_type(block, curve_id);
  if (type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(block->slots[curve_id].record);
    if (s->nsections < 1 || !s->sections) return 0;
    for (int i = 0; i < s->sections[0].npoints; ++i)
      if (off(s->sections[0].points + 3 * i)) return 1;
    return 0;
  }
  if (type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(block->slots[curve_id].record);
    // Tests control points rather than points on the curve. They are stored relative to the
    // origin, which has to be added before comparing with Q.
    for (int i = 0; pc->points && i < pc->npoints; ++i) {
      double p[3];
      vec_add(pc->points + 4 * i, pc->origin, p);
      if (off(p)) return 1;
    }
    return 0;
  }
  progress_error("Unsupported face edge curve for project");
  progress_error("- type %d\n", type < 0 ? 0 : type);
  return 0;
}

// Returns the number of edge uses, or -1. A count of 1 or more promises that edgeptr and direction
// exist and that each use names an edge, which analyse_projection relies on when it follows them
// untested.
int project_face_use_count(gco_block* block, int face_id) {
  const gco::face* f = face_at(block, face_id);
  const int n = f ? face_edge_use_count(f) : -1;
  if (n <= 0 || !f->edgeptr || !f->direction) {
    progress_error("Project primitive - face %d has no edge uses\n", face_id);
    return -1;
  }
  for (int k = 0; k < n; ++k) {
    if (!gco_record_of<gco::edge>(block, f->edgeptr[k], GCO_EDGE)) {
      progress_error("Project primitive - face %d edge use %d names no edge (%d)\n", face_id, k,
                     f->edgeptr[k]);
      return -1;
    }
  }
  return n;
}

// Flags hold n entries and positions 6 * n doubles: the n start corners of the uses, then their n
// projections. On success side is 1 when the plane lies along V from the face and -1 when it lies
// against V.
int analyse_projection(const gco::pproj* proj, gco_block* block, int* side_flags,
                       int* off_flags, double* positions, int* side) {
  if (!proj || !side_flags || !off_flags || !positions || !side) return -1;
  const double* V = proj->direction;
  const double* Q = proj->frame;
  double N[3];
  vec_cross(proj->frame + 3, proj->frame + 6, N);
  const double vn = vec_dot(V, N);
  // With unit vectors, 0.01 corresponds to about 0.6 degrees between V and the plane; below that
  // the projections would run far away.
  if (std::fabs(vn) < 0.01) {
    progress_error("Projection vector and plane are parallel\n");
    return -1;
  }
  const int n = project_face_use_count(block, proj->proj_ref);
  if (n < 0) return -1;
  gco::face* f = face_at(block, proj->proj_ref);
  // Trimming comes before the corner loop so that the plane test sees the trimmed points. The
  // trimmed curve may be a different record, so the slot is pointed at it again.
  for (int k = 0; k < n; ++k) {
    const auto* e = gco_record_of<gco::edge>(block, f->edgeptr[k], GCO_EDGE);
    auto* pc = gco_record_of<gco::pcurve>(block, e->curvid, GCO_PCURVE);
    if (pc && pc->trim_flag) {
      gco::pcurve* p = pc;
      trim_pcurve_to_extents(&p);
      block->slots[e->curvid].record = p;
    }
  }
  double tmax = 0.0;
  for (int k = 0; k < n; ++k) {
    const auto* e = gco_record_of<gco::edge>(block, f->edgeptr[k], GCO_EDGE);
    const int vid = f->direction[k] < 0 ? e->vertid[1] : e->vertid[0];
    const auto* v = gco_record_of<gco::vertex>(block, vid, GCO_VERTEX);
    if (!v) {
      progress_error("Project primitive - edge %d vertex %d is not a vertex\n", f->edgeptr[k], vid);
      return -1;
    }
    double d[3];
    vec_sub(v->org, Q, d);
    // Solves (P + t * V - Q) . N = 0. With N = (0, 0, 1), V = (0, 0, 2) and a corner 6 above the
    // plane, t = -6 / 2 = -3, and P - 3 * V has height 0.
    const double t = -vec_dot(d, N) / vn;
    double* P = positions + 3 * k;
    double* R = positions + 3 * (n + k);
    for (int j = 0; j < 3; ++j) P[j] = v->org[j];
    // A corner in the plane is its own projection and gets no vertical edge. Its use may still
    // bulge out of the plane, so the curve decides the side flag; scaling the tolerance by |vn|
    // makes that the same 1e-4 limit as on t.
    if (std::fabs(t) < 1e-4) {
      off_flags[k] = 0;
      for (int j = 0; j < 3; ++j) R[j] = P[j];
      side_flags[k] = edge_curve_in_plane(block, e->curvid, Q, N, 1e-4 * std::fabs(vn));
      continue;
    }
    side_flags[k] = off_flags[k] = 1;
    for (int j = 0; j < 3; ++j) R[j] = P[j] + t * V[j];
    // Corners on both sides of the plane would make the solid pass through itself, so each t must
    // have the sign of those before it.
    if (tmax != 0.0 && (t > 0) != (tmax > 0)) {
      progress_error("Projection direction altered sides - invalid projection\n");
      return -1;
    }
    if (std::fabs(t) > std::fabs(tmax)) tmax = t;
  }
  // A use whose end corner leaves the plane needs the side face that its vertical edge
  // bounds, even when its curve's own points stay within the tolerance.
  for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d)
    for (int i = 0; i < f->nedges[d]; ++i)
      if (off_flags[first + (i + 1) % f->nedges[d]]) side_flags[first + i] = 1;
  // With every corner in the plane, as for a dome standing on it, the corners cannot tell the
  // side. The middle of the face's uv box is measured instead.
  if (std::fabs(tmax) < 1e-4) {
    double box[4], uv[2], p[3];
    if (get_face_uv_box(f, box) != 0) return -1;
    uv[0] = 0.5 * (box[0] + box[2]);
    uv[1] = 0.5 * (box[1] + box[3]);
    if (eval_surface_points(block, f->surfid, 1, uv, p) != 0) return -1;
    double d[3];
    vec_sub(p, Q, d);
    tmax = -vec_dot(d, N) / vn;
    // A face lying in the plane would give a solid of no thickness.
    if (std::fabs(tmax) < 1e-4) {
      progress_error("Project primitive - face %d lies in the projection plane\n",
                     proj->proj_ref);
      return -1;
    }
  }
  *side = tmax > 0 ? 1 : -1;
  return 0;
}

// Slot 0 is the solid, slots 1 to 4 the top and bottom surfaces and faces, then 2 * S for side
// faces, 2 * (n + S + W) for edges with their curves and n + W for vertices. A four-sided face
// clear of the plane has n = S = W = 4 and needs 45.
int project_scratch_slot_count(int n, int S, int W) { return 3 * n + 4 * S + 3 * W + 5; }
