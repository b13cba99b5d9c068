// Kept answers of the psurface projection start search: inside a scope a repeated query
// gives the search's own bits, and a record changed in place is searched afresh.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/projection_start_memo.h"
#include "support/occt_oracle.h"

namespace {

using owned = oracle::owned_psurface;

struct start {
  int rc = 7;
  double u = -1.0, v = -1.0, d = -1.0;
  bool operator==(const start& o) const {
    return rc == o.rc && std::memcmp(&u, &o.u, sizeof u) == 0 &&
           std::memcmp(&v, &o.v, sizeof v) == 0 && std::memcmp(&d, &o.d, sizeof d) == 0;
  }
};

start search(const double* P, gco::psurface* s) {
  start r;
  r.rc = psurface_projection_start(P, s, &r.u, &r.v, &r.d);
  return r;
}

// The plain search's answer, with the kept answers switched off for the call.
start plain(const double* P, gco::psurface* s) {
  const int was = set_projection_start_memo(0);
  const start r = search(P, s);
  set_projection_start_memo(was);
  return r;
}

std::vector<double> random_points(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> x(-6.0, 6.0);
  std::vector<double> out;
  for (int i = 0; i < 3 * n; ++i) out.push_back(x(rng));
  return out;
}

}  // namespace

TEST(ProjectionStartMemo, RepeatedQueriesGiveTheSearchsBits) {
  std::mt19937 rng(11);
  for (const bool rational : {false, true}) {
    owned s(oracle::random_nurbs_psurface(rng, 3, 2, 7, 5, rational, true));
    const std::vector<double> P = random_points(rng, 40);
    std::vector<start> want;
    for (int i = 0; i < 40; ++i) want.push_back(plain(&P[3 * i], s.s));
    const projection_start_memo_scope scope;
    for (int pass = 0; pass < 3; ++pass)
      for (int i = 39; i >= 0; --i)
        EXPECT_TRUE(search(&P[3 * i], s.s) == want[i]) << rational << " " << pass << " " << i;
  }
}

// A control point moved in place, with the cache kept (stale) or rebuilt (a new cache may
// take the old one's address): the answer is the search's on the record as it now is.
TEST(ProjectionStartMemo, ChangedRecordIsSearchedAgain) {
  std::mt19937 rng(5);
  for (const bool rebuild : {false, true}) {
    owned s(oracle::random_nurbs_psurface(rng, 3, 3, 6, 6, false, false));
    const std::vector<double> P = random_points(rng, 30);
    const projection_start_memo_scope scope;
    std::vector<start> before;
    for (int i = 0; i < 30; ++i) before.push_back(search(&P[3 * i], s.s));
    for (int r = 0; r < s.s->nrows; ++r)
      for (int c = 0; c < s.s->ncols; ++c) s.s->rows[r][4 * c + 2] += 3.0 * ((r + c) % 3);
    if (rebuild) {
      free_psurface_iso_cache(&s.s->cache);
      ASSERT_EQ(build_psurface_iso_cache(s.s), 0);
    }
    int moved = 0;
    for (int i = 0; i < 30; ++i) {
      const start now = search(&P[3 * i], s.s);
      EXPECT_TRUE(now == plain(&P[3 * i], s.s)) << rebuild << " " << i;
      moved += !(now == before[i]);
    }
    EXPECT_GT(moved, 20) << rebuild;
  }
}

// Within one set-up scope a record's words are read once; a record changed between two
// such scopes (in one start scope) is searched again.
TEST(ProjectionStartMemo, SetupScopesReadTheRecordOncePerScope) {
  std::mt19937 rng(9);
  owned s(oracle::random_nurbs_psurface(rng, 3, 3, 6, 6, false, false));
  const std::vector<double> P = random_points(rng, 20);
  const projection_start_memo_scope scope;
  for (int round = 0; round < 2; ++round) {
    std::vector<start> want;
    for (int i = 0; i < 20; ++i) want.push_back(plain(&P[3 * i], s.s));
    {
      const psurface_setup_scope setups;
      for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 20; ++i)
          EXPECT_TRUE(search(&P[3 * i], s.s) == want[i]) << round << " " << pass << " " << i;
    }
    for (int r = 0; r < s.s->nrows; ++r)
      for (int c = 0; c < s.s->ncols; ++c) s.s->rows[r][4 * c + 2] += 2.0 * ((r * c) % 3);
  }
}
