#pragma once
// Stable ascending sorts of int arrays, carrying companion values along.

// Sorts `values[0..count)` ascending; equal values keep their order. Null or count < 2:
// no change.
void util_sort_ints(int* values, int count);
// Sorts `keys` ascending and moves `companions` with them (equal keys keep their order).
void util_sort_int_pairs(int* keys, int* companions, int count);
// Sorts `ids` ascending and moves the `data` pointers with them (equal ids keep their order).
void sort_ids_with_data(int* ids, void** data, int count);
