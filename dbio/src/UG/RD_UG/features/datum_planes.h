#pragma once
// Datum planes of NX features as hidden GCO planes (one per DATUM_PLANE feature however
// many features use it), and the cutting objects of a trim-sheet feature.

#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The plane of DATUM_PLANE feature `dplane` into the slot's entity record (which must be
// empty): origin and normal from NX, the origin scaled from part to run units (1/25.4 for
// a metric part in an inch run, 25.4 for an inch part in a metric run, else unscaled), the
// record by plane_from_point_normal. 0; -1 (NX's failure reported, slot unchanged) when NX
// cannot describe the plane or no record can be made.
int read_datum_plane_parms(tag_t dplane, gco_slot* slot);

// The GCO plane of the first parent of feats[index] whose NX name holds "DATUM_PLANE":
// found among the block's planes (type 22) by the feature's tag as slot id, else read into
// the next slot (header 600: type 22, `layer`, 'm', 'y', 'n', 'g'; no relations or
// attributes; the feature's tag as id). Found or read: *count grows by 1 and *gco_id is
// the plane's slot. Without such a parent, or when the plane cannot be read (debug error
// line, no slot taken), nothing changes. Returns 0 (-1 only for bad arguments).
int read_feature_datum_plane(gco_block* block, int layer, int* count, int* gco_id,
                             const feat_struc* feats, int n_feats, int index);

// The cutting objects of trim-sheet feature `trim` (feats[index]): the sheet body feature
// that trims (only when exactly one trimming body was counted among its parents, and only
// as the first entry), the datum-plane features of its datum-plane references (type 197)
// and its plane references (46). [out] tags and types, parallel, *n_out entries (lists
// emptied first). NX failures are reported and the collection goes on. Returns the last NX
// status.
int get_trim_sheet_parents(tag_t trim, int index, const feat_struc* feats, int n_feats,
                           int* n_out, std::vector<tag_t>* tags, std::vector<int>* types);
