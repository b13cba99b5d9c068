// Overlapping and wrongly rotated face boundaries.
#include "brep/facet/overlapping_boundaries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "brep/facet/edge_points.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

int point_count(const ogl_edge_data& e) { return e.npts2 > 0 ? e.npts2 : e.npts; }

const char* label() { return translator_identity_record.source_id_label.c_str(); }

int slot_id(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

int box_min_uses = 2;
shared_point_box_counts box_counts;

void box_add(double box[6], const double* p) {
  for (int c = 0; c < 3; ++c) {
    box[c] = std::min(box[c], p[c]);
    box[3 + c] = std::max(box[3 + c], p[c]);
  }
}

// A box holding every foot that project_point_to_curve can give at a parameter inside the
// curve's extents, and the largest coordinate size in it: the whole circle or ellipse (the
// foot lies on it); the segment of a two-point string (a foot inside its extents lies
// between its ends); the control points of an untrimmed B-spline whose knot range is its
// domain (clamped) with positive weights, where every curve point and sample chord lies,
// and the Newton feet off samples lie within 1e-3 (they are taken only that near). false
// for any other curve: it is always projected.
bool curve_foot_box(gco_block* block, int gco_id, double box[6], double* size) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record) return false;
  for (int c = 0; c < 3; ++c) box[c] = 1e300, box[3 + c] = -1e300;
  if (s->header->type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(s->record);
    if (c->type != 'a' && c->type != 'e') return false;
    const double r = std::max(std::fabs(c->hmajor), c->type == 'e' ? std::fabs(c->hminor) : 0.0);
    for (int i = 0; i < 3; ++i) {
      const double* o = c->orient[i];
      const double centre = o[0] * c->vertex[0] + o[1] * c->vertex[1] + o[2] * c->vertex[2];
      const double h = r * std::sqrt(o[0] * o[0] + o[1] * o[1]);
      box[i] = centre - h;
      box[3 + i] = centre + h;
    }
  } else if (s->header->type == GCO_STRING) {
    const auto* st = static_cast<const gco::string*>(s->record);
    if (st->nsections != 1 || !st->sections || st->sections[0].npoints != 2 || !st->sections[0].points)
      return false;
    box_add(box, st->sections[0].points);
    box_add(box, st->sections[0].points + 3);
  } else if (s->header->type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(s->record);
    const int p = pc->degree, n = pc->npoints, m = pcurve_knot_count(p, n);
    if ((pc->kind != 's' && pc->kind != 'n') || pc->trim_flag || !pc->points || !pc->knots ||
        p < 1 || n < 2 || m < 2 || m - p < p - 1 || !(pc->knots[0] == pc->knots[p - 1]) ||
        !(pc->knots[m - p] == pc->knots[m - 1]))
      return false;
    for (int i = 0; i < n; ++i) {
      const double* q = pc->points + 4 * (std::size_t)i;
      if (!(q[3] > 0.0)) return false;
      const double w[3] = {pc->origin[0] + q[0], pc->origin[1] + q[1], pc->origin[2] + q[2]};
      box_add(box, w);
    }
    for (int c = 0; c < 3; ++c) box[c] -= 1e-3, box[3 + c] += 1e-3;
  } else {
    return false;
  }
  *size = 1.0;
  for (int c = 0; c < 6; ++c) {
    if (!std::isfinite(box[c])) return false;
    *size = std::max(*size, std::fabs(box[c]));
  }
  return true;
}

// Square of the distance of P from the box.
double box_distance2(const double box[6], const double* P) {
  double d2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double e = P[c] < box[c] ? box[c] - P[c] : (P[c] > box[3 + c] ? P[c] - box[3 + c] : 0.0);
    d2 += e * e;
  }
  return d2;
}

// The halves of a homogeneous Bezier piece of degree p (4 (p + 1) doubles) by de Casteljau
// at the middle: the left takes the first point of each level, the right the last.
void halve_bezier(std::vector<double> lvl, int p, std::vector<double>* left,
                  std::vector<double>* right) {
  left->clear();
  right->assign(4 * (std::size_t)(p + 1), 0.0);
  for (int r = 0; r <= p; ++r) {
    left->insert(left->end(), &lvl[0], &lvl[0] + 4);
    for (int c = 0; c < 4; ++c) (*right)[4 * (std::size_t)(p - r) + c] = lvl[4 * (std::size_t)(p - r) + c];
    for (int j = 0; j + r < p; ++j)
      for (int c = 0; c < 4; ++c)
        lvl[4 * (std::size_t)j + c] = 0.5 * (lvl[4 * (std::size_t)j + c] + lvl[4 * (std::size_t)(j + 1) + c]);
  }
}

// The span halves of a B-spline as Bezier pieces that split in two, by de Casteljau at the
// middle, where a point comes within reach of a piece's box: a curve point lies in the
// hull of a piece holding its parameter at every depth, so a point farther than the reach
// from every piece it meets gets no foot the projection could keep. Pieces split up to
// kPieceDepth times below their half, and only when asked.
constexpr int kPieceDepth = 5;

struct piece_tree {
  struct node {
    double box[6];
    std::size_t ctrl = 0;  // homogeneous Bezier points (4 (p + 1) doubles) in pts
    int child = -1;        // first of the two halves, -1 until split
    int depth = 0;
  };
  int p = 0;
  double origin[3] = {0.0, 0.0, 0.0};
  std::vector<node> nodes;  // the span halves first (roots), then pieces as they split
  int roots = 0;
  std::vector<double> pts;

  // Appends a piece from its homogeneous Bezier points; its box as bezier_half_boxes makes.
  int add(const double* h, int depth) {
    node nd;
    for (int c = 0; c < 3; ++c) nd.box[c] = 1e300, nd.box[3 + c] = -1e300;
    for (int k = 0; k <= p; ++k) {
      const double* q = h + 4 * (std::size_t)k;
      const double w[3] = {origin[0] + q[0] / q[3], origin[1] + q[1] / q[3], origin[2] + q[2] / q[3]};
      box_add(nd.box, w);
    }
    for (int c = 0; c < 3; ++c) nd.box[c] -= 1e-3, nd.box[3 + c] += 1e-3;
    nd.ctrl = pts.size();
    nd.depth = depth;
    pts.insert(pts.end(), h, h + 4 * (std::size_t)(p + 1));
    nodes.push_back(nd);
    return (int)nodes.size() - 1;
  }

  void split(int k) {
    const std::size_t w = 4 * (std::size_t)(p + 1);
    std::vector<double> left, right;
    halve_bezier(std::vector<double>(pts.begin() + (std::ptrdiff_t)nodes[(std::size_t)k].ctrl,
                                     pts.begin() + (std::ptrdiff_t)(nodes[(std::size_t)k].ctrl + w)),
                 p, &left, &right);
    const int depth = nodes[(std::size_t)k].depth + 1;
    const int a = add(left.data(), depth);
    add(right.data(), depth);
    nodes[(std::size_t)k].child = a;
  }

  // Whether every part of piece k lies farther than sqrt(r2) from P.
  bool far(int k, const double* P, double r2) {
    if (box_distance2(nodes[(std::size_t)k].box, P) > r2) return true;
    if (nodes[(std::size_t)k].depth >= kPieceDepth) return false;
    if (nodes[(std::size_t)k].child < 0) split(k);
    const int a = nodes[(std::size_t)k].child;
    return far(a, P, r2) && far(a + 1, P, r2);
  }
};

// The homogeneous Bezier points of each half of every span of a B-spline that
// curve_foot_box boxes, 4 (p + 1) doubles a half, in parameter order.
void bezier_halves(const gco::pcurve* pc, std::vector<double>* out) {
  const int p = pc->degree, n = pc->npoints;
  const bool rational = pc->rational != 0;
  // Full knot vector: the stored knots with their outermost repeats put back.
  const int m = pcurve_knot_count(p, n);
  auto U = [&](int i) { return pc->knots[std::clamp(i - 1, 0, m - 1)]; };
  std::vector<double> hp(4 * (std::size_t)(p + 1)), bz(4 * (std::size_t)(p + 1));
  for (int s = p; s <= n - 1; ++s) {
    const double a = U(s), b = U(s + 1);
    if (!(a < b)) continue;
    // Bezier point k is the blossom at (a x (p - k), b x k): de Boor with one argument a level.
    for (int k = 0; k <= p; ++k) {
      for (int j = 0; j <= p; ++j) {
        const double* q = pc->points + 4 * (std::size_t)(s - p + j);
        const double w = rational ? q[3] : 1.0;
        for (int c = 0; c < 3; ++c) hp[4 * (std::size_t)j + c] = q[c] * w;
        hp[4 * (std::size_t)j + 3] = w;
      }
      for (int r = 1; r <= p; ++r) {
        const double t = r <= k ? b : a;
        for (int j = p; j >= r; --j) {
          const double lo = U(s - p + j), hi = U(s + 1 + j - r);
          const double al = (t - lo) / (hi - lo);
          for (int c = 0; c < 4; ++c)
            hp[4 * (std::size_t)j + c] = (1.0 - al) * hp[4 * (std::size_t)(j - 1) + c] + al * hp[4 * (std::size_t)j + c];
        }
      }
      for (int c = 0; c < 4; ++c) bz[4 * (std::size_t)k + c] = hp[4 * (std::size_t)p + c];
    }
    std::vector<double> left, right;
    halve_bezier(bz, p, &left, &right);
    out->insert(out->end(), left.begin(), left.end());
    out->insert(out->end(), right.begin(), right.end());
  }
}

// The piece tree of a B-spline: its span halves as roots.
void init_piece_tree(const gco::pcurve* pc, piece_tree* t) {
  t->p = pc->degree;
  for (int c = 0; c < 3; ++c) t->origin[c] = pc->origin[c];
  std::vector<double> halves;
  bezier_halves(pc, &halves);
  const std::size_t w = 4 * (std::size_t)(t->p + 1);
  for (std::size_t k = 0; k + w <= halves.size(); k += w) t->add(&halves[k], 0);
  t->roots = (int)t->nodes.size();
}

// Boxes (six doubles each, grown by 1e-3) of the Bezier points of each half of every span
// of a B-spline that curve_foot_box boxes (positive weights, clamped, untrimmed). A curve
// point lies in the hull of the Bezier points of a half holding its parameter, so every
// foot the projection keeps (a curve point inside the extents, or a Newton foot within
// 1e-3 of a sample, which is a curve point) lies in one of the boxes.
void bezier_half_boxes(const gco::pcurve* pc, std::vector<double>* out) {
  piece_tree t;
  init_piece_tree(pc, &t);
  for (const piece_tree::node& nd : t.nodes) out->insert(out->end(), nd.box, nd.box + 6);
}

}  // namespace

int shared_point_curve_boxes(gco_block* block, int gco_id, std::vector<double>* boxes) {
  boxes->assign(6, 0.0);
  double size = 1.0;
  if (!curve_foot_box(block, gco_id, boxes->data(), &size)) {
    boxes->clear();
    return 0;
  }
  gco_slot* s = gco_slot_at(block, gco_id);
  if (s->header->type == GCO_PCURVE) bezier_half_boxes(static_cast<gco::pcurve*>(s->record), boxes);
  return (int)boxes->size() / 6;
}

int shared_point_piece_boxes(gco_block* block, int gco_id, std::vector<double>* boxes) {
  boxes->clear();
  gco_slot* s = gco_slot_at(block, gco_id);
  double whole[6], size = 1.0;
  if (!curve_foot_box(block, gco_id, whole, &size) || s->header->type != GCO_PCURVE) return 0;
  piece_tree t;
  init_piece_tree(static_cast<gco::pcurve*>(s->record), &t);
  for (std::size_t k = 0; k < t.nodes.size(); ++k)
    if (t.nodes[k].depth < kPieceDepth) t.split((int)k);
  for (const piece_tree::node& nd : t.nodes)
    if (nd.depth == kPieceDepth) boxes->insert(boxes->end(), nd.box, nd.box + 6);
  return (int)boxes->size() / 6;
}

int set_shared_point_box_min_uses(int uses) {
  const int old = box_min_uses;
  box_min_uses = uses;
  return old;
}

shared_point_box_counts shared_point_box_stats() { return box_counts; }

void reset_shared_point_box_stats() { box_counts = shared_point_box_counts{}; }

void fill_face_boundary_polygon(const ogl_face_data& face, const std::vector<ogl_edge_data>& edges,
                                const face_edge_order& order, boundary_polygon* poly) {
  int total = 0;
  for (int e : order.edge) total += point_count(edges[(std::size_t)e]);
  boundary_polygon p;
  p.points.assign((std::size_t)(4 * total + 4), 0.0);
  p.flags.assign((std::size_t)(total + 1), 0);
  p.ids.assign((std::size_t)(3 * total + 1), 0);
  p.edge_starts.assign(order.edge.size(), 0);
  p.nedges = (int)order.edge.size();
  p.nloops = (int)face.edges_per_loop.size();
  int k = 0;
  for (int nl : face.edges_per_loop) {
    const int first = p.npoints;
    for (int i = 0; i < nl; ++i, ++k) {
      const ogl_edge_data& ed = edges[(std::size_t)order.edge[(std::size_t)k]];
      const int off = order.offset[(std::size_t)k], dir = order.dir[(std::size_t)k];
      const int s = order.start[(std::size_t)k];
      p.edge_starts[(std::size_t)k] = i == 0 ? -p.npoints : p.npoints;
      for (int j = 0; j + 1 < point_count(ed); ++j) {
        const int idx = s + dir * j;
        p.points[(std::size_t)(2 * p.npoints)] = ed.uv[(std::size_t)(off + 2 * idx)];
        p.points[(std::size_t)(2 * p.npoints + 1)] = ed.uv[(std::size_t)(off + 2 * idx + 1)];
        p.flags[(std::size_t)p.npoints] = 1;
        p.ids[(std::size_t)p.npoints] = ed.point_ids[(std::size_t)idx];
        ++p.npoints;
      }
    }
    for (int i = first; i < p.npoints; ++i) {
      const int h = i > first ? i - 1 : p.npoints - 1;
      p.area += (p.points[(std::size_t)(2 * i)] - p.points[(std::size_t)(2 * h)]) *
                (p.points[(std::size_t)(2 * i + 1)] + p.points[(std::size_t)(2 * h + 1)]);
    }
    if (p.npoints > first) p.flags[(std::size_t)first] = -1;
  }
  *poly = std::move(p);
}

int build_face_boundary_polygon(const ogl_face_data& face, int face_index,
                                const std::vector<ogl_edge_data>& edges, boundary_polygon* poly) {
  face_edge_order order;
  if (order_face_edges(face, face_index, edges, &order) != 0) return -1;
  fill_face_boundary_polygon(face, edges, order, poly);
  return 0;
}

int check_loop_rotation(const double* points, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    const int h = i > 0 ? i - 1 : count - 1;
    sum += (points[2 * i] - points[2 * h]) * (points[2 * i + 1] + points[2 * h + 1]);
  }
  return sum < 0.0 ? 0 : -1;
}

int segments_closest_point(const double a0[3], const double a1[3], const double b0[3],
                           const double b1[3], double point[3]) {
  double p[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
  double q[3] = {b1[0] - b0[0], b1[1] - b0[1], b1[2] - b0[2]};
  double n[3] = {0, 0, 0}, r[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) point[i] = a0[i];
  if (std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < 1e-4 ||
      std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) < 1e-4)
    return -1;
  if (vec_normalize(p) != 0 || vec_normalize(q) != 0) return -1;
  if (vec_unit_cross(p, q, n, 1e-4) != 0) return -1;
  if (vec_unit_cross(n, p, r, 1e-4) != 0) return -1;
  const double d0[3] = {b0[0] - a0[0], b0[1] - a0[1], b0[2] - a0[2]};
  const double d1[3] = {b1[0] - a0[0], b1[1] - a0[1], b1[2] - a0[2]};
  auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  const double c0 = dot(d0, r), c1 = dot(d1, r) - c0;
  if (std::fabs(c1) < 1e-4) return -1;
  const double w0 = dot(d0, p), w1 = dot(d1, p);
  const double w = w0 - (w1 - w0) * c0 / c1;
  for (int i = 0; i < 3; ++i) point[i] = a0[i] + w * p[i];
  return 0;
}

int select_crossing_uses(std::vector<int>* counters, int a, int b,
                         const std::vector<int>& use_starts, int use_count, int pass,
                         int refine[2]) {
  refine[0] = refine[1] = -1;
  use_count = std::min(use_count, (int)use_starts.size());
  auto holder = [&](int pt) {
    int u = -1;
    for (int k = 0; k < use_count; ++k)
      if (std::abs(use_starts[(std::size_t)k]) <= pt) u = k;
    return u;
  };
  const int ua = holder(a), ub = holder(b);
  if (ua < 0 || ub < 0) return -1;
  if ((int)counters->size() < use_count) counters->resize((std::size_t)use_count, 0);
  ++(*counters)[(std::size_t)ua];
  if (ub != ua) ++(*counters)[(std::size_t)ub];
  const bool may_a = (*counters)[(std::size_t)ua] < 3, may_b = (*counters)[(std::size_t)ub] < 3;
  if (!may_a && !may_b) return -1;
  auto loop_of = [&](int u) {
    int l = 0;
    for (int k = 1; k <= u; ++k)
      if (use_starts[(std::size_t)k] < 0) ++l;
    return l;
  };
  if (pass == 1 && may_a && may_b && ub == ua + 1 && loop_of(ua) == loop_of(ub)) {
    const int second_first = std::abs(use_starts[(std::size_t)ub]);
    if (a + 1 == second_first) {
      refine[0] = ua;
      return 0;
    }
    if (b == second_first) {
      refine[0] = ub;
      return 0;
    }
  }
  int n = 0;
  if (may_a) refine[n++] = ua;
  if (may_b && ub != ua) refine[n++] = ub;
  return 0;
}

int quadruple_face_grid(std::vector<ogl_face_data>* faces, int face_index) {
  if (face_index < 0 || (std::size_t)face_index >= faces->size()) return -1;
  ogl_face_data& f = (*faces)[(std::size_t)face_index];
  if ((f.nuvals > 2 && (int)f.u_values.size() < f.nuvals) ||
      (f.nvvals > 2 && (int)f.v_values.size() < f.nvvals))
    return -1;
  auto four = [](std::vector<double>* vals, int* n) {
    if (*n <= 2) return;
    std::vector<double> out;
    for (int i = 0; i + 1 < *n; ++i) {
      const double a = (*vals)[(std::size_t)i], b = (*vals)[(std::size_t)i + 1];
      for (int j = 0; j < 4; ++j) out.push_back(a + (b - a) * j / 4.0);
    }
    out.push_back((*vals)[(std::size_t)*n - 1]);
    *n = 4 * (*n - 1) + 1;
    *vals = std::move(out);
  };
  four(&f.u_values, &f.nuvals);
  four(&f.v_values, &f.nvvals);
  return 0;
}

int quadruple_edge_points(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                          std::vector<ogl_edge_data>* edges, int edge_index,
                          facet_point_store* store) {
  if (edge_index < 0 || (std::size_t)edge_index >= edges->size()) return -1;
  ogl_edge_data& e = (*edges)[(std::size_t)edge_index];
  const int n = point_count(e);
  if (n < 2 || (int)e.params.size() < n || (int)e.point_ids.size() < n) return -1;
  const int m = 4 * (n - 1) + 1;
  std::vector<double> fresh;
  for (int j = 0; j + 1 < n; ++j)
    for (int q = 1; q < 4; ++q)
      fresh.push_back(e.params[(std::size_t)j] + (e.params[(std::size_t)j + 1] - e.params[(std::size_t)j]) * q / 4.0);
  std::vector<double> xyz(3 * fresh.size());
  if (eval_gco_curve(block, e.curve, (int)fresh.size(), fresh.data(), 1, xyz.data()) != 0) {
    progress_error("  Failure to evaluate curve %s %d to correct overlapping edge\n", label(),
                   slot_id(block, e.curve));
    return -1;
  }
  if (grow_facet_point_store(store, (int)fresh.size()) != 0) return -1;
  std::vector<double> params;
  std::vector<int> ids;
  for (int j = 0; j < n; ++j) {
    params.push_back(e.params[(std::size_t)j]);
    ids.push_back(e.point_ids[(std::size_t)j]);
    if (j + 1 == n) break;
    for (int q = 0; q < 3; ++q) {
      const std::size_t f = (std::size_t)(3 * j + q);
      const int id = store->npoints++;
      for (int c = 0; c < 3; ++c) store->points[(std::size_t)(3 * id + c)] = xyz[3 * f + (std::size_t)c];
      params.push_back(fresh[f]);
      ids.push_back(id);
    }
  }
  // The uv and points of the finer edge replace the old ones only when all are made.
  ogl_edge_data finer = e;
  finer.params = params;
  finer.point_ids = ids;
  finer.npts = finer.npts2 = m;
  finer.uv.assign(4 * (std::size_t)m, 0.0);
  std::vector<double> sp((std::size_t)m), sx(3 * (std::size_t)m);
  if (compute_edge_uv_points(block, &finer, sp.data(), sx.data(), store) != 0) return -1;
  e = std::move(finer);
  const double T = brep_options.surface_facet_tol;
  const int fi[2] = {e.face_index[0] == face_index ? e.face_index[1] : e.face_index[0], face_index};
  for (int k : fi) {
    if (k < 0 || (std::size_t)k >= faces->size()) continue;
    ogl_face_data& f = (*faces)[(std::size_t)k];
    if (f.surface_type == 22) continue;
    if (f.nuvals > 0) {
      if (quadruple_face_grid(faces, k) != 0) return -1;
    } else if (build_face_grid(block, k, faces->data(), T / 16.0) != 0) {
      return -1;
    }
  }
  return 0;
}

int insert_edge_points(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                       std::vector<ogl_edge_data>* edges, int edge_index, int n,
                       const double* parameters, facet_point_store* store) {
  if (edge_index < 0 || (std::size_t)edge_index >= edges->size() || n <= 0) return -1;
  ogl_edge_data& e = (*edges)[(std::size_t)edge_index];
  const int old = point_count(e);
  if (old < 2 || (int)e.params.size() < old || (int)e.point_ids.size() < old) return -1;
  std::vector<double> xyz(3 * (std::size_t)n);
  if (eval_gco_curve(block, e.curve, n, parameters, 0, xyz.data()) != 0) {
    progress_error("  Failure to evaluate curve %s %d to correct overlapping edge\n", label(),
                   slot_id(block, e.curve));
    return -1;
  }
  double c0 = 0.0, c1 = 0.0;
  if (get_curve_extents(block, e.curve, &c0, &c1) != 0) {
    progress_error("  Failure to get curve %s %d extents\n", label(), slot_id(block, e.curve));
    return -1;
  }
  if (std::fabs(c1 - c0) < 1e-6) {
    progress_error("  Degenerate curve %s %d extents\n", label(), slot_id(block, e.curve));
    return -1;
  }
  std::vector<double> params{e.params[0]};
  std::vector<int> ids{e.point_ids[0]};
  std::vector<int> take;  // index into parameters of every point to add
  int next = 0;
  for (int j = 1; j < old; ++j) {
    const double pj = e.params[(std::size_t)j];
    while (next < n) {
      const double t = (parameters[next] - c0) / (c1 - c0);
      if (!(t < pj)) break;
      if (t < pj - 1e-4 && t > params.back() + 1e-4) {
        params.push_back(t);
        ids.push_back(-1 - next);
        take.push_back(next);
      }
      ++next;
    }
    params.push_back(pj);
    ids.push_back(e.point_ids[(std::size_t)j]);
  }
  if (take.empty()) return 0;
  if (grow_facet_point_store(store, (int)take.size()) != 0) return -1;
  const int first_new = store->npoints;
  ogl_edge_data finer = e;
  for (int& id : ids)
    if (id < 0) {
      const int k = -1 - id;
      id = store->npoints++;
      for (int c = 0; c < 3; ++c) store->points[(std::size_t)(3 * id + c)] = xyz[(std::size_t)(3 * k + c)];
    }
  const int m = (int)params.size();
  finer.params = params;
  finer.point_ids = ids;
  finer.npts = finer.npts2 = m;
  // The ends keep the uv they had on both faces.
  double ends[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int f = 0; f < 2; ++f) {
    const std::size_t first = 2 * (std::size_t)old * (std::size_t)f;
    if (e.uv.size() < first + 2 * (std::size_t)old) continue;
    ends[4 * f] = e.uv[first];
    ends[4 * f + 1] = e.uv[first + 1];
    ends[4 * f + 2] = e.uv[first + 2 * (std::size_t)old - 2];
    ends[4 * f + 3] = e.uv[first + 2 * (std::size_t)old - 1];
  }
  finer.uv.assign(4 * (std::size_t)m, 0.0);
  if (project_edge_uv_points(block, &finer, ends, store) != 0) {
    store->npoints = first_new;
    return -1;
  }
  e = std::move(finer);
  const double T = brep_options.surface_facet_tol;
  const int fi[2] = {e.face_index[0] == face_index ? e.face_index[1] : e.face_index[0], face_index};
  for (int k : fi) {
    if (k < 0 || (std::size_t)k >= faces->size()) continue;
    ogl_face_data& f = (*faces)[(std::size_t)k];
    if (f.surface_type != 22 && f.nuvals == 0 && build_face_grid(block, k, faces->data(), T / 4.0) != 0)
      return -1;
  }
  return 1;
}

int add_shared_edge_points(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                           std::vector<ogl_edge_data>* edges, int pass, facet_point_store* store) {
  const ogl_face_data& f = (*faces)[(std::size_t)face_index];
  face_edge_order order;
  if (order_face_edges(f, face_index, *edges, &order) != 0) return -1;
  const int K = (int)order.edge.size();
  const double T = brep_options.surface_facet_tol;
  std::vector<double> lo((std::size_t)K), hi((std::size_t)K);
  for (int l = 0; l < K; ++l) {
    double a = 0.0, b = 0.0;
    if (get_curve_extents(block, (*edges)[(std::size_t)order.edge[(std::size_t)l]].curve, &a, &b) != 0)
      return -1;
    lo[(std::size_t)l] = std::min(a, b);
    hi[(std::size_t)l] = std::max(a, b);
  }
  std::vector<std::vector<double>> found((std::size_t)K);
  // Per use, a box around its curve's feet grown by the acceptance distance (and a
  // rounding margin): a point outside it cannot get a foot within T.
  std::vector<double> boxes;
  std::vector<double> reach2;
  std::vector<char> boxed((std::size_t)K, 0);
  std::vector<piece_tree> pieces;          // the B-splines' span halves, split as needed
  if (K >= box_min_uses) {
    boxes.assign(6 * (std::size_t)K, 0.0);
    reach2.assign((std::size_t)K, 0.0);
    pieces.resize((std::size_t)K);
    for (int l = 0; l < K; ++l) {
      double size = 1.0;
      const int curve = (*edges)[(std::size_t)order.edge[(std::size_t)l]].curve;
      if (!curve_foot_box(block, curve, &boxes[6 * (std::size_t)l], &size)) continue;
      const double reach = T + 1e-9 * size;
      reach2[(std::size_t)l] = reach * reach;
      gco_slot* cs = gco_slot_at(block, curve);
      // A B-spline gets its sample table at its first projection; until then it is projected.
      boxed[(std::size_t)l] = cs->header->type == GCO_PCURVE ? 2 : 1;
      if (boxed[(std::size_t)l] == 2)
        init_piece_tree(static_cast<gco::pcurve*>(cs->record), &pieces[(std::size_t)l]);
    }
  }
  // Whether every foot use l's curve can give inside its extents lies farther than T from P.
  auto out_of_reach = [&](int l, const double* P) {
    const double r2 = reach2[(std::size_t)l];
    if (box_distance2(&boxes[6 * (std::size_t)l], P) > r2) return true;
    piece_tree& t = pieces[(std::size_t)l];
    for (int k = 0; k < t.roots; ++k)
      if (!t.far(k, P, r2)) return false;
    return t.roots > 0;
  };
  int k0 = 0;
  for (int nl : f.edges_per_loop) {
    for (int j = k0; j < k0 + nl; ++j) {
      const ogl_edge_data& ej = (*edges)[(std::size_t)order.edge[(std::size_t)j]];
      const int n = point_count(ej), dir = order.dir[(std::size_t)j], s = order.start[(std::size_t)j];
      const int before = j > k0 ? j - 1 : k0 + nl - 1;
      for (int q = 0; q + 1 < n; ++q) {
        const int id = ej.point_ids[(std::size_t)(s + dir * q)];
        if (id < 0 || id >= store->npoints) continue;
        const double* P = &store->points[3 * (std::size_t)id];
        for (int l = 0; l < K; ++l) {
          if (l == j || (q == 0 && l == before)) continue;
          if (order.edge[(std::size_t)l] == order.edge[(std::size_t)j]) continue;
          const int curve = (*edges)[(std::size_t)order.edge[(std::size_t)l]].curve;
          const char b = boxed[(std::size_t)l];
          if (b != 0 && out_of_reach(l, P) &&
              (b == 1 || static_cast<gco::pcurve*>(gco_slot_at(block, curve)->record)->cache)) {
            ++box_counts.skipped;
            continue;
          }
          double foot[3], t = 0.0, d = 0.0;
          ++box_counts.projected;
          if (project_point_to_curve(block, curve, P, foot, &t, &d) != 0) continue;
          if (t > lo[(std::size_t)l] && t < hi[(std::size_t)l] && d < T) {
            found[(std::size_t)l].push_back(t);
            ++box_counts.kept;
          }
        }
      }
    }
    k0 += nl;
  }
  int added = 0;
  std::vector<int> recomputed;
  for (int l = 0; l < K; ++l) {
    std::vector<double>& v = found[(std::size_t)l];
    if (v.empty()) {
      // A seam edge's two uses share one recomputation.
      const int ei = order.edge[(std::size_t)l];
      if (pass != 1 || std::find(recomputed.begin(), recomputed.end(), ei) != recomputed.end())
        continue;
      recomputed.push_back(ei);
      double ends[8];
      if (recompute_edge_uv(block, &(*edges)[(std::size_t)ei], ends, store) != 0) return -1;
      continue;
    }
    std::sort(v.begin(), v.end());
    const int rc = insert_edge_points(block, faces, face_index, edges, order.edge[(std::size_t)l],
                                      (int)v.size(), v.data(), store);
    if (rc < 0) {
      progress_error("Error in fsol edge add\n");
      return -1;
    }
    added += rc;
  }
  return added;
}

int densify_edge_points(gco_block* block, int h, std::vector<ogl_edge_data>* edges, int edge_index,
                        facet_point_store* store) {
  if (edge_index < 0 || (std::size_t)edge_index >= edges->size() || h < 1) return -1;
  ogl_edge_data& e = (*edges)[(std::size_t)edge_index];
  const int n = point_count(e);
  if (n < 2 || (int)e.params.size() < n || (int)e.point_ids.size() < n) return -1;
  std::vector<double> params;
  for (int j = 0; j + 1 < n; ++j)
    for (int q = 0; q <= h; ++q)
      params.push_back(e.params[(std::size_t)j] + (e.params[(std::size_t)j + 1] - e.params[(std::size_t)j]) * q / (h + 1.0));
  params.push_back(e.params[(std::size_t)n - 1]);
  const int m = (int)params.size();
  std::vector<double> xyz(3 * (std::size_t)m);
  if (eval_gco_curve(block, e.curve, m, params.data(), 1, xyz.data()) != 0) {
    progress_error("  Failure to evaluate curve %s %d to increase edge definition\n", label(),
                   slot_id(block, e.curve));
    return -1;
  }
  if (grow_facet_point_store(store, h * (n - 1)) != 0) return -1;
  const int first_new = store->npoints;
  std::vector<int> ids;
  for (int i = 0; i < m; ++i) {
    if (i % (h + 1) == 0) {
      ids.push_back(e.point_ids[(std::size_t)(i / (h + 1))]);
      continue;
    }
    const int id = store->npoints++;
    for (int c = 0; c < 3; ++c) store->points[(std::size_t)(3 * id + c)] = xyz[(std::size_t)(3 * i + c)];
    ids.push_back(id);
  }
  ogl_edge_data finer = e;
  finer.params = params;
  finer.point_ids = ids;
  finer.npts = finer.npts2 = m;
  finer.uv.assign(4 * (std::size_t)m, 0.0);
  std::vector<double> sp((std::size_t)m), sx(3 * (std::size_t)m);
  if (compute_edge_uv_points(block, &finer, sp.data(), sx.data(), store) != 0) {
    store->npoints = first_new;
    return -1;
  }
  e = std::move(finer);
  return 0;
}

int check_srev_face_edges(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                          std::vector<ogl_edge_data>* edges, facet_point_store* store) {
  const ogl_face_data& f = (*faces)[(std::size_t)face_index];
  const double T = brep_options.surface_facet_tol;
  const int K = (int)f.edge_list.size() / 2;
  std::vector<int> uses;
  for (int k = 0; k < K; ++k) {
    const int e = f.edge_list[(std::size_t)(K + k)];
    if (e >= 0 && (std::size_t)e < edges->size()) uses.push_back(e);
  }
  bool dense = false;
  // Where a list gives each point its one-point bits, an edge's chord middles are evaluated
  // in one call; should that call fail, they are evaluated one by one as before (so a failure
  // past the point the check stops at, and its message, stay as they were).
  const bool listed = surface_list_is_pointwise(block, f.surface);
  thread_local std::vector<double> mids, at;
  for (int e : uses) {
    const ogl_edge_data& ed = (*edges)[(std::size_t)e];
    const int n = point_count(ed);
    const int side = ed.face_index[0] == face_index ? 0 : ed.face_index[1] == face_index ? 1 : -1;
    if (n < 2 || side < 0 || ed.uv.size() < 2 * (std::size_t)n * (std::size_t)(side + 1)) continue;
    bool have = false;
    if (listed) {
      mids.resize(2 * (std::size_t)(n - 1));
      at.resize(3 * (std::size_t)(n - 1));
      for (int j = 0; j + 1 < n; ++j) {
        const double* a = &ed.uv[(std::size_t)(2 * n * side + 2 * j)];
        mids[2 * (std::size_t)j] = 0.5 * (a[0] + a[2]);
        mids[2 * (std::size_t)j + 1] = 0.5 * (a[1] + a[3]);
      }
      have = eval_surface_points(block, f.surface, n - 1, mids.data(), at.data()) == 0;
    }
    for (int j = 0; j + 1 < n && !dense; ++j) {
      const double* a = &ed.uv[(std::size_t)(2 * n * side + 2 * j)];
      const double mid[2] = {0.5 * (a[0] + a[2]), 0.5 * (a[1] + a[3])};
      double S[3];
      if (have) {
        for (int c = 0; c < 3; ++c) S[c] = at[3 * (std::size_t)j + c];
      } else if (eval_surface_points(block, f.surface, 1, mid, S) != 0) {
        progress_error("Error in evaluation of srev check point\n");
        return -1;
      }
      const int i0 = ed.point_ids[(std::size_t)j], i1 = ed.point_ids[(std::size_t)j + 1];
      if (i0 < 0 || i1 < 0 || i0 >= store->npoints || i1 >= store->npoints) continue;
      const double* P0 = &store->points[3 * (std::size_t)i0];
      const double* P1 = &store->points[3 * (std::size_t)i1];
      double d2 = 0.0;
      for (int c = 0; c < 3; ++c) d2 += (S[c] - 0.5 * (P0[c] + P1[c])) * (S[c] - 0.5 * (P0[c] + P1[c]));
      // The distance from the chord's line matters only past the midpoint test.
      if (!(d2 > 2 * T * T)) continue;
      double foot[3], t = 0.0, dl = 0.0;
      vec_project_point_to_line(P0, P1, S, 3, foot, &t, &dl);
      if (dl > 1.5 * T) dense = true;
    }
    if (dense) break;
  }
  if (dense) {
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    for (int e : uses) {
      ogl_edge_data& ed = (*edges)[(std::size_t)e];
      const int g = point_count(ed);
      gco_slot* cs = gco_slot_at(block, ed.curve);
      if (g >= 25 || (cs && cs->header && cs->header->type == GCO_STRING)) continue;
      const int h = g <= 2 ? 9 : g == 3 ? 5 : g <= 9 ? 3 : g <= 15 ? 2 : 1;
      if (densify_edge_points(block, h, edges, e, store) != 0) return -1;
      const int other = ed.face_index[0] == face_index ? ed.face_index[1] : ed.face_index[0];
      if (other >= 0 && (std::size_t)other < faces->size() && other != face_index) {
        ogl_face_data& of = (*faces)[(std::size_t)other];
        if (of.surface_type != 22 && of.nuvals == 0 && build_face_grid(block, other, faces->data(), T) != 0)
          return -1;
      }
    }
  }
  if ((*faces)[(std::size_t)face_index].nuvals == 0 &&
      build_face_grid(block, face_index, faces->data(), T) != 0)
    return -1;
  return 0;
}

int correct_crossing_edges(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                           std::vector<int>* counters, int a, int b,
                           const std::vector<int>& use_starts, int use_count,
                           std::vector<ogl_edge_data>* edges, int pass, facet_point_store* store) {
  int refine[2] = {-1, -1};
  if (select_crossing_uses(counters, a, b, use_starts, use_count, pass, refine) != 0) return -1;
  const ogl_face_data& f = (*faces)[(std::size_t)face_index];
  const int K = (int)f.edge_list.size() / 2;
  for (int u : refine) {
    if (u < 0 || u >= K) continue;
    const int e = (*faces)[(std::size_t)face_index].edge_list[(std::size_t)(K + u)];
    if (quadruple_edge_points(block, faces, face_index, edges, e, store) != 0) return -1;
  }
  return 0;
}

namespace {

// From this many points on the crossing searches go through the segment grid (measured
// over the sample parts' facetting).
int grid_min_points = 32;

// Segments of a uv polyline (segment k from point k to k + 1, the last closing onto the
// first when closed) binned in a uniform grid by their boxes. A box is grown by 1e-6 of the
// polyline's box diagonal: segments_cross rounds its parameters to within about 1e-10 of
// that along either segment, so segments whose grown boxes are apart never pass it.
struct segment_grid {
  int nx = 0, ny = 0;
  double x0 = 0.0, y0 = 0.0, sx = 1.0, sy = 1.0;  // cells per unit of u, v
  std::vector<double> box;   // per segment: low u, low v, high u, high v
  std::vector<int> span;     // per segment: its first, last cell column, first, last row
  std::vector<int> first;    // per cell: its first entry in items (one more at the end)
  std::vector<int> items;    // segment numbers cell by cell, ascending
  std::vector<int> mark;     // per segment: the last segment that collected it
  std::vector<int> cands;
  std::vector<int> next;     // per cell: its first entry above the last segment asked
                             // (later_candidates, asked in ascending order)
  std::vector<int> fill;

  // Any cell numbering that never falls as the coordinate rises finds the same meeting
  // boxes; truncation is the floor once t >= 0.
  int cell_x(double x) const {
    const double t = (x - x0) * sx;
    return t < 1.0 ? 0 : t >= nx ? nx - 1 : (int)t;
  }
  int cell_y(double y) const {
    const double t = (y - y0) * sy;
    return t < 1.0 ? 0 : t >= ny ? ny - 1 : (int)t;
  }
  void cell_span(const double* bx, int* sp) const {
    sp[0] = cell_x(bx[0]);
    sp[1] = cell_x(bx[2]);
    sp[2] = cell_y(bx[1]);
    sp[3] = cell_y(bx[3]);
  }
  // f(c) for every cell c of the span (cell_span), row by row.
  template <typename F>
  void each_cell(const int* sp, F f) const {
    for (int y = sp[2]; y <= sp[3]; ++y)
      for (int x = sp[0]; x <= sp[1]; ++x) f((std::size_t)y * nx + x);
  }
};

// false when a coordinate is not finite (the caller then compares every pair). The boxes
// grow by pad when it is given (not negative), else by 1e-6 of the polyline's box diagonal.
bool build_segment_grid(const double* uv, int npts, int nseg, bool closed, segment_grid* g,
                        double given_pad = -1.0) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int i = 0; i < npts; ++i) {
    const double u = uv[2 * i], v = uv[2 * i + 1];
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    lo[0] = std::min(lo[0], u);
    hi[0] = std::max(hi[0], u);
    lo[1] = std::min(lo[1], v);
    hi[1] = std::max(hi[1], v);
  }
  const double W = hi[0] - lo[0], H = hi[1] - lo[1];
  const double pad = given_pad >= 0.0 ? given_pad : 1e-6 * std::sqrt(W * W + H * H);
  // Spans so wide that the cell sizes overflow: every pair is compared.
  if (!std::isfinite(W + H + 4 * pad)) return false;
  g->box.resize(4 * (std::size_t)nseg);
  for (int k = 0; k < nseg; ++k) {
    const double* a = uv + 2 * k;
    const double* b = uv + 2 * (closed && k + 1 == npts ? 0 : k + 1);
    double* bx = &g->box[4 * (std::size_t)k];
    bx[0] = std::min(a[0], b[0]) - pad;
    bx[1] = std::min(a[1], b[1]) - pad;
    bx[2] = std::max(a[0], b[0]) + pad;
    bx[3] = std::max(a[1], b[1]) + pad;
  }
  // About one cell per segment, shaped like the box.
  const double side = std::sqrt(std::max(W, 1e-300) * std::max(H, 1e-300) / nseg);
  g->nx = W > 0.0 ? std::max(1, (int)std::ceil(std::min(W / side, 2048.0))) : 1;
  g->ny = H > 0.0 ? std::max(1, (int)std::ceil(std::min(H / side, 2048.0))) : 1;
  if ((long)g->nx * g->ny > 4L * nseg + 16) {
    g->nx = std::min(g->nx, 4 * nseg + 16);
    g->ny = std::max(1, std::min(g->ny, (4 * nseg + 16) / g->nx));
  }
  g->x0 = lo[0] - 2 * pad;
  g->y0 = lo[1] - 2 * pad;
  g->sx = W > 0.0 ? g->nx / (W + 4 * pad) : 1.0;
  g->sy = H > 0.0 ? g->ny / (H + 4 * pad) : 1.0;
  const std::size_t cells = (std::size_t)g->nx * (std::size_t)g->ny;
  g->first.assign(cells + 1, 0);
  g->span.resize(4 * (std::size_t)nseg);
  for (int k = 0; k < nseg; ++k)
    g->cell_span(&g->box[4 * (std::size_t)k], &g->span[4 * (std::size_t)k]);
  // Counts per cell, then the segments in place, in ascending order.
  int* const first = g->first.data();
  for (int k = 0; k < nseg; ++k)
    g->each_cell(&g->span[4 * (std::size_t)k], [&](std::size_t c) { ++first[c + 1]; });
  for (std::size_t c = 0; c < cells; ++c) first[c + 1] += first[c];
  g->items.resize((std::size_t)first[cells]);
  g->fill.assign(g->first.begin(), g->first.end() - 1);
  int* const fill = g->fill.data();
  int* const items = g->items.data();
  for (int k = 0; k < nseg; ++k)
    g->each_cell(&g->span[4 * (std::size_t)k], [&](std::size_t c) { items[fill[c]++] = k; });
  g->mark.assign((std::size_t)nseg, -1);
  g->next.assign(g->first.begin(), g->first.end() - 1);
  return true;
}

// Segments after i whose grown boxes meet segment i's, ascending, into g->cands. Asked for
// i in ascending order after build_segment_grid: a cell's entries not above i are passed
// for good.
void later_candidates(segment_grid* g, int i) {
  g->cands.clear();
  const double* bi = &g->box[4 * (std::size_t)i];
  g->each_cell(&g->span[4 * (std::size_t)i], [&](std::size_t c) {
    int e = g->next[c];
    const int end = g->first[c + 1];
    while (e < end && g->items[(std::size_t)e] <= i) ++e;
    g->next[c] = e;
    for (; e < end; ++e) {
      const int j = g->items[(std::size_t)e];
      if (g->mark[(std::size_t)j] == i) continue;
      g->mark[(std::size_t)j] = i;
      const double* bj = &g->box[4 * (std::size_t)j];
      if (bj[0] <= bi[2] && bi[0] <= bj[2] && bj[1] <= bi[3] && bi[1] <= bj[3])
        g->cands.push_back(j);
    }
  });
  // One cell's entries come ascending already.
  const int* sp = &g->span[4 * (std::size_t)i];
  if (sp[0] != sp[1] || sp[2] != sp[3]) std::sort(g->cands.begin(), g->cands.end());
}

// The grid the crossing searches build, its arrays kept from call to call (no search calls
// another).
segment_grid& work_grid() {
  thread_local segment_grid g;
  return g;
}

// The last loops searched for a self crossing and what the search gave: the edge stage's
// correction searches a face's loops, and the facetting of the face often searches the same
// points again. An answer is taken only for points equal bit for bit.
struct loop_answer {
  std::uint64_t hash = 0;
  int rc = 0, seg1 = 0, seg2 = 0;
  std::vector<double> uv;
};
constexpr std::size_t kLoopAnswers = 32;

struct loop_answers {
  loop_answer slots[kLoopAnswers];
  std::size_t next = 0;
};

loop_answers& kept_loop_answers() {
  thread_local loop_answers a;
  return a;
}

// The hash picks the candidates (each is compared in full): the count and a few points.
std::uint64_t loop_hash(const double* uv, int n) {
  std::uint64_t h = 1469598103934665603ULL ^ (std::uint64_t)(unsigned)n;
  const int step = std::max(1, n / 8);
  for (int i = 0; i < n; i += step)
    for (int c = 0; c < 2; ++c) {
      std::uint64_t w;
      std::memcpy(&w, uv + 2 * i + c, sizeof w);
      h = (h ^ w) * 1099511628211ULL;
      h ^= h >> 29;
    }
  return h;
}

const loop_answer* find_loop_answer(std::uint64_t h, const double* uv, int n) {
  const std::size_t bytes = 2 * (std::size_t)n * sizeof(double);
  for (const loop_answer& a : kept_loop_answers().slots)
    if (a.hash == h && a.uv.size() == 2 * (std::size_t)n && std::memcmp(a.uv.data(), uv, bytes) == 0)
      return &a;
  return nullptr;
}

void keep_loop_answer(std::uint64_t h, const double* uv, int n, int rc, int seg1, int seg2) {
  loop_answers& all = kept_loop_answers();
  loop_answer& a = all.slots[all.next++ % kLoopAnswers];
  a.hash = h;
  a.rc = rc;
  a.seg1 = seg1;
  a.seg2 = seg2;
  a.uv.assign(uv, uv + 2 * (std::size_t)n);
}

}  // namespace

namespace {

// The plain scans' pairs in their order, a pair passed over where the segments' boxes, grown
// by 1e-6 of the diagonal of the box of every point, stay apart: segments_cross never finds
// a crossing there (its parameters' rounding moves the meeting point by far less). loops:
// one loop (uv2 null: pairs i < j of uv1) or two (every i of uv1 with every j of uv2).
// -1 with the first crossing pair, 0 for none; -2 where a coordinate is not finite (nothing
// searched).
int boxed_pair_scan(const double* uv1, int n1, const double* uv2, int n2, int* seg1, int* seg2) {
  const bool two = uv2 != nullptr;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const auto& [uv, n] : {std::pair<const double*, int>{uv1, n1}, {uv2, two ? n2 : 0}})
    for (int i = 0; i < 2 * n; ++i) {
      if (!std::isfinite(uv[i])) return -2;
      lo[i % 2] = std::min(lo[i % 2], uv[i]);
      hi[i % 2] = std::max(hi[i % 2], uv[i]);
    }
  const double W = hi[0] - lo[0], H = hi[1] - lo[1];
  const double pad = 1e-6 * std::sqrt(W * W + H * H);
  thread_local std::vector<double> boxes;
  const int m = n1 + (two ? n2 : 0);
  boxes.resize(4 * static_cast<std::size_t>(m));
  auto fill = [&](const double* uv, int n, double* out) {
    for (int i = 0; i < n; ++i) {
      const double* a = uv + 2 * i;
      const double* b = uv + 2 * ((i + 1) % n);
      double* o = out + 4 * static_cast<std::size_t>(i);
      o[0] = std::min(a[0], b[0]) - pad, o[1] = std::min(a[1], b[1]) - pad;
      o[2] = std::max(a[0], b[0]) + pad, o[3] = std::max(a[1], b[1]) + pad;
    }
  };
  fill(uv1, n1, boxes.data());
  const double* B1 = boxes.data();
  const double* B2 = B1;
  if (two) {
    fill(uv2, n2, boxes.data() + 4 * static_cast<std::size_t>(n1));
    B2 = B1 + 4 * static_cast<std::size_t>(n1);
  }
  const double* other = two ? uv2 : uv1;
  const int no = two ? n2 : n1;
  for (int i = 0; i < n1; ++i) {
    const double* bi = B1 + 4 * static_cast<std::size_t>(i);
    for (int j = two ? 0 : i + 1; j < no; ++j) {
      const double* bj = B2 + 4 * static_cast<std::size_t>(j);
      if (!(bj[0] <= bi[2] && bi[0] <= bj[2] && bj[1] <= bi[3] && bi[1] <= bj[3])) continue;
      double ta = 0.0, tb = 0.0;
      if (segments_cross(uv1 + 2 * i, uv1 + 2 * ((i + 1) % n1), other + 2 * j,
                         other + 2 * ((j + 1) % no), &ta, &tb)) {
        *seg1 = i;
        *seg2 = j;
        return -1;
      }
    }
  }
  return 0;
}

}  // namespace

int set_crossing_grid_min_points(int points) {
  const int old = grid_min_points;
  grid_min_points = points;
  return old;
}

int find_loop_self_crossing_indexed(const double* uv, int n, int* seg1, int* seg2) {
  if (n < 2) return find_loop_self_crossing(uv, n, seg1, seg2);
  if (n < grid_min_points) {
    const int rc = boxed_pair_scan(uv, n, nullptr, 0, seg1, seg2);
    return rc != -2 ? rc : find_loop_self_crossing(uv, n, seg1, seg2);
  }
  const std::uint64_t h = loop_hash(uv, n);
  if (const loop_answer* a = find_loop_answer(h, uv, n)) {
    if (a->rc != 0) {
      *seg1 = a->seg1;
      *seg2 = a->seg2;
    }
    return a->rc;
  }
  segment_grid& g = work_grid();
  if (!build_segment_grid(uv, n, n, true, &g)) return find_loop_self_crossing(uv, n, seg1, seg2);
  for (int i = 0; i < n; ++i) {
    later_candidates(&g, i);
    for (int j : g.cands) {
      // Segments meeting at a shared point never pass segments_cross: from the one point
      // its parameters come out 0 and 1 to within far less than its 1e-6 margins.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      double ta = 0.0, tb = 0.0;
      if (segments_cross(uv + 2 * i, uv + 2 * ((i + 1) % n), uv + 2 * j, uv + 2 * ((j + 1) % n), &ta,
                         &tb)) {
        *seg1 = i;
        *seg2 = j;
        keep_loop_answer(h, uv, n, -1, i, j);
        return -1;
      }
    }
  }
  keep_loop_answer(h, uv, n, 0, 0, 0);
  return 0;
}

void find_uv_polyline_crossings_indexed(const double* uv, int n, int* seg1, int* seg2,
                                        int* ncross, double* point) {
  segment_grid& g = work_grid();
  if (n < grid_min_points || n < 3 || !build_segment_grid(uv, n, n - 1, false, &g)) {
    find_uv_polyline_crossings(uv, n, seg1, seg2, ncross, point);
    return;
  }
  *ncross = 0;
  for (int i = 0; i + 1 < n; ++i) {
    later_candidates(&g, i);
    for (int j : g.cands)
      if (j != i + 1) note_uv_polyline_crossing(uv, n, i, j, seg1, seg2, ncross, point);
  }
  // Closed on its first point and clean: the loop of its other points compares the same
  // pairs of the same segments, so it has no self crossing either.
  if (*ncross == 0 && std::memcmp(uv, uv + 2 * (n - 1), 2 * sizeof(double)) == 0 &&
      n - 1 >= grid_min_points)
    keep_loop_answer(loop_hash(uv, n - 1), uv, n - 1, 0, 0, 0);
}

int loop_uv_box(const double* uv, int n, double box[4]) {
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  for (int i = 0; i < 2 * n; ++i) {
    if (!std::isfinite(uv[i])) return -1;
    box[i % 2] = std::min(box[i % 2], uv[i]);
    box[2 + i % 2] = std::max(box[2 + i % 2], uv[i]);
  }
  return 0;
}

int find_loops_crossing_indexed(const double* uv1, int n1, const double* uv2, int n2, int* seg1,
                                int* seg2, const double* box1, const double* box2) {
  if (n1 < 2 || n2 < 2) return find_loops_crossing(uv1, n1, uv2, n2, seg1, seg2);
  if (n1 + n2 < grid_min_points) {
    const int rc = boxed_pair_scan(uv1, n1, uv2, n2, seg1, seg2);
    return rc != -2 ? rc : find_loops_crossing(uv1, n1, uv2, n2, seg1, seg2);
  }
  if (box1 && box2) {
    // The same pad as below, from the box of both loops; every grown segment box lies within
    // its loop's box grown by it, so boxes apart by that leave no candidate.
    const double W = std::max(box1[2], box2[2]) - std::min(box1[0], box2[0]);
    const double H = std::max(box1[3], box2[3]) - std::min(box1[1], box2[1]);
    const double pad = 1e-6 * std::sqrt(W * W + H * H);
    if (box1[2] + pad < box2[0] - pad || box2[2] + pad < box1[0] - pad ||
        box1[3] + pad < box2[1] - pad || box2[3] + pad < box1[1] - pad)
      return 0;
  }
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const auto& [uv, n] : {std::pair<const double*, int>{uv1, n1}, {uv2, n2}})
    for (int i = 0; i < 2 * n; ++i) {
      if (!std::isfinite(uv[i])) return find_loops_crossing(uv1, n1, uv2, n2, seg1, seg2);
      lo[i % 2] = std::min(lo[i % 2], uv[i]);
      hi[i % 2] = std::max(hi[i % 2], uv[i]);
    }
  const double W = hi[0] - lo[0], H = hi[1] - lo[1];
  const double pad = 1e-6 * std::sqrt(W * W + H * H);
  segment_grid& g = work_grid();
  if (!build_segment_grid(uv2, n2, n2, true, &g, pad))
    return find_loops_crossing(uv1, n1, uv2, n2, seg1, seg2);
  for (int i = 0; i < n1; ++i) {
    const double* a = uv1 + 2 * i;
    const double* b = uv1 + 2 * ((i + 1) % n1);
    const double bi[4] = {std::min(a[0], b[0]) - pad, std::min(a[1], b[1]) - pad,
                          std::max(a[0], b[0]) + pad, std::max(a[1], b[1]) + pad};
    g.cands.clear();
    int sp[4];
    g.cell_span(bi, sp);
    g.each_cell(sp, [&](std::size_t c) {
      for (int e = g.first[c]; e < g.first[c + 1]; ++e) {
        const int j = g.items[(std::size_t)e];
        if (g.mark[(std::size_t)j] == i) continue;
        g.mark[(std::size_t)j] = i;
        const double* bj = &g.box[4 * (std::size_t)j];
        if (bj[0] <= bi[2] && bi[0] <= bj[2] && bj[1] <= bi[3] && bi[1] <= bj[3])
          g.cands.push_back(j);
      }
    });
    std::sort(g.cands.begin(), g.cands.end());
    for (int j : g.cands) {
      double ta = 0.0, tb = 0.0;
      if (segments_cross(a, b, uv2 + 2 * j, uv2 + 2 * ((j + 1) % n2), &ta, &tb)) {
        *seg1 = i;
        *seg2 = j;
        return -1;
      }
    }
  }
  return 0;
}

int correct_overlapping_boundaries(gco_block* block, std::vector<ogl_face_data>& faces,
                                   std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  int result = 0;
  for (int fi = 0; fi < (int)faces.size(); ++fi) {
    if (faces[(std::size_t)fi].surface_type == 9 &&
        check_srev_face_edges(block, &faces, fi, &edges, store) != 0) {
      result = -1;
      continue;
    }
    std::vector<int> counters;
    bool clean = true;
    int last_a = -1, last_b = -1;
    std::vector<int> last_ids;
    for (int pass = 1; pass <= 20; ++pass) {
      clean = true;
      bool last_pass = false;
      boundary_polygon p;
      if (build_face_boundary_polygon(faces[(std::size_t)fi], fi, edges, &p) != 0) {
        result = -1;
        clean = true;
        break;
      }
      if (counters.size() < (std::size_t)p.nedges) counters.resize((std::size_t)p.nedges, 0);
      std::vector<std::pair<int, int>> loops;
      for (int i = 0; i < p.npoints; ++i)
        if (i == 0 || p.flags[(std::size_t)i] < 0) {
          if (!loops.empty()) loops.back().second = i;
          loops.push_back({i, p.npoints});
        }
      auto seg_ids_shared = [&](int a, int a1, int b, int b1) {
        const int x[2] = {p.ids[(std::size_t)a], p.ids[(std::size_t)a1]};
        const int y[2] = {p.ids[(std::size_t)b], p.ids[(std::size_t)b1]};
        for (int i : x)
          for (int j : y)
            if (i == j) return true;
        return false;
      };
      bool shared_tried = false;
      auto crossing = [&](int a, int b) {
        clean = false;
        last_a = a;
        last_b = b;
        last_ids = p.ids;
        if (shared_tried) return;
        // Shared points first; when they add nothing the edges are refined.
        shared_tried = true;
        if (add_shared_edge_points(block, &faces, fi, &edges, pass, store) > 0) return;
        if (correct_crossing_edges(block, &faces, fi, &counters, a, b, p.edge_starts, p.nedges,
                                   &edges, pass, store) != 0)
          last_pass = true;
      };
      for (const auto& l : loops) {
        if (last_pass) break;
        const int n = l.second - l.first;
        int sa = 0, sb = 0;
        if (n >= 3 && find_loop_self_crossing_indexed(&p.points[(std::size_t)(2 * l.first)], n, &sa, &sb) != 0) {
          const int a = l.first + sa, b = l.first + sb;
          if (!seg_ids_shared(a, l.first + (sa + 1) % n, b, l.first + (sb + 1) % n)) crossing(a, b);
        } else if (p.npoints == p.nedges && check_loop_rotation(p.points.data(), p.npoints) != 0 &&
                   add_shared_edge_points(block, &faces, fi, &edges, pass, store) <= 0) {
          progress_warn("Warning for face with incorrect rotation\n");
          progress_warn("Attempt to correct edge definition has failed on ");
          progress_warn("surface with %s %d\n", label(), slot_id(block, faces[(std::size_t)fi].surface));
        }
      }
      // Loop boxes once per pass; a loop with a coordinate that is not finite has none.
      std::vector<double> boxes(4 * loops.size());
      std::vector<char> boxed(loops.size(), 0);
      for (std::size_t i = 0; i < loops.size(); ++i)
        boxed[i] = loop_uv_box(&p.points[(std::size_t)(2 * loops[i].first)],
                               loops[i].second - loops[i].first, &boxes[4 * i]) == 0;
      for (std::size_t i = 0; i < loops.size() && !last_pass; ++i)
        for (std::size_t j = i + 1; j < loops.size() && !last_pass; ++j) {
          int sa = 0, sb = 0;
          const int n1 = loops[i].second - loops[i].first, n2 = loops[j].second - loops[j].first;
          if (find_loops_crossing_indexed(&p.points[(std::size_t)(2 * loops[i].first)], n1,
                                          &p.points[(std::size_t)(2 * loops[j].first)], n2, &sa,
                                          &sb, boxed[i] ? &boxes[4 * i] : nullptr,
                                          boxed[j] ? &boxes[4 * j] : nullptr) != 0)
            crossing(loops[i].first + sa, loops[j].first + sb);
        }
      if (clean || last_pass) break;
    }
    if (!clean) {
      std::string lab = translator_identity_record.source_id_label;
      if (lab.empty() || lab.size() > 20) lab = "orig id";
      progress_error("  Error in creating non-overlapping boundary for face");
      progress_error(" on surface with %s %d\n", lab.c_str(), slot_id(block, faces[(std::size_t)fi].surface));
      const auto pt = [&](int i) -> const double* {
        const int id = i >= 0 && (std::size_t)i < last_ids.size() ? last_ids[(std::size_t)i] : -1;
        return id >= 0 && id < store->npoints ? &store->points[3 * (std::size_t)id] : nullptr;
      };
      const double* a0 = pt(last_a);
      const double* a1 = pt(last_a + 1);
      const double* b0 = pt(last_b);
      const double* b1 = pt(last_b + 1);
      double x[3] = {0, 0, 0};
      if (a0 && a1 && b0 && b1) segments_closest_point(a0, a1, b0, b1, x);
      else if (a0) std::copy(a0, a0 + 3, x);
      progress_error("  Coords of point on problem boundary x %f y %f z %f\n \n", x[0], x[1], x[2]);
      progress_error("Solid not processed\n");
      result = -1;
    }
  }
  return result;
}
