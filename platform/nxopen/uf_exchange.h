#pragma once
// Objects between parts: importing a part file's modelling objects into the work part, and
// exporting objects of a part into another part file.

#include "platform/nxopen/uf_types.h"

// How an import treats what it brings (only layer_mode acts: 1 keeps each object's layer,
// 0 puts them on the work layer; the others are kept).
struct nx_import_part_modes {
  int layer_mode = 0;
  int group_mode = 0;
  int csys_mode = 0;
  int plist_mode = 0;
  int view_mode = 0;
  int cam_mode = 0;
  int use_search_dirs = 0;
};

// Export options: new_part 1 makes a new part file (not available here: 990003); the
// parameter and expression modes are kept only (features and expressions never go along).
struct nx_export_options {
  int new_part = 0;
  int params_mode = 0;
  int expression_mode = 0;
};

constexpr int NXK_ERR_NOT_TRANSFERABLE = 641075;

// Copies the modelling objects of part file `part_name` (points, curves, B-surfaces, planes,
// datums, csys with their matrices, solid and sheet bodies, facet models; not features,
// expressions, sketches, instances, groups, drawings) into the work part, placed by
// p -> scale R p + dest_point (R's X and Y rows dest_csys, made orthonormal; lengths in the
// file's units turned into the work part's), in a new group ([out] group). A smart point
// comes as a plain point. 990004 no such file, 990006 not a valid part, 990007 no work part,
// 990008 a placement that is not valid or a scale not above 0, or the work part's own file.
int UF_PART_import(const char* part_name, const nx_import_part_modes* modes,
                   const double dest_csys[6], const double dest_point[3], double scale,
                   tag_t* group);

// [out] 1 when objects of `type` can be exported (the import's kinds, matrices and
// drawings), else 0. 990008 for a type the stand-in does not keep.
int UF_OBJ_is_type_transferable(int type, int* transferable);

// Copies objects (of one part) into part `new_part_name` ("name" or "name.prt"): the loaded
// part of that file, else the file, opened, changed, saved and closed. Objects a copy stands
// on (matrices) go along, and a drawing's sheet view with its settings. The transferable
// ones are copied even when some are not, which gives 641075; so does a drawing whose name
// the target's drawings (or views, for its sheet view) hold already, which stays behind. 990001 a bad tag, 990008 objects of several parts or into their own part,
// 990004 no such part.
int UF_PART_export_with_options(const char* new_part_name, int n_objects, const tag_t* objects,
                                const nx_export_options* options);

constexpr int UF_pattern_type = 10;  // a pattern part placed in a part

// Retrieves pattern part file `file` into the work part as a pattern ([out] its tag) named
// `pattern_name` ("" or null: the file's name without folder and extension). params: the
// placement matrix by rows (orthonormal, right-handed), the position x, y, a value kept, and
// the scale (not 0; a negative scale places the pattern mirrored); scale_mode 1 or 2. The
// pattern keeps the file's name, not its contents.
// 990004 no such file, 990006 not a valid part, 990007 no work part, 990008 bad values.
int uc5823(const char* file, const char* pattern_name, int scale_mode, const double params[13],
           tag_t* pattern);
// The display settings of pattern `pattern`, each 0 or 1 (else 990008): its origin marker
// shown (1, the default) or not, and two more kept (default 0). Saved with the pattern.
int UF_PATT_set_params(tag_t pattern, int origin_marker, int second, int third);
// [out] a pattern's file (NXK_PART_NAME_BUFSIZE bytes), scale mode and parameters.
int nxk_ask_pattern(tag_t pattern, char file[], int* scale_mode, double params[13]);
// [out] its display settings (UF_PATT_set_params; the defaults 1, 0, 0 when never set).
int nxk_pattern_display(tag_t pattern, int settings[3]);
// [out] a pattern's data: its name (NXK_TEXT_BUFSIZE), its pattern part file as placed
// (NXK_PART_NAME_BUFSIZE), 1 when it is view-dependent (else 0), its layer, its retrieve
// status (1 while the pattern part file can be read, 0 once it cannot) and the 13 placement
// values uc5823 took. 990001 a bad tag, 990002 not a pattern; outputs empty and 0 then.
int uc5822(tag_t pattern, char name[], char part_name[], int* view_dep, int* layer,
           int* retrieve_status, double params[13]);
