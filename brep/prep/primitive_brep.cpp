/*
 * Turns close, offset and projection primitives into B-rep data in an output block, and holds
 * checks and repairs for the surfaces and solids concerned. Each converter picks its sub-record
 * out of the primitive's slot, looks up the referenced surface or face, and hands it to a builder,
 * returning 0 or -1. Some change the caller's block on the way: surface ends are made to coincide,
 * and a face's loops are swapped for simple ones during the build and put back afterwards. The
 * rest stands apart from that path: spreading collapsed control points, removing faces with two
 * edges, and checking the links of a finished solid.
 */
#include "brep/prep/primitive_brep.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "brep/check/short_edge.h"
#include "brep/check/topology_check.h"
#include "brep/prep/close_patch_prim.h"
#include "brep/prep/close_surface_prim.h"
#include "brep/prep/edge_vertex_tol.h"
#include "brep/prep/offset_face_prim.h"
#include "brep/prep/offset_prim.h"
#include "brep/prep/projected_prim.h"
#include "brep/prep/vertex_use_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/slot_access.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// The sub-record of a psol slot of the given kind, or null.
template <class T>
T* prim_of(const gco_slot* psol_slot, int kind) {
  // Record type and kind are both tested because the cast below is unchecked. A kind that does not
  // belong to T would read the wrong structure.
  if (!psol_slot || !psol_slot->record) return nullptr;
  auto* p = static_cast<gco::psol*>(psol_slot->record);
  if (p->rec_type != GCO_PSOL || p->kind != kind) return nullptr;
  return static_cast<T*>(p->prim);
}

bool usable(const gco::psurface* s) {
  return s && s->rows && s->ncols >= 1 && s->nrows >= 1;
}

bool within(const double* a, const double* b, double tol) {
  // Compares coordinate by coordinate, so the tolerance is a box and not a sphere: an offset of
  // 0.9 tol along all three axes passes, although the distance is about 1.56 tol.
  for (int x = 0; x < 3; ++x)
    if (std::fabs(a[x] - b[x]) > tol) return false;
  return true;
}

// Has to follow a change of control points, as both caches describe the net as it was before.
void drop_caches(gco::psurface* s) {
  if (s->cache) free_psurface_iso_cache(&s->cache);
  s->closure_cache = 0;
}

void reset_to_normal(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s && s->header) s->header->subordinate = 'n';
}

// Point k of row r (dir 1) or column r (dir 2).
double* net_point(gco::psurface* s, int dir, int r, int k) {
  // Points into the net itself, so writing through the result moves the control point. Each point
  // takes four doubles.
  return dir == 1 ? s->rows[r] + 4 * k : s->rows[k] + 4 * r;
}

// Spreads every collapsed span after a C0 knot of rows (dir 1) or columns (dir 2) 0 and
// last. Returns 1 when something was spread, 0 when nothing was, -1 on a failed spread.
int spread_rows(gco::psurface* s, int dir, double tol) {
  // Walks the distinct knots while b follows the index of the control point at each. In a cubic
  // with 10 points and triple knots at 0, 1, 2 and 3, b is 3 at the first inner knot, and the span
  // is collapsed when points 4, 5 and 6 lie within tol of point 3.
  const int degree = dir == 1 ? s->degree_u : s->degree_v;
  const int npoints = dir == 1 ? s->ncols : s->nrows;
  const int nlines = dir == 1 ? s->nrows : s->ncols;
  const double* knots = dir == 1 ? s->uknots : s->vknots;
  if (degree < 1 || !knots) return 0;
  int nk = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(knots, npoints + degree - 1, &nk, &values, &mults);
  int result = 0;
  const int lines[2] = {0, nlines - 1};
  // A net with a single line is treated once, since its first and last line are the same.
  for (int li = 0; li < (nlines > 1 ? 2 : 1) && result >= 0; ++li) {
    const int r = lines[li];
    int b = nk > 0 ? mults[0] : 0;
    for (int j = 1; j < nk - 1 && result >= 0; ++j) {
      // The multiplicity must equal the degree for a control point to lie on the knot, and b +
      // degree must still be inside the line.
      if (mults[j] == degree && b >= 0 && b + degree < npoints) {
        const double* P = net_point(s, dir, r, b);
        bool collapsed = true;
        for (int k = b + 1; k <= b + degree && collapsed; ++k)
          collapsed = within(net_point(s, dir, r, k), P, tol);
        if (collapsed) {
          if (spread_collapsed_points(s, tol, dir, r, b) != 0)
            result = -1;
          else
            result = 1;
        }
      }
      // Advances for each knot, C0 or not, to keep b in step with the points.
      b += mults[j];
    }
  }
  delete[] values;
  delete[] mults;
  return result;
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Moves points from..from -/+ (i - 1) (by sense) j steps towards far from base.
void fan(gco::psurface* s, int dir, int r, int first, int sense, int i, const double* base,
         const double* far, double tol) {
  const double L = distance(base, far);
  // Coinciding points give no direction, and the division below would be by zero.
  if (!(L > 0)) return;
  double D[3];
  for (int x = 0; x < 3; ++x) D[x] = (far[x] - base[x]) / L;
  // Steps are 2 tol where there is room, otherwise L is shared out evenly. With i = 3 and tol =
  // 0.01 the limit is 0.08: L = 1 moves the points by 0.02, 0.04 and 0.06, while L = 0.04 moves
  // them by 0.01, 0.02 and 0.03, short of far.
  const double step = L > (2.0 * i + 2.0) * tol ? 2.0 * tol : L / (i + 1.0);
  for (int j = 1; j <= i; ++j) {
    double* P = net_point(s, dir, r, first + sense * j);
    for (int x = 0; x < 3; ++x) P[x] += j * step * D[x];
  }
}

bool is_face_with_two_uses(gco_block* block, int fid) {
  const gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
  return f && f->ndom == 1 && f->nedges && f->nedges[0] == 2;
}

// Face list position k of the solid's shells together, or -1.
int face_at(const gco::bsolid* bs, int k) {
  // k counts through all shells as one list, and -1 tells the caller that the list has ended.
  int total = 0;
  for (int s = 0; s < bs->nshells; ++s) total += bs->nfaces[s];
  return k < total ? bs->faceid[k] : -1;
}

}  // namespace

// Returns 2 when the first and last rows agree, 1 when the first and last columns do, and 0 for
// neither. Rows are tried first, so a net that closes both ways gives 2 and its columns are left
// alone. A direction with a single line does not count as closed.
int match_close_surface_ends(gco::psurface* s, double tol) {
  if (!usable(s)) return 0;
  const int L = s->ncols - 1, M = s->nrows - 1;
  bool rows = M > 0;
  for (int c = 0; c <= L && rows; ++c) rows = within(s->rows[0] + 4 * c, s->rows[M] + 4 * c, tol);
  if (rows) {
    // Makes the ends identical, fourth value included, although only the three coordinates were
    // compared.
    std::memcpy(s->rows[M], s->rows[0], sizeof(double) * 4 * s->ncols);
    drop_caches(s);
    return 2;
  }
  bool cols = L > 0;
  for (int r = 0; r <= M && cols; ++r) cols = within(s->rows[r], s->rows[r] + 4 * L, tol);
  if (!cols) return 0;
  for (int r = 0; r <= M; ++r) std::memcpy(s->rows[r] + 4 * L, s->rows[r], sizeof(double) * 4);
  drop_caches(s);
  return 1;
}

// The referenced surface is changed in place when its ends agree, before the build starts. The
// result then selects the builder: a tube for a closed net, a patch for an open one.
int close_prim_to_brep(const gco_slot* psol_slot, gco_block* block, gco_block* out) {
  const gco::pclos* pc = prim_of<gco::pclos>(psol_slot, 11);
  if (!pc || !out) return -1;
  const int id = pc->close_ref;
  gco::psurface* s = gco_record_of<gco::psurface>(block, id, GCO_PSURFACE);
  if (!usable(s)) return -1;
  // The tolerance is 0.1 divided by the units factor, so a factor of 1000 gives 0.0001.
  const int closure = match_close_surface_ends(s, 0.1 / run_options.units_factor);
  const int status = closure != 0 ? build_close_tube_brep(s, closure, psol_slot->header, 0, out)
                                  : build_close_patch_brep(s, psol_slot->header, 0, out);
  if (status != 0) {
    // After a failed build the surface is no longer marked as subordinate, so it stands as an
    // entity of its own.
    reset_to_normal(block, id);
    progress_info("Close surface gco id %d reset to normal\n", id);
    return -1;
  }
  return 0;
}

// Keeps point c + m - 1 fixed and fans the points on either side of it towards the nearest point
// that lies farther than tol. For a cubic with c = 3, m is 1 and point 3 stays. If points 4 to 6
// coincide with it and point 7 does not, i2 becomes 3 and those three move towards point 7.
int spread_collapsed_points(gco::psurface* s, double tol, int dir, int r, int c) {
  if (!usable(s) || (dir != 1 && dir != 2)) return -1;
  const int h = dir == 1 ? s->degree_u : s->degree_v;
  const int n = dir == 1 ? s->ncols : s->nrows;
  const int lines = dir == 1 ? s->nrows : s->ncols;
  const int m = h / 2;
  if (h < 1 || r < 0 || r >= lines || c + m - 1 < 0 || c + h > n - 1) return -1;
  // Backward from point c.
  int i = m - 1, k = c - 1;
  while (k >= 0 && distance(net_point(s, dir, r, k), net_point(s, dir, r, c)) <= tol) ++i, --k;
  // With no distinct point before c there is no direction to fan in, and nothing has been moved
  // yet.
  if (k < 0) return -1;
  double base[3], far[3];
  // Copied by value because the fans write into the net and, from degree 4 on, move point c
  // itself.
  std::memcpy(base, net_point(s, dir, r, c), sizeof base);
  std::memcpy(far, net_point(s, dir, r, k), sizeof far);
  // Forward from point q, found before anything moves.
  const int q = c + h - 1;
  int i2 = h - m, k2 = q + 1;
  while (k2 <= n - 1 && distance(net_point(s, dir, r, k2), net_point(s, dir, r, q)) <= tol)
    ++i2, ++k2;
  // No distinct point follows, so only the backward side is spread and the result is still -1. The
  // net has then been changed, which is why a caller that needs all or nothing works on a copy.
  if (k2 > n - 1) {
    fan(s, dir, r, c + m - 1, -1, i, base, far, tol);
    return -1;
  }
  double base2[3], far2[3];
  std::memcpy(base2, net_point(s, dir, r, q), sizeof base2);
  std::memcpy(far2, net_point(s, dir, r, k2), sizeof far2);
  fan(s, dir, r, c + m - 1, -1, i, base, far, tol);
  fan(s, dir, r, c + m - 1, 1, i2, base2, far2, tol);
  return 0;
}

int fix_close_surface_degenerate_rows(gco::psurface* s, double tol) {
  if (!usable(s) || s->kind != 'n' || !s->uknots || !s->vknots) return 0;
  // All spreads on a copy: the surface changes only when every one worked.
  gco::psurface* work = copy_psurface(&s);
  if (!work) return -1;
  // Columns are treated after rows on the same copy, so they see the points already moved. A
  // failure in either direction gives -1 and discards both.
  const int u = spread_rows(work, 1, tol);
  const int v = u < 0 ? -1 : spread_rows(work, 2, tol);
  const int result = u < 0 || v < 0 ? -1 : (u > 0 || v > 0 ? 1 : 0);
  if (result == 1) {
    for (int r = 0; r < s->nrows; ++r)
      std::memcpy(s->rows[r], work->rows[r], sizeof(double) * 4 * s->ncols);
    drop_caches(s);
  }
  free_psurface(&work);
  return result;
}

void free_face_loop_arrays(gco::face* f) {
  if (!f) return;
  // The count has to be taken before nedges is freed, since the length of the other arrays follows
  // from it.
  const int n = face_edge_use_count(f);
  for (int u = 0; f->edgecurve && u < n; ++u)
    if (f->edgecurve[u]) free_pcurve(&f->edgecurve[u]);
  delete[] f->nedges;
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->nedges = nullptr;
  f->edgeptr = f->direction = nullptr;
  f->edgecurve = nullptr;
  f->ndom = 0;
}

// Gives the face copies of its loop arrays and lets make_simple_face_edges rework those. On
// success the former arrays are not freed: the caller must hold their pointers from before the
// call, or they are lost. On failure the face has its own arrays back.
int simplify_face_pcurves(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction))) return -1;
  // At least one element is allocated, so a face without loops or uses still gets real arrays.
  const int nd = f->ndom > 0 ? f->ndom : 1;
  const int nu = n > 0 ? n : 1;
  auto* ne = new (std::nothrow) int32_t[nd]();
  auto* ep = new (std::nothrow) int32_t[nu]();
  auto* dr = new (std::nothrow) int32_t[nu]();
  // The entries start as null, so the cleanup can tell copied curves from those not reached.
  auto* ec = new (std::nothrow) gco::pcurve*[nu]();
  gco::face kept = *f;
  bool ok = ne && ep && dr && ec;
  for (int d = 0; ok && d < f->ndom; ++d) ne[d] = f->nedges[d];
  for (int u = 0; ok && u < n; ++u) {
    ep[u] = f->edgeptr[u];
    dr[u] = f->direction[u];
    gco::pcurve* pc = f->edgecurve ? f->edgecurve[u] : nullptr;
    if (pc && !(ec[u] = copy_pcurve(&pc))) ok = false;
  }
  f->nedges = ne;
  f->edgeptr = ep;
  f->direction = dr;
  f->edgecurve = ec;
  if (!ok) {
    // The counts may not be whole: free what was made by hand.
    for (int u = 0; ec && u < nu; ++u)
      if (ec[u]) free_pcurve(&ec[u]);
    delete[] ne;
    delete[] ep;
    delete[] dr;
    delete[] ec;
  }
  // The slot id is put back after the call, whatever make_simple_face_edges does to it.
  const int kept_id = block->slots[face_id].id;
  if (ok && make_simple_face_edges(block, face_id) != 0) {
    // From here the new arrays are complete and belong to the face, so the common routine can free
    // them.
    free_face_loop_arrays(f);
    ok = false;
  }
  block->slots[face_id].id = kept_id;
  if (!ok) {
    f->ndom = kept.ndom;
    f->nedges = kept.nedges;
    f->edgeptr = kept.edgeptr;
    f->direction = kept.direction;
    f->edgecurve = kept.edgecurve;
    return -1;
  }
  return 0;
}

// A psurface goes straight to the builder. A face gets simple loops for the build and has its own
// back before the result is looked at, on success and failure alike.
int offset_prim_to_brep(const gco_slot* psol_slot, gco_block* block, double tol,
                        gco_block* out) {
  const gco::pofst* po = prim_of<gco::pofst>(psol_slot, 12);
  if (!po || !out) return -1;
  const int id = po->sheet_id;
  const int type = gco_slot_type(block, id);
  const entity_header* header = psol_slot->header;
  if (type == GCO_PSURFACE) {
    bool pair_failed = false;
    auto* s = static_cast<gco::psurface*>(block->slots[id].record);
    // The build reads the stored closed flags: a surface closed in fact gets them here.
    int uclosed = 0, vclosed = 0;
    double box[4];
    psurface_closed(s, &uclosed, &vclosed, box);
    if (build_offset_psurface_brep(s, po->offset1, po->offset2, header, 0, out, &pair_failed) ==
        0)
      return 0;
    if (pair_failed) {
      progress_error("Surface gco id %d\n", id);
      reset_to_normal(block, id);
    }
    return -1;
  }
  if (type != GCO_FACE) {
    progress_error("Error - cannot create offset solid from type %d\n", type);
    return -1;
  }
  // The face's own loops are kept aside while the simple ones stand in for them.
  gco::face* f = static_cast<gco::face*>(block->slots[id].record);
  // A shallow copy, and during the build the only place that still holds the pointers to the
  // face's own arrays. It must not be freed.
  const gco::face kept = *f;
  if (simplify_face_pcurves(block, id) != 0) return -1;
  bool pair_failed = false;
  const int status =
      build_offset_face_brep(block, id, po->offset1, po->offset2, tol, header, 0, out, &pair_failed);
  // Frees the simple arrays first, because the assignments below overwrite the only pointers to
  // them.
  free_face_loop_arrays(f);
  f->ndom = kept.ndom;
  f->nedges = kept.nedges;
  f->edgeptr = kept.edgeptr;
  f->direction = kept.direction;
  f->edgecurve = kept.edgecurve;
  if (status == 0) {
    const gco_slot* surface = gco_slot_at(block, f->surfid);
    // A successful build has to leave at least five slots in out, as slots 1 to 4 take the ids of
    // the source surface and face here.
    out->slots[1].id = out->slots[3].id = surface ? surface->id : 0;
    out->slots[2].id = out->slots[4].id = block->slots[id].id;
    return 0;
  }
  if (pair_failed) {
    if (gco_slot_type(block, f->surfid) == GCO_PLANE)
      progress_info("Plane gco id %d\n", f->surfid);
    else
      progress_info("Surface gco id %d\n", f->surfid);
    reset_to_normal(block, id);
  }
  return -1;
}

// Goes through the faces of all shells by one running position and adds up the results of the
// removals.
int remove_two_edge_faces(gco_block* block, int solid_id, double tol) {
  int sum = 0;
  for (int k = 0;;) {
    // Fetched on each pass, because a removal can change the solid's record or its lists.
    const gco::bsolid* bs = gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID);
    if (!bs || !bs->nfaces || !bs->faceid) break;
    const int fid = face_at(bs, k);
    if (fid < 0) break;
    if (!is_face_with_two_uses(block, fid)) {
      ++k;
      continue;
    }
    sum += remove_thin_two_edge_face(block, solid_id, fid, tol);
    // A removed face closes up the list: the same place holds the next face.
    bs = gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID);
    // Moves on only if the same face is still there. With faces 5, 8 and 9, removing 8 at place 1
    // puts 9 there, and k stays 1 so that 9 is examined too.
    if (!bs || !bs->nfaces || !bs->faceid || face_at(bs, k) == fid) ++k;
  }
  return sum;
}

// Goes on after an error, so that one call reports all it finds, and returns -1 if there was any.
// A face or edge with the wrong record type is reported and its contents are skipped.
int check_brep_solid_links(gco_block* block, int solid_id, double tol) {
  const gco::bsolid* bs = gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID);
  if (!bs) {
    progress_error("Error - entity %d is not a brep solid\n", solid_id);
    return -1;
  }
  int result = 0;
  double largest = 0;
  int counter = 0;
  for (int sh = 0, pos = 0; sh < bs->nshells && bs->nfaces; ++sh) {
    for (int j = 0; j < bs->nfaces[sh]; ++j, ++pos, ++counter) {
      const int fid = bs->faceid[pos];
      const gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
      const int nuses = f ? face_edge_use_count(f) : -1;
      if (!f || nuses < 0 || (nuses > 0 && !f->edgeptr)) {
        progress_error("Error - solid %d face %d (id %d) is not a face\n", solid_id, counter, fid);
        result = -1;
        continue;
      }
      for (int u = 0; u < nuses; ++u) {
        const int eid = f->edgeptr[u];
        // Lone vertices and empty uses have no edge to check.
        if (eid <= 0) continue;
        const gco::edge* e = gco_record_of<gco::edge>(block, eid, GCO_EDGE);
        if (!e) {
          progress_error("Error - solid %d face %d (id %d) edge %d (id %d) is not a edge\n",
                         solid_id, counter, fid, u, eid);
          result = -1;
          continue;
        }
        bool linked = false;
        // Looks at no more than nface entries, and at most two, so a stale second entry does not
        // count as a link.
        for (int k = 0; k < 2 && k < e->nface; ++k) linked = linked || e->faceid[k] == fid;
        if (!linked) {
          progress_error("Error - solid %d face %d (id %d) edge %d (id %d) does not link to face\n",
                         solid_id, counter, fid, u, eid);
          result = -1;
        }
        // Common start of the messages below, so that each names the solid, face and edge.
        char head[160];
        std::snprintf(head, sizeof head, "Error - solid %d face %d (id %d) edge %d (id %d) ",
                      solid_id, counter, fid, u, eid);
        const int usage = check_edge_usage(block, eid);
        if (usage != 0) {
          result = -1;
          if (usage == 1)
            progress_error("%s- nfaces incorrect %d\n", head, e->nface);
          else if (usage == 2 || usage == -2)
            progress_error("%s- usage incorrect %d\n", head, usage);
          else if (usage == 3)
            progress_error("%s- linkage incorrect\n", head);
          else
            progress_error("%s \n", head);
        }
        for (int end = 0; end < 2; ++end) {
          const int vid = e->vertid[end];
          if (vid < 1) {
            progress_error("%svertex %d (id %d) invalid\n", head, end, vid);
            result = -1;
            continue;
          }
          double d = 0;
          const int code = check_vertex_on_edge_use(block, vid, eid, fid, solid_id, tol, u, &d);
          if (code == VERTEX_USE_OK) continue;
          result = -1;
          switch (code) {
            case VERTEX_USE_NOT_A_VERTEX:
              progress_error("%svertex %d (id %d) is not a vertex\n", head, end, vid);
              break;
            case VERTEX_USE_NO_EDGE_LINK:
              progress_error("%svertex %d (id %d) does not link to edge\n", head, end, vid);
              break;
            case VERTEX_USE_NO_SOLID_LINK:
              progress_error("%svertex %d (id %d) does not link to solid\n", head, end, vid);
              break;
            case VERTEX_USE_OFF_CURVE:
              progress_error("%svertex %d (id %d) not on curve %f\n", head, end, vid, d);
              break;
            case VERTEX_USE_OFF_UV_CURVE:
              progress_error("%svertex %d (id %d) not on face uv curve %f\n", head, end, vid, d);
              break;
            case VERTEX_USE_OFF_SURFACE:
              progress_error("%svertex %d (id %d) not on surface %f\n", head, end, vid, d);
              break;
            default:
              progress_error("%s \n", head);
          }
          // Relies on the three distance codes being consecutive. Only for these does d hold a
          // distance that can count towards the maximum.
          if (code >= VERTEX_USE_OFF_CURVE && code <= VERTEX_USE_OFF_SURFACE && d > largest)
            largest = d;
        }
      }
    }
  }
  if (largest > tol) progress_error("Maximum distance error found was %f\n", largest);
  return result;
}

int check_brep_solid(gco_block* block, int solid_id) {
  return check_brep_solid_links(block, solid_id, 0.00031622776601683794);
}

// Only a reference to a face reaches the builder. Other types are reported and refused before out
// is touched.
int project_prim_to_brep(const gco_slot* psol_slot, gco_block* block, gco_block* out) {
  gco::pproj* pp = prim_of<gco::pproj>(psol_slot, 13);
  if (!pp || !out) return -1;
  const int type = gco_slot_type(block, pp->proj_ref);
  if (type == GCO_PSURFACE) {
    progress_error("Project primitive - surface not yet supported\n");
    return -1;
  }
  if (type != GCO_FACE) {
    progress_error("Project primitive - unsupported projection entity type %d\n", type);
    return -1;
  }
  return build_project_brep(block, pp, psol_slot->header, psol_slot->id, out);
}
