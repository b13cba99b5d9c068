#include "geometry/surfaces/projection_start_memo.h"

#include <algorithm>
#include <cmath>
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

// A record of the projection memo: its pointer and values (its iso-curve cache does not
// change a projection's answer), told unchanged once per set-up scope.
struct record_image {
  const gco::psurface* s = nullptr;
  std::vector<double> words;
  std::uint64_t id = 0;
  unsigned long long checked_in = 0;
};

struct projection_key {
  std::uint64_t image, x, y, z;
  int flags;  // start_given + 2 closure
  bool operator==(const projection_key& o) const {
    return image == o.image && x == o.x && y == o.y && z == o.z && flags == o.flags;
  }
  std::uint64_t hash() const {
    std::uint64_t h = image * 0x9E3779B97F4A7C15ull;
    for (std::uint64_t v : {x, y, z, (std::uint64_t)flags}) {
      h ^= v;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 33;
    }
    return h;
  }
};

struct projection_answer {
  projection_key key;
  double tol;
  double reach;  // first-order distance on the surface from the start to the foot
  double result[9];
  double uv[2];
};

// The answers in the order they were kept, with an open-addressed table of their indices.
// The second making asks in the first's order, so the entry after the last one found is
// tried before the table.
struct projection_memo {
  std::uint64_t next_id = 1;
  std::vector<record_image> images;
  std::vector<projection_answer> answers;
  std::vector<std::uint64_t> table;  // tag and index + 1, 0 empty; a power of two long
  // One bit per hash value's low bits, set for every key kept: a clear bit tells a key that
  // is not kept without the table (the first making asks only such keys).
  std::vector<std::uint64_t> seen;
  static constexpr int kSeenBits = 15;
  std::size_t cursor = 0;
  // The last query looked up and what was found (-1: nothing), for the keep that follows.
  projection_key asked{};
  long asked_index = -1;
  bool asked_valid = false;

  // The id of s as it is now; 0 when not kept (no set-up scope open, or unreadable).
  std::uint64_t image_of(const gco::psurface* s) {
    const unsigned long long g = psurface_setup_generation();
    if (g == 0) return 0;
    for (record_image& im : images)
      if (im.s == s) {
        if (im.checked_in == g) return im.id;
        if (!psurface_words_unchanged(s, im.words)) {
          im.words.clear();
          if (!psurface_record_words(s, &im.words)) {
            im.checked_in = 0;
            im.s = nullptr;
            return 0;
          }
          im.id = next_id++;
        }
        im.checked_in = g;
        return im.id;
      }
    record_image im;
    im.s = s;
    if (!psurface_record_words(s, &im.words)) return 0;
    im.id = next_id++;
    im.checked_in = g;
    images.push_back(std::move(im));
    return images.back().id;
  }
  // The index of k's answer, or -1. A slot holds the hash's high half above the index + 1,
  // so that most probes end without reading an answer.
  long find(const projection_key& k) {
    if (cursor < answers.size() && answers[cursor].key == k) return (long)cursor++;
    if (table.empty()) return -1;
    const std::uint64_t h = k.hash();
    const std::uint64_t bit = h & ((1u << kSeenBits) - 1);
    if (!(seen[bit >> 6] >> (bit & 63) & 1)) return -1;
    const std::uint64_t tag = h >> 32 << 32;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const std::uint64_t e = table[i];
      if (e == 0) return -1;
      const std::uint32_t index = (std::uint32_t)e;
      if ((e & ~0xFFFFFFFFull) == tag && answers[index - 1].key == k) {
        cursor = index;
        return (long)(index - 1);
      }
    }
  }
  void place(std::uint32_t index) {
    const std::uint64_t h = answers[index].key.hash();
    const std::size_t mask = table.size() - 1;
    std::size_t i = h & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = (h >> 32 << 32) | (std::uint64_t)(index + 1);
  }
  void add(const projection_answer& a) {
    if (2 * (answers.size() + 1) > table.size()) {
      table.assign(std::max<std::size_t>(1024, 2 * table.size()), 0);
      for (std::uint32_t i = 0; i < answers.size(); ++i) place(i);
    }
    if (seen.empty()) seen.assign((std::size_t)1 << (kSeenBits - 6), 0);
    answers.push_back(a);
    place((std::uint32_t)(answers.size() - 1));
    const std::uint64_t bit = a.key.hash() & ((1u << kSeenBits) - 1);
    seen[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
  void clear() {
    images.clear();
    answers.clear();
    table.clear();
    seen.clear();
    cursor = 0;
    asked_valid = false;
  }
};

thread_local projection_memo projections;
int answers_enabled = 1;

// |dS/du du + dS/dv dv| with the derivatives of a foot (result + 3, result + 6).
double first_order_reach(const double* result, const double* from, const double* to) {
  const double du = from[0] - to[0], dv = from[1] - to[1];
  double r2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double x = result[3 + k] * du + result[6 + k] * dv;
    r2 += x * x;
  }
  return std::sqrt(r2);
}

bool projection_key_of(const double point[3], const gco::psurface* s, int start_given,
                       int closure, projection_key* k) {
  if (memo.depth == 0 || !answers_enabled || !s || !point) return false;
  try {
    k->image = projections.image_of(s);
  } catch (const std::bad_alloc&) {
    projections.clear();
    return false;
  }
  if (k->image == 0) return false;
  k->x = bits(point[0]);
  k->y = bits(point[1]);
  k->z = bits(point[2]);
  k->flags = (start_given == 1 ? 1 : 0) + 2 * (closure == 1 ? 1 : 0);
  return true;
}

}  // namespace

projection_start_memo_scope::projection_start_memo_scope() { ++memo.depth; }

projection_start_memo_scope::~projection_start_memo_scope() {
  if (--memo.depth == 0) {
    memo.clear();
    projections.clear();
  }
}

int set_projection_answer_memo(int on) {
  const int was = answers_enabled;
  answers_enabled = on ? 1 : 0;
  return was;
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

int projection_memo_find(const double point[3], const gco::psurface* s, double tol,
                         int start_given, int closure, double result[9], double uv[2]) {
  projection_key k{};
  if (!projection_key_of(point, s, start_given, closure, &k)) return -1;
  const long i = projections.find(k);
  projections.asked = k;
  projections.asked_index = i;
  projections.asked_valid = true;
  if (i < 0) return -1;
  const projection_answer& a = projections.answers[(std::size_t)i];
  if (!(a.tol <= tol)) return -1;
  if (start_given == 1 && !(first_order_reach(a.result, uv, a.uv) <= a.reach + tol)) return -1;
  std::copy(a.result, a.result + 9, result);
  uv[0] = a.uv[0];
  uv[1] = a.uv[1];
  return 0;
}

void projection_memo_keep(const double point[3], const gco::psurface* s, double tol,
                          int start_given, int closure, const double start[2],
                          const double result[9], const double uv[2]) {
  projection_answer a;
  if (!projection_key_of(point, s, start_given, closure, &a.key)) return;
  a.tol = tol;
  a.reach = start_given == 1 ? first_order_reach(result, start, uv) : 0.0;
  std::copy(result, result + 9, a.result);
  a.uv[0] = uv[0];
  a.uv[1] = uv[1];
  try {
    if (projections.answers.size() >= kMaxAnswers) {
      const std::vector<record_image> images = std::move(projections.images);
      projections.clear();
      projections.images = images;
    }
    long i;
    if (projections.asked_valid && projections.asked == a.key) {
      i = projections.asked_index;
    } else {
      const std::size_t was = projections.cursor;
      i = projections.find(a.key);
      projections.cursor = was;
    }
    projections.asked_valid = false;
    // A query asked again whose answer did not serve keeps the finer one.
    if (i >= 0) {
      if (tol < projections.answers[(std::size_t)i].tol) projections.answers[(std::size_t)i] = a;
      return;
    }
    projections.add(a);
  } catch (const std::bad_alloc&) {
    projections.clear();
  }
}
