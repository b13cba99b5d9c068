// Every entity type under a set of similarity transforms: its samples (points, frames,
// lengths, text origins) taken before the transform and mapped by the transform must equal
// the samples taken after it.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/design.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"
#include "gco/records/feature_info.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/generator.h"
#include "gco/records/graphics.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sketch.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/vertex.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "gco/records/cylinder.h"
#include "gco/records/cone.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/transforms/transform_drafting.h"
#include "support/occt_oracle.h"
#include "support/transform_cases.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// How a sample follows the transform.
enum class kind {
  point,      // p M + T
  vector,     // v R
  axial,      // v R, reversed under a mirror (a normal rebuilt from the turned axes)
  carried,    // v M (a frame axis that keeps the scale)
  line_dir,   // v R up to sign (an undirected line)
  length,     // x s
  inverse,    // x / s
  area,       // x s^2
  volume,     // x s^3
  invariant,  // x
};

// A measured quantity tagged with the rule it must obey. Scalars sit in v[0] with v[1] and v[2] at
// zero, so close_to can compare three components whatever the kind.
struct sample {
  kind k;
  double v[3];
};

using sampler = std::function<std::vector<sample>(gco_block*, int)>;
using builder = std::function<int(gco_block*)>;

// One row of the test's table. The test builds the entity, samples it, transforms it in place and
// samples it again with the same function, so a new row needs no change to the test body.
struct entity_case {
  std::string name;
  // Handed to transform_set to choose the transforms. Samples of planar cases are mostly written
  // with z = 0, so a transform that left that plane would not suit them.
  bool planar;  // drawing entities: only transforms that keep the plane z = 0
  // Returns the slot index of the entity to transform. It may add helper entities first, as
  // comp_crv and csol_split_plane do, and those are reached through the ids in the main record.
  builder build;
  // Must give the same number of samples in the same order before and after the transform, because
  // the two lists are compared by index.
  sampler samples;
  // The transform to apply; the dispatcher when empty.
  std::function<int(gco_block*, int, const gco_transform&)> apply;
};

// Stores the record pointer itself in the next slot and returns the slot's index, which is what
// the samplers and the transform take as id. The realm goes into the header: 'm' by default, 'd'
// for the drawing entities.
int add(gco_block* b, int type, void* record, char realm = 'm') {
  // Growth has to come before count is advanced, since the new index must already be inside the
  // capacity when the slot is written.
  if (b->count >= b->capacity) grow_gco_block(b, 8);
  const int id = b->count++;
  b->slots[id].id = 1000 + id;  // a source id, never the slot's index
  b->slots[id].header = create_entity_header(600, type, 0, realm, 'y', 'y', 'n');
  b->slots[id].record = record;
  return id;
}

// Unchecked cast: T has to be the type that was passed to add under this id. The slot is read
// afresh on each call, so a sampler run after the transform sees the record that is in the slot
// then.
template <typename T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

sample P(const double* p) { return {kind::point, {p[0], p[1], p[2]}}; }
sample P(double x, double y, double z) { return {kind::point, {x, y, z}}; }
sample V(kind k, const double* v) { return {k, {v[0], v[1], v[2]}}; }
// Packs a scalar as (x, 0, 0). The scaling kinds in expected_after touch v[0] alone, and the two
// zeros compare equal afterwards.
sample S(kind k, double x) { return {k, {x, 0, 0}}; }

// Model points of a conic at normalised parameters, from the closed forms of its kinds.
std::vector<sample> conic_samples(const gco::conic& c) {
  // The parameters are fractions of the curve's own range, taken from start to end. The first
  // sample is therefore the start point, and a transform that swapped the ends would fail even if
  // the curve covered the same points.
  std::vector<sample> out;
  for (double u : {0.0, 0.3, 0.55, 1.0}) {
    // For the 'a' and 'e' kinds this is an angle: with the range 0.2 to 2.5, u = 0.3 gives 0.89.
    // For the remaining kind it is a coordinate: the range -1 to 2 gives -0.1.
    const double a = c.start_angle + u * (c.end_angle - c.start_angle);
    double X = 0, Y = 0;
    // Kind 'a' is a circle of radius hmajor and uses neither theta nor hminor, although make_conic
    // fills both.
    if (c.type == 'a') {
      X = c.hmajor * std::cos(a);
      Y = c.hmajor * std::sin(a);
    } else {
      // The parabola is x = a * a / hmajor, y = a. With hmajor 1.2 and a = 2 that is (3.33, 2).
      // Scaling this curve by s means scaling hmajor and both ends of the range, because here the
      // range is a length and not an angle.
      double x0 = c.type == 'e' ? c.hmajor * std::cos(a) : a * a / c.hmajor;
      double y0 = c.type == 'e' ? c.hminor * std::sin(a) : a;
      X = x0 * std::cos(c.theta) - y0 * std::sin(c.theta);
      Y = x0 * std::sin(c.theta) + y0 * std::cos(c.theta);
    }
    // The vertex is given in the conic's local frame, so the in-plane offset is added to it first
    // and the sum is then turned by orient. Reading vertex as a model position would be wrong for
    // a tilted frame.
    const double q[3] = {c.vertex[0] + X, c.vertex[1] + Y, c.vertex[2]};
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = c.orient[i][0] * q[0] + c.orient[i][1] * q[1] + c.orient[i][2] * q[2];
    out.push_back(P(p));
  }
  return out;
}

// Takes the stored points of each section in storage order. They are compared as they stand, so
// reordering sections or points counts as a failure.
std::vector<sample> string_samples(const gco::string& s) {
  std::vector<sample> out;
  for (int i = 0; i < s.nsections; ++i)
    for (int k = 0; k < s.sections[i].npoints; ++k) out.push_back(P(s.sections[i].points + 3 * k));
  return out;
}

// The type tag decides the cast of the untyped curve pointer. A null generator, a null curve or a
// type not listed here gives an empty list, so a case with another kind of generator needs its own
// branch to have its curve compared.
std::vector<sample> generator_samples(const gco::generator* g) {
  if (!g || !g->curve) return {};
  if (g->curve_type == GCO_CONIC) return conic_samples(*static_cast<gco::conic*>(g->curve));
  if (g->curve_type == GCO_STRING) return string_samples(*static_cast<gco::string*>(g->curve));
  if (g->curve_type == GCO_POINT) {
    auto* p = static_cast<gco::point*>(g->curve);
    return {P(p->x, p->y, p->z)};
  }
  return {};
}

void append(std::vector<sample>& a, const std::vector<sample>& b) { a.insert(a.end(), b.begin(), b.end()); }

// A local frame with axes as columns: x, y, z of a rotation about (1, 1, 0).
void tilted_orient(double orient[3][3]) {
  // The rotation makes each of the nine entries nonzero. Code that mixed up rows and columns would
  // turn the frame the other way, which an identity or a quarter turn could partly hide.
  double r[9];
  const double axis[3] = {1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0};
  tcase::axis_rotation(axis, 0.4, r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) orient[i][j] = r[3 * j + i];  // columns are the axes
}

// Builds the three kinds in the same tilted frame: a circle of radius 3, an ellipse 3 by 1.5, or a
// parabola with hmajor 1.2. The caller owns the result and either gives it to a slot or releases
// it after a generator has been made from it.
gco::conic* make_conic(char type) {
  double orient[3][3];
  tilted_orient(orient);
  // The nonzero z matters: it puts the curve off the local origin along the frame's third axis, so
  // a mistake in that column of orient moves the samples.
  const double vertex[3] = {1.5, -2, 0.7};
  gco::conic* c = create_conic(0);
  c->type = type;
  std::memcpy(c->vertex, vertex, sizeof vertex);
  std::memcpy(c->orient, orient, sizeof orient);
  c->theta = 0.3;
  c->hmajor = type == 'p' ? 1.2 : 3;
  c->hminor = 1.5;
  c->start_angle = type == 'p' ? -1 : 0.2;
  c->end_angle = type == 'p' ? 2 : 2.5;
  return c;
}

gco::string* make_string() {
  const double pts[9] = {0, 0, 0, 1, 2, 3, -1, 4, 0.5};
  return create_string({gco::string_item{300, 3, pts}});
}

// A single two-point section, used as a directrix, as an axis of revolution and as a straight
// generator. The order of a and b gives the direction.
gco::string* make_segment(const double* a, const double* b) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{303, 2, pts}});
}

// A generator holding a copy of curve; the curve itself is released.
gco::generator* generator_of(int type, void* curve) {
  // The type must be the real type of curve, which arrives as an untyped pointer.
  // generator_samples later casts the generator's curve by the same tag.
  gco::generator* g = create_generator(1200, type, &curve);
  free_generator_curve(type, &curve);
  return g;
}

// Allocates room for the text and its terminating zero with new[]. The result goes into an
// expression field of a record and the tests do not delete it themselves.
char* text_copy(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

// The generator is seeded afresh with 7 on each call, so each transform meets the same curve and a
// failure can be repeated. The pcurve case samples the parameters 0 to 2 that are given here.
gco::pcurve* make_pcurve() {
  std::mt19937 rng(7);
  return oracle::random_nurbs_pcurve(rng, 3, 6, 0.0, 2.0, true, false);
}

gco::psurface* make_psurface() {
  // Degree 2 by 1, three columns and two rows, rational, with an origin.
  const double pts[24] = {0, 0, 0, 1,   1, 0, 1, 0.5, 2, 0, 0, 1,
                          0, 2, 1, 1,   1, 2, 2, 0.5, 2, 2, 1, 1};
  // Four knots for three poles of degree 2, one fewer at each end than the usual 3 + 2 + 1 = 6.
  // The v direction likewise has 2 + 1 - 1 = 2 knots.
  const double uk[4] = {0, 0, 1, 1};
  const double vk[2] = {0, 1};
  // A nonzero origin makes the transform account for it together with the poles. With zeros, a
  // mistake in handling it could go unnoticed.
  const double origin[3] = {0.5, -1, 2};
  return create_psurface(802, 2, 1, 3, 2, pts, 0.0, uk, vk, origin, 0, 0, 1, 0, 0, 0, 0);
}

// A model or drawing dimension2 with one text block (its frame tilted for a model one), a
// line, an arc and a terminator symbol.
gco::dimension2* make_dimension2(bool model) {
  // Each count set below must match the array allocated beside it, and the samplers index element
  // 0 of the text and symbol arrays and elements 0 and 1 of the graphics without looking at the
  // counts.
  gco::dimension2* d = create_dimension2(-1);
  d->dim_type = 0;
  d->sub_type = 0;
  d->ntext = 1;
  d->text = new gco::Gco_char_block2*[1];
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  if (model) {
    tilted_orient(t->orient);
  } else {
    // Writes just the diagonal, which yields an identity frame provided that
    // create_dim2_char_block leaves the other entries at zero.
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
  }
  // The origin is in the text's own frame: dimension2_samples turns it by orient to get the model
  // position. A drawing text has z = 0 so that it stays in the drawing plane.
  t->origin[0] = 2;
  t->origin[1] = 1;
  t->origin[2] = model ? 0.8 : 0.0;
  t->nstxt = 1;
  t->stxt = new gco::stxt*[1];
  t->stxt[0] = create_dim2_text(0);
  t->stxt[0]->params.height = 3.5;
  d->text[0] = t;
  d->ngraphics = 2;
  d->graphics = new gco::graphics*[2];
  d->graphics[0] = new gco::graphics();
  // The sub_type says which member of dim_graphics is filled, 0 for the line and 1 for the arc.
  // dimension2_samples relies on this order and reads element 0 as a line and element 1 as an arc
  // without checking the tag.
  d->graphics[0]->sub_type = 0;
  d->graphics[0]->dim_graphics.dim_line = {{1, 1}, {3, 1}};
  d->graphics[1] = new gco::graphics();
  d->graphics[1]->sub_type = 1;
  d->graphics[1]->dim_graphics.dim_arc = {{-1, 2}, 1.5, 0.0, 1.0};
  d->nsymbols = 1;
  d->term_symbols = new gco::dim2_symbol*[1];
  d->term_symbols[0] = new gco::dim2_symbol();
  d->term_symbols[0]->position = {4, 5};
  // In degrees; symbol_samples converts it to radians.
  d->term_symbols[0]->angle = 30;
  d->term_symbols[0]->length = 3;
  return d;
}

// Model position of a point (x, y) of the block-0 plane (z the block's origin z).
void block_point(const gco::Gco_char_block2* t, double x, double y, double* out) {
  // The graphics hold two coordinates, so the third comes from the text's origin. Its x and y are
  // not added: the graphics are measured from the frame's origin, not from the text. In the
  // drawing case the line's start (1, 1) stays (1, 1, 0).
  const double q[3] = {x, y, t->origin[2]};
  for (int i = 0; i < 3; ++i) out[i] = t->orient[i][0] * q[0] + t->orient[i][1] * q[1] + t->orient[i][2] * q[2];
}

std::vector<sample> dimension2_samples(gco_block* b, int id) {
  auto* d = rec<gco::dimension2>(b, id);
  const gco::Gco_char_block2* t = d->text[0];
  std::vector<sample> out;
  double p[3];
  // Turns the local origin into model space, as the stored numbers alone need not move like a
  // point. With the identity frame of the drawing case the result is just (2, 1, 0).
  for (int i = 0; i < 3; ++i) p[i] = t->orient[i][0] * t->origin[0] + t->orient[i][1] * t->origin[1] + t->orient[i][2] * t->origin[2];
  out.push_back(P(p));  // the text's model position
  // The axes are the columns of orient. All three are expected as plain vectors, z included, so
  // they stay of unit length under a scale and the frame becomes left-handed under a mirror.
  for (int j = 0; j < 3; ++j) {
    const double axis[3] = {t->orient[0][j], t->orient[1][j], t->orient[2][j]};
    out.push_back(V(kind::vector, axis));
  }
  const auto& line = d->graphics[0]->dim_graphics.dim_line;
  block_point(t, line.start.x, line.start.y, p);
  out.push_back(P(p));
  block_point(t, line.end.x, line.end.y, p);
  out.push_back(P(p));
  const auto& arc = d->graphics[1]->dim_graphics.dim_arc;
  block_point(t, arc.origin.x, arc.origin.y, p);
  out.push_back(P(p));
  out.push_back(S(kind::length, arc.radius));
  // The axes above do not carry the scale here, so the height has to. The text case is the other
  // way round.
  out.push_back(S(kind::length, t->stxt[0]->params.height));
  return out;
}

// Drawing samples of a dimension2's symbols (drawing coordinates whatever its realm).
std::vector<sample> symbol_samples(const gco::dimension2* d) {
  const gco::dim2_symbol* s = d->term_symbols[0];
  // The angle is compared as a direction, so a result that differs by a full turn, such as 390
  // instead of 30 degrees, still agrees.
  const double a = s->angle * kPi / 180;
  const double dir[3] = {std::cos(a), std::sin(a), 0};
  return {P(s->position.x, s->position.y, 0), V(kind::vector, dir), S(kind::length, s->length)};
}

gco::fsol* make_fsol(int npts) {
  // Needs at least three points, because the single facet refers to indices 0, 1 and 2.
  gco::fsol* f = create_fsol(2851, npts, 1);
  // Gives 0.1, -0.2, 0.3, -0.4 and so on. The values are all different, so a triple treated by the
  // wrong rule or written to the wrong place shows up.
  for (int i = 0; i < 3 * npts; ++i) f->points[i] = 0.1 * (i + 1) * ((i % 2) ? -1 : 1);
  const double n[3] = {0, 0.6, 0.8};
  std::memcpy(f->facets[0].normal, n, sizeof n);
  // One loop led by its count: three entries, then the indices 0, 1 and 2.
  const int32_t loop[4] = {3, 0, 1, 2};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, loop);
  f->facets[0].nloops = 1;
  return f;
}

std::vector<sample> fsol_samples(gco_block* b, int id, int layout) {
  auto* f = rec<gco::fsol>(b, id);
  std::vector<sample> out;
  // The points array can hold more than positions. The first n triples are positions, the
  // following ones are directions, and in layout 2 those from 2n on are texture data that must not
  // change. If six triples held two positions, indices 0 and 1 would move, 2 and 3 would turn, and
  // 4 and 5 would stay.
  const int n = fsol_position_count(layout, f->npts);
  for (int i = 0; i < f->npts; ++i) {
    const double* p = f->points + 3 * i;
    if (i < n) out.push_back(P(p));
    else if (layout == 2 && i >= 2 * n) out.push_back(V(kind::invariant, p));
    else out.push_back(V(kind::vector, p));
  }
  // The facet's normal is stored apart from the points array and is expected to turn in each
  // layout.
  out.push_back(V(kind::vector, f->facets[0].normal));
  return out;
}

// The table of cases. Builders run once for each transform, so they must create fresh records each
// time and keep no state between calls.
std::vector<entity_case> entity_cases() {
  std::vector<entity_case> c;
  c.push_back({"point", false, [](gco_block* b) { return add(b, GCO_POINT, create_point(100, 1, -2, 3)); },
               [](gco_block* b, int id) {
                 auto* p = rec<gco::point>(b, id);
                 return std::vector<sample>{P(p->x, p->y, p->z)};
               }, {}});
  for (char k : {'a', 'e', 'p'})
    c.push_back({std::string("conic_") + k, false,
                 [k](gco_block* b) { return add(b, GCO_CONIC, make_conic(k)); },
                 [](gco_block* b, int id) { return conic_samples(*rec<gco::conic>(b, id)); }, {}});
  c.push_back({"string", false, [](gco_block* b) { return add(b, GCO_STRING, make_string()); },
               [](gco_block* b, int id) { return string_samples(*rec<gco::string>(b, id)); }, {}});
  c.push_back({"pcurve", false, [](gco_block* b) { return add(b, GCO_PCURVE, make_pcurve()); },
               [](gco_block* b, int id) {
                 // Compares points of the evaluated curve rather than its stored poles. The curve
                 // must keep its parametrisation as well, since the same t has to land on the
                 // mapped point after the transform.
                 Handle(Geom_BSplineCurve) curve = oracle::to_occt_curve(*rec<gco::pcurve>(b, id));
                 std::vector<sample> out;
                 for (double t : {0.0, 0.4, 1.1, 2.0}) {
                   const gp_Pnt p = curve->Value(t);
                   out.push_back(P(p.X(), p.Y(), p.Z()));
                 }
                 return out;
               }, {}});
  c.push_back({"psurface", false, [](gco_block* b) { return add(b, GCO_PSURFACE, make_psurface()); },
               [](gco_block* b, int id) {
                 Handle(Geom_BSplineSurface) s = oracle::to_occt_surface(*rec<gco::psurface>(b, id));
                 std::vector<sample> out;
                 // Both ends and an inner value in u, and two values in v, so that the uneven
                 // weights of the middle column take part in the result.
                 for (double u : {0.0, 0.3, 1.0})
                   for (double v : {0.0, 0.7}) {
                     const gp_Pnt p = s->Value(u, v);
                     out.push_back(P(p.X(), p.Y(), p.Z()));
                   }
                 return out;
               }, {}});
  c.push_back({"plane", false,
               [](gco_block* b) {
                 // The numbers belong together: u x v = (0.8, -0.6, 0) is the normal, and d =
                 // -(0.8 * 1 - 0.6 * 2) = 0.4 puts the origin on the plane.
                 const double org[3] = {1, 2, 3}, u[3] = {0.6, 0.8, 0}, v[3] = {0, 0, 1};
                 return add(b, GCO_PLANE, create_plane(2500, 0.8, -0.6, 0, -(0.8 - 1.2), org, u, v));
               },
               [](gco_block* b, int id) {
                 auto* p = rec<gco::plane>(b, id);
                 const double n[3] = {p->a, p->b, p->c};
                 // The plane equation must hold at its moved origin.
                 const double residual = p->a * p->org[0] + p->b * p->org[1] + p->c * p->org[2] + p->d;
                 // The normal is axial because it equals u x v: a mirror maps both axes, and their
                 // cross product then points against the mapped normal. The residual starts at
                 // zero and has to stay there, which checks d against the moved origin.
                 return std::vector<sample>{P(p->org), V(kind::vector, p->uvec), V(kind::vector, p->vvec),
                                            V(kind::axial, n), S(kind::invariant, residual)};
               }, {}});
  c.push_back({"tcylinder", false,
               [](gco_block* b) {
                 const double a[3] = {0, 0, 0}, e[3] = {0.5, 1, 4};
                 void* dir = make_segment(a, e);
                 void* curve = make_conic('e');
                 gco::tcylinder* t = create_tcylinder(1100, 0, 1, GCO_STRING, &dir, GCO_CONIC, &curve);
                 // The free functions take the address of a typed pointer, so the untyped ones are
                 // cast back first. Both curves are released once the tcylinder has been created
                 // from them.
                 auto* d = static_cast<gco::string*>(dir);
                 auto* cc = static_cast<gco::conic*>(curve);
                 free_string(&d);
                 free_conic(&cc);
                 return add(b, GCO_TCYLINDER, t);
               },
               [](gco_block* b, int id) {
                 auto* t = rec<gco::tcylinder>(b, id);
                 const double* q = static_cast<gco::string*>(t->directrix->curve)->sections[0].points;
                 // The directrix counts here as a direction with a length, (0.5, 1, 4), so the
                 // difference of its ends is sampled and not their position. It is carried, since
                 // a scaled surface needs a longer sweep; the profile's points below check the
                 // translation.
                 const double dv[3] = {q[3] - q[0], q[4] - q[1], q[5] - q[2]};
                 std::vector<sample> out{V(kind::carried, dv)};
                 append(out, generator_samples(t->curve));
                 return out;
               }, {}});
  c.push_back({"srevolution", false,
               [](gco_block* b) {
                 const double a[3] = {1, 0, 0}, e[3] = {1, 0, 5};
                 gco::string* axis = make_segment(a, e);
                 // The circle is in the tilted frame while the axis runs parallel to z through (1,
                 // 0, 0), so the profile is in no special position to the axis.
                 gco::generator* g = generator_of(GCO_CONIC, make_conic('a'));
                 gco::srevolution* s = create_srevolution(1300, 0, 1.5, &axis, &g);
                 free_string(&axis);
                 free_generator(&g);
                 return add(b, GCO_SREVOLUTION, s);
               },
               [](gco_block* b, int id) {
                 // Points of the surface itself: under a mirror the axis runs the other way, so
                 // its string's points are no samples of their own.
                 auto* s = rec<gco::srevolution>(b, id);
                 std::vector<sample> out;
                 // The values cover the arc's range 0.2 to 2.5 and the turning range 0 to 1.5,
                 // ends included. They reach past the profile itself, so a wrong sense of rotation
                 // after a mirror is noticed at v = 0.8 and 1.5.
                 for (double u : {0.2, 1.1, 2.5})
                   for (double v : {0.0, 0.8, 1.5}) {
                     const double uv[2] = {u, v};
                     double p[3];
                     // An ASSERT macro returns without a value and so cannot be used in a function
                     // that returns samples. EXPECT records the failure and the loop goes on.
                     EXPECT_EQ(eval_srev_points(s, 1, uv, p), 0);
                     out.push_back(P(p));
                   }
                 append(out, generator_samples(s->curve));
                 return out;
               }, {}});
  c.push_back({"rsurface", false,
               [](gco_block* b) {
                 const double a[3] = {0, 0, 0}, e[3] = {3, 1, 0}, apex[3] = {1, 1, 4};
                 // Four sections of one point each. The apex is listed twice because the second
                 // boundary curve shrinks to a point, so both of its ends are there.
                 gco::string* corners = create_string({gco::string_item{300, 1, a}, gco::string_item{300, 1, apex},
                                                       gco::string_item{300, 1, e}, gco::string_item{300, 1, apex}});
                 // A cone-like ruled surface: from a segment to an apex point.
                 gco::generator* g1 = generator_of(GCO_STRING, make_segment(a, e));
                 gco::generator* g2 = generator_of(GCO_POINT, create_point(101, apex));
                 gco::rsurface* r = create_rsurface(1400, 0, 0, 0, 1, &corners, &g1, &g2);
                 free_string(&corners);
                 free_generator(&g1);
                 free_generator(&g2);
                 return add(b, GCO_RSURFACE, r);
               },
               [](gco_block* b, int id) {
                 auto* r = rec<gco::rsurface>(b, id);
                 // The corners repeat what the two curves already say, so both are sampled: moving
                 // the curves and leaving the corners behind would make the record disagree with
                 // itself.
                 std::vector<sample> out = string_samples(*r->corners);
                 append(out, generator_samples(r->generators[0]));
                 append(out, generator_samples(r->generators[1]));
                 return out;
               }, {}});
  c.push_back({"text", false,
               [](gco_block* b) {
                 gco::text* t = create_text(-1);
                 tilted_orient(t->orient);
                 t->origin[0] = 3;
                 t->origin[1] = -1;
                 t->origin[2] = 0.5;
                 return add(b, GCO_TEXT, t);
               },
               [](gco_block* b, int id) {
                 auto* t = rec<gco::text>(b, id);
                 double p[3];
                 for (int i = 0; i < 3; ++i) p[i] = t->orient[i][0] * t->origin[0] + t->orient[i][1] * t->origin[1] + t->orient[i][2] * t->origin[2];
                 std::vector<sample> out{P(p)};
                 // Unlike the frame of a dimension2, these axes take the scale along with the
                 // rotation.
                 for (int j = 0; j < 3; ++j) {
                   const double axis[3] = {t->orient[0][j], t->orient[1][j], t->orient[2][j]};
                   out.push_back(V(kind::carried, axis));
                 }
                 // With the scale held by the axes, the height must stay as it is. Multiplying it
                 // too would apply the scale twice.
                 out.push_back(S(kind::invariant, t->params.height));
                 return out;
               }, {}});
  c.push_back({"espace", false,
               [](gco_block* b) {
                 double orient[3][3], rows[9];
                 tilted_orient(orient);
                 // tilted_orient puts the axes in columns, while the espace keeps one axis in each
                 // row, hence the swapped indices.
                 for (int i = 0; i < 3; ++i)
                   for (int j = 0; j < 3; ++j) rows[3 * i + j] = orient[j][i];
                 return add(b, GCO_ESPACE, create_espace(1800, "CSYS", 1, 2, 3, 1, 1, 1, rows));
               },
               [](gco_block* b, int id) {
                 auto* e = rec<gco::espace>(b, id);
                 // The first two axes turn as plain vectors and the third follows from them, so it
                 // is reversed under a mirror. The axes stay of unit length and scale[0] takes the
                 // factor.
                 return std::vector<sample>{P(e->origin), V(kind::vector, e->matrix[0]), V(kind::vector, e->matrix[1]),
                                            V(kind::axial, e->matrix[2]), S(kind::length, e->scale[0])};
               }, {}});
  c.push_back({"vertex", false,
               [](gco_block* b) {
                 const double org[3] = {4, 5, -6};
                 return add(b, GCO_VERTEX, create_vertex(2300, org, 0, 0, nullptr));
               },
               [](gco_block* b, int id) { return std::vector<sample>{P(rec<gco::vertex>(b, id)->org)}; }, {}});
  {
    // Both axes have unit length and are perpendicular, so a radius times an axis is a true
    // distance from the point.
    const double pt[3] = {1, 0, 2}, ref[3] = {1, 0, 0}, ax[3] = {0, 0.6, 0.8};
    // Turns a frame and its radii into three points. For the cylinder they are (1, 0, 2), (3.5, 0,
    // 2) and (1, 1.5, 4), so position, axis directions and radius are checked together by the
    // point rule.
    auto frame_samples = [](const double* p, const double* r, const double* a, double r1, double r2) {
      double q1[3], q2[3];
      for (int i = 0; i < 3; ++i) {
        q1[i] = p[i] + r1 * r[i];
        q2[i] = p[i] + r2 * a[i];
      }
      return std::vector<sample>{P(p), P(q1), P(q2)};
    };
    // The captures are by value, which is needed: pt, ref, ax and frame_samples are locals of this
    // block and are gone when the test calls the stored functions.
    c.push_back({"cylinder", false, [=](gco_block* b) { return add(b, GCO_CYLINDER, create_cylinder(3000, 2.5, pt, ref, ax)); },
                 [=](gco_block* b, int id) {
                   auto* r = rec<gco::cylinder>(b, id);
                   return frame_samples(r->point, r->ref_axis, r->axis, r->radius, r->radius);
                 }, {}});
    c.push_back({"cone", false, [=](gco_block* b) { return add(b, GCO_CONE, create_cone(3100, 2.5, 0.3, pt, ref, ax)); },
                 [=](gco_block* b, int id) {
                   auto* r = rec<gco::cone>(b, id);
                   auto out = frame_samples(r->point, r->ref_axis, r->axis, r->radius, r->radius);
                   // A similarity changes lengths but no angles, so the half-angle or slope held
                   // here must come through unchanged whatever the scale.
                   out.push_back(S(kind::invariant, r->angle));
                   return out;
                 }, {}});
    c.push_back({"sphere", false, [=](gco_block* b) { return add(b, GCO_SPHERE, create_sphere(3200, 2.5, pt, ref, ax)); },
                 [=](gco_block* b, int id) {
                   auto* r = rec<gco::sphere>(b, id);
                   return frame_samples(r->point, r->ref_axis, r->axis, r->radius, r->radius);
                 }, {}});
    // The two radii go along different axes, giving (6, 0, 2) and (1, 0.9, 3.2), so that each of
    // them is checked for scaling.
    c.push_back({"torus", false, [=](gco_block* b) { return add(b, GCO_TORUS, create_torus(3300, 5, 1.5, pt, ref, ax)); },
                 [=](gco_block* b, int id) {
                   auto* r = rec<gco::torus>(b, id);
                   return frame_samples(r->point, r->ref_axis, r->axis, r->major_radius, r->minor_radius);
                 }, {}});
  }
  c.push_back({"cst", false,
               [](gco_block* b) {
                 auto* cs = new gco::cst();
                 cs->num_points = 1;
                 cs->cst_pt_blk = new gco::cst_point_block[1];
                 cs->cst_pt_blk[0].constraints = 100;  // one direction vector
                 const double p[3] = {1, 2, 3};
                 std::memcpy(cs->cst_pt_blk[0].cst_pt, p, sizeof p);
                 cs->cst_pt_blk[0].cst_vec = new double[3]{0, 0.6, 0.8};
                 return add(b, GCO_CST, cs);
               },
               [](gco_block* b, int id) {
                 auto* cs = rec<gco::cst>(b, id);
                 return std::vector<sample>{P(cs->cst_pt_blk[0].cst_pt), V(kind::vector, cs->cst_pt_blk[0].cst_vec)};
               }, {}});
  c.push_back({"sketch", false,
               [](gco_block* b) {
                 // Nine numbers in three triples: the origin, then the two axes of the sketch
                 // plane. The sampler reads them at offsets 0, 3 and 6.
                 const double cpln[9] = {1, 1, 1, 0.6, 0.8, 0, 0, 0, 1};
                 return add(b, GCO_SKETCH, create_sketch(3400, cpln, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr));
               },
               [](gco_block* b, int id) {
                 auto* s = rec<gco::sketch>(b, id);
                 // The axes are carried, so they are expected to lengthen with the scale and keep
                 // sketch coordinates unchanged.
                 return std::vector<sample>{P(s->cpln), V(kind::carried, s->cpln + 3), V(kind::carried, s->cpln + 6)};
               }, {}});
  c.push_back({"constraint", false,
               [](gco_block* b) {
                 const double hp[3] = {2, -1, 0.5};
                 gco::Constraint_geometry* g = create_constraint_geometry(3500, 1, 0, 0, 1, hp, 0.0);
                 gco::constraint* con = create_gco_constraint(3500, 16, 1, &g);
                 // Released after the constraint has been created; the sampler reads the
                 // constraint's own con_geoms[0] and not this pointer.
                 free_constraint_geometry(&g);
                 return add(b, GCO_CONSTRAINT, con);
               },
               [](gco_block* b, int id) {
                 return std::vector<sample>{P(rec<gco::constraint>(b, id)->con_geoms[0]->help_point)};
               }, {}});
  c.push_back({"view_3d", false,
               [](gco_block* b) {
                 const double o[3] = {1, 2, 3}, x[3] = {0.6, 0.8, 0}, y[3] = {0, 0, 1};
                 const int id = add(b, GCO_VIEW_3D,
                                    create_view_3d(3403, "V", o, x, y, 0, 1.5, 1, -5, 5, 1, 100, -10, 10, -8, 8));
                 const double target[3] = {4, 4, 4}, norm[3] = {0, 1, 0};
                 // Both attributes share an id and hold three doubles, yet one is a position and
                 // the other a direction. They must be added in this order, because the sampler
                 // finds them by index.
                 add_double_attribute_u(b, id, 444445, "CAMERA_TARGET", 3, target);
                 add_double_attribute_u(b, id, 444445, "CLIP_PLANE_NORM", 3, norm);
                 return id;
               },
               [](gco_block* b, int id) {
                 auto* v = rec<gco::view_3d>(b, id);
                 attributes* a = b->slots[id].attrs;
                 const double t[3] = {a->items[0].values[0].d, a->items[0].values[1].d, a->items[0].values[2].d};
                 const double n[3] = {a->items[1].values[0].d, a->items[1].values[1].d, a->items[1].values[2].d};
                 // Covers the attributes along with the record: the target has to move with the
                 // translation, while the clip normal has to turn without it.
                 return std::vector<sample>{P(v->origin), V(kind::vector, v->xvec), V(kind::vector, v->yvec),
                                            S(kind::length, v->scale), S(kind::length, v->zmax), S(kind::length, v->xmin),
                                            P(t), V(kind::vector, n)};
               }, {}});
  for (int layout : {0, 1, 2})
    c.push_back({"fsol_layout" + std::to_string(layout), false,
                 [layout](gco_block* b) {
                   const int id = add(b, GCO_FSOL, make_fsol(6));
                   // The attribute on the entity marks the layout; layout 0 has neither. The
                   // sampler gets the same number through its capture, so the two must agree.
                   if (layout == 1) add_text_attribute_u(b, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
                   if (layout == 2) add_text_attribute_u(b, id, FSOL_ATTR_TEXTURE_UV, "TEXTURE_UV", "UV");
                   return id;
                 },
                 [layout](gco_block* b, int id) { return fsol_samples(b, id, layout); }, {}});
  c.push_back({"fsol2", false,
               [](gco_block* b) {
                 gco::fsol2* f = create_fsol2(2861, 2, 0);
                 // Positions and normals have arrays of their own here, so no layout is needed to
                 // tell them apart. Both normals have unit length.
                 const double pts[6] = {1, 2, 3, -1, 0, 2}, nrm[6] = {0, 0, 1, 0.6, 0, 0.8};
                 std::memcpy(f->points, pts, sizeof pts);
                 std::memcpy(f->normals, nrm, sizeof nrm);
                 return add(b, GCO_FSOL2, f);
               },
               [](gco_block* b, int id) {
                 auto* f = rec<gco::fsol2>(b, id);
                 return std::vector<sample>{P(f->points), P(f->points + 3), V(kind::vector, f->normals),
                                            V(kind::vector, f->normals + 3)};
               }, {}});
  c.push_back({"comp_crv", false,
               [](gco_block* b) {
                 // The member curves go in first because the composite refers to them by slot id.
                 // Only the composite's id is returned, so the transform has to reach the members
                 // through it.
                 const int s1 = add(b, GCO_STRING, make_string());
                 const int c1 = add(b, GCO_CONIC, make_conic('a'));
                 const int32_t ids[2] = {s1, c1}, dirs[2] = {1, -1}, cont[2] = {0, 0};
                 return add(b, GCO_COMP_CRV, create_comp_crv(3700, 2, ids, dirs, cont, 0, 0.01));
               },
               [](gco_block* b, int id) {
                 auto* cc = rec<gco::comp_crv>(b, id);
                 // Samples each member in its own direction and ignores the -1 given for the
                 // conic, which concerns how the composite runs through it.
                 std::vector<sample> out = string_samples(*rec<gco::string>(b, cc->curve_ids[0]));
                 append(out, conic_samples(*rec<gco::conic>(b, cc->curve_ids[1])));
                 out.push_back(S(kind::length, cc->tolerance));
                 return out;
               }, {}});
  c.push_back({"ditto", false,
               [](gco_block* b) {
                 double orient[3][3], tr[12];
                 tilted_orient(orient);
                 // The rows of the 3 by 3 part are the axes, and the last three numbers are the
                 // translation, (5, 6, 7).
                 for (int i = 0; i < 3; ++i)
                   for (int j = 0; j < 3; ++j) tr[3 * i + j] = orient[j][i];
                 tr[9] = 5;
                 tr[10] = 6;
                 tr[11] = 7;
                 return add(b, GCO_DITTO, create_ditto(2710, 0, 1.5, tr));
               },
               [](gco_block* b, int id) {
                 auto* d = rec<gco::ditto>(b, id);
                 std::vector<sample> out;
                 // Where the ditto places points of its detail: scale q Q + t.
                 const double qs[2][3] = {{0, 0, 0}, {1, -2, 3}};
                 // The detail's origin shows the translation by itself, the second point adds
                 // rotation and scale. Comparing placed points leaves open how the factor or a
                 // mirror is divided between scale and matrix.
                 for (const auto& q : qs) {
                   double p[3];
                   for (int j = 0; j < 3; ++j)
                     p[j] = d->scale * (q[0] * d->transform[j] + q[1] * d->transform[3 + j] + q[2] * d->transform[6 + j]) +
                            d->transform[9 + j];
                   out.push_back(P(p));
                 }
                 return out;
               }, {}});
  c.push_back({"design", false,
               [](gco_block* b) {
                 const int id = add(b, GCO_DESIGN, create_design(900, "PART", 4, 0, 0, 25.4));
                 // Volume, area and centre of gravity, in the order the sampler reads them. They
                 // follow three different rules: under a scale of 2 the volume becomes 64, the
                 // area 24, and the centre moves as a point.
                 const double mp[5] = {8, 6, 1, 1, 1};
                 add_double_attribute_u(b, id, 80001, "MPROPS", 5, mp);
                 return id;
               },
               [](gco_block* b, int id) {
                 attributes* a = b->slots[id].attrs;
                 // Takes the last attribute, since the builder adds this one after the design has
                 // been created. An attribute appended by the transform would be read in its
                 // place.
                 const attribute& m = a->items[a->count - 1];
                 const double cog[3] = {m.values[2].d, m.values[3].d, m.values[4].d};
                 // The unit factor goes the opposite way to the lengths, 25.4 becoming 12.7 under
                 // a scale of 2, so that length times factor keeps its value.
                 return std::vector<sample>{S(kind::inverse, rec<gco::design>(b, id)->unit_factor),
                                            S(kind::volume, m.values[0].d), S(kind::area, m.values[1].d), P(cog)};
               }, {}});
  c.push_back({"psol_cylinder", false,
               [](gco_block* b) {
                 auto* p = create_psol(2600, 3);
                 auto* r = new gco::prot();
                 r->feature = create_feature_info(0);
                 const double loc[3] = {1, 1, 0}, dir[3] = {0, 0, 1};
                 std::memcpy(r->feature->location, loc, sizeof loc);
                 std::memcpy(r->feature->direction, dir, sizeof dir);
                 // The distance from base to top is 5, the same as the height below. The record
                 // stores both, so the transform has to change them together.
                 const double base[3] = {1, 2, 3}, top[3] = {1, 2, 8};
                 std::memcpy(r->base_point, base, sizeof base);
                 std::memcpy(r->top_point, top, sizeof top);
                 r->radius1 = 0;
                 // The sizes have a value and an expression text. One text is a number and the
                 // others are names; the samples check the values of radius2 and height, not the
                 // texts.
                 r->radius1_exp = text_copy("0.0");
                 r->radius2 = 2;
                 r->radius2_exp = text_copy("r1");
                 r->height = 5;
                 r->height_exp = text_copy("h");
                 p->prim = r;
                 return add(b, GCO_PSOL, p);
               },
               [](gco_block* b, int id) {
                 auto* r = static_cast<gco::prot*>(rec<gco::psol>(b, id)->prim);
                 return std::vector<sample>{P(r->base_point), P(r->top_point), P(r->feature->location),
                                            V(kind::vector, r->feature->direction), S(kind::length, r->radius2),
                                            S(kind::length, r->height)};
               }, {}});
  c.push_back({"csol_split_plane", false,
               [](gco_block* b) {
                 const double org[3] = {0, 0, 2}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
                 add(b, GCO_POINT, create_point(0));  // operands are positive ids
                 const int pl = add(b, GCO_PLANE, create_plane(2500, 0, 0, 1, -2, org, u, v));
                 auto* p = create_psol(2600, 1);
                 auto* r = new gco::prot();
                 r->feature = create_feature_info(0);
                 // Base and top are the same point, so the primitive is described by one centre
                 // and radius2.
                 const double c0[3] = {3, 1, 0};
                 std::memcpy(r->base_point, c0, sizeof c0);
                 std::memcpy(r->top_point, c0, sizeof c0);
                 r->radius2 = 4;
                 p->prim = r;
                 const int sp = add(b, GCO_PSOL, p);
                 // The operator comes first, then the operand ids. With the filler point in slot
                 // 0, the plane is 1 and the solid is 2.
                 const int32_t ops[3] = {4, pl, sp}, opids[1] = {1};
                 return add(b, GCO_CSOL, create_csol(2800, 1, ops, opids, 0, nullptr));
               },
               [](gco_block* b, int id) {
                 auto* cs = rec<gco::csol>(b, id);
                 auto* pl = rec<gco::plane>(b, cs->opers[1]);
                 auto* r = static_cast<gco::prot*>(rec<gco::psol>(b, cs->opers[2])->prim);
                 const double n[3] = {pl->a, pl->b, pl->c};
                 const double residual = pl->a * pl->org[0] + pl->b * pl->org[1] + pl->c * pl->org[2] + pl->d;
                 // Here the normal is a plain vector and not axial as in the plane case: under a
                 // mirror it must still point to the same side of the geometry, so that the split
                 // keeps the matching half. The residual checks that d went along with it.
                 return std::vector<sample>{P(pl->org), V(kind::vector, n), S(kind::invariant, residual),
                                            P(r->base_point), S(kind::length, r->radius2)};
               }, {}});
  // The symbols are left out for the model realm, as they are in drawing coordinates and do not
  // follow a transform in space. The drawing case below adds them.
  c.push_back({"dimension2_model", false, [](gco_block* b) { return add(b, GCO_DIMENSION2, make_dimension2(true)); },
               dimension2_samples, {}});
  c.push_back({"dimension2_drawing", true,
               [](gco_block* b) { return add(b, GCO_DIMENSION2, make_dimension2(false), 'd'); },
               [](gco_block* b, int id) {
                 auto out = dimension2_samples(b, id);
                 append(out, symbol_samples(rec<gco::dimension2>(b, id)));
                 return out;
               }, {}});
  // The older transform applied to a dimension2, as the GCO data model's entity transform
  // calls it: texts must land where the transform puts them, scale or no scale.
  c.push_back({"dimension2_older_transform", true,
               [](gco_block* b) { return add(b, GCO_DIMENSION2, make_dimension2(false), 'd'); },
               [](gco_block* b, int id) {
                 auto* d = rec<gco::dimension2>(b, id);
                 const gco::Gco_char_block2* t = d->text[0];
                 double p[3];
                 for (int i = 0; i < 3; ++i) p[i] = t->orient[i][0] * t->origin[0] + t->orient[i][1] * t->origin[1] + t->orient[i][2] * t->origin[2];
                 const auto& line = d->graphics[0]->dim_graphics.dim_line;
                 // The line's ends are read directly as drawing coordinates, without going through
                 // the text's frame as block_point does.
                 std::vector<sample> out{P(p), P(line.start.x, line.start.y, 0), P(line.end.x, line.end.y, 0),
                                         S(kind::length, t->stxt[0]->params.height)};
                 append(out, symbol_samples(d));
                 return out;
               },
               [](gco_block* b, int id, const gco_transform& M) { return transform_dimension(M, b, id); }});
  c.push_back({"dimension_older", true,
               [](gco_block* b) {
                 auto* d = new gco::dimension();
                 d->nvals = 0;
                 // The trailing parentheses set all the pointers to null. Entry 0 is the one
                 // filled here, and code that walks the array can tell the rest are empty.
                 d->text = new gco::text*[DIMENSION_FREE_TEXTS]();
                 d->text[0] = create_text(-1);
                 d->text[0]->origin[0] = 2;
                 d->text[0]->origin[1] = 3;
                 d->ndimline = 1;
                 d->dimline = new gco::dimension_line*[1];
                 d->dimline[0] = new gco::dimension_line();
                 d->dimline[0]->start = {1, 1};
                 d->dimline[0]->end = {4, -2};
                 d->ndimarc = 1;
                 d->dimarc = new gco::dimension_arc*[1];
                 d->dimarc[0] = new gco::dimension_arc();
                 d->dimarc[0]->origin = {0, 5};
                 d->dimarc[0]->radius = 2;
                 return add(b, GCO_DIMENSION, d, 'd');
               },
               [](gco_block* b, int id) {
                 auto* d = rec<gco::dimension>(b, id);
                 // The text's origin is used without turning it by its frame: in this case the
                 // stored numbers themselves are expected to be the drawing position.
                 const double* o = d->text[0]->origin;
                 return std::vector<sample>{P(o[0], o[1], 0), P(d->dimline[0]->start.x, d->dimline[0]->start.y, 0),
                                            P(d->dimline[0]->end.x, d->dimline[0]->end.y, 0),
                                            P(d->dimarc[0]->origin.x, d->dimarc[0]->origin.y, 0),
                                            S(kind::length, d->dimarc[0]->radius)};
               }, {}});
  c.push_back({"xhatch", true,
               [](gco_block* b) {
                 gco::xhatch* x = create_xhatch(-1);
                 x->angle = 30;
                 x->nlines = 1;
                 x->lines = new gco::xhatch_line*[1];
                 x->lines[0] = new gco::xhatch_line{{1, 2}, {5, 3}};
                 x->ngraphics = 1;
                 x->graphics = new gco::graphics*[1];
                 x->graphics[0] = new gco::graphics();
                 x->graphics[0]->sub_type = 1;
                 x->graphics[0]->dim_graphics.dim_arc = {{2, 2}, 1.0, 0.0, 6.0};
                 return add(b, GCO_XHATCH, x, 'd');
               },
               [](gco_block* b, int id) {
                 auto* x = rec<gco::xhatch>(b, id);
                 const double a = x->angle * kPi / 180;
                 const double dir[3] = {std::cos(a), std::sin(a), 0};
                 const auto& arc = x->graphics[0]->dim_graphics.dim_arc;
                 // Hatch lines have no sense of direction, so 30 and 210 degrees describe the same
                 // pattern and the test accepts either sign.
                 return std::vector<sample>{P(x->lines[0]->start.x, x->lines[0]->start.y, 0),
                                            P(x->lines[0]->end.x, x->lines[0]->end.y, 0), V(kind::line_dir, dir),
                                            P(arc.origin.x, arc.origin.y, 0), S(kind::length, arc.radius)};
               }, {}});
  return c;
}

// The prediction against which the transformed entity is checked. M is the full transform, R its
// part without the scale, s the scale factor, and a negative d marks a mirror. The input is left
// unchanged, as the helpers work in place on the copy.
sample expected_after(const sample& in, const gco_transform& M, const gco_transform& R, double s, double d) {
  sample out = in;
  switch (in.k) {
    case kind::point: apply_transform_point(M, out.v); break;
    case kind::vector:
    case kind::line_dir: apply_transform_vector(R, out.v); break;
    case kind::axial:
      // A cross product of two mirrored vectors points against the mirrored cross product, so the
      // turned normal is reversed when d is negative.
      apply_transform_vector(R, out.v);
      if (d < 0)
        for (double& x : out.v) x = -x;
      break;
    // Uses M and not R, so the length changes with the scale. For a transform with s = 1 this
    // cannot be told from a plain vector; the scaled ones separate the two.
    case kind::carried: apply_transform_vector(M, out.v); break;
    case kind::length: out.v[0] *= s; break;
    case kind::inverse: out.v[0] /= s; break;
    case kind::area: out.v[0] *= s * s; break;
    case kind::volume: out.v[0] *= s * s * s; break;
    case kind::invariant: break;
  }
  return out;
}

// The tolerance is absolute near zero and relative for large values: at 1e-9 an expected 0 allows
// 1e-9 and an expected 100 allows about 1e-7. The second argument is the expected value.
bool close_to(const double* a, const double* b, double tol) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > tol * (1 + std::fabs(b[i]))) return false;
  return true;
}

class TransformMetamorphic : public tcase::BlockTest {};

TEST_F(TransformMetamorphic, EverySampleFollowsTheTransform) {
  for (const entity_case& ec : entity_cases()) {
    for (const tcase::named_transform& nt : tcase::transform_set(ec.planar)) {
      SCOPED_TRACE(ec.name + " under " + nt.name);
      // A new block for each transform, since the entity is changed in place and a second
      // transform would otherwise start from the result of the first.
      gco_block b;
      const int id = ec.build(&b);
      ASSERT_GE(id, 0);
      gco_transform R;
      double s = 0, d = 0;
      // R, s and d come from the same M for both the transform and the prediction, so the two
      // sides cannot disagree about the scale or the mirror.
      ASSERT_EQ(derive_transform_values(nt.M, &R, &s, &d), 0);
      // Has to be taken before the transform. The samples hold copies of the numbers and not
      // pointers into the record, so they keep the old state.
      const std::vector<sample> before = ec.samples(&b, id);
      // An empty function tests as false, which selects the dispatcher. A case's own transform
      // gets M alone.
      const int result = ec.apply ? ec.apply(&b, id, nt.M) : transform_gco_entity_full(&b, id, nt.M, R, s, d);
      EXPECT_EQ(result, 0);
      const std::vector<sample> after = ec.samples(&b, id);
      // This must stop the test on a mismatch, because the loop below indexes both lists by the
      // same i.
      ASSERT_EQ(before.size(), after.size());
      for (size_t i = 0; i < before.size(); ++i) {
        const sample want = expected_after(before[i], nt.M, R, s, d);
        bool ok = close_to(after[i].v, want.v, 1e-9);
        // The second try with the opposite sign is limited to undirected lines; for other kinds a
        // reversed vector is a real error.
        if (!ok && before[i].k == kind::line_dir) {
          const double neg[3] = {-want.v[0], -want.v[1], -want.v[2]};
          ok = close_to(after[i].v, neg, 1e-9);
        }
        EXPECT_TRUE(ok) << "sample " << i << ": got (" << after[i].v[0] << ", " << after[i].v[1] << ", "
                        << after[i].v[2] << ") want (" << want.v[0] << ", " << want.v[1] << ", " << want.v[2] << ")";
      }
      free_gco_block(&b);
    }
  }
}

}  // namespace
