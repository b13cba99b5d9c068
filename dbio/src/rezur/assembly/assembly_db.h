#pragma once
// The REZUR assembly database `_db`, read only: a paged file (header page, directory,
// descriptor chunks, free-space chunks, data pages with slot directories, an optional
// stored id table) through which the assembly reader scans record sets, reads records by
// id and looks up named attributes.
//
// Conventions shared by every routine here:
// - One database is open at a time (process-wide state). The file image is kept whole;
//   every page area, slot, record, count and text is checked against the image's length
//   and against its page before it is used. A short file read goes on with what was read.
// - Records are handed back in file byte order (big-endian); `db_word` and `db_real`
//   decode their fields.
// - Chains (page chains, list nodes, attribute definitions, value groups and nodes) carry a
//   visited set: a cycle ends the walk with an error instead of looping.
// - Error codes: DB_END_OF_SET 2004, DB_EMPTY_SET 2005, DB_NO_CURSOR 2007, DB_CHAIN_CYCLE
//   2008 (a page chain that comes back on itself), DB_SHORT_RECORD 2401, DB_NO_RECORD 2404,
//   DB_UNKNOWN_ID 2500, DB_OUT_OF_RANGE 1, DB_BAD_PAGE 2300 (2200 before `begin_db_read`).

#include <cstdint>
#include <string>

#include "geometry/transforms/gco_transform.h"

constexpr int DB_OUT_OF_RANGE = 1;
constexpr int DB_END_OF_SET = 2004;
constexpr int DB_EMPTY_SET = 2005;
constexpr int DB_NO_CURSOR = 2007;
constexpr int DB_CHAIN_CYCLE = 2008;
constexpr int DB_BAD_PAGE_OPEN = 2200;
constexpr int DB_BAD_PAGE = 2300;
constexpr int DB_SHORT_RECORD = 2401;
constexpr int DB_NO_RECORD = 2404;
constexpr int DB_UNKNOWN_ID = 2500;

// Record sets the assembly reader scans.
constexpr int DB_SET_COMPONENT_INSTANCE = 2;
constexpr int DB_SET_REF_INSTANCE = 21;

// Opens the database at path (a folder gets "/_db"): file image, header, directory (older
// forms converted), free-space map, descriptor table and id table. Closes any open one
// first. Returns 0, or -1 with the message on standard output (load failures) or without
// one (bad version, areas outside the image, duplicate stored ids, a page chain cycle).
// After a failed open nothing is open.
int open_assembly_db(const char* path);
// Marks the start of the read phase (page load failures report 2300 from then on).
void begin_db_read();
// Releases the image and the tables; the next open starts clean. Harmless when none open.
void close_assembly_db();

// Next live record of the record set. [in/out] *cursor_id: -1 starts the scan; on return
// the record's id. [out] buffer (length bytes: the record, zero-filled beyond it), *tag
// (negated slot tag). Returns 0 or an error code; outputs untouched on error.
int next_db_record(int set, int length, unsigned char* buffer, int* cursor_id, int* tag);
// Record with that id. [out] buffer (length bytes), *tag (may be null). A length above a
// fixed-length page's record length is cut to it, a shorter one fails (2401). Returns 0 or
// an error code; outputs untouched on error.
int read_db_record(int id, int length, unsigned char* buffer, int* tag);

// Big-endian integer / double at byte off of a record (the caller keeps off in range).
int32_t db_word(const unsigned char* record, int off);
double db_real(const unsigned char* record, int off);
// Text of the text field that starts at field and has field_bytes bytes: count in byte 1
// (signed; negative is none), the low byte of each 16-bit character, at most maximum
// characters and never beyond the field. [out] text.
void db_string_text(const unsigned char* field, int field_bytes, int maximum, std::string& text);

// Looks up the attribute of set set_name called attr_name in the list starting at list node
// head. [out] *value_id, *kind. Returns 0 when found, else -1 (outputs untouched; also for
// read failures and cyclic chains).
int find_db_attribute(int head, const char* set_name, const char* attr_name, int* value_id,
                      int* kind);

struct db_link {
  int parent_id = 0;     // record id of the parent instance
  int placement_id = 0;  // record whose attribute list holds the placement
};
// Link record link_id. An id of 0 or below clears the link and returns 0. [out] link.
// Returns 0 or an error code (link untouched).
int read_instance_link(int link_id, db_link* link);
// Placement from the "#mat_orientation" attributes of holder_id: rotation angles about x,
// y, z (radians) as the matrix, translation times 10; values below 1e-10 become 0. [in/out]
// transform (the caller starts it as the identity). Returns 0 when rotation or translation
// was found, -1 when neither was or the holder cannot be read.
int read_instance_placement(int holder_id, gco_transform* transform);
// Reference-assembly information record id. [out] name (80 characters at most),
// assembly_name (300). Returns 0 or an error code (outputs untouched).
int read_ref_assembly_info(int id, std::string& name, std::string& assembly_name);
