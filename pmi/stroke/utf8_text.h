#pragma once

// The two UTF-8 rules every PMI routine that walks stroke-font text shares.

// Length of the UTF-8 sequence that starts with lead_byte (1-4). Bytes that cannot lead a
// sequence get the lengths the stroke fonts have always assumed, with their debug lines:
// a continuation byte is taken as a one-byte special character, 0xF8-0xFF as three bytes
// (and an error line).
int utf8_sequence_length(unsigned char lead_byte);

// 0 and the 16-bit code of the nbytes-long UTF-8 sequence at bytes (nbytes 1-4; a 4-byte
// sequence keeps only the low 16 bits of its code), or -1 with an error line for any other
// nbytes. bytes must hold nbytes bytes.
int utf8_to_unicode(const unsigned char* bytes, int nbytes, int* code);
