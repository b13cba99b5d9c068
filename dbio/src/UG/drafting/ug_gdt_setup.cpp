#include "dbio/src/UG/drafting/ug_gdt_setup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"
#include "dbio/src/UG/drafting/gdt/gdt_datums.h"
#include "dbio/src/UG/drafting/gdt/gdt_multiple_datum.h"
#include "dbio/src/UG/drafting/gdt/gdt_surface_kind.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"
#include "dbio/src/UG/drafting/gdt/gdt_datum_label.h"
#include "dbio/src/UG/drafting/gdt/gdt_fcf.h"
#include "dbio/src/UG/drafting/gdt/gdt_size_dimension.h"
#include "dbio/src/UG/drafting/gdt/gdt_size_tolerance.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_session.h"

ug_lettering_values ug_drf_lettering;

namespace {

gco::dimension2* annotation_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_DIMENSION2 || !s->record)
    return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

bool has_relations(const gco_slot& s) { return s.rels && s.rels->count > 0; }

bool gdt_kind(int dim_type) {
  return dim_type == 0 || dim_type == 1 || dim_type == 10 || dim_type == 11 || dim_type == 12;
}

bool size_characteristic(int c) { return c >= 5020 && c <= 5023; }

int32_t char_code(int32_t c) { return c < 0 && c >= -128 ? c + 256 : c; }

const gco::stxt* first_stxt(const gco::Gco_char_block2* t) {
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}

bool composite_frame(const gco::stxt* s) { return s && s->frame && s->frame->type == 20; }

void release_keyword(char* p) {
  if (p) UF_free(p);
}

}  // namespace

int get_gdt_tolerance_type_ug(gco_block* block, int gco_id, int row) {
  const gco::dimension2* d = annotation_of(block, gco_id);
  if (!d || (d->dim_type != 10 && d->dim_type != 0 && d->dim_type != 1)) return -1;
  for (;;) {
    if (row > d->ntext) {
      // The rows may be lines of one composite text.
      const gco::stxt* s0 = d->ntext > 0 && d->text ? first_stxt(d->text[0]) : nullptr;
      if (!composite_frame(s0)) return -5;
      const gco::Gco_char_block2* t0 = d->text[0];
      for (int j = 0; j < t0->nstxt; ++j)
        if (composite_frame(t0->stxt[j]) && t0->stxt[j]->nline == row) row = 1;
      if (row > d->ntext) return -5;
    }
    if (d->ntext < 1 || !d->text || row < 1) return -2;
    const gco::stxt* s = first_stxt(d->text[row - 1]);
    if (!s) return -2;
    if (row > 1 && composite_frame(s) && composite_frame(first_stxt(d->text[row - 2]))) {
      --row;
      continue;
    }
    if (!s->string || s->string->nchars < 1 || !s->string->gco_chars) return -4;
    switch (char_code(s->string->gco_chars[0])) {
      case 151: return 5012;
      case 152: return 5006;
      case 153: return 5003;
      case 154: return 5005;
      case 155: return 5010;
      case 156: return 5011;
      case 157: return 5001;
      case 158: return 5008;
      case 159: return 5007;
      case 160: return 5009;
      case 161: return 5004;
      case 162: return 5013;
      case 163: return 5002;
      case 164: return 5014;
      case 131: return 5020;
      case 145: return 5021;
      case 82: return 5022;
      case 146: return 5023;
      default: return -4;
    }
  }
}

namespace {

// The tolerancing standard a part read from NX had: its design entity's "GDT_STANDARD"
// (5303 standard 1, 5301 standard 2), else 2, so the part is written with the one it came with.
int part_tolerancing_standard(gco_block* block) {
  for (int i = 0; block && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DESIGN) continue;
    int index = -1, n = 1;
    int32_t code = 0;
    if (find_attr_by_code(block, i, 120906, &index) == 0 && get_attr_ints(block, i, index, &n, &code) == 0 &&
        n == 1 && code == 5303)
      return 1;
    return 2;
  }
  return 2;
}

}  // namespace

int wr_true_GDT_UG(gco_block* block, tag_t part) {
  UF_GDT_set_tolerancing_standard(part_tolerancing_standard(block));
  UF_GDT_set_non_feature_edge_selection(3);
  char* name = nullptr;
  int s = UF_GDT_ask_keyword_name(0, &name);
  report_uf_error("UF_GDT_ask_keyword_name", s);
  if (s == 0 && name) {
    char* text = nullptr;
    report_uf_error("UF_GDT_ask_keyword_text", UF_GDT_ask_keyword_text(part, name, &text));
    release_keyword(text);
  }
  release_keyword(name);

  std::vector<int> list;
  try {
    list.reserve(50);
  } catch (const std::bad_alloc&) {
    progress_error("Error - Memory Allocation error in wr_true_GDT_UG\n");
    run_status.write_status = 1;
    return -1;
  }
  const int count = block ? block->count : 0;

  const char* assoc = std::getenv("QV_UG_CREATE_NON_ASSOCIATIVE");
  if (assoc && (std::strcmp(assoc, "ON") == 0 || std::strcmp(assoc, "GDT") == 0)) {
    for (int i = 0; i < count; ++i) {
      gco::dimension2* d = annotation_of(block, i);
      if (d && d->sub_type != 99 && gdt_kind(d->dim_type) && has_relations(block->slots[i]))
        gdt_relations_to_datums_ug(block, i);
    }
  }
  for (int i = 0; i < count; ++i) {
    gco::dimension2* d = annotation_of(block, i);
    if (!d || d->sub_type == 99) continue;
    prepare_gdt_size_dimension_ug(block, i);
    prepare_gdt_datum_label_ug(block, i);
  }
  for (int i = 0; i < count; ++i) {
    gco::dimension2* d = annotation_of(block, i);
    if (!d || d->sub_type == 99) continue;
    gco_slot& slot = block->slots[i];
    if (!gdt_kind(d->dim_type) || !has_relations(slot)) {
      if (has_relations(slot)) gdt_relations_to_datums_ug(block, i);
      continue;
    }
    if (slot.rels->entries && slot.rels->entries[slot.rels->count - 1].code == 1024)
      --slot.rels->count;
    try {
      if (list.size() == list.capacity()) list.reserve(list.size() + 50);
      list.push_back(i);
    } catch (const std::bad_alloc&) {
      progress_error("Error - Memory Allocation error in wr_true_GDT_UG\n");
      run_status.write_status = 1;
      return -1;
    }
  }

  for (int k = 0; k < static_cast<int>(list.size()); ++k) {
    const int id = list[k];
    const gco::dimension2* d = annotation_of(block, id);
    if (!d) continue;
    if (d->dim_type == 10) {
      bool size = false;
      int f = 1;
      for (int t = 1; t <= d->ntext; ++t) {
        // The row asked is the text counter's: a size row is a row of its own, so the
        // frames after it are still written.
        const int c = get_gdt_tolerance_type_ug(block, id, t);
        if (size_characteristic(c)) {
          size = true;
        } else {
          create_gdt_fcf_ug(block, count, list, k, &f, &t);
        }
        d = annotation_of(block, id);
        if (!d) break;
      }
      if (size) create_gdt_size_tolerance_ug(block, list, k);
    } else if (d->dim_type == 0 || d->dim_type == 1) {
      const int c = get_gdt_tolerance_type_ug(block, id, 1);
      if (c >= 5020 && c <= 5022) {
        create_gdt_size_tolerance_ug(block, list, k);
      } else {
        gdt_relations_to_datums_ug(block, id);
      }
    }
  }
  for (int id : list) {
    const gco::dimension2* d = annotation_of(block, id);
    if (d && d->dim_type == 11 && block->slots[id].second_id < 0)
      create_gdt_datum_identifier_ug(block, id);
  }
  return 0;
}

void read_drafting_prefs_ug() {
  const int s = ask_drf_preferences_seam(0, &ug_drf_prefs);
  if (s != 0) {
    progress_error("Error in getting default drafting parameters \n");
    run_status.write_status = 1;
    report_uf_error("UF_DRF_ask_preferences", s);
  }
  ask_lettering_seam(&ug_drf_lettering);
}

int set_dim2_width_ug(int width) {
  int s = UF_OBJ_set_cre_width(26, -1, 0, width);
  report_uf_error("UF_OBJ_set_create_width (UF_dimension_type)", s);
  s = UF_OBJ_set_cre_width(26, 1, 0, width);
  report_uf_error("UF_OBJ_set_create_width (UF_dimension_type, horiz subtype)", s);
  s = UF_OBJ_set_cre_width(25, 7, 0, width);
  report_uf_error("UF_OBJ_set_create_width (UF_drafting_entity_type)", s);
  ug_drf_pref_arrays prefs;
  s = ask_drf_preferences_seam(0, &prefs);
  report_uf_error("UF_DRF_ask_preferences", s);
  if (s == 0) {
    static const int entries[] = {43, 46, 49, 52, 55, 58, 80, 83, 86, 89};
    for (int e : entries) prefs.mpi[e] = width + 1;
    s = set_drf_preferences_seam(0, prefs);
    report_uf_error("UF_DRF_set_preferences", s);
  }
  if (ug_write_state.diagnostics) progress_info("<INFO> - Dim2 width set to %d\n", width);
  return s;
}

int ask_gdt_face_feature_ug(gco_block* block, int face_id, int* kind, int* code) {
  gco_slot* slot = gco_slot_at(block, face_id);
  if (!slot || slot->id < 0 || !slot->header || slot->header->type != GCO_FACE) return -1;
  const tag_t face = slot->second_id;
  if (face <= 0) {
    progress_error("Error - Invalid ug tag %d, for gco face id %d\n", slot->second_id, face_id);
    return -1;
  }
  int type = 0, norm_dir = 0;
  double point[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, box[6] = {0, 0, 0, 0, 0, 0};
  double radius = 0.0, rad_data = 0.0;
  int s = UF_MODL_ask_face_data(face, &type, point, dir, box, &radius, &rad_data, &norm_dir);
  if (report_uf_error("UF_MODL_ask_face_data", s) != 0) return -1;
  double uv[4] = {0, 0, 0, 0};
  s = UF_MODL_ask_face_uv_minmax(face, uv);
  if (report_uf_error("UF_MODL_ask_face_uv_minmax", s) != 0) return -1;
  const double parm[2] = {uv[0] + (uv[1] - uv[0]) / 2.0, uv[2] + (uv[3] - uv[2]) / 2.0};
  double p[3], du[3], dv[3], duu[3], dvv[3], normal[3], radii[2];
  s = UF_MODL_ask_face_props(face, parm, p, du, dv, duu, dvv, normal, radii);
  if (report_uf_error("UF_MODL_ask_face_props", s) != 0) return -1;
  double moved[3];
  for (int i = 0; i < 3; ++i) moved[i] = p[i] + normal[i] * radius;
  double foot[3] = {0, 0, 0}, t = 0.0, dist = 0.0;
  project_point_on_line_vec(point, dir, moved, 3, foot, &t, &dist);
  const bool outward = dist > radius;
  switch (type) {
    case 16:
      *kind = 1;
      *code = outward ? 4 : 3;
      return 0;
    case 18:
      *kind = 2;
      *code = outward ? 6 : 5;
      return 0;
    case 19:
      *kind = 1;
      *code = 18;
      return 0;
    case 22:
      *kind = 0;
      *code = 8;
      return 0;
    default:
      break;
  }
  if (get_gdt_feature_type_from_surface(block, face_id, kind, code) == 0) return 0;
  progress_error("Unable to determine type of feature\n");
  return -1;
}

int gdt_characteristic_to_ug(int characteristic) {
  static const int table[14] = {6, 12, 2, 10, 3, 1, 8, 7, 9, 4, 5, 0, 11, 13};
  if (characteristic < 5001 || characteristic > 5014) return -1;
  return table[characteristic - 5001];
}

int make_gdt_datum_ref_ug(gco_block* block, int datum_id, int position, int frame,
                          int annotation_id, gdt_datum_ref_ug* ref) {
  gco_slot* slot = gco_slot_at(block, datum_id);
  if (!slot || slot->id < 0 || !slot->header) return -1;
  const int tag = slot->header->type == GCO_GROUP
                      ? create_gdt_multiple_datum_ug(block, datum_id)
                      : create_gdt_datum_identifier_ug(block, datum_id);
  if (tag < 0) return -1;
  const int material = datum_ref_modifier_code(block, annotation_id, frame, position);
  gdt_datum_ref_ug r;
  r.datum = static_cast<tag_t>(tag);
  if (material == 5101 || material == 5103 || material == 5102) {
    r.num_modifiers = 1;
    r.modifier = material == 5101 ? 0 : material == 5103 ? 1 : 2;
  }
  *ref = r;
  return 0;
}
