// Create, copy and free routines of the primitive solid sub-records. Each create routine
// gathers its arguments into a record of its type that still points at the caller's
// texts and lists; the table walk of psol_fields.cpp then makes the deep copy.
#include "gco/records/psol_subrecords.h"

#include <initializer_list>

#include "gco/block.h"
#include "gco/records/psol_fields.h"
#include "gco/records/record_helpers.h"

namespace {
// The filled mode needs every point, vector, frame and matrix it is given by address.
bool missing_inputs(int mode, int kind, std::initializer_list<const void*> inputs) {
  // The comparison uses the low 16 bits, so 68136 (65536 + 2600) also counts as the filled mode.
  // With another mode nothing is tested and nothing is printed; the call goes on to
  // psol_sub_create, which receives the mode unchanged. That is why the copying steps further down
  // must accept null addresses themselves.
  if (gco_mode16(mode) != 2600) return false;
  for (const void* p : inputs) {
    // The first null ends the test, so a call with several missing addresses prints one error and
    // not one for each. The message carries the create routine's name from the kind's table entry,
    // so the kind passed in must be that of the calling routine.
    if (!p) {
      print_gco_error(GCO_ERR_NULL, psol_sub_desc_of(kind)->create_name);
      return true;
    }
  }
  return false;
}

// Copies n doubles into an array held inside a record: 3 for a point or vector by default, 9 for a
// frame, 12 for a matrix. The count is not checked against either array, so both must hold n
// values. A null source leaves the destination at its struct default, which matters in the modes
// where missing_inputs lets a null through.
void copy3(double* out, const double* in, int n = 3) {
  if (in)
    for (int i = 0; i < n; ++i) out[i] = in[i];
}

// Drops const so that a caller's text fits the record's char* field; no characters are copied. The
// field is declared for an owned text, but in the temporary record it is only borrowed, so nothing
// may write to it or free it through that record.
char* text(const char* t) { return const_cast<char*>(t); }

// Looks up the table entry for the kind and passes the mode, the feature record and the template
// on to psol_sub_create. The feature travels as its own argument, so the temporary records below
// leave their feature field null. The one-argument create routines pass null for both feature and
// template.
template <typename T>
T* create_from(int kind, int mode, const gco::feature_info* feature, const T* tmpl) {
  // The cast is unchecked: T and kind must name the same record, as ppipd and 2 do. A wrong number
  // still compiles, and the table of one record would then be applied to the memory of another.
  return static_cast<T*>(psol_sub_create(*psol_sub_desc_of(kind), mode, feature, tmpl));
}
}  // namespace

// Copy and free by the kind's table.
#define SUB_RECORD_COPY_FREE(T, kind)                                                   \
  gco::T* copy_##T(gco::T** src) {                                                      \
    return static_cast<gco::T*>(psol_sub_copy(*psol_sub_desc_of(kind), src ? *src : nullptr)); \
  }                                                                                     \
  void free_##T(gco::T** r) {                                                           \
    void* p = r ? *r : nullptr;                                                         \
    psol_sub_free(*psol_sub_desc_of(kind), &p);                                         \
    if (r) *r = nullptr;                                                                \
  }

// The modes of the empty record.
#define SUB_RECORD_EMPTY_CREATE(T, name, kind) \
  gco::T* name(int mode) { return create_from<gco::T>(kind, mode, nullptr, nullptr); }

// Each line defines a copy and a free routine, and its number must be the kind whose table
// describes that struct. Copy turns a null src, or a src that points at null, into one null
// argument for psol_sub_copy. Free works on a local void* because a T** does not convert to
// void**, then nulls the caller's own pointer, so a second free through the same variable passes
// on null. The prot record has no counterpart in the empty-create list that follows.
SUB_RECORD_COPY_FREE(prot, 1)
SUB_RECORD_COPY_FREE(ppipd, 2)
SUB_RECORD_COPY_FREE(prswp, 6)
SUB_RECORD_COPY_FREE(ppipe, 7)
SUB_RECORD_COPY_FREE(plswp, 8)
SUB_RECORD_COPY_FREE(pprmd, 9)
SUB_RECORD_COPY_FREE(pclos, 11)
SUB_RECORD_COPY_FREE(pofst, 12)
SUB_RECORD_COPY_FREE(pproj, 13)
SUB_RECORD_COPY_FREE(phole, 16)
SUB_RECORD_COPY_FREE(pslot, 17)
SUB_RECORD_COPY_FREE(pgrve, 18)
SUB_RECORD_COPY_FREE(ppock, 19)
SUB_RECORD_COPY_FREE(pboss, 20)
SUB_RECORD_COPY_FREE(ppad, 21)
SUB_RECORD_COPY_FREE(puser, 22)
SUB_RECORD_COPY_FREE(pfill, 23)
SUB_RECORD_COPY_FREE(pdrft, 24)
SUB_RECORD_COPY_FREE(pchmf, 25)
SUB_RECORD_COPY_FREE(pshll, 26)
SUB_RECORD_COPY_FREE(pswgd, 27)
SUB_RECORD_COPY_FREE(pinst, 28)
SUB_RECORD_COPY_FREE(ptransf, 29)
SUB_RECORD_COPY_FREE(pvfll, 30)
SUB_RECORD_COPY_FREE(pthck, 31)

SUB_RECORD_EMPTY_CREATE(ppipd, create_ppipd, 2)
SUB_RECORD_EMPTY_CREATE(prswp, create_prswp, 6)
SUB_RECORD_EMPTY_CREATE(ppipe, create_ppipe, 7)
SUB_RECORD_EMPTY_CREATE(plswp, create_plswp, 8)
SUB_RECORD_EMPTY_CREATE(pprmd, create_prmd, 9)
SUB_RECORD_EMPTY_CREATE(pclos, create_pclos, 11)
SUB_RECORD_EMPTY_CREATE(pofst, create_pofst, 12)
SUB_RECORD_EMPTY_CREATE(pproj, create_pproj, 13)
SUB_RECORD_EMPTY_CREATE(phole, create_phole, 16)
SUB_RECORD_EMPTY_CREATE(pslot, create_pslot, 17)
SUB_RECORD_EMPTY_CREATE(pgrve, create_pgrve, 18)
SUB_RECORD_EMPTY_CREATE(ppock, create_ppock, 19)
SUB_RECORD_EMPTY_CREATE(pboss, create_pboss, 20)
SUB_RECORD_EMPTY_CREATE(ppad, create_ppad, 21)
SUB_RECORD_EMPTY_CREATE(puser, create_puser, 22)
SUB_RECORD_EMPTY_CREATE(pfill, create_pfill, 23)
SUB_RECORD_EMPTY_CREATE(pdrft, create_pdrft, 24)
SUB_RECORD_EMPTY_CREATE(pchmf, create_pchmf, 25)
SUB_RECORD_EMPTY_CREATE(pshll, create_pshll, 26)
SUB_RECORD_EMPTY_CREATE(pswgd, create_pswgd, 27)
SUB_RECORD_EMPTY_CREATE(pinst, create_pinst, 28)
SUB_RECORD_EMPTY_CREATE(ptransf, create_ptransf, 29)
SUB_RECORD_EMPTY_CREATE(pvfll, create_pvfll, 30)
SUB_RECORD_EMPTY_CREATE(pthck, create_pthck, 31)

gco::ppipd* create_ppipd(int mode, const gco::feature_info* feature, const double* origin,
                         const double* x_axis, const double* y_axis, const double* z_axis,
                         const double* sizes, const char* const* sizes_exp, double param4,
                         const char* param4_exp) {
  // The sizes_exp array is tested here, but not the three texts in it. The feature record and
  // param4_exp are not in the list either; they go on untested to psol_sub_create.
  if (missing_inputs(mode, 2, {origin, x_axis, y_axis, z_axis, sizes, sizes_exp})) return nullptr;
  // The temporary starts from the struct's defaults and lives on the stack. The struct has no
  // destructor, so leaving the routine releases none of the borrowed texts.
  gco::ppipd t;
  copy3(t.origin, origin);
  copy3(t.x_axis, x_axis);
  copy3(t.y_axis, y_axis);
  copy3(t.z_axis, z_axis);
  copy3(t.sizes, sizes);
  // The second condition keeps the loop from reading through a null array in modes other than
  // 2600. Each element is a borrowed pointer, so the caller's three texts must stay valid until
  // create_from returns.
  for (int i = 0; i < 3 && sizes_exp; ++i) t.sizes_exp[i] = text(sizes_exp[i]);
  t.param4 = param4;
  t.param4_exp = text(param4_exp);
  // The record type is deduced from &t, so the number 2 is all that ties this call to its table.
  // The address of a local can be passed because the returned record is a separate deep copy.
  return create_from(2, mode, feature, &t);
}

gco::prswp* create_prswp(int mode, const gco::feature_info* feature, const gco::cont_def* profile,
                         const double* axis_point, const double* axis_dir, double angle1,
                         const char* angle1_exp, double angle2, const char* angle2_exp,
                         double offset1, const char* offset1_exp, double offset2,
                         const char* offset2_exp) {
  // Only the two vectors are tested here; the profile is handed on as it came.
  if (missing_inputs(mode, 6, {axis_point, axis_dir})) return nullptr;
  gco::prswp t;
  // The profile is borrowed like the texts: const is dropped to fit the field, and the caller
  // still owns its record after the call.
  t.profile = const_cast<gco::cont_def*>(profile);
  copy3(t.axis_point, axis_point);
  // The direction is taken at its given length. The division by the length belongs to the create
  // step behind create_from, so (0, 0, 2) is still (0, 0, 2) in t and becomes (0, 0, 1) in the
  // finished record.
  copy3(t.axis_dir, axis_dir);
  t.angle1 = angle1;
  t.angle1_exp = text(angle1_exp);
  t.angle2 = angle2;
  t.angle2_exp = text(angle2_exp);
  t.offset1 = offset1;
  t.offset1_exp = text(offset1_exp);
  t.offset2 = offset2;
  t.offset2_exp = text(offset2_exp);
  return create_from(6, mode, feature, &t);
}

// There is no missing_inputs call because the routine takes no point, vector or frame; the
// feature, the path list and the texts all pass through to psol_sub_create.
gco::ppipe* create_ppipe(int mode, const gco::feature_info* feature, int n_path,
                         const int32_t* path_ids, double outer_radius,
                         const char* outer_radius_exp, double inner_radius,
                         const char* inner_radius_exp, double tolerance) {
  gco::ppipe t;
  t.n_path = n_path;
  // The list is borrowed with its count, and nothing here compares the two. path_ids must hold
  // n_path entries: a count of 4 needs four ids, in path order.
  t.path_ids = const_cast<int32_t*>(path_ids);
  t.outer_radius = outer_radius;
  t.outer_radius_exp = text(outer_radius_exp);
  t.inner_radius = inner_radius;
  t.inner_radius_exp = text(inner_radius_exp);
  // The tolerance is a plain value with no expression text, unlike the two radii.
  t.tolerance = tolerance;
  return create_from(7, mode, feature, &t);
}

gco::plswp* create_plswp(int mode, const gco::feature_info* feature, const gco::cont_def* profile,
                         const double* direction, int limit_type, double limit1,
                         const char* limit1_exp, double limit2, const char* limit2_exp,
                         const double* frame1, const double* frame2, double offset1,
                         const char* offset1_exp, double offset2, const char* offset2_exp,
                         double taper_angle, const char* taper_angle_exp, int sweep_flag) {
  // Both frames are required in the filled mode whatever limit_type says. A caller with limit_type
  // 1, whose limits are distances, must still pass two arrays of nine doubles, for example all
  // zeros.
  if (missing_inputs(mode, 8, {direction, frame1, frame2})) return nullptr;
  gco::plswp t;
  t.profile = const_cast<gco::cont_def*>(profile);
  copy3(t.direction, direction);
  t.limit_type = limit_type;
  t.limit1 = limit1;
  t.limit1_exp = text(limit1_exp);
  t.limit2 = limit2;
  t.limit2_exp = text(limit2_exp);
  // The explicit 9 is needed: elements 0 to 2 are the origin, 3 to 5 the x axis and 6 to 8 the y
  // axis. With the default count only the origin would be copied and both axes would stay zero.
  copy3(t.frame1, frame1, 9);
  copy3(t.frame2, frame2, 9);
  t.offset1 = offset1;
  t.offset1_exp = text(offset1_exp);
  t.offset2 = offset2;
  t.offset2_exp = text(offset2_exp);
  t.taper_angle = taper_angle;
  t.taper_angle_exp = text(taper_angle_exp);
  t.sweep_flag = sweep_flag;
  return create_from(8, mode, feature, &t);
}

gco::pprmd* create_prmd(int mode, const gco::feature_info* feature, int n_curves,
                        const int32_t* curve_ids, const double* apex, const double* frame) {
  // The apex and the frame have the same pointer type, so exchanging them in a call compiles. The
  // frame copy would then read nine doubles from an array of three.
  if (missing_inputs(mode, 9, {apex, frame})) return nullptr;
  gco::pprmd t;
  t.n_curves = n_curves;
  t.curve_ids = const_cast<int32_t*>(curve_ids);
  // The assignments follow the struct, which holds the frame before the apex, while the parameters
  // come in the opposite order. Since the fields are set by name, the order of these two copies
  // has no effect on the result.
  copy3(t.frame, frame, 9);
  copy3(t.apex, apex);
  return create_from(9, mode, feature, &t);
}

gco::pclos* create_pclos(int mode, const gco::feature_info* feature, int close_ref) {
  gco::pclos t;
  // The reference is stored as given; this routine does not test whether it is 0 or names an
  // existing entity.
  t.close_ref = close_ref;
  return create_from(11, mode, feature, &t);
}

gco::pofst* create_pofst(int mode, const gco::feature_info* feature, int sheet_id, double offset1,
                         const char* offset1_exp, double offset2, const char* offset2_exp) {
  // The sheet is referred to by its id and not by address, so the new record does not own it. The
  // two offsets are likewise stored without any test of sign or order.
  gco::pofst t;
  t.sheet_id = sheet_id;
  t.offset1 = offset1;
  t.offset1_exp = text(offset1_exp);
  t.offset2 = offset2;
  t.offset2_exp = text(offset2_exp);
  return create_from(12, mode, feature, &t);
}

gco::pproj* create_pproj(int mode, const gco::feature_info* feature, int proj_ref,
                         const double* direction, const double* frame) {
  // A projection needs both its direction and its frame in the filled mode, so the struct's
  // default direction (0, 0, 1) does not stand in for a null argument there.
  if (missing_inputs(mode, 13, {direction, frame})) return nullptr;
  gco::pproj t;
  t.proj_ref = proj_ref;
  copy3(t.direction, direction);
  copy3(t.frame, frame, 9);
  return create_from(13, mode, feature, &t);
}

gco::phole* create_phole(int mode, const gco::feature_info* feature, int hole_type,
                         double diameter, const char* diameter_exp, double depth,
                         const char* depth_exp, double tip_angle, const char* tip_angle_exp,
                         int through_flag, double csunk_diameter, const char* csunk_diameter_exp,
                         double cbore_diameter, const char* cbore_diameter_exp,
                         double cbore_depth, const char* cbore_depth_exp, double csunk_angle,
                         const char* csunk_angle_exp) {
  // The hole type does not choose which fields are filled: all sizes and texts are taken over for
  // each type. A simple hole (type 1) therefore still passes its countersink and counterbore
  // pairs, and an unused pair needs a text such as "0.0", since a missing text makes the create
  // step fail.
  gco::phole t;
  t.hole_type = hole_type;
  t.diameter = diameter;
  t.diameter_exp = text(diameter_exp);
  t.depth = depth;
  t.depth_exp = text(depth_exp);
  t.tip_angle = tip_angle;
  t.tip_angle_exp = text(tip_angle_exp);
  t.through_flag = through_flag;
  t.csunk_diameter = csunk_diameter;
  t.csunk_diameter_exp = text(csunk_diameter_exp);
  t.cbore_diameter = cbore_diameter;
  t.cbore_diameter_exp = text(cbore_diameter_exp);
  t.cbore_depth = cbore_depth;
  t.cbore_depth_exp = text(cbore_depth_exp);
  t.csunk_angle = csunk_angle;
  t.csunk_angle_exp = text(csunk_angle_exp);
  return create_from(16, mode, feature, &t);
}

gco::pslot* create_pslot(int mode, const gco::feature_info* feature, int slot_type, double width,
                         const char* width_exp, double depth, const char* depth_exp,
                         double distance, const char* distance_exp, int through_flag,
                         double bottom_width, const char* bottom_width_exp, double bottom_depth,
                         const char* bottom_depth_exp, double radius, const char* radius_exp,
                         double angle, const char* angle_exp) {
  // As with holes, slot_type is only stored. A rectangular slot passes bottom_width, bottom_depth,
  // radius and angle along with the sizes it uses.
  gco::pslot t;
  t.slot_type = slot_type;
  t.width = width;
  t.width_exp = text(width_exp);
  t.depth = depth;
  t.depth_exp = text(depth_exp);
  t.distance = distance;
  t.distance_exp = text(distance_exp);
  t.through_flag = through_flag;
  t.bottom_width = bottom_width;
  t.bottom_width_exp = text(bottom_width_exp);
  t.bottom_depth = bottom_depth;
  t.bottom_depth_exp = text(bottom_depth_exp);
  t.radius = radius;
  t.radius_exp = text(radius_exp);
  t.angle = angle;
  t.angle_exp = text(angle_exp);
  return create_from(17, mode, feature, &t);
}

gco::pgrve* create_pgrve(int mode, const gco::feature_info* feature, int groove_type,
                         double diameter, const char* diameter_exp, double width,
                         const char* width_exp, double radius, const char* radius_exp) {
  // The diameter, width and radius are set for each groove type. Two neighbouring pairs exchanged
  // in a call would still compile, so check the argument order against the struct.
  gco::pgrve t;
  t.groove_type = groove_type;
  t.diameter = diameter;
  t.diameter_exp = text(diameter_exp);
  t.width = width;
  t.width_exp = text(width_exp);
  t.radius = radius;
  t.radius_exp = text(radius_exp);
  return create_from(18, mode, feature, &t);
}

gco::ppock* create_ppock(int mode, const gco::feature_info* feature, int pocket_type,
                         double diameter, const char* diameter_exp, double length,
                         const char* length_exp, double width, const char* width_exp,
                         double depth, const char* depth_exp, double floor_radius,
                         const char* floor_radius_exp, double corner_radius,
                         const char* corner_radius_exp, double taper_angle,
                         const char* taper_angle_exp) {
  // Both pocket types share this field set: a cylindrical pocket still passes length and width,
  // and a rectangular one a diameter. The floor radius comes before the corner radius, and the
  // types would not reveal an exchange of the two pairs.
  gco::ppock t;
  t.pocket_type = pocket_type;
  t.diameter = diameter;
  t.diameter_exp = text(diameter_exp);
  t.length = length;
  t.length_exp = text(length_exp);
  t.width = width;
  t.width_exp = text(width_exp);
  t.depth = depth;
  t.depth_exp = text(depth_exp);
  t.floor_radius = floor_radius;
  t.floor_radius_exp = text(floor_radius_exp);
  t.corner_radius = corner_radius;
  t.corner_radius_exp = text(corner_radius_exp);
  t.taper_angle = taper_angle;
  t.taper_angle_exp = text(taper_angle_exp);
  return create_from(19, mode, feature, &t);
}

gco::pboss* create_pboss(int mode, const gco::feature_info* feature, double diameter,
                         const char* diameter_exp, double height, const char* height_exp,
                         double taper_angle, const char* taper_angle_exp) {
  // A boss has no type field, so its first parameter after the feature is already the diameter.
  gco::pboss t;
  t.diameter = diameter;
  t.diameter_exp = text(diameter_exp);
  t.height = height;
  t.height_exp = text(height_exp);
  t.taper_angle = taper_angle;
  t.taper_angle_exp = text(taper_angle_exp);
  return create_from(20, mode, feature, &t);
}

gco::ppad* create_ppad(int mode, const gco::feature_info* feature, int pad_type, double length,
                       const char* length_exp, double width, const char* width_exp,
                       double height, const char* height_exp, double corner_radius,
                       const char* corner_radius_exp, double taper_angle,
                       const char* taper_angle_exp) {
  // The pairs match those of a pocket in part, but here the third size is a height, and there is
  // neither a diameter nor a floor radius.
  gco::ppad t;
  t.pad_type = pad_type;
  t.length = length;
  t.length_exp = text(length_exp);
  t.width = width;
  t.width_exp = text(width_exp);
  t.height = height;
  t.height_exp = text(height_exp);
  t.corner_radius = corner_radius;
  t.corner_radius_exp = text(corner_radius_exp);
  t.taper_angle = taper_angle;
  t.taper_angle_exp = text(taper_angle_exp);
  return create_from(21, mode, feature, &t);
}

gco::puser* create_puser(int mode, const gco::feature_info* feature, int user_ref) {
  gco::puser t;
  // The value is not interpreted here, so whoever reads the record back must know its meaning.
  t.user_ref = user_ref;
  return create_from(22, mode, feature, &t);
}

gco::pfill* create_pfill(int mode, const gco::feature_info* feature, double radius,
                         const char* radius_exp) {
  // The record holds only the radius pair; the edges to blend come from the feature record, which
  // is passed separately.
  gco::pfill t;
  t.radius = radius;
  t.radius_exp = text(radius_exp);
  return create_from(23, mode, feature, &t);
}

gco::pdrft* create_pdrft(int mode, const gco::feature_info* feature, double taper_angle,
                         const char* taper_angle_exp) {
  // The angle and its text are stored side by side and not compared, so a caller that changes one
  // must change the other too.
  gco::pdrft t;
  t.taper_angle = taper_angle;
  t.taper_angle_exp = text(taper_angle_exp);
  return create_from(24, mode, feature, &t);
}

gco::pchmf* create_pchmf(int mode, const gco::feature_info* feature, int chamfer_type,
                         double offset1, const char* offset1_exp, double offset2,
                         const char* offset2_exp, double angle, const char* angle_exp) {
  // Both offsets and the angle are stored for each chamfer type, with no check that they agree
  // with one another.
  gco::pchmf t;
  t.chamfer_type = chamfer_type;
  t.offset1 = offset1;
  t.offset1_exp = text(offset1_exp);
  t.offset2 = offset2;
  t.offset2_exp = text(offset2_exp);
  t.angle = angle;
  t.angle_exp = text(angle_exp);
  return create_from(25, mode, feature, &t);
}

gco::pshll* create_pshll(int mode, const gco::feature_info* feature, double thickness1,
                         const char* thickness1_exp, double thickness2,
                         const char* thickness2_exp, int n_groups,
                         const gco::pthck* const* groups) {
  gco::pshll t;
  t.thickness1 = thickness1;
  t.thickness1_exp = text(thickness1_exp);
  t.thickness2 = thickness2;
  t.thickness2_exp = text(thickness2_exp);
  t.n_groups = n_groups;
  // The cast drops const at two levels, from the pointer array and from the records it points at.
  // Both are only borrowed. The finished shell owns its own copies of the n_groups records, so the
  // caller still has to free the ones it passed in.
  t.groups = const_cast<gco::pthck**>(groups);
  return create_from(26, mode, feature, &t);
}

gco::pswgd* create_pswgd(int mode, const gco::feature_info* feature, const gco::cont_def* profile,
                         double limit1, const char* limit1_exp, double limit2,
                         const char* limit2_exp, double taper_angle,
                         const char* taper_angle_exp, int n_guides, const int32_t* guide_ids,
                         int guide_ref1, int guide_ref2) {
  gco::pswgd t;
  // The profile is not tested in this routine, although it is passed by address; a null one
  // travels on to psol_sub_create.
  t.profile = const_cast<gco::cont_def*>(profile);
  t.limit1 = limit1;
  t.limit1_exp = text(limit1_exp);
  t.limit2 = limit2;
  t.limit2_exp = text(limit2_exp);
  t.taper_angle = taper_angle;
  t.taper_angle_exp = text(taper_angle_exp);
  t.n_guides = n_guides;
  // The guide ids are borrowed under the same rule as a pipe's path: n_guides must not exceed the
  // number of entries in the array.
  t.guide_ids = const_cast<int32_t*>(guide_ids);
  // The two references are plain ids outside the guide list and are not counted in n_guides. A -1
  // for "none" is stored unchanged.
  t.guide_ref1 = guide_ref1;
  t.guide_ref2 = guide_ref2;
  return create_from(27, mode, feature, &t);
}

gco::pinst* create_pinst(int mode, const gco::feature_info* feature, int inst_type, int number,
                         const char* number_exp, int number_x, const char* number_x_exp,
                         int number_y, const char* number_y_exp, double radius,
                         const char* radius_exp, double angle, const char* angle_exp,
                         double offset_x, const char* offset_x_exp, double offset_y,
                         const char* offset_y_exp) {
  // The three counts are integers, yet each has an expression text like the double values. No
  // relation between them is enforced: number 12 with number_x 3 and number_y 5 would be stored as
  // it stands.
  gco::pinst t;
  t.inst_type = inst_type;
  t.number = number;
  t.number_exp = text(number_exp);
  t.number_x = number_x;
  t.number_x_exp = text(number_x_exp);
  t.number_y = number_y;
  t.number_y_exp = text(number_y_exp);
  t.radius = radius;
  t.radius_exp = text(radius_exp);
  t.angle = angle;
  t.angle_exp = text(angle_exp);
  t.offset_x = offset_x;
  t.offset_x_exp = text(offset_x_exp);
  t.offset_y = offset_y;
  t.offset_y_exp = text(offset_y_exp);
  return create_from(28, mode, feature, &t);
}

gco::ptransf* create_ptransf(int mode, const gco::feature_info* feature, int transf_type,
                             int count, const char* count_exp, double factor,
                             const char* factor_exp, const double* matrix) {
  if (missing_inputs(mode, 29, {matrix})) return nullptr;
  gco::ptransf t;
  t.transf_type = transf_type;
  t.count = count;
  t.count_exp = text(count_exp);
  t.factor = factor;
  t.factor_exp = text(factor_exp);
  // Twelve values are copied, the 3x3 part in elements 0 to 8 and the translation in 9 to 11. A
  // pure shift by 5 along x has 1 in elements 0, 4 and 8, 5 in element 9 and 0 elsewhere. The
  // struct's default is all zeros, which is not the identity.
  copy3(t.matrix, matrix, 12);
  return create_from(29, mode, feature, &t);
}

gco::pvfll* create_pvfll(int mode, const gco::feature_info* feature, const int32_t* blend_flags,
                         double blend_value, int n_edges, const gco::fillet_edge* const* edges) {
  // Only the flags are tested here; the edge list goes on with its count.
  if (missing_inputs(mode, 30, {blend_flags})) return nullptr;
  gco::pvfll t;
  // copy3 handles doubles, so the five integers have their own loop. The null test matters outside
  // the filled mode, where the flags then stay 0.
  for (int i = 0; i < 5 && blend_flags; ++i) t.blend_flags[i] = blend_flags[i];
  t.blend_value = blend_value;
  t.n_edges = n_edges;
  // The array and the edges in it still belong to the caller; the finished record holds deep
  // copies.
  t.edges = const_cast<gco::fillet_edge**>(edges);
  return create_from(30, mode, feature, &t);
}

gco::pthck* create_pthck(int mode, const gco::feature_info* feature, const double* thick_values,
                         const char* const* thick_exp) {
  // No count is passed or stored: the length of both arrays is the n_faces of the feature record.
  // With 3 faces, thick_values must hold three doubles and thick_exp three texts, so the feature
  // must match the arrays it is passed with.
  gco::pthck t;
  // The address itself is stored, not the values, because this field is a separately allocated
  // list and not an array inside the record as the vectors are. The duplication happens in the
  // create step.
  t.thick_values = const_cast<double*>(thick_values);
  t.thick_exp = const_cast<char**>(thick_exp);
  return create_from(31, mode, feature, &t);
}
