// NX B-surface data as the legacy B-surface query may give them, into NURBS psurfaces:
// sizes, orders and closure flags from the first bytes, knots and homogeneous poles from
// the rest (small steps, with raw doubles now and then), then points of every surface made.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dbio/src/UG/RD_UG/curves/ug_plane_bsurface.h"
#include "geometry/surfaces/psurface_eval.h"

namespace {

struct byte_reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  double number() {
    const uint8_t b = byte();
    if (b == 0xff && at + sizeof(double) <= size) {
      double d;
      std::memcpy(&d, data + at, sizeof d);
      at += sizeof d;
      return d;
    }
    return (static_cast<int>(b) - 100) / 8.0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  byte_reader r{data, size};
  const int nu = 1 + r.byte() % 10, nv = 1 + r.byte() % 10;
  const int ku = 1 + r.byte() % 6, kv = 1 + r.byte() % 6;
  const uint8_t flags = r.byte();
  const int cu = flags & 1, cv = (flags >> 1) & 1;
  std::vector<double> knots_u(static_cast<size_t>(nu + ku)), knots_v(static_cast<size_t>(nv + kv));
  double k = 0.0;
  for (double& x : knots_u) x = (k += r.byte() % 3 == 0 ? 0.0 : 0.5);
  k = 0.0;
  for (double& x : knots_v) x = (k += r.byte() % 3 == 0 ? 0.0 : 0.5);
  if (r.byte() == 0xfe) knots_u[0] = r.number();  // a knot out of order or not finite
  std::vector<double> poles(static_cast<size_t>(4 * nu * nv));
  for (size_t i = 0; i < poles.size(); ++i) poles[i] = i % 4 == 3 ? 0.25 + (r.byte() % 16) / 4.0 : r.number();
  if (r.byte() == 0xfe) poles[3] = r.number();
  const double unused[4] = {0, 0, 0, 0};
  gco::psurface* s = nullptr;
  if (bsurface_to_psurface(nu, nv, ku, kv, cu, cv, unused, knots_u.data(), knots_v.data(),
                           poles.data(), &s) == 0) {
    const double uv[6] = {0.0, 0.0, 0.3, 0.7, 1.0, 1.0};
    double out[9];
    eval_psurface_points(s, 3, uv, out);
    free_psurface(&s);
  }
  return 0;
}
