/*
 * Copies the faces of a solid into a fresh slot array as separate one-face solids, and can also
 * join neighbouring planar faces in place. separate_brep_faces sizes the array from the faces'
 * uses, then has each face pass check_face_edge_links before separate_face writes its run of
 * slots; the base moves on only after a success. merge_coplanar_faces works on the source block
 * instead and leaves the joining of two faces to merge_faces_across_edge. A merge changes edge,
 * face and solid records together, so records are looked up again after it.
 */
#include "brep/prep/face_separation.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/topology_check.h"
#include "brep/check/topology_edit.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_boundary.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"

namespace {

int sign_of(int v) { return (v > 0) - (v < 0); }

gco::bsolid* solid_record(gco_block* block, int id) {
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(block->slots[id].record);
}

// Turns down a face whose use count comes back negative, so callers here can size and loop over
// its uses without testing the count again.
gco::face* face_at(gco_block* block, int id) {
  gco::face* f = gco_record_of<gco::face>(block, id, GCO_FACE);
  return (f && face_edge_use_count(f) >= 0) ? f : nullptr;
}

gco::edge* edge_at(gco_block* block, int id) {
  return gco_record_of<gco::edge>(block, id, GCO_EDGE);
}

gco::vertex* vertex_at(gco_block* block, int id) {
  return gco_record_of<gco::vertex>(block, id, GCO_VERTEX);
}

int index_of(const std::vector<int>& list, int value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return (int)i;
  return -1;
}

// Frees everything written into slots [from, to) of out.
void release_slots(gco_block* out, int from, int to) {
  for (int i = from; i < to && i < out->capacity; ++i) {
    gco_slot& s = out->slots[i];
    if (s.header || s.record) delete_gco_entity(out->slots, i);
    // Resetting the slot matters as much as freeing it: the next face is written at the same base,
    // and separate_face takes a record already present as an edge it has copied itself.
    s = gco_slot{};
  }
}

// Compares each use with the later ones, so a pair is reported once and an edge used three times
// gives three reports. Lone-vertex and empty uses are passed over.
void report_duplicate_edges(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    const int e = f->edgeptr[i];
    if (e <= 0) continue;
    for (int j = i + 1; j < n; ++j) {
      if (f->edgeptr[j] != e) continue;
      progress_debug("*****************************\n");
      progress_debug("Face %d has dupicate Edge %d\n", face_id, e);
      gco::edge* er = edge_at(block, e);
      if (!er) continue;
      for (int k = 0; k < 2; ++k) {
        gco::vertex* v = er->vertid[k] > 0 ? vertex_at(block, er->vertid[k]) : nullptr;
        if (!v) continue;
        if (k == 0)
          progress_debug("\t Vert 1 %d [%g %g %g]\n", er->vertid[k], v->org[0], v->org[1],
                         v->org[2]);
        else
          progress_debug("\t Vert 2 %d [%g %g %g]\n", er->vertid[k], v->org[0], v->org[1],
                         v->org[2]);
      }
    }
  }
}

// Separates one face into out at base w. [out] *next the next base. 0, or -1 after a copy
// failure (message written, the face's slots cleared again).
int separate_face(gco_block* block, int face_id, int layer, gco_block* out, int w, int* next) {
  // There is no null test because the caller has run check_face_edge_links on this id, which fails
  // for an id that names no face and for a use whose edge cannot be found.
  gco::face* f = face_at(block, face_id);
  const int n = face_edge_use_count(f);
  std::vector<int> edges, verts;
  for (int k = 0; k < n; ++k) {
    const int e = f->edgeptr[k];
    if (e > 0 && index_of(edges, e) < 0) edges.push_back(e);
  }
  for (int e : edges) {
    gco::edge* er = edge_at(block, e);
    for (int k = 0; k < 2; ++k)
      if (index_of(verts, er->vertid[k]) < 0) verts.push_back(er->vertid[k]);
  }
  // A lone-vertex use names its vertex negated; the one id that cannot be negated names none.
  auto lone_vertex = [](int use) { return use == INT32_MIN ? -1 : -use; };
  // Lone vertices are appended without a duplicate test, so a repeated one takes up a slot of its
  // own. index_of still finds the first entry, and that is the slot the face's uses will name.
  for (int k = 0; k < n; ++k)
    if (f->edgeptr[k] < 0) verts.push_back(lone_vertex(f->edgeptr[k]));
  const int ne = (int)edges.size();
  // For a face with four edges and four vertices at w = 0, the curves take slots 3 to 6, the edges
  // 7 to 10, the vertices 11 to 14, and the next base is 15.
  const int curve0 = w + 3, edge0 = w + 3 + ne, vert0 = w + 3 + 2 * ne;
  *next = vert0 + (int)verts.size();
  auto new_vertex_id = [&](int v) {
    const int i = index_of(verts, v);
    return i < 0 ? 0 : vert0 + i;
  };
  auto new_edge_id = [&](int e) {
    const int i = index_of(edges, e);
    return i < 0 ? 0 : edge0 + i;
  };

  if (copy_gco_data(block, f->surfid, out->slots, w + 2) != 0) {
    progress_error("Error trying to copy surface id %d for face id %d\n", f->surfid, face_id);
    release_slots(out, w, *next);
    return -1;
  }
  gco::face* nf = copy_face(&f);
  entity_header* fh = nf ? copy_entity_header(&block->slots[face_id].header) : nullptr;
  if (!nf || !fh) {
    // The face copy is not in a slot yet, so release_slots would not reach it and it is freed by
    // hand.
    free_face(&nf);
    progress_error("Error trying to copy surface id %d for face id %d\n", f->surfid, face_id);
    release_slots(out, w, *next);
    return -1;
  }
  gco_slot& fs = out->slots[w + 1];
  fs.id = block->slots[face_id].id;
  fs.header = fh;
  fs.record = nf;
  if (block->slots[face_id].attrs) fs.attrs = copy_attributes(&block->slots[face_id].attrs);
  nf->solid = w;
  nf->surfid = w + 2;

  for (int k = 0; k < n; ++k) {
    const int e = f->edgeptr[k];
    if (e < 0) {
      nf->edgeptr[k] = -new_vertex_id(lone_vertex(e));
      continue;
    }
    if (e == 0) continue;
    const int ne_id = new_edge_id(e);
    nf->edgeptr[k] = ne_id;
    // A second use of the same edge finds the record in place and needs only the new id, so a seam
    // edge is copied once.
    if (out->slots[ne_id].record) continue;
    gco::edge* er = edge_at(block, e);
    const int nc = curve0 + (ne_id - edge0);
    if (copy_gco_data(block, er->curvid, out->slots, nc) != 0) {
      progress_error("Error trying to copy curve id %d for face id %d edge\n", er->curvid, face_id);
      release_slots(out, w, *next);
      return -1;
    }
    gco::edge* copy = copy_edge(&er);
    entity_header* eh = copy ? copy_entity_header(&block->slots[e].header) : nullptr;
    if (!copy || !eh) {
      free_edge(&copy);
      progress_error("Error trying to copy curve id %d for face id %d edge\n", er->curvid, face_id);
      release_slots(out, w, *next);
      return -1;
    }
    copy->curvid = nc;
    // An edge with this face on both sides keeps two face entries. Otherwise the neighbour is not
    // part of the new solid, and the edge becomes a boundary with one face.
    if (er->nface == 2 && er->faceid[0] == er->faceid[1]) {
      copy->nface = 2;
      copy->faceid[0] = copy->faceid[1] = w + 1;
    } else {
      copy->nface = 1;
      copy->faceid[0] = w + 1;
      copy->faceid[1] = 0;
    }
    for (int j = 0; j < 2; ++j) copy->vertid[j] = new_vertex_id(er->vertid[j]);
    gco_slot& es = out->slots[ne_id];
    es.id = block->slots[e].id;
    es.header = eh;
    es.record = copy;
  }

  for (size_t i = 0; i < verts.size(); ++i) {
    gco_slot& vs = out->slots[vert0 + (int)i];
    const int v = verts[i];
    if (index_of(verts, v) != (int)i) {
      vs.header = create_entity_header(600, 0, layer, 'm', 'y', 'n', 'g');
      continue;
    }
    gco::vertex* vr = vertex_at(block, v);
    if (!vr) continue;
    gco::vertex* copy = copy_vertex(&vr);
    entity_header* vh = copy ? copy_entity_header(&block->slots[v].header) : nullptr;
    if (!copy || !vh) {
      free_vertex(&copy);
      free_entity_header(&vh);
      continue;
    }
    copy->solid = w;
    int kept = 0;
    // The list is packed in place, the write position never passing the read position. A vertex
    // listing edges 7, 9 and 12, on a face that uses 7 and 12, is left with the new ids of those
    // two and ncurves 2.
    for (int j = 0; j < copy->ncurves; ++j) {
      const int ne_id = new_edge_id(copy->edgelist[j]);
      if (ne_id > 0) copy->edgelist[kept++] = ne_id;
    }
    copy->ncurves = kept;
    vs.id = block->slots[v].id;
    vs.header = vh;
    vs.record = copy;
  }

  const int32_t nfaces[1] = {1};
  const int32_t fids[1] = {w + 1};
  gco::bsolid* os = create_bsolid(2400, 1, 1, nfaces, fids);
  gco_slot& ss = out->slots[w];
  ss.id = block->slots[face_id].id;
  ss.header = create_entity_header(600, GCO_OSOLID, layer, 'm', 'y', 'y', 'n');
  ss.record = os;
  return 0;
}

}  // namespace

int separate_brep_faces(gco_block* block, int solid_id, gco_block* out, int* used,
                        std::vector<int>* left_out) {
  *out = gco_block{};
  *used = 0;
  if (left_out) left_out->clear();
  gco::bsolid* s = solid_record(block, solid_id);
  if (!s) return -1;
  const int nf = bsolid_face_count(s);
  if (nf < 0) return -1;
  if (progress_log.debug)
    for (int i = 0; i < nf; ++i) report_duplicate_edges(block, s->faceid[i]);

  // Summed in 64 bits so that the total can be tested against the int range before it becomes a
  // capacity. A face with four edge uses adds 4 + 2 * 4 + 3 = 15, the length of its run when it
  // has four vertices; the doubling makes that 30.
  long long size = 0;
  for (int i = 0; i < nf; ++i) {
    gco::face* f = face_at(block, s->faceid[i]);
    if (!f) continue;
    const int n = face_edge_use_count(f);
    int uses = 0, edge_uses = 0;
    for (int k = 0; k < n; ++k) {
      if (f->edgeptr[k] != 0) ++uses;
      if (f->edgeptr[k] > 0) ++edge_uses;
    }
    size += uses + 2 * edge_uses + 3;
  }
  size *= 2;
  if (size > 0x7fffffff) return -1;
  out->slots = new (std::nothrow) gco_slot[(size_t)(size > 0 ? size : 1)];
  if (!out->slots) return -1;
  out->capacity = (int)size;
  const int layer = block->slots[solid_id].header ? block->slots[solid_id].header->layer : 0;

  int w = 0, result = 0;
  for (int i = 0; i < nf; ++i) {
    const int face_id = s->faceid[i];
    // A face whose slot id is negative was taken out before; any other not separated is lost.
    if (face_id > 0 && face_id < block->count && block->slots[face_id].id < 0) continue;
    gco::face* f = face_at(block, face_id);
    int next = w;
    if (!f || f->ndom < 1 || check_face_edge_links(block, face_id) != 0) {
      if (left_out) left_out->push_back(face_id);
      continue;
    }
    // On failure w stays where it is, so the next face goes into the cleared run and no gap is
    // left among the used slots.
    if (separate_face(block, face_id, layer, out, w, &next) != 0) {
      if (left_out) left_out->push_back(face_id);
      result = -1;
      continue;
    }
    w = next;
  }
  out->count = w;
  *used = w;
  return result;
}

// Walks the loops with two running values: start, the index of the loop's first use in the list
// shared by all loops, and prev, the vertex where the last edge use ended.
int check_face_edge_links(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  int faults = 0;
  int start = 0;
  auto end_vertex = [&](int k) {
    gco::edge* e = edge_at(block, f->edgeptr[k]);
    if (!e) return 0;
    return f->direction[k] > 0 ? e->vertid[1] : e->vertid[0];
  };
  for (int d = 0; d < f->ndom; ++d) {
    const int n = f->nedges[d];
    if (n < 1) continue;
    // Loops are closed, so the first use is compared with the end of the last one: with uses
    // running 1 to 2, 2 to 3 and 3 to 1, prev starts as 1. A lone-vertex use in last place has no
    // end, so the use before it is taken.
    int prev = 0;
    if (f->edgeptr[start + n - 1] > 0)
      prev = end_vertex(start + n - 1);
    else if (n > 1)
      prev = end_vertex(start + n - 2);
    for (int k = start; k < start + n; ++k) {
      const int id = f->edgeptr[k];
      if (id <= 0) continue;
      gco::edge* e = edge_at(block, id);
      if (!e) {
        progress_error("Error in face edge entity type\n");
        ++faults;
        continue;
      }
      bool linked = false;
      // nface is read from the record and could exceed the two entries of faceid, hence the second
      // bound.
      for (int j = 0; j < e->nface && j < 2; ++j) linked = linked || e->faceid[j] == face_id;
      if (!linked) {
        progress_error("Error - face id %d  edge %d (id %d) does not link to face\n", face_id, k,
                       id);
        ++faults;
      }
      for (int j = 0; j < 2; ++j) {
        const int v = e->vertid[j];
        if (v < 1) {
          progress_error("Error - face id %d edge %d (id %d) vertex %d (id %d) invalid\n", face_id,
                         k, id, j, v);
          ++faults;
          continue;
        }
        gco::vertex* vr = vertex_at(block, v);
        if (!vr) {
          progress_error("Error - face id %d edge %d (id %d) vertex %d invalid\n", face_id, k, id,
                         v);
          ++faults;
          continue;
        }
        bool listed = false;
        for (int c = 0; c < vr->ncurves && vr->edgelist; ++c)
          listed = listed || vr->edgelist[c] == id;
        if (!listed) {
          progress_error("Error - face id %d edge %d (id %d) vertex %d does not link to edge\n",
                         face_id, k, id, v);
          ++faults;
        }
      }
      const int first = f->direction[k] > 0 ? e->vertid[0] : e->vertid[1];
      if (first != prev) {
        progress_error("Error - face id %d edge (id %d) to previous edge vertex linkage error\n",
                       face_id, id);
        ++faults;
      }
      prev = f->direction[k] > 0 ? e->vertid[1] : e->vertid[0];
    }
    start += n;
  }
  return faults ? -1 : 0;
}

namespace {

gco::plane* face_plane(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  return f ? gco_record_of<gco::plane>(block, f->surfid, GCO_PLANE) : nullptr;
}

}  // namespace

int merge_coplanar_faces(gco_block* block, int solid_id) {
  if (!solid_record(block, solid_id)) return 0;
  for (int i = 0;; ++i) {
    gco::bsolid* s = solid_record(block, solid_id);
    if (!s || i >= bsolid_face_count(s)) break;
    const int F = s->faceid[i];
    gco::face* f = face_at(block, F);
    gco::plane* pf = face_plane(block, F);
    if (!f || !pf || f->ndom < 1 || f->nedges[0] < 1) continue;
    bool merged = false;
    for (int k = 0; k < f->nedges[0]; ++k) {
      gco::edge* e = edge_at(block, f->edgeptr[k]);
      // Only the face an edge names first starts a merge, in line with merge_faces_across_edge,
      // where faceid[0] is the face that survives. An edge with F on both sides has no neighbour
      // to join.
      if (!e || e->nface != 2 || e->faceid[0] != F || e->faceid[1] == F) continue;
      const int G = e->faceid[1];
      gco::plane* pg = face_plane(block, G);
      if (!pg) continue;
      // For parallel planes the product is 1 or -1 provided both normals have unit length.
      // Distance is not tested, since parallel planes that share an edge coincide. Normals (0, 0,
      // 1) and (0, 0, -1) give -1; G is then reversed and the product becomes 1.
      double d = pf->a * pg->a + pf->b * pg->b + pf->c * pg->c;
      if (std::fabs(d + 1.0) < 1e-9) {
        reverse_face_and_surface(block, G);
        d = -d;
      }
      if (std::fabs(d - 1.0) < 1e-9 && merge_faces_across_edge(block, f->edgeptr[k]) == 0) {
        merged = true;
        break;
      }
      f = face_at(block, F);
      pf = face_plane(block, F);
      if (!f || !pf) break;
    }
    if (merged) {
      s = solid_record(block, solid_id);
      if (s && i < bsolid_face_count(s)) remove_face_edge_doubles(block, s->faceid[i]);
      // Together with the loop's own step this stays at the same position, so a merged face can
      // take in further neighbours.
      --i;
    }
  }
  return 0;
}

int merge_faces_across_edge(gco_block* block, int edge_id) {
  gco::edge* e = edge_at(block, edge_id);
  if (!e || e->nface != 2) return -1;
  const int A = e->faceid[0], B = e->faceid[1];
  if (A == B) return -1;
  gco::face* fa = face_at(block, A);
  gco::face* fb = face_at(block, B);
  if (!fa || !fb || fa->ndom < 1 || fb->ndom < 1) return -1;
  int da = -1, pa = -1, la = -1, db = -1, pb = -1, lb = -1;
  // The edge must lie in the first loop of both faces, because only those two loops are spliced.
  // Nothing has been altered yet, so the early returns leave the block as it was.
  if (find_face_edge(fa, edge_id, &da, &pa, &la) != 0 || da != 0) return -1;
  if (find_face_edge(fb, edge_id, &db, &pb, &lb) != 0 || db != 0) return -1;
  gco::bsolid* s = solid_record(block, fa->solid);

  const int na = face_edge_use_count(fa), nb = face_edge_use_count(fb);
  // The shared edge drops out once from each face, so two four-edge faces give 4 + 4 - 2 = 6 uses.
  // The two first loops become one, hence one loop fewer in all.
  const int total = na + nb - 2;
  const int ndom = fa->ndom + fb->ndom - 1;
  int32_t* edgeptr = new (std::nothrow) int32_t[total > 0 ? total : 1]();
  int32_t* direction = new (std::nothrow) int32_t[total > 0 ? total : 1]();
  gco::pcurve** curves = new (std::nothrow) gco::pcurve*[total > 0 ? total : 1]();
  int32_t* nedges = new (std::nothrow) int32_t[ndom]();
  if (!edgeptr || !direction || !curves || !nedges) {
    delete[] edgeptr;
    delete[] direction;
    delete[] curves;
    delete[] nedges;
    return -1;
  }
  int m = 0;
  // Moves one use into the new arrays. The uv curve changes owner, and clearing the source pointer
  // keeps it from being freed along with face B.
  auto take = [&](gco::face* src, int k, int sign) {
    edgeptr[m] = src->edgeptr[k];
    // The file's ints may be anything; the one that has no negation becomes the largest.
    const int d = src->direction[k];
    direction[m] = sign > 0 ? d : (d == INT32_MIN ? INT32_MAX : -d);
    curves[m] = src->edgecurve[k];
    src->edgecurve[k] = nullptr;
    ++m;
  };
  const int a0 = fa->nedges[0], b0 = fb->nedges[0];
  // Only the signs matter (the file's ints may be anything, and their product overflow).
  const int senses = sign_of(fa->dirn) * sign_of(fb->dirn);
  // A's uses up to the edge come first, then B's loop from just past the edge, then the rest of
  // A's loop. With b0 = 4 and pb = 2, B's uses are taken as 3, 0, 1 when the senses agree, and as
  // 1, 0, 3 with flipped directions when they are opposite.
  for (int k = 0; k < pa; ++k) take(fa, k, 1);
  for (int j = 1; j < b0; ++j) {
    if (senses <= 0)
      take(fb, (pb - j + b0) % b0, -1);
    else
      take(fb, (pb + j) % b0, 1);
  }
  for (int k = pa + 1; k < a0; ++k) take(fa, k, 1);
  for (int k = a0; k < na; ++k) take(fa, k, 1);
  for (int k = b0; k < nb; ++k) take(fb, k, 1);
  nedges[0] = a0 + b0 - 2;
  for (int d = 1; d < fa->ndom; ++d) nedges[d] = fa->nedges[d];
  for (int d = 1; d < fb->ndom; ++d) nedges[fa->ndom - 1 + d] = fb->nedges[d];
  // The merged edge's own uv curves go with it.
  if (fa->edgecurve[pa]) free_pcurve(&fa->edgecurve[pa]);
  if (fb->edgecurve[pb]) free_pcurve(&fb->edgecurve[pb]);
  std::vector<int> b_edges(fb->edgeptr, fb->edgeptr + nb);
  delete[] fa->edgeptr;
  delete[] fa->direction;
  delete[] fa->edgecurve;
  delete[] fa->nedges;
  fa->edgeptr = edgeptr;
  fa->direction = direction;
  fa->edgecurve = curves;
  fa->nedges = nedges;
  fa->ndom = ndom;

  for (int id : b_edges) {
    gco::edge* be = id > 0 ? edge_at(block, id) : nullptr;
    if (!be) continue;
    // One entry changes per use, so an edge with B on both sides, which B lists twice, gets both
    // entries changed.
    if (be->faceid[0] == B)
      be->faceid[0] = A;
    else if (be->faceid[1] == B)
      be->faceid[1] = A;
  }
  clear_gco_entity(block->slots, B);
  // The vertex ids are read from the edge record, so the edge is cleared only further down, after
  // both vertices have dropped it.
  for (int k = 0; k < 2; ++k) remove_vertex_edge(vertex_at(block, e->vertid[k]), edge_id);
  if (s) {
    const int nf = bsolid_face_count(s);
    int before = 0;
    for (int sh = 0; sh < s->nshells; ++sh) {
      bool found = false;
      for (int k = before; k < before + s->nfaces[sh]; ++k) {
        if (s->faceid[k] != B) continue;
        // faceid is one list for all shells, so the gap is closed across shell boundaries. With
        // faces 4, 6, 8, 9 in shells of 2 and 2, taking out 6 leaves 4, 8, 9 and the counts 1 and
        // 2.
        for (int j = k; j + 1 < nf; ++j) s->faceid[j] = s->faceid[j + 1];
        --s->nfaces[sh];
        found = true;
        break;
      }
      if (found) break;
      before += s->nfaces[sh];
    }
  }
  clear_gco_entity(block->slots, edge_id);
  if (check_brep_topology(block, fa->solid) != 0)
    progress_info("Solid %d problem in merge\n", fa->solid);
  if (senses >= 0) return 0;
  // The area is measured on the uv loops, so these have to be built first; its sign then tells
  // which way the merged loops run.
  generate_face_edge_data_unit(block, A);
  fa = face_at(block, A);
  double area = 0.0;
  if (fa && face_uv_loop_area(block, A, &area) == 0 && area > 0.0) reverse_face(&fa);
  fa = face_at(block, A);
  if (fa) free_face_uv_curves(fa);
  return 0;
}
