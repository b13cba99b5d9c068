#pragma once
// Faces of the solid fixtures brought to the grid facetting stage the way the solid
// pipeline brings them: each face copied into a work block of its own, prepared, its edges
// processed, and the face and edge records taken as edge processing hands them on (grids
// cleared, as after reading the records back). Closed forms of the fixtures' surfaces for
// checking meshes. Test targets only.

#include <memory>
#include <string>
#include <vector>

#include "brep/facet/facet_work.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "gco/facet_services.h"

namespace gridfix {

// One face at the grid stage: its work block (owned), work solid and the records.
struct staged_face {
  std::unique_ptr<facefix::fixture_block> work = std::make_unique<facefix::fixture_block>();
  int work_solid = -1;
  std::vector<ogl_face_data> faces;
  std::vector<ogl_edge_data> edges;
};

// Stages face face_id of the source block (only read). Returns "" or the stage that failed.
std::string stage_face(gco_block* source, int face_id, staged_face* out);

// Exact surfaces of a fixture solid: the distance of a point to the nearest one the face
// lies on is checked by face_surface_distance. least_radius: the least curvature radius of
// the solid's curved faces (0 for the cube); area: the closed-form surface area.
struct closed_form {
  int kind = 0;  // 0 plane, 1 cylinder (axis z), 2 sphere, 3 cone (axis z, apex up), 4 torus
  double c[3] = {0.0, 0.0, 0.0};  // plane point, axis point, centre, apex, torus centre
  double n[3] = {0.0, 0.0, 1.0};  // plane normal
  double r = 0.0;                 // radius; cone half angle; torus minor radius
  double R = 0.0;                 // torus major radius
};
double closed_form_distance(const closed_form& s, const double* p);
struct fixture_geometry {
  std::vector<closed_form> surfaces;
  std::vector<double> singular;  // points without a surface normal (poles, apex), 3 each
  double least_radius = 0.0;
  double area = 0.0;
};
fixture_geometry geometry_of(const std::string& fixture_name);

// The surface of g that lies nearest to all points (3 doubles each): its index, and the
// largest distance of a point to it in *worst.
int nearest_surface(const fixture_geometry& g, const std::vector<double>& points, double* worst);

// The fixture with that name.
const solidfix::named_solid* fixture_named(const std::string& name);

// A one-loop face record whose grid lines are u and v (nothing else set).
ogl_face_data grid_face(const std::vector<double>& u, const std::vector<double>& v);

}  // namespace gridfix
