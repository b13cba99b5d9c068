// PMI dimensions: the classes a dimension with a PMI record wraps as, the dimension builders
// over it (method, associated objects, hole callout settings), the record's round trip
// through the part file and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_pmi_dimensions.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

namespace A = NXOpen::Annotations;
using Settings = A::HoleCalloutSettingsBuilder;

// The shared ground for these tests: one part holding an arc, a line and a point, and hole callout
// settings with two features. Each test makes its dimensions with dimension(), turns them into PMI
// with nxk_set_pmi_dimension, and only then asks for a wrapper through as_dimension(), since a
// dimension that already has its wrapper refuses the record.
struct pmi_dimensions : nx_fixture {
  tag_t part = 0, arc = 0, line = 0, point = 0;
  Settings settings;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
    nx_curve_arc a;
    a.radius = 5;
    a.end_angle = 6.283185307179586;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(identity, &a.matrix_tag), 0);
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    nx_curve_line l;
    l.end_point[0] = 10;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    const double at[3] = {1, 2, 3};
    ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
    Settings::Parameter d;
    d.type = Settings::ParametertypeDiameter;
    // The texts are chosen to be awkward in a part file: an empty second prefix, a suffix with a
    // leading space, and quotes and a backslash inside it. They must come back unchanged after a
    // save and an open.
    d.prefixes = {"<O>", ""};
    d.value = "p3*2";
    d.suffixes = {" H7 \"x\"\\"};
    d.upper_tolerance = 0.05;
    Settings::Parameter b;
    b.type = Settings::ParametertypeLineBreak;
    // Display is switched off here so that the two parameters differ; read_back shows it as "-"
    // against the "+" of the diameter.
    b.display = false;
    settings.AddFeature(Settings::FeaturetypeThreadedHole, {d, b});
    // A feature with no parameters still has to be listed, which read_back shows as a bare "; F5".
    settings.AddFeature(Settings::FeaturetypeNone, {});
  }
  // Makes a dimension without a PMI record. Subtypes 9, 10 and 11 measure the arc through one
  // datum; 1 and 4 measure the line through two datums that differ only in their modifier, so the
  // same line is associated twice. For another subtype s stays -1, the expectation fails and the
  // tag returned is 0.
  tag_t dimension(int subtype) {
    nx_drf_object o;
    o.object_tag = arc;
    o.object_assoc_type = 2;
    nx_drf_object e1, e2;
    e1.object_tag = e2.object_tag = line;
    e1.object_assoc_type = e2.object_assoc_type = 1;
    e1.object_assoc_modifier = 1, e2.object_assoc_modifier = 2;
    nx_drf_text text;
    const double at[3] = {20, 20, 0};
    tag_t d = 0;
    int s = -1;
    if (subtype == 4) s = UF_DRF_create_cylindrical_dim(&e1, &e2, &text, at, &d);
    if (subtype == 9) s = UF_DRF_create_radius_dim(&o, &text, at, &d);
    if (subtype == 10) s = UF_DRF_create_diameter_dim(&o, &text, at, &d);
    if (subtype == 11) s = UF_DRF_create_hole_dim(&o, &text, at, &d);
    if (subtype == 1) s = UF_DRF_create_horizontal_dim(&e1, &e2, &text, at, &d);
    EXPECT_EQ(s, 0) << subtype;
    return d;
  }
  static NXOpen::Part* display() { return NXOpen::Session::GetSession()->Parts()->Display(); }
  // Gives null when the tag's object is not a dimension. Asking also creates the wrapper, after
  // which nxk_set_pmi_dimension refuses that dimension.
  static A::Dimension* as_dimension(tag_t t) { return dynamic_cast<A::Dimension*>(NXOpen::NXObjectManager::Get(t)); }
  // What a builder reads, as one text: method; object tags; per feature its type and
  // per parameter type, display, prefixes | value | suffixes, tolerance.
  static std::string read_back(A::PmiDimensionBuilder* b) {
    std::string out = std::to_string(b->Measurement()->Method()) + ";";
    // An empty selection is written as 0, so it shows up in the comparison instead of crashing the
    // test.
    for (NXOpen::SelectObject* s : b->AssociatedObjects()->Nxobjects()->GetSelectObjectArray())
      out += " " + std::to_string(s->Value() ? s->Value()->Tag() : 0);
    Settings* c = b->Style()->HoleCalloutSettings();
    // Parameters are fetched by feature type and index, not by the feature's position. This works
    // because a type can occur only once in a record's settings; a repeated one is refused.
    for (Settings::Featuretype f : c->GetListOfFeatures()) {
      out += "; F" + std::to_string(f);
      const std::vector<Settings::Parametertype> ps = c->GetListOfParameters(f);
      for (int i = 0; i < static_cast<int>(ps.size()); ++i) {
        out += " P" + std::to_string(ps[static_cast<size_t>(i)]) + (c->GetNthParameterDisplay(f, i) ? "+" : "-");
        for (const NXOpen::NXString& s : c->GetNthParameterPrefix(f, i)) out += "[" + s.Text() + "]";
        out += "|" + c->GetNthParameterValue(f, i).Text() + "|";
        for (const NXOpen::NXString& s : c->GetNthParameterSuffix(f, i)) out += "[" + s.Text() + "]";
        char tol[32];
        // With %g the tolerance 0.05 prints as "0.05" and an unset one as "0", which are the
        // endings expected for the diameter and the line break.
        std::snprintf(tol, sizeof tol, " %g", c->GetNthParameterStyle(f, i)->DimensionStyle()->UpperToleranceMetric());
        out += tol;
      }
    }
    return out;
  }
};

TEST_F(pmi_dimensions, classes_builders_and_the_part_file) {
  struct class_case {
    int subtype;
    bool radial;
  } cases[] = {{11, true}, {10, true}, {9, true}, {4, false}};
  // The order matters: the first four entries match cases by index, and check() takes entries 4
  // and 5 as the plain and the horizontal dimension. They are also created in this order, so the
  // list gathered after opening lines up the same way.
  std::vector<tag_t> dims;
  for (const class_case& c : cases) {
    const tag_t d = dimension(c.subtype);
    ASSERT_EQ(nxk_set_pmi_dimension(d, 9, {point, line}, &settings), 0);
    dims.push_back(d);
  }
  // Two counterexamples: plain has a fitting subtype but no record, horizontal gets a record but
  // has a subtype without a PMI class.
  const tag_t plain = dimension(11), horizontal = dimension(1);
  ASSERT_EQ(nxk_set_pmi_dimension(horizontal, 9, {}, &settings), 0);
  // Runs the same checks on the tags as made and on those found after opening. The objects come in
  // the order arc, point, line.
  auto check = [&](const std::vector<tag_t>& ds, const std::vector<tag_t>& objects, const char* when) {
    SCOPED_TRACE(when);
    const std::string T = std::to_string(objects[0]), P = std::to_string(objects[1]), L = std::to_string(objects[2]);
    for (size_t i = 0; i < std::size(cases); ++i) {
      NXOpen::TaggedObject* w = NXOpen::NXObjectManager::Get(ds[i]);
      EXPECT_EQ(dynamic_cast<A::PmiHoleDimension*>(w) != nullptr, cases[i].subtype == 11);
      EXPECT_EQ(dynamic_cast<A::PmiDiameterDimension*>(w) != nullptr, cases[i].subtype == 10);
      EXPECT_EQ(dynamic_cast<A::PmiRadiusDimension*>(w) != nullptr, cases[i].subtype == 9);
      EXPECT_EQ(dynamic_cast<A::PmiCylindricalDimension*>(w) != nullptr, cases[i].subtype == 4);
      A::DimensionCollection* dc = display()->Dimensions();
      A::PmiDimensionBuilder* b = nullptr;
      if (cases[i].radial)
        b = dc->CreatePmiRadialDimensionBuilder(as_dimension(ds[i]));
      else
        b = dc->CreatePmiLinearDimensionBuilder(as_dimension(ds[i]));
      // The datums' objects (the arc; the line twice for the cylindrical one), then the
      // record's.
      const std::string datums = cases[i].radial ? " " + T : " " + L + " " + L;
      // For a radial case the text begins "9; arc point line", for the cylindrical one "9; line
      // line point line": datums first, then the record's point and line. Type numbers follow the
      // enums, so 3 is the threaded hole, 5 is none, 0 the diameter and 10 the line break.
      EXPECT_EQ(read_back(b), "9;" + datums + " " + P + " " + L +
                                   "; F3 P0+[<O>][]|p3*2|[ H7 \"x\"\\] 0.05 P10-|| 0; F5");
      b->Destroy();
      // The other builder refuses it.
      EXPECT_THROW(cases[i].radial ? static_cast<void>(dc->CreatePmiLinearDimensionBuilder(as_dimension(ds[i])))
                                   : static_cast<void>(dc->CreatePmiRadialDimensionBuilder(as_dimension(ds[i]))),
                   NXOpen::NXException);
    }
    // A dimension without the record, or of another subtype, stays a Dimension.
    for (tag_t t : {ds[4], ds[5]}) {
      NXOpen::TaggedObject* w = NXOpen::NXObjectManager::Get(t);
      EXPECT_NE(dynamic_cast<A::Dimension*>(w), nullptr);
      EXPECT_EQ(dynamic_cast<A::PmiHoleDimension*>(w), nullptr);
      try {
        display()->Dimensions()->CreatePmiRadialDimensionBuilder(as_dimension(t));
        ADD_FAILURE() << "no throw";
      } catch (const NXOpen::NXException& e) {
        EXPECT_EQ(e.ErrorCode(), NXK_ERR_WRONG_TYPE);
      }
    }
    // Counts builders still open in the session. It holds only if each builder made above was
    // destroyed and the refused creations left none behind.
    EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  };
  dims.push_back(plain);
  dims.push_back(horizontal);
  check(dims, {arc, point, line}, "as made");

  // Saved and opened: the same; saving again gives the same bytes.
  ASSERT_EQ(UF_PART_save(), 0);
  // Kept as the reference for the byte comparison at the end of the test.
  const std::string text = read(path("p.prt"));
  EXPECT_NE(text.find("\nR7I "), std::string::npos);
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
  std::vector<tag_t> again;
  // The fixture's arc, point and line hold tags from before the part was closed, so the objects
  // are looked up again. The part has one of each type, so the first one found is the right one.
  tag_t next_arc = 0, next_point = 0, next_line = 0;
  // Tags after open follow pid order: find the objects by type.
  tag_t t = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_dimension_type, &t) == 0 && t) again.push_back(t);
  t = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_circle_type, &next_arc), 0);
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_point_type, &next_point), 0);
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_line_type, &next_line), 0);
  ASSERT_EQ(again.size(), 6u);
  check(again, {next_arc, next_point, next_line}, "opened");
  // The check has just wrapped the opened dimensions and run builders over them, so equal bytes
  // also show that reading through a builder leaves the part unchanged.
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(path("p.prt")), text);
}

TEST_F(pmi_dimensions, bad_fixtures_builders_and_records) {
  const tag_t d = dimension(11);
  // AddFeature takes the repeated type without complaint; the refusal is expected later, from
  // nxk_set_pmi_dimension.
  Settings twice;
  twice.AddFeature(Settings::FeaturetypeGeneralHole, {});
  twice.AddFeature(Settings::FeaturetypeGeneralHole, {});
  Settings long_text;
  Settings::Parameter p;
  p.type = Settings::ParametertypeDiameter;
  // One byte over the limit of 132.
  p.value = std::string(133, 'x');
  long_text.AddFeature(Settings::FeaturetypeGeneralHole, {p});
  tag_t other = 0, foreign = 0;
  ASSERT_EQ(UF_PART_new(path("q.prt").c_str(), UF_PART_metric, &other), 0);
  const double at[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(at, &foreign), 0);
  // The foreign point was made in q.prt. The display part is set back because display() below has
  // to give the collection of p.prt.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  struct fixture_case {
    const char* name;
    tag_t dimension;
    int method;
    std::vector<tag_t> objects;
    const Settings* settings;
    int status;
  } fixtures[] = {
      {"no object", 0, 9, {}, &settings, NXK_ERR_BAD_TAG},
      {"a line", line, 9, {}, &settings, NXK_ERR_WRONG_TYPE},
      {"a method over 99", d, 100, {}, &settings, NXK_ERR_INVALID_ARG},
      {"another part's object", d, 9, {foreign}, &settings, NXK_ERR_INVALID_ARG},
      {"itself", d, 9, {d}, &settings, NXK_ERR_INVALID_ARG},
      {"a feature type twice", d, 9, {}, &twice, NXK_ERR_INVALID_ARG},
      {"a text over 132 bytes", d, 9, {}, &long_text, NXK_ERR_INVALID_ARG},
  };
  // The refused calls must leave d untouched: it has to accept a valid record right after this
  // loop.
  for (const fixture_case& c : fixtures)
    EXPECT_EQ(nxk_set_pmi_dimension(c.dimension, c.method, c.objects, c.settings), c.status) << c.name;

  // Builders: a null dimension, a dead one, another part's.
  ASSERT_EQ(nxk_set_pmi_dimension(d, 9, {point}, nullptr), 0);
  const tag_t gone = dimension(10);
  ASSERT_EQ(nxk_set_pmi_dimension(gone, 9, {}, &settings), 0);
  // The wrapper is taken while the dimension is alive, and after its record is set, so that the
  // "dead" case has a pointer to pass once the object is deleted.
  A::Dimension* gone_w = as_dimension(gone);
  ASSERT_EQ(UF_OBJ_delete_object(gone), 0);
  A::DimensionCollection* dc = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(other))->Dimensions();
  // The last row calls as_dimension(d), which creates d's wrapper. From here on d can't be given
  // another record, so its valid one had to be set before.
  struct builder_case {
    const char* name;
    A::DimensionCollection* collection;
    A::Dimension* dimension;
    int status;
  } builders[] = {{"null", display()->Dimensions(), nullptr, NXK_ERR_BAD_TAG},
                  {"dead", display()->Dimensions(), gone_w, NXK_ERR_NOT_ALIVE},
                  {"another part's", dc, as_dimension(d), NXK_ERR_INVALID_ARG}};
  for (const builder_case& c : builders) {
    try {
      c.collection->CreatePmiRadialDimensionBuilder(c.dimension);
      ADD_FAILURE() << c.name;
    } catch (const NXOpen::NXException& e) {
      EXPECT_EQ(e.ErrorCode(), c.status) << c.name;
    }
  }
  // Once its wrapper exists a dimension can no longer become PMI.
  EXPECT_EQ(nxk_set_pmi_dimension(d, 9, {}, &settings), NXK_ERR_INVALID_ARG);
  // No settings: empty ones; a style that is no dimension builder's has none.
  A::PmiDimensionBuilder* b = display()->Dimensions()->CreatePmiRadialDimensionBuilder(as_dimension(d));
  EXPECT_TRUE(b->Style()->HoleCalloutSettings()->GetListOfFeatures().empty());
  b->Destroy();
  A::StyleBuilder plain(0, 0.0);
  EXPECT_THROW(plain.HoleCalloutSettings(), NXOpen::NXException);

  // Records: each fault refuses the file with its reason.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("p.prt"));
  // With the other PMI dimension deleted, d is the one left with a record, so the first match is
  // its own. The match starts at the newline before the record.
  const size_t at_rec = text.find("\nR7I ");
  ASSERT_NE(at_rec, std::string::npos);
  const size_t end = text.find('\n', at_rec + 1);
  const std::string rec = text.substr(at_rec + 1, end - at_rec - 1);
  // The pid starts after the four characters "R7I " and runs to the next space: "R7I 7 9 1 4 0"
  // would give "7".
  const std::string pid = rec.substr(4, rec.find(' ', 4) - 4);
  // Replaces the record and keeps the newlines on both sides, so the argument carries none at its
  // ends. One inside it adds a further record.
  auto with = [&](const std::string& line) { return text.substr(0, at_rec + 1) + line + text.substr(end); };
  // The record moved onto the line, which is no dimension.
  char* handle = UF_TAG_ask_handle_of_tag(line);
  // Copied before the handle is freed; the pid is the part after the last colon.
  const std::string h = handle;
  UF_free(handle);
  const std::string line_pid = h.substr(h.rfind(':') + 1);
  std::string on_line = text.substr(0, at_rec + 1) + text.substr(end + 1);
  // The newline in front and the space behind keep pid 1 from matching the object line of pid 12.
  size_t o = on_line.find("\nO " + line_pid + " ");
  ASSERT_NE(o, std::string::npos);
  o = on_line.find('\n', o + 1) + 1;
  while (on_line.compare(o, 2, "G ") == 0) o = on_line.find('\n', o) + 1;
  // Inserted after the line's own G records, so that it belongs to the line. Method 9 with no
  // objects and no features is otherwise well formed, which leaves the object's type as the fault.
  on_line.insert(o, "R7I " + line_pid + " 9 0 0\n");
  // A record reads as pid, method, object count and objects, feature count, then per feature its
  // type, parameter count and parameters. In "9 0 1 1 2 0 1 ..." one feature of type 1 announces
  // two parameters but only one follows, hence "missing".
  struct record_case {
    const char* name;
    std::string text;
    const char* why;
  } records[] = {
      {"a method out of range", with("R7I " + pid + " 100 0 0"), "out of range"},
      {"an object the file lacks", with("R7I " + pid + " 9 1 99999 0"), "names no object"},
      {"its own object", with("R7I " + pid + " 9 1 " + pid + " 0"), "its own"},
      {"a feature type repeated", with("R7I " + pid + " 9 0 2 1 0 1 0"), "repeated"},
      {"a parameter type out of range", with("R7I " + pid + " 9 0 1 1 1 30 1 0 0\"\" 0 0"), "out of range"},
      {"a count too many", with("R7I " + pid + " 9 0 1 1 2 0 1 0 0\"\" 0 0"), "missing"},
      {"extra fields", with(rec + " 7"), "extra fields"},
      {"a second record", with(rec + "\n" + rec), "second"},
      {"on a line", on_line, "no dimension"},
  };
  for (const record_case& c : records) {
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(c.text, &recs, &fault), NXK_ERR_BAD_PART_FILE) << c.name;
    // The status is the same for all rows, so the reason text is what shows that the intended
    // check refused the file.
    EXPECT_NE(fault.find(c.why), std::string::npos) << c.name << ": " << fault;
  }
}

}  // namespace

namespace {

TEST_F(pmi_dimensions, a_hand_written_record_reads_and_is_saved_as_it_stands) {
  const std::string file = std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/pmi_hole_dimension.prt";
  const std::string text = read(file);
  ASSERT_FALSE(text.empty());
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_text(text, &recs, &fault), 0) << fault;
  const nxk_prt_record* r7i = nullptr;
  // The pointer refers into recs, which must not change while r7i is in use.
  for (const nxk_prt_record& r : recs)
    if (r.kind == "R7I") r7i = &r;
  ASSERT_NE(r7i, nullptr);
  // Method 9, the object 5, two feature types; the diameter's suffix as written.
  ASSERT_GE(r7i->fields.size(), 12u);
  // The record's kind is held apart from its fields, so field 0 is the pid, 1 the method, 2 the
  // object count, 3 the object and 4 the feature count.
  EXPECT_EQ(r7i->fields[1], "9");
  EXPECT_EQ(r7i->fields[3], "5");
  EXPECT_EQ(r7i->fields[4], "2");
  // The spaces around H7 belong to the text: reading must strip the quotes but not the blanks.
  EXPECT_NE(std::find(r7i->fields.begin(), r7i->fields.end(), " H7 "), r7i->fields.end());
  // Opened and saved: the record as it stands.
  ASSERT_EQ(UF_PART_close_all(), 0);
  {
    // The test works on a copy, so the save below does not write over the test data. Binary mode
    // keeps the bytes as they are, and the file is closed before it is opened as a part.
    FILE* f = std::fopen(path("seed.prt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  nx_load_status st;
  tag_t opened = 0;
  ASSERT_EQ(UF_PART_open(path("seed.prt").c_str(), &opened, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const size_t at = text.find("\nR7I ");
  // Takes the record with the newline on either side, so the search matches a whole line and not
  // the beginning of a longer one. The rest of the file is not compared.
  const std::string line = text.substr(at, text.find('\n', at + 1) - at + 1);
  EXPECT_NE(read(path("seed.prt")).find(line), std::string::npos) << line;
}

}  // namespace
