/*
 * Takes a GCO block through a fixed series of in-place sweeps before it is written. Pcurves come
 * first, then each solid is snapped, optionally C0-prepared, has its vertices refitted and its
 * faces prepared, and is broken into open solids when a face fails badly or the later check
 * rejects it. Edge data are then rebuilt by surface kind, so the uv loops are aligned both before
 * the check and again after the rebuild. A slot id of -1 retires a solid: later sweeps pass it
 * over and pick up the open solids appended for it.
 */
#include "dbio/src/rezur/write/prep/fix_gco_data.h"

#include <cmath>
#include <vector>

#include "brep/check/vertex_refit.h"
#include "brep/faces/face_boundary.h"
#include "dbio/src/rezur/write/prep/colours_4x.h"
#include "dbio/src/rezur/write/prep/curve_prep.h"
#include "dbio/src/rezur/write/prep/face_prep_4x.h"
#include "dbio/src/rezur/write/prep/solid_prep.h"
#include "dbio/src/rezur/write/prep/tag_names.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/vertex.h"
#include "gco/view_ops.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/curves/curve_range.h"
#include "geometry/drafting/drawing_adjust.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace rezur_write {

namespace {

// A negative id makes a slot dead here even when its record is intact, which is how a solid set to
// -1 drops out of later sweeps.
bool live_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header && s->header->type == type && s->record;
}

bool live_solid(gco_block* block, int id) {
  return live_of(block, id, GCO_BSOLID) || live_of(block, id, GCO_OSOLID);
}

// Faces of all shells of the solid, in order.
std::vector<int> faces_of(gco_block* block, int solid_id) {
  // The slot is indexed directly, so solid_id must already have passed live_solid. The result is a
  // copy of the ids and stays usable when the solid's record is replaced.
  auto* b = static_cast<gco::bsolid*>(block->slots[solid_id].record);
  const int n = bsolid_face_count(b);
  std::vector<int> out;
  for (int k = 0; k < n; ++k)
    if (gco_slot_at(block, b->faceid[k]) && block->slots[b->faceid[k]].header &&
        block->slots[b->faceid[k]].header->type == GCO_FACE && block->slots[b->faceid[k]].record)
      out.push_back(b->faceid[k]);
  return out;
}

// A face with no uses is accepted without an edgeptr array; one that counts uses but lacks the
// array gives null.
gco::face* face_of(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  return face_edge_use_count(f) >= 0 && (face_edge_use_count(f) == 0 || f->edgeptr) ? f : nullptr;
}

// Runs fn on every solid that is live when it is reached, over the slots present at the start.
template <class Fn>
void each_solid(gco_block* block, Fn fn) {
  // The count is fixed up front, so open solids that fn appends wait for the next sweep.
  const int count = block->count;
  for (int id = 0; id < count; ++id)
    if (live_solid(block, id)) fn(id);
}

void align_sweep(gco_block* block, int& errors) {
  each_solid(block, [&](int sid) {
    for (int fid : faces_of(block, sid))
      if (align_face_loop_uv_4x(block, fid) != 0) {
        progress_error("Error in edge processing for face #%d\n", block->slots[fid].id);
        ++errors;
      }
  });
}

void split_to_tsurfs(gco_block* block, int sid, int& errors) {
  const int before = block->count;
  if (split_solid_to_tsurfs_4x(block, sid) != 0) ++errors;
  if (block->count > before) progress_info("...valid faces of solid will be created as separate tsurfs\n");
}

void reconcile_vertices(gco_block* block, int fid, double tol) {
  gco::face* f = face_of(block, fid);
  if (!f) return;
  const int uses = face_edge_use_count(f);
  for (int i = 0; i < uses; ++i) {
    const int eid = f->edgeptr[i];
    gco_slot* es = eid > 0 ? gco_slot_at(block, eid) : nullptr;
    if (!es || !es->header || es->header->type != GCO_EDGE || !es->record) continue;
    auto* e = static_cast<gco::edge*>(es->record);
    // An edge shared by two faces is handled from the face it lists first, so the other face does
    // not repeat the work.
    if (e->faceid[0] != fid) continue;
    const int verts[2] = {e->vertid[0], e->vertid[1]};
    for (int v : verts) {
      gco_slot* vs = gco_slot_at(block, v);
      if (!vs || !vs->header || vs->header->type != GCO_VERTEX || !vs->record) continue;
      auto* vx = static_cast<gco::vertex*>(vs->record);
      // The vertex is refitted from the first edge on its list: where edges 4, 9 and 12 meet and
      // the list starts with 4, uses of 9 and 12 leave it alone.
      if (vx->ncurves > 0 && vx->edgelist && vx->edgelist[0] == eid) refit_vertex_edges(block, v, tol);
    }
    // The refit works on the whole block, so the face record is looked up again before the next
    // use is read.
    f = face_of(block, fid);
    if (!f) return;
  }
}

}  // namespace

int fix_gco_data_4x(gco_block* block, int& errors) {
  if (!block || !block->slots) return 0;
  const double units = run_options.units_factor > 0 ? run_options.units_factor : 1.0;
  // With a units_factor of 1000 this is 1e-7; a factor of zero or less counts as 1 and gives
  // 0.0001.
  const double t0 = 0.0001 / units;
  c4x_write_options_rec& opt = c4x_write_options;

  if (opt.simplify_rezur_mode == 240895) {
    // opt is a reference, so the default replaces the negative value in the shared options and
    // stays there after the call.
    if (opt.simplify_rezur_tol < 0) opt.simplify_rezur_tol = t0;
    for (int id = 0, n = block->count; id < n; ++id)
      if (live_of(block, id, GCO_PCURVE)) simplify_pcurve_4x(block, id, opt.simplify_rezur_tol);
  }
  for (int id = 0, n = block->count; id < n; ++id) {
    if (!live_of(block, id, GCO_PCURVE)) continue;
    auto* pc = static_cast<gco::pcurve*>(block->slots[id].record);
    // Degree is tested first, so a rational curve of degree 1 is reparametrised and not
    // normalised.
    if (pc->degree == 1)
      reparam_linear_pcurve_4x(block, id);
    else if (pc->rational > 0)
      normalise_rational_pcurve_4x(block, id);
    if (!live_of(block, id, GCO_PCURVE)) continue;
    pc = static_cast<gco::pcurve*>(block->slots[id].record);
    // The flag can be taken away here but not set: a curve not marked closed is left untested.
    if (pc->closed) {
      int closed = 0;
      double range[2];
      check_pcurve_closed(pc, &closed, range);
      if (!closed) pc->closed = 0;
    }
  }

  each_solid(block, [&](int sid) {
    const std::vector<int> faces = faces_of(block, sid);
    for (int fid : faces) snap_face_edges_to_seams_4x(block, fid);
    if (opt.c4x_prep_sols == 80102) {
      for (int fid : faces)
        if (align_face_loop_uv_4x(block, fid) != 0) {
          progress_error("Error in edge processing for face #%d\n", block->slots[fid].id);
          ++errors;
        }
      int changed = 0;
      if (prepare_brep_solid_4x(block, sid, &changed) != 0)
        progress_error("Error preparing solid gco %d\n", sid);
      else
        progress_info("Solid gco %d successfully prepared\n", sid);
    }
    // The face list is read anew, since the C0 preparation may have given the solid more faces
    // than the list above holds.
    for (int fid : faces_of(block, sid)) reconcile_vertices(block, fid, t0);
    for (int fid : faces_of(block, sid)) {
      const int r = prepare_face_4x(block, fid);
      if (r == 0) continue;
      if (opt.split_brep_mode == 220995 && r == -2) {
        progress_error("Error - solid %d face %d has errors - approximate uv curves defined\n", sid, fid);
        run_status.write_status = 1;
      } else if (block->slots[fid].id < 0) {
        // Each such face raises errors, but the solid is split once, after the loop: three of them
        // add 3 and lead to one split.
        ++errors;
        block->slots[sid].id = -1;
        progress_error("Error - solid %d is not acceptably defined\n", sid);
      }
    }
    if (block->slots[sid].id == -1) split_to_tsurfs(block, sid, errors);
  });

  align_sweep(block, errors);

  each_solid(block, [&](int sid) {
    if (check_solid_4x(block, sid) == 0) return;
    ++errors;
    block->slots[sid].id = -1;
    progress_error("Error - solid %d is not acceptably defined\n", sid);
    // The new open solids lie past this sweep's count, so they are not checked here; the edge data
    // sweep below is the next to reach them.
    split_to_tsurfs(block, sid, errors);
  });

  each_solid(block, [&](int sid) {
    for (int fid : faces_of(block, sid)) {
      gco::face* f = face_of(block, fid);
      gco_slot* ss = f ? gco_slot_at(block, f->surfid) : nullptr;
      if (!ss || !ss->header || !ss->record) continue;
      int r = 0;
      // Surface types without a case, ruled ones included, keep r at 0 and count as done.
      switch (ss->header->type) {
        case GCO_SREVOLUTION: r = srev_face_edge_data_4x(block, fid); break;
        case GCO_TCYLINDER: r = tcyl_face_edge_data_4x(block, fid); break;
        case GCO_PSURFACE: r = psurface_face_edge_data_4x(block, fid); break;
        case GCO_PLANE:
          if (opt.c4x_norefit2d != 141196) r = generate_face_edge_data_unit(block, fid);
          break;
        default: break;
      }
      if (r != 0) {
        progress_error("Error in edge processing for face #%d\n", block->slots[fid].id);
        ++errors;
      }
    }
  });

  for (int id = 0, n = block->count; id < n; ++id) {
    if (!live_of(block, id, GCO_RSURFACE)) continue;
    auto* rs = static_cast<gco::rsurface*>(block->slots[id].record);
    gco::psurface* ps = nullptr;
    if (rsurface_to_psurface(rs, &ps) != 0 || !ps) continue;
    free_rsurface(&rs);
    // The psurface takes over the same slot, so faces naming this surface by surfid need no
    // change. A surface that fails to convert stays ruled.
    block->slots[id].record = ps;
    block->slots[id].header->type = GCO_PSURFACE;
  }

  align_sweep(block, errors);

  scale_gco_block(1, block, block->count);

  for (int id = 0; id < block->count; ++id) {
    if (!live_of(block, id, GCO_DRAWING)) continue;
    const auto& x = static_cast<gco::drawing*>(block->slots[id].record)->extents;
    // All four values must be under 0.01 in size: extents from (0, 0) to (0.005, 0.02) do not
    // qualify because of the 0.02.
    if (std::fabs(x.min_extent.x) < 0.01 && std::fabs(x.min_extent.y) < 0.01 && std::fabs(x.max_extent.x) < 0.01 &&
        std::fabs(x.max_extent.y) < 0.01)
      remove_empty_views(block->slots, block->count);
  }

  const int base = write_options.base_layer;
  // A base layer of -1 is replaced by 0 for the mapping alone and put back right after it.
  if (base == -1) write_options.base_layer = 0;
  map_layers_into_range(block, block->count, 0, 254);
  write_options.base_layer = base;

  if (map_colours_4x(block) != 0) {
    progress_error("Error in processing colour mappings\n");
    run_status.write_status = 1;
  }
  if (fix_tag_names_4x(block, block->count) != 0) run_status.write_status = 1;
  return 0;
}

}  // namespace rezur_write
