// Trim analysis of linear sweeps limited by faces or surfaces, and trim-face selection.

#include "dbio/src/UG/features/trim_analysis_ug.h"

#include <cmath>
#include <cstdio>

#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/entities/ug_surfaces.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "geometry/curves/curve_range.h"
#include "gco/records/bsolid.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/surface_dump.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

using ugfeat::dist3;
using ugfeat::mm;

namespace {

// The one primitive kind this code analyses. sweep_of returns null for another kind, and both
// analyses then return -1 before any NX object is made.
constexpr int kLinearSweep = 8;

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The kind test is what makes the cast of prim valid: prim is read as a plswp only when the
// solid's kind is 8. A null result also covers a slot from which psol_at gives no solid, so
// callers need one null test.
gco::plswp* sweep_of(gco_block* block, int prim_id) {
  gco::psol* p = ugfeat::psol_at(block, prim_id);
  return p && p->kind == kLinearSweep ? static_cast<gco::plswp*>(p->prim) : nullptr;
}

// The profile point: the start of the first curve of the first loop of the first region.
int profile_point(gco_block* block, const gco::plswp* s, double P[3]) {
  // Each level of the profile is tested for null and for a zero count before its first element is
  // read. A gap at any level leaves curve at -1, which skips the evaluation below and ends in the
  // error message and -1.
  const gco::cont_def* cd = s->profile;
  const gco::cont_sol* sol = cd && cd->n_sols > 0 && cd->sols ? cd->sols[0] : nullptr;
  const gco::cont_dom* dom = sol && sol->n_doms > 0 && sol->doms ? sol->doms[0] : nullptr;
  const int curve = dom && dom->n_curves > 0 && dom->curve_ids ? dom->curve_ids[0] : -1;
  double ends[6];
  if (curve < 0 || curve_end_points_by_id(block, curve, ends) != 0) {
    progress_error("Error evaluating GCO curve %d ends\n", curve);
    return -1;
  }
  // ends holds the start point in its first three values and the end point in the last three, so
  // only 0 to 2 are copied.
  for (int i = 0; i < 3; ++i) P[i] = ends[i];
  return 0;
}

// The plane of a stored limit frame (origin, first, second direction): its normal.
void frame_normal(const double frame[9], double n[3]) { vec_cross(frame + 3, frame + 6, n); }

// Whole records are exchanged, so object, intersection point, distances, normal and mark stay
// together. Arrays held outside the records, such as tags, must be refilled after a swap.
void swap_sides(ug_trim_side sides[2]) { std::swap(sides[0], sides[1]); }

// Picks the sign that turns a side's normal along the sweep at the start and against it at the
// end. With d = (0,0,1) and a normal of (0,0,-1), c is -1: the start side gets -1 and the end side
// gets 1. A side without an object is skipped, so its direction stays as the caller set it.
void directions_of(const double d[3], const ug_trim_side sides[2], int dirs[2]) {
  for (int s = 0; s < 2; ++s) {
    if (!sides[s].object) continue;
    const double c = dot3(sides[s].normal, d);
    dirs[s] = s == 0 ? (c < 0 ? -1 : 1) : (c < 0 ? 1 : -1);
  }
}

// Signed distance sign of q from p along d, and the distance (0 when q is at p).
double signed_nearest(const double p[3], const double d[3], const double q[3], double nearest) {
  // The distance comes in unsigned, and only the sign is worked out here. A point 20 behind p
  // along d gives -20, one 20 ahead gives 20. Within 0.0001 of p the sign would be meaningless, so
  // 0 is returned.
  const double v[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  if (!(std::sqrt(dot3(v, v)) > 0.0001)) return 0.0;
  return (dot3(d, v) < 0 ? -1.0 : 1.0) * nearest;
}

// The sweep line and what else the analysis must not leave behind.
struct sweep_line {
  // Zero means no line was made yet, so the destructor has nothing to delete.
  tag_t line = 0;
  // The destructor removes the helper line on each return path of trim_analysis_ug, including the
  // early error returns, so it does not stay in the part.
  ~sweep_line() {
    if (line) UF_OBJ_delete_object(line);
  }
};

// Intersections of the sweep line with a side's object: nearest and farthest distance, q
// and the object hit.
int intersect_side(tag_t line, const double P[3], ug_trim_side& side, tag_t* hit) {
  // A plane is intersected directly, while a written surface is a body and is intersected face by
  // face. Both cases end in one list of targets, so the loop below need not tell them apart except
  // in its message.
  std::vector<tag_t> targets;
  nx_list_p faces = nullptr;
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(side.object, &type, &subtype);
  const bool plane = type == UF_plane_type;
  if (plane) {
    targets.push_back(side.object);
  } else {
    if (int s = UF_MODL_ask_body_faces(side.object, &faces)) return report_uf_error("Failure to ask body faces", s);
    int n = 0;
    int st = UF_MODL_ask_list_count(faces, &n);
    if (st) report_uf_error("Failure to ask body face count", st);
    for (int i = 0; !st && i < n; ++i) {
      tag_t f = 0;
      st = UF_MODL_ask_list_item(faces, i, &f);
      if (st)
        report_uf_error("Failure to ask body face list item", st);
      else
        targets.push_back(f);
    }
    if (st) {
      ugfeat::delete_list_reported(&faces, "Failure to delete to body face list");
      return st;
    }
  }
  // Finding no intersection is not an error: the status stays 0 and has_q stays false, which is
  // how the caller recognises a side the line misses.
  int status = 0;
  for (tag_t t : targets) {
    int k = 0;
    nx_intersect_info* info = nullptr;
    if (int s = UF_MODL_intersect_objects(line, t, mm(0.001), &k, &info)) {
      status = report_uf_error(plane ? "Failure to intersect plane with sweep line"
                                     : "Failure to intersect face with sweep line",
                               s);
      break;
    }
    for (int i = 0; info && i < k; ++i) {
      const double dist = dist3(info[i].point, P);
      // nearest starts at 1e20, so the first intersection within that range is taken. The strict
      // comparison keeps the earlier of two equally near hits. q, nearest and the hit face are set
      // together because the normal is later evaluated on that face at that point.
      if (dist < side.nearest) {
        side.nearest = dist;
        for (int j = 0; j < 3; ++j) side.q[j] = info[i].point[j];
        side.has_q = true;
        *hit = t;
      }
      // Tested apart from nearest, because a single intersection must set both distances. Hits at
      // 20 and 30 give nearest 20 and farthest 30; a lone hit at 20 gives 20 for both.
      if (dist > side.farthest) side.farthest = dist;
    }
    if (info) UF_free(info);
  }
  ugfeat::delete_list_reported(&faces, "Failure to delete to body face list");
  if (ugfeat::diags())
    progress_debug("<FEAT> : Intersection Tag %d : Min dist %f : Max dist %f : Pt. X=%f Y=%f Z=%f \n",
                   static_cast<int>(*hit), side.nearest, side.farthest, side.q[0], side.q[1], side.q[2]);
  return status;
}

}  // namespace

// Works only on the data in the sides and makes no NX calls. The swap has to come first, because
// the tags, the limits and the directions all depend on which side is the start and which the end.
void trim_side_limits_ug(const double p[3], const double d[3], ug_trim_side sides[2],
                         tag_t tags[2], int dirs[2], double limits[2]) {
  if (sides[0].has_q && sides[1].has_q) {
    double V[3] = {sides[1].q[0] - sides[0].q[0], sides[1].q[1] - sides[0].q[1],
                   sides[1].q[2] - sides[0].q[2]};
    vec_normalize(V);
    const double c = dot3(d, V);
    if (ugfeat::diags())
      progress_debug("<FEAT> : Overall Trim Vector : X=%f Y=%f Z=%f : Dot = %f\n", V[0], V[1], V[2], c);
    // A negative dot product means that going from side 0 to side 1 runs against the sweep, so the
    // sides are in reverse order. With only one known point there is nothing to compare, and the
    // order stays as given.
    if (c < 0) swap_sides(sides);
  }
  for (int s = 0; s < 2; ++s) {
    // Refilled after the swap so that the tag follows its side. A side whose point came from a
    // stored limit plane has no object and gives tag 0.
    tags[s] = sides[s].object;
    if (!sides[s].has_q) continue;
    // The margin is half the spread of the hits, so the limit passes the nearest hit without
    // reaching the farthest. For an end side with hits at 20 and 30, h is 5 and the limit 25; a
    // start side would get 15. A single hit has no spread, so 50 mm is used instead.
    double h = (sides[s].farthest - sides[s].nearest) / 2;
    if (h < mm(0.01)) h = mm(50);
    const double n = signed_nearest(p, d, sides[s].q, sides[s].nearest);
    limits[s] = s == 0 ? n - h : n + h;
  }
  directions_of(d, sides, dirs);
  if (ugfeat::diags()) progress_debug("<FEAT> : Trim Directions : %d : %d \n", dirs[0], dirs[1]);
}

// The steps build on each other: write an object for each usable limit, cut them with a line along
// the sweep, take normals at the hits, fill a missing side from a stored limit plane, then derive
// order, limits and directions. The outputs get their defaults first, so an early return of 0
// still leaves usable values.
int trim_analysis_ug(gco_block* block, int prim_id, tag_t tags[2], int dirs[2], double limits[2]) {
  tags[0] = tags[1] = 0;
  dirs[0] = dirs[1] = 1;
  limits[0] = -mm(5000);
  limits[1] = mm(5000);
  gco::plswp* sw = sweep_of(block, prim_id);
  gco::feature_info* f = sw ? sw->feature : nullptr;
  if (!f) return -1;
  // At most two references are used, one for each side. A missing id array counts as none, and the
  // function then returns 0 with the defaults.
  int n = f->face_ids ? std::min<int>(f->n_faces, 2) : 0;
  ug_trim_side sides[2];
  int faces = 0;
  for (int s = 0; s < n; ++s) {
    const int id = f->face_ids[s];
    // A face is replaced by the surface under it, and mark 25 records that it was a face. The
    // later steps look at the surface type to find the normal and at the mark to decide whether
    // the contour moves.
    if (ugfeat::type_at(block, id) == GCO_FACE) {
      sides[s].geom = static_cast<gco::face*>(block->slots[id].record)->surfid;
      sides[s].mark = 25;
      ++faces;
    } else {
      sides[s].geom = id;
    }
  }
  if (ugfeat::diags()) progress_debug("<FEAT> : Trim Analysis : %d Faces : %d Surfaces\n", faces, n - faces);
  if (n <= 0) return 0;

  const char* labels[2] = {"Limit", "Limit"};
  // The loop bound is kept apart because n is lowered inside the loop. If the first of two sides
  // is unsuitable, n becomes 1 but the second must still be visited.
  const int n0 = n;
  for (int s = 0; s < n0; ++s) {
    const int t = ugfeat::type_at(block, sides[s].geom);
    const bool face = sides[s].mark == 25;
    int st = 0;
    if (t == GCO_PLANE) {
      st = wr_plane_ug(static_cast<gco::plane*>(block->slots[sides[s].geom].record), &sides[s].object);
      // The mark is set only when still 0, so a planar face keeps 25 and is not taken for a plain
      // plane later on.
      if (!sides[s].mark) sides[s].mark = 22;
      labels[s] = face ? "Face - Plane" : "Surface - Plane";
    } else if (t == GCO_PSURFACE) {
      st = wr_psurface_ug(static_cast<gco::psurface*>(block->slots[sides[s].geom].record), &sides[s].object);
      if (!sides[s].mark) sides[s].mark = 7;
      labels[s] = face ? "Face - Psurf" : "Surface - Psurf";
    } else {
      if (ugfeat::diags()) progress_debug("<FEAT> : Unsuitable surface type %d for trim analysis\n", t);
      // The side is reset to hold no surface and no object. When it was the only one left the
      // analysis ends with the defaults; otherwise n drops to 1, which later allows the missing
      // side to be filled from a stored limit plane.
      sides[s] = ug_trim_side();
      if (n == 1) return 0;
      n = 1;
      continue;
    }
    if (st) {
      sides[s].object = 0;
      progress_error("ERROR : %d in creation of prism trimming object\n", st);
      return st;
    }
    tags[s] = sides[s].object;
  }
  if (ugfeat::diags())
    progress_debug("<FEAT> : Trim Objects : %d - %s : %d - %s\n", static_cast<int>(tags[0]), labels[0],
                   static_cast<int>(tags[1]), labels[1]);

  double P[3];
  if (int s = profile_point(block, sw, P)) return s;
  const double* d = sw->direction;
  sweep_line line;
  nx_curve_line ln;
  for (int i = 0; i < 3; ++i) {
    // The line reaches 5000 mm to both sides of the profile point, the same range as the default
    // limits. A surface that crosses the sweep axis farther out is treated as never met.
    ln.start_point[i] = P[i] - mm(5000) * d[i];
    ln.end_point[i] = P[i] + mm(5000) * d[i];
  }
  if (int s = UF_CURVE_create_line(&ln, &line.line)) return report_uf_error("Failure to create sweep line", s);

  tag_t hit[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    if (!sides[s].object) continue;
    if (int st = intersect_side(line.line, P, sides[s], &hit[s])) return st;
  }
  for (int s = 0; s < 2; ++s) {
    if (!sides[s].object || !sides[s].has_q) continue;
    ug_trim_side& sd = sides[s];
    // A psurface has no single normal, so it is evaluated on the face that gave the nearest hit:
    // the point is turned into face parameters, and these into the properties there. A plane takes
    // its normal from its own coefficients, scaled to unit length.
    if (ugfeat::type_at(block, sd.geom) == GCO_PSURFACE) {
      double parm[2], foot[3], pt[3], du[3], dv[3], duu[3], dvv[3], radii[2];
      if (int st = UF_MODL_ask_face_parm(hit[s], sd.q, parm, foot))
        return report_uf_error("Failure to ask face parameter point", st);
      if (int st = UF_MODL_ask_face_props(hit[s], parm, pt, du, dv, duu, dvv, sd.normal, radii))
        return report_uf_error("Failure to ask face properties", st);
    } else {
      const auto* pl = static_cast<gco::plane*>(block->slots[sd.geom].record);
      sd.normal[0] = pl->a, sd.normal[1] = pl->b, sd.normal[2] = pl->c;
      vec_normalize(sd.normal);
    }
    if (ugfeat::diags())
      progress_debug("<FEAT> : Face Normal : X=%f Y=%f Z=%f \n", sd.normal[0], sd.normal[1], sd.normal[2]);
  }
  // A side the sweep line never meets is one without an object: its object goes and its
  // limit stays; the other side goes on.
  int with_object = 0, lone = -1;
  for (int s = 0; s < 2; ++s) {
    // This runs before the sides are counted, so a missed side is not counted as having an object.
    // Clearing the tag matters because the object it names has just been deleted.
    if (sides[s].object && !sides[s].has_q) {
      UF_OBJ_delete_object(sides[s].object);
      sides[s] = ug_trim_side();
      tags[s] = 0;
    }
    if (sides[s].object) ++with_object, lone = s;
  }
  // Nothing is left to trim with: both tags are 0 here, and directions and limits still hold their
  // defaults.
  if (with_object == 0) return 0;

  // n is 1 only when the record gave a single usable limit. When two objects were written and the
  // line missed one, n is still 2, this block is skipped and the missed side keeps its default
  // limit of 5000 mm.
  if (with_object == 1 && n == 1) {
    const int o = 1 - lone;
    double S[2][3], N[2][3];
    bool ok[2];
    frame_normal(sw->frame1, N[0]);
    frame_normal(sw->frame2, N[1]);
    // Both stored limit planes are cut with the sweep axis through the profile point. A plane that
    // gives no point is marked unusable rather than ending the analysis.
    ok[0] = intersect_line_plane(P, d, sw->frame1, N[0], S[0]) == 0;
    ok[1] = intersect_line_plane(P, d, sw->frame2, N[1], S[1]) == 0;
    // The flag of the remaining limit decides which stored plane stands for the other side: 3 to 5
    // takes the second, 6 to 8 the first. Any other value leaves it to geometry, or to whichever
    // plane gave a point.
    const int kind = f->face_flags ? f->face_flags[lone] : 0;
    int use = 0;
    if (kind >= 3 && kind <= 5)
      use = 1;
    else if (kind >= 6 && kind <= 8)
      use = 0;
    else if (ok[0] && ok[1])
      use = dist3(sides[lone].q, S[0]) > dist3(sides[lone].q, S[1]) ? 0 : 1;
    else
      use = ok[0] ? 0 : 1;
    // If the chosen plane gave no point, the side stays without q and trim_side_limits_ug leaves
    // its default limit alone.
    if (ok[use]) {
      ug_trim_side& so = sides[o];
      // Only the geometric data is filled in. The object stays 0, so this side takes part in the
      // ordering but gets no trimming tag and no direction of its own.
      so.nearest = so.farthest = use == 0 ? sw->limit1 : sw->limit2;
      for (int i = 0; i < 3; ++i) so.q[i] = S[use][i], so.normal[i] = N[use][i];
      vec_normalize(so.normal);
      so.has_q = true;
      if (ugfeat::diags()) {
        progress_debug("<FEAT> : Data from limit : Min dist %f : Max dist %f : Pt. X=%f Y=%f Z=%f \n",
                       so.nearest, so.farthest, so.q[0], so.q[1], so.q[2]);
        progress_debug("<FEAT> : Face Normal : X=%f Y=%f Z=%f \n", so.normal[0], so.normal[1], so.normal[2]);
      }
    }
  }
  trim_side_limits_ug(P, d, sides, tags, dirs, limits);

  // Looks for a face limit opposite a plane or a stored limit plane. Two face limits, or a
  // psurface on the other side, never qualify. The sides may have been swapped by now, so both
  // arrangements are tried.
  for (int face_side = 0; face_side < 2; ++face_side) {
    const int k = 1 - face_side;
    if (sides[face_side].mark != 25 || !(sides[k].mark == 0 || sides[k].mark == 22) || !sides[k].has_q ||
        !sides[face_side].has_q)
      continue;
    const double T[3] = {sides[k].q[0] - P[0], sides[k].q[1] - P[1], sides[k].q[2] - P[2]};
    // The contour may only move when the plane is square to the sweep, within a cosine of 0.99999,
    // since a shift along the sweep cannot lay a flat profile on a tilted plane. A shift of 0.0001
    // mm or less is not worth applying.
    if (!(std::fabs(dot3(sides[k].normal, d)) > 0.99999) || !(std::sqrt(dot3(T, T)) > mm(0.0001))) break;
    if (ugfeat::diags())
      progress_debug("<FEAT> : Applying translation X=%f, Y=%f, Z=%f to contour curves \n", T[0], T[1], T[2]);
    // Only the translation is set; the rest of the transform stays as it is constructed.
    gco_transform M;
    for (int i = 0; i < 3; ++i) M.t[i] = T[i];
    const gco::cont_def* cd = sw->profile;
    for (int a = 0; cd && cd->sols && a < cd->n_sols; ++a) {
      const gco::cont_sol* sol = cd->sols[a];
      for (int b = 0; sol && sol->doms && b < sol->n_doms; ++b) {
        const gco::cont_dom* dom = sol->doms[b];
        for (int c = 0; dom && dom->curve_ids && c < dom->n_curves; ++c) {
          // The curves are changed in the block itself, so code that reads this profile afterwards
          // sees the moved contour. A curve that cannot be moved is reported and the loop goes on
          // to the next.
          const int id = dom->curve_ids[c];
          if (!gco_slot_at(block, id) || transform_gco_entity(block, id, M) != 0)
            progress_error("ERROR : applying transform to contour curve %d\n", id);
        }
      }
    }
    break;
  }
  return 0;
}

// Here the points come from the stored limit planes themselves, so no sweep line or intersection
// with NX objects is needed.
int non_parallel_limits_ug(gco_block* block, int prim_id, tag_t tags[2], int dirs[2],
                           double limits[2]) {
  tags[0] = tags[1] = 0;
  dirs[0] = dirs[1] = 1;
  limits[0] = -mm(5000);
  limits[1] = mm(5000);
  gco::plswp* sw = sweep_of(block, prim_id);
  if (!sw) return -1;
  double P[3];
  if (int s = profile_point(block, sw, P)) return s;
  const double* d = sw->direction;
  ug_trim_side sides[2];
  const double* frames[2] = {sw->frame1, sw->frame2};
  for (int s = 0; s < 2; ++s) {
    frame_normal(frames[s], sides[s].normal);
    // Both planes are tested before any NX plane is created, so a sweep parallel to either one
    // returns without leaving an object behind.
    if (intersect_line_plane(P, d, frames[s], sides[s].normal, sides[s].q) != 0) {
      progress_error("ERROR : sweep direction runs parallel to limit plane %d\n", s + 1);
      return -1;
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (int st = UF_MODL_create_plane(sides[s].q, sides[s].normal, &sides[s].object))
      return report_uf_error(s == 0 ? "Failure to create non-parallel plane 1"
                                    : "Failure to create non-parallel plane 2",
                             st);
    tags[s] = sides[s].object;
  }
  double V[3] = {sides[1].q[0] - sides[0].q[0], sides[1].q[1] - sides[0].q[1], sides[1].q[2] - sides[0].q[2]};
  // Planes that meet the axis at the same point give no direction to compare, and the order is
  // then kept. The tags are written again below because the swap moves the objects between the
  // sides.
  if (vec_normalize(V) == 0 && dot3(d, V) < 0) swap_sides(sides);
  tags[0] = sides[0].object;
  tags[1] = sides[1].object;
  directions_of(d, sides, dirs);
  for (int s = 0; s < 2; ++s) {
    const double n = signed_nearest(P, d, sides[s].q, dist3(sides[s].q, P));
    // An inclined plane meets other points of the profile at other distances than at P, so the
    // limit is set 5000 mm past the plane. An end plane at 100 mm gives 5100 mm, a start plane at
    // 0 gives -5000 mm.
    limits[s] = s == 0 ? n - mm(5000) : n + mm(5000);
  }
  return 0;
}

namespace {

// Writes reference face `face` as a one-face open solid in slot *first_free (diagnostics).
void write_reference_face(gco_block* block, int* first_free, int prim_id, int ref_pos, int face) {
  // A negative slot number means no slot is available, and nothing is written.
  const int slot = *first_free;
  if (slot < 0) return;
  while (slot >= block->capacity)
    if (grow_gco_block(block, slot + 1) != 0) return;
  const int32_t nf = 1, fid = face;
  gco::bsolid* solid = create_bsolid(2400, 1, 1, &nf, &fid);
  entity_header* hd = create_entity_header(600, GCO_OSOLID, 1, 'm', 'y', 'y', 'n');
  if (!solid || !hd) {
    // The slot needs both record and header, so if either could not be created both are released
    // and the block is left without a half-filled slot.
    free_bsolid(&solid);
    free_entity_header(&hd);
    return;
  }
  gco_slot& s = block->slots[slot];
  s.record = solid;
  s.header = hd;
  s.id = block->slots[face].id;
  // The count must cover the new slot before the solid is written, since it is passed on as the
  // number of slots. Moving first_free on keeps the next reference face from overwriting this one.
  if (block->count <= slot) block->count = slot + 1;
  *first_free = slot + 1;
  tag_t body = 0;
  if (wr_open_solid_ug(block, block->count, slot, &body) == 0 && body) {
    char name[64];
    std::snprintf(name, sizeof name, "F%dFACE%d", prim_id, ref_pos);
    UF_OBJ_set_name(body, name);
    progress_debug("<FEAT> : Face tag %d name %s stored in part\n", static_cast<int>(body), name);
    return;
  }
  // When the solid cannot be written, the face is dumped and each edge that can be evaluated is
  // marked by points at its start, middle and end, so that its outline can still be inspected in
  // the part.
  progress_debug("<FEAT> : Failed to create reference face %d\n", face);
  const auto* fr = static_cast<gco::face*>(block->slots[face].record);
  dump_face(fr);
  dump_surface_entity(block, fr->surfid);
  const int uses = face_edge_use_count(fr);
  for (int u = 0; fr->edgeptr && u < uses; ++u) {
    if (fr->edgeptr[u] <= 0) continue;
    const auto* e = gco_record_of<gco::edge>(block, fr->edgeptr[u], GCO_EDGE);
    const int curve = e ? e->curvid : -1;
    const double t[3] = {0, 0.5, 1};
    double pts[9];
    if (!e || eval_gco_curve(block, curve, 3, t, 1, pts) != 0) {
      progress_error("Error evaluating GCO edge %d curve %d\n", fr->edgeptr[u], curve);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      tag_t pt = 0;
      if (UF_CURVE_create_point(pts + 3 * k, &pt) != 0) continue;
      char name[64];
      std::snprintf(name, sizeof name, "F%dEDGP%d_%d", prim_id, u, k);
      UF_OBJ_set_name(pt, name);
      progress_debug("<FEAT> : Point tag %d name %s stored in part\n", static_cast<int>(pt), name);
    }
  }
}

}  // namespace

// Gathers the faces of all bodies in one list, reduces the reference faces to distinct centres,
// takes as many body faces as there are centres, and sorts them into one list per body. The return
// value carries NX failures, while status grades the match, so both must be looked at.
int select_trim_faces_ug(gco_block* block, int* first_free, int prim_id, int n_bodies,
                         const tag_t* bodies, int* status, std::vector<nx_list_p>* lists) {
  *status = 0;
  lists->clear();
  gco::feature_info* f = ugfeat::feature_of(ugfeat::psol_at(block, prim_id));
  if (!f) return -1;
  nx_list_p all = nullptr;
  if (int s = UF_MODL_create_list(&all)) return report_uf_error("Failure to create solids face list", s);
  // Deletes the list it points to on an early return. It holds the address of the pointer, so a
  // list already set to null is left alone.
  struct guard {
    nx_list_p* l;
    ~guard() {
      if (*l) UF_MODL_delete_list(l);
    }
  } g{&all};
  int total = 0;
  for (int b = 0; b < n_bodies; ++b) {
    nx_list_p bl = nullptr;
    if (int s = UF_MODL_ask_body_faces(bodies[b], &bl)) return report_uf_error("Failure to ask body faces", s);
    guard gb{&bl};
    int n = 0;
    if (int s = UF_MODL_ask_list_count(bl, &n)) return report_uf_error("Failure to ask body face count", s);
    for (int i = 0; i < n; ++i) {
      tag_t face = 0;
      if (int s = UF_MODL_ask_list_item(bl, i, &face)) return report_uf_error("Failure to ask body face type list item", s);
      if (int s = UF_MODL_put_list_item(all, face)) return report_uf_error("Failure to add to feature face list", s);
    }
    ugfeat::delete_list_reported(&bl, "Failure to delete to feat face list");
    total += n;
    if (ugfeat::diags()) progress_debug("<FEAT> : No. of faces in body %d = %d\n", static_cast<int>(bodies[b]), n);
  }
  if (ugfeat::diags()) progress_debug("<FEAT> : Total No. of faces in bodies = %d\n", total);

  const bool from_limits = f->n_faces >= 1 && f->face_ids;
  int nref = 0;
  const int32_t* refs = nullptr;
  ugfeat::reference_ids(f, &nref, &refs);
  std::vector<std::vector<double>> centres;
  for (int r = 0; r < nref; ++r) {
    if (ugfeat::type_at(block, refs[r]) != GCO_FACE) continue;
    // The box starts inside out, with minima above maxima, so that the extents of the face can
    // replace each value.
    double box[6] = {100000, 100000, 100000, -100000, -100000, -100000};
    extent_face(block, refs[r], box);
    if (ugfeat::diags() && from_limits) write_reference_face(block, first_free, prim_id, r, refs[r]);
    // The midpoint of the box stands for the face: a box from (0,0,0) to (10,20,0) gives (5,10,0).
    const std::vector<double> c = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
    if (ugfeat::diags()) {
      tag_t pt = 0;
      if (UF_CURVE_create_point(c.data(), &pt) == 0) {
        char name[64];
        std::snprintf(name, sizeof name, "F%dFACP%d", prim_id, r);
        UF_OBJ_set_name(pt, name);
      }
    }
    // References whose centres lie within 0.01 mm of each other count once. Otherwise a repeated
    // reference would raise k and pull in an additional body face that matches nothing.
    bool dup = false;
    for (const auto& k : centres) dup = dup || dist3(k.data(), c.data()) < mm(0.01);
    if (dup) {
      if (ugfeat::diags()) progress_debug("<FEAT> : Duplicate face %d ignored\n", refs[r]);
    } else {
      centres.push_back(c);
    }
  }
  const int k = static_cast<int>(centres.size());
  std::vector<std::pair<tag_t, double>> d;
  if (int s = ugfeat::faces_by_centre_distance(all, total, centres, &d)) return s;
  // All lists exist before faces are handed out, so list b belongs to bodies[b] even when it stays
  // empty. Each is stored as soon as it is made, so the caller can delete those already there
  // after a failure.
  for (int b = 0; b < n_bodies; ++b) {
    nx_list_p l = nullptr;
    if (int s = UF_MODL_create_list(&l)) return report_uf_error("Failure to create feature face list", s);
    lists->push_back(l);
  }
  if (ugfeat::diags()) progress_debug("<FEAT> : Closest Faces and distances\n");
  // The first k entries are used, which relies on the pairs arriving nearest first. The smaller of
  // the two counts keeps the index in range when the bodies have fewer faces than there are
  // centres.
  const int take = std::min(k, static_cast<int>(d.size()));
  for (int i = 0; i < take; ++i) {
    const auto& e = d[static_cast<size_t>(i)];
    tag_t body = 0;
    if (int s = UF_MODL_ask_face_body(e.first, &body)) return report_uf_error("Failure to ask face body", s);
    for (int b = 0; b < n_bodies; ++b)
      if (bodies[b] == body)
        if (int s = UF_MODL_put_list_item((*lists)[static_cast<size_t>(b)], e.first))
          return report_uf_error("Failure to add to feature face list", s);
    if (ugfeat::diags())
      progress_debug("<FEAT> : Face %d, Body %d, Distance %f\n", static_cast<int>(e.first),
                     static_cast<int>(body), e.second);
    // The face is still selected; the status only warns that the match is doubtful.
    if (e.second > mm(10)) *status = 1;
  }
  int selected = 0;
  bool earlier = false;
  for (int b = 0; b < n_bodies; ++b) {
    int c = 0;
    if (int s = UF_MODL_ask_list_count((*lists)[static_cast<size_t>(b)], &c))
      return report_uf_error("Failure to ask feature face count", s);
    if (ugfeat::diags())
      progress_debug("<FEAT> : No. of faces selected for solid %d = %d\n", static_cast<int>(bodies[b]), c);
    // Set from the second body with faces onwards: counts of 2, 0 and 1 trigger it at the third
    // body. It replaces a status of 1.
    if (c > 0 && earlier) {
      progress_warn("WARNING : Trim faces belong to more than one body - not allowed in UG \n");
      *status = 3;
    }
    if (c > 0) earlier = true;
    selected += c;
  }
  if (ugfeat::diags()) {
    progress_debug("<FEAT> : No. of parent faces in input part = %d\n", f->n_faces);
    progress_debug("<FEAT> : No. of non-duplicate faces in input part = %d\n", k);
    progress_debug("<FEAT> : No. of faces selected for feature = %d\n", selected);
  }
  // Checked only while the status is 0, so it does not hide a distant face or a split over bodies.
  // Three distinct centres with two selected faces give 2.
  if (*status == 0 && selected < k) {
    progress_warn("WARNING : Mismatch in the number of faces selected for feature \n");
    progress_warn("WARNING : This may cause a modelling error - check output part \n");
    *status = 2;
  }
  const int s = UF_MODL_delete_list(&all);
  // Cleared so that the guard does not delete the same list a second time when the function
  // returns.
  all = nullptr;
  if (s) report_uf_error("Failure to delete to feat face list", s);
  return s;
}
