// The body text form: round trips, strict reading of malformed texts, determinism.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"
#include "support/ps_fixtures.h"

namespace {

// ---- bodies built directly through the entity fields ----

int make_point(double x, double y, double z) {
  // The tag stays 0 unless the call below writes it, so a refused definition shows up as a failed
  // expectation and, in the usual case, a null tag. EXPECT is used because gtest's ASSERT macros
  // do not compile in a function that returns a value.
  int tag = 0;
  EXPECT_EQ(psk_geom_create(PSK_CLASS_POINT, PSK_POINT_TYPE, {}, {x, y, z}, {}, &tag), 0);
  return tag;
}

// A body of `type` with its regions and one shell. [out] shell.
int new_body(int type, int* shell) {
  // A solid is given two regions and a body of another type one. The shell hangs under the last
  // region, so in a solid the first region has no shell at all. The shell starts without children;
  // the callers add faces, edges or a vertex through shell_kid.
  int body = psk_new(PSK_CLASS_BODY);
  *shell = psk_new(PSK_CLASS_SHELL);
  std::vector<int> regions;
  for (int i = 0; i < (type == PSK_BODY_SOLID ? 2 : 1); ++i) {
    int r = psk_new(PSK_CLASS_REGION);
    // The pointer is taken after psk_new and dropped before the next turn of the loop, because
    // creating an entity moves the others and would leave an older pointer dangling. The builders
    // below keep to the same order.
    psk_entity* re = psk_modify(r);
    re->body = body;
    re->owner = body;
    regions.push_back(r);
  }
  // With two regions this is the second, marked with type 1; with one region it is that single
  // region, marked 0.
  psk_entity* solid = psk_modify(regions.back());
  solid->type = type == PSK_BODY_SOLID ? 1 : 0;
  solid->kids = {*shell};
  // Ownership is written from both ends: the region lists the shell in kids and the shell names
  // the region as owner. A reader of the text refuses a child that does not name its parent, so a
  // new builder has to set both.
  psk_entity* s = psk_modify(*shell);
  s->body = body;
  s->owner = regions.back();
  psk_entity* b = psk_modify(body);
  b->type = type;
  b->kids = regions;
  return body;
}

// Makes an entity directly under the shell and links it both ways. Faces of a polyhedron, edges of
// a wire and the single vertex of a minimum body are made here; what a face or edge needs further
// is filled in by the caller.
int shell_kid(int body, int shell, int cls) {
  int t = psk_new(cls);
  psk_entity* e = psk_modify(t);
  e->body = body;
  e->owner = shell;
  psk_modify(shell)->kids.push_back(t);
  return t;
}

// The vertex gets a body and a point but no owner and no place in a kids list. It is reached
// through the link fields of the edges that end in it, so a vertex no edge uses would hang loose.
int vertex_at(int body, double x, double y, double z) {
  int point = make_point(x, y, z);  // before taking an entity pointer: psk_new moves them
  int v = psk_new(PSK_CLASS_VERTEX);
  psk_entity* e = psk_modify(v);
  e->body = body;
  e->geom = point;
  return v;
}

// The vectors are taken by value and moved on, so callers can pass braced lists. The order is
// integers, reals, then the tags of the geometry this one is built on; those must exist before the
// call.
int make_geom(int cls, int type, std::vector<int> ints, std::vector<double> reals,
              std::vector<int> refs) {
  int tag = 0;
  EXPECT_EQ(psk_geom_create(cls, type, std::move(ints), std::move(reals), std::move(refs), &tag),
            0);
  return tag;
}

using vec3 = std::array<double, 3>;
vec3 minus(const vec3& a, const vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 cross(const vec3& a, const vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A polyhedral body: faces as vertex index loops (counter-clockwise seen from outside).
// Edges are shared by vertex pairs; a closed set of faces gives a solid, else a sheet.
// With `geometry`: planes facing out, lines from start to end vertex (the first edge on a
// trimmed line), an SP-curve on the first fin of an open body.
int polyhedron(const std::vector<vec3>& pts, const std::vector<std::vector<int>>& faces,
               bool closed, bool geometry = false) {
  int shell = 0;
  int body = new_body(closed ? PSK_BODY_SOLID : PSK_BODY_SHEET, &shell);
  std::vector<int> verts;
  for (auto& p : pts) verts.push_back(vertex_at(body, p[0], p[1], p[2]));
  // The key is the smaller vertex index and then the larger, so two faces that walk an edge in
  // opposite directions find the same entry. In the cube, face {0,2,3,1} closes with 1 to 0 and
  // face {0,1,5,4} opens with 0 to 1; both look up (0,1).
  std::map<std::pair<int, int>, int> edges;
  for (const auto& f : faces) {
    int face = shell_kid(body, shell, PSK_CLASS_FACE);
    const vec3& p0 = pts[static_cast<size_t>(f[0])];
    // The normal comes from the first three vertices, which must not lie on one line. For the
    // cube's bottom {0,2,3,1} with side s it is (0,s,0) x (s,s,0) = (0,0,-s*s), pointing down and
    // out of the solid. It is not scaled to unit length here.
    vec3 n = cross(minus(pts[static_cast<size_t>(f[1])], p0),
                   minus(pts[static_cast<size_t>(f[2])], p0));
    int plane = geometry ? make_geom(PSK_CLASS_SURFACE, PSK_SURF_PLANE, {},
                                     {p0[0], p0[1], p0[2], n[0], n[1], n[2]}, {})
                         : 0;
    psk_modify(face)->geom = plane;
    int loop = psk_new(PSK_CLASS_LOOP);
    psk_modify(loop)->body = body;
    psk_modify(loop)->owner = face;
    psk_modify(face)->kids = {loop};
    for (size_t i = 0; i < f.size(); ++i) {
      int a = f[i], b = f[(i + 1) % f.size()];
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      // Indexing the map inserts 0 for a pair not met before, so 0 means the edge has still to be
      // made. The reference stays good while entities are created, since it points into the map
      // and not into the session.
      int& edge = edges[key];
      if (!edge) {
        int curve = 0;
        if (geometry) {
          const vec3 &pa = pts[static_cast<size_t>(a)], &pb = pts[static_cast<size_t>(b)];
          vec3 d = minus(pb, pa);
          curve = make_geom(PSK_CLASS_CURVE, PSK_CURVE_LINE, {},
                            {pa[0], pa[1], pa[2], d[0], d[1], d[2]}, {});
          // The entry for the current pair is already in the map, so the size is 1 just while the
          // first edge of the body is being made. Its plain line then becomes the basis of a
          // trimmed line running from 0 to the distance between the vertices, because a line's
          // parameter is a length.
          if (edges.size() == 1)
            curve = make_geom(PSK_CLASS_CURVE, PSK_CURVE_TRIMMED, {},
                              {0.0, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])},
                              {curve});
        }
        // The curve exists by now, and no entity is created between here and the end of the block,
        // so the pointer taken below stays usable.
        edge = psk_new(PSK_CLASS_EDGE);
        psk_modify(edge)->geom = curve;
        psk_entity* e = psk_modify(edge);
        e->body = body;
        // The edge takes the direction of the face that meets the pair first. Later faces do not
        // change it; they record their own direction in the sense of their fin.
        e->link[0] = verts[static_cast<size_t>(a)];
        e->link[1] = verts[static_cast<size_t>(b)];
        e->tolerance = 1e-5;
      }
      // The three integers are dimension, order and number of points. The reals are the points
      // (0,0) and (0.1,0) in the surface's parameters, followed by the four knots 0 0 1 1. The
      // plane is passed as the reference, so it has to be made before the loop over the fins.
      int sp = geometry && !closed && i == 0
                   ? make_geom(PSK_CLASS_CURVE, PSK_CURVE_SP, {2, 2, 2},
                               {0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 1.0, 1.0}, {plane})
                   : 0;
      int fin = psk_new(PSK_CLASS_FIN);
      psk_entity* fe = psk_modify(fin);
      fe->geom = sp;
      fe->body = body;
      fe->owner = loop;
      fe->link[0] = edge;
      // Sense is 1 when the fin runs from the edge's start to its end. The cube's edge between 0
      // and 1 is made as 1 to 0 by the first face, so the fin of face {0,1,5,4}, which runs from 0
      // to 1, gets sense 0.
      fe->sense = psk_get(edge)->link[0] == verts[static_cast<size_t>(a)] ? 1 : 0;
      // A fin stands in two lists, the loop's in walking order and the edge's in order of
      // creation. In a closed body an edge collects two fins, on the rim of a sheet one.
      psk_modify(loop)->kids.push_back(fin);
      psk_modify(edge)->kids.push_back(fin);
    }
  }
  // An empty answer means the topology check found nothing to report. Checking here makes a slip
  // in a builder fail at its source and not later as an odd read or write.
  EXPECT_EQ(psk_topology_problems(body), "");
  return body;
}

// The three bits of a vertex index choose its x, y and z: index 5 is binary 101 and gives (side,
// 0, side). The face lists are written in these indices and run counter-clockwise seen from
// outside, so renumbering the points would turn normals and loops.
int cube(double side, bool geometry = false) {
  std::vector<vec3> p;
  for (int i = 0; i < 8; ++i) p.push_back({(i & 1) * side, ((i >> 1) & 1) * side, (i >> 2) * side});
  return polyhedron(p, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2},
                        {1, 3, 7, 5}},
                    true, geometry);
}

// One rectangular face of 0.1 by 1/3, facing +z. Neither number is exact in binary, so the text
// has to carry enough digits to give back the same double.
int sheet(bool geometry = false) {
  return polyhedron({{0, 0, 0}, {0.1, 0, 0}, {0, 1.0 / 3.0, 0}, {0.1, 1.0 / 3.0, 0}},
                    {{0, 1, 3, 2}}, false, geometry);
}

// Three vertices joined by two edges that hang straight under the shell, without faces, loops,
// fins or curves. The middle vertex ends the first edge and starts the second.
int wire() {
  int shell = 0;
  int body = new_body(PSK_BODY_WIRE, &shell);
  int v[3] = {vertex_at(body, 0, 0, 0), vertex_at(body, 1e-3, 0, 0), vertex_at(body, 1e-3, 10, 0)};
  for (int i = 0; i < 2; ++i) {
    int e = shell_kid(body, shell, PSK_CLASS_EDGE);
    psk_modify(e)->link[0] = v[i];
    psk_modify(e)->link[1] = v[i + 1];
  }
  // A tolerance on one vertex alone, so that the text has to tell an entity that carries the value
  // from those that do not.
  psk_modify(v[1])->tolerance = 2.5e-7;
  EXPECT_EQ(psk_topology_problems(body), "");
  return body;
}

// The smallest body: one vertex owned by the shell itself. Its coordinates differ widely in size
// and one is negative, which tries the forms a real can take in the text.
int minimum() {
  int shell = 0;
  int body = new_body(PSK_BODY_MINIMUM, &shell);
  int v = shell_kid(body, shell, PSK_CLASS_VERTEX);
  int point = make_point(-0.25, 1e-9, 12345.678);
  psk_modify(v)->geom = point;
  EXPECT_EQ(psk_topology_problems(body), "");
  return body;
}

// The sixteen reals are a 4 by 4 matrix row by row, so the translation sits at positions 3, 7 and
// 11. The assembly test reads positions 3 and 11 back.
int transform(double dx, double dy, double dz) {
  int t = psk_new(PSK_CLASS_TRANSFORM);
  psk_modify(t)->reals = {1, 0, 0, dx, 0, 1, 0, dy, 0, 0, 1, dz, 0, 0, 0, 1};
  return t;
}

int assembly() {
  int a = psk_new(PSK_CLASS_ASSEMBLY);
  psk_modify(a)->type = PSK_ASSEMBLY_TYPE;
  return a;
}

// The part instanced is kept in geom and the transform in link[0], where 0 stands for unmoved. The
// part is not owned by the instance, so several instances can name the same one.
int instance(int assy, int part, int xform) {
  int i = psk_new(PSK_CLASS_INSTANCE);
  psk_entity* e = psk_modify(i);
  e->type = PSK_INSTANCE_TYPE;
  e->owner = assy;
  e->geom = part;
  e->link[0] = xform;
  psk_modify(assy)->kids.push_back(i);
  return i;
}

// The integers are packed as the class, the owner classes, a -1 as divider, and then the field
// types. A definition with one owner class and two integer fields thus holds five integers.
// Without the divider, owners and fields could not be told apart.
int attdef(const std::string& name, std::vector<int> owners, std::vector<int> fields) {
  int d = psk_new(PSK_CLASS_ATTDEF);
  psk_entity* e = psk_modify(d);
  e->strings = {name};
  e->ints = {PSK_ATTRIB_CLASS_1};
  e->ints.insert(e->ints.end(), owners.begin(), owners.end());
  e->ints.push_back(-1);
  e->ints.insert(e->ints.end(), fields.begin(), fields.end());
  return d;
}

int attribute(int owner, int def, std::vector<int> ints, std::vector<double> reals,
              std::vector<std::string> strings) {
  int a = psk_new(PSK_CLASS_ATTRIBUTE);
  psk_entity* e = psk_modify(a);
  e->owner = owner;
  // The body is that of the owner, or the owner itself when it is a body, or 0 when neither holds.
  // The owner's attribs list is filled as well, because an attribute its owner does not list
  // counts as not reached when the text is read.
  e->body = psk_get(owner)->body ? psk_get(owner)->body
            : psk_get(owner)->cls == PSK_CLASS_BODY ? owner : 0;
  e->link[0] = def;
  e->ints = std::move(ints);
  e->reals = std::move(reals);
  e->strings = std::move(strings);
  psk_modify(owner)->attribs.push_back(a);
  return a;
}

int first_face(int body) {
  for (int t : psk_body_members(body))
    if (psk_get(t)->cls == PSK_CLASS_FACE) return t;
  return 0;
}

// The entries cover the empty string, quotes, backslashes, line ends, and bytes outside printable
// ASCII. The one with an explicit length of 7 contains a zero byte; built from the literal alone
// it would stop there and lose its last two bytes.
const std::vector<std::string> odd_strings = {
    "", "say \"hi\"", "back\\slash\\", "two\nlines\r\n", std::string("\xff\xc3\xa9\x01\x7f\0z", 7),
    "plain text with  spaces"};

// A cube with attributes of odd strings on the body and a face.
int cube_with_odd_strings() {
  // Holds a definition of six strings, an integer and a real, and a second one of two integers
  // whose values are 0 and 2147483647, the largest a 32-bit int can hold. The malformed-text cases
  // edit literal ids of this body's text, so adding an entity or changing the order here shifts
  // what they look for.
  int body = cube(0.1);
  int def = attdef("TEST/\"odd\" name\\", {PSK_CLASS_BODY, PSK_CLASS_FACE},
                   {PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_STRING,
                    PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_INT, PSK_FIELD_REAL});
  attribute(body, def, {-7}, {1.0 / 3.0}, odd_strings);
  int label = attdef("TEST/label", {PSK_CLASS_FACE}, {PSK_FIELD_INT, PSK_FIELD_INT});
  attribute(first_face(body), label, {0, 2147483647}, {}, {});
  return body;
}

// An assembly: the cube twice (once moved), and a sub-assembly holding the sheet.
int assembly_of_parts() {
  // The same cube tag goes into two instances, so a writer that follows references must put the
  // part out once and refer to it twice. The assembly test counts two bodies after reading: this
  // cube and the sheet.
  int top = assembly();
  int part = cube(0.02);
  instance(top, part, transform(0.5, -1e-4, 3));
  instance(top, part, 0);
  int sub = assembly();
  instance(sub, sheet(), transform(0, 0, 1.0 / 7.0));
  int i = instance(top, sub, transform(-2, 0, 0));
  attribute(i, attdef("TEST/instance name", {PSK_CLASS_INSTANCE}, {PSK_FIELD_STRING}), {}, {},
            {"sub one"});
  return top;
}

// ---- bodies made by the kernel routines ----

int ki_int_list(const std::vector<int>& v) { return fx_int_list(v); }

// Keys and lists are parallel arrays: the list at a position holds the values for the option key
// at the same position. The name goes with its length, so it needs no terminator.
int ki_attdef(const std::string& name, std::vector<int> owners, std::vector<int> fields) {
  int len = static_cast<int>(name.size()), n = 3, def = 0, err = 0;
  int keys[3] = {PSK_ATTDEF_OPT_CLASS, PSK_ATTDEF_OPT_OWNERS, PSK_ATTDEF_OPT_FIELDS};
  int lists[3] = {ki_int_list({PSK_ATTRIB_CLASS_1}), ki_int_list(owners), ki_int_list(fields)};
  CRATDF(name.data(), &len, &n, keys, lists, &def, &err);
  EXPECT_EQ(err, 0) << name;
  return def;
}

// The strings are handed over as one run of characters with a separate array of lengths. For
// odd_strings the lengths begin 0, 8, 11: the empty string adds no characters, and its length
// alone keeps the later strings in step.
void ki_attribute(int entity, int def, std::vector<int> ints, std::vector<double> reals,
                  const std::vector<std::string>& strings) {
  int ni = static_cast<int>(ints.size()), nr = static_cast<int>(reals.size());
  int ns = static_cast<int>(strings.size()), err = 0;
  std::vector<int> lengths;
  std::string chars;
  for (const std::string& x : strings) {
    lengths.push_back(static_cast<int>(x.size()));
    chars += x;
  }
  CREATT(&entity, &def, &ni, ints.data(), &nr, reals.data(), &ns, lengths.data(), chars.data(),
         &err);
  EXPECT_EQ(err, 0);
}

// The unit cube with odd strings on the body and a system colour on a face.
int ki_cube_with_attributes() {
  fx_body cube = fx_unit_cube();
  EXPECT_EQ(cube.ifail, 0);
  int strings = ki_attdef("TEST/odd \"strings\"", {PSK_CLASS_BODY},
                          {PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_STRING,
                           PSK_FIELD_STRING, PSK_FIELD_STRING});
  ki_attribute(cube.body, strings, {}, {}, odd_strings);
  // 15 is the number of characters in the name below and has to change with it. The definition is
  // looked up and not created, so it must already be there in a new session.
  int colour = 0, err = 0, len = 15;
  ENDFNM("SDL/ZUDO_COLOUR", &len, &colour, &err);
  EXPECT_NE(colour, 0);
  ki_attribute(cube.faces[2], colour, {}, {1.0, 0.5, 0.1}, {});
  return cube.body;
}

// An assembly of the unit cube moved and unmoved, and a sub-assembly with a cylinder.
int ki_assembly() {
  int atype = PSK_ASSEMBLY_TYPE, itype = PSK_INSTANCE_TYPE, root = 0, sub = 0, none = 0;
  int err = 0, i = 0, move = 0;
  CREASS(&atype, &root, &err);
  CREASS(&atype, &sub, &err);
  fx_body cube = fx_unit_cube();
  fx_body cylinder = fx_cylinder(0.05, 0.2);
  // The direction already has length 1 (0.36 + 0.64), so the move is 2.5 along it. The one
  // transform is then used by two instances, the cube's and the sub-assembly's, while tag 0 in
  // none leaves the other two unmoved.
  double dir[3] = {0, 0.6, 0.8}, dist = 2.5;
  CRETRA(dir, &dist, &move, &err);
  EXPECT_EQ(err, 0);
  CREINS(&root, &cube.body, &move, &itype, &i, &err);
  EXPECT_EQ(err, 0);
  CREINS(&root, &cube.body, &none, &itype, &i, &err);
  CREINS(&sub, &cylinder.body, &none, &itype, &i, &err);
  CREINS(&root, &sub, &move, &itype, &i, &err);
  EXPECT_EQ(err, 0);
  return root;
}

// A case keeps a function and not finished tags, because tags belong to the session they were made
// in and the tests restart the session between builds.
struct fixture_case {
  const char* name;
  std::function<std::vector<int>()> build;
};

// Some tests pick an entry by position: 3 for the minimum body, 5 for the odd strings and 8 for
// the sheet with an SP-curve. New cases belong at the end, or those numbers must follow.
const fixture_case fixtures[] = {
    {"solid", [] { return std::vector<int>{cube(0.1)}; }},
    {"sheet", [] { return std::vector<int>{sheet()}; }},
    {"wire", [] { return std::vector<int>{wire()}; }},
    {"minimum", [] { return std::vector<int>{minimum()}; }},
    {"assembly", [] { return std::vector<int>{assembly_of_parts()}; }},
    {"odd strings", [] { return std::vector<int>{cube_with_odd_strings()}; }},
    {"several roots", [] { return std::vector<int>{wire(), cube(1e-3), minimum()}; }},
    {"solid with geometry", [] { return std::vector<int>{cube(10, true)}; }},
    {"sheet with an SP-curve", [] { return std::vector<int>{sheet(true)}; }},
    {"kernel cube with attributes", [] { return std::vector<int>{ki_cube_with_attributes()}; }},
    {"kernel solids",
     [] {
       return std::vector<int>{fx_cylinder(0.05, 0.2).body, fx_cone(0.03, 0.1).body,
                               fx_sphere(0.2).body, fx_torus(1, 0.25).body};
     }},
    {"kernel sheet, wire, minimum",
     [] {
       return std::vector<int>{fx_square_sheet(0.5).body, fx_line_wire({0, 0, 0}, {1, 2, 3}).body,
                               fx_minimum({1e-3, -2, 5}).body};
     }},
    {"kernel assembly", [] { return std::vector<int>{ki_assembly()}; }},
};

std::string write(const std::vector<int>& roots) {
  std::string text;
  EXPECT_EQ(psk_write_bodies(roots.data(), static_cast<int>(roots.size()), &text), 0);
  return text;
}

// A test starts with a new session and ends by stopping it. Helpers that build bodies work on this
// one current session, so tags from before a restart must not be used after it.
struct transmit : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
  void restart() {
    psk_stop_session();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  // The text of a fixture built in a new session.
  std::string text_of(const fixture_case& f) {
    // Restarting first gives the build the same starting tags and identifiers as in other runs.
    // The session is left holding the fixture afterwards; a caller that wants an empty one has to
    // restart again.
    restart();
    return write(f.build());
  }
};

// ---- round trips ----

TEST_F(transmit, write_read_write_is_byte_identical_and_runs_repeat) {
  for (const fixture_case& f : fixtures) {
    SCOPED_TRACE(f.name);
    restart();
    std::vector<int> roots = f.build();
    std::string first = write(roots);
    EXPECT_EQ(write(roots), first);  // two writes of one session
    // This restarts the session, so the tags in roots are stale from here on. Below, only their
    // number is still used.
    EXPECT_EQ(text_of(f), first);     // the same build in another session
    // The read needs a session without the written bodies. In one that still held them the
    // identifiers would be taken, the read would hand out others, and the text written again would
    // differ.
    restart();
    std::vector<int> read;
    ASSERT_EQ(psk_read_bodies(first, &read), 0) << psk_read_bodies_fault();
    ASSERT_EQ(read.size(), roots.size());
    EXPECT_EQ(write(read), first);
    for (int r : read) {
      // Assemblies can be roots too, and the topology check is meant for bodies.
      if (psk_get(r)->cls == PSK_CLASS_BODY) {
        EXPECT_EQ(psk_topology_problems(r), "");
      }
    }
    EXPECT_EQ(psk_read_bodies_fault(), "");
  }
}

// The id maps: the written id of each entity names a line of its class, and reading gives
// back, per id, an entity of that class and identifier.
TEST_F(transmit, id_maps_of_a_write_and_a_read_name_the_same_entities) {
  for (const fixture_case& f : fixtures) {
    SCOPED_TRACE(f.name);
    restart();
    std::vector<int> roots = f.build();
    std::string text;
    std::vector<int> written;
    // The map lists tags by id, with id 1 at position 0. Reading into the same session keeps both
    // the written and the read entities alive, so they can be compared side by side.
    ASSERT_EQ(psk_write_bodies_ids(roots.data(), static_cast<int>(roots.size()), &text, &written), 0);
    EXPECT_EQ(text, write(roots));
    std::vector<int> read, got;
    ASSERT_EQ(psk_read_bodies_ids(text, &read, &got), 0) << psk_read_bodies_fault();
    ASSERT_EQ(got.size(), written.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const psk_entity* a = psk_get(written[i]);
      const psk_entity* b = psk_get(got[i]);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->cls, b->cls) << i + 1;
      // An equal definition already in the session is shared by the read, so for attribute
      // definitions both maps may name the same entity. For other classes the read must have made
      // a new one.
      if (a->cls != PSK_CLASS_ATTDEF) {
        EXPECT_NE(a, b);
      }
    }
    for (size_t i = 0; i < roots.size(); ++i) {
      // Both sides are positions in a map, so this says that a root was written and read back
      // under the same id.
      EXPECT_EQ(std::find(written.begin(), written.end(), roots[i]) - written.begin(),
                std::find(got.begin(), got.end(), read[i]) - got.begin());
    }
  }
}

// Counts of entities per class among the live ones.
std::map<int, int> class_counts() {
  std::map<int, int> n;
  for (int t : psk_live_tags()) ++n[psk_get(t)->cls];
  return n;
}

TEST_F(transmit, read_makes_the_same_entities_with_their_fields_and_identifiers) {
  int body = cube_with_odd_strings();
  std::map<int, int> before = class_counts();
  std::string text = write({body});
  std::vector<int> idents;
  for (int t : psk_body_members(body)) idents.push_back(psk_get(t)->identifier);
  // The member list does not supply the body's own identifier, so it is added by hand, here and
  // for the body read back. Both lists are sorted before they are compared, which leaves the order
  // of members out of the test.
  idents.insert(idents.begin(), psk_get(body)->identifier);
  restart();
  // A new session already has the system's attribute definitions. Counting them before the read
  // lets the difference show the two definitions that came from the text.
  std::map<int, int> empty = class_counts();
  std::vector<int> roots;
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  ASSERT_EQ(roots.size(), 1u);
  std::map<int, int> after = class_counts();
  // Everything of the first session again (the system definitions were there already).
  for (auto [cls, n] : before) EXPECT_EQ(after[cls], n) << cls;
  EXPECT_EQ(after[PSK_CLASS_ATTDEF] - empty[PSK_CLASS_ATTDEF], 2);
  std::vector<int> got;
  got.push_back(psk_get(roots[0])->identifier);
  for (int t : psk_body_members(roots[0])) got.push_back(psk_get(t)->identifier);
  std::sort(got.begin(), got.end());
  std::sort(idents.begin(), idents.end());
  EXPECT_EQ(got, idents);
  // Geometry bit for bit, tolerances, and the odd strings byte for byte.
  std::set<std::vector<double>> corners;
  // The attribute is recognised by its number of strings. The count is checked after the loop,
  // since otherwise a read that lost the attribute would skip these comparisons and pass.
  int attrib_strings = 0;
  for (int t : psk_live_tags()) {
    const psk_entity* e = psk_get(t);
    if (e->cls == PSK_CLASS_VERTEX) {
      double p[3];
      // The coordinates are compared as exact doubles. Had one corner come back off by the last
      // bit, the lookups of 0.0 and 0.1 below would miss it.
      ASSERT_EQ(psk_point_coords(e->geom, p), 0);
      corners.insert({p[0], p[1], p[2]});
    }
    if (e->cls == PSK_CLASS_EDGE) {
      EXPECT_EQ(e->tolerance, 1e-5);
    }
    if (e->cls == PSK_CLASS_ATTRIBUTE && e->strings.size() == odd_strings.size()) {
      EXPECT_EQ(e->strings, odd_strings);
      EXPECT_EQ(e->reals, std::vector<double>{1.0 / 3.0});
      EXPECT_EQ(e->owner, roots[0]);
      ++attrib_strings;
    }
  }
  EXPECT_EQ(attrib_strings, 1);
  EXPECT_EQ(corners.size(), 8u);
  for (double x : {0.0, 0.1})
    for (double y : {0.0, 0.1})
      for (double z : {0.0, 0.1}) EXPECT_TRUE(corners.count({x, y, z})) << x << y << z;
}

TEST_F(transmit, geometry_reads_back_bit_for_bit_and_evaluates_as_built) {
  int body = cube(10, true);
  // Every definition: type, integers, reals (sorted: the two sessions' tag orders differ).
  using definition = std::tuple<int, std::vector<int>, std::vector<double>>;
  // Collects type, integers and reals of entities that carry a geometry definition. References are
  // left out, because they are tags and differ between sessions.
  auto definitions = [] {
    std::vector<definition> v;
    for (int t : psk_live_tags())
      if (const psk_entity* e = psk_get(t); e->g) v.emplace_back(e->type, e->g->ints, e->g->reals);
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<definition> defs = definitions();
  std::string text = write({body});
  restart();
  std::vector<int> roots;
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  int trimmed = 0;
  for (int t : psk_live_tags()) {
    const psk_entity* e = psk_get(t);
    if (e->cls == PSK_CLASS_EDGE) {
      // Each edge's curve runs from its start vertex (parameter 0) to its end vertex.
      double a[3], b[3], p[3], t0 = 0, t1 = 0;
      ASSERT_EQ(psk_point_coords(psk_get(e->link[0])->geom, a), 0);
      ASSERT_EQ(psk_point_coords(psk_get(e->link[1])->geom, b), 0);
      // A line's parameter is a length although its stored direction is not a unit vector. Here
      // the directions have length 10, and parameter 10, not 1, reaches the end vertex.
      double len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                             (b[2] - a[2]) * (b[2] - a[2]));
      ASSERT_EQ(psk_curve_eval(e->geom, 0.0, p, nullptr), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], a[k], 1e-12);
      ASSERT_EQ(psk_curve_eval(e->geom, len, p, nullptr), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], b[k], 1e-12);
      if (psk_get(e->geom)->type == PSK_CURVE_TRIMMED) {
        ++trimmed;
        ASSERT_EQ(psk_curve_interval(e->geom, &t0, &t1), 0);
        EXPECT_EQ(t0, 0.0);
        // An exact comparison holds because polyhedron computed the upper end with the same
        // formula from the same differences.
        EXPECT_EQ(t1, len);
      }
    }
    if (e->cls == PSK_CLASS_FACE) {
      // Outward unit normals of the cube [0, 10]^3, at the face's centre.
      double c[3] = {0, 0, 0}, n[3], uv[2], foot[3], d = 0;
      int verts = 0;
      // Averages the start vertices of the face's four edges. These need not be four different
      // corners: the face y = 0 gives vertices 1, 1, 4 and 4, that is (10,0,0) and (0,0,10) twice.
      // Opposite corners still average to the centre (5,0,5). Changing the face order in cube
      // could upset this.
      for (int f : psk_get(e->kids[0])->kids) {
        const psk_entity* ed = psk_get(psk_get(f)->link[0]);
        double p[3];
        psk_point_coords(psk_get(ed->link[0])->geom, p);
        for (int k = 0; k < 3; ++k) c[k] += p[k] / 4;
        ++verts;
      }
      EXPECT_EQ(verts, 4);
      // The projection turns the centre into surface parameters, which the evaluation below needs
      // to give the normal there. A distance near zero also shows that the plane runs through the
      // face.
      ASSERT_EQ(psk_surface_project(e->geom, c, uv, foot, &d), 0);
      EXPECT_NEAR(d, 0.0, 1e-9);
      ASSERT_EQ(psk_surface_eval(e->geom, uv[0], uv[1], nullptr, nullptr, nullptr, n), 0);
      double out[3];
      // A quarter of 10 is 2.5, so the sums are exact and the test for 5.0 is reliable. A centre
      // of (5,0,5) gives the outward normal (0,-1,0).
      for (int k = 0; k < 3; ++k) out[k] = c[k] == 5.0 ? 0.0 : (c[k] > 5.0 ? 1.0 : -1.0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], out[k], 1e-12);
    }
  }
  EXPECT_EQ(trimmed, 1);
  EXPECT_EQ(definitions(), defs);  // every definition read back bit for bit
}

TEST_F(transmit, assembly_reads_with_its_instances_transforms_and_shared_part) {
  std::string text = write({assembly_of_parts()});
  restart();
  std::vector<int> roots;
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  const psk_entity* top = psk_get(roots[0]);
  ASSERT_EQ(top->cls, PSK_CLASS_ASSEMBLY);
  ASSERT_EQ(top->kids.size(), 3u);
  const psk_entity* i0 = psk_get(top->kids[0]);
  const psk_entity* i1 = psk_get(top->kids[1]);
  EXPECT_EQ(i0->geom, i1->geom);  // one part, two instances
  EXPECT_EQ(psk_get(i0->geom)->type, PSK_BODY_SOLID);
  // The x part of the translation, at position 3 of the matrix. The unmoved second instance must
  // come back with tag 0 and not with an identity transform.
  EXPECT_EQ(psk_get(i0->link[0])->reals[3], 0.5);
  EXPECT_EQ(i1->link[0], 0);
  const psk_entity* sub = psk_get(psk_get(top->kids[2])->geom);
  ASSERT_EQ(sub->cls, PSK_CLASS_ASSEMBLY);
  EXPECT_EQ(psk_get(psk_get(sub->kids[0])->link[0])->reals[11], 1.0 / 7.0);
  EXPECT_EQ(class_counts()[PSK_CLASS_BODY], 2);
}

TEST_F(transmit, identifiers_already_in_the_partition_get_new_ones) {
  int original = cube(0.1);
  std::string text = write({original});
  std::vector<int> a, b;
  // Read into the session that has them: every identifier clashes and is renumbered.
  ASSERT_EQ(psk_read_bodies(text, &a), 0) << psk_read_bodies_fault();
  // The second read has to avoid the identifiers of the original as well as those the first read
  // was given.
  ASSERT_EQ(psk_read_bodies(text, &b), 0) << psk_read_bodies_fault();
  std::set<int> seen;
  for (int t : psk_live_tags()) {
    const psk_entity* e = psk_get(t);
    EXPECT_TRUE(seen.insert(e->identifier).second) << "identifier " << e->identifier;
  }
  // A new entity after them still gets an identifier of its own.
  int list = 0, type = PSK_LIST_INT, err = 0;
  CRLIST(&type, &list, &err);
  EXPECT_FALSE(seen.count(psk_get(list)->identifier));
  // Another partition has none of them: there the text's identifiers are kept.
  psk_state().current_partition = 7;
  std::vector<int> c;
  ASSERT_EQ(psk_read_bodies(text, &c), 0) << psk_read_bodies_fault();
  EXPECT_EQ(psk_get(c[0])->partition, 7);
  EXPECT_EQ(psk_get(c[0])->identifier, psk_get(original)->identifier);
  EXPECT_NE(psk_get(a[0])->identifier, psk_get(original)->identifier);
  for (int t : psk_body_members(c[0])) EXPECT_EQ(psk_get(t)->partition, 7);

  // Bodies of two partitions, the same identifiers in each, written together: the text
  // gives the repeats new identifiers, reads back as two bodies and writes again the same.
  std::string both;
  // The two bodies live in different partitions and so share identifiers legally. A single text
  // has no partitions to keep them apart.
  const int pair[2] = {original, c[0]};
  ASSERT_EQ(psk_write_bodies(pair, 2, &both), 0);
  restart();
  std::vector<int> back;
  ASSERT_EQ(psk_read_bodies(both, &back), 0) << psk_read_bodies_fault();
  ASSERT_EQ(back.size(), 2u);
  std::set<int> unique;
  for (int r : back)
    for (int t : psk_body_members(r)) EXPECT_TRUE(unique.insert(psk_get(t)->identifier).second);
  EXPECT_EQ(psk_body_members(back[0]).size(), psk_body_members(back[1]).size());
  // The repeats were already renumbered in the first write, so reading into an empty session finds
  // no clash and the second write has nothing left to change.
  EXPECT_EQ(write(back), both);
}

TEST_F(transmit, definitions_of_the_same_name_are_shared_or_refused) {
  std::string text = write({cube_with_odd_strings()});
  restart();
  // The same definition already in the session is used; a different one refuses the text.
  int same = attdef("TEST/label", {PSK_CLASS_FACE}, {PSK_FIELD_INT, PSK_FIELD_INT});
  std::vector<int> roots;
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  int defs = 0;
  for (int t : psk_live_tags())
    if (psk_get(t)->cls == PSK_CLASS_ATTRIBUTE && psk_get(t)->link[0] == same) ++defs;
  EXPECT_EQ(defs, 1);
  restart();
  // The name and fields are as in the text, but edges are allowed as owners too, which is enough
  // to make it a different definition.
  attdef("TEST/label", {PSK_CLASS_FACE, PSK_CLASS_EDGE}, {PSK_FIELD_INT, PSK_FIELD_INT});
  std::string dump = psk_dump();
  EXPECT_EQ(psk_read_bodies(text, &roots), PSK_ERR_BAD_TRANSMIT);
  EXPECT_EQ(psk_dump(), dump);
  // The vector still held the root of the successful read above, so the refused read must have
  // emptied it.
  EXPECT_TRUE(roots.empty());
}

// What a read looks up in the session (the identifiers of its partition, the definitions by
// name) follows deletion, copies, renaming and roll back, read after read.
TEST_F(transmit, identifiers_and_definitions_a_read_meets_follow_the_session) {
  int err = 0;
  const int original = cube_with_odd_strings();
  const std::string text = write({original});
  const int ident = psk_get(original)->identifier;
  // The identifier the text's body gets when read now.
  auto read_body_ident = [&](const std::string& t) {
    std::vector<int> roots;
    EXPECT_EQ(psk_read_bodies(t, &roots), 0) << psk_read_bodies_fault();
    return roots.size() == 1 ? psk_get(roots[0])->identifier : -1;
  };
  std::vector<int> first;
  ASSERT_EQ(psk_read_bodies(text, &first), 0) << psk_read_bodies_fault();
  EXPECT_NE(psk_get(first[0])->identifier, ident);
  // A copy made after the reads has identifiers of its own: its text clashes until it goes.
  int copy = 0;
  COPYEN(&original, &copy, &err);
  ASSERT_EQ(err, 0);
  const std::string copy_text = write({copy});
  const int copy_ident = psk_get(copy)->identifier;
  EXPECT_NE(read_body_ident(copy_text), copy_ident);
  ASSERT_EQ(psk_delete_entity(copy), 0);
  EXPECT_EQ(read_body_ident(copy_text), copy_ident);
  // Deleted under a mark, the original's identifier is free; rolled back, taken again.
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  // While the original is gone, the read below takes its identifier for a new body. Rolling back
  // removes that body and restores the original, so the last read must find the identifier taken
  // again.
  ASSERT_EQ(psk_delete_entity(original), 0);
  EXPECT_EQ(read_body_ident(text), ident);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(psk_get(original), nullptr);
  EXPECT_NE(read_body_ident(text), ident);

  // A different definition of a name in the text refuses it while it has that name.
  restart();
  const int other = attdef("TEST/label", {PSK_CLASS_FACE, PSK_CLASS_EDGE}, {PSK_FIELD_INT, PSK_FIELD_INT});
  std::vector<int> roots;
  EXPECT_EQ(psk_read_bodies(text, &roots), PSK_ERR_BAD_TRANSMIT);
  // The delete and the successful read both happen after the mark. Rolling back brings the
  // differing definition back and removes what was read, so the next read is refused once more.
  ROLSMK(&err);
  ASSERT_EQ(psk_delete_entity(other), 0);
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_read_bodies(text, &roots), PSK_ERR_BAD_TRANSMIT);
  psk_modify(other)->strings = {"TEST/other label"};
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  // Renamed back, the first of that name in the session answers: the original one.
  const int read_def = psk_get(psk_get(first_face(roots[0]))->attribs[0])->link[0];
  // Two definitions now carry the name: this one and the later one from the read. The older
  // answers and differs from the text, hence the refusal. Renaming it away again leaves the later
  // one to answer, and the following read must reuse it.
  psk_modify(other)->strings = {"TEST/label"};
  EXPECT_EQ(psk_read_bodies(text, &roots), PSK_ERR_BAD_TRANSMIT);
  psk_modify(other)->strings = {"TEST/other label"};
  ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
  EXPECT_EQ(psk_get(psk_get(first_face(roots[0]))->attribs[0])->link[0], read_def);
}

TEST_F(transmit, read_under_a_roll_mark_is_undone_by_rolling_back) {
  std::string text = write({assembly_of_parts()});
  restart();
  std::string dump = psk_dump();
  int err = 0;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  std::vector<int> roots;
  // A text refused only once its entities are made (a loop that does not chain) takes them
  // away again; then a good read, undone by rolling back.
  std::string unchained = text;
  size_t at = unchained.find(" sense 0 link");
  ASSERT_NE(at, std::string::npos);
  // Removes the eight characters of " sense 0". A key left out means its default, which for sense
  // is 1, so the fin turns round and its loop no longer joins up. The line itself stays well
  // formed, which is why the fault appears as late as the topology check.
  unchained.erase(at, 8);
  EXPECT_EQ(psk_read_bodies(unchained, &roots), PSK_ERR_BAD_TRANSMIT);
  EXPECT_NE(psk_read_bodies_fault().find("loop does not chain"), std::string::npos);
  EXPECT_EQ(psk_dump(), dump);
  ASSERT_EQ(psk_read_bodies(text, &roots), 0);
  ROLBLM(&err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), dump);
}

// ---- writing refusals ----

TEST_F(transmit, write_refuses_what_it_cannot_write) {
  // A refused write must leave the caller's string alone. The text is compared once after the
  // whole row of refusals, before the first write that succeeds.
  std::string text = "unchanged";
  int body = cube(0.1);
  int face = first_face(body);
  int list = 0, type = PSK_LIST_INT, err = 0;
  CRLIST(&type, &list, &err);
  EXPECT_EQ(psk_write_bodies(&face, 1, &text), PSK_ERR_WRONG_CLASS);
  int stale = list;
  DELENT(&stale, &err);
  EXPECT_EQ(psk_write_bodies(&stale, 1, &text), PSK_ERR_BAD_TAG);
  // The same body given twice is refused as a bad list, although it can be written on its own.
  int twice[2] = {body, body};
  EXPECT_EQ(psk_write_bodies(twice, 2, &text), PSK_ERR_BAD_LIST_INDEX);
  EXPECT_EQ(psk_write_bodies(&body, -1, &text), PSK_ERR_BAD_LIST_INDEX);
  // A reference to a deleted entity, a value the text cannot hold.
  int geom = psk_get(face)->geom;
  psk_modify(face)->geom = stale;
  EXPECT_EQ(psk_write_bodies(&body, 1, &text), PSK_ERR_TRANSMIT_NOT_VALID);
  psk_modify(face)->geom = geom;
  psk_modify(face)->tolerance = std::nan("");
  EXPECT_EQ(psk_write_bodies(&body, 1, &text), PSK_ERR_TRANSMIT_NOT_VALID);
  psk_modify(face)->tolerance = 0;
  EXPECT_EQ(text, "unchanged");
  // No roots is a valid request, and the null pointer is accepted with it. The result is the
  // shortest text: the version line and END.
  EXPECT_EQ(psk_write_bodies(nullptr, 0, &text), 0);
  EXPECT_EQ(text, "PSK 1\nEND\n");
  psk_stop_session();
  EXPECT_EQ(psk_write_bodies(&body, 1, &text), PSK_ERR_NOT_STARTED);
  std::vector<int> roots;
  EXPECT_EQ(psk_read_bodies("PSK 1\nEND\n", &roots), PSK_ERR_NOT_STARTED);
  // Starts a session again so that TearDown finds one to stop.
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
}

// ---- malformed texts ----

// Replaces the first occurrence of `from` (which must be there) after `after`.
std::string replaced(const std::string& text, const std::string& from, const std::string& to,
                     const std::string& after = "") {
  size_t start = after.empty() ? 0 : text.find(after);
  EXPECT_NE(start, std::string::npos) << after;
  size_t at = text.find(from, start == std::string::npos ? 0 : start);
  EXPECT_NE(at, std::string::npos) << from;
  // A missing pattern is reported above and the text comes back unchanged. The malformed-text test
  // then stops at its check that a case differs from the good text.
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// The line of `text` that starts with `head`.
std::string line_of(const std::string& text, const std::string& head) {
  size_t at = text.find("\n" + head);
  EXPECT_NE(at, std::string::npos) << head;
  if (at == std::string::npos) return "";
  size_t end = text.find('\n', at + 1);
  // The length end - at takes in the line end: with the break before the line at 10 and the one
  // after it at 20, characters 11 to 20 are returned. A line can thus be cut out or put in front
  // of another without leaving a blank line.
  return text.substr(at + 1, end - at);
}

TEST_F(transmit, every_malformed_text_answers_922_and_adds_nothing) {
  const std::string good = text_of(fixtures[5]);  // the cube with odd strings
  const std::string attrib_line = line_of(good, "A ");
  // Building this text restarts the session, so the cases below run against a session that holds
  // this sheet and not the cube.
  const std::string curves = text_of(fixtures[8]);  // the sheet with trimmed and SP-curves
  struct corruption {
    const char* what;
    std::string text;
    const char* fault = "";  // a part of the fault's text, where the case aims at one check
  } cases[] = {
      {"empty", ""},
      {"a file header left in front",
       "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************\n" +
           good},
      {"a text of another form", "BODY 1\nEND\n"},
      {"another version", replaced(good, "PSK 1", "PSK 2")},
      {"no END", replaced(good, "END\n", "")},
      {"END without its line end", replaced(good, "END\n", "END")},
      {"bytes after END", good + "E"},
      {"a second END", good + "END\n"},
      {"carriage returns", replaced(good, "\nROOT 1\n", "\r\nROOT 1\r\n")},
      {"two blanks", replaced(good, "ROOT 1", "ROOT  1")},
      {"trailing blank", replaced(good, "ROOT 1\n", "ROOT 1 \n")},
      {"unknown line", replaced(good, "ROOT 1\n", "ROOT 1\nX 1\n")},
      {"root out of range", replaced(good, "ROOT 1", "ROOT 999")},
      {"root is a face", replaced(good, "ROOT 1", "ROOT 5"), "not a body or assembly"},
      {"root twice", replaced(good, "ROOT 1\n", "ROOT 1\nROOT 1\n")},
      {"no root: nothing reached", replaced(good, "ROOT 1\n", ""), "not reached"},
      {"sections out of order",
       replaced(replaced(good, attrib_line, ""), "E 1 5006", attrib_line + "E 1 5006")},
      {"ids out of order", replaced(good, "E 2 ", "E 9999 ")},
      {"an id twice", replaced(good, "E 3 ", "E 2 ")},
      {"id zero", replaced(good, "E 2 ", "E 0 ")},
      {"unknown class", replaced(good, "E 2 5009", "E 2 5999")},
      {"class of another kind", replaced(good, "E 2 5009", "E 2 2001")},
      {"child of the wrong class", replaced(good, "E 2 5009", "E 2 5005")},
      {"reference past the last id", replaced(good, "kids 1 4", "kids 1 99999")},
      {"null child", replaced(good, "kids 1 4", "kids 1 0")},
      {"more items than counted", replaced(good, "kids 1 4", "kids 1 4 5")},
      {"fewer items than counted", replaced(good, "kids 1 4", "kids 2 4")},
      {"count past the text", replaced(good, "kids 1 4", "kids 2147483647 4")},
      {"negative count", replaced(good, "kids 1 4", "kids -1 4")},
      {"key out of order", replaced(good, "ident 7 body 1", "body 1 ident 7")},
      {"unknown key", replaced(good, " body 1 owner 1", " body 1 colour 1")},
      {"key at its default", replaced(good, " body 1 owner 1", " body 1 owner 1 sense 1")},
      {"key twice", replaced(good, " body 1 owner 1", " body 1 body 1 owner 1")},
      {"no identifier", replaced(good, "ident 7 ", "")},
      {"identifier twice", replaced(good, "ident 8 ", "ident 7 "), "identifier used twice"},
      {"integer with a sign", replaced(good, "ident 7 ", "ident +7 ")},
      {"integer with a leading zero", replaced(good, "ident 7 ", "ident 07 ")},
      {"integer too large", replaced(good, "ident 7 ", "ident 99999999999 ")},
      {"real not in shortest form", replaced(good, "tol 1e-05", "tol 1.0e-05")},
      {"real not a number", replaced(good, "tol 1e-05", "tol nan")},
      {"real infinite", replaced(good, "tol 1e-05", "tol inf")},
      {"real out of range", replaced(good, "tol 1e-05", "tol 1e999")},
      {"negative tolerance", replaced(good, "tol 1e-05", "tol -1e-05"), "negative tolerance"},
      {"bad sense", replaced(good, "sense 0", "sense 2"), "bad sense"},
      {"bad body type", replaced(good, "type 5601", "type 5605"), "bad type"},
      {"string length too short",
       replaced(good, "8\"say \\\"hi\\\"\"", "7\"say \\\"hi\\\"\""), "malformed"},
      {"string length too long", replaced(good, "8\"say \\\"hi\\\"\"", "9\"say \\\"hi\\\"\"")},
      {"string length with a leading zero", replaced(good, "0\"\"", "00\"\"")},
      {"unknown escape", replaced(good, "\\\"hi", "\\qhi")},
      {"escape of a plain byte", replaced(good, "say", "\\x73ay")},
      {"upper-case hex escape", replaced(good, "\\xff", "\\xFF")},
      {"quote written as a hex escape", replaced(good, "\\\"hi", "\\x22hi")},
      {"raw byte outside ASCII", replaced(good, "\\xff", "\xff")},
      {"raw line end in a string", replaced(good, "\\x0a", "\n")},
      {"string not closed", replaced(good, "0\"\"", "0\"")},
      {"point with two coordinates",
       replaced(good, "reals 3 0.1 0 0 refs", "reals 2 0.1 0 refs"), "definition refused"},
      {"geometry type unknown", replaced(good, "G 19 2001", "G 19 2002")},
      {"geometry built on a vertex", replaced(good, "refs 0", "refs 1 18"), "non-geometry"},
      {"fin of another edge", replaced(good, "link 8 0", "link 12 0")},
      {"loop that does not chain", replaced(good, " sense 0 link 8 0", " link 8 0"),
       "topology: loop does not chain"},
      {"child not naming its owner",
       replaced(good, "owner 6 link 8 0", "owner 10 link 8 0"), "does not name its parent"},
      {"attribute value count",
       replaced(good, attrib_line, replaced(attrib_line, "ints 2 0 2147483647", "ints 1 0")),
       "match the definition's fields"},
      {"attribute missing from its owner", replaced(good, " attribs 1 69", ""), "not reached"},
      {"attribute owner class not allowed",
       replaced(good, "owners 2 5006 5004", "owners 1 5004"), "owner class not allowed"},
      {"definition without owners", replaced(good, "owners 2 5006 5004", "owners 0")},
      {"definition of an unknown field",
       replaced(good, "fields 2 5901 5901", "fields 2 5901 5904")},
      {"trimmed curve with its ends swapped",
       replaced(curves, "reals 2 0 0.1 refs 1 11", "reals 2 0.1 0 refs 1 11"),
       "definition refused"},
      {"geometry built on itself", replaced(curves, "refs 0", "refs 1 10", "G 11 "),
       "built on itself"},
      {"SP-curve without its surface", replaced(curves, "refs 1 8", "refs 0"), "walk order"},
      {"definition name empty", replaced(good, "10\"TEST/label\"", "0\"\""),
       "bad attribute definition"},
  };
  std::string dump = psk_dump();
  // The counter is compared in addition to the dump: a refused read must not use up identifiers,
  // or the numbering of later entities would depend on earlier failures.
  int counter = psk_state().identifier_counter[psk_state().current_partition];
  for (const corruption& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the table itself. A replacement that changed nothing would otherwise test the good
    // text under the name of a fault.
    ASSERT_NE(c.text, good);
    ASSERT_NE(c.text, curves);
    // Starts with a made-up entry, so that the check for an empty vector proves the read cleared
    // it.
    std::vector<int> roots = {123};
    EXPECT_EQ(psk_read_bodies(c.text, &roots), PSK_ERR_BAD_TRANSMIT);
    EXPECT_TRUE(roots.empty());
    EXPECT_NE(psk_read_bodies_fault(), "");
    EXPECT_NE(psk_read_bodies_fault().find(c.fault), std::string::npos) << psk_read_bodies_fault();
    EXPECT_EQ(psk_dump(), dump);
    EXPECT_EQ(psk_state().identifier_counter[psk_state().current_partition], counter);
  }
  // The good text itself reads (the cases above are faults of their own, not of the text).
  std::vector<int> roots;
  EXPECT_EQ(psk_read_bodies(good, &roots), 0) << psk_read_bodies_fault();
}

TEST_F(transmit, a_fault_names_its_line_and_column) {
  std::string good = text_of(fixtures[3]);
  std::vector<int> roots;
  EXPECT_EQ(psk_read_bodies(replaced(good, "ROOT 1", "ROOT x"), &roots), PSK_ERR_BAD_TRANSMIT);
  // Lines and columns count from 1. ROOT is on the second line, after the version line, and the x
  // follows four letters and a blank, which makes it column 6.
  EXPECT_EQ(psk_read_bodies_fault(), "malformed at line 2 column 6");
  // This text is well formed and id 4 exists, so the fault is found by a check on the entity and
  // names its id in place of a line and column.
  EXPECT_EQ(psk_read_bodies(replaced(good, "ROOT 1", "ROOT 4"), &roots), PSK_ERR_BAD_TRANSMIT);
  EXPECT_EQ(psk_read_bodies_fault(), "entity 4: root is not a body or assembly");
}

TEST_F(transmit, every_prefix_of_a_valid_text_answers_922_and_adds_nothing) {
  for (const fixture_case& f : fixtures) {
    SCOPED_TRACE(f.name);
    std::string text = text_of(f);
    restart();
    std::string dump = psk_dump();
    // The prefixes run from the empty text to the one lacking just the final line end, which must
    // be refused too. The work grows with the square of the text's length, so large fixtures are
    // costly here.
    for (size_t n = 0; n < text.size(); ++n) {
      std::vector<int> roots;
      ASSERT_EQ(psk_read_bodies(text.substr(0, n), &roots), PSK_ERR_BAD_TRANSMIT) << n;
      ASSERT_TRUE(roots.empty());
    }
    // One comparison after the loop is enough, because an entity left behind by a prefix would
    // still be in the session.
    EXPECT_EQ(psk_dump(), dump);
  }
}

}  // namespace
