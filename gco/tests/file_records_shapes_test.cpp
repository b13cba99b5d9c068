// GCO file layouts of the surface, B-rep and structure types: the cube and the detail and
// ditto block written in both forms and compared value by value with what the layouts
// prescribe, and the swept, ruled, analytic and NURBS surfaces, and the layouts' special
// cases (open solid, face without all its curves, ditto without a detail, bad generator).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "support/fixtures.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

using namespace gcobytes;

// Both forms of the expected file, built from the format's rules value by value.
struct expected_file {
  std::string bin = kBinaryMagic;
  text_lines txt;
  expected_file() { txt.line = kTextMagic; }
  void i(int64_t v) {
    bin += be32(v);
    txt.v(v);
  }
  void d(double x) {
    bin += bed(x);
    char b[40];
    std::snprintf(b, sizeof b, "%.16g", x);
    txt.v(std::string(b));
  }
  void c(char ch) {
    bin += ch;
    txt.v((int64_t)(signed char)ch);
  }
  void s(const std::string& t) {
    bin += str(t);
    txt.s(t);
  }
  void id(int v) {
    std::string b = be32(v);
    if (v >= 0 && v < (1 << 24)) b[0] = '#';
    bin += b;
    txt.v("#" + std::to_string(v));
  }
  void pt(const double* p) {
    for (int k = 0; k < 3; ++k) d(p[k]);
  }
  void end() { txt.end(); }
  std::string text() {
    txt.end();
    return txt.text;
  }
};

// File header, then per slot its prefix (relations and attributes as the slot has them,
// a TAG attribute at most), a line end, the record by the caller and a line end.
void file_header(expected_file& x, int count) {
  x.i(9);
  x.i(count);
  x.d(1.0);
  x.end();
}

void slot_prefix(expected_file& x, const gco_slot* slots, int i) {
  const gco_slot& s = slots[i];
  x.id(i);
  x.i(s.id);
  x.i(s.second_id);
  x.i(2);
  x.c((char)s.header->type);
  x.i(s.header->layer);
  x.c(s.header->realm);
  x.i(s.header->realm_id);
  x.c(s.header->status_flag);
  x.c(s.header->visible);
  x.c(s.header->subordinate);
  x.i(10);
  x.i(0);
  x.i(1);
  if (!s.attrs) {
    x.i(0);
  } else {
    x.i(s.attrs->count);
    for (int a = 0; a < s.attrs->count; ++a) {
      const attribute& at = s.attrs->items[a];
      ASSERT_EQ(at.kind, 't');
      x.c(at.flag);
      x.i(at.code);
      x.s(at.name);
      x.c(at.kind);
      x.i(at.count);
      x.s(at.values[0].t);
    }
  }
  x.end();
}

void pcurve_layout(expected_file& x, const gco::pcurve* pc) {
  x.i(1);
  x.i(pc->kind);
  x.i(pc->degree);
  x.i(pc->npoints);
  for (int k = 0; k < 4 * pc->npoints; ++k) x.d(pc->points[k]);
  if (pc->kind != 'n') return;
  for (int k = 0; k < pc->npoints + pc->degree - 1; ++k) x.d(pc->knots[k]);
  x.pt(pc->origin);
  x.i(pc->trim_flag);
  x.d(pc->extents[0]);
  x.d(pc->extents[1]);
  for (int16_t f : {pc->uniform, pc->rational, pc->closed, pc->iges_type, pc->planar}) x.i(f);
}

void string_layout(expected_file& x, const gco::string* s) {
  x.i(1);
  x.i(s->nsections);
  for (int k = 0; k < s->nsections; ++k) {
    x.i(s->sections[k].npoints);
    for (int p = 0; p < 3 * s->sections[k].npoints; ++p) x.d(s->sections[k].points[p]);
  }
}

// The record of one slot as the layouts of the surface, B-rep and structure types say.
void record_layout(expected_file& x, const gco_slot& s) {
  switch (s.header->type) {
    case GCO_POINT: {
      auto* p = static_cast<const gco::point*>(s.record);
      x.i(1);
      x.d(p->x);
      x.d(p->y);
      x.d(p->z);
      break;
    }
    case GCO_STRING:
      string_layout(x, static_cast<const gco::string*>(s.record));
      break;
    case GCO_PLANE: {
      auto* p = static_cast<const gco::plane*>(s.record);
      x.i(1);
      for (double v : {p->a, p->b, p->c, p->d}) x.d(v);
      x.pt(p->org);
      x.pt(p->uvec);
      x.pt(p->vvec);
      break;
    }
    case GCO_VERTEX: {
      auto* v = static_cast<const gco::vertex*>(s.record);
      x.i(1);
      x.pt(v->org);
      x.i(v->solid);
      x.i(v->ncurves);
      for (int k = 0; k < v->ncurves; ++k) x.i(v->edgelist[k]);
      break;
    }
    case GCO_EDGE: {
      auto* e = static_cast<const gco::edge*>(s.record);
      x.i(1);
      x.i(e->curvid);
      x.i(e->nface);
      for (int v : {e->faceid[0], e->faceid[1], e->vertid[0], e->vertid[1], 0, 0, 0, 0}) x.i(v);
      break;
    }
    case GCO_FACE: {
      auto* f = static_cast<const gco::face*>(s.record);
      x.i(1);
      x.i(f->solid);
      x.i(f->surfid);
      x.i(f->ndom);
      int n = 0;
      for (int k = 0; k < f->ndom; ++k) {
        x.i(f->nedges[k]);
        n += f->nedges[k];
      }
      for (int k = 0; k < n; ++k) x.i(f->edgeptr[k]);
      for (int k = 0; k < n; ++k) x.i(f->direction[k]);
      bool all = n > 0;
      for (int k = 0; k < n; ++k) all = all && f->edgecurve[k];
      x.i(all ? 1 : 0);
      for (int k = 0; all && k < n; ++k) pcurve_layout(x, f->edgecurve[k]);
      x.i(f->dirn);
      break;
    }
    case GCO_BSOLID:
    case GCO_OSOLID: {
      auto* b = static_cast<const gco::bsolid*>(s.record);
      x.i(666999666);
      x.i(b->complet);
      x.i(b->nshells);
      int n = 0;
      for (int k = 0; k < b->nshells; ++k) {
        x.i(b->nfaces[k]);
        n += b->nfaces[k];
      }
      for (int k = 0; k < n; ++k) x.i(b->faceid[k]);
      break;
    }
    case GCO_DETAIL:
    case GCO_GROUP: {
      auto* d = static_cast<const gco::detail*>(s.record);
      x.i(3);
      x.i(d->num_ents);
      for (int k = 0; k < d->num_ents; ++k) x.i(d->ent_ids[k]);
      break;
    }
    case GCO_DITTO: {
      auto* d = static_cast<const gco::ditto*>(s.record);
      x.i(3);
      x.i(d->detail_id);
      x.d(d->scale);
      for (double v : d->transform) x.d(v);
      break;
    }
    default:
      ADD_FAILURE() << "no expected layout for type " << (int)s.header->type;
  }
}

class ShapeLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_run_state();
    reset_gco_write_settings();
  }
  void TearDown() override { free_gco_block(&block); }

  // Writes the block in a form; the file's content.
  std::string written(int form) {
    const std::string path = dir.file(form == GCO_FORM_TEXT ? "b.gco" : "b.vwr");
    testing::internal::CaptureStderr();
    const int rc = write_gco_file(path.c_str(), form, block.slots, block.count);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 0) << log.text();
    return testsupport::read_file(path);
  }

  expected_file expected_for_block() {
    expected_file x;
    file_header(x, block.count);
    for (int i = 0; i < block.count; ++i) {
      slot_prefix(x, block.slots, i);
      record_layout(x, block.slots[i]);
      x.end();
    }
    return x;
  }

  testsupport::scratch_dir dir;
  record_test_log log;
  gco_block block;
};

TEST_F(ShapeLayouts, CubeInBothForms) {
  fixtures::add_cube(&block);
  expected_file x = expected_for_block();
  EXPECT_EQ(to_hex(written(GCO_FORM_BINARY)), to_hex(x.bin));
  EXPECT_EQ(written(GCO_FORM_TEXT), x.text());
}

TEST_F(ShapeLayouts, DetailAndDittosInBothForms) {
  fixtures::add_detail_with_dittos(&block);
  expected_file x = expected_for_block();
  EXPECT_EQ(to_hex(written(GCO_FORM_BINARY)), to_hex(x.bin));
  EXPECT_EQ(written(GCO_FORM_TEXT), x.text());
}

// Layout cases of single slots: (what, build the slot, the record's expected values).
TEST_F(ShapeLayouts, SpecialCases) {
  // A face of three uses of which one has no parameter-space curve: flag 0, then dirn.
  gco::face* f = create_face(2100, 7, 3, 1, 3, -1);
  f->nedges[0] = 3;
  for (int k = 0; k < 3; ++k) f->edgeptr[k] = 10 + k;
  create_line_pcurve(0, 0, 0, 1, 0, 0, &f->edgecurve[0]);
  create_line_pcurve(1, 0, 0, 1, 1, 0, &f->edgecurve[2]);
  fixtures::add_entity(&block, GCO_FACE, 'g', f);
  // A face without edge uses: ndom, its count and the flag 0.
  gco::face* empty = create_face(2100, 0, 3, 1, 0, 1);
  fixtures::add_entity(&block, GCO_FACE, 'g', empty);
  // An open solid has the closed solid's layout.
  const int32_t nf[2] = {1, 1}, faces[2] = {0, 1};
  fixtures::add_entity(&block, GCO_OSOLID, 'n', create_bsolid(2400, 1, 2, nf, faces));
  // A group is written as a detail; a ditto whose detail id is -1 writes 3 and -1 only.
  const int32_t members[1] = {0};
  fixtures::add_entity(&block, GCO_GROUP, 'n', create_detail(2701, 1, members));
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  fixtures::add_entity(&block, GCO_DITTO, 'n', create_ditto(2710, -1, 1.0, t));

  expected_file x;
  file_header(x, block.count);
  for (int i = 0; i < block.count; ++i) {
    slot_prefix(x, block.slots, i);
    if (i == 4) {
      x.i(3);
      x.i(-1);
    } else {
      record_layout(x, block.slots[i]);
    }
    x.end();
  }
  EXPECT_EQ(to_hex(written(GCO_FORM_BINARY)), to_hex(x.bin));
  // Spot checks of what the generic builder above encodes.
  const std::string text = written(GCO_FORM_TEXT);
  EXPECT_EQ(text, x.text());
  EXPECT_NE(text.find("10,11,12,1,1,1,0,-1\n"), std::string::npos);  // uses, directions, 0, dirn
  EXPECT_NE(text.find("1,0,3,1,0,0,1\n"), std::string::npos);        // empty face
  EXPECT_NE(text.find("666999666,1,2,1,1,0,1\n"), std::string::npos);
}

// The surfaces whose layouts nest other records: expected values written out by hand.
TEST_F(ShapeLayouts, SurfacesWithGenerators) {
  gco::tcylinder* tc = create_tcylinder(-1);
  tc->low_bound = -1.0;
  fixtures::add_entity(&block, GCO_TCYLINDER, 'n', tc);
  fixtures::add_entity(&block, GCO_SREVOLUTION, 'n', create_srevolution(-1));
  fixtures::add_entity(&block, GCO_RSURFACE, 'n', create_rsurface(-1));
  const double pt[3] = {1, 2, 3};
  fixtures::add_entity(&block, GCO_CYLINDER, 'n', create_cylinder(3002, 2.0, pt));
  fixtures::add_entity(&block, GCO_CONE, 'n', create_cone(3102, 2.0, 0.5, pt));
  fixtures::add_entity(&block, GCO_SPHERE, 'n', create_sphere(3202, 2.0, pt));
  fixtures::add_entity(&block, GCO_TORUS, 'n', create_torus(3302, 4.0, 1.0, pt));
  std::vector<double> net(4 * 2 * 2);
  for (size_t k = 0; k < net.size(); ++k) net[k] = (double)k;
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, org[3] = {9, 8, 7};
  fixtures::add_entity(&block, GCO_PSURFACE, 'n',
                       create_psurface(802, 1, 1, 2, 2, net.data(), 0.5, uk, vk, org, 1, 2, 3,
                                       4, 5, 6, 7));
  fixtures::add_entity(&block, GCO_PSURFACE, 'n', create_psurface(800, 1, 1, 2, 2, net.data(), 0.5));
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  fixtures::add_entity(&block, GCO_ESPACE, 'n', create_espace(1800, "AX", 1, 2, 3, 1, 1, 1, m));

  expected_file x;
  file_header(x, block.count);
  auto line = [&](const std::vector<double>& p) {
    x.i(1);  // string: layout, one section of two points
    x.i(1);
    x.i(2);
    for (double v : p) x.d(v);
  };
  auto frame = [&](std::initializer_list<double> radii) {
    x.i(1);
    for (double r : radii) x.d(r);
    x.pt(pt);
    for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0}) x.d(v);  // ref_axis, then axis
  };
  for (int i = 0; i < block.count; ++i) {
    slot_prefix(x, block.slots, i);
    switch (i) {
      case 0:  // tcylinder: bounds, directrix generator (string), curve generator (conic)
        x.i(1);
        x.d(-1.0);
        x.d(1.0);
        x.i(1);
        x.i(3);
        line({0, 0, 0, 0, 0, 1});
        x.i(1);
        x.i(2);
        x.i(1);
        x.i('a');
        for (double v : {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 6.283185307179586}) x.d(v);
        for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) x.d(v);
        break;
      case 1:  // srevolution: axis string, angles, generator
        x.i(1);
        line({0, 0, 0, 0, 1, 0});
        x.d(0.0);
        x.d(6.283185307179586);
        x.i(1);
        x.i(3);
        line({0, 0, 0, 1, 1, 1});
        break;
      case 2:  // rsurface: jdir, pform, vstart, vend, corners, two generators
        x.i(1);
        x.i(0);
        x.i(0);
        x.d(0.0);
        x.d(0.0);
        x.i(1);
        x.i(1);
        x.i(4);
        for (double v : {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}) x.d(v);
        x.i(1);
        x.i(3);
        line({0, 0, 0, 1, 0, 0});
        x.i(1);
        x.i(3);
        line({0, 1, 0, 1, 1, 0});
        break;
      case 3: frame({2.0}); break;
      case 4: frame({2.0, 0.5}); break;
      case 5: frame({2.0}); break;
      case 6: frame({4.0, 1.0}); break;
      case 7:
      case 8:  // psurface, NURBS then B-spline (which ends after its points)
        x.i(1);
        x.i(i == 7 ? 'n' : 's');
        for (int v : {1, 1, 2, 2}) x.i(v);
        x.d(0.5);
        for (double v : net) x.d(v);
        if (i == 7) {
          for (double v : {0.0, 1.0, 0.0, 1.0}) x.d(v);
          x.pt(org);
          for (int v : {1, 2, 3, 4, 5, 6, 7}) x.i(v);
        }
        break;
      case 9:  // espace: 3, name, origin, scales, matrix
        x.i(3);
        x.s("AX");
        for (double v : {1.0, 2.0, 3.0, 1.0, 1.0, 1.0}) x.d(v);
        for (double v : m) x.d(v);
        break;
    }
    x.end();
  }
  EXPECT_EQ(to_hex(written(GCO_FORM_BINARY)), to_hex(x.bin));
  EXPECT_EQ(written(GCO_FORM_TEXT), x.text());
}

TEST_F(ShapeLayouts, GeneratorOfAnotherCurveTypeFailsTheWrite) {
  gco::tcylinder* tc = create_tcylinder(-1);
  tc->curve->curve_type = 8;  // what a damaged record might hold
  fixtures::add_entity(&block, GCO_TCYLINDER, 'n', tc);
  const std::string path = dir.file("bad.vwr");
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, block.slots, block.count), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(log.text().find("generator curve type 8 cannot be written"), std::string::npos);
  tc->curve->curve_type = GCO_CONIC;  // so the block frees it as a conic
}

}  // namespace
