// Triangle pattern of a linked note.
#include "dbio/src/UG/drafting/triangle_pattern_ug.h"

#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

int add_triangle_pattern_ug(const char* folder, const double origin[3], int layer, tag_t group,
                            const char* link_text) {
  // Placement: the WCS orientation, the origin and the scale 1.
  double params[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, origin[0], origin[1], origin[2], 1.0};
  tag_t wcs = 0, matrix = 0;
  int s = UF_CSYS_ask_wcs(&wcs);
  if (s == 0) s = UF_CSYS_ask_matrix_of_object(wcs, &matrix);
  if (s == 0) s = UF_CSYS_ask_matrix_values(matrix, params);
  if (s != 0) return report_uf_error("asking WCS for triangle pattern", s);
  const std::string file = std::string(folder ? folder : "") + "dreieck";
  if (ug_diagnostics_on()) progress_info("<INFO> - Triangle Pattern = '%s'\n", file.c_str());
  tag_t pattern = 0;
  s = uc5823(file.c_str(), "", 1, params, &pattern);
  if (s != 0) return report_uf_error("uc5823 retrieving triangle pattern", s);
  int status = 0;
  UF_LAYER_ask_status(layer, &status);
  if (status != 2) UF_LAYER_set_status(layer, 2);
  UF_OBJ_set_layer(pattern, layer);
  UF_OBJ_set_name(pattern, "MANU_TEXT");
  std::string text = link_text ? link_text : "";
  nx_attr_value value;
  value.type = UF_ATTR_string;
  value.string = text.data();
  UF_ATTR_assign(pattern, "TEXTLINK", value);
  if (group != 0) UF_GROUP_add_member_to_group(pattern, group);
  return 0;
}
