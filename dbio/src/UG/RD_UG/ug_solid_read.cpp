/*
 * Reads the solid bodies and facet models of an NX part into a slot array of fixed capacity. A
 * pre-pass lists the solid bodies with their features; each body then goes through the feature
 * route, the Parasolid route or both, and facet models may be read or made for it. The steps hand
 * on their results in the object's read state and in the ug_feature_bodies list. The pre-pass
 * comes before the first body, a created facet model is read after its body, the replacing of
 * solids follows the object loop, and the release comes last. Outcome -2 with report 0 means that
 * the object is passed over.
 */
#include "dbio/src/UG/RD_UG/ug_solid_read.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/solids/ug_facet_models.h"
#include "dbio/src/UG/RD_UG/attributes/ug_mprops_attrs.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_mprops.h"
#include "dbio/src/UG/RD_UG/csol/body_features.h"
#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/bsolid.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/record_helpers.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

// Owns the nodes of the body list. prepare_feature_bodies fills it, the feature route and the
// status check look bodies up in it, and free_feature_bodies empties it.
ug_feature_bodies_rec ug_feature_bodies;
ug_body_read_calls ug_body_read;

namespace {

constexpr int kSolidType = 70;
constexpr int kSolidBody = 5601;
constexpr int kAlive = 3;
constexpr int kMpropsOn = 11295;
constexpr int kCleanupFlags = 16;
// As the feature route's outcome, this sends the body on to the Parasolid route. The results of
// the Parasolid and facet readers are tested against the same value.
constexpr int kFeatureRouteFailed = -99;
// Set on a B-rep that a CSG solid refers to. On an fsol whose solid is removed,
// replace_solids_by_fsols turns this mark into 'n'.
constexpr char kGenerator = 'g';

bool tracing() { return std::getenv("QVL_DEBUG") != nullptr; }
int id_of(tag_t t) { return static_cast<int>(t); }
// A slot without a header gives 0, so the type tests below can be put to slots that hold no
// entity.
int slot_type(const gco_slot& s) { return s.header ? s.header->type : 0; }
bool is_brep(const gco_slot& s) {
  return slot_type(s) == GCO_BSOLID || slot_type(s) == GCO_OSOLID;
}
bool is_fsol(const gco_slot& s) { return slot_type(s) == GCO_FSOL || slot_type(s) == GCO_FSOL2; }

// The facet model read into slot `slot`; word and kind set. 0, or -1 without a record.
int read_fsol(tag_t model, gco_slot* items, int slot, ug_object_read_state* st) {
  // Word and kind are set before the read because finish_slot and the association calls need them
  // afterwards. The fsol2 option alone decides between the two formats.
  if (nx_read_options.fsol2) {
    st->word = "fsol2";
    st->kind = GCO_FSOL2;
    return RD_fsol2_UG(model, items, slot, slot);
  }
  st->word = "fsol";
  st->kind = GCO_FSOL;
  return RD_fsol_UG(model, items, slot);
}

// Finishes slot `slot` as the tail does; *top follows the block's count.
int finish_slot(tag_t tag, gco_slot* items, int capacity, int* top, int slot,
                const ug_object_read_state* st) {
  // read_fsol is not given the count, so a new slot enters *top only through the view's count
  // here. A view made earlier has the old count after this and must be made again.
  gco_block view = fixed_block_view(items, *top, capacity);
  const int s = complete_ug_entity(tag, &view, slot, st->kind, st->word, -1, -1, 0);
  *top = view.count;
  return s;
}

// Associations both ways between fsol slot `fsol` and every B-rep solid of `body` below top.
void associate_body_slots(tag_t model, tag_t body, gco_slot* items, int capacity, int top,
                          int fsol, int fsol_kind) {
  progress_info("INFO : Facetted solid (tag %d) is of Brep (tag %d)\n", id_of(model), id_of(body));
  gco_block view = fixed_block_view(items, top, capacity);
  // The walk starts at slot 0, so B-reps read before this model are tied to it as well. A negative
  // id marks a slot that no longer stands for a live body, and such slots are passed over.
  for (int s = 0; s < top; ++s)
    if (items[s].id >= 0 && is_brep(items[s]) && items[s].id == id_of(body)) {
      progress_info("INFO :     ... which is gco id %d\n", s);
      put_body_facet_association_attr(&view, s, fsol_kind, id_of(model));
    }
  // This stands outside the loop: the fsol names its body even when no slot below top holds that
  // body.
  put_body_facet_association_attr(&view, fsol, GCO_BSOLID, id_of(body));
}

bool feature_body_tag(tag_t* tags, int i, int count) { return i >= 0 && i < count && tags[i] != 0; }

// Step 8 of the Parasolid route: whether a feature of the body marks it convergent.
bool convergent_body(tag_t tag) {
  // Asks the features one after another and stops at the first convergent one, so a body raises
  // the convergent count once at most. When the features cannot be asked, the body counts as not
  // convergent. The feature list and each type string come from NX and have to be freed here.
  nx_list_p feats = nullptr;
  if (report_uf_error("Error checking for convergent body", UF_MODL_ask_body_features(tag, &feats)) != 0)
    return false;
  int n = 0;
  UF_MODL_ask_list_count(feats, &n);
  bool convergent = false;
  for (int i = 0; i < n && !convergent; ++i) {
    tag_t f = 0;
    UF_MODL_ask_list_item(feats, i, &f);
    char* type = nullptr;
    report_uf_error("UF_MODL_ask_feat_name", UF_MODL_ask_feat_type(f, &type));
    if (type) UF_free(type);
    if (is_convergent_body(f) == 1) convergent = true;
  }
  UF_MODL_delete_list(&feats);
  if (convergent) ++ug_read_state.convergent_body_count;
  return convergent;
}

// The feature route of step 3; false when the body is done with (outcome set).
bool feature_route(tag_t tag, int layer, gco_slot* items, int capacity, int* top,
                   const char* part_name, ug_object_read_state* st, int* via_features) {
  // Verdict 1 tries the features, 0 leaves the body to Parasolid, and any other value drops it
  // with outcome -2. *via_features becomes 1 only when the features were tried and did not give
  // -99; read_ug_body then skips the Parasolid read unless csg_brep is on.
  Feature_process_list* list = ug_feature_bodies.head;
  const int verdict = ug_body_read.action(tag, list);
  if (verdict == 1) {
    st->start = *top;
    // Set ahead of the read: the CSG solid is the first entity the route writes, so it will lie in
    // the slot at the present count. A failed route sets this back to -1.
    st->csg_id = *top;
    progress_read("\n");
    progress_read("\n");
    progress_read("<FEAT> - Feature processing on solid %d\n", id_of(tag));
    screen_message("<FEAT> - Feature processing on solid %d\n", id_of(tag));
    st->outcome = ug_body_read.body_features(tag, layer, items, capacity, top, nullptr, list, part_name);
    st->kind = GCO_CSOL;
    if (st->outcome == kFeatureRouteFailed) {
      ug_body_read.mark_failed(tag, list);
      progress_read("\n");
      progress_read("<FEAT> - Feature processing failed for solid %d\n", id_of(tag));
      progress_read("<FEAT> - Processing solid (%d) via Parasolid\n", id_of(tag));
      screen_message("\n<FEAT> - Feature processing failed for solid %d\n", id_of(tag));
      screen_message("<FEAT> - Processing solid (%d) via Parasolid\n", id_of(tag));
      // The slots of the failed route stay counted, but id -1 keeps them from matching a body tag.
      // With start 40 and *top 43, slots 40, 41 and 42 are marked, and the Parasolid read goes on
      // at 43.
      for (int s = st->start; s < *top; ++s) items[s].id = -1;
      // recorded counts the bodies still held to be read by features. It decides whether
      // release_feature_bodies prints the closing summary, so a body that falls back to Parasolid
      // is taken off.
      --ug_feature_bodies.recorded;
      st->csg_id = -1;
    } else {
      ug_body_read.set_outcome(tag, &st->outcome, list);
      *via_features = 1;
      // The tail finishes the route's first entity, its CSG solid; a route that made nothing
      // (a body an extract takes whole) leaves nothing to finish.
      if (*top > st->start) {
        st->first_gco = st->start;
      } else if (st->outcome == 0) {
        st->outcome = -2;
        st->report = 0;
      }
      if (ps_bridge_options.mprops_code == kMpropsOn) {
        // The range starts as all the slots the route wrote, with end exclusive. If the body's
        // part structure names a detail that has entities, it narrows to the first of them:
        // ent_ids[0] of 12 gives 12 to 13. The search ends at the first record that fits, whether
        // or not its slot turns out to be a detail.
        int first = st->start, end = *top;
        for (const ug_part_struc& p : ug_read_state.part_struc)
          if (p.body_tag == id_of(tag) && p.gco_detail_id >= 0 && p.gco_detail_id < *top) {
            gco_slot& d = items[p.gco_detail_id];
            const auto* det = slot_type(d) == GCO_DETAIL ? static_cast<const gco::detail*>(d.record) : nullptr;
            if (det && det->num_ents > 0 && det->ent_ids) {
              first = det->ent_ids[0];
              end = first + 1;
            }
            break;
          }
        if (tracing())
          progress_debug("<FEAT> - adding mprops for body '%d' - gco range %d - %d\n", id_of(tag), first, end);
        gco_block view = fixed_block_view(items, *top, capacity);
        add_csg_mprops(tag, first, end, &view, list);
      }
    }
  } else if (verdict == 0) {
    progress_read("\n");
    progress_read("\n");
    progress_read("<FEAT> - Feature processing NOT attempted on solid %d\n", id_of(tag));
    progress_read("<FEAT> - Processing solid (%d) via Parasolid\n", id_of(tag));
    screen_message("<FEAT> - Feature processing NOT attempted on solid %d\n", id_of(tag));
    screen_message("<FEAT> - Processing solid (%d) via Parasolid\n", id_of(tag));
    --ug_feature_bodies.recorded;
  } else {
    st->outcome = -2;
    st->report = 0;
    if (tracing()) progress_debug("<FEAT> - ignoring body '%d'\n", id_of(tag));
    return false;
  }
  // Reached after verdicts 1 and 0 alike, and so before any Parasolid read of this body. A dropped
  // body has returned above.
  if (!ug_solid_lists.promote_bodies.empty()) ug_body_read.restore(tag);
  return true;
}

// Step 14: the body's reference sets and its part structure range.
void record_part_struc(tag_t tag, const char* part_name, int top, const ug_object_read_state* st) {
  // Membership is an empty list or the single name "None" for a body in no reference set; that
  // test only steers the trace. update_part_struc runs before the loop so that records it adds get
  // their range too.
  std::vector<std::string> refsets;
  ask_ref_set_membership_ug(tag, &refsets);
  const bool member = !(refsets.empty() || (refsets.size() == 1 && refsets[0] == "None"));
  if (member && tracing()) {
    progress_debug("Body %d is a refset member of %d refsets\n", id_of(tag), static_cast<int>(refsets.size()));
    for (size_t i = 0; i < refsets.size(); ++i)
      progress_debug("refset name %d = %s\n", static_cast<int>(i) + 1, refsets[i].c_str());
  }
  if (tracing()) progress_debug("<INFO> - read_ug_gco before update_part_struc\n");
  int detail = -1;
  ug_part_struc* created = nullptr;
  const std::string name = part_name ? part_name : "";
  update_part_struc(name.c_str(), tag, top, refsets, &detail, &created);
  if (tracing()) progress_debug("<INFO> - read_ug_gco after update_part_struc\n");
  std::string bare;
  // Records match with or without the file ending: for "gear.prt" both "gear.prt" and "gear" fit.
  // A name of four characters or fewer gives no bare form, and the empty string is kept from
  // matching.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".prt") == 0) bare = name.substr(0, name.size() - 4);
  for (ug_part_struc& p : ug_read_state.part_struc) {
    if (p.part_name != name && (bare.empty() || p.part_name != bare)) continue;
    if (p.body_tag != id_of(tag)) continue;
    bool in_set = false;
    for (const std::string& r : refsets) in_set = in_set || r == p.refset_name;
    if (!in_set) continue;
    // The range runs from st->start up to the count. When the feature route was used, start is
    // still its first slot, so the range covers the CSG entities and a B-rep read after them.
    p.start_ngco = st->start;
    p.end_ngco = top;
  }
  if (tracing()) progress_debug("<INFO> - read_ug_gco after body process\n");
}

// Step 16: the body's facet models, made when it has none.
void facet_models_of_body(tag_t tag, gco_slot* items, int capacity, int* top, ug_object_read_state* st) {
  // Three cases: if NX cannot be asked, nothing is done; if the solid has no model, one is made;
  // otherwise the models not yet in the block are read and tied to the B-rep in he_id.
  int n = 0;
  tag_t* models = nullptr;
  const int asked = report_uf_error("calling UF_FACET_ask_models_of_solid",
                                    UF_FACET_ask_models_of_solid(tag, &n, &models));
  if (asked == 0 && n == 0) {
    progress_info("INFO : Solid tag %d, has no facetted representation - creating one\n", id_of(tag));
    // The new model is only made here. It waits in created_facet_model until
    // read_created_facet_model puts it into a slot, after the body itself has been finished.
    st->outcome = report_uf_error("calling UF_FACET_facet_solid",
                                  UF_FACET_facet_solid(tag, &ug_gco_read.facet_params, &st->created_facet_model));
    if (st->created_facet_model) {
      tag_t solid = 0;
      UF_FACET_ask_solid_of_model(st->created_facet_model, &solid);
      if (solid != tag) progress_error("ERROR: Failed to find solid from facet model\n");
      int m = 0;
      tag_t* again = nullptr;
      UF_FACET_ask_models_of_solid(tag, &m, &again);
      for (int i = 0; i < m; ++i) {
        if (again[i] == st->created_facet_model)
          progress_info("INFO : Created faceted model (tag %d) is attached to solid (%d)\n", id_of(again[i]),
                        id_of(tag));
        else
          progress_debug("ERROR: solid (tag %d) has facetted model (tag %d)\n", id_of(tag), id_of(again[i]));
      }
      if (again) UF_free(again);
    }
  } else if (asked == 0) {
    progress_info("INFO : Solid (tag %d) has %d facet models\n", id_of(tag), n);
    for (int i = 0; i < n; ++i) {
      const tag_t model = models[i];
      progress_info("     : Facet tag %d\n", id_of(model));
      int found = -1;
      // A model already read as an object of its own is not read twice; only the link from the
      // B-rep to it is added. The search begins at the first slot of this per-object read, not at
      // slot 0.
      for (int s = ug_gco_read.first_slot; s < *top && found < 0; ++s)
        if (items[s].id >= 0 && is_fsol(items[s]) && items[s].id == id_of(model)) found = s;
      gco_block view = fixed_block_view(items, *top, capacity);
      if (found >= 0) {
        progress_info("INFO :     ... which is gco id %d\n", found);
        if (st->he_id > 0) put_body_facet_association_attr(&view, st->he_id, slot_type(items[found]), id_of(model));
        continue;
      }
      // A full block ends the loop, and the models that remain are not read.
      if (*top >= capacity) break;
      const int slot = *top;
      st->outcome = read_fsol(model, items, slot, st);
      ++ug_gco_read.tallies.count[UG_TALLY_FSOLS];
      if (st->outcome != 0) continue;
      st->outcome = finish_slot(model, items, capacity, top, slot, st);
      // finish_slot has moved *top, so the view is made again with the new count before attributes
      // are added to the new slot.
      view = fixed_block_view(items, *top, capacity);
      if (st->he_id > 0) put_body_facet_association_attr(&view, st->he_id, st->kind, id_of(model));
      put_body_facet_association_attr(&view, slot, GCO_BSOLID, id_of(tag));
      if (nx_read_options.read_groups) items[slot].second_id = -id_of(tag);
    }
  }
  if (models) UF_free(models);
}

}  // namespace

namespace {
// next is taken before the node is deleted. Assigning a fresh record then clears the head, the
// recorded count and the index list together, so no pointer to a freed node stays behind.
void free_feature_bodies() {
  for (Feature_process_list* n = ug_feature_bodies.head; n;) {
    Feature_process_list* next = n->next;
    delete n;
    n = next;
  }
  ug_feature_bodies = ug_feature_bodies_rec{};
}
}  // namespace

// Lists the solid bodies (70 with body type 5601) that the block does not hold yet, and collects
// the features of each. A return of -1 leaves the nodes made so far in the list; the next call or
// the release frees them.
int prepare_feature_bodies(tag_t* tags, int count, gco_slot* items, int top, int capacity) {
  free_feature_bodies();  // a call that ended early left its bodies
  const bool mprops = ps_bridge_options.mprops_code == kMpropsOn;
  // Stays -1 unless all three NX calls succeed; the chain stops at the first that fails. The axes
  // (1,0,0) and (0,1,0) give the absolute system, the same identity that matrix starts with.
  tag_t csys = -1;
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double origin[3] = {0, 0, 0};
  if (mprops) {
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t mtx = 0, made = 0;
    if (report_uf_error("calling UF_MTX3_initialize", UF_MTX3_initialize(x, y, matrix)) == 0 &&
        report_uf_error("calling UF_CSYS_create_matrix", UF_CSYS_create_matrix(matrix, &mtx)) == 0 &&
        report_uf_error("calling UF_CSYS_create_csys", UF_CSYS_create_csys(origin, mtx, &made)) == 0) {
      csys = made;
      if (tracing()) {
        progress_debug(" Abs CSYS created - Tag %d\n", id_of(csys));
        for (int r = 0; r < 3; ++r)
          progress_debug(" %f %f %f\n", matrix[3 * r], matrix[3 * r + 1], matrix[3 * r + 2]);
      }
    }
  }
  std::vector<int>& ids = ug_feature_bodies.solid_ent_ids;
  if (count > 0) {
    try {
      ids.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      progress_error("Error - unable to malloc solid_ent_ids list\n");
      return -1;
    }
  }
  // top does not change inside the loop, so a block that is already full records no body at all.
  for (int i = 0; i < count && top < capacity; ++i) {
    if (!feature_body_tag(tags, i, count)) continue;
    const tag_t tag = tags[i];
    int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
    if (type != kSolidType) continue;
    int body_type = 0;
    if (UF_MODL_ask_body_type(tag, &body_type) != 0 || body_type != kSolidBody) continue;
    if (check_solid_processed_ug(tag, items, top) != 0) continue;
    // The list holds indices into tags, not tags, in ascending order. An index is negated further
    // down when its body has extract features: 7 becomes -7.
    ids.push_back(i);
    double mp[5] = {};
    // Properties NX could not give are not known: never zeros on the CSG solid.
    if (mprops && ask_solid_mass_props_ug(tag, csys, matrix, origin, mp) != 0)
      std::fill(mp, mp + 5, std::nan(""));
    auto* node = new (std::nothrow) Feature_process_list;
    if (!node) {
      progress_error("Error - unable to malloc Feature_process_list\n");
      return -1;
    }
    node->body_tag = id_of(tag);
    for (int k = 0; k < 5; ++k) node->mass_props[k] = mp[k];
    // Each node goes in at the head, so the list runs opposite to the reading order.
    node->next = ug_feature_bodies.head;
    ug_feature_bodies.head = node;
    ++ug_feature_bodies.recorded;
    RD_preprocess_features_UG(node);
    if (tracing()) {
      progress_debug("<FEAT> - RD_preprocess_features_UG returns - \n");
      progress_debug("<FEAT>   num_feat = %d, num_prim = %d, num_bool = %d, num_oper = %d\n", node->num_feat,
                     node->num_prim, node->num_bool, node->num_oper);
      progress_debug("<FEAT>   num_unsupported = %d, num_suppressed = %d\n", node->num_unsupported,
                     node->num_suppressed);
    }
    // After the preprocessing a negative body_tag in the node marks a body with extract features.
    // Messages therefore use the local tag and not the node's.
    if (node->body_tag < 0) {
      progress_read("<FEAT>   INFO >>> Body %d contains EXTRACT_BODY() features\n", id_of(tag));
      ++ug_extract_body_count;
      ids.back() = -i;
    }
    if (tracing()) {
      std::string line = "<FEAT>       ";
      for (size_t k = 0; k < node->feat_tags.size(); ++k) {
        line += std::to_string(id_of(node->feat_tags[k])) + " ";
        if ((k + 1) % 10 == 0) line += "\n<FEAT>       ";
      }
      progress_debug("<FEAT>   Feature tags for body %d :\n", id_of(tag));
      progress_debug("%s\n", line.c_str());
    }
    // An unsupported feature raises the read status to 1, but the body stays recorded and the
    // feature route may still be tried.
    if (node->num_unsupported > 0) run_status.read_status = 1;
  }
  if (ug_feature_bodies.recorded > 0) print_feature_summary_ug(ug_feature_bodies.head, 0);
  if (ug_extract_body_count != 0 && ids.size() > 1) {
    // Each marked body changes places with the solid listed before it and so is read earlier. With
    // ids {2, -5, -7}, entries 2 and 5 are exchanged, then 5 and 7: the body first at 2 ends at 7,
    // behind both extract bodies. Index 0 cannot carry a minus sign, but it can only be ids[0],
    // which is not tested.
    for (size_t i = 1; i < ids.size(); ++i) {
      if (ids[i] >= 0) continue;
      const int a = std::abs(ids[i - 1]), b = std::abs(ids[i]);
      std::swap(tags[a], tags[b]);
    }
  }
  return 0;
}

// Tries the features first when smart is on, then Parasolid if it is still wanted, and then finds
// the B-rep's slot for he_id, on which the part structure, the facet models and the attributes
// depend. A body the block already holds is passed over. The early returns have set outcome and
// report for the caller.
void read_ug_body(tag_t tag, int layer, gco_slot* items, int capacity, int* top,
                  const char* part_name, ug_object_read_state* st) {
  st->csg_id = -1;
  int via_features = 0;
  if (check_solid_processed_ug(tag, items, *top) != 0) {
    st->outcome = -2;
    st->report = 0;
    return;
  }
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  if (tracing()) progress_debug("ptype = %d, stype = %d\n", type, subtype);
  st->word = "solid";
  int body_type = 0;
  UF_MODL_ask_body_type(tag, &body_type);
  if (write_options.smart && body_type == kSolidBody &&
      !feature_route(tag, layer, items, capacity, top, part_name, st, &via_features))
    return;
  if (!via_features) {
    st->start = *top;
    if (write_options.smart)
      for (int s = 0; s < *top; ++s)
        if (items[s].id == id_of(tag)) {
          progress_read("<FEAT> - solid (%d) already processed via features\n", id_of(tag));
          via_features = 1;
          st->outcome = -2;
          st->report = 0;
          break;
        }
  }
  // Only csg_brep asks for the B-rep as well as the CSG solid; without it a body read by its
  // features is complete here.
  if (via_features && !write_options.csg_brep) return;

  char name[NXK_TEXT_BUFSIZE] = "";
  int length = 0;
  get_ug_object_name(tag, name, &length);
  progress_read("Processing solid (%d) '%s' via Parasolid\n", id_of(tag), name);
  int status = UF_OBJ_ask_status(tag);
  // With smart on, a body NX does not report as alive is checked again against the feature list,
  // and that result replaces the status. Anything but alive then ends the read with outcome 1,
  // reported.
  if (write_options.smart && status != kAlive)
    status = check_body_status_ug(tag, ug_feature_bodies.head, &body_type);
  st->word = "solid";
  if (status != kAlive) {
    progress_read("<FEAT> - body (%d) is NOT alive (status = %d)\n", id_of(tag), status);
    st->outcome = 1;
    st->report = 1;
    return;
  }
  // Kept apart from st->start, which may point at the feature route's slots. The searches below
  // must find only what the Parasolid read wrote.
  st->brep_start = *top;
  // The order of the tests matters: unless create_facet is 3 the features are not asked and the
  // count of convergent bodies does not move.
  const bool convergent = nx_read_options.create_facet == 3 && convergent_body(tag);
  // The flag in ug_gco_read limits the cleanup to one call, made just before the first Parasolid
  // read that gets this far.
  if (nx_read_options.part_cleanup && !ug_gco_read.part_cleaned) {
    report_uf_error("UF_PART_cleanup", UF_PART_cleanup(kCleanupFlags));
    ug_gco_read.part_cleaned = 1;
  }
  int scratch = 0;
  st->outcome = ug_body_read.ps_solid(tag, layer, items, capacity, top, &scratch, 0);
  st->kind = GCO_BSOLID;
  progress_debug("INFO : rc  = %d from RD_ps_solid_UG, brep_start = %d, *ngco = %d\n", st->outcome,
                 st->brep_start, *top);
  if (convergent) {
    int found = -1;
    // The slot at *top is searched too, although it is not counted yet; the capacity test keeps
    // the index inside the array.
    for (int s = st->brep_start; s <= *top && s < capacity && found < 0; ++s)
      if (is_brep(items[s]) && (items[s].id == id_of(tag) || items[s].id < 0)) found = s;
    const auto* solid = found >= 0 ? static_cast<const gco::bsolid*>(items[found].record) : nullptr;
    const bool faceless = solid && solid->nfaces && solid->nfaces[0] == 0;
    // A convergent body whose B-rep has no faces, or that wrote nothing at all, gets a facet model
    // instead. The outcome is then the status of making that model, not of the Parasolid read.
    if (faceless || (found < 0 && *top == st->brep_start))
      st->outcome = report_uf_error("calling UF_FACET_facet_solid",
                                    UF_FACET_facet_solid(tag, &ug_gco_read.facet_params, &st->created_facet_model));
  }
  if (st->outcome != kFeatureRouteFailed) {
    int he = -1;
    // The first choice is the lowest slot that carries the body's own tag. Failing that, the
    // second loop runs downwards and takes the last B-rep written, whatever its id.
    for (int s = st->brep_start; s <= *top && s < capacity && he < 0; ++s)
      if (is_brep(items[s]) && items[s].id == id_of(tag)) he = s;
    for (int s = std::min(*top, capacity - 1); s >= st->brep_start && he < 0; --s)
      if (is_brep(items[s])) he = s;
    if (he < 0) {
      // Without a B-rep, the entities written for this body are taken out of use by giving them
      // the negated tag as id. With brep_start 20 and *top 22, slots 22, 21 and 20 are visited,
      // and those without a header are left alone.
      for (int s = std::min(*top, capacity - 1); s >= st->brep_start; --s)
        if (items[s].header) items[s].id = -id_of(tag);
      if (*top > st->brep_start)
        progress_info("INFO : Body tag %d is a minimal or wireframe body - ignored\n", id_of(tag));
      st->outcome = -2;
      st->report = 0;
      // The tail reads no created model after -2: read the facets made for this body now,
      // so they are neither lost nor taken by the next body (whose B-rep they would remove).
      if (st->created_facet_model) read_created_facet_model(items, capacity, top, layer, st);
      st->outcome = -2;
      st->report = 0;
      return;
    }
    st->he_id = he;
    record_part_struc(tag, part_name, *top, st);
    if (write_options.csg_brep && st->csg_id >= 0) {
      auto* csg = slot_type(items[st->csg_id]) == GCO_CSOL ? static_cast<gco::csol*>(items[st->csg_id].record)
                                                              : nullptr;
      // Ties the CSG solid to its B-rep by slot number, not by tag. The loop does nothing when the
      // slot at csg_id holds no CSG solid.
      for (int s = st->brep_start; s < *top && csg; ++s)
        if (slot_type(items[s]) == GCO_BSOLID && items[s].id == id_of(tag)) {
          const int32_t id = s;
          int32_t* ids = gco_dup_ints(&id, 1);
          // The new list is made before the old one is freed, so when memory runs out the CSG
          // solid keeps the list it had.
          if (!ids) break;
          gco_free_ints(&csg->brep_ids);
          csg->brep_ids = ids;
          csg->n_breps = 1;
          items[s].header->subordinate = kGenerator;
          break;
        }
      if (tracing()) progress_debug("<FEAT> - CSG after body process\n");
      gco_block view = fixed_block_view(items, *top, capacity);
      dump_gco_csol(&view, st->csg_id);
    }
    // Comes after he_id is set, because the links from the solid to its facet models are written
    // on that slot.
    if (nx_read_options.create_facet == 1) facet_models_of_body(tag, items, capacity, top, st);
  } else {
    st->report = 0;
  }
  gco_block view = fixed_block_view(items, *top, capacity);
  if (nx_read_options.tag_solids && st->he_id > 0) {
    // With tag_solids on, the result of adding the attribute replaces the outcome of the read.
    st->outcome = add_int_attribute_u(&view, st->he_id, 0, "SOLID_TAG", id_of(tag));
    progress_debug("INFO : ier = %d, from adding int attribute at gco_id (%d) attr SOLID_TAG %d\n", st->outcome,
                   st->he_id, id_of(tag));
  }
  if (st->he_id > 0) {
    int added = 0;
    add_linked_body_attributes(&view, st->he_id, tag, &added);
  }
}

// Fills the slot at the count and leaves the count alone; the slot is counted only when it is
// finished. The cases that pass a model over set outcome -2 and report 0.
void read_ug_facet_model(tag_t tag, int /*layer*/, gco_slot* items, int capacity, int* top,
                         ug_object_read_state* st) {
  if (nx_read_options.read_facet == 1) {
    tag_t solid = 0;
    report_uf_error("UF_FACET_ask_available_solid", UF_FACET_ask_available_solid(tag, &solid));
    if (solid) {
      st->outcome = -2;
      st->report = 0;
      // Takes the model off the tally again, since replace_solids_by_fsols looks at that number to
      // tell whether there are fsols.
      --ug_gco_read.tallies.count[UG_TALLY_FSOLS];
      return;
    }
  }
  if (check_solid_processed_ug(tag, items, *top) != 0) {
    st->outcome = -2;
    st->report = 0;
    return;
  }
  if (nx_read_options.create_facet) {
    tag_t solid = 0;
    report_uf_error("calling UF_FACET_ask_solid_of_model", UF_FACET_ask_solid_of_model(tag, &solid));
    // A model whose solid is not in the block yet is passed over here. With create_facet 1 the
    // solid's own read takes in its models through facet_models_of_body.
    if (solid && check_solid_processed_ug(solid, items, *top) == 0) {
      st->outcome = -2;
      st->report = 0;
      return;
    }
  }
  if (*top >= capacity) {
    st->outcome = -2;
    st->report = 0;
    return;
  }
  st->outcome = read_fsol(tag, items, *top, st);
  // A result other than 0 or -99 leaves report as the caller set it.
  if (st->outcome == 0 || st->outcome == kFeatureRouteFailed) st->report = 0;
}

void associate_ug_facet_model(tag_t tag, gco_slot* items, int capacity, int top, int fsol_slot,
                              const ug_object_read_state*) {
  tag_t body = 0;
  // A model without a solid, or whose solid cannot be asked, has nothing to be tied to and stays
  // as it is.
  if (UF_FACET_ask_solid_of_model(tag, &body) != 0 || !body) return;
  associate_body_slots(tag, body, items, capacity, top, fsol_slot, ug_gco_read.fsol_kind);
}

// Does nothing when no model was made. Otherwise it settles what becomes of the body's B-rep,
// reads the model into the slot at the count and finishes it there.
void read_created_facet_model(gco_slot* items, int capacity, int* top, int /*layer*/,
                              ug_object_read_state* st) {
  const tag_t model = st->created_facet_model;
  if (!model) return;
  gco_block view = fixed_block_view(items, *top, capacity);
  if (st->he_id > 0) {
    if (nx_read_options.create_facet == 3) {
      // With create_facet 3 the facet model takes the solid's place: the B-rep's id is negated,
      // 512 becoming -512, so that searches for live slots pass it over, and second_id keeps the
      // model's tag, negated. An id that is already negative is not turned back.
      if (items[st->he_id].id > 0) items[st->he_id].id = -items[st->he_id].id;
      items[st->he_id].second_id = -id_of(model);
    } else if (nx_read_options.create_facet == 1 && nx_read_options.facet_solid_read) {
      put_body_facet_association_attr(&view, st->he_id, ug_gco_read.fsol_kind, id_of(model));
    }
  }
  if (*top < capacity) {
    const int slot = *top;
    // The result stays in a local variable, so the body's own outcome is not overwritten. Word and
    // kind do change to those of the fsol, which finish_slot needs.
    const int read = read_fsol(model, items, slot, st);
    ++ug_gco_read.tallies.count[UG_TALLY_FSOLS];
    if (read == 0) {
      st->report = 0;
      finish_slot(model, items, capacity, top, slot, st);
      tag_t body = 0;
      if (nx_read_options.create_facet == 1 && UF_FACET_ask_solid_of_model(model, &body) == 0 && body)
        associate_body_slots(model, body, items, capacity, *top, slot, ug_gco_read.fsol_kind);
    }
  }
  // Cleared whether the read succeeded, failed or found the block full, so the next body cannot
  // take over this model or this B-rep.
  st->created_facet_model = 0;
  st->he_id = -1;
}

// Works only when both fsols and solids were tallied and a facet option is on. facet_solid_read
// keeps both forms, so nothing is removed then.
void replace_solids_by_fsols(gco_slot* items, int first, int top, const ug_reader_tallies& tallies) {
  if (tallies.count[UG_TALLY_FSOLS] <= 0 || tallies.count[UG_TALLY_SOLIDS] <= 0) return;
  if (!nx_read_options.create_facet && !nx_read_options.read_facet) return;
  if (nx_read_options.facet_solid_read) return;
  // The capacity is set to top, so the view has no room for further slots.
  gco_block view = fixed_block_view(items, top, top);
  for (int s = first; s < top; ++s) {
    if (items[s].id < 0 || !is_fsol(items[s])) continue;
    progress_debug("INFO : Fsol (%d) usage = %d\n", s, items[s].header->subordinate);
    int body = -1;
    if (get_body_facet_association(&view, s, &body) != 1 || body <= 0) continue;
    // The fsol's association gives the tag of its body, and the first live B-rep with that tag is
    // removed. An fsol in slot 9 tied to body 300 removes slot 4 if that slot has id 300; with
    // read_groups on, slot 9 gets second_id -300. That is set before the deletion, while the
    // solid's id is still the one matched.
    for (int t = first; t < top; ++t) {
      if (items[t].id != body || !is_brep(items[t])) continue;
      progress_info("INFO : invalidating solid (gco id %d) associated to Fsol %d\n", t, s);
      if (nx_read_options.read_groups) items[s].second_id = -items[t].id;
      mark_brep_deleted(&view, t);
      if (items[s].header->subordinate == kGenerator) items[s].header->subordinate = 'n';
      break;
    }
  }
}

// The summary is printed from the list, so it has to come before the nodes are freed. It is left
// out when no recorded body is left, for instance when all of them went to Parasolid.
void release_feature_bodies() {
  if (ug_feature_bodies.recorded > 0) print_feature_summary_ug(ug_feature_bodies.head, 1);
  free_feature_bodies();
}
