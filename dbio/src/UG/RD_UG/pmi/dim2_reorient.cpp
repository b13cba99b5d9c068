/*
 * Carries the plane coordinates and angles of a dimension2 through two matrices, in place. Each
 * point is lifted to the z of the first text, multiplied by both matrices and flattened again by
 * dropping z. Angles take another path: they become unit directions, are carried like points and
 * are read back by the quadrant rule. The index finders change nothing in the record and tell a
 * caller where particular lines lie.
 */
#include "dbio/src/UG/RD_UG/pmi/dim2_reorient.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {

constexpr double k_pi = std::numbers::pi;

// The order matters: m1 is applied first, and swapping the two matrices generally gives another
// result.
void carry(const double m1[9], const double m2[9], const double v[3], double out[3]) {
  double mid[3];
  mat3_mult_vec(m1, v, mid);
  mat3_mult_vec(m2, mid, out);
}

// Division by a zero x gives an infinity, which atan turns into a quarter turn, so 0/0 is the case
// that needs the guard. The quotient loses the quadrant: (-1, 1) and (1, -1) both give -pi/4.
double raw_atan(double x, double y) { return x == 0.0 && y == 0.0 ? 0.0 : std::atan(y / x); }

double snap(double angle) {
  const double marks[5] = {0.0, k_pi / 2, k_pi, 3 * k_pi / 2, 2 * k_pi};
  for (double m : marks)
    if (std::fabs(std::fabs(angle) - m) < 0.0001) return m;
  return angle;
}

// Whether the carried plane directions turn the other way round (x, y) -> (x', y').
bool plane_mirrored(const double m1[9], const double m2[9]) {
  const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
  double a[3], b[3];
  carry(m1, m2, ex, a);
  carry(m1, m2, ey, b);
  // This is the z part of the cross product of the two carried axes. A negative value means that a
  // counterclockwise turn has become a clockwise one.
  return a[0] * b[1] - a[1] * b[0] < 0;
}

bool has_text(const gco::dimension2* d) { return d && d->ntext > 0 && d->text && d->text[0]; }

int find_lines(const gco::dimension2* d, int type, std::vector<int>* out) {
  out->clear();
  if (!d || d->ngraphics <= 0 || !d->graphics) {
    progress_error("ERROR: Can't reorient dim2 graphics - ngraphics = 0\n");
    return -1;
  }
  // Running backwards lets a caller remove entries in the order listed without shifting the
  // indices still to come.
  for (int i = d->ngraphics - 1; i >= 0; --i) {
    const gco::graphics* g = d->graphics[i];
    if (g && g->sub_type == 0 && g->type == type) out->push_back(i);
  }
  return out->empty() ? 0 : 1;
}

}  // namespace

double dim2_quadrant_angle(double x, double y, int* quad) {
  // The absolute angle to the x axis is placed by the signs: (-1, 1) gives t = pi/4, quadrant 2
  // and 3 pi/4. The zero vector gives 0 in quadrant 1.
  const double t = std::fabs(raw_atan(x, y));
  if (x >= 0) {
    *quad = y >= 0 ? 1 : 4;
    return y >= 0 ? t : 2 * k_pi - t;
  }
  *quad = y >= 0 ? 2 : 3;
  return y >= 0 ? k_pi - t : k_pi + t;
}

int reorient_dim2_graphics(gco::dimension2* d, int a, int b, const double m1[9], const double m2[9]) {
  if (!has_text(d)) {
    progress_error("ERROR: Can't reorient dim2 graphics - no text (origin)\n");
    return -1;
  }
  if (d->ngraphics <= 0 || !d->graphics) {
    progress_error("ERROR: Can't reorient dim2 graphics - ngraphics = 0\n");
    return -1;
  }
  // b is exclusive, so it may equal the number of graphics. A b not above a gives an empty pass
  // that returns 0.
  if (d->ngraphics < a || d->ngraphics < b || a < 0) {
    progress_error("ERROR: Can't reorient dim2 graphics - mis-match in ngraphics\n");
    return -1;
  }
  // The graphics store x and y alone, yet a matrix that tilts the plane mixes z into both, so the
  // depth has to be supplied.
  const double z0 = d->text[0]->origin[2];
  for (int i = a; i < b; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->sub_type == 0) {
      gco::graphics_line& l = g->dim_graphics.dim_line;
      double p[3] = {l.start.x, l.start.y, z0}, q[3];
      carry(m1, m2, p, q);
      l.start = {q[0], q[1]};
      p[0] = l.end.x, p[1] = l.end.y, p[2] = z0;
      carry(m1, m2, p, q);
      l.end = {q[0], q[1]};
    } else if (g->sub_type == 1) {
      gco::graphics_arc& c = g->dim_graphics.dim_arc;
      // Snapping comes before the sweep is taken, so small noise does not spoil a full circle: 0
      // to 6.28315 becomes a sweep of exactly 2 pi.
      const double s = snap(c.start_angle), e = snap(c.end_angle);
      progress_debug("INFO : (igra=%d) Diff between end and start angles = %f - %f = %f\n", i, e, s, e - s);
      double p[3] = {c.origin.x, c.origin.y, z0}, q[3];
      carry(m1, m2, p, q);
      c.origin = {q[0], q[1]};
      int quad = 0;
      // A direction is the difference of two points in the plane, so its z is 0 and not z0.
      const double ds[3] = {std::cos(s), std::sin(s), 0.0};
      carry(m1, m2, ds, q);
      progress_debug("INFO : start angle pt (%f %f %f) transformed to (%f %f %f)\n", ds[0], ds[1], ds[2], q[0], q[1], q[2]);
      progress_debug("INFO : old start angle (%f) - new start angle (%f)\n", s, raw_atan(q[0], q[1]));
      double ns = dim2_quadrant_angle(q[0], q[1], &quad);
      progress_debug("INFO :  final new start angle = %f (quad = %d)\n", ns, quad);
      const double de[3] = {std::cos(e), std::sin(e), 0.0};
      carry(m1, m2, de, q);
      progress_debug("INFO : old end angle (%f) - new end angle (%f)\n", e, raw_atan(q[0], q[1]));
      double ne = dim2_quadrant_angle(q[0], q[1], &quad);
      progress_debug("INFO :  final new end angle = %f (quad = %d)\n", ne, quad);
      // The arc keeps its sweep; a map that mirrors the plane runs it from the end's image.
      if (plane_mirrored(m1, m2)) {
        // Mirroring x turns the arc 0 to pi/2 into images at pi and pi/2. After the swap it starts
        // at pi/2 and ends at pi, which is the mirrored quarter.
        std::swap(ns, ne);
        progress_debug("INFO : start and end angles flipped\n");
      }
      c.start_angle = ns;
      // The end is not reduced to one turn: a start at 3 pi/2 with a sweep of pi ends at 5 pi/2.
      c.end_angle = ns + (e - s);
    } else {
      progress_error("Error : unsupported graphics subtype (%d) for reorientation\n", g->sub_type);
    }
  }
  return 0;
}

int reorient_dim2_symbols(gco::dimension2* d, int a, int b, const double m1[9], const double m2[9]) {
  if (!has_text(d)) {
    progress_error("ERROR: Can't reorient dim2 graphics - no text (origin)\n");
    return -1;
  }
  if (d->nsymbols <= 0 || !d->term_symbols) {
    progress_error("ERROR: Can't reorient dim2 symbols - nsymbols = 0\n");
    return -1;
  }
  if (d->nsymbols < a || d->nsymbols < b || a < 0) {
    progress_error("ERROR: Can't reorient dim2 symbols - mis-match in ngraphics\n");
    return -1;
  }
  const double z0 = d->text[0]->origin[2];
  for (int i = a; i < b; ++i) {
    gco::dim2_symbol* s = d->term_symbols[i];
    if (!s) continue;
    double p[3] = {s->position.x, s->position.y, z0}, q[3];
    carry(m1, m2, p, q);
    s->position = {q[0], q[1]};
    if (s->type != 1 && s->type != 13) continue;
    // Symbol angles are kept in degrees, unlike arc angles, so they are converted here and back
    // again below. The result is never negative: a direction of -90 that the matrices leave
    // unchanged comes back as 270.
    const double r = s->angle * k_pi / 180.0;
    const double dir[3] = {std::cos(r), std::sin(r), 0.0};
    carry(m1, m2, dir, q);
    progress_debug("INFO : symbol angle pt (%f %f %f) transformed to (%f %f %f)\n", dir[0], dir[1], dir[2], q[0], q[1], q[2]);
    progress_debug("INFO : old symbol angle %f (%f) - new start angle (%f)\n", r, s->angle, raw_atan(q[0], q[1]));
    int quad = 0;
    const double nr = dim2_quadrant_angle(q[0], q[1], &quad);
    s->angle = nr * 180.0 / k_pi;
    progress_debug("INFO :  final new start angle = %f (%f) (quad = %d)\n", nr, s->angle, quad);
  }
  return 0;
}

int find_dual_bracket_graphics(const gco::dimension2* d, std::vector<int>* indices) {
  return find_lines(d, 7, indices);
}

int find_basic_tol_graphics(const gco::dimension2* d, std::vector<int>* indices) {
  return find_lines(d, 8, indices);
}
