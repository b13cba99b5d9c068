// Bodies made from one piece of geometry (wire, sheet, minimum) and assemblies.

#include <cmath>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// A new body of `type` with one region and one shell. [out] shell.
int new_body(int type, int* shell) {
  int body = psk_new(PSK_CLASS_BODY);
  int region = psk_new(PSK_CLASS_REGION);
  *shell = psk_new(PSK_CLASS_SHELL);
  psk_entity* r = psk_modify(region);
  r->body = body;
  r->owner = body;
  // Ownership is stored both ways: `kids` lists downwards (body, region, shell) and `owner` points
  // one level up, while `body` gives the region and shell a direct link to the top. Change one
  // direction and the other must follow.
  r->kids = {*shell};
  psk_entity* s = psk_modify(*shell);
  s->body = body;
  s->owner = region;
  psk_entity* b = psk_modify(body);
  b->type = type;
  b->kids = {region};
  return body;
}

// Makes an entity of class `cls` directly under the shell and links it both ways. Sheets pass a
// face, wires an edge and minimum bodies a vertex; the caller sets `geom` afterwards.
int add_shell_kid(int body, int shell, int cls) {
  int t = psk_new(cls);
  psk_entity* e = psk_modify(t);
  e->body = body;
  e->owner = shell;
  psk_modify(shell)->kids.push_back(t);
  return t;
}

// A minimum body on point `point`.
int minimum_body(int point) {
  int shell = 0;
  int body = new_body(PSK_BODY_MINIMUM, &shell);
  int v = add_shell_kid(body, shell, PSK_CLASS_VERTEX);
  // The vertex takes the given point tag itself, not a copy. Both callers have checked or made the
  // point by now, so nothing is validated here.
  psk_modify(v)->geom = point;
  psk_topology_debug_check(body);
  return body;
}

// The curve's end points over [t0, t1]. 0 or a store code.
int curve_ends(int curve, double t0, double t1, double a[3], double b[3]) {
  if (int err = psk_curve_eval(curve, t0, a, nullptr)) return err;
  return psk_curve_eval(curve, t1, b, nullptr);
}

}  // namespace

void CRBYGE(const int* geometry, const int* nopts, const int* options, const int* optdata,
            int* body, int* ifail) {
  // The trace reads `options` before the checks below, so it needs its own test for a zero count
  // or null array.
  psk_call_ctx c = psk_enter("CRBYGE", "geometry %d options %d first %d", *geometry, *nopts,
                             *nopts > 0 && options ? options[0] : 0);
  *body = -1;
  // The result is already -1 here, so each failure return below leaves that value with the caller.
  if (psk_fired(c, ifail)) return;
  const psk_entity* g = psk_get(*geometry);
  if (!g) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (g->cls != PSK_CLASS_CURVE && g->cls != PSK_CLASS_SURFACE) {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  }
  // Options: a curve's range (15801 with a list of two reals); nothing else.
  bool ranged = false;
  double t0 = 0, t1 = 0;
  if (*nopts < 0 || (*nopts > 0 && (!options || !optdata))) {
    *ifail = psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
    return;
  }
  for (int i = 0; i < *nopts; ++i) {
    // A range is accepted once and only for a curve, so a surface with any option at all ends
    // here.
    if (options[i] != PSK_CRBYGE_RANGE || g->cls != PSK_CLASS_CURVE || ranged) {
      *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
      return;
    }
    int err = 0;
    // `optdata[i]` is the tag of a list entity holding the values, not a value itself.
    const psk_entity* l = psk_get_class(optdata[i], PSK_CLASS_LIST, &err);
    if (!l) {
      *ifail = psk_leave(c, err);
      return;
    }
    // The negated comparison turns away equal bounds, reversed ones such as 2 to 1, and also NaN,
    // which a plain `>=` test would let through.
    if (l->type != PSK_LIST_REAL || l->reals.size() != 2 || !(l->reals[0] < l->reals[1])) {
      *ifail = psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
      return;
    }
    ranged = true;
    t0 = l->reals[0];
    t1 = l->reals[1];
  }
  // A sheet is one face on the whole surface, with no loops or edges made for it.
  if (g->cls == PSK_CLASS_SURFACE) {
    int shell = 0;
    int b = new_body(PSK_BODY_SHEET, &shell);
    int face = add_shell_kid(b, shell, PSK_CLASS_FACE);
    psk_modify(face)->geom = *geometry;
    psk_topology_debug_check(b);
    *body = b;
    *ifail = psk_leave(c, 0);
    return;
  }
  // A wire body: one edge, a vertex at each end (one for a closed curve).
  if (!ranged) {
    if (int err = psk_curve_interval(*geometry, &t0, &t1)) {
      *ifail = psk_leave(c, err);
      return;
    }
  }
  double a[3], b3[3];
  if (int err = curve_ends(*geometry, t0, t1, a, b3)) {
    *ifail = psk_leave(c, err);
    return;
  }
  double gap = std::sqrt((a[0] - b3[0]) * (a[0] - b3[0]) + (a[1] - b3[1]) * (a[1] - b3[1]) +
                         (a[2] - b3[2]) * (a[2] - b3[2]));
  int pa = 0, pb = 0;
  if (int err = psk_make_point(a, &pa)) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Ends no further apart than 1e-8 count as one point: a gap of 1e-9 gives a single shared
  // vertex, a gap of 1e-6 gives two. The test looks only at the end positions, so it also applies
  // to a range given by the caller.
  bool ring = gap <= 1e-8;
  if (!ring) psk_make_point(b3, &pb);
  int shell = 0;
  int bt = new_body(PSK_BODY_WIRE, &shell);
  int edge = add_shell_kid(bt, shell, PSK_CLASS_EDGE);
  // The vertices do not go through add_shell_kid: in a wire the shell lists only the edge, and the
  // vertices are reached through the edge's links.
  int va = psk_new(PSK_CLASS_VERTEX);
  psk_modify(va)->body = bt;
  psk_modify(va)->geom = pa;
  // On a closed curve both edge links name this same vertex, so neither is left at zero.
  int vb = va;
  if (!ring) {
    vb = psk_new(PSK_CLASS_VERTEX);
    psk_modify(vb)->body = bt;
    psk_modify(vb)->geom = pb;
  }
  psk_entity* e = psk_modify(edge);
  e->geom = *geometry;
  e->link[0] = va;
  e->link[1] = vb;
  psk_topology_debug_check(bt);
  *body = bt;
  *ifail = psk_leave(c, 0);
}

void CRMINO(int* point, int* ifail) {
  psk_call_ctx c = psk_enter("CRMINO", "point %d", *point);
  // `point` is both input and output, so the incoming tag is saved before the body tag or -1
  // overwrites it.
  int in = *point;
  if (c.fired) {
    *point = -1;
    *ifail = psk_leave(c, c.fault_error);
    return;
  }
  // No point given: the body sits at the origin.
  if (in != 0) {
    int err = 0;
    if (!psk_get_class(in, PSK_CLASS_POINT, &err)) {
      *point = -1;
      *ifail = psk_leave(c, err);
      return;
    }
  } else {
    const double origin[3] = {0, 0, 0};
    if (int err = psk_make_point(origin, &in)) {
      *point = -1;
      *ifail = psk_leave(c, err);
      return;
    }
  }
  *point = minimum_body(in);
  *ifail = psk_leave(c, 0);
}

int PK_POINT_make_minimum_body(int point, int* body) {
  psk_call_ctx c = psk_enter("PK_POINT_make_minimum_body", "point %d", point);
  if (body) *body = 0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!body) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  int err = 0;
  // Unlike CRMINO there is no default to the origin: a zero tag goes through the class check like
  // any other.
  if (!psk_get_class(point, PSK_CLASS_POINT, &err)) return psk_leave(c, err);
  *body = minimum_body(point);
  return psk_leave(c, 0);
}

void CREASS(const int* type, int* assembly, int* ifail) {
  psk_call_ctx c = psk_enter("CREASS", "type %d", *type);
  *assembly = 0;
  if (psk_fired(c, ifail)) return;
  if (*type != PSK_ASSEMBLY_TYPE) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  int a = psk_new(PSK_CLASS_ASSEMBLY);
  psk_modify(a)->type = PSK_ASSEMBLY_TYPE;
  *assembly = a;
  *ifail = psk_leave(c, 0);
}

namespace {

// True when assembly `a` is `part` or holds it, directly or through sub-assemblies.
bool holds(int a, int part, int depth) {
  if (a == part) return true;
  // Depth starts at 0, so the 65th level down answers true even without a cycle, which bounds the
  // recursion and makes CREINS refuse the part.
  if (depth > 64) return true;  // treat a runaway nesting as a cycle
  const psk_entity* e = psk_get(a);
  if (!e || e->cls != PSK_CLASS_ASSEMBLY) return false;
  for (int i : e->kids) {
    const psk_entity* ins = psk_get(i);
    // An assembly's kids are instances, and the part each one places is in its `geom`.
    if (ins && holds(ins->geom, part, depth + 1)) return true;
  }
  return false;
}

}  // namespace

void CREINS(const int* assembly, const int* part, const int* transform, const int* type,
            int* instance, int* ifail) {
  psk_call_ctx c = psk_enter("CREINS", "assembly %d part %d transform %d type %d", *assembly, *part,
                             *transform, *type);
  *instance = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  if (*type != PSK_INSTANCE_TYPE) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  if (!psk_get_class(*assembly, PSK_CLASS_ASSEMBLY, &err)) {
    *ifail = psk_leave(c, err);
    return;
  }
  // The cycle test below searches from the part down to the assembly. If A already holds B,
  // putting A into B finds B under A and is refused; putting an assembly into itself matches at
  // once.
  const psk_entity* p = psk_get(*part);
  if (!p) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  // A body or an assembly that does not hold this one already.
  if ((p->cls != PSK_CLASS_BODY && p->cls != PSK_CLASS_ASSEMBLY) ||
      (p->cls == PSK_CLASS_ASSEMBLY && holds(*part, *assembly, 0))) {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  }
  // A zero transform is allowed and is stored as it is in the instance's link.
  if (*transform && !psk_get_class(*transform, PSK_CLASS_TRANSFORM, &err)) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Nothing is made until all the checks have passed, so a refused call leaves the assembly
  // unchanged.
  int t = psk_new(PSK_CLASS_INSTANCE);
  psk_entity* ins = psk_modify(t);
  ins->type = PSK_INSTANCE_TYPE;
  ins->owner = *assembly;
  ins->geom = *part;
  ins->link[0] = *transform;
  // The assembly lists the instance, not the part, and the part is not modified, so one part can
  // be placed many times.
  psk_modify(*assembly)->kids.push_back(t);
  *instance = t;
  *ifail = psk_leave(c, 0);
}
