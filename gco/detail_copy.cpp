// Detail copy into a compact block, its id range and member marking; detail attributes.
#include "gco/detail_copy.h"

#include <climits>
#include <cstring>
#include <set>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block_renumber.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/constraint.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/dispatch.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/sketch.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int32_t kAttrSemanticPmi = 30311;
constexpr int32_t kAttrViewVisiblePmi = 30301;
constexpr int32_t kAttrEntityRef = 60010;

// Collects every id the copy of one detail takes (by id of the source block).
struct collector {
  gco_block* block;
  std::vector<char> take;      // per source id
  std::set<int> groups_seen;   // groups already walked (cycles stop here)
  int failed_solids = 0;
  std::vector<int> pmi_values; // view_visible_pmi values of dimension2 members (range only)

  gco_slot* slot(int id) { return gco_slot_at(block, id); }
  // Ids outside the block are dropped silently, so the walkers can pass optional references such
  // as -1 without testing them first.
  void add(int id) {
    if (id >= 0 && id < block->count) take[(size_t)id] = 1;
  }
  template <class T>
  T* rec(int id, int type) {
    // Gives the record only when the slot's header has the expected type; a reference to another
    // kind of entity yields null and the walk stops there.
    gco_slot* s = slot(id);
    return s && s->header && s->header->type == type ? static_cast<T*>(s->record) : nullptr;
  }
  void edge_pieces(int id) {
    add(id);
    if (auto* e = rec<gco::edge>(id, GCO_EDGE)) {
      add(e->curvid);
      add(e->vertid[0]);
      add(e->vertid[1]);
    }
  }
  // Edge uses are signed: a positive entry is an edge id, a negative one encodes a lone vertex
  // that lone_vertex_id decodes, and 0 is skipped.
  void face_pieces(int id) {
    add(id);
    auto* f = rec<gco::face>(id, GCO_FACE);
    if (!f) return;
    add(f->surfid);
    const int uses = face_edge_use_count(f);
    for (int i = 0; f->edgeptr && i < uses; ++i) {
      if (f->edgeptr[i] > 0) edge_pieces(f->edgeptr[i]);
      else if (f->edgeptr[i] < 0) add(lone_vertex_id(f->edgeptr[i]));
    }
  }
  void solid_pieces(int id) {
    add(id);
    int lo = 0, hi = 0;
    // The range call serves as a test here, since lo and hi are not used afterwards. A solid that
    // fails it is counted and not walked, and copy_detail_block refuses to copy when the count is
    // not 0.
    if (get_brep_id_range(block, id, &lo, &hi) != 0) {
      ++failed_solids;
      return;
    }
    // The base is 0 because take is indexed directly by source id.
    mark_brep_members(block, id, 0, take);
  }
  void entity_pieces(int id) {  // an operand or reference: a face, psol or solid with its pieces
    gco_slot* s = slot(id);
    if (!s || !s->header) return add(id);
    switch (s->header->type) {
      case GCO_FACE: return face_pieces(id);
      case GCO_BSOLID: case GCO_OSOLID: return solid_pieces(id);
      case GCO_PSOL: add(id); return psol_pieces(id);
      default: return add(id);
    }
  }
  void profile(const gco::cont_def* p) {
    for (int s = 0; p && p->sols && s < p->n_sols; ++s)
      for (int d = 0; p->sols[s] && p->sols[s]->doms && d < p->sols[s]->n_doms; ++d)
        if (const gco::cont_dom* dom = p->sols[s]->doms[d])
          for (int k = 0; dom->curve_ids && k < dom->n_curves; ++k) add(dom->curve_ids[k]);
  }
  void list(int n, const int32_t* ids) {
    for (int i = 0; ids && i < n; ++i) add(ids[i]);
  }
  // Kinds 14 and 15 hold no primitive to walk, only an entity id: 14 a solid taken with its
  // pieces, 15 an entity taken alone. For the other kinds walked, the feature info is followed
  // first and then the references peculiar to the kind.
  void psol_pieces(int id) {
    auto* p = rec<gco::psol>(id, GCO_PSOL);
    if (!p) return;
    if (p->kind == 14) return solid_pieces(p->prim_id);
    if (p->kind == 15) return add(p->prim_id);
    if (p->kind == 10 || !p->prim) return;
    // Reads the start of the primitive as a feature_info pointer whatever the kind, so every
    // primitive record that reaches this line must have that pointer as its first member.
    if (const gco::feature_info* f = *static_cast<gco::feature_info**>(p->prim)) {
      for (int i = 0; f->edge_ids && i < f->n_edges; ++i)
        if (f->edge_ids[i] > 0) edge_pieces(f->edge_ids[i]);
      for (int i = 0; f->extra_ids && i < f->n_extra; ++i)
        if (f->extra_ids[i] > 0) edge_pieces(f->extra_ids[i]);
      for (int i = 0; f->face_ids && i < f->n_faces; ++i) face_pieces(f->face_ids[i]);
      for (int i = 0; f->base_face_ids && i < f->n_base_faces; ++i) face_pieces(f->base_face_ids[i]);
    }
    switch (p->kind) {
      case 6: return profile(static_cast<gco::prswp*>(p->prim)->profile);
      case 8: return profile(static_cast<gco::plswp*>(p->prim)->profile);
      case 7: {
        auto* r = static_cast<gco::ppipe*>(p->prim);
        return list(r->n_path, r->path_ids);
      }
      case 9: {
        auto* r = static_cast<gco::pprmd*>(p->prim);
        return list(r->n_curves, r->curve_ids);
      }
      case 11: return entity_pieces(static_cast<gco::pclos*>(p->prim)->close_ref);
      case 12: return entity_pieces(static_cast<gco::pofst*>(p->prim)->sheet_id);
      case 13: return entity_pieces(static_cast<gco::pproj*>(p->prim)->proj_ref);
      case 27: {
        auto* r = static_cast<gco::pswgd*>(p->prim);
        profile(r->profile);
        list(r->n_guides, r->guide_ids);
        if (r->guide_ref1 > 0) add(r->guide_ref1);
        if (r->guide_ref2 > 0) add(r->guide_ref2);
        return;
      }
      default: return;
    }
  }
  void dim2_graphics(int id) {
    auto* d = rec<gco::dimension2>(id, GCO_DIMENSION2);
    for (int i = 0; d && d->graphics && i < d->ngraphics; ++i)
      if (d->graphics[i] && d->graphics[i]->sub_type >= 2 && d->graphics[i]->sub_type <= 5)
        add(d->graphics[i]->dim_graphics.dim_conic);
  }
  // The first attribute with the code decides: if it is not an integer or has no value, the result
  // is INT_MIN and later ones are not tried. INT_MIN means "none", so a stored -1 can still be
  // told apart.
  int first_int(int id, int32_t code) {
    const attributes* l = slot_attributes(block, id);
    for (int i = 0; l && l->items && i < l->count; ++i)
      if (l->items[i].code == code)
        return l->items[i].kind == 'i' && l->items[i].count > 0 && l->items[i].values
                   ? l->items[i].values[0].i
                   : INT_MIN;
    return INT_MIN;
  }
  // Takes one member and what it refers to, by type. Types without a case are taken alone, with at
  // most the entity reference read at the end.
  void member(int id) {
    gco_slot* s = slot(id);
    if (!s) {
      progress_error("Error in copy detail block - member gco id %d outside the block\n", id);
      return;
    }
    add(id);
    if (!s->header) return;
    switch (s->header->type) {
      case GCO_BSOLID: case GCO_OSOLID: solid_pieces(id); break;
      case GCO_PSOL: psol_pieces(id); break;
      case GCO_CSOL: {
        auto* c = rec<gco::csol>(id, GCO_CSOL);
        // Operands are stored in threes, with the references in the second and third places:
        // operand 1 uses opers[4] and opers[5]. Values of 0 or less are not references.
        for (int i = 0; c && c->opers && i < c->n_opers; ++i)
          for (int k = 1; k <= 2; ++k)
            if (c->opers[3 * i + k] > 0) entity_pieces(c->opers[3 * i + k]);
        if (c) list(c->n_breps, c->brep_ids);
        break;
      }
      case GCO_DIMENSION2: {
        dim2_graphics(id);
        const int pmi = first_int(id, kAttrSemanticPmi);
        if (pmi != INT_MIN && pmi >= 0) {
          add(pmi);
          dim2_graphics(pmi);
        }
        const attributes* l = slot_attributes(block, id);
        // These values widen the id range but are not taken, so the entities they name are copied
        // only if something else takes them.
        for (int i = 0; l && l->items && i < l->count; ++i)
          if (l->items[i].code == kAttrViewVisiblePmi && l->items[i].kind == 'i' && l->items[i].count > 0)
            pmi_values.push_back(l->items[i].values[0].i);
        break;
      }
      case GCO_CONSTRAINT: {
        auto* c = rec<gco::constraint>(id, GCO_CONSTRAINT);
        for (int i = 0; c && c->con_geoms && i < c->no_of_geoms; ++i)
          if (c->con_geoms[i]) add(c->con_geoms[i]->geom_id);
        break;
      }
      case GCO_SKETCH: {
        auto* k = rec<gco::sketch>(id, GCO_SKETCH);
        if (!k) break;
        list(k->no_of_prims, k->prim_ids);
        list(k->no_of_geoms, k->geom_ids);
        for (int i = 0; k->dim2_ids && i < k->no_of_dim2s; ++i) {
          add(k->dim2_ids[i]);
          auto* d = rec<gco::dimension2>(k->dim2_ids[i], GCO_DIMENSION2);
          for (int j = 0; d && d->datum && j < d->ndatum; ++j)
            if (d->datum[j]) add(d->datum[j]->he_id);
        }
        list(k->no_of_dim2s, k->exp_ids);
        list(k->no_of_cons, k->con_ids);
        break;
      }
      case GCO_COMP_CRV: {
        auto* k = rec<gco::comp_crv>(id, GCO_COMP_CRV);
        if (k) list(k->ncurves, k->curve_ids);
        break;
      }
      case GCO_GROUP: {
        // The id is recorded before the members are walked, so a group that contains itself,
        // directly or through others, ends the recursion here.
        if (!groups_seen.insert(id).second) break;
        auto* g = rec<gco::detail>(id, GCO_GROUP);
        for (int i = 0; g && g->ent_ids && i < g->num_ents; ++i) member(g->ent_ids[i]);
        break;
      }
      default:
        break;
    }
    // Runs after the switch for every member with a header. The referenced slot is taken by
    // itself, without its pieces.
    const int ref = first_int(id, kAttrEntityRef);
    if (ref != INT_MIN) add(ref);
  }
};

// Walks the detail; false when the slot is not a detail.
bool collect(gco_block* block, int detail_id, collector& c) {
  gco_slot* s = gco_slot_at(block, detail_id);
  if (!s || !s->header || s->header->type != GCO_DETAIL || !s->record) return false;
  c.block = block;
  // Sized by the block's count at this moment; add checks ids against the same count, so the block
  // must not grow during the walk.
  c.take.assign((size_t)block->count, 0);
  auto* d = static_cast<gco::detail*>(s->record);
  for (int i = 0; d->ent_ids && i < d->num_ents; ++i) c.member(d->ent_ids[i]);
  return true;
}

bool detail_copy_supports(int type) {
  switch (type) {
    case 5: case 11: case 12: case 35: case 38: case 43: return false;
    default: return type >= 1 && type <= GCO_MAX_TYPE && !(type >= 17 && type <= 21);
  }
}

}  // namespace

// The two tests exclude each other, so lo and hi must start as a real range, for example both at
// one id. Starting from an inverted pair such as INT_MAX and INT_MIN, the first id would set lo
// only.
void update_id_range(int id, int* lo, int* hi) {
  if (id < *lo)
    *lo = id;
  else if (id > *hi)
    *hi = id;
}

// Starts from the detail's own id, so the range is never empty. lo and hi are written even when
// failed solids are counted, but stay untouched on -1.
int get_detail_id_range(gco_block* block, int detail_id, int* lo, int* hi) {
  collector c{};
  if (!collect(block, detail_id, c)) return -1;
  int l = detail_id, h = detail_id;
  for (int i = 0; i < block->count; ++i)
    if (c.take[(size_t)i]) update_id_range(i, &l, &h);
  // These values are not checked against the block, so the range can reach beyond it on either
  // side; users of the range must test each id.
  for (int v : c.pmi_values) update_id_range(v, &l, &h);
  *lo = l;
  *hi = h;
  return c.failed_solids;
}

// Only sets entries and never clears them, so the caller provides a zeroed map. Failed solids are
// not reported here; get_detail_id_range has to be asked first.
int mark_detail_members(gco_block* block, int detail_id, int lo, std::vector<int>& map) {
  collector c{};
  if (!collect(block, detail_id, c)) return -1;
  for (int i = 0; i < block->count; ++i) {
    // Computed in 64 bits so that subtracting a negative lo cannot overflow.
    const long long k = (long long)i - lo;
    if (c.take[(size_t)i] && k >= 0 && k < (long long)map.size()) map[(size_t)k] = 1;
  }
  return 0;
}

int copy_detail_block(gco_block* block, int detail_id, gco_block* dst) {
  if (!block || !dst) return -1;
  int lo = 0, hi = 0;
  if (get_detail_id_range(block, detail_id, &lo, &hi) != 0) return -1;
  renumber_context c;
  c.mode = renumber_mode::detail;
  c.src = block;
  c.lo = lo;
  c.routine = "copy detail block";
  // The map serves twice: first as marks of 1, then as new slot numbers. With detail 4 and
  // entities 6 and 9 taken, lo is 4 and the six entries become -1, -1, 1, -1, -1, 2.
  c.map.assign((size_t)(hi - lo + 1), 0);
  if (mark_detail_members(block, detail_id, lo, c.map) != 0) return -1;
  std::vector<int> order;
  for (size_t k = 0; k < c.map.size(); ++k) {
    const int id = lo + (int)k;
    // The detail itself is left out, even if a member refers to it, because slot 0 stands for it.
    // The bounds test covers a range stretched beyond the block.
    if (c.map[k] && id != detail_id && id >= 0 && id < block->count) {
      order.push_back(id);
      c.map[k] = (int)order.size();
    } else {
      c.map[k] = -1;
    }
  }
  *dst = gco_block{};
  dst->aux = -1;
  const int total = 1 + (int)order.size();
  if (grow_gco_block(dst, total) != 0) {
    progress_error("Error - Out of Memory for detail processing - Aborting\n");
    return -1;
  }
  c.dst = dst->slots;
  c.dst_count = total;
  // On the way to success the count is set last, so a failure sets it before the free for the
  // slots already filled to be covered.
  auto fail = [&]() {
    dst->count = total;
    free_gco_block(dst);
    *dst = gco_block{};
    return -1;
  };
  gco_slot& src0 = block->slots[detail_id];
  gco_slot& d0 = dst->slots[0];
  d0.id = -1;
  d0.second_id = -1;
  d0.header = copy_entity_header(&src0.header);
  if (d0.header) d0.header->subordinate = 'g';
  d0.rels = src0.rels ? copy_relations(&src0.rels) : nullptr;
  d0.attrs = src0.attrs ? copy_attributes(&src0.attrs) : nullptr;
  // First pass: ids, headers, relations and attributes for all entities, before any record is
  // copied or renumbered. A source slot without a header is skipped but keeps its new number.
  for (int id : order) {
    gco_slot& s = block->slots[id];
    if (!s.header) continue;
    gco_slot& d = dst->slots[c.map[(size_t)(id - lo)]];
    d.id = s.id < 0 ? 0 : s.id;
    d.header = copy_entity_header(&s.header);
    if (d.header) d.header->subordinate = 'n';
    d.rels = s.rels ? copy_relations(&s.rels) : nullptr;
    d.attrs = s.attrs ? copy_attributes(&s.attrs) : nullptr;
  }
  for (int id : order) {
    gco_slot& s = block->slots[id];
    if (!s.header) continue;
    const int nid = c.map[(size_t)(id - lo)];
    gco_slot& d = dst->slots[nid];
    const int type = s.header->type;
    c.entity = id;
    if (!detail_copy_supports(type)) {
      progress_error("Error in copy detail block - unsupported type %d\n", type);
      return fail();
    }
    // A ditto gets no record, but its attribute references are still renumbered below.
    if (type != GCO_DITTO) {
      if (type == GCO_GROUP) {
        if (s.record) copy_group(&s, &d);
      } else {
        d.record = copy_record_for_block(c, type, s.record, false);
      }
      if (!d.record) {
        progress_error("Error in copy detail block - gco_id %d to %d\n", id, nid);
        return fail();
      }
      renumber_record(c, type, d.record);
      if (type == GCO_VERTEX || type == GCO_EDGE) d.header->subordinate = 'g';
    }
    renumber_attribute_refs(c, type, &d);
  }
  // Runs once after the loop, when the records of all copied entities exist.
  renumber_dim2_datums(c);
  for (int id : order) dst->slots[c.map[(size_t)(id - lo)]].second_id = block->slots[id].second_id;
  dst->count = total;
  return 0;
}

int set_ext_ref_part(gco_block* block, int gco_id, const char* text) {
  attributes* l = slot_attributes(block, gco_id);
  const char* t = text ? text : "";
  bool found = false;
  // Every such attribute is checked first, so a refusal changes none of them.
  for (int i = 0; l && l->items && i < l->count; ++i) {
    if (l->items[i].code != 21002) continue;
    if (l->items[i].kind != 't') return -3;
    found = true;
  }
  for (int i = 0; found && i < l->count; ++i) {
    attribute& a = l->items[i];
    if (a.code != 21002) continue;
    if (a.count < 1 || !a.values) {
      if (resize_attribute_values(block, gco_id, i, 1, 't') != 0) return -3;
      a.count = 1;
    }
    // The attribute owns its text and it is released with delete[], so each attribute gets a new[]
    // copy of its own.
    char* fresh = new char[std::strlen(t) + 1];
    std::strcpy(fresh, t);
    delete[] a.values[0].t;
    a.values[0].t = fresh;
  }
  if (found) return 0;
  return add_text_attribute_u(block, gco_id, 21002, "EXT_REF_PART", t);
}

int get_attribute_texts(gco_block* block, int gco_id, int index, int* n, std::vector<std::string>& out) {
  out.clear();
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || !n || index < 0 || index >= l->count || l->items[index].kind != 't') return -1;
  const attribute& a = l->items[index];
  int result = -1;
  // With three texts stored, asking for 5 sets n to 3 and succeeds, while asking for 2 leaves n at
  // 2, returns -1 and still delivers two texts.
  if (*n >= a.count) {
    *n = a.count;
    result = 0;
  }
  for (int i = 0; i < *n && i < a.count && a.values; ++i) out.push_back(a.values[i].t ? a.values[i].t : "");
  return result;
}

int get_csys_type_text(gco_block* block, int gco_id, std::string& text) {
  const attributes* l = slot_attributes(block, gco_id);
  for (int i = 0; l && l->items && i < l->count; ++i) {
    const attribute& a = l->items[i];
    // An attribute with this code but no usable text is passed over and the search goes on; text
    // is left as it was when none fits.
    if (a.code == 10161121 && a.kind == 't' && a.count > 0 && a.values && a.values[0].t) {
      text = a.values[0].t;
      return 0;
    }
  }
  return -1;
}

namespace {

gco_slot* dst_slot(gco_block* dst, int i) {
  if (i < 0) return nullptr;
  // grow_gco_block takes the number of slots to add, not the new total: capacity 10 and index 12
  // ask for 3. Growth can move the array, so a pointer returned earlier must not be used after
  // another call.
  if (i >= dst->capacity && grow_gco_block(dst, i + 1 - dst->capacity) != 0) return nullptr;
  if (i >= dst->count) dst->count = i + 1;
  return &dst->slots[i];
}

// Copies everything but the record, which the callers build afterwards with new slot numbers. A
// subordinate of 0 keeps the copied header's own value.
void copy_slot_parts(const gco_slot& s, gco_slot& d, char subordinate) {
  d.id = s.id;
  d.second_id = s.second_id;
  d.header = s.header ? copy_entity_header(const_cast<entity_header**>(&s.header)) : nullptr;
  if (d.header && subordinate) d.header->subordinate = subordinate;
  d.rels = s.rels ? copy_relations(const_cast<relations**>(&s.rels)) : nullptr;
  d.attrs = s.attrs ? copy_attributes(const_cast<attributes**>(&s.attrs)) : nullptr;
}

int copy_node(gco_block* src, int d, gco_block* dst, int& i, int depth);

// One member (a ditto) into slot i; its detail follows when not copied yet.
int copy_member(gco_block* src, int m, gco_block* dst, int& i, int depth, char subordinate) {
  gco_slot* ms = gco_slot_at(src, m);
  gco_slot* out = dst_slot(dst, i);
  if (!ms || !out) return -1;
  // A member of another type is reported but still copied as it is, and the result of that copy
  // decides whether the walk goes on.
  if (!ms->header || ms->header->type != GCO_DITTO || !ms->record) {
    progress_error("Error - assembly member gco id %d is not a ditto\n", m);
    return copy_gco_data(src->slots, m, dst->slots, i);
  }
  copy_slot_parts(*ms, *out, subordinate);
  const auto* dt = static_cast<const gco::ditto*>(ms->record);
  const int slot_of_member = i;
  int detail_slot;
  gco_slot* ds = gco_slot_at(src, dt->detail_id);
  if (!ds) {
    progress_error("Error - ditto %d names gco id %d outside the block\n", m, dt->detail_id);
    detail_slot = -1;
  } else if (ds->id < 0) {
    // A negative id is the mark copy_node leaves, and second_id then holds the slot in dst. Source
    // details must therefore carry ids of 0 or more before the copy.
    detail_slot = ds->second_id;  // copied already
  } else {
    detail_slot = ++i;
    if (copy_node(src, dt->detail_id, dst, i, depth + 1) != 0) return -1;
  }
  gco::ditto* nd = create_ditto(2710, detail_slot, dt->scale, dt->transform);
  if (!nd) return -1;
  // Addressed by index again, not through out, because copy_node may have grown dst meanwhile.
  dst->slots[slot_of_member].record = nd;
  return 0;
}

// Slots are handed out depth first. If a named detail has dittos A and B of the same detail E, and
// E has no members, then from index 0 the detail takes slot 0, A 1, E 2 and B 3, and both dittos
// name slot 2.
int copy_node(gco_block* src, int d, gco_block* dst, int& i, int depth) {
  gco_slot* s = gco_slot_at(src, d);
  if (!s || !s->header || s->header->type != GCO_DETAIL || !s->record) return -1;
  const auto* det = static_cast<const gco::detail*>(s->record);
  const std::vector<int> members(det->ent_ids, det->ent_ids + (det->ent_ids ? det->num_ents : 0));
  // A flattened detail is not marked, so a ditto further down that names it still gets a full copy
  // of it. The first member uses the starting index itself, and later ones advance it.
  if (depth == 0 && has_attr_code(src, d, 21001) == 0) {
    if (members.empty()) return -1;
    for (size_t k = 0; k < members.size(); ++k) {
      if (k > 0) ++i;
      if (copy_member(src, members[k], dst, i, depth, 'n') != 0) return -1;
    }
    return 0;
  }
  gco_slot* out = dst_slot(dst, i);
  if (!out) return -1;
  copy_slot_parts(*s, *out, 0);
  const int detail_slot = i;
  // Must come after copy_slot_parts, or the copy would inherit the mark as its id, and before the
  // members, or a cycle would recurse without end. The mark stays in src after the call, also on
  // failure, so a later walk of src resolves this detail to this slot number.
  s->id = -1;
  s->second_id = detail_slot;
  std::vector<int32_t> fresh;
  for (int m : members) {
    ++i;
    fresh.push_back(i);
    if (copy_member(src, m, dst, i, depth, 0) != 0) return -1;
  }
  gco::detail* nd = create_detail(2700, (int)fresh.size(), fresh.empty() ? nullptr : fresh.data());
  if (!nd) return -1;
  dst->slots[detail_slot].record = nd;
  return 0;
}

}  // namespace

int copy_assembly_node(gco_block* src, int detail_id, gco_block* dst, int* index) {
  if (!src || !dst || !index) return -1;
  return copy_node(src, detail_id, dst, *index, 0);
}
