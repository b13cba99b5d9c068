// strake's tessellated output of Open CASCADE's sample parts (occt-misc), read by the test
// importer and written as GCO files: every face the facetter takes is in the polygon set
// (the set's area is those faces' exact area), each face it refuses is named, and the
// confirm line says whether any was refused.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/file_writer.h"
#include "gco/records/face.h"
#include "testsupport/occt_import.h"
#include "testsupport/test_support.h"

using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

const std::string kStrake = std::string(CAD_BIN_DIR) + "/strake";
const char* const kDataDir = "/usr/share/opencascade/data/";

// The triangles of the dump's ".addPrimitive([...]" lines: vertices and their normals.
struct dumped_triangle {
  double v[9], n[9];
};
std::vector<dumped_triangle> dumped_triangles(const std::string& dump) {
  std::vector<dumped_triangle> out;
  for (size_t at = dump.find(".addPrimitive(["); at != std::string::npos; at = dump.find(".addPrimitive([", at + 1)) {
    dumped_triangle t;
    const char* p = dump.c_str() + at + 15;
    for (double& x : t.v) x = std::strtod(p, const_cast<char**>(&p));
    p = std::strchr(p, '[') + 1;
    for (double& x : t.n) x = std::strtod(p, const_cast<char**>(&p));
    out.push_back(t);
  }
  return out;
}

// The area of the triangles. [out] backwards: the triangles wound against the normals given
// with them; inward: the vertex normals a right angle or more off their triangle's winding.
double dumped_area(const std::vector<dumped_triangle>& triangles, int* backwards, int* inward) {
  double area = 0;
  *backwards = *inward = 0;
  for (const dumped_triangle& t : triangles) {
    const double* v = t.v;
    const double* n = t.n;
    const double u[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]}, w[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
    const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    area += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
    double along = 0;
    for (int d = 0; d < 3; ++d) along += c[d] * (n[d] + n[3 + d] + n[6 + d]);
    // Wound against the normals by more than a right angle's width of doubt: a triangle
    // nearly edge-on to its normals has no winding to get wrong.
    double cn = 0, nn = 0;
    for (int d = 0; d < 3; ++d) {
      const double s = n[d] + n[3 + d] + n[6 + d];
      cn += c[d] * c[d];
      nn += s * s;
    }
    if (along < -0.1 * std::sqrt(cn * nn)) ++*backwards;
    // The same doubt for each vertex normal: a sliver edge-on to the surface is passed over.
    for (int k = 0; k < 3; ++k) {
      const double* nk = n + 3 * k;
      if (c[0] * nk[0] + c[1] * nk[1] + c[2] * nk[2] < -0.1 * std::sqrt(cn * (nk[0] * nk[0] + nk[1] * nk[1] + nk[2] * nk[2])))
        ++*inward;
    }
  }
  return area;
}

// The gco ids named by "Error in processing face N of solid S" lines.
std::set<int> refused_faces(const std::string& log) {
  std::set<int> ids;
  const std::string key = "Error in processing face ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
    ids.insert(std::atoi(log.c_str() + at + key.size()));
  return ids;
}

class StrakeRealParts : public ::testing::TestWithParam<const char*> {};

// One strake run on the file: the faces it refused, the confirm line, completion and the
// polygon set's area and triangles.
struct tess_run {
  std::set<int> refused;
  std::string log, confirm;
  int exit_code = -1, triangles = 0, backwards = 0, inward = 0;
  std::vector<dumped_triangle> mesh;
  double area = 0;
};
tess_run run_tess(const scratch_dir& tmp, const std::string& gco, const char* tol) {
  tess_run r;
  std::remove(tmp.file("qv_confirm1").c_str());
  testsupport::program_run run = testsupport::run_program(
      kStrake, {gco, "part", "tess_output", "soltol", tol, "confirm", "1"}, testsupport::scratch_environment(tmp.path),
      tmp.path);
  r.exit_code = run.exit_code;
  r.log = read_file(tmp.file("qvcprogressai.log"));
  r.confirm = read_file(tmp.file("qv_confirm1"));
  r.refused = refused_faces(r.log);
  r.mesh = dumped_triangles(read_file(tmp.file("part.jtdump")));
  r.triangles = static_cast<int>(r.mesh.size());
  r.area = dumped_area(r.mesh, &r.backwards, &r.inward);
  return r;
}

// The exact area of the faces not in `left_out`.
double exact_area(const occtimport::imported_model& model, const std::set<int>& left_out) {
  double area = 0;
  for (const occtimport::imported_face& f : model.faces) {
    if (left_out.count(f.gco_id)) continue;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(f.face, props);
    area += props.Mass();
  }
  return area;
}

// The run lost exactly the faces in `left_out`: it names them, its completion and confirm
// line say so, and the polygon set covers every other face with its normals out of the solid.
void expect_run(const tess_run& r, const occtimport::imported_model& model, const std::set<int>& left_out,
                const char* name) {
  EXPECT_EQ(r.refused, left_out) << r.log;
  EXPECT_EQ(r.exit_code, left_out.empty() ? 0 : 1) << r.log;
  EXPECT_EQ(r.confirm, left_out.empty() ? "0,part\n" : "2,part\n") << r.log;
  EXPECT_GT(r.triangles, 0);
  EXPECT_EQ(r.backwards, 0) << name;
  EXPECT_EQ(r.inward, 0) << name;
  const double expected = exact_area(model, left_out);
  EXPECT_NEAR(r.area, expected, 0.02 * expected) << name << ": " << left_out.size() << " faces left out";
  std::printf("  %s: %zu faces, %zu refused, %d triangles (%d backwards, %d normals inward), area %g of %g\n",
              name, model.faces.size(), r.refused.size(), r.triangles, r.backwards, r.inward, r.area, expected);
}

// As read, every face is written; again with its middle face on no surface, that face alone
// is named and the others are written.
TEST_P(StrakeRealParts, EveryFaceTheFacetterTakesIsWrittenAndTheOthersNamed) {
  TopoDS_Shape shape;
  std::string why;
  const std::string path = std::string(kDataDir) + GetParam();
  if (!testsupport::file_exists(path)) GTEST_SKIP() << path << " is not installed (occt-misc)";
  ASSERT_EQ(occtimport::read_occt_file(path, &shape, &why), 0) << why;
  gco_block block;
  occtimport::imported_model model;
  ASSERT_EQ(occtimport::import_occt_shape(&block, shape, &model, &why), 0) << why;
  // Facets within 1e-3 of the part's size (soltol), whatever its units.
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  char tol[32];
  std::snprintf(tol, sizeof tol, "%g", 1e-3 * std::sqrt(box.SquareExtent()));
  scratch_dir tmp;
  ASSERT_EQ(write_gco_file(tmp.file("part.gco").c_str(), 0, block.slots, block.count), 0);
  const int broken = model.faces[model.faces.size() / 2].gco_id;
  static_cast<gco::face*>(block.slots[broken].record)->surfid = model.solids[0];
  ASSERT_EQ(write_gco_file(tmp.file("broken.gco").c_str(), 0, block.slots, block.count), 0);
  free_gco_block(&block);

  expect_run(run_tess(tmp, "part.gco", tol), model, {}, GetParam());
  if (model.faces.size() < 2) return;
  expect_run(run_tess(tmp, "broken.gco", tol), model, {broken}, GetParam());
}

// A ball and a box with every edge blended (its corners blends that collapse to a point),
// made with Open CASCADE: at the ball's poles and the corners' collapsed points the vertex
// normals are the surface's from inside each triangle, as everywhere else: every one within
// a right angle of its triangle's winding, and on the ball the radial direction.
TEST(StrakeDegeneratePoints, ABallAndABlendedBoxHaveEveryVertexNormalOut) {
  const gp_Pnt centre(1, 2, 3);
  BRepPrimAPI_MakeBox box(20, 20, 20);
  BRepFilletAPI_MakeFillet blend(box.Shape());
  for (TopExp_Explorer e(box.Shape(), TopAbs_EDGE); e.More(); e.Next()) blend.Add(3, TopoDS::Edge(e.Current()));
  blend.Build();
  ASSERT_TRUE(blend.IsDone());
  const struct {
    const char* name;
    TopoDS_Shape shape;
    bool ball;
  } shapes[] = {{"ball", BRepPrimAPI_MakeSphere(centre, 10).Shape(), true}, {"blended box", blend.Shape(), false}};
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.name);
    gco_block block;
    occtimport::imported_model model;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&block, c.shape, &model, &why), 0) << why;
    scratch_dir tmp;
    ASSERT_EQ(write_gco_file(tmp.file("part.gco").c_str(), 0, block.slots, block.count), 0);
    free_gco_block(&block);
    const tess_run r = run_tess(tmp, "part.gco", "0.02");
    expect_run(r, model, {}, c.name);
    int against = 0, off_radial = 0;
    for (const dumped_triangle& t : r.mesh) {
      const double* v = t.v;
      const double u[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]}, w[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
      const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      for (int k = 0; k < 3; ++k) {
        const double* n = t.n + 3 * k;
        if (x[0] * n[0] + x[1] * n[1] + x[2] * n[2] <= 0) ++against;
        const double d[3] = {v[3 * k] - centre.X(), v[3 * k + 1] - centre.Y(), v[3 * k + 2] - centre.Z()};
        const double along = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) /
                             std::sqrt((d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
        if (c.ball && along < std::cos(M_PI / 180)) ++off_radial;
      }
    }
    EXPECT_EQ(against, 0) << r.triangles;
    EXPECT_EQ(off_radial, 0) << r.triangles;
  }
}

INSTANTIATE_TEST_SUITE_P(SampleParts, StrakeRealParts,
                         ::testing::Values("occ/bottle.brep", "occ/CrankArm.brep", "occ/Pump_Nut.brep",
                                           "occ/Ball.brep", "occ/MAT.brep", "step/screw.step", "iges/hammer.iges",
                                           "iges/bearing.iges", "step/linkrods.step"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           n = n.substr(n.find('/') + 1);
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
