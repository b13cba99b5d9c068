#pragma once
// The B-rep entities a feature names (its edges, faces and datum planes) brought into the
// GCO block through the kernel, a face that is there already found again. Slots a kernel
// read adds get the last header flag 'g'; a face read as a hidden reference has its slot ids
// negated (0 becomes -1), so it counts as removed while its gco_id stays valid.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Sets ps_length_scale to 1000 / run_options.units_factor (1000 when that is not above 0).
void set_feature_ps_scale();

// NX edge `edge` into slots[*counter ...] (capacity slots in all). 0 and *gco_id the GCO edge;
// -1 when it is no edge, not alive (nor its alive successor), there is no room or the kernel
// read fails; -99 for a smart container (the caller expands it); the NX status when a query
// fails.
int read_feature_edge(tag_t edge, gco_slot* slots, int* counter, int capacity, int* gco_id);

// NX face *face (its alive successor written back) into slots[*counter ...]. A face whose
// kernel tag (or its negation) is the id of a used face slot is that slot: 0, nothing added.
// Else read with ps_recovery_switch cleared for the call; slots from mark (mark >= 1, else
// *counter) to the new counter get flag 'g', and a negative mark negates the new slots' ids.
// 0 and *gco_id; -1 when no face, not alive or not read; the NX status when a query fails.
int read_feature_face(tag_t* face, gco_slot* slots, int* counter, int capacity, int* gco_id,
                      int mark);

// Index of the first face slot among slots[0 .. n-1] whose id is ps_tag or -ps_tag; -1.
int find_face_by_ps_tag(int ps_tag, const gco_slot* slots, int n);

// The occurrence-th (1 for the first) of the n references whose name classifies as `kind`:
// a face (read hidden, or found again as read_feature_face finds it) or a datum plane (the
// plane slot of that tag, else a new plane slot with id minus the tag). Dead references of that kind are
// replaced in tags by their alive successors on the way. Read or found: 0, *gco_id, *found 1
// and *count + 1; else -1 with *gco_id -1 and *found 0.
int read_ref_face_of_kind(gco_slot* slots, int* counter, int capacity, int n,
                          const char* const* names, tag_t* tags, int kind, int occurrence,
                          int* count, int* gco_id, int* found);

// The plane slot (type 22) below counter whose id is tag or -tag, -1 when none.
int find_plane_slot(tag_t tag, const gco_slot* slots, int counter);

// For a smart container (113): its faces appended to tags, each named "Face_ref" in names,
// and -99 (also when NX fails or gives no face); 0 and nothing changed for other objects.
int get_smart_face_container_faces(tag_t object, std::vector<tag_t>* tags,
                                   std::vector<std::string>* names);
