// Reading back what the create routines made: curves bit for bit after save and open, with
// their arrays freed; facet models of a block (areas, outward unit normals, faces) and of
// added facets; the facetting defaults; and each read routine armed with a fault.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "support/nx_fixture.h"

namespace {

// Makes curves, facet models and Parasolid bodies, then reads them back and compares exact values,
// geometric sums or error codes. Tests call open_part() first, as the fixture makes no part by
// itself; reopen() then renews part while all other tags go stale, and nth() finds the objects
// again by type and order. Bodies come in through adopt(), with sizes given in metres, whereas
// curves and facets are read in millimetres. The last test runs a table of calls, once with a
// fault armed and once without.
struct reads : nx_fixture {
  tag_t part = 0;
  void open_part() { ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0); }
  // Saves, closes every part and opens the file again.
  void reopen() {
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("r.prt").c_str(), &part, &st), 0);
  }
  // Reads the session's own count of unfreed blocks from its report, so arrays and lists obtained
  // earlier must have been freed before this can be true.
  static bool no_memory_left() {
    return nxk_session_report().find("memory unfreed 0 blocks") != std::string::npos;
  }
};

// Wraps a Parasolid body as an object of the part and gives its tag. Fixture sizes are in metres,
// so 0.005 there is 5 mm in the part.
tag_t adopt(const fx_body& b) {
  EXPECT_EQ(b.ifail, 0);
  tag_t t = 0;
  EXPECT_EQ(UF_PS_create_obj_from_ps_tag(b.body, &t), 0);
  return t;
}

// The n-th object of `type` in pid order (objects keep their order through save and open).
tag_t nth(tag_t part, int type, int n) {
  // A null tag starts the cycle, so n = 0 takes one step and n = 1 takes two.
  tag_t t = 0;
  for (int i = 0; i <= n; ++i) EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, type, &t), 0);
  return t;
}

TEST_F(reads, curves_come_back_bit_for_bit_after_save_and_open) {
  open_part();
  // Values with no short decimal form, so a text round trip that rounds shows.
  const double third = 1.0 / 3.0, tiny = 1e-300;
  const double pt[3] = {third, -2.0 / 7.0, tiny};
  tag_t t = 0;
  ASSERT_EQ(UF_CURVE_create_point(pt, &t), 0);
  nx_curve_line line;
  const double ls[3] = {0.1, 0.2, 0.3}, le[3] = {std::sqrt(2.0), std::acos(-1.0), -1e12};
  std::memcpy(line.start_point, ls, sizeof ls);
  std::memcpy(line.end_point, le, sizeof le);
  ASSERT_EQ(UF_CURVE_create_line(&line, &t), 0);
  // A quarter turn about z and not the identity, so an arc that lost its matrix could not pass by
  // falling back to plain axes.
  const double rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  tag_t m = 0, m2 = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m2), 0);  // a first matrix, so the arc's is not pid-first
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  nx_curve_arc arc;
  arc.matrix_tag = m;
  arc.start_angle = third;
  // The later checks compare with the fields of this struct, so the rounding of 5 * third plays no
  // part.
  arc.end_angle = 5 * third;
  arc.arc_center[0] = 7.1;
  arc.arc_center[2] = -third;
  arc.radius = 0.7;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &t), 0);
  nx_curve_conic con;
  con.conic_type = UF_conic_hyperbola_subtype;
  con.matrix_tag = m;
  con.rotation_angle = 0.25;
  con.start_param = -third;
  con.end_param = 0.9;
  con.center[1] = 3.3;
  con.k1 = 2.5;
  con.k2 = third;
  ASSERT_EQ(UF_CURVE_create_conic(&con, &t), 0);
  // Four poles of order 3 need 4 + 3 = 7 knots. The end knots are tripled and the inner one is a
  // third, which has no exact binary or decimal form.
  const double knots[7] = {0, 0, 0, third, 1, 1, 1};
  // Four numbers a pole, the weight last. The second pole's weight of 0.5 is what makes the curve
  // rational when it is read back.
  const double poles[16] = {0, 0, 0, 1, third, 1, 0, 0.5, 2, 2, 0, 1, 3, 0, third, 1};
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_spline(4, 3, knots, poles, &t, &kf, &pf), 0);
  // From here on the tags held in t, m and m2 are stale, and everything is looked up again by type
  // and position.
  reopen();
  double got[3];
  ASSERT_EQ(UF_CURVE_ask_point_data(nth(part, UF_point_type, 0), got), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], pt[i]) << i;
  nx_curve_line gl;
  ASSERT_EQ(UF_CURVE_ask_line_data(nth(part, UF_line_type, 0), &gl), 0);
  // Compares bytes, which is stricter than == on doubles: even a changed sign of zero would show.
  EXPECT_EQ(std::memcmp(gl.start_point, ls, sizeof ls), 0);
  EXPECT_EQ(std::memcmp(gl.end_point, le, sizeof le), 0);
  // Index 1 is the second matrix made, the one given to the arc and the conic. Index 0 would be
  // the unused m2.
  const tag_t matrix = nth(part, UF_matrix_type, 1);
  nx_curve_arc ga;
  ASSERT_EQ(UF_CURVE_ask_arc_data(nth(part, UF_circle_type, 0), &ga), 0);
  EXPECT_EQ(ga.matrix_tag, matrix);
  EXPECT_EQ(ga.start_angle, arc.start_angle);
  EXPECT_EQ(ga.end_angle, arc.end_angle);
  EXPECT_EQ(std::memcmp(ga.arc_center, arc.arc_center, sizeof arc.arc_center), 0);
  EXPECT_EQ(ga.radius, arc.radius);
  nx_curve_conic gc;
  ASSERT_EQ(UF_CURVE_ask_conic_data(nth(part, UF_conic_type, 0), &gc), 0);
  EXPECT_EQ(gc.conic_type, UF_conic_hyperbola_subtype);
  EXPECT_EQ(gc.matrix_tag, matrix);
  EXPECT_EQ(gc.rotation_angle, con.rotation_angle);
  EXPECT_EQ(gc.start_param, con.start_param);
  EXPECT_EQ(gc.end_param, con.end_param);
  EXPECT_EQ(std::memcmp(gc.center, con.center, sizeof con.center), 0);
  EXPECT_EQ(gc.k1, con.k1);
  EXPECT_EQ(gc.k2, con.k2);
  nx_curve_spline gs;
  ASSERT_EQ(UF_CURVE_ask_spline_data(nth(part, UF_spline_type, 0), &gs), 0);
  ASSERT_EQ(gs.num_poles, 4);
  ASSERT_EQ(gs.order, 3);
  EXPECT_EQ(gs.is_rational, 1);
  EXPECT_EQ(std::memcmp(gs.knots, knots, sizeof knots), 0);
  EXPECT_EQ(std::memcmp(gs.poles, poles, sizeof poles), 0);
  // The parameter range is that of the knots, from the first, 0, to the last, 1.
  EXPECT_EQ(gs.start_param, 0.0);
  EXPECT_EQ(gs.end_param, 1.0);
  // The spline's knots and poles are two allocations the caller must free. Checking that the
  // report is not at zero beforehand proves that it notices them.
  EXPECT_FALSE(no_memory_left());
  UF_free(gs.knots);
  UF_free(gs.poles);
  EXPECT_TRUE(no_memory_left());
  // Each asks for its own type only; the output is cleared.
  EXPECT_EQ(UF_CURVE_ask_arc_data(nth(part, UF_line_type, 0), &ga), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(ga.radius, 0.0);
  EXPECT_EQ(UF_CURVE_ask_line_data(nth(part, UF_point_type, 0), &gl), NXK_ERR_WRONG_TYPE);
  // A part's tag gives a bad-tag error, unlike a curve of another kind, which gives a wrong-type
  // error. The cleared knots pointer also replaces the one freed above.
  EXPECT_EQ(UF_CURVE_ask_spline_data(part, &gs), NXK_ERR_BAD_TAG);
  EXPECT_EQ(gs.knots, nullptr);
}

// Sums the cross products of the triangles fanned out from the first vertex and takes half the
// length of the sum. For a unit square the two products are (0, 0, 1) each, so the area is 0.5 * 2
// = 1. The vertices must lie in one plane; fewer than three give 0.
double area(const double v[][3], int n) {
  double s[3] = {0, 0, 0};
  for (int i = 1; i + 1 < n; ++i) {
    const double a[3] = {v[i][0] - v[0][0], v[i][1] - v[0][1], v[i][2] - v[0][2]};
    const double b[3] = {v[i + 1][0] - v[0][0], v[i + 1][1] - v[0][1], v[i + 1][2] - v[0][2]};
    s[0] += a[1] * b[2] - a[2] * b[1];
    s[1] += a[2] * b[0] - a[0] * b[2];
    s[2] += a[0] * b[1] - a[1] * b[0];
  }
  return 0.5 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

TEST_F(reads, a_blocks_facets_cover_its_faces_with_outward_unit_normals) {
  open_part();
  // 10 x 20 x 30 mm from (5, 6, 7): area 2 (200 + 300 + 600) = 2200.
  tag_t other = adopt(fx_box({0, 0, 0}, {0.001, 0.001, 0.001}));
  // Made after the other solid on purpose, so neither the box nor its model is the first of its
  // type and a lookup that took the first would fail.
  tag_t box = adopt(fx_box({0.005, 0.006, 0.007}, {0.015, 0.026, 0.037}));
  // Midpoint of the box in millimetres: x runs from 5 to 15, y from 6 to 26 and z from 7 to 37.
  const double centre[3] = {10, 16, 22};
  tag_t model = 0, other_model = 0;
  ASSERT_EQ(UF_FACET_facet_solid(other, nullptr, &other_model), 0);
  ASSERT_EQ(UF_FACET_facet_solid(box, nullptr, &model), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after save and open" : "as made");
    tag_t solid = 0;
    ASSERT_EQ(UF_FACET_ask_solid_of_model(model, &solid), 0);
    EXPECT_EQ(solid, box);
    ASSERT_EQ(UF_FACET_ask_available_solid(model, &solid), 0);
    EXPECT_EQ(solid, box);
    int n_models = 0;
    tag_t* models = nullptr;
    ASSERT_EQ(UF_FACET_ask_models_of_solid(box, &n_models, &models), 0);
    // The part holds two models, but the one made from the other solid must not be counted here.
    ASSERT_EQ(n_models, 1);
    EXPECT_EQ(models[0], model);
    UF_free(models);
    int n = 0, faces = 0;
    ASSERT_EQ(UF_FACET_ask_n_facets_in_model(model, &n), 0);
    ASSERT_EQ(UF_FACET_ask_num_faces(model, &faces), 0);
    EXPECT_EQ(faces, 6);
    // Every facet once, from -1 to -1.
    double total = 0;
    int seen = 0;
    std::map<int, double> face_area;
    for (int f = -1;;) {
      ASSERT_EQ(UF_FACET_cycle_facets(model, &f), 0);
      if (f == UF_FACET_NULL_FACET_ID) break;
      // Facet ids rise from 0 without gaps. The checks further down rely on this when they use n
      // as the first id out of range.
      ASSERT_EQ(f, seen++);
      double v[3][3], nv[3][3];
      int nvx = 0, nnm = 0;
      ASSERT_EQ(UF_FACET_ask_num_verts_in_facet(model, f, &nvx), 0);
      ASSERT_EQ(nvx, 3);
      ASSERT_EQ(UF_FACET_ask_vertices_of_facet(model, f, &nvx, v), 0);
      ASSERT_EQ(UF_FACET_ask_normals_of_facet(model, f, &nnm, nv), 0);
      ASSERT_EQ(nnm, 3);
      total += area(v, 3);
      for (int k = 0; k < 3; ++k) {
        const double len = std::sqrt(nv[k][0] * nv[k][0] + nv[k][1] * nv[k][1] + nv[k][2] * nv[k][2]);
        EXPECT_NEAR(len, 1.0, 1e-12);
        double out = 0;
        // In a convex box the vector from the centre to a vertex makes a positive product with any
        // outward normal there. On the face x = 15 it is 15 - 10 = 5; an inward normal would give
        // -5.
        for (int i = 0; i < 3; ++i) out += nv[k][i] * (v[k][i] - centre[i]);
        EXPECT_GT(out, 0.0) << "facet " << f;
      }
    }
    EXPECT_EQ(seen, n);
    EXPECT_NEAR(total, 2200.0, 1e-9);
    // Faces: each solid face has its own id; the facets of a face lie in its plane and
    // add up to its area, and together they are all the facets.
    nx_list_p list = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(box, &list), 0);
    int nf = 0;
    ASSERT_EQ(UF_MODL_ask_list_count(list, &nf), 0);
    ASSERT_EQ(nf, 6);
    std::set<int> ids;
    std::multiset<long> areas;
    int in_faces = 0;
    for (int i = 0; i < nf; ++i) {
      tag_t face = 0;
      ASSERT_EQ(UF_MODL_ask_list_item(list, i, &face), 0);
      int id = -1, count = 0;
      ASSERT_EQ(UF_FACET_ask_face_id_of_solid_face(model, face, &id), 0);
      // The face id equals the face's position in the body's list, both before and after the
      // reopen.
      EXPECT_EQ(id, i);
      ids.insert(id);
      ASSERT_EQ(UF_FACET_ask_num_facets_in_face(model, id, &count), 0);
      double a = 0;
      int got = 0;
      for (int f = -1;;) {
        ASSERT_EQ(UF_FACET_cycle_facets_in_face(model, id, &f), 0);
        if (f == UF_FACET_NULL_FACET_ID) break;
        ++got;
        double v[3][3];
        int nvx = 0;
        ASSERT_EQ(UF_FACET_ask_vertices_of_facet(model, f, &nvx, v), 0);
        a += area(v, 3);
        double fpt[3], dir[3], fbox[6], r = 0, rd = 0;
        int type = 0, nd = 0;
        ASSERT_EQ(UF_MODL_ask_face_data(face, &type, fpt, dir, fbox, &r, &rd, &nd), 0);
        for (int k = 0; k < 3; ++k) {
          double off = 0;
          // Distance from the face's plane along its direction, taken from a point on the face;
          // zero means the vertex lies in that plane.
          for (int j = 0; j < 3; ++j) off += (v[k][j] - fpt[j]) * dir[j];
          EXPECT_NEAR(off, 0.0, 1e-9);
        }
      }
      EXPECT_EQ(got, count);
      in_faces += got;
      // Rounded to a whole number so that sums such as 199.9999999 compare equal to 200. A
      // multiset keeps both areas of each pair of opposite faces.
      areas.insert(std::lround(a));
    }
    UF_MODL_delete_list(&list);
    // With six distinct ids and the counts adding up to n, no facet is left out of the faces or
    // counted twice.
    EXPECT_EQ(in_faces, n);
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(areas, (std::multiset<long>{200, 200, 300, 300, 600, 600}));
    // A face of another solid, an id out of range, a bad facet.
    tag_t other_face = 0;
    ASSERT_EQ(UF_MODL_ask_body_faces(other, &list), 0);
    ASSERT_EQ(UF_MODL_ask_list_item(list, 0, &other_face), 0);
    UF_MODL_delete_list(&list);
    // Starts at 0, which is a valid face id, so the -1 afterwards shows that the refused call
    // wrote its output.
    int id = 0;
    EXPECT_EQ(UF_FACET_ask_face_id_of_solid_face(model, other_face, &id), NXK_ERR_INVALID_ARG);
    EXPECT_EQ(id, -1);
    int f = n;
    EXPECT_EQ(UF_FACET_cycle_facets(model, &f), NXK_ERR_INVALID_ARG);
    double v[3][3];
    EXPECT_EQ(UF_FACET_ask_vertices_of_facet(model, n, &id, v), NXK_ERR_INVALID_ARG);
    // The solid itself is not a faceted model, although one was made from it.
    EXPECT_EQ(UF_FACET_ask_n_facets_in_model(box, &id), NXK_ERR_WRONG_TYPE);
    // The tags are renewed after the first pass alone, so the second pass runs the same checks on
    // what was read from the file. Index 1 picks the box and its model, as both were made second.
    if (pass == 0) {
      reopen();
      box = nth(part, UF_solid_type, 1);
      other = nth(part, UF_solid_type, 0);
      model = nth(part, UF_faceted_model_type, 1);
    }
  }
  // A deleted solid leaves its model without one.
  ASSERT_EQ(UF_OBJ_delete_object(box), 0);
  // Starts non-null so that the null tag read back is known to come from the call. The model
  // itself outlives its solid and still answers.
  tag_t solid = 1;
  ASSERT_EQ(UF_FACET_ask_solid_of_model(model, &solid), 0);
  EXPECT_EQ(solid, 0);
}

TEST_F(reads, two_blocks_in_one_mass_call_sum_volumes_and_weigh_the_centre) {
  open_part();
  // 10 x 20 x 30 about (10, 16, 22) and 2 x 2 x 2 about (31, 1, 1): 6000 and 8 mm^3.
  const tag_t bodies[2] = {adopt(fx_box({0.005, 0.006, 0.007}, {0.015, 0.026, 0.037})),
                           adopt(fx_box({0.030, 0, 0}, {0.032, 0.002, 0.002}))};
  const double acc[11] = {0.95, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  double mp[47], stats[13];
  ASSERT_EQ(UF_MODL_ask_mass_props_3d(bodies, 2, 1, 4, 0, 1, acc, mp, stats), 0);
  // Results are in metres: 6000 + 8 = 6008 mm^3 is 6008e-9 m^3, and the areas 2200 + 24 mm^2 are
  // scaled by 1e-6.
  const double v = 6008e-9;  // m^3
  EXPECT_NEAR(mp[1], v, 1e-15);
  EXPECT_NEAR(mp[0], (2200 + 24) * 1e-6, 1e-12);
  // Weighted by volume: x is (60000 + 248) / 6008, about 10.03 mm, whereas a plain mean of the two
  // centres would give 20.5. The factor 1e-3 below turns it into metres.
  const double centre[3] = {(6000 * 10 + 8 * 31) / 6008.0, (6000 * 16 + 8 * 1) / 6008.0,
                            (6000 * 22 + 8 * 1) / 6008.0};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(mp[3 + i], centre[i] * 1e-3, 1e-12) << i;
  // One body alone gives its own figures.
  ASSERT_EQ(UF_MODL_ask_mass_props_3d(bodies + 1, 1, 1, 4, 0, 1, acc, mp, stats), 0);
  EXPECT_NEAR(mp[1], 8e-9, 1e-15);
  EXPECT_NEAR(mp[3], 0.031, 1e-12);
}

TEST_F(reads, added_facets_have_no_faces_and_defaults_steer_facet_solid) {
  open_part();
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_create_model(part, &model), 0);
  const double v[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int adj[4] = {-1, -1, -1, -1};
  int id = 0;
  // The first facet has four vertices and no normals; the second has three of each. Both kinds can
  // live in one model, and ids are given in the order of adding, 0 and then 1.
  ASSERT_EQ(UF_FACET_add_facet_to_model(model, 4, v, nullptr, adj, &id), 0);
  // The vertices double as normals, the first of them with length zero, so reading them back
  // unchanged shows that added normals are kept as given and not scaled to unit length.
  ASSERT_EQ(UF_FACET_add_facet_to_model(model, 3, v, v, adj, &id), 0);
  double got[4][3];
  int n = 0;
  ASSERT_EQ(UF_FACET_ask_vertices_of_facet(model, 0, &n, got), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::memcmp(got, v, sizeof v), 0);
  // The facet exists but was added without normals, which is an error here and not an empty
  // result; the count is cleared as well.
  EXPECT_EQ(UF_FACET_ask_normals_of_facet(model, 0, &n, got), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(UF_FACET_ask_normals_of_facet(model, 1, &n, got), 0);
  EXPECT_EQ(std::memcmp(got, v, 3 * sizeof v[0]), 0);
  int faces = 1, f = -1;
  ASSERT_EQ(UF_FACET_ask_num_faces(model, &faces), 0);
  EXPECT_EQ(faces, 0);
  // With no faces in the model, even face id 0 is out of range.
  EXPECT_EQ(UF_FACET_cycle_facets_in_face(model, 0, &f), NXK_ERR_INVALID_ARG);
  tag_t solid = 1;
  ASSERT_EQ(UF_FACET_ask_solid_of_model(model, &solid), 0);
  EXPECT_EQ(solid, 0);

  // The defaults: what facet_solid takes without parameters.
  const tag_t sphere = adopt(fx_sphere(0.007));
  nx_facet_params params;
  ASSERT_EQ(UF_FACET_ask_default_parameters(&params), 0);
  EXPECT_EQ(params.max_facet_edges, 3);
  EXPECT_EQ(params.specify_surface_tolerance, 0);
  // Facets the same sphere anew at each call and passes no parameters, so the count can change
  // only through the defaults.
  auto facets = [&] {
    tag_t m = 0;
    int count = 0;
    EXPECT_EQ(UF_FACET_facet_solid(sphere, nullptr, &m), 0);
    EXPECT_EQ(UF_FACET_ask_n_facets_in_model(m, &count), 0);
    return count;
  };
  params.specify_surface_tolerance = 1;
  params.surface_dist_tolerance = 1.0;  // mm: coarse
  params.surface_angular_tolerance = 1.0;
  ASSERT_EQ(UF_FACET_set_default_parameters(&params), 0);
  const int coarse = facets();
  params.surface_dist_tolerance = 0.01;
  params.surface_angular_tolerance = 0.2;
  ASSERT_EQ(UF_FACET_set_default_parameters(&params), 0);
  const int fine = facets();
  // The factor of 2 leaves room for changes in how the sphere is divided, yet still fails if the
  // tolerances are ignored and the two counts are equal.
  EXPECT_GT(fine, 2 * coarse);
  nx_facet_params bad = params;
  // A zero distance tolerance is refused, as is a limit of 2 edges, since a facet needs at least
  // three.
  bad.surface_dist_tolerance = 0;
  EXPECT_EQ(UF_FACET_set_default_parameters(&bad), NXK_ERR_INVALID_ARG);
  bad = params;
  bad.max_facet_edges = 2;
  EXPECT_EQ(UF_FACET_set_default_parameters(&bad), NXK_ERR_INVALID_ARG);
  nx_facet_params now;
  ASSERT_EQ(UF_FACET_ask_default_parameters(&now), 0);
  // The refused settings must leave the last good ones in force, both as read back and as used by
  // the next facetting.
  EXPECT_EQ(now.surface_dist_tolerance, 0.01);
  EXPECT_EQ(facets(), fine);
}

TEST_F(reads, each_read_armed_once_changes_nothing_and_is_logged) {
  open_part();
  const tag_t box = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  tag_t model = 0, pt = 0;
  ASSERT_EQ(UF_FACET_facet_solid(box, nullptr, &model), 0);
  const double xyz[3] = {1, 2, 3};
  ASSERT_EQ(UF_CURVE_create_point(xyz, &pt), 0);
  nx_facet_params params;
  // Differs from the initial 3, so the row that reads the defaults can tell that the row before it
  // really set them.
  params.max_facet_edges = 7;
  // Each call is made once armed (its outputs must come back cleared) and once not.
  struct row {
    // Names the routine to arm and must match the name written in the call log, which the loop
    // compares.
    const char* routine;
    // Makes the call, checks its outputs for the armed or the plain case and returns its status.
    // The lambdas hold references to the locals above, which outlive the loop.
    std::function<int(bool armed)> call;
  };
  const int fault = 650004;
  const row rows[] = {
      {"UF_CURVE_ask_point_data", [&](bool armed) {
         // Filled with 9 so that neither result can be left over: 0 when cleared by the fault, 2
         // when y is really read.
         double p[3] = {9, 9, 9};
         const int s = UF_CURVE_ask_point_data(pt, p);
         EXPECT_EQ(p[1], armed ? 0.0 : 2.0);
         return s;
       }},
      {"UF_FACET_ask_n_facets_in_model", [&](bool armed) {
         int n = -5;
         const int s = UF_FACET_ask_n_facets_in_model(model, &n);
         EXPECT_EQ(n == 0, armed);
         return s;
       }},
      {"UF_FACET_cycle_facets", [&](bool armed) {
         // Starts at -1, the value that asks for the first facet. The armed call must give no
         // facet, the plain one facet 0.
         int f = -1;
         const int s = UF_FACET_cycle_facets(model, &f);
         EXPECT_EQ(f, armed ? -1 : 0);
         return s;
       }},
      {"UF_FACET_ask_models_of_solid", [&](bool armed) {
         int n = 0;
         tag_t* m = nullptr;
         const int s = UF_FACET_ask_models_of_solid(box, &n, &m);
         EXPECT_EQ(n, armed ? 0 : 1);
         // Runs after the armed call too, where no array was handed out.
         UF_free(m);
         return s;
       }},
      {"UF_FACET_set_default_parameters", [&](bool) {
         // The armed call must not store the parameters. The plain call that follows does, and the
         // next row depends on it, so these two rows must keep their order.
         return UF_FACET_set_default_parameters(&params);
       }},
      {"UF_FACET_ask_default_parameters", [&](bool armed) {
         nx_facet_params got;
         // Unlike the other reads, this one leaves the struct as it was on a fault, so the 1 put
         // in here is expected back.
         got.max_facet_edges = 1;
         const int s = UF_FACET_ask_default_parameters(&got);
         EXPECT_EQ(got.max_facet_edges, armed ? 1 : 7);  // set by the row before
         return s;
       }},
      {"UF_ASSEM_ask_ref_sets", [&](bool) {
         // The count starts at 3 and must come back 0 in both cases, since this object yields no
         // reference sets even when the call succeeds.
         int n = 3;
         tag_t* r = nullptr;
         const int s = UF_ASSEM_ask_ref_sets(pt, &n, &r);
         EXPECT_EQ(n, 0);
         EXPECT_EQ(r, nullptr);
         return s;
       }},
      {"UF_ASSEM_set_work_part", [&](bool) { return UF_ASSEM_set_work_part(part); }},
      {"UF_MODL_ask_body_feats", [&](bool armed) {
         nx_list_p l = nullptr;
         const int s = UF_MODL_ask_body_feats(box, &l);
         EXPECT_EQ(l == nullptr, armed);
         if (l) UF_MODL_delete_list(&l);
         return s;
       }},
      {"UF_OBJ_set_translucency", [&](bool armed) {
         const int s = UF_OBJ_set_translucency(pt, 30);
         int tr = -1;
         // Reads through a routine that is not armed, so it shows whether the failed setter
         // changed the object: 0 if it did not, 30 once the plain call has run.
         EXPECT_EQ(UF_OBJ_ask_translucency(pt, &tr), 0);
         EXPECT_EQ(tr, armed ? 0 : 30);
         return s;
       }},
      {"UF_ATTR_set_reference_user_attribute", [&](bool armed) {
         const int s = UF_ATTR_set_reference_user_attribute(pt, "R", -3, "x", 0);
         int n = -1;
         // Counting afterwards shows that the armed call added no attribute and the plain call
         // exactly one.
         EXPECT_EQ(UF_ATTR_count_user_attributes(pt, UF_ATTR_reference, &n), 0);
         EXPECT_EQ(n, armed ? 0 : 1);
         return s;
       }},
      {"UF_ASSEM_ask_explosions", [&](bool) {
         int n = 0;
         tag_t* e = nullptr;
         return UF_ASSEM_ask_explosions(part, &n, &e);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    // Armed for one call: the first returns the fault, and the second, made without arming again,
    // must return 0.
    ASSERT_EQ(nxk_fault(r.routine, 1, fault, 0), 0);
    // Clears the log after arming and just before the call, so the front entry below is the armed
    // call itself.
    nxk_clear_calls();
    EXPECT_EQ(r.call(true), fault);
    // The armed call is logged first, as injected; checks after it may add calls.
    ASSERT_FALSE(nxk_calls().empty());
    EXPECT_EQ(nxk_calls().front().routine, r.routine);
    EXPECT_EQ(nxk_calls().front().injected, 1);
    EXPECT_EQ(r.call(false), 0);
  }
}

}  // namespace
