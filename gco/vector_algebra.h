#pragma once
// 3-vectors (three doubles) and 3x3 matrices (nine doubles by rows, element (r, c) at
// 3r + c). No routine allocates, prints or keeps state. Tolerances are part of the
// behaviour: callers across the suite rely on them.

#include <cstdint>

// out = a + b (out may be a or b).
void vec_add(const double* a, const double* b, double* out);
void vec_add_b(const double* a, const double* b, double* out);
void vec_add_pt(const double* a, const double* b, double* out);
// out = a - b (out may be a or b).
void vec_sub(const double* a, const double* b, double* out);
double vec_dot(const double* a, const double* b);
void vec_dot_out(const double* a, const double* b, double* out);
double vec_norm(const double* v);
void vec_length(const double* v, double* out);
// *out = |a - b|.
void vec_distance(const double* a, const double* b, double* out);
void vec_distance_pt(const double* a, const double* b, double* out);
void vec_distance_pt2(const double* a, const double* b, double* out);
void vec_distance_pt3(const double* a, const double* b, double* out);
void vec_distance_pt4(const double* a, const double* b, double* out);
// out = a x b; out must not be a or b.
void vec_cross(const double* a, const double* b, double* out);
void vec_cross_b(const double* a, const double* b, double* out);
void vec_cross_fwd(const double* a, const double* b, double* out);
// Unit length in place: 0, or -1 (v unchanged) when |v|^2 < 1e-10.
int vec_normalize(double* v);
// Unit length in place; a vector shorter than 1e-5 becomes zero.
void unitise_vector(double* v);
// out = unit(a x b). -1 with out untouched when |a| or |b| is below tol; -1 with out the
// raw a x b when the sine of their angle is below tol; else 0.
int vec_unit_cross(const double* a, const double* b, double* out, double tol);
// Angle between a and b in [0, pi]; 0 when |a||b| < 1e-6.
double vec_angle(const double* a, const double* b);
// Foot of p on the line a-b over n (2 or 3) coordinates; t in units of b - a, unclamped.
// A segment with |b - a|^2 < 1e-13 gives the nearer end (b on a tie) and t 0 or 1.
void vec_project_point_to_line(const double* a, const double* b, const double* p, int n,
                               double* foot, double* t, double* dist);
// As above with b = a + dir.
void project_point_on_line_vec(const double* a, const double* dir, const double* p, int n,
                               double* foot, double* t, double* dist);

int mat3_identity(double* m);
// 1 when every pair of elements differs by at most 1e-6, else 0.
int mat3_equal(const double* a, const double* b);
// 1 when every pair of elements differs by at most tol, else 0 (a NaN element differs).
int mat3_equal_within(const double* a, const double* b, double tol);
// c = a b (c may be a or b).
void mat3_multiply(const double* a, const double* b, double* c);
void matrix_determinant3(const double* m, double* out);
// out = M v, column convention (out may be v).
void mat3_mult_vec(const double* m, const double* v, double* out);
// out = M v; col0..col2 receive the columns of M. No aliasing.
void mat3_mult_vec_axes(const double* v, const double* m, double* out, double* col0,
                        double* col1, double* col2);
// v := v M, row convention.
void vec_mult_mat3(double* v, const double* m);
// v := v M; -1 when v is null, else 0.
int rotate_vector(const double* m, double* v);
// Rotation about x, then y, then z (radians) for the row convention p M.
void euler_angles_to_matrix(const double* angles, double* m);
// Frame from xdir and ydir (both overwritten by the unit axes); M gets the axes as
// columns, local = (p.x, p.y, p.z). 0, or -1 when xdir is too short or the two are
// parallel within 1e-9.
int build_axis_system(const double* p, double* xdir, double* ydir, double* local, double* m);
// Rebuilds M from its x and z columns: Y = unit(Z x X), X = unit(Y x Z), Z = unit(X x Y)
// (tolerance 1e-9). 0, or -1 with M unchanged when a cross product fails.
int orthonormalise_matrix3(double* m);

// Ascending bubble sort in place; equal values keep their order. n <= 0 does nothing.
void util_sort_doubles(double* values, int n);
// Binary search in an ascending array: 0 and *index on a hit, else -1 (*index untouched).
int util_bsearch_int(int value, const int* array, int n, int* index);
// Bits end_bit - width + 1 .. end_bit of word (bit 0 least significant).
uint16_t util_get_bits(unsigned int word, int end_bit, int width);
// 1 when the file cannot be found, 0 when it exists.
int util_file_missing(const char* path);
