#pragma once
// kestrow's file interface for the kernel: memory from the C library, no graphics, files
// named from the kernel's keys, a header on every file written, and a roll-back file of
// its own in the temporary folder.
//
// Writing: a file other than a journal or a debug report is made beside its name and
// renamed over it when the kernel closes it complete, so a failed write (or a close that
// drops the file) leaves the earlier file of that name as it was. Reading: a file reads up
// to the size it had when opened; anything but a regular file (a device, a pipe) reads as
// empty. Text lines come whole, 0 bytes included.
//
// Names: the key is the name (a schema file's key under the folder P_SCHEMA, joined with
// '/' unless the folder ends in '/' or '\'), then the guise suffix (".snp" 2, ".jnl" 3,
// ".xmt" 4 and 5, ".sch" 6, ".xmp" 8, ".xmd" 9, ".xml" 10, ".xmm" 11) and the format
// suffix "_txt" or "_bin" (none for guise 5, nor for guise 10 when writing). Case is kept:
// the name is a path, and callers look for key + ".xmt_txt" exactly.

#include <string>

#include "platform/parasolid/frustrum.h"

// Fills every entry of the record with kestrow's callbacks (the two reserved ones null).
void fill_ps_frustrum(psk_frustrum* table);

// The file name of a key. [in] writing: 1 when the file is opened for writing.
// [out] name. PSK_FR_OK; PSK_FR_BAD_GUISE for the roll-back guise, guise 7 or an unknown
// one; PSK_FR_BAD_NAME for a key over 256 characters, or a name of 256 characters or more,
// that starts with a blank or holds a character that is not printable (name emptied).
int ps_key_file_name(int guise, int format, int writing, const char* key, int key_length,
                     std::string* name);

// The header written at the start of a file: the two alphabet lines, part 1 (one field a
// line, naming the format, guise, key and file), part 2 (the kernel's text, one
// ';'-terminated field a line) and the end-of-header line; each line ends with "\n".
std::string ps_file_header(int guise, int format, const std::string& key,
                           const std::string& file_name, const std::string& kernel_text);

// Closes every file still open, as the session's stop does: the roll-back file goes, and so
// does a file not yet complete (the earlier file of its name stays); a journal or debug
// report is kept as far as it was written.
void close_ps_files();

// "<file name> - <system's reason>" when the last open for writing failed to make its file,
// else "".
std::string ps_write_open_failure();

// The roll-back file open now, or "" (tests).
std::string ps_rollback_file_name();
