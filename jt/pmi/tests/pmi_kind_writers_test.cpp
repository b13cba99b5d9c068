// The kind writers: what each kind of annotation adds to the PMI entity its stroked writer
// made (dimensions, feature control frames, notes, datum feature symbols, datum targets,
// surface finish), and that a writer completes only the entity of its own annotation.
#include "jt/pmi/pmi_kind_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/geometry_services.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/pmi_kind_frame.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"
#include "dim2_builders.h"

using fixtures::add_entity;

namespace {

// The codes of a text, a byte each ("\x83" is the diameter code 131).
std::vector<int> codes(const std::string& text) {
  // Iterating as unsigned char keeps bytes above 0x7F positive: "\x83" gives 131, where a signed
  // char would give -125.
  std::vector<int> out;
  for (unsigned char c : text) out.push_back(c);
  return out;
}

// A record of dim_type without texts.
gco::dimension2* record(int dim_type, int sub_type = 0) {
  // Builds a bare record whose other fields stay as create_dimension2 left them. Tests add texts,
  // lines and an appearance to it before the record goes into the fixture's block.
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  return d;
}
// A new text (identity orientation) of text_type.
gco::Gco_char_block2* add_text(gco::dimension2* d, int text_type = 0) {
  // Setting orient[k][k] to 1 makes the text axes coincide with the model axes, so coordinates in
  // the expected calls can be read straight from the test's input.
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = text_type;
  for (int k = 0; k < 3; ++k) t->orient[k][k] = 1;
  append_dim2_text(d, t);
  return t;
}
// A sub-text on line nline with the codes of `text`.
gco::stxt* add_sub(gco::Gco_char_block2* t, int nline, const std::string& text) {
  // Height 2.5 over width 2 is the source of the text aspect 1.25 expected in the linear dimension
  // test. An empty `text` leaves the sub-text without codes, which tests use for unfilled
  // positions and for a sub-text that gets UTF-8 content afterwards.
  gco::stxt* s = create_dim2_text(0);
  s->nline = nline;
  s->params.height = 2.5;
  s->params.width = 2;
  s->params.colour = 0x102030;
  const std::vector<int> c = codes(text);
  std::vector<int32_t> c32(c.begin(), c.end());
  if (!c32.empty()) set_stxt_codes(s, static_cast<int>(c32.size()), c32.data());
  append_dim2_stxt(t, s);
  return s;
}
// Makes a one-element array with new[], so a record that takes it must have nvals set to 1.
double* values(double v) {
  auto* a = new double[1];
  a[0] = v;
  return a;
}

// The dump as entities: each header with the calls recorded on it.
struct section {
  // The header is the entity's line without its indentation, starting with the class name and "
  // #".
  std::string header;
  std::string calls;
};
// Splits the dump line by line. A line that starts with '.' after its indentation is a call and
// goes to the last header seen; another non-blank line opens a new section. Indentation is
// dropped, so nested entities end up in the same flat list, in dump order.
std::vector<section> sections(const std::string& dump) {
  std::vector<section> out;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(at, end - at);
    // When the last line has no newline, end equals the dump's size, so this step moves past it
    // and ends the loop.
    at = end + 1;
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first);
    if (line[0] == '.') {
      // A call before the first header has no entity to belong to and is dropped.
      if (!out.empty()) out.back().calls += line + "\n";
    } else {
      out.push_back({line, ""});
    }
  }
  return out;
}
// The calls of the k-th entity of the class ("PMIDimension", "PMITextItem", ...).
std::string calls_of(const std::string& dump, const std::string& cls, int k = 0) {
  // The " #" after the class name keeps "PMIText" from matching "PMITextItem". k is decremented
  // only once the class has matched, so it counts entities of that class and not sections.
  for (const section& s : sections(dump))
    if (s.header.rfind(cls + " #", 0) == 0 && k-- == 0) return s.calls;
  // A missing entity gives a visible marker instead of an empty string, so a failure message tells
  // it apart from an entity with no calls.
  return "<none>";
}
// Adds the comparison itself, 1 for a matching header and 0 otherwise, with the same " #" rule as
// calls_of.
int count_of(const std::string& dump, const std::string& cls) {
  int n = 0;
  for (const section& s : sections(dump)) n += s.header.rfind(cls + " #", 0) == 0;
  return n;
}
// Plain substring search: tests pass a whole call with its closing bracket to pin all arguments,
// or only ".setValue(" to ask whether the call was made at all.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// The number after `prefix` in text, or NaN.
double number_after(const std::string& text, const std::string& prefix) {
  // strtod stops at the comma or bracket after the number. A missing prefix gives NaN, which fails
  // EXPECT_NEAR whatever the tolerance.
  const size_t at = text.find(prefix);
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + prefix.size(), nullptr);
}

// Holds the block and the part that the writers work on, and resets the global run state around
// each test. Tests with a table of rows also call SetUp and TearDown themselves, once per row, so
// both must stand being repeated: the first row runs SetUp twice in a row, and the last TearDown
// is followed by the framework's own.
class KindWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resets come before the part is created and before the run values are set, because they
    // would otherwise wipe what the test relies on.
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    part = JtkEntityFactory::createPart("p", 0);
    part->setId(31);
    // The first stroked entity gets id 41, while a test that strokes nothing still sees 40.
    jt_run.running_pmi_id = 40;
    progress_log.info = progress_log.debug = 1;
    install_geometry_layer_services();
    // Slot 0: a linked id is above 0.
    add(record(0));
  }
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    reset_options();
    // Undoes install_geometry_layer_services, so the services do not stay installed for tests
    // outside this fixture.
    install_geometry_services(nullptr);
  }
  // The record at a slot whose id differs from its index.
  int add(gco::dimension2* d) { return add_entity(&block, GCO_DIMENSION2, 'n', d, 700 + block.count); }
  // The entity a stroked writer would have made for the next annotation.
  void stroked(int type) {
    // The pre-increment makes the new entity's id equal to jt_run.running_pmi_id, and write()
    // expects the writer to return that same id.
    JtkPMIEntity* e = JtkEntityFactory::createPMI(type, part);
    e->setId(++jt_run.running_pmi_id);
  }
  using entry = int (*)(JtkUnitHierarchy*, gco_block*, int, int, attributes*);
  // The annotation written by `put` into a fresh entity of `type`, linked to itself.
  std::string write(gco::dimension2* d, int type, entry put) {
    // The entity is made before the writer runs, as the writer is meant to complete it. The id is
    // passed twice, as the annotation and as its link, and the attributes are looked up only after
    // the record has its slot. The result is the dump of the whole session, so callers can also
    // look at texts and compartments.
    stroked(type);
    const int id = add(d);
    EXPECT_EQ(put(part, &block, id, id, slot_attributes(&block, id)), jt_run.running_pmi_id);
    return jtk_dump();
  }
  // Fits tests that need only the calls on the first PMIDimension; 119 is the entity type of
  // dimensions.
  std::string dimension(gco::dimension2* d) { return calls_of(write(d, 119, putPMIDimension), "PMIDimension"); }

  gco_block block;
  JtkPart* part = nullptr;
};

// ---- dimensions ----

// A linear dimension with a value text, a dimension line and one extension line.
gco::dimension2* linear(const std::string& value = "12.5") {
  // Text type 1 marks the value text. Line kind 0 is the dimension line and kind 1 an extension
  // line; the extension line starts at (1, 2), the point expected in setLeaderTerminator.
  gco::dimension2* d = record(0);
  add_sub(add_text(d, 1), 0, value);
  dim2::add_line(d, 0, 0, 0, 10, 0);
  dim2::add_line(d, 1, 1, 2, 1, 5);
  return d;
}
// Gives the record an appearance with a first value block only. The dual block is left to the
// tests that need it, and callers change single fields through the returned pointer.
gco::dim2_appearance* appearance(gco::dimension2* d, const char* units = "MM") {
  d->appearance = new gco::dim2_appearance;
  d->appearance->first_value = new gco::dim2_value_block;
  std::strncpy(d->appearance->first_value->units, units, 7);
  d->appearance->first_value->decimal_separator = '.';
  return d->appearance;
}

TEST_F(KindWriters, ALinearDimensionWithoutAppearanceHasOnlyItsTypeFlagsTextsAndLeaders) {
  // Checks both sides: calls that need only the record must be there, and calls that take their
  // data from an appearance must not. The value text "12.5" alone is not enough for setValue.
  const std::string D = dimension(linear());
  for (const char* call : {".setBasic(0, 0)", ".setProjected(0, 0)", ".setDocumentation(0, 0)",
                           ".setIsReference(0, 0)", ".setType(1, 0)", ".setAttachmentType(2, 1)",
                           ".setToleranceLeadingZero(1, 1)", ".setDimensionLeadingZero(1, 1)", ".setBlanked(0, 1)",
                           ".setFont(\"\", 0)", ".addDimensionText()", ".addLeader()"})
    EXPECT_TRUE(has(D, call)) << call << "\n" << D;
  for (const char* call : {".setStandard(", ".setPrecision(", ".setValue(", ".setLowerDelta(", ".setUpperDelta(",
                           ".setDualPlacement(", ".setToleranceDisplay(", ".setZeroToleranceDisplay("})
    EXPECT_FALSE(has(D, call)) << call << "\n" << D;
  // The texts are entities of their own, so their calls have to be looked up in the full dump and
  // not in the dimension's section.
  const std::string dump = jtk_dump();
  EXPECT_TRUE(has(calls_of(dump, "PMIText"), ".setName(\"Value\", 0)")) << dump;
  EXPECT_TRUE(has(calls_of(dump, "PMITextItem"), ".setString(\"12.5\", 0)")) << dump;
  EXPECT_TRUE(has(calls_of(dump, "PMITextItem"), ".setTextAspect(1.25, 1)")) << dump;
  // The extension line's start through the text plane.
  EXPECT_TRUE(has(D, ".setLeaderTerminator(0, 1, 2, 0, 1)")) << D;
}

TEST_F(KindWriters, TheValueComesFromTheValueTextAndScalesOnlyWithPmiScale) {
  // Inches scale by 25.4 only when pmi_scale is on: 12.5 * 25.4 = 317.5. Millimetres have factor
  // 1, so the third row logs a factor but keeps 12.5.
  struct row {
    int pmi_scale;
    const char* units;
    const char* value_call;
    const char* log_line;
  } rows[] = {{0, "in", ".setValue(12.5, 0)", "PMI Scale Factor - disabled\n"},
              {1, "in", ".setValue(317.5, 0)", "PMI Scale Factor - 25.400000\n"},
              {1, "MM", ".setValue(12.5, 0)", "PMI Scale Factor - 1.000000\n"}};
  for (const row& r : rows) {
    SetUp();
    // Set after SetUp, because SetUp resets the options.
    jt_options.pmi_scale = r.pmi_scale;
    testsupport::run_log_capture log;
    gco::dimension2* d = linear();
    appearance(d, r.units);
    // nvals must be set along with the array. Only the lower array exists here, which shows that
    // the lower delta does not depend on an upper one.
    d->nvals = 1;
    d->lower_tol_value = values(-0.1);
    const std::string D = dimension(d);
    EXPECT_TRUE(has(D, r.value_call)) << r.units << "\n" << D;
    EXPECT_TRUE(log.has(r.log_line)) << log.str();
    // -0.1 * 25.4 is -2.54, but the product may print with a floating point tail, so the scaled
    // case compares only the start of the number.
    EXPECT_TRUE(has(D, r.pmi_scale && r.units[0] == 'i' ? ".setLowerDelta(-2.54" : ".setLowerDelta(-0.1, 0)")) << D;
    TearDown();
  }
}

TEST_F(KindWriters, ToleranceDisplayFollowsTypeSymmetryClassAndTable) {
  // For type 1 the limits decide first: 0.1/-0.1 is symmetric and gives 4, even with class
  // TOL_RES1. With 0.2/-0.1 the display is 1 without a class and 3 with TOL_RES1. The last four
  // rows use the second table, where the same unequal limits with TOL_RES1 give 0.
  struct row {
    int type;
    double upper, lower;  // NaN: no array
    const char* tol_class;
    int second_table;
    int display, zero;
  } rows[] = {{1, 0.1, -0.1, nullptr, 0, 4, 0},      {1, 0.2, -0.1, nullptr, 0, 1, 0},
              {1, 0.2, -0.1, "TOL_RES1", 0, 3, 0},   {2, 0.2, -0.1, "TOL_RES2x", 0, 3, 0},
              {1, 0.1, -0.1, "TOL_RES1", 0, 4, 0},   {5, 0.2, -0.1, "DIN_NUM2", 0, 1, 0},
              {13, 0.2, -0.1, "LIM_TOL", 0, 3, 0},   {9, 0.2, -0.1, nullptr, 0, 1, 1},
              {16, NAN, NAN, nullptr, 0, 1, 1},      {14, 0.2, -0.1, nullptr, 0, -1, 0},
              {4, NAN, NAN, nullptr, 1, 5, 0},       {1, 0.2, -0.1, "TOL_RES1", 1, 0, 0},
              {16, 0.2, -0.1, "DIN_NUM2", 1, 4, 0}, {10, 0.2, -0.1, nullptr, 1, 1, 1}};
  for (const row& r : rows) {
    SetUp();
    // The option works the other way round from the row's field: 0 selects the second table and 1
    // the first.
    jt_options.pmi_second_tol_table = r.second_table ? 0 : 1;
    gco::dimension2* d = linear();
    appearance(d)->first_value->tolerance_type = r.type;
    d->nvals = 1;
    // A NaN row leaves the pointer unset, so the writer sees a dimension without tolerance arrays,
    // which is not the same as limits of zero.
    if (!std::isnan(r.upper)) d->upper_tol_value = values(r.upper);
    if (!std::isnan(r.lower)) d->lower_tol_value = values(r.lower);
    // The steps of write() are spelled out because the class attribute has to be attached after
    // the record has its id and before the writer reads the slot's attributes.
    stroked(119);
    const int id = add(d);
    if (r.tol_class) add_text_attribute_u(&block, id, 44500, "TOL_CLASS", r.tol_class);
    putPMIDimension(part, &block, id, id, slot_attributes(&block, id));
    const std::string D = calls_of(jtk_dump(), "PMIDimension");
    const std::string what = std::to_string(r.type) + " " + (r.tol_class ? r.tol_class : "-");
    EXPECT_TRUE(has(D, ".setToleranceDisplay(" + std::to_string(r.display) + ", 0)")) << what << "\n" << D;
    EXPECT_TRUE(has(D, ".setZeroToleranceDisplay(" + std::to_string(r.zero) + ", 1)")) << what;
    // Comparing two booleans tests both directions: type 9 must be basic and the other types must
    // not. The next line does the same for type 10 and the reference flag.
    EXPECT_EQ(has(D, ".setBasic(1, 0)"), r.type == 9) << what;
    EXPECT_EQ(has(D, ".setIsReference(1, 0)"), r.type == 10) << what;
    // Only the type 4 row gets here. Without arrays, the second table still writes deltas, and
    // both are -0.1.
    if (r.second_table && std::isnan(r.upper)) {
      EXPECT_TRUE(has(D, ".setLowerDelta(-0.1, 0)")) << D;
      EXPECT_TRUE(has(D, ".setUpperDelta(-0.1, 0)")) << D;
    }
    TearDown();
  }
}

TEST_F(KindWriters, ToleranceClassNeedsItsAttributeText) {
  // The class names match with trailing characters too: "DIN_NUM2x" still gives 2. A shortened
  // name such as "TOL_RES" gives 0, the value for no class.
  struct row {
    const char* text;
    int expected;
  } rows[] = {{"TOL_RES1", 1}, {"DIN_NUM2x", 2}, {"LIM_TOL", 3}, {"TOL_RES2", 4}, {"TOL_RES", 0}, {"", 0}};
  for (const row& r : rows) {
    const int id = add(record(0));
    add_text_attribute_u(&block, id, 44500, "TOL_CLASS", r.text);
    EXPECT_EQ(getToleranceClass(&block, id), r.expected) << r.text;
  }
  // A record without the attribute gives 0, the same as an unknown text.
  EXPECT_EQ(getToleranceClass(&block, add(record(0))), 0);
  // No record has id 9999, so this covers a failed lookup, which also ends in 0.
  EXPECT_EQ(getToleranceClass(&block, 9999), 0);
}

TEST_F(KindWriters, AtMostFourPrimaryTextsAreWritten) {
  testsupport::run_log_capture log;
  gco::dimension2* d = record(0);
  // Makes texts "a" to "f", the first as the value text and the others as type 4. Counting from 0,
  // texts 4 and 5 are over the limit, so "e" and "f" are the ones dropped and logged.
  for (int k = 0; k < 6; ++k) add_sub(add_text(d, k == 0 ? 1 : 4), 0, std::string(1, static_cast<char>('a' + k)));
  const std::string dump = write(d, 119, putPMIDimension);
  // If no entity is found, -1 makes the comparison fail with a message instead of calling through
  // a null pointer.
  EXPECT_EQ(part->getPMIEntity(JtkPMI_ENTITY, 0) ? static_cast<JtkPMIDimension*>(part->getPMIEntity(JtkPMI_ENTITY, 0))
                                                         ->numDimensionTexts()
                                                   : -1,
            4);
  EXPECT_TRUE(log.has("Text 4 not added - limit of 4 reached\n")) << log.str();
  EXPECT_TRUE(log.has("Text 5 not added - limit of 4 reached\n"));
  // The quotes are part of the search, so it finds a string that is exactly "e" and not each e in
  // the dump.
  EXPECT_FALSE(has(dump, "\"e\"")) << dump;
  EXPECT_FALSE(has(dump, "\"f\""));
}

TEST_F(KindWriters, DualTextsAndTolerancesGetTheirOwnDualTexts) {
  // The dual suffix, type 15, sits between two primary texts. The test thereby shows that a dual
  // text does not end the writing of primary ones.
  gco::dimension2* d = record(0);
  add_sub(add_text(d, 1), 0, "10");
  gco::Gco_char_block2* suffix = add_text(d, 15);
  // Made without codes and then filled as UTF-8, so the text must be taken from the UTF-8 content.
  gco::stxt* s = add_sub(suffix, 0, "");
  set_stxt_utf8(s, "mm");
  add_sub(add_text(d, 5), 0, "X");
  gco::dim2_appearance* a = appearance(d);
  a->dual_value = new gco::dim2_value_block;
  // Precision 3 with trailing zeros suppressed turns 0.1 and 2.0 into "0.1" and "2", the strings
  // checked below.
  a->dual_value->toler_precision = 3;
  a->dual_value->suppress_trailing_zeros = 'y';
  std::strncpy(a->dual_value->units, "in", 7);
  a->dual_mode_display = 2;
  a->dual_mode_position = 3;
  d->nvals = 1;
  d->dual_lower_tol_value = values(0.1);
  d->dual_upper_tol_value = values(2.0);
  const std::string dump = write(d, 119, putPMIDimension);
  const std::string D = calls_of(dump, "PMIDimension");
  EXPECT_TRUE(has(D, ".setDualType(1, 1)")) << D;
  EXPECT_TRUE(has(D, ".setDualPlacement(3, 1)"));
  EXPECT_TRUE(has(D, ".setDualUnit(\"inches\", 0)"));
  // One dual text collects the dual texts and the other the dual tolerances; their names list what
  // was found, here a suffix and both limits.
  EXPECT_EQ(dim2::call_count(D, "addDualDimensionText"), 2);
  EXPECT_EQ(dim2::call_count(D, "addDimensionText"), 2);  // the primary text after the suffix too
  EXPECT_TRUE(has(dump, ".setName(\"Dual Texts: suffix \", 0)")) << dump;
  EXPECT_TRUE(has(dump, ".setName(\"Dual Tols:  lower  upper \", 0)")) << dump;
  EXPECT_TRUE(has(dump, ".setString(\"mm\", 0)"));
  EXPECT_TRUE(has(dump, ".setString(\"0.1\", 0)"));
  EXPECT_TRUE(has(dump, ".setString(\"2\", 0)"));
  // The JTK texts and entities need their own cleanup, so the report must show none left
  // undeleted, freed wrongly or left without an owner.
  EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n");
}

TEST_F(KindWriters, DualTolerancesByPrecisionZerosAndSeparator) {
  // With 'y' the zeros after the decimals go, and a separator left without digits goes too: 2.000
  // becomes "2". The 0 of "20" stays, as precision 0 leaves no decimals to trim. A separator of 0
  // falls back to a point.
  struct row {
    double value;
    int precision;
    char zeros, separator;
    const char* expected;
  } rows[] = {{0.1, 3, 'y', '.', "0.1"},    {2.0, 3, 'y', '.', "2"},     {0.1, 3, 'y', ',', "0,1"},
              {0.125, 3, 'n', '.', "0.12"}, {0.125, 1, 'n', '.', "0."},  {3.0, 0, 'n', '.', "3"},
              {20.0, 0, 'y', '.', "20"},    {0.25, 2, 'n', 0, "0.2"}};
  for (const row& r : rows) {
    gco::dimension2* d = record(0);
    appearance(d)->first_value->decimal_separator = r.separator;
    d->appearance->dual_value = new gco::dim2_value_block;
    d->appearance->dual_value->toler_precision = r.precision;
    d->appearance->dual_value->suppress_trailing_zeros = r.zeros;
    d->nvals = 1;
    d->dual_lower_tol_value = values(r.value);
    std::string text;
    EXPECT_TRUE(formatDualTolerance(d, 0, text));
    EXPECT_EQ(text, r.expected) << r.value << " " << r.precision;
    // Index 0 is the lower limit and 1 the upper one. A limit without an array returns false
    // instead of reading a null pointer.
    EXPECT_FALSE(formatDualTolerance(d, 1, text));  // no upper array
    // The record never goes into the fixture's block, so TearDown will not release it.
    free_dimension2(&d);
  }
}

TEST_F(KindWriters, TwoLeadersAtMostWithArrowsFromTheSymbols) {
  // Four lines are offered but only two leaders may come out, one for each of the first two
  // extension lines. The lines get different colours so that the checks show which line a colour
  // came from.
  gco::dimension2* d = record(0);
  add_sub(add_text(d, 1), 0, "5");
  dim2::add_line(d, 0, 0, 0, 10, 0)->colour = 0xFF0000;
  dim2::add_line(d, 1, 1, 0, 1, 5)->colour = 0x00FF00;
  dim2::add_line(d, 1, 2, 0, 2, 5)->colour = -1;
  dim2::add_line(d, 2, 3, 0, 3, 5);
  for (int k = 0; k < 2; ++k) {
    // term_symbols is a bare array of pointers, so it is grown by copying it into one a slot
    // longer. Only the old array is deleted; the symbols it points to move on to the new one.
    auto** grown = new gco::dim2_symbol*[k + 1];
    for (int j = 0; j < k; ++j) grown[j] = d->term_symbols[j];
    delete[] d->term_symbols;
    d->term_symbols = grown;
    auto* s = new gco::dim2_symbol;
    s->sub_type = 3;
    s->colour = -1;
    // Only the first symbol has a size. The second shows the defaults used without one: angle
    // 0.5235867 and length 3.5.
    if (k == 0) {
      s->length = 3;
      s->diam = 2;
    }
    d->term_symbols[d->nsymbols++] = s;
  }
  const std::string D = dimension(d);
  EXPECT_EQ(dim2::call_count(D, "addLeader"), 2) << D;
  // Half the arrow's opening has tangent (diam / 2) / length = 1 / 3, so the full angle is 2 *
  // atan2(2, 6), about 0.6435 radians. The next check pins that number on its own, apart from the
  // formula.
  EXPECT_NEAR(number_after(D, ".setLeaderArrowAngle(0, "), 2 * std::atan2(2.0, 6.0), 1e-12);
  EXPECT_NEAR(number_after(D, ".setLeaderArrowAngle(0, "), 0.6435, 1e-4);
  EXPECT_TRUE(has(D, ".setLeaderArrowLength(0, 3, 1)")) << D;
  EXPECT_TRUE(has(D, ".setLeaderArrowAngle(1, 0.5235867, 1)"));
  EXPECT_TRUE(has(D, ".setLeaderArrowLength(1, 3.5, 1)"));
  EXPECT_TRUE(has(D, ".setLeaderArrowType(0, 2, 1)"));
  // Both leaders take the dimension line's colour; the extension colour is each line's own.
  EXPECT_TRUE(has(D, ".setLeaderColour(1, \"0x000000FF\", 1)")) << D;
  EXPECT_TRUE(has(D, ".setLeaderExtensionLineColour(0, \"0x0000FF00\", 1)"));
  // The second extension line has colour -1, meaning no colour of its own, so no call is made for
  // it. The arrow colour below is missing for the same reason.
  EXPECT_FALSE(has(D, ".setLeaderExtensionLineColour(1,"));
  EXPECT_FALSE(has(D, ".setLeaderArrowColour("));
  EXPECT_FALSE(has(D, ".setLeaderTerminator(2,"));
}

// ---- feature control frames ----

// A frame of one text: sub-texts on line 1.
gco::dimension2* frame(const std::vector<std::string>& subs, int line = 1) {
  // Sub-texts go in with the order given, which matters: the frame's symbol comes first, then the
  // tolerance, then the datums.
  gco::dimension2* d = record(10);
  gco::Gco_char_block2* t = add_text(d);
  for (const std::string& s : subs) add_sub(t, line, s);
  return d;
}

TEST_F(KindWriters, APositionFrameWithThreeDatums) {
  testsupport::run_log_capture log;
  // The literals are split because a hex escape takes in as many hex digits as follow: "\x830"
  // would be one escape. The sub-texts are the characteristic, then diameter, value and modifier
  // in one, then three datums.
  const std::string dump = write(frame({"\xa0", "\x83" "0.05" "\xa7", "A", "B", "C"}), 122,
                                 putPMIFeatureControlFrame);
  const std::string F = calls_of(dump, "PMIFeatureControlFrame");
  EXPECT_TRUE(has(F, ".setCharacteristic(3, 0)")) << F << log.str();
  EXPECT_EQ(count_of(dump, "PMIFeatureControlFrameToleranceCompartment"), 1);
  const std::string C = calls_of(dump, "PMIFeatureControlFrameToleranceCompartment");
  // The symbols around the number do not end up in the value: "\x83" becomes zone shape 0 and
  // "\xa7" modifier 1. Precision 2 counts the decimals of "0.05".
  for (const char* call : {".setValue(\"0.05\", 0)", ".setPrecision(2, 0)", ".setZoneShape(0, 0)",
                           ".setModifier(1, 0)", ".setProjected(0, 0)", ".setTangentPlane(0, 0)"})
    EXPECT_TRUE(has(C, call)) << call << "\n" << C;
  ASSERT_EQ(count_of(dump, "PMIFeatureControlFrameDatumReference"), 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(has(calls_of(dump, "PMIFeatureControlFrameDatumReference", k),
                    ".setLabel(\"" + std::string(1, static_cast<char>('A' + k)) + "\", 0)"))
        << dump;
  EXPECT_TRUE(has(F, ".setUnits(1, 0)"));
  EXPECT_FALSE(has(F, ".addFCFText()"));
}

TEST_F(KindWriters, CompartmentSymbols) {
  // Symbols change the meaning of what stands beside them. An S before the diameter code gives
  // shape 1 instead of 0, and a number after "\xaa" or "\xbc" becomes the projected or unequal
  // value, not part of the main value. A word such as "BASIC" is kept as the value with precision
  // 0, and its letters are not read as modifiers.
  struct row {
    std::string value;
    std::vector<std::string> calls, absent;
  } rows[] = {{"S\x83" "0.1", {".setZoneShape(1, 0)", ".setValue(\"0.1\", 0)"}, {".setZoneShape(0, 0)"}},
              {"0.2\xaa" "25", {".setValue(\"0.2\", 0)", ".setProjected(1, 0)", ".setProjectedValue(\"25\", 0)"}, {}},
              {"0.2\xbc" "0.1", {".setUnequal(1, 0)", ".setUnequalValue(\"0.1\", 0)"}, {".setProjected(1, 0)"}},
              {"\x96" "1\xad\xae\xaf", {".setZoneShape(2, 0)", ".addStatistical(0)", ".setTangentPlane(1, 0)",
                                        ".addFreeState(0)", ".setPrecision(0, 0)"}, {}},
              {"BASIC", {".setValue(\"BASIC\", 0)", ".setPrecision(0, 0)"}, {".setModifier("}}};
  for (const row& r : rows) {
    SetUp();
    const std::string dump = write(frame({"\x9e", r.value}), 122, putPMIFeatureControlFrame);
    EXPECT_TRUE(has(calls_of(dump, "PMIFeatureControlFrame"), ".setCharacteristic(2, 0)"));
    const std::string C = calls_of(dump, "PMIFeatureControlFrameToleranceCompartment");
    for (const std::string& call : r.calls) EXPECT_TRUE(has(C, call)) << call << "\n" << C;
    // The absent calls catch a symbol that is read twice, such as the diameter code of a spherical
    // zone also giving shape 0.
    for (const std::string& call : r.absent) EXPECT_FALSE(has(C, call)) << call << "\n" << C;
    TearDown();
  }
}

TEST_F(KindWriters, DatumLabelsAndModifiers) {
  // A hyphen stays in the label, so "A-B" is one common datum, while the small letter of "Ab" is
  // left out. "\xa8" after C becomes that datum's modifier and not part of its label.
  const std::string dump =
      write(frame({"\x9f", "0.1", "A-B", "Ab", "C\xa8"}), 122, putPMIFeatureControlFrame);
  EXPECT_TRUE(has(calls_of(dump, "PMIFeatureControlFrameDatumReference", 0), ".setLabel(\"A-B\", 0)")) << dump;
  EXPECT_TRUE(has(calls_of(dump, "PMIFeatureControlFrameDatumReference", 1), ".setLabel(\"A\", 0)"));
  const std::string tertiary = calls_of(dump, "PMIFeatureControlFrameDatumReference", 2);
  EXPECT_TRUE(has(tertiary, ".setLabel(\"C\", 0)"));
  EXPECT_TRUE(has(tertiary, ".setModifier(2, 0)"));
  // A modifier belongs to the sub-text it stands in, so neither the tolerance compartment nor the
  // primary datum may pick up the one on C.
  EXPECT_FALSE(has(calls_of(dump, "PMIFeatureControlFrameToleranceCompartment"), ".setModifier("));
  EXPECT_FALSE(has(calls_of(dump, "PMIFeatureControlFrameDatumReference", 0), ".setModifier("));
}

TEST_F(KindWriters, FrameValuesByUnitFactor) {
  // With factor 304.8 the value is converted, 0.5 * 304.8 = 152.4, and the units code is 1. With
  // 25.4 and 1000 the number stays as it is and only the units code tells them apart.
  struct row {
    double factor;
    const char* value;
    const char* units;
  } rows[] = {{304.8, "152.4", ".setUnits(1, 0)"}, {25.4, "0.5", ".setUnits(2, 0)"}, {1000, "0.5", ".setUnits(0, 0)"}};
  for (const row& r : rows) {
    SetUp();
    run_options.units_factor = r.factor;
    const std::string dump = write(frame({"\xa0", "0.5"}), 122, putPMIFeatureControlFrame);
    EXPECT_TRUE(has(calls_of(dump, "PMIFeatureControlFrameToleranceCompartment"),
                    std::string(".setValue(\"") + r.value + "\", 0)"))
        << r.factor << dump;
    EXPECT_TRUE(has(calls_of(dump, "PMIFeatureControlFrame"), r.units)) << r.factor;
    TearDown();
  }
}

TEST_F(KindWriters, CompositeFramesAndExtraTexts) {
  gco::dimension2* d = record(10);
  gco::Gco_char_block2* t = add_text(d);
  add_sub(t, 1, "\xa0");
  add_sub(t, 1, "0.5");
  add_sub(t, 1, "A");
  add_sub(t, 2, "\x9c");
  add_sub(t, 2, "0.1");
  for (int k = 0; k < 6; ++k) add_sub(t, k == 0 ? 0 : 3, "NOTE" + std::to_string(k));
  const std::string dump = write(d, 122, putPMIFeatureControlFrame);
  const std::string F = calls_of(dump, "PMIFeatureControlFrame");
  EXPECT_EQ(count_of(dump, "PMIFeatureControlFrameToleranceCompartment"), 2);
  EXPECT_TRUE(has(F, ".setCharacteristic(3, 0)"));
  EXPECT_EQ(dim2::call_count(F, "addFCFText"), 4);
  // Below the characteristic line 2: position 1; above it: 2.
  EXPECT_TRUE(has(F, ".setFCFTextPosition(0, 1, 0)")) << F;
  EXPECT_TRUE(has(F, ".setFCFTextPosition(3, 2, 0)"));
  EXPECT_TRUE(has(dump, ".setString(\"NOTE3\", 0)"));
  EXPECT_FALSE(has(dump, "\"NOTE4\""));
}

TEST_F(KindWriters, ExtraTextsBeforeAnySymbolLineArePlacedAfter) {
  const std::string dump = write(frame({"2X", "HOLES"}, 0), 122, putPMIFeatureControlFrame);
  const std::string F = calls_of(dump, "PMIFeatureControlFrame");
  EXPECT_TRUE(has(F, ".setFCFTextPosition(0, 2, 0)")) << F;
  EXPECT_TRUE(has(F, ".setFCFTextPosition(1, 2, 0)"));
  EXPECT_EQ(count_of(dump, "PMIFeatureControlFrameToleranceCompartment"), 0);
}

TEST_F(KindWriters, AFrameWithoutLinkKeepsOnlyItsGraphics) {
  // Done by hand because write() links each annotation to itself. With link 0 the writer must
  // still return the running id, and comparing full dumps shows that it made no call on an entity.
  stroked(122);
  const int id = add(frame({"\xa0", "0.5"}));
  const std::string before = jtk_dump();
  EXPECT_EQ(putPMIFeatureControlFrame(part, &block, id, 0, nullptr), jt_run.running_pmi_id);
  EXPECT_EQ(jtk_dump(), before);
}

// ---- notes, datum feature symbols, datum targets ----

gco::dimension2* two_text_note() {
  gco::dimension2* d = record(9);
  gco::Gco_char_block2* t = add_text(d);
  add_sub(t, 0, "a");
  add_sub(t, 0, "b");
  add_sub(t, 1, "c");
  t = add_text(d);
  add_sub(t, 1, "d");
  add_sub(t, 2, "e");
  return d;
}

TEST_F(KindWriters, NoteItemsFollowSubTextsAndLines) {
  gco::dimension2* d = two_text_note();
  dim2::add_line(d, 2, 0, 0, 1, 1);
  const std::string dump = write(d, 131, putPMINote);
  const std::string N = calls_of(dump, "PMINote");
  EXPECT_TRUE(has(N, ".setIdentifier(\"note identifier\", 0)")) << N;
  EXPECT_TRUE(has(N, ".setRevision(\"note revision ...\", 0)"));
  EXPECT_EQ(dim2::call_count(N, "addText"), 2);
  EXPECT_EQ(count_of(dump, "PMIText"), 1);
  EXPECT_TRUE(has(calls_of(dump, "PMIText"), ".setName(\"note text\", 0)"));
  // Five sub-texts and two breaks make seven items. The breaks come where the line goes from 0 to
  // 1, after "b", and from 1 to 2, after "d".
  const char* expected[] = {"a", "b", "\\x0A", "c", "d", "\\x0A", "e"};
  ASSERT_EQ(count_of(dump, "PMITextItem"), 7) << dump;
  for (int k = 0; k < 7; ++k) {
    const std::string item = calls_of(dump, "PMITextItem", k);
    EXPECT_TRUE(has(item, std::string(".setString(\"") + expected[k] + "\", 0)")) << k << "\n" << item;
    // Only the first item carries an outline, and a break item has no language because it holds no
    // words.
    EXPECT_EQ(has(item, ".addOutline("), k == 0) << k;
    EXPECT_EQ(has(item, ".setLanguage(\"English\", 1)"), expected[k][0] != '\\') << k;
  }
  EXPECT_FALSE(has(N, ".setVisualTextHeight("));
}

TEST_F(KindWriters, EachNoteTextAddsTheOutlineOfItsOwnFrame) {
  gco::dimension2* d = two_text_note();
  d->text[0]->frame = new gco::dim2_frame;
  d->text[0]->frame->type = 7;  // circle
  d->text[1]->frame = new gco::dim2_frame;
  d->text[1]->frame->type = 12;  // square
  // This third text has no frame, so it must add no outline type; the exact comparison at the end
  // would show an extra one.
  gco::Gco_char_block2* bare = add_text(d);
  add_sub(bare, 3, "f");
  const std::string dump = write(d, 131, putPMINote);
  std::vector<std::string> types;
  // Outlines without a setType call are skipped. What is kept is the whole call up to its bracket,
  // so the comparison covers arguments, order and count.
  for (int k = 0; k < count_of(dump, "PMIAnnotationOutline"); ++k) {
    const std::string o = calls_of(dump, "PMIAnnotationOutline", k);
    const size_t at = o.find(".setType(");
    if (at != std::string::npos) types.push_back(o.substr(at, o.find(')', at) - at + 1));
  }
  EXPECT_EQ(types, (std::vector<std::string>{".setType(2, 0)", ".setType(5, 1)"})) << dump;
}

TEST_F(KindWriters, SemanticOnlyNotesAreMadeWithVisualData) {
  // No stroked entity is made in this mode, so putPMINote has to create the note itself.
  jt_options.semantic_pmi = 1;
  jt_options.extended_pmi = 0;
  const int id = add(two_text_note());
  EXPECT_EQ(putPMINote(part, &block, id, id, nullptr), 40);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 1);
  const std::string N = calls_of(jtk_dump(), "PMINote");
  // One visual text for each sub-text; the two line breaks that appear as items in a stroked note
  // are not counted here.
  EXPECT_EQ(dim2::call_count(N, "addVisualTextData"), 5) << N;
  EXPECT_TRUE(has(N, ".setVisualFrame([0 0 0], [4 0 0], [3 1 0])")) << N;
  EXPECT_TRUE(has(N, ".setName(\"Note_NAME\")"));
  EXPECT_TRUE(has(N, ".setVisualTextHeight(1)"));
  // Without extended PMI only notes are written.
  const int frame_id = add(frame({"\xa0", "0.5"}));
  // An entity of the right type is waiting, so the unchanged dump shows that the mode stops the
  // writer and not a missing entity.
  stroked(122);
  const std::string before = jtk_dump();
  putPMIFeatureControlFrame(part, &block, frame_id, frame_id, nullptr);
  EXPECT_EQ(jtk_dump(), before);
}

TEST_F(KindWriters, DatumFeatureSymbolTakesItsLastLabel) {
  // Each sub-text with content sets the label, and the later call replaces the earlier one. The
  // last sub-text has no codes and makes no call, so there are two calls and "B" remains.
  gco::dimension2* d = record(11);
  gco::Gco_char_block2* t = add_text(d);
  add_sub(t, 0, "A");
  add_sub(t, 0, "B");
  add_sub(t, 0, "");
  const std::string D = calls_of(write(d, 123, putPMIDatumFeatureSymbol), "PMIDatumFeatureSymbol");
  EXPECT_TRUE(has(D, ".setIndividuallyApplied(1, 0)")) << D;
  EXPECT_EQ(dim2::call_count(D, "setLabel"), 2);
  EXPECT_TRUE(has(D, ".setLabel(\"B\", 0)"));
}

TEST_F(KindWriters, DatumTargetsFromTheirLabelAndSizeLines) {
  // A label splits into its letters and the number after them: "A12" gives label A and index 12,
  // "34" an empty label and index 34, "B" index 0. A diameter code in the size line gives type 3
  // and a diameter; without it the type is 4. Labels are cut at 255 characters, as the 300 letter
  // row shows.
  struct row {
    std::string label, size;
    std::vector<std::string> calls, absent;
  } rows[] = {{"A12", "\x83" "10", {".setLabel(\"A\", 0)", ".setIndex(12, 0)", ".setType(3, 0)", ".setDiameter(10, 0)"}, {}},
              {"A12", "10", {".setType(4, 0)"}, {".setDiameter("}},
              {"34", "", {".setLabel(\"\", 0)", ".setIndex(34, 0)", ".setType(4, 0)"}, {}},
              {"B", "", {".setLabel(\"B\", 0)", ".setIndex(0, 0)"}, {}},
              {std::string(300, 'C'), "", {".setLabel(\"" + std::string(255, 'C') + "\", 0)"}, {}}};
  for (const row& r : rows) {
    SetUp();
    gco::dimension2* d = record(12);
    gco::Gco_char_block2* t = add_text(d);
    add_sub(t, 2, r.label);
    add_sub(t, 1, r.size);
    const std::string G = calls_of(write(d, 124, putPMIDatumTarget), "PMIDatumTarget");
    EXPECT_TRUE(has(G, ".setMovable(0, 0)"));
    EXPECT_TRUE(has(G, ".setInnerDiameter(0, 0)"));
    // Only the first 40 characters go into the message, because the long label would otherwise
    // fill it.
    for (const std::string& call : r.calls) EXPECT_TRUE(has(G, call)) << call.substr(0, 40) << "\n" << G;
    for (const std::string& call : r.absent) EXPECT_FALSE(has(G, call)) << call << "\n" << G;
    TearDown();
  }
}

TEST_F(KindWriters, DatumTargetFrameGivesLengthAndWidth) {
  gco::dimension2* d = record(12);
  gco::Gco_char_block2* t = add_text(d);
  add_sub(t, 2, "A1");
  // The size comes from the text's frame here and not from a size line. The frame's height becomes
  // the target's width.
  t->frame = new gco::dim2_frame;
  t->frame->length = 20;
  t->frame->height = 10;
  const std::string G = calls_of(write(d, 124, putPMIDatumTarget), "PMIDatumTarget");
  EXPECT_TRUE(has(G, ".setLength(20, 0)")) << G;
  EXPECT_TRUE(has(G, ".setWidth(10, 0)"));
}

// ---- surface finish ----

TEST_F(KindWriters, SurfaceFinishSymbolFromSubType) {
  // A null type or modifier means the call must be absent; a null all_around is not checked.
  // Sub-type 47 sets neither type nor modifier, while -1 leaves out only the type and still writes
  // modifier 0 and all around 1.
  struct row {
    int sub_type;
    const char* type;
    const char* modifier;
    const char* all_around;
  } rows[] = {{12, ".setType(1, 0)", ".setModifier(1, 0)", ".setAllAround(0, 0)"},
              {3, ".setType(2, 0)", ".setModifier(0, 0)", ".setAllAround(1, 0)"},
              {47, nullptr, nullptr, nullptr},
              {-1, nullptr, ".setModifier(0, 0)", ".setAllAround(1, 0)"}};
  for (const row& r : rows) {
    SetUp();
    gco::dimension2* d = record(14, r.sub_type);
    add_sub(add_text(d), 0, "3.2");
    const std::string R = calls_of(write(d, 121, putPMISurfaceFinish), "PMISurfaceFinish");
    EXPECT_EQ(has(R, ".setType("), r.type != nullptr) << r.sub_type << R;
    if (r.type) {
      EXPECT_TRUE(has(R, r.type)) << r.sub_type;
    }
    EXPECT_EQ(has(R, ".setModifier("), r.modifier != nullptr) << r.sub_type;
    if (r.modifier) {
      EXPECT_TRUE(has(R, r.modifier)) << r.sub_type;
    }
    if (r.all_around) {
      EXPECT_TRUE(has(R, r.all_around)) << r.sub_type;
    }
    EXPECT_FALSE(has(R, ".setStandard(")) << "no appearance";
    EXPECT_TRUE(has(R, ".setZeroToleranceDisplay(3, 1)"));
    TearDown();
  }
}

TEST_F(KindWriters, SurfaceFinishValuesAndLayByPosition) {
  // The lay may be a letter, "M", or a symbol code, "\x9e"; a text that is neither, "Q", makes no
  // setLay call. The standard is mapped to another code and not copied: 1 becomes 0, 5 becomes 3
  // and 9 becomes 2.
  struct row {
    const char* lay;
    const char* expected;  // null: no lay
    int standard;
    const char* standard_call;
  } rows[] = {{"M", ".setLay(1, 0)", 1, ".setStandard(0, 0)"},
              {"Q", nullptr, 9, ".setStandard(2, 0)"},
              {"\x9e", ".setLay(2, 0)", 5, ".setStandard(3, 0)"}};
  for (const row& r : rows) {
    SetUp();
    testsupport::run_log_capture log;
    gco::dimension2* d = record(14, 1);
    gco::Gco_char_block2* t = add_text(d);
    // The place of a sub-text decides its meaning: the first is the maximum roughness, the second
    // the minimum and the seventh the lay. The empty ones hold places 2 to 5, counted from 0, so
    // that the lay lands on 6, and they must not write their own fields.
    for (const char* s : {"3.2", "1.6", "", "", "", ""}) add_sub(t, 0, s);
    add_sub(t, 0, r.lay);
    appearance(d)->standard = r.standard;
    const std::string R = calls_of(write(d, 121, putPMISurfaceFinish), "PMISurfaceFinish");
    EXPECT_TRUE(has(R, ".setMaxRoughness(\"3.2\", 0)")) << R;
    EXPECT_TRUE(has(R, ".setMinRoughness(\"1.6\", 0)"));
    EXPECT_FALSE(has(R, ".setMachiningAllowance("));
    EXPECT_FALSE(has(R, ".setRoughnessSpacing("));
    EXPECT_EQ(has(R, ".setLay("), r.expected != nullptr) << r.lay;
    if (r.expected) {
      EXPECT_TRUE(has(R, r.expected)) << R;
    }
    EXPECT_TRUE(has(R, r.standard_call)) << R;
    EXPECT_TRUE(log.has("Surface Finish stxt[1] : 1.6\n")) << log.str();
    EXPECT_TRUE(log.has("PMI FCF entity validity 1\n"));
    TearDown();
  }
}

// ---- the entity a writer completes ----

TEST_F(KindWriters, AWriterCompletesOnlyTheEntityMadeForItsAnnotation) {
  // Runs through writePMIEntity, so the stroked writer and the kind writer are tested together and
  // no entity is made by hand.
  testsupport::run_log_capture log;
  // A linear dimension, stroked and filled.
  gco::dimension2* d = linear();
  const int lin = add(d);
  // Links the annotation to itself through an attribute, the job that the id passed twice does in
  // write(). Without a link, a kind writer leaves only the graphics.
  add_int_attribute_u(&block, lin, 30311, "QV_ATTR_SEMANTIC_PMI", lin);
  EXPECT_EQ(writePMIEntity(part, &block, lin), 0);
  // A snapshot of the finished dimension. Later writes are compared with it, so a writer that
  // picks the most recent dimension instead of its own would change it and fail.
  const std::string filled = calls_of(jtk_dump(), "PMIDimension");
  ASSERT_TRUE(has(filled, ".setType(1, 0)")) << filled;
  // An arc-length dimension is stroked as a note: the linear one stays as it was.
  gco::dimension2* arc = linear("7");
  arc->dim_type = 3;
  const int arc_id = add(arc);
  add_int_attribute_u(&block, arc_id, 30311, "QV_ATTR_SEMANTIC_PMI", arc_id);
  EXPECT_EQ(writePMIEntity(part, &block, arc_id), 0);
  EXPECT_EQ(calls_of(jtk_dump(), "PMIDimension"), filled);
  EXPECT_EQ(count_of(jtk_dump(), "PMINote"), 1);
  EXPECT_TRUE(log.has("PMI " + std::to_string(arc_id) + " - no JT PMI entity of type 119 made for it")) << log.str();

  // A note, then a note without graphics: the second gets a note of its own.
  gco::dimension2* n1 = two_text_note();
  dim2::add_line(n1, 2, 0, 0, 1, 1);
  const int note = add(n1);
  add_int_attribute_u(&block, note, 30311, "QV_ATTR_SEMANTIC_PMI", note);
  EXPECT_EQ(writePMIEntity(part, &block, note), 0);
  // Index 1, because the note at index 0 is the one stroked for the arc-length dimension.
  const std::string first_note = calls_of(jtk_dump(), "PMINote", 1);
  ASSERT_TRUE(has(first_note, ".setIdentifier(")) << jtk_dump();
  // This note has a text but no lines, so nothing is stroked for it. The writer must not fall back
  // on the note before it.
  gco::dimension2* n2 = record(9);
  add_sub(add_text(n2), 0, "z");
  const int bare = add(n2);
  add_int_attribute_u(&block, bare, 30311, "QV_ATTR_SEMANTIC_PMI", bare);
  EXPECT_EQ(writePMIEntity(part, &block, bare), 0);
  const std::string dump = jtk_dump();
  // The first note is unchanged, and the third has its own identifier and the text "z", so the
  // last write went into a new entity.
  EXPECT_EQ(calls_of(dump, "PMINote", 1), first_note);
  EXPECT_EQ(count_of(dump, "PMINote"), 3);
  EXPECT_TRUE(has(calls_of(dump, "PMINote", 2), ".setIdentifier(")) << dump;
  EXPECT_TRUE(has(dump, ".setString(\"z\", 0)"));
  EXPECT_EQ(run_status.write_status, 0);
}

}  // namespace
