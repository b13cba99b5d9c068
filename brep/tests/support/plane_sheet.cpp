/*
 * Builds flat test solids in the xy plane and turns B-rep records into text, bytes or a distance
 * that tests can compare. A sheet collects faces through its topofix builder, and build() then
 * writes the records and lays a straight uv line along each edge use. That works because the
 * plane's u and v are x and y, and uv_vertex_gap rests on the same identity. The other functions
 * only read a block, whoever filled it.
 */
#include "support/plane_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "support/face_fixtures.h"

namespace planesheet {

namespace {

// Makes no checks: meant for the vertex ids of edges that t.build has just written.
const double* org_of(gco_block* b, int v) {
  return static_cast<gco::vertex*>(b->slots[v].record)->org;
}

// Appends the values' raw bytes; a null pointer or a count of 0 adds nothing.
template <class T>
void put(std::string* s, const T* p, size_t n) {
  if (p && n) s->append(reinterpret_cast<const char*>(p), sizeof(T) * n);
}

}  // namespace

// Puts a plane into an empty block before the builder adds anything; a block that already has
// entities is left alone.
sheet::sheet(gco_block* block) : t(block) {
  if (block->count == 0) facefix::add_entity(block, GCO_PLANE, 'n', create_plane(0));
}

// Origin 0 and unit axes along x and y make a point's (u, v) equal its (x, y), which build()
// needs.
void sheet::face(std::vector<topofix::loop> loops) {
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  t.face(t.plane(org, u, v), std::move(loops));
}

// The builder must finish first, since the loop reads the edge and vertex records it made. Each uv
// line follows its use and not its edge: an edge from (0, 0) to (4, 0) used backwards gets the
// line from (4, 0) to (0, 0).
topofix::solid_ids sheet::build(int solid_type) {
  topofix::solid_ids ids = t.build(solid_type);
  gco_block* b = t.b;
  for (int fid : ids.faces) {
    auto* f = static_cast<gco::face*>(b->slots[fid].record);
    const int n = face_edge_use_count(f);
    for (int i = 0; i < n; ++i) {
      auto* e = static_cast<gco::edge*>(b->slots[f->edgeptr[i]].record);
      const double* p = org_of(b, f->direction[i] > 0 ? e->vertid[0] : e->vertid[1]);
      const double* q = org_of(b, f->direction[i] > 0 ? e->vertid[1] : e->vertid[0]);
      create_line_pcurve(p[0], p[1], 0.0, q[0], q[1], 0.0, &f->edgecurve[i]);
    }
  }
  return ids;
}

// Writes each use as edge id and sense, for example "[5+ 6- 7+] [9-]" for loops of three uses and
// one. k runs on through all loops, as the uses lie in one array.
std::string face_loops(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->record || !s->header || s->header->type != GCO_FACE) return "no face";
  auto* f = static_cast<gco::face*>(s->record);
  std::string out;
  int k = 0;
  for (int d = 0; d < f->ndom; ++d) {
    out += d ? " [" : "[";
    for (int j = 0; j < f->nedges[d]; ++j, ++k) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%d%c", j ? " " : "", f->edgeptr[k],
                    f->direction[k] > 0 ? '+' : '-');
      out += buf;
    }
    out += "]";
  }
  return out;
}

// Keeps to the format of face_loops, so the loops a test asked for can be compared as text with
// those a face has.
std::string loops_text(const std::vector<topofix::loop>& loops) {
  std::string out;
  for (size_t d = 0; d < loops.size(); ++d) {
    out += d ? " [" : "[";
    for (size_t j = 0; j < loops[d].size(); ++j) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%d%c", j ? " " : "", loops[d][j].first,
                    loops[d][j].second > 0 ? '+' : '-');
      out += buf;
    }
    out += "]";
  }
  return out;
}

// A byte string of the block's contents in slot order, to tell whether an operation changed
// anything. Arrays are followed and their values copied, never the pointers, so equal contents at
// other addresses give equal images. The comparison is exact to the bit: 0.0 and -0.0 differ.
std::string brep_image(gco_block* block) {
  std::string s;
  put(&s, &block->count, 1);
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& slot = block->slots[i];
    // -1 marks a slot without header, so it differs from a slot of any listed type; its record, if
    // there is one, falls to the default case.
    const int type = slot.header ? slot.header->type : -1;
    put(&s, &slot.id, 1);
    put(&s, &type, 1);
    if (!slot.record) continue;
    switch (type) {
      case GCO_FACE: {
        auto* f = static_cast<const gco::face*>(slot.record);
        const int n = face_edge_use_count(f);
        put(&s, &f->solid, 1);
        put(&s, &f->surfid, 1);
        put(&s, &f->ndom, 1);
        put(&s, &f->dirn, 1);
        put(&s, f->nedges, f->ndom);
        put(&s, f->edgeptr, n);
        put(&s, f->direction, n);
        // The curves go in by value, so even a change in a single uv point or knot shows.
        for (int k = 0; k < n; ++k) {
          const gco::pcurve* pc = f->edgecurve[k];
          if (!pc) continue;
          put(&s, &pc->npoints, 1);
          put(&s, pc->points, 4 * pc->npoints);
          put(&s, pc->knots, pcurve_knot_count(pc->degree, pc->npoints));
          put(&s, pc->origin, 3);
          put(&s, pc->extents, 2);
          put(&s, &pc->trim_flag, 1);
        }
        break;
      }
      case GCO_EDGE: {
        auto* e = static_cast<const gco::edge*>(slot.record);
        put(&s, &e->curvid, 1);
        put(&s, &e->nface, 1);
        put(&s, e->faceid, 2);
        put(&s, e->vertid, 2);
        break;
      }
      case GCO_VERTEX: {
        auto* v = static_cast<const gco::vertex*>(slot.record);
        put(&s, v->org, 3);
        put(&s, &v->solid, 1);
        put(&s, &v->ncurves, 1);
        put(&s, v->edgelist, v->ncurves);
        break;
      }
      case GCO_BSOLID:
      case GCO_OSOLID: {
        auto* b = static_cast<const gco::bsolid*>(slot.record);
        put(&s, &b->nshells, 1);
        put(&s, b->nfaces, b->nshells);
        put(&s, b->faceid, bsolid_face_count(b));
        break;
      }
      case GCO_STRING: {
        auto* st = static_cast<const gco::string*>(slot.record);
        for (int k = 0; k < st->nsections; ++k)
          put(&s, st->sections[k].points, 3 * st->sections[k].npoints);
        break;
      }
      case GCO_CONIC: {
        auto* c = static_cast<const gco::conic*>(slot.record);
        put(&s, &c->start_angle, 1);
        put(&s, &c->end_angle, 1);
        break;
      }
      // Other types are represented by their id and type alone; a change inside such a record does
      // not show in the image.
      default:
        break;
    }
  }
  return s;
}

// Compares uv with x and y directly, so the result has a meaning only for faces on a sheet's
// plane. A curve ending at (4, 0.003) beside a vertex at (4, 0) gives 0.003; a broken reference
// gives 1e30, which fails any sensible limit.
double uv_vertex_gap(gco_block* block, int face_id) {
  constexpr double kBad = 1e30;
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->record || !s->header || s->header->type != GCO_FACE) return kBad;
  auto* f = static_cast<gco::face*>(s->record);
  double worst = 0.0;
  const int n = face_edge_use_count(f);
  for (int k = 0; k < n; ++k) {
    gco_slot* es = gco_slot_at(block, f->edgeptr[k]);
    if (!es || !es->record || !es->header || es->header->type != GCO_EDGE || !f->edgecurve[k])
      return kBad;
    auto* e = static_cast<gco::edge*>(es->record);
    // The vertices in the order the use passes them, to match the curve's parameters 0 and 1.
    const int ends[2] = {f->direction[k] > 0 ? e->vertid[0] : e->vertid[1],
                         f->direction[k] > 0 ? e->vertid[1] : e->vertid[0]};
    double uv[6];
    const double t[2] = {0.0, 1.0};
    if (eval_pcurve_points(f->edgecurve[k], 2, t, 1, uv) != 0) return kBad;
    for (int j = 0; j < 2; ++j) {
      gco_slot* vs = gco_slot_at(block, ends[j]);
      if (!vs || !vs->record || !vs->header || vs->header->type != GCO_VERTEX) return kBad;
      const double* p = static_cast<gco::vertex*>(vs->record)->org;
      // uv holds three values per point, of which the third is not compared.
      worst = std::max(worst, std::hypot(uv[3 * j] - p[0], uv[3 * j + 1] - p[1]));
    }
  }
  return worst;
}

// An id that has no slot gives false: the slot must exist and be vacant.
bool slot_empty(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && !s->record && (!s->header || s->header->type == GCO_EMPTY);
}

}  // namespace planesheet
