// The label plane of a datum feature: a plane face gives the text its axes and origin;
// other attachments, a given orientation or another surface.

#include "dbio/src/UG/drafting/gdt/gdt_datum_label.h"

#include <gtest/gtest.h>

#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

struct label {
  ugtest::fixture_block fb;
  gco::dimension2* d = nullptr;
  label() {
    // The plane z = 4 with u = (0, 1, 0), v = (0, 0, 1) through (2, 3, 4): N = (1, 0, 0).
    gco::plane* pl = create_plane(0);
    pl->org[0] = 2, pl->org[1] = 3, pl->org[2] = 4;
    pl->uvec[0] = 0, pl->uvec[1] = 1, pl->uvec[2] = 0;
    pl->vvec[0] = 0, pl->vvec[1] = 0, pl->vvec[2] = 1;
    fb.put(2, 20, GCO_PLANE, pl);
    gco::face* f = create_face(0);
    f->surfid = 2;
    fb.put(3, 30, GCO_FACE, f);
    fb.put(4, 40, GCO_POINT, create_point(0));
    d = create_dimension2(0);
    d->dim_type = 11;
    append_dim2_text(d, dimtext::block({dimtext::stxt("A")}));
  }
  gco_slot& put(std::initializer_list<relation_value> rels) {
    gco_slot& s = fb.put(9, 90, GCO_DIMENSION2, d);
    s.rels = create_relations_1700(rels);
    return s;
  }
};

TEST(gdt_datum_label, PlaneFaceGivesTheAxesAndOrigin) {
  label t;
  t.put({{1022, 'k', 3}});
  ASSERT_EQ(prepare_gdt_datum_label_ug(&t.fb.b, 9), 0);
  const gco::Gco_char_block2* tx = t.d->text[0];
  const double u[3] = {0, 1, 0}, v[3] = {0, 0, 1}, n[3] = {1, 0, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(tx->orient[i][0], u[i]);
    EXPECT_DOUBLE_EQ(tx->orient[i][1], v[i]);
    EXPECT_DOUBLE_EQ(tx->orient[i][2], n[i]);
  }
  // (o.u, o.v, o.N); the face has no uv curves, so no move beside its loop.
  EXPECT_DOUBLE_EQ(tx->origin[0], 3.0);
  EXPECT_DOUBLE_EQ(tx->origin[1], 4.0);
  EXPECT_DOUBLE_EQ(tx->origin[2], 2.0);
}

// The label sits 5 beyond the first loop's uv box: above its middle when the box is wider
// than tall, else to the right of it.
TEST(gdt_datum_label, LabelBesideTheFirstLoop) {
  struct row {
    const char* what;
    double u0, v0, u1, v1;
    double x, y;  // the origin: (o.u, o.v) = (3, 4) moved
  };
  for (const row& r : {row{"wide", 1, 2, 7, 4, 3 + 4, 4 + 4 + 5},
                       row{"tall", 1, 0, 3, 10, 3 + 3 + 5, 4 + 5}}) {
    SCOPED_TRACE(r.what);
    label t;
    gco::face* f = t.fb.rec<gco::face>(3);
    f->ndom = 1;
    f->nedges = new int32_t[1]{4};
    f->edgeptr = new int32_t[4]{0, 0, 0, 0};
    f->direction = new int32_t[4]{1, 1, 1, 1};
    f->edgecurve = new gco::pcurve*[4];
    const double c[5][2] = {{r.u0, r.v0}, {r.u1, r.v0}, {r.u1, r.v1}, {r.u0, r.v1}, {r.u0, r.v0}};
    for (int k = 0; k < 4; ++k)
      ASSERT_EQ(create_line_pcurve(c[k][0], c[k][1], 0, c[k + 1][0], c[k + 1][1], 0, &f->edgecurve[k]), 0);
    t.put({{1022, 'k', 3}});
    ASSERT_EQ(prepare_gdt_datum_label_ug(&t.fb.b, 9), 0);
    EXPECT_DOUBLE_EQ(t.d->text[0]->origin[0], r.x);
    EXPECT_DOUBLE_EQ(t.d->text[0]->origin[1], r.y);
    EXPECT_DOUBLE_EQ(t.d->text[0]->origin[2], 2.0);
  }
}

TEST(gdt_datum_label, OtherCasesAreLeftAlone) {
  struct row {
    const char* what;
    int attached;
    bool oriented;
  };
  for (const row& r : {row{"a point among the attachments", 4, false},
                       row{"an orientation given", 3, true}}) {
    SCOPED_TRACE(r.what);
    label t;
    if (r.oriented) t.d->text[0]->orient[0][0] = 1.0;
    t.put({{1022, 'k', 3}, {1022, 'k', r.attached}});
    EXPECT_EQ(prepare_gdt_datum_label_ug(&t.fb.b, 9), 0);
    EXPECT_EQ(t.d->text[0]->origin[0], 0.0);
    EXPECT_EQ(t.d->text[0]->orient[1][0], 0.0);
  }
  // A face on another surface: the identity orientation.
  label t;
  delete_gco_entity(t.fb.b.slots, 2);
  t.fb.put(2, 20, GCO_POINT, create_point(0));
  t.put({{1022, 'k', 3}});
  EXPECT_EQ(prepare_gdt_datum_label_ug(&t.fb.b, 9), 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t.d->text[0]->orient[i][j], i == j ? 1.0 : 0.0);
}

}  // namespace
