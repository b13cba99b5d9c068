#pragma once
// Points and axis systems of the REZUR writer, the steps every geometry entity writer
// shares (colour, subordinate mark, datum-target reserve, tagged close) and the write
// position that the writer main saves before a solid and restores when the solid fails.
// Entity writers take (gco id, block, slot count, out C4X id) and return 0 or -1; they
// work on c4x_current_part.

#include <vector>

struct gco_block;
namespace gco {
struct espace;
}

namespace rezur_write {

// Per-slot arrays of one writer-main call, indexed by gco id (the slot index, never the
// slot's id); the writer main sizes them to the slot count (zeros) and empties them when it
// returns. A gco id beyond their size reads as 0 targets.
extern std::vector<int> datum_target;          // datums of dimensions that refer to the slot
extern std::vector<int> next_target_rel_addr;  // LF2 word address of its next free datum value
// LF2 word address just past the slot's reserved list: a link there would pass its end.
extern std::vector<int> datum_target_end;

// Subordinate-mark codes: curves (lines, strings, conics, curves), surfaces and planes.
constexpr int kSubordinateCurve = 40981;
constexpr int kSubordinateSurface = 40980;
constexpr int kDatumTargetCode = 40963;

// Colour step: when the slot's COLOUR attribute has first value 0, a sub-record 96 of kind
// 6 with its second value; nothing otherwise. 0, or -1 when the record cannot grow.
int dw_colour_4x(int gco_id, gco_block* block, int count);
// Subordinate mark: when the slot's usage is 'g' and wrc4x_sol is 1, sub-record 2304 with
// code, 0 and the C4X id the next entity receives (index count + 1). 0 or -1.
int subordinate_mark(int gco_id, gco_block* block, int count, int code);
// Datum-target reserve: when wrc4x_dim is set, stores in next_target_rel_addr[gco_id] the
// address of the first value and adds sub-record 2304 with 40963, 0 and datum_target[gco_id]
// zero values. 0, or -1 (record cannot grow, gco id outside the arrays).
int datum_target_reserve(int gco_id, int count);
// Tagged close: the slot's TAG text (if any) and dw_close_entity_4x with the REZUR entity
// type, the slot's header and the matrix record. [out] *c4x_id. 0, or -1 (c4x_id untouched).
int close_entity_tagged_4x(int kind, int gco_id, gco_block* block, int count, int matrix_record,
                           int* c4x_id);

// A GCO point (type 1) as a REZUR point entity (type 2). [out] *c4x_id. 0 or -1.
int dw_point_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// Entry writer of the entity loop for type 1: dw_point_4x, any failure as -1.
int WR_point_4x(int gco_id, gco_block* block, int count, int* c4x_id);

// Appends one coordinate plane: rows [R | -R.o] (12 doubles) and the name's first 20
// characters in a zero-filled 21-byte slot at index *count; grows the arrays when they are
// short. [in/out] *count + 1. Returns 0, or -1 for a null record or no memory (nothing changed).
int add_cpl_4x(const gco::espace* axis, int* count, std::vector<double>* matrices,
               std::vector<unsigned char>* names);

// The current part's index entry count, entity-data length in words, next matrix number
// (all 0 when there is no part).
void save_write_position_4x(int* index_count, int* record_words, int* matrix_count);
// Sets back each value that differs and repositions its list file when it is open.
void restore_write_position_4x(int index_count, int record_words, int matrix_count);

}  // namespace rezur_write
