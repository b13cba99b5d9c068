// A face's uv curves taken again by the preparation after the solid driver built them at the
// same tolerance: the solids facet to the same bits with the record taken as without it (on
// the fixture solids and the sample parts, at a unit factor where the two tolerances agree on
// closed faces, so that records are taken), and any change to what the build read between
// the two builds makes the preparation build again.

#include <gtest/gtest.h>

#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/face_extraction.h"
#include "brep/facet/face_prep.h"
#include "brep/facet/face_uv_reuse.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"
#include "testsupport/occt_import.h"

namespace {

class FaceUvReuse : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_edge_processing_state();
    install_layer_services();
  }
  void TearDown() override {
    face_uv_reuse_enabled = 1;
    reset_edge_processing_state();
    reset_options();
    reset_progress_log();
  }
};

void put_facets(std::string* out, int rc, const face_facet_data& d) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "rc %d npts %d nfacets %d\n", rc, d.npts, d.nfacets);
  *out += buf;
  for (int i = 0; i < d.npts; ++i) {
    std::snprintf(buf, sizeof buf, "%a %a %a %a %a\n", d.points[3 * i], d.points[3 * i + 1],
                  d.points[3 * i + 2], d.uv[2 * i], d.uv[2 * i + 1]);
    *out += buf;
  }
  for (int i = 0; i < d.nfacets; ++i) {
    const facet& f = d.facets[static_cast<std::size_t>(i)];
    std::snprintf(buf, sizeof buf, "%a %a %a %d:", f.normal[0], f.normal[1], f.normal[2], f.nloops);
    *out += buf;
    for (int v : f.loops) *out += " " + std::to_string(v);
    for (double v : f.vertex_normals) {
      std::snprintf(buf, sizeof buf, " %a", v);
      *out += buf;
    }
    *out += "\n";
  }
}

// Every solid facetted (face by face where a solid fails); [out] *taken: records taken.
std::string facet_solids(gco_block* b, const std::vector<int>& solids,
                         const std::vector<int>& faces, int reuse, long* taken) {
  face_uv_reuse_enabled = reuse;
  const long before = face_uv_records_taken;
  std::string out;
  for (int s : solids) {
    face_facet_data d;
    const int rc = facet_brep_solid(b, s, &d);
    put_facets(&out, rc, d);
    if (rc == 0) continue;
    for (int f : faces) {
      face_facet_data fd;
      put_facets(&out, facet_brep_face(b, f, &fd), fd);
    }
  }
  *taken = face_uv_records_taken - before;
  face_uv_reuse_enabled = 1;
  return out;
}

// The unit factor at which the preparation's tolerance on a closed face (1e-4 / factor)
// equals the solid driver's (max(1e-5, 0.001 x facet tolerance)), bit for bit.
double agreeing_unit_factor(double facet_tol) {
  const double t1 = std::max(1e-5, 0.001 * facet_tol);
  double uf = 1e-4 / t1;
  for (int k = 0; k < 64 && 1e-4 / uf != t1; ++k)
    uf = std::nextafter(uf, 1e-4 / uf > t1 ? 1e300 : 0.0);
  EXPECT_EQ(1e-4 / uf, t1);
  return uf;
}

}  // namespace

TEST_F(FaceUvReuse, FixtureSolidsFacetAlikeWithAndWithoutRecords) {
  long taken_total = 0;
  for (double tol : {0.01, 0.05}) {
    for (const auto& s : solidfix::all_solid_fixtures()) {
      std::string out[2];
      long taken[2] = {0, 0};
      for (int reuse = 0; reuse < 2; ++reuse) {
        reset_options();
        brep_options.surface_facet_tol = tol;
        run_options.units_factor = agreeing_unit_factor(tol);
        facefix::fixture_block fb;
        solidfix::solid_fixture sf = s.build(&fb.b, s.form);
        ASSERT_GE(sf.solid, 0) << s.name;
        out[reuse] = facet_solids(&fb.b, {sf.solid}, sf.faces, reuse, &taken[reuse]);
      }
      EXPECT_EQ(taken[0], 0) << s.name;
      EXPECT_TRUE(out[0] == out[1]) << s.name << " tol " << tol;
      EXPECT_NE(out[0].find("nfacets"), std::string::npos);
      taken_total += taken[1];
    }
  }
  // The cylinder, sphere, cone and torus sides are closed analytic faces: records are taken.
  EXPECT_GT(taken_total, 4);
}

TEST_F(FaceUvReuse, SamplePartsFacetAlikeWithAndWithoutRecords) {
  const char* const models[] = {"iges/hammer.iges", "occ/CrankArm.brep", "occ/Pump_Nut.brep",
                                "occ/Ball.brep", "step/screw.step", "step/linkrods.step"};
  long taken_total = 0;
  int tried = 0;
  for (const char* file : models) {
    const std::string path = std::string("/usr/share/opencascade/data/") + file;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    TopoDS_Shape shape;
    std::string why;
    ASSERT_EQ(occtimport::read_occt_file(path, &shape, &why), 0) << why;
    Bnd_Box box;
    for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
      box.Add(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
    const double tol = 1e-3 * std::sqrt(box.SquareExtent());
    // The run's own unit factor (no record can hold: the tolerances differ), then one at
    // which they agree on closed faces.
    for (const double uf : {1.0, agreeing_unit_factor(tol)}) {
      std::string out[2];
      long taken[2] = {0, 0};
      for (int reuse = 0; reuse < 2; ++reuse) {
        reset_options();
        brep_options.surface_facet_tol = tol;
        run_options.units_factor = uf;
        facefix::fixture_block fb;
        occtimport::imported_model m;
        ASSERT_EQ(occtimport::import_occt_shape(&fb.b, shape, &m, &why), 0) << why;
        std::vector<int> faces;
        for (const auto& F : m.faces) faces.push_back(F.gco_id);
        out[reuse] = facet_solids(&fb.b, m.solids, faces, reuse, &taken[reuse]);
      }
      ++tried;
      EXPECT_TRUE(out[0] == out[1]) << file << " unit factor " << uf;
      if (uf == 1.0) {
        EXPECT_EQ(taken[1], 0) << file;
      }
      taken_total += taken[1];
    }
  }
  if (tried == 0) GTEST_SKIP() << "sample parts not installed (occt-misc)";
  EXPECT_GT(taken_total, 10);
}

namespace {

// A cylinder solid's side face in a work block, its uv curves built and recorded at tol.
struct recorded_face {
  facefix::fixture_block source;
  gco_block work;
  int solid = -1;
  int face = -1;
  face_uv_record made;
  recorded_face(double tol) {
    solidfix::solid_fixture sf =
        solidfix::add_cylinder_solid(&source.b, solidfix::surface_form::analytic);
    int side = -1;
    for (int f : sf.faces) {
      auto* fr = static_cast<gco::face*>(source.b.slots[f].record);
      if (source.b.slots[fr->surfid].header->type == GCO_CYLINDER) side = f;
    }
    work.aux = 6;
    EXPECT_EQ(extract_face_to_work_block(&source.b, side, &work, &solid), 0);
    face = static_cast<gco::bsolid*>(work.slots[solid].record)->faceid[0];
    EXPECT_EQ(generate_face_edge_data_recorded(&work, face, tol, 0, &made), 0);
  }
  ~recorded_face() { free_gco_block(&work); }
  gco::face* f() { return static_cast<gco::face*>(work.slots[face].record); }
  // The first edge of the face whose curve is a conic.
  gco::conic* circle() {
    for (int i = 0; i < face_edge_use_count(f()); ++i) {
      const int e = f()->edgeptr[i];
      if (e <= 0) continue;
      const int c = static_cast<gco::edge*>(work.slots[e].record)->curvid;
      if (work.slots[c].header->type == GCO_CONIC)
        return static_cast<gco::conic*>(work.slots[c].record);
    }
    return nullptr;
  }
};

std::string uv_bytes(gco::face* f) {
  std::string out;
  char buf[64];
  for (int i = 0; i < face_edge_use_count(f); ++i) {
    const gco::pcurve* c = f->edgecurve ? f->edgecurve[i] : nullptr;
    if (!c) {
      out += "none\n";
      continue;
    }
    for (int k = 0; k < 4 * c->npoints; ++k) {
      std::snprintf(buf, sizeof buf, "%a ", c->points[k]);
      out += buf;
    }
    for (int k = 0; c->knots && k < pcurve_knot_count(c->degree, c->npoints); ++k) {
      std::snprintf(buf, sizeof buf, "%a ", c->knots[k]);
      out += buf;
    }
    std::snprintf(buf, sizeof buf, "%a %a\n", c->origin[0], c->origin[1]);
    out += buf;
  }
  return out;
}

}  // namespace

TEST_F(FaceUvReuse, ARecordHoldsOnlyWhileNothingItReadChanged) {
  const double tol = 1e-5;
  struct change {
    const char* what;
    std::function<void(recorded_face&)> apply;
  };
  const change changes[] = {
      {"nothing", [](recorded_face&) {}},
      {"an edge's circle radius", [](recorded_face& r) { r.circle()->hmajor *= 1.0 + 1e-12; }},
      {"an edge's curve id", [](recorded_face& r) {
         gco::face* f = r.f();
         for (int i = 0; i < face_edge_use_count(f); ++i)
           if (f->edgeptr[i] > 0) {
             static_cast<gco::edge*>(r.work.slots[f->edgeptr[i]].record)->curvid += 1;
             return;
           }
       }},
      {"the cylinder's radius", [](recorded_face& r) {
         static_cast<gco::cylinder*>(r.work.slots[r.f()->surfid].record)->radius += 1e-9;
       }},
      {"a use's direction", [](recorded_face& r) { r.f()->direction[0] = -r.f()->direction[0]; }},
      {"a uv curve", [](recorded_face& r) { r.f()->edgecurve[0]->points[0] += 1e-13; }},
      {"the unit factor", [](recorded_face&) { run_options.units_factor = 2.0; }},
      {"the forced fit option", [](recorded_face&) { brep_options.make_face_force = 1; }},
  };
  for (const change& c : changes) {
    reset_options();
    recorded_face r(tol);
    ASSERT_EQ(r.made.valid, 1);
    c.apply(r);
    const int expected = std::string(c.what) == "nothing" ? 1 : 0;
    EXPECT_EQ(face_uv_record_matches(&r.work, r.face, tol, 0, &r.made), expected) << c.what;
  }
  reset_options();
  recorded_face r(tol);
  EXPECT_EQ(face_uv_record_matches(&r.work, r.face, 2e-5, 0, &r.made), 0) << "other tolerance";
  EXPECT_EQ(face_uv_record_matches(&r.work, r.face, tol, 1, &r.made), 0) << "other flag";
  EXPECT_EQ(face_uv_record_matches(&r.work, r.face, tol, 0, nullptr), 0);
  face_uv_reuse_enabled = 0;
  EXPECT_EQ(face_uv_record_matches(&r.work, r.face, tol, 0, &r.made), 0) << "switched off";
}

// The preparation at the recorded tolerance (a closed face: 1e-4 / unit factor): with an
// edge changed after the record it builds the curves again, the same as without a record;
// unchanged it takes the record, and the curves are those of a build.
TEST_F(FaceUvReuse, PreparationBuildsAgainAfterAnEdgeChanged) {
  for (const bool changed : {false, true}) {
    std::string uv[2];
    long taken[2] = {0, 0};
    for (int with_record = 0; with_record < 2; ++with_record) {
      reset_options();
      brep_options.surface_facet_tol = 0.01;
      run_options.units_factor = 10.0;  // 1e-4 / 10: the record's 1e-5
      recorded_face r(1e-5);
      ASSERT_EQ(r.made.valid, 1);
      if (changed) r.circle()->hmajor *= 1.0 + 1e-6;
      const long before = face_uv_records_taken;
      ASSERT_EQ(prepare_faces_for_facetting_reusing(&r.work, r.solid,
                                                    with_record ? &r.made : nullptr),
                0);
      taken[with_record] = face_uv_records_taken - before;
      uv[with_record] = uv_bytes(r.f());
    }
    EXPECT_EQ(taken[0], 0);
    EXPECT_EQ(taken[1], changed ? 0 : 1);
    EXPECT_TRUE(uv[0] == uv[1]) << (changed ? "edge changed" : "unchanged");
  }
}

TEST_F(FaceUvReuse, NoRecordForAFailedBuildOrAFaceItCannotDescribe) {
  // A psurface face: its record would need the surface's caches, which depend on history.
  facefix::fixture_block fb;
  solidfix::solid_fixture sf = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::psurface);
  ASSERT_GE(sf.solid, 0);
  int side = -1;
  for (int f : sf.faces)
    if (fb.b.slots[static_cast<gco::face*>(fb.b.slots[f].record)->surfid].header->type ==
        GCO_PSURFACE)
      side = f;
  ASSERT_GE(side, 0);
  face_uv_record made;
  made.valid = 1;
  EXPECT_EQ(generate_face_edge_data_recorded(&fb.b, side, 1e-5, 0, &made), 0);
  EXPECT_EQ(made.valid, 0);
  // A face the build fails on (an edge without a curve).
  recorded_face r(1e-5);
  gco::face* f = r.f();
  for (int i = 0; i < face_edge_use_count(f); ++i)
    if (f->edgeptr[i] > 0) static_cast<gco::edge*>(r.work.slots[f->edgeptr[i]].record)->curvid = -5;
  face_uv_record again;
  EXPECT_NE(generate_face_edge_data_recorded(&r.work, r.face, 1e-5, 0, &again), 0);
  EXPECT_EQ(again.valid, 0);
}
