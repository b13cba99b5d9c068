// The class counts of a body feature list for a feature kind the stand-in keeps only in
// part files (a subdivided face).

#include <fstream>
#include <iterator>
#include <string>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "support/ug_fixture.h"

namespace {

struct feature_counts : ug_fixture {};

std::string pid_of(tag_t t) {
  char* h = UF_TAG_ask_handle_of_tag(t);
  const std::string handle = h ? h : "";
  UF_free(h);
  return handle.substr(handle.rfind(':') + 1);
}

TEST_F(feature_counts, a_subdivided_face_counts_among_the_primitives) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char l10[] = "10";
  char* lens[3] = {l10, l10, l10};
  tag_t blk = 0, body = 0, line = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &blk), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_faces(blk, &faces), 0);
  tag_t face = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
  UF_MODL_delete_list(&faces);
  nx_curve_line l;
  l.end_point[0] = 10;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  const std::string pb = pid_of(body), pf = pid_of(face), pl = pid_of(line);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  // A SUBDIVIDE_FACE feature on the block's body, appended to the file.
  std::ifstream in(path("s.prt"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const size_t part_at = text.find("\nPART ") + 1, part_end = text.find('\n', part_at);
  std::string part_line = text.substr(part_at, part_end - part_at);
  const int next = std::stoi(part_line.substr(part_line.rfind(' ') + 1));
  part_line = part_line.substr(0, part_line.rfind(' ') + 1) + std::to_string(next + 1);
  text.replace(part_at, part_end - part_at, part_line);
  const std::string n = std::to_string(next);
  text.insert(text.find("\nPSK ") + 1, "O " + n + " 205 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n" + "G " + n +
                                           " FEATURE 2 72 1 3 " + pb + " " + pf + " " + pl + " 4 1 0 0 1\n");
  std::ofstream(path("s.prt"), std::ios::binary) << text;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("s.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  tag_t opened = 0;
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &t) == 0 && t;)
    if (pid_of(t) == pb) opened = t;
  ASSERT_NE(opened, 0);

  Feature_process_list entry;
  entry.body_tag = static_cast<int>(opened);
  EXPECT_EQ(RD_preprocess_features_UG(&entry), 0);
  ASSERT_EQ(entry.num_feat, 2);
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(entry.feat_tags[1], &type), 0);
  EXPECT_STREQ(type, "SUBDIVIDE_FACE");
  UF_free(type);
  EXPECT_EQ(entry.num_prim, 2);  // the block and the subdivided face
  EXPECT_EQ(entry.num_oper + entry.num_bool + entry.num_unsupported, 0);
}

}  // namespace
