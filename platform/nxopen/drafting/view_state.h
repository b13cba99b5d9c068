#pragma once
// Views, drawings' view state, layouts, view-dependent edits, cameras and lightweight sections
// of one part (prt_format.md, "Views"). Internal to platform/nxopen.

#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "platform/nxopen/uf_views.h"

// The kinds of a view object (type 60), its subtype.
constexpr int NXK_VIEW_MODEL = 0;     // a modelling view
constexpr int NXK_VIEW_SHEET = 1;     // a drawing's own view, "<drawing>@0"
constexpr int NXK_VIEW_MEMBER = 2;    // a model view placed on a drawing
constexpr int NXK_VIEW_SECTION = 3;   // a simple section member view
constexpr int NXK_VIEW_LW_SECTION = 17;  // a lightweight section modelling view (NX's subtype)

struct nxk_view {
  int kind = NXK_VIEW_MODEL;
  int drawing = 0;  // sheet, member and section views: the drawing's pid
  int source = 0;   // member and section views: the model (or parent) view's pid
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows X, Y, Z of the view in the model
  double centre[3] = {0, 0, 0};                    // model coordinates
  double scale = 1.0;
  int clip_status[2] = {1, 1};  // front, back: 1 off, 2 at the distance, 3 automatic
  double clip[2] = {0, 0};      // front, back distances along the view's Z
  int own_layers = 0;           // 1: layers[] rules, 0: the part's layer status
  int layers[NXK_MAX_LAYER] = {};
  int settings[6] = {1, 1, 1, 1, 1, 1};
  nx_view_display display;
  nx_sxview_display sx;
  double ref[2] = {0, 0};       // member views: the reference point on the sheet
  int has_rect = 0;
  double rect[4] = {0, 0, 0, 0};  // member views: xmin ymin xmax ymax on the sheet
  double angle = 0.0;           // member views: degrees
  int perspective = 0;
  int sync = 0;
  int out_of_date = 0;
  int fitted = 0;
};

// A view-dependent edit of an object in a view: colour, font (0 hides it) and width (-1
// unchanged) over the parameter range [p0, p1].
struct nxk_view_edit {
  int object = 0;
  int view = 0;
  int color = -1;
  int font = 0;
  int width = -1;
  double p0 = 0.0;
  double p1 = 1.0;
};

struct nxk_layout {
  std::string name;
  int arrangement = 1;
  double scale = 1.0;
  std::vector<int> views;  // pids
};

// A camera object (type 59).
struct nxk_camera {
  double position[3] = {0, 0, 1};
  double target[3] = {0, 0, 0};
  double magnification = 1.0;
  double field_of_view = 30.0;  // degrees
  int view = 0;                 // the view it was last applied to
};

struct nxk_lw_section {
  std::string name;
  int view = 0;
  double origin[3] = {0, 0, 0};
  double normal[3] = {0, 0, 1};
  std::vector<int> bodies;  // pids
  // Its dynamic section (V R9K): type 0 one plane (the plane above), 1 two parallel planes, 2
  // a box; clip type 1 a clip slice; the clip and cap shown; the cap colour (RGB 0-1); the
  // box's X, Y and Z axis planes (origin, unit normal); the thickness of the section plane
  // and of each box axis; the section curves (pids of lines, arcs, conics, splines).
  int type = 0, clip_type = 0, show_clip = 1, show_cap = 1;
  double cap_rgb[3] = {1, 0, 0};
  double axis_origin[3][3] = {};
  double axis_normal[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double thickness[4] = {0, 0, 0, 0};
  std::vector<int> curves;
  int dynamic_read = 0;  // while a file is read: its R9K line came
  // Further dynamic-section settings (V R9Q, written only when not these defaults): planes
  // locked, all intersecting bodies loaded, sections in series (>= 1), the offset and
  // rotation angle (degrees) of the section plane and of each box axis, the orientation
  // (rows, orthonormal).
  int lock_planes = 0, load_all = 0, in_series = 1;
  double offset[4] = {0, 0, 0, 0}, angle[4] = {0, 0, 0, 0};
  double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int settings_read = 0;  // while a file is read: its R9Q line came
};

struct nxk_view_state {
  int made = 0;           // the standard views and layout L1 exist
  int work_view = 0;      // pid
  int current_drawing = 0;
  int auto_update = 0;
  int members_made = 0;   // member views named "<view>@<n>" so far
  std::string layout;     // the current layout
  std::map<int, nxk_view> views;            // by view pid
  std::map<int, nxk_view> saved;            // by view pid: each view as last saved (or made, or read)
  std::map<int, int> size_codes;            // drawing pid -> standard size code (non-zero)
  std::map<int, int> dependent;             // object pid -> the view it depends on
  std::vector<nxk_view_edit> edits;         // in the order made
  std::vector<nxk_layout> layouts;          // in the order made
  std::map<int, nxk_camera> cameras;        // by camera pid
  std::vector<nxk_lw_section> sections;     // in the order made
  // (object, view) of the whole-object erase edits, while erased_ok (made again when not).
  std::set<std::pair<int, int>> erased;
  int erased_ok = 0;
};
