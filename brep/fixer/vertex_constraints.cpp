// Resolution of the vertex constraints of an ordered face group.

#include "brep/fixer/vertex_constraints.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "framework/run_log.h"
#include "gco/geometry_services.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// Settles how the faces around a crowded vertex depend on each other, by picking three faces that
// define the point and recording in the constraint table that the rest come after them.
// order_vertex_constraints walks the group and, by the smooth and crossing edges at each open
// vertex, sends it to the edge method, shared by order_level1_vertex and order_levelm_vertex, or
// to the method that compares surface normals. The table is the shared state: orders and marks
// written for one vertex are read again for the next, so the outcome depends on the order of the
// group. Model geometry is only read.
bool valid(const constraint_table& t, int f) { return f >= 0 && f < (int)t.size(); }

// The answer comes back through r; the status of precedes is dropped, so a call that leaves r
// alone reads as "does not precede".
int does_precede(const constraint_table& t, int a, int b) {
  int r = 0;
  precedes(t, a, b, &r);
  return r;
}

// The first face of the group on surface s, or -1.
int face_of_surface(const constraint_table& t, const int* group, int count, int s) {
  // Group members outside the table are passed over. When two faces of the group lie on one
  // surface, the first in group order stands for both.
  for (int g = 0; g < count; ++g)
    if (valid(t, group[g]) && t[group[g]].surf_gco_id == s) return group[g];
  return -1;
}

// Position of the face's point constraint for vertex v, or -1.
int vertex_entry(const constraint_set& s, int v) {
  // For kinds 8 and 9 face_id holds an index into vertex_data, so v must be that index and not the
  // vertex's gco id. Entries before fconstraint are not looked at.
  for (int c = s.fconstraint; c < s.nconstraint; ++c)
    if ((s.constraints[c].type == 8 || s.constraints[c].type == 9) && s.constraints[c].face_id == v)
      return c;
  return -1;
}

bool has_face_constraints(const constraint_set& s) {
  for (int c = 0; c < s.nconstraint; ++c)
    if (s.constraints[c].type != 8 && s.constraints[c].type != 9) return true;
  return false;
}

// Unit normal of surface s at the foot of point p (projection and cross product at tol).
bool surface_normal_at(gco_block* block, int s, const double p[3], double tol, double n[3]) {
  double foot[3], uv[2] = {0.0, 0.0};
  if (eval_surface_point_normal(p, block, s, tol, 0, foot, uv) != 0) return false;
  // Three triples: the point, then the u and v derivatives at d + 3 and d + 6. If the cross
  // product reports failure, the surface counts as having no normal here.
  double d[9];
  if (eval_surface_points_derivs(block, s, 1, uv, d) != 0) return false;
  return vec_unit_cross(d + 3, d + 6, n, tol) == 0;
}

struct best_choice {
  int face = -1;
  double d = 0.0;
};

// One competition for the third defining face.
void compete(const constraint_table& t, best_choice* b, int face, double d) {
  // Recorded order outranks steepness: a face with d 0.2 that precedes the holder replaces it even
  // if the holder has 0.9, since a defining face must not come after one it helps to order. Only
  // between unordered faces does the larger d win, and a tie keeps the earlier one.
  if (b->face < 0) {
    b->face = face, b->d = d;
  } else if (does_precede(t, face, b->face)) {
    b->face = face, b->d = d;
  } else if (does_precede(t, b->face, face)) {
    return;
  } else if (d > b->d) {
    b->face = face, b->d = d;
  }
}

// Outcome of the shared edge method for one smooth edge.
enum edge_result { kResolved = 0, kFail = -1, kSkip = 1 };

// Intersects the idea of the edge curve with a third surface: the two edge faces give the curve, a
// steep third face gives the point on it. Everything up to step 5 only reads the table, so a
// failed or skipped edge leaves no half-written order or mark behind.
edge_result resolve_at_smooth_edge(gco_block* block, std::vector<edge_data>* edges,
                                   std::vector<vertex_data>* vertices, int vi, int ei,
                                   constraint_table* t, const int* group, int count, bool level1) {
  const edge_result fail = level1 ? kFail : kSkip;
  const double cut = level1 ? 0.05 : 0.1;
  vertex_data& vd = (*vertices)[vi];
  const edge_data& ed = (*edges)[ei];
  gco::vertex* vx = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
  gco::edge* ge = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
  if (!vx || !ge) return fail;
  // 1. Edge point and tangent.
  double foot[3], param = 0.0, dist = 0.0, pd[6];
  // The vertex position may lie off the curve, so it is projected first. The tangent, and later
  // the normals of the candidate surfaces, are taken at the curve point in pd and not at the
  // vertex.
  if (project_point_to_curve(block, ge->curvid, vx->org, foot, &param, &dist) != 0) return fail;
  if (eval_gco_curve_tangents(block, ge->curvid, 1, &param, 0, pd) != 0) return fail;
  double tangent[3] = {pd[3], pd[4], pd[5]};
  // The tangent needs unit length because its dot product with a unit normal is compared with
  // fixed limits below.
  if (vec_normalize(tangent) != 0) return fail;
  // The two edge faces; an edge with one face, or a face outside the group, leaves the
  // second defining face undefined: the vertex is not resolved from this edge.
  const int f1 = face_of_surface(*t, group, count, ed.surf1);
  const int f2 = ed.surf2 >= 0 ? face_of_surface(*t, group, count, ed.surf2) : -1;
  if (f1 < 0 || f2 < 0) return fail;
  // 2. Candidates for the third face.
  best_choice first, fallback;
  std::vector<int> surface_faces;
  const int ns = std::min<int>(vd.nsurf, (int)vd.surfaces.size());
  for (int k = 0; k < ns; ++k) {
    const int s = vd.surfaces[k];
    const int f = face_of_surface(*t, group, count, s);
    if (f < 0) {
      // With a single smooth edge a surface that has no face in the group is ignored. With
      // several, it ends the attempt on this edge and the caller goes on to the next.
      if (level1) continue;
      return kSkip;
    }
    surface_faces.push_back(f);
    // The edge's own faces stay in surface_faces, from which step 4 removes them again, but they
    // cannot compete, as the edge runs along both.
    if (s == ed.surf1 || s == ed.surf2) continue;
    double n[3];
    if (!surface_normal_at(block, s, pd, 1e-9, n)) return fail;
    double d = 0.0;
    vec_dot_out(tangent, n, &d);
    // This is the sine of the angle between edge and surface: 0 when the surface runs along the
    // edge, 1 when it cuts it squarely. The limit 0.05 is about 2.9 degrees and 0.1 about 5.7; a
    // flatter cut would place the point poorly along the edge.
    d = std::fabs(d);
    if (d <= cut) continue;
    // Faces that already carry face constraints compete apart from the others and are preferred in
    // step 3: one with d 0.3 is chosen over an unconstrained face with d 0.9.
    compete(*t, has_face_constraints((*t)[f]) ? &first : &fallback, f, d);
  }
  // 3. The third defining face.
  int third = -1;
  if (first.face >= 0 && first.d >= 0.01) third = first.face;
  else if (fallback.face >= 0 && fallback.d >= 0.01) third = fallback.face;
  if (third < 0) {
    if (level1) {
      progress_info("multi surface vertex with no intersection found\n");
      return kFail;
    }
    return kSkip;
  }
  const int defining[3] = {f1, f2, third};
  // 4. The other faces.
  std::vector<int> others;
  // Two surfaces entries can lead to the same face, so each remaining face is kept once.
  for (int f : surface_faces) {
    if (f == f1 || f == f2 || f == third) continue;
    bool seen = false;
    for (int o : others) seen = seen || o == f;
    if (!seen) others.push_back(f);
  }
  if (!level1)
    for (int o : others)
      for (int d : defining)
        if (does_precede(*t, o, d)) return kSkip;
  // 5. Order each other face after each defining face.
  for (int o : others)
    for (int d : defining) {
      // A pair that already runs the other way must not be recorded, or the order would contain a
      // cycle. With one smooth edge such a pair is passed over here; with several, the check above
      // has already given up the edge, so looking for the pair in the lists is enough.
      const bool already = level1
                               ? (in_before_list((*t)[o], d) || does_precede(*t, o, d))
                               : (in_before_list((*t)[o], d) || in_after_list((*t)[o], d));
      if (already) continue;
      // The face that comes first is the second argument, the one that follows it the third.
      record_after(t, d, o);
      if (fix_debug) {
        if (level1)
          progress_debug("constraint 9 - vertex %d - %d is after %d\n", vd.vertex, o, d);
        else
          progress_debug("constraint 9a - %d is after %d\n", o, d);
      }
    }
  // 6. Marks.
  for (int d : defining) {
    // Defining faces keep their kind and values. The mark alone takes the entry out of the
    // driver's search, which accepts only iso_type 0.
    const int c = vertex_entry((*t)[d], vi);
    if (c >= 0) (*t)[d].constraints[c].iso_type = 1;
  }
  for (int o : others) {
    // A face without an entry for this vertex has still been ordered above; it just has nothing to
    // mark. Otherwise the entry names the curve and the third surface whose meeting gives the
    // point.
    const int c = vertex_entry((*t)[o], vi);
    if (c < 0) continue;
    constraint_entry& e = (*t)[o].constraints[c];
    e.type = 8;
    e.iso_type = 1;
    e.value1 = ge->curvid;
    e.value2 = (*t)[third].surf_gco_id;
  }
  return kResolved;
}

// Edge slots of the vertex: the first nsurf entries of its edges list.
void count_edges(const vertex_data& vd, const std::vector<edge_data>& edges, int* smooth,
                 int* cross) {
  *smooth = *cross = 0;
  const int n = std::min<int>(vd.nsurf, (int)vd.edges.size());
  for (int k = 0; k < n; ++k) {
    const int e = vd.edges[k];
    // Slots without a valid edge count as neither kind. Any edge type other than 2 counts as
    // smooth.
    if (e < 0 || e >= (int)edges.size()) continue;
    if (edges[e].type == 2) ++*cross;
    else ++*smooth;
  }
}

}  // namespace

int order_level1_vertex(gco_block* block, std::vector<face_data>*, std::vector<edge_data>* edges,
                        std::vector<vertex_data>* vertices, int vi, constraint_table* t,
                        const int* group, int count) {
  if (vi < 0 || vi >= (int)vertices->size()) return -1;
  const vertex_data& vd = (*vertices)[vi];
  const int n = std::min<int>(vd.nsurf, (int)vd.edges.size());
  // The first edge that is not crossing decides the result; no second one is tried, which suits a
  // vertex with exactly one.
  for (int k = 0; k < n; ++k) {
    const int e = vd.edges[k];
    if (e < 0 || e >= (int)edges->size() || (*edges)[e].type == 2) continue;
    return resolve_at_smooth_edge(block, edges, vertices, vi, e, t, group, count, true) ==
                   kResolved
               ? 0
               : -1;
  }
  return -1;
}

int order_levelm_vertex(gco_block* block, std::vector<face_data>*, std::vector<edge_data>* edges,
                        std::vector<vertex_data>* vertices, int vi, constraint_table* t,
                        const int* group, int count, int /*ncross*/) {
  if (vi < 0 || vi >= (int)vertices->size()) return -1;
  const vertex_data& vd = (*vertices)[vi];
  const int n = std::min<int>(vd.nsurf, (int)vd.edges.size());
  bool resolved = false;
  // The loop goes on after a success. Orders recorded for one edge can make a later edge skip, and
  // when several succeed, the last one to treat a face as a follower leaves its curve and surface
  // in that face's entry.
  for (int k = 0; k < n; ++k) {
    const int e = vd.edges[k];
    if (e < 0 || e >= (int)edges->size() || (*edges)[e].type == 2) continue;
    if (resolve_at_smooth_edge(block, edges, vertices, vi, e, t, group, count, false) == kResolved)
      resolved = true;
  }
  return resolved ? 0 : -1;
}

// Sorts the faces into def, which define the point, and con, which must pass through it, then
// fills def up to three with faces whose normals differ enough. The table and the vertex are
// written only from step 8 on, so each return of -1 leaves them as they were.
int order_multi_point_vertex(gco_block* block, std::vector<face_data>*,
                             std::vector<vertex_data>* vertices, int vi, constraint_table* t,
                             const int* group, int count) {
  if (vi < 0 || vi >= (int)vertices->size()) return -1;
  vertex_data& vd = (*vertices)[vi];
  gco::vertex* vx = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
  if (!vx) return -1;
  struct member {
    int face;
    bool plane;
    double normal[3];
    int n8, n9;
  };
  // 1. Faces and normals per surface.
  std::vector<member> all;
  const int ns = std::min<int>(vd.nsurf, (int)vd.surfaces.size());
  for (int k = 0; k < ns; ++k) {
    const int s = vd.surfaces[k];
    const int f = face_of_surface(*t, group, count, s);
    if (f < 0) continue;
    member m{f, fixer_surface_type(block, s) == GCO_PLANE, {0, 0, 0}, 0, 0};
    // One missing normal abandons the whole vertex, because the parallel tests need all of them.
    if (!surface_normal_at(block, s, vx->org, 1e-5, m.normal)) {
      progress_error("Error in surface normal evaluation for m point vertex %d\n", vd.vertex);
      return -1;
    }
    all.push_back(m);
  }
  // 2. Defining candidates and constrained faces.
  std::vector<member> def, con;
  for (member m : all) {
    const constraint_set& s = (*t)[m.face];
    for (int c = 0; c < s.nconstraint; ++c) {
      // The counts run over the whole list of the face, this vertex included, so they tell how
      // many points already tie the surface down.
      m.n8 += s.constraints[c].type == 8;
      m.n9 += s.constraints[c].type == 9;
    }
    if (m.plane) {
      // A plane without constraints is free to move and goes to con with zero counts, which is how
      // step 5 recognizes it. Only planes ever enter con.
      if (s.nconstraint == 0) {
        m.n8 = m.n9 = 0;
        con.push_back(m);
        continue;
      }
      bool facec = false;
      for (int c = 0; c < s.nconstraint; ++c) facec = facec || s.constraints[c].type < 8;
      if (facec || m.n8 > 1) def.push_back(m);
      else con.push_back(m);
    } else {
      const int c = vertex_entry(s, vi);
      // A curved face already bound to pass through this vertex is left out of both lists: it
      // neither defines the point nor gets a new order.
      if (s.nconstraint > 0 && c >= 0 && s.constraints[c].type == 8) continue;
      def.push_back(m);
    }
  }
  auto cosine = [](const member& a, const member& b) {
    double c = 0.0;
    vec_dot_out(a.normal, b.normal, &c);
    // The absolute value makes opposite normals count as parallel. A limit of 0.1 on 1 - cosine is
    // about 26 degrees, 0.01 about 8.
    return std::fabs(c);
  };
  auto parallel_to_def = [&](const member& m, double within) {
    for (const member& d : def)
      if (1.0 - cosine(m, d) <= within) return true;
    return false;
  };
  // Whether a constrained face before position i precedes the face at i.
  auto preceded_before = [&](size_t i) {
    // Only earlier positions are examined, so this relies on the sorting in step 4.
    for (size_t j = 0; j < i; ++j)
      if (does_precede(*t, con[j].face, con[i].face)) return true;
    return false;
  };
  // Three defining faces need no filling. Four or more also pass by, and step 7 then leaves the
  // vertex unresolved.
  if (def.size() <= 2) {
    // 4. Constrained faces: a face before those it precedes.
    long long budget = (long long)con.size() * (long long)con.size();
    // After a swap i stays, since the face brought forward may itself be preceded by another. The
    // budget, 9 rounds for three faces, ends the loop even if the recorded orders form a cycle.
    for (size_t i = 0; i < con.size();) {
      bool swapped = false;
      if (budget > 0) {
        --budget;
        for (size_t j = i + 1; j < con.size() && !swapped; ++j)
          if (does_precede(*t, con[j].face, con[i].face)) {
            std::swap(con[i], con[j]);
            swapped = true;
          }
      }
      if (!swapped) ++i;
    }
    // 5. Free faces whose normal is new.
    for (size_t i = 0; i < con.size() && def.size() < 3;) {
      if (con[i].n8 == 0 && con[i].n9 == 0 && !parallel_to_def(con[i], 0.1)) {
        def.push_back(con[i]);
        con.erase(con.begin() + i);
      } else {
        ++i;
      }
    }
    // 6. Then by their counts.
    while (def.size() < 3) {
      int best = -1;
      for (size_t i = 0; i < con.size(); ++i) {
        if (parallel_to_def(con[i], 0.01)) {
          // The minus sign ranks a parallel face behind those with positive counts in step 7,
          // where among such faces -2 then beats -5. The sign of n8 is taken off again before the
          // messages.
          con[i].n8 = -std::abs(con[i].n8);
          con[i].n9 = -std::abs(con[i].n9);
          continue;
        }
        if (preceded_before(i)) continue;
        // Most kind-8 points win, then most kind-9: of (1,9), (2,1) and (2,3) the last is taken.
        // Equal counts keep the earlier face.
        if (best < 0 || con[i].n8 > con[best].n8 ||
            (con[i].n8 == con[best].n8 && con[i].n9 > con[best].n9))
          best = (int)i;
      }
      if (best < 0) break;
      def.push_back(con[best]);
      con.erase(con.begin() + best);
    }
  }
  // 7. The case.
  int kind = 0;
  int third = -1;  // index into con of the kind -5 third face
  if (def.size() == 3) {
    kind = -4;
  } else if (def.size() == 2 && vd.nsurf == 4) {
    for (size_t i = 0; i < con.size(); ++i) {
      bool par = false;
      for (const member& d : def) {
        // A plane is compared only with defining planes here, so one rejected in step 6 for being
        // tangent to a curved defining face can still become the third.
        if (con[i].plane && !d.plane) continue;
        par = par || 1.0 - cosine(con[i], d) <= 0.01;
      }
      if (par || preceded_before(i)) continue;
      if (third < 0 || con[i].n8 > con[third].n8 ||
          (con[i].n8 == con[third].n8 && con[i].n9 > con[third].n9))
        third = (int)i;
    }
    if (third >= 0) kind = -5;
  }
  if (kind == 0) {
    if (fix_debug) progress_debug("Multi point constraint %d in %d required\n", (int)def.size(), vd.nsurf);
    return -1;
  }
  member third_face{};
  if (kind == -5) {
    // Copied before the erase, which shifts the positions in con. Appending it makes def[2] the
    // third face for all that follows.
    third_face = con[third];
    con.erase(con.begin() + third);
    def.push_back(third_face);
  }
  // 8. Marks and messages.
  vd.ctype = kind;
  // These are face indices into the table, while the messages print surface ids.
  vd.fix_id1 = def[0].face, vd.fix_id2 = def[1].face, vd.fix_id3 = def[2].face;
  if (fix_debug)
    progress_debug(kind == -4 ? "3pt vertex %d to use faces %d %d %d\n"
                              : "3pt type -5 vertex %d to use faces %d %d %d\n",
                   vd.vertex, (*t)[def[0].face].surf_gco_id, (*t)[def[1].face].surf_gco_id,
                   (*t)[def[2].face].surf_gco_id);
  auto constrain = [&](member& m, bool type5) {
    m.n8 = std::abs(m.n8);
    if (fix_debug)
      progress_debug(type5 ? "face %d constrained to type -5 vertex %d, existing n8 %d\n"
                           : "face %d constrained to vertex %d, existing n8 %d\n",
                     (*t)[m.face].surf_gco_id, vd.vertex, m.n8);
    const int c = vertex_entry((*t)[m.face], vi);
    if (c >= 0) {
      (*t)[m.face].constraints[c].type = 8;
      (*t)[m.face].constraints[c].iso_type = 3;
    }
  };
  for (member& m : con) constrain(m, false);
  // The third face is both: it turns into kind 8 like the constrained faces and still counts among
  // the three that define the point.
  if (kind == -5) constrain(def[2], true);
  for (const member& d : def) {
    const int c = vertex_entry((*t)[d.face], vi);
    if (c >= 0) (*t)[d.face].constraints[c].iso_type = 3;
  }
  // 9. The kind -5 third face after the other two.
  if (kind == -5)
    for (int k = 0; k < 2; ++k) {
      const int f = def[k].face, th = def[2].face;
      // An opposite order already in the table is kept and the new one dropped, as both together
      // would form a cycle. Step 10 does the same.
      if (does_precede(*t, th, f)) {
        if (fix_debug) progress_debug("constraint -5 prevention for %d to be after %d\n", th, f);
        continue;
      }
      record_after(t, f, th);
      if (fix_debug) progress_debug("constraint -5 %d is after %d\n", th, f);
    }
  // 10. Constrained faces after the three.
  for (const member& m : con)
    for (const member& d : def) {
      if (does_precede(*t, m.face, d.face)) {
        if (fix_debug)
          progress_debug("constraint -4 prevention for %d to be after %d\n", m.face, d.face);
        continue;
      }
      record_after(t, d.face, m.face);
      if (fix_debug) progress_debug("constraint -4 %d is after %d\n", m.face, d.face);
    }
  return 0;
}

int order_vertex_constraints(gco_block* block, std::vector<face_data>* faces,
                             std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                             constraint_table* t, const int* group, int count) {
  int status = 0;
  for (int g = 0; g < count; ++g) {
    const int f = group[g];
    if (!valid(*t, f)) continue;
    for (int c = 0; c < (*t)[f].nconstraint; ++c) {
      // A copy, because the calls below rewrite entries of this same table.
      const constraint_entry e = (*t)[f].constraints[c];
      // Resolving a vertex marks its entries on the other faces too, so they are passed over
      // later. A vertex that failed is tried again from each further face holding an open entry,
      // and the -1 remains even if a later try succeeds.
      if (e.type != 9 || e.iso_type != 0) continue;
      const int vi = e.face_id;
      if (vi < 0 || vi >= (int)vertices->size()) continue;
      int s = 0, x = 0;
      count_edges((*vertices)[vi], *edges, &s, &x);
      // One smooth edge goes to the edge method whatever the number of crossing edges. A vertex
      // with no usable edge matches no branch and stays open without an error.
      if (s == 1) {
        if (order_level1_vertex(block, faces, edges, vertices, vi, t, group, count) != 0) {
          if (fix_debug) progress_info("Error in evaluation of level 1 vertex constraint\n");
          status = -1;
        }
      } else if (s == 0 && x > 0) {
        if (order_multi_point_vertex(block, faces, vertices, vi, t, group, count) != 0) {
          if (fix_debug) progress_info("Error in evaluation of level m vertex constraint\n");
          status = -1;
        }
      } else if (s >= 2 && x > 0) {
        if (order_levelm_vertex(block, faces, edges, vertices, vi, t, group, count, x) != 0) {
          if (fix_debug) progress_info("Error in evaluation of level m vertex constraint\n");
          status = -1;
        }
      } else if (s >= 2) {
        // Smooth edges alone give no steep third surface to look for; the entry stays kind 9 and
        // the status is not changed.
        if (fix_debug)
          progress_info("Info only - multiple parallel vertex constraints at %d\n",
                        (*vertices)[vi].vertex);
      }
    }
  }
  return status;
}
