/*
 * Trims a detail's member list to one reference set, marks members as generators and reports on
 * the colours of bodies and occurrences. A member is an index into the block's slots, and the
 * slot's id serves as the NX tag: zero means there is no NX object to ask about, negative means
 * the entity is gone. The filter and the generator step change slots in place and then replace the
 * caller's list, so the list and the slots must be kept in step. The colour queries leave the
 * block unchanged.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_detail_members.h"

#include "dbio/src/UG/RD_UG/assembly/ug_component_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/brep_ops.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/psol.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_objects.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"

namespace {

constexpr int kRefSetAttr = 20160309;

int debug_level() {
  // An unset or non-numeric QVL_DEBUG counts as 0. The member by member output needs a level above
  // 1.
  const char* v = std::getenv("QVL_DEBUG");
  return v ? std::atoi(v) : 0;
}

// Gives null for an index out of range or a slot without a header. type_of reads the header
// unchecked, so a slot should pass through here first.
gco_slot* member_slot(gco_block* block, int id) {
  if (!block || id < 0 || id >= block->count || !block->slots[id].header) return nullptr;
  return &block->slots[id];
}

int type_of(const gco_slot& s) { return s.header->type; }

bool contains(const std::vector<int>& list, int id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void list_members(int detail_id, const std::vector<int>& members, gco_block* block, bool each) {
  progress_debug("New num_ents for detail %d = %d\n", detail_id, static_cast<int>(members.size()));
  if (!each) return;
  // The slots are read without a range check; both callers pass only members that member_slot has
  // accepted.
  for (int m : members) progress_debug(" %d (he_id = %d)\n", m, block->slots[m].id);
}

// Drops a member that its detail's reference set leaves out. The B-rep removal's code.
int drop_member(gco_block* block, int m) {
  gco_slot& s = block->slots[m];
  const int type = type_of(s);
  auto* prim = type == 29 ? static_cast<gco::psol*>(s.record) : nullptr;
  int code = 0;
  int brep = -1;
  if (type == 26 || type == 27) brep = m;
  // A primitive of kind 14 refers to a B-rep in another slot, prim_id, and that is the one
  // deleted. The primitive itself is marked as gone by its sign, 57 becoming -57, and later passes
  // skip it.
  if (prim && prim->kind == 14) {
    s.id = -s.id;
    brep = prim->prim_id;
  }
  if (brep >= 0) {
    code = mark_brep_deleted(block, brep);
    progress_debug(" <INFO> - brep '%d' invalidated\n", brep);
  } else if (!prim || prim->kind != 14) {
    // Members without a B-rep are not deleted but stay in the block as generators.
    s.header->subordinate = 'g';
    progress_debug(" <INFO> - setting gco ent %d (he_id %d) to GENERATOR\n", m, s.id);
  }
  return code;
}

// A CSG solid's history uses one of the ids.
bool history_uses(const gco::csol* c, const std::vector<int>& ids) {
  if (!c || !c->opers) return false;
  // Each operation takes three entries, of which the second and third are compared: operation 1 is
  // checked at opers[4] and opers[5]. Values of zero or less are not taken as ids.
  for (int k = 0; k < c->n_opers; ++k)
    for (int j = 1; j <= 2; ++j)
      if (c->opers[3 * k + j] > 0 && contains(ids, c->opers[3 * k + j])) return true;
  return false;
}

}  // namespace

// Works in two passes. The first sorts members by the reference sets NX reports, and the second
// settles those that were kept without asking. The return value is the code of the last dropped
// member, 0 when none was dropped.
int filter_refset_members(gco_block* block, int detail_id, std::vector<int>& members,
                          const char* refset) {
  const std::string wanted = refset ? refset : "";
  const int level = debug_level();
  const size_t before = members.size();
  std::vector<int> kept;
  std::vector<int> in_set;
  int code = 0;
  for (int m : members) {
    gco_slot* s = member_slot(block, m);
    if (!s || s->id < 0) continue;  // gone already
    const int type = type_of(*s);
    // These cannot be judged by membership here, so they are kept for now but left out of in_set.
    // That difference is what starts the second pass.
    if (s->id == 0 || type == 41 || type == 42 || type == 36) {
      kept.push_back(m);
      continue;
    }
    std::vector<std::string> names;
    const int status = ask_ref_set_membership_ug(static_cast<tag_t>(s->id), &names);
    if (status != 0) report_uf_error("ask_ref_set_membership_ug", status);
    // In no reference set the membership query answers the one name "None".
    const bool member = status == 0 && !(names.size() == 1 && names[0] == "None");
    // A member in no reference set, or one whose query failed, just leaves the list; its slot is
    // not touched. Only members of other sets go through drop_member.
    if (!member) {
      progress_read("gco id %d is NOT a refset member\n", m);
      continue;
    }
    if (level > 1) {
      progress_debug("gco id %d is a ref_set member\n", m);
      progress_debug("No of refsets a member of = %d\n", static_cast<int>(names.size()));
      for (size_t i = 0; i < names.size(); ++i)
        progress_debug("refset name %d = %s\n", static_cast<int>(i + 1), names[i].c_str());
    }
    // A referenced body stays even when the wanted set does not name it.
    const bool keep = std::find(names.begin(), names.end(), wanted) != names.end() ||
                      is_referenced_body(block, detail_id, m) == 1;
    if (keep) {
      if (level > 1) progress_debug(" adding gco id %d to new ref_gco_ids\n", m);
      kept.push_back(m);
      in_set.push_back(m);
    } else {
      code = drop_member(block, m);
    }
  }
  // Equal sizes mean that each kept member was confirmed by the first pass. Otherwise, take
  // members 4, 7 and 9, where 4 is a CSG solid with id 0 built from primitive 7, and 9 is in
  // another set. kept is {4, 7} and in_set {7}; now 7 is left out as a primitive, and 4 stays
  // because its history uses 7.
  if (kept.size() != in_set.size()) {
    std::vector<int> final_list;
    for (int m : kept) {
      gco_slot& s = block->slots[m];
      const int type = type_of(s);
      if (type == 29) continue;
      if (type == 30 && s.id == 0) {
        // A CSG solid that was the detail's sole member stays even without a matching history, so
        // the detail is not emptied.
        if (history_uses(static_cast<gco::csol*>(s.record), in_set) || before == 1) {
          progress_debug(" adding gco id %d (zero he_id) to final gco_ids\n", m);
          final_list.push_back(m);
        } else {
          s.id = -1;
        }
        continue;
      }
      progress_debug(" adding gco id %d to final gco_ids\n", m);
      final_list.push_back(m);
    }
    kept = final_list;
  }
  members = kept;
  list_members(detail_id, members, block, level > 1);
  return code;
}

// Acts only if the detail holds a CSG solid that is not gone; otherwise it returns 0 with nothing
// changed. With one present, the members it marks as generators become the new list and the result
// is 1.
int set_generator_usage(gco_block* block, int detail_id, std::vector<int>& members) {
  bool live_csg = false;
  for (int m : members) {
    const gco_slot* s = member_slot(block, m);
    live_csg = live_csg || (s && type_of(*s) == 30 && s->id >= 0);
  }
  if (!live_csg) return 0;
  std::vector<int> kept;
  for (int m : members) {
    gco_slot* s = member_slot(block, m);
    if (!s) continue;
    const int type = type_of(*s);
    if (type == 30 && s->id >= 0) {
      progress_debug("<FEAT> - setting CSG '%d' to ENTITY_USAGE_GENERATOR\n", m);
    } else if (type == 36 && s->id > 0) {
      progress_debug("<FEAT> - setting DITTO '%d' to ENTITY_USAGE_GENERATOR\n", m);
    } else if (type != 30 && type != 36 && s->id >= 0 && s->header->subordinate == 'n') {
      progress_debug("<FEAT> - setting ent '%d' to ENTITY_USAGE_GENERATOR\n", m);
    } else {
      continue;
    }
    s->header->subordinate = 'g';
    kept.push_back(m);
  }
  members = kept;
  list_members(detail_id, members, block, true);
  return 1;
}

// Only the answer -2 from has_attr_code stops the attribute from being added, and it is passed on
// to the caller. A null reference set is stored as empty text.
int add_refset_attr(gco_block* block, int detail_id, const char* refset) {
  if (has_attr_code(block, detail_id, kRefSetAttr) == -2) return -2;
  add_text_attribute_k_u(block, detail_id, kRefSetAttr, "REF_SET", refset ? refset : "", 'k');
  return 0;
}

// The answer comes through a properties builder made on the work part, which has to be destroyed
// after use. An exception before the assignment leaves *specific unchanged and the return is still
// 0, so the caller must set a starting value.
int ask_part_occ_colour(tag_t part_occ, int* specific) {
  try {
    NXOpen::Part* work = NXOpen::Session::GetSession()->Parts()->Work();
    auto* component = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(part_occ));
    NXOpen::Assemblies::AssembliesGeneralPropertiesBuilder* builder =
        work->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder({component});
    *specific = builder->SpecificColor() ? 1 : 0;
    builder->Destroy();
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'ask_part_occ_colour' for part occ tag %d Message : %s Code : %d\n",
                static_cast<int>(part_occ), e.Message(), e.ErrorCode());
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown for Part Occ Tag in 'ask_part_occ_colour' %d\n",
                static_cast<int>(part_occ));
  }
  return 0;
}

namespace {

// A colour counts as the object's own only if it differs from both session defaults. A failed
// query counts as no own colour.
bool has_own_colour(tag_t object) {
  nx_obj_disp_props props;
  const int s = UF_OBJ_ask_display_properties(object, &props);
  if (s != 0) {
    report_uf_error("UF_OBJ_ask_display_properties", s);
    return false;
  }
  return props.color != ug_read_state.default_body_colour &&
         props.color != ug_read_state.default_creation_colour;
}

}  // namespace

// Returns -1 when the detail has no usable record or no body below limit, 0 when its bodies have
// no colours of their own, and 1 at the first body that has. *linked_bodies is set anew for each
// body, so it holds the count for the last one looked at, not a sum.
int detail_has_body_colours(int limit, gco_block* block, int detail_id, int* linked_bodies) {
  *linked_bodies = 0;
  const gco_slot* d = member_slot(block, detail_id);
  const auto* detail = d ? static_cast<const gco::detail*>(d->record) : nullptr;
  if (!detail || !detail->ent_ids) return -1;
  int result = -1;
  for (int k = 0; k < detail->num_ents; ++k) {
    const int m = detail->ent_ids[k];
    const gco_slot* s = m < limit ? member_slot(block, m) : nullptr;
    if (!s || (type_of(*s) != 26 && type_of(*s) != 27)) continue;
    result = 0;
    const tag_t body = static_cast<tag_t>(s->id);
    progress_debug("INFO : Detail %d contains body (tag %d, %d), gco id %d\n", detail_id, s->id,
                   s->second_id, m);
    nx_list_p feats = nullptr;
    int st = UF_MODL_ask_body_feats(body, &feats);
    if (st != 0) report_uf_error("UF_MODL_ask_body_feats", st);
    int nfeats = 0;
    if (feats) UF_MODL_ask_list_count(feats, &nfeats);
    progress_debug("<FEAT> - No of feats = %d\n", nfeats);
    std::vector<tag_t> linked;
    // The count is taken before the colour tests because these may return at once.
    const int n_linked = feats ? get_body_type_features(feats, linked, "LINKED_BODY") : 0;
    *linked_bodies = n_linked > 0 ? n_linked : 0;
    progress_debug("INFO : Body tag %d has %d LINKED_BODY features\n", s->id, *linked_bodies);
    if (feats) UF_MODL_delete_list(&feats);

    int displayable = 0;
    st = UF_OBJ_is_displayable(body, &displayable);
    if (st != 0) report_uf_error("UF_OBJ_is_displayable", st);
    // The faces are fetched only if the body's own colour does not settle the matter, which saves
    // a query per face.
    if (st == 0 && displayable && has_own_colour(body)) return 1;
    nx_list_p faces = nullptr;
    st = UF_MODL_ask_body_faces(body, &faces);
    if (st != 0) {
      report_uf_error("UF_MODL_ask_body_faces", st);
      continue;
    }
    int nfaces = 0;
    UF_MODL_ask_list_count(faces, &nfaces);
    bool coloured = false;
    for (int i = 0; i < nfaces && !coloured; ++i) {
      tag_t face = 0;
      st = UF_MODL_ask_list_item(faces, i, &face);
      if (st != 0) {
        report_uf_error("UF_MODL_ask_list_item for faces", st);
        continue;
      }
      coloured = has_own_colour(face);
    }
    // The list is freed before the result is used, so the early return does not leak it.
    UF_MODL_delete_list(&faces);
    if (coloured) return 1;
  }
  return result;
}

int ask_part_occ_layer(tag_t part_occ, int* layer) { return get_component_layer(part_occ, layer); }

// Answers 1 only for a CSG solid or a kind 14 primitive whose tag is an NX solid body that
// is_promote_parent_body confirms. A bad index, a zero tag or a failed type query gives 0, and the
// filter then goes by reference set names alone.
int is_referenced_body(gco_block* block, int, int gco_id) {
  if (!block || gco_id < 0 || gco_id >= block->count) return 0;
  const gco_slot& s = block->slots[gco_id];
  if (!s.header) return 0;
  const int type = type_of(s);
  const auto* prim = type == 29 ? static_cast<const gco::psol*>(s.record) : nullptr;
  if (!(type == 30 || (prim && prim->kind == 14))) return 0;
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const tag_t tag = static_cast<tag_t>(s.id);
  if (debug) progress_debug("<INFO> - ftag = %d\n", static_cast<int>(tag));
  if (tag == 0) return 0;
  int nx_type = 0, subtype = 0;
  if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &nx_type, &subtype)))
    return 0;
  if (debug) progress_debug("<INFO> - ftag is type %d, stype %d\n", nx_type, subtype);
  const int referenced =
      nx_type == UF_solid_type && subtype == UF_solid_body_subtype && is_promote_parent_body(tag) == 1 ? 1 : 0;
  if (debug)
    progress_debug(referenced ? "<INFO> - ftag is a referenced body\n" : "<INFO> - ftag is NOT a referenced body\n");
  return referenced;
}

