#pragma once
// Conditioning of the uv samples of an edge use before a uv curve is fitted to them:
// snapping onto the edges of the parameter box, uv derivatives from the curve derivative
// and the surface partials, and the free coordinate of samples at a pole. Layouts per
// sample: uv 2 doubles, uv derivatives 2, surface samples 9 (point, dS/du, dS/dv), curve
// samples 6 (point, dC/dt), parameters 1. box: umin, vmin, umax, vmax. Degenerate-end codes:
// 0 none, 1 low side, 2 high side, 3 both (the u code for u = umin / umax).

// Moves samples lying within the 3D distance tol of a box edge onto it, in the coordinate
// in which the curve moves less. [in/out] uv. N at least 3 (fewer: nothing). Returns 0.
int snap_uv_to_box_edges(double* uv, const double* surface, int N, double tol,
                         const double* box);
// As snap_uv_to_box_edges: 1 when a bit of uv changed, else 0.
int snap_uv_to_box_edges_moved(double* uv, const double* surface, int N, double tol,
                               const double* box);

// Bounds of the lengths of dS/du and dS/dv at a sample's (u, v) (uv, 2 values): [out] b
// (4: |dS/du| at least b[0] and at most b[1], |dS/dv| between b[2] and b[3]), whatever
// the evaluations' rounding.
struct snap_length_bounds {
  void (*bounds)(const void* ctx, const double* uv, double* b) = nullptr;
  const void* ctx = nullptr;
};

// snap_uv_to_box_edges from bounds of the derivative lengths instead of the surface
// samples: 0 with uv snapped exactly as snap_uv_to_box_edges would, or 1 (uv untouched)
// when a bound cannot tell one of its comparisons.
int snap_uv_to_box_edges_bounded(double* uv, int N, double tol, const double* box,
                                 const snap_length_bounds& lengths);

// [out] derivs: du/dt, dv/dt per sample. Returns 0; -1 when a sample has no usable
// derivative (earlier samples written).
int compute_uv_tangents(const double* curve, const double* surface, const double* uv,
                        const double* params, int N, int ucode, int vcode, const double* box,
                        double* derivs);

// At an end sample on a pole (within the parameter distance x), makes the free coordinate
// and its derivative follow the curve. [in/out] uv, derivs. Returns 0.
int fix_uv_pole_ends(double* uv, double* derivs, int N, double x, int ucode, int vcode,
                     const double* box);
