#pragma once
// GCO drawings (type 14) as NX drawings and GCO drawing views (type 15) as named NX
// modelling views, which the member-view step then places on their drawings; the view
// state the drawing writers share, and the drawing of a drawing-realm entity.

#include <string>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX name of the view being processed: a drawing's sheet view ("<NAME>@0"), a view's
// modelling view, then its member view. One per run; the writers of view-dependent
// entities read it.
std::string& ug_current_view_name();
// The member views placed in the current drawing-view pass (section views count too); the
// drawing-view driver resets it to 0 before each pass.
int& ug_member_view_count();

// The NX name of GCO drawing `drawing`: its name with fix_name_chars_ug applied, upper-cased.
std::string ug_drawing_nx_name(const char* drawing);

// The NX drawing of GCO drawing call.gco_id: units 1.0 (mm) or 25.4 (inch) within 1e-6
// ("Error - Drawing units are not handled by UG\n", -1); the size from the extents (a
// standard 11 x 17 in or 297 x 420 mm sheet when one side is 0 even after the empty views
// were removed), scale 1, the projection setting (else the seed's, else 1); the name as
// ug_drawing_nx_name. The current view name becomes "<NAME>@0" and the drawing's layer
// mask goes onto that sheet view (uc6447 mode 2). [out] tag: the drawing (0 when none).
// 0, or the failing NX status / -1 with the error flag set.
int create_drawing_ug(const ug_entity_call& call, tag_t* tag);

// The NX view of GCO view call.gco_id: a section view through create_section_view_ug, or
// (that failing, view_type set to 0) a modelling view "<NAME>_D" (longer than 27
// characters: its first 13 and last 13) saved from the work view, oriented by the first two
// rows of model_to_draw, fitted, with the environment's view settings and the view's layer
// mask; it becomes the work view and the current view name. [out] tag: the view. 0, or -1
// after the failing call's message (error flag set).
int define_drawing_view_ug(const ug_entity_call& call, tag_t* tag);

// Six display settings of the named view from QVC_UG_VIEW_SETTINGS (one digit each:
// 1-6, then four of 1-2, then 1-3; a digit out of range or missing changes nothing) and
// QVC_UG_SILHOUETTE_OFF (set: setting 5 becomes 2); written only when one changed. 0, or
// the failing NX status.
int apply_view_settings_env_ug(const char* view_name);

// 1 when entity type `entity_type` (0-255) is erased by the entity mask of drawing or view
// gco_id (its bit clear; a type past the mask's count is shown), 0 when not, -1 ("Error -
// wrong GCO type for entity type visibility check\n") for an entity that is neither.
int is_ent_type_erased_in_view(gco_block* block, int gco_id, int entity_type);

// The flags of layers 1-256 of drawing or view gco_id (flags[n - 1] for layer n), as
// uc6447 takes them.
void ug_layer_flags(gco_block* block, int gco_id, int flags[NXK_MAX_LAYER]);

// Every view of [first, end) placed on its drawing (one that shows nothing: its entities
// onto the drawing's sheet, or left in place with an error when its drawing is not in the
// range), under the pass rules; the extra slots [count, count + extra) hold view-dependent
// copies. 0.
int wr_drawing_views_ug(gco_block* block, int first, int end, int extra);
// [out] drawing_id: the gco id of a drawing-realm entity's drawing, opened (-1 for other
// entities, 0). -1 when it cannot be found (drawing_id -1) or opened (drawing_id the one found).
int open_entity_drawing_ug(gco_block* block, int gco_id, int* drawing_id);
