// Face extraction services of facetting.

#include "brep/facet/face_extraction.h"

#include <array>
#include <cstdint>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "brep/check/topology_check.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

// The longer array is filled before the old one is freed, so a failure leaves the vertex as it
// was. The id is appended without a check for duplicates, which is left to the caller.
int add_vertex_edge(gco_block* block, int vertex_id, int edge_id) {
  gco_slot* s = gco_slot_at(block, vertex_id);
  if (s == nullptr || s->record == nullptr ||
      *static_cast<const int32_t*>(s->record) != GCO_VERTEX)
    return -1;
  auto* v = static_cast<gco::vertex*>(s->record);
  if (v->ncurves < 0 || v->ncurves >= 32767 || (v->ncurves > 0 && v->edgelist == nullptr))
    return -1;
  auto* list = new (std::nothrow) int32_t[v->ncurves + 1];
  if (list == nullptr) return -1;
  for (int i = 0; i < v->ncurves; ++i) list[i] = v->edgelist[i];
  list[v->ncurves] = edge_id;
  delete[] v->edgelist;
  v->edgelist = list;
  ++v->ncurves;
  return 0;
}

namespace {

// Tests the type tag in the record's first 32-bit word, not the slot's header. T has to be the
// struct that belongs to type; nothing here checks that.
template <typename T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

bool slot_has_entity(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s != nullptr && (s->header != nullptr || s->record != nullptr);
}

// The next free work slot (room was made before), or -1.
int take_slot(gco_block* work) {
  if (work->count >= work->capacity) return -1;
  gco_slot& s = work->slots[work->count];
  s = gco_slot{};
  return work->count++;
}

// Puts record and a new header into the next slot; -1 when either is missing (the record
// is then released by the caller's free of the block only if stored).
int store_new(gco_block* work, int source_id, int type, int layer, char subordinate,
              void* record) {
  const int k = take_slot(work);
  if (k < 0) return -1;
  gco_slot& s = work->slots[k];
  // The slot keeps the source's id, while references between the copied records are work slot
  // indices.
  s.id = source_id;
  s.second_id = -1;
  s.record = record;
  s.header = create_entity_header(600, type, layer, 'm', 'y', 'y', subordinate);
  return (record != nullptr && s.header != nullptr) ? k : -1;
}

int set_vertex_list(gco::vertex* v, std::initializer_list<int> ids) {
  auto* list = new (std::nothrow) int32_t[ids.size()];
  if (list == nullptr) return -1;
  int n = 0;
  for (int id : ids) list[n++] = id;
  delete[] v->edgelist;
  v->edgelist = list;
  v->ncurves = n;
  return 0;
}

int count_in_list(const gco::vertex* v, int id) {
  int n = 0;
  for (int i = 0; i < v->ncurves; ++i) n += v->edgelist[i] == id ? 1 : 0;
  return n;
}

}  // namespace

// Builds a one-face solid: solid at slot k, face at k + 1, surface at k + 2, then edge and curve
// pairs mixed with lone vertices, and last the junction vertices. Returns 0; -1 for unusable input
// or a failed copy; -2 when no solid lists the face; -3 when the block cannot grow or a junction
// vertex cannot be made. After a failure work may hold a partial copy, which the caller has to
// release.
int extract_face_to_work_block(gco_block* source, int face_id, gco_block* work,
                               int* work_solid) {
  if (source == nullptr || work == nullptr) return -1;
  gco_slot* fslot = gco_slot_at(source, face_id);
  auto* sf = record_of<gco::face>(source, face_id, GCO_FACE);
  if (sf == nullptr) return -1;
  const int nuses = face_edge_use_count(sf);
  if (nuses < 0 || (nuses > 0 && (sf->edgeptr == nullptr || sf->direction == nullptr)))
    return -1;

  gco_slot* sslot = gco_slot_at(source, sf->solid);
  if (sslot == nullptr || sslot->header == nullptr ||
      (sslot->header->type != GCO_BSOLID && sslot->header->type != GCO_OSOLID))
    return -2;
  // The header may name either solid type, but the record must carry the GCO_BSOLID tag; otherwise
  // nf is -1 and the face counts as unlisted.
  auto* solid = record_of<gco::bsolid>(source, sf->solid, GCO_BSOLID);
  const int nf = solid ? bsolid_face_count(solid) : -1;
  bool listed = false;
  for (int i = 0; i < nf && !listed; ++i) listed = solid->faceid[i] == face_id;
  if (!listed) return -2;
  const int layer = sslot->header->layer;

  int c = 0, e = 0;
  for (int i = 0; i < nuses; ++i) {
    if (sf->edgeptr[i] != 0) ++c;
    if (sf->edgeptr[i] > 0) ++e;
  }
  // Three slots for solid, face and surface, three per edge use (edge, curve, junction vertex) and
  // one per lone vertex: 4 edges and 1 lone vertex give 5 + 8 + 3 = 16. Edges used twice need
  // fewer. take_slot does not grow the block, so the room has to be made here.
  const int need = c + 2 * e + 3;
  if (work->count + need > work->capacity && grow_gco_block(work, need) != 0) {
    progress_error("Error in processing - insufficient memory\n");
    return -3;
  }

  // Solid and face.
  const int k = work->count;
  // The face's slot is named before the face is stored, and so is the surface's below; nothing
  // else may take a slot in between.
  const int32_t one = 1, face_slot = k + 1;
  if (store_new(work, sslot->id, GCO_OSOLID, layer, 'n',
                create_bsolid(2400, 1, 1, &one, &face_slot)) < 0)
    return -1;
  gco::face* wf = copy_face(&sf);
  if (store_new(work, fslot->id, GCO_FACE, layer, 'g', wf) < 0) return -1;
  wf->solid = k;
  wf->surfid = k + 2;
  if (check_gco_pointer(GCO_KIND_ATTRIBUTES, &fslot->attrs) == 0 &&
      (work->slots[k + 1].attrs = copy_attributes(&fslot->attrs)) == nullptr)
    return -1;

  // Surface.
  if (!slot_has_entity(source, sf->surfid)) return -1;
  {
    const int s = take_slot(work);
    if (s < 0 || copy_gco_data(source->slots, sf->surfid, work->slots, s) != 0) return -1;
    work->slots[s].second_id = -1;
  }

  // First pass: edges with their curves, and vertex-loop vertices.
  // Source edge -> work edge: a short list searched in turn (a face has a few dozen uses),
  // a map past that.
  constexpr int kListedUses = 64;
  std::vector<std::pair<int, int>> edge_list;
  std::map<int, int> edge_map;
  const bool listed_uses = nuses <= kListedUses;
  if (listed_uses) edge_list.reserve(static_cast<std::size_t>(nuses));
  auto copy_of = [&](int id) {
    if (!listed_uses) {
      const auto it = edge_map.find(id);
      return it == edge_map.end() ? -1 : it->second;
    }
    for (const auto& [from, to] : edge_list)
      if (from == id) return to;
    return -1;
  };
  for (int i = 0; i < nuses; ++i) {
    const int id = sf->edgeptr[i];
    if (id > 0) {
      auto* se = record_of<gco::edge>(source, id, GCO_EDGE);
      if (se == nullptr || !slot_has_entity(source, se->curvid)) return -1;
      // A second use of an edge by this face, as at a seam, shares the first copy and its curve,
      // and enters the face on both sides of the edge.
      if (const int copied = copy_of(id); copied >= 0) {
        auto* we = static_cast<gco::edge*>(work->slots[copied].record);
        we->nface = 2;
        we->faceid[1] = k + 1;
        wf->edgeptr[i] = copied;
        continue;
      }
      const int32_t faces[2] = {k + 1, -1};
      // The curve's slot is a forecast, computed before store_new takes one: with count 10 the
      // edge goes to 10 and names curve 11, which the next take_slot must return. The vertex ids
      // remain the source's until the second pass.
      const int ek = store_new(work, source->slots[id].id, GCO_EDGE, layer, 'g',
                               create_edge(2200, work->count + 1, 1, faces, se->vertid));
      if (ek < 0) return -1;
      const int ck = take_slot(work);
      if (ck < 0 || copy_gco_data(source->slots, se->curvid, work->slots, ck) != 0) return -1;
      work->slots[ck].second_id = -1;
      if (listed_uses) edge_list.emplace_back(id, ek);
      else edge_map[id] = ek;
      wf->edgeptr[i] = ek;
    } else if (id < 0) {
      gco::vertex* sv = record_of<gco::vertex>(source, lone_vertex_id(id), GCO_VERTEX);
      if (sv == nullptr) return -1;
      gco::vertex* wv = copy_vertex(&sv);
      const int vk = store_new(work, source->slots[lone_vertex_id(id)].id, GCO_VERTEX, layer, 'g', wv);
      if (vk < 0) return -1;
      wv->solid = k;
      // A lone vertex's edge list would name source slots; it has no edges in the copy.
      delete[] wv->edgelist;
      wv->edgelist = nullptr;
      wv->ncurves = 0;
      // The minus sign marks a lone vertex; vk lies above k + 2, so it cannot be 0.
      wf->edgeptr[i] = -vk;
    }
  }

  // Second pass: one vertex per junction of two edge uses. assigned[edge][end] is the
  // work vertex given to that end so far (-1: open), so that the two uses of a twice-used
  // edge share their vertices.
  // Indexed by work slot: every work edge lies below the count.
  std::vector<std::array<int, 2>> assigned(static_cast<std::size_t>(work->count), {-1, -1});
  int first = 0;
  for (int l = 0; l < wf->ndom; ++l) {
    const int n = wf->nedges[l];
    int q = -1;  // predecessor: the loop's last edge use
    // Starting from the last edge use joins the loop's end to its beginning. A loop without edge
    // uses leaves q at -1 and is passed over; with a single edge use, q equals p and the edge's
    // two ends are joined.
    for (int j = n - 1; j >= 0 && q < 0; --j)
      if (wf->edgeptr[first + j] > 0) q = first + j;
    for (int j = 0; j < n && q >= 0; ++j) {
      const int p = first + j;
      if (wf->edgeptr[p] <= 0) continue;
      const int pe = wf->edgeptr[p], qe = wf->edgeptr[q];
      // A reversed edge starts at its end 1. For P reversed after Q forward, p_end and q_end are
      // both 1; if P and Q are also the same edge, ap and aq below name the same entry.
      const int p_end = sf->direction[p] >= 1 ? 0 : 1;  // P's start
      const int q_end = sf->direction[q] >= 1 ? 1 : 0;  // Q's end
      auto* wpe = static_cast<gco::edge*>(work->slots[pe].record);
      auto* wqe = static_cast<gco::edge*>(work->slots[qe].record);
      int& ap = assigned[static_cast<std::size_t>(pe)][static_cast<std::size_t>(p_end)];
      int& aq = assigned[static_cast<std::size_t>(qe)][static_cast<std::size_t>(q_end)];
      if (ap >= 0 || aq >= 0) {
        const int v = ap >= 0 ? ap : aq;
        auto* wv = static_cast<gco::vertex*>(work->slots[v].record);
        // Determined before ap and aq are filled in, which would hide the open end. Two entries
        // for one edge are the limit, enough for a closed edge with both ends at this vertex.
        const int open_edge = ap < 0 ? pe : (aq < 0 ? qe : -1);
        if (ap < 0) { ap = v; wpe->vertid[p_end] = v; }
        if (aq < 0) { aq = v; wqe->vertid[q_end] = v; }
        if (open_edge > 0 && count_in_list(wv, open_edge) < 2 &&
            add_vertex_edge(work, v, open_edge) != 0)
          progress_error("Error in addition of vertex to edge\n");
      } else {
        // The source vertex is read from P's start alone. Q's own vertex is not compared, so the
        // order of uses in the loop decides what is joined.
        const int sv_id = static_cast<gco::edge*>(source->slots[sf->edgeptr[p]].record)
                              ->vertid[p_end];
        gco::vertex* sv = record_of<gco::vertex>(source, sv_id, GCO_VERTEX);
        if (sv == nullptr) return -1;
        const int vk = take_slot(work);
        if (vk < 0) return -3;
        gco_slot& vs = work->slots[vk];
        vs.id = source->slots[sv_id].id;
        vs.second_id = -1;
        auto* wv = copy_vertex(&sv);
        vs.record = wv;
        if (wv == nullptr) return -3;
        if ((vs.header = copy_entity_header(&source->slots[sv_id].header)) == nullptr)
          return -3;
        wv->solid = k;
        ap = vk;
        aq = vk;
        wpe->vertid[p_end] = vk;
        wqe->vertid[q_end] = vk;
        // If the source vertex lists at most one edge, a closed edge is entered once; otherwise
        // both uses are entered, so a closed edge appears twice.
        if (sv->ncurves <= 1) {
          if (set_vertex_list(wv, {pe}) != 0) return -3;
          if (qe != pe && add_vertex_edge(work, vk, qe) != 0)
            progress_error("Error in addition of vertex to edge\n");
        } else if (set_vertex_list(wv, {pe, qe}) != 0) {
          return -3;
        }
      }
      q = p;
    }
    first += n;
  }

  *work_solid = k;
  // A topology error is printed but does not change the return value.
  if (check_brep_topology(work, k) != 0) progress_error("Error in topology\n");
  return 0;
}

// Works in a scratch block and appends it to dest, so a failed extraction adds nothing to dest.
int extract_face_as_solid(gco_block* source, int face_id, int mode, gco_block* dest, int* solid_id) {
  if (mode != 1 || !source || !dest) return -1;
  gco_block work;
  int work_solid = -1;
  const int r = extract_face_to_work_block(source, face_id, &work, &work_solid);
  if (r != 0) {
    release_scratch_block(&work);
    return r;
  }
  // The append takes live slots only: the copy keeps every slot it made.
  for (int i = 0; i < work.count; ++i)
    if (work.slots[i].header && work.slots[i].record && work.slots[i].id < 0) work.slots[i].id = 0;
  // The solid's index in dest is the old count plus the live slots ahead of it in work: with 40
  // slots in dest and the solid first, it is 40. The old count has to be read before the copy, and
  // the rank before the scratch block is released.
  const int before = dest->count;
  int rank = 0;
  for (int i = 0; i < work_solid; ++i)
    if (work.slots[i].header && work.slots[i].record) ++rank;
  const int copied = copy_gco_block(&work, dest);
  release_scratch_block(&work);
  if (copied != 0) return -1;
  if (solid_id) *solid_id = before + rank;
  return 0;
}
