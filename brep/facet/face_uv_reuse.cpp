// A face's uv curves taken again by a later build with the same inputs.

#include "brep/facet/face_uv_reuse.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "brep/faces/face_boundary.h"
#include "brep/faces/uv_hermite_fit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"

int face_uv_reuse_enabled = 1;
long face_uv_records_taken = 0;

namespace {

using bytes = std::vector<unsigned char>;

template <typename T>
void put(bytes* b, T v) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  b->insert(b->end(), raw, raw + sizeof(T));
}

template <typename T>
void put_n(bytes* b, const T* v, int n) {
  put(b, n);
  if (v == nullptr || n <= 0) {
    put(b, static_cast<unsigned char>(v == nullptr));
    return;
  }
  const auto* raw = reinterpret_cast<const unsigned char*>(v);
  b->insert(b->end(), raw, raw + sizeof(T) * static_cast<std::size_t>(n));
}

// The record of a slot and the type its header gives (the type the builders go by); null
// when the slot, its header or its record is missing.
void* slot_record(gco_block* block, int id, int* type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record) return nullptr;
  *type = s->header->type;
  return s->record;
}

// Axis frame of the analytic surfaces.
template <typename S>
void put_frame(bytes* b, const S* s) {
  put_n(b, s->point, 3);
  put_n(b, s->ref_axis, 3);
  put_n(b, s->axis, 3);
}

// The surface record, field by field; -1 for a type the record does not describe.
int put_surface(bytes* b, gco_block* block, int id) {
  int type = 0;
  void* r = slot_record(block, id, &type);
  if (!r || *static_cast<const int32_t*>(r) != type) return -1;
  put(b, type);
  switch (type) {
    case GCO_PLANE: {
      const auto* p = static_cast<const gco::plane*>(r);
      put(b, p->a), put(b, p->b), put(b, p->c), put(b, p->d);
      put_n(b, p->org, 3), put_n(b, p->uvec, 3), put_n(b, p->vvec, 3);
      return 0;
    }
    case GCO_CYLINDER: {
      const auto* s = static_cast<const gco::cylinder*>(r);
      put(b, s->radius);
      put_frame(b, s);
      return 0;
    }
    case GCO_CONE: {
      const auto* s = static_cast<const gco::cone*>(r);
      put(b, s->radius), put(b, s->angle);
      put_frame(b, s);
      return 0;
    }
    case GCO_SPHERE: {
      const auto* s = static_cast<const gco::sphere*>(r);
      put(b, s->radius);
      put_frame(b, s);
      return 0;
    }
    case GCO_TORUS: {
      const auto* s = static_cast<const gco::torus*>(r);
      put(b, s->major_radius), put(b, s->minor_radius);
      put_frame(b, s);
      return 0;
    }
    default:
      return -1;
  }
}

void put_pcurve(bytes* b, const gco::pcurve* c) {
  put(b, c->kind), put(b, c->degree), put(b, c->npoints);
  put_n(b, c->points, c->points ? 4 * c->npoints : 0);
  put_n(b, c->knots, c->knots ? pcurve_knot_count(c->degree, c->npoints) : 0);
  put_n(b, c->origin, 3);
  put(b, c->trim_flag);
  put_n(b, c->extents, 2);
  put(b, c->uniform), put(b, c->rational), put(b, c->closed), put(b, c->iges_type);
  put(b, c->planar);
}

// An edge's curve record; -1 for a type the record does not describe.
int put_curve(bytes* b, gco_block* block, int id) {
  int type = 0;
  void* r = slot_record(block, id, &type);
  if (!r || *static_cast<const int32_t*>(r) != type) return -1;
  put(b, type);
  switch (type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(r);
      put(b, c->type);
      put_n(b, c->vertex, 3);
      put(b, c->theta), put(b, c->hmajor), put(b, c->hminor);
      put(b, c->start_angle), put(b, c->end_angle);
      put_n(b, &c->orient[0][0], 9);
      return 0;
    }
    case GCO_STRING: {
      const auto* s = static_cast<const gco::string*>(r);
      put(b, s->nsections);
      if (s->nsections > 0 && !s->sections) return -1;
      for (int k = 0; k < s->nsections; ++k)
        put_n(b, s->sections[k].points,
              s->sections[k].points ? 3 * s->sections[k].npoints : 0);
      return 0;
    }
    case GCO_PCURVE:
      put_pcurve(b, static_cast<const gco::pcurve*>(r));
      return 0;
    default:
      return -1;
  }
}

// Everything a build of the face reads, in the bytes of its values; -1 when the face is
// one the record does not describe.
int put_inputs(bytes* b, gco_block* block, int face_id) {
  int type = 0;
  auto* f = static_cast<gco::face*>(slot_record(block, face_id, &type));
  if (!f || type != GCO_FACE || brep_options.zerbn_check == 1) return -1;
  const int n = face_edge_use_count(f);
  if (n <= 0 || !f->edgeptr || !f->nedges) return -1;
  put(b, run_options.units_factor);
  put(b, brep_options.make_face_force);
  put(b, edge_fit_forcing);
  put(b, block->slots[face_id].id);
  put(b, f->surfid), put(b, f->dirn);
  put_n(b, f->nedges, f->ndom);
  put_n(b, f->edgeptr, n);
  put_n(b, f->direction, f->direction ? n : 0);
  if (put_surface(b, block, f->surfid) != 0) return -1;
  for (int i = 0; i < n; ++i) {
    const int use = f->edgeptr[i];
    // A use without edge geometry takes its line from its neighbours and may leave its
    // loop; such faces are left to be built again.
    if (use == 0) return -1;
    if (use > 0) {
      void* r = slot_record(block, use, &type);
      if (!r || type != GCO_EDGE) return -1;
      const int curve = static_cast<const gco::edge*>(r)->curvid;
      put(b, curve);
      if (put_curve(b, block, curve) != 0) return -1;
    } else {
      void* r = slot_record(block, -use, &type);
      if (!r || type != GCO_VERTEX) return -1;
      put_n(b, static_cast<const gco::vertex*>(r)->org, 3);
    }
  }
  return 0;
}

// The face's uv curves; -1 when a use has none.
int put_uv_curves(bytes* b, gco_block* block, int face_id) {
  int type = 0;
  auto* f = static_cast<gco::face*>(slot_record(block, face_id, &type));
  if (!f || type != GCO_FACE || !f->edgecurve) return -1;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    if (!f->edgecurve[i]) return -1;
    put_pcurve(b, f->edgecurve[i]);
  }
  return 0;
}

// Where the run log stands: its file position, -1 when that cannot be had (no file: the
// printers then write nothing, so nothing can be missed).
long log_position() {
  if (!progress_log.file) return 0;
  return std::ftell(progress_log.file);
}

}  // namespace

int generate_face_edge_data_recorded(gco_block* block, int face_id, double tol, int flag,
                                     face_uv_record* record) {
  if (record) *record = face_uv_record();
  bytes before;
  const bool describable =
      record && face_uv_reuse_enabled && put_inputs(&before, block, face_id) == 0;
  const long log_before = describable ? log_position() : -1;
  const int rc = generate_face_edge_data(block, face_id, tol, flag);
  if (!describable || rc != 0 || log_before < 0 || log_position() != log_before) return rc;
  bytes after, curves;
  if (put_inputs(&after, block, face_id) != 0 || after != before ||
      put_uv_curves(&curves, block, face_id) != 0)
    return rc;
  record->valid = 1;
  record->block = block;
  record->face_id = face_id;
  record->tol = tol;
  record->flag = flag;
  record->inputs = std::move(before);
  record->curves = std::move(curves);
  return rc;
}

int face_uv_record_matches(gco_block* block, int face_id, double tol, int flag,
                           const face_uv_record* record) {
  if (!face_uv_reuse_enabled || !record || !record->valid || record->block != block ||
      record->face_id != face_id || !(record->tol == tol) || record->flag != flag)
    return 0;
  bytes now, curves;
  if (put_inputs(&now, block, face_id) != 0 || now != record->inputs) return 0;
  if (put_uv_curves(&curves, block, face_id) != 0 || curves != record->curves) return 0;
  ++face_uv_records_taken;
  return 1;
}
