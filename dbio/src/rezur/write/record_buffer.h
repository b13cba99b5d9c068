#pragma once
// Record buffers of the REZUR writer: a growing byte buffer into which words, integers and
// reals are put most significant byte first, in the part's precision, and the same stores
// on a plain byte array.

#include <cstdint>

namespace rezur_write {

struct c4x_record_buffer {
  int capacity = 0;               // bytes allocated
  int length = 0;                 // bytes in use
  unsigned char* data = nullptr;  // bytes beyond length are zero
};

// 0 or -1 (no memory). A fresh buffer holds 8192 bytes.
int c4x_buffer_create(c4x_record_buffer* buffer);
void c4x_buffer_free(c4x_record_buffer* buffer);
// Zeroes the bytes in use and empties the buffer; keeps its memory.
void c4x_buffer_clear(c4x_record_buffer* buffer);
// Makes sure length + n bytes fit, growing in whole steps of 8192 bytes. 0, or -1 when
// memory runs out or the size passes an int (buffer unchanged).
int c4x_buffer_reserve(c4x_record_buffer* buffer, long long n);

// Appenders. Each makes its own room (a cheap test once the writer has reserved), so a
// store never passes the buffer: 0, or -1 with the buffer unchanged.
int c4x_put_bytes(const unsigned char* bytes, int count, c4x_record_buffer* buffer);
// The low 16 bits of each value.
int c4x_put_short(int value, c4x_record_buffer* buffer);
int c4x_put_shorts(const int* values, int n, c4x_record_buffer* buffer);
int c4x_put_int(int32_t value, c4x_record_buffer* buffer);
// Reals in the precision (1 single, 2 double): single stores the IEEE single of
// 4 x (the value as a single); double the IEEE double.
int c4x_put_real_in(double value, int precision, c4x_record_buffer* buffer);
// Reals in the current part precision (c4x_precision).
int c4x_put_real(double value, c4x_record_buffer* buffer);
int c4x_put_reals(const double* values, int n, c4x_record_buffer* buffer);

// Reals stored so far whose stored form is not finite (a NaN or infinite value, or in
// single precision one beyond a single's range). Every real store counts here, so a caller
// can tell whether what it wrote holds one.
extern long long c4x_unstorable_reals;
// Whether the value's stored form in the precision (1 single, else double) is finite.
bool c4x_real_storable(double value, int precision);

// Stores on a byte array at *pos, advancing it by 2, 4, 4 and 8. The caller sizes the array.
void put_be16(int value, unsigned char* bytes, int* pos);
void put_be32(int32_t value, unsigned char* bytes, int* pos);
void put_real_single(double value, unsigned char* bytes, int* pos);
void put_real_double(double value, unsigned char* bytes, int* pos);
// A stored real back as a value (single: the stored single / 4).
double get_real_single(const unsigned char* bytes);
double get_real_double(const unsigned char* bytes);

}  // namespace rezur_write
