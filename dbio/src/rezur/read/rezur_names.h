#pragma once
// REZUR names and the files they name: REZUR form (upper-case words joined by dots, a
// leading "=" for an absolute name, "&" for "_" and "@" for ".") to file paths and back,
// procedure and parameter files looked up along a search path list, and layer lists.
//
// Paths made here join their parts with '/' and accept '\' where they split one. Absolute
// names go under the root QV_NT_ROOT (at most 2 characters; empty when unset).
// The replacement character for characters a form cannot hold is the first character of
// REZUR_REP_CHAR, read once per run ('+' when unset).

#include <string>
#include <vector>

#include "framework/file_utils.h"

// name in REZUR form -> path: "&" to "_", "." and "=" to "/", "@" to ".", every other
// character lower-cased. [out] path. Returns 0.
int rezur_name_to_path(const char* name, std::string& path);

// mode 1: path form -> REZUR form (upper case; "/" or "\" is "=" first and "." elsewhere,
// "_" is "&", "." is "@", "#$%&+-@" stay); any other mode: REZUR form -> path form (lower
// case; "=" first is "/", "&" is "_", "@" is ".", "%_.-+#$@" stay). Letters and digits
// stay; every other character becomes the replacement character. Blanks at both ends
// are dropped first. [out] out ("" for a null text).
void rezur_name_convert(const char* text, std::string& out, int mode);

// Procedure file of a figure. A name starting with "/" is the root and the name: 1 when
// that is a folder. Otherwise each search folder F gives D and R (the path F/name split
// at its last separator, R keeping it); D/_bcdR, then D R/_bcdR, the first regular file
// is taken (1). With a non-empty list and nothing found, "Error - Cannot find REZUR
// Procedure File %s in Search Path\n" (the name in REZUR form) and "        Looking in
// Current directory\n" go to the progress file, and the name itself is the result: 1 when
// it is a folder. [out] path in every case. Returns 1 or -1. A D of more than 255
// characters is not found.
int find_procedure_file(const char* name, const search_path_list& list, std::string& path);

// File named in REZUR form: lower-cased, "." and "=" to "/", "_" to "&" (B). "="-names:
// root + B, then its D/_bcdR form (1 when a regular file, else -1, no message). Others:
// for each folder F, F/B and then its D/_bcdR form. Not found: "Error - Cannot find File
// %s in Search Path\n" (B) on the error printer, with "        Looking in Current
// directory\n" when the list is empty, and B itself: 1 when a regular file. [out] path in
// every case. Returns 1 or -1.
int find_file_in_search_path(const char* name, const search_path_list& list, std::string& path);

// Layer list "a,b-c,...": each item a number or a range (b is the number after the last
// "-"), 0 <= a <= b <= 255. Appends the layers in order to `layers` (at most 256 are held;
// further ones are dropped). [out] count = layers held. 0, or -1 after "ERROR layer number
// out of range 0-255 %d\n" (or "ERROR layer list item not a number %s\n") on the error
// printer, with layers and count untouched.
int parse_layer_list(const char* text, int* count, std::vector<int>& layers);

// The root for absolute names: QV_NT_ROOT when at most 2 characters, else "" after
// "Warning - QV_NT_ROOT too long - Max 2 characters\n" (progress file, one run warning).
std::string rezur_nt_root();
// The run's replacement character (read on first use).
char rezur_replacement_char();
// Forgets the replacement character (tests).
void reset_rezur_names();
