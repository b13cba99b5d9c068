/*
 * Sends an NX curve to the reader that fits its type and tells the caller which GCO type was
 * chosen. *gco_type is set before the reader runs, so it stands even if the reader fails, while an
 * unsupported curve type leaves it untouched.
 */
#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"

#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "framework/run_log.h"

int read_nx_curve(tag_t tag, gco_slot* slot, int* gco_type) {
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
  if (!slot || !gco_type) return -1;
  switch (type) {
    case UF_line_type:
      *gco_type = GCO_STRING;
      return RD_line_UG(tag, slot);
    case UF_circle_type:
      *gco_type = GCO_CONIC;
      return RD_arc_UG(tag, slot);
    case UF_conic_type:
      *gco_type = GCO_CONIC;
      return RD_conic_UG(tag, slot);
    case UF_spline_type:
      *gco_type = GCO_PCURVE;
      return RD_spline_UG(tag, slot);
    default:
      progress_error("Error - unsupported curve type %d\n", type);
      return -1;
  }
}
