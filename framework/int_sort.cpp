#include "framework/int_sort.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A stable sort gives exactly the order of the early-stopping bubble sort these
// routines are known by, without its quadratic time.
template <typename T>
void sort_with(int* keys, T* companions, int count) {
  if (!keys || count < 2) return;
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  std::vector<int> sorted_keys(order.size());
  std::vector<T> sorted_companions(companions ? order.size() : 0);
  for (size_t i = 0; i < order.size(); ++i) {
    sorted_keys[i] = keys[order[i]];
    if (companions) sorted_companions[i] = companions[order[i]];
  }
  std::copy(sorted_keys.begin(), sorted_keys.end(), keys);
  if (companions) std::copy(sorted_companions.begin(), sorted_companions.end(), companions);
}

}  // namespace

void util_sort_ints(int* values, int count) { sort_with<int>(values, nullptr, count); }

void util_sort_int_pairs(int* keys, int* companions, int count) { sort_with(keys, companions, count); }

void sort_ids_with_data(int* ids, void** data, int count) { sort_with(ids, data, count); }
