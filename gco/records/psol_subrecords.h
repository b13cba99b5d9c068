#pragma once
// The sub-records of the primitive solid (psol, type 29), one per primitive kind. Every
// one begins with its own feature information; a numeric parameter is a pair: the value
// and the owned text of the expression that drives it (`height` and `height_exp`).
// Points and vectors are three doubles, a frame nine (origin, x axis, y axis), a matrix
// twelve (3x3 by rows, then the translation). Arrays and texts are owned (new[]).
//
// Routines, the same for every sub-record X (modes compared in their low 16 bits, so
// 65535 counts as -1):
// - create_X(mode): mode 0 or -1 gives the empty record (all 0 or null except the defaults
//   noted on the struct); any other mode: GCO error 2 under "create_X", the empty record.
// - create_X(2600, feature, fields...): the feature record is copied with
//   create_feature_info (2600), the profile with create_cont_def (2600), every text and
//   list duplicated, owned records in lists deep-copied; the fields follow the struct
//   order, a pair as the value then its text, a list as its count then its array, points,
//   vectors, frames and matrices by address. Null with GCO error 7 when a required input
//   is missing (the feature record, a point, vector, frame, matrix, profile, a counted
//   list or a text) and GCO error 6 when memory runs out; nothing half-made is returned.
// - copy_X(&src): a deep copy through create_X (2600) with the source's own fields; the
//   empty record when the source's key field is unset (the profile for prswp and plswp,
//   the count for ppipe and pprmd, the feature record for the others; see pthck); null
//   with GCO error 1 under "copy_X" for a null source or a failed create step.
// - free_X(&rec): releases the feature record, every text, list and owned record, then
//   the record, and nulls the pointer; nothing for a null pointer.

#include <cstdint>

#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/fillet.h"

namespace gco {

// Kinds 1 sphere, 3 cylinder, 4 cone, 5 torus (create_prot is in prot.h).
struct prot {
  feature_info* feature = nullptr;
  double base_point[3] = {0, 0, 0};  // centre of a sphere; base centre of a cylinder or cone
  double top_point[3] = {0, 0, 1};   // base point + axis * height; the centre for a sphere
  double radius1 = 1.0;              // base radius of a cone; 0 for sphere and cylinder
  char* radius1_exp = nullptr;
  double radius2 = 1.0;              // radius of sphere and cylinder; top radius of a cone
  char* radius2_exp = nullptr;
  double height = 1.0;               // cylinder and cone; 0 for a sphere
  char* height_exp = nullptr;
};

// Kind 2: a block spanned by three axes (not necessarily orthogonal).
struct ppipd {
  feature_info* feature = nullptr;
  double origin[3] = {0, 0, 0};
  double x_axis[3] = {1, 0, 0};
  double y_axis[3] = {0, 1, 0};
  double z_axis[3] = {0, 0, 1};
  double sizes[3] = {1, 1, 1};       // length, width, height
  char* sizes_exp[3] = {nullptr, nullptr, nullptr};
  double param4 = 0.0;               // 0 with "0.0" from every reader
  char* param4_exp = nullptr;
};

// Kind 6: a profile revolved about an axis.
struct prswp {
  feature_info* feature = nullptr;
  cont_def* profile = nullptr;
  double axis_point[3] = {0, 0, 0};
  double axis_dir[3] = {0, 0, 0};    // unit length once made
  double angle1 = 0.0;
  char* angle1_exp = nullptr;
  double angle2 = 0.0;
  char* angle2_exp = nullptr;
  double offset1 = 0.0;
  char* offset1_exp = nullptr;
  double offset2 = 0.0;
  char* offset2_exp = nullptr;
};

// Kind 7: a tube along a path.
struct ppipe {
  feature_info* feature = nullptr;
  int32_t n_path = 0;
  int32_t* path_ids = nullptr;       // curves of the path, in order
  double outer_radius = 0.0;
  char* outer_radius_exp = nullptr;
  double inner_radius = 0.0;         // 0 with "0.0" for a solid pipe
  char* inner_radius_exp = nullptr;
  double tolerance = 0.0;            // fitting tolerance of the path
};

// Kind 8: a profile extruded along a direction.
struct plswp {
  feature_info* feature = nullptr;
  cont_def* profile = nullptr;
  double direction[3] = {0, 0, 0};   // unit length once made
  int32_t limit_type = 1;            // 1: limit1 and limit2 are distances; else frame1, frame2
  double limit1 = 0.0;
  char* limit1_exp = nullptr;
  double limit2 = 0.0;
  char* limit2_exp = nullptr;
  double frame1[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double frame2[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double offset1 = 0.0;
  char* offset1_exp = nullptr;
  double offset2 = 0.0;
  char* offset2_exp = nullptr;
  double taper_angle = 0.0;
  char* taper_angle_exp = nullptr;
  int32_t sweep_flag = 0;
};

// Kind 9: a pyramid.
struct pprmd {
  feature_info* feature = nullptr;
  int32_t n_curves = 0;
  int32_t* curve_ids = nullptr;      // base profile curves
  double frame[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double apex[3] = {0, 0, 0};
};

// Kind 11: a solid closed from another entity.
struct pclos {
  feature_info* feature = nullptr;
  int32_t close_ref = 0;             // gco_id
};

// Kind 12: a thickened sheet.
struct pofst {
  feature_info* feature = nullptr;
  int32_t sheet_id = 0;              // gco_id of the open solid
  double offset1 = 0.0;
  char* offset1_exp = nullptr;
  double offset2 = 0.0;
  char* offset2_exp = nullptr;
};

// Kind 13: a projected solid.
struct pproj {
  feature_info* feature = nullptr;
  int32_t proj_ref = 0;              // gco_id of the projected entity
  double direction[3] = {0, 0, 1};
  double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
};

// Kind 16.
struct phole {
  feature_info* feature = nullptr;
  int32_t hole_type = 0;             // 1 simple, 2 countersunk, 3 counterbore
  double diameter = 0.0;
  char* diameter_exp = nullptr;
  double depth = 0.0;
  char* depth_exp = nullptr;
  double tip_angle = 0.0;
  char* tip_angle_exp = nullptr;
  int32_t through_flag = 0;
  double csunk_diameter = 0.0;
  char* csunk_diameter_exp = nullptr;
  double cbore_diameter = 0.0;
  char* cbore_diameter_exp = nullptr;
  double cbore_depth = 0.0;
  char* cbore_depth_exp = nullptr;
  double csunk_angle = 0.0;
  char* csunk_angle_exp = nullptr;
};

// Kind 17.
struct pslot {
  feature_info* feature = nullptr;
  int32_t slot_type = 0;             // 1 rectangular, 2 ball end, 3 U, 4 T, 5 dovetail
  double width = 0.0;
  char* width_exp = nullptr;
  double depth = 0.0;
  char* depth_exp = nullptr;
  double distance = 0.0;
  char* distance_exp = nullptr;
  int32_t through_flag = 0;
  double bottom_width = 0.0;
  char* bottom_width_exp = nullptr;
  double bottom_depth = 0.0;
  char* bottom_depth_exp = nullptr;
  double radius = 0.0;
  char* radius_exp = nullptr;
  double angle = 0.0;
  char* angle_exp = nullptr;
};

// Kind 18.
struct pgrve {
  feature_info* feature = nullptr;
  int32_t groove_type = 0;           // 1 rectangular, 2 ball end, 3 U
  double diameter = 0.0;
  char* diameter_exp = nullptr;
  double width = 0.0;
  char* width_exp = nullptr;
  double radius = 0.0;
  char* radius_exp = nullptr;
};

// Kind 19.
struct ppock {
  feature_info* feature = nullptr;
  int32_t pocket_type = 0;           // 1 rectangular, 2 cylindrical
  double diameter = 0.0;
  char* diameter_exp = nullptr;
  double length = 0.0;
  char* length_exp = nullptr;
  double width = 0.0;
  char* width_exp = nullptr;
  double depth = 0.0;
  char* depth_exp = nullptr;
  double floor_radius = 0.0;
  char* floor_radius_exp = nullptr;
  double corner_radius = 0.0;
  char* corner_radius_exp = nullptr;
  double taper_angle = 0.0;
  char* taper_angle_exp = nullptr;
};

// Kind 20.
struct pboss {
  feature_info* feature = nullptr;
  double diameter = 0.0;
  char* diameter_exp = nullptr;
  double height = 0.0;
  char* height_exp = nullptr;
  double taper_angle = 0.0;
  char* taper_angle_exp = nullptr;
};

// Kind 21.
struct ppad {
  feature_info* feature = nullptr;
  int32_t pad_type = 0;              // 1 rectangular
  double length = 0.0;
  char* length_exp = nullptr;
  double width = 0.0;
  char* width_exp = nullptr;
  double height = 0.0;
  char* height_exp = nullptr;
  double corner_radius = 0.0;
  char* corner_radius_exp = nullptr;
  double taper_angle = 0.0;
  char* taper_angle_exp = nullptr;
};

// Kind 22.
struct puser {
  feature_info* feature = nullptr;
  int32_t user_ref = 0;              // carried as given; not a gco_id
};

// Kind 23: a constant-radius blend of the feature's edges.
struct pfill {
  feature_info* feature = nullptr;
  double radius = 0.0;
  char* radius_exp = nullptr;
};

// Kind 24.
struct pdrft {
  feature_info* feature = nullptr;
  double taper_angle = 0.0;
  char* taper_angle_exp = nullptr;
};

// Kind 25.
struct pchmf {
  feature_info* feature = nullptr;
  int32_t chamfer_type = 0;          // the source's chamfer sub-type
  double offset1 = 0.0;
  char* offset1_exp = nullptr;
  double offset2 = 0.0;
  char* offset2_exp = nullptr;
  double angle = 0.0;
  char* angle_exp = nullptr;
};

// Kind 31, and the element of a shell's groups: one thickness and one expression per face
// of its own feature record (the count is that record's n_faces and is not stored here).
struct pthck {
  feature_info* feature = nullptr;
  double* thick_values = nullptr;
  char** thick_exp = nullptr;
};

// Kind 26: a hollow.
struct pshll {
  feature_info* feature = nullptr;
  double thickness1 = 0.0;
  char* thickness1_exp = nullptr;
  double thickness2 = 0.0;
  char* thickness2_exp = nullptr;
  int32_t n_groups = 0;
  pthck** groups = nullptr;          // faces with their own thickness
};

// Kind 27: a profile swept along guide curves.
struct pswgd {
  feature_info* feature = nullptr;
  cont_def* profile = nullptr;
  double limit1 = 0.0;
  char* limit1_exp = nullptr;
  double limit2 = 0.0;
  char* limit2_exp = nullptr;
  double taper_angle = 0.0;
  char* taper_angle_exp = nullptr;
  int32_t n_guides = 0;
  int32_t* guide_ids = nullptr;
  int32_t guide_ref1 = 0;            // gco_id of an orienting plane; -1 when none
  int32_t guide_ref2 = 0;            // gco_id giving a reference axis; -1 when none
};

// Kind 28: a pattern of instances (integer pairs carry a text as well).
struct pinst {
  feature_info* feature = nullptr;
  int32_t inst_type = 0;             // 1 rectangular, 2 circular
  int32_t number = 0;
  char* number_exp = nullptr;
  int32_t number_x = 0;
  char* number_x_exp = nullptr;
  int32_t number_y = 0;
  char* number_y_exp = nullptr;
  double radius = 0.0;
  char* radius_exp = nullptr;
  double angle = 0.0;
  char* angle_exp = nullptr;
  double offset_x = 0.0;
  char* offset_x_exp = nullptr;
  double offset_y = 0.0;
  char* offset_y_exp = nullptr;
};

// Kind 29: a scale or mirror.
struct ptransf {
  feature_info* feature = nullptr;
  int32_t transf_type = 0;           // 3 scale, 4 mirror
  int32_t count = 0;
  char* count_exp = nullptr;
  double factor = 0.0;
  char* factor_exp = nullptr;
  double matrix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Kind 30: a variable-radius fillet.
struct pvfll {
  feature_info* feature = nullptr;
  int32_t blend_flags[5] = {0, 0, 0, 0, 0};
  double blend_value = 0.0;
  int32_t n_edges = 0;
  fillet_edge** edges = nullptr;
};

}  // namespace gco

gco::prot* copy_prot(gco::prot** src);
void free_prot(gco::prot** r);

gco::ppipd* create_ppipd(int mode);
gco::ppipd* create_ppipd(int mode, const gco::feature_info* feature, const double* origin,
                         const double* x_axis, const double* y_axis, const double* z_axis,
                         const double* sizes, const char* const* sizes_exp, double param4,
                         const char* param4_exp);
gco::ppipd* copy_ppipd(gco::ppipd** src);
void free_ppipd(gco::ppipd** r);

// axis_dir is stored divided by its length.
gco::prswp* create_prswp(int mode);
gco::prswp* create_prswp(int mode, const gco::feature_info* feature, const gco::cont_def* profile,
                         const double* axis_point, const double* axis_dir, double angle1,
                         const char* angle1_exp, double angle2, const char* angle2_exp,
                         double offset1, const char* offset1_exp, double offset2,
                         const char* offset2_exp);
gco::prswp* copy_prswp(gco::prswp** src);
void free_prswp(gco::prswp** r);

gco::ppipe* create_ppipe(int mode);
gco::ppipe* create_ppipe(int mode, const gco::feature_info* feature, int n_path,
                         const int32_t* path_ids, double outer_radius,
                         const char* outer_radius_exp, double inner_radius,
                         const char* inner_radius_exp, double tolerance);
gco::ppipe* copy_ppipe(gco::ppipe** src);
void free_ppipe(gco::ppipe** r);

// direction is stored divided by its length.
gco::plswp* create_plswp(int mode);
gco::plswp* create_plswp(int mode, const gco::feature_info* feature, const gco::cont_def* profile,
                         const double* direction, int limit_type, double limit1,
                         const char* limit1_exp, double limit2, const char* limit2_exp,
                         const double* frame1, const double* frame2, double offset1,
                         const char* offset1_exp, double offset2, const char* offset2_exp,
                         double taper_angle, const char* taper_angle_exp, int sweep_flag);
gco::plswp* copy_plswp(gco::plswp** src);
void free_plswp(gco::plswp** r);

// The pyramid's create routine takes the apex before the frame.
gco::pprmd* create_prmd(int mode);
gco::pprmd* create_prmd(int mode, const gco::feature_info* feature, int n_curves,
                        const int32_t* curve_ids, const double* apex, const double* frame);
gco::pprmd* copy_pprmd(gco::pprmd** src);
void free_pprmd(gco::pprmd** r);

gco::pclos* create_pclos(int mode);
gco::pclos* create_pclos(int mode, const gco::feature_info* feature, int close_ref);
gco::pclos* copy_pclos(gco::pclos** src);
void free_pclos(gco::pclos** r);

gco::pofst* create_pofst(int mode);
gco::pofst* create_pofst(int mode, const gco::feature_info* feature, int sheet_id, double offset1,
                         const char* offset1_exp, double offset2, const char* offset2_exp);
gco::pofst* copy_pofst(gco::pofst** src);
void free_pofst(gco::pofst** r);

gco::pproj* create_pproj(int mode);
gco::pproj* create_pproj(int mode, const gco::feature_info* feature, int proj_ref,
                         const double* direction, const double* frame);
gco::pproj* copy_pproj(gco::pproj** src);
void free_pproj(gco::pproj** r);

gco::phole* create_phole(int mode);
gco::phole* create_phole(int mode, const gco::feature_info* feature, int hole_type,
                         double diameter, const char* diameter_exp, double depth,
                         const char* depth_exp, double tip_angle, const char* tip_angle_exp,
                         int through_flag, double csunk_diameter, const char* csunk_diameter_exp,
                         double cbore_diameter, const char* cbore_diameter_exp,
                         double cbore_depth, const char* cbore_depth_exp, double csunk_angle,
                         const char* csunk_angle_exp);
gco::phole* copy_phole(gco::phole** src);
void free_phole(gco::phole** r);

gco::pslot* create_pslot(int mode);
gco::pslot* create_pslot(int mode, const gco::feature_info* feature, int slot_type, double width,
                         const char* width_exp, double depth, const char* depth_exp,
                         double distance, const char* distance_exp, int through_flag,
                         double bottom_width, const char* bottom_width_exp, double bottom_depth,
                         const char* bottom_depth_exp, double radius, const char* radius_exp,
                         double angle, const char* angle_exp);
gco::pslot* copy_pslot(gco::pslot** src);
void free_pslot(gco::pslot** r);

gco::pgrve* create_pgrve(int mode);
gco::pgrve* create_pgrve(int mode, const gco::feature_info* feature, int groove_type,
                         double diameter, const char* diameter_exp, double width,
                         const char* width_exp, double radius, const char* radius_exp);
gco::pgrve* copy_pgrve(gco::pgrve** src);
void free_pgrve(gco::pgrve** r);

gco::ppock* create_ppock(int mode);
gco::ppock* create_ppock(int mode, const gco::feature_info* feature, int pocket_type,
                         double diameter, const char* diameter_exp, double length,
                         const char* length_exp, double width, const char* width_exp,
                         double depth, const char* depth_exp, double floor_radius,
                         const char* floor_radius_exp, double corner_radius,
                         const char* corner_radius_exp, double taper_angle,
                         const char* taper_angle_exp);
gco::ppock* copy_ppock(gco::ppock** src);
void free_ppock(gco::ppock** r);

gco::pboss* create_pboss(int mode);
gco::pboss* create_pboss(int mode, const gco::feature_info* feature, double diameter,
                         const char* diameter_exp, double height, const char* height_exp,
                         double taper_angle, const char* taper_angle_exp);
gco::pboss* copy_pboss(gco::pboss** src);
void free_pboss(gco::pboss** r);

gco::ppad* create_ppad(int mode);
gco::ppad* create_ppad(int mode, const gco::feature_info* feature, int pad_type, double length,
                       const char* length_exp, double width, const char* width_exp,
                       double height, const char* height_exp, double corner_radius,
                       const char* corner_radius_exp, double taper_angle,
                       const char* taper_angle_exp);
gco::ppad* copy_ppad(gco::ppad** src);
void free_ppad(gco::ppad** r);

gco::puser* create_puser(int mode);
gco::puser* create_puser(int mode, const gco::feature_info* feature, int user_ref);
gco::puser* copy_puser(gco::puser** src);
void free_puser(gco::puser** r);

gco::pfill* create_pfill(int mode);
gco::pfill* create_pfill(int mode, const gco::feature_info* feature, double radius,
                         const char* radius_exp);
gco::pfill* copy_pfill(gco::pfill** src);
void free_pfill(gco::pfill** r);

gco::pdrft* create_pdrft(int mode);
gco::pdrft* create_pdrft(int mode, const gco::feature_info* feature, double taper_angle,
                         const char* taper_angle_exp);
gco::pdrft* copy_pdrft(gco::pdrft** src);
void free_pdrft(gco::pdrft** r);

gco::pchmf* create_pchmf(int mode);
gco::pchmf* create_pchmf(int mode, const gco::feature_info* feature, int chamfer_type,
                         double offset1, const char* offset1_exp, double offset2,
                         const char* offset2_exp, double angle, const char* angle_exp);
gco::pchmf* copy_pchmf(gco::pchmf** src);
void free_pchmf(gco::pchmf** r);

// groups: n_groups pthck records, each deep-copied through create_pthck (2600).
gco::pshll* create_pshll(int mode);
gco::pshll* create_pshll(int mode, const gco::feature_info* feature, double thickness1,
                         const char* thickness1_exp, double thickness2,
                         const char* thickness2_exp, int n_groups,
                         const gco::pthck* const* groups);
gco::pshll* copy_pshll(gco::pshll** src);
void free_pshll(gco::pshll** r);

gco::pswgd* create_pswgd(int mode);
gco::pswgd* create_pswgd(int mode, const gco::feature_info* feature, const gco::cont_def* profile,
                         double limit1, const char* limit1_exp, double limit2,
                         const char* limit2_exp, double taper_angle,
                         const char* taper_angle_exp, int n_guides, const int32_t* guide_ids,
                         int guide_ref1, int guide_ref2);
gco::pswgd* copy_pswgd(gco::pswgd** src);
void free_pswgd(gco::pswgd** r);

gco::pinst* create_pinst(int mode);
gco::pinst* create_pinst(int mode, const gco::feature_info* feature, int inst_type, int number,
                         const char* number_exp, int number_x, const char* number_x_exp,
                         int number_y, const char* number_y_exp, double radius,
                         const char* radius_exp, double angle, const char* angle_exp,
                         double offset_x, const char* offset_x_exp, double offset_y,
                         const char* offset_y_exp);
gco::pinst* copy_pinst(gco::pinst** src);
void free_pinst(gco::pinst** r);

// matrix: twelve doubles.
gco::ptransf* create_ptransf(int mode);
gco::ptransf* create_ptransf(int mode, const gco::feature_info* feature, int transf_type,
                             int count, const char* count_exp, double factor,
                             const char* factor_exp, const double* matrix);
gco::ptransf* copy_ptransf(gco::ptransf** src);
void free_ptransf(gco::ptransf** r);

// blend_flags: five ints; edges: n_edges fillet edges, each deep-copied through
// create_fillet_edge (2600).
gco::pvfll* create_pvfll(int mode);
gco::pvfll* create_pvfll(int mode, const gco::feature_info* feature, const int32_t* blend_flags,
                         double blend_value, int n_edges, const gco::fillet_edge* const* edges);
gco::pvfll* copy_pvfll(gco::pvfll** src);
void free_pvfll(gco::pvfll** r);

// thick_values and thick_exp: one per face of the feature record (none when it has no
// faces). The copy is the empty record when the source has no feature record, or counts
// faces but holds no values.
gco::pthck* create_pthck(int mode);
gco::pthck* create_pthck(int mode, const gco::feature_info* feature, const double* thick_values,
                         const char* const* thick_exp);
gco::pthck* copy_pthck(gco::pthck** src);
void free_pthck(gco::pthck** r);
