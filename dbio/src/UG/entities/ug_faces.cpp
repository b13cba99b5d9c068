// Trimmed faces: edge curves and surface written, uf5409 trims, the curves go again.
#include "dbio/src/UG/entities/ug_faces.h"

#include <algorithm>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/entities/ug_surfaces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/surface_pcurves.h"
#include "platform/nxopen/uf.h"

namespace {

// Put in *tag by the retrim for as long as it has not reached uf5409. The caller uses it to tell
// an attempt that stopped early from one whose trim code was already reported.
constexpr tag_t kGaveUp = -9999;

const char* label() { return translator_identity_record.source_id_label.c_str(); }

// Gives -1 when there is no slot, so messages can print an id without a check of their own.
int slot_id(gco_block* block, int gco_id) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

// The curves of one trim: per loop their count and type, per curve its tag and direction.
struct trim_set {
  // The arrays are flat and in step: counts[i] curves belong to loop i, and they follow those of
  // loop i-1 in curves and dirs. Loops of 4 and 1 edges give counts {4, 1}, types {1, 2} and five
  // entries in both curves and dirs.
  std::vector<int> counts, types;
  std::vector<tag_t> curves;
  std::vector<int> dirs;
};

int call_uf5409(tag_t surface, trim_set& t) {
  const double tol = 0.001 / run_options.units_factor;
  const int flag = 1;
  const int nloops = static_cast<int>(t.counts.size());
  // Preset to -1 so that a code left unwritten is not taken for 0, which means success.
  int code = -1;
  // uf5409 takes the surface by address; the copy keeps the caller's tag out of its reach.
  tag_t s = surface;
  uf5409(&s, &tol, &flag, &nloops, t.counts.data(), t.types.data(), t.curves.data(),
         t.dirs.data(), &code);
  return code;
}

// Deletes the trim curves, each with its line (a warning after a trim with curves off).
void delete_curves(const std::vector<tag_t>& curves, bool warn) {
  for (tag_t c : curves) {
    if (c <= 0) continue;
    if (warn)
      progress_warn("Delete curve NX id %d ident ENT%d\n", c, c);
    else
      progress_write("Delete curve NX id %d ident ENT%d\n", c, c);
    UF_OBJ_delete_object(c);
  }
}

// The messages of trim codes 1 to 8; false for another code.
bool bad_argument_code(int code, tag_t surface, int surface_id) {
  switch (code) {
    case 1: progress_error("Invalid surface entity eid %d %s %d\n", surface, label(), surface_id); return true;
    case 2: progress_error("Invalid tolerance %f\n", 0.001 / run_options.units_factor); return true;
    case 3: progress_error("Invalid trim flag\n"); return true;
    case 4: progress_error("Invalid count of loops\n"); return true;
    case 5: progress_error("Invalid count of edges in a loop\n"); return true;
    case 6: progress_error("Invalid loop type\n"); return true;
    case 7: progress_error("Invalid edge curve entity\n"); return true;
    case 8: progress_error("Invalid edge curve direction\n"); return true;
    // Codes 0, 9, 13 and the rest are left to the caller, which either treats them as success or
    // words its own message.
    default: return false;
  }
}

void curves_off_warning(tag_t surface, const std::vector<tag_t>& curves) {
  progress_warn("trimmed surface %d\n", surface);
  progress_warn("Successful trim but not all curves lay on the surface - warning only\n");
  progress_warn("                   delete curves used to trim the surface\n");
  delete_curves(curves, true);
  // The trim still counts as done and the callers return 0; this status is what records the
  // warning for the run.
  run_status.write_status = 1;
}

// A face record whose counts and arrays can be walked.
gco::face* usable_face(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  const int uses = face_edge_use_count(f);
  // Both arrays are indexed by one running edge number over all loops, so they may be null only
  // when there are no uses. edgecurve is not checked here: the two functions that read it test it
  // themselves.
  if (f->ndom < 1 || uses < 0 || (uses > 0 && (!f->edgeptr || !f->direction))) return nullptr;
  return f;
}

}  // namespace

int wr_edge_curve_ug(gco_slot* slot, tag_t* tag) {
  *tag = 0;
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_CONIC: return wr_conic_ug(static_cast<gco::conic*>(slot->record), tag);
    case GCO_STRING: return wr_string_ug(static_cast<const gco::string*>(slot->record), tag);
    case GCO_PCURVE: {
      auto* pc = static_cast<gco::pcurve*>(slot->record);
      const int r = wr_pcurve_ug(&pc, tag);
      // The spline writer takes the pointer by address and trims the curve, so the slot gets back
      // whatever pointer it left, also when the write failed.
      slot->record = pc;
      return r;
    }
    default: return -1;
  }
}

// *kind is set before the writer runs, so it names the surface type even on failure; it stays
// blank for a missing slot or another type.
int wr_face_surface_ug(gco_slot* slot, const char** kind, tag_t* tag) {
  *tag = 0;
  *kind = " ";
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_PSURFACE:
      *kind = "psurf";
      return wr_psurface_ug(static_cast<const gco::psurface*>(slot->record), tag);
    case GCO_TCYLINDER:
      *kind = "tcyl";
      return wr_tcylinder_ug(static_cast<gco::tcylinder*>(slot->record), tag);
    case GCO_SREVOLUTION:
      *kind = "srev";
      return wr_srevolution_ug(static_cast<gco::srevolution*>(slot->record), tag);
    case GCO_PLANE:
      *kind = "plane";
      return wr_plane_ug(static_cast<const gco::plane*>(slot->record), tag);
    default: return -1;
  }
}

// Builds a bounded degree-1 patch in the plane, large enough to hold the face's uv curves, writes
// it to NX and frees the record. The extents come from the curves' points, so at least one uv
// curve with points is needed.
int wr_planar_face_psurface_ug(const gco::plane* plane, const gco::face* face, tag_t* tag) {
  *tag = 0;
  const int uses = face ? face_edge_use_count(face) : -1;
  if (!plane || uses < 1 || !face->edgecurve) return -1;
  bool first = true;
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  for (int k = 0; k < uses; ++k) {
    const gco::pcurve* pc = face->edgecurve[k];
    if (!pc || !pc->points) continue;
    for (int i = 0; i < pc->npoints; ++i) {
      // Points are stored four doubles apart and relative to the curve's origin, which is added to
      // get plane coordinates.
      const double u = pc->points[4 * i] + pc->origin[0];
      const double v = pc->points[4 * i + 1] + pc->origin[1];
      // The first point seeds the extents; starting from zero would stretch the box to the plane's
      // origin.
      if (first) {
        umin = umax = u;
        vmin = vmax = v;
        first = false;
      }
      umin = std::min(umin, u), umax = std::max(umax, u);
      vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    }
  }
  if (first) return -1;
  // The box is made square on its longer side, then widened by a tenth of that side all round.
  // With u 0..4 and v 0..2, h is 4 and m is 0.4, giving u -0.4..4.4 and v -1.4..3.4, both 4.8
  // long.
  const double du = umax - umin, dv = vmax - vmin, h = std::max(du, dv), m = 0.1 * h;
  const double u0 = umin - (h - du) / 2 - m, u1 = umax + (h - du) / 2 + m;
  const double v0 = vmin - (h - dv) / 2 - m, v1 = vmax + (h - dv) / 2 + m;
  const auto at = [&](double u, double v, double* p) {
    for (int k = 0; k < 3; ++k) p[k] = plane->org[k] + u * plane->uvec[k] + v * plane->vvec[k];
  };
  double origin[3], corners[4][3];
  at(u0, v0, origin);
  at(u0, v0, corners[0]);
  at(u1, v0, corners[1]);
  // u runs fastest in the pole order, so the (u0, v1) corner comes third.
  at(u0, v1, corners[2]);
  at(u1, v1, corners[3]);
  double points[16];
  for (int c = 0; c < 4; ++c) {
    // Poles are stored relative to the origin handed to create_psurface, which is the first
    // corner; the first pole is therefore zero.
    for (int k = 0; k < 3; ++k) points[4 * c + k] = corners[c][k] - origin[k];
    points[4 * c + 3] = 1.0;
  }
  // The patch's parameters start at 0, not at u0 and v0: parameter s lies at plane coordinate u0 +
  // s.
  const double uk[2] = {0.0, u1 - u0}, vk[2] = {0.0, v1 - v0};
  gco::psurface* ps =
      create_psurface(802, 1, 1, 2, 2, points, 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
  if (!ps) return -1;
  const int r = wr_psurface_ug(ps, tag);
  free_psurface(&ps);
  return r;
}

// Second attempt at a trim: the edge curves are rebuilt from the face's uv curves on the surface
// record, then uf5409 is called again on the same NX surface. Returns 0, -1 or the trim code.
int retrim_face_with_uv_curves_ug(gco_block* block, int face_id, tag_t surface, tag_t* tag) {
  *tag = kGaveUp;
  gco::face* f = usable_face(block, face_id);
  if (!f) return -1;
  gco_slot* surf = gco_slot_at(block, f->surfid);
  // A tenth of the tolerance given to uf5409, so the rebuilt curves lie closer to the surface than
  // the trim asks.
  const double tol = 0.0001 / run_options.units_factor;
  trim_set t;
  int status = 0, k = 0;
  for (int loop = 0; loop < f->ndom; ++loop) {
    t.counts.push_back(0);
    t.types.push_back(loop == 0 ? 1 : 2);
    for (int e = 0; e < f->nedges[loop]; ++e, ++k) {
      // Every edge use needs its uv curve here: without one the attempt gives up.
      gco::pcurve* uv = f->edgecurve ? f->edgecurve[k] : nullptr;
      gco::pcurve* curve = nullptr;
      if (!uv || !surf || uv_curve_to_3d_pcurve(uv, surf, tol, &curve) != 0 || !curve) {
        free_pcurve(&curve);
        return -1;
      }
      tag_t made = 0;
      // A failed write does not end the loop, so further write errors are reported as well; the
      // status then stops the work before the trim.
      if (wr_pcurve_ug(&curve, &made) != 0) {
        progress_error("  Face opt 2 creation - curve write error\n");
        status = -1;
      } else {
        t.curves.push_back(made);
        // Each rebuilt curve goes in with direction 1; the face's direction array is used only by
        // the first attempt.
        t.dirs.push_back(1);
        report_created_object(0, made, 0, "created edge curve");
      }
      free_pcurve(&curve);
      ++t.counts.back();
    }
  }
  if (status != 0) return status;
  *tag = 0;
  // From here *tag is 0 or the surface, which tells the caller that a failure has had its message.
  const int code = call_uf5409(surface, t);
  if (code == 0) {
    *tag = surface;
    progress_write("Successful trim - delete curves used to trim the surface\n");
    delete_curves(t.curves, false);
    return 0;
  }
  if (code == 13) {
    *tag = surface;
    curves_off_warning(surface, t.curves);
    return 0;
  }
  if (!bad_argument_code(code, surface, slot_id(block, f->surfid))) {
    if (code == 9)
      progress_error("Unsuccessful surface trim.\n");
    else
      progress_error("Surface trim failed - code %d\n", code);
  }
  return code;
}

// Writes the edge curves, then the surface, and trims only when all of them were made. Code 9
// leads to a second attempt with the uv curves.
int wr_trimmed_face_ug(gco_block* block, int face_id, tag_t* tag) {
  *tag = 0;
  gco::face* f = usable_face(block, face_id);
  if (!f) return -1;
  // When the reversal fails the face is carried on with as it stands.
  if (f->dirn < 0 && reverse_face_and_surface(block, face_id) == 0) {
    progress_write("*** face %d and surface %d reversed\n", face_id, f->surfid);
    // The reversal may have changed the face, so it is fetched and checked again before its arrays
    // are walked.
    f = usable_face(block, face_id);
    if (!f) return -1;
  }
  const int face_slot_id = slot_id(block, face_id);
  int status = 0;
  trim_set t;
  int k = 0;
  for (int loop = 0; loop < f->ndom; ++loop) {
    t.counts.push_back(0);
    t.types.push_back(2);
    for (int e = 0; e < f->nedges[loop]; ++e, ++k) {
      const int use = f->edgeptr[k];
      // Such a use is neither written nor counted, though k still moves on: a loop of 4 uses with
      // one skipped passes a count of 3.
      if (use <= 0) continue;
      gco_slot* es = gco_slot_at(block, use);
      const auto* edge = es && es->header && es->header->type == GCO_EDGE
                             ? static_cast<const gco::edge*>(es->record) : nullptr;
      const int curve_id = edge ? edge->curvid : -1;
      tag_t made = 0;
      if (!edge || wr_edge_curve_ug(gco_slot_at(block, curve_id), &made) != 0 || made <= 0) {
        progress_error("  Face creation - curve write error\n");
        progress_error("  Face %s %d, edge number %d curve %s %d\n", label(), face_slot_id, k + 1,
                       label(), slot_id(block, curve_id));
        // The remaining edges and the surface are still tried, so one run reports all the failures
        // of the face.
        status = -1;
      } else {
        t.curves.push_back(made);
        t.dirs.push_back(f->direction[k]);
        report_created_object(curve_id, made, 0, "edge curve");
      }
      ++t.counts.back();
    }
  }
  // The first loop has type 1 and the others 2; usable_face guarantees at least one loop.
  t.types[0] = 1;

  gco_slot* surf = gco_slot_at(block, f->surfid);
  // Read now because a failed conversion below sets the slot's id to -1, and the later messages
  // still need the old one.
  const int surface_id = slot_id(block, f->surfid);
  tag_t surface = 0;
  const double tol = 0.0001 / run_options.units_factor;
  if (surf && surf->header && surf->record && surf->header->type == GCO_PLANE) {
    if (wr_planar_face_psurface_ug(static_cast<const gco::plane*>(surf->record), f, &surface) != 0 ||
        surface <= 0) {
      progress_error("  Face creation - planar surface write error\n");
      progress_error("  Face %s %d, plane %s %d\n", label(), face_slot_id, label(), surface_id);
      status = -1;
    } else {
      progress_write("*** plane converted to psurface\n");
      report_created_object(f->surfid, surface, 0, "planar surface");
    }
  } else {
    if (surf && surf->header && surf->record &&
        (surf->header->type == GCO_SREVOLUTION || surf->header->type == GCO_TCYLINDER)) {
      const bool srev = surf->header->type == GCO_SREVOLUTION;
      gco::psurface* ps = nullptr;
      const int converted =
          srev ? srev_to_polynomial_psurface(static_cast<const gco::srevolution*>(surf->record), tol, &ps)
               : tcyl_to_polynomial_psurface(static_cast<const gco::tcylinder*>(surf->record), tol, &ps);
      if (converted == 0 && ps) {
        // The old record is freed by the function for its own type, before the slot's pointer to
        // it is overwritten.
        if (srev) {
          auto* old = static_cast<gco::srevolution*>(surf->record);
          free_srevolution(&old);
        } else {
          auto* old = static_cast<gco::tcylinder*>(surf->record);
          free_tcylinder(&old);
        }
        surf->record = ps;
        // Must change together with the record: wr_face_surface_ug picks its cast from this type.
        surf->header->type = GCO_PSURFACE;
        progress_write(srev ? "*** srevolution converted to psurface\n"
                            : "*** tcylinder converted to psurface\n");
      } else {
        progress_error(srev ? "srev conversion error - %s %d\n" : "tcyl conversion error - %s %d\n",
                       label(), surface_id);
        surf->id = -1;
      }
    }
    const char* kind = " ";
    // After a failed conversion the type and record are unchanged, so the surface is written in
    // its original form.
    if (wr_face_surface_ug(surf, &kind, &surface) != 0 || surface <= 0) {
      progress_error("  Face creation - surface write error\n");
      progress_error("  Face %s %d, surface %s %d\n", label(), face_slot_id, label(), surface_id);
      status = -1;
      surface = 0;
    } else {
      report_created_object(f->surfid, surface, 0, kind);
    }
  }
  if (status != 0) return -1;

  const int code = call_uf5409(surface, t);
  switch (code) {
    case 0:
      *tag = surface;
      progress_write("trimmed surface %d\n", surface);
      progress_write("Successful trim - delete curves used to trim the surface\n");
      delete_curves(t.curves, false);
      return 0;
    case 9: {
      const int r = retrim_face_with_uv_curves_ug(block, face_id, surface, tag);
      // The retrim has deleted its own curves; these are the ones of the first attempt.
      if (r == 0) {
        delete_curves(t.curves, false);
      } else if (*tag == kGaveUp) {
        progress_error("Unsuccessful surface trim\n");
        *tag = 0;
      }
      // The retrim can also return a positive trim code; no failure leaves a surface in *tag.
      if (r != 0) *tag = 0;
      return r;
    }
    case 13:
      *tag = surface;
      curves_off_warning(surface, t.curves);
      return 0;
    default:
      // Codes 1 to 8 go back to the caller unchanged, any other as -1.
      if (bad_argument_code(code, surface, surface_id)) return code;
      progress_error("Surface trim failed code %d\n", code);
      return -1;
  }
}

int wr_trimmed_face_ug(const ug_entity_call& call, tag_t* tag) {
  return wr_trimmed_face_ug(call.block, call.gco_id, tag);
}
