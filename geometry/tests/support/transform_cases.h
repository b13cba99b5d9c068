#pragma once
// Shared by the transform tests: a block fixture and the set of similarity transforms that
// every entity is moved by (identity, rotation, mirror, uniform scale 2 with translation,
// mirror times scale), in a spatial form and a drawing-plane form.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "geometry/transforms/gco_transform.h"
#include "geometry/transforms/transform_dispatch.h"

namespace tcase {

struct named_transform {
  std::string name;
  gco_transform M;
};

// Rotation by angle about the unit axis, rows the images of the axes (p M convention).
inline void axis_rotation(const double* axis, double angle, double* r) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  const double col[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                         t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                         t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  // col is the column-convention matrix; the row convention uses its transpose.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = col[3 * j + i];
}

inline gco_transform compose(const double* rot, double s, const double* t, bool mirror_x) {
  double r[9];
  for (int i = 0; i < 9; ++i) r[i] = rot[i];
  if (mirror_x)
    for (int j = 0; j < 3; ++j) r[j] = -r[j];  // x -> -x first, then the rotation
  return make_gco_transform(r, s, t);
}

// planar: rotations about z and mirrors that keep the drawing plane z = 0.
inline std::vector<named_transform> transform_set(bool planar) {
  double rot[9];
  const double oblique[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
  const double zaxis[3] = {0, 0, 1};
  axis_rotation(planar ? zaxis : oblique, 0.7, rot);
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double zero[3] = {0, 0, 0};
  const double t[3] = {10, -4, planar ? 0.0 : 3.0};
  return {
      {"identity", compose(id, 1, zero, false)},
      {"rotation", compose(rot, 1, zero, false)},
      {"mirror", compose(rot, 1, zero, true)},
      {"scale2_translate", compose(id, 2, t, false)},
      {"mirror_scale", compose(rot, 2, t, true)},
  };
}

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_options();
    reset_progress_log();
  }
  int add(int type, void* record, char realm = 'm') {
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    const int id = block.count++;
    block.slots[id].id = 1000 + id;  // a source id, never the slot's index
    block.slots[id].header = create_entity_header(600, type, 0, realm, 'y', 'y', 'n');
    block.slots[id].record = record;
    return id;
  }
  template <typename T>
  T* rec(int id) {
    return static_cast<T*>(block.slots[id].record);
  }
  // The dispatcher with the derived values of M.
  int move(int id, const gco_transform& M) {
    gco_transform R;
    double s = 0, d = 0;
    if (derive_transform_values(M, &R, &s, &d) != 0) return -100;
    return transform_gco_entity_full(&block, id, M, R, s, d);
  }
  gco_block block;
};

}  // namespace tcase
