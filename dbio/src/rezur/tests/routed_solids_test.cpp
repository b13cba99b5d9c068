// Routed centreline passes: piping pipes, rods and bends, HVAC ducts from size texts,
// electrical style 1 shapes and style 2 cables grouped into route trees.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/routed/routed_solids.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "testsupport/test_support.h"

namespace {

using pt = std::vector<double>;
constexpr double kPi = 3.14159265358979323846;

// Each test appends NLINE strings to block_, hangs size or text attributes on them, makes one call
// to a process_ function and then reads the outcome back from the slots and the log. The
// routed_geom option is set after the base set-up, and a test that resets the options has to set
// it again.
class RoutedSolids : public rezur_test::logged_block_test {
 protected:
  void SetUp() override {
    logged_block_test::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // tested here to stop this one.
    if (HasFatalFailure()) return;
    read_options.routed_geom = 1;
  }
  // Returns the slot index, not the MIPTR. The attribute helpers below take that index, and the
  // expected log texts show it as gcoid. The points are flat x, y, z triples, so six numbers make
  // two points.
  int nline(int miptr, const pt& pts) {
    if (block_.capacity <= block_.count) {
      EXPECT_EQ(grow_gco_block(&block_, 10), 0);
    }
    // The index and the slot reference are taken after the block has grown, so they stay good even
    // if growing moves the slots.
    const int at = block_.count;
    gco_slot& s = block_.slots[at];
    s.id = miptr;
    s.header = create_entity_header(600, GCO_STRING, 4, 'm', 'y', 'y', 'n');
    s.record = create_string({gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()},
                              gco::string_item{304, 0, nullptr}});
    block_.count = at + 1;
    return at;
  }
  void dbl(int id, int code, double v) { attach_double_attr(&block_, id, code, "P", v); }
  void txt(int id, int code, const char* t) { add_text_attribute_u(&block_, id, code, "P", t); }
  // Indexes come out in ascending slot order, so the last element is the solid written last. Slots
  // without a header are passed over.
  std::vector<int> solids(int from = 0) {
    std::vector<int> v;
    for (int i = from; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_BSOLID) v.push_back(i);
    return v;
  }
  // The solid passes the check, has the volume, the MIPTR and the generated mark.
  // caps_in_bore: the check samples a cap at 80 % of its outer loop, which falls in the
  // bore of a thin wall; those caps are left to Open CASCADE's validity and volume.
  void expect_solid(int s, int miptr, double volume, double size,
                    const std::function<bool(const double*)>& inside, bool occt = true,
                    int caps_in_bore = 0) {
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, s, size, inside, occt);
    EXPECT_EQ(r.topology, 0) << log();
    EXPECT_EQ(r.inward_faces, caps_in_bore);
    // With occt false neither the validity nor the volume is compared, which leaves the topology,
    // the face directions, the MIPTR and the mark.
    if (occt) {
      EXPECT_TRUE(r.valid);
    }
    if (occt) {
      // The tolerance is relative: for the first pipe row, pi * (2500 - 1600) * 300 is about
      // 848230, so a difference of about 8.5 passes.
      EXPECT_NEAR(r.volume, volume, 1e-5 * volume);
    }
    EXPECT_EQ(block_.slots[s].id, miptr);
    int index = -1, n = 1;
    // Starting from -1 shows that the 0 expected below was really read from the attribute.
    int32_t v = -1;
    // A failure here leaves this helper before index is used, but the calling test goes on.
    ASSERT_EQ(find_attr_by_code(&block_, s, 121213, &index), 0);
    EXPECT_EQ(get_attr_ints(&block_, s, index, &n, &v), 0);
    EXPECT_EQ(v, 0);
  }
};

// Along x from 0 to L: a tube between the radii.
std::function<bool(const double*)> tube_x(double L, double outer, double inner) {
  // Captures by value, because the returned function outlives the parameters.
  return [=](const double* q) {
    const double d = std::hypot(q[1], q[2]);
    // The 1e-6 slack matters for rods: with an inner radius of 0, a sample exactly on the axis has
    // d = 0 and must still count as inside.
    return q[0] > 0 && q[0] < L && d < outer && d > inner - 1e-6;
  };
}

TEST_F(RoutedSolids, PipingPipesAndRods) {
  // od, id and plist are diameters to be attached as attributes, while outer and inner are the
  // radii expected from them.
  struct row {
    const char* name;
    double od, id, plist;  // 0: property absent
    bool no_in, ctr;
    double outer, inner;
  };
  // 100 and 80 give radii 50 and 40. The no_in option drops the bore, so the inner radius is 0. A
  // plist of 30 wins over both diameters and gives a full rod of radius 15.
  const row rows[] = {
      {"pipe", 100, 80, 0, false, false, 50, 40},
      {"no inner", 100, 80, 0, true, true, 50, 0},
      {"plist rod", 100, 80, 30, false, false, 15, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row starts from an empty block, or the solid of the row before would be counted too.
    // Resetting the options also clears routed_geom, hence its second setting.
    free_gco_block(&block_);
    reset_options();
    read_options.routed_geom = 1;
    read_options.routed_no_in = r.no_in;
    read_options.routed_ctr = r.ctr;
    const int n = nline(7, {0, 0, 0, 300, 0, 0});
    dbl(n, 47113, r.od);
    dbl(n, 47114, r.id);
    // Absent and zero are different cases: a tiny value that is present is refused as invalid, as
    // PipingRefusals shows.
    if (r.plist > 0) dbl(n, 47130, r.plist);
    ASSERT_EQ(process_routed_geometry(&block_), 0) << log();
    const auto s = solids();
    ASSERT_EQ(s.size(), 1u) << log();
    expect_solid(s[0], 7, kPi * (r.outer * r.outer - r.inner * r.inner) * 300, 300,
                 tube_x(300, r.outer, r.inner));
    // The centreline gets MIPTR -1 once its solid exists, unless routed_ctr asks for it to be
    // kept.
    EXPECT_EQ(block_.slots[n].id, r.ctr ? 7 : -1);
    int index = -1;
    EXPECT_EQ(find_attr_by_code(&block_, s[0], 47113, &index), 0);
    EXPECT_NE(log().find("REZUR miptr 7 written to GCO Brep " + std::to_string(s[0]) + "\n"),
              std::string::npos);
  }
}

TEST_F(RoutedSolids, BendFollowsItsArcAndLeavesNoArc) {
  // The middle point at 45 degrees, about (70.7, 70.7). The points (90, 40) and (40, 90) lie 98.5
  // from the axis, so the expected radius of 100 fits the first, middle and last points but not
  // these two.
  const double h = 100 / std::sqrt(2.0);
  const int n = nline(8, {100, 0, 0, 90, 40, 0, h, h, 0, 40, 90, 0, 0, 100, 0});
  dbl(n, 47113, 20);
  dbl(n, 47127, 1);
  ASSERT_EQ(process_routed_geometry(&block_), 0) << log();
  const auto s = solids();
  ASSERT_EQ(s.size(), 1u) << log();
  // A quarter ring of tube radius 10 about the z axis, bend radius 100.
  const auto inside = [](const double* q) {
    const double rho = std::hypot(q[0], q[1]);
    return q[0] > 0 && q[1] > 0 && std::hypot(rho - 100, q[2]) < 10;
  };
  // Section area times centreline length: pi * 10 * 10 times 157.08, about 49348. No inner
  // diameter is attached, so the section is a full disc.
  expect_solid(s[0], 8, kPi * 100 * (kPi / 2 * 100), 100, inside);
  for (int i = 0; i < block_.count; ++i) {
    const entity_header* h = block_.slots[i].header;
    if (h && h->type == GCO_CONIC) {
      EXPECT_EQ(h->subordinate, 'g') << i;  // only the solid's edge curves
    }
  }
}

TEST_F(RoutedSolids, PipingRefusals) {
  // The path is 100 long, but its ends are 0.05 apart, and that is enough for it to be refused as
  // too short.
  const int closed = nline(9, {0, 0, 0, 50, 0, 0, 0, 0, 0.05});
  dbl(closed, 47113, 20);
  const int bad = nline(10, {0, 0, 0, 50, 0, 0});
  dbl(bad, 47130, 0.0005);
  // MIPTR -1 marks an entity as removed, so this one gives no solid despite its valid diameter.
  const int removed = nline(-1, {0, 0, 0, 50, 0, 0});
  dbl(removed, 47113, 20);
  // Without any size attribute the NLINE is left as it is and keeps its MIPTR.
  const int bare = nline(12, {0, 0, 0, 50, 0, 0});
  ASSERT_EQ(process_routed_geometry(&block_), 0);
  EXPECT_TRUE(solids().empty());
  const std::string l = log();
  EXPECT_NE(l.find("REZUR miptr 9 - length less than tolerance - ignored\n"), std::string::npos);
  EXPECT_EQ(block_.slots[closed].id, -1);
  EXPECT_NE(l.find("Error: NLINE MIPTR 10 - invalid PLIST value = 0. Routed shape could not be "
                   "created for this entity.\n"),
            std::string::npos);
  EXPECT_EQ(block_.slots[bad].id, 10);
  EXPECT_EQ(block_.slots[bare].id, 12);
  // The call itself returns 0 even with refused entities; the trouble shows in the run status.
  EXPECT_EQ(run_status.read_status, 1);
}

TEST_F(RoutedSolids, PipingRunFallsBackToSegmentsWhenTooShortForOneRoute) {
  // The segments are 20, 0.05 and 4.95 long. The middle one defeats the single route, and the
  // second attempt, segment by segment, skips it and makes solids of the other two.
  const int n = nline(11, {0, 0, 0, 20, 0, 0, 20.05, 0, 0, 25, 0, 0});
  dbl(n, 47113, 90);
  ASSERT_EQ(process_routed_geometry(&block_), 0);
  const std::string l = log();
  EXPECT_NE(l.find("Duct MIPTR 11 gcoid 0 GTRN/MITR too short - ignored\n"), std::string::npos);
  EXPECT_NE(l.find("Warning: failed to create pipe as single route.\n"), std::string::npos);
  EXPECT_NE(l.find("REZUR miptr 11 short segment skipped\n"), std::string::npos);
  EXPECT_EQ(solids().size(), 2u);
}

TEST_F(RoutedSolids, HvacSizeTexts) {
  struct row {
    const char* text;
    bool rect;
    double a, b;  // width and height, or outer and inner radius
  };
  // Round texts give the outer diameter and the wall is 1 thick: 150 gives radii 75 and 74, and 6
  // inches is 152.4, giving 76.2 and 75.2.
  const row rows[] = {
      {"200X100MM", true, 200, 100},
      {"150MM", false, 75, 74},
      {"6I", false, 76.2, 75.2},
      {"12.5MM", false, 6, 5},  // 12, then no unit word: part units
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    free_gco_block(&block_);
    const int n = nline(20, {0, 0, 0, 400, 0, 0, 400, 300, 0});
    txt(n, 47141, r.text);
    ASSERT_EQ(process_hvac_routed_geometry(&block_), 0);
    const auto s = solids();
    ASSERT_EQ(s.size(), 1u) << log();
    if (r.rect) {
      // The rectangular duct covers just the first leg of 400, with a section of 20000 - 19404 =
      // 596 and so a volume of 238400. The NLINE therefore keeps its MIPTR, whereas the round duct
      // uses both legs and its NLINE goes to -1.
      expect_solid(s[0], 20, (200.0 * 100 - 198.0 * 98) * 400, 400, nullptr, true, 2);
      EXPECT_EQ(block_.slots[n].id, 20);
    } else {
      // Along the whole NLINE: two straight legs.
      const auto inside = [&](const double* q) {
        // d1 is the distance from the x axis, d2 that from the second leg, which runs along y at x
        // = 400.
        const double d1 = std::hypot(q[1], q[2]), d2 = std::hypot(q[0] - 400, q[2]);
        const bool leg1 = q[0] > 0 && q[0] < 400 && d1 < r.a && d1 > r.b - 1e-6;
        const bool leg2 = q[1] > 0 && q[1] < 300 && d2 < r.a && d2 > r.b - 1e-6;
        return leg1 || leg2;
      };
      const auto rep = sweepcheck::check_solid(&block_, s[0], 300, inside, false);
      EXPECT_EQ(rep.topology, 0);
      EXPECT_EQ(block_.slots[n].id, -1);
    }
  }
}

TEST_F(RoutedSolids, ElectricalStyle1Shapes) {
  read_options.plant_design_kind = 3;
  read_options.data_style = 1;
  // Segments of 100, 5 and 100. The four points are the segment locations counted in the log.
  const int m = nline(30, {0, 0, 0, 100, 0, 0, 105, 0, 0, 105, 100, 0});
  txt(m, 45319, "units = mm; shape=mitr, w=40, h=20");
  const int g = nline(31, {0, 500, 0, 100, 500, 0});
  // The second size, 50 by 20, is set aside, so the duct keeps 40 by 20 along its whole length, as
  // the volume at the end confirms.
  txt(g, 45319, "u=mm;shape=gtrn,w=40,h=20,w2=50,h2=20");
  const int u = nline(32, {0, 900, 0, 100, 900, 0});
  txt(u, 45319, "u=mm;shape=mitr,h=20");
  // Placed after three NLINEs that do name a shape, so that a name left over from them would show
  // up here.
  const int none = nline(33, {0, 1200, 0, 100, 1200, 0});
  txt(none, 45319, "u=mm;w=40,h=20");
  ASSERT_EQ(process_electrical_routed_geometry(&block_), 0) << log();
  const std::string l = log();
  EXPECT_NE(l.find("shape found named mitr\n"), std::string::npos);
  EXPECT_NE(l.find("Number of segment locations = 4\n"), std::string::npos);
  EXPECT_NE(l.find("Duct MIPTR 31 gcoid 1 size deduction ignored\n"), std::string::npos);
  EXPECT_NE(l.find("Duct MIPTR 32 gcoid 2 MITR size undefined - ignored\n"), std::string::npos);
  // Without a "shape" key of its own the NLINE does not take the previous one's.
  EXPECT_NE(l.find("Electrical route shape  not processed\n"), std::string::npos);
  int on_m = 0, on_g = 0, other = 0;
  for (int s : solids()) {
    const int id = block_.slots[s].id;
    (id == 30 ? on_m : id == 31 ? on_g : other) += 1;
  }
  EXPECT_EQ(on_m, 2);  // the 5 mm segment gets none
  EXPECT_EQ(on_g, 1);
  EXPECT_EQ(other, 0);
  // Slots are scanned in order and the last two NLINEs give no solid, so the last one belongs to
  // MIPTR 31.
  const int gs = solids().back();
  expect_solid(gs, 31, (40.0 * 20 - 38.0 * 18) * 100, 100, nullptr, true, 2);
  for (int id : {m, g, u, none}) EXPECT_GE(block_.slots[id].id, 0);
}

TEST_F(RoutedSolids, ElectricalStyle2RouteTrees) {
  read_options.plant_design_kind = 3;
  read_options.data_style = 2;
  const int a = nline(40, {0, 0, 0, 100, 0, 0});
  txt(a, 45842, "R1");
  const int b = nline(41, {0, 100, 0, 100, 100, 0, 100, 200, 0});
  txt(b, 45842, "R1");
  const int c = nline(42, {0, 400, 0, 100, 400, 0});
  txt(c, 45842, "R2");
  ASSERT_EQ(process_electrical_routed_geometry(&block_), 0) << log();
  // The NLINEs have 1, 2 and 1 segments, and one solid is expected for each segment.
  const auto s = solids();
  ASSERT_EQ(s.size(), 4u);
  // No size is attached, so the cable radius of 7.5 is the default.
  expect_solid(s[0], 40, kPi * 7.5 * 7.5 * 100, 100, tube_x(100, 7.5, 0));
  int32_t sys = 0, num = 0;
  EXPECT_EQ(get_colour_attr(&block_, s[0], &sys, &num), 0);
  EXPECT_EQ(sys, 100);
  EXPECT_EQ(num, 16711680);
  // Details and dittos by tag.
  auto find = [&](const char* tag, int type) {
    // The type must match as well as the tag, because a detail and its ditto share one tag, as
    // with R1_NLINE. Returns the first match, or -1.
    for (int i = 0; i < block_.count; ++i) {
      std::string t;
      if (block_.slots[i].header && block_.slots[i].header->type == type &&
          get_tag_attr(&block_, i, t) == 0 && t == tag)
        return i;
    }
    return -1;
  };
  const int lines = find("R1_NLINE", GCO_DETAIL), route = find("R1_ROUTE", GCO_DETAIL);
  ASSERT_GE(lines, 0);
  ASSERT_GE(route, 0);
  const auto* dl = static_cast<gco::detail*>(block_.slots[lines].record);
  ASSERT_EQ(dl->num_ents, 2);
  EXPECT_EQ(dl->ent_ids[0], a);
  EXPECT_EQ(dl->ent_ids[1], b);
  EXPECT_EQ(static_cast<gco::detail*>(block_.slots[route].record)->num_ents, 3);
  EXPECT_EQ(block_.slots[a].header->subordinate, 'g');
  const int top = find("R1", GCO_DITTO);
  ASSERT_GE(top, 0);
  // The top ditto of the tree stands free, while the entities below it are marked as dependent.
  EXPECT_EQ(block_.slots[top].header->subordinate, 'n');
  EXPECT_EQ(block_.slots[find("R1_NLINE", GCO_DITTO)].header->subordinate, 'g');
  EXPECT_GE(find("R2", GCO_DITTO), 0);
  EXPECT_EQ(find("R1_SOLID", GCO_DETAIL), -1);
}

}  // namespace
