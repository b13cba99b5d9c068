// Least distances on topology: CLPTEN's topological items and PK_TOPOL_range, by
// BRepExtrema_DistShapeShape on converted copies.

#include "platform/parasolid/occt/distance.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Standard_Failure.hxx>

#include <cmath>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/shapes.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

// Converts the bodies behind the given tags into millimetre shapes, has the extrema search find a
// closest pair, and returns the distance and points in metres with the entity and its parameters
// at each end. Both entry points call shape_of_entity before range, because conversion fills the
// psk_occt_source whose tags range uses to turn support shapes back into entities. Errors travel
// as return codes, 0 meaning success.
constexpr double kMM = PSK_MM_PER_M;

int topology_class(int cls) {
  return cls == PSK_CLASS_VERTEX || cls == PSK_CLASS_EDGE || cls == PSK_CLASS_FACE ||
         cls == PSK_CLASS_SHELL || cls == PSK_CLASS_BODY;
}

// The converted shape of a topological entity (its body converted into src).
int shape_of_entity(int tag, psk_occt_source* src, TopoDS_Shape* shape) {
  const psk_entity* e = psk_get(tag);
  if (!e) return PSK_ERR_BAD_TAG;
  if (!topology_class(e->cls)) return PSK_ERR_WRONG_CLASS;
  const int body = e->cls == PSK_CLASS_BODY ? tag : e->body;
  TopoDS_Shape whole;
  if (int err = psk_occt_from_body(body, src, &whole)) return err;
  if (tag == body) {
    *shape = whole;
    return 0;
  }
  // A nonzero result from psk_occt_shape_of means the entity has no shape to measure, whatever the
  // code was.
  return psk_occt_shape_of(*src, tag, shape) ? PSK_ERR_UNSUPPORTED : 0;
}

// Kernel parameters of point p on edge or face `tag` (0, 0 for other entities).
void support_of_entity(int tag, const double p[3], int* out, double params[2]) {
  *out = tag;
  // Zeroed first, so a vertex, an entity without geometry or a failed projection still leaves
  // defined parameters; an edge sets only the first.
  params[0] = params[1] = 0.0;
  const psk_entity* e = tag ? psk_get(tag) : nullptr;
  if (!e || !e->geom) return;
  double foot[3], d;
  if (e->cls == PSK_CLASS_EDGE) {
    double t = 0;
    if (psk_curve_project(e->geom, p, &t, foot, &d) == 0) params[0] = t;
  } else if (e->cls == PSK_CLASS_FACE) {
    double uv[2];
    if (psk_surface_project(e->geom, p, uv, foot, &d) == 0) params[0] = uv[0], params[1] = uv[1];
  }
}

// The entity of a support shape and the kernel parameters of point p on it.
void support_of(const psk_occt_source& src, const TopoDS_Shape& s, const double p[3], int* tag,
                double params[2]) {
  // A shape with no bound tag yields entity 0 and parameters 0, 0, as happens for the probe vertex
  // of psk_occt_nearest_topology, which no conversion made.
  support_of_entity(src.tags.IsBound(s) ? src.tags.Find(s) : 0, p, tag, params);
}

struct range_end {
  int entity = 0;
  double p[3] = {0, 0, 0};
  double params[2] = {0, 0};
};

// Least distance between two shapes: the first solution.
int range(const psk_occt_source& src, const TopoDS_Shape& a, const TopoDS_Shape& b, double* dist,
          range_end* ea, range_end* eb) {
  try {
    BRepExtrema_DistShapeShape d(a, b, Extrema_ExtFlag_MIN);
    // Solutions count from 1, so at least one must exist before the points and supports below are
    // read.
    if (!d.IsDone() || d.NbSolution() < 1) return PSK_ERR_UNSUPPORTED;
    *dist = d.Value() / kMM;
    // Several pairs can tie, as between parallel faces; only the first is reported.
    const gp_Pnt pa = d.PointOnShape1(1), pb = d.PointOnShape2(1);
    const double qa[3] = {pa.X() / kMM, pa.Y() / kMM, pa.Z() / kMM};
    const double qb[3] = {pb.X() / kMM, pb.Y() / kMM, pb.Z() / kMM};
    for (int k = 0; k < 3; ++k) ea->p[k] = qa[k], eb->p[k] = qb[k];
    support_of(src, d.SupportOnShape1(1), qa, &ea->entity, ea->params);
    support_of(src, d.SupportOnShape2(1), qb, &eb->entity, eb->params);
    return 0;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
}

}  // namespace

int psk_occt_nearest_topology(int tag, const double p[3], double* distance, double foot[3],
                              double params[2]) {
  psk_occt_source src;
  TopoDS_Shape s;
  if (int err = shape_of_entity(tag, &src, &s)) return err;
  // The point enters in millimetres to match the converted shape: x = 0.025 m becomes 25, and
  // range divides it back.
  const TopoDS_Shape probe = BRepBuilderAPI_MakeVertex(gp_Pnt(p[0] * kMM, p[1] * kMM, p[2] * kMM));
  range_end a, b;
  if (int err = range(src, probe, s, distance, &a, &b)) return err;
  // The probe was passed first, so b is the end on the entity.
  for (int k = 0; k < 3; ++k) foot[k] = b.p[k];
  // An edge's or face's own parameters, also where its nearest point is a vertex of it.
  const psk_entity* e = psk_get(tag);
  // If the nearest point of an edge is its end vertex, range reports that vertex with 0, 0;
  // projecting the foot onto the edge's own curve gives its t instead.
  if (e->cls == PSK_CLASS_EDGE || e->cls == PSK_CLASS_FACE) {
    int own = 0;
    support_of_entity(tag, foot, &own, b.params);
  }
  params[0] = b.params[0], params[1] = b.params[1];
  return 0;
}

int PK_TOPOL_range(int topol1, int topol2, const PK_TOPOL_range_options* options,
                   PK_TOPOL_range_results* results) {
  psk_call_ctx c = psk_enter("PK_TOPOL_range", "topol %d %d", topol1, topol2);
  // Cleared before the early returns, so a failed call leaves no stale results.
  if (results) *results = PK_TOPOL_range_results{};
  if (c.fired) return psk_leave(c, c.fault_error, c.fault_state);
  // Null options are accepted; only the version of given ones is checked.
  if (!results || (options && options->version != 1)) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  psk_occt_source src;
  TopoDS_Shape a, b;
  int err = shape_of_entity(topol1, &src, &a);
  // Both conversions fill the same src, since range looks up the supports of both ends in it.
  if (!err) err = shape_of_entity(topol2, &src, &b);
  range_end ea, eb;
  // Kept local until range succeeds, so results stay cleared on an error.
  double dist = 0;
  if (!err) err = range(src, a, b, &dist, &ea, &eb);
  if (!err) {
    results->distance = dist;
    const range_end* ends[2] = {&ea, &eb};
    for (int i = 0; i < 2; ++i) {
      results->ends[i].entity = ends[i]->entity;
      for (int k = 0; k < 3; ++k) results->ends[i].position[k] = ends[i]->p[k];
      results->ends[i].params[0] = ends[i]->params[0];
      results->ends[i].params[1] = ends[i]->params[1];
    }
  }
  return psk_leave(c, err);
}
