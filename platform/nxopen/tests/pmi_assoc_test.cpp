// Associated objects of PMI objects through NX Open C++, and object occurrences found by
// their prototype (faces and edges included).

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

std::vector<tag_t> tags_of(const std::vector<NXOpen::NXObject*>& v) {
  std::vector<tag_t> out;
  for (auto* o : v) out.push_back(o->Tag());
  return out;
}

// A part with a filler expression (pids differ from positions) and a block.
struct pmi_assoc : nx_fixture {
  tag_t part = 0, body = 0;
  std::vector<tag_t> faces, edges;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
    block(&body, &faces, &edges);
  }
  static void block(tag_t* body, std::vector<tag_t>* faces, std::vector<tag_t>* edges) {
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, body), 0);
    nx_list_p fl = nullptr, el = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(*body, &fl), 0);
    ASSERT_EQ(UF_MODL_ask_body_edges(*body, &el), 0);
    int nf = 0, ne = 0;
    UF_MODL_ask_list_count(fl, &nf);
    UF_MODL_ask_list_count(el, &ne);
    faces->resize(static_cast<size_t>(nf));
    edges->resize(static_cast<size_t>(ne));
    for (int i = 0; i < nf; ++i) UF_MODL_ask_list_item(fl, i, &(*faces)[static_cast<size_t>(i)]);
    for (int i = 0; i < ne; ++i) UF_MODL_ask_list_item(el, i, &(*edges)[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&fl);
    UF_MODL_delete_list(&el);
  }
  Pmi* pmi_of(tag_t t) {
    auto* p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    for (Pmi* pmi : *p->PmiManager()->Pmis())
      if (pmi->Tag() == t) return pmi;
    return nullptr;
  }
};

// A tolerance feature is associated with its faces, then those of its sets; a deleted face
// drops out; a dead PMI object throws.
TEST_F(pmi_assoc, a_tolerance_feature_gives_its_faces) {
  nx_gdt_feature f;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
  tag_t own[2] = {faces[2], faces[0]}, in_set[1] = {faces[4]};
  nx_gdt_face_set set;
  set.num = 1, set.faces = in_set;
  f.num_faces = 2, f.faces = own, f.num_sets = 1, f.sets = &set;
  nx_gdt_fcf fcf;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FCF, &fcf), 0);
  nx_gdt_row row;
  ASSERT_EQ(UF_GDT_init(UF_GDT_ROW, &row), 0);
  fcf.num_rows = 1, fcf.rows = &row;
  tag_t feature = 0, frame = 0;
  ASSERT_EQ(UF_GDT_create_fcf(&f, &fcf, &feature, &frame), 0);
  Pmi* pmi = pmi_of(feature);
  ASSERT_NE(pmi, nullptr);
  EXPECT_EQ(tags_of(pmi->GetAssociatedObject()->GetObjects()),
            (std::vector<tag_t>{faces[2], faces[0], faces[4]}));
  ASSERT_EQ(UF_OBJ_delete_object(feature), 0);
  try {
    pmi->GetAssociatedObject();
    ADD_FAILURE() << "a dead PMI gave associations";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_NOT_ALIVE);
  }
}

// A smart PMI of the fixture file is associated with its attachment (the point, pid 1).
TEST_F(pmi_assoc, a_smart_pmi_gives_its_attachment) {
  ASSERT_EQ(UF_PART_close_all(), 0);
  const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
  ASSERT_FALSE(text.empty());
  FILE* out = std::fopen(path("f.prt").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("f.prt").c_str(), &part, &st), 0);
  std::vector<tag_t> objects;
  for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
  ASSERT_EQ(objects.size(), 13u);
  Pmi* smart = pmi_of(objects[4]);
  ASSERT_NE(smart, nullptr);
  EXPECT_EQ(tags_of(smart->GetAssociatedObject()->GetObjects()), std::vector<tag_t>{objects[0]});
  EXPECT_TRUE(pmi_of(objects[6])->GetAssociatedObject()->GetObjects().empty());  // no faces
}

// A child part's faces, edges and body have occurrences in its part occurrence: the same tag
// each time, the prototype's type, lying in that occurrence. Nothing for the root occurrence,
// an object of another part or a part occurrence.
TEST_F(pmi_assoc, occurrences_found_by_prototype) {
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t top = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  const double origin[3] = {100, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("p.prt").c_str(), "", "BLOCK", origin, axes, 0, &inst, &st), 0);
  tag_t own_body = 0;
  std::vector<tag_t> own_faces, own_edges;
  block(&own_body, &own_faces, &own_edges);
  const tag_t root = UF_ASSEM_ask_root_part_occ(top);
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &kids), 1);
  const tag_t occ = kids[0];
  UF_free(kids);

  for (tag_t proto : {faces[3], edges[5], body}) {
    const tag_t t = UF_ASSEM_find_occurrence(occ, proto);
    ASSERT_NE(t, NULL_TAG);
    EXPECT_NE(t, proto);
    EXPECT_EQ(UF_ASSEM_find_occurrence(occ, proto), t);
    EXPECT_EQ(UF_ASSEM_is_occurrence(t), 1);
    EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(t), proto);
    EXPECT_EQ(UF_ASSEM_ask_part_occurrence(t), occ);
    int pt = 0, ps = 0, ot = 0, os = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(proto, &pt, &ps), 0);
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t, &ot, &os), 0);
    EXPECT_EQ(ot, pt);
    EXPECT_EQ(os, ps);
  }
  // The body's occurrence is the one the part occurrence lists.
  EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(occ, 0), UF_ASSEM_find_occurrence(occ, body));
  EXPECT_EQ(UF_ASSEM_find_occurrence(root, own_faces[0]), NULL_TAG);
  EXPECT_EQ(UF_ASSEM_find_occurrence(occ, own_faces[0]), NULL_TAG);
  EXPECT_EQ(UF_ASSEM_find_occurrence(occ, occ), NULL_TAG);
  EXPECT_EQ(UF_ASSEM_find_occurrence(faces[0], faces[0]), NULL_TAG);
}

}  // namespace
