/*
 * Answers questions about annotations, sketches, views and drawings stored in a gco_block, and
 * gives indexed access to the CAD property table. The block functions turn an id into a slot with
 * gco_slot_at, check the header type before casting the record, and hand results back through out
 * parameters. Two of them also change the block: get_pmi_assoc_geometry can shrink a datum list,
 * and split_dim2_text_lines can replace a text's sub-texts. The property functions work on the
 * shared cad_property_map instead: counting loads it, entries are then read by index, and freeing
 * empties it.
 */
#include "dbio/src/UG/drafting/ug_pmi_data.h"

#include <cstring>
#include <new>

#include "framework/cad_property_map.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/sketch.h"
#include "gco/records/view.h"
#include "geometry/blocks/extents.h"

namespace {

constexpr int kCodeAssocGeometry = 1022;
constexpr int kCodeFrameDatum = 1023;
constexpr int kCodeNextFrame = 1024;
constexpr int kCodeFlag = 1025;
constexpr int kCodeSizeTolerance = 1026;
// Compared with the type field of the datum reference itself, whereas the GCO_ constants are
// compared with the header type of the entity that he_id names.
constexpr int kDatumFace = 9;
constexpr int kGdtDimType = 10;

// An absent slot or header gives -1, so callers can compare the result with a GCO_ constant
// without testing the id first.
int type_of(gco_block* block, int gco_id) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->header ? s->header->type : -1;
}

// The result points at the block's own record, not a copy, so edits made through it change the
// block.
gco::dimension2* dimension2_at(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

// The datum references of a dimension or dimension2 (none for another entity).
struct datum_list {
  // Borrowed from the record and not freed here. The count is a snapshot: it does not follow later
  // changes to the record's ndatum.
  gco::dim_datum** datum = nullptr;
  int count = 0;
};

datum_list datums_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  datum_list d;
  if (!s || !s->header || !s->record) return d;
  if (s->header->type == GCO_DIMENSION2) {
    auto* r = static_cast<gco::dimension2*>(s->record);
    d.datum = r->datum;
    // A null array forces the count to 0, so loops over the list need no separate null test.
    d.count = r->datum ? r->ndatum : 0;
  } else if (s->header->type == GCO_DIMENSION) {
    auto* r = static_cast<gco::dimension*>(s->record);
    d.datum = r->datum;
    d.count = r->datum ? r->ndatum : 0;
  }
  return d;
}

// The first datum entity of the given type among the datums of the dimension2s that the
// annotation's datums reference; -1 when none.
int first_referenced_datum_of_type(gco_block* block, const datum_list& own, int type) {
  // References are followed one level only, and the order is the annotation's datums first, then
  // the datums of each referenced dimension2.
  for (int i = 0; i < own.count; ++i) {
    const gco::dim_datum* d = own.datum[i];
    if (!d || d->he_id <= 0) continue;
    const gco::dimension2* ref = dimension2_at(block, d->he_id);
    if (!ref || !ref->datum) continue;
    for (int j = 0; j < ref->ndatum; ++j) {
      const gco::dim_datum* rd = ref->datum[j];
      if (rd && rd->he_id > 0 && type_of(block, rd->he_id) == type) return rd->he_id;
    }
  }
  return -1;
}

// Keeps only the face references, in order; the others are freed.
void keep_face_datums(gco::dimension2* d) {
  // Compacts in place, so d->datum must not be null. With reference types 9, 4, 9 the second is
  // deleted, the third moves to index 1 and ndatum becomes 2.
  int kept = 0;
  for (int i = 0; i < d->ndatum; ++i) {
    gco::dim_datum* r = d->datum[i];
    if (r && r->type == kDatumFace && r->he_id > 0)
      d->datum[kept++] = r;
    else
      delete r;
  }
  // After the compaction a tail slot can still hold a deleted pointer or a second copy of a kept
  // one; clearing it leaves one owner for each reference.
  for (int i = kept; i < d->ndatum; ++i) d->datum[i] = nullptr;
  d->ndatum = kept;
}

// A new sub-text with the first sub-text's position, size, parameters and frame, and no
// characters; null when it cannot be made.
gco::stxt* sub_text_like(const gco::stxt& first) {
  gco::stxt* s = create_dim2_text(0);
  if (!s) return nullptr;
  s->origin_in_use = first.origin_in_use;
  s->origin = first.origin;
  s->radius = first.radius;
  s->params = first.params;
  if (first.frame) {
    // Each sub-text gets a frame object of its own, because sub-texts are released one by one.
    s->frame = copy_dim2_element(first.frame);
  } else {
    s->frame = new (std::nothrow) gco::dim2_frame();
    if (s->frame) {
      s->frame->type = 0;
      s->frame->length = s->frame->height = s->frame->end_size = -1.0;
      s->frame->colour = s->frame->int_colour = first.params.colour;
      s->frame->line_font = 1;
      s->frame->line_density = 1;
      s->frame->line_width = 0.0;
    }
  }
  // Reached when either way of making the frame failed. The return below relies on the call
  // resetting s to null through its address.
  if (!s->frame) free_dim2_stxt(&s);
  return s;
}

void free_sub_texts(std::vector<gco::stxt*>& subs) {
  for (gco::stxt*& s : subs) free_dim2_stxt(&s);
  subs.clear();
}

// The material condition of the last of characters 167, 168, 169 in the sub-text.
int material_condition_in(const gco::stxt* s, int condition) {
  if (!s || !s->string || !s->string->gco_chars) return condition;
  // The scan does not stop at a match, so a later modifier replaces an earlier one. Character 168
  // gives 5100 + 2 = 5102; without a match the condition passed in comes back.
  for (int i = 0; i < s->string->nchars; ++i) {
    const int c = s->string->gco_chars[i];
    if (c >= 167 && c <= 169) condition = MATERIAL_CONDITION_NONE + (c - 166);
  }
  return condition;
}

}  // namespace

int get_pmi_assoc_geometry(gco_block* block, int gco_id, std::vector<int>* list, int* flag) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !list || !flag) return -1;
  list->clear();
  *flag = 0;

  // The loop runs to the end even after an id is found, since the 1025 entry may come later. The
  // flag therefore also holds when a later rule supplies the geometry.
  if (s->rels && s->rels->entries)
    for (int i = 0; i < s->rels->count; ++i) {
      const relation_entry& r = s->rels->entries[i];
      if (r.code == kCodeAssocGeometry) list->push_back(r.id);
      if (r.code == kCodeFlag) *flag = 1;
    }
  if (!list->empty()) return 0;

  const datum_list own = datums_of(block, gco_id);
  // datums_of also serves plain dimensions, but d is null for them, so the face reference rule and
  // its trimming are skipped.
  if (gco::dimension2* d = dimension2_at(block, gco_id)) {
    for (int i = 0; i < own.count; ++i)
      if (own.datum[i] && own.datum[i]->type == kDatumFace && own.datum[i]->he_id > 0)
        list->push_back(own.datum[i]->he_id);
    if (!list->empty()) {
      // The ids are already copied to list. From here own has a stale count over a compacted
      // array, so it must not be read again.
      keep_face_datums(d);
      return 0;
    }
  }
  // All referenced dimension2s are searched for a face before any is searched for an edge, and at
  // most one id comes from this step.
  for (int type : {GCO_FACE, GCO_EDGE}) {
    const int id = first_referenced_datum_of_type(block, own, type);
    if (id >= 0) {
      list->push_back(id);
      return 0;
    }
  }
  for (int i = 0; i < own.count; ++i)
    if (own.datum[i] && own.datum[i]->he_id > 0 && type_of(block, own.datum[i]->he_id) == GCO_EDGE)
      list->push_back(own.datum[i]->he_id);
  if (!list->empty()) return 0;
  for (int i = 0; i < own.count; ++i) {
    if (!own.datum[i] || own.datum[i]->he_id <= 0) continue;
    const int t = type_of(block, own.datum[i]->he_id);
    // The range test depends on the numeric order of the GCO_ constants: any type numbered between
    // GCO_POINT and GCO_STRING is accepted.
    if ((t >= GCO_POINT && t <= GCO_STRING) || t == GCO_PCURVE) list->push_back(own.datum[i]->he_id);
  }
  return 0;
}

int split_dim2_text_lines(gco_block* block, int gco_id, int text_number) {
  gco::dimension2* d = dimension2_at(block, gco_id);
  if (!d) return -2;
  dump_gco_dimension2(d);
  progress_info("ntext %d frame %d\n", d->ntext, text_number);
  if (text_number < 1 || d->ntext < text_number || !d->text) return -5;

  gco::Gco_char_block2* t = d->text[text_number - 1];
  // A text that already has several sub-texts is left alone, so a second call after a split
  // changes nothing.
  if (!t || t->nstxt != 1 || !t->stxt || !t->stxt[0]) return 0;
  // first, and chars below, point into the text being replaced; neither may be used once the old
  // sub-texts are freed.
  const gco::stxt& first = *t->stxt[0];
  const int nchars = first.string && first.string->gco_chars ? first.string->nchars : 0;
  const int32_t* chars = nchars > 0 ? first.string->gco_chars : nullptr;
  int ndiv = 0;
  for (int i = 0; i < nchars; ++i)
    if (chars[i] == GCO_CHAR_LINE_BREAK) ++ndiv;
  progress_info("ndiv %d\n", ndiv);
  if (ndiv == 0) return 0;

  std::vector<gco::stxt*> subs;
  // One more than the number of breaks is an upper limit, as a run of breaks yields fewer lines.
  // "AB", break, break, "C" makes three sub-texts and fills two.
  for (int i = 0; i <= ndiv; ++i) {
    gco::stxt* s = sub_text_like(first);
    if (!s) {
      free_sub_texts(subs);
      return -1;
    }
    subs.push_back(s);
  }

  int lines = 0;
  // A line is characters [start, start + length) of the first sub-text.
  auto fill = [&](int start, int length) {
    return set_stxt_codes(subs[static_cast<size_t>(lines++)], length, chars + start) == 0;
  };
  int start = 0, in_line = 0, blanks = 0;
  bool ok = true;
  for (int i = 0; ok && i < nchars; ++i) {
    if (chars[i] != GCO_CHAR_LINE_BREAK) {
      ++in_line;
      // Counts only the blanks at the current end of the line; any other character resets it, so
      // inner blanks survive.
      blanks = chars[i] == ' ' ? blanks + 1 : 0;
      continue;
    }
    // A break at the very start or right after another break ends no line. Testing i first keeps
    // chars[i - 1] inside the array.
    if (i > 0 && chars[i - 1] != GCO_CHAR_LINE_BREAK) {
      // "A  B  " has 6 characters and 2 trailing blanks, giving length 4; three blanks alone give
      // 3 - 3 = 0, raised to 1.
      const int length = in_line - blanks > 0 ? in_line - blanks : 1;
      progress_info("istxt %d nchars %d\n", lines, length);
      ok = fill(start, length);
    }
    start = i + 1;
    in_line = blanks = 0;
  }
  if (ok) {
    progress_info("final istxt %d nchars %d\n", lines, nchars - start);
    // The text after the last break has no break to end it, so the loop cannot store it and it is
    // filled here.
    ok = fill(start, nchars - start);
  }
  if (!ok) {
    free_sub_texts(subs);
    return -1;
  }

  if (lines > 1) {
    // Allocated before anything old is released, so a failure here leaves the record untouched.
    gco::stxt** list = new (std::nothrow) gco::stxt*[static_cast<size_t>(lines)];
    if (!list) {
      free_sub_texts(subs);
      return -1;
    }
    for (int i = 0; i < lines; ++i) list[i] = subs[static_cast<size_t>(i)];
    // The filled sub-texts now belong to list; only the spare ones past lines are freed, and subs
    // must not be passed to free_sub_texts after this.
    for (size_t i = static_cast<size_t>(lines); i < subs.size(); ++i) free_dim2_stxt(&subs[i]);
    for (int i = 0; i < t->nstxt; ++i) free_dim2_stxt(&t->stxt[i]);
    delete[] t->stxt;
    t->stxt = list;
    t->nstxt = lines;
  } else {
    // A single line, as from a leading break followed by "AB", leaves the original sub-text in
    // place and discards the new ones.
    free_sub_texts(subs);
  }
  dump_gco_dimension2(d);
  return 0;
}

int get_frame_datum_ids(gco_block* block, int gco_id, int frame_number, int* primary,
                        int* secondary, int* tertiary) {
  int* ids[3] = {primary, secondary, tertiary};
  // Done before the slot check, so the outs are also -1 on failure.
  for (int* p : ids)
    if (p) *p = -1;
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s) return -1;
  if (!s->rels || !s->rels->entries) return 0;
  int frame = 1, found = 0;
  // Entry order carries the meaning. For 1023 id 7, 1024, 1023 id 8, 1023 id 9, frame 2 gives
  // primary 8, secondary 9 and tertiary -1.
  for (int i = 0; i < s->rels->count; ++i) {
    const relation_entry& r = s->rels->entries[i];
    if (r.code == kCodeNextFrame) {
      if (frame == frame_number) break;
      ++frame;
    } else if (r.code == kCodeFrameDatum && frame == frame_number && found < 3) {
      if (ids[found]) *ids[found] = r.id;
      // Advances even when the caller passed null for that position, so the later datums keep
      // their rank.
      ++found;
    }
  }
  return 0;
}

int get_frame_tolerance(gco_block* block, int gco_id, int value_index, int text_number,
                        double* value, int* condition) {
  const gco::dimension2* d = dimension2_at(block, gco_id);
  if (!d || d->dim_type != kGdtDimType) return -1;
  if (value_index < 1 || d->nvals < value_index || !d->value) return -2;
  if (value) *value = d->value[value_index - 1];
  int mc = MATERIAL_CONDITION_NONE;
  auto text_at = [d](int number) -> const gco::Gco_char_block2* {
    return number >= 1 && number <= d->ntext && d->text ? d->text[number - 1] : nullptr;
  };
  // A text number out of range is no error: t is null, the value is still returned and the
  // condition stays 5100.
  const gco::Gco_char_block2* t = text_at(text_number);
  if (t && t->stxt && t->nstxt >= 2) {
    mc = material_condition_in(t->stxt[1], mc);
  } else if (t && t->stxt && t->nstxt == 1) {
    const gco::stxt* only = t->stxt[0];
    // A lone character (the tolerance symbol) leaves the value and its modifier to the
    // next text.
    if (only && only->string && only->string->nchars == 1 && text_number < d->ntext)
      t = text_at(text_number + 1);
    // t is tested again because it may now be the next text, which can be null or empty.
    if (t && t->stxt && t->nstxt >= 1) mc = material_condition_in(t->stxt[0], mc);
  }
  if (condition) *condition = mc;
  return 0;
}

int get_dim2_first_value(gco_block* block, int gco_id, double* value, double* upper,
                         double* lower) {
  const gco::dimension2* d = dimension2_at(block, gco_id);
  if (!d) return -1;
  // All three arrays must exist, even if the caller asks for only one of the numbers.
  if (d->nvals < 1 || !d->value || !d->upper_tol_value || !d->lower_tol_value) return -2;
  if (value) *value = d->value[0];
  if (upper) *upper = d->upper_tol_value[0];
  if (lower) *lower = d->lower_tol_value[0];
  return 0;
}

int get_relation_ids_1026(gco_block* block, int gco_id, std::vector<int>* list) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !list) return -1;
  list->clear();
  if (s->rels && s->rels->entries)
    for (int i = 0; i < s->rels->count; ++i)
      if (s->rels->entries[i].code == kCodeSizeTolerance) list->push_back(s->rels->entries[i].id);
  return 0;
}

int is_layer_visible_in_view(gco_block* block, int gco_id, int layer) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  // A slot without a record counts as type -1 and so ends in the error branch.
  const int type = s && s->header && s->record ? s->header->type : -1;
  const uint16_t* mask = nullptr;
  int count = 0, words = 0;
  if (type == GCO_VIEW) {
    const auto* v = static_cast<const gco::view*>(s->record);
    mask = v->layer_mask;
    count = v->layer_mask_count;
    words = view_layer_mask_words(count);
  } else if (type == GCO_DRAWING) {
    const auto* dr = static_cast<const gco::drawing*>(s->record);
    mask = dr->layer_mask;
    count = dr->layer_mask_count;
    words = drawing_mask_words(count);
  } else {
    progress_error("Error - wrong GCO type for layer visibility check\n");
    return -1;
  }
  // The word test is separate from the count test and keeps the read below inside the mask's
  // words.
  if (!mask || layer < 0 || layer >= count || layer / 16 >= words) return 1;
  unsigned char bytes[2];
  std::memcpy(bytes, &mask[layer / 16], 2);  // the mask's bytes in memory order
  // Layer 21 lies in word 1, byte (21 / 8) % 2 = 0 of it, shift 7 - 5 = 2.
  return (bytes[(layer / 8) % 2] >> (7 - layer % 8)) & 1;
}

void extent_sketch(gco_block* block, int sketch_id, double box[6]) {
  const gco_slot* s = gco_slot_at(block, sketch_id);
  if (!box || !s || !s->header || s->header->type != GCO_SKETCH || !s->record) return;
  const auto* k = static_cast<const gco::sketch*>(s->record);
  // The box is only passed on and never initialised here, so the caller must set its starting
  // values.
  for (int i = 0; k->geom_ids && i < k->no_of_geoms; ++i) {
    const int id = k->geom_ids[i];
    const gco_slot* m = gco_slot_at(block, id);
    if (!m || !m->header || !m->record) continue;
    switch (m->header->type) {
      case GCO_CONIC: extent_conic(m, box); break;
      case GCO_STRING: extent_string(m, box); break;
      case GCO_PCURVE: extent_pcurve(m, box); break;
      case GCO_EDGE: extent_edge(block, id, box); break;
      default: break;
    }
  }
}

int count_cad_property_map(const char* path) {
  if (!path) return 0;
  cad_property_mapping ignored;
  // The lookup is made only for its side effect of loading the table; its result is dropped.
  map_cad_property(path, "dummy", &ignored);
  return cad_property_map.count > 0 ? cad_property_map.count : 0;
}

int get_cad_property_map_entry(int index, std::string* source_name, std::string* target_name,
                               int* derive_mode, std::string* default_value,
                               std::string* value_type, std::string* default_units) {
  const int n = cad_property_map.count > 0 ? cad_property_map.count : 0;
  // Nothing is loaded here, so before a load or after free_cad_property_map there are no entries
  // to give. The count and the vector's size are separate values, and the index must be below
  // both.
  if (index < 0 || index >= n || static_cast<size_t>(index) >= cad_property_map.entries.size())
    return 0;
  const cad_property_entry& e = cad_property_map.entries[static_cast<size_t>(index)];
  if (source_name) *source_name = e.source_name;
  if (target_name) *target_name = e.target_name;
  if (derive_mode) *derive_mode = e.derive_mode;
  if (default_value) *default_value = e.default_value;
  if (value_type) *value_type = e.value_type;
  if (default_units) *default_units = e.default_units;
  return 1;
}

void free_cad_property_map() { reset_cad_property_map(); }
