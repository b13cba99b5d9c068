/*
 * Builds GCO groups and fills them from NX feature sets. The walk starts at a set whose group slot
 * exists and goes through its children: a nested set gets or reuses a group and is walked in turn,
 * while another feature is resolved to its body or its objects, whose slots are then looked up by
 * NX tag. Both ways end in the function that appends one id to a group's member list. The walk's
 * state holds the block, the start of the group search and the path of open sets, which stops a
 * set from being entered inside itself.
 */
#include "dbio/src/UG/RD_UG/attributes/ug_feature_sets.h"

#include <cstdlib>
#include <new>
#include <iostream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

// Grows the member list by one through a new array. Members 4 and 9 with 12 added become 4, 9, 12
// and num_ents goes from 2 to 3. Both slots must exist, but only the group needs a header and a
// record.
int add_group_member(gco_block* block, int group_id, int member_id) {
  gco_slot* g = gco_slot_at(block, group_id);
  gco_slot* m = gco_slot_at(block, member_id);
  if (!g || !m || !g->header || g->header->type != GCO_GROUP || !g->record) return -1;
  auto* d = static_cast<gco::detail*>(g->record);
  // Duplicates are refused here, so callers may offer the same member repeatedly, as happens when
  // several features of a set lead to one body.
  for (int i = 0; i < d->num_ents; ++i)
    if (d->ent_ids[i] == member_id) {
      progress_debug("INFO : Gco id (%d) Tag %d GcoType %d is aleady a group member\n",
                     member_id, m->id, m->header ? m->header->type : 0);
      return -1;
    }
  // The new array is obtained before the old one is released, so a failed allocation leaves the
  // group with its former list. The detail record owns the array, which must come from new[]
  // because the next addition deletes it that way.
  auto* ids = new (std::nothrow) int32_t[d->num_ents + 1];
  if (!ids) return -1;
  for (int i = 0; i < d->num_ents; ++i) ids[i] = d->ent_ids[i];
  ids[d->num_ents] = member_id;
  delete[] d->ent_ids;
  d->ent_ids = ids;
  d->num_ents++;
  return 0;
}

// Makes a group slot at the end of the block. The name and colour helpers address it by id, so the
// header, the record and the raised count are in place before they run.
int add_ug_group_slot(gco_block* block, tag_t tag, const std::string& name,
                      const nx_obj_disp_props& props, bool blanked, char usage, int mode) {
  if (block->count >= block->capacity && grow_gco_block(block, block->count + 1) != 0) return -1;
  const int gid = block->count;
  // The reference is taken after the block has grown, so that it refers to the slot array as it
  // stands then.
  gco_slot& s = block->slots[gid];
  s.id = static_cast<int>(tag);
  s.header = create_entity_header(600, GCO_GROUP, props.layer, 'm', 'y', blanked ? 'n' : 'y',
                                  usage);
  // The group starts with no members and a null array; add_group_member allocates the first one.
  s.record = create_detail(mode, 0, nullptr);
  block->count++;
  if (!name.empty()) add_tag_attr(block, gid, name.c_str());
  // Colour and material name depend on each other's lookup: an unset colour index or one without
  // an RGB value yields neither, and an RGB value without a colour name yields the colour alone.
  const int rgb = props.color >= 0 ? get_ug_colour_rgb(props.color) : -1;
  if (rgb >= 0) {
    set_colour_attribute(block, gid, 100, rgb, 'k');
    const std::string cname = get_ug_colour_name(props.color);
    if (!cname.empty()) set_material_name_attr(block, gid, cname.c_str(), 0);
  }
  return gid;
}

namespace {

// The label under which the UF errors of this walk are reported, whichever helper made the call.
const char* kName = "process_feature_children_ug";

// Starts from type 0 and, unlike ug_type_of, reports a failed call before returning. The subtype
// pointer must not be null.
int type_of(tag_t tag, int* subtype) {
  int type = 0;
  *subtype = 0;
  report_uf_error(kName, UF_OBJ_ask_type_and_subtype(tag, &type, subtype));
  return type;
}

// An object whose name cannot be read yields an empty string without a report, since a missing
// name is an ordinary case here.
std::string obj_name(tag_t tag) {
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_OBJ_ask_name(tag, name) != 0) return {};
  return name;
}

// Feature name and type through NX Open.
NXOpen::Features::Feature* feature_of(tag_t tag) {
  // The result is null when the tag's object is no feature, so callers test it before asking for a
  // name or type.
  return dynamic_cast<NXOpen::Features::Feature*>(NXOpen::NXObjectManager::Get(tag));
}

bool is_feature_set(const std::string& type) {
  return type == "FSET";
}

int first_group_of(gco_block* block, int from, tag_t tag) {
  // A negative start is taken as 0. The lowest matching slot wins, and -1 means that a group has
  // still to be made.
  for (int g = from < 0 ? 0 : from; g < block->count; ++g) {
    const gco_slot& s = block->slots[g];
    if (s.id == static_cast<int>(tag) && s.header && s.header->type == GCO_GROUP) return g;
  }
  return -1;
}

// Every feature below `feature` in the relatives tree, nearest first, each once.
std::vector<tag_t> all_children(tag_t feature) {
  std::vector<tag_t> out, queue{feature};
  // Goes by index because the queue grows inside the loop. If A has children B and C, and both
  // have child D, the queue becomes A, B, C, D and the result is B, C, D.
  for (size_t q = 0; q < queue.size(); ++q) {
    int np = 0, nc = 0;
    tag_t *parents = nullptr, *kids = nullptr;
    if (report_uf_error(kName, UF_MODL_ask_feat_relatives(queue[q], &np, &parents, &nc, &kids)) ==
        0) {
      for (int i = 0; i < nc; ++i) {
        // The starting feature counts as seen. Together with the check against the result, this
        // ends the search even if the relations lead back to it.
        bool seen = kids[i] == feature;
        for (tag_t t : out) seen = seen || t == kids[i];
        if (!seen) {
          out.push_back(kids[i]);
          queue.push_back(kids[i]);
        }
      }
    }
    UF_free(parents);
    UF_free(kids);
  }
  return out;
}

// State handed down through the recursion. The block may grow during the walk, so slots are kept
// as indices, not as pointers.
struct set_walk {
  gco_block* block;
  // Where the search for existing groups begins; the search for bodies and other entities covers
  // the whole block instead.
  int search_start;
  // Each process_set pushes its set once its checks have passed and pops it on every return after
  // that, so the path lists just the sets still open.
  std::vector<tag_t> path;  // the sets being processed, outermost first
};

void add_member(gco_block* block, int group_id, int member, int gco_type) {
  // The usage mark is set only for a member newly added; a refused or repeated one keeps its
  // header as it is. The member must have a header, which lookup_and_add checks first.
  if (add_group_member(block, group_id, member) != 0) return;
  progress_debug("INFO : Gco id %d (type %d) added to group %d\n", member, gco_type, group_id);
  block->slots[member].header->subordinate = 'g';
}

// The slot of NX object t (a body when is_body) added to the group.
void lookup_and_add(set_walk& w, tag_t feature, tag_t t, bool is_body, int group_id) {
  gco_block* block = w.block;
  int subtype = 0;
  const int type = type_of(t, &subtype);
  progress_debug("INFO : Feature Child %d, eid %d Type (%d %d)\n", static_cast<int>(feature),
                 static_cast<int>(t), type, subtype);
  int g = ug_type_to_gco_type(type);
  if (g < 1) {
    if (is_body) progress_debug("INFO : Feature Type %d is unsupported\n", type);
    return;
  }
  // The NX type alone does not tell solid from sheet, while the block keeps them under different
  // types. The body type decides which one the search below has to match.
  if (is_body && g == GCO_BSOLID) {
    int body_type = 0;
    report_uf_error(kName, UF_MODL_ask_body_type(t, &body_type));
    if (body_type == 5602) {  // sheet
      progress_debug("INFO : BodyType is  a SHEET body\n");
      g = GCO_OSOLID;
    } else {
      progress_debug("INFO : BodyType is  a SOLID body\n");
    }
  }
  const int tag = static_cast<int>(t);
  int found = -1, shown_type = g;
  for (int i = 0; i < block->count && found < 0; ++i) {
    const gco_slot& s = block->slots[i];
    // A slot matches by id together with type, or by second id regardless of sign and type. The
    // value is widened before taking the absolute value, because the smallest 32-bit integer has
    // no positive counterpart in 32 bits.
    if ((s.id == tag && s.header && s.header->type == g) ||
        std::llabs(static_cast<long long>(s.second_id)) == tag)
      found = i;
  }
  // Tried only when the direct search failed and convergent bodies were read. For body tag 500, a
  // slot with id -500 and second id -620 leads to the facet slot with id 620, and that one joins
  // the group.
  if (found < 0 && is_body && ug_read_state.convergent_body_count > 0) {
    // A body replaced by its facets: slot id -tag, second id -r, r the facet entity's tag.
    for (int i = 0; i < block->count && found < 0; ++i) {
      const gco_slot& s = block->slots[i];
      // Second ids of -1 and above point to no facet entity, so r is at least 2 here.
      if (s.id != -tag || s.second_id >= -1 || !s.header || s.header->type != g) continue;
      const int r = -s.second_id;
      for (int j = 0; j < block->count; ++j) {
        const gco_slot& f = block->slots[j];
        if (f.id == r && f.header &&
            (f.header->type == GCO_FSOL || f.header->type == GCO_FSOL2)) {
          found = j;
          shown_type = GCO_FSOL;
          break;
        }
      }
      if (found < 0) break;
    }
  }
  if (found > 0 && block->slots[found].header) {
    add_member(block, group_id, found, shown_type);
  } else {
    progress_debug("INFO : Can't find entity tag %d (gcoType %d) in gco_block\n", tag, g);
  }
}

// Adds what one feature produced. A feature with a body is represented by that body unless a
// feature further down has one too; without a body its objects are added, and without objects the
// feature's own tag is looked up.
void feature_entities(set_walk& w, tag_t feature, int group_id) {
  char* name = nullptr;
  char* type = nullptr;
  report_uf_error(kName, UF_MODL_ask_feat_name(feature, &name));
  progress_debug("INFO : Featname = '%s'\n", name ? name : "");
  report_uf_error(kName, UF_MODL_ask_feat_type(feature, &type));
  progress_debug("INFO : FeatType = '%s'\n", type ? type : "");
  // Copied before the NX strings are freed, as the type is needed again further down.
  const std::string type_text = type ? type : "";
  UF_free(name);
  UF_free(type);
  tag_t body = NULL_TAG;
  if (report_uf_error(kName, UF_MODL_ask_feat_body(feature, &body)) != 0) return;
  if (body != NULL_TAG) {
    // The search covers all descendants, not just direct children. The first one with a body ends
    // the call with nothing added for this feature, so the group gets the body through the later
    // feature if that one is in the set.
    for (tag_t child : all_children(feature)) {
      NXOpen::Features::Feature* f = feature_of(child);
      const std::string cname = f ? f->GetFeatureName().GetText() : "";
      const std::string ctype = f ? f->FeatureType().GetText() : "";
      progress_debug("\tChild : '%s' '%s', Type '%s'\n", cname.c_str(), obj_name(child).c_str(),
                     ctype.c_str());
      tag_t child_body = NULL_TAG;
      report_uf_error(kName, UF_MODL_ask_feat_body(child, &child_body));
      if (child_body != NULL_TAG) {
        progress_debug("INFO : Feature '%s' contains body tag %d\n", cname.c_str(),
                       static_cast<int>(child_body));
        progress_debug("INFO : skipping (subordinate) body %d - child body exists\n",
                       static_cast<int>(child_body));
        return;
      }
    }
    lookup_and_add(w, feature, body, true, group_id);
    return;
  }
  std::vector<tag_t> objects;
  if (type_text == "DATUM_CSYS") {
    tag_t csys = 0, origin = 0, axes[3] = {}, planes[3] = {};
    report_uf_error(kName,
                    UF_MODL_ask_datum_csys_components(feature, &csys, &origin, axes, planes));
    // A datum coordinate system is represented by its csys object alone; its origin, axes and
    // planes are not added to the group.
    if (csys == NULL_TAG) return;
    objects.push_back(csys);
  } else {
    int n = 0;
    tag_t* objs = nullptr;
    report_uf_error(kName, UF_MODL_ask_feat_object(feature, &n, &objs));
    objects.assign(objs, objs + n);
    UF_free(objs);
  }
  // The feature's own tag is passed as a body so that an unsupported type is logged, not passed
  // over silently.
  if (objects.empty()) {
    lookup_and_add(w, feature, feature, true, group_id);
    return;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    int subtype = 0;
    const int otype = type_of(objects[i], &subtype);
    progress_debug("INFO : Feat object Tag %d, (%d of %d) is type (%d %d)\n",
                   static_cast<int>(objects[i]), static_cast<int>(i),
                   static_cast<int>(objects.size()), otype, subtype);
    lookup_and_add(w, feature, objects[i], false, group_id);
  }
}

// Declared ahead because nested_set and process_set call each other.
int process_set(set_walk& w, tag_t set, int n_children, const tag_t* children, int group_id);

// Gives a set found inside another one its group and walks it. The order matters: the check for a
// loop comes first, then the search for an existing group, then the creation, and the descent
// last.
void nested_set(set_walk& w, int index, tag_t child, int group_id) {
  gco_block* block = w.block;
  // With A open and B open inside it, meeting A again stops here. A set reached a second time by a
  // separate branch is not on the path and is walked again, where repeated members are refused.
  for (tag_t t : w.path)
    if (t == child) {
      progress_error("ERROR : FeatureSet Tag %d holds itself - not processed again\n",
                     static_cast<int>(child));
      return;
    }
  int gid = first_group_of(block, w.search_start, child);
  if (gid < 0) {
    const std::string name = obj_name(child);
    nx_obj_disp_props props;
    int blank = -1;
    // The blank status stays at -1 if the properties cannot be read, which makes the new group
    // visible.
    if (report_uf_error(kName, UF_OBJ_ask_display_properties(child, &props)) == 0)
      blank = props.blank_status;
    progress_debug("INFO : member %d is type (Feature) Group Tag %d name '%s', isBlanked = %d\n",
                   index, static_cast<int>(child), name.c_str(), blank);
    progress_debug("INFO : Group '%s' created at gco id %d\n", name.c_str(), block->count);
    gid = add_ug_group_slot(block, child, name, props, blank > 0, 'g', 2701);
    if (gid < 0) return;
    // No separate usage mark is needed here, because the slot was created with usage 'g'. A group
    // that already existed skips this block and is not attached to group_id.
    if (add_group_member(block, group_id, gid) == 0)
      progress_debug("INFO : Gco id %d (type %d) added to group %d\n", gid, GCO_GROUP, group_id);
  }
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *kids = nullptr;
  if (report_uf_error(kName, UF_MODL_ask_feat_relatives(child, &np, &parents, &nc, &kids)) != 0) {
    UF_free(parents);
    UF_free(kids);
    return;
  }
  if (nc == 0) {
    // The stand-in keeps a set's features as its members, not as its relatives' children.
    UF_free(kids);
    kids = nullptr;
    if (UF_MODL_ask_all_members_of_set(child, &kids, &nc) != 0) nc = 0;
  }
  progress_debug("INFO : Child %d FeatureSet Tag %d has %d children and %d parents\n", index,
                 static_cast<int>(child), nc, np);
  if (np > 0) {
    progress_debug("INFO : Num Parents = %d\n", np);
    for (int i = 0; i < np; ++i) {
      int st = 0;
      const int t = type_of(parents[i], &st);
      progress_debug("INFO : parent %d Type (%d %d)\n", static_cast<int>(parents[i]), t, st);
    }
  } else {
    progress_debug("INFO :  child %d has No parents - shouldn't happen\n", index);
  }
  progress_debug("INFO : Num Children = %d\n", nc);
  for (int i = 0; i < nc; ++i) {
    int st = 0;
    const int t = type_of(kids[i], &st);
    progress_debug("INFO : Child %d Type (%d %d)\n", static_cast<int>(kids[i]), t, st);
  }
  // The kids array has to outlive this call, which reads it while walking deeper; it is released
  // only afterwards.
  process_set(w, child, nc, kids, gid);
  UF_free(parents);
  UF_free(kids);
}

// The set's walk runs between a visible undo mark and its undo. 0, or -1 when NX refused.
int ug_set_visible_undo_mark(const char* name) {
  try {
    NXOpen::Session::GetSession()->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, name);
    return 0;
  } catch (const NXOpen::NXException&) {
    return -1;
  }
}

// An NX exception becomes a return value here, so a failed undo does not escape from process_set,
// which calls this outside its try block.
int ug_undo_last_visible_marks(int n) {
  try {
    NXOpen::Session::GetSession()->UndoLastNVisibleMarks(n);
    return 0;
  } catch (const NXOpen::NXException&) {
    return -1;
  }
}

// Walks one set's children into the group at group_id. Nested sets come back here through
// nested_set, each with its own group id, while other features are handled by feature_entities.
int process_set(set_walk& w, tag_t set, int n_children, const tag_t* children, int group_id) {
  ug_set_visible_undo_mark("Start");
  gco_block* block = w.block;
  int subtype = 0, type = 0;
  UF_OBJ_ask_type_and_subtype(set, &type, &subtype);
  const gco_slot* g = gco_slot_at(block, group_id);
  // The slot has to belong to this very set, by tag and type. The pointer g serves only for this
  // test, since nested sets may grow the block later.
  if (type != UF_feature_type || !g || g->id != static_cast<int>(set) || !g->header ||
      g->header->type != GCO_GROUP)
    return -1;
  w.path.push_back(set);
  try {
    const std::string name = obj_name(set);
    NXOpen::Features::Feature* sf = feature_of(set);
    const std::string second = sf ? sf->GetFeatureName().GetText() : "";
    // Display properties are asked for only when the set can be displayed; they serve the trace
    // line and do not affect the group.
    int displayable = 0;
    UF_OBJ_is_displayable(set, &displayable);
    if (displayable) {
      nx_obj_disp_props props;
      int blank = -1;
      if (report_uf_error(kName, UF_OBJ_ask_display_properties(set, &props)) == 0)
        blank = props.blank_status;
      progress_debug("INFO : Processing child of FeatureSet Tag %d name '%s' '%s', isBlanked = %d\n",
                     static_cast<int>(set), name.c_str(), second.c_str(), blank);
    } else {
      progress_debug("INFO : Processing child of FeatureSet Tag %d name '%s' '%s'\n",
                     static_cast<int>(set), name.c_str(), second.c_str());
    }
    progress_debug("INFO : FeatureSet tag %d has %d child\n", static_cast<int>(set), n_children);
    for (int i = 0; i < n_children; ++i) {
      const tag_t child = children[i];
      int cst = 0;
      const int ctype = type_of(child, &cst);
      progress_debug("INFO : child (%d) of '%s' Tag %d, Type (%d %d)\n", i, name.c_str(),
                     static_cast<int>(child), ctype, cst);
      // Children that are not features are traced and then skipped, since everything below works
      // through feature calls.
      if (ctype != UF_feature_type) continue;
      NXOpen::Features::Feature* f = feature_of(child);
      const std::string fname = f ? f->GetFeatureName().GetText() : "";
      const std::string ftype = f ? f->FeatureType().GetText() : "";
      progress_debug("Feature name = '%s' '%s', Type '%s' Tag %d\n", fname.c_str(),
                     obj_name(child).c_str(), ftype.c_str(), static_cast<int>(child));
      if (is_feature_set(ftype)) {
        nested_set(w, i, child, group_id);
      } else {
        feature_entities(w, child, group_id);
      }
    }
  } catch (const NXOpen::NXException& x) {
    std::cout << "ERROR : Exception thrown in 'process_feature_children_ug' : Message : "
              << x.Message() << " Code : " << x.ErrorCode() << "\n";
    w.path.pop_back();
    return 0;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown in process_feature_children_ug \n";
    w.path.pop_back();
    return 0;
  }
  w.path.pop_back();
  ug_undo_last_visible_marks(1);
  return 0;
}

}  // namespace

// Starts a walk with an empty path; process_set puts the outermost set on it.
int process_feature_children_ug(gco_block* block, int search_start, tag_t set, int n_children,
                                const tag_t* children, int group_id) {
  if (!block) return -1;
  set_walk w{block, search_start, {}};
  return process_set(w, set, n_children, children, group_id);
}
