/*
 * Builds one NX feature control frame from a run of annotation rows. The written faces and the
 * first one's feature type are settled before anything is built, because the frame's zone shape
 * and any new feature depend on them. The rows are then filled with datums and tolerances, and the
 * frame is added to an existing feature or created along with a new one. Colour, appended text and
 * the display instance need the resulting tags, so they come last. The row and group counters are
 * both input and output, which lets a caller carry on with the next run.
 */
#include "dbio/src/UG/drafting/gdt/gdt_fcf.h"

#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/drafting/gdt/gdt_appended_text.h"
#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"
#include "dbio/src/UG/drafting/gdt/gdt_datums.h"
#include "dbio/src/UG/drafting/gdt/gdt_display_instance.h"
#include "dbio/src/UG/drafting/gdt/gdt_nearest_edge.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/drafting/ug_gdt_setup.h"
#include "dbio/src/UG/drafting/ug_pmi_data.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/slot_access.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool holds_comma(const gco::stxt* s) {
  if (!s || !s->string || !s->string->gco_chars) return false;
  for (int i = 0; i < s->string->nchars; ++i)
    if (s->string->gco_chars[i] == 44) return true;
  return false;
}

// Preference 16 is 2 when the row's tolerance cell holds a decimal comma.
int comma_pref(const gco::Gco_char_block2* t) {
  // A missing or empty cell counts as having no comma. With several sub-texts the second one is
  // searched, not the first.
  if (!t || t->nstxt < 1 || !t->stxt) return 1;
  if (t->nstxt == 1) return holds_comma(t->stxt[0]) ? 2 : 1;
  return holds_comma(t->stxt[1]) ? 2 : 1;
}

// The results do not follow the numeric order of the conditions: 5103 gives 1 and 5102 gives 2.
// Any other condition gives 4.
int material_code(int condition) {
  switch (condition) {
    case 5101: return 0;
    case 5103: return 1;
    case 5102: return 2;
    default: return 4;
  }
}

// Rows count from 1, so row 1 is text[0]. A row outside 1 to ntext gives null, which comma_pref
// accepts.
const gco::Gco_char_block2* text_at(const gco::dimension2* d, int row) {
  return row >= 1 && row <= d->ntext && d->text ? d->text[row - 1] : nullptr;
}

// Shared exit once the annotation record is known. It runs before *frame and *text are changed, so
// the caller still holds the counters it passed in.
int give_up(gco_block* block, int id, const char* what) {
  progress_error("Error : Failure to identify %s for gco id %d\n", what, id);
  gdt_relations_to_datums_ug(block, id);
  return -1;
}

}  // namespace

int create_gdt_fcf_ug(gco_block* block, int count, const std::vector<int>& list, int position,
                      int* frame, int* text) {
  (void)count;
  if (!frame || !text || position < 0 || position >= static_cast<int>(list.size())) return -1;
  const int id = list[static_cast<size_t>(position)];
  auto* d = gco_record_of<gco::dimension2>(block, id, GCO_DIMENSION2);
  if (!d) return -1;
  std::vector<int> geometry;
  int flag = 0;
  get_pmi_assoc_geometry(block, id, &geometry, &flag);
  std::vector<int> face_ids;
  std::vector<tag_t> faces;
  for (int g : geometry) {
    const gco_slot* s = gco_slot_at(block, g);
    // A face's second id is its NX tag once written, and faces without one are skipped. Both lists
    // grow together, so the same index means the same face.
    if (!s || s->id < 0 || !s->header || s->header->type != GCO_FACE || s->second_id <= 0)
      continue;
    face_ids.push_back(g);
    faces.push_back(static_cast<tag_t>(s->second_id));
  }
  if (faces.empty()) return give_up(block, id, "tolerance feature");
  int zone_class = 0, feature_type = 0;
  // The first written face speaks for all of them: it gives the zone class, the feature type and
  // the name of a new feature.
  if (ask_gdt_face_feature_ug(block, face_ids[0], &zone_class, &feature_type) != 0)
    return give_up(block, id, "tolerance feature type");
  const int row = *text;
  const int comma = comma_pref(text_at(d, row));
  split_dim2_text_lines(block, id, row);
  // Fetched again after the split, so that ntext and the rows below come from the record as it now
  // stands.
  d = gco_record_of<gco::dimension2>(block, id, GCO_DIMENSION2);
  const int type = get_gdt_tolerance_type_ug(block, id, row);
  if (type < 0) return give_up(block, id, "tolerance type");
  // Counts the rows that share one frame. With row 2, the same type in rows 2 and 3 and another in
  // row 4, n is 2, *text ends as 3 and *frame moves on by 2.
  int n = 1;
  while (row + n <= d->ntext && get_gdt_tolerance_type_ug(block, id, row + n) == type) ++n;
  const int characteristic = gdt_characteristic_to_ug(type);

  std::vector<nx_gdt_row> rows(static_cast<size_t>(n));
  int group = *frame;
  for (int k = 0; k < n; ++k, ++group) {
    const int r = row + k;
    nx_gdt_row& out = rows[static_cast<size_t>(k)];
    UF_GDT_init(UF_GDT_ROW, &out);
    int ids[3] = {-1, -1, -1};
    get_frame_datum_ids(block, id, group, &ids[0], &ids[1], &ids[2]);
    for (int j = 0; j < 3; ++j) {
      UF_GDT_init(UF_GDT_DATUM_REF, &out.refs[j]);
      // A datum that is absent or cannot be made leaves its slot as UF_GDT_init set it, and the
      // frame goes on. Later datums do not move up: the third keeps precedence 5203 even when the
      // second is missing.
      if (ids[j] < 0) continue;
      gdt_datum_ref_ug ref;
      if (make_gdt_datum_ref_ug(block, ids[j], 5201 + j, r, id, &ref) != 0) continue;
      out.refs[j].precedence = 5201 + j;
      out.refs[j].datum = ref.datum;
      if (ref.num_modifiers) out.refs[j].material = ref.modifier;
    }
    UF_GDT_init(UF_GDT_TOLERANCE, &out.tolerance);
    // Characteristics 12 and 2 take zone shape 0 whatever the face is; the others take the class
    // of the reference face.
    out.tolerance.zone_shape = characteristic == 12 || characteristic == 2 ? 0 : zone_class;
    out.tolerance.field1 = 0;
    out.tolerance.field2 = 0;
    double value = 0.0;
    int condition = MATERIAL_CONDITION_NONE;
    get_frame_tolerance(block, id, r, r, &value, &condition);
    out.tolerance.value = value;
    out.tolerance.value_type = 4;
    out.tolerance.material = material_code(condition);
    UF_GDT_init(UF_GDT_MODIFIER, &out.modifiers);
  }
  *text = row + n - 1;
  *frame = group;
  nx_gdt_fcf fcf;
  UF_GDT_init(UF_GDT_FCF, &fcf);
  fcf.characteristic = characteristic;
  fcf.num_rows = n;
  // The frame only points at the rows, so the vector must stay alive and keep its size until the
  // NX call below.
  fcf.rows = rows.data();

  ug_drf_pref_arrays prefs;
  // The preferences are read first so that only entry 16 changes; if the read fails, nothing is
  // written back.
  if (ask_drf_preferences_seam(0, &prefs) == 0) {
    prefs.mpi[16] = comma;
    set_drf_preferences_seam(0, prefs);
  }
  if (d->ntext > 0) {
    change_drafting_text2_ug(text_at(d, row), 79, 33, 0);
    change_drafting_dimension2_ug(block, id, 0, -1, 0, nullptr);
  }

  // The lookup takes the whole face list. A feature found this way receives the frame; otherwise
  // feature and frame are made in one call, which fills both tags.
  tag_t feature = find_gdt_feature_of_faces_ug(block, static_cast<int>(face_ids.size()),
                                               face_ids.data());
  tag_t fcf_tag = NULL_TAG;
  int s = 0;
  if (feature != NULL_TAG) {
    s = UF_GDT_add_fcf(feature, &fcf, &fcf_tag);
  } else {
    std::string name = "#" + std::to_string(face_ids[0]);
    // Writable, null-terminated copy for the NX name struct; face 42 gives "#42". Like the other
    // locals here it is only pointed at, so it must outlive the create call.
    std::vector<char> name_text(name.begin(), name.end());
    name_text.push_back('\0');
    char blank[2] = " ";
    int zero = 0;
    nx_gdt_face_set set;
    set.num = static_cast<int>(faces.size());
    set.faces = faces.data();
    nx_gdt_feature f;
    UF_GDT_init(UF_GDT_FEATURE, &f);
    f.num_faces = static_cast<int>(faces.size());
    f.faces = faces.data();
    UF_GDT_init(UF_GDT_NAME, &f.name);
    f.name.name = name_text.data();
    f.name.second = blank;
    f.feature_type = feature_type;
    UF_GDT_init(UF_GDT_MODIFIER, &f.modifiers);
    if (flag) {
      f.flag = 3;
      f.modifiers.num = 1;
      f.modifiers.values = &zero;
    }
    f.num_sets = 1;
    f.sets = &set;
    s = UF_GDT_create_fcf(&f, &fcf, &feature, &fcf_tag);
  }
  // The counters have already moved on, so a caller looping over rows passes a refused frame
  // instead of meeting it again.
  if (s != 0) {
    report_uf_error("calling UF_GDT_create/add_fcf", s);
    return 0;
  }
  const gco::Gco_char_block2* first = text_at(d, 1);
  if (first && first->nstxt > 0 && first->stxt && first->stxt[0]) {
    // The colour is that of the annotation's first row, even for a frame that starts further down.
    // A negative result leaves the NX colour as it is.
    int colour = -1;
    map_colour_ug(100, first->stxt[0]->params.colour, &colour);
    if (colour >= 0) {
      UF_OBJ_set_color(fcf_tag, colour);
      progress_info("Set tol feature colour to %d\n", colour);
    }
  }
  set_gdt_appended_text_ug(d, fcf_tag);
  // The first datum's entity is preferred for the attachment, but only if it is a written edge;
  // otherwise an edge of the reference face is sought.
  int e = d->ndatum > 0 && d->datum && d->datum[0] ? d->datum[0]->he_id : -1;
  const gco_slot* edge = gco_slot_at(block, e);
  const bool first_written = edge && edge->id >= 0 && edge->header &&
                             edge->header->type == GCO_EDGE && edge->second_id > 0;
  if (!first_written) {
    edge = find_nearest_face_edge_ug(block, face_ids[0], id, &e) == 0 ? gco_slot_at(block, e)
                                                                      : nullptr;
  }
  // The id and tag are tested again because find_nearest_face_edge_ug can return an edge it has
  // not checked. Without a usable edge the frame simply has no display instance.
  if (edge && edge->id >= 0 && edge->second_id > 0) {
    const int inst = create_gdt_display_instance_ug(block, id, edge->second_id, feature, 5);
    if (inst > 0) progress_info("Display instance %d created for gco %d FCF\n", inst, id);
  }
  return 0;
}
