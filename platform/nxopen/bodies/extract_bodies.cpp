// EXTRACT_BODY features: kernel copies of a body that name it as their tool body.

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/standin.h"
#include "platform/parasolid/ki.h"

// Copies the kernel body behind a tag into a new body object of the same part, gives it the
// source's layer and color, and records a feature that holds the copy and has the source as its
// input.
int nxk_create_extract_body(tag_t body, tag_t* feature) {
  *feature = 0;
  nxk_call c("nxk_create_extract_body", body);
  c.tag(body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* b = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &b, &p)) return c.done(s);
  int copy = 0, err = 0;
  COPYEN(&b->ps_body, &copy, &err);
  if (err) {
    // No object will hold this copy, so it goes.
    if (copy) nxk_delete_body(copy);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_object* made = nxk_add_body(p, copy);
  made->layer = b->layer;
  made->color = b->color;
  *feature = nxk_add_feature(p, NXK_FEATURE_EXTRACT_BODY, {made->pid}, {b->pid}, {})->tag;
  c.tag(*feature);
  return c.done(0);
}
