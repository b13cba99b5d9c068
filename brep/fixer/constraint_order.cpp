// Ordering of a face group: rules, passes, deletion and placement.

#include "brep/fixer/constraint_order.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/fillet_block.h"
#include "brep/fixer/fixer_surfaces.h"
#include "brep/fixer/srev_classify.h"
#include "brep/fixer/tcyl_classify.h"
#include "brep/fixer/vertex_constraints.h"
#include "framework/run_log.h"
#include "geometry/curves/planes_lines.h"

namespace {

bool valid(const constraint_table& t, int f) { return f >= 0 && f < (int)t.size(); }

int surf_type(gco_block* block, const constraint_table& t, int f) {
  return valid(t, f) ? fixer_surface_type(block, t[f].surf_gco_id) : -1;
}

int does_precede(const constraint_table& t, int a, int b) {
  int r = 0;
  precedes(t, a, b, &r);
  return r;
}

// Records that r is after n (add_after) and writes the rule's message when recorded.
bool after_msg(constraint_table* t, int n, int r, const char* label) {
  // add_after refuses a relation that would close a cycle or repeat a direct one, so a rule can
  // try a pair without checking first.
  if (add_after(t, n, r) != 0) return false;
  if (fix_debug) progress_info("constraint %s - %d is after %d\n", label, r, n);
  return true;
}

int group_position(const int* group, int count, int face) {
  for (int i = 0; i < count; ++i)
    if (group[i] == face) return i;
  return -1;
}

// Rule 1: the first open neighbour that R can follow.
void rule_one(constraint_table* t, int r) {
  const constraint_set& s = (*t)[r];
  // Runs when one neighbour of R is not yet after it. Neighbours already before R, or that R
  // precedes, are refused by add_after, and the loop goes on to the next.
  for (int c = 0; c < s.fconstraint; ++c) {
    const int n = (*t)[r].constraints[c].face_id;
    if (!valid(*t, n) || in_after_list((*t)[r], n)) continue;
    if (after_msg(t, n, r, "1")) return;
  }
}

// Whether Q is covered from N for rule 5.
bool covered(const constraint_table& t, int r, int n, int q) {
  // Q counts as covered when it is N itself, a neighbour of N, or reached through one further face
  // M other than R. On that last step M's constraint to Q must have type 14 or a type below 4.
  if (q == n) return true;
  const constraint_set& ns = t[n];
  if (find_constraint_to(ns, q) >= 0) return true;
  for (int m = 0; m < ns.fconstraint; ++m) {
    const int mf = ns.constraints[m].face_id;
    if (mf == r || !valid(t, mf)) continue;
    const constraint_set& ms = t[mf];
    for (int k = 0; k < ms.fconstraint; ++k) {
      const constraint_entry& e = ms.constraints[k];
      if ((e.type < 4 || e.type == 14) && e.face_id == q) return true;
    }
  }
  return false;
}

// Rule 5: R after every neighbour not yet related.
void rule_five(constraint_table* t, int r) {
  for (int c = 0; c < (*t)[r].fconstraint; ++c) {
    const constraint_entry& e = (*t)[r].constraints[c];
    if (e.type == 9 || !valid(*t, e.face_id)) continue;
    const int n = e.face_id;
    // Neighbours that R already precedes are passed over, since putting R after them would close a
    // cycle.
    if (in_before_list((*t)[r], n) || in_after_list((*t)[r], n) || does_precede(*t, r, n))
      continue;
    after_msg(t, n, r, "5");
  }
}

bool related(const constraint_table& t, int r, int n) {
  return in_before_list(t[r], n) || does_precede(t, r, n);
}

bool is_psurf(gco_block* block, const constraint_table& t, int f) {
  return surf_type(block, t, f) == GCO_PSURFACE;
}

}  // namespace

// Settles the relations of psurface face r ahead of the general rules. A neighbour of another kind
// comes before r. Between two psurfaces an existing direct relation stands; otherwise an existing
// chain or the iso forms of the shared edge on both faces choose the direction.
int order_psurface_neighbours(gco_block* block, constraint_table* t, int r) {
  if (!valid(*t, r)) return -1;
  for (int c = 0; c < (*t)[r].fconstraint; ++c) {
    const constraint_entry e = (*t)[r].constraints[c];
    const int n = e.face_id;
    if (!valid(*t, n) || n == r) continue;
    int later = r, earlier = n;
    if (is_psurf(block, *t, n)) {
      // record_after writes both lists, so when the neighbour's own turn comes, the pair is found
      // here and not recorded a second time.
      if (in_before_list((*t)[r], n) || in_after_list((*t)[r], n)) continue;
      bool n_after = false;
      if (does_precede(*t, r, n)) {
        n_after = true;
      } else if (e.iso_type == 0 || e.iso_type == 5 || e.iso_type == 6) {
        // n goes after r if the edge has form 0, 5 or 6 on r and 1 to 4 on n. With r = 3, n = 7
        // and forms 5 and 2, the result is 7 after 3; with forms 5 and 5 it is 3 after 7.
        const int back = find_constraint_to((*t)[n], r);
        if (back >= 0) {
          const int it = (*t)[n].constraints[back].iso_type;
          n_after = it >= 1 && it <= 4;
        }
      }
      if (n_after) later = n, earlier = r;
    }
    record_after(t, earlier, later);
    if (fix_debug) progress_debug("constraint ps %d is after %d\n", later, earlier);
  }
  return 0;
}

// Result 2 asks for R after both neighbours, result 1 for a choice made by comparing their
// surfaces, and 0 for no action.
int tcyl_pair_rule(gco_block* block, const constraint_table& t, int r, int c1, int c2,
                   int* result) {
  *result = 0;
  const constraint_entry& a = t[r].constraints[c1];
  const constraint_entry& b = t[r].constraints[c2];
  if (a.type == 4 && b.type == 4) {
    gco::tcylinder* tc = fixer_tcyl(block, t[r].surf_gco_id);
    const gco::conic* k = tc ? generator_conic(tc->curve) : nullptr;
    // The two value1 entries must lie more than a tenth of the generator's angle range apart. For
    // a conic from 0 to 1.5 the limit is 0.15, so 0.1 and 0.3 qualify and 0.1 and 0.2 do not.
    if (k && std::fabs(a.value1 - b.value1) > 0.1 * std::fabs(k->end_angle - k->start_angle))
      *result = 2;
  } else if (a.type == 6 && b.type == 6) {
    *result = 1;
  }
  return 0;
}

int srev_pair_rule(gco_block* block, const constraint_table& t, int r, int c1, int c2,
                   int* result) {
  *result = 0;
  const constraint_entry& a = t[r].constraints[c1];
  const constraint_entry& b = t[r].constraints[c2];
  if (a.type != 5 || b.type != 5 || a.iso_type != 2 || b.iso_type != 2) return 0;
  gco::srevolution* s = fixer_srev(block, t[r].surf_gco_id);
  if (!s || !generator_string(s->curve)) return 0;
  auto qualifies = [&](int n) {
    if (!valid(t, n)) return false;
    const int sid = t[n].surf_gco_id;
    // The shared edge is also judged from the neighbour's side, by the iso_type of N's own
    // constraint to R. Without such a constraint the value is -1, which fails both comparisons
    // below.
    const int back = find_constraint_to(t[n], r);
    const int it = back >= 0 ? t[n].constraints[back].iso_type : -1;
    switch (fixer_surface_type(block, sid)) {
      case GCO_PLANE:
        return true;
      case GCO_TCYLINDER: {
        gco::tcylinder* tc = fixer_tcyl(block, sid);
        if (generator_string(tc->curve)) return true;
        return it == 1;
      }
      case GCO_SREVOLUTION:
        return generator_string(fixer_srev(block, sid)->curve) && it == 2;
      default:
        return false;
    }
  };
  if (qualifies(a.face_id) && qualifies(b.face_id)) *result = 1;
  return 0;
}

// Surfaces of different types do not match, and types other than the three handled here give 0
// even for the same surface on both sides.
int neighbour_surfaces_match(gco_block* block, const constraint_table& t, int r, int c1, int c2,
                             double heal_tol, int* result) {
  *result = 0;
  const int n1 = t[r].constraints[c1].face_id, n2 = t[r].constraints[c2].face_id;
  if (!valid(t, n1) || !valid(t, n2)) return 0;
  const int s1 = t[n1].surf_gco_id, s2 = t[n2].surf_gco_id;
  const int type = fixer_surface_type(block, s1);
  if (type != fixer_surface_type(block, s2)) return 0;
  if (type == GCO_TCYLINDER) {
    *result = classify_tcyl_pair(fixer_tcyl(block, s1), fixer_tcyl(block, s2), heal_tol) != 0;
  } else if (type == GCO_SREVOLUTION) {
    double pa = 0.0, pb = 0.0;
    const int k = classify_srev_pair(fixer_srev(block, s1), fixer_srev(block, s2), heal_tol, &pa, &pb);
    *result = (k == 1 || k == 2 || k == 3 || k == 14);
  } else if (type == GCO_PLANE) {
    const int k = planes_coincide(fixer_plane(block, s1), fixer_plane(block, s2), heal_tol);
    *result = (k == 1 || k == 2);
  }
  return 0;
}

// Tries to place R among its neighbours. Weaker constraints become candidates at once; strong ones
// either settle R through rule five or join the candidates. One or two candidates can then lead to
// a relation, while another number leaves R for a later pass.
int order_face_constraints(gco_block* block, constraint_table* t, int r, int type,
                           double heal_tol) {
  if (!valid(*t, r)) return 0;
  const int F = (*t)[r].fconstraint;
  std::vector<int> cand;
  for (int c = 0; c < F; ++c) {
    const constraint_entry& e = (*t)[r].constraints[c];
    if (e.type > 3 && e.type != 9 && !in_after_list((*t)[r], e.face_id)) cand.push_back(c);
  }
  for (int c = 0; c < F; ++c) {
    const constraint_entry& e = (*t)[r].constraints[c];
    bool strong = e.type == 1 || e.type == 2 || e.type == 3 || e.type == 14;
    // Type 7 enters cand in the first loop unless its face is already after R. It stays an
    // ordinary candidate while cand holds it, and is treated as strong once rule five has emptied
    // the list.
    if (e.type == 7) {
      bool held = false;
      for (int p : cand) held = held || p == c;
      strong = cand.empty() || !held;
    }
    if (!strong || !valid(*t, e.face_id)) continue;
    const int n = e.face_id;
    // A strong neighbour already before R settles the question: with cand empty, the code after
    // the loop records nothing.
    if (in_before_list((*t)[r], n)) {
      cand.clear();
      break;
    }
    if (in_after_list((*t)[r], n)) continue;
    // R may follow its neighbours when each is either covered from N or already after R. With F =
    // 3, N itself, one neighbour of N and one face in after_list give 2 + 1 = 3, so rule five
    // runs.
    int cover = 0, after_count = 0;
    for (int q = 0; q < F; ++q) {
      const int qf = (*t)[r].constraints[q].face_id;
      if (valid(*t, qf) && covered(*t, r, n, qf)) {
        ++cover;
      } else {
        for (int k = 0; k < (*t)[r].nafter; ++k) after_count += (*t)[r].after_list[k] == qf;
      }
    }
    if (cover + after_count == F) {
      rule_five(t, r);
      cand.clear();
    } else {
      cand.push_back(c);
    }
  }
  if (cand.size() == 1) {
    const int n = (*t)[r].constraints[cand[0]].face_id;
    if (valid(*t, n) && !in_before_list((*t)[r], n) && !does_precede(*t, r, n))
      after_msg(t, n, r, "2");
    return 0;
  }
  if (cand.size() != 2) return 0;
  int c1 = cand[0], c2 = cand[1];
  if ((*t)[r].constraints[c2].type < (*t)[r].constraints[c1].type) std::swap(c1, c2);
  int pair = 0;
  if (type == GCO_TCYLINDER) tcyl_pair_rule(block, *t, r, c1, c2, &pair);
  else if (type == GCO_SREVOLUTION) srev_pair_rule(block, *t, r, c1, c2, &pair);
  const int n1 = (*t)[r].constraints[c1].face_id, n2 = (*t)[r].constraints[c2].face_id;
  if (!valid(*t, n1) || !valid(*t, n2)) return 0;
  if (pair == 1) {
    int match = 0;
    neighbour_surfaces_match(block, *t, r, c1, c2, heal_tol, &match);
    if (!match) {
      if (!in_before_list((*t)[r], n1) && !does_precede(*t, r, n1)) after_msg(t, n1, r, "3");
      if (!in_before_list((*t)[r], n2) && !does_precede(*t, r, n2)) after_msg(t, n2, r, "4");
      return 0;
    }
    const bool rel1 = related(*t, r, n1), rel2 = related(*t, r, n2);
    if (!rel1 && !rel2) {
      // R is placed between the two, and the direction follows a relation that already exists. If
      // n1 = 4, n2 = 9 and 9 precedes 4, R goes after 9 and 4 after R; the other way round would
      // close a cycle.
      const int a = does_precede(*t, n2, n1) ? n2 : n1;
      const int b = a == n1 ? n2 : n1;
      after_msg(t, a, r, "8");
      after_msg(t, r, b, "8");
    } else if (rel2 && !rel1) {
      after_msg(t, r, n1, "7");
    } else if (rel1 && !rel2) {
      after_msg(t, r, n2, "8");
    }
  } else if (pair == 2) {
    if (!does_precede(*t, r, n1) && !does_precede(*t, r, n2)) {
      after_msg(t, n1, r, "4a");
      after_msg(t, n2, r, "4b");
    }
  }
  return 0;
}

// Lets a stuck group finish by dropping face constraints that have no direct relation. With
// fconstraint 3, nbefore 1 and nafter 1, deleting the unrelated entry leaves 2 constraints for 1 +
// 1 relations, and the next pass marks the face done. Type 9 entries stay.
void delete_unordered_constraints(constraint_table* t, const int* group, int count) {
  int nfaces = 0;
  for (int g = 0; g < count; ++g) {
    const int f = group[g];
    if (!valid(*t, f)) continue;
    constraint_set& s = (*t)[f];
    const int total = s.fconstraint;
    bool first = true;
    for (int c = 0; c < s.fconstraint;) {
      const constraint_entry e = s.constraints[c];
      if (e.type == 9 || in_before_list(s, e.face_id) || in_after_list(s, e.face_id)) {
        ++c;
        continue;
      }
      if (fix_debug) {
        if (first)
          progress_info("Face %d constraints not fully ordered - total %d, nbefore %d nafter %d\n",
                        f, total, s.nbefore, s.nafter);
        if (e.type > 0)
          progress_info("   deleted type %d with face %d between surface %d and %d, isotype %d\n",
                        e.type, e.face_id, s.surf_gco_id, e.surf_gco_id, e.iso_type);
        else
          progress_info("   deleted type 0 with face %d between surface %d and %d\n", e.face_id,
                        s.surf_gco_id, e.surf_gco_id);
      }
      if (first) ++nfaces;
      first = false;
      // The next entry moves into position c, so c stays where it is.
      delete_face_constraint(&s, c);
    }
  }
  if (fix_debug && nfaces > 0) progress_info("Constraints deleted for %d faces\n", nfaces);
}

// Returns 0 when the faces in f's before_list all stand among the first `placed` entries of order,
// at once for an empty list. A before face outside the group does not get into order and holds f
// back for good.
int all_before_placed(const constraint_table& t, int f, const int* order, int placed) {
  if (!valid(t, f)) return -1;
  for (int i = 0; i < t[f].nbefore; ++i) {
    bool found = false;
    for (int k = 0; k < placed && !found; ++k) found = order[k] == t[f].before_list[i];
    if (!found) return -1;
  }
  return 0;
}

// Puts neighbours tied to r by types 1 to 3 directly behind it, as long as their own predecessors
// are placed. Since *placed grows inside the loop, a neighbour added here can free a later one in
// the same call.
void place_strong_followers(gco_block* block, const constraint_table& t, int r,
                            const int* group, int* done, int count, int* order, int* placed) {
  const int type = surf_type(block, t, r);
  if (type != GCO_TCYLINDER && type != GCO_SREVOLUTION && type != GCO_PLANE) return;
  for (int c = 0; c < t[r].nconstraint; ++c) {
    const constraint_entry& e = t[r].constraints[c];
    if (e.type < 1 || e.type > 3) continue;
    const int pos = group_position(group, count, e.face_id);
    if (pos < 0 || done[pos] || *placed >= count) continue;
    if (all_before_placed(t, e.face_id, order, *placed) != 0) continue;
    order[(*placed)++] = e.face_id;
    done[pos] = 1;
  }
}

void dump_constraint_table(const constraint_table& t, const int* group, int count) {
  for (int g = 0; g < count; ++g) {
    const int f = group[g];
    if (!valid(t, f)) continue;
    const constraint_set& s = t[f];
    progress_info("constraint %d face %d\n\n", g, f);
    progress_info("surf gco_id %5d     nconstraint %2d   fconstraint %2d    pconstraint %2d\n",
                  s.surf_gco_id, s.nconstraint, s.fconstraint, s.pconstraint);
    progress_info("nbefore %2d    nafter %2d\n", s.nbefore, s.nafter);
    if (s.nbefore > 0) {
      progress_info("beforelist ");
      for (int i = 0; i < s.nbefore; ++i) progress_info(" %3d", s.before_list[i]);
      progress_info(" \n ");
    }
    if (s.nafter > 0) {
      progress_info("afterlist  ");
      for (int i = 0; i < s.nafter; ++i) progress_info(" %3d", s.after_list[i]);
      progress_info(" \n ");
    }
    progress_info(" \n\n");
    for (int c = 0; c < s.nconstraint; ++c) {
      const constraint_entry& e = s.constraints[c];
      progress_info("constraint[%d].constraints[%d] data\n\n", f, c);
      progress_info("type %d  surf gco_id %d  face_id %d   iso_type  %d\n", e.type, e.surf_gco_id,
                    e.face_id, e.iso_type);
      progress_info("value1 %f  value2 %f\n", e.value1, e.value2);
      progress_info("org   %f  %f %f\n", e.org[0], e.org[1], e.org[2]);
      progress_info("vec   %f  %f %f\n", e.vec[0], e.vec[1], e.vec[2]);
      progress_info(" \n");
    }
    progress_info("End of constraint[%d] --------\n\n\n", f);
  }
}

namespace {

void report_unordered(const constraint_table& t, const std::vector<face_data>& faces,
                      const int* group, int count, const std::vector<int>& done) {
  progress_info("Error - no order definition for constraint processing\n");
  for (int g = 0; g < count; ++g) {
    const int f = group[g];
    if (done[g] || !valid(t, f)) continue;
    const constraint_set& s = t[f];
    progress_info("\nface %d constraint %d surf gco_id %d face gco id %d\n", g, f, s.surf_gco_id,
                  f < (int)faces.size() ? faces[f].face : -1);
    progress_info("nconstraint %d     ", s.nconstraint);
    progress_info("fconstraint %d     ", s.fconstraint);
    progress_info("pconstraint %d\n", s.pconstraint);
    progress_info("nbefore %d\n", s.nbefore);
    if (s.nbefore > 0) {
      progress_info("before_list ");
      for (int i = 0; i < s.nbefore; ++i) progress_info("%d ", s.before_list[i]);
      progress_info("\n");
    }
    progress_info("nafter %d\n", s.nafter);
    if (s.nafter > 0) {
      progress_info("after_list ");
      for (int i = 0; i < s.nafter; ++i) progress_info("%d ", s.after_list[i]);
      progress_info("\n");
    }
    for (int c = 0; c < s.fconstraint; ++c) {
      progress_info("    constraint %d id %d\n", c, s.constraints[c].face_id);
      progress_info("       type  %d", s.constraints[c].type);
      progress_info("       gco id  %d", s.constraints[c].surf_gco_id);
      progress_info("       iso type  %d\n", s.constraints[c].iso_type);
    }
  }
  if (count == 9999) dump_constraint_table(t, group, count);
}

}  // namespace

// Works in stages: psurface relations and fillet blocks first, then repeated rule passes until the
// faces are done, then vertex constraints, and last the placement into order, which needs room for
// count entries. Relations and deletions made before a failure stay in the table.
int order_group_constraints(gco_block* block, std::vector<face_data>* faces,
                            std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                            constraint_table* t, const int* group, int count, double heal_tol,
                            int* order) {
  if (count <= 0) return -1;
  for (int g = 0; g < count; ++g)
    if (!valid(*t, group[g])) return -1;
  if (fix_debug)
    for (int g = 0; g < count; ++g)
      progress_info("face constraint %d is surface %d\n", group[g], (*t)[group[g]].surf_gco_id);
  for (int g = 0; g < count; ++g)
    if (is_psurf(block, *t, group[g])) order_psurface_neighbours(block, t, group[g]);
  check_fillet_blocks(block, t, group, count, heal_tol);

  std::vector<int> done(count, 0);
  const long long limit = 2LL * count * count;
  int last_done = 0, stall = 0, ndone = 0;
  for (long long pass = 0; pass < limit; ++pass) {
    ndone = 0;
    for (int g = 0; g < count; ++g) {
      if (done[g]) {
        ++ndone;
        continue;
      }
      const int r = group[g];
      constraint_set* s = &(*t)[r];
      // A face is done when its recorded relations equal its face constraints in number, so a face
      // without either is done at once.
      if (s->nbefore + s->nafter == s->fconstraint) {
        done[g] = 1;
        ++ndone;
        continue;
      }
      // A difference of 1 means that one neighbour is not yet after R. With 4 constraints and 3
      // faces after R, the fourth is left to come before it, and rule one tries to record that.
      if (s->fconstraint - s->nafter != 1)
        order_face_constraints(block, t, r, surf_type(block, *t, r), heal_tol);
      else
        rule_one(t, r);
      s = &(*t)[r];
      const int sum = s->nbefore + s->nafter;
      if (sum > s->fconstraint && fix_debug)
        progress_info("Error in constraints for order evaluation\n");
      if (sum >= s->fconstraint) {
        done[g] = 1;
        ++ndone;
      }
    }
    if (ndone == count) break;
    bool last = false;
    // Passes without progress are counted. Deletion starts on the seventh in a row, when stall is
    // 6, and the loop gives up on the twelfth, when stall is 11; progress resets the count. A
    // group of one face has a limit of 2 passes and does not get that far.
    if (ndone != last_done) {
      last_done = ndone;
      stall = 0;
    } else {
      if (stall > 5) delete_unordered_constraints(t, group, count);
      if (stall > 10) last = true;
      ++stall;
    }
    if (last) break;
  }
  if (ndone != count) {
    if (fix_debug) report_unordered(*t, *faces, group, count, done);
    return -1;
  }

  // The call stands left of && so that it runs with debugging off too. Its failure does not stop
  // the ordering.
  if (order_vertex_constraints(block, faces, edges, vertices, t, group, count) != 0 && fix_debug)
    progress_info("Error - point constraints not fulfilled\n");

  // Placement.
  std::fill(done.begin(), done.end(), 0);
  int placed = 0;
  // Sweeps repeat because a face can wait for one that stands later in group. Group 5, 3 with 5
  // after 3, and no strong constraint between them, places 3 in the first sweep and 5 in the
  // second.
  const long long sweeps = (long long)count * count;
  for (long long sw = 0; sw < sweeps && placed < count; ++sw) {
    for (int g = 0; g < count && placed < count; ++g) {
      if (done[g] || all_before_placed(*t, group[g], order, placed) != 0) continue;
      order[placed++] = group[g];
      done[g] = 1;
      place_strong_followers(block, *t, group[g], group, done.data(), count, order, &placed);
    }
  }
  // Faces can still be unplaced here when their predecessors form a cycle or lie outside the
  // group.
  if (placed < count) {
    if (fix_debug) progress_info("Error in order sort for constraint processing\n");
    return -1;
  }
  // Psurface faces behind all others.
  for (int pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      // Swapping just a psurface with a following face of another kind keeps the relative order
      // within both kinds: with P for psurfaces, P1 A P2 B becomes A B P1 P2 after two passes.
      if (is_psurf(block, *t, order[i]) && !is_psurf(block, *t, order[i + 1])) {
        std::swap(order[i], order[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  if (fix_debug) {
    progress_info("Solution order -\n");
    for (int i = 0; i < count; ++i) {
      progress_info("%d  ", order[i]);
      if ((i + 1) % 10 == 0) progress_info(" \n");
    }
    if (count % 10 != 0) progress_info("\n");
  }
  return 0;
}
