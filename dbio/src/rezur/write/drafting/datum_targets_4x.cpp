/*
 * Works out which entities the dimensions and hatches of a block refer to, and tallies those
 * references per slot in the shared datum_target. count_datum_targets walks the slots; for a
 * linear dimension it has the datums turned into drawing positions, projected on the dimension
 * direction and paired with their neighbours, then counts the entities at both ends of a pair.
 * datum_target has to be sized beforehand, since a slot outside it goes uncounted. The pass also
 * changes records: an edge's id can move to its curve, a datum can be renamed or retyped, and some
 * dimensions lose their datums.
 */
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "brep/solvers/edge_vertex_shift.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "geometry/curves/curve_range.h"
#include "gco/records/conic.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/drafting/drawing_scale.h"

namespace rezur_write {

namespace {

constexpr int kTypeEdge = 24;
constexpr int kTypeOldDimension = 11;
constexpr int kTypeXhatch = 38;
constexpr int kTypeDrawing = 14;
// Means "no centre": the centre distance used for a pcurve, and the cap on the distance from the
// dimension's start to a conic's centre.
constexpr double kFar = 1000000.0;

// Null for an index outside either count, a negative id, or a slot without header or record. Id 0
// passes, which edge_to_curve needs: the curve that takes over an edge's id is one whose own id is
// 0.
gco_slot* slot_at(gco_block* block, int count, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= count || gco_id >= block->count) return nullptr;
  gco_slot* s = &block->slots[gco_id];
  return s->id >= 0 && s->header && s->record ? s : nullptr;
}

// Some integer datum fields carry the bit pattern of a float; 1056964608 (0x3F000000) reads as
// 0.5. The bytes are copied because a pointer cast would break the aliasing rules.
float float_of_bits(int32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Takes a slot index, not an entity id. The -1 of a failed lookup is ignored, so callers can pass
// a search result straight in.
void add_target(int gco_id) {
  if (gco_id >= 0 && gco_id < static_cast<int>(datum_target.size())) ++datum_target[static_cast<size_t>(gco_id)];
}

// An edge datum stands for its curve: a curve slot of id 0 takes over the edge's id (the
// edge's becomes 0) and the datum names it. Returns the slot the datum then names.
int edge_to_curve(gco_block* block, int count, int slot, gco::dim_datum* datum, bool always) {
  gco_slot* s = slot_at(block, count, slot);
  if (!s || s->header->type != kTypeEdge) return slot;
  const int curve = static_cast<const gco::edge*>(s->record)->curvid;
  gco_slot* c = slot_at(block, count, curve);
  // An edge without a usable curve is dropped when the caller needs a curve (always), and
  // otherwise stays the target itself.
  if (!c) return always ? -1 : slot;
  // With edge id 57 and curve id 0, the curve becomes 57 and the edge 0. A later lookup of 57 then
  // finds the curve, so other datums naming that edge need no change.
  if (c->id == 0) {
    c->id = s->id;
    s->id = 0;
  } else if (!always) {
    // The curve has an id of its own, so the datum stays on the edge; with always set it is
    // renamed to the curve's id instead.
    return slot;
  }
  if (datum) datum->he_id = c->id;
  return curve;
}

// One collected datum position.
struct position {
  double x = 0.0, y = 0.0;
  // Index into the dimension's datum array, through which a pair gets back to the entity id.
  int datum = -1;
  int endpoint = 0;
  int kind = 0;
  double param = 0.0;
};

// Brings p into drawing coordinates in place. Realm 'd' entities are there already; others go
// through the given view, and false means the point can't be used.
bool mapped(gco_block* block, int count, const gco_slot& entity, int view, double p[3]) {
  if (entity.header->realm == 'd') return true;
  return model_point_to_drawing(block, count, view, p) == 0;
}

// The stored vertex is in the conic's own frame, so it is multiplied by orient to get the centre
// in the entity's coordinates.
void conic_centre(const gco::conic* c, double out[3]) {
  for (int r = 0; r < 3; ++r)
    out[r] = c->orient[r][0] * c->vertex[0] + c->orient[r][1] * c->vertex[1] + c->orient[r][2] * c->vertex[2];
}

// Finds the parameter interval that the normalised samples 0 to 1 stand for. Explicit trim extents
// win over the curve's natural range.
bool pcurve_range(const gco::pcurve* pc, double* a, double* b) {
  if (pc->trim_flag == 1) {
    *a = pc->extents[0];
    *b = pc->extents[1];
    return true;
  }
  if (pc->kind == 'z') {
    *a = 0.0;
    *b = 1.0;
    return true;
  }
  // The knot count must reach npoints because the range ends at knots[npoints - 1]. Degree 3 with
  // 5 points gives knots[2] to knots[4].
  if (!pc->knots || pc->degree < 1 || pc->npoints < 1 || pcurve_knot_count(pc->degree, pc->npoints) < pc->npoints)
    return false;
  *a = pc->knots[pc->degree - 1];
  *b = pc->knots[pc->npoints - 1];
  return true;
}

double dist2d(const double a[2], const double b[3]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

// The first view with the number is used. With n 0 and a null points array the call just tells
// whether such a view exists.
int map_points_to_view_4x(gco_block* block, int count, int view_number, int n, double* points) {
  if (!block || count <= 0 || n < 0 || (n > 0 && !points)) return -1;
  for (int i = 0; i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_VIEW || !s.record) continue;
    const auto* v = static_cast<const gco::view*>(s.record);
    if (v->number != view_number) continue;
    for (int k = 0; k < n; ++k) {
      double* p = points + 3 * k;
      // The rotated point needs its own storage, as each row reads all three old coordinates. With
      // scale 2 and origin (10, 5), a rotated (3, 4, 1) becomes (16, 13, 2); z gets no origin
      // offset.
      double q[3];
      for (int r = 0; r < 3; ++r)
        q[r] = v->model_to_draw[r][0] * p[0] + v->model_to_draw[r][1] * p[1] + v->model_to_draw[r][2] * p[2];
      p[0] = v->scale.x * q[0] + v->model_origin.x;
      p[1] = v->scale.x * q[1] + v->model_origin.y;
      p[2] = v->scale.x * q[2];
    }
    return 0;
  }
  return -1;
}

// Slots that have the id but no header or record are passed over, so a result can be dereferenced
// without further tests.
int find_datum_slot_4x(gco_block* block, int count, int he_id) {
  if (!block || !block->slots) return -1;
  for (int i = 0; i < count && i < block->count; ++i)
    if (block->slots[i].id == he_id && block->slots[i].header && block->slots[i].record) return i;
  return -1;
}

// Rebuilds the two measured points from the dimension's own line graphics, chooses one as the
// target, and samples the curve for the point closest to it. The answer is therefore as fine as
// the 50 samples, not an exact tangency.
int find_datum_tan_point_4x(gco_block* block, int count, int dim_slot, int entity_slot,
                            int view_number, double* param, double point[3]) {
  gco_slot* ds = slot_at(block, count, dim_slot);
  gco_slot* es = slot_at(block, count, entity_slot);
  if (!ds || ds->header->type != GCO_DIMENSION2 || !es || !param || !point) return -1;
  const int type = es->header->type;
  if (type != GCO_CONIC && type != GCO_PCURVE) return -1;
  const auto* d = static_cast<const gco::dimension2*>(ds->record);
  std::vector<const gco::graphics*> dims, exts;
  for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->type == 0) dims.push_back(g);
    if (g->type == 1) exts.push_back(g);
  }
  // The method works on straight lines alone: an arc as first or second dimension line, or as any
  // extension line, ends it, and so does a dimension without extension lines.
  if (dims.empty() || exts.empty() || dims[0]->sub_type != 0) return -1;
  for (const gco::graphics* g : exts)
    if (g->sub_type != 0) return -1;
  const gco::graphics_line& first = dims[0]->dim_graphics.dim_line;
  if (dims.size() > 1 && dims[1]->sub_type != 0) return -1;
  // A dimension line broken in two, for instance around its text, runs from the start of the first
  // piece to the end of the second.
  const gco::drafting_xy last = dims.size() > 1 ? dims[1]->dim_graphics.dim_line.end : first.end;
  double s[2] = {first.start.x, first.start.y}, e[2] = {last.x, last.y};
  double u[2] = {e[0] - s[0], e[1] - s[1]};
  const double len = std::hypot(u[0], u[1]);
  if (len < 1e-12) return -1;
  u[0] /= len;
  u[1] /= len;
  // Kept apart from s, because the loop below overwrites s and e while later extension lines must
  // still be intersected with the original dimension line.
  const double base[2] = {s[0], s[1]};
  for (const gco::graphics* g : exts) {
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    const double p1[2] = {l.start.x, l.start.y}, d1[2] = {l.end.x - l.start.x, l.end.y - l.start.y};
    double t1 = 0, t2 = 0, x[2] = {0, 0};
    if (intersect_lines_2d(p1, d1, base, u, &t1, &t2, x) != 1) return -1;
    const double to_start = std::hypot(l.start.x - x[0], l.start.y - x[1]);
    const double to_end = std::hypot(l.end.x - x[0], l.end.y - x[1]);
    // An extension line crosses the dimension line near one end; its other, farther end is the one
    // towards the measured entity.
    const double far_end[2] = {to_start > to_end ? l.start.x : l.end.x, to_start > to_end ? l.start.y : l.end.y};
    // The dimension end nearer the crossing moves out to the entity. For a dimension line
    // (0,0)-(10,0) and an extension line (10,1)-(10,-20), the crossing is (10,0) and e becomes
    // (10,-20).
    double* replaced = std::hypot(x[0] - s[0], x[1] - s[1]) < std::hypot(x[0] - e[0], x[1] - e[1]) ? s : e;
    replaced[0] = far_end[0];
    replaced[1] = far_end[1];
  }
  double ends[6];
  if (curve_end_points_by_id(block, entity_slot, ends) != 0) return -1;
  double centre[3] = {kFar, kFar, 0.0};
  const auto* conic = type == GCO_CONIC ? static_cast<const gco::conic*>(es->record) : nullptr;
  if (conic) conic_centre(conic, centre);
  // Dimension graphics are compared in drawing coordinates, so the centre and both curve ends of a
  // model entity are mapped first.
  if (es->header->realm != 'd') {
    if ((conic && model_point_to_drawing(block, count, view_number, centre) != 0) ||
        model_point_to_drawing(block, count, view_number, ends) != 0 ||
        model_point_to_drawing(block, count, view_number, ends + 3) != 0)
      return -1;
  }
  double dc = kFar;
  int w = -1;
  if (conic) {
    const double c1 = std::min(dist2d(s, centre), kFar), c2 = dist2d(e, centre);
    dc = std::min(c1, c2);
    w = c1 <= c2 && c1 < kFar ? 1 : 0;
  }
  const double B = dist2d(s, ends), C = dist2d(e, ends), D = dist2d(s, ends + 3), E = dist2d(e, ends + 3);
  const double* target = e;
  // best starts as the smallest distance from the dimension's ends to the curve's ends or centre.
  // A sample must come closer than that to be taken, so a touch at a curve end yields -1.
  double best = E;
  if (!(E < dc && E < B && E < C && E < D)) {
    best = std::min({dc, B, C, D});
    const bool first_end = (D < dc && D < B && D < C) || (C <= dc && C <= B && (dc > B || w != 0));
    target = first_end ? s : e;
  }
  gco::pcurve* converted = nullptr;
  gco::pcurve* pc = nullptr;
  if (conic) {
    // A conic is turned into a pcurve so that one evaluator serves both types. The converted curve
    // belongs to this function; a pcurve datum's own record must not be freed.
    if (conic_to_pcurve(conic, 3, &converted) != 0 || !converted) return -1;
    pc = converted;
  } else {
    pc = static_cast<gco::pcurve*>(es->record);
  }
  double params[50], samples[150];
  for (int i = 0; i < 50; ++i) params[i] = i / 49.0;
  double a = 0, b = 0;
  // The range is read here, before the free below, because pc points at the converted curve when
  // the datum is a conic.
  int rc = eval_pcurve_points(pc, 50, params, 1, samples) == 0 && pcurve_range(pc, &a, &b) ? 0 : -1;
  if (converted) free_pcurve(&converted);
  if (rc != 0) return -1;
  int found = -1;
  // Samples 0 and 49 are the curve's ends and are left out. Each sample is mapped in place, so the
  // point handed back is in drawing coordinates.
  for (int i = 1; i <= 48; ++i) {
    double* p = samples + 3 * i;
    if (es->header->realm != 'd' && model_point_to_drawing(block, count, view_number, p) != 0) return -1;
    const double dd = std::hypot(p[0] - target[0], p[1] - target[1]);
    if (dd < best) {
      best = dd;
      found = i;
    }
  }
  if (found < 0) return -1;
  // The sample index is scaled back to the curve's own range: index 14 on a range of 1 to 8 gives
  // 1 + 14/49 * 7 = 3.
  for (int k = 0; k < 3; ++k) point[k] = samples[3 * found + k];
  *param = a + (found / 49.0) * (b - a);
  return 0;
}

namespace {

// Positions of one datum record of a dimension2 (step 4 of the pair extraction). -1 for a
// failure that ends the extraction (its message written).
int collect_datum(gco_block* block, int count, int dim_slot, gco::dimension2* d, int di,
                  std::vector<position>* out) {
  // A return of 0 does not promise a position: null datums, unknown entities and unmappable points
  // are skipped and the other datums still count.
  gco::dim_datum* r = d->datum[di];
  if (!r) return 0;
  // A free point names no entity; its x and y are stored as float bits in dim_point and picture,
  // so picture is no view number here.
  if (r->he_id == -1 && r->type == 2) {
    position p;
    p.x = float_of_bits(r->dim_point);
    p.y = float_of_bits(r->picture);
    p.datum = di;
    out->push_back(p);
    return 0;
  }
  if (r->type == 3) return 0;
  int slot = find_datum_slot_4x(block, count, r->he_id);
  if (slot < 0) return 0;
  // Renames the datum as well, so the pairs built later carry the curve's id. An edge without a
  // curve gives -1, which the next lookup turns into a skip.
  slot = edge_to_curve(block, count, slot, r, true);
  gco_slot* es = slot_at(block, count, slot);
  if (!es) return 0;
  auto add = [&](double x, double y, double z, int endpoint, int kind, double param = 0.0) {
    double p[3] = {x, y, z};
    if (!mapped(block, count, *es, r->picture, p)) return;
    position q;
    q.x = p[0];
    q.y = p[1];
    q.datum = di;
    q.endpoint = endpoint;
    q.kind = kind;
    q.param = param;
    out->push_back(q);
  };
  // Type 10 marks a datum whose parameter must reach the pair. It is set only once the position
  // was really added, since add drops a point that can't be mapped.
  auto at_param = [&](double t, int kind) {
    double p[3];
    if (eval_gco_curve(block, slot, 1, &t, 0, p) != 0) return;
    const size_t before = out->size();
    add(p[0], p[1], p[2], -3, kind, t);
    if (out->size() > before) r->type = 10;
  };
  // Values -1 to 2 are point codes, and others are the float bits of a curve parameter. A
  // parameter of 0.0 has the bits 0 and so reads as code 0.
  const int dp = r->dim_point;
  switch (es->header->type) {
    case GCO_POINT: {
      const auto* pt = static_cast<const gco::point*>(es->record);
      add(pt->x, pt->y, pt->z, -1, 2);
      return 0;
    }
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(es->record);
      double ends[6];
      if (dp == -1) {
        double m[3];
        conic_centre(c, m);
        add(m[0], m[1], m[2], -1, 5);
      } else if (dp == 0 && r->type == 1) {
        double t = 0, p[3];
        if (find_datum_tan_point_4x(block, count, dim_slot, slot, r->picture, &t, p) != 0) {
          progress_error("Error: Unable to obtain datum tan point for dimension id %d\n", dim_slot);
          return -1;
        }
        // Pushed directly rather than through add, because the tangent point is already in drawing
        // coordinates and a second mapping would displace it.
        position q;
        q.x = p[0];
        q.y = p[1];
        q.datum = di;
        q.endpoint = 0;
        q.kind = 5;
        q.param = t;
        out->push_back(q);
      } else if (dp == 0) {
        progress_warn("Warning: Conic datum is not of type tangent point\n");
      } else if (dp == 1 || dp == 2) {
        if (curve_end_points_by_id(block, slot, ends) == 0) {
          const double* e = ends + (dp == 1 ? 0 : 3);
          add(e[0], e[1], e[2], dp == 1 ? 1 : -2, 5);
        }
      } else {
        at_param(float_of_bits(dp), 3);
      }
      return 0;
    }
    case GCO_STRING: {
      const auto* st = static_cast<const gco::string*>(es->record);
      if (st->nsections < 1 || !st->sections || st->sections[0].npoints < 1 || !st->sections[0].points) return 0;
      const gco::string_section& f = st->sections[0];
      const gco::string_section& l = st->sections[st->nsections - 1];
      // A first section of more than two points makes this a true polyline, reported as kind 70
      // and able to be addressed by vertex.
      const bool long_first = f.npoints > 2;
      const size_t before = out->size();
      // The midpoint belongs to the first segment, not to the whole string: (0,0) and (4,2) give
      // (2,1). A single point stands for itself.
      if (dp == -1) {
        const double* a = f.points;
        const double* b = f.npoints > 1 ? f.points + 3 : f.points;
        add((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, -1, 3);
      } else if (dp == 0 || dp == 1 || dp == 2) {
        if (dp != 2) add(f.points[0], f.points[1], f.points[2], 1, 3);
        if (dp != 1 && l.npoints >= 1 && l.points) {
          // Points are packed as x, y, z, so the last of 5 starts at offset 12.
          const double* e = l.points + 3 * (l.npoints - 1);
          add(e[0], e[1], e[2], -2, 3);
        }
      } else {
        const double t = float_of_bits(dp);
        const double n = std::round(t);
        // A parameter within 0.001 of a whole number means that vertex: 2.0004 takes vertex 2 and
        // reports endpoint 3.
        if (std::fabs(t - n) <= 0.001 && long_first && n >= 0 && n < f.npoints) {
          const double* v = f.points + 3 * static_cast<int>(n);
          add(v[0], v[1], v[2], static_cast<int>(n) + 1, 70);
        } else {
          at_param(t, 3);
        }
      }
      // The size test ensures that back() is a position of this datum; without it a datum that
      // added nothing would relabel its predecessor's, or read an empty vector.
      if (long_first && out->size() > before) out->back().kind = 70;
      return 0;
    }
    case GCO_PCURVE: {
      double ends[6];
      // Missing ends stop the whole extraction for a pcurve, whereas a conic in the same state
      // just loses this datum.
      auto need_ends = [&]() {
        if (curve_end_points_by_id(block, slot, ends) == 0) return true;
        progress_error("Error: Unable to obtain ends of datum pcurve, gco id %d\n", slot);
        return false;
      };
      if (dp == 0 && r->type == 1) {
        double t = 0, p[3];
        if (find_datum_tan_point_4x(block, count, dim_slot, slot, r->picture, &t, p) != 0) {
          progress_error("Error: Unable to obtain datum tan point for dimension id %d\n", dim_slot);
          return -1;
        }
        position q;
        q.x = p[0];
        q.y = p[1];
        q.datum = di;
        q.kind = 12;
        q.param = t;
        out->push_back(q);
      } else if (dp == -1 || dp == 0 || dp == 1 || dp == 2) {
        if (!need_ends()) return -1;
        if (dp == -1) add(ends[0], ends[1], ends[2], -1, 12);
        if (dp == 0 || dp == 1) add(ends[0], ends[1], ends[2], 1, 12);
        if (dp == 0 || dp == 2) add(ends[3], ends[4], ends[5], -2, 12);
      } else {
        at_param(float_of_bits(dp), 12);
      }
      return 0;
    }
    default:
      progress_warn("Warning: Unsupported datum type %d for dimension id %d\n", es->header->type, dim_slot);
      return 0;
  }
}

// Steps 5 to 8: sorted, merged projections and the pairs of neighbouring values.
int pairs_from_positions(const std::vector<position>& pos, const gco::dim_datum* const* datums, int ndatum,
                         double angle_deg, int precision, std::vector<datum_pair_4x>* pairs) {
  // Each position becomes one number along the dimension direction. At angle 0, x values 0, 5,
  // 5.0004 and 12 are kept as 0, 5 and 12 and give two pairs, of value 5 and 7.
  const double a = angle_deg * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
  std::vector<double> proj;
  for (const position& p : pos) proj.push_back(p.x * ca + p.y * sa);
  std::vector<double> sorted = proj;
  std::sort(sorted.begin(), sorted.end());
  std::vector<double> kept;
  // Each value is compared with its sorted neighbour, not with the last one kept, so a chain such
  // as 0, 0.0008, 0.0016 collapses to 0.
  for (size_t i = 0; i < sorted.size(); ++i)
    if (i == 0 || std::fabs(sorted[i] - sorted[i - 1]) >= 0.001) kept.push_back(sorted[i]);
  // The match tolerance follows the dimension's decimals: precision 2 gives 0.01. Among positions
  // within it the first collected wins, so datum order matters.
  const double t = std::pow(10.0, -precision);
  auto pick = [&](double v) -> int {
    for (size_t i = 0; i < pos.size(); ++i)
      if (pos[i].datum >= 0 && pos[i].datum < ndatum && std::fabs(proj[i] - v) <= t) return static_cast<int>(i);
    return -1;
  };
  auto fill = [&](datum_end_4x* e, int i) {
    if (i < 0) return;
    const position& p = pos[static_cast<size_t>(i)];
    const gco::dim_datum* r = datums[p.datum];
    e->he_id = r ? r->he_id : -1;
    e->endpoint = p.endpoint;
    e->kind = p.kind;
    e->x = p.x;
    e->y = p.y;
    // Types 1 (tangent) and 10 (at a parameter) are the ones whose parameter means something; for
    // others param_flag stays 0.
    if (r && (r->type == 1 || r->type == 10)) {
      e->param_flag = 1;
      e->param = p.param;
    }
  };
  // Written as k + 1 < size because size() - 1 would wrap round on an empty list. Fewer than two
  // distinct values give no pair.
  for (size_t k = 0; k + 1 < kept.size(); ++k) {
    datum_pair_4x pr;
    fill(&pr.start, pick(kept[k]));
    fill(&pr.end, pick(kept[k + 1]));
    pr.value = kept[k + 1] - kept[k];
    pairs->push_back(pr);
  }
  return 0;
}

// Step 9: side codes and distances from the first dimension line and the first text.
void side_codes(const gco::dimension2* d, const gco::graphics_line& line, std::vector<datum_pair_4x>* pairs,
                int npairs) {
  // Positions are split into a part along the dimension direction and a signed part across it, so
  // the side tests hold at any angle.
  const double a = d->dim_angle * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
  auto cross = [&](double x, double y) { return y * ca - x * sa; };
  auto along = [&](double x, double y) { return x * ca + y * sa; };
  const double L = cross(line.start.x, line.start.y);
  const gco::Gco_char_block2* t = d->ntext > 0 && d->text ? d->text[0] : nullptr;
  const gco::stxt* st = t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
  for (int k = 0; k < npairs && k < static_cast<int>(pairs->size()); ++k) {
    datum_pair_4x& p = (*pairs)[static_cast<size_t>(k)];
    const double A = cross(p.start.x, p.start.y), B = cross(p.end.x, p.end.y);
    // At angle 0 with the line at y = 20 and datums at y = 0 and 5, L exceeds both, so the code is
    // 2 and the distance 20.
    p.above = L > A && L > B ? 2 : L < A && L < B ? 1 : 0;
    p.distance = std::fabs(A - L);
    if (st) {
      const double tx = st->origin_in_use == 1 ? st->origin.x : t->origin[0];
      const double ty = st->origin_in_use == 1 ? st->origin.y : t->origin[1];
      const double gT = along(tx, ty), gS = along(line.start.x, line.start.y), gE = along(line.end.x, line.end.y);
      // The text counts as outside only when it lies past both line ends. Text before both turns a
      // code 2 into 12, beyond both into 22.
      if (gS > gT && gE > gT) p.above += 10;
      else if (gS < gT && gE < gT) p.above += 20;
    }
  }
}

}  // namespace

int extract_datum_pairs2(int dim_slot, gco_block* block, int count, const std::vector<int>& dimension_lines,
                         std::vector<datum_pair_4x>* pairs, int* npairs) {
  gco_slot* ds = slot_at(block, count, dim_slot);
  if (!ds || ds->header->type != GCO_DIMENSION2 || !pairs || !npairs) return -1;
  auto* d = static_cast<gco::dimension2*>(ds->record);
  pairs->clear();
  // Callers may index up to nvals + 1 whatever was found, so the vector is padded with default
  // pairs on each successful path.
  const int room = std::max(d->nvals, 0) + 2;
  if (dimension_lines.empty()) {
    progress_warn("Warning: Dimension gco id %d has no dimension line graphics\n", dim_slot);
    *npairs = 0;
    run_status.read_warning = 1;
    pairs->resize(static_cast<size_t>(room));
    return 0;
  }
  std::vector<const gco::graphics_line*> lines;
  for (int i : dimension_lines) {
    if (i < 0 || i >= d->ngraphics || !d->graphics || !d->graphics[i]) return -1;
    lines.push_back(&d->graphics[i]->dim_graphics.dim_line);
  }
  const int precision = d->appearance && d->appearance->first_value ? d->appearance->first_value->linear_precision : 0;
  if (d->ndatum == 0 && d->associative == 'y') {
    progress_error("Error, associative dimension with no datums found\n");
    return -1;
  }
  // Without associativity the pair comes from the dimension's graphics and first value, and its
  // he_id stays 0. Graphics of a dimension outside realm 'd' are in view coordinates, hence the
  // search for the view's scale and origin.
  if (d->associative != 'y') {
    double scale = 1.0, ox = 0.0, oy = 0.0;
    if (ds->header->realm != 'd') {
      const c4x_gcf_data* g = c4x_current_gcf_data;
      const gco::view* v = nullptr;
      for (int i = 0; g && i < static_cast<int>(g->view_slots.size()) && !v; ++i) {
        gco_slot* vs = slot_at(block, count, g->view_slots[static_cast<size_t>(i)]);
        if (vs && vs->header->type == GCO_VIEW &&
            static_cast<const gco::view*>(vs->record)->number == d->picture_number)
          v = static_cast<const gco::view*>(vs->record);
      }
      if (!v) {
        progress_error("Error: Unable to find View containing Dimension gco id %d\n", dim_slot);
        return -1;
      }
      scale = v->scale.x;
      ox = v->model_origin.x;
      oy = v->model_origin.y;
    }
    datum_pair_4x p;
    p.start.kind = p.end.kind = 2;
    p.value = d->nvals > 0 && d->value ? d->value[0] : 0.0;
    gco::drafting_xy s = lines[0]->start, e = lines[0]->end;
    if (lines.size() > 1) {
      const gco::drafting_xy a[2] = {lines[0]->start, lines[0]->end}, b[2] = {lines[1]->start, lines[1]->end};
      // With two dimension lines the measured ends are the endpoints farthest apart: pieces 0 to 4
      // and 10 to 6 give 0 and 10.
      double best = -1.0;
      for (const auto& x : a)
        for (const auto& y : b) {
          const double dd = std::hypot(x.x - y.x, x.y - y.y);
          if (dd > best) {
            best = dd;
            s = x;
            e = y;
          }
        }
    }
    p.start.x = scale * s.x + ox;
    p.start.y = scale * s.y + oy;
    p.end.x = scale * e.x + ox;
    p.end.y = scale * e.y + oy;
    pairs->push_back(p);
    // Pairs past the first are left zero: the count stays nvals.
    pairs->resize(static_cast<size_t>(std::max(room, 1)));
    *npairs = std::max(d->nvals, 0);
    // Limited to the first pair, the one that has coordinates; with nvals 0 nothing is coded.
    side_codes(d, *lines[0], pairs, std::min(*npairs, 1));
    return 0;
  }
  std::vector<position> pos;
  for (int di = 0; d->datum && di < d->ndatum; ++di)
    if (collect_datum(block, count, dim_slot, d, di, &pos) != 0) return -1;
  pairs_from_positions(pos, d->datum, d->ndatum, d->dim_angle, precision, pairs);
  *npairs = static_cast<int>(pairs->size());
  side_codes(d, *lines[0], pairs, *npairs);
  // Grows the vector but never cuts it, so pairs beyond nvals + 2 survive.
  if (static_cast<int>(pairs->size()) < room) pairs->resize(static_cast<size_t>(room));
  return 0;
}

int extract_datum_pairs(int dim_slot, gco_block* block, int count, std::vector<datum_pair_4x>* pairs,
                        int* npairs) {
  gco_slot* ds = slot_at(block, count, dim_slot);
  if (!ds || ds->header->type != kTypeOldDimension || !pairs || !npairs) return -1;
  const auto* d = static_cast<const gco::dimension*>(ds->record);
  pairs->clear();
  if (d->ndatum <= 0 || !d->datum) {
    progress_error("Error, associative dimension with no datums found\n");
    return -1;
  }
  // Positions in realm 'd' are multiplied by the scale of the drawing the dimension names: with
  // scale 2, points at 3 and 8 give a value of 10. Without a match the scale stays 1.
  double scale = 1.0;
  if (ds->header->realm == 'd')
    for (int i = 0; i < count && i < block->count; ++i) {
      gco_slot* s = slot_at(block, count, i);
      if (s && s->header->type == kTypeDrawing &&
          static_cast<const gco::drawing*>(s->record)->number == d->picture_number) {
        scale = static_cast<const gco::drawing*>(s->record)->scale;
        break;
      }
    }
  std::vector<position> pos;
  for (int di = 0; di < d->ndatum; ++di) {
    const gco::dim_datum* r = d->datum[di];
    if (!r) continue;
    const int slot = find_datum_slot_4x(block, count, r->he_id);
    gco_slot* es = slot_at(block, count, slot);
    // Also catches the -1 of a failed search. Edges are not exchanged for their curves here, so an
    // edge datum adds no position.
    if (!es) continue;
    auto add = [&](const double* p, int endpoint, int kind) {
      position q;
      q.x = p[0] * scale;
      q.y = p[1] * scale;
      q.datum = di;
      q.endpoint = endpoint;
      q.kind = kind;
      pos.push_back(q);
    };
    if (es->header->type == GCO_POINT) {
      const auto* pt = static_cast<const gco::point*>(es->record);
      const double p[3] = {pt->x, pt->y, pt->z};
      add(p, -1, 2);
    } else if (es->header->type == GCO_STRING && (r->dim_point >= 0 && r->dim_point <= 2)) {
      const auto* st = static_cast<const gco::string*>(es->record);
      if (st->nsections < 1 || !st->sections) continue;
      const gco::string_section& f = st->sections[0];
      const gco::string_section& l = st->sections[st->nsections - 1];
      if (r->dim_point != 2 && f.npoints >= 1 && f.points) add(f.points, 1, 3);
      if (r->dim_point != 1 && l.npoints >= 1 && l.points) add(l.points + 3 * (l.npoints - 1), -2, 3);
    }
  }
  const int precision = d->appearance ? d->appearance->linear_precision : 0;
  pairs_from_positions(pos, d->datum, d->ndatum, d->dim_angle, precision, pairs);
  *npairs = static_cast<int>(pairs->size());
  return 0;
}

namespace {

// The record owns both the pointer array and the datums in it. Pointer and count are reset
// together, so later loops over the datums see an empty list.
void drop_datums(gco::dimension2* d) {
  d->associative = 'n';
  for (int i = 0; d->datum && i < d->ndatum; ++i) delete d->datum[i];
  delete[] d->datum;
  d->datum = nullptr;
  d->ndatum = 0;
}

// References are counted per pair: points A, B, C in a row give A 1, B 2 and C 1. A pair with both
// ends on one entity counts once, and free points (-1) are never searched for.
void count_pairs(gco_block* block, int count, const std::vector<datum_pair_4x>& pairs, int npairs) {
  for (int k = 0; k < npairs && k < static_cast<int>(pairs.size()); ++k) {
    const datum_pair_4x& p = pairs[static_cast<size_t>(k)];
    const int a = p.start.he_id == -1 ? -1 : find_datum_slot_4x(block, count, p.start.he_id);
    const int b = p.end.he_id == -1 ? -1 : find_datum_slot_4x(block, count, p.end.he_id);
    add_target(a);
    if (b != a) add_target(b);
  }
}

}  // namespace

// Adds to datum_target without clearing it, so a second run over the same block would double the
// counts.
int count_datum_targets(gco_block* block, int count) {
  if (!block || !block->slots) return 0;
  for (int k = 0; k < count && k < block->count; ++k) {
    gco_slot* s = slot_at(block, count, k);
    if (!s) continue;
    const int type = s->header->type;
    if (type == GCO_DIMENSION2) {
      auto* d = static_cast<gco::dimension2*>(s->record);
      // A dimension2 with two or more values loses its datums even if it is associative, so from
      // here on it is handled as non-associative.
      if (d->associative != 'y' || d->nvals >= 2) {
        drop_datums(d);
        continue;
      }
      if (d->dim_type == 0) {
        dim2_element_lists lists;
        classify_dim2_record(d, &lists);
        std::vector<datum_pair_4x> pairs;
        int n = 0;
        // A dimension whose pairs can't be extracted reserves nothing, and the walk goes on.
        if (extract_datum_pairs2(k, block, count, lists.dimension_lines, &pairs, &n) == 0)
          count_pairs(block, count, pairs, n);
      } else if (d->dim_type == 1 || d->dim_type == 2) {
        for (int i = 0; d->datum && i < d->ndatum; ++i) {
          gco::dim_datum* r = d->datum[i];
          if (!r || (d->dim_type == 2 && r->type == 5)) continue;
          const int slot = find_datum_slot_4x(block, count, r->he_id);
          // Unlike in the linear case, an edge whose curve already has its own id stays the target
          // here.
          if (slot >= 0) add_target(edge_to_curve(block, count, slot, r, false));
          // A radial dimension refers to one entity, so its first non-null datum settles the
          // matter, found or not.
          if (d->dim_type == 1) break;
        }
      }
    } else if (type == kTypeOldDimension) {
      // Older dimensions are only read: no datums are dropped and no edge ids move.
      const auto* d = static_cast<const gco::dimension*>(s->record);
      if (d->associative != 'y') continue;
      if (d->sub_type == 0) {
        std::vector<datum_pair_4x> pairs;
        int n = 0;
        if (extract_datum_pairs(k, block, count, &pairs, &n) == 0) count_pairs(block, count, pairs, n);
      } else if (d->sub_type == 1 || d->sub_type == 2) {
        for (int i = 0; d->datum && i < d->ndatum; ++i) {
          const gco::dim_datum* r = d->datum[i];
          if (!r || (d->sub_type == 2 && r->type == 5)) continue;
          add_target(find_datum_slot_4x(block, count, r->he_id));
          if (d->sub_type == 1) break;
        }
      }
    } else if (type == kTypeXhatch) {
      const auto* h = static_cast<const gco::xhatch*>(s->record);
      if (h->nents <= 0 || h->nbnds <= 0 || !h->ent_list || !h->nbnd_graphics) continue;
      // The boundary sizes must add up to the entity count, or the hatch is ignored. The sum is
      // 64-bit so that large sizes can't overflow it.
      long long sum = 0;
      for (int i = 0; i < h->nbnds; ++i) sum += h->nbnd_graphics[i];
      if (sum != h->nents) continue;
      // Slots are gathered before anything is counted, so a hatch with one unresolved boundary
      // entity contributes nothing at all.
      std::vector<int> found;
      for (int i = 0; i < h->nents; ++i) {
        // Takes the last slot with the id, whereas find_datum_slot_4x takes the first.
        int last = -1;
        for (int j = 0; j < count && j < block->count; ++j)
          if (block->slots[j].id == h->ent_list[i] && block->slots[j].header) last = j;
        if (last < 0) {
          found.clear();
          break;
        }
        found.push_back(last);
      }
      for (int f : found) add_target(f);
    }
  }
  return 0;
}

}  // namespace rezur_write
