#pragma once
// Small body services that strake and kestrow share: a sheet body from one GCO surface
// entity, a GCO entity's attributes copied onto a body and its faces, and a part file read
// into the session by name. They work in the caller's kernel session.

#include "gco/block.h"

// 1 while the writers copy a source entity's attributes onto the bodies they make (strake
// with XT output); off by default.
extern int ps_body_attr_mode;

// The surface entity surface_id (any type create_surface_ps takes) as a sheet body of one
// face. A plane (type 22) gives 0 and no body. [out] *body: the sheet, 0 while none is made.
// With "check" on the body is checked; a faulty body stays made (and the write status set)
// but gets no attributes. Returns the status of the body's moniker attributes; -1 when no
// body could be made (surface or body creation failed: the message, the write status set).
int wr_surface_sheet_ps(gco_block* block, int surface_id, int* body);

// The attributes of GCO entity gco_id onto every face of body (when the faces can be
// listed) and onto the body itself.
void attach_body_face_attrs_ps(int body, gco_block* block, int gco_id);

// Receives the part file `name`: a last extension ".xmt_txt", ".XMT_TXT", ".x_t" or ".X_T"
// marks the text form, ".xmt_bin", ".XMT_BIN", ".x_b" or ".X_B" the binary form, and is cut
// off `name` in place; without one, name + ".x_t" on disk gives the text form, else name +
// ".x_b" the binary form, else the text form is tried. A part of a newer kernel is read
// with the version check switched off. Interface parameter 6 is as before on return.
// [out] *part. 0, or -1 after "Error %d in read of Parasolid file %s.%s\n".
int read_ps_part_file(char* name, int* part);
