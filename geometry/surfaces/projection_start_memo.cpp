#include "geometry/surfaces/projection_start_memo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "framework/options.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/surface_range.h"

namespace {

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Stored knots of a NURBS record (the others' knots are uniform and never read).
int knot_count(const gco::psurface* s, const double* knots, int n, int degree) {
  return s->kind == 'n' && knots ? std::max(0, n + degree - 1) : 0;
}

// The values that define a record: sizes and flags, then its knots and rows.
void describe(const gco::psurface* s, std::vector<std::int64_t>* head) {
  const int nu = knot_count(s, s->uknots, s->ncols, s->degree_u);
  const int nv = knot_count(s, s->vknots, s->nrows, s->degree_v);
  *head = {s->kind,      s->degree_u,        s->degree_v,        s->ncols,
           s->nrows,     s->uniform_u,       s->uniform_v,       s->rational,
           s->iges_type, s->planar,          s->reserved1,       s->reserved2,
           nu,           nv,                 s->rows != nullptr, (std::int64_t)bits(s->spare_value),
           (std::int64_t)bits(s->origin[0]), (std::int64_t)bits(s->origin[1]),
           (std::int64_t)bits(s->origin[2])};
  if (s->rows)
    for (int r = 0; r < s->nrows; ++r) head->push_back(s->rows[r] != nullptr);
}

// The doubles of the record, in one order: u knots, v knots, every row.
template <typename F>
bool each_array(const gco::psurface* s, F&& f) {
  if (!f(s->uknots, knot_count(s, s->uknots, s->ncols, s->degree_u))) return false;
  if (!f(s->vknots, knot_count(s, s->vknots, s->nrows, s->degree_v))) return false;
  if (s->rows)
    for (int r = 0; r < s->nrows; ++r)
      if (s->rows[r] && !f(s->rows[r], 4 * std::max(0, (int)s->ncols))) return false;
  return true;
}

// A record as it was when first met, with its cache.
struct surface_image {
  const gco::psurface* s = nullptr;
  const gco::psurface_iso_cache* cache = nullptr;
  std::vector<std::int64_t> head;
  std::vector<double> values;
  std::uint64_t id = 0;

  bool matches(const gco::psurface* now, std::vector<std::int64_t>* scratch) const {
    if (now != s || now->cache != cache) return false;
    describe(now, scratch);
    if (*scratch != head) return false;
    std::size_t at = 0;
    return each_array(now, [&](const double* a, int n) {
      if (n == 0) return true;
      if (at + (std::size_t)n > values.size() ||
          std::memcmp(a, values.data() + at, sizeof(double) * (std::size_t)n) != 0)
        return false;
      at += (std::size_t)n;
      return true;
    });
  }
  void take(const gco::psurface* now, std::uint64_t new_id) {
    s = now;
    cache = now->cache;
    describe(now, &head);
    values.clear();
    each_array(now, [&](const double* a, int n) {
      values.insert(values.end(), a, a + n);
      return true;
    });
    id = new_id;
  }
};

struct query {
  std::uint64_t image, x, y, z, units, box[4];
  int closure[4];  // closed in u and v, degenerate-end codes in u and v
  bool operator==(const query& o) const {
    return image == o.image && x == o.x && y == o.y && z == o.z && units == o.units &&
           std::equal(box, box + 4, o.box) && std::equal(closure, closure + 4, o.closure);
  }
};

struct query_hash {
  std::size_t operator()(const query& q) const {
    std::uint64_t h = q.image * 0x9E3779B97F4A7C15ull;
    for (std::uint64_t v : {q.x, q.y, q.z, q.units, q.box[0], q.box[1], q.box[2], q.box[3],
                            (std::uint64_t)(q.closure[0] + 8 * q.closure[1] + 64 * q.closure[2] +
                                            512 * q.closure[3])})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return (std::size_t)h;
  }
};

struct answer {
  int rc;
  double u, v, dist;
};

// More than this and the kept answers are dropped, to bound the memory of a long scope.
constexpr std::size_t kMaxAnswers = 1 << 16;

struct start_memo {
  int depth = 0;
  int enabled = 1;
  std::uint64_t next_id = 1;
  std::vector<surface_image> images;
  std::unordered_map<query, answer, query_hash> answers;
  std::vector<std::int64_t> scratch;

  // The image of s as it is now: a kept one that still matches, else a fresh one.
  const surface_image& image_of(const gco::psurface* s) {
    for (surface_image& im : images)
      if (im.s == s) {
        if (!im.matches(s, &scratch)) im.take(s, next_id++);
        return im;
      }
    images.emplace_back();
    images.back().take(s, next_id++);
    return images.back();
  }
  void clear() {
    images.clear();
    answers.clear();
  }
};

thread_local start_memo memo;

}  // namespace

projection_start_memo_scope::projection_start_memo_scope() { ++memo.depth; }

projection_start_memo_scope::~projection_start_memo_scope() {
  if (--memo.depth == 0) memo.clear();
}

int set_projection_start_memo(int on) {
  const int was = memo.enabled;
  memo.enabled = on ? 1 : 0;
  return was;
}

int psurface_projection_start(const double point[3], gco::psurface* s, double* u, double* v,
                              double* dist) {
  // Without a cache the search builds it first; that first query is not kept.
  if (memo.depth == 0 || !memo.enabled || !s || !point || !s->cache)
    return psurface_projection_start_search(point, s, u, v, dist);
  // The search's own first calls, so the record's closure words are as it would leave them.
  int uc = 0, vc = 0, ucode = 0, vcode = 0;
  double box[4];
  psurface_closed(s, &uc, &vc, box);
  psurface_degenerate_ends(s, &ucode, &vcode, box);
  query q{};
  try {
    q.image = memo.image_of(s).id;
  } catch (const std::bad_alloc&) {
    memo.clear();
    return psurface_projection_start_search(point, s, u, v, dist);
  }
  q.x = bits(point[0]);
  q.y = bits(point[1]);
  q.z = bits(point[2]);
  q.units = bits(run_options.units_factor);
  for (int k = 0; k < 4; ++k) q.box[k] = bits(box[k]);
  q.closure[0] = uc;
  q.closure[1] = vc;
  q.closure[2] = ucode;
  q.closure[3] = vcode;
  const auto it = memo.answers.find(q);
  if (it != memo.answers.end()) {
    const answer& a = it->second;
    if (a.rc == 0) {
      *u = a.u;
      *v = a.v;
      *dist = a.dist;
    }
    return a.rc;
  }
  answer a{};
  a.rc = psurface_projection_start_search(point, s, u, v, dist);
  if (a.rc == 0) {
    a.u = *u;
    a.v = *v;
    a.dist = *dist;
  }
  try {
    if (memo.answers.size() >= kMaxAnswers) memo.answers.clear();
    memo.answers.emplace(q, a);
  } catch (const std::bad_alloc&) {
    memo.clear();
  }
  return a.rc;
}
