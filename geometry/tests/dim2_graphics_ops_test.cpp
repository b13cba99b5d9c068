// PMI polyline attributes, the in-plane turn of dimension2 graphics and the B-rep solid
// transform by its matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/graphics.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "geometry/transforms/transform_brep_solid.h"
#include "geometry/transforms/transform_dispatch.h"
#include "support/block_builders.h"
#include "support/log_capture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Subtype 0 selects the line member of the graphic and subtype 1, in the next helper, the arc
// member. The dimension that receives the graphic takes over its ownership.
gco::graphics* line(double x0, double y0, double x1, double y1) {
  auto* g = new gco::graphics();
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return g;
}
gco::graphics* arc(double cx, double cy, double r, double s, double e) {
  auto* g = new gco::graphics();
  g->sub_type = 1;
  g->dim_graphics.dim_arc = {{cx, cy}, r, s, e};
  return g;
}
// Builds the array with new[] and stores the pointers uncopied, so free_dimension2, or the block
// that takes the dimension, releases the graphics too.
gco::dimension2* dim_with(std::initializer_list<gco::graphics*> gs) {
  gco::dimension2* d = create_dimension2(0);
  d->ngraphics = (int)gs.size();
  d->graphics = new gco::graphics*[gs.size()];
  int i = 0;
  for (gco::graphics* g : gs) d->graphics[i++] = g;
  return d;
}

// Angles compared modulo a whole turn.
void expect_angle(double got, double want) {
  // The remainder lies between -pi and pi, so angles a whole turn apart, such as 0 and 2 pi, give
  // a difference of 0.
  const double diff = std::remainder(got - want, 2 * kPi);
  EXPECT_NEAR(diff, 0.0, 1e-9) << got << " vs " << want;
}

TEST(RotateDim2Graphics, LinesArcsAndFullCirclesTurnAboutZ) {
  gco::dimension2* d = dim_with({line(9, 9, 9, 9), line(1, 0, 2, 2),
                                 arc(1, 0, 1, 0.5, 0.5 + 2 * kPi),  // full circle
                                 arc(0, 2, 1, kPi / 6, kPi / 3),
                                 arc(0, 0, 1, 5 * kPi / 3, 11 * kPi / 6)});  // 300..330 deg
  auto* conic = new gco::graphics();
  conic->sub_type = 2;
  conic->dim_graphics.dim_conic = 7;
  // An unsupported subtype in front of the start index acts as a probe: if the turn looked at it,
  // the log would carry a message.
  d->graphics[0]->sub_type = 2;  // before `first`: untouched and unreported
  testlog::captured_log log;
  // Turning from index 1 by 90 degrees: (x, y) -> (-y, x).
  ASSERT_EQ(rotate_dim2_graphics(d, 1, kPi / 2), 0);
  const auto& l = d->graphics[1]->dim_graphics.dim_line;
  EXPECT_NEAR(l.start.x, 0, 1e-12);
  EXPECT_NEAR(l.start.y, 1, 1e-12);
  EXPECT_NEAR(l.end.x, -2, 1e-12);
  EXPECT_NEAR(l.end.y, 2, 1e-12);

  const auto& full = d->graphics[2]->dim_graphics.dim_arc;
  EXPECT_NEAR(full.origin.x, 0, 1e-12);
  EXPECT_NEAR(full.origin.y, 1, 1e-12);
  expect_angle(full.start_angle, 0.5 + kPi / 2);
  // The start may be reduced by whole turns, but the difference is compared directly: an end angle
  // reduced separately would fall onto the start and leave an empty arc.
  EXPECT_NEAR(full.end_angle - full.start_angle, 2 * kPi, 1e-12);

  // The partial arc after the full circle stays partial, angles in radians.
  const auto& part = d->graphics[3]->dim_graphics.dim_arc;
  EXPECT_NEAR(part.origin.x, -2, 1e-12);
  EXPECT_NEAR(part.origin.y, 0, 1e-12);
  EXPECT_NEAR(part.start_angle, kPi / 6 + kPi / 2, 1e-9);
  EXPECT_NEAR(part.end_angle, kPi / 3 + kPi / 2, 1e-9);
  EXPECT_DOUBLE_EQ(part.radius, 1);

  // 300..330 degrees turned by 90 crosses 0: it keeps its 30 degree sweep.
  const auto& wrap = d->graphics[4]->dim_graphics.dim_arc;
  // The start goes from 300 to 390 degrees, that is 30, and the end from 330 to 420, that is 60.
  // Reducing just one of them would change the sweep by a whole turn.
  expect_angle(wrap.start_angle, 5 * kPi / 3 + kPi / 2);
  EXPECT_NEAR(wrap.end_angle - wrap.start_angle, kPi / 6, 1e-9);

  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.x, 9);
  EXPECT_EQ(log.text().find("Unsupported"), std::string::npos);
  // The old graphic is freed before its slot is overwritten; from then on the dimension owns the
  // conic, and free_dimension2 releases it.
  free_dim2_graphic(&d->graphics[4]);
  d->graphics[4] = conic;
  // An unsupported graphic is logged and skipped without making the call fail.
  ASSERT_EQ(rotate_dim2_graphics(d, 4, kPi), 0);
  EXPECT_NE(log.text().find("INFO : Unsupported dim2 graphics sub_type (2) for rotation\n"),
            std::string::npos);
  EXPECT_EQ(d->graphics[4]->dim_graphics.dim_conic, 7);
  // A start index beyond the last graphic is an empty range and not an error.
  EXPECT_EQ(rotate_dim2_graphics(d, 99, 1.0), 0);
  free_dimension2(&d);
}

// A missing attribute yields NAN, which fails any EXPECT_NEAR, so callers need no separate check
// that it exists. The argument k picks one value of an attribute that holds several.
double first_double(gco_block* b, int id, int32_t code, int k = 0) {
  int index = -1;
  if (find_attr_by_code(b, id, code, &index) != 0) return NAN;
  return slot_attributes(b, id)->items[index].values[k].d;
}
// An entity without attributes has a null list, which counts as zero.
int count_code(gco_block* b, int id, int32_t code) {
  int n = 0;
  const attributes* l = slot_attributes(b, id);
  for (int i = 0; l && i < l->count; ++i) n += l->items[i].code == code;
  return n;
}

// The attributes hold the total length and the centroid weighted by length. The graphics are
// two-dimensional; the frame of the text places them in space, which is where the z of 7 comes
// from.
TEST(PmiPolylineAttrs, LengthAndCentreAddedThenUpdated) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  // A 3-long line on y = 1 and a half circle of radius 1 about (0, 4) from 0 to pi; the
  // text frame is the identity raised to z = 7.
  gco::dimension2* d = dim_with({line(1, 1, 4, 1), arc(0, 4, 1, 0, kPi)});
  gco::Gco_char_block2* text = create_dim2_char_block(0);
  for (int i = 0; i < 3; ++i) text->orient[i][i] = 1.0;
  text->origin[2] = 7.0;
  append_dim2_text(d, text);
  const int id = blocks::add_entity(b, GCO_DIMENSION2, 'n', d);
  const int bare = blocks::add_entity(b, GCO_DIMENSION2, 'n', dim_with({line(0, 0, 1, 0)}));
  const int pt = blocks::add_point(b, 0, 0, 0);

  ASSERT_EQ(set_pmi_polyline_attrs(b, id), 0);
  const double len = 3 + kPi;
  // Centroid of the half circle: (0, 4 + 2/pi).
  const double cx = (3 * 2.5 + kPi * 0) / len, cy = (3 * 1 + kPi * (4 + 2 / kPi)) / len;
  EXPECT_NEAR(first_double(b, id, 201002021), len, 1e-9);
  EXPECT_NEAR(first_double(b, id, 201002022, 0), cx, 1e-9);
  EXPECT_NEAR(first_double(b, id, 201002022, 1), cy, 1e-9);
  EXPECT_NEAR(first_double(b, id, 201002022, 2), 7.0, 1e-12);

  // Again after the geometry changed: the same attributes are updated, none added.
  d->graphics[1]->dim_graphics.dim_arc.radius = 2;
  ASSERT_EQ(set_pmi_polyline_attrs(b, id), 0);
  EXPECT_EQ(count_code(b, id, 201002021), 1);
  EXPECT_EQ(count_code(b, id, 201002022), 1);
  EXPECT_NEAR(first_double(b, id, 201002021), 3 + 2 * kPi, 1e-9);
  std::string name;
  int index = -1;
  ASSERT_EQ(find_attr_by_code(b, id, 201002021, &index), 0);
  EXPECT_STREQ(slot_attributes(b, id)->items[index].name, "PMI_POLYLINE_LEN");

  // Without text there is no frame to place the centre in. This case, an entity of another type
  // and an index outside the block are refused, and the refusal adds no attributes.
  EXPECT_EQ(set_pmi_polyline_attrs(b, bare), -1);  // no text
  EXPECT_EQ(set_pmi_polyline_attrs(b, pt), -1);
  EXPECT_EQ(set_pmi_polyline_attrs(b, 99), -1);
  EXPECT_EQ(slot_attributes(b, bare), nullptr);
}

// Stands in for the face transform and counts its calls; being a plain function, it keeps the
// count in a variable outside.
int face_calls = 0;
int count_face(gco_block*, int, const gco_transform&, const gco_transform&, double, double) {
  ++face_calls;
  return 0;
}

// A one-face solid on the plane z = 0 with a lone vertex at (1, 2, 0).
TEST(TransformBrepSolid, MovesTheGeometryOnceThenTheFaces) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  // Taking index 0 for this point matters: the vertex gets index 2, so its negated reference on
  // the face differs from a positive one, which -0 would not. The point also serves below as an
  // entity that is not a solid.
  const int pt = blocks::add_point(b, 0, 0, 0);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, p[3] = {1, 2, 0};
  const int plane = blocks::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, u, v));
  const int vtx = blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
  gco::face* f = create_face(2100, 0, plane, 1, 1, 1);
  f->nedges[0] = 1;
  // A negative entry refers to a lone vertex instead of an edge.
  f->edgeptr[0] = -vtx;
  const int face = blocks::add_entity(b, GCO_FACE, 'g', f);
  const int32_t nf[1] = {1}, fid[1] = {face};
  const int solid = blocks::add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 1, 1, nf, fid));

  face_transform_hooks hooks;
  hooks.transform_face = count_face;
  set_face_transform_hooks(hooks);
  // The counter is global, so it is reset to make the count below independent of earlier calls.
  face_calls = 0;
  gco_transform M;  // a quarter turn about Z, then up by 5
  // Rows are the images of the axes: (1, 2, 0) gives x = 1 * 0 + 2 * -1 = -2 and y = 1 * 1 + 2 * 0
  // = 1, and the shift then sets z to 5.
  M.m[0][0] = 0, M.m[0][1] = 1, M.m[1][0] = -1, M.m[1][1] = 0;
  M.t[2] = 5;
  EXPECT_EQ(transform_brep_solid(b, 0, M, solid), 0);
  const auto* vr = static_cast<gco::vertex*>(b->slots[vtx].record);
  EXPECT_NEAR(vr->org[0], -2, 1e-12);
  EXPECT_NEAR(vr->org[1], 1, 1e-12);
  EXPECT_NEAR(vr->org[2], 5, 1e-12);
  const auto* pl = static_cast<gco::plane*>(b->slots[plane].record);
  // Tests the plane equation at a point with z = 5, so it holds for either sign of the normal as
  // long as c and d agree.
  EXPECT_NEAR(pl->c * 5 + pl->d, 0, 1e-12);  // z = 5 lies on it
  EXPECT_NEAR(pl->org[2], 5, 1e-12);
  EXPECT_EQ(face_calls, 1);

  gco_transform zero;
  zero.m[0][0] = zero.m[1][1] = zero.m[2][2] = 0;
  // A matrix that collapses space to a point is refused before anything moves; applied, it would
  // have brought the vertex to z = 0.
  EXPECT_EQ(transform_brep_solid(b, 0, zero, solid), -1);
  EXPECT_EQ(transform_brep_solid(b, 0, M, pt), -1);
  EXPECT_NEAR(vr->org[2], 5, 1e-12);  // refusals move nothing
  // The hooks are process-wide, so the counting stub is replaced with empty ones at the end.
  set_face_transform_hooks(face_transform_hooks{});
}

}  // namespace
