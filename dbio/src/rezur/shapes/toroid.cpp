/*
 * Builds a bend with circular sections, either one diameter throughout or running evenly from d1
 * to d2 with the angle, and appends it to a caller's block. create_tor_shape reads the keywords
 * and takes the bend from a radius and angle or, with no radius, from the arc of an NLINE. Equal
 * diameters become a pipe primitive converted to a B-rep. Unequal ones become two half surfaces
 * swept from a net of control points, closed by two end planes and sewn. Both routes fill a
 * scratch block, so the caller's block receives entities only at the append steps.
 */
#include "dbio/src/rezur/shapes/toroid.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "brep/shapes/pipe_brep.h"
#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "dbio/src/rezur/shapes/swept_control_points.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// v turned by a about the unit axis z (right-handed).
void turn(const double* v, const double* z, double a, double* out) {
  double zx[3];
  // The part of v along z is kept and the rest rotates, so z must have length 1. Since zx and zd
  // are computed before out is written, out may be v itself. Turning (1,0,0) by 90 degrees about
  // (0,0,1) gives (0,1,0).
  vec_cross(z, v, zx);
  const double zd = z[0] * v[0] + z[1] * v[1] + z[2] * v[2];
  for (int i = 0; i < 3; ++i)
    out[i] = std::cos(a) * v[i] + std::sin(a) * zx[i] + (1 - std::cos(a)) * zd * z[i];
}


// Owns the new[] arrays that eval_swept_circle_corners hands out, so every early return releases
// them. The null defaults make the destructor valid when that call fails and leaves them
// untouched. Do not copy it: two destructors would delete the same arrays.
struct net_arrays {
  double *tk = nullptr, *vk = nullptr, *patches = nullptr, *centres = nullptr;
  ~net_arrays() {
    delete[] tk;
    delete[] vk;
    delete[] patches;
    delete[] centres;
  }
};

}  // namespace

// O is the start of the centre line and C the bend centre; the frame has X from O towards C, Y
// against the travel and Z the unit bend axis. phi is in radians and must not be zero, as it
// divides the radius change. On success ids holds the slots of the two halves.
int build_toroidal_surfaces(gco_block* b, double d1, double d2, double R, double phi,
                            const double O[3], const double C[3], const double frame[9],
                            int ids[2]) {
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  // Breaks fine enough for the outermost circle of the surface, so every curve of the
  // sweep (centre line, direction and radius) keeps within the tolerance between them.
  std::vector<double> t;
  const double outer = R + std::fmax(d1, d2) / 2;
  // Equal radii and zero pitch reduce the spiral to a flat circle. With R = 100, d1 = 40 and d2 =
  // 20 its radius is 120. The same t then serves all three curves, giving them one knot vector.
  if (spiral_knot_angles(outer, outer, 0, 0, phi, 0.0001, &t) != 0 || t.size() < 2) {
    progress_error("Unable to obtain parameters for radius curve\n");
    return -1;
  }
  double oc[3], mX[3], mY[3];
  for (int i = 0; i < 3; ++i) {
    oc[i] = O[i] - C[i];
    mX[i] = -X[i];
    mY[i] = -Y[i];
  }
  auto turned = [&](const double* v, double a, double* p, double* d) {
    turn(v, Z, a, p);
    // For a vector turning about the unit axis Z, the derivative by angle is Z x p. It has to be
    // taken before C is added to p, because the cross product needs the vector from the axis.
    vec_cross(Z, p, d);
  };
  const double r0 = d1 / 2, r1 = d2 / 2;
  curve_owner P, T, Rl;
  P.pc = hermite_pcurve_on_angles(
      [&](double a, double* p, double* d) {
        turned(oc, a, p, d);
        for (int i = 0; i < 3; ++i) p[i] += C[i];
      },
      t);
  // The travel direction, -Y at the start, which has unit length when the frame does.
  T.pc = hermite_pcurve_on_angles([&](double a, double* p, double* d) { turned(mY, a, p, d); }, t);
  Rl.pc = hermite_pcurve_on_angles(
      [&](double a, double* p, double* d) {
        double u[3], du[3];
        turned(mX, a, u, du);
        // The length of R(v) is the section radius, linear in the angle, so the derivative needs
        // both product rule terms. For d1 = 40, d2 = 20 and a 90 degree bend, rho at 45 degrees is
        // 20 - 10 / 2 = 15.
        const double rho = r0 + (r1 - r0) * a / phi, drho = (r1 - r0) / phi;
        for (int i = 0; i < 3; ++i) {
          p[i] = rho * u[i];
          d[i] = drho * u[i] + rho * du[i];
        }
      },
      t);
  if (!P.pc || !T.pc || !Rl.pc) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // The whole turn at once, so both halves run the same way round and face out.
  const double range[2] = {0.0, 2 * kPi};
  int m = 0, n = 0;
  net_arrays w;
  // The radius curve also serves as the defining curve, so its knots set the v breakpoints.
  // Exactly four θ spans are required because the halves below are cut at fixed columns, 0 to 4
  // and 4 to 8.
  if (eval_swept_circle_corners(Rl.pc, P.pc, T.pc, Rl.pc, range, &m, &n, &w.tk, &w.vk, &w.patches,
                                &w.centres) != 0 ||
      m != 4) {
    progress_error("Unable to obtain derivatives for toroidal surfaces\n");
    return -1;
  }
  const int nrows = 3 * n + 1, ncols = 2 * m + 1;
  std::vector<std::vector<double>> rows((size_t)nrows, std::vector<double>((size_t)4 * ncols, 0));
  std::vector<double*> net;
  for (auto& r : rows) net.push_back(r.data());
  for (int j = 0; j <= n; ++j)
    for (int c = 0; c <= m; ++c) {
      // No patch starts on the last row or column, so those points come from the far corners of
      // the last patch. With n = 2, j = 2 and c = 4 select patch 1·4 + 3 = 7, corner 3, at offset
      // 7·72 + 54 = 558, and land in net row 6, column 8.
      const int jj = j < n ? j : n - 1, a = j < n ? 0 : 1;
      const int i = c < m ? c : m - 1, e = c < m ? 0 : 1;
      const double* s = w.patches + (size_t)(jj * m + i) * kSweptPatchDoubles + (2 * a + e) * 18;
      double* q = net[3 * j] + 8 * c;
      q[0] = s[0], q[1] = s[1], q[2] = s[2], q[3] = 1.0;
    }
  // The order of the three fills matters: edge points start from the corner points just stored,
  // and the inner points need the weights that the arc step gives the middle points of the
  // breakpoint rows.
  if (bezier_edge_points_from_tangents(net.data(), m, n, 1, w.vk, 2, w.patches) != 0) {
    progress_write("Error: Unable to calculate v-direction control points\n");
    return -1;
  }
  if (arc_middle_points_for_rows(net.data(), m, n, 3, w.centres, 0.0001) != 0) {
    progress_write("Error: Unable to calculate u-direction control points\n");
    return -1;
  }
  if (bezier_inner_points_from_twists(net.data(), 2, m, n, w.tk, w.vk, w.patches) != 0) {
    progress_write("Error: Unable to calculate patch internal control points\n");
    return -1;
  }
  const double q = kPi / 2;
  // Each half has two quadratic spans of a right angle, hence five points across. The second half
  // reuses 0 to π although it covers π to 2π of the sweep.
  const double uknots[6] = {0, 0, q, q, kPi, kPi};
  for (int half = 0; half < 2; ++half) {
    std::vector<double> pts((size_t)4 * 5 * nrows);
    double origin[3];
    // Column 4 ends the first half and begins the second, so both carry identical points along
    // that seam.
    const double* first = net[0] + 4 * (4 * half);
    for (int k = 0; k < 3; ++k) origin[k] = first[k] / first[3];
    for (int r = 0; r < nrows; ++r)
      for (int c = 0; c < 5; ++c) {
        const double* h = net[r] + 4 * (4 * half + c);
        double* o = &pts[4 * (5 * r + c)];
        // The net stores x·w, while the surface gets plain coordinates relative to its origin with
        // the weight beside them. For x·w = 14, w = 0.7 and an origin at 5, the result is 14 / 0.7
        // - 5 = 15.
        for (int k = 0; k < 3; ++k) o[k] = h[k] / h[3] - origin[k];
        o[3] = h[3];
      }
    gco::psurface* s = create_psurface(802, 2, 3, 5, nrows, pts.data(), 0.0, uknots, w.vk, origin,
                                       0, 0, 1, 0, 0, 128, 0);
    const int at = s ? put_shape_slot(b, b->count, GCO_PSURFACE, 'n', s) : -1;
    if (at < 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    ids[half] = at;
  }
  return 0;
}

int build_toroid_solid(gco_block* b, double d1, double d2, double R, double phi,
                       const double O[3], const double C[3], const double frame[9],
                       double unit_factor, bool* faces_left) {
  if (faces_left) *faces_left = false;
  if (!b || !O || !C || !frame) return -1;
  // Failures that pass through here empty b, so slot numbers gathered earlier are void afterwards.
  // faces_left stays false for them; only the sewing step can set it.
  auto fail = [&](const char* message) {
    progress_error("%s", message);
    free_gco_block(b);
    return -1;
  };
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  int sides[2];
  if (build_toroidal_surfaces(b, d1, d2, R, phi, O, C, frame, sides) != 0)
    return fail("Unable to construct the Toroidal surfaces\n");
  double oc[3], E[3], a[3], n[3], mX[3];
  for (int i = 0; i < 3; ++i) {
    oc[i] = O[i] - C[i];
    mX[i] = -X[i];
  }
  turn(oc, Z, phi, E);
  for (int i = 0; i < 3; ++i) {
    E[i] += C[i];
    // At the far end a points to the bend centre, and a x Z is the direction of travel there. The
    // start plane uses Y, against the travel, so both plane normals point out of the solid.
    a[i] = C[i] - E[i];
  }
  unit3(a);
  vec_cross(a, Z, n);
  unit3(n);
  int planes[2], next = b->count;
  planes[0] = next;
  if (put_shape_plane(b, &next, Y, O, mX, Z) != 0) return fail("Memory allocation error\n");
  // put_shape_plane moves next on, so the second slot number has to be read after the first call.
  planes[1] = next;
  if (put_shape_plane(b, &next, n, E, a, Z) != 0) return fail("Memory allocation error\n");
  b->count = next;
  const half_solid_messages say{"Unable to create Toroidal Faces\n",
                                "Unsupported edge curve type for Toroidal Face\n",
                                "Unable to create planar Faces for Toroid\n",
                                "Unable to create Solid for Toroid. Shape left as Faces.\n"};
  return sew_two_half_solid(b, sides, planes, unit_factor, say, faces_left);
}

namespace {

// The pipe primitive along the arc in slot 0 of work, turned into a B-rep in out.
int build_bend_pipe(gco_block* work, gco::conic* arc, double d1, double figure_units,
                    gco_block* out) {
  // The path below names the arc by slot number 0, so work must come in empty and the arc must be
  // stored first.
  if (put_shape_slot(work, work->count, GCO_CONIC, 'n', arc) != 0) return -1;
  gco::feature_info* fi = create_feature_info(-1);
  char text[64];
  std::snprintf(text, sizeof text, "%f", d1 / 2);
  const int32_t path[1] = {0};
  gco::ppipe* pp = fi ? create_ppipe(2600, fi, 1, path, d1 / 2, text, 0.0, "0.0",
                                     0.001 * figure_units)
                      : nullptr;
  if (fi) free_feature_info(&fi);
  gco::psol* ps = pp ? create_psol(2600, 7) : nullptr;
  if (!ps) {
    // No solid refers to pp yet, so it is freed by hand here.
    if (pp) free_ppipe(&pp);
    progress_error("Memory allocation error\n");
    return -1;
  }
  ps->prim = pp;
  const int at = put_shape_slot(work, work->count, GCO_PSOL, 'n', ps);
  if (at < 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  if (convert_pipe_to_brep(&work->slots[at], work, out) != 0) {
    progress_error("Error: Unable to create brep from gco id %d\n", at);
    return -1;
  }
  return 0;
}

}  // namespace

// Returns 0, or -1 on failure. On success origin is moved to the far end of the bend. An NLINE
// bend also replaces frame with the axes at its start, whereas a bend given by radius leaves the
// settled placement frame unturned.
int create_tor_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                     double frame[9], int nline_count, double figure_units) {
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  shape_axes ax = shape_axes_from_frame(frame);
  double d1 = 0, d2 = 0, R = 0, ang = 90;
  bool has_rad = false;
  for (const auto& [name, v] : shape_keyword_values(keywords)) {
    if (name == "d" || name == "d1") {
      d1 = v * scale;
    } else if (name == "d2") {
      d2 = v * scale;
    } else if (name == "rad") {
      R = v * scale;
      has_rad = true;
    } else if (name == "ang") {
      // Degrees, so the length scale is not applied. The value only counts together with rad,
      // since an NLINE bend replaces phi with the angle of its arc.
      ang = v;
    } else if (!take_placement_keyword(name, v, scale, ax, origin)) {
      progress_error("Error - Unrecognized keyword %s\n", name.c_str());
    }
  }
  settle_shape_placement(ax, frame, origin);
  // A single diameter therefore gives a uniform bend, which takes the pipe route.
  if (d2 == 0) d2 = d1;
  const bool pipe = std::fabs(d1 - d2) < 0.0001;
  double phi = ang * kPi / 180.0;
  int id = 0, layer = 0;
  double C[3], last[3], F[9];
  gco::conic* arc = nullptr;
  if (has_rad) {
    // The centre lies along the second frame axis, so the bend leaves along the first. With an
    // identity frame at 0, R = 100 and 90 degrees, C is (0,100,0) and the end is (100,100,0).
    for (int i = 0; i < 3; ++i) C[i] = origin[i] + R * frame[3 + i];
    // The builders' frame: X towards the bend centre, Y against the travel, Z the axis.
    for (int i = 0; i < 3; ++i) {
      F[i] = frame[3 + i];
      F[3 + i] = -frame[i];
      F[6 + i] = frame[6 + i];
    }
  } else {
    std::vector<double> p;
    if (nline_count < 1 || nline_first_section(block, p, &id, &layer) != 0) {
      report_missing_nline(nullptr);
      return -1;
    }
    arc = nline_arc(p, 0);
    if (!arc) return -1;
    phi = arc->end_angle - arc->start_angle;
    R = arc->hmajor;
    for (int i = 0; i < 3; ++i) {
      C[i] = 0;
      // The arc's vertex is in its own axes, which are the columns of orient, so it is rotated
      // into model space. The third column is the normal used for Zn below.
      for (int k = 0; k < 3; ++k) C[i] += arc->orient[i][k] * arc->vertex[k];
      origin[i] = p[i];
      last[i] = p[3 * (p.size() / 3 - 1) + i];
    }
    // X from the start towards the centre; Z the arc's own normal (the turn's sense at any
    // angle, also at half a turn and beyond); Y = Z x X, against the travel.
    double Xn[3] = {C[0] - origin[0], C[1] - origin[1], C[2] - origin[2]}, Yn[3];
    const double Zn[3] = {arc->orient[0][2], arc->orient[1][2], arc->orient[2][2]};
    unit3(Xn);
    vec_cross(Zn, Xn, Yn);
    for (int i = 0; i < 3; ++i) {
      frame[i] = F[i] = Xn[i];
      frame[3 + i] = F[3 + i] = Yn[i];
      frame[6 + i] = F[6 + i] = Zn[i];
    }
  }
  // A section that reaches the bend axis, or no bend, has no sound solid.
  if (!(d1 > 0 && d2 > 0 && R > 0 && phi > 0 && phi <= 2 * kPi + 1e-12 &&
        std::fmax(d1, d2) / 2 < R)) {
    // Negating the whole condition also catches NaN values. A diameter of 100 with R = 50 is
    // refused because 50 < 50 fails, while the 1e-12 slack admits a full turn despite rounding.
    progress_error("Error - Toroid values are not valid: D1 = %f, D2 = %f, RAD = %f, ANG = %f\n",
                   d1, d2, R, phi * 180.0 / kPi);
    if (arc) free_conic(&arc);
    return -1;
  }
  const double* Zb = F + 6;
  double oc[3], end[3];
  for (int i = 0; i < 3; ++i) oc[i] = origin[i] - C[i];
  turn(oc, Zb, phi, end);
  for (int i = 0; i < 3; ++i) end[i] += C[i];
  gco_block scratch;
  if (pipe) {
    if (!arc) {
      double pts[9], mid[3];
      // The middle point fixes which way round the arc runs: for 270 degrees it sits at 135, so
      // the arc takes the long way.
      turn(oc, Zb, phi / 2, mid);
      for (int i = 0; i < 3; ++i) {
        pts[i] = origin[i];
        pts[3 + i] = mid[i] + C[i];
        pts[6 + i] = end[i];
      }
      if (create_arc_3points(pts, &arc) != 0 || !arc) {
        progress_error("Error: Unable to create TOR centreline\n");
        return -1;
      }
    }
    gco_block work;
    const int rc = build_bend_pipe(&work, arc, d1, figure_units, &scratch);
    // The arc was handed to work, so this branch has no free_conic of its own. The result is
    // tested only after work is released, which covers both outcomes.
    free_gco_block(&work);
    if (rc != 0) {
      free_gco_block(&scratch);
      return -1;
    }
  } else {
    // C, R, phi and F already hold what the arc supplied.
    if (arc) free_conic(&arc);
    bool left = false;
    if (build_toroid_solid(&scratch, d1, d2, R, phi, origin, C, F, run_options.units_factor,
                           &left) != 0) {
      // When sewing fails but leaves faces, they are still appended, so the caller's block can
      // gain entities although the result is -1.
      if (left) append_shape_entities(&scratch, block, id, layer, true);
      free_gco_block(&scratch);
      progress_error("Error - Unable to build Toroid\n");
      return -1;
    }
  }
  const int appended = append_shape_entities(&scratch, block, id, layer, true);
  free_gco_block(&scratch);
  if (appended != 0) return -1;
  // A bend by radius ends at the computed point, an NLINE bend at the last point of its section as
  // read.
  for (int i = 0; i < 3; ++i) origin[i] = has_rad ? end[i] : last[i];
  if (!has_rad) progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}
