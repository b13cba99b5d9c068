/*
 * Runs a list of operands through three passes: collect the planes, axes and vectors of each into
 * its own direction set, let one snapping function adjust all sets together, then write the
 * adjusted directions back into the records. Entries carry no link to their source, so each apply
 * routine counts on the order in which its gather counterpart pushed them, and both must use the
 * same skip conditions. Gathering is not read only: it can move plane and frame origins and build
 * uv curves. Failures to project a contour again are logged and raise the write status without
 * stopping the run.
 */
#include "brep/shapes/csg_prep.h"

#include <cmath>

#include "brep/faces/face_boundary.h"
#include "brep/shapes/profile_ops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

// These are the values compared with psol::kind in the records, so the numbers are data and must
// not be renumbered.
enum prim_kind {
  kSphere = 1, kPpiped = 2, kCylinder = 3, kCone = 4, kTorus = 5, kVase = 6, kPipe = 7,
  kPrism = 8, kPyramid = 9, kPlanePrim = 10, kClose = 11, kOffset = 12, kProject = 13,
  kVolume = 14, kIsol = 15
};

// Gives 0 for an id without a slot, header or record, so a single comparison with the wanted type
// also covers existence.
int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->record ? s->header->type : 0;
}

template <class T>
T* record_of(gco_block* block, int id, int type) {
  return slot_type(block, id) == type ? static_cast<T*>(block->slots[id].record) : nullptr;
}

gco::psol* psol_of(gco_block* block, int id, int kind) {
  auto* p = record_of<gco::psol>(block, id, GCO_PSOL);
  return p && p->kind == kind ? p : nullptr;
}

template <class T>
T* prim_of(gco_block* block, int id, int kind) {
  gco::psol* p = psol_of(block, id, kind);
  return p ? static_cast<T*>(p->prim) : nullptr;
}

// Accepts both solid types; a volume primitive reaches this through its prim_id, without the type
// test made on direct operands.
gco::bsolid* bsolid_of(gco_block* block, int id) {
  const int t = slot_type(block, id);
  return t == GCO_BSOLID || t == GCO_OSOLID ? static_cast<gco::bsolid*>(block->slots[id].record)
                                            : nullptr;
}

prim_direction_set* set_at(prim_direction_sets& sets, int index) {
  return index >= 0 && index < static_cast<int>(sets.size()) ? &sets[index] : nullptr;
}

// The bound of 1e-10 matches the ten decimals of the reports, and the same answer decides whether
// a contour is projected again.
bool changed(const double* a, const double* b) {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(a[k] - b[k]) > 1e-10) return true;
  return false;
}

void copy3(const double* from, double* to) {
  for (int k = 0; k < 3; ++k) to[k] = from[k];
}

// d is set so that normal . x + d = 0 on the plane: normal (0, 0, 1) through (1, 2, 5) gives d =
// -5.
void add_plane(prim_direction_set& s, const double n[3], const double p[3]) {
  csg_plane_entry e;
  copy3(n, e.normal);
  e.d = -vec_dot(n, p);
  copy3(p, e.point);
  s.planes.push_back(e);
}

void add_axis(prim_direction_set& s, const double p[3], const double d[3]) {
  csg_axis_entry e;
  copy3(p, e.point);
  copy3(d, e.dir);
  s.axes.push_back(e);
}

void add_vector(prim_direction_set& s, const double d[3]) {
  csg_vector_entry e;
  copy3(d, e.dir);
  s.vectors.push_back(e);
}

// New axes about the snapped normal N with the old first axis as guide. 0, or -1 with the
// outputs not to be used.
int rebuild_axes(const double N[3], const double X[3], double tol, double Xn[3], double Yn[3]) {
  // Crossing twice drops the part of X along N: N = (0, 0, 1) and X = (1, 0, 0.001) give Yn = (0,
  // 1, 0) and Xn = (1, 0, 0). Yn has to come first since Xn is built from it.
  if (vec_unit_cross(N, X, Yn, tol) != 0) return -1;
  return vec_unit_cross(Yn, N, Xn, tol);
}

// Change reports, as macros so that every format stays a literal at its printer.
// Three lines per changed vector: the head with the first components, then the others.
#define REPORT_COMPONENTS(head, rest, o, n)         \
  do {                                              \
    if (changed(o, n)) {                            \
      progress_info(head, (o)[0], (n)[0]);          \
      progress_info(rest, (o)[1], (n)[1]);          \
      progress_info(rest, (o)[2], (n)[2]);          \
    }                                               \
  } while (0)

// Two lines per changed vector, before and after. The arguments are expanded several times, so
// pass plain pointers without side effects; the do/while makes the macro one statement, usable in
// an if without braces.
#define REPORT_VECTOR(head, to, o, n)                      \
  do {                                                     \
    if (changed(o, n)) {                                   \
      progress_info(head, (o)[0], (o)[1], (o)[2]);         \
      progress_info(to, (n)[0], (n)[1], (n)[2]);           \
    }                                                      \
  } while (0)

// One plane entry from a plane record; -1 when its axes give no normal.
int gather_plane_record(const gco::plane* pl, prim_direction_set& s) {
  // The normal comes from the two axes, not from the stored a, b and c, since the axes are what
  // the apply step rebuilds.
  double n[3];
  if (vec_unit_cross(pl->uvec, pl->vvec, n, 1e-5) != 0) return -1;
  add_plane(s, n, pl->org);
  return 0;
}

enum class plane_report { entity, brep };

// Rebuilds and writes a plane record about N. -1 when the rebuild fails (unchanged).
int apply_plane_record(gco::plane* pl, const double N[3], double tol, plane_report which) {
  // Both axes are computed into locals first, so a failed rebuild leaves the record as it was and
  // the reports can still show the old values.
  double u[3], v[3];
  if (rebuild_axes(N, pl->uvec, tol, u, v) != 0) return -1;
  if (which == plane_report::entity) {
    REPORT_VECTOR("Plane u vector changed from %.10f %.10f %.10f\n",
                  "                       to   %.10f %.10f %.10f\n", pl->uvec, u);
    REPORT_VECTOR("Plane u vector changed from %.10f %.10f %.10f\n",
                  "                       to   %.10f %.10f %.10f\n", pl->vvec, v);
  } else {
    REPORT_VECTOR("Brep Plane u vector changed from %.10f %.10f %.10f\n",
                  "                            to   %.10f %.10f %.10f\n", pl->uvec, u);
    REPORT_VECTOR("Brep Plane u vector changed from %.10f %.10f %.10f\n",
                  "                            to   %.10f %.10f %.10f\n", pl->vvec, v);
  }
  // Axes, normal and d are replaced together to stay consistent. The origin is kept, so the plane
  // turns about it.
  copy3(u, pl->uvec);
  copy3(v, pl->vvec);
  pl->a = N[0];
  pl->b = N[1];
  pl->c = N[2];
  pl->d = -vec_dot(N, pl->org);
  return 0;
}

// Origin moved onto the centre when it lies more than 5 sizes away from it.
void recentre_origin(double origin[3], const double centre[3], double size) {
  // A plane turned about a distant origin shifts where the geometry lies: a tilt of 1e-5 at
  // distance 1000 moves it by 0.01. With size 2 the origin is moved once it is more than 10 away.
  double dist = 0.0;
  vec_distance(origin, centre, &dist);
  if (dist > 5.0 * size) copy3(centre, origin);
}

// --- B-rep faces ---

std::vector<int> solid_faces(const gco::bsolid* s) {
  // Gather and apply both walk the faces in this order, which is how plane entries find their
  // faces again.
  std::vector<int> ids;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) ids.push_back(s->faceid[i]);
  return ids;
}

// A face with no uses gives false, and one missing curve is enough for false too, so callers
// generate a part-built set afresh.
bool face_has_uv_curves(const gco::face* f) {
  const int n = face_edge_use_count(f);
  if (n < 1 || !f->edgecurve) return false;
  for (int i = 0; i < n; ++i)
    if (!f->edgecurve[i]) return false;
  return true;
}

// Moves the plane origin to C and rebuilds the uv curves of every face of the solid on
// that plane; when a rebuild fails, origin, uv curves and slot ids are put back.
void recentre_brep_plane(gco_block* block, const std::vector<int>& faces, int plane_id,
                         gco::plane* pl, const double C[3]) {
  // State to undo one face: id is the index of its slot, slot_id the value stored inside the slot,
  // and curves are deep copies, null where the use had none.
  struct saved_face {
    int id;
    int slot_id;
    std::vector<gco::pcurve*> curves;
  };
  std::vector<saved_face> saved;
  bool copied = true;
  for (int fid : faces) {
    auto* f = record_of<gco::face>(block, fid, GCO_FACE);
    // Faces sharing the plane are all affected by a new origin, so each of them is saved and
    // rebuilt, not only the one that prompted the move.
    if (!f || f->surfid != plane_id) continue;
    saved_face sf{fid, block->slots[fid].id, {}};
    const int n = face_edge_use_count(f);
    for (int i = 0; i < n && f->edgecurve; ++i) {
      gco::pcurve* c = f->edgecurve[i];
      gco::pcurve* copy = c ? copy_pcurve(&c) : nullptr;
      if (c && !copy) copied = false;
      sf.curves.push_back(copy);
    }
    saved.push_back(std::move(sf));
  }
  auto release = [&]() {
    for (saved_face& sf : saved)
      for (gco::pcurve*& c : sf.curves)
        if (c) free_pcurve(&c);
  };
  // Without a full set of copies the change could not be undone, so nothing is touched.
  if (!copied) {
    release();
    return;
  }
  double old[3];
  copy3(pl->org, old);
  // The origin has to move first, because the uv coordinates are offsets from it.
  copy3(C, pl->org);
  bool ok = true;
  for (const saved_face& sf : saved)
    if (generate_face_edge_data_unit(block, sf.id) != 0) {
      ok = false;
      break;
    }
  if (ok) {
    release();
    return;
  }
  // All saved faces are restored, including those rebuilt before the failure, since their new
  // curves belong to the new origin.
  copy3(old, pl->org);
  for (saved_face& sf : saved) {
    auto* f = static_cast<gco::face*>(block->slots[sf.id].record);
    block->slots[sf.id].id = sf.slot_id;
    const int n = face_edge_use_count(f);
    for (int i = 0; i < n && f->edgecurve && i < static_cast<int>(sf.curves.size()); ++i) {
      // The saved copy becomes the face's curve and its entry is cleared, so the release at the
      // end frees only copies that were not handed back.
      if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
      f->edgecurve[i] = sf.curves[i];
      sf.curves[i] = nullptr;
    }
  }
  release();
}

// --- primitives ---

int gather_axis_points(const double* p1, const double* p2, prim_direction_set& s) {
  double d[3];
  vec_sub(p2, p1, d);
  const double len = vec_norm(d);
  // Points closer than 1e-6 give no direction; the set gets no axis, which the apply step takes as
  // nothing to do.
  if (len < 1e-6) return 0;
  for (double& x : d) x /= len;
  add_axis(s, p1, d);
  return 0;
}

int gather_prot_axis(gco_block* block, int id, int kind, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::prot>(block, id, kind);
  if (!s || !r) return -1;
  return gather_axis_points(r->base_point, r->top_point, *s);
}

int apply_prot_axis(gco_block* block, int id, int kind, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::prot>(block, id, kind);
  if (!s || !r) return -1;
  double d[3];
  vec_sub(r->top_point, r->base_point, d);
  const double L = vec_norm(d);
  if (L < 1e-6 || s->axes.empty()) return 0;
  const double* D = s->axes[0].dir;
  const double old1[3] = {r->base_point[0], r->base_point[1], r->base_point[2]};
  const double old2[3] = {r->top_point[0], r->top_point[1], r->top_point[2]};
  double new2[3];
  // The base point stays, and the top is placed at the old length along the snapped axis: base (0,
  // 0, 0), length 10 and D = (0, 0, 1) give (0, 0, 10).
  for (int k = 0; k < 3; ++k) new2[k] = old1[k] + L * D[k];
  if (changed(old2, new2)) {
    if (kind == kCylinder) {
      progress_info("Cylinder axis pts change from %.10f %.10f %.10f\n", old1[0], old1[1], old1[2]);
      progress_info("                         to   %.10f %.10f %.10f\n", old1[0], old1[1], old1[2]);
      progress_info("                             and from %.10f %.10f %.10f\n", old2[0], old2[1], old2[2]);
      progress_info("                                 to   %.10f %.10f %.10f\n", new2[0], new2[1], new2[2]);
    } else {
      progress_info("Cone axis pts change from %.10f %.10f %.10f\n", old1[0], old1[1], old1[2]);
      progress_info("                     to   %.10f %.10f %.10f\n", old1[0], old1[1], old1[2]);
      progress_info("                 and from %.10f %.10f %.10f\n", old2[0], old2[1], old2[2]);
      progress_info("                     to   %.10f %.10f %.10f\n", new2[0], new2[1], new2[2]);
    }
  }
  copy3(new2, r->top_point);
  return 0;
}

enum class frame_report { vase, prism, pyramid, project };

void report_frame_axis(frame_report which, const double* o, const double* n) {
  switch (which) {
    case frame_report::vase:
      REPORT_COMPONENTS("Vase plane x vector change from %.10f to %.10f\n",
                        "                                %.10f to %.10f\n", o, n);
      break;
    case frame_report::prism:
      REPORT_COMPONENTS("Prism plane x vector change from %.10f to %.10f\n",
                        "                                 %.10f to %.10f\n", o, n);
      break;
    case frame_report::pyramid:
      REPORT_COMPONENTS("Pyramid plane x vector change from %.10f to %.10f\n",
                        "                                   %.10f to %.10f\n", o, n);
      break;
    case frame_report::project:
      REPORT_COMPONENTS("Project plane x vector change from %.10f to %.10f\n",
                        "                                   %.10f to %.10f\n", o, n);
      break;
  }
}

// Rebuilds the axes of a frame (origin, x, y) about N after checking that its old axes
// give a normal; reports and writes them. [out] *axes_changed. 0, or -1 (frame unchanged).
int apply_frame_axes(double frame[9], const double N[3], double tol, frame_report which,
                     bool* axes_changed) {
  double n_old[3], x[3], y[3];
  if (vec_unit_cross(frame + 3, frame + 6, n_old, tol) != 0) return -1;
  if (rebuild_axes(N, frame + 3, tol, x, y) != 0) return -1;
  // Has to be taken before the copies below overwrite the old axes.
  const bool any = changed(frame + 3, x) || changed(frame + 6, y);
  report_frame_axis(which, frame + 3, x);
  report_frame_axis(which, frame + 6, y);
  copy3(x, frame + 3);
  copy3(y, frame + 6);
  if (axes_changed) *axes_changed = any;
  return 0;
}

// Limits this small count as lying on the profile plane. Gather and apply must use the same value,
// or the plane entries would pair with the wrong limits. A units_factor of 25.4 gives about
// 3.9e-6; zero or a negative one is treated as 1.
double limit_threshold() {
  const double f = run_options.units_factor;
  return 1e-4 / (f > 0.0 ? f : 1.0);
}

gco::psurface* psurface_of(gco_block* block, int id) {
  return record_of<gco::psurface>(block, id, GCO_PSURFACE);
}

}  // namespace

int gather_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* pl = record_of<gco::plane>(block, gco_id, GCO_PLANE);
  if (!s || !pl) return -1;
  return gather_plane_record(pl, *s);
}

int gather_plane_primitive_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                      int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* pl = prim_of<gco::plane>(block, gco_id, kPlanePrim);
  if (!s || !pl) return -1;
  return gather_plane_record(pl, *s);
}

// Pushes one plane per planar face, in face order; faces on other surfaces add nothing. An early
// -1 keeps the planes found so far.
int gather_brep_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                 int index) {
  prim_direction_set* s = set_at(sets, index);
  gco::bsolid* solid = bsolid_of(block, gco_id);
  if (!s || !solid) return -1;
  const std::vector<int> faces = solid_faces(solid);
  for (int fid : faces) {
    auto* f = record_of<gco::face>(block, fid, GCO_FACE);
    if (!f) continue;
    auto* pl = record_of<gco::plane>(block, f->surfid, GCO_PLANE);
    if (!pl) continue;
    double n[3];
    if (vec_unit_cross(pl->uvec, pl->vvec, n, 1e-5) != 0) return -1;
    double box[4];
    // The face is read from its slot again in case generating its uv curves replaced the record.
    if ((face_has_uv_curves(f) || generate_face_edge_data_unit(block, fid) == 0) &&
        get_face_uv_box(static_cast<gco::face*>(block->slots[fid].record), box) == 0) {
      double C[3];
      for (int k = 0; k < 3; ++k)
        C[k] = pl->org[k] + 0.5 * (box[0] + box[2]) * pl->uvec[k] + 0.5 * (box[1] + box[3]) * pl->vvec[k];
      const double diag = std::hypot(box[2] - box[0], box[3] - box[1]);
      double dist = 0.0;
      vec_distance(pl->org, C, &dist);
      // Example: a uv box from (100, 0) to (102, 2) has its centre at (101, 1) and a diagonal of
      // 2.83; with unit axes the origin is about 101 away, over the limit of 14.1, and is moved.
      if (dist > 5.0 * diag) recentre_brep_plane(block, faces, f->surfid, pl, C);
    }
    // Read after the move, so the entry carries the origin the record now has.
    add_plane(*s, n, pl->org);
  }
  return 0;
}

int gather_ppiped_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::ppipd>(block, gco_id, kPpiped);
  if (!s || !r) return -1;
  const double* V[3] = {r->x_axis, r->y_axis, r->z_axis};
  for (const double* v : V) add_vector(*s, v);
  // Each pair's planes: through the corner and through the corner moved along the third.
  for (int i = 0; i < 3; ++i) {
    // For i = 0 these are the x and y pair with z as third: one plane through the corner, one
    // moved by sizes[2] along z. Three pairs give six planes.
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    double n[3], far[3];
    if (vec_unit_cross(V[i], V[j], n, 1e-5) != 0) return -1;
    for (int c = 0; c < 3; ++c) far[c] = r->origin[c] + r->sizes[k] * V[k][c];
    add_plane(*s, n, r->origin);
    add_plane(*s, n, far);
  }
  return 0;
}

int gather_cylinder_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  return gather_prot_axis(block, gco_id, kCylinder, sets, index);
}
int gather_cone_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  return gather_prot_axis(block, gco_id, kCone, sets, index);
}
int gather_torus_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  return gather_prot_axis(block, gco_id, kTorus, sets, index);
}

int gather_vase_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::prswp>(block, gco_id, kVase);
  if (!s || !r || !r->profile) return -1;
  const double len = vec_norm(r->axis_dir);
  double n[3];
  const double* f = r->profile->frame;
  // A sweep without a usable axis or frame returns 0 and adds nothing, so that the apply step
  // passes over it.
  if (len < 1e-6 || vec_unit_cross(f + 3, f + 6, n, 1e-4) != 0) return 0;
  const double d[3] = {r->axis_dir[0] / len, r->axis_dir[1] / len, r->axis_dir[2] / len};
  add_plane(*s, n, f);
  add_axis(*s, r->axis_point, d);
  return 0;
}

// Entry order is relied on by apply_prism_directions: vectors[0] is the sweep, planes[0] the
// profile plane, then the limit planes, and behind them the side planes from the contour's lines.
int gather_prism_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::plswp>(block, gco_id, kPrism);
  if (!s || !r || !r->profile) return -1;
  double* f = r->profile->frame;
  const double len = vec_norm(r->direction);
  double N[3];
  if (len < 1e-6 || vec_unit_cross(f + 3, f + 6, N, 1e-4) != 0) return 0;
  const double Vh[3] = {r->direction[0] / len, r->direction[1] / len, r->direction[2] / len};
  // Collected aside and moved into the set at the end, so a bad limit frame leaves the set as it
  // was instead of half filled.
  prim_direction_set got;
  add_vector(got, Vh);
  double centre[3], size = 0.0;
  if (prism_contour_centre(block, gco_id, centre, &size) != 0) {
    progress_error("Error in evaluation of prism contour centre\n");
    run_status.write_status = 1;
  } else {
    recentre_origin(f, centre, size);
  }
  // Must follow the recentring, since both the entry's point and d come from the frame origin.
  add_plane(got, N, f);
  if (r->limit_type == 1) {
    const double thr = limit_threshold();
    for (double dist : {r->limit1, r->limit2}) {
      // With limits 0 and 10 only the second adds a plane, so planes[1] then belongs to limit2;
      // the apply loop repeats this test to stay in step.
      if (std::fabs(dist) <= thr) continue;
      double p[3];
      for (int k = 0; k < 3; ++k) p[k] = f[k] + dist * Vh[k];
      add_plane(got, N, p);
    }
  } else {
    // Limits given as frames have their own normals and either add two planes, at indexes 1 and 2,
    // or fail the gather.
    for (const double* lim : {r->frame1, r->frame2}) {
      double n[3];
      if (vec_unit_cross(lim + 3, lim + 6, n, 1e-4) != 0) return -1;
      add_plane(got, n, lim);
    }
  }
  std::vector<const gco::conic*> arcs;
  const gco::cont_def* def = r->profile;
  for (int i = 0; def->sols && i < def->n_sols; ++i) {
    const gco::cont_sol* sol = def->sols[i];
    for (int j = 0; sol && sol->doms && j < sol->n_doms; ++j) {
      const gco::cont_dom* dom = sol->doms[j];
      for (int c = 0; dom && dom->curve_ids && c < dom->n_curves; ++c) {
        const int cid = dom->curve_ids[c];
        // A straight contour piece sweeps out a planar side, whose normal is square to both the
        // sweep and the line. One parallel to the sweep has no such normal and is left out.
        if (auto* str = record_of<gco::string>(block, cid, GCO_STRING)) {
          double ends[6], D[3], n[3];
          if (get_line_direction(str, ends, D) == 0 && vec_unit_cross(Vh, D, n, 1e-4) == 0)
            add_plane(got, n, ends);
        } else if (auto* con = record_of<gco::conic>(block, cid, GCO_CONIC)) {
          if (con->type == 'a') arcs.push_back(con);
        }
      }
    }
  }
  // Arc axes count only when the sweep is within about 5.7 degrees of the profile normal (cosine
  // above 0.995); a clearly slanted sweep of an arc is no round cylinder.
  if (std::fabs(vec_dot(N, Vh) - 1.0) < 0.005) {
    for (const gco::conic* a : arcs) {
      double centre_m[3], c0[3], c1[3], c2[3];
      mat3_mult_vec_axes(a->vertex, &a->orient[0][0], centre_m, c0, c1, c2);
      add_axis(got, centre_m, c2);
    }
  }
  *s = std::move(got);
  return 0;
}

// Only the base plane is recorded; no side plane takes part in the snapping.
int gather_pyramid_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::pprmd>(block, gco_id, kPyramid);
  if (!s || !r) return -1;
  double n[3];
  if (vec_unit_cross(r->frame + 3, r->frame + 6, n, 1e-5) != 0) return 0;
  double centre[3], size = 0.0;
  // If the centre cannot be found the frame origin stays put and the base plane is still recorded;
  // the log and the write status tell of the failure.
  if (pyramid_contour_centre(block, r->n_curves, r->curve_ids, r->frame, centre, &size) != 0) {
    progress_error("Error in evaluation of prism contour centre\n");
    run_status.write_status = 1;
  } else {
    recentre_origin(r->frame, centre, size);
  }
  add_plane(*s, n, r->frame);
  return 0;
}

int gather_project_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::pproj>(block, gco_id, kProject);
  if (!s || !r) return -1;
  const double len = vec_norm(r->direction);
  double n[3];
  if (len < 1e-6 || vec_unit_cross(r->frame + 3, r->frame + 6, n, 1e-4) != 0) return 0;
  // Only the unit direction is stored; the apply step multiplies the length back in.
  const double d[3] = {r->direction[0] / len, r->direction[1] / len, r->direction[2] / len};
  add_plane(*s, n, r->frame);
  add_vector(*s, d);
  return 0;
}

int apply_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* pl = record_of<gco::plane>(block, gco_id, GCO_PLANE);
  if (!s || !pl) return -1;
  // An empty set means that the gather found no usable normal, which is not an error here.
  if (s->planes.empty()) return 0;
  return apply_plane_record(pl, s->planes[0].normal, 1e-5, plane_report::entity);
}

int apply_plane_primitive_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                     int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* pl = prim_of<gco::plane>(block, gco_id, kPlanePrim);
  if (!s || !pl) return -1;
  if (s->planes.empty()) return 0;
  return apply_plane_record(pl, s->planes[0].normal, 1e-5, plane_report::entity);
}

int apply_brep_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                int index) {
  prim_direction_set* s = set_at(sets, index);
  gco::bsolid* solid = bsolid_of(block, gco_id);
  if (!s || !solid) return -1;
  const std::vector<int> faces = solid_faces(solid);
  // Advances only on planar faces, matching the one entry each of them pushed.
  size_t next = 0;
  for (int fid : faces) {
    auto* f = record_of<gco::face>(block, fid, GCO_FACE);
    if (!f) continue;
    auto* pl = record_of<gco::plane>(block, f->surfid, GCO_PLANE);
    if (!pl) continue;
    if (next >= s->planes.size()) break;  // the gather stopped before this face
    if (apply_plane_record(pl, s->planes[next++].normal, 1e-4, plane_report::brep) != 0) return -1;
  }
  for (int fid : faces) {
    auto* f = record_of<gco::face>(block, fid, GCO_FACE);
    gco::psurface* ps = f ? psurface_of(block, f->surfid) : nullptr;
    if (!ps) continue;
    int uc = 0, vc = 0;
    double box[4];
    get_surface_range_tol(block, f->surfid, 1e-4, &uc, &vc, box);
    if (uc || vc) collapse_psurface_sides(ps, uc, vc);
  }
  return 0;
}

int apply_cylinder_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  return apply_prot_axis(block, gco_id, kCylinder, sets, index);
}
int apply_cone_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  return apply_prot_axis(block, gco_id, kCone, sets, index);
}

int apply_vase_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::prswp>(block, gco_id, kVase);
  if (!s || !r || !r->profile) return -1;
  const double L = vec_norm(r->axis_dir);
  if (L < 1e-6 || s->axes.empty() || s->planes.empty()) return 0;
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = L * s->axes[0].dir[k];
  REPORT_VECTOR("Rotational sweep sol vector changed from %.10f %.10f %.10f\n",
                "                                    to   %.10f %.10f %.10f\n", r->axis_dir, v);
  copy3(v, r->axis_dir);
  double* f = r->profile->frame;
  bool axes_changed = false;
  if (apply_frame_axes(f, s->planes[0].normal, 1e-4, frame_report::vase, &axes_changed) != 0)
    return -1;
  // The contour curves belong to the frame's plane, so they are projected again once the axes have
  // turned; a failure is reported through the write status and still returns 0.
  if (axes_changed && project_contour_to_plane(block, r->profile, f, f + 3, f + 6) < 0) {
    run_status.write_status = 1;
    progress_error("Error in fixing of vase contour curves to plane\n");
  }
  return 0;
}

int apply_prism_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::plswp>(block, gco_id, kPrism);
  if (!s || !r || !r->profile) return -1;
  const double L = vec_norm(r->direction);
  if (L < 1e-6 || s->vectors.empty() || s->planes.empty()) return 0;
  // Kept from before the update: the limit distances below are measured along the old direction,
  // as they were when gathered.
  const double V[3] = {r->direction[0], r->direction[1], r->direction[2]};
  double nv[3];
  for (int k = 0; k < 3; ++k) nv[k] = L * s->vectors[0].dir[k];
  REPORT_COMPONENTS("Prism vector change from %.10f to %.10f\n",
                    "                         %.10f to %.10f\n", V, nv);
  copy3(nv, r->direction);
  double* f = r->profile->frame;
  bool axes_changed = false;
  if (apply_frame_axes(f, s->planes[0].normal, 1e-4, frame_report::prism, &axes_changed) != 0)
    return -1;
  if (axes_changed && project_prism_contour_to_plane(block, gco_id) < 0) {
    run_status.write_status = 1;
    progress_error("Error in fixing of prism contour curves to plane\n");
  }
  if (r->limit_type == 1) {
    // The distances are lengths along the unit sweep vector, as in the gather.
    const double Vh[3] = {V[0] / L, V[1] / L, V[2] / L};
    const double thr = limit_threshold();
    // planes[0] is the profile plane, so the limits start at 1.
    size_t entry = 1;
    for (double* dist : {&r->limit1, &r->limit2}) {
      if (std::fabs(*dist) <= thr) continue;
      if (entry >= s->planes.size()) break;
      const csg_plane_entry& e = s->planes[entry++];
      double P[3], rel[3];
      for (int k = 0; k < 3; ++k) P[k] = f[k] + *dist * Vh[k];
      vec_sub(P, e.point, rel);
      // w is how far the limit point lies off the snapped plane and h how much of a step along the
      // sweep counts towards it. If P is 0.002 below the plane, w = -0.002; with h = 0.5 the
      // distance grows by 0.004.
      const double w = vec_dot(rel, e.normal);
      const double h = vec_dot(Vh, e.normal);
      // Tiny w is rounding; a sweep almost parallel to the plane, h under 0.1, would turn a small
      // w into a large change.
      if (std::fabs(w) > 1e-9 && std::fabs(h) > 0.1) {
        progress_info("Offset plane start distance change from %.10f", *dist);
        *dist -= w / h;
        progress_info("to %.10f", *dist);
      }
    }
    return 0;
  }
  // Indexes 1 and 2 are the two limit planes; with fewer entries there is nothing to match the
  // frames with.
  if (s->planes.size() < 3) return 0;
  if (apply_frame_axes(r->frame1, s->planes[1].normal, 1e-4, frame_report::prism, nullptr) != 0)
    return -1;
  if (apply_frame_axes(r->frame2, s->planes[2].normal, 1e-4, frame_report::prism, nullptr) != 0)
    return -1;
  return 0;
}

int apply_pyramid_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::pprmd>(block, gco_id, kPyramid);
  if (!s || !r) return -1;
  if (s->planes.empty()) return 0;
  bool axes_changed = false;
  if (apply_frame_axes(r->frame, s->planes[0].normal, 1e-4, frame_report::pyramid, &axes_changed) != 0)
    return -1;
  if (axes_changed &&
      project_pyramid_contour_to_plane(block, r->n_curves, r->curve_ids, r->frame) < 0) {
    run_status.write_status = 1;
    progress_error("Error in fixing of pyramid contour curves to plane\n");
  }
  return 0;
}

int apply_project_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  prim_direction_set* s = set_at(sets, index);
  auto* r = prim_of<gco::pproj>(block, gco_id, kProject);
  if (!s || !r) return -1;
  const double L = vec_norm(r->direction);
  if (L < 1e-6 || s->vectors.empty() || s->planes.empty()) return 0;
  double nv[3];
  for (int k = 0; k < 3; ++k) nv[k] = L * s->vectors[0].dir[k];
  REPORT_COMPONENTS("Project vector change from %.10f to %.10f\n",
                    "                           %.10f to %.10f\n", r->direction, nv);
  copy3(nv, r->direction);
  if (apply_frame_axes(r->frame, s->planes[0].normal, 1e-6, frame_report::project, nullptr) != 0)
    return -1;
  const int target = r->proj_ref;
  // The reference may be a surface itself or a face; for a face the surface under it is used.
  int surface = target;
  if (auto* f = record_of<gco::face>(block, target, GCO_FACE)) {
    if (f->ndom == 1 && !face_has_uv_curves(f)) generate_face_edge_data(block, target, 0.001, 0);
    // Looked up again because generating the uv curves may have replaced the record; a lost face
    // gives -1, for which no surface is found.
    f = record_of<gco::face>(block, target, GCO_FACE);
    surface = f ? f->surfid : -1;
  }
  if (gco::psurface* ps = psurface_of(block, surface)) snap_psurface_control_net(ps, 1e-6);
  return 0;
}

// Replaces a face by its surface when the face covers the whole parameter box, then snaps the
// surface's control net. It does not read a direction set, as this kind gathers none.
int prepare_offset_base(gco_block* block, int gco_id) {
  auto* r = prim_of<gco::pofst>(block, gco_id, kOffset);
  if (!r) return -1;
  const int base = r->sheet_id;
  int surface = base;
  if (record_of<gco::face>(block, base, GCO_FACE)) {
    auto* f = record_of<gco::face>(block, base, GCO_FACE);
    surface = f->surfid;
    if (f->ndom == 1 &&
        (face_has_uv_curves(f) || generate_face_edge_data(block, base, 0.001, 0) == 0)) {
      f = record_of<gco::face>(block, base, GCO_FACE);
      double box[4] = {0, 0, 0, 0};
      get_surface_param_box(block, surface, box);
      int seen[5] = {0, 0, 0, 0, 0};
      const int n = f ? face_edge_use_count(f) : 0;
      bool on_sides = n > 0 && f->edgecurve;
      for (int i = 0; on_sides && i < n; ++i) {
        const int side = uv_curve_box_side(f->edgecurve[i], box[0], box[1], box[2], box[3], 0.001);
        if (side == 0) on_sides = false;
        ++seen[side];
      }
      // Four uses on sides 1, 3, 2, 4 bound the full box, so sheet_id becomes the surface; sides
      // 1, 1, 3, 4 leave side 2 open and keep the face.
      if (on_sides && seen[1] && seen[2] && seen[3] && seen[4]) r->sheet_id = surface;
    }
  }
  if (gco::psurface* ps = psurface_of(block, surface)) snap_psurface_control_net(ps, 1e-6);
  return 0;
}

// Kinds that have no gather routine return 0 and leave an empty set, which keeps the set indexes
// equal to the operand indexes.
int collect_primitive_geometry(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  const int type = slot_type(block, gco_id);
  if (type == GCO_PLANE) return gather_plane_directions(block, gco_id, sets, index);
  if (type == GCO_BSOLID) return gather_brep_plane_directions(block, gco_id, sets, index);
  if (type != GCO_PSOL) return 0;
  const auto* p = static_cast<gco::psol*>(block->slots[gco_id].record);
  switch (p->kind) {
    case kPpiped: return gather_ppiped_directions(block, gco_id, sets, index);
    case kCylinder: return gather_cylinder_directions(block, gco_id, sets, index);
    case kCone: return gather_cone_directions(block, gco_id, sets, index);
    case kTorus: return gather_torus_directions(block, gco_id, sets, index);
    case kVase: return gather_vase_directions(block, gco_id, sets, index);
    case kPrism: return gather_prism_directions(block, gco_id, sets, index);
    case kPyramid: return gather_pyramid_directions(block, gco_id, sets, index);
    case kPlanePrim: return gather_plane_primitive_directions(block, gco_id, sets, index);
    case kProject: return gather_project_directions(block, gco_id, sets, index);
    // The solid behind the volume is read, but the entries go to the volume's own index.
    case kVolume: return gather_brep_plane_directions(block, p->prim_id, sets, index);
    default: return 0;
  }
}

int apply_primitive_geometry(gco_block* block, int gco_id, prim_direction_sets& sets, int index) {
  const int type = slot_type(block, gco_id);
  if (type == GCO_PLANE) return apply_plane_directions(block, gco_id, sets, index);
  if (type == GCO_BSOLID) return apply_brep_plane_directions(block, gco_id, sets, index);
  if (type != GCO_PSOL) return 0;
  const auto* p = static_cast<gco::psol*>(block->slots[gco_id].record);
  switch (p->kind) {
    case kCylinder: return apply_cylinder_directions(block, gco_id, sets, index);
    case kCone: return apply_cone_directions(block, gco_id, sets, index);
    case kVase: return apply_vase_directions(block, gco_id, sets, index);
    case kPrism: return apply_prism_directions(block, gco_id, sets, index);
    case kPyramid: return apply_pyramid_directions(block, gco_id, sets, index);
    case kPlanePrim: return apply_plane_primitive_directions(block, gco_id, sets, index);
    case kOffset: return prepare_offset_base(block, gco_id);
    case kProject: return apply_project_directions(block, gco_id, sets, index);
    case kVolume: return apply_brep_plane_directions(block, p->prim_id, sets, index);
    // Boxes and tori put their directions into the snapping but are not changed by it; the other
    // kinds here gathered nothing.
    case kSphere: case kPpiped: case kTorus: case kPipe: case kClose: case kIsol: return 0;
    default:
      progress_error("unknown type %d  %d\n", p->kind, gco_id);
      return 0;
  }
}

int prepare_csg_operands(gco_block* block, const std::vector<int>& operands, csg_snap_fn snap,
                         prim_direction_sets* sets_out) {
  prim_direction_sets sets(operands.size());
  const int n = static_cast<int>(operands.size());
  // All sets are filled before the snap, which gets them together. A gather that fails does not
  // stop the loop; its set just holds less.
  for (int i = 0; i < n; ++i) collect_primitive_geometry(block, operands[i], sets, i);
  const int snapped = snap ? snap(sets) : align_primitive_directions(sets);
  int status = 0;
  // If the snap reports a failure, no record gets new directions, though origins and uv curves
  // changed while gathering stay changed.
  if (snapped == 0)
    for (int i = 0; i < n; ++i) status = apply_primitive_geometry(block, operands[i], sets, i);
  if (sets_out) *sets_out = std::move(sets);
  return snapped == 0 ? status : -1;
}
