// Sewing bodies (PK_BODY_sew_bodies) with Open CASCADE's sewing on converted copies: every
// connected set of faces becomes one body (a closed one a solid facing outwards), bodies
// left alone stay as they were, and what went wrong is told in problem groups.

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Solid.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeReal.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <vector>

#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kMM = PSK_MM_PER_M;

// An edge of a problem group by its end points (metres), found again among the results.
struct end_pair {
  double a[3], b[3];
};
struct problem {
  int type = 0;
  std::vector<end_pair> edges;
};

bool vertex_point(int vertex, double p[3]) {
  const psk_entity* v = psk_get(vertex);
  return v && v->geom && psk_point_coords(v->geom, p) == 0;
}

double gap(const double a[3], const double b[3]) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

bool same_ends(const end_pair& x, const end_pair& y, double tol) {
  return (gap(x.a, y.a) <= tol && gap(x.b, y.b) <= tol) ||
         (gap(x.a, y.b) <= tol && gap(x.b, y.a) <= tol);
}

// Edges with one fin of the input bodies meeting more than one other at the same place:
// more than two sheets along one edge.
std::vector<problem> multiple_edges(const std::vector<int>& bodies, double tol) {
  std::vector<end_pair> free_edges;
  for (int b : bodies) {
    int n = 0, *edges = nullptr;
    if (PK_BODY_ask_edges(b, &n, &edges) != 0 || !edges) continue;
    for (int i = 0; i < n; ++i) {
      const psk_entity* e = psk_get(edges[i]);
      end_pair ep;
      if (e && e->kids.size() == 1 && vertex_point(e->link[0], ep.a) &&
          vertex_point(e->link[1], ep.b))
        free_edges.push_back(ep);
    }
    PK_MEMORY_free(edges);
  }
  std::vector<problem> out;
  std::vector<int> taken(free_edges.size(), 0);
  for (size_t i = 0; i < free_edges.size(); ++i) {
    if (taken[i]) continue;
    std::vector<size_t> same{i};
    for (size_t j = i + 1; j < free_edges.size(); ++j)
      if (!taken[j] && same_ends(free_edges[i], free_edges[j], tol)) same.push_back(j);
    if (same.size() <= 2) continue;
    problem p{PSK_SEW_MULTIPLE_EDGES, {}};
    for (size_t k : same) {
      taken[k] = 1;
      p.edges.push_back(free_edges[k]);
    }
    out.push_back(p);
  }
  return out;
}

int check_options(const PK_BODY_sew_bodies_options* o) {
  if (!o) return 0;
  const bool ok =
      o->version == 8 && o->switch1 <= 1 && o->switch2 <= 1 && o->switch3 <= 1 &&
      o->token1 == PSK_SEW_TOKEN1 &&
      (o->token2 == PSK_SEW_KEEP_DUPLICATES || o->token2 == PSK_SEW_DELETE_DUPLICATES) &&
      o->n_iterations >= 1 && o->token3 == PSK_SEW_TOKEN3 && o->token4 == PSK_SEW_TOKEN4 &&
      o->token5 == PSK_SEW_TOKEN5 && o->token6 == PSK_SEW_TOKEN6;
  return ok ? 0 : PSK_ERR_BAD_TOKEN;
}

int* int_array(const std::vector<int>& v, const char* what) {
  if (v.empty()) return nullptr;
  int* a = static_cast<int*>(psk_pk_alloc(v.size(), sizeof(int), what));
  std::copy(v.begin(), v.end(), a);
  return a;
}

// One block: the groups, then every group's edges.
PK_BODY_problem_group* group_array(const std::vector<std::pair<int, std::vector<int>>>& groups) {
  if (groups.empty()) return nullptr;
  size_t edges = 0;
  for (const auto& g : groups) edges += g.second.size();
  const size_t bytes = groups.size() * sizeof(PK_BODY_problem_group) + edges * sizeof(int);
  void* block = psk_pk_alloc(bytes, 1, "sewing problem groups");
  auto* out = static_cast<PK_BODY_problem_group*>(block);
  int* next = reinterpret_cast<int*>(out + groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    PK_BODY_problem_group* g = new (out + i) PK_BODY_problem_group();
    g->type = groups[i].first;
    g->n_edges = static_cast<int>(groups[i].second.size());
    g->edges = g->n_edges ? next : nullptr;
    for (int e : groups[i].second) *next++ = e;
  }
  return out;
}

// Kernel edges of `bodies` with the end points of the group's edges (within tol), in tag
// order.
std::vector<int> kernel_edges(const std::vector<end_pair>& wanted, const std::vector<int>& bodies,
                              double tol) {
  std::set<int> found;
  for (int b : bodies) {
    int n = 0, *edges = nullptr;
    if (PK_BODY_ask_edges(b, &n, &edges) != 0 || !edges) continue;
    for (int i = 0; i < n; ++i) {
      const psk_entity* e = psk_get(edges[i]);
      end_pair ep;
      if (!e || !vertex_point(e->link[0], ep.a) || !vertex_point(e->link[1], ep.b)) continue;
      for (const end_pair& w : wanted)
        if (same_ends(ep, w, tol)) found.insert(edges[i]);
    }
    PK_MEMORY_free(edges);
  }
  return std::vector<int>(found.begin(), found.end());
}

void add_edges(const TopoDS_Shape& s, std::vector<end_pair>* out) {
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, TopAbs_EDGE, m);
  for (int i = 1; i <= m.Extent(); ++i) {
    TopoDS_Vertex V0, V1;
    TopExp::Vertices(TopoDS::Edge(m(i)), V0, V1);
    if (V0.IsNull() || V1.IsNull()) continue;
    const gp_Pnt a = BRep_Tool::Pnt(V0), b = BRep_Tool::Pnt(V1);
    out->push_back(
        {{a.X() / kMM, a.Y() / kMM, a.Z() / kMM}, {b.X() / kMM, b.Y() / kMM, b.Z() / kMM}});
  }
}

using sewing = Handle(BRepBuilderAPI_Sewing);

// What the passes made of an input sub-shape: its pieces of its own kind.
std::vector<TopoDS_Shape> images(const std::vector<sewing>& passes, const TopoDS_Shape& s) {
  std::vector<TopoDS_Shape> now{s};
  for (const sewing& pass : passes) {
    std::vector<TopoDS_Shape> next;
    for (const TopoDS_Shape& x : now) {
      if (!pass->IsModifiedSubShape(x)) {
        next.push_back(x);
        continue;
      }
      const TopoDS_Shape to = pass->ModifiedSubShape(x);
      if (to.ShapeType() == s.ShapeType()) next.push_back(to);
      else
        for (TopExp_Explorer ex(to, s.ShapeType()); ex.More(); ex.Next()) next.push_back(ex.Current());
    }
    now = std::move(next);
  }
  return now;
}

// Whether an edge of the sewn shape holds a tolerance past both the sewing tolerance and
// those of the input edges it was made from. The kernel never widens an edge to close a
// gap wider than it was asked to sew (a uv curve running against its whole circle would be
// sewn so, at the circle's diameter): such a sewing is refused.
bool sewn_past(const std::vector<sewing>& passes, const std::vector<TopoDS_Shape>& inputs,
               const TopoDS_Shape& result, double tol) {
  TopTools_DataMapOfShapeReal own;  // sewn edge -> its inputs' largest tolerance
  for (const TopoDS_Shape& s : inputs)
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
      const double t = BRep_Tool::Tolerance(TopoDS::Edge(ex.Current()));
      for (const TopoDS_Shape& e : images(passes, ex.Current())) {
        double* held = own.ChangeSeek(e);
        if (held) *held = std::max(*held, t);
        else own.Bind(e, t);
      }
    }
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(result, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& E = TopoDS::Edge(edges(i));
    if (BRep_Tool::Degenerated(E)) continue;
    const double* held = own.Seek(E);
    const double limit = std::max(tol, held ? *held : 0.0) * (1 + 1e-9);
    if (BRep_Tool::Tolerance(E) > limit) return true;
  }
  return false;
}

struct aborted {};

}  // namespace

int PK_BODY_sew_bodies(int n_bodies, const int* bodies, double tolerance,
                       const PK_BODY_sew_bodies_options* options, int* n_sewn, int** sewn,
                       int* n_unsewn, int** unsewn, int* n_problems,
                       PK_BODY_problem_group** problems) {
  psk_call_ctx c = psk_enter("PK_BODY_sew_bodies", "n %d first %d tol %g", n_bodies,
                             n_bodies > 0 && bodies ? bodies[0] : 0, tolerance);
  *n_sewn = *n_unsewn = *n_problems = 0;
  *sewn = *unsewn = nullptr;
  *problems = nullptr;
  if (c.fired) {
    // An injected group type with no error: nothing sewn, every body as it was.
    if (c.fault_error == 0 && c.fault_state && n_bodies > 0 && bodies) {
      std::vector<int> all(bodies, bodies + n_bodies);
      *n_unsewn = n_bodies;
      *unsewn = int_array(all, "unsewn bodies");
      *n_problems = 1;
      *problems = group_array({{c.fault_state, {}}});
    }
    return psk_leave(c, c.fault_error, c.fault_state);
  }
  if (n_bodies < 1 || !bodies || !(tolerance > 0) || !std::isfinite(tolerance))
    return psk_leave(c, PSK_ERR_BAD_VALUE);
  if (int err = check_options(options)) return psk_leave(c, err);
  std::vector<int> in(bodies, bodies + n_bodies);
  for (size_t i = 0; i < in.size(); ++i) {
    int err = 0;
    const psk_entity* b = psk_get_class(in[i], PSK_CLASS_BODY, &err);
    if (!b) return psk_leave(c, err);
    if (b->type != PSK_BODY_SHEET && b->type != PSK_BODY_SOLID)
      return psk_leave(c, PSK_ERR_WRONG_CLASS);
    if (std::find(in.begin(), in.begin() + static_cast<long>(i), in[i]) !=
        in.begin() + static_cast<long>(i))
      return psk_leave(c, PSK_ERR_BAD_VALUE);
  }
  psk_abort_scope scope("PK_BODY_sew_bodies");
  psk_occt_source src;
  std::vector<int> sewn_bodies, unsewn_bodies;
  std::vector<problem> found = multiple_edges(in, tolerance);
  std::vector<int> consumed;  // inputs that were sewn into new bodies
  try {
    TopoDS_Shape all;
    if (int err = psk_occt_from_bodies(in, &src, &all)) return psk_leave(c, err);
    std::vector<TopoDS_Shape> inputs;
    if (in.size() == 1) {
      inputs.push_back(all);
    } else {
      for (TopoDS_Iterator it(all); it.More(); it.Next()) inputs.push_back(it.Value());
    }
    if (inputs.size() != in.size()) return psk_leave(c, PSK_ERR_UNSUPPORTED);
    if (psk_abort_checkpoint(1)) throw aborted{};

    // Incremental sewing: a further pass over what the last left open, while passes remain
    // and it sews more (one pass can leave a pair of edges unsewn, as where two ends of a
    // hole's halves meet a cylinder's seam at the same vertices).
    std::vector<sewing> passes;
    const int iterations = options ? options->n_iterations : 1;
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    for (int k = 0; k < iterations; ++k) {
      sewing pass = new BRepBuilderAPI_Sewing(tolerance * kMM);
      if (k == 0) {
        for (const TopoDS_Shape& s : inputs) pass->Add(s);
      } else {
        pass->Add(result);
      }
      pass->Perform();
      if (psk_abort_checkpoint(2)) throw aborted{};
      if (k > 0 && pass->NbContigousEdges() == 0) break;
      passes.push_back(pass);
      result = pass->SewedShape();
      if (history.IsNull()) history = pass->GetContext()->History();
      else history->Merge(pass->GetContext()->History());
      if (pass->NbFreeEdges() == 0) break;
    }
    if (sewn_past(passes, inputs, result, tolerance * kMM)) return psk_leave(c, PSK_ERR_UNSUPPORTED);

    // Which input each sewn face came from, and whether sewing changed it.
    TopTools_DataMapOfShapeInteger origin;  // sewn face -> input index
    TopTools_DataMapOfShapeInteger source;  // sewn face -> input face tag
    std::vector<int> face_count(in.size(), 0), changed(in.size(), 0);
    for (size_t i = 0; i < inputs.size(); ++i) {
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(inputs[i], TopAbs_FACE, faces);
      face_count[i] = faces.Extent();
      for (int k = 1; k <= faces.Extent(); ++k) {
        const TopoDS_Shape& f = faces(k);
        const std::vector<TopoDS_Shape> now = images(passes, f);
        if (now.size() != 1) throw Standard_Failure("a face sewn into pieces");
        const TopoDS_Shape g = now[0];
        if (!g.IsEqual(f)) changed[i] = 1;
        origin.Bind(g, static_cast<int>(i));
        if (src.tags.IsBound(f)) source.Bind(g, src.tags.Find(f));
      }
    }
    // Pieces of the sewn shape: its shells, then faces outside any shell.
    std::vector<TopoDS_Shape> pieces;
    for (TopExp_Explorer ex(result, TopAbs_SHELL); ex.More(); ex.Next())
      pieces.push_back(ex.Current());
    for (TopExp_Explorer ex(result, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next())
      pieces.push_back(ex.Current());

    BRep_Builder B;
    TopoDS_Compound made;
    B.MakeCompound(made);
    int n_made = 0;
    std::vector<int> untouched(in.size(), 0);
    for (const TopoDS_Shape& piece : pieces) {
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(piece, TopAbs_FACE, faces);
      std::set<int> from;
      for (int k = 1; k <= faces.Extent(); ++k)
        if (origin.IsBound(faces(k))) from.insert(origin.Find(faces(k)));
      if (from.size() == 1) {
        const int i = *from.begin();
        if (!changed[i] && faces.Extent() == face_count[i]) {
          untouched[static_cast<size_t>(i)] = 1;
          continue;
        }
      }
      // Faces turned against their neighbours: some, not all, reversed from their input.
      std::vector<TopoDS_Shape> turned;
      for (int k = 1; k <= faces.Extent(); ++k) {
        TopoDS_Shape f;
        for (TopExp_Explorer ex(piece, TopAbs_FACE); ex.More(); ex.Next())
          if (ex.Current().IsSame(faces(k))) {
            f = ex.Current();
            break;
          }
        if (f.IsNull() || !source.IsBound(faces(k))) continue;
        const psk_entity* fe = psk_get(source.Find(faces(k)));
        if (fe && psk_occt_same_side(f, fe->geom, fe->sense) == 0) turned.push_back(f);
      }
      if (!turned.empty() && static_cast<int>(turned.size()) < faces.Extent()) {
        problem p{PSK_SEW_TURNED_FACES, {}};
        for (const TopoDS_Shape& f : turned) add_edges(f, &p.edges);
        found.push_back(p);
      }
      // Coincident faces: two faces bounded by the same edges.
      for (int a = 1; a <= faces.Extent(); ++a)
        for (int b = a + 1; b <= faces.Extent(); ++b) {
          TopTools_IndexedMapOfShape ea, eb;
          TopExp::MapShapes(faces(a), TopAbs_EDGE, ea);
          TopExp::MapShapes(faces(b), TopAbs_EDGE, eb);
          bool same = ea.Extent() == eb.Extent() && ea.Extent() > 0;
          for (int k = 1; same && k <= ea.Extent(); ++k) same = eb.Contains(ea(k));
          if (same) {
            problem p{PSK_SEW_COINCIDENT_FACES, {}};
            add_edges(faces(a), &p.edges);
            found.push_back(p);
          }
        }
      for (int i : from) consumed.push_back(in[static_cast<size_t>(i)]);
      TopoDS_Shape body_shape = piece;
      if (piece.ShapeType() == TopAbs_SHELL && BRep_Tool::IsClosed(piece)) {
        ShapeFix_Solid fix;
        TopoDS_Solid solid = fix.SolidFromShell(TopoDS::Shell(piece));
        GProp_GProps g;
        if (!solid.IsNull()) BRepGProp::VolumeProperties(solid, g);
        if (!solid.IsNull() && g.Mass() > 0) {
          body_shape = solid;
        } else {
          problem p{PSK_SEW_OTHER_PROBLEM, {}};
          add_edges(piece, &p.edges);
          found.push_back(p);
        }
      }
      B.Add(made, body_shape);
      ++n_made;
    }
    const bool listed = std::any_of(found.begin(), found.end(), [](const problem& p) {
      return p.type == PSK_SEW_MULTIPLE_EDGES;
    });
    problem multiple{PSK_SEW_MULTIPLE_EDGES, {}};
    int n_multiple = 0;
    for (const sewing& pass : passes) {
      n_multiple += pass->NbMultipleEdges();
      for (int k = 1; k <= pass->NbMultipleEdges(); ++k) add_edges(pass->MultipleEdge(k), &multiple.edges);
    }
    if (n_multiple > 0 && !listed) found.push_back(multiple);
    // Inputs with no face in the sewn shape at all (nothing of them sewn) stay too.
    for (size_t i = 0; i < in.size(); ++i)
      if (!untouched[i] && std::find(consumed.begin(), consumed.end(), in[i]) == consumed.end())
        untouched[i] = 1;
    for (size_t i = 0; i < in.size(); ++i)
      if (untouched[i]) unsewn_bodies.push_back(in[i]);
    if (psk_abort_checkpoint(3)) throw aborted{};
    if (n_made) {
      if (int err = psk_occt_to_bodies(made, src, history, &sewn_bodies))
        return psk_leave(c, err);
    }
  } catch (const aborted&) {
    return psk_leave(c, PSK_ERR_ABORTED);
  } catch (const Standard_Failure&) {
    return psk_leave(c, PSK_ERR_UNSUPPORTED);
  }
  // The sewn inputs go; their geometry stays where the new bodies use it.
  std::sort(consumed.begin(), consumed.end());
  consumed.erase(std::unique(consumed.begin(), consumed.end()), consumed.end());
  for (int b : consumed) psk_delete_entity(b);
  std::vector<int> everything = sewn_bodies;
  everything.insert(everything.end(), unsewn_bodies.begin(), unsewn_bodies.end());
  std::vector<std::pair<int, std::vector<int>>> groups;
  for (const problem& p : found)
    groups.push_back({p.type, kernel_edges(p.edges, everything, std::max(tolerance, 1e-6))});
  *n_sewn = static_cast<int>(sewn_bodies.size());
  *sewn = int_array(sewn_bodies, "sewn bodies");
  *n_unsewn = static_cast<int>(unsewn_bodies.size());
  *unsewn = int_array(unsewn_bodies, "unsewn bodies");
  *n_problems = static_cast<int>(groups.size());
  *problems = group_array(groups);
  return psk_leave(c, 0);
}
