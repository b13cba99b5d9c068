/*
 * Creates, copies and frees design records, and stores a read code as an integer attribute on a
 * block's design entity. The record owns its name, which is duplicated on creation and released in
 * free_design. set_gco_read_leg_code uses the first design slot it finds, and appends a new
 * default design when the block has none.
 */
#include "gco/records/design.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <new>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"

namespace {
constexpr int32_t kReadLegCode = 30313;

gco::design* new_design() {
  gco::design* d = new (std::nothrow) gco::design();
  if (!d) print_gco_error(GCO_ERR_ALLOC, "create_design");
  return d;
}

// A copy of s in a new[] buffer; ok false when memory ran out.
char* dup_name(const char* s, bool* ok) {
  // A null name is a valid input and leaves ok alone, so callers must test ok and not the returned
  // pointer.
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  char* c = new (std::nothrow) char[n];
  if (!c) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(c, s, n);
  return c;
}
}  // namespace

gco::design* create_design(int mode) {
  // Keeping the low 16 bits makes 65535 count as -1. Mode 0 then returns the record as
  // constructed, while -1 goes on to fill in the default name, dates and unit factor.
  mode = (int16_t)mode;
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_design");
    return nullptr;
  }
  gco::design* d = new_design();
  if (!d || mode == 0) return d;
  bool ok = true;
  d->name = dup_name("GCODESIGN", &ok);
  if (!ok) {
    delete d;
    print_gco_error(GCO_ERR_ALLOC, "create_design");
    return nullptr;
  }
  // One clock reading serves both dates, so a new default design has equal creation and
  // modification dates.
  const int32_t now = (int32_t)std::time(nullptr);
  d->creation_date = now;
  d->last_modification_date = now;
  d->unit_factor = 1.0;
  return d;
}

gco::design* create_design(int mode, const char* name, int source_code, int32_t creation_date,
                           int32_t last_modification_date, double unit_factor) {
  mode = (int16_t)mode;
  if (mode != 900) return create_design(mode);
  gco::design* d = new_design();
  if (!d) return nullptr;
  bool ok = true;
  d->name = dup_name(name, &ok);
  if (!ok) {
    delete d;
    print_gco_error(GCO_ERR_ALLOC, "create_design");
    return nullptr;
  }
  d->source_code = (char)source_code;
  d->creation_date = creation_date;
  d->last_modification_date = last_modification_date;
  d->unit_factor = unit_factor;
  return d;
}

gco::design* copy_design(gco::design** src) {
  if (check_gco_pointer(GCO_DESIGN, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_design");
    return nullptr;
  }
  const gco::design* s = *src;
  // A source that check_null_structure reports as null is copied as an empty record. The cast to
  // unsigned char passes the source code as 0 to 255, and create_design narrows it back to the
  // same byte.
  gco::design* c = check_null_structure(GCO_DESIGN, src) == 0
                       ? create_design(0)
                       : create_design(900, s->name, (unsigned char)s->source_code,
                                       s->creation_date, s->last_modification_date,
                                       s->unit_factor);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_design");
  return c;
}

void free_design(gco::design** d) {
  if (check_gco_pointer(GCO_DESIGN, d) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_design");
    return;
  }
  // The name was allocated with new[], so any code that replaces it must do the same.
  delete[] (*d)->name;
  delete *d;
  *d = nullptr;
}

int set_gco_read_leg_code(gco_block* block, int code) {
  if (!block) return -1;
  for (int i = 0; block->slots && i < block->count; ++i) {
    // The search ends at the first design slot, since both paths beyond this test return. Later
    // designs in the block are left as they are.
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DESIGN) continue;
    if (attributes* l = s.attrs; l && l->items) {
      for (int k = 0; k < l->count; ++k) {
        attribute& a = l->items[k];
        // An existing value is overwritten in place, so repeated calls do not pile up attributes.
        // An entry with this code but another kind, or without values, is passed over.
        if (a.code == kReadLegCode && a.kind == 'i' && a.count > 0 && a.values) {
          a.values[0].i = code;
          return 0;
        }
      }
    }
    return add_int_attribute_k_u(block, i, kReadLegCode, "QV_ATTR_READ_LEG_CODE", code, ATTR_KNOWN);
  }
  // Room is made before the header and record exist, so a failure here leaves nothing to release.
  if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) {
    progress_error("set_gco_read_leg_code - failed to expand block\n");
    return -1;
  }
  entity_header* header = create_entity_header(600, GCO_DESIGN, 0, 'm', 'y', 'y', 'n');
  if (!header) {
    progress_error("set_gco_read_leg_code - failed to create DESIGN header\n");
    return -1;
  }
  gco::design* record = create_design(-1);
  if (!record) {
    free_entity_header(&header);
    progress_error("set_gco_read_leg_code - failed to create DESIGN record\n");
    return -1;
  }
  // The slot reference is taken only after any growth, because growing may move the slot array.
  // Both allocations have succeeded by now, so the earlier failures leave the count unchanged.
  const int at = block->count;
  gco_slot& s = block->slots[at];
  s.id = 1;
  s.header = header;
  s.record = record;
  // The count goes up before the attribute is added, so that index at already lies inside the
  // block. If adding it fails, the new design stays in the block and the failure code is returned.
  ++block->count;
  return add_int_attribute_k_u(block, at, kReadLegCode, "QV_ATTR_READ_LEG_CODE", code, ATTR_KNOWN);
}
