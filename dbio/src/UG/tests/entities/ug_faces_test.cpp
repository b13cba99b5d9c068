// Standalone faces as trimmed sheets: the loops handed to uf5409, the planar B-surface,
// reversal, in-place surface conversion, and every trim outcome (answers of the stand-in).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/entities/ug_faces.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

struct ug_faces : ug_fixture {
  tag_t part = 0;
  ug_block b;
  // The face being built: its loops' edge uses, directions and uv curves.
  std::vector<int> nedges, uses, dirs;
  std::vector<gco::pcurve*> uvs;

  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();  // index 0, id 1000
  }
  void TearDown() override {
    for (gco::pcurve* pc : uvs) free_pcurve(&pc);
    ug_fixture::TearDown();
  }
  int curve(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return b.add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}), 1, 'm', 'g');
  }
  int edge(int curve_id) {
    const int32_t verts[2] = {0, 0};
    return b.add(GCO_EDGE, create_edge(2200, curve_id, 0, nullptr, verts), 1, 'm', 'g');
  }
  static gco::pcurve* uv_segment(double u0, double v0, double u1, double v1) {
    const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
    const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  }
  // A closed loop through the corners (x, y on the plane z = 0, u = x, v = y).
  void loop(const std::vector<std::pair<double, double>>& corners, bool with_uv = true) {
    nedges.push_back(static_cast<int>(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) {
      const auto& a = corners[i];
      const auto& c = corners[(i + 1) % corners.size()];
      uses.push_back(edge(curve(a.first, a.second, c.first, c.second)));
      dirs.push_back(1);
      uvs.push_back(with_uv ? uv_segment(a.first, a.second, c.first, c.second) : nullptr);
    }
  }
  int plane() {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    return b.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, org, u, v), 1, 'm', 'g');
  }
  // The face of the loops so far on surface surf_id; the uv curves move into it.
  int face(int surf_id, int dirn = 1) {
    gco::face* f = create_face(2100, 0, surf_id, static_cast<int>(nedges.size()),
                               static_cast<int>(uses.size()), dirn);
    for (size_t i = 0; i < nedges.size(); ++i) f->nedges[i] = nedges[i];
    for (size_t k = 0; k < uses.size(); ++k) {
      f->edgeptr[k] = uses[k];
      f->direction[k] = dirs[k];
      f->edgecurve[k] = uvs[k];
    }
    uvs.clear();
    return b.add(GCO_FACE, f, 2);
  }
  static gco::face* face_of(ug_block& blk, int id) { return static_cast<gco::face*>(blk.slot(id).record); }
  std::vector<nxk_prt_record> saved() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("t.prt"), &records), 0);
    return records;
  }
  int write(int id, tag_t* tag) { return wr_trimmed_face_ug(&b.block, id, tag); }
};

const std::vector<std::pair<double, double>> kBox = {{0, 0}, {10, 0}, {10, 2}, {0, 2}};

TEST_F(ug_faces, a_plane_face_becomes_a_trimmed_sheet) {
  loop(kBox);
  const int f = face(plane());
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(write(f, &tag), 0) << log();
  // One loop of four curves; the stand-in checks the counts and types (1 for the outer
  // loop) and makes the sheet only when they hold.
  const auto trims = args_of("uf5409");
  ASSERT_EQ(trims.size(), 1u);
  EXPECT_NE(trims[0].find(",0.001,1,1,#"), std::string::npos) << trims[0];
  EXPECT_EQ(std::count(trims[0].begin(), trims[0].end(), '#'), 5) << trims[0];
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_solid_type);
  EXPECT_TRUE(logged("*** plane converted to psurface\n"));
  EXPECT_TRUE(logged("Successful trim - delete curves used to trim the surface\n"));
  int deleted = 0;
  for (size_t at = log().find("Delete curve NX id "); at != std::string::npos;
       at = log().find("Delete curve NX id ", at + 1))
    ++deleted;
  EXPECT_EQ(deleted, 4);
  const auto records = saved();
  EXPECT_TRUE(prt_objects(records, UF_line_type).empty());
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(ug_faces, a_hole_is_a_second_loop) {
  loop(kBox);
  loop({{1, 0.5}, {2, 1.5}, {3, 0.5}});  // clockwise: the hole runs the other way
  const int f = face(plane());
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(write(f, &tag), 0) << log();
  const auto trims = args_of("uf5409");
  ASSERT_EQ(trims.size(), 1u);
  EXPECT_NE(trims[0].find(",0.001,1,2,#"), std::string::npos) << trims[0];  // types 1, 2 or code 6
  EXPECT_GT(tag, 0);
}

TEST_F(ug_faces, the_planar_surface_is_a_square_about_the_box) {
  loop(kBox);
  const int f = face(plane());
  tag_t tag = 0;
  ASSERT_EQ(wr_planar_face_psurface_ug(static_cast<const gco::plane*>(b.slot(face_of(b, f)->surfid).record),
                                       face_of(b, f), &tag), 0);
  const auto surfaces = prt_payloads(saved(), "BSURF");
  ASSERT_EQ(surfaces.size(), 1u);
  // 10 x 2 about (5, 1): a 12 x 12 square from (-1, -5) to (11, 7).
  const std::vector<double> poles(surfaces[0].reals.begin() + 8, surfaces[0].reals.end());
  EXPECT_LT(max_diff(poles, {-1, -5, 0, 1, 11, -5, 0, 1, -1, 7, 0, 1, 11, 7, 0, 1}), 1e-12);
}

TEST_F(ug_faces, a_reversed_face_is_turned_with_its_surface) {
  loop(kBox);
  const int p = plane();
  const int f = face(p, -1);
  const std::vector<int> before(face_of(b, f)->edgeptr, face_of(b, f)->edgeptr + 4);
  tag_t tag = 0;
  ASSERT_EQ(write(f, &tag), 0) << log();
  EXPECT_TRUE(logged("*** face " + std::to_string(f) + " and surface " + std::to_string(p) +
                     " reversed\n"));
  EXPECT_EQ(face_of(b, f)->dirn, 1);
  const std::vector<int> after(face_of(b, f)->edgeptr, face_of(b, f)->edgeptr + 4);
  EXPECT_EQ(after, std::vector<int>(before.rbegin(), before.rend()));
}

TEST_F(ug_faces, a_failing_edge_curve_is_named_by_its_place_in_the_face) {
  // Uses (5, -3, 7) at those very gco ids; the curve of edge 7 has no length.
  while (b.block.count < 5) b.point();
  const int e5 = b.block.count;
  ASSERT_EQ(e5, 5);
  const int32_t verts[2] = {0, 0};
  b.add(GCO_EDGE, create_edge(2200, 6, 0, nullptr, verts));
  curve(0, 0, 1, 0);
  b.add(GCO_EDGE, create_edge(2200, 8, 0, nullptr, verts));
  const int bad = curve(1, 0, 1, 0);
  ASSERT_EQ(bad, 8);
  nedges = {3};
  uses = {5, -3, 7};
  dirs = {1, 1, 1};
  uvs = {nullptr, nullptr, nullptr};
  const int f = face(plane());
  tag_t tag = 0;
  EXPECT_EQ(write(f, &tag), -1);
  EXPECT_EQ(tag, 0);
  const std::string& l = translator_identity_record.source_id_label;
  EXPECT_TRUE(logged("  Face creation - curve write error\n"));
  EXPECT_TRUE(logged("  Face " + l + " " + std::to_string(1000 + f) + ", edge number 3 curve " + l +
                     " 1008\n")) << log();
  EXPECT_FALSE(called("uf5409"));
}

TEST_F(ug_faces, a_face_on_a_surface_of_revolution_leaves_a_psurface_in_its_slot) {
  const double ax[6] = {0, 0, 0, 0, 0, 1}, gen[6] = {1, 0, 0, 1, 0, 2};
  gco::string* axis = create_string({{302, 2, ax}, {304, 0, nullptr}});
  void* line = create_string({{302, 2, gen}, {304, 0, nullptr}});
  gco::generator* g = create_generator(1200, GCO_STRING, &line);
  const int s = b.add(GCO_SREVOLUTION, create_srevolution(1300, 0.0, 3.0, &axis, &g));
  auto* l = static_cast<gco::string*>(line);
  free_string(&l);
  free_string(&axis);
  free_generator(&g);
  loop(kBox, false);
  const int f = face(s);
  nxk_answer("uf5409", {5});
  tag_t tag = 0;
  EXPECT_EQ(write(f, &tag), 5);
  EXPECT_TRUE(logged("*** srevolution converted to psurface\n"));
  EXPECT_EQ(b.slot(s).header->type, GCO_PSURFACE);
  EXPECT_EQ(*static_cast<int32_t*>(b.slot(s).record), GCO_PSURFACE);
  EXPECT_EQ(b.slot(s).id, 1000 + s);
}

TEST_F(ug_faces, trim_codes_decide_what_stays) {
  struct row {
    int code, result;
    bool sheet, curves_kept, write_status;
    const char* line;
  } rows[] = {
      {13, 0, true, false, true, "Successful trim but not all curves lay on the surface - warning only\n"},
      {5, 5, false, true, false, "Invalid count of edges in a loop\n"},
      {42, -1, false, true, false, "Surface trim failed code 42\n"},
  };
  for (const row& r : rows) {
    nxk_reset();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    run_status.write_status = 0;
    nedges.clear(), uses.clear(), dirs.clear();
    loop(kBox);
    const int f = face(plane());
    ASSERT_EQ(nxk_answer("uf5409", {static_cast<double>(r.code)}), 0);
    tag_t tag = 0;
    EXPECT_EQ(write(f, &tag), r.result) << r.code;
    EXPECT_TRUE(logged(r.line)) << r.code;
    EXPECT_EQ(tag > 0, r.sheet) << r.code;
    EXPECT_EQ(run_status.write_status, r.write_status ? 1 : 0) << r.code;
    const auto records = saved();
    EXPECT_EQ(prt_objects(records, UF_line_type).size(), r.curves_kept ? 4u : 0u) << r.code;
    EXPECT_EQ(prt_objects(records, UF_bsurface_type).size(), r.sheet ? 0u : 1u) << r.code;
    std::remove(path("t.prt").c_str());
  }
}

TEST_F(ug_faces, code_nine_tries_again_from_the_uv_curves) {
  // The uv curves close: the second trim makes the sheet and both sets of curves go.
  loop(kBox);
  const int f = face(plane());
  nxk_answer("uf5409", {9});
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(write(f, &tag), 0) << log();
  EXPECT_EQ(args_of("uf5409").size(), 2u);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_solid_type);
  EXPECT_TRUE(logged(" ent type created edge curve\n"));
  const auto records = saved();
  EXPECT_TRUE(prt_objects(records, UF_line_type).empty());
  EXPECT_TRUE(prt_objects(records, UF_spline_type).empty());
}

TEST_F(ug_faces, code_nine_without_uv_curves_gives_up) {
  loop(kBox, false);  // no uv curves: the second attempt has nothing to map
  const double flat[16] = {-1, -1, 0, 1, 11, -1, 0, 1, -1, 3, 0, 1, 11, 3, 0, 1};
  const int f = face(b.add(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, flat, 0.0)));
  nxk_answer("uf5409", {9});
  nxk_clear_calls();
  tag_t tag = 0;
  EXPECT_EQ(write(f, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Unsuccessful surface trim\n"));
  EXPECT_EQ(args_of("uf5409").size(), 1u);
}

}  // namespace
