// Facetted solids: the vertex layouts (CGR_FLAG, TEXTURE_UV), create, copy and free of
// both forms, loop lists with a negative count or cut short, the dump and the layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/file_records_solids.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "support/solid_layout_expect.h"
#include "testsupport/test_support.h"

namespace {

using solids_fixture::expected_values;

std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

class FsolRecords : public ::testing::Test {
 protected:
  ~FsolRecords() override { free_gco_block(&block); }
  // The record written by put in both forms; status the binary write's.
  void expect_layout(const std::function<void(gco_writer*, int*)>& put, expected_values& e) {
    int status = 0;
    auto body = [&](gco_writer* w) { put(w, &status); };
    EXPECT_EQ(
        gcobytes::to_hex(gcobytes::written_after_magic(dir.file("f.vwr"), GCO_FORM_BINARY, body)),
        gcobytes::to_hex(e.bin));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gcobytes::written_after_magic(dir.file("f.gco"), GCO_FORM_TEXT, body), e.text());
    EXPECT_EQ(status, 0);
  }
  gco_block block;
  record_test_log log;
  testsupport::scratch_dir dir;
};

// A square of four points (z = 0) as one facet of four vertices (nloops -2, as the NX
// reader makes a facet of more than three), and a triangle.
gco::fsol* square_and_triangle(int npts_total) {
  gco::fsol* f = create_fsol(2851, npts_total, 2);
  const double pts[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) f->points[i] = pts[i];
  const int32_t quad[5] = {4, 0, 1, 2, 3};
  const int32_t tri[4] = {3, 0, 1, 2};
  f->facets[0].nloops = -2;
  f->facets[0].normal[2] = 1.0;
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, quad);
  f->facets[1].nloops = 1;
  f->facets[1].facet_attr = 5;
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, tri);
  return f;
}

TEST_F(FsolRecords, VertexLayoutFollowsTheAttributes) {
  struct layout_case {
    const char* cgr;  // CGR_FLAG value, or none
    bool texture;     // a TEXTURE_UV attribute
    int layout;
  };
  const layout_case cases[] = {
      {nullptr, false, 0}, {"CGR", false, 1}, {"cgr", false, 0},
      {nullptr, true, 2},  {"CGR", true, 2},  // TEXTURE_UV wins
  };
  for (const layout_case& c : cases) {
    int id = fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 6, 0));
    if (c.cgr) add_text_attribute_u(&block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", c.cgr);
    if (c.texture) add_text_attribute_u(&block, id, FSOL_ATTR_TEXTURE_UV, "TEXTURE_UV", "UV");
    EXPECT_EQ(get_fsol_vertex_layout(&block.slots[id]), c.layout) << id;
  }
  // An integer attribute of the CGR code is not the marker.
  int id = fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(0));
  add_int_attribute_u(&block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", 1);
  EXPECT_EQ(get_fsol_vertex_layout(&block.slots[id]), 0);
  EXPECT_EQ(fsol_position_count(1, 8), 4);
  EXPECT_EQ(fsol_position_count(2, 9), 3);
  EXPECT_EQ(fsol_position_count(0, 9), 9);
}

TEST_F(FsolRecords, DumpPrintsCountsAndLayout) {
  int id = fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 8, 0));
  add_text_attribute_u(&block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
  dump_gco_fsol(&block.slots[id]);
  EXPECT_EQ(log.text(),
            "----------- GCO FSOL OBJECT STRUCTURE -----------\n"
            "<int>   fsol->npts   = 8\n"
            "<int>   fsol->nfac   = 0\n"
            "<int>   fsol->points = Allocated\n"
            "<int>   fsol->facets = NULL\n"
            "\n"
            "         fsol type 1\n"
            "\n"
            "-------------------------------------------------\n");
}

TEST_F(FsolRecords, CopyCarriesEveryTripleOfALayoutAndBoundsNegativeLoopCounts) {
  // A CGR mesh holds its normals behind its positions: npts counts both halves, so the copy
  // and the file carry the normals with the points.
  gco::fsol* f = square_and_triangle(8);
  for (int i = 12; i < 24; i += 3) f->points[i + 2] = 1.0;  // the four normals (0, 0, 1)
  gco::fsol* c = copy_fsol(&f);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::vector<double>(c->points, c->points + 24),
            std::vector<double>(f->points, f->points + 24));
  // nloops -2 is one loop of four vertices: five ints, read no further.
  EXPECT_EQ(c->facets[0].nloops, -2);
  ASSERT_EQ(c->facets[0].loops_len, 5);
  EXPECT_EQ(std::vector<int32_t>(c->facets[0].loops, c->facets[0].loops + 5),
            (std::vector<int32_t>{4, 0, 1, 2, 3}));
  EXPECT_EQ(c->facets[1].facet_attr, 5);
  EXPECT_EQ(c->facets[1].loops_len, 4);
  free_fsol(&f);
  free_fsol(&c);
}

TEST_F(FsolRecords, LoopListsAreWalkedInsideTheirLength) {
  struct walk_case {
    int nloops;
    std::vector<int32_t> list;
    int ints;
    int complete;
  };
  const walk_case cases[] = {
      {2, {3, 0, 1, 2, 4, 0, 1, 2, 3}, 9, 1},  // two loops of 3 and 4 vertices
      {-2, {4, 0, 1, 2, 3}, 5, 1},             // negative: one loop
      {-2, {3, 0, 1, 2, 3, 0, 2, 3}, 4, 1},    // ... even when the list holds more
      {2, {3, 0, 1, 2}, 4, 0},                 // fewer loops than counted
      {1, {5, 0, 1}, 3, 0},                    // a loop running past the end
      {1, {-1, 0}, 2, 0},                      // a negative vertex count
      {0, {3, 0, 1, 2}, 0, 1},
  };
  for (const walk_case& c : cases) {
    int complete = -1;
    EXPECT_EQ(fsol_facet_loop_ints(c.nloops, c.list.data(), (int)c.list.size(), &complete), c.ints)
        << c.nloops << " loops over " << c.list.size();
    EXPECT_EQ(complete, c.complete);
  }
}

TEST_F(FsolRecords, FsolLayout) {
  gco::fsol* f = square_and_triangle(4);
  expected_values e;
  e.i(666999667).i(4).i(2);
  for (int i = 0; i < 4; ++i)
    e.line().d(f->points[3 * i]).d(f->points[3 * i + 1]).d(f->points[3 * i + 2]);
  // A negative loop count writes the count, the normal, the word and no loop.
  e.line().i(-2).d(0).d(0).d(1).i(0x01000000);
  e.line().i(1).d(0).d(0).d(0).i(3).i(0).i(1).i(2).i(5);
  expect_layout([&](gco_writer* w, int* st) { put_gco_fsol_record(w, f, st); }, e);

  // A list shorter than its loop count fails the write instead of being read past.
  f->facets[1].nloops = 2;
  int status = 0;
  gcobytes::written_after_magic(dir.file("bad.vwr"), GCO_FORM_BINARY,
                                [&](gco_writer* w) { put_gco_fsol_record(w, f, &status); });
  EXPECT_EQ(status, -1);
  EXPECT_NE(log.text().find("loop list shorter than its loop count"), std::string::npos);
  free_fsol(&f);
}

TEST_F(FsolRecords, CreateModes) {
  testing::internal::CaptureStdout();
  gco::fsol* a = create_fsol(65535, 3, 3);
  gco::fsol* b = create_fsol(2850, 3, 3);
  gco::fsol* n = create_fsol(2851, -1, 0);
  gco::fsol2* c = create_fsol2(2860);
  free_fsol(nullptr);
  free_fsol2(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_fsol") + gco_error(2, "create_fsol") +
                gco_error(2, "create_fsol2") + gco_error(1, "free_fsol") +
                gco_error(1, "free_fsol2"));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(a->npts, 0);  // 65535 is -1: the empty record
  EXPECT_EQ(b->points, nullptr);
  gco::fsol2* ten = create_fsol2(2861, 2, 10);
  ASSERT_NE(ten, nullptr);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ten->facets[i].face_id, -1);
    EXPECT_EQ(ten->facets[i].facet_ref, -1);
    EXPECT_EQ(ten->facets[i].shape, -1);
    EXPECT_EQ(ten->facets[i].colour, 0x01000000);
  }
  EXPECT_EQ(ten->n_groups, 0);
  free_fsol(&a);
  free_fsol(&b);
  free_fsol2(&c);
  free_fsol2(&ten);
}

// Two triangles of a face 30, one of them in a group of face 30, the other in no face.
gco::fsol2* two_triangles() {
  gco::fsol2* f = create_fsol2(2861, 4, 2);
  const double pts[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) {
    f->points[i] = pts[i];
    f->normals[i] = i % 3 == 2 ? 1.0 : 0.0;
  }
  const int32_t t1[4] = {3, 0, 1, 2}, t2[4] = {3, 0, 2, 3};
  f->facets[0].shape = 2;
  f->facets[0].nloops = 1;
  f->facets[0].face_id = 30;
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, t1);
  f->facets[1].shape = 2;
  f->facets[1].nloops = 1;
  f->facets[1].colour = 7;
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, t2);
  create_fsol2_groups(f, 2);
  f->groups[0].face_id = 30;
  const int32_t members[1] = {0};
  f->groups[0].facet_ids = new int32_t[1]{members[0]};
  f->groups[0].n_facets = 1;
  f->groups[1].face_id = 31;
  return f;
}

TEST_F(FsolRecords, Fsol2CopyAndLayout) {
  gco::fsol2* f = two_triangles();
  gco::fsol2* c = copy_fsol2(&f);
  ASSERT_NE(c, nullptr);
  free_fsol2(&f);
  ASSERT_EQ(c->n_groups, 2);
  EXPECT_EQ(c->groups[0].facet_ids[0], 0);
  EXPECT_EQ(c->groups[1].facet_ids, nullptr);
  EXPECT_EQ(c->facets[1].colour, 7);
  EXPECT_EQ(c->facets[1].face_id, -1);
  EXPECT_EQ(c->facets[0].loops[3], 2);

  expected_values e;
  e.i(666999667).i(4).i(2);
  const double pts[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  for (int i = 0; i < 4; ++i) e.line().d(pts[3 * i]).d(pts[3 * i + 1]).d(pts[3 * i + 2]);
  for (int i = 0; i < 4; ++i) e.line().d(0).d(0).d(1);
  e.line().i(2).i(1).i(30).i(-1).i(3).i(0).i(1).i(2).i(0x01000000);
  e.line().i(2).i(1).i(-1).i(-1).i(3).i(0).i(2).i(3).i(7);
  e.i(2);
  e.line().i(30).i(1).i(0);
  e.line().i(31).i(0);
  expect_layout([&](gco_writer* w, int* st) { put_gco_fsol2_record(w, c, st); }, e);
  free_fsol2(&c);
}

}  // namespace
