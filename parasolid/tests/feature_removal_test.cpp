// The feature removal pass, its shrink wrap of holes and the face-list clean-up, on blocks
// bored by polygon holes and carrying bosses; results are sampled by Open CASCADE (volume)
// and the topology check, and written to a GCO file and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/extents.h"
#include "parasolid/builder/face_list_check.h"
#include "parasolid/builder/feature_removal.h"
#include "parasolid/builder/prep_state.h"
#include "parasolid/builder/shrink_wrap.h"
#include "prep_fixtures.h"
#include "support/face_fixtures.h"
#include "support/loose_faces.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using prepfix::feature;
using prepfix::feature_kind;

void fresh_run() {
  reset_run_state();
  reset_options();
  reset_prep_pass_state();
  unsetenv("QV_LIMIT_HOLE_SIZE_OFF");
  unsetenv("QV_HONOUR_MFCL_ERRORS");
}

std::vector<int> live_solids(gco_block* b, int from = 0) {
  std::vector<int> out;
  for (int i = from; i < b->count; ++i) {
    const int t = gco_slot_type(b, i);
    if (b->slots[i].id >= 0 && (t == GCO_BSOLID || t == GCO_OSOLID)) out.push_back(i);
  }
  return out;
}

int face_count(gco_block* b, int solid) {
  return bsolid_face_count(static_cast<gco::bsolid*>(b->slots[solid].record));
}

// The solid passes the topology check silently; returns its volume by Open CASCADE.
double checked_volume(gco_block* b, int solid) {
  testsupport::run_log_capture log;
  EXPECT_EQ(check_brep_topology(b, solid), 0);
  EXPECT_FALSE(log.has("#TMSG")) << log.str();
  TopoDS_Shape shape;
  std::string why;
  EXPECT_EQ(occtbrep::to_occt_shape(b, solid, 1e-6, &shape, &why), 0) << why;
  return occtbrep::occt_volume(shape);
}

// Writes the block, reads it back and checks that every live solid, open ones included,
// reads back whole with its type. (The writer makes a slot it cannot write type 0 in the
// block as well: the solids are taken before it runs.)
void expect_round_trip(gco_block* b) {
  testsupport::scratch_dir dir;
  const std::string path = dir.file("prep.vwr");
  const std::vector<int> before = live_solids(b);
  std::vector<int> types;
  for (int s : before) types.push_back(gco_slot_type(b, s));
  ASSERT_EQ(write_gco_file(path.c_str(), 0, b->slots, b->count), 0);
  facefix::fixture_block rb;
  ASSERT_EQ(read_gco_file(path.c_str(), &rb.b), b->count);
  const std::vector<int> after = live_solids(&rb.b);
  EXPECT_EQ(before, after);
  std::vector<int> read_types;
  for (int s : after) read_types.push_back(gco_slot_type(&rb.b, s));
  EXPECT_EQ(types, read_types);
  testsupport::run_log_capture log;
  for (int s : after) {
    EXPECT_EQ(check_brep_topology(&rb.b, s), 0) << s;
    EXPECT_EQ(face_count(&rb.b, s), face_count(b, s));
  }
}

double z_range(gco_block* b, int solid, double* zmax) {
  double box[6];
  extents_set_empty(box);
  get_bsolid_extents(b, solid, box);
  *zmax = box[5];
  return box[2];
}

}  // namespace

// A 60-face block (hole limit 12): a hole of 4 or 11 wall faces is wrapped away, leaving the
// full block; a hole of exactly 12 stays, its walls a solid of their own.
TEST(ShrinkWrap, HolesBelowTheLimitGoAndOneOfTheLimitStays) {
  struct row {
    int sides;
    std::array<int, 4> strips;
    bool goes;
  };
  const row rows[] = {
      {4, {14, 13, 14, 13}, true}, {11, {12, 12, 12, 11}, true}, {12, {12, 11, 12, 11}, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.sides);
    fresh_run();
    facefix::fixture_block fb;
    const std::vector<feature> hole{{feature_kind::through_hole, r.sides, 5, 5, 2, 0}};
    const auto ids = prepfix::add_featured_block(&fb.b, r.strips, hole);
    ASSERT_EQ(face_count(&fb.b, ids.solid), 60);
    EXPECT_EQ(shrink_wrap_hole_limit(60), 12);
    const int c0 = fb.b.count;
    testsupport::run_log_capture log;
    int count = 0, *list = nullptr;
    ASSERT_EQ(remove_features_from_solid(&fb.b, ids.solid, -1, -1, &count, &list), 0);
    const std::string text = log.str();
    EXPECT_LT(fb.b.slots[ids.solid].id, 0);  // the old solid is replaced
    const std::vector<int> made = live_solids(&fb.b, c0);
    ASSERT_EQ(count, (int)made.size());
    for (int i = 0; i < count; ++i) EXPECT_EQ(list[i], made[(size_t)i]);
    delete[] list;
    if (r.goes) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(face_count(&fb.b, made[0]), 60 - r.sides);
      EXPECT_EQ(gco_slot_type(&fb.b, made[0]), GCO_BSOLID);
      EXPECT_NEAR(checked_volume(&fb.b, made[0]), prepfix::featured_block_volume({}), 1e-6);
      EXPECT_EQ(text.find("Leaving hole"), std::string::npos);
    } else {
      EXPECT_NE(text.find("Leaving hole with 12 faces : maximum faces in a hole is 12\n"),
                std::string::npos)
          << text;
      ASSERT_EQ(made.size(), 2u);
      int faces = 0, walls = -1;
      for (int s : made) {
        faces += face_count(&fb.b, s);
        if (face_count(&fb.b, s) == 12) walls = s;
      }
      EXPECT_EQ(faces, 60);
      ASSERT_GE(walls, 0);
      EXPECT_EQ(gco_slot_type(&fb.b, walls), GCO_OSOLID);
      double zmax = 0;
      EXPECT_NEAR(z_range(&fb.b, walls, &zmax), 0.0, 1e-9);
      EXPECT_NEAR(zmax, prepfix::kDepth, 1e-9);
    }
    expect_round_trip(&fb.b);
  }
}

// A hole of 200 faces in a 206-face block is over the limit (41); with QV_LIMIT_HOLE_SIZE_OFF
// there is no limit and it goes as well.
TEST(ShrinkWrap, NoHoleLimitWhenSwitchedOff) {
  for (bool off : {false, true}) {
    SCOPED_TRACE(off);
    fresh_run();
    if (off) setenv("QV_LIMIT_HOLE_SIZE_OFF", "1", 1);
    facefix::fixture_block fb;
    const std::vector<feature> hole{{feature_kind::through_hole, 200, 5, 5, 3, 0}};
    const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, hole);
    ASSERT_EQ(face_count(&fb.b, ids.solid), 206);
    const int c0 = fb.b.count;
    testsupport::run_log_capture log;
    int count = 0, *list = nullptr;
    remove_features_from_solid(&fb.b, ids.solid, -1, -1, &count, &list);
    delete[] list;
    const std::vector<int> made = live_solids(&fb.b, c0);
    if (off) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(face_count(&fb.b, made[0]), 6);
      EXPECT_NEAR(checked_volume(&fb.b, made[0]), prepfix::featured_block_volume({}), 1e-6);
    } else {
      EXPECT_TRUE(log.has("Leaving hole with 200 faces : maximum faces in a hole is 41\n"));
      EXPECT_EQ(made.size(), 2u);
    }
    unsetenv("QV_LIMIT_HOLE_SIZE_OFF");
  }
}

// A boss runs out of the face along its normal: no hole. The block closes under it and the
// boss stays, an open solid of its walls and cap above the top face.
TEST(ShrinkWrap, BossStaysAsASolidOfItsOwn) {
  fresh_run();
  facefix::fixture_block fb;
  const std::vector<feature> boss{{feature_kind::boss, 6, 5, 5, 2, 1.5}};
  const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, boss);
  const int c0 = fb.b.count;
  int count = 0, *list = nullptr;
  remove_features_from_solid(&fb.b, ids.solid, -1, -1, &count, &list);
  delete[] list;
  const std::vector<int> made = live_solids(&fb.b, c0);
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(count, 2);
  int body = -1, top = -1;
  for (int s : made) (gco_slot_type(&fb.b, s) == GCO_BSOLID ? body : top) = s;
  ASSERT_GE(body, 0);
  ASSERT_GE(top, 0);
  EXPECT_EQ(face_count(&fb.b, body), 6);
  EXPECT_NEAR(checked_volume(&fb.b, body), prepfix::featured_block_volume({}), 1e-6);
  EXPECT_EQ(face_count(&fb.b, top), 7);
  double zmax = 0;
  EXPECT_NEAR(z_range(&fb.b, top, &zmax), prepfix::kDepth, 1e-9);
  EXPECT_NEAR(zmax, prepfix::kDepth + 1.5, 1e-9);
  expect_round_trip(&fb.b);
}

// A group member that the wrap turns into three solids keeps the first in its place; the
// other two join the end of the group, marked as owned. Solids the pass appended are not
// processed again.
TEST(FeatureRemovalPass, MemberWrappedIntoThreeSolids) {
  fresh_run();
  tess_options.remove_features = 1;
  facefix::fixture_block fb;
  const std::vector<feature> bosses{{feature_kind::boss, 4, 3, 3, 1, 1},
                                    {feature_kind::boss, 5, 7, 7, 1, 2}};
  const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, bosses);
  fb.b.slots[ids.solid].header->subordinate = 'g';
  const int p1 = facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(100, 1.0, 2.0, 3.0));
  const int p2 = facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(100, 4.0, 5.0, 6.0));
  const int32_t members[3] = {p1, ids.solid, p2};
  const int group = facefix::add_entity(&fb.b, GCO_GROUP, 'n', create_detail(2701, 3, members));
  ASSERT_EQ(remove_features_pass(&fb.b), 0);
  const auto* g = static_cast<gco::detail*>(fb.b.slots[group].record);
  ASSERT_EQ(g->num_ents, 5);
  EXPECT_EQ(g->ent_ids[0], p1);
  EXPECT_EQ(g->ent_ids[2], p2);
  const std::vector<int> made = live_solids(&fb.b);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(g->ent_ids[1], made[0]);
  EXPECT_EQ(g->ent_ids[3], made[1]);
  EXPECT_EQ(g->ent_ids[4], made[2]);
  for (int s : made) EXPECT_EQ(fb.b.slots[s].header->subordinate, 'g');
  EXPECT_NEAR(checked_volume(&fb.b, made[0]), prepfix::featured_block_volume({}), 1e-6);
  expect_round_trip(&fb.b);
}

// Strip values: 0 and below strip nothing; a solid whose diagonal equals the value goes, and
// a detail member takes exactly its own place out of the list.
TEST(FeatureRemovalPass, StripSmallSolids) {
  const double diag = std::sqrt(12.0);  // the cube [0, 2]^3
  const struct {
    double value;
    bool stripped;
  } rows[] = {{0.0, false}, {-1.0, false}, {diag, true}, {diag * (1 - 1e-12), false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    fresh_run();
    brep_options.strip_val = r.value;
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
    const int top = solidfix::add_cube(&fb.b, 2.0).solid;
    const int member = solidfix::add_cube(&fb.b, 2.0).solid;
    fb.b.slots[member].header->subordinate = 'g';
    const int big = solidfix::add_cube(&fb.b, 3.0).solid;
    fb.b.slots[big].header->subordinate = 'g';
    const int p = facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(100, 1.0, 1.0, 1.0));
    const int32_t members[4] = {p, member, big, p};
    const int d = facefix::add_entity(&fb.b, GCO_DETAIL, 'n', create_detail(2700, 4, members));
    remove_features_pass(&fb.b);
    EXPECT_EQ(fb.b.slots[top].id < 0, r.stripped);
    EXPECT_EQ(fb.b.slots[member].id < 0, r.stripped);
    EXPECT_GE(fb.b.slots[big].id, 0);
    const auto* dr = static_cast<gco::detail*>(fb.b.slots[d].record);
    const std::vector<int> got(dr->ent_ids, dr->ent_ids + dr->num_ents);
    EXPECT_EQ(got, r.stripped ? std::vector<int>({p, big, p}) : std::vector<int>({p, member, big, p}));
  }
}

// The void shell of a solid goes with everything it uses, each entity once; the first shell
// is untouched and still a sound solid.
TEST(FeatureRemovalPass, StripVoidsLeavesTheFirstShell) {
  fresh_run();
  brep_options.strip_voids = 1;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  const solidfix::solid_fixture outer = solidfix::add_cube(&fb.b, 4.0);
  const int first_void_slot = fb.b.count;
  const solidfix::solid_fixture inner = solidfix::add_cube(&fb.b, 1.0);
  const int end_void = fb.b.count;
  auto* os = static_cast<gco::bsolid*>(fb.b.slots[outer.solid].record);
  const auto* is = static_cast<gco::bsolid*>(fb.b.slots[inner.solid].record);
  std::vector<int32_t> faces(os->faceid, os->faceid + os->nfaces[0]);
  faces.insert(faces.end(), is->faceid, is->faceid + is->nfaces[0]);
  const int32_t nf[2] = {os->nfaces[0], is->nfaces[0]};
  fb.b.slots[inner.solid].id = -1;
  free_bsolid(&os);
  fb.b.slots[outer.solid].record = create_bsolid(2400, 0, 2, nf, faces.data());
  remove_features_pass(&fb.b);
  EXPECT_EQ(static_cast<gco::bsolid*>(fb.b.slots[outer.solid].record)->nshells, 1);
  for (int i = first_void_slot; i < end_void; ++i) EXPECT_LT(fb.b.slots[i].id, 0) << i;
  for (int i = 1; i < first_void_slot; ++i) EXPECT_GE(fb.b.slots[i].id, 0) << i;
  EXPECT_NEAR(checked_volume(&fb.b, outer.solid), 64.0, 1e-9);
}

// Hole tags leave the solid as it was. Possible holes: a yellow point at the start of each
// second loop; holes of the wrap: a green point joining the parent detail, each hole once,
// or from both of its ends with tag_all_holes.
TEST(FeatureRemovalPass, HoleTags) {
  const std::vector<feature> holes{{feature_kind::through_hole, 4, 3, 3, 1, 0},
                                   {feature_kind::through_hole, 4, 7, 7, 1, 0}};
  {
    fresh_run();
    tess_options.tag_holes = 1;
    facefix::fixture_block fb;
    const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, holes);
    const int top = ids.faces[4];
    const auto* f = static_cast<gco::face*>(fb.b.slots[top].record);
    ASSERT_EQ(f->ndom, 3);
    const int c0 = fb.b.count;
    testsupport::run_log_capture log;
    tag_possible_hole(&fb.b, top);
    tag_possible_hole(&fb.b, ids.faces[0]);  // one loop: no tag
    ASSERT_EQ(fb.b.count, c0 + 1);
    const auto* pt = static_cast<gco::point*>(fb.b.slots[c0].record);
    const auto* e = static_cast<gco::edge*>(fb.b.slots[f->edgeptr[f->nedges[0]]].record);
    const auto* v = static_cast<gco::vertex*>(fb.b.slots[e->vertid[0]].record);
    EXPECT_EQ(pt->x, v->org[0]);
    EXPECT_EQ(pt->y, v->org[1]);
    EXPECT_EQ(pt->z, v->org[2]);
    std::string tag;
    ASSERT_EQ(get_tag_attr(&fb.b, c0, tag), 0);
    EXPECT_EQ(tag, "Hole-Location-1");
    int32_t kind = 0, rgb = 0;
    ASSERT_EQ(get_colour_attr(&fb.b, c0, &kind, &rgb), 0);
    EXPECT_EQ(kind, 100);
    EXPECT_EQ(rgb, 0xFFFF00);
    EXPECT_EQ(fb.b.slots[c0].header->type, GCO_POINT);
    EXPECT_EQ(fb.b.slots[c0].header->subordinate, 'n');
    EXPECT_TRUE(log.has("*** Tag Possible Hole at "));
    EXPECT_EQ(f->ndom, 3);
  }
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    fresh_run();
    tess_options.tag_holes = mode;
    tess_options.remove_features = 1;
    facefix::fixture_block fb;
    const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, holes);
    fb.b.slots[ids.solid].header->subordinate = 'g';
    const int32_t members[1] = {ids.solid};
    const int d = facefix::add_entity(&fb.b, GCO_DETAIL, 'n', create_detail(2700, 1, members));
    const int c0 = fb.b.count;
    testsupport::run_log_capture log;
    remove_features_pass(&fb.b);
    EXPECT_GE(fb.b.slots[ids.solid].id, 0);
    EXPECT_EQ(static_cast<gco::face*>(fb.b.slots[ids.faces[4]].record)->ndom, 3);
    EXPECT_EQ(live_solids(&fb.b), std::vector<int>({ids.solid}));
    const int points = mode == 3 ? 4 : 2;
    ASSERT_EQ(fb.b.count, c0 + points);
    const auto* dr = static_cast<gco::detail*>(fb.b.slots[d].record);
    ASSERT_EQ(dr->num_ents, 1 + points);
    for (int k = 0; k < points; ++k) {
      const int id = c0 + k;
      EXPECT_EQ(dr->ent_ids[1 + k], id);
      EXPECT_EQ(fb.b.slots[id].header->subordinate, 'g');
      std::string tag;
      ASSERT_EQ(get_tag_attr(&fb.b, id, tag), 0);
      EXPECT_EQ(tag, "Hole-Location-" + std::to_string(k + 1));
      int32_t kind = 0, rgb = 0;
      ASSERT_EQ(get_colour_attr(&fb.b, id, &kind, &rgb), 0);
      EXPECT_EQ(rgb, 0x00FF00);
      // At a corner of one of the holes.
      const auto* pt = static_cast<gco::point*>(fb.b.slots[id].record);
      const double r0 = std::hypot(pt->x - 3, pt->y - 3), r1 = std::hypot(pt->x - 7, pt->y - 7);
      EXPECT_NEAR(std::min(r0, r1), 1.0, 1e-12);
    }
    EXPECT_TRUE(log.has(" in solid " + std::to_string(ids.solid) + " ***"));
    expect_round_trip(&fb.b);
  }
}

// Without a hole-tag mode a face loses its inner loops, and their edges the face.
TEST(FeatureRemovalPass, InnerDomainsDropped) {
  fresh_run();
  facefix::fixture_block fb;
  const std::vector<feature> hole{{feature_kind::through_hole, 4, 5, 5, 2, 0}};
  const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, hole);
  const int top = ids.faces[4];
  auto* f = static_cast<gco::face*>(fb.b.slots[top].record);
  std::vector<int> inner(f->edgeptr + f->nedges[0], f->edgeptr + f->nedges[0] + f->nedges[1]);
  remove_face_inner_domains(&fb.b, top);
  EXPECT_EQ(f->ndom, 1);
  for (int e : inner) {
    const auto* er = static_cast<gco::edge*>(fb.b.slots[e].record);
    EXPECT_EQ(er->nface, 1);
    EXPECT_NE(er->faceid[0], top);
    EXPECT_EQ(er->faceid[1], -1);
  }
}

// A solid of one face is reported and left alone.
TEST(FeatureRemovalPass, OneFaceSolidLeftAlone) {
  fresh_run();
  facefix::fixture_block fb;
  const auto ids = prepfix::add_featured_block(&fb.b, {1, 1, 1, 1}, {});
  auto* s = static_cast<gco::bsolid*>(fb.b.slots[ids.solid].record);
  s->nfaces[0] = 1;
  testsupport::run_log_capture log;
  int count = 7, *list = nullptr;
  remove_features_from_solid(&fb.b, ids.solid, -1, -1, &count, &list);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(log.has("Error: failed to remove_features from sol gco_id " +
                      std::to_string(ids.solid) + "\n"));
  EXPECT_GE(fb.b.slots[ids.solid].id, 0);
}

// The face-list clean-up: lone-vertex faces and faces shared across shells are sound;
// broken edge uses and edges leading out of the solid remove the face that uses them.
TEST(FaceListCheck, InvalidFacesRemoved) {
  enum damage { none, lone_vertices, other_solid_face, big_face_id, edge_id_range, not_edge, two_shells };
  const struct {
    damage d;
    bool removed;
    const char* message;
  } rows[] = {
      {none, false, ""},
      {lone_vertices, false, ""},
      {other_solid_face, true, "points to Face"},
      {big_face_id, false, "Face List Has Invalid Face id"},
      {edge_id_range, true, "(Id Range)"},
      {not_edge, true, "(not EDGE)"},
      {two_shells, false, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE((int)r.d);
    fresh_run();
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
    const solidfix::solid_fixture a = solidfix::add_cube(&fb.b, 1.0);
    const solidfix::solid_fixture c = solidfix::add_cube(&fb.b, 2.0);
    auto* sa = static_cast<gco::bsolid*>(fb.b.slots[a.solid].record);
    const int F = sa->faceid[0];  // walked before the other face of its edge
    auto* f = static_cast<gco::face*>(fb.b.slots[F].record);
    const int e = f->edgeptr[1];
    auto* er = static_cast<gco::edge*>(fb.b.slots[e].record);
    switch (r.d) {
      case none: break;
      case lone_vertices:
        for (int u = 0; u < f->nedges[0]; ++u) f->edgeptr[u] = -er->vertid[0];
        break;
      case other_solid_face:
        er->faceid[1] = static_cast<gco::bsolid*>(fb.b.slots[c.solid].record)->faceid[0];
        break;
      case big_face_id: {
        std::vector<int32_t> faces(sa->faceid, sa->faceid + 6);
        faces.push_back(fb.b.count);
        const int32_t nf[1] = {7};
        free_bsolid(&sa);
        fb.b.slots[a.solid].record = create_bsolid(2400, 0, 1, nf, faces.data());
        break;
      }
      case edge_id_range: f->edgeptr[1] = fb.b.count + 5; break;
      case not_edge: f->edgeptr[1] = er->curvid; break;
      case two_shells: {
        const auto* sc = static_cast<gco::bsolid*>(fb.b.slots[c.solid].record);
        std::vector<int32_t> faces(sa->faceid, sa->faceid + 6);
        faces.insert(faces.end(), sc->faceid, sc->faceid + 6);
        const int32_t nf[2] = {6, 6};
        fb.b.slots[c.solid].id = -1;
        free_bsolid(&sa);
        fb.b.slots[a.solid].record = create_bsolid(2400, 0, 2, nf, faces.data());
        // An edge of the second shell names a face of the first.
        const int e2 = static_cast<gco::face*>(fb.b.slots[sc->faceid[0]].record)->edgeptr[0];
        static_cast<gco::edge*>(fb.b.slots[e2].record)->faceid[1] = F;
        break;
      }
    }
    testsupport::run_log_capture log;
    EXPECT_EQ(remove_features(&fb.b), 1);
    const std::string text = log.str();
    EXPECT_EQ(fb.b.slots[F].id < 0, r.removed);
    if (r.removed) {
      EXPECT_NE(text.find("remove_features: Solid " + std::to_string(a.solid) +
                          " Face marked as invalid " + std::to_string(F) + "\n"),
                std::string::npos)
          << text;
    }
    if (*r.message) {
      EXPECT_NE(text.find(r.message), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "");
    }
    if (r.d == other_solid_face) {
      EXPECT_EQ(er->nface, 1);
    }
    int live_faces = 0;
    for (int i = 0; i < fb.b.count; ++i)
      live_faces += gco_slot_type(&fb.b, i) == GCO_FACE && fb.b.slots[i].id >= 0;
    EXPECT_EQ(live_faces, 12 - (r.removed ? 1 : 0));
  }
}

// An open solid of faces read one by one (each with its own edges and vertices) is sewn,
// replaced by its sewn copy and then wrapped: the through hole goes as it does in a B-rep
// solid, and the copy stands in the detail's member list.
TEST(FeatureRemovalPass, OpenSolidSewnThenWrapped) {
  fresh_run();
  facefix::fixture_block src;
  const std::vector<feature> hole{{feature_kind::through_hole, 4, 5, 5, 2, 0}};
  const auto ids = prepfix::add_featured_block(&src.b, {1, 1, 1, 1}, hole);
  for (int f : ids.faces) ASSERT_EQ(generate_face_edge_data(&src.b, f, 1e-6, 0), 0);
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  std::vector<int> bodies;
  ASSERT_EQ(loosefix::add_loose_faces(&src.b, ids.solid, 0.0, &fb.b, &bodies), 0);
  std::vector<int32_t> faces;
  for (int b : bodies) {
    const auto* s = static_cast<gco::bsolid*>(fb.b.slots[b].record);
    faces.push_back(s->faceid[0]);
    fb.b.slots[b].id = -1;
  }
  const int32_t nf[1] = {(int32_t)faces.size()};
  const int open = facefix::add_entity(&fb.b, GCO_OSOLID, 'g', create_bsolid(2400, 1, 1, nf, faces.data()));
  for (int32_t f : faces) static_cast<gco::face*>(fb.b.slots[f].record)->solid = open;
  const int32_t members[1] = {open};
  const int d = facefix::add_entity(&fb.b, GCO_DETAIL, 'n', create_detail(2700, 1, members));
  const int c0 = fb.b.count;
  testsupport::run_log_capture log;
  ASSERT_EQ(remove_features_pass(&fb.b), 0);
  EXPECT_FALSE(log.has("whilst sewing")) << log.str();
  EXPECT_LT(fb.b.slots[open].id, 0);
  const std::vector<int> made = live_solids(&fb.b, c0);
  ASSERT_FALSE(made.empty());
  const int result = made.back();
  const auto* dr = static_cast<gco::detail*>(fb.b.slots[d].record);
  ASSERT_EQ(dr->num_ents, 1);
  EXPECT_EQ(dr->ent_ids[0], result);
  EXPECT_EQ(face_count(&fb.b, result), 6);
  EXPECT_EQ(gco_slot_type(&fb.b, result), GCO_BSOLID);
  EXPECT_NEAR(checked_volume(&fb.b, result), prepfix::featured_block_volume({}), 1e-6);
}

// An open solid that cannot be sewn into one body keeps its faces; without a tag mode they
// lose their inner loops, with tag_holes each gains a yellow point instead.
TEST(FeatureRemovalPass, OpenSolidNotSewnKeepsItsFaces) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    fresh_run();
    tess_options.tag_holes = mode;
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
    topofix::builder t(&fb.b);
    const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    for (double x0 : {0.0, 20.0}) {
      std::vector<int> outer, inner;
      const double sq[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& c : sq) outer.push_back(t.vertex(x0 + 4 * c[0], 4 * c[1], 0));
      for (int k = 3; k >= 0; --k) inner.push_back(t.vertex(x0 + 1 + 2 * sq[k][0], 1 + 2 * sq[k][1], 0));
      const double org[3] = {x0, 0, 0};
      t.face(t.plane(org, ex, ey), {prepfix::make_loop(t, outer), prepfix::make_loop(t, inner)});
    }
    const auto ids = t.build(GCO_OSOLID);
    const int c0 = fb.b.count;
    testsupport::run_log_capture log;
    int count = 0, *list = nullptr;
    remove_features_from_solid(&fb.b, ids.solid, -1, -1, &count, &list);
    delete[] list;
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.has("whilst sewing Solid " + std::to_string(ids.solid) + "\n")) << log.str();
    EXPECT_GE(fb.b.slots[ids.solid].id, 0);
    for (int f : ids.faces)
      EXPECT_EQ(static_cast<gco::face*>(fb.b.slots[f].record)->ndom, mode ? 2 : 1);
    EXPECT_EQ(fb.b.count, c0 + (mode ? 2 : 0));
    if (mode) {
      std::string tag;
      ASSERT_EQ(get_tag_attr(&fb.b, c0 + 1, tag), 0);
      EXPECT_EQ(tag, "Hole-Location-2");
    }
  }
}

// A solid of two shells becomes one solid per shell, each named by its own faces and
// vertices, so each passes the topology check.
TEST(ShrinkWrap, ShellsBecomeSolidsOfTheirOwn) {
  fresh_run();
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  const solidfix::solid_fixture a = solidfix::add_cube(&fb.b, 4.0);
  const solidfix::solid_fixture c = solidfix::add_cube(&fb.b, 1.0);
  auto* sa = static_cast<gco::bsolid*>(fb.b.slots[a.solid].record);
  const auto* sc = static_cast<gco::bsolid*>(fb.b.slots[c.solid].record);
  std::vector<int32_t> faces(sa->faceid, sa->faceid + 6);
  faces.insert(faces.end(), sc->faceid, sc->faceid + 6);
  const int32_t nf[2] = {6, 6};
  fb.b.slots[c.solid].id = -1;
  free_bsolid(&sa);
  fb.b.slots[a.solid].record = create_bsolid(2400, 0, 2, nf, faces.data());
  const int c0 = fb.b.count;
  int count = 0, *list = nullptr;
  ASSERT_EQ(shrink_wrap_solid(&fb.b, a.solid, &count, &list), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::vector<int>(list, list + 2), live_solids(&fb.b, c0));
  EXPECT_NEAR(checked_volume(&fb.b, list[0]), 64.0, 1e-9);
  EXPECT_NEAR(checked_volume(&fb.b, list[1]), 1.0, 1e-9);
  delete[] list;
  EXPECT_LT(fb.b.slots[a.solid].id, 0);
}

// The solids the wrap makes hold B-rep solid records, open ones too (only the header says
// open), so a GCO file takes them and gives them back: five faces of a cube made a solid of
// their own, a cube with an edge of one face classified open, a whole cube classified
// closed.
TEST(ShrinkWrap, OpenSolidsKeepTheirBrepRecord) {
  fresh_run();
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  const solidfix::solid_fixture a = solidfix::add_cube(&fb.b, 2.0);
  const solidfix::solid_fixture b = solidfix::add_cube(&fb.b, 1.0);
  const solidfix::solid_fixture c = solidfix::add_cube(&fb.b, 3.0);
  const auto* sa = static_cast<gco::bsolid*>(fb.b.slots[a.solid].record);
  const std::vector<int> five(sa->faceid, sa->faceid + 5);
  int made = -1;
  ASSERT_EQ(make_solid_from_faces(&fb.b, a.solid, five.data(), 5, &made), 0);
  fb.b.slots[a.solid].id = -1;  // replaced by the solid of five faces
  const auto* fb0 = static_cast<gco::face*>(fb.b.slots[b.faces[0]].record);
  static_cast<gco::edge*>(fb.b.slots[std::abs(fb0->edgeptr[0])].record)->nface = 1;
  for (int id : {b.solid, c.solid}) ASSERT_EQ(classify_solid_open_closed(&fb.b, id), 0);
  const std::vector<int> solids = {made, b.solid, c.solid};
  const std::vector<int> types = {GCO_OSOLID, GCO_OSOLID, GCO_BSOLID}, faces = {5, 6, 6};
  for (size_t i = 0; i < solids.size(); ++i) {
    EXPECT_EQ(gco_slot_type(&fb.b, solids[i]), types[i]) << i;
    EXPECT_EQ(static_cast<gco::bsolid*>(fb.b.slots[solids[i]].record)->rec_type, GCO_BSOLID) << i;
  }
  testsupport::scratch_dir dir;
  const std::string path = dir.file("wrap.vwr");
  ASSERT_EQ(write_gco_file(path.c_str(), 0, fb.b.slots, fb.b.count), 0);
  facefix::fixture_block rb;
  ASSERT_EQ(read_gco_file(path.c_str(), &rb.b), fb.b.count);
  for (size_t i = 0; i < solids.size(); ++i) {
    EXPECT_EQ(gco_slot_type(&rb.b, solids[i]), types[i]) << i;
    if (gco_slot_type(&rb.b, solids[i]) == types[i]) {
      EXPECT_EQ(face_count(&rb.b, solids[i]), faces[i]) << i;
    }
  }
}

// A second loop led by a lone vertex is tagged at that vertex; one led by a use without
// geometry has no point to tag.
TEST(FeatureRemovalPass, PossibleHoleAtALoneVertex) {
  for (bool lone : {true, false}) {
    SCOPED_TRACE(lone);
    fresh_run();
    tess_options.tag_holes = 1;
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
    topofix::builder t(&fb.b);
    std::vector<int> outer;
    for (const auto& c : {std::array<double, 2>{0, 0}, {4, 0}, {4, 4}, {0, 4}})
      outer.push_back(t.vertex(c[0], c[1], 0));
    const int v = t.vertex(1.5, 2.5, 0);
    const double org[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    t.face(t.plane(org, ex, ey), {prepfix::make_loop(t, outer), {{lone ? -v : 0, 1}}});
    const auto ids = t.build(GCO_OSOLID);
    const int c0 = fb.b.count;
    tag_possible_hole(&fb.b, ids.faces[0]);
    ASSERT_EQ(fb.b.count, c0 + (lone ? 1 : 0));
    if (lone) {
      const auto* p = static_cast<gco::point*>(fb.b.slots[c0].record);
      EXPECT_EQ(p->x, 1.5);
      EXPECT_EQ(p->y, 2.5);
    }
  }
}
