// The modelling views that show an annotation (NX Open), and the arrow ids of arrow parts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Each test starts in a fresh metric part, which SetUp creates after the base fixture's own setup.
// One test takes a note out of views by name and reads back which views still show it; the other
// builds an assortment of one line and three arrows, then cycles its annotation data to collect
// one number per part.
struct annotation_views : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // Uses EXPECT because gtest's ASSERT macros return void and won't compile in a function that
  // returns a tag.
  static tag_t note() {
    char row[] = "N";
    char* rows[] = {row};
    const double origin[3] = {1, 2, 3};
    tag_t n = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, origin, 0, &n), 0);
    return n;
  }
  static std::vector<std::string> names(NXOpen::Annotations::Annotation* a) {
    std::vector<std::string> out;
    for (NXOpen::View* v : a->GetViews()) out.push_back(v->Name().Text());
    return out;
  }
};

TEST_F(annotation_views, ViewsThatShowTheAnnotationInPidOrder) {
  const tag_t n = note();
  auto* a = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(n));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(names(a), (std::vector<std::string>{"Top", "Front", "Right", "Back", "Bottom", "Left", "Isometric",
                                                "Trimetric", "TFR-ISO", "TFR-TRI"}));
  // Taking these seven from the ten views above leaves Top, Bottom and Trimetric.
  for (const char* v : {"Front", "Right", "Back", "Left", "Isometric", "TFR-ISO", "TFR-TRI"})
    ASSERT_EQ(uc6400(v, n), 0);
  EXPECT_EQ(names(a), (std::vector<std::string>{"Top", "Bottom", "Trimetric"}));
  // Dependent in one view: shown there only.
  ASSERT_EQ(uc6402("Bottom", n), 0);
  EXPECT_EQ(names(a), (std::vector<std::string>{"Bottom"}));
  ASSERT_EQ(UF_OBJ_delete_object(n), 0);
  // The wrapper pointer outlives the deleted note, so the call must throw instead of returning an
  // empty list.
  EXPECT_THROW(a->GetViews(), NXOpen::NXException);
}

TEST_F(annotation_views, ArrowPartsNameTheirArrow) {
  nx_drf_ap_arrow arrows[3];
  for (int i = 0; i < 3; ++i) arrows[i].origin[0] = i;
  double seg[4] = {0, 0, 5, 0};
  nx_drf_ap_line line;
  line.num_segments = 1;
  line.segments = seg;
  nx_drf_assortpart_arc no_arcs;
  nx_drf_assortpart_arrow a{3, arrows};
  nx_drf_assortpart_line l{1, &line};
  nx_drf_assortpart_text no_texts;
  tag_t aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&no_arcs, &a, &l, &no_texts, &aid), 0);
  const int mask[4] = {1, 0, 0, 1};
  std::vector<int> ids;
  int cycle = 0;
  // The cycle starts at 0 and comes back to 0 at the end, when data holds no part to record.
  do {
    int data[NXK_ANN_DATA], type = 0, form = 0, count = 0;
    double origin[2], angle = 0;
    ASSERT_EQ(UF_DRF_ask_ann_data(&aid, mask, &cycle, data, &type, &form, &count, origin, &angle), 0);
    // Slot 4 depends on the part: the line gives its segment count, 1, and the arrows give 1, 2
    // and 3.
    if (cycle) ids.push_back(data[4]);
  } while (cycle);
  // The line part keeps its segment count.
  EXPECT_EQ(ids, (std::vector<int>{1, 1, 2, 3}));
}

}  // namespace
