/*
 * Edits the operands of a CSG history in place so that they overlap or overshoot their neighbours
 * by a small distance, and separately builds sheet bodies and fills in slot indexes. The healing
 * pass first collects the tool slots from the whole operation list, then grows each by the routine
 * for its record type, and last extends the surfaces that are split operands. The edits add to
 * whatever is stored and leave no mark on the record, so a second healing pass over the same block
 * grows the tools again. The sheet and index routines share no state with the healing.
 */
#include "parasolid/bridge/csg_heal_ps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brep/check/topo_records.h"
#include "brep/shapes/revolved_profile.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/cone.h"
#include "gco/records/csol.h"
#include "gco/records/cylinder.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/surface_ps.h"
#include "platform/parasolid/ki.h"

namespace {

// Gives 0 for an absent slot or one without a record, so a caller that matched a type may
// dereference the record without testing it again.
int type_of(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->record ? topo::slot_type(s) : 0;
}

// Moves p away from q by dist along the line through both, when they are farther apart.
void push_away(double* p, const double* q, double dist) {
  // With p = (10, 0, 0), q at the origin and dist 0.1, p becomes (10.1, 0, 0). For dist of 0 or
  // more, coincident points fail the length test and never reach the division.
  double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const double len = vec_norm(d);
  if (!(len > dist)) return;
  for (int k = 0; k < 3; ++k) p[k] += dist * d[k] / len;
}

// The tool of one marked operand.
void grow_tool(gco_block* block, int id, int code, double x) {
  // The casts below rely on the slot type and on the psol's kind to tell what the record really
  // is; kinds without a branch are left unchanged.
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record) return;
  const int type = topo::slot_type(s);
  if (type == GCO_PLANE) {
    offset_plane_tool(static_cast<gco::plane*>(s->record), code, x);
    return;
  }
  if (type != GCO_PSOL) return;
  gco::psol* p = static_cast<gco::psol*>(s->record);
  if (!p->prim) return;
  if (p->kind == 3) grow_prot_tool(static_cast<gco::prot*>(p->prim), x);
  if (p->kind == 6) shift_rotational_sweep_tool(block, static_cast<gco::prswp*>(p->prim), x);
  if (p->kind == 8) extend_linear_sweep_tool(static_cast<gco::plswp*>(p->prim), x);
}

}  // namespace

void mark_subtract_tools(const int* opers, int n_opers, int oper, std::vector<char>* flags,
                         std::vector<int>* codes) {
  // opers holds triples of code, first operand and second operand, so operation 2 starts at
  // opers[3]. A positive operand is a slot id, a negative one the number of an operation: -2 names
  // operation 2.
  if (!opers || !flags || !codes || n_opers <= 0) return;
  std::vector<char> seen(n_opers, 0);
  std::vector<int> todo{oper};
  while (!todo.empty()) {
    const int o = todo.back();
    todo.pop_back();
    // The seen test makes the walk end even when operations refer to each other in a circle, and
    // visits a shared one once.
    if (o < 1 || o > n_opers || seen[o - 1]) continue;
    seen[o - 1] = 1;
    const int code = opers[3 * (o - 1)];
    for (int k = 1; k <= 2; ++k) {
      const int v = opers[3 * (o - 1) + k];
      if (v > 0 && v < (int)flags->size() && v < (int)codes->size()) {
        // The code is written before the flag, and only while the flag is clear, so codes left by
        // earlier calls with the same vectors survive.
        if (!(*flags)[v]) (*codes)[v] = code;
        (*flags)[v] = 1;
      } else if (v < 0) {
        // Negating INT32_MIN would overflow; the 0 pushed instead is dropped by the range test
        // above.
        todo.push_back(v == INT32_MIN ? 0 : -v);  // 0 names no operation
      }
    }
  }
}

int heal_csg_solid(gco_block* block, int csol_id, double distance) {
  if (type_of(block, csol_id) != GCO_CSOL) return 0;
  const gco::csol* c = static_cast<const gco::csol*>(gco_slot_at(block, csol_id)->record);
  if (distance < 0.0) distance = 1e-6 * ps_length_scale;
  if (c->n_opers <= 0 || !c->opers) return 0;
  const int n = c->n_opers;
  std::vector<char> flags(block->count, 0);
  std::vector<int> codes(block->count, 0);
  for (int i = 0; i < n; ++i) {
    // For the triples (1, 5, 6) and (3, 7, -1), operation 2 subtracts the result of operation 1
    // from slot 7, so slots 5 and 6 are marked and slot 7 is not.
    if (c->opers[3 * i] != 3) continue;
    const int tool = c->opers[3 * i + 2];
    if (tool > 0 && tool < block->count) {
      if (!flags[tool]) codes[tool] = 3;
      flags[tool] = 1;
    } else if (tool < 0) {
      mark_subtract_tools(c->opers, n, -tool, &flags, &codes);
    }
  }
  // Each tool once, however many operations name it.
  for (int id = 0; id < block->count; ++id)
    if (flags[id]) grow_tool(block, id, codes[id], distance);
  // These operands are handled apart from the marked tools, since here the first operand is the
  // one changed.
  for (int i = 0; i < n; ++i) {
    const int code = c->opers[3 * i], first = c->opers[3 * i + 1];
    if ((code == 4 || code == 5) && first > 0 && type_of(block, first) == GCO_PSURFACE)
      extend_psurface_edges(block, first, distance);
  }
  return 0;
}

void grow_prot_tool(gco::prot* p, double x) {
  if (!p) return;
  double d[3];
  vec_sub(p->top_point, p->base_point, d);
  const double len2 = vec_dot(d, d);
  // Points closer than about 3.2e-5 give no dependable axis direction; the radius is then left
  // alone too.
  if (len2 < 1e-9) return;
  const double len = std::sqrt(len2);
  // Direction and length were taken before either point moved, so both shifts use the old axis:
  // ends at 0 and 10 with x = 0.5 go to -0.5 and 10.5.
  for (int k = 0; k < 3; ++k) {
    p->base_point[k] -= x * d[k] / len;
    p->top_point[k] += x * d[k] / len;
  }
  p->radius2 += x;
}

void extend_linear_sweep_tool(gco::plswp* s, double x) {
  if (!s) return;
  // The limits change by x while the points change by x times the direction, so the two agree only
  // when the direction has unit length.
  s->limit1 -= x;
  s->limit2 += x;
  for (int k = 0; k < 3; ++k) {
    s->frame1[k] -= x * s->direction[k];
    s->frame2[k] += x * s->direction[k];
  }
}

int offset_plane_tool(gco::plane* p, int code, double x) {
  if (!p) return -1;
  double n[3];
  if (vec_unit_cross(p->uvec, p->vvec, n, 1e-11) != 0) return -1;
  // Code 4 gives s = x, code 5 gives -x and code 3 gives 3x.
  const double s = x * (1.0 - 2.0 * (code - 4));
  for (int k = 0; k < 3; ++k) p->org[k] -= s * n[k];
  // The origin stays on the plane: d = -(a, b, c) . org, whatever the normal's length.
  const double abc[3] = {p->a, p->b, p->c};
  p->d += s * vec_dot(n, abc);
  return 0;
}

void shift_rotational_sweep_tool(gco_block* block, gco::prswp* s, double x) {
  if (!s || !s->profile) return;
  const double sweep = s->angle2 - s->angle1;
  // Written as a negated comparison so that a NaN sweep is refused as well.
  if (!(sweep < 3.0)) return;
  double A[3], B[3];
  if (revolve_profile_directions(s, A, B) != 0) return;
  gco::cont_def* def = s->profile;
  std::vector<int> ids;
  for (int i = 0; i < def->n_sols; ++i) {
    const gco::cont_sol* sol = def->sols ? def->sols[i] : nullptr;
    for (int j = 0; sol && j < sol->n_doms; ++j) {
      const gco::cont_dom* dom = sol->doms ? sol->doms[j] : nullptr;
      for (int k = 0; dom && dom->curve_ids && k < dom->n_curves; ++k)
        ids.push_back(dom->curve_ids[k]);
    }
  }
  // The profile's side of the axis, from its first control point clear of it.
  bool decided = false;
  // Must run before the axis point is moved, because q is measured from it. If no control point is
  // clear of the axis, A and B stay as they were returned.
  for (int id : ids) {
    if (decided || type_of(block, id) != GCO_PCURVE) continue;
    const gco::pcurve* pc = static_cast<const gco::pcurve*>(gco_slot_at(block, id)->record);
    for (int i = 0; pc->points && i < pc->npoints && !decided; ++i) {
      double q[3];
      for (int k = 0; k < 3; ++k) q[k] = pc->points[4 * i + k] + pc->origin[k] - s->axis_point[k];
      const double along = vec_dot(q, A);
      if (std::fabs(along) <= 0.001) continue;
      decided = true;
      // Reversing A and B together is a half turn about the axis, so their sense of rotation is
      // kept.
      if (along < -0.001)
        for (int k = 0; k < 3; ++k) A[k] = -A[k], B[k] = -B[k];
    }
  }
  const double m = 0.5 * (s->angle1 + s->angle2);
  const double half = std::sin(0.5 * sweep);
  // A sweep of 1 rad gives x / sin(0.5), about 2.09x; one of 0.2 rad would give about 10x and is
  // held to 5x. A zero or negative sweep also takes 5x, which avoids the division.
  const double xs = half > 1e-12 ? std::min(5.0 * x, x / half) : 5.0 * x;
  const double sm = std::sin(m), cm = std::cos(m);
  for (int k = 0; k < 3; ++k) {
    s->axis_point[k] += xs * sm * B[k] - xs * cm * A[k];
    def->frame[k] += xs * sm * B[k];
  }
  for (int id : ids) {
    if (type_of(block, id) != GCO_PCURVE) {
      progress_error("Error in prepare for rotational sweep curve\n");
      continue;
    }
    gco::pcurve* pc = static_cast<gco::pcurve*>(gco_slot_at(block, id)->record);
    for (int k = 0; k < 3; ++k) pc->origin[k] += xs * sm * B[k];
  }
}

int extend_psurface_edges(gco_block* block, int psurface_id, double distance) {
  if (type_of(block, psurface_id) != GCO_PSURFACE) return 0;
  gco::psurface* s = static_cast<gco::psurface*>(gco_slot_at(block, psurface_id)->record);
  if (!s->rows || s->nrows < 1 || s->ncols < 1) return 0;
  int uc = 0, vc = 0;
  double box[4];
  // Closure is found on the unmoved net. A closed direction is skipped because pushing its two
  // matching edges outwards would part them.
  psurface_closed_tol(s, distance, &uc, &vc, box);
  const int nr = s->nrows, nc = s->ncols;
  if (vc == 0 && nr >= 2) {
    for (int j = 0; j < nc; ++j) {
      push_away(s->rows[0] + 4 * j, s->rows[1] + 4 * j, distance);
      push_away(s->rows[nr - 1] + 4 * j, s->rows[nr - 2] + 4 * j, distance);
    }
  }
  if (uc == 0 && nc >= 2) {
    // This runs over the rows already pushed, so in a surface open both ways a corner point can
    // move twice, once in each direction.
    for (int i = 0; i < nr; ++i) {
      push_away(s->rows[i], s->rows[i] + 4, distance);
      push_away(s->rows[i] + 4 * (nc - 1), s->rows[i] + 4 * (nc - 2), distance);
    }
  }
  // Iso-curves and collapsed-side codes of the old net no longer hold.
  free_psurface_iso_cache(&s->cache);
  s->closure_cache = 0;
  return 0;
}

int create_analytic_sheet_ps(gco_block* block, int gco_id, int* body) {
  if (!body) return -1;
  *body = -1;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->record) return -1;
  int surface = 0, r = 0;
  switch (topo::slot_type(s)) {
    case GCO_CYLINDER:
      r = create_cylinder_ps(static_cast<gco::cylinder*>(s->record), &surface);
      break;
    case GCO_CONE:
      r = create_cone_ps(static_cast<gco::cone*>(s->record), &surface);
      break;
    case GCO_SPHERE:
      r = create_sphere_ps(static_cast<gco::sphere*>(s->record), &surface);
      break;
    case GCO_TORUS:
      r = create_torus_ps(static_cast<gco::torus*>(s->record), &surface);
      break;
    default:
      return -1;
  }
  if (r != 0) return r;
  // The kernel routine takes its arguments by address, so even the constant needs a variable.
  const int zero = 0;
  int options = 0, optdata = 0, made = -1, ifail = 0;
  // The tag goes into a local first, so the caller's body stays -1 when the kernel reports an
  // error.
  CRBYGE(&surface, &zero, &options, &optdata, &made, &ifail);
  if (ifail != 0) {
    progress_error("Error %d in creating body from analytic surface\n", ifail);
    run_status.write_status = 1;
    return ifail;
  }
  *body = made;
  return 0;
}

void map_solid_summary_slots(gco_block* block, std::vector<solid_summary_node>* bsolids,
                             std::vector<solid_summary_node>* csgs) {
  if (!block || !block->slots) return;
  // Both lists share this search and either may be null. A slot with the right id but another type
  // is passed over and the search goes on; the index stored is the position in the slot array, not
  // the id.
  auto map = [block](std::vector<solid_summary_node>* nodes, int type) {
    if (!nodes) return;
    for (solid_summary_node& n : *nodes) {
      for (int i = 0; i < block->count; ++i) {
        const gco_slot& s = block->slots[i];
        if (s.id >= 0 && s.id == n.entity_id && s.record && topo::slot_type(&s) == type) {
          n.slot_index = i;
          break;
        }
      }
    }
  };
  map(bsolids, GCO_BSOLID);
  map(csgs, GCO_CSOL);
}
