/*
 * Refits the edges between a surface of revolution and its neighbour without itself storing a new
 * shape in either surface. Each solver checks the entry and the kinds of the two surfaces, then
 * settles what the shared edges have in common, such as a line, an iso value or a curve. Most then
 * hand a small per-edge fix to a common loop, which reports a failed edge and carries on. Type 10
 * runs its own loop, because it replaces the edge curves here before the vertices are shifted.
 * Edges already done stay changed when a later one fails.
 */
#include "brep/solvers/srev_echo_solvers.h"

#include <cmath>
#include <functional>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_edge_fixes.h"
#include "brep/solvers/srev_iso_refit.h"
#include "brep/solvers/srev_type5_fixes.h"
#include "brep/solvers/srev_type7_fixes.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// How an echo solver reports: a line written always, only while debugging, or never.
enum line_kind { kNever, kDebug, kDebugClass, kInfo, kError };

void write_line(line_kind kind, const char* fmt, int value, bool with_value) {
  switch (kind) {
    case kDebug:
      if (!fix_debug) return;
      // Once past the fix_debug test, kDebug prints exactly as kDebugClass does.
      [[fallthrough]];
    case kDebugClass:
      // Text without a value is printed through "%s", so a percent sign in it could not be read as
      // a format.
      if (with_value)
        progress_debug(fmt, value);
      else
        progress_debug("%s", fmt);
      return;
    case kInfo:
      if (with_value)
        progress_info(fmt, value);
      else
        progress_info("%s", fmt);
      return;
    case kError:
      if (with_value)
        progress_error(fmt, value);
      else
        progress_error("%s", fmt);
      return;
    case kNever:
      return;
  }
}

// Wording and log level of the two failures the edge loop can meet, given per solver because the
// levels differ between types.
struct echo_lines {
  line_kind refix_kind;
  const char* refix;  // with the edge's gco id
  line_kind none_kind;
  const char* none;
};

// The common edge loop: fix(ei) for every constraint edge of the face towards nb.
int echo_edges(const std::vector<face_data>* faces, int face, std::vector<edge_data>* edges,
               int S, int nb, const echo_lines& lines, const std::function<int(int)>& fix) {
  std::vector<int> found;
  // Finding no shared edge counts as a failure, not as an empty success.
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    write_line(lines.none_kind, lines.none, 0, false);
    return -1;
  }
  int result = 0;
  for (const int ei : found) {
    if (fix(ei) == 0) continue;
    write_line(lines.refix_kind, lines.refix, (*edges)[ei].edge, true);
    result = -1;
  }
  return result;
}

bool args_ok(gco_block* block, std::vector<face_data>* faces, std::vector<edge_data>* edges,
             std::vector<vertex_data>* vertices) {
  return block != nullptr && faces != nullptr && edges != nullptr && vertices != nullptr;
}

// The neighbour of the entry, -1 when the entry is out of range.
int entry_neighbour(constraint_table* table, int face, int item) {
  const constraint_entry* e = solver_entry(table, face, item);
  return e == nullptr ? -1 : e->surf_gco_id;
}

// The pointer is cleared after the release, so a second call on the same record does nothing.
void free_curve_record(void** rec, int type) {
  if (*rec != nullptr) free_generator_curve(type, rec);
  *rec = nullptr;
}

}  // namespace

int srev_echo_type3(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices, double fix_tol) {
  const int nb = entry_neighbour(table, face, item);
  if (!args_ok(block, faces, edges, vertices) || solver_srev(block, S) == nullptr ||
      solver_srev(block, nb) == nullptr)
    return -1;
  const echo_lines lines = {kDebug, "Error in refix of srev echo type3 edge %d\n", kDebug,
                            "Error in location of srev echo type3 constraint edge\n"};
  // fix_tol is passed through to every edge fix unchanged.
  return echo_edges(faces, face, edges, S, nb, lines, [&](int ei) {
    return fix_srev_type12_curve(block, S, ei, edges, vertices, fix_tol);
  });
}

int srev_echo_type4(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const constraint_entry* entry = solver_entry(table, face, item);
  if (entry == nullptr || !args_ok(block, faces, edges, vertices) ||
      solver_srev(block, S) == nullptr || solver_srev(block, entry->surf_gco_id) == nullptr)
    return -1;
  const int iso_type = entry->iso_type;
  const echo_lines lines = {kDebug, "Error in refix of srev echo type4 edge %d\n", kDebugClass,
                            "Error in location of srev echo type4 constraint edge\n"};
  return echo_edges(faces, face, edges, S, entry->surf_gco_id, lines, [&](int ei) {
    // The iso value is read from each edge for surface S, so two edges to the same neighbour may
    // be refitted at different values. The entry supplies only the direction, through iso_type.
    const double iso = edge_iso_value((*edges)[ei], S);
    if (iso_type == 1) return fix_srev_type4_curve(block, S, ei, iso, edges, vertices);
    if (iso_type == 2) return fix_srev_type4v_curve(block, S, ei, iso, edges, vertices);
    // With any other iso_type the edge is left alone and counted as done.
    return 0;
  });
}

int srev_echo_type5(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const int nb = entry_neighbour(table, face, item);
  gco::srevolution* srev = solver_srev(block, S);
  if (!args_ok(block, faces, edges, vertices) || srev == nullptr) return -1;
  const gco::plane* pl = solver_plane(block, nb);
  if (pl == nullptr) {
    if (fix_debug)
      progress_info("Error - missing srev echo type 5 solution for surface type %d\n",
                    solver_entity_type(block, nb));
    return -1;
  }
  const int kind = srev->curve->curve_type;
  // A conic generator has its own routine, which gets the original arguments and finds its edges
  // itself; the line computed below serves string generators only.
  if (kind == GCO_CONIC)
    return fix_srev_echo_type5cp(block, face, table, S, item, faces, edges, vertices);
  if (kind != GCO_STRING) {
    if (fix_debug) progress_info("srev-plane type 5 echo required for curve type %d\n", kind);
    return -1;
  }
  // The axis projected onto the plane: the line the edges go onto.
  double A[6], a[3], res0[9], res1[9], uv[2], u[3];
  if (get_line_direction(srev->axis, A, a) != 0 || project_point_plane(A, pl, res0, uv) != 0 ||
      project_point_plane(A + 3, pl, res1, uv) != 0)
    return -1;
  const double d[3] = {res1[0] - res0[0], res1[1] - res0[1], res1[2] - res0[2]};
  const double len = std::sqrt(dot3(d, d));
  // An axis perpendicular to the plane projects to a single point and gives no direction, so it is
  // refused. Axis ends (0,0,1) and (4,0,1) over the plane z = 0 give a length of 4 and u =
  // (1,0,0).
  if (!(len > 1e-12)) return -1;
  for (int i = 0; i < 3; ++i) u[i] = d[i] / len;
  const echo_lines lines = {kInfo, "Error in refix of srev echo type5 edge %d\n", kInfo,
                            "Error in location of srevecho type5 constraint edge\n"};
  return echo_edges(faces, face, edges, S, nb, lines, [&](int ei) {
    return shift_srev_type5_vertices(block, ei, res0, u, edges, vertices);
  });
}

int srev_echo_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const constraint_entry* entry = solver_entry(table, face, item);
  if (entry == nullptr || !args_ok(block, faces, edges, vertices) ||
      solver_srev(block, S) == nullptr)
    return -1;
  const int nb = entry->surf_gco_id;
  const gco::tcylinder* tc = solver_tcyl(block, nb);
  if (tc == nullptr) {
    progress_error("Error - srev echo type6 surface type %d\n", solver_entity_type(block, nb));
    return -1;
  }
  if (tc->curve->curve_type != GCO_CONIC) {
    progress_error("Error - srev-tcyl type 6 curve type %d\n", tc->curve->curve_type);
    return -1;
  }
  // One value1 from the entry serves every edge. It is the same edge fix that srev_solver_type6
  // runs, here without moving the axis or generator first.
  const double value1 = entry->value1;
  const echo_lines lines = {kError, "Error in refix of srev echo type6 edge %d\n", kError,
                            "Error in location of srev echo type6 constraint edge\n"};
  return echo_edges(faces, face, edges, S, nb, lines, [&](int ei) {
    return fix_srev_type6_curve(block, S, ei, value1, edges, vertices);
  });
}

int srev_echo_type7(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const int nb = entry_neighbour(table, face, item);
  if (!args_ok(block, faces, edges, vertices) || solver_srev(block, S) == nullptr) return -1;
  // The neighbour's kind is settled once, before the loop, so all edges take the same branch.
  // Anything but a tcylinder or an srevolution is refused before an edge is touched.
  const bool tcyl = solver_tcyl(block, nb) != nullptr;
  if (!tcyl && solver_srev(block, nb) == nullptr) return -1;
  const echo_lines lines = {kError, "Error in refix of srev echo type7 edge %d\n", kError,
                            "Error in location of srev echo type7 constraint edge\n"};
  return echo_edges(faces, face, edges, S, nb, lines, [&](int ei) {
    return tcyl ? fix_srev_type7_curve(block, S, ei, edges, vertices)
                : fix_srev_echo_type7s_edge(block, S, nb, ei, edges, vertices);
  });
}

// Puts the edges between a fillet and a tube onto one iso curve of the tube. The fillet arc's
// centre is turned to the side where the edges lie and projected onto the tube, and the iso curve
// through the foot becomes the new curve of each edge. All the geometry is settled before the
// first edge changes, so a refusal up to that point leaves the edges as they were.
int srev_echo_type10(gco_block* block, int face, constraint_table* table, int S, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  const int nb = entry_neighbour(table, face, item);
  if (!args_ok(block, faces, edges, vertices) || solver_srev(block, S) == nullptr) return -1;
  // Which of the two is the fillet and which the tube, and the tube's iso direction.
  auto conic_srev = [block](int id) {
    const gco::srevolution* s = solver_srev(block, id);
    return s != nullptr && s->curve->curve_type == GCO_CONIC ? s : nullptr;
  };
  // S is tried as the fillet first, and the neighbour only when S has no conic generator. Two
  // surfaces of revolution with conic generators are refused below, since the tube would then need
  // a string generator.
  const gco::srevolution* fillet = conic_srev(S);
  int tube = nb;
  if (fillet == nullptr) {
    fillet = conic_srev(nb);
    tube = S;
  }
  if (fillet == nullptr) return -1;
  // f is both the iso direction and, less one, the index into uv: 1 for a surface of revolution
  // with a string generator, 2 for a tcylinder with a conic one.
  int f = 0;
  const gco::srevolution* ts = solver_srev(block, tube);
  const gco::tcylinder* tt = solver_tcyl(block, tube);
  if (ts != nullptr && ts->curve->curve_type == GCO_STRING)
    f = 1;
  else if (tt != nullptr && tt->curve->curve_type == GCO_CONIC)
    f = 2;
  else
    return -1;
  const echo_lines lines = {kDebug, "Error in refix of srev echo type10 edge %d\n", kDebug,
                            "Error in location of srev echo type10 constraint edge\n"};
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    write_line(lines.none_kind, lines.none, 0, false);
    return -1;
  }
  // The arc's centre, turned into the anchor vertex's meridian half-plane.
  double K[3], x[3], y[3], n[3];
  fixer_conic_frame(static_cast<const gco::conic*>(fillet->curve->curve), K, x, y, n);
  // The start vertex of the first edge found decides the side for all the edges.
  const int anchor = (*edges)[found[0]].start;
  if (anchor < 0 || anchor >= (int)vertices->size()) return -1;
  gco_slot* vs = gco_slot_at(block, (*vertices)[anchor].vertex);
  if (vs == nullptr || vs->header == nullptr || vs->header->type != GCO_VERTEX ||
      vs->record == nullptr)
    return -1;
  const double* V = static_cast<const gco::vertex*>(vs->record)->org;
  double A[6], d[3], FV[3], FK[3], tv = 0.0, tk = 0.0, rV = 0.0, rK = 0.0;
  if (get_line_direction(fillet->axis, A, d) != 0) return -1;
  vec_project_point_to_line(A, A + 3, V, 3, FV, &tv, &rV);
  vec_project_point_to_line(A, A + 3, K, 3, FK, &tk, &rK);
  // K keeps its station FK and its distance rK from the axis and takes V's direction. About the z
  // axis, V = (0,2,0) and K = (3,0,1) give FK = (0,0,1), rV = 2, rK = 3 and a new K of (0,3,1). A
  // vertex within 1e-4 of the axis gives no usable direction, so K then stays where it is.
  if (rV > 1e-4)
    for (int i = 0; i < 3; ++i) K[i] = FK[i] + (V[i] - FV[i]) * rK / rV;
  // The tube's iso curve through it.
  double res[9], uv[2] = {0.0, 0.0};
  if (project_point_to_surface(K, block, tube, 0.001, 0, 1, res, uv) != 0) return -1;
  const double iso = uv[f - 1];
  int itype = 0;
  // This one curve is the pattern that each edge copies. It is owned here, so every way out after
  // it is made must free it.
  void* icurve = nullptr;
  if (get_surface_iso_curve(block, tube, f, iso, 0, &itype, &icurve) != 0 || icurve == nullptr)
    return -1;
  int result = 0;
  for (const int ei : found) {
    gco_slot* es = gco_slot_at(block, (*edges)[ei].edge);
    // A bad edge record ends the solve at once, unlike a failed vertex shift further down, which
    // only marks the result.
    if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE ||
        es->record == nullptr) {
      free_curve_record(&icurve, itype);
      return -1;
    }
    const int C = static_cast<const gco::edge*>(es->record)->curvid;
    const double half = 0.5;
    double old[6];
    gco_slot* cs = gco_slot_at(block, C);
    // The point and tangent of the old curve at 0.5 must be taken now, because its record is freed
    // below and they decide the direction of the new one.
    if (cs == nullptr || cs->header == nullptr ||
        eval_gco_curve_tangents(block, C, 1, &half, 1, old) != 0) {
      free_curve_record(&icurve, itype);
      return -1;
    }
    // The copy is made before the old record is freed, so a failed copy leaves this edge with its
    // old curve.
    void* copy = copy_generator_curve(itype, &icurve);
    if (copy == nullptr) {
      free_curve_record(&icurve, itype);
      return -1;
    }
    free_gco_data(block->slots, C);
    // The slot number C stays the same, so the edge's curvid still leads to the curve. The
    // header's type must change along with the record, or the new record would be read as the old
    // kind.
    cs->record = copy;
    cs->header->type = static_cast<int8_t>(itype);
    double foot[3], par = 0.0, dist = 0.0, tn[6];
    // The new curve should run the same way as the old one. Its tangent is taken at the foot of
    // the old point: old (0,1,0) against new (0,-1,0) gives -1, so the curve is reversed. If the
    // projection or the evaluation fails, the direction stays as copied.
    if (project_point_to_curve_tol(block, C, old, 0.001, foot, &par, &dist) == 0 &&
        eval_gco_curve_tangents(block, C, 1, &par, 0, tn) == 0 && dot3(tn + 3, old + 3) < 0.0)
      reverse_curve(cs);
    if (fix_debug)
      progress_debug("srev echo type10 curve %d edge %d fixed\n", C, (*edges)[ei].edge);
    // The shift takes a pointer, so each edge gets a fresh copy and iso stays the same for the
    // next one.
    double w = iso;
    if (shift_edge_vertices_iso(block, tube, ei, f, &w, "type10", edges, vertices) != 0) {
      write_line(lines.refix_kind, lines.refix, (*edges)[ei].edge, true);
      result = -1;
    }
  }
  // The edges hold copies of their own, so the pattern can go.
  free_curve_record(&icurve, itype);
  return result;
}
