// Record utilities shared across the suite.
#include "gco/record_utils.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

int add_detail_member(gco_block* block, int detail_id, int member_id) {
  gco_slot* s = gco_slot_at(block, detail_id);
  if (!s || !s->header || !s->record ||
      (s->header->type != GCO_DETAIL && s->header->type != GCO_GROUP))
    return -1;
  gco_slot* m = gco_slot_at(block, member_id);
  if (!m) {
    progress_error("Error - add_detail_member - member gco id %d outside the block\n", member_id);
    return -1;
  }
  auto* d = static_cast<gco::detail*>(s->record);
  const int n = d->ent_ids ? d->num_ents : 0;
  for (int i = 0; i < n; ++i)
    if (d->ent_ids[i] == member_id) return 0;
  // The member array holds exactly num_ents entries (what create and copy make), so the
  // list is always full here; NUM_ALLOC, when larger, only says how much room to take.
  int32_t alloc = 0;
  get_num_alloc_attr(block, detail_id, &alloc);
  const bool had_room = alloc > n;
  const int room = had_room ? alloc : n + 50;
  int32_t* fresh = new (std::nothrow) int32_t[(size_t)room];
  if (!fresh) return -1;
  for (int i = 0; i < n; ++i) fresh[i] = d->ent_ids[i];
  fresh[n] = member_id;
  if (!had_room && set_num_alloc_attr(block, detail_id, room) != 0) {
    delete[] fresh;
    return -1;
  }
  delete[] d->ent_ids;
  d->ent_ids = fresh;
  d->num_ents = n + 1;
  if (m->header) m->header->subordinate = 'g';
  return 0;
}

int set_dim_extents_attr(gco_block* block, int gco_id, const double values[8]) {
  constexpr int32_t kCode = 444445;
  int index = -1;
  if (find_attr_by_code(block, gco_id, kCode, &index) == 0) {
    const attributes* l = slot_attributes(block, gco_id);
    if (l && l->items[index].kind == 'd')
      return set_attribute_doubles(block, gco_id, index, 8, values);
  }
  if (add_double_arr_attribute_k_u(block, gco_id, kCode, "QV_ATTR_DIM_EXTENTS", 8, values, 'k') != 0) {
    progress_error("Error: in malloc/realloc for QV_ATTR_DIM_EXTENTS attr\n");
    return -1;
  }
  return 0;
}

int points_equal_tol(const double a[3], const double b[3], double tol) {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(a[k] - b[k]) > tol) return -1;
  return 0;
}

double vector_angle_2d(const double dir[2]) {
  const double x = dir[0], y = dir[1];
  if (y <= 0) return std::acos(x < -1 ? -1 : (x > 1 ? 1 : x));
  const double yy = y > 1 ? 1 : y;
  return x >= 0 ? std::asin(-yy) : std::asin(yy);
}

int rotate_point_mat3(const double m[9], double* point) {
  if (!point) return -1;
  vec_mult_mat3(point, m);
  return 0;
}

int gdt_symbol_char(int code) {
  static const int kTable[][2] = {
      {5001, 157}, {5002, 163}, {5003, 153}, {5004, 161}, {5005, 154}, {5006, 152},
      {5007, 159}, {5008, 158}, {5009, 160}, {5010, 155}, {5011, 156}, {5012, 151},
      {5013, 162}, {5014, 164}, {5020, 131}, {5021, 145}, {5022, 82},  {5023, 146},
      {5101, 167}, {5102, 168}, {5103, 169}};
  for (const auto& e : kTable)
    if (e[0] == code) return e[1];
  return 32;
}

void copy_bytes(size_t length, const unsigned char* src, size_t src_offset, unsigned char* dst,
                size_t dst_offset) {
  for (size_t i = 0; i < length; ++i) dst[dst_offset + i] = src[src_offset + i];
}

std::string current_time_text() {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", (int)std::time(nullptr));
  return buffer;
}

void append_body_record(int form, const char* name, int tag, const int more[6]) {
  FILE* f = progress_log.audit_file;
  if (!f || !more) return;
  const std::string spaces(255, ' ');
  const char* n = name ? name : "";
  if (form)
    std::fprintf(f, "%s,%d,%d,%d,%d,%d,%d,%d,0,1,NA,NA,NA%s\n", n, tag, more[0], more[1], more[2],
                 more[3], more[4], more[5], spaces.c_str());
  else
    std::fprintf(f, "#BODY_RECORD %s,%d,%d,%d,%d,%d,%d,%d#%s\n", n, tag, more[0], more[1],
                 more[2], more[3], more[4], more[5], spaces.c_str());
}

int get_body_facet_association(gco_block* block, int gco_id, int* tag) {
  int index = -1;
  const attributes* l = slot_attributes(block, gco_id);
  if (l && find_attr_by_code(block, gco_id, 20110804, &index) == 0) {
    const attribute& a = l->items[index];
    if (a.count >= 1 && a.values && a.kind == 'i') {
      if (tag) *tag = a.values[0].i;
      return 1;
    }
  }
  if (tag) *tag = -1;
  return 0;
}

namespace {

const char* body_word(int type) {
  if (type == GCO_BSOLID || type == GCO_OSOLID) return "BREPSOL";
  if (type == GCO_FSOL) return "FCETSOL";
  if (type == GCO_FSOL2) return "FCETSOL2";
  return nullptr;
}

}  // namespace

int put_body_facet_association_attr(gco_block* block, int gco_id, int given_type, int tag) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s) return -1;
  int own = given_type;
  if (s->header) {
    own = s->header->type;
  } else {
    progress_debug("INFO : calling 'put_body_facet_association_attr', but no header\n");
  }
  const char* own_word = body_word(own);
  if (!own_word) {
    progress_error("ERROR: invalid type (%d) for 'put_body_facet_association_attr'\n", own);
    return -1;
  }
  if (!body_word(given_type)) {
    progress_error("ERROR: invalid input ent_type (%d) for 'put_body_facet_association_attr'\n",
                   given_type);
    progress_error("     : ent_type should be BREPSOL or FCETSOL or FCETSOL2\n");
    return -1;
  }
  const bool brep = own == GCO_BSOLID || own == GCO_OSOLID;
  const char* assoc = brep ? (given_type == GCO_FSOL2 ? "FCETSOL2" : "FCETSOL") : "BREPSOL";
  int existing = -1;
  if (get_body_facet_association(block, gco_id, &existing) == 1) {
    if (existing == tag) {
      progress_info("INFO : QV_BODY_FACET_ASSOCIATION already exists\n");
      return 1;
    }
    progress_error("ERROR: QV_BODY_FACET_ASSOCIATION already exists (%d), but is different (%d)\n",
                   existing, tag);
  }
  progress_debug("INFO : Adding attr (QV_BODY_FACET_ASSOCIATION) ent type %s (tag %d) to gco entity type %s (gco id %d)\n",
                 assoc, tag, own_word, gco_id);
  if (add_int_attribute_k_u(block, gco_id, 20110804, "QV_BODY_FACET_ASSOCIATION", tag, 'k') != 0) {
    progress_error("Error: in malloc/realloc for QV_BODY_FACET_ASSOCIATION attr\n");
    return -1;
  }
  return 0;
}

namespace {

double clamp1(double v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }

struct angle_pairs {
  double x[2], y[2], z[2];
};

// Candidate pairs for the three angles of m (rows m[0..2], m[3..5], m[6..8]).
angle_pairs rot_candidates(const double* m) {
  const double pi = 4 * std::atan(1.0);
  auto M = [&](int r, int c) { return m[3 * r + c]; };
  angle_pairs a{};
  const double m02 = clamp1(M(0, 2));
  a.y[0] = std::asin(-m02);
  a.y[1] = -m02 >= 0 ? pi - a.y[0] : -pi - a.y[0];
  const double g = std::fabs(std::fabs(M(0, 2)) - 1);
  if (std::fabs(M(0, 2)) == 1.0 || (g < 1e-4 && M(1, 2) == 0.0)) {
    a.x[0] = a.x[1] = 0;
    const double m10 = clamp1(M(1, 0));
    if (M(0, 2) < 0) {
      a.z[0] = -std::asin(m10);
      a.z[1] = m10 >= 0 ? -(pi + a.z[0]) : pi - a.z[0];
    } else {
      a.z[0] = std::asin(-m10);
      a.z[1] = -m10 < 0 ? -(pi + a.z[0]) : pi - a.z[0];
    }
  } else if (g < 1e-4) {
    if (M(2, 2) == 0.0) {
      a.x[0] = pi / 2;
      a.x[1] = -pi / 2;
      a.z[0] = std::asin(clamp1(M(2, 0)));
      a.z[1] = M(2, 0) >= 0 ? pi - a.z[0] : -(pi + a.z[0]);
    } else if (M(0, 0) != 0.0 && M(0, 1) == 0.0) {
      a.z[0] = 0;
      a.z[1] = pi;
      a.x[0] = std::acos(clamp1(M(1, 1)));
      a.x[1] = -a.x[0];
    } else if (M(0, 0) == 0.0 && M(0, 1) != 0.0) {
      a.z[0] = pi / 2;
      a.z[1] = -pi / 2;
      a.x[0] = std::asin(clamp1(M(2, 0)));
      a.x[1] = M(2, 0) >= 0 ? pi - a.x[0] : -(pi + a.x[0]);
    } else {
      const double k = -(M(1, 1) * M(2, 1) + M(1, 0) * M(2, 0));
      a.x[0] = std::fabs(M(1, 2)) > std::fabs(M(2, 2))
                   ? std::atan2(1 - M(1, 0) * M(1, 0) - M(1, 1) * M(1, 1), k)
                   : std::atan2(k, 1 - M(2, 0) * M(2, 0) - M(2, 1) * M(2, 1));
      a.x[1] = a.x[0] <= 0 ? a.x[0] + pi : a.x[0] - pi;
      if (std::fabs(M(0, 0)) < 1e-12) {
        a.z[0] = pi / 2;
        a.z[1] = -pi / 2;
      } else {
        const double q = -(M(1, 0) * M(1, 1) + M(2, 0) * M(2, 1));
        a.z[0] = std::fabs(M(0, 1)) > std::fabs(M(0, 0))
                     ? std::atan2(1 - M(1, 1) * M(1, 1) - M(2, 1) * M(2, 1), q)
                     : std::atan2(q, 1 - M(1, 0) * M(1, 0) - M(2, 0) * M(2, 0));
        a.z[1] = a.z[0] <= 0 ? a.z[0] + pi : a.z[0] - pi;
      }
    }
  } else {
    const double c = std::cos(a.y[0]);
    a.z[0] = std::acos(clamp1(M(0, 0) / c));
    const double sx = M(1, 2) / c;
    a.x[0] = std::asin(clamp1(sx));
    a.z[1] = -a.z[0];
    a.x[1] = sx >= 0 ? pi - a.x[0] : -(pi + a.x[0]);
  }
  return a;
}

// Tries every triple, z innermost; true on the first that rebuilds m.
bool try_triples(const double* m, const angle_pairs& a, double angles[3]) {
  for (double x : a.x)
    for (double y : a.y)
      for (double z : a.z) {
        angles[0] = x;
        angles[1] = y;
        angles[2] = z;
        double r[9];
        euler_angles_to_matrix(angles, r);
        if (mat3_equal(r, m)) return true;
      }
  return false;
}

}  // namespace

int matrix_to_rot_angles(const double m_in[9], double angles[3]) {
  double m[9];
  for (int k = 0; k < 9; ++k) m[k] = m_in[k];
  angle_pairs a = rot_candidates(m);
  if (try_triples(m, a, angles)) return 0;
  double* r0 = m;
  double* r1 = m + 3;
  double* r2 = m + 6;
  if (vec_normalize(r0) != 0) return -1;
  double t[3];
  if (std::fabs(m[5]) > std::fabs(m[8])) {
    if (vec_unit_cross(r0, r1, t, 1e-6) != 0) return -1;
    for (int k = 0; k < 3; ++k) r2[k] = t[k];
    if (vec_unit_cross(r2, r0, t, 1e-6) != 0) return -1;
    for (int k = 0; k < 3; ++k) r1[k] = t[k];
  } else {
    if (vec_unit_cross(r2, r0, t, 1e-6) != 0) return -1;
    for (int k = 0; k < 3; ++k) r1[k] = t[k];
    if (vec_unit_cross(r0, r1, t, 1e-6) != 0) return -1;
    for (int k = 0; k < 3; ++k) r2[k] = t[k];
  }
  a = rot_candidates(m);
  if (try_triples(m, a, angles)) return 0;
  if (std::fabs(std::fabs(m[2]) - 1) >= 1e-5) return -1;
  double r[9];
  euler_angles_to_matrix(angles, r);
  double sum = 0;
  for (int k = 0; k < 3; ++k) sum += std::fabs(r[3 + k] * m[3 + k]);
  double ang = std::acos(clamp1(sum));
  if (ang < 0.2) {
    a.z[0] = a.z[1] + ang;
    a.z[1] = a.z[1] - ang;
    if (try_triples(m, a, angles)) return 0;
    sum = 0;
    for (int k = 0; k < 3; ++k) sum += r[3 + k] * m[3 + k];
    ang = std::acos(clamp1(sum));
    a.z[0] = a.z[1] + ang;
    a.z[1] = a.z[1] - ang;
    if (try_triples(m, a, angles)) return 0;
  }
  return -1;
}

int match_points_and_normals(const double* points, const double* normals, int count, double tol,
                             double ntol, int* map) {
  if (!points || !map || count < 0) return -1;
  for (int i = 0; i < count; ++i) map[i] = i;
  if (count == 0) return 0;
  constexpr int kCells = 100;
  double lo[3], size[3];
  for (int k = 0; k < 3; ++k) {
    double mn = points[k], mx = points[k];
    for (int i = 1; i < count; ++i) {
      mn = std::min(mn, points[3 * i + k]);
      mx = std::max(mx, points[3 * i + k]);
    }
    lo[k] = mn - 1.5 * tol;
    size[k] = (mx - mn + 3 * tol) / kCells;
    if (!(size[k] > 0)) size[k] = 1.0;  // a flat box with no tolerance: one layer of cells
  }
  int* head = new (std::nothrow) int[(size_t)kCells * kCells * kCells];
  if (!head) {
    progress_info("match_points_and_normals: Memory allocation error\n");
    return -1;
  }
  for (int i = 0; i < kCells * kCells * kCells; ++i) head[i] = -1;
  std::vector<int> next((size_t)count, -1), cell_of((size_t)count), order;
  std::vector<char> gone((size_t)count, 0);
  auto index_of = [&](const double* p, int k) {
    int c = (int)std::floor((p[k] - lo[k]) / size[k]);
    return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
  };
  for (int i = 0; i < count; ++i) {
    const double* p = points + 3 * i;
    const int key = index_of(p, 0) * 10000 + index_of(p, 1) * 100 + index_of(p, 2);
    if (head[key] < 0) order.push_back(key);
    next[(size_t)i] = head[key];
    head[key] = i;
    cell_of[(size_t)i] = key;
  }
  auto matches = [&](int a, int b) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(points[3 * a + k] - points[3 * b + k]) > tol) return false;
    if (normals && ntol >= 0)
      for (int k = 0; k < 3; ++k)
        if (std::fabs(normals[3 * a + k] - normals[3 * b + k]) > ntol) return false;
    return true;
  };
  auto take = [&](int p, int from) {
    for (int q = from; q >= 0; q = next[(size_t)q])
      if (q != p && !gone[(size_t)q] && matches(p, q)) {
        map[q] = p;
        gone[(size_t)q] = 1;
      }
  };
  for (int key : order) {
    for (int p = head[key]; p >= 0; p = next[(size_t)p]) {
      if (gone[(size_t)p]) continue;
      take(p, next[(size_t)p]);
      const int idx[3] = {key / 10000, key / 100 % 100, key % 100};
      bool down[3];
      for (int k = 0; k < 3; ++k)
        down[k] = idx[k] > 0 && points[3 * p + k] - (lo[k] + idx[k] * size[k]) <= tol;
      for (int mask = 1; mask < 8; ++mask) {
        bool ok = true;
        int n[3];
        for (int k = 0; k < 3; ++k) {
          const bool step = mask & (1 << k);
          ok = ok && (!step || down[k]);
          n[k] = idx[k] - (step ? 1 : 0);
        }
        if (ok) take(p, head[n[0] * 10000 + n[1] * 100 + n[2]]);
      }
    }
  }
  delete[] head;
  for (int i = 0; i < count; ++i) {
    int r = map[i];
    for (int guard = 0; map[r] != r && guard < count; ++guard) r = map[r];
    map[i] = r;
  }
  return 0;
}
