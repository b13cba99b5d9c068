// The geometry store: definitions as received, derived GCO records in millimetres.

#include "platform/parasolid/geom/store.h"

#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/tokens.h"

// Builds geometry entities from definitions and gives access to them by tag. Creation fills a
// psk_geom and derives it: old records are dropped, references resolved to live geometry, and the
// hook for the class stores its record in the block and its index in gco_id. A tag is made only
// after that succeeds, and lookups then borrow the geometry from the entity.
psk_geom::~psk_geom() { free_gco_block(&block); }

// A null record gives -1, so a hook can pass a create call's result straight in and test only the
// returned index.
int psk_store_record(psk_geom* g, int gco_type, void* record) {
  if (!record) return -1;
  if (g->block.count >= g->block.capacity && grow_gco_block(&g->block, 4) != 0) return -1;
  const int id = g->block.count++;
  gco_slot& s = g->block.slots[id];
  // The slot's id counts from 1, the returned index from 0: the first record sits at index 0 with
  // id 1.
  s.id = id + 1;
  s.second_id = -1;
  s.header = create_entity_header(600, gco_type, 1, 'm', 'y', 'y', 'n');
  s.record = record;
  return id;
}

int psk_geom_derive(psk_geom* g) {
  if (!g) return PSK_ERR_BAD_TAG;
  // Records are freed before the basis that was kept alive for them is let go.
  free_gco_block(&g->block);
  g->block = gco_block{};
  g->gco_id = -1;
  g->basis.clear();
  // The geometry it is built on must be live geometry; its derived records stay alive with it.
  for (int ref : g->refs) {
    const psk_entity* e = psk_get(ref);
    if (!e || !e->g) return PSK_ERR_BAD_TAG;
    g->basis.push_back(e->g);
  }
  switch (g->cls) {
    case PSK_CLASS_POINT: return psk_derive_point(g);
    case PSK_CLASS_CURVE: return psk_derive_curve(g);
    case PSK_CLASS_SURFACE: return psk_derive_surface(g);
    default: return PSK_ERR_WRONG_CLASS;
  }
}

int psk_geom_create(int cls, int type, std::vector<int> ints, std::vector<double> reals,
                    std::vector<int> refs, int* tag) {
  *tag = 0;
  auto g = std::make_shared<psk_geom>();
  g->cls = cls;
  g->type = type;
  g->ints = std::move(ints);
  g->reals = std::move(reals);
  g->refs = std::move(refs);
  int err = psk_geom_derive(g.get());
  if (err) return err;
  int t = psk_new(cls);
  psk_entity* e = psk_modify(t);
  e->type = type;
  e->g = std::move(g);
  *tag = t;
  return 0;
}

const psk_geom* psk_geom_of(int tag, int* error) {
  const psk_entity* e = psk_get(tag);
  int code = 0;
  if (!e) code = PSK_ERR_BAD_TAG;
  else if (!e->g) code = PSK_ERR_WRONG_CLASS;
  if (error) *error = code;
  return code ? nullptr : e->g.get();
}

int psk_derive_point(psk_geom* g) {
  if (g->type != PSK_POINT_TYPE || g->reals.size() != 3 || !g->ints.empty() || !g->refs.empty())
    return PSK_ERR_BAD_LIST_INDEX;
  // Only the record is scaled: a real of 0.0254 becomes 25.4 there, while reals keeps the metres.
  g->gco_id = psk_store_record(g, GCO_POINT,
                               create_point(100, g->reals[0] * PSK_MM_PER_M,
                                            g->reals[1] * PSK_MM_PER_M,
                                            g->reals[2] * PSK_MM_PER_M));
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int psk_point_coords(int tag, double p[3]) {
  int err = 0;
  const psk_geom* g = psk_geom_of(tag, &err);
  if (!g) return err;
  if (g->cls != PSK_CLASS_POINT) return PSK_ERR_WRONG_CLASS;
  for (int k = 0; k < 3; ++k) p[k] = g->reals[static_cast<size_t>(k)];
  return 0;
}
