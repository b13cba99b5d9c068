// The section report of an extrude's section: rules, outputs and curves in the run log, with
// NX type names from the header file under UGII_BASE_DIR.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/get_section_data.h"
#include "ug_feature_fixture.h"

namespace {

// Checks the section reader and its report helpers by the tags and texts they return and by the
// exact lines they leave in the run log. Tests that need a real section copy a saved part, open it
// and collect its lines and section tag in the fixture's members. The others build faces, rule
// inputs or an arc in a new part and call one report function directly. Type names in the expected
// text depend on a header file written below UGII_BASE_DIR, so that variable and the file must be
// in place before the first report.
const std::string kFixture = std::string(CAD_TESTDATA_DIR) + "/nx/section_three_curves.prt";

struct section_data : ug_feature_test {
  tag_t section = 0;
  std::vector<tag_t> lines;

  // The fixture part open, its lines in file order and its section; the type header in place.
  void open_fixture(bool header = true) {
    // The part is opened from a copy in the test's own directory, so the shared fixture file is
    // not the one in use.
    const std::string file = path("s.prt");
    std::filesystem::copy_file(kFixture, file);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    // Starting from tag 0 asks for the first line, and the loop ends on an error or when the cycle
    // gives 0 again. The order found here is the order the tests expect for tags and curves.
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_line_type, &t) == 0 && t;) lines.push_back(t);
    // One call from tag 0 takes the first smart container in the part as the section.
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_smart_container_type, &section), 0);
    ASSERT_EQ(lines.size(), 3u);
    // The variable is set and the directory made even when no header is wanted, so that case tests
    // a missing file and not a missing setting.
    env("UGII_BASE_DIR", path("nx").c_str());
    std::filesystem::create_directories(path("nx"));
    if (header) {
      ASSERT_EQ(nxk_write_type_file(path("nx").c_str()), 0);
    }
  }
  static std::string eid(tag_t t, const std::string& rest) { return "eid " + std::to_string(t) + ":  " + rest; }
  // The report, from its first rule line on.
  std::string report() {
    const std::string l = log();
    const size_t at = l.find("ii = 0\n");
    // With no rule line in the log the whole log is returned, so a failed comparison shows what
    // was written instead.
    return at == std::string::npos ? l : l.substr(at);
  }
};

TEST_F(section_data, ARuleOfThreeCurvesGivesThreeOutputsAndAFullReport) {
  start();
  open_fixture();
  std::vector<tag_t> tags;
  std::vector<std::string> texts;
  EXPECT_EQ(get_section_data(section, &tags, &texts), 0);
  EXPECT_EQ(tags, lines);
  // One text for each curve, in parallel with the tags: three curves give the same text three
  // times.
  EXPECT_EQ(texts, std::vector<std::string>(3, "Extrude Section"));
  const std::string line = "line (3/0)";
  // The text "ii = 0" comes twice, once before the rule count and once for the rule itself.
  // report() cuts at the first of them, so the expected text has to start there too.
  std::string want =
      "ii = 0\n"
      "n_rules = 1\n"
      "ii = 0\n"
      "rule_types[ii] = 34\n"
      "UF_SC_CURVE_DUMB_CURVES = 34\n"
      "rules[ii].curve_dumb_input.num_curves = 3\n";
  for (int jj = 0; jj < 3; ++jj)
    want += "jj = " + std::to_string(jj) + "\nrules[ii].curve_dumb_input.curves[jj] = " + eid(lines[jj], line) + "\n";
  want +=
      "sec_rules[ii].chaining_tolerance = 0.010000\n"
      "sec_rules[ii].distance_tolerance = 0.020000\n"
      "sec_rules[ii].help_point = 1.000000, 2.000000, 3.000000\n"
      "sec_rules[ii].intersection_point_1 = 4.000000, 5.000000, 6.000000\n"
      "sec_rules[ii].intersection_point_2 = 7.000000, 8.000000, 9.000000\n"
      "sec_rules[ii].n_output_objects = 3\n";
  // The points of each output object are zero here, although the lines have length. The real line
  // ends appear only in the curve blocks further down.
  for (int jj = 0; jj < 3; ++jj)
    want += "sec_rules[ii].output_objects[jj].output_object = " + eid(lines[jj], line) +
            "\n"
            "sec_rules[ii].output_objects[jj].start_point = 0.000000, 0.000000, 0.000000\n"
            "sec_rules[ii].output_objects[jj].end_point = 0.000000, 0.000000, 0.000000\n";
  want += "starting_object = " + eid(lines[0], line) +
          "\n"
          "starting_point = 0.000000, 0.000000, 0.000000\n"
          "direction = 0.000000, 0.000000, 1.000000\n"
          "n_curves = 3\n";
  // The three lines form a closed triangle, each starting where the one before ends: (0,0) to
  // (20,0), then to (20,10), then back to (0,0).
  const char* ends[3][2] = {{"0.000000, 0.000000, 0.000000", "20.000000, 0.000000, 0.000000"},
                            {"20.000000, 0.000000, 0.000000", "20.000000, 10.000000, 0.000000"},
                            {"20.000000, 10.000000, 0.000000", "0.000000, 0.000000, 0.000000"}};
  // Curve and index run together here, so indices[jj] equals jj: 0, 1, 2.
  for (int jj = 0; jj < 3; ++jj)
    want += "jj = " + std::to_string(jj) + "\nindices[jj] = " + std::to_string(jj) +
            "\nLine:\n Start coordinates:  &curve_data[3] = " + ends[jj][0] +
            "\n End coordinates:  &curve_data[6] = " + ends[jj][1] + "\n";
  // The whole tail of the log is compared as one string, so an added, lost or reordered line after
  // the first rule line fails the test.
  EXPECT_EQ(report(), want);
  EXPECT_EQ(leftovers(), kClean);
  // The section's own subtype is not in the header: its type name alone.
  report_object("section", section);
  EXPECT_TRUE(logged("section = " + eid(section, "smart container (113/3)") + "\n"));
}

TEST_F(section_data, WithoutTheHeaderEveryObjectSaysSo) {
  start();
  open_fixture(false);
  report_object("x", lines[1]);
  report_object("connector", 0);
  // This is an exact match of the full log, so the call with tag 0 must add no line. The numbers
  // 3/0 are still given after the not-found text, which keeps the object identifiable.
  EXPECT_EQ(log(), "x = " + eid(lines[1], "(uf_object_types.h not found) (3/0)") + "\n");
}

TEST_F(section_data, FaceRegionRuleReportsItsBoundaryRulesAfterItsFaces) {
  start();
  new_part();
  env("UGII_BASE_DIR", path("nx").c_str());
  ASSERT_EQ(nxk_write_type_file(path("nx").c_str()), 0);
  const std::vector<tag_t> f = faces_of(box({0, 0, 0}, {1, 2, 3}));
  ASSERT_EQ(f.size(), 6u);
  // The first object of a region rule is its seed and the rest are boundary faces. Three objects
  // therefore report f[0] as seed and num_bndary_faces = 2.
  tag_t region[3] = {f[0], f[1], f[2]}, dumb[1] = {f[5]};
  int inner_types[1] = {16};
  nx_sc_input inner[1];
  inner[0].n_objects = 1;
  // The inputs point into local arrays, which have to outlive the report call.
  inner[0].objects = dumb;
  nx_sc_input rules[2];
  rules[0].n_objects = 3;
  rules[0].objects = region;
  // One nested rule of type 16 hangs on the region rule. It is reported by the same rule listing,
  // with its own n_rules and ii counted from 0.
  rules[0].n_boundary_rules = 1;
  rules[0].boundary_rule_types = inner_types;
  rules[0].boundary_rules = inner;
  // Type 99 has no known name, so its entry ends after the rule_types line.
  const int types[2] = {17, 99};
  report_selection_rules(2, types, rules);
  const std::string face = "solid face (70/2)";
  // The nested listing stands between the two outer rules. After its ii = 0 the outer count goes
  // on with ii = 1.
  const std::string want = "n_rules = 2\nii = 0\nrule_types[ii] = 17\nUF_SC_FACE_REGION_FACES = 17\n"
                           "rules[ii].face_region_input.seed_face = " + eid(f[0], face) +
                           "\nrules[ii].face_region_input.num_bndary_faces = 2\n"
                           "jj = 0\nrules[ii].face_region_input.bndary_faces[jj] = " + eid(f[1], face) +
                           "\njj = 1\nrules[ii].face_region_input.bndary_faces[jj] = " + eid(f[2], face) +
                           "\nn_rules = 1\nii = 0\nrule_types[ii] = 16\nUF_SC_FACE_DUMB_FACES = 16\n"
                           "rules[ii].face_dumb_input.num_faces = 1\n"
                           "jj = 0\nrules[ii].face_dumb_input.faces[jj] = " + eid(f[5], face) +
                           "\nii = 1\nrule_types[ii] = 99\n";
  EXPECT_EQ(log(), want);
}

TEST_F(section_data, RulesWithTagsFlagsTolerancesAndTwoLists) {
  start();
  new_part();
  env("UGII_BASE_DIR", path("nx").c_str());
  ASSERT_EQ(nxk_write_type_file(path("nx").c_str()), 0);
  const std::vector<tag_t> f = faces_of(box({0, 0, 0}, {1, 2, 3}));
  tag_t two[3] = {f[0], f[1], f[2]};
  nx_sc_input in[2];
  in[0].n_objects = 3;
  in[0].objects = two;
  // The split divides one object array into two lists: of three faces the first goes to list 1,
  // and the other 3 - 1 = 2 go to list 2.
  in[0].split_at = 1;
  // A chain rule given one edge only: its end edge is no object and gives no line.
  in[1].n_objects = 1;
  in[1].objects = two;
  // Flag 0 becomes from_start. The flag left unset is reported as same_convexity = FALSE.
  in[1].flags[0] = 1;
  const int types[2] = {10, 2};
  in[1].tolerances[0] = 0.5;
  report_selection_rules(2, types, in);
  const std::string face = "solid face (70/2)";
  EXPECT_TRUE(logged("rules[ii].edge_intersect_input. num_faces_n_features1 = 1\njj = 0\n"
                     "rules[ii].edge_intersect_input.faces_n_features1[jj] = " + eid(f[0], face) +
                     "\nrules[ii].edge_intersect_input. num_faces_n_features2 = 2\n"));
  // The from_start line follows the start edge directly, which shows that the absent end edge left
  // nothing between them.
  EXPECT_TRUE(logged("rules[ii].edge_tangent_input.start_edge = " + eid(f[0], face) +
                     "\nrules[ii].edge_tangent_input.from_start = TRUE\n"
                     "rules[ii].edge_tangent_input.angle_tol = 0.500000\n"
                     "rules[ii].edge_tangent_input.same_convexity = FALSE\n"));
}

TEST_F(section_data, TypeNamesFromTheHeader) {
  // The entries test how the header is scanned: a value too large for int, a 300-letter name and
  // 5000 spaces before a number must not stop the lines after them from being found. An indented
  // define does not count.
  const std::string header =
      "/* names */\n"
      "#define UF_solid_type 70\n"
      "#define UF_solid_body_subtype 0\n"
      "#define UF_solid_face_subtype 2\n"
      "#define UF_ghost 4\n"
      "#define UF_big_type 99999999999\n"
      "#define UF_" + std::string(300, 'n') + "_type 71\n"
      "#define UF_next_type 71\n"
      "#define UF_ghost_subtype 5\n"
      "#define UF_view_type 60\n"
      "#define UF_view_modeling_subtype 0\n"
      "  #define UF_indented_type 81\n"
      "#define UF_far_type" + std::string(5000, ' ') + "80\n";
  // A subtype is looked up among the lines after its type and before the next type, so 70/5 is
  // plain "solid" although ghost has 5 under next. A subtype named after its type joins with a
  // space, as in "solid face", any other with a slash, as in "solid/ghost".
  struct {
    int type, subtype;
    const char* want;
  } cases[] = {
      {70, 2, "solid face"},  {70, 5, "solid"},          {70, 4, "solid/ghost"}, {71, 5, "next/ghost"},
      {60, 0, "view modeling"}, {99, 0, "Unknown type"}, {80, 0, "far"}, {81, 0, "Unknown type"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh stream, because a lookup reads the stream forward.
    std::istringstream in(header);
    EXPECT_EQ(object_type_name_from(in, c.type, c.subtype), c.want) << c.type << "/" << c.subtype;
  }
  // This test writes no header file, yet these three types still get names.
  EXPECT_EQ(lookup_object_type_name(5, 0), "arc");
  EXPECT_EQ(lookup_object_type_name(65536, 0), "expression");
  EXPECT_EQ(lookup_object_type_name(65537, 0), "part");
}

TEST_F(section_data, RefusedSectionGivesNothingAndTheFailureLine) {
  start();
  open_fixture();
  // The fault hits the first call of the section query, so the rules are refused while later calls
  // work.
  nxk_fault("UF_MODL_ask_section", 1, 990008, 0);
  // Both vectors start with an old entry, to prove that a refused section clears them and does not
  // just leave them alone.
  std::vector<tag_t> tags = {7};
  std::vector<std::string> texts = {"x"};
  EXPECT_EQ(get_section_data(section, &tags, &texts), 0);
  EXPECT_TRUE(tags.empty());
  EXPECT_TRUE(texts.empty());
  const std::string l = log();
  // The error line must open the log. The search stops before the line number, so edits to the
  // reader do not break the test.
  EXPECT_EQ(l.find("*** ERROR code 990008 at line "), 0u) << l;
  EXPECT_NE(l.find(" in dbio/src/UG/RD_UG/csol/get_section_data.cpp:\n+++  "), std::string::npos);
  EXPECT_NE(l.find("\n UF_MODL_ask_section(section, &n_rules, &sec_rules, &starting_object, starting_point, direction)\n"),
            std::string::npos);
  EXPECT_FALSE(logged("sec_rules[ii]"));
  // The failure does not end the report: the curves are still asked for and counted, and the call
  // returns 0.
  EXPECT_TRUE(logged("n_curves = 3\n"));
}

TEST_F(section_data, CurveStructsOfArcsAndSplines) {
  start();
  new_part();
  tag_t m = 0;
  // The rows of this identity matrix come back as the X and Y axes of the arc's plane.
  const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  nx_curve_arc a;
  a.matrix_tag = m;
  a.start_angle = 0;
  // A quarter turn, stored in radians: pi / 2 prints as 1.570796.
  a.end_angle = M_PI / 2;
  a.arc_center[0] = 1;
  a.radius = 2;
  tag_t arc = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  report_curve_struct(arc);
  EXPECT_EQ(log(),
            "Arc:\n Start angle (radians):  curve_data[3] = 0.000000\n End angle (radians):  curve_data[4] = 1.570796\n"
            " Center coordinates:  &curve_data[6] = 1.000000, 0.000000, 0.000000\n"
            " X axis of construction plane:  &curve_data[9] = 1.000000, 0.000000, 0.000000\n"
            " Y axis of construction plane:  &curve_data[12] = 0.000000, 1.000000, 0.000000\n");
}

}  // namespace
