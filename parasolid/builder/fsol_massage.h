#pragma once
// Massage of a facetted solid (fsol) before it becomes a B-rep of planar faces for the
// kernel: every facet point onto its facet's plane, no edge shorter than the merge
// tolerance, every edge used once each way. The massage works on a mesh copied from the
// record and commits it only when it did not fail, so a failed massage leaves the record as
// it came.
//
// Tolerances scale with s = ps_length_scale (the run's scale, model units per kernel unit):
// merge s*5e-8 at first and s*1e-8 after each pass, pass needed above s*2e-10 off plane.
//
// The mesh: points (three doubles each) and facets, each facet its normal and its loop
// list (per loop its point count, then that many point indexes; the first loop the outer
// one). A point's loop neighbours are the previous and next point of its loop, cyclically.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gco/records/fsol.h"

struct fsol_mesh_facet {
  double normal[3] = {0.0, 0.0, 0.0};
  int nloops = 1;  // as stored: negative means one loop, the sign kept for the record
  std::vector<int> loops;
  int32_t attr = 0x01000000;
};

struct fsol_mesh {
  std::vector<double> pts;
  std::vector<fsol_mesh_facet> facets;
  int npts() const { return static_cast<int>(pts.size() / 3); }
  int nfac() const { return static_cast<int>(facets.size()); }
  double* pt(int i) { return &pts[3 * static_cast<size_t>(i)]; }
};

// Loops of a facet (a negative stored count is one loop).
inline int mesh_loop_count(const fsol_mesh_facet& f) { return f.nloops < 0 ? 1 : f.nloops; }

// [out] *m: the record's points and facets. 0; -1 for a record whose loop lists run short
// or hold an index outside its points (*m then undefined).
int fsol_mesh_from_record(const gco::fsol* f, fsol_mesh* m);
// Replaces the record's points and facets by the mesh's (old arrays released). 0, or -1 when
// memory runs out (record untouched).
int fsol_mesh_to_record(const fsol_mesh& m, gco::fsol* f);

// Work records of one pass. A point: working position, constraint vector (a line direction
// in state 2, a plane normal in state 3), state (0 free, 1 off a facet plane, 2 on a line,
// 3 on a plane, 5 fixed or to be split), its facets in facet order and a flag per use (1
// off that facet's plane or to be freed from it). A facet: plane point and unit normal,
// state (0 plain, 1 made coplanar with a neighbour, 3 re-plane from three points, 4 four
// points to re-plane or split), its points (all loops, counts left out) and the facets
// found parallel to it.
struct fsol_point_record {
  double pos[3] = {0.0, 0.0, 0.0};
  double cvec[3] = {0.0, 0.0, 0.0};
  int state = 0;
  std::vector<int> facets;
  std::vector<int> off;
};
struct fsol_facet_record {
  double org[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};
  int state = 0;
  std::vector<int> points;
  std::vector<int> parallel;
};

// Everything one pass works on: the mesh (the facetted solid as the pass changes it), the
// record arrays (they grow as points and facets are added) and the scale s.
struct fsol_massage_work {
  fsol_mesh* mesh = nullptr;
  std::vector<fsol_point_record> pts;
  std::vector<fsol_facet_record> facs;
  double s = 1000.0;
};

// The massage: merge with s*5e-8 (0 becomes 1), then while positive at most four passes,
// each followed by a merge with s*1e-8 (non-zero makes the result -1). Returns 0 done, 1
// when the last pass still snapped points, -1 on failure. The record changes only when the
// result is not -1.
int massage_fsol(gco::fsol* f);

// Topology check and short-edge merge. Returns 0; -1 when a loop uses a point twice in a row
// ("Sorting error - facet %d uses point %d twice\n") or a merge left a facet with holes
// degenerate; the merge result less one when the edges are not paired once each way (the
// "topology edges mismatch" and "Error in solid topology" lines).
int merge_fsol_short_edges(fsol_mesh* m, double tol);
// Merges the first point of each pair into its second (chains followed), the last point
// moving into each freed slot; loops lose repeated neighbours, facets left with a two-point
// loop are deleted. 0, or -1 ("Error - Degenerate edge deletion causes non-manifold solid\n").
int delete_fsol_points(fsol_mesh* m, int npairs, std::vector<int> first, std::vector<int> second);
// Deletes the listed facets (entries of -1 skipped), the last facet moving into each slot.
// print 1 writes each move to the debug log. Returns 0.
int delete_fsol_facets(fsol_mesh* m, int n, std::vector<int> list, int print);
// 0 when every loop point lies within tol of its facet's plane (through the facet's first
// point, along its normal), else -1.
int check_fsol_planarity(const fsol_mesh* m, double tol);

// [out] w->pts, w->facs from w->mesh. A point no facet uses gets "Error - point usage zero -
// point %d\n" and no lists. Returns 0.
int build_fsol_work_records(fsol_massage_work* w);
void free_fsol_work_records(fsol_massage_work* w);

// d2: the square of point p's move in this pass. When the move covers more than 0.9 of the
// way to a loop neighbour and points towards it, p takes the neighbour's working position.
// 0; -1 when snapped, or when p is missing from a loop of one of its facets.
int snap_moved_point(fsol_massage_work* w, int p, double d2);
// [out] n = unit((P1 - P0) x (P2 - P0)). 0, or -1 (n untouched) when P0 is within 1e-8 of
// P1 or P2 or the three are in line.
int plane_normal_3pts(const double* P0, const double* P1, const double* P2, double* n);
// Facet f's normal from its first three points, its plane point the first. 0 or -1.
int replane_3pt_facet(fsol_massage_work* w, int f);
// [out] *d: distance between two points of the mesh.
void fsol_point_distance(const fsol_mesh* m, int a, int b, double* d);

// Loop neighbours of point p in facet f of the mesh (the first loop holding p). 0, or -1
// when p is not in the facet.
int mesh_loop_neighbours(const fsol_mesh* m, int f, int p, int* prev, int* next);
// Signed distance of the point from facet f's record plane.
double facet_plane_distance(const fsol_massage_work* w, int f, const double* P);
