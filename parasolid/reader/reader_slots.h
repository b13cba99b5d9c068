#pragma once
// The reader's slot array and its trace line.
//
// Every kernel reader appends what it makes to its caller's slot array: `slots` (the array),
// `capacity` (its allocated length, never grown by a reader), `top` (the next free slot: a new
// entity always goes to slot top, which is then advanced) and `start` (the first slot of the
// body being read; edges and vertices that an earlier face of the body brought in are looked
// for from start to top - 1). A reader that would pass capacity reports it and returns -1
// before it writes; slots already written stay.
//
// Slot identity while a body is read: the slot id holds the kernel tag of what it came from
// for bodies, faces and edges, and the kernel identifier (OUIDEN) for vertices, curves and
// surfaces; curves and vertices the reader makes itself get 0. The last header flag is 'g'
// for an entity of a B-rep (its faces, edges, vertices, their surfaces and curves), 'n' for a
// free-standing one.

#include "gco/block.h"

// With the read trace on (ps_reader_options.read_trace): "Parasolid id %d  %s entity  gco id
// %d\n" (the tag's OUIDEN identifier, the kind word, the GCO id), or "Parasolid tag %d  %s
// entity  gco id %d\n" with the tag when OUIDEN fails, through progress_read. With the trace
// off nothing is written and the kernel is not called. Kind words: "face", "face surface",
// "edge", "edge vertex", "vertex", "edge curve", "fin curve", "line", "circle", "ellipse",
// "bspline", "spcurve", "trcurve", "plane", "cylinder", "cone", "sphere", "torus", "bsurface".
void log_ps_entity(int gco_id, const char* kind, int tag);

// "Error in entity input - %d allocated, %d input\n" (capacity, slots needed) through
// progress_error; the run's read status becomes 1. Returns -1.
int report_slot_overflow(int capacity, int needed);

// Puts a new entity into slot `top` (top itself is not advanced): a header of mode 600 (type,
// second field 1, 'm', 'y', 'y', last_flag), the slot id and the record, which the slot owns
// from then on. 0; -1 when the header cannot be made (nothing written, the record still the
// caller's).
int put_read_slot(gco_slot* slots, int top, int type, char last_flag, int id, void* record);

// Gives a slot up: its record, attributes, relations and header are freed and it is unused
// again (ids -1, nothing held), ready to be written anew.
void free_read_slot(gco_slot* slots, int gco_id);
// Gives up slots from..*top - 1, last first, and sets *top to from (nothing when from is not
// below *top).
void free_read_slots(gco_slot* slots, int from, int* top);

// The first slot from start to top - 1 whose id equals `id` and, when type > 0, whose header
// type is `type`; -1 when there is none. Lookups go through a tag index of the array, so a
// body's reading stays linear; the index follows slots appended at top and slots given up
// through free_read_slot(s), and checks each hit against the slot itself.
int find_read_slot(const gco_slot* slots, int start, int top, int id, int type);

// Helpers every reader uses: whether the read trace is on; an entity's identifier (0 when
// OUIDEN fails); a kernel list deleted after reading (nothing for a tag of 0 or less).
bool ps_read_tracing();
int ps_read_identifier(int tag);
void ps_read_delete_list(int list);
