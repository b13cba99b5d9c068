// Facetted mass properties: the triangle sums on hand-made closed meshes against closed
// forms (a cube, a corner tetrahedron, far from the origin, turned inside out, flat).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/facet/mass_properties.h"
#include "gco/facet_services.h"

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
