// Shared fixtures of the kernel stand-in's tests.

#include "support/ps_fixtures.h"

#include <cmath>
#include <map>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

// ---- lists ----

namespace {

// Returns the new list's tag, or 0 when creating or filling it failed, so a caller can tell an
// empty list (nonzero tag) from an error. `values` must point at `count` elements of the kind that
// `type` selects: doubles for the last branch, ints for the other two.
int make_list(int type, int count, const void* values) {
  int list = 0, err = 0, first = 1;
  CRLIST(&type, &list, &err);
  if (err) return 0;
  // An empty vector may give a null data pointer, so the insertion routines are skipped and the
  // fresh list is returned as it stands.
  if (count == 0) return list;
  if (type == PSK_LIST_INT)
    PTINLI(&list, &first, &count, static_cast<const int*>(values), &err);
  else if (type == PSK_LIST_TAG)
    PTTGLI(&list, &first, &count, static_cast<const int*>(values), &err);
  else
    PTRLLI(&list, &first, &count, static_cast<const double*>(values), &err);
  return err ? 0 : list;
}

// Records the first error of a build. The builders carry on after a failed call, and later calls
// may then fail merely because they were handed a tag of 0; keeping the earliest code points at
// the cause.
void keep_first(int* ifail, int err) {
  if (*ifail == 0 && err) *ifail = err;
}

}  // namespace

int fx_int_list(const std::vector<int>& v) {
  return make_list(PSK_LIST_INT, static_cast<int>(v.size()), v.data());
}
int fx_tag_list(const std::vector<int>& v) {
  return make_list(PSK_LIST_TAG, static_cast<int>(v.size()), v.data());
}
int fx_real_list(const std::vector<double>& v) {
  return make_list(PSK_LIST_REAL, static_cast<int>(v.size()), v.data());
}

std::vector<int> fx_list_items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  // A failed count gives a vector of size 0, so an error and an empty list both leave by the next
  // line.
  std::vector<int> out(static_cast<size_t>(err ? 0 : n));
  if (out.empty()) return out;
  // The item type isn't known here, so the list is read as tags first. A failure there leads to a
  // second read as integers, which overwrites `err`; the result is cleared when that fails too.
  GTTGLI(&list, &first, &n, out.data(), &err);
  if (err) GTINLI(&list, &first, &n, out.data(), &err);
  if (err) out.clear();
  return out;
}

// ---- topology descriptions ----

void fx_topology::add(int cls, int id, std::vector<int> kids) {
  // The three vectors grow together and share one index. That index is also the entity's position
  // in the tag list CRTOBY returns, which tag_of() relies on.
  classes.push_back(cls);
  ids.push_back(id);
  children.push_back(std::move(kids));
}

// Linear search that yields the first match. kids_of() and tag_of() index with the result without
// testing for -1, so they need an identifier that was added.
int fx_topology::at(int id) const {
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

std::vector<int> fx_topology::of_class(int cls) const {
  std::vector<int> out;
  for (size_t i = 0; i < ids.size(); ++i)
    if (classes[i] == cls) out.push_back(ids[i]);
  return out;
}

fx_topology fx_seam_loop_topology() {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3});
  t.add(PSK_CLASS_FACE, 3, {4});
  // Both uses of edge 5 sit in one loop with opposite signs, so the edge is used once each way
  // without a second face.
  t.add(PSK_CLASS_LOOP, 4, {5, -5});
  t.add(PSK_CLASS_EDGE, 5, {6, 7});
  t.add(PSK_CLASS_VERTEX, 6);
  t.add(PSK_CLASS_VERTEX, 7);
  return t;
}

fx_crtoby_result fx_crtoby(const fx_topology& t, int option) {
  fx_crtoby_result r;
  // `made` gathers the tags to delete at the end, while `child_lists` holds one entry per entity,
  // including zeros, so that it stays aligned with the classes and identifiers.
  std::vector<int> made;
  std::vector<int> child_lists;
  for (const std::vector<int>& k : t.children) {
    // An entity without children gets 0 in place of a list. Such zeros are kept out of `made`,
    // since there is nothing to delete for them.
    int l = k.empty() ? 0 : fx_int_list(k);
    child_lists.push_back(l);
    if (l) made.push_back(l);
  }
  // The child lists are themselves kernel entities, so the list that holds them is a tag list,
  // whereas classes and identifiers are plain integers.
  int classes = fx_int_list(t.classes), ids = fx_int_list(t.ids), childs = fx_tag_list(child_lists);
  made.push_back(classes);
  made.push_back(ids);
  made.push_back(childs);
  int result = 0, err = 0;
  CRTOBY(&option, &classes, &ids, &childs, &result, &r.state, &r.bad, &r.ifail);
  // The tags must be copied out before the loop below deletes the result list. Without a result,
  // r.tags stays empty.
  if (result) {
    r.tags = fx_list_items(result);
    made.push_back(result);
  }
  for (int l : made) DELENT(&l, &err);
  return r;
}

// ---- numbering ----

fx_numbered fx_number_brep(const fx_brep& b) {
  fx_numbered n;
  // The maps point into `b`, which outlives this call. Lookups use at(), so a shell naming an
  // unknown face, or a use naming an unknown edge, throws std::out_of_range.
  std::map<int, const fx_face*> face_of;
  for (const fx_face& f : b.faces) face_of[f.id] = &f;
  std::map<int, const fx_edge*> edge_of;
  for (const fx_edge& e : b.edges) edge_of[e.id] = &e;
  // Child lists of loops in source-edge terms first (sign kept), then numbered.
  struct loop_kids {
    std::vector<int> signed_edges;  // source edge id x sign
    int lone_vertex = 0;
  };
  std::vector<std::vector<int>> shell_faces = b.shells;
  // Faces flattened shell by shell. The index into this vector decides both the face identifier
  // and the entry in `loops_of`.
  std::vector<const fx_face*> faces;
  for (auto& s : shell_faces)
    for (int f : s) faces.push_back(face_of.at(f));
  std::vector<std::vector<loop_kids>> loops_of(faces.size());
  std::vector<int> edge_order, lone_order;
  // Appends an id unless it is already there, which yields first-met order without duplicates.
  auto meet = [](std::vector<int>* order, int id) {
    for (int x : *order)
      if (x == id) return;
    order->push_back(id);
  };
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    const fx_face& f = *faces[fi];
    // A direction of 0 counts as positive, so the sign products below can't become zero through
    // it.
    int dirn = f.dirn < 0 ? -1 : 1;
    for (const std::vector<fx_use>& loop : f.loops) {
      loop_kids lk;
      // A loop that is one use with a negative edge stands for a lone vertex; the id is stored
      // positive, and 0 in `lone_vertex` means there is none.
      if (loop.size() == 1 && loop[0].edge < 0) {
        lk.lone_vertex = -loop[0].edge;
        meet(&lone_order, lk.lone_vertex);
      } else {
        std::vector<fx_use> uses = loop;
        // Walking a reversed face backwards and negating its signs gives the boundary as seen from
        // the outward side. With dirn -1, the uses (21, +1), (30, -1) become +30, -21.
        if (dirn < 0) uses.assign(loop.rbegin(), loop.rend());
        for (const fx_use& u : uses) {
          // Uses without an edge add nothing, so a loop made up of them is still counted but ends
          // up with no children.
          if (u.edge <= 0) continue;
          lk.signed_edges.push_back(u.edge * dirn * u.dir);
          meet(&edge_order, u.edge);
        }
      }
      loops_of[fi].push_back(lk);
    }
  }
  // Starting from the lone vertices gives them the lowest vertex identifiers; edge ends follow in
  // edge order, v0 before v1.
  std::vector<int> vertex_order = lone_order;
  for (int e : edge_order) {
    meet(&vertex_order, edge_of.at(e)->v0);
    meet(&vertex_order, edge_of.at(e)->v1);
  }
  n.shells = static_cast<int>(shell_faces.size());
  n.faces = static_cast<int>(faces.size());
  for (auto& l : loops_of) n.loops += static_cast<int>(l.size());
  n.edges = static_cast<int>(edge_order.size());
  n.vertices = static_cast<int>(vertex_order.size());
  // Identifiers form one gapless run per class, with 1 taken by the body. The cube has 1 shell, 6
  // faces, 6 loops and 12 edges, so faces start at 3, loops at 9, edges at 15 and vertices at 27,
  // ending at 34.
  const int first_shell = 2, first_face = first_shell + n.shells, first_loop = first_face + n.faces;
  const int first_edge = first_loop + n.loops, first_vertex = first_edge + n.edges;
  std::map<int, int> edge_ident, vertex_ident;
  for (size_t i = 0; i < edge_order.size(); ++i)
    edge_ident[edge_order[i]] = first_edge + static_cast<int>(i);
  for (size_t i = 0; i < vertex_order.size(); ++i)
    vertex_ident[vertex_order[i]] = first_vertex + static_cast<int>(i);
  std::vector<int> shells;
  for (int s = 0; s < n.shells; ++s) shells.push_back(first_shell + s);
  n.topo.add(PSK_CLASS_BODY, 1, shells);
  int face_ident = first_face;
  for (auto& s : shell_faces) {
    std::vector<int> fl;
    for (size_t k = 0; k < s.size(); ++k) fl.push_back(face_ident++);
    // The body is already in the list, so size + 1 gives 2 for the first shell. Identifier and
    // position plus one agree throughout this numbering.
    n.topo.add(PSK_CLASS_SHELL, static_cast<int>(n.topo.ids.size()) + 1, fl);
  }
  int loop_ident = first_loop;
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    std::vector<int> ll;
    for (size_t k = 0; k < loops_of[fi].size(); ++k) ll.push_back(loop_ident++);
    n.topo.add(PSK_CLASS_FACE, first_face + static_cast<int>(fi), ll);
  }
  // The counter restarts and runs over the same nested order as above, so the loops added now get
  // the identifiers their faces already refer to.
  loop_ident = first_loop;
  for (auto& fl : loops_of)
    for (const loop_kids& lk : fl) {
      std::vector<int> kids;
      if (lk.lone_vertex) kids.push_back(vertex_ident.at(lk.lone_vertex));
      // The sign carries the direction, and the map is keyed by the positive source id. For the
      // cube's face 41 the uses +25, +22, -26, -21 turn into 15, 16, -17, -18.
      for (int se : lk.signed_edges)
        kids.push_back(se > 0 ? edge_ident.at(se) : -edge_ident.at(-se));
      n.topo.add(PSK_CLASS_LOOP, loop_ident++, kids);
    }
  for (int e : edge_order) {
    const fx_edge& ed = *edge_of.at(e);
    std::vector<int> kids = {vertex_ident.at(ed.v0)};
    // A ring edge starts and ends on one vertex, which is listed once.
    if (ed.v1 != ed.v0) kids.push_back(vertex_ident.at(ed.v1));
    n.topo.add(PSK_CLASS_EDGE, edge_ident.at(e), kids);
    n.edge_ids.push_back(e);
  }
  for (int v : vertex_order) {
    n.topo.add(PSK_CLASS_VERTEX, vertex_ident.at(v));
    n.vertex_ids.push_back(v);
  }
  return n;
}

// ---- the unit cube ----

namespace {

// Vertex index cycles of the cube's faces, anticlockwise seen from outside.
const int kCubeCycles[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                               {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
// Rows follow the same face order as kCubeCycles: row f belongs to face id 41 + f.
const double kCubeOutward[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                   {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
// Negative where the outward normal points down an axis. Outward normal times direction thus
// points up the axis for all six faces.
const int kCubeDirn[6] = {-1, 1, -1, 1, -1, 1};
// Edges as vertex index pairs: x edges, y edges, z edges.
const int kCubeEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace

fx_brep fx_unit_cube_brep() {
  fx_brep b;
  // Vertex indices carry x, y and z in bits 0, 1 and 2, so the ends of an edge differ by 1, 2 or
  // 4. The lower index comes first, which makes the edges run in the positive axis direction.
  for (int e = 0; e < 12; ++e)
    b.edges.push_back({21 + e, 11 + kCubeEdges[e][0], 11 + kCubeEdges[e][1]});
  std::vector<int> shell;
  for (int f = 0; f < 6; ++f) {
    std::vector<fx_use> ccw;
    for (int k = 0; k < 4; ++k) {
      // Each step of the cycle from a to c matches one edge, forwards or backwards. Face 41 runs
      // 0, 2, 3, 1, which gives +25, +22, -26, -21.
      int a = kCubeCycles[f][k], c = kCubeCycles[f][(k + 1) % 4];
      for (int e = 0; e < 12; ++e) {
        if (kCubeEdges[e][0] == a && kCubeEdges[e][1] == c) ccw.push_back({21 + e, 1});
        if (kCubeEdges[e][0] == c && kCubeEdges[e][1] == a) ccw.push_back({21 + e, -1});
      }
    }
    fx_face face;
    face.id = 41 + f;
    face.dirn = kCubeDirn[f];
    // A face of direction -1 lists its uses the other way round, each reversed.
    if (face.dirn < 0) {
      // Face 41 becomes +21, +26, -22, -25. fx_number_brep() applies the same reversal again, so
      // its loop children come out in the anticlockwise order found above.
      std::vector<fx_use> rev(ccw.rbegin(), ccw.rend());
      for (fx_use& u : rev) u.dir = -u.dir;
      ccw = rev;
    }
    face.loops.push_back(ccw);
    b.faces.push_back(face);
    shell.push_back(face.id);
  }
  b.shells.push_back(shell);
  return b;
}

std::array<double, 3> fx_unit_cube_vertex(int id) {
  // Unpacks the bits of the index: id 16 gives 5, binary 101, hence (1, 0, 1). Expects ids 11 to
  // 18.
  int i = id - 11;
  return {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)};
}

std::array<double, 3> fx_unit_cube_outward(int id) {
  const double* n = kCubeOutward[id - 41];
  return {n[0], n[1], n[2]};
}

// ---- bodies ----

namespace {

// Like the other small makers here, it notes a failure in `ifail` and still returns `tag`, which
// starts at 0, so callers can go on without a test after each call.
int point_at(const std::array<double, 3>& p, int* ifail) {
  int tag = 0, err = 0;
  CRCAPO(&p[0], &p[1], &p[2], &tag, &err);
  keep_first(ifail, err);
  return tag;
}

int line_between(const std::array<double, 3>& a, const std::array<double, 3>& b, int* ifail) {
  // The direction is the plain difference b - a, not scaled to unit length, so the two points must
  // differ.
  double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  int tag = 0, err = 0;
  CRLICU(a.data(), d, &tag, &err);
  keep_first(ifail, err);
  return tag;
}

int plane(const std::array<double, 3>& p, const std::array<double, 3>& n, int* ifail) {
  int tag = 0, err = 0;
  CRPLSU(p.data(), n.data(), &tag, &err);
  keep_first(ifail, err);
  return tag;
}

// `sense` is 1 when the geometry's own direction is that of the entity and 0 when it opposes it.
// Calls that make the geometry inside the argument list run first, so their error is recorded
// ahead of one from here.
void attach(int entity, int geometry, int sense, int* ifail) {
  int err = 0;
  ATTGEO(&entity, &geometry, &sense, &err);
  keep_first(ifail, err);
}

// CRTOBY into b; false when it refused.
bool build_topology(const fx_topology& t, int option, fx_body* b) {
  fx_crtoby_result r = fx_crtoby(t, option);
  // Two kinds of refusal share this field: the routine's error word wins, otherwise a state other
  // than OK is stored. On either, tags, faces and body stay unset and the builders return at once.
  b->ifail = r.ifail ? r.ifail : (r.state == PSK_CRTOBY_OK ? 0 : r.state);
  if (b->ifail) return false;
  b->tags = r.tags;
  // Relies on the description listing its body first, as the builders here do.
  b->body = r.tags[0];
  for (size_t i = 0; i < t.classes.size(); ++i)
    if (t.classes[i] == PSK_CLASS_FACE) b->faces.push_back(r.tags[i]);
  return true;
}

// Goes from identifier to list position to tag. `t` must be the description that `b` was built
// from.
int tag_of(const fx_body& b, const fx_topology& t, int id) {
  return b.tags[static_cast<size_t>(t.at(id))];
}

// Points of a circle's parameter 0, the vertex of its ring edge.
std::array<double, 3> circle_start(int circle, int* ifail) {
  std::array<double, 3> p{};
  // The kernel is asked where the parameter starts, so the vertex lies on the curve whatever
  // reference direction the circle was given.
  double t0 = 0;
  int err = 0;
  ENPOPC(&circle, &t0, p.data(), &err);
  keep_first(ifail, err);
  return p;
}

int circle(double z, double r, int* ifail) {
  double c[3] = {0, 0, z}, n[3] = {0, 0, 1};
  int tag = 0, err = 0;
  CRCICU(c, n, &r, &tag, &err);
  keep_first(ifail, err);
  return tag;
}

}  // namespace

fx_body fx_box(const std::array<double, 3>& lo, const std::array<double, 3>& hi) {
  fx_body b;
  fx_numbered n = fx_number_brep(fx_unit_cube_brep());
  if (!build_topology(n.topo, PSK_CRTOBY_SOLID, &b)) return b;
  int ifail = 0;
  auto corner = [&](int vertex_id) {
    std::array<double, 3> u = fx_unit_cube_vertex(vertex_id), p;
    // Scales the unit corner into the box: with lo (1, 1, 1) and hi (3, 4, 5), vertex 16 at (1, 0,
    // 1) lands on (3, 1, 5).
    for (int k = 0; k < 3; ++k) p[k] = lo[k] + u[k] * (hi[k] - lo[k]);
    return p;
  };
  // Faces: a corner of the face's first edge lies on its plane.
  fx_brep cube = fx_unit_cube_brep();
  // The cube has one shell that lists its faces in order, so numbering leaves faces in place and
  // `f` indexes both the cube's faces and b.faces. Edges and vertices are reordered and need
  // `edge_ids` and `vertex_ids`.
  for (int f = 0; f < n.faces; ++f) {
    const fx_face& face = cube.faces[static_cast<size_t>(f)];
    std::array<double, 3> out = fx_unit_cube_outward(face.id);
    int first_edge = face.loops[0][0].edge;
    std::array<double, 3> on = corner(cube.edges[static_cast<size_t>(first_edge - 21)].v0);
    // The bottom face has outward normal (0, 0, -1) and direction -1: its plane gets (0, 0, 1)
    // with sense 0, so the face still looks outwards.
    bool flip = face.dirn < 0;
    std::array<double, 3> normal = {flip ? -out[0] : out[0], flip ? -out[1] : out[1],
                                    flip ? -out[2] : out[2]};
    attach(b.faces[static_cast<size_t>(f)], plane(on, normal, &ifail), flip ? 0 : 1, &ifail);
  }
  // Zero-based position of the first edge in b.tags: 1 + 1 + 6 + 6 = 14 for the box. The vertices
  // follow the 12 edges, from 26 on.
  int pos = n.first_edge_position();
  for (int e = 0; e < n.edges; ++e) {
    const fx_edge& ed = cube.edges[static_cast<size_t>(n.edge_ids[static_cast<size_t>(e)] - 21)];
    attach(b.tags[static_cast<size_t>(pos + e)], line_between(corner(ed.v0), corner(ed.v1), &ifail),
           1, &ifail);
  }
  pos += n.edges;
  for (int v = 0; v < n.vertices; ++v)
    attach(b.tags[static_cast<size_t>(pos + v)],
           point_at(corner(n.vertex_ids[static_cast<size_t>(v)]), &ifail), 1, &ifail);
  b.ifail = ifail;
  return b;
}

fx_body fx_unit_cube() { return fx_box({0, 0, 0}, {1, 1, 1}); }

fx_body fx_cylinder(double r, double h) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  // The lateral face comes first, so it ends up as faces[0], which fx_seamless_cylinder() depends
  // on.
  t.add(PSK_CLASS_SHELL, 2, {3, 4, 5});
  t.add(PSK_CLASS_FACE, 3, {6, 7});  // lateral
  t.add(PSK_CLASS_FACE, 4, {8});     // bottom disc
  t.add(PSK_CLASS_FACE, 5, {9});     // top disc
  // Both circles run anticlockwise about +z. With the outward side in view, the lateral face lies
  // to the left of the low ring (+10) and to the right of the high one (-11); the discs use the
  // same edges the opposite way.
  t.add(PSK_CLASS_LOOP, 6, {10});
  t.add(PSK_CLASS_LOOP, 7, {-11});
  t.add(PSK_CLASS_LOOP, 8, {-10});
  t.add(PSK_CLASS_LOOP, 9, {11});
  t.add(PSK_CLASS_EDGE, 10, {12});
  t.add(PSK_CLASS_EDGE, 11, {13});
  t.add(PSK_CLASS_VERTEX, 12);
  t.add(PSK_CLASS_VERTEX, 13);
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_SOLID, &b)) return b;
  int ifail = 0, err = 0, cyl = 0;
  double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  CRCYSU(origin, z, &r, &cyl, &err);
  keep_first(&ifail, err);
  attach(tag_of(b, t, 3), cyl, 1, &ifail);
  attach(tag_of(b, t, 4), plane({0, 0, 0}, {0, 0, -1}, &ifail), 1, &ifail);
  attach(tag_of(b, t, 5), plane({0, 0, h}, {0, 0, -1}, &ifail), 0, &ifail);  // against
  int low = circle(0, r, &ifail), high = circle(h, r, &ifail);
  attach(tag_of(b, t, 10), low, 1, &ifail);
  attach(tag_of(b, t, 11), high, 1, &ifail);
  attach(tag_of(b, t, 12), point_at(circle_start(low, &ifail), &ifail), 1, &ifail);
  attach(tag_of(b, t, 13), point_at(circle_start(high, &ifail), &ifail), 1, &ifail);
  b.ifail = ifail;
  return b;
}

fx_body fx_cone(double r, double h) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});  // lateral, apex at z = h
  t.add(PSK_CLASS_FACE, 4, {6});  // base
  t.add(PSK_CLASS_LOOP, 5, {7});
  t.add(PSK_CLASS_LOOP, 6, {-7});
  t.add(PSK_CLASS_EDGE, 7, {8});
  t.add(PSK_CLASS_VERTEX, 8);
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_SOLID, &b)) return b;
  int ifail = 0, err = 0, cone = 0;
  // Half-angle at the apex: a radius r closes to zero over height h. For r = 3 and h = 4 its
  // tangent is 0.75. The apex has no vertex in the topology.
  double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1}, angle = std::atan2(r, h);
  CRCOSU(origin, z, &r, &angle, &cone, &err);
  keep_first(&ifail, err);
  attach(tag_of(b, t, 3), cone, 1, &ifail);
  attach(tag_of(b, t, 4), plane({0, 0, 0}, {0, 0, -1}, &ifail), 1, &ifail);
  int base = circle(0, r, &ifail);
  attach(tag_of(b, t, 7), base, 1, &ifail);
  attach(tag_of(b, t, 8), point_at(circle_start(base, &ifail), &ifail), 1, &ifail);
  b.ifail = ifail;
  return b;
}

namespace {

// `ifail` brings in the error from making the surface. It is a copy, and attach() keeps a nonzero
// value, so that error is the one reported unless the topology is refused first.
fx_body one_face_solid(int surface, int ifail) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3});
  t.add(PSK_CLASS_FACE, 3);
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_SOLID, &b)) return b;
  attach(b.faces[0], surface, 1, &ifail);
  b.ifail = ifail;
  return b;
}

}  // namespace

fx_body fx_sphere(double r) {
  int s = 0, err = 0;
  double origin[3] = {0, 0, 0};
  CRSPSU(origin, &r, &s, &err);
  return one_face_solid(s, err);
}

fx_body fx_torus(double major, double minor) {
  int s = 0, err = 0;
  double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  CRTOSU(origin, z, &major, &minor, &s, &err);
  return one_face_solid(s, err);
}

fx_body fx_square_sheet(double a) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});
  t.add(PSK_CLASS_FACE, 4, {6});  // rubber face
  t.add(PSK_CLASS_LOOP, 5, {7, 8, 9, 10});
  // The rubber face uses the same four edges in reverse order and sense, so each edge is used once
  // each way and the shell is closed.
  t.add(PSK_CLASS_LOOP, 6, {-10, -9, -8, -7});
  // The modulo closes the square: edge 10 runs from vertex 14 back to 11.
  for (int k = 0; k < 4; ++k) t.add(PSK_CLASS_EDGE, 7 + k, {11 + k, 11 + (k + 1) % 4});
  for (int k = 0; k < 4; ++k) t.add(PSK_CLASS_VERTEX, 11 + k);
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES, &b)) return b;
  const std::array<double, 3> c[4] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  int ifail = 0, err = 0;
  int rubber = tag_of(b, t, 4);
  PIERCE(&rubber, &err);
  keep_first(&ifail, err);
  // build_topology() collected both faces; the pierced one is dropped here, though b.tags keeps
  // its entry so that positions still match the description.
  b.faces = {tag_of(b, t, 3)};
  attach(tag_of(b, t, 3), plane(c[0], {0, 0, 1}, &ifail), 1, &ifail);
  for (int k = 0; k < 4; ++k) {
    attach(tag_of(b, t, 7 + k), line_between(c[k], c[(k + 1) % 4], &ifail), 1, &ifail);
    attach(tag_of(b, t, 11 + k), point_at(c[k], &ifail), 1, &ifail);
  }
  b.ifail = ifail;
  return b;
}

fx_body fx_square_sheets(double a, int n) {
  fx_topology t;
  std::vector<int> shells;
  for (int k = 0; k < n; ++k) shells.push_back(2 + 16 * k);
  t.add(PSK_CLASS_BODY, 1, shells);
  for (int k = 0; k < n; ++k) {
    // A sheet uses s to s + 12 and the next starts at s + 16, so identifiers have gaps and differ
    // from positions; look tags up through tag_of(). For k = 1, s is 18, the edges are 23 to 26
    // and the vertices 27 to 30.
    const int s = 2 + 16 * k;  // shell, face, rubber face, two loops, 4 edges, 4 vertices
    t.add(PSK_CLASS_SHELL, s, {s + 1, s + 2});
    t.add(PSK_CLASS_FACE, s + 1, {s + 3});
    t.add(PSK_CLASS_FACE, s + 2, {s + 4});
    t.add(PSK_CLASS_LOOP, s + 3, {s + 5, s + 6, s + 7, s + 8});
    t.add(PSK_CLASS_LOOP, s + 4, {-(s + 8), -(s + 7), -(s + 6), -(s + 5)});
    for (int e = 0; e < 4; ++e) t.add(PSK_CLASS_EDGE, s + 5 + e, {s + 9 + e, s + 9 + (e + 1) % 4});
    for (int v = 0; v < 4; ++v) t.add(PSK_CLASS_VERTEX, s + 9 + v);
  }
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES, &b)) return b;
  int ifail = 0, err = 0;
  b.faces.clear();
  for (int k = 0; k < n; ++k) {
    const int s = 2 + 16 * k;
    // A step of twice the side leaves a gap of width a between neighbouring squares, so they don't
    // touch.
    const double x = 2 * a * k;
    const std::array<double, 3> c[4] = {{x, 0, 0}, {x + a, 0, 0}, {x + a, a, 0}, {x, a, 0}};
    int rubber = tag_of(b, t, s + 2);
    PIERCE(&rubber, &err);
    keep_first(&ifail, err);
    b.faces.push_back(tag_of(b, t, s + 1));
    attach(tag_of(b, t, s + 1), plane(c[0], {0, 0, 1}, &ifail), 1, &ifail);
    for (int e = 0; e < 4; ++e) {
      attach(tag_of(b, t, s + 5 + e), line_between(c[e], c[(e + 1) % 4], &ifail), 1, &ifail);
      attach(tag_of(b, t, s + 9 + e), point_at(c[e], &ifail), 1, &ifail);
    }
  }
  b.ifail = ifail;
  return b;
}

fx_body fx_line_wires(double a, int n) {
  fx_topology t;
  std::vector<int> shells;
  for (int k = 0; k < n; ++k) shells.push_back(2 + 6 * k);
  t.add(PSK_CLASS_BODY, 1, shells);
  for (int k = 0; k < n; ++k) {
    // Six identifiers per wire with no gaps: for k = 1, s is 8, the edge 11 and the vertices 12
    // and 13. The stride has to change together with the entities added below.
    const int s = 2 + 6 * k;  // shell, face, loop, edge, two vertices
    t.add(PSK_CLASS_SHELL, s, {s + 1});
    t.add(PSK_CLASS_FACE, s + 1, {s + 2});
    t.add(PSK_CLASS_LOOP, s + 2, {s + 3, -(s + 3)});
    t.add(PSK_CLASS_EDGE, s + 3, {s + 4, s + 5});
    t.add(PSK_CLASS_VERTEX, s + 4);
    t.add(PSK_CLASS_VERTEX, s + 5);
  }
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_WIRE, &b)) return b;
  int ifail = 0;
  for (int k = 0; k < n; ++k) {
    const int s = 2 + 6 * k;
    const std::array<double, 3> p = {0, a * k, 0}, q = {a, a * k, 0};
    attach(tag_of(b, t, s + 3), line_between(p, q, &ifail), 1, &ifail);
    attach(tag_of(b, t, s + 4), point_at(p, &ifail), 1, &ifail);
    attach(tag_of(b, t, s + 5), point_at(q, &ifail), 1, &ifail);
  }
  b.ifail = ifail;
  return b;
}

fx_body fx_line_wire(const std::array<double, 3>& p, const std::array<double, 3>& q) {
  // The identifiers 5, 6 and 7 used below are the edge, its start and its end in that shared
  // description.
  const fx_topology t = fx_seam_loop_topology();
  fx_body b;
  if (!build_topology(t, PSK_CRTOBY_WIRE, &b)) return b;
  int ifail = 0;
  attach(tag_of(b, t, 5), line_between(p, q, &ifail), 1, &ifail);
  attach(tag_of(b, t, 6), point_at(p, &ifail), 1, &ifail);
  attach(tag_of(b, t, 7), point_at(q, &ifail), 1, &ifail);
  b.ifail = ifail;
  return b;
}

fx_body fx_minimum(const std::array<double, 3>& p) {
  fx_body b;
  int ifail = 0;
  // `word` goes into CRMINO as the point's tag and is read back as the body's tag, so it is taken
  // as a body after success and not before. Tags and faces stay empty.
  int word = point_at(p, &ifail), err = 0;
  if (ifail) {
    b.ifail = ifail;
    return b;
  }
  CRMINO(&word, &err);
  b.ifail = err;
  if (!err) b.body = word;
  return b;
}

fx_body fx_seamless_cylinder(double r, double h, bool round_in_u) {
  fx_body cyl = fx_cylinder(r, h);
  if (cyl.ifail) return cyl;
  const double w = std::sqrt(0.5);
  // Nine control points of a quadratic circle as x, y, weight, with x and y not multiplied by the
  // weight. Corner points weigh sqrt(0.5), which makes each quarter an exact arc; the last point
  // repeats the first to close the curve.
  const double circle[9][3] = {{r, 0, 1}, {r, r, w},   {0, r, 1},  {-r, r, w}, {-r, 0, 1},
                               {-r, -r, w}, {0, -r, 1}, {r, -r, w}, {r, 0, 1}};
  // Knot counts are control points plus order: 9 + 3 = 12 round the circle and 2 + 2 = 4 along the
  // height. The doubled inner knots separate the four quarter arcs.
  const double ck[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, lk[4] = {0, 0, 1, 1};
  std::vector<double> p;
  // u fastest: the circle across the row (closed in u) or down the column (closed in v).
  for (int j = 0; j < (round_in_u ? 2 : 9); ++j)
    for (int i = 0; i < (round_in_u ? 9 : 2); ++i) {
      const double* c = circle[round_in_u ? i : j];
      // The index along the height is 0 or 1, so z is 0 or h and the surface ends on the two ring
      // edges. In all, 18 points of 4 values are stored.
      p.insert(p.end(), {c[0], c[1], h * (round_in_u ? j : i), c[2]});
    }
  int dim = 4, three = 3, two = 2, nine = 9, zero = 0, result = 0, bs = 0, err = 0;
  if (round_in_u)
    CRBSPS(&dim, &three, &two, &nine, &two, p.data(), ck, lk, &zero, &result, &bs, &err);
  else
    CRBSPS(&dim, &two, &three, &two, &nine, p.data(), lk, ck, &zero, &result, &bs, &err);
  // At (r, 0, 0) the circle runs towards +y and the height towards +z. Their cross product is +x,
  // outwards, when the circle is in u; swapping the parameters turns it inwards, hence sense 0.
  const int side = cyl.faces[0], sense = round_in_u ? 1 : 0;
  // The face still carries the analytic cylinder, which has to come off before the new surface
  // goes on. The error checks chain the steps, so a failed surface leaves the old geometry
  // attached.
  if (!err) DETGEO(&side, &err);
  if (!err) ATTGEO(&side, &bs, &sense, &err);
  cyl.ifail = err;
  return cyl;
}
