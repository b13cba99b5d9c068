// Primitives and booleans through the kernel stand-in: volumes and boxes against closed
// forms, the expressions they make and keep in use, signs, a tool outside, injected unite
// faults, clash codes and copies, and the part file round trip of the solids.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Every test starts in a new metric part, made in SetUp, whose tag is in part. A test that closes
// the file and opens it again works on with the tag from that open, since part still names the
// closed one.
struct prim : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // Filler objects: feature, body and expression pids differ from their positions.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
  }
  // EXPECT is used because a gtest ASSERT only compiles in a function returning void. After a
  // failed query the test goes on with whatever b holds, which is 0 if the call left it alone.
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  // Each length is expression text: a bare value or formula such as "w*2", or a named one such as
  // "w=10", which also adds the name to the part, so the same definition can't be passed twice.
  // With the default sign the block becomes a body of its own.
  tag_t block(double x, double y, double z, const char* a, const char* b, const char* c,
              int sign = UF_NULLSIGN) {
    const double corner[3] = {x, y, z};
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(c)};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(sign, corner, lens, &f), 0);
    return f;
  }
  // Volume in mm^3.
  double volume(tag_t body) {
    // With these arguments mp[1] comes back in cubic metres. A 10 mm cube reads 1e-6 there, and
    // the factor 1e9 turns it into 1000.
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  // Also takes the tag of an object that a boolean or a delete has used up, so a test can ask
  // whether its tool is gone.
  bool alive(tag_t t) { return UF_OBJ_ask_status(t) == 3; }
};

TEST_F(prim, primitive_volumes_and_boxes_in_closed_form) {
  tag_t fc = 0, fk = 0, fs = 0, e = 0;
  // The directions z and x are deliberately not unit vectors. The sizes come from the expressions
  // alone: the cylinder along z, of length 2, still reaches from 0 to 40.
  const double o[3] = {100, 0, 0}, z[3] = {0, 0, 2}, x[3] = {3, 0, 0}, corner[3] = {5, -10, 2};
  // p9 unknown: nothing made, p5 not kept either.
  char* lens[3] = {const_cast<char*>("p5=20"), const_cast<char*>("(p5)-(p9)"),
                   const_cast<char*>("12.5")};
  // The first length, p5=20, is good by itself and the second one fails on p9. The call must then
  // undo p5 too, or the same text would be refused as a name in use when the block is made again
  // below.
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &fc), NXK_ERR_EXPRESSION);
  EXPECT_EQ(fc, 0);
  char *lhs = nullptr, *rhs = nullptr;
  // Dissecting only looks a name up. A zero tag next to a zero status means that no expression p5
  // exists.
  ASSERT_EQ(UF_MODL_dissect_exp_string("p5=1", &lhs, &rhs, &e), 0);
  EXPECT_EQ(e, 0);
  UF_free(lhs);
  UF_free(rhs);
  // With p9 at -10 the second length (p5)-(p9) is 20 + 10 = 30, so the block below measures 20 x
  // 30 x 12.5.
  ASSERT_EQ(UF_MODL_create_exp_tag("p9=-10", &e), 0);
  // Bare lengths take p0 ((p5)-(p9)), p1 (12.5), p2 (40), p3 (2*p5).
  const tag_t f = block(5, -10, 2, "p5=20", "(p5)-(p9)", "12.5");
  ASSERT_NE(f, 0);
  // The diameter 2*p5 is 40, which gives the radius 20 in the expected volume and the box from 80
  // to 120 about x = 100.
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "40", "2*p5", z, &fc), 0);
  char* d[2] = {const_cast<char*>("30"), const_cast<char*>("10")};
  const double o2[3] = {0, 200, 0};
  // The height is a formula over p3, the cylinder's diameter of 40: 40 / tan(60) is about 23.09.
  // The base diameter is 30 and the top diameter 10, along X.
  ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, o2, "p3/tan(90-(30))", d, x, &fk), 0);
  const double c3[3] = {0, 0, -300};
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, c3, "16", &fs), 0);
  // The same height as in the cone's formula. Expressions take their angles in degrees while
  // std::tan takes radians, hence the conversion.
  const double hk = 40 / std::tan(60 * kPi / 180);
  // Expected values by hand. The cone is a frustum, pi * h * (R*R + R*r + r*r) / 3 with R = 15 and
  // r = 5; the sphere of diameter 16 has 8 cubed = 512. A box is the three minima, then the three
  // maxima.
  struct row {
    tag_t feature;
    double volume;
    double box[6];
  } rows[] = {
      {f, 20 * 30 * 12.5, {5, -10, 2, 25, 20, 14.5}},
      {fc, kPi * 20 * 20 * 40, {80, -20, 0, 120, 20, 40}},
      {fk, kPi * hk * (15 * 15 + 15 * 5 + 5 * 5) / 3, {0, 185, -15, hk, 215, 15}},
      {fs, 4.0 / 3 * kPi * 512, {-8, -8, -308, 8, 8, -292}},
  };
  for (const row& r : rows) {
    const tag_t b = body_of(r.feature);
    EXPECT_NEAR(volume(b), r.volume, r.volume * 1e-6);
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(b, box), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], r.box[i], 1e-6) << i;
  }
  // The cone's lateral face is type 17.
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body_of(fk), &faces), 0);
  int n = 0, cones = 0;
  UF_MODL_ask_list_count(faces, &n);
  for (int i = 0; i < n; ++i) {
    tag_t face = 0;
    int type = 0;
    UF_MODL_ask_list_item(faces, i, &face);
    UF_MODL_ask_face_type(face, &type);
    cones += type == 17;
  }
  UF_MODL_delete_list(&faces);
  EXPECT_EQ(cones, 1);
  // The block's expressions are its inputs, in use while it stands.
  EXPECT_EQ(UF_MODL_delete_exp("p5"), NXK_ERR_IN_USE);
  EXPECT_EQ(UF_MODL_delete_exp("p9"), NXK_ERR_IN_USE);  // through the block's p<n>
  // Bad values make nothing.
  EXPECT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, c3, "0", &fs), NXK_ERR_INVALID_ARG);
  // fs held the good sphere's tag until now, so the zero shows that a failed call clears its
  // output.
  EXPECT_EQ(fs, 0);
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "1", "1", zero, &fc), NXK_ERR_INVALID_ARG);
  // The sign 7 is refused although the geometry is good.
  EXPECT_EQ(UF_MODL_create_cyl1(7, o, "1", "1", z, &fc), NXK_ERR_INVALID_ARG);
  // A definition inside a length can't redefine an existing name: p5 already belongs to the block.
  EXPECT_EQ(UF_MODL_create_sphere1(UF_NEGATIVE, c3, "p5=3", &fs), NXK_ERR_NAME_IN_USE);
}

TEST_F(prim, the_block_follows_the_wcs) {
  // A WCS turned 90 degrees about Z: X along absolute Y.
  double rows[9];
  // Local X is absolute +Y and local Y is absolute -X; Z is unchanged.
  const double xd[3] = {0, 1, 0}, yd[3] = {-1, 0, 0}, origin[3] = {0, 0, 0};
  ASSERT_EQ(UF_MTX3_initialize(xd, yd, rows), 0);
  tag_t m = 0, csys = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  ASSERT_EQ(UF_CSYS_create_csys(origin, m, &csys), 0);
  // The WCS has to be set before the block is made, since the block takes its edge directions from
  // it at creation.
  ASSERT_EQ(UF_CSYS_set_wcs(csys), 0);
  const tag_t f = block(1, 2, 3, "10", "20", "30");
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(body_of(f), box), 0);
  // The corner (1, 2, 3) is read in absolute coordinates and only the edges turn. The 10 runs
  // along +Y from 2 to 12, the 20 along -X from 1 to -19, and the 30 along Z from 3 to 33.
  const double want[6] = {-19, 2, 3, 1, 12, 33};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
}

TEST_F(prim, booleans_and_signs_in_closed_form) {
  struct row {
    const char* name;
    int op;  // 1 unite, 2 intersect, 3 subtract
    double want;
    int results;
  } rows[] = {
      // Two 10 mm cubes overlapping in a 5 x 10 x 10 slab.
      {"unite", 1, 1500, 1},
      {"intersect", 2, 500, 1},
      {"subtract", 3, 500, 1},
  };
  // Each case makes its own pair of cubes and deletes the result at the end. The target a keeps
  // its tag through the boolean and the tool b is consumed.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const tag_t a = body_of(block(0, 0, 0, "10", "10", "10"));
    const tag_t b = body_of(block(5, 0, 0, "10", "10", "10"));
    int n = 0;
    tag_t* res = nullptr;
    // Unite reports no result list, since the target is its one result. Intersect and subtract
    // hand back a count and an array that the caller must free.
    const int s = r.op == 1 ? UF_MODL_unite_bodies(a, b)
                  : r.op == 2 ? UF_MODL_intersect_bodies(a, b, &n, &res)
                              : UF_MODL_subtract_bodies(a, b, &n, &res);
    ASSERT_EQ(s, 0);
    if (r.op != 1) {
      ASSERT_EQ(n, r.results);
      EXPECT_EQ(res[0], a);
      UF_free(res);
    }
    EXPECT_TRUE(alive(a));
    EXPECT_FALSE(alive(b));
    EXPECT_NEAR(volume(a), r.want, r.want * 1e-6);
    // A boolean feature on the result.
    tag_t feat = 0;
    ASSERT_EQ(UF_MODL_ask_object_feat(a, &feat), 0);
    EXPECT_NE(feat, 0);
    ASSERT_EQ(UF_OBJ_delete_object(a), 0);
  }
  // A subtract that cuts a bar in two gives two bodies, the target first.
  const tag_t bar = body_of(block(0, 0, 0, "30", "10", "10"));
  // The cutter stands 1 mm proud of the bar in Y and Z, so no side faces coincide. It removes x
  // from 10 to 20 and leaves two 10 mm cubes, 2000 in sum.
  const tag_t cut = body_of(block(10, -1, -1, "10", "12", "12"));
  int n = 0;
  tag_t* res = nullptr;
  ASSERT_EQ(UF_MODL_subtract_bodies(bar, cut, &n, &res), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(res[0], bar);
  // Only the sum is checked, so the test doesn't depend on which piece keeps the bar's tag.
  EXPECT_NEAR(volume(res[0]) + volume(res[1]), 2000, 2e-3);
  UF_free(res);
  // Signs: a hollow cylinder (outer, then the inner subtracted), then a sphere united.
  const double o[3] = {0, 100, 0}, z[3] = {0, 0, 1};
  tag_t outer = 0, inner = 0, sph = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "50", "40", z, &outer), 0);
  // A signed primitive is given no target. Here it cuts the cylinder made just before it, although
  // the two pieces of the bar are still in the part.
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NEGATIVE, o, "50", "20", z, &inner), 0);
  const tag_t tube = body_of(outer);
  EXPECT_EQ(body_of(inner), tube);
  EXPECT_NEAR(volume(tube), kPi * (400 - 100) * 50, 1e-2);
  // The sphere of radius 5 is centred on the tube's top face, in the middle of the wall that runs
  // from radius 10 to 20. Its lower half lies within the wall, so the unite adds just the upper
  // half, 2/3 * pi * 125.
  const double top[3] = {15, 100, 50};
  ASSERT_EQ(UF_MODL_create_sphere1(UF_POSITIVE, top, "10", &sph), 0);
  EXPECT_EQ(body_of(sph), tube);
  EXPECT_NEAR(volume(tube), kPi * 300 * 50 + 2.0 / 3 * kPi * 125, 1e-2);
}

TEST_F(prim, a_tool_outside_keeps_both_and_unite_faults_come_only_by_injection) {
  const tag_t a = body_of(block(0, 0, 0, "10", "10", "10"));
  const tag_t apart = body_of(block(50, 0, 0, "10", "10", "10"));
  // This cube shares the whole face x = 10 with a but no volume. Contact alone counts as outside,
  // even for a unite.
  const tag_t touching = body_of(block(10, 0, 0, "10", "10", "10"));
  for (tag_t tool : {apart, touching}) {
    // Starting from 9 shows that the refused intersect writes the count 0 itself.
    int n = 9;
    tag_t* res = nullptr;
    EXPECT_EQ(UF_MODL_unite_bodies(a, tool), NXK_TOOL_OUTSIDE);
    EXPECT_EQ(UF_MODL_intersect_bodies(a, tool, &n, &res), NXK_TOOL_OUTSIDE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(UF_MODL_subtract_bodies(a, tool, &n, &res), NXK_TOOL_OUTSIDE);
    EXPECT_TRUE(alive(a));
    EXPECT_TRUE(alive(tool));
    EXPECT_NEAR(volume(a), 1000, 1e-3);
    EXPECT_NEAR(volume(tool), 1000, 1e-3);
  }
  // Clash codes, the last tool inside the target; then an answered run.
  const tag_t big = body_of(block(-5, -5, -5, "40", "40", "40"));
  const tag_t small = body_of(block(100, 100, 100, "2", "2", "2"));
  const tag_t inside = body_of(block(101, 100.5, 100.5, "0.5", "0.5", "0.5"));
  const tag_t tools[3] = {apart, touching, inside};
  int status = -1, codes[3] = {};
  const int three = 3;
  // Arguments go in by pointer. The outcome of the run comes back in status, separately from
  // codes, which holds one entry per tool in the order of the tools array.
  uf6544(&big, tools, &three, &status, codes);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(codes[0], NXK_CLASH_NONE);  // apart from big? apart is at 50..60: outside 35
  EXPECT_EQ(codes[1], NXK_CLASH_VOLUME);
  const tag_t in_small[1] = {inside};
  const int one = 1;
  // The tool lies wholly within the target and no faces meet, which still counts as a volume
  // clash.
  uf6544(&small, in_small, &one, &status, codes);
  EXPECT_EQ(codes[0], NXK_CLASH_VOLUME);
  uf6544(&a, tools, &three, &status, codes);
  EXPECT_EQ(codes[0], NXK_CLASH_NONE);
  EXPECT_EQ(codes[1], NXK_CLASH_TOUCH);
  EXPECT_EQ(codes[2], NXK_CLASH_NONE);
  // Supplies the codes that the next uf6544 run reports, in tool order, in place of the ones just
  // read for the same bodies.
  ASSERT_EQ(nxk_answer("uf6544", {3, 1, 2}), 0);
  uf6544(&a, tools, &three, &status, codes);
  EXPECT_EQ(codes[0], 3);
  EXPECT_EQ(codes[1], 1);
  // A body can't be checked against itself. The refusal is reported through status.
  uf6544(&a, &a, &one, &status, codes);
  EXPECT_EQ(status, NXK_ERR_WRONG_TYPE);
  // A copy stands beside its source.
  tag_t copy = 0;
  uf6511(&small, &copy, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(copy, small);
  EXPECT_NEAR(volume(copy), 8, 1e-5);
  EXPECT_TRUE(alive(small));
  // 875283 only when armed: nothing changes, the swapped retry unites.
  const tag_t b = body_of(block(5, 5, 5, "10", "10", "10"));
  // Two unites have already run in the loop above, and it is the first one after arming that
  // fails.
  ASSERT_EQ(nxk_fault_spec("UF_MODL_unite_bodies:1:875283"), 0);
  EXPECT_EQ(UF_MODL_unite_bodies(a, b), NXK_UNITE_RETRY);
  EXPECT_TRUE(alive(a));
  EXPECT_TRUE(alive(b));
  // With the arguments swapped b is the target, so b survives and a is consumed. The cubes overlap
  // in a 5 mm cube, which gives 2000 - 125 = 1875.
  ASSERT_EQ(UF_MODL_unite_bodies(b, a), 0);
  EXPECT_FALSE(alive(a));
  EXPECT_NEAR(volume(b), 2000 - 125, 1e-3);
  EXPECT_NE(nxk_call_log_text().find("UF_MODL_unite_bodies(") , std::string::npos);
}

TEST_F(prim, solids_and_features_survive_save_and_open) {
  const tag_t f = block(0, 0, 0, "w=10", "w*2", "5");
  const double o[3] = {5, 5, 0}, z[3] = {0, 0, 1};
  tag_t hole = 0;
  // The hole has radius 2 through a height of 5, so the body should hold 1000 - 20 * pi, about
  // 937.2, before the save and after the reopening.
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NEGATIVE, o, "5", "4", z, &hole), 0);
  ASSERT_NE(f, 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // The text is taken before the part is closed. Saving the reopened part under another name must
  // give the same bytes, so both reading and writing have to keep the pids and the order of
  // records.
  const std::string first = read(path("p.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &again, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("q.prt").c_str()), 0);
  EXPECT_EQ(read(path("q.prt")), first);
  // The reopened body: the block less the hole.
  tag_t t = 0, body = 0;
  // Keeps the first object of the type and lets the cycle run out, which it signals with a zero
  // tag or an error.
  while (!UF_OBJ_cycle_objs_in_part(again, UF_solid_type, &t) && t)
    if (!body) body = t;
  ASSERT_NE(body, 0);
  EXPECT_NEAR(volume(body), 1000 - kPi * 4 * 5, 1e-3);
}

}  // namespace

namespace {

// The string belongs to the caller, so it is copied and then freed. A null is turned into an empty
// string, since std::string can't be built from null.
std::string name_of(tag_t f) {
  char* s = nullptr;
  EXPECT_EQ(UF_MODL_ask_feat_name(f, &s), 0);
  std::string out = s ? s : "";
  UF_free(s);
  return out;
}

std::vector<tag_t> walk(tag_t first) {
  std::vector<tag_t> out;
  // The chain ends at a zero tag. The limit of 50 stops the loop if the links form a ring or if a
  // failing call leaves f as it was.
  for (tag_t f = first; f && out.size() < 50;) {
    out.push_back(f);
    EXPECT_EQ(UF_MODL_ask_next_feature(f, &f), 0);
  }
  return out;
}

TEST_F(prim, feature_tree_order_relatives_reorder_and_delete) {
  const tag_t blk = block(0, 0, 0, "len=30", "20", "10");
  const double o[3] = {10, 10, 0}, z[3] = {0, 0, 1}, far[3] = {100, 0, 0};
  tag_t cyl = 0, sph = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NEGATIVE, o, "10", "dia=4", z, &cyl), 0);
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, far, "6", &sph), 0);
  const tag_t body = body_of(blk);
  EXPECT_EQ(body_of(cyl), body);
  EXPECT_EQ(walk(blk), (std::vector<tag_t>{blk, cyl, sph}));
  // The number in a feature's name is its place in the tree, so it changes when features are
  // reordered.
  EXPECT_EQ(name_of(cyl), "CYLINDER(2)");
  tag_t feat = 0;
  ASSERT_EQ(UF_MODL_ask_object_feat(body, &feat), 0);
  // Two features share this body, and the query gives the later one, not the block that began it.
  EXPECT_EQ(feat, cyl);
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_relatives(blk, &np, &parents, &nc, &children), 0);
  EXPECT_EQ(np, 0);
  ASSERT_EQ(nc, 1);
  EXPECT_EQ(children[0], cyl);
  UF_free(children);
  // The block's faces: 6 planes and the hole's cylinder.
  nx_list_p faces = nullptr;
  int n = 0;
  ASSERT_EQ(UF_MODL_ask_feat_faces(blk, &faces), 0);
  UF_MODL_ask_list_count(faces, &n);
  EXPECT_EQ(n, 7);
  UF_MODL_delete_list(&faces);
  // Reorder: the sphere after the block (method 2), then the block after everything.
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&l), 0);
  ASSERT_EQ(UF_MODL_put_list_item(l, sph), 0);
  // The list names what moves and the first argument is the feature it goes next to. The sphere
  // has a body of its own, so it can pass the cylinder.
  ASSERT_EQ(UF_MODL_reorder_feature(blk, l, 2), 0);
  EXPECT_EQ(walk(blk), (std::vector<tag_t>{blk, sph, cyl}));
  EXPECT_EQ(name_of(sph), "SPHERE(2)");
  // l still holds the sphere, so this asks to place it after itself.
  EXPECT_EQ(UF_MODL_reorder_feature(sph, l, 2), NXK_ERR_INVALID_ARG);  // itself
  EXPECT_EQ(UF_MODL_reorder_feature(blk, l, 3), NXK_ERR_INVALID_ARG);
  // Saved and reopened: the order stays, byte for byte.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("p.prt"));
  EXPECT_NE(text.find("\nF "), std::string::npos);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &again, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("r.prt").c_str()), 0);
  EXPECT_EQ(read(path("r.prt")), text);
  std::vector<tag_t> feats;
  // The cycle runs in pid order, which the reorder didn't change: block, cylinder, sphere. Walking
  // from the block gives the tree order, with the sphere second.
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_feature_type, &t) && t;) feats.push_back(t);
  ASSERT_EQ(feats.size(), 3u);
  std::vector<std::string> names;
  for (tag_t f : walk(feats[0])) names.push_back(name_of(f));
  EXPECT_EQ(names, (std::vector<std::string>{"BLOCK(1)", "SPHERE(2)", "CYLINDER(3)"}));
  // Deleting the block takes its child, its body and its expressions; the sphere stays.
  UF_MODL_delete_list(&l);
  // A new list is needed because the old one held a tag of the closed part.
  ASSERT_EQ(UF_MODL_create_list(&l), 0);
  UF_MODL_put_list_item(l, feats[0]);
  ASSERT_EQ(UF_MODL_delete_feature(l), 0);
  UF_MODL_delete_list(&l);
  EXPECT_FALSE(alive(feats[0]));
  EXPECT_FALSE(alive(feats[1]));  // the cylinder (pid order)
  EXPECT_TRUE(alive(feats[2]));
  int ne = 0;
  tag_t* exps = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_part(again, &ne, &exps), 0);
  std::vector<std::string> left;
  for (int i = 0; i < ne; ++i) {
    char* s = nullptr;
    UF_MODL_ask_exp_tag_string(exps[i], &s);
    left.push_back(s);
    UF_free(s);
  }
  UF_free(exps);
  // The block took p0 and p1 for its bare 20 and 10, the cylinder p2 for its height, and the
  // sphere p3 for its diameter. Only the sphere's survives, beside the filler; len and dia go with
  // their features.
  EXPECT_EQ(left, (std::vector<std::string>{"filler=1", "p3=6"}));
  int bodies = 0;
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_solid_type, &t) && t;) {
    int type = 0, sub = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &sub);
    // Only objects of the body subtype count; the cycle selects by type alone.
    bodies += sub == UF_solid_body_subtype;
  }
  EXPECT_EQ(bodies, 1);
  // A file whose features share a place is refused.
  std::string twice = text;
  const size_t at = twice.find("\nF ");
  const size_t end = twice.find('\n', at + 1);
  const std::string fline = twice.substr(at + 1, end - at - 1);  // "F <pid> <place>"
  // Skips "F " and reads up to the next space: from "F 12 15" it takes the two characters at index
  // 2, "12".
  const std::string pid = fline.substr(2, fline.find(' ', 2) - 2);
  // The control case: a place that no other feature holds is accepted, however large, so the
  // refusal below comes from the clash and not from the edit.
  twice.replace(at + 1, fline.size(), "F " + pid + " 99999");
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(twice, &recs, &fault), 0) << fault;
  // Starts again from the unedited text, because at and the length of fline fit only that.
  twice = text;
  twice.replace(at + 1, fline.size(), "F " + pid + " " + pid);
  EXPECT_EQ(nxk_read_part_text(twice, &recs, &fault), NXK_ERR_BAD_PART_FILE);
}

TEST_F(prim, active_part_is_the_target_of_signed_primitives) {
  const tag_t first = body_of(block(0, 0, 0, "10", "10", "10"));
  const tag_t second = body_of(block(50, 0, 0, "10", "10", "10"));
  // The second block is the newer body and lies away from the sphere, so a cut in the first shows
  // that the active setting picks the target.
  ASSERT_EQ(UF_MODL_active_part(first, 0), 0);
  const double c[3] = {5, 5, 10};
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NEGATIVE, c, "4", &f), 0);
  EXPECT_EQ(body_of(f), first);
  // The sphere of radius 2 is centred on the top face z = 10, so only its lower half, 2/3 * pi *
  // 8, is cut away.
  EXPECT_NEAR(volume(first), 1000 - 2.0 / 3 * kPi * 8, 1e-3);
  EXPECT_NEAR(volume(second), 1000, 1e-3);
  // Despite the function's name it takes a body; the part's own tag is refused.
  EXPECT_EQ(UF_MODL_active_part(part, 0), NXK_ERR_BAD_TAG);
}

}  // namespace

namespace {

// The planar face of a body whose normal points along `n`.
tag_t face_along(tag_t body, const double n[3]) {
  // n must be a unit vector, because the dot product is compared with 0.999, which allows about
  // 2.5 degrees. If several faces qualify the last one wins, and 0 means none did.
  nx_list_p faces = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  int count = 0;
  UF_MODL_ask_list_count(faces, &count);
  tag_t found = 0;
  for (int i = 0; i < count; ++i) {
    tag_t f = 0;
    int type = 0, norm_dir = 0;
    double pt[3], dir[3], box[6], r = 0, rd = 0;
    UF_MODL_ask_list_item(faces, i, &f);
    UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &norm_dir);
    // norm_dir flips the stored direction where it points into the body: dir (0, 0, -1) with
    // norm_dir -1 counts as up.
    if (type == 22 && dir[0] * norm_dir * n[0] + dir[1] * norm_dir * n[1] + dir[2] * norm_dir * n[2] > 0.999)
      found = f;
  }
  UF_MODL_delete_list(&faces);
  return found;
}

TEST_F(prim, a_hole_on_a_block_is_recorded_and_the_block_keeps_its_volume) {
  const tag_t blk = block(0, 0, 0, "30", "20", "10");
  const tag_t body = body_of(blk);
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, loc[3] = {15, 10, 10};
  const tag_t top = face_along(body, up), bottom = face_along(body, down);
  ASSERT_NE(top, 0);
  ASSERT_NE(bottom, 0);
  tag_t hole = 0;
  // The hole starts at the centre of the top face and points down into the block. Its depth hd*2
  // is 10, the full thickness, yet the volume checked below stays at 30 * 20 * 10 = 6000.
  ASSERT_EQ(UF_MODL_create_simple_hole(loc, down, "hd=5", "hd*2", "118", top, bottom, &hole), 0);
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(hole, &type), 0);
  EXPECT_STREQ(type, "SIMPLE HOLE");
  UF_free(type);
  EXPECT_EQ(body_of(hole), body);
  EXPECT_NEAR(volume(body), 6000, 1e-3);
  // Its faces are the faces it was placed on.
  nx_list_p faces = nullptr;
  int n = 0;
  tag_t item = 0;
  ASSERT_EQ(UF_MODL_ask_feat_faces(hole, &faces), 0);
  UF_MODL_ask_list_count(faces, &n);
  ASSERT_EQ(n, 2);
  // The placement face comes first, ahead of the face the hole goes through to.
  UF_MODL_ask_list_item(faces, 0, &item);
  EXPECT_EQ(item, top);
  UF_MODL_delete_list(&faces);
  // Its expressions, by value; hd is in use.
  EXPECT_EQ(UF_MODL_delete_exp("hd"), NXK_ERR_IN_USE);
  char *lhs = nullptr, *rhs = nullptr;
  tag_t e = 0;
  // Used only to find the tag of hd. The 0 on the right isn't assigned, as the value 5 read below
  // confirms.
  ASSERT_EQ(UF_MODL_dissect_exp_string("hd=0", &lhs, &rhs, &e), 0);
  UF_free(lhs);
  UF_free(rhs);
  double v = 0;
  ASSERT_EQ(UF_MODL_ask_exp_tag_value(e, &v), 0);
  EXPECT_EQ(v, 5);
  // A later sphere; the hole moved after it (method 2), then deleted.
  const double far[3] = {100, 0, 0};
  tag_t sph = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, far, "6", &sph), 0);
  nx_list_p l = nullptr;
  UF_MODL_create_list(&l);
  UF_MODL_put_list_item(l, hole);
  ASSERT_EQ(UF_MODL_reorder_feature(sph, l, 2), 0);
  EXPECT_EQ(walk(blk), (std::vector<tag_t>{blk, sph, hole}));
  // Starts at 7 so that the zero marking the last feature must come from the call.
  tag_t next = 7;
  ASSERT_EQ(UF_MODL_ask_next_feature(hole, &next), 0);
  EXPECT_EQ(next, 0);
  // A datum plane also places it, on the last solid (the sphere) here.
  const double o[3] = {0, 0, 10};
  tag_t plane = 0, boss = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(o, up, &plane), 0);
  // Creating the plane returns the feature's tag, and a boss can't be placed on that. It needs the
  // datum object, which the query below gets from the feature.
  ASSERT_EQ(UF_MODL_create_boss(loc, up, "4", "3", "0", plane, &boss), NXK_ERR_WRONG_TYPE);
  int no = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(plane, &no, &objs), 0);
  ASSERT_EQ(no, 1);
  ASSERT_EQ(UF_MODL_create_boss(loc, up, "4", "3", "0", objs[0], &boss), 0);
  UF_free(objs);
  EXPECT_EQ(body_of(boss), body_of(sph));
  EXPECT_EQ(UF_MODL_create_boss(loc, up, "4", "3", "0", body, &boss), NXK_ERR_WRONG_TYPE);
  // l still holds the hole from the reorder above, so this deletes the hole alone and leaves the
  // block and its body standing.
  ASSERT_EQ(UF_MODL_delete_feature(l), 0);
  UF_MODL_delete_list(&l);
  EXPECT_FALSE(alive(hole));
  EXPECT_TRUE(alive(body));
  EXPECT_NEAR(volume(body), 6000, 1e-3);
  EXPECT_EQ(UF_MODL_delete_exp("hd"), NXK_ERR_EXPRESSION);  // gone with the hole
}

}  // namespace

namespace {

// A closed polygon of line objects.
nx_list_p polygon(const std::vector<std::array<double, 3>>& pts) {
  // Each line runs to the next point, and the modulo leads the last one back to the first. The
  // caller must delete the list; the lines themselves stay in the part and can be used for several
  // features.
  nx_list_p l = nullptr;
  EXPECT_EQ(UF_MODL_create_list(&l), 0);
  for (size_t i = 0; i < pts.size(); ++i) {
    nx_curve_line line;
    for (int k = 0; k < 3; ++k) {
      line.start_point[k] = pts[i][static_cast<size_t>(k)];
      line.end_point[k] = pts[(i + 1) % pts.size()][static_cast<size_t>(k)];
    }
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&line, &t), 0);
    UF_MODL_put_list_item(l, t);
  }
  return l;
}

// Takes over the list and deletes it. The pointer is passed by value, so the caller's own variable
// is stale afterwards and must not be read until another create call has set it.
tag_t only_feature(nx_list_p features) {
  int n = 0;
  tag_t f = 0;
  EXPECT_EQ(UF_MODL_ask_list_count(features, &n), 0);
  EXPECT_EQ(n, 1);
  UF_MODL_ask_list_item(features, 0, &f);
  UF_MODL_delete_list(&features);
  return f;
}

TEST_F(prim, extrusions_and_revolutions_in_closed_form) {
  char* limits[2] = {const_cast<char*>("-5"), const_cast<char*>("h=10")};
  char* zeros[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  // Only the direction of nz matters. Its length of 3 doesn't stretch the limits, as the box of
  // the second extrusion shows.
  const double z[3] = {0, 0, 1}, nz[3] = {0, 0, -3};
  // A 20 x 10 rectangle from -5 to 10 along Z.
  nx_list_p rect = polygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
  nx_list_p features = nullptr;
  ASSERT_EQ(UF_MODL_create_extrusion(rect, nullptr, "0", limits, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), 0);
  const tag_t ext = only_feature(features);
  EXPECT_NEAR(volume(body_of(ext)), 3000, 1e-3);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(body_of(ext), box), 0);
  EXPECT_NEAR(box[2], -5, 1e-6);
  EXPECT_NEAR(box[5], 10, 1e-6);
  // The other way round it is the same solid below; h is the first one's expression.
  char* again[2] = {const_cast<char*>("-5"), const_cast<char*>("h")};
  ASSERT_EQ(UF_MODL_create_extrusion(rect, nullptr, "0", again, zeros, nullptr, 0, 1, nz,
                                     UF_NULLSIGN, &features), 0);
  const tag_t down = body_of(only_feature(features));
  EXPECT_NEAR(volume(down), 3000, 1e-3);
  ASSERT_EQ(UF_MODL_ask_bounding_box(down, box), 0);
  EXPECT_NEAR(box[2], -10, 1e-6);
  EXPECT_NEAR(box[5], 5, 1e-6);
  // A ring section in the XZ plane about Z: a whole turn and a half one from 90 degrees.
  nx_list_p sect = polygon({{10, 0, 0}, {14, 0, 0}, {14, 0, 6}, {10, 0, 6}});
  const double origin[3] = {0, 0, 0};
  char* turn[2] = {const_cast<char*>("0"), const_cast<char*>("360")};
  ASSERT_EQ(UF_MODL_create_revolution(sect, nullptr, turn, zeros, nullptr, 0, 1, origin, z,
                                      UF_NULLSIGN, &features), 0);
  // The section spans radius 10 to 14 and height 0 to 6, so the area between the circles is pi *
  // (196 - 100).
  const double ring = kPi * (196 - 100) * 6;
  EXPECT_NEAR(volume(body_of(only_feature(features))), ring, 1e-3);
  char* half[2] = {const_cast<char*>("90"), const_cast<char*>("270")};
  ASSERT_EQ(UF_MODL_create_revolution(sect, nullptr, half, zeros, nullptr, 0, 1, origin, z,
                                      UF_NULLSIGN, &features), 0);
  const tag_t hb = body_of(only_feature(features));
  EXPECT_NEAR(volume(hb), ring / 2, 1e-3);
  ASSERT_EQ(UF_MODL_ask_bounding_box(hb, box), 0);
  EXPECT_NEAR(box[0], -14, 1e-6);  // from +Y round through -X to -Y
  EXPECT_NEAR(box[3], 0, 1e-6);
  // Refusals: an open profile, offsets and tapers, trims, an empty extent.
  nx_list_p open = polygon({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
  UF_MODL_delete_list(&open);
  nx_list_p part_open = nullptr;
  UF_MODL_create_list(&part_open);
  tag_t item = 0;
  // Three of the rectangle's four lines, which leaves the side from (0, 10) to (0, 0) open.
  for (int i = 0; i < 3; ++i) {
    UF_MODL_ask_list_item(rect, i, &item);
    UF_MODL_put_list_item(part_open, item);
  }
  EXPECT_EQ(UF_MODL_create_extrusion(part_open, nullptr, "0", again, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), NXK_ERR_INVALID_ARG);
  // The variable still held the pointer of a deleted list, so the null shows that the failed call
  // reset it.
  EXPECT_EQ(features, nullptr);
  char* offs[2] = {const_cast<char*>("1"), const_cast<char*>("0")};
  EXPECT_EQ(UF_MODL_create_extrusion(rect, nullptr, "0", again, offs, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(UF_MODL_create_extrusion(rect, nullptr, "2", again, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), NXK_ERR_NOT_AVAILABLE);
  // The trim argument is refused for being given at all; the good calls pass null there.
  int trim = 0;
  EXPECT_EQ(UF_MODL_create_extrusion(rect, &trim, "0", again, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), NXK_ERR_NOT_AVAILABLE);
  char* empty[2] = {const_cast<char*>("3"), const_cast<char*>("3")};
  EXPECT_EQ(UF_MODL_create_extrusion(rect, nullptr, "0", empty, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), NXK_ERR_INVALID_ARG);
  // The failed calls left no expression behind: the part holds the two good extrusions' 5
  // each, the two revolutions' 4 each and the filler.
  int ne = 0;
  tag_t* exps = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_part(part, &ne, &exps), 0);
  // An extrusion has a taper, two limits and two offsets; a revolution has two angles and two
  // offsets. A bare length gets an expression of its own even if it only names another one, as h
  // does in the second extrusion.
  EXPECT_EQ(ne, 1 + 5 + 5 + 4 + 4);
  UF_free(exps);
  UF_MODL_delete_list(&part_open);
  UF_MODL_delete_list(&rect);
  UF_MODL_delete_list(&sect);
}

TEST_F(prim, a_sketch_stands_for_its_curves_in_an_extrusion) {
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("4")};
  char* zeros[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  const double z[3] = {0, 0, 1};
  nx_list_p rect = polygon({{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {0, 3, 0}});
  std::vector<tag_t> curves(4);
  for (int i = 0; i < 4; ++i) UF_MODL_ask_list_item(rect, i, &curves[static_cast<size_t>(i)]);
  const double at[3] = {1, 1, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  const double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
  const tag_t none[2] = {0, 0};
  const int refs[2] = {0, 0};
  // The calls must keep this order: objects are added while the sketch is open, and terminating
  // closes it before an extrusion uses it. An empty set skips the add call, so the sketch is made
  // without members.
  auto make_sketch = [&](const char* name, const std::vector<tag_t>& objects) {
    tag_t s = 0;
    EXPECT_EQ(UF_SKET_initialize_sketch(name, &s), 0);
    EXPECT_EQ(UF_SKET_create_sketch(name, 2, plane, none, refs, 1, &s), 0);
    if (!objects.empty()) {
      EXPECT_EQ(UF_SKET_add_objects(s, static_cast<int>(objects.size()), objects.data()), 0);
    }
    EXPECT_EQ(UF_SKET_terminate_sketch(), 0);
    return s;
  };
  std::vector<tag_t> members = curves;
  members.push_back(point);  // points are no part of the section
  const tag_t sketch = make_sketch("S1", members);
  nx_list_p objects = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&objects), 0);
  UF_MODL_put_list_item(objects, sketch);
  nx_list_p features = nullptr;
  ASSERT_EQ(UF_MODL_create_extrusion(objects, nullptr, "0", limits, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), 0);
  // The 5 x 3 rectangle extruded by 4 gives 60, as it would from the four lines themselves. The
  // extra point in the sketch doesn't spoil the closed profile.
  EXPECT_NEAR(volume(body_of(only_feature(features))), 60, 1e-6);
  // A sketch without curves gives no section.
  nx_list_p empty = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&empty), 0);
  UF_MODL_put_list_item(empty, make_sketch("S2", {}));
  EXPECT_EQ(UF_MODL_create_extrusion(empty, nullptr, "0", limits, zeros, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &features), NXK_ERR_INVALID_ARG);
  UF_MODL_delete_list(&empty);
  UF_MODL_delete_list(&objects);
  UF_MODL_delete_list(&rect);
}

}  // namespace

namespace {

TEST_F(prim, points_and_lines_meet_faces_and_planes_within_the_tolerance) {
  const tag_t body = body_of(block(0, 0, 0, "30", "20", "10"));
  const double up[3] = {0, 0, 1};
  const tag_t top = face_along(body, up);
  ASSERT_NE(top, 0);
  tag_t near = 0, far = 0, crossing = 0, off = 0;
  const double p1[3] = {15, 10, 10.05}, p2[3] = {15, 10, 12};
  ASSERT_EQ(UF_CURVE_create_point(p1, &near), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &far), 0);
  nx_curve_line l;
  // The line falls from z = 20 to z = -20 and meets the top face at z = 10, a quarter of the way
  // along, hence the parameter 0.25.
  l.start_point[0] = 5, l.start_point[1] = 5, l.start_point[2] = 20;
  l.end_point[0] = 5, l.end_point[1] = 5, l.end_point[2] = -20;
  ASSERT_EQ(UF_CURVE_create_line(&l, &crossing), 0);
  // The same struct is used again with only X changed. At x = 50 the line misses the block, which
  // ends at 30, but still crosses the unbounded plane.
  l.start_point[0] = l.end_point[0] = 50;  // beside the block
  ASSERT_EQ(UF_CURVE_create_line(&l, &off), 0);
  const double o[3] = {0, 0, 10};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, up, &plane), 0);
  struct row {
    tag_t a, b;
    int n;
    double point[3];
    double parm;
  } rows[] = {
      {near, top, 1, {15, 10, 10}, 0},     // 0.05 mm off the face: a hit within 1 mm
      {far, top, 0, {}, 0},
      {crossing, top, 1, {5, 5, 10}, 0.25},
      {off, top, 0, {}, 0},
      {off, plane, 1, {50, 5, 10}, 0.25},  // the plane has no edge
      {near, plane, 1, {15, 10, 10}, 0},
  };
  for (const row& r : rows) {
    int n = -1;
    nx_intersect_info* info = nullptr;
    ASSERT_EQ(UF_MODL_intersect_objects(r.a, r.b, 1.0, &n, &info), 0);
    ASSERT_EQ(n, r.n);
    // No hit is a success with a count of 0 and a null array, so there is nothing to free.
    if (!n) {
      EXPECT_EQ(info, nullptr);
      continue;
    }
    // The reported point lies on the face or plane: for the point at z = 10.05 it is z = 10.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(info->point[i], r.point[i], 1e-6) << i;
    EXPECT_NEAR(info->object_1_parm, r.parm, 1e-6);
    UF_free(info);
  }
  int n = 0;
  nx_intersect_info* info = nullptr;
  // The same pair as in the first row, now with a tolerance below the gap of 0.05.
  EXPECT_EQ(UF_MODL_intersect_objects(near, top, 0.01, &n, &info), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(UF_MODL_intersect_objects(body, top, 1.0, &n, &info), NXK_ERR_WRONG_TYPE);
  // A zero tolerance is an error, not a request for an exact hit.
  EXPECT_EQ(UF_MODL_intersect_objects(near, top, 0, &n, &info), NXK_ERR_INVALID_ARG);
}

}  // namespace

namespace {

TEST_F(prim, blends_chamfers_tapers_hollows_and_offsets_are_recorded_on_their_body) {
  const tag_t blk = block(0, 0, 0, "30", "20", "10");
  const tag_t body = body_of(blk);
  const tag_t other = body_of(block(100, 0, 0, "5", "5", "5"));
  nx_list_p edges = nullptr, faces = nullptr, mixed = nullptr, empty = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  UF_MODL_create_list(&empty);
  UF_MODL_create_list(&mixed);
  tag_t e0 = 0, f0 = 0;
  UF_MODL_ask_list_item(edges, 0, &e0);
  UF_MODL_ask_list_item(faces, 0, &f0);
  nx_list_p other_faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(other, &other_faces), 0);
  tag_t g0 = 0;
  UF_MODL_ask_list_item(other_faces, 0, &g0);
  // One face from each of two bodies, which a single feature can't take.
  UF_MODL_put_list_item(mixed, f0);
  UF_MODL_put_list_item(mixed, g0);
  const double loc[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  // The rows run in order, and the order matters: the blend defines r, which the offset then uses
  // by name. The lambdas hold the lists by reference, so these may be deleted only after the loop.
  struct row {
    const char* name;
    std::function<int(tag_t*)> make;
    const char* type;
    int status;
  } rows[] = {
      {"blend", [&](tag_t* f) { return UF_MODL_create_blend("r=2", edges, 0, 0, 0, 0.0, f); }, "BLEND", 0},
      {"chamfer", [&](tag_t* f) { return UF_MODL_create_chamfer(1, "1", "1", "45", edges, f); }, "CHAMFER", 0},
      {"taper", [&](tag_t* f) { return UF_MODL_create_face_taper(loc, z, "5", faces, f); }, "TAPER", 0},
      {"hollow", [&](tag_t* f) { return UF_MODL_create_hollow("1.5", faces, f); }, "HOLLOW", 0},
      {"offset", [&](tag_t* f) { return UF_MODL_create_face_offset("r", faces, f); }, "OFFSET", 0},
      {"faces as edges", [&](tag_t* f) { return UF_MODL_create_blend("1", faces, 0, 0, 0, 0.0, f); }, "", NXK_ERR_WRONG_TYPE},
      {"two bodies", [&](tag_t* f) { return UF_MODL_create_hollow("1", mixed, f); }, "", NXK_ERR_WRONG_TYPE},
      {"no items", [&](tag_t* f) { return UF_MODL_create_hollow("1", empty, f); }, "", NXK_ERR_INVALID_ARG},
      {"chamfer type", [&](tag_t* f) { return UF_MODL_create_chamfer(4, "1", "1", "45", edges, f); }, "", NXK_ERR_INVALID_ARG},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts at 7 so that a refused call has to clear the tag itself.
    tag_t f = 7;
    ASSERT_EQ(r.make(&f), r.status);
    if (r.status) {
      EXPECT_EQ(f, 0);
      continue;
    }
    char* type = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_type(f, &type), 0);
    EXPECT_STREQ(type, r.type);
    UF_free(type);
    EXPECT_EQ(body_of(f), body);
  }
  // The features are recorded without changing the solid, so the edge and face lists read once at
  // the top serve all the rows.
  EXPECT_NEAR(volume(body), 6000, 1e-3);
  EXPECT_EQ(UF_MODL_delete_exp("r"), NXK_ERR_IN_USE);  // the blend's, used by the offset too
  for (nx_list_p* l : {&edges, &faces, &mixed, &empty, &other_faces}) UF_MODL_delete_list(l);
}

}  // namespace

namespace {

TEST_F(prim, datum_axis_parameters_of_the_feature_and_the_axis) {
  // The points are 10 mm apart along Z. The axis starts at the first one, and its direction comes
  // back with unit length, so d[2] is 1 and not 10.
  const double a[3] = {1, 2, 3}, b[3] = {1, 2, 13};
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(a, b, &f), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
  ASSERT_EQ(n, 1);
  // The feature and the axis object it owns must give the same answer, unlike the datum plane
  // above, whose feature tag can't stand in for its object when a boss is placed.
  for (tag_t t : {f, objs[0]}) {
    double o[3], d[3];
    ASSERT_EQ(UF_MODL_ask_datum_axis_parms(t, o, d), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o[i], a[i]);
    EXPECT_EQ(d[2], 1);
  }
  UF_free(objs);
  double o[3], d[3];
  const tag_t blk = block(0, 0, 0, "1", "1", "1");
  EXPECT_EQ(UF_MODL_ask_datum_axis_parms(blk, o, d), NXK_ERR_WRONG_TYPE);
}

}  // namespace
