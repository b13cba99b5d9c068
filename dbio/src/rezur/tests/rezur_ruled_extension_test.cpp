// Ruled surfaces of REZUR 5 faces extended to the faces' v range, sampled against the
// ruled surface they came from; and the edge pass of Data Exchange solids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_hybrid_edges.h"
#include "dbio/src/rezur/read/rezur_ruled_extension.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/string.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/test_support.h"

namespace {

gco::generator* line_generator(const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  gco::string* s = create_string({gco::string_item{300, 2, pts}});
  void* curve = s;
  gco::generator* g = create_generator(1200, GCO_STRING, &curve);
  free_string(&s);
  return g;
}

// The ruled surface from rail a0-a1 (v = 0) to rail b0-b1 (v = 1).
gco::rsurface* ruled(const double a0[3], const double a1[3], const double b0[3], const double b1[3]) {
  gco::generator* g1 = line_generator(a0, a1);
  gco::generator* g2 = line_generator(b0, b1);
  const double corners[12] = {a0[0], a0[1], a0[2], b0[0], b0[1], b0[2], a1[0], a1[1], a1[2], b1[0], b1[1], b1[2]};
  gco::string* c = create_string({gco::string_item{300, 4, corners}});
  gco::rsurface* r = create_rsurface(1400, 0, 0, 0.0, 1.0, &c, &g1, &g2);
  free_string(&c);
  free_generator(&g1);
  free_generator(&g2);
  return r;
}

class RezurRuledExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    progress_log.name = dir_.file("log.txt");
    ASSERT_EQ(open_progress_file(), 0);
    ASSERT_EQ(grow_gco_block(&block_, 8), 0);
  }
  void TearDown() override {
    free_gco_block(&block_);
    reset_progress_log();
  }
  int put(int type, void* record) {
    const int at = block_.count++;
    block_.slots[at] = gco_slot();
    block_.slots[at].id = 10 + at;
    block_.slots[at].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
    block_.slots[at].record = record;
    return at;
  }
  // A face on surface whose one uv curve runs from (0, v0) to (1, v1).
  int face_on(int surface, double v0, double v1) {
    gco::face* f = create_face(2100, 0, surface, 1, 1, 1);
    f->nedges[0] = 1;
    gco::pcurve* uv = nullptr;
    create_line_pcurve(0, v0, 0, 1, v1, 0, &uv);
    f->edgecurve[0] = uv;
    return put(GCO_FACE, f);
  }
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("log.txt"));
  }
  testsupport::scratch_dir dir_;
  gco_block block_;
};

TEST_F(RezurRuledExtension, FacesBeyondTheRailsGetTheExtendedSurface) {
  // The plane z = 0 between y = 0 and y = 1, sheared in x so that u and v both matter.
  const double a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, b0[3] = {1, 1, 0}, b1[3] = {3, 1, 0};
  struct box_case {
    double vmin, vmax;
    bool extended;
    double low, high;
  };
  const box_case cases[] = {
      {-0.2, 1.0, true, -0.2 - 0.00006, 1.0},
      {0.6, 1.2, false, 0, 1},
      {0.2, 1.2, true, 0.0, 1.2 + 0.00005},
  };
  for (const box_case& c : cases) {
    SCOPED_TRACE(c.vmin);
    free_gco_block(&block_);
    block_ = gco_block();
    ASSERT_EQ(grow_gco_block(&block_, 4), 0);
    const int surface = put(GCO_RSURFACE, ruled(a0, a1, b0, b1));
    const int face = face_on(surface, c.vmin, c.vmax);
    extend_rezur5_ruled_surface(&block_, face);
    if (!c.extended) {
      EXPECT_EQ(block_.slots[surface].header->type, GCO_RSURFACE);
      continue;
    }
    ASSERT_EQ(block_.slots[surface].header->type, GCO_PSURFACE);
    const gco::psurface* s = static_cast<const gco::psurface*>(block_.slots[surface].record);
    EXPECT_NEAR(s->vknots[0], c.low, 1e-12);
    EXPECT_NEAR(s->vknots[1], c.high, 1e-12);
    // Every point is the old surface's (x = 2u + v, y = v), also outside [0, 1] in v.
    std::vector<double> uv;
    for (double u : {0.0, 0.4, 1.0})
      for (double v : {c.low, 0.3, c.high}) uv.insert(uv.end(), {u, v});
    std::vector<double> out(9 * uv.size() / 2);
    ASSERT_EQ(eval_psurface_points_derivs(s, static_cast<int>(uv.size() / 2), uv.data(), out.data()), 0);
    for (size_t k = 0; k < uv.size() / 2; ++k) {
      EXPECT_NEAR(out[9 * k], 2 * uv[2 * k] + uv[2 * k + 1], 1e-9);
      EXPECT_NEAR(out[9 * k + 1], uv[2 * k + 1], 1e-9);
      EXPECT_NEAR(out[9 * k + 2], 0.0, 1e-12);
    }
  }
}

TEST_F(RezurRuledExtension, ARailThatWouldTurnBackKeepsTheRuledSurface) {
  // The second rail is seven times the first: 0.2 below the first it runs backwards.
  const double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, b0[3] = {0, 1, 0}, b1[3] = {7, 1, 0};
  const int surface = put(GCO_RSURFACE, ruled(a0, a1, b0, b1));
  const int face = face_on(surface, -0.2, 1.0);
  extend_rezur5_ruled_surface(&block_, face);
  EXPECT_EQ(block_.slots[surface].header->type, GCO_RSURFACE);
  EXPECT_EQ(log(), "Error in REZUR5 ruled surface processing (gco id 0 miptr 10)\n"
                   " - the surface self intersects when extrapolated for the face\n");
  EXPECT_EQ(run_status.read_status, 0);
  // Neither a face on another surface nor a slot that is no face changes anything.
  extend_rezur5_ruled_surface(&block_, surface);
  extend_rezur5_ruled_surface(&block_, 99);
  EXPECT_EQ(block_.slots[surface].header->type, GCO_RSURFACE);
}

TEST_F(RezurRuledExtension, HybridEdgePassRunsOnlyForSolidsOfDataExchangeData) {
  const double o[3] = {0, 0, 0}, u[3] = {2, 0, 0}, v[3] = {0, 0.5, 0};
  const int plane = put(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, o, u, v));
  gco::plane* pl = static_cast<gco::plane*>(block_.slots[plane].record);
  pl->uvec[0] = 2;  // as a Data Exchange plane keeps them
  pl->vvec[1] = 0.5;
  const int face = put(GCO_FACE, create_face(2100, 0, plane, 1, 1, 1));
  const int32_t nfaces[1] = {1};
  const int32_t faces[1] = {face};
  gco::bsolid* b = create_bsolid(2400, 0, 1, nfaces, faces);
  ASSERT_NE(b, nullptr);
  const int solid = put(GCO_BSOLID, b);
  block_.slots[solid].id = 0;
  EXPECT_EQ(process_hybrid_solid_edges(&block_, solid), 0);
  EXPECT_EQ(pl->uvec[0], 2.0);
  block_.slots[solid].id = 40;
  process_hybrid_solid_edges(&block_, solid);
  EXPECT_NEAR(pl->uvec[0], 1.0, 1e-12);
  EXPECT_NEAR(pl->vvec[1], 1.0, 1e-12);
  EXPECT_EQ(process_hybrid_solid_edges(&block_, face), 0);  // no solid
}

}  // namespace
