#include "brep/facet/mass_properties.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

void mass_subexpressions(double w0, double w1, double w2, double* f1, double* f2) {
  const double t0 = w0 + w1;
  *f1 = t0 + w2;
  *f2 = w0 * w0 + t0 * w1 + w2 * (*f1);
}

int facet_mass_properties(const std::vector<face_facet_data>& records, facet_mass_props* result) {
  if (!result) return 0;
  double s0 = 0.0, sx = 0.0, sy = 0.0, sz = 0.0, area = 0.0;
  for (const face_facet_data& r : records) {
    const long long npts = std::min<long long>(r.npts, static_cast<long long>(r.points.size() / 3));
    const int nfacets = std::min<long long>(r.nfacets, static_cast<long long>(r.facets.size()));
    for (int f = 0; f < nfacets; ++f) {
      const std::vector<int>& loop = r.facets[static_cast<std::size_t>(f)].loops;
      if (loop.size() < 4) continue;
      const double* p[3];
      bool inside = true;
      for (int c = 0; c < 3; ++c) {
        const int id = loop[static_cast<std::size_t>(c + 1)];
        inside = inside && id >= 0 && id < npts;
        if (inside) p[c] = &r.points[3 * static_cast<std::size_t>(id)];
      }
      if (!inside) continue;
      double a[3], b[3], n[3], f1[3], f2[3];
      for (int k = 0; k < 3; ++k) {
        a[k] = p[1][k] - p[0][k];
        b[k] = p[2][k] - p[0][k];
        mass_subexpressions(p[0][k], p[1][k], p[2][k], &f1[k], &f2[k]);
      }
      n[0] = a[1] * b[2] - a[2] * b[1];
      n[1] = a[2] * b[0] - a[0] * b[2];
      n[2] = a[0] * b[1] - a[1] * b[0];
      s0 += n[0] * f1[0];
      sx += n[0] * f2[0];
      sy += n[1] * f2[1];
      sz += n[2] * f2[2];
      area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
  }
  result->volume = s0 / 6.0;
  result->area = area;
  result->centroid[0] = sx / 24.0 / result->volume;
  result->centroid[1] = sy / 24.0 / result->volume;
  result->centroid[2] = sz / 24.0 / result->volume;
  return 0;
}
