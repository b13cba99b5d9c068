// TOR round bends: a pipe B-rep along the bend for equal diameters, otherwise a toroidal
// transition of two swept half surfaces and two end planes, by keywords or along the NLINE.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/shapes/toroid.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "testsupport/test_support.h"

namespace {

// The bend: centre C, axis Z, start point O; section radius linear from r0 to r1.
struct bend {
  double C[3], Z[3], O[3], phi, r0, r1;
  // Centre-line point and unit tangent at angle a.
  void at(double a, double p[3], double t[3]) const {
    double v[3] = {O[0] - C[0], O[1] - C[1], O[2] - C[2]}, zv[3];
    zv[0] = Z[1] * v[2] - Z[2] * v[1];
    zv[1] = Z[2] * v[0] - Z[0] * v[2];
    zv[2] = Z[0] * v[1] - Z[1] * v[0];
    const double R = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) {
      p[i] = C[i] + std::cos(a) * v[i] + std::sin(a) * zv[i];
      t[i] = (-std::sin(a) * v[i] + std::cos(a) * zv[i]) / R;
    }
  }
  // Distance of x from the section circle at angle a (0 when on it), and its offset from the
  // section plane.
  void gap(const double* x, double a, double* radial, double* plane) const {
    double p[3], t[3], d[3];
    at(a, p, t);
    for (int i = 0; i < 3; ++i) d[i] = x[i] - p[i];
    *plane = d[0] * t[0] + d[1] * t[1] + d[2] * t[2];
    const double rho = r0 + (r1 - r0) * a / phi;
    *radial = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - rho;
  }
  // The bend angle of a point (its polar angle about the axis from O).
  double angle_of(const double* x) const {
    double v[3] = {O[0] - C[0], O[1] - C[1], O[2] - C[2]}, w[3], zv[3];
    for (int i = 0; i < 3; ++i) w[i] = x[i] - C[i];
    zv[0] = Z[1] * v[2] - Z[2] * v[1];
    zv[1] = Z[2] * v[0] - Z[0] * v[2];
    zv[2] = Z[0] * v[1] - Z[1] * v[0];
    double a = std::atan2(w[0] * zv[0] + w[1] * zv[1] + w[2] * zv[2],
                          w[0] * v[0] + w[1] * v[1] + w[2] * v[2]);
    if (a < -1e-9) a += 2 * M_PI;
    return a;
  }
};

class Toroid : public rezur_test::logged_block_test {
 protected:
  int tor(const char* keys, int nlines = 0, double unit = 1.0) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_tor_shape(&block_, k.data(), unit, place_.origin, place_.frame, nlines, 1.0);
  }
  void put_nline(const std::vector<double>& pts) {
    ASSERT_EQ(grow_gco_block(&block_, 5), 0);
    gco_slot& s = block_.slots[0];
    s.id = 77;
    s.header = create_entity_header(600, GCO_STRING, 9, 'm', 'y', 'y', 'n');
    s.record = create_string({gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()},
                              gco::string_item{304, 0, nullptr}});
    block_.count = 1;
  }
  // Vertices lie on the end sections; edge samples on a section circle at their own bend
  // angle (within tol: the sweep's tolerance) or on a line of the sweep's surface.
  void expect_on_bend(int from, const bend& b, double tol) {
    int on_ends = 0;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || !s.record) continue;
      if (s.header->type == GCO_VERTEX) {
        const double* x = static_cast<gco::vertex*>(s.record)->org;
        double r0, p0, r1, p1;
        b.gap(x, 0, &r0, &p0);
        b.gap(x, b.phi, &r1, &p1);
        const bool start = std::fabs(r0) < 1e-9 && std::fabs(p0) < 1e-9;
        const bool end = std::fabs(r1) < 1e-7 && std::fabs(p1) < 1e-7;
        EXPECT_TRUE(start || end) << x[0] << " " << x[1] << " " << x[2];
        ++on_ends;
      }
      if (s.header->type != GCO_EDGE) continue;
      double r[2];
      ASSERT_EQ(get_edge_param_range(&block_, i, r), 0);
      const int curve = static_cast<gco::edge*>(s.record)->curvid;
      for (int k = 0; k <= 16; ++k) {
        const double t = r[0] + (r[1] - r[0]) * k / 16.0;
        double p[3];
        ASSERT_EQ(eval_gco_curve(&block_, curve, 1, &t, 0, p), 0);
        double rad, pl;
        b.gap(p, b.angle_of(p), &rad, &pl);
        EXPECT_LT(std::fabs(rad), tol) << "edge " << i;
        EXPECT_LT(std::fabs(pl), tol) << "edge " << i;
      }
    }
    EXPECT_GE(on_ends, 2);
  }
  // Samples of every psurface: on the section circle of their bend angle.
  void expect_surface_sections(int from, const bend& b, double tol) {
    int surfaces = 0;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || s.header->type != GCO_PSURFACE || !s.record) continue;
      ++surfaces;
      auto* ps = static_cast<gco::psurface*>(s.record);
      const double v0 = ps->vknots[0], v1 = ps->vknots[ps->nrows + ps->degree_v - 2];
      for (int a = 0; a <= 12; ++a)
        for (int c = 0; c <= 24; ++c) {
          const double uv[2] = {M_PI * a / 12, v0 + (v1 - v0) * c / 24};
          double p[3], rad, pl;
          ASSERT_EQ(eval_psurface_points(ps, 1, uv, p), 0);
          b.gap(p, uv[1], &rad, &pl);  // v is the bend angle
          EXPECT_LT(std::fabs(rad), tol);
          EXPECT_LT(std::fabs(pl), tol);
        }
      EXPECT_NEAR(v0, 0.0, 1e-15);
      EXPECT_NEAR(v1, b.phi, 1e-12);
    }
    EXPECT_EQ(surfaces, 2);
  }
  void expect_sound(int solid, double size, double volume, double rel) {
    ASSERT_GT(block_.count, solid);
    ASSERT_EQ(block_.slots[solid].header->type, GCO_BSOLID);
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, size);
    EXPECT_EQ(r.topology, 0) << log();
    EXPECT_EQ(r.euler, 2);
    EXPECT_LT(r.uv_gap, 1e-5);
    EXPECT_EQ(r.inward_faces, 0);
    EXPECT_TRUE(r.converted) << r.why;
    EXPECT_TRUE(r.valid);
    EXPECT_NEAR(r.volume, volume, rel * volume);
  }
  shape_placement place_;
};

// Pappus slice by slice: pi rho(a)^2 R da.
double bend_volume(double R, double phi, double r0, double r1) {
  return M_PI * R * phi * (r0 * r0 + r0 * r1 + r1 * r1) / 3;
}

TEST_F(Toroid, PipeElbowByKeywords) {
  for (const char* keys : {"d=100,rad=300", "d=100,d2=100.00001,rad=300", "d=100,d2=0,rad=300"}) {
    SCOPED_TRACE(keys);
    free_gco_block(&block_);
    place_ = shape_placement();
    ASSERT_EQ(tor(keys), 0) << log();
    const bend b{{0, 300, 0}, {0, 0, 1}, {0, 0, 0}, M_PI / 2, 50, 50};
    expect_on_bend(0, b, 1e-7);
    EXPECT_NEAR(place_.origin[0], 300, 1e-9);
    EXPECT_NEAR(place_.origin[1], 300, 1e-9);
    EXPECT_NEAR(place_.origin[2], 0, 1e-9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(place_.frame[i], shape_placement().frame[i]);
    expect_sound(0, 100, bend_volume(300, M_PI / 2, 50, 50), 1e-6);
  }
}

TEST_F(Toroid, TransitionSectionsFollowTheBend) {
  // Keyword form, 120 degrees, an inch procedure file: d 4 is 101.6.
  ASSERT_EQ(tor("d=4,d2=2.4,rad=12,ang=120", 0, 25.4), 0) << log();
  const double R = 12 * 25.4, phi = 2 * M_PI / 3, r0 = 2 * 25.4, r1 = 1.2 * 25.4;
  const bend b{{0, R, 0}, {0, 0, 1}, {0, 0, 0}, phi, r0, r1};
  expect_surface_sections(0, b, 2e-4);
  expect_on_bend(0, b, 2e-4);
  EXPECT_NEAR(place_.origin[0], R * std::sin(phi), 1e-9);
  EXPECT_NEAR(place_.origin[1], R - R * std::cos(phi), 1e-9);
  expect_sound(0, 2 * r0, bend_volume(R, phi, r0, r1), 1e-5);
}

TEST_F(Toroid, FollowsTheNline) {
  // A quarter arc of radius 200 about (0, 200, 50) in the plane z = 50, as an NLINE of five
  // points; a transition from 80 to 40.
  std::vector<double> pts;
  for (int k = 0; k <= 4; ++k) {
    const double a = M_PI / 2 * k / 4;
    pts.insert(pts.end(), {200 * std::sin(a), 200 - 200 * std::cos(a), 50});
  }
  put_nline(pts);
  ASSERT_EQ(tor("d=80,d2=40", 1), 0) << log();
  const bend b{{0, 200, 50}, {0, 0, 1}, {0, 0, 50}, M_PI / 2, 40, 20};
  expect_surface_sections(1, b, 2e-4);
  expect_on_bend(1, b, 2e-4);
  // Frame: X towards the centre, Z the bend axis, Y against the travel; origin the last point.
  const double want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(place_.frame[i], want[i], 1e-9);
  EXPECT_NEAR(place_.origin[0], 200, 1e-9);
  EXPECT_NEAR(place_.origin[1], 200, 1e-9);
  for (int i = 1; i < block_.count; ++i)
    if (block_.slots[i].header && block_.slots[i].id >= 0) {
      EXPECT_EQ(block_.slots[i].id, 77);
      EXPECT_EQ(block_.slots[i].header->layer, 9);
    }
  expect_sound(1, 80, bend_volume(200, M_PI / 2, 40, 20), 1e-5);
  EXPECT_NE(log().find("NLINE Following procedural shape was generated\n"), std::string::npos);
}

TEST_F(Toroid, Refusals) {
  // Two points: no arc through them.
  put_nline({0, 0, 0, 10, 0, 0});
  EXPECT_EQ(tor("d=4", 1), -1);
  EXPECT_NE(log().find("Error: Unable to create Arc from Nline gco 0\n"), std::string::npos);
  EXPECT_EQ(block_.count, 1);
  free_gco_block(&block_);
  read_options.plant_library_kind = 1;
  EXPECT_EQ(tor("d=4", 0), -1);
  EXPECT_NE(log().find("NLINE following procedural shape could not be created\nNot valid for "
                       "library parts\n"),
            std::string::npos);
  for (const char* keys : {"rad=300", "d=100,rad=0", "d=100,rad=300,ang=0", "d=700,rad=300",
                           "d=100,d2=600,rad=300"}) {
    EXPECT_EQ(tor(keys), -1) << keys;
    EXPECT_EQ(block_.count, 0);
    EXPECT_EQ(place_.origin[0], 0.0);
  }
  EXPECT_NE(log().find("Error - Toroid values are not valid: D1 = 0.000000, D2 = 0.000000, RAD = "
                       "300.000000, ANG = 90.000000\n"),
            std::string::npos);
}

}  // namespace
