// Booleans, placement features, tapers, hollows, face offsets and the expression helpers on
// stand-in bodies.

#include <cmath>
#include <cstring>

#include "dbio/src/UG/features/form_features_ug.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "ug_feature_fixture.h"

namespace {

// Checks the writers that turn GCO feature records into NX features, along with the booleans and
// expression helpers they rest on. A test fills a record with values and expression texts,
// registers it as a psol, runs the writer on a body and reads the routine and arguments NX
// received from the call log. Results are also measured on the part itself, by volume, expression
// value or feature type. Expressions live in the part and affect how later texts are passed on, so
// tests that repeat a text start a fresh part or delete the feature first. Call logs are cleared
// after the set-up and before the call under test.
char* dup(const char* s) {
  // A null text stays null, so a record can be given no text at all; strlen could not take it.
  if (!s) return nullptr;
  char* d = new char[std::strlen(s) + 1];
  std::strcpy(d, s);
  return d;
}

// Opens an empty part and adds no body, since the tests here need bodies of differing shapes and
// numbers.
struct form_test : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
  }
  // NX reports the volume as the second value, in cubic metres: a 10 mm cube gives 1e-6, which
  // comes back as 1000.
  static double volume(tag_t body) {
    double mp[47], st[13];
    const double acc[1] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 1.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;  // cubic metres in cubic millimetres
  }
  // The call log's text of a tag ("#<pid>").
  static std::string tag_text(tag_t t) {
    // The query is made only to get the tag into the call log, whose last entry then holds its
    // text. It adds an entry of its own, so texts needed for a comparison are best taken before
    // the log is cleared or after the arguments have been read.
    int type = 0, sub = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &sub);
    return nxk_calls().back().args;
  }
  // NX refuses the query for a tag that has been deleted, so a status other than 0 means the
  // object is gone.
  static bool alive_object(tag_t t) {
    int type = 0, sub = 0;
    return UF_OBJ_ask_type_and_subtype(t, &type, &sub) == 0;
  }
  // The value of the work part's expression named `name` (NaN when none).
  static double exp_value(const std::string& name) {
    char* lhs = nullptr;
    char* rhs = nullptr;
    tag_t e = 0;
    double v = NAN;
    // Dissecting needs a whole "name=formula" string, so "=0" is added to the name: "p5" is looked
    // up as "p5=0". This only parses the text and leaves the expression's value alone. The tag
    // stays 0 when no such expression exists, and v stays NaN.
    if (UF_MODL_dissect_exp_string((name + "=0").c_str(), &lhs, &rhs, &e) == 0 && e)
      UF_MODL_ask_exp_tag_value(e, &v);
    // NX allocates both halves of the string, and they are released here whether or not the
    // expression was found.
    UF_free(lhs);
    UF_free(rhs);
    return v;
  }
  static std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
  }
  // The call log's form of an argument list written with blanks for reading.
  static std::string A(std::string s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += c;
    return out;
  }
  // Occurrences of text in the run log.
  int times(const std::string& text) {
    // Reads the whole run log, which keeps growing through a test, so a count taken inside a loop
    // includes the earlier rows.
    const std::string l = log();
    int n = 0;
    for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
    return n;
  }
};

// ---- booleans ----

TEST_F(form_test, BooleansOfOverlappingBoxesHaveTheClosedFormVolumes) {
  // Two 10 mm cubes overlapping by half: union 1500, intersection and difference 500.
  struct row {
    // The operation codes are 1 for union, 2 for intersection and 3 for subtraction. The cubes
    // share a 5 x 10 x 10 slab, so the union is 2000 - 500 = 1500.
    int op;
    double volume;
  } rows[] = {{1, 1500}, {2, 500}, {3, 500}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.op);
    // New cubes for each row, because the operation changes the target and uses up the tool.
    const tag_t a = box({0, 0, 0}, {10, 10, 10});
    const tag_t b = box({5, 0, 0}, {10, 10, 10});
    tag_t feat = 0;
    ASSERT_EQ(UF_MODL_ask_object_feat(a, &feat), 0);
    int n = 0;
    std::vector<int> out;
    // The target given by its feature stands for the feature's body.
    ASSERT_EQ(boolean_bodies_ug(w.op, feat, 1, &b, &n, &out), 0);
    ASSERT_EQ(n, 1);
    // The body is listed under the target's own tag, cast to int, though the target was given by
    // its feature.
    ASSERT_EQ(out, std::vector<int>{static_cast<int>(a)});
    EXPECT_NEAR(volume(a), w.volume, 1e-6);
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(form_test, ToolOutsideTheTarget) {
  // Union keeps both bodies; intersect and subtract delete the tool.
  for (int op : {1, 2, 3}) {
    SCOPED_TRACE(op);
    const tag_t a = box({0, 0, 0}, {10, 10, 10});
    const tag_t b = box({50, 0, 0}, {10, 10, 10});
    int n = 0;
    std::vector<int> out;
    ASSERT_EQ(boolean_bodies_ug(op, a, 1, &b, &n, &out), 0);
    // Each row adds one warning to the log, so after operations 1, 2 and 3 the count equals the
    // code; changing the order of the codes would break this. The line about both bodies comes
    // from the union alone and stays at 1.
    EXPECT_EQ(times("WARNING : Tool body completely outside target body\n"), op);
    EXPECT_EQ(times("INFO : Continuing with both bodies\n"), 1);
    if (op == 1) {
      EXPECT_EQ(out, (std::vector<int>{static_cast<int>(a), static_cast<int>(b)}));
      EXPECT_TRUE(alive_object(b));
    } else {
      EXPECT_EQ(out, std::vector<int>{static_cast<int>(a)});
      EXPECT_FALSE(alive_object(b));
    }
    EXPECT_EQ(n, static_cast<int>(out.size()));
    // The target keeps its full 1000 in all three cases, the intersection included, where the
    // common volume would be nothing.
    EXPECT_NEAR(volume(a), 1000, 1e-6);
  }
}

TEST_F(form_test, RefusedUnionIsRetriedSwappedAndTheToolLeadsOn) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10});
  const tag_t b = box({5, 0, 0}, {10, 10, 10});
  const tag_t c = box({0, 5, 0}, {10, 10, 10});
  // Taken while all three bodies still exist, since each union uses one up.
  const std::string ta = tag_text(a), tb = tag_text(b), tc = tag_text(c);
  nxk_clear_calls();
  ASSERT_EQ(nxk_fault("UF_MODL_unite_bodies", 1, 875283, 0), 0);
  const tag_t tools[2] = {b, c};
  int n = 0;
  std::vector<int> out;
  ASSERT_EQ(boolean_bodies_ug(1, a, 2, tools, &n, &out), 0);
  // The refused a with b is tried again as b with a. That makes b the surviving body, so the next
  // tool c goes into b and not into the original target.
  EXPECT_EQ(args_of("UF_MODL_unite_bodies"),
            (std::vector<std::string>{ta + "," + tb, tb + "," + ta, tb + "," + tc}));
  // Two tools uniting into one body: listed once. Three cubes: 3000 - 500 - 500 - 250 + 250.
  EXPECT_EQ(out, std::vector<int>{static_cast<int>(b)});
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(volume(b), 2000, 1e-6);
}

TEST_F(form_test, BooleanArgumentsThatAreNoSolid) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10});
  const tag_t b = box({5, 0, 0}, {10, 10, 10});
  const tag_t face = faces_of(a)[0];
  // Stale values on purpose: the call has to reset both the count and the list even when it
  // refuses its arguments.
  int n = 7;
  std::vector<int> out{9};
  EXPECT_EQ(boolean_bodies_ug(1, face, 1, &b, &n, &out), -1);
  EXPECT_TRUE(logged("ERROR : solid 1 tag " + std::to_string(face) + " is invalid for boolean\n")) << log();
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(out.empty());
  // A bad tool ends the loop with the bodies gathered so far (none) and -1.
  const tag_t c = box({0, 5, 0}, {10, 10, 10});
  // The first tool is a solid and the second is a face, so the loop fails only after one
  // subtraction has been done.
  const tag_t tools[2] = {b, faces_of(a)[0]};
  EXPECT_EQ(boolean_bodies_ug(3, c, 2, tools, &n, &out), -1);
  EXPECT_TRUE(logged("ERROR : solid 2 tag " + std::to_string(tools[1]) + " is invalid for boolean\n"));
  // The cut by b had already succeeded, so c is listed in spite of the -1. The overlap was 5 x 5 x
  // 10 = 250, which leaves 1000 - 250 = 750; work done before the failure is not undone.
  EXPECT_EQ(out, std::vector<int>{static_cast<int>(c)});
  EXPECT_NEAR(volume(c), 750, 1e-6);
  // An NX failure other than the two known ones ends the loop under its own text.
  const tag_t d = box({0, 0, 5}, {10, 10, 10});
  ASSERT_EQ(nxk_fault("UF_MODL_intersect_bodies", 1, 990008, 0), 0);
  EXPECT_EQ(boolean_bodies_ug(2, d, 1, &a, &n, &out), 990008);
  EXPECT_TRUE(logged("ERROR : Failure to perform boolean operation"));
  // The failure came on the first tool, so no body had been gathered yet.
  EXPECT_TRUE(out.empty());
  // An operation other than the three: refused before any NX call.
  nxk_clear_calls();
  EXPECT_EQ(boolean_bodies_ug(4, d, 1, &a, &n, &out), -1);
  EXPECT_TRUE(logged("ERROR : boolean operation 4 is invalid\n"));
  EXPECT_TRUE(routines().empty());
}

// ---- placement features ----

struct placement_row {
  const char* name;
  int writer;  // 0 boss, 1 hole, 2 slot, 3 pocket, 4 pad
  int kind;
  const char* routine;
  std::vector<std::string> texts;  // in call order
  // True for the routines that take an x direction after the feature direction: the slots, the
  // rectangular pocket and the pad. It adds three numbers to the expected arguments.
  bool x_dir;
};

// Adds the box and its top face, on which the features are placed. Tests that close the part have
// to set both members again, because the old tags die with it.
struct placement_test : form_test {
  tag_t body = 0, top = 0;
  void SetUp() override {
    form_test::SetUp();
    body = box({0, 0, 0}, {100, 50, 20});
    top = face_at(body, {50, 25, 20});
  }
  // Every record's texts are "<letter><n>=<n>" so that each routine's argument order shows.
  int make(int writer, int kind, const vec3& loc) {
    // The direction is +z and the x direction is +x for all writers, so only the location varies
    // between callers.
    gco::feature_info* f = info({}, {}, {}, {}, loc, {0, 0, 1}, {1, 0, 0});
    switch (writer) {
      case 0: {
        auto* r = new gco::pboss();
        r->feature = f;
        // The number and the value in the text agree here and in the records below. That matters
        // because the text is dropped in favour of the number when an existing expression of that
        // name has a different value.
        r->diameter = 1, r->diameter_exp = dup("a1=1");
        r->height = 2, r->height_exp = dup("a2=2");
        r->taper_angle = 3, r->taper_angle_exp = dup("a3=3");
        return psol(20, r);
      }
      case 1: {
        auto* r = new gco::phole();
        r->feature = f;
        // The kind goes into the record unchecked, so a row can pass a number no routine belongs
        // to and see which one the writer falls back on.
        r->hole_type = kind;
        r->diameter = 1, r->diameter_exp = dup("h1=1");
        r->depth = 2, r->depth_exp = dup("h2=2");
        r->tip_angle = 3, r->tip_angle_exp = dup("h3=3");
        r->csunk_diameter = 4, r->csunk_diameter_exp = dup("h4=4");
        r->cbore_diameter = 5, r->cbore_diameter_exp = dup("h5=5");
        r->cbore_depth = 0.5, r->cbore_depth_exp = dup("h6=0.5");
        r->csunk_angle = 7, r->csunk_angle_exp = dup("h7=7");
        return psol(16, r);
      }
      case 2: {
        auto* r = new gco::pslot();
        r->feature = f;
        r->slot_type = kind;
        r->width = 1, r->width_exp = dup("s1=1");
        r->depth = 2, r->depth_exp = dup("s2=2");
        r->distance = 3, r->distance_exp = dup("s3=3");
        r->bottom_width = 4, r->bottom_width_exp = dup("s4=4");
        r->bottom_depth = 5, r->bottom_depth_exp = dup("s5=5");
        r->radius = 6, r->radius_exp = dup("s6=6");
        r->angle = 7, r->angle_exp = dup("s7=7");
        return psol(17, r);
      }
      case 3: {
        auto* r = new gco::ppock();
        r->feature = f;
        r->pocket_type = kind;
        r->diameter = 1, r->diameter_exp = dup("k1=1");
        r->length = 2, r->length_exp = dup("k2=2");
        r->width = 3, r->width_exp = dup("k3=3");
        r->depth = 4, r->depth_exp = dup("k4=4");
        r->floor_radius = 5, r->floor_radius_exp = dup("k5=5");
        r->corner_radius = 6, r->corner_radius_exp = dup("k6=6");
        r->taper_angle = 7, r->taper_angle_exp = dup("k7=7");
        return psol(19, r);
      }
      default: {
        auto* r = new gco::ppad();
        r->feature = f;
        r->length = 1, r->length_exp = dup("q1=1");
        r->width = 2, r->width_exp = dup("q2=2");
        r->height = 3, r->height_exp = dup("q3=3");
        r->corner_radius = 4, r->corner_radius_exp = dup("q4=4");
        r->taper_angle = 5, r->taper_angle_exp = dup("q5=5");
        return psol(21, r);
      }
    }
  }
  // Uses the same writer numbers as make and kWord; the three have to stay in step. The body comes
  // from the member, so it must be up to date when this runs.
  int run(int writer, int prim, tag_t* feat) {
    switch (writer) {
      case 0: return wr_boss_ug(&block, block.count, prim, body, feat);
      case 1: return wr_hole_ug(&block, block.count, prim, body, feat);
      case 2: return wr_slot_ug(&block, block.count, prim, body, feat);
      case 3: return wr_pocket_ug(&block, block.count, prim, body, feat);
      default: return wr_pad_ug(&block, block.count, prim, body, feat);
    }
  }
};

// Indexed by writer number, and holds the word each writer puts into its log messages.
const char* const kWord[] = {"boss", "hole", "slot", "pocket", "pad"};

TEST_F(placement_test, EachWriterAndKindCallsItsRoutineWithItsTextsAndTags) {
  const std::vector<placement_row> rows = {
      {"boss", 0, 0, "UF_MODL_create_boss", {"a1=1", "a2=2", "a3=3"}, false},
      {"simple hole", 1, 1, "UF_MODL_create_simple_hole", {"h1=1", "h2=2", "h3=3"}, false},
      {"unknown hole kind", 1, 9, "UF_MODL_create_simple_hole", {"h1=1", "h2=2", "h3=3"}, false},
      {"counter-sunk hole", 1, 2, "UF_MODL_create_c_sunk_hole", {"h1=1", "h2=2", "h4=4", "h7=7", "h3=3"}, false},
      {"counter-bored hole", 1, 3, "UF_MODL_create_c_bore_hole", {"h1=1", "h2=2", "h5=5", "h6=0.5", "h3=3"}, false},
      {"rect slot", 2, 1, "UF_MODL_create_rect_slot", {"s1=1", "s2=2", "s3=3"}, true},
      {"unknown slot kind", 2, 0, "UF_MODL_create_rect_slot", {"s1=1", "s2=2", "s3=3"}, true},
      {"ball slot", 2, 2, "UF_MODL_create_ball_slot", {"s1=1", "s2=2", "s3=3"}, true},
      {"U slot", 2, 3, "UF_MODL_create_u_slot", {"s1=1", "s2=2", "s6=6", "s3=3"}, true},
      {"T slot", 2, 4, "UF_MODL_create_t_slot", {"s1=1", "s2=2", "s4=4", "s5=5", "s3=3"}, true},
      {"dove-tail slot", 2, 5, "UF_MODL_create_dove_tail_slot", {"s1=1", "s2=2", "s7=7", "s3=3"}, true},
      {"cylindrical pocket", 3, 2, "UF_MODL_create_cyl_pocket", {"k1=1", "k4=4", "k5=5", "k7=7"}, false},
      {"rect pocket", 3, 1, "UF_MODL_create_rect_pocket", {"k2=2", "k3=3", "k4=4", "k6=6", "k5=5", "k7=7"}, true},
      {"pad", 4, 1, "UF_MODL_create_rect_pad", {"q1=1", "q2=2", "q3=3", "q4=4", "q5=5"}, true},
  };
  for (const placement_row& w : rows) {
    SCOPED_TRACE(w.name);
    // A fresh part each time: the texts make expressions that a second row would find.
    ASSERT_EQ(UF_PART_close_all(), 0);
    new_part();
    body = box({0, 0, 0}, {100, 50, 20});
    top = face_at(body, {50, 25, 20});
    // Asked for before the log is cleared, as the query itself makes an NX call.
    const std::string place_now = tag_text(top);
    const int prim = make(w.writer, w.kind, {50, 25, 20});
    nxk_clear_calls();
    tag_t feat = 0;
    ASSERT_EQ(run(w.writer, prim, &feat), 0) << log();
    EXPECT_NE(feat, 0);
    // Builds the arguments in NX order: location, direction, x direction if taken, texts, then the
    // placement face. A simple hole gives "50,25,20,0,0,1,h1=1,h2=2,h3=3," and the face's text,
    // then ",0".
    std::string expect = "50,25,20,0,0,1,";
    if (w.x_dir) expect += "1,0,0,";
    expect += join(w.texts) + "," + place_now;
    // With no through flag set, a hole has one empty through face after the placement face, and a
    // slot has two.
    if (w.writer == 1) expect += ",0";
    if (w.writer == 2) expect += ",0,0";
    const auto args = args_of(w.routine);
    ASSERT_EQ(args.size(), 1u);
    // Only the beginning is compared, so whatever the log holds after the expected arguments does
    // not matter.
    EXPECT_EQ(args[0].substr(0, expect.size()), expect);
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(placement_test, NoPlanarFaceNearTheLocationGivesADatumPlaneThere) {
  // In the order of the writer numbers. Kind 1 is used throughout, which picks the simple hole,
  // the rectangular slot and the rectangular pocket.
  const char* const routine[] = {"UF_MODL_create_boss", "UF_MODL_create_simple_hole", "UF_MODL_create_rect_slot",
                                 "UF_MODL_create_rect_pocket", "UF_MODL_create_rect_pad"};
  for (int writer = 0; writer < 5; ++writer) {
    SCOPED_TRACE(kWord[writer]);
    // A fresh part per writer keeps the datum plane of the row before from being found as the
    // first one below.
    ASSERT_EQ(UF_PART_close_all(), 0);
    new_part();
    body = box({0, 0, 0}, {100, 50, 20});
    // 10 mm above the top face.
    const int prim = make(writer, 1, {50, 25, 30});
    nxk_clear_calls();
    tag_t feat = 0;
    ASSERT_EQ(run(writer, prim, &feat), 0) << log();
    const std::string id = std::to_string(prim);
    EXPECT_TRUE(logged(std::string("WARNING : Face for ") + kWord[writer] + " feature " + id +
                       " not obtained - Creating datum plane instead\n"))
        << log();
    // The plane takes the feature's own location and direction, so the feature stays where the
    // record puts it even though no face lies there.
    ASSERT_EQ(args_of("UF_MODL_create_fixed_dplane"), std::vector<std::string>{"50,25,30,0,0,1"});
    // The feature stands on the new datum plane.
    const auto args = args_of(routine[writer]);
    tag_t plane = 0;
    ASSERT_EQ(UF_MODL_ask_object(UF_datum_plane_type, 0, &plane), 0);
    ASSERT_NE(plane, 0);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_NE(args[0].find("," + tag_text(plane)), std::string::npos) << args[0];
    EXPECT_NE(feat, 0);
  }
}

TEST_F(placement_test, FailedPlacementSearchAndFailedDatumPlane) {
  // A tag that is no body: the search's -1, an error line and no feature.
  const int prim = make(3, 1, {50, 25, 20});
  tag_t feat = 0;
  // The top face is passed where a body is expected. This is a plain failure, unlike a face that
  // is merely too far away, so no datum plane takes its place.
  EXPECT_EQ(wr_pocket_ug(&block, block.count, prim, top, &feat), -1);
  EXPECT_TRUE(logged("ERROR : Face for pocket feature " + std::to_string(prim) + " not obtained\n"));
  EXPECT_FALSE(called("UF_MODL_create_rect_pocket"));
  // A refused datum plane leaves placement 0, which NX then refuses.
  const int off = make(0, 1, {50, 25, 30});
  ASSERT_EQ(nxk_fault("UF_MODL_create_fixed_dplane", 1, 990008, 0), 0);
  nxk_clear_calls();
  EXPECT_NE(wr_boss_ug(&block, block.count, off, body, &feat), 0);
  EXPECT_TRUE(logged("ERROR : Failure to create boss datum plane"));
  EXPECT_TRUE(logged("ERROR : Failure to add boss to body"));
  const auto args = args_of("UF_MODL_create_boss");
  ASSERT_EQ(args.size(), 1u);
  // The last six characters are the end of the taper text and the placement, which shows that the
  // writer still called NX with tag 0 instead of stopping at the failed plane.
  EXPECT_EQ(args[0].substr(args[0].size() - 6), "a3=3,0") << args[0];
  EXPECT_EQ(feat, 0);
  // A psol of another kind is no record of the writer's.
  EXPECT_EQ(wr_hole_ug(&block, block.count, off, body, &feat), -1);
}

TEST_F(placement_test, ThroughHoleWithoutAnotherFaceIsBlindFiveMetresDeep) {
  // The only reference face is the top face itself, which is the placement face.
  struct row {
    // Five metres are 5000 mm; with an inch factor they become 5000 / 25.4 = 196.850394 model
    // units.
    double units;
    const char* depth;
  } rows[] = {{1, "5000.000000"}, {25.4, "196.850394"}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.units);
    run_options.units_factor = w.units;
    auto* r = new gco::phole();
    r->feature = info({}, {}, {}, {square_face({50, 25, 20}, 2)}, {50, 25, 20}, {0, 0, -1});
    r->hole_type = 1;
    r->through_flag = 1;
    r->diameter = 4;
    // Neither this depth nor its text may reach NX, because the blind depth replaces both.
    r->depth = 7, r->depth_exp = dup("hd=7");
    const int prim = psol(16, r);
    nxk_clear_calls();
    tag_t feat = 0;
    ASSERT_EQ(wr_hole_ug(&block, block.count, prim, body, &feat), 0) << log();
    const auto args = args_of("UF_MODL_create_simple_hole");
    ASSERT_EQ(args.size(), 1u);
    // The fragment reads diameter 4, the replaced depth, tip angle 0, the top face as placement
    // and 0 for the through face.
    EXPECT_NE(args[0].find(std::string(",4,") + w.depth + ",0," + tag_text(top) + ",0,"), std::string::npos)
        << args[0];
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(placement_test, ThroughHoleTakesTheFirstFaceThatIsNotThePlacement) {
  auto* r = new gco::phole();
  // The placement face is put first among the references, so simply taking the first one would run
  // the hole through to the face it starts on.
  r->feature = info({}, {}, {}, {square_face({50, 25, 20}, 2), square_face({50, 25, 0}, 2)}, {50, 25, 20}, {0, 0, -1});
  r->hole_type = 1;
  r->through_flag = 1;
  r->diameter = 4;
  r->depth = 7;
  const int prim = psol(16, r);
  const std::string bottom = tag_text(face_at(body, {50, 25, 0}));
  nxk_clear_calls();
  tag_t feat = 0;
  ASSERT_EQ(wr_hole_ug(&block, block.count, prim, body, &feat), 0) << log();
  const auto args = args_of("UF_MODL_create_simple_hole");
  ASSERT_EQ(args.size(), 1u);
  // With a through face found, the record's depth of 7 goes to NX as it is, and the five-metre
  // depth is not used.
  EXPECT_NE(args[0].find(",4,7,0," + tag_text(top) + "," + bottom), std::string::npos) << args[0];
}

TEST_F(placement_test, CounterBoredThenCounterSunkHole) {
  // Depth p5=20, counter-bore depth p9=5 along -z from the top face.
  auto* r = new gco::phole();
  r->feature = info({}, {}, {}, {}, {50, 25, 20}, {0, 0, -1});
  // One record of this type makes two NX features: a counter-bored hole, then a counter-sunk hole
  // on the floor of the counter-bore.
  r->hole_type = 4;
  r->diameter = 6, r->diameter_exp = dup("hd=6");
  r->depth = 20, r->depth_exp = dup("p5=20");
  r->tip_angle = 118;
  r->csunk_diameter = 10, r->csunk_angle = 90;
  r->cbore_diameter = 12;
  r->cbore_depth = 5, r->cbore_depth_exp = dup("p9=5");
  const int prim = psol(16, r);
  nxk_clear_calls();
  tag_t feat = 0;
  ASSERT_EQ(wr_hole_ug(&block, block.count, prim, body, &feat), 0) << log();
  ASSERT_EQ(args_of("UF_MODL_create_c_bore_hole").size(), 1u);
  const std::string cb = A("50, 25, 20, 0, 0, -1, hd=6, p5=20, 12, p9=5, 118, ") + tag_text(top);
  EXPECT_EQ(args_of("UF_MODL_create_c_bore_hole")[0].substr(0, cb.size()), cb);
  // The datum plane 5 along the direction, and the counter-sunk hole on it, 15 deep.
  ASSERT_EQ(args_of("UF_MODL_create_fixed_dplane"), std::vector<std::string>{"50,25,15,0,0,-1"});
  const auto cs = args_of("UF_MODL_create_c_sunk_hole");
  ASSERT_EQ(cs.size(), 1u);
  // The first hole has already made hd, p5 and p9, so the second refers to them by name. Its depth
  // is the difference (p5)-(p9) = 20 - 5 = 15, which follows later changes to either expression.
  const std::string sunk = A("50, 25, 15, 0, 0, -1, hd, (p5)-(p9), 10, 90, 118, ");
  EXPECT_EQ(cs[0].substr(0, sunk.size()), sunk);
  // The order is needed: the names in the second hole's texts exist only once the first hole has
  // been made.
  EXPECT_EQ(call_index("UF_MODL_create_c_bore_hole") < call_index("UF_MODL_create_c_sunk_hole"), true);
  EXPECT_NEAR(exp_value("p5") - exp_value("p9"), 15, 1e-12);
  // The caller holds the counter-sunk hole.
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(feat, &type), 0);
  // The single output tag can hold only one of the two features, and the type string shows that it
  // is the second.
  EXPECT_NE(std::string(type).find("SUNK"), std::string::npos) << type;
  UF_free(type);
}

TEST_F(placement_test, CounterBoredThenCounterSunkHoleWithoutDepthTexts) {
  // Sound form: a side without a text names its value, never an empty "()".
  auto* r = new gco::phole();
  r->feature = info({}, {}, {}, {}, {50, 25, 20}, {0, 0, -1});
  r->hole_type = 4;
  // Diameter and depth have no text here, so their numbers stand in the arguments, while p9 is
  // still named: the depth reads (20)-(p9).
  r->diameter = 6, r->depth = 20, r->tip_angle = 118, r->csunk_diameter = 10, r->csunk_angle = 90;
  r->cbore_diameter = 12, r->cbore_depth = 5, r->cbore_depth_exp = dup("p9=5");
  const int prim = psol(16, r);
  tag_t feat = 0;
  ASSERT_EQ(wr_hole_ug(&block, block.count, prim, body, &feat), 0) << log();
  const auto cs = args_of("UF_MODL_create_c_sunk_hole");
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_NE(cs[0].find(",6,(20)-(p9),10,90,118,"), std::string::npos) << cs[0];
}

TEST_F(placement_test, SlotThroughFaces) {
  struct row {
    int flag;
    bool faces;
  } rows[] = {{0, false}, {1, true}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.flag);
    auto* r = new gco::pslot();
    r->feature = info({}, {}, {}, {}, {30, 25, 20}, {0, 0, 1}, {1, 0, 0});
    r->slot_type = 1;
    r->width = 4, r->depth = 10, r->distance = 20;
    // The flag alone decides whether through faces are looked for; the box and slot are the same
    // in both rows.
    r->through_flag = w.flag;
    const int prim = psol(17, r);
    nxk_clear_calls();
    tag_t feat = 0;
    ASSERT_EQ(wr_slot_ug(&block, block.count, prim, body, &feat), 0);
    const auto args = args_of("UF_MODL_create_rect_slot");
    ASSERT_EQ(args.size(), 1u);
    // Placement face first, then the two through faces in the order in which the face search
    // returns them, x = 0 before x = 100. Without the flag both are 0.
    const std::string tail = w.faces ? tag_text(face_at(body, {0, 25, 10})) + "," + tag_text(face_at(body, {100, 25, 10}))
                                     : std::string("0,0");
    EXPECT_NE(args[0].find(tag_text(top) + "," + tail), std::string::npos) << args[0];
  }
}

// ---- grooves ----

TEST_F(form_test, GroovesOnTheConeFace) {
  std::string h = "40", d0 = "40", d1 = "20";
  char* dia[2] = {d0.data(), d1.data()};
  const double origin[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  tag_t feat = 0, cone = 0;
  ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, origin, h.c_str(), dia, dir, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &cone), 0);
  auto* c = create_cone(-1);
  c->radius = 20;
  c->angle = std::atan(-0.25);
  const int gface = face(add(GCO_CONE, c), {{20, 0, 0}, {0, 20, 0}, {-20, 0, 0}});
  struct row {
    int kind;
    const char* routine;
    const char* texts;
  } rows[] = {{1, "UF_MODL_create_rect_groove", "g1=30,g2=4,"},
              {7, "UF_MODL_create_rect_groove", "g1=30,g2=4,"},
              {2, "UF_MODL_create_ball_groove", "g1=30,g2=4,"},
              {3, "UF_MODL_create_u_groove", "g1=30,g2=4,g3=1,"}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.kind);
    auto* g = new gco::pgrve();
    g->feature = info({}, {gface}, {}, {}, {0, 0, 20}, {0, 0, 1});
    g->groove_type = w.kind;
    // A diameter of 30 is that of the cone at z = 20, where the groove sits: 2 x (20 - 0.25 x 20)
    // = 30.
    g->diameter = 30, g->diameter_exp = dup("g1=30");
    g->width = 4, g->width_exp = dup("g2=4");
    g->radius = 1, g->radius_exp = dup("g3=1");
    const int prim = psol(18, g);
    nxk_clear_calls();
    tag_t made = 0;
    ASSERT_EQ(wr_groove_ug(&block, block.count, prim, cone, &made), 0) << log();
    const auto args = args_of(w.routine);
    ASSERT_EQ(args.size(), 1u);
    const std::string expect = std::string("0,0,20,0,0,1,") + w.texts;
    EXPECT_EQ(args[0].substr(0, expect.size()), expect);
    // Each groove's texts found their expressions in use: delete them for the next row.
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, made);
    // Deleting the feature frees g1, g2 and g3. Were they still in use, the next row's "g1=30"
    // would be shortened to "g1" and the comparison would fail.
    ASSERT_EQ(UF_MODL_delete_feature(l), 0);
    UF_MODL_delete_list(&l);
  }
  // A box has no groove face: the error line and the search's result, 0, without a feature.
  const tag_t b = box({100, 0, 0}, {10, 10, 10});
  auto* g = new gco::pgrve();
  g->feature = info({}, {gface}, {}, {}, {0, 0, 20}, {0, 0, 1});
  const int prim = psol(18, g);
  // Starts at a value that is no result, so the 0 expected below proves the reset. A caller has to
  // look at the tag, since the status is 0 although no groove was made.
  tag_t made = 5;
  EXPECT_EQ(wr_groove_ug(&block, block.count, prim, b, &made), 0);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(logged("Error - face for groove feature " + std::to_string(prim) + " not obtained\n"));
}

// ---- tapers, hollows, face offsets ----

TEST_F(form_test, TaperOnTwoBodiesWithFacesOnTheSecondOnly) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10});
  const tag_t b = box({100, 0, 0}, {10, 10, 10});
  auto* r = new gco::pdrft();
  // The reference centre lies on the top face of the second box, whose x runs from 100 to 110; the
  // first box ends at x = 10.
  r->feature = info({}, {}, {}, {square_face({105, 5, 10}, 2)}, {100, 0, 0}, {0, 0, 1});
  r->taper_angle = 5, r->taper_angle_exp = dup("ta=5");
  const int prim = psol(24, r);
  const tag_t bodies[2] = {a, b};
  nxk_clear_calls();
  tag_t feat = 0;
  ASSERT_EQ(wr_taper_ug(&block, block.count, prim, 2, bodies, &feat), 0) << log();
  const auto args = args_of("UF_MODL_create_face_taper");
  // A single call for two bodies: the one without matching faces is passed over and does not fail
  // the taper.
  ASSERT_EQ(args.size(), 1u);
  EXPECT_NE(args[0].find("ta=5"), std::string::npos);
  tag_t fb = 0;
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &fb), 0);
  EXPECT_EQ(fb, b);
  EXPECT_TRUE(logged("<FEAT> : Taper feature " + std::to_string(feat) + " name "));
  EXPECT_EQ(leftovers(), kClean);
  // Refused on the only body: the refusal's status.
  ASSERT_EQ(nxk_fault("UF_MODL_create_face_taper", 1, 990008, 0), 0);
  // No other body could still be tapered, so NX's own status comes back instead of being covered
  // by a success.
  EXPECT_EQ(wr_taper_ug(&block, block.count, prim, 2, bodies, &feat), 990008);
  EXPECT_TRUE(logged("ERROR : Failure to taper body"));
  EXPECT_EQ(leftovers(), kClean);
  // Faces that cannot be selected (a point is no body): -1 and the error line.
  tag_t pt = 0;
  const double at[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
  nxk_clear_calls();
  EXPECT_EQ(wr_taper_ug(&block, block.count, prim, 1, &pt, &feat), -1);
  EXPECT_TRUE(logged("Error - faces for taper feature " + std::to_string(prim) + " not obtained\n")) << log();
  EXPECT_FALSE(called("UF_MODL_create_face_taper"));
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(form_test, HollowWithOutsideThicknessAndTheNegatedThickness) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10});
  auto* r = new gco::pshll();
  r->feature = info({}, {}, {}, {square_face({5, 5, 10}, 2)});
  r->thickness1 = 2, r->thickness1_exp = dup("2");
  // A second thickness other than 0 asks for material on the outside. The writer reports and
  // ignores it but still makes the hollow.
  r->thickness2 = 2;
  const int prim = psol(26, r);
  nxk_clear_calls();
  tag_t feat = 0;
  ASSERT_EQ(wr_hollow_ug(&block, block.count, prim, a, &feat), 0) << log();
  EXPECT_TRUE(logged("ERROR : Outside thickness ignored for feature " + std::to_string(prim) + "\n"));
  // The return value is 0, so this flag is how the rest of the run learns that something in the
  // record was left out.
  EXPECT_EQ(run_status.write_status, 1);
  const auto args = args_of("UF_MODL_create_hollow");
  ASSERT_EQ(args.size(), 1u);
  // The text of an expression worth minus the thickness, made once only to lend its text.
  const std::string text = args[0].substr(0, args[0].find(','));
  const size_t eq = text.find('=');
  ASSERT_NE(eq, std::string::npos) << text;
  EXPECT_EQ(text.substr(eq + 1), "(2)*-1");
  // The expression has its value again after the temporary one was deleted, because the hollow
  // feature made it anew from the text passed in.
  EXPECT_NEAR(exp_value(text.substr(0, eq)), -2, 1e-12);
  EXPECT_TRUE(called("UF_MODL_delete_exp"));
  EXPECT_NE(feat, 0);
  EXPECT_EQ(leftovers(), kClean);
  // No reference faces: an empty list, which NX refuses; no outside thickness, no error flag.
  auto* none = new gco::pshll();
  none->feature = info({}, {}, {}, {});
  // The first hollow left 1 here, and the check below is that a refusal by NX does not set it.
  run_status.write_status = 0;
  EXPECT_EQ(wr_hollow_ug(&block, block.count, psol(26, none), a, &feat), 990008);
  EXPECT_TRUE(logged("ERROR : Failure to hollow body"));
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_EQ(leftovers(), kClean);
  // A thickness text NX refuses: no hollow asked for with a null text.
  auto* bad = new gco::pshll();
  bad->feature = info({}, {}, {}, {square_face({5, 5, 10}, 2)});
  // The formula names an unknown expression and ends in an operator, so NX cannot make the negated
  // thickness and the writer has to stop before the hollow.
  bad->thickness1 = 2, bad->thickness1_exp = dup("t=nope+");
  nxk_clear_calls();
  EXPECT_EQ(wr_hollow_ug(&block, block.count, psol(26, bad), a, &feat), -1);
  EXPECT_TRUE(logged("ERROR : Failure to create expression"));
  EXPECT_FALSE(called("UF_MODL_create_hollow"));
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(form_test, FaceOffsetTakesTheFirstThickness) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10});
  auto* r = new gco::pthck();
  // As limits, whose count is the count of thicknesses.
  r->feature = info({}, {square_face({5, 5, 10}, 2), square_face({5, 5, 0}, 2)}, {}, {});
  // One thickness and one text for each of the two limits, in arrays from new[] of matching
  // length.
  r->thick_values = new double[2]{1.5, 3};
  r->thick_exp = new char*[2]{dup("t1=1.5"), dup("t2=3")};
  const int prim = psol(31, r);
  nxk_clear_calls();
  tag_t feat = 0;
  ASSERT_EQ(wr_face_offset_ug(&block, block.count, prim, a, &feat), 0) << log();
  const auto args = args_of("UF_MODL_create_face_offset");
  ASSERT_EQ(args.size(), 1u);
  // The offset routine gets the first entry only; 3 and its text t2 do not become the leading
  // argument.
  EXPECT_EQ(args[0].substr(0, 7), "t1=1.5,");
  EXPECT_NEAR(exp_value("t1"), 1.5, 1e-12);
  EXPECT_EQ(leftovers(), kClean);
}

// ---- expressions ----

TEST_F(form_test, ExpressionHelpers) {
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("w=4", &e), 0);
  // Makes a new expression from an existing one: "w=4" scaled by 2 becomes "w*2" under a fresh
  // name, worth 8. It refers to w by name, so w has to exist first.
  const std::string text = create_scaled_exp_ug("w=4", 4, 2);
  ASSERT_FALSE(text.empty());
  const std::string name = text.substr(0, text.find('='));
  EXPECT_EQ(text.substr(text.find('=') + 1), "w*2");
  EXPECT_NEAR(exp_value(name), 8, 1e-12);
  // Takes the whole text, formula included, and finds the expression by the name before the "=".
  EXPECT_EQ(delete_exp_by_string_ug(text.c_str()), 0);
  EXPECT_TRUE(std::isnan(exp_value(name)));
  // An expression in use is kept, with NX's status.
  ASSERT_EQ(UF_MODL_create_exp_tag("v=w+1", &e), 0);
  // v is worth w+1 and so keeps w in use. The refusal comes back as a status other than 0, and w
  // keeps its value 4.
  EXPECT_NE(delete_exp_by_string_ug("w=4"), 0);
  EXPECT_NEAR(exp_value("w"), 4, 1e-12);
  // With no text there is nothing to delete, which counts as success, so callers need not test for
  // it first.
  EXPECT_EQ(delete_exp_by_string_ug(nullptr), 0);
  EXPECT_EQ(delete_exp_by_string_ug(""), 0);
  // A formula NX refuses: null.
  EXPECT_EQ(create_scaled_exp_ug("q=nope+", 1, 2), "");
  EXPECT_TRUE(logged("ERROR : Failure to create expression"));
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(form_test, FeatureParameterTexts) {
  tag_t e = 0, f = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("used=3", &e), 0);
  // Exists only to keep "used" in use, which is what separates it from "free" in the rows below.
  ASSERT_EQ(UF_MODL_create_exp_tag("user=used*2", &f), 0);
  ASSERT_EQ(UF_MODL_create_exp_tag("free=7", &f), 0);
  struct row {
    const char* text;
    double value;
    const char* out;
  } rows[] = {{nullptr, 2.5, "2.5"},      {"", 0.1, "0.1"},          {"new=4", 4, "new=4"},
              {"used=3", 3.0004, "used"}, {"used=3", 3.5, "3.5"},    {"free=7", 7, "free=7"},
              {"1+2", 3, "1+2"}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.text ? w.text : "(null)");
    EXPECT_EQ(feature_expression_string(w.text, w.value), w.out);
  }
  // The unused expression went, so that the feature can make it again.
  EXPECT_TRUE(std::isnan(exp_value("free")));
  EXPECT_NEAR(exp_value("used"), 3, 1e-12);
}

}  // namespace
