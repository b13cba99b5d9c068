// Groups: an NX group made around a temporary point (NX makes no empty group), the members
// written and added, the point removed again.
#include "dbio/src/UG/entities/ug_groups.h"

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf.h"

namespace {

// Builds one NX group from one GCO group slot. The slot's type and name are checked before
// anything is created; the new group's tag then goes both to the caller and into the slot. The
// members follow in list order: process_entity writes one, its slot's second id is read back as
// the NX tag, and that tag is added to the group, so writing must come before adding. A member
// that cannot be written is passed over and the rest go on. The variable last holds the latest NX
// status, not a sum of all of them.
constexpr size_t kGroupNameMax = 128;

}  // namespace

int wr_group_ug(const char* output_name, gco_block* block, int count, int group_id,
                tag_t* group) {
  *group = 0;
  gco_slot* s = group_id < count ? gco_slot_at(block, group_id) : nullptr;
  if (!s || !s->header || s->header->type != GCO_GROUP) {
    progress_error("ERROR: entity %d is type %d - not a GROUP ", group_id,
                   s && s->header ? s->header->type : -1);
    return -1;
  }
  // The colour stays -1 without a colour attribute, and the group then keeps the colour NX gave
  // it.
  int scheme = 0, value = 0, colour = -1;
  if (get_colour_attr(block, group_id, &scheme, &value) == 0) map_colour_ug(scheme, value, &colour);
  std::string name;
  if (get_tag_attr(block, group_id, name) != 0) {
    progress_error("ERROR: gco GROUP (%d) has no name", group_id);
    return -1;
  }
  // The limit counts bytes: a name of 130 bytes keeps its first 128.
  if (name.size() > kGroupNameMax) name.resize(kGroupNameMax);
  progress_info("INFO : Processing Group (gco id %d) '%s'", group_id, name.c_str());
  set_work_layer_ug(s->header->layer);

  const double origin[3] = {0, 0, 0};
  tag_t point = 0;
  int last = report_uf_error("UF_CURVE_create_point", UF_CURVE_create_point(origin, &point));
  // A tag of 0 has two effects below: the group is requested with a member count of 0, and the
  // removal at the end is skipped.
  if (last != 0) point = 0;
  tag_t made = 0;
  last = report_uf_error("UF_GROUP_create_group (empty)",
                         UF_GROUP_create_group(&point, point ? 1 : 0, &made));
  if (last != 0 || made == 0) {
    if (point) UF_OBJ_delete_object(point);  // no group holds it: it would stay behind
    return -1;
  }
  if (colour >= 0) last = report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(made, colour));
  last = report_uf_error("UF_OBJ_set_name", UF_OBJ_set_name(made, name.c_str()));
  *group = made;
  s->second_id = made;

  std::vector<tag_t> curves;
  const auto* g = static_cast<const gco::detail*>(s->record);
  const gco_transform identity;
  for (int i = 0; g && g->ent_ids && i < g->num_ents; ++i) {
    const int id = g->ent_ids[i];
    gco_slot* m = id < count ? gco_slot_at(block, id) : nullptr;
    if (!m || !m->header) {
      progress_error("ERROR : Group %d member %d is not an entity\n", group_id, id);
      continue;
    }
    const char usage = m->header->subordinate;
    // The member goes to process_entity as 'n' instead of 'g' and gets its own usage back after
    // the call, whether or not it was written, so the block keeps its structure.
    if (usage == 'g') m->header->subordinate = 'n';
    const int written = process_entity(output_name, block, count, id, 1.0, &identity);
    if (written == 0 && m->second_id > 0) {
      const int type = m->header->type;
      // The curve's tag is taken here because the feature step below may replace the slot's second
      // id.
      if (type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE)
        curves.push_back(m->second_id);
      int nx_type = 0, nx_subtype = 0;
      last = report_uf_error("UF_OBJ_ask_type_and_subtype",
                             UF_OBJ_ask_type_and_subtype(m->second_id, &nx_type, &nx_subtype));
      progress_debug("INFO : Adding member Tag %d Type (%d %d) to Group '%s' Tag %d",
                     m->second_id, nx_type, nx_subtype, name.c_str(), made);
      // A feature is replaced by the object it made, and the slot keeps that object's tag from
      // then on. With several objects the last one stays and is added to the group.
      if (nx_type == UF_feature_type) {
        int n = 0;
        tag_t* objects = nullptr;
        last = report_uf_error("UF_MODL_ask_feat_object",
                               UF_MODL_ask_feat_object(m->second_id, &n, &objects));
        for (int k = 0; last == 0 && objects && k < n; ++k) {
          int t = 0, st = 0;
          last = report_uf_error("UF_OBJ_ask_type_and_subtype",
                                 UF_OBJ_ask_type_and_subtype(objects[k], &t, &st));
          progress_debug("INFO : Feat object Tag %d, (%d of %d) is type (%d %d)", objects[k],
                         k + 1, n, t, st);
          m->second_id = objects[k];
        }
        UF_free(objects);
      }
      last = report_uf_error("UF_GROUP_add_member_to_group",
                             UF_GROUP_add_member_to_group(m->second_id, made));
    }
    m->header->subordinate = usage;
  }
  // One curve alone makes no composite, so at least two written curve members are needed.
  if (write_options.create_composite_curve_from_group && curves.size() > 1)
    create_composite_curve_ug(curves.data(), static_cast<int>(curves.size()));
  if (s->header->visible == 'n')
    last = report_uf_error("UF_OBJ_set_blank_status", UF_OBJ_set_blank_status(made, 1));
  // The point goes after the member loop, so the group is not empty while members are added. It is
  // deleted only once the group has let it go.
  if (point) {
    last = report_uf_error("UF_GROUP_del_member_from_group",
                           UF_GROUP_del_member_from_group(point, made));
    if (last == 0) last = report_uf_error("UF_OBJ_delete_object", UF_OBJ_delete_object(point));
  }
  return last;
}

int wr_group_ug(const ug_entity_call& call, tag_t* tag) {
  return wr_group_ug(call.output_name, call.block, call.count, call.gco_id, tag);
}
