/*
 * Manages strings, polylines whose sections each own a point array, and offsets them sideways. New
 * sections enter through append_section, which either adds a whole section or leaves the string
 * untouched. create_string and modify_string both build on it, and copy_string uses those two to
 * rebuild a string section by section. offset_string_width works on such a copy and swaps it in at
 * the end. Since modify_string returns the same pointer on success and failure, callers detect a
 * failed append by the section count.
 */
#include "gco/records/string.h"

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <new>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {
// Section and point counts are stored as int16_t, so anything larger has to be refused before the
// casts in append_section.
constexpr int kMaxCount = INT16_MAX;

gco::string* new_string(const char* routine) {
  gco::string* s = new (std::nothrow) gco::string();
  if (!s) print_gco_error(GCO_ERR_ALLOC, routine);
  return s;
}

// Appends one section of n points. 0, else the GCO error code (already printed); the
// string is unchanged on failure.
int append_section(gco::string* s, int n, const double* points, const char* routine,
                   int count_error) {
  if (n > 0 && !points) {
    print_gco_error(GCO_ERR_NULL, routine);
    return GCO_ERR_NULL;
  }
  // A null array or a count below 1 is treated as no sections, so the copy loop below never reads
  // through a null pointer.
  int have = s->nsections > 0 && s->sections ? s->nsections : 0;
  if (n < 0 || n > kMaxCount || have + 1 > kMaxCount) {
    print_gco_error(count_error, routine);
    return count_error;
  }
  double* copy = nullptr;
  if (n > 0) {
    copy = new (std::nothrow) double[(size_t)n * 3];
    if (!copy) {
      print_gco_error(GCO_ERR_ALLOC, routine);
      return GCO_ERR_ALLOC;
    }
    for (int i = 0; i < 3 * n; ++i) copy[i] = points[i];
  }
  // Both allocations finish before the string is changed; if this one fails, only the new point
  // copy has to be undone.
  gco::string_section* grown = new (std::nothrow) gco::string_section[(size_t)have + 1];
  if (!grown) {
    delete[] copy;
    print_gco_error(GCO_ERR_ALLOC, routine);
    return GCO_ERR_ALLOC;
  }
  // Copies the structs with their point pointers, so ownership of the points moves to the new
  // array. The delete[] below therefore frees just the old array, not the points.
  for (int i = 0; i < have; ++i) grown[i] = s->sections[i];
  grown[have].npoints = (int16_t)n;
  grown[have].points = copy;
  delete[] s->sections;
  s->sections = grown;
  s->nsections = (int16_t)(have + 1);
  return 0;
}

void release(gco::string* s) {
  if (s->sections)
    for (int i = 0; i < s->nsections; ++i) delete[] s->sections[i].points;
  delete[] s->sections;
  delete s;
}
}  // namespace

gco::string* create_string(const gco::string_item* items, int count) {
  if (!items || count <= 0) return new_string("create_string");
  // A first item of 0 or -1 decides the result alone and the items after it are not read. Further
  // down the list those modes count as unknown.
  if (items[0].mode == 0) return new_string("create_string");
  gco::string* s = new_string("create_string");
  if (!s) return nullptr;
  if (items[0].mode == -1) {
    const double pts[6] = {0, 0, 0, 1, 1, 1};
    if (append_section(s, 2, pts, "create_string", GCO_ERR_CREATE) == GCO_ERR_ALLOC) {
      release(s);
      return nullptr;
    }
    return s;
  }
  for (int k = 0; k < count; ++k) {
    const gco::string_item& it = items[k];
    int n;
    switch (it.mode) {
      case 300:
      case 301:
        n = it.npoints;
        break;
      // These modes ignore it.npoints and read six doubles from it.points.
      case 302:
      case 303:
        n = 2;
        break;
      case 304:
        return s;
      default:
        // An unknown word is skipped and the next one read as a mode.
        print_gco_error(GCO_ERR_CREATE, "create_string");
        continue;
    }
    // Only an allocation failure abandons the string. With other errors the section is left out
    // and the loop goes on, so the result can hold fewer sections than the list has items.
    if (append_section(s, n, it.points, "create_string", GCO_ERR_CREATE) == GCO_ERR_ALLOC) {
      release(s);
      return nullptr;
    }
  }
  return s;
}

gco::string* create_string(std::initializer_list<gco::string_item> items) {
  return create_string(items.begin(), (int)items.size());
}

gco::string* modify_string(gco::string** s, int op, int npoints, const double* points) {
  if (!s) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_string");
    return nullptr;
  }
  if (op != 1) {
    print_gco_error(GCO_ERR_MODIFY, "modify_string");
    return *s;
  }
  if (!*s) return nullptr;
  // The result is not passed on; a caller that needs it compares nsections before and after.
  append_section(*s, npoints, points, "modify_string", GCO_ERR_MODIFY);
  return *s;
}

gco::string* modify_string(gco::string** s, int op, gco::string** other) {
  if (!s) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_string");
    return nullptr;
  }
  if (op != 61) {
    print_gco_error(GCO_ERR_MODIFY, "modify_string");
    return *s;
  }
  if (!other || !*other) return *s;
  // The copy is taken before the old record is freed, so s and other may be the same address.
  gco::string* copy = copy_string(other);
  if (!copy) return *s;  // the old record stays
  if (*s) free_string(s);
  *s = copy;
  return *s;
}

gco::string* copy_string(gco::string** src) {
  if (check_gco_pointer(GCO_STRING, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_string");
    return nullptr;
  }
  const gco::string* s = *src;
  if (s->nsections < 0) return nullptr;
  if (s->nsections == 0 || !s->sections) return create_string({{0, 0, nullptr}});
  gco::string* c = create_string(
      {{301, s->sections[0].npoints, s->sections[0].points}, {304, 0, nullptr}});
  // A first section that append_section refused leaves nsections at 0, which is caught here.
  if (!c || c->nsections != 1) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_string");
    if (c) free_string(&c);
    return nullptr;
  }
  for (int i = 1; i < s->nsections; ++i) {
    modify_string(&c, 1, s->sections[i].npoints, s->sections[i].points);
    // After section i the copy must hold i + 1 sections: with i = 1 the count has to be 2. A lower
    // count means the append failed, and the partial copy is dropped.
    if (!c || c->nsections != i + 1) {
      print_gco_error(GCO_ERR_BAD_TYPE, "copy_string");
      if (c) free_string(&c);
      return nullptr;
    }
  }
  return c;
}

int free_string(gco::string** s) {
  if (check_gco_pointer(GCO_STRING, s) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_string");
    return -1;
  }
  release(*s);
  *s = nullptr;
  return 0;
}

void dump_gco_string(const gco::string* s) {
  if (!s) return;
  progress_info("----------- GCO STRING OBJECT STRUCTURE -----------\n");
  progress_info("number of sections %d\n", s->nsections);
  for (int i = 0; s->sections && i < s->nsections; ++i) {
    const gco::string_section& sec = s->sections[i];
    // Single-section strings get no heading; section and point numbers are printed from 1.
    if (s->nsections > 1) progress_info("Segment %d\n", i + 1);
    for (int j = 0; sec.points && j < sec.npoints; ++j)
      progress_info("      %d   %.8f %.8f %.8f\n", j + 1, sec.points[3 * j],
                    sec.points[3 * j + 1], sec.points[3 * j + 2]);
    progress_info(" \n");
  }
  progress_info("---------------------- END ---------------------------\n");
}

namespace {
// rot(d) = (-dy, dx, dz) of the segment a -> b, negated when asked, made unit.
void side_normal(const double* a, const double* b, bool negate, double* n) {
  double d[3];
  vec_sub(b, a, d);
  n[0] = -d[1];
  n[1] = d[0];
  n[2] = d[2];
  if (negate) {
    n[0] = -n[0];
    n[1] = -n[1];
    n[2] = -n[2];
  }
  unitise_vector(n);
}
}  // namespace

int offset_string_width(gco::string** s, double width, char side) {
  if (!s || !*s) return -1;
  if (width <= 0.0 || side == 'c') return 0;
  gco::string* work = copy_string(s);
  if (!work) return -1;
  const gco::string* src = *s;
  for (int i = 0; src->sections && i < src->nsections; ++i) {
    const gco::string_section& sec = src->sections[i];
    // A section of fewer than two points has no direction to offset along.
    if (sec.npoints < 2 || !sec.points) continue;
    double* out = work->sections[i].points;
    // Points are read from the source and written to the copy, because each normal needs its
    // neighbours at their unmoved positions.
    for (int j = 0; j < sec.npoints; ++j) {
      const double* p = &sec.points[3 * j];
      double n[3];
      if (j == 0) {
        side_normal(p, p + 3, side == 'l', n);
      } else if (j == sec.npoints - 1) {
        // The last point has no successor, so the segment is taken backwards. That already flips
        // the normal, hence the test for 'r' instead of 'l'.
        side_normal(p, p - 3, side == 'r', n);
      } else {
        double m[3], k[3];
        side_normal(p - 3, p, side == 'l', m);
        side_normal(p, p + 3, side == 'l', k);
        vec_add(m, k, n);
        // Dividing the sum by this stretches the bisector to 1 / cos(half the angle), which keeps
        // both adjoining segments at the full offset. For a right-angle corner with normals
        // (0,-1,0) and (1,0,0), the sum has length 1.414 and denom is 0.707 * 1.414 = 1, so n is
        // (1,-1,0). With width 2 the corner moves by exactly that.
        double denom = std::cos(vec_angle(m, k) / 2.0) * vec_norm(n);
        // At a reversal the mitre is unbounded; offset along the incoming segment instead.
        if (denom < 1e-12) {
          n[0] = m[0];
          n[1] = m[1];
          n[2] = m[2];
        } else {
          n[0] /= denom;
          n[1] /= denom;
          n[2] /= denom;
        }
      }
      for (int c = 0; c < 3; ++c) out[3 * j + c] = p[c] + n[c] * width / 2.0;
    }
  }
  // The offset copy replaces the string only now, so a failure above leaves it as it was.
  free_string(s);
  *s = work;
  return 0;
}
