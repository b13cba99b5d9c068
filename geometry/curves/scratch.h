#pragma once
// Work storage on the stack for the usual sizes, on the heap beyond.

#include <cstddef>
#include <vector>

template <size_t N>
struct scratch {
  double local[N];
  std::vector<double> heap;
  // [in] n doubles wanted. Returns room for n doubles, valid while this record lives and
  // until the next get.
  double* get(size_t n) {
    if (n <= N) return local;
    heap.resize(n);
    return heap.data();
  }
};
