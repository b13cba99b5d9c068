/*
 * Prepares and inspects the model views of the NX part being read, and puts the user's work view
 * back afterwards. Views are handled by tag and name together: the tag decides whether a view is
 * already current, the name is what NX is given to switch to it. The keeper object records both
 * when it is built, and on leaving scope tries the direct switch first and the layout replacement
 * second. Failures are logged rather than thrown on to the caller.
 */
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_3d_view_tests.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

int ug_view_fitting_option = -1;
int ug_section_view_count = 0;

namespace {

constexpr int kViewType = 60;

bool trace_on() { return ug_read_state.trace != 0; }

}  // namespace

int set_display_part_opt() {
  try {
    NXOpen::Session::GetSession()->Parts()->SetAllowMultipleDisplayedParts(false);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'set_display_part_opt' : Message : " << e.Message()
              << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for set_display_part_opt " << std::endl;
  }
  return 0;
}

int ask_work_view_name_ug(std::string* name, int* tag) {
  UF_PART_ask_display_part();
  char view_name[NXK_TEXT_BUFSIZE] = "";
  uc6448(view_name);
  tag_t view = 0;
  // The tag is looked up from the name just fetched, so the name and tag handed back belong to the
  // same view.
  const int st = report_uf_error("UF_VIEW_ask_tag_of_view_name",
                                 UF_VIEW_ask_tag_of_view_name(view_name, &view));
  if (view != 0) {
    *tag = view;
    *name = view_name;
  }
  return st;
}

int set_modeling_application() {
  if (trace_on()) progress_debug("DEBG : Begin set_modeling_application\n");
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    session->Parts()->Work();
    session->Parts()->Display();
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Enter Modeling");
    if (trace_on()) progress_debug("DEBG : End set_modeling_application [0]\n");
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'set_modeling_application'  Message : "
              << e.Message() << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown setting Modeling Application " << std::endl;
  }
  return 0;
}

// Replaces the current work view's place in the layout with the wanted view. The tag serves the
// test for "already current" and the name serves the search, so the caller must pass a tag and
// name of the same view.
int make_displayed_view(tag_t view, const char* name) {
  if (trace_on()) progress_info("DEBG : Begin make_displayed_view\n");
  try {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Display();
    // No display part: nothing to show the view in.
    if (!part) throw NXOpen::NXException(NXK_ERR_NO_PART);
    NXOpen::ModelingView* work = part->ModelingViews()->WorkView();
    const std::string work_name = work->Name().Text();
    tag_t work_tag = 0;
    report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work_tag));
    progress_debug("INFO : Current work view (Tag %d) is '%s'\n", view, work_name.c_str());
    // When the view is current already, the layout is left untouched and the result is still 0.
    if (view != work->Tag()) {
      NXOpen::Layout* layout = part->Layouts()->Current();
      const std::string layout_name = layout->Name().Text();
      progress_debug("INFO : Current View Layout '%s'\n", layout_name.c_str());
      const std::vector<NXOpen::View*> views = layout->GetViews();
      progress_debug("INFO : No of views in Layout '%s' = %d\n", layout_name.c_str(),
                     static_cast<int>(views.size()));
      for (size_t i = 0; i < views.size(); ++i)
        progress_debug("INFO : View %d, Tag %d, Name '%s'\n", static_cast<int>(i), views[i]->Tag(),
                       views[i]->Name().GetText());
      NXOpen::ModelingView* wanted = part->ModelingViews()->FindObject(name ? name : "");
      // The view being replaced must be the present work view, since its place in the layout is
      // the one the wanted view takes over.
      layout->ReplaceView(work, wanted, false);
      NXOpen::ModelingView* now = part->ModelingViews()->WorkView();
      progress_debug("INFO : New work view (Tag %d) is '%s'\n", now->Tag(), now->Name().GetText());
    }
    if (trace_on()) progress_info("DEBG : End make_displayed_view [0]\n");
    return 0;
  } catch (const NXOpen::NXException& e) {
    if (ug_read_state.debug)
      std::cout << "ERROR : Exception thrown in 'make_displayed_view' for tag " << view
                << " Message : " << e.Message() << " Code : " << e.ErrorCode() << std::endl;
    progress_debug("ERROR : Activiating view tag %d\n", view);
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for (make displayed) View Tag " << view
              << std::endl;
  }
  if (trace_on()) progress_info("DEBG : End make_displayed_view [-1]\n");
  return -1;
}

int get_view_fitting_option(int* value) {
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    const int v = session->OptionsManager()->GetIntValue("UG_viewFittingOption");
    progress_info("INFO : Customer Default View Scale = %d ", v);
    // This completes the line begun by the call above, which has no line end. Values other than 0
    // and 1 are all shown as 'Saved'.
    progress_blank("%s", v == 0 ? " 'Fit'\n" : v == 1 ? " 'Current'\n" : " 'Saved'\n");
    *value = v;
    // The second enquiry, through the C interface, feeds the log alone; the value handed back is
    // the one from the options manager.
    char* text = nullptr;
    // A default the site never set is no error.
    const int ds = UF_get_customer_default("UG_viewFittingOption", 0, &text);
    if (ds != NXK_DEFAULT_UNSET) report_uf_error("UF_get_customer_default", ds);
    if (ds == 0 && text)
      progress_info("INFO : Default view fitting option = %s\n", text);
    UF_free(text);
    // Takes back the mark set at the start, so that asking leaves no extra step in the user's undo
    // list.
    session->UndoLastNVisibleMarks(1);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_view_fitting_option' " << " Message : "
              << e.Message() << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View  " << std::endl;
  }
  return 0;
}

int count_section_views(const char* path, int* count) {
  *count = 0;
  progress_debug("2 - pellow = %d\n", nx_read_options.internal);
  tag_t part = 0;
  if (nx_read_options.internal) {
    part = UF_PART_ask_display_part();
    if (part == 0) progress_info("ERROR: NULL part tag from UF_PART_ask_display_part in internal mode\n");
  } else {
    part = UF_PART_ask_part_tag(path ? path : "");
    if (part == 0)
      progress_info("ERROR: NULL part tag from UF_PART_ask_part_tag for part '%s'\n", path ? path : "");
  }
  // A missing part has been logged by now and leaves the count at 0, which the caller cannot tell
  // from a part without section views.
  if (part == 0) return 0;
  progress_debug("INFO : Cycling 3D views\n");
  tag_t view = 0;
  const char* routine = "UF_OBJ_cycle_objs_in_part (view type)";
  // The cycle starts from tag 0 and NX continues from the tag of the previous round, so the loop
  // body must not change `view`. A failed call or a returned tag of 0 ends it.
  while (report_uf_error(routine, UF_OBJ_cycle_objs_in_part(part, kViewType, &view)) == 0 &&
         view != 0) {
    routine = "UF_OBJ_cycle_objs_in_part (visible )";
    char name[NXK_TEXT_BUFSIZE] = "";
    report_uf_error("UF_OBJ_ask_name (for view)", UF_OBJ_ask_name(view, name));
    int type = -1, subtype = -1;
    // The cheap tests come first: a view whose type cannot be had, whose type is not 0 or which
    // has no name is dropped before the standard-view and section-view tests are run.
    if (UF_VIEW_ask_type(view, &type, &subtype) != 0 || type != 0 || name[0] == '\0') continue;
    if (is_a_std_view(view, name, 0) == 1) continue;
    if (is_a_section_view(view) == 1) ++*count;
  }
  return 0;
}

// Tag and name are stored together or not at all: if either enquiry fails, `view_` stays 0 and the
// destructor does nothing. The `reader` pointer is kept without copying its text, so the text must
// outlive this object; a string literal does.
ug_work_view_keep::ug_work_view_keep(const char* reader) : reader_(reader ? reader : "") {
  char name[NXK_TEXT_BUFSIZE] = "";
  tag_t view = 0;
  if (UF_VIEW_ask_work_view(&view) != 0 || view == 0 || uc6448(name) != 0 || name[0] == '\0') return;
  view_ = view;
  name_ = name;
}

ug_work_view_keep::~ug_work_view_keep() {
  if (view_ == 0) return;
  // An exception leaving a destructor would end the program, so whatever is thrown during the
  // restore stops here.
  try {
    tag_t now = 0;
    // If the work view cannot be asked, or is the recorded one, no switch is tried and the display
    // is not disturbed.
    if (UF_VIEW_ask_work_view(&now) != 0 || now == view_) return;
    int s = uc6449(name_.c_str());
    if (s != 0) {
      // The view may have left the layout: bring it back into the work view's place.
      make_displayed_view(view_, name_.c_str());
      // Success is judged by asking NX which view is current, not by the result of the
      // replacement. If uc6449 failed but the layout now shows the recorded tag, s becomes 0 and
      // no error is logged; otherwise uc6449 gets a second try.
      s = UF_VIEW_ask_work_view(&now) == 0 && now == view_ ? 0 : uc6449(name_.c_str());
    }
    if (s != 0)
      progress_error("ERROR: %d from uc6449 (giving back work view '%s' after '%s')\n", s, name_.c_str(), reader_);
  } catch (...) {
    // Leaving already: the log line is all that can be done.
  }
}
