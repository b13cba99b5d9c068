// PMI regions into the block in their three forms: graphic lines with the region's SET,
// pcurve members named by a dimension2, and one dimension2 in the region's plane; each read
// inside an undo mark that leaves the part as it was.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_regions.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Small part files are written as text, opened, and their PMI regions read into a block that
// already holds 57 entities. prt_text gathers the object rows and numbers them, open loads the
// result and lists its tags in pid order, and the tests call get_pmi_region_data and inspect the
// slots added from 57 on. The pmi_pcurves option and the region's type and shape decide which form
// is expected. Several tests save and compare the part's text before and after a read to show that
// it came back unchanged.
std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A part file of curves and regions, written by hand as the stand-in reads it (pids from 1).
struct prt_text {
  std::vector<std::string> objects;
  // The pid of the next object. It rises by one per object, so next - 1 is also the number of
  // objects, which open checks.
  int next = 1;
  // Each line gets its own colour, 100 plus its pid, so a test can tell which member a colour was
  // taken from. The returned pid is the one written in the rows.
  int line(const double a[3], const double b[3]) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "O %d 3 0 lay=1 col=%d font=0 wid=0 blank=0 name=0\"\"\nG %d LINE 0 0 6 %g %g %g %g %g %g",
                  next, 100 + next, next, a[0], a[1], a[2], b[0], b[1], b[2]);
    objects.push_back(text);
    return next++;
  }
  // A cubic Bezier through four points as poles (weights 1).
  int spline(const double p[12]) {
    // Order 4 with 4 poles needs 8 knots, here clamped at 0 and 1 so the curve starts and ends on
    // the outer poles. The 24 counts the values that follow: 8 knots and 4 poles of 4 numbers.
    std::string s = "O " + std::to_string(next) + " 9 0 lay=1 col=5 font=0 wid=0 blank=0 name=0\"\"\nG " +
                    std::to_string(next) + " SPLINE 2 4 4 0 24 0 0 0 0 1 1 1 1";
    char v[64];
    for (int i = 0; i < 4; ++i) {
      std::snprintf(v, sizeof v, " %g %g %g 1", p[3 * i], p[3 * i + 1], p[3 * i + 2]);
      s += v;
    }
    objects.push_back(s);
    return next++;
  }
  // The region's plane rows X, Y, Z and origin.
  int region(int type, const std::vector<int>& boundary, const std::vector<int>& hatch,
             const double origin[3], const double rows[9], const std::string& prefs, int layer = 4) {
    // After the type come the boundary count, the hatch count and their sum, then the pids with
    // the boundary first. The cylindrical region below gives "3 2 1 3 1 2 3": type 3, two boundary
    // curves, one hatch curve, three in all, pids 1 2 3.
    std::string s = "O " + std::to_string(next) + " 151 0 lay=" + std::to_string(layer) +
                    " col=1 font=0 wid=0 blank=0 name=0\"\"\nD " + std::to_string(next) +
                    " 339 view=0 0 0 0 0 0 0 0 3 " + std::to_string(type) + " " +
                    std::to_string(boundary.size()) + " " + std::to_string(hatch.size()) + " " +
                    std::to_string(boundary.size() + hatch.size());
    for (int p : boundary) s += " " + std::to_string(p);
    for (int p : hatch) s += " " + std::to_string(p);
    // The number of plane values that follow: 3 for the origin and 9 for the rows.
    s += " 12";
    char v[64];
    // The comma keeps the formatting and the append together as the body of the loop.
    for (int i = 0; i < 3; ++i) std::snprintf(v, sizeof v, " %g", origin[i]), s += v;
    for (int i = 0; i < 9; ++i) std::snprintf(v, sizeof v, " %g", rows[i]), s += v;
    objects.push_back(s + " " + prefs);
    return next++;
  }
  std::string text(const std::string& display) const {
    std::string s = "NXKPRT 1\nPART 1 0.0254 0.5 " + std::to_string(next) + "\nLAYERS 1 0\nDEFAULTS 1 0 0\n" +
                    display + "\n";
    for (const std::string& o : objects) s += o + "\n";
    return s + "END\n";
  }
};

// Keeps the block, the open part and its tags for one test, together with the two rows borrowed
// from the fixture part. A test opens a part before it uses tags.
struct ug_pmi_regions : ug_fixture {
  gco_block block;
  tag_t part = 0;
  std::vector<tag_t> tags;  // by pid - 1
  std::string display, prefs;
  static constexpr double kXY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The plane x = 5: X along y, Y along z, Z along x.
  static constexpr double kYZ[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

  void SetUp() override {
    ug_fixture::SetUp();
    // Cleared here and again in TearDown, so nothing remembered from one test's read reaches the
    // next.
    reset_ug_read_state();
    progress_log.debug = 1;
    start();
    // The DISPLAY line and a region's preference snapshot from the PMI fixture part.
    std::istringstream in(file_text(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt"));
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("DISPLAY ", 0) == 0) display = l;
      if (l.rfind("D 13 339 ", 0) == 0) {
        std::istringstream w(l);
        std::string word;
        // The condition does the reading, and the index is tested first so that no 33rd word is
        // taken. The skipped words run through the plane values, which region writes itself. The
        // pid list varies in length, so 32 fits this row only.
        for (int i = 0; i < 32 && w >> word; ++i) {
        }
        std::getline(w, prefs);
        // The blank left in front is removed because region adds its own separator.
        prefs.erase(0, prefs.find_first_not_of(' '));
      }
    }
    // Stops here if the fixture part no longer has these rows, rather than later in a part that
    // fails to load.
    ASSERT_FALSE(display.empty());
    ASSERT_FALSE(prefs.empty());
    // 57 entities before the region's; ids unlike their indices.
    ASSERT_EQ(grow_gco_block(&block, 57), 0);
    // The first slot a region can take is therefore 57. An id such as 9057 can't be mistaken for
    // it, so code that mixes up a slot's index with its id shows in the SET names and pcurve
    // references.
    for (int i = 0; i < 57; ++i) {
      block.slots[i].id = 9000 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 2, 'm', 'y', 'y', 'n');
    }
    block.count = 57;
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  void open(const prt_text& t) {
    {
      // The inner scope closes the stream, so the whole text is on disk before the part is opened.
      std::ofstream out(path("r.prt"), std::ios::binary);
      out << t.text(display);
    }
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("r.prt").c_str(), &part, &st), 0);
    tags.clear();
    // The cycle starts from a null tag and ends on an error or when it hands a null tag back.
    for (tag_t o = 0; !UF_OBJ_cycle_all(part, &o) && o;) tags.push_back(o);
    // With one tag per object written, tags[pid - 1] is the object of that pid, which the tests
    // depend on.
    ASSERT_EQ(static_cast<int>(tags.size()), t.next - 1);
  }
  // Saves over r.prt and reads it back, so two dumps are equal only if the part's saved content is
  // the same.
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return file_text(path("r.prt"));
  }
  bool no_marks_left() { return nxk_session_report().find("undo marks 0\n") != std::string::npos; }
  // The return code is dropped because the text is compared with a full SET name anyway.
  std::string set_of(int id) {
    std::string text;
    get_text_attribute(&block, id, UG_REGION_SET_CODE, text);
    return text;
  }
  const gco::dimension2* dim2_at(int id) {
    const gco_slot* s = gco_slot_at(&block, id);
    // The record pointer is untyped, so the header's type is checked before the cast. A missing
    // slot, an empty one or another type gives null.
    if (!s || !s->header || s->header->type != GCO_DIMENSION2) return nullptr;
    return static_cast<const gco::dimension2*>(s->record);
  }
  // Reads the first object into a block of its own, so the block under test keeps its count. It
  // needs an open part, as it uses tags[0].
  bool curve_reader_built() {
    gco_block probe;
    grow_gco_block(&probe, 1);
    int type = 0;
    const bool built = read_nx_curve(tags[0], &probe.slots[0], &type) == 0;
    if (built) {
      // The header and the count are filled in so that the slot is a complete entity when the
      // probe block is freed.
      probe.slots[0].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
      probe.count = 1;
    }
    free_gco_block(&probe);
    return built;
  }
  // Three lines: two boundary, one hatch, then a cylindrical region of them.
  tag_t cylindrical() {
    // The region is the fourth object, hence tags[3]. Its members are the sides of a triangle.
    prt_text t;
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 5, 0}, o[3] = {0, 0, 0};
    const int l1 = t.line(a, b), l2 = t.line(b, c), l3 = t.line(c, a);
    t.region(3, {l1, l2}, {l3}, o, kXY, prefs);
    open(t);
    return tags[3];
  }
};

// A macro rather than a function, because a failed ASSERT returns only from the function it stands
// in; here that is the test itself.
#define NEED_CURVE_READER()                                                   \
  ASSERT_TRUE(curve_reader_built()) << "read_nx_curve"

TEST_F(ug_pmi_regions, a_cylindrical_region_as_graphic_lines) {
  const tag_t region = cylindrical();
  NEED_CURVE_READER();
  // Taken after the curve probe and before the region read, so the comparison at the end covers
  // the region read alone.
  const std::string before = dump();
  EXPECT_EQ(get_pmi_region_data(region, &block), 0);
  ASSERT_EQ(block.count, 60);
  for (int id = 57; id < 60; ++id) {
    // Each slot carries the tag of its own curve, boundary first and then hatch: slot 57 has
    // tags[0] and slot 59 has tags[2].
    EXPECT_EQ(block.slots[id].id, static_cast<int>(tags[static_cast<size_t>(id - 57)]));
    EXPECT_EQ(block.slots[id].header->type, GCO_STRING);
    EXPECT_EQ(block.slots[id].header->subordinate, 'n');
    EXPECT_EQ(set_of(id), "CYLINDRICAL_REGION_57") << id;
  }
  EXPECT_TRUE(logged("INFO : PMI Cylindrical Region UG id " + std::to_string(region) +
                     " processed as graphic lines - gco id (57 - 59)\n"));
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

TEST_F(ug_pmi_regions, a_cylindrical_region_as_pcurves_and_their_dimension2) {
  const tag_t region = cylindrical();
  NEED_CURVE_READER();
  nx_read_options.pmi_pcurves = 1;
  const std::string before = dump();
  EXPECT_EQ(get_pmi_region_data(region, &block), 0);
  // 57 entities, three pcurves and the dimension2 that names them make 61, so the dimension2 is in
  // slot 60.
  ASSERT_EQ(block.count, 61);
  int32_t system = 0, first_rgb = 0;
  // The three lines have colours 101, 102 and 103 in the part, so the checks below would catch a
  // graphic that took the colour of its own member.
  ASSERT_EQ(get_colour_attr(&block, 57, &system, &first_rgb), 0);
  for (int id = 57; id < 60; ++id) {
    EXPECT_EQ(block.slots[id].header->type, GCO_PCURVE);
    EXPECT_EQ(block.slots[id].header->subordinate, 'g');
    EXPECT_EQ(set_of(id), "CYLINDRICAL_REGION_57");
  }
  const gco::dimension2* d = dim2_at(60);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(block.slots[60].id, static_cast<int>(region));
  EXPECT_EQ(block.slots[60].header->layer, 4);
  EXPECT_EQ(d->dim_type, 17);
  EXPECT_EQ(d->sub_type, 0);
  ASSERT_EQ(d->ngraphics, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d->graphics[i]->type, -1);
    EXPECT_EQ(d->graphics[i]->sub_type, 3);
    // Members are named by slot index, not by the tag held in the slot's id.
    EXPECT_EQ(d->graphics[i]->dim_graphics.dim_pcurve, 57 + i);
    EXPECT_EQ(d->graphics[i]->colour, first_rgb);  // the first member's colour
  }
  ASSERT_EQ(d->ntext, 1);
  ASSERT_EQ(d->text[0]->nstxt, 1);
  // 32 is the code of a space: the record carries one blank text, which still has a colour and a
  // frame.
  EXPECT_EQ(d->text[0]->stxt[0]->string->gco_chars[0], 32);
  EXPECT_EQ(d->text[0]->stxt[0]->params.colour, first_rgb);
  EXPECT_EQ(d->text[0]->orientation_relative_to, 2);
  EXPECT_TRUE(logged("INFO : PMI Cylindrical Region UG id " + std::to_string(region) +
                     " processed as dim2 with pcurves- gco id 60\n"));
  EXPECT_EQ(dump(), before);
}

// The region's dimension2 is rendered (sub_type 99) in the rendered and linked PMI modes,
// semantic (0) otherwise.
TEST_F(ug_pmi_regions, the_pmi_mode_gives_the_sub_type) {
  const tag_t region = cylindrical();
  NEED_CURVE_READER();
  nx_read_options.pmi_pcurves = 1;
  for (const auto& [mode, sub_type] : {std::pair{0, 0}, {1, 99}, {2, 0}, {3, 99}}) {
    SCOPED_TRACE(mode);
    nx_read_options.read_pmi = mode;
    ASSERT_EQ(get_pmi_region_data(region, &block), 0);
    // Every pass reads the same region again and adds its entities behind the earlier ones, so the
    // newest dimension2 is always in the last slot.
    const gco::dimension2* d = dim2_at(block.count - 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sub_type, sub_type);
  }
}

// Types above 4 are read as planar regions without pmi_pcurves and refused by the
// rectangular reader with it.
TEST_F(ug_pmi_regions, a_type_above_four_both_ways) {
  prt_text t;
  const double a[3] = {5, 0, 0}, b[3] = {5, 4, 0}, o[3] = {5, 1, 2};
  const int l = t.line(a, b);
  t.region(5, {l}, {}, o, kYZ, prefs);
  open(t);
  EXPECT_EQ(get_pmi_region_data(tags[1], &block), 0);
  ASSERT_EQ(block.count, 58);
  const gco::dimension2* d = dim2_at(57);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dim_type, 17);
  ASSERT_EQ(d->ngraphics, 1);
  // The text frame is the region's plane: axes as orient's columns, origin (X.O, Y.O, Z.O).
  const gco::Gco_char_block2* text = d->text[0];
  EXPECT_EQ(text->origin[0], 1);
  EXPECT_EQ(text->origin[1], 2);
  EXPECT_EQ(text->origin[2], 5);
  // The end (5, 4, 0) becomes (4, 0): y along X and z along Y. The graphics are thus measured from
  // the projected model origin, not from the region's origin (5, 1, 2).
  const gco::graphics_line& g = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_NEAR(g.start.x, 0, 1e-12);
  EXPECT_NEAR(g.start.y, 0, 1e-12);
  EXPECT_NEAR(g.end.x, 4, 1e-12);
  EXPECT_NEAR(g.end.y, 0, 1e-12);
  EXPECT_TRUE(logged("INFO : PMI Planar Region NX id " + std::to_string(tags[1]) + " processed - gco id 57\n"));

  // The same region is read a second time. The refusal adds nothing, so the count stays at 58 from
  // the first read.
  nx_read_options.pmi_pcurves = 1;
  EXPECT_EQ(get_pmi_region_data(tags[1], &block), -1);
  EXPECT_TRUE(logged("ERROR: Non Rectangular region\n"));
  EXPECT_EQ(block.count, 58);
  EXPECT_TRUE(no_marks_left());
}

TEST_F(ug_pmi_regions, four_coplanar_lines_make_one_dimension2_in_their_plane) {
  prt_text t;
  const double p[4][3] = {{5, 0, 0}, {5, 4, 0}, {5, 4, 3}, {5, 0, 3}};
  // The remainder closes the outline: the last line runs from p[3] back to p[0].
  for (int i = 0; i < 4; ++i) t.line(p[i], p[(i + 1) % 4]);
  t.region(4, {1, 2, 3, 4}, {}, p[0], kYZ, prefs);
  open(t);
  NEED_CURVE_READER();
  const std::string before = dump();
  EXPECT_EQ(get_pmi_region_data(tags[4], &block), 0);
  ASSERT_EQ(block.count, 58);
  const gco::dimension2* d = dim2_at(57);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(block.slots[57].id, static_cast<int>(tags[4]));
  ASSERT_EQ(d->ngraphics, 4);
  // Each graphic end, taken back to the model through the text frame, is a corner.
  const gco::Gco_char_block2* text = d->text[0];
  // The first two origin values are left out because the graphics are already measured from the
  // projected model origin; only the depth along the third axis is added. In the plane kYZ, (4, 3)
  // at depth 5 goes back to (5, 4, 3).
  const auto model = [&](double x, double y, double out[3]) {
    for (int k = 0; k < 3; ++k)
      out[k] = x * text->orient[k][0] + y * text->orient[k][1] + text->origin[2] * text->orient[k][2];
  };
  for (int i = 0; i < 4; ++i) {
    const gco::graphics_line& g = d->graphics[i]->dim_graphics.dim_line;
    double s[3], e[3];
    model(g.start.x, g.start.y, s);
    model(g.end.x, g.end.y, e);
    for (int k = 0; k < 3; ++k) {
      // Graphic i is compared with line i, start with start and end with end, so order and
      // direction are checked as well as position.
      EXPECT_NEAR(s[k], p[i][k], 1e-9) << i;
      EXPECT_NEAR(e[k], p[(i + 1) % 4][k], 1e-9) << i;
    }
  }
  EXPECT_TRUE(logged("INFO : PMI Arbitrary Region UG id " + std::to_string(tags[4]) + " processed - gco id 57\n"));
  EXPECT_EQ(dump(), before);
}

// A mid point off the plane of the others, or a lone free-form spline: graphic lines, each
// with the region's SET.
TEST_F(ug_pmi_regions, arbitrary_regions_that_are_not_plane_take_graphic_lines) {
  prt_text t;
  const double p[4][3] = {{5, 0, 0}, {5, 4, 0}, {5, 4, 3}, {5, 0, 3}};
  // The other corners have x = 5; this one has x = 7, so no single plane holds all four lines.
  const double off[3] = {7, 0, 3};
  t.line(p[0], p[1]);
  t.line(p[1], p[2]);
  t.line(p[2], off);
  t.line(off, p[0]);
  const double s[12] = {0, 0, 0, 3, 4, 0, 7, -4, 0, 10, 0, 0};
  t.spline(s);
  const double o[3] = {0, 0, 0};
  // The curves take pids 1 to 5, so the regions are 6 and 7: tags[5] and tags[6] below, with the
  // spline at tags[4].
  t.region(4, {1, 2, 3, 4}, {}, o, kYZ, prefs);
  t.region(4, {5}, {}, o, kXY, prefs);
  open(t);
  NEED_CURVE_READER();
  const std::string before = dump();
  EXPECT_EQ(get_pmi_region_data(tags[5], &block), 0);
  ASSERT_EQ(block.count, 61);
  for (int id = 57; id < 61; ++id) {
    EXPECT_EQ(block.slots[id].header->type, GCO_STRING);
    EXPECT_EQ(set_of(id), "ARBITRARY_REGION_57");
  }
  EXPECT_TRUE(logged("INFO : PMI Planar Region UG id " + std::to_string(tags[5]) +
                     " processed as graphic lines - gco id (57 - 60)\n"));
  EXPECT_EQ(get_pmi_region_data(tags[6], &block), 0);
  // The first region filled slots 57 to 60, so the second starts at 61 and its SET is named after
  // that slot. Its lone spline arrives as a pcurve, unlike the lines, which arrive as strings.
  ASSERT_EQ(block.count, 62);
  EXPECT_EQ(block.slots[61].header->type, GCO_PCURVE);
  EXPECT_EQ(block.slots[61].id, static_cast<int>(tags[4]));
  EXPECT_EQ(set_of(61), "ARBITRARY_REGION_61");
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

TEST_F(ug_pmi_regions, objects_that_are_no_region_and_regions_without_curves) {
  prt_text t;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  t.line(a, b);
  t.region(0, {}, {}, a, kXY, prefs);
  open(t);
  // The first object is a plain line, which is refused rather than taken as an empty region.
  EXPECT_EQ(get_pmi_region_data(tags[0], &block), -1);
  // A planar region without curves makes no record.
  EXPECT_EQ(get_pmi_region_data(tags[1], &block), 0);
  EXPECT_EQ(block.count, 57);
  // With pcurves the same empty region is an error instead of a quiet 0; both ways the block keeps
  // its 57 entities.
  nx_read_options.pmi_pcurves = 1;
  EXPECT_EQ(get_pmi_region_data(tags[1], &block), -1);
  EXPECT_EQ(block.count, 57);
  EXPECT_TRUE(no_marks_left());
}

// An exception in the middle of a read still takes the part back to the mark.
TEST_F(ug_pmi_regions, an_exception_mid_read_undoes_the_mark) {
  const tag_t region = cylindrical();
  const std::string before = dump();
  // The fault is set after the part is open and dumped, so it strikes inside the region read,
  // where the hatch curves are asked for.
  ASSERT_EQ(nxk_fault("Region::GetHatchCurves", 1, 990008, 0), 0);
  // The result is still 0, so the return code alone does not tell a caller that the read broke
  // off; the unchanged count does.
  EXPECT_EQ(get_pmi_region_data(region, &block), 0);
  EXPECT_EQ(block.count, 57);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// An undo that fails is an error of the read, not a silent success.
TEST_F(ug_pmi_regions, a_failed_undo_is_logged) {
  const tag_t region = cylindrical();
  // The fault hits the undo itself, so the part is not compared here; only the log line is
  // checked.
  ASSERT_EQ(nxk_fault("Session::UndoToMarkWithStatus", 1, 990008, 0), 0);
  get_pmi_region_data(region, &block);
  // The searched text stops before the mark, so the test does not depend on which mark it was.
  EXPECT_TRUE(logged("ERROR: get_pmi_region_data - undo to mark "));
}

}  // namespace
