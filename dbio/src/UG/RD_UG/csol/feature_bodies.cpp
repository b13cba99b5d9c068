// A feature's body standing in the history, consuming earlier solids; the re-edging of a
// face attached to a body read before. Every slot id taken from a record is range-checked.
#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/vertex.h"
#include "platform/nxopen/uf_bodies.h"

namespace {

// The sign of a value read from a file (-1, 0, 1): products of such values go through
// their signs, so that none overflows.
int sign_of(int v) { return (v > 0) - (v < 0); }

// The index test comes first, so an id read from a record can be passed in as it is. A true result
// also means the record may be cast to the type asked for. The slot's id is not looked at, so a
// slot whose id was set to -1 still passes.
bool is_type(const gco_slot* slots, int n, int i, int type) {
  return i >= 0 && i < n && slots[i].header && slots[i].header->type == type && slots[i].record;
}
bool is_body(const gco_slot* slots, int n, int i) {
  return is_type(slots, n, i, GCO_BSOLID) || is_type(slots, n, i, GCO_OSOLID);
}
template <class T>
T* rec(gco_slot* slots, int n, int i, int type) {
  // The cast is only right if T belongs to the type code given, so callers must pair them, as in
  // gco::face with GCO_FACE.
  return is_type(slots, n, i, type) ? static_cast<T*>(slots[i].record) : nullptr;
}
void invalidate(gco_slot* slots, int n, int i) {
  // Only the id changes; header and record stay in place, so a B-rep can still be walked while its
  // slots are being marked. Marking a slot twice does no harm.
  if (i >= 0 && i < n) slots[i].id = -1;
}

// The earlier solid that body slot `old` stands for: itself for an open solid, else the
// first later slot below s0 holding a volume primitive on it; -1.
int solid_of(const gco_slot* slots, int s0, int old) {
  // The header is used without a test, so old must already have passed is_body.
  if (slots[old].header->type == GCO_OSOLID) return old;
  for (int i = old + 1; i < s0; ++i)
    if (is_type(slots, s0, i, GCO_PSOL)) {
      const auto* p = static_cast<const gco::psol*>(slots[i].record);
      // Kind 14 with prim_id set to the body's slot is what read_feature_body creates. With a body
      // in slot 40 and such a primitive in slot 57, the answer for 40 is 57.
      if (p->kind == 14 && p->prim_id == old) return i;
    }
  return -1;
}

// Goes from the tag to its body slot, from there to the solid's slot, and from there to the
// earlier feature that owns it. That feature is marked -3 and pointed at the new result. If any
// link is missing, the function ends without invalidating a slot.
void consume(tag_t t, bool target, gco_slot* slots, int s0, int n, int index, feat_struc* feat) {
  int old = -1;
  // The search stops at s0, so the body just read cannot match even if it carries the same tag.
  // Bodies consumed before have id -1 and no longer match either.
  for (int i = 0; i < s0 && old < 0; ++i)
    if (is_body(slots, s0, i) && slots[i].id == static_cast<int>(t)) old = i;
  if (old < 0) return;
  progress_debug(target ? "<FEAT> -     target ref body_id (%d) found at gco id = %d\n"
                        : "<FEAT> -     tool_id (%d) found at gco id = %d\n",
                 static_cast<int>(t), old);
  const int s = solid_of(slots, s0, old);
  if (s < 0) return;
  progress_debug(target ? "<FEAT> - Target sol_id = %d\n" : "<FEAT> - Tool sol_id = %d\n", s);
  const int now = feat[index].gco_id;
  // Features already merged into the target must follow it to the new result. With s at 57 and the
  // new id 90, every earlier entry marked -3 that points at 57 now points at 90.
  if (target)
    for (int j = 0; j < index; ++j)
      if (feat[j].gco_id == s && feat[j].ftype_id == -3) {
        progress_debug("<FEAT> - Setting previous tool 'feat[%d].gco_id' '%s' from %d to %d\n", j, feat[j].fname, s,
                       now);
        feat[j].gco_id = now;
      }
  for (int j = 0; j < index; ++j) {
    // For a target, entries marked -3 were dealt with above, so this looks for the feature that
    // still stands for the solid. The first one found ends the function.
    if (feat[j].gco_id != s || (target && feat[j].ftype_id == -3)) continue;
    // For an open solid s and old are the same slot, and the second assignment merely repeats the
    // first.
    slots[s].id = -1;
    slots[old].id = -1;
    invalidate_brep(slots, n, old);
    progress_debug(target ? "<FEAT> - Setting Target 'feat[%d].gco_id' '%s' from %d to %d\n"
                          : "<FEAT> - Setting Tool 'feat[%d].gco_id' '%s' from %d to %d\n",
                   j, feat[j].fname, s, now);
    feat[j].ftype_id = -3;
    feat[j].gco_id = now;
    feat[index].ftype_id = FEAT_PRIM;
    return;
  }
}

}  // namespace

int read_feature_body(tag_t body, int layer, int index, feat_struc* feat, gco_slot* slots, int capacity,
                      int* next_gco_id, int* out_word, int colour_index) {
  if (!feat || index < 0 || !slots || !next_gco_id) return 0;
  // Taken before the read, this splits the slots into earlier history and new body; the search for
  // the body and both consume loops depend on it.
  const int s0 = *next_gco_id;
  int type = 0;
  // A null body or a failed query gives type 0. A body that is not null is still read then, but
  // gets no volume primitive.
  if (!body || UF_MODL_ask_body_type(body, &type) != 0) type = 0;
  if (type == 5601)
    progress_debug("<FEAT> -     body id (%d) is a SOLID body\n", static_cast<int>(body));
  else if (type == 5602)
    progress_debug("<FEAT> -     body id (%d) is a SHEET body\n", static_cast<int>(body));
  else
    progress_debug("<FEAT> -     body id (%d) not a SHEET or a SOLID body\n", static_cast<int>(body));
  progress_debug("<FEAT> -     processing body_id (%d) into gco\n", static_cast<int>(body));
  if (body) RD_ps_solid_UG(body, layer, slots, capacity, next_gco_id, out_word, colour_index);
  int at = -1;
  for (int i = s0; i < *next_gco_id && at < 0; ++i)
    if (is_body(slots, *next_gco_id, i) && slots[i].id == static_cast<int>(body)) at = i;
  if (at >= 0) {
    slots[at].header->subordinate = 'g';
    // For a solid this is provisional and is replaced by the primitive's slot below. A sheet keeps
    // it, and so does a solid when no slot is left for the primitive.
    feat[index].gco_id = at;
    progress_debug("<FEAT> -     body_id (%d) at gco id = %d\n", static_cast<int>(body), at);
  }
  progress_debug("<FEAT> -     Finished processing body_id (%d)\n", static_cast<int>(body));
  // Nothing read: no primitive on the feature's old gco_id and nothing consumed.
  if (at < 0) return 0;
  if (type == 5601 && *next_gco_id < capacity) {
    progress_debug("<FEAT> -    creating volume prim at gco id %d for brep gco %d\n", *next_gco_id, at);
    gco::psol* p = create_psol(2600, 14);
    // This link is what solid_of follows when a later feature consumes the body.
    if (p) p->prim_id = at;
    gco_slot& s = slots[*next_gco_id];
    s.record = p;
    s.header = create_entity_header(600, GCO_PSOL, layer, 'm', 'y', 'y', 'g');
    // Body and primitive carry the same tag; lookups by tag tell them apart through is_body.
    s.id = static_cast<int>(body);
    feat[index].gco_id = *next_gco_id;
    ++*next_gco_id;
  }
  // The feature's gco_id must be final by now, since consume copies it into the earlier entries.
  // The list is copied because consume writes to feat during the loop.
  const auto targets = feat[index].target_ref_feats;
  for (tag_t t : targets) consume(t, true, slots, s0, *next_gco_id, index, feat);
  const auto tools = feat[index].tool_ref_feats;
  for (tag_t t : tools) consume(t, false, slots, s0, *next_gco_id, index, feat);
  return 0;
}

// Walks from the body to its faces and from each face to its edges, taking ids from the records.
// An edge shared by two faces is reached twice, which changes nothing. A face that cannot be
// resolved is skipped together with its edges.
int invalidate_brep(gco_slot* slots, int count, int brep) {
  progress_debug("<FEAT> - invalidating brep %d\n", brep);
  if (!slots || !is_body(slots, count, brep)) return 0;
  const auto* b = static_cast<const gco::bsolid*>(slots[brep].record);
  const int nf = bsolid_face_count(b);
  for (int k = 0; b->faceid && k < nf; ++k) {
    const int f = b->faceid[k];
    auto* face = rec<gco::face>(slots, count, f, GCO_FACE);
    if (!face) continue;
    invalidate(slots, count, f);
    invalidate(slots, count, face->surfid);
    const int uses = face_edge_use_count(face);
    for (int u = 0; face->edgeptr && u < uses; ++u) {
      const int e = face->edgeptr[u];
      auto* edge = rec<gco::edge>(slots, count, e, GCO_EDGE);
      if (!edge) continue;
      invalidate(slots, count, e);
      invalidate(slots, count, edge->curvid);
      invalidate(slots, count, edge->vertid[0]);
      invalidate(slots, count, edge->vertid[1]);
    }
  }
  return 0;
}

// Compares coordinates instead of vertex ids, because edges from two separate reads have vertices
// in different slots even where the points coincide.
int edges_share_end_vertices(const gco_slot* slots, int count, int a, int b) {
  const auto* ea = is_type(slots, count, a, GCO_EDGE) ? static_cast<const gco::edge*>(slots[a].record) : nullptr;
  const auto* eb = is_type(slots, count, b, GCO_EDGE) ? static_cast<const gco::edge*>(slots[b].record) : nullptr;
  if (!ea || !eb) return 0;
  const gco::vertex* v[4] = {};
  const int ids[4] = {ea->vertid[0], ea->vertid[1], eb->vertid[0], eb->vertid[1]};
  for (int i = 0; i < 4; ++i) {
    if (!is_type(slots, count, ids[i], GCO_VERTEX)) return 0;
    v[i] = static_cast<const gco::vertex*>(slots[ids[i]].record);
  }
  auto same = [](const gco::vertex* p, const gco::vertex* q) {
    // The limit applies to each coordinate by itself: 1.0 and 1.0000005 agree, 1.0 and 1.000002 do
    // not.
    return std::fabs(p->org[0] - q->org[0]) < 1e-6 && std::fabs(p->org[1] - q->org[1]) < 1e-6 &&
           std::fabs(p->org[2] - q->org[2]) < 1e-6;
  };
  int m[2] = {-1, -1};
  // The same direction is tried before the reversed one. For edges P to Q and Q to P the second
  // test succeeds and m becomes 3, 2; m serves only the log line.
  if (same(v[0], v[2]) && same(v[1], v[3])) {
    m[0] = 2;
    m[1] = 3;
  } else if (same(v[0], v[3]) && same(v[1], v[2])) {
    m[0] = 3;
    m[1] = 2;
  } else {
    return 0;
  }
  progress_debug("INFO : Vertex %d matches vertex %d (and %d matches %d)\n", ids[0], ids[m[0]], ids[1], ids[m[1]]);
  progress_debug("INFO : Edge %d to be replaced with edge %d\n", b, a);
  return 1;
}

namespace {

gco::edge* edge_at(gco_slot* slots, int n, int i) { return rec<gco::edge>(slots, n, i, GCO_EDGE); }

// The sense of edge e in the first loop of its first face times that face's direction; 1
// when the face or the use is not found.
int old_sense(gco_slot* slots, int n, const gco::edge* e, int id) {
  // faceid[0] is the face the edge had before re-edging, which writes the attached face to
  // faceid[1]. The answer therefore stays the same after the edge has been tied.
  const auto* f = rec<gco::face>(slots, n, e->faceid[0], GCO_FACE);
  if (!f) return 1;
  // The loop's count is capped by the face's total, so a count of 6 on a face with 4 uses reads
  // only 4 entries.
  const int uses = f->ndom > 0 && f->nedges ? std::min(f->nedges[0], face_edge_use_count(f)) : 0;
  for (int k = 0; f->edgeptr && f->direction && k < uses; ++k)
    if (f->edgeptr[k] == id) return sign_of(f->dirn) * sign_of(f->direction[k]);
  // Reached when the face exists but its first loop does not show the edge: the face's own sign is
  // returned.
  return sign_of(f->dirn);
}

// Gives F's first loop `size` uses, keeping the other loops; dropped curves are freed.
bool resize_first_loop(gco::face* f, int size) {
  // The caller must have checked nedges and edgeptr. With loops of 4 and 3 uses and a new size of
  // 6, total is 7, rest is 3 and the new arrays carry 9 uses.
  const int total = face_edge_use_count(f);
  const int first = f->nedges[0];
  const int rest = total - first;
  auto* ptr = new (std::nothrow) int32_t[static_cast<size_t>(size + rest) + 1]();
  auto* dir = new (std::nothrow) int32_t[static_cast<size_t>(size + rest) + 1]();
  auto* crv = new (std::nothrow) gco::pcurve*[static_cast<size_t>(size + rest) + 1]();
  // All three arrays are obtained before the face is touched, so a failed allocation leaves it as
  // it was.
  if (!ptr || !dir || !crv) {
    delete[] ptr;
    delete[] dir;
    delete[] crv;
    return false;
  }
  for (int k = 0; k < size; ++k) dir[k] = 1;
  // Kept curves move over as pointers; those beyond the new size have no place in the new array
  // and are freed here.
  for (int k = 0; k < first; ++k) {
    if (k < size) {
      ptr[k] = f->edgeptr[k];
      dir[k] = f->direction ? f->direction[k] : 1;
      crv[k] = f->edgecurve ? f->edgecurve[k] : nullptr;
    } else if (f->edgecurve) {
      free_pcurve(&f->edgecurve[k]);
    }
  }
  // Later loops shift with the new size: when the first loop grows from 4 to 6, the use at index 4
  // moves to index 6.
  for (int k = 0; k < rest; ++k) {
    ptr[size + k] = f->edgeptr[first + k];
    dir[size + k] = f->direction ? f->direction[first + k] : 1;
    crv[size + k] = f->edgecurve ? f->edgecurve[first + k] : nullptr;
  }
  delete[] f->edgeptr;
  delete[] f->direction;
  // Only the pointer array goes; the curves in it now belong to the new array or have been freed.
  delete[] f->edgecurve;
  f->edgeptr = ptr;
  f->direction = dir;
  f->edgecurve = crv;
  f->nedges[0] = size;
  return true;
}

// Compares slot ids, which suits edges of one body, where neighbours refer to the same vertex
// slot.
bool shares_vertex(const gco::edge* a, const gco::edge* b) {
  return a->vertid[0] == b->vertid[0] || a->vertid[0] == b->vertid[1] || a->vertid[1] == b->vertid[0] ||
         a->vertid[1] == b->vertid[1];
}

}  // namespace

// Open edges, those with one face, are collected from the attached face and from the body. Edges
// with equal end points are paired and the body's edge takes the new edge's place. If not all can
// be paired, the face's first loop is rebuilt from the body's open edges.
int reedge_attached_face(gco_slot* slots, int* next_gco_id, int body_first, int face_first) {
  const int n = slots && next_gco_id ? *next_gco_id : 0;
  const int s1 = std::max(0, body_first);
  // The outer max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. With n 50, body_first 10 and face_first 80, the split lands at 50 and no attached
  // face is found.
  const int s2 = std::clamp(face_first, s1, std::max(n, s1));
  int fid = -1;
  for (int i = s2; i < n && fid < 0; ++i)
    if (is_type(slots, n, i, GCO_FACE)) fid = i;
  gco::face* f = fid >= 0 ? static_cast<gco::face*>(slots[fid].record) : nullptr;
  const int uses = f ? face_edge_use_count(f) : 0;
  const int e0 = f && f->ndom > 0 && f->nedges && f->edgeptr && uses > 0 ? std::min(f->nedges[0], uses) : 0;
  if (e0 <= 0) {
    progress_error("Error - Unable to find edges for attached face\n");
    return -1;
  }
  std::vector<int> fresh, old;
  for (int i = s2; i < n; ++i)
    if (const gco::edge* e = edge_at(slots, n, i); e && e->nface == 1) fresh.push_back(i);
  // With no open edge there is nothing to tie, so the face is only reversed.
  if (fresh.empty()) {
    f->dirn = -f->dirn;
    return 0;
  }
  const bool code_debug = std::getenv("QVL_CODE_DEBUG") != nullptr;
  for (int i = s1; i < s2; ++i) {
    if (const gco::edge* e = edge_at(slots, n, i)) {
      progress_read("EDGE gco id %d\n", i);
      if (e->nface == 1) old.push_back(i);
    } else if (code_debug && is_type(slots, n, i, GCO_FACE)) {
      progress_debug("FACE gco id %d\n", i);
      dump_face(static_cast<const gco::face*>(slots[i].record));
    }
  }
  // With both lists emptied no pair is tried, and the later comparison of 0 with 0 takes the
  // branch that only reverses the face.
  if (old.size() > fresh.size()) {
    progress_error("Error - processing edges referencing a single face\n");
    old.clear();
    fresh.clear();
  }
  if (old.empty() || fresh.empty() || old.size() != fresh.size())
    progress_debug("<FEAT> - Info - Mis-match of bad edges for attached face\n");
  size_t matched = 0;
  for (size_t c = 0; c < fresh.size() && !old.empty(); ++c) {
    int hit = -1;
    for (int o : old)
      if (edges_share_end_vertices(slots, n, fresh[c], o)) {
        hit = o;
        break;
      }
    // One unmatched edge ends the pairing. Pairs made before it stay tied until the rebuild below
    // writes the loop again.
    if (hit < 0) break;
    // The use of the new edge in F (its position in N when F does not hold it).
    int pos = -1;
    for (int k = 0; k < uses && pos < 0; ++k)
      if (f->edgeptr[k] == fresh[c]) pos = k;
    if (pos < 0 && static_cast<int>(c) < uses) pos = static_cast<int>(c);
    gco::edge* e = edge_at(slots, n, hit);
    e->nface = 2;
    e->faceid[1] = fid;
    if (pos >= 0) {
      f->edgeptr[pos] = hit;
      if (f->direction) f->direction[pos] = old_sense(slots, n, e, hit);
    }
    slots[fresh[c]].id = -1;
    ++matched;
  }
  // Complete pairing keeps the loop's order and reverses the face as a whole.
  if (matched == fresh.size()) {
    f->dirn = -f->dirn;
  } else {
    if (feature_trace_on()) progress_warn("INFO : Warning - No matching vertices found for attached face\n");
    const int size = static_cast<int>(old.size());
    if (size > 0 && resize_first_loop(f, size)) {
      std::vector<bool> used(old.size(), false);
      // The direction is chosen so that its sign times the face's is the opposite of the old
      // face's sense. An old sense of 1 on a face with dirn -1 gives direction 1. The array is
      // never null here, because resize_first_loop has just created it.
      auto place = [&](int k, size_t o) {
        used[o] = true;
        gco::edge* e = edge_at(slots, n, old[o]);
        e->nface = 2;
        e->faceid[1] = fid;
        f->edgeptr[k] = old[o];
        f->direction[k] = -old_sense(slots, n, e, old[o]) * sign_of(f->dirn);
      };
      // The first old edge starts the chain, which is why the search below begins at 1.
      place(0, 0);
      for (int k = 1; k < size; ++k) {
        // Each position takes the first unused edge that shares a vertex with the edge placed
        // before it, so the loop follows the connected boundary, not the order of the slots.
        const gco::edge* prev = edge_at(slots, n, f->edgeptr[k - 1]);
        for (size_t o = 1; prev && o < old.size(); ++o)
          if (!used[o] && shares_vertex(prev, edge_at(slots, n, old[o]))) {
            place(k, o);
            break;
          }
      }
      for (int e : fresh) slots[e].id = -1;
      for (size_t o = 0; o < old.size(); ++o)
        if (!used[o]) progress_error("Error - edge matching failed\n");
    }
  }
  // Vertices lose the new edges that were dropped.
  for (int i = s1; i < n; ++i) {
    auto* v = rec<gco::vertex>(slots, n, i, GCO_VERTEX);
    if (!v || v->ncurves <= 0 || !v->edgelist) continue;
    // Dropped from the list, not only from the count, so the count still names its edges.
    int kept = 0;
    // Compacts in place: kept never passes k, so no entry is overwritten before it is read. With
    // edge 9 dropped, the list 7, 9, 12 becomes 7, 12 and the count 2.
    for (int k = 0; k < v->ncurves; ++k)
      if (std::find(fresh.begin(), fresh.end(), v->edgelist[k]) == fresh.end()) v->edgelist[kept++] = v->edgelist[k];
    if (kept == v->ncurves) continue;
    v->ncurves = kept;
    if (v->ncurves == 0) progress_error("INFO : Vertex %d has no edges - invalidated\n", i);
  }
  if (feature_trace_on()) {
    progress_debug("INFO : Re-edged face %d ==> \n", fid);
    dump_face(f);
  }
  return 0;
}
