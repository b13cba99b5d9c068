// Facetted solids as NX facet models: the triangles of strips and fans, triangulated
// polygons (area against the closed form), the second form's fans whole, and refusals.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/solids/ug_fsol.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

// One facet of a FACETS payload.
struct nx_facet {
  std::vector<double> xyz;  // 3 per vertex
  bool normals = false;
  int count() const { return static_cast<int>(xyz.size() / 3); }
};

// Two cursors walk the payload: i over the integers, r over the reals. ints[0] is the facet count
// and ints[1] is passed over. Each facet then has a vertex count n, a normals flag and n
// adjacencies, and in the reals 3n coordinates followed by 3n normal components if flagged.
std::vector<nx_facet> facets_of(const prt_payload& p) {
  std::vector<nx_facet> out;
  size_t i = 2, r = 0;
  for (long f = 0; f < p.ints.at(0); ++f) {
    nx_facet fc;
    const long n = p.ints.at(i++);
    // Must be read before r moves on, since the flag decides how many reals belong to this facet.
    fc.normals = p.ints.at(i++) != 0;
    i += static_cast<size_t>(n);  // adjacencies
    fc.xyz.assign(p.reals.begin() + static_cast<long>(r), p.reals.begin() + static_cast<long>(r + 3 * n));
    // Normals are stepped over, not kept. A triangle takes 9 reals without them and 18 with them;
    // a wrong step would shift the coordinates of each later facet.
    r += 3 * static_cast<size_t>(n) * (fc.normals ? 2 : 1);
    out.push_back(fc);
  }
  return out;
}

// The vertex indices of a facet whose points are (index, index % 2, 0).
std::vector<int> indices(const nx_facet& f) {
  std::vector<int> out;
  // x equals the index by construction, so rounding it gives the index back even if the file holds
  // a value such as 2.9999999.
  for (int k = 0; k < f.count(); ++k) out.push_back(static_cast<int>(std::lround(f.xyz[3 * k])));
  return out;
}

// Fans out from vertex 0 and sums the cross products as vectors before taking half the length, so
// a planar polygon need not be convex. For the 2 x 1 quad the z parts are 2 and 2, giving 0.5 * 4
// = 2. Fewer than three vertices give 0.
double area(const nx_facet& f) {
  double a[3] = {0, 0, 0};
  for (int k = 1; k + 1 < f.count(); ++k) {
    const double* p0 = &f.xyz[0];
    const double* p1 = &f.xyz[3 * k];
    const double* p2 = &f.xyz[3 * k + 3];
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    a[0] += u[1] * v[2] - u[2] * v[1];
    a[1] += u[2] * v[0] - u[0] * v[2];
    a[2] += u[0] * v[1] - u[1] * v[0];
  }
  return 0.5 * std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Gives each test a new metric part, m.prt, and checks results in the saved file instead of in the
// session.
struct ug_fsol : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();  // index 0, id 1000
  }
  // Saves the part and reads it back, so it can only be used where exactly one facet model is
  // expected. With no model the expectation fails and an empty list comes back, which keeps
  // models[0] from being indexed.
  std::vector<nx_facet> model_facets() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("m.prt"), &records), 0);
    const auto models = prt_payloads(records, "FACETS");
    EXPECT_EQ(models.size(), 1u);
    return models.empty() ? std::vector<nx_facet>{} : facets_of(models[0]);
  }
  // A CGR fsol of `n` positions (index, index % 2, 0), their normals (0, 0, 1), and one
  // facet per list (nloops -2 a fan, else a strip).
  int cgr(int n, const std::vector<std::pair<int, std::vector<int32_t>>>& lists) {
    // The record has one point array, so it is made for 2n triples: n positions first, then n
    // normals in the same order.
    gco::fsol* f = create_fsol(2851, 2 * n, static_cast<int>(lists.size()));
    for (int k = 0; k < n; ++k) {
      f->points[3 * k] = k, f->points[3 * k + 1] = k % 2;
      // The normal of vertex k is triple n + k. With n = 6, the z component for vertex 2 is
      // points[3 * 8 + 2] = points[26].
      f->points[3 * (n + k) + 2] = 1.0;
    }
    for (size_t j = 0; j < lists.size(); ++j) {
      f->facets[j].nloops = lists[j].first;
      set_facet_loops(&f->facets[j].loops, &f->facets[j].loops_len,
                      static_cast<int>(lists[j].second.size()), lists[j].second.data());
    }
    const int id = b.add(GCO_FSOL, f, 3);
    // Goes with the normals stored behind the positions. The polygon test adds no such attribute,
    // and there all 14 triples are coordinates.
    add_text_attribute_u(&b.block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
    return id;
  }
};

TEST_F(ug_fsol, strips_turn_every_second_triangle_and_fans_share_their_first_vertex) {
  // Each list starts with its vertex count. A strip of 6 gives 6 - 2 = 4 triangles and a fan of 5
  // gives 3, hence 7 facets below.
  const int id = cgr(6, {{1, {6, 0, 1, 2, 3, 4, 5}}, {-2, {5, 0, 1, 2, 3, 4}}});
  tag_t tag = 0;
  ASSERT_EQ(wr_fsol_ug(&b.block, id, &tag), 0);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_faceted_model_type);
  const auto facets = model_facets();
  ASSERT_EQ(facets.size(), 7u);
  // Strip triangle k is (k, k+1, k+2) for even k and (k+1, k, k+2) for odd k. Without the swap the
  // odd ones would face the other way: (2, 1, 3) winds like (0, 1, 2), (1, 2, 3) does not.
  const std::vector<std::vector<int>> want = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5},
                                              {0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(indices(facets[i]), want[i]) << i;
    EXPECT_TRUE(facets[i].normals);
  }
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(ug_fsol, no_normals_when_asked) {
  // Set before the write. The solid still carries normals, so their absence in the model comes
  // from this switch alone.
  env("QVL_FACET_NO_NORMALS", "1");
  const int id = cgr(4, {{1, {4, 0, 1, 2, 3}}, {-2, {4, 0, 1, 2, 3}}});
  tag_t tag = 0;
  ASSERT_EQ(wr_fsol_ug(&b.block, id, &tag), 0);
  const auto facets = model_facets();
  ASSERT_EQ(facets.size(), 4u);
  for (const nx_facet& f : facets) EXPECT_FALSE(f.normals);
}

TEST_F(ug_fsol, polygons_are_triangulated_first) {
  // A quadrilateral, a triangle, and a 4 x 4 square with a triangular hole of area 1.
  const double pts[] = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0,          // 0-3 quad
                        5, 0, 0, 6, 0, 0, 5, 1, 0,                    // 4-6 triangle
                        10, 0, 0, 14, 0, 0, 14, 4, 0, 10, 4, 0,       // 7-10 square
                        11, 1, 0, 12, 3, 0, 13, 1, 0};                // 11-13 hole (clockwise)
  // 14 positions and no normals, so 42 doubles fill the array exactly.
  gco::fsol* f = create_fsol(2851, 14, 3);
  for (int i = 0; i < 42; ++i) f->points[i] = pts[i];
  const int32_t quad[] = {4, 0, 1, 2, 3}, tri[] = {3, 4, 5, 6},
                holed[] = {4, 7, 8, 9, 10, 3, 11, 12, 13};
  // The length counts the whole list, loop counts included: 1 + 4 = 5 for the quad, and 1 + 4 + 1
  // + 3 = 9 for the square with its hole.
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, quad);
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, tri);
  set_facet_loops(&f->facets[2].loops, &f->facets[2].loops_len, 9, holed);
  f->facets[0].nloops = 1, f->facets[1].nloops = 1, f->facets[2].nloops = 2;
  // The facets lie in z = 0, and each gets the +z direction as its own normal.
  for (int j = 0; j < 3; ++j) f->facets[j].normal[2] = 1.0;
  const int id = b.add(GCO_FSOL, f);
  tag_t tag = 0;
  ASSERT_EQ(wr_fsol_ug(&b.block, id, &tag), 0) << log();
  const auto facets = model_facets();
  // A single loop of n vertices gives n - 2 triangles: 2 and 1. A hole adds two more to the total
  // over all vertices: 7 + 2 - 2 = 7.
  ASSERT_EQ(facets.size(), 2u + 1u + 7u);
  double quad_area = 0, tri_area = 0, holed_area = 0;
  for (const nx_facet& fc : facets) {
    EXPECT_EQ(fc.count(), 3);
    EXPECT_FALSE(fc.normals);
    // The first vertex tells the source polygon: x is at most 2 in the quad, 5 to 6 in the
    // triangle and at least 10 in the square, so 4 and 8 fall in the gaps.
    const double x = fc.xyz[0];
    (x < 4 ? quad_area : x < 8 ? tri_area : holed_area) += area(fc);
  }
  EXPECT_NEAR(quad_area, 2.0, 1e-12);
  EXPECT_NEAR(tri_area, 0.5, 1e-12);
  // The hole has base 2 (x 11 to 13) and height 2 (y 1 to 3), so its area is 2 and 14 remains.
  EXPECT_NEAR(holed_area, 16.0 - 2.0, 1e-12);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(ug_fsol, a_facet_outside_its_points_is_refused_not_read) {
  // Three positions allow indices 0 to 2, so the 7 spoils the first strip; the second strip is
  // sound.
  const int id = cgr(3, {{1, {4, 0, 1, 2, 7}}, {1, {3, 0, 1, 2}}});
  tag_t tag = 0;
  // The call still succeeds because one facet remains; the loss shows in the log and in
  // write_status.
  ASSERT_EQ(wr_fsol_ug(&b.block, id, &tag), 0);
  EXPECT_TRUE(logged("Error facet 0 names a vertex outside the solid\n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(model_facets().size(), 1u);
}

// A solid read with no facet (what a garbled record leaves) makes no empty facet model:
// it is reported lost.
TEST_F(ug_fsol, a_solid_that_gives_no_facet_is_lost_not_written_empty) {
  gco::fsol* f = create_fsol(2851, 3, 0);
  for (int i = 0; i < 9; ++i) f->points[i] = i;
  const int id = b.add(GCO_FSOL, f);
  tag_t tag = 0;
  EXPECT_EQ(wr_fsol_ug(&b.block, id, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Error facetted solid gave no facets in Unigraphics\n")) << log();
  EXPECT_EQ(run_status.write_status, 1);
  std::vector<nxk_prt_record> records;
  // Reads the file directly, because model_facets would itself fail when there is no model.
  EXPECT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read_prt(path("m.prt"), &records), 0);
  EXPECT_TRUE(prt_payloads(records, "FACETS").empty());
}

TEST_F(ug_fsol, second_form_facets_by_face_group) {
  // Facet 0: a fan polygon of 150 vertices on a circle; facet 1: a strip of 4.
  const int n = 150;
  // This form keeps normals in an array of their own under the same vertex index, so n + 4 points
  // are enough.
  gco::fsol2* f = create_fsol2(2861, n + 4, 2);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    f->points[3 * k] = std::cos(a), f->points[3 * k + 1] = std::sin(a);
    f->normals[3 * k + 2] = 1.0;
  }
  for (int k = 0; k < 4; ++k) {
    f->points[3 * (n + k)] = 10 + k, f->points[3 * (n + k) + 1] = k % 2;
    f->normals[3 * (n + k) + 2] = 1.0;
  }
  std::vector<int32_t> fan = {n};
  for (int k = 0; k < n; ++k) fan.push_back(k);
  const int32_t strip[] = {4, n, n + 1, n + 2, n + 3};
  f->facets[0].shape = 3, f->facets[0].nloops = 1;
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, n + 1, fan.data());
  f->facets[1].shape = 2, f->facets[1].nloops = 1;
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 5, strip);
  ASSERT_EQ(create_fsol2_groups(f, 2), 0);
  const int32_t g0[] = {0}, g1[] = {1};
  // The record keeps the pointer, so the ids go in a heap array and not in the local g0.
  f->groups[0].face_id = 7, f->groups[0].n_facets = 1, f->groups[0].facet_ids = new int32_t[1]{g0[0]};
  f->groups[1].face_id = 8, f->groups[1].n_facets = 1, f->groups[1].facet_ids = new int32_t[1]{g1[0]};
  const int id = b.add(GCO_FSOL2, f);
  tag_t tag = 0;
  ASSERT_EQ(wr_fsol2_ug(&b.block, id, &tag), 0) << log();
  const auto facets = model_facets();
  // The fan stays one facet and the strip of 4 is cut into 2 triangles, so 1 + 2 = 3.
  ASSERT_EQ(facets.size(), 3u);
  EXPECT_EQ(facets[0].count(), n);  // whole, all 150 vertices
  EXPECT_TRUE(facets[0].normals);
  // A regular n-gon in the unit circle is n triangles of area sin(2 pi / n) / 2 each; for 150 that
  // is about 3.14067, just under pi.
  EXPECT_NEAR(area(facets[0]), 0.5 * n * std::sin(2 * M_PI / n), 1e-12);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(std::hypot(facets[0].xyz[3 * k], facets[0].xyz[3 * k + 1]), 1.0, 1e-15);
  EXPECT_EQ(facets[1].count(), 3);
  EXPECT_EQ(facets[2].count(), 3);
}

TEST_F(ug_fsol, second_form_without_face_groups_makes_no_model) {
  gco::fsol2* f = create_fsol2(2861, 3, 1);
  const int id = b.add(GCO_FSOL2, f);
  // Forgets the calls made so far, so the check on UF_FACET_create_model sees only this write.
  nxk_clear_calls();
  tag_t tag = 0;
  EXPECT_EQ(wr_fsol2_ug(&b.block, id, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("ERROR : fsol2 with no face grouping not yet done\n"));
  EXPECT_FALSE(called("UF_FACET_create_model"));
  // The result is -1 and a message is logged, yet write_status stays 0, unlike the solid that
  // gives no facets.
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(ug_fsol, a_wrong_domain_count_ends_the_model) {
  gco::fsol* f = create_fsol(2851, 3, 1);
  // Sets x of vertex 1 and y of vertex 2, giving the triangle (0, 0), (1, 0), (0, 1).
  f->points[3] = 1, f->points[7] = 1;
  const int32_t tri[] = {3, 0, 1, 2};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, tri);
  f->facets[0].nloops = 1;
  const int plain = b.add(GCO_FSOL, f);
  gco::fsol2* f2 = create_fsol2(2861, 3, 1);
  // Claims two loops while the list holds only one; the plain solid uses the same list with a
  // count of 1.
  f2->facets[0].nloops = 2;
  set_facet_loops(&f2->facets[0].loops, &f2->facets[0].loops_len, 4, tri);
  ASSERT_EQ(create_fsol2_groups(f2, 1), 0);
  f2->groups[0].n_facets = 1, f2->groups[0].facet_ids = new int32_t[1]{0};
  const int second = b.add(GCO_FSOL2, f2);
  tag_t tag = 0;
  EXPECT_EQ(wr_fsol2_ug(&b.block, second, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Error number of domains incorrect -facet 0\n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(wr_fsol_ug(&b.block, plain, &tag), 0);  // a plain triangle is fine
}

}  // namespace
