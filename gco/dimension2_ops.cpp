/*
 * Reads and builds dimension records and the attributes and relations around them: polyline texts
 * and extents, material marks in frame texts, edge-to-face distances, and datum targets and
 * features. The readers take the block and an entity id and report a missing or unsuitable record
 * through their result. The two builders write at the caller's next slot, reuse a dimension
 * already there, and advance the slot number only on success. They make the new record completely
 * before the block gets it, so that a failure can be undone. Relations written for a datum
 * feature's targets are what get_datum_target_ids reads back.
 */
#include "gco/dimension2_ops.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

namespace {
constexpr int32_t kFrameExtents = 30409;
constexpr int32_t kAtType = 8884;
constexpr int32_t kRelFace = 1022;
constexpr int32_t kRelTarget = 1027;

// The type is tested twice, in the slot's header and in the record itself, because the record
// pointer is untyped and the cast relies on both agreeing.
gco::dimension2* dim2_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return nullptr;
  auto* d = static_cast<gco::dimension2*>(s->record);
  return d->rec_type == GCO_DIMENSION2 ? d : nullptr;
}

template <typename T>
T* record_of(gco_block* block, int gco_id, int type) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  T* r = static_cast<T*>(s->record);
  return r->rec_type == type ? r : nullptr;
}

int slot_type(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->header ? s->header->type : -1;
}

// A drafting symbol's sign-extended byte form counts as the symbol.
int32_t symbol_code(int32_t c) { return c < 0 && c >= -128 ? c + 256 : c; }

// The label as codes: its bytes widened as signed bytes, with a closing 0 code when asked.
std::vector<int32_t> codes_of(const std::string& text, bool closing_zero) {
  std::vector<int32_t> codes;
  for (char ch : text) codes.push_back((int32_t)(signed char)ch);
  if (closing_zero) codes.push_back(0);
  return codes;
}

// A sub-text holding codes, of which the first nchars count (the label's closing 0 is kept
// in the buffer but not counted).
gco::stxt* stxt_with(const std::vector<int32_t>& codes, int nchars) {
  gco::stxt* s = create_dim2_text(0);
  if (!s) return nullptr;
  if (set_stxt_codes(s, (int)codes.size(), codes.data()) != 0) {
    free_dim2_stxt(&s);
    return nullptr;
  }
  s->string->nchars = nchars;
  return s;
}

// An array of n doubles (zeros, or the given values).
double* doubles(int n, const double* v = nullptr) {
  double* a = new (std::nothrow) double[(size_t)n]();
  if (a && v) std::memcpy(a, v, sizeof(double) * (size_t)n);
  return a;
}

// Room for slots up to index last.
bool ensure_capacity(gco_block* block, int last) {
  if (last < block->capacity) return true;
  return grow_gco_block(block, last + 1 - block->capacity) == 0 && last < block->capacity;
}

void release_slot(gco_slot& s) {
  // free_gco_data works on a slot array and an index, so the slot goes in as a one-element copy.
  // The final reset clears the pointers that have just been freed.
  gco_slot tmp[1] = {s};
  free_gco_data(tmp, 0);
  if (s.attrs) free_attributes(&s.attrs);
  if (s.rels) free_relations(&s.rels);
  if (s.header) free_entity_header(&s.header);
  s = gco_slot{};
}

// Appends new datum entries to the record's list. 0, or -1 with the record unchanged.
int append_datums(gco::dimension2* d, gco::dim_datum** entries, int n) {
  // Only the pointer array is replaced; the old entries move over and the new ones become the
  // record's property. One entry plus two new ones gives ndatum 3.
  const int have = d->datum && d->ndatum > 0 ? d->ndatum : 0;
  gco::dim_datum** grown = new (std::nothrow) gco::dim_datum*[(size_t)(have + n)];
  if (!grown) return -1;
  for (int i = 0; i < have; ++i) grown[i] = d->datum[i];
  for (int i = 0; i < n; ++i) grown[have + i] = entries[i];
  delete[] d->datum;
  d->datum = grown;
  d->ndatum = have + n;
  return 0;
}

// Appends one relation entry to the slot's relations, starting them when there are none.
int add_relation(gco_slot& s, int32_t code, int32_t id) {
  if (!s.rels) {
    s.rels = create_relations_1700({{code, ATTR_KNOWN, id}});
    return s.rels ? 0 : -1;
  }
  // Success is judged by the count having risen by exactly one.
  const int before = s.rels->count;
  relation_entry e;
  e.flag = ATTR_KNOWN;
  e.code = code;
  e.id = id;
  modify_relations(&s.rels, 1001, &e);
  return s.rels && s.rels->count == before + 1 ? 0 : -1;
}

// The material mark of sub-text pick (from 1) of a frame text: the last of 167-169.
int material_mark_of_stxt(const gco::Gco_char_block2* t, int pick) {
  // pick has no lower test, so callers must pass 1 or more. A missing sub-text gives -3, while one
  // without a mark gives 5100.
  if (!t || !t->stxt || pick > t->nstxt || !t->stxt[pick - 1]) return -3;
  const gco::dim2_string* str = t->stxt[pick - 1]->string;
  int result = 5100;
  for (int i = 0; str && str->gco_chars && i < str->nchars; ++i) {
    // Codes may be stored as signed bytes: -89 becomes 167 and gives 5101. A later mark in the
    // same sub-text overrides an earlier one.
    switch (symbol_code(str->gco_chars[i])) {
      case 167: result = 5101; break;
      case 168: result = 5102; break;
      case 169: result = 5103; break;
      default: break;
    }
  }
  return result;
}

}  // namespace

// Does not stop at the first match, so the last suitable attribute of each kind wins. A result of
// 1 means that at least one of the two was found, not which, so callers should preset both
// outputs.
int get_pmi_polyline_len_cog(gco_block* block, int gco_id, double* length, double centre[3]) {
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items) return 0;
  int found = 0;
  for (int i = 0; i < l->count; ++i) {
    const attribute& a = l->items[i];
    if (a.kind != 'd' || !a.values) continue;
    if (a.code == ATTR_CODE_PMI_POLYLINE_LEN && a.count >= 1) {
      if (length) *length = a.values[0].d;
      found = 1;
    } else if (a.code == ATTR_CODE_PMI_POLYLINE_COG && a.count >= 3) {
      if (centre)
        for (int k = 0; k < 3; ++k) centre[k] = a.values[k].d;
      found = 1;
    }
  }
  return found;
}

int get_pmi_polyline_unicode_attr(gco_block* block, int gco_id, std::string& text) {
  if (!slot_attributes(block, gco_id)) return -1;
  return get_text_attribute(block, gco_id, ATTR_CODE_PMI_POLYLINE_UNICODE, text) == 0 ? 0 : -1;
}

namespace {

// Index of the first 't' PMI_POLYLINE_UNICODE attribute of the slot with a text, -1 when none.
int unicode_attr_index(gco_block* block, int gco_id) {
  // The text pointer itself may still be null at the index returned; the callers treat that as an
  // empty text.
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items) return -1;
  for (int i = 0; i < l->count; ++i) {
    const attribute& a = l->items[i];
    if (a.code == ATTR_CODE_PMI_POLYLINE_UNICODE && a.kind == 't' && a.count >= 1 && a.values) return i;
  }
  return -1;
}

int add_unicode_attr(gco_block* block, int gco_id, const char* text) {
  if (!gco_slot_at(block, gco_id)) return -1;
  return add_text_attribute_u(block, gco_id, ATTR_CODE_PMI_POLYLINE_UNICODE, "PMI_POLYLINE_UNICODE", text) == 0
             ? 0
             : -1;
}

}  // namespace

int set_pmi_unicode_attr(gco_block* block, int gco_id, const char* text) {
  // An empty text is accepted here and replaces the old one, whereas append_pmi_unicode_attr
  // refuses it.
  if (!text) return -1;
  const int at = unicode_attr_index(block, gco_id);
  if (at < 0) return add_unicode_attr(block, gco_id, text);
  const attribute& a = slot_attributes(block, gco_id)->items[at];
  const char* old = a.values[0].t ? a.values[0].t : "";
  // Logged before the change, because old points into the attribute about to be modified.
  progress_info("INFO : Replacing unicode attr str '%s' with '%s'\n", old, text);
  return modify_text_attr_values(block, gco_id, at, 1, &text) == 0 ? 0 : -1;
}

int append_pmi_unicode_attr(gco_block* block, int gco_id, const char* text) {
  if (!text || !*text) return -1;
  const int at = unicode_attr_index(block, gco_id);
  if (at < 0) return add_unicode_attr(block, gco_id, text);
  const attribute& a = slot_attributes(block, gco_id)->items[at];
  // Joined in a separate string, so the old text is complete before the attribute is modified.
  // Nothing is put between the parts: "AB" and "C" give "ABC".
  const std::string joined = std::string(a.values[0].t ? a.values[0].t : "") + text;
  const char* value = joined.c_str();
  return modify_text_attr_values(block, gco_id, at, 1, &value) == 0 ? 0 : -1;
}

int get_dim_extents_attr(const attributes* list, double values[8]) {
  if (!list || !list->items) return 0;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    // An attribute of another kind is passed over, but the first one holding doubles decides: with
    // a count other than 8 the search ends with 0.
    if (a.code != ATTR_CODE_DIM_EXTENTS || a.kind != 'd') continue;
    if (a.count != 8 || !a.values) return 0;
    for (int k = 0; k < 8; ++k) values[k] = a.values[k].d;
    return 1;
  }
  return 0;
}

int get_frame_extents_attr(gco_block* block, int gco_id, double min[3], double max[3]) {
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items) return 0;
  for (int i = 0; i < l->count; ++i) {
    const attribute& a = l->items[i];
    // Unlike get_dim_extents_attr, the first attribute with the code decides whatever its kind.
    // The three minima come first, then the three maxima.
    if (a.code != kFrameExtents) continue;
    // Six doubles are read; anything shorter or of another kind is no frame box.
    if (a.kind != 'd' || a.count < 6 || !a.values) return 0;
    for (int k = 0; k < 3; ++k) {
      min[k] = a.values[k].d;
      max[k] = a.values[3 + k].d;
    }
    return 1;
  }
  return 0;
}

int get_gdt_material_modifier(gco_block* block, int gco_id, int text_number, int selector) {
  const gco::dimension2* d = dim2_of(block, gco_id);
  if (!d || d->dim_type != 10) return -1;
  if (text_number < 1 || text_number > d->ntext || !d->text) return -2;
  const gco::Gco_char_block2* t = d->text[text_number - 1];
  // The selector chooses the sub-text: 5201 to 5203 read the second to the fourth, and any other
  // value reads the first. Errors are negative, so they cannot be mistaken for the 5100 to 5103
  // results.
  const int pick = selector == 5201 ? 2 : selector == 5202 ? 3 : selector == 5203 ? 4 : 1;
  return material_mark_of_stxt(t, pick);
}

int datum_ref_modifier_code(gco_block* block, int gco_id, int text_number, int position) {
  const gco::dimension2* d = dim2_of(block, gco_id);
  if (!d || d->dim_type != 10) return -1;
  if (text_number < 1 || text_number > d->ntext || !d->text) return -2;
  // Same scheme one sub-text further on: 5201 to 5203 read the third to the fifth, and any other
  // value the second.
  const int pick = position == 5201 ? 3 : position == 5202 ? 4 : position == 5203 ? 5 : 2;
  return material_mark_of_stxt(d->text[text_number - 1], pick);
}


int get_datum_target_ids(gco_block* block, int gco_id, std::vector<int>& ids) {
  ids.clear();
  gco_slot* s = gco_slot_at(block, gco_id);
  // A missing slot and a slot without relations both give 0 with an empty list, so the result does
  // not tell them apart.
  if (!s || !s->rels || !s->rels->entries) return 0;
  ids.reserve((size_t)(s->rels->count > 0 ? s->rels->count : 0));
  for (int i = 0; i < s->rels->count; ++i)
    if (s->rels->entries[i].code == kRelTarget) ids.push_back(s->rels->entries[i].id);
  return 0;
}

int detect_edge_to_face_distance(gco_block* block, int gco_id) {
  // Returns 0 on every path; the outcome shows only in the record, whose sub_type becomes 3. A
  // record that already has sub_type 3 is left alone, so repeated calls change nothing.
  gco::dimension2* d = dim2_of(block, gco_id);
  if (!d || d->dim_type != 0 || d->sub_type == 3 || d->ndatum != 2 || !d->datum ||
      !d->datum[0] || !d->datum[1])
    return 0;
  // (entity, dim_point) of each entry; the edge goes second.
  int a = d->datum[0]->he_id, pa = d->datum[0]->dim_point;
  int b = d->datum[1]->he_id, pb = d->datum[1]->dim_point;
  bool exchanged = false;
  // Only the local copies are exchanged at this stage; the record's entries follow at the end,
  // once the distance has been confirmed.
  if (slot_type(block, a) == GCO_EDGE && pa > 0 && slot_type(block, b) == GCO_FACE) {
    std::swap(a, b);
    std::swap(pa, pb);
    exchanged = true;
  }
  if (slot_type(block, b) != GCO_EDGE || pb <= 0 || slot_type(block, a) != GCO_FACE) return 0;
  const gco::edge* e = record_of<gco::edge>(block, b, GCO_EDGE);
  const gco::face* f = record_of<gco::face>(block, a, GCO_FACE);
  if (!e || !f) return 0;
  double ends[6];
  if (get_curve_end_points(block, e->curvid, ends) != 0) return 0;
  // The edge's own end: 1 for end 1, any other positive value end 2.
  const double* end = pb == 1 ? ends : ends + 3;
  double foot[3], uv[2];
  // Evaluated on the face's surface alone, so the face's boundary plays no part in the distance.
  if (eval_surface_point_normal(end, block, f->surfid, 0.01, 0, foot, uv) != 0) return 0;
  double dist = 0.0;
  vec_distance(end, foot, &dist);
  // The stored value has to agree with the measured distance: 12.5004 confirms a value of 12.5,
  // while 12.502 does not.
  if (d->nvals <= 0 || !d->value || std::fabs(dist - d->value[0]) >= 0.001) return 0;
  d->sub_type = 3;
  // Swaps the contents of the entries rather than their pointers, so that the face ends up first
  // and the edge second.
  if (exchanged) std::swap(*d->datum[0], *d->datum[1]);
  return 0;
}

int add_datum_target_dim2(gco_block* block, int* next_slot, int target_code, const char* label,
                          double size1, double size2, const double point1[3],
                          const double point2[3]) {
  if (!block || !next_slot || *next_slot < 0 || !point1 || (target_code == 5206 && !point2))
    return -1;
  // The dimension takes slot s and its points the slots after it. For code 5206 at slot 7, the
  // points are 8 and 9 and *next_slot becomes 10.
  const int s = *next_slot;
  const int npoints = target_code == 5206 ? 2 : 1;
  if (!ensure_capacity(block, s + npoints)) return -1;
  const std::string name = label ? label : "";
  const bool sized = target_code == 5204 || target_code == 5205;
  // Taken only after ensure_capacity, since growth can move the slot array and would leave the
  // reference dangling.
  gco_slot& slot = block->slots[s];
  gco::dimension2* kept = nullptr;
  if (slot.record) {
    // A dimension already in the slot is kept with its texts; the label and size texts below are
    // written only for a new record.
    kept = static_cast<gco::dimension2*>(slot.record);
    if ((slot.header && slot.header->type != GCO_DIMENSION2) || kept->rec_type != GCO_DIMENSION2)
      return -1;
  }

  // Everything is made before anything is stored.
  bool ok = true;
  gco::dimension2* made = nullptr;
  if (!kept) {
    made = create_dimension2(0);
    gco::Gco_char_block2* t = made ? create_dim2_char_block(0) : nullptr;
    ok = t && append_dim2_text(made, t) == 0;
    // Ownership passes with a successful append. Until then the piece must be freed here;
    // afterwards freeing made covers it. The sub-texts below follow the same pattern.
    if (!ok && t) free_dim2_texts(&t);
    if (ok) {
      t->nlines = 1;
      gco::stxt* first = stxt_with(codes_of(name, true), (int)name.size());
      ok = first && append_dim2_stxt(t, first) == 0;
      if (!ok && first) free_dim2_stxt(&first);
    }
    if (ok && sized) {
      char buf[96];
      std::string size;
      // Sizes of 20 and 10 under code 5205 read "20.0000 X 10.0000" after the leading symbol, and
      // equal sizes are written once. The symbol byte 0x83 is stored as the signed code -125.
      if (target_code == 5204) {
        std::snprintf(buf, sizeof buf, " %6.4f", size1);
        size = std::string(1, '\x83') + buf;
      } else if (std::fabs(size1 - size2) < 1e-6) {
        std::snprintf(buf, sizeof buf, " %6.4f", size1);
        size = std::string(1, '\x96') + buf;
      } else {
        std::snprintf(buf, sizeof buf, "%6.4f X %6.4f", size1, size2);
        size = std::string(1, '\x96') + buf;
      }
      gco::stxt* second = stxt_with(codes_of(size, false), (int)size.size());
      ok = second && append_dim2_stxt(t, second) == 0;
      if (!ok && second) free_dim2_stxt(&second);
    }
  }
  const double sizes[2] = {size1, size2};
  double* value = sized ? doubles(2, sizes) : nullptr;
  double* lower = sized ? doubles(2) : nullptr;
  double* upper = sized ? doubles(2) : nullptr;
  gco::dimension2* target = kept ? kept : made;
  // The dual tolerance arrays are made only when the record's appearance has a dual value;
  // otherwise they stay null and replace any old ones below.
  const bool dual = target && target->appearance && target->appearance->dual_value;
  double* dual_lower = sized && dual ? doubles(2) : nullptr;
  double* dual_upper = sized && dual ? doubles(2) : nullptr;
  if (sized && (!value || !lower || !upper || (dual && (!dual_lower || !dual_upper)))) ok = false;
  gco_slot points[2];
  gco::dim_datum* entries[2] = {nullptr, nullptr};
  for (int k = 0; ok && k < npoints; ++k) {
    points[k].id = -2;
    points[k].second_id = -1;
    points[k].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'g');
    points[k].record = create_point(101, k == 0 ? point1 : point2);
    entries[k] = new (std::nothrow) gco::dim_datum();
    ok = points[k].header && points[k].record && entries[k];
    if (entries[k]) {
      // Names the slot the point will occupy, although it is only stored there once everything has
      // succeeded.
      entries[k]->he_id = s + 1 + k;
      entries[k]->type = 2;
      entries[k]->dim_point = -1;
    }
  }
  entity_header* header = ok ? create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n') : nullptr;
  // Appending the entries is the last step that can fail. Once it succeeds the record owns them,
  // so no later step may lead into the cleanup below, which deletes them.
  if (ok && (!header || append_datums(target, entries, npoints) != 0)) ok = false;
  // A kept record is not freed or altered here: its values have not been replaced yet, and a
  // failed append leaves its list as it was.
  if (!ok) {
    if (header) free_entity_header(&header);
    for (int k = 0; k < 2; ++k) {
      release_slot(points[k]);
      delete entries[k];
    }
    delete[] value;
    delete[] lower;
    delete[] upper;
    delete[] dual_lower;
    delete[] dual_upper;
    if (made) free_dimension2(&made);
    return -1;
  }

  // Without a size, a kept record retains its previous values and tolerances.
  if (sized) {
    delete[] target->value;
    delete[] target->lower_tol_value;
    delete[] target->upper_tol_value;
    delete[] target->dual_lower_tol_value;
    delete[] target->dual_upper_tol_value;
    target->value = value;
    target->lower_tol_value = lower;
    target->upper_tol_value = upper;
    target->dual_lower_tol_value = dual_lower;
    target->dual_upper_tol_value = dual_upper;
    target->nvals = 2;
    target->value_factor = 1.0;
  }
  target->dim_type = 12;
  target->sub_type = target_code;
  for (int k = 0; k < npoints; ++k) {
    // Whatever occupied these slots is released and replaced. The assignment hands the point's
    // header and record to the block, so the local copies must not be released afterwards.
    release_slot(block->slots[s + 1 + k]);
    block->slots[s + 1 + k] = points[k];
  }
  // The old header, attributes and relations go, but the old record does not, because it is the
  // target being stored again.
  if (slot.header) free_entity_header(&slot.header);
  if (slot.attrs) free_attributes(&slot.attrs);
  if (slot.rels) free_relations(&slot.rels);
  slot.header = header;
  slot.record = target;
  *next_slot = s + 1 + npoints;
  if (block->count < *next_slot) block->count = *next_slot;
  // Comes after the old attributes are freed, so the tag lands on the fresh list.
  set_tag_attr(block, s, name.c_str());
  return s;
}

int add_datum_feature_dim2(gco_block* block, int* next_slot, const int* face_ids, int nfaces,
                           const char* label, int ntargets, const int* target_ids) {
  if (!block || !next_slot || *next_slot < 0 || (nfaces > 0 && !face_ids) ||
      (ntargets > 0 && !target_ids))
    return -1;
  const int s = *next_slot;
  if (!ensure_capacity(block, s)) return -1;
  const std::string name = label ? label : "";
  gco_slot& slot = block->slots[s];
  gco::dimension2* d = nullptr;
  // A slot with header and record is reused if both are dimensions, and a header without a record
  // is refused. In the remaining case a new record is made.
  if (slot.header && slot.record) {
    d = static_cast<gco::dimension2*>(slot.record);
    if (slot.header->type != GCO_DIMENSION2 || d->rec_type != GCO_DIMENSION2) return -1;
  }
  if (slot.header && !slot.record) return -1;
  // A new record is made whole before the slot gets it.
  gco::dimension2* made = nullptr;
  entity_header* header = nullptr;
  if (!d) {
    made = create_dimension2(0);
    gco::Gco_char_block2* t = made ? create_dim2_char_block(0) : nullptr;
    bool ok = t && append_dim2_text(made, t) == 0;
    if (!ok && t) free_dim2_texts(&t);
    gco::stxt* sub = ok ? stxt_with(codes_of(name, true), (int)name.size()) : nullptr;
    ok = ok && sub && append_dim2_stxt(t, sub) == 0;
    header = ok ? create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n') : nullptr;
    if (!ok || !header) {
      // The sub-text is freed separately only if it was never appended; when just the header
      // failed, it already belongs to made and goes with it.
      if (sub && !ok) free_dim2_stxt(&sub);
      if (made) free_dimension2(&made);
      return -1;
    }
    t->nlines = 1;
    sub->nline = 1;
    sub->params.inter_char_spacing = 1.25;
    progress_debug("DEBUG - Written Datum %c to GCO Chars",
                   name.empty() ? ' ' : name[0]);
    d = made;
  } else if (d->appearance) {
    // The two values are owned by the appearance and must go before it.
    delete d->appearance->first_value;
    delete d->appearance->dual_value;
    delete d->appearance;
    d->appearance = nullptr;
    // Without an appearance the dual tolerances have no place in the record.
    delete[] d->dual_lower_tol_value;
    delete[] d->dual_upper_tol_value;
    d->dual_lower_tol_value = d->dual_upper_tol_value = nullptr;
  }
  d->dim_type = 11;
  if (made) {
    slot.record = made;
    slot.header = header;
  }
  // The count covers the slot before the relation and attribute calls below address it by its id.
  if (block->count <= s) block->count = s + 1;

  std::string at_type;
  for (int i = 0; i < nfaces; ++i) {
    // The first face starts a new relation list that replaces the old one, and later faces are
    // added to it. Without faces, the relations already present stay.
    if (i == 0) {
      relations* first = create_relations_1700({{kRelFace, ATTR_KNOWN, face_ids[0]}});
      if (first) {
        if (slot.rels) free_relations(&slot.rels);
        slot.rels = first;
      }
    } else {
      add_relation(slot, kRelFace, face_ids[i]);
    }
    // Faces 12 and 15 give "FACE,12,FACE,15".
    at_type += (i == 0 ? "FACE," : ",FACE,") + std::to_string(face_ids[i]);
  }
  if (nfaces > 0) add_text_attribute_u(block, s, kAtType, "AT-TYPE", at_type.c_str());
  // Targets must follow the faces, because the first face discards the relations present before
  // it.
  for (int i = 0; i < ntargets; ++i) add_relation(slot, kRelTarget, target_ids[i]);
  set_tag_attr(block, s, name.c_str());
  progress_debug("DEBUG - Add DATUM to TAG Name %s", name.c_str());
  *next_slot = s + 1;
  return s;
}
