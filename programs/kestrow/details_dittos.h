#pragma once
// Details and dittos as kernel bodies: a detail's bodies are built once per detail and
// signed scale as one kernel list; each ditto gets a kernel transform and a row in the
// ditto table; at the end of a part file the dittos become instances in the root assembly,
// as transformed copies of the detail's bodies or (ps_assy) as named detail assemblies.
//
// Signs: m = sign det(ditto matrix), p = sign det(accumulated matrix of the enclosing
// dittos). The ditto transform is the rotation m x (ditto matrix) with the translation
// p x (accumulated scale) x (ditto translation); the detail's bodies are scaled by the
// accumulated scale and reflected through the origin when m x p is -1.

#include <string>
#include <vector>

#include "gco/block.h"

// Details built in this part file (the arrays grow; indexed together).
struct ps_detail_cache {
  std::vector<int> detail_id;   // gco id of the detail
  std::vector<int> list_tag;    // the list of its bodies; -1 when building failed
  std::vector<double> scale;    // signed scale it was built at
  std::vector<double> size;     // growth of the kernel's model size while it was built
};

// Dittos recorded in this part file (indexed together).
struct ps_ditto_table {
  std::vector<int> list_tag;    // PS id: the list of the ditto's bodies
  std::vector<int> gco_id;
  std::vector<int> transform;
  std::vector<int> done;        // 1: instanced through its parent detail
};

void clear_ps_detail_cache(ps_detail_cache* cache);
void clear_ps_ditto_table(ps_ditto_table* table);
// Appends a row. Returns its index.
int add_ps_ditto(ps_ditto_table* table, int list_tag, int gco_id, int transform, int done);

// The bodies of the detail of ditto ditto_id at accumulated scale `scale` and accumulated
// matrix `matrix` (3 x 3 by rows), built or taken from the cache. [out] *ps_id the list tag
// (0 for a detail without entities), *transform the ditto's transform, *size the detail's
// model size. Nested dittos are added to *dittos with done 1. 0, or -1 with a message.
int wr_detail_ps(gco_block* block, int ditto_id, double scale, const double matrix[9], int* ps_id,
                 int* transform, ps_detail_cache* cache, double* size, ps_ditto_table* dittos);

// The kernel transform of a GCO placement m (rotation by rows, a point mapping as p M + T,
// then the translation T in model units): its rows orthonormalised, the translation
// divided by ps_length_scale. [out] *transform. 0, or -1 with a message.
int create_ps_transform(const double m[12], int* transform);

// Copies of every ditto of done 0 into assembly, each moved by its transform stack.
// [in/out] *instances counts the dittos instanced. Kernel code 901 stops with "Error -
// memory exhausted\n" (the block stays the caller's). Every recorded list and transform
// is deleted at the end. 0.
int copy_ditto_instances_ps(ps_ditto_table* dittos, int* instances, int assembly);
// Copies the bodies of ditto `index`'s list into assembly at nesting depth `depth` (1 at
// the top), applying stack[depth-1] .. stack[0]; nested lists recurse up to depth 19.
// Returns the kernel code (0) or -1.
int copy_ditto_list_ps(const ps_ditto_table& dittos, int index, int depth, std::vector<int>* stack,
                       int assembly);

// With ps_assy: each ditto of done 0 instanced in assembly as a named sub-assembly of its
// detail (one per detail list, shared by dittos of it), or as the named body itself when
// the detail holds one body. The lists are deleted at the end; the transforms stay with
// the instances that use them. 0, or -1 when an instance cannot be added.
int wr_ditto_assemblies_ps(gco_block* block, ps_ditto_table* dittos, int* instances, int assembly);
// The sub-assembly (or lone body) of ditto `index`. [in/out] subs, one per ditto (-1 none
// yet). [out] *sub. Returns the kernel code (0) or -1.
int build_detail_assembly_ps(gco_block* block, const ps_ditto_table& dittos, int index,
                             std::vector<int>* subs, int* sub);
// The part writer's instancing of the recorded dittos into assembly: nothing when none are
// recorded, else "Copy ditto entity instances \n" and copies (or detail assemblies with
// ps_assy); a failure sets run_status.write_status. The table is emptied.
void instance_recorded_dittos_ps(gco_block* block, ps_ditto_table* dittos, int* instances,
                                 int assembly);

// The TAG text of the detail of ditto ditto_id; empty when it has none.
std::string detail_name_ps(gco_block* block, int ditto_id);
