// The face diagnostics dump and the detailed surface and curve listings: golden listings of
// a plain face, and faces with one fault each whose '*' lines must be exactly the lines
// that report that fault.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/prep/face_dump.h"
#include "brep/prep/surface_dumps.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

using facefix::add_entity;

// A rectangular face [x0, x1] x [y0, y1] in z = 0 with its solid: four vertices, four edges
// (two-point strings, or a given 3D curve for the first), uv curves the lines of the corners
// in the surface's (u, v) = ((x - ox) / sx, (y - oy) / sy).
struct rect_face {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  int surf = -1, face = -1, solid = -1;
  int v[4] = {0, 0, 0, 0}, e[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
  double P[4][3];
  double uv[4][2];
};

gco::pcurve* uv_line(const double* a, const double* z) {
  const double pts[8] = {a[0], a[1], 0, 1, z[0], z[1], 0, 1};
  const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}

gco::string* segment(const double* a, const double* z) {
  const double pts[6] = {a[0], a[1], a[2], z[0], z[1], z[2]};
  return create_string({{302, 2, pts}, {304, 0, nullptr}});
}

// surface: a plane (psurface 0) or a flat bilinear psurface over [0, 2] x [0, 1] with
// knots 0..1 (psurface 1). first_curve: the 3D curve of the bottom edge (null: a string).
void build_rect(rect_face* r, int psurface, gco::pcurve* first_curve = nullptr) {
  gco_block* b = r->b;
  // A spare slot first, so that gco ids and slot ids and positions all differ.
  add_entity(b, GCO_POINT, 'n', nullptr);
  if (psurface) {
    const double net[16] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 1, 0, 1, 2, 1, 0, 1};
    const double k[2] = {0, 1}, o[3] = {0, 0, 0};
    r->surf = add_entity(b, GCO_PSURFACE, 'g',
                         create_psurface(802, 1, 1, 2, 2, net, 0.0, k, k, o, 0, 0, 0, 0, 0, 0, 0));
  } else {
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    r->surf = add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, u, v));
  }
  const double xy[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    r->P[i][0] = xy[i][0], r->P[i][1] = xy[i][1], r->P[i][2] = 0;
    r->uv[i][0] = psurface ? xy[i][0] / 2 : xy[i][0];
    r->uv[i][1] = xy[i][1];
    r->v[i] = add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, r->P[i], 0, 0, nullptr));
  }
  const int face_slot = b->count + 8;  // after four curves and four edges
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    r->c[i] = i == 0 && first_curve ? add_entity(b, GCO_PCURVE, 'g', first_curve)
                                    : add_entity(b, GCO_STRING, 'g', segment(r->P[i], r->P[j]));
    const int32_t faces[2] = {face_slot, -1}, verts[2] = {r->v[i], r->v[j]};
    r->e[i] = add_entity(b, GCO_EDGE, 'g', create_edge(2200, r->c[i], 1, faces, verts));
  }
  for (int i = 0; i < 4; ++i) {
    auto* vx = static_cast<gco::vertex*>(b->slots[r->v[i]].record);
    const int32_t list[2] = {r->e[(i + 3) % 4], r->e[i]};
    gco::vertex* nv = create_vertex(2300, vx->org, face_slot + 1, 2, list);
    free_vertex(&vx);
    b->slots[r->v[i]].record = nv;
  }
  gco::face* f = create_face(2100, face_slot + 1, r->surf, 1, 4, 1);
  f->nedges[0] = 4;
  for (int i = 0; i < 4; ++i) {
    f->edgeptr[i] = r->e[i];
    f->direction[i] = 1;
    f->edgecurve[i] = uv_line(r->uv[i], r->uv[(i + 1) % 4]);
  }
  r->face = add_entity(b, GCO_FACE, 'g', f);
  const int32_t nf[1] = {1}, ids[1] = {r->face};
  r->solid = add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 1, 1, nf, ids));
  ASSERT_EQ(r->face, face_slot);
}

gco::face* face_of(rect_face& r) { return static_cast<gco::face*>(r.b->slots[r.face].record); }

std::string dump(gco_block* b, int face, int mode, double tol = 0.001) {
  testsupport::run_log_capture log;
  dump_gco_face(b, face, nullptr, mode, tol);
  return log.str();
}

std::vector<std::string> star_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '*') out.push_back(line);
  return out;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class FaceDump : public ::testing::Test {
 protected:
  void SetUp() override { freshrun::reset_run(); }
  void TearDown() override { freshrun::reset_run(); }
};

TEST_F(FaceDump, PlainRectangleListsEveryCheckWithoutAMark) {
  rect_face r;
  build_rect(&r, 0);
  const std::string out = dump(r.b, r.face, 0);
  EXPECT_TRUE(star_lines(out).empty()) << out;
  // Heading and face sections, whole.
  const std::string head =
      "----------- GCO FACE OBJECT STRUCTURE -----------\n"
      "3D tolerance being used = 0.001000\n"
      "Model units are mm\n"
      "Gco id of Face   = " + std::to_string(r.face) + ",   Name : \n"
      "Belongs to BREPSOL = " + std::to_string(r.face + 1) + ",   Name : \n"
      "Has base Surface = " + std::to_string(r.surf) + ",   Name : \n"
      "  Surface type PLANE\n"
      "UV extents of Surface & Face\n"
      "  Surf min u,v  = (-10000.000000,-10000.000000)\n"
      "  Surf max u,v  = (10000.000000,10000.000000)\n"
      "  Face min u,v  = (0.000000,0.000000)\n"
      "  Face max u,v  = (2.000000,1.000000)\n"
      "face->dirn   1\n"
      "face->ndom   1\n"
      "Domain 0\n"
      "   face->nedges[0] = 4\n"
      "   Index range of edges in this domain: 0 to 3\n";
  ASSERT_GE(out.size(), head.size());
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(out.substr(out.size() - 55), "---------------------- END ---------------------------\n");
  // Every use: its 2D and 3D sections in order, each check passed.
  for (int j = 0; j < 4; ++j) {
    const std::string at = "   2D edge   " + std::to_string(j) + "\n";
    ASSERT_NE(out.find(at), std::string::npos) << j;
  }
  EXPECT_EQ(count_of(out, "     Start point EQUAL to end point of previous edge\n"), 4);
  EXPECT_EQ(count_of(out, "     Start point EQUAL to end point of previous 3D edge\n"), 4);
  EXPECT_EQ(count_of(out, "     2D and 3D edges are synchronized\n"), 4);
  EXPECT_EQ(count_of(out, "Vertex links 2 edges"), 8);
  EXPECT_EQ(out.find("INS POI"), std::string::npos);
  EXPECT_EQ(out.find("PCURVE OBJECT STRUCTURE"), std::string::npos);
}

TEST_F(FaceDump, PlainRectangleFirstUseGolden) {
  rect_face r;
  build_rect(&r, 0);
  const std::string out = dump(r.b, r.face, 0);
  const size_t a = out.find("   2D edge   0\n"), z = out.find("   2D edge   1\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(z, std::string::npos);
  const std::string got = out.substr(a, z - a);
  char sp[64], suv[64];
  snprintf(sp, sizeof sp, "(%f,%f,%f)", 2.0, 0.0, 0.0);
  snprintf(suv, sizeof suv, "[%f, %f]", 2.0, 0.0);
  // The bottom edge (0,0) -> (2,0): the farthest points of the deviation scans are their
  // first samples (all distances are 0), the 3D one at 0.005 of the curve.
  const std::string want =
      "   2D edge   0\n"
      "     Edgecurve degree 1\n"
      "     Edgecurve npts 2\n"
      "     2D edge curve end points:\n"
      "     0.000000 0.000000\n"
      "     2.000000 0.000000\n"
      "     Distance between its end points = 2.0000000000000\n"
      "     Start point EQUAL to end point of previous edge\n"
      "     Curve is within parametric bounds of surface\n"
      "     Points on surface from 2D edge seg end points :-\n"
      "     Number of points = 2\n"
      "     (1) 0.000000 0.000000 0.000000\n"
      "     (2) 2.000000 0.000000 0.000000\n"
      "   3D edge curve  0 (gco_id = " + std::to_string(r.c[0]) + ",   Name = )\n"
      "     Edge id " + std::to_string(r.e[0]) + ", direction = 1 (same as 2D edge)\n"
      "       NOT shared by any other Face\n"
      "     Curve type : LINE\n"
      "     Edge start is EQUAL to its surface point\n"
      "     Edge end is EQUAL to its surface point\n"
      "     Distance between its end points = 2.0000000000000\n"
      "     Start point EQUAL to end point of previous 3D edge\n"
      "     Start vertex : (gco_id = " + std::to_string(r.v[0]) + ")\n"
      "       Vertex links 2 edges with gco ids:\n"
      "          " + std::to_string(r.e[3]) + "\n"
      "          " + std::to_string(r.e[0]) + "\n"
      "     End vertex   : (gco_id = " + std::to_string(r.v[1]) + ")\n"
      "       Vertex links 2 edges with gco ids:\n"
      "          " + std::to_string(r.e[0]) + "\n"
      "          " + std::to_string(r.e[1]) + "\n"
      "     Start vertex EQUAL to start point of 3D edge\n"
      "     End vertex EQUAL to end point of 3D edge\n"
      "     Max deviation from surface curve = 0.0000000000000\n"
      "       Point on 3D edge = (0.010000,0.000000,0.000000)\n"
      "       3D edge param val = 0.005000\n"
      "       Equivalent 2D edge param val = 0.005000\n"
      "       Dist of 3D edge point from surface = 0.000000\n"
      "       Point on surface = (0.010000,0.000000,0.000000)\n"
      "       Surface params at this point = [0.010000, 0.000000]\n"
      "     Max deviation from surface = 0.0000000000000\n"
      "       Point on 3D edge = (0.010000,0.000000,0.000000)\n"
      "       3D edge param val = 0.005000\n"
      "       Point on surface = (0.010000,0.000000,0.000000)\n"
      "       Surface params at this point = [0.010000, 0.000000]\n"
      "     2D and 3D edges are synchronized\n"
      "       Max synchronization distance between 2D and 3D edge points = 0.000000\n"
      "       This is at point index [0]\n";
  EXPECT_EQ(got, want);
}

// A fault and its run: the '*' lines are exactly those that report it.
struct fault_case {
  const char* name;
  int psurface;
  int mode;
  void (*spoil)(rect_face& r);
  std::vector<std::string> stars;
  const char* also = "";  // unmarked lines the listing must hold
};

TEST_F(FaceDump, EachFaultGivesItsOwnMarkedLinesOnly) {
  const std::vector<fault_case> cases = {
      {"plain psurface", 1, 0, [](rect_face&) {}, {}},
      {"vertex off its edge ends", 0, 0,
       [](rect_face& r) { static_cast<gco::vertex*>(r.b->slots[r.v[2]].record)->org[2] = 0.05; },
       // The right edge's end and the top edge's start miss the moved vertex.
       {"*      Gap = 0.050000", "*      Gap = 0.050000"}},
      {"uv gap between two uses", 0, 0,
       [](rect_face& r) {
         // The right edge's uv curve starts 0.01 above the corner.
         gco::face* f = face_of(r);
         free_pcurve(&f->edgecurve[1]);
         const double a[2] = {2, 0.01};
         f->edgecurve[1] = uv_line(a, r.uv[2]);
       },
       {"*      Gap = 0.010000", "*    2D and 3D edges are NOT SYNCHRONIZED"},
       "     Edge start DOES NOT match end point of previous 2D edge\n"
       "       Current start point   2.000000 0.010000\n"
       "       Previous end point    2.000000 0.000000\n"
       "       Gap = 0.010000\n"},
      {"clockwise loop", 0, 0,
       [](rect_face& r) {
         // The same boundary walked backwards: uses reversed, each with direction -1.
         gco::face* f = face_of(r);
         for (int i = 0; i < 4; ++i) free_pcurve(&f->edgecurve[i]);
         for (int i = 0; i < 4; ++i) {
           const int k = 3 - i;
           f->edgeptr[i] = r.e[k];
           f->direction[i] = -1;
           f->edgecurve[i] = uv_line(r.uv[(k + 1) % 4], r.uv[k]);
         }
       },
       {"*  Outer loop is CLOCKWISE"}},
      {"one uv curve reversed", 0, 0,
       [](rect_face& r) {
         gco::face* f = face_of(r);
         free_pcurve(&f->edgecurve[0]);
         f->edgecurve[0] = uv_line(r.uv[1], r.uv[0]);
       },
       {"* Domain [0] may have reversed 2D edges", "*      Gap = 2.000000", "*      Gap = 2.000000",
        "*    Edgedirn flag is WRONG", "*    2D and 3D edges are NOT SYNCHRONIZED"}},
      {"vertices at the wrong ends", 0, 0,
       [](rect_face& r) {
         auto* e = static_cast<gco::edge*>(r.b->slots[r.e[0]].record);
         std::swap(e->vertid[0], e->vertid[1]);
       },
       {"*      Gap = 2.000000", "*      Gap = 2.000000", "*    Vertices associated with WRONG ends of 3D edge"}},
      {"uv curve past the surface box", 1, 0,
       [](rect_face& r) {
         // The right side moved to x = 2.2: its uv line at u = 1.1, past the knot range.
         const double x = 2.2;
         gco::face* f = face_of(r);
         for (int i : {1, 2}) {
           r.P[i][0] = x;
           r.uv[i][0] = x / 2;
           static_cast<gco::vertex*>(r.b->slots[r.v[i]].record)->org[0] = x;
         }
         for (int i = 0; i < 3; ++i) {
           free_pcurve(&f->edgecurve[i]);
           f->edgecurve[i] = uv_line(r.uv[i], r.uv[(i + 1) % 4]);
           gco::string* s = static_cast<gco::string*>(r.b->slots[r.c[i]].record);
           free_string(&s);
           r.b->slots[r.c[i]].record = segment(r.P[i], r.P[(i + 1) % 4]);
         }
       },
       // Each of the three uses leaves the box; each 3D curve lies past the surface's edge
       // x = 2 by 0.2, its farthest deviation sample (0.995 of the way, or at x = 2.2 all
       // along) 0.189 or 0.2 away from the surface.
       {"*    Curve GOES BEYOND u-max boundary of surface", "*    Max deviation from surface = 0.1890000000000",
        "*    3D curve is BEYOND edge of surface by 0.200000", "*    Curve GOES BEYOND u-max boundary of surface",
        "*      Dist of 3D edge point from surface = 0.200000", "*    Max deviation from surface = 0.2000000000000",
        "*    3D curve is BEYOND edge of surface by 0.200000", "*    Curve GOES BEYOND u-max boundary of surface",
        "*    Max deviation from surface = 0.1890000000000", "*    3D curve is BEYOND edge of surface by 0.200000"}},
  };
  for (const auto& c : cases) {
    rect_face r;
    build_rect(&r, c.psurface);
    c.spoil(r);
    const std::string out = dump(r.b, r.face, c.mode);
    EXPECT_EQ(star_lines(out), c.stars) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.also), std::string::npos) << c.name;
  }
}


TEST_F(FaceDump, ModesAddTheirListsAndNothingElse) {
  // Two surface check points on the face: mode 4 lists them, the others only summarise them.
  struct mode_case {
    int mode;
    int ins_poi, structures, plane_lines;
  };
  const std::vector<mode_case> cases = {
      {0, 0, 0, 0}, {1, 0, 4, 1}, {2, 4 * 60, 0, 0}, {3, 4 * 60, 4, 1}, {4, 4, 0, 0}};
  for (const auto& c : cases) {
    rect_face r;
    build_rect(&r, 0);
    const double p1[5] = {0.5, 0.25, 0, 0.5, 0.25}, p2[5] = {1.5, 0.75, 0, 1.5, 0.75};
    ASSERT_EQ(add_double_arr_attribute_k_u(r.b, r.face, 241103, "FACET_POINT", 5, p1, 'k'), 0);
    ASSERT_EQ(add_double_arr_attribute_k_u(r.b, r.face, 241103, "FACET_POINT", 5, p2, 'k'), 0);
    const std::string out = dump(r.b, r.face, c.mode);
    EXPECT_TRUE(star_lines(out).empty()) << c.mode << "\n" << out;
    EXPECT_EQ(count_of(out, "INS POI: "), c.ins_poi) << c.mode;
    EXPECT_EQ(count_of(out, "----------- GCO PCURVE OBJECT STRUCTURE -----------\n"), c.structures) << c.mode;
    EXPECT_EQ(count_of(out, "  Plane coeffs = (0.000000, 0.000000, 1.000000, 0.000000)\n"), c.plane_lines) << c.mode;
    EXPECT_NE(out.find("Face has Surface Check data\n"
                       "  Number of points = 2\n"
                       "  Check Point at max dist  0.500000 0.250000 0.000000\n"
                       "    Distance from Face = 0.000000\n"
                       "  UV extents of Surface Check Data\n"
                       "    Min u,v  = (0.500000,0.250000)\n"
                       "    Max u,v  = (1.500000,0.750000)\n"
                       "    Check Data UV extents are within Face UV extents\n"),
              std::string::npos)
        << out;
    if (c.mode == 4) {
      EXPECT_NE(out.find("     2 3D Surface Check Points :-\n"
                         "INS POI: X0.500000 Y0.250000 Z0.000000\n"
                         "INS POI: X1.500000 Y0.750000 Z0.000000\n"
                         "     Corresponding uv data points :-\n"
                         "INS POI: X0.500000 Y0.250000 Z0\n"
                         "INS POI: X1.500000 Y0.750000 Z0\n"
                         "---------------------- END"),
                std::string::npos)
          << out;
    }
    if (c.mode == 2) {
      // The bottom edge's 20 points run from (0, 0) to (2, 0) in steps of 2/19.
      EXPECT_NE(out.find("     20 points actually on the 2D edge 0 :-\n"
                         "INS POI: X0.000000 Y0.000000 Z0.000000\n"
                         "INS POI: X0.105263 Y0.000000 Z0.000000\n"),
                std::string::npos);
      EXPECT_NE(out.find("INS POI: X1.894737 Y0.000000 Z0.000000\n"
                         "INS POI: X2.000000 Y0.000000 Z0.000000\n"
                         "     20 points on surface from 2D edge 0 :-\n"),
                std::string::npos);
    }
  }
}

TEST_F(FaceDump, CheckPointsOffTheFaceOrPastItsBoxAreMarked) {
  rect_face r;
  build_rect(&r, 0);
  // One off the plane by 0.01; both at u = face umax, so the smallest u lies on the face's
  // far side (beyond; the largest may touch it).
  const double p1[5] = {0.5, 0.25, 0.01, 2.0, 0.25}, p2[5] = {1.5, 0.75, 0, 2.0, 0.75};
  ASSERT_EQ(add_double_arr_attribute_k_u(r.b, r.face, 241103, "FACET_POINT", 5, p1, 'k'), 0);
  ASSERT_EQ(add_double_arr_attribute_k_u(r.b, r.face, 241103, "FACET_POINT", 5, p2, 'k'), 0);
  const std::string out = dump(r.b, r.face, 0);
  EXPECT_EQ(star_lines(out), (std::vector<std::string>{"*   Distance from Face = 0.010000",
                                                       "*   Check Data UV extents are BEYOND Face UV extents"}))
      << out;
}

TEST_F(FaceDump, NearDoubleKnotIsResolvedAtAFinerToleranceAndItsTinySpanMarked) {
  // The bottom edge as a degree-1 pcurve whose two middle knots lie 5e-9 apart: at 1e-8 of
  // the range they merge into a knot above the degree, at 1e-9 they do not.
  const double pts[16] = {0, 0, 0, 1, 1, 0, 0, 1, 1 + 1e-8, 0, 0, 1, 2, 0, 0, 1};
  const double knots[4] = {0, 0.5, 0.5 + 5e-9, 1}, o[3] = {0, 0, 0}, ext[2] = {0, 1};
  rect_face r;
  build_rect(&r, 0, create_pcurve(702, 1, 4, pts, knots, o, 0, ext, 0, 0, 0, 0, 0));
  const std::string out = dump(r.b, r.face, 1);
  EXPECT_EQ(star_lines(out),
            (std::vector<std::string>{"* Multiplicity > deg found. Tightening knot tol to 0.000000001000000",
                                      "*     Segment length =  0.0000000100000"}))
      << out;
  EXPECT_NE(out.find("     Gco id of Pcurve = " + std::to_string(r.c[0]) + "\n"
                     "     Pcurve degree    = 1\n"
                     "     # of control pts = 4\n"
                     "* Multiplicity > deg found. Tightening knot tol to 0.000000001000000\n"
                     "     Knot vector OK with tol 0.000000001000000\n"
                     "     # of segments    = 3\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("     Intermediate knot mults are ALL = 1\n"), std::string::npos);
  EXPECT_NE(out.find("     Total curve length =  2.0000000000000\n"), std::string::npos);
}

TEST_F(FaceDump, SeamFaceOnACylinderMarksOnlyItsDomainHeading) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_cylinder_seam(&fb.b);
  ASSERT_EQ(generate_face_edge_data(&fb.b, fx.faces[0], 1e-5, 0), 0);
  const std::string out = dump(&fb.b, fx.faces[0], 0);
  // The two circles close in 3D over a full turn in uv, which the dump notes (marked) as
  // what it expects of such uses.
  EXPECT_EQ(star_lines(out), (std::vector<std::string>{"* Domain 0 of Face based on CYLINDER",
                                                       "*      Expecting 3D edge to be NULL or CLOSED",
                                                       "*      Expecting 3D edge to be NULL or CLOSED"}))
      << out;
  EXPECT_NE(out.find("  Surface type CYLINDER\n"), std::string::npos);
  EXPECT_NE(out.find("Surface is CLOSED in v direction\n"), std::string::npos) << out;
  // The seam is used twice, once each way.
  EXPECT_NE(out.find("direction = 1 (same as 2D edge)"), std::string::npos);
  EXPECT_NE(out.find("direction = -1 (opposite to 2D edge)"), std::string::npos);
}

TEST_F(FaceDump, MissingRecordAndDefaultTolerances) {
  rect_face r;
  build_rect(&r, 0);
  EXPECT_EQ(dump(r.b, r.surf, 0),
            "----------- GCO FACE OBJECT STRUCTURE -----------\n"
            " NULL \n"
            "---------------------- END ---------------------------\n");
  struct units_case {
    double units;
    const char* tol_line;
    const char* units_line;
  };
  const units_case cases[] = {{1.0, "3D tolerance being used = 0.002500\n", "Model units are mm\n"},
                              {25.4, "3D tolerance being used = 0.000100\n", "Model units are inch\n"},
                              {1000.0, "3D tolerance being used = 0.000100\n", "Model units are metres\n"},
                              {2.0, "3D tolerance being used = 0.000100\n", "Model units are UNKNOWN (units = 2.000000)\n"}};
  for (const auto& c : cases) {
    run_options.units_factor = c.units;
    // A record passed by itself: no lookups by its id.
    testsupport::run_log_capture log;
    dump_gco_face(r.b, -1, face_of(r), 0, 0.0);
    const std::string out = log.str();
    EXPECT_NE(out.find(std::string("----------- GCO FACE OBJECT STRUCTURE -----------\n") + c.tol_line + c.units_line +
                       "Gco id of Face   = -1,   Name : \n"),
              std::string::npos)
        << out;
  }
  run_options.units_factor = 1.0;
}
}  // namespace
