// Walks of the written assembly's component tree and part-level reference-set and layer
// services, run once the top-level part and its sub-parts are complete.
#include "dbio/src/UG/assembly/ug_assembly_walks.h"

#include <cstdio>
#include <string>

#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

using NXOpen::Assemblies::Component;

// Visits the component tree under the displayed part and acts on the occurrences whose ditto id is
// in the caller's list; separate functions set layers, fill the model reference set and copy
// instance attributes. The three public walks hand run_walk their walk_kind and label; it treats
// the root's children itself and passes deeper levels to the recursive walk_below. Both test a
// component with listed_ditto and change it with act, while one walk_ctx carries the kind, block
// and list down the recursion. The tree comes from the session's displayed part, so the assembly
// has to be on display before a walk starts.
void trace(const char* text) {
  if (run_options.dev_debug) progress_info("%s", text);
}

// Selects what act does to a listed occurrence. It also decides whether the walk goes on below
// one: blank stops there, reset and colour continue.
enum class walk_kind { reset, colour, blank };

// Lives for one run_walk call. Block and dittos are borrowed from the caller, so they must outlast
// the walk.
struct walk_ctx {
  walk_kind kind;
  gco_block* block;
  const std::vector<int>* dittos;
};

// The ditto a part occurrence stands for when it is listed, else 0. A part occurrence is
// (63, 1); the stand-in gives its occurrences subtype 0, so an occurrence of type 63 counts.
int listed_ditto(const walk_ctx& w, tag_t occ, int type, int subtype) {
  // Subtype 1 passes at once; with another subtype the tag must be confirmed as an occurrence, and
  // a different type is refused outright.
  if (type != UF_component_type || (subtype != 1 && !UF_ASSEM_is_occurrence(occ))) return 0;
  const int id = ask_occ_ditto_id(occ);
  if (id <= 0) return 0;
  // A linear search is made for each component met. An empty list matches nothing, so the walk
  // then only logs the tree.
  for (int d : *w.dittos)
    if (d == id) return id;
  return 0;
}

void act(walk_ctx& w, int ditto, tag_t occ) {
  switch (w.kind) {
    case walk_kind::reset:
      // The occurrence tag replaces the slot's second_id, so when several occurrences stand for
      // the same ditto, the one visited last remains. An id without a slot is passed over.
      if (gco_slot_at(w.block, ditto)) w.block->slots[ditto].second_id = static_cast<int>(occ);
      break;
    case walk_kind::colour: {
      // Specific colour on for this one component; the builder is not committed, only ended.
      NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
      auto* component = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(occ));
      NXOpen::Assemblies::AssembliesGeneralPropertiesBuilder* builder =
          display->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder({component});
      try {
        // The builder has to be destroyed on both the normal and the throwing path. The rethrown
        // exception is caught in run_walk, which ends the whole walk, not just this component.
        builder->SetSpecificColor(true);
      } catch (...) {
        builder->Destroy();
        throw;
      }
      builder->Destroy();
      // The colour itself is applied here, after the builder is gone; the builder only switched
      // the specific colour on.
      colour_ditto_occurrence(w.block, ditto, occ);
      break;
    }
    case walk_kind::blank:
      hide_assembly_occ(occ);
      break;
  }
}

// Depth first, parent before children: a listed component is acted on before anything below it is
// looked at. The indent affects only the log, growing by 4 per level.
void walk_below(walk_ctx& w, Component* c, int indent) {
  for (Component* child : c->GetChildren()) {
    const std::string name = child->DisplayName().Text();
    const tag_t occ = child->Tag();
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(occ, &type, &subtype);
    progress_debug("     : %*sChild '%s' Tag %d Instance (%d) Type (%d %d)\n", indent, "",
                   name.c_str(), static_cast<int>(occ),
                   static_cast<int>(UF_ASSEM_ask_inst_of_part_occ(occ)), type, subtype);
    const int ditto = listed_ditto(w, occ, type, subtype);
    if (ditto > 0) act(w, ditto, occ);
    // Skips the whole subtree of a blanked component. Without this, listed dittos nested inside it
    // would be blanked separately as well.
    if (ditto > 0 && w.kind == walk_kind::blank) continue;
    walk_below(w, child, indent + 4);
  }
}

// Shared body of the three walks. The result is 0 on each path, including after an exception, so a
// caller learns of a fault only from the printed text. The part tag is used for messages alone and
// does not choose the tree.
int run_walk(walk_kind kind, const char* name, tag_t part, gco_block* block,
             const std::vector<int>& dittos) {
  char line[128];
  std::snprintf(line, sizeof line, "DEBG : Begin %s%s\n", name,
                kind == walk_kind::blank ? "(int)" : "");
  trace(line);
  const std::string end = std::string("DEBG : End ") + name + " [0]\n";
  walk_ctx w{kind, block, &dittos};
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    // With no displayed part, or a displayed part without a root component, root is null and the
    // walk ends quietly with 0.
    Component* root = display ? display->ComponentAssembly()->RootComponent() : nullptr;
    if (!root) {
      if (kind != walk_kind::blank) trace(end.c_str());
      return 0;
    }
    const std::vector<Component*> children = root->GetChildren();
    progress_debug("\n>>>>>>>>>>>>>\n");
    progress_debug(kind == walk_kind::reset
                       ? "INFO : Processing Assembly from Node '%s' (%d child components) \n"
                       : "INFO : Processing Assembly from Node '%s (%d child components) \n",
                   root->DisplayName().GetText(), static_cast<int>(children.size()));
    // The first level is handled here rather than in walk_below because its hits are announced
    // through progress_info with a text for the kind of walk; deeper levels log debug lines only.
    for (Component* child : children) {
      const std::string cname = child->DisplayName().Text();
      const tag_t occ = child->Tag();
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(occ, &type, &subtype);
      progress_debug("INFO : Child '%s' Tag %d Type (%d %d)\n", cname.c_str(),
                     static_cast<int>(occ), type, subtype);
      const int ditto = listed_ditto(w, occ, type, subtype);
      if (ditto > 0) {
        act(w, ditto, occ);
        if (kind == walk_kind::reset)
          progress_info("INFO :  [Child '%s' Tag %d Type (%d %d) tg_id reset for gco id %d]\n",
                        cname.c_str(), static_cast<int>(occ), type, subtype, ditto);
        else if (kind == walk_kind::colour)
          progress_info("INFO :  [Child '%s' Tag %d Type (%d %d) has been coloured in the "
                        "assembly]\n", cname.c_str(), static_cast<int>(occ), type, subtype);
        else
          progress_info("INFO :  [Child '%s' Tag %d Type (%d %d) has been BLANKED in the "
                        "assembly]\n", cname.c_str(), static_cast<int>(occ), type, subtype);
      }
      // Same rule as in walk_below: nothing under a blanked component is visited.
      if (ditto > 0 && kind == walk_kind::blank) continue;
      walk_below(w, child, 4);
    }
    progress_debug(">>>>>>>>>>>>>\n\n");
    if (kind != walk_kind::blank) trace(end.c_str());
  } catch (const NXOpen::NXException& e) {
    // An exception abandons the rest of the tree, while components already treated keep their
    // change. The flush makes the message appear at once even when standard output is buffered.
    std::printf("ERROR : Exception thrown in '%s' - Message : %s Code : %d\n", name, e.Message(),
                e.ErrorCode());
    std::fflush(stdout);
  } catch (...) {
    if (kind == walk_kind::reset)
      std::printf("ERROR : Unknown Exception thrown for part Tag %d\n", static_cast<int>(part));
    else if (kind == walk_kind::colour)
      std::printf("ERROR : Unknown Exception thrown in 'cycle_and_colour_assembly_occs\n");
    else
      std::printf("ERROR : Unknown Exception thrown for occ Tag %d\n", static_cast<int>(part));
    std::fflush(stdout);
  }
  return 0;
}

// Recursive helper of list_component_data. The status is passed down and handed back, and each
// copy overwrites it: if one child gives 5 and the next gives 0, the result is 0.
int list_below(tag_t occ, int status) {
  char part_name[NXK_PART_NAME_BUFSIZE] = "", refset[NXK_TEXT_BUFSIZE] = "",
       inst_name[NXK_TEXT_BUFSIZE] = "";
  double origin[3], matrix[9], transform[4][4];
  tag_t* kids = nullptr;
  // The child array is allocated by NX and stays in use throughout the loop, including during the
  // recursion, so it is freed only after it.
  const int n = UF_ASSEM_ask_part_occ_children(occ, &kids);
  for (int i = 0; i < n; ++i) {
    const tag_t c = kids[i];
    if (UF_ASSEM_ask_component_data(c, part_name, refset, inst_name, origin, matrix,
                                    transform) == 0) {
      const tag_t inst = UF_ASSEM_ask_inst_of_part_occ(c);
      progress_debug("DEBUG: UF_ASSEM_ask_component_data for comp %d :\n", static_cast<int>(c));
      progress_debug("     :   refset_name = %s\n", refset);
      progress_debug("     :   part_name = %s, instance = %d, instance_name = %s\n", part_name,
                     static_cast<int>(c), inst_name);
      progress_debug("UF_ASSEM_ask_inst_of_part_occ gives inst = %d\n", static_cast<int>(inst));
      // The parent's attributes are copied before its children are visited. When the component
      // data cannot be read the copy is skipped, but the children are still visited.
      status = copy_instance_attrs_to_occ(inst, c);
    }
    tag_t* grand = nullptr;
    // Only the count matters here, so the array is freed at once; the recursive call asks for the
    // children again.
    const int g = UF_ASSEM_ask_part_occ_children(c, &grand);
    UF_free(grand);
    if (g <= 0)
      progress_debug("INFO : leaf node '%s', tag %d\n", part_name, static_cast<int>(c));
    else
      status = list_below(c, status);
  }
  UF_free(kids);
  return status;
}

}  // namespace

int reset_assembly_occ_tg_ids(tag_t part, gco_block* block, const std::vector<int>& dittos) {
  return run_walk(walk_kind::reset, "reset_assembly_occ_tg_ids", part, block, dittos);
}

int cycle_and_colour_assembly_occs(tag_t display_part, gco_block* block,
                                   const std::vector<int>& dittos) {
  return run_walk(walk_kind::colour, "cycle_and_colour_assembly_occs", display_part, block,
                  dittos);
}

int cycle_and_blank_assembly_occs(tag_t display_part, gco_block* block,
                                  const std::vector<int>& dittos) {
  return run_walk(walk_kind::blank, "cycle_and_blank_assembly_occs", display_part, block, dittos);
}

// Values 0, 1, 1 give layer 1 status 4, layer 2 status 1 and layer 3 status 2; the layers after
// them get 4.
void layer_statuses_from_list(const std::vector<int>& states, int statuses[NXK_MAX_LAYER + 1]) {
  // The array is indexed by layer number, which is why it has one element more than there are
  // layers and element 0 belongs to no layer.
  statuses[0] = 0;
  bool first = true;
  for (int layer = 1; layer <= NXK_MAX_LAYER; ++layer) {
    // A list that is too short counts as 0 for the remaining layers, and values beyond
    // NXK_MAX_LAYER are ignored.
    const int v = layer - 1 < static_cast<int>(states.size()) ? states[layer - 1] : 0;
    if (v == 1) {
      statuses[layer] = first ? 1 : 2;
      first = false;
    } else {
      statuses[layer] = 4;
    }
  }
}

int set_layer_status_from_list(const std::vector<int>& states) {
  int statuses[NXK_MAX_LAYER + 1];
  layer_statuses_from_list(states, statuses);
  return report_uf_error("set_layer_status_from_list", UF_LAYER_set_many_layers_status(statuses));
}

// Works in three stages: find the model reference set, create it if there is none, then collect
// the bodies that are not yet members and add them in one call.
int check_solid_ref_sets(tag_t part) {
  progress_debug("\n<INFO> - Checking solid ref set info for part tag %d\n", static_cast<int>(part));
  char* value = nullptr;
  const int ds = UF_get_customer_default("Assemblies_ModelReferenceSet", 0, &value);
  // Failing to read the default ends the check here, before the part's own reference sets are
  // looked at, so a part that already has a model set is left untouched too.
  if (ds != 0) {
    UF_free(value);
    progress_error("ERROR - rc %d from UF_get_customer_default (Model Reference Set) \n", ds);
    if (ds == 1)
      progress_error("ERROR : No customer Model reference set has been supplied\n");
    else
      report_uf_error("UF_get_customer_default", ds);
    return ds;
  }
  // The text is copied before NX's buffer is freed, and a null value becomes an empty name, which
  // matters only if a set has to be created.
  std::string ref_name = value ? value : "";
  UF_free(value);
  if (!ref_name.empty()) progress_debug("<DEBUG> - Default model ref set is '%s'\n", ref_name.c_str());
  tag_t model = 0, set = 0;
  // The cycle starts from 0 and each call continues from the previous tag, until a tag of 0 or an
  // error ends it.
  while (UF_OBJ_cycle_objs_in_part(part, UF_reference_set_type, &set) == 0 && set != 0) {
    int type = 0, subtype = 0;
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_type_and_subtype(set, &type, &subtype);
    UF_OBJ_ask_name(set, name);
    progress_debug("ref tag %d is type %d, subtype %d, name '%s'\n", static_cast<int>(set), type,
                   subtype, name);
    // The first set with the design model subtype is taken. The loop still runs to its end, so the
    // remaining sets are logged as well.
    if (subtype != UF_reference_design_model_subtype || model != 0) continue;
    model = set;
    // The found set's own name replaces the default, because membership is tested by name further
    // down.
    ref_name = name;
    if (ug_write_state.diagnostics) {
      double o[3], m[9];
      int n = 0;
      tag_t* members = nullptr;
      if (UF_ASSEM_ask_ref_set_data(set, name, o, m, &n, &members) == 0) {
        progress_info("Model refset tag = %d, UF_reference_design_model_subtype : %s\n",
                      static_cast<int>(set), name);
        progress_info("origin = %f %f %f\n", o[0], o[1], o[2]);
        progress_info("matrix = %f %f %f\n", m[0], m[1], m[2]);
        progress_info("         %f %f %f\n", m[3], m[4], m[5]);
        progress_info("         %f %f %f\n", m[6], m[7], m[8]);
        progress_info("Num ref set members = %d\n", n);
        // Ten tags are printed to a line: 23 members give lines of 10, 10 and 3.
        for (int i = 0; i < n; ++i)
          progress_info("%d%c", static_cast<int>(members[i]),
                        (i + 1) % 10 == 0 || i + 1 == n ? '\n' : ' ');
        UF_free(members);
      }
    }
  }
  // The stand-in's reference sets are all of subtype 0: one named as the default serves as
  // the model reference set, so that it is not made twice.
  set = 0;
  while (model == 0 && !ref_name.empty() &&
         UF_OBJ_cycle_objs_in_part(part, UF_reference_set_type, &set) == 0 && set != 0) {
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(set, name);
    if (ref_name == name) model = set;
  }
  // Recorded before a set is created, since creation fills model too. The membership test below
  // depends on telling the two cases apart.
  const bool existed = model != 0;
  if (!existed) {
    if (ref_name.empty()) {
      progress_error("No Model Reference sets exist, and no default name specified\n");
      progress_error("==> No reference set body processing done\n");
      return 1;
    }
    progress_debug("No model ref sets found, creating default named '%s'\n", ref_name.c_str());
    progress_debug(" length = %d\n", static_cast<int>(ref_name.size()));
    const double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The set is created empty, with its origin at zero and an identity matrix; its members follow
    // at the end.
    const int cs = UF_ASSEM_create_ref_set(ref_name.c_str(), origin, matrix, nullptr, 0, &model);
    if (cs != 0) return report_uf_error("UF_ASSEM_create_ref_set", cs);
  }
  progress_debug("<DEBUG> - cycling solid/sheet bodies in part tag %d\n", static_cast<int>(part));
  std::vector<tag_t> bodies;
  tag_t body = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &body) == 0 && body != 0) {
    int type = 0, subtype = 0, body_type = 0;
    UF_OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (subtype != UF_solid_body_subtype || UF_MODL_ask_body_type(body, &body_type) != 0 ||
        (body_type != 5601 && body_type != 5602))
      continue;
    if (ug_write_state.diagnostics)
      progress_info("<INFO> - body tag %d is type %d\n", static_cast<int>(body), body_type);
    // A body that is an occurrence belongs to a component's part, so it is left out of this part's
    // set.
    if (UF_ASSEM_is_occurrence(body)) {
      if (ug_write_state.diagnostics)
        progress_info("<DEBUG> - solid tag %d is an occurence - skipping\n", static_cast<int>(body));
      continue;
    }
    // A set just created has no members, so the membership question is asked only of one that
    // existed. Skipping members keeps a repeated run from adding a body twice.
    if (existed) {
      const bool member = body_in_ref_set(body, ref_name.c_str());
      progress_debug("<DEBUG> - body tag %d, is_member = %d\n", static_cast<int>(body), member ? 1 : 0);
      if (member) continue;
    }
    // Grows the list by at least 20 places at a time, so most additions need no reallocation.
    if (bodies.size() == bodies.capacity()) bodies.reserve(bodies.size() + 20);
    progress_debug("<DEBUG> - Adding body tag %d to list at pos %d\n", static_cast<int>(body),
                   static_cast<int>(bodies.size()));
    bodies.push_back(body);
  }
  // Nothing to add counts as success, also when the set was created just above and therefore stays
  // empty.
  if (bodies.empty()) return 0;
  progress_debug("<DEBUG> - Adding %d bodies to def model refset '%s'\n",
                 static_cast<int>(bodies.size()), ref_name.c_str());
  return report_uf_error("UF_ASSEM_add_ref_set_members",
                         UF_ASSEM_add_ref_set_members(model, static_cast<int>(bodies.size()),
                                                      bodies.data()));
}

int list_component_data(tag_t part) {
  // A part without components has no root occurrence, and there is then nothing to copy.
  const tag_t root = UF_ASSEM_ask_root_part_occ(part);
  if (root == 0) return 0;
  return list_below(root, 0);
}
