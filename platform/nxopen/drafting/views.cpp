// Views of a part: the standard views, names, the work view, layouts, visibility and the
// VIEW routines.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/sxlines.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"
#include "platform/parasolid/ki.h"

namespace {

// Standard views: name and the direction the viewer looks from (the view's Z); X lies in
// the model's XY plane but for Top and Bottom.
struct std_view {
  const char* name;
  // The X and Y directions of the view in model coordinates. Z isn't stored, since it follows from
  // these two when nxk_orthonormal_rows builds the matrix.
  double x[3];
  double y[3];
};
// Components of the isometric axes, about 0.707 and 0.408. X = (0.707, 0.707, 0) and Y = (-0.408,
// 0.408, 0.816) are unit vectors at right angles, and their cross product gives Z = (0.577,
// -0.577, 0.577).
const double k_r2 = std::sqrt(0.5), k_r6 = std::sqrt(1.0 / 6.0);
// nxk_views() adds the views in this order, so the order also decides the order in which they get
// their objects. The zero axes are placeholders that trimetric() recognises by name; they must not
// reach nxk_orthonormal_rows.
const std_view k_std[] = {
    {"Top", {1, 0, 0}, {0, 1, 0}},
    {"Front", {1, 0, 0}, {0, 0, 1}},
    {"Right", {0, 1, 0}, {0, 0, 1}},
    {"Back", {-1, 0, 0}, {0, 0, 1}},
    {"Bottom", {1, 0, 0}, {0, -1, 0}},
    {"Left", {0, -1, 0}, {0, 0, 1}},
    {"Isometric", {k_r2, k_r2, 0}, {-k_r6, k_r6, 2 * k_r6}},
    {"Trimetric", {0, 0, 0}, {0, 0, 0}},  // made from k_trimetric_eye
    // NX's other standard model views: the isometric and trimetric ones again.
    {"TFR-ISO", {k_r2, k_r2, 0}, {-k_r6, k_r6, 2 * k_r6}},
    {"TFR-TRI", {0, 0, 0}, {0, 0, 0}},
};

// Both names must be listed here, because the table has no usable axes for them.
bool trimetric(const char* name) {
  return std::strcmp(name, "Trimetric") == 0 || std::strcmp(name, "TFR-TRI") == 0;
}
// The trimetric view is seen from this direction: X = model Z x eye, Y = eye x X (ours).
const double k_trimetric_eye[3] = {1, -1.6, 1.2};

// Types that can't be erased in a view, made dependent on one or given an edit there.
// displayable() refuses them and listed() builds on that.
const int k_non_displayable[] = {UF_layer_category_type, UF_group_type, UF_matrix_type,
                                 UF_camera_type, UF_view_type, UF_drawing_type,
                                 UF_reference_set_type, UF_feature_type, UF_expression_type,
                                 UF_instance_type, UF_sketch_constraint_type};

// Objects a view can erase or hold as dependent: faces and edges too.
bool displayable(const nxk_object& o) {
  for (int t : k_non_displayable)
    if (o.type == t) return false;
  return true;
}

// Faces and edges show as their bodies.
bool listed(const nxk_object& o) {
  // A solid-type object counts here when it is a body. Without this test a body would be listed
  // together with its own faces and edges.
  return displayable(o) && !(o.type == UF_solid_type && o.subtype != UF_solid_body_subtype);
}

// Tells a whole-object edit from a partial one, with some room for rounding. A range of [0,
// 0.99995] counts as whole and [0, 0.999] doesn't. Erasing depends on it: font 0 over part of a
// curve doesn't hide the object.
bool whole_range(double p0, double p1) { return std::fabs(p0) <= 1e-5 && std::fabs(p1 - 1) <= 1e-4; }

// The type is tested as well as life, so a pid that now names an object of another type fails.
bool alive_pid(const nxk_part& p, int pid, int type) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive && it->second->type == type;
}

}  // namespace

bool nxk_view_name_ok(const std::string& name) {
  // The empty name is refused here. Callers that accept an empty name as "the current view" must
  // test for it before they call this.
  if (name.empty() || name.size() > NXK_MAX_TEXT) return false;
  // The characters are taken as unsigned because std::isalnum has no defined result for negative
  // values. The sign @ has to stay allowed, since sheet and member views use it in their names.
  for (unsigned char ch : name)
    if (!std::isalnum(ch) && !std::strchr(" _-.,#/'~[]{}()@", ch)) return false;
  return true;
}

// Creates the view object and its data together; a view needs both. The argument `kind` overrides
// v.kind, so object subtype and data agree. The first saved state is the view as made, which is
// what uc6450 returns to when nothing was saved since.
nxk_object* nxk_add_view(nxk_part* p, const std::string& name, int kind, const nxk_view& v) {
  nxk_object* o = nxk_add_object(p, UF_view_type, kind);
  o->name = name;
  nxk_view& d = p->views.views[o->pid];
  d = v;
  d.kind = kind;
  p->views.saved[o->pid] = d;
  return o;
}

// Brings the view state in line with the objects that are still alive. It erases map entries, so
// pointers and references to a view that may be gone must not be used after a call. The order
// matters: views are settled first, because all later steps test against the remaining views.
void nxk_prune_views(nxk_part* p) {
  nxk_view_state& vs = p->views;
  // Deleted views and the records that name them go; so do the views of a deleted drawing
  // and the member views of a deleted view.
  for (bool again = true; again;) {
    // Repeats until a pass removes nothing, because one removal can cause another. If a model view
    // is dead, its member view goes, and then a section view whose source is that member. A
    // dependent view with a lower pid than its source has been passed already and needs the next
    // round.
    again = false;
    for (auto it = vs.views.begin(); it != vs.views.end();) {
      const nxk_view& v = it->second;
      const bool gone = !alive_pid(*p, it->first, UF_view_type) ||
                        (v.drawing && !alive_pid(*p, v.drawing, UF_drawing_type)) ||
                        (v.source && !alive_pid(*p, v.source, UF_view_type));
      if (gone) {
        // The object is marked dead along with its data, so that views which name it as their
        // source are caught by the alive_pid test.
        p->objects.at(it->first)->alive = 0;
        vs.saved.erase(it->first);
        it = vs.views.erase(it);
        again = true;
      } else {
        ++it;
      }
    }
  }
  // A view object made without view data (a fixture) is a modelling view.
  if (vs.made)
    for (auto& kv : p->objects)
      if (kv.second->alive && kv.second->type == UF_view_type && !vs.views.count(kv.first)) {
        kv.second->subtype = NXK_VIEW_MODEL;
        vs.views[kv.first] = nxk_view();
        vs.saved[kv.first] = nxk_view();
      }
  // An object that depends on a view goes with it, as a drawing's annotations go with it.
  for (auto it = vs.dependent.begin(); it != vs.dependent.end();) {
    // Two cases leave the map: the object is dead already, or its view is gone. In the second the
    // object is killed too, so deleting a drawing sheet also deletes what was placed on it.
    auto o = p->objects.find(it->first);
    const bool alive = o != p->objects.end() && o->second->alive;
    if (alive && vs.views.count(it->second)) {
      ++it;
      continue;
    }
    if (alive) o->second->alive = 0;
    it = vs.dependent.erase(it);
  }
  // A change in length is how a removed edit is noticed. The erased set may then hold pairs
  // without an edit, so it is marked stale and nxk_erase_in_view rebuilds it.
  const size_t edits_before = vs.edits.size();
  vs.edits.erase(std::remove_if(vs.edits.begin(), vs.edits.end(),
                                [&](const nxk_view_edit& e) {
                                  auto o = p->objects.find(e.object);
                                  return o == p->objects.end() || !o->second->alive ||
                                         !vs.views.count(e.view);
                                }),
                 vs.edits.end());
  if (vs.edits.size() != edits_before) vs.erased_ok = 0;
  for (auto it = vs.cameras.begin(); it != vs.cameras.end();)
    it = alive_pid(*p, it->first, UF_camera_type) ? std::next(it) : vs.cameras.erase(it);
  // A camera outlives the view it was applied to and merely forgets it. Lightweight sections are
  // treated the same way below: the record stays with view 0 and loses its dead bodies and curves.
  for (auto& kv : vs.cameras)
    if (kv.second.view && !vs.views.count(kv.second.view)) kv.second.view = 0;
  for (nxk_layout& l : vs.layouts)
    l.views.erase(std::remove_if(l.views.begin(), l.views.end(), [&](int v) { return !vs.views.count(v); }),
                  l.views.end());
  for (nxk_lw_section& s : vs.sections) {
    if (s.view && !vs.views.count(s.view)) s.view = 0;
    s.bodies.erase(std::remove_if(s.bodies.begin(), s.bodies.end(),
                                  [&](int b) { return !alive_pid(*p, b, UF_solid_type); }),
                   s.bodies.end());
    s.curves.erase(std::remove_if(s.curves.begin(), s.curves.end(),
                                  [&](int c) { return !p->objects.count(c) || !p->objects.at(c)->alive; }),
                   s.curves.end());
  }
  if (vs.current_drawing && !alive_pid(*p, vs.current_drawing, UF_drawing_type)) vs.current_drawing = 0;
  // When the work view is gone, the modelling or lightweight section view with the lowest pid
  // takes over. If there is none, work_view stays 0, and nxk_views() relies on that to add a new
  // view.
  if (!vs.views.count(vs.work_view)) {
    vs.work_view = 0;
    for (auto& kv : vs.views)
      if (kv.second.kind == NXK_VIEW_MODEL || kv.second.kind == NXK_VIEW_LW_SECTION) {
        vs.work_view = kv.first;
        break;
      }
  }
}

// Records a whole-object erase once. The set answers whether the pair is already erased without a
// walk through all edits.
void nxk_erase_in_view(nxk_part* p, int object, int view) {
  nxk_view_state& vs = p->views;
  // The set is derived from the edits and rebuilt when it is marked stale. Edits that hide part of
  // an object stay out of it.
  if (!vs.erased_ok) {
    vs.erased.clear();
    for (const nxk_view_edit& e : vs.edits)
      if (e.font == 0 && whole_range(e.p0, e.p1)) vs.erased.insert({e.object, e.view});
    vs.erased_ok = 1;
  }
  // A pair already in the set returns here, so erasing twice adds no second edit and doesn't mark
  // the part modified.
  if (!vs.erased.insert({object, view}).second) return;
  // Font 0 over the range 0 to 1 is the erase itself; the two -1 values leave colour and width
  // unchanged.
  vs.edits.push_back(nxk_view_edit{object, view, -1, 0, -1, 0.0, 1.0});
  p->modified = 1;
}

// The way to reach a part's view state: it creates the standard views and layout on first use and
// makes sure there is a work view. Code that reads p->views directly relies on an earlier call to
// this.
nxk_view_state& nxk_views(nxk_part* p) {
  nxk_view_state& vs = p->views;
  if (!vs.made) {
    // Kept and put back at the end, so that merely asking about views doesn't leave an unmodified
    // part marked as modified.
    const int modified = p->modified;
    vs.made = 1;
    for (const std_view& s : k_std) {
      nxk_view v;
      if (trimetric(s.name)) {
        const double* e = k_trimetric_eye;
        const double x[3] = {-e[1], e[0], 0};
        // Eye cross X. With the eye at (1, -1.6, 1.2), X is (1.6, 1, 0) and Y is (-1.2, 1.92,
        // 3.56), whose dot product is -1.92 + 1.92 = 0. Neither has unit length yet;
        // nxk_orthonormal_rows sees to that.
        const double y[3] = {e[1] * x[2] - e[2] * x[1], e[2] * x[0] - e[0] * x[2], e[0] * x[1] - e[1] * x[0]};
        nxk_orthonormal_rows(x, y, v.matrix);
      } else {
        nxk_orthonormal_rows(s.x, s.y, v.matrix);
      }
      nxk_object* o = nxk_add_view(p, s.name, NXK_VIEW_MODEL, v);
      // Compared by exact name and not with trimetric(), which would also match TFR-TRI and move
      // the work view on to it.
      if (std::strcmp(s.name, "Trimetric") == 0) vs.work_view = o->pid;
    }
    vs.layouts.push_back(nxk_layout{"L1", 1, 1.0, {vs.work_view}});
    vs.layout = "L1";
    p->modified = modified;
  }
  // A full prune only when the work view went (enumerations prune for themselves).
  if (!nxk_view_live(*p, vs.work_view)) nxk_prune_views(p);
  // Checked on every call, since the prune above runs for a lost work view and not for a deleted
  // drawing.
  if (vs.current_drawing && !alive_pid(*p, vs.current_drawing, UF_drawing_type)) vs.current_drawing = 0;
  // Every modelling view was deleted: a part always has one.
  if (!vs.work_view) vs.work_view = nxk_add_view(p, "Top", NXK_VIEW_MODEL, nxk_view())->pid;
  return vs;
}

// Answers whether a prune would keep the view, without changing anything. A view needs its own
// object, its drawing if it has one, and a live source all the way up the chain. A section view of
// a member view of a deleted model view is therefore not live.
bool nxk_view_live(const nxk_part& p, int pid) {
  auto it = p.views.views.find(pid);
  if (it == p.views.views.end() || !alive_pid(p, pid, UF_view_type)) return false;
  const nxk_view& v = it->second;
  if (v.drawing && !alive_pid(p, v.drawing, UF_drawing_type)) return false;
  // A source of 0 ends the chain. A view that names itself as source is called not live, which
  // also keeps this recursion from running forever on it.
  return !v.source || (v.source != pid && nxk_view_live(p, v.source));
}

// While a drawing is displayed, its sheet view acts as the work view, but vs.work_view keeps the
// modelling view for when the drawing is left. Without a current drawing or a live sheet, the
// stored work view is the answer.
int nxk_displayed_work_view(nxk_part* p) {
  nxk_view_state& vs = nxk_views(p);
  if (p->display_state == UF_DRAW_DRAWING_STATE && vs.current_drawing)
    for (auto& kv : vs.views)
      if (kv.second.kind == NXK_VIEW_SHEET && kv.second.drawing == vs.current_drawing &&
          nxk_view_live(*p, kv.first))
        return kv.first;
  return vs.work_view;
}

// Makes an object depend on the displayed sheet. Without the entry, nxk_visible_in_view would show
// it in the model views and leave it off the sheet.
void nxk_place_on_displayed_sheet(nxk_part* p, int pid) {
  if (p->display_state != UF_DRAW_DRAWING_STATE) return;
  const int sheet = nxk_displayed_work_view(p);
  auto v = p->views.views.find(sheet);
  // nxk_displayed_work_view falls back to a modelling view when no sheet is found, so the kind is
  // tested before anything is tied to it.
  if (v != p->views.views.end() && v->second.kind == NXK_VIEW_SHEET) p->views.dependent[pid] = sheet;
}

// Compares names exactly, case included, and takes the match with the lowest pid. Views that are
// dead but not yet pruned are passed over, so their names are free for new views.
nxk_object* nxk_view_named(nxk_part* p, const std::string& name) {
  nxk_view_state& vs = nxk_views(p);
  for (auto& kv : vs.views) {
    nxk_object* o = p->objects.at(kv.first).get();
    if (o->name == name && nxk_view_live(*p, kv.first)) return o;
  }
  return nullptr;
}

// Null for a null or dead object, one that isn't a view, and a view whose drawing or source is
// gone. The pointer leads into the view map and holds until that view is erased, for example by a
// prune.
nxk_view* nxk_view_of(nxk_part* p, const nxk_object* o) {
  if (!o || !o->alive || o->type != UF_view_type) return nullptr;
  nxk_view_state& vs = nxk_views(p);
  return nxk_view_live(*p, o->pid) ? &vs.views.at(o->pid) : nullptr;
}

// Shared lookup of the legacy routines, which name a view in the work part. A null or empty name
// means the displayed work view, so this may hand back a drawing sheet. Bad characters and unknown
// names have their own statuses.
int nxk_legacy_view(const char* name, nxk_part** p, nxk_object** view, nxk_view** data) {
  *p = nxk_work_part();
  if (!*p) return NXK_ERR_NO_PART;
  // Called before the lookup so that the standard views exist and can be found by name even in a
  // part whose views were never asked for.
  nxk_view_state& vs = nxk_views(*p);
  const std::string n = name ? name : "";
  if (n.empty()) {
    *view = (*p)->objects.at(nxk_displayed_work_view(*p)).get();
  } else {
    if (!nxk_view_name_ok(n)) return NXK_VIEW_BAD_NAME;
    *view = nxk_view_named(*p, n);
    if (!*view) return NXK_VIEW_NO_VIEW;
  }
  *data = &vs.views.at((*view)->pid);
  return 0;
}

// Counterpart of nxk_legacy_view for views given by tag. The part is the one that owns the view,
// which need not be the work part. An object that isn't a live view gives NXK_ERR_WRONG_TYPE.
int nxk_view_call(tag_t view, nxk_part** p, nxk_object** o, nxk_view** data) {
  if (int s = nxk_object_of(view, o, p)) return s;
  *data = nxk_view_of(*p, *o);
  return *data ? 0 : NXK_ERR_WRONG_TYPE;
}

// Gathers what a view shows, for the visible-object routines and for fitting. An object must be
// alive, unblanked, of a listed kind, not part of a section line, on a shown layer, admitted by
// the dependence rule and not erased in this view. An unknown view gives an empty list.
std::vector<nxk_object*> nxk_visible_in_view(nxk_part* p, int view_pid) {
  nxk_view_state& vs = nxk_views(p);
  nxk_prune_views(p);
  std::vector<nxk_object*> out;
  auto vit = vs.views.find(view_pid);
  if (vit == vs.views.end()) return out;
  const nxk_view& v = vit->second;
  // Collected once from the edits, so that the walk over all objects needs no inner walk over all
  // edits.
  std::set<int> erased;
  for (const nxk_view_edit& e : vs.edits)
    if (e.view == view_pid && e.font == 0 && whole_range(e.p0, e.p1)) erased.insert(e.object);
  for (auto& kv : p->objects) {
    nxk_object& o = *kv.second;
    if (!o.alive || o.blank || !listed(o) || nxk_sx_owned(*p, o.pid)) continue;
    // The two layer tables are indexed differently: the view's own starts at 0 and the part's is
    // used with the layer number itself. Layer 5 is layers[4] here and layer_status[5] there.
    const bool shown_layer = v.own_layers ? v.layers[o.layer - 1] != 0
                                          : p->layer_status[o.layer] != UF_LAYER_INACTIVE_LAYER;
    if (!shown_layer) continue;
    auto dep = vs.dependent.find(o.pid);
    // An object tied to a view shows in that view and no other. One that isn't tied shows in views
    // of every kind except a sheet, so model geometry doesn't appear directly on a drawing's
    // sheet.
    if (dep != vs.dependent.end() ? dep->second != view_pid : v.kind == NXK_VIEW_SHEET) continue;
    if (!erased.count(o.pid)) out.push_back(&o);
  }
  return out;
}

// The result points into the layouts vector, so adding a layout may invalidate it. Null when the
// name is unknown.
nxk_layout* nxk_layout_named(nxk_part* p, const std::string& name) {
  for (nxk_layout& l : nxk_views(p).layouts)
    if (l.name == name) return &l;
  return nullptr;
}

void nxk_set_work_view(nxk_part* p, int view_pid) {
  nxk_view_state& vs = nxk_views(p);
  // Returning early keeps the part unmodified when the view is the work view already.
  if (vs.work_view == view_pid) return;
  if (nxk_layout* l = nxk_layout_named(p, vs.layout)) {
    // The current layout must contain the work view. With layout {10, 12} and work view 10,
    // choosing 15 gives {15, 12}, while choosing 12 leaves the list as it is. If the old work view
    // isn't in the layout, the new one is appended.
    auto it = std::find(l->views.begin(), l->views.end(), vs.work_view);
    if (std::find(l->views.begin(), l->views.end(), view_pid) == l->views.end()) {
      if (it != l->views.end()) *it = view_pid;
      else l->views.push_back(view_pid);
    }
  }
  vs.work_view = view_pid;
  p->modified = 1;
}

// Centres a view on a box around what it shows. The scale isn't changed, and the part isn't marked
// modified here, so callers do that themselves.
void nxk_fit_view(nxk_part* p, int view_pid) {
  nxk_view& v = nxk_views(p).views.at(view_pid);
  // The box starts inside out, so the first point taken sets both ends. If nothing is taken, lo
  // stays above hi and the view keeps its centre.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  auto take = [&](const double* q) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], q[i]), hi[i] = std::max(hi[i], q[i]);
  };
  for (nxk_object* o : nxk_visible_in_view(p, view_pid)) {
    const nxk_geom& g = o->geom;
    // Points and lines are measured by their stored coordinates, three reals to a point. Other
    // curves don't widen the box.
    if ((g.kind == "POINT" || g.kind == "LINE") && g.reals.size() >= 3)
      for (size_t i = 0; i + 2 < g.reals.size(); i += 3) take(&g.reals[i]);
    if (o->ps_body) {
      double b[6];
      int err = 0;
      ENBXEN(&o->ps_body, b, &err);
      // A body whose box can't be computed is left out, and the fit goes on with the rest.
      if (err) continue;
      // The box is in metres and the view in part units, so it is divided by the metres in one
      // unit. With f = 0.001, a corner at 0.05 becomes 50.
      const double f = nxk_part_metres(p);
      for (double& x : b) x /= f;
      take(b), take(b + 3);
    }
  }
  if (lo[0] <= hi[0])
    for (int i = 0; i < 3; ++i) v.centre[i] = (lo[i] + hi[i]) / 2;
  v.fitted = 1;
}

// ---- VIEW ----

int UF_VIEW_ask_work_view(tag_t* view) {
  *view = 0;
  // The answer is the displayed work view: the sheet while a drawing is on display, otherwise the
  // modelling view.
  nxk_call c("UF_VIEW_ask_work_view");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  *view = p->objects.at(nxk_displayed_work_view(p))->tag;
  return c.done(0);
}

int UF_VIEW_ask_tag_of_view_name(const char* name, tag_t* view) {
  *view = 0;
  nxk_call c("UF_VIEW_ask_tag_of_view_name");
  c.arg(name ? name : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!name) return c.done(NXK_ERR_INVALID_ARG);
  // A name that no live view has isn't an error: the status is 0 and *view stays 0, so callers
  // must test the tag.
  if (nxk_object* o = nxk_view_named(p, name)) *view = o->tag;
  return c.done(0);
}

int UF_VIEW_ask_type(tag_t view, int* type, int* subtype) {
  *type = *subtype = 0;
  nxk_call c("UF_VIEW_ask_type", view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  // A section view reports the member type and differs by its subtype. A lightweight section keeps
  // type 0 and sets a subtype, and a plain modelling view leaves both at 0.
  switch (v->kind) {
    case NXK_VIEW_SHEET: *type = UF_VIEW_DRAWING_SHEET_TYPE; break;
    case NXK_VIEW_MEMBER: *type = UF_VIEW_DRAWING_MEMBER_TYPE; break;
    case NXK_VIEW_SECTION:
      *type = UF_VIEW_DRAWING_MEMBER_TYPE;
      *subtype = UF_VIEW_SECTION_SUBTYPE;
      break;
    case NXK_VIEW_LW_SECTION: *subtype = UF_VIEW_LW_SECTION_SUBTYPE; break;
    default: break;
  }
  return c.done(0);
}

int UF_VIEW_ask_vde_data(tag_t object, int* count, nx_vde_data** data) {
  *count = 0;
  *data = nullptr;
  nxk_call c("UF_VIEW_ask_vde_data", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  std::vector<nx_vde_data> out;
  // Edits in views that are no longer live are skipped, since this call doesn't prune and
  // p->objects.at needs the view's object. Edits are returned in the order they were made, partial
  // ranges included.
  for (const nxk_view_edit& e : nxk_views(p).edits)
    if (e.object == o->pid && nxk_view_live(*p, e.view))
      out.push_back(nx_vde_data{p->objects.at(e.view)->tag, e.color, e.font, e.width, e.p0, e.p1});
  // No array is allocated for an empty answer, so *data stays null and the count is 0.
  if (!out.empty()) {
    *data = static_cast<nx_vde_data*>(nxk_alloc(sizeof(nx_vde_data) * out.size()));
    std::copy(out.begin(), out.end(), *data);
  }
  *count = static_cast<int>(out.size());
  return c.done(0);
}

int UF_VIEW_ask_visible_objects(tag_t view, int* count, tag_t** objects) {
  *count = 0;
  *objects = nullptr;
  nxk_call c("UF_VIEW_ask_visible_objects", view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  // Worked out before the prepared answer is looked for, so the view state is pruned in both
  // cases.
  std::vector<nxk_object*> shown = nxk_visible_in_view(p, o->pid);
  std::vector<double> answer;
  // An answer from nxk_take_answer replaces the computed list whole. An empty one counts too: it
  // gives 0 objects and a null array.
  if (nxk_take_answer("UF_VIEW_ask_visible_objects", &answer)) {
    if (!answer.empty()) {
      *objects = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * answer.size()));
      for (size_t i = 0; i < answer.size(); ++i) (*objects)[i] = static_cast<tag_t>(answer[i]);
    }
    *count = static_cast<int>(answer.size());
    return c.done(0);
  }
  if (!shown.empty()) {
    *objects = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) (*objects)[i] = shown[i]->tag;
  }
  *count = static_cast<int>(shown.size());
  return c.done(0);
}

namespace {
// One step of a cycle: *object holds the last object on entry and the next one on return, with 0
// both to start and at the end. No position is kept between calls; the list is built again each
// time and searched by pid.
int cycle_in_view(nxk_part* p, int view_pid, int kind, tag_t* object) {
  if (kind < UF_VIEW_VISIBLE_OBJECTS || kind > UF_VIEW_MODIFIED_OBJECTS) return NXK_ERR_INVALID_ARG;
  int after = 0;
  if (*object) {
    nxk_ref ref;
    // The last object must belong to the view's part, because its pid is compared with the pids of
    // that part.
    if (nxk_resolve(*object, &ref) || !ref.object || ref.part != p) return NXK_ERR_BAD_TAG;
    after = ref.object->pid;
  }
  std::vector<nxk_object*> list;
  if (kind == UF_VIEW_VISIBLE_OBJECTS) {
    list = nxk_visible_in_view(p, view_pid);
  } else if (kind == UF_VIEW_DEPENDENT_OBJECTS) {
    for (auto& kv : nxk_views(p).dependent)
      if (kv.second == view_pid && p->objects.at(kv.first)->alive) list.push_back(p->objects.at(kv.first).get());
  } else {
    // Erased: a whole-object edit of font 0 in the view; modified: any other edit in it.
    std::set<int> pids;
    for (const nxk_view_edit& e : nxk_views(p).edits) {
      if (e.view != view_pid) continue;
      const bool erase = e.font == 0 && whole_range(e.p0, e.p1);
      // One test serves both kinds. For erased objects it keeps whole-object hides, for modified
      // ones everything else. An object with edits of both sorts turns up in both cycles.
      if (erase == (kind == UF_VIEW_ERASED_OBJECTS)) pids.insert(e.object);
    }
    for (int pid : pids) {
      auto it = p->objects.find(pid);
      if (it != p->objects.end() && it->second->alive) list.push_back(it->second.get());
    }
  }
  *object = 0;
  // Takes the first pid above the last one, which relies on the list being in rising pid order.
  // With pids 4, 9 and 15, passing 9 gives 15 and passing 15 gives 0. If 9 has left the list
  // since, 15 is still found.
  for (nxk_object* o : list)
    if (o->pid > after) {
      *object = o->tag;
      break;
    }
  return 0;
}
}  // namespace

int UF_VIEW_cycle_objects(tag_t view, int kind, tag_t* object) {
  nxk_call c("UF_VIEW_cycle_objects", view);
  // *object is read as well as written, so the caller must set it, to 0 for the first step.
  c.tag(view).num(kind).tag(*object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  return c.done(cycle_in_view(p, o->pid, kind, object));
}

namespace {
// The shared opening of the view asks: 0 with the view's data.
template <class F>
int view_ask(const char* routine, tag_t view, F&& f) {
  // Does the opening and lookup for routines that read one view, then runs f, whose result becomes
  // the status. f isn't run after a failure, so callers clear their outputs beforehand.
  nxk_call c(routine, view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  return c.done(f(p, o, v));
}
}  // namespace

int UF_VIEW_ask_center(tag_t view, double centre[3]) {
  std::fill(centre, centre + 3, 0.0);
  return view_ask("UF_VIEW_ask_center", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    std::copy(v->centre, v->centre + 3, centre);
    return 0;
  });
}

int UF_VIEW_ask_rotation(tag_t view, double matrix[9]) {
  std::fill(matrix, matrix + 9, 0.0);
  return view_ask("UF_VIEW_ask_rotation", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    std::copy(v->matrix, v->matrix + 9, matrix);
    return 0;
  });
}

int UF_VIEW_ask_perspective(tag_t view, int* perspective) {
  *perspective = 0;
  return view_ask("UF_VIEW_ask_perspective", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    *perspective = v->perspective;
    return 0;
  });
}

int UF_VIEW_ask_xy_clip(tag_t view, double bounds[4]) {
  std::fill(bounds, bounds + 4, 0.0);
  return view_ask("UF_VIEW_ask_xy_clip", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    if (v->has_rect) {
      // The stored rectangle is xmin, ymin, xmax, ymax, while the answer is ordered xmin, xmax,
      // ymin, ymax, hence the crossed indices.
      bounds[0] = v->rect[0], bounds[1] = v->rect[2], bounds[2] = v->rect[1], bounds[3] = v->rect[3];
    } else {
      // A view without borders gets a window of 200 by 150 around 0, divided by the scale. At
      // scale 2 the bounds are -50 to 50 and -37.5 to 37.5.
      bounds[0] = -100 / v->scale, bounds[1] = 100 / v->scale;
      bounds[2] = -75 / v->scale, bounds[3] = 75 / v->scale;
    }
    return 0;
  });
}

int UF_VIEW_ask_Z_clip(tag_t view, double distances[2]) {
  distances[0] = distances[1] = 0;
  return view_ask("UF_VIEW_ask_Z_clip", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    // A distance is reported when its plane is set to one (status 2). Off and automatic give 0,
    // even if a distance is stored; uc6436 returns the stored values.
    for (int i = 0; i < 2; ++i) distances[i] = v->clip_status[i] == 2 ? v->clip[i] : 0.0;
    return 0;
  });
}

int UF_VIEW_ask_zoom_scale(tag_t view, double* scale) {
  *scale = 0;
  return view_ask("UF_VIEW_ask_zoom_scale", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    *scale = v->scale;
    return 0;
  });
}

int UF_VIEW_zoom_view(tag_t view, double factor) {
  nxk_call c("UF_VIEW_zoom_view", view);
  c.tag(view).num(factor);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  // The negated comparison refuses NaN as well as zero and negative factors. The product is tested
  // too, since two finite numbers can overflow, and an infinite scale must not be stored.
  if (!(factor > 0) || !std::isfinite(factor * v->scale)) return c.done(NXK_ERR_INVALID_ARG);
  v->scale *= factor;
  p->modified = 1;
  return c.done(0);
}

int UF_VIEW_copy_view(tag_t view, const char* name, tag_t* copy) {
  *copy = 0;
  nxk_call c("UF_VIEW_copy_view", view);
  c.tag(view).arg(name ? name : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  if (!name || !nxk_view_name_ok(name)) return c.done(NXK_ERR_INVALID_ARG);
  if (nxk_view_named(p, name)) return c.done(NXK_ERR_NAME_IN_USE);
  nxk_view d = *v;
  // The copy stands on its own. If it kept the drawing or source, nxk_prune_views would remove it
  // together with them.
  d.drawing = d.source = 0;
  d.has_rect = 0;
  // Copies of sheet, member and section views become modelling views; a lightweight section view
  // keeps its kind.
  const int kind = v->kind == NXK_VIEW_LW_SECTION ? NXK_VIEW_LW_SECTION : NXK_VIEW_MODEL;
  *copy = nxk_add_view(p, name, kind, d)->tag;
  return c.done(0);
}

int UF_VIEW_rename(tag_t view, const char* name) {
  nxk_call c("UF_VIEW_rename", view);
  c.tag(view).arg(name ? name : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  if (!name || !nxk_view_name_ok(name)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* other = nxk_view_named(p, name);
  // Finding the view itself under the name is fine, so renaming a view to its present name
  // succeeds.
  if (other && other != o) return c.done(NXK_ERR_NAME_IN_USE);
  o->name = name;
  p->modified = 1;
  return c.done(0);
}

int UF_VIEW_delete(tag_t view) {
  nxk_call c("UF_VIEW_delete", view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  nxk_view_state& vs = nxk_views(p);
  // Three refusals come before any change: a sheet view, the stored work view, and a view that
  // some layout still uses. The last two give NXK_ERR_IN_USE.
  if (v->kind == NXK_VIEW_SHEET) return c.done(NXK_ERR_INVALID_ARG);
  if (vs.work_view == o->pid) return c.done(NXK_ERR_IN_USE);
  for (const nxk_layout& l : vs.layouts)
    if (std::find(l.views.begin(), l.views.end(), o->pid) != l.views.end()) return c.done(NXK_ERR_IN_USE);
  // A model view goes with the member views that show it.
  std::vector<int> gone = {o->pid};
  // Takes the views that have this one as their direct source. Those further down the chain are
  // removed by the prune, which also clears edits, dependent objects and cameras.
  for (auto& kv : vs.views)
    if (kv.second.source == o->pid && kv.second.kind != NXK_VIEW_MODEL) gone.push_back(kv.first);
  for (int pid : gone) p->objects.at(pid)->alive = 0;
  // The data behind v is erased here, so v must not be used from this point on.
  nxk_prune_views(p);
  p->modified = 1;
  return c.done(0);
}

int UF_VIEW_update_view(tag_t view) {
  nxk_call c("UF_VIEW_update_view", view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return c.done(s);
  // Updating clears the out-of-date flag and computes nothing. A view that was up to date leaves
  // the part unmodified.
  if (v->out_of_date) p->modified = 1;
  v->out_of_date = 0;
  return c.done(0);
}

// ---- legacy: objects in views ----

namespace {
// A legacy call on a view name and an object: 0 with both.
int view_and_object(nxk_call& c, const char* view, tag_t object, nxk_part** p, nxk_object** vo,
                    nxk_view** v, nxk_object** o) {
  // The view comes from the work part, while the object may belong to another one. The last test
  // refuses that, because edits and dependences store plain pids that have meaning in one part
  // alone.
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_legacy_view(view, p, vo, v)) return s;
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(object, o, &op)) return s;
  return op == *p ? 0 : NXK_ERR_INVALID_ARG;
}
}  // namespace

int uc6400(const char* view, tag_t object) {
  nxk_call c("uc6400", object);
  c.arg(view ? view : "").tag(object);
  nxk_part* p = nullptr;
  nxk_object *vo = nullptr, *o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_and_object(c, view, object, &p, &vo, &v, &o)) return c.done(s);
  if (!displayable(*o)) return c.done(NXK_VIEW_BAD_OBJECT);
  // Erasing an object that is already erased in the view also ends with status 0 and changes
  // nothing.
  nxk_erase_in_view(p, o->pid, vo->pid);
  return c.done(0);
}

int uc6401(const char* view, tag_t object) {
  nxk_call c("uc6401", object);
  c.arg(view ? view : "").tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  nxk_view_state& vs = nxk_views(p);
  // A named view restricts the call: if the object depends on another view or on none, nothing
  // happens and the status is 0. With a null or empty name the dependence is removed whatever the
  // view.
  if (view && *view) {
    if (!nxk_view_name_ok(view)) return c.done(NXK_VIEW_BAD_NAME);
    nxk_object* vo = nxk_view_named(p, view);
    if (!vo) return c.done(NXK_VIEW_NO_VIEW);
    auto it = vs.dependent.find(o->pid);
    if (it == vs.dependent.end() || it->second != vo->pid) return c.done(0);
  }
  // erase() returns the number of entries removed, so the part is marked modified when there was a
  // dependence to remove.
  if (vs.dependent.erase(o->pid)) p->modified = 1;
  return c.done(0);
}

int uc6402(const char* view, tag_t object) {
  nxk_call c("uc6402", object);
  c.arg(view ? view : "").tag(object);
  nxk_part* p = nullptr;
  nxk_object *vo = nullptr, *o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_and_object(c, view, object, &p, &vo, &v, &o)) return c.done(s);
  if (!displayable(*o)) return c.done(NXK_VIEW_BAD_OBJECT);
  // The map holds one view per object, so a second call moves the object from its earlier view to
  // this one. From then on nxk_visible_in_view lists it in this view alone.
  p->views.dependent[o->pid] = vo->pid;
  p->modified = 1;
  return c.done(0);
}

int uc6406(const char* view, tag_t object, const double params[2], int color, int font,
           int width) {
  nxk_call c("uc6406", object);
  c.arg(view ? view : "").tag(object).num(params[0]).num(params[1]).num(color).num(font).num(width);
  nxk_part* p = nullptr;
  nxk_object *vo = nullptr, *o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_and_object(c, view, object, &p, &vo, &v, &o)) return c.done(s);
  if (!displayable(*o)) return c.done(NXK_VIEW_BAD_OBJECT);
  const double p0 = params[0], p1 = params[1];
  // The range must lie within 0 to 1 and not be empty. -1 is accepted for colour, font and width;
  // font 0 hides the range. NaN parameters fail because the range test is negated as a whole.
  if (!(p0 >= 0 && p1 <= 1 && p0 < p1) || (color != -1 && (color < 1 || color > NXK_COLOUR_COUNT)) ||
      font < -1 || font > 7 || (width != -1 && !nxk_width_valid(width)))
    return c.done(NXK_ERR_INVALID_ARG);
  // Edits are appended and never merged here, so several can cover the same object and range.
  p->views.edits.push_back(nxk_view_edit{o->pid, vo->pid, color, font, width, p0, p1});
  // Keeps the erased set in step with the new edit. Without it, a later nxk_erase_in_view would
  // add a second erase for the same pair.
  if (font == 0 && whole_range(p0, p1)) p->views.erased.insert({o->pid, vo->pid});
  p->modified = 1;
  return c.done(0);
}

int uc6409(tag_t object, int* status, char view_name[]) {
  *status = 0;
  view_name[0] = '\0';
  nxk_call c("uc6409", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  nxk_view_state& vs = nxk_views(p);
  auto it = vs.dependent.find(o->pid);
  // An object whose view is no longer live is reported as not dependent, with status 0 and an
  // empty name.
  if (it != vs.dependent.end() && nxk_view_live(*p, it->second)) {
    *status = 1;
    // The name is cut to fit NXK_TEXT_BUFSIZE, so the caller's buffer must have at least that
    // size.
    std::snprintf(view_name, NXK_TEXT_BUFSIZE, "%s", p->objects.at(it->second)->name.c_str());
  }
  return c.done(0);
}

int uc6457(const char* view, int kind, tag_t* object) {
  nxk_call c("uc6457", *object);
  c.arg(view ? view : "").num(kind).tag(*object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  // When the view can't be found, *object is cleared, which lets a loop that runs until 0 come to
  // an end.
  if (int s = nxk_legacy_view(view, &p, &vo, &v)) {
    *object = 0;
    return c.done(s);
  }
  return c.done(cycle_in_view(p, vo->pid, kind, object));
}

// ---- legacy: view geometry and settings ----

namespace {
// A legacy call on a view name: 0 with the view.
int legacy_open(nxk_call& c, const char* view, nxk_part** p, nxk_object** vo, nxk_view** v) {
  // Begins the call and resolves the view name. As in nxk_legacy_view, an empty name stands for
  // the displayed work view, so the setters that use this can change a sheet.
  if (int s = nxk_begin(c)) return s;
  return nxk_legacy_view(view, p, vo, v);
}
}  // namespace

int uc6430(const char* view, double centre[3], double* scale) {
  std::fill(centre, centre + 3, 0.0);
  *scale = 0;
  nxk_call c("uc6430");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  std::copy(v->centre, v->centre + 3, centre);
  *scale = v->scale;
  return c.done(0);
}

int uc6431(const char* view, const double centre[3], double scale) {
  nxk_call c("uc6431");
  c.arg(view ? view : "").num(centre[0]).num(centre[1]).num(centre[2]).num(scale);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  // Adding the three coordinates tests them at once: a NaN or an infinity in any of them makes the
  // sum non-finite, and opposite infinities give NaN.
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(centre[0] + centre[1] + centre[2]))
    return c.done(NXK_ERR_INVALID_ARG);
  std::copy(centre, centre + 3, v->centre);
  v->scale = scale;
  // The centre was given by hand, so the view no longer counts as fitted.
  v->fitted = 0;
  p->modified = 1;
  return c.done(0);
}

int uc6432(const char* view, int mode) {
  nxk_call c("uc6432");
  c.arg(view ? view : "").num(mode);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  // The only mode accepted is 1. The part is marked modified below because nxk_fit_view doesn't do
  // it.
  if (mode != 1) return c.done(NXK_ERR_INVALID_ARG);
  nxk_fit_view(p, vo->pid);
  p->modified = 1;
  return c.done(0);
}

int uc6433(const char* view, double matrix[9]) {
  std::fill(matrix, matrix + 9, 0.0);
  nxk_call c("uc6433");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  std::copy(v->matrix, v->matrix + 9, matrix);
  return c.done(0);
}

int uc6434(const char* view, int type, tag_t object, const double matrix[6]) {
  nxk_call c("uc6434");
  c.arg(view ? view : "").num(type).tag(object);
  for (int i = 0; i < 6; ++i) c.num(matrix[i]);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  double rows[9];
  // The six numbers are the view's X and Y directions. The matrix is built in `rows` first, so
  // directions that can't form one leave the view as it was.
  if (type != 4 || object != 0 || nxk_orthonormal_rows(matrix, matrix + 3, rows))
    return c.done(NXK_ERR_INVALID_ARG);
  std::copy(rows, rows + 9, v->matrix);
  p->modified = 1;
  return c.done(0);
}

int uc6436(const char* view, int status[2], double distance[2]) {
  status[0] = status[1] = 0;
  distance[0] = distance[1] = 0;
  nxk_call c("uc6436");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  // Returns status and distance as stored, including a distance that has no effect at present
  // because its status isn't 2.
  for (int i = 0; i < 2; ++i) status[i] = v->clip_status[i], distance[i] = v->clip[i];
  return c.done(0);
}

int uc6437(const char* view, const int status[2], const double distance[2]) {
  nxk_call c("uc6437");
  c.arg(view ? view : "").num(status[0]).num(status[1]).num(distance[0]).num(distance[1]);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  // Both planes are checked before either is stored, so a refused call changes nothing.
  for (int i = 0; i < 2; ++i)
    if (status[i] < 1 || status[i] > 3 || !std::isfinite(distance[i])) return c.done(NXK_ERR_INVALID_ARG);
  // Distances run along the view's Z, towards the viewer, so the front must be the larger. Front 5
  // with back -5 is accepted and 5 with 5 refused. The rule applies when both planes are at a
  // distance.
  if (status[0] == 2 && status[1] == 2 && !(distance[0] > distance[1])) return c.done(NXK_VIEW_FRONT_BEHIND);
  for (int i = 0; i < 2; ++i) v->clip_status[i] = status[i], v->clip[i] = distance[i];
  p->modified = 1;
  return c.done(0);
}

int uc6442(const char* view, double* scale, double model_point[3]) {
  *scale = 0;
  std::fill(model_point, model_point + 3, 0.0);
  nxk_call c("uc6442");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  *scale = v->scale;
  std::copy(v->centre, v->centre + 3, model_point);
  return c.done(0);
}

int uc6443(const char* view, double scale) {
  nxk_call c("uc6443");
  c.arg(view ? view : "").num(scale);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  if (!(scale > 0) || !std::isfinite(scale)) return c.done(NXK_ERR_INVALID_ARG);
  v->scale = scale;
  p->modified = 1;
  return c.done(0);
}

namespace {
bool settings_valid(const int s[6]) {
  // The first setting runs from 1 to 6, the last from 1 to 3, and the four between are 1 or 2.
  // uc6445 tests the whole set before it copies any of it.
  if (s[0] < 1 || s[0] > 6 || s[5] < 1 || s[5] > 3) return false;
  for (int i = 1; i <= 4; ++i)
    if (s[i] < 1 || s[i] > 2) return false;
  return true;
}
}  // namespace

int uc6444(const char* view, int settings[6]) {
  std::fill(settings, settings + 6, 0);
  nxk_call c("uc6444");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  std::copy(v->settings, v->settings + 6, settings);
  return c.done(0);
}

int uc6445(const char* view, const int settings[6]) {
  nxk_call c("uc6445");
  c.arg(view ? view : "");
  for (int i = 0; i < 6; ++i) c.num(settings[i]);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  if (!settings_valid(settings)) return c.done(NXK_ERR_INVALID_ARG);
  std::copy(settings, settings + 6, v->settings);
  p->modified = 1;
  return c.done(0);
}

int uc6446(const char* view, int* mode, int flags[NXK_MAX_LAYER]) {
  *mode = 0;
  std::fill(flags, flags + NXK_MAX_LAYER, 0);
  nxk_call c("uc6446");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  *mode = v->own_layers ? 2 : 1;
  // Fills the flags with the layers the view really shows, whichever table rules. Element 0 stands
  // for layer 1, so the part's table is read one index higher than the flags.
  for (int l = 1; l <= NXK_MAX_LAYER; ++l)
    flags[l - 1] = v->own_layers ? v->layers[l - 1] : p->layer_status[l] != UF_LAYER_INACTIVE_LAYER;
  return c.done(0);
}

int uc6447(const char* view, int mode, const int flags[NXK_MAX_LAYER]) {
  nxk_call c("uc6447");
  c.arg(view ? view : "").num(mode);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  if (mode != 1 && mode != 2) return c.done(NXK_ERR_INVALID_ARG);
  v->own_layers = mode == 2;
  // Mode 1 clears the view's own table and doesn't read flags. In mode 2 any non-zero flag is
  // stored as 1.
  for (int i = 0; i < NXK_MAX_LAYER; ++i) v->layers[i] = mode == 2 && flags[i] != 0;
  p->modified = 1;
  return c.done(0);
}

int uc6448(char name[]) {
  name[0] = '\0';
  nxk_call c("uc6448");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // At most NXK_TEXT_BUFSIZE characters are written, the end mark included, and the caller's
  // buffer must hold that many.
  std::snprintf(name, NXK_TEXT_BUFSIZE, "%s", p->objects.at(nxk_displayed_work_view(p))->name.c_str());
  return c.done(0);
}

int uc6449(const char* view) {
  nxk_call c("uc6449");
  c.arg(view ? view : "");
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  // A drawing on display keeps its sheet as the work view.
  if (p->display_state == UF_DRAW_DRAWING_STATE && nxk_displayed_work_view(p) != p->views.work_view)
    return c.done(vo->pid == nxk_displayed_work_view(p) ? 0 : NXK_ERR_WRONG_TYPE);
  // Sheet, member and section views belong to a drawing and can't become the stored work view.
  if (v->kind != NXK_VIEW_MODEL && v->kind != NXK_VIEW_LW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  nxk_set_work_view(p, vo->pid);
  return c.done(0);
}

int uc6450(const char* view, const char* new_name, int a, int b) {
  nxk_call c("uc6450");
  c.arg(view ? view : "").arg(new_name ? new_name : "").num(a).num(b);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  if ((a != 0 && a != 1) || (b != 0 && b != 1)) return c.done(NXK_ERR_INVALID_ARG);
  const std::string n = new_name ? new_name : "";
  // Without a new name the view is saved in place: its present state becomes the one that a later
  // save under another name returns it to.
  if (n.empty()) {
    p->views.saved[vo->pid] = *v;
    return c.done(0);
  }
  if (!nxk_view_name_ok(n)) return c.done(NXK_VIEW_BAD_NAME);
  if (nxk_view_named(p, n)) return c.done(NXK_VIEW_NAME_EXISTS);
  if (v->kind != NXK_VIEW_MODEL && v->kind != NXK_VIEW_LW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  // Copied before v is changed below, since the copy carries the present state into the new view.
  // If the saved scale is 1 and the view was zoomed to 4, the new view gets 4 and the old one goes
  // back to 1.
  const nxk_view d = *v;
  // As in NX, the changes go with the new view: the view saved from returns to its last
  // saved orientation, centre, scale and clipping.
  const auto last = p->views.saved.find(vo->pid);
  // Layers, settings and display options aren't put back, so changes to those stay in the old view
  // and are in the new one as well.
  if (last != p->views.saved.end()) {
    const nxk_view& was = last->second;
    std::copy(was.matrix, was.matrix + 9, v->matrix);
    std::copy(was.centre, was.centre + 3, v->centre);
    v->scale = was.scale;
    std::copy(was.clip_status, was.clip_status + 2, v->clip_status);
    std::copy(was.clip, was.clip + 2, v->clip);
    v->perspective = was.perspective;
    v->fitted = was.fitted;
  }
  nxk_add_view(p, n, d.kind, d);
  return c.done(0);
}

int uc6460(const char* layout, int arrangement, const char* view, int fit, double scale) {
  nxk_call c("uc6460");
  c.arg(layout ? layout : "").num(arrangement).arg(view ? view : "").num(fit).num(scale);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  const std::string l = layout ? layout : "";
  const std::string n = view ? view : "";
  // An empty name fails this test, so both the layout and the view must be named here; the work
  // view isn't taken by default.
  if (!nxk_view_name_ok(l) || !nxk_view_name_ok(n)) return c.done(NXK_VIEW_BAD_NAME);
  if (arrangement != 1 || (fit != 0 && fit != 1) || !(scale > 0) || !std::isfinite(scale))
    return c.done(NXK_ERR_INVALID_ARG);
  if (nxk_layout_named(p, l)) return c.done(NXK_VIEW_LAYOUT_EXISTS);
  nxk_object* vo = nxk_view_named(p, n);
  if (!vo) return c.done(NXK_VIEW_NO_VIEW);
  const int k = p->views.views.at(vo->pid).kind;
  // A layout holds modelling and lightweight section views. uc6468 makes a layout's first view the
  // work view, which has to be one of these.
  if (k != NXK_VIEW_MODEL && k != NXK_VIEW_LW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  // The layout is added with this one view and doesn't become the current one; uc6468 does that.
  p->views.layouts.push_back(nxk_layout{l, arrangement, scale, {vo->pid}});
  p->modified = 1;
  return c.done(0);
}

int uc6466(char layout[], char work_view[]) {
  layout[0] = work_view[0] = '\0';
  nxk_call c("uc6466");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  nxk_view_state& vs = nxk_views(p);
  std::snprintf(layout, NXK_TEXT_BUFSIZE, "%s", vs.layout.c_str());
  // The view reported is the displayed one, so while a drawing is shown it can be a sheet that
  // isn't in the layout.
  std::snprintf(work_view, NXK_TEXT_BUFSIZE, "%s", p->objects.at(nxk_displayed_work_view(p))->name.c_str());
  return c.done(0);
}

int uc6468(const char* layout, int fit, double scale) {
  nxk_call c("uc6468");
  c.arg(layout ? layout : "").num(fit).num(scale);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  const std::string l = layout ? layout : "";
  if (!nxk_view_name_ok(l)) return c.done(NXK_VIEW_BAD_NAME);
  if ((fit != 0 && fit != 1) || !(scale > 0) || !std::isfinite(scale)) return c.done(NXK_ERR_INVALID_ARG);
  // Pruning first drops dead views from the layouts, so the first view taken below is one that
  // still exists. The layout is looked up afterwards for the same reason.
  nxk_prune_views(p);
  nxk_layout* lay = nxk_layout_named(p, l);
  // An unknown layout and one that has lost all its views give the same status.
  if (!lay || lay->views.empty()) return c.done(NXK_VIEW_NO_VIEW);
  nxk_view_state& vs = p->views;
  vs.layout = l;
  // Set directly, because nxk_set_work_view would also edit the view list of the current layout.
  vs.work_view = lay->views.front();
  if (fit) nxk_fit_view(p, vs.work_view);
  p->modified = 1;
  return c.done(0);
}

int uc6484(const char* view, const double ref_point[2]) {
  nxk_call c("uc6484");
  c.arg(view ? view : "").num(ref_point[0]).num(ref_point[1]);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = legacy_open(c, view, &p, &vo, &v)) return c.done(s);
  // The reference point can be set for section views and is refused for other kinds, plain member
  // views included.
  if (v->kind != NXK_VIEW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  if (!std::isfinite(ref_point[0] + ref_point[1])) return c.done(NXK_ERR_INVALID_ARG);
  v->ref[0] = ref_point[0], v->ref[1] = ref_point[1];
  p->modified = 1;
  return c.done(0);
}

// This overload reports a type and a distance. Values from nxk_take_answer are used when there are
// any, the first as type and the second as distance. Otherwise the type is 2 for a perspective
// view and 0 for a parallel one, and the distance stays 0.
int UF_VIEW_ask_perspective(tag_t view, int* type, double* distance) {
  *type = 0;
  *distance = 0.0;
  return view_ask("UF_VIEW_ask_perspective", view, [&](nxk_part*, nxk_object*, nxk_view* v) {
    std::vector<double> answer;
    if (nxk_take_answer("UF_VIEW_ask_perspective", &answer)) {
      *type = static_cast<int>(answer[0]);
      *distance = answer[1];
    } else {
      *type = v->perspective ? 2 : 0;
    }
    return 0;
  });
}
