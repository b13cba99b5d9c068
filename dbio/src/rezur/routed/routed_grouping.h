#pragma once
// Routed grouping: a part's routed data organised as GCO groups (type 45) instead of
// pipeline names. Every route becomes a group tree "TUBE%d" (piping) or "HARNESS%d" (other
// systems) of sub-groups "NLINES", "NSPLINES", "POINTS", "NFIGS" and "LABEL"; NFIG dittos
// are dissolved (their detail, placed by the ditto, becomes a group of named members and
// the ditto's slot is emptied); whatever no route reached goes into the "UNROUTED_*"
// groups.
//
// Conventions shared by the routines here:
// - A route member is an entity whose slot id m (1 <= m <= n) has table[m] == route; the
//   table is the pipeline table of route tracing (-1: on no route).
// - Groups are appended with slot id 0, header (45, 0, 'm', 'n', 'y', mark), a TAG with
//   their name; every entity put into a group gets the group mark 'g'.
// - The block grows on demand; -1 means memory ran out ("Memory allocation error\n"), and
//   what was made until then stays in the block.

#include <vector>

#include "gco/block.h"

// Organises the routed data of the outermost part as groups: spreads ditto attributes, makes
// the NFIG reference set, traces the routes and groups each one, groups the unrouted
// entities, and reports what stayed ungrouped (debug printer). [in/out] block. Returns 0;
// -1 when the block cannot grow (everything made until then stays).
int ED_NFIG(gco_block* block);

// For each ditto of class 'm' with slot id above 1 and attributes, in slot order: a
// reference point at its translation (slot id the ditto's MIPTR, header (1, 1, 'm', 'y', 'y',
// 'g'), a copy of the ditto's attributes plus "MATRIX"); when the ditto's detail has a TAG T,
// the point and the detail are named "Nfigure%d-%s" (MIPTR, T). The points form the group
// "NFIGS" (group mark 'n'). [out] group_id (may be null): that group, -1 when no point was
// made. Returns the number of points, or -1 when memory runs out.
int make_nfig_reference_set(gco_block* block, int* group_id);

// Dissolves the NFIG ditto at ditto_id: its detail is moved by the ditto's placement (unless
// the detail carries "EXTENDED_NFIG", code 44444), becomes a group with group mark 'g', its
// members are named ("%s-body%d" for solids, "LINE%d", "NSPLINE%d", "POINT%d", "CIRCLE%d",
// "ENTITY%d") and all but solids hidden; the ditto's slot is emptied (type 0, slot id -1).
// A failed move is reported ("Error in detail transformation - gco id %d\n") and the figure
// is dissolved all the same. Returns the gco id of the former detail, or -1 (nothing
// changed) when the slot is not a ditto of a live detail.
int dissolve_nfig_ditto(gco_block* block, int ditto_id);

// Groups the routes of the pipeline table (n + 1 entries, n the largest slot id the table
// covers): per route the figures dissolved, bend breakpoints made, label points made and the
// sub-groups and the route group appended; untagged route solids named "%s-body%d". Route
// names are "TUBE%d" when system_kind is 1, else "HARNESS%d". [in] table is not changed.
// [out] route_groups (may be null): the gco id of each route's group, -1 for a route that
// gave no sub-group. Returns 0, or -1 when memory runs out.
int group_routes(gco_block* block, const int* table, int n, int system_kind,
                 std::vector<int>* route_groups);

// Groups the free entities (class 'm', slot id above 1, attributes, group mark 'n') that no
// route took: dittos dissolved into "UNROUTED_NFIGS", strings "UNROUTED_NLINES", splines
// "UNROUTED_NSPLINES", texts and text dimensions (dim_type 9) with their label points
// "UNROUTED_LABELS", points "UNROUTED_POINTS". Returns 0, or -1 when memory runs out.
int group_unrouted_entities(gco_block* block);
