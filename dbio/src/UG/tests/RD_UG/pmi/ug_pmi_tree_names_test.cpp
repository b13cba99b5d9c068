// PMI tree names: the naming by annotation kind, the skip list, and the names written into
// the TAG of the dimension2 read from each display instance, on the smart PMI part-file
// fixture.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_tree_names.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_pmi_kinds.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

namespace A = NXOpen::Annotations;

// Checks how annotation names are chosen and where they are stored. pmi_tree_name picks a name
// from the class of a wrapper object and adds a sequence number; get_pmi_instance_names goes
// through a block of slots whose ids are NX tags and writes names into their TAG text. Tests add
// slots with slot(), run the naming and read the text back with tag_of(). The block and the global
// read options are shared state, cleared after each test. A derived fixture adds real parts, whose
// objects the tests pick by position.
struct ug_pmi_tree_names : ug_fixture {
  gco_block block;
  void TearDown() override {
    free_gco_block(&block);
    // The options are global, so a test that turns on blank_pmi_numbers would otherwise change the
    // names expected by the next one.
    nx_read_options = nx_read_options_rec{};
    ug_fixture::TearDown();
  }
  // A slot of `type` whose id is `id`, with a TAG text when old is non-empty.
  int slot(int id, int type = GCO_DIMENSION2, const std::string& old = "") {
    // Growth comes before the index is taken, so slots[i] lies inside the array. Callers get an
    // index, which stays valid when a later call grows the block.
    if (block.count == block.capacity) {
      EXPECT_EQ(grow_gco_block(&block, block.capacity + 8), 0);
    }
    const int i = block.count++;
    block.slots[i].id = id;
    block.slots[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    if (!old.empty()) {
      EXPECT_EQ(add_tag_attr(&block, i, old.c_str()), 0);
    }
    return i;
  }
  std::string tag_of(int i) {
    std::string s;
    return get_tag_attr(&block, i, s) == 0 ? s : "<none>";
  }
};

// Gives back a factory, not an object: each wrapper, with tag 77, is made when its row is reached
// and destroyed before the next row.
template <class T>
std::function<std::unique_ptr<NXOpen::NXObject>()> make() {
  return [] { return std::make_unique<T>(77); };
}

// The order of the class checks shows in the names: PmiPerpendicularDimension must give "Linear
// Dimension", and a plain Dimension must fall through to the general name. The two blanks in
// "Minor  Angular" and "Major  Angular" are part of the expected text.
TEST_F(ug_pmi_tree_names, each_kind_gets_its_name_first_match_in_order) {
  struct row {
    std::function<std::unique_ptr<NXOpen::NXObject>()> wrapper;
    const char* name;
  };
  const row rows[] = {
      {make<A::BaseHorizontalDimension>(), "Horizontal Dimension (4)"},
      {make<A::BaseAngularDimension>(), "Angular Dimension (4)"},
      {make<A::MinorAngularDimension>(), "Minor  Angular Dimension (4)"},
      {make<A::PmiMajorAngularDimension>(), "Major  Angular Dimension (4)"},
      {make<A::HoleDimension>(), "Hole Dimension (4)"},
      {make<A::PerpendicularDimension>(), "Perpendicular Dimension (4)"},
      {make<A::ParallelDimension>(), "Parallel Dimension (4)"},
      {make<A::PmiPerpendicularDimension>(), "Linear Dimension (4)"},
      {make<A::ArcLengthDimension>(), "Arc Length Dimension (4)"},
      {make<A::RadiusDimension>(), "Radius Dimension (4)"},
      {make<A::DiameterDimension>(), "Diameter Dimension (4)"},
      {make<A::VerticalDimension>(), "Vertical Dimension (4)"},
      {make<A::ConcentricCircleDimension>(), "Concentric Circle Dimension (4)"},
      {make<A::FoldedRadiusDimension>(), "Folded Radius Dimension (4)"},
      {make<A::BaseHoleDimension>(), "Hole Dimension (4)"},
      {make<A::BasePerpendicularDimension>(), "Perpendicular Dimension (4)"},
      {make<A::BaseParallelDimension>(), "Parallel Dimension (4)"},
      {make<A::BaseArcLengthDimension>(), "Arc Length Dimension (4)"},
      {make<A::BaseRadiusDimension>(), "Radius Dimension (4)"},
      {make<A::BaseDiameterDimension>(), "Diameter Dimension (4)"},
      {make<A::BaseVerticalDimension>(), "Vertical Dimension (4)"},
      {make<A::BaseConcentricCircleDimension>(), "Concentric Circle Dimension (4)"},
      {make<A::BaseFoldedRadiusDimension>(), "Folded Radius Dimension (4)"},
      {make<A::Dimension>(), "Dimension (4)"},
      {make<A::SurfaceFinish>(), "Surface Finish (4)"},
      {make<A::PmiLineWeld>(), "Weld (4)"},
      {make<A::Fcf>(), "Feature Control Frame (4)"},
      {make<A::DatumReference>(), "Datum Reference (4)"},
      {make<A::Label>(), "Label (4)"},
      {make<A::Note>(), "Note (4)"},
      {make<A::PmiNote>(), "Note (4)"},
      {make<A::BalloonNote>(), "Balloon Note (4)"},
      {make<A::SpecificNote>(), "Specific Note (4)"},
      {make<A::PmiUrlNote>(), "Url Note (4)"},
      {make<A::PmiUserDefined>(), "User Defined (4)"},
      {make<A::CustomSymbol>(), "Custom Symbol (4)"},
      {make<A::PmiCustomSymbol>(), "Custom Symbol (4)"},
      {make<A::CompanyProprietaryInformation>(), "Company Proprietary Information (4)"},
      {make<A::GovernmentSecurityInformation>(), "Government Security Information (4)"},
      {make<A::ExportControl>(), "Export Control (4)"},
      {make<A::CenterMark>(), "Center Mark (4)"},
      {make<A::BaseCenterMark>(), "Center Mark (4)"},
      {make<A::PmiCenterline3d>(), "CenterLine (4)"},
      {make<A::BaseCenterline3d>(), "CenterLine (4)"},
      {make<A::CoordinateNote>(), "Coordinate Note (4)"},
      {make<A::CuttingPlaneSymbol>(), "Cutting Plane Symbol (4)"},
      {make<A::BoltCircleCenterline>(), "Bolt Circle Centerline (4)"},
      {make<A::PmiInteger>(), "PMI Annotation (4)"},
  };
  for (const row& r : rows) {
    const std::unique_ptr<NXOpen::NXObject> o = r.wrapper();
    // These kinds are named without a part, so null is passed. The 4 is the sequence number that
    // ends up in the parentheses.
    EXPECT_EQ(pmi_tree_name(o.get(), 77, 4, nullptr), r.name);
  }
  EXPECT_TRUE(logged("This tag (77) is a dimension (4)\n"));
  EXPECT_TRUE(logged("Unknown dim type\n"));
  EXPECT_TRUE(logged("Unknown tag (77) seq (4)\n"));
}

TEST_F(ug_pmi_tree_names, datums_and_targets_take_their_labels) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
  auto* p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  const double o[3] = {1, 2, 0};
  char row[] = "A";
  char* rows[] = {row};
  nx_curve_line l;
  l.end_point[0] = 4;
  tag_t line = 0, datum = 0, target = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nx_drf_object d;
  ASSERT_EQ(UF_DRF_init_object_structure(&d), 0);
  d.object_tag = line;
  d.object_assoc_type = UF_DRF_end_point;
  d.object_assoc_modifier = 2;
  const double leader[3] = {3, 4, 0};
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 0, 1, &d, leader, 1, &datum), 0);
  // The two texts "A" and "1" are joined without a separator, which gives the "A1" in the target's
  // name below.
  ASSERT_EQ(UF_DRF_create_id_symbol(9, "A", "1", o, 0, 0, 0, nullptr, &target), 0);
  EXPECT_EQ(pmi_tree_name(dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(datum)), datum, 3, p), "Datum Feature Symbol A (3)");
  EXPECT_EQ(pmi_tree_name(dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(target)), target, 4, p), "Datum Target A1 (4)");
  // Blanking is off here, so both names above keep their numbers; the next two checks call the
  // blanking function directly.
  EXPECT_EQ(nx_read_options.blank_pmi_numbers, 0);
  // Only the parenthesized number goes; the blank in front of it stays, so the result ends in a
  // space.
  EXPECT_EQ(blank_pmi_number("Datum Feature Symbol A (3)"), "Datum Feature Symbol A ");
  EXPECT_EQ(blank_pmi_number("Tabular Note"), "Tabular Note");
}

TEST_F(ug_pmi_tree_names, a_sorted_skip_list_stops_at_the_first_greater_tag) {
  const tag_t list[] = {5, 9, 12};
  EXPECT_EQ(tag_in_sorted_list(9, list, 3), 1);
  // 5 is smaller than 7 and 9 is greater, so the search can end at the second entry. This is why
  // the list has to be in ascending order.
  EXPECT_EQ(tag_in_sorted_list(7, list, 3), 0);
  EXPECT_EQ(tag_in_sorted_list(13, list, 3), 0);
  EXPECT_EQ(tag_in_sorted_list(12, list, 2), 0);  // past the count
  // A null list is allowed with a count of zero, the form in which most naming calls below pass
  // it.
  EXPECT_EQ(tag_in_sorted_list(9, nullptr, 0), 0);
}

TEST_F(ug_pmi_tree_names, no_dimension2_touches_no_nx) {
  start();
  slot(40, GCO_POINT);
  // Drops the calls recorded during start(), so that the empty list checked below speaks for the
  // naming call alone.
  nxk_clear_calls();
  EXPECT_EQ(get_pmi_instance_names(&block, block.count, nullptr, 0), 0);
  EXPECT_TRUE(routines().empty());
  EXPECT_TRUE(logged("INFO : No PMI tree names read, no PMI \n"));
}

// The fixture's smart PMI (an integer PMI, the first PMI of the part) shown by itself and by
// the PMI inherited from it; its table section after it.
struct ug_pmi_tree_names_part : ug_pmi_tree_names {
  std::vector<tag_t> objects;  // by pid - 1
  tag_t section = 0;
  void SetUp() override {
    ug_pmi_tree_names::SetUp();
    start();
    // Both parts are copied into the test's own directory, and tests open the copies, so the
    // shared test data is not changed.
    for (const char* name : {"pmi_fixtures.prt", "tabular_note.prt"}) {
      FILE* in = std::fopen((std::string(CAD_TESTDATA_DIR) + "/nx/" + name).c_str(), "rb");
      ASSERT_NE(in, nullptr);
      FILE* out = std::fopen(path(name).c_str(), "wb");
      ASSERT_NE(out, nullptr);
      // The variable is an int so that a 0xFF byte in the binary part file is not taken for EOF,
      // which would cut the copy short.
      for (int c; (c = std::fgetc(in)) != EOF;) std::fputc(c, out);
      std::fclose(in);
      std::fclose(out);
    }
    tag_t part = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("pmi_fixtures.prt").c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    // Cycling starts from tag 0 and ends when the routine fails or hands back 0. The order of the
    // objects is what the fixed indexes in the tests rely on.
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
    // Stops the set-up if the part does not hold the expected objects, since tests use indexes as
    // high as 12 without checking them.
    ASSERT_EQ(objects.size(), 13u);
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
  }
};

TEST_F(ug_pmi_tree_names_part, both_display_instances_take_the_pmis_name) {
  const int a = slot(static_cast<int>(objects[4]));
  const int b = slot(static_cast<int>(objects[5]), GCO_DIMENSION2, "x");
  // Has the same id as slot b but another record type, so it shows that the type decides whether a
  // slot is named.
  const int other = slot(static_cast<int>(objects[5]), GCO_POINT);
  EXPECT_EQ(get_pmi_instance_names(&block, block.count, nullptr, 0), 0);
  EXPECT_EQ(tag_of(a), "PMI Annotation (1)");
  // An earlier TAG text is not lost: it follows the new name in single quotes.
  EXPECT_EQ(tag_of(b), "PMI Annotation (1) 'x'");
  EXPECT_EQ(tag_of(other), "<none>");
  EXPECT_TRUE(called("Session::UndoLastNVisibleMarks"));
}

TEST_F(ug_pmi_tree_names_part, skipped_tags_get_no_name_and_numbers_blank_on_request) {
  const int a = slot(static_cast<int>(objects[4]));
  const int b = slot(static_cast<int>(objects[5]));
  // The skip list holds display instance tags. Slot a still gets its name although both instances
  // show the same PMI.
  const tag_t skip[] = {objects[5]};
  nx_read_options.blank_pmi_numbers = 1;
  EXPECT_EQ(get_pmi_instance_names(&block, block.count, skip, 1), 0);
  EXPECT_EQ(tag_of(a), "PMI Annotation ");
  EXPECT_EQ(tag_of(b), "<none>");
}

TEST_F(ug_pmi_tree_names_part, an_exception_ends_the_naming_and_leaves_no_mark) {
  const int a = slot(static_cast<int>(objects[4]));
  // Makes the first GetDisplayInstances call throw, after the undo mark has been set.
  ASSERT_EQ(nxk_fault("Pmi::GetDisplayInstances", 1, NXK_ERR_BAD_TAG, 0), 0);
  testing::internal::CaptureStdout();
  // The exception is caught inside and the call still returns 0, so the failure shows only in the
  // printed line and the missing name.
  EXPECT_EQ(get_pmi_instance_names(&block, block.count, nullptr, 0), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in PMI Tag (tree name) for tag "), std::string::npos) << out;
  EXPECT_EQ(tag_of(a), "<none>");
  EXPECT_TRUE(called("Session::SetUndoMark"));
  // The mark must be undone on the exception path too, or it would stay behind in the session.
  EXPECT_TRUE(called("Session::UndoLastNVisibleMarks"));
}

TEST_F(ug_pmi_tree_names_part, a_table_section_is_a_tabular_note) {
  tag_t part = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("tabular_note.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  // The naming call takes no part, so the table's part has to replace the first one as display
  // part beforehand.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  tag_t first = 0;
  ASSERT_EQ(UF_OBJ_cycle_all(part, &first), 0);  // the section
  const int a = slot(static_cast<int>(first));
  nx_read_options.blank_pmi_numbers = 1;
  EXPECT_EQ(get_pmi_instance_names(&block, block.count, nullptr, 0), 0);
  // Blanking a number would leave a trailing space, as in "PMI Annotation ". The exact match shows
  // that this name never had one.
  EXPECT_EQ(tag_of(a), "Tabular Note");
}

}  // namespace

namespace {

// The fixture's region is arbitrary (type 4); its builder is made and destroyed.
TEST_F(ug_pmi_tree_names_part, a_region_is_named_by_its_builders_type) {
  auto* part = NXOpen::Session::GetSession()->Parts()->Display();
  ASSERT_NE(part, nullptr);
  auto* region = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(objects[12]));
  EXPECT_EQ(pmi_tree_name(region, objects[12], 2, part), "Arbitrary Region (2)");
  // Reading the type needs a builder; the count of 0 proves that it was destroyed once the name
  // was made.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace
