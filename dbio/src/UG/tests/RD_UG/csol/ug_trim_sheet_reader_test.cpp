// Trim-sheet features read back on the fixture block: the trim as one plane or as an
// invisible open solid of the tool's faces, and the side the split keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/sheet_body_readers.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "framework/options.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/standin.h"
#include "ug_feature_reader_fixture.h"

namespace {

struct trim_sheet_reader : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  int state = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    single_feature_mode = 0;
    ps_recovery_switch = 1;
  }
  void TearDown() override {
    single_feature_mode = 0;
    ps_recovery_switch = 1;
    reset_ug_read_state();
    reset_ug_solid_lists();
    feature_reader_fixture::TearDown();
  }
  // A trim on the block with its own faces, then its trimming objects.
  tag_t trim(const std::vector<tag_t>& own, const std::vector<tag_t>& tools) {
    std::vector<tag_t> inputs = own;
    inputs.insert(inputs.end(), tools.begin(), tools.end());
    tag_t f = 0;
    EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_TRIM_SHEET, body, inputs, {double(own.size())}, &f), 0);
    feat[1] = feat_struc();
    feat[1].ug_tag = f;
    feat[1].gco_id = 0;
    return f;
  }
  int read(tag_t f, int* code, int capacity = 0) {
    return process_trim_sheet_feature(f, 4, 1, feat.data(), 3, slots(), &next, capacity ? capacity : block.capacity,
                                      &state, 0, code);
  }
  // NX's normal direction of a face (its sense against its surface).
  static int norm_dir(tag_t face) {
    int type = 0, norm = 0;
    double p[3], d[3], box[6], r = 0, rd = 0;
    UF_MODL_ask_face_data(face, &type, p, d, box, &r, &rd, &norm);
    return norm;
  }
  static std::vector<tag_t> list_items(nx_list_p l) {
    std::vector<tag_t> out;
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    for (int i = 0; i < n; ++i) {
      tag_t t = 0;
      UF_MODL_ask_list_item(l, i, &t);
      out.push_back(t);
    }
    return out;
  }
  // The side face of a cylinder r 2, h 10 standing at (30, 0, 0); 0 when none.
  static tag_t cylinder_side() {
    const double at[3] = {30, 0, 0}, up[3] = {0, 0, 1};
    tag_t feature = 0, solid = 0, side = 0;
    if (UF_MODL_create_cyl1(UF_NULLSIGN, at, "10", "4", up, &feature) || UF_MODL_ask_feat_body(feature, &solid))
      return 0;
    nx_list_p faces = nullptr;
    UF_MODL_ask_body_faces(solid, &faces);
    for (tag_t f : list_items(faces)) {
      int type = 0, norm = 0;
      double p[3], d[3], box[6], r = 0, rd = 0;
      UF_MODL_ask_face_data(f, &type, p, d, box, &r, &rd, &norm);
      if (type == 16) side = f;  // cylinder
    }
    UF_MODL_delete_list(&faces);
    return side;
  }
  const gco::face* face_at(int i) {
    return header_type(i) == GCO_FACE ? static_cast<const gco::face*>(slots()[i].record) : nullptr;
  }
};

// One trimming plane: the first plane read is the trim, every other slot is given up, and the
// last face's sense against its plane picks the side.
TEST_F(trim_sheet_reader, a_plane_trim_keeps_one_plane_and_takes_its_side_from_the_last_face) {
  const double o[3] = {0, 0, 5}, n[3] = {0, 0, 1};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, n, &plane), 0);
  const tag_t top = face(0, 0, 1), bottom = face(0, 0, -1), side = face(1, 0, 0);
  // A cylinder beside the block: its side face runs against the cylinder as it is read.
  const tag_t cyl = cylinder_side();
  ASSERT_NE(cyl, 0);
  // Plane faces are read facing as the face does, so only the cylinder read as a cylinder
  // picks side 4; read as a B-surface it faces as the face does too.
  const struct {
    std::vector<tag_t> own;
    int nurbs, code, planes;
  } cases[] = {{{side, top}, 0, 5, 2}, {{side, bottom}, 0, 5, 2}, {{side, cyl}, 0, 4, 1}, {{side, cyl}, 1, 5, 1}};
  for (const auto& c : cases) {
    ps_reader_options.read_nurbs_mode = c.nurbs;
    const std::vector<tag_t>& own = c.own;
    const int base = next;
    int code = 0;
    ASSERT_EQ(read(trim(own, {plane}), &code), 0) << log();
    EXPECT_EQ(code, c.code);
    const int p = feat[1].gco_id;
    ASSERT_EQ(header_type(p), GCO_PLANE) << log();
    int planes = 0;
    for (int i = base; i < next; ++i) {
      if (header_type(i) == GCO_PLANE) ++planes;
      if (i != p) {
        EXPECT_EQ(slots()[i].id, -1) << i;
      }
    }
    EXPECT_EQ(planes, c.planes);  // one per plane face; only the first stands
    // The plane kept is the first face's: x = 10, normal along x.
    const auto* pl = static_cast<const gco::plane*>(slots()[p].record);
    const double nx = pl->uvec[1] * pl->vvec[2] - pl->uvec[2] * pl->vvec[1];
    EXPECT_NEAR(std::fabs(nx), 1.0, 1e-12);
    EXPECT_NEAR(pl->org[0], 10.0, 1e-9);
    EXPECT_TRUE(logged("<fEAT> : Trim object is plane at gco id " + std::to_string(p) + "\n")) << log();
  }
  ps_reader_options.read_nurbs_mode = 1;
  EXPECT_TRUE(logged("<FEAT> : Face planes differ - continue with opensolid processing\n"));
  EXPECT_EQ(ps_recovery_switch, 1);
}

// Faces of one plane frame trim as that plane; faces of different planes, the trim's own,
// as an invisible open solid on side 5.
TEST_F(trim_sheet_reader, own_faces_trim_as_their_common_plane_or_as_an_open_solid) {
  const double corner[3] = {0, 0, 0};
  char* len[3] = {const_cast<char*>("cx=10"), const_cast<char*>("cy=20"), const_cast<char*>("cz=30")};
  tag_t twin_feature = 0, twin = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &twin_feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(twin_feature, &twin), 0);
  const tag_t top = face(0, 0, 1), side = face(1, 0, 0);
  std::swap(body, twin);
  const tag_t twin_top = face(0, 0, 1);
  std::swap(body, twin);

  int code = 0;
  ASSERT_EQ(read(trim({top, twin_top}, {}), &code), 0) << log();
  EXPECT_EQ(header_type(feat[1].gco_id), GCO_PLANE) << log();
  EXPECT_EQ(code, 5);

  const int base = next;
  code = 0;
  ASSERT_EQ(read(trim({top, side}, {}), &code), 0) << log();
  EXPECT_EQ(code, 5);
  const int s = feat[1].gco_id;
  ASSERT_EQ(s, next - 1);
  ASSERT_EQ(header_type(s), GCO_OSOLID);
  EXPECT_EQ(slots()[s].header->visible, 'n');
  const auto* b = static_cast<const gco::bsolid*>(slots()[s].record);
  ASSERT_EQ(b->nshells, 1);
  ASSERT_EQ(b->nfaces[0], 2);
  for (int k = 0; k < 2; ++k) {
    const gco::face* f = face_at(b->faceid[k]);
    ASSERT_NE(f, nullptr) << k;
    EXPECT_GE(b->faceid[k], base);
    EXPECT_EQ(f->solid, s);
  }
  // No body tool: the open solid takes the first face's id.
  EXPECT_EQ(slots()[s].id, slots()[b->faceid[0]].id);
  EXPECT_TRUE(logged("<FEAT> : Trim object is opensol at gco id " + std::to_string(s) + "\n"));
}

// A sheet feature trims as an open solid named by its body; the trim's own faces against the
// sheet's normal give the side.
TEST_F(trim_sheet_reader, a_sheet_tool_gives_an_open_solid_and_the_side_from_the_normals) {
  const tag_t top = face(0, 0, 1), bottom = face(0, 0, -1);
  tag_t sheet = 0, sheet_feature = 0;
  ASSERT_EQ(UF_MODL_extract_face(top, 0, &sheet), 0);
  ASSERT_EQ(UF_MODL_ask_object_feat(sheet, &sheet_feature), 0);
  nx_list_p sheet_faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(sheet, &sheet_faces), 0);
  tag_t sheet_face = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(sheet_faces, 0, &sheet_face), 0);
  UF_MODL_delete_list(&sheet_faces);
  const int tool_normal = norm_dir(sheet_face);
  ASSERT_NE(norm_dir(top), norm_dir(bottom));  // both splits are shown
  for (tag_t own : {top, bottom}) {
    const tag_t f = trim({own}, {sheet_feature});
    feat[1].num_parents = 1;
    feat[1].parent_tags = {sheet_feature};
    int code = 0;
    ASSERT_EQ(read(f, &code), 0) << log();
    const int s = feat[1].gco_id;
    ASSERT_EQ(header_type(s), GCO_OSOLID) << log();
    EXPECT_EQ(slots()[s].id, static_cast<int>(sheet));
    EXPECT_EQ(code, norm_dir(own) == tool_normal ? 5 : 4);
    EXPECT_TRUE(logged(norm_dir(own) == tool_normal ? "<FEAT> - NEG split\n" : "<FEAT> - POS split\n"));
  }
  // A curved sheet (a cylinder's side copied): an invisible open solid owning its face, whose
  // surface is no plane.
  tag_t curved = 0, curved_feature = 0;
  ASSERT_EQ(UF_MODL_extract_face(cylinder_side(), 0, &curved), 0);
  ASSERT_EQ(UF_MODL_ask_object_feat(curved, &curved_feature), 0);
  const int base = next;
  const tag_t f = trim({top}, {curved_feature});
  feat[1].num_parents = 1;
  feat[1].parent_tags = {curved_feature};
  int code = 0;
  ASSERT_EQ(read(f, &code), 0) << log();
  const int s = feat[1].gco_id;
  ASSERT_EQ(header_type(s), GCO_OSOLID) << log();
  EXPECT_EQ(slots()[s].id, static_cast<int>(curved));
  EXPECT_EQ(slots()[s].header->visible, 'n');
  const auto* b = static_cast<const gco::bsolid*>(slots()[s].record);
  ASSERT_EQ(b->nfaces[0], 1);
  const gco::face* cf = face_at(b->faceid[0]);
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->solid, s);
  EXPECT_GE(b->faceid[0], base);
  EXPECT_NE(header_type(cf->surfid), GCO_PLANE);
}

// A face that cannot be read ends the reader: nothing stands for the trim, the operation and
// the recovery switch are as they were.
TEST_F(trim_sheet_reader, an_unreadable_face_fails_and_restores_the_recovery_switch) {
  const tag_t f = trim({face(0, 0, 1), face(1, 0, 0)}, {});
  int code = 4;
  const int at = next;
  EXPECT_EQ(read(f, &code, next + 1), -2);
  EXPECT_TRUE(logged("reading face via PS (ps tag = ")) << log();
  EXPECT_EQ(next, at);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(feat[1].gco_id, 0);
  EXPECT_EQ(ps_recovery_switch, 1);
  ASSERT_EQ(nxk_fault("UF_PS_ask_ps_tag_of_object", 1, 990002, 0), 0);
  EXPECT_EQ(read(f, &code), -2);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(ps_recovery_switch, 1);
}

}  // namespace
