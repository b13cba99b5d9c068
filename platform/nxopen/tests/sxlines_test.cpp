// Section lines made as fixtures on a drawing's section view: each type read back exactly
// through its routine, segments with their curves and points, the save-open round trip, a
// deleted segment, refused records; and the section line a section view is made with.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Sets up a drawing with a front view, a section view cut from it and loose curves on the sheet,
// from which the tests build their own section lines. Making the section view also makes a section
// line, so the part already holds one before a test adds another.
struct sxlines : nx_fixture {
  // Tags found before the part is closed are not reused after it is opened again; the save-open
  // test looks these up anew.
  tag_t part = 0, member = 0, sxv = 0;
  tag_t cut_line = 0, arrow1 = 0, arrow2 = 0, bend_arc = 0;
  void SetUp() override {
    // The base makes the folder and the session that the calls below need.
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
    nx_drawing_info a3;
    a3.size_code = 3;
    tag_t d = 0, front = 0;
    ASSERT_EQ(UF_DRAW_create_drawing("SHEET", &a3, &d), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    // Places on the sheet: the front view at (100, 100), the section view 150 to its right.
    const double ref[2] = {100, 100}, sref[2] = {250, 100};
    ASSERT_EQ(UF_DRAW_import_view_nocheck(d, front, ref, &info, &member), 0);
    // The cut runs along x through the front view's own centre and the arrows point along y.
    const double cut[3] = {1, 0, 0}, arrow[3] = {0, 1, 0}, at[3] = {100, 100, 0};
    ASSERT_EQ(UF_DRAW_create_simple_sxview(d, 1, cut, arrow, member, at, sref, &sxv), 0);
    // The cut line and the two arrow lines meet end to end on y = 100: 50 to 60, 60 to 140, 140 to
    // 150.
    cut_line = line(60, 100, 140, 100);
    arrow1 = line(50, 100, 60, 100);
    arrow2 = line(140, 100, 150, 100);
    nx_curve_arc arc;
    // The unit matrix, so the arc lies in the sheet's own axes.
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(rows, &arc.matrix_tag), 0);
    arc.radius = 4;
    arc.end_angle = 1.5;
    ASSERT_EQ(UF_CURVE_create_arc(&arc, &bend_arc), 0);
  }
  // Takes the number behind the last ':' of the handle. Without a ':', npos + 1 wraps to 0 and the
  // whole text is parsed; an empty handle makes stoi throw.
  static int pid_of(tag_t t) {
    char* h = UF_TAG_ask_handle_of_tag(t);
    // Copied before the handle is freed on the next line.
    const std::string s = h ? h : "";
    UF_free(h);
    return std::stoi(s.substr(s.rfind(':') + 1));
  }
  static tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // Both ends lie on y = 100, the height of the fixture's lines, so a caller gives just the two x
  // values. The curve is stored as a tag and is not compared with these ends.
  static nxk_sxseg_fixture seg(int type, tag_t curve, double x0, double x1) {
    nxk_sxseg_fixture s;
    s.type = type;
    s.curve = curve;
    s.start[0] = x0, s.start[1] = 100, s.end[0] = x1, s.end[1] = 100;
    return s;
  }
  // A valid record, built anew on each call, which tests change in one or two fields. It reads
  // member and sxv, so call it after SetUp has filled them.
  nxk_sxline_fixture simple() {
    nxk_sxline_fixture f;
    f.type = UF_DRAW_SIMPLE_SXLINE;
    f.parent = member;
    f.views = {sxv};
    f.segments = {seg(UF_DRAW_SXSEG_ARROW, arrow1, 50, 60), seg(UF_DRAW_SXSEG_CUT, cut_line, 60, 140),
                  seg(UF_DRAW_SXSEG_ARROW, arrow2, 140, 150)};
    // The arrows point along -x, unlike those of the section view's own line, which point along y.
    // A read that returned the wrong line would show.
    f.step_dir[0] = 1, f.step_dir[1] = 0, f.step_dir[2] = 0;
    f.arrow_dir[0] = -1, f.arrow_dir[1] = 0, f.arrow_dir[2] = 0;
    // The four sizes all differ, so two fields swapped on the way would be noticed.
    f.arrowhead_length = 3.5, f.arrowhead_angle = 40, f.arrow_length = 12, f.border_to_arrow = 1.5;
    f.arrow_style = 2;
    f.status = 1;
    return f;
  }
};

// A section view brings its simple section line, on the drawing's sheet: the cut through the
// cut point across the parent's borders (at (100, 100), 200 x 150 wide: x 0 to 200), an arrow
// leg at each end with its tip on the cut, pointing along the arrow. The sheet holds the line
// as its own object and lists neither it nor its curves as visible; it saves and reads back.
TEST_F(sxlines, a_section_view_brings_its_section_line) {
  // The first pass checks the line as made, the second checks it again after save, close and open.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    tag_t sx = 0;
    // Starting from 0 gives the first section line of the part, here the only one.
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_section_line_type, &sx), 0);
    ASSERT_NE(sx, 0);
    double step[3], arrow[3];
    tag_t parent = 0, *views = nullptr, *segs = nullptr;
    int nv = 0, ns = 0, status = 0;
    ASSERT_EQ(UF_DRAW_ask_simple_sxline(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status), 0);
    EXPECT_EQ(parent, member);
    ASSERT_EQ(nv, 1);
    EXPECT_EQ(views[0], sxv);
    EXPECT_EQ(step[0], 1);
    EXPECT_EQ(arrow[1], 1);
    ASSERT_EQ(ns, 3);
    const int kinds[3] = {UF_DRAW_SXSEG_ARROW, UF_DRAW_SXSEG_CUT, UF_DRAW_SXSEG_ARROW};
    // Each row is start x, start y, end x, end y. The arrow legs are 10 long: they start at y = 90
    // and end on the cut at y = 100.
    const double ends[3][4] = {{0, 90, 0, 100}, {0, 100, 200, 100}, {200, 90, 200, 100}};
    std::vector<tag_t> curves;
    for (int i = 0; i < 3; ++i) {
      nx_sxseg_info info;
      tag_t curve = 0;
      double* points = nullptr;
      ASSERT_EQ(UF_DRAW_ask_sxline_sxseg(segs[i], &info, &curve, &points), 0);
      // The points are not needed here, since the curve gives the ends; they are still the
      // caller's to free.
      UF_free(points);
      EXPECT_EQ(info.type, kinds[i]) << i;
      nx_curve_line l;
      ASSERT_EQ(UF_CURVE_ask_line_data(curve, &l), 0) << i;
      EXPECT_NEAR(l.start_point[0], ends[i][0], 1e-12) << i;
      EXPECT_NEAR(l.start_point[1], ends[i][1], 1e-12) << i;
      EXPECT_NEAR(l.end_point[0], ends[i][2], 1e-12) << i;
      EXPECT_NEAR(l.end_point[1], ends[i][3], 1e-12) << i;
      curves.push_back(curve);
    }
    UF_free(views);
    UF_free(segs);
    tag_t drawing = 0, sheet = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_drawing_type, &drawing), 0);
    ASSERT_EQ(UF_DRAW_ask_view_of_drawing(drawing, &sheet), 0);
    std::vector<tag_t> dependent, visible;
    // The cycle starts from 0 and ends when the call gives 0 back or fails.
    for (tag_t t = 0; UF_VIEW_cycle_objects(sheet, UF_VIEW_DEPENDENT_OBJECTS, &t) == 0 && t;) dependent.push_back(t);
    for (tag_t t = 0; UF_VIEW_cycle_objects(sheet, UF_VIEW_VISIBLE_OBJECTS, &t) == 0 && t;) visible.push_back(t);
    EXPECT_NE(std::find(dependent.begin(), dependent.end(), sx), dependent.end());
    // The line's curves are kept out of the visible list as well as the line itself, which is
    // checked next.
    for (tag_t t : curves) EXPECT_EQ(std::find(visible.begin(), visible.end(), t), visible.end());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), sx), visible.end());
    int is_dep = 0;
    char name[NXK_TEXT_BUFSIZE] = "";
    // Asks about the cut's own curve, the middle one of the three.
    ASSERT_EQ(uc6409(curves[1], &is_dep, name), 0);
    EXPECT_EQ(is_dep, 1);
    // Leaves before the save, so the part is written and opened just once.
    if (pass == 1) break;
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    // The tags from before the close are dropped: part, member and sxv are filled again for the
    // second pass, and sx is found anew at its start.
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front@1", &member), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("SX@2", &sxv), 0);
  }
}

// Exported with its drawing, views and sheet objects, the section line goes along with its
// parent, view, segments and curves, as NX exports a drawing into a drawing part.
TEST_F(sxlines, a_section_line_goes_with_its_exported_drawing) {
  tag_t drawing = 0, sheet = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_drawing_type, &drawing), 0);
  ASSERT_EQ(UF_DRAW_ask_view_of_drawing(drawing, &sheet), 0);
  std::vector<tag_t> list = {drawing, sheet, member, sxv};
  // The sheet's dependent objects include the section line, so this is how it enters the export
  // list.
  for (tag_t t = 0; UF_VIEW_cycle_objects(sheet, UF_VIEW_DEPENDENT_OBJECTS, &t) == 0 && t;) list.push_back(t);
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("dwg.prt").c_str(), UF_PART_metric, &other), 0);
  // Making the second part moved the display to it, so the source part is displayed again before
  // its objects are exported.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  nx_export_options options;
  ASSERT_EQ(UF_PART_export_with_options(path("dwg.prt").c_str(), static_cast<int>(list.size()), list.data(), &options),
            0);
  tag_t sx = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(other, UF_section_line_type, &sx), 0);
  ASSERT_NE(sx, 0);
  double step[3], arrow[3];
  tag_t parent = 0, *views = nullptr, *segs = nullptr;
  int nv = 0, ns = 0, status = 0;
  ASSERT_EQ(UF_DRAW_ask_simple_sxline(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status), 0);
  char name[NXK_TEXT_BUFSIZE] = "";
  // Compared by name, since the copies in the other part have tags of their own.
  ASSERT_EQ(UF_OBJ_ask_name(parent, name), 0);
  EXPECT_STREQ(name, "Front@1");
  ASSERT_EQ(nv, 1);
  ASSERT_EQ(UF_OBJ_ask_name(views[0], name), 0);
  EXPECT_STREQ(name, "SX@2");
  ASSERT_EQ(ns, 3);
  nx_sxseg_info info;
  tag_t curve = 0;
  double* points = nullptr;
  // Segment 1 is the cut, whose far end at x = 200 shows that the curve came along with its
  // geometry.
  ASSERT_EQ(UF_DRAW_ask_sxline_sxseg(segs[1], &info, &curve, &points), 0);
  UF_free(points);
  nx_curve_line l;
  ASSERT_EQ(UF_CURVE_ask_line_data(curve, &l), 0);
  EXPECT_EQ(l.end_point[0], 200);
  UF_free(views);
  UF_free(segs);
}

// Makes one line from the fixture record and reads every part of it: type, display sizes,
// directions, views and segments. Then it asks the wrong routines and the wrong objects.
TEST_F(sxlines, a_simple_section_line_reads_back_as_made) {
  tag_t sx = 0;
  ASSERT_EQ(nxk_make_sxline(simple(), &sx), 0);
  int type = 0, sub = 0;
  UF_OBJ_ask_type_and_subtype(sx, &type, &sub);
  EXPECT_EQ(type, UF_section_line_type);
  ASSERT_EQ(UF_DRAW_ask_sxline_type(sx, &type), 0);
  EXPECT_EQ(type, UF_DRAW_SIMPLE_SXLINE);
  nx_sxline_display disp;
  ASSERT_EQ(UF_DRAW_ask_sxline_display(sx, &disp), 0);
  EXPECT_EQ(disp.arrowhead_length, 3.5);
  EXPECT_EQ(disp.arrowhead_angle, 40);
  EXPECT_EQ(disp.arrow_length, 12);
  EXPECT_EQ(disp.border_to_arrow, 1.5);
  EXPECT_EQ(disp.arrow_style, 2);
  double step[3], arrow[3];
  tag_t parent = 0, *views = nullptr, *segs = nullptr;
  int nv = 0, ns = 0, status = 0;
  ASSERT_EQ(UF_DRAW_ask_simple_sxline(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status), 0);
  EXPECT_EQ(step[0], 1);
  EXPECT_EQ(arrow[0], -1);
  EXPECT_EQ(parent, member);
  // Fatal, because views[0] is read next.
  ASSERT_EQ(nv, 1);
  EXPECT_EQ(views[0], sxv);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(ns, 3);
  const tag_t curves[3] = {arrow1, cut_line, arrow2};
  const int kinds[3] = {UF_DRAW_SXSEG_ARROW, UF_DRAW_SXSEG_CUT, UF_DRAW_SXSEG_ARROW};
  // The x values given to the three segments in simple(), in the same order.
  const double x0[3] = {50, 60, 140}, x1[3] = {60, 140, 150};
  for (int i = 0; i < 3; ++i) {
    nx_sxseg_info info;
    tag_t curve = 0;
    double* pts = nullptr;
    ASSERT_EQ(UF_DRAW_ask_sxline_sxseg(segs[i], &info, &curve, &pts), 0);
    EXPECT_EQ(info.type, kinds[i]) << i;
    // A simple line has no legs, so its segments report 0.
    EXPECT_EQ(info.leg, 0);
    EXPECT_EQ(curve, curves[i]) << i;
    EXPECT_EQ(pts[0], x0[i]);
    // Two points of three reals each: pts[0] is the start's x, pts[3] and pts[4] are the end's x
    // and y.
    EXPECT_EQ(pts[3], x1[i]);
    EXPECT_EQ(pts[4], 100);
    UF_free(pts);
  }
  UF_free(views);
  UF_free(segs);
  // The other forms refuse a simple line; a segment or a view is no section line.
  EXPECT_EQ(UF_DRAW_ask_stepped_sxline(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status),
            NXK_ERR_WRONG_TYPE);
  // nv was 1 from the read before, so the refusal itself has to clear it.
  EXPECT_EQ(nv, 0);
  int n1 = 0, n2 = 0;
  tag_t *l1 = nullptr, *l2 = nullptr;
  EXPECT_EQ(UF_DRAW_ask_revolved_sxline(sx, step, arrow, &parent, &nv, &views, &n1, &l1, &n2, &l2, &status),
            NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_DRAW_ask_sxline_type(sxv, &type), NXK_ERR_WRONG_TYPE);
  nx_sxseg_info info;
  tag_t curve = 0;
  double* pts = nullptr;
  EXPECT_EQ(UF_DRAW_ask_sxline_sxseg(sx, &info, &curve, &pts), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(pts, nullptr);
  // Also shows that the refused calls left no memory behind.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

// Makes a line of each further type and checks that its own routine answers while the others
// refuse it.
TEST_F(sxlines, each_type_answers_its_own_routine) {
  struct row {
    int type;
    const char* name;
  } rows[] = {{UF_DRAW_STEPPED_SXLINE, "stepped"}, {UF_DRAW_HALF_SXLINE, "half"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    nxk_sxline_fixture f = simple();
    f.type = r.type;
    tag_t sx = 0;
    ASSERT_EQ(nxk_make_sxline(f, &sx), 0);
    int type = 0;
    ASSERT_EQ(UF_DRAW_ask_sxline_type(sx, &type), 0);
    EXPECT_EQ(type, r.type);
    // The stepped and half routines take the same arguments, so one pointer holds the matching one
    // and the other holds the one that has to refuse.
    auto ask = r.type == UF_DRAW_STEPPED_SXLINE ? UF_DRAW_ask_stepped_sxline : UF_DRAW_ask_half_sxline;
    auto other = r.type == UF_DRAW_STEPPED_SXLINE ? UF_DRAW_ask_half_sxline : UF_DRAW_ask_stepped_sxline;
    double step[3], arrow[3];
    tag_t parent = 0, *views = nullptr, *segs = nullptr;
    int nv = 0, ns = 0, status = 0;
    ASSERT_EQ(ask(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status), 0);
    EXPECT_EQ(ns, 3);
    // Freed before the refused calls below, which are given the same pointers.
    UF_free(views);
    UF_free(segs);
    EXPECT_EQ(other(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status), NXK_ERR_WRONG_TYPE);
    EXPECT_EQ(UF_DRAW_ask_simple_sxline(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status),
              NXK_ERR_WRONG_TYPE);
  }
  // A revolved line: its rotation point and two legs.
  nxk_sxline_fixture f = simple();
  f.type = UF_DRAW_REVOLVED_SXLINE;
  f.segments.push_back(seg(UF_DRAW_SXSEG_BEND, bend_arc, 150, 160));
  // Segments before this count belong to leg 1 and the rest to leg 2: with four segments and leg1
  // = 2, each leg gets two.
  f.leg1 = 2;
  f.rotation_point[0] = 100, f.rotation_point[1] = 90;
  tag_t sx = 0;
  ASSERT_EQ(nxk_make_sxline(f, &sx), 0);
  double rot[3], arrow[3];
  tag_t parent = 0, *views = nullptr, *l1 = nullptr, *l2 = nullptr;
  int nv = 0, n1 = 0, n2 = 0, status = 0;
  ASSERT_EQ(UF_DRAW_ask_revolved_sxline(sx, rot, arrow, &parent, &nv, &views, &n1, &l1, &n2, &l2, &status), 0);
  // This routine returns the rotation point where the other forms return the step direction.
  EXPECT_EQ(rot[0], 100);
  EXPECT_EQ(rot[1], 90);
  ASSERT_EQ(n1, 2);
  ASSERT_EQ(n2, 2);
  nx_sxseg_info info;
  tag_t curve = 0;
  double* pts = nullptr;
  // The second segment of leg 2 is the fourth of the line, the bend added above.
  ASSERT_EQ(UF_DRAW_ask_sxline_sxseg(l2[1], &info, &curve, &pts), 0);
  EXPECT_EQ(info.type, UF_DRAW_SXSEG_BEND);
  EXPECT_EQ(info.leg, 2);
  EXPECT_EQ(curve, bend_arc);
  UF_free(pts);
  ASSERT_EQ(UF_DRAW_ask_sxline_sxseg(l1[0], &info, &curve, &pts), 0);
  EXPECT_EQ(info.leg, 1);
  UF_free(pts);
  UF_free(views);
  UF_free(l1);
  UF_free(l2);
}

// Each row spoils one field of a valid record, so the status returned belongs to that field alone.
TEST_F(sxlines, fixtures_out_of_range_are_refused) {
  struct row {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; the section view's tag is handed in
    // for the row that puts a view in a curve's place.
    void (*change)(nxk_sxline_fixture*, tag_t);
    int status;
  } rows[] = {
      {"no segments", [](nxk_sxline_fixture* f, tag_t) { f->segments.clear(); }, NXK_ERR_INVALID_ARG},
      {"a type of 5", [](nxk_sxline_fixture* f, tag_t) { f->type = 5; }, NXK_ERR_INVALID_ARG},
      {"an arrow style of 4", [](nxk_sxline_fixture* f, tag_t) { f->arrow_style = 4; }, NXK_ERR_INVALID_ARG},
      {"a segment kind of 0", [](nxk_sxline_fixture* f, tag_t) { f->segments[0].type = 0; }, NXK_ERR_INVALID_ARG},
      {"a view for a curve", [](nxk_sxline_fixture* f, tag_t v) { f->segments[0].curve = v; }, NXK_ERR_WRONG_TYPE},
      {"a curve for a parent", [](nxk_sxline_fixture* f, tag_t) { f->parent = f->segments[0].curve; }, NXK_ERR_WRONG_TYPE},
      {"a leg longer than the line", [](nxk_sxline_fixture* f, tag_t) { f->leg1 = 9; }, NXK_ERR_INVALID_ARG},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    nxk_sxline_fixture f = simple();
    r.change(&f, sxv);
    // Starts at 7 to show that a refusal sets the result to 0.
    tag_t sx = 7;
    EXPECT_EQ(nxk_make_sxline(f, &sx), r.status);
    EXPECT_EQ(sx, 0);
  }
}

// Saves a good line, checks that opening and saving it again gives the same bytes, then edits its
// record in the text to see each bad form refused for its own reason.
TEST_F(sxlines, section_lines_save_open_and_refuse_bad_records) {
  tag_t sx = 0;
  ASSERT_EQ(nxk_make_sxline(simple(), &sx), 0);
  // Taken before the close, while the tags still answer; the pids are what the file's text holds.
  const std::string SX = std::to_string(pid_of(sx)), V = std::to_string(pid_of(sxv));
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("p.prt"));
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t p2 = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &p2, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  // Byte for byte, so nothing of the line may be lost or reordered on the way.
  EXPECT_EQ(read(path("again.prt")), first);
  // The section line's record: "R6X <pid> 1 <view> 3 <status> <style> <views> 4 <refs> ..."
  const std::string key = "R6X " + SX + " 1 ";
  const size_t line_at = first.find(key);
  ASSERT_NE(line_at, std::string::npos);
  const size_t end = first.find('\n', line_at);
  const std::string line = first.substr(line_at, end - line_at);
  // Returns the whole file's text with one change, made at the first match inside the section
  // line's record; the other records stay as saved. If the text is not there, replace throws after
  // the expectation has failed.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string l = line;
    const size_t k = l.find(from);
    EXPECT_NE(k, std::string::npos) << from;
    l.replace(k, from.size(), to);
    return first.substr(0, line_at) + l + first.substr(end);
  };
  // Four references follow: the view's pid, then the three segments'.
  const std::string refs = " 4 " + V + " ";
  const size_t seg_at = line.find(refs) + refs.size();
  // The first segment's pid, which runs to the next space.
  const std::string first_seg = line.substr(seg_at, line.find(' ', seg_at) - seg_at);
  struct row {
    const char* name;
    std::string text;
    const char* why;
  };
  // In " 3 1 2 1 4 " the numbers after 3 are status 1, style 2, one view and four references.
  // Style 4 is out of range, and four views out of four references leave no segment.
  const row rows[] = {
      {"an arrow style of 4", with(" 3 1 2 1 4 ", " 3 1 4 1 4 "), "arrow style"},
      {"a view count leaving no segment", with(" 3 1 2 1 4 ", " 3 1 2 4 4 "), "leave a segment"},
      {"a kind out of range", with(key, "R6X " + SX + " 6 "), "out of range"},
      {"a segment that is a view", with(refs + first_seg + " ", refs + V + " "), "no segment"},
      {"an object the file lacks", with(refs + first_seg + " ", refs + "99999 "), "lacks"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(r.text, &recs, &fault), NXK_ERR_BAD_PART_FILE);
    // Every row returns the same status, so the fault's words show which check refused it.
    EXPECT_NE(fault.find(r.why), std::string::npos) << fault;
  }
}

// Removes the cut from a three-segment line, then saves and reopens to see that the line remains
// with its two arrows.
TEST_F(sxlines, a_deleted_segment_leaves_a_line_that_saves_and_reads) {
  tag_t sx = 0;
  ASSERT_EQ(nxk_make_sxline(simple(), &sx), 0);
  double step[3], arrow[3];
  tag_t parent = 0, *views = nullptr, *segs = nullptr;
  int nv = 0, ns = 0, status = 0;
  ASSERT_EQ(UF_DRAW_ask_simple_sxline(sx, step, arrow, &parent, &nv, &views, &ns, &segs, &status), 0);
  // Kept before the array is freed below.
  const tag_t middle = segs[1];
  UF_free(views);
  UF_free(segs);
  ASSERT_EQ(UF_OBJ_delete_object(middle), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t p2 = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &p2, &st), 0);
  // The section view's own line comes first, the fixture's after it.
  tag_t found = 0;
  // Keeps the last line the cycle gives, which is the fixture's.
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(p2, UF_section_line_type, &t) == 0 && t;) found = t;
  ASSERT_NE(found, 0);
  ASSERT_EQ(UF_DRAW_ask_simple_sxline(found, step, arrow, &parent, &nv, &views, &ns, &segs, &status), 0);
  // Three segments less the deleted one.
  EXPECT_EQ(ns, 2);
  UF_free(views);
  UF_free(segs);
}

}  // namespace
