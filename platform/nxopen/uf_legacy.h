#pragma once
// Legacy routines: names of listing and part files; planes, swept sheets and trimmed sheets
// (every argument by address, results in the last ones).

#include "platform/nxopen/uf_types.h"

// [out] a name no earlier call gave (NXK_TEXT_BUFSIZE bytes). 0.
int uc4577(char name[]);
// [out] folder + name + the extension of file type 0 (".prt"), 4 (".txt") or 100 (none); a
// type-0 name with an extension of its own ("uf_object_types.h") takes none.
int uc4575(const char* folder, int type, const char* name, char path[]);
// Deletes file `name` of file type `type`. 0, or 990004 when there is none.
int uc4561(const char* name, int type);

// A plane (type 46) through three points, origin the first, normal (p2 - p1) x (p3 - p1)
// normalised. [out] *plane 0 when the points lie on one line.
void uf5374(const double p1[3], const double p2[3], const double p3[3], tag_t* plane);
// A sheet body (70/0) swept from curve `curve` moved by *start * direction to it moved by
// *end * direction (direction normalised; start < end). [out] *sheet 0 on failure.
void uf5340(const tag_t* curve, const double* start, const double* end,
            const double direction[3], tag_t* sheet);
// Trims B-surface *surface by *nloops loops of curves: counts[i] curves in loop i, types[i]
// 1 for the first (outer) loop and 2 for holes, curves[] and dirs[] (1 along the curve, -1
// against) for all loops in order; *tolerance > 0 joins curve ends; *trim_flag 1. On 0 or
// 13 the surface's tag becomes a sheet body (70/0) of one face. *code (uf_types.h
// NXK_TRIM_*): 1-8 a bad argument in that order, 9 a loop that does not close or loops that
// cross, 13 made with a curve off the surface by more than the tolerance, 10 refused by the
// kernel. Takes an answer (nxk_answer): the code (a sheet only when it is 0 or 13 and the
// trim made one).
void uf5409(const tag_t* surface, const double* tolerance, const int* trim_flag,
            const int* nloops, const int* counts, const int* types, const tag_t* curves,
            const int* dirs, int* code);

// ---- read core: legacy questions (every argument by address) ----
// A body's slot-estimate figures: *flag 0 and *count its face count. Takes an answer.
void uf6546(const tag_t* body, int* flag, int* count);
// Surface questions of the old surface types, all 0 for the stand-in's objects. Take answers.
void uf5411(const tag_t* surface, int* result);
void uf5363(const tag_t* surface, int* items, int* flag);
void uf5364(const tag_t* surface, const int* item, int* value);
// The kind of object (*mode 1): 1 solid body, 2 sheet body, 0 another object; *error 0, or
// the status of a bad tag or mode.
void uf6542(const tag_t* object, const int* mode, int* kind, int* error);
// A plane's (46) or datum plane's (197) origin and unit normal, zeroed for another object.
void uf5375(const tag_t* plane, double origin[3], double normal[3]);
// A B-surface's pole counts and orders, zeroed for another object.
void uf5464(const tag_t* surface, int* nu, int* nv, int* ku, int* kv);
// A B-surface's closed flags (1 when the first and last pole rows or columns agree), four
// values (0), its knots (nu + ku, nv + kv) and poles (x w, y w, z w, w; u fastest), into
// the caller's arrays sized by *nu .. *kv (as uf5464 gives them; nothing filled when they
// differ, *closed_u -1).
void uf5441(const tag_t* surface, const int* nu, const int* nv, const int* ku, const int* kv,
            int* closed_u, int* closed_v, double others[4], double* knots_u, double* knots_v,
            double* poles);
