// Features on whole bodies and sets of features: trims by a plane, mirrors, uniform scales
// and sweeps along straight guides through the kernel stand-in; patches, edge blends and
// instance sets recorded. Payloads in types.md.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {



// The test is written as !(n > 0) so that it refuses NaN as well as a zero vector. On false, `u`
// is left unwritten.
bool unit(const double d[3], double u[3]) {
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(n > 0) || !std::isfinite(n)) return false;
  for (int i = 0; i < 3; ++i) u[i] = d[i] / n;
  return true;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A solid body object of part p: 0, or 990001/990010/990002/990008 (another part).
int solid_of(nxk_part* p, tag_t tag, nxk_object** o) {
  // The part is compared last, so a tag that is not a solid gives the wrong-type status whichever
  // part it is in.
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(tag, o, &op)) return s;
  if (!nxk_is_solid(**o)) return NXK_ERR_WRONG_TYPE;
  return op == p ? 0 : NXK_ERR_INVALID_ARG;
}

// The plane of a datum plane (197), a datum plane feature, a plane (46) or a planar face
// (70/2, its normal out of the face): 0 with a point and unit normal in part units, and the
// object; 990002 for other objects, 990003 for a face that is not planar.
int plane_of(nxk_part* p, tag_t tag, double point[3], double normal[3], nxk_object** obj) {
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(tag, &o, &op)) return s;
  if (op != p) return NXK_ERR_INVALID_ARG;
  *obj = o;
  // A datum plane feature keeps its plane object as its first reference. Only the local pointer
  // moves on to it: *obj stays the feature, so the feature is what callers record as their input.
  if (o->type == UF_feature_type && o->geom.kind == "FEATURE" &&
      o->geom.ints[0] == NXK_FEATURE_DATUM_PLANE && !o->geom.refs.empty()) {
    auto it = p->objects.find(o->geom.refs[0]);
    if (it == p->objects.end() || !it->second->alive) return NXK_ERR_NOT_ALIVE;
    o = it->second.get();
  }
  if ((o->type == UF_datum_plane_type && o->geom.kind == "DPLANE") ||
      (o->type == UF_plane_type && o->geom.kind == "PLANE")) {
    // Both kinds of plane store the point in reals 0 to 2 and the normal in 3 to 5, already in
    // part units, so nothing is converted here.
    std::copy(o->geom.reals.begin(), o->geom.reals.begin() + 3, point);
    return unit(o->geom.reals.data() + 3, normal) ? 0 : NXK_ERR_INVALID_ARG;
  }
  if (o->type != UF_solid_type || o->subtype != UF_solid_face_subtype || !o->ps_topo)
    return NXK_ERR_WRONG_TYPE;
  int surface = 0, sense = 0, err = 0, type = 0, s2 = 0;
  // A face is asked in two steps, first for its surface and sense, then for the surface's
  // geometry; the second is skipped if the first fails.
  IDSOFF(&o->ps_topo, &surface, &sense, &err);
  double q[3], d[3], v1 = 0, v2 = 0;
  if (!err) OUTSUR(&surface, &type, q, d, &v1, &v2, &s2, &err);
  if (err) return NXK_ERR_INVALID_ARG;
  if (type != PSK_SURF_PLANE) return NXK_ERR_NOT_AVAILABLE;
  // The surface's normal need not point out of the face. The sense decides: 1 keeps the direction,
  // any other value turns it round. The point is divided by m to go from metres to part units.
  const double m = nxk_part_metres(p), sign = sense == 1 ? 1 : -1;
  for (int i = 0; i < 3; ++i) {
    point[i] = q[i] / m;
    d[i] *= sign;
  }
  return unit(d, normal) ? 0 : NXK_ERR_INVALID_ARG;
}

// A kernel block on the side `w` (unit) points to of the plane through q (metres), wide and
// deep enough to hold every point within `reach` of c0 (a point of the plane): 0 or the
// kernel's error.
int half_space(const double c0[3], const double w[3], double reach, int* block) {
  *block = 0;
  // u, v, w right-handed, u and v in the plane.
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  // The in-plane axes may have any rotation about w, since the block is made large enough for it
  // not to matter.
  double u[3], v[3], t[3];
  // Crossing w with a nearly parallel axis would give almost zero. The x axis is used unless
  // |w[0]| reaches 0.9: for w = (1, 0, 0) the y axis is taken, giving t = (0, 0, -1).
  cross(std::fabs(w[0]) < 0.9 ? a : b, w, t);
  unit(t, u);
  // w and u are perpendicular unit vectors, so v comes out with length 1 and needs no scaling.
  cross(w, u, v);
  // The block runs from -h to h along u and v, and from 0 to 2h along w. For a reach of 0.1, h is
  // 0.2 and every side is 0.4.
  const double h = 2 * reach;
  const double corner[3] = {c0[0] - h * (u[0] + v[0]), c0[1] - h * (u[1] + v[1]),
                            c0[2] - h * (u[2] + v[2])};
  int pt = 0, err = 0;
  // The block grows from a single point: CRMINO makes it a minimal body, then three sweeps turn it
  // into an edge, a sheet and a solid. `pt` names the same body throughout.
  CRCAPO(&corner[0], &corner[1], &corner[2], &pt, &err);
  if (!err) CRMINO(&pt, &err);
  const double* axes[3] = {u, v, w};
  for (int i = 0; i < 3 && !err; ++i) {
    const double step[3] = {axes[i][0] * 2 * h, axes[i][1] * 2 * h, axes[i][2] * 2 * h};
    int lateral = 0;
    SWEENT(&pt, step, &lateral, &err);
    // Each sweep also returns its lateral entities, which have no use here.
    nxk_kernel_delete({lateral});
  }
  if (err) {
    // A failed sweep leaves a partly grown body behind, and the caller gets no tag to delete it
    // by.
    if (pt > 0) nxk_delete_body(pt);
    return err;
  }
  *block = pt;
  return 0;
}

// For bodies that derive from another one, such as mirror copies and the extra pieces of a trim;
// they take its layer and colour but get a tag of their own.
nxk_object* add_body_like(nxk_part* p, int ps, const nxk_object& like) {
  nxk_object* o = nxk_add_body(p, ps);
  o->layer = like.layer;
  o->color = like.color;
  return o;
}

// The origin of the part's WCS (part units; 0 when it has none) and its rows.
void wcs_of(const nxk_part& p, double origin[3], double rows[9]) {
  // The defaults go in first, so each early return below leaves the absolute axes at the origin.
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(id, id + 9, rows);
  std::fill(origin, origin + 3, 0.0);
  auto it = p.objects.find(p.wcs);
  if (!p.wcs || it == p.objects.end() || !it->second->alive || it->second->geom.refs.empty() ||
      it->second->geom.reals.size() < 3)
    return;
  // The WCS object holds its origin in its reals and refers to a separate matrix object for the
  // axes. If that matrix is not found, the identity rows stay.
  std::copy(it->second->geom.reals.begin(), it->second->geom.reals.begin() + 3, origin);
  if (const double* m = nxk_matrix_of(p, it->second->geom.refs[0])) std::copy(m, m + 9, rows);
}

// A count expression's value: a whole number of at least 1.
bool whole_count(double v) { return v >= 1 && v <= 1e6 && std::floor(v) == v; }

// The features of a list, all of part p: 0 with their pids and the first one's body (0 when
// none has one), or a status.
int feature_items(nxk_part* p, nx_list_p list, std::vector<int>* pids, int* body_pid) {
  *body_pid = 0;
  // The handle is looked up in the registry before its items are read. An empty list is refused,
  // so on success there is at least one pid.
  auto& lists = nxk_state().lists;
  if (!list || !lists.count(list) || list->items.empty()) return NXK_ERR_INVALID_ARG;
  for (tag_t t : list->items) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    if (op != p || o->type != UF_feature_type || o->geom.kind != "FEATURE")
      return NXK_ERR_WRONG_TYPE;
    pids->push_back(o->pid);
    // ints[1] counts the objects a feature made, and these come first in refs. A feature without
    // objects is still accepted; it just offers no body, and the search goes on with the next one.
    if (!*body_pid && o->geom.ints[1] > 0 && !o->geom.refs.empty()) {
      auto it = p->objects.find(o->geom.refs[0]);
      if (it != p->objects.end() && nxk_is_solid(*it->second)) *body_pid = it->first;
    }
  }
  return 0;
}

// A text of a fixed-size field (not always ended by a nul).
std::string field(const char* f) { return std::string(f, strnlen(f, NXK_TEXT_BUFSIZE)); }

}  // namespace

// ---- trim and patch ----

int UF_MODL_trim_body(tag_t body, tag_t tool, int direction, tag_t* feature) {
  *feature = 0;
  // Cuts by subtracting a large block that covers the unwanted side of the plane. All kernel work
  // is done on a copy, and the body's object switches to the result only when that has succeeded,
  // so a refused trim leaves the body unchanged.
  nxk_call c("UF_MODL_trim_body", body);
  c.tag(body).tag(tool).num(direction);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_object *b = nullptr, *t = nullptr;
  if (int s = solid_of(p, body, &b)) return c.done(s);
  if (direction != 0 && direction != 1) return c.done(NXK_ERR_INVALID_ARG);
  double q[3], n[3];
  if (int s = plane_of(p, tool, q, n, &t)) return c.done(s);
  if (t == b) return c.done(NXK_ERR_INVALID_ARG);
  // Flag 0 cuts away the side the normal points to, 1 the other.
  const double m = nxk_part_metres(p), sense = direction == 0 ? 1 : -1;
  // w points to the side that is cut away. The recorded feature keeps the plane's own normal n
  // together with the flag.
  const double w[3] = {n[0] * sense, n[1] * sense, n[2] * sense};
  double box[6];
  int err = 0;
  ENBXEN(&b->ps_body, box, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  double centre[3], qm[3];
  for (int i = 0; i < 3; ++i) {
    // The kernel's box is in metres, so the plane's point is converted before the two are
    // compared.
    centre[i] = (box[i] + box[i + 3]) / 2;
    qm[i] = q[i] * m;
  }
  const double diag = std::hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  const double off[3] = {centre[0] - qm[0], centre[1] - qm[1], centre[2] - qm[2]};
  // `along` is the signed distance from the plane to the box centre, and c0 is that centre dropped
  // onto the plane. For a centre at the origin and the plane z = 0.03 with normal +z, along is
  // -0.03 and c0 is (0, 0, 0.03).
  const double along = dot(off, n);
  const double c0[3] = {centre[0] - along * n[0], centre[1] - along * n[1], centre[2] - along * n[2]};
  int block = 0;
  // No point of the body is farther from c0 than half the diagonal plus |along|, so this reach
  // covers the whole body with room to spare.
  if (half_space(c0, w, diag + std::fabs(along), &block)) return c.done(NXK_ERR_INVALID_ARG);
  // The plane misses the body (or only touches it): nothing to cut.
  const int code = nxk_clash_code(b->ps_body, block);
  // Only a shared volume gives something to cut. Any other non-zero code reports the tool as
  // outside, while 0 is treated as a failed check.
  if (code != NXK_CLASH_VOLUME) {
    nxk_delete_body(block);
    return c.done(code ? NXK_TOOL_OUTSIDE : NXK_ERR_INVALID_ARG);
  }
  int copy = 0;
  COPYEN(&b->ps_body, &copy, &err);
  if (err) {
    nxk_delete_body(block);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  int tools = 0, list = 0, count = 0;
  const int type = PSK_LIST_TAG, first = 1, one = 1;
  // SUBBYS takes its tools as a kernel list, so the single block is put at position 1 of a new
  // one.
  CRLIST(&type, &tools, &err);
  if (!err) PTTGLI(&tools, &first, &one, &block, &err);
  if (!err) SUBBYS(&copy, &tools, &list, &count, &err);
  // The tool list is finished with whether or not the subtraction worked.
  nxk_kernel_delete({tools});
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  // One cut can leave several separate bodies, for example when the plane takes away the bridge
  // between two legs.
  const std::vector<int> pieces = nxk_list_items(list);
  nxk_kernel_delete({list});
  // Every part of the body on the side cut away: the body stays as it was.
  if (pieces.empty()) return c.done(NXK_TOOL_OUTSIDE);
  // The old kernel tag is saved first because rebinding overwrites it. The existing object takes
  // the first piece, so the caller's body tag stays valid.
  const int old = b->ps_body;
  nxk_rebind_body(p, b, pieces[0]);
  nxk_delete_body(old);
  std::vector<int> objects = {b->pid};
  // Further pieces get new objects and are listed after the trimmed body, so the feature's first
  // object is still the body that was passed in.
  for (size_t i = 1; i < pieces.size(); ++i) objects.push_back(add_body_like(p, pieces[i], *b)->pid);
  *feature = nxk_add_feature(p, NXK_FEATURE_TRIM_BODY, objects, {t->pid},
                             {double(direction), q[0], q[1], q[2], n[0], n[1], n[2]})
                 ->tag;
  c.tag(*feature);
  return c.done(0);
}

int UF_MODL_patch_body(tag_t body, tag_t tool, int reverse, tag_t* feature) {
  *feature = 0;
  // Checks and records the patch without changing either kernel body. The target must be a solid;
  // the tool may be any body object of the same part.
  nxk_call c("UF_MODL_patch_body", body);
  c.tag(body).tag(tool).num(reverse);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_object *b = nullptr, *t = nullptr;
  nxk_part* tp = nullptr;
  if (int s = solid_of(p, body, &b)) return c.done(s);
  if (int s = nxk_body_arg(tool, &t, &tp)) return c.done(s);
  if (tp != p || t == b || (reverse != 0 && reverse != 1)) return c.done(NXK_ERR_INVALID_ARG);
  double bb[6], tb[6];
  int err = 0;
  ENBXEN(&b->ps_body, bb, &err);
  if (!err) ENBXEN(&t->ps_body, tb, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  // The bodies are apart if their boxes are apart on any one axis. With the body spanning 0 to 0.1
  // in x, a tool from 0.2 to 0.3 is outside, while one starting at exactly 0.1 passes.
  for (int i = 0; i < 3; ++i)
    if (tb[i] > bb[i + 3] || tb[i + 3] < bb[i]) return c.done(NXK_TOOL_OUTSIDE);
  *feature = nxk_add_feature(p, NXK_FEATURE_PATCH_BODY, {b->pid}, {t->pid}, {double(reverse)})->tag;
  c.tag(*feature);
  return c.done(0);
}

// ---- edge blends ----

int UF_MODL_create_edge_blend(const nx_edge_blend_data* data, tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_edge_blend");
  if (data) {
    c.arg(field(data->default_radius)).num(data->n_edges);
    // The arguments are recorded before they are checked, so the loop guards against a null array
    // and stops after 1000 edges.
    for (int i = 0; i < data->n_edges && data->edges && i < 1000; ++i) c.tag(data->edges[i].edge);
  }
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!data || (data->cliff_edge != 0 && data->cliff_edge != 1) || data->n_edges < 1 ||
      !data->edges || !std::isfinite(data->value))
    return c.done(NXK_ERR_INVALID_ARG);
  // Every edge of one solid; radius points in order along it.
  int body_pid = 0;
  // body_pid is shared between calls: at 0 the first edge sets it, and every later edge must
  // belong to the same body.
  auto edge_pid = [&](tag_t t, int* pid) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_topo_arg(t, UF_solid_edge_subtype, &o, &op)) return s;
    if (op != p || (body_pid && o->body_pid != body_pid)) return NXK_ERR_WRONG_TYPE;
    body_pid = o->body_pid;
    *pid = o->pid;
    return 0;
  };
  // The first pass only checks and collects pids. No expression is made until all edges have
  // passed, so these early returns have nothing to undo.
  std::vector<std::vector<int>> edge_pids(static_cast<size_t>(data->n_edges));
  for (int i = 0; i < data->n_edges; ++i) {
    const nx_blend_edge& e = data->edges[i];
    int pid = 0;
    if (int s = edge_pid(e.edge, &pid)) return c.done(s);
    edge_pids[static_cast<size_t>(i)].push_back(pid);
    // A second edge is optional and joins the same group, which then has two edge inputs.
    if (e.edge2) {
      if (int s = edge_pid(e.edge2, &pid)) return c.done(s);
      edge_pids[static_cast<size_t>(i)].push_back(pid);
    }
    if (e.n_points < 0 || (e.n_points > 0 && !e.points)) return c.done(NXK_ERR_INVALID_ARG);
    // The comparison is negated so that a NaN position is refused too. Every point also needs a
    // radius text.
    for (int k = 0; k < e.n_points; ++k)
      if (!(e.points[k].position >= 0 && e.points[k].position <= 1) ||
          field(e.points[k].radius).empty())
        return c.done(NXK_ERR_INVALID_ARG);
  }
  auto bo = p->objects.find(body_pid);
  if (bo == p->objects.end() || !nxk_is_solid(*bo->second)) return c.done(NXK_ERR_WRONG_TYPE);
  if (field(data->default_radius).empty()) return c.done(NXK_ERR_INVALID_ARG);
  // From here on each failure must leave through exps.undo, so that expressions already made do
  // not stay in the part.
  nxk_exp_batch exps{p, {}, {}};
  if (int s = exps.add(field(data->default_radius))) return c.done(exps.undo(s));
  // A header of eight values, with the edge count at index 7. blend_groups reads the same layout,
  // so the two must change together.
  std::vector<double> reals = {double(data->cliff_edge), double(data->option_a),
                               double(data->option_b), data->value, double(data->option_c),
                               double(data->option_d), double(data->option_e),
                               double(data->n_edges)};
  // The default radius is the first input and belongs to no edge; the saving code steps over it
  // before the groups begin.
  std::vector<int> inputs = {exps.made[0]->pid};
  for (int i = 0; i < data->n_edges; ++i) {
    const nx_blend_edge& e = data->edges[i];
    const std::string t1 = field(e.text1), t2 = field(e.text2);
    // Each edge adds four settings (point count, second edge, first text, second text) and then
    // its positions. With a second edge, no texts and points at 0 and 1, that is {2, 1, 0, 0, 0,
    // 1}.
    reals.insert(reals.end(), {double(e.n_points), e.edge2 ? 1.0 : 0.0, t1.empty() ? 0.0 : 1.0,
                               t2.empty() ? 0.0 : 1.0});
    for (int k = 0; k < e.n_points; ++k) reals.push_back(e.points[k].position);
    // The inputs of a group follow a fixed order: edges, texts, radii. nxk_body_feature_saved cuts
    // groups out by position, so the order must hold.
    for (int pid : edge_pids[static_cast<size_t>(i)]) inputs.push_back(pid);
    for (const std::string* t : {&t1, &t2}) {
      // An empty text makes no expression and no input; its 0 among the settings says so.
      if (t->empty()) continue;
      if (int s = exps.add(*t)) return c.done(exps.undo(s));
      inputs.push_back(exps.made.back()->pid);
    }
    for (int k = 0; k < e.n_points; ++k) {
      if (int s = exps.add(field(e.points[k].radius))) return c.done(exps.undo(s));
      inputs.push_back(exps.made.back()->pid);
    }
  }
  *feature = nxk_add_feature(p, NXK_FEATURE_EDGE_BLEND, {body_pid}, inputs, reals)->tag;
  c.tag(*feature);
  return c.done(0);
}

// ---- mirror and scale ----

int UF_MODL_create_mirror_body(tag_t body, tag_t plane, tag_t* feature) {
  *feature = 0;
  // Works on a copy, so the source body stays and is recorded as an input beside the plane. The
  // new body is the feature's object.
  nxk_call c("UF_MODL_create_mirror_body", body);
  c.tag(body).tag(plane);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_object *b = nullptr, *pl = nullptr;
  if (int s = solid_of(p, body, &b)) return c.done(s);
  double q[3], n[3];
  if (int s = plane_of(p, plane, q, n, &pl)) return c.done(s);
  // x -> x - 2 ((x - q).n) n, in metres.
  const double m = nxk_part_metres(p), qn = dot(q, n) * m;
  // Rows of four, with the shift in the last column. For the plane z = 5 with normal +z and m =
  // 0.001, qn is 0.005, tf[10] is -1 and tf[11] is 0.01, so z = 0 lands at 0.01 m, which is 10
  // part units.
  double tf[16] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) tf[4 * i + j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
    tf[4 * i + 3] = 2 * qn * n[i];
  }
  tf[15] = 1;
  int copy = 0, t = 0, err = 0;
  COPYEN(&b->ps_body, &copy, &err);
  if (!err) CRETFM(tf, &t, &err);
  if (!err) APPTRA(&copy, &t, &err);
  // The copy has already been moved, so the transform is dropped on success and failure alike.
  nxk_kernel_delete({t});
  if (err) {
    if (copy > 0) nxk_delete_body(copy);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_object* made = add_body_like(p, copy, *b);
  *feature = nxk_add_feature(p, NXK_FEATURE_MIRROR_BODY, {made->pid}, {b->pid, pl->pid},
                             {q[0], q[1], q[2], n[0], n[1], n[2]})
                 ->tag;
  c.tag(*feature);
  return c.done(0);
}

int UF_MODL_create_uniform_scale(tag_t body, int type, const char* scale, tag_t* feature) {
  *feature = 0;
  // Scales the kernel body in place, so unlike the mirror it makes no copy and the body keeps its
  // tags. The factor is kept as an expression.
  nxk_call c("UF_MODL_create_uniform_scale", body);
  c.tag(body).num(type).arg(scale ? scale : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_object* b = nullptr;
  if (int s = solid_of(p, body, &b)) return c.done(s);
  if (type != NXK_SCALE_ABOUT_WCS || !scale) return c.done(NXK_ERR_INVALID_ARG);
  nxk_exp_batch exps{p, {}, {}};
  if (int s = exps.add(scale)) return c.done(exps.undo(s));
  const double factor = exps.values[0];
  // Refuses zero, negative, NaN and infinite factors. The expression exists by now, so it is
  // undone with the call.
  if (!(factor > 0) || !std::isfinite(factor)) return c.done(exps.undo(NXK_ERR_INVALID_ARG));
  // Only the origin is used: a uniform scale comes out the same whatever way the axes point.
  double origin[3], rows[9];
  wcs_of(*p, origin, rows);
  const double m = nxk_part_metres(p);
  // The centre goes to the kernel in metres but is recorded below in part units.
  const double centre[3] = {origin[0] * m, origin[1] * m, origin[2] * m};
  int t = 0, err = 0;
  CREQSC(centre, &factor, &t, &err);
  if (!err) APPTRA(&b->ps_body, &t, &err);
  nxk_kernel_delete({t});
  if (err) return c.done(exps.undo(NXK_ERR_INVALID_ARG));
  p->modified = 1;
  *feature = nxk_add_feature(p, NXK_FEATURE_UNIFORM_SCALE, {b->pid}, {exps.made[0]->pid},
                             {double(type), origin[0], origin[1], origin[2]})
                 ->tag;
  c.tag(*feature);
  return c.done(0);
}

// ---- instance sets ----

int UF_MODL_create_circular_iset(int method, const double origin[3], const double direction[3],
                                 const char* number, const char* angle, nx_list_p features,
                                 tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_circular_iset");
  // Both vectors are read here, ahead of every check, so callers must not pass null for either.
  c.num(method).num(origin[0]).num(origin[1]).num(origin[2]);
  c.num(direction[0]).num(direction[1]).num(direction[2]);
  c.arg(number ? number : "(null)").arg(angle ? angle : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  double dir[3];
  // Method 0 is the only one taken. The direction must have a length; its unit form is what gets
  // recorded.
  if (method != 0 || !number || !angle || !unit(direction, dir)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> pids;
  int body_pid = 0;
  if (int s = feature_items(p, features, &pids, &body_pid)) return c.done(s);
  nxk_exp_batch exps{p, {}, {}};
  // The order fixes the meaning of the values: 0 is the number, 1 the angle. The number has to be
  // checked, while the angle only has to evaluate.
  for (const char* t : {number, angle})
    if (int s = exps.add(t)) return c.done(exps.undo(s));
  // The limit covers all instances together, so 50 positions of 4 features count as 200. The
  // product is taken in doubles, which keeps large counts from overflowing.
  if (!whole_count(exps.values[0]) || exps.values[0] * double(pids.size()) > NXK_MAX_INSTANCES)
    return c.done(exps.undo(NXK_ERR_INVALID_ARG));
  // The two expressions come before the features; the validator relies on at least these two being
  // there.
  std::vector<int> inputs = {exps.made[0]->pid, exps.made[1]->pid};
  inputs.insert(inputs.end(), pids.begin(), pids.end());
  std::vector<int> objects;
  // A set of features without a body is allowed and is recorded with no objects.
  if (body_pid) objects.push_back(body_pid);
  nxk_object* set = nxk_add_feature(p, NXK_FEATURE_CIRCULAR_ISET, objects, inputs,
                                    {double(method), origin[0], origin[1], origin[2], dir[0], dir[1], dir[2]});
  nxk_add_instances(p, *set, pids, static_cast<int>(exps.values[0]));
  *feature = set->tag;
  c.tag(*feature);
  return c.done(0);
}

int UF_MODL_create_linear_iset(int method, const char* number_x, const char* distance_x,
                               const char* number_y, const char* distance_y, nx_list_p features,
                               tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_linear_iset");
  c.num(method);
  // All four texts are recorded before the null test, with a placeholder for the missing ones.
  for (const char* t : {number_x, distance_x, number_y, distance_y}) c.arg(t ? t : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (method != 0 || !number_x || !distance_x || !number_y || !distance_y)
    return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> pids;
  int body_pid = 0;
  if (int s = feature_items(p, features, &pids, &body_pid)) return c.done(s);
  nxk_exp_batch exps{p, {}, {}};
  // Number and distance alternate, so the counts are values 0 and 2 and the distances 1 and 3.
  for (const char* t : {number_x, distance_x, number_y, distance_y})
    if (int s = exps.add(t)) return c.done(exps.undo(s));
  // Each count is checked on its own first. Then 3 by 2 positions of 4 features make 24, which is
  // held against the shared limit.
  if (!whole_count(exps.values[0]) || !whole_count(exps.values[2]) ||
      exps.values[0] * exps.values[2] * double(pids.size()) > NXK_MAX_INSTANCES)
    return c.done(exps.undo(NXK_ERR_INVALID_ARG));
  std::vector<int> inputs;
  for (const nxk_object* e : exps.made) inputs.push_back(e->pid);
  inputs.insert(inputs.end(), pids.begin(), pids.end());
  std::vector<int> objects;
  if (body_pid) objects.push_back(body_pid);
  // The WCS as it is now is stored with the set, so moving it later does not alter the record.
  // Method, origin and nine matrix values make the 13 reals the validator expects.
  double origin[3], rows[9];
  wcs_of(*p, origin, rows);
  std::vector<double> reals = {double(method), origin[0], origin[1], origin[2]};
  reals.insert(reals.end(), rows, rows + 9);
  nxk_object* set = nxk_add_feature(p, NXK_FEATURE_LINEAR_ISET, objects, inputs, reals);
  nxk_add_instances(p, *set, pids, static_cast<int>(exps.values[0] * exps.values[2]));
  *feature = set->tag;
  c.tag(*feature);
  return c.done(0);
}

// ---- sweeps ----

namespace {

// The guide: lines of part p lying along one straight line. 0 with the span from the end
// its first line starts at to the farthest end the other way (part units); 990003 for a
// guide that is not straight, 990002 for objects that are not curves.
int straight_guide(nxk_part* p, const std::vector<tag_t>& guides, double span[3], std::vector<int>* pids) {
  // The first line sets the start `a` and the unit direction `d`. Every end point of every line is
  // then measured along that direction.
  if (guides.empty()) return NXK_ERR_INVALID_ARG;
  double a[3] = {0, 0, 0}, d[3] = {0, 0, 0};
  double lo = 0, hi = 0;
  for (size_t i = 0; i < guides.size(); ++i) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(guides[i], &o, &op)) return s;
    if (op != p || !nxk_is_curve(*o)) return NXK_ERR_WRONG_TYPE;
    // Curves other than lines are refused here, even when they happen to be straight.
    if (o->type != UF_line_type || o->geom.reals.size() != 6) return NXK_ERR_NOT_AVAILABLE;
    const double* e = o->geom.reals.data();
    if (i == 0) {
      std::copy(e, e + 3, a);
      const double v[3] = {e[3] - e[0], e[4] - e[1], e[5] - e[2]};
      if (!unit(v, d)) return NXK_ERR_INVALID_ARG;
    }
    for (const double* q : {e, e + 3}) {
      const double r[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
      const double t = dot(r, d);
      // What remains after taking away the part along d is the distance from the line. The
      // tolerance grows with t: 1e-6 near the start, but 0.001 at t = 1000, where rounding is
      // larger.
      const double off = std::hypot(r[0] - t * d[0], r[1] - t * d[1], r[2] - t * d[2]);
      if (off > 1e-6 * std::max(1.0, std::fabs(t))) return NXK_ERR_NOT_AVAILABLE;
      // lo and hi start at 0, the first line's own start. A first line from x = 0 to 10 and a
      // second from -5 to 0 give lo = -5 and hi = 10.
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    pids->push_back(o->pid);
  }
  // Only direction and length survive: the example above gives (15, 0, 0), pointing the way the
  // first line runs.
  for (int i = 0; i < 3; ++i) span[i] = d[i] * (hi - lo);
  return 0;
}

// The tags of a string list's strings.
bool string_tags(const nx_string_list* s, std::vector<tag_t>* out) {
  // The ids of all strings lie one after another, so counts of 2 and 3 mean five tags in a row.
  // Each count is checked before it is added, and `out` is filled only when all are good.
  if (!s || s->num < 1 || !s->counts || !s->ids) return false;
  size_t n = 0;
  for (int i = 0; i < s->num; ++i) {
    if (s->counts[i] < 1 || s->counts[i] > 100000) return false;
    n += static_cast<size_t>(s->counts[i]);
  }
  out->assign(s->ids, s->ids + n);
  return true;
}

// The body of a sweep: the section moved along the guide's span.
int sweep_body(nxk_part* p, const std::vector<tag_t>& section, const std::vector<tag_t>& guide,
               nxk_object** body, std::vector<int>* section_pids, std::vector<int>* guide_pids) {
  // The guide is checked before any kernel body is made, so a bad guide costs nothing to refuse.
  double span[3];
  if (int s = straight_guide(p, guide, span, guide_pids)) return s;
  const double m = nxk_part_metres(p);
  // The span comes in part units, and the kernel sweep wants metres.
  const double v[3] = {span[0] * m, span[1] * m, span[2] * m};
  int ps = 0;
  if (int s = nxk_profile_sweep(p, section, v, &ps, section_pids)) return s;
  *body = nxk_add_body(p, ps);
  return 0;
}

}  // namespace

int UF_MODL_create_sweep(const nx_string_list* guide, const nx_string_list* section,
                         const nx_string_list* spine, const nx_sweep_method* orientation,
                         const nx_sweep_method* scaling, const int* alignment,
                         const int* interpolation, const int* body_type, int sign,
                         const double tolerances[3], tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_sweep");
  std::vector<tag_t> guides, sections;
  // If the guide is refused, the section is not read at all. The outcome is kept and reported only
  // after the work part check, so that status comes first.
  const bool lists = string_tags(guide, &guides) && string_tags(section, &sections);
  for (tag_t t : guides) c.tag(t);
  for (tag_t t : sections) c.tag(t);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!lists || !orientation || !scaling || !alignment || !interpolation || !body_type ||
      !tolerances)
    return c.done(NXK_ERR_INVALID_ARG);
  // All three tolerances must be finite and above zero; the negated comparison also catches NaN.
  // They are only recorded and do not affect the sweep.
  for (int i = 0; i < 3; ++i)
    if (!(tolerances[i] > 0) || !std::isfinite(tolerances[i])) return c.done(NXK_ERR_INVALID_ARG);
  // Taken only as callers pass them: no spine, a fixed orientation, scale 1, no sign.
  double dir[3];
  if ((spine && spine->num != 0) || orientation->method != NXK_SWEEP_ORIENT_FIXED ||
      scaling->method != NXK_SWEEP_SCALE_CONSTANT || scaling->values[0] != 1.0 ||
      *alignment != 1 || *interpolation != 2 || *body_type != 1 || sign != UF_NULLSIGN)
    return c.done(NXK_ERR_NOT_AVAILABLE);
  // The orientation vector is recorded in unit form but does not steer the sweep, which follows
  // the guide alone.
  if (!unit(orientation->values, dir)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* body = nullptr;
  std::vector<int> section_pids, guide_pids;
  if (int s = sweep_body(p, sections, guides, &body, &section_pids, &guide_pids)) return c.done(s);
  // Section curves first and guides last. Together with the guide count in reals[0], this is how
  // the saving code finds where the guides begin.
  std::vector<int> inputs = section_pids;
  inputs.insert(inputs.end(), guide_pids.begin(), guide_pids.end());
  const std::vector<double> reals = {double(guide_pids.size()), double(*alignment),
                                     double(*interpolation), double(*body_type),
                                     double(orientation->method), dir[0], dir[1], dir[2],
                                     double(scaling->method), scaling->values[0],
                                     tolerances[0], tolerances[1], tolerances[2]};
  *feature = nxk_add_feature(p, NXK_FEATURE_SWEEP, {body->pid}, inputs, reals)->tag;
  c.tag(*feature);
  return c.done(0);
}

int UF_MODL_create_extrusion_path1(nx_list_p objects, nx_list_p guides, const void* trim,
                                   char* const limits[2], const double region_point[3],
                                   int solid_body, int sign, nx_list_p* features) {
  (void)region_point;
  *features = nullptr;
  nxk_call c("UF_MODL_create_extrusion_path1");
  for (int i = 0; i < 2; ++i) c.arg(limits && limits[i] ? limits[i] : "(null)");
  c.num(solid_body).num(sign);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  // Only an untrimmed solid without a sign is supported; other requests are turned down before the
  // lists are looked at.
  if (trim || solid_body != 1 || sign != UF_NULLSIGN) return c.done(NXK_ERR_NOT_AVAILABLE);
  auto& lists = nxk_state().lists;
  if (!objects || !lists.count(objects) || !guides || !lists.count(guides) || !limits ||
      !limits[0] || !limits[1])
    return c.done(NXK_ERR_INVALID_ARG);
  // The limits become expressions before the body is made, so a failing sweep has to undo them.
  nxk_exp_batch exps{p, {}, {}};
  for (int i = 0; i < 2; ++i)
    if (int s = exps.add(limits[i])) return c.done(exps.undo(s));
  nxk_object* body = nullptr;
  std::vector<int> section_pids, guide_pids;
  if (int s = sweep_body(p, objects->items, guides->items, &body, &section_pids, &guide_pids))
    return c.done(exps.undo(s));
  // The two limit expressions lead the inputs. The validator and the saving code count them as the
  // two fixed inputs of this kind.
  std::vector<int> inputs = {exps.made[0]->pid, exps.made[1]->pid};
  inputs.insert(inputs.end(), section_pids.begin(), section_pids.end());
  inputs.insert(inputs.end(), guide_pids.begin(), guide_pids.end());
  const tag_t f = nxk_add_feature(p, NXK_FEATURE_SWEEP_ALONG_GUIDE, {body->pid}, inputs,
                                  {double(guide_pids.size())})
                      ->tag;
  // The caller gets a list even though there is just one feature; the registry owns it.
  auto l = std::make_unique<nx_list>();
  l->items.push_back(f);
  *features = l.get();
  lists[l.get()] = std::move(l);
  c.tag(f);
  return c.done(0);
}

// ---- kinds, checks and saving ----

const char* nxk_body_feature_word(int kind) {
  // Null means that this function has no word for the kind, as for a split body, and not that the
  // kind is invalid.
  switch (kind) {
    case NXK_FEATURE_TRIM_BODY: return "TRIM_BODY";
    case NXK_FEATURE_PATCH_BODY: return "PATCH";
    case NXK_FEATURE_EDGE_BLEND: return "BLEND";
    case NXK_FEATURE_MIRROR_BODY: return "MIRROR";
    case NXK_FEATURE_UNIFORM_SCALE: return "SCALE";
    case NXK_FEATURE_CIRCULAR_ISET: return "CIRCULAR_ISET";
    case NXK_FEATURE_LINEAR_ISET: return "LINEAR_ISET";
    case NXK_FEATURE_SWEEP: return "SWEEP";
    case NXK_FEATURE_SWEEP_ALONG_GUIDE: return "SWEEP_ALONG_GUIDE";
    default: return nullptr;
  }
}

// True for kinds that make or change kernel geometry. Patches, edge blends and instance sets are
// left out because here they are only recorded.
bool nxk_feature_makes_shape(int kind) {
  return kind == NXK_FEATURE_TRIM_BODY || kind == NXK_FEATURE_MIRROR_BODY ||
         kind == NXK_FEATURE_UNIFORM_SCALE || kind == NXK_FEATURE_SWEEP ||
         kind == NXK_FEATURE_SWEEP_ALONG_GUIDE || kind == NXK_FEATURE_EXTRACT_FACE ||
         kind == NXK_FEATURE_SPLIT_BODY || kind == NXK_FEATURE_PROMOTION ||
         kind == NXK_FEATURE_EXTRACT_BODY;
}

namespace {

// The settings are stored as doubles, and flags are written as exactly 0 or 1, so an exact
// comparison is right.
bool flag(double v) { return v == 0 || v == 1; }
// A whole number from 0 to limit. NaN fails the comparisons, so a value that passes can be
// converted to size_t.
bool count(double v, size_t limit) { return v >= 0 && v <= double(limit) && std::floor(v) == v; }

// An edge blend's groups: for each edge the number of its inputs, from the settings; false
// when the settings do not hold together.
bool blend_groups(const std::vector<double>& r, std::vector<size_t>* sizes, std::vector<size_t>* at) {
  // The edge count is held to the number of reals, so a damaged value cannot make the loop run
  // away.
  if (r.size() < 8 || !flag(r[0]) || !count(r[7], r.size())) return false;
  size_t i = 8;
  for (int e = 0; e < static_cast<int>(r[7]); ++e) {
    // Checks that a group's four settings are there before reading them; the point count is read
    // next and checked against what is left.
    if (i + 4 > r.size() || !count(r[i], r.size()) || !flag(r[i + 1]) || !flag(r[i + 2]) ||
        !flag(r[i + 3]))
      return false;
    const size_t k = static_cast<size_t>(r[i]);
    if (i + 4 + k > r.size()) return false;
    for (size_t j = 0; j < k; ++j)
      if (!(r[i + 4 + j] >= 0 && r[i + 4 + j] <= 1)) return false;
    // The inputs of one group: its edge, an optional second edge, up to two texts and one radius
    // per point. For settings {2, 1, 0, 0, ...} that is 1 + 1 + 0 + 0 + 2 = 4.
    sizes->push_back(1 + size_t(r[i + 1]) + size_t(r[i + 2]) + size_t(r[i + 3]) + k);
    at->push_back(i);
    i += 4 + k;
  }
  // The groups must use up the reals exactly. One edge with two points needs 8 + 4 + 2 = 14, and a
  // fifteenth value makes the whole record invalid.
  return i == r.size();
}

}  // namespace

// Returns 1 for a record that holds together, or 0 with the reason in *why. Kinds without a case
// here are passed on to nxk_set_feature_valid.
int nxk_body_feature_valid(const nxk_geom& g, std::string* why) {
  const int kind = g.ints[0];
  // refs lists the objects first and the inputs after them. ints[1] must lie between 0 and
  // refs.size() on entry, since the unsigned subtraction would wrap round otherwise.
  const size_t inputs = g.refs.size() - static_cast<size_t>(g.ints[1]);
  const std::vector<double>& r = g.reals;
  auto bad = [&](const char* w) {
    *why = w;
    return 0;
  };
  if (!nxk_feature_word(kind)) return bad("a FEATURE's kind is not known");
  switch (kind) {
    case NXK_FEATURE_TRIM_BODY:
      // Seven reals are the flag, the point and the normal. The tool may be absent, so a record
      // without inputs is still valid.
      if (r.size() != 7 || !flag(r[0]) || inputs > 1) return bad("a TRIM_BODY holds a flag, a plane and at most its tool");
      break;
    case NXK_FEATURE_SPLIT_BODY:
      if (r.size() != 6 || g.ints[1] < 1 || inputs > 1) return bad("a SPLIT_BODY holds a plane, its pieces and at most its tool");
      break;
    case NXK_FEATURE_PROMOTION:
      if (r.size() != 12 || g.ints[1] != 1 || inputs != 0) return bad("a PROMOTION holds its map and one body");
      break;
    case NXK_FEATURE_MASTER_CUT:
      // The number is optional: with no reals the kind passes, but a number that is present must
      // be a valid one. The kind has no objects of its own.
      if ((r.size() > 1 || (r.size() == 1 && !nxk_section_cut_number_ok(r[0]))) || g.ints[1] != 0 ||
          inputs < 1)
        return bad("a MASTER_CUT holds its view, its targets and at most its number");
      break;
    case NXK_FEATURE_SECTION_CUT:
      if (r.size() != 1 || !nxk_section_cut_number_ok(r[0]) || g.ints[1] != 0 || inputs != 1)
        return bad("a CUT holds its number and its view");
      break;
    case NXK_FEATURE_HOLE_PACKAGE:
      if (!nxk_hole_package_valid(g)) return bad("a HOLE_PACKAGE holds its type, depth limit, thread size and depths");
      break;
    case NXK_FEATURE_COPY_BODY_CUT:
      if (r.size() != 1 || !nxk_section_cut_number_ok(r[0]) || g.ints[1] != 1 || inputs != 0)
        return bad("a COPY_BODY_CUT holds its number and one body");
      break;
    case NXK_FEATURE_PATCH_BODY:
      // Body and tool are both upper limits, so a record that has lost either of them still
      // passes.
      if (r.size() != 1 || !flag(r[0]) || g.ints[1] > 1 || inputs > 1) return bad("a PATCH holds its flag, its body and tool");
      break;
    case NXK_FEATURE_MIRROR_BODY:
      if (r.size() != 6 || g.ints[1] > 1) return bad("a MIRROR_BODY holds a plane and one body");
      break;
    case NXK_FEATURE_UNIFORM_SCALE:
      // The scale expression is required, while the body may be missing.
      if (r.size() != 4 || r[0] != NXK_SCALE_ABOUT_WCS || g.ints[1] > 1 || inputs != 1)
        return bad("a SCALE holds its type, centre, body and expression");
      break;
    case NXK_FEATURE_CIRCULAR_ISET:
      // The seven reals are method, origin and direction. Two inputs are the expressions; the
      // features after them may be any number, even none.
      if (r.size() != 7 || r[0] != 0 || inputs < 2) return bad("a CIRCULAR_ISET holds its method, axis and two expressions");
      break;
    case NXK_FEATURE_LINEAR_ISET:
      // 13 is the method, three for the origin and nine for the axes.
      if (r.size() != 13 || r[0] != 0 || inputs < 4) return bad("a LINEAR_ISET holds its method, the WCS and four expressions");
      break;
    case NXK_FEATURE_EDGE_BLEND: {
      std::vector<size_t> sizes, at;
      if (!blend_groups(r, &sizes, &at)) return bad("an EDGE_BLEND's settings do not hold together");
      // Starts at 1 for the default radius, which belongs to no group. Two edges with 1 and 4
      // inputs therefore need 6 in all.
      size_t need = 1;
      for (size_t s : sizes) need += s;
      if (inputs != need) return bad("an EDGE_BLEND's inputs do not match its edges");
      break;
    }
    case NXK_FEATURE_SWEEP:
    case NXK_FEATURE_SWEEP_ALONG_GUIDE: {
      // Inputs that are not curves: none for a plain sweep, two limit expressions for a sweep
      // along a guide.
      const size_t fixed = kind == NXK_FEATURE_SWEEP ? 0 : 2;
      // count() holds the guide count to the number of inputs before it is converted and added in
      // the next test.
      if (r.size() != (kind == NXK_FEATURE_SWEEP ? 13u : 1u) || !count(r[0], inputs) ||
          inputs < fixed + static_cast<size_t>(r[0]))
        return bad("a sweep's guide count does not match its inputs");
      break;
    }
    default:
      return nxk_set_feature_valid(g, why);
  }
  return 1;
}

// Gives the form of a feature to be saved, without references to objects that are gone. Returns
// false when the kind needs no rewriting here, and *out is then not filled by this function. The
// settings must already be valid, since they are used below without checks.
bool nxk_body_feature_saved(const nxk_part& p, const nxk_object& f, nxk_geom* out) {
  if (nxk_set_feature_saved(p, f, out)) return true;
  const int kind = f.geom.ints[0];
  if (kind != NXK_FEATURE_EDGE_BLEND && kind != NXK_FEATURE_SWEEP &&
      kind != NXK_FEATURE_SWEEP_ALONG_GUIDE)
    return false;
  auto alive = [&](int pid) {
    auto it = p.objects.find(pid);
    return it != p.objects.end() && it->second->alive;
  };
  const nxk_geom& g = f.geom;
  const size_t objects = static_cast<size_t>(g.ints[1]);
  *out = g;
  out->refs.clear();
  int kept_objects = 0;
  // Dead objects drop out, and ints[1] follows, because the border between objects and inputs in
  // refs depends on it.
  for (size_t i = 0; i < objects; ++i)
    if (alive(g.refs[i])) out->refs.push_back(g.refs[i]), ++kept_objects;
  out->ints = {kind, kept_objects};
  if (kind == NXK_FEATURE_EDGE_BLEND) {
    // An edge that is gone takes its group (its inputs and settings) with it.
    std::vector<size_t> sizes, at;
    // The result is not looked at: sizes and at describe the groups only if the settings are
    // sound.
    blend_groups(g.reals, &sizes, &at);
    out->reals.assign(g.reals.begin(), g.reals.begin() + 8);
    // `ref` walks through the old references in step with the groups. It starts after the objects,
    // and the default radius is copied over without asking whether it is alive.
    size_t ref = objects;
    if (ref < g.refs.size()) out->refs.push_back(g.refs[ref++]);
    int edges = 0;
    for (size_t e = 0; e < sizes.size(); ++e) {
      const size_t i = at[e], k = static_cast<size_t>(g.reals[i]);
      // The edges lead each group, so the first one or two of its inputs decide its fate.
      const size_t n_edges = 1 + static_cast<size_t>(g.reals[i + 1]);
      bool keep = true;
      // Only a dead edge drops the group. A dead text or radius expression stays, since taking out
      // a single input would break the count that blend_groups derives from the settings.
      for (size_t j = 0; j < sizes[e]; ++j)
        if (!alive(g.refs[ref + j]) && j < n_edges) keep = false;
      if (keep) {
        // References and settings are copied as whole blocks, so the two stay matched.
        out->refs.insert(out->refs.end(), g.refs.begin() + long(ref), g.refs.begin() + long(ref + sizes[e]));
        out->reals.insert(out->reals.end(), g.reals.begin() + long(i), g.reals.begin() + long(i + 4 + k));
        ++edges;
      }
      // Moves on for dropped groups as well; otherwise the next group would read the wrong
      // references.
      ref += sizes[e];
    }
    // If the first of two edges is gone, this becomes 1 and the eight header values are followed
    // by one group, which blend_groups accepts again.
    out->reals[7] = edges;
    return true;
  }
  // Sweeps: curves that are gone drop out, the guide count with them.
  const size_t fixed = kind == NXK_FEATURE_SWEEP ? 0 : 2;
  const size_t guides = static_cast<size_t>(g.reals[0]);
  // Guides are the tail of refs. With one body, two section curves and two guides there are five
  // references, and the guides begin at index 3.
  const size_t first_guide = g.refs.size() - guides;
  int kept_guides = 0;
  for (size_t i = objects; i < g.refs.size(); ++i) {
    // The fixed limit expressions are kept even when dead, because the validator counts on both
    // being there.
    if (!alive(g.refs[i]) && i >= objects + fixed) continue;
    out->refs.push_back(g.refs[i]);
    // In the five-reference example, losing the last guide leaves four references and a count of
    // 1, so the tail is still read correctly.
    if (i >= first_guide) ++kept_guides;
  }
  out->reals[0] = kept_guides;
  return true;
}

// ---- shared with body_splits.cpp ----

int nxk_cutting_plane(nxk_part* p, tag_t tool, double point[3], double normal[3],
                      nxk_object** obj) {
  // The plane comes back in part units with a unit normal. For a datum plane feature, obj is the
  // feature itself and not the plane behind it.
  return plane_of(p, tool, point, normal, obj);
}

// On 0 the object is a solid of exactly this part, so its ps_body can be used at once.
int nxk_solid_of_part(nxk_part* p, tag_t tag, nxk_object** o) { return solid_of(p, tag, o); }
