#pragma once
// Work records of solid facetting: one per face, edge and vertex of the solid being
// facetted, and the store of facet points and facet polygons of a face (catid = index into
// the store's points). Edge processing fills them and hands them on as OGL attributes;
// face facetting loads them back and fills the store. Also the uv polyline operations that
// edge processing and grid facetting share (split_closed_curve is in facet_points.h).
// uv points are (u, v) pairs; loop-start flags are 1 at the first point of each loop.

#include <cstddef>
#include <memory>
#include <vector>


struct ogl_edge_data {
  int curve = 0;   // gco id of the edge's curve
  int npts = 0;    // points of the edge (intervals + 1)
  int npts2 = 0;   // the count as discretisation and densification set it; readers take
                   // it when positive, else npts
  std::vector<double> params;     // curve parameter of every point
  int vertex[2] = {0, 0};         // first the vertices' gco ids, then their vertex indices
  int position[2] = {0, 0};       // place in the edge-use list of the first, second face
  int face[2] = {-1, -1};         // gco ids of the faces; -1 where there is only one
  int face_index[2] = {-1, -1};   // ogl_face_data index of each face; -1 when missing
  double end_params[4] = {0.0, 0.0, 0.0, 0.0};  // uv-curve parameter at start, end: face 1, 2
  double start_point[3] = {0.0, 0.0, 0.0};
  double end_point[3] = {0.0, 0.0, 0.0};
  std::vector<int> point_ids;     // store index of every point (first, last: the vertices)
  std::vector<double> uv;         // (u, v) of every point on face 1, then on face 2
};

struct ogl_face_data {
  int surface = 0;       // gco id of the face's surface
  int surface_type = 0;  // 7 psurface, 8 tabulated cylinder, 9 srev, 10 ruled, 22 plane
  int sense = 0;         // the face's dirn
  int nloops = 0;        // the face's ndom
  std::vector<int> edges_per_loop;  // kept uses per loop (no lone-vertex or null uses)
  std::vector<int> edge_list;       // K edge gco ids in loop order, then their K indices
  int nuvals = 0;        // grid size in u and v; 0 until the grid is built
  int nvvals = 0;
  std::vector<double> u_values;
  std::vector<double> v_values;
};

struct ogl_vertex_data {
  int id = 0;                            // slot id; the point id once points are computed
  double position[3] = {0.0, 0.0, 0.0};  // the vertex's org, moved by vertex fixing
  int nedges = 0;                        // ncurves plus edges added by link repair
  std::vector<int> edges;                // ogl_edge_data index per edge
  std::vector<int> ends;                 // 0 or 1: the end of that edge at the vertex
};

// Doubles taken without clearing, for work arrays kept from call to call whose every slot
// is written before it is read: room(n) gives at least n (what an earlier use left in them).
class scratch_array {
 public:
  double* room(std::size_t n) {
    if (n > size_) {
      data_.reset(new double[n]);
      size_ = n;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<double[]> data_;
  std::size_t size_ = 0;
};

struct facet_polygon {
  double normal[3] = {0.0, 0.0, 0.0};
  int nloops = 0;
  std::vector<int> loops;  // per loop: its count, then that many catids
};

// points is sized to 3 x point_capacity, polygons to polygon_capacity.
struct facet_point_store {
  int npoints = 0;
  int npolygons = 0;
  std::vector<double> points;  // x, y, z per point
  std::vector<facet_polygon> polygons;
  int point_capacity = 0;
  int polygon_capacity = 0;
  int step = 0;  // growth step
};

// Allocation probe for the store's arrays: called before each allocation with the element
// count asked for; returning false makes that allocation fail. Null (the default) lets
// every allocation go to the heap. [in] probe.
void set_facet_store_alloc_probe(bool (*probe)(std::size_t count));

// Empty store with both arrays allocated. On failure "Failure to allocate memory for points
// array\n" / "Continuing with reduced points allocation" and one retry at 0.8 of both
// capacities. Returns 0; -1 after "Memory unavailable for reduced number - terminating\n"
// (store left empty).
int init_facet_point_store(facet_point_store* s, int point_capacity, int polygon_capacity,
                           int step);
// init_facet_point_store for a store used again: counts 0, the capacities and step asked
// for; the arrays keep their memory and grow only where short of the capacities, so slots
// past the counts hold whatever an earlier use left (for callers that read no point or
// polygon before writing it). When growing fails, init_facet_point_store's way (messages,
// one retry at 0.8) from released arrays. Returns as init_facet_point_store.
int reuse_facet_point_store(facet_point_store* s, int point_capacity, int polygon_capacity,
                            int step);
// Room for n more points: new capacity max(capacity, count) + step (+ n when n >= step).
// Returns 0; -1 after the two memory lines (" for points creation\n"), store unchanged.
int grow_facet_point_store(facet_point_store* s, int n);
// Releases every polygon's loop list and both arrays; counts and capacities 0.
void free_facet_point_store(facet_point_store* s);
// Room for extra more polygons; the growth is halved towards extra after a failed resize,
// up to six tries. Returns 0; -1 after "Memory allocation error - cannot allocate additional
// memory" / " for facet creation" / "Current allocation %d facets, require %d additional
// facets" (store unchanged).
int grow_facet_polygons(facet_point_store* s, int extra);

// Directions of two chained edges from their end point ids (edge.point_ids[0] and
// [npts - 1]). [in/out] *dir_a (negative: not set yet), [out] *dir_b: +1 forwards, -1
// backwards. Returns 0; -1 when the edges share no end id (directions untouched).
int chain_edge_directions(const std::vector<ogl_edge_data>& edges, int a, int b, int* dir_a,
                          int* dir_b);
// Narrows the half grid steps so that no two distinct boundary points share a window and a
// u (or v) turning point is split from its neighbours. [in/out] *du, *dv.
void limit_grid_steps(const double* uv, const int* loop_start, int count, double* du,
                      double* dv);
// From this many points on (64 at first) limit_grid_steps takes each point's partners from
// cells of the window size instead of trying every later point; the windows come out the
// same. Returns the previous count; INT_MAX keeps every search plain.
int set_window_cells_min_points(int points);
// 2D segments A0-A1, B0-B1 (two doubles each). [out] *ta, *tb: line parameters (-10 both
// when nearly parallel), *cross: dA x dB (0 when nearly parallel).
void segment_intersection_params(const double* a0, const double* a1, const double* b0,
                                 const double* b1, double* ta, double* tb, double* cross);
// Signs of the boundary's u direction before and after point i (segment parameter s on
// the segment from i), per loop cyclically. [out] *first, *second in {-1, 0, +1}.
void boundary_direction_at_point(const double* uv, const int* loop_start, int count, int i,
                                 double s, int* first, int* second);

// The crossing test the polyline and loop checks share: segments a0-a1 and b0-b1 (u, v)
// meet at parameters within [0, 1] on both, inside (away from the ends by 1e-6) on at least
// one, and are not parallel (cross product squared above 1e-10 of the product of their
// squared lengths). [out] ta, tb on success.
bool segments_cross(const double* a0, const double* a1, const double* b0, const double* b1,
                    double* ta, double* tb);

// Crossings of the polyline of n points (the last repeating the first); each is printed
// on the error printer. [out] *seg1, *seg2, point[2]: the first crossing (untouched when
// none), *ncross: the number found.
void find_uv_polyline_crossings(const double* uv, int n, int* seg1, int* seg2, int* ncross,
                                double* point);
// Crossings found by that search in this thread since it started (the solid and face
// drivers read it before and after a face: a uv loop that crosses itself tells of uv
// curves too coarse for the face).
long uv_polyline_crossings_found();
// One pair of that search: segments i and j (points i to i + 1, j to j + 1) tested, a crossing
// counted in *ncross and printed, the first kept in *seg1, *seg2, point[2].
void note_uv_polyline_crossing(const double* uv, int n, int i, int j, int* seg1, int* seg2,
                               int* ncross, double* point);
// First crossing of a closed loop with itself. [out] *seg1, *seg2: first points of the two
// segments. Returns -1 when one is found, else 0 (outputs untouched).
int find_loop_self_crossing(const double* uv, int n, int* seg1, int* seg2);
// First crossing between two closed loops. [out] *seg1 in loop 1, *seg2 in loop 2.
// Returns -1 when one is found, else 0 (outputs untouched).
int find_loops_crossing(const double* uv1, int n1, const double* uv2, int n2, int* seg1,
                        int* seg2);
