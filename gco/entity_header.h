#pragma once
// Entity header (what a slot holds and how it is shown) and relations (typed links to
// other entities by GCO id).

#include <cstdint>
#include <initializer_list>

constexpr char ATTR_KNOWN = 'k';
constexpr char ATTR_UNKNOWN = 'u';

struct entity_header {
  int8_t type = 0;         // GCO entity type code 0-48
  int32_t layer = 0;
  char realm = 0;          // 'm' model, 'd' drawing, 'v' drawing view
  int32_t realm_id = 0;    // drawing or view of a 'd'/'v' entity
  char status_flag = 0;    // 'y' or 'n'
  char visible = 0;        // 'y' or 'n'
  char subordinate = 0;    // 'n' standalone, 'g' member of another entity
};

struct relation_entry {
  char flag = ATTR_KNOWN;  // 'k' or 'u'
  int32_t code = 0;        // what the link means (1022 associated geometry, ...)
  int32_t id = 0;          // GCO id of the related entity
};

struct relations {
  int16_t count = 0;
  relation_entry* entries = nullptr;  // owned; absent when count is 0
};

// Mode 0 empty; 600 (type, layer, realm, status_flag, visible, subordinate); 601 (type);
// -1 a point header. Any other mode: GCO error 2, header returned with type 17.
entity_header* create_entity_header(int mode, int type = 0, int layer = 0, char realm = 0,
                                    char status_flag = 0, char visible = 0, char subordinate = 0);
entity_header* copy_entity_header(entity_header** src);
void free_entity_header(entity_header** header);
// Object dump ("GCO HEADER OBJECT STRUCTURE": type, layer, realm, realm id, status, visible
// and usage) through progress_info, one call per line; the header is not changed. 0; -1 and
// nothing printed for null.
int dump_gco_header(const entity_header* hd);

// One entry of mode 1700, in that mode's value order.
struct relation_value {
  int32_t code;
  char flag;
  int32_t id;
};

// Mode 0/-1 empty; 1701 (count, entries copied). Other modes, a count above 32,767 or
// missing entries: GCO error 2, null. Mode 1700 is create_relations_1700, 1703 is
// create_relations_1703.
relations* create_relations(int mode, int count = 0, const relation_entry* entries = nullptr);
// Mode 1700: one entry per value, in order.
relations* create_relations_1700(std::initializer_list<relation_value> values);
// Mode 1703: count entries with the same code and flag and the next id each. A count of 0
// or less gives that count and no entries; above 32,767: GCO error 2, null.
relations* create_relations_1703(int count, int code, char flag, const int32_t* ids);
relations* copy_relations(relations** src);
// op 61 replace by a copy of *(relations**)value; 999 append *(relations**)value;
// 1001 append *(relation_entry*)value. Returns the (possibly new) relations pointer.
relations* modify_relations(relations** target, int op, void* value);
void free_relations(relations** rels);
