/*
 * Turns a B-rep solid held as records in a GCO block into a Parasolid body by one CRTOBY call on
 * lists of classes, identifiers and children. The records are checked first, because the numbering
 * and the steps after it index arrays by record ids and follow record pointers without further
 * tests. Both entry points share one path: check, number, make the lists, call CRTOBY, read the
 * tags back. For an open solid the scratch block is changed beforehand: closed chains of boundary
 * edges get extra faces, which are pierced after the call and whose tags are then dropped. The
 * output arguments are filled only at the very end, so a return of -1 leaves them empty.
 */
#include "parasolid/bridge/topology_ps.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "brep/check/sewing_prep.h"
#include "brep/prep/brep_dump.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/surface_dump.h"
#include "gco/records/vertex.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// The record of a slot that holds an entity of `type`, else null (an id outside the block,
// an empty slot, a header of another type, a record whose type code disagrees).
template <class T>
T* record_of(gco_block* block, long long id, int type, int rec_type) {
  // The id is compared as a long long before it is narrowed, so a large value cannot wrap round to
  // a valid slot. Id 0 passes and an id equal to block->count does not. One null result stands for
  // all the mismatches, so code that runs before check_solid_records has to test for it.
  if (id < 0 || id >= block->count) return nullptr;
  gco_slot* s = gco_slot_at(block, static_cast<int>(id));
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  T* r = static_cast<T*>(s->record);
  return r->rec_type == rec_type ? r : nullptr;
}

// A header of either GCO_BSOLID or GCO_OSOLID qualifies, but the record behind it must carry type
// GCO_BSOLID in both cases, which is what lets the two kinds share the code below.
gco::bsolid* solid_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record) return nullptr;
  if (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) return nullptr;
  gco::bsolid* r = static_cast<gco::bsolid*>(s->record);
  return r->rec_type == GCO_BSOLID ? r : nullptr;
}

gco::face* face_record(gco_block* b, long long id) {
  return record_of<gco::face>(b, id, GCO_FACE, GCO_FACE);
}
gco::edge* edge_record(gco_block* b, long long id) {
  return record_of<gco::edge>(b, id, GCO_EDGE, GCO_EDGE);
}
gco::vertex* vertex_record(gco_block* b, long long id) {
  return record_of<gco::vertex>(b, id, GCO_VERTEX, GCO_VERTEX);
}

// Checks that the solid's records add up before anything indexes by them: its face list,
// each face's loops and uses, each used edge's vertices and each lone vertex. 0, or -1
// after a message naming what is wrong.
int check_solid_records(gco_block* block, int solid_id) {
  gco::bsolid* s = solid_record(block, solid_id);
  if (!s) {
    progress_error("Error - slot %d holds no B-rep solid\n", solid_id);
    return -1;
  }
  const int nf = bsolid_face_count(s);
  if (nf < 0) {
    progress_error("Error - B-rep solid %d: its shell face counts do not add up\n", solid_id);
    return -1;
  }
  // One flag per slot, indexed by face id; face_record has already bounded the id when the flag is
  // read. A face listed twice would be numbered twice, giving two kernel faces for one record.
  std::vector<char> listed(static_cast<size_t>(block->count), 0);
  for (int i = 0; i < nf; ++i) {
    const int fid = s->faceid[i];
    gco::face* f = face_record(block, fid);
    if (!f) {
      progress_error("Error - B-rep solid %d: face %d is not a face of the block\n", solid_id, fid);
      return -1;
    }
    if (listed[static_cast<size_t>(fid)]) {
      progress_error("Error - B-rep solid %d lists face %d twice\n", solid_id, fid);
      return -1;
    }
    listed[static_cast<size_t>(fid)] = 1;
    const int nuses = face_edge_use_count(f);
    if (nuses < 0 || (nuses > 0 && (!f->edgeptr || !f->direction))) {
      progress_error("Error - face %d: its loop edge-use counts do not add up\n", fid);
      return -1;
    }
    // The uses of a face lie loop after loop in one flat array, so k runs on from loop to loop
    // while u restarts. With nedges {4, 1} the first loop owns entries 0 to 3 and the second entry
    // 4.
    int k = 0;
    for (int l = 0; l < f->ndom; ++l) {
      const int n = f->nedges[l];
      for (int u = 0; u < n; ++u, ++k) {
        // Widened so that negating the value for a lone vertex cannot overflow. A positive entry
        // is an edge id; a negative one names a vertex only when it is the sole entry of its loop.
        // Zero, and negative entries in longer loops, pass this check and are left out by
        // number_solid.
        const long long e = f->edgeptr[k];
        if (e > 0) {
          gco::edge* er = edge_record(block, e);
          if (!er) {
            progress_error("Error - face %d: edge use %lld is not an edge of the block\n", fid, e);
            return -1;
          }
          for (int j = 0; j < 2; ++j)
            if (!vertex_record(block, er->vertid[j])) {
              progress_error("Error - edge %lld: vertex %d is not a vertex of the block\n", e,
                             er->vertid[j]);
              return -1;
            }
        } else if (e < 0 && n == 1 && !vertex_record(block, -e)) {
          progress_error("Error - face %d: lone vertex %lld is not a vertex of the block\n", fid,
                         -e);
          return -1;
        }
      }
    }
  }
  return 0;
}

// Identifiers, classes and child lists of a checked solid, position i for identifier i + 1.
struct topology_lists {
  // classes, kids and has_list run in parallel, one element per entity. Children are stored as
  // identifiers, not positions, and an edge used against its own direction is stored negated,
  // which works because identifiers start at 1.
  std::vector<int> classes;
  std::vector<std::vector<int>> kids;
  std::vector<char> has_list;        // the entity is given a child list
  std::vector<int> face_ids;         // face gco id per face, in identifier order
  std::vector<int> face_first_loop;  // first loop position per face (and one past the end)
  std::vector<int> edge_ids, vertex_ids;
  int shells = 0, faces = 0, loops = 0, uses = 0;
  // The order is body, shells, faces, loops, edges, vertices. A cube with 1 shell, 6 faces, 6
  // loops, 12 edges and 8 vertices has its first face at position 2, first loop at 8, first edge
  // at 14 and first vertex at 26, 34 entities in all.
  int first_face = 0, first_loop = 0, first_edge = 0, first_vertex = 0;  // positions
  // The last edge sits at position first_vertex - 1 and identifiers are one higher than positions,
  // so the two numbers coincide: 26 for the cube.
  int last_edge_id() const { return first_vertex; }  // identifier of the last edge
};

// Numbers a checked solid. 0, or -1 when a loop ends with no child (after the message when
// `report_empty_loop`).
int number_solid(gco_block* block, int solid_id, bool report_empty_loop, topology_lists* t) {
  // Needs a solid that passed check_solid_records. It works in two stages, because the identifier
  // of a loop, edge or vertex depends on how many entities come before it: the first stage walks
  // the faces, collects the loops and numbers edges and vertices as they are met, and the second,
  // with the counts known, writes the child lists.
  gco::bsolid* s = solid_record(block, solid_id);
  const int nf = bsolid_face_count(s);
  t->shells = s->nshells;
  t->faces = nf;
  t->face_ids.assign(s->faceid, s->faceid + nf);

  // Loops in source terms: a lone vertex, or signed edge gco ids in child order.
  struct loop_kids {
    int lone_vertex = 0;
    std::vector<long long> signed_edges;
  };
  std::vector<loop_kids> loops;
  std::vector<int> edge_order, lone_order;
  std::vector<int> edge_number(static_cast<size_t>(block->count), 0);    // 1-based, 0 unmet
  std::vector<int> vertex_number(static_cast<size_t>(block->count), 0);  // 1-based, 0 unmet
  t->face_first_loop.clear();
  for (int fi = 0; fi < nf; ++fi) {
    gco::face* f = face_record(block, t->face_ids[static_cast<size_t>(fi)]);
    t->face_first_loop.push_back(static_cast<int>(loops.size()));
    // Direction 0 counts as reversed, as it does where the surfaces are attached.
    const int dirn = f->dirn <= 0 ? -1 : 1;
    int k = 0;
    for (int l = 0; l < f->ndom; ++l) {
      const int n = f->nedges[l];
      t->uses += n;
      loop_kids lk;
      // A lone vertex gets its number here, ahead of the ends of the edges. The number is its
      // 1-based place in lone_order, and since vertex_ids later starts as a copy of that list, the
      // number stays valid there.
      if (n == 1 && f->edgeptr[k] < 0) {
        lk.lone_vertex = -f->edgeptr[k];
        if (!vertex_number[static_cast<size_t>(lk.lone_vertex)]) {
          lone_order.push_back(lk.lone_vertex);
          vertex_number[static_cast<size_t>(lk.lone_vertex)] = static_cast<int>(lone_order.size());
        }
      } else {
        for (int u = 0; u < n; ++u) {
          // A reversed face is walked backwards and every sign is flipped as well, so the loop
          // still runs end to start. With dirn -1, the uses edge 5 direction 1 and edge 7
          // direction -1 become the children 7, -5. Doing only one of the two would break the
          // match of end and start vertices along the loop.
          const int at = dirn < 0 ? k + n - 1 - u : k + u;
          const int e = f->edgeptr[at];
          if (e <= 0) continue;
          const int dir = f->direction[at] <= 0 ? -1 : 1;
          lk.signed_edges.push_back(static_cast<long long>(e) * dirn * dir);
          // An edge is numbered at its first use only; the second face that uses it finds the
          // number and refers to the same kernel edge.
          if (!edge_number[static_cast<size_t>(e)]) {
            edge_order.push_back(e);
            edge_number[static_cast<size_t>(e)] = static_cast<int>(edge_order.size());
          }
        }
      }
      // Reached by a loop without uses and by one in which no entry was a positive edge id.
      if (!lk.lone_vertex && lk.signed_edges.empty()) {
        if (report_empty_loop)
          progress_error("Face %d heid %d has no edges !\n", t->face_ids[static_cast<size_t>(fi)],
                         block->slots[t->face_ids[static_cast<size_t>(fi)]].id);
        return -1;
      }
      loops.push_back(std::move(lk));
      k += n;
    }
  }
  t->face_first_loop.push_back(static_cast<int>(loops.size()));
  t->loops = static_cast<int>(loops.size());
  t->vertex_ids = lone_order;
  // The ends of the edges follow the lone vertices in edge order. A vertex that already has a
  // number, whether from a lone loop or from an earlier edge, is skipped, so it appears once in
  // vertex_ids.
  for (int e : edge_order) {
    gco::edge* er = edge_record(block, e);
    for (int j = 0; j < 2; ++j) {
      const int v = er->vertid[j];
      if (vertex_number[static_cast<size_t>(v)]) continue;
      t->vertex_ids.push_back(v);
      vertex_number[static_cast<size_t>(v)] = static_cast<int>(t->vertex_ids.size());
    }
  }
  t->edge_ids = edge_order;

  // Each start is the previous one plus the count of the previous kind. The child lists below, the
  // tags read back and the fault report rely on this layout, so a change of order has to be made
  // in all of them.
  t->first_face = 1 + t->shells;
  t->first_loop = t->first_face + t->faces;
  t->first_edge = t->first_loop + t->loops;
  t->first_vertex = t->first_edge + static_cast<int>(edge_order.size());
  const size_t total = static_cast<size_t>(t->first_vertex) + t->vertex_ids.size();
  t->classes.assign(total, 0);
  t->kids.assign(total, {});
  t->has_list.assign(total, 0);

  t->classes[0] = PSK_CLASS_BODY;
  t->has_list[0] = 1;
  int face_pos = t->first_face;
  for (int sh = 0; sh < t->shells; ++sh) {
    const size_t p = static_cast<size_t>(1 + sh);
    t->classes[p] = PSK_CLASS_SHELL;
    t->has_list[p] = 1;
    t->kids[0].push_back(static_cast<int>(p) + 1);
    // face_pos begins at the position of the first face, so incrementing before use yields the
    // identifier of that face. The count runs on across shells, which relies on faceid listing the
    // faces shell by shell.
    for (int i = 0; i < s->nfaces[sh]; ++i) t->kids[p].push_back(++face_pos);
  }
  for (int fi = 0; fi < nf; ++fi) {
    const size_t p = static_cast<size_t>(t->first_face + fi);
    t->classes[p] = PSK_CLASS_FACE;
    const int l0 = t->face_first_loop[static_cast<size_t>(fi)];
    const int l1 = t->face_first_loop[static_cast<size_t>(fi) + 1];
    for (int l = l0; l < l1; ++l) t->kids[p].push_back(t->first_loop + l + 1);
    // A face without loops gets no list; run_crtoby notices this by its count of lists and gives
    // up.
    t->has_list[p] = l1 > l0;
  }
  for (int l = 0; l < t->loops; ++l) {
    const size_t p = static_cast<size_t>(t->first_loop + l);
    const loop_kids& lk = loops[static_cast<size_t>(l)];
    t->classes[p] = PSK_CLASS_LOOP;
    t->has_list[p] = 1;
    if (lk.lone_vertex) {
      t->kids[p].push_back(t->first_vertex + vertex_number[static_cast<size_t>(lk.lone_vertex)]);
      continue;
    }
    for (long long se : lk.signed_edges) {
      const long long m = se < 0 ? -se : se;
      // edge_number is 1-based and first_edge a position, so their sum is already an identifier:
      // the cube's third edge is 14 + 3 = 17, at position 16. The vertex identifiers are formed in
      // the same way.
      const int ident = t->first_edge + edge_number[static_cast<size_t>(m)];
      t->kids[p].push_back(se < 0 ? -ident : ident);
    }
  }
  for (size_t ei = 0; ei < edge_order.size(); ++ei) {
    const size_t p = static_cast<size_t>(t->first_edge) + ei;
    gco::edge* er = edge_record(block, edge_order[ei]);
    t->classes[p] = PSK_CLASS_EDGE;
    t->has_list[p] = 1;
    const int v0 = t->first_vertex + vertex_number[static_cast<size_t>(er->vertid[0])];
    const int v1 = t->first_vertex + vertex_number[static_cast<size_t>(er->vertid[1])];
    t->kids[p].push_back(v0);
    // A closed edge has the same vertex at both ends and lists it once, since a repeated child is
    // a fault to CRTOBY (15105).
    if (v1 != v0) t->kids[p].push_back(v1);
  }
  for (size_t vi = 0; vi < t->vertex_ids.size(); ++vi)
    t->classes[static_cast<size_t>(t->first_vertex) + vi] = PSK_CLASS_VERTEX;
  return 0;
}

// One child list line of the diagnostics: the heading, the values ten to a line, the
// identifier whose children they are.
void print_child_list(const std::string& heading, const std::vector<int>& values, int ident) {
  std::string line = heading;
  char buf[32];
  for (size_t i = 0; i < values.size(); ++i) {
    if (i && i % 10 == 0) {
      progress_info("%s\n", line.c_str());
      line.clear();
    }
    std::snprintf(buf, sizeof buf, " %d", values[i]);
    line += buf;
  }
  progress_info("%s for children of %d\n", line.c_str(), ident);
}

void print_topology_diagnostics(const topology_lists& t) {
  // The figure printed as edges counts edge uses, so an edge shared by two faces counts twice. The
  // cube's 24 uses give a total of 5 x 24 + 1 + 6 + 6 + 1 = 134.
  progress_info("Initial topology count total %d, faces %d loops %d edges %d\n",
                5 * t.uses + t.shells + t.loops + t.faces + 1, t.faces, t.loops, t.uses);
  char head[64];
  for (size_t p = 0; p < t.classes.size(); ++p) {
    if (!t.has_list[p]) continue;
    // Subtracting the first position of a kind from an identifier gives a 1-based number within
    // that kind, so the cube's identifier 10 is printed as loop 2.
    const int ident = static_cast<int>(p) + 1;
    const std::vector<int>& k = t.kids[p];
    switch (t.classes[p]) {
      case PSK_CLASS_BODY: print_child_list("body 1   shells", k, ident); break;
      case PSK_CLASS_SHELL:
        std::snprintf(head, sizeof head, "shell [%d] faces - ", ident - 1);
        print_child_list(head, k, ident);
        break;
      case PSK_CLASS_FACE:
        std::snprintf(head, sizeof head, "face [%3d] loops - ", ident - t.first_face);
        print_child_list(head, k, ident);
        break;
      case PSK_CLASS_LOOP:
        std::snprintf(head, sizeof head, "loop [%3d] edges -  ", ident - t.first_loop);
        print_child_list(head, k, ident);
        break;
      case PSK_CLASS_EDGE:
        if (k.size() > 1)
          progress_info("edge [%3d] vertices -   %d %d for children of %d\n", ident - t.first_edge,
                        k[0], k[1], ident);
        else
          progress_info("edge [%3d] vertices -   %d for children of %d\n", ident - t.first_edge,
                        k[0], ident);
        break;
      default: break;
    }
  }
}

// Kernel lists made for one CRTOBY call.
struct kernel_lists {
  std::vector<int> child_lists;  // per entity, 0 for none
  int classes = 0, ids = 0, childs = 0, result = 0;
};

// Makes the child lists, the tag list of them and the class and identifier lists. 0, or -1
// after the list routine's message (the lists made so far stay).
int make_kernel_lists(const topology_lists& t, kernel_lists* k) {
  // Vertices have no children and keep 0 in child_lists. The list of lists, the class list and the
  // identifier list all have n entries in position order, which is how CRTOBY pairs them up.
  const size_t n = t.classes.size();
  k->child_lists.assign(n, 0);
  for (size_t p = 0; p < n; ++p) {
    if (!t.has_list[p]) continue;
    if (create_int_list_ps(t.kids[p].data(), static_cast<int>(t.kids[p].size()),
                           &k->child_lists[p]))
      return -1;
  }
  if (create_tag_list_ps(k->child_lists.data(), static_cast<int>(n), &k->childs)) return -1;
  if (create_int_list_ps(t.classes.data(), static_cast<int>(n), &k->classes)) return -1;
  std::vector<int> ids(n);
  for (size_t p = 0; p < n; ++p) ids[p] = static_cast<int>(p) + 1;
  return create_int_list_ps(ids.data(), static_cast<int>(n), &k->ids);
}

// Their error words are not examined: the topology is made, the lists are only scratch.
void delete_kernel_lists(const kernel_lists& k) {
  // A list that was not made is still 0 and is skipped, so this also works on a partly filled set.
  const int lists[4] = {k.classes, k.ids, k.childs, k.result};
  for (int l : lists)
    if (l) DELENT(&l, &ps_error_word);
  for (int l : k.child_lists)
    if (l) DELENT(&l, &ps_error_word);
}

// Checks and numbers the solid, makes the lists and runs CRTOBY. [out] the kernel's tags
// by position. 0, or -1 (reported).
int run_crtoby(gco_block* block, int solid_id, int option, bool report_empty_loop,
               topology_lists* t, kernel_lists* k, std::vector<int>* tags) {
  // The check has to come first, since number_solid uses the solid, face and edge records without
  // testing for null.
  if (check_solid_records(block, solid_id)) return -1;
  if (number_solid(block, solid_id, report_empty_loop, t)) return -1;
  if (ps_bridge_options.tolm_diags) print_topology_diagnostics(*t);
  int given = 0;
  for (char h : t->has_list) given += h;
  // Body, shells, loops and edges are all given lists, so the count falls short exactly when some
  // face has no loop. A cube with one such face would have 5 loops, hence a last edge identifier
  // of 25 but only 24 lists.
  if (given != t->last_edge_id()) {
    progress_error("Error in edge-vertex topology %d %d\n", given, t->last_edge_id());
    return -1;
  }
  if (make_kernel_lists(*t, k)) return -1;
  int state = 0, bad_id = 0;
  CRTOBY(&option, &k->classes, &k->ids, &k->childs, &k->result, &state, &bad_id, &ps_error_word);
  // Two separate results are tested: the error word says whether the call itself failed, the state
  // whether the topology was accepted. The report routine only prints, and its 0 is not passed on
  // as success.
  if (ps_error_word != 0 || state != PSK_CRTOBY_OK) {
    report_topology_fault_ps(ps_error_word, state, bad_id, static_cast<int>(t->vertex_ids.size()),
                             t->vertex_ids.data(), t->last_edge_id(), block);
    return -1;
  }
  tags->assign(t->classes.size(), 0);
  // List positions start at 1 in the kernel. The tags come back in the order of the identifiers
  // given, so tags[p] belongs to the entity at position p.
  const int first = 1, count = static_cast<int>(tags->size());
  GTTGLI(&k->result, &first, &count, tags->data(), &ps_error_word);
  if (ps_error_word != 0)
    return report_ps_error("Error %d in reading list of topology tags\n", ps_error_word);
  return 0;
}

void clear_outputs(std::vector<int>* tags, std::vector<int>* edge_ids, std::vector<int>* vertex_ids,
                   int* nfaces, int* nloops, int* nedges, int* nverts) {
  // Done before anything can fail, so a caller that gets -1 does not find values left from an
  // earlier solid.
  tags->clear();
  edge_ids->clear();
  vertex_ids->clear();
  *nfaces = *nloops = *nedges = *nverts = 0;
}

// ---- open solids ----

struct boundary_use {
  int edge = 0;
  int dir = 1;
  // Cleared once the use has been taken into a chain, so that no use enters two chains.
  bool free = true;
  // vertid holds the ends along the edge's own direction; a reversed use starts at vertid[1] and
  // ends at vertid[0].
  int start(gco_block* b) const { return edge_record(b, edge)->vertid[dir < 0 ? 1 : 0]; }
  int end(gco_block* b) const { return edge_record(b, edge)->vertid[dir < 0 ? 0 : 1]; }
};

// The uses of edges with one face, in walk order. 0, or -1 when such an edge's face is not a
// face of the block.
int find_boundary_uses(gco_block* block, gco::bsolid* s, std::vector<boundary_use>* out) {
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf; ++i) {
    gco::face* f = face_record(block, s->faceid[i]);
    const int nuses = face_edge_use_count(f);
    for (int k = 0; k < nuses; ++k) {
      const int e = f->edgeptr[k];
      if (e <= 0) continue;
      gco::edge* er = edge_record(block, e);
      // An edge with exactly one face lies on the border of the open solid. Its direction is
      // recorded as the face's use has it, without the face's own dirn, which add_extra_face takes
      // into account.
      if (er->nface != 1) continue;
      // add_extra_face reads the surface and direction of this face without a test, so it is
      // verified here.
      if (!face_record(block, er->faceid[0])) {
        progress_error("Error - edge %d: face %d is not a face of the block\n", e, er->faceid[0]);
        return -1;
      }
      out->push_back({e, f->direction[k] <= 0 ? -1 : 1, true});
    }
  }
  return 0;
}

// Appends a face closing `chain` to the scratch block and to the solid's first shell. 0, or
// -1 after a message when memory runs out (the block and solid unchanged).
int add_extra_face(gco_block* scratch, gco::bsolid* s, const std::vector<boundary_use>& chain) {
  gco::edge* first = edge_record(scratch, chain[0].edge);
  gco::face* owner = face_record(scratch, first->faceid[0]);
  const int n = static_cast<int>(chain.size());
  // The extra face borrows the surface of the face at the chain's first edge and takes the
  // opposite dirn, while the uses keep their directions. If that face has dirn 1 and uses edge 5
  // with direction 1, its loop holds +5 and the extra face's loop holds -5, so the border edge is
  // used once each way as in a closed solid.
  gco::face* tmp = create_face(2100, 0, owner->surfid, 1, n, -owner->dirn);
  if (!tmp) {
    progress_error("Error - no memory for an extra face of the open solid\n");
    return -1;
  }
  tmp->nedges[0] = n;
  for (int k = 0; k < n; ++k) {
    tmp->edgeptr[k] = chain[static_cast<size_t>(k)].edge;
    tmp->direction[k] = chain[static_cast<size_t>(k)].dir;
  }
  // Everything that can fail to allocate is obtained before the slot is filled or the solid
  // changed, so the failure branch only has to release these pieces.
  const int nf = bsolid_face_count(s);
  int32_t* faceid = new (std::nothrow) int32_t[static_cast<size_t>(nf) + 1];
  gco::face* copy = copy_face(&tmp);
  free_face(&tmp);
  const bool room = scratch->count < scratch->capacity || grow_gco_block(scratch, 1) == 0;
  // Read after the growth, because growing may move the slot array. The header is copied from the
  // solid's first face, so the new slot has the header type that face_record requires.
  entity_header* header = room ? copy_entity_header(&scratch->slots[s->faceid[0]].header) : nullptr;
  if (!faceid || !copy || !header) {
    delete[] faceid;
    free_face(&copy);
    if (header) free_entity_header(&header);
    progress_error("Error - no memory for an extra face of the open solid\n");
    return -1;
  }
  // The new face takes the next id at the end of the block, which is how
  // create_open_solid_topology_ps later tells extra faces from the solid's own.
  const int gco_id = scratch->count++;
  gco_slot& slot = scratch->slots[gco_id];
  slot.id = 0;
  slot.second_id = -1;
  slot.header = header;
  slot.record = copy;
  // The new face goes at the end of the first shell's faces.
  const int at = s->nfaces[0];
  // The list is grouped by shell, so the faces of later shells shift by one. With nfaces {6, 2}
  // the new id goes to index 6, the old entries 6 and 7 move to 7 and 8, and nfaces becomes {7,
  // 2}.
  for (int i = 0, j = 0; i <= nf; ++i) faceid[i] = i == at ? gco_id : s->faceid[j++];
  delete[] s->faceid;
  s->faceid = faceid;
  ++s->nfaces[0];
  return 0;
}

// Closes each closed chain of boundary edges with an extra face. [out] the count added.
// 0, or -1 when a face could not be added.
int close_open_solid(gco_block* scratch, gco::bsolid* s, std::vector<boundary_use>& uses,
                     int* added) {
  *added = 0;
  const size_t nb = uses.size();
  size_t remaining = nb;
  size_t passes = 0;
  // Every pass takes at least one free use, so the loop ends after at most nb passes.
  while (remaining > 0) {
    if (++passes > nb + 1) {
      progress_error("Error - unable to determine extra face edges after %d attempts\n",
                     static_cast<int>(nb + 1));
      break;
    }
    size_t first = 0;
    while (!uses[first].free) ++first;
    uses[first].free = false;
    --remaining;
    std::vector<boundary_use> chain = {uses[first]};
    const int start = uses[first].start(scratch);
    int end = uses[first].end(scratch);
    // A single edge that starts and ends at one vertex is a complete chain by itself.
    bool closed = start == end;
    // The edges of a chain that does not close are spent with it.
    for (size_t i = 0; !closed && i < nb;) {
      // The chain grows by the first free use that starts where it now ends, then the scan
      // restarts, because the next link may lie earlier in the list. For uses 1 to 2, 3 to 1 and 2
      // to 3 (by vertex) it takes the first, then the third, then the second, and closes at vertex
      // 1.
      if (uses[i].free && uses[i].start(scratch) == end) {
        uses[i].free = false;
        --remaining;
        chain.push_back(uses[i]);
        end = uses[i].end(scratch);
        closed = end == start;
        i = 0;
        continue;
      }
      ++i;
    }
    if (!closed) continue;
    if (add_extra_face(scratch, s, chain)) return -1;
    ++*added;
  }
  return 0;
}

void dump_open_solid(gco_block* block, gco::bsolid* s) {
  // Runs after check_solid_records, on whose result the untested face, edge and vertex records
  // here depend.
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf; ++i) {
    gco::face* f = face_record(block, s->faceid[i]);
    dump_face(f);
    dump_surface_entity(block, f->surfid);
    const int nuses = face_edge_use_count(f);
    for (int k = 0; k < nuses; ++k) {
      const long long e = f->edgeptr[k];
      if (e > 0) {
        gco::edge* er = edge_record(block, e);
        dump_gco_edge(er);
        dump_gco_vertex(vertex_record(block, er->vertid[0]));
        dump_gco_vertex(vertex_record(block, er->vertid[1]));
      } else if (e < 0 && f->ndom > 0) {
        dump_gco_vertex(vertex_record(block, -e));
      }
    }
  }
}

}  // namespace

int create_brep_topology_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                            std::vector<int>* edge_ids, std::vector<int>* vertex_ids, int* nfaces,
                            int* nloops, int* nedges, int* nverts) {
  clear_outputs(tags, edge_ids, vertex_ids, nfaces, nloops, nedges, nverts);
  topology_lists t;
  kernel_lists k;
  std::vector<int> made;
  // The tags are read into a local vector, and the caller's vector receives them only after the
  // whole run has succeeded.
  if (run_crtoby(block, solid_id, PSK_CRTOBY_SOLID, true, &t, &k, &made)) return -1;
  *tags = std::move(made);
  *edge_ids = t.edge_ids;
  *vertex_ids = t.vertex_ids;
  *nfaces = t.faces;
  *nloops = t.loops;
  *nedges = static_cast<int>(t.edge_ids.size());
  *nverts = static_cast<int>(t.vertex_ids.size());
  delete_kernel_lists(k);
  return 0;
}

int create_open_solid_topology_ps(gco_block* scratch, std::vector<int>* tags,
                                  std::vector<int>* edge_ids, std::vector<int>* vertex_ids,
                                  int* nfaces, int* nloops, int* nedges, int* nverts) {
  clear_outputs(tags, edge_ids, vertex_ids, nfaces, nloops, nedges, nverts);
  // The open solid is expected in slot 0, so the block must have at least one slot before it is
  // looked up.
  if (scratch->count < 1) {
    progress_error("Error - slot %d holds no B-rep solid\n", 0);
    return -1;
  }
  gco::bsolid* s = solid_record(scratch, 0);
  if (std::getenv("QVL_DEBUG")) dump_gco_brep(s);
  if (check_solid_records(scratch, 0)) return -1;
  if (std::getenv("QVL_DEBUG")) dump_open_solid(scratch, s);
  progress_debug("DEBUG : Processing brep (he_id = %d)\n", scratch->slots[0].id);

  std::vector<boundary_use> uses;
  // The check of the records must precede this, since the walk uses each face and edge record
  // untested. The uses are gathered before any extra face is added, so they come from the solid's
  // own faces alone.
  if (find_boundary_uses(scratch, s, &uses)) return -1;
  for (const boundary_use& u : uses)
    progress_debug("DEBUG : Boundary edge %d direction %d\n", u.edge, u.dir);
  progress_debug("DEBUG : edge_cnt = %d, add_it = %d\n", static_cast<int>(uses.size()),
                 uses.empty() ? 0 : 1);
  // Ids from here on belong to extra faces, so the count has to be taken before close_open_solid
  // appends to the block.
  const int first_extra = scratch->count;
  int added = 0;
  if (!uses.empty() && close_open_solid(scratch, s, uses, &added)) return -1;

  topology_lists t;
  kernel_lists k;
  std::vector<int> made;
  // The records are checked and numbered here with the extra faces in place, so these go through
  // the same tests as the solid's own. A loop without edges ends the run with no message on this
  // path.
  if (run_crtoby(scratch, 0, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES, false, &t, &k, &made)) return -1;

  // Positions of the extra faces and their loops.
  std::vector<char> drop(made.size(), 0);
  int extra_faces = 0, extra_loops = 0;
  for (int fi = 0; fi < t.faces; ++fi) {
    if (t.face_ids[static_cast<size_t>(fi)] < first_extra) continue;
    ++extra_faces;
    drop[static_cast<size_t>(t.first_face + fi)] = 1;
    // The loops of a face are consecutive, from its own entry in face_first_loop up to the next
    // one, so an extra face's loops are found without searching.
    for (int l = t.face_first_loop[static_cast<size_t>(fi)];
         l < t.face_first_loop[static_cast<size_t>(fi) + 1]; ++l, ++extra_loops)
      drop[static_cast<size_t>(t.first_loop + l)] = 1;
  }
  progress_debug("DEBUG : Total extra faces = %d, extra loops = %d\n", extra_faces, extra_loops);
  if (added > 0) {
    if (extra_faces == added && extra_loops == added) {
      for (int fi = 0; fi < t.faces; ++fi) {
        const size_t p = static_cast<size_t>(t.first_face + fi);
        if (!drop[p]) continue;
        int face = made[p];
        progress_debug("DEBUG : Piercing face (indx=%d) tag %d\n", static_cast<int>(p), face);
        PIERCE(&face, &ps_error_word);
        if (ps_error_word != 0)
          return report_ps_error2("Error %d in piercing face (tag %d)\n", ps_error_word, face);
      }
      // Dropping the extra faces and loops closes the gaps, and the edges and vertices keep their
      // order behind them. A box open on one side has 34 tags with its extra face; positions 7 and
      // 13 go, 32 stay, and the first edge is at 12, which is 1 + 1 shell + 5 faces + 5 loops, in
      // step with the counts returned.
      std::vector<int> kept;
      kept.reserve(made.size() - static_cast<size_t>(extra_faces + extra_loops));
      for (size_t p = 0; p < made.size(); ++p)
        if (!drop[p]) kept.push_back(made[p]);
      made = std::move(kept);
    } else {
      progress_error("DEBUG : Extra faces/loops added mis-match (%d, %d)\n", extra_faces,
                     extra_loops);
    }
  }
  *tags = std::move(made);
  *edge_ids = t.edge_ids;
  *vertex_ids = t.vertex_ids;
  *nfaces = t.faces - extra_faces;
  *nloops = t.loops - extra_loops;
  *nedges = static_cast<int>(t.edge_ids.size());
  *nverts = static_cast<int>(t.vertex_ids.size());
  delete_kernel_lists(k);
  return 0;
}

namespace {

void print_vertex_at(bool next, gco::vertex* v) {
  if (!v) return;
  if (next)
    progress_error("INFO : ... Next vertex at %f %f %f\n", v->org[0], v->org[1], v->org[2]);
  else
    progress_error("INFO : ... Last vertex at %f %f %f\n", v->org[0], v->org[1], v->org[2]);
}

// Place of a face in the first shell's face list of a solid, -1 when absent.
int first_shell_place(gco_block* block, int solid_id, int face_id) {
  gco::bsolid* s = solid_record(block, solid_id);
  // A negative face count means the shell counts disagree, in which case nfaces cannot be used as
  // a bound on faceid.
  if (!s || s->nshells < 1 || bsolid_face_count(s) < 0) return -1;
  for (int i = 0; i < s->nfaces[0]; ++i)
    if (s->faceid[i] == face_id) return i;
  return -1;
}

void report_nonmanifold_vertex(int bad_id, int nverts, const int* vertex_ids, int last_edge_id,
                               gco_block* block) {
  // Vertex identifiers follow the last edge identifier, so the difference is a 1-based place in
  // vertex_ids. For the cube, identifier 29 gives 29 - 26 = 3, that is vertex_ids[2]. An
  // identifier of an edge or of anything before it gives less than 1 and is rejected.
  const long long k = static_cast<long long>(bad_id) - last_edge_id;
  if (k < 1 || k > nverts || !vertex_ids) {
    progress_error("INFO : ... Cannot locate vertex coords - failid %d\n", bad_id);
    return;
  }
  gco::vertex* v = vertex_record(block, vertex_ids[k - 1]);
  if (!v) return;
  progress_error("INFO : ... Vertex at %f %f %f\n", v->org[0], v->org[1], v->org[2]);
  progress_error("INFO : ... Vertex has %d edges\n", v->ncurves);
  for (int i = 0; v->edgelist && i < v->ncurves; ++i) {
    const int e = v->edgelist[i];
    gco::edge* er = edge_record(block, e);
    if (!er) continue;
    progress_error("INFO : ...  edge %d - faces %d %d, index %d %d\n", e, er->faceid[0],
                   er->faceid[1], first_shell_place(block, v->solid, er->faceid[0]),
                   first_shell_place(block, v->solid, er->faceid[1]));
  }
  // k is 1-based, so vertex_ids[k] is the following vertex and vertex_ids[k - 2] the preceding
  // one. These are neighbours in numbering order, not necessarily on the solid, and the first and
  // last vertex have only one.
  if (k + 1 <= nverts) print_vertex_at(true, vertex_record(block, vertex_ids[k]));
  if (k - 1 >= 1) print_vertex_at(false, vertex_record(block, vertex_ids[k - 2]));
}

}  // namespace

int report_topology_fault_ps(int error_word, int state, int bad_id, int nverts,
                             const int* vertex_ids, int last_edge_id, gco_block* block) {
  // An error word takes precedence, and the state and identifier are then not looked at.
  if (error_word != 0) {
    progress_info(
        "INFO : A problem (%d) has been encountered when creating the topology of the body\n",
        error_word);
    progress_info("INFO : ... The body will be created by sewing\n");
    return 0;
  }
  progress_info(
      "INFO : A fault (%d) has been encountered when creating the topology of the body :-\n",
      state);
  // The identifier is in CRTOBY's numbering, not a gco id. To trace it, subtract 1 and locate the
  // position in the layout: for the cube, loop 10 is position 9, the second loop.
  const int d = bad_id;
  switch (state) {
    case 15101: progress_info("INFO : ... input is ok, valid topological body created\n"); break;
    case 15102:
      progress_info(
          "INFO : ... bad body identifier - either it is not the first id, is not the "
          "only body id, or is not present at all\n");
      break;
    case 15103:
      progress_info("INFO : ... duplicate entry in 'ids' integer id %d occurs more than once\n", d);
      break;
    case 15104:
      progress_info(
          "INFO : ... undefined child: identifier in 'childs' (%d) is not in 'ids'; this "
          "includes negative ids not referring to edges\n",
          d);
      break;
    case 15105:
      progress_info(
          "INFO : ... duplicate child: entity has an id (%d) repeated in its child list\n", d);
      break;
    case 15106: progress_info("INFO : ... wrong type of children of entity %d \n", d); break;
    case 15107: progress_info("INFO : ... too few children of entity %d\n", d); break;
    case 15108: progress_info("INFO : ... too many children of entity %d\n", d); break;
    case 15109: progress_info("INFO : ... wrong type of parents of entity %d \n", d); break;
    case 15110: progress_info("INFO : ... too few parents of entity %d\n", d); break;
    case 15111: progress_info("INFO : ... too many parents of entity %d\n", d); break;
    case 15112:
      progress_info(
          "INFO : ... disconnected wire %d: in a wire with two loops, the loops do not match\n", d);
      break;
    case 15113:
      progress_info(
          "INFO : ... invalid loop %d : the start and end vertices of the edges in a "
          "loop, taking sense into account, do not all match up\n",
          d);
      break;
    case 15114:
      progress_info(
          "INFO : ... connected shells: two faces sharing an edge (%d) are in different "
          "shells\n",
          d);
      break;
    case 15115:
      progress_info(
          "INFO : ... disjoint shell %d : the faces in a shell are not all connected (by "
          "edges)\n",
          d);
      break;
    case 15116:
      progress_error(
          "ERROR: ... non-manifold vertex %d : this will be returned where the edges at "
          "a vertex are not all loop-connected.\n",
          d);
      // This is the one state for which the identifier is traced back to the block, giving the
      // coordinates of the vertex and the edges and faces that meet there.
      report_nonmanifold_vertex(bad_id, nverts, vertex_ids, last_edge_id, block);
      progress_error("INFO : ... The body will be created by sewing\n");
      return 0;
    default: progress_info("INFO : ... unexpected return code\n"); break;
  }
  progress_info("INFO : ... The body will be created by sewing\n");
  return 0;
}
