/*
 * Builds, copies, frees and prints camera records. The record and its name are both allocated in
 * with_name, and the create overloads end up there, so a caller gets either a record with a name
 * buffer or null. Defaults come from the member initialisers of the struct, and the longer
 * overloads only overwrite fields on top of them. copy_view_3d rebuilds the record through mode
 * 3403 instead of copying the struct, which gives the copy its own name buffer for free_view_3d to
 * delete.
 */
#include "gco/records/view_3d.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "framework/run_log.h"

namespace {
// A null name is stored as an empty string of one byte, so a record from here has a non-null name.
// If the second allocation fails, the record is deleted before the report and nothing leaks.
gco::view_3d* with_name(const char* name) {
  gco::view_3d* v = new (std::nothrow) gco::view_3d();
  if (!v) {
    print_gco_error(GCO_ERR_ALLOC, "create_view_3d");
    return nullptr;
  }
  const char* n = name ? name : "";
  const size_t len = std::strlen(n) + 1;
  v->name = new (std::nothrow) char[len];
  if (!v->name) {
    delete v;
    print_gco_error(GCO_ERR_ALLOC, "create_view_3d");
    return nullptr;
  }
  std::memcpy(v->name, n, len);
  return v;
}

// A null source leaves the destination alone, which is how an omitted vector keeps its default.
void set3(double* dst, const double* src) {
  if (src) std::memcpy(dst, src, 3 * sizeof(double));
}

// Reads the values of mode 3402 in turn; what the list does not hold keeps its value.
struct value_cursor {
  // Both pointers refer to the caller's initializer list, so a cursor must not outlive the call
  // that received the list.
  const double* at;
  const double* end;
  bool next(double* out) {
    if (at == end) return false;
    *out = *at++;
    return true;
  }
  // Chosen by the pointer type of the field. The range test precedes the cast because converting
  // an out-of-range double to an integer is undefined; in range, the fraction is dropped, so 2.9
  // gives 2.
  bool next(int32_t* out) {
    double d;
    if (!next(&d)) return false;
    // A value that is no integer flag (NaN, out of range) counts as 0.
    *out = d >= -2147483648.0 && d <= 2147483647.0 ? (int32_t)d : 0;
    return true;
  }
};
}  // namespace

gco::view_3d* create_view_3d(int mode) {
  mode = (int16_t)mode;
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_view_3d");
    return nullptr;
  }
  return with_name("");
}

gco::view_3d* create_view_3d(int mode, const char* name, const double* origin,
                             const double* xvec, const double* yvec,
                             std::initializer_list<double> further) {
  mode = (int16_t)mode;
  // Modes 0 and -1 still succeed here, but yield the default view and ignore the other arguments.
  if (mode != 3401 && mode != 3402) return create_view_3d(mode);
  gco::view_3d* v = with_name(name);
  if (!v) return nullptr;
  set3(v->origin, origin);
  set3(v->xvec, xvec);
  set3(v->yvec, yvec);
  if (mode == 3401) return v;
  value_cursor c{further.begin(), further.end()};
  // Each flag decides whether the next value belongs to it, so positions shift. The list {0, 2.5,
  // 1, -10, 10, 0} gives autofit 0, scale 2.5, zclip 1, zmin -10, zmax 10 and perspective 0; pdist
  // stays 1000 and the window is untouched.
  if (c.next(&v->autofit) && v->autofit == 0) c.next(&v->scale);
  if (c.next(&v->zclip) && v->zclip == 1) {
    c.next(&v->zmin);
    c.next(&v->zmax);
  }
  if (c.next(&v->perspective) && v->perspective == 1) c.next(&v->pdist);
  c.next(&v->xmin);
  c.next(&v->xmax);
  c.next(&v->ymin);
  c.next(&v->ymax);
  return v;
}

gco::view_3d* create_view_3d(int mode, const char* name, const double* origin,
                             const double* xvec, const double* yvec, int autofit, double scale,
                             int zclip, double zmin, double zmax, int perspective, double pdist,
                             double xmin, double xmax, double ymin, double ymax) {
  mode = (int16_t)mode;
  if (mode != 3403) return create_view_3d(mode);
  gco::view_3d* v = create_view_3d(3401, name, origin, xvec, yvec);
  if (!v) return nullptr;
  v->autofit = autofit;
  v->scale = scale;
  v->zclip = zclip;
  v->zmin = zmin;
  v->zmax = zmax;
  v->perspective = perspective;
  v->pdist = pdist;
  v->xmin = xmin;
  v->xmax = xmax;
  v->ymin = ymin;
  v->ymax = ymax;
  return v;
}

gco::view_3d* copy_view_3d(gco::view_3d** src) {
  if (check_gco_pointer(GCO_VIEW_3D, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_view_3d");
    return nullptr;
  }
  const gco::view_3d* s = *src;
  // A zero result selects a default view, and then none of the source's fields are carried over.
  gco::view_3d* c =
      check_null_structure(GCO_VIEW_3D, src) == 0
          ? create_view_3d(0)
          : create_view_3d(3403, s->name, s->origin, s->xvec, s->yvec, s->autofit, s->scale,
                           s->zclip, s->zmin, s->zmax, s->perspective, s->pdist, s->xmin,
                           s->xmax, s->ymin, s->ymax);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_view_3d");
  return c;
}

void free_view_3d(gco::view_3d** v) {
  if (!v || !*v) return;
  // The struct has no destructor, so the name has to be released before the record that points to
  // it.
  delete[] (*v)->name;
  delete *v;
  *v = nullptr;
}

void dump_gco_view_3d(const gco::view_3d* v) {
  if (!v) return;
  progress_info("----------- GCO VIEW 3D OBJECT STRUCTURE -----------\n");
  progress_info("<char*>\t rd->name = %s\n", v->name ? v->name : "");
  progress_info("<double>\t rd->origin = %15.8g, %15.8g, %15.8g\n", v->origin[0], v->origin[1],
                v->origin[2]);
  progress_info("<double>\t rd->xvec = %15.8g, %15.8g, %15.8g\n", v->xvec[0], v->xvec[1], v->xvec[2]);
  progress_info("<double>\t rd->yvec = %15.8g, %15.8g, %15.8g\n", v->yvec[0], v->yvec[1], v->yvec[2]);
  progress_info("<int>\t\t rd->autofit = %d\n", v->autofit);
  progress_info("<double>\t rd->scale = %g\n", v->scale);
  progress_info("<int>\t\t rd->zclip = %d\n", v->zclip);
  progress_info("<double>\t rd->zmin = %g\n", v->zmin);
  progress_info("<double>\t rd->zmax = %g\n", v->zmax);
  progress_info("<int>\t\t rd->perspective = %d\n", v->perspective);
  progress_info("<double>\t rd->pdist = %g\n", v->pdist);
  progress_info("<double>\t rd->xmin = %g\n", v->xmin);
  progress_info("<double>\t rd->xmax = %g\n", v->xmax);
  progress_info("<double>\t rd->ymin = %g\n", v->ymin);
  progress_info("<double>\t rd->ymax = %g\n", v->ymax);
  progress_info("---------------------- END ---------------------------\n");
}
