#pragma once
// The name the translators find a part by, from NX Manager's "%" specification.

#include <string>

#include "platform/nxopen/uf_types.h"

// Kind codes of the name resolve_part_spec chooses.
constexpr int PART_SPEC_CLI_NAME = 1;           // command-line name, by choice
constexpr int PART_SPEC_DB_NAME = 2;            // database part name, by choice
constexpr int PART_SPEC_PART_NUMBER = 3;        // part number, by choice
constexpr int PART_SPEC_CLI_ON_DISK = 4;        // command-line name, loaded and on disk
constexpr int PART_SPEC_NUMBER_ON_DISK = 5;     // part number, loaded and on disk
constexpr int PART_SPEC_FILE_NAME = 6;          // decoded file name (database part on disk)
constexpr int PART_SPEC_DB_FILE = 8;            // the database part's file on disk

// Replaces a "%" specification `spec` of NX Manager by a name the translators can find:
// the part's file when one is on disk, else a name form chosen by QV_USE_CLI_NAME,
// QV_USE_UGM_NAME, QV_USE_UGM_NUM (mode 0) or by the mode (1 command-line name, 2 database
// name, 3 part number). `display_part` is the display part as the caller knew it; *kind
// receives the kind code of the name chosen (unchanged when none applies). A name without
// "%" stays as it is. Returns 0 when a file on disk was found directly, else the status of
// the last NX Manager routine whose status counts; failures of NX routines are printed and
// the routine goes on with what it has.
int resolve_part_spec(std::string& spec, tag_t display_part, int* kind, int mode);
