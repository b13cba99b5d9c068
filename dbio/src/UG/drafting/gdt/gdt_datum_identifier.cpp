/*
 * Turns a datum-feature annotation into an NX datum on the faces it is attached to. The faces must
 * have been written before, since their NX tags are read from the slots' second ids. The datum
 * joins a tolerance feature that already holds those faces, or a new feature is created with it; a
 * display instance and the datum targets follow, both needing the resulting tag. That tag is
 * stored in the annotation's slot last, which is what makes a second call return at once.
 */
#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/drafting/gdt/gdt_display_instance.h"
#include "dbio/src/UG/drafting/gdt/gdt_nearest_edge.h"
#include "dbio/src/UG/drafting/ug_pmi_data.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The slot of gco id `id` when it is a used slot of the type with an NX object.
const gco_slot* written(gco_block* block, int id, int type) {
  const gco_slot* s = gco_slot_at(block, id);
  if (!s || s->id < 0 || !s->header || s->header->type != type || s->second_id <= 0)
    return nullptr;
  return s;
}

// The first sub-text of the first text, or null.
const gco::stxt* first_stxt(const gco::dimension2* d) {
  if (d->ntext < 1 || !d->text || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt)
    return nullptr;
  return d->text[0]->stxt[0];
}

}  // namespace

// Only the first face is asked for its features, because a feature that holds the whole set must
// also be listed on that one. The arrays NX returns are released here on each path, also after a
// failed query.
tag_t find_gdt_feature_of_faces_ug(gco_block* block, int count, const int* face_ids) {
  if (count < 1 || !face_ids) return NULL_TAG;
  const gco_slot* first = written(block, face_ids[0], GCO_FACE);
  if (!first) return NULL_TAG;
  int n = 0;
  tag_t* features = nullptr;
  if (UF_GDT_ask_features_of_face(static_cast<tag_t>(first->second_id), &n, &features) != 0) {
    UF_free(features);
    return NULL_TAG;
  }
  tag_t found = NULL_TAG;
  for (int i = 0; i < n && found == NULL_TAG; ++i) {
    int nf = 0;
    tag_t* faces = nullptr;
    // With equal counts it is enough to find each NX face among the given ids: a feature on faces
    // A and B does not match A, B and C, because 2 differs from 3. An id given twice raises the
    // count, so a feature listing that face once does not match.
    if (UF_GDT_ask_faces(features[i], &nf, &faces) == 0 && nf == count) {
      bool all = true;
      for (int k = 0; k < nf && all; ++k) {
        bool one = false;
        for (int j = 0; j < count && !one; ++j) {
          const gco_slot* s = gco_slot_at(block, face_ids[j]);
          one = s && s->second_id > 0 && static_cast<tag_t>(s->second_id) == faces[k];
        }
        all = one;
      }
      if (all) found = features[i];
    }
    UF_free(faces);
  }
  UF_free(features);
  return found;
}

// Characters other than digits are skipped, not treated as an end: the codes 65, 49, 50 ("A12")
// give 12, and 49, 65, 50 ("1A2") give 12 as well.
long long gdt_target_number(const int* chars, int count) {
  long long n = 0;
  int digits = 0;
  for (int i = 0; chars && i < count && digits < 19; ++i) {
    if (chars[i] < 48 || chars[i] > 57) continue;
    n = n * 10 + (chars[i] - 48);
    ++digits;
  }
  return n;
}

int create_gdt_datum_targets_ug(gco_block* block, int gco_id, tag_t datum_tag) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->rels || !s->rels->entries) return 0;
  // The target ids are copied out first, so the loop that creates NX objects no longer reads the
  // relation list.
  std::vector<int> targets;
  for (int i = 0; i < s->rels->count; ++i)
    if (s->rels->entries[i].code == 1027) targets.push_back(s->rels->entries[i].id);
  for (int id : targets) {
    const auto* t = gco_record_of<gco::dimension2>(block, id, GCO_DIMENSION2);
    if (!t) continue;
    const gco::stxt* st = first_stxt(t);
    const long long big = st && st->string ? gdt_target_number(st->string->gco_chars,
                                                               st->string->nchars)
                                           : 0;
    // NX numbers are ints: a longer number keeps its value modulo the int range.
    const int number = static_cast<int>(big % 2147483648LL);
    // Short records are tolerated: a missing datum entry reads as id -1 and a missing value as
    // 0.0, so the cases below need no bounds checks of their own.
    auto entry = [&](int k) {
      return k < t->ndatum && t->datum && t->datum[k] ? t->datum[k]->he_id : -1;
    };
    auto value = [&](int k) { return k < t->nvals && t->value ? t->value[k] : 0.0; };
    // Other kinds make nothing, not even their point.
    if (t->sub_type < 5204 || t->sub_type > 5207) continue;
    // All four kinds use the point of entry 0, as centre, line start or the target itself, so it
    // is made once before the switch.
    const tag_t point = static_cast<tag_t>(create_smart_point_on_assoc_ug(block, id, entry(0)));
    tag_t made = NULL_TAG;
    switch (t->sub_type) {
      case 5204:
      case 5205: {
        nx_gdt_target_area a;
        const bool dia = t->sub_type == 5204;
        UF_GDT_init(dia ? UF_GDT_TARGET_DIA : UF_GDT_TARGET_RECT, &a);
        a.datum = datum_tag;
        a.number = number;
        a.point = point;
        // Both area kinds fill the same two sizes from the annotation's values; a circular target
        // with a single value gets 0.0 as size2.
        a.size1 = value(0);
        a.type1 = 2;
        a.size2 = value(1);
        a.type2 = 2;
        a.flag = 1;
        a.field = 0;
        if (dia)
          UF_GDT_create_target_dia_area(&a, &made);
        else
          UF_GDT_create_target_rect_area(&a, &made);
        break;
      }
      case 5206: {
        nx_gdt_target_line l;
        UF_GDT_init(UF_GDT_TARGET_LINE, &l);
        l.point1 = point;
        // A line target needs a second end, taken from datum entry 1 of the same annotation.
        l.point2 = static_cast<tag_t>(create_smart_point_on_assoc_ug(block, id, entry(1)));
        l.datum = datum_tag;
        l.number = number;
        UF_GDT_create_target_line(&l, &made);
        break;
      }
      case 5207: {
        nx_gdt_target_point p;
        UF_GDT_init(UF_GDT_TARGET_POINT, &p);
        p.point = point;
        // The explicit position is filled only when entry 0 is a point record; for other entities
        // it keeps what UF_GDT_init left there.
        if (const auto* at = gco_record_of<gco::point>(block, entry(0), GCO_POINT)) {
          p.position[0] = at->x;
          p.position[1] = at->y;
          p.position[2] = at->z;
        }
        p.datum = datum_tag;
        p.number = number;
        UF_GDT_create_target_point(&p, &made);
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

// The steps before the NX datum call only collect data, so an early -1 leaves the slot's second id
// unset and a later call starts afresh.
int create_gdt_datum_identifier_ug(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!slot || !d) return -1;
  const bool debug = ug_diagnostics_on() != 0;
  if (slot->second_id > 0) {
    if (debug) progress_debug("DEBUG - Already got it\n");
    return slot->second_id;
  }
  std::vector<int> geometry;
  int flag = 0;
  get_pmi_assoc_geometry(block, gco_id, &geometry, &flag);
  // Both lists grow together, one pair for each written face: the ids serve lookups in the block,
  // the tags go to NX. Attached entities that are not written faces are left out.
  std::vector<int> face_ids;
  std::vector<tag_t> faces;
  bool plane = false;
  for (int id : geometry) {
    const gco_slot* f = written(block, id, GCO_FACE);
    if (!f) continue;
    // The first written face alone decides whether the feature counts as planar; the flag matters
    // only when a new feature is created below.
    if (faces.empty()) {
      const auto* rec = static_cast<const gco::face*>(f->record);
      const gco_slot* surf = rec ? gco_slot_at(block, rec->surfid) : nullptr;
      plane = surf && surf->header && surf->header->type == GCO_PLANE;
    }
    face_ids.push_back(id);
    faces.push_back(static_cast<tag_t>(f->second_id));
  }
  if (faces.empty()) {
    progress_error("Error : Failure to identify tolerance feature for gco id %d\n", gco_id);
    return -1;
  }
  // The first datum entry is the preferred place to attach the display instance. Only if it has no
  // NX object is a nearest edge searched.
  const int first = d->ndatum > 0 && d->datum && d->datum[0] ? d->datum[0]->he_id : -1;
  const gco_slot* at = gco_slot_at(block, first);
  const bool first_written = at && at->id >= 0 && at->header && at->second_id > 0;
  int nearest = -1;
  // Each success overwrites the one before, so with several faces the edge found for the last of
  // them is kept; nearest stays -1 when none is found.
  for (size_t k = 0; !first_written && k < face_ids.size(); ++k) {
    int e = -1;
    if (find_nearest_face_edge_ug(block, face_ids[k], gco_id, &e) == 0) nearest = e;
  }
  std::string label;
  if (const gco::stxt* st = first_stxt(d); st && st->string && st->string->gco_chars) {
    // A zero code ends the label early, even when nchars is larger.
    for (int i = 0; i < st->string->nchars; ++i) {
      const int c = st->string->gco_chars[i];
      if (c == 0) break;
      label += static_cast<char>(c);
      if (debug) progress_debug("DEBUG - GCO Chars are %d , %c\n", c, static_cast<char>(c));
    }
  }
  if (debug) {
    char tag_text[256] = {};
    copy_tag_attr(block, gco_id, tag_text, sizeof tag_text);
    progress_debug("DEBUG - TAG Chars are %s%%\n", tag_text);
    progress_debug("DEBUG - DATUM Label is --%s--\n", label.c_str());
  }
  // NX takes plain char pointers, so the label is copied into a writable, terminated buffer. The
  // datum and a new feature's name both point into it, so it must not be resized or go out of
  // scope before the NX calls.
  std::vector<char> label_text(label.begin(), label.end());
  label_text.push_back('\0');
  nx_gdt_datum datum;
  UF_GDT_init(UF_GDT_DATUM, &datum);
  datum.label = label_text.data();
  tag_t tag = NULL_TAG;
  // The search comes first so that faces already carrying a tolerance feature get the datum added
  // there, not a second feature.
  const tag_t existing =
      find_gdt_feature_of_faces_ug(block, static_cast<int>(face_ids.size()), face_ids.data());
  if (existing != NULL_TAG) {
    if (debug) progress_debug("DEBUG - Adding to existing Feature\n");
    const int s = UF_GDT_add_datum_identifier(existing, &datum);
    if (s != 0) {
      report_uf_error("calling UF_GDT_add_datum_identifier", s);
      return -1;
    }
    // In this branch the tag kept for the annotation is that of the feature, which then also
    // serves as the datum tag for the display instance and the targets.
    tag = existing;
  } else {
    if (debug) progress_debug("DEBUG - Adding to New Feature\n");
    char blank[2] = " ";
    nx_gdt_feature feature;
    UF_GDT_init(UF_GDT_FEATURE, &feature);
    // The feature refers to the faces vector's own storage, so the vector must stay unchanged
    // until the create call returns.
    feature.num_faces = static_cast<int>(faces.size());
    feature.faces = faces.data();
    UF_GDT_init(UF_GDT_NAME, &feature.name);
    feature.name.name = label_text.data();
    feature.name.second = blank;
    feature.feature_type = plane ? 8 : 0;
    UF_GDT_init(UF_GDT_MODIFIER, &feature.modifiers);
    if (debug) {
      progress_debug("DEBUG - Ready to add Datum\n");
      progress_debug("DEBUG - Datum Identifier is %s\n", label_text.data());
    }
    const int s = UF_GDT_create_datum_identifier(&feature, &datum, &tag);
    // A zero status without a tag counts as failure too, since everything after this needs the
    // tag.
    if (s != 0 || tag == NULL_TAG) {
      report_uf_error("calling UF_GDT_create_datum_identifier", s);
      return -1;
    }
  }
  // Annotations of sub_type 11111 get their datum and targets but no display instance.
  if (d->sub_type != 11111) {
    if (debug) progress_debug("Found a Display Instance for %s\n", label_text.data());
    // The checks on attach cover both sources, including nearest still at -1. Without a written
    // object to attach to, the instance is skipped and the datum stays.
    const gco_slot* attach = first_written ? at : gco_slot_at(block, nearest);
    if (attach && attach->id >= 0 && attach->second_id > 0) {
      // The outcome is only logged: a failed instance neither undoes the datum nor changes the
      // result.
      const int inst = create_gdt_display_instance_ug(block, gco_id, attach->second_id, tag, 3);
      if (debug) progress_debug("Create dim2 display instance returns inst_tag %d\n", inst);
    }
  }
  create_gdt_datum_targets_ug(block, gco_id, tag);
  slot->second_id = static_cast<int>(tag);
  return static_cast<int>(tag);
}
