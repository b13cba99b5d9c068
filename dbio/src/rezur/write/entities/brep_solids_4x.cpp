/*
 * Writes a B-rep solid as linked entities, either whole or split into one single-face solid per
 * face. The records name each other before they exist, so C4X ids are computed ahead from the
 * part's index count, and the order of writing must follow that numbering: solid, surfaces and
 * faces, then curves, edges and vertices. check_assigned compares each id returned with the
 * planned one, and a difference ends the write. References between the GCO records are checked
 * before the first entity is opened. Layers, curve extents and curve ids are stored back into the
 * GCO block and the run state on the way.
 */
#include "dbio/src/rezur/write/entities/brep_solids_4x.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "dbio/src/rezur/read/rezur_solids.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/edges_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/surfaces_4x.h"
#include "dbio/src/rezur/write/entities/swept_surfaces_4x.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/prep/face_prep_4x.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/brep_flags.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"

namespace rezur_write {

namespace {

constexpr int kSolid = 91, kFace = 92;
constexpr int kSolidLink = 40979, kFacesLink = 40980, kEdgesLink = 40981,
              kSurfaceLink = 40983, kGeometryLink = 41729;
constexpr int kCheckPointCode = 241103;
constexpr int kFaceSplitStop = 63000;

// Box that grows by points. Until the first add it stays at zero with set false, so an empty box
// gives a sphere of radius 0 at the origin.
struct box3 {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool set = false;
  void add(const double* p) {
    if (!set) {
      // The first point replaces the zero corners; joining it with them would draw the origin into
      // each box.
      for (int i = 0; i < 3; ++i) lo[i] = hi[i] = p[i];
      set = true;
      return;
    }
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  // Centre of the box and factor times its diagonal. Factor 0.5 just reaches the corners, 0.55
  // adds a tenth: a box of 3 by 4 by 0 has diagonal 5 and gets 2.5 or 2.75.
  void sphere(double factor, double out[4]) const {
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
      out[i] = 0.5 * (lo[i] + hi[i]);
      d2 += (hi[i] - lo[i]) * (hi[i] - lo[i]);
    }
    out[3] = factor * std::sqrt(d2);
  }
};

gco_slot* slot_of(gco_block* block, int count, int id, int type) {
  return entity_slot_4x(block, id, count, type);
}

bool is_curve_type(int type) {
  return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE;
}

// Sets the layer in the GCO header itself; the callers do so before they write the entity. An id
// without a slot or header is passed over.
void take_layer(gco_block* block, int id, int layer) {
  gco_slot* s = gco_slot_at(block, id);
  if (s && s->header) s->header->layer = layer;
}

void log_part(int gco_id, int c4x_id, const char* what) {
  if (c4x_run.miptr_log) progress_write("gco id %d C4X id %d     ent type %s\n", gco_id, c4x_id, what);
}

// The record writers here must each add one entity with the number assigned to it.
bool check_assigned(int got, int expected, const char* what, int gco_id) {
  // Other records hold the assigned number as a link. One entity too many or too few would shift
  // the ids that follow and make those links point at the wrong records.
  if (got == expected) return true;
  progress_error("Error - %s gco id %d written as C4X id %d, %d assigned\n", what, gco_id, got,
                 expected);
  return false;
}

// First and last parameter of a use's curve as the face record stores them.
bool use_curve_range(const gco::pcurve* pc, double* first, double* last) {
  // Number of knots: 4 points of degree 3 have 6, so the range runs from knot 0 to knot 5. A
  // trimmed curve takes its extents instead and needs no knots here.
  const int nk = pc->npoints + pc->degree - 1;
  if (pc->trim_flag) {
    *first = pc->extents[0];
    *last = pc->extents[1];
    return true;
  }
  if (!pc->knots || nk < 1) return false;
  *first = pc->knots[0];
  *last = pc->knots[nk - 1];
  return true;
}

int solid_face_list(gco_block* block, int count, int solid_id, gco::bsolid** out, int* nfaces) {
  gco_slot* s = entity_slot_4x(block, solid_id, count, 0);
  // The record itself must start with the B-rep type; a fitting header type alone is not enough.
  // The outputs are set on success only.
  if (!s || (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) ||
      *static_cast<int32_t*>(s->record) != GCO_BSOLID) {
    progress_error("Error - gco id %d is not a B-rep solid\n", solid_id);
    return -1;
  }
  auto* b = static_cast<gco::bsolid*>(s->record);
  const int n = bsolid_face_count(b);
  if (n < 1) {
    progress_error("Error - solid %d has no faces\n", solid_id);
    return -1;
  }
  *out = b;
  *nfaces = n;
  return 0;
}

// The vertex at which a use of an edge starts (forward: the edge's start).
int use_start_vertex(const gco::edge* e, int direction) { return direction >= 0 ? e->vertid[0] : e->vertid[1]; }
int use_end_vertex(const gco::edge* e, int direction) { return direction >= 0 ? e->vertid[1] : e->vertid[0]; }

const double* vertex_position(gco_block* block, int count, int id) {
  gco_slot* s = slot_of(block, count, id, GCO_VERTEX);
  return s ? static_cast<const gco::vertex*>(s->record)->org : nullptr;
}

gco::edge* edge_of(gco_block* block, int count, int id) {
  gco_slot* s = slot_of(block, count, id, GCO_EDGE);
  return s ? static_cast<gco::edge*>(s->record) : nullptr;
}

// Checks what a face names beyond its edges and vertices: its surface slot and a (u, v)
// curve per use.
bool check_face(gco_block* block, int count, int face_id, const gco::face* f) {
  gco_slot* s = gco_slot_at(block, f->surfid);
  if (f->surfid < 0 || f->surfid >= count || !s || !s->header || !s->record) {
    progress_error("Error - face %d names surface %d, which is not there\n", face_id, f->surfid);
    return false;
  }
  const int nuses = face_edge_use_count(f);
  // Uses without an edge need a curve as well, since the face record holds one parameter curve per
  // use.
  for (int u = 0; u < nuses; ++u)
    if (!f->edgecurve || !f->edgecurve[u]) {
      progress_error("Error - face %d edge use %d has no parameter-space curve\n", face_id, u);
      return false;
    }
  return true;
}

// The ids a face's uses name, checked as util_gco_flags checks them, without a per-slot
// array (face by face, every face is checked on its own).
bool check_face_uses(gco_block* block, int count, int face_id) {
  gco_slot* fs = slot_of(block, count, face_id, GCO_FACE);
  if (!fs) {
    progress_error("Error - face id %d of the solid is not a face\n", face_id);
    return false;
  }
  const auto* f = static_cast<const gco::face*>(fs->record);
  const int nuses = face_edge_use_count(f);
  if (nuses < 0 || (nuses > 0 && (!f->edgeptr || !f->direction))) {
    progress_error("Error - face %d has inconsistent loop counts\n", face_id);
    return false;
  }
  auto vertex_ok = [&](int v, int from) {
    if (vertex_position(block, count, v)) return true;
    progress_error("Error - vertex id %d of gco id %d is not a vertex\n", v, from);
    return false;
  };
  for (int u = 0; u < nuses; ++u) {
    // A positive entry is an edge id, a negative one the negated id of a vertex, and zero names
    // nothing. INT32_MIN is refused before the negation because it has no positive counterpart.
    const int e = f->edgeptr[u];
    if (e < 0 && (e == INT32_MIN || !vertex_ok(-e, face_id))) return false;
    if (e <= 0) continue;
    const gco::edge* ed = edge_of(block, count, e);
    if (!ed) {
      progress_error("Error - edge id %d of face %d is not an edge\n", e, face_id);
      return false;
    }
    if (!vertex_ok(ed->vertid[0], e) || !vertex_ok(ed->vertid[1], e)) return false;
  }
  return true;
}

}  // namespace

// Rational curves get 4 samples per point, others 2 per point from 4 points on, and short or
// missing ones 8: 3 rational points give 12, 5 plain ones 10, 3 plain ones 8. A rational curve
// without points gives 0, which the extents code skips.
int face_use_sample_count(const gco::pcurve* pc) {
  const int n = pc ? pc->npoints : 0;
  if (pc && pc->rational > 0) return 4 * n;
  return n >= 4 ? 2 * n : 8;
}

// Fills one box per loop, as u low, v low, u high, v high, and a sphere in space. Each use is
// sampled and the places where its curve turns between samples are refined; the samples, mapped
// onto the surface, give the sphere. Curves that cannot be evaluated are passed over, and a loop
// without any other keeps a zero box.
void calc_face_extents_4x(gco_block* block, const gco::face* face, face_extents* out) {
  out->loops.assign(4 * static_cast<size_t>(std::max(face->ndom, 0)), 0.0);
  std::vector<double> uv;  // every regular sample, for the surface
  int at = 0;
  for (int l = 0; l < face->ndom; ++l) {
    double* bx = &out->loops[4 * static_cast<size_t>(l)];
    bool started = false;
    const int nl = face->nedges[l];
    // at moves in the loop header, so a skipped use still advances it and later uses keep their
    // own curves.
    for (int k = 0; k < nl; ++k, ++at) {
      gco::pcurve* pc = face->edgecurve ? face->edgecurve[at] : nullptr;
      if (!pc) continue;
      const int s = face_use_sample_count(pc);
      if (s < 2) continue;
      // Six values per sample, the position first and the tangent from the fourth on. The
      // parameters run evenly from 0 to 1, which would divide by zero with a single sample.
      std::vector<double> t(static_cast<size_t>(s)), r(6 * static_cast<size_t>(s));
      for (int i = 0; i < s; ++i) t[static_cast<size_t>(i)] = static_cast<double>(i) / (s - 1);
      if (eval_pcurve_tangents(pc, s, t.data(), 1, r.data()) != 0) continue;
      if (!started) {
        bx[0] = bx[2] = r[0];
        bx[1] = bx[3] = r[1];
        started = true;
      }
      for (int i = 0; i < s; ++i) {
        const double* p = &r[6 * static_cast<size_t>(i)];
        bx[0] = std::min(bx[0], p[0]);
        bx[1] = std::min(bx[1], p[1]);
        bx[2] = std::max(bx[2], p[0]);
        bx[3] = std::max(bx[3], p[1]);
        uv.push_back(p[0]);
        uv.push_back(p[1]);
      }
      const double step = 1.0 / (s - 1);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i + 1 < s; ++i) {
          const double d0 = r[6 * static_cast<size_t>(i) + 3 + c];
          const double d1 = r[6 * static_cast<size_t>(i) + 9 + c];
          // A change of sign in the derivative marks an extremum between two samples. A derivative
          // of exactly zero at a sample needs no search, as that point is already in the box.
          if (!(d0 * d1 < 0.0)) continue;
          // Zero of the straight line through the two derivatives: 3 and -1 put it three quarters
          // of the way to the next sample.
          const double te = t[static_cast<size_t>(i)] + step * d0 / (d0 - d1);
          double e[6];
          if (eval_pcurve_tangents(pc, 1, &te, 1, e) != 0) continue;
          // The estimate may miss the true turning point, so the derivative left there, taken over
          // a hundredth of a step, widens the box.
          const double m = 0.01 * std::fabs(e[3 + c]) * step;
          if (e[c] - m < bx[c]) bx[c] = e[c] - m;
          else bx[2 + c] = std::max(bx[2 + c], e[c] + m);
        }
    }
  }
  box3 b;
  const int n = static_cast<int>(uv.size() / 2);
  if (n > 0) {
    std::vector<double> xyz(3 * static_cast<size_t>(n));
    // If the call for all points fails, they are tried one at a time and those that cannot be
    // evaluated stay out of the box.
    if (eval_surface_points(block, face->surfid, n, uv.data(), xyz.data()) == 0) {
      for (int i = 0; i < n; ++i) b.add(&xyz[3 * static_cast<size_t>(i)]);
    } else {
      for (int i = 0; i < n; ++i) {
        double p[3];
        if (eval_surface_points(block, face->surfid, 1, &uv[2 * static_cast<size_t>(i)], p) == 0) b.add(p);
      }
    }
  }
  b.sphere(0.55, out->sphere);
}

// Picks the surface writer from the slot type, and for a psurface from its kind letter too. *kind
// is the word that dw_face_4x then puts into the face header, so the two calls belong together. A
// plane is written with the box of the face's first loop as its bounds.
int dw_face_surface_4x(int surface_id, gco_block* block, int count, const face_extents& ext,
                       int widen, int* kind, int* c4x_id) {
  gco_slot* s = entity_slot_4x(block, surface_id, count, 0);
  if (!s) return -1;
  switch (s->header->type) {
    case GCO_PSURFACE: {
      const auto* ps = static_cast<const gco::psurface*>(s->record);
      switch (ps->kind) {
        case 'n': *kind = kFaceKindNurbs; return dw_nsurf_4x(surface_id, block, count, c4x_id);
        case 's': *kind = kFaceKindBspline; return dw_bspline_surf_4x(surface_id, block, count, c4x_id);
        case 'z': *kind = kFaceKindBezier; return dw_bezier_surf_4x(surface_id, block, count, c4x_id);
        default: return -1;
      }
    }
    case GCO_TCYLINDER: *kind = kFaceKindTcyl; return dw_tcyl_4x(surface_id, block, count, c4x_id);
    case GCO_SREVOLUTION: *kind = kFaceKindSrev; return dw_srev_4x(surface_id, block, count, c4x_id);
    case GCO_PLANE: {
      double r[4] = {0.0, 0.0, 0.0, 0.0};
      if (ext.loops.size() >= 4) std::copy(ext.loops.begin(), ext.loops.begin() + 4, r);
      // The margin is a thousandth of the range, but at least 0.001 over the units factor. With
      // factor 1 a range of 10 grows by 0.01 at each end and a range of 0.5 by 0.001. A factor of
      // zero or less counts as 1, which avoids a division by zero.
      if (widen) {
        const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
        const double du = std::max(0.001 / uf, 0.001 * (r[2] - r[0]));
        const double dv = std::max(0.001 / uf, 0.001 * (r[3] - r[1]));
        r[0] -= du;
        r[2] += du;
        r[1] -= dv;
        r[3] += dv;
      }
      *kind = kFaceKindPlane;
      return dw_plane_4x(surface_id, block, count, r, c4x_id);
    }
    default:
      progress_error("Unsupported surface type as base for face\n");
      progress_error("Type %d\n", s->header->type);
      return -1;
  }
}

int dw_face_4x(int face_id, gco_block* block, int count, int kind, int surface_c4x,
               const face_extents& ext, const std::vector<int>& use_c4x, int solid_c4x,
               int* c4x_id) {
  gco_slot* s = entity_slot_4x(block, face_id, count, GCO_FACE);
  if (!s) return -1;
  auto* f = static_cast<gco::face*>(s->record);
  const int nuses = face_edge_use_count(f);
  // use_c4x and ext must have been built for this same face, as they are indexed by its uses and
  // loops; the size tests catch just arrays that are too short.
  if (nuses < 0 || f->ndom < 1 || static_cast<int>(use_c4x.size()) < nuses ||
      ext.loops.size() < 4 * static_cast<size_t>(f->ndom) || !f->edgecurve || !f->direction)
    return -1;
  dw_open_entity_4x();
  const int head[7] = {1, kind, nuses, f->ndom - 1, f->dirn, 1, 0};
  if (dw_srec1280(7, head) != 0) return -1;
  if (solid_c4x > 0 && dw_srec2304(kSolidLink, 0, 1, &solid_c4x) != 0) return -1;
  if (dw_srec2304(kSurfaceLink, 0, 1, &surface_c4x) != 0) return -1;
  if (dw_srec2880(ext.sphere[0], ext.sphere[1], ext.sphere[2], ext.sphere[3]) != 0) return -1;
  // at runs through the uses of all loops. edgeptr, direction, edgecurve and use_c4x share this
  // index, so each loop writes the slice that starts at it.
  int at = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int nl = f->nedges[l];
    const double* bx = &ext.loops[4 * static_cast<size_t>(l)];
    if (dw_srec2304(kEdgesLink, 0, nl, use_c4x.data() + at) != 0 ||
        dw_srec3136(nl, f->direction + at) != 0 || dw_srec192(bx[0], bx[1], bx[2], bx[3]) != 0)
      return -1;
    for (int k = 0; k < nl; ++k, ++at) {
      gco::pcurve* pc = f->edgecurve[at];
      if (!pc || pc->npoints < 1 || !pc->points) return -1;
      // Stays 0 for a use without an edge. The type of the edge's space curve decides the words
      // below.
      int curve_type = 0;
      const int e = f->edgeptr[at];
      if (e > 0) {
        gco::edge* ed = edge_of(block, count, e);
        if (ed) {
          gco_slot* c = entity_slot_4x(block, ed->curvid, count, 0);
          if (c) curve_type = c->header->type;
        }
      }
      const bool conic_like = curve_type == GCO_CONIC || curve_type == GCO_PCURVE;
      const int n = pc->npoints;
      // A pcurve of 14 points gives 10, a string 2, and an edgeless use with 3 points gives 3. The
      // same count has to go into the word list and into sub-record 2848.
      const int h = conic_like ? std::min(n, 10) : curve_type == GCO_STRING ? 2 : std::min(n, 5);
      const int rational = pc->rational > 0 ? 1 : 0;
      const int iges = pc->iges_type == 1 && (conic_like || curve_type == GCO_STRING) ? 1 : 0;
      const int words[8] = {pc->degree, n, rational, iges, h, 0, rational, 0};
      double first = 0.0, last = 0.0;
      if (!use_curve_range(pc, &first, &last)) {
        progress_error("Error - face %d edge use %d curve has no knots\n", face_id, at);
        return -1;
      }
      if (!pc->trim_flag) {
        pc->extents[0] = first;
        pc->extents[1] = last;
      }
      // Tested here too because a trimmed curve passes use_curve_range without knots, while the
      // knots are written in either case.
      const int nk = n + pc->degree - 1;
      if (!pc->knots || nk < 1) return -1;
      std::vector<double> pts;
      pts.reserve(static_cast<size_t>(n) * 3);
      for (int i = 0; i < n; ++i) {
        // Points lie four values apart and are relative to the curve's origin. Plain curves write
        // two values each, rational ones add the weight, which takes no offset: 5 points give 10
        // or 15 values.
        const double* p = pc->points + 4 * i;
        pts.push_back(p[0] + pc->origin[0]);
        pts.push_back(p[1] + pc->origin[1]);
        if (rational) pts.push_back(p[3]);
      }
      if (dw_srec1344(8, words) != 0 || dw_srec3040(first, last) != 0 ||
          dw_srec2848(h, first, last) != 0 || dw_srec3104(nk, pc->knots) != 0 ||
          dw_srec1408(static_cast<int>(pts.size()), pts.data()) != 0)
        return -1;
    }
  }
  return close_entity_tagged_4x(kFace, face_id, block, count, 1, c4x_id);
}

// The solid is written ahead of its parts, so both id lists hold assigned numbers of entities
// still to come. face_c4x must follow the order of b->faceid, because each shell takes the next
// slice of it.
int dw_brep_4x(gco_block* block, int count, int solid_id, const std::vector<int>& face_c4x,
               const std::vector<int>& geometry_c4x, int* c4x_id) {
  gco::bsolid* b = nullptr;
  int nfaces = 0;
  if (solid_face_list(block, count, solid_id, &b, &nfaces) != 0) return -1;
  if (static_cast<int>(face_c4x.size()) < nfaces) return -1;
  dw_open_entity_4x();
  // The box starts at the start vertex of the first face's first (or second) edge use.
  box3 box;
  {
    gco_slot* fs = slot_of(block, count, b->faceid[0], GCO_FACE);
    const auto* f = fs ? static_cast<const gco::face*>(fs->record) : nullptr;
    const int nuses = f ? face_edge_use_count(f) : 0;
    int e = nuses > 0 ? f->edgeptr[0] : 0;
    if (e <= 0 && nuses > 1) e = f->edgeptr[1];
    const gco::edge* ed = e > 0 ? edge_of(block, count, e) : nullptr;
    const double* p = ed ? vertex_position(block, count, ed->vertid[0]) : nullptr;
    if (p) box.add(p);
  }
  // Per shell the edges and vertices its faces use (as util_gco_flags counts them); a
  // stamp per slot keeps many shells linear in the solid's size.
  std::vector<int> triples;
  // Edges and vertices can share the array because ids are slot numbers and a slot has one type.
  // The mark is the shell number, so a vertex met again in a later shell counts there as well.
  std::vector<int> stamp(static_cast<size_t>(count), -1);
  int first = 0;
  for (int sh = 0; sh < b->nshells; ++sh) {
    int ne = 0, nv = 0;
    auto mark_vertex = [&](int v) {
      const double* p = vertex_position(block, count, v);
      if (!p) return false;
      if (stamp[static_cast<size_t>(v)] != sh) {
        stamp[static_cast<size_t>(v)] = sh;
        ++nv;
        box.add(p);
      }
      return true;
    };
    for (int k = 0; k < b->nfaces[sh]; ++k) {
      gco_slot* fs = slot_of(block, count, b->faceid[first + k], GCO_FACE);
      if (!fs) return -1;
      const auto* f = static_cast<const gco::face*>(fs->record);
      const int nuses = face_edge_use_count(f);
      if (nuses < 0) return -1;
      for (int u = 0; u < nuses; ++u) {
        const int e = f->edgeptr[u];
        if (e < 0 && (e == INT32_MIN || !mark_vertex(-e))) return -1;
        if (e <= 0) continue;
        const gco::edge* ed = edge_of(block, count, e);
        if (!ed) return -1;
        if (stamp[static_cast<size_t>(e)] == sh) continue;
        stamp[static_cast<size_t>(e)] = sh;
        ++ne;
        if (!mark_vertex(ed->vertid[0]) || !mark_vertex(ed->vertid[1])) return -1;
      }
    }
    // Faces, edges and vertices of the shell: a closed box gives 6, 12 and 8, although its faces
    // make 24 edge uses.
    triples.push_back(b->nfaces[sh]);
    triples.push_back(ne);
    triples.push_back(nv);
    first += b->nfaces[sh];
  }
  double sphere[4];
  box.sphere(0.55, sphere);
  if (dw_srec1248(1, b->complet != 0 ? 11 : 0, 1, 0.0001, b->complet, 0, b->nshells,
                  triples.data()) != 0 ||
      dw_srec160(sphere[0], sphere[1], sphere[2], sphere[3]) != 0)
    return -1;
  first = 0;
  for (int sh = 0; sh < b->nshells; ++sh) {
    if (dw_srec2304(kFacesLink, 0, b->nfaces[sh], face_c4x.data() + first) != 0) return -1;
    first += b->nfaces[sh];
  }
  if (dw_srec2304(kGeometryLink, 0, static_cast<int>(geometry_c4x.size()), geometry_c4x.data()) != 0)
    return -1;
  double mp[5];
  // Mass properties are optional: if they cannot be had, the solid is written without them, and a
  // zero first value leaves out its own sub-record.
  if (get_solid_mprops(block, solid_id, mp) == 0) {
    if (mp[0] != 0.0) dw_srec1728(48544, 2, 1, nullptr, &mp[0]);
    dw_srec1728(48550, 2, 1, nullptr, &mp[1]);
    dw_srec1728(48545, 2, 3, nullptr, &mp[2]);
  }
  return close_entity_tagged_4x(kSolid, solid_id, block, count, 1, c4x_id);
}

// Appends the face's check points to the check file if one is open: a line with surface id, number
// of points and solid id, then a line per point. A face without such points adds nothing.
int dw_face_check_points_4x(gco_block* block, int face_id, int surface_c4x, int solid_c4x) {
  if (!c4x_cops_file) return 0;
  std::vector<double> pts;
  int index = -1;
  // The search starts before the first attribute and moves index on, so continue goes to the next
  // one. Attributes that are not doubles or have fewer than three values are passed over.
  while (find_next_attribute(block, face_id, kCheckPointCode, &index) == 0) {
    double v[3] = {0.0, 0.0, 0.0};
    int32_t code = 0;
    char kind = 0;
    int nvalues = 0;
    if (get_attribute_by_index(block, face_id, index, &code, &kind, &nvalues) != 0 || kind != 'd' ||
        nvalues < 3)
      continue;
    // An attribute of more values gives its first three (the copy reports the clip).
    int n = 3;
    get_attr_doubles(block, face_id, index, &n, v);
    pts.insert(pts.end(), v, v + 3);
  }
  if (pts.empty()) return 0;
  std::fprintf(c4x_cops_file, "%d, %d, %d\n", surface_c4x, static_cast<int>(pts.size() / 3), solid_c4x);
  for (size_t i = 0; i < pts.size(); i += 3)
    std::fprintf(c4x_cops_file, "   %20.10f, %20.10f, %20.10f\n", pts[i], pts[i + 1], pts[i + 2]);
  return 0;
}

// Works in three stages: check the references, assign the ids, write. The checks must stay ahead
// of the rest, since the later stages use edges, curves and faces without testing them again.
int WR_brep_4x(int solid_id, gco_block* block, int count, int* c4x_id) {
  c4x_part* part = c4x_current_part;
  if (!part || !block || !c4x_id) return -1;
  if (count > block->count) count = block->count;
  gco::bsolid* b = nullptr;
  int F = 0;
  if (solid_face_list(block, count, solid_id, &b, &F) != 0) return -1;
  std::vector<int> flags;
  int E = 0, V = 0;
  if (util_gco_flags(block, count, b->faceid, F, &flags, &E, &V) != 0) return -1;
  std::map<int, int> face_index;
  for (int i = 0; i < F; ++i) {
    const int fid = b->faceid[i];
    face_index.emplace(fid, i);
    if (!check_face(block, count, fid, static_cast<gco::face*>(block->slots[fid].record)))
      return -1;
  }
  std::vector<int> edges, vertices;
  // Collected in rising slot order. The numbers assigned below and the writing loops both follow
  // this order, so a change to one must be made to the other.
  for (int id = 0; id < count; ++id) {
    if (flags[static_cast<size_t>(id)] == GCO_FLAG_EDGE) edges.push_back(id);
    else if (flags[static_cast<size_t>(id)] == GCO_FLAG_VERTEX) vertices.push_back(id);
  }
  for (int e : edges) {
    const gco::edge* ed = edge_of(block, count, e);
    gco_slot* c = entity_slot_4x(block, ed->curvid, count, 0);
    if (!c || !is_curve_type(c->header->type)) {
      progress_error("Error - edge %d names curve %d, which is not a curve\n", e, ed->curvid);
      return -1;
    }
    if (ed->nface < 1 || ed->nface > 2) {
      progress_error("Error - edge %d has %d faces\n", e, ed->nface);
      return -1;
    }
    // The writing loop looks these faces up with operator[], which would quietly add index 0 for
    // an unknown face.
    for (int k = 0; k < ed->nface; ++k)
      if (!face_index.count(ed->faceid[k])) {
        progress_error("Error - edge %d names face %d, which is not a face of solid %d\n", e,
                       ed->faceid[k], solid_id);
        return -1;
      }
  }
  for (int v : vertices) {
    const auto* vx = static_cast<const gco::vertex*>(block->slots[v].record);
    if (vx->ncurves < 0 || (vx->ncurves > 0 && !vx->edgelist)) return -1;
    for (int k = 0; k < vx->ncurves; ++k)
      if (!edge_of(block, count, vx->edgelist[k])) {
        progress_error("Error - vertex %d names edge %d, which is not an edge\n", v, vx->edgelist[k]);
        return -1;
      }
  }
  // A solid the reader would take as broken and delete is named here and not written.
  if (!solid_topology_holds(block, solid_id)) {
    progress_error("Error - gco id %d: its faces, edges and vertices do not hold together - solid not written\n",
                   solid_id);
    return -1;
  }

  // Ids assigned ahead.
  const int N = part->index_count;
  std::vector<int> surface_c4x(static_cast<size_t>(F)), face_c4x(static_cast<size_t>(F));
  for (int i = 0; i < F; ++i) {
    surface_c4x[static_cast<size_t>(i)] = N + 1 + 2 * i;
    face_c4x[static_cast<size_t>(i)] = N + 2 + 2 * i;
  }
  std::map<int, int> edge_c4x, curve_c4x, vertex_c4x;
  for (int k = 0; k < E; ++k) {
    curve_c4x[edges[static_cast<size_t>(k)]] = N + 1 + 2 * F + 2 * k;
    edge_c4x[edges[static_cast<size_t>(k)]] = N + 2 + 2 * F + 2 * k;
  }
  for (int m = 0; m < V; ++m) vertex_c4x[vertices[static_cast<size_t>(m)]] = N + 1 + 2 * F + 2 * E + m;
  std::vector<int> geometry;
  for (int e : edges) geometry.push_back(curve_c4x[e]);
  geometry.insert(geometry.end(), surface_c4x.begin(), surface_c4x.end());

  int solid_c4x = 0;
  if (dw_brep_4x(block, count, solid_id, face_c4x, geometry, &solid_c4x) != 0) return -1;
  if (!check_assigned(solid_c4x, N, "solid", solid_id)) return -1;

  // Runs over all faces before the first is written and before extents are computed. These calls
  // get the block writable, so each face is checked once more in the loop below.
  for (int i = 0; i < F; ++i) {
    const int fid = b->faceid[i];
    const int sid = static_cast<gco::face*>(block->slots[fid].record)->surfid;
    switch (block->slots[sid].header->type) {
      case GCO_SREVOLUTION: srev_face_edge_data_4x(block, fid); break;
      case GCO_TCYLINDER: tcyl_face_edge_data_4x(block, fid); break;
      case GCO_PSURFACE: psurface_face_edge_data_4x(block, fid); break;
      default: break;
    }
  }

  const int layer = block->slots[solid_id].header->layer;
  for (int i = 0; i < F; ++i) {
    const int fid = b->faceid[i];
    auto* f = static_cast<gco::face*>(block->slots[fid].record);
    if (!check_face(block, count, fid, f)) return -1;
    take_layer(block, fid, layer);
    take_layer(block, f->surfid, layer);
    face_extents ext;
    calc_face_extents_4x(block, f, &ext);
    int kind = 0, sc = 0;
    // The surface goes just ahead of its face, which matches the pairs of ids and supplies the
    // kind and surface link that the face needs.
    if (dw_face_surface_4x(f->surfid, block, count, ext, 1, &kind, &sc) != 0) return -1;
    if (!check_assigned(sc, surface_c4x[static_cast<size_t>(i)], "surface", f->surfid)) return -1;
    log_part(f->surfid, sc, "surface");
    const int nuses = face_edge_use_count(f);
    std::vector<int> uses(static_cast<size_t>(nuses), 0);
    for (int u = 0; u < nuses; ++u)
      if (f->edgeptr[u] > 0) uses[static_cast<size_t>(u)] = edge_c4x[f->edgeptr[u]];
    int fc = 0;
    if (dw_face_4x(fid, block, count, kind, sc, ext, uses, solid_c4x, &fc) != 0) return -1;
    if (!check_assigned(fc, face_c4x[static_cast<size_t>(i)], "face", fid)) return -1;
    log_part(fid, fc, "face");
    if (c4x_cops_file) dw_face_check_points_4x(block, fid, sc, solid_c4x);
  }

  // Curve ids are noted in gco_miptrs if draft_mode is not -1 and the table does not start with
  // the scratch marker. The test for an empty table must come before the look at entry 0.
  const bool tracking = read_options.draft_mode != -1 && !c4x_run.gco_miptrs.empty() &&
                        c4x_run.gco_miptrs[0] != kScratchMiptrsMarker;
  for (int e : edges) {
    const gco::edge* ed = edge_of(block, count, e);
    take_layer(block, e, layer);
    take_layer(block, ed->curvid, layer);
    // The flag is raised for this one curve and lowered on both the failing and the normal path,
    // so it does not carry over to the next curve.
    if (tracking && static_cast<size_t>(ed->curvid) < datum_target.size() &&
        datum_target[static_cast<size_t>(ed->curvid)] > 0)
      wrc4x_dim = 1;
    int curve_type = 0, cc = 0;
    const int rc = dw_curve_4x(ed->curvid, block, count, &curve_type, &cc);
    if (rc != 0) {
      progress_error("Error - curve write fail %d\n", rc);
      wrc4x_dim = 0;
      return -1;
    }
    wrc4x_dim = 0;
    if (!check_assigned(cc, curve_c4x[e], "curve", ed->curvid)) return -1;
    if (tracking && static_cast<size_t>(ed->curvid) < c4x_run.gco_miptrs.size())
      c4x_run.gco_miptrs[static_cast<size_t>(ed->curvid)] = cc;
    log_part(ed->curvid, cc, "curve");
    int faces[2] = {face_c4x[static_cast<size_t>(face_index[ed->faceid[0]])], 0};
    if (ed->nface == 2) faces[1] = face_c4x[static_cast<size_t>(face_index[ed->faceid[1]])];
    int ec = 0;
    if (dw_edge_4x(e, block, count, curve_type, cc, vertex_c4x[ed->vertid[0]],
                   vertex_c4x[ed->vertid[1]], ed->nface, faces, &ec) != 0)
      return -1;
    if (!check_assigned(ec, edge_c4x[e], "edge", e)) return -1;
    log_part(e, ec, "edge");
  }

  for (int v : vertices) {
    const auto* vx = static_cast<const gco::vertex*>(block->slots[v].record);
    take_layer(block, v, layer);
    // Edges of the vertex that this solid does not write have no id to point at.
    std::vector<int> ids;
    for (int k = 0; k < vx->ncurves; ++k) {
      auto it = edge_c4x.find(vx->edgelist[k]);
      if (it != edge_c4x.end()) ids.push_back(it->second);
    }
    int vc = 0;
    if (dw_vertex_4x(v, block, count, solid_c4x, static_cast<int>(ids.size()), ids.data(), &vc) != 0)
      return -1;
    if (!check_assigned(vc, vertex_c4x[v], "vertex", v)) return -1;
    log_part(v, vc, "vertex");
  }
  *c4x_id = solid_c4x;
  return 0;
}

int dw_face_solid_4x(gco_block* block, int count, int face_id, int nuses, int face_c4x,
                     const std::vector<int>& geometry_c4x, int* c4x_id) {
  gco_slot* s = entity_slot_4x(block, face_id, count, GCO_FACE);
  if (!s) return -1;
  const auto* f = static_cast<const gco::face*>(s->record);
  const int total = face_edge_use_count(f);
  box3 box;
  for (int u = 0; u < total; ++u) {
    if (f->edgeptr[u] <= 0) continue;
    const gco::edge* ed = edge_of(block, count, f->edgeptr[u]);
    if (!ed) return -1;
    // Uses join end to end within a loop, so the first start vertex and the end of each use cover
    // the corners.
    if (!box.set) {
      const double* p = vertex_position(block, count, ed->vertid[0]);
      if (p) box.add(p);
    }
    const double* q = vertex_position(block, count, use_end_vertex(ed, f->direction[u]));
    if (q) box.add(q);
  }
  double sphere[4];
  box.sphere(0.5, sphere);
  const int triple[3] = {1, nuses, nuses};
  dw_open_entity_4x();
  if (dw_srec1248(1, 11, 1, 0.0001, 1, 0, 1, triple) != 0 ||
      dw_srec160(sphere[0], sphere[1], sphere[2], sphere[3]) != 0 ||
      dw_srec2304(kFacesLink, 0, 1, &face_c4x) != 0 ||
      dw_srec2304(kGeometryLink, 0, static_cast<int>(geometry_c4x.size()), geometry_c4x.data()) != 0)
    return -1;
  return close_entity_tagged_4x(kSolid, face_id, block, count, 1, c4x_id);
}

// Writes the face as a solid of its own, with a separate curve, edge and vertex for each edge use;
// an edge shared by two faces or used twice in this one is therefore written more than once. The
// id handed back is that of the face, not of the solid.
int dw_brep_face_4x(gco_block* block, int count, int face_id, int* c4x_id) {
  c4x_part* part = c4x_current_part;
  if (!part || !block || !c4x_id) return -1;
  if (count > block->count) count = block->count;
  if (!check_face_uses(block, count, face_id)) return -1;
  auto* f = static_cast<gco::face*>(block->slots[face_id].record);
  if (!check_face(block, count, face_id, f)) return -1;
  const int nuses = face_edge_use_count(f);
  for (int u = 0; u < nuses; ++u) {
    if (f->edgeptr[u] <= 0) continue;
    const gco::edge* ed = edge_of(block, count, f->edgeptr[u]);
    gco_slot* c = entity_slot_4x(block, ed->curvid, count, 0);
    if (!c || !is_curve_type(c->header->type)) {
      progress_error("Error - edge %d names curve %d, which is not a curve\n", f->edgeptr[u], ed->curvid);
      return -1;
    }
  }
  // Solid N, surface N+1, face N+2, then for rank r the curve N+3+3r, edge N+4+3r and vertex
  // N+5+3r. Entries 3, -7, 5 get ranks 0, -1, 1, so the last one owns N+6 to N+8.
  const int N = part->index_count;
  // Per use: its rank among the face's positive uses, or -1.
  std::vector<int> rank(static_cast<size_t>(nuses), -1);
  int positive = 0;
  for (int u = 0; u < nuses; ++u)
    if (f->edgeptr[u] > 0) rank[static_cast<size_t>(u)] = positive++;
  std::vector<int> geometry{N + 1};
  for (int i = 0; i < positive; ++i) geometry.push_back(N + 3 + 3 * i);
  int solid_c4x = 0;
  if (dw_face_solid_4x(block, count, face_id, nuses, N + 2, geometry, &solid_c4x) != 0) return -1;
  if (!check_assigned(solid_c4x, N, "face solid", face_id)) return -1;

  face_extents ext;
  calc_face_extents_4x(block, f, &ext);
  const int layer = block->slots[face_id].header->layer;
  take_layer(block, f->surfid, layer);
  int kind = 0, sc = 0;
  const int stype = block->slots[f->surfid].header->type;
  if (stype != GCO_PLANE && stype != GCO_PSURFACE && stype != GCO_TCYLINDER &&
      stype != GCO_SREVOLUTION) {
    progress_write(" Face %d unsupported surface %d type %d\n", face_id, f->surfid, stype);
    return -1;
  }
  if (dw_face_surface_4x(f->surfid, block, count, ext, 0, &kind, &sc) != 0) return -1;
  if (!check_assigned(sc, N + 1, "surface", f->surfid)) return -1;
  std::vector<int> uses(static_cast<size_t>(nuses), 0);
  for (int u = 0; u < nuses; ++u)
    if (rank[static_cast<size_t>(u)] >= 0) uses[static_cast<size_t>(u)] = N + 4 + 3 * rank[static_cast<size_t>(u)];
  int fc = 0;
  if (dw_face_4x(face_id, block, count, kind, sc, ext, uses, solid_c4x, &fc) != 0) return -1;
  if (!check_assigned(fc, N + 2, "face", face_id)) return -1;

  int at = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int nl = f->nedges[l];
    std::vector<int> loop_uses;  // positive uses of the loop, in order
    for (int k = 0; k < nl; ++k)
      if (f->edgeptr[at + k] > 0) loop_uses.push_back(at + k);
    const int m = static_cast<int>(loop_uses.size());
    for (int j = 0; j < m; ++j) {
      const int u = loop_uses[static_cast<size_t>(j)];
      // Neighbours wrap around the loop: of 4 uses the last is followed by the first, and a lone
      // use is its own neighbour on both sides. Uses without an edge are already left out.
      const int next = loop_uses[static_cast<size_t>((j + 1) % m)];
      const int prev = loop_uses[static_cast<size_t>((j + m - 1) % m)];
      const int r = rank[static_cast<size_t>(u)];
      const int e = f->edgeptr[u];
      const gco::edge* ed = edge_of(block, count, e);
      take_layer(block, e, layer);
      take_layer(block, ed->curvid, layer);
      int curve_type = 0, cc = 0;
      const int rc = dw_curve_4x(ed->curvid, block, count, &curve_type, &cc);
      if (rc != 0 || !check_assigned(cc, N + 3 + 3 * r, "curve", ed->curvid)) return -1;
      if (static_cast<size_t>(ed->curvid) < c4x_run.gco_miptrs.size() &&
          c4x_run.gco_miptrs[0] != kScratchMiptrsMarker)
        c4x_run.gco_miptrs[static_cast<size_t>(ed->curvid)] = cc;
      // Each use owns the vertex it starts from and ends at the vertex of the next. The edge
      // record wants them in the edge's own direction, so a backward use hands them over swapped.
      const int this_v = N + 5 + 3 * r, next_v = N + 5 + 3 * rank[static_cast<size_t>(next)];
      const bool forward = f->direction[u] >= 0;
      const int face_ids[1] = {fc};
      int ec = 0;
      if (dw_edge_4x(e, block, count, curve_type, cc, forward ? this_v : next_v,
                     forward ? next_v : this_v, 1, face_ids, &ec) != 0 ||
          !check_assigned(ec, N + 4 + 3 * r, "edge", e))
        return -1;
      const int vid = use_start_vertex(ed, f->direction[u]);
      // A vertex joins the edge arriving from the previous use and the one just written. For the
      // first of several uses the arriving edge is the loop's last, still unwritten, which the
      // assigned ids allow.
      const int vedges[2] = {N + 4 + 3 * rank[static_cast<size_t>(prev)], ec};
      int vc = 0;
      if (dw_vertex_4x(vid, block, count, solid_c4x, 2, vedges, &vc) != 0 ||
          !check_assigned(vc, this_v, "vertex", vid))
        return -1;
    }
    at += nl;
  }
  *c4x_id = fc;
  return 0;
}

// A face that fails is reported and the others go on, with -1 as the final result. The id handed
// back is that of the last face written.
int WR_brep_faces_4x(gco_block* block, int count, int solid_id, int* c4x_id) {
  if (!block || !c4x_id) return -1;
  if (count > block->count) count = block->count;
  gco::bsolid* b = nullptr;
  int F = 0;
  if (solid_face_list(block, count, solid_id, &b, &F) != 0) return -1;
  int result = 0;
  for (int i = 0; i < F; ++i) {
    const int fid = b->faceid[i];
    gco_slot* s = gco_slot_at(block, fid);
    if (fid >= count || !s || s->id < 0) continue;
    int fc = 0;
    if (dw_brep_face_4x(block, count, fid, &fc) != 0) {
      progress_error("Error %d gco id %d    ent type face\n", -1, fid);
      result = -1;
      continue;
    }
    *c4x_id = fc;
    progress_write("gco id %d C4X id %d ", fid, fc);
    progress_blank("    ent type face\n");
    // Tested after the write, so the face that passes the limit is kept and those after it are not
    // converted. The result is left as it was.
    if (fc > kFaceSplitStop) {
      progress_info("Conversion ending due to model size\n");
      screen_message("  Conversion ending due to model size\n");
      break;
    }
  }
  return result;
}

int WR_bsolid_entry_4x(int solid_id, gco_block* block, int count, int* c4x_id) {
  // Splitting applies to slots of type GCO_BSOLID; an OSOLID is written whole whatever the mode.
  const gco_slot* s = entity_slot_4x(block, solid_id, count, 0);
  if (s && s->header->type == GCO_BSOLID && c4x_write_options.split_brep_mode == 220995)
    return WR_brep_faces_4x(block, count, solid_id, c4x_id) != 0 ? -1 : 0;
  return WR_brep_4x(solid_id, block, count, c4x_id) != 0 ? -1 : 0;
}

}  // namespace rezur_write
