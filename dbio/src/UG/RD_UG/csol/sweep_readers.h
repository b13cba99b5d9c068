#pragma once
// The EXTRUDE reader and the readers of NX's older sweeps (feature type SWP104): each turns
// one feature into a sweep primitive at slots[*next_gco_id] with the conventions of
// feature_readers.h. Results: 0 made; -1 made, but some profile or guide curves gave no
// curve; -2 skipped; -99 the body's rebuild must stop (no profile curve and the feature has
// children, outside single_feature_mode).

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// An extrusion's parameters, each value with the text that goes into the primitive (the
// feature's expression k, else the value as "%g").
struct extrusion_info {
  double taper = 0, lim[2] = {0, 0}, off[2] = {0, 0};
  std::string taper_text = "0.0", lim_text[2] = {"0.0", "0.0"}, off_text[2] = {"0.0", "0.0"};
  bool has_trim = false;
  double region_point[3] = {0, 0, 0};
  int region_specified = 0, solid_creation = 0;
  double dir[3] = {0, 0, 0};
};

// From UF_MODL_ask_extrusion and the feature's expressions (taper, limit 1, limit 2,
// offset 1, offset 2). 0, or -2 when NX refuses the extrusion.
int get_extrude_info(tag_t feature, extrusion_info* info);

// A linear sweep (psol kind 8). A member of a mirror set whose parent's primitive is in the
// block becomes a mirrored copy of it and of its contour curves, asking NX nothing.
int read_extruded_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                        int capacity, int* next_gco_id, int* n_booleaned);
// A rotational sweep (psol kind 6): angles in radians beside NX's texts. A revolution whose
// axis cannot be found is refused.
int read_revolved_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                        int capacity, int* next_gco_id);
// A sweep along guide curves (psol kind 27): its limits as the contour offsets.
int read_guided_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                      int capacity, int* next_gco_id);
// A pipe along guide curves (psol kind 7): radii half the diameters.
int read_cable_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                     int capacity, int* next_gco_id);

// The sweep reader of the feature's name (EXTRUDED, REVOLVED, SWEEP, CABLE); -2 for others.
// The feature frame is not used.
int process_swp104_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                           const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id,
                           int capacity, int* n_booleaned);
// An EXTRUDE (section) feature as a linear sweep (psol kind 8); a sketch behind it is read
// as a sketch record on layer 0 (and the primitive then too). 0 or -2. The feature frame is
// not used.
int process_extrude_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                            const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id,
                            int capacity, int* n_booleaned);
