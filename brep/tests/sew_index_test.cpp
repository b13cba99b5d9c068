// The indexed sewing steps beside their plain scans: each input is sewn twice, once with
// every step scanning plainly and once with every step going through its index, with the
// sewing debug switch on. Both runs must write the same trace (every vertex match, split
// and merge, in order, and the dumps of the final faces, vertices and edges) and leave the
// same block, slot for slot (compared as written binary GCO files). With SEW_DUMP_DIR set,
// the traces and files are kept there for comparison across versions of the code.

#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "brep/check/sew_index.h"
#include "brep/check/sewing_prep.h"
#include "brep/check/topo_records.h"
#include "brep/check/vertex_match.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "support/body_counts.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/loose_faces.h"
#include "support/sample_parts.h"
#include "support/sew_fixtures.h"
#include "support/solid_fixtures.h"
#include "testsupport/occt_import.h"

namespace {

using build_fn = std::function<bool(gco_block*, std::vector<int>*)>;

struct sew_outcome {
  int rc = 0;
  std::vector<int> bodies;
  std::string trace;
  std::string file;
  bodyfix::body_counts counts;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SewIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    install_layer_services();
    setenv("QV_DEBUG_SEW_SOLID", "", 1);
    saved_ = sew_index_min_count;
  }
  void TearDown() override {
    sew_index_min_count = saved_;
    unsetenv("QV_DEBUG_SEW_SOLID");
    reset_progress_log();
  }

  // Builds the input afresh and sews it with the given index threshold.
  sew_outcome sew(const build_fn& build, int min_count, double tol, const std::string& tag) {
    sew_outcome out;
    facefix::fixture_block fb;
    std::vector<int> bodies;
    if (!build(&fb.b, &bodies)) {
      ADD_FAILURE() << tag << ": input could not be made";
      return out;
    }
    int count = (int)bodies.size();
    sew_index_min_count = min_count;
    {
      testlog::captured_log log;
      out.rc = prepare_solids_for_sewing(&fb.b, bodies.data(), &count, tol);
      out.trace = log.text();
    }
    sew_index_min_count = saved_;
    out.bodies.assign(bodies.begin(), bodies.begin() + (count > 0 ? count : 0));
    if (out.rc == 0 && count > 0) out.counts = bodyfix::count_body(&fb.b, out.bodies[0]);
    const char* keep = std::getenv("SEW_DUMP_DIR");
    const std::string path = (keep ? std::string(keep) + "/" : ::testing::TempDir()) + tag + ".gco";
    {
      testlog::captured_log quiet;  // the writer's report is not part of the trace
      EXPECT_EQ(write_gco_file(path.c_str(), 2, fb.b.slots, fb.b.count), 0) << tag;
    }
    out.file = read_file(path);
    if (keep) {
      std::ofstream(std::string(keep) + "/" + tag + ".log", std::ios::binary) << out.trace;
    } else {
      std::remove(path.c_str());
    }
    return out;
  }

  // Both paths on one input; returns the plain run for further checks.
  sew_outcome expect_same(const std::string& name, const build_fn& build, double tol) {
    const sew_outcome plain = sew(build, INT_MAX, tol, name + "_plain");
    const sew_outcome indexed = sew(build, 0, tol, name + "_indexed");
    EXPECT_EQ(plain.rc, indexed.rc) << name;
    EXPECT_EQ(plain.bodies, indexed.bodies) << name;
    EXPECT_FALSE(plain.file.empty()) << name;
    EXPECT_TRUE(plain.file == indexed.file) << name << ": the sewn blocks differ";
    if (plain.trace != indexed.trace) {
      size_t at = 0;
      while (at < plain.trace.size() && at < indexed.trace.size() &&
             plain.trace[at] == indexed.trace[at])
        ++at;
      const size_t from = at > 200 ? at - 200 : 0;
      ADD_FAILURE() << name << ": the traces differ at byte " << at << "\nplain:   ..."
                    << plain.trace.substr(from, 400) << "\nindexed: ..."
                    << indexed.trace.substr(from, 400);
    }
    return plain;
  }

  int saved_ = 0;
};

build_fn square_grid(int n, const double u[3], const double v[3], int wide_row,
                     double jitter) {
  const std::vector<double> U(u, u + 3), V(v, v + 3);
  return [=](gco_block* b, std::vector<int>* bodies) {
    *bodies = sewfix::add_square_grid(b, n, U.data(), V.data(), wide_row, jitter, true);
    return !bodies->empty();
  };
}

// Counts the "Vertex %d matched", "splits edge" and "Merge edge" lines of a trace.
int trace_lines(const std::string& t, const char* what) {
  int n = 0;
  for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
  return n;
}

TEST_F(SewIndex, GridsSewAlikeThroughTheIndexAndThePlainScan) {
  const double tol = 0.1;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  // A plane turned off every axis, so the vertex grid takes over from the linear search.
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double tu[3] = {c, s * 0.6, s * 0.8}, tv0[3] = {-s, c * 0.6, c * 0.8};
  const double d = tu[0] * tv0[0] + tu[1] * tv0[1] + tu[2] * tv0[2];
  double tv[3] = {tv0[0] - d * tu[0], tv0[1] - d * tu[1], tv0[2] - d * tu[2]};
  const double ln = std::sqrt(tv[0] * tv[0] + tv[1] * tv[1] + tv[2] * tv[2]);
  for (double& k : tv) k /= ln;
  struct grid_case {
    const char* name;
    bool tilted;
    int n;
    int wide_row;   // -1 for none
    double jitter;  // in tol
    int closed;     // 1 when every seam must be merged (jitter well inside tol)
  } cases[] = {
      {"flat_exact", false, 12, -1, 0.0, 1},
      {"tilted_exact", true, 12, -1, 0.0, 1},
      {"flat_tjunctions_top", false, 10, 9, 0.0, 1},
      {"flat_tjunctions_bottom", false, 10, 0, 0.0, 1},
      {"tilted_tjunctions_middle_jittered", true, 10, 4, 0.3, 1},
      // Offsets up to 0.55 tol put neighbouring corners on both sides of tol: some merge,
      // some not, and a corner within tol of two groups joins the first one tried.
      {"flat_at_tolerance", false, 12, -1, 0.55, 0},
      {"tilted_at_tolerance", true, 12, 11, 0.55, 0},
  };
  for (const grid_case& gc : cases) {
    const sew_outcome r = expect_same(
        gc.name, square_grid(gc.n, gc.tilted ? tu : x, gc.tilted ? tv : y, gc.wide_row,
                             gc.jitter * tol),
        tol);
    EXPECT_EQ(r.rc, 0) << gc.name;
    EXPECT_GT(trace_lines(r.trace, "matched to vertex"), 0) << gc.name;
    EXPECT_GT(trace_lines(r.trace, "Merge edge "), 0) << gc.name;
    if (gc.wide_row >= 0) {
      EXPECT_GT(trace_lines(r.trace, "splits edge"), 0) << gc.name;
    }
    if (gc.closed != 0) {
      // One sheet, no inner seam left open; a wide row has n / 2 fewer edges between its
      // cells, and, at the top or bottom, n / 2 fewer along the border.
      const bool wide = gc.wide_row >= 0;
      const bool outer = gc.wide_row == 0 || gc.wide_row == gc.n - 1;
      const int border = 4 * gc.n - (wide && outer ? gc.n / 2 : 0);
      const int inner = 2 * gc.n * (gc.n - 1) - (wide ? gc.n / 2 : 0);
      EXPECT_EQ((int)r.bodies.size(), 1) << gc.name;
      EXPECT_EQ(r.counts.open_edges, border) << gc.name;
      EXPECT_EQ(r.counts.edges, inner + border) << gc.name;
    }
  }
}

TEST_F(SewIndex, SolidsTakenApartSewAlike) {
  const double tol = 0.1;
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    for (double jitter : {0.0, 0.3 * tol}) {
      const solidfix::named_solid* p = &ns;
      const build_fn build = [p, jitter](gco_block* b, std::vector<int>* bodies) {
        facefix::fixture_block src;
        const solidfix::solid_fixture fx = p->build(&src.b, p->form);
        facefix::add_entity(b, GCO_VERTEX, 'n', create_vertex(0));
        return fx.solid >= 0 && loosefix::add_loose_faces(&src.b, fx.solid, jitter, b, bodies) == 0;
      };
      expect_same(std::string(ns.name) + (jitter > 0 ? "_jittered" : "_exact"), build, tol);
    }
  }
}

// The sample parts of Open CASCADE's occt-misc, each face its own body, sewn at a
// thousandth of the model's size.
TEST_F(SewIndex, SampleModelsTakenApartSewAlike) {
  int sewn = 0;
  for (const char* file : {"bottle.brep", "CrankArm.brep", "Pump_Nut.brep", "wedge_ok.brep",
                           "Ball.brep", "Axis_of_bearing.brep"}) {
    TopoDS_Shape shape;
    std::string why;
    const int read = sampleparts::read_sample_part(std::string("occ/") + file, &shape, &why);
    if (read == 1) continue;
    ASSERT_EQ(read, 0) << why;
    const double tol = 1e-3 * sampleparts::vertex_box_size(shape);
    const build_fn build = [&shape](gco_block* b, std::vector<int>* bodies) {
      facefix::fixture_block src;
      occtimport::imported_model m;
      std::string why;
      if (occtimport::import_occt_shape(&src.b, shape, &m, &why) != 0) return false;
      facefix::add_entity(b, GCO_VERTEX, 'n', create_vertex(0));
      for (int solid : m.solids) {
        // A solid without faces (the bearing axis has one) gives no body.
        const auto* rec = static_cast<const gco::bsolid*>(src.b.slots[solid].record);
        if (bsolid_face_count(rec) == 0) continue;
        std::vector<int> part;
        if (loosefix::add_loose_faces(&src.b, solid, 0.0, b, &part) != 0) return false;
        bodies->insert(bodies->end(), part.begin(), part.end());
      }
      return !bodies->empty();
    };
    const sew_outcome r = expect_same(std::string("model_") + file, build, tol);
    sewn += r.rc == 0 && trace_lines(r.trace, "Merge edge ") > 0;
  }
  if (sewn == 0) GTEST_SKIP() << "no sample part installed (occt-misc)";
}

TEST_F(SewIndex, CellsHoldEveryPointOfABox) {
  // Points on a lattice of the cell size (so many lie on cell borders and box bounds), a
  // few far out and one NaN, against boxes from a point to a point: every point inside a
  // box (bounds included) is in its answer, the NaN in every answer, each item once.
  const double h = 0.25, lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  point_cells pc;
  ASSERT_TRUE(init_point_cells(&pc, lo, hi, h));
  std::vector<std::array<double, 3>> pts;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j) pts.push_back({i * h, j * h, (i + j) % 3 * h});
  pts.push_back({1e6, 0, 0});
  pts.push_back({-1e300, 0.5, 0});
  pts.push_back({NAN, 0, 0});
  for (size_t q = 0; q < pts.size(); ++q) add_cell_point(&pc, pts[q].data(), (int)q);
  const int nan_item = (int)pts.size() - 1;
  std::vector<int> got;
  for (size_t a = 0; a < pts.size(); a += 7)
    for (size_t b = 0; b < pts.size(); b += 5) {
      double blo[3], bhi[3];
      for (int k = 0; k < 3; ++k) {
        blo[k] = std::fmin(pts[a][k], pts[b][k]);
        bhi[k] = std::fmax(pts[a][k], pts[b][k]);
      }
      if (!cell_items_in_box(pc, blo, bhi, UINT64_MAX, &got)) {
        EXPECT_FALSE(std::isfinite(blo[0]) && std::isfinite(bhi[0])) << a << " " << b;
        continue;
      }
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
      EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
      EXPECT_TRUE(std::binary_search(got.begin(), got.end(), nan_item));
      for (size_t q = 0; q < pts.size(); ++q) {
        bool inside = true;
        for (int k = 0; k < 3; ++k)
          inside = inside && !(pts[q][k] < blo[k] || pts[q][k] > bhi[k]);
        if (inside) {
          EXPECT_TRUE(std::binary_search(got.begin(), got.end(), (int)q)) << q;
        }
      }
    }
  // An empty box meets no cell but keeps the NaN; a box over too many cells is refused.
  const double elo[3] = {0.5, 0, 0}, ehi[3] = {0.4, 0, 0};
  ASSERT_TRUE(cell_items_in_box(pc, elo, ehi, UINT64_MAX, &got));
  EXPECT_EQ(got, std::vector<int>{nan_item});
  EXPECT_FALSE(cell_items_in_box(pc, lo, hi, 8, &got));
  EXPECT_TRUE(got.empty());
  // Cells too fine for the box are refused at once.
  EXPECT_FALSE(init_point_cells(&pc, lo, hi, 1e-7));
  EXPECT_FALSE(init_point_cells(&pc, lo, hi, 0.0));
}

TEST_F(SewIndex, VertexGroupsAlikeThroughCellsAndThePlainSearch) {
  // Vertices about 0.6 tol apart, so most are within tol of more than one group's first
  // vertex and the group a vertex joins depends on the order the groups are tried. Flat or
  // not, these clouds are too small for the vertex grid (cells under 4 tol), so they take
  // the linear search, through cells or plainly.
  const double tol = 0.01;
  std::mt19937 rng(4711);
  for (bool flat : {true, false}) {
    for (int n : {300, 3000}) {
      facefix::fixture_block local;
      const double side = std::cbrt((double)n) * 0.6 * tol * (flat ? 3.0 : 1.0);
      std::uniform_real_distribution<double> at(0.0, side);
      std::vector<int> verts;
      for (int m = 0; m < n; ++m) {
        const double p[3] = {at(rng), at(rng), flat ? 2.0 : at(rng)};
        verts.push_back(facefix::add_entity(&local.b, GCO_VERTEX, 'n',
                                            create_vertex(2300, p, 0, 0, nullptr)));
      }
      vertex_groups plain, indexed;
      sew_index_min_count = INT_MAX;
      const int np = match_vertices(&local.b, verts, tol, &plain);
      sew_index_min_count = 0;
      const int ni = match_vertices(&local.b, verts, tol, &indexed);
      EXPECT_EQ(np, ni) << flat << " " << n;
      EXPECT_GT(np, 1);
      EXPECT_LT(np, n);
      EXPECT_EQ(plain.group_first, indexed.group_first) << flat << " " << n;
      EXPECT_EQ(plain.vertex_match, indexed.vertex_match) << flat << " " << n;
      EXPECT_EQ(plain.group_count, indexed.group_count) << flat << " " << n;
    }
  }
}

}  // namespace
