// Faces, edges and datum planes a feature names, brought into the GCO block through the
// kernel: found again rather than read twice, dead tags replaced, hidden faces and
// containers.

#include <filesystem>

#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_geometry.h"
#include "ug_feature_reader_fixture.h"

namespace {

// Adds one geometric check to the reader fixture, whose slots(), next and block the tests share.
// Each test passes &next to a reader, which files records from that slot on and moves next past
// them; a repeated read or a refusal must leave next where it was, so most tests save it in
// `after` and compare.
struct feature_refs_test : feature_reader_fixture {
  // The GCO plane under a face slot, checked against the NX face's plane.
  void expect_on_face(int gco_face, tag_t nx_face) {
    // A fatal failure here leaves only this helper, not the test that called it. The type checks
    // come before the casts because the casts themselves verify nothing.
    ASSERT_EQ(header_type(gco_face), GCO_FACE);
    const auto* f = static_cast<const gco::face*>(slots()[gco_face].record);
    ASSERT_EQ(header_type(f->surfid), GCO_PLANE);
    const auto* pl = static_cast<const gco::plane*>(slots()[f->surfid].record);
    int type = 0, norm = 0;
    double p[3], d[3], box[6], r = 0, rd = 0;
    ASSERT_EQ(UF_MODL_ask_face_data(nx_face, &type, p, d, box, &r, &rd, &norm), 0);
    const double n[3] = {pl->a, pl->b, pl->c};
    // Dividing by the length makes `off` a true distance and `par` a cosine even if the stored
    // normal is not of unit length.
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double off = 0, par = 0;
    for (int i = 0; i < 3; ++i) {
      // `off` is the distance of the NX face point from the GCO plane, `par` the cosine between
      // the two normals. For a face at z = 30 with normal (0, 0, 1) on both sides, off = 30 - 30 =
      // 0 and par = 1. Only the size of par is compared, so a normal pointing the other way also
      // passes.
      off += n[i] / len * (p[i] - pl->org[i]);
      par += n[i] / len * d[i];
    }
    EXPECT_NEAR(off, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(par), 1.0, 1e-9);
  }
};

TEST_F(feature_refs_test, a_face_read_twice_is_one_gco_face_with_its_plane) {
  tag_t top = face(0, 0, 1);
  ASSERT_NE(top, 0);
  int id = -1;
  ASSERT_EQ(read_feature_face(&top, slots(), &next, block.capacity, &id, 0), 0);
  // The tests take slot 7 as the first one a reader may fill; the loops over new slots start there
  // too.
  EXPECT_GE(id, 7);
  expect_on_face(id, top);
  for (int i = 7; i < next; ++i) EXPECT_EQ(slots()[i].header->subordinate, 'g') << i;
  int ps = 0;
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(top, &ps), 0);
  // Read directly, the face is filed under its Parasolid tag with a positive sign. Read as a
  // reference of a feature it is filed under the negated tag, as the next test shows.
  EXPECT_EQ(slots()[id].id, ps);
  const int after = next;
  int again = -1;
  ASSERT_EQ(read_feature_face(&top, slots(), &next, block.capacity, &again, 0), 0);
  EXPECT_EQ(again, id);
  // An unchanged next shows that the plane and edges were not filed a second time either, not just
  // that the face slot is the same.
  EXPECT_EQ(next, after);
  EXPECT_TRUE(logged("already read into gco at pos"));
  EXPECT_EQ(ps_recovery_switch, 1);
}

TEST_F(feature_refs_test, a_hidden_reference_face_is_found_again_by_its_negated_tag) {
  tag_t tags[2] = {face(1, 0, 0), face(0, 0, 1)};
  const char* names[2] = {" Face  f", "Placement Face"};
  int count = 0, id = -1, found = 0;
  // With 12 the reader passes over " Face  f" and takes the entry named "Placement Face", so the
  // face expected below is tags[1], not tags[0].
  ASSERT_EQ(read_ref_face_of_kind(slots(), &next, block.capacity, 2, names, tags, 12, 1, &count, &id, &found), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(found, 1);
  int ps = 0;
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(tags[1], &ps), 0);
  EXPECT_EQ(slots()[id].id, -ps);
  expect_on_face(id, tags[1]);
  // The search is given the positive tag while the slot holds -ps, so it has to match either sign;
  // otherwise a hidden face would be read again.
  EXPECT_EQ(find_face_by_ps_tag(ps, slots(), next), id);
  const int after = next;
  // A second feature naming the same face, hidden or not, gets the same slot.
  int again = -1;
  ASSERT_EQ(read_feature_face(&tags[1], slots(), &next, block.capacity, &again, 0), 0);
  ASSERT_EQ(read_ref_face_of_kind(slots(), &next, block.capacity, 2, names, tags, 12, 1, &count, &again, &found), 0);
  EXPECT_EQ(again, id);
  EXPECT_EQ(next, after);
  // count is a running total kept by the caller: each successful call adds one to what it is
  // handed, here 1 and then 2.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ps_recovery_switch, 1);
}

TEST_F(feature_refs_test, the_second_of_a_kind_is_read_and_dead_ones_of_the_kind_replaced) {
  const tag_t side = face(1, 0, 0), top = face(0, 0, 1), bottom = face(0, 0, -1);
  // A face retired in favour of another: the reference list holds the dead tag.
  tag_t dead = 0;
  {
    tag_t f = 0;
    // The block call takes non-const char pointers, hence the casts on the literals.
    char* len[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    const double far[3] = {50, 50, 50};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, far, len, &f), 0);
    tag_t b2 = 0;
    UF_MODL_ask_feat_body(f, &b2);
    nx_list_p fl = nullptr;
    UF_MODL_ask_body_faces(b2, &fl);
    // Only one face tag of the second block is needed. It is copied out before the list is
    // deleted.
    UF_MODL_ask_list_item(fl, 0, &dead);
    UF_MODL_delete_list(&fl);
    ASSERT_EQ(nxk_retire(dead, side), 0);
  }
  // The entries of the kind asked for are 0 and 2; "Target Body" between them does not count.
  // Asking for the second therefore yields `top`, and the dead tag in entry 0 is met on the way.
  tag_t tags[3] = {dead, bottom, top};
  const char* names[3] = {" Face  f", "Target Body", " Face  f"};
  int count = 0, id = -1, found = 0;
  ASSERT_EQ(read_ref_face_of_kind(slots(), &next, block.capacity, 3, names, tags, 14, 2, &count, &id, &found), 0);
  // The tag array is both input and output: the dead tag is overwritten in place with the face
  // that replaced it, while the entry of another name stays as it was.
  EXPECT_EQ(tags[0], side);
  EXPECT_EQ(tags[1], bottom);
  expect_on_face(id, top);
  // No third reference of the kind: nothing read, outputs cleared.
  const int after = next;
  EXPECT_EQ(read_ref_face_of_kind(slots(), &next, block.capacity, 3, names, tags, 14, 3, &count, &id, &found), -1);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(next, after);
}

TEST_F(feature_refs_test, a_datum_plane_reference_is_read_once_hidden) {
  const double pt[3] = {0, 0, 5}, n[3] = {0, 0, 1};
  tag_t dfeat = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(pt, n, &dfeat), 0);
  int no = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &no, &objs), 0);
  ASSERT_EQ(no, 1);
  // The reference list holds the tag of the plane object, not that of the datum feature dfeat. It
  // is copied before the array is released with UF_free.
  tag_t tags[1] = {objs[0]};
  UF_free(objs);
  const char* names[1] = {"Planar Placement Face"};
  int count = 0, id = -1, found = 0;
  ASSERT_EQ(read_ref_face_of_kind(slots(), &next, block.capacity, 1, names, tags, 10, 1, &count, &id, &found), 0);
  ASSERT_EQ(header_type(id), GCO_PLANE);
  const auto* pl = static_cast<const gco::plane*>(slots()[id].record);
  EXPECT_NEAR(pl->org[2], 5.0, 1e-9);
  EXPECT_EQ(slots()[id].header->subordinate, 'g');
  // A datum plane is filed under its negated NX tag, whereas a face is filed under its negated
  // Parasolid tag.
  EXPECT_EQ(slots()[id].id, -static_cast<int>(tags[0]));
  // A second reference finds it again (an id of -1 would read it again).
  const int after = next;
  int again = -1;
  ASSERT_EQ(read_ref_face_of_kind(slots(), &next, block.capacity, 1, names, tags, 10, 1, &count, &again, &found), 0);
  EXPECT_EQ(again, id);
  EXPECT_EQ(next, after);
  EXPECT_EQ(count, 2);
}

TEST_F(feature_refs_test, edges_are_read_with_their_vertices_and_others_refused) {
  nx_list_p edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(edges, 0, &e), 0);
  UF_MODL_delete_list(&edges);
  int id = -1;
  ASSERT_EQ(read_feature_edge(e, slots(), &next, block.capacity, &id), 0);
  ASSERT_EQ(header_type(id), GCO_EDGE);
  for (int i = 7; i < next; ++i) EXPECT_EQ(slots()[i].header->subordinate, 'g') << i;
  // Its ends are two corners of the 10 x 20 x 30 block, one edge length apart.
  const auto* ge = static_cast<const gco::edge*>(slots()[id].record);
  double ends[2][3];
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(header_type(ge->vertid[k]), GCO_VERTEX);
    const auto* v = static_cast<const gco::vertex*>(slots()[ge->vertid[k]].record);
    const double size[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
      // Each coordinate must be 0 or the block's size along that axis, which makes the point a
      // corner.
      EXPECT_TRUE(std::fabs(v->org[i]) < 1e-9 || std::fabs(v->org[i] - size[i]) < 1e-9) << v->org[i];
      ends[k][i] = v->org[i];
    }
  }
  double d = 0;
  // Ends that differ along one axis add up to that edge's length: (0, 0, 0) and (0, 0, 30) give 0
  // + 0 + 30 = 30.
  for (int i = 0; i < 3; ++i) d += std::fabs(ends[0][i] - ends[1][i]);
  EXPECT_TRUE(d == 10 || d == 20 || d == 30) << d;
  // A face is no edge; no room is a refusal, not a write past the slots.
  const int after = next;
  EXPECT_EQ(read_feature_edge(face(0, 0, 1), slots(), &next, block.capacity, &id), -1);
  // An edge and its two vertices need at least three slots, so room for two is too little. The
  // call is refused although the same edge was read above.
  EXPECT_EQ(read_feature_edge(e, slots(), &next, next + 2, &id), -1);
  EXPECT_EQ(next, after);
  // The face reader takes the tag by address, so the edge tag is copied into a variable of its
  // own.
  tag_t not_a_face = e;
  EXPECT_EQ(read_feature_face(&not_a_face, slots(), &next, block.capacity, &id, 0), -1);
}

TEST_F(feature_refs_test, a_failed_face_read_restores_the_recovery_switch) {
  tag_t top = face(0, 0, 1);
  // A value other than 1 shows that the failing path puts back what the caller had set, rather
  // than a fixed default.
  ps_recovery_switch = 7;
  int id = -1;
  // Too few slots: the kernel face reader refuses.
  EXPECT_EQ(read_feature_face(&top, slots(), &next, next + 1, &id, 0), -1);
  EXPECT_EQ(ps_recovery_switch, 7);
  tag_t tags[1] = {top};
  const char* names[1] = {" Face  f"};
  int count = 0, found = 0;
  EXPECT_EQ(read_ref_face_of_kind(slots(), &next, next + 1, 1, names, tags, 14, 1, &count, &id, &found), -1);
  EXPECT_EQ(ps_recovery_switch, 7);
  EXPECT_EQ(found, 0);
  // Back to 1, the value the other tests here expect after their reads.
  ps_recovery_switch = 1;
}

// Built on the plain fixture because these tests open a part of their own instead of using the
// block.
struct feature_refs_containers : ug_fixture {};

TEST_F(feature_refs_containers, a_container_is_an_edge_request_to_expand_and_gives_its_faces) {
  start();
  const std::string file = path("e.prt");
  // The part opened is a copy under the test's own path, so the shared test data is not the file
  // in use.
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/extrude_section.prt", file);
  tag_t part = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  std::vector<tag_t> containers;
  // The cycle call takes the last tag in t and puts the next one there. Starting from 0 gives the
  // first object, and a 0 coming back ends the loop.
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_smart_container_type, &t) == 0 && t;) containers.push_back(t);
  ASSERT_FALSE(containers.empty());
  std::vector<gco_slot> slots(4);
  int next = 1, id = -1;
  // -99 differs from the -1 of a refused object: it tells the caller to expand the container into
  // its faces. Nothing is filed, so next stays at 1.
  EXPECT_EQ(read_feature_edge(containers[0], slots.data(), &next, 4, &id), -99);
  EXPECT_EQ(next, 1);
  std::vector<tag_t> tags;
  std::vector<std::string> names;
  for (tag_t c : containers) EXPECT_EQ(get_smart_face_container_faces(c, &tags, &names), -99);
  // Tags and names run in parallel, entry i of one belonging to entry i of the other, so their
  // lengths must agree.
  EXPECT_EQ(tags.size(), names.size());
  for (const std::string& n : names) EXPECT_EQ(n, "Face_ref");
  // Anything else is left alone.
  tag_t line = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_line_type, &line), 0);
  EXPECT_EQ(get_smart_face_container_faces(line, &tags, &names), 0);
}

}  // namespace
