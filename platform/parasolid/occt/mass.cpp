// Mass properties and boxes on converted copies: MASSPR, PK_TOPOL_eval_mass_props, ENBXEN,
// PK_TOPOL_find_box(_2). Millimetres inside, metres at the interface.

#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Mat.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kMM = PSK_MM_PER_M;
constexpr double kM = 1.0 / PSK_MM_PER_M;

struct failure {
  int code;
};

// A transform entity's 4 x 4 (metres) as a millimetre gp_Trsf.
gp_Trsf trsf_of(int transform) {
  gp_Trsf t;
  if (!transform) return t;
  int err = 0;
  const psk_entity* e = psk_get_class(transform, PSK_CLASS_TRANSFORM, &err);
  if (!e || e->reals.size() < 16) throw failure{err ? err : PSK_ERR_BAD_TAG};
  const double* m = e->reals.data();
  t.SetValues(m[0], m[1], m[2], m[3] * kMM, m[4], m[5], m[6], m[7] * kMM, m[8], m[9], m[10],
              m[11] * kMM);
  return t;
}

// The shapes of an entity (a body, solid region or assembly, moved by `place`) into C;
// *kind collects the body types met.
void add_entity(int tag, const gp_Trsf& place, BRep_Builder& B, TopoDS_Compound& C, int* solids,
                int* sheets, int depth) {
  const psk_entity* e = psk_get(tag);
  if (!e) throw failure{PSK_ERR_BAD_TAG};
  if (depth > 64) throw failure{PSK_ERR_UNSUPPORTED};
  int body = tag;
  switch (e->cls) {
    case PSK_CLASS_ASSEMBLY:
      for (int ins : e->kids) {
        const psk_entity* i = psk_get(ins);
        if (!i || i->cls != PSK_CLASS_INSTANCE) continue;
        add_entity(i->geom, place * trsf_of(i->link[0]), B, C, solids, sheets, depth + 1);
      }
      return;
    case PSK_CLASS_INSTANCE:
      add_entity(e->geom, place * trsf_of(e->link[0]), B, C, solids, sheets, depth + 1);
      return;
    case PSK_CLASS_REGION:
      // A solid region stands for its solid body (one solid region per body).
      if (e->type != 1) throw failure{PSK_ERR_UNSUPPORTED};
      body = e->body;
      break;
    case PSK_CLASS_BODY:
      break;
    default:
      throw failure{PSK_ERR_WRONG_CLASS};
  }
  const psk_entity* b = psk_get(body);
  if (b->type == PSK_BODY_SOLID) {
    ++*solids;
  } else if (b->type == PSK_BODY_SHEET) {
    ++*sheets;
  } else {
    throw failure{PSK_ERR_UNSUPPORTED};
  }
  psk_occt_source src;
  TopoDS_Shape s;
  if (int err = psk_occt_from_body(body, &src, &s)) throw failure{err};
  if (place.Form() != gp_Identity) s = BRepBuilderAPI_Transform(s, place, Standard_True).Shape();
  B.Add(C, s);
}

struct mass_values {
  double amount = 0, mass = 0, periphery = 0, area = 0, volume = 0;
  double cog[3] = {0, 0, 0};
  double inertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Boundary edges of sheets: edges with one face.
double boundary_length(const TopoDS_Shape& s) {
  TopTools_IndexedDataMapOfShapeListOfShape ef;
  TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, ef);
  BRep_Builder B;
  TopoDS_Compound C;
  B.MakeCompound(C);
  for (int i = 1; i <= ef.Extent(); ++i)
    if (ef(i).Extent() == 1) B.Add(C, ef.FindKey(i));
  GProp_GProps lp;
  BRepGProp::LinearProperties(C, lp);
  return lp.Mass();
}

// Whether every uv curve of a face is a line.
bool uv_lines_only(const TopoDS_Face& F) {
  for (TopExp_Explorer ee(F, TopAbs_EDGE); ee.More(); ee.Next()) {
    const TopoDS_Edge& E = TopoDS::Edge(ee.Current());
    double a, b;
    if (BRep_Tool::CurveOnSurface(E, F, a, b).IsNull() ||
        BRepAdaptor_Curve2d(E, F).GetType() != GeomAbs_Line)
      return false;
  }
  return true;
}

// Volume (solids) and surface properties of C. When every face lies on a plane, or on a
// cylinder, cone, sphere or torus bounded by uv lines (parallels, meridians, seams), the
// fixed Gauss rule is exact to rounding; a curve across such a surface's parameters (a
// circle off a sphere's latitudes) takes it 1e-6 off. The adaptive rule meets its epsilon
// on the amount only (a torus's inertia comes out 1e-5 off), so it is kept for shapes with
// other faces. (Face-wise sums of the two rules do not add up: each takes its own
// reference point.)
void properties(const TopoDS_Shape& C, bool solid, GProp_GProps* vp, GProp_GProps* sp) {
  bool analytic = true;
  for (TopExp_Explorer ex(C, TopAbs_FACE); ex.More() && analytic; ex.Next()) {
    const TopoDS_Face& F = TopoDS::Face(ex.Current());
    const GeomAbs_SurfaceType t = BRepAdaptor_Surface(F, Standard_False).GetType();
    analytic = t == GeomAbs_Plane || ((t == GeomAbs_Cylinder || t == GeomAbs_Cone ||
                                       t == GeomAbs_Sphere || t == GeomAbs_Torus) &&
                                      uv_lines_only(F));
  }
  if (analytic) {
    if (solid) BRepGProp::VolumeProperties(C, *vp, Standard_False);
    BRepGProp::SurfaceProperties(C, *sp);
  } else {
    if (solid) BRepGProp::VolumeProperties(C, *vp, PSK_MASS_RULE_EPSILON, Standard_False);
    BRepGProp::SurfaceProperties(C, *sp, PSK_MASS_RULE_EPSILON);
  }
}

int mass_of(const std::vector<int>& topols, mass_values* out) {
  try {
    BRep_Builder B;
    TopoDS_Compound C;
    B.MakeCompound(C);
    int solids = 0, sheets = 0;
    for (int t : topols) add_entity(t, gp_Trsf(), B, C, &solids, &sheets, 0);
    if (solids && sheets) return PSK_ERR_MIXED_TYPES;
    if (!solids && !sheets) return PSK_ERR_UNSUPPORTED;
    const bool solid = solids > 0;
    GProp_GProps vp, sp;
    properties(C, solid, &vp, &sp);
    const GProp_GProps& p = solid ? vp : sp;
    const double k = solid ? kM * kM * kM : kM * kM;  // amount: m^3 or m^2
    out->area = sp.Mass() * kM * kM;
    out->volume = solid ? vp.Mass() * k : 0.0;
    out->amount = p.Mass() * k;
    out->mass = out->amount;
    out->periphery = solid ? out->area : boundary_length(C) * kM;
    const gp_Pnt g = p.CentreOfMass();
    out->cog[0] = g.X() * kM, out->cog[1] = g.Y() * kM, out->cog[2] = g.Z() * kM;
    const gp_Mat I = p.MatrixOfInertia();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out->inertia[3 * r + c] = I(r + 1, c + 1) * k * kM * kM;
    return 0;
  } catch (const failure& f) {
    return f.code;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
}

int real_list(const double* v, int n) {
  int t = psk_new(PSK_CLASS_LIST);
  psk_entity* e = psk_modify(t);
  e->type = PSK_LIST_REAL;
  e->reals.assign(v, v + n);
  return t;
}

bool accuracy_ok(double a) { return a > 0.0 && a <= 1.0; }

bool token_ok(int v, std::initializer_list<int> allowed) {
  if (v == 0) return true;
  for (int a : allowed)
    if (v == a) return true;
  return false;
}

// Box of an entity in millimetres. 0 or a code.
int box_of(int tag, Bnd_Box* box) {
  try {
    const psk_entity* e = psk_get(tag);
    if (!e) return PSK_ERR_BAD_TAG;
    if (e->cls == PSK_CLASS_BODY || e->cls == PSK_CLASS_ASSEMBLY || e->cls == PSK_CLASS_INSTANCE) {
      if (e->cls == PSK_CLASS_BODY && e->type != PSK_BODY_SOLID && e->type != PSK_BODY_SHEET) {
        psk_occt_source src;
        TopoDS_Shape s;
        if (int err = psk_occt_from_body(tag, &src, &s)) return err;
        BRepBndLib::AddOptimal(s, *box, Standard_False, Standard_False);
        return 0;
      }
      BRep_Builder B;
      TopoDS_Compound C;
      B.MakeCompound(C);
      int solids = 0, sheets = 0;
      add_entity(tag, gp_Trsf(), B, C, &solids, &sheets, 0);
      BRepBndLib::AddOptimal(C, *box, Standard_False, Standard_False);
      return 0;
    }
    if (e->cls != PSK_CLASS_FACE && e->cls != PSK_CLASS_EDGE && e->cls != PSK_CLASS_VERTEX)
      return PSK_ERR_WRONG_CLASS;
    psk_occt_source src;
    TopoDS_Shape s;
    if (int err = psk_occt_from_body(e->body, &src, &s)) return err;
    for (int i = 1; i <= src.shapes.Extent(); ++i)
      if (src.shape_tags[(size_t)i - 1] == tag) {
        BRepBndLib::AddOptimal(src.shapes(i), *box, Standard_False, Standard_False);
        return 0;
      }
    return PSK_ERR_UNSUPPORTED;
  } catch (const failure& f) {
    return f.code;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
}

int find_box(int tag, double out[6]) {
  for (int k = 0; k < 6; ++k) out[k] = 0.0;
  Bnd_Box b;
  if (int err = box_of(tag, &b)) return err;
  if (b.IsVoid()) return PSK_ERR_UNSUPPORTED;
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  const double v[6] = {x0, y0, z0, x1, y1, z1};
  for (int k = 0; k < 6; ++k) out[k] = v[k] * kM;
  return 0;
}

}  // namespace

void MASSPR(const int* nents, const int* entities, const int* selector, const double* accuracy,
            int* area, int* volume, int* mass, int* centre, int* inertia, int* ifail) {
  psk_call_ctx c = psk_enter("MASSPR", "count %d first %d selector %d accuracy %g", *nents,
                             *nents > 0 && entities ? entities[0] : 0, *selector, *accuracy);
  *area = *volume = *mass = *centre = *inertia = 0;
  if (psk_fired(c, ifail)) return;
  if (*nents < 1 || !entities || !accuracy_ok(*accuracy) ||
      !token_ok(*selector, {PSK_MASS_AMOUNT_AREA, PSK_MASS_CENTRE, PSK_MASS_ASSEMBLY}) ||
      *selector == 0) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  mass_values m;
  int err = mass_of(std::vector<int>(entities, entities + *nents), &m);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  *area = real_list(&m.area, 1);
  *volume = real_list(&m.volume, 1);
  *mass = real_list(&m.mass, 1);
  *centre = real_list(m.cog, 3);
  *inertia = real_list(m.inertia, 9);
  *ifail = psk_leave(c, 0);
}

int PK_TOPOL_eval_mass_props(int n_topols, const int* topols, double accuracy,
                             const PK_TOPOL_eval_mass_props_options* o, double* amount,
                             double* mass, double c_of_g[3], double m_of_i[9],
                             double* periphery) {
  psk_call_ctx c = psk_enter("PK_TOPOL_eval_mass_props", "count %d first %d accuracy %g",
                             n_topols, n_topols > 0 && topols ? topols[0] : 0, accuracy);
  *amount = *mass = *periphery = 0.0;
  for (int k = 0; k < 3; ++k) c_of_g[k] = 0.0;
  for (int k = 0; k < 9; ++k) m_of_i[k] = 0.0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (n_topols < 1 || !topols || !o || o->version < 1 || o->version > 7 ||
      !accuracy_ok(accuracy) ||
      !token_ok(o->mass, {PSK_MASS_AMOUNT, PSK_MASS_AMOUNT_AREA, PSK_MASS_CENTRE}) ||
      !token_ok(o->periphery, {PSK_MASS_PERIPHERY_LENGTH, PSK_MASS_PERIPHERY}) ||
      !token_ok(o->bound, {PSK_MASS_BOUND}) || !token_ok(o->token4, {PSK_MASS_TOKEN_25083}) ||
      !token_ok(o->token5, {PSK_MASS_TOKEN_25083}) ||
      !token_ok(o->token6, {PSK_MASS_TOKEN_26570}) ||
      !token_ok(o->token7, {PSK_MASS_TOKEN_27270}) ||
      !token_ok(o->token8, {PSK_MASS_TOKEN_26960}))
    return psk_leave(c, PSK_ERR_BAD_TOKEN);
  mass_values m;
  if (int err = mass_of(std::vector<int>(topols, topols + n_topols), &m)) return psk_leave(c, err);
  *amount = m.amount;
  *mass = m.mass;
  *periphery = m.periphery;
  for (int k = 0; k < 3; ++k) c_of_g[k] = m.cog[k];
  for (int k = 0; k < 9; ++k) m_of_i[k] = m.inertia[k];
  return psk_leave(c, 0);
}

void ENBXEN(const int* entity, double box[6], int* ifail) {
  psk_call_ctx c = psk_enter("ENBXEN", "entity %d", *entity);
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  if (psk_fired(c, ifail)) return;
  *ifail = psk_leave(c, find_box(*entity, box));
}

int PK_TOPOL_find_box(int topol, double box[6]) {
  psk_call_ctx c = psk_enter("PK_TOPOL_find_box", "topol %d", topol);
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  if (c.fired) return psk_leave(c, c.fault_error);
  return psk_leave(c, find_box(topol, box));
}

int PK_TOPOL_find_box_2(int topol, const PK_TOPOL_find_box_2_options* o, double box[6]) {
  psk_call_ctx c = psk_enter("PK_TOPOL_find_box_2", "topol %d", topol);
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!o || o->version != 3) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  return psk_leave(c, find_box(topol, box));
}
