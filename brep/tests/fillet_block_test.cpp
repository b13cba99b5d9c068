// Fillet blocks: blend radii within 1 % of the start face's radius (strictly) are set to
// it, reported above 1e-5 of it and silent below, and the surfaces then lie at that radius
// from their axes; a neighbour at 1 % or more keeps its radius and stays out; two parallel
// walls of a blend get kind-12 constraints and an order; an ellipse start starts nothing;
// without a blend neighbour the annulus rules order the ring instead (the corner after a
// lone free plane, after the ring's faces, its equivalents after it).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/fillet_block.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/point.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
constexpr double kC = 100.0;  // the start face's arc radius

struct fillet_fixture {
  testlog::captured_log log;
  surftest::surface_block sb;
  constraint_table t;
  fillet_fixture() {
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    // Surface gco ids differ from face indices.
    for (int i = 0; i < 7; ++i) sb.add(GCO_POINT, create_point(0));
  }
  ~fillet_fixture() { fix_debug = 0; }
  // Srevolution about z whose generator is an arc of radius r in the xz plane, centred at
  // (400, 0, 0); an ellipse of half-axes r and r / 2 when `ellipse`.
  int corner(double r, bool ellipse = false) {
    const double c[3] = {400, 0, 0}, top[3] = {0, 0, 1};
    gco::conic* a = surftest::arc(c, r, kX, kZ, 0.0, 1.5);
    if (ellipse) {
      a->type = 'e';
      a->hminor = r / 2;
    }
    return surftest::add_srevolution(sb, 0.0, 1.0, kO, top, surftest::gen(GCO_CONIC, a));
  }
  // Tcylinder along z whose generator is an arc of radius r about the z axis.
  int blend(double r) {
    const double top[3] = {0, 0, 50};
    return surftest::add_tcylinder(sb, 0.0, 1.0, kO, top,
                                   surftest::gen(GCO_CONIC, surftest::arc(kO, r, kX, kY, 0.0, 3.0)));
  }
  int plane(double z) {
    const double o[3] = {0, 0, z};
    return surftest::add_plane(sb, o, kX, kY);
  }
  void faces_on(const std::vector<int>& surfs) {
    t.assign(surfs.size(), constraint_set{});
    for (size_t i = 0; i < surfs.size(); ++i) t[i].surf_gco_id = surfs[i];
  }
  void link(int a, int b, int kind, int iso = 1) {
    const int p = add_face_constraint(&t[a]);
    t[a].constraints[p].type = kind;
    t[a].constraints[p].face_id = b;
    t[a].constraints[p].surf_gco_id = t[b].surf_gco_id;
    t[a].constraints[p].iso_type = iso;
  }
  void run() {
    std::vector<int> group;
    for (size_t i = 0; i < t.size(); ++i) group.push_back((int)i);
    ASSERT_EQ(check_fillet_blocks(&sb.b, &t, group.data(), (int)group.size(), 1e-3), 0);
  }
  double radius(int face) {
    gco::tcylinder* tc = static_cast<gco::tcylinder*>(sb.record(t[face].surf_gco_id));
    return static_cast<gco::conic*>(tc->curve->curve)->hmajor;
  }
  // The largest departure of the tcylinder's sampled points from distance r to the z axis.
  double off_radius(int face, double r) {
    double worst = 0.0;
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 4; ++j) {
        const double uv[2] = {0.3 * i, 0.25 * j};
        double p[3];
        EXPECT_EQ(eval_surface_points(&sb.b, t[face].surf_gco_id, 1, uv, p), 0);
        worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - r));
      }
    return worst;
  }
  bool has(const std::string& s) const { return log.text().find(s) != std::string::npos; }
};

TEST(FilletBlock, BlendRadiiWithinOnePercentAreHarmonised) {
  fillet_fixture f;
  struct row {
    double r;
    bool joins;
    bool reported;
  } rows[] = {
      {100.5, true, true},      // 0.5 %
      {101.0, false, false},    // exactly 1 %: stays out
      {100.0005, true, false},  // below 1e-5 c: set silently
      {100.002, true, true},    // above 1e-5 c
      {99.2, true, true},
  };
  std::vector<int> surfs{f.corner(kC)};
  for (const row& w : rows) surfs.push_back(f.blend(w.r));
  f.faces_on(surfs);
  for (size_t i = 0; i < std::size(rows); ++i) f.link(0, 1 + (int)i, 10);
  f.run();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const int face = 1 + (int)i;
    char line[128];
    std::snprintf(line, sizeof line, "Fillet blend tcyl radius %.9f to %.9f\n", rows[i].r, kC);
    EXPECT_EQ(f.has(line), rows[i].reported) << rows[i].r << "\n" << f.log.text();
    if (rows[i].joins) {
      EXPECT_EQ(f.radius(face), kC) << rows[i].r;
      EXPECT_LT(f.off_radius(face, kC), 1e-9) << rows[i].r;
      EXPECT_TRUE(in_before_list(f.t[0], face)) << rows[i].r;  // rule 10p
    } else {
      EXPECT_EQ(f.radius(face), rows[i].r);
      EXPECT_LT(f.off_radius(face, rows[i].r), 1e-9);
      EXPECT_FALSE(in_before_list(f.t[0], face));
    }
  }
  EXPECT_TRUE(f.has("constraint 10p - 0 is after 1\n")) << f.log.text();
  EXPECT_FALSE(f.has("Annulus constraints"));  // the block has blend neighbours
}

TEST(FilletBlock, EllipseStartFaceStartsNothing) {
  fillet_fixture f;
  f.faces_on({f.corner(kC, true), f.blend(100.5)});
  f.link(0, 1, 10);
  f.run();
  EXPECT_EQ(f.radius(1), 100.5);
  EXPECT_EQ(f.t[0].nbefore + f.t[0].nafter, 0);
  EXPECT_EQ(f.log.text(), "");
}

TEST(FilletBlock, ParallelWallsOfABlendGetKind12AndAnOrder) {
  for (bool named : {false, true}) {
    fillet_fixture f;
    // 0 the corner, 1 the blend (radius c), 2 and 3 parallel planes the blend joins.
    f.faces_on({f.corner(kC), f.blend(kC), f.plane(0.0), f.plane(10.0)});
    f.link(0, 1, 10);
    f.link(1, 2, 6);
    f.link(1, 3, 6);
    f.link(2, 1, 6, 0);
    f.link(2, 0, 0, 0);  // face 2 has more face constraints than face 3
    f.link(3, 1, 6, 0);
    if (named) f.link(2, 3, 3, 0);
    const int pt = add_point_constraint(&f.t[2]);
    f.t[2].constraints[pt].type = 9;
    f.t[2].constraints[pt].face_id = 4;
    const int f2 = f.t[2].fconstraint, f3 = f.t[3].fconstraint;
    f.run();
    EXPECT_TRUE(f.has("constraint10m - 3 is after 2\n")) << f.log.text();
    EXPECT_TRUE(in_before_list(f.t[3], 2));
    // The blend follows both walls (rule 10a).
    EXPECT_TRUE(f.has("constraint 10a - 1 is after 2\n"));
    EXPECT_TRUE(f.has("constraint 10a - 1 is after 3\n"));
    if (named) {
      EXPECT_EQ(f.t[2].fconstraint, f2);
      EXPECT_EQ(f.t[3].fconstraint, f3);
    } else {
      ASSERT_EQ(f.t[2].fconstraint, f2 + 1);
      ASSERT_EQ(f.t[3].fconstraint, f3 + 1);
      const constraint_entry& a = f.t[2].constraints[f2];
      EXPECT_EQ(a.type, 12);
      EXPECT_EQ(a.face_id, 3);
      EXPECT_EQ(a.surf_gco_id, f.t[3].surf_gco_id);
      EXPECT_EQ(f.t[3].constraints[f3].type, 12);
      EXPECT_EQ(f.t[3].constraints[f3].face_id, 2);
      // The point constraint moved up behind the new face constraint.
      EXPECT_EQ(f.t[2].constraints[f2 + 1].type, 9);
      EXPECT_EQ(f.t[2].pconstraint, 1);
    }
  }
}

TEST(FilletBlock, WithoutABlendNeighbourTheAnnulusIsOrdered) {
  fillet_fixture f;
  // The only blend-kind neighbour is 1 % off: the block keeps one face, no radius changes,
  // and the annulus rules put the corner after the ring's tcylinder.
  f.faces_on({f.corner(kC), f.blend(101.0)});
  f.link(0, 1, 10, 1);
  f.run();
  EXPECT_EQ(f.radius(1), 101.0);
  EXPECT_FALSE(f.has("Fillet"));
  EXPECT_TRUE(f.has("Annulus constraints 2  starting with constraint 0 surface " +
                    std::to_string(f.t[0].surf_gco_id) + "\n"))
      << f.log.text();
  EXPECT_TRUE(f.has("   face 0  surface " + std::to_string(f.t[0].surf_gco_id) +
                    " n-annulus 1\n"));
  EXPECT_TRUE(f.has("      equivs none\n"));
  EXPECT_TRUE(f.has("constraint 20c - 0 is after 1\n"));
  EXPECT_TRUE(in_before_list(f.t[0], 1));
}

// Srevolution about z with a straight generator parallel to the axis at distance r.
int line_srev(fillet_fixture& f, double r) {
  const double a[3] = {r, 0, 0}, b[3] = {r, 0, 5}, top[3] = {0, 0, 1};
  return surftest::add_srevolution(f.sb, 0.0, 1.0, kO, top, surftest::gen(GCO_STRING, surftest::line(a, b)));
}

TEST(FilletBlock, AnnulusRulesTable) {
  // 0 the corner (no blend neighbour: its only blend-kind neighbour, the tcylinder 1, is
  // off its radius), 1 that tcylinder (the ring), 2 and 4 planes, 3 an equivalent of the
  // corner (kind 1).
  struct row {
    const char* what;
    bool plane_has_own_neighbour;  // plane 2 meets plane 4, which the ring does not
    bool two_free;                 // the corner also meets plane 4
    std::vector<std::string> lines, absent;
  } rows[] = {
      {"one free plane", false, false,
       {"constraint 20b - 0 is after 2\n", "constraint 20c - 0 is after 1\n",
        "constraint 20e - 3 is after 0\n"},
       {"constraint 20a"}},
      {"the free plane has a free neighbour", true, false,
       {"constraint 20a - 0 is after 2\n", "constraint 20c - 0 is after 1\n"},
       {"constraint 20b"}},
      {"two free planes", false, true, {"constraint 20c - 0 is after 1\n"},
       {"constraint 20a", "constraint 20b"}},
  };
  for (const row& r : rows) {
    fillet_fixture f;
    f.faces_on({f.corner(kC), f.blend(130.0), f.plane(0.0), line_srev(f, 500.0), f.plane(9.0)});
    f.link(0, 1, 10, 1);
    f.link(0, 2, 5, 2);
    f.link(0, 3, 1, 0);
    if (r.two_free) f.link(0, 4, 5, 2);
    f.link(1, 0, 10, 1);
    f.link(2, 0, 5, 0);
    if (r.plane_has_own_neighbour) f.link(2, 4, 2, 0);
    f.link(3, 0, 1, 0);
    f.run();
    const std::string text = f.log.text();
    EXPECT_TRUE(f.has("Equivalent constraints 1 \n")) << r.what << "\n" << text;
    EXPECT_TRUE(f.has("      equivs  " + std::to_string(f.t[3].surf_gco_id) + " \n")) << r.what;
    for (const std::string& l : r.lines) EXPECT_TRUE(f.has(l)) << r.what << ": " << l << text;
    for (const std::string& l : r.absent) EXPECT_FALSE(f.has(l)) << r.what << ": " << l;
    EXPECT_EQ(f.radius(1), 130.0);
  }
}

}  // namespace
