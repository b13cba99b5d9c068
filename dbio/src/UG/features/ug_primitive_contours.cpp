/*
 * Repairs in place the curves that swept primitives are built from. Both fix functions fetch the
 * primitive's record and run the same two steps on each curve list: pcurves that fit a line or an
 * arc are replaced, then neighbouring ends are pulled together. The second step also hands back
 * the chain's two free ends, which a vase uses to close a wide opening with lines through its
 * axis, added to the block and to the domain. Growing the block may move its slots, so helpers
 * pass gco ids or record pointers and look slots up again. check_sweep_vector stands apart and
 * works on plain arrays.
 */
#include "dbio/src/UG/features/ug_primitive_contours.h"

#include <cmath>
#include <utility>
#include <vector>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_range.h"

namespace {

constexpr int kVase = 6;
constexpr int kPrism = 8;
constexpr int kSweep = 27;
constexpr double kPi = 3.14159265358979323846;

struct tolerances {
  double fit, min_gap, max_gap;
};

// All three lengths are divided by the units factor, which must not be zero. A factor of 1 gives a
// fit of 1e-4 and a largest gap of 0.1; a factor of 25.4 gives about 3.94e-6 and 0.00394.
tolerances run_tolerances() {
  const double u = ug_units_factor();
  return {1e-4 / u, 1e-8 / u, 0.1 / u};
}

gco::psol* primitive_at(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_PSOL || !s->record) return nullptr;
  return static_cast<gco::psol*>(s->record);
}

int slot_id_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

double dist3(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A pcurve slot becomes a string line or a conic arc when it is one.
void simplify_curves(gco_block* block, const int32_t* ids, int n, double fit, bool diags) {
  const double min_arc = kPi * 0.5 / 180.0;
  for (int i = 0; i < n; ++i) {
    gco_slot* s = gco_slot_at(block, ids[i]);
    if (!s || s->id < 0 || !s->header || s->header->type != GCO_PCURVE || !s->record) continue;
    auto* pc = static_cast<gco::pcurve*>(s->record);
    gco::string* line = nullptr;
    if (pcurve_to_line(pc, fit, &line) == 0 && line) {
      if (diags)
        progress_debug("<FEAT> : Changing curve %d gco id %d he_id %d to a line\n", i, ids[i],
                       s->id);
      // The header type and the record have to change together, because readers cast the record by
      // that type. The pcurve is freed last, once the slot no longer points at it.
      s->header->type = GCO_STRING;
      s->record = line;
      free_pcurve(&pc);
      continue;
    }
    gco::conic* arc = nullptr;
    if (pcurve_to_arc(pc, fit, &arc) != 0 || !arc) continue;
    // The angles are in radians and half a degree is about 0.0087. A shorter arc is thrown away
    // and the slot keeps its pcurve.
    if (arc->end_angle - arc->start_angle > min_arc) {
      if (diags)
        progress_debug("<FEAT> : Changing curve %d gco id %d he_id %d to a arc\n", i, ids[i],
                       s->id);
      s->header->type = GCO_CONIC;
      s->record = arc;
      free_pcurve(&pc);
    } else {
      free_conic(&arc);
    }
  }
}

void print_point(const double* p) {
  progress_debug(" to be at point X %.6f Y %.6f Z %.6f \n", p[0], p[1], p[2]);
}

// S is the free end of the first curve and E that of the last. Unless known is true they may still
// be zeros, so test it before using them.
struct chain_ends {
  double S[3] = {0, 0, 0};
  double E[3] = {0, 0, 0};
  int free_end = 1;  // of the last curve: 0 start, 1 end
  bool known = false;
};

// Closes the joints of the chain (gaps above min_gap, and below max_gap when bounded) and
// then its closing gap (between min_gap and max_gap).
chain_ends repair_chain(gco_block* block, const int32_t* ids, int n, const tolerances& tol,
                        bool bounded_joints, bool diags) {
  chain_ends c;
  if (n < 1) return c;
  double ends[6];
  // A single curve has no joints and skips the loop below, but its own two ends still count as the
  // closing gap.
  if (n == 1) {
    if (curve_end_points_by_id(block, ids[0], ends) != 0) return c;
    for (int j = 0; j < 3; ++j) {
      c.S[j] = ends[j];
      c.E[j] = ends[3 + j];
    }
    c.free_end = 1;
    c.known = true;
  }
  bool have_start = false, have_end = false;
  for (int m = 0; m + 1 < n; ++m) {
    double a[6], b[6];
    // A joint whose ends cannot be read is left as it is. If it is the first or last one, known
    // stays false and the closing gap is not touched.
    if (curve_end_points_by_id(block, ids[m], a) != 0 ||
        curve_end_points_by_id(block, ids[m + 1], b) != 0)
      continue;
    const double* s0 = a;
    const double* e0 = a + 3;
    const double* s1 = b;
    const double* e1 = b + 3;
    // The index of the smallest distance tells which ends meet: 0 start-start, 1 start-end, 2
    // end-start, 3 end-end; a tie goes to the lowest. Two half circles sharing both ends give d[1]
    // = d[2] = 0, so o = 1, S is the first's end, E is the second's start, and the closing gap is
    // 0.
    double d[4] = {dist3(s0, s1), dist3(s0, e1), dist3(e0, s1), dist3(e0, e1)};
    if (d[0] > 1e20) d[0] = 1e20;
    int o = 0;
    for (int k = 1; k < 4; ++k)
      if (d[k] < d[o]) o = k;
    const double g = d[o];
    if (m == 0) {
      const double* p = (o == 0 || o == 1) ? e0 : s0;
      for (int j = 0; j < 3; ++j) c.S[j] = p[j];
      have_start = true;
    }
    if (m + 2 == n) {
      const bool meets_with_end = (o == 1 || o == 3);
      const double* p = meets_with_end ? s1 : e1;
      for (int j = 0; j < 3; ++j) c.E[j] = p[j];
      c.free_end = meets_with_end ? 0 : 1;
      have_end = true;
    }
    if (g > tol.min_gap && (!bounded_joints || g < tol.max_gap)) {
      const double* target = (o == 0 || o == 2) ? s1 : e1;
      const int end = (o == 0 || o == 1) ? 0 : 1;
      if (diags) {
        progress_debug("<FEAT> : Fix %d : Fixing curve %d gco id %d he_id %d %s", o, m, ids[m],
                       slot_id_of(block, ids[m]), end == 0 ? "start" : "end");
        print_point(target);
      }
      // Curve m is moved onto curve m+1, not the reverse. The end that moves is the joining one,
      // so the free end stored in S stays right.
      set_curve_end_point(block, ids[m], target, end);
    }
  }
  if (n > 1) c.known = have_start && have_end;
  if (!c.known) return c;
  const double F = dist3(c.S, c.E);
  // A wider gap is left to the caller. After the move below c.E still holds the old position, so
  // the caller's own gap test sees the distance from before the repair.
  if (F > tol.min_gap && F < tol.max_gap) {
    if (diags) {
      progress_debug("<FEAT> : Fix ends : Fixing curve %d gco id %d he_id %d %s", n - 1,
                     ids[n - 1], slot_id_of(block, ids[n - 1]),
                     c.free_end == 0 ? "start" : "end");
      print_point(c.S);
    }
    set_curve_end_point(block, ids[n - 1], c.S, c.free_end);
  }
  return c;
}

// A new generated two-point string after the block's last slot; its gco id or -1.
int append_line(gco_block* block, int layer, const double* a, const double* b) {
  // Room is made before a reference to the new slot is taken. The second test catches a growth
  // that reported success without giving room.
  if (block->count >= block->capacity && grow_gco_block(block, block->count + 1) != 0) return -1;
  if (block->count >= block->capacity) return -1;
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  gco::string* line = create_string({{302, 2, pts}});
  if (!line) return -1;
  entity_header* h = create_entity_header(600, GCO_STRING, layer, 'm', 'y', 'y', 'g');
  if (!h) {
    free_string(&line);
    return -1;
  }
  // With a count of 40 the line gets gco id 40 and the count becomes 41. The slot's own id is set
  // to 0 because the functions here treat a negative one as an empty slot.
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  s.id = 0;
  s.second_id = -1;
  s.header = h;
  s.rels = nullptr;
  s.attrs = nullptr;
  s.record = line;
  return id;
}

// Replaces the domain by one with the new curves appended (value 0.0, text "0.0").
int append_domain_curves(gco::cont_sol* sol, int d, const std::vector<int32_t>& added) {
  gco::cont_dom* old = sol->doms[d];
  std::vector<int32_t> ids(old->curve_ids, old->curve_ids + old->n_curves);
  std::vector<double> values(old->curve_values, old->curve_values + old->n_curves);
  // These pointers still lead into the old domain's texts, so the old domain must stay alive until
  // create_cont_dom has returned.
  std::vector<const char*> exps(old->curve_exps, old->curve_exps + old->n_curves);
  for (int32_t id : added) {
    ids.push_back(id);
    values.push_back(0.0);
    exps.push_back("0.0");
  }
  gco::cont_dom* nd = create_cont_dom(2600, static_cast<int>(ids.size()), ids.data(),
                                      values.data(), exps.data());
  if (!nd) return -1;
  sol->doms[d] = nd;
  free_cont_dom(&old);
  return 0;
}

void print_pair(const char* what, const double* a, const double* b) {
  progress_debug("%s between point X %.6f Y %.6f Z %.6f", what, a[0], a[1], a[2]);
  progress_debug(" and point X %.6f Y %.6f Z %.6f \n", b[0], b[1], b[2]);
}

// Lines from E to the axis, along it, and back to S.
int close_through_axis(gco_block* block, int layer, const gco::prswp* v, gco::cont_sol* sol,
                       int d, const chain_ends& c, double fit, bool diags) {
  // Example with the z axis: S (5,0,0) and E (3,0,10) have the feet (0,0,0) and (0,0,10), so three
  // lines are added: E to (0,0,10), down to (0,0,0), and out to S. With both ends on the axis, one
  // line from E to S is enough.
  double Fs[3], Fe[3], t = 0.0, ds = 0.0, de = 0.0;
  project_point_on_line_vec(v->axis_point, v->axis_dir, c.S, 3, Fs, &t, &ds);
  project_point_on_line_vec(v->axis_point, v->axis_dir, c.E, 3, Fe, &t, &de);
  std::vector<int32_t> added;
  if (de > fit) {
    if (diags) print_pair("<FEAT> : Add 0 : Adding join line ", c.E, Fe);
    const int id = append_line(block, layer, c.E, Fe);
    if (id < 0) return -1;
    added.push_back(id);
  }
  // An end already on the axis gets no join line, so the axis line has to start or stop at that
  // end itself to keep the chain unbroken.
  const double* from = de < fit ? c.E : Fe;
  const double* to = ds < fit ? c.S : Fs;
  if (diags) print_pair("<FEAT> : Add 1 : Adding axis line ", from, to);
  int id = append_line(block, layer, from, to);
  if (id < 0) return -1;
  added.push_back(id);
  if (ds > fit) {
    if (diags) print_pair("<FEAT> : Add 2 : Adding join line ", Fs, c.S);
    id = append_line(block, layer, Fs, c.S);
    if (id < 0) return -1;
    added.push_back(id);
  }
  return append_domain_curves(sol, d, added);
}

}  // namespace

int fix_primitive_contour(gco_block* block, int gco_id, int feat_diags) {
  const bool diags = feat_diags != 0;
  if (diags) progress_debug("<FEAT> : Begin fixing contour for primitive %d\n", gco_id);
  gco::psol* p = primitive_at(block, gco_id);
  if (!p || !p->prim) return 0;
  gco::cont_def* def = nullptr;
  gco::prswp* vase = nullptr;
  if (p->kind == kVase) {
    vase = static_cast<gco::prswp*>(p->prim);
    def = vase->profile;
  } else if (p->kind == kPrism) {
    def = static_cast<gco::plswp*>(p->prim)->profile;
  } else if (p->kind == kSweep) {
    def = static_cast<gco::pswgd*>(p->prim)->profile;
  }
  if (!def || def->n_sols < 1 || !def->sols) return 0;
  // Taken by value now, since appending lines may move the slots.
  const int layer = block->slots[gco_id].header->layer;
  const tolerances tol = run_tolerances();
  for (int k = 0; k < def->n_sols; ++k) {
    gco::cont_sol* sol = def->sols[k];
    if (!sol || !sol->doms) continue;
    for (int d = 0; d < sol->n_doms; ++d) {
      gco::cont_dom* dom = sol->doms[d];
      if (!dom) continue;
      if (diags)
        progress_debug("<FEAT> : Solid %d Domain %d No. of curves = %d\n", k, d, dom->n_curves);
      if (dom->n_curves < 1 || !dom->curve_ids) continue;
      // Simplifying comes first so that the gaps are measured and closed on the records that will
      // stay.
      simplify_curves(block, dom->curve_ids, dom->n_curves, tol.fit, diags);
      const chain_ends c =
          repair_chain(block, dom->curve_ids, dom->n_curves, tol, vase != nullptr, diags);
      if (!vase || !c.known || dist3(c.S, c.E) <= tol.max_gap) continue;
      // This call frees the domain and puts a longer one in its place, so dom must not be used
      // after it.
      if (close_through_axis(block, layer, vase, sol, d, c, tol.fit, diags) != 0) return -1;
    }
  }
  return 0;
}

int fix_primitive_guide(gco_block* block, int gco_id, int feat_diags) {
  gco::psol* p = primitive_at(block, gco_id);
  if (!p || p->kind != kSweep || !p->prim) return 0;
  auto* sw = static_cast<gco::pswgd*>(p->prim);
  const bool diags = feat_diags != 0;
  if (diags) {
    progress_debug("<FEAT> : Begin fixing guide for primitive %d\n", gco_id);
    progress_debug("<FEAT> : No. of guide curves = %d\n", sw->n_guides);
  }
  if (sw->n_guides < 1 || !sw->guide_ids) return 0;
  const tolerances tol = run_tolerances();
  simplify_curves(block, sw->guide_ids, sw->n_guides, tol.fit, diags);
  // The chain's ends are ignored: a guide that is wide open stays open.
  repair_chain(block, sw->guide_ids, sw->n_guides, tol, false, diags);
  return 0;
}

int check_sweep_vector(const double profile_frame[9], double frame1[9], double frame2[9],
                       double v[3], double extents[2]) {
  double n[3];
  vec_cross(profile_frame + 3, profile_frame + 6, n);
  vec_normalize(n);
  const double d = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
  // Written as a negated test so that a NaN product also ends here.
  if (!(std::fabs(d) >= 1e-4)) {
    progress_error("Sweep vector in plane of contour\n");
    return -1;
  }
  // An oblique vector is accepted and everything is left as it was.
  if (d > -0.999 && d < 0.999) return 0;
  if (d < 0)
    for (int j = 0; j < 3; ++j) v[j] = -v[j];
  // d keeps its sign from before the flip, so a reversed vector also negates the extents. With v =
  // -n and extents 0 and 10, v becomes n, the extents become 0 and -10 and are swapped to -10 and
  // 0, and the frames change places with them.
  extents[0] /= d;
  extents[1] /= d;
  if (extents[0] > extents[1]) {
    std::swap(extents[0], extents[1]);
    for (int j = 0; j < 9; ++j) std::swap(frame1[j], frame2[j]);
  }
  return 0;
}
