/*
 * Checks whether a solid can be written whole, copies its faces out as open solids when it cannot,
 * and cuts faces and edge curves where they are only C0. Work is passed on by slot index and
 * records are looked up again through checked helpers, because growing the block or splitting a
 * face can replace what a pointer refers to. The C0 preparation runs in a set order: pole splits
 * and edge data, face cuts, vertex curves, the solid's new face list, then edge division, which
 * walks that new list and so reaches the added faces too.
 */
#include "dbio/src/rezur/write/prep/solid_prep.h"

#include <algorithm>
#include <map>
#include <new>
#include <vector>

#include "brep/check/face_split_points.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/edge_c0_division.h"
#include "brep/prep/face_c0_split.h"
#include "brep/prep/prepare_brep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"

namespace rezur_write {

namespace {

// The slot id is not tested, so a solid already retired with id -1 can still be found and split.
gco::bsolid* solid_at(gco_block* block, int solid_id, gco_slot** slot = nullptr) {
  gco_slot* s = gco_slot_at(block, solid_id);
  if (!s || !s->header || (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) || !s->record)
    return nullptr;
  auto* b = static_cast<gco::bsolid*>(s->record);
  if (bsolid_face_count(b) < 0) return nullptr;
  if (slot) *slot = s;
  return b;
}

// A face with uses must have its edge, direction and uv curve arrays, so callers may index all
// three up to the use count without further tests.
gco::face* face_at(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction || !f->edgecurve))) return nullptr;
  return f;
}

template <class T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

int surface_type(gco_block* block, const gco::face* f) {
  gco_slot* s = gco_slot_at(block, f->surfid);
  return s && s->header && s->record ? s->header->type : 0;
}

bool srev_of_conic(gco_block* block, const gco::face* f) {
  auto* sr = record_of<gco::srevolution>(block, f->surfid, GCO_SREVOLUTION);
  return sr && sr->curve && sr->curve->curve_type == GCO_CONIC;
}

// Room for at least `need` more slots.
int ensure_room(gco_block* block, int need) {
  // The full need is requested, not the shortfall: with 10 slots free and 12 needed, growth by 12
  // is asked for. Slot pointers should be fetched after this call.
  if (block->capacity - block->count >= need) return 0;
  return grow_gco_block(block, std::max(need, 1));
}

void clear_slot(gco_slot* s) {
  // The data go first, while the slot still has its header; the final reset leaves no pointer to
  // freed memory behind.
  free_gco_data(s, 0);
  free_attributes(&s->attrs);
  free_relations(&s->rels);
  free_entity_header(&s->header);
  *s = gco_slot();
}

std::vector<int> solid_faces(const gco::bsolid* b) {
  const int n = bsolid_face_count(b);
  // A copy of the ids, so loops over it survive the solid's record being freed and replaced.
  return n > 0 ? std::vector<int>(b->faceid, b->faceid + n) : std::vector<int>();
}

// One face of the solid as an open solid at base n = block->count.
int face_to_tsurf(gco_block* block, int solid_id, int face_id) {
  gco::face* f = face_at(block, face_id);
  // An unusable face is passed over as a success, so the remaining faces of the solid are still
  // split.
  if (!f) return 0;
  const int total = face_edge_use_count(f);
  std::vector<int> edges, vertices;
  auto add_unique = [](std::vector<int>& v, int id) {
    if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
  };
  for (int i = 0; i < total; ++i) {
    // The sign tells the kind of use: uses 12, -7 and 0 give edge 12, vertex 7 and nothing. An
    // edge used twice, as on a seam, is collected once.
    const int use = f->edgeptr[i];
    if (use > 0) {
      gco::edge* e = record_of<gco::edge>(block, use, GCO_EDGE);
      if (!e) return -1;
      add_unique(edges, use);
    } else if (use < 0) {
      add_unique(vertices, -use);
    }
  }
  for (int i = 0; i < total; ++i)
    if (f->edgeptr[i] > 0) {
      gco::edge* e = record_of<gco::edge>(block, f->edgeptr[i], GCO_EDGE);
      // The start of the use is the edge's first vertex when it runs forward and its second when
      // it runs backward.
      add_unique(vertices, e->vertid[f->direction[i] > 0 ? 0 : 1]);
    }
  // An edge's other vertex is copied too, so no copied edge names a vertex of the old solid.
  for (int id : edges) {
    gco::edge* e = record_of<gco::edge>(block, id, GCO_EDGE);
    add_unique(vertices, e->vertid[0]);
    add_unique(vertices, e->vertid[1]);
  }
  // Every edge and vertex is verified before a slot is taken, so a failure up to here leaves the
  // block as it was.
  for (int v : vertices)
    if (!record_of<gco::vertex>(block, v, GCO_VERTEX)) return -1;
  // Three slots hold the solid, the face and the surface. A face with four edges and four vertices
  // needs 11: edges go to n + 3 up to n + 6, vertices to n + 7 up to n + 10.
  const int need = 3 + static_cast<int>(edges.size() + vertices.size());
  if (ensure_room(block, need) != 0) return -1;
  // Looked up again, and the slot references below are taken only now, because the growth may have
  // moved the table.
  f = face_at(block, face_id);
  const int n = block->count;
  gco_slot* slots = block->slots;
  gco_slot& src_face = slots[face_id];
  gco_slot& src_solid = slots[solid_id];
  const int surface_id = f->surfid;
  const gco_slot* surface = gco_slot_at(block, surface_id);
  if (!surface || !surface->header || !surface->record ||
      copy_gco_data(slots, surface_id, slots, n + 2) != 0) {
    progress_error("Error trying to copy surface id %d for face id %d\n", surface_id, face_id);
    return -1;
  }
  std::map<int, int> new_edge, new_vertex;
  for (size_t k = 0; k < edges.size(); ++k) new_edge[edges[k]] = n + 3 + static_cast<int>(k);
  for (size_t k = 0; k < vertices.size(); ++k)
    new_vertex[vertices[k]] = n + 3 + static_cast<int>(edges.size() + k);
  bool ok = true;
  gco::face* fc = copy_face(&f);
  entity_header* fh = src_face.header ? copy_entity_header(&src_face.header) : nullptr;
  ok = fc && fh;
  if (ok) {
    // The copied face still holds old slot numbers; solid, surface and uses are all redirected to
    // the new slots, with the minus sign of vertex uses kept.
    fc->solid = n;
    fc->surfid = n + 2;
    for (int i = 0; i < total; ++i) {
      if (fc->edgeptr[i] > 0) fc->edgeptr[i] = new_edge[fc->edgeptr[i]];
      else if (fc->edgeptr[i] < 0) fc->edgeptr[i] = -new_vertex[-fc->edgeptr[i]];
    }
    slots[n + 1].id = src_face.id;
    slots[n + 1].header = fh;
    slots[n + 1].record = fc;
  } else {
    if (fc) free_face(&fc);
    if (fh) free_entity_header(&fh);
  }
  for (size_t k = 0; ok && k < edges.size(); ++k) {
    gco_slot& src = slots[edges[k]];
    auto* e = static_cast<gco::edge*>(src.record);
    gco::edge* ec = copy_edge(&e);
    entity_header* eh = src.header ? copy_entity_header(&src.header) : nullptr;
    if (!ec || !eh) {
      if (ec) free_edge(&ec);
      if (eh) free_entity_header(&eh);
      ok = false;
      break;
    }
    // The copy bounds this one face, even where the source edge was shared with a neighbour.
    ec->nface = 1;
    ec->faceid[0] = n + 1;
    ec->faceid[1] = -1;
    // Both ends are sure to be in the map, because the collection above added both vertices of
    // every edge; a missing key would silently become slot 0.
    for (int j = 0; j < 2; ++j) ec->vertid[j] = new_vertex[ec->vertid[j]];
    gco_slot& dst = slots[new_edge[edges[k]]];
    dst.id = src.id;
    dst.header = eh;
    dst.record = ec;
  }
  for (size_t k = 0; ok && k < vertices.size(); ++k) {
    gco_slot& src = slots[vertices[k]];
    auto* v = static_cast<gco::vertex*>(src.record);
    gco::vertex* vc = copy_vertex(&v);
    entity_header* vh = src.header ? copy_entity_header(&src.header) : nullptr;
    if (!vc || !vh) {
      if (vc) free_vertex(&vc);
      if (vh) free_entity_header(&vh);
      ok = false;
      break;
    }
    // The list is compacted in place: if it holds edges 4, 9 and 12 and only 4 and 12 were copied,
    // their new numbers move to the front and ncurves becomes 2.
    int kept = 0;
    for (int j = 0; j < vc->ncurves; ++j) {
      const auto it = new_edge.find(vc->edgelist[j]);
      if (it != new_edge.end()) vc->edgelist[kept++] = it->second;
    }
    vc->ncurves = kept;
    vc->solid = n;
    gco_slot& dst = slots[new_vertex[vertices[k]]];
    dst.id = src.id;
    dst.header = vh;
    dst.record = vc;
  }
  if (ok) {
    const int32_t nfaces = 1, fid = n + 1;
    gco::bsolid* os = create_bsolid(2400, 0, 1, &nfaces, &fid);
    const int layer = src_solid.header ? src_solid.header->layer : 0;
    entity_header* oh = create_entity_header(600, GCO_OSOLID, layer, 'm', 'y', 'y', 'n');
    if (os && oh) {
      // The open solid goes by the id of its face, not that of the old solid, from which it takes
      // the layer.
      slots[n].id = src_face.id;
      slots[n].header = oh;
      slots[n].record = os;
    } else {
      if (os) free_bsolid(&os);
      if (oh) free_entity_header(&oh);
      ok = false;
    }
  }
  if (!ok) {
    // block->count has not been raised yet, so emptying the range restores the block's contents;
    // the added capacity remains.
    for (int i = n; i < n + need; ++i) clear_slot(&slots[i]);
    return -1;
  }
  // Raising the count last makes the whole group of slots part of the block in one step.
  block->count = n + need;
  return 0;
}

}  // namespace

int split_solid_to_tsurfs_4x(gco_block* block, int solid_id) {
  gco::bsolid* b = solid_at(block, solid_id);
  if (!b) return -1;
  // The solid would gain nothing from a split, so no slot is added.
  if (b->nshells == 1 && bsolid_face_count(b) == 1) return 0;
  try {
    for (int face_id : solid_faces(b)) {
      gco_slot* fs = gco_slot_at(block, face_id);
      if (!fs || fs->id == -9999) continue;
      if (face_to_tsurf(block, solid_id, face_id) != 0) return -1;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int check_solid_4x(gco_block* block, int solid_id) {
  gco::bsolid* b = solid_at(block, solid_id);
  if (!b) return -1;
  int sum = 0;
  for (int face_id : solid_faces(b)) {
    gco::face* f = face_at(block, face_id);
    if (f && srev_of_conic(block, f)) sum += split_edges_at_degenerate(face_id, block);
  }
  // Pole problems end the check at once; the face validation runs only when their sum is zero.
  if (sum != 0) return sum;
  return validate_solid_faces_block(block, solid_id);
}

int prepare_brep_solid_4x(gco_block* block, int solid_id, int* changed) {
  if (changed) *changed = 0;
  gco::bsolid* b = solid_at(block, solid_id);
  if (!b) return -1;
  // Marks the slots present before any split; it bounds the vertex sweep and shows at the end
  // whether slots were added.
  const int start_count = block->count;
  int result = 0;
  // The first failure is the one returned: -1 followed by 3 stays -1, and work goes on with the
  // next item.
  auto fail = [&](int code) {
    if (result == 0) result = code;
  };
  auto out_of_memory = [&]() {
    progress_error("Error in prepare brep - insufficient memory to perform split\n");
    run_status.write_status = 1;
    return -1;
  };
  const std::vector<int> faces = solid_faces(b);
  std::map<int, std::pair<int, int>> pieces;  // psurface faces: C0 pieces in u and v
  for (int face_id : faces) {
    gco::face* f = face_at(block, face_id);
    if (!f) continue;
    const int st = surface_type(block, f);
    if (st == GCO_PSURFACE || st == GCO_SPHERE || srev_of_conic(block, f)) {
      // Room is made before the pole split: with fewer than 100 slots free, 1000 more are
      // requested.
      if (block->capacity - block->count < 100 && grow_gco_block(block, 1000) != 0) return out_of_memory();
      split_edges_at_degenerate(face_id, block);
    }
    generate_face_edge_data_unit(block, face_id);
    f = face_at(block, face_id);
    if (!f) continue;
    int nu = 1, nv = 1;
    if (st == GCO_TCYLINDER && convert_tcyl_face_at_c0(block, face_id, &nu, &nv) != 0) run_status.write_status = 1;
    if (st == GCO_SREVOLUTION && convert_srev_face_at_c0(block, face_id, &nu, &nv) != 0) run_status.write_status = 1;
    // Tested on the record rather than on st, so a cylinder or revolution surface that the
    // conversion turned into a psurface is counted as well.
    auto* ps = record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE);
    if (ps) {
      if (count_psurface_c0_pieces(ps, &nu, &nv) != 0) fail(-1);
      pieces[face_id] = {nu, nv};
    }
  }
  std::vector<std::pair<int, int>> new_faces;  // (source face, new face)
  for (int face_id : faces) {
    gco::face* f = face_at(block, face_id);
    if (!f) continue;
    const auto it = pieces.find(face_id);
    // A face without psurface piece counts is not cut; its surface range is extended instead.
    if (it == pieces.end() || !record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE)) {
      extend_face_surface_range(block, face_id);
      continue;
    }
    const int nu = it->second.first, nv = it->second.second;
    // With 2 pieces in u, 3 in v and 4 uses this is 3 * 4 * 3 + 3 * 4 * 5 = 96 slots.
    const int need = std::max(nu, nv) * face_edge_use_count(f) * 3 + (nu + 1) * (nv + 1) * 5;
    if (ensure_room(block, need) != 0) return out_of_memory();
    gco_block scratch;
    bool with_check_points = false;
    if (brep_options.surf_check && update_check_point_uv(block, face_id) == 0) {
      f = face_at(block, face_id);
      // The surface is copied before the cut, since the check points are shared out afterwards
      // against its uncut form.
      if (grow_gco_block(&scratch, 1) != 0 || copy_gco_data(block->slots, f->surfid, scratch.slots, 0) != 0) {
        free_gco_block(&scratch);
        progress_error("Memory allocation error in surface split process for face %d\n", face_id);
        run_status.write_status = 1;
        return -1;
      }
      scratch.count = 1;
      with_check_points = true;
    }
    int local_changed = 0, n_new = 0;
    std::vector<int> ids;
    const int r = split_psurface_face_at_c0(block, face_id, &local_changed, &n_new, &ids);
    if (r != 0) {
      fail(r);
    } else if (n_new > 0 && static_cast<int>(ids.size()) >= n_new) {
      for (int k = 0; k < n_new; ++k) {
        gco_slot* src = gco_slot_at(block, face_id);
        gco_slot* dst = gco_slot_at(block, ids[k]);
        // A new face takes the source's attributes only when it has none, so existing ones are
        // neither overwritten nor leaked.
        if (src && dst && src->attrs && !dst->attrs) dst->attrs = copy_attributes(&src->attrs);
        new_faces.emplace_back(face_id, ids[k]);
      }
      if (with_check_points) {
        std::vector<int> list;
        // The source face keeps one piece of the cut, so it heads the list, followed by the new
        // faces.
        list.push_back(face_id);
        list.insert(list.end(), ids.begin(), ids.begin() + n_new);
        apportion_check_points(block, list.data(), static_cast<int>(list.size()), &scratch, 0);
      }
    }
    free_gco_block(&scratch);
  }
  // Vertices appended by the cuts lie at or above start_count and are not visited.
  for (int v = 0; v < start_count; ++v) {
    auto* vx = record_of<gco::vertex>(block, v, GCO_VERTEX);
    if (vx && vx->solid == solid_id) extend_vertex_edge_curves(block, v);
  }
  if (!new_faces.empty()) {
    b = solid_at(block, solid_id);
    if (!b) return -1;
    std::vector<int32_t> counts(b->nfaces, b->nfaces + b->nshells), ids;
    // New faces join the shell of their source. Shells of 2 and 1 faces holding 5, 6 and 9, with
    // 20 cut from 5, become counts 3 and 1 with faces 5, 6, 20, 9.
    for (int s = 0, at = 0; s < b->nshells; at += b->nfaces[s], ++s) {
      ids.insert(ids.end(), b->faceid + at, b->faceid + at + b->nfaces[s]);
      for (const auto& nf : new_faces)
        if (std::find(b->faceid + at, b->faceid + at + b->nfaces[s], nf.first) != b->faceid + at + b->nfaces[s]) {
          ids.push_back(nf.second);
          ++counts[s];
        }
    }
    // The new record is built before the old one is freed, so running out of memory here leaves
    // the solid with its old face list.
    gco::bsolid* grown = create_bsolid(2400, b->complet, b->nshells, counts.data(), ids.data());
    if (!grown) return out_of_memory();
    free_bsolid(&b);
    block->slots[solid_id].record = grown;
    // The cut names no solid on the faces it leaves, the cut face included.
    for (const auto& nf : new_faces)
      for (int id : {nf.first, nf.second})
        if (gco::face* f = face_at(block, id)) f->solid = solid_id;
    if (changed) *changed = 1;
  }
  b = solid_at(block, solid_id);
  for (int face_id : b ? solid_faces(b) : std::vector<int>()) {
    gco::face* f = face_at(block, face_id);
    if (!f) continue;
    // The use count is read on every pass, because dividing an edge can add uses to the loop.
    for (int i = 0; i < face_edge_use_count(f); ++i) {
      gco::edge* e = f->edgeptr[i] > 0 ? record_of<gco::edge>(block, f->edgeptr[i], GCO_EDGE) : nullptr;
      // A shared edge is treated from the first face it lists, which avoids trimming and dividing
      // its curve from both sides.
      if (!e || e->faceid[0] != face_id) continue;
      auto* pc = record_of<gco::pcurve>(block, e->curvid, GCO_PCURVE);
      if (!pc) continue;
      const int edge_id = f->edgeptr[i];
      const bool segment_failed = trim_short_end_spans(pc, 0.0005) != 0;
      // The message is left without a line end; the division's outcome below completes it. A
      // failed trim does not stop the division.
      if (segment_failed) progress_error("Error in curve segment checks");
      int segments = 1;
      count_pcurve_c0_pieces(pc, &segments);
      // Three slots are reserved per piece, so 4 pieces ask for 12. If they cannot be had, the
      // division is skipped and reported as failed.
      int divided = ensure_room(block, 3 * std::max(segments, 1));
      int local_changed = 0;
      if (divided == 0) divided = divide_edge_curve_at_c0(block, edge_id, &local_changed);
      if (divided != 0) {
        progress_error(segment_failed ? " and in curve division at multiple knot\n"
                                      : "Error in curve division at multiple knot\n");
        fail(-1);
      } else if (segment_failed) {
        progress_error(" \n");
      }
      if (segment_failed) fail(-1);
      if (local_changed && changed) *changed = 1;
      f = face_at(block, face_id);
      if (!f) break;
    }
  }
  // Catches slots added by steps that set no flag of their own, such as the pole splits.
  if (block->count > start_count && changed) *changed = 1;
  return result;
}

}  // namespace rezur_write
