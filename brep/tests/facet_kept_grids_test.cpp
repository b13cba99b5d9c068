// The psurface grids a facetting run keeps (psurface_grid asked twice for one face): a kept
// grid is handed back only for the same record values, tolerance and force flag, and is
// then the grid made afresh; a record changed in place, another tolerance or force flag
// gets its own fresh grid.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "brep/facet/curve_sampling.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/psurface.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

class KeptPsurfaceGrids : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_curve_sampling_memo();
    brep_options.surface_facet_tol = 0.01;
  }
  void TearDown() override {
    set_psurface_grid_memo(was_);
    reset_curve_sampling_memo();
  }
  const bool was_ = set_psurface_grid_memo(true);
};

// A rational biquadratic quarter torus (R 3, r 0.8) and a non-rational cubic by linear
// B-spline sheet with an interior knot in u and a wave in z.
gco::psurface* torus_patch() { return surftest::quarter_torus_patch(3.0, 0.8); }

gco::psurface* wave_sheet() {
  std::vector<double> p;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 5; ++i) p.insert(p.end(), {1.0 * i, 2.0 * j, (i % 2 ? 0.7 : -0.4), 1.0});
  const std::vector<double> uk = {0, 0, 0, 0.4, 1, 1, 1}, vk = {0, 1};
  const double O[3] = {0.5, -1.0, 2.0};
  return create_psurface(802, 3, 1, 5, 2, p.data(), 0.0, uk.data(), vk.data(), O, 0, 0, 0, 0, 0,
                         0, 0);
}

struct grid {
  int rc = 0;
  std::vector<double> u, v;
};

grid grid_of(surface_block& sb, int id) {
  ogl_face_data row;
  row.surface = id;
  row.surface_type = GCO_PSURFACE;
  grid g;
  g.rc = psurface_grid(&sb.b, 0, &row, 0.0);
  EXPECT_EQ(row.nuvals, static_cast<int>(row.u_values.size()));
  EXPECT_EQ(row.nvvals, static_cast<int>(row.v_values.size()));
  g.u = row.u_values;
  g.v = row.v_values;
  return g;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool same_grid(const grid& a, const grid& b) {
  return a.rc == b.rc && same_bits(a.u, b.u) && same_bits(a.v, b.v);
}

// The grid made with nothing kept.
grid fresh_grid(surface_block& sb, int id) {
  set_psurface_grid_memo(false);
  grid g = grid_of(sb, id);
  set_psurface_grid_memo(true);
  return g;
}

}  // namespace

TEST_F(KeptPsurfaceGrids, KeptGridIsTheFreshOneAndAChangedInputMakesItsOwn) {
  auto scale_points = [](gco::psurface* s) {
    for (int r = 0; r < s->nrows; ++r)
      for (int c = 0; c < 4 * s->ncols; ++c)
        if (c % 4 != 3) s->rows[r][c] *= 3.0;
  };
  struct change {
    const char* what;
    std::function<void(gco::psurface*)> apply;
  } changes[] = {
      {"points scaled in place", scale_points},
      {"one weight changed in place",
       [](gco::psurface* s) {
         s->rows[1][4 * 1 + 3] *= 0.5;
         s->rational = 1;
       }},
      {"an interior u knot moved in place",
       [](gco::psurface* s) {
         for (int i = 1; i + 1 < s->ncols + s->degree_u - 1; ++i)
           if (s->uknots[i] > s->uknots[0] && s->uknots[i] < s->uknots[i + 1]) {
             s->uknots[i] = 0.5 * (s->uknots[i] + s->uknots[i + 1]);
             return;
           }
         s->uknots[s->ncols + s->degree_u - 2] *= 2.0;
       }},
      {"the origin moved (no grid change expected)",
       [](gco::psurface* s) { s->origin[0] += 1.0; }},
      {"a finer tolerance", [](gco::psurface*) { brep_options.surface_facet_tol = 0.002; }},
      {"force off (breaks at repeated knots)", [](gco::psurface*) { brep_options.force = 0; }},
  };
  for (auto make : {torus_patch, wave_sheet})
    for (const change& ch : changes) {
      SCOPED_TRACE(ch.what);
      brep_options.surface_facet_tol = 0.01;
      brep_options.force = 1;
      reset_curve_sampling_memo();
      surface_block sb;
      gco::psurface* s = make();
      ASSERT_NE(s, nullptr);
      const int id = surftest::add_psurface(sb, s);
      const grid plain = fresh_grid(sb, id);
      ASSERT_EQ(plain.rc, 0);
      ASSERT_GE(plain.u.size(), 2u);
      ASSERT_GE(plain.v.size(), 2u);
      const grid first = grid_of(sb, id), kept = grid_of(sb, id);
      EXPECT_TRUE(same_grid(first, plain));
      EXPECT_TRUE(same_grid(kept, plain));
      ch.apply(s);
      const grid after = grid_of(sb, id);
      EXPECT_TRUE(same_grid(after, fresh_grid(sb, id)));
      // Every change but the origin's changes the grid, so a kept grid handed back for it
      // would show.
      if (std::strncmp(ch.what, "the origin", 10) != 0) {
        EXPECT_FALSE(same_grid(after, plain));
      }
      // Both records' grids stay kept side by side.
      EXPECT_TRUE(same_grid(grid_of(sb, id), after));
    }
}
