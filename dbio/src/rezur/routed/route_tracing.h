#pragma once
// Route tracing of a REZUR routed network. CNODEs (points) list the NLINEs that meet at
// them (7032009), NLINEs (strings) point at their end nodes (170209), and further pointers
// (120309, 160309) tie in texts and figures. Every entity's slot id is its MIPTR, and an
// NLINE, the solids built for it, a CNODE, a figure's ditto and its point share theirs.
//
// The pipeline table: table[m] for every MIPTR m from 0 to n (the largest slot id) is the
// number of the route that reached m, or ROUTE_NONE. Routes are numbered from 0 in the
// order tracing starts them. Pointers below 0 or above n are refused with the warnings
// "NODAL POINTER ERROR IN REZUR DATABASE FOUND - MIPTR %d\n" and "CHECK DBASE should be
// performed on this REZUR part\n" (the MIPTR of the entity holding the pointer); tracing
// goes on. Progress lines go to the information printer.

#include <vector>

#include "gco/block.h"

constexpr int ROUTE_NONE = -1;

// Largest slot id below the block's count; -1 when no slot has an id of 0 or more.
int largest_slot_id(gco_block* block);

// Visits the entity at gco_id and, through its pointer attributes (7032009, 170209, 120309,
// 160309 with int values, in attribute and value order), everything reachable from it that
// is not already on a route, giving each table[m] = route. Below the start (depth > 0) an
// entity with 47128 (TERMNAM) or with a one-value NLINE list is a terminator: left on no
// route, not passed. Entities without attributes are not added. The walk keeps its own
// stack, so chains of any length need no deep call stack.
// [in] n: the largest MIPTR the table covers; [in/out] table: n + 1 entries.
// Returns 0; -1 (table untouched) for a null block or table, n below 0, a gco_id outside
// the block or an entity whose slot id is outside 0..n.
int trace_route_node(gco_block* block, int gco_id, int n, int* table, int route, int depth);

// Sets table[0..n] to ROUTE_NONE, then starts a route from every CNODE (point with an
// attribute list, slot id 0..n, not yet on a route) that lists one NLINE not yet traced,
// and from each untraced routed NLINE (170209 with a positive value, or 120309 with a
// positive first value) listed at a TERMNAM CNODE. A CNODE's NLINE list is its last
// 7032009 attribute and may be of any length.
// [in] n: the largest slot id (largest_slot_id), or smaller to cover fewer MIPTRs;
// [out] table: n + 1 entries, allocated by the caller. Returns 0; -1 (table untouched)
// for a null block or table.
int trace_routes(gco_block* block, int n, int* table);

// The pipeline table of the whole block. [out] table: largest_slot_id + 1 entries, traced
// by trace_routes (empty when no slot has an id of 0 or more). Returns the number of
// routes (largest table value + 1, 0 when none); -1 for a null block (table emptied).
int build_pipeline_table(gco_block* block, std::vector<int>& table);
