/*
 * Creates, copies, frees and lists the records that hold member ids, with one struct serving both
 * details and groups. The mode picks the type code, and the copy routines reuse the long create
 * form so that ids are duplicated in one place. Copying a group also updates an attribute on the
 * target slot.
 */
#include "gco/records/detail.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"
#include "gco/typed_attributes.h"

namespace {
gco::detail* new_detail(int32_t type) {
  gco::detail* d = new (std::nothrow) gco::detail();
  if (!d) {
    print_gco_error(GCO_ERR_ALLOC, "create_detail");
    return nullptr;
  }
  d->rec_type = type;
  return d;
}
}  // namespace

gco::detail* create_detail(int mode) {
  switch (mode) {
    case 0:
    case -1:
      return new_detail(GCO_DETAIL);
    case 2:
    case -2:
      return new_detail(GCO_GROUP);
    default:
      print_gco_error(GCO_ERR_CREATE, "create_detail");
      return new_detail(GCO_DETAIL);
  }
}

gco::detail* create_detail(int mode, int count, const int32_t* ids) {
  if (mode != 2700 && mode != 2701) return create_detail(mode);
  if (count > 0 && !ids) {
    print_gco_error(GCO_ERR_NULL, "create_detail");
    return nullptr;
  }
  gco::detail* d = new_detail(mode == 2700 ? GCO_DETAIL : GCO_GROUP);
  // With no members the record keeps count 0 and a null id array, whatever ids was.
  if (!d || count <= 0) return d;
  d->ent_ids = new (std::nothrow) int32_t[(size_t)count];
  if (!d->ent_ids) {
    print_gco_error(GCO_ERR_ALLOC, "create_detail");
    delete d;
    return nullptr;
  }
  for (int i = 0; i < count; ++i) d->ent_ids[i] = ids[i];
  // The count is set only once the array is filled, so it never describes ids that are not there.
  d->num_ents = count;
  return d;
}

gco::detail* copy_detail(gco::detail** src) {
  gco::detail* c = nullptr;
  // A source without an id array is passed as count 0, which avoids the null ids error. Mode 2700
  // is fixed, so a group source also comes out as type 35.
  if (src && *src) c = create_detail(2700, (*src)->ent_ids ? (*src)->num_ents : 0, (*src)->ent_ids);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_detail");
  return c;
}

int copy_group(gco_slot* src, gco_slot* dst) {
  if (!src || !dst || !src->record) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_group");
    return -1;
  }
  const gco::detail* s = static_cast<const gco::detail*>(src->record);
  gco::detail* g = create_detail(2701, s->ent_ids ? s->num_ents : 0, s->ent_ids);
  if (!g) return -1;
  // The attribute routines work on a block; a one-slot view of dst stands in for it.
  gco_block view;
  view.slots = dst;
  view.count = 1;
  view.capacity = 1;
  // The attribute is set before the record is stored, so a failure can drop g and leave
  // dst->record as it was.
  if (set_num_alloc_attr(&view, 0, g->num_ents) != 0) {
    free_detail(&g);
    return -1;
  }
  dst->record = g;
  return 0;
}

void free_detail(gco::detail** d) {
  if (!d || !*d) {
    if (d) *d = nullptr;
    return;
  }
  delete[](*d)->ent_ids;
  delete *d;
  *d = nullptr;
}

void dump_gco_detail(const gco::detail* d) {
  if (!d) return;
  progress_info("----------- GCO DETAIL OBJECT STRUCTURE -----------\n");
  progress_info("Info: num_ents %d\n", d->num_ents);
  // The array is tested along with the count, so a record with a count but no ids lists nothing.
  for (int i = 0; d->ent_ids && i < d->num_ents; ++i) {
    progress_info("\nInfo: ");
    progress_info("%d ", d->ent_ids[i]);
  }
  progress_info("\n");
}
