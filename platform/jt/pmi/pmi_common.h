#pragma once
// Shared pieces of the PMI classes: setters with a visibility flag, leader setters, and the
// sub-entities a call hands out through a pointer reference. Internal to platform/jt.

#include <string>
#include <vector>

#include "platform/jt/core/state.h"

inline void jtk_put(jtk_call& c, int v) { c.i(v); }
inline void jtk_put(jtk_call& c, long v) { c.l(v); }
inline void jtk_put(jtk_call& c, double v) { c.d(v); }
inline void jtk_put(jtk_call& c, const JtkString& v) { c.s(v.bytes()); }

// Ends a setter whose last argument is the visibility flag: 0 or 1, else refused.
inline int jtk_visible_set(jtk_call& c, JtkEntity* self, int visibility) {
  c.i(visibility);
  if (c.fired()) return c.done(c.armed());
  if (visibility != 0 && visibility != 1) return c.done(0);
  c.record(self);
  return c.done(1);
}

// The same for a leader setter: the leader must exist.
inline int jtk_leader_set(jtk_call& c, JtkEntity* self, int leader, int visibility) {
  c.i(visibility);
  if (c.fired()) return c.done(c.armed());
  if (visibility != 0 && visibility != 1) return c.done(0);
  if (leader < 0 || leader >= jtk_access::of(self)->leaders) return c.done(0);
  c.record(self);
  return c.done(1);
}

// A setter without a visibility flag.
inline int jtk_plain_set(jtk_call& c, JtkEntity* self) {
  if (c.fired()) return c.done(c.armed());
  c.record(self);
  return c.done(1);
}

// The sub-entity of a call that hands one out through `sub`: the one handed in (of `type`,
// held by no parent yet) or a new one, attached to self. Null when refused. A new one
// carries no maker's reference: its parent's is the only one.
template <class T>
T* jtk_sub_entity(JtkEntity* self, T* sub, int type) {
  if (sub) {
    const jtk_data* sd = jtk_access::of(sub);
    if (!sd || sd->type != type) return nullptr;
    return jtk_attach(self, sub, 0) ? sub : nullptr;
  }
  T* e = jtk_access::make<T>(type, "()");
  jtk_data* d = jtk_access::of(e);
  d->refs = 0;
  d->maker_ref = 0;
  jtk_attach(self, e, 0);
  return e;
}

// Keeps a reference (shared by any number of holders; once per holder).
inline void jtk_hold_shared(JtkEntity* self, JtkEntity* e) {
  const jtk_data* d = jtk_access::of(e);
  for (JtkEntity* h : d->holders)
    if (h == self) return;
  jtk_attach(self, e, 1);
}

inline int jtk_is_reference(const JtkRefCounted* e) {
  const jtk_data* d = jtk_access::of(e);
  return d && (d->type == JtkREFERENCE || d->type == JtkPMIREFERENCE);
}

// Setter bodies: a value (int, long, double or text) then the visibility flag.
#define JTK_PMI_SET(Class, method, T)                  \
  int Class::method(T v, int visibility) {             \
    jtk_call c(#Class "::" #method, this);             \
    jtk_put(c, v);                                     \
    return jtk_visible_set(c, this, visibility);       \
  }

#define JTK_PMI_SET_XYZ(Class, method)                                 \
  int Class::method(double x, double y, double z, int visibility) {    \
    jtk_call c(#Class "::" #method, this);                             \
    c.d(x).d(y).d(z);                                                  \
    return jtk_visible_set(c, this, visibility);                       \
  }

#define JTK_PMI_LEADER(Class, method, T)               \
  int Class::method(int leader, T v, int visibility) { \
    jtk_call c(#Class "::" #method, this);             \
    c.i(leader);                                       \
    jtk_put(c, v);                                     \
    return jtk_leader_set(c, this, leader, visibility); \
  }
