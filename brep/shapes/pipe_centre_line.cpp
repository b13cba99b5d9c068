/*
 * Cuts centre-line curves into polynomial Bezier pieces and finds the parameters at which a piece
 * gets its cross-sections. split_pipe_centre_line sends strings straight to bezier_piece and
 * pcurves through pcurve_pieces, which has split_bspline_to_bezier do the arithmetic and wraps
 * each segment as a record. Pieces gather in a local list that replaces the caller's only once all
 * curves have succeeded. pipe_piece_positions then takes one piece at a time.
 */
#include "brep/shapes/pipe_centre_line.h"

#include <cmath>
#include <vector>

#include "brep/shapes/sweep_numerics.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"

namespace {

void unsupported(int type) {
  progress_error("Error - unsupported curve for split contour");
  progress_error(" - type %d\n", type);
}

// cps holds degree + 1 triples relative to origin. The 2 * degree knots start as zeros and only
// the upper half is set, so degree 3 gives 0 0 0 1 1 1.
gco::pcurve* bezier_piece(const double* cps, int degree, const double origin[3]) {
  std::vector<double> pts(4 * (degree + 1));
  for (int i = 0; i <= degree; ++i) {
    for (int c = 0; c < 3; ++c) pts[4 * i + c] = cps[3 * i + c];
    pts[4 * i + 3] = 1.0;
  }
  std::vector<double> knots(2 * degree);
  for (int i = 0; i < degree; ++i) knots[degree + i] = 1.0;
  const double ext[2] = {0.0, 1.0};
  return create_pcurve(702, degree, degree + 1, pts.data(), knots.data(), origin, 0, ext, 0, 0,
                       0, 0, 0);
}

// Pieces of one pcurve appended to out; false when the decomposition or a record fails.
bool pcurve_pieces(gco::pcurve* pc, std::vector<gco::pcurve*>* out) {
  gco::pcurve* nurbs = pc->kind == 'n' ? pc : pcurve_copy_as_nurbs(pc);
  if (!nurbs || !nurbs->points || !nurbs->knots) return false;
  const int n = nurbs->npoints, d = nurbs->degree;
  std::vector<double> xyz(3 * static_cast<size_t>(n > 0 ? n : 0)), w(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) xyz[3 * i + c] = nurbs->points[4 * i + c];
    w[i] = nurbs->points[4 * i + 3];
  }
  std::vector<double> segs;
  int nseg = 0, sd = 0;
  const int rc = split_bspline_to_bezier(xyz.data(), n, d, nurbs->knots, nurbs->rational > 0,
                                         w.data(), &segs, &nseg, &sd);
  // Read before the NURBS copy is freed, since each piece needs the origin afterwards.
  double origin[3] = {nurbs->origin[0], nurbs->origin[1], nurbs->origin[2]};
  if (nurbs != pc) free_pcurve(&nurbs);
  if (rc != 0) return false;
  for (int s = 0; s < nseg; ++s) {
    // If a piece fails here, the earlier ones are already in out and the caller has to release
    // them.
    gco::pcurve* piece = bezier_piece(&segs[static_cast<size_t>(s) * 3 * (sd + 1)], sd, origin);
    if (!piece) return false;
    out->push_back(piece);
  }
  return true;
}

}  // namespace

void free_pipe_pieces(std::vector<gco::pcurve*>* pieces) {
  if (!pieces) return;
  for (gco::pcurve*& p : *pieces)
    if (p) free_pcurve(&p);
  pieces->clear();
}

int split_bspline_to_bezier(const double* points, int n, int d, const double* knots,
                            int rational, const double* weights, std::vector<double>* segments,
                            int* nseg, int* seg_degree) {
  if (!points || !knots || !segments || !nseg || !seg_degree || d < 1 || n < d + 1 ||
      (rational && !weights))
    return -1;
  const int m = n + d - 1;
  std::vector<double> K(knots, knots + m);
  const double tol = 1e-7 * (K[m - 1] - K[0]);
  // Snap near-equal knots onto their break point and note each break point's multiplicity.
  std::vector<double> values;
  std::vector<int> mults;
  double bp = K[0];
  int counter = 1, segs = 0;
  // The scan starts past the d start knots. With d = 3, n = 5 and knots 0 0 0 0.5 1 1 1 it finds
  // the values 0.5 and 1 with multiplicities 1 and 3.
  for (int i = d; i < m; ++i) {
    // A break point holds at most d knots; the next knot opens a new one even when it lies within
    // tol.
    if (K[i] > bp + tol || counter == d) {
      bp = K[i];
      counter = 1;
      values.push_back(bp);
      mults.push_back(1);
      // The last d knots begin at index n - 1, so a break point opening after that closes no span.
      // The example counts 2 spans.
      if (i <= n - 1) ++segs;
    } else {
      K[i] = bp;
      ++counter;
      if (!mults.empty()) ++mults.back();
    }
  }
  if (segs < 1) return -1;
  // The buffers need room for the insertions up front. In the example 0.5 lacks 3 - 1 = 2 knots,
  // so cap is 7 points; the last break point is the end of the range and gets none.
  int extra = 0;
  for (size_t j = 0; j + 1 < values.size(); ++j)
    if (values[j] > K[0] + tol && mults[j] < d) extra += d - mults[j];
  const int cap = n + extra;
  std::vector<double> P(3 * static_cast<size_t>(cap)), W(cap, 1.0), KK(m + extra);
  for (int i = 0; i < 3 * n; ++i) P[i] = points[i];
  if (rational)
    for (int i = 0; i < n; ++i) W[i] = weights[i];
  for (int i = 0; i < m; ++i) KK[i] = K[i];
  int np = n;
  for (size_t j = 0; j + 1 < values.size(); ++j) {
    if (!(values[j] > K[0] + tol) || mults[j] >= d) continue;
    if (insert_knot(P.data(), &np, d, KK.data(), rational ? 1 : 0, rational ? W.data() : nullptr,
                    3, values[j], d - mults[j]) != 0)
      return -1;
  }
  // Neighbouring segments share an end point, so 2 cubic spans need 2 * 3 + 1 = 7 points. With
  // another count the slicing below, which starts segment s at point s * d, would not fit.
  if (np != segs * d + 1) return -1;
  const int sd = rational ? 7 : d;
  std::vector<double> out(static_cast<size_t>(segs) * 3 * (sd + 1));
  for (int s = 0; s < segs; ++s) {
    const double* cp = &P[static_cast<size_t>(s) * d * 3];
    double* dst = &out[static_cast<size_t>(s) * 3 * (sd + 1)];
    if (rational) {
      if (rational_bezier_to_polynomial(cp, &W[static_cast<size_t>(s) * d], d, 3, 7, dst) != 0)
        return -1;
    } else {
      for (int i = 0; i < 3 * (d + 1); ++i) dst[i] = cp[i];
    }
  }
  *segments = std::move(out);
  *nseg = segs;
  *seg_degree = sd;
  return 0;
}

int split_pipe_centre_line(int n, const int32_t* ids, gco_block* block, int* npieces,
                           std::vector<gco::pcurve*>* pieces) {
  if (!block || !npieces || !pieces || n < 1 || !ids) return -1;
  // All types are checked before any curve is trimmed. A missing slot, header or record counts as
  // type 0.
  for (int i = 0; i < n; ++i) {
    gco_slot* s = gco_slot_at(block, ids[i]);
    const int type = s && s->header && s->record ? s->header->type : 0;
    if (type != GCO_STRING && type != GCO_PCURVE) {
      unsupported(type);
      return -1;
    }
  }
  std::vector<gco::pcurve*> made;
  for (int i = 0; i < n; ++i) {
    gco_slot* s = gco_slot_at(block, ids[i]);
    bool ok = true;
    if (s->header->type == GCO_STRING) {
      const auto* str = static_cast<const gco::string*>(s->record);
      if (str->nsections < 1 || !str->sections || str->sections[0].npoints < 2) {
        unsupported(GCO_STRING);
        ok = false;
      } else {
        const double* p = str->sections[0].points;
        // Points (1, 2, 3) and (4, 6, 3) give the offsets (0, 0, 0) and (3, 4, 0) with origin (1,
        // 2, 3).
        const double cps[6] = {0.0, 0.0, 0.0, p[3] - p[0], p[4] - p[1], p[5] - p[2]};
        gco::pcurve* piece = bezier_piece(cps, 1, p);
        ok = piece != nullptr;
        if (piece) made.push_back(piece);
      }
    } else {
      auto* pc = static_cast<gco::pcurve*>(s->record);
      if (pc->trim_flag == 1) {
        if (trim_pcurve_to_extents(&pc) != 0) {
          progress_error("Pipe centre line curve cannot be trimmed\n");
          progress_error("Error in conversion\n");
          free_pipe_pieces(&made);
          return -1;
        }
        // The trim received the pointer's address, so the slot is set to whatever record came
        // back.
        s->record = pc;
      }
      ok = pcurve_pieces(pc, &made);
    }
    if (!ok) {
      free_pipe_pieces(&made);
      return -1;
    }
  }
  // The caller's old pieces are released only on success, so the list must come in empty or
  // holding pieces it owns.
  free_pipe_pieces(pieces);
  *pieces = std::move(made);
  *npieces = static_cast<int>(pieces->size());
  return 0;
}

int pipe_piece_positions(gco::pcurve* piece, double tol, int* count,
                         std::vector<double>* positions) {
  if (!piece || !count || !positions || !piece->knots || piece->npoints < 1) return -1;
  std::vector<double> counts, params;
  std::vector<int> flags;
  int last = -1;
  if (pcurve_chord_subdivision(piece, tol, &counts, &params, &flags, &last) != 0) return -1;
  // The 0.01 saves a chord when the count is barely over a whole number: 4.005 gives 4, but 4.02
  // gives 5.
  const int b = static_cast<int>(std::ceil(counts[last] - 0.01));
  std::vector<double> out;
  if (b > 2) {
    out.resize(b + 1);
    if (counts_to_parameters(last, counts.data(), params.data(), b, out.data()) != 0) return -1;
  } else {
    // Two chords would give only three positions, so the range is cut in thirds to reach four.
    // They count from 0, which relies on the piece's knots starting at 0.
    const int m = piece->npoints + piece->degree - 1;
    const double L = piece->knots[m - 1] - piece->knots[0];
    out = {0.0, L / 3.0, 2.0 * L / 3.0, L};
  }
  *positions = std::move(out);
  *count = static_cast<int>(positions->size());
  return 0;
}

void mat_mult_points(int n, const double* matrix, const double* points, double* out) {
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      // Row i of out is stored while later rows still read points, which is why the two arrays
      // must differ.
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += matrix[i * n + k] * points[3 * k + c];
      out[3 * i + c] = s;
    }
}
