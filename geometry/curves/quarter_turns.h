#pragma once
// The cosines and sines of the quarter turns that lists of angles often hold (0, +-pi/2,
// pi, 3 pi/2, 2 pi, -pi as doubles), taken once by the library and looked up by the angle's
// bits: the same values as taking them again.

#include <bit>
#include <cstdint>

struct quarter_turns {
  static constexpr int kCount = 7;
  uint64_t key[kCount];
  double c[kCount], s[kCount];
  uint64_t fraction[2];  // the keys' fraction bits other than 0's: pi / 2's and 3 pi / 2's
};

// The table, made on first use.
const quarter_turns& quarter_table();

// *c and *s of a from the table: false, nothing written, when a is no key.
inline bool quarter_turn_cos_sin(const quarter_turns& q, double a, double* c, double* s) {
  constexpr uint64_t kFractionBits = (uint64_t{1} << 52) - 1;
  const uint64_t k = std::bit_cast<uint64_t>(a), f = k & kFractionBits;
  // Every key but 0 has one of two fractions (the others differ by powers of 2), so most
  // angles pass on at once.
  if ((k << 1) == 0 || f == q.fraction[0] || f == q.fraction[1])
    for (int i = 0; i < quarter_turns::kCount; ++i)
      if (q.key[i] == k) {
        *c = q.c[i];
        *s = q.s[i];
        return true;
      }
  return false;
}
