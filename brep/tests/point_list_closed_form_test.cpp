// The point-list projection on analytic surfaces by the closed forms against the walk it
// replaces: the same surface points, derivatives, uv, status and run log, bit for bit, on a
// list that crosses the seam, passes the axis and the centre and doubles back, on every
// analytic surface type; and on a cylinder whose frame cannot be built (the walk's own
// fallback both ways). The uv curves of the face fixtures' edges (strings on the box's
// planes among them) alike both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/uv_point_fit.h"
#include "framework/run_state.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"
#include "support/uv_curve_bits.h"

namespace {

const double C0[3] = {1.0, -2.0, 0.5};
const double X0[3] = {0.6, 0.8, 0.0};
const double Z0[3] = {0.0, 0.0, 1.0};

std::vector<double> awkward_list() {
  std::vector<double> p;
  for (int i = 0; i < 24; ++i) {
    const double a = 0.4 * i - 1.0, r = 3.0 + 0.7 * std::sin(1.3 * i);
    p.insert(p.end(), {C0[0] + r * std::cos(a), C0[1] + r * std::sin(a), C0[2] + 0.3 * i - 2.0});
  }
  p.insert(p.end(), {C0[0], C0[1], C0[2] + 1.0, C0[0], C0[1], C0[2], C0[0] - 4.0, C0[1] + 0.1,
                     C0[2] - 1.0, C0[0] + 3.9, C0[1] - 0.2, C0[2] + 0.9});
  for (int i = 0; i < 6; ++i) p.insert(p.end(), {C0[0] + 3.0 - i, C0[1] + 0.5 * i, C0[2] + 1.0});
  return p;
}

// Status, outputs (as bits) and run log of one list projection with the closed forms on or
// off.
std::string list_bits(gco_block* b, int id, const std::vector<double>& pts, int n, int mode) {
  const int saved = point_list_closed_form;
  point_list_closed_form = mode;
  std::vector<double> s(9 * (size_t)n, -7.0), uv(2 * (size_t)n, -7.0);
  testlog::captured_log log;
  const int rc = project_point_list_to_surface(pts.data(), n, b, id, 1e-7, s.data(), uv.data());
  point_list_closed_form = saved;
  std::string out = "rc " + std::to_string(rc) + " log " + log.text();
  out.append(reinterpret_cast<const char*>(s.data()), sizeof(double) * s.size());
  out.append(reinterpret_cast<const char*>(uv.data()), sizeof(double) * uv.size());
  return out;
}

}  // namespace

TEST(PointListClosedForm, FixtureEdgesGetTheSameUvCurves) {
  reset_run_state();
  EXPECT_GT(uvbits::expect_fixture_uses_alike(&point_list_closed_form), 0);
}

TEST(PointListClosedForm, SameAsTheWalkOnEveryAnalyticSurface) {
  reset_run_state();
  surftest::surface_block sb;
  const double U[3] = {0.0, 0.6, 0.8}, V[3] = {1.0, 0.0, 0.0};
  const int ids[] = {surftest::add_plane(sb, C0, U, V), surftest::add_cylinder(sb, 2.0, C0, X0, Z0),
                     surftest::add_cone(sb, 1.5, 0.4, C0, X0, Z0),
                     surftest::add_sphere(sb, 3.0, C0, X0, Z0),
                     surftest::add_torus(sb, 4.0, 1.0, C0, X0, Z0)};
  // A cylinder whose reference axis lies along its axis has no frame.
  const int flat = surftest::add_cylinder(sb, 2.0, C0, X0, Z0);
  auto* c = static_cast<gco::cylinder*>(sb.record(flat));
  for (int k = 0; k < 3; ++k) c->ref_axis[k] = c->axis[k];
  const std::vector<double> pts = awkward_list();
  const int n = (int)pts.size() / 3;
  for (int id : {ids[0], ids[1], ids[2], ids[3], ids[4], flat})
    for (int count : {1, 2, 3, n}) {
      const std::string fast = list_bits(&sb.b, id, pts, count, 1);
      EXPECT_EQ(fast, list_bits(&sb.b, id, pts, count, 0)) << "surface " << id << " n " << count;
      if (id != flat) {
        EXPECT_EQ(fast.rfind("rc 0", 0), 0u) << "surface " << id;
      }
    }
}
