/*
 * Replaces the cylinder, cone, sphere or torus under a face by a surface of revolution, in the
 * same slot. The uv boxes of the faces on that surface are merged first, because the slot is
 * converted once and later calls for the other faces find it done. In a box, entries 0 and 2 bound
 * the generator's parameter and entries 1 and 3 the angle of rotation. Each analytic type then
 * yields a line or an arc, which revolve turns about the axis. An optional index, kept in a global
 * between open and close, speeds up the search for faces sharing a surface.
 */
#include "jt/geometry/face_srev.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "brep/faces/analytic_srev.h"
#include "brep/faces/face_boundary.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "jt/geometry/loop_order.h"

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);
const double kPi = 4.0 * std::atan(1.0);

gco::string* line_of(const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, pts}});
}

// The revolution of the generator (taken over) about P -> P + V from b0 to b1.
gco::srevolution* revolve(const double P[3], const double V[3], double b0, double b1, int type, void* curve) {
  // The creators get the addresses of their inputs, and whatever pointer is still set afterwards
  // is freed here. The caller must therefore not free the curve, even when the result is null.
  double top[3];
  vec_add(P, V, top);
  gco::string* axis = line_of(P, top);
  gco::generator* g = curve ? create_generator(1200, type, &curve) : nullptr;
  gco::srevolution* sr = axis && g && g->curve ? create_srevolution(1300, b0, b1, &axis, &g) : nullptr;
  if (axis) free_string(&axis);
  if (g) free_generator(&g);
  if (curve) free_generator_curve(type, &curve);
  // A surface that lacks its axis or its generator is discarded and counts as a failure.
  if (sr && (!sr->axis || !sr->curve)) free_srevolution(&sr);
  return sr;
}

// Handles the cylinder and the cone, whose generator is the line from a to b.
int straight(const double P[3], const double V[3], const double a[3], const double b[3], const double box[4],
             gco::srevolution** out) {
  gco::string* gen = line_of(a, b);
  gco::srevolution* sr = gen ? revolve(P, V, box[1], box[3], GCO_STRING, gen) : nullptr;
  if (!sr) return -1;
  *out = sr;
  return 0;
}

// The arc of radius r about C in the frame of X and V at C, from t0 to t1, revolved.
int arc_generator(const double P[3], const double C[3], const double X[3], const double V[3], double r, double t0,
                  double t1, const double box[4], gco::srevolution** out) {
  double z[3];
  // Only the test matters here: X and V must not be parallel, or they span no plane for the arc.
  // In the frame built below, angle 0 points along X and a quarter turn points along V.
  if (vec_unit_cross(V, X, z, 1e-7) != 0) return -1;
  double x[3] = {X[0], X[1], X[2]}, y[3] = {V[0], V[1], V[2]}, local[3], m[9];
  if (build_axis_system(C, x, y, local, m) != 0) return -1;
  gco::conic* arc = create_conic(200, local, r, t0, t1, m);
  gco::srevolution* sr = arc ? revolve(P, V, box[1], box[3], GCO_CONIC, arc) : nullptr;
  if (!sr) return -1;
  *out = sr;
  return 0;
}

void along(const double P[3], double s, const double X[3], double t, const double D[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = P[k] + s * X[k] + t * D[k];
}

// The faces of the indexed block by surface id.
struct surface_face_index {
  // Null when no index is open; lookups in any other block fall back to a full scan.
  const gco_block* block = nullptr;
  int indexed = 0;  // slots [0, indexed) are in the index
  std::unordered_map<int, std::vector<int>> faces;
};
surface_face_index g_index;

// The box of the face's uv curves widened by every other face of the block on the same
// surface, each face's loops ordered first.
bool shared_surface_box(gco_block* block, int face_id, double box[4]) {
  bool have = false;
  for (int i : faces_sharing_surface(block, face_id)) {
    gco::face* f = gco_record_of<gco::face>(block, i, GCO_FACE);
    // A loop order that cannot be mended is logged, and the box is still taken.
    if (f->ndom >= 2 && order_cyclic_closed_domains(block, i) != 0)
      progress_error("in Ordering of Face %d Domains \n", i);
    double b[4];
    if (get_face_uv_box(f, b) != 0) {
      // Without a box of its own the face gives no range at all, whereas another face without one
      // is just left out.
      if (i == face_id) return false;
      continue;
    }
    if (!have) std::copy(b, b + 4, box);
    for (int k = 0; k < 2; ++k) {
      // Plain minimum and maximum, with no unwrapping of angles: ranges 0 to 1 and 5 to 6 merge to
      // 0 to 6.
      box[k] = std::min(box[k], b[k]);
      box[k + 2] = std::max(box[k + 2], b[k + 2]);
    }
    have = true;
  }
  return have;
}

}  // namespace

// The result includes the face itself and is in slot order. While the index is open, an indexed
// face must keep its surfid: it stays filed under the old one and would be missing from the new
// one's list.
std::vector<int> faces_sharing_surface(gco_block* block, int face_id) {
  std::vector<int> out;
  const gco::face* me = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!me) return out;
  if (g_index.block != block) {
    for (int i = 0; i < block->count; ++i) {
      const gco::face* f = gco_record_of<gco::face>(block, i, GCO_FACE);
      if (f && f->surfid == me->surfid) out.push_back(i);
    }
    return out;
  }
  // Takes in the slots appended since the last call, so the block may grow while the index is
  // open.
  for (; g_index.indexed < block->count; ++g_index.indexed)
    if (const gco::face* f = gco_record_of<gco::face>(block, g_index.indexed, GCO_FACE))
      g_index.faces[f->surfid].push_back(g_index.indexed);
  for (int i : g_index.faces[me->surfid]) {
    // Checked again because a slot may have changed since it was indexed.
    const gco::face* f = gco_record_of<gco::face>(block, i, GCO_FACE);
    if (f && f->surfid == me->surfid) out.push_back(i);
  }
  return out;
}

// Drops any earlier index and reads no slot yet; the first lookup fills it.
void open_surface_face_index(gco_block* block) {
  g_index = surface_face_index{};
  g_index.block = block;
}

// Call this before the block goes away: the index knows its block by address alone and would
// answer for another one placed there.
void close_surface_face_index() { g_index = surface_face_index{}; }

// Brings the end of a range to within one turn of its start. From 0, an end of 7.0 becomes about
// 0.717, while 4 pi becomes 2 pi, because a remainder under 0.001 counts as a full turn and not as
// an empty range.
void analytic_angle_range(double b0, double* b1, bool reduce_only) {
  const double span = *b1 - b0;
  if (span > kTwoPi) {
    int k = static_cast<int>(span / kTwoPi);
    if (span - k * kTwoPi < 0.001) --k;
    *b1 -= k * kTwoPi;
  }
  if (reduce_only) return;
  // Closes the turn: an almost empty range means all the way round, and a small excess such as 2
  // pi + 0.0005, left by the step above, is cut off.
  if (std::fabs(*b1 - b0) < 1e-4 || *b1 - b0 > kTwoPi) *b1 = b0 + kTwoPi;
}

int cylinder_range_to_srev(const gco::cylinder* c, const double box[4], gco::srevolution** out) {
  double a[3], b[3];
  along(c->point, c->radius, c->ref_axis, box[0], c->axis, a);
  along(c->point, c->radius, c->ref_axis, box[2], c->axis, b);
  return straight(c->point, c->axis, a, b, box, out);
}

// The parameter runs along the slant line D, and the radius at t is R + t sin(angle). The apex,
// where it reaches zero, lies at t = -R / sin(angle), and the generator must not pass it.
int cone_range_to_srev(const gco::cone* c, const double box[4], gco::srevolution** out) {
  const double sa = std::sin(c->angle), ca = std::cos(c->angle), R = c->radius;
  double D[3];
  for (int k = 0; k < 3; ++k) D[k] = sa * c->ref_axis[k] + ca * c->axis[k];
  double t0 = box[0], t1 = box[2];
  if (c->angle > 0) {
    // With R = 2 and an angle of 30 degrees the apex is at -4, so a start of -6 is raised to -4. A
    // range wholly beyond the apex fails.
    t0 = std::max(box[0], -R / sa);
    if (t0 > box[2]) return -1;
  } else if (c->angle < 0) {
    // A negative angle narrows the cone upwards, so here the upper end is limited. Angle zero
    // takes neither branch, which also avoids the division.
    t1 = std::min(box[2], -R / sa);
    if (box[0] > t1) return -1;
  }
  double a[3], b[3];
  along(c->point, R, c->ref_axis, t0, D, a);
  along(c->point, R, c->ref_axis, t1, D, b);
  return straight(c->point, c->axis, a, b, box, out);
}

// The arc is centred on the sphere's own centre, and its angle is the latitude measured from the
// equator towards the axis.
int sphere_range_to_srev(const gco::sphere* s, const double box[4], gco::srevolution** out) {
  return arc_generator(s->point, s->point, s->ref_axis, s->axis, s->radius, box[0], box[2], box, out);
}

// The generator is the tube circle, and its distance from the axis at angle t is R + r cos t. The
// three cases keep the arc from reaching the axis.
int torus_range_to_srev(const gco::torus* t, const double box[4], gco::srevolution** out) {
  const double R = t->major_radius, r = t->minor_radius;
  double t0 = box[0], t1 = box[2];
  // The tube is well clear of the axis, so any range will do.
  if (R > r * 1.0001) {
  } else if (R > r) {
    // The tube all but touches the axis at pi, so the range may not include that angle. Both ends
    // are shifted by a turn when they lie beyond it on the same side; a range across it is
    // refused.
    auto inside = [](double a) { return a > -kPi && a < kPi; };
    if (inside(t0) && inside(t1)) {
    } else if (t0 > kPi && t1 > kPi) {
      t0 -= kTwoPi, t1 -= kTwoPi;
    } else if (t0 < -kPi && t1 < -kPi) {
      t0 += kTwoPi, t1 += kTwoPi;
    } else {
      return -1;
    }
  } else {
    if (r <= 0) return -1;
    // The angle at which the tube circle meets the axis, cos t = -R / r. For R = 1 and r = 2 it is
    // 2 pi / 3; for R = -1 it is pi / 3. The limit of 1.0 keeps acos defined when -R exceeds r.
    const double m = R > 0 ? kPi - std::acos(R / r) : std::acos(std::min(1.0, -R / r));
    // Ends above pi come down one turn before the test: 5.5 to 7.0 becomes about -0.78 to 0.72.
    if (t0 > kPi) t0 -= kTwoPi;
    if (t1 > kPi) t1 -= kTwoPi;
    if (t1 > m || t0 < -m) return -1;
  }
  double C[3];
  along(t->point, R, t->ref_axis, 0.0, t->axis, C);
  return arc_generator(t->point, C, t->ref_axis, t->axis, r, t0, t1, box, out);
}

int face_analytic_to_srev(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return 0;
  const int sid = f->surfid;
  const int type = gco_slot_type(block, sid);
  // Relies on the four analytic types being consecutive. A surface already converted for another
  // face also leaves here, with success.
  if (type < GCO_CYLINDER || type > GCO_TORUS) return 0;
  gco_slot* s = gco_slot_at(block, sid);
  double box[4];
  gco::srevolution* sr = nullptr;
  int r = -1;
  // When the face has no uv box, the converters that need no range are used instead.
  if (!shared_surface_box(block, face_id, box)) {
    switch (type) {
      case GCO_CYLINDER: r = cylinder_to_srev(static_cast<gco::cylinder*>(s->record), &sr); break;
      case GCO_CONE: r = cone_to_srev(static_cast<gco::cone*>(s->record), &sr); break;
      case GCO_SPHERE: r = sphere_to_srev(static_cast<gco::sphere*>(s->record), &sr); break;
      default: r = torus_to_srev(static_cast<gco::torus*>(s->record), &sr); break;
    }
  } else {
    analytic_angle_range(box[1], &box[3], false);
    // Latitudes are only reduced: a very narrow band must stay narrow and not be widened to a full
    // turn.
    if (type == GCO_SPHERE) analytic_angle_range(box[0], &box[2], true);
    switch (type) {
      case GCO_CYLINDER: r = cylinder_range_to_srev(static_cast<gco::cylinder*>(s->record), box, &sr); break;
      case GCO_CONE: r = cone_range_to_srev(static_cast<gco::cone*>(s->record), box, &sr); break;
      case GCO_SPHERE: r = sphere_range_to_srev(static_cast<gco::sphere*>(s->record), box, &sr); break;
      default: r = torus_range_to_srev(static_cast<gco::torus*>(s->record), box, &sr); break;
    }
  }
  if (r != 0 || !sr) {
    progress_error("in Conversion of Analytic Surface GCO %d\n", sid);
    return -1;
  }
  // The copy shares the header, whose type still names the old kind, so the old record is freed
  // through it before the slot gets its new record and type.
  gco_slot one = *s;
  free_gco_data(&one, 0);
  s->record = sr;
  s->header->type = GCO_SREVOLUTION;
  return 0;
}
