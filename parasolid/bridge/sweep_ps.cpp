/*
 * Builds kernel bodies from linear and rotational sweep primitives, and recasts the offset of a
 * recognised swept or spun psurface as such a sweep. A sweep first has its contour curves repaired
 * in the block, then is tried with kernel method 2 and method 1, and last goes through a scratch
 * B-rep and the solid writer. The offset converters make a closed four-curve contour, put it with
 * a new sweep psol into a five-slot scratch block, and enter the same two sweep routines. Kernel
 * lengths are model lengths divided by the shared ps_length_scale; directions and angles pass
 * unscaled.
 */
#include "parasolid/bridge/sweep_ps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "brep/check/topo_records.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/shapes/linear_sweep.h"
#include "brep/shapes/revolved_profile.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_eval.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/contour_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "platform/parasolid/ki.h"

namespace {

// A zero or negative units factor counts as 1, so the tolerance divided by it in
// extrude_contours_ps stays finite and positive.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

// Null for an empty slot, another entity type or a psol of a kind other than 12, so callers need
// only one test before they read the offset.
const gco::pofst* offset_of(const gco_slot* s) {
  if (!s || !s->record || topo::slot_type(s) != GCO_PSOL) return nullptr;
  const gco::psol* p = static_cast<const gco::psol*>(s->record);
  return p->kind == 12 ? static_cast<const gco::pofst*>(p->prim) : nullptr;
}

// The psol of a sweep slot, or null for another kind.
const gco::psol* sweep_psol(const gco_slot* s, int kind) {
  if (!s || !s->record || topo::slot_type(s) != GCO_PSOL) return nullptr;
  const gco::psol* p = static_cast<const gco::psol*>(s->record);
  return p->kind == kind && p->prim ? p : nullptr;
}

// Only kinds 8 and 6 may be passed: whatever is not 8 is read as a prswp. The result can be null
// even for a valid sweep when the primitive has no profile.
const gco::cont_def* profile_of(const gco_slot* s, int kind) {
  const gco::psol* p = sweep_psol(s, kind);
  if (!p) return nullptr;
  return kind == 8 ? static_cast<const gco::plswp*>(p->prim)->profile
                   : static_cast<const gco::prswp*>(p->prim)->profile;
}

// An arc conic, or a string of one two-point section; 0 otherwise.
int generator_kind(const gco::generator* g) {
  if (!g || !g->curve) return 0;
  if (g->curve_type == GCO_CONIC && static_cast<const gco::conic*>(g->curve)->type == 'a')
    return GCO_CONIC;
  if (g->curve_type == GCO_STRING) {
    const gco::string* s = static_cast<const gco::string*>(g->curve);
    // The offset contour has one straight side per generator, so a string with more points or
    // sections is turned down here and the converters return -1.
    if (s->nsections == 1 && s->sections && s->sections[0].npoints == 2) return GCO_STRING;
  }
  return 0;
}

// The callers take C, X and Y as origin and axes of the contour plane and N as its normal.
void arc_frame(const gco::conic* c, double C[3], double X[3], double Y[3], double N[3]) {
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, N);
}

// The new string belongs to the caller, which puts it in a contour4; null means it could not be
// made.
gco::string* segment(const double a[3], const double b[3]) {
  const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({{303, 2, p}, {304, 0, nullptr}});
}

// The four contour curves of an offset sweep: records and GCO types, slots 1-4.
struct contour4 {
  void* rec[4] = {nullptr, nullptr, nullptr, nullptr};
  int type[4] = {0, 0, 0, 0};
  double frame[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Can be called at any stage: empty entries are skipped and freed ones set to null, so curves
  // already handed to a block, or released before, are not freed twice.
  void release() {
    for (int k = 0; k < 4; ++k) {
      if (!rec[k]) continue;
      if (type[k] == GCO_CONIC) {
        gco::conic* c = static_cast<gco::conic*>(rec[k]);
        free_conic(&c);
      } else {
        gco::string* s = static_cast<gco::string*>(rec[k]);
        free_string(&s);
      }
      rec[k] = nullptr;
    }
  }
};

// Arc, line, arc, line about the arc's centre: radii R + h d and R + h e, the copy on the
// inner side reversed so the loop closes head to tail. 0 or -1.
int arc_contour(const gco::conic* arc, double h, double d, double e, contour4* out) {
  gco::conic* src = const_cast<gco::conic*>(arc);
  gco::conic* a1 = copy_conic(&src);
  gco::conic* a2 = copy_conic(&src);
  // Either copy may exist without the other, and neither is in the contour yet, so the caller's
  // release would not reach it.
  if (!a1 || !a2) {
    if (a1) free_conic(&a1);
    if (a2) free_conic(&a2);
    return -1;
  }
  // With radius 10, d = -1, e = 2 and h = 1 the radii are 9 and 12 and the first copy is reversed.
  // With h = -1 they are 11 and 8 and the second is reversed. As d <= e, the reversed one is the
  // smaller in both cases.
  a1->hmajor = arc->hmajor + h * d;
  a2->hmajor = arc->hmajor + h * e;
  if (h > 0)
    reverse_conic(&a1);
  else
    reverse_conic(&a2);
  // Stored before the next step that can fail, so that the caller's release frees the copies after
  // a -1.
  out->rec[0] = a1, out->type[0] = GCO_CONIC;
  out->rec[2] = a2, out->type[2] = GCO_CONIC;
  const double t0 = 0.0, t1 = 1.0;
  double s1[3], e1[3], s2[3], e2[3];
  if (eval_conic_points(a1, 1, &t0, 1, s1) != 0 || eval_conic_points(a1, 1, &t1, 1, e1) != 0 ||
      eval_conic_points(a2, 1, &t0, 1, s2) != 0 || eval_conic_points(a2, 1, &t1, 1, e2) != 0)
    return -1;
  // The end points are read after the reversal, so each line runs from the end of one arc to the
  // start of the other: e1 to s2, then e2 back to s1.
  out->rec[1] = segment(e1, s2), out->type[1] = GCO_STRING;
  out->rec[3] = segment(e2, s1), out->type[3] = GCO_STRING;
  return out->rec[1] && out->rec[3] ? 0 : -1;
}

// Q0 Q1 Q2 Q3 = P0 + d n, P1 + d n, P1 + e n, P0 + e n joined in that order.
int line_contour(const double P0[3], const double P1[3], const double n[3], double d, double e,
                 contour4* out) {
  // For P0 = (0,0,0), P1 = (4,0,0), n = (0,0,1), d = -1 and e = 2 the corners are (0,0,-1),
  // (4,0,-1), (4,0,2) and (0,0,2).
  double Q[4][3];
  for (int k = 0; k < 3; ++k) {
    Q[0][k] = P0[k] + d * n[k];
    Q[1][k] = P1[k] + d * n[k];
    Q[2][k] = P1[k] + e * n[k];
    Q[3][k] = P0[k] + e * n[k];
  }
  // The index wraps, so the fourth line runs from Q3 back to Q0 and closes the loop. After a
  // failure the lines already made stay in the contour for the caller to release.
  for (int i = 0; i < 4; ++i) {
    out->rec[i] = segment(Q[i], Q[(i + 1) % 4]);
    out->type[i] = GCO_STRING;
    if (!out->rec[i]) return -1;
  }
  return 0;
}

// The contour definition of curves 1-4 as one closed region in the contour plane.
gco::cont_def* offset_contour_def(const double frame[9]) {
  // The ids are the slot numbers fill_offset_block gives the curves; the two must change together.
  const int32_t ids[4] = {1, 2, 3, 4};
  const double values[4] = {0, 0, 0, 0};
  const char* exps[4] = {"0.0", "0.0", "0.0", "0.0"};
  gco::cont_dom* dom = create_cont_dom(2600, 4, ids, values, exps);
  if (!dom) return nullptr;
  gco::cont_sol* sol = create_cont_sol(2600, 1, &dom, 1);
  // Each level is freed as soon as the next one has been built from it, so the definition is the
  // only thing left to the caller.
  free_cont_dom(&dom);
  if (!sol) return nullptr;
  gco::cont_def* def = create_cont_def(2600, 1, &sol, frame);
  free_cont_dom_list(&sol);  // the region itself
  return def;
}

// The five-slot block: the sweep psol in slot 0, the contour curves in 1-4.
bool fill_offset_block(const gco_slot* psol_slot, gco::psol* sweep, contour4* curves,
                       gco_block* out) {
  *out = gco_block{};
  gco_slot* slots = new (std::nothrow) gco_slot[5];
  if (!slots) return false;
  out->slots = slots;
  out->count = out->capacity = 5;
  const int layer = psol_slot->header ? psol_slot->header->layer : 0;
  for (int i = 0; i < 5; ++i) {
    // Only the psol slot carries the id of the offset's slot; the curves are found by slot number
    // alone.
    slots[i].id = i == 0 ? psol_slot->id : 0;
    slots[i].second_id = 0;
    const int type = i == 0 ? GCO_PSOL : curves->type[i - 1];
    slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', i == 0 ? 'n' : 'g');
    if (!slots[i].header) {
      release_scratch_block(out);  // headers only: the records are still the caller's
      return false;
    }
  }
  // Records go in only when all five headers exist. Until then a failure leaves sweep and curves
  // with the caller; from here the block owns them, and the curve entries are set to null so that
  // contour4::release cannot free them again.
  slots[0].record = sweep;
  for (int k = 0; k < 4; ++k) slots[k + 1].record = curves->rec[k], curves->rec[k] = nullptr;
  return true;
}

// Six significant digits: 12.3456789 gives "12.3457". The text only accompanies the number, which
// is passed beside it in full precision.
std::string g_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

const gco::feature_info* feature_or_empty(const gco::pofst* o, gco::feature_info** empty) {
  // The offset's own feature stays the property of the offset. *empty is written only when a
  // record is made here, so the caller frees exactly what it finds there.
  if (o->feature) return o->feature;
  *empty = create_feature_info(0);
  return *empty;
}

// The offset's two distances along the recognised surface's normal, sorted.
void side_distances(const gco::pofst* o, int sign, double* d, double* e) {
  // Offsets 1 and -2 with sign -1 become -1 and 2, so d = -1 and e = 2. The contour builders rely
  // on d <= e.
  const double a = sign * o->offset1, b = sign * o->offset2;
  *d = std::min(a, b);
  *e = std::max(a, b);
}

// True only when the offset's sheet is found in the block as a psurface. *o can be set even when
// the result is false.
bool base_is_psurface(const gco_slot* psol_slot, gco_block* block, const gco::pofst** o) {
  *o = offset_of(psol_slot);
  if (!*o) return false;
  const gco_slot* base = gco_slot_at(block, (*o)->sheet_id);
  return base && base->record && topo::slot_type(base) == GCO_PSURFACE;
}

// All curve ids of a contour definition, region by region, loop by loop.
std::vector<int> contour_curve_ids(const gco::cont_def* def) {
  std::vector<int> ids;
  if (!def) return ids;
  for (int s = 0; s < def->n_sols; ++s) {
    const gco::cont_sol* sol = def->sols ? def->sols[s] : nullptr;
    // A missing region or loop contributes no ids and does not stop the walk.
    for (int d = 0; sol && d < sol->n_doms; ++d) {
      const gco::cont_dom* dom = sol->doms ? sol->doms[d] : nullptr;
      for (int c = 0; dom && dom->curve_ids && c < dom->n_curves; ++c)
        ids.push_back(dom->curve_ids[c]);
    }
  }
  return ids;
}

// Bodies left by a kernel method that failed go, so the retry's bodies are the only ones.
void drop_bodies(int* count, std::vector<int>* bodies) {
  // The count and the vector length both bound the loop, since the vector holds a place for each
  // profile and may be longer than the number of bodies made. Errors from DELENT are ignored: the
  // method has failed already.
  for (int i = 0; i < *count && i < (int)bodies->size(); ++i) {
    int ifail = 0;
    if ((*bodies)[i] > 0) DELENT(&(*bodies)[i], &ifail);
    (*bodies)[i] = 0;
  }
  *count = 0;
}

// Method 2, then method 1; their monikers. -1 when neither made the bodies.
int kernel_methods(gco_slot* psol_slot, gco_block* block, bool rotational, int* count,
                   std::vector<int>* bodies, int* result) {
  // The return value only says whether bodies exist; *result carries the outcome of the monikers.
  // A moniker failure therefore does not send the caller on to the B-rep route, which would make
  // the solids a second time.
  for (int method : {2, 1}) {
    *count = 0;
    const int r = rotational ? revolve_contours_ps(psol_slot, block, method, count, bodies)
                             : extrude_contours_ps(psol_slot, block, method, count, bodies);
    if (r != 0) {
      drop_bodies(count, bodies);
      continue;
    }
    progress_write("Method %d used to create PS swept solid\n", method);
    *result = 0;
    for (int i = 0; i < *count; ++i) *result = add_body_moniker_attrs_ps((*bodies)[i]);
    return 0;
  }
  progress_error("Failure to create PS swept solid\n");
  return -1;
}

// Each B-rep solid of the scratch block through the solid writer.
int write_brep_solids(gco_block* scratch, int profiles, const char* success, int* count,
                      std::vector<int>* bodies) {
  // One place for each profile; the places beyond *count stay 0.
  bodies->assign(profiles > 0 ? profiles : 0, 0);
  *count = 0;
  // Stays -1 when the scratch block holds no solid; otherwise the writer's word for the last solid
  // is returned.
  int result = -1;
  for (int i = 0; i < scratch->count; ++i) {
    if (topo::slot_type(&scratch->slots[i]) != GCO_BSOLID || !scratch->slots[i].record) continue;
    int body = -1;
    result = wr_brep_solid_ps(scratch, i, &body);
    if (result == 0) progress_write("%s", success);
    if (body == -1 || body == 0) continue;  // nothing made: no tag to hand back
    // The vector has no place for a further solid, so its tag is not stored; the run status
    // records the failure instead.
    if (*count >= profiles) {
      progress_error("ERROR : Unexpected no of solids created\n");
      run_status.write_status = 1;
      continue;
    }
    (*bodies)[(*count)++] = body;
  }
  return result;
}

// Works on the curves in the block itself, so it has to run before the kernel methods or the B-rep
// builder read them. A failure ends the sweep before a body is made.
int repair_contour_curves(const gco::cont_def* def, gco_block* block) {
  std::vector<int> ids = contour_curve_ids(def);
  if (fix_pcurve_coincident_ends((int)ids.size(), ids.data(), block) != 0) {
    progress_error("Error in contour curves for primitive\n");
    return -1;
  }
  return 0;
}

// Makes the sweep psol of kind 8 or 6 for the contour, fills the five-slot block, runs the
// sweep and frees everything; sub is the plswp (kind 8) or prswp (kind 6), taken over.
int run_offset_sweep(const gco_slot* psol_slot, contour4* curves, void* sub, int kind, int* body) {
  // Takes over sub and the curves whatever the outcome, so the callers must not touch either
  // afterwards. Until the psol holds sub, it has to be freed by its own type.
  gco::psol* sweep = create_psol(2600, kind);
  if (!sweep) {
    if (kind == 8) {
      gco::plswp* l = static_cast<gco::plswp*>(sub);
      free_plswp(&l);
    } else {
      gco::prswp* r = static_cast<gco::prswp*>(sub);
      free_prswp(&r);
    }
    curves->release();
    return -1;
  }
  sweep->prim = sub;
  gco_block blk;
  if (!fill_offset_block(psol_slot, sweep, curves, &blk)) {
    free_psol(&sweep);
    curves->release();
    return -1;
  }
  int count = 0;
  std::vector<int> bodies;
  const int r = kind == 8 ? linear_sweep_to_ps(&blk.slots[0], &blk, &count, &bodies)
                          : rotational_sweep_to_ps(&blk.slots[0], &blk, &count, &bodies);
  // *body is written only when a sweep hands back a body; on failure it may keep the value the
  // caller gave it.
  if (count >= 1 && !bodies.empty()) *body = bodies[0];
  if (r == 0)
    progress_write(kind == 8 ? "Offset surface solid created as linear swept solid\n"
                             : "Offset surface solid created as rotational swept solid\n");
  // Sweep psol, sub and contour curves all belong to the block by now and go with it; the kernel
  // body does not depend on them.
  release_scratch_block(&blk);
  return r;
}

}  // namespace

// Works for an arc or single-line generator over a psurface base; anything else returns -1 before
// a kernel call, so another way of making the offset can still be tried. The contour is the
// generator's section between the two offsets, swept along the directrix from t0 to t1.
int offset_tcyl_to_linear_sweep_ps(const gco_slot* psol_slot, gco_block* block,
                                   const gco::tcylinder* tc, int sign, int* body) {
  const gco::pofst* o = nullptr;
  if (!body || !tc || !base_is_psurface(psol_slot, block, &o)) return -1;
  double d, e;
  side_distances(o, sign, &d, &e);
  double A[3], t0 = 0.0, t1 = 0.0;
  if (get_tcyl_axis(tc, A, &t0, &t1) != 0) return -1;
  const int gk = generator_kind(tc->curve);
  if (!gk) return -1;
  contour4 curves;
  double f1[3], f2[3];
  if (gk == GCO_CONIC) {
    const gco::conic* arc = static_cast<const gco::conic*>(tc->curve->curve);
    double C[3], X[3], Y[3], N[3];
    arc_frame(arc, C, X, Y, N);
    // For an arc running anticlockwise about N, tangent x N points away from the centre. So h = 1
    // means that a step along the surface normal enlarges the radius, and h = -1 that it reduces
    // it.
    const double h = vec_dot(N, A) > 0.0 ? 1.0 : -1.0;
    // The sweep must be square to the arc's plane: with unit vectors a deviation of 1e-4 in the
    // cosine allows about 0.8 degrees of tilt.
    if (std::fabs(h * vec_dot(N, A) - 1.0) > 1e-4) return -1;
    // Neither radius may become negative: radius 5 with a signed offset of -7 would give -2.
    if (std::min(h * sign * o->offset1, h * sign * o->offset2) < -arc->hmajor) return -1;
    if (arc_contour(arc, h, d, e, &curves) != 0) {
      curves.release();
      return -1;
    }
    for (int k = 0; k < 3; ++k) {
      curves.frame[k] = C[k], curves.frame[3 + k] = X[k], curves.frame[6 + k] = Y[k];
      f1[k] = C[k] + t0 * N[k], f2[k] = C[k] + t1 * N[k];
    }
  } else {
    const gco::string* s = static_cast<const gco::string*>(tc->curve->curve);
    double ends[6], L[3], n[3];
    if (get_line_direction(s, ends, L) != 0) return -1;
    // The normal is tangent x directrix, as for the arc. It does not exist when the line runs
    // along the directrix, and the offset is then refused.
    if (vec_unit_cross(L, A, n, 1e-6) != 0) return -1;
    if (line_contour(ends, ends + 3, n, d, e, &curves) != 0) {
      curves.release();
      return -1;
    }
    for (int k = 0; k < 3; ++k) {
      curves.frame[k] = ends[k], curves.frame[3 + k] = L[k], curves.frame[6 + k] = n[k];
      f1[k] = ends[k] + t0 * A[k], f2[k] = ends[k] + t1 * A[k];
    }
  }
  // Both end frames keep the contour's X and Y axes and differ only in their origin.
  double frame1[9], frame2[9];
  for (int k = 0; k < 3; ++k) {
    frame1[k] = f1[k], frame2[k] = f2[k];
    frame1[3 + k] = frame2[3 + k] = curves.frame[3 + k];
    frame1[6 + k] = frame2[6 + k] = curves.frame[6 + k];
  }
  gco::cont_def* def = offset_contour_def(curves.frame);
  gco::feature_info* empty = nullptr;
  const gco::feature_info* feature = feature_or_empty(o, &empty);
  gco::plswp* lin = def && feature ? create_plswp(2600, feature, def, A, 1, t0, g_text(t0).c_str(),
                                                  t1, g_text(t1).c_str(), frame1, frame2, 0.0,
                                                  "0.0", 0.0, "0.0", 0.0, "0.0", 0)
                                   : nullptr;
  // Freed whether or not the sweep record was made; from here only lin and the curves are carried
  // on.
  if (def) free_cont_def(&def);
  if (empty) free_feature_info(&empty);
  if (!lin) {
    curves.release();
    return -1;
  }
  return run_offset_sweep(psol_slot, &curves, lin, 8, body);
}

// The counterpart of the tabulated cylinder case for a spun generator: the section between the two
// offsets is drawn in a plane through the axis and turned from the start to the end angle.
// Generators that do not lie in such a plane return -1.
int offset_srev_to_rotational_sweep_ps(const gco_slot* psol_slot, gco_block* block,
                                       const gco::srevolution* sr, int sign, int* body) {
  const gco::pofst* o = nullptr;
  if (!body || !sr || !sr->axis || !base_is_psurface(psol_slot, block, &o)) return -1;
  double d, e;
  side_distances(o, sign, &d, &e);
  double axis_ends[6], A[3];
  if (get_line_direction(sr->axis, axis_ends, A) != 0) return -1;
  const double* S = axis_ends;
  const int gk = generator_kind(sr->curve);
  if (!gk) return -1;
  contour4 curves;
  if (gk == GCO_CONIC) {
    const gco::conic* arc = static_cast<const gco::conic*>(sr->curve->curve);
    double C[3], X[3], Y[3], N[3], SC[3];
    arc_frame(arc, C, X, Y, N);
    vec_sub(S, C, SC);
    // The arc's plane must contain the axis: A is square to N, and the axis point S lies in the
    // plane through C. The second test is a distance in model units.
    if (std::fabs(vec_dot(A, N)) > 1e-5 || std::fabs(vec_dot(SC, N)) > 1e-5) return -1;
    const double uv[2] = {0.0, 0.0};
    double ev[9], M[3];
    if (eval_srev_points_derivs(sr, 1, uv, ev) != 0) return -1;
    if (vec_unit_cross(ev + 3, ev + 6, M, 1e-5) != 0) return -1;
    // M is the surface normal at the generator's start. A positive component along X is taken as
    // pointing away from the centre, and h then acts on the radii as in the linear case.
    const double h = vec_dot(X, M) > 0.0 ? 1.0 : -1.0;
    if (std::min(h * sign * o->offset1, h * sign * o->offset2) < -arc->hmajor) return -1;
    if (arc_contour(arc, h, d, e, &curves) != 0) {
      curves.release();
      return -1;
    }
    for (int k = 0; k < 3; ++k)
      curves.frame[k] = C[k], curves.frame[3 + k] = X[k], curves.frame[6 + k] = Y[k];
  } else {
    // The normal where the generator itself lies (angle 0): the contour is made there and
    // turned to the start angle before it is spun.
    const double uv[2] = {0.5, 0.0};
    double ev[9], M[3];
    if (eval_srev_points_derivs(sr, 1, uv, ev) != 0) return -1;
    if (vec_unit_cross(ev + 3, ev + 6, M, 1e-5) != 0) return -1;
    const gco::string* s = static_cast<const gco::string*>(sr->curve->curve);
    double ends[6], L[3], K[3], LM[3];
    if (get_line_direction(s, ends, L) != 0) return -1;
    // When the line is parallel to the axis the product fails, and the test is skipped because two
    // parallel lines share a plane anyway.
    if (vec_unit_cross(A, L, K, 1e-5) == 0) {
      double mid[3];
      // For the z axis through the origin and a line along x, K is y. A line at y = 2 gives mid .
      // K = 2: it passes the axis without meeting it and is refused.
      for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (ends[k] + ends[3 + k]) - S[k];
      if (std::fabs(vec_dot(mid, K)) > 1e-5) return -1;
    }
    // Only the return value counts: L and M become the axes of the contour plane and must not be
    // parallel.
    if (vec_unit_cross(L, M, LM, 1e-5) != 0) return -1;
    if (line_contour(ends, ends + 3, M, d, e, &curves) != 0) {
      curves.release();
      return -1;
    }
    for (int k = 0; k < 3; ++k)
      curves.frame[k] = ends[k], curves.frame[3 + k] = L[k], curves.frame[6 + k] = M[k];
  }
  gco::cont_def* def = offset_contour_def(curves.frame);
  gco::feature_info* empty = nullptr;
  const gco::feature_info* feature = feature_or_empty(o, &empty);
  // The angles are passed in radians, their texts in degrees: 1.5707963 goes with "90".
  const double deg = 180.0 / 3.141592653589793;
  gco::prswp* rot = def && feature
                        ? create_prswp(2600, feature, def, S, A, sr->start_angle,
                                       g_text(sr->start_angle * deg).c_str(), sr->end_angle,
                                       g_text(sr->end_angle * deg).c_str(), 0.0, "0.0", 0.0, "0.0")
                        : nullptr;
  if (def) free_cont_def(&def);
  if (empty) free_feature_info(&empty);
  if (!rot) {
    curves.release();
    return -1;
  }
  return run_offset_sweep(psol_slot, &curves, rot, 6, body);
}

// Returns 0 or the failing step's word. *count and *bodies are emptied first, so they are valid
// after an early -1 too.
int linear_sweep_to_ps(gco_slot* psol_slot, gco_block* block, int* count,
                       std::vector<int>* bodies) {
  if (!count || !bodies) return -1;
  *count = 0;
  bodies->clear();
  const gco::psol* p = sweep_psol(psol_slot, 8);
  if (!p || !block) return -1;
  const gco::plswp* lin = static_cast<const gco::plswp*>(p->prim);
  if (repair_contour_curves(lin->profile, block) != 0) return -1;
  // extrude_contours_ps reads the two limits as plain distances along the direction, so any other
  // limit type goes straight to the B-rep route.
  if (lin->limit_type == 1) {
    int result = 0;
    if (kernel_methods(psol_slot, block, false, count, bodies, &result) == 0) return result;
  }
  gco_block scratch;
  if (linear_sweep_to_brep(psol_slot, block, &scratch) != 0) return -1;
  const int profiles = lin->profile ? lin->profile->n_sols : 0;
  const int r = write_brep_solids(&scratch, profiles,
                                  "Linear sweep solid construction successful\n", count, bodies);
  release_scratch_block(&scratch);
  return r;
}

// Same order as the linear sweep, but with no limit type to check: the kernel methods are tried
// for every rotational sweep that passes the curve repair.
int rotational_sweep_to_ps(gco_slot* psol_slot, gco_block* block, int* count,
                           std::vector<int>* bodies) {
  if (!count || !bodies) return -1;
  *count = 0;
  bodies->clear();
  const gco::psol* p = sweep_psol(psol_slot, 6);
  if (!p || !block) return -1;
  const gco::prswp* rot = static_cast<const gco::prswp*>(p->prim);
  if (repair_contour_curves(rot->profile, block) != 0) return -1;
  int result = 0;
  if (kernel_methods(psol_slot, block, true, count, bodies, &result) == 0) return result;
  gco_block scratch;
  if (revolve_to_brep(psol_slot, block, &scratch) != 0) return -1;
  const int profiles = rot->profile ? rot->profile->n_sols : 0;
  const int r = write_brep_solids(
      &scratch, profiles, "Rotational sweep solid construction successful\n", count, bodies);
  release_scratch_block(&scratch);
  return r;
}

// One body for each profile, made by moving its face to the first limit and sweeping it to the
// second. The contour curves are taken as they are; linear_sweep_to_ps repairs them beforehand.
int extrude_contours_ps(const gco_slot* psol_slot, gco_block* block, int method, int* count,
                        std::vector<int>* bodies) {
  if (!count || !bodies) return -1;
  *count = 0;
  const gco::psol* p = sweep_psol(psol_slot, 8);
  const gco::cont_def* def = profile_of(psol_slot, 8);
  if (!p || !def || !block) {
    bodies->clear();
    return -1;
  }
  const gco::plswp* lin = static_cast<const gco::plswp*>(p->prim);
  // A place for each profile, filled from the front: a skipped profile leaves no gap, so the index
  // of a body need not be the index of its profile.
  bodies->assign(def->n_sols > 0 ? def->n_sols : 0, 0);
  const double scale = ps_length_scale;
  int result = 0;
  for (int s = 0; s < def->n_sols; ++s) {
    const gco::cont_sol* sol = def->sols ? def->sols[s] : nullptr;
    if (!sol) {
      result = -1;
      continue;
    }
    int face = -1;
    result = method == 1 ? contour_domain_face_ps(sol, block, def->frame, &face)
                         : contour_plane_face_ps(sol, block, def->frame, &face);
    if (result != 0 || face <= 0) {
      // A creator that reports success without a face still counts as a failure.
      if (result == 0) result = -1;
      continue;
    }
    double t0 = lin->limit1;
    const double t1 = lin->limit2;
    // With limits -5 and 10 the face first moves 5 against the direction and is then swept 15
    // along it. A start within the tolerance is not worth a transform.
    if (std::fabs(t0) > 1e-4 / unit_factor()) {
      double a[3] = {lin->direction[0], lin->direction[1], lin->direction[2]};
      // Turning the direction round keeps the length given to CRETRA positive.
      if (t0 < 0.0) {
        for (double& v : a) v = -v;
        t0 = -t0;
      }
      if (vec_normalize(a) != 0) {
        result = -1;
        continue;
      }
      const double len = t0 / scale;
      int tr = 0, ifail = 0;
      CRETRA(a, &len, &tr, &ifail);
      if (ifail == 0) APPTRA(&face, &tr, &ifail);
      if (ifail != 0) {
        result = ifail;
        continue;
      }
      DELENT(&tr, &ifail);
    }
    double v[3];
    // Uses limit1 and not t0, whose sign may have been changed above.
    for (int k = 0; k < 3; ++k) v[k] = (t1 - lin->limit1) * lin->direction[k] / scale;
    int lateral = 0, ifail = 0;
    SWEENT(&face, v, &lateral, &ifail);
    // The tag SWEENT returns beside the body is not needed. Its deletion has its own error word,
    // so the sweep's ifail is still intact for the result.
    if (lateral != 0) {
      int f2 = 0;
      DELENT(&lateral, &f2);
    }
    (*bodies)[(*count)++] = face;
    result = ifail;
  }
  return result;
}

// One body for each profile: the face is turned to the first angle and spun through the difference
// of the two. The curves must have been repaired by the caller, as rotational_sweep_to_ps does.
int revolve_contours_ps(const gco_slot* psol_slot, gco_block* block, int method, int* count,
                        std::vector<int>* bodies) {
  if (!count || !bodies) return -1;
  *count = 0;
  const gco::psol* p = sweep_psol(psol_slot, 6);
  const gco::cont_def* def = profile_of(psol_slot, 6);
  if (!p || !def || !block) {
    bodies->clear();
    return -1;
  }
  const gco::prswp* rot = static_cast<const gco::prswp*>(p->prim);
  bodies->assign(def->n_sols > 0 ? def->n_sols : 0, 0);
  // The spin covers only the difference, since the face is turned to angle1 beforehand: angles 0.5
  // and 2.0 give a turn of 0.5 and a spin of 1.5.
  const double a = rot->angle2 - rot->angle1;
  const double scale = ps_length_scale;
  int result = 0;
  for (int s = 0; s < def->n_sols; ++s) {
    const gco::cont_sol* sol = def->sols ? def->sols[s] : nullptr;
    if (!sol) {
      result = -1;
      continue;
    }
    int face = -1;
    result = method == 1
                 ? contour_domain_face_rot_ps(sol, block, def->frame, rot->axis_point,
                                              rot->axis_dir, &face)
                 : vase_face_ps(sol, block, def->frame, rot->axis_point, rot->axis_dir, a, &face);
    if (result != 0 || face <= 0) {
      if (result == 0) result = -1;
      continue;
    }
    double P[3];
    // The axis point is a position and is scaled; the axis direction and the angles are not.
    for (int k = 0; k < 3; ++k) P[k] = rot->axis_point[k] / scale;
    if (std::fabs(rot->angle1) > 1e-5) {
      int tr = 0, ifail = 0;
      CREROT(P, rot->axis_dir, &rot->angle1, &tr, &ifail);
      if (ifail == 0) {
        APPTRA(&face, &tr, &ifail);
        // A separate error word, so that deleting the transform does not hide a failure of APPTRA.
        int f2 = 0;
        DELENT(&tr, &f2);
      } else if (ifail == 32) {
        ifail = 0;  // a whole number of turns: nothing to turn
      }
      if (ifail != 0) {
        result = ifail;
        continue;
      }
    }
    const int max_types = 20;
    int types[20], ntypes = 0, btype = 0, ifail = 0;
    ENENTY(&face, &max_types, types, &ntypes, &ifail);
    ENBYTY(&face, &btype, &ifail);
    int lateral = 0, spun = 0;
    SWIENT(&face, P, rot->axis_dir, &a, &lateral, &spun);
    ENENTY(&face, &max_types, types, &ntypes, &ifail);
    // The body type tested below has to be the one after the spin.
    ENBYTY(&face, &btype, &ifail);
    result = spun;
    // Only a full turn comes here: 2 pi is 6.2831853 and passes, while 6.2831 does not. CRSOFA
    // needs the lateral tag, so it is deleted only after this block.
    if (method == 2 && spun == 0 && btype == 5602 && sol->cont_flag == 0 && a > 6.28318 &&
        lateral != 0) {
      const int option = 13301;
      int made = 0, nmade = 0, states = 0;
      CRSOFA(&lateral, &option, &made, &nmade, &states, &ifail);
      result = ifail;
      if (ifail == 0 && nmade > 1) result = -1;
      if (ifail == 0 && nmade == 1) {
        const int one = 1;
        int solid = 0, state = 0, f2 = 0;
        GTTGLI(&made, &one, &one, &solid, &ifail);
        if (ifail == 0) GTINLI(&states, &one, &one, &state, &ifail);
        // The new solid replaces the spun body only when CRSOFA made exactly one and its state is
        // the expected one. Otherwise face stays as it was and a non-zero result marks the
        // failure.
        if (ifail == 0 && state == 13401) {
          DELENT(&face, &f2);
          face = solid;
        } else {
          result = ifail != 0 ? ifail : -1;
        }
      }
      // The two lists go on success and failure alike, once the solid's tag and its state have
      // been read from them.
      int f2 = 0;
      if (made) DELENT(&made, &f2);
      if (states) DELENT(&states, &f2);
    }
    if (lateral != 0) {
      int f2 = 0;
      DELENT(&lateral, &f2);
    }
    (*bodies)[(*count)++] = face;
  }
  return result;
}
