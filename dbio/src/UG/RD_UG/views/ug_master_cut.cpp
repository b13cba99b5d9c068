/*
 * Reads the solid that a view's section cut left behind into the GCO block and makes it stand in
 * for the bodies it was cut from, in that view alone. The view's name leads to a CUT feature, the
 * feature after it gives the number n, and n links MASTER_CUT(n), which lists the targets, with
 * COPY_BODY_CUT(n), which owns the cut body. Target bodies must already be in slots before the
 * view's slot, since only those are searched. The visibility states go through set_view_vis_attr,
 * which leaves a state already recorded as it is.
 */
#include "dbio/src/UG/RD_UG/views/ug_master_cut.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_undo_guard.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

bool trace_on() { return ug_read_state.trace != 0; }

// Logs the result and hands it back, so each return of get_section_view_data can close the trace
// in the same expression.
int end_trace(int result) {
  if (trace_on()) progress_debug("DEBG : End get_section_view_data [%d]\n", result);
  return result;
}

// A slot without a header counts as type 0. The index is not checked here, so callers keep it
// inside the filled slots.
int slot_type(const gco_block* block, int i) {
  const gco_slot& s = block->slots[i];
  return s.header ? s.header->type : 0;
}

// Callers read the slot's header straight after a true answer; that relies on neither solid code
// being 0, the value slot_type gives for a missing header.
bool is_solid_slot(const gco_block* block, int i) {
  const int t = slot_type(block, i);
  return t == GCO_BSOLID || t == GCO_OSOLID;
}

// The feature of that name in the part, or null.
NXOpen::Features::Feature* feature_named(NXOpen::Part* part, const std::string& name) {
  // FindObject reports an unknown name by throwing. Catching it here turns "not found" into null,
  // so it does not end the whole section read in the caller's handler.
  try {
    return part->Features()->FindObject(name);
  } catch (const NXOpen::NXException&) {
    return nullptr;
  }
}

}  // namespace

int get_master_cut_feature_for_view(const char* view_name, std::string* name) {
  if (!name) return 0;
  // Cleared before anything can fail, so an empty name is the one sign of "no master cut" and the
  // caller need not look at the return value.
  name->clear();
  if (!view_name) return 0;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* work = session->Parts()->Work();
    if (!work) return 0;
    pmi_undo_guard undo(session, "Start", "get_master_cut_feature_for_view", pmi_undo_guard::kLastVisible);
    // 0: no CUT naming the view yet; 1: the feature just passed was such a CUT; 2: the feature
    // after it has been looked at. State 2 does not end the scan, as a later matching CUT sets 1
    // again.
    int state = 0;
    for (NXOpen::Features::Feature* f : work->Features()->GetFeatures()) {
      const std::string fname = f->GetFeatureName().Text();
      const std::string ftype = f->FeatureType().Text();
      progress_debug("Feature name = '%s' '%s', Type '%s'%s\n", fname.c_str(), fname.c_str(), ftype.c_str(),
                     f->ContainerFeature() ? " is a CONTAINER feature" : "");
      if (state == 1) {
        state = 2;
        // 14 is the length of "COPY_BODY_CUT(", so the number starts at index 14. For
        // "COPY_BODY_CUT(7)" the size is 16 and the closing bracket is at 15, which gives "7" and
        // the name "MASTER_CUT(7)". Empty brackets put the close at 14 and are passed over.
        if (fname.find("COPY_BODY_CUT(") != std::string::npos && fname.size() > 14) {
          const size_t close = fname.find(')', 14);
          if (close != std::string::npos && close > 14) {
            *name = "MASTER_CUT(" + fname.substr(14, close - 14) + ")";
            break;
          }
        }
      } else if (ftype == "CUT" && fname.find(view_name) != std::string::npos) {
        // The view's name need only occur somewhere in the feature's name. The CUT itself yields
        // nothing yet; the next feature in the list decides.
        state = 1;
      }
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_master_cut_feature_for_view' for view " << view_name
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << std::endl;
    name->clear();
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View " << view_name << std::endl;
    name->clear();
  }
  return 0;
}

int get_section_view_data(tag_t view, gco_block* block, int* index) {
  if (trace_on()) progress_debug("DEBG : Begin get_section_view_data\n");
  if (!block || !index) return end_trace(-1);
  const int view_id = *index;
  const gco_slot* vs = gco_slot_at(block, view_id);
  // The record is cast to view_3d below, which is valid only after the header's type has been
  // checked.
  if (!vs || !vs->header || vs->header->type != GCO_VIEW_3D || !vs->record) return end_trace(-1);
  const auto* rec = static_cast<const gco::view_3d*>(vs->record);
  const std::string view_name = rec->name ? rec->name : "";
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    pmi_undo_guard undo(session, "Start", "get_section_view_data", pmi_undo_guard::kLastVisible);
    std::string input;
    // Not a failure: a view whose listing has no such entry, or another value, returns 0 with
    // *index and the block untouched.
    if (ask_object_detail_ug(view, "SECTION VIEW INPUT", &input) != 1 || input != "PARAMETERS") return end_trace(0);

    std::string master;
    get_master_cut_feature_for_view(view_name.c_str(), &master);
    if (master.empty()) return end_trace(-1);

    NXOpen::Part* display = session->Parts()->Display();
    auto* mc = display ? dynamic_cast<NXOpen::Features::MasterCut*>(feature_named(display, master)) : nullptr;
    NXOpen::Features::MasterCutBuilder* builder = mc ? display->Features()->CreateMasterCutBuilder(mc) : nullptr;
    // Declared after the undo guard, so on every way out the builder guard is destroyed first and
    // the undo guard last.
    pmi_builder_guard keep(builder);
    // Covers three cases at once: no display part, no MasterCut feature of that name, and no
    // builder made for it.
    if (!builder) {
      progress_info("Error: Unable to get cutting details for section view '%s'\n", view_name.c_str());
      return end_trace(-1);
    }
    builder->CutView();
    const std::vector<NXOpen::DisplayableObject*> targets = builder->TargetComponents()->GetArray();
    if (!targets.empty()) {
      progress_debug("INFO :No. of Target bodies before section Cut = %d\n", static_cast<int>(targets.size()));
      std::vector<int> listed;
      int layer = 0;
      for (NXOpen::DisplayableObject* t : targets) {
        int type = 0, subtype = 0;
        if (report_uf_error("UF_OBJ_ask_type_and_subtype for Target Component tag",
                            UF_OBJ_ask_type_and_subtype(t->Tag(), &type, &subtype)) != 0)
          continue;
        progress_debug("INFO : targetComp %d type, stype %d %d\n", t->Tag(), type, subtype);
        if (type != UF_solid_type || subtype != UF_solid_body_subtype) continue;
        // Matches a target to its solid by NX tag, looking only at slots before the view's. A
        // target that was not read there is skipped and so never hidden. With several matches the
        // layer kept is that of the last one.
        for (int i = 0; i < view_id && i < block->count; ++i)
          if (is_solid_slot(block, i) && block->slots[i].id == static_cast<int>(t->Tag())) {
            listed.push_back(i);
            layer = block->slots[i].header->layer;
            break;
          }
      }
      // The bracketed part is carried over: "MASTER_CUT(7)" gives "COPY_BODY_CUT(7)". The bracket
      // is always there, because get_master_cut_feature_for_view builds every non-empty name with
      // one.
      const std::string copy_name = "COPY_BODY_CUT" + master.substr(master.find('('));
      NXOpen::Features::Feature* copy = feature_named(display, copy_name);
      tag_t body = 0;
      if (copy) {
        int type = 0, subtype = 0;
        report_uf_error("UF_OBJ_ask_type_and_subtype for cutBodyCopy Feature Tag",
                        UF_OBJ_ask_type_and_subtype(copy->Tag(), &type, &subtype));
        progress_debug("INFO : Extrude Feature Tag %d type, stype %d %d\n", copy->Tag(), type, subtype);
        report_uf_error("UF_MODL_ask_feat_body for CutBodyCopy feature", UF_MODL_ask_feat_body(copy->Tag(), &body));
      }
      if (body) {
        const int start = view_id + 1;
        ++ug_model_view_state.solid_count;
        int n = std::max(start, block->count);
        // Grows by just the shortfall. With 11 slots filled and a capacity of 3000, 11 + 4000 -
        // 3000 asks for 1011 more. This has to come before the body is read, and block->slots is
        // fetched again for that call.
        if (n + UG_SECTION_BODY_ROOM > block->capacity &&
            grow_gco_block(block, n + UG_SECTION_BODY_ROOM - block->capacity) != 0)
          return end_trace(-1);
        const int first = n;
        int word = 0;
        RD_ps_solid_UG(body, 0, block->slots, block->capacity, &n, &word, 0);
        // The reader moves n past the last slot it filled, so an unchanged n means nothing was
        // read; then the targets keep their visibility and *index stays on the view.
        if (n > first) {
          // Must be set before the visibility calls below: set_view_vis_attr refuses any slot at
          // or beyond the count it is given.
          block->count = n;
          for (int i = n - 1; i >= first; --i) {
            // The body may bring other slots with it; only the solids among them get the layer,
            // the view's name and the visibility state.
            if (!is_solid_slot(block, i)) continue;
            progress_debug("INFO Cut Body Copy BREP at gco id %d view '%s\n", i, view_name.c_str());
            block->slots[i].header->layer = layer;
            add_tag_attr(block, i, view_name.c_str());
            set_view_vis_attr(block->count, block, i, view_id, view, 2);
          }
          // Done only once the cut body is in the block, so the view does not lose the whole
          // bodies without getting the cut one in exchange.
          for (int t : listed) set_view_vis_attr(block->count, block, t, view_id, view, 0);
          *index = n - 1;
        }
      }
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_section_view_data' for tag " << view << " Message : " << e.Message()
              << " Code : " << e.ErrorCode() << std::endl;
    return end_trace(-1);
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for Setion View Tag " << view << std::endl;
    return end_trace(-1);
  }
  return end_trace(0);
}
