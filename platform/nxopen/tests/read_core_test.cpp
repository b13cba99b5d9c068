// The read core of modelling objects: objects listed by type and subtype in pid order
// (components as the assembly tree's part occurrences), through save and open; datum axis
// sizes and boxes; the features of a body; and the readers' legacy questions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct read_core : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void reopen(const std::string& name = "c.prt") {
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path(name).c_str(), &part, &st), 0);
  }
};

// Walks the cursor from a null tag, feeding each returned tag back in until a null tag marks the
// end. Because it returns a value it can hold EXPECT checks but no ASSERT, so a failed call is
// reported and the walk goes on with whatever t holds.
std::vector<tag_t> listing(int type, int subtype) {
  std::vector<tag_t> out;
  tag_t t = 0;
  // The bound ends the walk if the cursor never comes back to null. It also cuts a listing at 100
  // objects, so a test that makes more of one pair must raise it.
  for (int guard = 0; guard < 100; ++guard) {
    EXPECT_EQ(UF_MODL_ask_object(type, subtype, &t), 0) << type << "/" << subtype;
    if (!t) break;
    out.push_back(t);
  }
  return out;
}

// n counts from zero: the loop takes n + 1 steps from a null tag, so n = 0 gives the first object
// of that type.
tag_t nth_object(tag_t part, int type, int n) {
  tag_t t = 0;
  for (int i = 0; i <= n; ++i) EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, type, &t), 0);
  return t;
}

// Copies the text before freeing it, since the returned string belongs to the caller. A null
// handle becomes an empty string.
std::string handle(tag_t t) {
  char* h = UF_TAG_ask_handle_of_tag(t);
  std::string s = h ? h : "";
  UF_free(h);
  return s;
}

TEST_F(read_core, each_pair_lists_its_objects_in_pid_order_after_save_and_open_too) {
  // The modelling pairs the readers list, two objects each, made in a shuffled order.
  const std::vector<std::pair<int, int>> pairs = {
      {2, 0}, {3, 0}, {3, 1}, {5, 0}, {5, 1}, {6, 0}, {6, 2}, {6, 3}, {6, 4}, {8, 0}, {9, 0},
      {9, 1}, {43, 0}, {46, 0}, {46, 1}, {45, 0}, {139, 0}, {139, 3}, {197, 1}, {197, 0}, {196, 0}};
  std::vector<size_t> order;
  // The 21 pairs give 42 slots, and 17 shares no factor with 42, so the steps 0, 17, 34, 9, 26 and
  // so on visit each slot once in a mixed order.
  for (size_t i = 0; i < 2 * pairs.size(); ++i) order.push_back((i * 17) % (2 * pairs.size()));
  // Guards the shuffle: if the table grew to a multiple of 17 pairs, slots would repeat and some
  // objects would never be made.
  ASSERT_EQ(std::set<size_t>(order.begin(), order.end()).size(), order.size());
  std::vector<std::vector<std::string>> made(pairs.size());
  for (size_t k : order) {
    // Slots k and k + 21 fall on the same pair, which is how each pair gets two objects, made some
    // way apart.
    const auto& pr = pairs[k % pairs.size()];
    tag_t t = 0;
    ASSERT_EQ(nxk_make_object(part, pr.first, pr.second, &t), 0) << pr.first << "/" << pr.second;
    // Handles are kept instead of tags because the second pass compares them after the part has
    // been closed and opened.
    made[k % pairs.size()].push_back(handle(t));
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after save and open" : "as made");
    for (size_t i = 0; i < pairs.size(); ++i) {
      std::vector<std::string> got;
      for (tag_t t : listing(pairs[i].first, pairs[i].second)) {
        int type = 0, sub = 0;
        ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
        EXPECT_EQ(type, pairs[i].first);
        EXPECT_EQ(sub, pairs[i].second);
        got.push_back(handle(t));
      }
      // Made in one order, listed in pid order: the handles' pids rise.
      std::vector<std::string> want = made[i];
      // Orders by the number after the last colon, compared as an integer; as text, 10 would sort
      // before 9.
      std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.rfind(':') + 1)) < std::stoi(b.substr(b.rfind(':') + 1));
      });
      EXPECT_EQ(got, want) << pairs[i].first << "/" << pairs[i].second;
    }
    if (pass == 0) reopen();
  }
  // A deleted object drops out; a tag from before it still goes on from its place.
  std::vector<tag_t> points = listing(2, 0);
  ASSERT_EQ(points.size(), 2u);
  ASSERT_EQ(UF_OBJ_delete_object(points[1]), 0);
  EXPECT_EQ(listing(2, 0), (std::vector<tag_t>{points[0]}));
  tag_t t = points[0];
  // With the second point deleted, going on from the first finds nothing more and gives the null
  // tag with status 0, not an error.
  ASSERT_EQ(UF_MODL_ask_object(2, 0, &t), 0);
  EXPECT_EQ(t, 0);
  // A part's tag cannot serve as a place in the listing, so it is refused instead of restarting
  // the walk.
  t = part;
  EXPECT_EQ(UF_MODL_ask_object(2, 0, &t), NXK_ERR_BAD_TAG);
}

TEST_F(read_core, components_list_the_part_occurrences_depth_first) {
  tag_t f = 0;
  const double corner[3] = {0, 0, 0}, o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  // The component part must be on disk before it is added below, as it is named there by its path.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t sub = 0, top = 0, inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(path("sub.prt").c_str(), UF_PART_metric, &sub), 0);
  // Two instances of c.prt in sub.prt, and further down two of sub.prt in top.prt, make 2 + 2 * 2
  // = 6 occurrences from four instances.
  for (const char* n : {"A", "B"})
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sub, path("c.prt").c_str(), "", n, o, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  for (const char* n : {"S", "T"})
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("sub.prt").c_str(), "", n, o, ident, 0, &inst, &st), 0);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> names;
    for (tag_t occ : listing(UF_component_type, 1)) {
      char pn[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
      double oo[3], m[9], tr[4][4];
      ASSERT_EQ(UF_ASSEM_ask_component_data(occ, pn, rs, name, oo, m, tr), 0);
      names.push_back(name);
    }
    // Each sub-assembly is followed at once by its own children. A and B come twice because the
    // occurrences are listed, not the instances stored in sub.prt.
    EXPECT_EQ(names, (std::vector<std::string>{"S", "A", "B", "T", "A", "B"})) << pass;
    if (pass == 0) reopen("top.prt");
  }
  // A part with no instances has no components.
  ASSERT_EQ(UF_PART_set_display_part(UF_PART_ask_part_tag(path("c.prt").c_str())), 0);
  EXPECT_TRUE(listing(UF_component_type, 1).empty());
}

TEST_F(read_core, datum_axes_give_their_size_and_box) {
  // The ends differ by (-3, 4, 0), which gives sqrt(9 + 16) = 5.
  const double a[3] = {1, 2, 3}, b[3] = {-2, 6, 3};  // length 5
  tag_t feature = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(a, b, &feature), 0);
  const tag_t axis = listing(UF_datum_axis_type, 0).at(0);
  // Both the axis object and the feature that made it are accepted, and they give the same length.
  for (tag_t t : {axis, feature}) {
    double size = 0;
    ASSERT_EQ(UF_MODL_ask_daxis_size(t, &size), 0);
    EXPECT_NEAR(size, 5.0, 1e-12);
  }
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(axis, box), 0);
  // Least corner first, then greatest. The ends are mixed, x being least at b and y least at a, so
  // a box that merely copied the two points would fail.
  const double want[6] = {-2, 2, 3, 1, 6, 3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-12) << i;
  tag_t pt = 0;
  ASSERT_EQ(UF_CURVE_create_point(a, &pt), 0);
  // Starts away from zero so that the check after the refused call shows the output was cleared.
  double size = 7;
  EXPECT_EQ(UF_MODL_ask_daxis_size(pt, &size), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(size, 0.0);
}

// Empties a list into a vector and deletes it. The pointer is passed by value, so the caller's
// copy is not reset and must be assigned again before further use.
std::vector<tag_t> items(nx_list_p l) {
  int n = 0;
  EXPECT_EQ(UF_MODL_ask_list_count(l, &n), 0);
  std::vector<tag_t> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(UF_MODL_ask_list_item(l, i, &out[static_cast<size_t>(i)]), 0);
  UF_MODL_delete_list(&l);
  return out;
}

TEST_F(read_core, a_body_gives_its_features_and_the_legacy_questions_answer) {
  // The blocks are 2 long in x and start at 0 and 10, so they do not touch and stay two bodies
  // with one feature apiece.
  const double c1[3] = {0, 0, 0}, c2[3] = {10, 0, 0};
  char* lens[3] = {const_cast<char*>("2"), const_cast<char*>("3"), const_cast<char*>("4")};
  tag_t f1 = 0, f2 = 0, b1 = 0, b2 = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c1, lens, &f1), 0);
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c2, lens, &f2), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f1, &b1), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f2, &b2), 0);
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_feats(b2, &l), 0);
  EXPECT_EQ(items(l), (std::vector<tag_t>{f2}));
  ASSERT_EQ(UF_MODL_ask_body_features(b1, &l), 0);
  EXPECT_EQ(items(l), (std::vector<tag_t>{f1}));
  // A feature's tag is not a body. The refusal also sets the list pointer to null, replacing the
  // stale one left by items().
  EXPECT_EQ(UF_MODL_ask_body_feats(f1, &l), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(l, nullptr);

  int flag = -1, count = -1;
  // With no answer queued the call gives 0 and 6. The queued pair {1, 40} then replaces both
  // outputs in argument order.
  uf6546(&b1, &flag, &count);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(count, 6);
  ASSERT_EQ(nxk_answer("uf6546", {1, 40}), 0);
  uf6546(&b1, &flag, &count);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(count, 40);
  EXPECT_NE(nxk_call_log_text().find("uf6546(#"), std::string::npos);

  int kind = -1, err = -1, one = 1, two = 2;
  // Arguments go by address and the status comes back in the last one. Question 1 gives kind 1 for
  // a body and 0 for a point; question 2 is refused.
  uf6542(&b1, &one, &kind, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(kind, 1);
  const double p[3] = {0, 0, 0};
  tag_t pt = 0;
  ASSERT_EQ(UF_CURVE_create_point(p, &pt), 0);
  uf6542(&pt, &one, &kind, &err);
  EXPECT_EQ(kind, 0);
  uf6542(&b1, &two, &kind, &err);
  EXPECT_EQ(err, NXK_ERR_INVALID_ARG);

  // A plane: its origin and unit normal; a B-surface closed in v only.
  const double n[3] = {0, 3, 4};
  tag_t plane = 0;
  // The normal goes in with length 5 and is read back divided by it: 3 / 5 = 0.6 and 4 / 5 = 0.8.
  ASSERT_EQ(UF_MODL_create_plane(c2, n, &plane), 0);
  double origin[3], normal[3];
  uf5375(&plane, origin, normal);
  EXPECT_EQ(origin[0], 10.0);
  EXPECT_NEAR(normal[1], 0.6, 1e-15);
  EXPECT_NEAR(normal[2], 0.8, 1e-15);
  // A tag that is not a plane gives a zero normal, overwriting the 0.8 from the call before.
  uf5375(&pt, origin, normal);
  EXPECT_EQ(normal[2], 0.0);
  // Knot counts are poles plus order: 2 + 2 in u and 3 + 2 in v.
  const double ku[4] = {0, 0, 1, 1}, kv[5] = {0, 0, 0.5, 1, 1};
  // 2 x 3 poles, u fastest: rows v = 0, 1, 2; row 2 repeats row 0.
  const double poles[24] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1,
                            0, 0, 0, 1, 1, 0, 0, 1};
  tag_t bs = 0;
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_bsurf(2, 3, 2, 2, ku, kv, poles, &bs, &kf, &pf), 0);
  int nu = 0, nv = 0, ou = 0, ov = 0;
  uf5464(&bs, &nu, &nv, &ou, &ov);
  EXPECT_EQ(std::vector<int>({nu, nv, ou, ov}), (std::vector<int>{2, 3, 2, 2}));
  int cu = -5, cv = -5;
  double others[4], gku[4], gkv[5], gp[24];
  uf5441(&bs, &nu, &nv, &ou, &ov, &cu, &cv, others, gku, gkv, gp);
  // In u the two columns start at (0, 0, 0) and (1, 0, 0), so the surface is open; in v the last
  // row equals the first, so it is closed.
  EXPECT_EQ(cu, 0);
  EXPECT_EQ(cv, 1);
  EXPECT_TRUE(std::equal(gku, gku + 4, ku));
  EXPECT_TRUE(std::equal(gkv, gkv + 5, kv));
  EXPECT_TRUE(std::equal(gp, gp + 24, poles));
  // The counts and orders are inputs here and must match the surface. Passing 3 poles in u where
  // it has 2 is reported as -1 in cu.
  const int wrong = 3;
  uf5441(&bs, &wrong, &nv, &ou, &ov, &cu, &cv, others, gku, gkv, gp);
  EXPECT_EQ(cu, -1);
  int result = -1, items_n = -1, flag2 = -1, value = -1, item = 1;
  uf5411(&bs, &result);
  uf5363(&bs, &items_n, &flag2);
  uf5364(&bs, &item, &value);
  EXPECT_EQ(std::vector<int>({result, items_n, flag2, value}), (std::vector<int>{0, 0, 0, 0}));
  // Answers are queued per routine, so both can wait at once: two values for the first call, one
  // for the second.
  ASSERT_EQ(nxk_answer("uf5363", {2, 1}), 0);
  ASSERT_EQ(nxk_answer("uf5364", {7}), 0);
  uf5363(&bs, &items_n, &flag2);
  uf5364(&bs, &item, &value);
  EXPECT_EQ(std::vector<int>({items_n, flag2, value}), (std::vector<int>{2, 1, 7}));
}

TEST_F(read_core, translucency_is_saved_on_the_object_line_only_when_set) {
  const double a[3] = {0, 0, 0};
  tag_t clear = 0, seen = 0;
  ASSERT_EQ(UF_CURVE_create_point(a, &clear), 0);
  ASSERT_EQ(UF_CURVE_create_point(a, &seen), 0);
  ASSERT_EQ(UF_OBJ_set_translucency(seen, 65), 0);
  // The range is 0 to 100. Both refused calls leave 65 in place, as the saved field shows further
  // down.
  EXPECT_EQ(UF_OBJ_set_translucency(seen, 101), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_OBJ_set_translucency(seen, -1), NXK_ERR_INVALID_ARG);
  reopen();
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("c.prt").c_str(), &recs, &fault), 0) << fault;
  std::vector<std::string> last_fields;
  for (const nxk_prt_record& r : recs)
    if (r.kind == "O") last_fields.push_back(r.fields.back());
  ASSERT_EQ(last_fields.size(), 2u);
  // A prefix test: rfind from position 0 can match only at the start of the field. With no
  // translucency the name is the last field.
  EXPECT_EQ(last_fields[0].rfind("name=", 0), 0u);  // no tr= when 0
  EXPECT_EQ(last_fields[1], "tr=65");
  const std::vector<tag_t> points = listing(2, 0);
  int tr = -1;
  ASSERT_EQ(UF_OBJ_ask_translucency(points[0], &tr), 0);
  EXPECT_EQ(tr, 0);
  ASSERT_EQ(UF_OBJ_ask_translucency(points[1], &tr), 0);
  EXPECT_EQ(tr, 65);
  // A value out of range or a stray word is refused with its line.
  const std::string text = read(path("c.prt"));
  // An explicit tr=0 is refused too, since zero is written by leaving the field out.
  for (const char* bad : {" tr=0\n", " tr=101\n", " tr=5 x\n", " xx=5\n"}) {
    std::string broken = text;
    const size_t at = broken.find(" tr=65\n");
    ASSERT_NE(at, std::string::npos);
    // The 7 characters replaced include the line end, which every bad text supplies again, so the
    // lines after it keep their places.
    broken.replace(at, 7, bad);
    EXPECT_EQ(nxk_read_part_text(broken, &recs, &fault), NXK_ERR_BAD_PART_FILE) << bad;
    EXPECT_NE(fault.find("line"), std::string::npos) << fault;
  }
}

TEST_F(read_core, a_saved_part_answers_the_read_core) {
  // A block's facet model with a face id per facet, a translucent face with a reference.
  const std::string file = path("fixture.prt");
  // Works on a copy, because the test saves the part; the original stays as the reference for the
  // byte comparison at the end.
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/read_core.prt", file);
  tag_t p = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &p, &st), 0);
  const tag_t model = nth_object(p, UF_faceted_model_type, 0);
  const tag_t body = listing(UF_solid_type, 0).at(0);
  int faces = 0, n = 0;
  ASSERT_EQ(UF_FACET_ask_num_faces(model, &faces), 0);
  EXPECT_EQ(faces, 6);
  for (int id = 0; id < 6; ++id) {
    ASSERT_EQ(UF_FACET_ask_num_facets_in_face(model, id, &n), 0);
    EXPECT_EQ(n, 2) << id;
  }
  tag_t solid = 0;
  ASSERT_EQ(UF_FACET_ask_solid_of_model(model, &solid), 0);
  EXPECT_EQ(solid, body);
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
  tag_t third = 0;
  // List items count from 0, so item 2 is the third face, and its face id is also 2: ids follow
  // the order of the body's face list.
  ASSERT_EQ(UF_MODL_ask_list_item(l, 2, &third), 0);
  UF_MODL_delete_list(&l);
  int id = -1;
  ASSERT_EQ(UF_FACET_ask_face_id_of_solid_face(model, third, &id), 0);
  EXPECT_EQ(id, 2);
  // The named face "TOP" is translucent and holds a reference.
  tag_t top = 0;
  ASSERT_EQ(UF_OBJ_cycle_by_name("TOP", &top), 0);
  int tr = 0;
  ASSERT_EQ(UF_OBJ_ask_translucency(top, &tr), 0);
  EXPECT_EQ(tr, 40);
  nx_attr_info info;
  int found = 0;
  ASSERT_EQ(UF_ATTR_get_user_attribute(top, "REF", -3, &info, &found), 0);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(info.type, UF_ATTR_reference);
  // The reference is read back as its stored text, not as a value worked out from it.
  EXPECT_STREQ(info.string, "<W!4@REF>");
  UF_ATTR_free_user_attribute_info_strings(&info);
  // Saved again, the same bytes.
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(file), read(std::string(CAD_TESTDATA_DIR) + "/nx/read_core.prt"));
}

}  // namespace
