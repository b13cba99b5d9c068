/*
 * Evaluates points, or points with first derivatives, on a curve found by GCO id or held by a
 * generator. eval_by_id looks up the slot and hands the parameters to the evaluator for its type;
 * for a composite it goes to eval_comp, which turns each parameter into a member and a local
 * fraction and calls back into eval_by_id. The public functions only fix the tangents flag and
 * start the depth at 0.
 */
#include "geometry/curves/curve_eval.h"

#include <cstddef>

#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"

namespace {

// Composite curves may hold composite curves; a file can make that a cycle.
constexpr int kMaxNesting = 64;

// Declared ahead because it and eval_comp call each other; depth counts the composites entered so
// far.
int eval_by_id(gco_block* block, int gco_id, int count, const double* params, int normalised,
               bool tangents, int depth, double* out);

int eval_comp(gco_block* block, int gco_id, int count, const double* params, int normalised,
              bool tangents, int depth, double* out) {
  // Ends the recursion with a failure when composites refer to each other in a circle.
  if (depth > kMaxNesting) return -1;
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_COMP_CRV || !slot->record) return -1;
  const gco::comp_crv* cc = static_cast<const gco::comp_crv*>(slot->record);
  const int M = cc->ncurves;
  if (M <= 0 || !cc->curve_ids) return -1;
  const int stride = tangents ? 6 : 3;
  for (int k = 0; k < count; ++k) {
    // From here x is member index plus fraction: with 4 members, a normalised 0.625 gives 2.5, the
    // middle of member 2.
    const double x = normalised == 1 ? params[k] * M : params[k];
    int i = (int)x;  // towards zero, so just below 0 extends the first member
    double f;
    // The end of the curve belongs to the last member: x = 4 with 4 members is member 3 at
    // fraction 1. Anything larger is held there too.
    if (i > M - 1) {
      i = M - 1;
      f = 1.0;
    } else {
      if (i < 0) i = 0;
      f = x - i;
    }
    // A member marked -1 is traversed backwards, so fraction 0.25 is read at 0.75. A missing
    // directions array means all members run forwards.
    const double local = (cc->directions && cc->directions[i] == -1) ? 1.0 - f : f;
    // The member always gets a normalised parameter, whatever flag the caller passed, and is
    // evaluated one point at a time because neighbouring parameters may fall in different members.
    if (eval_by_id(block, cc->curve_ids[i], 1, &local, 1, tangents, depth + 1,
                   out + (size_t)stride * k) != 0)
      return -1;
  }
  return 0;
}

int eval_by_id(gco_block* block, int gco_id, int count, const double* params, int normalised,
               bool tangents, int depth, double* out) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  // A negative slot id is refused even when header and record are present.
  if (!slot || slot->id < 0 || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_CONIC: {
      const gco::conic* c = static_cast<const gco::conic*>(slot->record);
      return tangents ? eval_conic_tangents(c, count, params, normalised, out)
                      : eval_conic_points(c, count, params, normalised, out);
    }
    case GCO_STRING: {
      const gco::string* s = static_cast<const gco::string*>(slot->record);
      return tangents ? eval_string_tangents(s, count, params, normalised, out)
                      : eval_string_params(s, count, params, normalised, out);
    }
    case GCO_PCURVE: {
      // Cast without const because the pcurve evaluators take a record they may alter.
      gco::pcurve* pc = static_cast<gco::pcurve*>(slot->record);
      return tangents ? eval_nurbs_pcurve_tangents(pc, count, params, normalised, out)
                      : eval_pcurve_points(pc, count, params, normalised, out);
    }
    case GCO_COMP_CRV:
      return eval_comp(block, gco_id, count, params, normalised, tangents, depth, out);
    default:
      return -1;
  }
}

}  // namespace

int eval_gco_curve(gco_block* block, int gco_id, int count, const double* params,
                   int normalised, double* out) {
  return eval_by_id(block, gco_id, count, params, normalised, false, 0, out);
}

int eval_gco_curve_tangents(gco_block* block, int gco_id, int count, const double* params,
                            int normalised, double* out) {
  return eval_by_id(block, gco_id, count, params, normalised, true, 0, out);
}

int eval_comp_crv_points(gco_block* block, int gco_id, int count, const double* params,
                         int normalised, double* out) {
  return eval_comp(block, gco_id, count, params, normalised, false, 0, out);
}

int eval_comp_crv_tangents(gco_block* block, int gco_id, int count, const double* params,
                           int normalised, double* out) {
  return eval_comp(block, gco_id, count, params, normalised, true, 0, out);
}

int eval_generator_curve(gco::generator* gen, int count, const double* params, int normalised,
                         double* out) {
  // The generator holds the curve record itself, so no block is needed and composites, whose
  // members are ids, are not accepted.
  if (!gen || !gen->curve) return -1;
  switch (gen->curve_type) {
    case GCO_CONIC:
      return eval_conic_points(static_cast<const gco::conic*>(gen->curve), count, params,
                               normalised, out);
    case GCO_STRING:
      return eval_string_params(static_cast<const gco::string*>(gen->curve), count, params,
                                normalised, out);
    case GCO_PCURVE:
      return eval_pcurve_points(static_cast<gco::pcurve*>(gen->curve), count, params, normalised,
                                out);
    default:
      return -1;
  }
}
