// Clean-up of REZUR surfaces, curves and face loops before the B-rep solids are built.

#include "dbio/src/rezur/read/rezur_cleanup.h"
#include "gco/slot_access.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/srevolution.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

// Straight into the progress file, whatever the class switches say.
void progress_file_line(const char* fmt, ...) CAD_PRINTF(1, 2);
void progress_file_line(const char* fmt, ...) {
  if (!progress_log.file) return;
  va_list ap;
  va_start(ap, fmt);
  progress_vprint(progress_log.file, fmt, ap);
  va_end(ap);
  std::fflush(progress_log.file);
}

// Share of the end span in the first two spans: (a - end) / (b - end). False when the two
// spans have no length (nothing to compare).
bool span_share(double end, double a, double b, double* r) {
  const double den = b - end;
  if (!(std::fabs(den) > 0.0)) return false;
  *r = (a - end) / den;
  return std::isfinite(*r);
}

double len3(const double* a, const double* b, double scale) {
  const double d[3] = {(a[0] - b[0]) * scale, (a[1] - b[1]) * scale, (a[2] - b[2]) * scale};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The control net as a working copy: nc points per row, nr rows, 4 doubles a point.
struct net {
  int nc = 0, nr = 0;
  std::vector<double> p;
  double* at(int row, int col) { return &p[4 * ((size_t)row * nc + col)]; }
};

// Rows to v, columns to u: the point `along` steps in the direction, `across` the other.
double* net_point(net& n, bool v_dir, int along, int across) {
  return v_dir ? n.at(along, across) : n.at(across, along);
}

void remove_along(net& n, bool v_dir, int index) {
  net out;
  out.nc = v_dir ? n.nc : n.nc - 1;
  out.nr = v_dir ? n.nr - 1 : n.nr;
  out.p.reserve(4 * (size_t)out.nc * out.nr);
  for (int r = 0; r < n.nr; ++r) {
    if (v_dir && r == index) continue;
    for (int c = 0; c < n.nc; ++c) {
      if (!v_dir && c == index) continue;
      const double* q = n.at(r, c);
      out.p.insert(out.p.end(), q, q + 4);
    }
  }
  n = std::move(out);
}

// One direction's start and end test. knots: that direction's stored knots. Returns the
// number of spans dropped.
int trim_direction(net& n, std::vector<double>& knots, int degree, bool v_dir, double x) {
  if (degree <= 1) return 0;
  int dropped = 0;
  auto count = [&]() { return v_dir ? n.nr : n.nc; };
  auto across = [&]() { return v_dir ? n.nc : n.nr; };
  auto degenerate = [&](int i1, int i2, double r) {
    for (int j = 0; j < across(); ++j)
      if (!(len3(net_point(n, v_dir, i2, j), net_point(n, v_dir, i1, j), r) <= x)) return false;
    return true;
  };
  double r = 0.0;
  if (count() > degree + 1 && span_share(knots[0], knots[degree], knots[degree + 1], &r) &&
      degenerate(1, 2, r)) {
    remove_along(n, v_dir, 1);
    knots.erase(knots.begin() + degree);
    ++dropped;
  }
  if (count() > degree + 1) {
    const int m = count();
    const int f = m + degree - 2;
    if (span_share(knots[f], knots[f - degree], knots[f - degree - 1], &r) &&
        degenerate(m - 2, m - 3, r)) {
      remove_along(n, v_dir, m - 2);
      knots.erase(knots.begin() + (f - degree));
      ++dropped;
    }
  }
  return dropped;
}

bool nurbs_surface_ok(const gco::psurface* s) {
  return s && s->kind == 'n' && s->rows && s->uknots && s->vknots && s->ncols >= 1 &&
         s->nrows >= 1 && s->degree_u >= 0 && s->degree_v >= 0 &&
         s->ncols + s->degree_u - 1 >= 1 && s->nrows + s->degree_v - 1 >= 1;
}

bool nurbs_curve_ok(const gco::pcurve* c) {
  return c && c->kind == 'n' && c->points && c->knots && c->degree >= 1 &&
         c->npoints >= c->degree + 1;
}

// Whether unique_knots finds a value more often than the degree.
bool over_repeated(const double* knots, int count, int degree) {
  if (count <= 0) return false;
  int n = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(knots, count, &n, &values, &mults);
  bool over = false;
  for (int i = 0; i < n && mults; ++i)
    if (mults[i] > degree) over = true;
  delete[] values;
  delete[] mults;
  return over;
}

// Degenerate sides of the psurface at tol, the cached code cleared first.
bool psurface_sides(gco_block* block, int surface, gco::psurface* s, double tol, int* ucode,
                    int* vcode) {
  s->closure_cache = 0;
  double box[4] = {0, 0, 0, 0};
  *ucode = 0;
  *vcode = 0;
  get_surface_range_tol(block, surface, tol, ucode, vcode, box);
  return *ucode != 0 || *vcode != 0;
}

void collapse_sides(gco::psurface* s, int ucode, int vcode) {
  collapse_psurface_sides(s, ucode, vcode);
  // The iso-curves were taken from the points before the collapse.
  free_psurface_iso_cache(&s->cache);
}

// Loop of use k: [*a, *e]. False when k lies in none.
bool loop_of(const gco::face* f, int k, int* loop, int* a, int* e) {
  int first = 0;
  for (int d = 0; d < f->ndom; ++d) {
    const int last = first + f->nedges[d] - 1;
    if (k >= first && k <= last) {
      *loop = d;
      *a = first;
      *e = last;
      return true;
    }
    first = last + 1;
  }
  return false;
}

// Removes use k of loop `loop` (its uv curve freed); later uses move down by one.
void remove_use(gco::face* f, int k, int loop, int n) {
  if (f->edgecurve && f->edgecurve[k]) free_pcurve(&f->edgecurve[k]);
  for (int i = k; i + 1 < n; ++i) {
    f->edgeptr[i] = f->edgeptr[i + 1];
    f->direction[i] = f->direction[i + 1];
    if (f->edgecurve) f->edgecurve[i] = f->edgecurve[i + 1];
  }
  f->edgeptr[n - 1] = 0;
  f->direction[n - 1] = 1;
  if (f->edgecurve) f->edgecurve[n - 1] = nullptr;
  --f->nedges[loop];
}

// The flagged use k goes when its neighbour's edge and the edge across it meet at their
// shared vertex, so the loop stays closed without it.
void drop_flagged_use(gco_block* block, int face, gco::face* f, int k, int n) {
  int loop = 0, a = 0, e = 0;
  if (!loop_of(f, k, &loop, &a, &e) || e <= a) return;
  const bool first = k == a;
  const int nb = first ? k + 1 : k - 1;
  const int nb_edge = f->edgeptr[nb];
  if (nb_edge <= 0) return;
  const gco::edge* ne = gco_record_of<gco::edge>(block, nb_edge, GCO_EDGE);
  if (!ne) return;
  const bool reversed = f->direction[nb] < 0;
  // The next use starts at the shared vertex, the previous one ends there.
  const int vertex = first ? (reversed ? ne->vertid[1] : ne->vertid[0])
                           : (reversed ? ne->vertid[0] : ne->vertid[1]);
  int found = -1;
  if (find_adjacent_loop_edge(block, face, nb_edge, vertex, &found) != 0 || found <= 0) return;
  const gco::edge* fe = gco_record_of<gco::edge>(block, found, GCO_EDGE);
  if (!fe || (fe->vertid[0] != vertex && fe->vertid[1] != vertex)) return;
  remove_use(f, k, loop, n);
  progress_file_line(" - degenerate edge flag removed\n");
}

}  // namespace

void trim_degenerate_psurface_ends(gco::psurface* s, double x) {
  if (!nurbs_surface_ok(s) || (s->ncols != 3 && s->nrows != 3)) return;
  net n;
  n.nc = s->ncols;
  n.nr = s->nrows;
  n.p.resize(4 * (size_t)n.nc * n.nr);
  for (int r = 0; r < n.nr; ++r) {
    if (!s->rows[r]) return;
    for (int c = 0; c < 4 * n.nc; ++c) n.p[4 * (size_t)r * n.nc + c] = s->rows[r][c];
  }
  std::vector<double> U(s->uknots, s->uknots + (s->ncols + s->degree_u - 1));
  std::vector<double> V(s->vknots, s->vknots + (s->nrows + s->degree_v - 1));
  int dropped = trim_direction(n, V, s->degree_v, true, x);
  dropped += trim_direction(n, U, s->degree_u, false, x);
  if (dropped == 0) return;

  // The net packed again with its new column count, row after row.
  double* block = new double[n.p.size()];
  double** rows = new double*[n.nr];
  for (size_t i = 0; i < n.p.size(); ++i) block[i] = n.p[i];
  for (int r = 0; r < n.nr; ++r) rows[r] = block + 4 * (size_t)r * n.nc;
  double* uk = new double[U.size()];
  double* vk = new double[V.size()];
  for (size_t i = 0; i < U.size(); ++i) uk[i] = U[i];
  for (size_t i = 0; i < V.size(); ++i) vk[i] = V[i];
  delete[] s->rows[0];
  delete[] s->rows;
  delete[] s->uknots;
  delete[] s->vknots;
  s->rows = rows;
  s->uknots = uk;
  s->vknots = vk;
  s->ncols = (int16_t)n.nc;
  s->nrows = (int16_t)n.nr;
  s->closure_cache = 0;
  free_psurface_iso_cache(&s->cache);
}

int check_psurface_knot_multiplicity(const gco::psurface* s) {
  if (!nurbs_surface_ok(s)) return 0;
  if (over_repeated(s->uknots, s->ncols + s->degree_u - 1, s->degree_u)) return -1;
  if (over_repeated(s->vknots, s->nrows + s->degree_v - 1, s->degree_v)) return -1;
  return 0;
}

void trim_degenerate_pcurve_ends(gco::pcurve* c, double x) {
  if (!nurbs_curve_ok(c)) return;
  const int p = c->degree;
  std::vector<double> P(c->points, c->points + 4 * (size_t)c->npoints);
  std::vector<double> K(c->knots, c->knots + pcurve_knot_count(p, c->npoints));
  auto pt = [&](int i) { return &P[4 * (size_t)i]; };
  auto npts = [&]() { return (int)(P.size() / 4); };
  // Squared size of the end span from end point e through q1 and q2 with share t.
  auto span = [&](const double* e, const double* q1, const double* q2, double t) {
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double v = p < 2 ? q1[k] - e[k]
                             : (1 - t) * (1 - t) * (q1[k] - e[k]) + (p - 1) * t * (q2[k] - e[k]);
      s += v * v;
    }
    return s;
  };
  const double x2 = x * x;
  bool changed = false, removed = true;
  for (int round = 0; round < p && removed; ++round) {
    removed = false;
    double t = 0.0;
    if (npts() > p + 1 && (p < 2 || span_share(K[0], K[p], K[p + 1], &t)) &&
        span(pt(0), pt(1), pt(2), t) < x2) {
      P.erase(P.begin() + 4, P.begin() + 8);
      K.erase(K.begin() + p);
      removed = true;
    }
    if (npts() > p + 1) {
      const int n = npts();
      const int f = n + p - 2;
      if ((p < 2 || span_share(K[f], K[f - p], K[f - p - 1], &t)) &&
          span(pt(n - 1), pt(n - 2), pt(n - 3), t) < x2) {
        P.erase(P.begin() + 4 * (n - 2), P.begin() + 4 * (n - 1));
        K.erase(K.begin() + (f - p));
        removed = true;
      }
    }
    changed = changed || removed;
  }
  if (!changed) return;
  double* pts = new double[P.size()];
  double* kn = new double[K.size()];
  for (size_t i = 0; i < P.size(); ++i) pts[i] = P[i];
  for (size_t i = 0; i < K.size(); ++i) kn[i] = K[i];
  delete[] c->points;
  delete[] c->knots;
  c->points = pts;
  c->knots = kn;
  c->npoints = (int16_t)npts();
  free_pcurve_data(&c->cache);
}

void check_face_degenerate_edges(gco_block* block, int face) {
  gco::face* f = gco_record_of<gco::face>(block, face, GCO_FACE);
  if (!f) return;
  const int n = face_edge_use_count(f);
  if (n <= 0 || !f->edgeptr || !f->direction) return;
  int k = 0;
  while (k < n && f->edgeptr[k] > 0) ++k;
  if (k == n) return;

  gco_slot* ss = gco_slot_at(block, f->surfid);
  if (!ss || !ss->header || !ss->record) return;
  if (ss->header->type == GCO_SREVOLUTION) {
    int uc = 0, vc = 0;
    double box[4];
    get_srev_range_tol(static_cast<gco::srevolution*>(ss->record), 1e-4, &uc, &vc, box);
    return;
  }
  if (ss->header->type != GCO_PSURFACE) return;
  auto* s = static_cast<gco::psurface*>(ss->record);
  int uc = 0, vc = 0;
  if (psurface_sides(block, f->surfid, s, 1e-4, &uc, &vc)) {
    collapse_sides(s, uc, vc);
    return;
  }
  progress_file_line("Error in face id %d miptr %d definition\n", face,
                     gco_slot_at(block, face)->id);
  progress_file_line(" - degenerate edge flagged but its surface (gco id %d) is not degenerate ...\n",
                     f->surfid);
  progress_file_line("   attempting to reset surface using slacker tolerance ...\n");
  for (double tol : {1e-3, 1e-2, 1e-1}) {
    if (psurface_sides(block, f->surfid, s, tol, &uc, &vc)) {
      collapse_sides(s, uc, vc);
      progress_file_line("   surface reset successfully to tolerance %f\n", tol);
      return;
    }
  }
  progress_file_line("   Error: Unable to reset surface gco id %d\n", f->surfid);
  drop_flagged_use(block, face, f, k, n);
}
