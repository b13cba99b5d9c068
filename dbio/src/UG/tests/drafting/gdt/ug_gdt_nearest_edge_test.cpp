// The written edge of a face nearest an annotation's anchor.

#include "dbio/src/UG/drafting/gdt/gdt_nearest_edge.h"

#include <gtest/gtest.h>

#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

gco::string* line(double x1, double y1, double x2, double y2) {
  const double p[6] = {x1, y1, 0, x2, y2, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

// A 10 square face in z = 0 of four edges (slots 11-14 on curves 21-24), all written but
// the one at x = 10 (edge 12). The annotation at slot 9, identity orientation.
struct square {
  ugtest::fixture_block fb;
  gco::dimension2* d = nullptr;
  explicit square(int dim_type) {
    const double c[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
    gco::face* f = create_face(2100, 0, 0, 1, 4, 1);
    f->nedges[0] = 4;
    for (int k = 0; k < 4; ++k) f->edgeptr[k] = 11 + k;
    fb.put(3, 30, GCO_FACE, f);
    for (int k = 0; k < 4; ++k) {
      fb.put(21 + k, 210 + k, GCO_STRING, line(c[k][0], c[k][1], c[k][2], c[k][3]));
      gco::edge* e = create_edge(0);
      e->curvid = 21 + k;
      fb.put(11 + k, 110 + k, GCO_EDGE, e).second_id = k == 1 ? -1 : 500 + k;
    }
    d = create_dimension2(0);
    d->dim_type = dim_type;
    append_dim2_text(d, dimtext::block({dimtext::stxt("A")}));
    for (int i = 0; i < 3; ++i) d->text[0]->orient[i][i] = 1.0;
    fb.put(9, 90, GCO_DIMENSION2, d);
  }
};

TEST(gdt_nearest_edge, NearestWrittenEdgeOfTheAnchor) {
  struct row {
    const char* what;
    double x, y;
    int edge;
  };
  // Near x = 10 the unwritten edge is passed over: y = 0 or y = 10 is nearer then.
  for (const row& r : {row{"near y = 0", 5, 1, 11}, row{"near y = 10", 5, 9, 13},
                       row{"near x = 0", 1, 5, 14}, row{"near x = 10", 9, 2, 11}}) {
    SCOPED_TRACE(r.what);
    square s(11);
    s.d->text[0]->origin[0] = r.x;
    s.d->text[0]->origin[1] = r.y;
    int edge = -1;
    ASSERT_EQ(find_nearest_face_edge_ug(&s.fb.b, 3, 9, &edge), 0);
    EXPECT_EQ(edge, r.edge);
  }
}

TEST(gdt_nearest_edge, SymbolMovesOntoTheEdge) {
  square s(10);
  s.d->nsymbols = 1;
  s.d->term_symbols = new gco::dim2_symbol*[1]{new gco::dim2_symbol};
  s.d->term_symbols[0]->position = {4, 2};
  int edge = -1;
  ASSERT_EQ(find_nearest_face_edge_ug(&s.fb.b, 3, 9, &edge), 0);
  EXPECT_EQ(edge, 11);
  EXPECT_NEAR(s.d->term_symbols[0]->position.x, 4.0, 1e-9);
  EXPECT_NEAR(s.d->term_symbols[0]->position.y, 0.0, 1e-9);
  // Without a symbol a frame takes the first edge use as it is.
  square t(10);
  t.fb.b.slots[11].second_id = -1;
  edge = -1;
  ASSERT_EQ(find_nearest_face_edge_ug(&t.fb.b, 3, 9, &edge), 0);
  EXPECT_EQ(edge, 11);
  // No written edge at all: none.
  for (int k = 11; k <= 14; ++k) t.fb.b.slots[k].second_id = -1;
  t.d->dim_type = 11;
  EXPECT_EQ(find_nearest_face_edge_ug(&t.fb.b, 3, 9, &edge), -1);
}

}  // namespace
