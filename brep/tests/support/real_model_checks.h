#pragma once
// The real-model checks: a shape imported by the test importer goes through uv curve
// generation, the topology check, facetting of every face and solid, solid validation and
// the check again; the figures come back for the caller to judge. The uv-curve check is
// defined with the sample-part test, the facetting checks in real_model_checks.cpp.

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

#include "gco/facet_services.h"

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
  double facet_rel = 1e-3;         // in: facet tolerance relative to the model's size
  int faces = 0, facetted = 0;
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

// Largest distance of points inside the face's triangles (d as facet_brep_face gives it)
// from the face's whole surface, measured several ways, the nearest foot counting.
double triangle_deviation(const TopoDS_Face& F, const face_facet_data& d);

}  // namespace realmodels
