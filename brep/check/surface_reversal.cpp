// Surface reversal.

#include "brep/check/surface_reversal.h"

#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_edit.h"

namespace {

bool generator_reversible(const gco::generator* g) {
  if (!g || !g->curve) return false;
  return g->curve_type == GCO_CONIC || g->curve_type == GCO_STRING ||
         g->curve_type == GCO_PCURVE;
}

void reverse_generator(gco::generator* g) {
  switch (g->curve_type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(g->curve);
      reverse_conic(&c);
      break;
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(g->curve);
      reverse_string(&s);
      break;
    }
    case GCO_PCURVE: {
      auto* p = static_cast<gco::pcurve*>(g->curve);
      reverse_pcurve_with_cache(&p);
      break;
    }
    default:
      break;
  }
}

}  // namespace

int reverse_tcylinder(gco::tcylinder* t) {
  if (!t || !generator_reversible(t->curve)) return -1;
  reverse_generator(t->curve);
  free_tcylinder_cache(&t->cache);
  return 0;
}

int reverse_srevolution(gco::srevolution* s) {
  // Turning the axis as well would reverse the angle too: the normal would keep its sense
  // and a partial sweep would move to the other side of its start angle.
  if (!s || !generator_reversible(s->curve)) return -1;
  reverse_generator(s->curve);
  free_srevolution_cache(&s->cache);
  return 0;
}

void reverse_plane(gco::plane* p) {
  if (!p) return;
  p->a = -p->a;
  p->b = -p->b;
  p->c = -p->c;
  p->d = -p->d;
  for (double& x : p->vvec) x = -x;
}

int reverse_surface(gco_slot* slot) {
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_PSURFACE: {
      auto* s = static_cast<gco::psurface*>(slot->record);
      if (!s->rows) return -1;
      reverse_psurface_u(s);
      // The collapsed sides in u change ends, so the cached end codes are stale.
      s->closure_cache = 0;
      return 0;
    }
    case GCO_TCYLINDER: return reverse_tcylinder(static_cast<gco::tcylinder*>(slot->record));
    case GCO_SREVOLUTION:
      return reverse_srevolution(static_cast<gco::srevolution*>(slot->record));
    case GCO_PLANE: reverse_plane(static_cast<gco::plane*>(slot->record)); return 0;
    default: return -1;
  }
}
