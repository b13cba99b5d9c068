/*
 * Takes single faces through extraction, preparation and edge processing, and supplies exact
 * geometry to check the resulting meshes against. The records are caught by a hook: stage_face
 * points g_target at its output, installs capture_records as the overlap correction and removes
 * both afterwards. As that target is a global, only one face can be staged at a time.
 * Independently of this, geometry_of gives a fixture's surfaces in closed form, and
 * nearest_surface uses them to tell which one a set of points lies on.
 */
#include "brep/tests/support/grid_face_fixtures.h"

#include <algorithm>
#include <cmath>

#include "brep/facet/edge_processing.h"
#include "brep/facet/face_extraction.h"
#include "brep/facet/face_prep.h"
#include "brep/facet/overlapping_boundaries.h"

namespace gridfix {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Set only while stage_face runs edge processing; capture_records copies nothing when it is null.
staged_face* g_target = nullptr;

// Runs the default boundary correction, then keeps the records it leaves.
int capture_records(gco_block* block, std::vector<ogl_face_data>& faces,
                    std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  const int rc = correct_overlapping_boundaries(block, faces, edges, store);
  if (g_target != nullptr) {
    // These are copies, so clearing the grids below leaves the records that edge processing goes
    // on with untouched.
    g_target->faces = faces;
    g_target->edges = edges;
    for (ogl_face_data& f : g_target->faces) {
      f.nuvals = f.nvvals = 0;
      f.u_values.clear();
      f.v_values.clear();
    }
  }
  return rc;
}

closed_form plane(double x, double y, double z, double nx, double ny, double nz) {
  closed_form s;
  s.kind = 0;
  s.c[0] = x, s.c[1] = y, s.c[2] = z;
  s.n[0] = nx, s.n[1] = ny, s.n[2] = nz;
  return s;
}
closed_form round(int kind, double x, double y, double z, double r, double R = 0.0) {
  closed_form s;
  s.kind = kind;
  s.c[0] = x, s.c[1] = y, s.c[2] = z;
  s.r = r;
  s.R = R;
  return s;
}

}  // namespace

// The steps depend on each other: preparation works on the extracted solid, and edge processing on
// the prepared one.
std::string stage_face(gco_block* source, int face_id, staged_face* out) {
  out->work->b.aux = 6;
  if (extract_face_to_work_block(source, face_id, &out->work->b, &out->work_solid) != 0)
    return "extraction";
  if (prepare_faces_for_facetting(&out->work->b, out->work_solid) != 0) return "preparation";
  g_target = out;
  set_overlap_correction(capture_records);
  const int rc = process_solid_edges_ogl(&out->work->b, out->work_solid);
  // The hook and the target are taken down before rc is looked at, so a failed run does not leave
  // g_target pointing at the caller's object.
  set_overlap_correction(nullptr);
  g_target = nullptr;
  if (rc != 0) return "edge processing";
  if (out->faces.empty()) return "no face records";
  return "";
}

double closed_form_distance(const closed_form& s, const double* p) {
  const double d[3] = {p[0] - s.c[0], p[1] - s.c[1], p[2] - s.c[2]};
  const double rho = std::hypot(d[0], d[1]);
  switch (s.kind) {
    case 0: return std::fabs(d[0] * s.n[0] + d[1] * s.n[1] + d[2] * s.n[2]);
    case 1: return std::fabs(rho - s.r);
    case 2: return std::fabs(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - s.r);
    // On the cone rho = -d[2] tan(r), which makes the two terms cancel. With half angle 0.5 and a
    // point 1 below the apex, rho = 0.5463 and the sum is 0.4794 - 0.4794 = 0.
    case 3: return std::fabs(rho * std::cos(s.r) + d[2] * std::sin(s.r));  // below the apex
    // Works in the half plane through the z axis, where the tube is a circle of radius r about (R,
    // 0). For R = 3 and r = 0.8, a point with rho = 3.8 at centre height gives 0.
    case 4: return std::fabs(std::hypot(rho - s.R, d[2]) - s.r);
    default: return 1e300;
  }
}

// Only the part of the name before the first underscore counts, so variants of a solid share one
// geometry. An unknown name returns no surfaces and area 0. The dimensions repeat those of the
// fixtures and have to follow them.
fixture_geometry geometry_of(const std::string& name) {
  fixture_geometry g;
  const std::string base = name.substr(0, name.find('_') == std::string::npos ? name.size()
                                                                              : name.find('_'));
  if (base == "cube") {
    for (int a = 0; a < 3; ++a)
      for (double at : {0.0, 1.5}) {
        double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
        n[a] = 1.0;
        c[a] = at;
        g.surfaces.push_back(plane(c[0], c[1], c[2], n[0], n[1], n[2]));
      }
    g.area = 6 * 1.5 * 1.5;
  } else if (base == "cylinder") {
    const double r = 1.25, h = 2.5;
    g.surfaces = {round(1, 0.4, -0.3, 0.2, r), plane(0.4, -0.3, 0.2, 0, 0, 1),
                  plane(0.4, -0.3, 0.2 + h, 0, 0, 1)};
    g.least_radius = r;
    g.area = 2 * kPi * r * h + 2 * kPi * r * r;
  } else if (base == "sphere") {
    g.surfaces = {round(2, 0.5, 0.25, -0.5, 1.7)};
    g.singular = {0.5, 0.25, -0.5 - 1.7, 0.5, 0.25, -0.5 + 1.7};
    g.least_radius = 1.7;
    g.area = 4 * kPi * 1.7 * 1.7;
  } else if (base == "cone") {
    // The height follows from the base radius and half angle, 1.5 / tan(0.5) = 2.746, and puts the
    // apex at z = 0.3 + h.
    const double r = 1.5, a = 0.5, h = r / std::tan(a);
    g.surfaces = {round(3, 0.2, 0.1, 0.3 + h, a), plane(0.2, 0.1, 0.3, 0, 0, 1)};
    g.singular = {0.2, 0.1, 0.3 + h};
    g.least_radius = r;
    g.area = kPi * r * std::hypot(r, h) + kPi * r * r;
  } else if (base == "torus") {
    g.surfaces = {round(4, 0.1, 0.2, 0.3, 0.8, 3.0)};
    g.least_radius = 0.8;
    g.area = 4 * kPi * kPi * 3.0 * 0.8;
  } else if (base == "bored") {
    g.surfaces = {plane(0, 0, 0, 1, 0, 0), plane(4, 0, 0, 1, 0, 0), plane(0, 0, 0, 0, 1, 0),
                  plane(0, 4, 0, 0, 1, 0), plane(0, 0, 0, 0, 0, 1), plane(0, 0, 2, 0, 0, 1),
                  round(1, 2, 2, 0, 1.0)};
    g.least_radius = 1.0;
    // A 4 x 4 x 2 box with a through hole of radius 1: two faces less a disc each, four sides of
    // 8, and the bore wall 2 pi * 2, together 64 + 2 pi.
    g.area = 2 * (16 - kPi) + 4 * 4 * 2 + 2 * kPi * 2;
  }
  return g;
}

// Compares the surfaces by their farthest point, so one that merely touches some of the points
// does not win. Ties keep the lower index. No points gives index 0 and distance 0; no surfaces
// gives -1 and 1e300.
int nearest_surface(const fixture_geometry& g, const std::vector<double>& points, double* worst) {
  int best = -1;
  double best_worst = 1e300;
  for (std::size_t s = 0; s < g.surfaces.size(); ++s) {
    double w = 0.0;
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
      w = std::max(w, closed_form_distance(g.surfaces[s], &points[k]));
    if (w < best_worst) {
      best_worst = w;
      best = (int)s;
    }
  }
  *worst = best_worst;
  return best;
}

// Compares the full name, suffix included, and returns nullptr when none matches.
const solidfix::named_solid* fixture_named(const std::string& name) {
  for (const auto& s : solidfix::all_solid_fixtures())
    if (name == s.name) return &s;
  return nullptr;
}

ogl_face_data grid_face(const std::vector<double>& u, const std::vector<double>& v) {
  ogl_face_data f;
  f.nuvals = (int)u.size();
  f.nvvals = (int)v.size();
  f.u_values = u;
  f.v_values = v;
  f.nloops = 1;
  return f;
}

}  // namespace gridfix
