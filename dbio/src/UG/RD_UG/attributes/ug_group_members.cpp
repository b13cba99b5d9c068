/*
 * Fills a GCO group from the members of an NX group, descending into groups within it. Each member
 * is read by type: a group is given or reuses a slot and is entered in turn, while other objects
 * are mapped to a GCO type and looked up in the block by tag. The path of open groups is passed
 * down the recursion to stop a group from being entered inside itself. The name and type queries
 * at the end also serve the feature-set code.
 */
#include "dbio/src/UG/RD_UG/attributes/ug_group_members.h"

#include <iostream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_feature_sets.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// Decides whether a member is entered as a group or looked up as an entity.
constexpr int kGroupType = 15;

// Checks the range before touching the slot, so callers may pass an id they have not tested.
bool is_gco_group_of(const gco_block* block, int gid, tag_t tag) {
  if (gid < 0 || gid >= block->count) return false;
  const gco_slot& s = block->slots[gid];
  return s.id == static_cast<int>(tag) && s.header && s.header->type == GCO_GROUP;
}

// The slot of a member of GCO type g: by tag (an open solid stands for a B-rep solid too), or,
// after convergent bodies, the facets that replaced it. -1 when none.
int member_slot(const gco_block* block, tag_t member, int g) {
  const int tag = static_cast<int>(member);
  // The tolerance works one way: a search for GCO_BSOLID also accepts a GCO_OSOLID slot, but not
  // the reverse. It is needed because the type comes from the NX type alone, without asking
  // whether the body is a sheet.
  auto type_matches = [g](const gco_slot& s) {
    return s.header && (s.header->type == g || (g == GCO_BSOLID && s.header->type == GCO_OSOLID));
  };
  for (int i = 0; i < block->count; ++i)
    if (block->slots[i].id == tag && type_matches(block->slots[i])) return i;
  if (ug_read_state.convergent_body_count == 0) return -1;
  // For member tag 500, a slot with id -500 and second id -620 points to facet tag 620, and the
  // facet slot with that id is returned. If there is none, the search goes on with the next slot.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id != -tag || s.second_id >= -1 || !type_matches(s)) continue;
    const int facets = -s.second_id;
    if (facets <= 1) continue;
    for (int j = 0; j < block->count; ++j) {
      const gco_slot& f = block->slots[j];
      if (f.id == facets && f.header &&
          (f.header->type == GCO_FSOL || f.header->type == GCO_FSOL2))
        return j;
    }
  }
  return -1;
}

void add_marked(gco_block* block, int group_id, int member) {
  // Marks the member only when it was really added. The header is used untested, which fits
  // member_slot, as that returns only slots with a header.
  if (add_group_member(block, group_id, member) == 0) block->slots[member].header->subordinate = 'g';
}

void process_group(gco_block* block, int search_start, tag_t group, int group_id,
                   std::vector<tag_t>& path);

void member_group(gco_block* block, int search_start, int index, tag_t member, int group_id,
                  std::vector<tag_t>& path) {
  for (tag_t t : path)
    if (t == member) return;  // a group holding itself is entered once
  int gid = -1;
  // Takes an existing group slot from search_start on, with a negative start read as 0. Such a
  // group is filled again below but not attached to group_id; only a newly made one is.
  for (int i = search_start < 0 ? 0 : search_start; i < block->count && gid < 0; ++i)
    if (is_gco_group_of(block, i, member)) gid = i;
  if (gid < 0) {
    const std::string name = ug_name_of(member);
    nx_obj_disp_props props;
    if (report_uf_error("UF_OBJ_ask_display_properties",
                        UF_OBJ_ask_display_properties(member, &props)) != 0)
      props = nx_obj_disp_props{0, -1, 0, 0, 0, 0};  // visible, layer and colour unset
    progress_debug("INFO : member %d is type Group Tag %d name '%s', isBlanked = %d\n", index,
                   static_cast<int>(member), name.c_str(), props.blank_status);
    progress_debug("INFO : Group '%s' created at gco id %d\n", name.c_str(), block->count);
    gid = add_ug_group_slot(block, member, name, props, props.blank_status > 0, 'g', 2700);
    if (gid < 0) return;
    add_marked(block, group_id, gid);
  }
  process_group(block, search_start, member, gid, path);
}

void process_group(gco_block* block, int search_start, tag_t group, int group_id,
                   std::vector<tag_t>& path) {
  // Pushed before the members are read, so that a member referring back to this group is
  // recognised. Both ways out pop it again, leaving the path as the caller had it.
  path.push_back(group);
  const std::string name = ug_name_of(group);
  nx_obj_disp_props props;
  report_uf_error("UF_OBJ_ask_display_properties", UF_OBJ_ask_display_properties(group, &props));
  progress_debug("INFO : Processing members of Group Tag %d name '%s' '%s', isBlanked = %d\n",
                 static_cast<int>(group), name.c_str(), name.c_str(), props.blank_status);
  tag_t* members = nullptr;
  int n = 0;
  if (report_uf_error("Error from UF_GROUP_ask_group_data",
                      UF_GROUP_ask_group_data(group, &members, &n)) != 0 ||
      n <= 0) {
    progress_debug("INFO : Group tag %d has no members\n", static_cast<int>(group));
    UF_free(members);
    path.pop_back();
    return;
  }
  progress_debug("INFO : Group tag %d has %d members\n", static_cast<int>(group), n);
  // Copied so that NX's array can be released before the recursion, which then holds no NX memory
  // of this level while it goes deeper.
  const std::vector<tag_t> list(members, members + n);
  UF_free(members);
  for (int i = 0; i < n; ++i) {
    int subtype = 0;
    const int type = ug_type_of(list[i], &subtype);
    progress_debug("INFO : member (%d)  Tag %d, Type (%d %d)\n", i, static_cast<int>(list[i]),
                   type, subtype);
    if (type == kGroupType) {
      member_group(block, search_start, i, list[i], group_id, path);
      continue;
    }
    const int g = ug_type_to_gco_type(type);
    // Object types without a GCO counterpart are logged and passed over; the remaining members are
    // still read.
    if (g <= 0) {
      progress_debug("INFO : Group Type %d is unsupported\n", type);
      continue;
    }
    const int slot = member_slot(block, list[i], g);
    if (slot > 0) {
      add_marked(block, group_id, slot);
    } else {
      progress_debug("INFO : Can't find entity tag %d '%s' (gcoType %d) in gco_block\n",
                     static_cast<int>(list[i]), ug_name_of(list[i]).c_str(), g);
    }
  }
  path.pop_back();
}

}  // namespace

// Returns an empty string when the name cannot be read, so callers need no separate error case.
std::string ug_name_of(tag_t tag) {
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_OBJ_ask_name(tag, name) != 0) return {};
  return name;
}

// Returns 0 for a tag whose type cannot be read, without reporting it. The caller must supply a
// subtype pointer, as it is written first.
int ug_type_of(tag_t tag, int* subtype) {
  int type = 0;
  *subtype = 0;
  if (UF_OBJ_ask_type_and_subtype(tag, &type, subtype) != 0) return 0;
  return type;
}

// Entry point for one group whose slot exists already. The return value tells only whether the
// call was accepted: an exception during the walk is reported, keeps the members added so far and
// still gives 0.
int process_group_members_ug(gco_block* block, int search_start, tag_t group, int group_id) {
  if (!block) return -1;
  int subtype = 0;
  // Checked before the mark is set: a refused call leaves no mark for a caller to undo to.
  if (ug_type_of(group, &subtype) != kGroupType || !is_gco_group_of(block, group_id, group))
    return -1;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    std::vector<tag_t> path;
    process_group(block, search_start, group, group_id, path);
    session->UndoLastNVisibleMarks(1);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'process_group_members_ug' : Message : "
              << e.Message() << " Code : " << e.ErrorCode() << std::endl;
    e.AssertErrorCode(e.ErrorCode());
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown in process_group_members_ug \n";
  }
  return 0;
}
