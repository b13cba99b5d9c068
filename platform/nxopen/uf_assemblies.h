#pragma once
// Assemblies: instances of parts in parts, occurrences, reference sets. An instance (type
// 301, ours) lives in its parent part and names the child by its part file, a reference set
// and a placement (origin and the child's X and Y axes in the parent's coordinates). An
// occurrence (63) stands for a part at the end of a path of instances from a root part; the
// root's occurrences are made when first asked (the same path gives the same tag while the
// root is loaded) and are not saved. Opening a part opens its children whose files exist.

#include "platform/nxopen/uf_types.h"

// Places part file `part_to_add` (loaded, else opened) in `parent` as a new instance on
// `layer` (0: the work layer; -1 the original layers, ours: the work layer too): origin in
// parent units, csys_matrix the X and Y directions (made orthonormal). refset_name "" or null for "Entire Part", else a reference set of the
// child, "Entire Part" or "Empty". 990004 no such file, 990008 a placement that is not valid,
// a part that would hold itself, an unknown reference set. [out] the instance, the load
// status.
int UF_ASSEM_add_part_to_assembly(tag_t parent, const char* part_to_add, const char* refset_name,
                                  const char* instance_name, const double origin[3],
                                  const double csys_matrix[6], int layer, tag_t* instance,
                                  nx_load_status* status);
// The next instance in `part` after `instance` (0: the first); 0 after the last.
tag_t UF_ASSEM_cycle_inst_of_part(tag_t part, tag_t instance);
// The root occurrence of a part that holds instances, else 0.
tag_t UF_ASSEM_ask_root_part_occ(tag_t part);
// The child occurrences of an occurrence, in instance order ([out] allocated, UF_free; null
// when none); returns their count, -1 for a tag that is no occurrence.
int UF_ASSEM_ask_part_occ_children(tag_t part_occ, tag_t** children);
// The occurrence of `instance` under occurrence `parent_occ`, 0 when the instance is not of
// the part parent_occ stands for.
tag_t UF_ASSEM_ask_part_occ_of_inst(tag_t parent_occ, tag_t instance);
// The instance of an occurrence (0 for a root occurrence or a non-occurrence).
tag_t UF_ASSEM_ask_inst_of_part_occ(tag_t part_occ);
// The part an occurrence stands for, the prototype object of an object occurrence (0 when
// not loaded, gone, or not an occurrence).
tag_t UF_ASSEM_ask_prototype_of_occ(tag_t occ);
// 1 for an occurrence (of a part or of an object), else 0.
int UF_ASSEM_is_occurrence(tag_t tag);
// The object occurrence after `entity` (0: the first) in part occurrence `part_occ`, 0 after
// the last or for a tag that is no part occurrence. A part occurrence holds the modelling
// objects (points, curves, sheets and solid bodies, datums, csys, facet models) of its part
// that its reference set holds ("Entire Part": all, "Empty": none), in the part's order; an
// object occurrence has its prototype's type and subtype and keeps its tag while the root
// is loaded. The root occurrence holds the root part's own objects, not occurrences of them.
// Mass properties and the body type take body occurrences, placed in the root.
tag_t UF_ASSEM_cycle_ents_in_part_occ(tag_t part_occ, tag_t entity);
// Opens the part of an occurrence when it is not loaded. 990004 when its file is missing.
int UF_ASSEM_ensure_child_loaded(tag_t part_occ, nx_load_status* status);
// Of an occurrence (an instance's, not the root's): part file, reference set, instance name
// (NXK_PART_NAME_BUFSIZE, NXK_TEXT_BUFSIZE, NXK_TEXT_BUFSIZE bytes), the instance's origin
// and rows in its parent, and the transform from the occurrence's part to the root
// (row-major 4 x 4: rotation in [0..2][0..2], translation in [0..2][3], last row 0 0 0 1).
// An instance answers the same of itself, its transform the map to the part holding it.
int UF_ASSEM_ask_component_data(tag_t part_occ, char part_name[], char refset_name[],
                                char instance_name[], double origin[3], double csys_matrix[9],
                                double transform[4][4]);
// A reference set (64) of the work part named `name` (a valid expression-style name, unique
// among the part's reference sets) at origin with matrix rows, holding members (objects of
// the part). 990012 name in use, 990008 a bad member or matrix.
int UF_ASSEM_create_ref_set(const char* name, const double origin[3], const double matrix[9],
                            const tag_t* members, int n_members, tag_t* ref_set);
// Adds members (each once; ones held already are passed over).
int UF_ASSEM_add_ref_set_members(tag_t ref_set, int n_members, const tag_t* members);
// Name (NXK_TEXT_BUFSIZE bytes), origin, rows and members (allocated, UF_free; null when
// none) of a reference set.
int UF_ASSEM_ask_ref_set_data(tag_t ref_set, char name[], double origin[3], double matrix[9],
                              int* n_members, tag_t** members);

// ---- assembly reads ----
// The map of an occurrence (a part's or an object's) from its part to the root part
// (row-major 4 x 4 as ask_component_data's, translation in the root's units); identity for
// the root occurrence (an armed answer of 16 values replaces it). 990002 for a tag that is no
// occurrence.
int UF_ASSEM_ask_transform_of_occ(tag_t occ, double transform[4][4]);
// The occurrences of `instance` in the display part's assembly tree, depth first ([out]
// allocated, UF_free; null when none); returns their count, -1 for a tag that is no instance.
int UF_ASSEM_ask_part_occs_of_inst(tag_t instance, tag_t** part_occs);
// The part holding `instance`, 0 for a tag that is no alive instance.
tag_t UF_ASSEM_ask_parent_of_instance(tag_t instance);
// The work part (0 none); set: a loaded part becomes the work part, the display part stays.
tag_t UF_ASSEM_ask_work_part();
int UF_ASSEM_set_work_part(tag_t part);
// [out] 1 when a reference set of the object's part holds the object, else 0.
int UF_ASSEM_is_ref_set_member(tag_t object, int* is_member);
// [out] the reference sets of the object's part that hold it, in pid order, allocated
// (UF_free; null when none).
int UF_ASSEM_ask_ref_sets(tag_t object, int* n_ref_sets, tag_t** ref_sets);
// [out] the alive members of a reference set in order, allocated (UF_free; null when none).
int UF_ASSEM_ask_ref_set_members(tag_t ref_set, int* n_members, tag_t** members);

// Arrangements (303, fixture objects named as the arrangement) of an assembly part, in pid
// order; the first is the default, and active until another is set; a part occurrence uses
// its part's active arrangement until set. Not saved. 990002 for a tag of another kind.
int UF_ASSEM_ask_arrangements_in_part(tag_t part, int* n_arrangements, tag_t** arrangements);
int UF_ASSEM_ask_default_arrangement(tag_t part, tag_t* arrangement);
int UF_ASSEM_ask_active_arrangement(tag_t part, tag_t* arrangement);
int UF_ASSEM_set_active_arrangement(tag_t arrangement);
int UF_ASSEM_ask_used_arrangement(tag_t component, tag_t* arrangement);
// `arrangement` an arrangement of the component's part (990008 else).
int UF_ASSEM_set_used_arrangement(tag_t component, tag_t arrangement);
// [out] the name, allocated (UF_free).
int UF_ASSEM_ask_name_of_arrangement(tag_t arrangement, char** name);
// [out] an instance's origin and rows in its parent (as add_part_to_assembly placed it); for
// a reference set its origin and rows in its part (as create_ref_set made it).
int UF_ASSEM_ask_orientation(tag_t instance, double origin[3], double csys_matrix[9]);
// [out] the part's explosions: none in this stand-in (0 and null).
int UF_ASSEM_ask_explosions(tag_t part, int* n_explosions, tag_t** explosions);

// ---- explosions, hidden components, parents ----
// An explosion of a root part's assembly (ours; made only by fixtures, prt_format.md R6E): the
// views that show it and the positions it gives components.
constexpr int UF_explosion_type = 351;
// [out] the explosion a view of the part shows, 0 when none. 990002 for a non-view.
int UF_ASSEM_ask_view_explosion(tag_t view, tag_t* explosion);
// [out] a part occurrence's position in an explosion of its root part: 4 x 4 by rows
// (rotation, translation in the root's units, last row 0 0 0 w as recorded); a component
// the explosion does not move answers where the assembly places it (an armed answer of 16
// values replaces it). 990002 for other objects, 990008 an occurrence of another root.
int UF_ASSEM_ask_comp_position(tag_t explosion, tag_t part_occ, double position[16]);
// [out] the part occurrence a shadow occurrence of an explosion stands for: the stand-in
// makes no shadows, so 0 for every object.
int UF_ASSEM_ask_exploded_object(tag_t object, tag_t* exploded);
// [out] the part occurrences of the view's part hidden in the view (HideComponentBuilder),
// depth first (allocated, UF_free; null when none). 990002 for a non-view.
int UF_ASSEM_ask_hidden_comps(tag_t view, int* n_comps, tag_t** comps);
// [out] the part occurrence that holds a part occurrence (the root occurrence for a
// component of the root), 0 for the root occurrence. 990002 for other objects.
int UF_ASSEM_ask_parent_component(tag_t part_occ, tag_t* parent);
// The part occurrence an object occurrence lies in; for a part occurrence its parent (0
// for the root's); 0 for an object that is no occurrence or a bad tag.
tag_t UF_ASSEM_ask_part_occurrence(tag_t occurrence);

// ---- object occurrences by prototype ----
// The occurrence in part occurrence `part_occ` (not the root's) of `object`, an alive object
// of the part it stands for: a modelling object as cycle_ents_in_part_occ lists them, or a
// face or edge of a body, whatever the reference set holds; the same tag while the root is
// loaded. 0 for a part occurrence, an object of another part or of another kind.
tag_t UF_ASSEM_find_occurrence(tag_t part_occ, tag_t object);
