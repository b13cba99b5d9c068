/*
 * Tells whether a part occurrence shows a Layer line in its details listing, and steps through a
 * part's objects by name and type. The layer lookup also asks NX for several other layer values,
 * but these go to the log and do not affect the answer. The two functions share no state.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_component_layer.h"

#include <iostream>
#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

int get_component_layer(tag_t part_occ, int* layer) {
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* display = session->Parts()->Display();
    auto* component =
        dynamic_cast<NXOpen::Assemblies::Component*>(NXOpen::NXObjectManager::Get(part_occ));
    // Without a display part, or when the tag is not a component, only this logging is skipped;
    // the listing is still asked.
    if (display && component) {
      // Both values serve the log only: the listing decides.
      struct builder_guard {
        NXOpen::Assemblies::AssembliesGeneralPropertiesBuilder* b;
        ~builder_guard() { b->Destroy(); }  // on every exit, exceptions too
      } props{display->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder({component})};
      const int option = component->GetLayerOption();
      const int props_layer = props.b->Layer();
      progress_info("INFO :  part occ tag (%d) LayerOption = %d, PropsLayer = %d\n",
                    static_cast<int>(part_occ), option, props_layer);
    }
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(part_occ, &type, &subtype);
    progress_debug("tag (%d) is type, subtype %d, %d\n", static_cast<int>(part_occ), type,
                   subtype);
    nx_obj_disp_props props;
    if (report_uf_error("UF_OBJ_ask_display_properties occ tag",
                        UF_OBJ_ask_display_properties(part_occ, &props)) == 0)
      progress_info("The layer of the part occ tag (%d) is %d\n", static_cast<int>(part_occ),
                    props.layer);
    UF_ASSEM_ask_prototype_of_occ(part_occ);
    std::string value;
    // The layer number in the listing is only logged; that the line exists is what sets the
    // marker. An exception before this point leaves *layer as the caller set it, so it needs a
    // starting value.
    if (ask_object_detail_ug(part_occ, "Layer", &value) == 1) {
      progress_debug("The layer of the part occ is %s\n", value.c_str());
      *layer = UG_ORIGINAL_LAYER;
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_component_layer' for tag " << part_occ
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for PMI Tag " << part_occ << std::endl;
  }
  return 0;
}

// The cycle call reads the starting tag from object and writes the next one back. To visit all
// matches, pass each result in again as after until 0 comes back. A null name gives 0 without
// asking NX.
tag_t find_object_by_name_and_type(tag_t part, const char* name, int type, tag_t after) {
  tag_t object = after;
  if (!name || UF_OBJ_cycle_by_name_and_type(part, name, type, 1, &object) != 0) return 0;
  return object;
}
