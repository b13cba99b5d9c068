// ENPBEN: the parameter box of a face, as the NX tie-back asks it.

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

void ENPBEN(const int* face, double range[4], int* ifail) {
  psk_call_ctx c = psk_enter("ENPBEN", "face %d", *face);
  for (int i = 0; i < 4; ++i) range[i] = 0.0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = 0;
  psk_get_class(*face, PSK_CLASS_FACE, &err);
  double box[4];
  if (!err) err = psk_face_uv_box(*face, box);
  if (!err)
    for (int i = 0; i < 4; ++i) range[i] = box[i];
  *ifail = psk_leave(c, err);
}
