#pragma once
// Set-up of the model view for the PMI and 3D-view reads: one displayed part, the work view,
// the modelling application, changing the work view, the view-fitting default and the
// count of section views. NX Open exceptions are written to standard output; none of these
// stops the read.

#include <string>

#include "platform/nxopen/uf_types.h"

// UG_viewFittingOption: 0 Fit, 1 Current, 2 Saved; -1 until asked.
extern int ug_view_fitting_option;
// Section views of the part (count_section_views).
extern int ug_section_view_count;

// Tells the session's parts not to allow several displayed parts. 0.
int set_display_part_opt();

// [out] name and tag of the display part's work view (both untouched when NX gives no tag).
// Returns the status of the view look-up.
int ask_work_view_name_ug(std::string* name, int* tag);

// Sets the undo mark "Enter Modeling" on the session. 0.
int set_modeling_application();

// Makes modelling view `name` (tag `view`) the work view of the current layout unless it is
// the work view already. 0, or -1 (an NX Open exception, or no display part).
int make_displayed_view(tag_t view, const char* name);

// [out] value: the customer default UG_viewFittingOption (untouched when NX cannot give it),
// asked under an undo mark that is undone again. 0.
int get_view_fitting_option(int* value);

// [out] count: the named, non-standard model views of the part that are section views (the
// display part in-session, else the loaded part of `path`). 0.
int count_section_views(const char* path, int* count);

// Keeps the work view of the display part over a read that changes it: at destruction, when
// the work view is no longer the one found at construction, makes that one the work view
// again (uc6449, else through the layout), so the part ends as it was. A failed restore is
// logged as an error naming `reader`; never throws.
class ug_work_view_keep {
 public:
  explicit ug_work_view_keep(const char* reader);
  ~ug_work_view_keep();
  ug_work_view_keep(const ug_work_view_keep&) = delete;
  ug_work_view_keep& operator=(const ug_work_view_keep&) = delete;

 private:
  tag_t view_ = 0;  // 0: none found, nothing to give back
  std::string name_;
  const char* reader_;
};
