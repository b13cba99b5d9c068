/*
 * Makes, copies, prints and frees primitive-solid records, each a kind number plus the data for
 * that kind. The kind decides how the data is held: 14 and 15 carry an id, 10 owns a plane record,
 * and the others go through a descriptor from psol_sub_desc_of. Copy, free and dump each branch on
 * it, so a change to how a kind is held must be made in all three.
 */
#include "gco/records/psol.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/plane.h"
#include "gco/records/psol_fields.h"
#include "gco/records/record_helpers.h"

namespace {
// Indexed by kind, so the order is fixed. Entry 10 reads "unknown" although that kind is the
// plane; dump_gco_psol supplies that word itself.
const char* const kWords[32] = {"unknown",
                                "sphere",
                                "parallelpiped",
                                "cylinder",
                                "cone",
                                "torus",
                                "vase",
                                "pipe solid",
                                "prism",
                                "pyramid",
                                "unknown",
                                "close solid",
                                "offset solid",
                                "project solid",
                                "volume",
                                "fsol",
                                "hole",
                                "slot",
                                "groove",
                                "pocket",
                                "boss",
                                "pad",
                                "user",
                                "fillet",
                                "draft",
                                "chamfer",
                                "shell",
                                "sweep",
                                "instance",
                                "transform",
                                "variable fillet",
                                "thick"};

// Records of these kinds name their primitive by prim_id, and a copy carries the same id instead
// of duplicating anything.
bool by_reference(int kind) { return kind == 14 || kind == 15; }
}  // namespace

const char* psol_kind_word(int kind) { return kind >= 1 && kind <= 31 ? kWords[kind] : "unknown"; }

gco::psol* create_psol(int mode, int kind) {
  int m = gco_mode16(mode);
  // A wrong mode is only reported; the caller still gets a default record, with the kind argument
  // ignored.
  if (m != 0 && m != -1 && m != 2600) print_gco_error(GCO_ERR_CREATE, "create_psol");
  gco::psol* p = new (std::nothrow) gco::psol();
  if (!p) {
    print_gco_error(GCO_ERR_ALLOC, "create_psol");
    return nullptr;
  }
  if (m == 2600) p->kind = kind;
  return p;
}

gco::psol* copy_psol(gco::psol** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_psol");
    return nullptr;
  }
  const gco::psol* s = *src;
  // Kind 0 takes the default form, while any other value, even one out of range, is carried into
  // the copy.
  gco::psol* c = s->kind != 0 ? create_psol(2600, s->kind) : create_psol(0);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_psol");
    return nullptr;
  }
  // Not treated as a failure: the copy comes back with its kind but no primitive, so kind 40 gives
  // a record of kind 40 with nothing attached.
  if (s->kind < 1 || s->kind > 31) {
    screen_message("ERROR: Primitive not set\n");
    return c;
  }
  if (by_reference(s->kind)) {
    c->prim_id = s->prim_id;
    return c;
  }
  if (s->kind == 10) {
    gco::plane* pl = static_cast<gco::plane*>(s->prim);
    c->prim = copy_plane(&pl);
  } else {
    // The descriptor is dereferenced directly, so every kind that reaches this branch needs one; a
    // new kind without a descriptor has to be handled before this point.
    c->prim = psol_sub_copy(*psol_sub_desc_of(s->kind), s->prim);
  }
  // A primitive that cannot be copied fails the whole copy. For instance, a plane record with a
  // null prim makes copy_plane return null. With c->prim null, free_psol frees just the outer
  // record.
  if (!c->prim) {
    free_psol(&c);
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_psol");
    return nullptr;
  }
  return c;
}

void free_psol(gco::psol** p) {
  if (!p || !*p) return;
  gco::psol* r = *p;
  if (r->prim) {
    if (r->kind == 10) {
      // free_plane clears only this local pointer; r->prim keeps the old address, which does no
      // harm because r is deleted below.
      gco::plane* pl = static_cast<gco::plane*>(r->prim);
      free_plane(&pl);
    } else if (const psol_sub_desc* d = psol_sub_desc_of(r->kind)) {
      psol_sub_free(*d, &r->prim);
    }
    // Any other kind cannot own a sub-record of a known layout; its pointer is left alone.
  }
  delete r;
  *p = nullptr;
}

void dump_gco_psol(const gco::psol* p) {
  if (!p) return;
  progress_info("----------- GCO PSOL OBJECT STRUCTURE -----------\n");
  progress_info("<int>    rd->kind = %d (%s)\n", p->kind,
                p->kind == 10 ? "plane" : psol_kind_word(p->kind));
  if (by_reference(p->kind)) {
    progress_info("<int>    rd->prim = %d\n", p->prim_id);
  } else if (p->kind == 10) {
    dump_gco_plane(static_cast<const gco::plane*>(p->prim));
  } else if (const psol_sub_desc* d = psol_sub_desc_of(p->kind)) {
    psol_sub_dump(*d, p->prim, "rd->prim");
  }
  progress_info("---------------------- END ---------------------------\n");
}
