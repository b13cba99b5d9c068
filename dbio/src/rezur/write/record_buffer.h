#pragma once
// Record buffers of the REZUR writer: a growing byte buffer into which words, integers and
// reals are put most significant byte first, in the part's precision.

#include <cstdint>

namespace rezur_write {

struct c4x_record_buffer {
  int capacity = 0;           // bytes allocated
  int length = 0;             // bytes in use
  unsigned char* data = nullptr;  // bytes beyond length are zero
};

// 0 or -1 (no memory). A fresh buffer holds 8192 bytes.
int c4x_buffer_create(c4x_record_buffer* buffer);
void c4x_buffer_free(c4x_record_buffer* buffer);
// Empties the buffer (zeroes the bytes that were in use); keeps its memory.
void c4x_buffer_clear(c4x_record_buffer* buffer);
// Makes room for `more` further bytes: 0 or -1.
int c4x_buffer_reserve(c4x_record_buffer* buffer, int more);

// Appenders: 0 or -1 (no memory); on -1 the buffer is unchanged.
int c4x_put_bytes(c4x_record_buffer* buffer, const unsigned char* bytes, int count);
int c4x_put_word(c4x_record_buffer* buffer, uint16_t word);
int c4x_put_int32(c4x_record_buffer* buffer, int32_t value);

}  // namespace rezur_write
