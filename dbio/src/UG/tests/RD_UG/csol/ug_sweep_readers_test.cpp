// Extrusions, revolutions, sweeps along a guide and tubes made through the stand-in's
// creators, read into sweep primitives: values and texts, the contour sampled against the
// curves made, the contour taken from a cap face, the SWP104 dispatch, and the part's
// suppression left as found.

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/extrude_contour.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/profile_curves.h"
#include "dbio/src/UG/RD_UG/csol/sweep_readers.h"
#include "framework/run_log.h"
#include "gco/records/cont_def.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/curves/curve_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_geometry.h"
#include "ug_feature_reader_fixture.h"

namespace {

// Builds features through the NX calls, points one table entry at each and runs the sweep readers
// on it. A test makes a feature, calls entry() to put it in feat[1], then calls a reader, which
// appends slots and moves next. The sweep read is the last slot, so tests look it up at next - 1
// with prim_at and follow its profile to the curves with loops_of and samples. Suppression is
// checked near the end of most tests, as a reader may change it while it works.
struct sweep_readers : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  int booleaned = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    // This switch is global and some tests set it to 1. It is reset here and again in TearDown, so
    // that a test that stops early can't hand the face-pass mode to the next one.
    single_feature_mode = 0;
    progress_log.debug = 1;
  }
  void TearDown() override {
    single_feature_mode = 0;
    feature_reader_fixture::TearDown();
  }
  // Resets these three fields alone. Whatever else a test puts in feat[1], such as ug_boolean or
  // the parents, stays through later calls, so loops that use those fields set them again each
  // round. gco_id goes to 0 so that a value written by the reader can be seen.
  void entry(tag_t f, int children = 0) {
    feat[1].ug_tag = f;
    feat[1].num_childs = children;
    feat[1].gco_id = 0;
  }
  // Uses EXPECT, not ASSERT, because ASSERT can only stand in a function that returns void.
  tag_t line(double x0, double y0, double z0, double x1, double y1, double z1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.start_point[2] = z0;
    l.end_point[0] = x1, l.end_point[1] = y1, l.end_point[2] = z1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // The rectangle [x0, x1] x [y0, y1] at z.
  std::vector<tag_t> rect(double x0, double y0, double x1, double y1, double z) {
    // The four lines run head to tail and close on the first, counter-clockwise seen from +z when
    // x0 < x1 and y0 < y1. A braced list is evaluated left to right, so the tags are also created
    // in that order.
    return {line(x0, y0, z, x1, y0, z), line(x1, y0, z, x1, y1, z), line(x1, y1, z, x0, y1, z),
            line(x0, y1, z, x0, y0, z)};
  }
  // Numbers the expression names, so that two extrusions in one test don't share any. Tests count
  // on the numbering: the first extrusion of a test has el1a and el1b, the second el2a and el2b.
  int exts = 0;
  // An extrusion of a 4 x 2 rectangle at z 0 from lim1 to lim2 along +z.
  tag_t extrusion(double lim1, double lim2) {
    // std::to_string writes six decimals, so extrusion(10, 30) as the first call gives
    // "el1a=10.000000" and "el1b=30.000000".
    const std::string n = std::to_string(++exts);
    const std::string l1 = "el" + n + "a=" + std::to_string(lim1), l2 = "el" + n + "b=" + std::to_string(lim2),
                      o1 = "eo" + n + "a=0", o2 = "eo" + n + "b=0", tp = "et" + n + "=0";
    // The arrays only point into the strings above. Those must stay named locals, as temporaries
    // would be gone before the creator reads the texts.
    char* limits[2] = {const_cast<char*>(l1.c_str()), const_cast<char*>(l2.c_str())};
    char* offsets[2] = {const_cast<char*>(o1.c_str()), const_cast<char*>(o2.c_str())};
    const double dir[3] = {0, 0, 1}, rp[3] = {0, 0, 0};
    nx_list_p made = nullptr;
    EXPECT_EQ(UF_MODL_create_extrusion(list_of(rect(100, 0, 104, 2, 0)), nullptr, tp.c_str(), limits, offsets, rp, 0,
                                       1, dir, UF_NULLSIGN, &made),
              0);
    tag_t f = 0;
    UF_MODL_ask_list_item(made, 0, &f);
    // Frees the list alone; the feature whose tag was taken from it stays in the part.
    UF_MODL_delete_list(&made);
    return f;
  }
  // The record is reached through untyped pointers, so the caller must pair T with its kind: plswp
  // with 8, prswp with 6, ppipe with 7, pswgd with 27. The kind is checked before the cast to T,
  // and a wrong or missing record fails the test and gives back an empty T, so that the caller
  // still has an object to refer to.
  template <class T>
  const T& prim_at(int i, int kind) {
    static const T none{};
    const auto* p = static_cast<const gco::psol*>(slots()[i].record);
    EXPECT_NE(p, nullptr);
    if (!p || p->kind != kind) {
      ADD_FAILURE() << "no psol of kind " << kind << " at " << i;
      return none;
    }
    EXPECT_EQ(header_type(i), 29);
    return *static_cast<const T*>(p->prim);
  }
  static std::vector<std::vector<int>> loops_of(const gco::cont_def* cd) {
    // Flattens the contour to one list of curve ids per domain, whichever solution the domain
    // belongs to. A null contour gives no loops, so a missing profile shows up as a wrong loop
    // count rather than a crash.
    std::vector<std::vector<int>> out;
    for (int i = 0; cd && i < cd->n_sols; ++i)
      for (int j = 0; j < cd->sols[i]->n_doms; ++j)
        out.emplace_back(cd->sols[i]->doms[j]->curve_ids, cd->sols[i]->doms[j]->curve_ids + cd->sols[i]->doms[j]->n_curves);
    return out;
  }
  // The normal of a contour frame: its X axis (3-5) times its Y axis (6-8).
  static void frame_normal(const double* fr, double n[3]) {
    // With X = (1, 0, 0) and Y = (0, 1, 0) this gives (0, 0, 1). The result has unit length only
    // if the two axes are unit and square to each other.
    n[0] = fr[4] * fr[8] - fr[5] * fr[7];
    n[1] = fr[5] * fr[6] - fr[3] * fr[8];
    n[2] = fr[3] * fr[7] - fr[4] * fr[6];
  }
  // Points of curve id at 0, 0.5 and 1 of its range.
  std::vector<double> samples(int id) {
    // The result holds nine numbers, point k at 3k to 3k + 2. So [3], [4] and [5] are the
    // midpoint, [2] is the z of the start and [8] the z of the end; the tests index it this way
    // directly.
    const double t[3] = {0, 0.5, 1};
    std::vector<double> p(9, 0.0);
    // The view is built anew at each call because its count is a copy of next, which moves with
    // every read.
    gco_block view{block.slots, next, block.capacity, 0, 1};
    EXPECT_EQ(eval_gco_curve(&view, id, 3, t, 1, p.data()), 0) << id;
    return p;
  }
  // Adds the whole session report to the failure, so that the feature left changed can be found
  // from the test output. The memory check covers the session, which is why tests free the arrays
  // and texts they ask for themselves before they call this.
  bool suppression_changed() {
    const std::string r = nxk_session_report();
    const bool changed = r.find("suppression changed") != std::string::npos;
    if (changed) ADD_FAILURE() << r;
    // Every text and array NX gave the reader was released.
    EXPECT_NE(r.find("memory unfreed 0 blocks"), std::string::npos) << r;
    return changed;
  }
  // Does for revolutions what exts does for extrusions: the first one in a test has the limits ra1
  // and rb1.
  int revs = 0;
  // A revolution of a rectangle in the plane y = 0, x 5 to 10, z 0 to 4, about the axis
  // along z through (axis_x, 0, 0), 0 to 360 degrees.
  tag_t revolution(double axis_x = 0) {
    // The four lines close a rectangle that stays clear of the axis for the values of axis_x used
    // here, 0 and 2, since its x starts at 5.
    std::vector<tag_t> prof = {line(5, 0, 0, 10, 0, 0), line(10, 0, 0, 10, 0, 4), line(10, 0, 4, 5, 0, 4),
                               line(5, 0, 4, 5, 0, 0)};
    const std::string n = std::to_string(++revs), a = "ra" + n + "=0", b = "rb" + n + "=360", o1 = "ro" + n + "a=0",
                      o2 = "ro" + n + "b=0";
    char* limits[2] = {const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str())};
    char* offsets[2] = {const_cast<char*>(o1.c_str()), const_cast<char*>(o2.c_str())};
    const double pt[3] = {axis_x, 0, 0}, dir[3] = {0, 0, 1}, rp[3] = {0, 0, 0};
    nx_list_p made = nullptr;
    EXPECT_EQ(UF_MODL_create_revolution(list_of(prof), nullptr, limits, offsets, rp, 0, 1, pt, dir, UF_NULLSIGN, &made),
              0);
    tag_t f = 0;
    UF_MODL_ask_list_item(made, 0, &f);
    UF_MODL_delete_list(&made);
    return f;
  }
  // Reads f as entry 1 of the three in feat, on layer 4. entry(f) must come first, as the reader
  // works on that entry too.
  int extruded(tag_t f) { return read_extruded_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next, &booleaned); }
};

TEST_F(sweep_readers, an_extrusion_keeps_its_expressions_and_profile) {
  const tag_t f = extrusion(10, 30);
  entry(f);
  ASSERT_EQ(extruded(f), 0);
  const auto& s = prim_at<gco::plswp>(next - 1, 8);
  // The slot takes the feature's tag as its id, and the table entry points back to the slot. Both
  // links are checked, as later steps can start from either.
  EXPECT_EQ(slots()[next - 1].id, static_cast<int>(f));
  EXPECT_EQ(slots()[next - 1].header->layer, 4);
  EXPECT_EQ(feat[1].gco_id, next - 1);
  EXPECT_EQ(s.limit1, 10.0);
  EXPECT_EQ(s.limit2, 30.0);
  // rfind with position 0 is a "starts with" test, so this holds the expression's name without
  // fixing how its number is written.
  EXPECT_EQ(std::string(s.limit1_exp).rfind("el1a=", 0), 0u) << s.limit1_exp;
  EXPECT_EQ(std::string(s.limit2_exp).rfind("el1b=", 0), 0u) << s.limit2_exp;
  EXPECT_STREQ(s.offset1_exp, "eo1a=0");
  EXPECT_STREQ(s.taper_angle_exp, "et1=0");
  EXPECT_EQ(s.direction[2], 1.0);
  const auto loops = loops_of(s.profile);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 4u);
  // The contour: curves on the rectangle's outline, in the frame's plane z = 0.
  ASSERT_NE(s.profile, nullptr);
  const double* fr = s.profile->frame;
  double n[3];
  frame_normal(fr, n);
  // The absolute value is taken because the frame may face either way along z.
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-12);
  for (int c : loops[0]) {
    const std::vector<double> p = samples(c);
    for (int k = 0; k < 3; ++k) {
      const double x = p[static_cast<size_t>(3 * k)], y = p[static_cast<size_t>(3 * k + 1)],
                   z = p[static_cast<size_t>(3 * k + 2)];
      EXPECT_NEAR(z, 0.0, 1e-9);
      const bool on = std::fabs(x - 100) < 1e-9 || std::fabs(x - 104) < 1e-9 || std::fabs(y) < 1e-9 ||
                      std::fabs(y - 2) < 1e-9;
      EXPECT_TRUE(on) << x << " " << y;
    }
  }
  // End planes: the contour plane moved by each limit.
  EXPECT_NEAR(s.frame1[2], fr[2] + 10, 1e-9);
  // The contour lies at z = 0 and the direction is +z, so the planes are at z = 10 and z = 30.
  EXPECT_NEAR(s.frame2[2], fr[2] + 30, 1e-9);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

// An extrusion NX gives three expressions: the offsets take "%g" texts of their values. One
// whose limit text differs from its expression by 2e-5: the error line, the text's value kept
// (the end plane sits there) beside the expression's own text.
TEST_F(sweep_readers, missing_and_mismatched_expressions_keep_the_values_nx_gives) {
  const tag_t three = extrusion(10, 30);
  // The 3 leaves the taper angle and the two limits, in that order. Neither offset has an
  // expression then, and the value 0 becomes the text "0".
  ASSERT_EQ(nxk_set_sweep_fixture(three, 3, {}, nullptr, {}), 0);
  entry(three);
  ASSERT_EQ(extruded(three), 0) << log();
  {
    const auto& s = prim_at<gco::plswp>(next - 1, 8);
    EXPECT_STREQ(s.taper_angle_exp, "et1=0");
    EXPECT_EQ(std::string(s.limit1_exp).rfind("el1a=", 0), 0u) << s.limit1_exp;
    EXPECT_EQ(std::string(s.limit2_exp).rfind("el1b=", 0), 0u) << s.limit2_exp;
    EXPECT_STREQ(s.offset1_exp, "0");
    EXPECT_STREQ(s.offset2_exp, "0");
  }
  const tag_t off = extrusion(10, 30);
  // Only the text of the third expression, limit 2, is replaced. The expression itself keeps the
  // 30 it was made with, so text and value now disagree by 0.00002.
  ASSERT_EQ(nxk_set_sweep_fixture(off, -1, {"", "", "el2b=30.00002"}, nullptr, {}), 0);
  entry(off);
  ASSERT_EQ(extruded(off), 0) << log();
  const auto& s = prim_at<gco::plswp>(next - 1, 8);
  // Value and text of the same limit now come from two sources: the number from the replaced text,
  // the text from the expression, "el2b=30.000000".
  EXPECT_DOUBLE_EQ(s.limit2, 30.00002);
  EXPECT_EQ(std::string(s.limit2_exp), "el2b=" + std::to_string(30.0));
  EXPECT_TRUE(logged("<ERROR> -     exp[2] (limit 2) string = el2b=30.000000 value = 30.000000 != 30.000020 \n"))
      << log();
  // Limit 1 agrees with its expression, so the comparison must stay silent for it.
  EXPECT_FALSE(logged("<ERROR> -     exp[1]"));
  ASSERT_NE(s.profile, nullptr);
  // The tolerance of 1e-9 is far below the 2e-5 between the two values, so a plane placed at 30
  // would fail.
  EXPECT_NEAR(s.frame2[2], s.profile->frame[2] + 30.00002, 1e-9);
  EXPECT_FALSE(suppression_changed());
}

// A profile of two rectangles with the region point inside one: that rectangle alone, as new
// trimmed copies (slot id 0), is the primitive's one loop.
TEST_F(sweep_readers, a_region_point_picks_the_loop_around_it) {
  // Each row gives a region point's x and the x range of the rectangle around it: 102 lies in 100
  // to 104, and 112 in 110 to 114. Picking each in turn shows that the choice follows the point
  // and not the order of the curves.
  struct pick {
    double x, x0, x1;
  } picks[] = {{102, 100, 104}, {112, 110, 114}};
  for (const pick& c : picks) {
    SCOPED_TRACE(c.x);
    const tag_t f = extrusion(0, 5);
    const double rp[3] = {c.x, 1, 0};
    // The second rectangle is added to the one the extrusion was made from, so NX gives eight
    // profile curves and the point rp has to decide between two closed loops.
    ASSERT_EQ(nxk_set_sweep_fixture(f, -1, {}, rp, rect(110, 0, 114, 2, 0)), 0);
    entry(f);
    // Taken before the read, so that slots first to first + 7 are known to be the profile curves
    // and later ones the trimmed copies.
    const int first = next;
    ASSERT_EQ(extruded(f), 0) << log();
    const auto& s = prim_at<gco::plswp>(next - 1, 8);
    const auto loops = loops_of(s.profile);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 4u);
    for (int id : loops[0]) {
      EXPECT_GE(id, first + 8);  // after the eight profile curves read
      EXPECT_EQ(slots()[id].id, 0);
      const std::vector<double> p = samples(id);
      for (int k = 0; k < 3; ++k) {
        const double x = p[static_cast<size_t>(3 * k)], y = p[static_cast<size_t>(3 * k + 1)];
        EXPECT_TRUE(x > c.x0 - 1e-9 && x < c.x1 + 1e-9 && y > -1e-9 && y < 2 + 1e-9) << x << " " << y;
        // Being inside the rectangle is not enough: each sample must also lie on one of its four
        // sides.
        const bool on = std::fabs(x - c.x0) < 1e-9 || std::fabs(x - c.x1) < 1e-9 || std::fabs(y) < 1e-9 ||
                        std::fabs(y - 2) < 1e-9;
        EXPECT_TRUE(on) << x << " " << y;
      }
    }
    EXPECT_FALSE(suppression_changed());
  }
}

TEST_F(sweep_readers, the_swp104_dispatch_goes_by_the_feature_name) {
  const tag_t f = extrusion(0, 5);
  entry(f);
  const double z[3] = {0, 0, 0};
  ASSERT_EQ(process_swp104_feature(f, 4, 1, feat.data(), 3, z, z, z, slots(), &next, block.capacity, &booleaned), 0);
  // The returned reference isn't needed; the checks inside prim_at show that the dispatch reached
  // the extrusion reader.
  prim_at<gco::plswp>(next - 1, 8);
  // A block is no sweep of those names.
  entry(block_feature);
  const int at = next;
  // A feature of another kind is refused with -2, and next must stay put, so nothing half read is
  // left in the block.
  EXPECT_EQ(process_swp104_feature(block_feature, 4, 1, feat.data(), 3, z, z, z, slots(), &next, block.capacity,
                                   &booleaned),
            -2);
  EXPECT_EQ(next, at);
}

TEST_F(sweep_readers, during_the_face_pass_an_extrusion_is_one_curve_of_id_one) {
  const tag_t f = extrusion(0, 5);
  entry(f);
  // A marker that the read must leave alone. In the normal mode the reader would put the new
  // slot's index here.
  feat[1].gco_id = 55;
  single_feature_mode = 1;
  ASSERT_EQ(extruded(f), 0);
  const auto& s = prim_at<gco::plswp>(next - 1, 8);
  EXPECT_EQ(loops_of(s.profile), (std::vector<std::vector<int>>{{1}}));
  EXPECT_EQ(feat[1].gco_id, 55);
  EXPECT_EQ(s.limit1, 0.0);
  // The expression el1b is not carried over in this mode; the plain text "0.0" takes its place.
  EXPECT_STREQ(s.limit2_exp, "0.0");
  EXPECT_STREQ(s.offset1_exp, "0.0");
  // These three ones are the diagonal of the nine numbers taken as a 3 x 3 matrix.
  EXPECT_EQ(s.frame1[0], 1.0);
  EXPECT_EQ(s.frame1[4], 1.0);
  EXPECT_EQ(s.frame1[8], 1.0);
  EXPECT_FALSE(suppression_changed());
}

// The contour from the extrusion's cap face: limits shifted to start at 0, offsets gone,
// the side faces passed over.
TEST_F(sweep_readers, a_contour_from_a_cap_face_shifts_the_limits) {
  env("QVL_DEBUG", "1");
  const tag_t f = extrusion(10, 30);
  entry(f);
  // contour_from_feature_faces reworks a profile that has already been read, so the test fills one
  // by hand: the curves, the direction and the limits that match the extrusion made above.
  extrude_profile p;
  std::vector<tag_t> tags = rect(100, 0, 104, 2, 0);
  {
    gco_block view{slots(), next, block.capacity, 0, 1};
    ASSERT_EQ(read_profile_curves(&view, 4, tags.data(), &p.curves), 0);
    // The view counts on its own. Without copying its count back, the next read would start at the
    // old next and write over the curves just read.
    next = view.count;
  }
  p.dir[2] = 1;
  p.lim[0] = 10, p.lim[1] = 30;
  // Offsets that are not 0, so that clearing them can be seen below.
  p.off[0] = 1, p.off[1] = 2;
  p.off_text[0] = "eo=1";
  read_suppression sup;
  // The feature has to be suppressed before the call, which is handed the state in sup. The test
  // never restores it itself, so the checks after the call show that the call does.
  ASSERT_EQ(suppress_for_read(feat.data(), 1, &sup), 0);
  ASSERT_EQ(contour_from_feature_faces(contour_rules::sweep, 1, feat.data(), 3, slots(), block.capacity, &next,
                                       &booleaned, 0, &sup, &p),
            0);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
  EXPECT_TRUE(logged("<FEAT> - this face is parallel to extrude direction - try next one\n"));
  EXPECT_EQ(p.lim[0], 0.0);
  // 30 - 10 = 20: the length stays and the start moves to the contour. The texts are rewritten as
  // plain numbers, because the old expressions no longer give these values.
  EXPECT_EQ(p.lim[1], 20.0);
  EXPECT_EQ(p.lim_text[0], "0");
  EXPECT_EQ(p.lim_text[1], "20");
  EXPECT_EQ(p.off[0], 0.0);
  EXPECT_EQ(p.off_text[0], "0.0");
  EXPECT_EQ(p.off_text[1], "0.0");
  ASSERT_EQ(p.loop_counts, std::vector<int>{4});
  // The contour lies on a cap: the plane z = 10 or z = 30, its curves on the outline.
  const double cz = p.cplane[2];
  EXPECT_TRUE(std::fabs(cz - 10) < 1e-9 || std::fabs(cz - 30) < 1e-9) << cz;
  // p.curves now names the cap's edges, no longer the lines read before the call. Which of the
  // three curve types an edge gets is left open; only its place is checked.
  for (int c : p.curves) {
    EXPECT_EQ(slots()[c].header->type == GCO_STRING || slots()[c].header->type == GCO_CONIC ||
                  slots()[c].header->type == GCO_PCURVE,
              true);
    const std::vector<double> s = samples(c);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[static_cast<size_t>(3 * k + 2)], cz, 1e-6);
  }
  // The sweep from that plane covers the body: z 10 to 30.
  double lo = cz + p.lim[0] * p.dir[2], hi = cz + p.lim[1] * p.dir[2];
  // Either cap may have been used. From z = 10 along +z the span comes out as 10 to 30; from z =
  // 30 along -z it comes out as 30 to 10 and needs the swap.
  if (lo > hi) std::swap(lo, hi);
  EXPECT_NEAR(lo, 10, 1e-9);
  EXPECT_NEAR(hi, 30, 1e-9);
}

// The EXTRUDE rules: a feature united or subtracted at creation has its direction turned by
// the cap face's normal (the start cap, outward normal -z, is the first plane met).
TEST_F(sweep_readers, a_booleaned_extrusion_turns_its_direction_by_the_cap_face) {
  // The last three columns are the limits given to the call and the z of the direction expected
  // back. The normal is -z and the direction +z, so the dot product is -1. United with the cap at
  // the end gives 1 * -(-1) = 1, and subtracted gives 1 * -1 = -1.
  struct row {
    const char* name;
    int ug_boolean;
    double lim0, lim1, dir_z;
  } rows[] = {{"united at the start keeps it", 6, 10, 30, 1},
              {"united at the end: times -dot", 6, 5, 10, 1},
              {"subtracted: times dot", 7, 10, 30, -1},
              {"not booleaned", 4, 10, 30, 1}};
  env("QVL_DEBUG", "1");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const tag_t f = extrusion(10, 30);
    entry(f);
    // The extrusion was made with no boolean sign, so its boolean state is set in the table entry
    // by hand. entry() doesn't clear these fields, so each row sets them all again.
    feat[1].ug_boolean = r.ug_boolean;
    feat[1].target_ref = 1;
    feat[1].ftype_id = FEAT_PRIM;
    std::snprintf(feat[1].ftype, sizeof feat[1].ftype, "EXTRUDE");
    extrude_profile p;
    std::vector<tag_t> tags = rect(100, 0, 104, 2, 0);
    gco_block view{slots(), next, block.capacity, 0, 1};
    ASSERT_EQ(read_profile_curves(&view, 4, tags.data(), &p.curves), 0);
    next = view.count;
    p.dir[2] = 1;
    // The cap met lies at z = 10 in every row. With limits 10 and 30 that is the start; with 5 and
    // 10 it is the end, although the solid itself is the same.
    p.lim[0] = r.lim0, p.lim[1] = r.lim1;
    read_suppression sup;
    ASSERT_EQ(suppress_for_read(feat.data(), 1, &sup), 0);
    // Cleared for each row, so that the value checked below comes from this row's call and not
    // from the one before.
    booleaned = 0;
    ASSERT_EQ(contour_from_feature_faces(contour_rules::extrude, 1, feat.data(), 3, slots(), block.capacity, &next,
                                         &booleaned, 0, &sup, &p),
              0);
    EXPECT_TRUE(logged("<FEAT> - dot product = -1.000000\n"));
    EXPECT_NEAR(p.cplane[2], 10, 1e-9);
    EXPECT_EQ(p.dir[2], r.dir_z);
    // The flag is raised for both united and subtracted features and stays 0 for the row with 4.
    EXPECT_EQ(booleaned, r.ug_boolean == 4 ? 0 : 1);
    EXPECT_FALSE(suppression_changed());
  }
}

// "Until" limits: a face and a datum plane reach the trim faces (the plane found again the
// second time), and the sweep flags one trim face 8, two 5 and 8.
TEST_F(sweep_readers, trim_faces_and_datum_planes_end_the_limits) {
  const double origin[3] = {0, 0, 40}, normal[3] = {0, 0, 1};
  tag_t dfeat = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(origin, normal, &dfeat), 0);
  int n = 0;
  tag_t* objs = nullptr;
  // The trim references need the plane object, not the datum feature that owns it, so the object
  // is asked for here.
  ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &n, &objs), 0);
  ASSERT_EQ(n, 1);
  const tag_t plane = objs[0];
  UF_free(objs);
  feature_refs refs;
  // Tags and names run in parallel. The middle one is a profile string and no trim object, so it
  // must be passed over: three references give two faces.
  refs.tags = {face(0, 0, 1), line(0, 0, 0, 1, 0, 0), plane};
  refs.names = {" Face  from TRIM", "profile String Object ", " Trim Face  f"};
  std::vector<int> faces, flags;
  read_trim_faces(refs, 4, slots(), block.capacity, &next, &faces, &flags);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(flags, (std::vector<int>{1, 1}));
  // The two kinds of trim object end up as different slot types, a face and a plane, yet both go
  // into the same list.
  EXPECT_EQ(header_type(faces[0]), GCO_FACE);
  EXPECT_EQ(header_type(faces[1]), GCO_PLANE);
  // The plane: z = 40.
  const auto* pl = static_cast<const gco::plane*>(slots()[faces[1]].record);
  EXPECT_NEAR(pl->org[2], 40, 1e-9);
  // Asked again: both found, nothing new read.
  const int at = next;
  std::vector<int> again, again_flags;
  // Both results are compared with the first call: the same slot numbers, and next not moved. Two
  // limits that end at the same plane therefore share one slot.
  read_trim_faces(refs, 4, slots(), block.capacity, &next, &again, &again_flags);
  EXPECT_EQ(again, faces);
  EXPECT_EQ(next, at);
  extrude_profile p;
  // The smallest profile that will do: one loop with one curve id. Only the trim faces matter
  // here, and the curve is never sampled.
  p.dir[2] = 1;
  p.curves = {1};
  p.loop_counts = {1};
  for (size_t k : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(k);
    // The first k trim faces are passed with their flags, both 1 on the way in. The stored flags
    // come from the position instead: the last face gets 8 and, when there are two, the first gets
    // 5.
    ASSERT_EQ(append_linear_sweep(block_feature, 4, 1, feat.data(), p, std::vector<int>(faces.begin(), faces.begin() + static_cast<long>(k)),
                                  std::vector<int>(flags.begin(), flags.begin() + static_cast<long>(k)), 0, "0.0", slots(),
                                  block.capacity, &next),
              0);
    const auto& s = prim_at<gco::plswp>(next - 1, 8);
    const std::vector<int> want = k == 1 ? std::vector<int>{8} : std::vector<int>{5, 8};
    EXPECT_EQ(std::vector<int>(s.feature->face_flags, s.feature->face_flags + s.feature->n_faces), want);
  }
}

// An extrusion along -z whose first cap in the face list is its far end (z = -30): the
// sweep from that contour must run back over the solid, z -30 to -10, not beyond it.
TEST_F(sweep_readers, a_contour_at_the_far_end_sweeps_back_over_the_solid) {
  // The helper extrusion() always goes along +z, so this one is made by hand. Limits 10 and 30
  // along -z put the solid between z = -10 and z = -30.
  const double dir[3] = {0, 0, -1}, rp[3] = {0, 0, 0};
  int k = 0;
  // Both sets of rules must end with the same span. The counter k keeps the expression names of
  // the two rounds apart.
  for (contour_rules rules : {contour_rules::sweep, contour_rules::extrude}) {
    const std::string n = std::to_string(++k), a = "pa" + n + "=10", b = "pb" + n + "=30", o1 = "pc" + n + "=0",
                      o2 = "pd" + n + "=0", tp = "pt" + n + "=0";
    char* limits[2] = {const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str())};
    char* offsets[2] = {const_cast<char*>(o1.c_str()), const_cast<char*>(o2.c_str())};
    nx_list_p made = nullptr;
    ASSERT_EQ(UF_MODL_create_extrusion(list_of(rect(100, 0, 104, 2, 0)), nullptr, tp.c_str(), limits, offsets, rp, 0, 1,
                                       dir, UF_NULLSIGN, &made),
              0);
    tag_t f = 0;
    UF_MODL_ask_list_item(made, 0, &f);
    UF_MODL_delete_list(&made);
    entry(f);
    extrude_profile p;
    std::vector<tag_t> tags = rect(100, 0, 104, 2, 0);
    gco_block view{slots(), next, block.capacity, 0, 1};
    ASSERT_EQ(read_profile_curves(&view, 4, tags.data(), &p.curves), 0);
    next = view.count;
    p.dir[2] = -1;
    p.lim[0] = 10, p.lim[1] = 30;
    read_suppression sup;
    ASSERT_EQ(suppress_for_read(feat.data(), 1, &sup), 0);
    ASSERT_EQ(contour_from_feature_faces(rules, 1, feat.data(), 3, slots(), block.capacity, &next, &booleaned, 0, &sup,
                                         &p),
              0);
    // With the contour at -30, limits 0 to 20 along +z give -30 to -10, as wanted. Along the
    // unchanged -z the same limits would give -30 to -50, outside the solid. Only the span is
    // checked, so the result may reach it by turning the direction or by the sign of the limits.
    const double cz = p.cplane[2];
    double lo = cz + p.lim[0] * p.dir[2], hi = cz + p.lim[1] * p.dir[2];
    if (lo > hi) std::swap(lo, hi);
    EXPECT_NEAR(lo, -30, 1e-9);
    EXPECT_NEAR(hi, -10, 1e-9);
    EXPECT_FALSE(suppression_changed());
  }
}

TEST_F(sweep_readers, a_revolution_stores_radians_beside_its_texts) {
  const tag_t f = revolution();
  entry(f);
  ASSERT_EQ(read_revolved_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next), 0);
  const auto& r = prim_at<gco::prswp>(next - 1, 6);
  // The value is converted, 360 degrees to 2 pi, while the text keeps the expression in degrees.
  // Code that works the value out again from the text has to convert it once more.
  EXPECT_DOUBLE_EQ(r.angle2, 2 * std::numbers::pi);
  EXPECT_STREQ(r.angle2_exp, "rb1=360");
  EXPECT_EQ(r.angle1, 0.0);
  EXPECT_EQ(r.axis_dir[2], 1.0);
  EXPECT_EQ(r.axis_point[0], 0.0);
  const auto loops = loops_of(r.profile);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), 4u);
  for (int c : loops[0]) EXPECT_NEAR(samples(c)[4], 0.0, 1e-9);  // y = 0 at the midpoints
  EXPECT_EQ(feat[1].gco_id, next - 1);
  EXPECT_FALSE(suppression_changed());
}

// A revolution of an annulus (an inner rectangle inside the outer one): one loop of all
// eight curves in the contour.
TEST_F(sweep_readers, an_annulus_revolves_as_one_loop) {
  const tag_t f = revolution();
  const std::vector<tag_t> inner = {line(6, 0, 1, 9, 0, 1), line(9, 0, 1, 9, 0, 3), line(9, 0, 3, 6, 0, 3),
                                    line(6, 0, 3, 6, 0, 1)};
  // Adds the inner rectangle, x 6 to 9 and z 1 to 3, to the profile the revolution was made from.
  // No region point is given, so none of the eight curves is dropped.
  ASSERT_EQ(nxk_set_sweep_fixture(f, -1, {}, nullptr, inner), 0);
  entry(f);
  ASSERT_EQ(read_revolved_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next), 0) << log();
  const auto& r = prim_at<gco::prswp>(next - 1, 6);
  const auto loops = loops_of(r.profile);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 8u);
  int inside = 0;
  for (int c : loops[0]) {
    const std::vector<double> p = samples(c);
    EXPECT_NEAR(p[4], 0.0, 1e-9);
    // The inner midpoints are at (x, z) = (7.5, 1), (9, 2), (7.5, 3) and (6, 2), all within these
    // bounds. The outer ones, (7.5, 0), (10, 2), (7.5, 4) and (5, 2), each miss one of them.
    if (p[3] > 5.5 && p[3] < 9.5 && p[5] > 0.5 && p[5] < 3.5) ++inside;  // midpoint on the inner rectangle
  }
  EXPECT_EQ(inside, 4);
  EXPECT_FALSE(suppression_changed());
}

// A revolution about a datum axis: NX gives the axis among the guides (no curve to read) and
// no sweep direction; the last DATUM_AXIS parent's point and direction become the axis.
// Without such a parent the revolution has no axis and is refused.
TEST_F(sweep_readers, a_revolution_about_a_datum_axis_takes_the_axis_of_its_parent) {
  env("QVL_DEBUG", "1");
  // Gives back two tags: the feature, which goes into the parent list, and through the pointer its
  // axis object, which goes among the guides.
  auto daxis = [&](const double a[3], const double b[3], tag_t* axis) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_fixed_daxis(a, b, &f), 0);
    int n = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
    *axis = n == 1 ? objs[0] : 0;
    UF_free(objs);
    return f;
  };
  // The two axes differ in both point and direction, so the result shows which parent was used.
  // The last one runs from (0, 0, -2) to (0, 3, 2), a step of (0, 3, 4) with length 5.
  const double a0[3] = {1, 0, 0}, a1[3] = {1, 0, 5}, b0[3] = {0, 0, -2}, b1[3] = {0, 3, 2};
  tag_t first_axis = 0, last_axis = 0;
  const tag_t first = daxis(a0, a1, &first_axis), last = daxis(b0, b1, &last_axis);
  struct row {
    const char* name;
    std::vector<tag_t> parents;
    int result;
  } rows[] = {{"the last axis parent", {first, block_feature, last}, 0}, {"no axis parent", {block_feature}, -2}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const tag_t f = revolution();
    ASSERT_EQ(nxk_set_sweep_curves_fixture(f, {}, {last_axis}), 0);
    entry(f);
    // The count and the list have to agree, and both are set for each row because entry() leaves
    // them as they were.
    feat[1].num_parents = static_cast<int>(r.parents.size());
    feat[1].parent_tags = r.parents;
    // Makes the direction call fail, so that the axis can only come from a parent. The fault is
    // cleared right after the read, before the next row makes its feature.
    nxk_fault("UF_MODL_ask_sweep_direction", 1, 672180, 0);
    const int at = next;
    EXPECT_EQ(read_revolved_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next), r.result) << log();
    nxk_clear_faults();
    EXPECT_TRUE(logged("<FEAT> -   Curve 0 is a Datum axis\n")) << log();
    EXPECT_EQ(feat[1].suppressed, 0);
    EXPECT_FALSE(suppression_changed());
    if (r.result != 0) {
      // A refused read may still have added curves, but no primitive must be among the slots from
      // at on.
      for (int i = at; i < next; ++i) EXPECT_NE(header_type(i), 29) << i;
      continue;
    }
    const auto& rev = prim_at<gco::prswp>(next - 1, 6);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rev.axis_point[k], b0[k], 1e-12) << k;
    // (0, 3, 4) made unit.
    EXPECT_NEAR(rev.axis_dir[0], 0, 1e-12);
    EXPECT_NEAR(rev.axis_dir[1], 0.6, 1e-12);
    EXPECT_NEAR(rev.axis_dir[2], 0.8, 1e-12);
    EXPECT_EQ(loops_of(rev.profile).size(), 1u);
  }
}

// A revolution whose profile lies on a line gives no plane of its own: the contour plane
// passes through two points of the first profile curve and the point on the axis.
TEST_F(sweep_readers, a_profile_on_a_line_takes_its_plane_through_the_axis_point) {
  const tag_t f = revolution(2);
  // Both lines run along (1, 1, 2), so the profile is straight and any plane that holds the line
  // would fit it. The axis point (2, 0, 0) lies off that line and settles which plane is meant.
  const std::vector<tag_t> prof = {line(5, 1, 0, 6, 2, 2), line(6, 2, 2, 7, 3, 4)};
  ASSERT_EQ(nxk_set_sweep_curves_fixture(f, prof, {}), 0);
  entry(f);
  ASSERT_EQ(read_revolved_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next), 0) << log();
  // The plane had to be worked out another way, so the reader warns, yet it still returns 0 and
  // stores the sweep.
  EXPECT_TRUE(logged("<WARNING> - Possible problem determining contour plane, check results\n")) << log();
  const auto& r = prim_at<gco::prswp>(next - 1, 6);
  const auto loops = loops_of(r.profile);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 2u);
  ASSERT_NE(r.profile, nullptr);
  const double* fr = r.profile->frame;
  double n[3];
  frame_normal(fr, n);
  // ((5, 1, 0) - a) x ((5.5, 1.5, 1) - a) with the axis point a = (2, 0, 0): (1, -3, 1).
  const double len = std::sqrt(11.0), want[3] = {1 / len, -3 / len, 1 / len};
  // The absolute value accepts a frame facing either way; only the plane itself is fixed.
  EXPECT_NEAR(std::fabs(n[0] * want[0] + n[1] * want[1] + n[2] * want[2]), 1.0, 1e-9);
  // The signed distance of q from the contour plane, measured from the frame's origin along its
  // normal.
  auto off_plane = [&](const double* q) {
    return (q[0] - fr[0]) * n[0] + (q[1] - fr[1]) * n[1] + (q[2] - fr[2]) * n[2];
  };
  const double axis_point[3] = {2, 0, 0};
  EXPECT_NEAR(off_plane(axis_point), 0, 1e-9);
  for (int c : loops[0]) {
    const std::vector<double> p = samples(c);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(off_plane(&p[3 * k]), 0, 1e-9) << c;
  }
  EXPECT_FALSE(suppression_changed());
}

TEST_F(sweep_readers, a_revolution_without_an_axis_is_refused) {
  // With the direction call failing and no axis parent, the result depends on the entry's child
  // count: -2 without children, -99 with one.
  for (int children : {0, 1}) {
    SCOPED_TRACE(children);
    const tag_t f = revolution();
    entry(f, children);
    nxk_fault("UF_MODL_ask_sweep_direction", 1, 672180, 1);
    EXPECT_EQ(read_revolved_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next), children ? -99 : -2);
    nxk_clear_faults();
    for (int i = 7; i < next; ++i) EXPECT_NE(header_type(i), 29) << i;
    // An early return must put the feature back just as a full read does.
    EXPECT_EQ(feat[1].suppressed, 0);
    EXPECT_FALSE(suppression_changed());
  }
}

TEST_F(sweep_readers, during_the_face_pass_the_older_sweeps_name_curve_one) {
  single_feature_mode = 1;
  const tag_t rev = revolution();
  entry(rev);
  feat[1].gco_id = 55;
  ASSERT_EQ(read_revolved_sweep(rev, 4, 1, feat.data(), 3, slots(), block.capacity, &next), 0);
  const auto& r = prim_at<gco::prswp>(next - 1, 6);
  EXPECT_EQ(loops_of(r.profile), (std::vector<std::vector<int>>{{1}}));
  EXPECT_STREQ(r.angle2_exp, "rb1=360");  // parameters still asked
  const tag_t path = line(0, 0, 50, 0, 0, 80);
  char* limits[2] = {const_cast<char*>("fd=10"), const_cast<char*>("fi=0")};
  nx_list_p made = nullptr;
  // Diameters 10 and 0. The tube keeps its real size in this mode, so the radius below is 5; only
  // its path is replaced by curve id 1.
  ASSERT_EQ(UF_MODL_create_tube(list_of({path}), limits, UF_NULLSIGN, &made), 0);
  tag_t tube = 0;
  UF_MODL_ask_list_item(made, 0, &tube);
  UF_MODL_delete_list(&made);
  entry(tube);
  // entry() has just set this to 0, so the marker is put back for the second read.
  feat[1].gco_id = 55;
  ASSERT_EQ(read_cable_sweep(tube, 4, 1, feat.data(), 3, slots(), block.capacity, &next), 0);
  const auto& t = prim_at<gco::ppipe>(next - 1, 7);
  ASSERT_EQ(t.n_path, 1);
  EXPECT_EQ(t.path_ids[0], 1);
  EXPECT_EQ(t.outer_radius, 5.0);
  EXPECT_EQ(feat[1].gco_id, 55);
  // Covers both reads above: in this mode neither the revolution nor the tube asks NX for its
  // curves.
  EXPECT_FALSE(called("UF_MODL_ask_sweep_curves"));
  EXPECT_FALSE(suppression_changed());
}

TEST_F(sweep_readers, a_tube_stores_half_its_diameters) {
  const tag_t path = line(0, 0, 50, 0, 0, 80);
  // The limits are diameters, outer then inner. They come out as radii 5 and 3, with texts built
  // from the expression's name, "od*0.5", so that they still follow the expression.
  char* limits[2] = {const_cast<char*>("od=10"), const_cast<char*>("id=6")};
  nx_list_p made = nullptr;
  ASSERT_EQ(UF_MODL_create_tube(list_of({path}), limits, UF_NULLSIGN, &made), 0);
  tag_t f = 0;
  UF_MODL_ask_list_item(made, 0, &f);
  UF_MODL_delete_list(&made);
  entry(f);
  // NX types a tube as the older sweeps, named CABLE: the sweep dispatch reaches the cable reader.
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(f, &type), 0);
  EXPECT_STREQ(type, "SWP104");
  UF_free(type);
  // Hides the fixture's member of the same name for the rest of this test.
  int booleaned = 0;
  ASSERT_EQ(process_swp104_feature(f, 4, 1, feat.data(), 3, nullptr, nullptr, nullptr, slots(), &next,
                                   block.capacity, &booleaned),
            0);
  const auto& t = prim_at<gco::ppipe>(next - 1, 7);
  EXPECT_EQ(t.outer_radius, 5.0);
  EXPECT_EQ(t.inner_radius, 3.0);
  EXPECT_STREQ(t.outer_radius_exp, "od*0.5");
  EXPECT_STREQ(t.inner_radius_exp, "id*0.5");
  ASSERT_EQ(t.n_path, 1);
  const std::vector<double> s = samples(t.path_ids[0]);
  // The path keeps its sense: it starts at z = 50 and ends at z = 80, as the line was drawn.
  EXPECT_NEAR(s[2], 50, 1e-9);
  EXPECT_NEAR(s[8], 80, 1e-9);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(sweep_readers, a_sweep_along_a_guide_takes_its_limits_as_offsets) {
  std::vector<tag_t> sec = rect(200, 0, 202, 2, 0);
  const tag_t guide = line(200, 0, 0, 200, 0, 40);
  char* limits[2] = {const_cast<char*>("ga=0"), const_cast<char*>("gb=0")};
  const double rp[3] = {0, 0, 0};
  nx_list_p made = nullptr;
  // No taper angle is passed, which is why its text is read back as "0". The two limits given are
  // the only expressions.
  ASSERT_EQ(UF_MODL_create_extrusion_path1(list_of(sec), list_of({guide}), nullptr, limits, rp, 1, UF_NULLSIGN, &made),
            0);
  tag_t f = 0;
  UF_MODL_ask_list_item(made, 0, &f);
  UF_MODL_delete_list(&made);
  entry(f);
  ASSERT_EQ(read_guided_sweep(f, 4, 1, feat.data(), 3, slots(), block.capacity, &next), 0);
  const auto& g = prim_at<gco::pswgd>(next - 1, 27);
  EXPECT_STREQ(g.limit1_exp, "ga=0");
  EXPECT_STREQ(g.limit2_exp, "gb=0");
  EXPECT_STREQ(g.taper_angle_exp, "0");
  EXPECT_EQ(g.guide_ref1, -1);
  ASSERT_EQ(g.n_guides, 1);
  EXPECT_NEAR(samples(g.guide_ids[0])[8], 40, 1e-9);
  EXPECT_EQ(loops_of(g.profile).size(), 1u);
  // Two expressions: the offsets warning even with both offsets 0.
  EXPECT_TRUE(logged("<FEAT> -  Warning - Sweep offsets not yet supported\n"));
  EXPECT_FALSE(suppression_changed());
}

TEST_F(sweep_readers, a_mirrored_member_copies_its_parents_sweep_asking_nx_nothing) {
  // Both are made at the same place, x 100 to 104. A copy mirrored in x = 50 lies at x -4 to 0, so
  // it can't be mistaken for the member's own profile.
  const tag_t parent = extrusion(0, 5), member = extrusion(0, 5);
  entry(parent);
  // The parent has to be read first, as the member's sweep is copied from the primitive this
  // leaves in the block.
  ASSERT_EQ(extruded(parent), 0);
  const int parent_prim = next - 1;
  const auto parent_loops = loops_of(prim_at<gco::plswp>(parent_prim, 8).profile);
  ASSERT_EQ(parent_loops.size(), 1u);
  // Mirrored in the plane x = 50.
  const double origin[3] = {50, 0, 0}, normal[3] = {1, 0, 0};
  tag_t dfeat = 0, set = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(origin, normal, &dfeat), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &n, &objs), 0);
  ASSERT_EQ(n, 1);
  const tag_t plane = objs[0];
  UF_free(objs);
  ASSERT_EQ(nxk_make_mirror_set(part, plane, &parent, 1, &member, 1, &set), 0);
  // The table is global. It is emptied before this test's set goes in and again after the read, so
  // that no later test finds these tags in it.
  clear_mirror_sets();
  mirror_set m;
  m.set_tag = set;
  // Parent and child are paired by their place in the two lists, and the counts have to match the
  // lists' lengths.
  m.n_parents = m.n_childs = 1;
  m.parent_tags = {parent};
  m.parent_seq = {1};
  m.child_tags = {member};
  m.child_seq = {1};
  mirror_set_table.push_back(m);
  entry(member);
  const int at = next;
  // Counts the calls made so far, including those for the parent. The same sum after the member's
  // read shows that it added none.
  const size_t asked = args_of("UF_MODL_ask_extrusion").size() + args_of("UF_MODL_ask_sweep_curves").size();
  ASSERT_EQ(extruded(member), 0);
  clear_mirror_sets();
  EXPECT_EQ(args_of("UF_MODL_ask_extrusion").size() + args_of("UF_MODL_ask_sweep_curves").size(), asked);
  // Four new curves (slot id 0), then the copy of the sweep.
  EXPECT_EQ(next, at + 5);
  const auto& s = prim_at<gco::plswp>(next - 1, 8);
  EXPECT_EQ(slots()[next - 1].id, static_cast<int>(member));
  EXPECT_EQ(feat[1].gco_id, next - 1);
  const auto loops = loops_of(s.profile);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const int c = loops[0][k];
    EXPECT_GE(c, at);
    EXPECT_EQ(slots()[c].id, 0);
    // Each copy samples as the mirror image (x -> 100 - x) of the parent's curve.
    const std::vector<double> a = samples(parent_loops[0][k]), b = samples(c);
    // For example x = 104 becomes 100 - 104 = -4, while y stays. Start is compared with start and
    // end with end, so each copy must also run in the same sense as its original.
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(b[static_cast<size_t>(3 * j)], 100 - a[static_cast<size_t>(3 * j)], 1e-9);
      EXPECT_NEAR(b[static_cast<size_t>(3 * j + 1)], a[static_cast<size_t>(3 * j + 1)], 1e-9);
    }
  }
  // The parent's own sweep is untouched.
  EXPECT_EQ(loops_of(prim_at<gco::plswp>(parent_prim, 8).profile), parent_loops);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(sweep_readers, a_member_without_its_parents_sweep_or_mirror_is_read_itself) {
  // Two ways for the copy to be impossible: with false the parent was never read, so there is no
  // sweep to copy; with true it was read, but the mirror plane has been deleted.
  for (bool plane_gone : {false, true}) {
    SCOPED_TRACE(plane_gone);
    const tag_t parent = extrusion(0, 5), member = extrusion(0, 5);
    if (plane_gone) {
      entry(parent);
      ASSERT_EQ(extruded(parent), 0);
    }
    const double origin[3] = {50, 0, 0}, normal[3] = {1, 0, 0};
    tag_t dfeat = 0, set = 0;
    ASSERT_EQ(UF_MODL_create_fixed_dplane(origin, normal, &dfeat), 0);
    int n = 0;
    tag_t* objs = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &n, &objs), 0);
    const tag_t plane = n ? objs[0] : 0;
    UF_free(objs);
    ASSERT_EQ(nxk_make_mirror_set(part, plane, &parent, 1, &member, 1, &set), 0);
    if (plane_gone) {
      // Deleted only now, because the plane's tag is needed to make the set.
      ASSERT_EQ(UF_OBJ_delete_object(dfeat), 0);
    }
    clear_mirror_sets();
    mirror_set m;
    m.set_tag = set;
    m.n_parents = m.n_childs = 1;
    m.parent_tags = {parent};
    m.parent_seq = {1};
    m.child_tags = {member};
    m.child_seq = {1};
    mirror_set_table.push_back(m);
    entry(member);
    // The missing copy is no error: the reader goes on to read the member from NX and returns 0.
    ASSERT_EQ(extruded(member), 0);
    clear_mirror_sets();
    // Read from NX: its own profile at x 100 to 104, not a mirrored copy.
    const auto& s = prim_at<gco::plswp>(next - 1, 8);
    const auto loops = loops_of(s.profile);
    ASSERT_EQ(loops.size(), 1u);
    for (int c : loops[0]) EXPECT_GE(samples(c)[3], 100 - 1e-9);
    EXPECT_FALSE(suppression_changed());
  }
}

}  // namespace
