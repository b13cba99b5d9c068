#pragma once
// Renumbering of the GCO ids held inside records and reference attributes when entities
// pass from one block to another. Shared by the block copy and move and by the detail copy.

#include <vector>

#include "gco/block.h"

namespace gco {
struct face;
}

enum class renumber_mode { copy, move, detail };

struct renumber_context {
  renumber_mode mode = renumber_mode::copy;
  gco_block* src = nullptr;   // the block the ids refer to
  int lo = 0;                 // map entry of id x is map[x - lo]
  std::vector<int> map;       // new id, or -1 for an entity not taken
  gco_slot* dst = nullptr;    // destination slots (detail copy marks entities 'g' there)
  int dst_count = 0;          // destination slots that new ids may name
  const char* routine = "";   // name in the out-of-range report
  int entity = -1;            // source id of the record being renumbered (for reports)
  std::vector<int> dim2_list; // new ids of dimension2 entities listed by copied sketches
  int errors = 0;             // out-of-range ids met
};

// True when x has a map entry.
bool renumber_in_range(const renumber_context& c, int x);
// New id of x: its map entry, or -1 (reported, counted in errors) when x has none.
int renumber_id(renumber_context& c, int x);

// [in] type: the entity type. [in/out] record: renumbered in place as the block copy
// renumbers it (the caller has already made the destination record). 0; -1 for an
// unsupported type (nothing changed).
int renumber_record(renumber_context& c, int type, void* record);
// Counts the edge uses of the face (source id face_id, record f) that no destination use
// can name: an entity outside the source, one not taken, or one whose new id is 0. Each
// is reported under the context's routine. renumber_record turns such a use into 0 (a use
// without geometry), reported and counted in errors; a transfer that must not lose links
// checks its faces with this first.
int check_face_uses(const renumber_context& c, int face_id, const gco::face* f);
// The reference attributes of one destination slot (codes 30311, 30301, 60010) by the
// rule of the context's mode. [in] type: the entity type.
void renumber_attribute_refs(renumber_context& c, int type, gco_slot* slot);
// The he_id of every datum of the listed dimension2 entities (new ids in the destination).
void renumber_dim2_datums(renumber_context& c);

// Types the block copy and move accept (1-48 but 5, 11, 12, 17-21, 43).
bool block_copy_supports(int type);
// A new record of the given type that copies src (the create modes for the types the
// block copy makes afresh); null when the type is unsupported or the copy failed. The
// vertex edge-list cleaning of the copy is applied when clean_vertex is set.
void* copy_record_for_block(renumber_context& c, int type, void* src, bool clean_vertex);
