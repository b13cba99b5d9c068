#pragma once
// Cleaning of uv point lists projected from a 3D curve onto a closed or degenerate surface,
// before they are fitted: runs of points are shifted by whole periods so that the list
// runs on across seams, and list ends at or next to a pole get a usable value along it.
// uv: count pairs (u, v), changed in place. box: umin, vmin, umax, vmax.

// Each direction whose closed flag is exactly 1 (u first, then v): a step of more than
// half the period starts a run on another sheet, shifted back by whole periods until a
// point lies within 0.4 periods of the next; a shifted list whose mean falls outside the
// box is brought back by one period. Returns 0.
int unwrap_uv_points(double* uv, int count, int uclosed, int vclosed, const double* box);

// First and last points on (or, far from their neighbours, just off) a pole side named by
// the degenerate-end codes take their neighbour's value along the pole. tol is not used.
// Returns 0.
int fix_uv_ends_at_poles(double* uv, int count, double tol, int ucode, int vcode,
                         const double* box);
