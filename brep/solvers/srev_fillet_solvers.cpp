/*
 * Fits a fillet surface to the tube surfaces beside it, then refits the shared edges at the
 * station points this yields. Both solvers filter the constraint entries into a list of support
 * ids without repeats, and the list's size picks the calculation. The type-10 solver reduces each
 * support to a support_line, finds the arc's new centre and edits a shape_copy that is committed
 * in one step. The type-11 solver leaves the axis shift to one of four helpers and receives the
 * stations in an array. The surface must be settled first, because the edge refits take their
 * positions from it.
 */
#include "brep/solvers/srev_fillet_solvers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_edge_fixes.h"
#include "brep/solvers/srev_iso_refit.h"
#include "brep/solvers/srev_type10_fixes.h"
#include "brep/solvers/srev_type11_fixes.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot3(d, d));
}

// A type-10 line: through progress_info while debugging.
void info10(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The buffer cuts a longer line at 511 characters. The finished text goes on through "%s", so a
// percent sign in it is not read as a format again.
void info10(const char* fmt, ...) {
  if (!fix_debug) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  progress_info("%s", buf);
}

// The generator must be a string because make_support_line measures the tube from the string's end
// points.
bool string_generator_srev(gco_block* block, int id) {
  gco::srevolution* s = solver_srev(block, id);
  return s != nullptr && s->curve->curve_type == GCO_STRING;
}

bool is_support(gco_block* block, int id) {
  return solver_tcyl(block, id) != nullptr || string_generator_srev(block, id);
}

// Keeps the order of first meeting: adding 7, 4, 7 leaves 7, 4. The order matters, since the
// solvers treat the first entry as the leading support.
void add_unique(std::vector<int>* list, int id) {
  for (const int x : *list)
    if (x == id) return;
  list->push_back(id);
}

// A support's axis line, its radius and whether it is cone-like.
struct support_line {
  // Kept with the line because a support that gives no line is skipped, so a position in lines
  // need not match the same position in supports.
  int id = -1;
  bool tcyl = false;
  double O[3] = {0, 0, 0};
  double a[3] = {0, 0, 1};
  // For a tcylinder this is hmajor of its conic. For an srevolution it is the distance of the
  // generator's first point from the axis, which on a cone holds at that end only.
  double w = 0.0;
  bool conical = false;
};

// 1 with the line made, 0 when the support gives none (a tcylinder not swept from a conic),
// -1 when a direction cannot be normalised.
int make_support_line(gco_block* block, int id, double fix_tol, support_line* out) {
  out->id = id;
  if (gco::tcylinder* tc = solver_tcyl(block, id)) {
    out->tcyl = true;
    if (tc->curve->curve_type != GCO_CONIC) return 0;
    const auto* c = static_cast<const gco::conic*>(tc->curve->curve);
    double lo = 0.0, hi = 0.0, X[3], Y[3], N[3];
    if (get_tcyl_axis(tc, out->a, &lo, &hi) != 0) return -1;
    // The centre of the generator conic serves as the origin of the axis line; X, Y and N are
    // filled but not used.
    fixer_conic_frame(c, out->O, X, Y, N);
    out->w = c->hmajor;
    return 1;
  }
  gco::srevolution* s = solver_srev(block, id);
  if (s == nullptr || s->curve->curve_type != GCO_STRING) return 0;
  double A[6];
  if (get_line_direction(s->axis, A, out->a) != 0) return -1;
  for (int i = 0; i < 3; ++i) out->O[i] = A[i];
  const auto* g = static_cast<const gco::string*>(s->curve->curve);
  // The first point of the first section and the last point of the last section are read below, so
  // both sections must hold points.
  if (g->nsections < 1 || g->sections == nullptr || g->sections[0].npoints < 1) return -1;
  const gco::string_section& last = g->sections[g->nsections - 1];
  if (last.npoints < 1 || last.points == nullptr) return -1;
  const double* G0 = g->sections[0].points;
  const double* G1 = last.points + 3 * (last.npoints - 1);
  double foot[3], t = 0.0, d0 = 0.0, d1 = 0.0;
  project_point_on_line_vec(out->O, out->a, G0, 3, foot, &t, &d0);
  project_point_on_line_vec(out->O, out->a, G1, 3, foot, &t, &d1);
  out->w = d0;
  // Only the two ends are compared. With fix_tol 0.001, end distances of 10 and 10.002 make the
  // support conical, while 10 and 10.0005 leave it a cylinder of radius 10.
  out->conical = std::fabs(d0 - d1) > fix_tol;
  return 1;
}

int edge_curve_id(gco_block* block, const edge_data& ed) {
  if (solver_entity_type(block, ed.edge) != GCO_EDGE) return -1;
  return static_cast<const gco::edge*>(gco_slot_at(block, ed.edge)->record)->curvid;
}

// Turns a position in the vertex table into the gco id; a position outside the table gives -1
// instead of a read past its end.
int vertex_id_of(const std::vector<vertex_data>* vertices, int v) {
  return v >= 0 && v < (int)vertices->size() ? (*vertices)[v].vertex : -1;
}

// Copies of the axis and generator of an srevolution, stored together by commit.
struct shape_copy {
  gco::string* axis = nullptr;
  gco::generator* curve = nullptr;
  shape_copy() = default;
  // The destructor frees both records, so a second owner of the same pointers would free them
  // twice.
  shape_copy(const shape_copy&) = delete;
  shape_copy& operator=(const shape_copy&) = delete;
  ~shape_copy() {
    if (axis != nullptr) free_string(&axis);
    if (curve != nullptr) free_generator(&curve);
  }
  // Checks the shape that ends() relies on, two points in the first axis section. That the
  // generator is a conic is for the caller to test beforehand. After a failure the destructor
  // frees whichever copy was made.
  int begin(gco::srevolution* s) {
    axis = copy_string(&s->axis);
    curve = copy_generator(&s->curve);
    return axis != nullptr && curve != nullptr && curve->curve != nullptr &&
                   axis->nsections >= 1 && axis->sections[0].npoints == 2
               ? 0
               : -1;
  }
  double* ends() { return axis->sections[0].points; }
  gco::conic* conic() { return static_cast<gco::conic*>(curve->curve); }
  // The pointers are cleared after the hand-over so that the destructor does not free records the
  // surface has received.
  void commit(gco::srevolution* s) {
    commit_srev_shape(s, axis, curve);
    axis = nullptr;
    curve = nullptr;
  }
};

// The conic copy's centre set to K, keeping its own frame directions.
int recentre(gco::conic* c, const double K[3]) {
  // Z takes the old centre and is dropped. X and Y go back unchanged, so the arc is moved without
  // being turned.
  double Z[3], X[3], Y[3], N[3];
  fixer_conic_frame(c, Z, X, Y, N);
  return set_conic_frame(c, K, X, Y);
}

}  // namespace

// Works in three stages: the supports' axis lines, the new centre F with the surface change, and
// the edge refits. Up to the commit a failure returns at once. After it, a failed edge only sets
// the result to -1 and the loop goes on.
int srev_solver_type10(gco_block* block, int face, constraint_table* table, int S, int count,
                       const int* order, std::vector<face_data>* faces,
                       std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                       double fix_tol, double solid_tol) {
  if (block == nullptr || faces == nullptr || edges == nullptr || vertices == nullptr ||
      order == nullptr)
    return -1;
  std::vector<int> supports;
  for (int k = 0; k < count; ++k) {
    const constraint_entry* e = solver_entry(table, face, order[k]);
    if (e == nullptr || e->type != 10) continue;
    if (is_support(block, e->surf_gco_id)) add_unique(&supports, e->surf_gco_id);
  }
  const int ns = (int)supports.size();
  // Only a face with a single item in total may fall back to the type 4 conversion; otherwise the
  // count of supports is an error.
  if (ns == 0 || ns > 3) {
    if (count == 1 && convert_srev_type10_to_type4(block, face, table, S, count, order, faces,
                                                   edges, vertices) == 0)
      return 0;
    info10("Error %d in fillet block set for type 10 constraint\n", ns);
    return -1;
  }
  std::vector<support_line> lines;
  bool failed = false;
  for (const int id : supports) {
    support_line sl;
    const int r = make_support_line(block, id, fix_tol, &sl);
    // A support whose direction fails refuses the whole solver, whereas one that merely gives no
    // line is left out here but still gets its edges refitted.
    if (r < 0) failed = true;
    if (r > 0) lines.push_back(sl);
  }
  gco::srevolution* srev = solver_srev(block, S);
  if (lines.empty() || failed || srev == nullptr || srev->curve->curve_type != GCO_CONIC) {
    info10("Error in fillet block set for type 10 constraint\n");
    return -1;
  }
  double K[3], X[3], Y[3], N[3];
  fixer_conic_frame(static_cast<const gco::conic*>(srev->curve->curve), K, X, Y, N);
  const double g = static_cast<const gco::conic*>(srev->curve->curve)->hmajor;
  double F[3], u = 0.0, t = 0.0;
  bool off_radius = false;
  int apex = -1;
  if (lines.size() == 1) {
    project_point_on_line_vec(lines[0].O, lines[0].a, K, 3, F, &t, &u);
    // Equal radii mean the arc's centre belongs on the support's axis. Otherwise the arc touches
    // the tube from inside or outside, and its centre has to stand off the axis.
    off_radius = std::fabs(g - lines[0].w) > solid_tol;
    int tv = -1;
    if (fix_srev_type10_vertex(block, face, S, lines[0].id, g, lines[0].a, F, faces, edges,
                               vertices, &tv) == 1) {
      apex = tv;
      info10("Single type10 constraint srev processing successful\n");
    }
  } else {
    double s1 = 0.0, s2 = 0.0;
    bool met = intersect_lines_3d(lines[0].O, lines[0].a, lines[1].O, lines[1].a, &s1, &s2, F) == 1;
    // With three supports, the first two axes may be parallel or miss each other, so the first and
    // third are tried before giving up on a meeting point.
    if (!met && lines.size() == 3)
      met = intersect_lines_3d(lines[0].O, lines[0].a, lines[2].O, lines[2].a, &s1, &s2, F) == 1;
    if (!met) {
      // Two axes that do not meet can only be solved by the call below, whose success ends the
      // solver. With three, its failure still leaves a fallback: the old centre projected onto the
      // first axis.
      if (lines.size() == 2) failed = true;
      if (fix_srev_2xtype10_centre(block, face, S, lines[0].id, lines[1].id, faces, edges,
                                   vertices, solid_tol, fix_tol) == 0)
        return 0;
      info10("Error in fillet block centre calcs for type 10 constraint\n");
      project_point_on_line_vec(lines[0].O, lines[0].a, K, 3, F, &t, &u);
      if (u > 1e-8) info10("type 10 centre shift %.9f\n", u);
    }
    // These offsets are only logged. An axis that passes F at a distance does not refuse the
    // solution.
    for (size_t k = 1; k < lines.size(); ++k) {
      double foot[3], d = 0.0;
      project_point_on_line_vec(lines[k].O, lines[k].a, F, 3, foot, &t, &d);
      if (d > 1e-8) info10("type 10 centre offset %.9f\n", d);
    }
  }
  // A refused solver leaves the surface as it was.
  if (failed) return -1;
  if (off_radius && lines[0].conical) {
    // Runs before the shape is copied, so that the copy is taken from the surface as this call
    // leaves it.
    if (fix_srev_cone_type10_centre(block, S, lines[0].id, F) != 0) return -1;
  }
  shape_copy ch;
  if (ch.begin(srev) != 0) return -1;
  if (off_radius) {
    const support_line& L = lines[0];
    if (!L.conical && u > 1e-12) {
      const double w = L.w;
      double scale = 0.0;
      // The target distance from the axis is w - g inside the tube and w + g outside. With w = 10
      // and g = 2, a centre at 7.9 is scaled by 8 / 7.9 to 8, and one at 12.1 by 12 / 12.1 to 12.
      // A scale of zero means the centre already fits.
      if (w > u && std::fabs(g + u - w) > 1e-8) scale = (w - g) / u;
      if (w < u && std::fabs(u - g - w) > 1e-8) scale = (w + g) / u;
      if (scale != 0.0) {
        double Kn[3];
        // The move runs along the line from F through K, so F stays the foot of the new centre and
        // remains valid as the station for the edges.
        for (int i = 0; i < 3; ++i) Kn[i] = F[i] + (K[i] - F[i]) * scale;
        info10("Srev type 10 original centre %.9f %.9f %.9f\n", K[0], K[1], K[2]);
        info10("Srev type 10 modded centre %.9f %.9f %.9f\n", Kn[0], Kn[1], Kn[2]);
        if (recentre(ch.conic(), Kn) != 0) return -1;
      }
    }
    // This axis onto the support's axis: its axis string, or for a tcylinder its axis line.
    gco::srevolution* ss = L.tcyl ? nullptr : solver_srev(block, L.id);
    // Each end is projected separately, which removes a tilt of the axis as well as an offset. An
    // end whose inversion fails keeps its place.
    for (int e = 0; e < 2; ++e) {
      double* P = ch.ends() + 3 * e;
      double foot[3], par = 0.0, d = 0.0;
      int r = 0;
      if (ss != nullptr)
        r = invert_point_on_string(P, ss->axis, foot, &par, &d);
      else
        project_point_on_line_vec(L.O, L.a, P, 3, foot, &par, &d);
      if (r != 0) continue;
      if (d > 1e-8)
        info10("Srev type 10 axis string pt %d shift  %.9f %.9f %.9f\n", e, foot[0] - P[0],
               foot[1] - P[1], foot[2] - P[2]);
      for (int i = 0; i < 3; ++i) P[i] = foot[i];
    }
  } else {
    if (dist3(F, K) > 1e-8) {
      info10("Srev type 10 original centre %.9f %.9f %.9f\n", K[0], K[1], K[2]);
      info10("Srev type 10 modded centre %.9f %.9f %.9f\n", F[0], F[1], F[2]);
    }
    if (recentre(ch.conic(), F) != 0) return -1;
    double foot[3], par = 0.0, d = 0.0;
    if (project_point_to_string(ch.axis, F, foot, &par, &d) != 0) return -1;
    // Both axis ends get the same shift, so the axis passes through F with its direction and
    // length unchanged.
    const double s[3] = {F[0] - foot[0], F[1] - foot[1], F[2] - foot[2]};
    if (d > 1e-8) info10("Srev type 10 string shift %.9f %.9f %.9f\n", s[0], s[1], s[2]);
    for (int e = 0; e < 2; ++e)
      for (int i = 0; i < 3; ++i) ch.ends()[3 * e + i] += s[i];
  }
  ch.commit(srev);
  // The edges towards each support become its circles at the station of F.
  int result = 0;
  std::vector<int> found;
  for (const int id : supports) {
    if (constraint_edges(faces, face, edges, S, id, &found) == 0) {
      info10("Error in location of srev type10 constraint edge\n");
      result = -1;
      continue;
    }
    for (const int ei : found) {
      const edge_data& ed = (*edges)[ei];
      info10("srev type10 curve %d\n", edge_curve_id(block, ed));
      info10("srev type10 vertices %d %d\n", vertex_id_of(vertices, ed.start),
             vertex_id_of(vertices, ed.end));
      if (fix_srev_type10_11_curve(block, id, ei, F, edges, vertices) != 0) {
        info10("Error in refix of srev type10 edge %d\n", ed.edge);
        result = -1;
      }
    }
  }
  const face_data& fd = (*faces)[face];
  // The two remaining edges meet at the apex, which was moved earlier, so they are refitted only
  // once the support edges have succeeded.
  if (apex >= 0 && result == 0 && fd.nreal == 3 && (int)fd.list.size() >= 3) {
    int other[2], n = 0;
    for (int k = 0; k < 3; ++k) {
      const int ei = fd.list[k];
      if (ei < 0 || ei >= (int)edges->size()) continue;
      const int o = edge_other_surface((*edges)[ei], S);
      bool to_support = false;
      for (const int id : supports) to_support = to_support || id == o;
      // An edge counts as remaining when its other surface is none of the supports; the test on n
      // keeps the two-element array in bounds.
      if (!to_support && n < 2) other[n++] = ei;
    }
    if (n == 2 && fix_srev_type10_curves(block, other[0], other[1], apex, F, edges, vertices) != 0) {
      info10("Error in refix of srev type10s edges %d %d\n", (*edges)[other[0]].edge,
             (*edges)[other[1]].edge);
      result = -1;
    }
  }
  return result;
}

// Chooses the axis shift by the number of tubes d and of type-6 tcylinders e, then refits the
// support edges before the others. Nothing is refitted when the counts or the shift are refused.
int srev_solver_type11a(gco_block* block, int face, constraint_table* table, int S, int count,
                        const int* order, std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                        double fix_tol) {
  if (block == nullptr || faces == nullptr || edges == nullptr || vertices == nullptr ||
      order == nullptr || face < 0 || face >= (int)faces->size())
    return -1;
  std::vector<int> supports, tcyls;
  for (int k = 0; k < count; ++k) {
    const constraint_entry* e = solver_entry(table, face, order[k]);
    if (e == nullptr) continue;
    const int nb = e->surf_gco_id;
    if ((e->type == 5 || e->type == 11) && is_support(block, nb)) add_unique(&supports, nb);
    if (e->type == 6 && solver_tcyl(block, nb) != nullptr) add_unique(&tcyls, nb);
  }
  const int d = (int)supports.size(), e = (int)tcyls.size();
  if (d != 1 && d != 2) {
    progress_error("Error %d in fillet block set for type 11 constraint\n", d);
    return -1;
  }
  if (e >= 2) {
    progress_error("Error %d in fillet block set for type 6 constraint\n", e);
    return -1;
  }
  // Room for three stations of three coordinates, one for each support and one for the tcylinder.
  double points[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int r = -1;
  if (d == 1 && e == 0) r = shift_srev_type11_axis(block, S, supports[0], points);
  if (d == 1 && e == 1) r = shift_srev_type11c_axis(block, S, supports[0], tcyls[0], points);
  if (d == 2 && e == 0) r = shift_srev_type11_axis_pair(block, S, supports[0], supports[1], points);
  if (d == 2 && e == 1) r = shift_srev_type11d_axis(block, S, supports.data(), tcyls[0], points);
  if (r != 0) {
    if (d == 2 && e == 0)
      progress_error("Error in type11b constraint processing of srev %d to %d & %d\n", S,
                     supports[0], supports[1]);
    else
      progress_error("Error in type11a constraint processing of srev %d to %d\n", S, supports[0]);
    return -1;
  }
  // Appending the tcylinder lines the list up with the stations: with one support its station is
  // read from points[3], with two from points[6].
  if (e == 1) supports.push_back(tcyls[0]);
  const face_data& fd = (*faces)[face];
  std::vector<char> done(edges->size(), 0);
  int result = 0;
  std::vector<int> found;
  for (size_t k = 0; k < supports.size(); ++k) {
    if (constraint_edges(faces, face, edges, S, supports[k], &found) == 0) {
      progress_error("Error in location of srev type11 constraint edge\n");
      result = -1;
      continue;
    }
    for (const int ei : found) {
      const edge_data& ed = (*edges)[ei];
      progress_info("srev type11 required curve %d\n", edge_curve_id(block, ed));
      progress_info("srev type11 vertices %d %d\n", vertex_id_of(vertices, ed.start),
                    vertex_id_of(vertices, ed.end));
      if (fix_srev_type10_11_curve(block, supports[k], ei, points + 3 * k, edges, vertices) != 0) {
        progress_error("Error in refix of srev type11 edge %d\n", ed.edge);
        result = -1;
      }
      // Set even when the refit failed, so that a support edge is not tried again below as a plane
      // edge.
      done[ei] = 1;
    }
  }
  // These come last because fix_srev_type11v6_curve reads its circle from vertices that are
  // already fixed, and the support refits above can fix them.
  for (int k = 0; k < fd.nreal && k < (int)fd.list.size(); ++k) {
    const int ei = fd.list[k];
    if (ei < 0 || ei >= (int)edges->size() || done[ei]) continue;
    done[ei] = 1;
    if (fix_srev_type11v6_curve(block, ei, edges, vertices, fix_tol) != 0) {
      progress_error("Error in refix of srev type11 edge %d\n", (*edges)[ei].edge);
      result = -1;
    }
  }
  return result;
}
