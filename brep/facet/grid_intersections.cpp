#include "brep/facet/grid_intersections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/run_log.h"

namespace {

// Loop starts as the shared polyline operations read them (nonzero at a loop's first point).
// Loop start marks (1 at a negative flag) in a list kept per caller.
void loop_start_marks(const int* flags, int count, std::vector<int>* ls) {
  ls->resize((std::size_t)count);
  for (int i = 0; i < count; ++i) (*ls)[(std::size_t)i] = flags[i] < 0 ? 1 : 0;
}

// Previous and next point of each point, cyclically within its loop (a loop starts at a
// negative flag or at point 0), from one pass each way.
struct loop_links {
  std::vector<int> prev, next;
};

// The links into *l (its lists kept by the caller from call to call).
void loop_neighbours(const int* flags, int count, loop_links* l) {
  const std::size_t n = (std::size_t)std::max(count, 0);
  thread_local std::vector<int> first, end;
  first.resize(n);
  end.resize(n);
  for (int i = 0; i < count; ++i)
    first[(std::size_t)i] = i > 0 && flags[i] >= 0 ? first[(std::size_t)i - 1] : i;
  for (int i = count - 1; i >= 0; --i)
    end[(std::size_t)i] = i + 1 < count && flags[i + 1] >= 0 ? end[(std::size_t)i + 1] : i + 1;
  l->prev.resize(n);
  l->next.resize(n);
  for (int i = 0; i < count; ++i) {
    const int f = first[(std::size_t)i], e = end[(std::size_t)i];
    l->prev[(std::size_t)i] = i > f ? i - 1 : e - 1;
    l->next[(std::size_t)i] = i + 1 < e ? i + 1 : f;
  }
}

bool grid_ok(const ogl_face_data& face) {
  return face.nuvals >= 2 && face.nvvals >= 2 &&
         face.u_values.size() >= (std::size_t)face.nuvals &&
         face.v_values.size() >= (std::size_t)face.nvvals;
}

// Whether the values rise strictly and stay below 1e300 in size, so that every difference
// of two is finite: the searches below then bisect past the lines their scans would pass
// without a match (rounding keeps each difference in the order of the values). Fewer lines
// than bisect_min_lines are scanned: there the scan costs less than the bisection
// (measured over the sample parts' facetting).
int bisect_min_lines = 8;

bool bisectable(const double* vals, int n) {
  if (n < bisect_min_lines) return false;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(vals[i]) < 1e300) || (i > 0 && !(vals[i - 1] < vals[i]))) return false;
  return true;
}

// Lines that a segment's box spans: the last line below the box (from index 1; 0 when
// none) up to the first line above it (the last line when none).
void line_range(const double* vals, int n, double lo, double hi, int* first, int* last,
                bool rising) {
  if (rising && n > 1) {
    *first = (int)(std::lower_bound(vals + 1, vals + n, lo) - vals) - 1;
    const int above = (int)(std::upper_bound(vals + 1, vals + n, hi) - vals);
    *last = above < n ? above : n - 1;
    return;
  }
  *first = 0;
  for (int i = 1; i < n; ++i)
    if (vals[i] < lo) *first = i;
  *last = n - 1;
  for (int i = 1; i < n; ++i)
    if (vals[i] > hi) {
      *last = i;
      break;
    }
}

// The line within tol of x, scanning while x > vals[k] - window; -1 when none. On rising
// values the lines below x by tol or more come first (x - vals[k] falls as k rises there)
// and the scan passes them all when the window is not negative, so it starts after them.
int near_line(const double* vals, int n, double x, double tol, double window, bool rising) {
  int k = 0;
  if (rising && window >= 0.0)
    k = (int)(std::partition_point(vals, vals + n,
                                   [&](double w) { return w < x && !(x - w < tol); }) -
              vals);
  for (; k < n && x > vals[k] - window; ++k)
    if (std::fabs(x - vals[k]) < tol) return k;
  return -1;
}

// The cell (0 .. n-2) holding x: the last k with vals[k] < x.
int cell_of(const double* vals, int n, double x) {
  int k = 0;
  for (int i = 1; i < n - 1; ++i)
    if (vals[i] < x) k = i;
  return k;
}

// First diagonal within tol of (u, v) in column order. [out] *ci, *cj, *f, *vd. On rising
// u values a column whose right line is not above u has fr >= 1 and is passed, so the scan
// starts at the first column right of u; on rising v values a diagonal, which lies between
// its rows' lines up to rounding far below the margin, is passed while its upper line lies
// below v by more than twice tol.
bool near_diagonal(const ogl_face_data& face, double u, double v, double tol, int* ci,
                   int* cj, double* f, double* vd, bool rising_u, bool rising_v) {
  const double* U = face.u_values.data();
  const double* V = face.v_values.data();
  const int nu = face.nuvals, nv = face.nvvals;
  const int k0 = rising_u && nu > 1 ? (int)(std::upper_bound(U + 1, U + nu, u) - U) - 1 : 0;
  int j0 = 0;
  if (rising_v && nv > 1 && tol >= 0.0) {
    const double top = std::max(std::fabs(V[0]), std::fabs(V[nv - 1]));
    const double below = v - (2.0 * tol + 1e-12 * (top + std::fabs(v)));
    if (std::isfinite(below))
      j0 = (int)(std::partition_point(V + 1, V + nv, [&](double w) { return w < below; }) - V) - 1;
  }
  for (int k = k0; k + 1 < nu; ++k) {
    const double du = U[k + 1] - U[k];
    if (!(du > 0.0)) continue;
    const double fr = (u - U[k]) / du;
    if (!(fr > 0.0)) break;
    if (fr >= 1.0) continue;
    for (int j = j0; j + 1 < nv; ++j) {
      // On rising v values a diagonal lies on or above its lower line (fr times a rise added
      // to it rounds to no less), so once that line is above v by tol none is nearer.
      if (rising_v && V[j] - v >= tol) break;
      const double dv = V[j] + fr * (V[j + 1] - V[j]);
      if (std::fabs(dv - v) < tol) {
        *ci = k;
        *cj = j;
        *f = fr;
        *vd = dv;
        return true;
      }
    }
  }
  return false;
}

double frac(double x, double lo, double hi) { return hi != lo ? (x - lo) / (hi - lo) : 0.0; }

void unit2(const double* in, double* out) {
  const double l = std::hypot(in[0], in[1]);
  out[0] = l > 0.0 ? in[0] / l : 0.0;
  out[1] = l > 0.0 ? in[1] / l : 0.0;
}

}  // namespace

void decode_grid_num(int num, int nv, int* i, int* j, int* lntype) {
  *i = num / (3 * nv);
  *j = num / 3 - nv * *i;
  *lntype = num - 3 * (*j + nv * *i);
}

int snap_boundary_to_grid(const ogl_face_data& face, double* uv, int count, const int* flags,
                          double* su, double* sv, std::vector<grid_intersection>* records) {
  if (!grid_ok(face) || count < 0) return -1;
  const int nu = face.nuvals, nv = face.nvvals;
  const double* U = face.u_values.data();
  const double* V = face.v_values.data();
  double a = *su, b = *sv;
  thread_local std::vector<int> ls;
  loop_start_marks(flags, count, &ls);
  limit_grid_steps(uv, ls.data(), count, &a, &b);
  const double ra = *su > 0.0 ? a / *su : 1.0, rb = *sv > 0.0 ? b / *sv : 1.0;
  if (ra < 1.0 && ra < rb)
    b = *sv * ra;
  else if (rb < 1.0 && ra > rb)
    a = *su * rb;
  const double wu = a > 0.01 * *su ? 2.0 * a : 0.02 * *su;
  const double wv = b > 0.01 * *sv ? 2.0 * b : 0.02 * *sv;
  const bool ru = bisectable(U, nu), rv = bisectable(V, nv);

  for (int p = 0; p < count; ++p) {
    double& u = uv[2 * p];
    double& v = uv[2 * p + 1];
    const int ku = near_line(U, nu, u, a, wu, ru);
    const int kv = near_line(V, nv, v, b, wv, rv);
    if (ku >= 0) u = U[ku];
    if (kv >= 0) v = V[kv];
    int ci, cj;
    double f, vd;
    if (ku < 0 && kv < 0 && near_diagonal(face, u, v, b, &ci, &cj, &f, &vd, ru, rv)) v = vd;
  }

  thread_local loop_links links;
  loop_neighbours(flags, count, &links);
  for (int p = 0; p < count; ++p) {
    double& u = uv[2 * p];
    double& v = uv[2 * p + 1];
    const int i = near_line(U, nu, u, 0.01 * a, wu, ru);
    const int j = near_line(V, nv, v, 0.01 * b, wv, rv);
    grid_intersection r;
    if (i >= 0 && j >= 0) {
      r.num = -(i * nv + j) * 3;
      u = U[i];
      v = V[j];
    } else if (i >= 0) {
      const int c = cell_of(V, nv, v);
      r.num = (i * nv + c) * 3;
      r.line_frac = frac(v, V[c], V[c + 1]);
    } else if (j >= 0) {
      const int c = cell_of(U, nu, u);
      r.num = (c * nv + j) * 3 + 1;
      r.line_frac = frac(u, U[c], U[c + 1]);
    } else {
      int ci, cj;
      double f, vd;
      if (!near_diagonal(face, u, v, b, &ci, &cj, &f, &vd, ru, rv)) continue;
      v = vd;
      r.num = (ci * nv + cj) * 3 + 2;
      r.line_frac = f;
    }
    const int prev = links.prev[(std::size_t)p], next = links.next[(std::size_t)p];
    r.seg = p;
    r.u = u;
    r.v = v;
    r.to_next[0] = uv[2 * next] - u;
    r.to_next[1] = uv[2 * next + 1] - v;
    r.from_prev[0] = u - uv[2 * prev];
    r.from_prev[1] = v - uv[2 * prev + 1];
    records->push_back(r);
  }
  *su = a;
  *sv = b;
  return 0;
}

void sort_segment_crossings(grid_intersection* records, int first, int end) {
  for (int k = first; k < end; ++k) {
    int m = k;
    for (int l = k + 1; l < end; ++l)
      if (records[l].seg_frac < records[m].seg_frac) m = l;
    if (m != k) std::swap(records[k], records[m]);
  }
  for (int k = first + 1; k < end; ++k) {
    grid_intersection& p = records[k - 1];
    grid_intersection& c = records[k];
    c.from_prev[0] = c.u - p.u;
    c.from_prev[1] = c.v - p.v;
    p.to_next[0] = c.u - p.u;
    p.to_next[1] = c.v - p.v;
  }
}

int intersect_boundary_with_grid(const ogl_face_data& face, double* uv, int count,
                                 const int* flags, double su, double sv,
                                 boundary_crossings* crossings,
                                 std::vector<grid_intersection>* records, int* n_snapped) {
  if (!grid_ok(face) || count < 0 || (count > 0 && (!uv || !flags))) return -1;
  const int nu = face.nuvals, nv = face.nvvals;
  const double* U = face.u_values.data();
  const double* V = face.v_values.data();
  // Built in place: nothing fails from here on. Room for a few records a point (up to a
  // bound, the list growing past it as before) spares the list's growth on most faces.
  std::vector<grid_intersection>& recs = *records;
  recs.clear();
  recs.reserve(std::min<std::size_t>(4 * (std::size_t)count + 16, 1024));
  double a = su, b = sv;
  snap_boundary_to_grid(face, uv, count, flags, &a, &b, &recs);
  const int nsnap = (int)recs.size();
  a *= 0.95;
  b *= 0.95;

  thread_local std::vector<int> snapped_of, umark, vmark;
  snapped_of.assign((std::size_t)count, -1);
  for (int r = 0; r < nsnap; ++r) snapped_of[(std::size_t)recs[(std::size_t)r].seg] = r;
  // The nodes a record already lies on. A crossing of another pass within the snap distances
  // of such a node stays where it crosses its line: a node holds one facet point, which only
  // its first record gets, and the passes' order along the line is kept.
  thread_local std::vector<unsigned char> met;
  thread_local std::vector<std::size_t> met_at;
  met.resize((std::size_t)nu * (std::size_t)nv, 0);
  met_at.clear();
  auto meet = [&](std::size_t n) {
    if (n < met.size() && !met[n]) {
      met[n] = 1;
      met_at.push_back(n);
    }
  };
  auto taken = [&](int i, int j) { return met[(std::size_t)(i * nv + j)] != 0; };
  for (int r = 0; r < nsnap; ++r)  // snapped nodes are numbered -(i nv + j) 3
    if (recs[(std::size_t)r].num < 0) meet((std::size_t)(-recs[(std::size_t)r].num / 3));

  boundary_crossings cr;
  if (crossings != nullptr) {
    cr.count.assign((std::size_t)count, 0);
    cr.first.assign((std::size_t)count, 0);
  }
  umark.assign((std::size_t)nu, 0);
  vmark.assign((std::size_t)nv, 0);
  const bool ru = bisectable(U, nu), rv = bisectable(V, nv);

  thread_local loop_links links;
  loop_neighbours(flags, count, &links);
  for (int p = 0; p < count; ++p) {
    const int q = links.next[(std::size_t)p];
    const double us = uv[2 * p], vs = uv[2 * p + 1];
    const double ue = uv[2 * q], ve = uv[2 * q + 1];
    int A, B, C, D;
    line_range(U, nu, std::fmin(us, ue), std::fmax(us, ue), &A, &B, ru);
    line_range(V, nv, std::fmin(vs, ve), std::fmax(vs, ve), &C, &D, rv);

    // Lines through the segment's ends are met there, not crossed.
    for (int k = A; k <= B; ++k) umark[(std::size_t)k] = -1;
    for (int k = C; k <= D; ++k) vmark[(std::size_t)k] = -1;
    auto node_v_line = [&](double v) {
      for (int j = C; j <= D; ++j)
        if (std::fabs(V[j] - v) < b) return j;
      return -1;
    };
    for (int k = A; k <= B; ++k) {
      const bool at_s = std::fabs(U[k] - us) < a, at_e = std::fabs(U[k] - ue) < a;
      if (!at_s && !at_e) continue;
      int j = at_s ? node_v_line(vs) : -1;
      if (j < 0 && at_e) j = node_v_line(ve);
      umark[(std::size_t)k] = j >= 0 ? j : 0;
      if (j >= 0) vmark[(std::size_t)j] = k;
    }
    // An end snapped onto a diagonal was moved in v after the lines' snapping, so it can lie
    // near a row line it is not on; the segment still crosses that line.
    const int sp = snapped_of[(std::size_t)p], sq = snapped_of[(std::size_t)q];
    auto on_diagonal = [&](int r) { return r >= 0 && recs[(std::size_t)r].num >= 0 && recs[(std::size_t)r].num % 3 == 2; };
    const bool free_s = !on_diagonal(sp), free_e = !on_diagonal(sq);
    for (int k = C; k <= D; ++k)
      if (vmark[(std::size_t)k] < 0 &&
          ((free_s && std::fabs(V[k] - vs) < b) || (free_e && std::fabs(V[k] - ve) < b)))
        vmark[(std::size_t)k] = 0;

    const int first = (int)recs.size();
    auto add = [&](int num, double sf, double lf, double u, double v, int side) {
      grid_intersection r;
      r.num = num;
      r.seg = p;
      r.seg_frac = sf;
      r.line_frac = lf;
      r.u = u;
      r.v = v;
      r.to_next[0] = ue - u;
      r.to_next[1] = ve - v;
      r.from_prev[0] = u - us;
      r.from_prev[1] = v - vs;
      r.side = side;
      recs.push_back(r);
    };

    if (std::fabs(ue - us) > a)
      for (int k = A; k <= B; ++k) {
        if (umark[(std::size_t)k] >= 0) continue;
        const double f = (U[k] - us) / (ue - us);
        if (!(f > 0.0 && f < 1.0)) continue;
        const double v = vs + f * (ve - vs);
        const int side = ue > us ? 1 : -1;
        const int j = node_v_line(v);
        if (j >= 0 && !taken(k, j)) {
          add(-(k * nv + j) * 3, f, 0.0, U[k], V[j], side);
          meet((std::size_t)(k * nv + j));
          umark[(std::size_t)k] = j;
          vmark[(std::size_t)j] = k;
        } else {
          int c = nv - 2;
          for (int r = 0; r + 1 < nv; ++r)
            if (v < V[r + 1]) {
              c = r;
              break;
            }
          add((k * nv + c) * 3, f, frac(v, V[c], V[c + 1]), U[k], v, side);
        }
      }

    if (std::fabs(ve - vs) > b)
      for (int k = C; k <= D; ++k) {
        if (vmark[(std::size_t)k] >= 0) continue;
        const double f = (V[k] - vs) / (ve - vs);
        if (!(f > 0.0 && f < 1.0)) continue;
        const double u = us + f * (ue - us);
        const int side = ve > vs ? -1 : 1;
        int i = -1;
        for (int l = A; l <= B; ++l)
          if (std::fabs(U[l] - u) < a) {
            i = l;
            break;
          }
        if (i >= 0 && !taken(i, k)) {
          const bool along = std::fabs(us - U[i]) < a && std::fabs(ue - U[i]) < a;
          add(-(i * nv + k) * 3 - (along ? 1 : 0), f, 0.0, U[i], V[k], side);
          meet((std::size_t)(i * nv + k));
        } else {
          int c = nu - 2;
          for (int r = 0; r + 1 < nu; ++r)
            if (u < U[r + 1]) {
              c = r;
              break;
            }
          add((c * nv + k) * 3 + 1, f, frac(u, U[c], U[c + 1]), u, V[k], side);
        }
      }

    for (int i = A; i < B; ++i)
      for (int j = C; j < D; ++j) {
        const int ui = umark[(std::size_t)i], ui1 = umark[(std::size_t)i + 1];
        const int vj = vmark[(std::size_t)j], vj1 = vmark[(std::size_t)j + 1];
        if (ui == j && vj == i) continue;
        if (ui1 == j + 1 && vj1 == i + 1) continue;
        if (ui == j && ui1 == j && j != 0) continue;
        if (ui == j + 1 && ui1 == j + 1) continue;
        if (vj == i && vj1 == i && i != 0) continue;
        if (vj == i + 1 && vj1 == i + 1) continue;
        const int dnum = (i * nv + j) * 3 + 2;
        if ((sp >= 0 && recs[(std::size_t)sp].num == dnum) ||
            (sq >= 0 && recs[(std::size_t)sq].num == dnum))
          continue;
        const double s0[2] = {us, vs}, s1[2] = {ue, ve};
        const double d0[2] = {U[i], V[j]}, d1[2] = {U[i + 1], V[j + 1]};
        double ta, tb, c;
        segment_intersection_params(s0, s1, d0, d1, &ta, &tb, &c);
        if (c == 0.0 || !(ta > 0.0 && ta < 1.0 && tb > 0.0 && tb < 1.0)) continue;
        const double x = us + ta * (ue - us), y = vs + ta * (ve - vs);
        const double du = U[i + 1] - U[i], dv = V[j + 1] - V[j];
        const double L2 = du * du + dv * dv;
        const double mu = std::fabs(du * dv * b / L2), mv = du * du * b / L2;
        const bool near_s = std::fabs(x - us) < mu && std::fabs(y - vs) < mv;
        const bool near_e = std::fabs(x - ue) < mu && std::fabs(y - ve) < mv;
        if (near_s || near_e) {
          const bool close_s = std::fabs(x - us) < 0.1 * mu && std::fabs(y - vs) < 0.1 * mv;
          const bool close_e = std::fabs(x - ue) < 0.1 * mu && std::fabs(y - ve) < 0.1 * mv;
          if ((near_s && close_s) || (near_e && close_e)) continue;
          const double t = 0.001 * mv;
          auto on_cell_line = [&](double pu, double pv) {
            return std::fabs(pv - V[j]) < t || std::fabs(pv - V[j + 1]) < t ||
                   std::fabs(pu - U[i]) < t || std::fabs(pu - U[i + 1]) < t;
          };
          if (!on_cell_line(us, vs) && !on_cell_line(ue, ve)) continue;
        }
        const double cr2 = (ue - us) * dv - (ve - vs) * du;
        add(dnum, ta, tb, x, y, cr2 > 0.0 ? 1 : -1);
      }

    const int end = (int)recs.size();
    sort_segment_crossings(recs.data(), first, end);
    if (end > first) {
      if (sp >= 0) {
        grid_intersection& s = recs[(std::size_t)sp];
        s.to_next[0] = recs[(std::size_t)first].u - s.u;
        s.to_next[1] = recs[(std::size_t)first].v - s.v;
      }
      if (sq >= 0) {
        grid_intersection& s = recs[(std::size_t)sq];
        s.from_prev[0] = s.u - recs[(std::size_t)end - 1].u;
        s.from_prev[1] = s.v - recs[(std::size_t)end - 1].v;
      }
    }
    if (crossings == nullptr) continue;
    cr.count[(std::size_t)p] = end - first;
    cr.first[(std::size_t)p] = (int)cr.record.size();
    for (int r = first; r < end; ++r) {
      cr.uv.push_back(recs[(std::size_t)r].u);
      cr.uv.push_back(recs[(std::size_t)r].v);
      cr.record.push_back(r);
    }
  }
  for (const std::size_t n : met_at) met[n] = 0;
  if (crossings != nullptr) *crossings = std::move(cr);
  *n_snapped = nsnap;
  return 0;
}

namespace {
// The grid position (line i, index j along it) of an intersection record: an intersection on
// a u line by its number, a node by its negative number. 0 for a record on another kind of line.
int record_grid_position(const grid_intersection& g, int nv, int* i, int* j) {
  if (g.num >= 0) {
    int t;
    decode_grid_num(g.num, nv, i, j, &t);
    return t == 0;
  }
  const int m = -g.num;
  const int n = m % 3 == 0 ? m / 3 : (m - 1) / 3;
  *i = n / nv;
  *j = n % nv;
  return 1;
}

int node_state_between(const grid_intersection* records, int below, int above, int node_num,
                       int ni, int nj, const double* uv, const int* ls, int count, int* state,
                       int* record_index);
}  // namespace

int classify_grid_node(const grid_intersection* records, int nrecords, int node_num, int nv,
                       const double* uv, const int* flags, int count, int* state,
                       int* record_index) {
  if (nv < 1 || node_num < 0 || nrecords < 0 || count < 0) return -1;
  const int node = node_num / 3;
  const int ni = node / nv, nj = node % nv;
  for (int r = 0; r < nrecords; ++r) {
    const grid_intersection& g = records[r];
    const bool hit = node_num == 0 ? ((g.num == 0 && g.line_frac < 1e-5) || g.num == -1)
                                   : (g.num == -node_num || g.num == -node_num - 1);
    if (hit) {
      *state = r;
      *record_index = r;
      return 0;
    }
  }
  int below = -1, above = -1;
  for (int r = 0; r < nrecords; ++r) {
    const grid_intersection& g = records[r];
    if (g.seg < 0 || g.seg >= count) continue;  // names no boundary segment
    int i, j;
    if (!record_grid_position(g, nv, &i, &j)) continue;
    if (i != ni) continue;
    if (j < nj) {
      if (below < 0 || g.v > records[below].v) below = r;
    } else if (above < 0 || g.v < records[above].v) {
      above = r;
    }
  }
  std::vector<int> ls;
  loop_start_marks(flags, count, &ls);
  return node_state_between(records, below, above, node_num, ni, nj, uv, ls.data(), count, state,
                            record_index);
}

namespace {

// The node's state from the nearest records on its u line below and above it (-1: none).
int node_state_between(const grid_intersection* records, int below, int above, int node_num,
                       int ni, int nj, const double* uv, const int* ls, int count, int* state,
                       int* record_index) {
  int dmin = 0, dmax = 0, first, second;
  if (below >= 0) {
    boundary_direction_at_point(uv, ls, count, records[below].seg, records[below].seg_frac,
                                &first, &second);
    dmin = second;
  }
  if (above >= 0) {
    boundary_direction_at_point(uv, ls, count, records[above].seg, records[above].seg_frac,
                                &first, &second);
    dmax = first;
  }
  int s = -2;
  if (above < 0) {
    if (below >= 0 && dmin > 0) {
      progress_error("Inconsistency in tracing facets 103\n");
      progress_error("corner %d uline %d vseg %d dirmin %d\n", node_num, ni, nj, dmin);
      return -1;
    }
  } else if (below < 0) {
    if (dmax > 0) {
      progress_error("Inconsistency in tracing facets 1022\n");
      progress_error("corner %d uline %d vseg %d dirmax %d\n", node_num, ni, nj, dmax);
      return -1;
    }
  } else {
    if (dmin != dmax) {
      progress_error("Inconsistency in tracing facets 101\n");
      progress_error("corner %d uline %d vseg %d dmin %d dmax %d\n", node_num, ni, nj, dmin,
                     dmax);
      return -1;
    }
    s = dmin > 0 ? -1 : -2;
  }
  *state = s;
  *record_index = -1;
  return 0;
}

// From this many crossing records on the grid nodes are classified through the table
// (measured over the sample parts' facetting).
int node_table_min_records = 8;

// classify_grid_nodes from two tables built in one pass over the records: the first record
// snapped onto each node, and the records of each u line (in record order) that
// classify_grid_node's second scan reads.
int classify_grid_nodes_by_table(int nu, int nv, const double* uv, const int* flags, int count,
                                 const std::vector<grid_intersection>& records,
                                 std::vector<int>* st) {
  const int nrecords = (int)records.size();
  const grid_intersection* R = records.data();
  const std::size_t nodes = (std::size_t)nu * nv;
  // Work lists kept per thread from face to face.
  thread_local std::vector<int> hit, ls, below_at, above_at, bucket;
  thread_local std::vector<std::vector<std::pair<int, int>>> line;  // (record, j) per u line
  hit.assign(nodes, -1);
  if (line.size() < (std::size_t)nu) line.resize((std::size_t)nu);
  for (int i = 0; i < nu; ++i) line[(std::size_t)i].clear();
  for (int r = 0; r < nrecords; ++r) {
    const grid_intersection& g = R[r];
    long node = -1;
    if (g.num == 0 && g.line_frac < 1e-5) node = 0;
    if (g.num < 0) {
      const long m = -(long)g.num;
      if (m % 3 == 0) node = m / 3;
      else if (m % 3 == 1) node = (m - 1) / 3;
    }
    if (node >= 0 && node < (long)nodes && hit[(std::size_t)node] < 0) hit[(std::size_t)node] = r;
    if (g.seg < 0 || g.seg >= count) continue;
    int i, j;
    if (!record_grid_position(g, nv, &i, &j)) continue;
    if (i >= 0 && i < nu) line[(std::size_t)i].push_back({r, j});
  }
  loop_start_marks(flags, count, &ls);
  // Per line, the nearest record below and above each node: the scan in record order keeps
  // the first record of the largest v below (smallest above), which running bests over the
  // records bucketed by index give at once. A line with a NaN v is scanned as it is.
  below_at.assign((std::size_t)nv, 0);
  above_at.assign((std::size_t)nv, 0);
  bucket.assign((std::size_t)nv + 1, 0);
  for (int i = 0; i < nu; ++i) {
    const auto& L = line[(std::size_t)i];
    bool scan = false;
    for (const auto& e : L) scan = scan || std::isnan(R[e.first].v);
    if (!scan) {
      const auto take = [&](int cur, int r, bool up) {
        if (cur < 0) return r;
        if (up ? R[r].v > R[cur].v : R[r].v < R[cur].v) return r;
        return (R[r].v == R[cur].v && r < cur) ? r : cur;
      };
      // below: records with index rj < j; bucket rj + 1 (rj clamped to -1 .. nv - 1)
      std::fill(bucket.begin(), bucket.end(), -1);
      for (const auto& [r, rj] : L) {
        int& b = bucket[(std::size_t)(std::clamp(rj, -1, nv - 1) + 1)];
        b = take(b, r, true);
      }
      for (int j = 0, best = -1; j < nv; ++j) {
        if (bucket[(std::size_t)j] >= 0) best = take(best, bucket[(std::size_t)j], true);
        below_at[(std::size_t)j] = best;
      }
      // above: records with rj >= j; bucket rj (clamped to 0 .. nv)
      std::fill(bucket.begin(), bucket.end(), -1);
      for (const auto& [r, rj] : L) {
        int& b = bucket[(std::size_t)std::clamp(rj, 0, nv)];
        b = take(b, r, false);
      }
      int best = bucket[(std::size_t)nv];
      for (int j = nv - 1; j >= 0; --j) {
        if (bucket[(std::size_t)j] >= 0) best = take(best, bucket[(std::size_t)j], false);
        above_at[(std::size_t)j] = best;
      }
    }
    for (int j = 0; j < nv; ++j) {
      const int n = i * nv + j;
      int s = hit[(std::size_t)n], rix = s;
      if (s < 0) {
        int below = -1, above = -1;
        if (!scan) {
          below = below_at[(std::size_t)j], above = above_at[(std::size_t)j];
        } else {
          for (const auto& [r, rj] : L) {
            if (rj < j) {
              if (below < 0 || R[r].v > R[below].v) below = r;
            } else if (above < 0 || R[r].v < R[above].v) {
              above = r;
            }
          }
        }
        if (node_state_between(R, below, above, n * 3, i, j, uv, ls.data(), count, &s, &rix) != 0)
          return -1;
      }
      (*st)[(std::size_t)(2 * n)] = s;
      (*st)[(std::size_t)(2 * n + 1)] = -1;
    }
  }
  return 0;
}

}  // namespace

int set_grid_line_bisect_min_lines(int lines) {
  const int old = bisect_min_lines;
  bisect_min_lines = lines;
  return old;
}

int set_node_table_min_records(int records) {
  const int old = node_table_min_records;
  node_table_min_records = records;
  return old;
}

int classify_grid_nodes(const ogl_face_data& face, const double* uv, const int* flags,
                        int count, const std::vector<grid_intersection>& records,
                        std::vector<int>* node_state) {
  if (!grid_ok(face) || count < 0) return -1;
  const int nu = face.nuvals, nv = face.nvvals;
  // Built in a list kept per thread and swapped out whole (as evaluate_grid_cells does).
  thread_local std::vector<int> st;
  st.assign((std::size_t)(2 * nu * nv), 0);
  if ((int)records.size() >= node_table_min_records) {
    if (classify_grid_nodes_by_table(nu, nv, uv, flags, count, records, &st) != 0) return -1;
    node_state->swap(st);
    return 0;
  }
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int n = i * nv + j;
      int s, r;
      if (classify_grid_node(records.data(), (int)records.size(), n * 3, nv, uv, flags, count,
                             &s, &r) != 0)
        return -1;
      st[(std::size_t)(2 * n)] = s;
      st[(std::size_t)(2 * n + 1)] = -1;
    }
  node_state->swap(st);
  return 0;
}

void order_snapped_intersections(grid_intersection* records, int* n_snapped, int* n_isect,
                                 const double* cells, int nv) {
  for (int k = 0; k + 1 < *n_snapped; ++k) {
    grid_intersection& F = records[k];
    // Earlier records count too, so that of three or more at one place none is touched.
    int m = -1, same = 0;
    for (int l = 0; l < *n_snapped; ++l)
      if (l != k && records[l].num == F.num &&
          std::fabs(records[l].line_frac - F.line_frac) < 1.1e-6) {
        ++same;
        m = l;
      }
    if (same != 1 || m < k) continue;
    grid_intersection& S = records[m];

    // Direction of the feature in (u, v). Nodes, both kinds, order along their u-line.
    double L[2];
    if (F.num < 0 || F.num % 3 == 0) {
      L[0] = 0.0;
      L[1] = 1.0;
    } else if (F.num % 3 == 1) {
      L[0] = 1.0;
      L[1] = 0.0;
    } else {
      const int q = F.num / 3, i = q / nv, j = q % nv;
      if (j >= nv - 1) continue;
      const double* c = cells + 25 * (i * (nv - 1) + j);
      const double len = std::hypot(c[1], c[3]);
      if (!(len > 1e-8)) continue;
      L[0] = c[1] / len;
      L[1] = c[3] / len;
    }
    auto measure = [&](const grid_intersection& g, double* sOut, double* cOut, double* sIn,
                       double* cIn) {
      double tn[2], fp[2];
      unit2(g.to_next, tn);
      unit2(g.from_prev, fp);
      *sOut = L[0] * tn[1] - L[1] * tn[0];
      *cOut = L[0] * tn[0] + L[1] * tn[1];
      *sIn = L[0] * fp[1] - L[1] * fp[0];
      *cIn = L[0] * fp[0] + L[1] * fp[1];
    };
    double sOF, cOF, sIF, cIF, sOS, cOS, sIS, cIS;
    measure(F, &sOF, &cOF, &sIF, &cIF);
    measure(S, &sOS, &cOS, &sIS, &cIS);
    const bool f_cross = sIF * sOF <= 0.0, s_cross = sIS * sOS <= 0.0;
    auto sgn = [](double x) { return (x > 0.0) - (x < 0.0); };

    // 1: F leads, 2: S leads, 3: remove F, 4: remove S, 0: leave alone.
    int act = 0;
    if (f_cross && !s_cross) {
      if (sOF > 0.0)
        act = sOS > 0.0 ? (cOS <= cOF ? 1 : 2) : (cOF <= -cIS ? 1 : 2);
      else if (sOF == 0.0)
        act = sIF == 0.0 ? 0
              : sgn(sOS) == sgn(sIF) ? (cIS <= cIF ? 1 : 2)
                                     : (-cIF <= cOS ? 1 : 2);
      else
        act = sOS > 0.0 ? (cOF <= -cIS ? 1 : 2) : (cOF <= cOS ? 1 : 2);
    } else if (f_cross && s_cross) {
      if (sOF * sOS >= 0.0)
        act = cOS < cOF ? (-cIF <= cOS ? 4 : 2) : (-cIS <= cOF ? 3 : 1);
      else
        act = 2;
    } else {
      if (sOS < 0.0)
        act = sOF < 0.0 ? (cOF <= cOS ? 1 : 2) : (-cIF <= cOS ? 1 : 2);
      else if (sOS == 0.0)
        act = sIS == 0.0 ? 0
              : (sgn(sOF) != 0 && sgn(sOF) != sgn(sIS)) ? (cOF <= -cIS ? 1 : 2)
                                                         : (cIS <= cIF ? 1 : 2);
      else
        act = sOF > 0.0 ? (cOF <= cOS ? 1 : 2) : (-cIF <= cOS ? 1 : 2);
    }

    if (act == 1 || act == 2) {
      grid_intersection& lead = act == 1 ? F : S;
      grid_intersection& follow = act == 1 ? S : F;
      if (lead.line_frac > 2.5e-6)
        lead.line_frac -= 1.5e-6;
      else
        follow.line_frac += 1.5e-6;
      lead.catid = follow.catid;
    } else if (act == 3 || act == 4) {
      const int gone = act == 3 ? k : m;
      for (int l = gone; l + 1 < *n_isect; ++l) records[l] = records[l + 1];
      --*n_snapped;
      --*n_isect;
    }
  }
}
