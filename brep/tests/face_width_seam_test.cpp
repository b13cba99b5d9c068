// Width findings on closed faces: a seam edge used twice and the collapsed uses at a pole or
// an apex bound no width of the face, so the spheres, cone and torus get no sliver width
// and no near approach of about 0, while a real sliver and a real narrow strip still do.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/thin_face.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FaceWidthSeam : public ::testing::TestWithParam<solidfix::named_solid> {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

std::vector<std::vector<double>> seam_attrs(gco_block* b, int id, int code) {
  std::vector<std::vector<double>> out;
  int index = -1;
  while (find_next_attribute(b, id, code, &index) == 0) {
    int n = 0;
    get_attribute_length(b, id, index, &n);
    std::vector<double> v(n);
    get_attr_doubles(b, id, index, &n, v.data());
    out.push_back(v);
  }
  return out;
}

class FaceWidthSeamBand : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

struct band {
  int face = -1, solid = -1;
};

// One face on the cylinder of radius r about z from z = 0 to z = h: the seam line at x = r,
// y = 0 used both ways between the two full circles, in an open solid.
band add_band(gco_block* b, double r, double h) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, top[3] = {0, 0, h};
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double p0[3] = {r, 0, 0}, p1[3] = {r, 0, h};
  const int s = facefix::add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, r, o, x, z));
  const int v0 = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p0, 0, 0, nullptr));
  const int v1 = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p1, 0, 0, nullptr));
  const double line[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
  const int c_seam = facefix::add_entity(
      b, GCO_STRING, 'g',
      create_string({gco::string_item{301, 2, line}, gco::string_item{304, 0, nullptr}}));
  const int c_low = facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, o, r, 0.0, 2 * kPi, id));
  const int c_up = facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, top, r, 0.0, 2 * kPi, id));
  auto edge = [&](int curve, int a, int c) {
    const int32_t faces[2] = {0, 0}, verts[2] = {a, c};
    return facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, faces, verts));
  };
  const int seam = edge(c_seam, v0, v1), upper = edge(c_up, v1, v1), lower = edge(c_low, v0, v0);
  gco::face* f = create_face(2100, 0, s, 1, 4, 1);
  f->nedges[0] = 4;
  const int uses[4] = {seam, upper, seam, lower}, dirs[4] = {1, 1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    f->edgeptr[k] = uses[k];
    f->direction[k] = dirs[k];
  }
  band out;
  out.face = facefix::add_entity(b, GCO_FACE, 'g', f);
  const int32_t nf[1] = {1}, fids[1] = {out.face};
  out.solid = facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, fids));
  f->solid = out.solid;
  for (int e : {seam, upper, lower}) {
    auto* er = static_cast<gco::edge*>(b->slots[e].record);
    er->nface = 1;
    er->faceid[0] = out.face;
    er->faceid[1] = -1;
  }
  const int32_t at0[2] = {seam, lower}, at1[2] = {seam, upper};
  for (int v : {v0, v1}) {
    auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
    vr->solid = out.solid;
    delete[] vr->edgelist;
    vr->ncurves = 2;
    vr->edgelist = new int32_t[2];
    for (int k = 0; k < 2; ++k) vr->edgelist[k] = (v == v0 ? at0 : at1)[k];
  }
  return out;
}

TEST_P(FaceWidthSeam, ClosedFacesHaveNoZeroWidth) {
  const solidfix::named_solid& ns = GetParam();
  facefix::fixture_block fb;
  const solidfix::solid_fixture fx = ns.build(&fb.b, ns.form);
  ASSERT_GE(fx.solid, 0);
  const double tol = 0.0025;
  ASSERT_EQ(check_viewer_tols(&fb.b, fx.solid, tol, tol, tol), 0);
  for (int f : fx.faces) {
    SCOPED_TRACE(f);
    for (const auto& v : seam_attrs(&fb.b, f, CHECK_FACE_SLIVER_WIDTH))
      ADD_FAILURE() << "sliver width " << v.at(0);
    for (const auto& v : seam_attrs(&fb.b, f, CHECK_FACE_MIN_WIDTH))
      ADD_FAILURE() << "min width " << v.at(2) << " curves " << v.at(0) << " " << v.at(1);
    for (const auto& v : seam_attrs(&fb.b, f, CHECK_FACE_SELF_INTERSECT))
      ADD_FAILURE() << "self intersect curves " << v.at(0) << " " << v.at(1);
    for (const auto& v : seam_attrs(&fb.b, f, CHECK_FACE_EDGE_EDGE_WIDTH))
      for (double w : v) EXPECT_GE(w, tol) << "edge-edge width";
  }
}

// Measured from a seam use, the sphere's other side is that seam's own second use: no width.
TEST_F(FaceWidthSeamBand, SphereMeasuredFromItsSeamIsNotThin) {
  for (solidfix::surface_form form : {solidfix::surface_form::analytic,
                                      solidfix::surface_form::srevolution,
                                      solidfix::surface_form::psurface}) {
    SCOPED_TRACE((int)form);
    facefix::fixture_block fb;
    const solidfix::solid_fixture fx = solidfix::add_sphere_solid(&fb.b, form);
    ASSERT_EQ(fx.faces.size(), 1u);
    const double tol = 0.0025;
    for (int start : {0, 2, -1}) {
      double w = -1.0;
      ASSERT_EQ(check_thin_face(&fb.b, fx.faces[0], start, tol, &w), 0) << start;
      EXPECT_DOUBLE_EQ(w, 2 * tol) << start;
    }
  }
}

// A cylinder band w high, its seam used both ways: the two circles w apart still make it a
// sliver of width w, and a band ten times the tolerance high is none.
TEST_F(FaceWidthSeamBand, NarrowBandAcrossItsSeamIsStillASliver) {
  const double tol = 0.0025;
  for (double w : {0.001, 0.025}) {
    SCOPED_TRACE(w);
    facefix::fixture_block fb;
    const band b = add_band(&fb.b, 2.0, w);
    ASSERT_EQ(check_viewer_tols(&fb.b, b.solid, tol, tol, tol), 0);
    const auto width = seam_attrs(&fb.b, b.face, CHECK_FACE_SLIVER_WIDTH);
    if (w < tol) {
      ASSERT_EQ(width.size(), 1u);
      EXPECT_NEAR(width[0].at(0), w, 1e-9);
    } else {
      EXPECT_TRUE(width.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllSolids, FaceWidthSeam, ::testing::ValuesIn(solidfix::all_solid_fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
