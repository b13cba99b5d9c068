// Mirrored and scaled details: the mirrors and scales of the dittos move into copies of
// their details, so that every ditto afterwards places a rotation with scale 1 and every
// point of the model lands where it did before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/records/view_3d.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/mirror_scale.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

using point3 = std::array<double, 3>;

// A rotation or mirror, a translation and a uniform scale, in the convention of a ditto's
// transform: points are row vectors, so the three rows of m are the images of the x, y and z axes.
// The defaults give the identity.
struct placement {
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double t[3] = {0, 0, 0};
  double s = 1;
  // The scale multiplies the turned point and leaves t alone. With the matrix of kRotZ, scale 2
  // and t = (1, 1, 1), the point (1, 2, 3) turns into (-2, 1, 3), doubles to (-4, 2, 6) and lands
  // at (-3, 3, 7).
  point3 apply(const double* p) const {
    point3 q;
    for (int c = 0; c < 3; ++c) q[c] = (p[0] * m[c] + p[1] * m[3 + c] + p[2] * m[6 + c]) * s + t[c];
    return q;
  }
};

// Placement of a point first by inner, then by outer.
placement then(const placement& inner, const placement& outer) {
  placement r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double v = 0;
      // With row vectors the combined matrix is inner times outer. The order matters: a mirror in
      // x and a quarter turn about z give different matrices when swapped.
      for (int k = 0; k < 3; ++k) v += inner.m[3 * i + k] * outer.m[3 * k + j];
      r.m[3 * i + j] = v;
    }
  // Scales multiply, and the inner translation goes through the whole outer placement, its scale
  // included, because the outer ditto moves everything inside the detail, translated parts as
  // well.
  r.s = inner.s * outer.s;
  const point3 t = outer.apply(inner.t);
  for (int c = 0; c < 3; ++c) r.t[c] = t[c];
  return r;
}

// The record keeps matrix and translation in one array of 12 doubles, the matrix row by row in the
// first nine, and the scale in a field of its own.
placement of(const gco::ditto* d) {
  placement p;
  std::copy(d->transform, d->transform + 9, p.m);
  std::copy(d->transform + 9, d->transform + 12, p.t);
  p.s = d->scale;
  return p;
}

// Goes down from faces over edge uses to vertices, so a vertex comes out once for each end of an
// edge use that meets it. The repeats do no harm, since a copy with the same topology repeats them
// equally often. The slot's header is read unchecked: the caller must have tested it.
void solid_points(gco_block* b, int solid, const placement& at, std::vector<point3>* out) {
  auto* s = gco_record_of<gco::bsolid>(b, solid, b->slots[solid].header->type);
  for (int k = 0; s && k < bsolid_face_count(s); ++k) {
    auto* f = gco_record_of<gco::face>(b, s->faceid[k], GCO_FACE);
    for (int u = 0; f && u < face_edge_use_count(f); ++u)
      if (auto* e = gco_record_of<gco::edge>(b, f->edgeptr[u], GCO_EDGE))
        for (int v : e->vertid)
          if (auto* vx = gco_record_of<gco::vertex>(b, v, GCO_VERTEX)) out->push_back(at.apply(vx->org));
  }
}

// Every point and solid vertex that the top-level dittos place, sorted.
void placed(gco_block* b, int detail, const placement& at, std::vector<point3>* out, int depth) {
  // Ends the recursion if details place each other in a circle. ASSERT macros return from the
  // function, which is why this one is void and hands its points back through out.
  ASSERT_LT(depth, 10);
  auto* d = gco_record_of<gco::detail>(b, detail, GCO_DETAIL);
  ASSERT_NE(d, nullptr);
  for (int k = 0; k < d->num_ents; ++k) {
    const int id = d->ent_ids[k];
    gco_slot* s = gco_slot_at(b, id);
    if (!s || !s->header || s->id < 0) continue;
    if (auto* p = gco_record_of<gco::point>(b, id, GCO_POINT)) {
      const double xyz[3] = {p->x, p->y, p->z};
      out->push_back(at.apply(xyz));
    } else if (s->header->type == GCO_BSOLID || s->header->type == GCO_OSOLID) {
      solid_points(b, id, at, out);
    } else if (auto* t = gco_record_of<gco::ditto>(b, id, GCO_DITTO)) {
      // The ditto's own placement comes first and that of the enclosing levels second, since a
      // member's coordinates are those of its own detail.
      placed(b, t->detail_id, then(of(t), at), out, depth + 1);
    }
  }
}

// Starts from the dittos marked 'n'; those marked 'g' belong to a detail and are reached through
// it. Starting from them too would count their points again, without the placement of the levels
// above.
std::vector<point3> placed_points(gco_block* b) {
  std::vector<point3> out;
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (s.id < 0 || !s.header || s.header->subordinate != 'n') continue;
    if (auto* t = gco_record_of<gco::ditto>(b, i, GCO_DITTO)) placed(b, t->detail_id, of(t), &out, 0);
  }
  // The call under test makes new entities with new ids, so the order of the visit can differ
  // before and after. Sorting by x, then y, then z makes the lists comparable.
  std::sort(out.begin(), out.end());
  return out;
}

void expect_same_places(const std::vector<point3>& before, const std::vector<point3>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(before[i][c], after[i][c], 1e-9) << i;
}

// Afterwards no live ditto mirrors or scales.
void expect_rotations_only(gco_block* b) {
  for (int i = 0; i < b->count; ++i) {
    if (b->slots[i].id < 0) continue;
    auto* d = gco_record_of<gco::ditto>(b, i, GCO_DITTO);
    if (!d) continue;
    const double* m = d->transform;
    // Determinant, expanded along the first row: +1 for a rotation, -1 for a mirror. For kMirrorX
    // it is -1 * (1 * 1 - 0 * 0) = -1. As the scale must be exactly 1, the product being 1 rules
    // out a mirror.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_NEAR(det * d->scale, 1.0, 1e-9) << "ditto " << i;
    EXPECT_EQ(d->scale, 1.0) << "ditto " << i;
  }
}

std::string tag(gco_block* b, int id) {
  std::string t;
  get_tag_attr(b, id, t);
  return t;
}

// Counts the DETAIL_SCALE attributes (code 445700) of an entity. Each one found is read into last,
// so last ends with what the final read left there and is untouched if there are none.
int detail_scale_count(gco_block* b, int id, double* last) {
  int n = 0, index = -1;
  while (find_next_attribute(b, id, 445700, &index) == 0) {
    int k = 1;
    get_attr_doubles(b, id, index, &k, last);
    ++n;
  }
  return n;
}

class MirrorScale : public ::testing::Test {
 protected:
  void SetUp() override {
    progress_log.info = progress_log.debug = progress_log.errors = 1;
    add_entity(&block, GCO_POINT, 'n', create_point(100, 9, 9, 9));  // ids do not start at 0
  }
  void TearDown() override { free_gco_block(&block); }

  // A detail of a point at (1, 2, 3) and a unit cube.
  int detail_named(const char* name) {
    const fixtures::cube_ids cube = fixtures::add_cube(&block);
    block.slots[cube.solid].header->subordinate = 'g';
    block.slots[cube.point].header->subordinate = 'g';
    // The coordinates differ in size and none is zero, so a mirror in any axis, a swap of axes or
    // a scale shows in the result.
    const int p = add_entity(&block, GCO_POINT, 'g', create_point(100, 1, 2, 3));
    const int32_t ids[2] = {p, cube.solid};
    const int d = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, ids));
    add_tag_attr(&block, d, name);
    return d;
  }
  // The matrix fills tr[0] to tr[8] and the translation tr[9] to tr[11], the layout that of()
  // reads back. A ditto meant as a member of a detail needs sub 'g', or placed_points would take
  // it for a top-level one.
  int ditto(int detail, const std::array<double, 9>& m, double s, const std::array<double, 3>& t, char sub = 'n') {
    double tr[12];
    std::copy(m.begin(), m.end(), tr);
    std::copy(t.begin(), t.end(), tr + 9);
    return add_entity(&block, GCO_DITTO, sub, create_ditto(2710, detail, s, tr));
  }
  // Gives null if the entity is no ditto; NestedDittosAndOrphans uses this to pick the dittos out
  // of a member list.
  gco::ditto* rec(int id) { return gco_record_of<gco::ditto>(&block, id, GCO_DITTO); }
  int details() {
    int n = 0;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id >= 0 && gco_record_of<gco::detail>(&block, i, GCO_DETAIL)) ++n;
    return n;
  }

  gco_block block;
};

const std::array<double, 9> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::array<double, 9> kMirrorX = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
// Quarter turn about z that takes x to y and y to -x. Its determinant is +1, so at scale 1 it
// needs no copy of the detail.
const std::array<double, 9> kRotZ = {0, 1, 0, -1, 0, 0, 0, 0, 1};
// The identity placement: matrix and zero translation.
const double kPlaceIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

TEST_F(MirrorScale, NothingToDo) {
  const int d = detail_named("B");
  ditto(d, kRotZ, 1, {1, 2, 3});
  const int count = block.count;
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  EXPECT_EQ(block.count, count);
  EXPECT_EQ(rec(count - 1)->detail_id, d);
  // A mirroring ditto but no live detail.
  block.slots[d].id = -1;
  // This ditto alone accounts for the one slot more: with its detail dead there is nothing to
  // copy, and that is no error.
  ditto(d, kMirrorX, 1, {0, 0, 0});
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  EXPECT_EQ(block.count, count + 1);
}

TEST_F(MirrorScale, MirrorsMatchesAndScales) {
  const int B = detail_named("B");
  // A plain rotation that keeps B in use. With no user left, B would be removed as an orphan, as C
  // is in ScaledCopyOfADetailWithoutScale.
  const int keep = ditto(B, kRotZ, 1, {0, 0, 7});
  const int m1 = ditto(B, kMirrorX, 1, {5, 0, 0});
  const int m2 = ditto(B, kMirrorX, 1, {0, 5, 0});
  const int s2 = ditto(B, kIdentity, 2, {0, 0, 5});
  const std::vector<point3> before = placed_points(&block);
  testsupport::run_log_capture log;
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  expect_same_places(before, placed_points(&block));
  expect_rotations_only(&block);

  EXPECT_EQ(rec(keep)->detail_id, B);
  const int E = rec(m1)->detail_id;
  EXPECT_NE(E, B);
  EXPECT_EQ(tag(&block, E), "B-mirrored");
  // The mirror is split into a reflection through the origin, which goes into the copy, and the
  // rotation left over: diag(-1, 1, 1) = -1 * diag(1, -1, -1). The copy's point (-1, -2, -3) is
  // turned to (-1, 2, 3) and moved by (5, 0, 0) to (4, 2, 3), where (1, 2, 3) landed before.
  const double diag[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(rec(m1)->transform[k], diag[k]);
  // The copy's point is the old one through the origin.
  auto* e = gco_record_of<gco::detail>(&block, E, GCO_DETAIL);
  ASSERT_NE(e, nullptr);
  gco::point* p = nullptr;
  for (int k = 0; k < e->num_ents && !p; ++k) p = gco_record_of<gco::point>(&block, e->ent_ids[k], GCO_POINT);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(e->num_ents, 2);
  EXPECT_EQ(p->x, -1);
  EXPECT_EQ(p->y, -2);
  EXPECT_EQ(p->z, -3);
  EXPECT_EQ(block.slots[E].header->subordinate, 'g');
  // The copied faces' planes went with them: every vertex of a face lies on its plane.
  for (int k = 0; k < e->num_ents; ++k) {
    auto* sol = gco_record_of<gco::bsolid>(&block, e->ent_ids[k], GCO_BSOLID);
    if (!sol) continue;
    for (int j = 0; j < bsolid_face_count(sol); ++j) {
      auto* f = gco_record_of<gco::face>(&block, sol->faceid[j], GCO_FACE);
      ASSERT_NE(f, nullptr);
      auto* pl = gco_record_of<gco::plane>(&block, f->surfid, GCO_PLANE);
      ASSERT_NE(pl, nullptr);
      for (int u = 0; u < face_edge_use_count(f); ++u) {
        auto* edge = gco_record_of<gco::edge>(&block, f->edgeptr[u], GCO_EDGE);
        ASSERT_NE(edge, nullptr);
        for (int v : edge->vertid) {
          const double* o = gco_record_of<gco::vertex>(&block, v, GCO_VERTEX)->org;
          // Value of the plane equation at the vertex. A plane x - 1 = 0 left as it was would give
          // -2 at a mirrored vertex with x = -1. Either direction of the normal passes.
          EXPECT_NEAR(pl->a * o[0] + pl->b * o[1] + pl->c * o[2] + pl->d, 0.0, 1e-12);
          EXPECT_LE(o[0], 0.0);  // mirrored through the origin in x
        }
      }
    }
  }
  // The second mirror shares the copy.
  EXPECT_EQ(rec(m2)->detail_id, E);
  // The scale in the message carries the mirror as its sign: scale 1 with determinant -1 prints as
  // -1.000000.
  EXPECT_TRUE(log.has("Match previous new detail " + std::to_string(E) + " old detail " + std::to_string(B) +
                      " and scale -1.000000\n"))
      << log.str();
  EXPECT_TRUE(log.has("New detail id " + std::to_string(E) + " (old " + std::to_string(B) +
                      ") created with name B-mirrored\n"));
  // The first copy gave B its scale; a copy at another scale says so in its name.
  double g = 0;
  EXPECT_EQ(detail_scale_count(&block, B, &g), 1);
  EXPECT_EQ(g, 1.0);
  const int S = rec(s2)->detail_id;
  // The suffix appears because B carries scale 1 by now and the copy has 2. A detail without a
  // scale of its own passes its plain name on, as C does further down.
  EXPECT_EQ(tag(&block, S), "B-scale2.");
  EXPECT_EQ(rec(s2)->scale, 1.0);
  // B, the mirrored copy shared by m1 and m2, and the scaled copy.
  EXPECT_EQ(details(), 3);
}

TEST_F(MirrorScale, CopyOfAnUnnamedDetailKeepsItsName) {
  const int32_t none = 0;
  const int D = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 0, &none));
  const int a = ditto(D, kMirrorX, 1, {0, 0, 0});
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  const int E = rec(a)->detail_id;
  EXPECT_NE(E, D);
  // An empty name gets the suffix too, so the tag is the suffix alone.
  EXPECT_EQ(tag(&block, E), "-mirrored");
  double g = 0;
  EXPECT_EQ(detail_scale_count(&block, E, &g), 1);  // inherited from the old detail
}

TEST_F(MirrorScale, ScaledCopyOfADetailWithoutScale) {
  const int C = detail_named("C");
  // The copy takes the factor 2, which puts its point at (2, 4, 6), and the ditto keeps the
  // quarter turn and the translation. Before and after, the point lands at (-3, 3, 7).
  const int a = ditto(C, kRotZ, 2, {1, 1, 1});
  const std::vector<point3> before = placed_points(&block);
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  expect_same_places(before, placed_points(&block));
  expect_rotations_only(&block);
  EXPECT_EQ(tag(&block, rec(a)->detail_id), "C");
  double g = 0;
  EXPECT_EQ(detail_scale_count(&block, C, &g), 0);  // C itself was removed as an orphan
  EXPECT_EQ(detail_scale_count(&block, rec(a)->detail_id, &g), 1);
  EXPECT_EQ(g, 2.0);
  EXPECT_EQ(block.slots[C].id, -1);
}

// A DETAIL_SCALE that holds no double reads as none: the scaled copy gets its own scale and
// keeps the detail's name, as a detail without one does.
TEST_F(MirrorScale, UnreadableDetailScaleCountsAsNone) {
  const int C = detail_named("C");
  // The attribute has the right code but holds text, so a search by code finds it while a read of
  // doubles gets no scale from it.
  ASSERT_EQ(add_text_attribute_u(&block, C, 445700, "DETAIL_SCALE", "two"), 0);
  const int a = ditto(C, kRotZ, 2, {1, 1, 1});
  const std::vector<point3> before = placed_points(&block);
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  expect_same_places(before, placed_points(&block));
  const int copy = rec(a)->detail_id;
  EXPECT_EQ(tag(&block, copy), "C");
  double g = 0;
  EXPECT_EQ(detail_scale_count(&block, copy, &g), 2);  // the unreadable one and the copy's own
  EXPECT_EQ(g, 2.0);
}

TEST_F(MirrorScale, NestedDittosAndOrphans) {
  // O holds a mirrored ditto of I and a plain ditto of J; one mirrored root ditto uses O.
  const int I = detail_named("I");
  const int J = detail_named("J");
  const int inner_i = ditto(I, kMirrorX, 1, {2, 0, 0}, 'g');
  const int inner_j = ditto(J, kRotZ, 1, {0, 3, 0}, 'g');
  const int p = add_entity(&block, GCO_POINT, 'g', create_point(100, 4, 5, 6));
  const int32_t ids[3] = {inner_i, inner_j, p};
  const int O = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 3, ids));
  add_tag_attr(&block, O, "O");
  const int root = ditto(O, kMirrorX, 1, {10, 0, 0});
  const std::vector<point3> before = placed_points(&block);
  testsupport::run_log_capture log;
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  expect_same_places(before, placed_points(&block));
  expect_rotations_only(&block);
  const int copy = rec(root)->detail_id;
  EXPECT_EQ(tag(&block, copy), "O-mirrored");
  // The mirror of I is cancelled by its parent's: the copy's ditto keeps I.
  std::vector<int> copied_dittos;
  auto* c = gco_record_of<gco::detail>(&block, copy, GCO_DETAIL);
  for (int k = 0; k < c->num_ents; ++k)
    if (rec(c->ent_ids[k])) copied_dittos.push_back(c->ent_ids[k]);
  ASSERT_EQ(copied_dittos.size(), 2u);
  EXPECT_EQ(rec(copied_dittos[0])->detail_id, I);
  EXPECT_TRUE(log.has("Multi use => det -1.000000 pdet -1.000000\n")) << log.str();
  // J is placed mirrored now: its copy; J itself had no other user and went with O.
  const int Jm = rec(copied_dittos[1])->detail_id;
  EXPECT_EQ(tag(&block, Jm), "J-mirrored");
  EXPECT_TRUE(log.has("Orphan detail " + std::to_string(J) + " removed\n")) << log.str();
  EXPECT_TRUE(log.has("Orphan detail ditto " + std::to_string(inner_i) + " removed\n"));
  EXPECT_TRUE(log.has("Orphan detail " + std::to_string(O) + " removed\n"));
  EXPECT_EQ(block.slots[O].id, -1);
  EXPECT_EQ(block.slots[inner_j].id, -1);
  EXPECT_GE(block.slots[I].id, 0);
}

TEST_F(MirrorScale, PlainDittoStillVisitsItsDetail) {
  const int I = detail_named("I");
  const int inner = ditto(I, kMirrorX, 1, {2, 0, 0}, 'g');
  const int32_t ids[1] = {inner};
  const int O = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  const int root = ditto(O, kRotZ, 1, {0, 0, 4});
  const std::vector<point3> before = placed_points(&block);
  EXPECT_EQ(make_mirror_scale_details(&block), 0);
  expect_same_places(before, placed_points(&block));
  expect_rotations_only(&block);
  EXPECT_EQ(rec(root)->detail_id, O);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(rec(root)->transform[k], kRotZ[k]);
  EXPECT_EQ(tag(&block, rec(inner)->detail_id), "I-mirrored");
}

TEST_F(MirrorScale, DetailPlacingItselfIsReported) {
  const int D = detail_named("D");
  // The ditto needs D's id and D needs the ditto's, so it joins the member list after both exist.
  // This test does not call placed_points, which would run into its depth limit here.
  const int self = ditto(D, kIdentity, 1, {1, 0, 0}, 'g');
  ASSERT_EQ(add_detail_member(&block, D, self), 0);
  ditto(D, kMirrorX, 1, {0, 0, 0});
  testsupport::run_log_capture log;
  EXPECT_EQ(make_mirror_scale_details(&block), -1);
  EXPECT_TRUE(log.has("places itself through its dittos")) << log.str();
}

// Reads the first value of the first attribute with this code, or gives -1 if there is none. Live
// entities have no negative id, so -1 cannot be mistaken for a reference.
int first_int_of(gco_block* b, int id, int32_t code) {
  int index = -1;
  if (find_next_attribute(b, id, code, &index) != 0) return -1;
  int32_t v = -1;
  int n = 1;
  get_attr_ints(b, id, index, &n, &v);
  return v;
}

// A detail of a model view and a PMI entity that name each other, copied for a mirror.
struct view_case {
  // -1 marks a copy that was not found; the test asserts on it before it uses the ids.
  int view = 0, pmi = 0, copy = 0, copied_view = -1, copied_pmi = -1;
};
view_case mirror_view_case(gco_block* b) {
  view_case c;
  c.view = add_entity(b, GCO_VIEW_3D, 'g', create_view_3d(0));
  c.pmi = add_entity(b, GCO_DIMENSION2, 'g', create_dimension2(0));
  add_int_attribute_k_u(b, c.view, 30301, "view_visible_pmi", c.pmi, 'k');
  add_int_attribute_k_u(b, c.pmi, 30301, "view_visible_pmi", c.view, 'k');
  const int32_t ids[2] = {c.view, c.pmi};
  const int d = add_entity(b, GCO_DETAIL, 'n', create_detail(2700, 2, ids));
  add_tag_attr(b, d, "V");
  const double mirror[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int a = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, mirror));
  // The unmirrored ditto keeps the old detail in use, so that the old view and PMI can still be
  // read after the call.
  const int keep = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, kPlaceIdentity));
  (void)keep;
  EXPECT_EQ(make_mirror_scale_details(b), 0);
  c.copy = gco_record_of<gco::ditto>(b, a, GCO_DITTO)->detail_id;
  auto* e = gco_record_of<gco::detail>(b, c.copy, GCO_DETAIL);
  for (int k = 0; e && k < e->num_ents; ++k) {
    const int t = gco_slot_type(b, e->ent_ids[k]);
    if (t == GCO_VIEW_3D) c.copied_view = e->ent_ids[k];
    if (t == GCO_DIMENSION2) c.copied_pmi = e->ent_ids[k];
  }
  return c;
}

TEST_F(MirrorScale, CopiedViewsAndPmiNameEachOther) {
  const view_case c = mirror_view_case(&block);
  ASSERT_GE(c.copied_view, 0);
  ASSERT_GE(c.copied_pmi, 0);
  EXPECT_EQ(first_int_of(&block, c.copied_view, 30301), c.copied_pmi);
  EXPECT_EQ(first_int_of(&block, c.copied_pmi, 30301), c.copied_view);
  // The old ones are left as they were.
  EXPECT_EQ(first_int_of(&block, c.view, 30301), c.pmi);
  EXPECT_EQ(first_int_of(&block, c.pmi, 30301), c.view);
}

TEST_F(MirrorScale, ViewTakesThePmiCopyBeforeIt) {
  // Old view 1 shows old PMI 2. The new detail holds three copies of the PMI and, between
  // the first and the second, a copy of the view: the view takes the copy before it, and
  // that copy names the new view.
  const int old_view = add_entity(&block, GCO_VIEW_3D, 'g', create_view_3d(0));
  const int old_pmi = add_entity(&block, GCO_DIMENSION2, 'g', create_dimension2(0));
  const int32_t old_ids[2] = {old_view, old_pmi};
  const int D = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, old_ids));
  std::vector<int> ids;
  for (int k = 0; k < 4; ++k) {
    const bool view = k == 1;
    const int id = add_entity(&block, view ? GCO_VIEW_3D : GCO_DIMENSION2, 'g',
                              view ? static_cast<void*>(create_view_3d(0)) : create_dimension2(0));
    // The state of a fresh copy before the adjustment: second_id names the old entity it stands
    // for, and its attribute still refers to the old partner.
    block.slots[id].second_id = view ? old_view : old_pmi;
    add_int_attribute_k_u(&block, id, 30301, "view_visible_pmi", view ? old_pmi : old_view, 'k');
    ids.push_back(id);
  }
  const int32_t new_ids[4] = {ids[0], ids[1], ids[2], ids[3]};
  const int E = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 4, new_ids));
  EXPECT_EQ(adjust_detail_pmi_attrs(&block, D, E), 0);
  EXPECT_EQ(first_int_of(&block, ids[1], 30301), ids[0]);
  EXPECT_EQ(first_int_of(&block, ids[0], 30301), ids[1]);
  // No view takes the later two copies, so their references stay on the old view.
  EXPECT_EQ(first_int_of(&block, ids[2], 30301), old_view);
  EXPECT_EQ(first_int_of(&block, ids[3], 30301), old_view);
}

// O holds a view and a ditto of I, which holds the PMI the view shows; O is used mirrored.
struct nested_view_case {
  int view = 0, pmi = 0, copied_view = -1, copied_pmi = -1;
};
nested_view_case nested_view(gco_block* b) {
  nested_view_case c;
  c.pmi = add_entity(b, GCO_DIMENSION2, 'g', create_dimension2(0));
  const int32_t inner_ids[1] = {c.pmi};
  const int I = add_entity(b, GCO_DETAIL, 'n', create_detail(2700, 1, inner_ids));
  const int inner = add_entity(b, GCO_DITTO, 'g', create_ditto(2710, I, 1.0, kPlaceIdentity));
  c.view = add_entity(b, GCO_VIEW_3D, 'g', create_view_3d(0));
  add_int_attribute_k_u(b, c.view, 30301, "view_visible_pmi", c.pmi, 'k');
  add_int_attribute_k_u(b, c.pmi, 30301, "view_visible_pmi", c.view, 'k');
  const int32_t outer_ids[2] = {c.view, inner};
  const int O = add_entity(b, GCO_DETAIL, 'n', create_detail(2700, 2, outer_ids));
  const double mirror[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int root = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, O, 1.0, mirror));
  EXPECT_EQ(make_mirror_scale_details(b), 0);
  const int copy = gco_record_of<gco::ditto>(b, root, GCO_DITTO)->detail_id;
  auto* e = gco_record_of<gco::detail>(b, copy, GCO_DETAIL);
  for (int k = 0; e && k < e->num_ents; ++k) {
    const int id = e->ent_ids[k];
    if (gco_slot_type(b, id) == GCO_VIEW_3D) c.copied_view = id;
    if (auto* d = gco_record_of<gco::ditto>(b, id, GCO_DITTO)) {
      auto* inner_copy = gco_record_of<gco::detail>(b, d->detail_id, GCO_DETAIL);
      for (int j = 0; inner_copy && j < inner_copy->num_ents; ++j)
        if (gco_slot_type(b, inner_copy->ent_ids[j]) == GCO_DIMENSION2) c.copied_pmi = inner_copy->ent_ids[j];
    }
  }
  return c;
}

TEST_F(MirrorScale, ViewOfACopyFindsThePmiOfTheCopyBelowIt) {
  const nested_view_case c = nested_view(&block);
  ASSERT_GE(c.copied_view, 0);
  ASSERT_GE(c.copied_pmi, 0);
  ASSERT_NE(c.copied_pmi, c.pmi);
  EXPECT_EQ(first_int_of(&block, c.copied_view, 30301), c.copied_pmi);
  EXPECT_EQ(first_int_of(&block, c.copied_pmi, 30301), c.copied_view);
}

TEST_F(MirrorScale, WithoutTheAdjustmentCopiedViewsKeepTheirReferences) {
  setenv("QV_NO_ADJUST_PMI_ATTRS", "", 1);
  const nested_view_case c = nested_view(&block);
  // Unset right after the call and before the assertions, which can leave the test early; a
  // variable left set would reach the tests that run later in this process.
  unsetenv("QV_NO_ADJUST_PMI_ATTRS");
  ASSERT_GE(c.copied_view, 0);
  ASSERT_GE(c.copied_pmi, 0);
  EXPECT_EQ(first_int_of(&block, c.copied_view, 30301), first_int_of(&block, c.view, 30301));
}

}  // namespace
