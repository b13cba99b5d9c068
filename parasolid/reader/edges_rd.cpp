/*
 * Reads kernel edges with their vertices and curves into the slot array, sharing edges and
 * vertices that already lie between start and *top. rd_edge_ps places the curve first, then the
 * edge that names it, then the vertices that name the edge, and for two vertices trims the curve
 * to them. The curve comes from the first source that works: the native curve if that mode is on,
 * the kernel's B-curve of the edge, the curve of a fin, or a cubic fitted through points sampled
 * on an intersection curve. Kernel enquiries run in kernel units, while records and the points
 * handed to trimming are scaled.
 */
#include "parasolid/reader/edges_rd.h"

#include <cmath>
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/surface_pcurves.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/curves_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"

namespace {

constexpr int kClassVertex = 5001, kClassFin = 5010, kClassCurve = 2002;
constexpr int kIntersection = 3004, kBcurve = 3005, kSpcurve = 3006, kForeign = 3008;
constexpr int kPeriodic = 13701;
// The kernel errors that steer the code: 96 is just logged, 914 sends the edge to its fins'
// curves, 961 repeats the sampling with the ends exchanged, and 1064 repeats it with coarser
// settings.
constexpr int kErrNoCurve = 96, kErrOwnForm = 914, kErrBackwards = 961, kErrTooMany = 1064;
constexpr int kVertexListRoom = 10;
constexpr double kTwoPi = 6.283185307179586;

// The view borrows the array and fixes the count at this moment, so it must be built again once
// *top has moved and the new slots are wanted.
gco_block view_of(gco_slot* slots, int count) {
  gco_block b;
  b.slots = slots;
  b.count = count;
  b.capacity = count;
  return b;
}

// Items 1..count of a tag or integer list. 0 or the kernel's error.
int list_tags(int list, int count, std::vector<int>* out) {
  out->assign(static_cast<size_t>(count > 0 ? count : 0), 0);
  if (count <= 0) return 0;
  int e = 0;
  const int first = 1;
  GTTGLI(&list, &first, &count, out->data(), &e);
  return e;
}

// The components of class cls of an entity. [out] tags. 0 or the kernel's error.
int components(int entity, int cls, std::vector<int>* tags) {
  int list = 0, n = 0, e = 0;
  IDCOEN(&entity, &cls, &list, &n, &e);
  if (e) {
    tags->clear();
    return e;
  }
  // The kernel's list is deleted as soon as its items are copied, whether or not the copying
  // worked.
  e = list_tags(list, n, tags);
  ps_read_delete_list(list);
  return e;
}

double distance3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// A vertex record at p whose edge list holds `edge` n times (room for ten).
gco::vertex* new_vertex(const double p[3], int edge, int n) {
  int32_t list[kVertexListRoom];
  // Unused places hold -1. For a ring edge n is 2, which gives the edge twice and then eight times
  // -1.
  for (int i = 0; i < kVertexListRoom; ++i) list[i] = i < n ? edge : -1;
  gco::vertex* v = create_vertex(2300, p, -1, kVertexListRoom, list);
  // The record was created with the full room of ten, so the number of entries really in use is
  // set afterwards.
  if (v) v->ncurves = n;
  return v;
}

// Appends the edge to a vertex's list, enlarging the list when its ten entries are used.
int append_vertex_edge(gco::vertex* v, int edge) {
  // Up to ten entries fit the room made by new_vertex. Beyond that each call makes a new array one
  // longer: a vertex with 10 entries gets room for 11, the next call room for 12.
  if (!v->edgelist || v->ncurves >= kVertexListRoom) {
    const int room = v->ncurves + 1 > kVertexListRoom ? v->ncurves + 1 : kVertexListRoom;
    int32_t* list = new (std::nothrow) int32_t[static_cast<size_t>(room)];
    if (!list) return -1;
    for (int i = 0; i < room; ++i) list[i] = i < v->ncurves && v->edgelist ? v->edgelist[i] : -1;
    // Freed with delete[] and replaced by an array from new[]. The old list is released after the
    // copy, and a failed allocation returns earlier with the vertex untouched.
    delete[] v->edgelist;
    v->edgelist = list;
  }
  v->edgelist[v->ncurves++] = edge;
  return 0;
}

// A straight two-point curve between two model-space points into slot *top (advanced).
int straight_curve(gco_slot* slots, int* top, const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  gco::string* s = create_string({gco::string_item{302, 2, pts}});
  gco::pcurve* pc = nullptr;
  // The string is just a step towards the pcurve and is freed whether the conversion worked or
  // not.
  const int r = s ? string_to_pcurve(s, &pc) : -1;
  free_string(&s);
  if (r || !pc) return -1;
  if (put_read_slot(slots, *top, GCO_PCURVE, 'g', 0, pc)) {
    free_pcurve(&pc);
    return -1;
  }
  ++*top;
  return 0;
}

void scaled(const double in[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = in[k] * ps_length_scale;
}

}  // namespace

// ---- edges ----

int rd_edge_ps(int edge, gco_slot* slots, int* top, int start, int* edge_id) {
  const int eid = ps_read_identifier(edge);
  if (ps_read_tracing()) progress_read("         rd_edge_ps id %d, edge_tag = %d\n", eid, edge);
  // Edges are stored under their kernel tag, not their identifier, so the search uses edge.
  // Vertices, in contrast, are searched by identifier.
  const int found = find_read_slot(slots, start, *top, edge, GCO_EDGE);
  if (found >= 0) {
    *edge_id = found;
    return 0;
  }

  // The curve's slot is fixed before anything is read. This relies on every curve source below
  // leaving exactly one entity, at the *top it was given.
  const int curve_id = *top;
  bool have = false;
  if (ps_reader_options.native_edge_mode) {
    if (ps_read_tracing()) progress_read("         rd_native_edge  set\n");
    int curve = 0, e = 0;
    IDCOFE(&edge, &curve, &e);
    // Neither a missing curve nor an error in this block ends the reading: have stays false and
    // the edge's B-curve is tried below.
    if (e == kErrNoCurve)
      progress_info("INFO : edge %d has no associated geom curve\n", eid);
    else if (e)
      report_ps_error2("Error %d in identifying curve for edge id %d\n", e, eid);
    if (!e && curve) {
      int gcurve = 0, type = 0, sense = 0, one = 1;
      double sp[3], ep[3], ts = 0, te = 0;
      OUGEEF(&edge, &one, &gcurve, &type, sp, &ts, ep, &te, &sense, &e);
      if (e) {
        report_ps_error2("OUGEEF edge geometry read error %d for edge tag %d\n", e, edge);
      } else {
        if (ps_read_tracing()) {
          progress_read(" Edge %d params %.8f %.8f curve (tag %d) type %d sense %d\n", edge, ts,
                        te, gcurve, type, sense);
          // OUGEEF gives its points in kernel units; they are scaled for the trace alone.
          const double k = ps_length_scale;
          progress_read("  %.8f %.8f %.8f %.8f %.8f %.8f\n", sp[0] * k, sp[1] * k, sp[2] * k,
                        ep[0] * k, ep[1] * k, ep[2] * k);
        }
        // Intersection curves (3004) and types 3006 to 3008 are left to rd_edge_curve_ps. If
        // rd_curve fails it leaves *top alone, so the next source can use the same slot.
        if (type != kIntersection && (type < kSpcurve || type > kForeign) &&
            rd_curve(curve, slots, top) == 0) {
          // The curve readers store a free-standing curve; here it belongs to an edge and is
          // marked so.
          slots[*top - 1].header->subordinate = 'g';
          have = true;
        }
      }
    }
  }
  if (!have && rd_edge_curve_ps(edge, slots, top, start)) return -1;

  std::vector<int> verts;
  {
    int list = 0, n = 0, e = 0;
    const int cls = kClassVertex;
    IDCOEN(&edge, &cls, &list, &n, &e);
    // No vertex means a ring, one means an edge closed at that vertex, two an ordinary edge. Any
    // other count is refused.
    if (e || n > 2) {
      ps_read_delete_list(list);
      return report_ps_error("Error in vertex count for edge id %d\n", eid);
    }
    e = list_tags(list, n, &verts);
    ps_read_delete_list(list);
    if (e) return report_ps_error("Error in vertex retrieval for edge id %d\n", eid);
  }

  // Placeholders: the vertex ids are filled in below, because the vertices need the edge's own
  // slot number for their lists and so come after it.
  const int32_t none[2] = {0, 0};
  gco::edge* rec = create_edge(2200, curve_id, 0, nullptr, none);
  if (!rec || put_read_slot(slots, *top, GCO_EDGE, 'g', edge, rec)) {
    free_edge(&rec);
    return report_ps_error("Error in creation of edge id %d\n", eid);
  }
  const int me = *top;
  *edge_id = me;
  log_ps_entity(me, "edge", edge);
  ++*top;

  double ends[6];
  {
    gco_block b = view_of(slots, *top);
    // Parameters 0 and 1 are the two ends of the curve. These positions serve a ring edge directly
    // and stand in for a vertex that has no point in the kernel.
    const double t[2] = {0.0, 1.0};
    if (eval_gco_curve(&b, curve_id, 2, t, 1, ends))
      return report_ps_error("Error in evaluation of vertex for edge id %d\n", eid);
  }
  double* p0 = ends;
  double* p1 = ends + 3;

  if (verts.empty()) {  // a ring edge: one vertex of our own
    // The edge is entered twice because both of its ends meet at this vertex.
    gco::vertex* v = new_vertex(p0, me, 2);
    if (!v || put_read_slot(slots, *top, GCO_VERTEX, 'g', 0, v)) {
      free_vertex(&v);
      return report_ps_error("Error in creation of vertex for edge id %d\n", eid);
    }
    rec->vertid[0] = rec->vertid[1] = *top;
    log_ps_entity(*top, "edge vertex", edge);
    ++*top;
    return 0;
  }
  if (verts.size() == 1) {
    int v0 = 0, v1 = 0;
    if (rd_vert_ps(verts[0], me, slots, top, start, p0, &v0)) return -1;
    rec->vertid[0] = v0;
    // The second call finds the vertex the first one stored or found and adds the edge once more,
    // so a closed edge is listed twice, just as on a ring.
    const int r = rd_vert_ps(verts[0], me, slots, top, start, p0, &v1);
    if (r == 0) rec->vertid[1] = v1;
    return r;
  }
  // A value of -1 marks an end that was not linked, so the undoing below can pass over it.
  int vid[2] = {-1, -1};
  int r = rd_vert_ps(verts[0], me, slots, top, start, p0, &vid[0]);
  if (r == 0) {
    rec->vertid[0] = vid[0];
    r = rd_vert_ps(verts[1], me, slots, top, start, p1, &vid[1]);
    if (r == 0) rec->vertid[1] = vid[1];
  }
  // The trim must follow both vertex reads: rd_vert_ps overwrites p0 and p1 with the vertex
  // positions, and until then they are the ends of the untrimmed curve.
  if (r == 0) r = trim_edge_curve_to_points(slots, curve_id, p0, p1, eid);
  if (r != 0) {
    // Vertices linked to the edge lose it again.
    for (int k = 0; k < 2; ++k) {
      if (vid[k] < 0 || !slots[vid[k]].record) continue;
      auto* v = static_cast<gco::vertex*>(slots[vid[k]].record);
      // The entry is removed when it is the last in the list, which is where append_vertex_edge
      // and new_vertex put it.
      if (v->ncurves > 0 && v->edgelist && v->edgelist[v->ncurves - 1] == me) {
        v->edgelist[v->ncurves - 1] = -1;
        --v->ncurves;
      }
      if (k == 0 && vid[1] == vid[0]) break;
    }
  }
  return r;
}

int rd_vert_ps(int vertex, int edge_gco, gco_slot* slots, int* top, int start, double point[3],
               int* vertex_id) {
  const int vid = ps_read_identifier(vertex);
  if (ps_read_tracing()) progress_read("         rd_vert_ps id %d\n", vid);
  const int found = find_read_slot(slots, start, *top, vid, GCO_VERTEX);
  if (found >= 0) {
    auto* v = static_cast<gco::vertex*>(slots[found].record);
    if (!v || append_vertex_edge(v, edge_gco))
      return report_ps_error("Error in edge list of vertex id %d\n", vid);
    *vertex_id = found;
    // The stored position is already scaled and is handed back as it is.
    for (int k = 0; k < 3; ++k) point[k] = v->org[k];
    return 0;
  }
  int pt = 0, e = 0;
  IDPOFV(&vertex, &pt, &e);
  // point is input as well as output: if the kernel names no point for the vertex, the curve end
  // supplied by the caller becomes its position.
  if (!e) {
    double c[3];
    OUTPOI(&pt, c, &e);
    if (e) return report_ps_error2("Error %d retrieving point data for vertex id %d\n", e, vid);
    scaled(c, point);
  }
  gco::vertex* v = new_vertex(point, edge_gco, 1);
  if (!v || put_read_slot(slots, *top, GCO_VERTEX, 'g', vid, v)) {
    free_vertex(&v);
    return report_ps_error("Error in creation of vertex id %d\n", vid);
  }
  log_ps_entity(*top, "vertex", vertex);
  *vertex_id = *top;
  ++*top;
  return 0;
}

// ---- edge curves ----

int rd_edge_curve_ps(int edge, gco_slot* slots, int* top, int start) {
  const int eid = ps_read_identifier(edge);
  if (ps_read_tracing()) progress_read("         rd_edge_curve_ps id %d\n", eid);
  const double tol = ps_reader_options.surface_fit_tol_set ? ps_reader_options.surface_fit_tol : 1e-6;
  const int zero = 0;
  int dim = 0, order = 0, n = 0, pts = 0, knots = 0, props = 0, e = 0;
  OUBSED(&edge, &tol, &zero, &dim, &order, &n, &pts, &knots, &props, &e);
  // Deletes all three lists from OUBSED. Each path below calls it once, and nothing may read the
  // lists afterwards.
  auto drop = [&] { ps_read_delete_list(pts), ps_read_delete_list(knots), ps_read_delete_list(props); };
  if (e == kErrOwnForm) {
    drop();
    return rd_fin_curve_ps(edge, slots, top, start);
  }
  // Fewer points than the order cannot make a B-spline. This and any other kernel error lead to
  // building the curve from the edge's own geometry.
  if (e || n < order || order < 2 || (dim != 3 && dim != 4)) {
    drop();
    return rd_create_curve_ps(edge, slots, top, start);
  }
  // Stays a little under the 16-bit point count of a pcurve.
  if (n > 32760) {
    drop();
    return report_ps_error2("Error reading edge curve id %d - %d control points\n", eid, n);
  }
  bool periodic = false;
  {
    int np = 0, pe = 0;
    if (props > 0) COLIST(&props, &np, &pe);
    std::vector<int> values;
    if (!pe && np > 0 && list_tags(props, np, &values) == 0)
      for (int v : values)
        if (v == kPeriodic) periodic = true;
  }
  const int degree = order - 1;
  std::vector<double> raw(static_cast<size_t>(dim) * n);
  int count = dim * n;
  const int first = 1;
  GTRLLI(&pts, &first, &count, raw.data(), &e);
  if (e) {
    drop();
    return report_ps_error2("Error %d in reading control points for edge id %d\n", e, eid);
  }
  // For order 3 and 6 points the kernel lists 9 knots, or 7 when the curve is periodic.
  int nk = order + n - (periodic ? degree : 0);
  std::vector<double> kn(static_cast<size_t>(nk));
  GTRLLI(&knots, &first, &nk, kn.data(), &e);
  drop();
  if (e) return report_ps_error2("Error %d in reading knot values for edge id %d\n", e, eid);

  std::vector<double> p4(static_cast<size_t>(4 * n));
  double origin[3];
  // Taken from the raw first point before the loop, so that all points, the first included, are
  // stored relative to it.
  for (int k = 0; k < 3; ++k) origin[k] = raw[k] * ps_length_scale;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) p4[4 * i + k] = raw[dim * i + k] * ps_length_scale - origin[k];
    p4[4 * i + 3] = dim == 4 ? raw[dim * i + 3] : 1.0;
  }
  const double range = kn.back() - kn.front();
  // Written as a negated comparison so that a NaN range is turned away along with zero and
  // negative ones. The lists are already deleted here, so handing over to the other reader leaks
  // nothing.
  if (!(range > 0)) return rd_create_curve_ps(edge, slots, top, start);
  // The span becomes 1 but the start is not moved to 0: knots from 2 to 6 become 0.5 to 1.5. The
  // kernel's parameter values are lost by this, so the edge is later bounded by projecting its
  // vertices.
  for (double& k : kn) k *= 1.0 / range;
  int np = n;
  if (periodic) {
    for (int i = 0; i < degree; ++i)
      for (int k = 0; k < 4; ++k) p4.push_back(p4[4 * i + k]);
    np = n + degree;
    // A copy is needed because kn is emptied and rebuilt from it.
    const std::vector<double> w = kn;
    const size_t m = w.size() - 1;
    const double a = w[0], b = w[m];
    kn.clear();
    // For degree 2 and knots 0, 0.25, 0.5, 0.75, 1 this puts -0.5 and -0.25 in front and 1.25 and
    // 1.5 behind. The 9 knots match the 4 + 2 unwrapped points.
    for (int j = degree; j >= 1; --j) kn.push_back(a - (b - w[m - j]));
    kn.insert(kn.end(), w.begin(), w.end());
    for (int j = 1; j <= degree; ++j) kn.push_back(b + (w[j] - a));
  }
  // The range between knots degree and np; in the example kn[2] = 0 and kn[6] = 1, one full turn.
  const double ext[2] = {kn[degree], kn[np]};
  gco::pcurve* pc = create_pcurve(702, degree, np, p4.data(), kn.data() + 1, origin, 1, ext, 0,
                                  dim == 4 ? 1 : 0, 0, 0, 0);
  if (!pc || put_read_slot(slots, *top, GCO_PCURVE, 'g', 0, pc)) {
    free_pcurve(&pc);
    return report_ps_error("Error in trim of curve id %d\n", eid);
  }
  // The trim gets the address of the slot's own pointer, so if it puts another record there the
  // slot already refers to it.
  auto** rec = reinterpret_cast<gco::pcurve**>(&slots[*top].record);
  if (trim_pcurve_to_extents(rec)) {
    free_read_slot(slots, *top);
    return report_ps_error("Error in trim of curve id %d\n", eid);
  }
  log_ps_entity(*top, "edge curve", edge);
  ++*top;
  if (ps_read_tracing()) progress_read("         rd_edge_curve_ps end\n");
  return 0;
}

int rd_fin_curve_ps(int edge, gco_slot* slots, int* top, int start) {
  const int eid = ps_read_identifier(edge);
  if (ps_read_tracing()) progress_read("         rd_fin_curve_ps id %d\n", eid);
  int list = 0, n = 0, e = 0;
  const int cls = kClassFin;
  IDCOEN(&edge, &cls, &list, &n, &e);
  if (e || n <= 0) {
    ps_read_delete_list(list);
    return report_ps_error2("Error %d in read for fins for edge curve id %d\n", e, eid);
  }
  std::vector<int> fins;
  // At most two fins are read, and the vector is padded with 0 so that the loop can index both
  // places.
  e = list_tags(list, n < 2 ? n : 2, &fins);
  ps_read_delete_list(list);
  if (fins.size() < 2) fins.resize(2, 0);
  if (e || (fins[0] == 0 && fins[1] == 0))
    return report_ps_error2("Error %d in read of fin for edge curve id %d\n", e, eid);
  bool done = false;
  for (int k = 0; k < 2 && !done; ++k) {
    int fin = fins[static_cast<size_t>(k)];
    if (!fin) continue;
    std::vector<int> curves;
    e = components(fin, kClassCurve, &curves);
    // A fin without a usable curve is reported and the other fin gets its turn; the edge fails
    // once neither has given a curve.
    if (e || curves.empty()) {
      report_ps_error2("Error %d in read for curve for edge curve id %d\n", e, eid);
      continue;
    }
    int curve = curves[0], type = 0;
    double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
    OUTCUR(&curve, &type, p, d1, d2, &v1, &v2, &e);
    if (e) {
      report_ps_error2("Error %d in read of curve for edge curve id %d\n", e, eid);
      continue;
    }
    if (rd_curve(curve, slots, top)) return -1;
    // Any type but an SP-curve is already in model space and is taken as it stands.
    if (type != kSpcurve) {
      done = true;
      break;
    }
    gco_slot& cs = slots[*top - 1];
    auto** uv = reinterpret_cast<gco::pcurve**>(&cs.record);
    // The two fins of an edge run in opposite directions, so the second one's curve is turned
    // round to give the same sense as the first.
    if (k == 1) reverse_pcurve_with_cache(uv);
    // spline_to_slot left the surface's kernel tag here, while the slots are searched by
    // identifier. The surface must therefore have been read before the edges of its faces.
    const int sid = ps_read_identifier((*uv)->basis_surface);
    const int surf = find_read_slot(slots, start, *top - 1, sid, 0);
    const int st = surf >= 0 && slots[surf].header ? slots[surf].header->type : 0;
    const bool is_surface = st == GCO_PSURFACE || st == GCO_TCYLINDER || st == GCO_SREVOLUTION ||
                            st == GCO_RSURFACE || st == GCO_PLANE ||
                            (st >= GCO_CYLINDER && st <= GCO_TORUS);
    // Without the surface the (u, v) curve cannot be mapped to space. Its slot is given back, so
    // the next fin's curve lands in the same place.
    if (!is_surface) {
      --*top;
      free_read_slot(slots, *top);
      continue;
    }
    gco::pcurve* model = nullptr;
    if (uv_curve_to_3d_pcurve(*uv, &slots[surf], 1e-4, &model) || !model) {
      free_pcurve(&model);
      return report_ps_error("Error in creation of geometry curve for SP curve id %d\n", eid);
    }
    // uv points at cs.record itself, so the old curve must be freed before the new one is
    // assigned. The slot's header is kept and just its type is set.
    free_pcurve(uv);
    cs.record = model;
    cs.header->type = GCO_PCURVE;
    done = true;
  }
  if (!done)
    return report_ps_error("Error in definition of geometry curve for SP curve id %d\n", eid);
  log_ps_entity(*top - 1, "fin curve", edge);
  if (ps_read_tracing()) progress_read("         rd_fin_curve_ps end\n");
  return 0;
}

namespace {

// Points of the curve from a to b: the OUCOCU call and its list. [out] coordinates. 0 or the
// kernel's error.
int curve_points(int curve, const double a[3], const double b[3], double tol, double step,
                 std::vector<double>* out, int* count) {
  const double angle = 0.05;
  int list = 0, e = 0;
  *count = 0;
  OUCOCU(&curve, a, b, &tol, &angle, &step, &list, count, &e);
  if (e) {
    ps_read_delete_list(list);
    out->clear();
    return e;
  }
  out->assign(static_cast<size_t>(*count), 0.0);
  if (*count > 0) {
    const int first = 1;
    int ge = 0;
    GTRLLI(&list, &first, count, out->data(), &ge);
    if (ge) {
      ps_read_delete_list(list);
      // The sign separates two cases for the caller: a positive error means the kernel made no
      // points and other settings may help; a negative one means the finished list could not be
      // read, which is not retried.
      return -ge;  // reading failed: reported by the caller
    }
  }
  ps_read_delete_list(list);
  return 0;
}

// The intersection curve fitted through points between two ends, in `passes` passes.
int fit_edge_curve(int edge, int eid, int curve, const double a_in[3], const double b_in[3],
                   double length, int passes, const double alt0[3], const double alt1[3],
                   gco_slot* slots, int* top) {
  // The sampling ends are kept apart from alt0 and alt1, which are a second pair of ends for when
  // the kernel refuses the first.
  double a[3] = {a_in[0], a_in[1], a_in[2]}, b[3] = {b_in[0], b_in[1], b_in[2]};
  double L = length, tol = 1e-6;
  bool reverse = false, trim = false;
  int prev_count = 0;
  std::vector<double> xyz;
  for (int pass = 1; pass <= passes; ++pass) {
    const bool last = pass == passes;
    double step;
    // Lengths here are in kernel units. A short edge gets a fixed step of 0.001, a longer one a
    // hundredth of its length, so L = 0.5 gives 0.005.
    if (L < 0.1) {
      tol = 1e-6, step = 0.001;
    } else {
      tol = 1e-5, step = L * 0.01;
      if (pass == 2 && prev_count > 1000) tol = 1e-4;
    }
    int count = 0;
    int e = curve_points(curve, a, b, tol, step, &xyz, &count);
    // Too many points: one repeat with tolerance and step 50 times as large.
    if (e == kErrTooMany) {
      tol *= 50, step *= 50;
      e = curve_points(curve, a, b, tol, step, &xyz, &count);
    } else if (last && e == 0) {
      // The last pass thins a dense result. count is in reals, three per point, so 1000 is about
      // 333 points. From 1500 the settings grow by 5; if that yields 800 they grow by 2 more, and
      // a tolerance of 1e-5 ends at 1e-4.
      if (count > 1000) {
        tol *= 5, step *= 5;
        e = curve_points(curve, a, b, tol, step, &xyz, &count);
      }
      if (e == 0 && count > 500) {
        const double w = count > 2000 ? 10 : count > 900 ? 3 : 2;
        tol *= w, step *= w;
        e = curve_points(curve, a, b, tol, step, &xyz, &count);
      }
    }
    // The kernel refuses this order of ends. The points are taken from b to a, and the finished
    // curve is turned round at the end.
    if (e == kErrBackwards) {
      e = curve_points(curve, b, a, tol, step, &xyz, &count);
      reverse = true;
    }
    // The fallback samples between the other pair of ends, which may reach beyond the edge, so the
    // fitted curve is cut back to a and b afterwards.
    if (e > 0) {
      e = curve_points(curve, alt0, alt1, tol, step, &xyz, &count);
      trim = true;
      if (e > 0) return report_ps_error2("Error %d in read for curve points for edge id %d\n", e, eid);
    }
    if (e < 0) return report_ps_error2("Error %d in extract for curve points for edge id %d\n", -e, eid);
    if (count < 6) return report_ps_error2("Error in point definition - %d - for edge id %d\n", count, eid);
    // Six reals are two points, too few for the fit, so the edge becomes a straight line between
    // its given ends.
    if (count == 6) {
      double sa[3], sb[3];
      scaled(a_in, sa);
      scaled(b_in, sb);
      return straight_curve(slots, top, sa, sb);
    }
    prev_count = count;
    if (pass < passes) {
      // The first pass measures the curve: the sum of its chords replaces the assumed length, and
      // the next pass takes its step from it.
      L = 0;
      for (int i = 3; i + 2 < count; i += 3) L += distance3(&xyz[static_cast<size_t>(i) - 3], &xyz[static_cast<size_t>(i)]);
    }
  }
  // Scaled after the last pass, since the sampling calls expect kernel units.
  for (double& c : xyz) c *= ps_length_scale;
  gco::pcurve* pc = nullptr;
  // The points are in model units: so is the fitting tolerance.
  if (fit_intersection_curve(xyz.data(), static_cast<int>(xyz.size() / 3),
                             5 * tol * ps_length_scale, &pc)) {
    free_pcurve(&pc);
    return report_ps_error("Error in creation of intersection curve for edge %d\n", eid);
  }
  if (put_read_slot(slots, *top, GCO_PCURVE, 'g', 0, pc)) {
    free_pcurve(&pc);
    return report_ps_error("Error in creation of intersection curve for edge %d\n", eid);
  }
  if (trim) {
    double sa[3], sb[3];
    scaled(a, sa);
    scaled(b, sb);
    // The curve lies at *top but is not counted yet, so on failure releasing the slot is enough.
    if (trim_edge_curve_to_points(slots, *top, sa, sb, eid)) {
      free_read_slot(slots, *top);
      return -1;
    }
  }
  if (reverse) reverse_curve(&slots[*top]);
  log_ps_entity(*top, "edge curve", edge);
  ++*top;
  if (ps_read_tracing()) progress_read("         rd_create_curve_ps end\n");
  return 0;
}

}  // namespace

int rd_create_curve_ps(int edge, gco_slot* slots, int* top, int start) {
  const int eid = ps_read_identifier(edge);
  if (ps_read_tracing()) progress_read("         rd_create_curve_ps id %d\n", eid);
  int list = 0, n = 0, e = 0;
  const int ccls = kClassCurve;
  IDCOEN(&edge, &ccls, &list, &n, &e);
  if (e) {
    ps_read_delete_list(list);
    return report_ps_error2("Error %d in read for curve for edge id %d\n", e, eid);
  }
  // Without a curve of its own the edge falls back to its fins. That reader does not call back
  // here, so the chain ends.
  if (n == 0) {
    ps_read_delete_list(list);
    return rd_fin_curve_ps(edge, slots, top, start);
  }
  if (n > 1) {
    ps_read_delete_list(list);
    return report_ps_error2("Error in count %d in read for curve for edge id %d\n", n, eid);
  }
  std::vector<int> cv;
  e = list_tags(list, 1, &cv);
  ps_read_delete_list(list);
  if (e) return report_ps_error2("Error %d in read for curve tag for edge id %d\n", e, eid);
  int curve = cv[0], type = 0;
  double q0[3] = {0, 0, 0}, q1[3] = {0, 0, 0}, d2[3], v1 = 0, v2 = 0;
  // For an intersection curve q0 and q1 are used below as the two ends of the curve.
  OUTCUR(&curve, &type, q0, q1, d2, &v1, &v2, &e);
  if (e) return report_ps_error2("Error %d in read for curve tag for edge id %d\n", e, eid);

  std::vector<int> verts;
  e = components(edge, kClassVertex, &verts);
  // An edge with a single vertex is refused here; just none or two can be handled.
  if (e || (verts.size() != 0 && verts.size() != 2))
    return report_ps_error("Error in vertex count for edge id %d\n", eid);
  if (verts.size() == 2) {
    double vp[2][3];
    for (int k = 0; k < 2; ++k) {
      int pt = 0;
      IDPOFV(&verts[static_cast<size_t>(k)], &pt, &e);
      if (!e) OUTPOI(&pt, vp[k], &e);
      if (e) return report_ps_error("Error in vertex processing for edge id %d\n", eid);
    }
    double s0[3], s1[3];
    scaled(vp[0], s0);
    scaled(vp[1], s1);
    const double gap = distance3(vp[0], vp[1]);
    // The gap is in kernel units, so this limit does not depend on the length scale. Ends this
    // close are joined by a straight line without looking at the curve.
    if (gap < 5e-6) return straight_curve(slots, top, s0, s1);
    if (type != kIntersection) {
      if (rd_curve(curve, slots, top))
        return report_ps_error2("Error in curve data read - type %d for edge id %d\n", type, eid);
      slots[*top - 1].header->subordinate = 'g';
      const int r = trim_edge_curve_to_points(slots, *top - 1, s0, s1, eid);
      if (r) {
        // The count goes back first and then the slot is emptied, so the failed curve leaves no
        // trace for the caller.
        --*top;
        free_read_slot(slots, *top);
      }
      return r;
    }
    // With both vertices known the distance between them serves as the length, and one pass is
    // enough.
    return fit_edge_curve(edge, eid, curve, vp[0], vp[1], gap, 1, q0, q1, slots, top);
  }
  // A ring on a B-curve takes the whole curve; there are no vertices to trim it to.
  if (type == kBcurve) {
    if (rd_curve(curve, slots, top)) return -1;
    slots[*top - 1].header->subordinate = 'g';
    return 0;
  }
  // A ring offers no distance to go by: the first pass assumes a length of 1 and the second uses
  // the measured one.
  if (type == kIntersection) return fit_edge_curve(edge, eid, curve, q0, q1, 1.0, 2, q0, q1, slots, top);
  return report_ps_error("Error in vertex processing for edge id %d\n", eid);
}

namespace {

// A closed curve whose two end vertices sit together at its closing point runs all the way
// round: the edge takes the whole curve, which no trim between the two feet would give.
bool ring_at_closing_point(gco_block* b, int curve_id, const double p0[3], const double p1[3]) {
  const double t[2] = {0.0, 1.0};
  double ends[6];
  if (eval_gco_curve(b, curve_id, 2, t, 1, ends)) return false;
  double size = 0.0;
  for (int k = 0; k < 3; ++k) size = std::fmax(size, std::fabs(ends[k]));
  // The limit grows with the coordinates: for values around 1000 it is about 1e-6, for values near
  // 0 about 1e-9.
  const double close = 1e-9 * (1.0 + size);
  if (distance3(ends, ends + 3) > close) return false;
  const double gap = distance3(p0, p1);
  // Both vertices nearer the closing point than the curve is long, and than their own gap
  // allows for: the ends of one loop curve, apart by the kernel's fitting only.
  return distance3(p0, ends) <= 2.0 * gap + close && distance3(p1, ends) <= 2.0 * gap + close &&
         gap < 1e-3 * (1.0 + size);
}

}  // namespace

int trim_edge_curve_to_points(gco_slot* slots, int curve_id, const double p0[3],
                              const double p1[3], int edge_number) {
  // The view reaches just past the curve, so a curve that lies at *top and is not counted yet can
  // be trimmed too.
  gco_block b = view_of(slots, curve_id + 1);
  double foot[3], t0 = 0, t1 = 0, d = 0;
  if (project_point_to_curve(&b, curve_id, p0, foot, &t0, &d))
    return report_ps_error("Error in trimming of intersection curve for edge %d\n", edge_number);
  if (project_point_to_curve(&b, curve_id, p1, foot, &t1, &d))
    return report_ps_error("Error in trimming of intersection curve for Edge %d\n", edge_number);
  bool reverse = false;
  if (t0 > t1) {
    const gco_slot& s = slots[curve_id];
    const auto* c = s.header && s.header->type == GCO_CONIC ? static_cast<const gco::conic*>(s.record)
                                                            : nullptr;
    if (c && (c->type == 'a' || c->type == 'e')) {
      // An arc or ellipse may run through its zero angle, so the start moves back a full turn: 5.5
      // to 1 becomes about -0.78 to 1. Swapping would keep the other part of the circle.
      t0 -= kTwoPi;
    } else {
      std::swap(t0, t1);
      reverse = true;
    }
  }
  // A trim too short to make, between two vertices at a closed curve's closing point: the
  // edge is the whole curve.
  if (std::fabs(t1 - t0) < 1e-6 && ring_at_closing_point(&b, curve_id, p0, p1)) return 0;
  if (set_curve_trim(&b, curve_id, t0, t1))
    return report_ps_error("Error in trim of intersection curve for edge %d\n", edge_number);
  // Reversed after the trim, because t0 and t1 were measured on the curve in its old direction.
  if (reverse) reverse_curve(&slots[curve_id]);
  return 0;
}

// Fits a cubic through points thinned to a spacing of about t. Each inner point kept gets a
// tangent and a control point on either side, the two ends get one extra control point each, and
// the knots are the running chord length.
int fit_intersection_curve(const double* p, int n, double t, gco::pcurve** out) {
  *out = nullptr;
  if (n < 3) return -1;
  auto P = [&](int i) { return p + 3 * static_cast<size_t>(i); };
  int c = -1, h = -1;
  // c is the first point clear of the start and h, below, the last one clear of the end. Points
  // crowded around an end would give tiny chords with unreliable directions.
  for (int i = 1; i <= n - 2; ++i)
    if (distance3(P(i), P(0)) > t) {
      c = i;
      break;
    }
  for (int i = n - 2; i >= 1; --i)
    if (distance3(P(i), P(n - 1)) > t) {
      h = i;
      break;
    }
  if (c < 0 || h < 0) return -1;
  std::vector<const double*> q;
  q.push_back(P(0));
  // The two clear zones meet or cross, so one inner point stands for all of them: c = 4 and h = 2
  // give point 3.
  if (h <= c) {
    q.push_back(P((c + h) / 2));
  } else {
    q.push_back(P(c));
    bool kept_h = false;
    for (int i = c + 1; i <= h; ++i)
      if (distance3(P(i), q.back()) > t) {
        q.push_back(P(i));
        kept_h = i == h;
      } else if (i == h) {
        kept_h = false;
      }
    // Point h has to be kept, as the last one before the end. With t = 1, a distance of 0.3 from
    // the last kept point makes h replace it, and 0.8 adds h after it.
    if (!kept_h) {
      if (distance3(P(h), q.back()) < t / 2)
        q.back() = P(h);
      else
        q.push_back(P(h));
    }
  }
  q.push_back(P(n - 1));
  const int m = static_cast<int>(q.size());
  std::vector<double> d(static_cast<size_t>(m - 1));
  for (int i = 0; i + 1 < m; ++i) d[static_cast<size_t>(i)] = distance3(q[static_cast<size_t>(i)], q[static_cast<size_t>(i) + 1]);
  // Control points: q0, second, then two per inner point, second to last, q(m-1).
  std::vector<double> cp;
  auto push = [&](const double* x) { cp.insert(cp.end(), {x[0], x[1], x[2], 1.0}); };
  std::vector<double> inner;  // two points per inner q
  for (int i = 1; i + 1 < m; ++i) {
    const double* a = q[static_cast<size_t>(i) - 1];
    const double* x = q[static_cast<size_t>(i)];
    const double* z = q[static_cast<size_t>(i) + 1];
    const double d0 = d[static_cast<size_t>(i) - 1], d1 = d[static_cast<size_t>(i)];
    if (d0 + d1 < t) return -1;
    double T[3];
    // Weighting each chord by the other's length gives the bisector of the two directions. From
    // (0, 0) over (1, 0) to (1, 3) the chords are 1 and 3 and T is (0.75, 0.75), halfway between x
    // and y.
    for (int k = 0; k < 3; ++k) T[k] = ((x[k] - a[k]) * d1 + (z[k] - x[k]) * d0) / (d0 + d1);
    const double len = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
    // Where the points double back the two directions cancel, and no tangent can be taken.
    if (len < t) return -1;
    // A third of the chord on either side, with knot spans equal to the chords, gives the same
    // unit derivative on both sides, so the pieces join smoothly.
    for (int k = 0; k < 3; ++k) inner.push_back(x[k] - T[k] / len * d0 / 3);
    for (int k = 0; k < 3; ++k) inner.push_back(x[k] + T[k] / len * d1 / 3);
  }
  if (m < 3) return -1;
  push(q[0]);
  double second[3], before_last[3];
  const size_t li = inner.size() - 3;  // the last inner control point
  for (int k = 0; k < 3; ++k) {
    // The end points have no tangent of their own. The extra control point is the nearest inner
    // one moved back by half the end chord: q0 = 0 and q1 = 3 on a straight line give an inner
    // point at 2 and this one at 0.5.
    second[k] = inner[static_cast<size_t>(k)] + (q[0][k] - q[1][k]) / 2;
    before_last[k] = inner[li + static_cast<size_t>(k)] +
                     (q[static_cast<size_t>(m) - 1][k] - q[static_cast<size_t>(m) - 2][k]) / 2;
  }
  push(second);
  for (size_t i = 0; i < inner.size(); i += 3) push(&inner[i]);
  push(before_last);
  push(q[static_cast<size_t>(m) - 1]);
  const int np = static_cast<int>(cp.size() / 4);
  const double origin[3] = {q[0][0], q[0][1], q[0][2]};
  for (size_t i = 0; i < cp.size(); i += 4)
    for (int k = 0; k < 3; ++k) cp[i + static_cast<size_t>(k)] -= origin[k];
  std::vector<double> knots = {0, 0, 0};
  double s = 0;
  for (int i = 0; i + 1 < m; ++i) {
    s += d[static_cast<size_t>(i)];
    // Inner knots are doubled, which lets each cubic piece have its own control points, and the
    // last is tripled to close the curve. Three kept points give 0, 0, 0, s1, s1, s2, s2, s2: 8
    // knots for 6 control points of degree 3.
    const int times = i + 2 < m ? 2 : 3;
    for (int r = 0; r < times; ++r) knots.push_back(s);
  }
  const double ext[2] = {0, s};
  *out = create_pcurve(702, 3, np, cp.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
  return *out ? 0 : -1;
}
