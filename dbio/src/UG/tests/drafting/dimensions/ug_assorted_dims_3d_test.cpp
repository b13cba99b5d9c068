// Model annotation as NX assorted-parts objects in its text plane: the plane and the
// projection of conics and polylines, the model arrowheads, filled polygons as lines,
// drafting aids, basic frames, naming attributes, view independence, the WCS on failure,
// character widths, dimension colours, and the PMI read-back and attribute transfer.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assorted_dims_3d.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/records/conic.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_attributes.h"
#include "platform/nxopen/uf_geometry.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDim = 7;  // slot ids differ from the indices
constexpr int kCurve = 9;
// The slot holds the facet solid in some tests and a conic in another. A graphic refers to its
// curve or solid by this index, not by the slot id.
constexpr int kFsol = 11;

// The assorted-parts payload of the first "D" record: kind, rows, ints, reals.
struct ap_object {
  int kind = 0;
  std::vector<std::string> rows;
  std::vector<int> ints;
  std::vector<double> reals;
  // The counts of arcs, arrows and lines open ints. From index 4 follow one type for each arrow,
  // then one segment count for each line. With 2 arrows the first line's segment count is
  // therefore ints[6].
  int narcs() const { return ints[0]; }
  int narrows() const { return ints[1]; }
  int nlines() const { return ints[2]; }
  int arrow_type(int i) const { return ints[4 + i]; }
  int segments(int i) const { return ints[4 + narrows() + i]; }
  // The reals hold the arcs first, then the arrows, then the line segments. An arc takes five:
  // centre x, centre y, radius, start angle, end angle. An arrow takes three: x, y, angle in
  // radians.
  std::vector<double> arc(int i) const { return slice(5 * i, 5); }
  std::vector<double> arrow(int i) const { return slice(5 * narcs() + 3 * i, 3); }
  // The segments of all lines are returned in one run, four reals each (start x, y, end x, y). A
  // polyline of 5 points has 4 segments and so gives 16 reals, with each inner point written
  // twice.
  std::vector<double> line_reals() const {
    int n = 0;
    for (int i = 0; i < nlines(); ++i) n += segments(i);
    return slice(5 * narcs() + 3 * narrows(), 4 * n);
  }
  std::vector<double> slice(int at, int n) const {
    return std::vector<double>(reals.begin() + at, reals.begin() + at + n);
  }
};

// The fields have no fixed positions: each list is preceded by its count, so the parts the tests
// do not use must still be stepped over by exactly their length. One wrong step shifts everything
// that follows.
ap_object parse_drf(const nxk_prt_record& r) {
  ap_object o;
  const std::vector<std::string>& f = r.fields;
  size_t i = 1;
  o.kind = std::stoi(f[i++]);
  i += 5;
  // Steps over the count field and seven fields for each entry. A count of 2 moves the index on by
  // 15, a count of 0 by 1.
  i += 7 * std::stoi(f[i]) + 1;
  const int nrows = std::stoi(f[i++]);
  for (int k = 0; k < nrows; ++k) o.rows.push_back(f[i++]);
  const int na = std::stoi(f[i++]);
  for (int k = 0; k < na; ++k) {
    ++i;
    i += std::stoi(f[i++]);
  }
  const int ni = std::stoi(f[i++]);
  for (int k = 0; k < ni; ++k) o.ints.push_back(std::stoi(f[i++]));
  // This list has one field per value, so the step is the values plus the count itself. The reals
  // begin right after it.
  i += std::stoi(f[i]) + 1;
  const int nr = std::stoi(f[i++]);
  for (int k = 0; k < nr; ++k) o.reals.push_back(std::stod(f[i++]));
  return o;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-9) {
  // A size mismatch ends this helper before the loop can index past the shorter vector. It does
  // not end the calling test, which goes on with its next line.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "at " << i;
}

// A text block of one sub-text in the plane whose axes are the columns x, y, z, at
// distance dist along z.
gco::Gco_char_block2* plane_text(dimtext::dim& d, const double x[3], const double y[3],
                                 const double z[3], double dist, const std::string& text = "12") {
  gco::Gco_char_block2* t = d.add(dimtext::block({dimtext::stxt(text, 1, 1, 1, 1)}, 1, 1));
  t->nlines = 1;
  // The origin is given along the block's own axes, so the distance goes into the third component
  // alone. With z = (0, -1, 0) and dist 10 the plane's origin in the model is (0, -10, 0).
  t->origin[2] = dist;
  for (int r = 0; r < 3; ++r) {
    // The axes are stored as columns: the first index is the model coordinate, the second the
    // axis. Swapping the two would transpose the frame, which goes unnoticed with the identity
    // axes but not with a tilted plane.
    t->orient[r][0] = x[r];
    t->orient[r][1] = y[r];
    t->orient[r][2] = z[r];
  }
  return t;
}

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The angle is in degrees, while the saved arrows are compared in radians. The graphics list holds
// indices into the dimension's graphics array, naming those that draw this symbol.
gco::dim2_symbol* symbol(int type, int sub_type, double x, double y, double angle, double length,
                         std::vector<int32_t> graphics) {
  auto* s = new gco::dim2_symbol;
  s->type = type;
  s->sub_type = sub_type;
  s->position = {x, y};
  s->angle = angle;
  s->length = length;
  s->ngraphics = static_cast<int>(graphics.size());
  // An empty list still gets an array of one element, which is left unset. ngraphics stays 0, so
  // nothing may read it.
  s->graphics = new int32_t[graphics.size() ? graphics.size() : 1];
  for (size_t i = 0; i < graphics.size(); ++i) s->graphics[i] = graphics[i];
  return s;
}

// Replaces the symbol array instead of adding to it, so a test passes all its symbols in one call.
void add_symbols(gco::dimension2* d, std::vector<gco::dim2_symbol*> s) {
  d->nsymbols = static_cast<int>(s.size());
  d->term_symbols = new gco::dim2_symbol*[s.size()];
  for (size_t i = 0; i < s.size(); ++i) d->term_symbols[i] = s[i];
}

gco::pcurve* polyline(const std::vector<std::vector<double>>& pts, int degree,
                      std::vector<double> origin = {0, 0, 0}) {
  auto* c = new gco::pcurve;
  // The points are stored with a stride of four, x, y, z and a weight of 1. The origin is kept
  // apart and is not added to the points here, so the code under test has to do that.
  c->kind = 's';
  c->degree = static_cast<int16_t>(degree);
  c->npoints = static_cast<int16_t>(pts.size());
  c->points = new double[4 * pts.size()];
  for (size_t i = 0; i < pts.size(); ++i) {
    for (int k = 0; k < 3; ++k) c->points[4 * i + k] = pts[i][k];
    c->points[4 * i + 3] = 1.0;
  }
  for (int k = 0; k < 3; ++k) c->origin[k] = origin[k];
  return c;
}

// Two triangles over four points (0,0) (4,0) (4,3) (0,3), z 5.
gco::fsol* two_triangles() {
  auto* f = new gco::fsol;
  f->npts = 4;
  f->points = new double[12]{0, 0, 5, 4, 0, 5, 4, 3, 5, 0, 3, 5};
  f->nfac = 2;
  f->facets = new gco::fsol_facet[2];
  const int32_t tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int k = 0; k < 2; ++k) {
    f->facets[k].nloops = 1;
    // A loop is stored as its point count followed by the point indices, so loops_len is 4 for a
    // triangle. The second facet reads 3, 0, 2, 3: three points, namely 0, 2 and 3.
    f->facets[k].loops = new int32_t[4]{3, tri[k][0], tri[k][1], tri[k][2]};
    f->facets[k].loops_len = 4;
  }
  return f;
}

// With an appearance the writer makes a dimension object; a test that leaves it out gets a
// drafting aid. The tolerance type matters to the basic frame test, which passes 9.
gco::dim2_appearance* appearance(int tolerance_type = 0) {
  auto* a = new gco::dim2_appearance;
  a->first_value = new gco::dim2_value_block;
  a->first_value->tolerance_type = tolerance_type;
  return a;
}

struct assorted_3d : ug_fixture {
  ugtest::fixture_block block;
  dimtext::text_state texts;
  // The options and the read-back hook are global. Their values are taken when the fixture is
  // constructed and put back in TearDown, so a test may change them freely.
  write_options_rec saved_options = write_options;
  rd_drafting_aid2_fn saved_seam = rd_drafting_aid2_seam;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    // Both lines reset state that outlives a test: the write status, which tests compare with 0 or
    // 1, and the flag that lets the filled polyline notice appear once.
    run_status.write_status = 0;
    reset_filled_polyline_notice();
  }
  void TearDown() override {
    write_options = saved_options;
    rd_drafting_aid2_seam = saved_seam;
    // The test's dim is a local of the test body and is gone by now, while the slot still points
    // to its record. The pointer is cleared so that releasing the block does not touch that record
    // again.
    if (block.b.count > kDim) block.b.slots[kDim].record = nullptr;  // owned by the test's dim
    ug_fixture::TearDown();
  }
  void put(dimtext::dim& d) { block.put(kDim, 70, GCO_DIMENSION2, d.d); }
  // The slot's header and attributes released; the record stays the test's.
  void release_slot() {
    // The record must be detached before the slot is deleted, or the deletion would take the
    // test's record with it. Tests that loop over several dims call this at the end of each pass,
    // while the dim still exists.
    block.b.slots[kDim].record = nullptr;
    delete_gco_entity(block.b.slots, kDim);
  }
  // A negative drawing index means model space, the default for these tests.
  int write(tag_t* tag, int drawing = -1) {
    return create_3d_non_associative_dimension2_ug(&block.b, block.b.count, kDim, drawing, tag);
  }
  std::vector<nxk_prt_record> records() {
    // The records are read from the file on disk, so the part has to be saved first for the latest
    // objects to show up.
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("m.prt"), &r), 0);
    return r;
  }
  // Gives the first "D" record in the part, so a test that writes more than once must call this
  // after the first write to be sure which object it sees.
  ap_object saved() {
    const std::vector<nxk_prt_record> r = records();
    const nxk_prt_record* d = first(r, "D");
    EXPECT_NE(d, nullptr);
    return d ? parse_drf(*d) : ap_object();
  }
  static std::string string_attr(tag_t tag, const char* title) {
    nx_attr_info info;
    int found = 0;
    if (UF_ATTR_get_user_attribute(tag, title, UF_ATTR_NOT_ARRAY, &info, &found) != 0 || !found)
      return "<none>";
    std::string out = info.string ? info.string : "";
    UF_ATTR_free_user_attribute_info_strings(&info);
    return out;
  }
  static double real_attr(tag_t tag, const char* title) {
    nx_attr_info info;
    int found = 0;
    if (UF_ATTR_get_user_attribute(tag, title, UF_ATTR_NOT_ARRAY, &info, &found) != 0 || !found)
      return -999.0;
    UF_ATTR_free_user_attribute_info_strings(&info);
    // The number is held in the info structure itself and stays valid after its strings are freed.
    // The value -999 stands for a missing title or a failed call.
    return info.real;
  }
};

TEST_F(assorted_3d, text_plane_csys_and_projected_polyline) {
  // Plane axes X = (1, 0, 0), Y = (0, 0, 1), Z = (0, -1, 0) at 10 along Z.
  const double y[3] = {0, 0, 1}, z[3] = {0, -1, 0};
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, y, z, 10.0);
  d.graphic(0, 3, 0, 0, 0, 0)->dim_graphics.dim_pcurve = kCurve;
  // The curve's origin has y = -10, which puts every point in the text plane at 10 along Z. Its
  // second point (1, 0, 1) becomes (2, -10, 3) in the model and (2, 3) in the plane.
  block.put(kCurve, 90, GCO_PCURVE,
            polyline({{0, 0, 0}, {1, 0, 1}, {2, 0, 3}, {3, 0, 2}, {4, 0, 4}}, 1, {1, -10, 2}));
  put(d);
  tag_t before = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&before), 0);
  // Counted before the write, so that the equal count at the end shows the temporary csys was
  // deleted and not saved with the part.
  const size_t systems = prt_payloads(records(), "CSYS").size();  // the part's own
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  // The csys was the WCS while the object was made, then given back and removed.
  const std::vector<std::string> sets = args_of("UF_CSYS_set_wcs");
  ASSERT_EQ(sets.size(), 2u);
  tag_t after = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&after), 0);
  EXPECT_EQ(after, before);
  const std::vector<std::string> made = args_of("UF_CSYS_create_csys");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(made[0].find("0,-10,0,"), std::string::npos) << made[0];
  const ap_object o = saved();
  ASSERT_EQ(o.nlines(), 1);
  EXPECT_EQ(o.segments(0), 4);
  // Point p + origin projects to (p.x + 1, p.z + 2).
  expect_near(o.line_reals(), {1, 2, 2, 3, 2, 3, 3, 5, 3, 5, 4, 4, 4, 4, 5, 6});
  EXPECT_EQ(prt_payloads(records(), "CSYS").size(), systems);
}

TEST_F(assorted_3d, cubic_pcurve_is_reported_and_conic_arc_turned_into_the_plane) {
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 3, 0, 0, 0, 0)->dim_graphics.dim_pcurve = kCurve;
  block.put(kCurve, 90, GCO_PCURVE, polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 3));
  // An arc whose local axes are turned 90 degrees about Z, centre (2, 0, 0) locally.
  const double orient[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const double vertex[3] = {2, 0, 0};
  // The local centre (2, 0, 0) has to go through the orientation before it is written. The rows
  // (0, -1, 0) and (1, 0, 0) give x = 0 and y = 2.
  block.put(kFsol, 110, GCO_CONIC, create_conic(200, vertex, 1.5, 0.0, 1.0, orient));
  d.graphic(0, 2, 0, 0, 0, 0)->dim_graphics.dim_conic = kFsol;
  put(d);
  tag_t tag = 0;
  // An unsupported curve does not fail the write. It is logged, the status becomes 1, and the
  // remaining graphics, here the arc, still go into the object.
  ASSERT_EQ(write(&tag), 0);
  EXPECT_TRUE(logged("Error - Graphics pcurve deg > 1 not supported, dimension 7"));
  EXPECT_EQ(run_status.write_status, 1);
  const ap_object o = saved();
  EXPECT_EQ(o.nlines(), 0);
  ASSERT_EQ(o.narcs(), 1);
  // Centre orient * vertex = (0, 2, 0); the turn atan2(c1.X, c0.X) = atan2(-1, 0).
  expect_near(o.arc(0), {0, 2, 1.5, -kPi / 2, 1.0 - kPi / 2});
}

TEST_F(assorted_3d, without_texts_curves_lie_in_the_world_xy_plane) {
  dimtext::dim d;
  d.d->appearance = appearance();
  d.graphic(0, 3, 0, 0, 0, 0)->dim_graphics.dim_pcurve = kCurve;
  // With no text there is no plane to project into, so x and y are taken as they are and the z
  // values 7 and -2 are dropped. No csys is made and the WCS is left alone.
  block.put(kCurve, 90, GCO_PCURVE, polyline({{1, 2, 7}, {3, 4, -2}}, 1));
  put(d);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_FALSE(called("UF_CSYS_create_csys"));
  EXPECT_FALSE(called("UF_CSYS_set_wcs"));
  const ap_object o = saved();
  ASSERT_EQ(o.nlines(), 1);
  expect_near(o.line_reals(), {1, 2, 3, 4});
}

TEST_F(assorted_3d, model_arrowheads_and_the_reversed_triangle) {
  struct row {
    int type, sub_type, nx;
  } rows[] = {{0, 0, 6}, {1, 0, 1}, {1, 1, 2}, {5, 0, 1}, {5, 1, 2}, {2, 0, 3}, {6, 0, 3},
              {7, 0, 3}, {3, 0, 4}, {4, 0, 5}, {8, 0, 0}};
  // The sub-type makes a difference for types 1 and 5, where 0 gives 1 and 1 gives 2. Type 8 gives
  // 0.
  for (const row& r : rows) EXPECT_EQ(model_arrow_type(r.type, r.sub_type), r.nx) << r.type;

  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 0, 3, 4, 5, 6);  // drawn by the triangle
  d.graphic(0, 0, 0, 0, 9, 0);
  // The first symbol names graphic 0 as its drawing, so that graphic must not come out as a line
  // as well. Of the two graphics one line is left. The second symbol names none.
  add_symbols(d.d, {symbol(5, 0, 3, 4, 30.0, 2.0, {0}), symbol(1, 0, 9, 0, 200.0, 0.0, {})});
  put(d);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  const ap_object o = saved();
  ASSERT_EQ(o.narrows(), 2);
  EXPECT_EQ(o.arrow_type(0), 1);
  const double a = 210.0 * kPi / 180.0;
  // The triangle is turned by 180 degrees and moved by its length along its old direction. From
  // (3, 4) at 30 degrees with length 2 it goes to about (4.732, 5) at 210 degrees.
  expect_near(o.arrow(0), {3 - 2 * std::cos(a), 4 - 2 * std::sin(a), a});
  // Without that reversal the position is kept and the angle is just converted, 200 degrees to
  // about 3.491.
  expect_near(o.arrow(1), {9, 0, 200.0 * kPi / 180.0});
  ASSERT_EQ(o.nlines(), 1);
  expect_near(o.line_reals(), {0, 0, 9, 0});
}

TEST_F(assorted_3d, fsol_becomes_edge_lines_in_place_with_symbols_following) {
  dimtext::dim d;
  plane_text(d, kX, kY, kZ, 0.0);
  gco::graphics* first = d.graphic(1, 0, 10, 10, 20, 10);
  // The style is set on the first graphic and not on the fsol graphic, because the new edge lines
  // are expected to take it from there.
  first->colour = 4;
  first->line_font = 2;
  first->line_width = 0.35;
  d.graphic(2, 0, 0, 0, 0, 0)->visible = 'n';  // dropped
  gco::graphics* f = d.graphic(-1, 4, 0, 0, 0, 0);
  f->dim_graphics.dim_fsol = kFsol;
  d.graphic(0, 0, 30, 30, 40, 40);
  add_symbols(d.d, {symbol(1, 0, 0, 0, 0, 0, {3, 1, 2})});
  block.put(kFsol, 110, GCO_FSOL, two_triangles());
  put(d);
  ASSERT_EQ(fsol_graphics_to_lines(&block.b, block.b.count, kDim), 0);
  // Four graphics become eight: the first stays at 0, the hidden one goes, the fsol at 2 turns
  // into six edges at 1 to 6, and the last moves from 3 to 7.
  ASSERT_EQ(d.d->ngraphics, 8);
  // Within each facet the first two edges have type 12 and the closing one type 11.
  const int types[8] = {1, 12, 12, 11, 12, 12, 11, 0};
  // The closing edge runs from the loop's first point to its last, not back to the first. The
  // diagonal from (0, 0) to (4, 3) belongs to both triangles and appears twice, since shared edges
  // are not merged.
  const double ends[6][4] = {{0, 0, 4, 0}, {4, 0, 4, 3}, {0, 0, 4, 3},
                             {0, 0, 4, 3}, {4, 3, 0, 3}, {0, 0, 0, 3}};
  for (int i = 0; i < 8; ++i) {
    const gco::graphics* g = d.d->graphics[i];
    EXPECT_EQ(g->type, types[i]) << i;
    EXPECT_EQ(g->sub_type, 0);
    EXPECT_EQ(g->visible, 'y');
    // The first and last entries are the graphics that were kept, so the edge table and the
    // inherited style do not apply to them.
    if (i < 1 || i > 6) continue;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    expect_near({l.start.x, l.start.y, l.end.x, l.end.y},
                {ends[i - 1][0], ends[i - 1][1], ends[i - 1][2], ends[i - 1][3]});
    EXPECT_EQ(g->colour, 4);
    EXPECT_EQ(g->line_font, 2);
    EXPECT_DOUBLE_EQ(g->line_width, 0.35);
  }
  // Old 3 (the last line) is now 7; the dropped and the replaced graphic refer to none.
  const gco::dim2_symbol* s = d.d->term_symbols[0];
  EXPECT_EQ(s->graphics[0], 7);
  EXPECT_EQ(s->graphics[1], -1);
  EXPECT_EQ(s->graphics[2], -1);

  // Nothing to do: no fsol (0), or no texts (-1).
  EXPECT_EQ(fsol_graphics_to_lines(&block.b, block.b.count, kDim), 0);
  dimtext::dim bare;
  bare.graphic(-1, 4, 0, 0, 0, 0)->dim_graphics.dim_fsol = kFsol;
  // This second dimension needs a slot of its own, because kDim still holds the first one.
  block.put(12, 120, GCO_DIMENSION2, bare.d);
  EXPECT_EQ(fsol_graphics_to_lines(&block.b, block.b.count, 12), -1);
  EXPECT_EQ(bare.d->ngraphics, 1);
  // TearDown clears the record of kDim alone, so this one has to be detached here, before bare
  // goes out of scope.
  block.b.slots[12].record = nullptr;
}

TEST_F(assorted_3d, without_appearance_a_drafting_aid_and_fsol_noticed_once) {
  dimtext::dim d;
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  d.graphic(0, 2, 0, 0, 0, 0)->dim_graphics.dim_conic = -1;  // not a circular arc
  put(d);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_TRUE(called("UF_DRF_create_assortpart_aid"));
  EXPECT_FALSE(called("UF_DRF_create_assortpart_dim"));
  EXPECT_EQ(saved().kind, 16);
  // The second write repeats the same unsupported graphic, to show that the notice is not given
  // again.
  ASSERT_EQ(write(&tag), 0);
  const std::string all = log();
  const std::string line = "INFO : Filled Polyline PMI via Fsol NOT supported";
  // The first and last match are the same when the line occurs once. They are also equal when it
  // is absent, which is why the next check is needed.
  EXPECT_EQ(all.find(line), all.rfind(line));
  EXPECT_NE(all.find(line), std::string::npos);
}

TEST_F(assorted_3d, basic_value_loses_its_frames_only_with_a_basic_tol_graphic) {
  for (bool basic_graphic : {true, false}) {
    dimtext::dim d;
    d.d->appearance = appearance(9);
    // The text type, the frame and tolerance type 9 are the same in both passes. The graphic of
    // type 8 is the one difference, so it alone decides whether the frame goes.
    gco::Gco_char_block2* t = plane_text(d, kX, kY, kZ, 0.0);
    t->text_type = 1;
    t->stxt[0]->frame = dimtext::frame(1);
    d.graphic(basic_graphic ? 8 : 0, 0, 0, 0, 5, 0);
    block.put(kDim, 70, GCO_DIMENSION2, d.d);
    tag_t tag = 0;
    ASSERT_EQ(write(&tag), 0);
    // The frame is removed from the source record itself, not from a copy, so each pass builds a
    // fresh dimension.
    EXPECT_EQ(t->stxt[0]->frame == nullptr, basic_graphic);
    release_slot();
  }
}

TEST_F(assorted_3d, naming_attributes_and_datum_entities) {
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  d.d->ndatum = 2;
  d.d->datum = new gco::dim_datum*[2];
  // The first field is the entity number written as "#17". The second datum has 0 there and gets
  // no attribute. The numbered title follows from there being two datums; a single one is written
  // without a number.
  d.d->datum[0] = new gco::dim_datum{17, 0, 9, 0};
  d.d->datum[1] = new gco::dim_datum{0, 0, 8, 0};
  put(d);
  // The attributes hang on the slot, not on the dimension record, so put has to come first.
  add_text_attribute_u(&block.b, kDim, 30101, "name", "Dim-A");
  add_int_attribute_u(&block.b, kDim, 30201, "marking", 1);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_EQ(string_attr(tag, "annotation_name"), "Dim-A");
  EXPECT_TRUE(logged("     : Added annotation name Dim-A"));
  EXPECT_EQ(string_attr(tag, "annotation_user_name"), "<none>");
  EXPECT_EQ(string_attr(tag, "Associated_step_entity_name_1"), "#17");
  EXPECT_EQ(string_attr(tag, "Associated_step_entity_name_2"), "<none>");
  EXPECT_EQ(string_attr(tag, "Associated_entity_type"), "FACE");
}

TEST_F(assorted_3d, user_name_with_one_datum_names_it_unnumbered) {
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  d.d->ndatum = 1;
  d.d->datum = new gco::dim_datum*[1];
  d.d->datum[0] = new gco::dim_datum{5, 0, 3, 0};
  put(d);
  add_text_attribute_u(&block.b, kDim, 30102, "user", "Hole-1");
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_EQ(string_attr(tag, "annotation_user_name"), "Hole-1");
  EXPECT_EQ(string_attr(tag, "Associated_step_entity_name"), "#5");
  EXPECT_EQ(string_attr(tag, "Associated_entity_type"), "<none>");  // only with 30201
}

TEST_F(assorted_3d, view_independent_only_in_model_space) {
  for (int drawing : {-1, 2}) {
    dimtext::dim d;
    d.d->appearance = appearance();
    plane_text(d, kX, kY, kZ, 0.0);
    d.graphic(0, 0, 0, 0, 1, 0);
    block.put(kDim, 70, GCO_DIMENSION2, d.d);
    // The call record is cleared in each pass. Otherwise the view call from the model space pass
    // would still be found in the drawing pass.
    nxk_clear_calls();
    tag_t tag = 0;
    ASSERT_EQ(write(&tag, drawing), 0);
    EXPECT_EQ(called("uc6401"), drawing < 0);
    release_slot();
  }
}

TEST_F(assorted_3d, failure_after_the_plane_gives_the_wcs_back_and_leaves_no_csys) {
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 5.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  put(d);
  tag_t before = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&before), 0);
  const size_t systems = prt_payloads(records(), "CSYS").size();  // the part's own
  // Makes the creation call fail at a point where the text plane's csys already exists and is the
  // WCS, so the error path has both to undo.
  ASSERT_EQ(nxk_fault("UF_DRF_create_assortpart_dim", 1, 990008, 0), 0);
  // A nonzero start value shows that the failing write itself resets the tag to 0.
  tag_t tag = 7;
  EXPECT_EQ(write(&tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Error creating non-associative UG dimension "));
  EXPECT_TRUE(logged("DEBG : End create_3d_non_associative_dimension2_ug [-1]"));
  EXPECT_EQ(run_status.write_status, 1);
  tag_t after = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&after), 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(prt_payloads(records(), "CSYS").size(), systems);
  EXPECT_TRUE(called("UF_OBJ_delete_object"));
}

TEST_F(assorted_3d, extent_points_in_the_text_plane) {
  env("QV_PLOT_DIM_EXTENT_PTS", "1");
  const double y[3] = {0, 0, 1}, z[3] = {0, -1, 0};
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, y, z, 4.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  put(d);
  // Four corners as (x, y) pairs in the text plane. The third, (2, 1), gives 2 X + 1 Y + 4 Z = (2,
  // 0, 0) + (0, 0, 1) + (0, -4, 0) = (2, -4, 1).
  const double corners[8] = {0, 0, 2, 0, 2, 1, 0, 1};
  add_double_attribute_u(&block.b, kDim, 444445, "QV_ATTR_DIM_EXTENTS", 8, corners);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_TRUE(logged("INFO : Dim extent points"));
  const std::vector<std::string> points = args_of("UF_CURVE_create_point");
  ASSERT_EQ(points.size(), 4u);
  // (x, y) in the plane at 4 along Z: x X + y Y + 4 Z.
  EXPECT_EQ(points[2].rfind("2,-4,1", 0), 0u) << points[2];
}

// A width file of one row for every code: advance 1, gap 0.2, growth 0.1.
struct step_widths : assorted_3d {
  void SetUp() override {
    assorted_3d::SetUp();
    FILE* f = std::fopen(path("wfont.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0 1.0 0.2 0.1\n", f);
    std::fclose(f);
    // The widths are looked up in this directory under the sub-text's font name, so the name set
    // in sub() has to match the file name without its ending.
    env("QV_TFONT_DIR", dir().c_str());
  }
  static gco::stxt* sub(dimtext::dim& d) {
    gco::stxt* s = dimtext::stxt("ABC");
    s->params.width = 2.0;
    s->params.inter_char_spacing = 1.2;
    std::snprintf(s->params.font_name, sizeof s->params.font_name, "wfont");
    d.add(dimtext::block({s}));
    return s;
  }
};

TEST_F(step_widths, widths_and_spacings_in_the_three_forms) {
  // n 3, w 2, s 1.2: T = 6.8; A = 3 * 2 - 0.2 = 5.8; B = 3 * 0.4 - 0.4 = 0.8; r = 1.25.
  struct row {
    const char* fix;
    double width, spacing;
  } rows[] = {
      // g = 1.2 / 1.333 * 2 / 0.8 lies in (1, 2.5), g r above 2.5: f = T / (A + B 2.5 / g).
      {nullptr, 2.0 * 6.8 / (5.8 + 0.8 * 2.5 / (1.2 / 1.333 * 2.0 / 0.8)), 2.5 * 1.333},
      // g = 2: g r = 2.5, so f = T / (A + B 2.5 / 2) = 1 and g 2.5.
      {"ON", 2.0, 1.25},
      // k = T / (A + B); w k; r = 1; g = k.
      {"STEP", 2.0 * 6.8 / 6.6, 1.0 + 0.1 * 6.8 / 6.6},
  };
  for (const row& r : rows) {
    env("QV_UG_STEP_GAP_FIX", r.fix);
    // The adjustment changes the parameters in place, so each form starts from a new dimension
    // with width 2 and spacing 1.2.
    dimtext::dim d;
    gco::stxt* s = sub(d);
    adjust_step_char_width(d.d);
    EXPECT_NEAR(s->params.width, r.width, 1e-9) << (r.fix ? r.fix : "unset");
    EXPECT_NEAR(s->params.inter_char_spacing, r.spacing, 1e-9) << (r.fix ? r.fix : "unset");
  }
}

TEST_F(step_widths, the_writer_adjusts_an_entity_once) {
  env("QV_ADJUST_STEP_CHAR_WIDTH", "1");
  env("QV_UG_STEP_GAP_FIX", "STEP");
  dimtext::dim d;
  d.d->appearance = appearance();
  gco::stxt* s = sub(d);
  // sub() does not set any axes, so the identity is filled in here to give the writer a text
  // plane.
  d.d->text[0]->orient[0][0] = d.d->text[0]->orient[1][1] = d.d->text[0]->orient[2][2] = 1.0;
  d.graphic(0, 0, 0, 0, 1, 0);
  put(d);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  const double once = s->params.width;
  EXPECT_NEAR(once, 2.0 * 6.8 / 6.6, 1e-9);
  int index = -1;
  // The first write leaves this attribute on the entity as a mark. The second write finds it and
  // leaves the width alone; otherwise the factor would be applied twice.
  EXPECT_EQ(find_attr_by_code(&block.b, kDim, 5430101, &index), 0);
  ASSERT_EQ(write(&tag), 0);
  EXPECT_DOUBLE_EQ(s->params.width, once);
}

TEST_F(assorted_3d, colours_of_the_session_and_of_rendered_records) {
  // Line colour from the value text's frame, text colour from its first sub-text.
  dimtext::dim d;
  gco::Gco_char_block2* t = plane_text(d, kX, kY, kZ, 0.0);
  t->text_type = 1;
  t->stxt[0]->params.colour = 0xFF0000 + 200;  // packed values reach NX's closest colour
  t->stxt[0]->frame = dimtext::frame(1);
  t->stxt[0]->frame->colour = 0x00FF00 + 300;
  put(d);
  set_assorted_dim_colours_ug(&block.b, kDim);
  ug_drf_pref_arrays p;
  ASSERT_EQ(ask_drf_preferences_seam(0, &p), 0);
  int line = 0, text = 0;
  // The expected indices come from the same mapping the code uses, so the test does not depend on
  // which palette entry is closest.
  map_colour_ug(100, 0x00FF00 + 300, &line);
  map_colour_ug(100, 0xFF0000 + 200, &text);
  EXPECT_EQ(p.mpi[79], line);
  EXPECT_EQ(p.mpi[88], text);

  // A rendered record without COLOUR takes its first graphic's; the session is untouched.
  dimtext::dim r;
  r.d->sub_type = 99;
  r.graphic(0, 0, 0, 0, 1, 0)->colour = 5;
  block.put(12, 120, GCO_DIMENSION2, r.d);
  set_assorted_dim_colours_ug(&block.b, 12);
  int32_t sys = 0, num = 0;
  ASSERT_EQ(get_colour_attr(&block.b, 12, &sys, &num), 0);
  EXPECT_EQ(sys, 100);
  EXPECT_EQ(num, 5);
  block.b.slots[12].record = nullptr;
}

// --- read-back and attribute transfer ---

double g_new_length = 0.0;
// The read-back: one line of g_new_length in a text frame of identity.
int fake_read_back(tag_t, int subtype, gco_block* b) {
  if (subtype != 7) return 5;
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 16;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1.0;
  append_dim2_text(d, t);
  d->ngraphics = 1;
  d->graphics = new gco::graphics*[1];
  d->graphics[0] = new gco::graphics;
  d->graphics[0]->type = 0;
  // One horizontal line makes the total graphics length equal to g_new_length, so a test sets the
  // measured length directly.
  d->graphics[0]->dim_graphics.dim_line = {{0, 0}, {g_new_length, 0}};
  b->slots[0].record = d;
  return 0;
}

TEST_F(assorted_3d, validation_compares_lengths_to_a_thousandth) {
  rd_drafting_aid2_seam = fake_read_back;
  const double cog[3] = {1, 2, 3};
  struct row {
    double source, made;
    bool error;
  } rows[] = {{100.0, 100.05, false}, {100.0, 100.2, true}, {0.0, 0.0, false}};
  for (const row& r : rows) {
    // The log keeps growing over the passes, so just the part added by this pass is searched.
    const size_t from = log().size();
    g_new_length = r.made;
    // A length difference is reported in the log alone. The call still returns 0 and the write
    // status stays 0.
    EXPECT_EQ(validate_pmi_graphics_ug(1000000001, r.source, cog), 0);
    const std::string out = log().substr(from);
    auto has = [&](const std::string& t) { return out.find(t) != std::string::npos; };
    EXPECT_TRUE(has("PMI Validation Properties"));
    EXPECT_EQ(has("ERROR: Original PMI graphics length differs from newly created"), r.error);
    if (r.error) {
      EXPECT_TRUE(has("     : PMI graphics length, Original (100.000000), New (100.200000)"));
    } else {
      EXPECT_TRUE(has("INFO : PMI total graphics length"));
    }
    EXPECT_TRUE(has("INFO : Original (1.000000 2.000000 3.000000)"));
    EXPECT_EQ(run_status.write_status, 0);
  }
}

TEST_F(assorted_3d, unreadable_object_gives_both_error_lines) {
  const double cog[3] = {0, 0, 0};
  // The read-back hook is left as it was, so the real reader meets a tag it cannot use. The
  // failure is returned and the comparison is given up before its heading is logged.
  EXPECT_NE(validate_pmi_graphics_ug(1000000005, 10.0, cog), 0);
  EXPECT_TRUE(logged("ERROR : RD_drafting_aid2_UG - tag 1000000005 is not a drafting aid"));
  EXPECT_TRUE(logged("ERROR: reading created PMI ent (1000000005)"));
  EXPECT_TRUE(logged("     : Unable to compare PMI graphics"));
  EXPECT_FALSE(logged("PMI Validation Properties"));
}

TEST_F(assorted_3d, pmi_attributes_copied_cog_by_axis) {
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  put(d);
  const double cog[3] = {1, 2, 3};
  add_double_attribute_u(&block.b, kDim, ATTR_CODE_PMI_POLYLINE_COG, "PMI_POLYLINE_COG", 3, cog);
  tag_t tag = 0;
  // A plain point is enough as the target, because the copy just needs an object that can carry
  // attributes.
  ASSERT_EQ(UF_CURVE_create_point(cog, &tag), 0);
  // The one attribute with three values becomes three real attributes, one for each axis.
  EXPECT_EQ(copy_pmi_polyline_attrs_ug(&block.b, kDim, &tag), 3);
  EXPECT_DOUBLE_EQ(real_attr(tag, "PMI_POLYLINE_COG_X"), 1.0);
  EXPECT_DOUBLE_EQ(real_attr(tag, "PMI_POLYLINE_COG_Y"), 2.0);
  EXPECT_DOUBLE_EQ(real_attr(tag, "PMI_POLYLINE_COG_Z"), 3.0);
}

TEST_F(assorted_3d, unicode_alone_is_copied_without_validation) {
  write_options.pmi_attr = 1;
  // The working read-back is put in place so that a validation, if it ran, would log its heading.
  // The missing heading then shows that none was started, not that one failed early.
  rd_drafting_aid2_seam = fake_read_back;
  dimtext::dim d;
  d.d->appearance = appearance();
  plane_text(d, kX, kY, kZ, 0.0);
  d.graphic(0, 0, 0, 0, 1, 0);
  put(d);
  add_text_attribute_u(&block.b, kDim, ATTR_CODE_PMI_POLYLINE_UNICODE, "PMI_POLYLINE_UNICODE", "A1");
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_FALSE(logged("PMI Validation Properties"));
  EXPECT_EQ(string_attr(tag, "PMI_POLYLINE_UNICODE"), "A1");
}


}  // namespace
