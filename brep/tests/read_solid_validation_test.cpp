// Cleaning of solids read back from the kernel: tiny edges go and their vertices merge, faces
// on closed surfaces are split with the new faces listed after the old ones in their shell,
// QVC_VALIDATE "OFF" (exactly) skips the split, and a face that cannot be split is lost
// alone while the solid opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/prep/read_solid_validation.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class ReadSolidValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    unsetenv("QVC_VALIDATE");
  }
  void TearDown() override { unsetenv("QVC_VALIDATE"); }
};

template <typename T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

std::vector<int> solid_faces(gco_block* b, int solid) {
  const auto* s = rec<gco::bsolid>(b, solid);
  return std::vector<int>(s->faceid, s->faceid + bsolid_face_count(s));
}

// The v span covered by the control points of a face's uv curves.
double v_span(gco_block* b, int face) {
  const auto* f = rec<gco::face>(b, face);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < face_edge_use_count(f); ++i) {
    const gco::pcurve* pc = f->edgecurve[i];
    if (!pc) continue;
    for (int k = 0; k < pc->npoints; ++k) {
      const double v = pc->origin[1] + pc->points[4 * k + 1];
      lo = std::fmin(lo, v);
      hi = std::fmax(hi, v);
    }
  }
  return hi - lo;
}

// A polygon whose edge 1 runs from (1, 0) up by `gap`: removed when the squared distances
// of its mid point to its ends sum below 0.0001^2 / 2, and only on a face of 5 uses or more.
TEST_F(ReadSolidValidation, TinyEdgeRemovedAndVerticesMerged) {
  struct row {
    const char* name;
    double gap;
    bool pentagon;
    bool removed;
  };
  const row rows[] = {
      {"8e-5 edge of a hexagon", 8e-5, true, true},
      {"1.2e-4 edge of a hexagon", 1.2e-4, true, false},
      {"8e-5 edge of a quadrilateral-like face", 8e-5, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block fb;
    std::vector<std::pair<double, double>> xy{{0, 0}, {1, 0}, {1, r.gap}, {1, 1}};
    if (r.pentagon) xy.insert(xy.end(), {{0.5, 1.5}, {0, 1}});
    const checkfix::sheet_ids s = checkfix::add_polygon_sheet(&fb.b, xy);
    ASSERT_GE(s.solid, 0);
    const int tiny = s.edges[1], keep = s.verts[1], gone = s.verts[2];
    const int uses = face_edge_use_count(rec<gco::face>(&fb.b, s.face));
    const int tiny_slot_id = fb.b.slots[tiny].id;
    const int tiny_curve = rec<gco::edge>(&fb.b, tiny)->curvid;
    int top = fb.b.count;
    testlog::captured_log log;
    ASSERT_EQ(remove_small_edges_ps(fb.b.slots, fb.b.capacity, s.solid, 0, &top, 0.0001), 0);
    EXPECT_EQ(top, fb.b.count);
    const auto* f = rec<gco::face>(&fb.b, s.face);
    if (!r.removed) {
      EXPECT_EQ(face_edge_use_count(f), uses);
      EXPECT_EQ(fb.b.slots[tiny].header->type, GCO_EDGE);
      EXPECT_EQ(log.text(), "");
      continue;
    }
    const auto* e2 = rec<gco::edge>(&fb.b, s.edges[2]);
    EXPECT_EQ(log.text(),
              "Edge " + std::to_string(tiny) + " " + std::to_string(tiny_curve) + " too small\n");
    EXPECT_EQ(fb.b.slots[tiny].header->type, 0);
    EXPECT_EQ(fb.b.slots[tiny].record, nullptr);
    EXPECT_EQ(fb.b.slots[tiny].id, -tiny_slot_id);
    EXPECT_EQ(face_edge_use_count(f), uses - 1);
    for (int i = 0; i < face_edge_use_count(f); ++i) EXPECT_NE(f->edgeptr[i], tiny);
    EXPECT_EQ(fb.b.slots[gone].header->type, 0);
    EXPECT_LT(fb.b.slots[gone].id, 0);
    // The edge after the tiny one now starts at the kept vertex, whose list holds both
    // neighbours once each.
    EXPECT_EQ(e2->vertid[0], keep);
    const auto* v = rec<gco::vertex>(&fb.b, keep);
    std::vector<int> list(v->edgelist, v->edgelist + v->ncurves);
    std::sort(list.begin(), list.end());
    std::vector<int> want{s.edges[0], s.edges[2]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(list, want);
  }
}

// The side of the cylinder solid crosses its seam and is cut; the pieces follow the old
// faces in the shell, cover the whole turn between them, and belong to the solid.
TEST_F(ReadSolidValidation, ClosedFaceSplitUnlessValidationOff) {
  struct row {
    const char* env;
    bool split;
  };
  const row rows[] = {{nullptr, true}, {"off", true}, {"OFF", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.env ? r.env : "(unset)");
    if (r.env)
      setenv("QVC_VALIDATE", r.env, 1);
    else
      unsetenv("QVC_VALIDATE");
    facefix::fixture_block fb;
    const solidfix::solid_fixture s =
        solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(s.solid, 0);
    const std::vector<int> before = solid_faces(&fb.b, s.solid);
    int top = fb.b.count;
    testlog::captured_log log;
    ASSERT_EQ(validate_read_solid(fb.b.slots, fb.b.capacity, s.solid, 0, &top), 0) << log.text();
    fb.b.count = top;
    const std::vector<int> after = solid_faces(&fb.b, s.solid);
    if (!r.split) {
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + before.size()), before);
    EXPECT_EQ(fb.b.slots[s.solid].header->type, GCO_BSOLID);
    double turn = v_span(&fb.b, s.faces[0]);
    for (size_t i = before.size(); i < after.size(); ++i) {
      SCOPED_TRACE(after[i]);
      ASSERT_EQ(fb.b.slots[after[i]].header->type, GCO_FACE);
      EXPECT_EQ(rec<gco::face>(&fb.b, after[i])->solid, s.solid);
      EXPECT_EQ(fb.b.slots[rec<gco::face>(&fb.b, after[i])->surfid].header->subordinate, 'g');
      turn += v_span(&fb.b, after[i]);
    }
    EXPECT_NEAR(turn, 2 * kPi, 1e-6);
  }
}

// Native reading splits only faces on psurfaces and ruled surfaces.
TEST_F(ReadSolidValidation, NativeReadingSplitsOnlyPsurfaceFaces) {
  ps_reader_options.read_nurbs_mode = 0;
  for (auto form : {solidfix::surface_form::analytic, solidfix::surface_form::psurface}) {
    facefix::fixture_block fb;
    const solidfix::solid_fixture s = solidfix::add_cylinder_solid(&fb.b, form);
    ASSERT_GE(s.solid, 0);
    const size_t n = solid_faces(&fb.b, s.solid).size();
    int top = fb.b.count;
    testlog::captured_log log;
    ASSERT_EQ(validate_read_solid(fb.b.slots, fb.b.capacity, s.solid, 0, &top), 0) << log.text();
    fb.b.count = top;
    if (form == solidfix::surface_form::analytic)
      EXPECT_EQ(solid_faces(&fb.b, s.solid).size(), n);
    else
      EXPECT_GT(solid_faces(&fb.b, s.solid).size(), n);
  }
}

// A face whose 2D edges cannot be built is lost alone: it leaves the shell and its edges,
// the solid opens, and the other faces stay.
TEST_F(ReadSolidValidation, FailingFaceLostAlone) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 2.0);
  ASSERT_GE(s.solid, 0);
  const int disc = s.faces[2];
  const int disc_slot_id = fb.b.slots[disc].id;
  // The face's surface is made to name an edge: neither closure nor 2D edges can be had.
  auto* df = rec<gco::face>(&fb.b, disc);
  const int edge_of_disc = df->edgeptr[0];
  df->surfid = edge_of_disc;
  const size_t n = solid_faces(&fb.b, s.solid).size();
  int top = fb.b.count;
  testlog::captured_log log;
  run_status.dropped = 0;
  ASSERT_EQ(split_closed_faces_ps(fb.b.slots, fb.b.capacity, s.solid, 0, &top, 0), 0);
  fb.b.count = top;
  // The run does not confirm success: the output lacks a face it read.
  EXPECT_EQ(run_status.dropped, 1);
  run_status.dropped = 0;
  EXPECT_NE(log.text().find("\nError - processing gco face " + std::to_string(disc) +
                            " (he_id = " + std::to_string(disc_slot_id) +
                            ") - invalidating face\n"),
            std::string::npos)
      << log.text();
  EXPECT_EQ(fb.b.slots[disc].id, -1);
  const std::vector<int> after = solid_faces(&fb.b, s.solid);
  EXPECT_EQ(std::count(after.begin(), after.end(), disc), 0);
  EXPECT_EQ(after.size(), n - 1) << log.text();
  EXPECT_EQ(fb.b.slots[s.solid].header->type, GCO_OSOLID);
  EXPECT_EQ(rec<gco::bsolid>(&fb.b, s.solid)->complet, 1);
  // An open solid holds a B-rep solid record, as a GCO file gives it, so the file writer
  // takes it.
  EXPECT_EQ(rec<gco::bsolid>(&fb.b, s.solid)->rec_type, GCO_BSOLID);
  for (int face : after) {
    const auto* f = rec<gco::face>(&fb.b, face);
    for (int i = 0; i < face_edge_use_count(f); ++i) {
      if (f->edgeptr[i] <= 0) continue;
      const auto* e = rec<gco::edge>(&fb.b, f->edgeptr[i]);
      for (int k = 0; k < e->nface; ++k) EXPECT_NE(e->faceid[k], disc);
    }
  }
}

// uv curves reaching 10 per cent past the open direction of the face's psurface widen the
// psurface to them with its shape kept; on an analytic cylinder nothing changes.
TEST_F(ReadSolidValidation, SurfaceExtendedToItsUvCurves) {
  for (auto form : {solidfix::surface_form::psurface, solidfix::surface_form::analytic}) {
    facefix::fixture_block fb;
    const solidfix::solid_fixture s = solidfix::add_cylinder_solid(&fb.b, form);
    ASSERT_GE(s.solid, 0);
    const int side = s.faces[0];
    auto* f = rec<gco::face>(&fb.b, side);
    int uc = 0, vc = 0;
    double box[4];
    ASSERT_EQ(check_surface_closed(&fb.b, f->surfid, &uc, &vc, box), 0);
    ASSERT_NE(uc, vc);
    const int open = uc ? 1 : 0;  // the open direction
    const double span = box[open + 2] - box[open];
    const double reach = box[open + 2] + 0.1 * span;
    gco::pcurve* pc = nullptr;
    for (int i = 0; i < face_edge_use_count(f) && !pc; ++i)
      if (f->edgeptr[i] > 0) pc = f->edgecurve[i];
    ASSERT_NE(pc, nullptr);
    for (int k = 0; k < pc->npoints; ++k) pc->points[4 * k + open] = reach - pc->origin[open];
    const double probe[2] = {0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3])};
    double before[3], after[3];
    ASSERT_EQ(eval_surface_points(&fb.b, f->surfid, 1, probe, before), 0);
    int top = fb.b.count;
    testlog::captured_log log;
    ASSERT_EQ(extend_surface_for_trim(fb.b.slots, fb.b.capacity, &top, side), 0) << log.text();
    double nbox[4];
    ASSERT_EQ(check_surface_closed(&fb.b, f->surfid, &uc, &vc, nbox), 0);
    ASSERT_EQ(eval_surface_points(&fb.b, f->surfid, 1, probe, after), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], before[k], 1e-9);
    if (form == solidfix::surface_form::psurface) {
      EXPECT_NEAR(nbox[open + 2], reach, 1e-9);
      EXPECT_NEAR(nbox[open], box[open], 1e-9);
    } else {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(nbox[k], box[k]);
    }
  }
}

}  // namespace
