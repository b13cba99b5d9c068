// psk_mesh_body: a triangle mesh of a converted copy of a body (BRepMesh, serial), face by
// face in the body's walk order. Millimetres inside, metres at the interface.

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Turns a solid or sheet body into one flat indexed mesh. psk_mesh_body checks the arguments and
// discards partial output on failure; mesh_of converts and triangulates the whole shape, then
// looks up each walked face by tag; add_face appends that face's nodes, triangles and normals.
// Vertices are not shared between faces, so a node on a common edge appears in each face's block
// with that face's normal. The triangles of faces[i] run from face_first[i] up to face_first[i +
// 1].
constexpr double kMM = PSK_MM_PER_M;
constexpr double kM = 1.0 / PSK_MM_PER_M;

// Appends the triangles of one meshed face, turned to the face's side. 0, or 9003 when the
// mesher made none.
int add_face(const TopoDS_Face& F, psk_mesh* mesh) {
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(F, loc);
  // UV nodes are required too, since the normals below are evaluated on the surface at each node's
  // uv.
  if (T.IsNull() || T->NbTriangles() == 0 || !T->HasUVNodes()) return PSK_ERR_UNSUPPORTED;
  const bool reversed = F.Orientation() == TopAbs_REVERSED;
  const gp_Trsf place = loc.Transformation();
  // Offset of this face's vertices in the shared arrays: with 12 points already stored, node 1
  // becomes index 12 + 1 - 1 = 12.
  const size_t base = mesh->points.size() / 3;
  const int n = T->NbNodes();
  std::vector<gp_Pnt> p(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    p[static_cast<size_t>(i) - 1] = T->Node(i).Transformed(place);
    const gp_Pnt& q = p[static_cast<size_t>(i) - 1];
    mesh->points.insert(mesh->points.end(), {q.X() * kM, q.Y() * kM, q.Z() * kM});
  }
  // Triangle normals summed per vertex stand in where the surface has none (a pole).
  std::vector<gp_XYZ> fan(static_cast<size_t>(n), gp_XYZ(0, 0, 0));
  for (int k = 1; k <= T->NbTriangles(); ++k) {
    int a, b, c;
    T->Triangle(k).Get(a, b, c);
    // Exchanging two corners flips the winding, so the fan sums already point to the face's side;
    // only the surface normals need reversing later.
    if (reversed) std::swap(b, c);
    const gp_XYZ& pa = p[static_cast<size_t>(a) - 1].XYZ();
    const gp_XYZ w = (p[static_cast<size_t>(b) - 1].XYZ() - pa)
                         .Crossed(p[static_cast<size_t>(c) - 1].XYZ() - pa);
    // The cross product is left unnormalised, so larger triangles weigh more in the sum.
    for (int v : {a, b, c}) fan[static_cast<size_t>(v) - 1] += w;
    mesh->triangles.insert(mesh->triangles.end(),
                           {static_cast<int>(base) + a - 1, static_cast<int>(base) + b - 1,
                            static_cast<int>(base) + c - 1});
  }
  TopLoc_Location sloc;
  const Handle(Geom_Surface) S = BRep_Tool::Surface(F, sloc);
  const gp_Trsf splace = sloc.Transformation();
  for (int i = 1; i <= n; ++i) {
    gp_XYZ nv(0, 0, 0);
    const gp_Pnt2d uv = T->UVNode(i);
    GeomLProp_SLProps props(S, uv.X(), uv.Y(), 1, 1e-9);
    if (props.IsNormalDefined()) {
      gp_Dir d = props.Normal().Transformed(splace);
      nv = reversed ? d.XYZ().Reversed() : d.XYZ();
    } else {
      nv = fan[static_cast<size_t>(i) - 1];
    }
    const double len = nv.Modulus();
    // A zero sum stays a zero normal instead of dividing by zero.
    if (len > 0) nv /= len;
    mesh->normals.insert(mesh->normals.end(), {nv.X(), nv.Y(), nv.Z()});
  }
  return 0;
}

int mesh_of(int body, double chord, double angle, psk_mesh* mesh) {
  psk_occt_source src;
  TopoDS_Shape s;
  if (int err = psk_occt_from_body(body, &src, &s)) return err;
  // The chord is an absolute deflection (first false), and the angle passes through in radians.
  BRepMesh_IncrementalMesh mesher(s, chord * kMM, Standard_False, angle, Standard_False);
  if (!mesher.IsDone()) return PSK_ERR_UNSUPPORTED;
  std::map<int, TopoDS_Face> face_of;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
    if (src.tags.IsBound(ex.Current()))
      face_of.emplace(src.tags.Find(ex.Current()), TopoDS::Face(ex.Current()));
  for (int shell : psk_body_shells(body)) {
    for (int f : psk_get(shell)->kids) {
      const psk_entity* e = psk_get(f);
      if (!e || e->cls != PSK_CLASS_FACE) continue;
      auto it = face_of.find(f);
      // One face without a converted counterpart fails the whole mesh rather than leaving a hole.
      if (it == face_of.end()) return PSK_ERR_UNSUPPORTED;
      mesh->faces.push_back(f);
      mesh->face_first.push_back(static_cast<int>(mesh->triangles.size() / 3));
      if (int err = add_face(it->second, mesh)) return err;
    }
  }
  // The closing entry gives the last face an end: faces of 2 and 3 triangles yield 0, 2, 5.
  mesh->face_first.push_back(static_cast<int>(mesh->triangles.size() / 3));
  return 0;
}

}  // namespace

int psk_mesh_body(int body, double chord, double angle, psk_mesh* mesh) {
  // Cleared before any check, so every early return leaves an empty mesh.
  if (mesh) *mesh = psk_mesh{};
  psk_call_ctx c = psk_enter("psk_mesh_body", "body %d chord %g angle %g", body, chord, angle);
  if (c.fired) return psk_leave(c, c.fault_error, c.fault_state);
  // The negated comparisons also reject NaN; infinity needs the separate test.
  if (!mesh || !(chord > 0.0) || !(angle > 0.0) || !std::isfinite(chord) ||
      !std::isfinite(angle))
    return psk_leave(c, PSK_ERR_BAD_VALUE);
  int err = 0;
  const psk_entity* b = psk_get_class(body, PSK_CLASS_BODY, &err);
  if (!b) return psk_leave(c, err);
  if (b->type != PSK_BODY_SOLID && b->type != PSK_BODY_SHEET)
    return psk_leave(c, PSK_ERR_UNSUPPORTED);
  try {
    err = mesh_of(body, chord, angle, mesh);
  } catch (const Standard_Failure&) {
    err = PSK_ERR_UNSUPPORTED;
  }
  // Faces appended before the failure are dropped.
  if (err) *mesh = psk_mesh{};
  return psk_leave(c, err);
}
