#pragma once
// Facetting services that the GCO file writer and its check-data passes call. Facetting
// lives in a higher layer; it installs its routines here at start-up. Until it is
// installed each routine reports "not available in this build" in the run log and fails.

#include <vector>

#include "gco/block.h"

// One facet: a triangle after triangulation (one loop), its normal and owning entity.
struct facet {
  double normal[3] = {0.0, 0.0, 0.0};  // unit normal
  int nloops = 0;
  std::vector<int> loops;  // per loop: its point count c, then c point indices (< npts)
  int owner = 0;           // gco id of the owning surface or face; 0 from a facetted solid
  std::vector<double> vertex_normals;  // three doubles per loop point in loop order, or empty
};

// The facets of a face, a surface, a solid or one block of the facetted-surface section
// (`ogl_fsurfs`). points and uv are sized to the point capacity, facets to the facet
// capacity; only the first npts points and nfacets facets are in use. Capacity 0: empty.
struct face_facet_data {
  int npts = 0;
  int nfacets = 0;
  std::vector<double> points;    // point capacity x (x, y, z)
  std::vector<double> uv;        // point capacity x (u, v)
  std::vector<facet> facets;     // facet capacity
  int point_capacity = 0;
  int facet_capacity = 0;
  int step = 0;                  // a quarter of the first point capacity of face facetting
  double box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // min x, y, z, max x, y, z of the points
};

// The routines facetting installs; a null member keeps that routine's stand-in. Each takes
// the block, so every id it is given or reads from a record is checked against the count.
struct facet_services_hooks {
  int (*build_ogl_fsurfs)(gco_block* block, std::vector<face_facet_data>* blocks,
                          int* nblocks) = nullptr;
  int (*compute_solid_mass_properties)(gco_block* block, int gco_id, double mprops[5]) = nullptr;
  int (*make_face_check_points)(gco_block* block, int gco_id) = nullptr;
  int (*make_surface_check_points)(gco_block* block, int gco_id) = nullptr;
  int (*make_edge_check_points)(gco_block* block, int gco_id) = nullptr;
  int (*make_curve_check_points)(gco_block* block, int gco_id) = nullptr;
};

// Installs the routines (copied); null restores every stand-in.
void install_facet_services(const facet_services_hooks* hooks);

// The routines below fail with -1 and a run-log error, reaching nothing, for a null block
// or an id outside it; without the installed routine they say facetting is not available
// and fail.

// Sets every slot's second id to -1 and fills the facetted-surface blocks of the block's
// surfaces, faces and solids. [out] *blocks, *nblocks. 0, or -1 (*nblocks untouched).
int build_ogl_fsurfs(gco_block* block, std::vector<face_facet_data>* blocks, int* nblocks);
// [out] mprops: volume, surface area, centre of gravity x, y, z of the B-rep solid,
// facetted with the run's surface facet tolerance. 0, or -1 (mprops untouched).
int compute_solid_mass_properties(gco_block* block, int gco_id, double mprops[5]);
// Stores the face's check points as FACET_POINT attributes (code 241103). 0 or not 0.
int make_face_check_points(gco_block* block, int gco_id);
// Check points of a surface through a one-face sheet, added to the surface's list. 0 or -1.
int make_surface_check_points(gco_block* block, int gco_id);
// Check points along an edge as COPS_POINT attributes (code 241104). 0 or not 0.
int make_edge_check_points(gco_block* block, int gco_id);
// Check points along a conic, string or pcurve as COPS_POINT attributes. 0 or not 0.
int make_curve_check_points(gco_block* block, int gco_id);
