/*
 * Brings a face's surface, edges and uv curves into the state in which the face is written.
 * prepare_face_4x may put another surface type into the slot, split edges and regenerate the uv
 * curves; it turns rsurfaces into psurfaces and cylinders, cones, spheres and tori into
 * srevolutions. The srev, tcyl and psurface routines each accept just their own type and refit uv
 * curves, the first two through a temporary psurface form, and close the loop gaps with
 * align_face_loop_uv_4x if no refit failed. snap_face_edges_to_seams_4x works on the 3D side,
 * moving vertices and curve trims. All of them edit records in the block's slots.
 */
#include "dbio/src/rezur/write/prep/face_prep_4x.h"

#include <cmath>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/simplify.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/face_prep.h"
#include "brep/facet/facet_points.h"
#include "dbio/src/rezur/write/prep/face_edge_data.h"
#include "dbio/src/rezur/write/prep/slot_stand_in.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_recognition.h"
#include "geometry/surfaces/surface_simplify.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace rezur_write {

namespace {

// Unlike the lookup in face_edge_data.cpp, this one also demands the direction array when there
// are uses, so the code below reads direction without a test.
gco::face* face_at(gco_block* block, int face_id, gco_slot** slot = nullptr) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->edgecurve || !f->direction))) return nullptr;
  if (slot) *slot = s;
  return f;
}

gco::edge* edge_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != GCO_EDGE || !s->record) return nullptr;
  return static_cast<gco::edge*>(s->record);
}

gco_slot* surface_slot(gco_block* block, const gco::face* f) {
  gco_slot* s = gco_slot_at(block, f->surfid);
  return s && s->header && s->record ? s : nullptr;
}

// A factor that is zero or negative counts as 1, so dividing by the result is always possible.
double units() { return run_options.units_factor > 0 ? run_options.units_factor : 1.0; }

void free_psurface_record(void* r) {
  auto* ps = static_cast<gco::psurface*>(r);
  free_psurface(&ps);
}

// Replaces the surface slot's record by one of another type, freeing the old one.
void replace_surface(gco_slot* s, void* record, int type) {
  // The old record is freed while slot and header still describe it, because free_gco_data gets
  // nothing but the slot. Pointers to the old record are stale afterwards, so a conversion must
  // have finished reading it.
  free_gco_data(s, 0);
  s->record = record;
  s->header->type = static_cast<int8_t>(type);
}

// Control points are stored four doubles apart and relative to the curve's origin; whoever writes
// a value back must subtract the origin again.
double first_value(const gco::pcurve* pc, int k) { return pc->points[k] + pc->origin[k]; }
double last_value(const gco::pcurve* pc, int k) { return pc->points[4 * (pc->npoints - 1) + k] + pc->origin[k]; }

bool srev_conic_generator(gco_slot* s) {
  if (s->header->type != GCO_SREVOLUTION) return false;
  const auto* sr = static_cast<const gco::srevolution*>(s->record);
  return sr->curve && sr->curve->curve_type == GCO_CONIC;
}

// Edge data again: the unit generation, else the projection fallback (-2); -1 when both fail.
int regenerate_edge_data(gco_block* block, int face_id) {
  if (generate_face_edge_data_unit(block, face_id) == 0) return 0;
  return regen_face_uv_data(block, face_id) == 0 ? -2 : -1;
}

// Re-trim of a curve at p per the seam rules; single: the loop has one use.
int seam_retrim(gco_block* block, int curve_id, double p, bool forward, bool single) {
  double s = 0, e = 0;
  if (get_curve_extents(block, curve_id, &s, &e) != 0) return -1;
  // Only a p within a tenth of the range from an end moves that end. A single closed use shifts
  // both ends to keep its length: for the range 0..10, p = 0.5 gives 0.5..10.5 and p = 9.5 gives
  // -0.5..9.5. In a longer loop only the end where the use starts moves, so a forward use with p =
  // 0.5 becomes 0.5..10.
  const double near = 0.1 * (e - s);
  if (single) {
    if (std::fabs(p - s) < near) return set_curve_trim(block, curve_id, p, e + p - s);
    if (std::fabs(p - e) < near) return set_curve_trim(block, curve_id, p - e + s, p);
    return 0;
  }
  if (forward && std::fabs(p - s) < near) return set_curve_trim(block, curve_id, p, e);
  if (!forward && std::fabs(p - e) < near) return set_curve_trim(block, curve_id, s, p);
  return 0;
}

}  // namespace

int align_face_loop_uv_4x(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  double box[4] = {0, 0, 1, 1};
  get_surface_param_box(block, f->surfid, box);
  const double eps[2] = {1e-6 * (box[2] - box[0]), 1e-6 * (box[3] - box[1])};
  const double lo[2] = {box[0], box[1]}, hi[2] = {box[2], box[3]};
  // True when coordinate k ends where it began, within eps, while the other one moves by over 100
  // times its own eps. Only the two ends are compared, and a curve short in both coordinates does
  // not count.
  auto iso = [&](const gco::pcurve* pc, int k) {
    return std::fabs(last_value(pc, k) - first_value(pc, k)) < eps[k] &&
           std::fabs(last_value(pc, 1 - k) - first_value(pc, 1 - k)) > 100 * eps[1 - k];
  };
  for (int loop = 0, start = 0; loop < f->ndom; start += f->nedges[loop], ++loop) {
    const int n = f->nedges[loop];
    gco::pcurve* prev = nullptr;
    // The last usable curve of the loop comes first as prev, so the joint between the loop's end
    // and its start is closed too. In a loop with one curve, that curve is its own predecessor.
    for (int i = n - 1; i >= 0 && !prev; --i)
      if (f->edgecurve[start + i] && f->edgecurve[start + i]->points) prev = f->edgecurve[start + i];
    for (int i = 0; i < n && prev; ++i) {
      gco::pcurve* cur = f->edgecurve[start + i];
      if (!cur || !cur->points || cur->npoints < 1) continue;
      for (int k = 0; k < 2; ++k) {
        const double pe = last_value(prev, k), cs = first_value(cur, k);
        // A larger jump is left alone, as where a loop crosses a seam from one end of the range to
        // the other; averaging there would drag both ends into the middle of the surface.
        if (std::fabs(cs - pe) > 0.01) continue;
        const bool piso = iso(prev, k), ciso = iso(cur, k);
        double value;
        // A curve along an iso-line keeps its value and the other one gives way, since moving one
        // end would tilt it.
        if (piso && !ciso) {
          value = pe;
        } else if (ciso && !piso) {
          value = cs;
        } else {
          // Otherwise both ends meet halfway: 0.500 and 0.502 become 0.501. If either end or the
          // mean lies within 0.01 * eps of a bound, the bound itself is taken; for a range of
          // 0..10 that is within 0.0000001.
          value = 0.5 * (pe + cs);
          const double side = 0.01 * eps[k];
          if (std::fabs(value - lo[k]) < side || std::fabs(pe - lo[k]) < side || std::fabs(cs - lo[k]) < side)
            value = lo[k];
          else if (std::fabs(value - hi[k]) < side || std::fabs(pe - hi[k]) < side || std::fabs(cs - hi[k]) < side)
            value = hi[k];
        }
        prev->points[4 * (prev->npoints - 1) + k] = value - prev->origin[k];
        cur->points[k] = value - cur->origin[k];
        // The cached data were made from the control points just changed, so they are dropped.
        free_pcurve_data(&prev->cache);
        free_pcurve_data(&cur->cache);
      }
      prev = cur;
    }
  }
  return 0;
}

int snap_face_edges_to_seams_4x(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  int closed[2] = {0, 0};
  double box[4] = {0, 0, 1, 1};
  if (check_surface_closed(block, f->surfid, &closed[0], &closed[1], box) != 0) return -1;
  if (!closed[0] && !closed[1]) return 0;
  const int total = face_edge_use_count(f);
  // Start (u, v) of every edge use.
  std::vector<double> uv(2 * total, 0.0);
  for (int i = 0; i < total; ++i) {
    gco::edge* e = f->edgeptr[i] > 0 ? edge_at(block, f->edgeptr[i]) : nullptr;
    if (!e) continue;
    // t serves only to pick the edge's first or second end point, whichever the use starts from.
    const double t = f->direction[i] > 0 ? 0.0 : 1.0;
    double pt[3], result[9], w[2] = {0, 0};
    gco_slot* cs = gco_slot_at(block, e->curvid);
    if (!cs || !cs->header) return -1;
    double ends[6];
    if (curve_end_points_by_id(block, e->curvid, ends) != 0) return -1;
    for (int k = 0; k < 3; ++k) pt[k] = ends[3 * static_cast<int>(t) + k];
    if (project_point_to_surface(pt, block, f->surfid, 1e-6, 0, 1, result, w) != 0) return -1;
    uv[2 * i] = w[0];
    uv[2 * i + 1] = w[1];
  }
  for (int k = 0; k < 2; ++k) {
    if (!closed[k]) continue;
    const double lo = box[k], hi = box[k + 2], e = (hi - lo) * 2e-5;
    const double marks[3] = {lo, 0.5 * (lo + hi), hi};
    for (int loop = 0, start = 0; loop < f->ndom; start += f->nedges[loop], ++loop) {
      const int n = f->nedges[loop];
      for (int pos = 0; pos < n; ++pos) {
        const int i = start + pos;
        gco::edge* ed = f->edgeptr[i] > 0 ? edge_at(block, f->edgeptr[i]) : nullptr;
        if (!ed) continue;
        int m = -1;
        for (int q = 0; q < 3 && m < 0; ++q) {
          // Moves a start that is close to a mark but not already on it. For a range of 0..100, e
          // is 0.002, so distances from 0.000002 up to 0.002 are snapped: 50.001 goes to 50. The
          // middle of the range is a mark as well as its two ends.
          const double d = std::fabs(uv[2 * i + k] - marks[q]);
          if (d < e && d >= 0.001 * e) m = q;
        }
        if (m < 0) continue;
        uv[2 * i + k] = marks[m];
        double sp[3], foot[3], p = 0, dist = 0;
        if (eval_surface_points(block, f->surfid, 1, &uv[2 * i], sp) != 0) return -1;
        if (project_point_to_curve(block, ed->curvid, sp, foot, &p, &dist) != 0) return -1;
        const bool forward = f->direction[i] > 0;
        // The vertex goes to the foot on the edge's curve, not to the surface point, so it stays
        // on the curve. Other edges that share this vertex see the move as well.
        gco_slot* vs = gco_slot_at(block, ed->vertid[forward ? 0 : 1]);
        if (vs && vs->header && vs->header->type == GCO_VERTEX && vs->record)
          for (int c = 0; c < 3; ++c) static_cast<gco::vertex*>(vs->record)->org[c] = foot[c];
        if (n == 1) {
          if (seam_retrim(block, ed->curvid, p, forward, true) != 0) return -1;
          continue;
        }
        if (seam_retrim(block, ed->curvid, p, forward, false) != 0) return -1;
        // The use before this one ends at the same vertex; position 0 wraps round to the loop's
        // last use.
        const int before = start + (pos == 0 ? n - 1 : pos - 1);
        gco::edge* pe = f->edgeptr[before] > 0 ? edge_at(block, f->edgeptr[before]) : nullptr;
        if (!pe || f->direction[i] == 0) continue;
        double pfoot[3], pp = 0, pd = 0;
        if (project_point_to_curve(block, pe->curvid, sp, pfoot, &pp, &pd) != 0) return -1;
        if (seam_retrim(block, pe->curvid, pp, f->direction[i] > 0, false) != 0) return -1;
      }
    }
  }
  return 0;
}

int remove_null_edge_use(gco_block* block, int face_id, int pos) {
  gco::face* f = face_at(block, face_id);
  const int total = f ? face_edge_use_count(f) : -1;
  if (!f || pos < 0 || pos >= total || f->edgeptr[pos] != 0) return -1;
  int loop = 0, start = 0;
  while (loop < f->ndom && pos >= start + f->nedges[loop]) start += f->nedges[loop++];
  if (loop >= f->ndom) return -1;
  const int n = f->nedges[loop], at = pos - start;
  // With fewer than three uses the one before and the one after would be the same, or the null use
  // itself.
  if (n < 3) return -1;
  const int before = start + (at + n - 1) % n, after = start + (at + 1) % n;
  gco::edge* pe = f->edgeptr[before] > 0 ? edge_at(block, f->edgeptr[before]) : nullptr;
  gco::edge* ne = f->edgeptr[after] > 0 ? edge_at(block, f->edgeptr[after]) : nullptr;
  if (!pe || !ne) return -1;
  const int pend = f->direction[before] > 0 ? pe->vertid[1] : pe->vertid[0];
  const int nstart = f->direction[after] > 0 ? ne->vertid[0] : ne->vertid[1];
  // Removal is allowed only if the neighbours already meet in one vertex; otherwise the loop would
  // be left open.
  if (pend != nstart) return -1;
  if (f->edgecurve[pos]) free_pcurve(&f->edgecurve[pos]);
  // The arrays run over all loops, so later loops shift too. With loops of 4 and 3 uses and pos 2,
  // entries 3..6 move to 2..5 and the counts become 3 and 3.
  for (int i = pos; i < total - 1; ++i) {
    f->edgeptr[i] = f->edgeptr[i + 1];
    f->direction[i] = f->direction[i + 1];
    f->edgecurve[i] = f->edgecurve[i + 1];
  }
  // This pointer now belongs to the entry before it; left here as well, the curve would have two
  // owners.
  f->edgecurve[total - 1] = nullptr;
  f->edgeptr[total - 1] = 0;
  --f->nedges[loop];
  return 0;
}

int prepare_face_4x(gco_block* block, int face_id) {
  gco_slot* fslot = nullptr;
  gco::face* f = face_at(block, face_id, &fslot);
  if (!f) return -1;
  gco_slot* ss = surface_slot(block, f);
  if (!ss) return -1;
  // Clears a failure mark from an earlier run, so that a mark found later comes from this one.
  if (fslot->id == -9999) fslot->id = ss->id;
  const bool norefit = c4x_write_options.c4x_norefit2d == 141196;
  bool changed = false;
  if (ss->header->type == GCO_RSURFACE) {
    gco::psurface* ps = nullptr;
    if (rsurface_to_psurface(static_cast<gco::rsurface*>(ss->record), &ps) == 0 && ps) {
      replace_surface(ss, ps, GCO_PSURFACE);
      changed = true;
    }
  }
  if (ss->header->type == GCO_PSURFACE && !norefit) {
    auto* ps = static_cast<gco::psurface*>(ss->record);
    gco::plane* pl = nullptr;
    // Only a single bilinear patch is tried as a plane, and it must be flat within 1e-5.
    if (ps->degree_u == 1 && ps->degree_v == 1 && ps->ncols == 2 && ps->nrows == 2 &&
        psurface_to_plane(ps, &pl, 1e-5) == 0 && pl) {
      replace_surface(ss, pl, GCO_PLANE);
      changed = true;
      // A plane has no poles, so uses without an edge have no place on it. Going from the last
      // index down keeps the indices still to be visited valid while entries shift.
      for (int i = face_edge_use_count(f) - 1; i >= 0; --i)
        if (f->edgeptr[i] == 0 && remove_null_edge_use(block, face_id, i) != 0)
          progress_error("Error in removal of null edge on converted planar face %d\n", face_id);
    }
  }
  if (ss->header->type == GCO_PSURFACE && c4x_write_options.simplify_rezur_mode == 240895) {
    auto* ps = static_cast<gco::psurface*>(ss->record);
    const double tol = c4x_write_options.simplify_rezur_tol >= 0 ? c4x_write_options.simplify_rezur_tol : 0.0001 / units();
    gco::srevolution* sr = nullptr;
    gco::tcylinder* tc = nullptr;
    // A surface of revolution is tried first, then a tcylinder, which may reduce further to a
    // plane. The tcylinder then never enters the slot and is freed here.
    if (psurface_to_srev(ps, &sr, tol) == 0 && sr) {
      replace_surface(ss, sr, GCO_SREVOLUTION);
      changed = true;
    } else if (simplify_psurface_to_tcyl(ps, &tc, tol) == 0 && tc) {
      gco::plane* pl = nullptr;
      if (simplify_tcyl_to_plane(tc, &pl) == 0 && pl) {
        free_tcylinder(&tc);
        replace_surface(ss, pl, GCO_PLANE);
      } else {
        replace_surface(ss, tc, GCO_TCYLINDER);
      }
      changed = true;
    }
  }
  int result = 0;
  // The uv curves belong to the parameters of the old surface, so a new type needs new curves. A
  // -2 from the projection fallback is kept in result for the end of the routine.
  if (changed) {
    result = regenerate_edge_data(block, face_id);
    if (result == -1) return -1;
  }
  ss = surface_slot(block, f);
  if (!ss) return -1;
  if (ss->header->type == GCO_PSURFACE) {
    auto* ps = static_cast<gco::psurface*>(ss->record);
    ps->closure_cache = 0;
    int uc = 0, vc = 0;
    double box[4];
    psurface_degenerate_ends_tol(ps, units() > 0.0001 ? 0.001 / units() : 0.001, &uc, &vc, box);
  }
  if (ss->header->type == GCO_PSURFACE || ss->header->type == GCO_SPHERE || srev_conic_generator(ss))
    result += split_edges_at_degenerate(face_id, block);
  // The split worked on the block, so face, slot and surface are looked up again instead of
  // trusting the earlier pointers.
  f = face_at(block, face_id, &fslot);
  ss = f ? surface_slot(block, f) : nullptr;
  if (!f || !ss) return -1;
  if (ss->header->type == GCO_SREVOLUTION) {
    auto* sr = static_cast<gco::srevolution*>(ss->record);
    int uc = 0, vc = 0, gclosed = 0, full = 0;
    double box[4], fbox[4];
    srev_axis_poles(sr, 0.001, &uc, &vc, box);
    srev_closed(sr, &gclosed, &full, box);
    if (uc == 3 && full && get_face_uv_box(f, fbox) == 0) {
      const double s0 = sr->start_angle, s1 = sr->end_angle, f0 = fbox[1], f1 = fbox[3];
      // Narrows the angle range towards the face but leaves a tenth of the unused part as margin.
      // For a surface of 0..6.28 and a face of 1..5, the start becomes 0.9 and the end 5.128. s0
      // and s1 are copies, so the second test still sees the old range.
      if (f0 > s0 && f1 <= s1) sr->start_angle = f0 - 0.1 * (f0 - s0);
      if (f1 < s1 && f0 >= s0) sr->end_angle = f1 + 0.1 * (s1 - f1);
      free_srevolution_cache(&sr->cache);
    }
  }
  int top = block->count;
  result += split_single_edge_domain(block, face_id, &top);
  // New entities may have been placed above the old count, so the block grows to include them; it
  // is never made smaller.
  if (top > block->count) block->count = top;
  f = face_at(block, face_id, &fslot);
  if (!f) return -1;
  // Taken before the regeneration, which may overwrite the id with a failure mark.
  const int remembered = fslot->id;
  face_refit_mode = FACE_REFIT_ON;
  if (!norefit) {
    const int r = regenerate_edge_data(block, face_id);
    // The refit mode is run-wide and must be cleared on this early way out too.
    if (r == -1) {
      face_refit_mode = 0;
      return -1;
    }
    if (r == -2) result = -2;
  }
  face_refit_mode = 0;
  ss = surface_slot(block, f);
  if (!ss) return -1;
  struct conversion {
    int type;
    int (*to_srev)(gco_block*, int, int);
    const char* name;
  };
  // Done after the last regeneration, so each converter meets finished edge data. The loop reads
  // the slot's type afresh per row, and a surface already turned into an srevolution matches no
  // later row.
  static const conversion conversions[] = {{GCO_CYLINDER, cylinder_face_to_srev, "cylinder"},
                                           {GCO_CONE, cone_face_to_srev, "cone"},
                                           {GCO_SPHERE, sphere_face_to_srev, "sphere"},
                                           {GCO_TORUS, torus_face_to_srev, "torus"}};
  for (const conversion& c : conversions)
    if (ss->header->type == c.type && c.to_srev(block, face_id, f->surfid) != 0) {
      progress_error("Error in conversion of %s to srev\n", c.name);
      return -1;
    }
  // The fallback did deliver curves, so a failure mark set on the way is replaced by the id kept
  // above.
  if (result == -2 && (fslot->id == -9999 || fslot->id == -9998)) {
    fslot->id = remembered;
    progress_info("   Using Simplified Edge Curves... \n");
  }
  return result;
}

namespace {
// Edge data of a face whose surface stands in the slot as a psurface for the call.
int edge_data_on_psurface_form(gco_block* block, int face_id, gco::psurface* ps) {
  gco::face* f = face_at(block, face_id);
  gco_slot* ss = f ? surface_slot(block, f) : nullptr;
  if (!ss) {
    free_psurface(&ps);
    return -1;
  }
  slot_stand_in form;
  form.begin(ss, ps, GCO_PSURFACE, free_psurface_record);
  if (gen_face_edge_data_4x(block, face_id) != 0) return -1;
  f = face_at(block, face_id);
  if (!f) return -1;
  // Each failed refit adds -1, so two failures return -2. That is a count, unlike the -2 of
  // prepare_face_4x, and it also skips the alignment.
  int sum = 0;
  for (int i = 0; i < face_edge_use_count(f); ++i)
    if (f->edgeptr[i] > 0) sum += refit_face_edge_uv_4x(block, face_id, i);
  // Must come before the alignment, which reads the parameter box through the slot and needs that
  // of the real surface.
  form.end();
  return sum != 0 ? sum : align_face_loop_uv_4x(block, face_id);
}
}  // namespace

int srev_face_edge_data_4x(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  gco_slot* ss = f ? surface_slot(block, f) : nullptr;
  if (!ss || ss->header->type != GCO_SREVOLUTION) return -1;
  gco::psurface* ps = nullptr;
  // Without a psurface form nothing is rebuilt; the existing uv curves are only joined up, and
  // that result is returned.
  if (srev_to_psurface(static_cast<gco::srevolution*>(ss->record), &ps) != 0 || !ps)
    return align_face_loop_uv_4x(block, face_id);
  return edge_data_on_psurface_form(block, face_id, ps);
}

int tcyl_face_edge_data_4x(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  gco_slot* ss = f ? surface_slot(block, f) : nullptr;
  if (!ss || ss->header->type != GCO_TCYLINDER) return -1;
  gco::psurface* ps = nullptr;
  if (tcyl_to_psurface(static_cast<gco::tcylinder*>(ss->record), &ps) != 0 || !ps)
    return align_face_loop_uv_4x(block, face_id);
  return edge_data_on_psurface_form(block, face_id, ps);
}

int psurface_face_edge_data_4x(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  gco_slot* ss = f ? surface_slot(block, f) : nullptr;
  if (!ss || ss->header->type != GCO_PSURFACE) return -1;
  int sum = 0;
  // Nothing is generated here, so the uv curves must already exist. Uses without an edge return 0
  // from the refit and do not disturb the sum.
  for (int i = 0; i < face_edge_use_count(f); ++i) sum += refit_face_edge_uv_4x(block, face_id, i);
  int result = sum;
  if (sum == 0) result = align_face_loop_uv_4x(block, face_id);
  auto* ps = static_cast<gco::psurface*>(ss->record);
  if (ps->rational > 0 && ps->rows && ps->rows[0]) {
    const int np = ps->ncols * ps->nrows;
    // The control net is addressed as one run from rows[0], so its rows must lie one after another
    // in memory. Only weights change, x, y and z stay, which fits points stored without their
    // weight multiplied in.
    double* w = ps->rows[0];
    const double w00 = w[3];
    bool equal = true;
    // Weights within 0.0001 of the first have no effect on the shape beyond that tolerance, so
    // they become 1 and the surface non-rational.
    for (int i = 0; i < np && equal; ++i) equal = std::fabs(w[4 * i + 3] - w00) <= 0.0001;
    if (equal) {
      for (int i = 0; i < np; ++i) w[4 * i + 3] = 1.0;
      ps->rational = 0;
    } else {
      const int corners[4] = {0, ps->ncols - 1, np - ps->ncols, np - 1};
      bool unit_corner = false;
      for (int c : corners) unit_corner = unit_corner || std::fabs(w[4 * c + 3] - 1.0) <= 0.001;
      // Dividing every weight by the same number leaves the surface unchanged: first weight 2 and
      // another of 3 become 1 and 1.5. It is skipped when a corner is already 1 within 0.001, or
      // when the first weight is too small to divide by.
      if (!unit_corner && w00 > 0.001)
        for (int i = 0; i < np; ++i) w[4 * i + 3] /= w00;
    }
    free_psurface_iso_cache(&ps->cache);
  }
  return result;
}

}  // namespace rezur_write
