// The face fixtures are what they claim: every 3D edge lies on its face's surface (dense
// samples projected), edges end at their vertices, uses chain end to start around each
// loop, vertex loops sit on the surface, and no use has a uv curve yet.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/face_fixtures.h"

namespace {

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

double surface_distance(gco_block* b, int surface, const double* p) {
  double result[9], uv[2] = {0, 0};
  if (project_point_to_surface(p, b, surface, 1e-10, 0, 1, result, uv) != 0) return 1e30;
  return dist(result, p);
}

const double* vertex_at(gco_block* b, int id) {
  return static_cast<gco::vertex*>(b->slots[id].record)->org;
}

TEST(FaceFixtures, EdgesLieOnTheirSurfacesAndLoopsChain) {
  for (const auto& nb : facefix::all_fixtures()) {
    SCOPED_TRACE(nb.name);
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    const facefix::fixture fx = nb.build(b);
    ASSERT_FALSE(fx.faces.empty());
    ASSERT_GE(fx.solid, 0);
    for (int fid : fx.faces) {
      const auto* f = static_cast<gco::face*>(b->slots[fid].record);
      ASSERT_EQ(f->solid, fx.solid);
      int i = 0;
      for (int l = 0; l < f->ndom; ++l) {
        // Start and end vertex of each real use, in loop order.
        std::vector<int> starts, ends;
        for (int k = 0; k < f->nedges[l]; ++k, ++i) {
          EXPECT_EQ(f->edgecurve[i], nullptr);
          const int use = f->edgeptr[i];
          if (use < 0) {
            EXPECT_LT(surface_distance(b, f->surfid, vertex_at(b, -use)), 1e-7) << "vertex loop";
            continue;
          }
          if (use == 0) continue;
          const auto* e = static_cast<gco::edge*>(b->slots[use].record);
          ASSERT_EQ(b->slots[use].header->type, GCO_EDGE);
          bool ours = false;
          for (int k2 = 0; k2 < e->nface; ++k2) ours |= e->faceid[k2] == fid;
          EXPECT_TRUE(ours);
          double p[3 * 201];
          std::vector<double> ts(201);
          for (int s = 0; s <= 200; ++s) ts[s] = s / 200.0;
          ASSERT_EQ(eval_gco_curve(b, e->curvid, 201, ts.data(), 1, p), 0);
          EXPECT_LT(dist(p, vertex_at(b, e->vertid[0])), 1e-9);
          EXPECT_LT(dist(p + 600, vertex_at(b, e->vertid[1])), 1e-9);
          double worst = 0.0;
          for (int s = 0; s <= 200; ++s)
            worst = std::max(worst, surface_distance(b, f->surfid, p + 3 * s));
          EXPECT_LT(worst, 1e-7) << "edge " << use;
          const bool fwd = f->direction[i] > 0;
          starts.push_back(e->vertid[fwd ? 0 : 1]);
          ends.push_back(e->vertid[fwd ? 1 : 0]);
        }
        for (size_t k = 0; k < ends.size(); ++k)
          EXPECT_EQ(ends[k], starts[(k + 1) % starts.size()]) << "loop " << l << " use " << k;
      }
    }
  }
}

}  // namespace
