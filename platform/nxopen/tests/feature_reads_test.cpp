// Feature reads from the recorded histories: frames of each kind (and the kinds without
// one), a feature's expressions, its edges, and the features of a face.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using v3 = std::array<double, 3>;

// Each test starts with its own new metric part at p.prt, and the save tests later close and
// reopen it through that same path. The part already holds an expression and a plane, so the first
// feature is not its first object. The helpers below that return a value check with EXPECT,
// because ASSERT compiles only in functions returning void; after a failed call they carry on and
// return what they hold, usually 0.
struct freads : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // part without checking it again.
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // Fillers: pids differ from positions.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_EQ(UF_MODL_create_plane(o, z, &e), 0);
  }
  // Tests keep the body's tag rather than ask again, since a boolean can take the body away from
  // its feature.
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  // The three lengths are expression texts, not numbers: "30" gives a plain value, "w=30" also
  // names the expression, and a later "w/2" can refer to it. The casts are there because the
  // routine takes an array of non-const char pointers.
  tag_t block(v3 c, const char* a, const char* b, const char* h) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(h)};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    return f;
  }
  // The planar face of body whose outward normal is along n.
  tag_t face_along(tag_t body, v3 n) {
    // The normal stored with a face may point into the body; norm_dir (1 or -1) turns it outward.
    // A bottom face stored as dir (0, 0, 1) with norm_dir -1 gives -1 * (1 * -1) = 1 for n = (0,
    // 0, -1) and is taken. n must have unit length for the 0.999 limit to hold. If several faces
    // match, the last one wins; if none does, the result is 0, which callers test before placing
    // something on it.
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    tag_t found = 0;
    for (tag_t f : items(faces)) {
      int type = 0, norm_dir = 0;
      double pt[3], dir[3], box[6], r = 0, rd = 0;
      UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &norm_dir);
      if (type == 22 &&
          norm_dir * (dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2]) > 0.999)
        found = f;
    }
    UF_MODL_delete_list(&faces);
    return found;
  }
  // Copies the tags out in list order and leaves the list with the caller, who still has to delete
  // it. The output is sized first, so each item is written straight into its place.
  static std::vector<tag_t> items(nx_list_p l) {
    int n = 0;
    EXPECT_EQ(UF_MODL_ask_list_count(l, &n), 0);
    std::vector<tag_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(l, i, &out[static_cast<size_t>(i)]);
    return out;
  }
  // Takes the list.
  static std::vector<tag_t> drain(nx_list_p l) {
    // The list pointer is passed by value, so the caller's variable keeps its old address after
    // the list is gone. Tests reuse such a variable only after another call has stored a new list
    // in it.
    std::vector<tag_t> out = items(l);
    UF_MODL_delete_list(&l);
    return out;
  }
  // The text is copied before its memory is released, and a null text comes back as an empty
  // string, so callers can compare without a null check.
  static std::string text_of(tag_t exp) {
    char* s = nullptr;
    EXPECT_EQ(UF_MODL_ask_exp_tag_string(exp, &s), 0);
    std::string out = s ? s : "";
    UF_free(s);
    return out;
  }
};

// The tolerance is absolute and tight, which suits directions and points that are given as inputs
// and read back. The message joins the label and the index: "block2" is the Z component of the
// block row.
void expect_v3(const double* got, v3 want, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[static_cast<size_t>(i)], 1e-12) << what << i;
}

TEST_F(freads, frames_of_each_kind_and_the_kinds_without_one) {
  // A turned WCS: the block's directions are its rows, not the part's axes.
  const double wcs_rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  // The rows are the axes of the new WCS: X = (0, 1, 0), Y = (-1, 0, 0), Z unchanged, a quarter
  // turn about Z. It must be set before the block is made, because the block takes its directions
  // from the WCS in force at that moment.
  const double wcs_origin[3] = {0, 0, 0};
  tag_t csys = 0, matrix = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(wcs_rows, &matrix), 0);
  ASSERT_EQ(UF_CSYS_create_csys(wcs_origin, matrix, &csys), 0);
  ASSERT_EQ(UF_CSYS_set_wcs(csys), 0);
  const tag_t blk = block({1, 2, 3}, "30", "20", "10");
  const tag_t body = body_of(blk);
  const v3 down = {0, 0, -1};
  const tag_t top = face_along(body, {0, 0, 1});
  ASSERT_NE(top, 0);
  const double cyl_at[3] = {100, 0, 0}, cyl_dir[3] = {0, 3, 0};  // not unit
  tag_t cyl = 0, sph = 0, hole = 0, slot = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, cyl_at, "5", "2", cyl_dir, &cyl), 0);
  const double sph_at[3] = {-50, 7, 8};
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, sph_at, "6", &sph), 0);
  // With the turned axes the block runs from (1, 2, 3) by 30 along +Y, 20 along -X and 10 along
  // +Z, so it covers x -19..1, y 2..32, z 3..13. The point (-5, 12, 13) therefore lies on the top
  // face. The slot's directions have lengths 2 and 4 and are expected back as unit vectors.
  const double at[3] = {-5, 12, 13}, slot_dir[3] = {0, 0, -2}, slot_x[3] = {0, 4, 0};
  ASSERT_EQ(UF_MODL_create_simple_hole(at, down.data(), "5", "4", "118", top, 0, &hole), 0);
  ASSERT_EQ(UF_MODL_create_rect_slot(at, slot_dir, slot_x, "4", "3", "10", top, 0, 0, &slot), 0);
  // One row per kind of feature: the status and values expected from the direction read, then
  // those from the location read. The two statuses are separate because a kind can have one and
  // lack the other.
  struct row {
    const char* what;
    tag_t feature;
    int dir_status;
    v3 dx, dy;
    int loc_status;
    v3 loc;
  };
  // A cylinder and a hole have one direction, so the second is zero although the status is 0. A
  // sphere has a centre but no direction: that read gives its own error and still zeroes both
  // vectors.
  const std::vector<row> rows = {
      {"block", blk, 0, {0, 1, 0}, {-1, 0, 0}, 0, {1, 2, 3}},
      {"cylinder", cyl, 0, {0, 1, 0}, {0, 0, 0}, 0, {100, 0, 0}},
      {"sphere", sph, NXK_ERR_FEAT_NO_DIRECTION, {0, 0, 0}, {0, 0, 0}, 0, {-50, 7, 8}},
      {"hole", hole, 0, down, {0, 0, 0}, 0, {-5, 12, 13}},
      {"slot", slot, 0, down, {0, 1, 0}, 0, {-5, 12, 13}},
  };
  for (const row& r : rows) {
    // The 9s show whether an output was written. A read that failed without clearing its arrays
    // would leave them and miss the expected zeros.
    double dx[3] = {9, 9, 9}, dy[3] = {9, 9, 9}, loc[3] = {9, 9, 9};
    EXPECT_EQ(UF_MODL_ask_feat_direction(r.feature, dx, dy), r.dir_status) << r.what;
    expect_v3(dx, r.dx, r.what);
    expect_v3(dy, r.dy, r.what);
    EXPECT_EQ(UF_MODL_ask_feat_location(r.feature, loc), r.loc_status) << r.what;
    expect_v3(loc, r.loc, r.what);
  }
}

TEST_F(freads, booleans_and_datums_have_no_frame_and_non_features_are_refused) {
  const tag_t a = block({0, 0, 0}, "10", "10", "10");
  // The second block covers 5..15 on each axis and the first 0..10, so they share the cube 5..10
  // and the subtraction has something to remove.
  const tag_t b = block({5, 5, 5}, "10", "10", "10");
  int n = 0;
  tag_t* res = nullptr;
  ASSERT_EQ(UF_MODL_subtract_bodies(body_of(a), body_of(b), &n, &res), 0);
  UF_free(res);
  tag_t sub = 0;
  // The boolean call hands back bodies, not its feature. The feature is found as the one that
  // follows b, which holds because nothing else was created in between.
  ASSERT_EQ(UF_MODL_ask_next_feature(b, &sub), 0);
  ASSERT_NE(sub, 0);
  const double o[3] = {0, 0, 4}, z[3] = {0, 0, 1};
  tag_t dplane = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(o, z, &dplane), 0);
  for (tag_t f : {sub, dplane}) {
    double dx[3] = {9, 9, 9}, dy[3] = {9, 9, 9}, loc[3] = {9, 9, 9};
    EXPECT_EQ(UF_MODL_ask_feat_direction(f, dx, dy), NXK_ERR_FEAT_NO_DIRECTION);
    EXPECT_EQ(UF_MODL_ask_feat_location(f, loc), NXK_ERR_FEAT_NO_LOCATION);
    expect_v3(dx, {0, 0, 0}, "dx");
    expect_v3(loc, {0, 0, 0}, "loc");
  }
  // A body and an expression are no features.
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("q=2", &e), 0);
  // Both tags are live objects of the part, so the answer must be the wrong-type error and not the
  // one for a bad tag. The array and the list have to stay null, since the test has nothing to
  // free after a refusal.
  for (tag_t t : {body_of(a), e}) {
    double dx[3], dy[3], loc[3];
    int ne = 0;
    tag_t* exps = nullptr;
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_direction(t, dx, dy), NXK_ERR_WRONG_TYPE);
    EXPECT_EQ(UF_MODL_ask_feat_location(t, loc), NXK_ERR_WRONG_TYPE);
    EXPECT_EQ(UF_MODL_ask_exps_of_feature(t, &ne, &exps), NXK_ERR_WRONG_TYPE);
    EXPECT_EQ(exps, nullptr);
    EXPECT_EQ(UF_MODL_ask_feat_edges(t, &l), NXK_ERR_WRONG_TYPE);
    EXPECT_EQ(l, nullptr);
  }
  nx_list_p l = nullptr;
  // The face question is given a body here: a tag near in kind to a face is still refused, and no
  // list is made.
  EXPECT_EQ(UF_MODL_ask_face_feats(body_of(a), &l), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(l, nullptr);
}

TEST_F(freads, a_hole_on_a_block_gives_its_expressions_edges_and_face_features) {
  const tag_t blk = block({0, 0, 0}, "w=30", "20", "10");
  const tag_t body = body_of(blk);
  const tag_t top = face_along(body, {0, 0, 1}), bottom = face_along(body, {0, 0, -1});
  ASSERT_NE(bottom, 0);
  const double loc[3] = {15, 10, 10}, down[3] = {0, 0, -1};
  tag_t hole = 0;
  // The first text creates hd with value 5 and the second uses it, so the depth comes to 10, the
  // full thickness of the block. The bottom face is passed as the through face.
  ASSERT_EQ(UF_MODL_create_simple_hole(loc, down, "hd=5", "hd*2", "118", top, bottom, &hole), 0);
  // Expressions in input order, their texts as the expression itself gives them.
  int n = 0;
  tag_t* exps = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_feature(hole, &n, &exps), 0);
  ASSERT_EQ(n, 3);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(text_of(exps[i]));
  UF_free(exps);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "hd=5");
  // The depth and angle were given without a name, so the text carries a name that the test
  // doesn't fix; the comparison starts after the equals sign. Were there no equals sign, find
  // gives npos, npos + 1 wraps to 0 and the whole text is compared.
  EXPECT_EQ(texts[1].substr(texts[1].find('=') + 1), "hd*2");
  EXPECT_EQ(texts[2].substr(texts[2].find('=') + 1), "118");
  ASSERT_EQ(UF_MODL_ask_exps_of_feature(blk, &n, &exps), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(text_of(exps[0]), "w=30");
  UF_free(exps);

  // The block made its body: its twelve edges; the hole was placed on faces: none.
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_edges(blk, &l), 0);
  nx_list_p body_edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &body_edges), 0);
  // The vectors must agree in order as well as in content: the feature lists its edges in the
  // body's own order.
  EXPECT_EQ(drain(l), drain(body_edges));
  ASSERT_EQ(UF_MODL_ask_feat_edges(hole, &l), 0);
  EXPECT_TRUE(drain(l).empty());

  // A blend on two edges gives those edges; the features of the top face: the block, the
  // hole placed on it, not the blend.
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &body_edges), 0);
  const std::vector<tag_t> all = drain(body_edges);
  ASSERT_EQ(all.size(), 12u);
  nx_list_p on = nullptr;
  UF_MODL_create_list(&on);
  UF_MODL_put_list_item(on, all[3]);
  UF_MODL_put_list_item(on, all[7]);
  tag_t blend = 0;
  ASSERT_EQ(UF_MODL_create_blend("2", on, 0, 0, 0, 0.0, &blend), 0);
  UF_MODL_delete_list(&on);
  ASSERT_EQ(UF_MODL_ask_feat_edges(blend, &l), 0);
  // The two edges are still given under their tags after the blend was made on them, in the order
  // they were put in the list.
  EXPECT_EQ(drain(l), (std::vector<tag_t>{all[3], all[7]}));
  ASSERT_EQ(UF_MODL_ask_face_feats(top, &l), 0);
  EXPECT_EQ(drain(l), (std::vector<tag_t>{blk, hole}));
  // This face carries no hole, so the block that made it is left as its one feature.
  const tag_t side = face_along(body, {1, 0, 0});
  ASSERT_EQ(UF_MODL_ask_face_feats(side, &l), 0);
  EXPECT_EQ(drain(l), (std::vector<tag_t>{blk}));
}

// Name -> direction X, Y, location (statuses folded in) and expression texts of every
// feature of a part.
std::map<std::string, std::string> reads_of(tag_t part) {
  // The map is keyed by feature name because tags can't be compared once the part has been closed.
  // Two features of one name would share an entry, which the caller's check of the map size would
  // show.
  std::map<std::string, std::string> out;
  tag_t f = 0;
  // The cycle starts from tag 0 and gives 0 again after the last object, so f both feeds and ends
  // the loop. A nonzero status ends it too.
  while (!UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) && f) {
    char* name = nullptr;
    if (UF_MODL_ask_feat_name(f, &name)) continue;
    double dx[3], dy[3], loc[3];
    // The three arrays start out unset, so the line relies on the read writing zeros for a feature
    // without a direction, such as the sphere. Without that the text could differ between two
    // passes over the same part.
    std::string line = std::to_string(UF_MODL_ask_feat_direction(f, dx, dy));
    for (double v : dx) line += " " + std::to_string(v);
    for (double v : dy) line += " " + std::to_string(v);
    line += " " + std::to_string(UF_MODL_ask_feat_location(f, loc));
    for (double v : loc) line += " " + std::to_string(v);
    int n = 0;
    tag_t* exps = nullptr;
    EXPECT_EQ(UF_MODL_ask_exps_of_feature(f, &n, &exps), 0);
    for (int i = 0; i < n; ++i) {
      char* t = nullptr;
      EXPECT_EQ(UF_MODL_ask_exp_tag_string(exps[i], &t), 0);
      line += std::string(" ") + (t ? t : "");
      UF_free(t);
    }
    UF_free(exps);
    out[name] = line;
    UF_free(name);
  }
  return out;
}

TEST_F(freads, reads_are_the_same_after_save_and_open) {
  // The depth "w/2" refers to the first length and comes to 15, so the reopened part must bring
  // back the formula text and not just its value.
  const tag_t blk = block({0, 0, 0}, "w=30", "w/2", "10");
  const tag_t body = body_of(blk);
  const tag_t top = face_along(body, {0, 0, 1});
  const double loc[3] = {15, 10, 10}, down[3] = {0, 0, -1}, xd[3] = {1, 0, 0};
  tag_t hole = 0, slot = 0, sph = 0;
  ASSERT_EQ(UF_MODL_create_c_bore_hole(loc, down, "5", "6", "8", "2", "118", top, 0, &hole), 0);
  ASSERT_EQ(UF_MODL_create_rect_slot(loc, down, xd, "4", "3", "10", top, 0, 0, &slot), 0);
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, loc, "3", &sph), 0);
  const std::map<std::string, std::string> before = reads_of(part);
  // Block, hole, slot and sphere: four names, so none was skipped or overwritten and the
  // comparison after reopening covers all of them.
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(UF_PART_save(), 0);
  // Closing first makes the open below read the file. The tags of the features made above are dead
  // from here on.
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &again, &st), 0);
  EXPECT_EQ(reads_of(again), before);
}

int boolean_of(tag_t f) {
  // The start value -1 makes an output that was left unwritten stand out from the codes the tests
  // expect.
  int b = -1;
  EXPECT_EQ(UF_MODL_ask_feature_boolean(f, &b), 0);
  return b;
}

TEST_F(freads, booleans_of_signed_primitives_and_boolean_features_survive_save_and_open) {
  const tag_t blk = block({0, 0, 0}, "30", "20", "10");
  const double z[3] = {0, 0, 1}, at[3] = {5, 5, 0}, at2[3] = {15, 10, 5}, at3[3] = {15, 10, 0};
  tag_t cut = 0, ball = 0, slab = 0;
  // The sign makes a primitive act on the existing block: the negative cylinder runs through its
  // full height of 10, the positive sphere sits at its centre (15, 10, 5), and the cylinder of
  // diameter 100 and height 5 covers the whole 30 x 20 base.
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NEGATIVE, at, "10", "4", z, &cut), 0);
  ASSERT_EQ(UF_MODL_create_sphere1(UF_POSITIVE, at2, "4", &ball), 0);
  ASSERT_EQ(UF_MODL_create_cyl1(UF_UNSIGNED, at3, "5", "100", z, &slab), 0);
  const tag_t a = block({100, 0, 0}, "10", "10", "10");
  const tag_t b = block({105, 0, 0}, "10", "10", "10");
  ASSERT_EQ(UF_MODL_unite_bodies(body_of(a), body_of(b)), 0);
  tag_t unite = 0;
  ASSERT_EQ(UF_MODL_ask_next_feature(b, &unite), 0);
  // Signed primitives and a separate boolean feature answer with the same codes: the positive
  // sphere and the unite both give UF_UNITE. The blocks, made without a sign, give UF_NO_BOOLEAN.
  const std::vector<std::pair<tag_t, int>> want = {
      {blk, UF_NO_BOOLEAN}, {cut, UF_SUBTRACT}, {ball, UF_UNITE},
      {slab, UF_INTERSECT}, {a, UF_NO_BOOLEAN}, {unite, UF_UNITE}};
  std::map<std::string, int> by_name;
  for (const auto& [f, code] : want) {
    EXPECT_EQ(boolean_of(f), code) << f;
    char* name = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_name(f, &name), 0);
    // The expected codes are kept by name for the second half of the test, since the tags in the
    // table end with the close.
    by_name[name] = code;
    UF_free(name);
  }
  int out = 0;
  EXPECT_EQ(UF_MODL_ask_feature_boolean(body_of(blk), &out), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(out, UF_NO_BOOLEAN);

  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("p.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &again, &st), 0);
  std::map<std::string, int> reopened;
  tag_t f = 0;
  while (!UF_OBJ_cycle_objs_in_part(again, UF_feature_type, &f) && f) {
    char* name = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_name(f, &name), 0);
    // Names outside the table are passed over. The comparison below still fails if an expected
    // name is missing, because both maps must hold the same keys.
    if (by_name.count(name)) reopened[name] = boolean_of(f);
    UF_free(name);
  }
  EXPECT_EQ(reopened, by_name);
  ASSERT_EQ(UF_PART_save_as(path("q.prt").c_str()), 0);
  // Saving the reopened part under another name must give the same bytes, which shows that reading
  // dropped or reordered nothing.
  EXPECT_EQ(read(path("q.prt")), text);
  ASSERT_EQ(UF_PART_close(again, 1, 1), 0);

  // A sign on no feature, out of range or twice: the file is refused and nothing loads.
  const size_t line = text.find("\nBOOL ");
  ASSERT_NE(line, std::string::npos);
  const size_t end = text.find('\n', line + 1);
  const std::string record = text.substr(line + 1, end - line - 1);
  // The pid lies between the five characters "BOOL " and the last space. For "BOOL 12 2" the last
  // space is at 7, so two characters from position 5 give "12".
  const std::string pid = record.substr(5, record.rfind(' ') - 5);
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"sign 0", "BOOL " + pid + " 0"},
      {"sign 4", "BOOL " + pid + " 4"},
      {"twice", record + "\n" + record},
      {"another pid", "BOOL " + std::to_string(std::stoi(pid) + 1) + " 1"},
  };
  for (const auto& [what, replacement] : bad) {
    std::string broken = text;
    // Each case starts from a fresh copy of the good text, so the offset stays valid and one
    // record is the only difference from a file that opens.
    broken.replace(line + 1, record.size(), replacement);
    const std::string file = path("bad.prt");
    {
      std::FILE* out_file = std::fopen(file.c_str(), "wb");
      ASSERT_NE(out_file, nullptr);
      std::fwrite(broken.data(), 1, broken.size(), out_file);
      // The file has to be closed before the open below, or part of the text could still be in the
      // stream's buffer.
      std::fclose(out_file);
    }
    // The 7 shows that a refused open clears the tag rather than leaving it alone.
    tag_t none = 7;
    EXPECT_EQ(UF_PART_open(file.c_str(), &none, &st), NXK_ERR_BAD_PART_FILE) << what;
    EXPECT_EQ(none, 0) << what;
  }
}

TEST_F(freads, a_fixture_gives_the_booleans_and_suppression_it_records) {
  const std::string file = path("fixture.prt");
  {
    // The recorded file is copied into the test's own folder and opened there, so the committed
    // one is not touched.
    const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/feature_boolean.prt");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  tag_t fixture = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &fixture, &st), 0);
  std::vector<int> got, suppressed;
  tag_t f = 0;
  while (!UF_OBJ_cycle_objs_in_part(fixture, UF_feature_type, &f) && f) {
    got.push_back(boolean_of(f));
    int s = -1;
    EXPECT_EQ(UF_MODL_ask_suppress_feature(f, &s), 0);
    suppressed.push_back(s);
  }
  // The second feature is suppressed and still reports its intersect code: suppression and the
  // kind of boolean are recorded apart.
  EXPECT_EQ(got, (std::vector<int>{UF_SUBTRACT, UF_INTERSECT}));
  EXPECT_EQ(suppressed, (std::vector<int>{0, 1}));
}

std::vector<std::pair<tag_t, std::string>> references(std::vector<tag_t> features) {
  tag_t* parents = nullptr;
  char** names = nullptr;
  int n = 0;
  // The two outputs are parallel arrays of n entries: parents[i] is the object and names[i] its
  // role. They are released differently, the tags as one block and the names as an array of
  // separate strings. The vector is taken by value so that data() gives a non-const pointer.
  EXPECT_EQ(UF_MODL_ask_references_of_features(features.data(), static_cast<int>(features.size()),
                                               &parents, &names, &n), 0);
  std::vector<std::pair<tag_t, std::string>> out;
  for (int i = 0; i < n; ++i) out.emplace_back(parents[i], names[i]);
  UF_free(parents);
  UF_free_string_array(n, names);
  return out;
}

TEST_F(freads, references_name_the_roles_of_a_hole_a_blend_a_boolean_and_an_extrusion) {
  const tag_t blk = block({0, 0, 0}, "30", "20", "10");
  const tag_t body = body_of(blk);
  const tag_t top = face_along(body, {0, 0, 1}), bottom = face_along(body, {0, 0, -1});
  const double loc[3] = {15, 10, 10}, down[3] = {0, 0, -1};
  tag_t hole = 0;
  ASSERT_EQ(UF_MODL_create_simple_hole(loc, down, "5", "10", "118", top, bottom, &hole), 0);
  // The hole: its placement, then its through face; the block references nothing.
  using refs = std::vector<std::pair<tag_t, std::string>>;
  // The role texts are compared exactly, including the leading space and the double space in the
  // second one; a text tidied up here would no longer match.
  EXPECT_EQ(references({hole}), (refs{{top, "Planar Placement Face"}, {bottom, " Face  from TRIM"}}));
  EXPECT_TRUE(references({blk}).empty());
  // Its relatives: the block is its parent.
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_relatives(hole, &np, &parents, &nc, &children), 0);
  ASSERT_EQ(np, 1);
  EXPECT_EQ(parents[0], blk);
  UF_free(parents);
  UF_free(children);

  nx_list_p edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  // items leaves the edge list alive, so it is deleted further down, after the blend and the
  // chamfer are made.
  const std::vector<tag_t> all = items(edges);
  nx_list_p one = nullptr;
  UF_MODL_create_list(&one);
  UF_MODL_put_list_item(one, all[2]);
  tag_t blend = 0, chamfer = 0;
  ASSERT_EQ(UF_MODL_create_blend("1", one, 0, 0, 0, 0.0, &blend), 0);
  UF_MODL_delete_list(&one);
  UF_MODL_create_list(&one);
  UF_MODL_put_list_item(one, all[5]);
  ASSERT_EQ(UF_MODL_create_chamfer(1, "1", "1", "45", one, &chamfer), 0);
  UF_MODL_delete_list(&one);
  UF_MODL_delete_list(&edges);
  // Several features at once: in order, each object once.
  EXPECT_EQ(references({blend, chamfer, hole}),
            (refs{{all[2], "blend_def edge"}, {all[5], " edge_refs"},
                  {top, "Planar Placement Face"}, {bottom, " Face  from TRIM"}}));

  // A signed cylinder: its target body.
  const double at[3] = {5, 5, 0}, z[3] = {0, 0, 1};
  tag_t cut = 0;
  // With a sign the cylinder works on the body already there, so that body becomes its reference.
  // The unsigned block above had none.
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NEGATIVE, at, "10", "2", z, &cut), 0);
  EXPECT_EQ(references({cut}), (refs{{body, "Target Body"}}));

  // An extrusion: its profile curves.
  std::vector<tag_t> lines;
  nx_list_p profile = nullptr;
  UF_MODL_create_list(&profile);
  const double sq[4][3] = {{100, 0, 0}, {110, 0, 0}, {110, 10, 0}, {100, 10, 0}};
  for (int i = 0; i < 4; ++i) {
    nx_curve_line line;
    for (int k = 0; k < 3; ++k) {
      line.start_point[k] = sq[i][k];
      // The modulo closes the square: the line for i = 3 ends at corner (3 + 1) % 4 = 0, where the
      // first line began.
      line.end_point[k] = sq[(i + 1) % 4][k];
    }
    tag_t t = 0;
    ASSERT_EQ(UF_CURVE_create_line(&line, &t), 0);
    UF_MODL_put_list_item(profile, t);
    lines.push_back(t);
  }
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("5")};
  char* offsets[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  const double region[3] = {0, 0, 0};
  nx_list_p made = nullptr;
  ASSERT_EQ(UF_MODL_create_extrusion(profile, nullptr, "0", limits, offsets, region, 0, 1, z,
                                     UF_NULLSIGN, &made), 0);
  UF_MODL_delete_list(&profile);
  const std::vector<tag_t> ext = drain(made);
  ASSERT_EQ(ext.size(), 1u);
  refs want;
  // One entry per curve, in the order the lines were put in the profile.
  for (tag_t t : lines) want.emplace_back(t, "profile String Object ");
  EXPECT_EQ(references({ext[0]}), want);

  // Refusals: a body among the features, a negative count; outputs stay empty.
  tag_t bad[2] = {hole, body};
  // The outputs start as non-null addresses that are never followed, so the null checks prove that
  // the refusal cleared them.
  tag_t* out = reinterpret_cast<tag_t*>(1);
  char** names = reinterpret_cast<char**>(1);
  int n = 7;
  EXPECT_EQ(UF_MODL_ask_references_of_features(bad, 2, &out, &names, &n), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(UF_MODL_ask_references_of_features(bad, -1, &out, &names, &n), NXK_ERR_INVALID_ARG);
}

// The caller owns the list and has to delete it; the feature routines it is passed to leave it
// alive.
nx_list_p list_of(std::vector<tag_t> tags) {
  nx_list_p l = nullptr;
  EXPECT_EQ(UF_MODL_create_list(&l), 0);
  for (tag_t t : tags) UF_MODL_put_list_item(l, t);
  return l;
}

// The result has one entry per feature in the order given, so a whole state can be compared as a
// row of 0s and 1s.
std::vector<int> suppression(const std::vector<tag_t>& features) {
  std::vector<int> out;
  for (tag_t f : features) {
    int s = -1;
    EXPECT_EQ(UF_MODL_ask_suppress_feature(f, &s), 0);
    out.push_back(s);
  }
  return out;
}

TEST_F(freads, suppression_reaches_descendants_unsuppression_only_the_list) {
  const tag_t blk = block({0, 0, 0}, "30", "20", "10");
  const tag_t body = body_of(blk);
  const tag_t top = face_along(body, {0, 0, 1});
  const double loc[3] = {15, 10, 10}, down[3] = {0, 0, -1}, far[3] = {100, 0, 0};
  tag_t hole = 0, sph = 0, boss = 0;
  ASSERT_EQ(UF_MODL_create_simple_hole(loc, down, "5", "4", "118", top, 0, &hole), 0);
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, far, "6", &sph), 0);
  ASSERT_EQ(UF_MODL_create_boss(loc, down, "4", "3", "0", top, &boss), 0);
  const std::vector<tag_t> all = {blk, hole, sph, boss};  // boss's parent: the hole
  struct step {
    const char* what;
    bool suppress;
    std::vector<tag_t> list;
    int status;
    std::vector<int> after;  // block, hole, sphere, boss
  };
  // The steps build on one another, and each row gives the full state after its call. Suppressing
  // the hole takes the boss along, giving 0 1 0 1; unsuppressing the hole alone then gives 0 0 0
  // 1, and the boss needs its own call. A refused call must leave the state as it was, even for
  // valid features in its list.
  const std::vector<step> steps = {
      {"the hole takes the boss", true, {hole}, 0, {0, 1, 0, 1}},
      {"the boss under its suppressed parent", false, {boss}, NXK_ERR_PARENT_SUPPRESSED, {0, 1, 0, 1}},
      {"a body in the list", true, {sph, body}, NXK_ERR_WRONG_TYPE, {0, 1, 0, 1}},
      {"the hole alone", false, {hole}, 0, {0, 0, 0, 1}},
      {"then the boss", false, {boss}, 0, {0, 0, 0, 0}},
      {"the block takes its body's features", true, {blk}, 0, {1, 1, 0, 1}},
      {"a child with its parent still suppressed", false, {boss, hole}, NXK_ERR_PARENT_SUPPRESSED,
       {1, 1, 0, 1}},
      {"a child listed with its parents", false, {boss, hole, blk}, 0, {0, 0, 0, 0}},
      {"twice", true, {sph, sph}, 0, {0, 0, 1, 0}},
  };
  for (const step& st : steps) {
    nx_list_p l = list_of(st.list);
    EXPECT_EQ(st.suppress ? UF_MODL_suppress_feature(l) : UF_MODL_unsuppress_feature(l), st.status)
        << st.what;
    UF_MODL_delete_list(&l);
    EXPECT_EQ(suppression(all), st.after) << st.what;
  }
  int s = -1;
  EXPECT_EQ(UF_MODL_ask_suppress_feature(body, &s), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(s, 0);
  // The report names the one feature changed since the part began.
  const std::string report = nxk_session_report();
  const size_t line = report.find("part1 suppression changed #");
  ASSERT_NE(line, std::string::npos) << report;
  const std::string text_line = report.substr(line, report.find('\n', line) - line);
  // The searched text is 27 characters long and ends in "#", so a space found from position 27 on
  // would mean a second pid. By now just the sphere differs from its starting state.
  EXPECT_EQ(text_line.find(' ', 27), std::string::npos) << text_line << ": one pid";

  // Kept by the part file, which saves identically; a stray record is refused.
  nx_list_p l = list_of({hole});
  // This adds the hole and, through it, the boss to the suppressed sphere, so the file is saved
  // with the state 0 1 1 1.
  ASSERT_EQ(UF_MODL_suppress_feature(l), 0);
  UF_MODL_delete_list(&l);
  const std::vector<int> before = suppression(all);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("p.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &again, &ls), 0);
  std::vector<tag_t> reopened;
  tag_t f = 0;
  while (!UF_OBJ_cycle_objs_in_part(again, UF_feature_type, &f) && f) reopened.push_back(f);
  EXPECT_EQ(suppression(reopened), before);
  EXPECT_EQ(nxk_session_report().find("suppression changed"), std::string::npos)
      << "as opened";
  // The reopened features come in the order they were created, as the comparison above confirms,
  // so index 1 is the hole again.
  l = list_of({reopened[1]});
  ASSERT_EQ(UF_MODL_unsuppress_feature(l), 0);
  UF_MODL_delete_list(&l);
  EXPECT_NE(nxk_session_report().find("suppression changed"), std::string::npos);
  // The list is assigned inside the call so that it can be deleted on the next line. Back in the
  // state the file recorded, the part must drop out of the report: it compares with that state and
  // doesn't count calls.
  ASSERT_EQ(UF_MODL_suppress_feature(l = list_of({reopened[1]})), 0);
  UF_MODL_delete_list(&l);
  EXPECT_EQ(suppression(reopened), before);
  EXPECT_EQ(nxk_session_report().find("suppression changed"), std::string::npos);
  ASSERT_EQ(UF_PART_save_as(path("q.prt").c_str()), 0);
  EXPECT_EQ(read(path("q.prt")), text);
  ASSERT_EQ(UF_PART_close(again, 1, 1), 0);
  const size_t at = text.find("\nSUP ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find('\n', at + 1);
  const std::string record = text.substr(at + 1, end - at - 1);
  // The same record twice, then a record for a pid that can't be suppressed: both must make the
  // open fail as a whole.
  for (const std::string& replacement : {record + "\n" + record, std::string("SUP 1")}) {
    std::string broken = text;
    broken.replace(at + 1, record.size(), replacement);
    const std::string file = path("bad.prt");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(broken.data(), 1, broken.size(), out);
    std::fclose(out);
    tag_t none = 7;
    EXPECT_EQ(UF_PART_open(file.c_str(), &none, &ls), NXK_ERR_BAD_PART_FILE) << replacement;
    EXPECT_EQ(none, 0);
  }
}

}  // namespace
