#pragma once
// The GCO block: the one in-memory model, a growable array of entity slots indexed by
// GCO id. Every slot owns its header, relations, attribute list and entity record.

struct entity_header;
struct relations;
struct attributes;

// Entity type codes (the first member of the header and of every record).
enum gco_type : int {
  GCO_EMPTY = 0, GCO_POINT = 1, GCO_CONIC = 2, GCO_STRING = 3, GCO_TEXT = 4,
  GCO_DESIGN_INSTANCE = 5, GCO_PCURVE = 6, GCO_PSURFACE = 7, GCO_TCYLINDER = 8,
  GCO_SREVOLUTION = 9, GCO_RSURFACE = 10, GCO_DIMENSION = 11, GCO_COMPLEX = 12,
  GCO_DESIGN = 13, GCO_DRAWING = 14, GCO_VIEW = 15, GCO_ESPACE = 16, GCO_PLANE = 22,
  GCO_VERTEX = 23, GCO_EDGE = 24, GCO_FACE = 25, GCO_BSOLID = 26, GCO_OSOLID = 27,
  GCO_FSOL = 28, GCO_PSOL = 29, GCO_CSOL = 30, GCO_CYLINDER = 31, GCO_CONE = 32,
  GCO_SPHERE = 33, GCO_TORUS = 34, GCO_DETAIL = 35, GCO_DITTO = 36, GCO_DIMENSION2 = 37,
  GCO_XHATCH = 38, GCO_CST = 39, GCO_CONSTRAINT = 40, GCO_SKETCH = 41,
  GCO_EXPRESSION = 42, GCO_ANALYSIS = 43, GCO_COMP_CRV = 44, GCO_GROUP = 45,
  GCO_VIEW_3D = 46, GCO_FSOL2 = 47, GCO_MATERIAL = 48
};
constexpr int GCO_MAX_TYPE = 48;

// Slot ids: -1 never used or emptied, -999 deleted; listings skip every negative id.
constexpr int GCO_SLOT_UNUSED = -1;
constexpr int GCO_SLOT_DELETED = -999;

struct gco_slot {
  int id = GCO_SLOT_UNUSED;
  int second_id = -1;
  entity_header* header = nullptr;
  relations* rels = nullptr;
  attributes* attrs = nullptr;
  void* record = nullptr;  // record of header->type; its first member is its type code
};

struct gco_block {
  gco_slot* slots = nullptr;
  int count = 0;     // slots in use; the next entity takes slot `count`
  int capacity = 0;  // slots allocated
  int aux = 0;       // set to -1 by the detail copy and carried by the explosion
  int fixed = 0;     // 1: a view of a caller's slot array, which grow_gco_block never replaces
};

// GCO error codes of print_gco_error.
enum gco_error_code {
  GCO_ERR_NONE = 0, GCO_ERR_BAD_TYPE = 1, GCO_ERR_CREATE = 2, GCO_ERR_MODIFY = 3,
  GCO_ERR_COPY = 4, GCO_ERR_BAD_POINTER = 5, GCO_ERR_ALLOC = 6, GCO_ERR_NULL = 7
};

// Object kinds of the pointer checks beyond the record types 1-16.
constexpr int GCO_KIND_HEADER = 17;
constexpr int GCO_KIND_RELATIONS = 18;
constexpr int GCO_KIND_ATTRIBUTES = 19;
constexpr int GCO_KIND_GENERATOR = 20;
constexpr int GCO_KIND_SUBRECORD = 21;

// A fixed block over a caller's slot array: count in use, capacity allocated.
inline gco_block fixed_block_view(gco_slot* slots, int count, int capacity) {
  gco_block b;
  b.slots = slots;
  b.count = count;
  b.capacity = capacity;
  b.fixed = 1;
  return b;
}

// Grows the slot array by the growth rule. 0, or -1 when memory runs out or the block is
// fixed (block unchanged).
int grow_gco_block(gco_block* block, int request);
// Frees every slot below count and the array, unless QV_DONT_FREE_BLOCK is set. 0.
int free_gco_block(gco_block* block);
// Frees record, attributes and relations; keeps the header with type 0; id -1, second id -999.
// 0, or -1 for a negative id.
int clear_gco_entity(gco_slot* slots, int gco_id);
// Frees record, header, attributes and relations; id and second id -999. 0, or -1.
int delete_gco_entity(gco_slot* slots, int gco_id);
// Frees a block a routine made for itself (a scratch copy, a prepared block): every slot
// below count through delete_gco_entity, then the array, whatever QV_DONT_FREE_BLOCK says;
// the block ends empty.
void release_scratch_block(gco_block* block);
// [in] object: the address of a record pointer (T**). 0 when the pointer and the record
// are set and the record's leading member (type code, count; the name of a complex) is
// not zero; -1 otherwise and for kinds outside 1-10, 12-21, 46, 48.
int check_gco_pointer(int kind, const void* object);
// [in] object: the address of a record pointer. 0 when the record of that kind is still
// empty (a null record counts as empty), -1 when it holds data. A kind without a rule:
// GCO error 1, and 0.
int check_null_structure(int kind, const void* object);
// "\n%GCO_ERR% <code> in Function [<name>]\n [<text>]\n" on standard output.
void print_gco_error(int code, const char* routine_name);
// Text of a GCO error code ("" outside 0-7).
const char* gco_error_text(int code);
// Exchanges two entries of an array of owned strings by copying.
void swap_strings(char** strings, int i, int j);

// Checked access: the slot of a valid id below the block's count, else null. Inline: every
// record read of the geometry layers goes through it.
inline gco_slot* gco_slot_at(gco_block* block, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count || gco_id >= block->capacity)
    return nullptr;
  return &block->slots[gco_id];
}
