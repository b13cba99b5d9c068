#pragma once
// One value out of NX's information listing of an object: the listing goes to a temporary
// file, which is read for a key and removed.

#include <string>

#include "platform/nxopen/uf_types.h"

// [out] path (NXK_PART_NAME_BUFSIZE): a new file name of NX file type file_type (4 a text
// listing) in NX's temporary folder (UGII_TMP_DIR). 0, or the NX status ("" then).
int get_nx_temp_file_name(char path[NXK_PART_NAME_BUFSIZE], int file_type);
// [out] value: what the information listing of object `tag` gives for `key` (as
// read_listing_value). 1 when found, 0 otherwise, value then untouched (also on an NX
// exception, written to the standard output). The listing file is gone on return. Outside
// an interactive session the process's standard output goes to /dev/null while NX lists.
int ask_object_detail_ug(tag_t tag, const char* key, std::string* value);
// [out] value: in the first line of text file `path` that holds `key`, what follows one
// character after the key, leading blanks and the line end dropped. Lines are read up to 395
// characters; the rest of a longer line is skipped. 1 when found, 0 otherwise (no file too;
// value untouched).
int read_listing_value(const char* path, const char* key, std::string* value);

// While it lives, file descriptor 1 writes to /dev/null; the descriptor it had comes back
// on destruction (standard output flushed both ways).
struct stdout_silence {
  stdout_silence();
  ~stdout_silence();
  stdout_silence(const stdout_silence&) = delete;
  stdout_silence& operator=(const stdout_silence&) = delete;

 private:
  int saved_ = -1;
};
