// Knot removal on curves and on nets: what knot insertion adds comes off again, what
// shapes the geometry stays; nets are checked against Open CASCADE's own knot removal.
#include "geometry/curves/knot_removal.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <random>
#include <vector>


namespace {

// A net in the form remove_surface_knots takes: rows of (x, y, z, w), full knot vectors,
// distinct values with multiplicities.
struct net {
  int pu = 0, pv = 0, nc = 0, nr = 0, rational = 0;
  std::vector<std::vector<double>> rows;
  std::vector<double> U, V, ud, vd;
  std::vector<int> um, vm;

  void set_distinct() {
    auto split = [](const std::vector<double>& K, std::vector<double>& d, std::vector<int>& m) {
      d.clear();
      m.clear();
      for (double k : K) {
        if (d.empty() || k > d.back()) {
          d.push_back(k);
          m.push_back(1);
        } else {
          ++m.back();
        }
      }
    };
    split(U, ud, um);
    split(V, vd, vm);
  }
  int run(double tol) {
    std::vector<double*> rp;
    for (auto& r : rows) rp.push_back(r.data());
    int mu = (int)U.size(), mv = (int)V.size();
    const int rc = remove_surface_knots(rp.data(), &nr, &nc, pu, pv, rational, U.data(), &mu,
                                        V.data(), &mv, um.data(), ud.data(), (int)ud.size(),
                                        vm.data(), vd.data(), (int)vd.size(), tol);
    U.resize(mu);
    V.resize(mv);
    return rc;
  }
};

Handle(Geom_BSplineSurface) to_occt(const net& n) {
  TColgp_Array2OfPnt poles(1, n.nc, 1, n.nr);
  TColStd_Array2OfReal weights(1, n.nc, 1, n.nr);
  for (int r = 0; r < n.nr; ++r)
    for (int c = 0; c < n.nc; ++c) {
      const double* q = &n.rows[r][4 * c];
      poles.SetValue(c + 1, r + 1, gp_Pnt(q[0], q[1], q[2]));
      weights.SetValue(c + 1, r + 1, n.rational ? q[3] : 1.0);
    }
  TColStd_Array1OfReal uk(1, (int)n.ud.size()), vk(1, (int)n.vd.size());
  TColStd_Array1OfInteger umu(1, (int)n.um.size()), vmu(1, (int)n.vm.size());
  for (size_t i = 0; i < n.ud.size(); ++i) uk(i + 1) = n.ud[i], umu(i + 1) = n.um[i];
  for (size_t i = 0; i < n.vd.size(); ++i) vk(i + 1) = n.vd[i], vmu(i + 1) = n.vm[i];
  return new Geom_BSplineSurface(poles, weights, uk, vk, umu, vmu, n.pu, n.pv);
}

net from_occt(const Handle(Geom_BSplineSurface) & s, int rational) {
  net n;
  n.pu = s->UDegree(), n.pv = s->VDegree(), n.nc = s->NbUPoles(), n.nr = s->NbVPoles();
  n.rational = rational;
  n.rows.assign(n.nr, std::vector<double>(4 * n.nc));
  for (int r = 0; r < n.nr; ++r)
    for (int c = 0; c < n.nc; ++c) {
      const gp_Pnt p = s->Pole(c + 1, r + 1);
      double* q = &n.rows[r][4 * c];
      q[0] = p.X(), q[1] = p.Y(), q[2] = p.Z(), q[3] = s->Weight(c + 1, r + 1);
    }
  for (int i = 1; i <= s->NbUKnots(); ++i)
    for (int k = 0; k < s->UMultiplicity(i); ++k) n.U.push_back(s->UKnot(i));
  for (int i = 1; i <= s->NbVKnots(); ++i)
    for (int k = 0; k < s->VMultiplicity(i); ++k) n.V.push_back(s->VKnot(i));
  n.set_distinct();
  return n;
}

// A random net of degrees pu, pv on the given distinct interior knots (multiplicity 1).
net random_net(std::mt19937& rng, int pu, int pv, const std::vector<double>& uin,
               const std::vector<double>& vin, int rational) {
  std::uniform_real_distribution<double> xyz(-5.0, 5.0), w(0.5, 2.0);
  net n;
  n.pu = pu, n.pv = pv, n.rational = rational;
  auto clamp = [](int p, const std::vector<double>& in) {
    std::vector<double> K(p + 1, 0.0);
    K.insert(K.end(), in.begin(), in.end());
    K.insert(K.end(), p + 1, 1.0);
    return K;
  };
  n.U = clamp(pu, uin);
  n.V = clamp(pv, vin);
  n.nc = (int)n.U.size() - pu - 1;
  n.nr = (int)n.V.size() - pv - 1;
  n.rows.assign(n.nr, std::vector<double>(4 * n.nc));
  for (auto& r : n.rows)
    for (int c = 0; c < n.nc; ++c) {
      r[4 * c] = xyz(rng), r[4 * c + 1] = xyz(rng), r[4 * c + 2] = xyz(rng);
      r[4 * c + 3] = rational ? w(rng) : 1.0;
    }
  n.set_distinct();
  return n;
}

void expect_same_net(const net& a, const net& b, double tol) {
  ASSERT_EQ(a.nc, b.nc);
  ASSERT_EQ(a.nr, b.nr);
  ASSERT_EQ(a.U.size(), b.U.size());
  ASSERT_EQ(a.V.size(), b.V.size());
  for (size_t i = 0; i < a.U.size(); ++i) EXPECT_NEAR(a.U[i], b.U[i], 1e-12);
  for (size_t i = 0; i < a.V.size(); ++i) EXPECT_NEAR(a.V[i], b.V[i], 1e-12);
  // The distinct-value arrays stay as given: a value removed entirely keeps multiplicity 0.
  auto nonzero = [](std::vector<int> m) {
    std::erase(m, 0);
    return m;
  };
  EXPECT_EQ(nonzero(a.um), nonzero(b.um));
  EXPECT_EQ(nonzero(a.vm), nonzero(b.vm));
  for (int r = 0; r < a.nr; ++r)
    for (int c = 0; c < 4 * a.nc; ++c)
      if (a.rational || c % 4 != 3) {
        EXPECT_NEAR(a.rows[r][c], b.rows[r][c], tol) << r << "," << c;
      }
}

TEST(RemoveSurfaceKnots, InsertedKnotsComeOffAsOpenCascadeRemovesThem) {
  std::mt19937 rng(18);
  for (int rational = 0; rational <= 1; ++rational) {
    const net original = random_net(rng, 3, 2, {0.3, 0.6}, {0.5}, rational);
    Handle(Geom_BSplineSurface) s = to_occt(original);
    s->InsertUKnot(0.45, 1, 1e-12);
    s->InsertUKnot(0.6, 1, 1e-12);  // raises an existing knot to multiplicity 2
    s->InsertVKnot(0.25, 2, 1e-12);
    net refined = from_occt(s, rational);
    ASSERT_EQ(refined.nc, original.nc + 2);
    ASSERT_EQ(refined.nr, original.nr + 2);
    // Open CASCADE's removal of the same insertions.
    Handle(Geom_BSplineSurface) o = Handle(Geom_BSplineSurface)::DownCast(s->Copy());
    ASSERT_TRUE(o->RemoveUKnot(3, 0, 1e-6));  // 0.45
    ASSERT_TRUE(o->RemoveUKnot(3, 1, 1e-6));  // 0.6 back to multiplicity 1
    ASSERT_TRUE(o->RemoveVKnot(2, 0, 1e-6));  // 0.25
    const net oracle = from_occt(o, rational);

    ASSERT_EQ(refined.run(1e-6), 0);
    expect_same_net(refined, original, 1e-9);
    expect_same_net(refined, oracle, 1e-9);
  }
}

TEST(RemoveSurfaceKnots, KnotsThatShapeTheNetStay) {
  std::mt19937 rng(5);
  // No interior knots at all.
  net bezier = random_net(rng, 2, 3, {}, {}, 0);
  const net before = bezier;
  ASSERT_EQ(bezier.run(1e-4), 0);
  expect_same_net(bezier, before, 0.0);

  // A random net: its knots are real; nothing may come off within a small tolerance.
  net real = random_net(rng, 2, 3, {0.4}, {0.3, 0.7}, 0);
  const net real_before = real;
  ASSERT_EQ(real.run(1e-4), 0);
  expect_same_net(real, real_before, 0.0);
}

TEST(RemoveSurfaceKnots, OneRowKeepsTheKnotForAll) {
  std::mt19937 rng(7);
  const net original = random_net(rng, 2, 1, {}, {}, 0);
  Handle(Geom_BSplineSurface) s = to_occt(original);
  s->InsertUKnot(0.5, 1, 1e-12);
  net refined = from_occt(s, 0);
  refined.rows[1][4 * 2 + 2] += 0.5;  // row 1 now bends at the knot
  const net bent = refined;
  ASSERT_EQ(refined.run(1e-4), 0);
  expect_same_net(refined, bent, 0.0);
}

TEST(RemoveSurfaceKnots, RationalWeightsCount) {
  std::mt19937 rng(11);
  const net original = random_net(rng, 2, 1, {}, {}, 1);
  Handle(Geom_BSplineSurface) s = to_occt(original);
  s->InsertUKnot(0.5, 1, 1e-12);
  net refined = from_occt(s, 1);
  // Changing the weight of the new point and its position so that x w, y w, z w stay as
  // they were leaves only the weight off the removable form.
  for (auto& row : refined.rows) {
    double* q = &row[4 * 2];
    const double w = q[3], w2 = 1.5 * w;
    for (int c = 0; c < 3; ++c) q[c] = q[c] * w / w2;
    q[3] = w2;
  }
  const net changed = refined;
  ASSERT_EQ(refined.run(1e-4), 0);
  expect_same_net(refined, changed, 0.0);
}

// Curves: a cubic Bezier span split by a triple knot comes back whole; a corner stays.
TEST(CurveKnotRemoval, CountsAndRemovesByCount) {
  // Cubic Bezier (0,0) (1,2) (3,2) (4,0) split at 0.5 by de Casteljau: 7 points, knot 0.5 x3.
  const double b[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  double l1[3][2], l2[2][2], l3[2];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) l1[i][k] = 0.5 * (b[i][k] + b[i + 1][k]);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k) l2[i][k] = 0.5 * (l1[i][k] + l1[i + 1][k]);
  for (int k = 0; k < 2; ++k) l3[k] = 0.5 * (l2[0][k] + l2[1][k]);
  const double* split[7] = {b[0], l1[0], l2[0], l3, l2[1], l1[2], b[3]};
  std::vector<double> P;
  for (const double* q : split) P.insert(P.end(), {q[0], q[1], 0.0, 1.0});
  std::vector<double> U = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
  const double distinct[3] = {0, 0.5, 1};
  const int mults[3] = {4, 3, 4};
  int counts[3] = {-1, -1, -1};
  EXPECT_EQ(count_removable_knots(P.data(), 7, 3, 0, 3, U.data(), 11, 1e-9, counts), 3);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 0);
  int n = 7, out_mults[3], out_m = 0;
  std::vector<double> out_knots(11);
  ASSERT_EQ(remove_knots_by_count(P.data(), &n, 3, mults, distinct, 3, U.data(), 11, counts,
                                  out_mults, out_knots.data(), &out_m),
            0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out_m, 8);
  EXPECT_EQ(out_mults[1], 0);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(P[4 * i + k], b[i][k], 1e-12);

  // A corner at a double knot: the tangent turns there, nothing comes off.
  std::vector<double> C = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1, 4, 1, 0, 1, 5, 0, 0, 1};
  std::vector<double> K = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
  EXPECT_EQ(count_removable_knots(C.data(), 6, 3, 0, 3, K.data(), 10, 1e-6, counts), 0);
  // No interior knot.
  std::vector<double> K0 = {0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(count_removable_knots(C.data(), 4, 3, 0, 2, K0.data(), 8, 1e-6, counts), 0);
  // A count beyond the multiplicity is refused and changes nothing.
  const int too_many[3] = {0, 4, 0};
  n = 4;
  EXPECT_EQ(remove_knots_by_count(P.data(), &n, 3, mults, distinct, 3, U.data(), 11, too_many,
                                  out_mults, out_knots.data(), &out_m),
            -1);
  EXPECT_EQ(n, 4);
}

// A curve in the form remove_curve_knots takes: homogeneous points, full knot vector.
struct hcurve {
  int p = 0;
  std::vector<double> P;  // x w, y w, z w, w
  std::vector<double> U;
  int npoints() const { return (int)P.size() / 4; }
  int run(int rational, double tol) {
    int n = npoints(), m = (int)U.size();
    const int removed = remove_curve_knots(P.data(), &n, p, rational, U.data(), &m, tol);
    P.resize(4 * n);
    U.resize(m);
    return removed;
  }
};

Handle(Geom_BSplineCurve) curve_to_occt(const hcurve& c) {
  const int n = c.npoints();
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    const double* q = &c.P[4 * i];
    poles.SetValue(i + 1, gp_Pnt(q[0] / q[3], q[1] / q[3], q[2] / q[3]));
    weights.SetValue(i + 1, q[3]);
  }
  std::vector<double> d;
  std::vector<int> mu;
  for (double k : c.U) {
    if (d.empty() || k > d.back()) {
      d.push_back(k);
      mu.push_back(1);
    } else {
      ++mu.back();
    }
  }
  TColStd_Array1OfReal kn(1, (int)d.size());
  TColStd_Array1OfInteger km(1, (int)d.size());
  for (size_t i = 0; i < d.size(); ++i) kn(i + 1) = d[i], km(i + 1) = mu[i];
  return new Geom_BSplineCurve(poles, weights, kn, km, c.p);
}

hcurve curve_from_occt(const Handle(Geom_BSplineCurve) & b) {
  hcurve c;
  c.p = b->Degree();
  for (int i = 1; i <= b->NbPoles(); ++i) {
    const gp_Pnt q = b->Pole(i);
    const double w = b->Weight(i);
    c.P.insert(c.P.end(), {q.X() * w, q.Y() * w, q.Z() * w, w});
  }
  for (int i = 1; i <= b->NbKnots(); ++i)
    for (int k = 0; k < b->Multiplicity(i); ++k) c.U.push_back(b->Knot(i));
  return c;
}

void expect_same_curve(const hcurve& a, const hcurve& b, double tol) {
  ASSERT_EQ(a.P.size(), b.P.size());
  ASSERT_EQ(a.U.size(), b.U.size());
  for (size_t i = 0; i < a.U.size(); ++i) EXPECT_NEAR(a.U[i], b.U[i], 1e-12) << i;
  for (size_t i = 0; i < a.P.size(); ++i) EXPECT_NEAR(a.P[i], b.P[i], tol) << i;
}

hcurve cubic_bezier(int rational) {
  hcurve c;
  c.p = 3;
  const double xyz[4][3] = {{0, 0, 0}, {1, 2, 0.5}, {3, 2, -0.5}, {4, 0, 1}};
  const double w[4] = {1.0, rational ? 0.7 : 1.0, rational ? 1.6 : 1.0, 1.0};
  for (int i = 0; i < 4; ++i)
    c.P.insert(c.P.end(), {xyz[i][0] * w[i], xyz[i][1] * w[i], xyz[i][2] * w[i], w[i]});
  c.U = {0, 0, 0, 0, 1, 1, 1, 1};
  return c;
}

// Inserted knots come off as Open CASCADE removes them and give the curve back.
TEST(RemoveCurveKnots, InsertedKnotsComeOffAsOpenCascadeRemovesThem) {
  struct insert_case {
    const char* what;
    int rational;
    std::vector<std::pair<double, int>> inserts;  // value, multiplicity added
    int removed;
  } cases[] = {{"triple knot in a cubic Bezier", 0, {{0.5, 3}}, 3},
               {"double knot in a cubic Bezier", 0, {{0.4, 2}}, 2},
               {"triple knot in a rational cubic", 1, {{0.3, 3}}, 3},
               {"two knots, one double", 0, {{0.25, 1}, {0.7, 2}}, 3}};
  for (const insert_case& k : cases) {
    SCOPED_TRACE(k.what);
    const hcurve original = cubic_bezier(k.rational);
    Handle(Geom_BSplineCurve) b = curve_to_occt(original);
    for (const auto& [u, mult] : k.inserts) b->InsertKnot(u, mult, 1e-12);
    hcurve refined = curve_from_occt(b);
    ASSERT_EQ(refined.npoints(), 4 + k.removed);
    // Open CASCADE's removal of the same knots, each down to nothing.
    Handle(Geom_BSplineCurve) o = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
    while (o->NbKnots() > 2) ASSERT_TRUE(o->RemoveKnot(2, 0, 1e-9));
    const hcurve oracle = curve_from_occt(o);
    EXPECT_EQ(refined.run(k.rational, 1e-9), k.removed);
    expect_same_curve(refined, original, 1e-12);
    expect_same_curve(refined, oracle, 1e-12);
  }
}

TEST(RemoveCurveKnots, KnotsThatShapeTheCurveStay) {
  // A corner at a double knot: the tangent turns there, both occurrences stay.
  hcurve corner;
  corner.p = 3;
  corner.P = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1, 4, 1, 0, 1, 5, 0, 0, 1};
  corner.U = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
  // A random cubic's simple knots are real too.
  hcurve real;
  real.p = 3;
  real.P = {0, 0, 0, 1, 1, 3, 0, 1, 2, -1, 1, 1, 3, 2, 0, 1, 4, 0, 2, 1, 6, 1, 0, 1};
  real.U = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
  struct stay_case {
    const char* what;
    hcurve c;
    int rational;
    double tol;
  } cases[] = {{"corner", corner, 0, 1e-6},
               {"real knots", real, 0, 1e-4},
               {"no interior knot", cubic_bezier(0), 0, 1.0},
               {"negative tolerance", corner, 0, -1.0}};
  for (stay_case& k : cases) {
    SCOPED_TRACE(k.what);
    const hcurve before = k.c;
    EXPECT_EQ(k.c.run(k.rational, k.tol), 0);
    expect_same_curve(k.c, before, 0.0);
    // Open CASCADE agrees that the interior knots cannot go.
    if (before.U.size() > 8 && k.tol > 0) {
      Handle(Geom_BSplineCurve) o = curve_to_occt(before);
      EXPECT_FALSE(o->RemoveKnot(2, o->Multiplicity(2) - 1, k.tol));
    }
  }
}

TEST(RemoveCurveKnots, DistanceEqualToTheToleranceComesOff) {
  // Degree 1: the middle point sits 0.25 off the chord of its neighbours.
  hcurve c;
  c.p = 1;
  c.P = {0, 0, 0, 1, 1, 0.25, 0, 1, 2, 0, 0, 1};
  c.U = {0, 0, 0.5, 1, 1};
  hcurve tight = c;
  EXPECT_EQ(tight.run(0, 0.25 - 1e-12), 0);
  EXPECT_EQ(c.run(0, 0.25), 1);
  ASSERT_EQ(c.npoints(), 2);
  EXPECT_EQ(c.P[4], 2.0);
  EXPECT_EQ(c.U.size(), 4u);
}

TEST(RemoveCurveKnots, WeightsCountOnlyWithTheRationalFlag) {
  Handle(Geom_BSplineCurve) b = curve_to_occt(cubic_bezier(1));
  b->InsertKnot(0.5, 1, 1e-12);
  hcurve refined = curve_from_occt(b);
  // The middle new point keeps x w, y w, z w and changes w: only the weight is off.
  refined.P[4 * 2 + 3] *= 1.5;
  hcurve plain = refined;
  EXPECT_EQ(refined.run(1, 1e-6), 0);
  EXPECT_EQ(plain.run(0, 1e-6), 1);
  EXPECT_EQ(plain.npoints(), 4);
}

}  // namespace
