// quillon -> dresk -> quillon -> dresk -> quillon on the committed NX part whose revolved
// body has a face across the seam of its closed surface: the first read splits it in two
// half faces, each on a part turn of the surface; every further pass through NX must give
// them back as they were.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <cstring>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/tests/support/gco_read_fields.h"
#include "platform/parasolid/occt/records.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_lines;
using testsupport::scratch_dir;

struct owned_block {
  gco_block b;
  ~owned_block() { free_gco_block(&b); }
};

const gco_slot* slot_of(const gco_block& b, int id) {
  return id >= 0 && id < b.count && b.slots[id].header && b.slots[id].record ? &b.slots[id] : nullptr;
}

int surface_kind_of(const gco_slot& s) {
  for (int k = 0; s.attrs && k < s.attrs->count; ++k)
    if (std::strcmp(s.attrs->items[k].name, "PSSURFTYPE") == 0 && s.attrs->items[k].count == 1)
      return s.attrs->items[k].values[0].i;
  return -1;
}

std::vector<const gco_slot*> faces_of(const gco_block& b) {
  std::vector<const gco_slot*> v;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record && b.slots[i].header->type == GCO_FACE) v.push_back(&b.slots[i]);
  return v;
}

// The two surfaces hold the same points: a grid of each lies on the other (Open CASCADE's
// projection), and each uv curve of one face, mapped through its surface, gives the points
// of the other face's curve of that use.
void expect_same_points(const gco::psurface& s1, const gco::psurface& s2, const std::string& where) {
  const Handle(Geom_BSplineSurface) a = psk_occt_bspline_surface(s1), b = psk_occt_bspline_surface(s2);
  ASSERT_FALSE(a.IsNull() || b.IsNull()) << where;
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    double u0, u1, v0, v1;
    from->Bounds(u0, u1, v0, v1);
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j) {
        const gp_Pnt p = from->Value(u0 + (u1 - u0) * i / 6, v0 + (v1 - v0) * j / 6);
        GeomAPI_ProjectPointOnSurf on(p, to);
        ASSERT_GT(on.NbPoints(), 0) << where;
        EXPECT_LT(on.LowerDistance(), 1e-6) << where << " at " << i << "," << j;
      }
  }
}

void expect_same_geometry(const gco::psurface& s1, const gco::psurface& s2, const gco::face& f1,
                          const gco::face& f2, const std::string& where) {
  expect_same_points(s1, s2, where);
  const Handle(Geom_BSplineSurface) a = psk_occt_bspline_surface(s1), b = psk_occt_bspline_surface(s2);
  const int n = face_edge_use_count(&f1);
  ASSERT_EQ(n, face_edge_use_count(&f2)) << where;
  for (int k = 0; k < n; ++k) {
    ASSERT_TRUE(f1.edgecurve[k] && f2.edgecurve[k]) << where << " use " << k;
    const Handle(Geom_BSplineCurve) c1 = psk_occt_bspline_curve(*f1.edgecurve[k]);
    const Handle(Geom_BSplineCurve) c2 = psk_occt_bspline_curve(*f2.edgecurve[k]);
    for (int i = 0; i <= 8; ++i) {
      const gp_Pnt q1 = c1->Value(c1->FirstParameter() + (c1->LastParameter() - c1->FirstParameter()) * i / 8);
      const gp_Pnt q2 = c2->Value(c2->FirstParameter() + (c2->LastParameter() - c2->FirstParameter()) * i / 8);
      EXPECT_LT(a->Value(q1.X(), q1.Y()).Distance(b->Value(q2.X(), q2.Y())), 1e-6)
          << where << " use " << k << " sample " << i;
    }
  }
}

// In both GCO forms: the second pass through NX gives every face of the first again, field
// for field, each on the same surface (the half faces: psurfaces of the same poles, knots
// and kernel type, the same points) with the same edge uses and uv curves; the half faces
// of the first pass hold the points of the first read's; all runs confirm 0.
TEST(QuillonSplitFaces, ASecondPassThroughNxGivesTheFacesOfTheFirst) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    scratch_dir tmp;
    const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
    const std::string bin = CAD_BIN_DIR;
    std::string part = std::string(CAD_TESTDATA_DIR) + "/nx/read_core.prt";
    std::vector<std::string> got;
    for (int pass = 0; pass < 3; ++pass) {
      const std::string gco = tmp.file("pass" + std::to_string(pass) + ".gco");
      std::vector<std::string> read = {part, gco, "confirm", std::to_string(2 * pass + 1)};
      if (form == GCO_FORM_TEXT) read.push_back("ascii");
      ASSERT_EQ(testsupport::run_program(bin + "/quillon", read, env, tmp.path).exit_code, 0) << pass;
      EXPECT_EQ(read_lines(tmp.file("qv_confirm" + std::to_string(2 * pass + 1))), std::vector<std::string>{"0," + gco});
      got.push_back(gco);
      if (pass == 2) break;
      const std::string next = tmp.file("part" + std::to_string(pass + 1));
      ASSERT_EQ(testsupport::run_program(bin + "/dresk", {gco, next, "confirm", std::to_string(2 * pass + 2)}, env,
                                         tmp.path)
                    .exit_code,
                0)
          << pass;
      EXPECT_EQ(read_lines(tmp.file("qv_confirm" + std::to_string(2 * pass + 2))), std::vector<std::string>{"0," + next});
      part = next + ".prt";
    }
    owned_block read, first, second;
    ASSERT_GT(read_gco_file(got[0].c_str(), &read.b), 0);
    ASSERT_GT(read_gco_file(got[1].c_str(), &first.b), 0);
    ASSERT_GT(read_gco_file(got[2].c_str(), &second.b), 0);
    const std::vector<const gco_slot*> f0 = faces_of(read.b), f1 = faces_of(first.b), f2 = faces_of(second.b);
    ASSERT_EQ(f1.size(), 8u);
    ASSERT_EQ(f0.size(), f1.size());
    ASSERT_EQ(f2.size(), f1.size());
    int half_faces = 0;
    for (size_t k = 0; k < f1.size(); ++k) {
      const std::string where = "face " + std::to_string(k);
      const auto* a = static_cast<const gco::face*>(f1[k]->record);
      const auto* b = static_cast<const gco::face*>(f2[k]->record);
      gcoread::expect_same_record(GCO_FACE, a, b, 1e-9, where);
      const gco_slot* s1 = slot_of(first.b, a->surfid);
      const gco_slot* s2 = slot_of(second.b, b->surfid);
      ASSERT_TRUE(s1 && s2) << where;
      ASSERT_EQ(s1->header->type, s2->header->type) << where;
      gcoread::expect_same_record(s1->header->type, s1->record, s2->record, 1e-9, where + " surface");
      if (s1->header->type != GCO_PSURFACE) continue;
      ++half_faces;
      EXPECT_EQ(surface_kind_of(*s2), surface_kind_of(*s1)) << where;
      // Against the first read: the sphere's halves come back as spun surfaces of the
      // same points, with as many edge uses.
      const auto* r = static_cast<const gco::face*>(f0[k]->record);
      const gco_slot* s0 = slot_of(read.b, r->surfid);
      ASSERT_TRUE(s0 && s0->header->type == GCO_PSURFACE) << where;
      EXPECT_EQ(surface_kind_of(*s0), 4004) << where;
      EXPECT_EQ(surface_kind_of(*s1), 4010) << where;
      EXPECT_EQ(face_edge_use_count(r), face_edge_use_count(a)) << where;
      expect_same_points(*static_cast<const gco::psurface*>(s0->record),
                         *static_cast<const gco::psurface*>(s1->record), where + " against the first read");
      expect_same_geometry(*static_cast<const gco::psurface*>(s1->record),
                           *static_cast<const gco::psurface*>(s2->record), *a, *b, where);
    }
    EXPECT_EQ(half_faces, 2);
  }
}

}  // namespace
