/*
 * Keeps a zero-filled byte buffer that grows on demand, and encodes integers and reals high byte
 * first. The appenders encode into a small local array and pass it to c4x_put_bytes, which
 * reserves room and copies; the list forms reserve for the whole list first, so they store either
 * all of it or nothing. Reals pass through put_real_single or put_real_double, which also count
 * values that have no finite stored form.
 */
#include "dbio/src/rezur/write/record_buffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dbio/src/rezur/write/c4x_part.h"

namespace rezur_write {

// Nothing here resets it, so compare readings taken before and after a run of stores.
long long c4x_unstorable_reals = 0;

namespace {
constexpr int kStep = 8192;

float single_stored(double value) {
  // Rounded to a single first, then scaled: the stored s stands for s / 4.
  const float once = static_cast<float>(value);
  // Multiplying by 4 moves only the exponent: 1.5 is stored as 6. Above about 8.5e37 the product
  // passes a single's range and becomes infinite.
  return static_cast<float>(static_cast<double>(once) * 4.0);
}
}  // namespace

bool c4x_real_storable(double value, int precision) {
  return precision == 2 ? std::isfinite(value) : std::isfinite(single_stored(value));
}

// Overwrites data without freeing it, so a buffer in use must go through c4x_buffer_free first.
int c4x_buffer_create(c4x_record_buffer* buffer) {
  buffer->data = static_cast<unsigned char*>(std::calloc(kStep, 1));
  buffer->length = 0;
  buffer->capacity = buffer->data ? kStep : 0;
  return buffer->data ? 0 : -1;
}

void c4x_buffer_free(c4x_record_buffer* buffer) {
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->length = 0;
}

void c4x_buffer_clear(c4x_record_buffer* buffer) {
  // Clearing the used part is enough, since the bytes beyond length are zero already.
  if (buffer->data && buffer->length > 0) std::memset(buffer->data, 0, buffer->length);
  buffer->length = 0;
}

int c4x_buffer_reserve(c4x_record_buffer* buffer, long long n) {
  if (n < 0) return -1;
  const long long need = static_cast<long long>(buffer->length) + n;
  if (need <= buffer->capacity && buffer->data) return 0;
  // Lands strictly above need: 8193 bytes give 16384, and 16384 give 24576.
  const long long grown = (need / kStep + 1) * kStep;
  if (grown > std::numeric_limits<int>::max()) return -1;
  // The old pointer stays in buffer until realloc has succeeded, because a failed realloc leaves
  // the old block allocated.
  auto* data = static_cast<unsigned char*>(std::realloc(buffer->data, static_cast<size_t>(grown)));
  if (!data) return -1;
  std::memset(data + buffer->capacity, 0, static_cast<size_t>(grown - buffer->capacity));
  buffer->data = data;
  buffer->capacity = static_cast<int>(grown);
  return 0;
}

int c4x_put_bytes(const unsigned char* bytes, int count, c4x_record_buffer* buffer) {
  if (count < 0 || c4x_buffer_reserve(buffer, count) != 0) return -1;
  if (count > 0) std::memcpy(buffer->data + buffer->length, bytes, static_cast<size_t>(count));
  buffer->length += count;
  return 0;
}

int c4x_put_short(int value, c4x_record_buffer* buffer) {
  unsigned char b[2];
  int pos = 0;
  put_be16(value, b, &pos);
  return c4x_put_bytes(b, 2, buffer);
}

int c4x_put_shorts(const int* values, int n, c4x_record_buffer* buffer) {
  if (n < 0 || c4x_buffer_reserve(buffer, 2LL * n) != 0) return -1;
  // Cannot fail, as the room was reserved above.
  for (int i = 0; i < n; ++i) c4x_put_short(values[i], buffer);
  return 0;
}

int c4x_put_int(int32_t value, c4x_record_buffer* buffer) {
  unsigned char b[4];
  int pos = 0;
  put_be32(value, b, &pos);
  return c4x_put_bytes(b, 4, buffer);
}

int c4x_put_real_in(double value, int precision, c4x_record_buffer* buffer) {
  unsigned char b[8];
  int pos = 0;
  if (precision == 2)
    put_real_double(value, b, &pos);
  else
    put_real_single(value, b, &pos);
  return c4x_put_bytes(b, pos, buffer);
}

int c4x_put_real(double value, c4x_record_buffer* buffer) {
  return c4x_put_real_in(value, c4x_precision, buffer);
}

int c4x_put_reals(const double* values, int n, c4x_record_buffer* buffer) {
  // Eight bytes each is the double size; single precision uses half of it.
  if (n < 0 || c4x_buffer_reserve(buffer, 8LL * n) != 0) return -1;
  for (int i = 0; i < n; ++i) c4x_put_real(values[i], buffer);
  return 0;
}

void put_be16(int value, unsigned char* bytes, int* pos) {
  // Values beyond 16 bits lose their upper part: 70000 is stored as 11 70, which is 4464.
  bytes[*pos] = static_cast<unsigned char>((value >> 8) & 0xFF);
  bytes[*pos + 1] = static_cast<unsigned char>(value & 0xFF);
  *pos += 2;
}

void put_be32(int32_t value, unsigned char* bytes, int* pos) {
  const auto u = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) bytes[*pos + k] = static_cast<unsigned char>(u >> (24 - 8 * k));
  *pos += 4;
}

void put_real_single(double value, unsigned char* bytes, int* pos) {
  const float stored = single_stored(value);
  // A value counted here is still written, so the layout keeps its length. As a normal case, 1.0
  // gives the bytes 40 80 00 00.
  if (!std::isfinite(stored)) ++c4x_unstorable_reals;
  uint32_t bits = 0;
  std::memcpy(&bits, &stored, 4);
  put_be32(static_cast<int32_t>(bits), bytes, pos);
}

void put_real_double(double value, unsigned char* bytes, int* pos) {
  if (!std::isfinite(value)) ++c4x_unstorable_reals;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  put_be32(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)), bytes, pos);
  put_be32(static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu)), bytes, pos);
}

double get_real_single(const unsigned char* bytes) {
  const uint32_t bits = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                        (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
  float f = 0;
  std::memcpy(&f, &bits, 4);
  return static_cast<double>(f) / 4.0;
}

double get_real_double(const unsigned char* bytes) {
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits = (bits << 8) | bytes[k];
  double d = 0;
  std::memcpy(&d, &bits, 8);
  return d;
}

}  // namespace rezur_write
