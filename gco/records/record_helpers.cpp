#include "gco/records/record_helpers.h"

#include <cstring>
#include <new>

int gco_mode16(int mode) { return (int16_t)(uint16_t)(mode & 0xFFFF); }

char* gco_dup_text(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s);
  char* t = new (std::nothrow) char[n + 1];
  if (t) std::memcpy(t, s, n + 1);
  return t;
}

int32_t* gco_dup_ints(const int32_t* a, int n) {
  if (!a || n < 1) return nullptr;
  int32_t* c = new (std::nothrow) int32_t[(size_t)n];
  if (c) std::memcpy(c, a, sizeof(int32_t) * (size_t)n);
  return c;
}

double* gco_dup_doubles(const double* a, int n) {
  if (!a || n < 1) return nullptr;
  double* c = new (std::nothrow) double[(size_t)n];
  if (c) std::memcpy(c, a, sizeof(double) * (size_t)n);
  return c;
}

void gco_free_text(char** t) {
  if (!t) return;
  delete[] *t;
  *t = nullptr;
}

void gco_free_texts(char*** texts, int n) {
  if (!texts || !*texts) return;
  for (int i = 0; i < n; ++i) delete[] (*texts)[i];
  delete[] *texts;
  *texts = nullptr;
}

void gco_free_ints(int32_t** a) {
  if (!a) return;
  delete[] *a;
  *a = nullptr;
}

void gco_free_doubles(double** a) {
  if (!a) return;
  delete[] *a;
  *a = nullptr;
}
