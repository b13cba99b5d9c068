// The start memo's record check, made in place: it agrees with comparing a fresh
// psurface_record_words list whatever single value of the record was changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/projection_start_memo.h"
#include "geometry/surfaces/psurface_words.h"
#include "support/occt_oracle.h"

namespace {

// The list is worth comparing only when readable comes back true, so callers test both.
std::vector<double> words_of(const gco::psurface* s, bool* readable) {
  std::vector<double> w;
  *readable = psurface_record_words(s, &w);
  return w;
}

// Compares bits, not values: 0.0 and -0.0 are equal under == but count as a change here. The sizes
// are compared first, so memcmp does not read past the shorter list.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

// Kind 'n' gets a rational surface with its own knots; any other kind gets 6 by 4 random points,
// no knots and a nonzero origin. The fixed seed makes repeated calls for one kind build the same
// surface, so each change starts from the same values.
gco::psurface* make_surface(char kind) {
  std::mt19937 rng(812);
  if (kind == 'n') return oracle::random_nurbs_psurface(rng, 3, 2, 7, 5, true, true);
  std::vector<double> net = oracle::random_points(rng, 6 * 4, 2.0, false);
  // Point 9 is row 1, column 3 of the six-column net, and + 1 picks its y; the "sign of a zero"
  // change looks for it at exactly that place.
  net[4 * 9 + 1] = 0.0;  // a zero that a sign change alone alters
  const double origin[3] = {1.0, -2.0, 0.5};
  return oracle::make_psurface(kind, 2, 3, 6, 4, net, {}, {}, origin, 0);
}

// One edit of a record, with the expected effect on its word list. The name is also used by the
// test to single out the two knot edits.
struct change {
  std::string name;
  std::function<void(gco::psurface*)> apply;
  bool words_change;  // false: a field the list does not hold
};

}  // namespace

TEST(PsurfaceWordsUnchanged, AgreesWithAFreshListForEveryChange) {
  const std::vector<change> changes = {
      {"nothing", [](gco::psurface*) {}, false},
      {"kind", [](gco::psurface* s) { s->kind = s->kind == 'z' ? 's' : 'z'; }, true},
      {"degree u", [](gco::psurface* s) { s->degree_u -= 1; }, true},
      {"degree v", [](gco::psurface* s) { s->degree_v -= 1; }, true},
      {"columns", [](gco::psurface* s) { s->ncols -= 1; }, true},
      {"rows", [](gco::psurface* s) { s->nrows -= 1; }, true},
      {"uniform u", [](gco::psurface* s) { s->uniform_u ^= 1; }, true},
      {"uniform v", [](gco::psurface* s) { s->uniform_v ^= 1; }, true},
      {"rational", [](gco::psurface* s) { s->rational ^= 1; }, true},
      {"closed u", [](gco::psurface* s) { s->uclosed ^= 1; }, true},
      {"closed v", [](gco::psurface* s) { s->vclosed ^= 1; }, true},
      {"iges type", [](gco::psurface* s) { s->iges_type += 3; }, true},
      {"planar", [](gco::psurface* s) { s->planar ^= 1; }, true},
      {"reserved 1", [](gco::psurface* s) { s->reserved1 += 1; }, true},
      {"reserved 2", [](gco::psurface* s) { s->reserved2 += 1; }, true},
      {"spare value", [](gco::psurface* s) { s->spare_value = 0.25; }, true},
      {"origin z", [](gco::psurface* s) { s->origin[2] = std::nextafter(s->origin[2], 9.0); },
       true},
      {"closure cache", [](gco::psurface* s) { s->closure_cache = 5; }, false},
      {"last u knot",
       [](gco::psurface* s) {
         // The last of the ncols + degree_u - 1 knots: index 8 for 7 columns of degree 3. The
         // pointer is tested first because the 's' surface is made without knots.
         if (s->uknots) s->uknots[s->ncols + s->degree_u - 2] += 1e-12;
       },
       true},
      {"first v knot",
       [](gco::psurface* s) {
         if (s->vknots) s->vknots[0] -= 1e-12;
       },
       true},
      {"weight in the last row",
       [](gco::psurface* s) { s->rows[s->nrows - 1][4 * (s->ncols - 1) + 3] *= 2.0; }, true},
      {"x in the first row", [](gco::psurface* s) { s->rows[0][0] += 1.0; }, true},
      {"sign of a zero",
       [](gco::psurface* s) {
         // In the 's' net this is the planted zero, and only its sign bit flips. In the 'n' net
         // the value is random, so when it is not zero the smallest possible step in another
         // coordinate is taken instead.
         double& y = s->rows[1][4 * 3 + 1];
         if (y == 0.0) y = -0.0;
         else s->rows[2][2] = std::nextafter(s->rows[2][2], 1e9);
       },
       true},
  };
  for (const char kind : {'n', 's'}) {
    for (const change& c : changes) {
      // A new surface for each pair of kind and change, so edits do not add up.
      gco::psurface* s = make_surface(kind);
      bool readable = false;
      const std::vector<double> kept = words_of(s, &readable);
      ASSERT_TRUE(readable);
      // Knots only a NURBS record holds: on another kind the change leaves the list alone.
      const bool changes_words =
          c.words_change && !(kind != 'n' && (c.name == "last u knot" || c.name == "first v knot"));
      c.apply(s);
      const std::vector<double> now = words_of(s, &readable);
      SCOPED_TRACE(testing::Message() << "kind " << kind << ": " << c.name);
      // Checks the table itself: the freshly read list must differ exactly when the entry says so,
      // and a record that has become unreadable counts as changed.
      EXPECT_EQ(!(readable && same_bits(now, kept)), changes_words);
      // The check under test must give the same verdict as reading a whole new list and comparing
      // it bit by bit.
      EXPECT_EQ(psurface_words_unchanged(s, kept), readable && same_bits(now, kept));
      oracle::free_test_psurface(&s);
    }
  }
}

TEST(PsurfaceWordsUnchanged, UnreadableRecordsAreChanged) {
  for (const char kind : {'n', 's'}) {
    gco::psurface* s = make_surface(kind);
    bool readable = false;
    const std::vector<double> kept = words_of(s, &readable);
    ASSERT_TRUE(readable);
    // The pointer is kept and put back, both so the record can be released whole and so the later
    // check on the restored record can succeed.
    double* row = s->rows[2];
    s->rows[2] = nullptr;
    EXPECT_FALSE(psurface_words_unchanged(s, kept)) << kind;
    s->rows[2] = row;
    if (kind == 'n') {
      double* k = s->vknots;
      s->vknots = nullptr;
      EXPECT_FALSE(psurface_words_unchanged(s, kept));
      s->vknots = k;
    }
    // With the pointers restored the record matches again, so the refusals above came from the
    // null pointers alone.
    EXPECT_TRUE(psurface_words_unchanged(s, kept)) << kind;
    EXPECT_FALSE(psurface_words_unchanged(nullptr, kept));
    oracle::free_test_psurface(&s);
  }
}

// Inside a scope, a moved origin (a value of the record's head, not of its net) is noticed:
// the answers are the search's on the record as it now is.
TEST(PsurfaceWordsUnchanged, MemoSearchesAgainAfterAHeadChange) {
  std::mt19937 rng(23);
  gco::psurface* s = oracle::random_nurbs_psurface(rng, 3, 3, 6, 6, false, false);
  ASSERT_EQ(build_psurface_iso_cache(s), 0);
  std::uniform_real_distribution<double> x(-6.0, 6.0);
  std::vector<double> P;
  for (int i = 0; i < 3 * 20; ++i) P.push_back(x(rng));
  struct start {
    int rc = 7;
    double u = 0, v = 0, d = 0;
    // Compares field by field: rc is an int followed by doubles, and a memcmp of the whole struct
    // would include padding bytes of no fixed value.
    bool operator==(const start& o) const {
      return rc == o.rc && std::memcmp(&u, &o.u, sizeof u) == 0 &&
             std::memcmp(&v, &o.v, sizeof v) == 0 && std::memcmp(&d, &o.d, sizeof d) == 0;
    }
  };
  // Answers from the memo or by a plain search, depending on the switch at the time of the call.
  auto ask = [&](int i) {
    start r;
    r.rc = psurface_projection_start(&P[3 * i], s, &r.u, &r.v, &r.d);
    return r;
  };
  // Opened before the first queries and alive to the end of the test, so the answers kept for the
  // old origin are still there when the moved record is asked about.
  const projection_start_memo_scope scope;
  std::vector<start> before;
  for (int i = 0; i < 20; ++i) before.push_back(ask(i));
  s->origin[0] += 2.5;
  int differ = 0;
  for (int i = 0; i < 20; ++i) {
    // The switch returns its previous setting, which is restored before the second call; want is
    // therefore the plain search's answer and got comes with the memo on, both for the moved
    // record.
    const int was = set_projection_start_memo(0);
    const start want = ask(i);
    set_projection_start_memo(was);
    const start got = ask(i);
    EXPECT_TRUE(got == want) << i;
    differ += !(got == before[i]);
  }
  // At least one answer must have changed with the origin; otherwise a memo handing out old
  // answers would pass the loop above.
  EXPECT_GT(differ, 0);
  oracle::free_test_psurface(&s);
}
