/*
 * Turns the feature sets and NX groups at the top of a part into GCO groups, in two passes over
 * one block. The first goes through the work part's features, the second cycles through the part's
 * group objects. Each decides what is top level, finds or makes a slot, and hands its id to the
 * set or group reader, which fills in the members and descends into nested ones. Both passes share
 * the block's count taken at entry, so a group made earlier in the call is found again. The rest
 * of the work is tracing to the debug log.
 */
#include "dbio/src/UG/RD_UG/attributes/ug_feature_set_info.h"

#include <iostream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_feature_sets.h"
#include "dbio/src/UG/RD_UG/attributes/ug_group_members.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// The NX object type that the group cycle asks for and that each tag it returns is checked
// against.
constexpr int kGroupType = 15;

// The group of `tag` made by this call (from `start` on), or a new one.
int find_or_make_group(gco_block* block, int start, tag_t tag, const std::string& name,
                       const nx_obj_disp_props& props) {
  // Slots below start are left out even when tag and type match. With 40 slots at entry the search
  // begins at 40, so a group the block already held at slot 12 is not taken for one made here.
  for (int i = start; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id == static_cast<int>(tag) && s.header && s.header->type == GCO_GROUP) return i;
  }
  // The new slot is named, coloured and layered but has no members yet; the caller passes its id
  // on to a member reader. Only a blank status above 0 counts as blanked, so the unset value 0
  // gives a visible group.
  const int gid = add_ug_group_slot(block, tag, name, props, props.blank_status > 0, 'n', 2700);
  if (gid >= 0) progress_debug("INFO : Group '%s' created at gco id %d\n", name.c_str(), gid);
  return gid;
}

// Name, display properties and the traced line of a top-level set or group.
nx_obj_disp_props top_level_props(tag_t tag, std::string* name) {
  *name = ug_name_of(tag);
  nx_obj_disp_props props;
  // On failure the whole structure is replaced, so what follows never works with half-filled
  // properties. The colour of -1 then makes the slot builder leave out colour and material name.
  if (report_uf_error("UF_OBJ_ask_display_properties",
                      UF_OBJ_ask_display_properties(tag, &props)) != 0)
    props = nx_obj_disp_props{0, -1, 0, 0, 0, 0};  // visible, layer and colour unset
  progress_debug("INFO : Tag %d has name '%s', isBlanked = %d\n", static_cast<int>(tag),
                 name->c_str(), props.blank_status);
  return props;
}

// The format must take three integers in this order: tag, type, subtype. With n at 0 nothing is
// written and tags is not read, so a null array is accepted then.
void trace_types(const char* format, int n, const tag_t* tags) {
  for (int i = 0; i < n; ++i) {
    int subtype = 0;
    const int type = ug_type_of(tags[i], &subtype);
    progress_debug(format, static_cast<int>(tags[i]), type, subtype);
  }
}

// The feature group of the set's name, its children and members traced; changes nothing.
void trace_feature_group(NXOpen::Part* work, const std::string& feature_name) {
  // The number in brackets is carried over to the group's name: a feature named "SET(7)" is looked
  // up as "FEATURE_SET(7)". A name without a bracket gives nothing to look up.
  const size_t open = feature_name.find('(');
  if (open == std::string::npos) return;
  const std::string group_name = "FEATURE_SET" + feature_name.substr(open);
  auto* group = dynamic_cast<NXOpen::Features::FeatureGroup*>(
      work->Features()->FindObject(group_name.c_str()));
  if (!group) return;
  for (NXOpen::Features::Feature* child : group->GetChildren())
    progress_debug("\tChild : '%s' '%s', Type '%s'\n", child->GetFeatureName().GetText(),
                   ug_name_of(child->Tag()).c_str(), child->FeatureType().GetText());
  for (NXOpen::Features::Feature* member : group->GetMembers()) {
    const std::string type = member->FeatureType().GetText();
    progress_debug("\tMember : '%s', Type '%s'\n", member->GetFeatureName().GetText(),
                   type.c_str());
    // Only BREP members are asked for a body; the others are traced by name and type alone.
    if (type != "BREP") continue;
    tag_t body = NULL_TAG;
    if (UF_MODL_ask_feat_body(member->Tag(), &body) == 0)
      progress_debug("INFO : Feature '%s' contains body tag %d\n",
                     member->GetFeatureName().GetText(), static_cast<int>(body));
  }
}

// Traces each feature of the work part and makes a group for each FSET without parents. The set's
// children come from the relatives call or, when that lists none, from the set's member list; both
// fill the same array, which is freed once at the end.
void feature_sets(gco_block* block, int start, NXOpen::Part* work) {
  for (NXOpen::Features::Feature* feature : work->Features()->GetFeatures()) {
    const std::string fname = feature->GetFeatureName().GetText();
    const std::string ftype = feature->FeatureType().GetText();
    const tag_t tag = feature->Tag();
    progress_debug("Feature name = '%s' '%s', Type '%s' Tag %d\n", fname.c_str(),
                   ug_name_of(tag).c_str(), ftype.c_str(), static_cast<int>(tag));
    if (feature->ContainerFeature()) progress_debug(" is a CONTAINER feature\n");
    // Ordinary features are only traced here. They reach a group through the set that holds them.
    if (ftype != "FSET") continue;
    int subtype = 0;
    if (ug_type_of(tag, &subtype) == kGroupType) {
      tag_t group = NULL_TAG;
      if (report_uf_error("UF_GROUP_ask_group_of_tag", UF_GROUP_ask_group_of_tag(tag, &group)) ==
              0 &&
          group != NULL_TAG) {
        tag_t* members = nullptr;
        int n = 0;
        report_uf_error("UF_GROUP_ask_group_data", UF_GROUP_ask_group_data(group, &members, &n));
        UF_free(members);
      }
    }
    int np = 0, nc = 0;
    tag_t *parents = nullptr, *children = nullptr;
    if (report_uf_error("UF_MODL_ask_feat_relatives",
                        UF_MODL_ask_feat_relatives(tag, &np, &parents, &nc, &children)) == 0) {
      if (nc == 0) {
        // The stand-in keeps a set's features as its members, not as its children.
        UF_free(children);
        // Cleared after the free, so that the UF_free below does not release the old array a
        // second time if the member call fails without setting the pointer.
        children = nullptr;
        if (UF_MODL_ask_all_members_of_set(tag, &children, &nc) != 0) nc = 0;
      }
      // A set with parents gets no group in this pass; if it gets one, that comes from the walk of
      // a set enclosing it.
      if (np > 0) {
        progress_debug("INFO : Num Parents = %d\n", np);
        trace_types("INFO : parent %d Type (%d %d)\n", np, parents);
      } else {
        progress_debug("INFO : FSET tag %d is TOP LEVEL group tag\n", static_cast<int>(tag));
        std::string name;
        const nx_obj_disp_props props = top_level_props(tag, &name);
        const int gid = find_or_make_group(block, start, tag, name, props);
        // The reader refuses a slot whose id is not this set's tag or whose type is not GCO_GROUP,
        // so the slot has to be found or made first. It reads the children array during the call,
        // which is why the array is freed later.
        if (gid >= 0) process_feature_children_ug(block, start, tag, nc, children, gid);
      }
      trace_types("INFO : Child %d Type (%d %d)\n", nc, children);
    }
    UF_free(parents);
    UF_free(children);
    trace_feature_group(work, fname);
  }
}

// Cycles through the group objects of the part. The variable group is both input and output of the
// cycle: it starts as NULL_TAG, each call moves it on from the last tag, and NULL_TAG coming back
// ends the loop.
void groups(gco_block* block, int start, tag_t part) {
  tag_t group = NULL_TAG;
  for (;;) {
    if (report_uf_error("UF_OBJ_cycle_objs_in_part (group type)",
                        UF_OBJ_cycle_objs_in_part(part, kGroupType, &group)) != 0 ||
        group == NULL_TAG)
      return;
    int subtype = 0;
    if (ug_type_of(group, &subtype) != kGroupType) return;
    int n_owners = 0;
    tag_t* owners = nullptr;
    const int status = report_uf_error(
        "UF_GROUP_ask_all_owning_groups", UF_GROUP_ask_all_owning_groups(group, &n_owners, &owners));
    // A group whose owners cannot be read is treated like an owned one: it gets no slot of its own
    // from this pass.
    if (status != 0 || n_owners > 0) {
      for (int i = 0; i < n_owners; ++i)
        progress_debug("INFO : group tag (%d) owned by Group Tag %d\n", static_cast<int>(group),
                       static_cast<int>(owners[i]));
    } else {
      progress_debug("INFO : Group tag %d is TOP LEVEL group tag\n", static_cast<int>(group));
      std::string name;
      const nx_obj_disp_props props = top_level_props(group, &name);
      const int gid = find_or_make_group(block, start, group, name, props);
      // Nested groups are entered from here by the reader, so the cycle meets them again later as
      // owned groups and only traces them.
      if (gid >= 0) process_group_members_ug(block, start, group, gid);
    }
    UF_free(owners);
    nx_obj_disp_props props;
    report_uf_error("UF_OBJ_ask_display_properties", UF_OBJ_ask_display_properties(group, &props));
    const std::string name = ug_name_of(group);
    progress_debug("INFO : Tag %d has name '%s' '%s', isBlanked = %d\n", static_cast<int>(group),
                   name.c_str(), name.c_str(), props.blank_status);
    tag_t* members = nullptr;
    int n = 0;
    report_uf_error("UF_GROUP_ask_group_data", UF_GROUP_ask_group_data(group, &members, &n));
    if (n > 0) {
      progress_debug("INFO : Group tag %d has %d members\n", static_cast<int>(group), n);
      for (int i = 0; i < n; ++i) {
        int st = 0;
        const int type = ug_type_of(members[i], &st);
        progress_debug("INFO : member (%d)  Tag %d, Type (%d %d)\n", i,
                       static_cast<int>(members[i]), type, st);
      }
    } else {
      progress_debug("INFO : Group tag %d has no members\n", static_cast<int>(group));
    }
    UF_free(members);
  }
}

}  // namespace

int get_feature_set_info(gco_block* block, tag_t part) {
  if (!block) return 0;
  // Taken before either pass adds a slot; it marks where this call's own groups begin.
  const int start = block->count;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    session->Parts()->Display();
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    NXOpen::Part* work = session->Parts()->Work();
    // Raised as an NX exception so that a missing work part is reported by the handler below like
    // other NX errors.
    if (!work) throw NXOpen::NXException(NXK_ERR_NO_PART);
    // Features are taken from the session's work part but groups from the part passed in, so the
    // two passes cover the same part only when the caller passes the work part.
    feature_sets(block, start, work);
    groups(block, start, part);
    session->UndoLastNVisibleMarks(1);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_feature_set_info' : Message : " << e.Message()
              << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown in get_feature-set_info \n";
  }
  return 0;
}

int terminate_ug() { return UF_terminate(); }
