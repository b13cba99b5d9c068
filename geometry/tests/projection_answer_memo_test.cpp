// Kept answers of whole psurface projections: a query at a tolerance no finer than a kept
// answer's takes it, a finer one, a walked one from a far start, one on a changed record or
// one outside a set-up scope is projected again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/projection_start_memo.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/occt_oracle.h"

namespace {

using owned = oracle::owned_psurface;

struct foot {
  int rc = 7;
  double r[9] = {};
  double uv[2] = {};
  bool operator==(const foot& o) const {
    return rc == o.rc && std::memcmp(r, o.r, sizeof r) == 0 &&
           std::memcmp(uv, o.uv, sizeof uv) == 0;
  }
  double dist(const double* P) const {
    return std::sqrt((r[0] - P[0]) * (r[0] - P[0]) + (r[1] - P[1]) * (r[1] - P[1]) +
                     (r[2] - P[2]) * (r[2] - P[2]));
  }
};

foot project(const double* P, gco::psurface* s, double tol, const double* start) {
  foot f;
  if (start) {
    f.uv[0] = start[0];
    f.uv[1] = start[1];
  }
  f.rc = project_point_psurface(P, s, tol, start ? 1 : 0, 1, f.r, f.uv);
  return f;
}

// The projection itself, with kept answers switched off for the call.
foot plain(const double* P, gco::psurface* s, double tol, const double* start) {
  const int was = set_projection_answer_memo(0);
  const foot f = project(P, s, tol, start);
  set_projection_answer_memo(was);
  return f;
}

// Points a little off the surface at random parameters, with those parameters.
void near_points(std::mt19937& rng, const gco::psurface* s, int n, std::vector<double>* P,
                 std::vector<double>* uv) {
  double box[4];
  psurface_param_box(s, box);
  std::uniform_real_distribution<double> a(0.1, 0.9), off(-0.05, 0.05);
  for (int i = 0; i < n; ++i) {
    const double q[2] = {box[0] + a(rng) * (box[2] - box[0]), box[1] + a(rng) * (box[3] - box[1])};
    double S[3];
    ASSERT_EQ(eval_psurface_points(s, 1, q, S), 0);
    for (int k = 0; k < 3; ++k) P->push_back(S[k] + off(rng));
    uv->push_back(q[0]);
    uv->push_back(q[1]);
  }
}

}  // namespace

TEST(ProjectionAnswerMemo, CoarserQueriesTakeTheFinerAnswerAndFinerOnesProjectAgain) {
  std::mt19937 rng(21);
  for (const bool rational : {false, true}) {
    owned s(oracle::random_nurbs_psurface(rng, 3, 2, 7, 6, rational, false));
    std::vector<double> P, uv;
    near_points(rng, s.s, 30, &P, &uv);
    const projection_start_memo_scope starts;
    const psurface_setup_scope setups;
    int kept = 0;
    for (int i = 0; i < 30; ++i) {
      const double* p = &P[3 * i];
      const double* starts_of_i[2] = {nullptr, &uv[2 * i]};
      for (const double* start : starts_of_i) {
        const foot fine = project(p, s.s, 1e-7, start);
        ASSERT_TRUE(fine == plain(p, s.s, 1e-7, start)) << rational << " " << i;
        if (fine.rc != 0) continue;
        ++kept;
        // The coarse query takes the fine answer, which is as near as the coarse
        // projection's own to within its tolerance.
        const foot coarse = project(p, s.s, 1e-2, start);
        EXPECT_TRUE(coarse == fine) << rational << " " << i;
        const foot own = plain(p, s.s, 1e-2, start);
        ASSERT_EQ(own.rc, 0);
        EXPECT_LE(fine.dist(p), own.dist(p) + 1e-2) << rational << " " << i;
      }
      // Kept at a coarse tolerance first: the fine query is its own projection.
      const double* q = &P[3 * ((i + 7) % 30)];
      const double shifted[3] = {q[0] + 1e-3, q[1] - 2e-3, q[2] + 1e-3};
      project(shifted, s.s, 1e-2, nullptr);
      EXPECT_TRUE(project(shifted, s.s, 1e-8, nullptr) == plain(shifted, s.s, 1e-8, nullptr))
          << rational << " " << i;
    }
    EXPECT_GT(kept, 50) << rational;
  }
}

// A walked query from a start far from the kept foot, or a fresh query where only a walked
// answer is kept, is not answered from it.
TEST(ProjectionAnswerMemo, WalkedAnswersServeOnlyNearStarts) {
  std::mt19937 rng(4);
  owned s(oracle::random_nurbs_psurface(rng, 3, 3, 8, 8, false, false));
  double box[4];
  psurface_param_box(s.s, box);
  std::vector<double> P, uv;
  near_points(rng, s.s, 30, &P, &uv);
  const projection_start_memo_scope starts;
  const psurface_setup_scope setups;
  int far_tried = 0;
  for (int i = 0; i < 30; ++i) {
    const double* p = &P[3 * i];
    const foot walked = project(p, s.s, 1e-7, &uv[2 * i]);
    if (walked.rc != 0) continue;
    const double far[2] = {walked.uv[0] < 0.5 * (box[0] + box[2]) ? box[2] : box[0],
                           walked.uv[1] < 0.5 * (box[1] + box[3]) ? box[3] : box[1]};
    EXPECT_TRUE(project(p, s.s, 1e-2, far) == plain(p, s.s, 1e-2, far)) << i;
    EXPECT_TRUE(project(p, s.s, 1e-2, nullptr) == plain(p, s.s, 1e-2, nullptr)) << i;
    ++far_tried;
  }
  EXPECT_GT(far_tried, 20);
}

// A record changed in place between two set-up scopes, and queries outside any set-up
// scope, are projected again.
TEST(ProjectionAnswerMemo, ChangedRecordsAndUnscopedQueriesProjectAgain) {
  std::mt19937 rng(8);
  owned s(oracle::random_nurbs_psurface(rng, 3, 3, 6, 6, false, false));
  std::vector<double> P, uv;
  near_points(rng, s.s, 20, &P, &uv);
  const projection_start_memo_scope starts;
  {
    const psurface_setup_scope setups;
    for (int i = 0; i < 20; ++i) project(&P[3 * i], s.s, 1e-7, nullptr);
  }
  for (int r = 0; r < s.s->nrows; ++r)
    for (int c = 0; c < s.s->ncols; ++c) s.s->rows[r][4 * c + 2] += 0.5 * ((r + c) % 3);
  {
    const psurface_setup_scope setups;
    for (int i = 0; i < 20; ++i)
      EXPECT_TRUE(project(&P[3 * i], s.s, 1e-2, nullptr) == plain(&P[3 * i], s.s, 1e-2, nullptr))
          << i;
  }
  for (int i = 0; i < 20; ++i) {
    project(&P[3 * i], s.s, 1e-7, nullptr);
    EXPECT_TRUE(project(&P[3 * i], s.s, 1e-2, nullptr) == plain(&P[3 * i], s.s, 1e-2, nullptr))
        << i;
  }
}
