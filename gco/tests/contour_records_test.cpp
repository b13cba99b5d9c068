// Feature information and contour records: create modes, deep copies, build_cont_def,
// and the id range of a B-rep face.
#include <gtest/gtest.h>

#include <string>

#include "gco/entity_header.h"
#include "gco/face_id_range.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "support/fixtures.h"
#include "support/fixtures_solids.h"
#include "support/record_test_log.h"

namespace {

// Checks records by building them through the create functions and reading their fields back;
// where independence matters, pointers are compared as well as values, so a shallow copy would
// fail. Refused calls are checked through captured standard output: gco_error rebuilds the exact
// text of one report, and the expected reports are joined in the order of the calls. The face
// range test works on a block of entity slots instead and reads its message from a
// record_test_log.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

TEST(FeatureInfo, Modes) {
  const double loc[3] = {1, 2, 3}, dir[3] = {0, 1, 0}, ref[3] = {0, 0, 1};
  // The null arrays are accepted because the counts passed with them are 0; a count of 1 with null
  // ids is refused below.
  gco::feature_info* f = create_feature_info(2600, 4, 0, nullptr, 0, nullptr, nullptr, loc, dir,
                                             ref, 0, nullptr, 0, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->info_code, 4);
  EXPECT_EQ(f->edge_ids, nullptr);
  EXPECT_EQ(f->face_flags, nullptr);
  EXPECT_EQ(f->location[2], 3.0);
  EXPECT_EQ(f->ref_direction[2], 1.0);

  gco::feature_info* full = solids_fixture::make_feature();
  gco::feature_info* copy = copy_feature_info_fields(full);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->face_flags, full->face_flags);
  EXPECT_EQ(copy->face_flags[0], 1);
  EXPECT_EQ(copy->base_face_ids[0], 41);

  testing::internal::CaptureStdout();
  // 65535 is -1 as a signed 16-bit number and reports nothing; 2601 accounts for the code 2
  // report, yet still returns a record.
  gco::feature_info* empty = create_feature_info(65535);
  gco::feature_info* other = create_feature_info(2601);
  EXPECT_EQ(create_feature_info(2600, 0, 1, nullptr, 0, nullptr, nullptr, loc, dir, ref, 0, nullptr,
                                0, nullptr),
            nullptr);
  // All counts are 0 here, so the null direction alone causes the refusal.
  EXPECT_EQ(create_feature_info(2600, 0, 0, nullptr, 0, nullptr, nullptr, loc, nullptr, ref, 0,
                                nullptr, 0, nullptr),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_feature_info") +
                                                        gco_error(7, "create_feature_info") +
                                                        gco_error(7, "create_feature_info"));
  ASSERT_TRUE(empty && other);
  EXPECT_EQ(other->n_faces, 0);
  for (gco::feature_info** x : {&f, &full, &copy, &empty, &other}) {
    free_feature_info(x);
    EXPECT_EQ(*x, nullptr);
  }
}

TEST(Contours, BuildContDefMakesOneRegionOfTheLoops) {
  const int counts[2] = {4, 4};
  const int ids[8] = {1, 2, 3, 4, 11, 12, 13, 14};
  const double frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  gco::cont_def* d = build_cont_def(2, counts, ids, 1, frame);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->n_sols, 1);
  const gco::cont_sol* s = d->sols[0];
  EXPECT_EQ(s->cont_flag, 1);
  ASSERT_EQ(s->n_doms, 2);
  for (int l = 0; l < 2; ++l) {
    const gco::cont_dom* m = s->doms[l];
    ASSERT_EQ(m->n_curves, 4);
    for (int c = 0; c < 4; ++c) {
      // The id list is consumed loop after loop, so with four curves in loop 0, loop 1 starts at
      // ids[4], which is 11.
      EXPECT_EQ(m->curve_ids[c], ids[4 * l + c]);
      EXPECT_EQ(m->curve_values[c], 0.0);
      // Only ids were passed in, so the value and the text are defaults filled in by the build.
      EXPECT_STREQ(m->curve_exps[c], "0.0");
    }
  }
  EXPECT_EQ(d->frame[2], 1.0);
  EXPECT_EQ(d->frame[7], 1.0);

  // The copy is equal and independent: freeing it leaves the source whole.
  gco::cont_def* c = copy_cont_def(&d);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->sols[0]->doms[1], s->doms[1]);
  EXPECT_NE(c->sols[0]->doms[1]->curve_exps[0], s->doms[1]->curve_exps[0]);
  EXPECT_EQ(c->sols[0]->doms[1]->curve_ids[3], 14);
  free_cont_def(&c);
  EXPECT_EQ(c, nullptr);
  EXPECT_STREQ(d->sols[0]->doms[1]->curve_exps[3], "0.0");
  free_cont_def(&d);

  testing::internal::CaptureStdout();
  // The missing frame is reported under create_cont_def, the routine that build_cont_def relies
  // on, so callers see that name.
  EXPECT_EQ(build_cont_def(2, counts, ids, 1, nullptr), nullptr);
  // The free above left d null, which gives the code 1 report.
  EXPECT_EQ(copy_cont_def(&d), nullptr);
  const int32_t one[1] = {3};
  EXPECT_EQ(create_cont_dom(2600, 1, one, nullptr, nullptr), nullptr);
  gco::cont_sol* bad = create_cont_sol(7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(7, "create_cont_def") + gco_error(1, "copy_cont_def") +
                gco_error(7, "create_cont_dom") + gco_error(2, "create_cont_sol"));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->cont_flag, 0);
  // The unknown mode 7 was reported but still produced a record, so it has to be freed.
  free_cont_dom_list(&bad);
}

TEST(Contours, CopyOfADefinitionWithoutRegionsIsEmpty) {
  // frame[0] is 1 so that the 0 found in the copy shows the frame was not carried over.
  const double frame[9] = {1, 1, 1, 1, 0, 0, 0, 1, 0};
  gco::cont_def* d = create_cont_def(2600, 0, nullptr, frame);
  gco::cont_def* c = copy_cont_def(&d);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->n_sols, 0);
  EXPECT_EQ(c->frame[0], 0.0);
  free_cont_def(&d);
  free_cont_def(&c);
}

TEST(FaceIdRange, SpansTheFaceAndEverythingItReferences) {
  record_test_log log;
  gco_block block;
  // Ids: 0-1 vertices, 2 curve, 3 edge, 4 face, 5 surface, 6 edge, 7 curve, 8-9 vertices,
  // 10 a lone vertex.
  for (int i = 0; i < 11; ++i) fixtures::add_entity(&block, GCO_VERTEX, 'g', nullptr);
  // Turns a placeholder slot into a typed entity; the block then holds the record, which
  // free_gco_block releases.
  auto put = [&](int id, int type, void* rec) {
    block.slots[id].header->type = (int8_t)type;
    block.slots[id].record = rec;
  };
  const int32_t faces[1] = {4};
  const int32_t v_low[2] = {0, 1}, v_high[2] = {8, 9};
  put(3, GCO_EDGE, create_edge(2200, 2, 1, faces, v_low));
  put(6, GCO_EDGE, create_edge(2200, 7, 1, faces, v_high));
  gco::face* f = create_face(2100, 0, 5, 2, 3, 1);
  // Two loops of 2 and 1 edge uses fill the three edgeptr entries in sequence.
  f->nedges[0] = 2;
  f->nedges[1] = 1;
  f->edgeptr[0] = 3;
  f->edgeptr[1] = 6;
  // A negative use names a vertex directly. It alone brings the top to 10, since edge 6 reaches
  // only vertex 9.
  f->edgeptr[2] = -10;
  put(4, GCO_FACE, f);
  int low = -5, high = -5;
  ASSERT_EQ(face_id_range(&block, 4, &low, &high), 0);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 10);

  // An edge use beyond the block is reported, not followed.
  f->edgeptr[1] = 60;
  // The value -5 is no valid id, so finding it afterwards shows a failed call leaves its outputs
  // alone.
  low = high = -5;
  EXPECT_EQ(face_id_range(&block, 4, &low, &high), -1);
  EXPECT_EQ(low, -5);
  EXPECT_NE(log.text().find("names edge 60"), std::string::npos);
  EXPECT_EQ(face_id_range(&block, 3, &low, &high), -1);  // an edge is not a face

  int a = 5, b = 5;
  // 3 lowers only the low end and 9 raises only the high end, turning 5..5 into 3..9.
  widen_id_range(3, &a, &b);
  widen_id_range(9, &a, &b);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 9);
  free_gco_block(&block);
}

}  // namespace
