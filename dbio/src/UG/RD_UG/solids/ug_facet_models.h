#pragma once
// NX facet models (type 139) as GCO facetted solids: fsol (type 28, optionally with a normal
// per point, the CGR layout) or fsol2 (type 47, per-vertex normals, facet colours and the
// facets grouped by B-rep face, re-facetted from the model's solid); and the test whether a
// feature marks a convergent body.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Points are scaled by the part's and the run's unit factors (inch part in a millimetre run
// x 25.4, the reverse / 25.4, else 1); normals are not. Vertices within 1e-5 / units_factor
// (and normals within 0.0001) merge.

// The facet model as an fsol (form 2851) in slots[gco_id].record (the header is the
// caller's). With fsol_cgr on and triangles only, the CGR layout: npts = 2n, the n normals
// after the n points, and the "CGR_FLAG" attribute. A facet of more than three vertices has
// domain count -2. 0; -1 (no record) for a model without vertices or without memory.
int RD_fsol_UG(tag_t model, gco_slot* slots, int gco_id);

// The facet model re-facetted from its available solid (at most 30 edges a facet, which
// becomes the session's default) as an fsol2 (form 2861) in slots[gco_id].record: facets by
// face of the solid, each with its face's packed RGB colour and face (the GCO id of the read
// solid's face among the first nsearch slots, else NX's facet face id). 0; -1 (no record)
// without an available solid, without vertices, for a failed facet count or without memory.
int RD_fsol2_UG(tag_t model, gco_slot* slots, int nsearch, int gco_id);

// 1 when the feature's name, feature name or type contains "Convergent", 0 when not, -1
// when the tag is not a feature. Works under an undo mark it undoes.
int is_convergent_body(tag_t feature);
