// Tolerant edges and vertices: SETLEN and OUTLEN.

#include <algorithm>
#include <cmath>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// Answers the entity only when the tag is live and names an edge or a vertex; otherwise null, with
// *err telling a dead tag from a wrong class.
const psk_entity* tolerant_entity(int tag, int* err) {
  const psk_entity* e = psk_get(tag);
  *err = 0;
  if (!e) *err = PSK_ERR_BAD_TAG;
  else if (e->cls != PSK_CLASS_EDGE && e->cls != PSK_CLASS_VERTEX) *err = PSK_ERR_WRONG_CLASS;
  return *err ? nullptr : e;
}

}  // namespace

// The session precision is the floor: an entity whose stored tolerance is 0, and a dead tag too,
// answer the precision.
double psk_tolerance_of(int tag) {
  const psk_entity* e = psk_get(tag);
  double t = e ? e->tolerance : 0.0;
  return std::max(t, PSK_SESSION_PRECISION);
}

void SETLEN(const int* entity, const double* tol, int* list, int* ifail) {
  psk_call_ctx c = psk_enter("SETLEN", "entity %d tol %.17g", *entity, *tol);
  *list = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  if (!tolerant_entity(*entity, &err)) {
    *ifail = psk_leave(c, err);
    return;
  }
  // NaN fails this test too.
  if (!(*tol >= PSK_SESSION_PRECISION) || !std::isfinite(*tol)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOLERANCE);
    return;
  }
  // Written through psk_modify so that a roll mark set earlier can bring the old tolerance back.
  psk_modify(*entity)->tolerance = *tol;
  // The caller gets a new tag list with one item, the entity itself.
  int l = psk_new(PSK_CLASS_LIST);
  psk_entity* le = psk_modify(l);
  le->type = PSK_LIST_TAG;
  le->ints.push_back(*entity);
  *list = l;
  *ifail = psk_leave(c, 0);
}

void OUTLEN(const int* entity, double* tol, int* ifail) {
  psk_call_ctx c = psk_enter("OUTLEN", "entity %d", *entity);
  *tol = 0.0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  if (tolerant_entity(*entity, &err)) *tol = psk_tolerance_of(*entity);
  *ifail = psk_leave(c, err);
}
