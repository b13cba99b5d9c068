#pragma once
// What the extrude and extruded-sweep readers share: their working profile and limits, the
// end planes, the trim faces of their "until" limits, and the contour taken from a planar
// cap face of the feature when the profile gives no plane or the extrusion has offsets.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "gco/block.h"

struct extrude_profile {
  std::vector<int> curves;       // curve gco_ids, loop after loop
  std::vector<int> loop_counts;  // curves per loop
  double cplane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // origin, u, v
  bool settled = true;
  double dir[3] = {0, 0, 0};
  double lim[2] = {0, 0};
  std::string lim_text[2] = {"0", "0"};
  double off[2] = {0, 0};
  std::string off_text[2] = {"0.0", "0.0"};
};

// How the two readers differ inside the contour search: the EXTRUDE reader's own rules
// (unite and subtract checked, lines straight to the progress file) or the sweep's
// (subtract only, its direction times the dot product, lines through the printers). A
// contour found at the far end of a feature no boolean rule turned sweeps back over it.
enum class contour_rules { extrude, sweep };

// The contour from the first planar face of feat[index] not parallel to the direction:
// plane, loops (outer loop first), limits shifted to start at 0, offsets 0 "0.0", the
// direction corrected for a feature booleaned at creation. The feature is made active again
// first (sup released). 0; -2 (after "Error : ...", *n_booleaned back at booleaned_on_entry)
// when the feature has no faces or none fits.
int contour_from_feature_faces(contour_rules rules, int index, feat_struc* feat, int count, gco_slot* slots,
                               int capacity, int* next_gco_id, int* n_booleaned, int booleaned_on_entry,
                               read_suppression* sup, extrude_profile* p);

// With two or more loops in p (frame cplane): the one loop inside no other first, then the
// others in their order ("<FEAT> - Multiple domain inout problem %d" and the order kept
// when not exactly one loop is outside all others). n: the slots in use.
void put_outer_loop_first(contour_rules rules, gco_slot* slots, int n, int capacity, extrude_profile* p);

// The trim faces of a feature's "until" limits: per reference named as a trim face, the
// face (read_ref_face_of_kind), else for a datum plane (NX type 197) its plane slot (type
// 22, id the reference's tag) found among the first *next_gco_id slots or read into the
// next one from its feature (header 600 type 22 on layer, 'm', 'y', 'n', 'g'; id the
// plane's own tag, so that a later reference to it finds that slot rather than reading the
// plane again). [out] faces and flags (1 each) in reference order; a reference that gives
// neither is left out. The two plane lines go straight to the progress file.
void read_trim_faces(const feature_refs& refs, int layer, gco_slot* slots, int capacity, int* next_gco_id,
                     std::vector<int>* faces, std::vector<int>* flags);

// Appends the linear sweep primitive (psol kind 8) of p with the trim faces: one gets
// flag 8, two the flags 5 and 8. The end planes are the contour plane moved by each limit
// along the direction when the plane is settled, else the preset frame. 0; -1 when no slot
// is left or the direction is zero (nothing made).
int append_linear_sweep(tag_t tag, int layer, int index, feat_struc* feat, const extrude_profile& p,
                        std::vector<int> faces, std::vector<int> flags, double taper, const std::string& taper_text,
                        gco_slot* slots, int capacity, int* next_gco_id);

// Text of a value as "%.16g".
std::string g16(double v);
