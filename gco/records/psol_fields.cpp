// Field tables of the primitive solid sub-records and the walks over them.
#include "gco/records/psol_fields.h"

#include <cmath>
#include <new>
#include <string>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/record_helpers.h"

namespace {
using K = psol_field_kind;

// The row's name is the member's own spelling, which the dump prints, so renaming a member changes
// the listing. The second offset stays 0 because the kinds built with this macro read only the
// first.
#define F_(T, k, f) {#f, K::k, offsetof(gco::T, f), 0}
// Relies on naming: a member f must have its text in a member f_exp of the same struct.
// F_PAIR(prot, height) yields the name "height" with the offsets of height and height_exp, and a
// missing partner stops compilation.
#define F_PAIR(T, f) {#f, K::pair, offsetof(gco::T, f), offsetof(gco::T, f##_exp)}
#define F_IPAIR(T, f) {#f, K::ipair, offsetof(gco::T, f), offsetof(gco::T, f##_exp)}
// The row is named after the array, not the count. The first offset is normally that of the count;
// thick_values rows put the array of numbers there instead.
#define F_LIST(T, k, n, a) {#a, K::k, offsetof(gco::T, n), offsetof(gco::T, a)}

// One instantiation per record type gives the untyped table a plain function pointer. The nothrow
// form makes a lack of memory come back as null, which psol_sub_create tests.
template <typename T>
void* make_record() {
  // psol_sub_feature, psol_sub_create and psol_sub_free reach the feature pointer by casting the
  // record's address itself, so a member placed ahead of it would make them read or overwrite the
  // wrong field.
  static_assert(offsetof(T, feature) == 0, "the feature record leads every sub-record");
  return new (std::nothrow) T();
}
// Deleting needs the real type, which the table's void pointer has lost; this restores it. Members
// must already be released by then.
template <typename T>
void destroy_record(void* r) {
  delete static_cast<T*>(r);
}

// The field count is taken from the array, so a row added to a table is picked up by the walks
// without another edit. The create name is passed by hand because it does not always follow the
// type name, while the copy name is derived from it.
#define DESC(T, create, key, key_off, table)                                           \
  psol_sub_desc {                                                                      \
    #T, create, "copy_" #T, table, (int)(sizeof table / sizeof table[0]), key, key_off, \
        make_record<gco::T>, destroy_record<gco::T>                                    \
  }

// Rows run in record order, and that order is also the order of copying, freeing and dumping. A
// member that has no row is neither copied nor released nor listed, so a new member of a
// sub-record needs its row here.
const psol_field kProt[] = {F_(prot, vec3, base_point), F_(prot, vec3, top_point),
                            F_PAIR(prot, radius1), F_PAIR(prot, radius2), F_PAIR(prot, height)};
// The three sizes and their three texts are separate rows, since they are arrays of three and the
// pair kind handles one number with one text.
const psol_field kPpipd[] = {F_(ppipd, vec3, origin),  F_(ppipd, vec3, x_axis),
                             F_(ppipd, vec3, y_axis),  F_(ppipd, vec3, z_axis),
                             F_(ppipd, f64x3, sizes),  F_(ppipd, text3, sizes_exp),
                             F_PAIR(ppipd, param4)};
const psol_field kPrswp[] = {F_(prswp, profile, profile),     F_(prswp, vec3, axis_point),
                             F_(prswp, unit_vec3, axis_dir), F_PAIR(prswp, angle1),
                             F_PAIR(prswp, angle2),          F_PAIR(prswp, offset1),
                             F_PAIR(prswp, offset2)};
// The path is a count with an owned array of ids; the ids are copied as numbers, not followed to
// the things they name.
const psol_field kPpipe[] = {F_LIST(ppipe, id_list, n_path, path_ids),
                             F_PAIR(ppipe, outer_radius), F_PAIR(ppipe, inner_radius),
                             F_(ppipe, f64, tolerance)};
const psol_field kPlswp[] = {F_(plswp, profile, profile),    F_(plswp, unit_vec3, direction),
                             F_(plswp, i32, limit_type),     F_PAIR(plswp, limit1),
                             F_PAIR(plswp, limit2),          F_(plswp, frame9, frame1),
                             F_(plswp, frame9, frame2),      F_PAIR(plswp, offset1),
                             F_PAIR(plswp, offset2),         F_PAIR(plswp, taper_angle),
                             F_(plswp, i32, sweep_flag)};
const psol_field kPprmd[] = {F_LIST(pprmd, id_list, n_curves, curve_ids),
                             F_(pprmd, frame9, frame), F_(pprmd, vec3, apex)};
const psol_field kPclos[] = {F_(pclos, i32, close_ref)};
const psol_field kPofst[] = {F_(pofst, i32, sheet_id), F_PAIR(pofst, offset1),
                             F_PAIR(pofst, offset2)};
const psol_field kPproj[] = {F_(pproj, i32, proj_ref), F_(pproj, vec3, direction),
                             F_(pproj, frame9, frame)};
const psol_field kPhole[] = {F_(phole, i32, hole_type),      F_PAIR(phole, diameter),
                             F_PAIR(phole, depth),           F_PAIR(phole, tip_angle),
                             F_(phole, i32, through_flag),   F_PAIR(phole, csunk_diameter),
                             F_PAIR(phole, cbore_diameter),  F_PAIR(phole, cbore_depth),
                             F_PAIR(phole, csunk_angle)};
const psol_field kPslot[] = {F_(pslot, i32, slot_type),     F_PAIR(pslot, width),
                             F_PAIR(pslot, depth),          F_PAIR(pslot, distance),
                             F_(pslot, i32, through_flag),  F_PAIR(pslot, bottom_width),
                             F_PAIR(pslot, bottom_depth),   F_PAIR(pslot, radius),
                             F_PAIR(pslot, angle)};
const psol_field kPgrve[] = {F_(pgrve, i32, groove_type), F_PAIR(pgrve, diameter),
                             F_PAIR(pgrve, width), F_PAIR(pgrve, radius)};
const psol_field kPpock[] = {F_(ppock, i32, pocket_type),  F_PAIR(ppock, diameter),
                             F_PAIR(ppock, length),        F_PAIR(ppock, width),
                             F_PAIR(ppock, depth),         F_PAIR(ppock, floor_radius),
                             F_PAIR(ppock, corner_radius), F_PAIR(ppock, taper_angle)};
const psol_field kPboss[] = {F_PAIR(pboss, diameter), F_PAIR(pboss, height),
                             F_PAIR(pboss, taper_angle)};
const psol_field kPpad[] = {F_(ppad, i32, pad_type),    F_PAIR(ppad, length),
                            F_PAIR(ppad, width),        F_PAIR(ppad, height),
                            F_PAIR(ppad, corner_radius), F_PAIR(ppad, taper_angle)};
const psol_field kPuser[] = {F_(puser, i32, user_ref)};
const psol_field kPfill[] = {F_PAIR(pfill, radius)};
const psol_field kPdrft[] = {F_PAIR(pdrft, taper_angle)};
const psol_field kPchmf[] = {F_(pchmf, i32, chamfer_type), F_PAIR(pchmf, offset1),
                             F_PAIR(pchmf, offset2), F_PAIR(pchmf, angle)};
// A shell owns whole face-offset records through its groups, so copying, freeing or dumping it
// goes through the kDescPthck layout once per group.
const psol_field kPshll[] = {F_PAIR(pshll, thickness1), F_PAIR(pshll, thickness2),
                             F_LIST(pshll, thick_groups, n_groups, groups)};
const psol_field kPswgd[] = {F_(pswgd, profile, profile),  F_PAIR(pswgd, limit1),
                             F_PAIR(pswgd, limit2),        F_PAIR(pswgd, taper_angle),
                             F_LIST(pswgd, id_list, n_guides, guide_ids),
                             F_(pswgd, i32, guide_ref1),   F_(pswgd, i32, guide_ref2)};
// The numbers of instances are integers with a text beside them, hence the integer pair rows among
// the double pairs.
const psol_field kPinst[] = {F_(pinst, i32, inst_type), F_IPAIR(pinst, number),
                             F_IPAIR(pinst, number_x),  F_IPAIR(pinst, number_y),
                             F_PAIR(pinst, radius),     F_PAIR(pinst, angle),
                             F_PAIR(pinst, offset_x),   F_PAIR(pinst, offset_y)};
const psol_field kPtransf[] = {F_(ptransf, i32, transf_type), F_IPAIR(ptransf, count),
                               F_PAIR(ptransf, factor), F_(ptransf, matrix12, matrix)};
const psol_field kPvfll[] = {F_(pvfll, i32x5, blend_flags), F_(pvfll, f64, blend_value),
                             F_LIST(pvfll, fillet_edges, n_edges, edges)};
// This record stores no count of its own: both arrays are as long as its feature's n_faces. The
// feature must therefore be in place before the row is copied and still be there when its length
// is needed for the release.
const psol_field kPthck[] = {F_LIST(pthck, thick_values, thick_values, thick_exp)};

using CK = psol_copy_key;
// With the feature key the offset is not read, so 0 is only a filler.
const psol_sub_desc kDescProt = DESC(prot, "create_prot", CK::feature, 0, kProt);
const psol_sub_desc kDescPpipd = DESC(ppipd, "create_ppipd", CK::feature, 0, kPpipd);
// The profile decides here: copying a record whose profile pointer is null gives an empty record,
// even if its feature and angles are set.
const psol_sub_desc kDescPrswp =
    DESC(prswp, "create_prswp", CK::profile, offsetof(gco::prswp, profile), kPrswp);
// The count decides here: with n_path at 0 a copy is the empty record, and neither the radii nor
// the tolerance are carried over.
const psol_sub_desc kDescPpipe =
    DESC(ppipe, "create_ppipe", CK::count, offsetof(gco::ppipe, n_path), kPpipe);
const psol_sub_desc kDescPlswp =
    DESC(plswp, "create_plswp", CK::profile, offsetof(gco::plswp, profile), kPlswp);
// The create name lacks the second p of the type name, and error messages print it as written
// here.
const psol_sub_desc kDescPprmd =
    DESC(pprmd, "create_prmd", CK::count, offsetof(gco::pprmd, n_curves), kPprmd);
const psol_sub_desc kDescPclos = DESC(pclos, "create_pclos", CK::feature, 0, kPclos);
const psol_sub_desc kDescPofst = DESC(pofst, "create_pofst", CK::feature, 0, kPofst);
const psol_sub_desc kDescPproj = DESC(pproj, "create_pproj", CK::feature, 0, kPproj);
const psol_sub_desc kDescPhole = DESC(phole, "create_phole", CK::feature, 0, kPhole);
const psol_sub_desc kDescPslot = DESC(pslot, "create_pslot", CK::feature, 0, kPslot);
const psol_sub_desc kDescPgrve = DESC(pgrve, "create_pgrve", CK::feature, 0, kPgrve);
const psol_sub_desc kDescPpock = DESC(ppock, "create_ppock", CK::feature, 0, kPpock);
const psol_sub_desc kDescPboss = DESC(pboss, "create_pboss", CK::feature, 0, kPboss);
const psol_sub_desc kDescPpad = DESC(ppad, "create_ppad", CK::feature, 0, kPpad);
const psol_sub_desc kDescPuser = DESC(puser, "create_puser", CK::feature, 0, kPuser);
const psol_sub_desc kDescPfill = DESC(pfill, "create_pfill", CK::feature, 0, kPfill);
const psol_sub_desc kDescPdrft = DESC(pdrft, "create_pdrft", CK::feature, 0, kPdrft);
const psol_sub_desc kDescPchmf = DESC(pchmf, "create_pchmf", CK::feature, 0, kPchmf);
const psol_sub_desc kDescPshll = DESC(pshll, "create_pshll", CK::feature, 0, kPshll);
// Unlike kDescPlswp this is keyed on the feature although it has a profile row. A source with a
// feature but no profile is thus not taken as empty; it goes on to inputs_present, which refuses
// it.
const psol_sub_desc kDescPswgd = DESC(pswgd, "create_pswgd", CK::feature, 0, kPswgd);
const psol_sub_desc kDescPinst = DESC(pinst, "create_pinst", CK::feature, 0, kPinst);
const psol_sub_desc kDescPtransf = DESC(ptransf, "create_ptransf", CK::feature, 0, kPtransf);
const psol_sub_desc kDescPvfll = DESC(pvfll, "create_pvfll", CK::feature, 0, kPvfll);
// Has a key of its own because the length of its arrays lies in the feature, so key_unset must
// look at both.
const psol_sub_desc kDescPthck = DESC(pthck, "create_pthck", CK::thick, 0, kPthck);

// By primitive kind; kinds 10, 14 and 15 hold no sub-record of these tables.
const psol_sub_desc* const kByKind[32] = {
    nullptr,      &kDescProt,  &kDescPpipd, &kDescProt,  &kDescProt,  &kDescProt,
    &kDescPrswp,  &kDescPpipe, &kDescPlswp, &kDescPprmd, nullptr,     &kDescPclos,
    &kDescPofst,  &kDescPproj, nullptr,     nullptr,     &kDescPhole, &kDescPslot,
    &kDescPgrve,  &kDescPpock, &kDescPboss, &kDescPpad,  &kDescPuser, &kDescPfill,
    &kDescPdrft,  &kDescPchmf, &kDescPshll, &kDescPswgd, &kDescPinst, &kDescPtransf,
    &kDescPvfll,  &kDescPthck};

// Owned record lists (shell groups, fillet edges): a count and an array of record pointers.
template <typename E>
bool list_present(const void* t, const psol_field& f) {
  // A count below 1 makes the list valid whatever the array pointer holds. Otherwise the array and
  // each of its elements must be non-null, because the copy dereferences them unchecked.
  int n = *psol_field_at<int32_t>(t, f.off);
  E* const* a = *psol_field_at<E**>(t, f.off2);
  if (n < 1) return true;
  if (!a) return false;
  for (int k = 0; k < n; ++k)
    if (!a[k]) return false;
  return true;
}

// Calls the create walk directly with the group as its own template, so the empty-record rule of
// psol_sub_copy does not apply: a group without a feature makes the copy fail instead of yielding
// an empty group.
gco::pthck* copy_list_element(const gco::pthck* g) {
  return static_cast<gco::pthck*>(psol_sub_create(kDescPthck, 2600, g->feature, g));
}
// The overloads of copy_list_element and free_list_element let the two list templates below serve
// both element types.
gco::fillet_edge* copy_list_element(const gco::fillet_edge* e) {
  return create_fillet_edge(2600, e->edge_form, e->edge_id, e->cliff_edge_id, e->value_a,
                            e->text_a, e->value_b, e->text_b, e->npoints, e->points);
}
void free_list_element(gco::pthck** g) { free_pthck(g); }
void free_list_element(gco::fillet_edge** e) { free_fillet_edge(e); }

// Each element is copied, so the two records share no pointers from the list. An empty list
// returns early and leaves r as make produced it.
template <typename E>
bool copy_owned_list(const psol_field& f, void* r, const void* t) {
  int n = *psol_field_at<int32_t>(t, f.off);
  if (n < 1) return true;
  E** a = new (std::nothrow) E*[(size_t)n];
  if (!a) return false;
  // The slots are nulled and the array and count stored in r before the first element is copied.
  // If the second of three copies fails, r holds one copy and two nulls with a count of 3, which
  // free_owned_list can walk; storing them last would leak the first copy.
  for (int k = 0; k < n; ++k) a[k] = nullptr;
  *psol_field_at<E**>(r, f.off2) = a;
  *psol_field_at<int32_t>(r, f.off) = n;
  E* const* src = *psol_field_at<E**>(t, f.off2);
  for (int k = 0; k < n; ++k)
    if (!(a[k] = copy_list_element(src[k]))) return false;
  return true;
}

// The count must still describe the array when this runs, as it sets how many slots are visited.
// Slots that a broken-off copy never filled are handed on as null pointers.
template <typename E>
void free_owned_list(const psol_field& f, void* r) {
  E*** a = psol_field_at<E**>(r, f.off2);
  if (!*a) return;
  int n = *psol_field_at<int32_t>(r, f.off);
  for (int k = 0; k < n; ++k) free_list_element(&(*a)[k]);
  delete[] *a;
  *a = nullptr;
}

// A missing feature or a negative face count gives 0, so callers can use the result directly as a
// loop bound.
int face_count(const void* rec) {
  const gco::feature_info* f = psol_sub_feature(rec);
  return f && f->n_faces > 0 ? f->n_faces : 0;
}

// Every input the filled mode needs is there (a missing one is GCO error 7).
bool inputs_present(const psol_sub_desc& d, const gco::feature_info* feature, const void* t) {
  // The feature arrives separately from the template because the created record takes a copy of
  // this argument, not of the template's own feature pointer.
  if (!feature || !t) return false;
  for (int i = 0; i < d.nfields; ++i) {
    const psol_field& f = d.fields[i];
    switch (f.kind) {
      case K::pair:
      case K::ipair:
        // Only a null text counts as missing; an empty string passes. The number beside it has no
        // absent state and is not tested, as with the plain number kinds in the default branch.
        if (!*psol_field_at<char*>(t, f.off2)) return false;
        break;
      case K::text3:
        for (int k = 0; k < 3; ++k)
          if (!psol_field_at<char*>(t, f.off)[k]) return false;
        break;
      case K::profile:
        if (!*psol_field_at<gco::cont_def*>(t, f.off)) return false;
        break;
      case K::id_list:
        // Null is accepted for an array whose count is below 1.
        if (*psol_field_at<int32_t>(t, f.off) >= 1 && !*psol_field_at<int32_t*>(t, f.off2))
          return false;
        break;
      case K::thick_groups:
        if (!list_present<gco::pthck>(t, f)) return false;
        break;
      case K::fillet_edges:
        if (!list_present<gco::fillet_edge>(t, f)) return false;
        break;
      case K::thick_values: {
        // The length comes from the feature argument, since the new record will hold a copy of it.
        // With no faces neither array is looked at, and both may be null.
        int n = feature->n_faces;
        if (n < 1) break;
        const double* v = *psol_field_at<double*>(t, f.off);
        char* const* e = *psol_field_at<char**>(t, f.off2);
        if (!v || !e) return false;
        for (int k = 0; k < n; ++k)
          if (!e[k]) return false;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

// Copies field f of t into r. False when memory ran out (r keeps what it got, for the free).
bool copy_field(const psol_field& f, void* r, const void* t, int n_faces) {
  // Pointers are read without null tests because psol_sub_create runs inputs_present first;
  // calling this on an unchecked template could dereference null.
  switch (f.kind) {
    case K::i32:
      *psol_field_at<int32_t>(r, f.off) = *psol_field_at<int32_t>(t, f.off);
      return true;
    case K::f64:
      *psol_field_at<double>(r, f.off) = *psol_field_at<double>(t, f.off);
      return true;
    case K::pair:
    case K::ipair: {
      if (f.kind == K::pair)
        *psol_field_at<double>(r, f.off) = *psol_field_at<double>(t, f.off);
      else
        *psol_field_at<int32_t>(r, f.off) = *psol_field_at<int32_t>(t, f.off);
      // The result is stored before it is tested, so the record owns the text as soon as it
      // exists. As the source is known to be non-null, a null here means the duplication failed.
      char** text = psol_field_at<char*>(r, f.off2);
      *text = gco_dup_text(*psol_field_at<char*>(t, f.off2));
      return *text != nullptr;
    }
    case K::vec3:
    case K::f64x3:
    case K::frame9:
    case K::matrix12: {
      // Frames have 9 numbers, matrices 12, and the two remaining kinds of this branch 3. The dump
      // repeats this choice, so a new array kind has to be added in both places.
      int n = f.kind == K::frame9 ? 9 : f.kind == K::matrix12 ? 12 : 3;
      for (int k = 0; k < n; ++k)
        psol_field_at<double>(r, f.off)[k] = psol_field_at<double>(t, f.off)[k];
      return true;
    }
    case K::unit_vec3: {
      const double* v = psol_field_at<double>(t, f.off);
      // Example: (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8). The source is left as it
      // is, so a copy may differ from its template in this field.
      double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // A zero vector has no direction to keep; it stays zero rather than becoming NaN.
      for (int k = 0; k < 3; ++k) psol_field_at<double>(r, f.off)[k] = len > 0.0 ? v[k] / len : 0.0;
      return true;
    }
    case K::i32x5:
      for (int k = 0; k < 5; ++k)
        psol_field_at<int32_t>(r, f.off)[k] = psol_field_at<int32_t>(t, f.off)[k];
      return true;
    case K::text3:
      for (int k = 0; k < 3; ++k) {
        char** text = &psol_field_at<char*>(r, f.off)[k];
        *text = gco_dup_text(psol_field_at<char*>(t, f.off)[k]);
        if (!*text) return false;
      }
      return true;
    case K::profile: {
      gco::cont_def* src = *psol_field_at<gco::cont_def*>(t, f.off);
      // The new record gets its own profile, built from the source's count, solution array and
      // frame, and releases it later through free_cont_def.
      gco::cont_def* c = create_cont_def(2600, src->n_sols, src->sols, src->frame);
      *psol_field_at<gco::cont_def*>(r, f.off) = c;
      return c != nullptr;
    }
    case K::id_list: {
      int n = *psol_field_at<int32_t>(t, f.off);
      if (n < 1) return true;
      // Count and array are set only once the duplicate exists, so after a failure r does not
      // claim ids it lacks. This differs from copy_owned_list, whose elements can fail one by one.
      int32_t* a = gco_dup_ints(*psol_field_at<int32_t*>(t, f.off2), n);
      if (!a) return false;
      *psol_field_at<int32_t*>(r, f.off2) = a;
      *psol_field_at<int32_t>(r, f.off) = n;
      return true;
    }
    case K::thick_groups:
      return copy_owned_list<gco::pthck>(f, r, t);
    case K::fillet_edges:
      return copy_owned_list<gco::fillet_edge>(f, r, t);
    case K::thick_values: {
      // Without faces both pointers keep the values make gave them, and the record then consists
      // of its feature alone.
      if (n_faces < 1) return true;
      double* v = gco_dup_doubles(*psol_field_at<double*>(t, f.off), n_faces);
      *psol_field_at<double*>(r, f.off) = v;
      char** e = new (std::nothrow) char*[(size_t)n_faces];
      *psol_field_at<char**>(r, f.off2) = e;
      if (!v || !e) return false;
      for (int k = 0; k < n_faces; ++k) e[k] = nullptr;
      char* const* src = *psol_field_at<char**>(t, f.off2);
      for (int k = 0; k < n_faces; ++k)
        if (!(e[k] = gco_dup_text(src[k]))) return false;
      return true;
    }
  }
  return true;
}

// Must cope with records whose copying stopped half way, so it is run on fields never reached as
// well. Kinds that hold only numbers fall to the default branch; a new kind that owns memory needs
// a case here.
void free_field(const psol_field& f, void* r, int n_faces) {
  switch (f.kind) {
    case K::pair:
    case K::ipair:
      gco_free_text(psol_field_at<char*>(r, f.off2));
      break;
    case K::text3:
      for (int k = 0; k < 3; ++k) gco_free_text(&psol_field_at<char*>(r, f.off)[k]);
      break;
    case K::profile:
      free_cont_def(psol_field_at<gco::cont_def*>(r, f.off));
      break;
    case K::id_list:
      gco_free_ints(psol_field_at<int32_t*>(r, f.off2));
      break;
    case K::thick_groups:
      free_owned_list<gco::pthck>(f, r);
      break;
    case K::fillet_edges:
      free_owned_list<gco::fillet_edge>(f, r);
      break;
    case K::thick_values:
      gco_free_doubles(psol_field_at<double*>(r, f.off));
      // The array of texts carries no length, so the face count has to be passed in, and it must
      // be the one used when the array was made.
      gco_free_texts(psol_field_at<char**>(r, f.off2), n_faces);
      break;
    default:
      break;
  }
}

// Separates a source that was never filled, whose copy is an empty record without an error, from
// one that is filled but incomplete, which psol_sub_create refuses with an error.
bool key_unset(const psol_sub_desc& d, const void* src) {
  switch (d.key) {
    case CK::feature:
      return psol_sub_feature(src) == nullptr;
    case CK::profile:
      return *psol_field_at<gco::cont_def*>(src, d.key_off) == nullptr;
    case CK::count:
      return *psol_field_at<int32_t>(src, d.key_off) < 1;
    case CK::thick: {
      // A face offset over no faces holds no values, yet its feature record is still data.
      const auto* t = static_cast<const gco::pthck*>(src);
      // With a feature of 0 faces and no values the result is false and the feature gets copied.
      // With 4 faces and a null value array it is true and the copy is empty.
      return !t->feature || (t->feature->n_faces > 0 && !t->thick_values);
    }
  }
  return true;
}

// A null text prints as empty quotes, because passing null to a %s conversion is undefined.
void dump_text(const char* path, const char* name, const char* text) {
  progress_info("<char*>  %s->%s = '%s'\n", path, name, text ? text : "");
}
}  // namespace

// The range test guards the 32-entry table, and a null result has to be handled by the caller.
// Kinds 1, 3, 4 and 5 all return the same prot table, so the kind cannot be recovered from the
// descriptor.
const psol_sub_desc* psol_sub_desc_of(int kind) {
  return kind >= 0 && kind <= 31 ? kByKind[kind] : nullptr;
}

// Gives other sources access to a table that is local to this one.
const psol_sub_desc& pthck_desc() { return kDescPthck; }

// A non-null result belongs to the caller, who releases it with psol_sub_free and the same
// descriptor. Feature and template are only read and stay the caller's; they may be null in modes
// other than 2600, where they are not used.
void* psol_sub_create(const psol_sub_desc& d, int mode, const gco::feature_info* feature,
                      const void* tmpl) {
  int m = gco_mode16(mode);
  if (m != 2600) {
    // An unknown mode is reported but still yields an empty record, so a non-null result does not
    // prove that the mode was accepted.
    if (m != 0 && m != -1) print_gco_error(GCO_ERR_CREATE, d.create_name);
    void* r = d.make();
    if (!r) print_gco_error(GCO_ERR_ALLOC, d.create_name);
    return r;
  }
  // Checked before anything is allocated, so a refusal has nothing to release.
  if (!inputs_present(d, feature, tmpl)) {
    print_gco_error(GCO_ERR_NULL, d.create_name);
    return nullptr;
  }
  void* r = d.make();
  if (!r) {
    print_gco_error(GCO_ERR_ALLOC, d.create_name);
    return nullptr;
  }
  // The feature is copied first because the face count for thick_values rows is taken from it. It
  // is stored even when null, since the cleanup below reads that slot.
  gco::feature_info* f = copy_feature_info_fields(feature);
  *static_cast<gco::feature_info**>(r) = f;
  bool ok = f != nullptr;
  const int n_faces = f && f->n_faces > 0 ? f->n_faces : 0;
  // Stops at the first field that fails; the rows after it keep the empty values from make.
  for (int i = 0; ok && i < d.nfields; ++i) ok = copy_field(d.fields[i], r, tmpl, n_faces);
  if (!ok) {
    // Releases the partly filled record by the ordinary walk, which is why make has to deliver
    // null pointers in the owning fields.
    psol_sub_free(d, &r);
    print_gco_error(GCO_ERR_ALLOC, d.create_name);
    return nullptr;
  }
  return r;
}

void* psol_sub_copy(const psol_sub_desc& d, const void* src) {
  if (!src) {
    print_gco_error(GCO_ERR_BAD_TYPE, d.copy_name);
    return nullptr;
  }
  // Tested before the filled mode is tried, since an empty source would fail its input check and
  // come back as null with an error.
  if (key_unset(d, src)) return psol_sub_create(d, 0, nullptr, nullptr);
  // The source serves as both feature donor and template. On failure two messages appear: the one
  // from the create step, then this one under the copy name.
  void* c = psol_sub_create(d, 2600, psol_sub_feature(src), src);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, d.copy_name);
  return c;
}

void psol_sub_free(const psol_sub_desc& d, void** rec) {
  if (!rec || !*rec) return;
  void* r = *rec;
  // Read while the feature still exists; the thick_values row needs it, and the feature goes only
  // after the fields.
  const int n_faces = face_count(r);
  for (int i = 0; i < d.nfields; ++i) free_field(d.fields[i], r, n_faces);
  // The record's address is also the address of its feature pointer, so it can be passed on
  // directly as a pointer to that pointer.
  free_feature_info(static_cast<gco::feature_info**>(r));
  d.destroy(r);
  *rec = nullptr;
}

// Needs no complete record: null pointers are listed as NULL or an empty text, or their loop is
// skipped, so empty records can be dumped too.
void psol_sub_dump(const psol_sub_desc& d, const void* rec, const char* path) {
  if (!rec) {
    progress_info("<%s*> %s = NULL\n", d.name, path);
    return;
  }
  std::string feature_path = std::string(path) + "->feature";
  dump_feature_info(psol_sub_feature(rec), feature_path.c_str());
  const int n_faces = face_count(rec);
  for (int i = 0; i < d.nfields; ++i) {
    const psol_field& f = d.fields[i];
    switch (f.kind) {
      case K::i32:
        progress_info("<int>    %s->%s = %d\n", path, f.name, *psol_field_at<int32_t>(rec, f.off));
        break;
      case K::f64:
        progress_info("<double> %s->%s = %f\n", path, f.name, *psol_field_at<double>(rec, f.off));
        break;
      case K::pair:
        progress_info("<double> %s->%s = %f\n", path, f.name, *psol_field_at<double>(rec, f.off));
        // The row is named after the number only, so the suffix is added here to show the text
        // under its member name.
        progress_info("<char*>  %s->%s_exp = '%s'\n", path, f.name,
                      *psol_field_at<char*>(rec, f.off2) ? *psol_field_at<char*>(rec, f.off2) : "");
        break;
      case K::ipair:
        progress_info("<int>    %s->%s = %d\n", path, f.name, *psol_field_at<int32_t>(rec, f.off));
        progress_info("<char*>  %s->%s_exp = '%s'\n", path, f.name,
                      *psol_field_at<char*>(rec, f.off2) ? *psol_field_at<char*>(rec, f.off2) : "");
        break;
      case K::vec3:
      case K::unit_vec3:
      case K::f64x3:
      case K::frame9:
      case K::matrix12: {
        int n = f.kind == K::frame9 ? 9 : f.kind == K::matrix12 ? 12 : 3;
        for (int k = 0; k < n; ++k)
          progress_info("<double> %s->%s[%d] = %f\n", path, f.name, k,
                        psol_field_at<double>(rec, f.off)[k]);
        break;
      }
      case K::text3:
        for (int k = 0; k < 3; ++k) {
          const char* t = psol_field_at<char*>(rec, f.off)[k];
          progress_info("<char*>  %s->%s[%d] = '%s'\n", path, f.name, k, t ? t : "");
        }
        break;
      case K::i32x5:
        for (int k = 0; k < 5; ++k)
          progress_info("<int>    %s->%s[%d] = %d\n", path, f.name, k,
                        psol_field_at<int32_t>(rec, f.off)[k]);
        break;
      case K::profile: {
        const gco::cont_def* p = *psol_field_at<gco::cont_def*>(rec, f.off);
        if (!p) {
          progress_info("<cont_def*> %s->%s = NULL\n", path, f.name);
          break;
        }
        progress_info("<int>    %s->%s->n_sols = %d\n", path, f.name, p->n_sols);
        // Testing the array in the loop condition covers a count set without an array. Null
        // entries are skipped with their index used up, so the printed indexes remain the
        // positions in the array.
        for (int s = 0; s < p->n_sols && p->sols; ++s) {
          const gco::cont_sol* cs = p->sols[s];
          if (!cs) continue;
          progress_info("<int>    %s->%s->sols[%d]->n_doms = %d\n", path, f.name, s, cs->n_doms);
          for (int k = 0; k < cs->n_doms && cs->doms; ++k) {
            const gco::cont_dom* dm = cs->doms[k];
            if (!dm) continue;
            progress_info("<int>    %s->%s->sols[%d]->doms[%d]->n_curves = %d\n", path, f.name,
                          s, k, dm->n_curves);
            for (int c = 0; c < dm->n_curves && dm->curve_ids; ++c)
              progress_info("<int>    %s->%s->sols[%d]->doms[%d]->curve_ids[%d] = %d\n", path,
                            f.name, s, k, c, dm->curve_ids[c]);
          }
          progress_info("<int>    %s->%s->sols[%d]->cont_flag = %d\n", path, f.name, s,
                        cs->cont_flag);
        }
        for (int k = 0; k < 9; ++k)
          progress_info("<double> %s->%s->frame[%d] = %f\n", path, f.name, k, p->frame[k]);
        break;
      }
      case K::id_list: {
        int n = *psol_field_at<int32_t>(rec, f.off);
        const int32_t* a = *psol_field_at<int32_t*>(rec, f.off2);
        // The row carries only the array's name, so for a ppipe this prints "path_ids count"
        // rather than n_path.
        progress_info("<int>    %s->%s count = %d\n", path, f.name, n);
        for (int k = 0; k < n && a; ++k)
          progress_info("<int>    %s->%s[%d] = %d\n", path, f.name, k, a[k]);
        break;
      }
      case K::thick_groups: {
        int n = *psol_field_at<int32_t>(rec, f.off);
        gco::pthck* const* a = *psol_field_at<gco::pthck**>(rec, f.off2);
        progress_info("<int>    %s->n_groups = %d\n", path, n);
        for (int k = 0; k < n && a; ++k) {
          // The extended path becomes the prefix of the nested listing: under "rd->prim", the
          // third value of the first group appears as rd->prim->groups[0]->thick_values[2]. The
          // recursion ends there, as the face-offset table has no group row.
          std::string sub = std::string(path) + "->groups[" + std::to_string(k) + "]";
          psol_sub_dump(kDescPthck, a[k], sub.c_str());
        }
        break;
      }
      case K::fillet_edges: {
        int n = *psol_field_at<int32_t>(rec, f.off);
        gco::fillet_edge* const* a = *psol_field_at<gco::fillet_edge**>(rec, f.off2);
        progress_info("<int>    %s->n_edges = %d\n", path, n);
        for (int k = 0; k < n && a; ++k) {
          const gco::fillet_edge* e = a[k];
          if (!e) continue;
          progress_info("<int>    %s->edges[%d]->edge_form = %d\n", path, k, e->edge_form);
          progress_info("<int>    %s->edges[%d]->edge_id = %d\n", path, k, e->edge_id);
          progress_info("<int>    %s->edges[%d]->cliff_edge_id = %d\n", path, k, e->cliff_edge_id);
          progress_info("<double> %s->edges[%d]->value_a = %f\n", path, k, e->value_a);
          progress_info("<double> %s->edges[%d]->value_b = %f\n", path, k, e->value_b);
          progress_info("<int>    %s->edges[%d]->npoints = %d\n", path, k, e->npoints);
        }
        break;
      }
      case K::thick_values: {
        const double* v = *psol_field_at<double*>(rec, f.off);
        char* const* e = *psol_field_at<char**>(rec, f.off2);
        // Both arrays must exist for anything to be listed, and the length is the face count of
        // this record's own feature, so a nested group uses its own count and not the shell's.
        for (int k = 0; k < n_faces && v && e; ++k) {
          progress_info("<double> %s->thick_values[%d] = %f\n", path, k, v[k]);
          dump_text(path, ("thick_exp[" + std::to_string(k) + "]").c_str(), e[k]);
        }
        break;
      }
    }
  }
}
