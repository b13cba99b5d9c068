#pragma once
// Part files: the host's registered file interface, and the POSIX default used when none is
// registered. Internal to platform/parasolid.
//
// Default names: a key plus ".x_t" (text) or ".x_b" (binary), as they are given.

#include <string>

#include "platform/parasolid/frustrum.h"

// The registered file interface, or null (the POSIX default).
const psk_frustrum* psk_registered_frustrum();

// The whole content of the part file of `key` in `format` (PSK_FR_TEXT or PSK_FR_BINARY),
// through the registered interface or the default: text read line by line, each line ended
// with a line feed. The default reads a regular file up to the size it has when opened.
// 0, or 58 when the file cannot be opened, 922 when reading fails, a byte is outside the
// text form (printable ASCII and the line feed), the file is longer than 1 GiB or (by
// default) it is not a regular file. [out] why (may be null): what was wrong with a 922,
// when known, else empty.
int psk_read_part_file(const std::string& key, int format, std::string* content,
                       std::string* why = nullptr);

// The content of the regular file `name` (the POSIX default's read, by path): appended to
// *content. 0, or 58 when it cannot be opened, 922 when it is not a regular file, is longer
// than 1 GiB, cannot be read or holds a byte outside the text form (*why says which).
int psk_read_file_at(const std::string& name, std::string* content, std::string* why);

// Splits a part file's content into its header and its body text: a content that starts
// with the header's first line must have a line starting "**END_OF_HEADER"; its
// "TRANSMIT_VERSION=<v>;" field gives *version (0 when absent, or without a header).
// [out] body: the text after the header. 0, or 922 for a header without an end or a
// version that is not a number.
int psk_split_part_file(const std::string& content, std::string* body, int* version);
