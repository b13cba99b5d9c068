#pragma once
// Primitive solids (type 29) that are operands of a CSG history, written as parametric NX
// features whose parameters carry the primitive's expressions (block, cylinder, cone,
// sphere, torus as a revolution, tube, thicken), or as bodies built in NX's own Parasolid
// session or through kestrow where no feature fits or the feature fails.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One operation of a CSG history while it is written: its code and operands (a gco id,
// -n for the result of operation n, 0 none), the NX bodies standing for each operand and
// two feature slots: the features made for operand k go into features[k - 1]. Lists are
// NX lists (UF_MODL_delete_list), null until made.
struct csg_op_record {
  int code = 0;
  int operand1 = 0;
  int operand2 = 0;
  nx_list_p bodies[2] = {nullptr, nullptr};
  nx_list_p features[2] = {nullptr, nullptr};
};

// Writes operand k (1 or 2) of op, a primitive solid, into the work part. [out] label: the
// primitive's label ("Primitive Cone", ...); name: the name of the last NX feature made
// ("" when none); bodies: the NX bodies that stand for it (none for a form feature, which
// its operation makes). The features made go into op->features[k - 1]. Returns the status
// of the last NX call of the last step (0 on success); a failed writer's status after
// "ERROR : Primitive solid entity write failed\n" (write status set).
int wr_primitive_feature_ug(gco_block* block, int count, csg_op_record* op, int k,
                            std::string* label, std::string* name, std::vector<tag_t>* bodies);

// The writers of one kind each, for primitive gco_id (below count). [out] *tag: the feature
// or body made (0 none); *ps_body 1 when *tag is a kernel body of the current partition
// still to be adopted. 0, or -1 / NX's status after their own message.
int wr_cone_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_cylinder_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_block_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_sphere_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_torus_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_pyramid_solid_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_extrude_from_prim_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_revolve_from_prim_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_thicken_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
int wr_tube_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body);
