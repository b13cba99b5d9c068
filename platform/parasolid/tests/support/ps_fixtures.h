#pragma once
// Shared fixtures of the kernel stand-in's tests: kernel lists, topology descriptions for
// CRTOBY, a B-rep numbered the way the topology writer numbers it, and whole bodies (a unit
// cube, analytic solids, a one-face sheet, a wire, a minimum body) built through the KI
// routines. Every builder expects a running session.

#include <array>
#include <cstddef>
#include <vector>

// ---- lists ----
int fx_int_list(const std::vector<int>& values);
int fx_tag_list(const std::vector<int>& values);
int fx_real_list(const std::vector<double>& values);
// All items of a tag (or integer) list; empty on an error.
std::vector<int> fx_list_items(int list);

// ---- topology descriptions ----
// Entities in list order: class token, identifier, child identifiers (loops: signed edges,
// or one vertex).
struct fx_topology {
  std::vector<int> classes, ids;
  std::vector<std::vector<int>> children;
  void add(int cls, int id, std::vector<int> kids = {});
  // Position of an identifier (-1 when absent).
  int at(int id) const;
  std::vector<int>& kids_of(int id) { return children[static_cast<size_t>(at(id))]; }
  // Identifiers of the entities of a class, in list order.
  std::vector<int> of_class(int cls) const;
};

// Body 1, shell 2, face 3 bounded by loop 4, which uses edge 5 (vertex 6 to vertex 7) both
// ways: a face bounded by its seam as a solid, a one-edge wire as a wire.
fx_topology fx_seam_loop_topology();

struct fx_crtoby_result {
  int ifail = -1;
  int state = 0;
  int bad = 0;
  std::vector<int> tags;  // tag per list position (empty unless made)
};
// Makes the three lists, runs CRTOBY with `option`, reads the result list, and deletes
// every list it made (the result list too).
fx_crtoby_result fx_crtoby(const fx_topology& t, int option);

// ---- a B-rep as the topology writer numbers it ----
// Edge use: edge id (0 none; negative: a lone vertex of that id) and direction +-1.
struct fx_use {
  int edge = 0;
  int dir = 1;
};
struct fx_face {
  int id = 0;
  int dirn = 1;                            // the face's direction, +-1
  std::vector<std::vector<fx_use>> loops;  // domains, uses in order
};
struct fx_edge {
  int id = 0;
  int v0 = 0, v1 = 0;  // vertex ids
};
struct fx_brep {
  std::vector<std::vector<int>> shells;  // face ids per shell
  std::vector<fx_face> faces;
  std::vector<fx_edge> edges;
};
struct fx_numbered {
  fx_topology topo;             // identifiers 1..N: body, shells, faces, loops, edges, vertices
  std::vector<int> edge_ids;    // source edge ids in edge-identifier order
  std::vector<int> vertex_ids;  // source vertex ids in vertex-identifier order
  int shells = 0, faces = 0, loops = 0, edges = 0, vertices = 0;
  int first_edge_position() const { return 1 + shells + faces + loops; }
};
// Numbers a B-rep: body 1, shells, faces shell by shell, loops face by face, edges as first
// met along the child lists, vertices (lone ones first, then edge ends as first met); loop
// children are edge identifier x dirn x use direction, in reverse use order for dirn < 0.
fx_numbered fx_number_brep(const fx_brep& b);

// The unit cube [0,1]^3: vertex ids 11-18 (11 + x + 2y + 4z), edge ids 21-32, face ids
// 41-46 (bottom, top, front, back, left, right); bottom, front and left have dirn -1.
fx_brep fx_unit_cube_brep();
std::array<double, 3> fx_unit_cube_vertex(int vertex_id);
std::array<double, 3> fx_unit_cube_outward(int face_id);

// ---- bodies ----
// A built body: its tag and CRTOBY's tags by identifier position.
struct fx_body {
  int body = 0;
  std::vector<int> tags;
  std::vector<int> faces;  // face tags
  int ifail = -1;          // first failing kernel call's error word, 0 when all went well
};
// The unit cube through CRTOBY (15201) with geometry: planes (outward normal, sense 1;
// inward normal, sense 0 on the dirn -1 faces), lines from start to end vertex, points.
fx_body fx_unit_cube();
// An axis-aligned box [lo, hi], as the cube.
fx_body fx_box(const std::array<double, 3>& lo, const std::array<double, 3>& hi);
// Solids of revolution about the z axis, base on z = 0, their faces facing outwards:
// cylinder (lateral face, two discs, two ring edges on one vertex each), cone (apex on the
// axis at z = h; lateral face and base disc, one ring edge), sphere and torus (one loopless
// face each, centred at the origin).
fx_body fx_cylinder(double r, double h);
// fx_cylinder with its lateral face on a rational B-surface that closes round the axis
// without repeating (a circle swept along z; the circle in u, or in v), the face seamless
// between its two ring edges, Su x Sv out when the circle runs in u and in when in v (the
// face's sense set to match).
fx_body fx_seamless_cylinder(double r, double h, bool round_in_u);
fx_body fx_cone(double r, double h);
fx_body fx_sphere(double r);
fx_body fx_torus(double major, double minor);
// A one-face sheet: the square [0,a]^2 at z = 0, normal +z (CRTOBY 15202 with a rubber face,
// ATTGEO, PIERCE).
fx_body fx_square_sheet(double a);
// n such sheets of side a in one body, one shell each, the k-th at x = 2ak.
fx_body fx_square_sheets(double a, int n);
// n straight wires of length a in one body (CRTOBY 15203), one shell each, the k-th from
// (0, ak, 0) along x.
fx_body fx_line_wires(double a, int n);
// A wire of one straight edge from p to q (CRTOBY 15203: loop +e, -e).
fx_body fx_line_wire(const std::array<double, 3>& p, const std::array<double, 3>& q);
// A minimum body at p (CRMINO).
fx_body fx_minimum(const std::array<double, 3>& p);
