// strake's tessellated output of Open CASCADE's sample parts (occt-misc), read by the test
// importer and written as GCO files: every face the facetter takes is in the polygon set
// (the set's area is those faces' exact area), each face it refuses is named, and the
// confirm line says whether any was refused.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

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

// The area of the triangles of the dump's ".addPrimitive([...]" lines. [out] triangles, and
// backwards: the triangles wound against the normals given with them.
double dumped_area(const std::string& dump, int* triangles, int* backwards) {
  double area = 0;
  *triangles = *backwards = 0;
  for (size_t at = dump.find(".addPrimitive(["); at != std::string::npos; at = dump.find(".addPrimitive([", at + 1)) {
    const char* p = dump.c_str() + at + 15;
    double v[9], n[9];
    for (double& x : v) x = std::strtod(p, const_cast<char**>(&p));
    p = std::strchr(p, '[') + 1;
    for (double& x : n) x = std::strtod(p, const_cast<char**>(&p));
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
    ++*triangles;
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
  int exit_code = -1, triangles = 0, backwards = 0;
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
  r.area = dumped_area(read_file(tmp.file("part.jtdump")), &r.triangles, &r.backwards);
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

void expect_run(const tess_run& r, const occtimport::imported_model& model, const char* name) {
  std::set<int> face_ids;
  for (const occtimport::imported_face& f : model.faces) face_ids.insert(f.gco_id);
  for (int id : r.refused) EXPECT_TRUE(face_ids.count(id)) << "named face " << id << " is no face of the part";
  EXPECT_LT(r.refused.size(), model.faces.size()) << r.log;
  EXPECT_EQ(r.exit_code, r.refused.empty() ? 0 : 1) << r.log;
  EXPECT_EQ(r.confirm, r.refused.empty() ? "0,part\n" : "2,part\n") << r.log;
  EXPECT_GT(r.triangles, 0);
  EXPECT_EQ(r.backwards, 0) << name;
  const double expected = exact_area(model, r.refused);
  EXPECT_NEAR(r.area, expected, 0.02 * expected) << name << ": " << r.refused.size() << " faces refused";
  std::printf("  %s: %zu faces, %zu refused, %d triangles (%d backwards), area %g of %g\n", name,
              model.faces.size(), r.refused.size(), r.triangles, r.backwards, r.area, expected);
}

// As read, and again with its middle face on no surface: that face alone is named, the
// others are written.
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

  expect_run(run_tess(tmp, "part.gco", tol), model, GetParam());
  if (model.faces.size() < 2) return;
  const tess_run r = run_tess(tmp, "broken.gco", tol);
  EXPECT_EQ(r.refused, std::set<int>{broken}) << r.log;
  expect_run(r, model, GetParam());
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
