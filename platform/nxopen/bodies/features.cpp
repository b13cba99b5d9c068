// Primitives and booleans: real solids through the kernel stand-in, recorded as features
// whose inputs are the expressions of their lengths.

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <numbers>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {



// Builds solids in the work part through kernel calls (primitives, extrusions, revolutions,
// booleans) and records form features such as holes, slots and blends without reshaping the body.
// A solid-making call finds the work part, turns its length texts into expressions held by an
// nxk_exp_batch, builds a kernel body in metres and passes it to finish_primitive, which applies
// the sign's boolean and adds the feature. A boolean uses up kernel bodies, so rebind and retire
// bring the part's objects back in step with the kernel afterwards. When a step fails after
// expressions were added, the batch is undone so the part keeps no stray expressions.
bool is_solid(const nxk_object& o) {
  if (!o.alive || o.type != UF_solid_type || o.subtype != UF_solid_body_subtype || !o.ps_body)
    return false;
  int type = 0, err = 0;
  ENBYTY(&o.ps_body, &type, &err);
  return !err && type == PSK_BODY_SOLID;
}

// The face and edge objects of a body whose kernel body is gone.
void drop_topology(nxk_part* p, nxk_object* body) {
  // Entries are marked dead and stay in the map, so pids held by features still find an object.
  // Clearing ps_topo also makes the later topology checks reject them.
  for (auto& kv : p->objects) {
    nxk_object& o = *kv.second;
    if (o.alive && o.ps_topo && o.body_pid == body->pid) {
      o.alive = 0;
      o.attrs.clear();
      o.ps_topo = 0;
    }
  }
}

// Gives body object `o` kernel body `ps` in place of its used-up one.
void rebind(nxk_part* p, nxk_object* o, int ps) {
  // The old faces and edges go first, while body_pid still ties them to this object. The old
  // kernel body is not deleted here: the caller must come with it already used up.
  drop_topology(p, o);
  o->ps_body = ps;
  nxk_bind_ps(ps, o);
  p->modified = 1;
}

// A body object whose kernel body the kernel used up.
void retire(nxk_part* p, nxk_object* o) {
  drop_topology(p, o);
  // Zeroing ps_body keeps a tag that the kernel has already freed from being passed to it again.
  // The object itself stays in the map, so its pid can still be read after this call.
  o->ps_body = 0;
  o->alive = 0;
  nxk_tree_changed();
  o->attrs.clear();
  p->modified = 1;
}

// Makes a kernel point from a position in metres, with 0 standing for failure. The caller must
// delete the point or turn it into a body.
int kernel_point(const double xyz[3]) {
  int pt = 0, err = 0;
  CRCAPO(&xyz[0], &xyz[1], &xyz[2], &pt, &err);
  return err ? 0 : pt;
}

// Whether some boundary point of `a` lies inside `b` (so, with no boundaries meeting, a lies
// inside b).
bool inside(int a, int b) {
  double box[6], centre[3], dist = 0, foot[3], uv[2];
  int err = 0, nearest = 0;
  ENBXEN(&a, box, &err);
  if (err) return false;
  // The box holds the three minima and then the three maxima, so 0 and 10 along one axis give a
  // centre of 5. The centre is just a starting place for finding a point on the boundary of `a`.
  for (int i = 0; i < 3; ++i) centre[i] = (box[i] + box[i + 3]) / 2;
  const int option = 0;
  // The centre may lie in a hole or outside the material, so the nearest point on the body is
  // tested in its place. One such point is enough because the caller has already found no boundary
  // clash.
  CLPTEN(centre, &a, &option, &dist, foot, uv, &nearest, &err);
  if (err) return false;
  const int pt = kernel_point(foot);
  int where = 0;
  if (pt) ENCONT(&pt, &b, &where, &err);
  nxk_kernel_delete({pt});
  return !err && where == PSK_CONTAINED_INSIDE;
}

// 1 shared volume, 2 apart, 3 touching; 0 when the kernel cannot tell.
int clash_code(int target, int tool) {
  int n = 0, kinds = 0, clashing = 0, err = 0;
  CLABYS(&target, &tool, &n, &kinds, &clashing, &err);
  if (err) return 0;
  // The kinds must be read out before the next line deletes the list that holds them.
  std::vector<int> k = n > 0 ? nxk_int_items(kinds) : std::vector<int>();
  nxk_kernel_delete({kinds, clashing});
  if (!k.empty()) return k[0] == PSK_CLASH_INTERFERE ? NXK_CLASH_VOLUME : NXK_CLASH_TOUCH;
  // With no clashing boundaries, one body may still sit wholly within the other, for instance a
  // small sphere in a large block. Both directions are tried because either body can be the
  // enclosing one.
  return inside(tool, target) || inside(target, tool) ? NXK_CLASH_VOLUME : NXK_CLASH_NONE;
}

// Runs boolean `op` (NXK_FEATURE_UNITE ...) of body objects target and tool: 0 with the
// result objects (target first) and the feature, or a status with nothing changed.
int boolean(nxk_part* p, int op, nxk_object* target, nxk_object* tool,
            std::vector<nxk_object*>* results, bool record = true) {
  // Checks and the clash test come before any kernel change, which is what lets a refusal leave
  // both bodies as they were. Two objects are then altered: the tool is retired, and the target is
  // either rebound or retired.
  results->clear();
  if (!is_solid(*target) || !is_solid(*tool)) return NXK_ERR_WRONG_TYPE;
  if (target == tool) return NXK_ERR_INVALID_ARG;
  const int code = clash_code(target->ps_body, tool->ps_body);
  // Bodies that merely touch or lie apart give NXK_TOOL_OUTSIDE, even for a unite. A code of 0,
  // where the kernel could not tell, becomes an invalid argument.
  if (code != NXK_CLASH_VOLUME) return code ? NXK_TOOL_OUTSIDE : NXK_ERR_INVALID_ARG;
  // A boolean feature keeps a copy of its tool to give back while it is suppressed.
  int kept = 0;
  // The copy has to be made before the operation, because the kernel uses up the tool. With
  // `record` false no copy is taken, as the caller's own feature covers the boolean.
  if (record) {
    int copy_err = 0;
    COPYEN(&tool->ps_body, &kept, &copy_err);
    if (copy_err) return NXK_ERR_INVALID_ARG;
  }
  int tools = 0, err = 0;
  const int type = PSK_LIST_TAG;
  CRLIST(&type, &tools, &err);
  const int first = 1, one = 1;
  // The kernel takes its tools as a list, so the single tool is put in at position 1; kernel lists
  // count from 1.
  if (!err) PTTGLI(&tools, &first, &one, &tool->ps_body, &err);
  int list = 0, count = 0;
  if (!err) {
    if (op == NXK_FEATURE_UNITE) UNIBYS(&target->ps_body, &tools, &list, &count, &err);
    else if (op == NXK_FEATURE_INTERSECT) INTBYS(&target->ps_body, &tools, &list, &count, &err);
    else SUBBYS(&target->ps_body, &tools, &list, &count, &err);
  }
  nxk_kernel_delete({tools});
  if (err) {
    // A failed operation adds no feature to hold the copy, so it must be deleted here or it would
    // stay behind in the kernel.
    if (kept) nxk_delete_body(kept);
    return NXK_ERR_INVALID_ARG;
  }
  // The resulting body tags are copied out before the list is deleted. Deleting the list does not
  // touch the bodies in it.
  const std::vector<int> bodies = nxk_list_items(list);
  nxk_kernel_delete({list});
  retire(p, tool);
  // Nothing is left when, for example, the tool of a subtract covers the whole target. Both
  // objects are then retired and the call still succeeds, with an empty result.
  if (bodies.empty()) {
    retire(p, target);
  } else {
    // The first piece keeps the target's object, so its tag stays valid for callers. If a cut
    // splits a block in two, bodies[0] goes to the target and bodies[1] gets a new object.
    rebind(p, target, bodies[0]);
    results->push_back(target);
    for (size_t i = 1; i < bodies.size(); ++i) results->push_back(nxk_add_body(p, bodies[i]));
  }
  if (!record) return 0;
  std::vector<int> objects;
  for (const nxk_object* r : *results) objects.push_back(r->pid);
  // The tool's pid is recorded as the input although the object is now dead. The feature takes
  // over the kept copy from here.
  nxk_add_feature(p, op, objects, {tool->pid}, {})->kept_tool = kept;
  return 0;
}

// The part's last solid body other than `except`.
nxk_object* last_solid(nxk_part* p, const nxk_object* except) {
  // The map is ordered by pid, so walking it backwards meets the highest pid first. Dead objects
  // and non-solids are passed over by is_solid.
  for (auto it = p->objects.rbegin(); it != p->objects.rend(); ++it)
    if (it->second.get() != except && is_solid(*it->second)) return it->second.get();
  return nullptr;
}

// Scales a direction to length 1, so {3, 0, 4} with length 5 becomes {0.6, 0, 0.8}. On false, `u`
// is left unset and must not be read.
bool unit(const double d[3], double u[3]) {
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Writing the test as !(n > 0) rejects NaN as well as the zero vector. The second test catches
  // components so large that the length overflows.
  if (!(n > 0) || !std::isfinite(n)) return false;
  for (int i = 0; i < 3; ++i) u[i] = d[i] / n;
  return true;
}

// Finishes a primitive: the body object, the sign's boolean, the feature. On a fault the
// kernel body and the expressions go.
int finish_primitive(nxk_part* p, int sign, int ps_body, int kind, nxk_exp_batch* exps,
                     const std::vector<double>& reals, tag_t* feature,
                     const std::vector<int>& more_inputs = {}) {
  nxk_object* target = nullptr;
  if (sign != UF_NULLSIGN) {
    // The target is chosen before the new body joins the part. Otherwise last_solid could pick the
    // primitive itself as its own target.
    auto act = p->objects.find(p->active_body);
    // The active body wins if it is still a live solid; failing that, the solid with the highest
    // pid is used.
    target = act != p->objects.end() && is_solid(*act->second) ? act->second.get()
                                                                : last_solid(p, nullptr);
    if (!target) {
      // Nothing owns the kernel body yet, so it is deleted directly, and the expressions made for
      // it are undone with it.
      nxk_delete_body(ps_body);
      exps->undo();
      return NXK_ERR_INVALID_ARG;
    }
  }
  nxk_object* body = nxk_add_body(p, ps_body);
  nxk_object* holder = body;
  if (target) {
    // Any sign other than null, positive or negative falls through to intersect, so callers must
    // have passed it through sign_valid first.
    const int op = sign == UF_POSITIVE ? NXK_FEATURE_UNITE
                   : sign == UF_NEGATIVE ? NXK_FEATURE_SUBTRACT : NXK_FEATURE_INTERSECT;
    std::vector<nxk_object*> results;
    // The primitive is the tool; its boolean is part of this feature, not one of its own.
    if (int s = boolean(p, op, target, body, &results, false)) {
      // boolean left the primitive's body untouched on failure, and it now belongs to a part
      // object. Both the kernel body and the object must go, and the tree is told of the change.
      nxk_kill_body(p, body);
      body->alive = 0;
      nxk_tree_changed();
      exps->undo();
      return s;
    }
    // After a boolean the primitive's own object is retired, so the feature must point at the
    // target. An intersect or subtract that leaves nothing gives a feature with no objects.
    holder = results.empty() ? nullptr : results[0];
  }
  std::vector<int> objects;
  if (holder) objects.push_back(holder->pid);
  // Expression pids come first and other inputs follow, so the position of a length among the
  // inputs does not depend on how many curves there are.
  std::vector<int> inputs = exps->pids();
  for (int pid : more_inputs) inputs.push_back(pid);
  nxk_object* made = nxk_add_feature(p, kind, objects, inputs, reals);
  // The sign is stored just when a boolean took place; a null-sign primitive keeps the value its
  // feature was created with.
  if (target) made->feat_sign = sign;
  *feature = made->tag;
  return 0;
}

// A range test suffices because the sign codes run from UF_NULLSIGN up to UF_UNSIGNED.
// finish_primitive relies on it to tell the boolean kinds apart.
int sign_valid(int sign) { return sign >= UF_NULLSIGN && sign <= UF_UNSIGNED; }

// The WCS's rows (identity when the part has none).
void wcs_rows(const nxk_part& p, double rows[9]) {
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Identity is written first, so each early way out below leaves a usable set of axes: no WCS, a
  // dead one, or one without a matrix.
  std::copy(id, id + 9, rows);
  auto it = p.objects.find(p.wcs);
  if (!p.wcs || it == p.objects.end() || !it->second->alive || it->second->geom.refs.empty()) return;
  if (const double* m = nxk_matrix_of(p, it->second->geom.refs[0])) std::copy(m, m + 9, rows);
}

}  // namespace

// Makes a block whose edges run along the WCS axes from the corner. Texts are noted on the call
// before being checked, so a refused call still shows what it was given.
int UF_MODL_create_block1(int sign, const double corner_pt[3], char* const edge_len[3],
                          tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_block1");
  c.num(sign).num(corner_pt[0]).num(corner_pt[1]).num(corner_pt[2]);
  for (int i = 0; i < 3; ++i) c.arg(edge_len && edge_len[i] ? edge_len[i] : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!sign_valid(sign) || !edge_len) return c.done(NXK_ERR_INVALID_ARG);
  // The batch collects the expressions as they are made. From here on each failing way out must
  // undo it, except after finish_primitive, which does so itself.
  nxk_exp_batch exps{p, {}, {}};
  for (int i = 0; i < 3; ++i)
    if (int s = exps.add(edge_len[i])) return exps.undo(), c.done(s);
  // Writing !(v > 0) refuses NaN along with zero and negative lengths, any of which would give a
  // sweep no solid can come from.
  for (double v : exps.values)
    if (!(v > 0)) return exps.undo(), c.done(NXK_ERR_INVALID_ARG);
  double rows[9];
  wcs_rows(*p, rows);
  // The kernel works in metres while expressions stay in part units. In a millimetre part m is
  // 0.001, so an edge of 50 is swept 0.05.
  const double m = nxk_part_metres(p);
  const double corner[3] = {corner_pt[0] * m, corner_pt[1] * m, corner_pt[2] * m};
  // A point swept along the three axes: a wire, a sheet, the solid.
  int body = kernel_point(corner), err = body ? 0 : 1;
  // The point becomes a minimal body in the same variable, since a sweep needs a body to work on.
  if (!err) CRMINO(&body, &err);
  // Each pass raises the dimension by one along WCS row i. Edges 2, 3 and 4 give a wire of length
  // 2, then a sheet of area 6, then a solid of volume 24 in part units.
  for (int i = 0; i < 3 && !err; ++i) {
    const double v[3] = {rows[3 * i] * exps.values[i] * m, rows[3 * i + 1] * exps.values[i] * m,
                         rows[3 * i + 2] * exps.values[i] * m};
    int lateral = 0;
    SWEENT(&body, v, &lateral, &err);
    // The sweep hands back a list of lateral entities that nothing here uses; it is freed on each
    // pass so that three lists do not pile up.
    nxk_kernel_delete({lateral});
  }
  if (err) {
    if (body > 0) nxk_delete_body(body);
    exps.undo();
    return c.done(NXK_ERR_INVALID_ARG);
  }
  // The feature keeps the corner in part units, followed by the nine WCS values. Storing the axes
  // means a later change of the WCS does not alter what was recorded.
  std::vector<double> reals(corner_pt, corner_pt + 3);
  reals.insert(reals.end(), rows, rows + 9);
  const int s = finish_primitive(p, sign, body, NXK_FEATURE_BLOCK, &exps, reals, feature);
  if (!s) c.tag(*feature);
  return c.done(s);
}

namespace {

// A cylinder or cone (top diameter given) along direction.
int axial(nxk_call& c, int kind, int sign, const double origin[3], const char* height,
          const char* base_d, const char* top_d, const double direction[3], tag_t* feature) {
  *feature = 0;
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return s;
  double axis[3];
  if (!sign_valid(sign) || !unit(direction, axis)) return NXK_ERR_INVALID_ARG;
  nxk_exp_batch exps{p, {}, {}};
  if (int s = exps.add(height)) return exps.undo(), s;
  if (int s = exps.add(base_d)) return exps.undo(), s;
  if (top_d)
    if (int s = exps.add(top_d)) return exps.undo(), s;
  // Expressions were added in the order height, base, top, and the values are read back by that
  // position. A cylinder has no third one, so its top diameter repeats the base.
  const double h = exps.values[0], d0 = exps.values[1], d1 = top_d ? exps.values[2] : d0;
  // A cone may come to a point at either end, so diameters 10 and 0 pass but 0 and 0 do not. A
  // cylinder needs a positive diameter. The negated comparisons also refuse NaN.
  if (!(h > 0) || !(d0 >= 0) || !(d1 >= 0) || !(d0 > 0 || d1 > 0) || (!top_d && !(d0 > 0)))
    return exps.undo(), NXK_ERR_INVALID_ARG;
  const double m = nxk_part_metres(p);
  const double base[3] = {origin[0] * m, origin[1] * m, origin[2] * m};
  // Diameters are halved and scaled together: 10 in a millimetre part gives a radius of 0.005.
  const double hm = h * m, r0 = d0 / 2 * m, r1 = d1 / 2 * m;
  int body = 0, err = 0;
  if (top_d) CRCOSO(base, axis, &r0, &r1, &hm, &body, &err);
  else CRCYSO(base, axis, &r0, &hm, &body, &err);
  if (err) return exps.undo(), NXK_ERR_INVALID_ARG;
  // The origin is stored as given, in part units, and the axis at unit length, whatever length the
  // caller's direction had.
  std::vector<double> reals(origin, origin + 3);
  reals.insert(reals.end(), axis, axis + 3);
  return finish_primitive(p, sign, body, kind, &exps, reals, feature);
}

}  // namespace

int UF_MODL_create_cyl1(int sign, const double origin[3], const char* height,
                        const char* diameter, const double direction[3], tag_t* feature) {
  nxk_call c("UF_MODL_create_cyl1");
  c.num(sign).num(origin[0]).num(origin[1]).num(origin[2]);
  c.arg(height ? height : "(null)").arg(diameter ? diameter : "(null)");
  c.num(direction[0]).num(direction[1]).num(direction[2]);
  // axial clears the output itself, but it is not reached on this path, so it must be cleared
  // here.
  if (!height || !diameter) return *feature = 0, c.done(NXK_ERR_INVALID_ARG);
  const int s = axial(c, NXK_FEATURE_CYLINDER, sign, origin, height, diameter, nullptr, direction,
                      feature);
  if (!s) c.tag(*feature);
  return c.done(s);
}

// Shares axial with the cylinder; passing a top diameter is what selects the cone there.
// diameters[0] is the one at the origin and diameters[1] the one at the far end.
int UF_MODL_create_cone1(int sign, const double origin[3], const char* height,
                         char* const diameters[2], const double direction[3], tag_t* feature) {
  nxk_call c("UF_MODL_create_cone1");
  c.num(sign).num(origin[0]).num(origin[1]).num(origin[2]).arg(height ? height : "(null)");
  for (int i = 0; i < 2; ++i) c.arg(diameters && diameters[i] ? diameters[i] : "(null)");
  c.num(direction[0]).num(direction[1]).num(direction[2]);
  // The array is tested before its entries, as reading an entry of a null array would crash.
  if (!height || !diameters || !diameters[0] || !diameters[1])
    return *feature = 0, c.done(NXK_ERR_INVALID_ARG);
  const int s = axial(c, NXK_FEATURE_CONE, sign, origin, height, diameters[0], diameters[1],
                      direction, feature);
  if (!s) c.tag(*feature);
  return c.done(s);
}

// The same course as the other primitives, with one expression. The centre goes to the kernel in
// metres but is recorded in part units.
int UF_MODL_create_sphere1(int sign, const double center[3], const char* diameter,
                           tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_sphere1");
  c.num(sign).num(center[0]).num(center[1]).num(center[2]).arg(diameter ? diameter : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!sign_valid(sign) || !diameter) return c.done(NXK_ERR_INVALID_ARG);
  nxk_exp_batch exps{p, {}, {}};
  if (int s = exps.add(diameter)) return exps.undo(), c.done(s);
  if (!(exps.values[0] > 0)) return exps.undo(), c.done(NXK_ERR_INVALID_ARG);
  const double m = nxk_part_metres(p);
  const double centre[3] = {center[0] * m, center[1] * m, center[2] * m}, r = exps.values[0] / 2 * m;
  int body = 0, err = 0;
  CRSPSO(centre, &r, &body, &err);
  if (err) return exps.undo(), c.done(NXK_ERR_INVALID_ARG);
  const int s = finish_primitive(p, sign, body, NXK_FEATURE_SPHERE, &exps,
                                 std::vector<double>(center, center + 3), feature);
  if (!s) c.tag(*feature);
  return c.done(s);
}

namespace {

// Common path of the three public booleans. Outputs are cleared before anything can fail, so a
// caller who ignores the status sees a count of 0 and a null array.
int boolean_call(nxk_call& c, int op, tag_t target, tag_t tool, int* n, tag_t** result) {
  if (n) *n = 0;
  if (result) *result = nullptr;
  c.tag(target).tag(tool);
  if (int s = nxk_begin(c)) return s;
  nxk_object *t = nullptr, *u = nullptr;
  nxk_part *pt = nullptr, *pu = nullptr;
  if (int s = nxk_object_of(target, &t, &pt)) return s;
  if (int s = nxk_object_of(tool, &u, &pu)) return s;
  // Both bodies must belong to one part, since the boolean updates a single part's objects and
  // features.
  if (pt != pu) return NXK_ERR_INVALID_ARG;
  std::vector<nxk_object*> results;
  if (int s = boolean(pt, op, t, u, &results)) return s;
  // The array is handed over when both outputs were given and something is left. A boolean that
  // removes everything returns 0 with no array. The target comes first if it survives.
  if (n && result && !results.empty()) {
    *result = static_cast<tag_t*>(nxk_alloc(results.size() * sizeof(tag_t)));
    for (size_t i = 0; i < results.size(); ++i) (*result)[i] = results[i]->tag;
    *n = static_cast<int>(results.size());
  }
  return 0;
}

}  // namespace

// There are no result outputs because the united body stays on the target's tag. The tool's tag
// refers to a dead object afterwards.
int UF_MODL_unite_bodies(tag_t target, tag_t tool) {
  nxk_call c("UF_MODL_unite_bodies", target);
  return c.done(boolean_call(c, NXK_FEATURE_UNITE, target, tool, nullptr, nullptr));
}

int UF_MODL_intersect_bodies(tag_t target, tag_t tool, int* n_result, tag_t** result) {
  nxk_call c("UF_MODL_intersect_bodies", target);
  return c.done(boolean_call(c, NXK_FEATURE_INTERSECT, target, tool, n_result, result));
}

// The tool may cut the target into several pieces; the first keeps the target's tag and the others
// are new objects.
int UF_MODL_subtract_bodies(tag_t target, tag_t tool, int* n_result, tag_t** result) {
  nxk_call c("UF_MODL_subtract_bodies", target);
  return c.done(boolean_call(c, NXK_FEATURE_SUBTRACT, target, tool, n_result, result));
}

// Gives a clash code for each tool against one target, changing neither. It returns nothing, so
// the outcome travels through `status`.
void uf6544(const tag_t* target, const tag_t* tools, const int* count, int* status, int* codes) {
  nxk_call c("uf6544", *target);
  c.tag(*target).num(*count);
  // A negative count is treated as 0 here, so the clearing loop writes nothing; the count itself
  // is refused further down.
  const int n = std::max(*count, 0);
  for (int i = 0; i < n; ++i) codes[i] = 0;
  *status = nxk_begin(c);
  if (*status) return (void)c.done(*status);
  nxk_object* t = nullptr;
  nxk_part* p = nullptr;
  if ((*status = nxk_object_of(*target, &t, &p))) return (void)c.done(*status);
  if (*count < 1) return (void)c.done(*status = NXK_ERR_INVALID_ARG);
  if (!is_solid(*t)) return (void)c.done(*status = NXK_ERR_WRONG_TYPE);
  // Codes are gathered locally and copied out at the end. If the third of five tools is bad, the
  // caller's array holds zeros and not two codes and three gaps.
  std::vector<int> found(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    nxk_object* u = nullptr;
    nxk_part* pu = nullptr;
    if ((*status = nxk_object_of(tools[i], &u, &pu))) return (void)c.done(*status);
    // The target may not be among its own tools, as a body compared with itself has no useful
    // clash code.
    if (!is_solid(*u) || u == t) return (void)c.done(*status = NXK_ERR_WRONG_TYPE);
    found[static_cast<size_t>(i)] = clash_code(t->ps_body, u->ps_body);
    if (!found[static_cast<size_t>(i)]) return (void)c.done(*status = NXK_ERR_INVALID_ARG);
  }
  std::vector<double> answer;
  // A supplied answer replaces the computed codes from the front. With three tools and an answer
  // of two values, the third keeps its computed code. The checks above still apply.
  if (nxk_take_answer("uf6544", &answer)) {
    for (int i = 0; i < n && i < static_cast<int>(answer.size()); ++i)
      found[static_cast<size_t>(i)] = static_cast<int>(answer[static_cast<size_t>(i)]);
  }
  // No assignment to `status` is needed on success: the last lookup in the loop has already left
  // it at 0.
  for (int i = 0; i < n; ++i) codes[i] = found[static_cast<size_t>(i)];
  c.done(0);
}

// Duplicates a solid into the same part. No feature is recorded, and the source object is only
// read.
void uf6511(const tag_t* body, tag_t* copy, int* status) {
  *copy = 0;
  nxk_call c("uf6511", *body);
  c.tag(*body);
  *status = nxk_begin(c);
  if (*status) return (void)c.done(*status);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if ((*status = nxk_object_of(*body, &o, &p))) return (void)c.done(*status);
  if (!is_solid(*o)) return (void)c.done(*status = NXK_ERR_WRONG_TYPE);
  int dup = 0, err = 0;
  // The copy is a separate kernel body, so later booleans on one do not affect the other.
  COPYEN(&o->ps_body, &dup, &err);
  if (err) return (void)c.done(*status = NXK_ERR_INVALID_ARG);
  nxk_object* made = nxk_add_body(p, dup);
  // A fresh body object does not know where it came from, so layer and colour are carried over by
  // hand.
  made->layer = o->layer;
  made->color = o->color;
  *copy = made->tag;
  c.tag(*copy);
  c.done(0);
}

// ---- recorded form features ----

namespace {

// The body a placement stands on: a face's body, or for a datum plane the active or last
// solid. 0 with the body, or a status.
int placement_body(nxk_part* p, tag_t placement, nxk_object** body) {
  *body = nullptr;
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(placement, &o, &op)) return s;
  if (op != p) return NXK_ERR_INVALID_ARG;
  // A face with ps_topo at 0 has lost its kernel topology, so it cannot serve as a placement even
  // if the tag still resolves.
  if (o->type == UF_solid_type && o->subtype == UF_solid_face_subtype && o->ps_topo) {
    auto it = p->objects.find(o->body_pid);
    if (it != p->objects.end() && is_solid(*it->second)) *body = it->second.get();
  } else if (o->type == UF_datum_plane_type) {
    // A datum plane belongs to no body, so the choice is made by the same rule that
    // finish_primitive uses for a signed primitive.
    auto act = p->objects.find(p->active_body);
    *body = act != p->objects.end() && is_solid(*act->second) ? act->second.get()
                                                               : last_solid(p, nullptr);
  } else {
    return NXK_ERR_WRONG_TYPE;
  }
  // A right kind of placement whose body is no longer a solid ends here too, with an invalid
  // argument and not a wrong type.
  return *body ? 0 : NXK_ERR_INVALID_ARG;
}

// A face of the part or 0: its pid (0 for none), or -1.
int face_pid(nxk_part* p, tag_t face) {
  if (!face) return 0;
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  // Any failure is folded into -1, which cannot be confused with the 0 for a face that was not
  // given.
  if (nxk_object_of(face, &o, &op) || op != p || o->type != UF_solid_type ||
      o->subtype != UF_solid_face_subtype)
    return -1;
  return o->pid;
}

// Common path of the holes, slots, pockets, pads, bosses and grooves. It checks the input, makes
// the expressions and adds a feature on the placement's body; no kernel call is made that would
// reshape that body.
int recorded(const char* routine, int kind, const double location[3], const double direction[3],
             const double* x_dir, std::initializer_list<const char*> texts, tag_t placement,
             std::initializer_list<tag_t> faces, tag_t* feature) {
  *feature = 0;
  nxk_call c(routine);
  c.num(location[0]).num(location[1]).num(location[2]);
  c.num(direction[0]).num(direction[1]).num(direction[2]);
  if (x_dir) c.num(x_dir[0]).num(x_dir[1]).num(x_dir[2]);
  for (const char* t : texts) c.arg(t ? t : "(null)");
  c.tag(placement);
  for (tag_t f : faces) c.tag(f);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  double dir[3], xd[3];
  // `xd` is filled in just when an x direction was given, and the code below reads it under the
  // same condition.
  if (!unit(direction, dir) || (x_dir && !unit(x_dir, xd))) return c.done(NXK_ERR_INVALID_ARG);
  for (const char* t : texts)
    if (!t) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* body = nullptr;
  if (int s = placement_body(p, placement, &body)) return c.done(s);
  std::vector<int> extra;
  nxk_object* place = nullptr;
  nxk_part* pp = nullptr;
  // The status can be dropped because placement_body has already resolved this very tag.
  nxk_object_of(placement, &place, &pp);
  extra.push_back(place->pid);
  for (tag_t f : faces) {
    const int pid = face_pid(p, f);
    if (pid < 0) return c.done(NXK_ERR_WRONG_TYPE);
    // A through face passed as 0 means none, so it leaves no entry. Inputs after the expressions
    // are therefore the placement and then zero, one or two faces.
    if (pid) extra.push_back(pid);
  }
  // Expressions come after all the other checks, so a bad face or direction needs no undoing.
  nxk_exp_batch exps{p, {}, {}};
  for (const char* t : texts)
    if (int s = exps.add(t)) return exps.undo(), c.done(s);
  std::vector<int> inputs = exps.pids();
  inputs.insert(inputs.end(), extra.begin(), extra.end());
  // Six numbers are stored, or nine with an x direction: the location in part units, then the unit
  // directions.
  std::vector<double> reals(location, location + 3);
  reals.insert(reals.end(), dir, dir + 3);
  if (x_dir) reals.insert(reals.end(), xd, xd + 3);
  *feature = nxk_add_feature(p, kind, {body->pid}, inputs, reals)->tag;
  c.tag(*feature);
  return c.done(0);
}

}  // namespace

int UF_MODL_create_boss(const double location[3], const double direction[3], const char* diameter,
                        const char* height, const char* taper_angle, tag_t placement,
                        tag_t* feature) {
  return recorded("UF_MODL_create_boss", NXK_FEATURE_BOSS, location, direction, nullptr,
                  {diameter, height, taper_angle}, placement, {}, feature);
}

// A thru_face of 0 records a hole without one. The depth text is still required, because recorded
// refuses any null text.
int UF_MODL_create_simple_hole(const double location[3], const double direction[3],
                               const char* diameter, const char* depth, const char* tip_angle,
                               tag_t placement, tag_t thru_face, tag_t* feature) {
  return recorded("UF_MODL_create_simple_hole", NXK_FEATURE_SIMPLE_HOLE, location, direction,
                  nullptr, {diameter, depth, tip_angle}, placement, {thru_face}, feature);
}

int UF_MODL_create_c_sunk_hole(const double location[3], const double direction[3],
                               const char* diameter, const char* depth, const char* csink_diameter,
                               const char* csink_angle, const char* tip_angle, tag_t placement,
                               tag_t thru_face, tag_t* feature) {
  return recorded("UF_MODL_create_c_sunk_hole", NXK_FEATURE_C_SUNK_HOLE, location, direction,
                  nullptr, {diameter, depth, csink_diameter, csink_angle, tip_angle}, placement,
                  {thru_face}, feature);
}

int UF_MODL_create_c_bore_hole(const double location[3], const double direction[3],
                               const char* diameter, const char* depth, const char* cbore_diameter,
                               const char* cbore_depth, const char* tip_angle, tag_t placement,
                               tag_t thru_face, tag_t* feature) {
  return recorded("UF_MODL_create_c_bore_hole", NXK_FEATURE_C_BORE_HOLE, location, direction,
                  nullptr, {diameter, depth, cbore_diameter, cbore_depth, tip_angle}, placement,
                  {thru_face}, feature);
}

// The slots add an x direction and up to two through faces to what a hole records. Either face may
// be 0.
int UF_MODL_create_rect_slot(const double location[3], const double direction[3],
                             const double x_dir[3], const char* width, const char* depth,
                             const char* distance, tag_t placement, tag_t thru_face1,
                             tag_t thru_face2, tag_t* feature) {
  return recorded("UF_MODL_create_rect_slot", NXK_FEATURE_RECT_SLOT, location, direction, x_dir,
                  {width, depth, distance}, placement, {thru_face1, thru_face2}, feature);
}

int UF_MODL_create_ball_slot(const double location[3], const double direction[3],
                             const double x_dir[3], const char* width, const char* depth,
                             const char* distance, tag_t placement, tag_t thru_face1,
                             tag_t thru_face2, tag_t* feature) {
  return recorded("UF_MODL_create_ball_slot", NXK_FEATURE_BALL_SLOT, location, direction, x_dir,
                  {width, depth, distance}, placement, {thru_face1, thru_face2}, feature);
}

int UF_MODL_create_u_slot(const double location[3], const double direction[3],
                          const double x_dir[3], const char* width, const char* depth,
                          const char* radius, const char* distance, tag_t placement,
                          tag_t thru_face1, tag_t thru_face2, tag_t* feature) {
  return recorded("UF_MODL_create_u_slot", NXK_FEATURE_U_SLOT, location, direction, x_dir,
                  {width, depth, radius, distance}, placement, {thru_face1, thru_face2}, feature);
}

int UF_MODL_create_t_slot(const double location[3], const double direction[3],
                          const double x_dir[3], const char* top_width, const char* top_depth,
                          const char* bottom_width, const char* bottom_depth,
                          const char* distance, tag_t placement, tag_t thru_face1,
                          tag_t thru_face2, tag_t* feature) {
  return recorded("UF_MODL_create_t_slot", NXK_FEATURE_T_SLOT, location, direction, x_dir,
                  {top_width, top_depth, bottom_width, bottom_depth, distance}, placement,
                  {thru_face1, thru_face2}, feature);
}

int UF_MODL_create_dove_tail_slot(const double location[3], const double direction[3],
                                  const double x_dir[3], const char* width, const char* depth,
                                  const char* angle, const char* distance, tag_t placement,
                                  tag_t thru_face1, tag_t thru_face2, tag_t* feature) {
  return recorded("UF_MODL_create_dove_tail_slot", NXK_FEATURE_DOVE_TAIL_SLOT, location,
                  direction, x_dir, {width, depth, angle, distance}, placement,
                  {thru_face1, thru_face2}, feature);
}

int UF_MODL_create_cyl_pocket(const double location[3], const double direction[3],
                              const char* diameter, const char* depth, const char* floor_radius,
                              const char* taper_angle, tag_t placement, tag_t* feature) {
  return recorded("UF_MODL_create_cyl_pocket", NXK_FEATURE_CYL_POCKET, location, direction,
                  nullptr, {diameter, depth, floor_radius, taper_angle}, placement, {}, feature);
}

int UF_MODL_create_rect_pocket(const double location[3], const double direction[3],
                               const double x_dir[3], char* const sizes[3],
                               const char* corner_radius, const char* floor_radius,
                               const char* taper_angle, tag_t placement, tag_t* feature) {
  // `sizes` must be tested before the texts are listed, since building the list reads its entries.
  // A null entry inside the array is caught by recorded.
  if (!sizes) return *feature = 0, NXK_ERR_INVALID_ARG;
  return recorded("UF_MODL_create_rect_pocket", NXK_FEATURE_RECT_POCKET, location, direction,
                  x_dir, {sizes[0], sizes[1], sizes[2], corner_radius, floor_radius, taper_angle},
                  placement, {}, feature);
}

int UF_MODL_create_rect_pad(const double location[3], const double direction[3],
                            const double x_dir[3], char* const sizes[3],
                            const char* corner_radius, const char* taper_angle, tag_t placement,
                            tag_t* feature) {
  if (!sizes) return *feature = 0, NXK_ERR_INVALID_ARG;
  return recorded("UF_MODL_create_rect_pad", NXK_FEATURE_RECT_PAD, location, direction, x_dir,
                  {sizes[0], sizes[1], sizes[2], corner_radius, taper_angle}, placement, {},
                  feature);
}

// The groove's face takes the place of the placement, so it decides which body carries the feature
// and comes first after the expressions.
int UF_MODL_create_rect_groove(const double location[3], const double direction[3],
                               const char* diameter, const char* width, tag_t groove_face,
                               tag_t* feature) {
  return recorded("UF_MODL_create_rect_groove", NXK_FEATURE_RECT_GROOVE, location, direction,
                  nullptr, {diameter, width}, groove_face, {}, feature);
}

int UF_MODL_create_ball_groove(const double location[3], const double direction[3],
                               const char* diameter, const char* ball_diameter,
                               tag_t groove_face, tag_t* feature) {
  return recorded("UF_MODL_create_ball_groove", NXK_FEATURE_BALL_GROOVE, location, direction,
                  nullptr, {diameter, ball_diameter}, groove_face, {}, feature);
}

int UF_MODL_create_u_groove(const double location[3], const double direction[3],
                            const char* diameter, const char* width, const char* corner_radius,
                            tag_t groove_face, tag_t* feature) {
  return recorded("UF_MODL_create_u_groove", NXK_FEATURE_U_GROOVE, location, direction, nullptr,
                  {diameter, width, corner_radius}, groove_face, {}, feature);
}

// ---- extrusions and revolutions ----

namespace {

// A closed section, filled by read_profile. Once that succeeds, whoever holds the profile must
// delete `curves` in the kernel; the other fields are plain data.
struct profile {
  std::vector<int> curves;        // kernel curves
  std::vector<int> pids;          // the curve objects
  // Curve i has its start at 2 * i and its end at 2 * i + 1, in the curve's own direction and list
  // order, not in the order of the ring.
  std::vector<std::array<double, 3>> ends;  // start and end (metres) per curve
  // The last sample repeats the first to within the joining tolerance, so a walk over neighbouring
  // pairs covers the whole loop.
  std::vector<std::array<double, 3>> ring;  // samples round the loop (metres)
};

// The curves of the list as one closed loop: 0, or a status (kernel curves deleted).
int read_profile(nxk_part* p, nx_list_p objects, profile* pr) {
  auto& lists = nxk_state().lists;
  // The pointer is looked up among the session's lists before it is read, so a stale or foreign
  // pointer is refused without being dereferenced.
  if (!objects || !lists.count(objects) || objects->items.empty()) return NXK_ERR_INVALID_ARG;
  const double m = nxk_part_metres(p);
  std::vector<std::vector<std::array<double, 3>>> samples;
  // A sketch stands for its curves (its points are not part of a section).
  std::vector<nxk_object*> members;
  for (tag_t t : objects->items) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    if (op != p) return NXK_ERR_WRONG_TYPE;
    if (o->type != UF_sketch_type) {
      members.push_back(o);
      continue;
    }
    // Dead references and non-curves in a sketch are skipped quietly, whereas a non-curve named
    // directly in the list is an error later on.
    for (int pid : o->geom.refs) {
      auto it = p->objects.find(pid);
      if (it != p->objects.end() && it->second->alive && nxk_is_curve(*it->second))
        members.push_back(it->second.get());
    }
  }
  if (members.empty()) return NXK_ERR_INVALID_ARG;
  for (nxk_object* o : members) {
    if (!nxk_is_curve(*o)) return nxk_kernel_delete(pr->curves), NXK_ERR_WRONG_TYPE;
    nxk_curve_rec rec;
    if (int s = nxk_curve_of(*p, *o, &rec)) return nxk_kernel_delete(pr->curves), s;
    int kc = 0;
    double t0 = 0, t1 = 0;
    // The kernel curve is built from the same record that is sampled below, and t0 and t1 come
    // back as its parameter limits.
    if (nxk_kernel_curve(*p, *o, &rec, &kc, &t0, &t1)) return nxk_kernel_delete(pr->curves), NXK_ERR_INVALID_ARG;
    pr->curves.push_back(kc);
    pr->pids.push_back(o->pid);
    std::array<double, 3> a{}, b{};
    int err = 0;
    // The end points come from the kernel curve, not from the samples, so they lie on the very
    // curve that is scribed later.
    ENPOPC(&kc, &t0, a.data(), &err);
    ENPOPC(&kc, &t1, b.data(), &err);
    pr->ends.push_back(a);
    pr->ends.push_back(b);
    std::vector<std::array<double, 3>> pts;
    // Seventeen samples cover the range with both ends included. For lo = 0 and hi = 8 the step is
    // 0.5. Evaluation is in part units, hence the scaling by m.
    for (int i = 0; i <= 16; ++i) {
      double q[3];
      nxk_curve_eval(&rec, rec.lo + (rec.hi - rec.lo) * i / 16.0, q, nullptr);
      pts.push_back({q[0] * m, q[1] * m, q[2] * m});
    }
    samples.push_back(pts);
  }
  // Chain head to tail for the ring.
  const double tol = 1e-6;
  auto near = [&](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return std::hypot(u[0] - v[0], u[1] - v[1], u[2] - v[2]) < tol;
  };
  std::vector<int> used(samples.size(), 0);
  // The first curve fixes the start and the direction of the ring. The others may be listed in any
  // order and drawn either way.
  std::vector<std::array<double, 3>> ring = samples[0];
  used[0] = 1;
  // Each pass must join one more unused curve to the tail. A single closed curve such as a circle
  // skips the loop and goes straight to the closing test.
  for (size_t k = 1; k < samples.size(); ++k) {
    bool found = false;
    for (size_t i = 0; i < samples.size() && !found; ++i) {
      if (used[i]) continue;
      if (near(samples[i].front(), ring.back())) {
        // The first sample is left out because the ring already ends on it. Four lines make 17 + 3
        // * 16 = 65 points.
        ring.insert(ring.end(), samples[i].begin() + 1, samples[i].end());
      } else if (near(samples[i].back(), ring.back())) {
        // This curve was drawn against the ring, so its samples go in backwards, again without the
        // shared one.
        ring.insert(ring.end(), samples[i].rbegin() + 1, samples[i].rend());
      } else {
        continue;
      }
      used[i] = 1;
      found = true;
    }
    // A gap, or a curve belonging to a second loop, leaves nothing to join, so multi-loop sections
    // are refused.
    if (!found) return nxk_kernel_delete(pr->curves), NXK_ERR_INVALID_ARG;
  }
  if (!near(ring.front(), ring.back())) return nxk_kernel_delete(pr->curves), NXK_ERR_INVALID_ARG;
  pr->ring = ring;
  return 0;
}

// A planar sheet of the profile whose face normal is +-n. 0 or the kernel's error.
int profile_sheet(const profile& pr, const double n[3], int* body) {
  *body = 0;
  int b = 0, err = 0;
  CRMINO(&b, &err);
  // The curves are scribed one after another into the same body. The index pairs follow the layout
  // of `ends`, so `curves` and `ends` must stay in step.
  for (size_t i = 0; i < pr.curves.size() && !err; ++i)
    SCRIBE(&b, &pr.curves[i], pr.ends[2 * i].data(), pr.ends[2 * i + 1].data(), &err);
  std::vector<int> faces = err ? std::vector<int>() : nxk_components(b, PSK_CLASS_FACE, &err);
  // A closed loop should divide the body into exactly two faces, one for each side. Any other
  // count means the curves did not close up in the kernel.
  if (!err && faces.size() != 2) err = 1;
  int plane = 0, one = 1;
  // One ring sample fixes the plane's position and n its normal. The caller has to make sure that
  // the whole ring lies in this plane.
  if (!err) CRPLSU(pr.ring[0].data(), n, &plane, &err);
  if (!err) ATTGEO(&faces[0], &plane, &one, &err);
  if (err) {
    if (b > 0) nxk_delete_body(b);
    return err ? err : 1;
  }
  *body = b;
  return 0;
}

// Gives the signed volume, in cubic metres as the kernel works in metres. A failed query gives 0,
// so a test for more than 0 treats it as no solid.
double kernel_volume(int body) {
  int area = 0, vol = 0, mass = 0, centre = 0, inertia = 0, err = 0;
  const int n = 1, selector = 14002;
  const double acc = 0.99;
  MASSPR(&n, &body, &selector, &acc, &area, &vol, &mass, &centre, &inertia, &err);
  std::vector<double> v = err ? std::vector<double>() : nxk_real_items(vol);
  // The volume has been read out by now, so the result lists can go; none are deleted after an
  // error.
  if (!err) nxk_kernel_delete({area, vol, mass, centre, inertia});
  return v.empty() ? 0 : v[0];
}

// Sweeps the profile: `move` places the sheet, `grow` makes the solid of it. A sheet facing
// the wrong way gives a negative volume: the other normal is tried.
template <class Move, class Grow>
int profile_solid(const profile& pr, Move move, Grow grow, int* body) {
  *body = 0;
  // The profile's normal by Newell's rule over the ring.
  double n[3] = {0, 0, 0};
  // Each neighbouring pair adds to twice the loop's area along each axis. The unit square (0,0),
  // (1,0), (1,1), (0,1) gives n = (0, 0, 2), so an anticlockwise loop faces +z.
  for (size_t i = 0; i + 1 < pr.ring.size(); ++i) {
    const auto& a = pr.ring[i];
    const auto& b = pr.ring[i + 1];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  double u[3];
  // A loop that encloses no area, such as a line traced out and back, sums to zero and is refused
  // here.
  if (!unit(n, u)) return NXK_ERR_INVALID_ARG;
  // Every sample in the plane.
  for (const auto& q : pr.ring) {
    // The dot product with the unit normal is the sample's distance from the plane through the
    // first sample. A bent loop has to stop here, before a plane is attached to it.
    const double d = (q[0] - pr.ring[0][0]) * u[0] + (q[1] - pr.ring[0][1]) * u[1] +
                     (q[2] - pr.ring[0][2]) * u[2];
    if (std::fabs(d) > 1e-7) return NXK_ERR_INVALID_ARG;
  }
  // Both tries start from a new sheet, because move and grow change the body in place and a used
  // one cannot be turned round.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const double s = attempt ? -1 : 1;
    const double nn[3] = {u[0] * s, u[1] * s, u[2] * s};
    int b = 0;
    if (profile_sheet(pr, nn, &b)) continue;
    int err = move(b);
    if (!err) err = grow(b);
    // The sign of the volume tells whether the faces point outwards. A zero or negative one sends
    // the loop on to the other normal.
    if (!err && kernel_volume(b) > 0) {
      *body = b;
      return 0;
    }
    nxk_delete_body(b);
  }
  return NXK_ERR_INVALID_ARG;
}

// Common path of extrusion and revolution. `taper` is null for a revolution, `axis_point` is null
// for an extrusion, and limits are lengths or degrees accordingly.
int swept(nxk_call& c, int kind, nx_list_p objects, const void* trim, const char* taper,
          char* const limits[2], char* const offsets[2], int cut_flag, int solid_body,
          const double* axis_point, const double direction[3], int sign, nx_list_p* features) {
  *features = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return s;
  // Trimming, the cut flag and sheet results are turned down before any curve or expression is
  // made.
  if (trim || cut_flag != 0 || solid_body != 1) return NXK_ERR_NOT_AVAILABLE;
  double dir[3];
  if (!sign_valid(sign) || !limits || !offsets || !limits[0] || !limits[1] || !offsets[0] ||
      !offsets[1] || !unit(direction, dir))
    return NXK_ERR_INVALID_ARG;
  profile pr;
  // From this point the kernel curves are held too, so a failure has to release them as well as
  // the expressions.
  if (int s = read_profile(p, objects, &pr)) return s;
  nxk_exp_batch exps{p, {}, {}};
  int s = 0;
  if (taper) s = exps.add(taper);
  // The status in the loop condition stops at the first bad text. The shared clean-up below then
  // deals with whatever was added.
  for (int i = 0; i < 2 && !s; ++i) s = exps.add(limits[i]);
  for (int i = 0; i < 2 && !s; ++i) s = exps.add(offsets[i]);
  // With a taper the values are taper, two limits, two offsets, so the limits start at 1. Without
  // it they start at 0 and the offsets at 2.
  const size_t at = taper ? 1 : 0;
  // Offsets and taper are accepted when they evaluate to zero. Testing s first matters: after a
  // failed add the batch is too short to index.
  if (!s && ((taper && exps.values[0] != 0) || exps.values[at + 2] != 0 || exps.values[at + 3] != 0))
    s = NXK_ERR_NOT_AVAILABLE;
  const double lo = s ? 0 : exps.values[at], hi = s ? 0 : exps.values[at + 1];
  if (!s && !(hi > lo)) s = NXK_ERR_INVALID_ARG;
  // A turn beyond a full circle would overlap itself. Limits 0 and 360 pass, while -10 and 360
  // span 370 and are refused.
  if (!s && kind == NXK_FEATURE_REVOLVED_SOLID && hi - lo > 360) s = NXK_ERR_INVALID_ARG;
  if (s) {
    exps.undo();
    nxk_kernel_delete(pr.curves);
    return s;
  }
  const double m = nxk_part_metres(p);
  int body = 0;
  if (kind == NXK_FEATURE_EXTRUDED) {
    auto move = [&](int b) {
      // The sheet is shifted to the lower limit and then swept the rest of the way. Limits 5 and
      // 20 shift it by 5 and sweep it by 15; a lower limit of 0 needs no shift.
      if (lo == 0) return 0;
      int t = 0, err = 0;
      const double d = lo * m;
      CRETRA(dir, &d, &t, &err);
      if (!err) APPTRA(&b, &t, &err);
      nxk_kernel_delete({t});
      return err;
    };
    auto grow = [&](int b) {
      const double v[3] = {dir[0] * (hi - lo) * m, dir[1] * (hi - lo) * m, dir[2] * (hi - lo) * m};
      int lateral = 0, err = 0;
      SWEENT(&b, v, &lateral, &err);
      nxk_kernel_delete({lateral});
      return err;
    };
    s = profile_solid(pr, move, grow, &body);
  } else {
    const double pt[3] = {axis_point[0] * m, axis_point[1] * m, axis_point[2] * m};
    const double rad = std::numbers::pi / 180;
    auto move = [&](int b) {
      // A start at any whole number of turns leaves the sheet where it is. Limits 90 and 360 turn
      // it by 90 degrees and then swing it through 270.
      if (std::fmod(lo, 360.0) == 0) return 0;
      int t = 0, err = 0;
      const double a = lo * rad;
      CREROT(pt, dir, &a, &t, &err);
      if (!err) APPTRA(&b, &t, &err);
      nxk_kernel_delete({t});
      return err;
    };
    auto grow = [&](int b) {
      const double a = (hi - lo) * rad;
      int lateral = 0, err = 0;
      SWIENT(&b, pt, dir, &a, &lateral, &err);
      nxk_kernel_delete({lateral});
      return err;
    };
    s = profile_solid(pr, move, grow, &body);
  }
  // The curves are released whether or not the solid was made; only their pids are needed from
  // here on.
  nxk_kernel_delete(pr.curves);
  if (s) return exps.undo(), s;
  std::vector<double> reals;
  // An extrusion stores three numbers, its unit direction. A revolution stores six, with the axis
  // point first, in part units.
  for (int i = 0; axis_point && i < 3; ++i) reals.push_back(axis_point[i]);
  for (double v : dir) reals.push_back(v);
  tag_t feature = 0;
  // The curves follow the expressions among the inputs.
  s = finish_primitive(p, sign, body, kind, &exps, reals, &feature, pr.pids);
  // No undo is needed here, since finish_primitive has already removed the body and the
  // expressions.
  if (s) return s;
  auto l = std::make_unique<nx_list>();
  l->items.push_back(feature);
  *features = l.get();
  // The session takes ownership and the caller gets a plain pointer. std::move is just a cast, so
  // l.get() still yields the key; the transfer happens in the assignment.
  nxk_state().lists[l.get()] = std::move(l);
  c.tag(feature);
  return 0;
}

}  // namespace

// A missing taper is passed as "0", so an extrusion makes five expressions with the taper first,
// whether or not one was given.
int UF_MODL_create_extrusion(nx_list_p objects, const void* trim, const char* taper_angle,
                             char* const limits[2], char* const offsets[2],
                             const double region_point[3], int cut_flag, int solid_body,
                             const double direction[3], int sign, nx_list_p* features) {
  (void)region_point;
  nxk_call c("UF_MODL_create_extrusion");
  for (int i = 0; i < 2; ++i) c.arg(limits && limits[i] ? limits[i] : "(null)");
  c.num(direction[0]).num(direction[1]).num(direction[2]).num(sign);
  return c.done(swept(c, NXK_FEATURE_EXTRUDED, objects, trim, taper_angle ? taper_angle : "0",
                      limits, offsets, cut_flag, solid_body, nullptr, direction, sign, features));
}

int UF_MODL_create_extruded(nx_list_p objects, const char* taper_angle, char* const limits[2],
                            const double point[3], const double direction[3], int sign,
                            nx_list_p* features) {
  (void)point;
  nxk_call c("UF_MODL_create_extruded");
  for (int i = 0; i < 2; ++i) c.arg(limits && limits[i] ? limits[i] : "(null)");
  c.num(direction[0]).num(direction[1]).num(direction[2]).num(sign);
  // The offsets are pointers to writable char, which a string literal cannot supply, hence the
  // small array. Both offsets share it.
  char zero[] = "0";
  char* const offsets[2] = {zero, zero};
  return c.done(swept(c, NXK_FEATURE_EXTRUDED, objects, nullptr, taper_angle ? taper_angle : "0",
                      limits, offsets, 0, 1, nullptr, direction, sign, features));
}

// No taper is passed, so the first expression of a revolution is its start angle. The direction is
// that of the axis through axis_point.
int UF_MODL_create_revolution(nx_list_p objects, const void* trim, char* const limits[2],
                              char* const offsets[2], const double region_point[3],
                              int cut_flag, int solid_body, const double axis_point[3],
                              const double direction[3], int sign, nx_list_p* features) {
  (void)region_point;
  nxk_call c("UF_MODL_create_revolution");
  for (int i = 0; i < 2; ++i) c.arg(limits && limits[i] ? limits[i] : "(null)");
  c.num(axis_point[0]).num(axis_point[1]).num(axis_point[2]);
  c.num(direction[0]).num(direction[1]).num(direction[2]).num(sign);
  return c.done(swept(c, NXK_FEATURE_REVOLVED_SOLID, objects, trim, nullptr, limits, offsets,
                      cut_flag, solid_body, axis_point, direction, sign, features));
}

// ---- recorded features on edges and faces ----

namespace {

// Common path of blend, chamfer, taper, hollow and face offset. The listed edges or faces must sit
// on one solid, which becomes the feature's object; its kernel body is left as it is.
int recorded_on(const char* routine, int kind, std::initializer_list<const char*> texts,
                nx_list_p items, int subtype, const std::vector<double>& reals, tag_t* feature) {
  *feature = 0;
  nxk_call c(routine);
  for (const char* t : texts) c.arg(t ? t : "(null)");
  for (double v : reals) c.num(v);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  auto& lists = nxk_state().lists;
  if (!items || !lists.count(items) || items->items.empty()) return c.done(NXK_ERR_INVALID_ARG);
  for (const char* t : texts)
    if (!t) return c.done(NXK_ERR_INVALID_ARG);
  int body_pid = 0;
  std::vector<int> pids;
  for (tag_t t : items->items) {
    c.tag(t);
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return c.done(s);
    // The first item sets body_pid and the later ones must match it. The ps_topo test refuses
    // faces and edges whose kernel body has been replaced.
    if (op != p || o->type != UF_solid_type || o->subtype != subtype || !o->ps_topo ||
        (body_pid && o->body_pid != body_pid))
      return c.done(NXK_ERR_WRONG_TYPE);
    body_pid = o->body_pid;
    pids.push_back(o->pid);
  }
  auto b = p->objects.find(body_pid);
  // The body is checked again because the loop looked just at its faces or edges, not at whether
  // it is a live solid.
  if (b == p->objects.end() || !is_solid(*b->second)) return c.done(NXK_ERR_WRONG_TYPE);
  nxk_exp_batch exps{p, {}, {}};
  for (const char* t : texts)
    if (int s = exps.add(t)) return exps.undo(), c.done(s);
  std::vector<int> inputs = exps.pids();
  // As with the other recorded features, expressions come first among the inputs and the picked
  // items follow in list order.
  inputs.insert(inputs.end(), pids.begin(), pids.end());
  *feature = nxk_add_feature(p, kind, {body_pid}, inputs, reals)->tag;
  c.tag(*feature);
  return c.done(0);
}

}  // namespace

int UF_MODL_create_blend(const char* radius, nx_list_p edges, int smooth_overflow,
                         int cliff_overflow, int notch_overflow, double tolerance,
                         tag_t* feature) {
  // The flags are stored as numbers, so anything but 0 or 1 is refused before it can reach the
  // feature.
  for (int flag : {smooth_overflow, cliff_overflow, notch_overflow})
    if (flag != 0 && flag != 1) return *feature = 0, NXK_ERR_INVALID_ARG;
  // The finite test has to be there for NaN, which would slip past a plain comparison with 0.
  if (!std::isfinite(tolerance) || tolerance < 0) return *feature = 0, NXK_ERR_INVALID_ARG;
  return recorded_on("UF_MODL_create_blend", NXK_FEATURE_BLEND, {radius}, edges,
                     UF_solid_edge_subtype,
                     {double(smooth_overflow), double(cliff_overflow), double(notch_overflow), tolerance},
                     feature);
}

int UF_MODL_create_chamfer(int type, const char* offset1, const char* offset2, const char* angle,
                           nx_list_p edges, tag_t* feature) {
  if (type < 1 || type > 3) return *feature = 0, NXK_ERR_INVALID_ARG;
  // All three texts are needed whatever the type, because recorded_on refuses a null one. The type
  // is kept as the feature's one real.
  return recorded_on("UF_MODL_create_chamfer", NXK_FEATURE_CHAMFER, {offset1, offset2, angle},
                     edges, UF_solid_edge_subtype, {double(type)}, feature);
}

int UF_MODL_create_face_taper(const double location[3], const double direction[3],
                              const char* angle, nx_list_p faces, tag_t* feature) {
  double dir[3];
  // recorded_on stores the reals unchanged, so the direction has to be brought to unit length
  // before the call.
  if (!unit(direction, dir)) return *feature = 0, NXK_ERR_INVALID_ARG;
  return recorded_on("UF_MODL_create_face_taper", NXK_FEATURE_FACE_TAPER, {angle}, faces,
                     UF_solid_face_subtype,
                     {location[0], location[1], location[2], dir[0], dir[1], dir[2]}, feature);
}

// The thickness is the one expression. An empty or null face list is refused by recorded_on, so a
// hollow needs at least one face.
int UF_MODL_create_hollow(const char* thickness, nx_list_p faces, tag_t* feature) {
  return recorded_on("UF_MODL_create_hollow", NXK_FEATURE_HOLLOW, {thickness}, faces,
                     UF_solid_face_subtype, {}, feature);
}

int UF_MODL_create_face_offset(const char* thickness, nx_list_p faces, tag_t* feature) {
  return recorded_on("UF_MODL_create_face_offset", NXK_FEATURE_FACE_OFFSET, {thickness}, faces,
                     UF_solid_face_subtype, {}, feature);
}

// ---- shared by the feature files ----

bool nxk_is_solid(const nxk_object& o) { return is_solid(o); }

// For a caller that has already run a kernel operation on the body. The old faces and edges die,
// so tags of them held elsewhere stop being usable.
void nxk_rebind_body(nxk_part* p, nxk_object* o, int ps) { rebind(p, o, ps); }

// Takes kernel bodies, not object tags, and leaves it to the caller to check that both are solids.
int nxk_clash_code(int target, int tool) { return clash_code(target, tool); }

double nxk_kernel_volume(int body) { return kernel_volume(body); }

// Sweeps curves into a bare kernel solid along a vector in metres. It adds no body object,
// expression or feature, so on success the new body is the caller's to place or delete.
int nxk_profile_sweep(nxk_part* p, const std::vector<tag_t>& curves, const double vector_m[3],
                      int* body, std::vector<int>* curve_pids) {
  *body = 0;
  // The profile reader takes a session list.
  auto l = std::make_unique<nx_list>();
  l->items = curves;
  // The plain pointer is kept because `l` is empty after the move, and the entry must still be
  // found and erased.
  nx_list* key = l.get();
  nxk_state().lists[key] = std::move(l);
  profile pr;
  int s = read_profile(p, key, &pr);
  // The temporary list goes before the status is looked at, so a failed read does not leave it in
  // the session.
  nxk_state().lists.erase(key);
  if (s) return s;
  // The sheet is swept from where the curves lie, so there is nothing to place first.
  auto move = [](int) { return 0; };
  auto grow = [&](int b) {
    int lateral = 0, err = 0;
    SWEENT(&b, vector_m, &lateral, &err);
    nxk_kernel_delete({lateral});
    return err;
  };
  s = profile_solid(pr, move, grow, body);
  nxk_kernel_delete(pr.curves);
  // The pids are written on success alone; after a failure the caller's vector keeps what it held.
  if (!s) *curve_pids = pr.pids;
  return s;
}

// Starts the call and then finds the work part. `p` is not written if the start fails, and is null
// when there is no work part, so check the status before using it.
int nxk_work_part_call(nxk_call& c, nxk_part** p) {
  if (int s = nxk_begin(c)) return s;
  *p = nxk_work_part();
  return *p ? 0 : NXK_ERR_NO_PART;
}
