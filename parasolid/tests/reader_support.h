#pragma once
// Test support of the kernel readers: a slot array whose first slots are taken already (ids
// that differ from their indices), kernel curves made through the KI routines, and kernel
// points in model units.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"

namespace rdtest {

// `capacity` slots, the first `taken` holding point headers with ids 900 + 7 i.
struct read_slots {
  std::vector<gco_slot> slots;
  int top = 0;
  explicit read_slots(int capacity = 24, int taken = 3) : slots(static_cast<size_t>(capacity)) {
    for (int i = 0; i < taken; ++i)
      EXPECT_EQ(put_read_slot(slots.data(), top++, GCO_POINT, 'n', 900 + 7 * i, nullptr), 0);
  }
  ~read_slots() {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].header) free_read_slot(slots.data(), static_cast<int>(i));
  }
  read_slots(const read_slots&) = delete;
  read_slots& operator=(const read_slots&) = delete;
  gco_slot* data() { return slots.data(); }
  gco_slot& at(int gco_id) { return slots[static_cast<size_t>(gco_id)]; }
  // A block view for the geometry routines.
  gco_block block() {
    gco_block b;
    b.slots = slots.data();
    b.count = top;
    b.capacity = static_cast<int>(slots.size());
    return b;
  }
};

inline int identifier(int tag) {
  int id = 0, err = 0;
  OUIDEN(&tag, &id, &err);
  EXPECT_EQ(err, 0);
  return id;
}

// Point of a kernel curve at t, in model units.
inline std::array<double, 3> kernel_point(int curve, double t) {
  double p[3];
  int err = 0;
  ENPOPC(&curve, &t, p, &err);
  EXPECT_EQ(err, 0);
  return {p[0] * ps_length_scale, p[1] * ps_length_scale, p[2] * ps_length_scale};
}

inline int bcurve(int dim, int order, const std::vector<double>& P, const std::vector<double>& U) {
  const int n = static_cast<int>(P.size()) / dim, zero = 0;
  int result = 0, tag = 0, err = 0;
  CRBSPC(&dim, &order, &n, P.data(), U.data(), &zero, &result, &tag, &err);
  EXPECT_EQ(err, 0);
  return tag;
}

}  // namespace rdtest
