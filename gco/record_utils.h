#pragma once
// Record utilities shared by readers and writers: detail membership, attributes derived
// from geometry, small numerics, sorts and byte copies.

#include <cstddef>
#include <string>

#include "gco/block.h"

// Appends member to the member list of the detail (type 35) or group (type 45) unless it
// is there already, and makes the member's header subordinate 'g'. The list's room comes
// from the array itself; NUM_ALLOC mirrors it and is raised by 50 past the count when the
// list was full. 0 (also when already a member); -1 for another type, a member id outside
// the block, or when the list cannot grow (list untouched).
int add_detail_member(gco_block* block, int detail_id, int member_id);

// Sets the QV_ATTR_DIM_EXTENTS attribute (code 444445, 8 doubles) of the entity: the values
// of an existing double one, or a new known attribute. 0, or -1 (reported).
int set_dim_extents_attr(gco_block* block, int gco_id, const double values[8]);

// 0 when every coordinate of a and b differs by at most tol, else -1.
int points_equal_tol(const double a[3], const double b[3], double tol);
// Angle in radians of a unit direction (x, y), by the quadrant rule of the drafting code.
double vector_angle_2d(const double dir[2]);
// point := point m. 0, or -1 for a null point.
int rotate_point_mat3(const double m[9], double* point);
// Character code of the GCO symbol font for a GD&T symbol code; 32 for an unknown code.
int gdt_symbol_char(int code);
// Merges coincident facet vertices: [out] map (count entries) gives each point the index
// of the representative of its group (points within tol in every coordinate, and, unless
// ntol is negative or normals is null, normals within ntol in every component). Points
// are bucketed in a fixed 100 x 100 x 100 grid. 0; -1 when the grid cannot be allocated
// (reported) or an argument is missing.
int match_points_and_normals(const double* points, const double* normals, int count, double tol,
                             double ntol, int* map);
// [out] angles (x, y, z, radians) such that euler_angles_to_matrix rebuilds m (within
// 1e-6 per element), by candidate pairs per angle, a second pass on the re-orthogonalised
// matrix and a near-gimbal retry. 0, or -1 when no triple reproduces it (angles then hold
// the last triple tried).
int matrix_to_rot_angles(const double m_in[9], double angles[3]);
// Copies length bytes from src + src_offset to dst + dst_offset in ascending order.
void copy_bytes(size_t length, const unsigned char* src, size_t src_offset, unsigned char* dst,
                size_t dst_offset);
// The current calendar time (seconds since 1970) as "%d".
std::string current_time_text();
// Appends a body record line to the feature audit file (progress_log.audit_file); nothing
// when it is not open. With form set: "%s,%d,...,0,1,NA,NA,NA<255 spaces>\n", else
// "#BODY_RECORD ...#<255 spaces>\n".
void append_body_record(int form, const char* name, int tag, const int more[6]);
// Records on a B-rep (26, 27) or facetted solid (28, 47) that the body of the other kind
// with the tag represents it: a known QV_BODY_FACET_ASSOCIATION (code 20110804, one int).
// The slot's header type is used; given_type (26, 27, 28 or 47) stands in when there is no
// header, and names the associated form (47 gives FCETSOL2). 0 added; 1 when the same tag
// is there already; -1 for other types or when it cannot be added (reported). A different
// tag is reported and added as a second association.
int put_body_facet_association_attr(gco_block* block, int gco_id, int given_type, int tag);
// [out] tag: first value of the first QV_BODY_FACET_ASSOCIATION (code 20110804). 1 when
// found; 0 with tag -1 when none.
int get_body_facet_association(gco_block* block, int gco_id, int* tag);
