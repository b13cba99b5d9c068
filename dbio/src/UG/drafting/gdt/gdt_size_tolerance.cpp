/*
 * Writes an annotation's size tolerance to NX, together with a directed dimension when a second
 * feature is related to it. The size values are completed first, since the directed dimension
 * takes a copy of them. An existing feature of the attached faces is extended; otherwise a new one
 * is made from the attached and second faces together. NX errors are reported but do not change
 * the return value.
 */
#include "dbio/src/UG/drafting/gdt/gdt_size_tolerance.h"

#include <string>
#include <vector>

#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"
#include "dbio/src/UG/drafting/gdt/gdt_datums.h"
#include "dbio/src/UG/drafting/ug_gdt_setup.h"
#include "dbio/src/UG/drafting/ug_pmi_data.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

// The written faces among ids: gco ids and NX tags.
void written_faces(gco_block* block, const std::vector<int>& ids, std::vector<int>* face_ids,
                   std::vector<tag_t>* tags) {
  for (int g : ids) {
    const gco_slot* s = gco_slot_at(block, g);
    if (!s || s->id < 0 || !s->header || s->header->type != GCO_FACE || s->second_id <= 0)
      continue;
    face_ids->push_back(g);
    tags->push_back(static_cast<tag_t>(s->second_id));
  }
}

}  // namespace

int create_gdt_size_tolerance_ug(gco_block* block, const std::vector<int>& list, int position) {
  if (position < 0 || position >= static_cast<int>(list.size())) return 0;
  const int id = list[static_cast<size_t>(position)];
  const int type = get_gdt_tolerance_type_ug(block, id, 1);
  double v = 0.0, u = 0.0, l = 0.0;
  get_dim2_first_value(block, id, &v, &u, &l);
  int modifier = 5;
  nx_gdt_size size;
  UF_GDT_init(UF_GDT_SIZE, &size);
  // Type 5022 gives kind 2, 5020 gives 3, 5021 gives 1 and any other type gives 5. Kind 3 may
  // still be changed below, once the faces are known.
  size.kind = type == 5022 ? 2 : type == 5020 ? 3 : type == 5021 ? 1 : 5;
  size.nominal = v;
  size.nominal_flag = 0;
  size.upper = u;
  size.upper_type = 4;
  size.upper_flag = 0;
  // The lower tolerance is passed with its sign turned: an l of 0.1 becomes -0.1.
  size.lower = -l;
  size.lower_type = 4;
  size.decimals = 6;
  UF_GDT_init(UF_GDT_MODIFIER, &size.modifiers);
  size.modifiers.num = 1;
  // Only the address is stored, and the copy in `directed` shares it, so `modifier` must live
  // until the last NX call.
  size.modifiers.values = &modifier;
  size.display = 4;

  std::vector<int> geometry, second;
  int flag = 0;
  get_pmi_assoc_geometry(block, id, &geometry, &flag);
  get_relation_ids_1026(block, id, &second);
  std::vector<tag_t> second_tags;
  for (int g : second) {
    const gco_slot* s = gco_slot_at(block, g);
    // Any written entity counts here, not just faces, because these tags go to the directed
    // dimension.
    if (s && s->id >= 0 && s->second_id > 0)
      second_tags.push_back(static_cast<tag_t>(s->second_id));
  }
  std::vector<int> face_ids, second_face_ids;
  std::vector<tag_t> faces, second_faces;
  written_faces(block, geometry, &face_ids, &faces);
  // Counted before the second faces are appended: the feature lookup must see the attached faces
  // alone, while a new feature receives both sets.
  const int attached = static_cast<int>(face_ids.size());
  written_faces(block, second, &second_face_ids, &second_faces);
  faces.insert(faces.end(), second_faces.begin(), second_faces.end());
  // With more than one face, type 5020 is passed as kind 2 with halved values: 20 +0.2 -0.1
  // becomes 10 +0.1 -0.05. This has to come before size is copied into `directed`.
  if (faces.size() > 1 && type == 5020) {
    size.kind = 2;
    size.nominal = v / 2.0;
    size.upper = u / 2.0;
    size.lower = -l / 2.0;
  }
  nx_gdt_directed directed;
  const bool has_directed = !second.empty();
  if (has_directed) {
    UF_GDT_init(UF_GDT_DIRECTED, &directed);
    directed.type = type == 5021 ? 0 : 1;
    directed.size = size;
    directed.num = static_cast<int>(second_tags.size());
    directed.entities = second_tags.data();
  }

  tag_t feature = find_gdt_feature_of_faces_ug(block, attached, face_ids.data());
  tag_t size_tag = NULL_TAG;
  int s = 0;
  if (feature != NULL_TAG) {
    progress_info("Add size tolerance feat_tag %d\n", static_cast<int>(feature));
    // The tag of an added tolerance goes into its own variable, so size_tag stays null and the
    // attachments are still turned into datum entries at the end.
    tag_t added = NULL_TAG;
    s = UF_GDT_add_size_tolerance(feature, &size, &added);
    progress_info("Add size tolerance returns %d\n", s);
    progress_info("  toltype %d\n", type);
  } else {
    const std::string name = "#" + std::to_string(attached ? face_ids[0] : id);
    std::vector<char> name_text(name.begin(), name.end());
    name_text.push_back('\0');
    char blank[2] = " ";
    int feature_modifier = 5;
    nx_gdt_face_set set;
    set.num = faces.empty() ? 0 : 1;
    set.faces = faces.data();
    nx_gdt_feature f;
    UF_GDT_init(UF_GDT_FEATURE, &f);
    f.num_faces = static_cast<int>(faces.size());
    f.faces = faces.data();
    UF_GDT_init(UF_GDT_NAME, &f.name);
    f.name.name = name_text.data();
    f.name.second = blank;
    int zone_class = 0, feature_type = 0;
    // If the face's type cannot be had, feature_type keeps what UF_GDT_init gave it.
    if (attached && ask_gdt_face_feature_ug(block, face_ids[0], &zone_class, &feature_type) == 0)
      f.feature_type = feature_type;
    if (flag) f.flag = 3;
    UF_GDT_init(UF_GDT_MODIFIER, &f.modifiers);
    f.modifiers.num = 1;
    f.modifiers.values = &feature_modifier;
    f.num_sets = 1;
    f.sets = &set;
    progress_info("Create size tolerance for gco id %d\n", id);
    // Without faces no NX call is made: s stays 0 and feature stays null, which skips the directed
    // dimension and leads to the datum entries.
    if (!faces.empty()) {
      s = UF_GDT_create_size_tolerance(&f, &size, &feature, &size_tag);
      progress_info("Create size tolerance returns %d, tag %d\n", s, static_cast<int>(size_tag));
      progress_info("  toltype %d\n", type);
    }
  }
  if (s != 0) report_uf_error("calling UF_GDT_create/add_size_tolerance", s);
  // Needs a feature, found or just created, and a size call that succeeded. Only types 5021 and
  // 5023 take a directed dimension.
  if ((type == 5021 || type == 5023) && has_directed && feature != NULL_TAG && s == 0) {
    const int ds = UF_GDT_set_directed_dimension(feature, &directed);
    if (ds != 0) report_uf_error("calling UF_GDT_set_directed_dimension", ds);
  }
  if (size_tag == NULL_TAG) gdt_relations_to_datums_ug(block, id);
  return 0;
}
