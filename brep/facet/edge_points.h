#pragma once
#include <vector>
// Edge points to tolerance: how many intervals each edge of a solid gets, its points and
// curve parameters (relative, 0 .. 1), their ids in the solid's point store (the vertices
// first, shared by all their edges; then each edge's interior points), which vertex lies at
// which end, and the edge's uv points on each of its faces (face 1 in uv[0 .. 2 npts),
// face 2 in uv[2 npts .. 4 npts)), moved along the uv curves until their surface points follow
// the edge points; for the boundary corrections, the same uv taken instead by projecting
// the edge's points onto each face's surface.
//
// Records are those of facet_work.h as edge processing fills them: an edge's face[] are face
// gco ids (-1 when missing), position[] its place in each face's flattened edge-use list,
// vertex[] ogl_vertex_data indices. T is the run's surface facet tolerance
// (brep_options.surface_facet_tol) at the time of the call. Failures are printed on the error
// printer; diagnostics (brep_options.soldiags == 1) on the INFO printer.

#include "brep/facet/facet_work.h"
#include "gco/block.h"

// The count's walk of a pcurve edge's span table (refine_pcurve_edge_counts), kept for the
// placing at the same tolerance with everything the walk read: the edge's fields, its curve
// and uv curves, its faces' use directions and surfaces, all as words compared bit for bit.
// With the curve's words and the sampler's settings it holds the sampled table too, so the
// placing need not sample again. tol 0: nothing kept (a walk that failed or a surface kind whose words are not listed).
struct kept_edge_walk {
  double tol = 0.0;
  int n = 0;                       // the span table's last index
  double sample_tol = 0.0;         // the sampler's tolerance and continuity switch
  int force = 0;
  std::vector<double> walk;        // p, c raised (n + 1 each), the fine pairs
  std::vector<int> flags;          // the sampled table's flags (n + 1)
  std::vector<double> words;       // the records' words, psurfaces' apart
  std::vector<double> surface[2];  // each face's psurface record words (empty for others)
};

// Edge tolerance of counting, of the facet tolerance edge processing is given:
// brep_options.edge_facet_tol when positive and below it, else a tenth of it.
double edge_count_tolerance(double facet_tol);

// Sets npts = intervals + 1 on every edge (npts2 untouched); counts at the edge tolerance of
// T, which is the run's surface facet tolerance for the call (T restored afterwards).
// [out] *largest (at least 1), *sum of the interval counts. Returns 0; -1 after "Error in
// processing edge curve %s %d to tolerance %f\n" for an edge that gets no count.
// keep, when given, gets a kept_edge_walk per edge (resized to at least nedges).
int count_edge_points(gco_block* block, int nedges, int* largest, int* sum,
                      ogl_edge_data* edges, std::vector<kept_edge_walk>* keep = nullptr);
// Intervals of a pcurve edge from its span table, raised where the surfaces of its faces
// bulge from its chords (refine_pcurve_edge_counts); curve_segment_count when the edge's
// first face does not hold it at its position. Returns the count, 0 when none. keep, when
// given, gets the walk and what it read (tol 0 when nothing is kept).
int count_pcurve_edge_points(gco_block* block, const ogl_edge_data& edge, double tol,
                             kept_edge_walk* keep = nullptr);
// Walks the edge's points F = 1 .. ceil(c[n] - 0.01) of the span table (p[0..n], c[0..n])
// and raises c in place where a face surface lies more than tol from a chord longer than
// 10 tol: the points the chord asks for go into that chord, spread evenly along it, and the
// walk goes on with the point after it. A chord may lie inside one table interval, so the
// walk keeps a finer table of its own, with a node at each end of every raised chord;
// *fine, when given, gets it as (p, c) pairs (the span table's nodes among them, in the
// table's order). Returns 0 when the walk finished; -1 when it does not apply (no faces,
// no pcurve) or an evaluation failed (the raises made so far stay).
int refine_pcurve_edge_counts(gco_block* block, const ogl_edge_data& edge, double tol, int n,
                              const double* p, double* c, std::vector<double>* fine = nullptr);

// Vertex fixing, then every vertex into the store (its id field becomes its point id), then
// per edge its points, end vertices and uv points; m = min(largest, point count - 1)
// intervals each. Edge processing calls it with T at a tenth of its own facet tolerance:
// points, their refinement and the uv adjustment all at that tolerance.
// [in/out] edges, vertices, store. Returns 0 or -1 (error printed).
// kept: the count's walks by edge index (count_edge_points), or null.
int compute_edge_points(gco_block* block, int largest, int nedges, ogl_edge_data* edges,
                        int nvertices, ogl_vertex_data* vertices, facet_point_store* store,
                        const std::vector<kept_edge_walk>* kept = nullptr);
// m + 1 points of the edge's curve (a pcurve's table refined at T): interior points
// appended to the store, parameters, npts = m + 1, the start and end points. [in] xyz,
// params: scratch of m + 1 points.
// Returns 0; -1 after "Error in calculating points on curve %s %d\n" (store unchanged).
int compute_curve_points(gco_block* block, int m, double* xyz, double* params,
                         ogl_edge_data* edge, facet_point_store* store,
                         const kept_edge_walk* kept = nullptr);
// m + 1 points of a pcurve edge from its refined span table: the kept walk's when it walked
// the same table at tol and nothing it read has changed since, else walked afresh.
// [out] xyz (3 (m + 1)), params (m + 1, relative). Returns 0 or -1.
int compute_pcurve_edge_points(gco_block* block, const ogl_edge_data& edge, double tol, int m,
                               double* xyz, double* params,
                               const kept_edge_walk* kept = nullptr);
// Which vertex is at the edge's start: the nearer to the start point, or, when both lie
// within 1e-4 of it or neither is clearly nearer, the one the loop of the first face's use
// reaches there (the use before it, the use after it for a use against the edge). Sets the
// point ids of both ends from the vertices' point ids, and the end parameters of each face's
// uv curve. Returns 0.
int set_edge_end_vertices(gco_block* block, const ogl_vertex_data* vertices, int nvertices,
                          ogl_edge_data* edges, int edge_index);
// uv of every point on each face of the edge (up to three adjustments); interior store
// points of an edge on a plane face moved onto the plane. [in] params, xyz: scratch of
// npts points. Returns 0; -1 after its message (uv of that face untouched).
int compute_edge_uv_points(gco_block* block, ogl_edge_data* edge, double* params, double* xyz,
                           facet_point_store* store);
// uv of the edge's points on each face it has, for the boundary corrections: the uv curve
// at the edge parameters mapped onto the face's end parameters, then every interior point's
// uv replaced by the projection of its store point onto the face's surface from there
// (tolerance 1e-6; brought back by whole periods beside its start on a closed surface, and
// not taken when it lies farther from the point than the start does); on a plane face the
// interior store points are moved onto the plane. [in] end_uv: (u, v) at the edge's start
// and end on face 1, then on face 2; they become each face's first and last pair.
// Returns 0; -1 after "Error in calculating edge uv points on edge curve block %d\n",
// "Error in evaluation of surface normal for added point" / " on surface %s %d\n" or
// "  Invalid plane vectors - plane %s %d\n" (edge and store untouched).
int project_edge_uv_points(gco_block* block, ogl_edge_data* edge, const double end_uv[8],
                           facet_point_store* store);
// project_edge_uv_points with the edge's current end uv on both faces. [out] end_uv: those
// ends. Returns 0; -1 when the edge's uv array is shorter than its points ask (nothing
// touched) or the projection fails.
int recompute_edge_uv(gco_block* block, ogl_edge_data* edge, double end_uv[8],
                      facet_point_store* store);
// One pass over the interior uv-curve parameters K (npts values) towards the edge points,
// with S the surface points (3 npts) at K. [in/out] K. Returns 1 when a parameter moved.
int adjust_edge_uv_params(const facet_point_store& store, const ogl_edge_data& edge,
                          const double* surface_points, double* K);
