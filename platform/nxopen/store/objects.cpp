// Objects of a part: properties, cycling, layers, the palette, groups, drawings and lists.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_fonts.h"
#include "platform/nxopen/uf_exchange.h"
#include "platform/nxopen/uf_smart.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_views.h"

namespace {

// One row per type code that the calls below accept. A type with no row is refused by
// nxk_make_object and by the typed cycles, so a new type needs its row here before any object of
// it can be made.
struct type_row {
  int type;
  int displayable;
};
// The types the stand-in keeps (types.md).
const type_row k_types[] = {
    {UF_point_type, 1},      {UF_line_type, 1},          {UF_circle_type, 1},
    {UF_conic_type, 1},      {7, 1},                     {8, 1},
    {UF_spline_type, 1},     {UF_layer_category_type, 0}, {UF_group_type, 0},         {UF_drafting_entity_type, 1},
    {UF_dimension_type, 1},  {UF_bsurface_type, 1},      {UF_coordinate_system_type, 1},
    {UF_plane_type, 1},      {UF_view_type, 0},          {UF_drawing_type, 0},
    {UF_component_type, 1},  {UF_reference_set_type, 0}, {UF_solid_type, 1},
    {UF_sketch_type, 1},     {UF_datum_axis_type, 1},    {UF_datum_plane_type, 1},
    {UF_feature_type, 0},    {UF_matrix_type, 0},        {UF_faceted_model_type, 1},
    {UF_expression_type, 0},   {UF_instance_type, 0},     {UF_sketch_constraint_type, 0},
    {UF_font_table_type, 0},
    {UF_scalar_type, 0},       {UF_xform_type, 0},
    {UF_pattern_type, 1},
    {248, 1},                  {251, 0},  // GD&T display, GD&T
    {UF_camera_type, 0},
    {UF_arrangement_type, 0},
    {UF_explosion_type, 0},
    {UF_section_line_type, 1}, {UF_section_segment_type, 0},
    // Listed by the readers but made only as fixtures, with no data of their own: the older
    // surfaces and faces, and the further drafting and annotation types.
    {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1},
    {151, 1}, {155, 1}, {158, 1}, {164, 1}, {165, 1}, {247, 1},
    // Sections, smart containers and directions (fixtures, with data: prt_format.md).
    {UF_smart_container_type, 0}, {UF_direction_type, 0},
    {340, 0},  // product definitions (part-file fixtures)
    {341, 0}, {342, 0}, {343, 0},  // tabular-note rows, columns and cells
};

// Plain linear scan, giving null for a type outside the table. Callers read that null as "unknown
// type", so row_of doubles as the validity test.
const type_row* row_of(int type) {
  for (const type_row& r : k_types)
    if (r.type == type) return &r;
  return nullptr;
}

// Opens an object call: the status, or 0 with the object and its part.
int object_call(nxk_call& c, tag_t tag, nxk_object** o, nxk_part** p, bool log = true) {
  // Callers pass log as false when they have already recorded the tag next to their other
  // arguments; otherwise it would be recorded twice.
  if (log) c.tag(tag);
  // A refused call returns before the tag is looked up, so *o and *p keep the null their callers
  // gave them. Callers with no use for the part pass a null p.
  if (int s = nxk_begin(c)) return s;
  return nxk_object_of(tag, o, p);
}

// Shared body of the setters whose valid values form one unbroken range, both ends included. The
// member pointer picks the field: with UF_OBJ_set_font's 0 to 7, 7 is stored and 8 is refused. The
// object is checked before the value, so a bad tag together with a bad value reports the tag.
int set_property(const char* routine, tag_t tag, int value, int lo, int hi,
                 int nxk_object::*member) {
  nxk_call c(routine, tag);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // Recorded before nxk_begin, so the arguments are on the call even when it is refused.
  c.tag(tag).num(value);
  if (int s = object_call(c, tag, &o, &p, false)) return c.done(s);
  if (value < lo || value > hi) return c.done(NXK_ERR_INVALID_ARG);
  o->*member = value;
  p->modified = 1;
  return c.done(0);
}

// One step of a cycle over p's objects in ascending pid order. An after of 0 starts at the
// beginning; the end is status 0 with *out set to 0, not an error. With pids 3, 5 and 9 and after
// naming 5, the search begins at 9. The object given need not pass keep, nor be alive, because
// only its pid is used to find the place.
int next_object(nxk_part* p, tag_t after, bool (*keep)(const nxk_object&, const void*),
                const void* data, tag_t* out) {
  int from = 0;
  if (after) {
    nxk_ref ref;
    // A part's own tag resolves with no object and so cannot mark a place. An object of another
    // part is refused as well, since its pid means nothing in this part's map.
    if (nxk_resolve(after, &ref) || !ref.object || ref.part != p) return NXK_ERR_BAD_TAG;
    from = ref.object->pid;
  }
  // With from at 0 this skips any pid of 0 or below.
  for (auto it = p->objects.upper_bound(from); it != p->objects.end(); ++it) {
    const nxk_object& o = *it->second;
    if (o.alive && keep(o, data)) {
      *out = o.tag;
      return 0;
    }
  }
  *out = 0;
  return 0;
}

// Takes the pid out of the member list of every object in the part. UF_GROUP_ask_group_data turns
// members into tags without testing whether they are alive, so a pid left behind would come back
// as a member after its object was deleted.
void remove_from_groups(nxk_part* p, int pid) {
  for (auto& kv : p->objects) {
    auto& m = kv.second->members;
    m.erase(std::remove(m.begin(), m.end(), pid), m.end());
  }
}

}  // namespace

int nxk_type_known(int type) { return row_of(type) ? 1 : 0; }

// NX's widths: 0 normal, 1 thick, 2 thin, and the millimetre widths 5-13.
bool nxk_width_valid(int width) { return (width >= 0 && width <= 2) || (width >= 5 && width <= 13); }

// Internal maker that opens no nxk_call, so it returns a bare status. *object is 0 on every
// failure. Subtypes run from 0 to 254.
int nxk_make_object(tag_t part, int type, int subtype, tag_t* object) {
  *object = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (!row_of(type) || subtype < 0 || subtype > 254) return NXK_ERR_INVALID_ARG;
  nxk_object* o = nxk_add_object(p, type, subtype);
  // A new drawing starts with a landscape sheet in the part's own units: 8.5 high by 11 wide for
  // an English part, 210 by 297 for others.
  if (type == UF_drawing_type) {
    o->drawing.units = p->units;
    o->drawing.height = p->units == UF_PART_english ? 8.5 : 210.0;
    o->drawing.width = p->units == UF_PART_english ? 11.0 : 297.0;
  }
  *object = o->tag;
  return 0;
}

// Resolves the tag itself instead of using object_call, because a part's tag is a valid argument
// here: it resolves to no object and is answered as UF_part_type with subtype 0.
int UF_OBJ_ask_type_and_subtype(tag_t object, int* type, int* subtype) {
  *type = *subtype = 0;
  nxk_call c("UF_OBJ_ask_type_and_subtype", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_ref ref;
  if (nxk_resolve(object, &ref)) return c.done(NXK_ERR_BAD_TAG);
  if (!ref.object) {
    *type = UF_part_type;
    return c.done(0);
  }
  // A deleted object still resolves, so it gets its own status, distinct from a tag that resolves
  // to nothing.
  if (!ref.object->alive) return c.done(NXK_ERR_NOT_ALIVE);
  *type = ref.object->type;
  *subtype = ref.object->subtype;
  return c.done(0);
}

// The return value is the answer, not an error code: 3 for a live object or a part, 2 for a
// deleted object, 0 for a tag that does not resolve. A refused call also gives 0, so 0 does not
// mean success here.
int UF_OBJ_ask_status(tag_t object) {
  nxk_call c("UF_OBJ_ask_status", object);
  c.tag(object);
  if (nxk_begin(c)) return c.done(0);
  nxk_ref ref;
  if (nxk_resolve(object, &ref)) return c.done(0);
  return c.done(!ref.object || ref.object->alive ? 3 : 2);
}

// An unnamed object is reported as NXK_ERR_NO_TEXT with an empty buffer, so callers must tell that
// status from a real failure. The buffer must hold NXK_TEXT_BUFSIZE bytes; snprintf cuts a longer
// name to fit and always ends it.
int UF_OBJ_ask_name(tag_t object, char name[NXK_TEXT_BUFSIZE]) {
  name[0] = '\0';
  nxk_call c("UF_OBJ_ask_name", object);
  nxk_object* o = nullptr;
  if (int s = object_call(c, object, &o, nullptr)) return c.done(s);
  if (o->name.empty()) return c.done(NXK_ERR_NO_TEXT);
  std::snprintf(name, NXK_TEXT_BUFSIZE, "%s", o->name.c_str());
  return c.done(0);
}

namespace {
// Displayable objects, and feature sets: NX shows and blanks a set as one.
bool displayable(const nxk_object& o) {
  // Relies on the object's type having a row in k_types, as row_of's result is used directly. The
  // test that ints is not empty must stay ahead of the read of ints[0].
  return row_of(o.type)->displayable ||
         (o.type == UF_feature_type && o.geom.kind == "FEATURE" && !o.geom.ints.empty() &&
          o.geom.ints[0] == NXK_FEATURE_SET);
}
}  // namespace

int UF_OBJ_ask_display_properties(tag_t object, nx_obj_disp_props* props) {
  *props = nx_obj_disp_props();
  nxk_call c("UF_OBJ_ask_display_properties", object);
  nxk_object* o = nullptr;
  if (int s = object_call(c, object, &o, nullptr)) return c.done(s);
  // A group is not displayable itself, but keeps the layer, colour and blank state it was
  // given, and the readers take a group's from here.
  if (!displayable(*o) && o->type != UF_group_type) return c.done(NXK_ERR_WRONG_TYPE);
  *props = nx_obj_disp_props{o->layer, o->color, o->blank, o->width, o->font, 0};
  std::vector<double> v;
  // When nxk_take_answer has values for this routine, the first replaces only the layer; colour,
  // blank, width and font stay as read from the object.
  if (nxk_take_answer("UF_OBJ_ask_display_properties", &v)) props->layer = static_cast<int>(v[0]);
  return c.done(0);
}

int UF_OBJ_ask_owning_part(tag_t object, tag_t* part) {
  *part = 0;
  nxk_call c("UF_OBJ_ask_owning_part", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_call(c, object, &o, &p)) return c.done(s);
  *part = p->tag;
  return c.done(0);
}

// Reads the work part's creation defaults. The three zeros written first are what the caller sees
// when there is no work part.
int UF_OBJ_ask_def_cre_settings(int* color, int* font, int* width) {
  *color = *font = *width = 0;
  nxk_call c("UF_OBJ_ask_def_cre_settings");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  *color = p->def_color;
  *font = p->def_font;
  *width = p->def_width;
  return c.done(0);
}

int UF_OBJ_ask_translucency(tag_t object, int* translucency) {
  *translucency = 0;
  nxk_call c("UF_OBJ_ask_translucency", object);
  nxk_object* o = nullptr;
  if (int s = object_call(c, object, &o, nullptr)) return c.done(s);
  nxk_object* proto = nullptr;
  nxk_part* pp = nullptr;
  // An occurrence shows its prototype's translucency, one step up and no further. If the prototype
  // cannot be reached, the occurrence's own value is returned and the call still succeeds.
  if (o->occ_proto && nxk_object_of(o->occ_proto, &proto, &pp) == 0) o = proto;
  *translucency = o->translucency;
  return c.done(0);
}

int UF_OBJ_set_translucency(tag_t object, int translucency) {
  nxk_call c("UF_OBJ_set_translucency", object);
  c.tag(object).num(translucency);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_call(c, object, &o, &p, false)) return c.done(s);
  // Occurrences, which have negative pids, are refused: UF_OBJ_ask_translucency reads the
  // prototype, so a value set on an occurrence with one would not be seen. Both 0 and 100 are
  // accepted.
  if (translucency < 0 || translucency > 100 || o->pid < 0) return c.done(NXK_ERR_INVALID_ARG);
  o->translucency = translucency;
  p->modified = 1;
  return c.done(0);
}

// *object is both the place to resume from and the result: 0 starts the cycle and 0 comes back at
// its end. The part's own objects come first in pid order, then the occurrences of its assembly
// tree, so a caller just passes back each tag it receives.
int UF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t* object) {
  // Must be read before *object is cleared, or every call would start the cycle again.
  const tag_t after = *object;
  *object = 0;
  nxk_call c("UF_OBJ_cycle_objs_in_part", part);
  c.tag(part).num(type).tag(after);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  if (!row_of(type)) return c.done(NXK_ERR_INVALID_ARG);
  if (type == UF_font_table_type) nxk_font_table(p);  // every part has one once asked
  // Captures nothing, so that it converts to the plain function pointer next_object takes; the
  // wanted type travels through the data pointer instead.
  auto keep = [](const nxk_object& o, const void* d) { return o.type == *static_cast<const int*>(d); };
  nxk_ref ref;
  // An occurrence as the starting place means the part's own objects are already used up. Handing
  // its negative pid to next_object would lead back to the first of them, and the caller's loop
  // would not end.
  const bool after_occ = after && !nxk_resolve(after, &ref) && ref.object && ref.part == p &&
                         ref.object->pid < 0;
  if (!after_occ) {
    const int s = next_object(p, after, keep, &type, object);
    // Status 0 with no object means the part's own objects have run out, and only then does the
    // search move on to the tree.
    if (s || *object) return c.done(s);
  }
  // Then the occurrences of the part's assembly tree, from the place of the one given.
  const nxk_occ_cache& tree = nxk_occ_tree(p);
  // One past the given occurrence, or the start of the tree when the cycle has only just left the
  // part's own objects.
  const size_t from = after_occ ? nxk_occ_tree_place(tree, after) + 1 : 0;
  auto of_type = tree.by_type.find(type);
  if (of_type == tree.by_type.end()) return c.done(0);
  const std::vector<size_t>& places = of_type->second;
  // The places for a type are indexes into tree.tree and must be in ascending order for
  // lower_bound. With places 2, 5 and 9 and a last answer at 5, from is 6 and the search lands on
  // 9.
  for (auto it = std::lower_bound(places.begin(), places.end(), from); it != places.end(); ++it) {
    nxk_ref r;
    // Each tag from the cached tree is resolved again, so an entry whose object is dead or no
    // longer of this type is passed over.
    if (!nxk_resolve(tree.tree[*it], &r) && r.object && r.object->alive && r.object->type == type) {
      *object = tree.tree[*it];
      return c.done(0);
    }
  }
  return c.done(0);
}

// Steps through the live objects of every type, in pid order. Unlike UF_OBJ_cycle_objs_in_part it
// does not go on into the assembly tree.
int UF_OBJ_cycle_all(tag_t part, tag_t* object) {
  const tag_t after = *object;
  *object = 0;
  nxk_call c("UF_OBJ_cycle_all", part);
  c.tag(part).tag(after);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  auto keep = [](const nxk_object&, const void*) { return true; };
  return c.done(next_object(p, after, keep, nullptr, object));
}

namespace {
// Filter passed to keep_named through next_object's data pointer. It borrows the caller's name,
// which is enough because it lives only for the one call.
struct name_type {
  const char* name;
  int type;  // 0: any
};
// The whole name must match exactly, upper and lower case included.
bool keep_named(const nxk_object& o, const void* d) {
  const name_type* nt = static_cast<const name_type*>(d);
  return o.name == nt->name && (nt->type == 0 || o.type == nt->type);
}
}  // namespace

int UF_OBJ_cycle_by_name(const char* name, tag_t* object) {
  const tag_t after = *object;
  *object = 0;
  nxk_call c("UF_OBJ_cycle_by_name");
  // The name is recorded before it is checked, so a null needs a printable substitute here; the
  // null itself is refused further down.
  c.arg(name ? name : "(null)").tag(after);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!name) return c.done(NXK_ERR_INVALID_ARG);
  // Type 0 lets objects of all types match, so only the name decides.
  name_type nt{name, 0};
  return c.done(next_object(p, after, keep_named, &nt, object));
}

int UF_OBJ_cycle_by_name_and_type(tag_t part, const char* name, int type, int occurrences,
                                  tag_t* object) {
  const tag_t after = *object;
  *object = 0;
  nxk_call c("UF_OBJ_cycle_by_name_and_type", part);
  c.tag(part).arg(name ? name : "(null)").num(type).num(occurrences).tag(after);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  // The type must have a row in k_types, so the 0 that keep_named takes as "any" passes only if
  // the table lists it.
  if (!name || !row_of(type) || (occurrences != 0 && occurrences != 1))
    return c.done(NXK_ERR_INVALID_ARG);
  name_type nt{name, type};
  return c.done(next_object(p, after, keep_named, &nt, object));
}

// Deletion marks the object and keeps its entry in p->objects, which is why UF_OBJ_ask_status can
// still answer 2 for it and a cycle can go on from its tag. All refusals come before the first
// change, so a refused delete leaves the part as it was.
int UF_OBJ_delete_object(tag_t object) {
  nxk_call c("UF_OBJ_delete_object", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_call(c, object, &o, &p)) return c.done(s);
  // A matrix stays while a curve or coordinate system stands on it, a scalar while a smart
  // point does.
  if (o->type == UF_matrix_type || o->type == UF_scalar_type)
    for (auto& kv : p->objects) {
      // Refs hold pids. References from features are left out of the test, so a matrix or scalar
      // that only features refer to can be deleted.
      const nxk_object& u = *kv.second;
      if (u.alive && u.geom.kind != "FEATURE" &&
          std::find(u.geom.refs.begin(), u.geom.refs.end(), o->pid) != u.geom.refs.end())
        return c.done(NXK_ERR_INVALID_ARG);
    }
  // Faces and edges go with their body only; a body takes its kernel body with it. An
  // expression goes by UF_MODL_delete_exp, which checks its users.
  if (o->ps_topo || o->type == UF_expression_type) return c.done(NXK_ERR_INVALID_ARG);
  if (o->ps_body) nxk_kill_body(p, o);
  o->alive = 0;
  // Called whatever type was deleted, whereas UF_OBJ_set_name calls it for a reference set only.
  nxk_tree_changed();
  o->attrs.clear();
  o->members.clear();
  // The links are cut both ways: the object's own member list was emptied above, and here its pid
  // leaves the groups that held it.
  remove_from_groups(p, o->pid);
  p->modified = 1;
  return c.done(0);
}

int UF_OBJ_is_displayable(tag_t object, int* displayable) {
  *displayable = 0;
  nxk_call c("UF_OBJ_is_displayable", object);
  nxk_object* o = nullptr;
  // The global qualifier on the next call is needed because the parameter called displayable hides
  // the function of that name.
  if (int s = object_call(c, object, &o, nullptr)) return c.done(s);
  *displayable = ::displayable(*o) ? 1 : 0;
  return c.done(0);
}

// Answers from the table alone. UF_feature_type therefore gives 0 here, although
// UF_OBJ_is_displayable gives 1 for a feature object that is a set. An unknown type is an error,
// not a 0.
int UF_OBJ_is_type_displayable(int type, int* displayable) {
  *displayable = 0;
  nxk_call c("UF_OBJ_is_type_displayable");
  c.num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  const type_row* r = row_of(type);
  if (!r) return c.done(NXK_ERR_INVALID_ARG);
  *displayable = r->displayable;
  return c.done(0);
}

int UF_OBJ_is_object_a_promotion(tag_t object, int* promotion) {
  *promotion = 0;
  nxk_call c("UF_OBJ_is_object_a_promotion", object);
  nxk_object* o = nullptr;
  if (int s = object_call(c, object, &o, nullptr)) return c.done(s);
  std::vector<double> answer;
  // The answer stays 0 unless nxk_take_answer supplies a first value other than zero; nothing
  // stored on the object is consulted.
  if (nxk_take_answer("UF_OBJ_is_object_a_promotion", &answer)) *promotion = answer[0] != 0;
  return c.done(0);
}

// Null and empty names are refused, so a name can be replaced through this call but not cleared.
// The length is counted by strlen in bytes, so a character stored in several bytes counts more
// than once.
int UF_OBJ_set_name(tag_t object, const char* name) {
  nxk_call c("UF_OBJ_set_name", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  c.tag(object).arg(name ? name : "(null)");
  if (int s = object_call(c, object, &o, &p, false)) return c.done(s);
  // NX names an object with 1 to 132 characters.
  if (!name || !*name || std::strlen(name) > NXK_MAX_TEXT) return c.done(NXK_ERR_INVALID_ARG);
  o->name = name;
  if (o->type == UF_reference_set_type) nxk_tree_changed();  // instances find theirs by name
  p->modified = 1;
  return c.done(0);
}

int UF_OBJ_set_color(tag_t object, int color) {
  // Valid colours are the palette indexes 1 to NXK_COLOUR_COUNT, so 0 is refused.
  const int s = set_property("UF_OBJ_set_color", object, color, 1, NXK_COLOUR_COUNT, &nxk_object::color);
  nxk_ref ref;
  // set_property returns only a status, so the tag is resolved a second time to reach the object.
  // Testing s first keeps the flag untouched when the colour was refused.
  if (s == 0 && !nxk_resolve(object, &ref) && ref.object && ref.object->pid < 0 &&
      ref.object->type == UF_component_type && !ref.object->occ_proto)
    ref.object->occ_specific_colour = 1;  // a component coloured on its own
  return s;
}
int UF_OBJ_set_font(tag_t object, int font) {
  return set_property("UF_OBJ_set_font", object, font, 0, 7, &nxk_object::font);
}
// Cannot go through set_property, because the valid widths are two ranges with a gap: 3 and 4 are
// refused between 2 and 5.
int UF_OBJ_set_line_width(tag_t object, int width) {
  nxk_call c("UF_OBJ_set_line_width", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  c.tag(object).num(width);
  if (int s = object_call(c, object, &o, &p, false)) return c.done(s);
  if (!nxk_width_valid(width)) return c.done(NXK_ERR_INVALID_ARG);
  o->width = width;
  p->modified = 1;
  return c.done(0);
}
// Changes only the object's own layer number; the part's layer table and work layer are not
// touched.
int UF_OBJ_set_layer(tag_t object, int layer) {
  return set_property("UF_OBJ_set_layer", object, layer, 1, NXK_MAX_LAYER, &nxk_object::layer);
}
int UF_OBJ_set_blank_status(tag_t object, int blank) {
  return set_property("UF_OBJ_set_blank_status", object, blank, 0, 1, &nxk_object::blank);
}

namespace {
// The counterpart of set_property for fields of the work part. A missing work part is reported
// before a value out of range.
int set_default(const char* routine, int value, int lo, int hi, int nxk_part::*member) {
  nxk_call c(routine);
  c.num(value);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (value < lo || value > hi) return c.done(NXK_ERR_INVALID_ARG);
  p->*member = value;
  p->modified = 1;
  return c.done(0);
}
}  // namespace

int UF_OBJ_set_def_cre_width(int width) {
  // A range of the one width when it is NX's, an empty one when it is not.
  const bool ok = nxk_width_valid(width);
  // Width 7 gives the range 7 to 7 and passes. Width 3 gives 1 to 0, which no number can satisfy,
  // so it is refused. Leaving the refusal to set_default keeps the call recorded and lets a
  // missing work part be reported first.
  return set_default("UF_OBJ_set_def_cre_width", width, ok ? width : 1, ok ? width : 0,
                     &nxk_part::def_width);
}
int UF_OBJ_set_def_cre_line_font(int font) {
  return set_default("UF_OBJ_set_def_cre_line_font", font, 0, 7, &nxk_part::def_font);
}

// ---- layers ----

namespace {
// Applies one status to the part's layer table; false for a status no caller sets.
bool apply_layer(nxk_part* p, int layer, int status) {
  // The layer number indexes layer_status directly, so it must be checked before any access to the
  // table.
  if (layer < 1 || layer > NXK_MAX_LAYER) return false;
  if (status != UF_LAYER_WORK_LAYER && status != UF_LAYER_ACTIVE_LAYER &&
      status != UF_LAYER_INACTIVE_LAYER)
    return false;
  // The work layer changes only by making another layer the work layer.
  if (layer == p->work_layer) return status == UF_LAYER_WORK_LAYER;
  // Keeps work_layer and the table in step, with one layer holding the work status. If layer 1 is
  // the work layer and 5 is to become it, 1 turns active, work_layer becomes 5, and then 5 gets
  // the work status.
  if (status == UF_LAYER_WORK_LAYER) {
    p->layer_status[p->work_layer] = UF_LAYER_ACTIVE_LAYER;
    p->work_layer = layer;
  }
  p->layer_status[layer] = status;
  return true;
}
}  // namespace

int UF_LAYER_set_status(int layer, int status) {
  nxk_call c("UF_LAYER_set_status");
  c.num(layer).num(status);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // The change is tried on a scratch part that carries just the layer table and the work layer.
  // The real part is written only after apply_layer accepts, so a refusal changes nothing.
  nxk_part trial_layers;
  std::copy(std::begin(p->layer_status), std::end(p->layer_status), trial_layers.layer_status);
  trial_layers.work_layer = p->work_layer;
  if (!apply_layer(&trial_layers, layer, status)) return c.done(NXK_ERR_INVALID_ARG);
  std::copy(std::begin(trial_layers.layer_status), std::end(trial_layers.layer_status),
            p->layer_status);
  p->work_layer = trial_layers.work_layer;
  p->modified = 1;
  return c.done(0);
}

// The array is indexed by layer number and its element 0 is not read. A status of 0 leaves that
// layer as it is. The call takes effect as a whole or not at all, because table and work are local
// until every entry has been accepted.
int UF_LAYER_set_many_layers_status(const int statuses[NXK_MAX_LAYER + 1]) {
  nxk_call c("UF_LAYER_set_many_layers_status");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  int table[NXK_MAX_LAYER + 1];
  std::copy(std::begin(p->layer_status), std::end(p->layer_status), table);
  int work = p->work_layer;
  // A new work layer first, so that the old one may then be set.
  for (int pass = 0; pass < 2; ++pass)
    for (int l = 1; l <= NXK_MAX_LAYER; ++l) {
      const int st = statuses[l];
      // Pass 0 takes only work-layer entries and pass 1 the rest. With work layer 1, a request for
      // 1 inactive and 5 work first makes 5 the work layer and 1 active, then sets 1 inactive; in
      // plain layer order the entry for 1 would be refused. If several entries ask for the work
      // status, the highest layer ends up with it and the others become active.
      if (st == 0 || (pass == 0) != (st == UF_LAYER_WORK_LAYER)) continue;
      nxk_part trial;
      std::copy(std::begin(table), std::end(table), trial.layer_status);
      trial.work_layer = work;
      // Returning here drops the local table, so entries accepted earlier in the loop have no
      // effect either.
      if (!apply_layer(&trial, l, st)) return c.done(NXK_ERR_INVALID_ARG);
      std::copy(std::begin(trial.layer_status), std::end(trial.layer_status), table);
      work = trial.work_layer;
    }
  std::copy(std::begin(table), std::end(table), p->layer_status);
  p->work_layer = work;
  p->modified = 1;
  return c.done(0);
}

int UF_LAYER_ask_status(int layer, int* status) {
  *status = 0;
  nxk_call c("UF_LAYER_ask_status");
  c.num(layer);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (layer < 1 || layer > NXK_MAX_LAYER) return c.done(NXK_ERR_INVALID_ARG);
  *status = p->layer_status[layer];
  return c.done(0);
}

int UF_LAYER_ask_category_info(tag_t category, nx_category_info* info) {
  *info = nx_category_info();
  nxk_call c("UF_LAYER_ask_category_info", category);
  nxk_object* o = nullptr;
  if (int s = object_call(c, category, &o, nullptr)) return c.done(s);
  if (o->type != UF_layer_category_type) return c.done(NXK_ERR_WRONG_TYPE);
  std::snprintf(info->name, NXK_TEXT_BUFSIZE, "%s", o->name.c_str());
  std::snprintf(info->description, NXK_TEXT_BUFSIZE, "%s", o->description.c_str());
  // Layers count from 1 and the mask from 0, so layer 10 sets layer_mask[9]. A layer below 1 in
  // the category would write ahead of the array.
  for (int l : o->layers) info->layer_mask[l - 1] = 1;
  return c.done(0);
}

// ---- palette and display ----

namespace {
// Phrased as "not inside the range" so that a NaN, for which both comparisons are false, is
// refused too.
bool rgb_valid(const double rgb[3]) {
  for (int i = 0; i < 3; ++i)
    if (!(rgb[i] >= 0.0 && rgb[i] <= 1.0)) return false;
  return true;
}
}  // namespace

int UF_DISP_ask_closest_color(int model, const double rgb[3], int method, int* color) {
  *color = 0;
  nxk_call c("UF_DISP_ask_closest_color");
  c.num(model).num(rgb[0]).num(rgb[1]).num(rgb[2]).num(method);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (model != UF_DISP_rgb_model || method != UF_DISP_CCM_EUCLIDEAN_DISTANCE || !rgb_valid(rgb))
    return c.done(NXK_ERR_INVALID_ARG);
  // Larger than any distance between two valid colours: the squared distance is at most 3 when all
  // components lie in 0 to 1. The first palette entry is thus always taken, and a successful call
  // does not return colour 0.
  double best = 1e300;
  for (int i = 1; i <= NXK_COLOUR_COUNT; ++i) {
    double d = 0.0;
    // The square root is left out, as it would not change which entry is nearest.
    for (int k = 0; k < 3; ++k) d += (p->palette[i].rgb[k] - rgb[k]) * (p->palette[i].rgb[k] - rgb[k]);
    if (d < best) {  // strictly nearer: a tie keeps the lower index
      best = d;
      *color = i;
    }
  }
  return c.done(0);
}

// *name points into the palette's own string. The caller must not free it, and must copy it if it
// is needed after UF_DISP_set_color changes that entry.
int UF_DISP_ask_color(int color, int model, const char** name, double rgb[3]) {
  *name = nullptr;
  rgb[0] = rgb[1] = rgb[2] = 0.0;
  nxk_call c("UF_DISP_ask_color");
  c.num(color).num(model);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (color < 1 || color > NXK_COLOUR_COUNT || model != UF_DISP_rgb_model)
    return c.done(NXK_ERR_INVALID_ARG);
  *name = p->palette[color].name.c_str();
  std::copy(p->palette[color].rgb, p->palette[color].rgb + 3, rgb);
  return c.done(0);
}

// The count is a constant, so unlike the other palette calls this one needs no work part.
int UF_DISP_ask_color_count(int* count) {
  *count = 0;
  nxk_call c("UF_DISP_ask_color_count");
  if (int s = nxk_begin(c)) return c.done(s);
  *count = NXK_COLOUR_COUNT;
  return c.done(0);
}

// The palette is held in the part itself, so there is nothing to read in: the status only tells
// whether there is a work part.
int UF_DISP_load_color_table() {
  nxk_call c("UF_DISP_load_color_table");
  if (int s = nxk_begin(c)) return c.done(s);
  return c.done(nxk_work_part() ? 0 : NXK_ERR_NO_PART);
}

int UF_DISP_set_color(int color, int model, const char* name, const double rgb[3]) {
  nxk_call c("UF_DISP_set_color");
  c.num(color).num(model).arg(name ? name : "(null)").num(rgb[0]).num(rgb[1]).num(rgb[2]);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // An empty name is accepted here, unlike in UF_OBJ_set_name. The null test must come before
  // strlen.
  if (color < 1 || color > NXK_COLOUR_COUNT || model != UF_DISP_rgb_model || !name ||
      std::strlen(name) > NXK_MAX_TEXT || !rgb_valid(rgb))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_colour& e = p->palette[color];
  e.name = name;
  std::copy(rgb, rgb + 3, e.rgb);
  // Set even when the new name and values equal the old ones.
  e.changed = 1;
  p->modified = 1;
  return c.done(0);
}

int UF_DISP_ask_system_parameters(nx_disp_params* params) {
  *params = nx_disp_params();
  nxk_call c("UF_DISP_ask_system_parameters");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  *params = p->disp;
  return c.done(0);
}

int UF_DISP_set_system_parameters(const nx_disp_params* params) {
  nxk_call c("UF_DISP_set_system_parameters");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // Only fit_mode is range-checked, 0 to 2; the rest of the structure is stored as given.
  if (!params || params->fit_mode < 0 || params->fit_mode > 2) return c.done(NXK_ERR_INVALID_ARG);
  p->disp = *params;
  p->modified = 1;
  return c.done(0);
}

// ---- groups ----

namespace {
// object_call plus a type check. On NXK_ERR_WRONG_TYPE *g is already set, to an object that is not
// a group, so callers must go by the status.
int group_of(nxk_call& c, tag_t group, nxk_object** g, nxk_part** p) {
  if (int s = object_call(c, group, g, p)) return s;
  return (*g)->type == UF_group_type ? 0 : NXK_ERR_WRONG_TYPE;
}
// A member must be an alive object of the group's part and not the group itself.
int member_of(tag_t member, const nxk_part* p, const nxk_object* g, nxk_object** m) {
  nxk_part* mp = nullptr;
  if (int s = nxk_object_of(member, m, &mp)) return s;
  // g is null while a group is still being created, and then the second test cannot match. Only a
  // group's direct membership of itself is refused; it may hold other groups.
  if (mp != p || *m == g) return NXK_ERR_INVALID_ARG;
  return 0;
}
}  // namespace

// Every member is checked before the group object is added, so one bad member leaves no half-made
// group. Zero members is valid and makes an empty group.
int UF_GROUP_create_group(const tag_t* members, int count, tag_t* group) {
  *group = 0;
  nxk_call c("UF_GROUP_create_group");
  c.num(count);
  // Runs ahead of the argument checks, so it must cope with a null array itself; a negative count
  // simply gives no iterations.
  for (int i = 0; members && i < count; ++i) c.tag(members[i]);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (count < 0 || (count > 0 && !members)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> pids;
  for (int i = 0; i < count; ++i) {
    nxk_object* m = nullptr;
    if (int s = member_of(members[i], p, nullptr, &m)) return c.done(s);
    // Repeats are dropped and the order of first appearance is kept: members a, b, a give a, b.
    if (std::find(pids.begin(), pids.end(), m->pid) == pids.end()) pids.push_back(m->pid);
  }
  nxk_object* g = nxk_add_object(p, UF_group_type, 0);
  g->members = pids;
  *group = g->tag;
  return c.done(0);
}

int UF_GROUP_add_member_to_group(tag_t member, tag_t group) {
  nxk_call c("UF_GROUP_add_member_to_group", member);
  c.tag(member);
  nxk_object* g = nullptr;
  nxk_part* p = nullptr;
  if (int s = group_of(c, group, &g, &p)) return c.done(s);
  nxk_object* m = nullptr;
  if (int s = member_of(member, p, g, &m)) return c.done(s);
  // Adding a member twice succeeds and leaves a single entry, though the part is still marked
  // modified.
  if (std::find(g->members.begin(), g->members.end(), m->pid) == g->members.end())
    g->members.push_back(m->pid);
  p->modified = 1;
  return c.done(0);
}

int UF_GROUP_del_member_from_group(tag_t member, tag_t group) {
  nxk_call c("UF_GROUP_del_member_from_group", member);
  c.tag(member);
  nxk_object* g = nullptr;
  nxk_part* p = nullptr;
  if (int s = group_of(c, group, &g, &p)) return c.done(s);
  nxk_object* m = nullptr;
  if (int s = member_of(member, p, g, &m)) return c.done(s);
  auto it = std::find(g->members.begin(), g->members.end(), m->pid);
  // Unlike a repeated add, removing something that is not in the group is an error, and the part
  // is not marked modified.
  if (it == g->members.end()) return c.done(NXK_ERR_INVALID_ARG);
  g->members.erase(it);
  p->modified = 1;
  return c.done(0);
}

int UF_GROUP_ask_group_data(tag_t group, tag_t** members, int* count) {
  *members = nullptr;
  *count = 0;
  nxk_call c("UF_GROUP_ask_group_data", group);
  nxk_object* g = nullptr;
  nxk_part* p = nullptr;
  if (int s = group_of(c, group, &g, &p)) return c.done(s);
  // The extra element keeps the request above zero bytes for an empty group. The array passes to
  // the caller, to be released with UF_free.
  tag_t* out = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * (g->members.size() + 1)));
  // Members are stored as pids and turned into tags only here. The lookup by at throws for a pid
  // missing from the map, so each pid stored in a group must keep its entry there.
  for (size_t i = 0; i < g->members.size(); ++i) out[i] = p->objects.at(g->members[i])->tag;
  *members = out;
  *count = static_cast<int>(g->members.size());
  return c.done(0);
}

namespace {
// Finds direct membership only: a group that holds a group containing the object is not listed.
// The result is in ascending pid order.
std::vector<tag_t> owning_groups(const nxk_part* p, int pid) {
  std::vector<tag_t> out;
  for (auto& kv : p->objects) {
    const nxk_object& g = *kv.second;
    if (g.alive && g.type == UF_group_type &&
        std::find(g.members.begin(), g.members.end(), pid) != g.members.end())
      out.push_back(g.tag);
  }
  return out;
}
}  // namespace

int UF_GROUP_ask_group_of_tag(tag_t object, tag_t* group) {
  *group = 0;
  nxk_call c("UF_GROUP_ask_group_of_tag", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_call(c, object, &o, &p)) return c.done(s);
  auto groups = owning_groups(p, o->pid);
  // An object in several groups yields the group with the lowest pid. An object in none gives 0
  // with a success status.
  if (!groups.empty()) *group = groups.front();
  return c.done(0);
}

int UF_GROUP_ask_all_owning_groups(tag_t object, int* count, tag_t** groups) {
  *count = 0;
  *groups = nullptr;
  nxk_call c("UF_GROUP_ask_all_owning_groups", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_call(c, object, &o, &p)) return c.done(s);
  auto found = owning_groups(p, o->pid);
  // Allocated even when nothing was found, so the caller has an array to free although the count
  // is 0.
  tag_t* out = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * (found.size() + 1)));
  std::copy(found.begin(), found.end(), out);
  *groups = out;
  *count = static_cast<int>(found.size());
  return c.done(0);
}

// Dissolves the one group: its members stay alive, and a group among them keeps its own members.
// The dissolved group is also taken out of any group that held it.
int UF_GROUP_ungroup_all(tag_t group) {
  nxk_call c("UF_GROUP_ungroup_all", group);
  nxk_object* g = nullptr;
  nxk_part* p = nullptr;
  if (int s = group_of(c, group, &g, &p)) return c.done(s);
  g->alive = 0;
  g->members.clear();
  g->attrs.clear();
  remove_from_groups(p, g->pid);
  p->modified = 1;
  return c.done(0);
}

// ---- drawings ----

int UF_DRAW_ask_display_state(int* state) {
  *state = 0;
  nxk_call c("UF_DRAW_ask_display_state");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  *state = p->display_state;
  return c.done(0);
}

int UF_DRAW_set_display_state(int state) {
  nxk_call c("UF_DRAW_set_display_state");
  c.num(state);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // Only these two states are accepted. Whether the part has a drawing is not checked.
  if (state != UF_DRAW_MODELING_STATE && state != UF_DRAW_DRAWING_STATE)
    return c.done(NXK_ERR_INVALID_ARG);
  p->display_state = state;
  p->modified = 1;
  return c.done(0);
}

int UF_DRAW_ask_drawings(int* count, tag_t** drawings) {
  *count = 0;
  *drawings = nullptr;
  nxk_call c("UF_DRAW_ask_drawings");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  std::vector<tag_t> found;
  for (auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_drawing_type) found.push_back(kv.second->tag);
  // One element more than needed, so a part without drawings still gets an array to free, with a
  // count of 0.
  tag_t* out = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * (found.size() + 1)));
  std::copy(found.begin(), found.end(), out);
  *drawings = out;
  *count = static_cast<int>(found.size());
  return c.done(0);
}

int UF_DRAW_ask_drawing_info(tag_t drawing, nx_drawing_info* info) {
  *info = nx_drawing_info();
  nxk_call c("UF_DRAW_ask_drawing_info", drawing);
  nxk_object* o = nullptr;
  if (int s = object_call(c, drawing, &o, nullptr)) return c.done(s);
  if (o->type != UF_drawing_type) return c.done(NXK_ERR_WRONG_TYPE);
  *info = o->drawing;
  std::vector<double> v;
  // An answer for this routine must carry four values, in the order size state, size code, height,
  // width; they replace those fields of the stored drawing.
  if (nxk_take_answer("UF_DRAW_ask_drawing_info", &v)) {
    info->size_state = static_cast<int>(v[0]);
    info->size_code = static_cast<int>(v[1]);
    info->height = v[2];
    info->width = v[3];
  }
  return c.done(0);
}

// ---- lists ----

namespace {
// The handle is used only as a key and is not dereferenced until it is found in the table, so a
// null or already deleted list comes back as null instead of being read.
nx_list* list_of(nx_list_p list) {
  auto& lists = nxk_state().lists;
  auto it = lists.find(list);
  return it == lists.end() ? nullptr : it->second.get();
}
}  // namespace

int UF_MODL_create_list(nx_list_p* list) {
  *list = nullptr;
  nxk_call c("UF_MODL_create_list");
  if (int s = nxk_begin(c)) return c.done(s);
  auto l = std::make_unique<nx_list>();
  *list = l.get();
  // The table owns the list, and the caller holds a bare pointer that is also its key. std::move
  // is only a cast at this point: l gives up its pointer inside the assignment, after l.get() has
  // supplied the key.
  nxk_state().lists[l.get()] = std::move(l);
  return c.done(0);
}

int UF_MODL_put_list_item(nx_list_p list, tag_t item) {
  nxk_call c("UF_MODL_put_list_item", item);
  c.tag(item);
  if (int s = nxk_begin(c)) return c.done(s);
  nx_list* l = list_of(list);
  nxk_ref ref;
  if (!l) return c.done(NXK_ERR_INVALID_ARG);
  // The tag only has to resolve, so a part or a deleted object may be put in a list, and so may a
  // tag the list already holds.
  if (nxk_resolve(item, &ref)) return c.done(NXK_ERR_BAD_TAG);
  l->items.push_back(item);
  return c.done(0);
}

int UF_MODL_ask_list_count(nx_list_p list, int* count) {
  *count = 0;
  nxk_call c("UF_MODL_ask_list_count");
  if (int s = nxk_begin(c)) return c.done(s);
  nx_list* l = list_of(list);
  if (!l) return c.done(NXK_ERR_INVALID_ARG);
  *count = static_cast<int>(l->items.size());
  return c.done(0);
}

int UF_MODL_ask_list_item(nx_list_p list, int index, tag_t* item) {
  *item = 0;
  nxk_call c("UF_MODL_ask_list_item");
  c.num(index);
  if (int s = nxk_begin(c)) return c.done(s);
  nx_list* l = list_of(list);
  // Indexes start at 0: a list of three items accepts 0 to 2.
  if (!l || index < 0 || index >= static_cast<int>(l->items.size()))
    return c.done(NXK_ERR_INVALID_ARG);
  *item = l->items[static_cast<size_t>(index)];
  return c.done(0);
}

int UF_MODL_delete_list(nx_list_p* list) {
  nxk_call c("UF_MODL_delete_list");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!list || !list_of(*list)) return c.done(NXK_ERR_INVALID_ARG);
  // Erasing the entry destroys the list, since the table is its owner; the objects whose tags it
  // held are not touched. Only the caller's own handle is cleared, so other copies of it must no
  // longer be used.
  nxk_state().lists.erase(*list);
  *list = nullptr;
  return c.done(0);
}

int UF_MODL_delete_list_item(nx_list_p* list, tag_t item) {
  nxk_call c("UF_MODL_delete_list_item", item);
  c.tag(item);
  if (int s = nxk_begin(c)) return c.done(s);
  nx_list* l = list ? list_of(*list) : nullptr;
  if (!l) return c.done(NXK_ERR_INVALID_ARG);
  // Removes every copy of the tag and keeps the rest in order: 4, 7, 4 without 4 leaves 7. If
  // nothing matches, end stays at the old end, the list is unchanged and the call fails. The tag
  // is not resolved, so an item can be taken out whatever has become of its object.
  auto end = std::remove(l->items.begin(), l->items.end(), item);
  if (end == l->items.end()) return c.done(NXK_ERR_INVALID_ARG);
  l->items.erase(end, l->items.end());
  return c.done(0);
}

// Overwrites the structure without freeing anything, so it is meant for a fresh one; arrays it
// already held would be lost. UF_MODL_free_string_list is the call that releases them.
int UF_MODL_init_string_list(nx_string_list* list) {
  nxk_call c("UF_MODL_init_string_list");
  if (int s = nxk_begin(c)) return c.done(s);
  *list = nx_string_list();
  return c.done(0);
}

int UF_MODL_create_string_list(int strings, int items, nx_string_list* list) {
  *list = nx_string_list();
  nxk_call c("UF_MODL_create_string_list");
  c.num(strings).num(items);
  if (int s = nxk_begin(c)) return c.done(s);
  // Requires at least one item for each string. As strings cannot exceed items, the cap of 100000
  // bounds all three allocations.
  if (strings < 1 || items < strings || items > 100000) return c.done(NXK_ERR_INVALID_ARG);
  list->num = strings;
  // Two strings with five items in total give two counts, two directions and a single array of
  // five ids shared by both strings. No values are written into them here.
  list->counts = static_cast<int*>(nxk_alloc(sizeof(int) * static_cast<size_t>(strings)));
  list->dirs = static_cast<int*>(nxk_alloc(sizeof(int) * static_cast<size_t>(strings)));
  list->ids = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * static_cast<size_t>(items)));
  return c.done(0);
}

// Frees the three arrays but not the structure, which belongs to the caller. Resetting it
// afterwards keeps the freed pointers from being passed to UF_free again by a second call.
int UF_MODL_free_string_list(nx_string_list* list) {
  nxk_call c("UF_MODL_free_string_list");
  if (int s = nxk_begin(c)) return c.done(s);
  UF_free(list->counts);
  UF_free(list->dirs);
  UF_free(list->ids);
  *list = nx_string_list();
  return c.done(0);
}
