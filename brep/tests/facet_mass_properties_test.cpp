// Facetted mass properties: the triangle sums on hand-made closed meshes against closed
// forms (a cube, a corner tetrahedron, far from the origin, turned inside out, flat); whole
// solids facetted at two tolerances against their closed forms, a cube far from the origin,
// and the refusals: a face that cannot be facetted, a solid that encloses nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/facet/edge_processing.h"
#include "brep/facet/facet_work.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "geometry/transforms/gco_transform.h"
#include "geometry/transforms/transform_brep_solid.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"
#include "support/straight_pipe.h"

namespace {

// A record of the given points and triangles (each {3, a, b, c}).
face_facet_data mesh_record(const std::vector<double>& pts, const std::vector<std::vector<int>>& tris) {
  face_facet_data d;
  d.npts = static_cast<int>(pts.size() / 3);
  d.point_capacity = d.npts;
  d.points = pts;
  d.uv.assign(2 * pts.size() / 3, 0.0);
  for (const auto& t : tris) {
    facet f;
    f.nloops = 1;
    f.loops = {3, t[0], t[1], t[2]};
    d.facets.push_back(f);
  }
  d.nfacets = static_cast<int>(tris.size());
  d.facet_capacity = d.nfacets;
  return d;
}

// The cube [0, a]^3 moved by o, its triangles outward, split into two records (three faces
// each) so that the sums run over more than one record.
std::vector<face_facet_data> cube_records(double a, const double o[3]) {
  std::vector<double> p;
  for (int v = 0; v < 8; ++v) {
    p.push_back(o[0] + a * (v & 1));
    p.push_back(o[1] + a * (v >> 1 & 1));
    p.push_back(o[2] + a * (v >> 2 & 1));
  }
  // Quads counter-clockwise seen from outside.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<std::vector<int>> first, second;
  for (int q = 0; q < 6; ++q) {
    auto& t = q < 3 ? first : second;
    t.push_back({quads[q][0], quads[q][1], quads[q][2]});
    t.push_back({quads[q][0], quads[q][2], quads[q][3]});
  }
  return {mesh_record(p, first), mesh_record(p, second)};
}

}  // namespace

TEST(FacetMassSums, SubexpressionsAreTheCornerSums) {
  const double rows[][3] = {{0, 0, 0}, {1, 2, 3}, {-1.5, 0.25, 4}, {1e6, 1e6 + 1, 1e6 - 2}};
  for (const auto& w : rows) {
    double f1 = 0, f2 = 0;
    mass_subexpressions(w[0], w[1], w[2], &f1, &f2);
    EXPECT_DOUBLE_EQ(f1, w[0] + w[1] + w[2]);
    const double squares = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    const double products = w[0] * w[1] + w[0] * w[2] + w[1] * w[2];
    EXPECT_NEAR(f2, squares + products, 1e-15 * (squares + std::fabs(products)) + 1e-300);
  }
}

TEST(FacetMassSums, CubeVolumeAreaCentroidWhereverItLies) {
  const double offsets[][3] = {{0, 0, 0}, {-3, 2, 7.5}, {1000, -200, 5}};
  for (double a : {1.0, 2.5})
    for (const auto& o : offsets) {
      facet_mass_props p;
      ASSERT_EQ(facet_mass_properties(cube_records(a, o), &p), 0);
      const double tol = 1e-10 * (1 + std::fabs(o[0]) + std::fabs(o[1]) + std::fabs(o[2]));
      EXPECT_NEAR(p.volume, a * a * a, tol * a * a * a);
      EXPECT_NEAR(p.area, 6 * a * a, 1e-12 * a * a);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.centroid[k], o[k] + a / 2, tol);
    }
}

TEST(FacetMassSums, TetrahedronAndInsideOut) {
  const std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<std::vector<int>> out = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  facet_mass_props p;
  ASSERT_EQ(facet_mass_properties({mesh_record(pts, out)}, &p), 0);
  EXPECT_NEAR(p.volume, 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(p.area, 1.5 + std::sqrt(3.0) / 2.0, 1e-15);
  for (double c : p.centroid) EXPECT_NEAR(c, 0.25, 1e-15);
  // Reversed triangles: the volume changes sign, the centroid stays.
  std::vector<std::vector<int>> in;
  for (const auto& t : out) in.push_back({t[0], t[2], t[1]});
  ASSERT_EQ(facet_mass_properties({mesh_record(pts, in)}, &p), 0);
  EXPECT_NEAR(p.volume, -1.0 / 6.0, 1e-15);
  for (double c : p.centroid) EXPECT_NEAR(c, 0.25, 1e-15);
}

// A facet naming a point outside its record is passed over; a flat mesh encloses nothing.
TEST(FacetMassSums, BadIndicesSkippedAndFlatMeshHasNoCentroid) {
  const double o[3] = {0, 0, 0};
  std::vector<face_facet_data> r = cube_records(1.0, o);
  facet bad;
  bad.nloops = 1;
  bad.loops = {3, 0, 1, 8};
  facet shortloop;
  shortloop.nloops = 1;
  shortloop.loops = {3, 0};
  r[0].facets.push_back(bad);
  r[0].facets.push_back(shortloop);
  r[0].nfacets += 2;
  r[0].facet_capacity += 2;
  facet_mass_props p;
  ASSERT_EQ(facet_mass_properties(r, &p), 0);
  EXPECT_NEAR(p.volume, 1.0, 1e-12);
  EXPECT_NEAR(p.area, 6.0, 1e-12);

  const std::vector<double> sq = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  ASSERT_EQ(facet_mass_properties({mesh_record(sq, {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}})}, &p), 0);
  EXPECT_EQ(p.volume, 0.0);
  EXPECT_NEAR(p.area, 2.0, 1e-15);
  EXPECT_TRUE(std::isnan(p.centroid[0]));
}

namespace {

constexpr double kPi = 3.14159265358979323846;

class FacetMassSolid : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
    install_layer_services();
  }
  void TearDown() override {
    set_overlap_correction(nullptr);
    reset_edge_processing_state();
    reset_options();
    reset_progress_log();
  }
};

// Area, centroid and least curvature radius of a fixture solid (its volume is listed with
// it); the cone's apex has no least radius, its base circle bounds the error of the rest.
struct solid_facts {
  double area = 0.0, radius = 1e9;
  double centroid[3] = {0.0, 0.0, 0.0};
};

solid_facts facts_of(const std::string& name) {
  solid_facts f;
  auto set_c = [&f](double x, double y, double z) {
    f.centroid[0] = x;
    f.centroid[1] = y;
    f.centroid[2] = z;
  };
  if (name.rfind("cube", 0) == 0) {
    f.area = 6 * 1.5 * 1.5;
    set_c(0.75, 0.75, 0.75);
  } else if (name.rfind("cylinder", 0) == 0) {
    f.area = 2 * kPi * 1.25 * 2.5 + 2 * kPi * 1.25 * 1.25;
    f.radius = 1.25;
    set_c(0.4, -0.3, 0.2 + 1.25);
  } else if (name.rfind("sphere", 0) == 0) {
    f.area = 4 * kPi * 1.7 * 1.7;
    f.radius = 1.7;
    set_c(0.5, 0.25, -0.5);
  } else if (name.rfind("cone", 0) == 0) {
    const double h = 1.5 / std::tan(0.5);
    f.area = kPi * 1.5 * std::sqrt(1.5 * 1.5 + h * h) + kPi * 1.5 * 1.5;
    f.radius = 1.5;
    set_c(0.2, 0.1, 0.3 + h / 4);
  } else if (name.rfind("torus", 0) == 0) {
    f.area = 4 * kPi * kPi * 3.0 * 0.8;
    f.radius = 0.8;
    set_c(0.1, 0.2, 0.3);
  } else if (name.rfind("bored_block", 0) == 0) {
    f.area = 64 + 2 * kPi;
    f.radius = 1.0;
    set_c(2, 2, 1);
  }
  return f;
}

void expect_mass_properties(gco_block* b, int solid, double tol, double volume, const solid_facts& f,
                            double slack, const std::string& what) {
  facet_mass_props p;
  ASSERT_EQ(facetted_mass_properties(b, solid, &p), 0) << what;
  EXPECT_NEAR(p.volume, volume, f.area * slack * tol) << what;
  EXPECT_NEAR(p.area, f.area, 2 * tol / f.radius * f.area) << what;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.centroid[k], f.centroid[k], tol) << what << " axis " << k;
}

// After the edges are processed, every surface of revolution of the work block loses its
// generator: the face's grid, built later, cannot be made.
int break_srev_generators(gco_block* block, std::vector<ogl_face_data>& faces,
                          std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  const int rc = correct_overlapping_boundaries(block, faces, edges, store);
  for (const ogl_face_data& f : faces) {
    gco_slot* s = gco_slot_at(block, f.surface);
    if (s && s->header && s->header->type == GCO_SREVOLUTION && s->record)
      free_generator(&static_cast<gco::srevolution*>(s->record)->curve);
  }
  return rc;
}

}  // namespace

// Every fixture solid and a pipe at two tolerances; the fixtures lie away from the origin,
// so the centroids test the shift and its return.
TEST_F(FacetMassSolid, FixtureSolidsAndAPipeAgainstClosedForms) {
  for (double tol : {0.1, 0.01}) {
    for (const auto& s : solidfix::all_solid_fixtures()) {
      reset_options();
      brep_options.surface_facet_tol = tol;
      facefix::fixture_block fb;
      const solidfix::solid_fixture sf = s.build(&fb.b, s.form);
      ASSERT_GE(sf.solid, 0) << s.name;
      expect_mass_properties(&fb.b, sf.solid, tol, s.volume, facts_of(s.name),
                             1.0,
                             std::string(s.name) + " tol " + std::to_string(tol));
    }
    reset_options();
    brep_options.surface_facet_tol = tol;
    facefix::fixture_block pipe;
    ASSERT_EQ(pipefix::build_straight_pipe(&pipe.b), 0);
    solid_facts f;
    f.area = 5.5 * kPi;
    f.radius = 0.5;
    f.centroid[0] = 1 + 0.6 * 2.5;
    f.centroid[1] = 2 + 0.8 * 2.5;
    f.centroid[2] = 3;
    expect_mass_properties(&pipe.b, 0, tol, kPi * 0.25 * 5, f, 1.0, "pipe tol " + std::to_string(tol));
  }
}

// The model is only read: the copy is moved, not the solid.
TEST_F(FacetMassSolid, CubeFarFromTheOriginGivesTheSameProperties) {
  brep_options.surface_facet_tol = 0.01;
  facefix::fixture_block near, far;
  const solidfix::solid_fixture a = solidfix::add_cube(&near.b, 1.0);
  const solidfix::solid_fixture b = solidfix::add_cube(&far.b, 1.0);
  gco_transform move;
  move.t[0] = 1e6;
  ASSERT_EQ(transform_brep_solid(&far.b, 0, move, b.solid), 0);
  facet_mass_props p, q;
  ASSERT_EQ(facetted_mass_properties(&near.b, a.solid, &p), 0);
  ASSERT_EQ(facetted_mass_properties(&far.b, b.solid, &q), 0);
  EXPECT_NEAR(p.volume, 1.0, 1e-12);
  EXPECT_NEAR(p.area, 6.0, 1e-12);
  EXPECT_NEAR(q.volume, p.volume, 1e-9);
  EXPECT_NEAR(q.area, p.area, 1e-9);
  EXPECT_NEAR(q.centroid[0], 1e6 + 0.5, 1e-9);
  EXPECT_NEAR(q.centroid[1], 0.5, 1e-9);
  EXPECT_NEAR(q.centroid[2], 0.5, 1e-9);
  // Facetting the copy left the model where it was.
  facet_mass_props again;
  ASSERT_EQ(facetted_mass_properties(&far.b, b.solid, &again), 0);
  EXPECT_EQ(again.centroid[0], q.centroid[0]);
}

// A face left out would give a smaller volume that looks plausible: the solid is refused.
TEST_F(FacetMassSolid, UnfacettedFaceFailsTheSolid) {
  brep_options.surface_facet_tol = 0.05;
  facefix::fixture_block fb;
  const solidfix::solid_fixture sf = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  set_overlap_correction(break_srev_generators);
  testlog::captured_log log;
  facet_mass_props p;
  p.volume = 123.0;
  EXPECT_EQ(facetted_mass_properties(&fb.b, sf.solid, &p), -1);
  EXPECT_EQ(p.volume, 123.0);
  EXPECT_NE(log.text().find("Error in processing face "), std::string::npos) << log.text();
  set_overlap_correction(nullptr);
  EXPECT_EQ(facetted_mass_properties(&fb.b, sf.solid, &p), 0);
  EXPECT_NEAR(p.volume, kPi * 1.25 * 1.25 * 2.5, 0.05 * facts_of("cylinder").area);
}

// A closed shell of one face twice, once each way, encloses nothing: no centroid is made up.
TEST_F(FacetMassSolid, SolidEnclosingNoVolumeIsRefused) {
  brep_options.surface_facet_tol = 0.05;
  facefix::fixture_block fb;
  const solidfix::solid_fixture sf = solidfix::add_sphere_solid(&fb.b, solidfix::surface_form::analytic);
  auto* sol = static_cast<gco::bsolid*>(fb.b.slots[sf.solid].record);
  ASSERT_EQ(bsolid_face_count(sol), 1);
  gco::face* f = static_cast<gco::face*>(fb.b.slots[sol->faceid[0]].record);
  gco::face* twin = copy_face(&f);
  ASSERT_NE(twin, nullptr);
  twin->dirn = -f->dirn;
  const int tid = facefix::add_entity(&fb.b, GCO_FACE, 'g', twin);
  const int32_t nfaces[1] = {2};
  const int32_t ids[2] = {sol->faceid[0], tid};
  gco::bsolid* both = create_bsolid(2400, sol->complet, 1, nfaces, ids);
  ASSERT_NE(both, nullptr);
  free_bsolid(&sol);
  fb.b.slots[sf.solid].record = both;
  facet_mass_props p;
  p.volume = 123.0;
  testlog::captured_log log;
  EXPECT_EQ(facetted_mass_properties(&fb.b, sf.solid, &p), -1);
  EXPECT_EQ(p.volume, 123.0);
  // Copied and both faces facetted: the refusal is the volume's.
  EXPECT_EQ(log.text().find("Error in processing face "), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Unable to copy"), std::string::npos) << log.text();
}

TEST_F(FacetMassSolid, SolidThatCannotBeCopiedIsRefused) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture sf = solidfix::add_cube(&fb.b, 1.0);
  testlog::captured_log log;
  facet_mass_props p;
  EXPECT_EQ(facetted_mass_properties(&fb.b, sf.faces[0], &p), -1);
  EXPECT_EQ(facetted_mass_properties(&fb.b, fb.b.count + 5, &p), -1);
  EXPECT_NE(log.text().find("Error: Unable to copy given Solid to lgco_block"), std::string::npos);
}
