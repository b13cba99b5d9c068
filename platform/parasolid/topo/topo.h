#pragma once
// Topology helpers shared by the topology routines and their tests. Internal to
// platform/parasolid.
//
// Layout (see core/session.h psk_entity): body kids = regions (a solid body: the exterior
// void region, then its one solid region; other bodies: one void region); region kids =
// shells; shell kids = faces, then wire edges, then acorn vertices; face kids = loops;
// loop kids = fins (a vertex loop: no fins, link[0] its vertex); fin link[0] = edge,
// sense 1 along the edge; edge link = [start, end] vertex (the same vertex twice for a ring
// edge on one vertex, 0 for a ring with none), kids = its fins, forward fins first.

#include <string>
#include <vector>

// Problems of body `body`'s topology, one line each: two-way links, fin counts (one or two
// per face edge, two in a solid, none for wire edges), loops chained with their senses,
// regions as the body type wants. Empty when sound (also for a non-body tag: "not a body").
std::string psk_topology_problems(int body);
// The same, given the entities whose body is `body` in tag order (what psk_body_members
// answers, found without a pass over the session).
std::string psk_topology_problems_in(int body, const std::vector<int>& entities);

// Runs psk_topology_problems after a mutation in debug builds and aborts on a problem.
void psk_topology_debug_check(int body);

// Start and end vertex of fin `fin` taking its sense into account (0 for a bare ring).
void psk_fin_ends(int fin, int* start, int* end);

// Sets a body's type and rebuilds its regions to match (solid: exterior void + one solid
// region holding every shell; other types: one void region holding every shell). Region
// tags are kept where the layout allows.
void psk_set_body_type(int body, int type);

// A new point geometry entity at p (metres). 0 or the store's code.
int psk_make_point(const double p[3], int* tag);

// The shells of a body in region order.
std::vector<int> psk_body_shells(int body);
