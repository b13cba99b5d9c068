/*
 * Splits the faces and edges of one solid at C0 knots, working in a renumbered copy. prepare_brep
 * first scans the solid, converting some surfaces in place and adding up a slot estimate, and
 * stops there when the estimate is zero. Otherwise it copies the entities under new ids, splits
 * degenerate edges and faces, extends curves at the vertices and divides edge curves, in that
 * order, since each stage works on what the one before left. The copy is allocated once, and a
 * capacity that changes during a stage ends the call. The counting and conversion functions feed
 * the scan, the extension functions the later stages.
 */
#include "brep/prep/prepare_brep.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brep/check/face_split_points.h"
#include "brep/check/pole_seam_split.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/seam_split.h"
#include "brep/prep/closed_face_fit.h"
#include "brep/prep/edge_c0_division.h"
#include "brep/prep/edge_vertex_tol.h"
#include "brep/prep/face_c0_split.h"
#include "brep/prep/surface_dumps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_trim.h"

// prepare_brep calls the split through this global, so a replacement stays in force for later
// calls until the pointer is set back.
prepare_face_split_fn prepare_brep_face_split = split_psurface_face_at_c0;

namespace {


// Interior distinct knots (stored convention) whose multiplicity equals the degree.
int c0_knot_count(const double* knots, int n, int degree) {
  // Both end knots are left out by the loop bounds below, so a curve with fewer than three
  // distinct knots gives 0. For degree 3 and knots 0,0,0,1,1,1,2,2,2 the distinct values are 0, 1,
  // 2 and the knot at 1 has multiplicity 3, which gives 1.
  if (!knots || n <= 0 || degree < 1) return 0;
  int count = 0;
  double* v = nullptr;
  int* m = nullptr;
  unique_knots(knots, n, &count, &v, &m);
  int c0 = 0;
  for (int i = 1; i + 1 < count; ++i)
    if (m[i] == degree) ++c0;
  delete[] v;
  delete[] m;
  return c0;
}

// Reads the degree without a null check, so callers must have tested the pcurve first.
int pcurve_c0_knots(const gco::pcurve* pc) {
  stored_knots k;
  pcurve_stored_knots(pc, &k);
  return c0_knot_count(k.values, k.count, pc->degree);
}

// The result is still owned by the generator and dies with it. Null stands for a missing generator
// as well as for one of another curve type.
gco::pcurve* generator_pcurve(const gco::generator* g) {
  return g && g->curve_type == GCO_PCURVE ? static_cast<gco::pcurve*>(g->curve) : nullptr;
}

// Used by the slot estimate and by the degenerate-edge step alike. The two tests have to stay the
// same, or edges get split for which no room was reserved.
bool conic_srev(gco_block* block, int surf) {
  auto* s = gco_record_by_rec_type<gco::srevolution>(block, surf, GCO_SREVOLUTION);
  return s && s->curve && s->curve->curve_type == GCO_CONIC;
}

// Records a failure in the run status without ending the work. The scan uses it for a surface that
// could not be converted or fitted, and then goes on to the next face.
void set_write_error() { run_status.write_status = 1; }

}  // namespace

void track_id_range(int* lo, int* hi, int id) {
  if (id < *lo) *lo = id;
  if (id > *hi) *hi = id;
}

// Closure is looked at only when at least one direction has no C0 knot, but then it counts for
// both directions. With two C0 knots in u, none in v and a surface closed in v only, the counts go
// from 3 and 1 to 3 and 2.
int count_psurface_c0_pieces(gco::psurface* s, int* n_u, int* n_v) {
  *n_u = 1, *n_v = 1;
  if (!s) return 0;
  if (s->kind == 'n') {
    *n_u = 1 + c0_knot_count(s->uknots, s->ncols + s->degree_u - 1, s->degree_u);
    *n_v = 1 + c0_knot_count(s->vknots, s->nrows + s->degree_v - 1, s->degree_v);
  }
  if (*n_u == 1 || *n_v == 1) {
    int uc = 0, vc = 0;
    double box[4];
    psurface_closed(s, &uc, &vc, box);
    *n_u += uc ? 1 : 0;
    *n_v += vc ? 1 : 0;
  }
  return 0;
}

// A closed curve counts one piece more because it is divided even without a C0 knot. A closed
// curve with one C0 knot gives 1 + 1 + 1 = 3.
int count_pcurve_c0_pieces(gco::pcurve* pc, int* n) {
  *n = 1;
  if (!pc) return 0;
  *n = 1 + pcurve_c0_knots(pc);
  int closed = 0;
  double range[2];
  check_pcurve_closed(pc, &closed, range);
  if (closed) ++*n;
  return 0;
}

int convert_tcyl_face_at_c0(gco_block* block, int face_id, int* n_u, int* n_v) {
  *n_u = 0, *n_v = 0;
  auto* f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE);
  auto* t = f ? gco_record_by_rec_type<gco::tcylinder>(block, f->surfid, GCO_TCYLINDER) : nullptr;
  if (!t) return -1;
  gco::pcurve* g = generator_pcurve(t->curve);
  // On this path the counts stay 0, so the caller adds no face-split room for the surface,
  // whatever the fit does.
  if (!g || pcurve_c0_knots(g) == 0) return fit_closed_face_surface(block, face_id);
  gco::psurface* ps = nullptr;
  // A conversion that fails leaves the tcylinder in its slot and the counts at 0, and the result
  // is still 0.
  if (tcyl_to_psurface(t, &ps) == 0 && ps) {
    gco_slot* slot = gco_slot_at(block, f->surfid);
    // The psurface takes over the same slot, so surface ids held by faces stay valid. The header
    // type has to change with the record, because the type is stored in both. The old record is
    // freed only after the slot has let go of it, and the generator pcurve goes out of use with
    // it.
    slot->record = ps;
    if (slot->header) slot->header->type = GCO_PSURFACE;
    free_tcylinder(&t);
    count_psurface_c0_pieces(ps, n_u, n_v);
  }
  return 0;
}

int convert_srev_face_at_c0(gco_block* block, int face_id, int* n_u, int* n_v) {
  *n_u = 0, *n_v = 0;
  auto* f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE);
  auto* s = f ? gco_record_by_rec_type<gco::srevolution>(block, f->surfid, GCO_SREVOLUTION) : nullptr;
  if (!s) return -1;
  gco::pcurve* g = generator_pcurve(s->curve);
  // A surface without a C0 generator knot is left as it is and counts as success.
  if (!g || pcurve_c0_knots(g) == 0) return 0;
  gco::psurface* ps = nullptr;
  if (srev_to_psurface(s, &ps) == 0 && ps) {
    gco_slot* slot = gco_slot_at(block, f->surfid);
    // As for the tabulated cylinder, the slot id is kept and header and record change together.
    // The caller learns of the change by reading the record type again.
    slot->record = ps;
    if (slot->header) slot->header->type = GCO_PSURFACE;
    free_srevolution(&s);
  }
  return 0;
}

// Measures the surface range and the face's uv box once, then treats u and v in turn with at most
// one trim each. A closed direction is passed over. If the trim in v fails, a trim already made in
// u stays.
int extend_face_surface_range(gco_block* block, int face_id) {
  auto* f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  const int surf = f->surfid;
  int cu = 0, cv = 0, uc = 0, vc = 0;
  double range_box[4], box[4], fb[4];
  // Only the two codes are used from this call. As the tests below read them, 1 blocks widening at
  // the low end, 2 at the high end and 3 at both.
  get_surface_range(block, surf, &cu, &cv, range_box);
  if (check_surface_closed(block, surf, &uc, &vc, box) != 0) return -1;
  if (get_face_uv_box(f, fb) != 0) return -1;
  int result = 0;
  // dir 0 u, 1 v: box lo at dir, hi at dir + 2.
  for (int dir = 0; dir < 2; ++dir) {
    if (dir == 0 ? uc : vc) continue;
    const int code = dir == 0 ? cu : cv;
    const double lo = box[dir], hi = box[dir + 2], flo = fb[dir], fhi = fb[dir + 2];
    // The face counts as reaching an end when it comes within t of it or lies beyond it. With a
    // surface from 0 to 10 in u and a face from 0 to 4, t is 1e-7 and g is 2e-4. The low end moves
    // to -2e-4, while the high end stays at 10 because the face stops at 4.
    const double t = (dir == 0 ? 1e-8 : 2e-7) * (hi - lo), g = 5e-5 * (fhi - flo);
    double low = lo;
    if (code != 1 && code != 3 && flo < lo + t) low = flo - g;
    int r = 0;
    bool trimmed = false;
    // When the high end moves, low already holds the new or the old low end, so one trim sets
    // both. The other branch is for a face that reaches the low end alone.
    if (code != 2 && code != 3 && fhi > hi - t) {
      r = dir == 0 ? trim_surface_u(block, surf, low, fhi + g) : trim_surface_v(block, surf, low, fhi + g);
      trimmed = true;
    } else if (low != lo) {
      r = dir == 0 ? trim_surface_u(block, surf, low, hi) : trim_surface_v(block, surf, low, hi);
      trimmed = true;
    }
    if (r != 0) return -1;
    if (trimmed) result = 1;
  }
  return result;
}

// Compares the end speed with the change that the end curvature brings over the added parameter
// length. Curves of degree below 3 or with fewer than three points pass untested, as does an x
// inside the range. An empty range gives -1.
int check_pcurve_extension(gco::pcurve* pc, double x) {
  if (!pc || !pc->points) return 0;
  const int k = pc->degree, n = pc->npoints;
  if (k < 3 || n < 3) return 0;
  double s = 0, e = 0;
  get_pcurve_extents(pc, &s, &e);
  if (!(e > s)) return -1;
  const double* P = pc->points;
  // i0 is the end point, i1 and i2 its neighbours inwards, so d1 points out of the curve and d2 is
  // the second difference. If d2 does not oppose d1, the extension cannot slow down and is
  // accepted. Only the first three of each point's four doubles are read.
  auto test = [&](int i0, int i1, int i2, double over) {
    double d1[3], d2[3];
    for (int c = 0; c < 3; ++c) {
      d1[c] = P[4 * i0 + c] - P[4 * i1 + c];
      d2[c] = P[4 * i0 + c] - 2 * P[4 * i1 + c] + P[4 * i2 + c];
    }
    if (d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2] >= 0) return 0;
    const double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    const double l2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    // Example with degree 3, range length 1, l1 = 1 and l2 = 2: an extension of 0.1 gives 1.2
    // against 2.85 and passes, while one of 0.3 gives 3.6 and is refused.
    return l2 * k * (k - 1) * over / (e - s) > 0.95 * k * l1 ? -1 : 0;
  };
  if (x < s) return test(0, 1, 2, s - x);
  if (x > e) return test(n - 1, n - 2, n - 3, x - e);
  return 0;
}

// Projects the vertex onto each of its edge curves and acts where the foot parameter lies outside
// the curve's range. An edge whose projection or extents fail is passed over, so it does not stop
// the others.
int extend_vertex_edge_curves(gco_block* block, int vertex_id) {
  auto* v = gco_record_by_rec_type<gco::vertex>(block, vertex_id, GCO_VERTEX);
  if (!v) return 0;
  int result = 0;
  for (int i = 0; i < v->ncurves && v->edgelist; ++i) {
    const int eid = v->edgelist[i];
    // In the prepared block, a negative entry is an edge that was not copied with the solid.
    if (eid < 0) continue;
    auto* e = gco_record_by_rec_type<gco::edge>(block, eid, GCO_EDGE);
    if (!e) continue;
    double foot[3], t = 0, dist = 0, s = 0, end = 0;
    if (project_point_to_curve(block, e->curvid, v->org, foot, &t, &dist) != 0) continue;
    if (get_curve_extents(block, e->curvid, &s, &end) != 0) continue;
    auto* pc = gco_record_by_rec_type<gco::pcurve>(block, e->curvid, GCO_PCURVE);
    if (e->vertid[0] == vertex_id && s > t) {
      // Mirrors the old end about the foot, so the vertex ends up well inside the range. With s =
      // 0 and t = -0.01 the curve is re-trimmed to start at -0.02.
      const double t2 = 2 * t - s;
      if (pc && check_pcurve_extension(pc, t2) != 0)
        result = set_pcurve_end_point(pc, 0, v->org);
      else
        result = set_curve_trim(block, e->curvid, t2, end);
    } else if (e->vertid[1] == vertex_id && t > end) {
      // The same mirroring at the far end: end = 1 and t = 1.01 give 1.02. If that would turn the
      // curve back, the end control point is moved to the vertex and the range is not extended.
      const double t2 = 2 * t - end;
      if (pc && check_pcurve_extension(pc, t2) != 0)
        result = set_pcurve_end_point(pc, 1, v->org);
      else
        result = set_curve_trim(block, e->curvid, s, t2);
    }
  }
  return result;
}

namespace {

// Frees every slot below count and the array.
void free_prepared(gco_block* pb) {
  // Null slots mean the block was freed already or never allocated, and the pointer is cleared at
  // the end so that a second call does nothing.
  if (!pb->slots) return;
  for (int i = 0; i < pb->count && i < pb->capacity; ++i)
    if (pb->slots[i].header || pb->slots[i].record || pb->slots[i].attrs || pb->slots[i].rels)
      delete_gco_entity(pb->slots, i);
  delete[] pb->slots;
  pb->slots = nullptr;
  pb->count = pb->capacity = 0;
}

// Face ids of the solid shell by shell.
struct shell_faces {
  std::vector<std::vector<int>> shells;
};

// faceid is one flat list for all shells, and at carries the start of each shell's run. With
// nfaces 2 and 3, the first shell takes places 0 and 1, the second places 2 to 4.
bool read_shells(const gco::bsolid* b, shell_faces* out) {
  if (!b || bsolid_face_count(b) < 0) return false;
  for (int s = 0, at = 0; s < b->nshells; at += b->nfaces[s], ++s)
    out->shells.emplace_back(b->faceid + at, b->faceid + at + b->nfaces[s]);
  return true;
}

}  // namespace

// Failures after the copy is allocated go through fail, apart from a failed edge-curve division,
// which sets result and goes on to step 12. Less serious failures only set the write status.
int prepare_brep(gco_block* block, int solid_id, int* changed, gco_slot** prepared, int* count,
                 int* capacity) {
  *changed = 0;
  // Kept because count is overwritten on the way and has to be put back whenever no block is
  // handed over.
  const int entry_count = *count;
  gco_slot* ss = gco_slot_at(block, solid_id);
  // The header decides between solid and open solid, as both must hold a bsolid record. Without a
  // header, the record's own type is used.
  const int stype = ss && ss->header ? ss->header->type : gco_record_rec_type(block, solid_id);
  auto* solid = gco_record_by_rec_type<gco::bsolid>(block, solid_id, GCO_BSOLID);
  shell_faces sf;
  if (!solid || (stype != GCO_BSOLID && stype != GCO_OSOLID) || !read_shells(solid, &sf)) {
    progress_error("Error in prepare brep - unsupported type %d\n", stype);
    return -1;
  }
  // 1. Scan and estimate, on the caller's block.
  int lo = solid_id, hi = solid_id;
  // Estimate of the extra slots. It is 64 bits wide because the products below can outgrow an int
  // on large faces.
  long long E = 0;
  int p = 0;
  auto bad_type = [&](int id) {
    progress_error("Error in prepare brep - unsupported type %d\n", gco_record_rec_type(block, id));
    return -1;
  };
  for (const auto& shell : sf.shells)
    for (int face_id : shell) {
      gco_slot* fs = gco_slot_at(block, face_id);
      auto* f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE);
      // A negative slot id or an inconsistent loop count stops the call here, before the loops
      // below index edgeptr.
      if (!fs || fs->id < 0 || !f || face_edge_use_count(f) < 0) {
        progress_error("Error: brep face[%d] (%d) is invalid\n", p, face_id);
        return -1;
      }
      ++p;
      if (!gco_slot_at(block, f->surfid)) return bad_type(f->surfid);
      track_id_range(&lo, &hi, face_id);
      track_id_range(&lo, &hi, f->surfid);
      int nu = 0, nv = 0, m = 0;
      const int st = gco_record_rec_type(block, f->surfid);
      if (st == GCO_PSURFACE) {
        count_psurface_c0_pieces(gco_record_by_rec_type<gco::psurface>(block, f->surfid, GCO_PSURFACE), &nu, &nv);
        m = std::max(nu, nv);
      } else if (st == GCO_TCYLINDER || st == GCO_SREVOLUTION) {
        const int r = st == GCO_TCYLINDER ? convert_tcyl_face_at_c0(block, face_id, &nu, &nv)
                                          : convert_srev_face_at_c0(block, face_id, &nu, &nv);
        // An unconverted surface is not fatal: the face stays in the solid with m at 0, and the
        // scan goes on.
        if (r != 0) set_write_error();
        else m = std::max(nu, nv);
      } else {
        progress_debug("INFO : Surface %d is type %d\n", f->surfid, st);
        if (fit_closed_face_surface(block, face_id) != 0) set_write_error();
      }
      f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE);
      // Read again because the conversion above may have turned the surface into a psurface. The
      // three kinds are those whose edges step 7 splits at degenerate points. Each such face adds
      // 6, so a solid that has one is always copied.
      const int now = gco_record_rec_type(block, f->surfid);
      if (now == GCO_PSURFACE || now == GCO_SPHERE || conic_srev(block, f->surfid)) E += 6;
      int uses = 0;
      for (int k = 0, at = 0; k < f->ndom; at += f->nedges[k], ++k) {
        for (int i = at; i < at + f->nedges[k]; ++i) {
          const int e = f->edgeptr[i];
          ++uses;
          // A positive use is an edge and a negative one stands for a lone vertex. Zero is neither
          // and is passed over.
          if (e > 0) {
            auto* ed = gco_record_by_rec_type<gco::edge>(block, e, GCO_EDGE);
            if (!ed) return bad_type(e);
            // Checks the slots before their ids widen the range. Steps 3 and 5 read these entities
            // without testing them again.
            for (int id : {ed->curvid, ed->vertid[0], ed->vertid[1]})
              if (!gco_slot_at(block, id)) return bad_type(id);
            track_id_range(&lo, &hi, e);
            track_id_range(&lo, &hi, ed->curvid);
            track_id_range(&lo, &hi, ed->vertid[0]);
            track_id_range(&lo, &hi, ed->vertid[1]);
            if (auto* pc = gco_record_by_rec_type<gco::pcurve>(block, ed->curvid, GCO_PCURVE)) {
              int kk = 1;
              count_pcurve_c0_pieces(pc, &kk);
              // Three slots per piece, counted for each use, so an edge shared by two faces counts
              // twice. An open curve with two C0 knots has kk = 3 and adds 9.
              if (kk > 1) E += 3LL * kk;
            }
          } else if (e < 0) {
            if (!gco_slot_at(block, lone_vertex_id(e))) return bad_type(lone_vertex_id(e));
            track_id_range(&lo, &hi, lone_vertex_id(e));
          }
        }
        // With nu = 2, nv = 1 and four edge uses, m is 2 and the face adds 3*4*2 + 5*3*2 = 54.
        // Counts of 0, from an unconverted surface, add nothing.
        if (nu * nv > 1) E += 3LL * uses * m + 5LL * (nu + 1) * (nv + 1);
      }
    }
  // 2. Nothing to split.
  if (E == 0) return 0;
  // 3. Renumber.
  std::vector<int> map;
  try {
    // One entry per id between the lowest and the highest used, so the size follows the spread of
    // the ids and not the size of the solid.
    map.assign((size_t)(hi - lo + 1), 0);
  } catch (const std::bad_alloc&) {
    progress_error("Error in prepare brep - insufficient memory to perform split\n");
    set_write_error();
    return -1;
  }
  auto mark = [&](int id) {
    // The solid stays unmarked because it gets slot 0, outside the running numbers.
    if (id >= lo && id <= hi && id != solid_id) map[id - lo] = 1;
  };
  for (const auto& shell : sf.shells)
    for (int face_id : shell) {
      auto* f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE);
      mark(face_id);
      mark(f->surfid);
      const int n = face_edge_use_count(f);
      for (int i = 0; i < n; ++i) {
        const int e = f->edgeptr[i];
        if (e > 0) {
          auto* ed = gco_record_by_rec_type<gco::edge>(block, e, GCO_EDGE);
          mark(e);
          mark(ed->curvid);
          mark(ed->vertid[0]);
          mark(ed->vertid[1]);
        } else if (e < 0) {
          mark(lone_vertex_id(e));
        }
      }
    }
  int marked = 0;
  // Marks become new ids from 1 upwards in old-id order, and gaps become -1. With ids 10, 12 and
  // 13 marked, the map reads 1, -1, 2, 3.
  for (int& m : map) m = m ? ++marked : -1;
  map[solid_id - lo] = 0;
  // Gives -1 for an entity outside the solid, such as an edge of another body in a vertex's list.
  auto remap = [&](int id) { return id >= lo && id <= hi ? map[id - lo] : -1; };
  const int N = 1 + marked;
  // 4. Allocate once.
  const long long X = std::min(2 * E, 1000000LL);
  gco_block pb;
  // The room for splits is twice the estimate, capped at a million slots. An estimate of 60 gives
  // 120 spare slots behind the N copied ones.
  pb.slots = new (std::nothrow) gco_slot[(size_t)(N + X)];
  if (!pb.slots) {
    progress_error("Error in prepare brep - insufficient memory to perform split\n");
    set_write_error();
    return -1;
  }
  pb.capacity = (int)(N + X);
  *capacity = pb.capacity;
  for (int i = 0; i < pb.capacity; ++i) pb.slots[i].id = 0, pb.slots[i].second_id = 0;
  pb.count = N;
  // The later steps compare the block's capacity with this value after calls that can add slots. A
  // difference means the block outgrew its allocation, and the call ends.
  const int cap = pb.capacity;
  // Frees the whole copy and restores count and changed, so the caller finds no half-prepared
  // block. Temporary blocks have to be freed before it is called.
  auto fail = [&]() {
    free_prepared(&pb);
    *changed = 0;
    *count = entry_count;
    return -1;
  };
  auto out_of_room = [&]() {
    progress_error("Error in prepare brep - split needs more than %d slots\n", cap);
    return fail();
  };
  // 5. Copy in increasing old-id order.
  for (int old = lo; old <= hi; ++old) {
    const int nid = remap(old);
    // Skips unmarked ids and the solid, which is built separately in step 6 once its faces have
    // been copied.
    if (nid < 1) continue;
    gco_slot& src = block->slots[old];
    gco_slot& dst = pb.slots[nid];
    const int type = gco_record_rec_type(block, old);
    dst.id = src.id;
    dst.header = src.header ? copy_entity_header(&src.header) : nullptr;
    switch (type) {
      case GCO_CONIC: case GCO_STRING: case GCO_PCURVE: case GCO_PSURFACE: case GCO_TCYLINDER:
      case GCO_SREVOLUTION: case GCO_RSURFACE: case GCO_PLANE: case GCO_CYLINDER: case GCO_CONE:
      case GCO_SPHERE: case GCO_TORUS: {
        // The geometry is copied into a one-slot array, from which only the record is taken over.
        // The copy's header, attributes and relations are freed, as dst already has its own
        // header. Clearing the record leaves dst as its only owner.
        gco_slot tmp[1];
        if (copy_gco_data(block->slots, old, tmp, 0) != 0) return fail();
        dst.record = tmp[0].record;
        tmp[0].record = nullptr;
        if (tmp[0].header) free_entity_header(&tmp[0].header);
        if (tmp[0].attrs) free_attributes(&tmp[0].attrs);
        if (tmp[0].rels) free_relations(&tmp[0].rels);
        break;
      }
      case GCO_VERTEX: {
        auto* v = static_cast<gco::vertex*>(src.record);
        std::vector<int32_t> list(v->edgelist ? v->edgelist : nullptr,
                                  v->edgelist ? v->edgelist + v->ncurves : nullptr);
        for (int32_t& e : list) e = remap(e);
        dst.record = create_vertex(2300, v->org, 0, v->ncurves, list.data());
        // A null record is accepted for a vertex without curves, and is a failure for any other.
        if (!dst.record && v->ncurves > 0) return fail();
        break;
      }
      case GCO_EDGE: {
        auto* e = static_cast<gco::edge*>(src.record);
        int32_t faces[2] = {e->faceid[0], e->faceid[1]}, verts[2];
        // Entries at or beyond nface are left as they are. A neighbouring face outside the solid
        // becomes -1.
        for (int k = 0; k < e->nface && k < 2; ++k) faces[k] = remap(faces[k]);
        for (int k = 0; k < 2; ++k) verts[k] = remap(e->vertid[k]);
        dst.record = create_edge(2200, remap(e->curvid), e->nface, faces, verts);
        if (!dst.record) return fail();
        break;
      }
      case GCO_FACE: {
        auto* f = static_cast<gco::face*>(src.record);
        if (src.attrs) dst.attrs = copy_attributes(&src.attrs);
        gco::face* nf = copy_face(&f);
        if (!nf) return fail();
        nf->solid = 0;
        nf->surfid = remap(nf->surfid);
        const int n = face_edge_use_count(nf);
        for (int i = 0; i < n; ++i) {
          const int e = nf->edgeptr[i];
          // A lone vertex keeps its negative form under the new number: if its new id is 7, the
          // use becomes -7.
          nf->edgeptr[i] = e > 0 ? remap(e) : (e < 0 ? -remap(lone_vertex_id(e)) : 0);
        }
        dst.record = nf;
        break;
      }
      default:
        progress_error("Error in prepare brep - unsupported type %d\n", type);
        return fail();
    }
  }
  // 6. Slot 0: the solid.
  {
    // The faces are listed in the old shell order, which is why the old nfaces can be used
    // unchanged.
    std::vector<int32_t> ids;
    for (const auto& shell : sf.shells)
      for (int face_id : shell) ids.push_back(remap(face_id));
    pb.slots[0].id = ss->id;
    pb.slots[0].header = ss->header ? copy_entity_header(&ss->header) : nullptr;
    pb.slots[0].record = create_bsolid(2400, solid->complet, solid->nshells, solid->nfaces, ids.data());
    if (!pb.slots[0].record) return fail();
  }
  shell_faces nsf;
  read_shells(static_cast<gco::bsolid*>(pb.slots[0].record), &nsf);
  // 7. Degenerate edges and edge data.
  for (const auto& shell : nsf.shells)
    for (int face_id : shell) {
      auto* f = gco_record_by_rec_type<gco::face>(&pb, face_id, GCO_FACE);
      const int st = gco_record_rec_type(&pb, f->surfid);
      // Has to come before the edge data below, which are made for the uses that exist after the
      // split. If they cannot be generated, the simple form takes their place.
      if (st == GCO_PSURFACE || st == GCO_SPHERE || conic_srev(&pb, f->surfid)) {
        split_edges_at_degenerate(face_id, &pb);
        if (pb.capacity != cap) return out_of_room();
      }
      if (generate_face_edge_data_unit(&pb, face_id) != 0) make_simple_face_edges(&pb, face_id);
      if (pb.capacity != cap) return out_of_room();
    }
  *count = pb.count;
  // 8. Face splits.
  std::vector<std::vector<int>> new_faces(nsf.shells.size());
  int W = 0;
  for (size_t s = 0; s < nsf.shells.size(); ++s)
    for (int face_id : nsf.shells[s]) {
      auto* f = gco_record_by_rec_type<gco::face>(&pb, face_id, GCO_FACE);
      if (!f || gco_record_rec_type(&pb, f->surfid) != GCO_PSURFACE) {
        // Faces on other surface kinds are not split, only widened. The result is not used, so a
        // failed widening leaves the solid in work.
        extend_face_surface_range(&pb, face_id);
        if (pb.capacity != cap) return out_of_room();
        continue;
      }
      gco_block temp;
      bool with_checks = false;
      // The surface is copied before the split changes it. Its check points are later shared out
      // from this copy among the pieces.
      if (brep_options.surf_check && update_check_point_uv(&pb, face_id) == 0) {
        f = gco_record_by_rec_type<gco::face>(&pb, face_id, GCO_FACE);
        const int sid = f->surfid;
        if (copy_entity_list(&pb, &sid, 1, &temp) != 0 || temp.count != 1) {
          free_gco_block(&temp);
          progress_error("Memory allocation error in surface split process for face %d\n", face_id);
          set_write_error();
          return fail();
        }
        with_checks = true;
      }
      int n = 0;
      std::vector<int> ids;
      const int r = prepare_brep_face_split(&pb, face_id, changed, &n, &ids);
      // Tested before the result, so that a split that ran out of slots is reported as such even
      // if it also returned an error.
      if (pb.capacity != cap) {
        free_gco_block(&temp);
        return out_of_room();
      }
      if (r != 0) {
        // A face split that fails leaves faces outside every shell: the solid is not prepared.
        free_gco_block(&temp);
        return fail();
      }
      if (n > 0 && (int)ids.size() >= n) {
        gco_slot* src = gco_slot_at(&pb, face_id);
        for (int k = 0; k < n; ++k) {
          gco_slot* dst = gco_slot_at(&pb, ids[k]);
          if (!dst) continue;
          // New faces take over the original's attributes and slot id, but only if it has
          // attributes. Those the split gave them are freed first.
          if (src->attrs) {
            if (dst->attrs) free_attributes(&dst->attrs);
            dst->attrs = copy_attributes(&src->attrs);
            dst->id = src->id;
          }
        }
        if (with_checks) {
          std::vector<int> list;
          try {
            // The original face comes first because it remains as one of the pieces, and ids holds
            // only the added ones.
            list.push_back(face_id);
            list.insert(list.end(), ids.begin(), ids.begin() + n);
          } catch (const std::bad_alloc&) {
            free_gco_block(&temp);
            progress_error("Memory allocation error in surface split process for face %d\n", face_id);
            set_write_error();
            return fail();
          }
          apportion_check_points(&pb, list.data(), (int)list.size(), &temp, 0);
        }
        // Kept per shell, so that step 10 can append the pieces to the shell their face came from.
        new_faces[s].insert(new_faces[s].end(), ids.begin(), ids.begin() + n);
        W += n;
      }
      free_gco_block(&temp);
    }
  // 9. Vertices.
  for (int i = 0; i < pb.count; ++i)
    if (gco_record_rec_type(&pb, i) == GCO_VERTEX) extend_vertex_edge_curves(&pb, i);
  if (pb.capacity != cap) return out_of_room();
  // 10. Face list.
  if (W > 0) {
    auto* b = static_cast<gco::bsolid*>(pb.slots[0].record);
    std::vector<int32_t> ids, nfaces;
    for (size_t s = 0; s < nsf.shells.size(); ++s) {
      ids.insert(ids.end(), nsf.shells[s].begin(), nsf.shells[s].end());
      ids.insert(ids.end(), new_faces[s].begin(), new_faces[s].end());
      // Two shells of 3 and 2 faces, with one face added to the first, give 4 and 2.
      nfaces.push_back((int32_t)(nsf.shells[s].size() + new_faces[s].size()));
    }
    // The new record is made before the old one is freed, so on failure slot 0 still holds a valid
    // solid for fail to release.
    gco::bsolid* nb = create_bsolid(2400, b->complet, b->nshells, nfaces.data(), ids.data());
    if (!nb) return fail();
    free_bsolid(&b);
    pb.slots[0].record = nb;
    *changed = 1;
    read_shells(nb, &nsf);
  }
  // 11. Edge curves.
  int result = 0;
  // Count before the edge divisions. A larger count afterwards shows that slots were added, even
  // when a failed division has reset changed to 0.
  const int C = pb.count;
  for (const auto& shell : nsf.shells) {
    for (int face_id : shell) {
      gco_slot* fs = gco_slot_at(&pb, face_id);
      if (!fs || fs->id < 0) continue;
      bool failed = false;
      for (int i = 0;; ++i) {
        auto* f = gco_record_by_rec_type<gco::face>(&pb, face_id, GCO_FACE);
        // The face and its use count are fetched again on each pass, because a division can
        // lengthen the loop.
        if (!f || i >= face_edge_use_count(f)) break;
        const int eid = f->edgeptr[i];
        auto* e = eid > 0 ? gco_record_by_rec_type<gco::edge>(&pb, eid, GCO_EDGE) : nullptr;
        // An edge is handled only from its first face, so one shared by two faces is not divided
        // twice.
        if (!e || e->faceid[0] != face_id) continue;
        auto* pc = gco_record_by_rec_type<gco::pcurve>(&pb, e->curvid, GCO_PCURVE);
        if (!pc) continue;
        const bool segment_failed = trim_short_end_spans(pc, 5e-4) != 0;
        // No line end here: the division is tried all the same, and its message or the blank one
        // below completes the line.
        if (segment_failed) progress_error("Error in curve segment checks");
        const int d = divide_edge_curve_at_c0(&pb, eid, changed);
        if (pb.capacity != cap) return out_of_room();
        if (d != 0) {
          progress_error(segment_failed ? " and in curve division at multiple knot\n"
                                        : "Error in curve division at multiple knot\n");
          dump_gco_pcurve(gco_record_by_rec_type<gco::pcurve>(&pb, gco_record_by_rec_type<gco::edge>(&pb, eid, GCO_EDGE)->curvid, GCO_PCURVE));
          result = -1;
          *changed = 0;
          failed = true;
        } else if (segment_failed) {
          progress_error(" \n");
        }
      }
      if (failed) break;
    }
    if (result != 0) break;
  }
  // 12. Hand back or discard.
  if (pb.count > C || *changed == 1) {
    *changed = 1;
    read_shells(static_cast<gco::bsolid*>(pb.slots[0].record), &nsf);
    for (const auto& shell : nsf.shells)
      for (int face_id : shell)
        if (auto* f = gco_record_by_rec_type<gco::face>(&pb, face_id, GCO_FACE))
          if (gco_record_rec_type(&pb, f->surfid) == GCO_PSURFACE && fit_closed_psurface_face(&pb, face_id) != 0)
            set_write_error();
    if (pb.capacity != cap) return out_of_room();
    *prepared = pb.slots;
    *count = pb.count;
    *capacity = pb.capacity;
    // May be -1 together with a block, when a division failed after slots had been added. The
    // caller owns the block in that case too.
    return result;
  }
  // Nothing was split, so the copy is dropped and the closed-surface fit is made on the caller's
  // own faces instead.
  free_prepared(&pb);
  *count = entry_count;
  for (const auto& shell : sf.shells)
    for (int face_id : shell)
      if (auto* f = gco_record_by_rec_type<gco::face>(block, face_id, GCO_FACE))
        if (gco_record_rec_type(block, f->surfid) == GCO_PSURFACE && fit_closed_psurface_face(block, face_id) != 0)
          set_write_error();
  return result;
}
