#pragma once
// A face's uv curves built once and taken again by a later build of the same face at the
// same tolerance, when nothing that build reads has changed in between.
//
// The record keeps, bit for bit, everything generate_face_edge_data reads: the options it
// consults, the face's slot id and loops (uses, directions, surface, sense), the surface
// record, each used edge's curve id and curve record, and the vertex of each vertex loop;
// and the uv curves the build left. A later build whose inputs and whose face's uv curves
// still equal the record's would make the same curves again, so it is not run.
//
// Only faces the record can describe exactly are recorded: a plane, cylinder, cone, sphere
// or torus, edges on conics, strings or pcurves, no use without edge geometry, no zerbn
// check. A build that fails, writes to the run log or changes what it read (a use put in
// at a pole, a curve's flag cleared) is not recorded either: a second build would start
// from somewhere else or say its messages again.
// Caches (sample tables, span polynomials) are left out: they hold values of their record
// only, so they give the same bits filled or not.

#include <vector>

#include "gco/block.h"

struct face_uv_record {
  int valid = 0;
  gco_block* block = nullptr;
  int face_id = -1;
  double tol = 0.0;
  int flag = 0;
  std::vector<unsigned char> inputs;  // what the build read, before it ran
  std::vector<unsigned char> curves;  // the uv curves it left
};

// 1 (default): builds are recorded and records are taken; 0: neither (every build runs).
extern int face_uv_reuse_enabled;
// Records found to hold by face_uv_record_matches since the start (never reset here).
extern long face_uv_records_taken;

// generate_face_edge_data (block, face_id, tol, flag), recording it in *record (emptied
// first; valid only as described above). Returns what generate_face_edge_data returns.
int generate_face_edge_data_recorded(gco_block* block, int face_id, double tol, int flag,
                                     face_uv_record* record);

// 1 when a build of the face at tol with flag would remake exactly the uv curves the face
// holds: the record is valid, for the same block, face, tolerance and flag, and the face's
// inputs and uv curves equal the record's now. 0 otherwise (also for a null record).
int face_uv_record_matches(gco_block* block, int face_id, double tol, int flag,
                           const face_uv_record* record);
