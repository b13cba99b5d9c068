#pragma once
// Sub-record writers: each fills the sub-record buffer of the current part with its data
// (words, pointers and reals in the part precision) and closes it into the entity record
// (dw_add_srec). Every writer returns 0, or -1 when a buffer cannot grow or the data passes
// what a frame can count; nothing is appended then. Word lists are ints of which the low
// 16 bits are written; points are x, y, z triples (x, y, z, w for control points).

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

namespace rezur_write {

// ---- geometry -----------------------------------------------------------------------
// A kind word, then n words.
int dw_srec96(int kind, int n, const int* words);
// Kind 2: a flags word (1 intervals in a line font, 0 plain), then start and end of each
// of the n intervals (2 n reals).
int dw_srec96_intervals(int flag, int n, const double* spans);
int dw_srec1056(int n, const double* points);  // raises c4x_max_coord
int dw_srec1120(int n, const double* points);  // raises c4x_max_coord (not by w)
int dw_srec1184(int n, const double* reals);
int dw_srec1376(int a, const int* words, int b, const double* reals);
int dw_srec1472(const double origin[3], const double u[3], const double v[3]);
int dw_srec1664(int degree, int npoints);
int dw_srec2368(int degree_v, int degree_u, int rows, int cols);
int dw_srec2400(double radius);
int dw_srec2432(double start, double end);
int dw_srec2496(int kind);
int dw_srec2528(double hmajor, double hminor);
int dw_srec2560(double theta);
int dw_srec2784(const int words[15]);
int dw_srec2816(const int words[20]);
int dw_srec3040(double first, double last);
int dw_srec3104(int n, const double* knots);
int dw_srec4320(double a, double b, double c, double d);
int dw_srec4416();

// Distinct interior knot values of a curve of degree d over n control points (the
// `count` = d + n - 1 knots of the array); 0 when d >= n.
int count_knot_spans(int count, int degree, const double* knots);
// The twenty header words of a NURBS surface.
void nurbs_surface_header_4x(const gco::psurface* s, int words[20]);
// Geometry of a conic inside another entity. 0, or -1 for a failing writer or a type
// character other than 'a', 'e', 'h', 'p'.
int dw_conic_geom_4x(const gco::conic* c);
// Geometry of a B-spline or NURBS pcurve inside another entity (the record is not changed).
int dw_bspline_geom_4x(const gco::pcurve* p);

// ---- swept surfaces, faces, solids ------------------------------------------------
int dw_srec160(double cx, double cy, double cz, double radius);
int dw_srec192(double umin, double vmin, double umax, double vmax);
// w1, w2, w3, a real, w4, w5, the shell count, then three words per shell.
int dw_srec1248(int w1, int w2, int w3, double real, int w4, int w5, int shells,
                const int* triples);
int dw_srec1280(int n, const int* words);
int dw_srec1312(int n, const int* words);
int dw_srec1344(int n, const int* words);
int dw_srec1408(int n, const double* reals);
int dw_srec1504(double low, double high);
// h parameters spaced evenly from first to last (h 1: first only).
int dw_srec2848(int h, double first, double last);
int dw_srec2880(double cx, double cy, double cz, double radius);
int dw_srec3136(int n, const int* words);
int dw_srec4640();
int dw_srec4672(int role);
// Curve kind (3, 5, 6, 12) and the matrix record number or 1; -1 for a number outside
// 0-65535 (a word).
int dw_srec4704(int kind, int second);

// ---- links, properties, texts, dimensions -----------------------------------------
// Link kind, the second word (0), then count pointers (words in a single-precision part,
// 32-bit integers in a double one; a pointer over 65535 in a single part is refused).
int dw_srec2304(int kind, int second, int count, const int* pointers);
// Property code, value type (1 words, 2 reals), then count values of that type.
int dw_srec1728(int code, int value_type, int count, const int* words, const double* reals);
// Character count c, then the caller's packed character words ((c + 1) / 2 of them in a
// single-precision part, twice that in a double one).
int dw_srec32(int c, const int* words);
// Text parameters: the packed first word, height, thickness, base angle, slant word,
// pitch, and the size unit only when with_unit is set.
int dw_srec480(int flag1, int flag2, int font, int justification, int mirror, int height,
               int thickness, double base_angle, int slant, int pitch, int with_unit, double unit);
int dw_srec992(double value);
int dw_srec1024(double x1, double y1, double x2, double y2);  // raises c4x_max_coord
int dw_srec2464(double value);
int dw_srec2656(int n, const int* words);
int dw_srec2688(int n, const int* words);
int dw_srec2720(int flag, int n, const int* words);
int dw_srec2752(int n, const int* words);
// Three words; unless the first word's high byte is 2: a real (in single form when asked
// even in a double-precision part) and three words more.
int dw_srec4448(const int first[3], double real, int single_form, const int last[3]);
int dw_srec4512(int k1, const double* reals1, int k2, const double* reals2);
// Three words, the number times 16, and two reals when the number is above 0.
int dw_srec4544(int w1, int w2, int w3, int number, double r1, double r2);
int dw_srec4576(int number, int kind, int flag15, int flag14, int flag13, int low, int high_byte,
                int low_byte, int n, const double* reals);
// Two words; eight reals; the number (+128 with its flag); a packed word; a and b (one word
// a * 256 + b in a single-precision part, two words in a double one).
int dw_srec4736(int w1, int w2, const double reals[8], int number, int flag, int packed, int a,
                int b);
// Word f, two reals, then the reals of bits 1, 2, 3, 4 and 9 of f (optional[0..4]) and the
// word of bit 10 (number, + 128 with its flag).
int dw_srec4768(int f, double r1, double r2, const double optional[5], int number, int flag);
int dw_srec4800(int word, int c, const int* words);
int dw_srec4832();
int dw_srec4864(int number, int flag, int n, const double* reals);
// b + 4096 a (+32768 with its flag); the eight flag bits; a word; the reals of flag bits 3,
// 4, 5 (optional[0..2]); four more reals when b is 3, five when b is 5 (tail).
int dw_srec4896(int a, int b, int flag, int bits, int word, const double optional[3],
                const double* tail);
int dw_srec4928(int a, int b, const double reals[3]);

}  // namespace rezur_write
