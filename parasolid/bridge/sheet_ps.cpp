/*
 * Cuts a psurface into kernel patches at its breakpoints and joins them into one sheet body by
 * describing the whole closed topology in a single call. create_sheet_ps picks the road: a direct
 * one-face body, its own open grid, or the v-closed, u-closed or pole builder. Each grid builder
 * gets geometry tags from split_psurface_patches_ps, fills a sheet_topology that refers to those
 * tags by position, and passes both to build_sheet and then check_sheet. The index formulas of
 * grid tie the split arrays to the loops, so the two sides must change together. Kernel errors
 * pass through the shared ps_error_word.
 */
#include "parasolid/bridge/sheet_ps.h"

#include <array>
#include <cstdlib>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/surface_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// Breakpoints of one direction: the first value, inner values of full multiplicity, the last.
std::vector<double> breakpoints(const gco::psurface* s, bool u) {
  const int deg = u ? s->degree_u : s->degree_v;
  const int n = u ? s->ncols : s->nrows;
  std::vector<double> vals;
  std::vector<int> mults;
  if (s->kind == 'n') {
    int count = 0;
    double* v = nullptr;
    int* m = nullptr;
    unique_knots(u ? s->uknots : s->vknots, n, &count, &v, &m);
    for (int i = 0; i < count; ++i) vals.push_back(v[i]), mults.push_back(m[i]);
    // The two arrays from unique_knots are owned here and are released once their values are
    // copied.
    delete[] v;
    delete[] m;
  } else {
    // Without knots of its own the direction has n - deg uniform spans. With n = 6 and deg = 3 the
    // values are 0, 1, 2, 3 with multiplicities 3, 1, 1, 3, so just 0 and 3 survive below; with
    // deg = 1 each inner value has full multiplicity and is kept.
    for (int i = 0; i <= n - deg; ++i) {
      vals.push_back(i);
      mults.push_back(i == 0 || i == n - deg ? deg : 1);
    }
  }
  std::vector<double> out;
  // The two end values are kept whatever their multiplicity. An inner value of lower multiplicity
  // stays inside its patch, because the surface is smoother than C0 there.
  for (size_t i = 0; i < vals.size(); ++i)
    if (i == 0 || i + 1 == vals.size() || mults[i] == deg) out.push_back(vals[i]);
  // A lone value is repeated so that the result has a start and an end. An empty knot set stays
  // empty, and the split rejects it by its size.
  if (out.size() < 2 && !vals.empty()) out.push_back(vals.back());
  return out;
}

// The iso pcurve of a patch as a kernel curve; its first and last points (origin added).
int patch_side(const gco::psurface* p, int direction, double value, int* tag, double first[3],
               double last[3]) {
  // Direction 2 gives the side that runs along u and direction 1 the side that runs along v; the
  // callers pass 0.0 for the start side of the patch and 1.0 for its end side.
  gco::pcurve* pc = nullptr;
  if (psurface_iso_pcurve_by_kind(p, direction, value, 1, &pc) != 0 || !pc) {
    progress_error("Error in Parasolid surface edge definition\n");
    return -1;
  }
  int rc = create_pcurve_ps(pc, 1, tag);
  if (rc != 0) progress_error("Error in Parasolid surface edge creation\n");
  // Control points are stored four numbers apart, so with 5 points the last one starts at index
  // 16. The ends are filled even when the curve creation failed, and the pcurve is freed on both
  // outcomes.
  for (int i = 0; i < 3; ++i) {
    first[i] = pc->points[i] + pc->origin[i];
    last[i] = pc->points[4 * (pc->npoints - 1) + i] + pc->origin[i];
  }
  free_pcurve(&pc);
  return rc == 0 ? 0 : -1;
}

int make_point(const double p[3], int* tag) {
  if (create_point_ps(p[0], p[1], p[2], tag) != 0) {
    progress_error("Error in Parasolid surface vertex creation\n");
    return -1;
  }
  return 0;
}

// A grid topology: faces (patches first, rubber last) with loops of signed 1-based edge
// numbers, edges with their two vertex numbers (0-based), and which curve and point each
// edge and vertex takes from the split arrays.
struct sheet_topology {
  // Indexed as face, loop, edge use. Edge numbers start at 1 so that the sign can carry the
  // direction: 3 walks edge 3 from its first vertex to its second, -3 walks it backwards.
  std::vector<std::vector<std::vector<int>>> faces;
  std::vector<std::array<int, 2>> edges;
  // Kept apart from the edge list because the pole grid numbers its edges and vertices differently
  // from the split arrays; in the other grids both maps are the identity.
  std::vector<int> edge_curve;
  std::vector<int> vertex_point;
};

// The u-edges come first, nu for each v breakpoint, and the v-edges follow. For an open grid of nu
// = 2, nv = 1 the u-edges are 0 to 3 and the v-edges 4 to 6, so vedge(0, 2) is 6 and vertex(2, 1)
// is 5. A wrapped direction has one row or column fewer, which uc and vc subtract.
struct grid {
  int nu = 0, nv = 0, uc = 0, vc = 0;
  int uedge(int r, int k) const { return r * nu + k; }
  int vedge(int r, int c) const { return nu * (nv + 1 - vc) + r * (nu + 1 - uc) + c; }
  int vertex(int c, int r) const { return r * (nu + 1 - uc) + c; }
};

// Numbering and CRTOBY, geometry attached, rubber face pierced. [out] *body.
int build_sheet(const sheet_topology& t, const std::vector<int>& patches,
                const std::vector<int>& curves, const std::vector<int>& points,
                const char* pierce_msg, int* body) {
  const int nf = static_cast<int>(t.faces.size());
  int nl = 0;
  for (const auto& f : t.faces) nl += static_cast<int>(f.size());
  const int ne = static_cast<int>(t.edges.size());
  const int nvtx = static_cast<int>(t.vertex_point.size());
  // Entities are numbered from 1 in the order body, shell, faces, loops, edges, vertices. An open
  // grid of 2 by 1 patches has 3 faces with the rubber, 3 loops, 7 edges and 6 vertices: faces
  // start at 3, loops at 6, edges at 9, vertices at 16, and the total is 21.
  const int first_face = 3, first_loop = first_face + nf, first_edge = first_loop + nl;
  const int first_vertex = first_edge + ne;
  const int total = first_vertex + nvtx - 1;
  std::vector<int> classes(total), ids(total);
  std::vector<std::vector<int>> kids(total);
  std::vector<char> has(total, 0);
  for (int i = 0; i < total; ++i) ids[i] = i + 1;
  classes[0] = PSK_CLASS_BODY, kids[0] = {2}, has[0] = 1;
  classes[1] = PSK_CLASS_SHELL, has[1] = 1;
  int loop = first_loop;
  for (int f = 0; f < nf; ++f) {
    kids[1].push_back(first_face + f);
    const int p = first_face + f - 1;
    classes[p] = PSK_CLASS_FACE, has[p] = 1;
    for (const auto& l : t.faces[f]) {
      kids[p].push_back(loop);
      const int lp = loop - 1;
      classes[lp] = PSK_CLASS_LOOP, has[lp] = 1;
      // The sign of an edge use is carried over to its entity number. With first_edge = 9, use 2
      // becomes 10 and use -2 becomes -10.
      for (int e : l) kids[lp].push_back(e > 0 ? first_edge + e - 1 : -(first_edge - e - 1));
      ++loop;
    }
  }
  for (int e = 0; e < ne; ++e) {
    const int p = first_edge + e - 1;
    classes[p] = PSK_CLASS_EDGE, has[p] = 1;
    kids[p].push_back(first_vertex + t.edges[e][0]);
    // An edge that starts and ends at the same vertex lists that vertex once.
    if (t.edges[e][1] != t.edges[e][0]) kids[p].push_back(first_vertex + t.edges[e][1]);
  }
  // Vertices have no children, so their flag in has stays 0 and their entry in the list of child
  // lists stays 0 as well.
  for (int v = 0; v < nvtx; ++v) classes[first_vertex + v - 1] = PSK_CLASS_VERTEX;
  std::vector<int> child_lists(total, 0);
  for (int i = 0; i < total; ++i)
    if (has[i] && create_int_list_ps(kids[i].data(), static_cast<int>(kids[i].size()), &child_lists[i]))
      return -1;
  int lclasses = 0, lids = 0, lchilds = 0, result = 0;
  if (create_tag_list_ps(child_lists.data(), total, &lchilds) ||
      create_int_list_ps(classes.data(), total, &lclasses) ||
      create_int_list_ps(ids.data(), total, &lids))
    return -1;
  // The option tells CRTOBY that the topology is closed by a face added for that purpose, which is
  // the rubber face at the end of t.faces.
  const int option = PSK_CRTOBY_CLOSED_BY_EXTRA_FACES;
  int state = 0, bad = 0;
  CRTOBY(&option, &lclasses, &lids, &lchilds, &result, &state, &bad, &ps_error_word);
  // Both answers count: the error word reports a failed call, the state a topology that CRTOBY did
  // not accept.
  if (ps_error_word != 0 || state != PSK_CRTOBY_OK)
    return report_ps_error2("CRTOBY error %d ret code %d\n", ps_error_word, state);
  std::vector<int> tags(total);
  const int one = 1;
  // The tags are read back in the order of the ids, so the entity numbered n is found at tags[n -
  // 1]. The attachments below rest on that.
  GTTGLI(&result, &one, &total, tags.data(), &ps_error_word);
  if (ps_error_word != 0) return report_ps_error("Error %d in reading list of topology tags\n", ps_error_word);
  const int sense = 1;
  // The loop runs over the patches and not over the faces. The rubber face is the one face more,
  // and it gets no surface.
  for (size_t f = 0; f < patches.size(); ++f) {
    ATTGEO(&tags[first_face - 1 + f], &patches[f], &sense, &ps_error_word);
    if (ps_error_word != 0) return report_ps_error("Error %d in attaching surface patch to face\n", ps_error_word);
  }
  for (int e = 0; e < ne; ++e) {
    ATTGEO(&tags[first_edge - 1 + e], &curves[t.edge_curve[e]], &sense, &ps_error_word);
    if (ps_error_word != 0) return report_ps_error("Error %d in attaching curve to edge\n", ps_error_word);
  }
  for (int v = 0; v < nvtx; ++v) {
    ATTGEO(&tags[first_vertex - 1 + v], &points[t.vertex_point[v]], &sense, &ps_error_word);
    if (ps_error_word != 0) return report_ps_error("Error %d in attaching point to vertex\n", ps_error_word);
  }
  *body = tags[0];
  // The rubber face has to be the last face, since it is found here by position. The body tag is
  // already handed out by now, so a failed pierce returns an error with *body set.
  PIERCE(&tags[first_face - 1 + nf - 1], &ps_error_word);
  if (ps_error_word != 0) return report_ps_error(pierce_msg, ps_error_word);
  return 0;
}

// The check with "check" on. pole: the pole builder's wording for one unreadable fault.
int check_sheet(int* body, bool pole) {
  if (ps_bridge_options.nocheck) return 0;
  const int zero = 0;
  int count = 0, states = 0, ents = 0, posns = 0, ifail = 0;
  CHCKEN(body, &zero, &zero, &count, &states, &ents, &posns, &ifail);
  // A clean answer needs both a zero error word and a zero count; a failed check call drops the
  // body just as several faults do.
  if (ifail == 0 && count == 0) return 0;
  if (count > 1 || ifail != 0) {
    *body = -1;
    return report_ps_error("Sheet body creation - CHCKEN gives %d errors \n", count);
  }
  // Exactly one fault is left at this point, so one token is read from the states list to see
  // which one it is.
  const int one = 1;
  int token = 0;
  GTINLI(&states, &one, &one, &token, &ifail);
  if (ifail != 0) {
    *body = -1;
    progress_error(pole ? "Sheet body creation - CHCKEN gives error\n"
                        : "Sheet body creation - CHCKEN gives 1 error\n");
    return -1;
  }
  // This one token is tolerated, as it stands for a failure of the checker itself. Any other
  // single fault drops the body tag.
  if (token != PSK_CHECK_FACE_FACE_CHECK_FAIL) {
    *body = -1;
    return report_ps_error("Sheet body creation - CHCKEN gives error %d\n", token);
  }
  progress_error("Error in checker for this sheet body - checker failure\n");
  progress_error("Continuing with processing for this sheet body ...\n");
  run_status.write_status = 1;
  return 0;
}

// gco_id is used as an index without a range test, so it must name an existing slot. An empty
// slot, another entity type or a missing record gives null.
const gco::psurface* psurface_of(gco_slot* slots, int gco_id) {
  gco_slot* s = &slots[gco_id];
  if (!s->header || s->header->type != GCO_PSURFACE || !s->record) return nullptr;
  return static_cast<const gco::psurface*>(s->record);
}

// The split for a builder: 1 when a single patch already made the body.
int split_for(gco_slot* slots, int gco_id, int uc, int vc, grid* g, std::vector<int>* patches,
              std::vector<int>* curves, std::vector<int>* points, int* body) {
  const gco::psurface* s = psurface_of(slots, gco_id);
  if (!s || split_psurface_patches_ps(s, uc, vc, &g->nu, &g->nv, patches, curves, points) != 0) {
    progress_error("Error in creation of surface patches for sheet surface id %d\n", gco_id);
    return -1;
  }
  g->uc = uc, g->vc = vc;
  // A real grid has at least two curves even when it wraps both ways (1 * 1 + 1 * 1), so a single
  // entry holding this token can only be the one-patch answer, where patches[0] is a body and not
  // a surface.
  if (curves->size() == 1 && (*curves)[0] == PSK_CRTOBY_OK) {
    *body = (*patches)[0];
    return 1;
  }
  return 0;
}

}  // namespace

int create_surface_sheet_ps(int surface, int* body) {
  const int zero = 0;
  int options = 0, optdata = 0, ifail = 0;
  CRBYGE(&surface, &zero, &options, &optdata, body, &ifail);
  if (ifail != 0) return report_ps_error("Error in conversion of surface as sheet body - error %d\n", ifail);
  return 0;
}

int split_psurface_patches_ps(const gco::psurface* s, int uc, int vc, int* nu, int* nv,
                              std::vector<int>* patches, std::vector<int>* curves,
                              std::vector<int>* points) {
  patches->clear(), curves->clear(), points->clear();
  std::vector<double> ub = breakpoints(s, true), vb = breakpoints(s, false);
  if (ub.size() < 2 || vb.size() < 2) return report_error_fail("Error in surface vtrim for patch creation\n");
  // With one patch in a wrapped direction, its start and end side would be the same edge and each
  // cross edge would close on itself. A middle breakpoint gives two patches: 0 and 3 become 0, 1.5
  // and 3. A surface of one patch in both directions is left alone for the direct road below.
  if (vc == 1 && vb.size() == 2 && ub.size() > 2) vb.insert(vb.begin() + 1, 0.5 * (vb[0] + vb[1]));
  if (uc == 1 && ub.size() == 2 && vb.size() > 2) ub.insert(ub.begin() + 1, 0.5 * (ub[0] + ub[1]));
  *nu = static_cast<int>(ub.size()) - 1;
  *nv = static_cast<int>(vb.size()) - 1;
  // When the surface or its one-face body cannot be made, nothing has been pushed yet and the work
  // goes on as a grid of one patch.
  if (*nu == 1 && *nv == 1) {
    int surf = 0, body = -1;
    if (create_bspline_surface_ps(s, &surf) == 0 && create_surface_sheet_ps(surf, &body) == 0) {
      patches->push_back(body);
      curves->push_back(PSK_CRTOBY_OK);
      return 0;
    }
  }
  grid g;
  g.nu = *nu, g.nv = *nv, g.uc = uc, g.vc = vc;
  // The arrays get their full size first because the loop fills them by grid index and not in
  // order. For nu = 2, nv = 3 and vc = 1 that is 6 patches, 6 + 9 = 15 curves and 9 points.
  patches->assign(static_cast<size_t>(g.nu) * g.nv, 0);
  curves->assign(static_cast<size_t>(g.nu) * (g.nv + 1 - vc) + static_cast<size_t>(g.nv) * (g.nu + 1 - uc), 0);
  points->assign(static_cast<size_t>(g.nu + 1 - uc) * (g.nv + 1 - vc), 0);
  gco::psurface* src = const_cast<gco::psurface*>(s);
  // A copy of the surface is trimmed to its v row once, and each patch is then cut in u from a
  // copy of that row. The caller's surface is not trimmed, and a direction with one patch skips
  // its trim.
  for (int r = 0; r < g.nv; ++r) {
    gco::psurface* row = copy_psurface(&src);
    if (!row) return report_error_fail("Error in surface vtrim for patch creation\n");
    if (g.nv > 1 && trim_psurface_v(row, vb[r], vb[r + 1]) != 0) {
      free_psurface(&row);
      return report_error_fail("Error in surface vtrim for patch creation\n");
    }
    for (int k = 0; k < g.nu; ++k) {
      gco::psurface* p = copy_psurface(&row);
      int rc = p ? 0 : -1;
      if (rc == 0 && g.nu > 1 && trim_psurface_u(p, ub[k], ub[k + 1]) != 0) {
        rc = report_error_fail("Error in surface utrim for patch creation\n");
      }
      if (rc == 0 && create_bspline_surface_ps(p, &(*patches)[r * g.nu + k]) != 0)
        rc = report_error_fail("Error in Parasolid surface patch creation\n");
      double first[3], last[3];
      // Each patch makes its own start sides and start corner. The end sides are made just by the
      // last patch of a direction that does not wrap, so every shared edge and corner gets one
      // curve and one point, not one from each neighbour.
      const bool last_patch = k == g.nu - 1;
      if (rc == 0) rc = patch_side(p, 2, 0.0, &(*curves)[g.uedge(r, k)], first, last);
      if (rc == 0) rc = make_point(first, &(*points)[g.vertex(k, r)]);
      if (rc == 0 && last_patch && uc == 0) rc = make_point(last, &(*points)[g.vertex(k + 1, r)]);
      if (rc == 0 && r == g.nv - 1 && vc == 0) {
        rc = patch_side(p, 2, 1.0, &(*curves)[g.uedge(r + 1, k)], first, last);
        if (rc == 0) rc = make_point(first, &(*points)[g.vertex(k, r + 1)]);
        if (rc == 0 && last_patch && uc == 0) rc = make_point(last, &(*points)[g.vertex(k + 1, r + 1)]);
      }
      // The corner points already come from the u-edges, so the ends returned for the v-edges are
      // not used.
      if (rc == 0) rc = patch_side(p, 1, 0.0, &(*curves)[g.vedge(r, k)], first, last);
      if (rc == 0 && last_patch && uc == 0) rc = patch_side(p, 1, 1.0, &(*curves)[g.vedge(r, k + 1)], first, last);
      if (p) free_psurface(&p);
      if (rc != 0) {
        free_psurface(&row);
        return -1;
      }
    }
    free_psurface(&row);
  }
  return 0;
}

int create_sheet_ps(gco_slot* slots, int gco_id, int* body) {
  *body = -1;
  gco::psurface* s = const_cast<gco::psurface*>(psurface_of(slots, gco_id));
  if (!s) return report_error_fail("Error in creation of surface patches for sheet surface id\n");
  // Degree + 1 control points both ways mean a single Bezier patch, which needs no grid. If the
  // direct road fails, *body goes back to -1 and the tests below choose a grid.
  if (s->ncols == s->degree_u + 1 && s->nrows == s->degree_v + 1) {
    int surf = 0;
    if (create_bspline_surface_ps(s, &surf) == 0 && create_surface_sheet_ps(surf, body) == 0) return 0;
    *body = -1;
  }
  int uclosed = 0, vclosed = 0;
  double box[4];
  psurface_closed(s, &uclosed, &vclosed, box);
  // The order of the tests matters: a surface closed both ways takes the v-closed grid, where its
  // two u ends stay separate edges. The pole test is reached just for surfaces open both ways.
  if (vclosed == 1) return create_vclosed_sheet_ps(slots, gco_id, body);
  if (uclosed == 1) return create_uclosed_sheet_ps(slots, gco_id, body);
  int ucode = 0, vcode = 0;
  psurface_degenerate_ends_tol(s, 1e-7, &ucode, &vcode, box);
  if (ucode == 1) return create_pole_sheet_ps(slots, gco_id, body);
  grid g;
  std::vector<int> patches, curves, points;
  const int got = split_for(slots, gco_id, 0, 0, &g, &patches, &curves, &points, body);
  if (got != 0) return got < 0 ? -1 : 0;
  sheet_topology t;
  // Each loop runs round the patch: start u-edge and far v-edge forwards, end u-edge and near
  // v-edge backwards. In a grid of 2 by 1 patches the first patch gets 1, 6, -3, -5.
  for (int r = 0; r < g.nv; ++r)
    for (int k = 0; k < g.nu; ++k)
      t.faces.push_back({{g.uedge(r, k) + 1, g.vedge(r, k + 1) + 1, -(g.uedge(r + 1, k) + 1), -(g.vedge(r, k) + 1)}});
  // The rubber loop takes every outer edge against the direction its patch uses, so each edge is
  // used once each way and the topology closes. For 2 by 1 patches it is 5, 3, 4, -7, -2, -1.
  std::vector<int> rubber;
  for (int r = 0; r < g.nv; ++r) rubber.push_back(g.vedge(r, 0) + 1);
  for (int k = 0; k < g.nu; ++k) rubber.push_back(g.uedge(g.nv, k) + 1);
  for (int r = 0; r < g.nv; ++r) rubber.push_back(-(g.vedge(g.nv - 1 - r, g.nu) + 1));
  for (int k = 0; k < g.nu; ++k) rubber.push_back(-(g.uedge(0, g.nu - 1 - k) + 1));
  t.faces.push_back({rubber});
  // The edges must be pushed in the order of uedge and vedge, since the loops above name them by
  // position.
  for (int r = 0; r <= g.nv; ++r)
    for (int k = 0; k < g.nu; ++k) t.edges.push_back({g.vertex(k, r), g.vertex(k + 1, r)});
  for (int r = 0; r < g.nv; ++r)
    for (int c = 0; c <= g.nu; ++c) t.edges.push_back({g.vertex(c, r), g.vertex(c, r + 1)});
  for (size_t e = 0; e < t.edges.size(); ++e) t.edge_curve.push_back(static_cast<int>(e));
  for (size_t v = 0; v < points.size(); ++v) t.vertex_point.push_back(static_cast<int>(v));
  if (build_sheet(t, patches, curves, points, "Error %d in removing rubber face\n", body)) return -1;
  return check_sheet(body, false);
}

int create_vclosed_sheet_ps(gco_slot* slots, int gco_id, int* body) {
  *body = -1;
  grid g;
  std::vector<int> patches, curves, points;
  const int got = split_for(slots, gco_id, 0, 1, &g, &patches, &curves, &points, body);
  if (got != 0) return got < 0 ? -1 : 0;
  // The end side of the last row is the start side of row 0. With nv = 2, row 1 ends on the
  // u-edges of row 0, which closes the tube without a seam gap.
  auto urow = [&](int r) { return r % g.nv; };
  sheet_topology t;
  for (int r = 0; r < g.nv; ++r)
    for (int k = 0; k < g.nu; ++k)
      t.faces.push_back({{g.uedge(r, k) + 1, g.vedge(r, k + 1) + 1, -(g.uedge(urow(r + 1), k) + 1), -(g.vedge(r, k) + 1)}});
  // The tube is open at its two u ends, so the one rubber face has two loops, a ring at each end,
  // both against the patches. With nu = 1 and nv = 2 they are 3, 5 and -6, -4.
  std::vector<int> left, right;
  for (int r = 0; r < g.nv; ++r) left.push_back(g.vedge(r, 0) + 1);
  for (int r = 0; r < g.nv; ++r) right.push_back(-(g.vedge(g.nv - 1 - r, g.nu) + 1));
  t.faces.push_back({left, right});
  for (int r = 0; r < g.nv; ++r)
    for (int k = 0; k < g.nu; ++k) t.edges.push_back({g.vertex(k, r), g.vertex(k + 1, r)});
  for (int r = 0; r < g.nv; ++r)
    for (int c = 0; c <= g.nu; ++c) t.edges.push_back({g.vertex(c, r), g.vertex(c, urow(r + 1))});
  for (size_t e = 0; e < t.edges.size(); ++e) t.edge_curve.push_back(static_cast<int>(e));
  for (size_t v = 0; v < points.size(); ++v) t.vertex_point.push_back(static_cast<int>(v));
  if (build_sheet(t, patches, curves, points, "Error %d in removing vclosed rubber face\n", body)) return -1;
  return check_sheet(body, false);
}

int create_uclosed_sheet_ps(gco_slot* slots, int gco_id, int* body) {
  *body = -1;
  grid g;
  std::vector<int> patches, curves, points;
  const int got = split_for(slots, gco_id, 1, 0, &g, &patches, &curves, &points, body);
  if (got != 0) return got < 0 ? -1 : 0;
  // Columns wrap here: with nu = 3, patch 2 takes v-edge 0 as its far side. The v-edges and
  // vertices therefore run over nu columns and not nu + 1.
  auto col = [&](int c) { return c % g.nu; };
  sheet_topology t;
  for (int r = 0; r < g.nv; ++r)
    for (int k = 0; k < g.nu; ++k)
      t.faces.push_back({{g.uedge(r, k) + 1, g.vedge(r, col(k + 1)) + 1, -(g.uedge(r + 1, k) + 1), -(g.vedge(r, k) + 1)}});
  std::vector<int> top, bottom;
  for (int k = 0; k < g.nu; ++k) top.push_back(g.uedge(g.nv, k) + 1);
  for (int k = 0; k < g.nu; ++k) bottom.push_back(-(g.uedge(0, g.nu - 1 - k) + 1));
  t.faces.push_back({top, bottom});
  for (int r = 0; r <= g.nv; ++r)
    for (int k = 0; k < g.nu; ++k) t.edges.push_back({g.vertex(k, r), g.vertex(col(k + 1), r)});
  for (int r = 0; r < g.nv; ++r)
    for (int c = 0; c < g.nu; ++c) t.edges.push_back({g.vertex(c, r), g.vertex(c, r + 1)});
  for (size_t e = 0; e < t.edges.size(); ++e) t.edge_curve.push_back(static_cast<int>(e));
  for (size_t v = 0; v < points.size(); ++v) t.vertex_point.push_back(static_cast<int>(v));
  if (build_sheet(t, patches, curves, points, "Error %d in removing uclosed rubber face\n", body)) return -1;
  return check_sheet(body, false);
}

int create_pole_sheet_ps(gco_slot* slots, int gco_id, int* body) {
  *body = -1;
  grid g;
  std::vector<int> patches, curves, points;
  const int got = split_for(slots, gco_id, 0, 0, &g, &patches, &curves, &points, body);
  if (got != 0) return got < 0 ? -1 : 0;
  // Vertices: the pole (0), then vertex (c, r) for c = 1..nu at 1 + r nu + c - 1.
  auto vtx = [&](int c, int r) { return c == 0 ? 0 : 1 + r * g.nu + c - 1; };
  sheet_topology t;
  // These tables turn a grid position into the 1-based edge number. The v-edges of column 0 have
  // collapsed into the pole and get no edge, so their entries stay 0 and must not be used in a
  // loop.
  std::vector<int> edge_of_u((g.nv + 1) * g.nu), edge_of_v(g.nv * (g.nu + 1), 0);
  for (int r = 0; r <= g.nv; ++r)
    for (int k = 0; k < g.nu; ++k) {
      edge_of_u[r * g.nu + k] = static_cast<int>(t.edges.size()) + 1;
      t.edges.push_back({vtx(k, r), vtx(k + 1, r)});
      t.edge_curve.push_back(g.uedge(r, k));
    }
  for (int r = 0; r < g.nv; ++r)
    for (int c = 1; c <= g.nu; ++c) {
      edge_of_v[r * (g.nu + 1) + c] = static_cast<int>(t.edges.size()) + 1;
      t.edges.push_back({vtx(c, r), vtx(c, r + 1)});
      t.edge_curve.push_back(g.vedge(r, c));
    }
  auto ue = [&](int r, int k) { return edge_of_u[r * g.nu + k]; };
  auto ve = [&](int r, int c) { return edge_of_v[r * (g.nu + 1) + c]; };
  for (int r = 0; r < g.nv; ++r)
    for (int k = 0; k < g.nu; ++k) {
      // Patches that touch the pole have three sides. With nu = nv = 2 the first one is 1, 7, -3:
      // out from the pole, along the v-edge, and back to the pole.
      if (k == 0)
        t.faces.push_back({{ue(r, 0), ve(r, 1), -ue(r + 1, 0)}});
      else
        t.faces.push_back({{ue(r, k), ve(r, k + 1), -ue(r + 1, k), -ve(r, k)}});
    }
  // The rubber loop has no part for the collapsed side: it leaves the pole along the last row,
  // comes down the far side and returns to the pole along row 0.
  std::vector<int> rubber;
  for (int k = 0; k < g.nu; ++k) rubber.push_back(ue(g.nv, k));
  for (int r = 0; r < g.nv; ++r) rubber.push_back(-ve(g.nv - 1 - r, g.nu));
  for (int k = 0; k < g.nu; ++k) rubber.push_back(-ue(0, g.nu - 1 - k));
  t.faces.push_back({rubber});
  // All rows share the pole, so it takes the corner point of row 0. The other vertices follow in
  // the order of vtx.
  t.vertex_point.push_back(g.vertex(0, 0));
  for (int r = 0; r <= g.nv; ++r)
    for (int c = 1; c <= g.nu; ++c) t.vertex_point.push_back(g.vertex(c, r));
  if (build_sheet(t, patches, curves, points, "Error %d in removing rubber face\n", body)) return -1;
  return check_sheet(body, true);
}
