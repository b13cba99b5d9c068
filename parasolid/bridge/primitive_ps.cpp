/*
 * Turns a closed-surface, offset, pipe or projection primitive into a kernel body, trying a direct
 * kernel construction first where one may exist and falling back on a B-rep. The B-rep route is
 * shared: a builder fills a scratch block, optional clean-up works on the solid in its slot 0, and
 * write_scratch writes and releases it. Offsets go through offset_surface_to_swept_ps before that
 * route, and one-curve pipes through toroidal_pipe_ps. The four primitive entries set the body tag
 * to -1 before any work, and lengths used as tolerances are divided by run_options.units_factor.
 */
#include "parasolid/bridge/primitive_ps.h"

#include "brep/check/prepare_parasolid.h"
#include "brep/check/short_edge.h"
#include "brep/prep/primitive_brep.h"
#include "brep/shapes/pipe_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "brep/check/simplify.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/swept_projection.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/bridge/sweep_ps.h"
#include "parasolid/bridge/torus_pipe_ps.h"

namespace {

// Casts the slot's primitive to T after checking the record type and kind. T must match the kind
// number passed, since the compiler cannot check that pairing. A missing slot, an empty record or
// another kind gives null, which callers turn into -1.
template <class T>
T* prim_of(const gco_slot* psol_slot, int kind) {
  if (!psol_slot || !psol_slot->record) return nullptr;
  auto* p = static_cast<gco::psol*>(psol_slot->record);
  if (p->rec_type != GCO_PSOL || p->kind != kind) return nullptr;
  return static_cast<T*>(p->prim);
}

// The scratch block's solid through the solid writer; the block is released either way.
int write_scratch(gco_block* scratch_block, int* body) {
  const int status = wr_brep_solid_ps(scratch_block, 0, body);
  scratch::release(scratch_block);
  return status;
}

// Unit normal of the psurface at its first control point and of the recognised surface at
// the same point, both found by projection: +1 when they agree, -1 when not, 0 on failure.
template <class F>
int side_sign(gco::psurface* s, double tol, F project_other) {
  double P[3];
  // Control points are stored relative to the surface's origin, so the origin is added back to get
  // a model position.
  for (int x = 0; x < 3; ++x) P[x] = s->rows[0][x] + s->origin[x];
  double a[9], b[9], uva[2] = {0, 0}, uvb[2] = {0, 0}, na[3], nb[3];
  // Each projection fills nine numbers: the point, then the two parameter derivatives at offsets 3
  // and 6, whose cross product is the normal. A degenerate point with parallel or zero derivatives
  // has no normal and ends as 0.
  if (project_point_psurface(P, s, tol, 0, 0, a, uva) != 0 || project_other(P, b, uvb) != 0 ||
      vec_unit_cross(a + 3, a + 6, na, tol) != 0 || vec_unit_cross(b + 3, b + 6, nb, tol) != 0)
    return 0;
  return na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] > 0 ? 1 : -1;
}

}  // namespace

int close_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body) {
  if (!body) return -1;
  *body = -1;
  const gco::pclos* pc = prim_of<gco::pclos>(psol_slot, 11);
  if (!pc) return -1;
  const int type = gco_slot_type(block, pc->close_ref);
  if (type == GCO_BSOLID) return wr_brep_solid_ps(block, pc->close_ref, body);
  if (type != GCO_PSURFACE) return -1;
  auto* s = static_cast<gco::psurface*>(block->slots[pc->close_ref].record);
  // The repair works on the record in the caller's block, so it must come before
  // close_prim_to_brep, which is handed that same block.
  const int fixed = fix_close_surface_degenerate_rows(s, 0.001 / run_options.units_factor);
  if (fixed == 1) progress_write("Degenerate surface fixed for close solid\n");
  if (fixed < 0) progress_error("Error in processing degenerate surface for close solid\n");
  gco_block scratch_block;
  if (close_prim_to_brep(psol_slot, block, &scratch_block) != 0) return -1;
  return write_scratch(&scratch_block, body);
}

// Tries the linear sweep first and the rotational one second, since a surface such as a circular
// cylinder fits both descriptions. This routine does not reset the body tag, so its caller does so
// after a failure.
int offset_surface_to_swept_ps(const gco_slot* psol_slot, gco_block* block, int* body) {
  if (!body) return -1;
  const gco::pofst* po = prim_of<gco::pofst>(psol_slot, 12);
  if (!po) return -1;
  gco::psurface* s = gco_record_of<gco::psurface>(block, po->sheet_id, GCO_PSURFACE);
  if (!s || !s->rows) return -1;
  const double t = 5e-6 / run_options.units_factor;
  bool linear_tried = false;
  int linear = -1;
  gco::tcylinder* tc = nullptr;
  if (simplify_psurface_to_tcyl(s, &tc, t) == 0) {
    // The projection tolerance is ten times the recognition tolerance, because the recognised
    // surface may itself lie up to about t away from the psurface.
    const int sign = side_sign(s, 10 * t, [&](const double* P, double* r, double* uv) {
      return project_point_tcyl(P, tc, 10 * t, 0, 0, r, uv);
    });
    if (sign == 0) {
      free_tcylinder(&tc);
      return -1;
    }
    linear = offset_tcyl_to_linear_sweep_ps(psol_slot, block, tc, sign, body);
    linear_tried = true;
    free_tcylinder(&tc);
    if (linear == 0) return 0;
  }
  gco::srevolution* sr = nullptr;
  // When no surface of revolution is found either, the linear sweep's own failure code is returned
  // if that sweep was tried, otherwise -1.
  if (psurface_to_srev(s, &sr, t) != 0) return linear_tried ? linear : -1;
  const int sign = side_sign(s, 10 * t, [&](const double* P, double* r, double* uv) {
    return project_point_srev(P, sr, 10 * t, 0, 0, r, uv);
  });
  if (sign == 0) {
    free_srevolution(&sr);
    return -1;
  }
  const int status = offset_srev_to_rotational_sweep_ps(psol_slot, block, sr, sign, body);
  free_srevolution(&sr);
  return status;
}

int offset_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body) {
  if (!body) return -1;
  *body = -1;
  const gco::pofst* po = prim_of<gco::pofst>(psol_slot, 12);
  if (!po) return -1;
  if (offset_surface_to_swept_ps(psol_slot, block, body) == 0) return 0;
  *body = -1;
  const int base_type = gco_slot_type(block, po->sheet_id);
  double tol_a = 5e-6 / run_options.units_factor;
  const double tol_b = 1e-4 / run_options.units_factor;
  int status = -1;
  // A second pass happens for a face base alone, with tol_a raised from 5e-6 to 1e-4 per unit. The
  // scratch block is declared inside the loop, so the retry rebuilds from the caller's data and
  // not from the failed solid.
  for (int attempt = 0; attempt < 2; ++attempt) {
    gco_block scratch_block;
    if (offset_prim_to_brep(psol_slot, block, tol_a, &scratch_block) != 0) return -1;
    int uclosed = 0, vclosed = 0;
    // For other base types both flags stay 0 and the edge clean-up below is skipped.
    if (base_type == GCO_PSURFACE) {
      double box[4];
      psurface_closed_tol(static_cast<gco::psurface*>(block->slots[po->sheet_id].record), tol_b,
                          &uclosed, &vclosed, box);
    }
    if (uclosed || vclosed) {
      if (delete_short_edges(&scratch_block, 0, tol_b) != 0) {
        scratch::release(&scratch_block);
        return -1;
      }
      // Runs after the short edges are gone, because removing one edge of a three-sided face
      // leaves a face with two.
      remove_two_edge_faces(&scratch_block, 0, tol_b);
    }
    status = write_scratch(&scratch_block, body);
    if (status == 0) return 0;
    if (attempt > 0 || base_type != GCO_FACE) return status;
    progress_info("Offset face solid creation - retry with relaxed tolerance\n");
    tol_a *= 20;
  }
  return status;
}

int pipe_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body) {
  if (!body) return -1;
  *body = -1;
  const gco::ppipe* pp = prim_of<gco::ppipe>(psol_slot, 7);
  if (!pp) return -1;
  // A longer path skips the toroidal attempt and goes straight to the B-rep.
  if (pp->n_path == 1) {
    if (toroidal_pipe_ps(psol_slot, block, body) == 0) {
      // The definitions exist once a solid writer has run; this route runs none.
      if (ps_attdef_moniker_data == 0) define_ps_attributes();
      add_body_moniker_attrs_ps(*body);
      return 0;
    }
    *body = -1;
  }
  gco_block scratch_block;
  if (convert_pipe_to_brep(psol_slot, block, &scratch_block) != 0) return -1;
  // The result is not tested, so a solid with reported problems is still handed to the writer.
  check_brep_solid(&scratch_block, 0);
  return write_scratch(&scratch_block, body);
}

int project_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body) {
  if (!body) return -1;
  *body = -1;
  gco_block scratch_block;
  if (project_prim_to_brep(psol_slot, block, &scratch_block) != 0) return -1;
  prepare_block_for_parasolid(&scratch_block);
  return write_scratch(&scratch_block, body);
}
