// Relatives of features: instance sets and their instances, mirror sets and set members,
// datum reads, alive successors of retired faces and edges, a curve as one array, the mirror
// map, an object occurrence's part occurrence and the type-name file.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using v3 = std::array<double, 3>;

// Common ground for the tests below, including the derived fixtures for mirror sets, saved sets
// and boolean tools: a new metric part with two filler objects, makers for blocks and holes, and
// helpers that copy what a routine returns and release it at once. The tests get plain vectors and
// strings to compare, so little is left for them to free.
struct relatives : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // Fillers: pids differ from positions.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_EQ(UF_MODL_create_plane(o, z, &e), 0);
  }
  tag_t block(v3 c, const char* a, const char* b, const char* h) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(h)};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    return f;
  }
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  // Copies the tags and deletes the list, so a list may be drained once; the caller's pointer is
  // stale afterwards.
  static std::vector<tag_t> drain(nx_list_p l) {
    int n = 0;
    EXPECT_EQ(UF_MODL_ask_list_count(l, &n), 0);
    std::vector<tag_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(l, i, &out[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&l);
    return out;
  }
  static nx_list_p list_of(const std::vector<tag_t>& tags) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&l), 0);
    for (tag_t t : tags) UF_MODL_put_list_item(l, t);
    return l;
  }
  // Takes over an array returned by a routine: the tags are copied and the memory released. An
  // empty answer of a null pointer with n = 0 works too, as the range is then empty.
  static std::vector<tag_t> taken(tag_t* v, int n) {
    std::vector<tag_t> out(v, v + n);
    UF_free(v);
    return out;
  }
  static std::string name_of(tag_t f) {
    char* s = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_name(f, &s), 0);
    std::string out = s ? s : "";
    UF_free(s);
    return out;
  }
  static std::string type_of(tag_t f) {
    char* s = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_type(f, &s), 0);
    std::string out = s ? s : "";
    UF_free(s);
    return out;
  }
  // The top face (outward normal +Z) of a body.
  tag_t top_face(tag_t body) {
    // Multiplying by norm_dir turns the stored direction outward, so a bottom face stored with an
    // upward direction gives -1 and isn't taken. The result is 0 for a body without such a face.
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    tag_t found = 0;
    for (tag_t f : drain(faces)) {
      int type = 0, norm_dir = 0;
      double pt[3], dir[3], box[6], r = 0, rd = 0;
      UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &norm_dir);
      if (type == 22 && norm_dir * dir[2] > 0.999) found = f;
    }
    return found;
  }
  tag_t hole_on(tag_t body, v3 at) {
    // The point must lie on the body's top face, which is looked up anew on each call. With 0 as
    // the through face the hole is blind, 5 deep.
    const double down[3] = {0, 0, -1};
    tag_t hole = 0;
    EXPECT_EQ(UF_MODL_create_simple_hole(at.data(), down, "4", "5", "118", top_face(body), 0, &hole), 0);
    return hole;
  }
  void write_file(const std::string& file, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be opened right after. Binary mode keeps the line ends as given.
    std::ofstream(file, std::ios::binary) << text;
  }
  // Saves the work part as `name`, opens it again and saves it once more: both texts.
  std::pair<std::string, std::string> round_trip(const std::string& name) {
    // All parts are closed in between, so every tag a test held before the call is dead
    // afterwards; only part is set again, to the reopened one. Tests look their objects up anew by
    // type or role. The two texts are equal when reading the file lost nothing that saving writes.
    EXPECT_EQ(UF_PART_save_as(path(name).c_str()), 0);
    const std::string first = read(path(name));
    EXPECT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(path(name).c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    EXPECT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
    return {first, read(path("again.prt"))};
  }
};

// ---- instance sets ----

TEST_F(relatives, an_instance_set_answers_its_instances_their_masters_and_names) {
  const tag_t blk = block({0, 0, 0}, "60", "40", "20");
  const tag_t b = body_of(blk);
  const tag_t h1 = hole_on(b, {15, 10, 20}), h2 = hole_on(b, {45, 10, 20});
  nx_list_p l = list_of({h1, h2});
  tag_t lin = 0;
  // Two positions along X at distance 5 and three along Y at distance 6 give six places for each
  // listed hole, hence twelve instances for the two holes.
  ASSERT_EQ(UF_MODL_create_linear_iset(0, "2", "5", "3", "6", l, &lin), 0);
  UF_MODL_delete_list(&l);
  nx_list_p instances = nullptr;
  ASSERT_EQ(UF_MODL_ask_instance(lin, &instances), 0);
  const std::vector<tag_t> inst = drain(instances);
  // 2 x 3 positions per listed feature, the first feature's first.
  ASSERT_EQ(inst.size(), 12u);
  const std::string set_name = name_of(lin);
  for (size_t i = 0; i < inst.size(); ++i) {
    SCOPED_TRACE(i);
    tag_t master = 0, set = 0;
    ASSERT_EQ(UF_MODL_ask_master(inst[i], &master), 0);
    ASSERT_EQ(UF_MODL_ask_instance_iset(inst[i], &set), 0);
    // The instances are grouped by master: 0 to 5 copy the first hole, 6 to 11 the second.
    EXPECT_EQ(master, i < 6 ? h1 : h2);
    EXPECT_EQ(set, lin);
    EXPECT_EQ(type_of(inst[i]), "INSTANCE");
    // The name ends in "/" and the master's name; what is before it is the instance's own.
    const std::string name = name_of(inst[i]), mname = name_of(master);
    // The name must be longer than the slash and the master's name together, so that something of
    // the instance's own stands before them.
    ASSERT_GT(name.size(), mname.size() + 1);
    EXPECT_EQ(name.substr(name.size() - mname.size() - 1), "/" + mname);
    // The index in the name starts again for each master: i = 7 is the second hole's instance 1,
    // so its name begins with "INSTANCE[1](".
    EXPECT_EQ(name.rfind("INSTANCE[" + std::to_string(i % 6) + "](", 0), 0u) << name;
  }
  EXPECT_EQ(name_of(inst[0]).find("INSTANCE[0]"), 0u);
  // Members of the set, the set of a member, the set as the instances' parent.
  int n = 0;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_MODL_ask_all_members_of_set(lin, &members, &n), 0);
  EXPECT_EQ(taken(members, n), inst);
  tag_t* sets = nullptr;
  ASSERT_EQ(UF_MODL_ask_sets_of_member(inst[7], &sets, &n), 0);
  EXPECT_EQ(taken(sets, n), std::vector<tag_t>{lin});
  // A hole that serves as master is not a member of the set. That is an empty answer with status
  // 0, not an error, and no array is allocated.
  ASSERT_EQ(UF_MODL_ask_sets_of_member(h1, &sets, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(sets, nullptr);
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_relatives(inst[3], &np, &parents, &nc, &children), 0);
  EXPECT_EQ(taken(parents, np), std::vector<tag_t>{lin});
  // The children aren't compared, but the array still belongs to the caller and is released.
  UF_free(children);
  // Suppressing the set reaches its instances.
  nx_list_p s = list_of({lin});
  ASSERT_EQ(UF_MODL_suppress_feature(s), 0);
  UF_MODL_delete_list(&s);
  int sup = 0;
  // The last instance is asked, one that copies the second hole, to show that suppression goes
  // past the first master's group.
  ASSERT_EQ(UF_MODL_ask_suppress_feature(inst[11], &sup), 0);
  EXPECT_EQ(sup, 1);

  // Questions on the wrong kind of feature, a bad tag.
  tag_t out = 7;
  // Each of these tags is a live object of another kind than the question needs, and the 7 in out
  // must be replaced by 0. The last one, 123, is no tag at all and gets a different error.
  EXPECT_EQ(UF_MODL_ask_master(h1, &out), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(UF_MODL_ask_instance_iset(lin, &out), NXK_ERR_WRONG_TYPE);
  nx_list_p none = nullptr;
  EXPECT_EQ(UF_MODL_ask_instance(h1, &none), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(UF_MODL_ask_all_members_of_set(h1, &members, &n), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_MODL_ask_master(b, &out), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_MODL_ask_master(123, &out), NXK_ERR_BAD_TAG);
}

TEST_F(relatives, an_instance_set_reads_back_and_takes_its_instances_when_deleted) {
  const tag_t b = body_of(block({0, 0, 0}, "60", "40", "20"));
  const tag_t h1 = hole_on(b, {15, 10, 20}), h2 = hole_on(b, {45, 10, 20});
  nx_list_p l = list_of({h1, h2});
  const double axis_at[3] = {30, 20, 0}, up[3] = {0, 0, 1};
  tag_t circ = 0;
  // Three positions 120 degrees apart about a vertical axis through (30, 20), for two holes, make
  // six instances.
  ASSERT_EQ(UF_MODL_create_circular_iset(0, axis_at, up, "3", "120", l, &circ), 0);
  UF_MODL_delete_list(&l);
  // An instance set too large is refused whole.
  l = list_of({h1, h2});
  tag_t big = 0;
  // 100 x 60 positions for two holes would be 12000 instances. The call must refuse before making
  // any of them and leave the tag at 0.
  EXPECT_EQ(UF_MODL_create_linear_iset(0, "100", "1", "60", "1", l, &big), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(big, 0);
  UF_MODL_delete_list(&l);
  auto instances = [&](tag_t set) {
    nx_list_p got = nullptr;
    EXPECT_EQ(UF_MODL_ask_instance(set, &got), 0);
    return drain(got);
  };
  auto names = [&](const std::vector<tag_t>& v) {
    std::vector<std::string> out;
    for (tag_t t : v) out.push_back(name_of(t));
    return out;
  };
  std::vector<tag_t> inst = instances(circ);
  ASSERT_EQ(inst.size(), 6u);
  // Names are kept for the comparison because the tags end with the round trip.
  const std::vector<std::string> before = names(inst);
  // Saved and opened again: the same file, the same instances and names.
  {
    const auto [first, second] = round_trip("iset.prt");
    EXPECT_EQ(first, second);
  }
  tag_t again = 0, f = 0;
  while (!UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) && f)
    if (type_of(f) == "CIRCULAR_ISET") again = f;
  ASSERT_NE(again, 0);
  inst = instances(again);
  EXPECT_EQ(names(inst), before);
  tag_t master = 0;
  // With three instances per hole, index 4 belongs to the second one. Its master has to be found
  // again in the reopened part, as a hole and not as another instance.
  ASSERT_EQ(UF_MODL_ask_master(inst[4], &master), 0);
  EXPECT_EQ(type_of(master), "SIMPLE HOLE");
  // Deleting the set takes its instances, the masters stay.
  nx_list_p d = list_of({again});
  ASSERT_EQ(UF_MODL_delete_feature(d), 0);
  UF_MODL_delete_list(&d);
  // Status 2 is what the deleted instances report and 3 what a live object does. The master has to
  // outlive its copies.
  for (tag_t t : inst) EXPECT_EQ(UF_OBJ_ask_status(t), 2);
  EXPECT_EQ(UF_OBJ_ask_status(master), 3);
  const auto [first, second] = round_trip("iset2.prt");
  EXPECT_EQ(first, second);
  // The saved text must hold no feature record of this kind after the delete; the leading and
  // trailing spaces keep the number from matching inside a longer one.
  EXPECT_EQ(first.find(" FEATURE 2 62 "), std::string::npos);
}

// An instance's copy has its master's faces (the body keeps its shape): each instance of a
// hole placed on the top face gives that face, and the face lists the instances after the
// block and the hole; another face of the block lists only the block.
TEST_F(relatives, an_instance_gives_the_faces_of_its_master) {
  const tag_t blk = block({0, 0, 0}, "60", "40", "20");
  const tag_t b = body_of(blk);
  const tag_t top = top_face(b);
  const tag_t h1 = hole_on(b, {15, 10, 20});
  nx_list_p l = list_of({h1});
  const double axis_at[3] = {30, 20, 0}, up[3] = {0, 0, 1};
  tag_t circ = 0;
  ASSERT_EQ(UF_MODL_create_circular_iset(0, axis_at, up, "3", "120", l, &circ), 0);
  UF_MODL_delete_list(&l);
  nx_list_p got = nullptr;
  ASSERT_EQ(UF_MODL_ask_instance(circ, &got), 0);
  const std::vector<tag_t> inst = drain(got);
  ASSERT_EQ(inst.size(), 3u);
  for (tag_t i : inst) {
    nx_list_p faces = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_faces(i, &faces), 0);
    // The instances report the very tag of the top face, not a copied face.
    EXPECT_EQ(drain(faces), std::vector<tag_t>{top});
  }
  ASSERT_EQ(UF_MODL_ask_face_feats(top, &got), 0);
  // The face lists its features in the order they were made: the block that created it, the hole,
  // then the instances in the set's own order.
  EXPECT_EQ(drain(got), (std::vector<tag_t>{blk, h1, inst[0], inst[1], inst[2]}));
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(b, &faces), 0);
  tag_t side = 0;
  for (tag_t f : drain(faces))
    if (f != top) side = f;
  ASSERT_NE(side, 0);
  ASSERT_EQ(UF_MODL_ask_face_feats(side, &got), 0);
  EXPECT_EQ(drain(got), std::vector<tag_t>{blk});
}

// A SKETCH feature of a fixture file holds its sketch as its object and reads back as
// written; one naming no sketch, or holding more, is refused.
TEST_F(relatives, a_sketch_feature_of_a_file_gives_its_sketch) {
  // Builds a small part file with a line (pid 1), a sketch (pid 2) and a feature (pid 3). The two
  // arguments complete the feature's record: first the count and pids of its references, then the
  // count and values of its reals. "1 2" and "0" thus mean one reference, to the sketch, and no
  // reals.
  auto text = [](const std::string& object, const std::string& feature) {
    return std::string("NXKPRT 1\nPART 1 0.0254 0.5 5\nLAYERS 1 0\nDEFAULTS 1 0 0\n"
                       "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
                       "O 1 3 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\nG 1 LINE 0 0 6 0 0 0 20 0 0\n"
                       "O 2 134 1 lay=1 col=1 font=0 wid=0 blank=0 name=2\"S1\"\n"
                       "G 2 SKETCH 0 1 1 9 1 0 0 0 1 0 0 0 0\n"
                       "O 3 205 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\nG 3 FEATURE 2 489 1 ") +
           object + " " + feature + "\nEND\n";
  };
  write_file(path("sk.prt"), text("1 2", "0"));
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("sk.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  tag_t f = 0, sketch = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f), 0);
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &sketch), 0);
  EXPECT_EQ(type_of(f), "SKETCH");
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
  // The feature hands out the sketch itself as its object.
  EXPECT_EQ(taken(objs, n), std::vector<tag_t>{sketch});
  {
    const auto [first, second] = round_trip("sk2.prt");
    EXPECT_EQ(first, second);
  }
  struct bad {
    const char* object;
    const char* feature;
    // The rows break one rule each: "1 1" refers to the line instead of the sketch, "1 4" adds a
    // real, and "2 2 1" adds the line as a second reference.
    const char* fault;
  } bads[] = {{"1 1", "0", "names no sketch"}, {"1 2", "1 4", "holds its sketch alone"},
              {"2 2 1", "0", "holds its sketch alone"}};
  for (const bad& b : bads) {
    SCOPED_TRACE(b.fault);
    write_file(path("bad.prt"), text(b.object, b.feature));
    std::vector<nxk_prt_record> recs;
    std::string fault;
    tag_t got = 0;
    EXPECT_EQ(UF_PART_open(path("bad.prt").c_str(), &got, &st), NXK_ERR_BAD_PART_FILE);
    UF_PART_free_load_status(&st);
    // Opening the part tells no more than that the file is bad. The reader is called directly to
    // get the fault text, which shows that the file was refused for the intended reason.
    nxk_read_part_file(path("bad.prt").c_str(), &recs, &fault);
    EXPECT_NE(fault.find(b.fault), std::string::npos) << fault;
  }
}

// ---- mirror sets and sets ----

struct mirror_fixture : relatives {
  // The mirror plane stands at x = 40, so x becomes 80 - x and the block at 0..10 maps to 70..80,
  // just where the first member is. The second member, 90..95 with side 5, is no mirror image of
  // it: the set records the members it is given without comparing shapes.
  tag_t dplane = 0, plane_obj = 0, a = 0, m1 = 0, m2 = 0, set = 0;
  void SetUp() override {
    relatives::SetUp();
    const double at[3] = {40, 0, 0}, n[3] = {1, 0, 0};
    ASSERT_EQ(UF_MODL_create_fixed_dplane(at, n, &dplane), 0);
    int count = 0;
    tag_t* objs = nullptr;
    // The set wants the plane object, not the datum feature that owns it, so the object is fetched
    // from the feature first.
    ASSERT_EQ(UF_MODL_ask_feat_object(dplane, &count, &objs), 0);
    ASSERT_EQ(count, 1);
    plane_obj = objs[0];
    UF_free(objs);
    a = block({0, 0, 0}, "10", "10", "10");
    m1 = block({70, 0, 0}, "10", "10", "10");
    m2 = block({90, 0, 0}, "5", "5", "5");
    const tag_t members[2] = {m1, m2};
    ASSERT_EQ(nxk_make_mirror_set(part, plane_obj, &a, 1, members, 2, &set), 0);
  }
};

TEST_F(mirror_fixture, a_mirror_set_answers_its_parents_members_and_plane) {
  EXPECT_EQ(type_of(set), "MIRROR_SET");
  int n = 0;
  tag_t* v = nullptr;
  ASSERT_EQ(UF_MODL_ask_features_of_mirror_set(set, &v, &n), 0);
  EXPECT_EQ(taken(v, n), std::vector<tag_t>{a});
  ASSERT_EQ(UF_MODL_ask_all_members_of_set(set, &v, &n), 0);
  EXPECT_EQ(taken(v, n), (std::vector<tag_t>{m1, m2}));
  ASSERT_EQ(UF_MODL_ask_sets_of_member(m2, &v, &n), 0);
  EXPECT_EQ(taken(v, n), std::vector<tag_t>{set});
  // The mirrored feature is an input of the set and not one of its members, so no set is listed
  // for it.
  ASSERT_EQ(UF_MODL_ask_sets_of_member(a, &v, &n), 0);
  EXPECT_EQ(n, 0);
  // The plane, its feature, and that feature's plane as the readers walk them.
  tag_t plane = 0, feature = 0;
  ASSERT_EQ(UF_MODL_ask_plane_of_mirror_set(set, &plane), 0);
  EXPECT_EQ(plane, plane_obj);
  // The way back from the plane leads to the feature that created it, so a reader can go from set
  // to plane to datum feature.
  ASSERT_EQ(UF_MODL_ask_object_feat(plane, &feature), 0);
  EXPECT_EQ(feature, dplane);
  EXPECT_EQ(type_of(feature), "DATUM_PLANE");
  // A feature set's members are its features; it is one of each member's sets.
  tag_t fs = 0;
  // The members are given out of creation order on purpose: the answer below must keep the order
  // of this array.
  const tag_t held[2] = {m2, a};
  ASSERT_EQ(nxk_make_feature_set(part, held, 2, &fs), 0);
  ASSERT_EQ(UF_MODL_ask_all_members_of_set(fs, &v, &n), 0);
  EXPECT_EQ(taken(v, n), (std::vector<tag_t>{m2, a}));
  ASSERT_EQ(UF_MODL_ask_sets_of_member(m2, &v, &n), 0);
  // A feature can belong to several sets at once; the older set comes first.
  EXPECT_EQ(taken(v, n), (std::vector<tag_t>{set, fs}));
  // Wrong kinds and fixtures refused.
  EXPECT_EQ(UF_MODL_ask_features_of_mirror_set(a, &v, &n), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(UF_MODL_ask_plane_of_mirror_set(fs, &plane), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(plane, 0);
  tag_t bad = 0;
  const tag_t twice[2] = {m1, m1};
  // A body in place of the plane, the same member twice, and a plane object in place of a feature:
  // each is refused, and bad stays 0 through all three.
  EXPECT_EQ(nxk_make_mirror_set(part, body_of(a), &a, 1, &m1, 1, &bad), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_mirror_set(part, plane_obj, &a, 1, twice, 2, &bad), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_mirror_set(part, plane_obj, &plane_obj, 1, &m1, 1, &bad), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(bad, 0);
}

TEST_F(mirror_fixture, a_mirror_set_saves_what_is_left_of_it) {
  {
    const auto [first, second] = round_trip("mirror.prt");
    EXPECT_EQ(first, second);
  }
  // Opened again: a member and the plane deleted, the rest saved and read back.
  tag_t s = 0, f = 0, member = 0, plane = 0;
  // The round trip gave every object a new tag, so the set is found again by its type.
  while (!UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) && f)
    if (type_of(f) == "MIRROR_SET") s = f;
  ASSERT_NE(s, 0);
  int n = 0;
  tag_t* v = nullptr;
  ASSERT_EQ(UF_MODL_ask_all_members_of_set(s, &v, &n), 0);
  const std::vector<tag_t> members = taken(v, n);
  ASSERT_EQ(members.size(), 2u);
  member = members[0];
  ASSERT_EQ(UF_MODL_ask_plane_of_mirror_set(s, &plane), 0);
  nx_list_p d = list_of({member});
  ASSERT_EQ(UF_MODL_delete_feature(d), 0);
  UF_MODL_delete_list(&d);
  // The plane object is deleted directly while its set lives on, which leaves the set with a
  // reference to something gone.
  ASSERT_EQ(UF_OBJ_delete_object(plane), 0);
  // The set is still of the right kind, so the error says that the plane is no longer alive, not
  // that the type is wrong.
  EXPECT_EQ(UF_MODL_ask_plane_of_mirror_set(s, &plane), NXK_ERR_NOT_ALIVE);
  const auto [first, second] = round_trip("mirror2.prt");
  EXPECT_EQ(first, second);
  // Both are reset, f because the cycle starts from 0 and s so that a set from before the round
  // trip can't be mistaken for the new one.
  f = s = 0;
  while (!UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) && f)
    if (type_of(f) == "MIRROR_SET") s = f;
  ASSERT_EQ(UF_MODL_ask_features_of_mirror_set(s, &v, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(type_of(v[0]), "BLOCK");
  UF_free(v);
  ASSERT_EQ(UF_MODL_ask_all_members_of_set(s, &v, &n), 0);
  // One of the two members was deleted, and the file keeps the other. The missing plane also
  // survives the saving: the question below still says that it is not alive, so the loss is
  // recorded and not forgotten.
  EXPECT_EQ(n, 1);
  UF_free(v);
  EXPECT_EQ(UF_MODL_ask_plane_of_mirror_set(s, &plane), NXK_ERR_NOT_ALIVE);
}

// The text of a part holding a mirror set and an instance set, with the lines of the two.
struct set_files : relatives {
  // The good file as saved by SetUp. Tests change copies of it, so the offsets found in it stay
  // valid from one case to the next.
  std::string text;
  void SetUp() override {
    relatives::SetUp();
    const double at[3] = {40, 0, 0}, n[3] = {1, 0, 0};
    tag_t dp = 0;
    ASSERT_EQ(UF_MODL_create_fixed_dplane(at, n, &dp), 0);
    int count = 0;
    tag_t* objs = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_object(dp, &count, &objs), 0);
    const tag_t plane = objs[0];
    UF_free(objs);
    const tag_t blk = block({0, 0, 0}, "60", "40", "20");
    const tag_t hole = hole_on(body_of(blk), {15, 10, 20});
    nx_list_p l = list_of({hole});
    const double up[3] = {0, 0, 1};
    tag_t circ = 0, ms = 0;
    // One hole in two positions, 180 degrees apart, gives two instance records. The point of the
    // datum plane serves again as the point on the axis.
    ASSERT_EQ(UF_MODL_create_circular_iset(0, at, up, "2", "180", l, &circ), 0);
    UF_MODL_delete_list(&l);
    // The hole is the mirrored feature and the block the member. The geometry makes no sense as a
    // mirror, but the test needs just the record and its references.
    ASSERT_EQ(nxk_make_mirror_set(part, plane, &hole, 1, &blk, 1, &ms), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    text = read(path("p.prt"));
  }
  // The G line of the first feature whose kind is `kind`.
  std::pair<size_t, std::string> line_of(int kind) {
    // The spaces around the kind keep 6 from matching 62. The walk goes line by line and gives the
    // offset together with the line, so that a caller can replace it in place; it counts on the
    // text ending in a newline. Without a match the line is empty, which the test checks before
    // using it.
    const std::string key = " FEATURE 2 " + std::to_string(kind) + " ";
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      if (line.rfind("G ", 0) == 0 && line.find(key) != std::string::npos) return {at, line};
      at = end + 1;
    }
    return {std::string::npos, ""};
  }
  // The words of a line.
  static std::vector<std::string> words(const std::string& line) {
    // Splits at single spaces and keeps empty words, so positions stay true to the file. Taking
    // the smaller of the next space and the size lets the last word end the loop: for "G 3 X" at
    // goes 0, 2, 4, then 6, which is past the size 5.
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= line.size()) {
      const size_t end = std::min(line.find(' ', at), line.size());
      out.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  static std::string joined(const std::vector<std::string>& w) {
    // Puts a line back together after one word was changed. For lines that begin with a word, as
    // these do, it undoes words() exactly.
    std::string out;
    for (const std::string& s : w) out += (out.empty() ? "" : " ") + s;
    return out;
  }
};

TEST_F(set_files, a_saved_set_reads_back_identically_and_a_bad_reference_is_refused) {
  {
    nx_load_status st;
    ASSERT_EQ(UF_PART_close_all(), 0);
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    ASSERT_EQ(UF_PART_save_as(path("q.prt").c_str()), 0);
    // The unchanged file has to open and save identically first; otherwise the refusals below
    // would prove nothing about the changed word.
    EXPECT_EQ(read(path("q.prt")), text);
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  // G <pid> FEATURE 2 <kind> <objects> <n refs> <refs...> <n reals> <reals...>
  const auto [inst_at, inst] = line_of(NXK_FEATURE_INSTANCE);
  const auto [mirror_at, mirror] = line_of(NXK_FEATURE_MIRROR_SET);
  ASSERT_FALSE(inst.empty());
  ASSERT_FALSE(mirror.empty());
  // Counted from 0, word 6 is the number of references and 7 the first one. The instance has its
  // set at 7, its master at 8 and its reals at 10 to 12. The mirror set has plane, parent and
  // member at 7 to 9, then the plane flag at 11 and the parent count at 12.
  const std::vector<std::string> iw = words(inst), mw = words(mirror);
  // Instance: refs set, master; reals index, 1, 1. Mirror: refs plane, parent, member.
  ASSERT_EQ(iw.size(), 13u) << inst;
  ASSERT_EQ(mw.size(), 13u) << mirror;
  // The first object line of the file belongs to the filler expression, and its second word is the
  // pid. It gives the rows a pid that exists but is of the wrong kind.
  const std::string expression_pid = [&] {
    const size_t at = text.find("O ");
    return words(text.substr(at, text.find('\n', at) - at))[1];
  }();
  // The words come in by value, so each row changes its own copy and differs from the good line in
  // one word.
  auto with = [](std::vector<std::string> w, size_t i, const std::string& v) {
    w[i] = v;
    return w;
  };
  struct bad_row {
    const char* what;
    size_t at;
    std::string line, replacement;
  };
  // Each replacement leaves the line well formed and breaks its meaning. In the last but one, a
  // parent count of 3 can't fit, as the three references are the plane, one parent and one member.
  const std::vector<bad_row> rows = {
      {"an instance's set is a hole", inst_at, inst, joined(with(iw, 7, iw[8]))},
      {"an instance's master is an expression", inst_at, inst, joined(with(iw, 8, expression_pid))},
      {"an instance flag that is not 0 or 1", inst_at, inst, joined(with(iw, 11, "2"))},
      {"an instance whose flags miss an input", inst_at, inst, joined(with(iw, 12, "0"))},
      {"a mirror plane that is a feature", mirror_at, mirror, joined(with(mw, 7, mw[8]))},
      {"a mirror feature that is an expression", mirror_at, mirror, joined(with(mw, 9, expression_pid))},
      {"a mirror parent count past its inputs", mirror_at, mirror, joined(with(mw, 12, "3"))},
      {"a mirror plane flag that is not 0 or 1", mirror_at, mirror, joined(with(mw, 11, "2"))},
  };
  for (const bad_row& r : rows) {
    std::string broken = text;
    broken.replace(r.at, r.line.size(), r.replacement);
    write_file(path("bad.prt"), broken);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(path("bad.prt").c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE) << r.what;
    // The fault must name the line, and opening the same file as a part must refuse it too and
    // clear the tag.
    EXPECT_NE(fault.find("line "), std::string::npos) << r.what << ": " << fault;
    tag_t none = 7;
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(path("bad.prt").c_str(), &none, &st), NXK_ERR_BAD_PART_FILE) << r.what;
    EXPECT_EQ(none, 0) << r.what;
  }
}

TEST_F(relatives, committed_fixtures_of_the_new_kinds_read_as_written) {
  for (const char* name : {"instance_sets.prt", "mirror_set.prt", "suppressed_boolean.prt", "extract_face.prt"}) {
    SCOPED_TRACE(name);
    const std::string seed = read(std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/" + name);
    // An unreadable file might come back as empty text; checking here reports that clearly instead
    // of failing later in the open.
    ASSERT_FALSE(seed.empty());
    write_file(path(name), seed);
    tag_t p = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path(name).c_str(), &p, &st), 0);
    ASSERT_EQ(UF_PART_save_as(path("out.prt").c_str()), 0);
    // The files are compared byte for byte, so a change in the order or format of what is saved
    // shows up here even if everything still loads.
    EXPECT_EQ(read(path("out.prt")), seed);
    ASSERT_EQ(UF_PART_close(p, 1, 1), 0);
  }
}

// ---- datums ----

TEST_F(relatives, datum_planes_planes_and_datum_csys_components_read_back) {
  // The normal (0, 3, 4) has length 5, so the read must give (0, 0.6, 0.8).
  const double at[3] = {1, 2, 3}, n[3] = {0, 3, 4};
  tag_t dp = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(at, n, &dp), 0);
  int count = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(dp, &count, &objs), 0);
  const tag_t dobj = objs[0];
  UF_free(objs);
  tag_t plane = 0;
  const double pat[3] = {5, 0, 0}, pn[3] = {0, 0, -2};
  ASSERT_EQ(UF_MODL_create_plane(pat, pn, &plane), 0);
  // The feature or its plane: the point and the unit normal; texts "0".
  for (tag_t t : {dp, dobj}) {
    double o[3], nn[3];
    char *offset = nullptr, *angle = nullptr;
    ASSERT_EQ(UF_MODL_ask_datum_plane_parms(t, o, nn, &offset, &angle), 0);
    EXPECT_EQ(v3({o[0], o[1], o[2]}), v3({1, 2, 3}));
    EXPECT_NEAR(nn[1], 0.6, 1e-15);
    EXPECT_NEAR(nn[2], 0.8, 1e-15);
    EXPECT_STREQ(offset, "0");
    EXPECT_STREQ(angle, "0");
    UF_free(offset);
    UF_free(angle);
  }
  double o[3], nn[3];
  ASSERT_EQ(UF_MODL_ask_plane(plane, o, nn), 0);
  EXPECT_EQ(v3({o[0], o[1], o[2]}), v3({5, 0, 0}));
  EXPECT_EQ(v3({nn[0], nn[1], nn[2]}), v3({0, 0, -1}));
  // Asking for a plane works for the datum's plane object too, but not for its feature, as the
  // refusal below shows.
  ASSERT_EQ(UF_MODL_ask_plane(dobj, o, nn), 0);
  EXPECT_EQ(v3({o[0], o[1], o[2]}), v3({1, 2, 3}));
  // Wrong kinds: a plane is no datum plane, a feature no plane, a block neither.
  char *offset = nullptr, *angle = nullptr;
  const tag_t blk = block({0, 0, 0}, "1", "1", "1");
  EXPECT_EQ(UF_MODL_ask_datum_plane_parms(plane, o, nn, &offset, &angle), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_MODL_ask_datum_plane_parms(blk, o, nn, &offset, &angle), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(offset, nullptr);
  EXPECT_EQ(UF_MODL_ask_plane(dp, o, nn), NXK_ERR_WRONG_TYPE);
  // The 0 replaces the x value 1 left by the last good read, so a refused call clears the point.
  EXPECT_EQ(o[0], 0.0);
  EXPECT_EQ(UF_MODL_ask_plane(body_of(blk), o, nn), NXK_ERR_WRONG_TYPE);
  tag_t prom = 7;
  EXPECT_EQ(UF_MODL_ask_prom_feat_of_solid(body_of(blk), &prom), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(prom, 0);

  // A datum csys: its objects by role.
  using namespace NXOpen;
  Part* display = Session::GetSession()->Parts()->Display();
  Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
  Matrix3x3 m;
  // X is (0, 1, 0) and Y is (-1, 0, 0), a quarter turn about Z. Their cross product (0, 0, 1) is
  // the third axis expected further down.
  m.Xx = 0, m.Xy = 1, m.Xz = 0;
  m.Yx = -1, m.Yy = 0, m.Yz = 0;
  CartesianCoordinateSystem* cs = display->CoordinateSystems()->CreateCoordinateSystem(Point3d(10, 0, 0), m, false);
  b->SetCsys(cs);
  NXObject* made = b->Commit();
  // The builder is destroyed as soon as it has committed; the feature it made lives on and is used
  // below.
  b->Destroy();
  ASSERT_NE(made, nullptr);
  tag_t csys = 0, origin = 0, axes[3], planes[3];
  ASSERT_EQ(UF_MODL_ask_datum_csys_components(made->Tag(), &csys, &origin, axes, planes), 0);
  EXPECT_EQ(csys, cs->Tag());
  double p[3];
  ASSERT_EQ(UF_CURVE_ask_point_data(origin, p), 0);
  EXPECT_EQ(v3({p[0], p[1], p[2]}), v3({10, 0, 0}));
  // The X axis along the matrix's X (0, 1, 0), the XY plane's normal its Z (0, 0, 1).
  double ao[3], ad[3];
  ASSERT_EQ(UF_MODL_ask_datum_axis_parms(axes[0], ao, ad), 0);
  EXPECT_EQ(v3({ad[0], ad[1], ad[2]}), v3({0, 1, 0}));
  ASSERT_EQ(UF_MODL_ask_datum_axis_parms(axes[2], ao, ad), 0);
  EXPECT_EQ(v3({ad[0], ad[1], ad[2]}), v3({0, 0, 1}));
  ASSERT_EQ(UF_MODL_ask_plane(planes[0], o, nn), 0);
  // The absolute value is taken because either side of the XY plane would do; the test fixes the
  // plane and not the sense of its normal.
  EXPECT_NEAR(std::fabs(nn[2]), 1.0, 1e-12);
  for (tag_t t : {axes[1], planes[1], planes[2]}) EXPECT_NE(t, 0);
  EXPECT_EQ(UF_MODL_ask_datum_csys_components(dp, &csys, &origin, axes, planes), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(csys, 0);
  // A datum plane is a datum but no datum csys, so the question is refused and the tags from the
  // successful read before it are cleared.
  EXPECT_EQ(axes[0], 0);
}

// ---- alive successors ----

TEST_F(relatives, retired_faces_and_edges_answer_with_their_alive_successors) {
  const tag_t body = body_of(block({0, 0, 0}, "10", "20", "30"));
  nx_list_p fl = nullptr, el = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &fl), 0);
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &el), 0);
  const std::vector<tag_t> faces = drain(fl), edges = drain(el);
  ASSERT_EQ(faces.size(), 6u);
  tag_t out = 0;
  // A living face is its own successor, so callers can ask without checking first whether it was
  // retired.
  ASSERT_EQ(UF_MODL_ask_alive_face(faces[0], &out), 0);
  EXPECT_EQ(out, faces[0]);
  // Retired twice over: the chain leads to the alive one.
  ASSERT_EQ(nxk_retire(faces[0], faces[1]), 0);
  EXPECT_EQ(UF_OBJ_ask_status(faces[0]), 2);
  // faces[1] was the successor of faces[0] and is now retired itself. Asking for faces[0] has to
  // follow 0 to 1 to 2 and must not stop at the first step.
  ASSERT_EQ(nxk_retire(faces[1], faces[2]), 0);
  ASSERT_EQ(UF_MODL_ask_alive_face(faces[0], &out), 0);
  EXPECT_EQ(out, faces[2]);
  ASSERT_EQ(nxk_retire(edges[3], edges[5]), 0);
  ASSERT_EQ(UF_MODL_ask_alive_edge(edges[3], &out), 0);
  EXPECT_EQ(out, edges[5]);
  struct row {
    const char* what;
    int status;
  };
  // The calls run here, while the array is filled from top to bottom, and the loop below only
  // compares the results. faces[3] can appear several times because each of its retirements is
  // refused and leaves it alive.
  const row rows[] = {
      {"a face for an edge", nxk_retire(faces[3], edges[0])},
      {"itself", nxk_retire(faces[3], faces[3])},
      {"a retired one again", nxk_retire(faces[0], faces[3])},
      {"a body", nxk_retire(body, faces[3])},
      {"edge asked as a face", UF_MODL_ask_alive_face(edges[0], &out)},
      {"face asked as an edge", UF_MODL_ask_alive_edge(faces[0], &out)},
      {"no object", UF_MODL_ask_alive_face(99, &out)},
  };
  const int want[] = {NXK_ERR_WRONG_TYPE, NXK_ERR_INVALID_ARG, NXK_ERR_NOT_ALIVE, NXK_ERR_WRONG_TYPE,
                      NXK_ERR_WRONG_TYPE, NXK_ERR_WRONG_TYPE, NXK_ERR_BAD_TAG};
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].status, want[i]) << rows[i].what;
  // The last three rows ask with wrong tags; the output is 0 after them and no longer the
  // successor found above.
  EXPECT_EQ(out, 0);
  // Saved with a face retired: the body still has its six faces, each named once.
  {
    const auto [first, second] = round_trip("retired.prt");
    EXPECT_EQ(first, second);
  }
  tag_t b = 0;
  // The round trip replaced all tags, so the body is found again as the first solid in the part.
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &b), 0);
  ASSERT_EQ(UF_MODL_ask_body_faces(b, &fl), 0);
  EXPECT_EQ(drain(fl).size(), 6u);
}

TEST_F(relatives, a_chain_that_ends_in_a_deleted_face_gives_none) {
  const tag_t blk = block({0, 0, 0}, "10", "20", "30");
  nx_list_p fl = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body_of(blk), &fl), 0);
  const std::vector<tag_t> faces = drain(fl);
  ASSERT_EQ(nxk_retire(faces[0], faces[1]), 0);
  nx_list_p d = list_of({blk});
  ASSERT_EQ(UF_MODL_delete_feature(d), 0);
  UF_MODL_delete_list(&d);
  tag_t out = 7;
  // Having no living successor is an answer and not an error: status 0 with tag 0. Callers must
  // test the tag as well as the status.
  ASSERT_EQ(UF_MODL_ask_alive_face(faces[0], &out), 0);
  EXPECT_EQ(out, 0);
}

// ---- a curve as one array ----

TEST_F(relatives, a_curve_as_one_array_holds_its_absolute_geometry) {
  // The array is allocated by the routine and has no length with it; its layout depends on the
  // type. A point fills the first three places. The other curves start their own data at index 3.
  // Each caller releases its array.
  auto data_of = [](tag_t curve, int* type) {
    double* d = nullptr;
    EXPECT_EQ(UF_CURVE_ask_curve_struct_data(curve, type, &d), 0);
    return d;
  };
  // Gets the same points another way, through the curve evaluator, at the lower or upper limit of
  // the parameter. The array is checked against this instead of against the input values.
  auto eval_at = [](tag_t curve, bool end) {
    nx_eval_p e = nullptr;
    EXPECT_EQ(UF_EVAL_initialize(curve, &e), 0);
    double lim[2], pt[3];
    EXPECT_EQ(UF_EVAL_ask_limits(e, lim), 0);
    EXPECT_EQ(UF_EVAL_evaluate(e, 0, lim[end ? 1 : 0], pt, nullptr), 0);
    UF_EVAL_free(e);
    return v3({pt[0], pt[1], pt[2]});
  };
  auto near3 = [](v3 a, const double* b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[static_cast<size_t>(i)], b[i], 1e-9) << i;
  };
  // A matrix turned about Z by 30 degrees and tipped: arcs and conics off the absolute axes.
  const double c30 = std::sqrt(3.0) / 2, s30 = 0.5;
  // The rows are X = (c30, 0.5, 0), Y = (0, 0, 1) and their cross product Z = (0.5, -c30, 0). No
  // curve axis except Y falls on an absolute axis, so data left in the matrix's own coordinates
  // would not pass.
  const double rows[9] = {c30, s30, 0, 0, 0, 1, s30, -c30, 0};
  tag_t mtx = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &mtx), 0);
  int type = 0;

  tag_t pt = 0;
  const double xyz[3] = {1, -2, 3};
  ASSERT_EQ(UF_CURVE_create_point(xyz, &pt), 0);
  double* d = data_of(pt, &type);
  EXPECT_EQ(type, UF_point_type);
  near3({1, -2, 3}, d);
  UF_free(d);

  nx_curve_line ln;
  ln.start_point[0] = 1, ln.end_point[1] = 5, ln.end_point[2] = 2;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&ln, &line), 0);
  d = data_of(line, &type);
  EXPECT_EQ(type, UF_line_type);
  // A line holds its start at 3 to 5 and its end at 6 to 8.
  near3(eval_at(line, false), d + 3);
  near3(eval_at(line, true), d + 6);
  UF_free(d);

  nx_curve_arc arc;
  arc.matrix_tag = mtx;
  arc.start_angle = 0.25, arc.end_angle = 2.0, arc.radius = 7;
  arc.arc_center[0] = 1, arc.arc_center[1] = 2, arc.arc_center[2] = 3;
  tag_t a = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &a), 0);
  d = data_of(a, &type);
  EXPECT_EQ(type, UF_circle_type);
  EXPECT_EQ(d[3], 0.25);
  EXPECT_EQ(d[4], 2.0);
  EXPECT_EQ(d[5], 7.0);
  // Centre + r (cos t X + sin t Y) is the arc's point at both ends.
  for (bool end : {false, true}) {
    const double t = end ? d[4] : d[3];
    double p[3];
    // The arc has its angles at 3 and 4, the radius at 5, the centre from 6 and its X and Y
    // directions from 9 and 12. The matrix isn't used here, so the centre and the directions must
    // already be absolute.
    for (int i = 0; i < 3; ++i) p[i] = d[6 + i] + d[5] * (std::cos(t) * d[9 + i] + std::sin(t) * d[12 + i]);
    near3(eval_at(a, end), p);
  }
  UF_free(d);

  nx_curve_conic con;
  con.conic_type = UF_conic_ellipse_subtype;
  con.matrix_tag = mtx;
  // The rotation angle doesn't appear in the formula below: it has to be worked into the two axis
  // directions of the array already.
  con.rotation_angle = 0.4, con.start_param = 0.1, con.end_param = 1.3, con.k1 = 6, con.k2 = 2;
  con.center[0] = -1, con.center[1] = 4;
  tag_t el = 0;
  ASSERT_EQ(UF_CURVE_create_conic(&con, &el), 0);
  d = data_of(el, &type);
  EXPECT_EQ(type, UF_conic_type);
  EXPECT_EQ(d[3], UF_conic_ellipse_subtype);
  for (bool end : {false, true}) {
    const double t = end ? d[5] : d[4];
    double p[3];
    // The half lengths are at 6 and 7, the centre from 8, the axis directions from 11 and 14. The
    // limits at 4 and 5 are the parameters of the ellipse and not angles seen from its centre.
    for (int i = 0; i < 3; ++i) p[i] = d[8 + i] + d[6] * std::cos(t) * d[11 + i] + d[7] * std::sin(t) * d[14 + i];
    near3(eval_at(el, end), p);
  }
  UF_free(d);

  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const double poles[12] = {0, 0, 0, 1, 1, 2, 0, 2, 4, 0, 0, 1};
  tag_t sp = 0;
  int kf = 0, pf = 0;
  // Three poles of order 3 need 3 + 3 = 6 knots. A pole has four numbers, so the array ends at 5 +
  // 6 + 12 = 23: two counts at 3 and 4, the knots from 5, the poles from 11.
  ASSERT_EQ(UF_MODL_create_spline(3, 3, knots, poles, &sp, &kf, &pf), 0);
  d = data_of(sp, &type);
  EXPECT_EQ(type, UF_spline_type);
  EXPECT_EQ(d[3], 3.0);
  EXPECT_EQ(d[4], 3.0);
  EXPECT_EQ(std::vector<double>(d + 5, d + 11), std::vector<double>(knots, knots + 6));
  EXPECT_EQ(std::vector<double>(d + 11, d + 23), std::vector<double>(poles, poles + 12));
  UF_free(d);

  double* none = nullptr;
  tag_t plane = 0;
  // The filler plane from SetUp serves as a live object that is no curve.
  UF_OBJ_cycle_objs_in_part(part, UF_plane_type, &plane);
  EXPECT_EQ(UF_CURVE_ask_curve_struct_data(plane, &type, &none), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_CURVE_ask_curve_struct_data(5, &type, &none), NXK_ERR_BAD_TAG);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(type, 0);
  // The session counts the memory it handed out, so a forgotten release anywhere above in this
  // test fails here.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

// ---- the mirror map ----

TEST_F(relatives, the_mirror_map_reflects_points_in_its_plane) {
  // Plane through (1, 2, 3) with normal (1, 2, 2) given at length 6.
  const double origin[3] = {1, 2, 3}, normal[3] = {2, 4, 4};
  double m[16];
  ASSERT_EQ(UF_MTX4_mirror(origin, normal, m), 0);
  // The unit normal is worked out by hand, (2, 4, 4) / 6, so the check doesn't lean on the
  // routine's own scaling.
  const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
  // The origin lies -11/3 from the plane along the normal and must land at 22/3 times the normal,
  // (22/9, 44/9, 44/9). The last point is on the plane and has to stay where it is.
  for (v3 p : {v3{0, 0, 0}, v3{5, -1, 2}, v3{1, 2, 3}}) {
    double q[3];
    // The matrix is stored by rows and works on column vectors, so the shift stands at 3, 7 and
    // 11.
    for (int i = 0; i < 3; ++i) q[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
    // The midpoint lies on the plane and the move is along the normal.
    double mid = 0, cross = 0;
    for (int i = 0; i < 3; ++i) mid += ((p[static_cast<size_t>(i)] + q[i]) / 2 - origin[i]) * n[i];
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    // The cross product of the move and the normal is zero when they are parallel. Together with
    // the midpoint test this settles the image: the midpoint alone would allow a slanted move, and
    // the direction alone any distance.
    cross = std::fabs(d[1] * n[2] - d[2] * n[1]) + std::fabs(d[2] * n[0] - d[0] * n[2]) +
            std::fabs(d[0] * n[1] - d[1] * n[0]);
    EXPECT_NEAR(mid, 0, 1e-12);
    EXPECT_NEAR(cross, 0, 1e-12);
  }
  EXPECT_EQ(v3({m[12], m[13], m[14]}), v3({0, 0, 0}));
  EXPECT_EQ(m[15], 1.0);
  const double zero[3] = {0, 0, 0}, inf[3] = {HUGE_VAL, 0, 0};
  EXPECT_EQ(UF_MTX4_mirror(origin, zero, m), NXK_ERR_INVALID_ARG);
  // A refused call clears the matrix: the last element was 1 after the successful one. Both a
  // normal without direction and a point that isn't finite are refused.
  EXPECT_EQ(m[15], 0.0);
  EXPECT_EQ(UF_MTX4_mirror(inf, normal, m), NXK_ERR_INVALID_ARG);
}

// ---- occurrences ----

TEST_F(relatives, an_object_occurrence_lies_in_its_part_occurrence) {
  const std::string leaf = path("leaf.prt"), top = path("top.prt");
  tag_t lp = 0, tp = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(leaf.c_str(), UF_PART_metric, &lp), 0);
  block({0, 0, 0}, "1", "2", "3");
  // The leaf is saved before the assembly is made, because it is added below by its file name.
  ASSERT_EQ(UF_PART_save(), 0);
  const double o[3] = {5, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "L", o, ident, 0, &inst, &st), 0);
  UF_PART_free_load_status(&st);
  const tag_t root = UF_ASSEM_ask_root_part_occ(tp);
  ASSERT_NE(root, 0);
  tag_t* kids = nullptr;
  // This routine returns the number of children and not a status, so 1 is the expected count. The
  // array is the caller's to release.
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &kids), 1);
  const tag_t child = kids[0];
  UF_free(kids);
  const tag_t body_occ = UF_ASSEM_cycle_ents_in_part_occ(child, 0);
  // Cycling from 0 gives the first object occurrence, here the body of the leaf's block as seen in
  // the assembly.
  ASSERT_NE(body_occ, 0);
  // The question goes up one level at a time: body to leaf occurrence, leaf occurrence to root,
  // root to 0. The instance and a number that is no tag also give 0, so the result alone doesn't
  // tell the top from a wrong tag.
  EXPECT_EQ(UF_ASSEM_ask_part_occurrence(body_occ), child);
  EXPECT_EQ(UF_ASSEM_ask_part_occurrence(child), root);
  EXPECT_EQ(UF_ASSEM_ask_part_occurrence(root), 0);
  EXPECT_EQ(UF_ASSEM_ask_part_occurrence(inst), 0);
  EXPECT_EQ(UF_ASSEM_ask_part_occurrence(42), 0);
}

// ---- the type-name file ----

// The type text of the readers: the file's type name, and the subtype name after it.
std::string type_text(const std::string& file, int type, int subtype) {
  // Reads the file once from the top: first it looks for the type's own line, then for the subtype
  // among the lines that follow it. If the subtype isn't there, the type name alone is the result.
  std::ifstream in(file);
  if (!in) return "(uf_object_types.h not found)";
  std::string text = "Unknown type", line;
  bool found = false;
  while (std::getline(in, line)) {
    char name[400];
    int value = 0;
    // Lines that don't give both a name and a number are passed over. The width 399 leaves one
    // place in the buffer for the closing zero.
    if (std::sscanf(line.c_str(), "#define UF_%399s %d", name, &value) != 2) continue;
    const std::string n = name;
    if (!found) {
      // A subtype line can't be taken for a type here, since "_subtype" doesn't contain "_type":
      // its "type" follows a "b".
      if (n.find("_type") != std::string::npos && value == type) {
        text = n.substr(0, n.find("_type"));
        found = true;
      }
      continue;
    }
    // The next type line ends the search. Subtype numbers repeat from type to type, so reading on
    // could pick the name of another type's subtype.
    if (n.find("_type") != std::string::npos) break;
    const size_t sub = n.find("_subtype");
    if (sub != std::string::npos && value == subtype) {
      const std::string s = n.substr(0, sub);
      const std::string type_name = text;
      // A subtype name that already starts with the type name stands alone: solid_face after solid
      // gives "solid face". Otherwise both are joined, and dim_radius after dimension gives
      // "dimension/dim radius".
      text = s.rfind(type_name, 0) == 0 ? s : type_name + "/" + s;
      break;
    }
  }
  // Underscores are replaced at the very end, because the comparisons above work on the names as
  // they stand in the file.
  for (char& ch : text)
    if (ch == '_') ch = ' ';
  return text;
}

TEST_F(relatives, the_type_file_names_every_type_the_stand_in_keeps) {
  const std::string base = path("nxbase");
  ASSERT_EQ(nxk_write_type_file(base.c_str()), 0);
  const std::string file = base + "/ugopen/uf_object_types.h";
  // The rows cover each way through the lookup: a subtype with and without the type's prefix, a
  // subtype number that has no name, and a type that isn't in the file.
  struct row {
    int type, subtype;
    const char* text;
  } rows[] = {{UF_solid_type, UF_solid_face_subtype, "solid face"},
              {UF_solid_type, 9, "solid"},
              {UF_dimension_type, UF_dim_radius_subtype, "dimension/dim radius"},
              {UF_conic_type, UF_conic_hyperbola_subtype, "conic hyperbola"},
              {UF_datum_plane_type, 0, "datum plane"},
              {UF_sketch_type, 0, "sketch"},
              {999, 0, "Unknown type"}};
  for (const row& r : rows) EXPECT_EQ(type_text(file, r.type, r.subtype), r.text) << r.type;
  // Every type the object routines take has its name; every named type is one they take.
  std::map<int, int> named;
  for (const nx_type_name& t : nx_object_type_names)
    if (std::string(t.name).find("_subtype") == std::string::npos) ++named[t.value];
  for (int type = 0; type <= 400; ++type) {
    int displayable = 0;
    const bool kept = UF_OBJ_is_type_displayable(type, &displayable) == 0;
    // Checks both directions at once: a type that is taken but not named fails, and so does one
    // that is named but not taken. The part type is the exception, being named although this
    // routine need not accept it.
    EXPECT_EQ(kept || type == UF_part_type, named.count(type) == 1) << type;
    if (named.count(type)) {
      EXPECT_EQ(named[type], 1) << type;
    }
  }
  // Written again over an earlier file; a folder that cannot be made is refused.
  std::ofstream(file, std::ios::trunc) << "old\n";
  ASSERT_EQ(nxk_write_type_file(base.c_str()), 0);
  EXPECT_EQ(type_text(file, UF_solid_type, 0), "solid body");
  write_file(path("plain"), "x");
  // "plain" is an ordinary file, so no folder can be made below it.
  EXPECT_EQ(nxk_write_type_file(path("plain").c_str()), NXK_ERR_NO_FILE);
  EXPECT_EQ(nxk_write_type_file(""), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(type_text(path("plain") + "/ugopen/uf_object_types.h", 70, 0), "(uf_object_types.h not found)");
}

}  // namespace

namespace {

// ---- the tool of a suppressed boolean ----

// The G line of the first feature of `kind` in a part text.
std::string feature_line(const std::string& text, int kind) {
  // Goes from the match back to the newline before it and on to the one after it. Without an
  // earlier newline rfind gives npos, and adding 1 wraps to 0, the start of the text. A kind that
  // isn't found gives an empty line.
  const size_t at = text.find(" FEATURE 2 " + std::to_string(kind) + " ");
  if (at == std::string::npos) return "";
  const size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\n', at) - start);
}

struct tool_back : relatives {
  // The state shared by the tests below: two overlapping blocks at x 0..10 and 5..15, the second
  // one's body, and the boolean that used it up. Suppressing the boolean brings the body back
  // under its old tag, and unsuppressing it takes the body away again; the helpers check these two
  // states.
  tag_t a = 0, b = 0, tool = 0, unite = 0;
  void SetUp() override {
    relatives::SetUp();
    a = block({0, 0, 0}, "10", "10", "10");
    b = block({5, 0, 0}, "10", "10", "10");
    // The tool's tag has to be taken before the unite, as its block has no body afterwards.
    tool = body_of(b);
    ASSERT_EQ(UF_MODL_unite_bodies(body_of(a), tool), 0);
    unite = last_feature();
    // The type of a unite feature reads "META" and doesn't tell which boolean it is; its name
    // does.
    ASSERT_EQ(type_of(unite), "META");
    char* name = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_name(unite, &name), 0);
    EXPECT_EQ(std::string(name).rfind("UNITE(", 0), 0u) << name;
    UF_free(name);
  }
  tag_t last_feature() {
    tag_t f = 0, last = 0;
    while (!UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) && f) last = f;
    // Features come in the order they were made, so right after a boolean this is the boolean
    // itself. A part without features gives 0.
    return last;
  }
  void suppress(tag_t f, bool on) {
    nx_list_p l = list_of({f});
    // ASSERT leaves this helper only: the test goes on after a failure here, and the list is then
    // not deleted.
    ASSERT_EQ(on ? UF_MODL_suppress_feature(l) : UF_MODL_unsuppress_feature(l), 0);
    UF_MODL_delete_list(&l);
  }
  // The tool is back as the body its block made: its features and its box.
  void expect_tool_back() {
    // The tag must be the same one as before the unite, alive again, and linked both ways: the
    // block names the body and the body names the block as its one feature. The box shows that it
    // has its own shape and not the united one from 0 to 15.
    EXPECT_EQ(UF_OBJ_ask_status(tool), 3);
    EXPECT_EQ(body_of(b), tool);
    nx_list_p feats = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_feats(tool, &feats), 0);
    EXPECT_EQ(drain(feats), std::vector<tag_t>{b});
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(tool, box), 0);
    const double want[6] = {5, 0, 0, 15, 10, 10};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
  }
  void expect_tool_gone() {
    EXPECT_EQ(UF_OBJ_ask_status(tool), 2);
    // The block stays as a feature but gives 0 for its body, with a good status. The old tag
    // itself answers that it is not alive.
    EXPECT_EQ(body_of(b), 0);
    nx_list_p feats = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_feats(tool, &feats), NXK_ERR_NOT_ALIVE);
  }
};

TEST_F(tool_back, a_consumed_tool_comes_back_while_its_boolean_is_suppressed) {
  expect_tool_gone();
  suppress(unite, true);
  expect_tool_back();
  EXPECT_NE(nxk_session_report().find("suppression changed"), std::string::npos);
  // While back it is the boolean's tool reference.
  int n = 0;
  tag_t* refs = nullptr;
  char** roles = nullptr;
  ASSERT_EQ(UF_MODL_ask_references_of_features(&unite, 1, &refs, &roles, &n), 0);
  // The roles are put in a map, so the checks don't depend on the order of the references.
  std::map<tag_t, std::string> got;
  for (int i = 0; i < n; ++i) got[refs[i]] = roles[i];
  UF_free(refs);
  UF_free_string_array(n, roles);
  EXPECT_EQ(got[tool], "Tool Body");
  EXPECT_EQ(got[body_of(a)], "Target Body");
  suppress(unite, false);
  expect_tool_gone();
  // Suppressing the target's block reaches the boolean: the tool is back again.
  suppress(a, true);
  int sup = 0;
  ASSERT_EQ(UF_MODL_ask_suppress_feature(unite, &sup), 0);
  EXPECT_EQ(sup, 1);
  expect_tool_back();
  // Unsuppressing reaches just the features in the list, so the boolean that went down with its
  // parent needs a call of its own. The parent comes first, because a child can't be unsuppressed
  // while its parent is suppressed.
  suppress(a, false);
  suppress(unite, false);
  expect_tool_gone();
  // Each change was undone, so nothing differs any more from the state the part began with.
  EXPECT_EQ(nxk_session_report().find("suppression changed"), std::string::npos);
  // Saved in force: the boolean names its target only.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string line = feature_line(read(path("p.prt")), NXK_FEATURE_UNITE);
  // Word 6 is the number of references. It is 1 while the boolean is in force; a suppressed one is
  // saved with the tool as well, which makes 2. With at(), a line that is too short fails the test
  // instead of being read past its end.
  EXPECT_EQ(set_files::words(line).at(6), "1") << line;
}

TEST_F(tool_back, a_tool_deleted_while_given_back_stays_gone) {
  suppress(unite, true);
  expect_tool_back();
  // The body is deleted while it is free, so there is nothing left for the boolean to use up or to
  // give back.
  ASSERT_EQ(UF_OBJ_delete_object(tool), 0);
  suppress(a, true);  // the boolean suppressed again with its parent
  EXPECT_EQ(UF_OBJ_ask_status(tool), 2);
  suppress(a, false);
  suppress(unite, false);
  // A full turn in force and back shows that the boolean doesn't bring the deleted body to life
  // later on.
  suppress(unite, true);
  EXPECT_EQ(UF_OBJ_ask_status(tool), 2);
  EXPECT_EQ(body_of(b), 0);
}

TEST_F(tool_back, a_boolean_saved_suppressed_gives_its_tool_back_after_reopening) {
  suppress(unite, true);
  {
    const auto [first, second] = round_trip("suppressed.prt");
    EXPECT_EQ(first, second);
  }
  // Opened again: the tool is alive and the boolean's; in force it goes, suppressed it is back.
  unite = last_feature();
  int n = 0;
  tag_t* refs = nullptr;
  char** roles = nullptr;
  ASSERT_EQ(UF_MODL_ask_references_of_features(&unite, 1, &refs, &roles, &n), 0);
  tool = 0;
  for (int i = 0; i < n; ++i)
    if (std::string(roles[i]) == "Tool Body") tool = refs[i];
  UF_free(refs);
  UF_free_string_array(n, roles);
  ASSERT_NE(tool, 0);
  tag_t f = 0;
  b = 0;
  // Two blocks match and the later one wins: the block that made the tool was created second.
  while (!UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) && f)
    if (type_of(f) == "BLOCK") b = f;
  expect_tool_back();
  suppress(unite, false);
  expect_tool_gone();
  suppress(unite, true);
  expect_tool_back();
}

TEST_F(tool_back, a_boolean_tool_that_is_no_body_or_is_not_suppressed_is_refused) {
  suppress(unite, true);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("p.prt"));
  // G <pid> FEATURE 2 10 1 2 <target> <tool> 0, then SUP <pid>.
  const std::string line = feature_line(text, NXK_FEATURE_UNITE);
  std::vector<std::string> w = set_files::words(line);
  ASSERT_EQ(w.size(), 10u) << line;
  const std::string sup_line = "\nSUP " + w[1];
  // The suppression record follows the boolean's line directly. The edit below depends on that, so
  // it is checked first.
  ASSERT_NE(text.find(line + sup_line), std::string::npos);
  std::string no_sup = text, expression_tool = text;
  // Takes out the one suppression record and leaves the boolean with its tool reference. In force
  // a boolean may not name a tool, so the reader has to refuse the file.
  no_sup.erase(no_sup.find(line + sup_line) + line.size(), sup_line.size());
  // Word 8 is the second reference, the tool. Pid 1 is the filler expression, an object that
  // exists but is no body.
  w[8] = "1";
  expression_tool.replace(expression_tool.find(line), line.size(), set_files::joined(w));
  for (const auto& [what, broken] : {std::pair<const char*, std::string>{"in force", no_sup},
                                     std::pair<const char*, std::string>{"an expression", expression_tool}}) {
    write_file(path("bad.prt"), broken);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(path("bad.prt").c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE) << what;
    EXPECT_NE(fault.find("boolean"), std::string::npos) << what << ": " << fault;
  }
}

}  // namespace

namespace {

// ---- a broken link read back ----

TEST_F(relatives, a_link_whose_source_was_deleted_and_saved_reads_back_broken) {
  tag_t leaf = 0, top = 0, f = 0, body = 0, pt = 0, link = 0;
  // The leaf is made in place of the part from SetUp as the work part, so the block below goes
  // into it.
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  const double c[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  ASSERT_EQ(UF_CURVE_create_point(c, &pt), 0);
  // The link takes the body from the leaf into the top part, with the point as its place among
  // that part's objects. The top part is saved while the source is still alive, so its file names
  // the source.
  ASSERT_EQ(UF_WAVE_create_linked_body(body, 0, pt, 1, &link), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // The source goes from the source part's file.
  nx_list_p d = list_of({f});
  ASSERT_EQ(UF_MODL_delete_feature(d), 0);
  UF_MODL_delete_list(&d);
  // Saving writes the work part, so the leaf has to be made that first; the top part's file must
  // not be written again after the source is gone.
  ASSERT_EQ(UF_ASSEM_set_work_part(leaf), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // With all parts closed, the open below gets both parts from their files, where the link's
  // source no longer exists.
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &top, &st), 0);
  UF_PART_free_load_status(&st);
  tag_t t = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(top, UF_feature_type, &t), 0);
  tag_t source = 7;
  // A lost source is reported as tag 0 with a good status. The second question is the one that
  // says the link is broken.
  ASSERT_EQ(UF_WAVE_ask_link_source(t, 1, &source), 0);
  EXPECT_EQ(source, 0);
  int broken = 0;
  ASSERT_EQ(UF_WAVE_is_link_broken(t, &broken), 0);
  EXPECT_EQ(broken, 1);
  // The broken link saves as it was read.
  ASSERT_EQ(UF_PART_save_as(path("top2.prt").c_str()), 0);
  // The reference to the missing source must be written out again unchanged, or opening and saving
  // the top part would lose what it was linked to.
  EXPECT_EQ(read(path("top2.prt")), read(path("top.prt")));
}

}  // namespace

namespace {

// ---- injected faults ----

TEST_F(mirror_fixture, an_injected_fault_answers_each_question_with_nothing_out) {
  const double at[3] = {1, 2, 3}, n[3] = {0, 0, 1};
  const tag_t b = body_of(a);
  nx_list_p fl = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(b, &fl), 0);
  const tag_t face = drain(fl).at(0);
  // All outputs start with values other than zero or null, and the false pointers are never
  // followed. A routine that returned the injected status without clearing its outputs would be
  // caught by its row.
  tag_t t = 7;
  tag_t* v = reinterpret_cast<tag_t*>(8);
  int count = 9;
  double xyz[3] = {1, 1, 1}, nn[3] = {1, 1, 1}, m16[16] = {1};
  char *s1 = reinterpret_cast<char*>(8), *s2 = s1;
  nx_list_p l = reinterpret_cast<nx_list_p>(8);
  tag_t five[5] = {1, 1, 1, 1, 1};
  double* data = reinterpret_cast<double*>(8);
  // One routine per row: its name for arming the fault, the call, and a test that its outputs are
  // cleared. The lambdas capture by reference, so they see the same variables the calls write to.
  struct row {
    const char* routine;
    std::function<int()> call;
    std::function<bool()> zeroed;
  };
  // Several calls use a tag of the wrong kind, such as the mirror set asked for its instances. The
  // injected status still has to come back, so the fault acts before the type check.
  const std::vector<row> rows = {
      {"UF_MODL_ask_instance", [&] { return UF_MODL_ask_instance(set, &l); }, [&] { return l == nullptr; }},
      {"UF_MODL_ask_master", [&] { return UF_MODL_ask_master(set, &t); }, [&] { return t == 0; }},
      {"UF_MODL_ask_instance_iset", [&] { return UF_MODL_ask_instance_iset(set, &t); }, [&] { return t == 0; }},
      {"UF_MODL_ask_features_of_mirror_set", [&] { return UF_MODL_ask_features_of_mirror_set(set, &v, &count); },
       [&] { return v == nullptr && count == 0; }},
      {"UF_MODL_ask_plane_of_mirror_set", [&] { return UF_MODL_ask_plane_of_mirror_set(set, &t); }, [&] { return t == 0; }},
      {"UF_MODL_ask_all_members_of_set", [&] { return UF_MODL_ask_all_members_of_set(set, &v, &count); },
       [&] { return v == nullptr && count == 0; }},
      {"UF_MODL_ask_sets_of_member", [&] { return UF_MODL_ask_sets_of_member(m1, &v, &count); },
       [&] { return v == nullptr && count == 0; }},
      {"UF_MODL_ask_alive_face", [&] { return UF_MODL_ask_alive_face(face, &t); }, [&] { return t == 0; }},
      {"UF_MODL_ask_datum_plane_parms", [&] { return UF_MODL_ask_datum_plane_parms(dplane, xyz, nn, &s1, &s2); },
       [&] { return xyz[2] == 0 && nn[0] == 0 && s1 == nullptr && s2 == nullptr; }},
      {"UF_MODL_ask_plane", [&] { return UF_MODL_ask_plane(plane_obj, xyz, nn); }, [&] { return xyz[0] == 0 && nn[0] == 0; }},
      {"UF_MODL_ask_datum_csys_components",
       [&] { return UF_MODL_ask_datum_csys_components(dplane, &t, &five[0], &five[1], &five[2]); },
       [&] { return t == 0 && five[0] == 0 && five[1] == 0 && five[4] == 0; }},
      {"UF_CURVE_ask_curve_struct_data", [&] { return UF_CURVE_ask_curve_struct_data(plane_obj, &count, &data); },
       [&] { return data == nullptr && count == 0; }},
      {"UF_MTX4_mirror", [&] { return UF_MTX4_mirror(at, n, m16); }, [&] { return m16[0] == 0 && m16[15] == 0; }},
  };
  for (const row& r : rows) {
    // Armed just before its call and good for one call, so a fault can't spill over into the next
    // row.
    ASSERT_EQ(nxk_fault(r.routine, 1, 990123, 0), 0) << r.routine;
    EXPECT_EQ(r.call(), 990123) << r.routine;
    EXPECT_TRUE(r.zeroed()) << r.routine;
  }
  // The log is searched for each name with the bracket after it, so UF_MODL_ask_plane isn't found
  // inside UF_MODL_ask_plane_of_mirror_set. Failed calls are logged like the others.
  const std::string log = nxk_call_log_text();
  for (const row& r : rows)
    EXPECT_NE(log.find(std::string(r.routine) + "("), std::string::npos) << r.routine;
  EXPECT_NE(log.find("UF_MODL_ask_master(#"), std::string::npos);
  EXPECT_NE(log.find("-> 990123 injected"), std::string::npos);
  ASSERT_EQ(nxk_fault("UF_ASSEM_ask_part_occurrence", 1, 990123, 0), 0);
  // This routine returns a tag and has no status, so an injected fault can only show as 0.
  EXPECT_EQ(UF_ASSEM_ask_part_occurrence(set), 0);
  // Disarmed after one: the next call answers.
  ASSERT_EQ(UF_MODL_ask_plane(plane_obj, xyz, nn), 0);
  // 40 is the x value of the plane made in SetUp: the real answer is back, and over the zero the
  // fault left.
  EXPECT_EQ(xyz[0], 40);
}

}  // namespace

namespace {

// ---- extracted faces ----

TEST_F(relatives, an_extracted_face_is_a_sheet_of_that_face_alone) {
  const tag_t blk = block({0, 0, 0}, "10", "20", "30");
  const tag_t body = body_of(blk);
  const tag_t top = top_face(body);
  ASSERT_NE(top, 0);
  tag_t sheet = 0;
  ASSERT_EQ(UF_MODL_extract_face(top, 0, &sheet), 0);
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(sheet, &type), 0);
  EXPECT_EQ(type, 5602);  // sheet
  nx_list_p fl = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(sheet, &fl), 0);
  EXPECT_EQ(drain(fl).size(), 1u);
  // The solid keeps its six faces; the extracted one is a copy in a new body.
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &fl), 0);
  EXPECT_EQ(drain(fl).size(), 6u);
  // The 10 x 20 face at z = 30: its box and area.
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(sheet, box), 0);
  // The box is flat, with z = 30 at both ends.
  const double want[6] = {0, 0, 30, 10, 20, 30};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
  double props[47], stats[13];
  const double acc[11] = {0.99};
  ASSERT_EQ(UF_MODL_ask_mass_props_3d(&sheet, 1, 2, 4, 0.0, 1, acc, props, stats), 0);
  // The lengths are in millimetres and the result in metres: 10 x 20 = 200 square millimetres, or
  // 200e-6 square metres.
  EXPECT_NEAR(props[0], 200e-6, 1e-12);  // m^2
  // Its feature holds it and names the face; the sheet is no promotion.
  tag_t f = 0, down = 0;
  ASSERT_EQ(UF_MODL_ask_object_feat(sheet, &f), 0);
  EXPECT_EQ(type_of(f), "EXTRACT_FACE");
  EXPECT_EQ(body_of(f), sheet);
  ASSERT_EQ(UF_MODL_ask_body_faces(sheet, &fl), 0);
  const std::vector<tag_t> sheet_faces = drain(fl);
  nx_list_p got = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_faces(f, &got), 0);
  // The faces of the feature are those of the sheet it made, not the face of the block it was
  // taken from.
  EXPECT_EQ(drain(got), sheet_faces);
  ASSERT_EQ(UF_MODL_ask_face_feats(sheet_faces.at(0), &got), 0);
  EXPECT_EQ(drain(got), std::vector<tag_t>{f});
  ASSERT_EQ(UF_MODL_prom_map_object_down(sheet, &down), 0);
  // Mapping down gives the sheet itself, as there is no body below it that it was promoted from.
  EXPECT_EQ(down, sheet);
  // Refused: an edge, another mode, a bad tag.
  nx_list_p el = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &el), 0);
  const tag_t edge = drain(el).at(0);
  tag_t none = 7;
  // The three refusals have different errors: a live object of the wrong kind, a good face with a
  // mode that isn't taken, and a number that is no tag.
  EXPECT_EQ(UF_MODL_extract_face(edge, 0, &none), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_MODL_extract_face(top, 1, &none), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_MODL_extract_face(3, 0, &none), NXK_ERR_BAD_TAG);
  EXPECT_EQ(none, 0);
  // Saved and read back identically; a face input that names an expression is refused.
  const auto [first, second] = round_trip("extract.prt");
  EXPECT_EQ(first, second);
  const std::string line = feature_line(first, NXK_FEATURE_EXTRACT_FACE);
  std::vector<std::string> w = set_files::words(line);
  ASSERT_EQ(w.size(), 11u) << line;  // G pid FEATURE 2 64 1 2 <sheet> <face> 1 0
  // Word 8 is the second reference, the source face. It now names pid 1, the filler expression,
  // and the rest of the record stays correct.
  w[8] = "1";
  std::string broken = first;
  broken.replace(broken.find(line), line.size(), set_files::joined(w));
  std::vector<nxk_prt_record> recs;
  std::string fault;
  // The text is read directly, without writing a file first. The fault must speak of the extracted
  // face, so a refusal for some other reason doesn't pass.
  EXPECT_EQ(nxk_read_part_text(broken, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("extracted face"), std::string::npos) << fault;
}

}  // namespace
