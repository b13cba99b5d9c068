/*
 * Reads the three parallel lists of a kernel body check, hands each fault by its state to a
 * reporting routine, and decides whether the body is kept. A fault_context built from the tag
 * array and the solid record turns kernel tags into positions and ids in the solid, which the
 * reporting routines use to name GCO records. GCO values are printed as stored, while coordinates
 * and lengths from the kernel arrive in metres and pass through s() or kernel_tolerance() first. A
 * failed lookup shortens a report but does not change the decision, which rests on the fault
 * states. The exception is a lone inside-out fault, where the body's volume is measured and its
 * faces may be reversed.
 */
#include "parasolid/bridge/check_faults_ps.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/surface_dump.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_projection.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// Attribute codes looked up on GCO records, this one on edges and the next on vertices. Their
// values belong to the model, so the reports print them without scaling.
constexpr int EDGE_TOL_CODE = 5001;
constexpr int VERTEX_TOL_CODE = 5002;
// The STATE values are compared with the integers read from state_list. A state without a constant
// here ends in the default case of the switch, which prints the bare number and counts against
// keeping the body.
constexpr int STATE_INSIDE_OUT = 13801;
constexpr int STATE_FACE_SELF_INT = 13804;
constexpr int STATE_GEOM_SELF_INT = 13805;
constexpr int STATE_DEGENERATE = 13806;
constexpr int STATE_INVALID_GEOM = 13808;
constexpr int STATE_FACE_FACE = 13816;
constexpr int STATE_VERTEX_NOT_ON_CURVE = 13818;
constexpr int STATE_VERTICES_TOUCH = 13821;
constexpr int STATE_VERTEX_NOT_ON_SURFACE = 13822;
constexpr int STATE_EDGE_NOT_ON_SURFACE = 13823;
constexpr int STATE_NO_SINGULAR_VERTEX = 13825;
constexpr int STATE_BAD_LOOPS = 13826;
constexpr int STATE_FACE_FACE_CHECK = 13829;

// What the analysis knows of the working solid and its body.
struct fault_context {
  gco_block* block;
  int solid_id;
  // tags and edge_ids are held by reference, so a context must not outlive the vectors it was
  // built from. Both users build it on the stack for one call.
  const std::vector<int>& tags;
  int first_face, face_count, first_edge, edge_count;
  const std::vector<int>& edge_ids;
  const gco::bsolid* solid;

  int face_tag(int k) const {
    // The cast turns a negative index into a huge one, so the single comparison catches both ends:
    // with first_face -1 and k 0 the index fails the test and the answer is 0, meaning no tag.
    const size_t at = static_cast<size_t>(first_face + k);
    return at < tags.size() ? tags[at] : 0;
  }
  int edge_tag(int k) const {
    const size_t at = static_cast<size_t>(first_edge + k);
    return at < tags.size() ? tags[at] : 0;
  }
  // Faces of the solid that both the tag array and the solid record hold.
  int faces() const {
    // The smaller of the two counts bounds the loops over faces, so neither the tag block nor the
    // solid's face list is overrun. A record count of 4 against a face_count of 6 gives 4, and a
    // negative record count or a missing solid gives 0.
    if (!solid || face_count <= 0 || first_face < 0) return 0;
    const int n = bsolid_face_count(solid);
    return n < face_count ? (n < 0 ? 0 : n) : face_count;
  }
  int edges() const {
    if (edge_count <= 0 || first_edge < 0) return 0;
    // With 12 ids and an edge_count of 10 the answer is 10, so edge_ids[k] and edge_tag(k) speak
    // of the same edge for k below it.
    const int n = static_cast<int>(edge_ids.size());
    return n < edge_count ? n : edge_count;
  }
  // Has no check of its own: k must lie in 0 to faces() - 1, which also guarantees that solid is
  // not null.
  int face_id(int k) const { return solid->faceid[k]; }
  // Position of tag in the solid's face list, -1 when absent.
  int face_position(int tag) const {
    for (int k = 0; k < faces(); ++k)
      if (face_tag(k) == tag) return k;
    return -1;
  }
  // Position of tag among the solid's edges, -1 when absent.
  int edge_position(int tag) const {
    for (int k = 0; k < edges(); ++k)
      if (edge_tag(k) == tag) return k;
    return -1;
  }
  // Kernel tag of the GCO edge, 0 when it is not one of the solid's edges.
  int tag_of_edge(int edge_id) const {
    // Searches by GCO id where edge_position searches by kernel tag. The face reports need this
    // direction, because a face record names its edges by id while the kernel calls want tags.
    for (int k = 0; k < edges(); ++k)
      if (edge_ids[static_cast<size_t>(k)] == edge_id) return edge_tag(k);
    return 0;
  }
};

// This getter and the two after it can yield null, and the reports test for that before they read
// a field. An id taken from one record is no proof that a record of the wanted type stands behind
// it.
gco::face* face_rec(gco_block* b, int id) { return gco_record_of<gco::face>(b, id, GCO_FACE); }
gco::edge* edge_rec(gco_block* b, int id) { return gco_record_of<gco::edge>(b, id, GCO_EDGE); }
gco::vertex* vertex_rec(gco_block* b, int id) {
  return gco_record_of<gco::vertex>(b, id, GCO_VERTEX);
}

// -1 marks an empty slot, which report_face_face_check uses to choose between two forms of its
// message.
int slot_id_of(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s ? s->id : -1;
}

// First value of the attribute at index when it holds doubles.
bool first_double(gco_block* b, int id, int index, double* value) {
  int32_t code = 0;
  char kind = 0;
  int count = 0;
  // The first call only learns the kind and the count, so that the buffer below can be sized.
  // Rejecting counts under 1 is what makes reading v[0] valid.
  if (get_attribute_by_index(b, id, index, &code, &kind, &count) != 0 || kind != 'd' || count < 1)
    return false;
  std::vector<double> v(static_cast<size_t>(count));
  if (get_attr_doubles(b, id, index, &count, v.data()) != 0) return false;
  *value = v[0];
  return true;
}

// Value of the first attribute with the code. false when there is none.
bool tol_attr(gco_block* b, int id, int code, double* value) {
  // Searches the whole attribute list by code, whereas first_attr_edge_tol accepts the code only
  // at index 0. The two can therefore differ for an edge that carries another attribute first.
  int index = 0;
  if (find_attr_by_code(b, id, code, &index) != 0) return false;
  return first_double(b, id, index, value);
}

// The value of the edge's first attribute when that is an EDGE_TOL.
bool first_attr_edge_tol(gco_block* b, int id, double* value) {
  int32_t code = 0;
  char kind = 0;
  int count = 0;
  if (get_attribute_by_index(b, id, 0, &code, &kind, &count) != 0 || code != EDGE_TOL_CODE)
    return false;
  return first_double(b, id, 0, value);
}

// Gives false for a tag of 0 or less or a failed read, and callers then leave out the region line.
// The three reals are in metres.
bool read_position(int list, double xyz[3]) {
  const int first = 1, count = 3;
  int ifail = 0;
  if (list <= 0) return false;
  GTRLLI(&list, &first, &count, xyz, &ifail);
  return ifail == 0;
}

// Ignores tags of 0 or less and drops the kernel's error code, so it can be called on a list that
// was never made.
void delete_entity(int tag) {
  int ifail = 0;
  if (tag > 0) DELENT(&tag, &ifail);
}

// Tags of the components of class cls of entity: exactly two, else the trace messages.
bool two_components(int entity, int cls, const char* trace_error, const char* list_error,
                    int out[2]) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&entity, &cls, &list, &count, &ifail);
  // The count is tested before the tags are fetched, because out has room for two. An edge with a
  // single vertex, such as a ring, therefore ends here with the trace message.
  if (ifail != 0 || count != 2) {
    progress_error("%s", trace_error);
    delete_entity(list);
    return false;
  }
  const int first = 1;
  GTTGLI(&list, &first, &count, out, &ifail);
  // The list only served to carry the tags, so it is deleted before the read error is looked at
  // and goes away on both outcomes.
  delete_entity(list);
  if (ifail != 0) {
    progress_error("%s", list_error);
    return false;
  }
  return true;
}

// xyz stays at the origin until a point has been read, so have_point must be tested before the
// coordinates are used.
struct kernel_vertex {
  int tag = 0;
  double xyz[3] = {0.0, 0.0, 0.0};  // metres
  bool have_point = false;
};

// The two vertices of a kernel edge with their points; false after a trace message.
bool edge_vertices(int edge, kernel_vertex v[2]) {
  int tags[2] = {0, 0};
  if (!two_components(edge, PSK_CLASS_VERTEX, "Edge trace error for vertices\n",
                      "Vertex trace error for vertex list\n", tags))
    return false;
  for (int i = 0; i < 2; ++i) {
    v[i].tag = tags[i];
    int point = 0, ifail = 0;
    IDPOFV(&v[i].tag, &point, &ifail);
    if (ifail != 0) {
      progress_error("Point trace error for vertex\n");
      // A vertex whose point can't be read does not fail the whole call: its tag is kept,
      // have_point stays false and the other vertex is still tried. True therefore means two tags,
      // not two points.
      continue;
    }
    OUTPOI(&point, v[i].xyz, &ifail);
    if (ifail != 0) {
      progress_error("Point coords read error for vertex\n");
      continue;
    }
    v[i].have_point = true;
  }
  return true;
}

// Scales the tolerance to model units and uses -1.0 for a failed read. No real tolerance is
// negative, so callers can test for tol >= 0.0.
double kernel_tolerance(int entity) {
  double tol = 0.0;
  int ifail = 0;
  OUTLEN(&entity, &tol, &ifail);
  return ifail == 0 ? tol * ps_length_scale : -1.0;
}

// Filled by closest_point with raw kernel values: distance and point are in metres and need s()
// before printing, while params are printed as they are. The other members mean something only
// when ifail is 0.
struct nearest {
  int ifail = 0;
  double distance = 0.0;
  double point[3] = {0.0, 0.0, 0.0};
  double params[2] = {0.0, 0.0};
};

nearest closest_point(const double xyz[3], int entity) {
  nearest r;
  const int option = 0;
  int which = 0;
  CLPTEN(xyz, &entity, &option, &r.distance, r.point, r.params, &which, &r.ifail);
  return r;
}

// Metres to model units. With a ps_length_scale of 1000, a kernel length of 0.025 prints as 25.
double s(double v) { return v * ps_length_scale; }

// The kernel side of a vertex-on-edge fault: the edge's vertices, their coordinates and
// their distances to the edge.
bool report_kernel_edge_vertices(int edge, kernel_vertex v[2]) {
  // Fails only when the two vertices could not be found. The caller takes that as the sign to
  // leave out the fin report, which needs the same array v.
  if (!edge_vertices(edge, v)) return false;
  for (int i = 0; i < 2; ++i)
    if (v[i].have_point)
      progress_error("Vertex tag %d coords %.8f %.8f %.8f\n", v[i].tag, s(v[i].xyz[0]),
                     s(v[i].xyz[1]), s(v[i].xyz[2]));
  for (int i = 0; i < 2; ++i) {
    if (!v[i].have_point) continue;
    // An unreadable tolerance shows up in the line below as -1.
    const double tol = kernel_tolerance(v[i].tag);
    nearest n = closest_point(v[i].xyz, edge);
    if (n.ifail == 0)
      progress_write("Vert %d to PS edge at param %f distance %f set tol %f\n", v[i].tag,
                     n.params[0], s(n.distance), tol);
    else
      progress_error("Vert %d to PS edge error %d\n", v[i].tag, n.ifail);
  }
  return true;
}

// Needs the array v that report_kernel_edge_vertices filled. Each vertex is measured against the
// curve of each fin, which shows which of the two fin curves has drifted from the vertices.
void report_fins(int edge, const kernel_vertex v[2]) {
  int fins[2] = {0, 0};
  if (!two_components(edge, PSK_CLASS_FIN, "Edge trace error for fins\n",
                      "Fin trace error for fin list\n", fins))
    return;
  for (int fin : fins) {
    const int which = 1;
    int curve = 0, type = 0, sense = 0, ifail = 0;
    double start[3], end[3], t0 = 0.0, t1 = 0.0;
    OUGEEF(&fin, &which, &curve, &type, start, &t0, end, &t1, &sense, &ifail);
    if (ifail != 0) {
      progress_error("Fin GE read error %d for fin tag %d\n", ifail, fin);
      // One unreadable fin must not hide the other, so the loop goes on.
      continue;
    }
    progress_write("Fin %d params %.8f %.8f curve type %d sense %d\n", fin, t0, t1, type, sense);
    progress_write("  %.8f %.8f %.8f %.8f %.8f %.8f\n", s(start[0]), s(start[1]), s(start[2]),
                   s(end[0]), s(end[1]), s(end[2]));
    for (int i = 0; i < 2; ++i) {
      if (!v[i].have_point) continue;
      nearest n = closest_point(v[i].xyz, curve);
      if (n.ifail == 0)
        progress_write("Vert %d to PS fin curve %d distance %f param %f\n", v[i].tag, curve,
                       s(n.distance), n.params[0]);
      else
        progress_error("Vert %d to PS fin curve %d error %d\n", v[i].tag, curve, n.ifail);
    }
  }
}

// The two face tags of a face - face fault's entity (a list). false after the message.
bool fault_face_pair(int list, int out[2]) {
  int count = 0, ifail = 0;
  // For these faults the entity is itself a list of tags. The count comes first because out holds
  // two, and a failure of COLIST stays in ifail so that the message below can print it.
  COLIST(&list, &count, &ifail);
  if (ifail == 0 && count == 2) {
    const int first = 1;
    GTTGLI(&list, &first, &count, out, &ifail);
  }
  if (ifail != 0 || count != 2) {
    progress_error(" cannot get face tags %d %d\n", ifail, count);
    return false;
  }
  return true;
}

// A printed index of -1 means that the tag is not among the solid's faces.
void report_face_pair_index(const fault_context& c, const int pair[2]) {
  progress_error(" face tags %d %d    index ", pair[0], pair[1]);
  progress_blank(" %d ", c.face_position(pair[0]));
  progress_blank(" %d ", c.face_position(pair[1]));
}

// Writes *answer only when the body is to be kept, so the caller must set it beforehand. Any
// failure on the way leaves the caller's value standing.
void report_inside_out(int body, int* answer) {
  const int nents = 1, selector = 14002;
  const double accuracy = 0.95;
  int lists[5] = {0, 0, 0, 0, 0};
  int ifail = 0;
  MASSPR(&nents, &body, &selector, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3],
         &lists[4], &ifail);
  if (ifail != 0) {
    progress_error("Mass property calc failure %d\n", ifail);
    return;
  }
  double volume = 0.0;
  const int first = 1, count = 1;
  int err = 0;
  // The volume is the first real of the second list and has to be read before the lists are
  // deleted. The error goes into err so that the clean-up runs whatever the outcome.
  GTRLLI(&lists[1], &first, &count, &volume, &err);
  for (int l : lists) delete_entity(l);
  if (err != 0) {
    progress_error("Mass property calc failure %d\n", err);
    return;
  }
  progress_error("volume %.10f\n", volume);
  // A volume of exactly 0 counts as good. Only a negative one, such as -0.002, leads on to NEGENT,
  // which changes the body itself.
  if (volume >= 0.0) {
    progress_error("Volume ok - error ignored\n");
    *answer = PS_CHECK_FAULTS_KEEP;
    return;
  }
  NEGENT(&body, &err);
  if (err == 0) {
    progress_error("Body faces reversed\n");
    *answer = PS_CHECK_FAULTS_KEEP;
  } else {
    progress_error("Body face reversal failed %d\n", err);
  }
}

void report_self_int(const fault_context& c, int state, int entity, int position) {
  if (state == STATE_FACE_SELF_INT) progress_error("Error - face self intersects\n");
  else if (state == STATE_GEOM_SELF_INT) progress_error("Error - geometry self intersects\n");
  else progress_error("Error - degenerate geometry\n");
  // Zeroed because xyz is handed to debug_print_fault_face even when the position could not be
  // read. That dump then measures from the origin.
  double xyz[3] = {0.0, 0.0, 0.0};
  if (read_position(position, xyz))
    progress_error(" in region of X %.9f Y %.9f Z %.9f\n", s(xyz[0]), s(xyz[1]), s(xyz[2]));
  for (int k = 0; k < c.faces(); ++k) {
    if (c.face_tag(k) != entity) continue;
    const gco::face* f = face_rec(c.block, c.face_id(k));
    progress_error("   face gco id %d surface id %d\n", c.face_id(k), f ? f->surfid : 0);
  }
  debug_print_fault_face(entity, xyz, c.block, c.solid_id, c.tags, c.first_face, c.face_count,
                         c.first_edge, c.edge_count, c.edge_ids);
}

void report_invalid_geometry(int entity) {
  progress_error("Error - Invalid Geometry Tag %d Found - Type codes are:-\n", entity);
  const int max_types = 20;
  // ENENTY gets the buffer length in max_types, and the print loop is held to the same 20 as well
  // as to ntypes. After a failed call ntypes is set to 0 and no codes are printed.
  int types[20] = {0};
  int ntypes = 0, ifail = 0;
  ENENTY(&entity, &max_types, types, &ntypes, &ifail);
  if (ifail != 0) ntypes = 0;
  progress_error("%s", "");
  for (int i = 0; i < ntypes && i < max_types; ++i) progress_blank("%d   ", types[i]);
  progress_blank("\n");
}

void report_face_face(const fault_context& c, int entity, int position) {
  progress_error("Error - face - face inconsistency\n");
  double xyz[3];
  if (read_position(position, xyz))
    progress_error(" in region of X %f Y %f Z %f\n", s(xyz[0]), s(xyz[1]), s(xyz[2]));
  int pair[2];
  if (!fault_face_pair(entity, pair)) return;
  report_face_pair_index(c, pair);
}

void report_vertex_not_on_curve(const fault_context& c, int entity) {
  progress_error("Vertex not on curve - edge tag %d\n", entity);
  // The GCO half of the report needs the edge's position in the solid. The kernel half further
  // down works from the tag alone and so also runs for a tag that is not found here.
  const int k = c.edge_position(entity);
  if (k >= 0) {
    const int edge_id = c.edge_ids[static_cast<size_t>(k)];
    const gco::edge* e = edge_rec(c.block, edge_id);
    progress_error("    gco edge id %d ", edge_id);
    progress_blank(" vertex ids %d %d\n", e ? e->vertid[0] : 0, e ? e->vertid[1] : 0);
    if (e) {
      for (int end = 0; end < 2; ++end) {
        const gco::vertex* v = vertex_rec(c.block, e->vertid[end]);
        double foot[3], param = 0.0, dist = 0.0;
        // Projects the stored vertex onto the stored curve. A large distance here means that the
        // gap was already in the GCO data, while a small one points to the geometry as the kernel
        // holds it.
        if (v && project_point_to_curve(c.block, e->curvid, v->org, foot, &param, &dist) == 0)
          progress_write("vertex %d curve %d dist %.9f param %.9f\n", e->vertid[end], e->curvid,
                         dist, param);
      }
      double t0 = 0.0, t1 = 0.0;
      if (get_curve_extents(c.block, e->curvid, &t0, &t1) == 0)
        progress_write("curve extents %.9f %.9f\n", t0, t1);
    }
  }
  kernel_vertex v[2];
  // The fins are looked at only when both vertices were found, since report_fins measures from
  // them.
  if (report_kernel_edge_vertices(entity, v)) report_fins(entity, v);
}

void report_vertices_touch(const fault_context& c, int entity) {
  progress_error("Vertices touch - edge tag %d\n", entity);
  const int k = c.edge_position(entity);
  // Stays null when the tag is not one of the solid's edges. The kernel vertices are still
  // reported then, and only the attribute part is left out.
  const gco::edge* e = nullptr;
  if (k >= 0) {
    const int edge_id = c.edge_ids[static_cast<size_t>(k)];
    e = edge_rec(c.block, edge_id);
    progress_error("  gco edge id %d ", edge_id);
    progress_error(": gco curve id %d ", e ? e->curvid : 0);
    progress_error(" vertex ids %d %d\n", e ? e->vertid[0] : 0, e ? e->vertid[1] : 0);
  }
  kernel_vertex v[2];
  report_kernel_edge_vertices(entity, v);
  if (!e) return;
  for (int end = 0; end < 2; ++end) {
    const int vid = e->vertid[end];
    double tol = 0.0;
    if (tol_attr(c.block, vid, VERTEX_TOL_CODE, &tol))
      progress_error("   vertex %d error attribute %f\n", vid, tol);
    const gco::vertex* vr = vertex_rec(c.block, vid);
    if (!vr || !vr->edgelist) continue;
    // Goes over the edges that meet at this vertex, not just the faulty one, because a wide
    // tolerance on a neighbour can also help to explain why two vertices touch.
    for (int i = 0; i < vr->ncurves; ++i) {
      if (tol_attr(c.block, vr->edgelist[i], EDGE_TOL_CODE, &tol))
        progress_error("   vertex %d edge %d error attribute %f\n", vid, vr->edgelist[i], tol);
    }
  }
}

// Calls visit(edge id, use direction) for every edge use of the face that has an edge.
template <class F>
void for_each_edge_use(const gco::face* f, F visit) {
  // A null face gives -1 and the loop body never runs, so callers need not test f. Uses with an
  // edge id of 0 or less are passed over.
  const int n = f ? face_edge_use_count(f) : -1;
  for (int u = 0; u < n; ++u)
    if (f->edgeptr[u] > 0) visit(f->edgeptr[u], f->direction[u]);
}

void report_vertex_not_on_surface(const fault_context& c, int entity) {
  for (int k = 0; k < c.faces(); ++k) {
    if (c.face_tag(k) != entity) continue;
    const int fid = c.face_id(k);
    const gco::face* f = face_rec(c.block, fid);
    if (!f) continue;
    progress_error("Vertex not on surface - face %d id %d surface %d\n", k, fid, f->surfid);
    for_each_edge_use(f, [&](int edge_id, int dir) {
      const gco::edge* e = edge_rec(c.block, edge_id);
      if (!e) return;
      // Takes the vertex at which this use of the edge begins: vertid[0] when it runs forward,
      // vertid[1] when it runs backward. The other end is left to the next use in the loop, which
      // keeps shared vertices from being printed twice.
      const int vid = dir > 0 ? e->vertid[0] : e->vertid[1];
      const gco::vertex* v = vertex_rec(c.block, vid);
      if (!v) return;
      double result[9], uv[2] = {0.0, 0.0};
      if (project_point_to_surface(v->org, c.block, f->surfid, 1e-9, 0, 0, result, uv) == 0) {
        // The first three values of result are taken as the foot of the projection, and d is its
        // distance from the stored vertex in model units. When the projection fails, only the
        // coordinates are printed.
        const double d = std::sqrt((result[0] - v->org[0]) * (result[0] - v->org[0]) +
                                   (result[1] - v->org[1]) * (result[1] - v->org[1]) +
                                   (result[2] - v->org[2]) * (result[2] - v->org[2]));
        progress_error("  vertex %d coords %9f %9f %9f err %.10f\n", vid, v->org[0], v->org[1],
                       v->org[2], d);
      } else {
        progress_error("  vertex %d coords %f %f %f\n", vid, v->org[0], v->org[1], v->org[2]);
      }
    });
  }
}

void report_edge_not_on_surface(const fault_context& c, int entity) {
  for (int k = 0; k < c.faces(); ++k) {
    if (c.face_tag(k) != entity) continue;
    const int fid = c.face_id(k);
    const gco::face* f = face_rec(c.block, fid);
    if (!f) continue;
    progress_error("Edge not on surface - face %d id %d surface %d\n", k, fid, f->surfid);
    for_each_edge_use(f, [&](int edge_id, int) {
      const gco::edge* e = edge_rec(c.block, edge_id);
      progress_error("  edge %d curve %d", edge_id, e ? e->curvid : 0);
      const int tag = c.tag_of_edge(edge_id);
      // -1.0 stands both for an edge without a kernel tag and for a tolerance that could not be
      // read. Either way the "set tol" part is left out of the line.
      const double tol = tag > 0 ? kernel_tolerance(tag) : -1.0;
      if (tag > 0 && tol >= 0.0) progress_blank("  set tol %f", tol);
      double offset = 0.0;
      if (first_attr_edge_tol(c.block, edge_id, &offset) && offset > 0.0)
        progress_blank("  offset dist %f", offset);
      progress_blank(" \n");
    });
  }
}

void report_missing_singular_vertex(const fault_context& c, int entity, int position) {
  for (int k = 0; k < c.faces(); ++k) {
    if (c.face_tag(k) != entity) continue;
    const int fid = c.face_id(k);
    const gco::face* f = face_rec(c.block, fid);
    progress_error("Missing vertex at surface singularity - face %d gco id %d surface id %d\n", k,
                   fid, f ? f->surfid : 0);
    double xyz[3];
    if (read_position(position, xyz))
      progress_error(" in region of X %.9f Y %.9f Z %.9f\n", s(xyz[0]), s(xyz[1]), s(xyz[2]));
  }
}

void report_bad_loops(const fault_context& c, int entity) {
  for (int k = 0; k < c.faces(); ++k) {
    if (c.face_tag(k) != entity) continue;
    const int fid = c.face_id(k);
    const gco::face* f = face_rec(c.block, fid);
    progress_error("Loops inconsistent for face %d id %d surface %d\n", k, fid, f ? f->surfid : 0);
    dump_face(f);
    if (f) dump_surface_entity(c.block, f->surfid);
  }
}

void report_face_face_check(const fault_context& c, int entity) {
  progress_error("Error - face - face checking problem - may be ok\n");
  int pair[2];
  if (!fault_face_pair(entity, pair)) return;
  const int ka = c.face_position(pair[0]), kb = c.face_position(pair[1]);
  // Ids can be printed only for faces that belong to the solid. If either tag is unknown, the
  // report falls back to the raw tags and indices.
  if (ka < 0 || kb < 0) {
    report_face_pair_index(c, pair);
    return;
  }
  const int fa = c.face_id(ka), fb = c.face_id(kb);
  const gco::face* a = face_rec(c.block, fa);
  const gco::face* b = face_rec(c.block, fb);
  const int sa = a ? a->surfid : 0, sb = b ? b->surfid : 0;
  const int ida = slot_id_of(c.block, sa), idb = slot_id_of(c.block, sb);
  if (ida < 0 || idb < 0) {
    progress_write("Surface gco ids %d %d; face gco ids %d %d\n", sa, sb, fa, fb);
  } else {
    const char* label = translator_identity_record.source_id_label.c_str();
    progress_write("Surfaces id %d %d  origid %s%d, %s%d\n", sa, sb, label, ida, label, idb);
  }
  for (int k = 0; k < c.edges(); ++k) {
    const gco::edge* e = edge_rec(c.block, c.edge_ids[static_cast<size_t>(k)]);
    if (!e || e->nface != 2) continue;
    // The edge record may name its two faces in either order, so both are accepted. Two faces can
    // share several edges, and each of them gets a line.
    if (!((e->faceid[0] == fa && e->faceid[1] == fb) || (e->faceid[0] == fb && e->faceid[1] == fa)))
      continue;
    const double half = 0.5;
    double mid[3];
    // Curves are evaluated on a parameter that runs from 0 to 1, so 0.5 gives a point inside the
    // edge that helps to find the place in the model.
    if (eval_gco_curve(c.block, e->curvid, 1, &half, 1, mid) == 0)
      progress_write(" edge mid point %f %f %f\n", mid[0], mid[1], mid[2]);
  }
}

}  // namespace

int analyse_check_faults_ps(int body, int state_list, int entity_list, int position_list,
                            int fault_count, gco_block* block, int solid_id,
                            const std::vector<int>& tags, int first_face, int face_count,
                            int first_edge, int edge_count, const std::vector<int>& edge_ids) {
  if (fault_count < 0) return 0;
  // One entry per fault in each of the three arrays: index i gives the state, the entity and the
  // position list of the same fault.
  std::vector<int> states(static_cast<size_t>(fault_count)), entities(states.size()),
      positions(states.size());
  const int first = 1;
  int e1 = 0, e2 = 0, e3 = 0;
  if (fault_count > 0) {
    GTINLI(&state_list, &first, &fault_count, states.data(), &e1);
    GTTGLI(&entity_list, &first, &fault_count, entities.data(), &e2);
    GTTGLI(&position_list, &first, &fault_count, positions.data(), &e3);
  }
  if (e1 != 0 || e2 != 0 || e3 != 0) {
    // The first failure in list order is printed: with e1 0, e2 5 and e3 7 the message shows 5.
    // Without all three lists no fault can be judged, so the body is not kept.
    progress_error("Error %d reading the body check fault lists\n", e1 ? e1 : (e2 ? e2 : e3));
    return 0;
  }

  const fault_context c{block,      solid_id,   tags,     first_face,
                        face_count, first_edge, edge_count, edge_ids,
                        gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID)};
  int downgradable = 0;
  for (int i = 0; i < fault_count; ++i) {
    const int entity = entities[static_cast<size_t>(i)];
    const int position = positions[static_cast<size_t>(i)];
    switch (const int state = states[static_cast<size_t>(i)]) {
      case STATE_INSIDE_OUT: {
        progress_error("Body is inside out - tag %d\n", entity);
        // Volume and reversal are tried only when this is the sole fault. Beside others it is just
        // reported, and as it does not raise downgradable it also rules out keeping the body.
        if (fault_count != 1) break;
        int answer = 0;
        report_inside_out(body, &answer);
        if (answer == PS_CHECK_FAULTS_KEEP) return answer;
        break;
      }
      case STATE_FACE_SELF_INT:
      case STATE_GEOM_SELF_INT:
      case STATE_DEGENERATE:
        report_self_int(c, state, entity, position);
        break;
      case STATE_INVALID_GEOM:
        report_invalid_geometry(entity);
        break;
      case STATE_FACE_FACE:
        // Counted before the report runs, so a report that ends early for want of face tags does
        // not alter the decision.
        ++downgradable;
        report_face_face(c, entity, position);
        break;
      case STATE_VERTEX_NOT_ON_CURVE:
        report_vertex_not_on_curve(c, entity);
        break;
      case STATE_VERTICES_TOUCH:
        report_vertices_touch(c, entity);
        break;
      case STATE_VERTEX_NOT_ON_SURFACE:
        report_vertex_not_on_surface(c, entity);
        break;
      case STATE_EDGE_NOT_ON_SURFACE:
        report_edge_not_on_surface(c, entity);
        break;
      case STATE_NO_SINGULAR_VERTEX:
        report_missing_singular_vertex(c, entity, position);
        break;
      case STATE_BAD_LOOPS:
        report_bad_loops(c, entity);
        break;
      case STATE_FACE_FACE_CHECK:
        ++downgradable;
        report_face_face_check(c, entity);
        break;
      default:
        progress_error("CHCKEN error %d", state);
        if (entity >= 1) progress_blank(" tag %d\n", entity);
        else progress_blank(" \n");
        break;
    }
  }
  // Three faults of states 13816, 13816 and 13829 give 3 of 3 and the body is kept. A further
  // 13818 makes it 3 of 4 and the answer is 0. A count of 0 also matches and answers
  // PS_CHECK_FAULTS_KEEP.
  if (downgradable == fault_count) {
    progress_error("Errors may be incorrect - downgraded to warning\n");
    progress_error("Solid will be created\n");
    return PS_CHECK_FAULTS_KEEP;
  }
  return 0;
}

void debug_print_fault_face(int entity, const double position[3], gco_block* block,
                            int solid_id, const std::vector<int>& tags, int first_face,
                            int face_count, int first_edge, int edge_count,
                            const std::vector<int>& edge_ids) {
  // Only the presence of the variable counts, so setting it to any value turns the dump on.
  if (!std::getenv("DEBUG_PRINT_FACE")) return;
  const fault_context c{block,      solid_id,   tags,     first_face,
                        face_count, first_edge, edge_count, edge_ids,
                        gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID)};
  if (c.faces() == 0) return;
  for (int k = 0; k < c.faces(); ++k) {
    if (c.face_tag(k) != entity) continue;
    const int fid = c.face_id(k);
    const gco::face* f = face_rec(block, fid);
    progress_debug("Debug face info for face %d\n", fid);
    progress_debug(" in region of X %.9f Y %.9f Z %.9f\n", s(position[0]), s(position[1]),
                   s(position[2]));
    dump_face(f);
    if (f) dump_surface_entity(block, f->surfid);
    for_each_edge_use(f, [&](int edge_id, int) {
      const int tag = c.tag_of_edge(edge_id);
      // Edges without a kernel tag are passed over whole, attribute included, since the
      // measurements below need the tag.
      if (tag <= 0) return;
      double offset = 0.0;
      if (tol_attr(block, edge_id, EDGE_TOL_CODE, &offset))
        progress_debug("   Edge %d offset attribute %f\n", edge_id, offset);
      const double tol = kernel_tolerance(tag);
      if (tol >= 0.0) progress_debug("   Edge tag %d defined tolerance %f\n", tag, tol);
      // Both position and the kernel edge are in metres, so the raw position goes in and only the
      // results are scaled for printing.
      nearest n = closest_point(position, tag);
      if (n.ifail == 0)
        progress_debug("   Offset of error point to edge %f at X %.4f Y %.4f Z %.4f\n",
                       s(n.distance), s(n.point[0]), s(n.point[1]), s(n.point[2]));
      kernel_vertex v[2];
      if (!edge_vertices(tag, v)) return;
      for (const kernel_vertex& kv : v) {
        if (!kv.have_point) continue;
        progress_debug("      Vertex tag %d coords X %.4f Y %.4f Z %.4f\n", kv.tag, s(kv.xyz[0]),
                       s(kv.xyz[1]), s(kv.xyz[2]));
        const double vt = kernel_tolerance(kv.tag);
        if (vt >= 0.0) progress_debug("             defined tolerance %f\n", vt);
      }
    });
  }
}
