// GCO file -> the built dresk -> NX part -> the built quillon -> GCO file, on closed-form
// entities made here: what dresk writes, quillon reads back as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/conic.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/espace.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "geometry/curves/bspline_eval.h"
#include "support/fixtures.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::any_line_contains;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

constexpr double kPi = std::numbers::pi;

// A block the test owns, freed at the end whatever QV_DONT_FREE_BLOCK says.
struct owned_block {
  gco_block b;
  ~owned_block() { free_gco_block(&b); }
};

struct trip {
  scratch_dir tmp;
  owned_block out;
  std::vector<std::string> dresk_log, quillon_log;
  int form = 0;                                  // of the GCO file dresk reads: 1 text
  std::function<void(const std::string&)> edit;  // of that file before dresk reads it
};

// Writes `in` as a GCO file, runs dresk on it, then quillon on the part; reads quillon's
// GCO file into t->out. Failures are test failures, with the run logs.
void round_trip(gco_block* in, trip* t, const std::vector<std::string>& quillon_words = {},
                double file_units = 1.0) {
  const double saved_units = run_options.units_factor;
  run_options.units_factor = file_units;  // the file's units: the run's unit factor
  ASSERT_EQ(write_gco_file(t->tmp.file("in.gco").c_str(), t->form, in->slots, in->count), 0);
  run_options.units_factor = saved_units;
  if (t->edit) t->edit(t->tmp.file("in.gco"));
  const std::vector<std::string> env = testsupport::scratch_environment(t->tmp.path);
  const testsupport::program_run d = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/dresk", {t->tmp.file("in.gco"), t->tmp.file("part"), "confirm", "1"}, env,
      t->tmp.path);
  t->dresk_log = read_lines(t->tmp.file("qvcprogressa5.log"));
  const std::string dlog = read_file(t->tmp.file("qvcprogressa5.log"));
  ASSERT_EQ(d.exit_code, 0) << dlog;
  ASSERT_FALSE(t->dresk_log.empty());
  EXPECT_EQ(t->dresk_log.back(), "GCO->NX returning completion code 0");
  EXPECT_TRUE(any_line_contains(t->dresk_log, "* Siemens NX(2506) file successfully created *")) << dlog;
  EXPECT_FALSE(any_line_contains(t->dresk_log, "Error in NX write on gco id")) << dlog;
  // NX has a model reference set name by default.
  EXPECT_FALSE(any_line_contains(t->dresk_log, "UF_get_customer_default")) << dlog;
  EXPECT_EQ(read_lines(t->tmp.file("qv_confirm1")), std::vector<std::string>{"0," + t->tmp.file("part")});
  std::vector<std::string> args = {t->tmp.file("part.prt"), t->tmp.file("out.gco"), "confirm", "2"};
  args.insert(args.end(), quillon_words.begin(), quillon_words.end());
  const testsupport::program_run q =
      testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon", args, env, t->tmp.path);
  t->quillon_log = read_lines(t->tmp.file("qvcprogress5a.log"));
  const std::string qlog = read_file(t->tmp.file("qvcprogress5a.log"));
  ASSERT_EQ(q.exit_code, 0) << qlog;
  ASSERT_FALSE(t->quillon_log.empty());
  EXPECT_EQ(t->quillon_log.back(), "NX->VWR returning completion code 0");
  EXPECT_EQ(read_lines(t->tmp.file("qv_confirm2")),
            std::vector<std::string>{"0," + t->tmp.file("out.gco")});
  ASSERT_GT(read_gco_file(t->tmp.file("out.gco").c_str(), &t->out.b), 0) << qlog;
}

// Both run logs, for failure messages.
std::string logs(const trip& t) {
  std::string all = "--- dresk\n";
  for (const std::string& l : t.dresk_log) all += l + "\n";
  all += "--- quillon\n";
  for (const std::string& l : t.quillon_log) all += l + "\n";
  return all;
}

// The live slots of a type, in block order.
std::vector<gco_slot*> of_type(gco_block& b, int type) {
  std::vector<gco_slot*> v;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].header->type == type && b.slots[i].record) v.push_back(&b.slots[i]);
  return v;
}

template <class T>
T* rec(gco_slot* s) {
  return static_cast<T*>(s->record);
}

void expect_near_rel(double got, double want, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), 1e-12 * std::max(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// A frame turned 30 degrees about z, then moved: the conics do not sit in the world axes.
const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
const double kTurned[9] = {c30, -s30, 0, s30, c30, 0, 0, 0, 1};

struct conic_case {
  const char* name;
  int mode;
  double theta, hmajor, hminor, start, end;
};

// Arcs, ellipses, parabolas and hyperbolas, with angles that need no wrapping and angles
// that the read brings into 0..2 pi.
const conic_case kConics[] = {
    {"arc", 200, 0.0, 5.0, 0.0, 0.25, 2.5},
    {"full circle", 200, 0.0, 2.0, 0.0, 0.0, 2 * kPi},
    {"arc across zero", 200, 0.0, 4.0, 0.0, -0.5, 1.0},
    {"ellipse", 204, 0.4, 8.0, 3.0, 0.5, 4.0},
    {"parabola", 208, 0.3, 2.5, 0.0, -1.5, 2.0},
    {"hyperbola", 206, 0.2, 3.0, 1.5, -0.8, 0.6},
};

// Every slot of `in` keeps its place in the output block's list of its type.
TEST(QuillonRoundTrip, PointsLinesAndConicsFieldByField) {
  owned_block in;
  const double pts[3][3] = {{1.5, -2.25, 3.0}, {0.1, 0.2, 0.3}, {-7.0, 1e-3, 12345.678}};
  for (int k = 0; k < 3; ++k) fixtures::add_entity(&in.b, GCO_POINT, 'n', create_point(101, pts[k]), 500 + 7 * k);
  const double line[6] = {0.5, 1.0, -2.0, 10.25, -3.5, 7.0};
  fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 600);
  const double vertex[3] = {3.0, -4.0, 1.25};
  int id = 700;
  for (const conic_case& c : kConics) {
    const double* orient = c.mode == 200 && c.hmajor == 2.0 ? kIdentity : kTurned;
    gco::conic* r = c.mode == 200   ? create_conic(200, vertex, c.hmajor, c.start, c.end, orient)
                    : c.mode == 208 ? create_conic(208, vertex, c.theta, c.hmajor, c.start, c.end, orient)
                                    : create_conic(c.mode, vertex, c.theta, c.hmajor, c.hminor, c.start, c.end, orient);
    ASSERT_NE(r, nullptr) << c.name;
    fixtures::add_entity(&in.b, GCO_CONIC, 'n', r, id += 3);
  }
  trip t;
  round_trip(&in.b, &t);
  std::vector<gco_slot*> points = of_type(t.out.b, GCO_POINT);
  ASSERT_EQ(points.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rec<gco::point>(points[k])->x, pts[k][0]) << k;
    EXPECT_EQ(rec<gco::point>(points[k])->y, pts[k][1]) << k;
    EXPECT_EQ(rec<gco::point>(points[k])->z, pts[k][2]) << k;
  }
  std::vector<gco_slot*> strings = of_type(t.out.b, GCO_STRING);
  ASSERT_EQ(strings.size(), 1u);
  const gco::string* s = rec<gco::string>(strings[0]);
  ASSERT_EQ(s->nsections, 1);
  ASSERT_EQ(s->sections[0].npoints, 2);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s->sections[0].points[k], line[k]) << k;
  std::vector<gco_slot*> conics = of_type(t.out.b, GCO_CONIC);
  ASSERT_EQ(conics.size(), std::size(kConics));
  int k = 0;
  for (const conic_case& c : kConics) {
    const gco::conic* want = rec<gco::conic>(&in.b.slots[3 + 1 + k]);
    const gco::conic* got = rec<gco::conic>(conics[k++]);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(got->type, want->type);
    for (int i = 0; i < 3; ++i) expect_near_rel(got->vertex[i], want->vertex[i], "vertex");
    expect_near_rel(got->hmajor, want->hmajor, "hmajor");
    expect_near_rel(got->hminor, want->hminor, "hminor");
    if (want->type != 'a') expect_near_rel(got->theta, want->theta, "theta");
    EXPECT_LT(got->start_angle, got->end_angle);
    if (want->type == 'a' || want->type == 'e') {
      // The start within the first turn, the end after it by at most a turn, the same span.
      EXPECT_GE(got->start_angle, 0.0);
      EXPECT_LT(got->start_angle, 2 * kPi);
      EXPECT_LE(got->end_angle - got->start_angle, 2 * kPi + 1e-12);
      const double shift = std::round((want->start_angle - got->start_angle) / (2 * kPi)) * 2 * kPi;
      expect_near_rel(got->start_angle + shift, want->start_angle, "start");
      expect_near_rel(got->end_angle + shift, want->end_angle, "end");
    } else {
      // Parameters of the open conics, not angles: kept.
      expect_near_rel(got->start_angle, want->start_angle, "start");
      expect_near_rel(got->end_angle, want->end_angle, "end");
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) expect_near_rel(got->orient[i][j], want->orient[i][j], "orient");
  }
}

// A rational B-surface of degrees 2 x 1 on 4 x 3 poles about an origin, its knots on
// 2..6 and -1..3; a rational cubic spline on 10..20; a plane.
struct shapes {
  int surface = 0, spline = 0, plane = 0, axis = 0, csys = 0;
};

const double kUKnots[5] = {2, 2, 3.5, 6, 6}, kVKnots[3] = {-1, 0.5, 3};
const double kSurfaceOrigin[3] = {100, -50, 25};
const double kSplineKnots[7] = {10, 10, 10, 13, 20, 20, 20};
const double kSplineOrigin[3] = {0.5, 0.25, -1};
const double kPlaneOrg[3] = {2, 1, 1};

shapes add_shapes(gco_block* b) {
  shapes ids;
  double poles[3 * 4 * 4];
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      double* p = poles + 4 * (4 * row + col);
      p[0] = 3.0 * col;
      p[1] = 5.0 * row;
      p[2] = 0.5 * col * row - row;
      p[3] = 1.0 + 0.25 * ((col + row) % 3);
    }
  ids.surface = fixtures::add_entity(
      b, GCO_PSURFACE, 'n',
      create_psurface(802, 2, 1, 4, 3, poles, 0.0, kUKnots, kVKnots, kSurfaceOrigin, 0, 0, 1, 0, 0, 0, 0), 901);
  const double cpts[5 * 4] = {0, 0, 0, 1, 1, 2, 4, 0.5, 2, 6, 2, 2, 8, -2, 1, 1, 15, 3, 3, 1.5};
  const double ext[2] = {10, 20};
  ids.spline = fixtures::add_entity(
      b, GCO_PCURVE, 'n', create_pcurve(702, 3, 5, cpts, kSplineKnots, kSplineOrigin, 0, ext, 0, 1, 0, 0, 0), 903);
  const double u[3] = {2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0};
  const double v[3] = {2 / (3 * std::sqrt(5.0)), 4 / (3 * std::sqrt(5.0)), -5 / (3 * std::sqrt(5.0))};
  ids.plane = fixtures::add_entity(b, GCO_PLANE, 'n', create_plane(2500, 2, 4, 4, -12, kPlaneOrg, u, v), 905);
  return ids;
}

// The datum axis string and the axis system.
void add_axes(gco_block* b, shapes* ids) {
  const double axis[6] = {0, 0, 10, 0, 0, 60};
  ids->axis = fixtures::add_entity(b, GCO_STRING, 'n', create_string({{302, 2, axis}, {304, 0, nullptr}}), 907);
  add_text_attribute_u(b, ids->axis, 10161121, "CSYS_TYPE", "Axis");
  ids->csys = fixtures::add_entity(b, GCO_ESPACE, 'n',
                                   create_espace(1800, "FRAME_A", 1, 2, 3, 1, 1, 1, kTurned), 909);
}

// Points of a pcurve at n parameters spread over its range.
std::vector<double> samples(gco::pcurve* c, int n) {
  std::vector<double> t(n), out(3 * n);
  for (int k = 0; k < n; ++k) t[k] = static_cast<double>(k) / (n - 1);
  EXPECT_EQ(eval_pcurve_points(c, n, t.data(), 1, out.data()), 0);
  return out;
}

TEST(QuillonRoundTrip, SurfacesSplinesPlanesAxesAndFrames) {
  owned_block in;
  shapes ids = add_shapes(&in.b);
  add_axes(&in.b, &ids);
  trip t;
  // Axis systems and datum axes are read only with the axis class of a mask file on.
  testsupport::write_file(t.tmp.file("axes.msk"), "ON ALL\nON AXIS\n");
  round_trip(&in.b, &t, {"mask", t.tmp.file("axes.msk"), "read_datum_axis"});

  std::vector<gco_slot*> surfaces = of_type(t.out.b, GCO_PSURFACE);
  ASSERT_EQ(surfaces.size(), 1u) << logs(t);
  {
    const gco::psurface* want = rec<gco::psurface>(&in.b.slots[ids.surface]);
    const gco::psurface* got = rec<gco::psurface>(surfaces[0]);
    EXPECT_EQ(got->kind, 'n');
    EXPECT_EQ(got->degree_u, 2);
    EXPECT_EQ(got->degree_v, 1);
    ASSERT_EQ(got->ncols, 4);
    ASSERT_EQ(got->nrows, 3);
    // Knots on 0..1, as the write leg maps them.
    for (int k = 0; k < 5; ++k) expect_near_rel(got->uknots[k], (kUKnots[k] - 2) / 4, "u knot");
    for (int k = 0; k < 3; ++k) expect_near_rel(got->vknots[k], (kVKnots[k] + 1) / 4, "v knot");
    // Poles with the origin added, weights as written.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        for (int i = 0; i < 4; ++i) {
          const double w = want->rows[row][4 * col + i] + (i < 3 ? kSurfaceOrigin[i] : 0.0);
          expect_near_rel(got->rows[row][4 * col + i] + (i < 3 ? got->origin[i] : 0.0), w, "pole");
        }
  }

  std::vector<gco_slot*> curves = of_type(t.out.b, GCO_PCURVE);
  ASSERT_EQ(curves.size(), 1u);
  {
    const std::vector<double> want = samples(rec<gco::pcurve>(&in.b.slots[ids.spline]), 101);
    const std::vector<double> got = samples(rec<gco::pcurve>(curves[0]), 101);
    for (size_t k = 0; k < want.size(); ++k)
      EXPECT_LE(std::fabs(got[k] - want[k]), 1e-12 * 20) << "sample " << k / 3;
  }

  std::vector<gco_slot*> planes = of_type(t.out.b, GCO_PLANE);
  ASSERT_EQ(planes.size(), 1u);
  {
    const gco::plane* got = rec<gco::plane>(planes[0]);
    const double len = std::sqrt(got->a * got->a + got->b * got->b + got->c * got->c);
    ASSERT_GT(len, 0.0);
    expect_near_rel(got->a / len, 1.0 / 3, "normal x");
    expect_near_rel(got->b / len, 2.0 / 3, "normal y");
    expect_near_rel(got->c / len, 2.0 / 3, "normal z");
    expect_near_rel(-got->d / len, 2.0, "offset");
    // Its point lies on the plane.
    EXPECT_NEAR((got->org[0] + 2 * got->org[1] + 2 * got->org[2]) / 3, 2.0, 1e-12);
  }

  // The points the datum axis was built from are NX smart points, and the datum csys's origin
  // is part of the csys: neither is read as a point of its own.
  for (gco_slot* p : of_type(t.out.b, GCO_POINT)) {
    const gco::point* q = rec<gco::point>(p);
    EXPECT_FALSE(q->x == 0 && q->y == 0 && (q->z == 10 || q->z == 60)) << "a datum axis end read as a point";
    EXPECT_FALSE(q->x == 1 && q->y == 2 && q->z == 3) << "the frame's origin read as a point";
  }
  std::vector<gco_slot*> strings = of_type(t.out.b, GCO_STRING);
  ASSERT_EQ(strings.size(), 1u) << logs(t);
  {
    const gco::string* got = rec<gco::string>(strings[0]);
    ASSERT_EQ(got->nsections, 1);
    ASSERT_EQ(got->sections[0].npoints, 2);
    const double ends[6] = {0, 0, 10, 0, 0, 60};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got->sections[0].points[k], ends[k]) << k;
    std::string kind;
    const int at = static_cast<int>(strings[0] - t.out.b.slots);
    EXPECT_EQ(get_text_attribute(&t.out.b, at, 10161121, kind), 0);
    EXPECT_EQ(kind, "Axis");
  }

  std::vector<gco_slot*> frames = of_type(t.out.b, GCO_ESPACE);
  ASSERT_EQ(frames.size(), 1u) << logs(t);
  {
    const gco::espace* got = rec<gco::espace>(frames[0]);
    ASSERT_NE(got->name, nullptr);
    EXPECT_STREQ(got->name, "FRAME_A");
    const double origin[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) expect_near_rel(got->origin[i], origin[i], "origin");
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) expect_near_rel(got->matrix[i][j], kTurned[3 * i + j], "matrix");
  }
}

// The slot's attribute of exactly that name, else null.
const attribute* find_attr(gco_slot* s, const char* name) {
  if (!s->attrs) return nullptr;
  for (int k = 0; k < s->attrs->count; ++k)
    if (std::strcmp(s->attrs->items[k].name, name) == 0) return &s->attrs->items[k];
  return nullptr;
}

// The packed RGB of NX palette colour n: a 6 x 6 x 6 cube, red slowest, levels 0, 51 ... 255.
int32_t palette_rgb(int n) {
  const int i = n - 1;
  return (i / 36 * 51) << 16 | ((i / 6) % 6 * 51) << 8 | (i % 6 * 51);
}

// The slot of the output whose TAG is `tag`, else -1.
int slot_tagged(gco_block& b, const std::string& tag) {
  for (int i = 0; i < b.count; ++i) {
    std::string t;
    if (b.slots[i].header && get_tag_attr(&b, i, t) == 0 && t == tag) return i;
  }
  return -1;
}

// Layer, colour, name and user attributes of each entity, and a group of two of them.
TEST(QuillonRoundTrip, LayersColoursNamesAttributesAndGroups) {
  owned_block in;
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  const double line[6] = {0, 0, 0, 10, 0, 0};
  // The group's members are subordinate to it; the second point stands alone.
  const int p1 = fixtures::add_entity(&in.b, GCO_POINT, 'g', create_point(101, a), 41);
  const int p2 = fixtures::add_entity(&in.b, GCO_POINT, 'n', create_point(101, b), 43);
  const int l1 = fixtures::add_entity(&in.b, GCO_STRING, 'g', create_string({{302, 2, line}, {304, 0, nullptr}}), 45);
  in.b.slots[p1].header->layer = 12;
  in.b.slots[p2].header->layer = 200;
  in.b.slots[l1].header->layer = 3;
  add_colour_attr(&in.b, p1, 5, 186);  // NX palette numbers
  add_colour_attr(&in.b, l1, 5, 36);
  add_tag_attr(&in.b, p1, "CORNER_A");
  add_tag_attr(&in.b, p2, "CORNER_B");
  add_tag_attr(&in.b, l1, "EDGE_1");
  add_int_attribute_u(&in.b, p1, 7001, "COUNT", 42);
  attach_double_attr(&in.b, p1, 7002, "MASS_KG", 2.75);
  add_text_attribute_u(&in.b, p1, 7003, "MAKER", "Corvane works");
  const double c[3] = {7, 8, 9};
  const int p3 = fixtures::add_entity(&in.b, GCO_POINT, 'n', create_point(101, c), 49);
  add_tag_attr(&in.b, p3, "CORNER_C");
  add_colour_attr(&in.b, p3, 100, 0x3ACF60);  // RGB (58, 207, 96), on no palette entry
  const int32_t members[2] = {p1, l1};
  const int g = fixtures::add_entity(&in.b, GCO_GROUP, 'n', create_detail(2701, 2, members), 47);
  add_tag_attr(&in.b, g, "PAIR");
  in.b.slots[g].header->layer = 9;
  in.b.slots[g].header->visible = 'n';  // a blanked group
  trip t;
  round_trip(&in.b, &t, {"read_groups", "read_attrs"});

  const int q1 = slot_tagged(t.out.b, "CORNER_A"), q2 = slot_tagged(t.out.b, "CORNER_B");
  const int m1 = slot_tagged(t.out.b, "EDGE_1");
  ASSERT_GE(q1, 0) << logs(t);
  ASSERT_GE(q2, 0);
  ASSERT_GE(m1, 0);
  EXPECT_EQ(of_type(t.out.b, GCO_POINT).size(), 3u);
  EXPECT_EQ(of_type(t.out.b, GCO_STRING).size(), 1u);
  EXPECT_EQ(t.out.b.slots[q1].header->type, GCO_POINT);
  EXPECT_EQ(t.out.b.slots[m1].header->type, GCO_STRING);
  EXPECT_EQ(t.out.b.slots[q1].header->layer, 12);
  EXPECT_EQ(t.out.b.slots[q2].header->layer, 200);
  EXPECT_EQ(t.out.b.slots[m1].header->layer, 3);
  // Colours come back as the palette entry's RGB; the point without one has NX's default.
  const struct {
    int slot;
    int32_t rgb;
  } colours[] = {{q1, palette_rgb(186)}, {m1, palette_rgb(36)}, {q2, palette_rgb(1)}};
  const int q3 = slot_tagged(t.out.b, "CORNER_C");
  int32_t sys3 = 0, rgb3 = 0;
  ASSERT_EQ(get_colour_attr(&t.out.b, q3, &sys3, &rgb3), 0);
  // The off-palette colour takes the nearest entry, (51, 204, 102) = number 63, which the
  // write redefines to the colour itself, so the RGB comes back as written.
  EXPECT_EQ(sys3, 100);
  EXPECT_EQ(rgb3, 0x3ACF60);
  bool on_entry = false;
  for (const std::string& line : read_lines(t.tmp.file("part.prt")))
    on_entry |= line.rfind("O ", 0) == 0 && line.find("\"CORNER_C\"") != std::string::npos &&
                line.find(" col=63 ") != std::string::npos;
  EXPECT_TRUE(on_entry) << read_file(t.tmp.file("part.prt"));
  for (const auto& c : colours) {
    int32_t system = 0, colour = 0;
    ASSERT_EQ(get_colour_attr(&t.out.b, c.slot, &system, &colour), 0) << c.slot;
    EXPECT_EQ(system, 100) << c.slot;
    EXPECT_EQ(colour, c.rgb) << c.slot;
  }
  // User attributes by their names, with their kinds and values.
  gco_slot* s1 = &t.out.b.slots[q1];
  const attribute* n = find_attr(s1, "COUNT");
  ASSERT_NE(n, nullptr) << logs(t);
  EXPECT_EQ(n->kind, 'i');
  EXPECT_EQ(n->values[0].i, 42);
  const attribute* r = find_attr(s1, "MASS_KG");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, 'd');
  EXPECT_EQ(r->values[0].d, 2.75);
  const attribute* x = find_attr(s1, "MAKER");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->kind, 't');
  EXPECT_STREQ(x->values[0].t, "Corvane works");
  EXPECT_EQ(find_attr(&t.out.b.slots[q2], "COUNT"), nullptr);
  // The group and its members, which are subordinate to it.
  std::vector<gco_slot*> groups = of_type(t.out.b, GCO_GROUP);
  ASSERT_EQ(groups.size(), 1u) << logs(t);
  const gco::detail* grp = rec<gco::detail>(groups[0]);
  ASSERT_EQ(grp->num_ents, 2);
  EXPECT_EQ(std::vector<int>(grp->ent_ids, grp->ent_ids + 2), (std::vector<int>{q1, m1}));
  EXPECT_EQ(t.out.b.slots[q1].header->subordinate, 'g');
  EXPECT_EQ(t.out.b.slots[m1].header->subordinate, 'g');
  EXPECT_EQ(t.out.b.slots[q2].header->subordinate, 'n');
  std::string tag;
  EXPECT_EQ(get_tag_attr(&t.out.b, static_cast<int>(groups[0] - t.out.b.slots), tag), 0);
  EXPECT_EQ(tag, "PAIR");
  // Its layer and blank state come back; reading them is no error.
  EXPECT_EQ(groups[0]->header->layer, 9);
  EXPECT_EQ(groups[0]->header->visible, 'n');
  EXPECT_FALSE(any_line_contains(t.quillon_log, "UF_OBJ_ask_display_properties")) << logs(t);
}

// An inch GCO file makes an inch part; quillon reads it in the part's inches and says so in
// its file: lengths, angles, knots and weights as they were.
TEST(QuillonRoundTrip, AnInchPartReadInItsInches) {
  owned_block in;
  const double pt[3] = {1.5, -2.0, 0.125};
  fixtures::add_entity(&in.b, GCO_POINT, 'n', create_point(101, pt), 31);
  const double line[6] = {0, 1, 2, 3, 4, 5};
  fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 33);
  const double centre[3] = {1, 1, 0};
  fixtures::add_entity(&in.b, GCO_CONIC, 'n', create_conic(200, centre, 2.0, 0.5, 2.0, kTurned), 35);
  shapes ids = add_shapes(&in.b);
  add_axes(&in.b, &ids);
  trip t;
  const double saved_units = run_options.units_factor;
  testsupport::write_file(t.tmp.file("axes.msk"), "ON ALL\nON AXIS\n");
  round_trip(&in.b, &t, {"mask", t.tmp.file("axes.msk"), "read_datum_axis"}, 25.4);
  EXPECT_EQ(run_options.units_factor, 25.4);  // the unit factor of quillon's file
  run_options.units_factor = saved_units;
  // Its design record says so too: a reader scaling by it gets every length x 25.4.
  const std::vector<gco_slot*> designs = of_type(t.out.b, GCO_DESIGN);
  ASSERT_EQ(designs.size(), 1u) << logs(t);
  EXPECT_EQ(rec<gco::design>(designs[0])->unit_factor, 25.4);
  const double f = 1.0;
  std::vector<gco_slot*> points = of_type(t.out.b, GCO_POINT);
  ASSERT_EQ(points.size(), 1u) << logs(t);
  expect_near_rel(rec<gco::point>(points[0])->x, pt[0] * f, "x");
  expect_near_rel(rec<gco::point>(points[0])->y, pt[1] * f, "y");
  expect_near_rel(rec<gco::point>(points[0])->z, pt[2] * f, "z");
  // The points the datum axis was built from are NX smart points, not displayed: not read.
  for (gco_slot* p : of_type(t.out.b, GCO_POINT)) {
    const gco::point* q = rec<gco::point>(p);
    EXPECT_FALSE(q->x == 0 && q->y == 0 && (q->z == 10 || q->z == 60)) << "a datum axis end read as a point";
  }
  // The line and the datum axis, each in the part's inches.
  std::vector<gco_slot*> strings = of_type(t.out.b, GCO_STRING);
  ASSERT_EQ(strings.size(), 2u) << logs(t);
  gco_slot* axis = nullptr;
  gco_slot* plain = nullptr;
  for (gco_slot* g : strings) {
    std::string kind;
    (get_text_attribute(&t.out.b, static_cast<int>(g - t.out.b.slots), 10161121, kind) == 0 ? axis : plain) = g;
  }
  ASSERT_TRUE(axis && plain) << logs(t);
  for (int k = 0; k < 6; ++k) expect_near_rel(rec<gco::string>(plain)->sections[0].points[k], line[k] * f, "line");
  const double ends[6] = {0, 0, 10, 0, 0, 60};
  ASSERT_EQ(rec<gco::string>(axis)->sections[0].npoints, 2);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(rec<gco::string>(axis)->sections[0].points[k], ends[k] * f, 1e-12) << k;
  std::vector<gco_slot*> conics = of_type(t.out.b, GCO_CONIC);
  ASSERT_EQ(conics.size(), 1u) << logs(t);
  const gco::conic* c = rec<gco::conic>(conics[0]);
  expect_near_rel(c->hmajor, 2.0 * f, "radius");
  for (int i = 0; i < 3; ++i) expect_near_rel(c->vertex[i], centre[i] * f, "centre");
  expect_near_rel(c->start_angle, 0.5, "start");
  expect_near_rel(c->end_angle, 2.0, "end");
  std::vector<gco_slot*> surfaces = of_type(t.out.b, GCO_PSURFACE);
  ASSERT_EQ(surfaces.size(), 1u) << logs(t);
  {
    const gco::psurface* want = rec<gco::psurface>(&in.b.slots[ids.surface]);
    const gco::psurface* got = rec<gco::psurface>(surfaces[0]);
    for (int k = 0; k < 5; ++k) expect_near_rel(got->uknots[k], (kUKnots[k] - 2) / 4, "u knot");
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) {
        for (int i = 0; i < 3; ++i)
          expect_near_rel(got->rows[row][4 * col + i] + got->origin[i],
                          (want->rows[row][4 * col + i] + kSurfaceOrigin[i]) * f, "pole");
        expect_near_rel(got->rows[row][4 * col + 3], want->rows[row][4 * col + 3], "weight");
      }
  }
  std::vector<gco_slot*> curves = of_type(t.out.b, GCO_PCURVE);
  ASSERT_EQ(curves.size(), 1u) << logs(t);
  {
    gco::pcurve* got = rec<gco::pcurve>(curves[0]);
    const gco::pcurve* want = rec<gco::pcurve>(&in.b.slots[ids.spline]);
    ASSERT_EQ(got->npoints, want->npoints);
    // Knots on 0..1, as the write leg maps them.
    for (int k = 0; k < pcurve_knot_count(3, 5); ++k) expect_near_rel(got->knots[k], (want->knots[k] - 10) / 10, "knot");
    for (int k = 0; k < 5; ++k) expect_near_rel(got->points[4 * k + 3], want->points[4 * k + 3], "weight");
    std::vector<double> ws = samples(rec<gco::pcurve>(&in.b.slots[ids.spline]), 101);
    const std::vector<double> gs = samples(got, 101);
    for (size_t k = 0; k < ws.size(); ++k) EXPECT_LE(std::fabs(gs[k] - ws[k] * f), 1e-12 * 20 * f) << k / 3;
  }
}

// A text GCO file whose 60-point string stands on one line of 2,396 characters, as a hand
// or another program may write it: the reader takes the line in records of 82 characters,
// and every value a record's end cuts comes through whole.
TEST(QuillonRoundTrip, AStringOnOneLongTextLineKeepsEveryValue) {
  owned_block in;
  std::vector<double> pts;
  for (int k = 0; k < 60; ++k) pts.insert(pts.end(), {k / 7.0 + 1, -0.25 * k - 0.125, k * k / 13.0});
  const int id = fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{301, 60, pts.data()}, {304, 0, nullptr}}), 640);
  trip t;
  t.form = 1;
  t.edit = [&](const std::string& path) {
    // The string's record lines become one, padded with blanks before a value to the length.
    std::vector<std::string> lines = read_lines(path);
    const std::string prefix = "#" + std::to_string(id) + ",";
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) ++at;
    ASSERT_LT(at + 2, lines.size());
    std::string joined = lines[at + 1];
    size_t end = at + 2;
    for (; end < lines.size() && lines[end][0] != '#'; ++end)
      joined += (lines[end][0] == ',' || joined.back() == ',' ? "" : ",") + lines[end];
    ASSERT_LE(joined.size(), 2396u);
    joined.insert(joined.find(',') + 1, 2396 - joined.size(), ' ');
    lines.erase(lines.begin() + (long)at + 1, lines.begin() + (long)end);
    lines.insert(lines.begin() + (long)at + 1, joined);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    testsupport::write_file(path, text);
  };
  round_trip(&in.b, &t);
  EXPECT_TRUE(any_line_contains(t.dresk_log, "gco id " + std::to_string(id) + " - string entity read")) << logs(t);
  // NX holds the string as a spline of degree 1 through its points.
  std::vector<gco_slot*> curves = of_type(t.out.b, GCO_PCURVE);
  ASSERT_EQ(curves.size(), 1u) << logs(t);
  const gco::pcurve* got = rec<gco::pcurve>(curves[0]);
  EXPECT_EQ(got->degree, 1);
  ASSERT_EQ(got->npoints, 60);
  for (int k = 0; k < 60; ++k)
    for (int i = 0; i < 3; ++i)
      expect_near_rel(got->points[4 * k + i] + got->origin[i], pts[3 * (size_t)k + i],
                      "point " + std::to_string(k));
}

// A Bezier record is evaluated on its first degree + 1 points only; NX gets that curve, not
// a B-spline of all the points.
TEST(QuillonRoundTrip, ABezierOfMorePointsThanItsDegreeTakesIsTheCurveItEvaluates) {
  owned_block in;
  const double pts[5 * 4] = {0, 0, 0, 1, 4, 6, 1, 1, 9, -2, 3, 1, 14, 8, -5, 1, 20, 1, 2, 1};
  const int id = fixtures::add_entity(&in.b, GCO_PCURVE, 'n', create_pcurve(701, 2, 5, pts), 650);
  trip t;
  round_trip(&in.b, &t);
  std::vector<gco_slot*> curves = of_type(t.out.b, GCO_PCURVE);
  ASSERT_EQ(curves.size(), 1u) << logs(t);
  const std::vector<double> want = samples(rec<gco::pcurve>(&in.b.slots[id]), 101);
  const std::vector<double> got = samples(rec<gco::pcurve>(curves[0]), 101);
  for (size_t k = 0; k < want.size(); ++k)
    EXPECT_LE(std::fabs(got[k] - want[k]), 1e-12 * 20) << "sample " << k / 3;
  // Its end is the third point.
  for (int i = 0; i < 3; ++i) expect_near_rel(got[300 + (size_t)i], pts[8 + i], "end");
}

// The files these round trips made, kept as seeds of the two readers' fuzz targets: each
// still reads whole.
TEST(QuillonRoundTrip, TheSeedsOfTheRoundTripsRead) {
  const std::string data = std::string(CAD_TESTDATA_DIR) + "/fuzz/";
  for (const char* name : {"round_trip_conics.gco", "round_trip_surfaces.gco", "round_trip_group_read.gco"}) {
    owned_block b;
    EXPECT_GT(read_gco_file((data + "gco_reader/" + name).c_str(), &b.b), 0) << name;
  }
  for (const char* name : {"round_trip_conics.prt", "round_trip_surfaces.prt", "round_trip_group.prt",
                           "round_trip_inch.prt"}) {
    std::vector<nxk_prt_record> records;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file((data + "nx_prt/" + name).c_str(), &records, &fault), 0) << name << ": " << fault;
    ASSERT_FALSE(records.empty()) << name;
    EXPECT_EQ(records.back().kind, "END") << name;
  }
}

}  // namespace
