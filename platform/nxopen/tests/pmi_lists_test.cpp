// A part's PMI objects and their display instances, and its PMI regions, through NX Open
// C++ on the part-file fixture of smart PMI, tolerance features and a region.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using NXOpen::NXException;
using NXOpen::Annotations::Pmi;
using NXOpen::Annotations::Region;
using NXOpen::Annotations::RegionBuilder;

// Fixture pids: 5 a smart PMI, 6 one inherited from it, 7 a tolerance feature, 8 its datum
// target (no PMI object of its own), 11 and
// 12 the region's boundary and hatch lines, 13 the region; tags differ from pids.
struct pmi_lists : nx_fixture {
  tag_t part = 0;
  NXOpen::Part* p = nullptr;
  std::vector<tag_t> objects;  // by pid - 1
  void SetUp() override {
    nx_fixture::SetUp();
    const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
    ASSERT_FALSE(text.empty());
    FILE* f = std::fopen(path("p.prt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
    ASSERT_EQ(objects.size(), 13u);
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    ASSERT_NE(p, nullptr);
  }
  std::vector<tag_t> pmi_tags() {
    std::vector<tag_t> out;
    for (Pmi* pmi : *p->PmiManager()->Pmis()) out.push_back(pmi->Tag());
    return out;
  }
  static std::vector<tag_t> tags_of(const std::vector<NXOpen::NXObject*>& v) {
    std::vector<tag_t> out;
    for (auto* o : v) out.push_back(o->Tag());
    return out;
  }
  Pmi* pmi_of(tag_t t) {
    for (Pmi* pmi : *p->PmiManager()->Pmis())
      if (pmi->Tag() == t) return pmi;
    return nullptr;
  }
};

// The PMI objects are the smart PMI that inherits from nothing and the tolerance features;
// an inherited smart PMI shows its parent, and stands alone once the parent is gone.
TEST_F(pmi_lists, pmis_and_their_display_instances) {
  const tag_t smart = objects[4], inherited = objects[5], feature = objects[6];
  EXPECT_EQ(pmi_tags(), (std::vector<tag_t>{smart, feature}));
  EXPECT_EQ(tags_of(pmi_of(smart)->GetDisplayInstances()), (std::vector<tag_t>{smart, inherited}));
  EXPECT_TRUE(pmi_of(feature)->GetDisplayInstances().empty());

  // A tolerance feature's instances, in creation order; a deleted one is left out.
  const double o[3] = {1, 2, 0}, at[3] = {3, 0, 0};
  tag_t i1 = 0, i2 = 0;
  ASSERT_EQ(UF_GDT_create_instance(5, feature, 0, objects[10], o, at, &i1), 0);
  ASSERT_EQ(UF_GDT_create_instance(5, feature, 0, objects[11], o, at, &i2), 0);
  Pmi* f = pmi_of(feature);
  EXPECT_EQ(tags_of(f->GetDisplayInstances()), (std::vector<tag_t>{i1, i2}));
  ASSERT_EQ(UF_OBJ_delete_object(i1), 0);
  EXPECT_EQ(tags_of(f->GetDisplayInstances()), std::vector<tag_t>{i2});

  Pmi* parent = pmi_of(smart);
  ASSERT_EQ(UF_OBJ_delete_object(smart), 0);
  EXPECT_EQ(pmi_tags(), (std::vector<tag_t>{inherited, feature}));
  EXPECT_EQ(tags_of(pmi_of(inherited)->GetDisplayInstances()), std::vector<tag_t>{inherited});
  try {
    parent->GetDisplayInstances();
    ADD_FAILURE() << "a dead PMI listed its instances";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_NOT_ALIVE);
  }
}

// A region reads back its type, origin, plane, curves and associated objects; a builder of
// anything else is refused.
TEST_F(pmi_lists, regions_read_back_through_their_builder) {
  auto* region = dynamic_cast<Region*>(NXOpen::NXObjectManager::Get(objects[12]));
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->GetBoundaryCurves().size(), 1u);
  EXPECT_EQ(region->GetBoundaryCurves()[0]->Tag(), objects[10]);
  ASSERT_EQ(region->GetHatchCurves().size(), 1u);
  EXPECT_EQ(region->GetHatchCurves()[0]->Tag(), objects[11]);

  RegionBuilder* b = p->PmiManager()->PmiRegions()->CreateRegionBuilder(region);
  EXPECT_EQ(b->Type(), RegionBuilder::TypesArbitrary);
  EXPECT_EQ(b->OriginPoint().X, 1);
  EXPECT_EQ(b->OriginPoint().Y, 2);
  EXPECT_EQ(b->OriginPoint().Z, 3);
  EXPECT_EQ(b->Commit(), nullptr);
  b->Destroy();

  // Its plane is the file's rows at its origin, a right-handed frame (Z = X x Y).
  EXPECT_EQ(region->AnnotationOrigin().Z, 3);
  NXOpen::Annotations::Xform* plane = region->AnnotationPlane();
  const NXOpen::Matrix3x3 x = plane->Orientation();
  EXPECT_EQ(x.Xy, 1);
  EXPECT_EQ(x.Yx, -1);
  EXPECT_EQ(x.Zx, x.Xy * x.Yz - x.Xz * x.Yy);
  EXPECT_EQ(x.Zy, x.Xz * x.Yx - x.Xx * x.Yz);
  EXPECT_EQ(x.Zz, x.Xx * x.Yy - x.Xy * x.Yx);
  EXPECT_EQ(plane->Origin().Y, 2);
  NXOpen::Annotations::AssociatedObject* assoc = region->GetAssociatedObject();
  ASSERT_EQ(assoc->GetObjects().size(), 1u);
  EXPECT_EQ(assoc->GetObjects()[0]->Tag(), objects[0]);

  // Deleted curves and associated objects drop out.
  ASSERT_EQ(UF_OBJ_delete_object(objects[11]), 0);
  EXPECT_TRUE(region->GetHatchCurves().empty());
  ASSERT_EQ(UF_OBJ_delete_object(objects[0]), 0);
  EXPECT_TRUE(assoc->GetObjects().empty());
  EXPECT_TRUE(region->GetAssociatedObject()->GetObjects().empty());

  // An object that is no drafting object is not served.
  NXOpen::Annotations::Annotation line(objects[10]);
  try {
    line.AnnotationPlane();
    ADD_FAILURE() << "a line gave a plane";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_NOT_AVAILABLE);
  }

  struct refusal {
    const char* what;
    Region* region;
    int status;
  };
  Region other(objects[2]);  // a weld symbol
  for (const refusal& r : {refusal{"null", nullptr, NXK_ERR_BAD_TAG}, refusal{"a weld", &other, NXK_ERR_WRONG_TYPE}}) {
    try {
      p->PmiManager()->PmiRegions()->CreateRegionBuilder(r.region);
      ADD_FAILURE() << r.what;
    } catch (const NXException& e) {
      EXPECT_EQ(e.ErrorCode(), r.status) << r.what;
    }
  }
  EXPECT_EQ(nxk_session_report().find("RegionBuilder"), std::string::npos);
}

// Associativities are the associativity records' points, numbered from 1: a weld's at its
// leader point, a smart PMI's at its attach point; none for a region.
TEST_F(pmi_lists, associativities_give_the_records_points) {
  for (tag_t t : {objects[2], objects[4]}) {
    int n = 0;
    nx_drf_assoc* data = nullptr;
    ASSERT_EQ(UF_DRF_ask_associativity_data(t, &n, &data), 0);
    ASSERT_EQ(n, 1);
    auto* a = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(t));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->NumberOfAssociativities(), 1);
    const NXOpen::Point3d pick = a->GetAssociativity(1)->PickPoint();
    EXPECT_EQ(pick.X, data[0].point[0]);
    EXPECT_EQ(pick.Y, data[0].point[1]);
    EXPECT_EQ(pick.Z, data[0].point[2]);
    UF_free(data);
    for (int index : {0, 2}) {
      try {
        a->GetAssociativity(index);
        ADD_FAILURE() << index;
      } catch (const NXException& e) {
        EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG) << index;
      }
    }
  }
  auto* region = dynamic_cast<Region*>(NXOpen::NXObjectManager::Get(objects[12]));
  EXPECT_EQ(region->NumberOfAssociativities(), 0);
}

}  // namespace
