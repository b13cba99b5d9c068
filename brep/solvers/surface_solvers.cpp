// The dispatchers of the surface solvers: the front solver of a face, its echoes, and the
// point constraints met on the way.

#include "brep/solvers/surface_solvers.h"

#include "brep/check/sewing_debug.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/plane_edge_fixes.h"
#include "brep/solvers/plane_solvers.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_coaxial.h"
#include "brep/solvers/srev_cylinder_solvers.h"
#include "brep/solvers/srev_echo_solvers.h"
#include "brep/solvers/srev_fillet_solvers.h"
#include "brep/solvers/srev_tangent_planes.h"
#include "brep/solvers/srev_type4.h"
#include "brep/solvers/tcyl_coincident.h"
#include "brep/solvers/tcyl_line_solvers.h"
#include "brep/solvers/tcyl_parallel.h"
#include "brep/solvers/tcyl_srev_solvers.h"
#include "brep/solvers/tcyl_two_constraint.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"

// Optional hook, null until something sets it. It is handed the solver's name and not its result,
// and it is tested for null before each call in ran, so leaving it unset costs nothing but the
// test.
void (*surface_solver_trace)(const char* solver) = nullptr;

namespace {

// Picks the front rule in takes_front, the two point cases that apply to planes alone in gather,
// and the channel and wording of the message in begin_dispatch.
enum surface_kind { kSrev, kTcyl, kPlane };

// Tells the trace which solver ran; its result passes through.
int ran(const char* solver, int rc) {
  // The solver has already finished here, since its call is an argument of ran and arguments are
  // evaluated first. Names therefore reach the hook in order of completion: a solver that a caller
  // wraps in ran is traced after anything it traced itself.
  if (surface_solver_trace != nullptr) surface_solver_trace(solver);
  return rc;
}

const constraint_set* face_set(const constraint_table* table, int face) {
  // A null table and an index outside it both give null, which nothing_needed turns into "nothing
  // to solve". The dispatchers then return 0 for such a face, not an error.
  if (table == nullptr || face < 0 || face >= (int)table->size()) return nullptr;
  return &(*table)[face];
}

// Nothing before the face: nothing to solve.
bool nothing_needed(const constraint_table* table, int face) {
  // Once this has returned false, the table is non-null and the face index is in range. The
  // functions further down index (*table)[face] without checks on the strength of that.
  const constraint_set* set = face_set(table, face);
  return set == nullptr || set->nbefore <= 0;
}

int entry_count(const constraint_set& set) {
  // The smaller of the recorded count and the vector's real size, so a count that runs ahead of
  // the vector cannot index past its end. With nconstraint 5 and 3 stored entries the loops stop
  // at 3.
  return set.nconstraint < (int)set.constraints.size() ? set.nconstraint
                                                       : (int)set.constraints.size();
}

// The entry for a single dependency: the first whose face_id is the face before this one.
int single_item(const constraint_set& set) {
  // Without a recorded predecessor there is no face to match, and before_list[0] must not be read.
  // The -1 becomes the dispatcher's result.
  if (set.before_list.empty()) return -1;
  const int nc = entry_count(set);
  for (int k = 0; k < nc; ++k)
    if (set.constraints[k].face_id == set.before_list[0]) return k;
  return -1;
}

// Whether an item of type t, just gathered, takes the front from an item of type front.
bool takes_front(surface_kind kind, int t, int front) {
  // For example, a revolution face with front 5 yields to a 7, that 7 yields to a later 14 (7 >
  // 3), and the 14 yields to a 2. A 7 gathered after that stays behind, because the front is no
  // longer above 3. For the other two kinds the newcomer must be strictly smaller than the front,
  // so of two equal types the earlier one keeps its place.
  switch (kind) {
    case kSrev:
      return (t >= 1 && t <= 3 && t < front) || ((t == 7 || t == 14) && front > 3);
    case kTcyl:
      return (t == 1 || t == 2 || t == 3 || t == 7) && t < front;
    case kPlane:
      return (t == 1 || t == 2) && t < front;
  }
  return false;
}

// The several-dependency gathering: dependency items (the front rule applied), then every
// point item, met at once where its vertex asks for it.
struct gathered {
  // Indexes into the face's constraints, not types: dependency items first, point items behind
  // them. The solvers that take several items receive this list, so its order is part of what they
  // are given.
  std::vector<int> order;
  // Length of order, points included, so n - p is the number of dependency items.
  int n = 0;
  // Number of type 8 items in order. A point whose vertex index is out of range counts too.
  int p = 0;
  // Index in the vertex table of the first point on a plane with ctype -5 and iso_type 3, or -1
  // for none. It makes plane_several choose plane_solver_v5 for a lone point.
  int v5_vertex = -1;
  // Return code of the last point solver run during gathering, 0 if none ran. The *_several
  // functions start from it and hand it back when they find no solver for the combination.
  int result = 0;
};

// Needs a face that nothing_needed has let through, since the table is indexed unchecked. Besides
// filling g it can change the model: point solvers run from here, before any surface solver of
// this face has been called.
void gather(gco_block* block, int face, constraint_table* table, std::vector<vertex_data>* vertices,
            surface_kind kind, gathered* g) {
  const constraint_set& set = (*table)[face];
  const int nc = entry_count(set);
  g->order.reserve(nc);
  // Same guard as in entry_count, here for the list of preceding faces.
  const int nb =
      set.nbefore < (int)set.before_list.size() ? set.nbefore : (int)set.before_list.size();
  // The outer loop runs over the preceding faces, so items follow before_list and not the order of
  // the table. A face with two matching entries contributes both, which can make n larger than
  // nbefore.
  for (int b = 0; b < nb; ++b) {
    for (int k = 0; k < nc; ++k) {
      const constraint_entry& e = set.constraints[k];
      // A point entry's face_id is a vertex index, whatever face index it happens to equal.
      if (e.face_id != set.before_list[b] || e.type == 8 || e.type == 9) continue;
      g->order.push_back(k);
      // The newcomer is appended first and then swapped with the front, so the displaced item
      // lands in the newcomer's place and the others do not move. Types 5, 6 followed by 2 become
      // 2, 6, 5.
      const int pos = (int)g->order.size() - 1;
      if (pos > 0 && takes_front(kind, e.type, set.constraints[g->order[0]].type))
        std::swap(g->order[0], g->order[pos]);
    }
  }
  // Points come in a second pass so that they stand behind every dependency item. A point is at
  // position 0 only when no dependency was found, and plane_several relies on this when it tests
  // for a leading type 3 followed by points.
  for (int k = 0; k < nc; ++k) {
    const constraint_entry& e = set.constraints[k];
    // Type 9 entries are passed over by both loops and so never enter order.
    if (e.type != 8) continue;
    g->order.push_back(k);
    // Counted before the vertex index is checked, so a point with a bad index still takes part in
    // the choices made on p and n.
    ++g->p;
    const int vi = e.face_id;
    if (vertices == nullptr || vi < 0 || vi >= (int)vertices->size()) {
      if (fix_debug) progress_debug("point constraint ctype %d itype %d\n", -1, e.iso_type);
      continue;
    }
    // Copied before any solver runs, because point_constraint_type1 sets the vertex's ctype to 2
    // on success. A second item for the same vertex then reads 2 and does not solve it again.
    const int ctype = (*vertices)[vi].ctype;
    if (ctype == 1 && e.iso_type == 1) {
      g->result = ran("point_constraint_type1", point_constraint_type1(block, e, vertices));
    } else if (kind == kPlane && ctype == -4 && e.iso_type == 3) {
      // This solver receives the table and the vertex index, not the entry.
      g->result = ran("plane_vertex_type4", plane_vertex_type4(block, table, vertices, vi));
    } else if (kind == kPlane && ctype == -5 && e.iso_type == 3 && g->v5_vertex < 0) {
      // Only noted, not solved: the surface solver deals with it later. The test for a negative
      // v5_vertex keeps the first such vertex when there are several.
      g->v5_vertex = vi;
    } else if (ctype < 3 && fix_debug) {
      progress_debug("point constraint ctype %d itype %d\n", ctype, e.iso_type);
    }
  }
  g->n = (int)g->order.size();
}

int item_type(const constraint_set& set, const std::vector<int>& order, int pos) {
  // A position past the end gives 0, which none of the callers' comparisons matches. They can
  // therefore ask for the second item without checking the length first.
  return pos < (int)order.size() ? set.constraints[order[pos]].type : 0;
}

int srev_single(gco_block* block, int face, constraint_table* table, int S, int item,
                std::vector<face_data>* faces, std::vector<edge_data>* edges,
                std::vector<vertex_data>* vertices, double fix_tol, double solid_tol) {
  const int type = (*table)[face].constraints[item].type;
  // Stays -1 for a type without a case below, so such a type writes two debug lines: "required"
  // from the default branch and "Error" after the switch.
  int rc = -1;
  switch (type) {
    case 1:
      rc = ran("srev_solver_type1",
               srev_solver_type1(block, face, table, S, item, faces, edges, vertices, fix_tol));
      break;
    case 2:
      rc = ran("srev_solver_type2",
               srev_solver_type2(block, face, table, S, item, faces, edges, vertices, fix_tol));
      break;
    case 3:
      rc = ran("srev_solver_type3",
               srev_solver_type3(block, face, table, S, item, faces, edges, vertices, fix_tol));
      if (fix_debug) progress_debug("New srev solver type %d \n", type);
      break;
    case 4:
      rc = ran("srev_solver_type4",
               srev_solver_type4(block, face, table, S, item, faces, edges, vertices));
      break;
    case 5:
      rc = ran("srev_solver_type5",
               srev_solver_type5(block, face, table, S, item, faces, edges, vertices));
      break;
    case 6:
      rc = ran("srev_solver_type6",
               srev_solver_type6(block, face, table, S, item, faces, edges, vertices));
      break;
    case 7:
      rc = ran("srev_solver_type7",
               srev_solver_type7(block, face, table, S, item, faces, edges, vertices));
      break;
    case 10:
      // This solver takes a list of items, so the single one is passed as a list of length 1. It
      // is also the one call here that uses solid_tol.
      rc = ran("srev_solver_type10", srev_solver_type10(block, face, table, S, 1, &item, faces,
                                                        edges, vertices, fix_tol, solid_tol));
      break;
    case 14:
      rc = ran("srev_solver_type14",
               srev_solver_type14(block, face, table, S, item, faces, edges, vertices, fix_tol));
      if (fix_debug) progress_debug("srev solver type %d used  returns %d\n", type, rc);
      break;
    default:
      if (fix_debug) progress_debug("Srev solver type %d required\n", type);
      break;
  }
  if (rc != 0 && fix_debug) progress_debug("Srev solver type %d Error\n", type);
  return rc;
}

// Works in two ways. A leading 1, 2, 3, 7 or 14 settles the surface by that item alone, and the
// remaining items go through echo functions against the surface as it then stands. Otherwise one
// solver has to take the items together, and it is chosen by the combination of types.
int srev_several(gco_block* block, int face, constraint_table* table, int S,
                 std::vector<face_data>* faces, std::vector<edge_data>* edges,
                 std::vector<vertex_data>* vertices, double fix_tol, double solid_tol,
                 gathered* g) {
  const constraint_set& set = (*table)[face];
  const int front = item_type(set, g->order, 0), second = item_type(set, g->order, 1);
  // This pointer stays valid because order is not resized after gathering.
  int* order = g->order.data();
  // Starts as the result of the point work; each solver or echo called below overwrites it, so it
  // carries the return code of the latest call.
  int rc = g->result;
  if (front == 1 || front == 2 || front == 3 || front == 7 || front == 14) {
    const int item = order[0];
    switch (front) {
      case 1:
        rc = ran("srev_solver_type1",
                 srev_solver_type1(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
      case 2:
        rc = ran("srev_solver_type2",
                 srev_solver_type2(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
      case 3:
        rc = ran("srev_solver_type3",
                 srev_solver_type3(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
      case 7:
        rc = ran("srev_solver_type7",
                 srev_solver_type7(block, face, table, S, item, faces, edges, vertices));
        break;
      default:
        rc = ran("srev_solver_type14",
                 srev_solver_type14(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
    }
    if ((front == 3 || front == 14) && fix_debug)
      progress_debug("srev solver type %d used  returns %d\n", front, rc);
    // Position 0 is skipped because the front solver has used it. The echoes must come after that
    // solver, since they are given the same S and would otherwise work on its old geometry.
    for (int pos = 1; pos < g->n; ++pos) {
      const int it = order[pos];
      const int t = set.constraints[it].type;
      switch (t) {
        // Types 1, 2 and 3 differ as front solvers but share one echo. With items 2, 3, 5 the
        // calls are srev_solver_type2, srev_echo_type3, srev_echo_type5.
        case 1:
        case 2:
        case 3:
          rc = ran("srev_echo_type3",
                   srev_echo_type3(block, face, table, S, it, faces, edges, vertices, fix_tol));
          break;
        case 4:
          rc = ran("srev_echo_type4",
                   srev_echo_type4(block, face, table, S, it, faces, edges, vertices));
          break;
        case 5:
          rc = ran("srev_echo_type5",
                   srev_echo_type5(block, face, table, S, it, faces, edges, vertices));
          break;
        case 6:
          rc = ran("srev_echo_type6",
                   srev_echo_type6(block, face, table, S, it, faces, edges, vertices));
          break;
        case 7:
          rc = ran("srev_echo_type7",
                   srev_echo_type7(block, face, table, S, it, faces, edges, vertices));
          break;
        case 10:
          rc = ran("srev_echo_type10",
                   srev_echo_type10(block, face, table, S, it, faces, edges, vertices));
          break;
        case 8:
        // Points need no echo, as gather has already dealt with them. The case keeps them away
        // from the default branch, which would report them as missing.
        case 9:
          break;
        // A type without an echo leaves rc untouched. Its edges are listed through
        // report_missing_constraint, and that only while debugging.
        default:
          if (fix_debug) {
            progress_debug("Srev edge fixer type %d required\n", t);
            ran("report_missing_constraint",
                report_missing_constraint(block, face, table, S, it, faces, edges));
          }
          break;
      }
    }
    return rc;
  }
  // No leading type and at least one point: no surface solver is tried, and the caller gets the
  // result of the point work, 0 if no point solver ran.
  if (g->p > 0) {
    if (fix_debug)
      progress_debug("srev constraints - %d point constraint (%d others) required\n", g->p,
                     g->n - g->p);
    return rc;
  }
  // From here on p is 0, so begin_dispatch has made sure that n equals nbefore, which is at least
  // 2. Both leading items therefore exist.
  if (front == 5 && second == 5)
    return ran("srev_solver_2xtype5",
               srev_solver_2xtype5(block, face, table, S, order, faces, edges, vertices));
  // The first 10 or 11 in order decides, wherever it stands, and its solver receives the complete
  // list. Types 5, 11, 10 go to srev_solver_type11a, while 5, 10, 11 go to srev_solver_type10.
  for (int pos = 0; pos < g->n; ++pos) {
    const int t = set.constraints[order[pos]].type;
    if (t == 10)
      return ran("srev_solver_type10", srev_solver_type10(block, face, table, S, g->n, order, faces,
                                                          edges, vertices, fix_tol, solid_tol));
    if (t == 11)
      return ran("srev_solver_type11a", srev_solver_type11a(block, face, table, S, g->n, order,
                                                            faces, edges, vertices, fix_tol));
  }
  if (fix_debug)
    progress_debug("srev constraints - %d dependencies required - types %d %d \n", g->n, front,
                   second);
  return -1;
}

int tcyl_single(gco_block* block, int face, constraint_table* table, int S, int item,
                std::vector<face_data>* faces, std::vector<edge_data>* edges,
                std::vector<vertex_data>* vertices, double fix_tol) {
  const int type = (*table)[face].constraints[item].type;
  switch (type) {
    case 1:
      return ran("tcyl_solver_type1",
                 tcyl_solver_type1(block, face, table, S, item, faces, edges, vertices, fix_tol));
    case 2:
      return ran("tcyl_solver_type2",
                 tcyl_solver_type2(block, face, table, S, item, faces, edges, vertices, fix_tol));
    case 3:
      return ran("tcyl_solver_type3",
                 tcyl_solver_type3(block, face, table, S, item, faces, edges, vertices, fix_tol));
    case 4:
      return ran("tcyl_solver_type4",
                 tcyl_solver_type4(block, face, table, S, item, faces, edges, vertices));
    case 5:
      return ran("tcyl_solver_type5",
                 tcyl_solver_type5(block, face, table, S, item, faces, edges, vertices));
    case 6:
      return ran("tcyl_solver_type6",
                 tcyl_solver_type6(block, face, table, S, item, faces, edges, vertices));
    case 12:
      return ran("tcyl_solver_type12",
                 tcyl_solver_type12(block, face, table, S, item, faces, edges, vertices));
    // A type 7 as the single dependency ends here with -1; for this kind of surface it is handled
    // as a front item in tcyl_several.
    default:
      if (fix_debug) progress_debug("Tcyl solver type %d required\n", type);
      return -1;
  }
}

// A leading 1, 2, 3 or 7 is solved alone and the type 6 items are echoed after it. Without one,
// the numbers of points, 6s and 11s decide which solver, if any, takes the list.
int tcyl_several(gco_block* block, int face, constraint_table* table, int S,
                 std::vector<face_data>* faces, std::vector<edge_data>* edges,
                 std::vector<vertex_data>* vertices, double fix_tol, double solid_tol,
                 gathered* g) {
  const constraint_set& set = (*table)[face];
  std::vector<int>& order = g->order;
  const int front = item_type(set, order, 0);
  int rc = g->result;
  if (front == 1 || front == 2 || front == 3 || front == 7) {
    const int item = order[0];
    switch (front) {
      case 1:
        rc = ran("tcyl_solver_type1",
                 tcyl_solver_type1(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
      case 2:
        rc = ran("tcyl_solver_type2",
                 tcyl_solver_type2(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
      case 3:
        rc = ran("tcyl_solver_type3",
                 tcyl_solver_type3(block, face, table, S, item, faces, edges, vertices, fix_tol));
        break;
      default:
        rc = ran("tcyl_solver_type7",
                 tcyl_solver_type7(block, face, table, S, item, faces, edges, vertices));
        break;
    }
    // Type 6 is the one type with an echo here. Others are logged while debugging and leave rc as
    // it was.
    for (int pos = 1; pos < g->n; ++pos) {
      const int t = set.constraints[order[pos]].type;
      if (t == 6)
        rc = ran("tcyl_solver_echo_type6",
                 tcyl_solver_echo_type6(block, face, table, S, order[pos], faces, edges, vertices));
      else if (t != 8 && t != 9 && fix_debug)
        progress_debug("Tcyl edge fixer type %d required\n", t);
    }
    return rc;
  }
  // Nothing but points. A single one has its own solver; two or more return the result already
  // reached while gathering.
  if (g->p == g->n) {
    if (g->p == 1)
      return ran("tcyl_solver_type8", tcyl_solver_type8(block, face, table, S, order[0]));
    if (fix_debug)
      progress_debug("tcyl constraints - %d point constraint (%d others) required\n", g->p,
                     g->n - g->p);
    return rc;
  }
  // A mixture of points and dependencies is logged but not refused yet, as two leading 6s or two
  // leading 4s can still be solved below.
  if (g->p > 0 && fix_debug)
    progress_debug("tcyl constraints - %d point constraint (%d others) required\n", g->p,
                   g->n - g->p);
  int n6 = 0, n11 = 0;
  for (int pos = 0; pos < g->n; ++pos) {
    const int t = set.constraints[order[pos]].type;
    n6 += t == 6;
    n11 += t == 11;
  }
  // Brings the 6s ahead of the 11s by swapping each 11 with the next 6 behind it: 11, 6, 6 becomes
  // 6, 11, 6 and then 6, 6, 11. Items of other types keep their positions. Without this, the pair
  // test below would miss the two 6s, and the call for a single 6 could be handed an 11 as
  // order[0].
  if (n6 > 0 && n11 > 0) {
    for (int k = 0; k < g->n; ++k) {
      if (set.constraints[order[k]].type != 11) continue;
      for (int j = k + 1; j < g->n; ++j) {
        if (set.constraints[order[j]].type == 6) {
          std::swap(order[k], order[j]);
          break;
        }
      }
    }
  }
  // Read after the reordering on purpose; types taken before it could describe items that have
  // since moved.
  const int t0 = item_type(set, order, 0), t1 = item_type(set, order, 1);
  if (t0 == 6 && t1 == 6)
    return ran("tcyl_solver_2xtype6",
               tcyl_solver_2xtype6(block, face, table, S, order.data(), faces, edges, vertices));
  if (t0 == 4 && t1 == 4)
    return ran("tcyl_solver_2xtype4",
               tcyl_solver_2xtype4(block, face, table, S, order.data(), faces, edges, vertices,
                                   fix_tol, solid_tol));
  auto counts_line = [&]() {
    if (fix_debug)
      progress_debug("tcyl constraints - %d dependencies required - %d type 6 %d type 11\n", g->n,
                     n6, n11);
  };
  auto types_line = [&]() {
    if (fix_debug)
      progress_debug("tcyl constraints - %d dependencies required - types %d %d \n", g->n, t0, t1);
  };
  // Reached when some other type holds one of the first two places, as in 5, 6, 6, 11; a plain mix
  // of 6s and 11s with two 6s has already gone to tcyl_solver_2xtype6.
  if (n6 > 1 && n11 > 0) {
    counts_line();
    return rc;
  }
  // Without a 6 no solver is left to try, and that is an error even if point work succeeded
  // earlier.
  if (n6 == 0) {
    types_line();
    return -1;
  }
  // True when an item is neither 6 nor 11. Points are in n but in neither count, so one 6 with one
  // point (1 + 0 against 2) stops here and returns the result of the point work.
  if (n6 + n11 != g->n) {
    counts_line();
    return rc;
  }
  // Here one 6 stands with 11s only, and the swaps above have put it at order[0]. The 11s are not
  // passed on to the solver.
  if (n6 == 1)
    return ran("tcyl_solver_type6",
               tcyl_solver_type6(block, face, table, S, order[0], faces, edges, vertices));
  types_line();
  return -1;
}

// Types 12 and 13 are solved without the vertex table; the other cases pass it on.
int plane_single(gco_block* block, int face, constraint_table* table, int P, int item,
                 std::vector<face_data>* faces, std::vector<edge_data>* edges,
                 std::vector<vertex_data>* vertices) {
  const int type = (*table)[face].constraints[item].type;
  switch (type) {
    case 1:
      return ran("plane_solver_type1",
                 plane_solver_type1(block, face, table, P, item, faces, edges, vertices));
    case 2:
      return ran("plane_solver_type2",
                 plane_solver_type2(block, face, table, P, item, faces, edges, vertices));
    case 5:
      return ran("plane_solver_type5",
                 plane_solver_type5(block, face, table, P, item, faces, edges, vertices));
    case 6:
      return ran("plane_solver_type6",
                 plane_solver_type6(block, face, table, P, item, faces, edges, vertices));
    case 12:
      return ran("plane_solver_type12",
                 plane_solver_type12(block, face, table, P, item, faces, edges));
    case 13:
      return ran("plane_solver_type13",
                 plane_solver_type13(block, face, table, P, item, faces, edges));
    default:
      if (fix_debug) progress_debug("Plane solver type %d required\n", type);
      return -1;
  }
}

// A leading 1 or 2 fixes the plane and the rest are echoed. Failing that, the choice rests on how
// many items there are and how many of them are points, so the tests on p and n below exclude one
// another.
int plane_several(gco_block* block, int face, constraint_table* table, int P,
                  std::vector<face_data>* faces, std::vector<edge_data>* edges,
                  std::vector<vertex_data>* vertices, gathered* g) {
  const constraint_set& set = (*table)[face];
  const std::vector<int>& order = g->order;
  const int front = item_type(set, order, 0);
  int rc = g->result;
  if (front == 1 || front == 2) {
    rc = front == 1
             ? ran("plane_solver_type1",
                   plane_solver_type1(block, face, table, P, order[0], faces, edges, vertices))
             : ran("plane_solver_type2",
                   plane_solver_type2(block, face, table, P, order[0], faces, edges, vertices));
    for (int pos = 1; pos < g->n; ++pos) {
      const int t = set.constraints[order[pos]].type;
      if (t == 1 || t == 2)
        rc = ran("plane_echo_type1",
                 plane_echo_type1(block, face, table, P, order[pos], faces, edges, vertices));
      else if (t == 6)
        rc = ran("plane_echo_type6",
                 plane_echo_type6(block, face, table, P, order[pos], faces, edges, vertices));
      else if (t != 8 && t != 9 && fix_debug)
        progress_debug("Plane edge fixer type %d required\n", t);
    }
    return rc;
  }
  // Tested before the point count, because two 13s have p equal to 0 and would otherwise be
  // refused by the next test.
  if (g->n == 2 && front == 13 && item_type(set, order, 1) == 13)
    return ran("plane_solver_2xtype13",
               plane_solver_2xtype13(block, face, table, P, order, faces, edges));
  if (g->p == 0) {
    if (fix_debug) progress_debug("plane constraint - %d dependencies required\n", g->n);
    return -1;
  }
  // The marked vertex, if gather noted one, selects the solver. Since this is the only item,
  // order[0] is the entry that set v5_vertex.
  if (g->p == 1 && g->n == 1)
    return g->v5_vertex >= 0
               ? ran("plane_solver_v5",
                     plane_solver_v5(block, face, table, P, order[0], faces, edges, vertices))
               : ran("plane_solver_1point", plane_solver_1point(block, face, table, P, order[0]));
  if (g->p == 2 && g->n == 2)
    return ran("plane_solver_2points", plane_solver_2points(block, face, table, P, order));
  if (g->p == 3 && g->n == 3)
    return ran("plane_solver_ptype3", plane_solver_ptype3(block, face, table, P, order));
  // One type 3 dependency with points for all the rest, for example order types 3, 8, 8 with n 3
  // and p 2. The dependency is sure to be at the front because gather puts points last.
  if (g->p == g->n - 1 && front == 3)
    return ran("plane_solver_type3",
               plane_solver_type3(block, face, table, P, order, g->n, faces, edges));
  if (fix_debug)
    progress_debug("plane constraints - %d point constraint (%d others) required\n", g->p,
                   g->n - g->p);
  // Combinations with points but no solver, such as four points, return what the point work gave.
  return rc;
}

// The common frame of the three dispatchers. [out] *single: the item of a single
// dependency, or -1 with the several-dependency gathering in g. 1 when the caller goes on;
// 0 when *rc is already the result.
int begin_dispatch(gco_block* block, int face, constraint_table* table,
                   std::vector<vertex_data>* vertices, surface_kind kind, int* single, gathered* g,
                   int* rc) {
  *single = -1;
  *rc = 0;
  // *rc is already 0, so a face with no predecessors counts as solved. This test also has to come
  // before the table is indexed on the next line.
  if (nothing_needed(table, face)) return 0;
  const constraint_set& set = (*table)[face];
  // A single dependency skips gathering: g stays as constructed and no point item is looked at.
  // When no entry names the preceding face, the result is -1.
  if (set.nbefore == 1) {
    *single = single_item(set);
    if (*single < 0) *rc = -1;
    return *single >= 0;
  }
  gather(block, face, table, vertices, kind, g);
  // Every preceding face should have given exactly one item. With nbefore 2 and one match, n is 1
  // and the dispatch fails. Points add to n, so with any point present the comparison says nothing
  // and the *_several function judges the combination.
  if (g->n != set.nbefore && g->p == 0) {
    if (kind == kSrev)
      progress_error("srev constraints - error in identifying dependencies\n");
    else if (kind == kTcyl)
      progress_debug("tcyl constraints - error in identifying dependencies\n");
    else
      progress_debug("plane constraints - error in identifying dependencies\n");
    *rc = -1;
    // Ends the dispatch with the -1 just stored; the 0 returned here does not mean success.
    return 0;
  }
  return 1;
}

}  // namespace

// Moves the vertex to the intersection of the curve and surface named in the entry and marks it as
// held by both. Any failure gives -1 and leaves position and marks as they were.
int point_constraint_type1(gco_block* block, constraint_entry item,
                           std::vector<vertex_data>* vertices) {
  const int vi = item.face_id;
  if (vertices == nullptr || vi < 0 || vi >= (int)vertices->size()) return -1;
  vertex_data& vd = (*vertices)[vi];
  // The type is checked before the record is cast, since the id could belong to another kind of
  // entity.
  if (solver_entity_type(block, vd.vertex) != GCO_VERTEX) return -1;
  auto* v = static_cast<gco::vertex*>(gco_slot_at(block, vd.vertex)->record);
  // The two values are stored as numbers and used here as gco ids, hence the casts.
  const int curve = (int)item.value1, surface = (int)item.value2;
  if (fix_debug) {
    progress_debug("vertex %d constraint type 1 curve %d surface %d\n", vd.vertex, curve, surface);
    progress_debug("orig   %-.8f %-.8f %-.8f\n", v->org[0], v->org[1], v->org[2]);
  }
  // The iteration starts from the vertex's present position, so where curve and surface meet more
  // than once the starting point influences which intersection is found. It works on a copy, and
  // the record is written only after success.
  double X[3] = {v->org[0], v->org[1], v->org[2]};
  if (intersect_curve_surface_newton(block, curve, surface, X, 1e-9) != 0) return -1;
  if (fix_debug) progress_debug("modded %-.8f %-.8f %-.8f\n", X[0], X[1], X[2]);
  for (int i = 0; i < 3; ++i) v->org[i] = X[i];
  // The new mark and both ids are set together. Besides recording what holds the vertex, ctype 2
  // stops gather from solving it again for another item.
  vd.ctype = 2;
  vd.fix_id1 = curve;
  vd.fix_id2 = surface;
  return 0;
}

// Reports only and changes nothing. The result is 0 even when the entry does not exist or no edge
// is found.
int report_missing_constraint(gco_block* block, int face, constraint_table* table, int S, int item,
                              std::vector<face_data>* faces, std::vector<edge_data>* edges) {
  const constraint_entry* ce = solver_entry(table, face, item);
  if (ce == nullptr) return 0;
  std::vector<int> found;
  constraint_edges(faces, face, edges, S, ce->surf_gco_id, &found);
  // found holds indexes into the edge table, while the printed number is the edge's gco id. Ids
  // that are not edges are skipped before their record is read.
  for (const int ei : found) {
    const int eid = (*edges)[ei].edge;
    if (solver_entity_type(block, eid) != GCO_EDGE) continue;
    const auto* e = static_cast<const gco::edge*>(gco_slot_at(block, eid)->record);
    progress_info("Missing contraint for surfaces %d %d, face %d, edge %d, curve %d\n", S,
                  ce->surf_gco_id, face, eid, e->curvid);
    progress_info("                      vertices %d %d\n", e->vertid[0], e->vertid[1]);
  }
  return 0;
}

// Returns 0 when nothing precedes the face and otherwise the result of the chosen path. heal_tol
// goes down as solid_tol and is used for srev_solver_type10 alone.
int srev_solver(gco_block* block, int face, constraint_table* table, std::vector<face_data>* faces,
                std::vector<edge_data>* edges, std::vector<vertex_data>* vertices, double fix_tol,
                double heal_tol) {
  int single = -1, rc = 0;
  gathered g;
  if (!begin_dispatch(block, face, table, vertices, kSrev, &single, &g, &rc)) return rc;
  // Read only after begin_dispatch has agreed to go on, which guarantees a table and a valid face
  // index.
  const int S = (*table)[face].surf_gco_id;
  if (single >= 0)
    return srev_single(block, face, table, S, single, faces, edges, vertices, fix_tol, heal_tol);
  return srev_several(block, face, table, S, faces, edges, vertices, fix_tol, heal_tol, &g);
}

// Follows the same path as srev_solver, but heal_tol matters only with several dependencies, where
// tcyl_solver_2xtype4 receives it.
int tcyl_solver(gco_block* block, int face, constraint_table* table, std::vector<face_data>* faces,
                std::vector<edge_data>* edges, std::vector<vertex_data>* vertices, double fix_tol,
                double heal_tol) {
  int single = -1, rc = 0;
  gathered g;
  if (!begin_dispatch(block, face, table, vertices, kTcyl, &single, &g, &rc)) return rc;
  const int S = (*table)[face].surf_gco_id;
  if (single >= 0)
    return tcyl_single(block, face, table, S, single, faces, edges, vertices, fix_tol);
  return tcyl_several(block, face, table, S, faces, edges, vertices, fix_tol, heal_tol, &g);
}

// Takes no tolerances, as none of the plane solvers called from here is passed one.
int plane_solver(gco_block* block, int face, constraint_table* table, std::vector<face_data>* faces,
                 std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  int single = -1, rc = 0;
  gathered g;
  if (!begin_dispatch(block, face, table, vertices, kPlane, &single, &g, &rc)) return rc;
  const int P = (*table)[face].surf_gco_id;
  if (single >= 0) return plane_single(block, face, table, P, single, faces, edges, vertices);
  return plane_several(block, face, table, P, faces, edges, vertices, &g);
}
