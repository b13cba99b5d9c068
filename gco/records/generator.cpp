/*
 * Makes, copies, releases and prints a record that owns one curve of five possible types behind an
 * untyped pointer. curve_type alone tells what that pointer leads to, so copying, freeing and
 * dumping all switch on it, and the two fields have to change together. The curve is either a new
 * point or a deep copy made through copy_generator_curve, and free_generator hands it back to the
 * release routine of its own type before the record itself is deleted.
 */
#include "gco/records/generator.h"

#include <cstdio>
#include <new>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

int generator_curve_type_ok(int curve_type) {
  return curve_type == GCO_POINT || curve_type == GCO_CONIC || curve_type == GCO_STRING ||
                 curve_type == GCO_PCURVE || curve_type == GCO_PSURFACE
             ? 1
             : 0;
}

void* copy_generator_curve(int curve_type, void** curve) {
  switch (curve_type) {
    case GCO_POINT:
      return qv_copy_point(reinterpret_cast<gco::point**>(curve));
    case GCO_CONIC:
      return copy_conic(reinterpret_cast<gco::conic**>(curve));
    case GCO_STRING:
      return copy_string(reinterpret_cast<gco::string**>(curve));
    case GCO_PCURVE:
      return copy_pcurve(reinterpret_cast<gco::pcurve**>(curve));
    case GCO_PSURFACE:
      return copy_psurface(reinterpret_cast<gco::psurface**>(curve));
    default:
      return nullptr;
  }
}

void free_generator_curve(int curve_type, void** curve) {
  if (!curve || !*curve) return;
  switch (curve_type) {
    case GCO_POINT:
      free_point(reinterpret_cast<gco::point**>(curve));
      break;
    case GCO_CONIC:
      free_conic(reinterpret_cast<gco::conic**>(curve));
      break;
    case GCO_STRING:
      free_string(reinterpret_cast<gco::string**>(curve));
      break;
    case GCO_PCURVE:
      free_pcurve(reinterpret_cast<gco::pcurve**>(curve));
      break;
    case GCO_PSURFACE:
      free_psurface(reinterpret_cast<gco::psurface**>(curve));
      break;
    // A type outside the five leaves the record and the pointer as they were, because no release
    // routine matches it.
    default:
      break;
  }
}

namespace {
gco::generator* new_generator(const char* routine) {
  gco::generator* g = new (std::nothrow) gco::generator();
  if (!g) print_gco_error(GCO_ERR_ALLOC, routine);
  return g;
}
}  // namespace

gco::generator* create_generator(int mode) {
  if (mode == 0) return new_generator("create_generator");
  if (mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_generator");
    return nullptr;
  }
  gco::generator* g = new_generator("create_generator");
  if (!g) return nullptr;
  g->curve_type = GCO_POINT;
  g->curve = create_point(100, 0.0, 0.0, 0.0);
  // The generator owns no curve at this point, so a plain delete releases everything.
  if (!g->curve) {
    delete g;
    return nullptr;
  }
  return g;
}

gco::generator* create_generator(int mode, int curve_type, void** curve) {
  if (mode == 0 || mode == -1) return create_generator(mode);
  if (mode != 1200 || !generator_curve_type_ok(curve_type)) {
    print_gco_error(GCO_ERR_CREATE, "create_generator");
    return nullptr;
  }
  gco::generator* g = new_generator("create_generator");
  if (!g) return nullptr;
  // The type was checked above, so the code that goes into the char is one of the five. It stays
  // set even when the copy on the next line fails.
  g->curve_type = (char)curve_type;
  g->curve = curve && *curve ? copy_generator_curve(curve_type, curve) : nullptr;
  if (!g->curve) print_gco_error(GCO_ERR_BAD_TYPE, "create_generator");
  return g;
}

gco::generator* copy_generator(gco::generator** src) {
  // The type is tested even when there is no curve: an empty generator from mode 0 has curve_type
  // 0 and is refused, while one of type 2 with a null curve gives a copy of type 2 with a null
  // curve.
  if (!src || !*src || !generator_curve_type_ok((*src)->curve_type)) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_generator");
    return nullptr;
  }
  gco::generator* g = new_generator("copy_generator");
  if (!g) return nullptr;
  g->curve_type = (*src)->curve_type;
  if ((*src)->curve) {
    g->curve = copy_generator_curve(g->curve_type, &(*src)->curve);
    if (!g->curve) {
      // A generator without its curve would be taken for a good copy.
      delete g;
      print_gco_error(GCO_ERR_BAD_TYPE, "copy_generator");
      return nullptr;
    }
  }
  return g;
}

void free_generator(gco::generator** g) {
  if (check_gco_pointer(GCO_KIND_GENERATOR, g) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_generator");
    return;
  }
  // The curve goes first, since its type is read from the generator that the next line deletes.
  free_generator_curve((*g)->curve_type, &(*g)->curve);
  delete *g;
  *g = nullptr;
}

void dump_generator(const gco::generator* g) {
  // A null generator, or one without a curve, prints nothing but still reaches the flush at the
  // end.
  if (g && g->curve) {
    switch (g->curve_type) {
      case GCO_CONIC:
        dump_gco_conic(static_cast<const gco::conic*>(g->curve));
        break;
      case GCO_STRING:
        dump_gco_string(static_cast<const gco::string*>(g->curve));
        break;
      case GCO_PCURVE:
        dump_gco_pcurve(static_cast<const gco::pcurve*>(g->curve));
        break;
      default:
        break;
    }
  }
  if (progress_log.file) std::fflush(progress_log.file);
}
