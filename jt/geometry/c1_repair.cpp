/*
 * Removes surplus interior knots from the curves and surfaces of a block, then cuts what is left
 * at the knots where second-derivative continuity is not assured. repair_c1_continuity drives the
 * work: removal first, then detail members, free-standing geometry, edges with their faces, and
 * finally the surfaces and faces of solids. A split leaves the first piece in its old slot and
 * appends the others past block->count, so existing ids keep naming a valid record. Because the
 * block can grow on the way, records are looked up again by id instead of being held as pointers
 * across such steps.
 */
#include "jt/geometry/c1_repair.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/check/pole_seam_split.h"
#include "brep/check/topo_records.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/seam_split.h"
#include "brep/shapes/spiral_edges.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/knot_removal.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"
#include "jt/geometry/face_knot_split.h"

namespace {

// Knots merged into distinct values: values[i] occurs mults[i] times. The two vectors have equal
// length, and both are empty when there are no stored knots.
struct distinct {
  std::vector<double> values;
  std::vector<int> mults;
};

distinct merged(const double* knots, int n) {
  distinct d;
  if (!knots || n <= 0) return d;
  int count = 0;
  double* v = nullptr;
  int* m = nullptr;
  // The merge hands back new[] arrays, copied and freed here. If either comes back null the result
  // stays empty, which later code reads as having no breaks.
  merge_close_knots(knots, n, 1e-8, &count, &v, &m);
  if (v && m) {
    d.values.assign(v, v + count);
    d.mults.assign(m, m + count);
  }
  delete[] v;
  delete[] m;
  return d;
}

// The breaks of a knot vector of degree p, ascending.
std::vector<double> breaks_of(const distinct& d, int p) {
  // A knot of multiplicity m leaves a degree p curve p - m times continuously differentiable, so
  // the test picks knots with less than second-order continuity. Degree 3: multiplicity 1 gives 2
  // and passes, multiplicity 2 gives 1 and is a break. At degree 2 even a simple interior knot is
  // a break. The first and last values are the ends of the range and are skipped.
  std::vector<double> out;
  for (size_t i = 1; i + 1 < d.values.size(); ++i)
    if (p - d.mults[i] < 2) out.push_back(d.values[i]);
  return out;
}

// The slot type is tested before the cast. A bad id, another type or an empty slot gives null,
// which callers take as nothing to do or as a failure, depending on where they are.
gco::pcurve* pcurve_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || topo::slot_type(s) != GCO_PCURVE || !s->record) return nullptr;
  return static_cast<gco::pcurve*>(s->record);
}

gco::psurface* psurface_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || topo::slot_type(s) != GCO_PSURFACE || !s->record) return nullptr;
  return static_cast<gco::psurface*>(s->record);
}

// One span means no interior knot, hence nothing to remove or cut.
bool single_bezier(const gco::pcurve* c) { return c->npoints == c->degree + 1; }
bool single_bezier(const gco::psurface* s) {
  return s->ncols == s->degree_u + 1 && s->nrows == s->degree_v + 1;
}

// Stored knot vectors leave out the outermost knot at either end, so the count is points + degree
// - 1: degree 3 with 7 points has 9. Interior multiplicities are not affected by this.
distinct curve_knots(const gco::pcurve* c) { return merged(c->knots, c->npoints + c->degree - 1); }
// Direction 1 is u and goes with the columns, direction 2 is v and goes with the rows.
distinct surface_knots(const gco::psurface* s, int dir) {
  return dir == 1 ? merged(s->uknots, s->ncols + s->degree_u - 1)
                  : merged(s->vknots, s->nrows + s->degree_v - 1);
}

// Room for `need` more slots past the count: a request of `request` when there is not.
bool room(gco_block* block, int need, int request) {
  // The comparison is strict: with capacity 10 and count 7, a need of 3 already asks for growth.
  return block->capacity - block->count > need || grow_gco_block(block, request) == 0;
}

// The first use of the edge at list position `from` or later.
int find_use(const gco::face* f, int edge_id, int from, int* domain, int* use) {
  // edgeptr runs on through the domains, and start is where domain d begins in it. With nedges 4
  // and 3, a search from 5 skips domain 0 (positions 0 to 3) and looks at 5 and 6 in domain 1. The
  // use handed back is the position in the whole list, not within the domain.
  int start = 0;
  for (int d = 0; d < f->ndom; start += f->nedges[d], ++d)
    for (int i = std::max(start, from); i < start + f->nedges[d]; ++i)
      if (f->edgeptr[i] == edge_id) {
        *domain = d;
        *use = i;
        return 0;
      }
  return -1;
}

// Whether create_split_edge can split edge e of the block into the two slots past the
// count (room made for them): both its vertices there, its end vertex listing it, the
// slots empty.
bool split_edge_ready(gco_block* block, int edge_id, const gco::edge* e) {
  const gco::vertex* v1 = topo::vertex_with_edges(block, e->vertid[1]);
  if (!topo::vertex_at(block, e->vertid[0]) || !v1) return false;
  if (block->slots[block->count].record || block->slots[block->count + 1].record) return false;
  return std::find(v1->edgelist, v1->edgelist + v1->ncurves, edge_id) != v1->edgelist + v1->ncurves;
}

}  // namespace

// Works on a weighted copy of the control net and swaps the new arrays in when something was
// removed. A removal that fails is logged and still returns 0 with the surface unchanged; -1 means
// that memory ran out, also with the surface unchanged.
int remove_psurface_knots(gco::psurface* s, double tol, int gco_id) {
  if (!s || !s->rows || single_bezier(s)) return 0;
  const int du = s->degree_u, dv = s->degree_v, nc = s->ncols, nr = s->nrows;
  // Implicit uniform knots have no multiple knot to take out.
  if (!s->uknots || !s->vknots) return 0;
  distinct U = surface_knots(s, 1), V = surface_knots(s, 2);
  if (U.values.size() < 2 || V.values.size() < 2) return 0;
  double t = tol;
  // Removal on a rational surface measures its error on weighted points, so the tolerance is
  // tightened to keep the error in model space within tol. With tol 0.001, smallest weight 0.5 and
  // farthest point 9 from zero it becomes 0.001 * 0.5 / 10 = 0.00005. The origin is added because
  // the control points are stored relative to it.
  if (s->rational > 0) {
    double wmin = 100000.0, pmax = 0.0;
    for (int r = 0; r < nr; ++r)
      for (int c = 0; c < nc; ++c) {
        const double* p = s->rows[r] + 4 * c;
        wmin = std::min(wmin, p[3]);
        pmax = std::max(pmax, std::hypot(p[0] + s->origin[0], p[1] + s->origin[1],
                                         p[2] + s->origin[2]));
      }
    t = tol * wmin / (1.0 + pmax);
  }
  // The record keeps plain coordinates beside the weight, while removal needs them multiplied by
  // it: (3, 0, 0) with weight 2 becomes (6, 0, 0, 2). A non-rational surface gets weight 1.
  std::vector<std::vector<double>> net(nr, std::vector<double>(4 * (size_t)nc));
  std::vector<double*> rows(nr);
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) {
      const double* p = s->rows[r] + 4 * c;
      double* q = &net[r][4 * c];
      const double w = s->rational > 0 ? p[3] : 1.0;
      q[0] = p[0] * w;
      q[1] = p[1] * w;
      q[2] = p[2] * w;
      q[3] = w;
    }
    rows[r] = net[r].data();
  }
  // Puts back the outermost knot at both ends, which the record does not store: 0 0 0 1 1 1
  // becomes 0 0 0 0 1 1 1 1. The end multiplicities are raised by one below to agree with it.
  auto full = [](const double* k, int n, const distinct& d) {
    std::vector<double> f{d.values.front()};
    f.insert(f.end(), k, k + n);
    f.push_back(d.values.back());
    return f;
  };
  std::vector<double> uk = full(s->uknots, nc + du - 1, U), vk = full(s->vknots, nr + dv - 1, V);
  U.mults.front() += 1;
  U.mults.back() += 1;
  V.mults.front() += 1;
  V.mults.back() += 1;
  int new_nr = nr, new_nc = nc, nuk = (int)uk.size(), nvk = (int)vk.size();
  if (remove_surface_knots(rows.data(), &new_nr, &new_nc, du, dv, s->rational > 0 ? 1 : 0,
                           uk.data(), &nuk, vk.data(), &nvk, U.mults.data(), U.values.data(),
                           (int)U.values.size(), V.mults.data(), V.values.data(),
                           (int)V.values.size(), t) != 0) {
    progress_error("Error: failed check_psurface_continuity_max %d\n", gco_id);
    return 0;
  }
  // With no count changed nothing was removed, so the old arrays and the cache stay in place.
  if (new_nr == nr && new_nc == nc && nuk == (int)uk.size() && nvk == (int)vk.size()) return 0;
  const size_t n = (size_t)new_nr * (size_t)new_nc * 4;
  // The new arrays are all obtained before an old one is freed, so that a failed allocation leaves
  // the surface whole.
  double* block = new (std::nothrow) double[n];
  double** row_ptrs = new (std::nothrow) double*[(size_t)new_nr];
  double* nu = new (std::nothrow) double[(size_t)std::max(nuk - 2, 1)];
  double* nv = new (std::nothrow) double[(size_t)std::max(nvk - 2, 1)];
  if (!block || !row_ptrs || !nu || !nv) {
    delete[] block;
    delete[] row_ptrs;
    delete[] nu;
    delete[] nv;
    progress_error("Memory allocation error\n");
    return -1;
  }
  for (int r = 0; r < new_nr; ++r) {
    // The points lie in one allocation that rows[0] points to, and the other rows point into it.
    // That is why freeing rows[0] and then rows releases the old net.
    row_ptrs[r] = block + (size_t)r * new_nc * 4;
    for (int c = 0; c < new_nc; ++c) {
      const double* q = rows[r] + 4 * c;
      double* p = row_ptrs[r] + 4 * c;
      // Back to plain coordinates beside the weight. A zero weight cannot be divided by, so such a
      // point is stored as it is.
      if (s->rational > 0 && q[3] != 0.0) {
        p[0] = q[0] / q[3];
        p[1] = q[1] / q[3];
        p[2] = q[2] / q[3];
      } else {
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
      }
      p[3] = q[3];
    }
  }
  // Drops the outermost knot at both ends again, returning to the stored form: 8 knots give back
  // the middle 6.
  std::copy(uk.begin() + 1, uk.begin() + (nuk - 1), nu);
  std::copy(vk.begin() + 1, vk.begin() + (nvk - 1), nv);
  delete[] s->rows[0];
  delete[] s->rows;
  delete[] s->uknots;
  delete[] s->vknots;
  s->rows = row_ptrs;
  s->uknots = nu;
  s->vknots = nv;
  s->nrows = (int16_t)new_nr;
  s->ncols = (int16_t)new_nc;
  // The cache was made for the old net and knots, so it must go with them.
  free_psurface_iso_cache(&s->cache);
  s->cache = nullptr;
  return 0;
}

// Cuts at the first break, then carries on with the rest in the new slot until no break is left. A
// curve over 0..3 with breaks 1 and 2 ends as 0..1 in its old slot, then 1..2 and 2..3 in two new
// ones. splits is added to, not reset, so the caller sets it to zero first.
int split_pcurve_at_c2_breaks(gco_block* block, int gco_id, int* splits) {
  for (int id = gco_id;;) {
    const gco::pcurve* c = pcurve_at(block, id);
    // Null on the first pass means the id is no pcurve and there is nothing to do; later it means
    // the piece just made cannot be found.
    if (!c) return id == gco_id ? 0 : -1;
    if (single_bezier(c)) return 0;
    const distinct d = curve_knots(c);
    const std::vector<double> b = breaks_of(d, c->degree);
    if (b.empty()) return 0;
    if (!room(block, (int)d.values.size(), 2 * (int)d.values.size())) {
      progress_error("Memory allocation error splitting curve gco %d\n", id);
      return -1;
    }
    // The slot is counted in before it is filled, and the count is put back if the cut fails.
    const int top = block->count++;
    if (split_pcurve_copy_part(block, id, top, b.front()) != 0) {
      block->count = top;
      return -1;
    }
    ++*splits;
    id = top;  // the rest is cut the same way
  }
}

// In each direction the copy takes the part above the first break and the original keeps the part
// below. The copy is then split by recursion in both directions, while the original goes on to v.
// One u break and one v break give four pieces: one u split, and two v splits because both u
// halves are cut.
int split_psurface_at_c2_breaks(gco_block* block, int gco_id, int* u_splits, int* v_splits) {
  gco::psurface* s = psurface_at(block, gco_id);
  if (!s || single_bezier(s)) return 0;
  for (int dir = 1; dir <= 2; ++dir) {
    s = psurface_at(block, gco_id);
    if (!s) return -1;
    double box[4];
    get_surface_param_box(block, gco_id, box);
    const distinct d = surface_knots(s, dir);
    const std::vector<double> b = breaks_of(d, dir == 1 ? s->degree_u : s->degree_v);
    if (b.empty()) continue;
    if (!room(block, (int)d.values.size(), 2 * (int)d.values.size())) {
      if (dir == 1) progress_error("Memory allocation error attempting to split surface gco %d\n", gco_id);
      else progress_error("Memory allocation error\n");
      return -1;
    }
    const int top = block->count++;
    if (copy_gco_data(block->slots, gco_id, block->slots, top) != 0) {
      block->count = top;
      return -1;
    }
    s = psurface_at(block, gco_id);
    gco::psurface* copy = psurface_at(block, top);
    const double k = b.front();
    // The box holds u min, v min, u max, v max, so a direction's limits lie two places apart.
    const int lo = dir == 1 ? 0 : 1, hi = dir == 1 ? 2 : 3;
    auto trim = dir == 1 ? trim_psurface_u : trim_psurface_v;
    if (!s || !copy || trim(copy, k, box[hi]) != 0 || trim(s, box[lo], k) != 0) return -1;
    ++*(dir == 1 ? u_splits : v_splits);
    if (split_psurface_at_c2_breaks(block, top, u_splits, v_splits) != 0) return -1;
  }
  return 0;
}

// Cuts the edge at its first break and recurses on the new edge, which carries the second half of
// the curve and so the remaining breaks. A cut takes three slots: the new edge at top, the new
// vertex at top + 1 and the second curve half at top + 2.
int split_edge_at_c2_breaks(gco_block* block, int gco_id, int* splits) {
  const gco::edge* e = topo::edge_at(block, gco_id);
  if (!e) return 0;
  const int curve = e->curvid;
  const gco::pcurve* c = pcurve_at(block, curve);
  if (!c || single_bezier(c)) return 0;
  const std::vector<double> b = breaks_of(curve_knots(c), c->degree);
  const int nb = (int)b.size();
  if (nb == 0) return 0;
  if (!room(block, 3 * nb, 4 * nb)) {
    progress_error("Memory allocation error splitting Edge gco %d\n", gco_id);
    return -1;
  }
  // The point is evaluated while the curve is still whole. Both halves and the new vertex then
  // receive this same P, so they meet exactly.
  const double k = b.front();
  double P[3];
  if (eval_gco_curve(block, curve, 1, &k, 0, P) != 0) return -1;
  e = topo::edge_at(block, gco_id);
  struct use_at {
    int face, domain, use;
  };
  std::vector<use_at> uses;
  // The uses are collected, and a face that does not list the edge is reported, before anything is
  // cut.
  for (int j = 0; j < e->nface && j < 2; ++j) {
    const int fid = e->faceid[j];
    if (fid <= 0) continue;
    const gco::face* f = topo::face_with_uses(block, fid, true);
    use_at u{fid, -1, -1};
    // A seam lists its face twice: the second entry is the face's other use.
    const int from = !uses.empty() && uses.back().face == fid ? uses.back().use + 1 : 0;
    if (!f || find_use(f, gco_id, from, &u.domain, &u.use) != 0) {
      progress_error("Error in edge %d - face %d relationship for edge split\n", gco_id, fid);
      return -1;
    }
    uses.push_back(u);
  }
  // The later use of a face first, so that the insertion leaves the earlier one in place.
  std::sort(uses.begin(), uses.end(), [](const use_at& a, const use_at& b) { return a.use > b.use; });
  const int top = block->count;
  // What the new edge needs is settled before the curve is cut.
  if (!split_edge_ready(block, gco_id, e)) return -1;
  // The three slots are reserved first because split_curve fills top + 2; if it fails the count
  // goes back.
  block->count = top + 3;
  if (split_curve(block, curve, top + 2, k) != 0) {
    block->count = top;
    progress_error("Failure in splitting of edge geometry curve %d\n", curve);
    return -1;
  }
  gco::pcurve* first = pcurve_at(block, curve);
  gco::pcurve* second = pcurve_at(block, top + 2);
  // Half of a closed curve is open, so the flag copied or kept from the whole curve must be
  // cleared.
  first->closed = 0;
  second->closed = 0;
  set_pcurve_end_point(first, 1, P);
  set_pcurve_end_point(second, 0, P);
  for (const use_at& u : uses) {
    gco::face* f = topo::face_with_uses(block, u.face, true);
    // The curve kept for this use belongs to the uncut edge, so it is freed. repair_c1_continuity
    // has the face's edge data remade once the edges are done.
    if (f && f->edgecurve[u.use]) free_pcurve(&f->edgecurve[u.use]);
    if (!f || split_face_edge_uv(block, u.face, u.domain, u.use, k, top) != 0) {
      progress_error("Failure in splitting edge %d\n", top);
      return -1;
    }
  }
  if (create_split_edge(block, gco_id, top + 2, P, top, top + 1) != 0) return -1;
  ++*splits;
  return split_edge_at_c2_breaks(block, top, splits);
}

// Returns 1 when a break would remain after knot removal, 0 when none would, and -1 when there is
// no such surface or memory runs out. The surface in the block is left alone, and one without
// stored knots counts as 0.
int test_psurface_c1(gco_block* block, int surface_id) {
  gco::psurface* s = psurface_at(block, surface_id);
  if (!s) return -1;
  if (single_bezier(s)) return 0;
  gco::psurface* source = s;
  gco::psurface* copy = copy_psurface(&source);
  if (!copy) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // The copy loses the knots the repair would take out; a break left is one it would cut at.
  int result = -1;
  if (remove_psurface_knots(copy, kC1KnotTolerance, surface_id) == 0)
    result = breaks_of(surface_knots(copy, 1), copy->degree_u).empty() &&
                     breaks_of(surface_knots(copy, 2), copy->degree_v).empty()
                 ? 0
                 : 1;
  free_psurface(&copy);
  return result;
}

// Trouble with a single entity is logged and the pass goes on, so 0 means that the pass ran
// through, not that every entity was repaired; -1 comes when a detail's longer member list cannot
// be allocated. N is taken once, so the loops visit the ids present at the start and not the
// appended pieces, which the split routines have already cut further themselves.
int repair_c1_continuity(gco_block* block, double knot_tol, double edge_tol) {
  if (!block) return 0;
  const int N = block->count;
  // Gives 0 for a slot lacking a header or a record, so the type tests below pass over it.
  auto header_type = [&](int id) {
    const gco_slot* s = gco_slot_at(block, id);
    return s && s->header && s->record ? s->header->type : 0;
  };
  // 1. Knot removal.
  for (int id = 0; id < N; ++id) {
    // Removal comes before the cutting because a knot taken out here is a cut spared later.
    const int t = header_type(id);
    if (t == GCO_PCURVE && remove_pcurve_knots(pcurve_at(block, id), knot_tol) != 0)
      progress_error("Error: Unable to check Pcurve gco %d for continuity\n", id);
    if (t == GCO_PSURFACE && remove_psurface_knots(psurface_at(block, id), knot_tol, id) != 0)
      progress_error("Error: Unable to check Psurface gco %d for continuity\n", id);
  }
  // 2. Members of details: their pieces join the detail.
  for (int id = 0; id < N; ++id) {
    if (header_type(id) != GCO_DETAIL) continue;
    const int before = block->count;
    auto* det = static_cast<gco::detail*>(block->slots[id].record);
    // Works from a copy of the member list, since splitting adds to the block while the loop runs.
    const std::vector<int32_t> members(det->ent_ids, det->ent_ids + std::max(det->num_ents, 0));
    for (int m : members) {
      int n = 0, nu = 0, nv = 0;
      const int t = header_type(m);
      if (t == GCO_PCURVE && split_pcurve_at_c2_breaks(block, m, &n) != 0)
        progress_error("Error: Unable to split Pcurve gco %d. %d splits performed.\n", m, n);
      if (t == GCO_PSURFACE && split_psurface_at_c2_breaks(block, m, &nu, &nv) != 0)
        progress_error("Error in split Psurface gco %d. %d u, %d v splits performed.\n", m, nu, nv);
    }
    // Whatever was appended during the loop came from this detail's members, so the new ids are
    // consecutive: a count going from 50 to 53 adds 50, 51 and 52.
    const int added = block->count - before;
    if (added <= 0) continue;
    det = static_cast<gco::detail*>(block->slots[id].record);
    const int old = std::max(det->num_ents, 0);
    auto* ids = new (std::nothrow) int32_t[(size_t)(old + added)];
    if (!ids) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    std::copy(det->ent_ids, det->ent_ids + old, ids);
    for (int j = 0; j < added; ++j) ids[old + j] = before + j;
    delete[] det->ent_ids;
    det->ent_ids = ids;
    det->num_ents = old + added;
  }
  // 3. Free-standing curves and surfaces.
  for (int id = 0; id < N; ++id) {
    const gco_slot* s = gco_slot_at(block, id);
    // Subordinate entities are passed over here: a curve that serves an edge, for instance, has to
    // be cut together with that edge and its face uses.
    if (!s->header || s->header->subordinate != 'n') continue;
    const int t = header_type(id);
    int n = 0, nu = 0, nv = 0;
    if (t == GCO_PCURVE && split_pcurve_at_c2_breaks(block, id, &n) != 0)
      progress_error("Error: Unable to split Pcurve gco %d. %d splits performed.\n", id, n);
    if (t == GCO_PSURFACE && split_psurface_at_c2_breaks(block, id, &nu, &nv) != 0)
      progress_error("Error: Split failure Psurface gco %d. %d u, %d v splits performed.\n", id,
                     nu, nv);
  }
  // 4. Edges, and the uv curves of the faces whose uses were split.
  std::vector<char> mark(N > 0 ? N : 1, 0);
  for (int id = 0; id < N; ++id) {
    if (header_type(id) != GCO_EDGE) continue;
    int n = 0;
    if (split_edge_at_c2_breaks(block, id, &n) != 0)
      progress_error("Error: Split failure with Edge gco %d. %d splits performed.\n", id, n);
    const gco::edge* e = topo::edge_at(block, id);
    // n counts the cuts completed even when a later one failed, so the faces of a partly split
    // edge are remade as well.
    if (n > 0 && e)
      for (int j = 0; j < e->nface && j < 2; ++j)
        if (e->faceid[j] >= 0 && e->faceid[j] < N) mark[e->faceid[j]] = 1;
  }
  for (int id = 0; id < N; ++id)
    if (mark[id] && generate_face_edge_data(block, id, edge_tol, 0) != 0)
      progress_error("Error remaking curvelist for Face gco %d\n", id);
  if (N <= 0) return 0;
  // 5. Each psurface trimmed once to the breaks around the boxes of all its faces (a trim
  // to one face's box would cut away the spans its other faces use); a solid is marked when
  // a break lies inside one of its faces.
  std::fill(mark.begin(), mark.end(), 0);
  // One entry per surface, with boxes[4 * j] to boxes[4 * j + 3] belonging to faces[j]. An entry
  // is made together with its first face, so faces[0] exists.
  struct surface_use {
    int surface;
    std::vector<int> faces;
    std::vector<double> boxes;  // 4 per face
  };
  std::vector<surface_use> surfaces;
  for (int id = 0; id < N; ++id) {
    if (header_type(id) != GCO_FACE) continue;
    const gco::face* f = topo::face_with_uses(block, id, true);
    const gco::psurface* s = f ? psurface_at(block, f->surfid) : nullptr;
    double box[4];
    if (!s || single_bezier(s) || get_face_uv_box(f, box) != 0) continue;
    auto it = std::find_if(surfaces.begin(), surfaces.end(),
                           [&](const surface_use& u) { return u.surface == f->surfid; });
    if (it == surfaces.end()) it = surfaces.insert(surfaces.end(), surface_use{f->surfid, {}, {}});
    it->faces.push_back(id);
    it->boxes.insert(it->boxes.end(), box, box + 4);
  }
  for (const surface_use& u : surfaces) {
    for (int dir = 1; dir <= 2; ++dir) {
      gco::psurface* s = psurface_at(block, u.surface);
      if (!s) break;
      const distinct d = surface_knots(s, dir);
      if (d.values.size() < 2) continue;
      const std::vector<double> b = breaks_of(d, dir == 1 ? s->degree_u : s->degree_v);
      const int lo_i = dir - 1, hi_i = dir + 1;
      // The union of the face boxes in this direction, which the trim must not cut into.
      double bmin = u.boxes[lo_i], bmax = u.boxes[hi_i];
      for (size_t j = 0; j < u.faces.size(); ++j) {
        bmin = std::min(bmin, u.boxes[4 * j + lo_i]);
        bmax = std::max(bmax, u.boxes[4 * j + hi_i]);
      }
      // Starts from the full range and narrows to the last break not above bmin and the first not
      // below bmax. Breaks 1, 2, 3, 4 over 0..5 with boxes covering 2.2..3.5 give 2 and 4. If no
      // break lies outside the boxes, found stays false and the surface is not trimmed.
      double lo = d.values.front(), hi = d.values.back();
      bool found = false;
      for (double k : b)
        if (k <= bmin) lo = k, found = true;
      for (auto it = b.rbegin(); it != b.rend(); ++it)
        if (*it >= bmax) hi = *it, found = true;
      if (found) {
        const int rc = dir == 1 ? psurface_trim_u(s, lo, hi) : psurface_trim_v(s, lo, hi);
        if (rc != 0) progress_error("Trim error Face gco %d, Surface gco %d\n", u.faces[0], u.surface);
      }
      // The comparison is strict, since a break on the border of a face's box does not divide the
      // face: for a box of 2..3.5, break 3 marks the solid and break 2 does not.
      for (size_t j = 0; j < u.faces.size(); ++j)
        for (double k : b)
          if (k > u.boxes[4 * j + lo_i] && k < u.boxes[4 * j + hi_i]) {
            const gco::face* f = topo::face_at(block, u.faces[j]);
            if (f && f->solid >= 0 && f->solid < N) mark[f->solid] = 1;
          }
    }
  }
  // 6. The faces of the marked solids cut along the breaks.
  for (int id = 0; id < N; ++id)
    if (mark[id] && split_solid_faces_at_knots(block, id, 2) < 0)
      progress_error("Error: Splitting solid %d C2 discontinuity\n", id);
  return 0;
}
