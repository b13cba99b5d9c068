#pragma once
// Bodies through the kernel stand-in: import, partitions, the maps between NX objects and
// kernel tags, body, face and edge questions, mass, tiny geometry, consistency, healing,
// density and facets of a solid. A body (70/0) holds one kernel body; at the first question
// about it, each of its faces and edges becomes an object (70/2, 70/3) in the kernel's walk
// order. Lengths in part units (the kernel works in metres); face and edge parameters are
// the kernel's (types.md). Outputs are zeroed on failure; a kernel tag given where an NX tag
// belongs is a bad tag (990001).

#include "platform/nxopen/uf_types.h"

// ---- PS ----
// Receives kernel part file `file` into the current partition and puts each root body, or
// each body instanced in a root assembly (a copy moved by its instances' transforms, at any
// depth; the assembly goes), into the work part as a body object, appended to `bodies` in
// file order. 990004 missing file, 990006 a file the kernel refuses (nothing made).
int UF_PS_import_data(const char* file, nx_list_p bodies);
// A new kernel partition ([out] its NX tag); the current partition stays.
int UF_PS_create_partition(tag_t* partition);
// Makes `partition` (a tag of UF_PS_create_partition, or 0 the session's first) current.
int UF_PS_set_current_partition(tag_t partition);
// Adopts kernel body `ps_body` into the work part as a body object (the existing object
// when it has one). 990001 when ps_body is no kernel body, 990002 for a wire or minimum body.
int UF_PS_create_obj_from_ps_tag(int ps_body, tag_t* object);
// The kernel tag of a body, face or edge object (of a body occurrence: its prototype's).
// 990002 for other objects.
int UF_PS_ask_ps_tag_of_object(tag_t object, int* ps_tag);
// The object of a kernel body, face or edge (faces and edges made if need be). 990001 when
// the kernel tag has no object.
int UF_PS_ask_object_of_ps_tag(int ps_tag, tag_t* object);

// ---- bodies, faces, edges ----
// 5601 solid, 5602 sheet (5603 minimum, 5604 wire: ours); a body occurrence its prototype's.
int UF_MODL_ask_body_type(tag_t body, int* type);
// [out] a new list (UF_MODL_delete_list) of the body's faces or edges, in kernel order.
int UF_MODL_ask_body_faces(tag_t body, nx_list_p* faces);
int UF_MODL_ask_body_edges(tag_t body, nx_list_p* edges);
int UF_MODL_ask_face_body(tag_t face, tag_t* body);
int UF_MODL_ask_edge_body(tag_t edge, tag_t* body);
// Box of a body, face, edge or curve: min x, y, z, max x, y, z (part units).
int UF_MODL_ask_bounding_box(tag_t object, double box[6]);
// Face type (types.md: 16 cylinder, 17 cone, 18 sphere, 19 torus or spun, 20 swept,
// 22 plane, 43 B-surface, 66 other).
int UF_MODL_ask_face_type(tag_t face, int* type);
// Type, a point and direction (plane: its origin and normal; cylinder, cone, torus, spun:
// axis point and direction; sphere: centre), the face's box, radius (cylinder, sphere,
// cone at its point, torus major), rad_data (cone half angle, torus minor) and norm_dir (1
// the face normal along the surface normal, -1 against).
int UF_MODL_ask_face_data(tag_t face, int* type, double point[3], double dir[3],
                          double box[6], double* radius, double* rad_data, int* norm_dir);
// The face's parameter box: u min, u max, v min, v max.
int UF_MODL_ask_face_uv_minmax(tag_t face, double uv[4]);
// The face's point nearest ref_point: its parameters and the point.
int UF_MODL_ask_face_parm(tag_t face, const double ref_point[3], double parm[2],
                          double face_point[3]);
// At parameters `parm`: the point, first and second derivatives (du, dv, duu, dvv), the
// unit face normal (out of the face's side) and the principal radii of curvature (0 where
// flat).
int UF_MODL_ask_face_props(tag_t face, const double parm[2], double point[3], double du[3],
                           double dv[3], double duu[3], double dvv[3], double unit_normal[3],
                           double radii[2]);
// The kernel's curve type of the edge (3001 line, 3002 circle, 3003 ellipse, 3005 B-curve,
// 3006 SP-curve; a trimmed curve gives its basis's).
int UF_MODL_ask_edge_type(tag_t edge, int* type);

// Mass properties of n bodies: type 1 solids, 2 sheets; units 1 (lb, in) or 4 (kg, m);
// density 0 (each body's own, else 1) or > 0; accuracy 1 with acc_value[0] in (0, 1].
// mass_props[47]: 0 area, 1 volume (0 for sheets), 2 mass, 3-5 centre, the rest 0;
// statistics[13] zeroed. A body occurrence counts as its prototype placed in the root part.
// Takes an answer: values 0-5 (area, volume, mass, centre) of a call that succeeds.
int UF_MODL_ask_mass_props_3d(const tag_t* bodies, int n, int type, int units, double density,
                              int accuracy, const double* acc_value, double mass_props[47],
                              double statistics[13]);
// Tiny: the body's box diagonal and every edge shorter than max(tolerance, the part's
// distance tolerance). [out] 1 and the body (allocated, UF_free) when tiny, else 0 and null.
int UF_MODL_ask_tiny_geometry(tag_t body, double tolerance, int* n_tiny, tag_t** tiny);
// The kernel check of the body: [out] its faults, a code (the check's state) and the object
// at fault (face, edge, else the body) each, allocated (UF_free). Takes an answer
// (nxk_answer): codes, one per fault, on the body.
int UF_MODL_ask_body_consistency(tag_t body, int* n_faults, int** codes, tag_t** objects);

// A problem state of healing.
struct nx_brep_state {
  int code = 0;        // 209-225
  tag_t object = 0;    // face, edge or body
  int flags = 0;       // bit 0: fixed
};
// Heals a body (options 4, tolerance > 0 in part units): the kernel's mend; one state per
// fault the check found before, code 214 inside out, 215 self-intersecting, 220 vertex not
// on curve, 222 vertex not on surface, 223 edge not on surface, 224 loop inconsistent, 213
// any other; bit 0 set when the fault is gone after. [out] states allocated (UF_free), null
// when none. Takes an answer: pairs (code, flags).
int UF_BREP_heal_body(tag_t body, int options, double tolerance, int* n_states,
                      nx_brep_state** states);

// Topology read-outs and builders of other stand-ins: 990003 here, outputs null.
// A node of a B-rep topology tree (type 5 face, 8 edge, 9 vertex carry geometry); a node can
// be the child of more than one parent (shared edges and vertices).
struct nx_brep_topology;
struct nx_brep_child {
  nx_brep_topology* child = nullptr;
  int orientation = 0;
};
struct nx_brep_topology {
  int type = 0;
  tag_t tag = 0;
  int num_children = 0;
  nx_brep_child* children = nullptr;  // num_children entries
  void* user_data = nullptr;
  int u_data = 0;
};
struct nx_brep_geometry;
int UF_BREP_ask_topology(tag_t body, int flag, nx_brep_topology** topology, int* n_states,
                         nx_brep_state** states);
int UF_BREP_ask_geometry(nx_brep_topology* node, int flag, nx_brep_geometry** geometry);
int UF_BREP_make_body(nx_brep_topology* topology, tag_t* body, int* n_states,
                      nx_brep_state** states);
int UF_BREP_attach_geometry(nx_brep_topology* node, nx_brep_geometry* geometry, int flag,
                            int* n_states, nx_brep_state** states);
int UF_BREP_validate_topology(nx_brep_topology* topology, int flag, int* n_states,
                              nx_brep_state** states);
int UF_BREP_release_topology(nx_brep_topology* topology, void (*free_user_data)(void*));
int UF_BREP_free_geometry_data(nx_brep_geometry* geometry);

// Density of a body (every argument by address): value > 0 in units 1 lb/in^3, 2 lb/ft^3,
// 3 g/cm^3 or 4 kg/m^3. [out] *status 0 or the code.
void uf6548(const tag_t* body, const double* density, const int* units, int* status);

// ---- facets of a solid ----
// A facet model (139) of a solid or sheet body: triangles on its faces within the distance
// tolerance (default: 1/1000 of the body's box diagonal) and angle (default 0.5 rad),
// normals at the vertices out of each face's side, adjacencies rebuilt, edits done.
int UF_FACET_facet_solid(tag_t body, const nx_facet_params* params, tag_t* model);

// ---- facet reads ----
// Facet ids count from 0 in the order the facets were added. A model made by
// UF_FACET_facet_solid keeps its solid while the solid lives, and each facet's face id: the
// place of its face in UF_MODL_ask_body_faces's order. A model of added facets has no faces.
int UF_FACET_ask_n_facets_in_model(tag_t model, int* n_facets);
// The facet after *facet_id (-1: the first); -1 after the last. 990008 for an id out of range.
int UF_FACET_cycle_facets(tag_t model, int* facet_id);
// As cycle_facets over the facets of face id `face_id` only.
int UF_FACET_cycle_facets_in_face(tag_t model, int face_id, int* facet_id);
int UF_FACET_ask_num_verts_in_facet(tag_t model, int facet_id, int* n_vertices);
// [out] the facet's vertices (and normals: 990008 when it has none), room for its count.
int UF_FACET_ask_vertices_of_facet(tag_t model, int facet_id, int* n_vertices, double vertices[][3]);
int UF_FACET_ask_normals_of_facet(tag_t model, int facet_id, int* n_vertices, double normals[][3]);
// [out] the number of face ids the model's facets carry (0 for a model of added facets).
int UF_FACET_ask_num_faces(tag_t model, int* n_faces);
int UF_FACET_ask_num_facets_in_face(tag_t model, int face_id, int* n_facets);
// [out] the face id of a face of the model's solid; 990008 when the face is not of it.
int UF_FACET_ask_face_id_of_solid_face(tag_t model, tag_t solid_face, int* face_id);
// [out] the solid the model was made from (0 when none, or when it is gone).
int UF_FACET_ask_solid_of_model(tag_t model, tag_t* solid);
// As ask_solid_of_model: the model's solid when it lives, else 0.
int UF_FACET_ask_available_solid(tag_t model, tag_t* solid);
// [out] the facet models of a solid body, in pid order, allocated (UF_free; null when none).
int UF_FACET_ask_models_of_solid(tag_t solid, int* n_models, tag_t** models);
// The session's facetting defaults (nx_facet_params' own defaults until set): what
// UF_FACET_facet_solid uses without parameters. set: 990008 for values facet_solid refuses.
int UF_FACET_ask_default_parameters(nx_facet_params* params);
int UF_FACET_set_default_parameters(const nx_facet_params* params);
