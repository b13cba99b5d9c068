// Hole callout lines assembled from callout settings and the stand-in's hole packages, with
// depth formulas written as their values.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_hole_callout.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_pmi_dimensions.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

using Settings = NXOpen::Annotations::HoleCalloutSettingsBuilder;
using Param = Settings::Parameter;

// Builds one callout parameter. The tolerance goes into upper_tolerance, and its default of 0
// leaves the "<$t>" part out of the line. With display false the parameter adds nothing to the
// callout.
Param param(Settings::Parametertype type, std::vector<NXOpen::NXString> prefixes, const char* value,
            std::vector<NXOpen::NXString> suffixes, double tol = 0.0, bool display = true) {
  Param p;
  p.type = type;
  p.display = display;
  p.prefixes = std::move(prefixes);
  p.value = value;
  p.suffixes = std::move(suffixes);
  p.upper_tolerance = tol;
  return p;
}
// A line break carries no text of its own; it ends the line collected so far.
Param brk() { return param(Settings::ParametertypeLineBreak, {}, "", {}); }

// Supplies a metric part, an expression p3 and helpers that make hole packages and read their
// callout. Tests build the settings in memory and pass a hole's tag beside them, since through
// text, formula values and thread size come from the hole and the rest from the settings. The PMI
// fixture further down extends this one.
struct pmi_hole_callout : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("h.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    // With p3 at 6.35 a depth formula p3*2 has the value 12.7, whose whole part 12 appears in the
    // formula test.
    ASSERT_EQ(UF_MODL_create_exp_tag("p3=6.35", &e), 0);
  }
  // The thread depth and size are left null for holes without a thread. limit is the depth limit
  // option, where 3 is the value that adds the second " THRU".
  tag_t hole(int type, int limit, const char* depth, const char* thread_depth = nullptr,
             const char* size = nullptr) {
    tag_t f = 0;
    EXPECT_EQ(nxk_make_hole_package(part, type, limit, depth, thread_depth, size, &f), 0);
    return f;
  }
  static std::vector<std::string> callout(Settings* s, tag_t hole) {
    // The leftover line and the count of -1 show that a successful call replaces both outputs
    // instead of appending to them or leaving them alone.
    std::vector<std::string> lines = {"stale"};
    int count = -1;
    EXPECT_EQ(get_hole_callout_text(s, &lines, &count, hole), 0);
    EXPECT_EQ(count, static_cast<int>(lines.size()));
    return lines;
  }
};

using lines_t = std::vector<std::string>;

TEST_F(pmi_hole_callout, parameters_make_lines) {
  Settings s;
  // A line is joined from prefixes, value, suffixes and tolerance: "<O>", "", "10", " H7" and "
  // <$t>0.05" give the first one. In the depth line " THRU" stands where the value 20 would be.
  // The fit parameter is not displayed, so it is absent from the text though it counts among the 4
  // in the log.
  s.AddFeature(Settings::FeaturetypeGeneralHole,
               {param(Settings::ParametertypeDiameter, {"<O>", ""}, "10", {" H7"}, 0.05), brk(),
                param(Settings::ParametertypeDepth, {"<#D>"}, "20", {" DEEP"}, 0.1),
                param(Settings::ParametertypeFit, {"F"}, "x", {}, 0.0, false)});
  // Blind: " THRU" once; through the body: again after the tolerance. The depth's own value
  // is no formula and is not written.
  EXPECT_EQ(callout(&s, hole(0, 0, "g=7")), (lines_t{"<O>10 H7 <$t>0.05", "<#D> THRU DEEP <$t>0.1"}));
  EXPECT_EQ(callout(&s, hole(0, 3, "t=7")), (lines_t{"<O>10 H7 <$t>0.05", "<#D> THRU DEEP <$t>0.1 THRU"}));
  EXPECT_TRUE(logged("INFO : Hole Depth Limit Option = 3\n"));
  EXPECT_TRUE(logged("INFO : Feature (0 of 1) Type 'FeaturetypeGeneralHole'\n"));
  EXPECT_TRUE(logged("INFO :   Parameter (1 of 4) Type 'ParametertypeLineBreak'\n"));
  EXPECT_TRUE(logged("INFO :     Prefix 1 str ''\n"));
  // The log shows the setting's own value, 20, even though the finished line has " THRU" in its
  // place.
  EXPECT_TRUE(logged("INFO :       ParamStr '20'\n"));
  EXPECT_TRUE(logged("INFO :         Suffix 0 str ' DEEP'\n"));
  // A hole package builder is made to read the hole, and none may stay open after the call.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos) << nxk_session_report();

  // Breaks at the start and in a row add no empty line; a feature type without parameters
  // adds nothing; each feature type makes its own lines.
  Settings b;
  b.AddFeature(Settings::FeaturetypeNone, {});
  // The leading break finds no text and adds no line. The first break after 5 closes that line,
  // the second has nothing to close, and CB9 follows directly.
  b.AddFeature(Settings::FeaturetypeDrillSizeHole,
               {brk(), param(Settings::ParametertypeDiameter, {}, "5", {}), brk(), brk(),
                param(Settings::ParametertypeCounterBoreDiameter, {"CB"}, "9", {}), brk()});
  b.AddFeature(Settings::FeaturetypeThreadedHole, {param(Settings::ParametertypeScrewSize, {}, "M4", {})});
  // Tag 0 stands for no hole at all; the callout is then made from the settings alone.
  EXPECT_EQ(callout(&b, 0), (lines_t{"5", "CB9", "M4"}));
  // Nothing to show: no lines.
  Settings none;
  // An empty result is still written: the leftover line is removed and the count becomes 0.
  EXPECT_EQ(callout(&none, 0), lines_t{});
}

TEST_F(pmi_hole_callout, depth_formulas_are_written_as_values) {
  Settings s;
  // The formula is replaced in prefix, value and suffix alike, so three times p3*2 becomes
  // "121212". For the depth the 12 follows " THRU". The last parameter, p3*3, matches no formula
  // of the hole and keeps its text.
  s.AddFeature(Settings::FeaturetypeThreadedHole,
               {param(Settings::ParametertypeDiameter, {"p3*2"}, "p3*2", {"p3*2"}), brk(),
                param(Settings::ParametertypeDepth, {}, "p3*2", {}), brk(),
                param(Settings::ParametertypeThreadSize, {"T"}, "M8", {}), brk(),
                param(Settings::ParametertypeDiameter, {}, "p3*3", {})});
  // Thread depth p5=p3*2 of value 12.7: written 12; the thread size is the hole's.
  EXPECT_EQ(callout(&s, hole(3, 0, "20", "p5=p3*2", "M10x1.5")), (lines_t{"121212", " THRU12", "TM10x1.5", "p3*3"}));
  // A general hole has no formulas and no thread size: the texts stay.
  EXPECT_EQ(callout(&s, hole(0, 0, "q=5")), (lines_t{"p3*2p3*2p3*2", " THRU", "TM8", "p3*3"}));

  // What gets stored is the text after the first '=', so "a=b=c" gives "b=c". A plain number such
  // as 10 or 12.5, an empty right side and a text without '=' store nothing, as there is no
  // formula to look for.
  struct formula_case {
    const char* equation;
    bool stored;
  } cases[] = {{"p5=p3*2", true}, {"p5=10", false}, {"p5=12.5", false}, {"p5=", false}, {"p3*2", false},
               {"a=b=c", true}};
  for (const formula_case& c : cases) {
    std::vector<std::string> texts;
    std::vector<double> values;
    // The result is 0 whether or not something was stored, so a caller has to look at the arrays.
    EXPECT_EQ(add_formula_values_to_array(c.equation, 12.7, &texts, &values), 0);
    ASSERT_EQ(texts.size(), c.stored ? 1u : 0u) << c.equation;
    // Texts and values must grow together, because an index into one is used for the other.
    ASSERT_EQ(values.size(), texts.size());
    if (c.stored) {
      EXPECT_EQ(texts[0], std::string(c.equation).substr(std::string(c.equation).find('=') + 1));
    }
  }
}

TEST_F(pmi_hole_callout, a_feature_that_is_no_package_and_an_nx_exception) {
  Settings s;
  s.AddFeature(Settings::FeaturetypeGeneralHole, {param(Settings::ParametertypeDepth, {"D"}, "7", {})});
  // The expression is no hole package: no builder is asked for, no through text.
  tag_t e = 0;
  // An expression's tag is valid but names no feature, which makes it a test of the type check
  // made before any builder is requested.
  ASSERT_EQ(UF_MODL_create_exp_tag("notahole=1", &e), 0);
  EXPECT_EQ(callout(&s, e), lines_t{"D THRU"});
  EXPECT_FALSE(called("FeatureCollection::CreateHolePackageBuilder"));

  // The same settings with a real package now give the second " THRU" and need the builder. This
  // shows that the difference above came from the hole.
  const tag_t h = hole(0, 3, "g=7");
  EXPECT_EQ(callout(&s, h), lines_t{"D THRU THRU"});
  EXPECT_TRUE(called("FeatureCollection::CreateHolePackageBuilder"));
  ASSERT_EQ(nxk_fault("FeatureCollection::CreateHolePackageBuilder", 1, 990008, 0), 0);
  // Recognisable contents in both outputs prove that the exception leaves them as they were.
  std::vector<std::string> lines = {"kept"};
  int count = 7;
  // The exception message is expected on standard output, so the stream is captured around the
  // call. The result is 0 even then.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_hole_callout_text(&s, &lines, &count, h), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_hole_callout_text' : Message : "), std::string::npos) << out;
  EXPECT_NE(out.find(" Code : 990008\n"), std::string::npos) << out;
  EXPECT_EQ(lines, lines_t{"kept"});
  EXPECT_EQ(count, 7);
}

// The search keeps the last match, so the order of the objects decides: b wins in the first case
// and a in the second.
TEST_F(pmi_hole_callout, the_last_hole_feature_among_the_objects) {
  const tag_t a = hole(0, 0, "g=7"), b = hole(1, 0, "d=4");
  tag_t set = 0, point = 0;
  // The set contains hole a but is not a hole itself. With only the set and a point the result is
  // 0, so members of a set are not searched.
  ASSERT_EQ(nxk_make_feature_set(part, &a, 1, &set), 0);
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &point), 0);
  struct objects_case {
    std::vector<tag_t> objects;
    tag_t hole;
  } cases[] = {
      {{a, set, b, point}, b}, {{b, a, set}, a}, {{set, point}, 0}, {{}, 0},
  };
  for (const objects_case& c : cases) EXPECT_EQ(find_callout_hole_feature(c.objects), c.hole);
  EXPECT_TRUE(logged("INFO : Obj 1, Tag " + std::to_string(set) + ", Type 205 "));
  EXPECT_TRUE(logged("INFO : Feature Type 'HOLE_PACKAGE', name '"));
  // Memory that NX hands out during the search, such as type names, has to be freed by it.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos) << nxk_session_report();
}

// PMI dimensions of holes: an arc measured by a hole, diameter, radius or cylindrical
// dimension that carries a PMI record.
struct pmi_hole_dimension : pmi_hole_callout {
  tag_t arc = 0, line = 0;
  Settings settings;
  void SetUp() override {
    // The base must run first, since the curves below need the part it creates.
    pmi_hole_callout::SetUp();
    nx_curve_arc a;
    a.radius = 5;
    a.end_angle = 2 * 3.14159265358979323846;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(identity, &a.matrix_tag), 0);
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    nx_curve_line l;
    l.end_point[0] = 10;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    // The depth has neither suffix nor tolerance, so its line ends with the through text and the
    // one or two " THRU" can be read off directly.
    settings.AddFeature(Settings::FeaturetypeGeneralHole,
                        {param(Settings::ParametertypeDiameter, {"<O>"}, "10", {}, 0.05), brk(),
                         param(Settings::ParametertypeDepth, {"<#D>"}, "20", {})});
  }
  // A dimension of `subtype` (4 cylindrical, 9 radius, 10 diameter, 11 hole, 1 horizontal).
  tag_t dimension(int subtype) {
    // Radius, diameter and hole dimensions measure the arc. The linear ones take the same line
    // twice, told apart by the modifiers 1 and 2 for its two ends.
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
    switch (subtype) {
      case 4: EXPECT_EQ(UF_DRF_create_cylindrical_dim(&e1, &e2, &text, at, &d), 0); break;
      case 9: EXPECT_EQ(UF_DRF_create_radius_dim(&o, &text, at, &d), 0); break;
      case 10: EXPECT_EQ(UF_DRF_create_diameter_dim(&o, &text, at, &d), 0); break;
      case 11: EXPECT_EQ(UF_DRF_create_hole_dim(&o, &text, at, &d), 0); break;
      // Any other subtype also makes a horizontal dimension, so a wrong number here raises no
      // error.
      default: EXPECT_EQ(UF_DRF_create_horizontal_dim(&e1, &e2, &text, at, &d), 0); break;
    }
    return d;
  }
  // Method 9 is the one for which the tests expect callout lines. The objects are the associated
  // tags among which the hole is searched, so their order matters.
  tag_t pmi(int subtype, int method, const std::vector<tag_t>& objects) {
    const tag_t d = dimension(subtype);
    EXPECT_EQ(nxk_set_pmi_dimension(d, method, objects, &settings), 0);
    return d;
  }
  // A SIMPLE HOLE feature: a hole feature that is no hole package.
  tag_t simple_hole() {
    // The hole starts in the middle of the block's face at x = 0 and points along +X into the
    // material.
    const double at[3] = {0, 5, 5}, n[3] = {1, 0, 0}, corner[3] = {0, 0, 0};
    char l10[] = "10";
    char* lens[3] = {l10, l10, l10};
    tag_t block = 0, f = 0, hole = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &block), 0);
    EXPECT_EQ(UF_MODL_create_fixed_dplane(corner, n, &f), 0);
    int count = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(f, &count, &objs), 0);
    // The datum plane's object is needed, not its feature. The tag is copied out before the array
    // is freed, and is 0 if nothing was returned.
    const tag_t plane = count ? objs[0] : 0;
    UF_free(objs);
    EXPECT_EQ(UF_MODL_create_simple_hole(at, n, "2", "5", "118", plane, 0, &hole), 0);
    return hole;
  }
  static lines_t callout_of(tag_t d, int* count_out = nullptr) {
    // Unlike callout(), this does not compare the count with the lines: a dimension without a
    // callout must leave "stale" and -1 in place, and the tests below check for exactly that.
    lines_t lines = {"stale"};
    int count = -1;
    EXPECT_EQ(get_pmi_hole_callout_data(d, nullptr, &lines, &count), 0);
    if (count_out) *count_out = count;
    return lines;
  }
  static bool builders_ended() { return nxk_session_report().find("builders 0\n") != std::string::npos; }
};

TEST_F(pmi_hole_dimension, hole_callout_lines_of_each_class) {
  const tag_t blind = hole(0, 0, "g=7"), through = hole(0, 3, "t=7");
  const lines_t expect_through = {"<O>10 <$t>0.05", "<#D> THRU THRU"};
  struct class_case {
    int subtype;
    const char* builder;
  } cases[] = {{11, "DimensionCollection::CreatePmiRadialDimensionBuilder"},
               {10, "DimensionCollection::CreatePmiRadialDimensionBuilder"},
               {9, "DimensionCollection::CreatePmiRadialDimensionBuilder"},
               {4, "DimensionCollection::CreatePmiLinearDimensionBuilder"}};
  for (const class_case& c : cases) {
    // Calls recorded for the previous class are dropped, otherwise its radial builder would
    // satisfy the check for this one.
    nxk_clear_calls();
    // The last hole feature among the associated objects wins.
    const tag_t d = pmi(c.subtype, 9, {blind, line, through});
    int count = 0;
    EXPECT_EQ(callout_of(d, &count), expect_through) << c.subtype;
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(called(c.builder)) << c.subtype;
    EXPECT_TRUE(builders_ended()) << nxk_session_report();
  }
  EXPECT_TRUE(logged("INFO : Feature Type 'HOLE_PACKAGE', name '"));
  // With the order reversed the blind hole comes last and a single " THRU" remains.
  EXPECT_EQ(callout_of(pmi(11, 9, {through, blind})), (lines_t{"<O>10 <$t>0.05", "<#D> THRU"}));
}

// The first two rows do make a radial builder, because the method is read from it, and stop there.
// The others are turned away earlier by their class or by the lack of a PMI record. In no case are
// the callout settings requested.
TEST_F(pmi_hole_dimension, no_lines_for_another_method_or_class) {
  const tag_t through = hole(0, 3, "t=7");
  struct none_case {
    const char* name;
    tag_t dimension;
    bool builder;
  } cases[] = {
      {"method 0", pmi(11, 0, {through}), true},
      {"method 8", pmi(10, 8, {through}), true},
      {"a horizontal PMI dimension", pmi(1, 9, {through}), false},
      {"a hole dimension that is no PMI", dimension(11), false},
      {"a line", line, false},
  };
  for (const none_case& c : cases) {
    nxk_clear_calls();
    int count = -1;
    EXPECT_EQ(callout_of(c.dimension, &count), lines_t{"stale"}) << c.name;
    EXPECT_EQ(count, -1) << c.name;
    EXPECT_EQ(called("DimensionCollection::CreatePmiRadialDimensionBuilder"), c.builder) << c.name;
    EXPECT_FALSE(called("StyleBuilder::HoleCalloutSettings")) << c.name;
    EXPECT_TRUE(builders_ended()) << c.name;
  }
}

TEST_F(pmi_hole_dimension, a_hole_feature_that_is_no_package_gets_no_builder) {
  const tag_t simple = simple_hole();
  // Clearing the calls after the hole is made leaves just those of the callout itself to be
  // checked.
  nxk_clear_calls();
  // Found by its type "SIMPLE HOLE"; no package: no through text, no package builder.
  EXPECT_EQ(callout_of(pmi(11, 9, {simple})), (lines_t{"<O>10 <$t>0.05", "<#D> THRU"}));
  EXPECT_TRUE(logged("INFO : Feature Type 'SIMPLE HOLE', name '"));
  EXPECT_FALSE(called("FeatureCollection::CreateHolePackageBuilder"));
  EXPECT_TRUE(builders_ended());
}

TEST_F(pmi_hole_dimension, an_nx_exception_leaves_the_outputs) {
  const tag_t d = pmi(11, 9, {hole(0, 3, "t=7")});
  // The first fault strikes before a builder exists, the second once one is open. Both must return
  // 0 with unchanged outputs, and the second also needs the builder ended on the way out.
  for (const char* routine : {"DimensionCollection::CreatePmiRadialDimensionBuilder", "StyleBuilder::HoleCalloutSettings"}) {
    ASSERT_EQ(nxk_fault(routine, 1, 990008, 0), 0);
    testing::internal::CaptureStdout();
    int count = -1;
    EXPECT_EQ(callout_of(d, &count), lines_t{"stale"}) << routine;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR : Exception thrown in 'get_pmi_hole_callout_data' for tag " + std::to_string(d) +
                       " Message : "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" Code : 990008\n"), std::string::npos) << out;
    EXPECT_EQ(count, -1);
    // The builder made before the fault is ended.
    EXPECT_TRUE(builders_ended()) << routine;
  }
}

}  // namespace
