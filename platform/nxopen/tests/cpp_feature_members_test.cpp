// NX Open C++ members of features, datum planes and tracelines: the same answers as the UF
// routines, the datum plane's display square in closed form, a traceline fixture saved
// identically and its broken references, faults as exceptions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using cpp_features = nx_fixture;

// Checks the C++ members of features, datum planes and tracelines against the UF routines, against
// geometry worked out by hand, and against a stored part file. Objects are made or loaded through
// UF calls, turned from tags into C++ objects by the object manager, and then asked the same
// questions on both sides. Failures have to arrive as an NXException that carries the status code.
// Deleted objects are asked again through pointers kept from before, which must end in an
// exception too.
NXOpen::Part* work_part() {
  return dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(UF_ASSEM_ask_work_part()));
}

// Takes the UF routine as an argument, so name and type are fetched the same way. The text is
// copied before it is freed, and a null result becomes an empty string.
std::string uf_text(int (*ask)(tag_t, char**), tag_t f) {
  char* t = nullptr;
  EXPECT_EQ(ask(f, &t), 0);
  std::string out = t ? t : "";
  UF_free(t);
  return out;
}

TEST_F(cpp_features, features_answer_as_their_uf_routines) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  tag_t dpf = 0, blk = 0, sph = 0, set = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(o, z, &dpf), 0);
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, o, lens, &blk), 0);
  const double c[3] = {50, 0, 0};
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, c, "4", &sph), 0);
  const tag_t held[2] = {blk, sph};
  ASSERT_EQ(nxk_make_feature_set(part, held, 2, &set), 0);
  const std::vector<NXOpen::Features::Feature*> feats = work_part()->Features()->GetFeatures();
  std::vector<tag_t> got;
  for (NXOpen::Features::Feature* f : feats) got.push_back(f->Tag());
  // Features come in creation order; the checks below rely on it, with feats[0] the plane, [1] the
  // block, [2] the sphere and [3] the set.
  ASSERT_EQ(got, (std::vector<tag_t>{dpf, blk, sph, set}));
  for (NXOpen::Features::Feature* f : feats) {
    SCOPED_TRACE(f->Tag());
    EXPECT_EQ(f->GetFeatureName().Text(), uf_text(UF_MODL_ask_feat_name, f->Tag()));
    EXPECT_EQ(f->FeatureType().Text(), uf_text(UF_MODL_ask_feat_type, f->Tag()));
    // Only the feature set counts as a container.
    EXPECT_EQ(f->ContainerFeature(), f->Tag() == set);
  }
  // Entities: the block's body, the datum plane feature's plane (a DatumPlane), the set's
  // features.
  tag_t body = 0;
  ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
  const std::vector<NXOpen::NXObject*> be = feats[1]->GetEntities();
  ASSERT_EQ(be.size(), 1u);
  EXPECT_EQ(be[0]->Tag(), body);
  const std::vector<NXOpen::NXObject*> pe = feats[0]->GetEntities();
  ASSERT_EQ(pe.size(), 1u);
  EXPECT_NE(dynamic_cast<NXOpen::DatumPlane*>(pe[0]), nullptr);
  const std::vector<NXOpen::NXObject*> se = feats[3]->GetEntities();
  ASSERT_EQ(se.size(), 2u);
  EXPECT_EQ(se[1]->Tag(), sph);
  // Faults throw the status; a deleted feature is not alive.
  ASSERT_EQ(nxk_fault("Feature::FeatureType", 1, 650004, 0), 0);
  try {
    feats[1]->FeatureType();
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& x) {
    EXPECT_EQ(x.ErrorCode(), 650004);
  }
  // The C++ object in feats[2] outlives the deleted sphere, so a call through it must report the
  // dead tag.
  nx_list_p l = nullptr;
  UF_MODL_create_list(&l);
  UF_MODL_put_list_item(l, sph);
  ASSERT_EQ(UF_MODL_delete_feature(l), 0);
  UF_MODL_delete_list(&l);
  try {
    feats[2]->GetFeatureName();
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& x) {
    EXPECT_EQ(x.ErrorCode(), NXK_ERR_NOT_ALIVE);
  }
  // One of four features is gone; the set stays although one of its members was deleted.
  EXPECT_EQ(work_part()->Features()->GetFeatures().size(), 3u);
}

double dot(const NXOpen::Point3d& a, const NXOpen::Point3d& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
NXOpen::Point3d minus(const NXOpen::Point3d& a, const NXOpen::Point3d& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

TEST_F(cpp_features, a_datum_plane_gives_its_normal_origin_and_display_square) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  struct row {
    const char* name;
    double origin[3], normal[3];
  } rows[] = {
      {"along Z", {1, 2, 3}, {0, 0, 5}},
      {"slanted", {-4, 0, 7}, {1, 2, 2}},
      {"along -X", {0, 0, 0}, {-1, 0, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tag_t f = 0, *objs = nullptr;
    int n = 0;
    ASSERT_EQ(UF_MODL_create_fixed_dplane(r.origin, r.normal, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
    ASSERT_EQ(n, 1);
    auto* dp = dynamic_cast<NXOpen::DatumPlane*>(NXOpen::NXObjectManager::Get(objs[0]));
    // The array belongs to the caller and is freed once its one tag has been used.
    UF_free(objs);
    ASSERT_NE(dp, nullptr);
    const double len = std::sqrt(dot({r.normal[0], r.normal[1], r.normal[2]}, {r.normal[0], r.normal[1], r.normal[2]}));
    const NXOpen::Point3d nn = dp->Normal(), og = dp->Origin();
    EXPECT_NEAR(nn.X, r.normal[0] / len, 1e-12);
    EXPECT_NEAR(nn.Y, r.normal[1] / len, 1e-12);
    EXPECT_NEAR(nn.Z, r.normal[2] / len, 1e-12);
    // Compared exactly, because the origin is handed back as given, while the normal goes through
    // a division and needs a tolerance.
    EXPECT_EQ(og.X, r.origin[0]);
    EXPECT_EQ(og.Z, r.origin[2]);
    NXOpen::Point3d p[4];
    dp->GetCornerPoints(&p[0], &p[1], &p[2], &p[3]);
    // A square of side 100 in the plane about the origin, anticlockwise about the normal.
    for (int i = 0; i < 4; ++i) {
      // The indices wrap round, so for i = 3 the edge runs from p[3] to p[0] and the next one from
      // p[0] to p[1].
      const NXOpen::Point3d edge = minus(p[(i + 1) % 4], p[i]), next = minus(p[(i + 2) % 4], p[(i + 1) % 4]);
      EXPECT_NEAR(dot(minus(p[i], og), nn), 0, 1e-9);
      EXPECT_NEAR(std::sqrt(dot(edge, edge)), 100, 1e-9);
      EXPECT_NEAR(dot(edge, next), 0, 1e-9);
      // For corners going anticlockwise, the cross product of two following edges points along the
      // normal; the reverse order would make the dot product negative.
      const NXOpen::Point3d cross = {edge.Y * next.Z - edge.Z * next.Y, edge.Z * next.X - edge.X * next.Z,
                                     edge.X * next.Y - edge.Y * next.X};
      EXPECT_GT(dot(cross, nn), 0);
    }
    // The midpoint of each diagonal of a square is its centre, so both must fall on the origin.
    EXPECT_NEAR((p[0].X + p[2].X) / 2, og.X, 1e-9);
    EXPECT_NEAR((p[1].Y + p[3].Y) / 2, og.Y, 1e-9);
    EXPECT_FALSE(dp->IsBlanked());
    ASSERT_EQ(UF_OBJ_set_blank_status(dp->Tag(), 1), 0);
    EXPECT_TRUE(dp->IsBlanked());
  }
  // A plane along Z has its sides along X and Y.
  tag_t f = 0, *objs = nullptr;
  int n = 0;
  const double o[3] = {1, 2, 3}, z[3] = {0, 0, 1};
  ASSERT_EQ(UF_MODL_create_fixed_dplane(o, z, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
  auto* dp = dynamic_cast<NXOpen::DatumPlane*>(NXOpen::NXObjectManager::Get(objs[0]));
  UF_free(objs);
  NXOpen::Point3d p[4];
  dp->GetCornerPoints(&p[0], &p[1], &p[2], &p[3]);
  // Half the side is 50, so the origin (1, 2) puts the first corner at (-49, -48) and the opposite
  // one at (51, 52).
  EXPECT_EQ(p[0].X, -49);
  EXPECT_EQ(p[0].Y, -48);
  EXPECT_EQ(p[2].X, 51);
  EXPECT_EQ(p[2].Y, 52);
}

TEST_F(cpp_features, a_traceline_fixture_gives_its_shape_and_saves_identically) {
  const std::string file = path("t.prt");
  // Works on a copy, because the test saves over the file and later compares it with the stored
  // one.
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/traceline.prt", file);
  tag_t part = 0;
  nx_load_status st;
  {
    // Read directly before the open, so that a file the reader refuses is reported with its fault
    // text.
    std::vector<nxk_prt_record> records;
    std::string fault;
    ASSERT_EQ(nxk_read_part_file(file.c_str(), &records, &fault), 0) << fault;
  }
  ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  std::vector<tag_t> traces;
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_traceline_type, &t) == 0 && t;) traces.push_back(t);
  ASSERT_EQ(traces.size(), 3u);
  // The cast needs the object manager to give the first traceline its more specific class; the
  // other two are asked through the base class.
  auto* first = dynamic_cast<NXOpen::AutomaticTraceline*>(NXOpen::NXObjectManager::Get(traces[0]));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsBlanked());
  NXOpen::Curve* shape = first->AskShape();
  int type = 0, sub = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(shape->Tag(), &type, &sub), 0);
  EXPECT_EQ(type, UF_spline_type);
  // A traceline on a line; one whose shape is no curve (another traceline).
  auto* second = dynamic_cast<NXOpen::Traceline*>(NXOpen::NXObjectManager::Get(traces[1]));
  EXPECT_FALSE(second->IsBlanked());
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(second->AskShape()->Tag(), &type, &sub), 0);
  EXPECT_EQ(type, UF_line_type);
  auto* third = dynamic_cast<NXOpen::Traceline*>(NXOpen::NXObjectManager::Get(traces[2]));
  try {
    third->AskShape();
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& x) {
    EXPECT_EQ(x.ErrorCode(), NXK_ERR_WRONG_TYPE);
  }
  // Saved as read.
  ASSERT_EQ(UF_PART_save(), 0);
  // This comes before the deletion below, so the part is saved exactly as it was loaded.
  EXPECT_EQ(read(file), read(std::string(CAD_TESTDATA_DIR) + "/nx/traceline.prt"));
  // Its curve deleted, a traceline has no shape.
  ASSERT_EQ(UF_OBJ_delete_object(second->AskShape()->Tag()), 0);
  try {
    second->AskShape();
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& x) {
    EXPECT_EQ(x.ErrorCode(), NXK_ERR_NOT_ALIVE);
  }
  // A traceline naming no object of the file, or holding more than its curve, is refused.
  const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/nx/traceline.prt");
  const std::string from = "G 4 R4TRACE 0 1 1 0";
  const char* const edits[] = {"G 4 R4TRACE 0 1 9 0", "G 4 R4TRACE 0 2 1 2 0", "G 4 R4TRACE 0 1 1 1 5"};
  for (const char* to : edits) {
    SCOPED_TRACE(to);
    std::string bad = text;
    // If the stored file no longer held this record, find would give npos and replace would throw,
    // so a row cannot run on unaltered text. Each row starts from a new copy and so has a single
    // defect.
    bad.replace(bad.find(from), from.size(), to);
    std::vector<nxk_prt_record> records;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(bad, &records, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_FALSE(fault.empty());
  }
}

}  // namespace
