// Faces whose boundary meets the grid the facetter lays over them at one place twice, or
// only touches it, made with Open CASCADE at a real model's scale and put through the
// real-model checks: a hole's corner on a grid node with another hole's side passing the
// node closer than the snap distance; a hole touching a plate's grid diagonal.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <ShapeFix_Face.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "brep/facet/surface_mesh.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/grid_face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/real_model_checks.h"
#include "support/sample_parts.h"
#include "testsupport/occt_import.h"

namespace {

// A bicubic sheet size x size over its parameters (x = u, y = v at the poles' Greville
// points), its inner poles raised by bump, so that its grid has lines inside.
Handle(Geom_BSplineSurface) raised_sheet(double size, double bump) {
  const int n = 6;
  TColStd_Array1OfReal k(1, 4);
  TColStd_Array1OfInteger m(1, 4);
  for (int i = 1; i <= 4; ++i) {
    k.SetValue(i, size * (i - 1) / 3.0);
    m.SetValue(i, i == 1 || i == 4 ? 4 : 1);
  }
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const bool inner = i > 0 && i < n - 1 && j > 0 && j < n - 1;
      poles.SetValue(i + 1, j + 1, gp_Pnt(size * i / (n - 1), size * j / (n - 1), inner ? bump : 0.0));
    }
  return new Geom_BSplineSurface(poles, k, k, m, m, 3, 3);
}

using uv_loop = std::vector<gp_Pnt2d>;

// A face on s bounded by straight uv lines: the first loop outside, the others holes.
TopoDS_Face face_of_uv_loops(const Handle(Geom_BSplineSurface)& s, const std::vector<uv_loop>& loops) {
  auto wire = [&](const uv_loop& p) {
    BRepBuilderAPI_MakeWire w;
    for (std::size_t i = 0; i < p.size(); ++i) {
      Handle(Geom2d_TrimmedCurve) c = GCE2d_MakeSegment(p[i], p[(i + 1) % p.size()]);
      w.Add(BRepBuilderAPI_MakeEdge(c, s).Edge());
    }
    TopoDS_Wire made = w.Wire();
    BRepLib::BuildCurves3d(made);
    return made;
  };
  BRepBuilderAPI_MakeFace mf(s, wire(loops[0]));
  for (std::size_t l = 1; l < loops.size(); ++l) mf.Add(wire(loops[l]));
  ShapeFix_Face fix(mf.Face());
  fix.Perform();  // turns the holes' wires round
  return fix.Face();
}

// The face alone in a new run's block, the facet tolerance tol.
void import_face(const TopoDS_Face& face, double tol, blocks::owned_block* ob,
                 occtimport::imported_model* m) {
  freshrun::reset_facet_run();
  install_layer_services();
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob->b, face, m, &why), 0) << why;
  ASSERT_EQ(m->faces.size(), 1u);
  brep_options.surface_facet_tol = tol;
}

// The grid the facetter first lays over the face at tol.
void facet_grid(const TopoDS_Face& face, double tol, std::vector<double>* u, std::vector<double>* v) {
  blocks::owned_block ob;
  occtimport::imported_model m;
  ASSERT_NO_FATAL_FAILURE(import_face(face, tol, &ob, &m));
  gridfix::staged_face st;
  ASSERT_EQ(gridfix::stage_face(&ob.b, m.faces[0].gco_id, &st), "");
  ASSERT_EQ(st.faces.size(), 1u);
  ogl_face_data f = st.faces[0];
  ASSERT_EQ(make_face_grid(&st.work->b, 0, &f, tol), 0);
  *u = f.u_values;
  *v = f.v_values;
}

// The inner line nearest x.
double nearest_inner(const std::vector<double>& vals, double x) {
  double best = vals.size() > 2 ? vals[1] : x;
  for (std::size_t k = 1; k + 1 < vals.size(); ++k)
    if (std::fabs(vals[k] - x) < std::fabs(best - x)) best = vals[k];
  return best;
}

// The least snap distance the facetter can take on these lines (its grid only widens them).
double least_snap(const std::vector<double>& vals) {
  return 0.95 * std::min(0.02, 0.01 * (vals.back() - vals.front()) / ((double)vals.size() - 1));
}

// The face facetted at tol at the first go (nothing in the log, no retry at a finer
// tolerance), its mesh border measured against itself: each edge's samples within the
// tolerance of its chain of sides along the edge.
void expect_whole_along_its_edges(const TopoDS_Face& face, double tol, std::size_t edges) {
  blocks::owned_block ob;
  occtimport::imported_model m;
  ASSERT_NO_FATAL_FAILURE(import_face(face, tol, &ob, &m));
  ASSERT_EQ(m.edges.size(), edges);
  face_facet_data d;
  int unfacetted = -1;
  {
    testlog::captured_log log;
    ASSERT_EQ(facet_brep_face(&ob.b, m.faces[0].gco_id, &d, &unfacetted), 0);
    EXPECT_EQ(log.text(), "");
  }
  EXPECT_EQ(unfacetted, 0);
  const realmodels::polyline_sides border = realmodels::mesh_border(d);
  for (const auto& [id, edge] : m.edges) {
    const realmodels::edge_gap g = realmodels::measure_edge_gap(edge, border, border, tol);
    EXPECT_FALSE(realmodels::edge_gap_fault(g, edge, tol))
        << "edge " << id << ": missed by " << g.missed << ", vertex off " << g.vertex;
  }
  free_facet_data(&d);
}

}  // namespace

// A 90 x 90 face on a raised sheet (1.18e2 across) with pairs of triangular holes: in each,
// the first hole's top corner on a grid node and the second's long side passing above it
// at 0.3 of the snap distance. The side's crossing was taken as the node too, and the node's
// one facet point went to the corner only ("Error in generating intersection facet
// points"): at 1e-2 and 1e-3, where a pair meets the grid of each pass, the face was lost;
// at 1e-4 the node above was judged by the corner, the trace failed as inconsistent and the
// face was facetted at a tenth of the tolerance (nine times the facets).
TEST(RealScaleGridNodes, NodeMetByAHoleCornerAndAnotherHolesSideFacetsWhole) {
  const Handle(Geom_BSplineSurface) s = raised_sheet(100.0, 8.0);
  const uv_loop outer = {{5, 5}, {95, 5}, {95, 95}, {5, 95}};
  // Two holes meeting node (nu, nv) so, gap apart there; the second pair turned round.
  auto pair_at = [&](double nu, double nv, double gap, double turn) {
    auto at = [&](double du, double dv) { return gp_Pnt2d(nu + turn * du, nv + turn * dv); };
    return std::vector<uv_loop>{{at(-7, -10), at(0, 0), at(7, -10)},
                                {at(-10, gap - 0.5), at(0, 10), at(10, gap + 0.5)}};
  };
  for (const double rel : {1e-2, 1e-3, 1e-4}) {
    SCOPED_TRACE("at " + std::to_string(rel) + " of the size");
    // The first pair meets a node of the grid at the tolerance, the second one of the grid
    // at a tenth of it, where a face that fails is facetted once more (at 1e-4 that grid's
    // snap distance is near the uv curves' own error, so there the first pair only). Each
    // pair's gap is 0.3 of the least snap distance of its grid. The holes' corners set the
    // model's size and so the tolerance and the grids: they are put on nodes until the
    // nodes stay.
    const int pairs = rel > 1e-4 ? 2 : 1;
    const double want[4] = {35.0, 35.0, 65.0, 65.0};
    double node[4] = {35.0, 35.0, 65.0, 65.0}, gap[2] = {0.0, 0.0};
    auto face_at = [&]() {
      std::vector<uv_loop> loops = {outer};
      for (int k = 0; k < pairs; ++k)
        for (const uv_loop& l : pair_at(node[2 * k], node[2 * k + 1], gap[k], k == 0 ? 1.0 : -1.0))
          loops.push_back(l);
      return face_of_uv_loops(s, loops);
    };
    TopoDS_Face face = face_at();
    bool on_nodes = false;
    for (int round = 0; round < 6 && !on_nodes; ++round) {
      on_nodes = true;
      for (int k = 0; k < pairs; ++k) {
        std::vector<double> U, V;
        facet_grid(face, (k == 0 ? 1.0 : 0.1) * rel * sampleparts::vertex_box_size(face), &U, &V);
        const double gu = nearest_inner(U, want[2 * k]), gv = nearest_inner(V, want[2 * k + 1]);
        const double g = 0.3 * std::min(least_snap(U), least_snap(V));
        on_nodes = on_nodes && gu == node[2 * k] && gv == node[2 * k + 1] && g == gap[k];
        node[2 * k] = gu;
        node[2 * k + 1] = gv;
        gap[k] = g;
      }
      if (!on_nodes) face = face_at();
    }
    ASSERT_TRUE(on_nodes);
    ASSERT_TRUE(occtbrep::occt_valid(face));

    expect_whole_along_its_edges(face, rel * sampleparts::vertex_box_size(face), 4 + 6 * pairs);
    realmodels::expect_face_facetted_within_tolerance(face, "grid meeting", rel);
  }
}


// A 100 x 100 plate with a hole one or two of whose corners lie on the diagonal of the
// plate's grid (a plane's grid is the one cell over its box), both sides of each running to
// one side of it: the hole meets the grid only where it touches the diagonal, and the trace,
// back round the hole where it had left the diagonal, took the touch for a new one, went
// round again until its outline was full ("Tracing error 207") and lost the face at every
// tolerance, the finer one too.
TEST(RealScaleGridNodes, HoleTouchingTheDiagonalOfAPlateFacetsWhole) {
  struct row {
    const char* name;
    std::vector<gp_Pnt> hole;  // in clockwise order
  };
  const std::vector<row> rows = {
      {"corner on it, hole below", {{50, 50, 0}, {66, 50, 0}, {58, 40, 0}}},
      {"corner 0.005 below it", {{50.005, 50, 0}, {66.005, 50, 0}, {58.005, 40, 0}}},
      {"corner on it, hole above", {{50, 50, 0}, {40, 58, 0}, {50, 66, 0}}},
      {"two corners on it", {{40, 40, 0}, {52, 45, 0}, {60, 60, 0}, {55, 30, 0}}},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    BRepBuilderAPI_MakePolygon outer, hole;
    for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 100, 0), gp_Pnt(0, 100, 0)})
      outer.Add(p);
    outer.Close();
    for (const gp_Pnt& p : w.hole) hole.Add(p);
    hole.Close();
    BRepBuilderAPI_MakeFace mf(gp_Pln(), outer.Wire());
    mf.Add(hole.Wire());
    const TopoDS_Face face = mf.Face();
    ASSERT_TRUE(occtbrep::occt_valid(face));
    for (const double rel : {1e-2, 1e-3, 1e-4}) {
      SCOPED_TRACE("at " + std::to_string(rel) + " of the size");
      expect_whole_along_its_edges(face, rel * sampleparts::vertex_box_size(face), 4 + w.hole.size());
      realmodels::expect_face_facetted_within_tolerance(face, "grid meeting", rel);
    }
  }
}

// A face on the raised sheet with a triangular hole whose corner lies just below the diagonal
// of a grid cell (0.3 of the snap distance), its top side running along u out through the
// cell's right line and its other side down through the cell's bottom line: the corner is
// snapped onto the diagonal, which the hole then only touches, and the lower-right
// triangle's outline is pinched there. The piece between the diagonal, the right line and
// the hole's top side went with the pinched outline's triangles: the border left the top
// side by 7.7 times the tolerance at 1e-2 and 29 times at 1e-3, where the real-model
// checks of the face alone still passed.
TEST(RealScaleGridNodes, HoleCornerTouchingACellDiagonalKeepsThePieceBesideIt) {
  const Handle(Geom_BSplineSurface) s = raised_sheet(100.0, 8.0);
  const uv_loop outer = {{5, 5}, {95, 5}, {95, 95}, {5, 95}};
  for (const double rel : {1e-2, 1e-3, 1e-4}) {
    SCOPED_TRACE("at " + std::to_string(rel) + " of the size");
    // The cell holding (60, 70) and the corner 0.4 along its diagonal, put there until the
    // grid the hole's corners give stays.
    double cell[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // u0, v0, du, dv, snap
    auto face_at = [&]() {
      const double cu = cell[0] + 0.4 * cell[2], cv = cell[1] + 0.4 * cell[3] - 0.3 * cell[4];
      return face_of_uv_loops(s, {outer,
                                  {{cu, cv}, {cell[0] + 1.15 * cell[2], cv}, {cu + 0.3 * cell[2], cell[1] - 0.5 * cell[3]}}});
    };
    TopoDS_Face face = face_of_uv_loops(s, {outer});
    bool stays = false;
    for (int round = 0; round < 6 && !stays; ++round) {
      std::vector<double> U, V;
      facet_grid(face, rel * sampleparts::vertex_box_size(face), &U, &V);
      const std::size_t i = std::upper_bound(U.begin(), U.end(), 60.0) - U.begin() - 1;
      const std::size_t j = std::upper_bound(V.begin(), V.end(), 70.0) - V.begin() - 1;
      const double now[5] = {U[i], V[j], U[i + 1] - U[i], V[j + 1] - V[j],
                             std::min(least_snap(U), least_snap(V))};
      stays = std::equal(now, now + 5, cell);
      std::copy(now, now + 5, cell);
      if (!stays) face = face_at();
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(stays);
    ASSERT_TRUE(occtbrep::occt_valid(face));
    expect_whole_along_its_edges(face, rel * sampleparts::vertex_box_size(face), 7);
    realmodels::expect_face_facetted_within_tolerance(face, "grid meeting", rel);
  }
}
