// Pointer and emptiness checks of the record routines.
#include <cstdint>
#include <cstring>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/design_instance.h"
#include "gco/records/espace.h"
#include "gco/records/generator.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/complex.h"
#include "gco/records/design.h"
#include "gco/records/drawing.h"
#include "gco/records/material.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"

namespace {
bool accepted_kind(int kind) {
  return (kind >= 1 && kind <= 10) || (kind >= 12 && kind <= 21) || kind == 46 || kind == 48;
}

int32_t leading_int32(const void* record) {
  int32_t v;
  std::memcpy(&v, record, sizeof v);
  return v;
}

// Emptiness by kind: 1 empty, 0 holds data, -1 no rule for the kind. Record types that are
// not built yet have no row; they add theirs here.
int empty_record(int kind, const void* record) {
  if (!record) return kind == 4 ? 1 : -1;
  switch (kind) {
    case GCO_POINT:
      return 0;
    case GCO_CONIC:
      return static_cast<const gco::conic*>(record)->type == 0 ? 1 : 0;
    case GCO_STRING:
      return static_cast<const gco::string*>(record)->nsections == 0 ? 1 : 0;
    case GCO_TEXT:
      return 0;
    case GCO_PCURVE:
      return static_cast<const gco::pcurve*>(record)->points == nullptr ? 1 : 0;
    case GCO_DESIGN_INSTANCE:
      return static_cast<const gco::design_instance*>(record)->name == nullptr ? 1 : 0;
    case GCO_ESPACE:
      return static_cast<const gco::espace*>(record)->name == nullptr ? 1 : 0;
    case GCO_PSURFACE:
      return static_cast<const gco::psurface*>(record)->rows == nullptr ? 1 : 0;
    case GCO_TCYLINDER: {
      const gco::tcylinder* t = static_cast<const gco::tcylinder*>(record);
      return !t->directrix || !t->curve ? 1 : 0;
    }
    case GCO_SREVOLUTION: {
      const gco::srevolution* r = static_cast<const gco::srevolution*>(record);
      return !r->curve || !r->axis ? 1 : 0;
    }
    case GCO_RSURFACE: {
      const gco::rsurface* r = static_cast<const gco::rsurface*>(record);
      return !r->generators || !r->generators[0] || !r->generators[1] ? 1 : 0;
    }
    case GCO_KIND_GENERATOR: {
      const gco::generator* g = static_cast<const gco::generator*>(record);
      return g->curve_type == 0 || !g->curve ? 1 : 0;
    }
    case GCO_DESIGN:
      return static_cast<const gco::design*>(record)->name == nullptr ? 1 : 0;
    case GCO_DRAWING:
      return static_cast<const gco::drawing*>(record)->name == nullptr ? 1 : 0;
    case GCO_VIEW:
      return static_cast<const gco::view*>(record)->name == nullptr ? 1 : 0;
    case GCO_VIEW_3D:
      return static_cast<const gco::view_3d*>(record)->name == nullptr ? 1 : 0;
    case GCO_MATERIAL:
      return static_cast<const gco::material*>(record)->name == nullptr ? 1 : 0;
    case GCO_COMPLEX: {
      const gco::complex* c = static_cast<const gco::complex*>(record);
      if (c->name) return 0;
      return !c->members || c->nmembers == 0 ? 1 : 0;
    }
    case GCO_KIND_HEADER:
      return static_cast<const entity_header*>(record)->type == 0 ? 1 : 0;
    case GCO_KIND_RELATIONS: {
      const relations* r = static_cast<const relations*>(record);
      return r->count == 0 || !r->entries ? 1 : 0;
    }
    case GCO_KIND_ATTRIBUTES: {
      const attributes* a = static_cast<const attributes*>(record);
      return a->count == 0 || !a->items ? 1 : 0;
    }
    default:
      return -1;
  }
}
}  // namespace

int check_gco_pointer(int kind, const void* object) {
  if (!object || !accepted_kind(kind)) return -1;
  const void* record = *static_cast<const void* const*>(object);
  if (!record) return -1;
  switch (kind) {
    case GCO_KIND_HEADER:
      return static_cast<const entity_header*>(record)->type != 0 ? 0 : -1;
    case GCO_KIND_RELATIONS:
      return static_cast<const relations*>(record)->count != 0 ? 0 : -1;
    case GCO_KIND_ATTRIBUTES:
      return static_cast<const attributes*>(record)->count != 0 ? 0 : -1;
    case GCO_COMPLEX: {
      // The complex record begins with its name, not a type code.
      const void* first;
      std::memcpy(&first, record, sizeof first);
      return first ? 0 : -1;
    }
    default:
      return leading_int32(record) != 0 ? 0 : -1;
  }
}

int check_null_structure(int kind, const void* object) {
  const void* record = object ? *static_cast<const void* const*>(object) : nullptr;
  int empty = record || kind == GCO_TEXT ? empty_record(kind, record) : 1;
  if (empty < 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "check_null_structure");
    return 0;
  }
  return empty ? 0 : -1;
}
