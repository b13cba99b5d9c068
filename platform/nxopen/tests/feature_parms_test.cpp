// Parameter reads: every kind's texts in its routine's order (against the create call's
// texts), the two edit forms, a hole on a block read after save and open, edge blends and
// hollows as made, and the faults.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "support/nx_fixture.h"

namespace {

using v3 = std::array<double, 3>;
using texts = std::vector<std::string>;

// Each test gets its own metric part through SetUp and works on it through these helpers. Most
// helpers check status with EXPECT, so a failed call is reported but the test runs on with a zero
// tag or an empty list. Tests that close and reopen the file overwrite part with the new tag.
struct parms : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    // ASSERT ends SetUp here on failure, since the creates below and in the tests need a part to
    // work in.
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // Fillers: pids differ from positions.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_EQ(UF_MODL_create_plane(o, z, &e), 0);
  }
  // Gives 0 when the ask fails, as b is then left at its start value unless the call writes it.
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  // The three texts are the edge lengths along the block's sides, each either a bare formula
  // ("40") or a named one ("len=40"). The casts are there because the create call takes an array
  // of plain char pointers. UF_NULLSIGN makes a new body, not one joined to or cut from another.
  tag_t block(v3 c, const char* a, const char* b, const char* h) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(h)};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    return f;
  }
  // The face of body of type `type` (22 planar: outward normal along n; 16 cylindrical).
  tag_t face_of(tag_t body, int want, v3 n = {0, 0, 0}) {
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    tag_t found = 0;
    for (tag_t f : items(faces)) {
      int type = 0, sense = 0;
      double pt[3], dir[3], box[6], r = 0, rd = 0;
      UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &sense);
      // Once a face is found the rest are skipped, so the first match in the body's own order
      // wins. No match gives 0, which callers must not pass on as a real face.
      if (type != want || found) continue;
      // Multiplying by sense turns the surface normal into the outward one. With dir (0,0,1),
      // sense -1 and n (0,0,-1) the product is -1 * -1 = 1, a match. The 0.999 limit lets through
      // about 2.6 degrees of tilt. With the default zero n the product is 0, so a planar search
      // must pass n; a cylindrical one ignores it.
      if (want != 22 || sense * (dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2]) > 0.999) found = f;
    }
    UF_MODL_delete_list(&faces);
    return found;
  }
  // Copies the tags out before the list is deleted. Tests pick edges by index, so the order of the
  // list is kept.
  std::vector<tag_t> edges(tag_t body) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_edges(body, &l), 0);
    std::vector<tag_t> out = items(l);
    UF_MODL_delete_list(&l);
    return out;
  }
  static std::vector<tag_t> items(nx_list_p l) {
    // n starts at 0, so a failed count gives an empty vector instead of a loop over a stray
    // number. List positions count from 0.
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    std::vector<tag_t> out;
    for (int i = 0; i < n; ++i) {
      tag_t t = 0;
      UF_MODL_ask_list_item(l, i, &t);
      out.push_back(t);
    }
    return out;
  }
  // Keeps the order of tags, which the hollow test relies on when it compares the removed faces
  // one by one. The caller holds the new list.
  static nx_list_p list_of(const std::vector<tag_t>& tags) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&l), 0);
    for (tag_t t : tags) UF_MODL_put_list_item(l, t);
    return l;
  }
  // The texts (freed); "-" for a null one.
  static texts take(std::initializer_list<char*> got) {
    texts out;
    for (char* t : got) {
      // A std::string must not be built from a null pointer, so a null text becomes "-". That also
      // lets an expected row say that an output was null, as the circular set does with its first
      // text.
      out.push_back(t ? t : "-");
      // The text was copied on the line above, so it can be released now. After take the caller's
      // pointers are dangling and must not be read or freed again.
      UF_free(t);
    }
    return out;
  }
  // ask_exp_tag_string of each of the feature's expressions, in order.
  static texts exp_strings(tag_t feature) {
    // The result is the reference for edit 1 reads. Each string is freed inside the loop and the
    // array of tags after it, because the loop still indexes exps.
    int n = 0;
    tag_t* exps = nullptr;
    EXPECT_EQ(UF_MODL_ask_exps_of_feature(feature, &n, &exps), 0);
    texts out;
    for (int i = 0; i < n; ++i) {
      char* s = nullptr;
      EXPECT_EQ(UF_MODL_ask_exp_tag_string(exps[i], &s), 0);
      out.push_back(s ? s : "");
      UF_free(s);
    }
    UF_free(exps);
    return out;
  }
  void expect_no_leak() {
    // Looks for the count in the report text. The space before the 0 matters: "unfreed 10 blocks"
    // does not contain "unfreed 0 blocks". Call it last in a test, after the outputs have been
    // freed, or texts still held count as leaks.
    EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos)
        << nxk_session_report();
  }
};

// kLoc lies on the top face of a block that starts at the origin and is 20 high, and kDown points
// from there into the material. A test that uses them with another block height would place its
// feature off the face.
const double kLoc[3] = {10, 10, 20}, kDown[3] = {0, 0, -1}, kX[3] = {1, 0, 0};

TEST_F(parms, a_hole_on_a_block_gives_the_texts_of_its_expressions_after_save_and_open) {
  // The height is a formula on another expression: len/2 with len=40 gives 20, which puts the top
  // face at the z of kLoc.
  tag_t blk = block({0, 0, 0}, "len=40", "wid=30", "len/2");
  const tag_t b = body_of(blk);
  const tag_t top = face_of(b, 22, {0, 0, 1}), bottom = face_of(b, 22, {0, 0, -1});
  tag_t hole = 0, blind = 0;
  // Passing bottom as the last face makes this a through hole; the blind one below passes 0 there.
  // The reads tell the two apart by thru alone.
  ASSERT_EQ(UF_MODL_create_simple_hole(kLoc, kDown, "hd=5", "hd*2", "118", top, bottom, &hole), 0);
  const double at2[3] = {30, 10, 20};
  ASSERT_EQ(UF_MODL_create_simple_hole(at2, kDown, "6", "7", "118", top, 0, &blind), 0);
  // Captures hole by reference, so after the part is reopened and hole is set to its new tag the
  // same lambda reads the new feature. thru starts at -1, a value that neither answer uses, so an
  // output left unwritten fails.
  auto read = [&](int edit) {
    char *d = nullptr, *dp = nullptr, *tip = nullptr;
    int thru = -1;
    EXPECT_EQ(UF_MODL_ask_simple_hole_parms(hole, edit, &d, &dp, &tip, &thru), 0);
    EXPECT_EQ(thru, 1);
    return take({d, dp, tip});
  };
  // Also follows blk by reference across the reopen. Each call makes a fresh set of texts and
  // frees them through take.
  auto block_texts = [&] {
    char* size[3] = {};
    EXPECT_EQ(UF_MODL_ask_block_parms(blk, 1, size), 0);
    return take({size[0], size[1], size[2]});
  };
  // Edit 1: the texts UF_MODL_ask_exp_tag_string gives, in the routine's order.
  const texts hole_exps = exp_strings(hole);
  // Stops here if the count is wrong, because the next line indexes the first text.
  ASSERT_EQ(hole_exps.size(), 3u);
  EXPECT_EQ(hole_exps[0], "hd=5");
  EXPECT_EQ(read(1), hole_exps);
  EXPECT_EQ(block_texts(), exp_strings(blk));
  // The third length was given without a name, so the name in front of the = is not known to the
  // test. Only the part from the = on is compared.
  EXPECT_EQ(block_texts()[2].substr(block_texts()[2].find('=')), "=len/2");
  // Edit 0: the formulas alone.
  EXPECT_EQ(read(0), (texts{"5", "hd*2", "118"}));
  // A blind hole has no through face.
  {
    char *d = nullptr, *dp = nullptr, *tip = nullptr;
    int thru = -1;
    ASSERT_EQ(UF_MODL_ask_simple_hole_parms(blind, 0, &d, &dp, &tip, &thru), 0);
    EXPECT_EQ(thru, 0);
    EXPECT_EQ(take({d, dp, tip}), (texts{"6", "7", "118"}));
  }
  // An edited expression shows in the texts.
  ASSERT_EQ(UF_MODL_edit_exp("hd=6.5"), 0);
  // The edit changed hd from 5 to 6.5, and the first text follows. The second stays "hd*2" in the
  // later check, not "13", because edit 0 gives the formula and not its value.
  EXPECT_EQ(read(0)[0], "6.5");
  ASSERT_EQ(UF_PART_save(), 0);
  // Closing ends the life of the tags held so far, including part, blk and hole. Each must be set
  // again before the lambdas are used.
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  // Tags are new after the open: find the features again by order.
  tag_t f = 0;
  // Starting from f = 0 asks for the first feature, which is the block since it was made first.
  // The through hole was made next, so asking for the next feature gives it.
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f), 0);
  blk = f;
  ASSERT_EQ(UF_MODL_ask_next_feature(blk, &hole), 0);
  EXPECT_EQ(read(1), exp_strings(hole));
  EXPECT_EQ(read(0), (texts{"6.5", "hd*2", "118"}));
  EXPECT_EQ(block_texts(), exp_strings(blk));
  expect_no_leak();
}

TEST_F(parms, every_kind_gives_its_texts_in_its_routines_order) {
  const tag_t blk = block({0, 0, 0}, "40", "30", "20");
  const tag_t b = body_of(blk);
  const tag_t top = face_of(b, 22, {0, 0, 1}), bottom = face_of(b, 22, {0, 0, -1});
  tag_t cylf = 0;
  const double o[3] = {100, 0, 0}, z[3] = {0, 0, 1};
  // The create call takes the height first and then the diameter, while the read gives diameter
  // then height. So "31", "32" going in comes back as {"32", "31"}. The cylinder stands at x = 100
  // with radius 16, clear of the block, which ends at x = 40.
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "31", "32", z, &cylf), 0);
  const tag_t side = face_of(body_of(cylf), 16);
  // A zero tag means face_of found no cylindrical face, and the groove rows need one.
  ASSERT_NE(side, 0);
  // Each row: make the feature from texts "11".."16" in create order, then read the texts
  // (edit 0: the formulas) in the reading routine's order.
  struct row {
    // Shown by SCOPED_TRACE, so a failure in the shared loop names its kind.
    const char* name;
    // Run in the loop, not when the table is built. The features are therefore made one at a time
    // in table order, most of them on the same block, and the edges of the blend and chamfer rows
    // are looked up at that moment.
    std::function<tag_t()> make;
    std::function<texts(tag_t)> read;
    texts want;
  };
  // Shared by the create lambdas and captured by reference. The create call is an argument of
  // made, so it has finished and written f before made's body reads it; passing f by value beside
  // the call would leave that order open.
  tag_t f = 0;
  // The feature a create call made (f is read after the call).
  auto made = [&f](int s) { EXPECT_EQ(s, 0); return f; };
  int thru = -1;
  std::vector<row> rows = {
      {"cylinder", [&] { return cylf; },
       [&](tag_t t) { char *d, *h; EXPECT_EQ(UF_MODL_ask_cylinder_parms(t, 0, &d, &h), 0); return take({d, h}); },
       {"32", "31"}},
      {"sphere", [&] { return made(UF_MODL_create_sphere1(UF_NULLSIGN, o, "11", &f)); },
       [&](tag_t t) { char* d; EXPECT_EQ(UF_MODL_ask_sphere_parms(t, 0, &d), 0); return take({d}); },
       {"11"}},
      {"boss", [&] { return made(UF_MODL_create_boss(kLoc, z, "11", "12", "13", top, &f)); },
       [&](tag_t t) { char *a, *b2, *c; EXPECT_EQ(UF_MODL_ask_boss_parms(t, 0, &a, &b2, &c), 0); return take({a, b2, c}); },
       {"11", "12", "13"}},
      {"countersunk hole",
       [&] { return made(UF_MODL_create_c_sunk_hole(kLoc, kDown, "11", "12", "13", "14", "15", top, 0, &f)); },
       [&](tag_t t) {
         // The third text of the create call comes back first: 11, 12, 13, 14, 15 going in is read
         // as 13, 11, 12, 14, 15. Distinct numbers make a swapped pair of outputs visible.
         char *cd, *d, *dp, *ca, *ta;
         EXPECT_EQ(UF_MODL_ask_c_sunk_hole_parms(t, 0, &cd, &d, &dp, &ca, &ta, &thru), 0);
         EXPECT_EQ(thru, 0);
         return take({cd, d, dp, ca, ta});
       },
       {"13", "11", "12", "14", "15"}},
      {"counterbored hole",
       [&] { return made(UF_MODL_create_c_bore_hole(kLoc, kDown, "11", "12", "13", "14", "15", top, bottom, &f)); },
       [&](tag_t t) {
         // Here two texts move: the third comes first and the fourth comes before the second,
         // giving 13, 11, 14, 12, 15. The make lambda passes bottom, so thru must be 1, unlike the
         // countersunk row.
         char *cd, *d, *cdp, *dp, *ta;
         EXPECT_EQ(UF_MODL_ask_c_bore_hole_parms(t, 0, &cd, &d, &cdp, &dp, &ta, &thru), 0);
         EXPECT_EQ(thru, 1);
         return take({cd, d, cdp, dp, ta});
       },
       {"13", "11", "14", "12", "15"}},
      {"rect slot", [&] { return made(UF_MODL_create_rect_slot(kLoc, kDown, kX, "11", "12", "13", top, 0, 0, &f)); },
       [&](tag_t t) { char *w, *d, *di; EXPECT_EQ(UF_MODL_ask_rect_slot_parms(t, 0, &w, &d, &di, &thru), 0); EXPECT_EQ(thru, 0); return take({w, d, di}); },
       {"11", "12", "13"}},
      {"ball slot", [&] { return made(UF_MODL_create_ball_slot(kLoc, kDown, kX, "11", "12", "13", top, 0, 0, &f)); },
       [&](tag_t t) { char *w, *d, *di; EXPECT_EQ(UF_MODL_ask_ball_slot_parms(t, 0, &w, &d, &di, &thru), 0); return take({w, d, di}); },
       {"11", "12", "13"}},
      {"U slot", [&] { return made(UF_MODL_create_u_slot(kLoc, kDown, kX, "11", "12", "13", "14", top, 0, 0, &f)); },
       [&](tag_t t) { char *w, *d, *r, *di; EXPECT_EQ(UF_MODL_ask_u_slot_parms(t, 0, &w, &d, &r, &di, &thru), 0); return take({w, d, r, di}); },
       {"11", "12", "13", "14"}},
      {"T slot", [&] { return made(UF_MODL_create_t_slot(kLoc, kDown, kX, "11", "12", "13", "14", "15", top, 0, 0, &f)); },
       [&](tag_t t) {
         char *tw, *td, *bw, *bd, *di;
         EXPECT_EQ(UF_MODL_ask_t_slot_parms(t, 0, &tw, &td, &bw, &bd, &di, &thru), 0);
         return take({tw, td, bw, bd, di});
       },
       {"11", "12", "13", "14", "15"}},
      {"dovetail slot", [&] { return made(UF_MODL_create_dove_tail_slot(kLoc, kDown, kX, "11", "12", "13", "14", top, 0, 0, &f)); },
       [&](tag_t t) { char *w, *d, *a, *di; EXPECT_EQ(UF_MODL_ask_dovetail_slot_parms(t, 0, &w, &d, &a, &di, &thru), 0); return take({w, d, a, di}); },
       {"11", "12", "13", "14"}},
      {"cyl pocket", [&] { return made(UF_MODL_create_cyl_pocket(kLoc, kDown, "11", "12", "13", "14", top, &f)); },
       [&](tag_t t) { char *d, *dp, *fr, *ta; EXPECT_EQ(UF_MODL_ask_cyl_pocket_parms(t, 0, &d, &dp, &fr, &ta), 0); return take({d, dp, fr, ta}); },
       {"11", "12", "13", "14"}},
      {"rect pocket",
       [&] { char* s[3] = {const_cast<char*>("11"), const_cast<char*>("12"), const_cast<char*>("13")};
             // The three sizes go in as one array and come back as one, so they are the first
             // three expected texts; 14 to 16 come from the single arguments.
             return made(UF_MODL_create_rect_pocket(kLoc, kDown, kX, s, "14", "15", "16", top, &f)); },
       [&](tag_t t) { char *s[3], *cr, *fr, *ta; EXPECT_EQ(UF_MODL_ask_rect_pocket_parms(t, 0, s, &cr, &fr, &ta), 0); return take({s[0], s[1], s[2], cr, fr, ta}); },
       {"11", "12", "13", "14", "15", "16"}},
      {"rect pad",
       [&] { char* s[3] = {const_cast<char*>("11"), const_cast<char*>("12"), const_cast<char*>("13")};
             // A pad is built outward from top, so it takes z where the pocket takes kDown. It has
             // one text fewer than the pocket, ending at 15.
             return made(UF_MODL_create_rect_pad(kLoc, z, kX, s, "14", "15", top, &f)); },
       [&](tag_t t) { char *s[3], *cr, *ta; EXPECT_EQ(UF_MODL_ask_rect_pad_parms(t, 0, s, &cr, &ta), 0); return take({s[0], s[1], s[2], cr, ta}); },
       {"11", "12", "13", "14", "15"}},
      {"rect groove", [&] { return made(UF_MODL_create_rect_groove(o, z, "11", "12", side, &f)); },
       [&](tag_t t) { char *d, *w; EXPECT_EQ(UF_MODL_ask_rect_groove_parms(t, 0, &d, &w), 0); return take({d, w}); },
       {"11", "12"}},
      {"ball groove", [&] { return made(UF_MODL_create_ball_groove(o, z, "11", "12", side, &f)); },
       [&](tag_t t) { char *d, *bd; EXPECT_EQ(UF_MODL_ask_ball_groove_parms(t, 0, &d, &bd), 0); return take({d, bd}); },
       {"11", "12"}},
      {"U groove", [&] { return made(UF_MODL_create_u_groove(o, z, "11", "12", "13", side, &f)); },
       [&](tag_t t) { char *d, *w, *r; EXPECT_EQ(UF_MODL_ask_u_groove_parms(t, 0, &d, &w, &r), 0); return take({d, w, r}); },
       {"11", "12", "13"}},
      {"blend", [&] { return made(UF_MODL_create_blend("11", list_of({edges(b)[0]}), 0, 0, 0, 0.01, &f)); },
       [&](tag_t t) { char* r; EXPECT_EQ(UF_MODL_ask_blend_parms(t, 0, &r), 0); return take({r}); },
       {"11"}},
      {"chamfer", [&] { return made(UF_MODL_create_chamfer(3, "11", "12", "13", list_of({edges(b)[1]}), &f)); },
       [&](tag_t t) {
         // The create call was given 3 as its first argument, and the same number must come back
         // beside the three texts.
         int sub = 0;
         char *o1, *o2, *an;
         EXPECT_EQ(UF_MODL_ask_chamfer_parms(t, 0, &sub, &o1, &o2, &an), 0);
         EXPECT_EQ(sub, 3);
         return take({o1, o2, an});
       },
       {"11", "12", "13"}},
      {"taper", [&] { return made(UF_MODL_create_face_taper(kLoc, z, "11", list_of({top}), &f)); },
       [&](tag_t t) { char* a; EXPECT_EQ(UF_MODL_ask_taper_parms(t, 0, &a), 0); return take({a}); },
       {"11"}},
      {"hollow", [&] { return made(UF_MODL_create_hollow("11", list_of({top}), &f)); },
       [&](tag_t t) { char* a; EXPECT_EQ(UF_MODL_ask_hollow_parms(t, 0, &a), 0); return take({a}); },
       {"11"}},
      {"offset", [&] { return made(UF_MODL_create_face_offset("11", list_of({bottom}), &f)); },
       [&](tag_t t) { char* a; EXPECT_EQ(UF_MODL_ask_offset_parms(t, 0, &a), 0); return take({a}); },
       {"11"}},
      {"circular set", [&] { return made(UF_MODL_create_circular_iset(0, o, z, "4", "90", list_of({blk}), &f)); },
       [&](tag_t t) { char *r, *n, *a; EXPECT_EQ(UF_MODL_ask_circular_iset_parms(t, 0, &r, &n, &a), 0); return take({r, n, a}); },
       {"-", "4", "90"}},
      {"linear set", [&] { return made(UF_MODL_create_linear_iset(0, "2", "50", "3", "60", list_of({blk}), &f)); },
       [&](tag_t t) { char *nx, *ny, *dx, *dy; EXPECT_EQ(UF_MODL_ask_linear_iset_parms(t, 0, &nx, &ny, &dx, &dy), 0); return take({nx, ny, dx, dy}); },
       {"2", "3", "50", "60"}},
  };
  // The linear row also changes order: it is made from 2, 50, 3, 60 and read as 2, 3, 50, 60, both
  // counts before both distances. The circular row gives no text for its first output, hence "-".
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const tag_t feat = r.make();
    // Ends the test on a zero tag, since the read would then be asked about nothing.
    ASSERT_NE(feat, 0);
    EXPECT_EQ(r.read(feat), r.want);
  }
  expect_no_leak();
}

TEST_F(parms, a_cone_gives_its_half_angle_and_body_features_their_objects) {
  tag_t cone = 0;
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  // Two diameters, 10 and 4, with a height of 3 below: (10 - 4) / 2 = 3 across 3 gives a tangent
  // of 1, so a half angle of 45 degrees.
  char* dia[2] = {const_cast<char*>("base=10"), const_cast<char*>("4")};
  ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, o, "3", dia, z, &cone), 0);
  char *d[2], *h, *half;
  ASSERT_EQ(UF_MODL_ask_cone_parms(cone, 1, d, &h, &half), 0);
  // The fourth text must start with a number even under edit 1, as std::stod throws on a text that
  // starts with a name such as "base=10".
  const texts got = take({d[0], d[1], h, half});
  EXPECT_EQ(got[0], "base=10");
  // tan(half) = (10 - 4) / 2 / 3.
  EXPECT_NEAR(std::stod(got[3]), 45.0, 1e-12);
  // A scale: uniform (0), its factor's text.
  const tag_t blk = block({0, 0, 0}, "10", "10", "10");
  const tag_t b = body_of(blk);
  tag_t sc = 0;
  ASSERT_EQ(UF_MODL_create_uniform_scale(b, NXK_SCALE_ABOUT_WCS, "s=2", &sc), 0);
  int type = -1;
  // Starting at 1 makes the later sum of 0 prove that the call wrote these tags, not that they
  // were never touched.
  tag_t pt = 1, dir = 1, cs = 1;
  char* factors[3];
  ASSERT_EQ(UF_MODL_ask_scale(sc, &type, &pt, &dir, &cs, factors), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(pt + dir + cs, 0);
  // A uniform scale has one factor, so the other two pointers come back null and show as "-".
  EXPECT_EQ(take({factors[0], factors[1], factors[2]}), (texts{"s=2", "-", "-"}));
  // A patch: its target, tool and flag.
  const tag_t tool = body_of(block({5, 5, 5}, "20", "2", "2"));
  tag_t patch = 0;
  ASSERT_EQ(UF_MODL_patch_body(b, tool, 1, &patch), 0);
  tag_t target = 0, got_tool = 0;
  int rev = -1;
  ASSERT_EQ(UF_MODL_ask_patch_body_parms(patch, &target, &got_tool, &rev), 0);
  EXPECT_EQ(target, b);
  EXPECT_EQ(got_tool, tool);
  EXPECT_EQ(rev, 1);
  // A hollow's data: the faces it removed, the part's tolerance.
  const tag_t top = face_of(b, 22, {0, 0, 1}), side = face_of(b, 22, {1, 0, 0});
  tag_t hol = 0;
  // The order {side, top} is on purpose unlike the order of the lookups above: pierced must repeat
  // the order of the list given here.
  ASSERT_EQ(UF_MODL_create_hollow("t=1.5", list_of({side, top}), &hol), 0);
  double tol = 0;
  char* thick = nullptr;
  char** off_thick = nullptr;
  // The two counts expected to be 0 start at -1, and the one expected to be 2 starts at 0, so no
  // expected value is already there before the call.
  int np = 0, nb = -1, no = -1;
  tag_t *pierced = nullptr, *bound = nullptr, *off = nullptr;
  ASSERT_EQ(UF_MODL_ask_hollow_data(hol, &tol, &thick, &np, &pierced, &nb, &bound, &no, &off, &off_thick), 0);
  EXPECT_EQ(tol, 0.0254);
  EXPECT_EQ(take({thick}), (texts{"t=1.5"}));
  ASSERT_EQ(np, 2);
  EXPECT_EQ(pierced[0], side);
  EXPECT_EQ(pierced[1], top);
  EXPECT_EQ(nb + no, 0);
  EXPECT_EQ(bound, nullptr);
  // take has freed thick, bound is null and the last count is 0, so this array is the one left to
  // free.
  UF_free(pierced);
  // A thickened sheet: its sheet and two offsets.
  const fx_body sq = fx_square_sheet(0.01);
  ASSERT_EQ(sq.ifail, 0);
  tag_t sheet = 0, thickened = 0;
  // The sheet is a Parasolid body made by the fixture helper. It needs an object in the part, with
  // its own tag, before a feature can refer to it.
  ASSERT_EQ(UF_PS_create_obj_from_ps_tag(sq.body, &sheet), 0);
  ASSERT_EQ(UF_MODL_create_thicken_sheet(sheet, "0", "th=2", UF_NULLSIGN, &thickened), 0);
  tag_t got_sheet = 0;
  char *o1 = nullptr, *o2 = nullptr;
  ASSERT_EQ(UF_MODL_ask_thicken_sheet_parms(thickened, 0, &got_sheet, &o1, &o2), 0);
  EXPECT_EQ(got_sheet, sheet);
  // Edit 0 drops the name, so "th=2" reads as "2".
  EXPECT_EQ(take({o1, o2}), (texts{"0", "2"}));
  expect_no_leak();
}

TEST_F(parms, an_edge_blend_reads_back_as_made) {
  const tag_t b = body_of(block({0, 0, 0}, "40", "30", "20"));
  const std::vector<tag_t> e = edges(b);
  nx_blend_radius_point pts[2];
  std::strcpy(pts[0].radius, "r0=2");
  pts[0].position = 0.25;
  std::strcpy(pts[1].radius, "3");
  pts[1].position = 0.75;
  nx_blend_edge be[2];
  // The two edges cover different shapes of input: the first has radius points and a text but no
  // second edge, the second has a second edge and no points. be and pts must live until the create
  // call below, as in only points at them.
  be[0].edge = e[0];
  be[0].n_points = 2;
  be[0].points = pts;
  std::strcpy(be[0].text1, "1.5");
  be[1].edge = e[3];
  // The point count and pointer of this entry are not set here, and they must read back as 0 and
  // null.
  be[1].edge2 = e[4];
  nx_edge_blend_data in;
  in.cliff_edge = 1;
  in.option_a = 2;
  in.option_c = 5;
  in.value = 0.5;
  std::strcpy(in.default_radius, "rd=4");
  in.n_edges = 2;
  in.edges = be;
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_edge_blend(&in, &f), 0);
  nx_edge_blend_data out;
  ASSERT_EQ(UF_MODL_ask_edge_blend(f, &out), 0);
  EXPECT_EQ(out.cliff_edge, 1);
  EXPECT_EQ(out.option_a, 2);
  EXPECT_EQ(out.option_c, 5);
  EXPECT_EQ(out.value, 0.5);
  EXPECT_STREQ(out.default_radius, "rd=4");
  ASSERT_EQ(out.n_edges, 2);
  EXPECT_EQ(out.edges[0].edge, e[0]);
  EXPECT_EQ(out.edges[0].edge2, 0);
  // "1.5" was given without a name, so the text comes back with one the test cannot know, and only
  // the part from the = is looked for. Texts given with a name, such as "r0=2", must match in
  // full.
  EXPECT_NE(std::string(out.edges[0].text1).find("=1.5"), std::string::npos);
  EXPECT_STREQ(out.edges[0].text2, "");
  ASSERT_EQ(out.edges[0].n_points, 2);
  EXPECT_STREQ(out.edges[0].points[0].radius, "r0=2");
  EXPECT_EQ(out.edges[0].points[1].position, 0.75);
  EXPECT_EQ(out.edges[1].edge, e[3]);
  EXPECT_EQ(out.edges[1].edge2, e[4]);
  EXPECT_EQ(out.edges[1].n_points, 0);
  EXPECT_EQ(out.edges[1].points, nullptr);
  // Its default radius is its blend radius.
  char* r = nullptr;
  ASSERT_EQ(UF_MODL_ask_blend_parms(f, 1, &r), 0);
  EXPECT_EQ(take({r}), (texts{"rd=4"}));
  // The point arrays are freed first, because their pointers are stored in the edges array
  // released next. The default radius is held inside the struct and needs no free.
  for (int i = 0; i < out.n_edges; ++i) UF_free(out.edges[i].points);
  UF_free(out.edges);
  expect_no_leak();
}

TEST_F(parms, faults_give_their_status_and_null_outputs) {
  const tag_t blk = block({0, 0, 0}, "40", "30", "20");
  const tag_t b = body_of(blk);
  tag_t sph = 0;
  const double o[3] = {100, 0, 0};
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, o, "8", &sph), 0);
  tag_t gone = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, o, "9", &gone), 0);
  // The feature is deleted but its tag is kept in gone, which gives the row for a tag that was
  // once valid. Deleting the list afterwards frees only the list.
  nx_list_p l = list_of({gone});
  ASSERT_EQ(UF_MODL_delete_feature(l), 0);
  UF_MODL_delete_list(&l);
  struct row {
    const char* name;
    tag_t feature;
    int edit;
    int want;
  } rows[] = {
      {"another kind", sph, 1, NXK_ERR_WRONG_TYPE},
      {"no feature", b, 1, NXK_ERR_WRONG_TYPE},
      {"a bad tag", 12345, 1, NXK_ERR_BAD_TAG},
      {"a deleted feature", gone, 1, NXK_ERR_NOT_ALIVE},
      {"edit 2", blk, 2, NXK_ERR_INVALID_ARG},
      {"edit -1", blk, -1, NXK_ERR_INVALID_ARG},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The pointers start as a non-null value that is never followed, so finding null afterwards
    // proves that the failing call cleared its outputs.
    char* size[3] = {reinterpret_cast<char*>(1), reinterpret_cast<char*>(1), reinterpret_cast<char*>(1)};
    EXPECT_EQ(UF_MODL_ask_block_parms(r.feature, r.edit, size), r.want);
    for (char* s : size) EXPECT_EQ(s, nullptr);
  }
  // An injected fault answers once: outputs null, then the next call reads.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_block_parms", 1, 990099, 0), 0);
  char* size[3];
  // The status set in the injected fault comes straight back, although blk and the edit value are
  // valid. The next call on the same feature must then read normally.
  EXPECT_EQ(UF_MODL_ask_block_parms(blk, 1, size), 990099);
  EXPECT_EQ(size[0], nullptr);
  ASSERT_EQ(UF_MODL_ask_block_parms(blk, 0, size), 0);
  EXPECT_EQ(take({size[0], size[1], size[2]}), (texts{"40", "30", "20"}));
  // This fault is tied to the tag of sph as well as to the routine name, unlike the one above,
  // which is set by routine alone.
  ASSERT_EQ(nxk_fault_tag("UF_MODL_ask_sphere_parms", sph, 990010), 0);
  char* d = nullptr;
  EXPECT_EQ(UF_MODL_ask_sphere_parms(sph, 1, &d), 990010);
  EXPECT_EQ(d, nullptr);
  // Kinds no feature of the stand-in makes.
  nx_blend_face_data fd;
  EXPECT_EQ(UF_MODL_ask_blend_face_data(blk, &fd), NXK_ERR_WRONG_TYPE);
  tag_t face = 1, *curves = nullptr;
  int n = 1, proj = 1;
  double vec[3] = {1, 1, 1};
  EXPECT_EQ(UF_MODL_ask_subdiv_face_parms(blk, &face, &n, &curves, &proj, vec), NXK_ERR_WRONG_TYPE);
  // These were all set to 1 before the call, so a sum of 0 shows that the refused call reset them.
  EXPECT_EQ(face + n + proj, 0);
  // The call log names the routine with its edit flag.
  bool logged = false;
  // The log also holds the other calls of this routine made above, so a record counts only if it
  // has both the injected status and the injected mark.
  for (const nxk_call_record& c : nxk_calls())
    logged |= c.routine == "UF_MODL_ask_block_parms" && c.status == 990099 && c.injected;
  EXPECT_TRUE(logged);
  expect_no_leak();
}

// The pid of an object, from its handle "file:pid".
std::string pid_of(tag_t t) {
  char* h = UF_TAG_ask_handle_of_tag(t);
  const std::string handle = h ? h : "";
  UF_free(h);
  // Takes what follows the last colon, so "p:12" gives "12" and a colon earlier in the handle does
  // no harm. Without a colon rfind gives npos, npos + 1 wraps to 0, and the whole text is
  // returned; a null handle gives an empty one.
  return handle.substr(handle.rfind(':') + 1);
}

TEST_F(parms, face_blends_and_subdivided_faces_of_a_file) {
  const tag_t b = body_of(block({0, 0, 0}, "40", "30", "20"));
  const tag_t top = face_of(b, 22, {0, 0, 1}), side = face_of(b, 22, {1, 0, 0}),
              bottom = face_of(b, 22, {0, 0, -1});
  tag_t radius = 0, l1 = 0, l2 = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("fr=3", &radius), 0);
  nx_curve_line l;
  l.end_point[0] = 10;
  ASSERT_EQ(UF_CURVE_create_line(&l, &l1), 0);
  // The same struct is reused with one field changed, so the second line ends at (10, 10) and
  // differs from the first.
  l.end_point[1] = 10;
  ASSERT_EQ(UF_CURVE_create_line(&l, &l2), 0);
  // Pids of the objects named below, while their tags live.
  const std::string pb = pid_of(b), pr = pid_of(radius), pt = pid_of(top), ps = pid_of(side),
                    pbot = pid_of(bottom), pl1 = pid_of(l1), pl2 = pid_of(l2);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  // Two fixture features appended after the objects: a face blend of {top} and {side,
  // bottom}, and the top face subdivided by the lines along +Z.
  std::string text = read(path("p.prt"));
  // The search includes the newline so that PART is matched only at the start of a line; adding 1
  // steps past it to the line itself.
  const size_t part_at = text.find("\nPART ") + 1, part_end = text.find('\n', part_at);
  std::string part_line = text.substr(part_at, part_end - part_at);
  // The last field of the PART line is the next free pid. With 40 there, the new features take 40
  // and 41 and the line must then say 42, hence next + 2 below.
  const int next = std::stoi(part_line.substr(part_line.rfind(' ') + 1));
  part_line = part_line.substr(0, part_line.rfind(' ') + 1) + std::to_string(next + 2);
  text.replace(part_at, part_end - part_at, part_line);
  const std::string o = " 205 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n";
  const std::string n1 = std::to_string(next), n2 = std::to_string(next + 1);
  // The 5 counts the pids that follow: body, radius, then three faces. The closing "1 1" is one
  // setting with the value 1, the size of the first face set, so top is in it and side and bottom
  // fall into the second.
  const std::string blend = "G " + n1 + " FEATURE 2 71 1 5 " + pb + " " + pr + " " + pt + " " + ps +
                            " " + pbot + " 1 1\n";
  // Three pids follow the 3: the face and its two lines. Then come four settings: the projection
  // type 2 and the direction 0 0 1.
  const std::string subdiv = "G " + n2 + " FEATURE 2 72 0 3 " + pt + " " + pl1 + " " + pl2 + " 4 2 0 0 1\n";
  // Looked up only after the PART line was replaced, since a longer number there (99 to 101)
  // shifts the rest of the text. The new records go in just before the PSK line.
  const size_t tail = text.find("\nPSK ") + 1;
  const std::string added = "O " + n1 + o + blend + "O " + n2 + o + subdiv;
  text.insert(tail, added);
  std::vector<nxk_prt_record> records;
  std::string fault;
  // The edited text is checked in memory first, so a mistake in the fixture records shows its own
  // fault message and not just a failed open.
  ASSERT_EQ(nxk_read_part_text(text, &records, &fault), 0) << fault;
  // Broken: a first set larger than the faces given, an unknown projection type.
  struct edit {
    std::string from, to;
  } edits[] = {{" 1 1\n", " 1 4\n"}, {" 4 2 0 0 1\n", " 4 3 0 0 1\n"}};
  for (const edit& e : edits) {
    std::string bad = text;
    // The search starts at the added records, because the same digits could end an earlier line.
    // The first edit asks for a first set of 4 when only 3 faces are given.
    bad.replace(bad.find(e.from, bad.find(added)), e.from.size(), e.to);
    EXPECT_EQ(nxk_read_part_text(bad, &records, &fault), NXK_ERR_BAD_PART_FILE) << e.to;
  }
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the open below. Binary mode keeps the newlines as they are for the final comparison.
  std::ofstream(path("f.prt"), std::ios::binary) << text;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("f.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  std::vector<tag_t> feats;
  // f = 0 starts the cycle and each call moves it on; a failed status or a zero tag ends the loop.
  for (tag_t f = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) == 0 && f;) feats.push_back(f);
  // The block, then the face blend, then the subdivided face, in file order. The indexes 1 and 2
  // below depend on it.
  ASSERT_EQ(feats.size(), 3u);
  // Tags after the open, by the same handles' pids.
  auto by_pid = [&](int type, const std::string& want) {
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, type, &t) == 0 && t;)
      if (pid_of(t) == want) return t;
    // No object with that pid gives 0, which cannot match a real curve tag.
    return tag_t{0};
  };
  nx_blend_face_data fb;
  ASSERT_EQ(UF_MODL_ask_blend_face_data(feats[1], &fb), 0);
  EXPECT_EQ(take({fb.radius}), (texts{"fr=3"}));
  ASSERT_EQ(fb.n_faces1, 1);
  ASSERT_EQ(fb.n_faces2, 2);
  EXPECT_EQ(pid_of(fb.faces1[0]), pt);
  EXPECT_EQ(pid_of(fb.faces2[1]), pbot);
  UF_free(fb.faces1);
  UF_free(fb.faces2);
  tag_t face = 0, *curves = nullptr;
  int n = 0, proj = 0;
  double vec[3];
  ASSERT_EQ(UF_MODL_ask_subdiv_face_parms(feats[2], &face, &n, &curves, &proj, vec), 0);
  EXPECT_EQ(pid_of(face), pt);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(curves[1], by_pid(UF_line_type, pl2));
  UF_free(curves);
  EXPECT_EQ(proj, 2);
  EXPECT_EQ(vec[2], 1.0);
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(feats[2], &type), 0);
  EXPECT_EQ(take({type}), (texts{"SUBDIVIDE_FACE"}));
  // Each asked as the other: wrong kind.
  EXPECT_EQ(UF_MODL_ask_blend_face_data(feats[2], &fb), NXK_ERR_WRONG_TYPE);
  // fb still held the pointer that take freed above, so null here shows that the refused call
  // overwrote it.
  EXPECT_EQ(fb.radius, nullptr);
  EXPECT_EQ(UF_MODL_ask_subdiv_face_parms(feats[1], &face, &n, &curves, &proj, vec), NXK_ERR_WRONG_TYPE);
  // Saved as read.
  ASSERT_EQ(UF_PART_save(), 0);
  // The whole file must match character for character, so the records built above have to be
  // spelled exactly as the writer spells them.
  EXPECT_EQ(read(path("f.prt")), text);
  expect_no_leak();
}

// Fixture features made in session: a flange's own faces and its attachment face's role, a
// through-curve body's curves, kept across a save; bad inputs refused.
TEST_F(parms, fixture_body_features_keep_their_inputs_through_a_save) {
  const tag_t blk = block({0, 0, 0}, "a=10", "b=20", "c=30");
  const tag_t body = body_of(blk);
  const tag_t top = face_of(body, 22, {0, 0, 1}), px = face_of(body, 22, {1, 0, 0}), py = face_of(body, 22, {0, 1, 0});
  nx_curve_line l;
  l.end_point[0] = 5;
  tag_t line = 0, flange = 0, thru = 0, bad = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  // The setting 2 says how many of the listed faces are the flange's own: px and py. The one left
  // over, top, becomes the attachment face, which check expects as the third reference.
  ASSERT_EQ(nxk_make_body_feature(part, NXK_FEATURE_FLANGE, body, {px, py, top}, {2}, &flange), 0);
  ASSERT_EQ(nxk_make_body_feature(part, NXK_FEATURE_THRU_CURVE, body, {line}, {}, &thru), 0);
  const double o[3] = {0, 0, 5}, n[3] = {0, 0, 1};
  tag_t plane = 0, trim = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, n, &plane), 0);
  // The same split as for the flange: two own faces, then the trimming plane in last place.
  ASSERT_EQ(nxk_make_body_feature(part, NXK_FEATURE_TRIM_SHEET, body, {top, px, plane}, {2}, &trim), 0);
  // Only one object is given where the setting asks for two own faces and a trimming object after
  // them.
  EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_TRIM_SHEET, body, {top}, {2}, &bad), NXK_ERR_INVALID_ARG);
  // Settings that do not fit, another kind, a body that is none.
  EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_FLANGE, body, {px, top}, {2}, &bad), NXK_ERR_INVALID_ARG);
  // A through-curve feature takes its curves with an empty settings list, so even a single setting
  // is refused.
  EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_THRU_CURVE, body, {line}, {1}, &bad), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_BLOCK, body, {line}, {}, &bad), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_THRU_CURVE, top, {line}, {}, &bad), NXK_ERR_INVALID_ARG);
  // The five refused calls share this variable, so 0 shows that none of them wrote a tag.
  EXPECT_EQ(bad, 0);
  // The ASSERTs inside return from the lambda only, so a failure here does not stop the test. It
  // is run on the fresh features and again on the reopened ones, which is why it takes the tags as
  // arguments.
  auto check = [&](tag_t f, tag_t g) {
    char* type = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_type(f, &type), 0);
    EXPECT_EQ(take({type}), (texts{"FLANGE"}));
    nx_list_p faces = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_faces(f, &faces), 0);
    EXPECT_EQ(items(faces).size(), 2u);
    UF_MODL_delete_list(&faces);
    tag_t* refs = nullptr;
    char** names = nullptr;
    int n = 0;
    ASSERT_EQ(UF_MODL_ask_references_of_features(&f, 1, &refs, &names, &n), 0);
    // Guards the indexing of names below. The spaces inside the expected names are part of the
    // text and are compared exactly.
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(names[0], " Face  f");
    EXPECT_STREQ(names[2], "Attachment Face f ");
    UF_free(refs);
    // Frees both the strings and the array that holds them, so it needs the count n that came with
    // them.
    UF_free_string_array(n, names);
    ASSERT_EQ(UF_MODL_ask_feat_type(g, &type), 0);
    EXPECT_EQ(take({type}), (texts{"THRU_CURVE"}));
    tag_t b = 0;
    ASSERT_EQ(UF_MODL_ask_feat_body(g, &b), 0);
    EXPECT_NE(b, 0);
  };
  // A trimmed sheet: its own faces, and its plane in the role the trim readers look for.
  auto check_trim = [&](tag_t f) {
    char* type = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_type(f, &type), 0);
    EXPECT_EQ(take({type}), (texts{"TRIM_SHT"}));
    nx_list_p faces = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_faces(f, &faces), 0);
    EXPECT_EQ(items(faces).size(), 2u);
    UF_MODL_delete_list(&faces);
    tag_t* refs = nullptr;
    char** names = nullptr;
    int n = 0;
    ASSERT_EQ(UF_MODL_ask_references_of_features(&f, 1, &refs, &names, &n), 0);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(names[0], " Face  f");
    EXPECT_STREQ(names[2], " Trim Face  f");
    UF_free(refs);
    UF_free_string_array(n, names);
  };
  check(flange, thru);
  check_trim(trim);
  ASSERT_EQ(UF_PART_save(), 0);
  // The tags held above die here, so the features must be found again by position.
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  std::vector<tag_t> feats;
  for (tag_t f = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) == 0 && f;) feats.push_back(f);
  // The block, flange, through-curve and trimmed sheet, in the order they were made. The line and
  // the planes do not appear in this cycle, and a refused call that left a feature behind would
  // raise the count.
  ASSERT_EQ(feats.size(), 4u);
  check(feats[1], feats[2]);
  check_trim(feats[3]);
  expect_no_leak();
}

}  // namespace
