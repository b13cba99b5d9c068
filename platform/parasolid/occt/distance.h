#pragma once
// Nearest points on topology (tier 2) for CLPTEN: plain types.

// Nearest point of vertex, edge, face, shell or body `tag` to p (metres): distance, the
// point, its parameters (edge: the curve's t, 0; face: the surface's u, v; others 0, 0).
// 0, 9001/9002, or 9003 when it cannot be computed.
int psk_occt_nearest_topology(int tag, const double p[3], double* distance, double foot[3],
                              double params[2]);
