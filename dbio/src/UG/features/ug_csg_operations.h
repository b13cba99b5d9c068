#pragma once
// The operations of a CSG history performed on NX bodies: booleans with clash tests, split
// and sew by a tool, the form features of the history (fillet, draft, chamfer, shell,
// thicken and the placement features), instance sets, and the pair that widens NX's
// modelling tolerances while the features are made. Every NX failure is reported through
// report_uf_error with the routine's text.

#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_primitive_features.h"
#include "gco/block.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/uf_types.h"

// The log name of an operation code ("UNION", "SPLIT+VE", ...); "UNKNOWN" for any code
// without one (the assemble operation 6 included).
const char* csg_operation_name_ug(int code);

// Status of a feature operation that failed and may be left out, and of a failed shell,
// draft or thicken (left out only when the solid has no B-rep equivalent).
constexpr int CSG_FEATURE_SKIPPED = -9999;
constexpr int CSG_FEATURE_SKIPPED_IF_NO_BREP = -9998;

// Operation i (0-based) of the history, its operands' bodies already in op->bodies. [out]
// result: the bodies the operation yields. 0, -1 (unsupported, or an operand naming an
// operation not before i), CSG_FEATURE_SKIPPED, CSG_FEATURE_SKIPPED_IF_NO_BREP, or NX's
// status. A failure other than a feature's sets the write status.
int process_csg_operation_ug(int i, csg_op_record* op, gco_block* block, int count,
                             csol_result* summary, std::vector<tag_t>* result);

// Operation 1 union, 2 intersect, 3 subtract of tools from targets, pair by pair where they
// clash (uf6544; a union also where they touch). A target (intersect) or tool (intersect,
// subtract) still needed by a later clashing pair is replaced for the pair by a uf6511 copy.
// [out] out: the alive result bodies, then the untouched targets and (union) tools; tools
// left over by an intersect or subtract are deleted. 0, or the first failing pair's status.
int boolean_csg_ug(int operation, int n_targets, const tag_t* targets, int n_tools,
                   const tag_t* tools, std::vector<tag_t>* out);

// Split (4 keeps the positive side, 5 the negative) or sew (18 SEW+VE, 19 SEW-VE) every
// target by the tool: a feature (its body), a solid or sheet body (split: its last face),
// a plane or datum plane (split only for planes that NX takes). The targets change in place
// and are the output; the tool is blanked. A tool outside a target is a warning. [out]
// feature_name: the name of the last feature made ("" when none). 0, -1 for a tool of
// another kind, or the last target's failure.
int split_bodies_ug(int operation, tag_t tool, int n_targets, const tag_t* targets,
                    std::string* feature_name, std::vector<tag_t>* out);
int sew_bodies_ug(int operation, tag_t tool, int n_targets, const tag_t* targets,
                  std::string* feature_name, std::vector<tag_t>* out);

// The form feature of operation `code` defined by primitive prim_id, on the bodies (the
// first made active). [out] feature_name and *feature_slot (a new list holding the feature)
// when a feature was made; out: the bodies, whatever the status. UNTIL warns and makes
// nothing; TRANSFORM and INSTANCE pass the bodies on. 0, the writer's status, or -1.
int csg_feature_operation_ug(int code, gco_block* block, int count, int prim_id, int n_bodies,
                             const tag_t* bodies, csol_result* summary, std::string* feature_name,
                             nx_list_p* feature_slot, std::vector<tag_t>* out);

// Widens NX's distance tolerance to the target part's opened one when that is larger and
// the angle tolerance to 0.5 when it is below. [out] the previous values. 0 or NX's status.
int set_feature_tolerances_ug(double* distance, double* angle);
// Sets both tolerances back. 0 or NX's status.
int reset_feature_tolerances_ug(double distance, double angle);

// The first of the csol's operations 0 to n_ops-1 with `sought` as an operand. [out] its
// index and the operand position (0 first, 1 second). 0, or -1 after its message.
int find_instanced_feature(gco_block* block, int csol_id, int sought, int n_ops, int* op_index,
                           int* position);
// The instance set of pinst op->operand2 over `features` (the instanced operand's feature
// slot). [out] name: the set's feature name; op->features[1] a list holding the set; *body:
// the set's body. 0, -1, or NX's status.
int wr_instance_feature_ug(gco_block* block, int count, csg_op_record* op, nx_list_p features,
                           std::string* name, tag_t* body);
// Circular (about a fixed datum axis, added to the list) and linear (in a temporary
// coordinate system made the WCS) instance sets of the pinst. [out] the set's feature.
int wr_circular_iset_ug(gco_block* block, int count, int pinst_id, nx_list_p features,
                        tag_t* feature);
int wr_linear_iset_ug(gco_block* block, int count, int pinst_id, nx_list_p features,
                      tag_t* feature);
