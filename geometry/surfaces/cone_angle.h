#pragma once
// The sine and cosine of a cone's half-angle, asked for by the range, the evaluation, the
// closed-form projection and the bounds within one uv-curve run: inside a cone_angle_scope
// the first values are kept for the angle's bits (sin and cos are pure, so they are the
// values a fresh call gives); outside one every call takes them afresh. Nothing is kept from
// one scope to the next.

#include <cmath>
#include <cstdint>
#include <cstring>

struct cone_angle_memo {
  int depth = 0;
  bool have_sin = false, have_cos = false;
  uint64_t sin_bits = 0, cos_bits = 0;
  double s = 0.0, c = 0.0;
};

inline constinit thread_local cone_angle_memo cone_angle_kept;

inline uint64_t cone_angle_bits(double a) {
  uint64_t b;
  std::memcpy(&b, &a, sizeof b);
  return b;
}

// f(a), kept in *value for a's bits while a scope is open.
inline double cone_angle_kept_value(double a, double (*f)(double), bool* have, uint64_t* bits,
                                    double* value) {
  if (cone_angle_kept.depth == 0) return f(a);
  const uint64_t b = cone_angle_bits(a);
  if (!*have || *bits != b) {
    *value = f(a);
    *bits = b;
    *have = true;
  }
  return *value;
}

inline double cone_angle_sin(double a) {
  cone_angle_memo& m = cone_angle_kept;
  return cone_angle_kept_value(a, [](double x) { return std::sin(x); }, &m.have_sin, &m.sin_bits,
                               &m.s);
}

inline double cone_angle_cos(double a) {
  cone_angle_memo& m = cone_angle_kept;
  return cone_angle_kept_value(a, [](double x) { return std::cos(x); }, &m.have_cos, &m.cos_bits,
                               &m.c);
}

struct cone_angle_scope {
  cone_angle_scope() {
    if (cone_angle_kept.depth++ == 0) cone_angle_kept.have_sin = cone_angle_kept.have_cos = false;
  }
  ~cone_angle_scope() {
    if (--cone_angle_kept.depth == 0) cone_angle_kept.have_sin = cone_angle_kept.have_cos = false;
  }
  cone_angle_scope(const cone_angle_scope&) = delete;
  cone_angle_scope& operator=(const cone_angle_scope&) = delete;
};
