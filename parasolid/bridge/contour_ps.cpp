/*
 * Builds Parasolid contour faces from chains of GCO curves, by two routes. One scribes the curves
 * one after another on a minimum body and then attaches the contour plane to its first face. The
 * other creates curves and points first, describes the whole topology in lists for CRTOBY and
 * attaches the geometry afterwards, which also allows several loops. Both share the plane
 * construction and the body check, and open profiles meant for rotation are closed by lines along
 * the axis. Points given straight to kernel calls are divided by ps_length_scale, and most fitting
 * tolerances are divided by the units factor.
 */
#include "parasolid/bridge/contour_ps.h"

#include <cmath>
#include <vector>

#include "brep/check/topo_records.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/pcurve.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// A factor of 0 or less counts as 1, so the tolerances divided by it never meet a zero divisor or
// change sign.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

// Compares axis by axis and not by distance: two points 0.9 d apart on all three axes still count
// as coincident, though they lie about 1.56 d from each other.
bool coincident(const double* a, const double* b, double d) {
  return std::fabs(a[0] - b[0]) < d && std::fabs(a[1] - b[1]) < d && std::fabs(a[2] - b[2]) < d;
}

// Moves the point `inner` (next to `end`) towards `next`. 0, or -1 when too short.
int spread_end(const double* end, double* inner, const double* next, int npoints, double d) {
  if (!coincident(end, inner, d)) return 0;
  // With two points there is no third one to move towards, so a coincident pair can't be mended.
  if (npoints < 3) return -1;
  const double l = std::sqrt((next[0] - end[0]) * (next[0] - end[0]) +
                             (next[1] - end[1]) * (next[1] - end[1]) +
                             (next[2] - end[2]) * (next[2] - end[2]));
  if (l < 10.0 * d) return -1;
  // The point moves 100 d along a long leg and a tenth of a short one, and the two rules meet at l
  // = 1000 d. With d 1e-5, a leg of 1 gives m 0.001 and a move of 0.001, while a leg of 0.005
  // gives m 0.1 and a move of 0.0005.
  const double m = l > 1000.0 * d ? 100.0 * d / l : 0.1;
  // Only the three coordinates are blended. The fourth value stored with each pcurve point stays
  // as it was.
  for (int k = 0; k < 3; ++k) inner[k] = (1.0 - m) * end[k] + m * next[k];
  return 0;
}

}  // namespace

int fix_pcurve_coincident_ends(int count, const int* ids, gco_block* block) {
  if (count <= 0) return 0;
  if (!ids || !block) return -1;
  const double d = 1e-5 / unit_factor();
  for (int i = 0; i < count; ++i) {
    gco_slot* s = gco_slot_at(block, ids[i]);
    // Slots that hold something other than a pcurve are passed over without an error, so a mixed
    // contour can be given as it is.
    if (!s || topo::slot_type(s) != GCO_PCURVE || !s->record) continue;
    gco::pcurve* pc = static_cast<gco::pcurve*>(s->record);
    const int n = pc->npoints;
    // A curve of fewer than two points has no leg to mend and the kernel cannot take it.
    if (n < 2 || !pc->points) return -1;
    double* p = pc->points;
    // Points lie four doubles apart, so p + 4 is the second and p + 8 the third. For two points p
    // is only a placeholder, because spread_end returns before it reads next.
    if (spread_end(p, p + 4, n >= 3 ? p + 8 : p, n, d) != 0) return -1;
    // The same from the far end: with n 5 the end is p + 16, the inner point p + 12 and the next p
    // + 8. A failure returns at once, and changes made to earlier curves in the list remain.
    if (spread_end(p + 4 * (n - 1), p + 4 * (n - 2), n >= 3 ? p + 4 * (n - 3) : p, n, d) != 0)
      return -1;
    // Cached data could describe the points as they were before the move, so it is released even
    // when this curve needed no change.
    free_pcurve_data(&pc->cache);
  }
  return 0;
}

namespace {

int line_from_points(const double* a, const double* b, int sense, int* tag) {
  double p[3], d[3];
  for (int k = 0; k < 3; ++k) {
    p[k] = a[k] / ps_length_scale;
    // A sense below 1 turns the direction round but leaves the line's base point at a. From
    // (0,0,0) to (10,0,0), sense 1 points along +x and sense 0 along -x.
    d[k] = (sense < 1 ? a[k] - b[k] : b[k] - a[k]) / ps_length_scale;
  }
  int ifail = 0;
  CRLICU(p, d, tag, &ifail);
  return ifail;
}

// -1 covers both a missing slot and a slot without a record. It matches neither type tested by the
// callers, which then go on to create_curve_ps.
int slot_kind(gco_slot* slot) {
  return slot && slot->record ? topo::slot_type(slot) : -1;
}

// Start (t 0) or end (t 1) of the curve, scaled to kernel units. 0 or -1.
int curve_end_ps(gco_block* block, int id, double t, double out[3]) {
  if (eval_gco_curve(block, id, 1, &t, 1, out) != 0) return -1;
  for (int k = 0; k < 3; ++k) out[k] /= ps_length_scale;
  return 0;
}

// Used for messages, where the slot's own id is preferred and the given number serves when there
// is no slot.
int curve_id_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : gco_id;
}

}  // namespace

int string_line_ps(const gco::string* s, int sense, int* tag) {
  // Accepts just one section of two points. A longer string gives -1 here, whereas a failure in
  // the kernel comes back as its positive code.
  if (!s || s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 ||
      !s->sections[0].points)
    return -1;
  const double* p = s->sections[0].points;
  return line_from_points(p, p + 3, sense, tag);
}

int pcurve_line_ps(const gco::pcurve* pc, int sense, int* tag) {
  if (!pc || pc->degree != 1 || pc->npoints != 2 || !pc->points) return -1;
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    // Pcurve points are stored relative to the origin of the curve, so it has to be added back.
    // The second point starts at index 4 and not at 3 as in a string.
    a[k] = pc->points[k] + pc->origin[k];
    b[k] = pc->points[4 + k] + pc->origin[k];
  }
  return line_from_points(a, b, sense, tag);
}

int contour_curve_ps(gco_slot* slot, int sense, const char** kind, int* tag) {
  if (kind) *kind = nullptr;
  if (slot_kind(slot) == GCO_PCURVE) {
    gco::conic* arc = nullptr;
    // The arc fit here allows 0.01 before the units factor, a hundred times the tolerance of
    // contour_edge_curve_ps. When no arc fits, the curve is created from the slot as it stands.
    if (pcurve_to_arc(static_cast<gco::pcurve*>(slot->record), 0.01 / unit_factor(), &arc) == 0) {
      const int r = create_conic_curve_ps(arc, sense, tag);
      free_conic(&arc);
      if (kind) *kind = "arc";
      return r;
    }
  }
  const char* k = nullptr;
  const int r = create_curve_ps(slot, sense, &k, tag);
  if (kind) *kind = k;
  return r;
}

int contour_edge_curve_ps(gco_slot* slot, int sense, const char** kind, int* tag) {
  if (kind) *kind = nullptr;
  const double tol = 1e-4 / unit_factor();
  const int type = slot_kind(slot);
  if (type == GCO_PCURVE) {
    gco::pcurve* pc = static_cast<gco::pcurve*>(slot->record);
    // This case is exactly a line, so it is built from its end points without a fit.
    if (pc->degree == 1 && pc->npoints == 2) {
      if (kind) *kind = "line";
      return pcurve_line_ps(pc, sense, tag);
    }
    gco::string* line = nullptr;
    // The line is tried before the arc, so a curve that is straight within tol is not turned into
    // an arc of enormous radius.
    if (pcurve_to_line(pc, tol, &line) == 0) {
      const int r = string_line_ps(line, sense, tag);
      free_string(&line);
      if (kind) *kind = "line";
      return r;
    }
    gco::conic* arc = nullptr;
    if (pcurve_to_arc(pc, tol, &arc) == 0) {
      const int r = create_circle_ps(arc, sense, tag);
      free_conic(&arc);
      if (kind) *kind = "arc";
      return r;
    }
  } else if (type == GCO_CONIC) {
    const gco::conic* c = static_cast<const gco::conic*>(slot->record);
    gco::pcurve* pc = nullptr;
    // A conic this large is nearly straight over a short piece, so it is turned into a pcurve and
    // tested as a line. With a ps_length_scale of 1000 the limit is an hmajor of 10,000,000. If
    // the conversion fails, the ordinary route below takes over.
    if (c->hmajor > 10000.0 * ps_length_scale && conic_to_nurbs_pcurve(c, &pc) == 0 && pc) {
      gco::string* line = nullptr;
      int r;
      if (pcurve_to_line(pc, tol, &line) == 0) {
        r = string_line_ps(line, sense, tag);
        free_string(&line);
        if (kind) *kind = "line";
      } else {
        // *kind stays null on this path, so a caller that prints it must allow for that.
        r = create_pcurve_ps(pc, sense, tag);
      }
      // pc was made here and is needed by both branches, so it is released only after the kernel
      // curve exists.
      free_pcurve(&pc);
      return r;
    }
  }
  const char* k = nullptr;
  const int r = create_curve_ps(slot, sense, &k, tag);
  if (kind) *kind = k;
  return r;
}

int scribe_contour_ps(int body, int count, const int* ids, gco_block* block) {
  if (count <= 0 || !ids || !block) return -1;
  double s[3], t[3];
  // Only the first curve has its start evaluated. Later edges begin at the end point of the one
  // before.
  if (curve_end_ps(block, ids[0], 0.0, s) != 0)
    return report_ps_error("Error in evaluation of vertex for curve id %d for contour face\n",
                           curve_id_of(block, ids[0]));
  for (int i = 0; i < count; ++i) {
    const int id = curve_id_of(block, ids[i]);
    if (curve_end_ps(block, ids[i], 1.0, t) != 0)
      return report_ps_error("Error in evaluation of vertex for curve id %d for contour face\n", id);
    int curve = 0;
    if (contour_edge_curve_ps(gco_slot_at(block, ids[i]), 1, nullptr, &curve) != 0)
      return report_ps_error("Error in creation of curve id %d for contour face\n", id);
    int ifail = 0;
    SCRIBE(&body, &curve, s, t, &ifail);
    // These two codes get their own message and become -1. Any other kernel code is handed back as
    // it is.
    if (ifail == 942 || ifail == 943) {
      progress_error("Error - contour self intersects\n");
      return -1;
    }
    if (ifail != 0) return ifail;
    // The next edge starts from exactly the same numbers, so small gaps between neighbouring
    // curves do not leave the chain open. The last curve must itself end where the first began for
    // the contour to close.
    for (int k = 0; k < 3; ++k) s[k] = t[k];
  }
  return 0;
}

int contour_wire_body_ps(int count, const int* ids, gco_block* block, int* body, int* second) {
  int point = 0, made = -1;
  if (create_minimum_body_ps(&point, &made) != 0) return -1;
  *body = made;
  // Both outputs get the same tag and are set before scribing, so a caller has the body's tag even
  // when a curve then fails.
  if (second) *second = made;
  if (scribe_contour_ps(made, count, ids, block) != 0) {
    progress_error("Error in creation of contour face\n");
    return -1;
  }
  return 0;
}

namespace {

// CRPLSU on the contour plane. [out] *plane. 0 or -1 after a message.
int contour_plane_ps(const double frame[9], int* plane) {
  double n[3];
  // frame holds an origin and then two directions in the plane, three values each. Directions that
  // are nearly parallel give no normal and stop the face here.
  if (vec_unit_cross(frame + 3, frame + 6, n, 1e-7) != 0) {
    progress_error("Error in evaluation of contour plane normal\n");
    return -1;
  }
  // Only the origin is a length and is scaled. The normal is a unit vector and goes in as it is.
  const double o[3] = {frame[0] / ps_length_scale, frame[1] / ps_length_scale,
                       frame[2] / ps_length_scale};
  int ifail = 0;
  CRPLSU(o, n, plane, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of contour plane\n", ifail);
  return 0;
}

// First tag of an IDCOEN list of the entity's components of class cls; 0 when none.
int first_component(int entity, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&entity, &cls, &list, &count, &ifail);
  if (ifail != 0 || count < 1) return 0;
  const int one = 1;
  int tag = 0;
  GTTGLI(&list, &one, &one, &tag, &ifail);
  return ifail == 0 ? tag : 0;
}

// The plane attached to the first face of the body's first shell. 0 or -1.
int attach_plane_to_first_face(int body, int plane) {
  const int shell = first_component(body, PSK_CLASS_SHELL);
  const int face = shell ? first_component(shell, PSK_CLASS_FACE) : 0;
  const int sense = 1;
  // Starts at 1 when no shell or face was found, so that a missing face takes the same error path
  // as a failed ATTGEO.
  int ifail = face ? 0 : 1;
  if (face) ATTGEO(&face, &plane, &sense, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in attaching plane to rubber face\n", ifail);
  return 0;
}

// CHCKEN of the body: fault count, first fault code (0 when none could be read).
int check_body(int body, int* first) {
  const int zero = 0, one = 1;
  int count = 0, states = 0, ents = 0, posns = 0, ifail = 0;
  *first = 0;
  CHCKEN(&body, &zero, &zero, &count, &states, &ents, &posns, &ifail);
  // A check that could not run counts as one fault with first left at 0, so callers never take it
  // for a good body.
  if (ifail != 0) return 1;
  if (count > 0 && states) GTINLI(&states, &one, &one, first, &ifail);
  return count;
}

}  // namespace

int contour_plane_face_ps(const gco::cont_sol* sol, gco_block* block, const double frame[9],
                          int* body) {
  // This route scribes one closed chain, so exactly one domain is accepted. Contours with more
  // loops go through contour_domain_face_ps.
  if (!sol || sol->n_doms != 1 || !sol->doms || !sol->doms[0]) return -1;
  int plane = 0;
  if (contour_plane_ps(frame, &plane) != 0) return -1;
  const gco::cont_dom* d = sol->doms[0];
  int made = -1, second = -1;
  if (contour_wire_body_ps(d->n_curves, d->curve_ids, block, &made, &second) != 0) {
    progress_error("Error in creation of contour body\n");
    return -1;
  }
  *body = made;
  if (attach_plane_to_first_face(made, plane) != 0) return -1;
  int first = 0;
  const int faults = check_body(made, &first);
  // Check faults do not fail the call: the body is still handed out, and write_status records that
  // something was wrong. contour_face_from_topology_ps, by contrast, withdraws its body.
  if (faults > 0) {
    progress_error("%d CHCKEN Error(s) on prism face , 1st is %d\n", faults, first);
    run_status.write_status = 1;
  }
  return 0;
}

int contour_curves_and_vertices_ps(int count, const int* ids, gco_block* block, int* curves,
                                   int* points) {
  for (int i = 0; i < count; ++i) {
    const int id = curve_id_of(block, ids[i]);
    if (contour_curve_ps(gco_slot_at(block, ids[i]), 1, nullptr, &curves[i]) != 0)
      return report_ps_error("Error in creation of curve id %d for contour face\n", id);
    double p[3];
    // Entry i of points is the start of curve i, and the end comes from the curve that follows in
    // the loop. contour_face_from_topology_ps relies on this pairing. The coordinates go to
    // create_point_ps in model units, without the division used for direct kernel calls.
    const double t = 0.0;
    if (eval_gco_curve(block, ids[i], 1, &t, 1, p) != 0)
      return report_ps_error("Error in evaluation of vertex for curve id %d for contour face\n", id);
    if (create_point_ps(p[0], p[1], p[2], &points[i]) != 0)
      return report_ps_error("Error in creation of vertex for curve id %d for contour face\n", id);
  }
  return 0;
}

int contour_face_from_topology_ps(const gco::cont_sol* sol, const int* curves,
                                  const int* points, const double frame[9], int* body) {
  if (!sol || sol->n_doms < 1 || !sol->doms) return -1;
  int plane = 0;
  if (contour_plane_ps(frame, &plane) != 0) return -1;
  const int n = sol->n_doms;
  int e_all = 0;
  for (int i = 0; i < n; ++i) {
    if (!sol->doms[i] || sol->doms[i]->n_curves < 1) return -1;
    e_all += sol->doms[i]->n_curves;
  }
  // Identifiers run from 1 in the order body, shell, two faces, loops of the first face, loops of
  // the second, edges, vertices. One loop of four edges gives a total of 14: loops 5 and 6, edges
  // 7 to 10, vertices 11 to 14.
  const int total = 2 * n + 4 + 2 * e_all;
  const int first_edge = 5 + 2 * n, first_vertex = first_edge + e_all;
  std::vector<int> classes(total), idents(total);
  std::vector<std::vector<int>> kids(total);
  for (int i = 0; i < total; ++i) idents[i] = i + 1;
  classes[0] = PSK_CLASS_BODY, kids[0] = {2};
  classes[1] = PSK_CLASS_SHELL, kids[1] = {3, 4};
  classes[2] = classes[3] = PSK_CLASS_FACE;
  int e0 = 0;
  for (int i = 0; i < n; ++i) {
    const int ne = sol->doms[i]->n_curves;
    const int l3 = 5 + i, l4 = 5 + n + i;
    kids[2].push_back(l3);
    kids[3].push_back(l4);
    classes[l3 - 1] = classes[l4 - 1] = PSK_CLASS_LOOP;
    for (int k = 0; k < ne; ++k) {
      const int edge = first_edge + e0 + k;
      kids[l3 - 1].push_back(edge);
      // The second face uses the same edges in reverse order and with a negative sign, because it
      // lies on their other side. For edges 7 to 10 the first loop is 7, 8, 9, 10 and the second
      // -10, -9, -8, -7.
      kids[l4 - 1].push_back(-(first_edge + e0 + ne - 1 - k));
      classes[edge - 1] = PSK_CLASS_EDGE;
      // The last edge of a loop returns to that loop's first vertex, not to the start of the whole
      // numbering. In the four-edge example, edge 10 gets vertices 14 and 11.
      const int next = k + 1 < ne ? first_vertex + e0 + k + 1 : first_vertex + e0;
      // A loop of one edge is a ring on one vertex: the kernel takes it once.
      kids[edge - 1] = {first_vertex + e0 + k};
      if (next != first_vertex + e0 + k) kids[edge - 1].push_back(next);
      classes[first_vertex + e0 + k - 1] = PSK_CLASS_VERTEX;
    }
    e0 += ne;
  }
  std::vector<int> child_lists(total, 0);
  // Vertices have no children, so the loop stops before them and their entries stay 0.
  for (int i = 0; i < first_vertex - 1; ++i)
    if (create_int_list_ps(kids[i].data(), (int)kids[i].size(), &child_lists[i])) return -1;
  int lclasses = 0, lids = 0, lchilds = 0, result = 0;
  if (create_tag_list_ps(child_lists.data(), total, &lchilds) ||
      create_int_list_ps(classes.data(), total, &lclasses) ||
      create_int_list_ps(idents.data(), total, &lids))
    return -1;
  const int option = PSK_CRTOBY_CLOSED_BY_EXTRA_FACES;
  int state = 0, bad = 0, ifail = 0;
  CRTOBY(&option, &lclasses, &lids, &lchilds, &result, &state, &bad, &ifail);
  if (ifail != 0 || state != PSK_CRTOBY_OK)
    return report_ps_error2("CRTOBY error %d ret code %d\n", ifail, state);
  std::vector<int> tags(total);
  const int one = 1;
  // The tags are used in identifier order, so the entity with identifier i has its tag at tags[i -
  // 1].
  GTTGLI(&result, &one, &total, tags.data(), &ifail);
  if (ifail != 0) return report_ps_error("Error %d in reading list of topology tags\n", ifail);
  // The second face was there only to close the body for CRTOBY. Removing it leaves the face with
  // identifier 3, which then receives the plane.
  PIERCE(&tags[3], &ifail);
  if (ifail != 0) return report_ps_error("Error %d in removing rubber face\n", ifail);
  const int sense = 1;
  ATTGEO(&tags[2], &plane, &sense, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in attaching plane to contour face\n", ifail);
  // Curves and points are matched to edges and vertices by position alone. The caller must have
  // laid out the domains one after another in the order used for the numbering above.
  for (int k = 0; k < e_all; ++k) {
    ATTGEO(&tags[first_edge - 1 + k], &curves[k], &sense, &ifail);
    if (ifail != 0) return report_ps_error("Error %d in attaching curve to edge\n", ifail);
    ATTGEO(&tags[first_vertex - 1 + k], &points[k], &sense, &ifail);
    if (ifail != 0) return report_ps_error("Error %d in attaching point to vertex\n", ifail);
  }
  *body = tags[0];
  if (ps_bridge_options.nocheck) return 0;
  int first = 0;
  const int faults = check_body(*body, &first);
  if (faults == 0) return 0;
  *body = 0;
  if (faults == 1) return report_ps_error("Contour face creation - CHCKEN gives error %d\n", first);
  return report_ps_error("Contour face creation - CHCKEN gives %d errors \n", faults);
}

int contour_domain_face_ps(const gco::cont_sol* sol, gco_block* block, const double frame[9],
                           int* body) {
  if (!sol || sol->n_doms < 1 || !sol->doms) return -1;
  std::vector<int> ids;
  for (int i = 0; i < sol->n_doms; ++i) {
    if (!sol->doms[i] || !sol->doms[i]->curve_ids) return -1;
    // Flattens the domains in their own order, which is the order in which the topology step hands
    // out edges and vertices.
    ids.insert(ids.end(), sol->doms[i]->curve_ids,
               sol->doms[i]->curve_ids + sol->doms[i]->n_curves);
  }
  std::vector<int> curves(ids.size()), points(ids.size());
  if (contour_curves_and_vertices_ps((int)ids.size(), ids.data(), block, curves.data(),
                                     points.data()) != 0)
    return -1;
  return contour_face_from_topology_ps(sol, curves.data(), points.data(), frame, body) != 0 ? -1 : 0;
}

namespace {

// The closing path of an open profile: [end, F2], [F2, F1], [F1, start], with the outer
// ones left out (flag 0) for an end within lim of the axis. 0, or -1 after a message.
struct closing_path {
  double pts[3][2][3];
  // The middle leg along the axis is always used. The flags of the outer two are set from the
  // distances of the profile's ends.
  int used[3] = {0, 1, 0};
};

int profile_closing_path(int count, const int* ids, const double axis_point[3],
                         const double axis_dir[3], gco_block* block, double lim,
                         closing_path* path) {
  double s[3], e[3];
  const double t0 = 0.0, t1 = 1.0;
  if (eval_gco_curve(block, ids[0], 1, &t0, 1, s) != 0)
    return report_ps_error("Error in evaluation of end point for curve id %d for contour face\n",
                           curve_id_of(block, ids[0]));
  if (eval_gco_curve(block, ids[count - 1], 1, &t1, 1, e) != 0)
    return report_ps_error("Error in evaluation of end point for curve id %d for contour face\n",
                           curve_id_of(block, ids[count - 1]));
  const double b[3] = {axis_point[0] + axis_dir[0], axis_point[1] + axis_dir[1],
                       axis_point[2] + axis_dir[2]};
  double f1[3], f2[3], t = 0, d1 = 0, d2 = 0;
  vec_project_point_to_line(axis_point, b, s, 3, f1, &t, &d1);
  vec_project_point_to_line(axis_point, b, e, 3, f2, &t, &d2);
  auto set = [&](int k, const double* a, const double* c) {
    for (int j = 0; j < 3; ++j) path->pts[k][0][j] = a[j], path->pts[k][1][j] = c[j];
  };
  set(0, e, f2);
  set(1, f2, f1);
  set(2, f1, s);
  // With the z axis, a start at (5,0,0) and an end at (3,0,10), d1 is 5, d2 is 3 and all three
  // legs are used. If the end were (0,0,10), d2 would be 0 and the path would begin with the axis
  // leg.
  path->used[0] = d2 > lim;
  path->used[2] = d1 > lim;
  return 0;
}

// The caller owns the string and releases it with free_string once the kernel line has been made.
gco::string* two_point_string(const double a[3], const double c[3]) {
  const double p[6] = {a[0], a[1], a[2], c[0], c[1], c[2]};
  return create_string({{302, 2, p}, {304, 0, nullptr}});
}

}  // namespace

int contour_domain_face_rot_ps(const gco::cont_sol* sol, gco_block* block,
                               const double frame[9], const double axis_point[3],
                               const double axis_dir[3], int* body) {
  if (!sol || sol->n_doms < 1 || !sol->doms) return -1;
  std::vector<int> ids;
  for (int i = 0; i < sol->n_doms; ++i) {
    if (!sol->doms[i] || !sol->doms[i]->curve_ids) return -1;
    ids.insert(ids.end(), sol->doms[i]->curve_ids,
               sol->doms[i]->curve_ids + sol->doms[i]->n_curves);
  }
  if (ids.empty()) return -1;
  std::vector<int> curves(ids.size()), points(ids.size());
  if (contour_curves_and_vertices_ps((int)ids.size(), ids.data(), block, curves.data(),
                                     points.data()) != 0)
    return -1;
  // The closing lines join the last loop, whose end the profile leaves open.
  std::vector<gco::cont_dom> doms(sol->n_doms);
  std::vector<gco::cont_dom*> dom_ptrs(sol->n_doms);
  // The copies carry only the curve counts, because the topology step takes its geometry from the
  // two arrays. This lets the last count grow without touching the caller's domains.
  for (int i = 0; i < sol->n_doms; ++i) doms[i].n_curves = sol->doms[i]->n_curves, dom_ptrs[i] = &doms[i];
  if (sol->cont_flag == 0) {
    closing_path path;
    if (profile_closing_path((int)ids.size(), ids.data(), axis_point, axis_dir, block,
                             0.01 / unit_factor(), &path) != 0)
      return -1;
    for (int k = 0; k < 3; ++k) {
      if (!path.used[k]) continue;
      gco::string* s = two_point_string(path.pts[k][0], path.pts[k][1]);
      int curve = 0, point = 0;
      // The vertex goes to the start of the leg, in keeping with the pairing of points and curves
      // above. Three profile curves with both ends off the axis thus become a loop of six edges.
      const int r = create_line_ps(s, 1, &curve) +
                    create_point_ps(path.pts[k][0][0], path.pts[k][0][1], path.pts[k][0][2], &point);
      free_string(&s);
      if (r != 0) return r;
      curves.push_back(curve);
      points.push_back(point);
      ++doms.back().n_curves;
    }
  }
  gco::cont_sol local;
  local.n_doms = sol->n_doms;
  local.doms = dom_ptrs.data();
  local.cont_flag = sol->cont_flag;
  const int r = contour_face_from_topology_ps(&local, curves.data(), points.data(), frame, body);
  // The pointer array belongs to dom_ptrs, so local must let go of it before it goes out of scope.
  // The counts are cleared as well, since these domains never held any curve ids.
  local.doms = nullptr;
  for (gco::cont_dom& d : doms) d.n_curves = 0;
  return r != 0 ? -1 : 0;
}

int close_vase_profile_ps(int count, const int* ids, const double axis_point[3],
                          const double axis_dir[3], gco_block* block, int body) {
  if (count <= 0 || !ids || !block) return -1;
  closing_path path;
  // Here the limit is 1e-6 whatever the units, so an end has to lie almost exactly on the axis for
  // its leg to be left out.
  if (profile_closing_path(count, ids, axis_point, axis_dir, block, 1e-6, &path) != 0) return -1;
  int lines[3] = {0, 0, 0}, sum = 0;
  for (int k = 0; k < 3; ++k) {
    if (!path.used[k]) continue;
    gco::string* s = two_point_string(path.pts[k][0], path.pts[k][1]);
    sum += string_line_ps(s, 1, &lines[k]);
    free_string(&s);
  }
  // All the lines are made before the first SCRIBE, so a line that can't be created leaves the
  // body as it was.
  if (sum != 0) return sum;
  for (int k = 0; k < 3; ++k) {
    if (!path.used[k]) continue;
    double a[3], c[3];
    for (int j = 0; j < 3; ++j) {
      // SCRIBE needs end points in kernel units, while string_line_ps above did its own division.
      // The legs are scribed in path order, carrying on from the end of the profile.
      a[j] = path.pts[k][0][j] / ps_length_scale;
      c[j] = path.pts[k][1][j] / ps_length_scale;
    }
    int ifail = 0;
    SCRIBE(&body, &lines[k], a, c, &ifail);
    if (ifail != 0) return ifail;
  }
  return 0;
}

int vase_face_ps(const gco::cont_sol* sol, gco_block* block, const double frame[9],
                 const double axis_point[3], const double axis_dir[3], double angle, int* body) {
  if (!sol || sol->n_doms != 1 || !sol->doms || !sol->doms[0]) return -1;
  const gco::cont_dom* d = sol->doms[0];
  int made = -1, second = -1;
  if (contour_wire_body_ps(d->n_curves, d->curve_ids, block, &made, &second) != 0) {
    progress_error("Error in creation of contour body\n");
    return -1;
  }
  *body = made;
  // For other flags the wire body is the result, and neither plane nor check is applied.
  if (sol->cont_flag != 0 && sol->cont_flag != 1) return 0;
  if (sol->cont_flag == 0) {
    // The limit lies just under two pi, so a full turn in radians passes despite rounding. An open
    // profile then stays a wire body, while a smaller angle has it closed into a face.
    if (angle >= 6.28318) return 0;
    if (close_vase_profile_ps(d->n_curves, d->curve_ids, axis_point, axis_dir, block, made) != 0) {
      progress_error("Error in closing face for vase solid\n");
      return -1;
    }
  }
  int plane = 0;
  if (contour_plane_ps(frame, &plane) != 0) return -1;
  if (attach_plane_to_first_face(made, plane) != 0) return -1;
  int first = 0;
  const int faults = check_body(made, &first);
  // Faults are only reported here. The body stays in *body and the call still succeeds.
  if (faults > 0) progress_error("vase face has %d errors\n", faults);
  return 0;
}
