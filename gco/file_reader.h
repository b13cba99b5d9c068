#pragma once
// The GCO file reader: a GCO file of either form read back into a gco_block, one slot per
// entity with its ids, header, relations, attributes and record, as the writer laid them
// down. A GCO file is outside input: a truncated or corrupt file ends the read with a
// run-log error that says where, and a failure.

#include <cstddef>

#include "gco/block.h"
#include "gco/file_decoding.h"

// The ways a reader of GCO files other than the GCO translators' own differs (kestrow and
// lumbra read the slots into a bare array). Every switch is off by default.
struct gco_read_options {
  // The file's version is read but not checked against the versions this reader knows.
  bool any_version = false;
  // An unknown type code is also named on a second line, "Error for gco id %d - %s entity",
  // with the word "unknown".
  bool name_unknown_type = false;
  // In debug mode (progress_log.debug) the read line names the slot's stored id:
  // "gco id %d (he_id=%d) - %s entity read", in place of the plain line.
  bool debug_stored_id = false;
  // Every slot of the array starts with both ids 0 rather than -1.
  bool zero_slot_ids = false;
};

// Reads the file into block. block->slots becomes a new array of 5 x count empty slots
// (id -1, nothing owned), block->count the file's entity count, block->capacity 5 x count,
// and block->aux (the source code of the block) starts at 10, the code of 'a', and is
// settled by the first design entity. The run's unit factor becomes the file's units; a
// units value that is not a finite positive number fails the read (reported) before any
// entity is read, and the run's unit factor stays as it was. Ids inside records and
// relations are kept as read, also those that name no slot of the block; whoever follows
// one checks it against the block (gco_slot_at). Counts are checked against the bytes
// left. Returns the entity count when every entity was read, else -1. On a failure after the
// slot array was made, the block keeps every slot read so far (the failing one with what
// was made of it) and the count from the file; the caller frees it with free_gco_block.
// The block's earlier slot array is neither freed nor looked at: give an empty block.
// [out] *whole (when whole is not null): the number of entities read whole, from the first
// on: the entity count on success, the index of the failing entity on a failure, 0 when the
// failure came before the entities.
// [in] options: how the read differs for a caller that needs it (null: none of them).
int read_gco_file(const char* path, gco_block* block, int* whole = nullptr,
                  const gco_read_options* options = nullptr);
// The same over a file held in memory (size bytes at data); name is used in messages.
int read_gco_memory(const unsigned char* data, size_t size, const char* name, gco_block* block,
                    int* whole = nullptr, const gco_read_options* options = nullptr);

// Common parts of one entity, read into slot (of the block being filled). Each returns 0 or
// the first failure; what was made before a failure stays in the slot.
// The slot id and second id.
int read_gco_slot_ids(gco_file_reader* r, gco_slot* slot);
// Header format, type, layer, realm, realm id (format 2 only), the three flags. The header
// is made from the values read even when a later one failed.
int read_gco_entity_header(gco_file_reader* r, gco_slot* slot);
// Tag, count, then (flag, code, id) per relation; a count of 0 leaves no relations record.
int read_gco_relations(gco_file_reader* r, gco_slot* slot);
// Tag, count, then each attribute; a count of 0 leaves no attribute list.
int read_gco_attributes(gco_file_reader* r, gco_slot* slot);

// The CAD_SOURCE step of the first design entity: settles *source_code from the program's
// read format character and the entity's read-leg code (attribute 30313), then, unless the
// entity has a CAD_SOURCE text (30317) already, appends one naming the source system.
// Returns 0.
int set_cad_source_attr(gco_slot* slot, int* source_code);
// [out] name: the lower-case system name of a format character ("gco", "catia", "jt",
// "ps", "pview", ...), after a '_' when underscore is set. "undefined" for a character
// the format table does not know.
void format_system_name(char format, int underscore, char* name, size_t size);
