// Smart model instances read into dimension2 entities: the kind by product type, texts,
// face and edge references, the instance of another part, the annotation-data failure,
// the text box extents (closed forms), the turn into the first view, the balloon's
// origin and the leader's choice.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/smart_instance_placement.h"
#include "dbio/src/UG/RD_UG/pmi/smart_model_instance.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"
#include "support/ug_smart_instance_fixture.h"

namespace {

constexpr int kFirst = 2;  // the slot the instance is read into

const char* const k_views[] = {"Top",  "Front",     "Right",     "Back",    "Bottom",
                               "Left", "Isometric", "Trimetric", "TFR-ISO", "TFR-TRI"};

struct ug_smart_model_instance : ug_dim2_read {
  gco_block block;
  int count = kFirst;
  tag_t smart = 0, pd = 0;
  std::vector<tag_t> by_pid;  // tag of pid i (0 when none)
  int opened = 0;
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    write_options = write_options_rec{};
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    for (int i = 0; i < kFirst; ++i) {
      block.slots[i].header = create_entity_header(600, GCO_POINT, 0, 'm', 'y', 'y', 'n');
      block.slots[i].id = 900 + i;
    }
    block.count = kFirst;
  }
  void TearDown() override {
    nxk_clear_faults();
    // A record left without a header lies past the count.
    gco_slot& s = block.slots[count];
    if (s.record && !s.header) {
      auto* d2 = static_cast<gco::dimension2*>(s.record);
      free_dimension2(&d2);
      s.record = nullptr;
    }
    block.count = count;
    free_gco_block(&block);
    write_options = write_options_rec{};
    ug_dim2_read::TearDown();
  }
  tag_t open(const smi_spec& spec) {
    const std::string text = smi_prt(spec);
    EXPECT_FALSE(text.empty());
    const std::string name = path("smi" + std::to_string(++opened) + ".prt");
    FILE* f = std::fopen(name.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    nx_load_status st;
    tag_t p = 0;
    EXPECT_EQ(UF_PART_open(name.c_str(), &p, &st), 0) << text;
    part = p;
    smart = pd = 0;
    by_pid.assign(40, 0);
    size_t pid = 1;  // objects cycle in pid order, and the file has pids 1-24 without gaps
    for (tag_t o = 0; !UF_OBJ_cycle_all(p, &o) && o;) {
      int type = 0, sub = 0;
      UF_OBJ_ask_type_and_subtype(o, &type, &sub);
      if (pid < by_pid.size()) by_pid[pid++] = o;
      if (type == UF_smart_pmi_type) smart = o;
      if (type == UF_product_definition_type) pd = o;
    }
    EXPECT_NE(smart, 0u);
    EXPECT_NE(smart, 24u);
    nxk_clear_calls();
    return p;
  }
  gco::dimension2* record() { return static_cast<gco::dimension2*>(block.slots[kFirst].record); }
  int read(int top_part = 1) {
    return RD_smart_model_instance_UG(smart, 0, 5, &block, &count, top_part);
  }
  // The instance's matrix made the one given (rows).
  void give_matrix(const double m[9]) {
    tag_t mtx = 0;
    ASSERT_EQ(UF_CSYS_create_matrix(m, &mtx), 0);
    ASSERT_EQ(UF_CSYS_edit_matrix_of_object(smart, mtx), 0);
    nxk_clear_calls();
  }
  void show_only_in(const std::vector<std::string>& shown) {
    for (const char* v : k_views) {
      bool keep = false;
      for (const std::string& s : shown) keep = keep || s == v;
      if (!keep) {
        EXPECT_EQ(uc6400(v, smart), 0) << v;
      }
    }
    nxk_clear_calls();
  }
  bool extents(double e[8]) {
    return block.slots[kFirst].attrs && get_dim_extents_attr(block.slots[kFirst].attrs, e) == 1;
  }
  std::vector<const gco::graphics*> leader_lines() {
    std::vector<const gco::graphics*> out;
    gco::dimension2* r = record();
    for (int i = 0; r && i < r->ngraphics; ++i)
      if (r->graphics[i]->type == 2 && r->graphics[i]->sub_type == 0) out.push_back(r->graphics[i]);
    return out;
  }
};

smart_pd_group group(const std::string& title, std::vector<std::string> strings) {
  smart_pd_group g;
  g.title = title;
  g.strings = std::move(strings);
  return g;
}

smi_attribute note_attribute(int type, std::vector<std::string> strings) {
  smi_attribute a;
  a.type = type;
  a.datas.push_back(group("Text", std::move(strings)));
  return a;
}

TEST(smart_model_instance_kind, ByProductType) {
  struct row {
    int type, roughness, dim_type, sub_type;
  };
  const row rows[] = {{9, 3, 14, 3}, {9, -1, 14, 21}, {12, 0, 13, -1}, {13, 0, 28, -2}, {7, 0, 9, -1},
                      {1, 0, 9, -1}, {17, 0, 9, -1},  {10, 0, 9, -1}};
  for (const row& r : rows) {
    int dt = 0, st = 0;
    ASSERT_EQ(smart_model_instance_kind(r.type, r.roughness, &dt, &st), 0) << r.type;
    EXPECT_EQ(dt, r.dim_type) << r.type;
    EXPECT_EQ(st, r.sub_type) << r.type;
  }
  for (int bad : {0, 18, -3}) {
    int dt = 5, st = 6;
    EXPECT_EQ(smart_model_instance_kind(bad, 0, &dt, &st), -1);
    EXPECT_EQ(dt, 5);
  }
}

// The kinds read from part files; an unsupported type gives no entity and its line.
TEST_F(ug_smart_model_instance, KindsFromTheProductType) {
  struct row {
    int pd_type;
    const char* symbol;
    int dim_type, sub_type;
  };
  const row rows[] = {{9, "SF:iso_no_finish", 14, 21}, {12, "", 13, -1}, {13, "", 28, -2}, {7, "", 9, -1}};
  for (const row& r : rows) {
    smi_spec spec;
    spec.pd_type = r.pd_type;
    spec.symbol = r.symbol;
    spec.attributes.push_back(note_attribute(r.pd_type, {"A1", "B2"}));
    open(spec);
    const int before = count;
    ASSERT_EQ(read(), 0);
    ASSERT_EQ(count, before + 1) << r.pd_type;
    const gco_slot& s = block.slots[before];
    auto* d2 = static_cast<gco::dimension2*>(s.record);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->dim_type, r.dim_type) << r.pd_type;
    EXPECT_EQ(d2->sub_type, r.sub_type) << r.pd_type;
    EXPECT_GE(d2->ntext, 1) << r.pd_type;
    ASSERT_NE(s.header, nullptr);
    EXPECT_EQ(s.header->type, GCO_DIMENSION2);
    EXPECT_EQ(s.header->layer, 5);
    EXPECT_EQ(s.id, static_cast<int>(smart));
  }
  smi_spec spec;
  spec.pd_type = 18;
  spec.attributes.push_back(note_attribute(10, {"X"}));
  open(spec);
  const int before = count;
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(count, before);
  EXPECT_EQ(block.slots[before].record, nullptr);
  EXPECT_TRUE(logged("INFO : Product definition type 18 not currently supported\n"));
}

// Faces and edges among the references become datums; the body is only logged; none under
// the body preference.
TEST_F(ug_smart_model_instance, FaceAndEdgeReferencesAsDatums) {
  smi_spec spec;
  spec.references = {3, 9, 1};
  spec.attach = 0;
  spec.attributes.push_back(note_attribute(10, {"REF"}));
  open(spec);
  ASSERT_EQ(read(), 0);
  gco::dimension2* d2 = record();
  ASSERT_NE(d2, nullptr);
  ASSERT_EQ(d2->ndatum, 2);
  EXPECT_EQ(d2->datum[0]->he_id, static_cast<int>(by_pid[3]));
  EXPECT_EQ(d2->datum[0]->type, 9);
  EXPECT_EQ(d2->datum[1]->he_id, static_cast<int>(by_pid[9]));
  EXPECT_EQ(d2->datum[1]->type, 8);
  EXPECT_EQ(d2->datum[1]->dim_point, 0);
  EXPECT_EQ(d2->associative, 'y');
  EXPECT_TRUE(logged("INFO : No of geometry references = 3\n"));

  nx_read_options.pmi_assoc_body_prefer = 1;
  open(spec);
  ASSERT_EQ(read(), 0);
  d2 = static_cast<gco::dimension2*>(block.slots[count - 1].record);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->ndatum, 0);
  EXPECT_EQ(d2->associative, 'n');
}

// Without attribute information: an attribute with values is a text of its values, one of
// type 0 without values a one-line empty text; each attribute starts a new record.
TEST_F(ug_smart_model_instance, SecondPathTexts) {
  smi_spec spec;
  spec.info = 0;
  smi_attribute a;
  a.type = 3, a.type_name = "Integer";
  smart_pd_value v;
  v.type = 0, v.title = "qty", v.integer = 42;
  a.values.push_back(v);
  spec.attributes.push_back(a);
  open(spec);
  ASSERT_EQ(read(), 0);
  gco::dimension2* d2 = record();
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->dim_type, 9);
  EXPECT_EQ(d2->sub_type, -1);
  ASSERT_GE(d2->ntext, 1);
  EXPECT_EQ(count, kFirst + 1);

  smi_spec fake;
  fake.info = 0;
  smi_attribute empty;
  empty.type = 0;
  fake.attributes = {a, empty};
  open(fake);
  ASSERT_EQ(read(), 0);
  d2 = static_cast<gco::dimension2*>(block.slots[count - 1].record);
  ASSERT_NE(d2, nullptr);
  ASSERT_EQ(d2->ntext, 1);  // the last attribute's record
  EXPECT_EQ(d2->text[0]->text_type, 11);
  EXPECT_EQ(d2->text[0]->nlines, 1);
  ASSERT_EQ(d2->text[0]->nstxt, 1);
  EXPECT_EQ(d2->text[0]->stxt[0]->string->nchars, 0);
}

// The notice of a product goes on the block's first entity, only for the input part.
TEST_F(ug_smart_model_instance, CopyrightNoticeOnlyForTheInputPart) {
  smi_spec spec;
  spec.pd_type = 15;
  smi_attribute a;
  a.type = 15;
  a.datas = {group("Title", {"EXPORT"}), group("Notice", {"(c) Maker"})};
  spec.attributes.push_back(a);
  open(spec);
  ASSERT_EQ(read(0), 0);
  int index = -1;
  EXPECT_NE(find_attr_by_code(&block, 0, 10000, &index), 0);
  open(spec);
  ASSERT_EQ(read(1), 0);
  EXPECT_EQ(find_attr_by_code(&block, 0, 10000, &index), 0);
  EXPECT_NE(find_attr_by_code(&block, kFirst + 1, 10000, &index), 0);
}

// A supported type without attributes still gives its (textless) entity, and no detail
// reader runs for it; read into the block's first slot, a notice stays on the entity.
TEST_F(ug_smart_model_instance, NoAttributesAndTheFirstSlot) {
  ug_read_state.trace = ug_read_state.debug = 1;
  smi_spec spec;
  open(spec);
  ASSERT_EQ(read(), 0);
  ASSERT_EQ(count, kFirst + 1);
  ASSERT_NE(record(), nullptr);
  EXPECT_EQ(record()->ntext, 0);
  EXPECT_EQ(record()->dim_type, 9);
  EXPECT_TRUE(logged("DEBG : End RD_smart_model_instance_UG [0]\n"));
  EXPECT_FALSE(called("PmiAttributeCollection::CreateGeneralNoteBuilder"));
  // With an attribute the detail reader runs.
  spec.attributes.push_back(note_attribute(10, {"D"}));
  open(spec);
  ASSERT_EQ(read(), 0);
  EXPECT_TRUE(called("PmiAttributeCollection::CreateGeneralNoteBuilder"));
  ug_read_state.trace = ug_read_state.debug = 0;

  gco_block first;
  int at = 0;
  smi_spec notice;
  notice.pd_type = 15;
  smi_attribute a;
  a.type = 15;
  a.datas = {group("Title", {"EXPORT"}), group("Notice", {"(c) Maker"})};
  notice.attributes.push_back(a);
  open(notice);
  ASSERT_EQ(RD_smart_model_instance_UG(smart, 0, 1, &first, &at, 1), 0);  // grows the empty block
  ASSERT_EQ(at, 1);
  int index = -1;
  EXPECT_EQ(find_attr_by_code(&first, 0, 10000, &index), 0);
  free_gco_block(&first);
}

// No block, no count, a negative count or a full slot array that cannot grow: an error
// line, nothing read or changed.
TEST_F(ug_smart_model_instance, NoSlotToReadInto) {
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"X"}));
  open(spec);
  int negative = -1, c = 0;
  gco_slot slots[1];
  gco_block full = fixed_block_view(slots, 1, 1);
  int at = 1;
  EXPECT_EQ(RD_smart_model_instance_UG(smart, 0, 1, nullptr, &c, 1), 0);
  EXPECT_EQ(RD_smart_model_instance_UG(smart, 0, 1, &block, nullptr, 1), 0);
  EXPECT_EQ(RD_smart_model_instance_UG(smart, 0, 1, &block, &negative, 1), 0);
  EXPECT_EQ(RD_smart_model_instance_UG(smart, 0, 1, &full, &at, 1), 0);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(negative, -1);
  EXPECT_EQ(block.count, kFirst);
  EXPECT_FALSE(called("UF_PD_ask_product_definition_from_instance"));
  EXPECT_TRUE(logged("ERROR : RD_smart_model_instance_UG - no slot to read smart PMI "));
}

// The test attributes of the pmi_attr keyword.
TEST_F(ug_smart_model_instance, PmiTestAttributes) {
  write_options.pmi_attr = 1;
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"T"}));
  open(spec);
  ASSERT_EQ(read(), 0);
  std::string text;
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&block, kFirst, text), 0);
  EXPECT_NE(text.find("Smart Dim - Test only"), std::string::npos);
}

// An instance of a part not displayed: read with its part displayed, the display part
// restored, also when it gives no product definition.
TEST_F(ug_smart_model_instance, InstanceOfAnotherPartReadWithItDisplayed) {
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"OTHER"}));
  open(spec);
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_set_display_part(other), 0);
  ASSERT_EQ(nxk_fault("UF_PD_ask_product_definition_from_instance", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  nxk_clear_calls();
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(count, kFirst + 1);
  const std::vector<std::string> sets = args_of("UF_PART_set_display_part");
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_LT(call_index("UF_PART_set_display_part"), call_index("UF_PD_ask_product_definition_data"));
  EXPECT_EQ(UF_PART_ask_display_part(), other);
  EXPECT_NE(sets[0], sets[1]);

  ASSERT_EQ(nxk_fault("UF_PD_ask_product_definition_from_instance", 1, NXK_ERR_NOT_ALIVE, 1), 0);
  nxk_clear_calls();
  const int before = count;
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(count, before);
  EXPECT_EQ(block.slots[before].record, nullptr);
  EXPECT_EQ(args_of("UF_PART_set_display_part").size(), 2u);
  EXPECT_EQ(UF_PART_ask_display_part(), other);
  EXPECT_TRUE(logged("Error " + std::to_string(NXK_ERR_NOT_ALIVE) + " for pd from instance " +
                     std::to_string(static_cast<int>(smart)) + "\n"));
}

// NX's "not a smart object" from the parents ask is no error; another status is.
TEST_F(ug_smart_model_instance, ParentsStatusReportedUnlessNotSmart) {
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"P"}));
  open(spec);
  ASSERT_EQ(read(), 0);
  EXPECT_TRUE(logged("has no parents, irc "));
  EXPECT_FALSE(logged("calling UF_SO_ask_parents"));
  ASSERT_EQ(nxk_fault("UF_SO_ask_parents", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  ASSERT_EQ(read(), 0);
  EXPECT_TRUE(logged("ERROR : calling UF_SO_ask_parents"));
}

// Annotation data that cannot be read: the record stays in the slot without a header and
// the count stays; the next instance takes the slot over.
TEST_F(ug_smart_model_instance, FailingAnnotationDataLeavesTheSlotUncounted) {
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"ANN"}));
  open(spec);
  ASSERT_EQ(nxk_fault("UF_DRF_ask_ann_data", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(count, kFirst);
  ASSERT_NE(record(), nullptr);
  EXPECT_EQ(block.slots[kFirst].header, nullptr);
  EXPECT_TRUE(logged("calling UF_DRF_ask_ann_data"));
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(count, kFirst + 1);
  ASSERT_NE(block.slots[kFirst].header, nullptr);
}

// Closed forms of the box corners: lower-left, lower-right, upper-left, upper-right.
TEST(smart_box_extents, CornersTurnsAndFlips) {
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double zero[3] = {0, 0, 0};
  double e[8];
  ASSERT_EQ(smart_box_extents(ident, zero, 10, 4, 0, e), 0);
  const double plain[8] = {0, -4, 10, -4, 0, 0, 10, 0};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(e[i], plain[i]) << i;

  // A plane whose X is model Y: the corner (a, b, c) lies at (b, -a) in it.
  const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const double corner[3] = {3, 5, 2};
  ASSERT_EQ(smart_box_extents(turned, corner, 10, 4, 0, e), 0);
  const double moved[8] = {5, -7, 15, -7, 5, -3, 15, -3};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(e[i], moved[i]) << i;

  // Turned by 30 degrees about the upper-left corner, anticlockwise: the corner stays.
  const double a = 30 * 3.14159265 / 180, c = std::cos(a), s = std::sin(a);
  ASSERT_EQ(smart_box_extents(ident, zero, 10, 4, 30, e), 0);
  const double rot[8] = {4 * s, -4 * c, 10 * c + 4 * s, 10 * s - 4 * c, 0, 0, 10 * c, 10 * s};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(e[i], rot[i], 1e-9) << i;

  // Into a view that mirrors the box vertically (Y and Z reversed): the lower and upper
  // pairs change places, so lower-left is again below upper-left.
  ASSERT_EQ(smart_box_extents(ident, zero, 10, 4, 0, e), 0);
  const double bottom[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  EXPECT_EQ(reorient_smart_extents(e, ident, bottom, 0), 1);
  const double flipped[8] = {0, 0, 10, 0, 0, 4, 10, 4};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(e[i], flipped[i]) << i;
  // A view that mirrors it sideways swaps left and right.
  ASSERT_EQ(smart_box_extents(ident, zero, 10, 4, 0, e), 0);
  const double back[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  EXPECT_EQ(reorient_smart_extents(e, ident, back, 0), 1);
  const double sideways[8] = {-10, -4, 0, -4, -10, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(e[i], sideways[i]) << i;
  ASSERT_EQ(smart_box_extents(ident, zero, 10, 4, 0, e), 0);
  EXPECT_EQ(reorient_smart_extents(e, ident, ident, 0), 0);
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(e[i], plain[i]) << i;
}

// The stored extents are NX's text box in the annotation plane; a surface finish's angle
// turns them about the upper-left corner.
TEST_F(ug_smart_model_instance, ExtentsFromTheTextBox) {
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"BOX"}));
  open(spec);
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  give_matrix(m);
  double ul[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(smart, ul, &length, &height), 0);
  ASSERT_GT(length, 0);
  ASSERT_EQ(read(), 0);
  double e[8];
  ASSERT_TRUE(extents(e)) << log();
  const double cx = ul[1], cy = -ul[0];  // M x corner
  const double want[8] = {cx, cy - height, cx + length, cy - height, cx, cy, cx + length, cy};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(e[i], want[i], 1e-9) << i;

  smi_spec sf;
  sf.pd_type = 9;
  sf.symbol = "SF:iso_surfin_std";
  smi_attribute a = note_attribute(9, {"Ra 3.2"});
  smart_pd_value angle;
  angle.type = 1, angle.title = "Angle", angle.number = 90;
  a.values.push_back(angle);
  sf.attributes.push_back(a);
  open(sf);
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  give_matrix(ident);
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(smart, ul, &length, &height), 0);
  const int at = count;
  ASSERT_EQ(read(), 0);
  ASSERT_TRUE(block.slots[at].attrs && get_dim_extents_attr(block.slots[at].attrs, e) == 1);
  // 90 degrees: X side (L, 0) becomes (0, L), Y side (0, -H) becomes (H, 0).
  const double turned[8] = {ul[0] + height, ul[1], ul[0] + height, ul[1] + length, ul[0], ul[1], ul[0], ul[1] + length};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(e[i], turned[i], 1e-6) << i;
}

// Shown in three views whose first matches: no turn, the one that differs only logged. Shown in one
// view that reads it flipped: the annotation takes that view's matrix.
TEST_F(ug_smart_model_instance, TurnedOnlyForTheFirstView) {
  nx_read_options.orient_pmi_in_view = 1;
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"VIEW"}));
  open(spec);
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  give_matrix(ident);
  show_only_in({"Top", "Front", "Bottom"});
  ASSERT_EQ(read(), 0);
  // Front reads it upright too; Bottom, the third, reads it flipped.
  EXPECT_TRUE(logged("INFO : annotation orient differs in view (2 of 3) tag "));
  EXPECT_FALSE(logged("differs in view (0 of"));
  EXPECT_FALSE(called("UF_CSYS_edit_matrix_of_object"));
  EXPECT_FALSE(logged("re-oriented"));

  open(spec);
  give_matrix(ident);
  show_only_in({"Bottom"});
  const int at = count;
  ASSERT_EQ(read(), 0);
  EXPECT_TRUE(logged("INFO : annotation orient differs in view (0 of 1) tag "));
  EXPECT_TRUE(called("UF_CSYS_edit_matrix_of_object"));
  tag_t mtx = 0;
  double now[9];
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(smart, &mtx), 0);
  ASSERT_EQ(UF_CSYS_ask_matrix_values(mtx, now), 0);
  // The annotation reads upright in Bottom: X kept, Y and Z reversed.
  const double upright[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(now[i], upright[i], 1e-9) << i;
  double e[8];
  ASSERT_TRUE(block.slots[at].attrs && get_dim_extents_attr(block.slots[at].attrs, e) == 1);
  EXPECT_LT(e[1], e[5]);  // lower-left below upper-left again
  EXPECT_LT(e[0], e[2]);
  EXPECT_TRUE(logged(" Dim_extents (flipped)\n"));
}

// A balloon's text origin: the NX origin in the annotation plane, moved 0.15 of the box
// length right and 0.15 of its height down.
TEST_F(ug_smart_model_instance, BalloonOriginInsideItsBox) {
  smi_spec spec;
  spec.pd_type = 12;
  spec.attributes.push_back(note_attribute(12, {"7"}));
  spec.origin[0] = 11, spec.origin[1] = -3, spec.origin[2] = 2;
  open(spec);
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  give_matrix(m);
  double ul[3], length = 0, height = 0, o[3];
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(smart, ul, &length, &height), 0);
  ASSERT_EQ(UF_DRF_ask_origin(smart, o), 0);
  ASSERT_EQ(read(), 0);
  gco::dimension2* d2 = record();
  ASSERT_NE(d2, nullptr);
  ASSERT_EQ(d2->dim_type, 13);
  ASSERT_GE(d2->ntext, 1);
  ASSERT_NE(d2->text[0]->frame, nullptr);  // the balloon reader drew its circle
  EXPECT_EQ(d2->text[0]->frame->type, 7);
  const double want[3] = {o[1] + 0.15 * length, -o[0] - 0.15 * height, o[2]};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d2->text[0]->origin[i], want[i], 1e-9) << i;
  // The text is oriented by the transpose of the annotation's matrix.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(d2->text[0]->orient[j][i], m[3 * i + j]);
}

// The old-method leader: with extents none when the leader orientation was read; when it
// was not, from the side the arrow point lies on; without extents the corner leader.
TEST_F(ug_smart_model_instance, LeaderByExtentsAndOrientation) {
  smi_spec spec;
  spec.attributes.push_back(note_attribute(10, {"LEAD"}));
  spec.attach_point[0] = 60, spec.attach_point[1] = 2;
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  open(spec);
  give_matrix(ident);
  ASSERT_EQ(read(), 0);
  EXPECT_TRUE(leader_lines().empty());  // the orientation was read
  EXPECT_TRUE(logged("INFO : No leaders created using OPENPP, using old method\n"));

  open(spec);
  give_matrix(ident);
  // The second preference ask of the instance (the one after placement) fails.
  ASSERT_EQ(nxk_fault("UF_DRF_ask_object_preferences", 2, NXK_ERR_NOT_ALIVE, 0), 0);
  int at = count;
  ASSERT_EQ(read(), 0);
  double e[8];
  ASSERT_TRUE(block.slots[at].attrs && get_dim_extents_attr(block.slots[at].attrs, e) == 1);
  auto* d2 = static_cast<gco::dimension2*>(block.slots[at].record);
  ASSERT_NE(d2, nullptr);
  bool right_side = false;
  for (int i = 0; i < d2->ngraphics; ++i) {
    const gco::graphics* g = d2->graphics[i];
    if (g->type != 2 || g->sub_type != 0) continue;
    const auto& l = g->dim_graphics.dim_line;
    right_side = right_side || std::fabs(l.start.x - e[2]) < 1e-9 || std::fabs(l.end.x - e[2]) < 1e-9;
  }
  EXPECT_TRUE(right_side);

  // No matrix: no extents, the leader to the text's corner.
  open(spec);
  at = count;
  ASSERT_EQ(read(), 0);
  EXPECT_FALSE(block.slots[at].attrs && get_dim_extents_attr(block.slots[at].attrs, e) == 1);
  d2 = static_cast<gco::dimension2*>(block.slots[at].record);
  ASSERT_NE(d2, nullptr);
  ASSERT_GE(d2->ntext, 1);
  bool to_text = false;
  for (int i = 0; i < d2->ngraphics; ++i) {
    const gco::graphics* g = d2->graphics[i];
    if (g->type != 2 || g->sub_type != 0) continue;
    const auto& l = g->dim_graphics.dim_line;
    to_text = to_text || std::fabs(l.end.y - d2->text[0]->origin[1]) < 1e-9 ||
              std::fabs(l.start.y - d2->text[0]->origin[1]) < 1e-9;
  }
  EXPECT_TRUE(to_text);
}

}  // namespace
