#include "occt_import.h"

#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Poly_Triangulation.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define CAD_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAD_LSAN 1
#endif
#endif
#if defined(CAD_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle_conversions.h"

namespace occtimport {

namespace {

struct failure {
  std::string why;
};

int add_entity(gco_block* block, int type, char subordinate, void* record) {
  if (!record) throw failure{"record of type " + std::to_string(type) + " not made"};
  if (block->count >= block->capacity) grow_gco_block(block, 64);
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  s.id = 100 + id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', subordinate);
  s.record = record;
  return id;
}

void xyz(const gp_XYZ& p, double* o) { o[0] = p.X(), o[1] = p.Y(), o[2] = p.Z(); }

// Orientation matrix by rows whose columns are x, y and z of a right-handed frame.
void frame_rows(const gp_Ax2& ax, double* m) {
  const gp_Dir x = ax.XDirection(), y = ax.YDirection(), z = ax.Direction();
  const double rows[9] = {x.X(), y.X(), z.X(), x.Y(), y.Y(), z.Y(), x.Z(), y.Z(), z.Z()};
  std::copy(rows, rows + 9, m);
}

// A conic stores its centre in its own frame: M^T c.
void local_centre(const double* m, const gp_Pnt& c, double* l) {
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c.X() + m[3 + j] * c.Y() + m[6 + j] * c.Z();
}

gco::string* segment(const gp_Pnt& a, const gp_Pnt& b) {
  const double p[6] = {a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z()};
  return create_string({gco::string_item{301, 2, p}, gco::string_item{304, 0, nullptr}});
}

// Whether a flat knot sequence holds degree + 1 equal knots at each end. Our records leave
// the outermost knots out and run from the first stored knot to the last, so a B-spline
// whose end knots are single (uniform knots past its ends) must be clamped first.
bool clamped_ends(const TColStd_Array1OfReal& seq, int degree) {
  const int lo = seq.Lower(), hi = seq.Upper();
  if (hi - lo < 2 * degree + 1) return false;
  for (int k = 1; k <= degree; ++k)
    if (seq(lo + k) != seq(lo) || seq(hi - k) != seq(hi)) return false;
  return true;
}

bool clamped_curve(const Handle(Geom_BSplineCurve)& b) {
  if (b->IsPeriodic()) return false;
  TColStd_Array1OfReal seq(1, b->NbPoles() + b->Degree() + 1);
  b->KnotSequence(seq);
  return clamped_ends(seq, b->Degree());
}

// The curve over [f, l] as a clamped, non-periodic B-spline on the same parameter where
// the conversion keeps it (B-splines, Beziers, lines), else on the conversion's.
// Segmenting raises the knots at its ends to full multiplicity: the points stay the same.
Handle(Geom_BSplineCurve) bspline_of(Handle(Geom_Curve) c, double f, double l) {
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
  if (b.IsNull()) {
    b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
    if (!clamped_curve(b)) b->Segment(b->FirstParameter(), b->LastParameter());
    return b;
  }
  b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
  const double first = b->FirstParameter(), last = b->LastParameter();
  if (b->IsPeriodic()) {
    // Used across its period's end, it is unrolled over one period from f.
    const double lo = (f < first - 1e-12 || l > last + 1e-12) ? f : first;
    b->Segment(lo, lo + (last - first));
    const double shift = lo - b->FirstParameter();
    if (std::fabs(shift) > 0.0) {
      TColStd_Array1OfReal k(1, b->NbKnots());
      b->Knots(k);
      for (int i = k.Lower(); i <= k.Upper(); ++i) k(i) += shift;
      b->SetKnots(k);
    }
  }
  if (l - f > 1e-12 && (f > b->FirstParameter() + 1e-12 || l < b->LastParameter() - 1e-12))
    b->Segment(std::max(f, b->FirstParameter()), std::min(l, b->LastParameter()));
  else if (!clamped_curve(b))
    b->Segment(b->FirstParameter(), b->LastParameter());
  return b;
}

// A curve record over [f, l] with its own parameter running as the OCCT curve's where
// it can: [out] *type. Lines become strings (their parameter is then 0 .. 1).
void* curve_record(Handle(Geom_Curve) c, double f, double l, int* type) {
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
    double m[9], lc[3];
    frame_rows(ci->Position(), m);
    local_centre(m, ci->Location(), lc);
    *type = GCO_CONIC;
    return create_conic(200, lc, ci->Radius(), f, l, m);
  }
  if (auto el = Handle(Geom_Ellipse)::DownCast(c)) {
    double m[9], lc[3];
    frame_rows(el->Position(), m);
    local_centre(m, el->Location(), lc);
    *type = GCO_CONIC;
    return create_conic(204, lc, 0.0, el->MajorRadius(), el->MinorRadius(), f, l, m);
  }
  if (Handle(Geom_Line)::DownCast(c)) {
    *type = GCO_STRING;
    return segment(c->Value(f), c->Value(l));
  }
  *type = GCO_PCURVE;
  return oracle::from_occt_curve(bspline_of(c, f, l));
}

// A generator curve over [f, l] on the OCCT parameter: lines as degree-1 pcurves, circles
// and ellipses as conics, the rest as B-splines.
gco::generator* generator_of(const Handle(Geom_Curve)& c, double f, double l) {
  Handle(Geom_Curve) base = c;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(base)) base = t->BasisCurve();
  int type = 0;
  void* rec = nullptr;
  if (Handle(Geom_Line)::DownCast(base)) {
    type = GCO_PCURVE;
    rec = oracle::from_occt_curve(bspline_of(base, f, l));
  } else {
    rec = curve_record(base, f, l, &type);
  }
  if (!rec) throw failure{"generator curve not made"};
  gco::generator* g = create_generator(1200, type, &rec);
  free_generator_curve(type, &rec);
  if (!g) throw failure{"generator not made"};
  return g;
}

// Our surface: its gco id, and the map of OCCT (U, V) onto ours: uv = a (U, V) + t.
struct surface_made {
  int id = -1;
  std::string kind;
  double a[2][2] = {{1, 0}, {0, 1}};
  double t[2] = {0, 0};
  void ours(double U, double V, double* uv) const {
    uv[0] = a[0][0] * U + a[0][1] * V + t[0];
    uv[1] = a[1][0] * U + a[1][1] * V + t[1];
  }
  int map_sign() const { return a[0][0] * a[1][1] - a[0][1] * a[1][0] > 0 ? 1 : -1; }
  // Ours (V, flip U): the analytic surfaces.
  void swapped(double flip) {
    a[0][0] = 0, a[0][1] = 1, a[1][0] = flip, a[1][1] = 0;
  }
};

struct frame_arrays {
  double point[3], ref[3], axis[3];
  double flip;
};

frame_arrays frame_of(const gp_Ax3& a) {
  frame_arrays f;
  xyz(a.Location().XYZ(), f.point);
  xyz(a.XDirection().XYZ(), f.ref);
  xyz(a.Direction().XYZ(), f.axis);
  f.flip = a.Direct() ? 1.0 : -1.0;
  return f;
}

// One direction's range of the clamped form: the surface's own, or where it is periodic
// and the face [f0, f1] runs past the period's end, one period from f0.
void clamp_range(bool periodic, double first, double last, double f0, double f1, double* lo,
                 double* hi) {
  *lo = first, *hi = last;
  if (periodic && (f0 < first - 1e-9 || f1 > last + 1e-9)) *lo = f0, *hi = f0 + (last - first);
}

// The knots of one direction moved so that the range starts at lo (a periodic surface
// segmented past its period's end keeps its points one period along).
void shift_knots(const Handle(Geom_BSplineSurface)& s, bool u, double lo) {
  double a0, a1, b0, b1;
  s->Bounds(a0, a1, b0, b1);
  const double shift = lo - (u ? a0 : b0);
  if (shift == 0.0) return;
  TColStd_Array1OfReal k(1, u ? s->NbUKnots() : s->NbVKnots());
  if (u) s->UKnots(k); else s->VKnots(k);
  for (int i = k.Lower(); i <= k.Upper(); ++i) k(i) += shift;
  if (u) s->SetUKnots(k); else s->SetVKnots(k);
}

// The surface as a clamped, non-periodic B-spline on the same parameter over the face's
// box (its own bounds, unless periodic and the face runs past the period's end).
Handle(Geom_BSplineSurface) clamped_surface(const Handle(Geom_BSplineSurface)& in,
                                            const TopoDS_Face& F) {
  Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(in->Copy());
  double a0, a1, b0, b1, u0, u1, v0, v1;
  s->Bounds(a0, a1, b0, b1);
  BRepTools::UVBounds(F, u0, u1, v0, v1);
  const bool up = s->IsUPeriodic(), vp = s->IsVPeriodic();
  TColStd_Array1OfReal us(1, up ? 1 : s->NbUPoles() + s->UDegree() + 1),
      vs(1, vp ? 1 : s->NbVPoles() + s->VDegree() + 1);
  if (!up) s->UKnotSequence(us);
  if (!vp) s->VKnotSequence(vs);
  if (!up && !vp && clamped_ends(us, s->UDegree()) && clamped_ends(vs, s->VDegree())) return s;
  double ulo, uhi, vlo, vhi;
  clamp_range(up, a0, a1, u0, u1, &ulo, &uhi);
  clamp_range(vp, b0, b1, v0, v1, &vlo, &vhi);
  s->Segment(ulo, uhi, vlo, vhi);
  shift_knots(s, true, ulo);
  shift_knots(s, false, vlo);
  return s;
}

int add_psurface(gco_block* b, const Handle(Geom_BSplineSurface)& s, const TopoDS_Face& F) {
  return add_entity(b, GCO_PSURFACE, 'g', oracle::from_occt_surface(clamped_surface(s, F)));
}

surface_made make_surface(gco_block* b, Handle(Geom_Surface) S, const TopoDS_Face& F,
                          std::string kind = "") {
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(S)) S = t->BasisSurface();
  surface_made m;
  double u0, u1, v0, v1;
  BRepTools::UVBounds(F, u0, u1, v0, v1);
  if (auto p = Handle(Geom_Plane)::DownCast(S)) {
    const gp_Ax3 a = p->Position();
    double org[3], u[3], v[3];
    xyz(a.Location().XYZ(), org);
    xyz(a.XDirection().XYZ(), u);
    xyz(a.YDirection().XYZ(), v);
    const gp_Dir n = a.XDirection().Crossed(a.YDirection());
    const double d = -(n.XYZ().Dot(a.Location().XYZ()));
    m.id = add_entity(b, GCO_PLANE, 'g', create_plane(2500, n.X(), n.Y(), n.Z(), d, org, u, v));
    m.kind = kind.empty() ? "plane" : kind;
    return m;
  }
  if (auto c = Handle(Geom_CylindricalSurface)::DownCast(S)) {
    const frame_arrays fa = frame_of(c->Position());
    m.id = add_entity(b, GCO_CYLINDER, 'g',
                      create_cylinder(3000, c->Radius(), fa.point, fa.ref, fa.axis));
    m.swapped(fa.flip), m.kind = kind.empty() ? "cylinder" : kind;
    return m;
  }
  if (auto c = Handle(Geom_ConicalSurface)::DownCast(S)) {
    const frame_arrays fa = frame_of(c->Position());
    const double R = c->RefRadius(), ang = c->SemiAngle(), vm = 0.5 * (v0 + v1);
    m.kind = kind.empty() ? "cone" : kind;
    if (R + vm * std::sin(ang) >= 0.0) {
      m.id = add_entity(b, GCO_CONE, 'g', create_cone(3100, R, ang, fa.point, fa.ref, fa.axis));
      m.swapped(fa.flip);
      return m;
    }
    // A face on the nappe past the apex: ours is the same cone seen from there (axis and
    // x direction turned round, origin at the face's middle), u = vm - V, v = -flip U.
    double point[3], ref[3], axis[3];
    for (int k = 0; k < 3; ++k) {
      point[k] = fa.point[k] + vm * std::cos(ang) * fa.axis[k];
      ref[k] = -fa.ref[k];
      axis[k] = -fa.axis[k];
    }
    m.id = add_entity(b, GCO_CONE, 'g',
                      create_cone(3100, -(R + vm * std::sin(ang)), ang, point, ref, axis));
    m.a[0][0] = 0, m.a[0][1] = -1, m.a[1][0] = -fa.flip, m.a[1][1] = 0;
    m.t[0] = vm;
    return m;
  }
  if (auto s = Handle(Geom_SphericalSurface)::DownCast(S)) {
    const frame_arrays fa = frame_of(s->Position());
    m.id = add_entity(b, GCO_SPHERE, 'g',
                      create_sphere(3200, s->Radius(), fa.point, fa.ref, fa.axis));
    m.swapped(fa.flip), m.kind = kind.empty() ? "sphere" : kind;
    return m;
  }
  if (auto t = Handle(Geom_ToroidalSurface)::DownCast(S)) {
    frame_arrays fa = frame_of(t->Position());
    const double R = t->MajorRadius(), r = t->MinorRadius();
    m.kind = kind.empty() ? "torus" : kind;
    if (R + r * std::cos(0.5 * (v0 + v1)) >= 0.0) {
      m.id = add_entity(b, GCO_TORUS, 'g', create_torus(3300, R, r, fa.point, fa.ref, fa.axis));
      m.swapped(fa.flip);
      return m;
    }
    // A face on the inner part of a self-crossing torus (R < r), whose distance from the
    // axis is -(R + r cos V): ours is the torus of major radius -R with the x direction
    // turned round, u = pi - V, v = flip U.
    for (double& x : fa.ref) x = -x;
    m.id = add_entity(b, GCO_TORUS, 'g', create_torus(3300, -R, r, fa.point, fa.ref, fa.axis));
    m.a[0][0] = 0, m.a[0][1] = -1, m.a[1][0] = fa.flip, m.a[1][1] = 0;
    m.t[0] = M_PI;
    return m;
  }
  if (auto r = Handle(Geom_SurfaceOfRevolution)::DownCast(S)) {
    const gp_Ax1 ax = r->Axis();
    const gp_Pnt A = ax.Location(), B = A.Translated(gp_Vec(ax.Direction()));
    gco::string* axis = segment(A, B);
    const double pad = 1e-3 * std::max(v1 - v0, 1e-6);
    Handle(Geom_Curve) c = r->BasisCurve();
    const double f = c->IsPeriodic() ? v0 - pad : std::max(v0 - pad, c->FirstParameter());
    const double l = c->IsPeriodic() ? v1 + pad : std::min(v1 + pad, c->LastParameter());
    gco::generator* g = generator_of(c, f, l);
    m.id = add_entity(b, GCO_SREVOLUTION, 'g', create_srevolution(1300, 0.0, 2 * M_PI, &axis, &g));
    free_string(&axis);
    free_generator(&g);
    m.swapped(1.0), m.kind = kind.empty() ? "revolution" : kind;
    return m;
  }
  if (auto e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(S)) {
    // Directrix from V0 D to V1 D over bounds V0 .. V1: our v is OCCT's V.
    const gp_Vec D(e->Direction());
    const double pad = 1e-3 * std::max(v1 - v0, 1e-6);
    const double a = v0 - pad, z = v1 + pad;
    gco::string* dir = segment(gp_Pnt(0, 0, 0).Translated(a * D), gp_Pnt(0, 0, 0).Translated(z * D));
    Handle(Geom_Curve) c = e->BasisCurve();
    const double upad = 1e-3 * std::max(u1 - u0, 1e-6);
    const double f = c->IsPeriodic() ? u0 - upad : std::max(u0 - upad, c->FirstParameter());
    const double l = c->IsPeriodic() ? u1 + upad : std::min(u1 + upad, c->LastParameter());
    gco::generator* g = generator_of(c, f, l);
    void* dv = dir;
    gco::tcylinder* tc = create_tcylinder(1100, a, z, GCO_STRING, &dv, g->curve_type, &g->curve);
    free_string(&dir);
    free_generator(&g);
    m.id = add_entity(b, GCO_TCYLINDER, 'g', tc);
    m.kind = kind.empty() ? "extrusion" : kind;
    return m;
  }
  if (auto bs = Handle(Geom_BSplineSurface)::DownCast(S)) {
    m.id = add_psurface(b, bs, F);
    m.kind = kind.empty() ? "bspline" : kind;
    return m;
  }
  if (auto bz = Handle(Geom_BezierSurface)::DownCast(S)) {
    m.id = add_psurface(b, GeomConvert::SurfaceToBSplineSurface(bz), F);
    m.kind = kind.empty() ? "bezier" : kind;
    return m;
  }
  if (auto o = Handle(Geom_OffsetSurface)::DownCast(S)) {
    // An offset of an elementary surface is one itself.
    Handle(Geom_Surface) eq = o->Surface();
    if (!eq.IsNull()) return make_surface(b, eq, F, "offset");
  }
  // Anything else: its B-spline form over the face's box, a little wider but not past the
  // bounds of a surface that is not periodic nor over more than a period of one that is (an
  // offset face may cover its base whole).
  const double pu = 1e-3 * (u1 - u0), pv = 1e-3 * (v1 - v0);
  double bu0, bu1, bv0, bv1;
  S->Bounds(bu0, bu1, bv0, bv1);
  double a0 = u0 - pu, a1 = u1 + pu, b0 = v0 - pv, b1 = v1 + pv;
  if (!S->IsUPeriodic()) a0 = std::max(a0, bu0), a1 = std::min(a1, bu1);
  else if (a1 - a0 > S->UPeriod()) a0 = u0, a1 = u0 + std::min(u1 - u0, S->UPeriod());
  if (!S->IsVPeriodic()) b0 = std::max(b0, bv0), b1 = std::min(b1, bv1);
  else if (b1 - b0 > S->VPeriod()) b0 = v0, b1 = v0 + std::min(v1 - v0, S->VPeriod());
  Handle(Geom_Surface) T = new Geom_RectangularTrimmedSurface(S, a0, a1, b0, b1);
  Handle(Geom_BSplineSurface) bs;
  try {
    bs = GeomConvert::SurfaceToBSplineSurface(T);
  } catch (const Standard_Failure&) {
    GeomConvert_ApproxSurface ap(T, 1e-6, GeomAbs_C1, GeomAbs_C1, 9, 9, 40, 1);
    if (!ap.HasResult()) throw failure{"surface not convertible"};
    bs = ap.Surface();
  }
  m.id = add_psurface(b, bs, F);
  m.kind = kind.empty() ? (Handle(Geom_OffsetSurface)::DownCast(S) ? "offset" : "other") : kind;
  return m;
}

struct builder {
  gco_block* b;
  TopTools_IndexedMapOfShape vertex_map, edge_map;
  std::vector<int> vertex_ids, edge_ids;  // by map index - 1
  struct edge_info {
    int id, v0, v1;
    std::vector<int> faces;
  };
  std::vector<edge_info> edges;  // by map index - 1 (id 0: degenerated)
  std::map<int, size_t> edge_index;  // gco id to its entry

  int vertex(const TopoDS_Vertex& V) {
    const int k = vertex_map.FindIndex(V);
    if (k > 0) return vertex_ids[k - 1];
    vertex_map.Add(V);
    double p[3];
    xyz(BRep_Tool::Pnt(V).XYZ(), p);
    const int id = add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
    vertex_ids.push_back(id);
    return id;
  }

  // The gco id of the edge (0 when degenerated), made on first sight.
  int edge(const TopoDS_Edge& E, imported_model* model) {
    int k = edge_map.FindIndex(E);
    if (k > 0) return edges[k - 1].id;
    const TopoDS_Edge Ef = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
    edge_map.Add(Ef);
    edges.push_back({0, -1, -1, {}});
    k = edge_map.Extent();
    double f, l;
    Handle(Geom_Curve) c = BRep_Tool::Curve(Ef, f, l);
    if (BRep_Tool::Degenerated(Ef) || c.IsNull()) return 0;
    TopoDS_Vertex V0, V1;
    TopExp::Vertices(Ef, V0, V1);
    if (V0.IsNull() || V1.IsNull()) throw failure{"edge without vertices"};
    const int v0 = vertex(V0), v1 = vertex(V1);
    int type = 0;
    void* rec = curve_record(c, f, l, &type);
    const int cid = add_entity(b, type, 'g', rec);
    const int32_t faces0[2] = {0, 0}, verts[2] = {v0, v1};
    const int id = add_entity(b, GCO_EDGE, 'g', create_edge(2200, cid, 1, faces0, verts));
    edges[k - 1] = {id, v0, v1, {}};
    edge_index[id] = (size_t)(k - 1);
    model->edges[id] = Ef;
    return id;
  }

  int face(const TopoDS_Face& F, imported_model* model) {
    const TopoDS_Face Ff = TopoDS::Face(F.Oriented(TopAbs_FORWARD));
    surface_made s = make_surface(b, BRep_Tool::Surface(Ff), Ff);
    const int sign = s.map_sign();
    std::vector<TopoDS_Wire> wires;
    const TopoDS_Wire outer = BRepTools::OuterWire(Ff);
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopExp_Explorer ex(Ff, TopAbs_WIRE); ex.More(); ex.Next())
      if (outer.IsNull() || !ex.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(ex.Current()));
    std::vector<std::vector<std::pair<int, int>>> loops;
    for (const TopoDS_Wire& W : wires) {
      std::vector<std::pair<int, int>> loop;
      for (BRepTools_WireExplorer we(W, Ff); we.More(); we.Next()) {
        const TopoDS_Edge& E = we.Current();
        const int id = edge(E, model);
        const int o = E.Orientation() == TopAbs_REVERSED ? -1 : 1;
        loop.push_back({id, o * sign});
      }
      if (loop.empty()) continue;
      if (sign < 0) std::reverse(loop.begin(), loop.end());
      loops.push_back(std::move(loop));
    }
    if (loops.empty()) throw failure{"face without wires"};
    int nuses = 0;
    for (const auto& l : loops) nuses += (int)l.size();
    const int dirn = face_sense(Ff, F.Orientation() == TopAbs_REVERSED ? -1 : 1, s);
    gco::face* f = create_face(2100, 0, s.id, (int)loops.size(), nuses, dirn);
    if (!f) throw failure{"face record not made"};
    int k = 0;
    for (size_t l = 0; l < loops.size(); ++l) {
      f->nedges[l] = (int)loops[l].size();
      for (const auto& [use, dir] : loops[l]) f->edgeptr[k] = use, f->direction[k++] = dir;
    }
    const int fid = add_entity(b, GCO_FACE, 'g', f);
    // One link per use: a seam edge, used twice by its face, names that face twice.
    for (const auto& l : loops)
      for (const auto& u : l)
        if (u.first > 0) edges[edge_index.at(u.first)].faces.push_back(fid);
    model->faces.push_back({fid, F, s.kind});
    return fid;
  }

  // +1 when the face's normal is our surface's du x dv, else -1: compared at the inner
  // point of the face's box where both normals are longest.
  int face_sense(const TopoDS_Face& Ff, int orientation, const surface_made& s) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(Ff, u0, u1, v0, v1);
    Handle(Geom_Surface) S = BRep_Tool::Surface(Ff);
    double best = -1.0;
    int sense = 1;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const double U = u0 + (u1 - u0) * i / 4.0, V = v0 + (v1 - v0) * j / 4.0;
        gp_Pnt P;
        gp_Vec Su, Sv;
        S->D1(U, V, P, Su, Sv);
        const gp_Vec N = Su.Crossed(Sv) * orientation;
        double uv[2], out[9];
        s.ours(U, V, uv);
        if (eval_surface_points_derivs(b, s.id, 1, uv, out) != 0) continue;
        const gp_Vec du(out[3], out[4], out[5]), dv(out[6], out[7], out[8]);
        const gp_Vec n = du.Crossed(dv);
        const double w = N.Magnitude() * n.Magnitude();
        if (w > best) {
          best = w;
          sense = N.Dot(n) >= 0 ? 1 : -1;
        }
      }
    if (best <= 0.0) throw failure{"no point to tell the face's side"};
    return sense;
  }

  int solid(int type, const std::vector<std::vector<int>>& shells, imported_model* model) {
    std::vector<int32_t> nf, fids;
    for (const auto& sh : shells) {
      nf.push_back((int32_t)sh.size());
      fids.insert(fids.end(), sh.begin(), sh.end());
    }
    const int sid = add_entity(b, type, 'n',
                               create_bsolid(2400, type == GCO_OSOLID ? 1 : 0, (int)nf.size(),
                                             nf.data(), fids.data()));
    for (int fid : fids) static_cast<gco::face*>(b->slots[fid].record)->solid = sid;
    model->solids.push_back(sid);
    return sid;
  }

  // Edge faces, vertex edge lists and the vertices' solid, once everything is made.
  void finish(const imported_model& model) {
    std::map<int, std::vector<int32_t>> vertex_edges;
    for (const edge_info& e : edges) {
      if (e.id <= 0) continue;
      auto* er = static_cast<gco::edge*>(b->slots[e.id].record);
      er->nface = (int)std::min<size_t>(2, e.faces.size());
      for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? e.faces[k] : -1;
      vertex_edges[e.v0].push_back(e.id);
      vertex_edges[e.v1].push_back(e.id);
    }
    for (int v : vertex_ids) {
      auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
      const std::vector<int32_t>& list = vertex_edges[v];
      delete[] vr->edgelist;
      vr->edgelist = nullptr;
      vr->ncurves = (int)list.size();
      if (!list.empty()) {
        vr->edgelist = new int32_t[list.size()];
        std::copy(list.begin(), list.end(), vr->edgelist);
      }
      // The solid of the first face of its first edge.
      if (!list.empty()) {
        const auto* er = static_cast<gco::edge*>(b->slots[list[0]].record);
        if (er->nface > 0)
          vr->solid = static_cast<gco::face*>(b->slots[er->faceid[0]].record)->solid;
      }
    }
    (void)model;
  }
};

// The STEP and IGES readers set up work sessions that Open CASCADE never frees: leak
// checking is off while they run.
struct leak_check_off {
#if defined(CAD_LSAN)
  leak_check_off() { __lsan_disable(); }
  ~leak_check_off() { __lsan_enable(); }
#else
  ~leak_check_off() {}
#endif
};

std::string lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

}  // namespace

int read_occt_file(const std::string& path, TopoDS_Shape* shape, std::string* why) {
  try {
    const size_t dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : lower(path.substr(dot + 1));
    TopoDS_Shape s;
    if (ext == "brep") {
      BRep_Builder B;
      if (!BRepTools::Read(s, path.c_str(), B)) throw failure{"cannot read " + path};
    } else if (ext == "step" || ext == "stp") {
      leak_check_off off;
      STEPControl_Reader r;
      if (r.ReadFile(path.c_str()) != IFSelect_RetDone) throw failure{"cannot read " + path};
      r.TransferRoots();
      s = r.OneShape();
    } else if (ext == "iges" || ext == "igs") {
      leak_check_off off;
      IGESControl_Reader r;
      if (r.ReadFile(path.c_str()) != IFSelect_RetDone) throw failure{"cannot read " + path};
      r.TransferRoots();
      s = r.OneShape();
    } else {
      throw failure{"unknown file kind: " + path};
    }
    if (s.IsNull()) throw failure{"no shape in " + path};
    *shape = s;
    return 0;
  } catch (const failure& f) {
    if (why) *why = f.why;
  } catch (const Standard_Failure& f) {
    if (why) *why = std::string("Open CASCADE: ") + f.GetMessageString();
  }
  return -1;
}

int import_occt_shape(gco_block* block, const TopoDS_Shape& shape, imported_model* model,
                      std::string* why) {
  builder bd{block, {}, {}, {}, {}, {}, {}};
  try {
    TopTools_MapOfShape done_faces, done_shells;
    auto shell_faces = [&](const TopoDS_Shape& sh) {
      std::vector<int> ids;
      for (TopExp_Explorer ex(sh, TopAbs_FACE); ex.More(); ex.Next()) {
        if (!done_faces.Add(ex.Current())) continue;
        ids.push_back(bd.face(TopoDS::Face(ex.Current()), model));
      }
      return ids;
    };
    for (TopExp_Explorer so(shape, TopAbs_SOLID); so.More(); so.Next()) {
      std::vector<std::vector<int>> shells;
      for (TopExp_Explorer sh(so.Current(), TopAbs_SHELL); sh.More(); sh.Next()) {
        done_shells.Add(sh.Current());
        std::vector<int> f = shell_faces(sh.Current());
        if (!f.empty()) shells.push_back(std::move(f));
      }
      // A solid without faces is still one of the shape's solids: an empty solid, not none.
      bd.solid(GCO_BSOLID, shells, model);
    }
    for (TopExp_Explorer sh(shape, TopAbs_SHELL, TopAbs_SOLID); sh.More(); sh.Next()) {
      if (!done_shells.Add(sh.Current())) continue;
      std::vector<int> f = shell_faces(sh.Current());
      if (!f.empty()) bd.solid(GCO_OSOLID, {f}, model);
    }
    std::vector<int> loose;
    for (TopExp_Explorer fx(shape, TopAbs_FACE, TopAbs_SHELL); fx.More(); fx.Next()) {
      if (!done_faces.Add(fx.Current())) continue;
      loose.push_back(bd.face(TopoDS::Face(fx.Current()), model));
    }
    if (!loose.empty()) bd.solid(GCO_OSOLID, {loose}, model);
    bd.finish(*model);
    return 0;
  } catch (const failure& f) {
    if (why) *why = f.why;
  } catch (const Standard_Failure& f) {
    if (why) *why = std::string("Open CASCADE: ") + f.GetMessageString();
  }
  return -1;
}

int occt_triangle_count(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
    if (!t.IsNull()) n += t->NbTriangles();
  }
  return n;
}

}  // namespace occtimport
