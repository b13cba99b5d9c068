// OGL edge-list attributes on the cube: the solid's header and edge list, each face's loop
// counts and edge list, each edge's data, parameters, uv, end data and point ids; written
// twice, every entity keeps one attribute of each code with the second run's values; an
// edge longer than an attribute can hold goes in pieces; records shorter than their counts
// are refused.

#include <gtest/gtest.h>

#include <vector>

#include "brep/facet/ogl_edge_attrs.h"
#include "brep/facet/solid_facet.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

class OglEdgeAttrs : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

// The attributes of the code on the entity.
std::vector<const attribute*> with_code(gco_block* b, int id, int32_t code) {
  std::vector<const attribute*> out;
  attributes* l = slot_attributes(b, id);
  for (int i = 0; l && i < l->count; ++i)
    if (l->items[i].code == code) out.push_back(&l->items[i]);
  return out;
}

std::vector<int> ints_of(gco_block* b, int id, int32_t code, const char* name) {
  auto a = with_code(b, id, code);
  EXPECT_EQ(a.size(), 1u) << code;
  if (a.size() != 1) return {};
  EXPECT_EQ(a[0]->kind, 'i');
  EXPECT_EQ(a[0]->flag, 'u');
  EXPECT_STREQ(a[0]->name, name);
  std::vector<int> v;
  for (int i = 0; i < a[0]->count; ++i) v.push_back(a[0]->values[i].i);
  return v;
}

std::vector<double> doubles_of(gco_block* b, int id, int32_t code, const char* name) {
  auto a = with_code(b, id, code);
  EXPECT_EQ(a.size(), 1u) << code;
  if (a.size() != 1) return {};
  EXPECT_EQ(a[0]->kind, 'd');
  EXPECT_STREQ(a[0]->name, name);
  std::vector<double> v;
  for (int i = 0; i < a[0]->count; ++i) v.push_back(a[0]->values[i].d);
  return v;
}

struct records {
  std::vector<int> face_ids, edge_ids;
  std::vector<ogl_face_data> faces;
  std::vector<ogl_edge_data> edges;
};

// Records of the cube with values that depend on seed.
records cube_records(gco_block* b, const solidfix::solid_fixture& s, int seed) {
  records r;
  r.face_ids = s.faces;
  for (int id = 0; id < b->count; ++id)
    if (b->slots[id].header && b->slots[id].header->type == GCO_EDGE) r.edge_ids.push_back(id);
  for (size_t i = 0; i < r.face_ids.size(); ++i) {
    ogl_face_data f;
    f.nloops = 1;
    f.edges_per_loop = {4};
    for (int k = 0; k < 4; ++k) f.edge_list.push_back(r.edge_ids[(i + k + seed) % 12]);
    for (int k = 0; k < 4; ++k) f.edge_list.push_back(static_cast<int>((i + k + seed) % 12));
    r.faces.push_back(f);
  }
  for (size_t i = 0; i < r.edge_ids.size(); ++i) {
    ogl_edge_data e;
    e.npts = e.npts2 = 2 + static_cast<int>(i % 3) + seed;
    for (int k = 0; k < e.npts; ++k) {
      e.params.push_back(k / (e.npts - 1.0));
      e.point_ids.push_back(100 * seed + 10 * static_cast<int>(i) + k);
      for (int c = 0; c < 4; ++c) e.uv.push_back(seed + 0.25 * k + 0.01 * c);
    }
    e.uv.push_back(99.0);  // room beyond the points is not written
    e.position[0] = static_cast<int>(i % 4);
    e.position[1] = 3 - static_cast<int>(i % 4);
    e.face_index[0] = static_cast<int>(i % 6);
    e.face_index[1] = i == 5 ? -1 : static_cast<int>((i + 1) % 6);
    for (int c = 0; c < 4; ++c) e.end_params[c] = seed + c;
    for (int c = 0; c < 3; ++c) {
      e.start_point[c] = 0.5 * c + seed;
      e.end_point[c] = -0.5 * c - seed;
    }
    r.edges.push_back(e);
  }
  return r;
}

int write_all(gco_block* b, int solid, records& r) {
  if (put_solid_ogl_attributes(b, solid, static_cast<int>(r.faces.size()),
                               static_cast<int>(r.edges.size()), r.edge_ids.data()) != 0)
    return -1;
  if (put_face_ogl_attributes(b, r.face_ids.data(), r.faces.data(),
                              static_cast<int>(r.faces.size())) != 0)
    return -2;
  return put_edge_ogl_attributes(b, r.edge_ids.data(), r.edges.data(),
                                 static_cast<int>(r.edges.size())) != 0
             ? -3
             : 0;
}

TEST_F(OglEdgeAttrs, WrittenTwiceKeepsOneCopyOfTheSecondRun) {
  facefix::fixture_block fb;
  solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(s.solid, 0);
  records first = cube_records(&fb.b, s, 0);
  ASSERT_EQ(first.edge_ids.size(), 12u);
  ASSERT_EQ(write_all(&fb.b, s.solid, first), 0);
  records r = cube_records(&fb.b, s, 1);
  ASSERT_EQ(write_all(&fb.b, s.solid, r), 0);

  EXPECT_EQ(ints_of(&fb.b, s.solid, 11101, "BREP_SOL_OGL_DATA_HEADER"), (std::vector<int>{6, 12}));
  std::vector<int> list = ints_of(&fb.b, s.solid, 11102, "BREP_SOL_OGL_EDGE_LIST");
  EXPECT_EQ(list, r.edge_ids);
  for (size_t i = 0; i < r.faces.size(); ++i) {
    const int id = r.face_ids[i];
    EXPECT_EQ(ints_of(&fb.b, id, 11011, "BREP_FACE_OGL_NEDGES_LIST"), std::vector<int>{4});
    EXPECT_EQ(ints_of(&fb.b, id, 11012, "BREP_FACE_OGL_EDGE_LIST"), r.faces[i].edge_list);
  }
  for (size_t i = 0; i < r.edges.size(); ++i) {
    const int id = r.edge_ids[i];
    const ogl_edge_data& e = r.edges[i];
    EXPECT_EQ(ints_of(&fb.b, id, 11021, "BREP_EDGE_OGL_DATA"),
              (std::vector<int>{e.npts, e.npts2, e.position[0], e.position[1], e.face_index[0],
                                e.face_index[1]}));
    EXPECT_EQ(doubles_of(&fb.b, id, 11022, "BREP_FACE_OGL_EDGE_CURVE_T"), e.params);
    EXPECT_EQ(doubles_of(&fb.b, id, 11023, "BREP_FACE_OGL_EDGE_UV"),
              std::vector<double>(e.uv.begin(), e.uv.begin() + 4 * e.npts));
    std::vector<double> tpt = {e.end_params[0], e.end_params[1], e.end_params[2],
                               e.end_params[3]};
    tpt.insert(tpt.end(), e.start_point, e.start_point + 3);
    tpt.insert(tpt.end(), e.end_point, e.end_point + 3);
    EXPECT_EQ(doubles_of(&fb.b, id, 11024, "BREP_FACE_OGL_EDGE_TPT"), tpt);
    EXPECT_EQ(ints_of(&fb.b, id, 11025, "BREP_FACE_OGL_EDGE_IPTS"), e.point_ids);
  }
}

// One attribute as a writer of one attribute at a time leaves it: the first old one of the
// code goes, the new one is appended.
void put_one(gco_block* b, int id, int32_t code, const char* name, char kind, int n,
             const void* values) {
  int index = 0;
  if (find_attr_by_code(b, id, code, &index) == 0) {
    ASSERT_EQ(delete_attribute(b, id, index), 0);
  }
  attribute_group g;
  g.code = code;
  g.flag = ATTR_UNKNOWN;
  g.name = name;
  g.kind = kind;
  g.count = n;
  g.values = values;
  attributes* l = create_attributes(1902, 1, &g);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(attach_attributes(b, id, l), 0);
  free_attributes(&l);
}

void put_edge_one_by_one(gco_block* b, int id, const ogl_edge_data& e) {
  const int32_t data[6] = {e.npts, e.npts2, e.position[0], e.position[1], e.face_index[0],
                           e.face_index[1]};
  double tpt[10];
  for (int c = 0; c < 4; ++c) tpt[c] = e.end_params[c];
  for (int c = 0; c < 3; ++c) tpt[4 + c] = e.start_point[c], tpt[7 + c] = e.end_point[c];
  put_one(b, id, 11021, "BREP_EDGE_OGL_DATA", 'i', 6, data);
  put_one(b, id, 11022, "BREP_FACE_OGL_EDGE_CURVE_T", 'd', e.npts, e.params.data());
  put_one(b, id, 11023, "BREP_FACE_OGL_EDGE_UV", 'd', 4 * e.npts, e.uv.data());
  put_one(b, id, 11024, "BREP_FACE_OGL_EDGE_TPT", 'd', 10, tpt);
  put_one(b, id, 11025, "BREP_FACE_OGL_EDGE_IPTS", 'i', e.npts, e.point_ids.data());
}

void expect_same_lists(gco_block* a, gco_block* b, int id) {
  attributes* la = slot_attributes(a, id);
  attributes* lb = slot_attributes(b, id);
  ASSERT_EQ(la == nullptr, lb == nullptr) << id;
  if (!la) return;
  ASSERT_EQ(la->count, lb->count) << id;
  for (int i = 0; i < la->count; ++i) {
    const attribute& x = la->items[i];
    const attribute& y = lb->items[i];
    EXPECT_EQ(x.code, y.code) << id << " " << i;
    EXPECT_EQ(x.flag, y.flag);
    EXPECT_STREQ(x.name, y.name);
    EXPECT_EQ(x.kind, y.kind);
    ASSERT_EQ(x.count, y.count);
    for (int k = 0; k < x.count; ++k)
      EXPECT_EQ(x.kind == 'd' ? x.values[k].d == y.values[k].d : x.values[k].i == y.values[k].i,
                true)
          << id << " " << i << " " << k;
  }
}

// Whatever the edges held before (nothing, an emptied list, other codes, stale copies of
// the writer's codes, some of them twice), the list ends as the one-by-one writer leaves it.
TEST_F(OglEdgeAttrs, ListsEndAsWrittenOneByOne) {
  facefix::fixture_block fa, fb;
  solidfix::solid_fixture sa = solidfix::add_cube(&fa.b, 1.0);
  solidfix::solid_fixture sb = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(sa.solid, 0);
  records r = cube_records(&fa.b, sa, 2);
  ASSERT_EQ(r.edge_ids, cube_records(&fb.b, sb, 2).edge_ids);
  const double stale[3] = {7.0, 8.0, 9.0};
  const int32_t odd[2] = {-4, 5};
  for (gco_block* b : {&fa.b, &fb.b}) {
    const std::vector<int>& ids = r.edge_ids;
    put_one(b, ids[1], 7, "OTHER", 'd', 3, stale);
    put_one(b, ids[1], 11023, "OLD_UV", 'd', 2, stale);
    put_one(b, ids[1], 9, "LAST", 'i', 2, odd);
    put_one(b, ids[2], 11021, "OLD_DATA", 'i', 2, odd);
    put_one(b, ids[2], 11023, "OLD_UV", 'd', 3, stale);
    attributes* l = slot_attributes(b, ids[2]);
    ASSERT_NE(l, nullptr);
    // A second stale uv copy the first write leaves in place.
    attribute copy;
    ASSERT_EQ(copy_attribute(&copy, &l->items[1]), 0);
    ASSERT_EQ(append_attribute(&b->slots[ids[2]].attrs, &copy), 0);
    free_attribute(&copy);
    put_one(b, ids[3], 11025, "OLD_IPTS", 'i', 1, odd);
    ASSERT_EQ(delete_attribute(b, ids[3], 0), 0);  // an emptied list
    ASSERT_NE(slot_attributes(b, ids[3]), nullptr);
  }
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(put_edge_ogl_attributes(&fa.b, r.edge_ids.data(), r.edges.data(), 12), 0);
    for (size_t i = 0; i < r.edges.size(); ++i) put_edge_one_by_one(&fb.b, r.edge_ids[i], r.edges[i]);
    for (int id : r.edge_ids) expect_same_lists(&fa.b, &fb.b, id);
    r = cube_records(&fa.b, sa, 3);
  }
  EXPECT_EQ(with_code(&fa.b, r.edge_ids[2], 11023).size(), 2u);  // the second stale copy
  // Faces: an old loop count list behind another code.
  put_one(&fa.b, r.face_ids[0], 11011, "OLD", 'i', 2, odd);
  put_one(&fa.b, r.face_ids[0], 3, "OTHER", 'i', 2, odd);
  ASSERT_EQ(put_face_ogl_attributes(&fa.b, r.face_ids.data(), r.faces.data(), 6), 0);
  attributes* l = slot_attributes(&fa.b, r.face_ids[0]);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->count, 3);
  EXPECT_EQ(l->items[0].code, 3);
  EXPECT_EQ(l->items[1].code, 11011);
  EXPECT_EQ(l->items[2].code, 11012);
  EXPECT_EQ(ints_of(&fa.b, r.face_ids[0], 11012, "BREP_FACE_OGL_EDGE_LIST"), r.faces[0].edge_list);
  // The solid: its header behind another code, written again with both lists at once.
  put_one(&fa.b, sa.solid, 11101, "OLD", 'i', 2, odd);
  put_one(&fa.b, sa.solid, 5, "OTHER", 'i', 2, odd);
  ASSERT_EQ(put_solid_ogl_attributes(&fa.b, sa.solid, 6, 12, r.edge_ids.data()), 0);
  l = slot_attributes(&fa.b, sa.solid);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->count, 3);
  EXPECT_EQ(l->items[0].code, 5);
  EXPECT_EQ(ints_of(&fa.b, sa.solid, 11101, "BREP_SOL_OGL_DATA_HEADER"), (std::vector<int>{6, 12}));
  EXPECT_EQ(ints_of(&fa.b, sa.solid, 11102, "BREP_SOL_OGL_EDGE_LIST"), r.edge_ids);
}

// An edge of more points than an attribute holds values (a long helix at a fine tolerance:
// its 4 x 9000 uv values) is written in pieces and read back whole; the edge was refused,
// which failed the facetting of its solid. Written again shorter, no old piece is left.
TEST_F(OglEdgeAttrs, LongEdgeIsWrittenInPiecesAndReadBackWhole) {
  facefix::fixture_block fb;
  solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(s.solid, 0);
  records r = cube_records(&fb.b, s, 0);
  ogl_edge_data& big = r.edges[1];
  big.npts = big.npts2 = 9000;
  big.params.clear(), big.point_ids.clear(), big.uv.clear();
  for (int k = 0; k < 9000; ++k) {
    big.params.push_back(k / 8999.0);
    big.point_ids.push_back(7 * k + 1);
    for (int c = 0; c < 4; ++c) big.uv.push_back(k + 0.125 * c);
  }
  ASSERT_EQ(put_edge_ogl_attributes(&fb.b, r.edge_ids.data(), r.edges.data(), 12), 0);
  const auto uv = with_code(&fb.b, r.edge_ids[1], 11023);
  ASSERT_EQ(uv.size(), 2u);
  EXPECT_EQ(uv[0]->count, 32767);
  EXPECT_EQ(uv[1]->count, 36000 - 32767);
  ogl_edge_data back;
  ASSERT_EQ(read_ogl_edge_data(&fb.b, r.edge_ids[1], 6, &back), 0);
  EXPECT_EQ(back.npts, 9000);
  EXPECT_EQ(back.params, big.params);
  EXPECT_EQ(back.point_ids, big.point_ids);
  EXPECT_EQ(back.uv, big.uv);
  // A piece missing reads as a list too short.
  ASSERT_EQ(delete_attribute(&fb.b, r.edge_ids[1], static_cast<int>(uv[1] - slot_attributes(&fb.b, r.edge_ids[1])->items)), 0);
  EXPECT_EQ(read_ogl_edge_data(&fb.b, r.edge_ids[1], 6, &back), -1);

  records again = cube_records(&fb.b, s, 1);
  ASSERT_EQ(put_edge_ogl_attributes(&fb.b, again.edge_ids.data(), again.edges.data(), 12), 0);
  for (int32_t code = 11021; code <= 11025; ++code)
    EXPECT_EQ(with_code(&fb.b, again.edge_ids[1], code).size(), 1u) << code;
  ASSERT_EQ(read_ogl_edge_data(&fb.b, again.edge_ids[1], 6, &back), 0);
  EXPECT_EQ(back.params, again.edges[1].params);
}

TEST_F(OglEdgeAttrs, RefusedRecordsStopTheWriter) {
  facefix::fixture_block fb;
  solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(s.solid, 0);
  // Fewer parameters than points, an edge list shorter than its loop counts, an id outside
  // the block.
  records q = cube_records(&fb.b, s, 0);
  q.edges[0].params.pop_back();
  EXPECT_EQ(put_edge_ogl_attributes(&fb.b, q.edge_ids.data(), q.edges.data(), 1), -1);
  q.faces[0].edge_list.pop_back();
  EXPECT_EQ(put_face_ogl_attributes(&fb.b, q.face_ids.data(), q.faces.data(), 1), -1);
  EXPECT_EQ(put_solid_ogl_attributes(&fb.b, fb.b.count + 5, 6, 12, q.edge_ids.data()), -1);
}

}  // namespace
