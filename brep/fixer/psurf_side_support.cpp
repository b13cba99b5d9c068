/*
 * Reads one side of a psurface's control net as a plain run of points, whichever of the four
 * boundary forms it has, and swaps or frees the curve records that go with an edge. get_psurf_side
 * fills a psurf_side that borrows the psurface's rows and knots, so writes through point and
 * adjacent change the surface itself and the side must not outlive it.
 */
#include "brep/fixer/psurf_side_support.h"

#include <algorithm>
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/string.h"
#include "gco/slot_access.h"

double* psurf_side::point(int i) const {
  switch (form) {
    case 1: return ps->rows[i];
    case 2: return ps->rows[i] + 4 * (ps->ncols - 1);
    case 3: return ps->rows[0] + 4 * i;
    default: return ps->rows[ps->nrows - 1] + 4 * i;
  }
}

// With a single row or column there is nothing further inward, so the side's own point comes back
// and a difference of the two is zero.
double* psurf_side::adjacent(int i) const {
  switch (form) {
    case 1: return ps->rows[i] + 4 * (ps->ncols > 1 ? 1 : 0);
    case 2: return ps->rows[i] + 4 * (ps->ncols > 1 ? ps->ncols - 2 : 0);
    case 3: return ps->rows[ps->nrows > 1 ? 1 : 0] + 4 * i;
    default: return ps->rows[ps->nrows > 1 ? ps->nrows - 2 : 0] + 4 * i;
  }
}

bool get_psurf_side(gco::psurface* ps, int form, psurf_side* side) {
  if (!ps || !ps->rows || form < 1 || form > 4) return false;
  side->ps = ps;
  side->form = form;
  // Forms 1 and 2 run along v, so they count rows and take the v degree and knots: a net of 5 rows
  // by 3 columns gives n 5 for them and n 3 for forms 3 and 4.
  side->n = form <= 2 ? ps->nrows : ps->ncols;
  side->p = form <= 2 ? ps->degree_v : ps->degree_u;
  side->knots = form <= 2 ? ps->vknots : ps->uknots;
  return side->knots != nullptr && side->n >= 2 && side->p >= 1;
}

int side_iso_direction(int form) { return form <= 2 ? 1 : 2; }
double side_iso_value(int form) { return (form == 2 || form == 4) ? 1.0 : 0.0; }
int side_start_corner(int form) {
  static const int c[4] = {0, 1, 0, 2};
  return form >= 1 && form <= 4 ? c[form - 1] : 0;
}
int side_end_corner(int form) {
  static const int c[4] = {2, 3, 1, 3};
  return form >= 1 && form <= 4 ? c[form - 1] : 0;
}
int side_start_code(int form) { return side_start_corner(form) + 1; }
int side_end_code(int form) { return side_end_corner(form) + 1; }

gco::vertex* edge_vertex_record(gco_block* block, const edge_data& edge, int k) {
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  if (!e) return nullptr;
  return gco_record_of<gco::vertex>(block, e->vertid[k == 0 ? 0 : 1], GCO_VERTEX);
}

int vertex_code_on(const std::vector<vertex_data>& vertices, int index, int surf) {
  if (index < 0 || index >= static_cast<int>(vertices.size())) return 0;
  const vertex_data& v = vertices[index];
  // nsurf is capped by both list lengths, so a count larger than the lists cannot read past them.
  const int count = std::min<int>(v.nsurf, static_cast<int>(std::min(v.surfaces.size(), v.codes.size())));
  for (int i = 0; i < count; ++i)
    if (v.surfaces[i] == surf) return v.codes[i];
  return 0;
}

// Takes ownership of pc on both paths: when the slot is missing pc is freed here, so the caller
// must not free it afterwards.
void install_edge_pcurve(gco_block* block, int curve, gco::pcurve* pc) {
  gco_slot* s = gco_slot_at(block, curve);
  if (!s || !s->header) {
    free_pcurve(&pc);
    return;
  }
  free_gco_data(block->slots, curve);
  s->record = pc;
  s->header->type = GCO_PCURVE;
}

void free_curve_record(void* rec, int type) {
  if (!rec) return;
  if (type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(rec);
    free_conic(&c);
  } else if (type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(rec);
    free_string(&s);
  } else if (type == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(rec);
    free_pcurve(&p);
  }
}
