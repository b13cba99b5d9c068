/*
 * Builds one wall layer of a pipe by carrying a cross-section frame along the centre line and
 * collecting surfaces, edge curves, vertex points and two end planes in a pipe_layer. The spline
 * way samples each piece, sets a circle section at each sample and interpolates the section
 * control points with a cubic. The analytic way revolves each straight or bend into two half
 * surfaces and takes the edges from them as iso curves. Both go piece by piece, the end half
 * circles of one piece starting the next, so the pieces must come in order along the pipe. Both
 * work on a local layer and replace the caller's only on success.
 */
#include "brep/shapes/pipe_sections.h"

#include <cmath>
#include <vector>

#include "brep/shapes/pipe_centre_line.h"
#include "brep/shapes/pipe_faces.h"
#include "brep/shapes/sweep_numerics.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/iso_curves.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The record pointers are stored untyped, so the type given must be the one the record was made
// with: the cast and the free routine both follow it. Null is skipped, which lets a half-filled
// layer be released, and a type not listed here is left alone. The caller's own pointer is not
// cleared.
void free_record(int type, void* r) {
  if (!r) return;
  switch (type) {
    case GCO_PSURFACE: { auto* p = static_cast<gco::psurface*>(r); free_psurface(&p); break; }
    case GCO_SREVOLUTION: { auto* p = static_cast<gco::srevolution*>(r); free_srevolution(&p); break; }
    case GCO_PCURVE: { auto* p = static_cast<gco::pcurve*>(r); free_pcurve(&p); break; }
    case GCO_CONIC: { auto* p = static_cast<gco::conic*>(r); free_conic(&p); break; }
    case GCO_STRING: { auto* p = static_cast<gco::string*>(r); free_string(&p); break; }
    default: break;
  }
}

// The section plane and half circles of the frame (P, u, v); false (nothing made) on failure.
bool make_section(const double P[3], double r, const double u[3], const double v[3],
                  gco::plane** plane, gco::pcurve* arcs[2]) {
  double n[3];
  // The normal is tested before anything is allocated, so parallel u and v leave nothing to clean
  // up.
  if (vec_unit_cross(u, v, n, 0.001) != 0) return false;
  // The plane constant is -n . P: with n = (0, 0, 1) and P = (0, 0, 5) it is -5, and n . P + d = 0
  // holds at the section centre.
  gco::plane* pl = create_plane(2500, n[0], n[1], n[2], -vec_dot(n, P), P, u, v);
  gco::pcurve* a0 = nullptr;
  gco::pcurve* a1 = nullptr;
  if (pl && arc_to_rational_pcurve(0.0, kPi, r, P, u, v, &a0) == 0 &&
      arc_to_rational_pcurve(kPi, 2.0 * kPi, r, P, u, v, &a1) == 0) {
    *plane = pl;
    // Outputs are written once all three records exist, so a caller never receives part of a
    // section.
    arcs[0] = a0;
    arcs[1] = a1;
    return true;
  }
  if (pl) free_plane(&pl);
  // The second half circle is made last, so when control comes here a1 has nothing to free.
  if (a0) free_pcurve(&a0);
  return false;
}

void print_rows(const double* m, int n) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) progress_error(" %f", m[i * n + j]);
    progress_error(" \n");
  }
}

// Start point of a pcurve (origin plus first control point) into out.
void pcurve_start(const gco::pcurve* pc, double* out) {
  // The stored control points are offsets from the curve's origin, so the first one alone is not a
  // model point. It is used without dividing by its weight.
  for (int c = 0; c < 3; ++c) out[c] = pc->origin[c] + pc->points[c];
}

}  // namespace

// The layer must be initialised, since its old pointers are read and freed. It is reset to a fresh
// pipe_layer at the end, so a second call finds nothing to release. pipe_layer has no destructor:
// a layer that goes out of scope without this call or a hand-over loses its records.
void free_pipe_layer(pipe_layer* layer) {
  if (!layer) return;
  for (void*& s : layer->surfaces) free_record(layer->surface_type, s);
  // Curves are freed each by its own type because an analytic layer can mix strings and conics.
  for (size_t i = 0; i < layer->curves.size(); ++i)
    free_record(i < layer->curve_types.size() ? layer->curve_types[i] : 0, layer->curves[i]);
  for (gco::plane*& p : layer->planes)
    if (p) free_plane(&p);
  *layer = pipe_layer{};
}

int pipe_start_section(const double point_tangent[6], double radius, double u[3], double v[3],
                       gco::plane** plane, gco::pcurve* arcs[2]) {
  if (!point_tangent || !u || !v || !plane || !arcs) return -1;
  const double* t = point_tangent + 3;
  // Crossing the tangent with the axis it leans on least keeps the product well away from zero.
  // The strict comparison keeps the earlier axis on a tie: t = (0, 0, 1) gives k = 0, then u = (0,
  // -1, 0), v = (1, 0, 0) and u x v = t.
  int k = 0;
  for (int c = 1; c < 3; ++c)
    if (std::fabs(t[c]) < std::fabs(t[k])) k = c;
  double e[3] = {0.0, 0.0, 0.0}, uu[3], vv[3];
  e[k] = 1.0;
  if (vec_unit_cross(e, t, uu, 0.001) != 0 || vec_unit_cross(t, uu, vv, 0.001) != 0) return -1;
  if (!make_section(point_tangent, radius, uu, vv, plane, arcs)) return -1;
  // u and v are copied out last, so a failed section leaves the caller's frame as it was.
  for (int c = 0; c < 3; ++c) {
    u[c] = uu[c];
    v[c] = vv[c];
  }
  return 0;
}

// Carries the frame on with little twist: (t x u) x t is u with its part along t removed, so the
// seam turns no more than the bend demands. From u = (1, 0, 0), a new t along (1, 0, 1) gives v' =
// (0, 1, 0) and u' along (1, 0, -1). Without this the half circles of neighbouring sections would
// start at unrelated angles and the surface would wring.
int pipe_next_section(const double point_tangent[6], double radius, double u[3], double v[3],
                      gco::plane** plane, gco::pcurve* arcs[2]) {
  if (!point_tangent || !u || !v || !plane || !arcs) return -1;
  const double* t = point_tangent + 3;
  double uu[3], vv[3];
  if (vec_unit_cross(t, u, vv, 0.001) == 0) {
    // With t along u there is nothing left of u to project, so v leads instead. For u = (1, 0, 0),
    // v = (0, 1, 0), t = (1, 0, 0) this gives u' = (0, 0, -1), and v' = v again.
    if (vec_unit_cross(vv, t, uu, 0.001) != 0) return -1;
  } else if (vec_unit_cross(v, t, uu, 0.001) != 0 || vec_unit_cross(t, uu, vv, 0.001) != 0) {
    return -1;
  }
  if (!make_section(point_tangent, radius, uu, vv, plane, arcs)) return -1;
  for (int c = 0; c < 3; ++c) {
    u[c] = uu[c];
    v[c] = vv[c];
  }
  return 0;
}

int pipe_interpolation_matrix(int n, const double* positions, int degree, const double* knots,
                              std::vector<double>* inverse) {
  if (n < degree + 1 || !positions || !knots || !inverse || degree < 1) return -1;
  std::vector<double> C(static_cast<size_t>(n) * n, 0.0), basis(degree + 1);
  // The end rows are plain unit rows because a curve clamped at both ends passes through its first
  // and last control points. No basis is evaluated there.
  C[0] = 1.0;
  C[static_cast<size_t>(n) * n - 1] = 1.0;
  // An inner row has at most degree + 1 nonzero entries, starting at column first. The range test
  // keeps them inside the row; without it the copy could spill into the next row or past the
  // matrix.
  for (int i = 1; i < n - 1; ++i) {
    int first = 0;
    if (eval_bspline_basis(n + degree - 1, degree, knots, positions[i], 0, basis.data(), &first) !=
            0 ||
        first < 0 || first + degree >= n)
      return -1;
    for (int j = 0; j <= degree; ++j) C[static_cast<size_t>(i) * n + first + j] = basis[j];
  }
  std::vector<double> inv(static_cast<size_t>(n) * n);
  if (invert_matrix(C.data(), n, inv.data()) != 0) {
    progress_error("Pipe primitive surface matrix inversion failed\n");
    progress_error("input mat\n");
    print_rows(C.data(), n);
    progress_error("output mat\n");
    return -1;
  }
  *inverse = std::move(inv);
  return 0;
}

int build_pipe_spline_surfaces(const gco::ppipe* pipe, double radius,
                               const std::vector<gco::pcurve*>& pieces, pipe_layer* layer) {
  // An empty list is refused here because the code below reads pts[0] for the first section.
  if (!pipe || !layer || pieces.empty()) return -1;
  const int m = static_cast<int>(pieces.size());
  std::vector<std::vector<double>> pos(m), pts(m);
  for (int k = 0; k < m; ++k) {
    int cnt = 0;
    // Four positions is the least a cubic can interpolate, and the knot vector below counts on it.
    if (pipe_piece_positions(pieces[k], pipe->tolerance, &cnt, &pos[k]) != 0 || cnt < 4) {
      progress_error("Error in evaluating pipe calculation positions\n");
      return -1;
    }
  }
  for (int k = 0; k < m; ++k) {
    // Each position takes six values, the point and then its tangent, so sample i starts at 6 * i.
    pts[k].resize(6 * pos[k].size());
    if (eval_nurbs_pcurve_tangents(pieces[k], static_cast<int>(pos[k].size()), pos[k].data(), 0,
                                   pts[k].data()) != 0) {
      progress_error("Error in evaluating pipe centre line points\n");
      return -1;
    }
  }
  pipe_layer L;
  L.surface_type = GCO_PSURFACE;
  // For m = 2 pieces there are 3 sections: 4 surfaces, 10 curves (2 at the start and 4 per piece)
  // and 18 vertex values (3 sections of 2 points).
  L.surfaces.assign(2 * m, nullptr);
  L.curves.assign(4 * m + 2, nullptr);
  L.curve_types.assign(4 * m + 2, GCO_PCURVE);
  L.vertices.assign(3 * (2 * m + 2), 0.0);
  double u[3], v[3];
  gco::pcurve* cur[2] = {nullptr, nullptr};
  // A failure here returns without a release because the layer holds no record yet.
  if (pipe_start_section(pts[0].data(), radius, u, v, &L.planes[0], cur) != 0) {
    progress_error("Error in calculating pipe starting plane\n");
    return -1;
  }
  // The layer owns the first half circles from here on; cur only borrows them as section 0 of the
  // coming piece.
  L.curves[0] = cur[0];
  L.curves[1] = cur[1];
  pcurve_start(cur[0], &L.vertices[0]);
  pcurve_start(cur[1], &L.vertices[3]);

  bool ok = true;
  for (int k = 0; k < m && ok; ++k) {
    const int N = static_cast<int>(pos[k].size());
    const double* O = pts[k].data();
    std::vector<double> t(N);
    // Positions are shifted to start at 0, so the knots, the matrix and the seam range 0..T share
    // one parameter.
    for (int i = 0; i < N; ++i) t[i] = pos[k][i] - pos[k][0];
    const double T = t[N - 1];
    // The second and the second last position are left out of the knots, which gives N + 2 values
    // for N control points of a cubic. For t = 0, 1, 2, 3, 4, 5 the knots are 0, 0, 0, 2, 3, 5, 5,
    // 5: eight for N = 6. With N = 4 there are no inner knots.
    std::vector<double> U = {0.0, 0.0, 0.0};
    for (int i = 2; i <= N - 3; ++i) U.push_back(t[i]);
    U.insert(U.end(), {T, T, T});
    // Sections 0 .. N - 1 of the piece; section 0 is the current one (not owned here).
    std::vector<gco::pcurve*> sec(2 * N, nullptr);
    sec[0] = cur[0];
    sec[1] = cur[1];
    gco::plane* last_plane = nullptr;
    // Starts at 1 because section 0 is the last section of the piece before, shared and not
    // rebuilt; u and v also run on across the piece boundary.
    for (int i = 1; i < N && ok; ++i) {
      gco::plane* pl = nullptr;
      if (pipe_next_section(&pts[k][6 * i], radius, u, v, &pl, &sec[2 * i]) != 0) {
        ok = false;
        break;
      }
      // A plane is kept just until the next one exists, so that the final section's plane can
      // become the end plane.
      if (last_plane) free_plane(&last_plane);
      last_plane = pl;
    }
    std::vector<double> M;
    if (ok && pipe_interpolation_matrix(N, t.data(), 3, U.data(), &M) != 0) ok = false;
    for (int h = 0; h < 2 && ok; ++h) {
      const gco::pcurve* a0 = sec[h];
      const int rows = a0->npoints;
      std::vector<double> net(static_cast<size_t>(rows) * N * 4), data(3 * N), row(3 * N);
      // Around the pipe the control points stand as they are; along it each column c of matching
      // points, one per section, is solved for its own cubic. Coordinates are taken relative to O,
      // which is then passed as the origin of the surface and of the seams.
      for (int c = 0; c < rows; ++c) {
        for (int j = 0; j < N; ++j) {
          const gco::pcurve* a = sec[2 * j + h];
          for (int q = 0; q < 3; ++q)
            data[3 * j + q] = a->origin[q] + a->points[4 * c + q] - O[q];
        }
        mat_mult_points(N, M.data(), data.data(), row.data());
        for (int j = 0; j < N; ++j) {
          double* dst = &net[(static_cast<size_t>(c) * N + j) * 4];
          for (int q = 0; q < 3; ++q) dst[q] = row[3 * j + q];
          // Weights are not interpolated: the sections are made the same way over the same angles,
          // so those of section 0, like its knots, serve the whole net.
          dst[3] = a0->points[4 * c + 3];
        }
      }
      gco::psurface* s = create_psurface(802, 3, a0->degree, N, rows, net.data(), 0.0, U.data(),
                                         a0->knots, O, 0, 0, 1, 0, 0, 0, 0);
      if (!s) {
        ok = false;
        break;
      }
      L.surfaces[2 * k + h] = s;
      // Half 0 runs from angle 0 to pi, so its first and last rows already give both seams. Half 1
      // has the same borders and adds none.
      if (h == 0) {
        const double ext[2] = {0.0, T};
        for (int side = 0; side < 2; ++side) {
          const double* src = &net[static_cast<size_t>(side == 0 ? 0 : rows - 1) * N * 4];
          gco::pcurve* seam = create_pcurve(702, 3, N, src, U.data(), O, 0, ext, 0, 0, 0, 0, 0);
          if (!seam) {
            ok = false;
            break;
          }
          L.curves[4 * k + 2 + side] = seam;
        }
      }
    }
    // Intermediate sections go; the last one becomes the end half circles of the piece.
    for (int i = 1; i < N - 1; ++i)
      for (int h = 0; h < 2; ++h)
        if (sec[2 * i + h]) free_pcurve(&sec[2 * i + h]);
    // Stored even after a failure, null or not, so that free_pipe_layer releases them with the
    // rest. For k = 0 they are curves 4 and 5.
    L.curves[4 * k + 4] = sec[2 * N - 2];
    L.curves[4 * k + 5] = sec[2 * N - 1];
    if (ok && sec[2 * N - 2] && sec[2 * N - 1]) {
      cur[0] = sec[2 * N - 2];
      cur[1] = sec[2 * N - 1];
      pcurve_start(cur[0], &L.vertices[3 * (2 * k + 2)]);
      pcurve_start(cur[1], &L.vertices[3 * (2 * k + 3)]);
    } else {
      ok = false;
    }
    // Just the last piece hands over its plane; for an earlier piece it is freed below.
    if (k == m - 1 && ok) {
      L.planes[1] = last_plane;
      last_plane = nullptr;
    }
    if (last_plane) free_plane(&last_plane);
  }
  if (!ok) {
    free_pipe_layer(&L);
    return -1;
  }
  // What the caller's layer held goes first, as the move would overwrite its pointers. L keeps
  // copies of the plane pointers, which does no harm as nothing releases L after this.
  free_pipe_layer(layer);
  *layer = std::move(L);
  return 0;
}

namespace {

// Point and tangent at both ends of a centre-line curve: a string by its first segment.
int curve_ends(gco_block* block, int id, double out[12]) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record) return -1;
  if (s->header->type == GCO_STRING) {
    const auto* str = static_cast<const gco::string*>(s->record);
    if (str->nsections < 1 || !str->sections || str->sections[0].npoints < 2) return -1;
    const double* p = str->sections[0].points;
    for (int c = 0; c < 3; ++c) {
      out[c] = p[c];
      out[3 + c] = out[9 + c] = p[3 + c] - p[c];
      out[6 + c] = p[3 + c];
    }
    return 0;
  }
  const double t01[2] = {0.0, 1.0};
  return eval_gco_curve_tangents(block, id, 2, t01, 1, out);
}

int conic_end(const gco::conic* c, double param, double* out) {
  return eval_conic_points(c, 1, &param, 1, out);
}

}  // namespace

int build_pipe_analytic_surfaces(const gco::ppipe* pipe, double radius, int n,
                                 const int32_t* ids, gco_block* block, pipe_layer* layer) {
  if (!pipe || !ids || !block || !layer || n < 1) return -1;
  // This pass also proves that each id has a slot with header and record, which is why the later
  // loops use the slots without testing them.
  std::vector<double> ends(12 * static_cast<size_t>(n));
  for (int k = 0; k < n; ++k)
    if (curve_ends(block, ids[k], &ends[12 * k]) != 0) {
      progress_error("Error in evaluating pipe centre line points\n");
      return -1;
    }
  pipe_layer L;
  L.surface_type = GCO_SREVOLUTION;
  L.surfaces.assign(2 * n, nullptr);
  L.curves.assign(4 * n + 2, nullptr);
  L.curve_types.assign(4 * n + 2, GCO_CONIC);
  L.vertices.assign(3 * (2 * n + 2), 0.0);
  // rho is the direction from the centre line to the seam at angle 0. Straight pieces start their
  // revolution from it, so it must follow the pipe from piece to piece.
  double rho[3];
  gco::conic* arcs[2] = {nullptr, nullptr};
  {
    gco_slot* s0 = gco_slot_at(block, ids[0]);
    const double* P0 = &ends[0];
    const double* t0 = &ends[3];
    // Stays -1 for a first curve that is neither string nor conic, which ends in the error below.
    int rc = -1;
    if (s0->header->type == GCO_STRING) {
      rc = pipe_start_frame_line(P0, t0, radius, rho, &L.planes[0], arcs);
    } else if (s0->header->type == GCO_CONIC) {
      const auto* c = static_cast<const gco::conic*>(s0->record);
      double C[3], X[3], Y[3], Z[3], w[3];
      mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, Z);
      // On a bend the seam direction points from the start of the pipe to the centre of the bend,
      // found by applying the conic's orientation to its stored vertex. With w = t0 x rho, the
      // product rho x w lies along the tangent.
      for (int q = 0; q < 3; ++q) rho[q] = C[q] - P0[q];
      if (vec_normalize(rho) == 0 && vec_unit_cross(t0, rho, w, 1e-6) == 0)
        rc = pipe_start_plane_and_circle(P0, radius, rho, w, &L.planes[0], arcs);
    }
    if (rc != 0) {
      progress_error("Error in calculating pipe starting plane\n");
      return -1;
    }
  }
  L.curves[0] = arcs[0];
  L.curves[1] = arcs[1];
  // Half 0 runs from angle 0 to pi, so its two ends are both vertex points of the section. The
  // statuses are joined with | so that either failure shows.
  int status = conic_end(arcs[0], 0.0, &L.vertices[0]) | conic_end(arcs[0], 1.0, &L.vertices[3]);
  gco::conic* cur[2] = {arcs[0], arcs[1]};
  for (int k = 0; k < n && status == 0; ++k) {
    gco_slot* s = gco_slot_at(block, ids[k]);
    const int type = s->header->type;
    gco::srevolution* sr[2] = {nullptr, nullptr};
    if (type == GCO_CONIC) {
      const auto* c = static_cast<const gco::conic*>(s->record);
      for (int h = 0; h < 2; ++h)
        if (create_pipe_arc_surface(c, cur[h], &sr[h]) != 0) status = -1;
    } else if (type == GCO_STRING) {
      // Only a straight string (one section of two points) revolves into a cylinder.
      const auto* line = static_cast<const gco::string*>(s->record);
      if (line->nsections != 1 || line->sections[0].npoints != 2) status = -1;
      for (int h = 0; h < 2 && status == 0; ++h)
        if (create_pipe_line_surface(line, rho, radius, h * kPi, (h + 1) * kPi, &sr[h]) != 0)
          status = -1;
    } else {
      status = -1;
    }
    // Stored before the status is looked at, so a surface made before a failure is released with
    // the layer.
    L.surfaces[2 * k] = sr[0];
    L.surfaces[2 * k + 1] = sr[1];
    // Seams: the generator's start swept (bend) or the generator at angle 0 (straight);
    // end half circles: the generator turned through the sweep, or its end swept.
    const int seam_dir = type == GCO_CONIC ? 1 : 2;
    // Direction 1 holds the place on the generator and direction 2 the rotation, hence 3 -
    // seam_dir for the crossing curve. Value 0 is the start of half h, at angle h pi, so each half
    // supplies one seam; value 1 is the end of the piece.
    const double end_value = 1.0;
    for (int h = 0; h < 2 && status == 0; ++h) {
      int st = 0, et = 0;
      void* seam = nullptr;
      void* end = nullptr;
      status = srev_iso_curve(sr[h], seam_dir, 0.0, 1, &st, &seam);
      if (status == 0) {
        L.curves[4 * k + 2 + h] = seam;
        L.curve_types[4 * k + 2 + h] = st;
        status = srev_iso_curve(sr[h], 3 - seam_dir, end_value, 1, &et, &end);
      }
      if (status == 0) {
        L.curves[4 * k + 4 + h] = end;
        L.curve_types[4 * k + 4 + h] = et;
        // The end curve becomes the next generator through a cast to conic, so another type must
        // stop the build. It is already stored with its real type and is freed by that.
        if (et != GCO_CONIC) status = -1;
      }
    }
    if (status != 0) {
      progress_error("Error in generation of pipe surfaces\n");
      break;
    }
    cur[0] = static_cast<gco::conic*>(L.curves[4 * k + 4]);
    cur[1] = static_cast<gco::conic*>(L.curves[4 * k + 5]);
    double* v0 = &L.vertices[3 * (2 * k + 2)];
    status = conic_end(cur[0], 0.0, v0) | conic_end(cur[0], 1.0, v0 + 3);
    // After a bend the old direction no longer fits, so rho is taken afresh from the vertex at
    // angle 0 and the centre-line end point of piece k.
    for (int q = 0; q < 3; ++q) rho[q] = v0[q] - ends[12 * k + 6 + q];
    if (status != 0 || vec_normalize(rho) != 0) {
      progress_error("Error in generation of pipe surfaces\n");
      status = -1;
    }
  }
  // Curve 4n is half 0 of the last section: for n = 3 it is 4 * 2 + 4 = 12. The first plane came
  // with the start section.
  if (status == 0 && plane_of_conic(static_cast<gco::conic*>(L.curves[4 * n]), &L.planes[1]) != 0)
    status = -1;
  if (status != 0) {
    free_pipe_layer(&L);
    return status;
  }
  free_pipe_layer(layer);
  *layer = std::move(L);
  return 0;
}
