/*
 * Fills a temporary record with the caller's values and lets the shared psol_sub_create build the
 * real one from descriptor 1.
 */
#include "gco/records/prot.h"

#include "gco/block.h"
#include "gco/records/psol_fields.h"
#include "gco/records/record_helpers.h"

gco::prot* create_prot(int mode) {
  return static_cast<gco::prot*>(psol_sub_create(*psol_sub_desc_of(1), mode, nullptr, nullptr));
}

gco::prot* create_prot(int mode, const gco::feature_info* feature, const double* base_point,
                       const double* top_point, double radius1, const char* radius1_exp,
                       double radius2, const char* radius2_exp, double height,
                       const char* height_exp) {
  // Only mode 2600 needs the points, so other modes may pass null and the loop below then leaves
  // the default points in place.
  if (gco_mode16(mode) == 2600 && (!base_point || !top_point)) {
    print_gco_error(GCO_ERR_NULL, "create_prot");
    return nullptr;
  }
  gco::prot t;
  for (int i = 0; i < 3 && base_point && top_point; ++i) {
    t.base_point[i] = base_point[i];
    t.top_point[i] = top_point[i];
  }
  t.radius1 = radius1;
  // The temporary only borrows the texts; the cast is there because the field is a plain char*.
  t.radius1_exp = const_cast<char*>(radius1_exp);
  t.radius2 = radius2;
  t.radius2_exp = const_cast<char*>(radius2_exp);
  t.height = height;
  t.height_exp = const_cast<char*>(height_exp);
  return static_cast<gco::prot*>(psol_sub_create(*psol_sub_desc_of(1), mode, feature, &t));
}
