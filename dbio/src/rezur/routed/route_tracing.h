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

#include <string>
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
// the block or an entity whose slot id is outside 0..n; -1 after "Memory allocation error\n"
// when memory runs out (the table keeps what was traced).
int trace_route_node(gco_block* block, int gco_id, int n, int* table, int route, int depth);

// Sets table[0..n] to ROUTE_NONE, then starts a route from every CNODE (point with an
// attribute list, slot id 0..n, not yet on a route) that lists one NLINE not yet traced,
// and from each untraced routed NLINE (170209 with a positive value, or 120309 with a
// positive first value) listed at a TERMNAM CNODE. A CNODE's NLINE list is its last
// 7032009 attribute and may be of any length.
// [in] n: the largest slot id (largest_slot_id), or smaller to cover fewer MIPTRs;
// [out] table: n + 1 entries, allocated by the caller. Returns 0; -1 (table untouched)
// for a null block or table, or after "Memory allocation error\n" when memory runs out.
int trace_routes(gco_block* block, int n, int* table);

// The pipeline table of the whole block. [out] table: largest_slot_id + 1 entries, traced
// by trace_routes (empty when no slot has an id of 0 or more). Returns the number of
// routes (largest table value + 1, 0 when none); -1 for a null block or when memory runs
// out (table emptied).
int build_pipeline_table(gco_block* block, std::vector<int>& table);

// ---- pipelines and spool pieces -------------------------------------------------------------

// The spool pieces of one route: the connected components of its NLINEs, two NLINEs joined
// when any of their node values (170209: start, end; -1 when absent) are equal. A member's
// NLINE is the first string with its MIPTR and an attribute list, taken when it has no 47106
// and is longer than 1e-6; a point with the MIPTR, a 47106 string or a shorter one ends the
// search without one. [in] members: MIPTRs in order. [out] pieces: per piece its NLINE
// MIPTRs in member order (replaced). Returns 0; -1 for a null block (pieces emptied) or
// after "Memory allocation error\n".
int find_route_pieces(gco_block* block, const std::vector<int>& members,
                      std::vector<std::vector<int>>& pieces);

// Piping label "A/F1-F2-F3-F4": [out] area A and the four fields, F4 without trailing blanks.
// A label beginning with "pipeline", "spool", "PIPELINE" or "SPOOL" is taken whole (area the
// label, fields "UNDEFINED"). Returns 0, or -1 when a "/" or "-" is missing: the area is then
// the text before the "/" (the whole label without one) and fields not found are "UNDEFINED".
int split_pipe_line_name(const std::string& label, std::string& area, std::string& f1, std::string& f2,
                         std::string& f3, std::string& f4);
// HVAC label "F1-F2-F3-F4", the same prefix and blank rules. Returns 0, or -1 when a "-" is
// missing (fields not found "UNDEFINED").
int split_hvac_line_name(const std::string& label, std::string& f1, std::string& f2, std::string& f3,
                         std::string& f4);

// Names the routed model by pipelines (system kind read_options.plant_design_kind 1 piping,
// 2 HVAC, 3 electrical; HVAC name forms by read_options.data_style): every route of the
// pipeline table becomes a pipeline whose figure details and dittos are renamed from its
// label (the first free dimension among its members) or from the spool base name, whose
// pipe solids are gathered into one detail and ditto per spool piece, and whose members get
// a pipeline detail and ditto. A label is split before each "/" in it becomes "+".
// [in/out] block: entities renamed, marks set, details and dittos appended. Returns 0, or
// -1 after "Memory allocation error\n" when the block cannot grow (what was made stays).
int name_routed_pipelines(gco_block* block);
