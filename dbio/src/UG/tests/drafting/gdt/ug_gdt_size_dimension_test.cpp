// The size dimension laid out between two datums: a point 10 from a plane face, two
// points, a value the geometry does not confirm, and annotations it does not apply to.

#include "dbio/src/UG/drafting/gdt/gdt_size_dimension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/graphics.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "geometry/geometry_services_install.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

struct size_dim {
  ugtest::fixture_block fb;
  ~size_dim() { install_geometry_services(nullptr); }
  size_dim() {
    install_geometry_layer_services();
    gco::plane* pl = create_plane(0);
    pl->org[2] = 10.0;
    pl->d = 10.0;
    fb.put(2, 20, GCO_PLANE, pl);
    gco::face* f = create_face(0);
    f->surfid = 2;
    fb.put(3, 30, GCO_FACE, f);
    fb.put(4, 40, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    fb.put(5, 50, GCO_POINT, create_point(100, 0.0, 0.0, 10.0));
  }
  // A directed size of value at slot 9 between the entities (datum types given).
  gco::dimension2* annotation(double value, int id_a, int type_a, int id_b, int type_b,
                              int symbol = 145) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 0;
    gco::stxt* s = dimtext::stxt(" ");
    s->string->gco_chars[0] = symbol;
    s->params.colour = 6;
    append_dim2_text(d, dimtext::block({s}));
    d->nvals = 1;
    d->value = new double[1]{value};
    d->ndatum = 2;
    d->datum = new gco::dim_datum*[2]{new gco::dim_datum, new gco::dim_datum};
    d->datum[0]->he_id = id_a;
    d->datum[0]->type = type_a;
    d->datum[1]->he_id = id_b;
    d->datum[1]->type = type_b;
    fb.put(9, 90, GCO_DIMENSION2, d);
    return d;
  }
};

TEST(gdt_size_dimension, PointTenFromAPlaneOrAPoint) {
  // P1 the origin, P2 (0, 0, 10): X = (0, 0, -1), H = (1, 0, 0), Z = X x H = (0, -1, 0),
  // Y = Z x X = (1, 0, 0); O = (0, 0, 5) - 10 Y.
  for (int b : {3, 5}) {
    SCOPED_TRACE(b);
    size_dim t;
    // The face first: the smaller type is still A; of two points the first is A.
    gco::dimension2* d =
        b == 3 ? t.annotation(10.0, 3, 9, 4, 2) : t.annotation(10.0, 4, 2, 5, 2);
    ASSERT_EQ(prepare_gdt_size_dimension_ug(&t.fb.b, 9), 0);
    const gco::Gco_char_block2* tx = d->text[0];
    const double x[3] = {0, 0, -1}, y[3] = {1, 0, 0}, z[3] = {0, -1, 0};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(tx->orient[i][0], x[i], 1e-9);
      EXPECT_NEAR(tx->orient[i][1], y[i], 1e-9);
      EXPECT_NEAR(tx->orient[i][2], z[i], 1e-9);
    }
    // O = (-10, 0, 5): (O.X, O.Y, O.Z).
    EXPECT_NEAR(tx->origin[0], -5.0, 1e-9);
    EXPECT_NEAR(tx->origin[1], -10.0, 1e-9);
    EXPECT_NEAR(tx->origin[2], 0.0, 1e-9);
    ASSERT_EQ(d->ngraphics, 1);
    const gco::graphics* g = d->graphics[0];
    EXPECT_EQ(g->type, 0);
    EXPECT_EQ(g->sub_type, 0);
    EXPECT_EQ(g->line_font, 1);
    EXPECT_EQ(g->line_density, 1);
    EXPECT_EQ(g->line_width, -1.0);
    EXPECT_EQ(g->colour, 6);
    EXPECT_NEAR(g->dim_graphics.dim_line.start.x, 0.0, 1e-9);
    EXPECT_NEAR(g->dim_graphics.dim_line.start.y, 0.0, 1e-9);
    EXPECT_NEAR(g->dim_graphics.dim_line.end.x, -10.0, 1e-9);
    EXPECT_NEAR(g->dim_graphics.dim_line.end.y, 0.0, 1e-9);
  }
}

TEST(gdt_size_dimension, UnconfirmedOrOtherAnnotationsStayUnchanged) {
  struct row {
    const char* what;
    double value;
    int symbol;
    int b, type_b;
    int result;
  };
  for (const row& r : {row{"value off by 0.02", 10.02, 145, 3, 9, -1},
                       row{"value off by 0.005", 10.005, 145, 3, 9, 0},
                       row{"another symbol", 10.0, 131, 3, 9, 0},
                       row{"not a face", 10.0, 145, 2, 9, -1},
                       row{"the same point", 10.0, 145, 4, 2, -1}}) {
    SCOPED_TRACE(r.what);
    size_dim t;
    gco::dimension2* d = t.annotation(r.value, 4, 2, r.b, r.type_b, r.symbol);
    EXPECT_EQ(prepare_gdt_size_dimension_ug(&t.fb.b, 9), r.result);
    const bool changed = r.result == 0 && r.symbol == 145;
    EXPECT_EQ(d->ngraphics, changed ? 1 : 0);
    if (!changed) {
      EXPECT_EQ(d->text[0]->origin[0], 0.0);
      EXPECT_EQ(d->text[0]->orient[0][0], 0.0);
    }
  }
}

}  // namespace
