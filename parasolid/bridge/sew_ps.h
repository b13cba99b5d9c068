#pragma once
// Sewing of the open-solid writers' face bodies. The writers make every face a sheet body of
// its own (or, for a face the kernel refused, a wire assembly) and sew the sheets into as few
// bodies as the kernel can, under one roll mark, with the host's error handlers taken away
// and behaviour 25841 set around each sew.

// Sewing modes, shared with the caller by reference.
constexpr int PS_SEW_ONE_PASS = 0;      // all bodies at once; a failure empties the list
constexpr int PS_SEW_BATCHES = 1;       // in batches; a failure restores the list (mode 0)
constexpr int PS_SEW_MANY_BATCHES = 2;  // answered: more than one batch ran
constexpr int PS_SEW_FINAL_PASS = 3;    // all at once, after batches

// Sews the bodies of tags[0 .. *count-1] in place: the list becomes the sewn bodies, the
// bodies left unsewn, then the wire assemblies (ENENTY 5008) once each; other entities drop
// out. brep_solid: the entity was a B-rep solid (type 26); failed_faces: the faces the writer
// could not make. No sewing (list unchanged) with sewing off, split_brep on or fewer than two
// bodies. A failed sew in mode 0 writes nothing over the list and answers -1 with *count 0
// (the caller then sews in batches); in the other modes it restores the list as received,
// sets the write status and the mode to 0. Returns -1 when the list is empty, else 0.
int sew_face_bodies_ps(int brep_solid, int failed_faces, int* tags, int* count, int* mode);

// One record per body that sewing left.
struct ps_body_keep_rec {
  int tag = 0;
  int body_type = 0;  // 5601 solid
  int tiny = 0;       // box diagonal below 0.0254 mm
  int n_faces = 0;
  double area = 0.0;  // square model units
  int keep = -1;      // -1 not decided, 0 drop, 1 keep
};

// Classifies the bodies tags[0 .. count-1]: tiny bodies and bodies whose area is below a
// thousandth of the largest are dropped. *records: a new[] array of count records the
// caller deletes with delete[]. 0, or -1 when it cannot be allocated.
int flag_superfluous_bodies_ps(int count, const int* tags, ps_body_keep_rec** records);

// 1 in the JT translator (strake), which sets it at start-up: roll marks through
// PK_MARK_create / PK_MARK_goto and boxes through PK_TOPOL_find_box; the face builder and
// the sewing both follow it. 0 otherwise.
extern int ps_jt_mark_calls;

// Sets the sewing state kept between calls (the roll-mark environment) back to unknown.
void reset_sew_state_ps();
