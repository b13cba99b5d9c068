// read_gco_file: the file header, the entity loop with its synchronisation check, the
// common parts of every entity, the dispatch by type and the steps after certain types.
#include "gco/file_reader.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader_records.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/material.h"
#include "gco/typed_attributes.h"

namespace {

// Also serves as the "not settled yet" value of block->aux: read_opened stores it first, and
// set_cad_source_attr replaces it with the code of the program's read format when it still finds
// it there.
constexpr int kSourceCodeGco = 10;  // the code of 'a', the GCO format
constexpr int32_t kReadLegCode = 30313;
constexpr int32_t kCadSourceCode = 30317;
constexpr int32_t kEightFieldCode = 2;
constexpr int kFileVersion = 9;  // the version this reader and the writer know

// The least bytes one entity takes in the binary form: marker, two ids, a header of layout
// 2, and empty relations and attributes. Bounds the slot array by the file's size.
constexpr int kMinEntityBytes = 4 + 8 + 17 + 8 + 8;

// A value of a character attribute or bit-set byte travels as an int of its signed value.
int read_byte_int(gco_file_reader* r, unsigned char* out) {
  int v = 0;
  int rc = read_gco_int(r, &v);
  if (rc != 0) return rc;
  // Both the signed and the unsigned spelling of a byte are accepted, so -1 and 255 both end up as
  // 0xFF; anything outside the two ranges would lose bits in the cast below.
  if (v < -128 || v > 255) return report_gco_read_fault(r, "a bit-set byte out of range");
  *out = (unsigned char)v;
  return 0;
}

// Fills the cells that read_one_attribute allocated, so a->values must hold a->count cells on
// entry. The code is looked at before the kind: bit sets and eight-field attributes have a fixed
// layout whatever their kind says.
int read_attribute_values(gco_file_reader* r, attribute* a) {
  if (a->code == ATTR_CODE_BITMASK) {
    // Cells 0 and 1 are written below without a further check, so another count must stop here.
    if (a->count != 2) return report_gco_read_fault(r, "a bit-set attribute without 2 values");
    int nbits = 0;
    int rc = read_gco_int(r, &nbits);
    if (rc != 0) return rc;
    if (nbits < 0) return report_gco_read_fault(r, "a bit set with a negative bit count");
    // One byte more than the full bytes in nbits: 0 and 7 bits give 1 byte, 8 gives 2, 16 gives 3.
    // The sum is done in long long because adding 8 to a bit count near INT_MAX would overflow an
    // int.
    const long long nbytes = ((long long)nbits + 8) / 8;
    // Checked before the allocation, so a damaged bit count cannot ask for a huge array. The 4 is
    // the binary size of one entry, as each byte of the set is stored as a full int.
    if (check_gco_count(r, nbytes, 0, INT_MAX, 4, "bit-set byte") != 0) return -1;
    a->values[0].i = nbits;
    unsigned char* bits = new (std::nothrow) unsigned char[(size_t)nbytes]();
    if (!bits) return report_gco_read_fault(r, "no memory for a bit set");
    // Attached before the loop fills it, so when a read fails halfway the array is still reachable
    // through the attribute and does not leak.
    a->values[1].bits = bits;
    for (long long k = 0; k < nbytes; ++k) {
      rc = read_byte_int(r, &bits[k]);
      if (rc != 0) return rc;
    }
    return 0;
  }
  if (a->code == kEightFieldCode) {
    if (a->count != 8) return report_gco_read_fault(r, "an eight-field attribute without 8 values");
    for (int k = 0; k < 8; ++k) {
      // Cells 2 and 4 are doubles and the other six are ints. The order is fixed, and reading one
      // cell with the wrong width would shift every value after it.
      int rc = (k == 2 || k == 4) ? read_gco_double(r, &a->values[k].d)
                                   : read_gco_int(r, &a->values[k].i);
      if (rc != 0) return rc;
    }
    return 0;
  }
  for (int k = 0; k < a->count; ++k) {
    attribute_value& v = a->values[k];
    int rc = 0;
    switch (a->kind) {
      case 'c': rc = read_gco_char(r, &v.c); break;
      case 'd': rc = read_gco_double(r, &v.d); break;
      // A float is stored in the file as a double, so the full double has to be consumed and is
      // narrowed only once the read succeeded.
      case 'f': {
        double d = 0.0;
        rc = read_gco_double(r, &d);
        if (rc == 0) v.f = (float)d;
        break;
      }
      case 'i': rc = read_gco_int(r, &v.i); break;
      case 's': rc = read_gco_short(r, &v.s); break;
      case 't': rc = read_gco_string(r, &v.t); break;
      // Leaves at the first cell without consuming anything; the cells keep their initial state
      // and the attribute keeps its count.
      default: return 0;  // a kind without values in the file
    }
    if (rc != 0) return rc;
  }
  return 0;
}

// Reads flag, code, name, kind, value count and values in file order. The attribute may be left
// half filled on failure; read_gco_attributes has already counted it in its list by then.
int read_one_attribute(gco_file_reader* r, attribute* a) {
  int rc = read_gco_char(r, &a->flag);
  if (rc == 0) rc = read_gco_int(r, &a->code);
  std::string name;
  if (rc == 0) rc = read_gco_string(r, &name);
  if (rc != 0) return rc;
  // A name longer than the field is cut to leave room for the terminator, while the whole text is
  // still consumed from the file.
  size_t keep = name.size() < sizeof a->name - 1 ? name.size() : sizeof a->name - 1;
  std::memcpy(a->name, name.data(), keep);
  a->name[keep] = '\0';
  rc = read_gco_char(r, &a->kind);
  if (rc != 0) return rc;
  // An eight-field value holds numbers; as a text list its cells would be freed as texts.
  if (a->code == kEightFieldCode && a->kind == 't')
    return report_gco_read_fault(r, "an eight-field attribute of kind 't'");
  int count = 0;
  rc = read_gco_count(r, &count, 0, INT16_MAX, 1, "attribute value");
  if (rc != 0) return rc;
  if (count > 0) {
    // The trailing () value-initialises the cells, so those not reached after a failed read hold
    // no stray pointers.
    a->values = new (std::nothrow) attribute_value[(size_t)count]();
    if (!a->values) return report_gco_read_fault(r, "no memory for attribute values");
  }
  // Set after the allocation so that the count never announces cells that could not be allocated.
  // The cast is lossless because the count was limited to INT16_MAX.
  a->count = (int16_t)count;
  return read_attribute_values(r, a);
}

// Format character of a source code: 0-9 '0'-'9', 10-35 'a'-'z', 36 and above the code
// plus 29 ('A' for 36); a negative code the program's read format character.
char source_code_char(int code) {
  if (code < 0) return identity_read_format();
  if (code <= 9) return (char)('0' + code);
  if (code <= 35) return (char)('a' + code - 10);
  return (char)(code + 29);
}

// Inverse of source_code_char for codes 0 to 61: '7' gives 7, 'c' gives 12, 'B' gives 37. Any
// other character is taken as the GCO format.
int source_code_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 36;
  return kSourceCodeGco;
}

// The group step: the record's own type code and the member capacity it really has.
void finish_group(gco_block* block, int i) {
  gco_slot& s = block->slots[i];
  auto* d = static_cast<gco::detail*>(s.record);
  d->rec_type = GCO_GROUP;
  int32_t n = 0;
  get_num_alloc_attr(block, i, &n);
  // n starts at 0, so a group for which no positive capacity is found gets no new value; otherwise
  // the stored capacity is replaced by the number of members in the record.
  if (n > 0) set_num_alloc_attr(block, i, d->num_ents);
}

// The read line of entity i: the plain form, or the one naming the stored id.
void report_entity_read(const gco_read_options& opt, int i, int stored_id, const char* word,
                        const char* what) {
  if (opt.debug_stored_id && progress_log.debug)
    progress_read("gco id %d (he_id=%d) - %s%s entity read\n", i, stored_id, word, what);
  else
    progress_read("gco id %d - %s%s entity read\n", i, word, what);
}

// 0 when the entity was read; -1 when it failed (its messages written).
int read_one_entity(gco_file_reader* r, gco_block* block, int i, bool* design_seen,
                    bool* fsol_seen, const gco_read_options& opt) {
  gco_slot& s = block->slots[i];
  r->entity = i;
  // Cleared until the header is read, so the reader does not carry the previous entity's type
  // while this one's first fields are read.
  r->entity_type = -1;
  int id = 0;
  if (read_gco_id(r, &id) != 0) {
    progress_error("Error in reading gco file entity %d header\n", i);
    return -2;
  }
  // Entities are stored in slot order, so the marker must equal the slot index: a marker of 8 at i
  // = 7 means the reader has lost its place. This case returns -2 instead of -1, and the caller
  // then skips the polygon conversion too.
  if (id != i) {
    progress_error("Error in synchronization of gco file entity %d header %d\n", i, id);
    return -2;
  }
  if (read_gco_slot_ids(r, &s) != 0 || read_gco_entity_header(r, &s) != 0) return -1;
  // The cast makes the type the same on platforms where plain char is unsigned: a byte of 0xFF is
  // -1 on both.
  const int type = (signed char)s.header->type;
  r->entity_type = type;
  // Must come before the steps below, since the group and design steps work on the attributes of
  // this slot.
  if (read_gco_relations(r, &s) != 0 || read_gco_attributes(r, &s) != 0) return -1;

  const gco_read_row* row = find_gco_read_row(type);
  if (!row) {
    progress_error("Error - unrecognised entity type %d\n", type);
    if (opt.name_unknown_type) progress_error("Error for gco id %d - %s entity\n", i, "unknown");
    return -1;
  }
  // An empty entity has no record, so nothing more is read from the file. The ids -24 and -23 only
  // pick the word shown in the log line.
  if (type == GCO_EMPTY) {
    const char* what = s.id == -24 ? " edge" : s.id == -23 ? " vertex" : "";
    report_entity_read(opt, i, s.id, row->word, what);
    return 0;
  }
  int rc = 0;
  if (!row->read) {
    progress_error("Error - gco id %d: reading %s entities is not available in this build\n", i,
                   row->word);
    rc = -1;
  } else {
    rc = row->read(r, &s.record);
  }
  // These steps run before rc is tested. The design and polygon steps take effect even when the
  // record failed, while the others need a successful read and a record.
  switch (row->step) {
    case GCO_STEP_BREP:
      // Only the header is changed; the local type and the log line keep the type found in the
      // file.
      if (rc == 0 && s.record && static_cast<gco::bsolid*>(s.record)->complet != 0)
        s.header->type = GCO_OSOLID;
      break;
    case GCO_STEP_DESIGN:
      // Only the first design entity settles the source code of the block; later ones leave it
      // alone.
      if (!*design_seen) {
        *design_seen = true;
        set_cad_source_attr(&s, &block->aux);
      }
      break;
    case GCO_STEP_FSOL: *fsol_seen = true; break;
    case GCO_STEP_GROUP:
      if (rc == 0 && s.record) finish_group(block, i);
      break;
    case GCO_STEP_MATERIAL:
      if (rc == 0 && s.record && progress_log.debug)
        dump_gco_material(static_cast<const gco::material*>(s.record));
      break;
    case GCO_STEP_NONE: break;
  }
  if (rc != 0) {
    progress_error("Error for gco id %d - %s entity\n", i, row->word);
    return -1;
  }
  report_entity_read(opt, i, s.id, row->word, "");
  return 0;
}

// [out] *whole: the entities read whole, from the first on (all of them on success).
int read_opened(gco_file_reader* r, gco_block* block, int* whole, const gco_read_options& opt) {
  *whole = 0;
  block->aux = kSourceCodeGco;
  int version = 0;
  int rc = read_gco_int(r, &version);
  if (rc == 0 && !opt.any_version && (version < 1 || version > kFileVersion)) {
    // A later writer may lay records out in ways this reader cannot know.
    progress_error("Error - gco file %s is of version %d; versions 1 to %d can be read\n",
                   r->path.c_str(), version, kFileVersion);
    rc = -1;
  }
  if (rc != 0) {
    progress_error("Error in reading gco file version\n");
    close_gco_file_read(r);
    return -1;
  }
  int count = 0;
  // The limit INT_MAX / 5 keeps the later 5 * count inside an int: 429496729 * 5 is 2147483645.
  // The least entity size, 45 bytes, ties the count to the data present before memory is
  // requested.
  if (read_gco_int(r, &count) != 0 ||
      check_gco_count(r, count, 0, INT_MAX / 5, kMinEntityBytes, "entity") != 0) {
    progress_error("Error in reading gco file entity count\n");
    close_gco_file_read(r);
    return -1;
  }
  // Five slots are allocated per entity: the file fills the first count of them and the rest are
  // spare capacity. An entity count of 0 leaves a null array and is a valid, empty read.
  gco_slot* slots = count > 0 ? new (std::nothrow) gco_slot[(size_t)count * 5] : nullptr;
  if (count > 0 && !slots) {
    progress_error("Error - no memory for the %d entity slots of gco file %s\n", count,
                   r->path.c_str());
    close_gco_file_read(r);
    return -1;
  }
  if (opt.zero_slot_ids)
    for (int k = 0; k < 5 * count; ++k) slots[k].id = slots[k].second_id = 0;
  // The block receives the array before any entity is read, so entities read before a failure stay
  // reachable through it. Its count is the file's count even then; *whole tells how many are
  // complete.
  block->slots = slots;
  block->count = count;
  block->capacity = 5 * count;
  r->entity_count = count;
  double units = 0.0;
  if (read_gco_double(r, &units) != 0) {
    progress_error("Error in reading gco file units value\n");
    close_gco_file_read(r);
    return -1;
  }
  // Millimetres per unit scale every length after the read; 0, a negative or NaN would
  // silently collapse, mirror or poison them.
  if (!(std::isfinite(units) && units > 0.0)) {
    progress_error("Error - gco file %s has the units value %g; it must be a positive number\n",
                   r->path.c_str(), units);
    progress_error("Error in reading gco file units value\n");
    close_gco_file_read(r);
    return -1;
  }
  // A program-wide setting, changed only after the value has passed the check. It keeps the new
  // value even if an entity fails later.
  run_options.units_factor = units;

  bool design_seen = false;
  bool fsol_seen = false;
  int failed = 0;
  // Stops at the first failure. With 5 entities and a failure at i = 3, *whole is 3 and the result
  // is -1.
  for (int i = 0; i < count && failed == 0; ++i) {
    int rc = read_one_entity(r, block, i, &design_seen, &fsol_seen, opt);
    if (rc == -2) {
      // A lost entity marker: nothing after it can be trusted, not even for the pass.
      close_gco_file_read(r);
      return -1;
    }
    failed = rc;
    if (rc == 0) *whole = i + 1;
  }
  close_gco_file_read(r);
  // Works on the slots in memory, so the file can be closed already. It waits until the loop has
  // ended and also runs after an entity failed with -1, being given the full count rather than
  // *whole.
  if (fsol_seen) convert_fsol_polygons(block, count);
  return failed ? -1 : count;
}

}  // namespace

int read_gco_slot_ids(gco_file_reader* r, gco_slot* slot) {
  int id = 0;
  int second = 0;
  int rc = read_gco_int(r, &id);
  if (rc == 0) rc = read_gco_int(r, &second);
  if (rc != 0) return rc;
  // Both ids are stored together, so a failed read leaves the slot's ids as they were.
  slot->id = id;
  slot->second_id = second;
  return 0;
}

int read_gco_entity_header(gco_file_reader* r, gco_slot* slot) {
  int format = 0;
  int type = 0;
  int layer = 0;
  char realm = 0;
  int realm_id = 0;
  char status_flag = 0;
  char visible = 0;
  char subordinate = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_char(r, &type);
  if (rc == 0) rc = read_gco_int(r, &layer);
  if (rc == 0) rc = read_gco_char(r, &realm);
  // Only layout 2 has a realm id in the file. Reading it for another layout would consume the
  // status flag and the fields behind it; there it stays 0.
  if (rc == 0 && format == 2) rc = read_gco_int(r, &realm_id);
  if (rc == 0) rc = read_gco_char(r, &status_flag);
  if (rc == 0) rc = read_gco_char(r, &visible);
  if (rc == 0) rc = read_gco_char(r, &subordinate);
  // The header is created even when one of the reads failed, with 0 in the fields not reached; rc
  // still carries the failure to the caller.
  entity_header* h =
      create_entity_header(600, (int)(signed char)type, layer, realm, status_flag, visible,
                           subordinate);
  if (!h) return report_gco_read_fault(r, "no memory for an entity header");
  h->realm_id = realm_id;
  slot->header = h;
  return rc;
}

int read_gco_relations(gco_file_reader* r, gco_slot* slot) {
  int tag = 0;
  int count = 0;
  int rc = read_gco_int(r, &tag);
  // The 9 is the binary size of one relation: a 1-byte flag, a 4-byte code and a 4-byte id. The
  // tag before the count is read only to move past it.
  if (rc == 0) rc = read_gco_count(r, &count, 0, INT16_MAX, 9, "relation");
  if (rc != 0 || count == 0) return rc;
  relations* rels = new (std::nothrow) relations();
  relation_entry* entries = new (std::nothrow) relation_entry[(size_t)count];
  // Both allocations are tested together; deleting the one that is null does nothing, so the other
  // is released without a separate case.
  if (!rels || !entries) {
    delete rels;
    delete[] entries;
    return report_gco_read_fault(r, "no memory for relations");
  }
  rels->entries = entries;
  slot->rels = rels;
  for (int k = 0; k < count; ++k) {
    relation_entry e;
    rc = read_gco_char(r, &e.flag);
    if (rc == 0) rc = read_gco_int(r, &e.code);
    if (rc == 0) rc = read_gco_int(r, &e.id);  // kept as data; followed through gco_slot_at
    if (rc != 0) return rc;
    entries[k] = e;
    // Raised only after an entry is complete, so a failure at k = 2 leaves a list of exactly two
    // usable relations.
    rels->count = (int16_t)(k + 1);
  }
  return 0;
}

int read_gco_attributes(gco_file_reader* r, gco_slot* slot) {
  int tag = 0;
  int count = 0;
  int rc = read_gco_int(r, &tag);
  if (rc == 0) rc = read_gco_count(r, &count, 0, INT16_MAX, 11, "attribute");
  // An entity without attributes keeps its slot->attrs untouched, which is why set_cad_source_attr
  // has to accept a null list.
  if (rc != 0 || count == 0) return rc;
  attributes* list = new (std::nothrow) attributes();
  attribute* items = new (std::nothrow) attribute[(size_t)count];
  if (!list || !items) {
    delete list;
    delete[] items;
    return report_gco_read_fault(r, "no memory for attributes");
  }
  list->items = items;
  slot->attrs = list;
  for (int k = 0; k < count; ++k) {
    // Counted before it is filled, so its values are freed with the list if it fails.
    list->count = (int16_t)(k + 1);
    rc = read_one_attribute(r, &items[k]);
    if (rc != 0) return rc;
  }
  return 0;
}

void format_system_name(char format, int underscore, char* name, size_t size) {
  if (!name || size == 0) return;
  std::string out = underscore ? "_" : "";
  std::string system;
  format_code_name(format, system);
  // The comparisons use the mixed-case names, so they must come before the lowering below. An
  // underscore, if asked for, is already in out and goes in front of the shortened name.
  if (system == "ZododaDazor")
    system = "jt";
  else if (system == "Parasolid")
    system = "ps";
  else if (system == "ProductView")
    system = "pview";
  for (char& c : system)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  out += system;
  // A name that does not fit is cut to size - 1 characters and still terminated.
  std::snprintf(name, size, "%s", out.c_str());
}

// Settles the source code first and then adds a CAD_SOURCE text derived from it, unless the slot
// already has one. Without an attribute list the code is still settled but no name is added.
int set_cad_source_attr(gco_slot* slot, int* source_code) {
  if (*source_code == kSourceCodeGco) *source_code = source_code_of(identity_read_format());
  attributes* list = slot->attrs;
  if (!list) return 0;
  bool named = false;
  // The whole list is scanned even after a name is found, because a source code may follow it. If
  // several codes are present, the last one wins.
  for (int k = 0; k < list->count && list->items; ++k) {
    const attribute& a = list->items[k];
    if (a.kind == 'i' && a.code == kReadLegCode && a.count > 0 && a.values)
      *source_code = a.values[0].i;
    else if (a.kind == 't' && a.code == kCadSourceCode)
      named = true;
  }
  if (named) return 0;
  char system[40];
  format_system_name(source_code_char(*source_code), 0, system, sizeof system);
  std::string name = system;
  // These names are matched in lower case, as format_system_name delivers them; a system not
  // listed here keeps its lower-case name.
  if (name == "ug")
    name = "NX";
  else if (name == "catia5")
    name = "CatiaV5";
  else if (name == "catia6")
    name = "3D Experience";
  else if (name == "proe")
    name = "Creo";
  attribute_value cell{};
  // The cell points into name, which must therefore stay alive and unchanged until
  // modify_attributes has returned.
  cell.t = const_cast<char*>(name.c_str());
  attribute a;
  a.flag = ATTR_KNOWN;
  a.code = kCadSourceCode;
  std::snprintf(a.name, sizeof a.name, "%s", "CAD_SOURCE");
  a.kind = 't';
  a.count = 1;
  a.values = &cell;
  modify_attributes(&slot->attrs, 101, &a);
  a.values = nullptr;  // the cell is borrowed; the list holds its own copy
  return 0;
}

int read_gco_file(const char* path, gco_block* block, int* whole,
                  const gco_read_options* options) {
  const gco_read_options opt = options ? *options : gco_read_options{};
  gco_file_reader r;
  int read_whole = 0;
  // Set before the open, so the block has a defined source code even when the file cannot be
  // opened. The other fields of the block are not touched in that case.
  block->aux = kSourceCodeGco;
  int rc = -1;
  if (open_gco_file_for_read(path, &r) != 0)
    progress_error("Error in opening gco file %s\n", path ? path : "");
  else
    rc = read_opened(&r, block, &read_whole, opt);
  // The caller may pass null for whole. After a failed open it receives 0.
  if (whole) *whole = read_whole;
  return rc;
}

// Same reading path as read_gco_file with only the way of opening changed, so results, messages
// and the state of the block after a failure follow the same rules.
int read_gco_memory(const unsigned char* data, size_t size, const char* name, gco_block* block,
                    int* whole, const gco_read_options* options) {
  const gco_read_options opt = options ? *options : gco_read_options{};
  gco_file_reader r;
  int read_whole = 0;
  block->aux = kSourceCodeGco;
  int rc = -1;
  if (open_gco_memory_for_read(data, size, name, &r) != 0)
    progress_error("Error in opening gco file %s\n", name ? name : "");
  else
    rc = read_opened(&r, block, &read_whole, opt);
  if (whole) *whole = read_whole;
  return rc;
}
