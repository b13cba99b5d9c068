// Projected primitive: the top and bottom faces, the side faces, the edges and the vertices
// of the solid in its scratch block (layout in projected_prim.h).

#include <cmath>
#include <vector>

#include "brep/prep/projected_prim.h"
#include "brep/shapes/pcurve_origin.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// Slot numbers of one solid and the neighbours of each use in its loop.
struct layout {
  // S counts the uses with a side face and W the corners off the plane. Edges start at E0, their E
  // curves follow in the same order, and vertices start at V0. With n = S = W = 4, E0 is 13, E is
  // 12, V0 is 37 and the last vertex takes slot 44.
  int n = 0, S = 0, W = 0, E0 = 0, E = 0, V0 = 0;
  std::vector<int> side_index, off_index, next, prev;

  int top_edge(int k) const { return E0 + k; }
  // Valid for a use whose side flag is set. Otherwise side_index is -1 and the result would be the
  // slot of the last top edge. The methods using off_index need the off flag in the same way.
  int bottom_edge(int k) const { return E0 + n + side_index[k]; }
  int vertical_edge(int k) const { return E0 + n + S + off_index[k]; }
  int curve_of(int edge) const { return edge + E; }
  // Surface and face alternate from slot 5, so side faces take the even slots 6, 8 and so on,
  // continuing the top face in 2 and the bottom face in 4.
  int side_surface(int k) const { return 2 * side_index[k] + 5; }
  int side_face(int k) const { return 2 * side_index[k] + 6; }
  int top_vertex(int k) const { return V0 + k; }
  int projected_vertex(int k) const { return V0 + n + off_index[k]; }
};

// Each builder calls this afresh. The numbers depend on nothing but the face and the flags, so the
// builders must be given the same flags for their slots to agree. L must be newly made, as S and W
// are counted up from 0.
bool make_layout(const gco::face* f, const int* side_flags, const int* off_flags, layout* L) {
  const int n = f ? face_edge_use_count(f) : -1;
  if (n <= 0 || !side_flags || !off_flags) return false;
  L->n = n;
  L->side_index.assign(n, -1);
  L->off_index.assign(n, -1);
  L->next.assign(n, 0);
  L->prev.assign(n, 0);
  for (int k = 0; k < n; ++k) {
    if (side_flags[k]) L->side_index[k] = L->S++;
    if (off_flags[k]) L->off_index[k] = L->W++;
  }
  // Neighbours wrap round within their own loop: for a second loop of four uses starting at 4,
  // next[7] is 4 and prev[4] is 7.
  for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d) {
    const int nd = f->nedges[d];
    for (int i = 0; i < nd; ++i) {
      L->next[first + i] = first + (i + 1) % nd;
      L->prev[first + i] = first + (i + nd - 1) % nd;
    }
  }
  L->E0 = 2 * L->S + 5;
  L->E = n + L->S + L->W;
  L->V0 = L->E0 + 2 * L->E;
  return true;
}

gco::face* source_face(const gco::pproj* proj, gco_block* block) {
  return proj ? gco_record_of<gco::face>(block, proj->proj_ref, GCO_FACE) : nullptr;
}

const gco::edge* use_edge(gco_block* block, const gco::face* f, int k) {
  return gco_record_of<gco::edge>(block, f->edgeptr[k], GCO_EDGE);
}

// When this returns false the record still belongs to the caller, which frees it if there is one.
bool store(gco_block* b, int pos, int type, void* record) { return scratch::put(b, pos, type, record); }

void free_surface(int type, void** record) {
  if (!*record) return;
  if (type == GCO_PLANE) {
    auto* p = static_cast<gco::plane*>(*record);
    free_plane(&p);
  } else if (type == GCO_PSURFACE) {
    auto* s = static_cast<gco::psurface*>(*record);
    free_psurface(&s);
  }
  *record = nullptr;
}

}  // namespace

int build_project_top_bottom_faces(const gco::pproj* proj, gco_block* block, int side,
                                   const int* side_flags, int S, const int* off_flags,
                                   int solid_id, gco_block* scratch, int* side_dirn) {
  gco::face* f = source_face(proj, block);
  layout L;
  // The caller's S must match the count in the flags, since every slot number after the side faces
  // depends on it.
  if (!f || !scratch || !make_layout(f, side_flags, off_flags, &L) || L.S != S) return -1;
  if (project_scratch_slot_count(L.n, L.S, L.W) > scratch->count) return -1;
  const double* V = proj->direction;
  const int stype = gco_slot_type(block, f->surfid);
  double N[3];
  void* top_surface = nullptr;
  if (stype == GCO_PSURFACE) {
    auto* src = static_cast<gco::psurface*>(block->slots[f->surfid].record);
    // The solid gets copies of the source geometry, so its scratch block can be released without
    // touching the source block.
    gco::psurface* s = copy_psurface(&src);
    // The middle of the parameter box: (0.5, 0.5) on knots from 0 to 1, and still on the
    // surface when its knots run elsewhere.
    double uv[2] = {0.5, 0.5}, d9[9];
    if (s && s->uknots && s->vknots) {
      uv[0] = 0.5 * (s->uknots[0] + s->uknots[pcurve_knot_count(s->degree_u, s->ncols) - 1]);
      uv[1] = 0.5 * (s->vknots[0] + s->vknots[pcurve_knot_count(s->degree_v, s->nrows) - 1]);
    }
    if (!s || eval_psurface_points_derivs(s, 1, uv, d9) != 0) {
      if (s) free_psurface(&s);
      return -1;
    }
    // The cross product of the two first derivatives is the surface normal. It is not normalised
    // because just its sign against V is used.
    vec_cross(d9 + 3, d9 + 6, N);
    top_surface = s;
  } else if (stype == GCO_PLANE) {
    auto* src = static_cast<gco::plane*>(block->slots[f->surfid].record);
    gco::plane* p = copy_plane(&src);
    if (!p) return -1;
    N[0] = p->a, N[1] = p->b, N[2] = p->c;
    top_surface = p;
  } else {
    progress_error("Project face - base surface %d\n", f->surfid);
    progress_error(" unsupported face type %d\n", stype < 0 ? 0 : stype);
    return -1;
  }
  if (!store(scratch, 1, stype, top_surface)) {
    free_surface(stype, &top_surface);
    return -1;
  }
  // V * side points from the face to the plane, that is, into the solid. A surface normal pointing
  // the same way needs -1 to make the face look outwards: N = (0, 0, 1), V = (0, 0, -1) and side =
  // 1 give a product of -1 and so t = 1.
  const int t = vec_dot(N, V) * side > 0 ? -1 : 1;
  gco::face* top = copy_face(&f);
  if (!top) return -1;
  top->solid = solid_id;
  top->surfid = 1;
  top->dirn = t;
  // The uses keep their directions from the copy because each top edge keeps the sense of its
  // source edge.
  for (int k = 0; k < L.n; ++k) top->edgeptr[k] = L.top_edge(k);
  if (!store(scratch, 2, GCO_FACE, top)) {
    free_face(&top);
    return -1;
  }

  // Target plane, its normal turned to face along V as the top surface's does.
  const double* Q = proj->frame;
  double X[3] = {proj->frame[3], proj->frame[4], proj->frame[5]}, Np[3];
  double Y[3] = {proj->frame[6], proj->frame[7], proj->frame[8]};
  vec_cross(X, Y, Np);
  // Afterwards the target normal has the same sense against V as the top surface's normal. X is
  // turned together with Np so that X cross Y still gives Np.
  if (vec_dot(Np, V) * side * t > 0)
    for (int j = 0; j < 3; ++j) X[j] = -X[j], Np[j] = -Np[j];
  gco::plane* target = create_plane(2500, Np[0], Np[1], Np[2], -vec_dot(Q, Np), Q, X, Y);
  if (!store(scratch, 3, GCO_PLANE, target)) {
    if (target) free_plane(&target);
    return -1;
  }
  // The plane record keeps unit axes; project with the axes it holds.
  for (int j = 0; j < 3; ++j) X[j] = target->uvec[j], Y[j] = target->vvec[j];

  // The bottom face looks outwards along V * side. After the turn above this comes out as -t,
  // opposite to the top face.
  const int bdirn = vec_dot(Np, V) * side > 0 ? 1 : -1;
  gco::face* bottom = create_face(2100, solid_id, 3, f->ndom, L.n, bdirn);
  if (!store(scratch, 4, GCO_FACE, bottom)) {
    if (bottom) free_face(&bottom);
    return -1;
  }
  for (int d = 0; d < f->ndom; ++d) bottom->nedges[d] = f->nedges[d];
  for (int k = 0; k < L.n; ++k) {
    const gco::edge* e = use_edge(block, f, k);
    const int a = f->direction[k] < 0 ? -1 : 1;
    const int want = side_flags[k] ? 1 : 0;
    // A bottom edge's curve runs in the use's direction, so the use follows it (+1).
    bottom->edgeptr[k] = want ? L.bottom_edge(k) : L.top_edge(k);
    // A use without a side face shares the top edge, so it keeps the direction that edge has in
    // the source face.
    bottom->direction[k] = want ? 1 : a;
    const int ctype = e ? gco_slot_type(block, e->curvid) : -1;
    int rc = -1;
    if (ctype == GCO_STRING) {
      gco::string* c3 = nullptr;
      // The uv curve is made for every use, but the 3D curve only where the use has a bottom edge
      // of its own. It goes into that edge's curve slot, where build_project_faces picks it up.
      rc = project_string_along_vector(static_cast<gco::string*>(block->slots[e->curvid].record), a,
                                       Q, X, Y, Np, V, want, &bottom->edgecurve[k], &c3);
      if (rc == 0 && want && !store(scratch, L.curve_of(L.bottom_edge(k)), GCO_STRING, c3)) {
        free_string(&c3);
        rc = -1;
      }
    } else if (ctype == GCO_PCURVE) {
      gco::pcurve* c3 = nullptr;
      rc = project_pcurve_along_vector_uv(static_cast<gco::pcurve*>(block->slots[e->curvid].record),
                                          a, Q, X, Y, Np, V, want, &bottom->edgecurve[k], &c3);
      if (rc == 0 && want && !store(scratch, L.curve_of(L.bottom_edge(k)), GCO_PCURVE, c3)) {
        free_pcurve(&c3);
        rc = -1;
      }
    } else {
      progress_error("Unsupported face edge geometry curve ");
      progress_error(" type %d curve %d\n", ctype < 0 ? 0 : ctype, e ? e->curvid : 0);
      return -1;
    }
    if (rc != 0) return -1;
  }
  // Side faces take the opposite sense to the top. With t = 1, normal +z and a loop running
  // counter-clockwise, the front use runs along +x and v along -z; u cross v is then +y, into the
  // solid, so the face must be reversed.
  if (side_dirn) *side_dirn = -t;
  return 0;
}

int build_project_faces(const gco::pproj* proj, gco_block* block, int side,
                        const int* side_flags, int S, const int* off_flags, int solid_id,
                        gco_block* scratch) {
  int sdirn = 0;
  // Must run first: it stores the projected 3D curves that the side faces below are built on. It
  // also checks the face and the flags, so make_layout can be repeated here without testing its
  // result.
  if (build_project_top_bottom_faces(proj, block, side, side_flags, S, off_flags, solid_id,
                                     scratch, &sdirn) != 0)
    return -1;
  gco::face* f = source_face(proj, block);
  layout L;
  make_layout(f, side_flags, off_flags, &L);
  for (int k = 0; k < L.n; ++k) {
    // The curve of such a use lies in the plane, so there is no gap between it and its projection
    // to close.
    if (!side_flags[k]) continue;
    const gco::edge* e = use_edge(block, f, k);
    const int a = f->direction[k] < 0 ? -1 : 1;
    const int nk = L.next[k];
    // Order is top, vertical at the end corner, bottom, vertical at the start corner. Slot 0 holds
    // the solid, so 0 is free to mean that there is no vertical edge.
    const int edges[4] = {L.top_edge(k), off_flags[nk] ? L.vertical_edge(nk) : 0, L.bottom_edge(k),
                          off_flags[k] ? L.vertical_edge(k) : 0};
    void* bottom = scratch->slots[L.curve_of(L.bottom_edge(k))].record;
    const int ctype = gco_slot_type(block, e->curvid);
    void* surface = nullptr;
    gco::face* face = nullptr;
    int stype = -1, rc = -1;
    if (ctype == GCO_PCURVE) {
      auto* top = static_cast<const gco::pcurve*>(block->slots[e->curvid].record);
      auto* bot = static_cast<const gco::pcurve*>(bottom);
      gco::plane* p = nullptr;
      gco::psurface* ps = nullptr;
      rc = build_project_planar_side_face(top, bot, a, solid_id, L.side_surface(k), sdirn, edges,
                                          &p, &face);
      if (rc == 0) {
        surface = p, stype = GCO_PLANE;
      } else {
        // Any failure of the flat version leads here, so curved sides and sides with a closed top
        // curve get a ruled surface.
        rc = build_project_ruled_side_face(top, bot, a, solid_id, L.side_surface(k), sdirn, edges,
                                           &ps, &face);
        surface = ps, stype = GCO_PSURFACE;
      }
    } else if (ctype == GCO_STRING) {
      gco::psurface* ps = nullptr;
      rc = build_project_bilinear_side_face(static_cast<const gco::string*>(block->slots[e->curvid].record),
                                            static_cast<const gco::string*>(bottom), a, solid_id,
                                            L.side_surface(k), sdirn, edges, &ps, &face);
      surface = ps, stype = GCO_PSURFACE;
    } else {
      progress_error("Unsupported project face edge curve %d", e->curvid);
      progress_error(" type %d\n", ctype < 0 ? 0 : ctype);
      return -1;
    }
    if (rc != 0) return -1;
    // Both stores are tried before either result is tested, so that a record that was not taken is
    // freed exactly once.
    const bool s_ok = store(scratch, L.side_surface(k), stype, surface);
    const bool f_ok = store(scratch, L.side_face(k), GCO_FACE, face);
    if (!s_ok) free_surface(stype, &surface);
    if (!f_ok) free_face(&face);
    if (!s_ok || !f_ok) return -1;
  }
  return 0;
}

int build_project_edges(const gco::pproj* proj, int n, gco_block* block, const int* side_flags,
                        int S, const int* off_flags, int W, const double* positions,
                        gco_block* scratch) {
  gco::face* f = source_face(proj, block);
  layout L;
  if (!f || !positions || !make_layout(f, side_flags, off_flags, &L) || L.n != n || L.S != S ||
      L.W != W)
    return -1;
  // A corner in the plane has no projected vertex, and the bottom edges meeting there end at the
  // top vertex itself.
  auto bottom_vertex = [&](int k) { return off_flags[k] ? L.projected_vertex(k) : L.top_vertex(k); };
  for (int k = 0; k < n; ++k) {
    const gco::edge* e = use_edge(block, f, k);
    const int nk = L.next[k], pk = L.prev[k];
    const int ctype = e ? gco_slot_type(block, e->curvid) : -1;
    const int cslot = L.curve_of(L.top_edge(k));
    bool ok;
    if (ctype == GCO_STRING) {
      auto* src = static_cast<gco::string*>(block->slots[e->curvid].record);
      gco::string* c = copy_string(&src);
      ok = store(scratch, cslot, GCO_STRING, c);
      if (!ok && c) free_string(&c);
    } else if (ctype == GCO_PCURVE) {
      auto* src = static_cast<gco::pcurve*>(block->slots[e->curvid].record);
      gco::pcurve* c = copy_pcurve(&src);
      if (c) pcurve_origin_to_first_point(c);
      ok = store(scratch, cslot, GCO_PCURVE, c);
      if (!ok && c) free_pcurve(&c);
    } else {
      progress_error("Unsupported face edge curve for project ");
      progress_error("type %d curve %d\n", ctype < 0 ? 0 : ctype, e ? e->curvid : 0);
      return -1;
    }
    if (!ok) return -1;
    // The edge keeps the direction of its copied curve, so for a use against the edge the start
    // vertex is the corner of the next use.
    const bool fwd = f->direction[k] >= 0;
    const int v0 = fwd ? L.top_vertex(k) : L.top_vertex(nk);
    const int v1 = fwd ? L.top_vertex(nk) : L.top_vertex(k);
    // A top edge joins the top face in slot 2 to its side face, or directly to the bottom face in
    // slot 4 when the use lies in the plane.
    if (!scratch::put_edge(scratch, L.top_edge(k), cslot, 2, side_flags[k] ? L.side_face(k) : 4, v0, v1))
      return -1;
    if (side_flags[k] &&
        !scratch::put_edge(scratch, L.bottom_edge(k), L.curve_of(L.bottom_edge(k)), 4, L.side_face(k),
                           bottom_vertex(k), bottom_vertex(nk)))
      return -1;
    if (off_flags[k]) {
      // Joins the corner to its projection, which analyse_projection stored n entries further on.
      gco::string* line = scratch::line_string(positions + 3 * k, positions + 3 * (n + k));
      const int vslot = L.curve_of(L.vertical_edge(k));
      if (!store(scratch, vslot, GCO_STRING, line)) {
        if (line) free_string(&line);
        return -1;
      }
      // A vertical edge lies between the side faces of its own use and the previous one. Without
      // the previous side face, side_index is -1 and the edge would name the bottom face instead.
      if (!side_flags[pk]) return -1;
      if (!scratch::put_edge(scratch, L.vertical_edge(k), vslot, L.side_face(k), L.side_face(pk),
                             L.top_vertex(k), L.projected_vertex(k)))
        return -1;
    }
  }
  return 0;
}

int build_project_vertices(const gco::face* face, const double* positions, int solid_id,
                           const int* side_flags, int S, const int* off_flags, int W,
                           gco_block* scratch) {
  layout L;
  if (!positions || !make_layout(face, side_flags, off_flags, &L) || L.S != S || L.W != W) return -1;
  auto put = [&](int pos, const double* p, const std::vector<int32_t>& edges) {
    return store(scratch, pos, GCO_VERTEX,
                 create_vertex(2300, p, solid_id, static_cast<int>(edges.size()), edges.data()));
  };
  for (int k = 0; k < L.n; ++k) {
    const int pk = L.prev[k];
    // Use k starts at this corner and the previous use ends here, so both top edges meet at it. A
    // vertical edge is the third one when the corner is off the plane; otherwise any bottom edges
    // of the two uses end here as well.
    std::vector<int32_t> edges = {L.top_edge(k), L.top_edge(pk)};
    if (off_flags[k]) {
      edges.push_back(L.vertical_edge(k));
    } else {
      if (side_flags[pk]) edges.push_back(L.bottom_edge(pk));
      if (side_flags[k]) edges.push_back(L.bottom_edge(k));
    }
    if (!put(L.top_vertex(k), positions + 3 * k, edges)) return -1;
    // Both neighbouring uses need their own bottom edge here, otherwise the edge list would hold
    // slot numbers of other edges.
    if (off_flags[k] && (!side_flags[k] || !side_flags[pk] ||
                         !put(L.projected_vertex(k), positions + 3 * (L.n + k),
                              {L.bottom_edge(k), L.bottom_edge(pk), L.vertical_edge(k)})))
      return -1;
  }
  return 0;
}

int build_project_brep(gco_block* block, gco::pproj* proj, const entity_header* header,
                       int solid_slot_id, gco_block* out) {
  if (!block || !proj || !out) return -1;
  const double units = run_options.units_factor > 0 ? run_options.units_factor : 1.0;
  // The repairs down to the straightening change the source block in place. They have to come
  // before analyse_projection, because the flags, the projected corners and all copies are taken
  // from the repaired geometry.
  tidy_projection_vectors(proj, 1e-4 / units);
  gco::face* f = source_face(proj, block);
  if (!f) {
    progress_error("Project primitive - entity %d is not a face\n", proj->proj_ref);
    return -1;
  }
  if (auto* s = gco_record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE))
    fix_reentrant_surface_ends(s, proj->direction, 0.05 / units);
  fix_reentrant_edge_curve_ends(block, f, proj->direction, 0.05 / units);
  straighten_project_face_geometry(block, proj->proj_ref);
  const int n = project_face_use_count(block, proj->proj_ref);
  if (n < 0) return -1;
  std::vector<int> sides(n), offs(n);
  std::vector<double> pos(6 * n);
  int side = 0;
  if (analyse_projection(proj, block, sides.data(), offs.data(), pos.data(), &side) != 0) return -1;
  int S = 0, W = 0;
  // Each flag is 0 or 1, so the sums are the counts S and W that fix the size of the scratch
  // block.
  for (int k = 0; k < n; ++k) S += sides[k], W += offs[k];
  gco_block b;
  if (!scratch::alloc_slots(header, solid_slot_id, project_scratch_slot_count(n, S, W), &b)) return -1;
  std::vector<int32_t> faces;
  // Face slots are the even numbers from 2: with S = 4 they are 2, 4, 6, 8, 10 and 12, the top,
  // the bottom and four sides.
  for (int i = 0; i < S + 2; ++i) faces.push_back(2 * i + 2);
  const int32_t nf = static_cast<int32_t>(faces.size());
  // The chain stops at the first failure. The solid goes into slot 0, which is why 0 is passed to
  // the builders as the solid's number.
  const bool ok = store(&b, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faces.data())) &&
                  build_project_faces(proj, block, side, sides.data(), S, offs.data(), 0, &b) == 0 &&
                  build_project_edges(proj, n, block, sides.data(), S, offs.data(), W, pos.data(), &b) == 0 &&
                  build_project_vertices(f, pos.data(), 0, sides.data(), S, offs.data(), W, &b) == 0;
  return scratch::hand_over(ok, &b, out);
}
