/*
 * Turns a primitive solid held in a block into a scratch block that describes it as a B-rep. The
 * kind number picks a builder, and the result is handed on only after it proves to hold a solid in
 * slot 0 and finite vertex points. The torus is made here from four quarter faces, each a half
 * turn of half the tube circle, with edges and vertices in fixed slots. Those slot numbers tie
 * faces, edges, curves and vertices together, so changing one means changing the tables that name
 * it.
 */
#include "brep/shapes/prim_to_brep.h"

#include <cmath>

#include "brep/prep/primitive_brep.h"
#include "brep/shapes/block_pyramid_brep.h"
#include "brep/shapes/linear_sweep.h"
#include "brep/shapes/pipe_brep.h"
#include "brep/shapes/primitives_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "brep/shapes/revolved_profile.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// One solid, four surfaces, four faces, eight edges, eight conics and four vertices.
constexpr int kTorusSlots = 29;

using scratch::frame_arc;
using scratch::put;
using scratch::uv_line;

// Callers that need one direction pass b = 0 and repeat the vector.
void offset_point(const double P[3], double a, const double U[3], double b, const double W[3],
                  double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = P[k] + a * U[k] + b * W[k];
}

// O is borrowed from the primitive's record, which must outlive the frame.
struct torus_frame {
  const double* O;
  double R, r;
  double X[3], Y[3], Z[3];
};

// The tube cross-section at O + side R X over a0..a1: from O + side R X - side r Z (0)
// through the outer side (pi / 2) to the opposite pole (pi).
gco::conic* cross_section(const torus_frame& t, double side, double a0, double a1) {
  // W = U x V on both sides, so the arc axes stay right-handed. For O = 0, R = 5, r = 1 in the
  // frame axes, side 1 runs (5, 0, -1), (6, 0, 0), (5, 0, 1) and side -1 runs (-5, 0, 1), (-6, 0,
  // 0), (-5, 0, -1). The two circles therefore go opposite ways in Z, which the sense tables count
  // on.
  double C[3], U[3], V[3], W[3];
  offset_point(t.O, side * t.R, t.X, 0.0, t.X, C);
  for (int k = 0; k < 3; ++k) {
    U[k] = -side * t.Z[k];
    V[k] = side * t.X[k];
    W[k] = -t.Y[k];
  }
  return frame_arc(C, t.r, a0, a1, U, V, W);
}

// The latitude circle at O + h r Z, from O + R X (0) through O + R Y (pi / 2).
gco::conic* latitude(const torus_frame& t, double h, double a0, double a1) {
  double C[3];
  offset_point(t.O, h * t.r, t.Z, 0.0, t.Z, C);
  return frame_arc(C, t.R, a0, a1, t.X, t.Y, t.Z);
}

// Surface of revolution of the generator over g0..g1 about O -> O + Z over r0..r1 at
// surf_pos, and its face at surf_pos + 1: one loop of four uses along the sides of the
// (generator, rotation) rectangle, face direction -1.
bool torus_quarter_face(gco_block* b, const torus_frame& t, double r0, double r1, double g0,
                        double g1, int surf_pos, const int edges[4], const int senses[4]) {
  if (!scratch::put_revolution(b, surf_pos, t.O, t.Z, cross_section(t, 1.0, g0, g1), r0, r1)) return false;
  gco::face* f = create_face(2100, 0, surf_pos, 1, 4, -1);
  // The lines below write through f, so they rely on put refusing a null face.
  if (!put(b, surf_pos + 1, GCO_FACE, f)) return false;
  f->nedges[0] = 4;
  // The first corner is repeated at the end so that side k can run from corner k to k + 1 and the
  // fourth side closes the loop. Edges and senses must be listed in this same order.
  const double corners[5][2] = {{g0, r0}, {g1, r0}, {g1, r1}, {g0, r1}, {g0, r0}};
  for (int k = 0; k < 4; ++k) {
    f->edgeptr[k] = edges[k];
    f->direction[k] = senses[k];
    f->edgecurve[k] = uv_line(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1]);
    if (!f->edgecurve[k]) return false;
  }
  return true;
}

const gco_slot* slot_of(gco_block* block, int count, int id) {
  // The id must lie within both the caller's count and the block's own. A slot with a negative id
  // counts as empty.
  if (!block || !block->slots || id < 0 || id >= count || id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[id];
  if (s->id < 0 || !s->header || !s->record) return nullptr;
  return s;
}

}  // namespace

double prim_offset_tol() {
  // A factor that is zero or negative is read as 1, which also keeps the division defined. A
  // factor of 1000 gives 0.000001.
  const double u = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  return 0.001 / u;
}

int torus_prim_to_brep(const gco_slot* psol_slot, gco_block* out) {
  if (!psol_slot || !psol_slot->record || !out) return -1;
  const auto* ps = static_cast<const gco::psol*>(psol_slot->record);
  if (ps->kind != 5 || !ps->prim) {
    progress_error("torus_prim_to_brep - the primitive is not a torus\n");
    return -1;
  }
  const auto* p = static_cast<const gco::prot*>(ps->prim);
  torus_frame t{p->base_point, p->radius1, p->radius2, {}, {}, {}};
  // The top point serves just for the direction of the axis; the distance between the points has
  // no effect on the torus.
  if (rotation_axis_frame(p->base_point, p->top_point, t.X, t.Y, t.Z) != 0) return -1;
  gco_block b;
  if (!scratch::alloc_slots(psol_slot->header, psol_slot->id, kTorusSlots, &b)) return -1;
  // Read against the corners of torus_quarter_face. Face 2 goes along edge 9 (25 to 26), 14 (26 to
  // 28), 11 (28 to 27) and back against 13 (25 to 27), which gives senses 1, 1, 1, -1.
  const int e2[4] = {9, 14, 11, 13}, e4[4] = {10, 13, 12, 14};
  const int e6[4] = {11, 16, 9, 15}, e8[4] = {12, 15, 10, 16};
  // Faces in the second half turn meet the tube circles from the other side, so their first and
  // third senses are reversed. Face 6 starts at rotation pi and runs against edge 11.
  const int s_lo[4] = {1, 1, 1, -1}, s_hi[4] = {-1, 1, -1, -1};
  // The chain stops at the first record that fails, and hand_over receives the outcome, so there
  // is a single exit once the slots are allocated.
  bool ok = scratch::put_solid(&b, {2, 4, 6, 8}) &&
            torus_quarter_face(&b, t, 0.0, kPi, 0.0, kPi, 1, e2, s_lo) &&
            torus_quarter_face(&b, t, 0.0, kPi, kPi, 2 * kPi, 3, e4, s_lo) &&
            torus_quarter_face(&b, t, kPi, 2 * kPi, 0.0, kPi, 5, e6, s_hi) &&
            torus_quarter_face(&b, t, kPi, 2 * kPi, kPi, 2 * kPi, 7, e8, s_hi) &&
            put(&b, 17, GCO_CONIC, cross_section(t, 1.0, 0.0, kPi)) &&
            put(&b, 18, GCO_CONIC, cross_section(t, 1.0, kPi, 2 * kPi)) &&
            put(&b, 19, GCO_CONIC, cross_section(t, -1.0, 0.0, kPi)) &&
            put(&b, 20, GCO_CONIC, cross_section(t, -1.0, kPi, 2 * kPi)) &&
            put(&b, 21, GCO_CONIC, latitude(t, -1.0, 0.0, kPi)) &&
            put(&b, 22, GCO_CONIC, latitude(t, 1.0, 0.0, kPi)) &&
            put(&b, 23, GCO_CONIC, latitude(t, -1.0, kPi, 2 * kPi)) &&
            put(&b, 24, GCO_CONIC, latitude(t, 1.0, kPi, 2 * kPi)) &&
            scratch::put_edge(&b, 9, 17, 2, 6, 25, 26) && scratch::put_edge(&b, 10, 18, 4, 8, 26, 25) &&
            scratch::put_edge(&b, 11, 19, 2, 6, 28, 27) && scratch::put_edge(&b, 12, 20, 4, 8, 27, 28) &&
            scratch::put_edge(&b, 13, 21, 2, 4, 25, 27) && scratch::put_edge(&b, 14, 22, 2, 4, 26, 28) &&
            scratch::put_edge(&b, 15, 23, 6, 8, 27, 25) && scratch::put_edge(&b, 16, 24, 6, 8, 28, 26);
  // The order matches slots 25 to 28. An edge names its vertices in the direction of its curve:
  // edge 11 on conic 19 goes from 28 to 27 because that circle starts at the +Z pole.
  double V[4][3];
  offset_point(t.O, t.R, t.X, -t.r, t.Z, V[0]);
  offset_point(t.O, t.R, t.X, t.r, t.Z, V[1]);
  offset_point(t.O, -t.R, t.X, -t.r, t.Z, V[2]);
  offset_point(t.O, -t.R, t.X, t.r, t.Z, V[3]);
  ok = ok && scratch::put_vertex(&b, 25, V[0], {9, 10, 13, 15}) &&
       scratch::put_vertex(&b, 26, V[1], {9, 10, 14, 16}) &&
       scratch::put_vertex(&b, 27, V[2], {11, 12, 13, 15}) &&
       scratch::put_vertex(&b, 28, V[3], {11, 12, 14, 16});
  return scratch::hand_over(ok, &b, out);
}

int prim_to_brep_block(gco_block* block, int count, int gco_id, gco_block* out) {
  const gco_slot* cs = slot_of(block, count, gco_id);
  if (!cs || cs->header->type != GCO_PSOL || !out) return -1;
  // A writable slot is needed because the cone builder may set the top radius of the primitive
  // itself to zero.
  gco_slot* s = &block->slots[gco_id];
  const int kind = static_cast<const gco::psol*>(s->record)->kind;
  // The result is gathered here and copied to out at the very end, so a rejected model never
  // reaches the caller.
  gco_block made;
  int rc = -1;
  switch (kind) {
    case 1: rc = create_proc_sph_brep(s, &made); break;
    case 2: rc = create_proc_box_brep(s, &made); break;
    case 3: rc = create_proc_cyl_brep(s, &made); break;
    case 4: rc = create_proc_cone_brep(s, &made); break;
    case 5: rc = torus_prim_to_brep(s, &made); break;
    case 6: rc = revolve_to_brep(s, block, &made); break;
    case 7: rc = convert_pipe_to_brep(s, block, &made); break;
    case 8: rc = linear_sweep_to_brep(s, block, &made); break;
    case 9: rc = pyramid_to_brep(s, block, &made); break;
    case 11: rc = close_prim_to_brep(s, block, &made); break;
    case 12: rc = offset_prim_to_brep(s, block, prim_offset_tol(), &made); break;
    case 13: rc = project_prim_to_brep(s, block, &made); break;
    default: progress_error("Unsupported prim type %d\n", kind); return -1;
  }
  // Nothing is released on this path: made is taken as still empty when a builder reports failure.
  if (rc != 0) return -1;
  // A builder may make nothing (a profile without a contour solid): no solid to write.
  if (made.count < 1 || !made.slots || !made.slots[0].header || !made.slots[0].record ||
      made.slots[0].header->type != GCO_BSOLID) {
    progress_error("Primitive gco id %d gave no B-rep solid\n", gco_id);
    release_scratch_block(&made);
    return -1;
  }
  // A record holding a value that is no number passes the builders' tolerance checks
  // (every comparison with it is false) and carries into the points they make.
  for (int i = 0; i < made.count; ++i) {
    // For example, a base point with such a coordinate gives a squared axis length that is not
    // below 1e-7, so the length check in rotation_axis_frame lets it by. Infinite coordinates are
    // caught here too.
    const gco_slot& v = made.slots[i];
    if (!v.header || !v.record || v.header->type != GCO_VERTEX) continue;
    const double* p = static_cast<const gco::vertex*>(v.record)->org;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      progress_error("Primitive gco id %d gave a vertex that is not a finite point\n", gco_id);
      release_scratch_block(&made);
      return -1;
    }
  }
  *out = made;
  // The slots now belong to the caller, so made must not be released after this.
  return 0;
}

