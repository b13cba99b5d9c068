// Sweep reads: extrusions, revolutions (solid and sheet) and sweeps give back what they were
// made of; the limits and direction an extrusion reports span its body's box; faults.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using v3 = std::array<double, 3>;
using texts = std::vector<std::string>;

// Every test starts with a metric part that already holds an expression and a plane. The helpers
// copy what a read returns and free it at once, so a test can compare plain vectors and finish
// with expect_no_leak.
struct sweeps : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    // The base goes first: path() needs its folder and the UF calls need its session.
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    // The plane's tag overwrites the expression's in e; neither is used later.
    ASSERT_EQ(UF_MODL_create_plane(o, z, &e), 0);
  }
  tag_t line(v3 a, v3 b) {
    nx_curve_line l;
    for (int k = 0; k < 3; ++k) {
      l.start_point[k] = a[static_cast<size_t>(k)];
      l.end_point[k] = b[static_cast<size_t>(k)];
    }
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  std::vector<tag_t> polygon(const std::vector<v3>& pts) {
    std::vector<tag_t> out;
    for (size_t i = 0; i < pts.size(); ++i) out.push_back(line(pts[i], pts[(i + 1) % pts.size()]));
    return out;
  }
  // Keeps the order of the tags. The caller owns the list and deletes it, also after a create call
  // has taken it as input.
  static nx_list_p list_of(const std::vector<tag_t>& tags) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&l), 0);
    for (tag_t t : tags) UF_MODL_put_list_item(l, t);
    return l;
  }
  // Reads item 0, then deletes the list through the caller's pointer. The tests can therefore hand
  // the same variable to their next create call.
  static tag_t only(nx_list_p* l) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_ask_list_item(*l, 0, &f), 0);
    UF_MODL_delete_list(l);
    return f;
  }
  // Copies n tags before freeing the array; n = 0 gives an empty vector, which is how a tube's
  // missing profile is compared.
  static std::vector<tag_t> take(int n, tag_t* a) {
    std::vector<tag_t> out(a, a + n);
    UF_free(a);
    return out;
  }
  // Keeps the order of the arguments, so a test finds a text by its place in the call. A null text
  // becomes "-", which tells it from an empty one and lets it be compared like the others.
  static texts take_texts(std::initializer_list<char*> got) {
    texts out;
    for (char* t : got) {
      out.push_back(t ? t : "-");
      UF_free(t);
    }
    return out;
  }
  // Looks for the zero count in the session's report, so it belongs after everything the reads
  // returned has been freed. The whole report is printed on failure.
  void expect_no_leak() {
    EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos)
        << nxk_session_report();
  }
};

// Makes a 20 x 10 block from z = -5 to z = 10 and asks for it in three ways: as an extrusion, by
// its body's box and as a general sweep. All three have to agree.
TEST_F(sweeps, an_extrusion_reports_its_profile_texts_and_direction_and_spans_its_body) {
  const std::vector<tag_t> rect = polygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
  nx_list_p prof = list_of(rect), made = nullptr;
  // One limit has a name and one has none: "h=10" has to come back whole, while "-5" comes back
  // behind a name the test does not fix.
  char* limits[2] = {const_cast<char*>("-5"), const_cast<char*>("h=10")};
  char* offsets[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  // Length 2 on purpose: the reads have to return the unit vector (0, 0, 1). Were the length kept,
  // the limits times the direction would give -10 and 20 instead of -5 and 10.
  const double dir[3] = {0, 0, 2};
  ASSERT_EQ(UF_MODL_create_extrusion(prof, nullptr, "0", limits, offsets, nullptr, 0, 1, dir,
                                     UF_NULLSIGN, &made), 0);
  UF_MODL_delete_list(&prof);
  const tag_t f = only(&made);
  int n = 0, region = -1, solid = -1;
  tag_t* objs = nullptr;
  // A non-null start value, never followed, shows that the call itself writes the null expected
  // below.
  void* trim = reinterpret_cast<void*>(1);
  char *taper, *lim[2], *off[2];
  double rp[3], d[3];
  ASSERT_EQ(UF_MODL_ask_extrusion(f, &n, &objs, &trim, &taper, lim, off, rp, &region, &solid, d), 0);
  // Same tags in the same order as the polygon, not just the same set.
  EXPECT_EQ(take(n, objs), rect);
  EXPECT_EQ(trim, nullptr);
  EXPECT_EQ(region, 0);
  EXPECT_EQ(solid, 1);
  const texts t = take_texts({taper, lim[0], lim[1], off[0], off[1]});
  EXPECT_EQ(t[2], "h=10");
  // The places in t of the taper, the first limit and both offsets; place 2 is the named limit
  // checked above.
  const size_t others[] = {0, 1, 3, 4};
  // Cuts off whatever name stands before '='. A text without '=' would make substr throw, so the
  // test also fails if a bare value comes back.
  for (size_t i : others) EXPECT_EQ(t[i].substr(t[i].find('=')), i == 1 ? "=-5" : "=0");
  // The body lies from limit 0 to limit 1 along the unit direction.
  EXPECT_EQ((v3{d[0], d[1], d[2]}), (v3{0, 0, 1}));
  tag_t body = 0;
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(body, box), 0);
  // box[2] is the lowest z and box[5] the highest, here -5 and 10.
  EXPECT_NEAR(box[2], -5 * d[2], 1e-6);
  EXPECT_NEAR(box[5], 10 * d[2], 1e-6);
  // The curves and the sweep direction; an extrusion has no guide.
  int np = 0, ng = -1;
  tag_t *p = nullptr, *g = nullptr;
  ASSERT_EQ(UF_MODL_ask_sweep_curves(f, &np, &p, &ng, &g), 0);
  EXPECT_EQ(take(np, p), rect);
  EXPECT_EQ(ng, 0);
  EXPECT_EQ(g, nullptr);
  double pt[3], ax[3];
  ASSERT_EQ(UF_MODL_ask_sweep_direction(f, pt, ax), 0);
  EXPECT_EQ((v3{ax[0], ax[1], ax[2]}), (v3{0, 0, 1}));
  expect_no_leak();
}

// Compares a solid turned from a closed section with a sheet turned from one line, both about the
// axis through (1, 2, 0). One loop reads both, so the table rows carry what differs: curves, limit
// texts and the solid flag.
TEST_F(sweeps, revolutions_solid_and_sheet_report_their_axis_and_limits) {
  const std::vector<tag_t> sect = polygon({{10, 0, 0}, {14, 0, 0}, {14, 0, 6}, {10, 0, 6}});
  nx_list_p l = list_of(sect), made = nullptr;
  char* turn[2] = {const_cast<char*>("a0=90"), const_cast<char*>("270")};
  char* zeros[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  const double at[3] = {1, 2, 0}, z[3] = {0, 0, 1};
  ASSERT_EQ(UF_MODL_create_revolution(l, nullptr, turn, zeros, nullptr, 0, 1, at, z, UF_NULLSIGN, &made), 0);
  const tag_t solid_f = only(&made);
  const tag_t arc_line = line({30, 0, 0}, {30, 0, 5});
  nx_list_p one = list_of({arc_line});
  // The sheet's limits are expected back as the bare texts "0" and "180", without a name in front.
  const char* sheet_turn[2] = {"0", "180"};
  ASSERT_EQ(UF_MODL_create_revolved(one, sheet_turn, at, z, 0, &made), 0);
  UF_MODL_delete_list(&one);
  const tag_t sheet_f = only(&made);
  // limits[0] has to match the whole text, limits[1] only a part of it. That is why the solid's
  // second limit is given as "=270", with the name left open.
  struct row {
    const char* name;
    tag_t feature;
    std::vector<tag_t> curves;
    texts limits;
    int solid;
  } rows[] = {
      {"solid", solid_f, sect, {"a0=90", "=270"}, 1},
      {"sheet", sheet_f, {arc_line}, {"0", "180"}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    int n = 0, region = -1, solid = -1;
    tag_t* objs = nullptr;
    void* trim = nullptr;
    char *lim[2], *off[2];
    double rp[3], pt[3], d[3];
    ASSERT_EQ(UF_MODL_ask_revolution(r.feature, &n, &objs, &trim, lim, off, rp, &region, &solid, pt, d), 0);
    EXPECT_EQ(take(n, objs), r.curves);
    EXPECT_EQ(solid, r.solid);
    const texts t = take_texts({lim[0], lim[1], off[0], off[1]});
    EXPECT_EQ(t[0], r.limits[0]);
    EXPECT_NE(t[1].find(r.limits[1]), std::string::npos) << t[1];
    // One line covers both rows: the first offset has to be null, seen here as "-", for the sheet
    // and present for the solid.
    EXPECT_EQ(t[2] == "-", r.solid == 0);
    EXPECT_EQ((v3{pt[0], pt[1], pt[2]}), (v3{1, 2, 0}));
    EXPECT_EQ((v3{d[0], d[1], d[2]}), (v3{0, 0, 1}));
    double sp[3], sd[3];
    ASSERT_EQ(UF_MODL_ask_sweep_direction(r.feature, sp, sd), 0);
    // The general read gives the same axis point as the revolution read.
    EXPECT_EQ((v3{sp[0], sp[1], sp[2]}), (v3{1, 2, 0}));
  }
  UF_MODL_delete_list(&l);
  expect_no_leak();
}

// Reads a sweep back through its own routine, then uses the general curve read on it, on an
// extrusion along a guide and on a tube.
TEST_F(sweeps, sweeps_give_their_section_guide_and_laws) {
  const std::vector<tag_t> square = polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  const tag_t guide_line = line({0, 0, 0}, {0, 0, 20});
  std::vector<tag_t> ids = {guide_line};
  // The guide stays at index 0 and the square fills 1 to 4. Both string lists point into this
  // vector, so it must not grow once they are set.
  ids.insert(ids.end(), square.begin(), square.end());
  int counts[2] = {1, 4}, dirs[2] = {1, 1};
  // Each list holds one string: g has 1 curve from ids[0], s has 4 curves from ids[1].
  nx_string_list g{1, &counts[0], &dirs[0], ids.data()}, s{1, &counts[1], &dirs[1], ids.data() + 1};
  nx_sweep_method orient{NXK_SWEEP_ORIENT_FIXED, {0, 1, 0}}, scale{NXK_SWEEP_SCALE_CONSTANT, {1, 0, 0}};
  const int align = 1, interp = 2, type = 1;
  const double tol[3] = {0.01, 0.02, 0.03};
  tag_t sw = 0;
  ASSERT_EQ(UF_MODL_create_sweep(&g, &s, nullptr, &orient, &scale, &align, &interp, &type,
                                 UF_NULLSIGN, tol, &sw), 0);
  nx_string_list gg, ss, sp;
  nx_sweep_method o, sc;
  int a = 0, in = 0, bt = 0;
  double t[3];
  ASSERT_EQ(UF_MODL_ask_sweep(sw, &gg, &ss, &sp, &o, &sc, &a, &in, &bt, t), 0);
  ASSERT_EQ(gg.num, 1);
  EXPECT_EQ(gg.counts[0], 1);
  EXPECT_EQ(gg.ids[0], guide_line);
  ASSERT_EQ(ss.num, 1);
  // The string is counts[0] long, so these are the four square lines in their order.
  EXPECT_EQ(std::vector<tag_t>(ss.ids, ss.ids + ss.counts[0]), square);
  EXPECT_EQ(sp.num, 0);
  EXPECT_EQ(o.method, NXK_SWEEP_ORIENT_FIXED);
  EXPECT_EQ(o.values[1], 1.0);
  EXPECT_EQ(sc.method, NXK_SWEEP_SCALE_CONSTANT);
  EXPECT_EQ(sc.values[0], 1.0);
  // Checks three values in one number: align 1, interp 2 and type 1 give 100 + 20 + 1 = 121. Align
  // and interp swapped would give 211.
  EXPECT_EQ(a * 100 + in * 10 + bt, 121);
  EXPECT_EQ(t[2], 0.03);
  // The third list came back with no strings, so two lists are freed.
  UF_MODL_free_string_list(&gg);
  UF_MODL_free_string_list(&ss);
  int np = 0, ng = 0;
  tag_t *p = nullptr, *gl = nullptr;
  ASSERT_EQ(UF_MODL_ask_sweep_curves(sw, &np, &p, &ng, &gl), 0);
  EXPECT_EQ(take(np, p), square);
  EXPECT_EQ(take(ng, gl), (std::vector<tag_t>{guide_line}));
  // Along a guide: the limits as texts; a tube's path is its guide, its diameters its limits.
  nx_list_p sect = list_of(square), guides = list_of({guide_line}), made = nullptr;
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("len=20")};
  ASSERT_EQ(UF_MODL_create_extrusion_path1(sect, guides, nullptr, limits, nullptr, 1, UF_NULLSIGN, &made), 0);
  const tag_t along = only(&made);
  const tag_t path_line = line({50, 0, 0}, {50, 0, 30});
  nx_list_p path = list_of({path_line});
  // The named diameter is the first of the pair here, while the extrusion above names its second
  // limit; the table below has to allow for that.
  char* d[2] = {const_cast<char*>("od=8"), const_cast<char*>("2")};
  ASSERT_EQ(UF_MODL_create_tube(path, d, UF_NULLSIGN, &made), 0);
  const tag_t tube = only(&made);
  struct row {
    const char* name;
    tag_t feature;
    std::vector<tag_t> profile, guide;
    std::string limit1;
  } rows[] = {
      {"along a guide", along, square, {guide_line}, "len=20"},
      {"tube", tube, {}, {path_line}, "od=8"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(UF_MODL_ask_sweep_curves(r.feature, &np, &p, &ng, &gl), 0);
    EXPECT_EQ(take(np, p), r.profile);
    EXPECT_EQ(take(ng, gl), r.guide);
    // Starts non-null so that the null expected below has to come from the call. The value is
    // compared, never followed or freed.
    char *taper = reinterpret_cast<char*>(1), *lim[2];
    ASSERT_EQ(UF_MODL_ask_sweep_parms(r.feature, 1, &taper, lim), 0);
    EXPECT_EQ(taper, nullptr);
    const texts got = take_texts({lim[0], lim[1]});
    // Picks the named text by the first letter of the row's name: "tube" looks at got[0], "along a
    // guide" at got[1]. Renaming a row can change which text is compared.
    EXPECT_EQ(r.name[0] == 't' ? got[0] : got[1], r.limit1);
  }
  UF_MODL_delete_list(&sect);
  UF_MODL_delete_list(&guides);
  UF_MODL_delete_list(&path);
  expect_no_leak();
}

// Fixture settings make an extrusion report what NX can and the stand-in does not make: fewer
// expressions, other texts, a region point, a second loop. Nothing of it is saved.
TEST_F(sweeps, an_extrusion_fixture_changes_what_it_reports_only) {
  // The feature is made from rect alone. The second loop, 10 units to its right, enters what the
  // feature reports through the fixture call.
  const std::vector<tag_t> rect = polygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
  const std::vector<tag_t> other = polygon({{30, 0, 0}, {40, 0, 0}, {40, 10, 0}, {30, 10, 0}});
  nx_list_p prof = list_of(rect), made = nullptr;
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("h=10")};
  char* offsets[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  const double dir[3] = {0, 0, 1};
  ASSERT_EQ(UF_MODL_create_extrusion(prof, nullptr, "0", limits, offsets, nullptr, 0, 1, dir, UF_NULLSIGN, &made), 0);
  UF_MODL_delete_list(&prof);
  const tag_t f = only(&made);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string before = read(path("p.prt"));
  // Lies inside the second loop, which spans x 30 to 40 and y 0 to 10.
  const double rp[3] = {35, 5, 0};
  // Texts go by place: taper, limit 0, limit 1, then the offsets. Empty ones leave the feature's
  // own text, so only the second limit changes, from "h=10" to "h=10.00002".
  ASSERT_EQ(nxk_set_sweep_fixture(f, 3, {"", "", "h=10.00002"}, rp, other), 0);
  int n = 0, region = 0, solid = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_feature(f, &n, &objs), 0);
  // Three in place of the five it has by itself: a taper, two limits and two offsets.
  EXPECT_EQ(n, 3);
  UF_free(objs);
  void* trim = nullptr;
  char *taper, *lim[2], *off[2];
  double got[3], d[3];
  ASSERT_EQ(UF_MODL_ask_extrusion(f, &n, &objs, &trim, &taper, lim, off, got, &region, &solid, d), 0);
  // Expected order: the feature's own curves first, the added loop after them.
  std::vector<tag_t> all = rect;
  all.insert(all.end(), other.begin(), other.end());
  EXPECT_EQ(take(n, objs), all);
  EXPECT_EQ(region, 1);
  EXPECT_EQ((v3{got[0], got[1], got[2]}), (v3{35, 5, 0}));
  const texts t = take_texts({taper, lim[0], lim[1], off[0], off[1]});
  EXPECT_EQ(t[2], "h=10.00002");
  // The empty text at this place left the first limit as it was made.
  EXPECT_EQ(t[1].substr(t[1].find('=')), "=0");
  tag_t *profile = nullptr, *guide = nullptr;
  int np = 0, ng = 0;
  ASSERT_EQ(UF_MODL_ask_sweep_curves(f, &np, &profile, &ng, &guide), 0);
  EXPECT_EQ(take(np, profile), all);
  EXPECT_EQ(ng, 0);
  // Session only: the file saved after it is the file saved before.
  ASSERT_EQ(UF_PART_save(), 0);
  // Compares the files byte by byte, so anything of the fixture written to disk would show.
  EXPECT_EQ(read(path("p.prt")), before);
  // Refused: another feature kind, a count or texts out of range, an object that is no curve.
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("q=2", &e), 0);
  EXPECT_EQ(nxk_set_sweep_fixture(e, -1, {}, nullptr, {}), NXK_ERR_WRONG_TYPE);
  // One more than the five expressions an extrusion has; the next line does the same with six
  // texts.
  EXPECT_EQ(nxk_set_sweep_fixture(f, 6, {}, nullptr, {}), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_set_sweep_fixture(f, -1, texts(6, ""), nullptr, {}), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_set_sweep_fixture(f, -1, {}, nullptr, {e}), NXK_ERR_WRONG_TYPE);
  // A count of -1 with no texts, point or curves puts the feature's own report back, so the count
  // below is five again.
  EXPECT_EQ(nxk_set_sweep_fixture(f, -1, {}, nullptr, {}), 0);
  ASSERT_EQ(UF_MODL_ask_exps_of_feature(f, &n, &objs), 0);
  EXPECT_EQ(n, 5);
  UF_free(objs);
  // A solid revolution takes the region and curves, not texts.
  const std::vector<tag_t> side = polygon({{5, 0, 0}, {10, 0, 0}, {10, 0, 4}, {5, 0, 4}});
  prof = list_of(side);
  char* angles[2] = {const_cast<char*>("0"), const_cast<char*>("360")};
  const double at[3] = {0, 0, 0};
  // offsets and dir still hold the extrusion's values; dir now serves as the axis direction.
  ASSERT_EQ(UF_MODL_create_revolution(prof, nullptr, angles, offsets, nullptr, 0, 1, at, dir, UF_NULLSIGN, &made), 0);
  UF_MODL_delete_list(&prof);
  const tag_t rev = only(&made);
  EXPECT_EQ(nxk_set_sweep_fixture(rev, -1, {"x"}, nullptr, {}), NXK_ERR_INVALID_ARG);
  // Same point and loop as for the extrusion, without texts, and the revolution accepts them.
  ASSERT_EQ(nxk_set_sweep_fixture(rev, -1, {}, rp, other), 0);
  char *rl[2], *ro[2];
  double apt[3];
  ASSERT_EQ(UF_MODL_ask_revolution(rev, &n, &objs, &trim, rl, ro, got, &region, &solid, apt, d), 0);
  std::vector<tag_t> both = side;
  both.insert(both.end(), other.begin(), other.end());
  EXPECT_EQ(take(n, objs), both);
  EXPECT_EQ(region, 1);
  // Called just to free the four texts; without it the leak check below would fail.
  take_texts({rl[0], rl[1], ro[0], ro[1]});
  expect_no_leak();
}

// Curve and reference fixtures make a revolution report what NX can: a profile of its own
// choosing, a datum axis among the guides, further references. Nothing of it is saved.
TEST_F(sweeps, curve_and_reference_fixtures_change_what_a_feature_reports_only) {
  // Covers two separate fixtures on one revolution: the first replaces its profile and guides, the
  // second adds to its references.
  const std::vector<tag_t> side = polygon({{5, 0, 0}, {10, 0, 0}, {10, 0, 4}, {5, 0, 4}});
  nx_list_p prof = list_of(side), made = nullptr;
  char* angles[2] = {const_cast<char*>("0"), const_cast<char*>("360")};
  char* offsets[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  const double at[3] = {0, 0, 0}, dir[3] = {0, 0, 1}, top[3] = {0, 0, 9};
  ASSERT_EQ(UF_MODL_create_revolution(prof, nullptr, angles, offsets, nullptr, 0, 1, at, dir, UF_NULLSIGN, &made), 0);
  UF_MODL_delete_list(&prof);
  const tag_t rev = only(&made);
  const tag_t l = line({5, 1, 0}, {7, 3, 4});
  tag_t daxis = 0, dplane = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(at, top, &daxis), 0);
  ASSERT_EQ(UF_MODL_create_fixed_dplane(top, dir, &dplane), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(daxis, &n, &objs), 0);
  // The datum feature and the datum object are different tags, and the fixtures below want the
  // object. at(0) throws on an empty result instead of reading past its end.
  const tag_t axis = take(n, objs).at(0);
  ASSERT_EQ(UF_MODL_ask_feat_object(dplane, &n, &objs), 0);
  const tag_t plane = take(n, objs).at(0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string before = read(path("p.prt"));
  // The new profile replaces the four section lines instead of adding to them, and the axis
  // becomes the one guide.
  ASSERT_EQ(nxk_set_sweep_curves_fixture(rev, {l}, {axis}), 0);
  // A reference already named keeps its own role.
  ASSERT_EQ(nxk_set_feature_refs_fixture(rev, {plane, side[0]}, {" Trim Face  f", "other"}), 0);
  tag_t *profile = nullptr, *guide = nullptr;
  int np = 0, ng = 0;
  ASSERT_EQ(UF_MODL_ask_sweep_curves(rev, &np, &profile, &ng, &guide), 0);
  EXPECT_EQ(take(np, profile), std::vector<tag_t>{l});
  EXPECT_EQ(take(ng, guide), std::vector<tag_t>{axis});
  tag_t f = rev;
  char** roles = nullptr;
  ASSERT_EQ(UF_MODL_ask_references_of_features(&f, 1, &objs, &roles, &n), 0);
  // Four section lines plus the plane make five. side[0] was named again in the fixture but is
  // listed once, and keeps its own role at roles[0] instead of "other".
  std::vector<tag_t> want = side;
  want.push_back(plane);
  EXPECT_EQ(std::vector<tag_t>(objs, objs + n), want);
  // Fatal, because roles[4] is read below.
  ASSERT_EQ(n, 5);
  EXPECT_STREQ(roles[0], "profile String Object ");
  EXPECT_STREQ(roles[4], " Trim Face  f");
  UF_free(objs);
  // Needs n as the call left it, to free each text and the array.
  UF_free_string_array(n, roles);
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(path("p.prt")), before);
  // Refused: no sweep, objects that do not fit, counts that differ, empty roles, itself.
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("q=2", &e), 0);
  // daxis is the datum's feature, which is no sweep. The next two lines show that the datum axis,
  // accepted as a guide above, is refused as a profile, and that a plane is refused as a guide.
  EXPECT_EQ(nxk_set_sweep_curves_fixture(daxis, {l}, {}), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(nxk_set_sweep_curves_fixture(rev, {axis}, {}), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(nxk_set_sweep_curves_fixture(rev, {}, {plane}), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(nxk_set_feature_refs_fixture(e, {}, {}), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(nxk_set_feature_refs_fixture(rev, {e}, {"x"}), NXK_ERR_WRONG_TYPE);
  // One object with no role: the two lists have to be equally long.
  EXPECT_EQ(nxk_set_feature_refs_fixture(rev, {plane}, {}), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_set_feature_refs_fixture(rev, {plane}, {""}), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_set_feature_refs_fixture(rev, {rev}, {"x"}), NXK_ERR_INVALID_ARG);
  // Cleared: its own curves again.
  ASSERT_EQ(nxk_set_sweep_curves_fixture(rev, {}, {}), 0);
  ASSERT_EQ(UF_MODL_ask_sweep_curves(rev, &np, &profile, &ng, &guide), 0);
  EXPECT_EQ(take(np, profile), side);
  EXPECT_EQ(ng, 0);
  expect_no_leak();
}

// Starts the outputs at values other than zero, so a failing read has to clear them itself. It
// covers a wrong feature kind, an unknown tag, a feature without a direction and a planted fault.
TEST_F(sweeps, faults_zero_the_outputs) {
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  const double c[3] = {0, 0, 0};
  tag_t blk = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c, lens, &blk), 0);
  int n = 7, region = 7, solid = 7;
  tag_t* objs = reinterpret_cast<tag_t*>(8);
  void* trim = nullptr;
  char *taper, *lim[2], *off[2];
  double rp[3], d[3] = {1, 1, 1}, pt[3];
  EXPECT_EQ(UF_MODL_ask_extrusion(blk, &n, &objs, &trim, &taper, lim, off, rp, &region, &solid, d),
            NXK_ERR_WRONG_TYPE);
  // Each was 7, so outputs left alone would sum to 21.
  EXPECT_EQ(n + region + solid, 0);
  EXPECT_EQ(objs, nullptr);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_EQ(UF_MODL_ask_revolution(12345, &n, &objs, &trim, lim, off, rp, &region, &solid, pt, d),
            NXK_ERR_BAD_TAG);
  // A block has no sweep direction: the status of a feature without one.
  EXPECT_EQ(UF_MODL_ask_sweep_direction(blk, pt, d), NXK_ERR_FEAT_NO_DIRECTION);
  int ng = 0;
  tag_t* g = nullptr;
  EXPECT_EQ(UF_MODL_ask_sweep_curves(blk, &n, &objs, &ng, &g), NXK_ERR_WRONG_TYPE);
  // Plants status 990099 for the named routine, which the call below returns.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_sweep", 1, 990099, 0), 0);
  nx_string_list gg, ss, sp;
  nx_sweep_method o, sc;
  int a = 0, in = 0, bt = 0;
  double t[3];
  // A block is no sweep, yet the planted status comes back and not one about its type.
  EXPECT_EQ(UF_MODL_ask_sweep(blk, &gg, &ss, &sp, &o, &sc, &a, &in, &bt, t), 990099);
  EXPECT_EQ(gg.ids, nullptr);
  expect_no_leak();
}

}  // namespace
