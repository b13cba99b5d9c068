#pragma once
// Helpers shared by the view, drawing, part-file and C++ view code. Internal.

#include <set>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"

// The part's view state with its standard views and layout made (the part's modified flag
// kept) and a live work view; enumerations prune it first (nxk_prune_views).
nxk_view_state& nxk_views(nxk_part* p);
// Drops the records of views, drawings and objects deleted since; the work view 0 when no
// modelling view is left.
void nxk_prune_views(nxk_part* p);
// Adds a whole-object erase edit of `object` in `view` unless it has one.
void nxk_erase_in_view(nxk_part* p, int object, int view);
// Whether view `pid` has its data, is alive, and its drawing and source views too.
bool nxk_view_live(const nxk_part& p, int pid);
// Whether `name` can name a view (1-132 letters, digits, blanks, "-_.,#/'~[]{}()@").
bool nxk_view_name_ok(const std::string& name);
// The work view as displayed: the current drawing's sheet view in the drawing display state,
// else the modelling work view.
int nxk_displayed_work_view(nxk_part* p);
// An object made while a drawing is displayed belongs to that drawing's sheet: makes object
// `pid` dependent on the displayed sheet view, when one is.
void nxk_place_on_displayed_sheet(nxk_part* p, int pid);
// The alive view object named `name` of the part, or null.
nxk_object* nxk_view_named(nxk_part* p, const std::string& name);
// The view data of an alive view object, or null.
nxk_view* nxk_view_of(nxk_part* p, const nxk_object* o);
// A view object of `kind` named `name` with data `v`.
nxk_object* nxk_add_view(nxk_part* p, const std::string& name, int kind, const nxk_view& v);
// Opens a legacy call on a view name ("" the work view): 0 with the view, 1 when there is
// none, 2 for a bad name, 990007 without a work part.
int nxk_legacy_view(const char* name, nxk_part** p, nxk_object** view, nxk_view** data);
// Opens a call on a view tag: 0 with the view, 990001/990010/990002.
int nxk_view_call(tag_t view, nxk_part** p, nxk_object** o, nxk_view** data);
// The objects shown in a view, rising pid.
std::vector<nxk_object*> nxk_visible_in_view(nxk_part* p, int view_pid);
// Makes `view` the work view and shows it in the current layout in place of the old one.
void nxk_set_work_view(nxk_part* p, int view_pid);
// The layout of that name, or null.
nxk_layout* nxk_layout_named(nxk_part* p, const std::string& name);
// Fits a view on what it shows.
void nxk_fit_view(nxk_part* p, int view_pid);
// Prunes the view state (nxk_prune_views) before a part's lines are written.
void nxk_views_before_write(const nxk_part& p);
// The view-state lines of a part file (prt_format.md) appended to *out; edits and
// dependencies of objects not `written` are left out.
void nxk_write_views(const nxk_part& p, const std::set<int>& written, std::string* out);
// Reads one view-state line into *vs (record words into *fields): "" or what is wrong.
std::string nxk_read_view_line(const std::string& line, nxk_view_state* vs,
                               std::vector<std::string>* fields);
// Checks the view state read (p.views) against the part's objects and gives drawings their
// size codes: "" or what is wrong.
std::string nxk_finish_views(nxk_part& p);
