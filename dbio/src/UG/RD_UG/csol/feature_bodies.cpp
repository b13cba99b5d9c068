// A feature's body standing in the history, consuming earlier solids; the re-edging of a
// face attached to a body read before. Every slot id taken from a record is range-checked.
#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dbio/src/UG/RD_UG/ug_solid_bodies.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/vertex.h"
#include "platform/nxopen/uf_bodies.h"

namespace {

bool is_type(const gco_slot* slots, int n, int i, int type) {
  return i >= 0 && i < n && slots[i].header && slots[i].header->type == type && slots[i].record;
}
bool is_body(const gco_slot* slots, int n, int i) {
  return is_type(slots, n, i, GCO_BSOLID) || is_type(slots, n, i, GCO_OSOLID);
}
template <class T>
T* rec(gco_slot* slots, int n, int i, int type) {
  return is_type(slots, n, i, type) ? static_cast<T*>(slots[i].record) : nullptr;
}
void invalidate(gco_slot* slots, int n, int i) {
  if (i >= 0 && i < n) slots[i].id = -1;
}

// The earlier solid that body slot `old` stands for: itself for an open solid, else the
// first later slot below s0 holding a volume primitive on it; -1.
int solid_of(const gco_slot* slots, int s0, int old) {
  if (slots[old].header->type == GCO_OSOLID) return old;
  for (int i = old + 1; i < s0; ++i)
    if (is_type(slots, s0, i, GCO_PSOL)) {
      const auto* p = static_cast<const gco::psol*>(slots[i].record);
      if (p->kind == 14 && p->prim_id == old) return i;
    }
  return -1;
}

void consume(tag_t t, bool target, gco_slot* slots, int s0, int n, int index, feat_struc* feat) {
  int old = -1;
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
  if (target)
    for (int j = 0; j < index; ++j)
      if (feat[j].gco_id == s && feat[j].ftype_id == -3) {
        progress_debug("<FEAT> - Setting previous tool 'feat[%d].gco_id' '%s' from %d to %d\n", j, feat[j].fname, s,
                       now);
        feat[j].gco_id = now;
      }
  for (int j = 0; j < index; ++j) {
    if (feat[j].gco_id != s || (target && feat[j].ftype_id == -3)) continue;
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
  const int s0 = *next_gco_id;
  int type = 0;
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
    feat[index].gco_id = at;
    progress_debug("<FEAT> -     body_id (%d) at gco id = %d\n", static_cast<int>(body), at);
  }
  progress_debug("<FEAT> -     Finished processing body_id (%d)\n", static_cast<int>(body));
  // Nothing read: no primitive on the feature's old gco_id and nothing consumed.
  if (at < 0) return 0;
  if (type == 5601 && *next_gco_id < capacity) {
    progress_debug("<FEAT> -    creating volume prim at gco id %d for brep gco %d\n", *next_gco_id, at);
    gco::psol* p = create_psol(2600, 14);
    if (p) p->prim_id = at;
    gco_slot& s = slots[*next_gco_id];
    s.record = p;
    s.header = create_entity_header(600, GCO_PSOL, layer, 'm', 'y', 'y', 'g');
    s.id = static_cast<int>(body);
    feat[index].gco_id = *next_gco_id;
    ++*next_gco_id;
  }
  const auto targets = feat[index].target_ref_feats;
  for (tag_t t : targets) consume(t, true, slots, s0, *next_gco_id, index, feat);
  const auto tools = feat[index].tool_ref_feats;
  for (tag_t t : tools) consume(t, false, slots, s0, *next_gco_id, index, feat);
  return 0;
}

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
    return std::fabs(p->org[0] - q->org[0]) < 1e-6 && std::fabs(p->org[1] - q->org[1]) < 1e-6 &&
           std::fabs(p->org[2] - q->org[2]) < 1e-6;
  };
  int m[2] = {-1, -1};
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
