#pragma once
// Smart objects (scalars, points of three scalars, assembly-context transforms) and WAVE
// linked bodies. A smart object lives in the part of its `object_in_part` (a part tag or an
// object of the part) and is saved with it; it keeps the values it was made with.

#include "platform/nxopen/uf_types.h"

constexpr int UF_scalar_type = 310;  // ours: a smart scalar
constexpr int UF_xform_type = 311;   // ours: a smart transform

// Update options (kept, not acted on: nothing here changes after it is made).
constexpr int UF_SO_update_within_modeling = 0;
constexpr int UF_SO_update_after_modeling = 1;
constexpr int UF_SO_dont_update = 2;
constexpr int UF_SO_update_after_parent_body = 3;

// A scalar of `value`. 990001 for an object_in_part that names no part or object, 990010 a
// deleted one, 990008 an update option outside 0-3 or a value that is not finite.
int UF_SO_create_scalar_double(tag_t object_in_part, int update_option, double value,
                               tag_t* scalar);
// [out] a scalar's value. 990002 for another object.
int UF_SO_ask_double_of_scalar(tag_t scalar, double* value);
// A point (2/0) at the values of three scalars of the same part (x, y, z in its units); the
// scalars cannot be deleted while it lives (990008). 990002 for a tag that is no scalar,
// 990008 one of another part or a bad update option.
int UF_SO_create_point_3_scalars(tag_t object_in_part, int update_option,
                                 const tag_t scalars[3], tag_t* point);
// A transform from part occurrence `from_part_occ` of the tree of object_in_part's part to
// that part (`to_part_occ` 0: the root; any other 990003): the occurrence's placement at the
// time of the call, in the part's units. 990002 for a tag that is no part occurrence of that
// tree.
int UF_SO_create_xform_assy_ctxt(tag_t object_in_part, tag_t from_part_occ, tag_t to_part_occ,
                                 tag_t* xform);
// [out] a transform's 3 x 4 map (rotation rows, then the translation in the part's units).
int UF_SO_ask_xform_matrix(tag_t xform, double map[12]);

// A linked body feature in object_in_part's part: a copy of solid or sheet body `body` (a
// body of a loaded part, not an occurrence) moved by `xform` (a transform of that part, or 0
// for none: the body as it lies in its own part). The copy does not follow later changes of
// the body (the link is recorded, `associative` kept). UF_MODL_ask_feat_body gives the new
// body. 990002 for a body or xform of the wrong kind, 990008 an xform of another part.
int UF_WAVE_create_linked_body(tag_t body, tag_t xform, tag_t object_in_part, int associative,
                               tag_t* feature);

// ---- link reads ----
// [out] the body a linked body feature copied, when its part is loaded (allow_load 1: opened
// quietly if need be) and the body lives, else 0. 990002 for a feature of another kind.
int UF_WAVE_ask_link_source(tag_t linked_feature, int allow_load, tag_t* source);
// [out] 1 when the link is broken: it names no source, or its source part is loaded without
// the body; 0 when the body lives or its part is not loaded.
int UF_WAVE_is_link_broken(tag_t linked_feature, int* broken);

// The unit vector of a smart direction (330; fixture files only). 990002 for another object.
int UF_SO_ask_direction_of_dirr(tag_t direction, double vector[3]);
// ---- smart relations ----
// The kinds of relation asked (the values the callers pass; others 990008).
constexpr int UF_SO_ASK_ALL_PARENTS = 26;
constexpr int UF_SO_ASK_ALL_CHILDREN = 11;
// The status of a smart question on an object that is no smart object (ours: NX's code).
constexpr int NXK_SO_NOT_SMART = 1105043;
// [out] the smart parents of a smart object (allocated, UF_free; null when none): a point of
// three scalars has its scalars; fixtures record the parents of others (prt_format.md, R6S).
// Scalars and transforms have none. 1105043 for an object that is no smart object.
int UF_SO_ask_parents(tag_t object, int type, int* n_parents, tag_t** parents);
// [out] the smart objects of the object's part whose parents include it, in pid order.
int UF_SO_ask_children(tag_t object, int type, int* n_children, tag_t** children);
// [out] the scale of a transform (the length of its first row: 1 for the transforms made
// here), or the scale a fixture records for an object. 990002 for other objects.
int UF_SO_ask_scale_of_xform(tag_t xform, double* scale);
