/*
 * Three independent helpers for weld and PMI annotations: one rewrites the lettering of a record,
 * one reduces leader terminator types to a single flag, and one tests points against the
 * annotation plane. They share no state, and only the lettering helper changes its input.
 */
#include "dbio/src/UG/RD_UG/dim2/pmi_welds.h"

#include <cmath>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "framework/run_log.h"
#include "geometry/curves/planes_lines.h"

int apply_weld_lettering(gco::dimension2* d, double size, const double rgb[3]) {
  const int colour = pack_ug_rgb(rgb);
  progress_debug("INFO : RGB text colour (%f %f %f), gco_colour = %d)\n", rgb[0], rgb[1], rgb[2], colour);
  // Without a first sub-text nothing is changed, but the packed colour is still returned.
  if (!d || d->ntext <= 0 || !d->text || !d->text[0] || d->text[0]->nstxt <= 0 || !d->text[0]->stxt ||
      !d->text[0]->stxt[0])
    return colour;
  for (int i = 0; i < d->ntext; ++i) {
    gco::Gco_char_block2* t = d->text[i];
    if (!t || !t->stxt) continue;
    for (int k = 0; k < t->nstxt; ++k) {
      gco::stxt* s = t->stxt[k];
      if (!s) continue;
      // A difference of 0.0001 keeps the height, also after rounding.
      if (std::fabs(s->params.height - size) > 0.0001 + 1e-12) {
        if (i == 0 && k == 0) progress_debug("INFO : adjusting text height from %f to %f\n", s->params.height, size);
        s->params.height = size;
        s->params.width = size;
      }
      s->params.colour = colour;
    }
  }
  return colour;
}

// A 1 anywhere wins over a negative value: {-1, 0, 1} gives 1, {-1, 0} gives -1, and an empty list
// gives 0.
int all_around_of_leaders(const std::vector<int>& terminators) {
  int result = 0;
  for (int t : terminators) {
    if (t < 0) {
      result = -1;
    } else if (t == 1) {
      return 1;
    }
  }
  return result;
}

int pmi_points_in_plane(const double origin[3], const double plane[9],
                        const std::vector<std::array<double, 3>>& points) {
  progress_debug("INFO Ann matrix\n");
  for (int r = 0; r < 3; ++r) progress_debug(" %f %f %f\n", plane[3 * r], plane[3 * r + 1], plane[3 * r + 2]);
  const double* normal = plane + 6;
  int result = 1;
  for (const std::array<double, 3>& p : points) {
    progress_debug("INFO : assocPt = (%f %f %f)\n", p[0], p[1], p[2]);
    // Points within 0.001 of the model origin are skipped and cannot make the result 0.
    if (std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < 0.001) continue;
    double q[3];
    // Projects the point along the normal, the matrix's third row. With the plane at z = 5 and p =
    // (1, 2, 5.3), q is (1, 2, 5) and the distance 0.3, so the result is 0. A point with no
    // intersection is skipped.
    if (intersect_line_plane(p.data(), normal, origin, normal, q) != 0) continue;
    const double dist = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                  (p[2] - q[2]) * (p[2] - q[2]));
    if (dist > 0.1) {
      // The loop runs on, so every point off the plane is logged.
      result = 0;
      progress_debug("INFO : Arrow point is not in plane of PMI (dist = %f)\n", dist);
    }
  }
  return result;
}
