// Smart scalars, points and assembly-context transforms; WAVE linked bodies.

#include <algorithm>
#include <cmath>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_smart.h"
#include "platform/parasolid/ki.h"

namespace {

// The part of a part tag or of a live object: 0 with it, or a status.
int part_of_object(tag_t object_in_part, nxk_part** p) {
  *p = nxk_part_of_tag(object_in_part);
  // The part lookup comes first because a part tag names no object. Any other tag goes to
  // nxk_object_of, which fills p along with an object that is dropped here.
  if (*p) return 0;
  nxk_object* o = nullptr;
  return nxk_object_of(object_in_part, &o, p);
}

// A live object of `type`: 0, or 990001/990010/990002.
int typed(tag_t tag, int type, nxk_object** o, nxk_part** p) {
  // A failed lookup must return here, since the next line reads through o.
  if (int s = nxk_object_of(tag, o, p)) return s;
  return (*o)->type == type ? 0 : NXK_ERR_WRONG_TYPE;
}

// This is a range test, so it relies on the numeric order of the option constants. nxk_smart_valid
// applies the same test to stored scalars.
bool option_valid(int option) {
  return option >= UF_SO_update_within_modeling && option <= UF_SO_update_after_parent_body;
}

// The kind text must be one that nxk_smart_valid and smart_parents compare against, and refs are
// pids, not tags.
nxk_object* add(nxk_part* p, int type, const char* kind, std::vector<int> ints,
                std::vector<int> refs, std::vector<double> reals) {
  nxk_object* o = nxk_add_object(p, type, 0);
  o->geom = nxk_geom{kind, std::move(ints), std::move(refs), std::move(reals)};
  return o;
}

}  // namespace

int UF_SO_create_scalar_double(tag_t object_in_part, int update_option, double value,
                               tag_t* scalar) {
  *scalar = 0;
  nxk_call c("UF_SO_create_scalar_double", object_in_part);
  c.tag(object_in_part).num(update_option).num(value);
  // Arguments are recorded on c before nxk_begin, and every exit passes through c.done. The output
  // tag was cleared earlier, so each failure hands back 0.
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_of_object(object_in_part, &p)) return c.done(s);
  // Both conditions are repeated by nxk_smart_valid, so a scalar accepted here also passes that
  // check.
  if (!option_valid(update_option) || !std::isfinite(value)) return c.done(NXK_ERR_INVALID_ARG);
  *scalar = add(p, UF_scalar_type, "SCALAR", {update_option}, {}, {value})->tag;
  c.tag(*scalar);
  return c.done(0);
}

int UF_SO_ask_double_of_scalar(tag_t scalar, double* value) {
  *value = 0.0;
  nxk_call c("UF_SO_ask_double_of_scalar", scalar);
  c.tag(scalar);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // The type test guards the read of reals below: at(0) throws on an object whose payload has no
  // real.
  if (int s = typed(scalar, UF_scalar_type, &o, &p)) return c.done(s);
  *value = o->geom.reals.at(0);
  return c.done(0);
}

int UF_SO_create_point_3_scalars(tag_t object_in_part, int update_option,
                                 const tag_t scalars[3], tag_t* point) {
  *point = 0;
  nxk_call c("UF_SO_create_point_3_scalars", object_in_part);
  c.tag(object_in_part).num(update_option);
  for (int i = 0; i < 3; ++i) c.tag(scalars[i]);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_of_object(object_in_part, &p)) return c.done(s);
  if (!option_valid(update_option)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> pids;
  std::vector<double> xyz;
  // Each scalar is kept twice: its pid as a parent and its present value as a coordinate. Scalars
  // holding 1, 2 and 3 give three refs and reals {1, 2, 3}. The point is added after the loop, so
  // a bad third scalar leaves nothing behind.
  for (int i = 0; i < 3; ++i) {
    nxk_object* o = nullptr;
    nxk_part* sp = nullptr;
    if (int s = typed(scalars[i], UF_scalar_type, &o, &sp)) return c.done(s);
    // Refs are pids, which are looked up within one part, so a scalar of another part can't be a
    // parent here.
    if (sp != p) return c.done(NXK_ERR_INVALID_ARG);
    pids.push_back(o->pid);
    xyz.push_back(o->geom.reals.at(0));
  }
  *point = add(p, UF_point_type, "POINT", {}, pids, xyz)->tag;
  c.tag(*point);
  return c.done(0);
}

int UF_SO_create_xform_assy_ctxt(tag_t object_in_part, tag_t from_part_occ, tag_t to_part_occ,
                                 tag_t* xform) {
  *xform = 0;
  nxk_call c("UF_SO_create_xform_assy_ctxt", object_in_part);
  c.tag(object_in_part).tag(from_part_occ).tag(to_part_occ);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_of_object(object_in_part, &p)) return c.done(s);
  // Only the map up to the root is offered, which a null to_part_occ selects.
  if (to_part_occ != 0) return c.done(NXK_ERR_NOT_AVAILABLE);
  nxk_part* root = nullptr;
  double m[12];
  // The root of the occurrence's tree must be the part that receives the transform, because the
  // map leads into that root's coordinates.
  if (nxk_part_occ_map(from_part_occ, &root, m) || root != p) return c.done(NXK_ERR_WRONG_TYPE);
  const double f = nxk_part_metres(p);
  // Entries 3, 7 and 11 are the translation, which arrives in metres and is stored in part units.
  // In a millimetre part f is 0.001, so 0.25 becomes 250. The rotation entries have no unit and
  // stay as they are.
  for (int k = 0; k < 3; ++k) m[4 * k + 3] /= f;
  *xform = add(p, UF_xform_type, "XFORM", {}, {}, std::vector<double>(m, m + 12))->tag;
  c.tag(*xform);
  return c.done(0);
}

int UF_SO_ask_xform_matrix(tag_t xform, double map[12]) {
  // A failed call leaves twelve zeros, not an identity.
  std::fill(map, map + 12, 0.0);
  nxk_call c("UF_SO_ask_xform_matrix", xform);
  c.tag(xform);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = typed(xform, UF_xform_type, &o, &p)) return c.done(s);
  // The whole payload is copied, so map relies on the twelve values that
  // UF_SO_create_xform_assy_ctxt stores and nxk_smart_valid demands.
  std::copy(o->geom.reals.begin(), o->geom.reals.end(), map);
  return c.done(0);
}

int UF_WAVE_create_linked_body(tag_t body, tag_t xform, tag_t object_in_part, int associative,
                               tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_WAVE_create_linked_body", body);
  c.tag(body).tag(xform).tag(object_in_part).num(associative);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_of_object(object_in_part, &p)) return c.done(s);
  nxk_object* b = nullptr;
  // The source body's part is not compared with p, so a body of another part can be linked. Only
  // the transform must belong to p.
  if (int s = nxk_body_arg(body, &b, nullptr)) return c.done(s);
  // The kernel matrix has four rows. The twelve stored values replace the first three, and the
  // last row stays 0 0 0 1.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<int> inputs;
  if (xform) {
    nxk_object* x = nullptr;
    nxk_part* xp = nullptr;
    if (int s = typed(xform, UF_xform_type, &x, &xp)) return c.done(s);
    if (xp != p) return c.done(NXK_ERR_INVALID_ARG);
    std::copy(x->geom.reals.begin(), x->geom.reals.end(), m);
    // This undoes the division in UF_SO_create_xform_assy_ctxt: 250 in a millimetre part becomes
    // 0.25 metres again.
    for (int k = 0; k < 3; ++k) m[4 * k + 3] *= nxk_part_metres(p);
    inputs.push_back(x->pid);
  }
  int copy = 0, move = 0, err = 0;
  // The copy is what gets moved, so the source body keeps its place.
  COPYEN(&b->ps_body, &copy, &err);
  if (!err && xform) {
    CRETFM(m, &move, &err);
    if (!err) APPTRA(&copy, &move, &err);
    // The kernel transform is needed only for this move, so it is deleted whether or not APPTRA
    // succeeded.
    nxk_kernel_delete({move});
  }
  if (err) {
    // The copy belongs to no part object yet, so a failed move must delete it here or it would
    // stay in the kernel.
    if (copy) nxk_delete_body(copy);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  // The body object is made first because the feature lists its pid.
  nxk_object* made = nxk_add_body(p, copy);
  nxk_object* link = nxk_add_feature(p, NXK_FEATURE_LINKED_BODY, {made->pid}, inputs,
                                     {associative ? 1.0 : 0.0});
  nxk_record_link_source(link, body);
  *feature = link->tag;
  c.tag(*feature);
  return c.done(0);
}

int nxk_smart_valid(const nxk_object& o, std::string* why) {
  const nxk_geom& g = o.geom;
  bool finite = true;
  // Finiteness is gathered once over all reals, and each branch below tests it along with its own
  // counts.
  for (double v : g.reals) finite = finite && std::isfinite(v);
  if (g.kind == "SCALAR" && o.type == UF_scalar_type) {
    // The size test must precede ints[0]. The comma in the return sets the message and then yields
    // 0.
    if (g.ints.size() != 1 || !option_valid(g.ints[0]) || !g.refs.empty() ||
        g.reals.size() != 1 || !finite)
      return *why = "a SCALAR holds its update option and a finite value", 0;
    return 1;
  }
  if (g.kind == "XFORM" && o.type == UF_xform_type) {
    if (!g.ints.empty() || !g.refs.empty() || g.reals.size() != 12 || !finite)
      return *why = "an XFORM holds 12 finite values", 0;
    const double* r = g.reals.data();
    // The translation entries 3, 7 and 11 are left out, so only the three rotation rows are
    // tested.
    const double rows[9] = {r[0], r[1], r[2], r[4], r[5], r[6], r[8], r[9], r[10]};
    if (!nxk_matrix_valid(rows)) return *why = "an XFORM's rotation is not orthonormal", 0;
    return 1;
  }
  *why = "unknown payload kind " + g.kind.substr(0, 16) + " for type " + std::to_string(o.type);
  return 0;
}
