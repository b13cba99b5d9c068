#pragma once
// Small allocation helpers shared by the solid, history and sketch records. Every array
// and text is taken with new[] (nothrow) and released with delete[], like the arrays of
// the curve records.

#include <cstdint>

// The mode as the solid record families compare it: its low 16 bits, sign-extended, so
// 65535 counts as -1.
int gco_mode16(int mode);

// [in] s. A copy of s, or null when s is null or memory runs out.
char* gco_dup_text(const char* s);
// [in] a: n values. A copy, or null when n < 1, a is null or memory runs out.
int32_t* gco_dup_ints(const int32_t* a, int n);
double* gco_dup_doubles(const double* a, int n);
// [in/out] releases *t and nulls it; nothing for a null pointer.
void gco_free_text(char** t);
// [in/out] releases the first n texts of *texts, the array itself, and nulls it.
void gco_free_texts(char*** texts, int n);
// Releases an int or double array and nulls the pointer.
void gco_free_ints(int32_t** a);
void gco_free_doubles(double** a);
