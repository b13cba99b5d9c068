#include "gco/records/drawing.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <new>

#include "framework/run_log.h"

namespace {
constexpr int kDefaultMaskBits = 256;

void release(gco::drawing* d) {
  delete[] d->name;
  delete[] d->view_ids;
  delete[] d->layer_mask;
  delete[] d->entity_mask;
  delete d;
}

// A mask of count bits, all set.
uint16_t* full_mask(int count) {
  const int n = drawing_mask_words(count);
  uint16_t* m = new (std::nothrow) uint16_t[(size_t)n];
  if (m)
    for (int i = 0; i < n; ++i) m[i] = 0xFFFF;
  return m;
}

// The (count + 15) / 16 words of src (zeros when src is null). Null for a count of 0 or
// less; ok false when memory ran out.
uint16_t* copy_mask(const uint16_t* src, int count, bool* ok) {
  const int n = drawing_mask_words(count);
  if (n == 0) return nullptr;
  uint16_t* m = new (std::nothrow) uint16_t[(size_t)n]();
  if (!m) {
    *ok = false;
    return nullptr;
  }
  if (src) std::memcpy(m, src, sizeof(uint16_t) * (size_t)n);
  return m;
}

}  // namespace

void dump_mask_words(const char* name, const uint16_t* mask, int words) {
  std::string line;
  for (int i = 0; mask && i < words; ++i) line += std::to_string((int)mask[i]) + ",";
  progress_info("<int*>\t\t rd->%s = %s\n", name, line.c_str());
}

int drawing_mask_words(int count) { return count > 0 ? (int)(((int64_t)count + 15) / 16) : 0; }

gco::drawing* create_drawing(int mode) {
  mode = (int16_t)mode;
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_drawing");
    return nullptr;
  }
  gco::drawing* d = new (std::nothrow) gco::drawing();
  if (!d) {
    print_gco_error(GCO_ERR_ALLOC, "create_drawing");
    return nullptr;
  }
  if (mode == 0) return d;
  d->name = new (std::nothrow) char[sizeof "GCODRAWING"];
  d->layer_mask = full_mask(kDefaultMaskBits);
  d->entity_mask = full_mask(kDefaultMaskBits);
  if (!d->name || !d->layer_mask || !d->entity_mask) {
    release(d);
    print_gco_error(GCO_ERR_ALLOC, "create_drawing");
    return nullptr;
  }
  std::strcpy(d->name, "GCODRAWING");
  d->units = 1.0;
  d->extents.max_extent.x = 118.9;
  d->extents.max_extent.y = 84.1;
  d->scale = 1.0;
  d->layer_mask_count = kDefaultMaskBits;
  d->entity_mask_count = kDefaultMaskBits;
  const int32_t now = (int32_t)std::time(nullptr);
  d->creation_date = now;
  d->last_modification_date = now;
  return d;
}

gco::drawing* create_drawing(int mode, const char* name, int number, double units,
                             double min_x, double min_y, double max_x, double max_y,
                             double scale, int view_count, const int32_t* view_ids,
                             int layer_mask_count, const uint16_t* layer_mask,
                             int entity_mask_count, const uint16_t* entity_mask,
                             int32_t creation_date, int32_t last_modification_date) {
  mode = (int16_t)mode;
  if (mode != 1000) return create_drawing(mode);
  gco::drawing* d = new (std::nothrow) gco::drawing();
  if (!d) {
    print_gco_error(GCO_ERR_ALLOC, "create_drawing");
    return nullptr;
  }
  bool ok = true;
  if (name) {
    const size_t n = std::strlen(name) + 1;
    d->name = new (std::nothrow) char[n];
    if (d->name) {
      std::memcpy(d->name, name, n);
    } else {
      progress_error("DEBUG Error in malloc rd->name\n");
      ok = false;
    }
  }
  if (ok && view_count > 0) {
    d->view_ids = new (std::nothrow) int32_t[(size_t)view_count]();
    if (d->view_ids) {
      if (view_ids) std::memcpy(d->view_ids, view_ids, sizeof(int32_t) * (size_t)view_count);
      d->view_count = view_count;
    } else {
      progress_error("Error in malloc rd->view_ids\n");
      ok = false;
    }
  }
  if (ok) {
    d->layer_mask = copy_mask(layer_mask, layer_mask_count, &ok);
    if (!ok) progress_error("DEBUG Error in malloc rd->layer_mask\n");
  }
  if (ok) {
    d->entity_mask = copy_mask(entity_mask, entity_mask_count, &ok);
    if (!ok) progress_error("DEBUG Error in malloc rd->entity_mask\n");
  }
  if (!ok) {
    release(d);
    print_gco_error(GCO_ERR_ALLOC, "create_drawing");
    return nullptr;
  }
  d->number = number;
  d->units = units;
  d->extents.min_extent.x = min_x;
  d->extents.min_extent.y = min_y;
  d->extents.max_extent.x = max_x;
  d->extents.max_extent.y = max_y;
  d->scale = scale;
  d->layer_mask_count = layer_mask_count > 0 ? layer_mask_count : 0;
  d->entity_mask_count = entity_mask_count > 0 ? entity_mask_count : 0;
  d->creation_date = creation_date;
  d->last_modification_date = last_modification_date;
  return d;
}

gco::drawing* copy_drawing(gco::drawing** src) {
  if (check_gco_pointer(GCO_DRAWING, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_drawing");
    return nullptr;
  }
  const gco::drawing* s = *src;
  gco::drawing* c = nullptr;
  if (check_null_structure(GCO_DRAWING, src) == 0) {
    c = create_drawing(0);
  } else {
    c = create_drawing(1000, s->name, s->number, s->units, s->extents.min_extent.x,
                       s->extents.min_extent.y, s->extents.max_extent.x,
                       s->extents.max_extent.y, s->scale, s->view_ids ? s->view_count : 0,
                       s->view_ids, s->layer_mask ? s->layer_mask_count : 0, s->layer_mask,
                       s->entity_mask ? s->entity_mask_count : 0, s->entity_mask,
                       s->creation_date, s->last_modification_date);
  }
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_drawing");
  return c;
}

void free_drawing(gco::drawing** d) {
  if (check_gco_pointer(GCO_DRAWING, d) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_drawing");
    return;
  }
  if ((*d)->rec_type != GCO_DRAWING) return;
  release(*d);
  *d = nullptr;
}

void dump_gco_drawing(const gco::drawing* d) {
  if (!d) return;
  progress_info("----------- GCO DRAWING OBJECT STRUCTURE -----------\n");
  progress_info("<char*>\t rd->name = %s\n", d->name ? d->name : "");
  progress_info("<int>\t\t rd->number = %d\n", d->number);
  progress_info("<double>\t rd->units = %f\n", d->units);
  progress_info("<double>\t rd->extents.min_extent.x = %f\n", d->extents.min_extent.x);
  progress_info("<double>\t rd->extents.min_extent.y = %f\n", d->extents.min_extent.y);
  progress_info("<double>\t rd->extents.max_extent.x = %f\n", d->extents.max_extent.x);
  progress_info("<double>\t rd->extents.max_extent.y = %f\n", d->extents.max_extent.y);
  progress_info("<double>\t rd->scale = %f\n", d->scale);
  progress_info("<int>\t\t rd->view_count = %i\n", d->view_count);
  for (int i = 0; d->view_ids && i < d->view_count; ++i)
    progress_info("<int>\t\t rd->view_ids[%d] = %d\n", i, d->view_ids[i]);
  progress_info("<int>\t\t rd->layer_mask_count = %i\n", d->layer_mask_count);
  dump_mask_words("layer_mask", d->layer_mask, drawing_mask_words(d->layer_mask_count));
  progress_info("<int>\t\t rd->entity_mask_count = %i\n", d->entity_mask_count);
  dump_mask_words("entity_mask", d->entity_mask, drawing_mask_words(d->entity_mask_count));
  progress_info("<int>\t\t rd->creation_date = %d\n", d->creation_date);
  progress_info("<int>\t\t rd->last_modification_date = %d\n", d->last_modification_date);
  progress_info("---------------------- END ---------------------------\n");
}
