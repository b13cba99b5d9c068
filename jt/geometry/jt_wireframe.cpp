/*
 * Turns loose curves, points and cylinder or cone primitives of a GCO block into JT wires, line
 * strips, point sets and cylinder sets. The part-level writers pick slot ids with select, then
 * hand the list to a loop that converts one entity at a time and adds it to the part; an entity
 * that gives no shape is skipped and the rest go on. For a new curve part, jt_options.brep_wire
 * decides between wires and line strips. The conversion is not read-only: writing a wire can
 * change an arc's angles and replace a pcurve record in the block.
 */
#include "jt/geometry/jt_wireframe.h"

#include <cmath>
#include <vector>

#include "brep/facet/curve_sampling.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "jt/geometry/jt_curves.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_shapes.h"
#include "jt/geometry/jt_writers.h"
#include "platform/jt/jtk.h"

int (*jt_part_properties_writer)(gco_block* block, int gco_id, JtkHierarchy* node) = nullptr;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The types WR_Curve_to_Wire has a case for. A type added here alone would pass the selection and
// then give no wire.
bool is_curve_type(int t) { return t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE; }

// The converted COLOUR attribute of an entity; false without one (or one that does not
// convert).
bool colour_of(gco_block* block, int gco_id, float rgb[3]) {
  // On failure rgb is left untouched, so callers that use it regardless set it to black first.
  int32_t system = 0, number = 0;
  if (get_colour_attr(block, gco_id, &system, &number) != 0) return false;
  double r = 0, g = 0, b = 0;
  if (convert_colour(system, number, &r, &g, &b) < 0) return false;
  rgb[0] = static_cast<float>(r);
  rgb[1] = static_cast<float>(g);
  rgb[2] = static_cast<float>(b);
  return true;
}

// The slots a writer takes: with detail -1 slots 0 to count - 1 with root flag 'n';
// otherwise the detail's first count members (all with count -1) with the flag given
// (0: any). Slot ids at least min_id, a header type the test accepts.
template <class Accept>
std::vector<int> select(gco_block* block, int detail, int count, char flag, int min_id, Accept accept) {
  // Ids come back in slot or member order, and a member listed twice is taken twice. A slot that
  // is no detail, or a detail without members, gives an empty list.
  std::vector<int> ids;
  auto take = [&](int id, char want) {
    gco_slot* s = gco_slot_at(block, id);
    // The lower bound is tested on the id stored in the slot, while the index used to reach the
    // slot is what gets collected.
    if (!s || !s->header || !s->record || s->id < min_id) return;
    if (want && s->header->subordinate != want) return;
    if (accept(s->header->type)) ids.push_back(id);
  };
  if (detail < 0) {
    // The flag argument plays no part on this path. The count is cut to the block's own: 50 asked
    // of a block of 20 slots looks at 20.
    const int n = count < block->count ? count : block->count;
    for (int i = 0; i < n; ++i) take(i, 'n');
    return ids;
  }
  gco::detail* d = gco_record_of<gco::detail>(block, detail, GCO_DETAIL);
  if (!d || !d->ent_ids) return ids;
  // A negative count, or one beyond the detail's, means all members.
  const int n = count >= 0 && count < d->num_ents ? count : d->num_ents;
  for (int k = 0; k < n; ++k)
    if (d->ent_ids[k] >= 0) take(d->ent_ids[k], flag);
  return ids;
}

// Brings the end angle to between zero and one full turn past the start, changing the record in
// place. Start 5.5 and end 0.5 differ by -5, so one turn is added: end becomes about 6.783 and the
// sweep 1.283.
void order_arc_angles(gco::conic* c) {
  double d = c->end_angle - c->start_angle;
  // A sweep within 0.0001 of a full turn becomes exactly 0 to two pi, which also moves the start
  // of the circle to angle 0.
  if (std::fabs(d - kTwoPi) < 1e-4) {
    c->start_angle = 0.0;
    c->end_angle = kTwoPi;
  }
  d = c->end_angle - c->start_angle;
  // The negated test also catches NaN, for which every comparison is false. Wild angles become a
  // full circle here, which keeps the loop below to fewer than 160 turns.
  if (!(std::fabs(d - kTwoPi) <= 1000.0)) {
    c->start_angle = 0.0;
    c->end_angle = kTwoPi;
    return;
  }
  while (d < 0) {
    c->end_angle += kTwoPi;
    d += kTwoPi;
  }
  // A sweep of several turns is cut to one. A zero sweep stays zero and is dropped later by the
  // length test in WR_Curve_to_Wire.
  if (d > kTwoPi) c->end_angle = c->start_angle + kTwoPi;
}

// Gives null when the toolkit makes no part. A null name becomes an empty one, and the unit code
// is read from jt_run, so it must be set before any part is made.
JtkPart* new_part(const char* name) {
  JtkPart* part = JtkEntityFactory::createPart(JtkString(name ? name : ""), 0);
  if (part) part->setUnits(jt_run.unit_code);
  return part;
}

// The reference held here is released once the part has accepted the wire, so the pointer must not
// be used after that.
void add_wires(gco_block* block, const std::vector<int>& ids, JtkPart* part) {
  for (int id : ids) {
    JtkWire* wire = WR_Curve_to_Wire(block, id, nullptr);
    if (wire && part->addWire(wire)) wire->unref();
  }
}

void add_line_strips(gco_block* block, const std::vector<int>& ids, JtkPart* part) {
  for (int id : ids) {
    JtkLineStripSet* shape = WR_Curve_to_LineStrip(block, id, nullptr);
    if (shape && part->addShape(shape, 0)) shape->unref();
  }
}

// An empty id list still gives a part, just without geometry.
JtkPart* curves_part(gco_block* block, const std::vector<int>& ids, const char* name) {
  JtkPart* part = new_part(name);
  if (!part) return nullptr;
  if (jt_options.brep_wire) {
    JtkBrep* brep = JtkEntityFactory::createBrep(-1);
    add_wires(block, ids, part);
    if (brep && part->setBrep(brep)) brep->unref();
  } else {
    add_line_strips(block, ids, part);
  }
  // The null block and id -1 say that the properties belong to no single entity.
  if (jt_part_properties_writer) jt_part_properties_writer(nullptr, -1, part);
  return part;
}

// The ids must come from a selection with point_accept, because the trace casts each record to a
// point without checking its type.
JtkPointSet* point_set(gco_block* block, const std::vector<int>& ids, bool trace) {
  int binding = 0;
  float rgb[3];
  // Colour binding is fixed when the set is created, so the points are searched first. One
  // convertible colour is enough to bind colours for the whole set; points without one are then
  // written black.
  for (int id : ids)
    if (colour_of(block, id, rgb)) {
      binding = 1;
      break;
    }
  JtkPointSet* set = JtkEntityFactory::createPointSet(0, binding);
  if (!set) return nullptr;
  for (int id : ids) {
    if (trace) {
      const auto* p = static_cast<gco::point*>(block->slots[id].record);
      progress_debug("Point %d : %f : %f : %f\n", id, p->x, p->y, p->z);
    }
    add_point_to_set(block, id, set);
  }
  return set;
}

bool curve_accept(int t) { return is_curve_type(t); }
bool point_accept(int t) { return t == GCO_POINT; }

}  // namespace

// Conics and strings go through a temporary pcurve that is freed here; a pcurve is converted from
// its own record. The caller gets the wire's reference and releases it after handing the wire on.
JtkWire* WR_Curve_to_Wire(gco_block* block, int gco_id, JtkWire** out) {
  if (out) *out = nullptr;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record) return nullptr;
  JtkXYZCurve* curve = nullptr;
  switch (s->header->type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(s->record);
      // This must come before the length is measured, since both the length and the pcurve are
      // taken from the record's angles.
      if (c->type == 'a') order_arc_angles(c);
      double length = 0.0;
      get_conic_length(c, &length);
      const double uf = run_options.units_factor;
      // The limit is 0.001 divided by the units factor: with a factor of 10, a conic must be
      // longer than 0.0001. A factor of zero or less leaves it at 0.001, and a NaN length fails
      // the negated test and is dropped too.
      if (!(length > (uf > 0.0 ? 0.001 / uf : 0.001))) {
        progress_info("Ignoring GCO_ID %d : Arc length %f\n", gco_id, length);
        return nullptr;
      }
      gco::pcurve* pc = nullptr;
      if (conic_to_nurbs_pcurve(c, &pc) == 0 && pc) curve = WR_Curve_to_JT(&pc);
      if (pc) free_pcurve(&pc);
      const int kind = c->type == 'a' ? 2 : c->type == 'e' ? 3 : c->type == 'h' ? 5 : c->type == 'p' ? 4 : 0;
      if (curve) curve->setCurveKind(kind);
      break;
    }
    case GCO_STRING: {
      auto* str = static_cast<gco::string*>(s->record);
      gco::pcurve* pc = nullptr;
      if (string_to_pcurve(str, &pc) == 0 && pc) curve = WR_Curve_to_JT(&pc);
      if (pc) free_pcurve(&pc);
      // Only a string of one section with exactly two points is marked as a line; a longer
      // polyline keeps kind 0.
      const bool line = str->nsections == 1 && str->sections && str->sections[0].npoints == 2;
      if (curve) curve->setCurveKind(line ? 1 : 0);
      break;
    }
    case GCO_PCURVE: {
      // The record itself, which the conversion may replace by its explicit-knot form.
      auto* pc = static_cast<gco::pcurve*>(s->record);
      curve = WR_Curve_to_JT(&pc);
      s->record = pc;
      if (curve) curve->setCurveKind(0);
      break;
    }
    default:
      return nullptr;
  }
  if (!curve) return nullptr;
  JtkWire* wire = JtkEntityFactory::createWire(gco_id);
  if (!wire) {
    curve->unref();
    return nullptr;
  }
  if (wire->setCurve(curve)) curve->unref();
  // Without a connected lookup, or when it finds nothing, the wire simply keeps no material.
  JtkMaterial* material = nullptr;
  if (jt_shape_material_lookup && jt_shape_material_lookup(block, gco_id, &material) == 0 && material)
    wire->setMaterial(material);
  int pattern = 0, width_class = 0;
  float width = 0.0f;
  get_jt_line_style(block, gco_id, &pattern, &width_class, &width);
  wire->setLineStyle(pattern, width_class, width);
  if (out) *out = wire;
  return wire;
}

JtkLineStripSet* WR_Curve_to_LineStrip(gco_block* block, int gco_id, JtkLineStripSet** out) {
  if (out) *out = nullptr;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || !is_curve_type(s->header->type)) return nullptr;
  // The value -1.0 counts as unset. The 0.001 put in its place is global and stays for later users
  // of the option.
  if (brep_options.surface_facet_tol == -1.0) brep_options.surface_facet_tol = 0.001;
  const int type = s->header->type;
  std::vector<double> points;
  if (type == GCO_STRING) {
    // The sampler counts a string as one segment: its points are its strip, as its wire.
    auto* str = static_cast<gco::string*>(s->record);
    if (str->nsections > 0 && str->sections && str->sections[0].npoints >= 2 && str->sections[0].points)
      points.assign(str->sections[0].points, str->sections[0].points + 3 * str->sections[0].npoints);
  } else {
    const int n = curve_segment_count(s->record, type, 0.001);
    if (n > 0) {
      // n segments need n + 1 points of three coordinates: 4 segments give 5 points and 15
      // doubles.
      points.resize(3 * (n + 1));
      std::vector<double> params(n + 1);
      if (curve_segment_points(s->record, type, n, points.data(), params.data()) != 0) points.clear();
    }
  }
  // Reached by a string with fewer than two points in its first section as well as by a failed
  // sampling.
  if (points.empty()) {
    progress_error("in determining segments for Wireframe GCO Id %d\n", gco_id);
    return nullptr;
  }
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  colour_of(block, gco_id, rgb);
  JtkLineStripSet* shape = JtkEntityFactory::createLineStripSet(0, 3, 0);
  if (!shape) return nullptr;
  const std::vector<float> v(points.begin(), points.end());
  // The length passed is the number of floats, not of points.
  shape->addPrimitive(v.data(), static_cast<int>(v.size()), nullptr, 0, rgb, 3);
  int pattern = 0, width_class = 0;
  float width = 0.0f;
  get_jt_line_style(block, gco_id, &pattern, &width_class, &width);
  shape->setLineStyle(pattern, width);
  if (out) *out = shape;
  return shape;
}

void add_point_to_set(gco_block* block, int gco_id, JtkPointSet* set) {
  gco::point* p = gco_record_of<gco::point>(block, gco_id, GCO_POINT);
  if (!p || !set) return;
  int normal_binding = 0, colour_binding = 0, texture_binding = 0;
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  bool coloured = false;
  // The set decides whether a colour is passed; when it binds colours, a point without its own
  // gets black.
  if (set->getBindings(normal_binding, colour_binding, texture_binding) == 1 && colour_binding != 0) {
    colour_of(block, gco_id, rgb);
    coloured = true;
  }
  float v[3] = {static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z)};
  // In this mode the id replaces the position: point 12 is written at (12, 12, 12).
  if (jt_options.create_point_as_ref_point) v[0] = v[1] = v[2] = static_cast<float>(gco_id);
  if (set->addPrimitive(v, 3, nullptr, 0, coloured ? rgb : nullptr, coloured ? 3 : 0) &&
      jt_options.create_point_as_ref_point) {
    // The two lists run in parallel, the same index giving a set and its point id, so they must
    // grow together.
    jt_run.ref_point_sets.push_back(set);
    jt_run.ref_point_ids.push_back(gco_id);
  }
}

JtkCylinderSet* prim_cylinder_set(gco_block* block, int gco_id) {
  gco::psol* p = gco_record_of<gco::psol>(block, gco_id, GCO_PSOL);
  if (!p || (p->kind != 3 && p->kind != 4) || !p->prim) return nullptr;
  const auto* r = static_cast<const gco::prot*>(p->prim);
  float rgb[3];
  const bool coloured = colour_of(block, gco_id, rgb);
  const float start[3] = {static_cast<float>(r->base_point[0]), static_cast<float>(r->base_point[1]),
                          static_cast<float>(r->base_point[2])};
  // The first three values are the axis as a vector from the base, not the top point: base z 10
  // and top z 25 give 15. Two radii follow; a cylinder passes radius2 for both, a cone radius1 and
  // then radius2.
  const float params[5] = {static_cast<float>(r->top_point[0] - r->base_point[0]),
                           static_cast<float>(r->top_point[1] - r->base_point[1]),
                           static_cast<float>(r->top_point[2] - r->base_point[2]),
                           static_cast<float>(p->kind == 3 ? r->radius2 : r->radius1),
                           static_cast<float>(r->radius2)};
  JtkCylinderSet* set = JtkEntityFactory::createCylinderSet(1, 0);
  if (!set) return nullptr;
  set->addPrimitive(start, 3, params, 5, coloured ? rgb : nullptr, coloured ? 3 : 0);
  return set;
}

void print_gco_type_name(const gco_slot* slot) {
  if (!slot || !slot->header) return;
  static const struct {
    int type;
    const char* text;
  } kNames[] = {
      {1, " Point "},     {2, " Conic "},       {3, " String "},   {4, " Text "},      {6, " Pcurve "},
      {7, " Psurface "},  {8, " Tcylinder "},   {9, " Srevolution "}, {10, " Rsurface "}, {11, " Dimension "},
      {13, " Design "},   {14, " Drawing "},    {15, " View "},    {22, " Plane "},    {23, " Vertex "},
      {24, " Edge "},     {25, " Face "},       {26, " Brepsol "}, {27, " Opensol "},  {28, " Fcetsol "},
      {29, " Primsol "},  {30, " CSGsol "},     {31, " Cylinder "}, {32, " Cone "},    {33, " Sphere "},
      {34, " Torus "},
  };
  for (const auto& n : kNames)
    if (n.type == slot->header->type) {
      progress_blank("%s", n.text);
      return;
    }
  // Numbers missing from the table end here: type 5 prints as " Unknown GCO Type 5 ".
  progress_blank(" Unknown GCO Type %d ", slot->header->type);
}

// ---- the part writer's entries (jt_writers.h) ----

JtkPart* WR_Curves_to_JT_Part(gco_block* block, int count, const char* part_name, int* status) {
  if (status) *status = 0;
  return curves_part(block, select(block, -1, count, 'n', 1, curve_accept), part_name);
}

JtkPart* WR_Group_Curves_to_JT_Part(gco_block* block, int detail, const char* part_name, int* status) {
  if (status) *status = 0;
  // Flag 0 takes members whatever their root flag, unlike the 'g' of the two functions that add to
  // an existing part.
  return curves_part(block, select(block, detail, -1, 0, 1, curve_accept), part_name);
}

void add_curve_wires(gco_block* block, int detail, int count, int* status, JtkPart* part) {
  if (status) *status = 0;
  // The 'g' matters only with a detail; with detail -1 the selection uses 'n'.
  add_wires(block, select(block, detail, count, 'g', 0, curve_accept), part);
}

void add_curve_line_strips(gco_block* block, int detail, int count, int* status, JtkPart* part) {
  if (status) *status = 0;
  add_line_strips(block, select(block, detail, count, 'g', 1, curve_accept), part);
}

JtkPointSet* WR_Points_to_JT(gco_block* block, int count, int* status) {
  if (status) *status = 0;
  return point_set(block, select(block, -1, count, 'n', 1, point_accept), false);
}

JtkPointSet* WR_Group_Points_to_JT(gco_block* block, int detail) {
  return point_set(block, select(block, detail, -1, 0, 1, point_accept), true);
}

JtkPart* WR_Group_Points_to_JT_Part(gco_block* block, int detail, const char* part_name, int* status) {
  if (status) *status = 0;
  JtkPointSet* set = WR_Group_Points_to_JT(block, detail);
  JtkPart* part = new_part(part_name);
  // The set was made before the part, so it has to be released here when there is no part to take
  // it.
  if (!part) {
    if (set) set->unref();
    return nullptr;
  }
  if (set && part->addShape(set, 0)) set->unref();
  if (jt_part_properties_writer) jt_part_properties_writer(nullptr, -1, part);
  return part;
}

void WR_Prim_Cylinder_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part) {
  if (status) *status = 0;
  // A primitive of a kind other than 3 or 4 gives no set, and the part stays as it was.
  JtkCylinderSet* set = prim_cylinder_set(block, gco_id);
  if (set && part && part->addShape(set, 0)) set->unref();
}
