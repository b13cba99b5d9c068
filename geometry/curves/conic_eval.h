#pragma once
// Points and first derivatives of conics and strings at lists of parameters. Output layout
// (see curve_eval.h): 3 doubles per parameter for points, 6 (point, then derivative) for
// tangents; the caller sizes it. Conic parameters: the angle (parabola: distance h along
// the vertex tangent); with a non-zero normalised flag u maps to start (1 - u) + end u.
// Derivatives are always with respect to the conic's own parameter.

#include "gco/records/conic.h"
#include "gco/records/string.h"

// 1 (default): an arc at a quarter turn (0, +-pi/2, pi, 3 pi/2, 2 pi, -pi as doubles) takes
// its cosine and sine from a table made once; 0: computed each time (the same values).
extern int conic_quarter_table;

// Dispatch by kind ('a', 'e', 'h', 'p'). 0; -1 with nothing written for another kind;
// -1 from a kind routine whose guard tripped.
int eval_conic_points(const gco::conic* c, int count, const double* params, int normalised,
                      double* out);
int eval_conic_tangents(const gco::conic* c, int count, const double* params, int normalised,
                        double* out);

// Kind routines (the kind character is not checked). 0; the hyperbola at cos a = 0 and a
// parabola with hmajor 0 give -1 at the first such parameter, earlier results written.
int eval_arc_points(const gco::conic* c, int count, const double* params, int normalised,
                    double* out);
int eval_ellipse_points(const gco::conic* c, int count, const double* params, int normalised,
                        double* out);
int eval_parabola_points(const gco::conic* c, int count, const double* params, int normalised,
                         double* out);
int eval_hyperbola_points(const gco::conic* c, int count, const double* params, int normalised,
                          double* out);
int eval_arc_tangents(const gco::conic* c, int count, const double* params, int normalised,
                      double* out);
int eval_ellipse_tangents(const gco::conic* c, int count, const double* params, int normalised,
                          double* out);
int eval_parabola_tangents(const gco::conic* c, int count, const double* params, int normalised,
                           double* out);
int eval_hyperbola_tangents(const gco::conic* c, int count, const double* params,
                            int normalised, double* out);

// Local-frame routines: per parameter x, y about the centre and, when dim >= 3, the centre's
// z, at stride dim (tangents: the point then (dx, dy, 0), stride 2 dim). Return 0, or -1
// at the first parameter where the curve is undefined (earlier ones written).
int arc_local_points(const double* centre, double radius, double start, double end, int count,
                     const double* params, int dim, int normalised, double* out);
int ellipse_local_points(const double* centre, double hmajor, double hminor, double start,
                         double end, double theta, int count, const double* params, int dim,
                         int normalised, double* out);
int hyperbola_local_points(const double* centre, double hmajor, double hminor, double start,
                           double end, double theta, int count, const double* params, int dim,
                           int normalised, double* out);
int parabola_local_points(const double* centre, double hmajor, double start, double end,
                          double theta, int count, const double* params, int dim, int normalised,
                          double* out);
int arc_local_tangents(const double* centre, double radius, double start, double end, int count,
                       const double* params, int dim, int normalised, double* out);
int ellipse_local_tangents(const double* centre, double hmajor, double hminor, double start,
                           double end, double theta, int count, const double* params, int dim,
                           int normalised, double* out);
int hyperbola_local_tangents(const double* centre, double hmajor, double hminor, double start,
                             double end, double theta, int count, const double* params, int dim,
                             int normalised, double* out);
int parabola_local_tangents(const double* centre, double hmajor, double start, double end,
                            double theta, int count, const double* params, int dim,
                            int normalised, double* out);

// Each of n triples p becomes the row vector p M (M 3x3 by rows). Returns 0.
int conic_local_to_model(double* points, int n, const double* M);

// Strings: the first section only; parameter = segment index + fraction (0 .. npoints - 1),
// or with the normalised flag exactly 1, u (npoints - 1). Outside the range the end
// segments extend. Tangents give the segment vector. 0; -1 (nothing written) when the first
// section has fewer than two points.
int eval_string_params(const gco::string* s, int count, const double* params, int normalised,
                       double* out);
int eval_string_tangents(const gco::string* s, int count, const double* params, int normalised,
                         double* out);
