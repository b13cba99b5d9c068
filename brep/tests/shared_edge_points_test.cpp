// Shared edge points found with the curve box test and without it: the corrected edges
// (parameters, point ids, uv, store points), the face grids and the facets come out bit
// for bit the same on the solid fixtures and on the sample parts that come with Open
// CASCADE (occt-misc), facetted at several tolerances.
#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brep/facet/edge_processing.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "brep/tests/support/boundary_fixtures.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_range.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/sample_parts.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/occt_import.h"

namespace {

// Everything the overlap correction leaves behind, in hex floats.
std::string g_corrected;

void put(std::string* s, double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%a ", x);
  *s += b;
}
void put(std::string* s, int x) { *s += std::to_string(x) + " "; }

void put_uv_lengths(std::string* s, gco_block* b);

// With g_throw, an inner edge's uv point is thrown across its face so that the face needs
// its shared points.
bool g_throw = false;

int recording_hook(gco_block* block, std::vector<ogl_face_data>& faces,
                   std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  if (g_throw) boundary_fixtures::throw_uv_point_across_face(faces, edges);
  const int rc = correct_overlapping_boundaries(block, faces, edges, store);
  std::string& s = g_corrected;
  put_uv_lengths(&s, block);
  put(&s, rc);
  for (const ogl_edge_data& e : edges) {
    s += "\ne ";
    put(&s, e.npts);
    put(&s, e.npts2);
    const int n = e.npts2 > 0 ? e.npts2 : e.npts;
    for (int i = 0; i < n && i < (int)e.params.size(); ++i) put(&s, e.params[(std::size_t)i]);
    for (int i = 0; i < n && i < (int)e.point_ids.size(); ++i) put(&s, e.point_ids[(std::size_t)i]);
    for (int i = 0; i < 4 * n && i < (int)e.uv.size(); ++i) put(&s, e.uv[(std::size_t)i]);
  }
  for (const ogl_face_data& f : faces) {
    s += "\nf ";
    put(&s, f.nuvals);
    put(&s, f.nvvals);
    for (double u : f.u_values) put(&s, u);
    for (double v : f.v_values) put(&s, v);
  }
  s += "\np ";
  for (int i = 0; i < 3 * store->npoints; ++i) put(&s, store->points[(std::size_t)i]);
  s += "\n";
  return rc;
}

void put_facets(std::string* s, int rc, const face_facet_data& d) {
  *s += "\nfacets ";
  put(s, rc);
  put(s, d.npts);
  put(s, d.nfacets);
  for (int i = 0; i < 3 * d.npts; ++i) put(s, d.points[(std::size_t)i]);
  for (int i = 0; i < d.nfacets; ++i)
    for (int k : d.facets[(std::size_t)i].loops) put(s, k);
}

// Lengths of every uv curve of the block's faces (the edge processing measures them).
void put_uv_lengths(std::string* s, gco_block* b) {
  *s += "\nlengths ";
  for (int id = 0; id < b->count; ++id) {
    gco_slot* sl = gco_slot_at(b, id);
    if (!sl || !sl->header || !sl->record || sl->header->type != GCO_FACE) continue;
    const auto* f = static_cast<const gco::face*>(sl->record);
    if (!f->edgecurve) continue;
    for (int k = 0; k < face_edge_use_count(f); ++k) {
      double len = -1.0;
      put(s, f->edgecurve[k] ? pcurve_length(f->edgecurve[k], &len) : 9);
      put(s, len);
    }
  }
}

struct run_result {
  std::string out;
  long projected = 0, skipped = 0, kept = 0;
};

class SharedEdgePoints : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    progress_log.file = std::tmpfile();
    install_layer_services();
    set_overlap_correction(recording_hook);
  }
  void TearDown() override {
    set_overlap_correction(nullptr);
    set_shared_point_box_min_uses(kDefaultMinUses);
    set_crossing_grid_min_points(kDefaultMinPoints);
    reset_edge_processing_state();
    reset_progress_log();
  }
  const int kDefaultMinUses = set_shared_point_box_min_uses(0);
  const int kDefaultMinPoints = set_crossing_grid_min_points(0);
};

// Facets solid by solid (face by face where a solid fails, as the benchmark does) with the
// box test and the crossing grid on every face (0) or on none (INT_MAX).
run_result facet_model(gco_block* b, const std::vector<int>& solids, const std::vector<int>& faces,
                       int min_uses) {
  set_shared_point_box_min_uses(min_uses);
  set_crossing_grid_min_points(min_uses);
  // The first passes run whole: a thread face of the bottle whose uv boundary crosses
  // itself takes its neighbours' points in the first pass's boundary corrections (with the
  // preparation's own uv curves: the driver's tighter ones do not cross).
  const int stops = set_first_pass_stops_at_uv_crossing(0);
  const int kept = set_first_uv_curves_kept(0);
  reset_shared_point_box_stats();
  g_corrected.clear();
  run_result r;
  for (int s : solids) {
    face_facet_data d;
    const int rc = facet_brep_solid(b, s, &d);
    put_facets(&r.out, rc, d);
    if (rc == 0) continue;
    for (int f : faces) {
      face_facet_data fd;
      put_facets(&r.out, facet_brep_face(b, f, &fd), fd);
    }
  }
  put_uv_lengths(&r.out, b);
  r.out += g_corrected;
  const shared_point_box_counts c = shared_point_box_stats();
  r.projected = c.projected;
  r.skipped = c.skipped;
  r.kept = c.kept;
  set_first_pass_stops_at_uv_crossing(stops);
  set_first_uv_curves_kept(kept);
  return r;
}

}  // namespace

TEST_F(SharedEdgePoints, BoxTestKeepsTheFixtureSolidsBitForBit) {
  long skipped = 0;
  for (const auto& s : solidfix::all_solid_fixtures())
    for (double tol : {0.05, 0.01, 0.002, -0.01}) {
      // A negative tolerance: at its size, with one edge point thrown across its face.
      g_throw = tol < 0.0;
      tol = std::fabs(tol);
      run_result r[2];
      for (int pass = 0; pass < 2; ++pass) {
        reset_options();
        brep_options.surface_facet_tol = tol;
        facefix::fixture_block fb;
        solidfix::solid_fixture f = s.build(&fb.b, s.form);
        ASSERT_GE(f.solid, 0) << s.name;
        r[pass] = facet_model(&fb.b, {f.solid}, f.faces, pass == 0 ? INT_MAX : 0);
      }
      EXPECT_EQ(r[0].skipped, 0) << s.name;
      EXPECT_EQ(r[0].projected, r[1].projected + r[1].skipped) << s.name << " " << tol;
      EXPECT_EQ(r[0].kept, r[1].kept) << s.name << " " << tol;
      EXPECT_TRUE(r[0].out == r[1].out) << s.name << " at " << tol;
      skipped += r[1].skipped;
    }
  g_throw = false;
  EXPECT_GT(skipped, 0);
}

namespace {

struct model_case {
  const char* file;
  std::vector<double> rel;  // tolerances relative to the model's size
};

void PrintTo(const model_case& c, std::ostream* os) { *os << c.file; }

class SharedEdgePointsOnModels : public SharedEdgePoints,
                                 public ::testing::WithParamInterface<model_case> {};

using blocks::owned_block;

}  // namespace

TEST_P(SharedEdgePointsOnModels, BoxTestKeepsTheModelBitForBit) {
  const model_case& mc = GetParam();
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part(mc.file, &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  const double size = sampleparts::vertex_box_size(shape);
  for (double rel : mc.rel) {
    run_result r[2];
    for (int pass = 0; pass < 2; ++pass) {
      reset_options();
      brep_options.surface_facet_tol = rel * size;
      owned_block ob;
      occtimport::imported_model m;
      ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
      std::vector<int> faces;
      for (const occtimport::imported_face& F : m.faces) faces.push_back(F.gco_id);
      r[pass] = facet_model(&ob.b, m.solids, faces, pass == 0 ? INT_MAX : 0);
    }
    std::printf("  %s at %g of size: %ld projections, %ld skipped by the box test, %ld points kept\n",
                mc.file, rel, r[0].projected, r[1].skipped, r[0].kept);
    EXPECT_EQ(r[0].skipped, 0);
    EXPECT_EQ(r[0].projected, r[1].projected + r[1].skipped) << rel;
    EXPECT_EQ(r[0].kept, r[1].kept) << rel;
    if (r[0].projected > 0) {
      EXPECT_GT(r[1].skipped, 0) << rel;
    }
    // A face of the hammer whose first pass crosses in uv takes points from its neighbours
    // at 3e-3 of its size (the bottle's thread faces did until their edges were counted at a
    // tenth of the tolerance; at 1e-3 the hammer's face no longer crosses).
    if (std::string(mc.file) == "iges/hammer.iges" && rel >= 2e-3) {
      EXPECT_GT(r[0].kept, 0) << rel;
    }
    EXPECT_TRUE(r[0].out == r[1].out) << mc.file << " at " << rel << " of size";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleParts, SharedEdgePointsOnModels,
    ::testing::Values(model_case{"occ/bottle.brep", {3e-3, 1e-3, 3e-4}},
                      model_case{"occ/CrankArm.brep", {1e-3}}, model_case{"occ/Pump_Nut.brep", {1e-3}},
                      model_case{"occ/wedge_ok.brep", {1e-3}}, model_case{"occ/Ball.brep", {1e-3}},
                      model_case{"occ/MAT.brep", {1e-3}}, model_case{"step/screw.step", {1e-3}},
                      model_case{"iges/hammer.iges", {3e-3, 1e-3}}, model_case{"iges/bearing.iges", {1e-3}},
                      model_case{"step/linkrods.step", {1e-3}}),
    [](const ::testing::TestParamInfo<model_case>& i) {
      std::string n = i.param.file;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

namespace {

// Polylines that cross, touch and fold: a star with jitter, loops through shared points,
// collinear overlaps, segments far shorter than their neighbours, one point repeated, a
// flat line and a coordinate that is not finite.
std::vector<std::vector<double>> crossing_cases() {
  std::vector<std::vector<double>> out;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  for (int n : {40, 48, 100, 400, 1500})
    for (int turns : {1, 2, 3}) {
      std::vector<double> p;
      for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * turns * i / n, r = 1.0 + 0.3 * jitter(rng) * (i % 7 == 0);
        p.push_back(r * std::cos(a));
        p.push_back(r * std::sin(a));
      }
      out.push_back(p);
    }
  for (double scale : {1e150, 1e307, 8e307}) {
    // Crossing stars on a wide box, then so wide that its diagonal (or its width) overflows.
    std::vector<double> p;
    for (int i = 0; i < 90; ++i) {
      const double a = 2.0 * M_PI * 3 * i / 90, r = i % 5 == 0 ? 0.4 : 1.0;
      p.push_back(scale * r * std::cos(a));
      p.push_back(scale * r * std::sin(a));
    }
    out.push_back(p);
  }
  {
    // A figure eight through one shared point, on a long thin box.
    std::vector<double> p;
    for (int i = 0; i < 200; ++i) {
      const double a = 2.0 * M_PI * i / 200;
      p.push_back(1e3 * std::sin(a));
      p.push_back(1e-3 * std::sin(a) * std::cos(a));
    }
    out.push_back(p);
  }
  {
    // Collinear runs over each other, tiny segments and a repeated point.
    std::vector<double> p;
    for (int i = 0; i < 60; ++i) p.push_back(i * 0.1), p.push_back(0.0);
    for (int i = 0; i < 60; ++i) p.push_back(5.95 - i * 0.1), p.push_back(i % 2 ? 1e-12 : 0.0);
    for (int i = 0; i < 30; ++i) p.push_back(1.0 + i * 1e-9), p.push_back(0.5 - i * 1e-9);
    p.push_back(1.0), p.push_back(0.5);
    p.push_back(1.0), p.push_back(0.5);
    out.push_back(p);
  }
  {
    // Grid walk: many vertices exactly on other segments.
    std::vector<double> p;
    for (int row = 0; row < 20; ++row)
      for (int c = 0; c < 20; ++c) {
        p.push_back(row % 2 ? 19 - c : c);
        p.push_back(row);
      }
    for (int c = 0; c < 20; ++c)
      for (int row = 0; row < 20; ++row) {
        p.push_back(c);
        p.push_back(c % 2 ? 19 - row : row);
      }
    out.push_back(p);
  }
  out.push_back(std::vector<double>(120, 0.25));  // every point the same
  {
    std::vector<double> p;
    for (int i = 0; i < 80; ++i) p.push_back(i % 9), p.push_back(3.0);  // flat, folding
    out.push_back(p);
    p[17] = std::nan("");
    out.push_back(p);
  }
  return out;
}

}  // namespace

TEST_F(SharedEdgePoints, GriddedCrossingSearchesMatchThePlainOnes) {
  int found = 0, counted = 0;
  for (int min_points : {0, 48}) {
    set_crossing_grid_min_points(min_points);
    for (const std::vector<double>& p : crossing_cases()) {
      const int n = (int)p.size() / 2;
      int a[2] = {-7, -7}, b[2] = {-7, -7};
      const int rc_plain = find_loop_self_crossing(p.data(), n, &a[0], &a[1]);
      const int rc_grid = find_loop_self_crossing_indexed(p.data(), n, &b[0], &b[1]);
      EXPECT_EQ(rc_plain, rc_grid) << n;
      EXPECT_EQ(a[0], b[0]) << n;
      EXPECT_EQ(a[1], b[1]) << n;
      found += rc_plain != 0;
      int s[2][2] = {{-7, -7}, {-7, -7}}, nc[2] = {0, 0};
      double x[2][2] = {{0, 0}, {0, 0}};
      std::string logs[2];
      for (int k = 0; k < 2; ++k) {
        testsupport::run_log_capture cap;
        if (k == 0) find_uv_polyline_crossings(p.data(), n, &s[0][0], &s[0][1], &nc[0], x[0]);
        else find_uv_polyline_crossings_indexed(p.data(), n, &s[1][0], &s[1][1], &nc[1], x[1]);
        logs[k] = cap.str();
      }
      EXPECT_EQ(nc[0], nc[1]) << n;
      EXPECT_EQ(s[0][0], s[1][0]) << n;
      EXPECT_EQ(s[0][1], s[1][1]) << n;
      EXPECT_EQ(std::memcmp(x[0], x[1], sizeof x[0]), 0) << n;
      EXPECT_TRUE(logs[0] == logs[1]) << n;
      counted += nc[0];
    }
  }
  EXPECT_GT(found, 10);
  EXPECT_GT(counted, 100);
  // Below the grid's size a loop's pairs are scanned in order, those whose grown boxes stay
  // apart passed over: the plain scan's answer on every case up to 200 points.
  set_crossing_grid_min_points(INT_MAX);
  int scanned = 0;
  for (const std::vector<double>& p : crossing_cases()) {
    const int n = (int)p.size() / 2;
    if (n > 200) continue;
    int a[2] = {-7, -7}, b[2] = {-7, -7};
    const int rc_plain = find_loop_self_crossing(p.data(), n, &a[0], &a[1]);
    EXPECT_EQ(find_loop_self_crossing_indexed(p.data(), n, &b[0], &b[1]), rc_plain) << n;
    EXPECT_EQ(a[0], b[0]) << n;
    EXPECT_EQ(a[1], b[1]) << n;
    scanned += rc_plain != 0;
  }
  EXPECT_GT(scanned, 3);
  set_crossing_grid_min_points(48);
  // The same loop asked again after a point moved in place (and back): the searches keep
  // their last answers, which must follow the points, not the buffer.
  std::vector<double> sq;
  for (int i = 0; i < 64; ++i) {
    const double a = 2.0 * M_PI * i / 64;
    sq.push_back(std::cos(a)), sq.push_back(std::sin(a));
  }
  for (const double x : {0.5, -3.0, 0.5, -3.0}) {
    sq[2 * 5] = x;  // at -3 the point lies beyond the far side: its segments cross others
    int a[2] = {-7, -7}, b[2] = {-7, -7};
    const int rc_plain = find_loop_self_crossing(sq.data(), 64, &a[0], &a[1]);
    EXPECT_EQ(find_loop_self_crossing_indexed(sq.data(), 64, &b[0], &b[1]), rc_plain) << x;
    EXPECT_EQ(rc_plain != 0, x < 0.0) << x;
    EXPECT_EQ(a[0], b[0]) << x;
    EXPECT_EQ(a[1], b[1]) << x;
  }
  // A closed polyline searched first: the loop of its points then answers as the plain search.
  sq[2 * 5] = 0.5;
  const double x13 = sq[2 * 13];
  for (const double x : {0.9 * x13, -3.0}) {
    sq[2 * 13] = x;
    std::vector<double> closed(sq);
    closed.insert(closed.end(), sq.begin(), sq.begin() + 2);
    int s[2] = {-7, -7}, nc = 0;
    double at[2] = {0.0, 0.0};
    {
      testsupport::run_log_capture cap;
      find_uv_polyline_crossings_indexed(closed.data(), 65, &s[0], &s[1], &nc, at);
    }
    EXPECT_EQ(nc != 0, x < 0.0) << x;
    int a[2] = {-7, -7}, b[2] = {-7, -7};
    const int rc_plain = find_loop_self_crossing(sq.data(), 64, &a[0], &a[1]);
    EXPECT_EQ(find_loop_self_crossing_indexed(sq.data(), 64, &b[0], &b[1]), rc_plain) << x;
    EXPECT_EQ(a[0], b[0]) << x;
    EXPECT_EQ(a[1], b[1]) << x;
  }
}

namespace {

// Points along every edge curve of the block inside the extents lie in the curve's whole
// box, in one of its span-half boxes and in one of the deepest pieces those split into,
// even with the boxes' margins taken off again.
// [out] curves boxed, B-splines among them.
void expect_curves_inside_their_boxes(gco_block* b, int* boxed, int* splines) {
  for (int id = 0; id < b->count; ++id) {
    gco_slot* sl = gco_slot_at(b, id);
    if (!sl || !sl->header || !sl->record) continue;
    const int type = sl->header->type;
    if (type != GCO_PCURVE && type != GCO_CONIC && type != GCO_STRING) continue;
    std::vector<double> boxes;
    const int nb = shared_point_curve_boxes(b, id, &boxes);
    if (nb == 0) continue;
    ++*boxed;
    const double margin = type == GCO_PCURVE ? 1e-3 * (1.0 - 1e-6) : -1e-9;
    if (type == GCO_PCURVE) {
      ++*splines;
      EXPECT_GT(nb, 1) << id;
    }
    double c0 = 0.0, c1 = 0.0;
    ASSERT_EQ(get_curve_extents(b, id, &c0, &c1), 0);
    const int N = 2001;
    std::vector<double> t(N), P(3 * N);
    for (int i = 0; i < N; ++i) t[(std::size_t)i] = c0 + (c1 - c0) * i / (N - 1);
    ASSERT_EQ(eval_gco_curve(b, id, N, t.data(), 0, P.data()), 0) << id;
    auto inside = [&](int k, const double* x) {
      const double* bx = &boxes[6 * (std::size_t)k];
      for (int c = 0; c < 3; ++c)
        if (x[c] < bx[c] + margin || x[c] > bx[3 + c] - margin) return false;
      return true;
    };
    std::vector<double> pieces;
    const int np = shared_point_piece_boxes(b, id, &pieces);
    if (type == GCO_PCURVE) {
      EXPECT_GT(np, 2 * (nb - 1)) << id;
    }
    // Points in order along the curve mostly lie in the piece the last one did: the scan
    // starts there (whether any piece holds the point does not depend on the order).
    int last = 0;
    auto in_pieces = [&](const double* x) {
      for (int j = 0; j < np; ++j) {
        const int k = (last + j) % np;
        const double* bx = &pieces[6 * (std::size_t)k];
        bool in = true;
        for (int c = 0; c < 3; ++c) in = in && x[c] >= bx[c] + margin && x[c] <= bx[3 + c] - margin;
        if (in) {
          last = k;
          return true;
        }
      }
      return np == 0;
    };
    int outside = 0;
    for (int i = 0; i < N; ++i) {
      const double* x = &P[3 * (std::size_t)i];
      bool in_piece = nb == 1;
      for (int k = 1; k < nb && !in_piece; ++k) in_piece = inside(k, x);
      outside += !inside(0, x) || !in_piece || !in_pieces(x);
    }
    EXPECT_EQ(outside, 0) << "curve " << id;
  }
}

}  // namespace

TEST_F(SharedEdgePoints, EdgeCurvesLieInsideTheirBoxes) {
  int boxed = 0, splines = 0;
  for (const auto& s : solidfix::all_solid_fixtures()) {
    facefix::fixture_block fb;
    solidfix::solid_fixture f = s.build(&fb.b, s.form);
    ASSERT_GE(f.solid, 0) << s.name;
    expect_curves_inside_their_boxes(&fb.b, &boxed, &splines);
  }
  for (const char* file : {"occ/bottle.brep", "iges/hammer.iges"}) {
    TopoDS_Shape shape;
    std::string why;
    const int read = sampleparts::read_sample_part(file, &shape, &why);
    if (read == 1) continue;
    ASSERT_EQ(read, 0) << why;
    owned_block ob;
    occtimport::imported_model m;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    expect_curves_inside_their_boxes(&ob.b, &boxed, &splines);
  }
  EXPECT_GT(boxed, 20);
  EXPECT_GT(splines, 5);
}
