#include "geometry/surfaces/projection_start_memo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "framework/options.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/psurface_words.h"
#include "geometry/surfaces/surface_range.h"

namespace {

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// A record as it was when first met, with its cache.
struct surface_image {
  const gco::psurface* s = nullptr;
  const gco::psurface_iso_cache* cache = nullptr;
  std::vector<double> words;
  std::uint64_t id = 0;
  // The set-up scope (psurface_setup_generation) in which the words were last found as
  // kept: the records stay as they are during one.
  unsigned long long checked_in = 0;

  bool matches(const gco::psurface* now) const {
    return now == s && now->cache == cache && psurface_words_unchanged(now, words);
  }
  // False when the record cannot be read: its answers are not kept.
  bool take(const gco::psurface* now, std::uint64_t new_id) {
    s = now;
    cache = now->cache;
    words.clear();
    id = new_id;
    return psurface_record_words(now, &words);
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

  // The id of s's image as it is now (a kept one that still matches, else a fresh one); 0
  // when the record cannot be read.
  std::uint64_t image_of(const gco::psurface* s) {
    const unsigned long long g = psurface_setup_generation();
    for (surface_image& im : images)
      if (im.s == s) {
        if (g != 0 && im.checked_in == g && s->cache == im.cache) return im.id;
        if (!im.matches(s)) {
          im.checked_in = 0;
          if (!im.take(s, next_id++)) return 0;
        }
        im.checked_in = g;
        return im.id;
      }
    images.emplace_back();
    if (!images.back().take(s, next_id++)) return 0;
    images.back().checked_in = g;
    return images.back().id;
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
    q.image = memo.image_of(s);
  } catch (const std::bad_alloc&) {
    memo.clear();
    return psurface_projection_start_search(point, s, u, v, dist);
  }
  if (q.image == 0) return psurface_projection_start_search(point, s, u, v, dist);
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
