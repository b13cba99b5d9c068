// Conversion reports and round trips: how tests and the checks look at tier 2.

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <cmath>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/tokens.h"

namespace {

// Checks the Open CASCADE shape made from a body against the kernel's own evaluation, and reuses
// that conversion for a round trip and for a single shell's volume. Each entry point first calls
// psk_occt_from_body, which fills the psk_occt_source that the later geometry and tag lookups
// read. Shapes are in millimetres and the kernel in metres, so results are scaled by kM once for
// lengths, twice for areas and three times for volumes.
constexpr double kM = 1.0 / PSK_MM_PER_M;

// P is in millimetres and p in metres; the distance comes back in metres.
double gap(const gp_Pnt& P, const double p[3]) {
  return std::sqrt((P.X() * kM - p[0]) * (P.X() * kM - p[0]) + (P.Y() * kM - p[1]) * (P.Y() * kM - p[1]) +
                   (P.Z() * kM - p[2]) * (P.Z() * kM - p[2]));
}

// Samples over the kernel box (unbounded directions cut to +-1 m).
double surface_deviation(int surface, psk_occt_source* src) {
  Handle(Geom_Surface) S;
  psk_occt_uv m;
  double box[4];
  // 1e30 marks a failed lookup or evaluation; it outgrows real deviations, so it survives the
  // maximum taken by the report.
  if (psk_occt_surface_of(surface, src, &S, &m) || psk_surface_box(surface, box)) return 1e30;
  // k = 0 handles the u range and k = 2 the v range. Only ranges longer than 10 are cut:
  // -1000..1000 becomes -1..1, while 0..6.28 stays whole.
  for (int k = 0; k < 4; k += 2)
    if (box[k + 1] - box[k] > 10.0) box[k] = std::max(box[k], -1.0), box[k + 1] = std::min(box[k + 1], 1.0);
  double worst = 0.0;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      // Nine samples each way with both ends included: i = 0 gives box[0] and i = 8 gives box[1].
      const double u = box[0] + (box[1] - box[0]) * i / 8.0, v = box[2] + (box[3] - box[2]) * j / 8.0;
      double p[3];
      if (psk_surface_eval(surface, u, v, p, nullptr, nullptr, nullptr)) return 1e30;
      // Both sides must be evaluated at the same point, so (u, v) goes through the map first. With
      // rows {0, 1} and {1, 0} and no shift, (0.5, 2) becomes U = 2, V = 0.5.
      const double U = m.m[0][0] * u + m.m[0][1] * v + m.t[0];
      const double V = m.m[1][0] * u + m.m[1][1] * v + m.t[1];
      worst = std::max(worst, gap(S->Value(U, V), p));
    }
  return worst;
}

double curve_deviation(int curve, psk_occt_source* src) {
  Handle(Geom_Curve) C;
  psk_occt_param pm;
  double t0, t1;
  if (psk_occt_curve_of(curve, src, &C, &pm) || psk_curve_interval(curve, &t0, &t1)) return 1e30;
  if (t1 - t0 > 10.0) t0 = std::max(t0, -1.0), t1 = std::min(t1, 1.0);
  double worst = 0.0;
  for (int i = 0; i <= 16; ++i) {
    const double t = t0 + (t1 - t0) * i / 16.0;
    double p[3];
    if (psk_curve_eval(curve, t, p, nullptr)) return 1e30;
    // The curve parameters are related linearly: a = 2, b = 1 takes t = 0.5 to 2.
    worst = std::max(worst, gap(C->Value(pm.a * t + pm.b), p));
  }
  return worst;
}

}  // namespace

int psk_occt_convert_report(int body, psk_occt_report* r) {
  *r = psk_occt_report{};
  psk_occt_source src;
  TopoDS_Shape shape;
  if (int err = psk_occt_from_body(body, &src, &shape)) return err;
  try {
    r->valid = BRepCheck_Analyzer(shape).IsValid() ? 1 : 0;
    // These maps ignore orientation, so an edge shared by two faces counts once; their indices
    // start at 1.
    TopTools_IndexedMapOfShape faces, vertices;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    r->faces = faces.Extent();
    r->vertices = vertices.Extent();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
      (BRep_Tool::Degenerated(TopoDS::Edge(edges(i))) ? r->degenerated : r->edges)++;
    for (int i = 1; i <= faces.Extent(); ++i) {
      // A fresh map per face, because being a seam is a property of an edge on a particular face.
      TopTools_IndexedMapOfShape fe;
      TopExp::MapShapes(faces(i), TopAbs_EDGE, fe);
      for (int k = 1; k <= fe.Extent(); ++k)
        if (BRep_Tool::IsClosed(TopoDS::Edge(fe(k)), TopoDS::Face(faces(i)))) ++r->seams;
    }
    GProp_GProps vp, sp;
    BRepGProp::VolumeProperties(shape, vp, 1e-9);
    BRepGProp::SurfaceProperties(shape, sp, 1e-9);
    r->volume = vp.Mass() * kM * kM * kM;
    r->area = sp.Mass() * kM * kM;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
  // Deviations are measured per kernel entity, not per shape; faces and edges without geometry of
  // their own are skipped.
  for (int t : psk_body_members(body)) {
    const psk_entity* e = psk_get(t);
    if (!e->geom) continue;
    if (e->cls == PSK_CLASS_FACE)
      r->surface_deviation = std::max(r->surface_deviation, surface_deviation(e->geom, &src));
    if (e->cls == PSK_CLASS_EDGE)
      r->curve_deviation = std::max(r->curve_deviation, curve_deviation(e->geom, &src));
  }
  return 0;
}

int psk_occt_round_trip(int body, int* copy) {
  *copy = 0;
  psk_occt_source src;
  TopoDS_Shape shape;
  if (int err = psk_occt_from_body(body, &src, &shape)) return err;
  std::vector<int> bodies;
  // The history handle is null, as no modelling step comes between the two conversions.
  if (int err = psk_occt_to_bodies(shape, src, Handle(BRepTools_History)(), &bodies)) return err;
  if (bodies.size() != 1) return PSK_ERR_UNSUPPORTED;
  *copy = bodies[0];
  return 0;
}

int psk_occt_shell_volume(int shell, double* volume) {
  *volume = 0.0;
  int err = 0;
  const psk_entity* s = psk_get_class(shell, PSK_CLASS_SHELL, &err);
  if (!s) return err;
  psk_occt_source src;
  TopoDS_Shape shape;
  if ((err = psk_occt_from_body(s->body, &src, &shape))) return err;
  try {
    // The shell's faces as converted, in the orientation they have in the body.
    BRep_Builder B;
    TopoDS_Shell Sh;
    B.MakeShell(Sh);
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      // Tags lead from a converted face back to its kernel face, whose owner decides whether it
      // belongs to this shell.
      if (!src.tags.IsBound(ex.Current())) continue;
      const psk_entity* f = psk_get(src.tags.Find(ex.Current()));
      if (f && f->owner == shell) B.Add(Sh, ex.Current());
    }
    GProp_GProps vp;
    // The volume is signed: it follows the orientation of the faces added.
    BRepGProp::VolumeProperties(Sh, vp, 1e-9);
    *volume = vp.Mass() * kM * kM * kM;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
  return 0;
}
