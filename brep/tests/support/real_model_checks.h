#pragma once
// The real-model checks: a shape imported by the test importer goes through uv curve
// generation, the topology check, facetting of every face and solid, solid validation and
// the check again; the figures come back for the caller to judge. The uv-curve check is
// defined with the sample-part test, the facetting checks in real_model_checks.cpp.

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <TopoDS_Edge.hxx>

#include <string>
#include <utility>
#include <vector>

#include "gco/facet_services.h"
#include "support/mesh_borders.h"

namespace realmodels {

// Largest relative error of a face's facetted area before check_facetting prints the face.
constexpr double kAreaRel = 0.01;

struct uv_figures {
  int faces = 0, made = 0, passed = 0;
  double worst = 0.0;  // largest distance of a uv curve's image from its edge
  double tol = 0.0;
};

struct facet_figures {
  bool measure_deviation = false;  // in: measure the deviation (costs a projection a point)
  bool measure_gaps = true;        // in: measure the mesh gaps along every shared edge
  double facet_rel = 1e-3;         // in: facet tolerance relative to the model's size
  // faces: those checked; a face of an invalid model that the library gives no area is
  // named in the log and counted in no_area_faces only.
  int faces = 0, facetted = 0, no_area_faces = 0;
  int status_before = 0, faults_before = 0, status_after = 0, faults_after = 0;
  std::string first_fault;  // first topology fault line, before or after validation
  int solids = 0, validated = 0;
  int bsolids = 0, volume_failed = 0;
  double volume = 0.0, occt_volume = 0.0, area = 0.0, occt_area = 0.0;
  int gap_edges = 0, gap_faults = 0;
  int zero_area_facets = 0;  // facets of facetted faces with no area (two points at one place)
  double widest_gap = 0.0;
  double deviation = 0.0;  // largest distance of a facet centroid or side middle from its face
  double worst_area_rel = 0.0;  // largest |facetted - exact| / exact area of a facetted face
  // Facetted faces whose facets leave out or add more area than a mesh within tol can (the
  // larger of kAreaRel of it and twice its boundary's length x tol), and those bounds summed;
  // a face of an invalid model the library gives no area counts when its facets pass the bound.
  int area_faults = 0;
  double area_bound = 0.0;
  double tol = 0.0;        // facet tolerance
};

// Uv curves of every face at 1e-5 of the model's size (plus the face's edge tolerance).
// Returns 0; -1 with the reason in *why when the import fails.
int check_uv_curves(const TopoDS_Shape& shape, uv_figures* out, std::string* why);

// Topology, facetting (at out->facet_rel of the model's size), mesh gaps, zero-area facets,
// deviation, volume, validation.
// Prints the sample-part test's lines under the name given. Returns 0; -1 with the reason.
int check_facetting(const TopoDS_Shape& shape, const std::string& name, facet_figures* out,
                    std::string* why);

// The mesh-gap check of check_facetting, one edge at a time. A face's border: the sides its
// mesh uses once, points within 1e-9 welded (a seam's two sides weld into one used twice).
using polyline_sides = std::vector<std::pair<meshfix::point3, meshfix::point3>>;
polyline_sides mesh_border(const face_facet_data& d);

struct edge_gap {
  double gap = 0.0;     // widest distance between the two faces' polylines along the edge
  double missed = 0.0;  // widest distance of an edge sample from either polyline
  double vertex = 0.0;  // widest distance of a vertex from either polyline's nearest point
};

// The two faces' polylines along edge e (borders a and b of the faces on either side, facet
// tolerance tol) and how far apart they lie; no polyline along the edge gives 1e300. Where
// a face's border has points near both vertices but no chain between them, those two points
// stand for its polyline (a mesh may drop an edge shorter than the tolerance).
edge_gap measure_edge_gap(const TopoDS_Edge& e, const polyline_sides& a, const polyline_sides& b,
                          double tol);

// Whether the figures make a gap fault at e.
bool edge_gap_fault(const edge_gap& g, const TopoDS_Edge& e, double tol);

// Largest distance of the face's facet side middles and centroids from its whole surface, less
// what its corners on edges lie off the surface (the edges' own distance there, carried
// linearly): check_facetting's deviation. tol: the facet tolerance.
double mesh_deviation(const TopoDS_Face& F, const face_facet_data& d, double tol);

// Largest distance of points inside the face's triangles (d as facet_brep_face gives it)
// from the face's whole surface, measured several ways, the nearest foot counting.
double triangle_deviation(const TopoDS_Face& F, const face_facet_data& d);

// The real-model checks of one face at rel of its size, in a fresh facetting run, as test
// expectations: every face facetted, within the tolerance of its surface, no mesh gap, no
// facet without area, its area within its bound of the library's.
void expect_face_facetted_within_tolerance(const TopoDS_Face& face, const std::string& name, double rel);

}  // namespace realmodels
