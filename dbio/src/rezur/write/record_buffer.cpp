#include "dbio/src/rezur/write/record_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace rezur_write {

namespace {
constexpr int kFirstCapacity = 8192;
}

int c4x_buffer_create(c4x_record_buffer* buffer) {
  buffer->data = static_cast<unsigned char*>(std::calloc(kFirstCapacity, 1));
  if (!buffer->data) {
    buffer->capacity = 0;
    buffer->length = 0;
    return -1;
  }
  buffer->capacity = kFirstCapacity;
  buffer->length = 0;
  return 0;
}

void c4x_buffer_free(c4x_record_buffer* buffer) {
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->length = 0;
}

void c4x_buffer_clear(c4x_record_buffer* buffer) {
  if (buffer->data && buffer->length > 0) std::memset(buffer->data, 0, buffer->length);
  buffer->length = 0;
}

int c4x_buffer_reserve(c4x_record_buffer* buffer, int more) {
  if (more < 0 || buffer->length > std::numeric_limits<int>::max() - more) return -1;
  int need = buffer->length + more;
  if (need <= buffer->capacity && buffer->data) return 0;
  long long grown = buffer->capacity > 0 ? buffer->capacity : kFirstCapacity;
  while (grown < need) grown *= 2;
  if (grown > std::numeric_limits<int>::max()) grown = need;
  auto* data = static_cast<unsigned char*>(std::realloc(buffer->data, grown));
  if (!data) return -1;
  std::memset(data + buffer->capacity, 0, grown - buffer->capacity);
  buffer->data = data;
  buffer->capacity = static_cast<int>(grown);
  return 0;
}

int c4x_put_bytes(c4x_record_buffer* buffer, const unsigned char* bytes, int count) {
  if (c4x_buffer_reserve(buffer, count) != 0) return -1;
  if (count > 0) std::memcpy(buffer->data + buffer->length, bytes, count);
  buffer->length += count;
  return 0;
}

int c4x_put_word(c4x_record_buffer* buffer, uint16_t word) {
  unsigned char b[2] = {static_cast<unsigned char>(word >> 8),
                        static_cast<unsigned char>(word & 0xff)};
  return c4x_put_bytes(buffer, b, 2);
}

int c4x_put_int32(c4x_record_buffer* buffer, int32_t value) {
  auto u = static_cast<uint32_t>(value);
  unsigned char b[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                        static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
  return c4x_put_bytes(buffer, b, 4);
}

}  // namespace rezur_write
