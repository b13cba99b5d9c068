// Reads of drafting objects: arrowheads, arc angles, text rows and boxes, associativity,
// ordinate origins, labels, GD&T and ID symbols, user-defined and weld symbols, lettering,
// PMI flags and Kanji notes, all taken from what the object recorded (types.md).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians, so 90 * k_rad is a quarter turn. Stored text and
// arrowhead angles are in degrees, while the results leave in radians.
constexpr double k_rad = k_pi / 180.0;

// The alive object's tag of a pid, 0 for none or gone.
tag_t tag_of(const nxk_part& p, int pid) {
  // Stored references are pids, which stay in the record after their object is deleted. Callers
  // therefore read a 0 from here as "no longer attached" and not as an error.
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : NULL_TAG;
}

// The annotation part an ann_data names and its object: 0 or a status.
int ann_part(const int ann_data[NXK_ANN_DATA], nxk_object** o, nxk_part** p,
             std::vector<nxk_ann_part>* all) {
  // ann_data holds the object's tag, a part index from 0 and the part's type. The layout is worked
  // out afresh on each call, so the triple is checked against the object as it is now. After a
  // return of 0 a caller may index `all` with ann_data[1] without another check.
  if (!ann_data) return NXK_ERR_INVALID_ARG;
  if (int s = nxk_drf_object_of(ann_data[0], o, p)) return s;
  *all = nxk_drf_layout(**p, **o);
  const int i = ann_data[1];
  // The range tests must come before the element is read. The type test catches an index that,
  // after an edit, lands on a part of another kind; one that lands on a part of the same type is
  // accepted.
  if (i < 0 || i >= static_cast<int>(all->size()) || (*all)[static_cast<size_t>(i)].type != ann_data[2])
    return NXK_ERR_INVALID_ARG;
  return 0;
}

// The place of part `index` among the parts of its own type before it.
int rank_in_type(const std::vector<nxk_ann_part>& all, int index) {
  // For parts of types A, B, A the part at index 2 has rank 1, since one A stands before it. The
  // arc angles need this because they are stored per arc, while the index counts the other parts
  // too.
  int k = 0;
  for (int i = 0; i < index; ++i)
    if (all[static_cast<size_t>(i)].type == all[static_cast<size_t>(index)].type) ++k;
  return k;
}

// A datum's point: by association on its object, or its drawing position.
void datum_point(const nxk_part& p, const nxk_drf_datum& t, double q[3]) {
  q[0] = q[1] = q[2] = 0;
  // A drawing position has two coordinates, so z keeps the 0 set above.
  if (t.assoc == UF_DRF_dwg_pos) {
    q[0] = t.pos[0], q[1] = t.pos[1];
    return;
  }
  auto it = p.objects.find(t.object);
  // When the object is gone the point stays at 0, 0, 0 and nothing reports it; the caller can tell
  // from the null object tag it gets beside the point.
  if (it != p.objects.end() && it->second->alive) nxk_drf_assoc_point(p, *it->second, t.assoc, t.modifier, q);
}

// Turns the pids of a datum into tags for the caller. If an object was deleted its tag becomes
// null, but the association type, modifier and drawing position are still given as recorded.
nx_drf_object datum_record(const nxk_part& p, const nxk_drf_datum& t) {
  nx_drf_object r;
  r.object_tag = tag_of(p, t.object);
  r.object_view_tag = tag_of(p, t.view);
  r.object_assoc_type = t.assoc;
  r.object_assoc_modifier = t.modifier;
  r.object2_tag = tag_of(p, t.object2);
  r.assoc_dwg_pos[0] = t.pos[0], r.assoc_dwg_pos[1] = t.pos[1];
  return r;
}

// Memory handed to the caller, which the UF_DRF_free functions below give back through UF_free. A
// count of 0 still asks for room for one element, so an empty list has a block of its own to free;
// that spare element is not initialised.
template <class T>
T* alloc_array(size_t n) {
  T* out = static_cast<T*>(nxk_alloc(sizeof(T) * (n ? n : 1)));
  for (size_t i = 0; i < n; ++i) out[i] = T{};
  return out;
}

// The leader of a label, weld or GD&T symbol: the datum and the leader point.
nx_drf_leader* one_leader(const nxk_part& p, const nxk_drf& d, int attach) {
  nx_drf_leader* l = alloc_array<nx_drf_leader>(1);
  l->attach_type = attach;
  // A leader counts as attached only while its first datum's object is alive. Otherwise
  // num_objects is 0, yet the array still holds one blank record and the leader point keeps its
  // recorded place.
  const bool attached = !d.datums.empty() && tag_of(p, d.datums[0].object);
  l->num_objects = attached ? 1 : 0;
  l->objects = alloc_array<nx_drf_object>(1);
  if (attached) l->objects[0] = datum_record(p, d.datums[0]);
  for (int i = 0; i < 3; ++i) l->point[i] = d.reals[static_cast<size_t>(i)];
  l->terminator = nxk_drf_arrow_type(d);
  return l;
}

// The objects arrays go first, because their pointers live inside the leaders block that is freed
// last.
void free_leaders(int n, nx_drf_leader* leaders) {
  if (!leaders) return;
  for (int i = 0; i < n; ++i) UF_free(leaders[i].objects);
  UF_free(leaders);
}

// The box of the object's own rows: false when it has none.
bool text_box(const nxk_part& p, const nxk_object& o, double corner[3], double* length,
              double* height) {
  // The outputs are written only when there are rows, so a caller that ignores the result must set
  // them beforehand, as the GD&T reader does. Only the corner is turned with the text; length and
  // height are measured along the text's own directions.
  const std::vector<std::string> rows = nxk_drf_value_rows(p, o);
  if (rows.empty()) return false;
  const nxk_text_look l = nxk_drf_look(o, false);
  const nxk_text_frame f = nxk_drf_text_frame(o, rows, l);
  *length = f.length;
  *height = f.height;
  // The box's top left, turned with the text about the origin.
  nxk_drf_frame_point(o, l, f.left, f.top, corner);
  corner[2] = o.drf->origin[2];
  return true;
}

// The common start of the calls that take one object: note the tag, begin the call, then find the
// object and its part. A nonzero status comes back without being closed, so the caller must pass
// it through c.done itself.
int begin_object(nxk_call& c, tag_t tag, nxk_object** o, nxk_part** p) {
  c.tag(tag);
  if (int s = nxk_begin(c)) return s;
  return nxk_drf_object_of(tag, o, p);
}

bool is_kind(const nxk_object& o, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), o.drf->kind) != kinds.end();
}

// Kanji code of a private-use character U+F0000 + 94 (row - 1) + cell - 1, or 0.
int kanji_code(const std::string& g) {
  if (g.size() != 4) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(g[i]); };
  // Joins the payload bits of a four-byte UTF-8 sequence, 3 from the first byte and 6 from each of
  // the rest.
  const long cp = ((b(0) & 0x07L) << 18) | ((b(1) & 0x3FL) << 12) | ((b(2) & 0x3FL) << 6) | (b(3) & 0x3FL);
  const long k = cp - 0xF0000;
  // The range is 94 rows of 94 cells. Offset 0 gives 101, offset 95 gives 202 (row 2, cell 2) and
  // the last, 8835, gives 9494. The smallest code is 101, so 0 can stand for "not a Kanji".
  if (k < 0 || k >= 94L * 94) return 0;
  return static_cast<int>((k / 94 + 1) * 100 + k % 94 + 1);
}

// The ordinate origin of an ordinate dimension (its margin's), or null.
const nxk_object* ordinate_origin(const nxk_part& p, const nxk_object& o) {
  // Follows two links: the dimension's first reference is its margin, and the margin's first
  // reference is the origin. If either object is gone the chain ends in null. The pointer belongs
  // to the part and must not be freed.
  if (o.drf->kind != NXK_DRF_ORDDIMENSION) return nullptr;
  auto m = p.objects.find(o.drf->refs[0]);
  if (m == p.objects.end() || !m->second->alive || !m->second->drf) return nullptr;
  auto g = p.objects.find(m->second->drf->refs[0]);
  if (g == p.objects.end() || !g->second->alive || !g->second->drf) return nullptr;
  return g->second.get();
}

}  // namespace

std::string nxk_drf_listing(const nxk_object& o) {
  if (!o.drf || o.drf->kind != NXK_DRF_CENTERLINE) return "";
  std::string out;
  const char* ends[2] = {"Start", "End"};
  const int listed = nxk_centerline_listed_points(o.tag);
  for (int e = 0; e < 2; ++e) {
    // Bit 0 asks for the start point and bit 1 for the end point, so a value of 2 lists the end
    // alone. The points lie one after the other in reals, the start at 0 to 2 and the end at 3 to
    // 5.
    if (!(listed & (1 << e))) continue;
    const double* q = &o.drf->reals[static_cast<size_t>(3 * e)];
    out += std::string("Centerline ") + ends[e] + " Point\n  XC = " + nxk_real_text(q[0]) +
           "\n  YC = " + nxk_real_text(q[1]) + "\n  ZC = " + nxk_real_text(q[2]) + "\n";
  }
  return out;
}

// Fills `out` from the flat lists of a region record. `out` must not be null, as it is cleared
// before the region is even looked up.
int nxk_pmi_region(tag_t region, nxk_region_data* out) {
  *out = nxk_region_data{};
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(region, &o, &p)) return s;
  if (o->drf->kind != NXK_PMI_REGION) return NXK_ERR_WRONG_TYPE;
  const nxk_drf& d = *o->drf;
  out->type = d.ints[0];
  // The references are one list cut by two counts: boundary first, then hatch, then associated
  // objects. With counts 4 and 2, references 0 to 3 are boundary, 4 and 5 hatch, and 6 onwards
  // associated.
  const size_t nb = static_cast<size_t>(d.ints[1]), nh = static_cast<size_t>(d.ints[2]);
  // The group is chosen by the stored position i, not by how many tags were found, so a deleted
  // object is left out without shifting the ones after it into another group.
  for (size_t i = 0; i < d.refs.size(); ++i)
    if (tag_t t = tag_of(*p, d.refs[i])) (i < nb ? out->boundary : i < nb + nh ? out->hatch : out->associated).push_back(t);
  for (int i = 0; i < 3; ++i) out->origin[i] = d.reals[static_cast<size_t>(i)];
  for (int i = 0; i < 9; ++i) out->plane[i] = d.reals[static_cast<size_t>(3 + i)];
  return 0;
}

tag_t nxk_pmi_parent(const nxk_part& p, const nxk_object& o) {
  // A parent that was deleted gives a null tag, so its PMI then stops counting as inherited in
  // UF_DRF_is_inherited_pmi as well.
  return o.drf && o.drf->kind == NXK_PMI_SMART ? tag_of(p, o.drf->refs[1]) : NULL_TAG;
}

// ---- annotation parts ----

int UF_DRF_ask_arrow_data(const int ann_data[NXK_ANN_DATA], nx_drf_arrow_data* arrow) {
  // Outputs are cleared before the call begins, so a caller sees defined values even if the
  // session check or the lookup fails. The other reads here keep the same order, and their later
  // returns pass through c.done.
  if (arrow) *arrow = nx_drf_arrow_data{};
  nxk_call c("UF_DRF_ask_arrow_data", ann_data ? ann_data[0] : 0);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  std::vector<nxk_ann_part> all;
  if (int s = ann_part(ann_data, &o, &p, &all)) return c.done(s);
  // This refers into `all`, so the vector must outlive its use. The index was already checked by
  // ann_part.
  const nxk_ann_part& a = all[static_cast<size_t>(ann_data[1])];
  if (!arrow || a.type != UF_DRF_ANN_ARROW_TYPE) return c.done(NXK_ERR_INVALID_ARG);
  *arrow = nxk_drf_arrow_of(*o->drf, a);
  return c.done(0);
}

// Builds the arrowhead from a layout part for its form, place and direction, and from the object's
// own preferences for fill, angle and length. The half turn added to the direction is brought back
// to between -pi and pi: a part angle of pi/2 gives -pi/2.
nx_drf_arrow_data nxk_drf_arrow_of(const nxk_drf& d, const nxk_ann_part& a) {
  nx_drf_arrow_data arrow;
  arrow.type = a.form;
  arrow.filled = d.prefs.mpi[39] == 1 ? 1 : 0;
  arrow.origin[0] = a.origin[0], arrow.origin[1] = a.origin[1];
  // The layout gives where the arrow points; its body runs the other way.
  arrow.angle = std::remainder(a.radius_angle + k_pi, 2 * k_pi);
  arrow.included_angle = d.prefs.mpr[27] * k_rad;
  arrow.length = d.prefs.mpr[5];
  // The height is the full width of the head at its base, twice the half width. A length of 3 and
  // an included angle of 60 degrees give 2 * 3 * tan 30, about 3.46.
  arrow.height = 2 * arrow.length * std::tan(arrow.included_angle / 2);
  return arrow;
}

int UF_DRF_ask_ann_arc_seg_angles(int segment, const int ann_data[NXK_ANN_DATA], double* start,
                                  double* end) {
  if (start) *start = 0;
  if (end) *end = 0;
  nxk_call c("UF_DRF_ask_ann_arc_seg_angles", ann_data ? ann_data[0] : 0);
  c.num(segment);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  std::vector<nxk_ann_part> all;
  if (int s = ann_part(ann_data, &o, &p, &all)) return c.done(s);
  // Each arc part is taken as a single segment, so 1 is the only segment number accepted.
  if (!start || !end || all[static_cast<size_t>(ann_data[1])].type != UF_DRF_ANN_ARC_TYPE || segment != 1)
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf_arc_angles(*p, *o, all, ann_data[1], start, end);
  return c.done(0);
}

void nxk_drf_arc_angles(const nxk_part& part, const nxk_object& object, const std::vector<nxk_ann_part>& all,
                        int index, double* start, double* end) {
  const nxk_part* p = &part;
  const nxk_drf& d = *object.drf;
  const double* r = d.reals.data();
  // A full circle is the answer unless a case below replaces it, which covers the other kinds and
  // an arc length whose measured arc can't be read.
  double a0 = 0, a1 = 2 * k_pi;
  switch (d.kind) {
    case NXK_DRF_ANGULAR: {
      // From one arrow point to the other about the centre, the minor or major way.
      double s0 = std::atan2(r[1] - r[7], r[0] - r[6]), s1 = std::atan2(r[4] - r[7], r[3] - r[6]);
      // The difference of two atan2 results lies between -2 pi and 2 pi, so adding 4 pi keeps the
      // argument of fmod positive and the sweep between 0 and 2 pi.
      double sweep = std::fmod(s1 - s0 + 4 * k_pi, 2 * k_pi);
      const bool major = d.ints[0] == 2;
      // Swapping the ends and taking the rest of the circle gives the other way round. With s0 =
      // 0, s1 = 3 pi/2 and the minor way wanted, the sweep is too large, so the arc starts at 3
      // pi/2 and sweeps pi/2.
      if ((sweep > k_pi) != major) std::swap(s0, s1), sweep = 2 * k_pi - sweep;
      a0 = std::fmod(s0 + 2 * k_pi, 2 * k_pi);
      // Only the start is brought into one turn. The end may pass 2 pi, so that it never falls
      // below the start and end minus start is the sweep.
      a1 = a0 + sweep;
      break;
    }
    case NXK_DRF_ARCLENGTH: {
      // The measured arc's own angles.
      auto it = d.datums.empty() ? p->objects.end() : p->objects.find(d.datums[0].object);
      // The angles are used only from a living arc that has both of them recorded; otherwise the
      // full circle stands.
      if (it != p->objects.end() && it->second->alive && it->second->geom.kind == "ARC" &&
          it->second->geom.reals.size() >= 2)
        a0 = it->second->geom.reals[0], a1 = it->second->geom.reals[1];
      break;
    }
    case NXK_DRF_ASSORTPART_DIM:
    case NXK_DRF_ASSORTPART_AID: {
      // Each arc has five reals, with its angles in the last two. The second arc, of rank 1,
      // starts at 5 and has its angles at 8 and 9.
      const size_t k = static_cast<size_t>(rank_in_type(all, index)) * 5;
      a0 = r[k + 3], a1 = r[k + 4];
      break;
    }
    default: break;
  }
  *start = a0, *end = a1;
}

int UF_DRF_ask_text_data(int line, const int ann_data[NXK_ANN_DATA], char** text, double* length,
                         double* size) {
  if (text) *text = nullptr;
  if (length) *length = 0;
  if (size) *size = 0;
  nxk_call c("UF_DRF_ask_text_data", ann_data ? ann_data[0] : 0);
  c.num(line);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  std::vector<nxk_ann_part> all;
  if (int s = ann_part(ann_data, &o, &p, &all)) return c.done(s);
  const nxk_ann_part& a = all[static_cast<size_t>(ann_data[1])];
  // Lines are counted from 1, so 0 is refused and the last valid number equals the number of
  // lines.
  if (!text || !length || !size || a.type != UF_DRF_ANN_TEXT_TYPE || line < 1 ||
      line > static_cast<int>(a.lines.size()))
    return c.done(NXK_ERR_INVALID_ARG);
  // Appended text can have its own lettering, so the look is picked by the part's form. The width
  // and size returned must both come from this same look, or the length would not fit the row.
  const nxk_text_look l = nxk_drf_look(*o, a.form == UF_DRF_ANN_APPENDED_FORM);
  const std::string& row = a.lines[static_cast<size_t>(line - 1)];
  *text = nxk_strdup(row);
  *length = nxk_drf_row_width(row, l);
  *size = l.size;
  return c.done(0);
}

int UF_DRF_ask_annotation_text_box(tag_t annotation, double upper_left[3], double* length,
                                   double* height) {
  if (upper_left) upper_left[0] = upper_left[1] = upper_left[2] = 0;
  if (length) *length = 0;
  if (height) *height = 0;
  nxk_call c("UF_DRF_ask_annotation_text_box", annotation);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, annotation, &o, &p)) return c.done(s);
  if (!upper_left || !length || !height) return c.done(NXK_ERR_INVALID_ARG);
  // An object without text rows is reported as the wrong type. The outputs then still hold the
  // zeros set at the top, since text_box writes nothing in that case.
  if (!text_box(*p, *o, upper_left, length, height)) return c.done(NXK_ERR_WRONG_TYPE);
  return c.done(0);
}

// ---- associativity ----

int UF_DRF_ask_associativity_data(tag_t annotation, int* n, nx_drf_assoc** data) {
  if (n) *n = 0;
  if (data) *data = nullptr;
  nxk_call c("UF_DRF_ask_associativity_data", annotation);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, annotation, &o, &p)) return c.done(s);
  if (!n || !data) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  std::vector<nx_drf_assoc> out;
  // Makes one record from a datum. A recorded point is copied when given; with null the point is
  // worked out now from the associated object, or taken from the drawing position.
  auto from_datum = [&](const nxk_drf_datum& t, const double* point) {
    nx_drf_assoc a;
    a.object1 = tag_of(*p, t.object);
    a.object2 = tag_of(*p, t.object2);
    a.view = tag_of(*p, t.view);
    a.assoc_type = t.assoc;
    a.assoc_modifier = t.modifier;
    if (point) for (int i = 0; i < 3; ++i) a.point[i] = point[i];
    else datum_point(*p, t, a.point);
    out.push_back(a);
  };
  // An ID symbol counts only if its leader mode is nonzero, while the other three kinds always do.
  const bool leadered = is_kind(*o, {NXK_DRF_LABEL, NXK_DRF_WELD, NXK_DRF_GDT_SYMBOL}) ||
                        (d.kind == NXK_DRF_ID_SYMBOL && d.ints[1]);
  // This test relies on the order of the kind constants: kinds placed between these two are read
  // as dimensions with one recorded point per datum, datum i having its point at reals 3i to 3i +
  // 2.
  if (d.kind >= NXK_DRF_HORIZONTAL && d.kind <= NXK_DRF_ANGULAR) {
    for (size_t i = 0; i < d.datums.size(); ++i) from_datum(d.datums[i], &d.reals[3 * i]);
  } else if (d.kind == NXK_DRF_ORDORIGIN || d.kind == NXK_DRF_ORDDIMENSION) {
    // Ordinate objects have their points worked out by datum_point instead of taken from the
    // reals.
    for (const nxk_drf_datum& t : d.datums) from_datum(t, nullptr);
  } else if (leadered) {
    from_datum(d.datums[0], d.reals.data());
  } else if (d.kind == NXK_GDT_INSTANCE || d.kind == NXK_PMI_SMART) {
    // The attachment and its point.
    const bool gdt = d.kind == NXK_GDT_INSTANCE;
    // A GD&T instance names its view in its references and has its point at reals 3 to 5; a smart
    // PMI uses its own view and reals 0 to 2. The record is given even when the attached object is
    // gone, with a null object1.
    nx_drf_assoc a;
    a.object1 = tag_of(*p, d.refs[2]);
    a.view = gdt ? tag_of(*p, d.refs[1]) : tag_of(*p, d.view);
    for (int i = 0; i < 3; ++i) a.point[i] = d.reals[static_cast<size_t>(gdt ? 3 + i : i)];
    out.push_back(a);
  }
  // Kinds without associativity succeed with a count of 0, and the caller still gets a block to
  // free.
  nx_drf_assoc* list = alloc_array<nx_drf_assoc>(out.size());
  std::copy(out.begin(), out.end(), list);
  *n = static_cast<int>(out.size());
  *data = list;
  return c.done(0);
}

int UF_DRF_ask_dim_reference_type(tag_t dimension, int* is_reference) {
  if (is_reference) *is_reference = 0;
  nxk_call c("UF_DRF_ask_dim_reference_type", dimension);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, dimension, &o, &p)) return c.done(s);
  if (o->type != UF_dimension_type) return c.done(NXK_ERR_WRONG_TYPE);
  if (!is_reference) return c.done(NXK_ERR_INVALID_ARG);
  bool before = false, after = false;
  // Being a reference dimension is read from its appended text, not from a flag: a lone "(" before
  // and a lone ")" after, both needed. A bracket with other text in its row, or in an entry of
  // several rows, does not count.
  for (const nxk_drf_appended& a : o->drf->appended) {
    const bool one = a.lines.size() == 1;
    if (a.location == UF_DRF_APPENDED_BEFORE && one && a.lines[0] == "(") before = true;
    if (a.location == UF_DRF_APPENDED_AFTER && one && a.lines[0] == ")") after = true;
  }
  *is_reference = before && after ? 1 : 0;
  return c.done(0);
}

int UF_DRF_has_associative_origin(tag_t dimension, int* has) {
  if (has) *has = 0;
  nxk_call c("UF_DRF_has_associative_origin", dimension);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, dimension, &o, &p)) return c.done(s);
  if (o->type != UF_dimension_type) return c.done(NXK_ERR_WRONG_TYPE);
  // A dimension that is not an ordinate one, or whose margin or origin was deleted, answers 0 with
  // success. UF_DRF_ask_associative_origin refuses the same dimension as an invalid argument, so
  // ask here first.
  if (!has) return c.done(NXK_ERR_INVALID_ARG);
  *has = ordinate_origin(*p, *o) ? 1 : 0;
  return c.done(0);
}

int UF_DRF_ask_associative_origin(tag_t dimension, nx_drf_assoc_origin* origin) {
  if (origin) *origin = nx_drf_assoc_origin{};
  nxk_call c("UF_DRF_ask_associative_origin", dimension);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, dimension, &o, &p)) return c.done(s);
  if (o->type != UF_dimension_type) return c.done(NXK_ERR_WRONG_TYPE);
  const nxk_object* g = ordinate_origin(*p, *o);
  if (!origin || !g) return c.done(NXK_ERR_INVALID_ARG);
  origin->origin_type = 1;
  origin->origin = g->tag;
  origin->view = tag_of(*p, g->drf->view);
  // The point is worked out at the time of the call from the origin's first datum, so it follows
  // the associated object.
  datum_point(*p, g->drf->datums[0], origin->point);
  return c.done(0);
}

int UF_DRF_ask_ordorigin_info(tag_t origin, int* quadrant, int* display,
                              char name[NXK_TEXT_BUFSIZE], int* arrow_line_type, int* symbol_font,
                              int* n, nx_drf_object** objects) {
  if (quadrant) *quadrant = 0;
  if (display) *display = 0;
  if (name) name[0] = 0;
  if (arrow_line_type) *arrow_line_type = 0;
  if (symbol_font) *symbol_font = 0;
  if (n) *n = 0;
  if (objects) *objects = nullptr;
  nxk_call c("UF_DRF_ask_ordorigin_info", origin);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, origin, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_ORDORIGIN) return c.done(NXK_ERR_WRONG_TYPE);
  if (!quadrant || !display || !name || !arrow_line_type || !symbol_font || !n || !objects)
    return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  *quadrant = d.ints[0];
  *arrow_line_type = d.ints[1];
  *display = d.ints[2];
  // A longer name is cut to fit the buffer and always ends in a null character; an origin without
  // rows gives an empty name.
  std::snprintf(name, NXK_TEXT_BUFSIZE, "%s", d.rows.empty() ? "" : d.rows[0].c_str());
  *symbol_font = nxk_drf_look(*o, false).font;
  *objects = alloc_array<nx_drf_object>(d.datums.size());
  // Records keep the order and number of the datums. One whose object was deleted keeps its place
  // with a null tag, so the count does not tell how many objects are still alive.
  for (size_t i = 0; i < d.datums.size(); ++i) (*objects)[i] = datum_record(*p, d.datums[i]);
  *n = static_cast<int>(d.datums.size());
  return c.done(0);
}

// ---- labels and symbols ----

int UF_DRF_ask_label_info(tag_t label, nx_drf_label_info** info) {
  if (info) *info = nullptr;
  nxk_call c("UF_DRF_ask_label_info", label);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, label, &o, &p)) return c.done(s);
  // A weld symbol is stored as a kind of label and can be read here too; its first integer is the
  // attachment type in both.
  if (!is_kind(*o, {NXK_DRF_LABEL, NXK_DRF_WELD})) return c.done(NXK_ERR_WRONG_TYPE);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  // The record is filled completely before it is handed over through `info`. It owns its text and
  // leader arrays, so it must go back through UF_DRF_free_label and not a single UF_free.
  nx_drf_label_info* r = alloc_array<nx_drf_label_info>(1);
  for (int i = 0; i < 3; ++i) r->origin[i] = d.origin[i];
  r->text = nxk_drf_text_infos(*p, *o, &r->num_text);
  r->num_leaders = 1;
  r->leaders = one_leader(*p, d, d.ints[0]);
  *info = r;
  return c.done(0);
}

int UF_DRF_free_label(nx_drf_label_info** info) {
  nxk_call c("UF_DRF_free_label");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  // A null record is accepted and freeing it succeeds. As the caller's pointer is set to null
  // afterwards, a second call with it does no harm.
  if (*info) {
    nxk_drf_free_text_infos((*info)->num_text, (*info)->text);
    free_leaders((*info)->num_leaders, (*info)->leaders);
    UF_free(*info);
  }
  *info = nullptr;
  return c.done(0);
}

int UF_DRF_ask_gdt_symbol_info(tag_t symbol, nx_drf_gdt_symbol_info** info) {
  if (info) *info = nullptr;
  nxk_call c("UF_DRF_ask_gdt_symbol_info", symbol);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, symbol, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_GDT_SYMBOL) return c.done(NXK_ERR_WRONG_TYPE);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  nx_drf_gdt_symbol_info* r = alloc_array<nx_drf_gdt_symbol_info>(1);
  for (int i = 0; i < 3; ++i) r->origin[i] = d.origin[i];
  r->leader_type = d.ints[0];
  r->attach_type = d.ints[1];
  r->frame_corner = d.ints[2];
  r->text = nxk_drf_text_infos(*p, *o, &r->num_text);
  // The frame: the rows' box, anticlockwise from its top left; the leader: origin to point.
  double ul[3] = {0, 0, 0}, len = 0, ht = 0;
  // The result is not needed: without rows the zeros set above remain, and the frame becomes four
  // segments of no length.
  text_box(*p, *o, ul, &len, &ht);
  const double z = d.origin[2];
  // The first corner is repeated at the end so that edge k runs from corner k to k + 1 with no
  // special case for the last. A top left of 0, 10 with length 20 and height 5 gives 0, 10; 0, 5;
  // 20, 5; 20, 10; 0, 10.
  const double corners[5][2] = {{ul[0], ul[1]}, {ul[0], ul[1] - ht}, {ul[0] + len, ul[1] - ht},
                                {ul[0] + len, ul[1]}, {ul[0], ul[1]}};
  r->num_line_groups = 2;
  r->line_groups = alloc_array<nx_drf_line_group>(2);
  nx_drf_line_group& frame = r->line_groups[0];
  frame.num_segments = 4;
  // Four segments of six doubles each, the start point and then the end point.
  frame.segments = alloc_array<double>(24);
  for (int k = 0; k < 4; ++k) {
    double* s = frame.segments + 6 * k;
    s[0] = corners[k][0], s[1] = corners[k][1], s[2] = z;
    s[3] = corners[k + 1][0], s[4] = corners[k + 1][1], s[5] = z;
  }
  // The frame touches no object, but it gets its own block so that the free function can treat
  // both groups alike.
  frame.objects = alloc_array<tag_t>(0);
  nx_drf_line_group& leader = r->line_groups[1];
  leader.num_segments = 1;
  leader.segments = alloc_array<double>(6);
  for (int i = 0; i < 3; ++i) leader.segments[i] = d.origin[i], leader.segments[3 + i] = d.reals[static_cast<size_t>(i)];
  // Only the leader's group can name an object. If that object is gone the count is 0, though the
  // array still has one null tag.
  const tag_t reached = tag_of(*p, d.datums[0].object);
  leader.num_objects = reached ? 1 : 0;
  leader.objects = alloc_array<tag_t>(1);
  leader.objects[0] = reached;
  r->num_arrows = 1;
  r->arrows = alloc_array<nx_drf_symbol_arrow>(1);
  r->arrows[0].type = nxk_drf_arrow_type(d);
  for (int i = 0; i < 3; ++i) r->arrows[0].origin[i] = d.reals[static_cast<size_t>(i)];
  // The arrow's direction runs from the symbol's origin to the leader point, in radians: an origin
  // at 0, 0 and a point at 3, 3 give pi/4.
  r->arrows[0].angle = std::atan2(d.reals[1] - d.origin[1], d.reals[0] - d.origin[0]);
  r->num_leaders = 1;
  r->leaders = one_leader(*p, d, d.ints[1]);
  *info = r;
  return c.done(0);
}

int UF_DRF_free_gdtsymbol(nx_drf_gdt_symbol_info** info) {
  nxk_call c("UF_DRF_free_gdtsymbol");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  if (nx_drf_gdt_symbol_info* r = *info) {
    nxk_drf_free_text_infos(r->num_text, r->text);
    // The arrays inside each group are freed before the block that holds their pointers; the test
    // in the loop skips a record that has no groups.
    for (int i = 0; r->line_groups && i < r->num_line_groups; ++i) {
      UF_free(r->line_groups[i].segments);
      UF_free(r->line_groups[i].objects);
    }
    UF_free(r->line_groups);
    UF_free(r->arrows);
    free_leaders(r->num_leaders, r->leaders);
    UF_free(r);
  }
  *info = nullptr;
  return c.done(0);
}

int UF_DRF_ask_id_symbol_info(tag_t symbol, int* type, double origin[2],
                              nx_drf_id_symbol_info** info) {
  if (type) *type = 0;
  if (origin) origin[0] = origin[1] = 0;
  if (info) *info = nullptr;
  nxk_call c("UF_DRF_ask_id_symbol_info", symbol);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, symbol, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_ID_SYMBOL) return c.done(NXK_ERR_WRONG_TYPE);
  if (!type || !origin || !info) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  *type = d.ints[0];
  origin[0] = d.origin[0], origin[1] = d.origin[1];
  nx_drf_id_symbol_info* r = alloc_array<nx_drf_id_symbol_info>(1);
  // The size is the full width across the symbol; UF_DRF_ask_id_symbol_geometry halves the same
  // preference for its radius.
  r->size = d.prefs.mpr[10];
  r->upper = nxk_strdup(d.rows[0]);
  r->lower = nxk_strdup(d.rows[1]);
  r->leader_mode = d.ints[1];
  r->attach_type = d.ints[2];
  // The object and the leader point are filled in whatever the leader mode is, so look at
  // leader_mode before using them.
  r->object = tag_of(*p, d.datums[0].object);
  for (int i = 0; i < 3; ++i) r->leader[i] = d.reals[static_cast<size_t>(i)];
  *info = r;
  return c.done(0);
}

int UF_DRF_free_idsymbol(nx_drf_id_symbol_info** info) {
  nxk_call c("UF_DRF_free_idsymbol");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  if (*info) {
    UF_free((*info)->upper);
    UF_free((*info)->lower);
    UF_free(*info);
  }
  *info = nullptr;
  return c.done(0);
}

int UF_DRF_ask_id_symbol_geometry(tag_t symbol, int* n_lines, double** lines, int* n_arcs,
                                  double** arcs) {
  if (n_lines) *n_lines = 0;
  if (lines) *lines = nullptr;
  if (n_arcs) *n_arcs = 0;
  if (arcs) *arcs = nullptr;
  nxk_call c("UF_DRF_ask_id_symbol_geometry", symbol);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, symbol, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_ID_SYMBOL) return c.done(NXK_ERR_WRONG_TYPE);
  if (!n_lines || !lines || !n_arcs || !arcs) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  const double x = d.origin[0], y = d.origin[1], z = d.origin[2], r = d.prefs.mpr[10] / 2;
  // Two flat lists: six doubles a line (start and end) and five an arc (centre x and y, radius,
  // start and end angle). The counts returned are of lines and arcs, not of doubles, and an arc
  // carries no z.
  std::vector<double> ls, as;
  auto line = [&](double x0, double y0, double x1, double y1) {
    ls.insert(ls.end(), {x0, y0, z, x1, y1, z});
  };
  // A closed polygon of n corners on the circle of radius r, the first at angle a0 (degrees).
  auto polygon = [&](int n, double a0) {
    for (int k = 0; k < n; ++k) {
      // Corner k lies at a0 + 360k / n degrees. The hexagon, with a0 = 0, has corners at 0, 60,
      // 120 degrees and so on, the first at x + r, y.
      const double t0 = (a0 + 360.0 * k / n) * k_rad, t1 = (a0 + 360.0 * (k + 1) / n) * k_rad;
      line(x + r * std::cos(t0), y + r * std::sin(t0), x + r * std::cos(t1), y + r * std::sin(t1));
    }
  };
  const int type = d.ints[0];
  switch (type) {
    case 1: case 2: case 9: as.insert(as.end(), {x, y, r, 0.0, 2 * k_pi}); break;
    case 3: case 4:
      line(x - r, y - r, x + r, y - r), line(x + r, y - r, x + r, y + r);
      line(x + r, y + r, x - r, y + r), line(x - r, y + r, x - r, y - r);
      break;
    case 5: case 6: polygon(6, 0); break;
    // The first corner at 90 degrees makes this triangle point up; the default case below starts
    // at 270 and points down.
    case 7: polygon(3, 90); break;
    case 10: {
      // A rounded box 2r long, its ends half circles of the drafting-aid text size.
      const double h = d.prefs.mpr[44], e = std::max(0.0, r - h);
      as.insert(as.end(), {x - e, y, h, k_pi / 2, 3 * k_pi / 2, x + e, y, h, -k_pi / 2, k_pi / 2});
      line(x - e, y + h, x + e, y + h), line(x - e, y - h, x + e, y - h);
      break;
    }
    default: polygon(3, 270); break;
  }
  // Divided forms: a line across the middle.
  if (type == 2 || type == 4 || type == 6 || type == 9) line(x - r, y, x + r, y);
  *lines = alloc_array<double>(ls.size());
  std::copy(ls.begin(), ls.end(), *lines);
  *arcs = alloc_array<double>(as.size());
  std::copy(as.begin(), as.end(), *arcs);
  *n_lines = static_cast<int>(ls.size() / 6);
  *n_arcs = static_cast<int>(as.size() / 5);
  return c.done(0);
}

int UF_DRF_ask_ud_symbol_font_info(tag_t symbol, nx_drf_ud_symbol_font_info** info) {
  if (info) *info = nullptr;
  nxk_call c("UF_DRF_ask_ud_symbol_font_info", symbol);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, symbol, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_UD_SYMBOL) return c.done(NXK_ERR_WRONG_TYPE);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  // The integers are a packed stream: the number of characters, then for each its anchor, its
  // number of points and three integers a point.
  const std::vector<int>& v = o->drf->ints;
  nx_drf_ud_symbol_font_info* r = alloc_array<nx_drf_ud_symbol_font_info>(1);
  r->name = nxk_strdup(o->drf->rows[0]);
  r->num_chars = v[0];
  r->chars = alloc_array<nx_drf_ud_char>(static_cast<size_t>(v[0]));
  size_t at = 1;
  for (int k = 0; k < v[0]; ++k) {
    nx_drf_ud_char& ch = r->chars[k];
    ch.anchor = v[at];
    ch.num_points = v[at + 1];
    ch.points = alloc_array<nx_drf_ud_point>(static_cast<size_t>(ch.num_points));
    for (int i = 0; i < ch.num_points; ++i) {
      const size_t q = at + 2 + 3 * static_cast<size_t>(i);
      ch.points[i] = {v[q], v[q + 1], v[q + 2]};
    }
    // Steps over the two leading integers and the points just read. A first character with one
    // point starts at 1, has its point at 3 to 5, and the next begins at 6. This must match the
    // packing, or the characters that follow are misread.
    at += 2 + 3 * static_cast<size_t>(ch.num_points);
  }
  *info = r;
  return c.done(0);
}

int UF_DRF_free_font(nx_drf_ud_symbol_font_info** info) {
  nxk_call c("UF_DRF_free_font");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  if (nx_drf_ud_symbol_font_info* r = *info) {
    // The point arrays go before the block that holds their pointers, and the name before the
    // record itself.
    for (int k = 0; r->chars && k < r->num_chars; ++k) UF_free(r->chars[k].points);
    UF_free(r->chars);
    UF_free(r->name);
    UF_free(r);
  }
  *info = nullptr;
  return c.done(0);
}

int UF_DRF_ask_symbol_data(tag_t symbol, nx_drf_symbol_data* data) {
  if (data) *data = nx_drf_symbol_data{};
  nxk_call c("UF_DRF_ask_symbol_data", symbol);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, symbol, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_UD_SYMBOL) return c.done(NXK_ERR_WRONG_TYPE);
  if (!data) return c.done(NXK_ERR_INVALID_ARG);
  const std::vector<double>& r = o->drf->reals;
  // The reals hold the anchor at 0 to 2, then angle, length and height. They are copied into the
  // caller's own record, so there is nothing to free.
  for (int i = 0; i < 3; ++i) data->anchor[i] = r[static_cast<size_t>(i)];
  data->angle = r[3];
  data->length = r[4];
  data->height = r[5];
  return c.done(0);
}

int UF_DRF_ask_weld_symbol(tag_t label, nx_drf_weld_symbol** weld) {
  if (weld) *weld = nullptr;
  nxk_call c("UF_DRF_ask_weld_symbol", label);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, label, &o, &p)) return c.done(s);
  if (o->type != UF_drafting_entity_type || o->subtype != UF_draft_label_subtype)
    return c.done(NXK_ERR_WRONG_TYPE);
  if (!weld) return c.done(NXK_ERR_INVALID_ARG);
  // Tested after the label check so that a plain label gets its own status, apart from an object
  // that is not a label at all.
  if (o->drf->kind != NXK_DRF_WELD) return c.done(NXK_ERR_NOT_WELD);
  const nxk_drf& d = *o->drf;
  nx_drf_weld_symbol* r = alloc_array<nx_drf_weld_symbol>(1);
  // Integer 0 is the attachment type that UF_DRF_ask_label_info reads, so the weld's own values
  // start at 2. The texts are cut to fit buffers inside the record, which makes the result a
  // single block.
  r->above = d.ints[2];
  r->below = d.ints[3];
  r->all_around = d.ints[4];
  r->field = d.ints[5];
  std::snprintf(r->above_text, NXK_TEXT_BUFSIZE, "%s", d.rows[0].c_str());
  std::snprintf(r->below_text, NXK_TEXT_BUFSIZE, "%s", d.rows[1].c_str());
  for (int i = 0; i < 3; ++i) r->leader[i] = d.reals[static_cast<size_t>(i)];
  *weld = r;
  return c.done(0);
}

// ---- preferences and PMI ----

int UF_DRF_ask_lettering_preferences(nx_drf_lettering_preferences* prefs) {
  if (prefs) *prefs = nx_drf_lettering_preferences{};
  nxk_call c("UF_DRF_ask_lettering_preferences");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!prefs) return c.done(NXK_ERR_INVALID_ARG);
  // These are the preferences of the work part, not those stored on any object, so a work part is
  // needed.
  const nxk_drf_prefs& s = nxk_drf_part_prefs(p);
  // Groups (from 1): colour, font, width at MPI 79, 82, 85, 88; size, aspect, gap, spacing
  // at MPR 33, 37, 41, 45.
  auto group = [&](int mpi, int mpr, nx_drf_lettering* l) {
    // The group numbers count from 1 and the arrays from 0, hence mpi - 1 for the first value. The
    // dimension group (79, 33) reads integers 78 to 80 and reals 32 to 35.
    l->color = s.mpi[mpi - 1], l->font = s.mpi[mpi], l->width = s.mpi[mpi + 1];
    l->size = s.mpr[mpr - 1], l->aspect_ratio = s.mpr[mpr], l->gap = s.mpr[mpr + 1];
    l->line_spacing = s.mpr[mpr + 2];
    // The angle is not kept per group: the four groups share one value.
    l->angle = s.mpr[3];
  };
  group(79, 33, &prefs->dimension);
  group(82, 37, &prefs->tolerance);
  group(85, 41, &prefs->appended);
  group(88, 45, &prefs->general);
  return c.done(0);
}

int UF_DRF_ask_suppress_view_update(int* suppressed) {
  if (suppressed) *suppressed = 0;
  nxk_call c("UF_DRF_ask_suppress_view_update");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!nxk_work_part()) return c.done(NXK_ERR_NO_PART);
  if (!suppressed) return c.done(NXK_ERR_INVALID_ARG);
  return c.done(0);
}

int UF_DRF_is_pmi_display_instance(tag_t object, int* is_instance) {
  if (is_instance) *is_instance = 0;
  nxk_call c("UF_DRF_is_pmi_display_instance", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, object, &o, &p)) return c.done(s);
  // GD&T displays and smart PMI are instances by their type alone; other objects count only if
  // nxk_set_pmi_display_instance has marked them.
  if (!is_instance) return c.done(NXK_ERR_INVALID_ARG);
  *is_instance = o->type == UF_gdt_display_type || o->type == UF_smart_pmi_type || (o->drf && o->drf->pmi_instance) ? 1 : 0;
  return c.done(0);
}

int nxk_set_pmi_display_instance(tag_t object, int on) {
  nxk_call c("nxk_set_pmi_display_instance", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, object, &o, &p)) return c.done(s);
  // Only drafting entities and dimensions can carry the mark, so the kinds that are instances by
  // type cannot be switched off here.
  if (!o->drf || (o->type != UF_drafting_entity_type && o->type != UF_dimension_type)) return c.done(NXK_ERR_WRONG_TYPE);
  o->drf->pmi_instance = on ? 1 : 0;
  return c.done(0);
}

int UF_DRF_is_inherited_pmi(tag_t object, int* is_inherited) {
  if (is_inherited) *is_inherited = 0;
  nxk_call c("UF_DRF_is_inherited_pmi", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, object, &o, &p)) return c.done(s);
  if (!is_inherited) return c.done(NXK_ERR_INVALID_ARG);
  *is_inherited = nxk_pmi_parent(*p, *o) ? 1 : 0;
  return c.done(0);
}

int UF_DRF_ask_parent_of_inherited_pmi(tag_t object, tag_t* parent) {
  if (parent) *parent = NULL_TAG;
  nxk_call c("UF_DRF_ask_parent_of_inherited_pmi", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, object, &o, &p)) return c.done(s);
  // An object that is not inherited is no error: the call succeeds and the parent is null.
  if (!parent) return c.done(NXK_ERR_INVALID_ARG);
  *parent = nxk_pmi_parent(*p, *o);
  return c.done(0);
}

// ---- Kanji notes ----

int uf5506(tag_t note, int codes[NXK_KANJI_CODES], int* density, double* scale, double* angle,
           double origin[3], double* unused, double* height, double* width, double* gap) {
  // Clearing the whole array also provides the zero that ends the list, since only the used part
  // is written later.
  if (codes) std::memset(codes, 0, sizeof(int) * NXK_KANJI_CODES);
  for (double* v : {scale, angle, unused, height, width, gap})
    if (v) *v = 0;
  if (density) *density = 0;
  if (origin) origin[0] = origin[1] = origin[2] = 0;
  nxk_call c("uf5506", note);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = begin_object(c, note, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_DRF_NOTE) return c.done(NXK_ERR_WRONG_TYPE);
  if (!codes || !density || !scale || !angle || !origin || !unused || !height || !width || !gap)
    return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  std::vector<int> list;
  // Each row becomes its number of codes followed by the codes. Rows of two and three Kanji give
  // 2, a, b, 3, c, d, e. Other characters are dropped, and a row left without any Kanji adds
  // nothing, not even a count of 0.
  for (const std::string& row : d.rows) {
    std::vector<int> line;
    for (const std::string& g : nxk_drf_glyphs(row))
      if (int k = kanji_code(g)) line.push_back(k);
    if (line.empty()) continue;
    list.push_back(static_cast<int>(line.size()));
    list.insert(list.end(), line.begin(), line.end());
  }
  // The list must be shorter than the array so that at least one zero remains after it. A note
  // without Kanji is refused the same way as one that is too long.
  if (list.empty() || list.size() >= static_cast<size_t>(NXK_KANJI_CODES)) return c.done(NXK_ERR_WRONG_TYPE);
  std::copy(list.begin(), list.end(), codes);
  // The look gives its angle in degrees, its aspect as width over size and its gap as a share of
  // the width. Size 5, aspect 0.8 and gap 0.1 give a width of 4 and a gap of 0.4. The `unused`
  // output keeps its 0.
  const nxk_text_look l = nxk_drf_look(*o, false);
  *density = d.prefs.mpi[89];
  *scale = 1.0;
  *angle = l.angle * k_rad;
  for (int i = 0; i < 3; ++i) origin[i] = d.origin[i];
  *height = l.size;
  *width = l.size * l.aspect;
  *gap = l.gap * *width;
  return c.done(0);
}
