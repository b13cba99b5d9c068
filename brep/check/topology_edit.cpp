// B-rep topology editing.

#include "brep/check/topology_edit.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/check/topo_records.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

using topo::edge_at;
using topo::face_at;
using topo::solid_at;
using topo::vertex_at;

int find_face_edge(const gco::face* f, int value, int* domain, int* pos, int* list_pos) {
  if (domain) *domain = -1;
  if (!f || f->ndom <= 0 || face_edge_use_count(f) < 0 || !f->edgeptr) return -1;
  int k = 0;
  for (int d = 0; d < f->ndom; ++d) {
    for (int j = 0; j < f->nedges[d]; ++j, ++k) {
      if (f->edgeptr[k] != value) continue;
      if (domain) *domain = d;
      if (pos) *pos = j;
      if (list_pos) *list_pos = k;
      return 0;
    }
  }
  return -1;
}

int find_free_slot(gco_block* block, int* start, int* slot) {
  if (!block || !start || !slot) return -1;
  for (int i = *start < 0 ? 0 : *start; i < block->count && i < block->capacity; ++i) {
    const gco_slot& s = block->slots[i];
    const bool never_used = (s.id == 0 || s.id == GCO_SLOT_UNUSED) && !s.header && !s.record;
    if (s.id == GCO_SLOT_DELETED || never_used) {
      *slot = i;
      *start = i + 1;
      return 0;
    }
  }
  if (block->count >= block->capacity) {
    const int request = block->capacity / 8 > 16 ? block->capacity / 8 : 16;
    if (grow_gco_block(block, request) != 0) return -1;
  }
  *slot = block->count;
  block->count += 1;
  *start = *slot + 1;
  return 0;
}

int merge_vertices(gco_block* block, int keep, int drop, double tol) {
  if (keep == drop) return 0;
  gco::vertex* k = vertex_at(block, keep);
  gco::vertex* d = vertex_at(block, drop);
  if (!k || !d || k->solid != d->solid) return -1;
  if (topo::dist3(k->org, d->org) > tol) return -1;
  if (k->ncurves < 0 || d->ncurves < 0 || (k->ncurves > 0 && !k->edgelist) ||
      (d->ncurves > 0 && !d->edgelist))
    return -1;
  for (int i = 0; i < d->ncurves; ++i) {
    const gco::edge* e = edge_at(block, d->edgelist[i]);
    if (!e || (e->vertid[0] != drop && e->vertid[1] != drop)) return -1;
  }
  const int total = k->ncurves + d->ncurves;
  int32_t* joined = nullptr;
  if (total > 0) {
    joined = new (std::nothrow) int32_t[total];
    if (!joined) return -1;
  }
  for (int i = 0; i < d->ncurves; ++i) {
    gco::edge* e = edge_at(block, d->edgelist[i]);
    if (e->vertid[0] == drop) e->vertid[0] = keep;
    if (e->vertid[1] == drop) e->vertid[1] = keep;
  }
  for (int i = 0; i < k->ncurves; ++i) joined[i] = k->edgelist[i];
  for (int i = 0; i < d->ncurves; ++i) joined[k->ncurves + i] = d->edgelist[i];
  delete[] k->edgelist;
  k->edgelist = joined;
  k->ncurves = total;
  gco_slot* ds = gco_slot_at(block, drop);
  free_vertex(&d);
  topo::empty_freed_slot(ds);
  return 0;
}

namespace {

// Index of the face in the solid's list and its shell; false when not listed.
bool locate_solid_face(const gco::bsolid* s, int face_id, int* index, int* shell) {
  const int n = bsolid_face_count(s);
  if (n <= 0 || !s->faceid) return false;
  int k = 0;
  for (int sh = 0; sh < s->nshells; ++sh) {
    for (int j = 0; j < s->nfaces[sh]; ++j, ++k) {
      if (s->faceid[k] != face_id) continue;
      *index = k;
      *shell = sh;
      return true;
    }
  }
  return false;
}

void drop_solid_face(gco::bsolid* s, int index, int shell) {
  const int n = bsolid_face_count(s);
  for (int i = index; i + 1 < n; ++i) s->faceid[i] = s->faceid[i + 1];
  if (n > 0) s->faceid[n - 1] = 0;
  s->nfaces[shell] -= 1;
}

// An edge that goes with its last face: out of its vertices' lists (a vertex left without
// edges is emptied), then its curve and itself emptied.
void delete_lone_edge(gco_block* block, int edge_id) {
  gco::edge* e = edge_at(block, edge_id);
  if (!e) return;
  for (int k = 0; k < 2; ++k) {
    gco::vertex* v = vertex_at(block, e->vertid[k]);
    if (!v) continue;
    remove_vertex_edge(v, edge_id);
    if (v->ncurves == 0) topo::clear_entity(block, e->vertid[k]);
  }
  topo::clear_entity(block, e->curvid);
  topo::clear_entity(block, edge_id);
}

}  // namespace

namespace {

// One use of the collapsing edge in a face that stays: where it is and what becomes of it.
struct edge_use_plan {
  int face_id = -1;
  int domain = -1;
  int pos = -1;   // list position
  int pole = 0;   // 1 low pole corner, 2 high, 0 none
};

bool edge_lists(const gco::vertex* v, int edge_id) {
  for (int i = 0; i < v->ncurves; ++i)
    if (v->edgelist[i] == edge_id) return true;
  return false;
}

bool vertex_list_ok(const gco::vertex* v) {
  return v->ncurves >= 0 && (v->ncurves == 0 || v->edgelist);
}

// The face is bounded by the edge alone: one domain of the single use.
bool bounded_by_edge_alone(const gco::face* f, int edge_id) {
  return f->ndom == 1 && f->nedges && f->nedges[0] == 1 && f->edgeptr &&
         f->edgeptr[0] == edge_id;
}

// Finds the edge's use (last: the last one in list order, else the first) and applies the
// refusals of a use alone in the first domain. 0 or -1.
int plan_edge_use(const gco::face* f, int edge_id, bool last, bool seam, edge_use_plan* p) {
  if (face_edge_use_count(f) < 0 || !f->edgeptr) return -1;
  int k = 0;
  p->pos = -1;
  for (int d = 0; d < f->ndom; ++d) {
    for (int j = 0; j < f->nedges[d]; ++j, ++k) {
      if (f->edgeptr[k] != edge_id) continue;
      if (d == 0 && !seam && f->nedges[0] == 1) return -1;
      if (d == 0 && seam && f->nedges[0] == 2) return -1;
      p->domain = d;
      p->pos = k;
      if (!last) return 0;
    }
  }
  return p->pos >= 0 ? 0 : -1;
}

// Pole mark of the use: W at a pole corner of the face's surface, unless a neighbour in the
// domain is already a use without edge geometry.
int pole_mark(gco_block* block, const gco::face* f, const edge_use_plan& p, const double w[3]) {
  int has_low = 0, has_high = 0;
  double low[3], high[3];
  topo::surface_pole_corners(block, f->surfid, 0.001, &has_low, low, &has_high, high);
  int mark = 0;
  if (has_low && topo::dist3(w, low) <= 0.001)
    mark = 1;
  else if (has_high && topo::dist3(w, high) <= 0.001)
    mark = 2;
  if (!mark) return 0;
  const int s = topo::domain_start(f, p.domain);
  const int n = f->nedges[p.domain];
  const int prev = s + (p.pos - s + n - 1) % n;
  const int next = s + (p.pos - s + 1) % n;
  if ((prev != p.pos && f->edgeptr[prev] == 0) || (next != p.pos && f->edgeptr[next] == 0))
    return 0;
  return mark;
}

}  // namespace

int merge_edge_vertices(gco_block* block, int edge_id, int v_id) {
  gco::edge* e = edge_at(block, edge_id);
  if (!e || e->nface > 2 || e->nface < 0) return -1;
  const bool seam = e->nface == 2 && e->faceid[0] == e->faceid[1];

  // Every refusal is found before anything changes, the faces bounded by the edge alone
  // included.
  std::vector<int> lone_faces, kept_faces;
  for (int j = 0; j < e->nface; ++j) {
    const int fid = e->faceid[j];
    const gco::face* f = face_at(block, fid);
    if (!f) return -1;
    if (!seam && bounded_by_edge_alone(f, edge_id)) {
      const gco::bsolid* s = solid_at(block, f->solid);
      int index = 0, shell = 0;
      if (!s || !locate_solid_face(s, fid, &index, &shell)) return -1;
      lone_faces.push_back(fid);
    } else {
      kept_faces.push_back(fid);
    }
  }
  const bool edge_goes_with_faces = kept_faces.empty() && !lone_faces.empty();

  std::vector<edge_use_plan> plans;
  int w_id = -1;
  int32_t* list = nullptr;
  int list_count = 0;
  if (!edge_goes_with_faces) {
    for (size_t j = 0; j < kept_faces.size(); ++j) {
      edge_use_plan p;
      p.face_id = kept_faces[j];
      if (plan_edge_use(face_at(block, p.face_id), edge_id, j == 0, seam, &p) != 0) return -1;
      plans.push_back(p);
    }
    if (e->vertid[0] == v_id)
      w_id = e->vertid[1];
    else if (e->vertid[1] == v_id)
      w_id = e->vertid[0];
    else
      return -1;
    const gco::vertex* v = vertex_at(block, v_id);
    const gco::vertex* w = vertex_at(block, w_id);
    if (!v || !w || !vertex_list_ok(v) || !vertex_list_ok(w)) return -1;
    if (!edge_lists(v, edge_id) || !edge_lists(w, edge_id)) return -1;
    for (int i = 0; i < v->ncurves; ++i) {
      const gco::edge* o = edge_at(block, v->edgelist[i]);
      if (!o || (o->vertid[0] != v_id && o->vertid[1] != v_id)) return -1;
    }
    if (w_id != v_id) {
      for (int i = 0; i < w->ncurves; ++i)
        if (!edge_at(block, w->edgelist[i])) return -1;
    }
    for (edge_use_plan& p : plans) p.pole = pole_mark(block, face_at(block, p.face_id), p, w->org);
    if (w_id != v_id) {
      // W's entries other than the edge, then V's: made now, so running out of memory
      // refuses with nothing changed.
      list_count = 0;
      for (int i = 0; i < w->ncurves; ++i) list_count += w->edgelist[i] != edge_id;
      for (int i = 0; i < v->ncurves; ++i) list_count += v->edgelist[i] != edge_id;
      if (list_count > 0) {
        list = new (std::nothrow) int32_t[list_count];
        if (!list) return -1;
        int k = 0;
        for (int i = 0; i < w->ncurves; ++i)
          if (w->edgelist[i] != edge_id) list[k++] = w->edgelist[i];
        for (int i = 0; i < v->ncurves; ++i)
          if (v->edgelist[i] != edge_id) list[k++] = v->edgelist[i];
      }
    }
  }

  for (int fid : lone_faces) {
    const int solid_id = face_at(block, fid)->solid;
    if (delete_face_from_solid(block, fid) != 0) return -1;
    const gco::bsolid* s = solid_at(block, solid_id);
    if (s && s->nshells == 1 && s->nfaces && s->nfaces[0] == 0)
      topo::clear_entity(block, solid_id);
  }
  e = edge_at(block, edge_id);
  if (!e) {
    delete[] list;
    return 0;
  }

  // A seam's two uses lie in one face, the first plan's after the second's: editing in plan
  // order keeps the second position valid.
  for (const edge_use_plan& p : plans) {
    gco::face* f = face_at(block, p.face_id);
    if (!p.pole) {
      topo::remove_use(f, p.domain, p.pos, 1);
    } else if (f->nedges[p.domain] > 1) {
      topo::make_pole_use(f, p.domain, p.pos);
    } else {
      f->edgeptr[p.pos] = -w_id;
    }
  }

  gco::vertex* v = vertex_at(block, v_id);
  if (v_id == w_id) {
    remove_vertex_edge(v, edge_id);
  } else {
    gco::vertex* w = vertex_at(block, w_id);
    for (int i = 0; i < v->ncurves; ++i) {
      if (v->edgelist[i] == edge_id) continue;
      gco::edge* o = edge_at(block, v->edgelist[i]);
      if (o->vertid[0] == v_id) o->vertid[0] = w_id;
      if (o->vertid[1] == v_id) o->vertid[1] = w_id;
    }
    delete[] w->edgelist;
    w->edgelist = list;
    w->ncurves = list_count;
    gco_slot* vs = gco_slot_at(block, v_id);
    free_vertex(&v);
    topo::empty_freed_slot(vs);
  }

  topo::clear_entity(block, e->curvid);
  gco_slot* es = gco_slot_at(block, edge_id);
  free_edge(&e);
  topo::empty_freed_slot(es);
  return 0;
}

int remove_face_domain(int domain, gco::face* f) {
  if (!f || domain < 0 || domain >= f->ndom || face_edge_use_count(f) < 0) {
    progress_error("Error - face domain removal is required for a non");
    progress_error("existing face domain\n");
    return -3;
  }
  const int n_all = face_edge_use_count(f);
  const int s = topo::domain_start(f, domain);
  const int n = f->nedges[domain];
  for (int i = s; i < s + n; ++i)
    if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
  for (int i = s; i + n < n_all; ++i) {
    f->edgeptr[i] = f->edgeptr[i + n];
    f->direction[i] = f->direction[i + n];
    f->edgecurve[i] = f->edgecurve[i + n];
  }
  // The tail keeps no pointer that a later use still owns.
  for (int i = n_all - n; i < n_all; ++i) {
    f->edgeptr[i] = 0;
    f->direction[i] = 1;
    f->edgecurve[i] = nullptr;
  }
  for (int j = domain; j + 1 < f->ndom; ++j) f->nedges[j] = f->nedges[j + 1];
  f->ndom -= 1;
  f->nedges[f->ndom] = 0;
  return 0;
}


int delete_face_from_solid(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  const int solid_id = f->solid;
  gco::bsolid* s = solid_at(block, solid_id);
  int index = -1, shell = -1;
  if (!s || !locate_solid_face(s, face_id, &index, &shell)) return -2;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n && f->edgeptr; ++i) {
    const int u = f->edgeptr[i];
    if (u > 0) {
      gco::edge* e = edge_at(block, u);
      if (!e) continue;
      if (e->nface == 2) {
        if (e->faceid[0] == face_id) e->faceid[0] = e->faceid[1];
        e->faceid[1] = -1;
        e->nface = 1;
      } else if (e->faceid[0] == face_id) {
        delete_lone_edge(block, u);
      }
    } else if (u < 0) {
      if (vertex_at(block, lone_vertex_id(u))) topo::clear_entity(block, lone_vertex_id(u));
    }
  }
  drop_solid_face(s, index, shell);
  s->complet = 1;
  gco_slot* ss = gco_slot_at(block, solid_id);
  if (ss->header) ss->header->type = GCO_OSOLID;
  topo::clear_entity(block, f->surfid);
  topo::clear_entity(block, face_id);
  return 0;
}

int remove_vertex_edge(gco::vertex* v, int edge_id) {
  if (!v || !v->edgelist || v->ncurves <= 0) return 0;
  int kept = 0;
  for (int i = 0; i < v->ncurves; ++i)
    if (v->edgelist[i] != edge_id) v->edgelist[kept++] = v->edgelist[i];
  v->ncurves = kept;
  return 0;
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The unwrap rule of a closed range [c0, c1] of length r.
void unwrap(double* start, double* end, double c0, double c1, double r) {
  if ((*start - c0) * ((c1 - 0.1 * r) - *start) >= 0.0)
    *end += r;
  else if (c0 > *start)
    *end += r;
  else
    *start -= r;
}

// A closed edge covers its whole curve, in the curve's direction: [c0, c1] are the curve's
// own extents (a pcurve's trim as it stands; a string's segments, on the parameter its
// vertices project to). Only a full arc or ellipse, whose angles are periodic, starts at
// its vertex; every other curve keeps to [c0, c1], since pcurve and string parameters past
// their ends do not lie on the curve (and a vertex projected to either end of a nearly
// closed curve would give an empty range).
void closed_edge_range(gco_block* block, gco_slot* cs, const gco::edge* e, double c0, double c1,
                       double range[2]) {
  range[0] = c0;
  range[1] = c1;
  const int type = topo::slot_type(cs);
  if (type == GCO_STRING) {
    const auto* str = static_cast<const gco::string*>(cs->record);
    if (str->nsections > 0 && str->sections && str->sections[0].npoints >= 2)
      range[1] = str->sections[0].npoints - 1;
    return;
  }
  if (type != GCO_CONIC) return;
  int closed = 0;
  double cr[2] = {0.0, 0.0};
  check_conic_closed(static_cast<const gco::conic*>(cs->record), &closed, cr);
  const gco::vertex* v = vertex_at(block, e->vertid[0]);
  double foot[3], t = 0.0, dist = 0.0;
  if (!closed || !v || project_point_to_curve(block, e->curvid, v->org, foot, &t, &dist) != 0) return;
  const double r = c1 - c0;
  if (t > c1 - 1e-9 * std::fmax(1.0, std::fabs(r))) t -= r;  // at the end: start the turn at c0
  range[0] = t;
  range[1] = t + r;
}

int edge_param_range(gco_block* block, const gco::edge* e, double range[2]) {
  const int cid = e->curvid;
  gco_slot* cs = gco_slot_at(block, cid);
  if (!cs || !cs->record) return -1;
  double start = 0.0, end = 0.0;
  if (get_curve_extents(block, cid, &start, &end) != 0) return -1;
  const double r = end - start;
  double foot[3], t = 0.0, dist = 0.0;
  const gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  const gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  if (v0 && project_point_to_curve(block, cid, v0->org, foot, &t, &dist) == 0) start = t;
  if (v1 && project_point_to_curve(block, cid, v1->org, foot, &t, &dist) == 0) end = t;
  range[0] = start;
  range[1] = end;
  int closed = 0;
  double cr[2] = {0.0, 0.0};
  if (start > end - 1e-9) {
    if (check_curve_closed(cs, &closed, cr) == 0 && closed) {
      unwrap(&start, &end, cr[0], cr[1], r);
      range[0] = start;
      range[1] = end;
      return 0;
    }
    const int type = topo::slot_type(cs);
    const auto* c = type == GCO_CONIC ? static_cast<const gco::conic*>(cs->record) : nullptr;
    if (c && (c->type == 'a' || c->type == 'e')) {
      unwrap(&start, &end, c->start_angle, c->end_angle, kTwoPi);
      range[0] = start;
      range[1] = end;
    }
  }
  return 0;
}

}  // namespace

int get_edge_param_range(gco_block* block, int edge_id, double range[2]) {
  const gco::edge* e = edge_at(block, edge_id);
  if (!e || !range) return -1;
  gco_slot* cs = gco_slot_at(block, e->curvid);
  if (!cs || !cs->record) return -1;
  if (e->vertid[0] == e->vertid[1]) {
    double c0 = 0.0, c1 = 0.0;
    if (get_curve_extents(block, e->curvid, &c0, &c1) != 0) return -1;
    closed_edge_range(block, cs, e, c0, c1, range);
    return 0;
  }
  gco::pcurve* pc = nullptr;
  if (topo::slot_type(cs) == GCO_PCURVE) pc = static_cast<gco::pcurve*>(cs->record);
  int16_t trim = 0;
  double ext[2] = {0.0, 0.0};
  if (pc) {
    trim = pc->trim_flag;
    ext[0] = pc->extents[0];
    ext[1] = pc->extents[1];
    pc->trim_flag = 0;
  }
  const int rc = edge_param_range(block, e, range);
  if (pc) {
    pc->trim_flag = trim;
    pc->extents[0] = ext[0];
    pc->extents[1] = ext[1];
  }
  return rc;
}

void copy_vec3(const double src[3], double dst[3]) {
  for (int i = 0; i < 3; ++i) dst[i] = src[i];
}
