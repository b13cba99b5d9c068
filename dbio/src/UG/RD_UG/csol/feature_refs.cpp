/*
 * Turns NX tags of edges, faces and datum planes into slots of the GCO block and returns their
 * indexes. Edges and faces are replaced by an alive successor where needed, translated to a kernel
 * tag and read through the Parasolid bridge, while datum planes are read from NX directly. Faces
 * and planes are first looked up among the slots below the counter, so the caller has to pass the
 * same block and counter from call to call. The kernel reads also depend on two globals,
 * ps_length_scale and ps_recovery_switch, which are set here around them.
 */
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"

#include <cstdlib>

#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/edges_rd.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

constexpr int kAlive = 3;
constexpr int kEdgeSubtype = 3;
constexpr int kFaceSubtype = 2;
constexpr int kSmartContainer = 113;
// Slots an edge read may take: the edge, its curve (a fitted one may add one) and two vertices.
constexpr int kEdgeRoom = 6;

// Covers from up to but not including to. Hiding flips the sign of an id, 57 to -57, and since 0
// has no negative it becomes -1. A second hiding pass over the same slots would turn -57 back to
// 57, so callers pass just the slots newly added.
void mark_slots(gco_slot* slots, int from, int to, bool hide) {
  for (int i = from; i < to; ++i) {
    if (slots[i].header) slots[i].header->subordinate = 'g';
    if (hide) slots[i].id = slots[i].id == 0 ? -1 : -slots[i].id;
  }
}

// The face's kernel read with the recovery switch cleared, put back on every path.
int read_face_ps(int ps, gco_slot* slots, int capacity, int* counter, int* gco_id) {
  const int saved = ps_recovery_switch;
  ps_recovery_switch = 0;
  int surface_type = 0;
  const int r = rd_face(ps, slots, capacity, counter, 0, gco_id, &surface_type);
  ps_recovery_switch = saved;
  return r;
}

// *tag alive, or replaced by its alive successor: true; false when neither is alive.
bool make_alive(tag_t* tag, bool face) {
  const int status = UF_OBJ_ask_status(*tag);
  progress_debug("<FEAT> - Tag %d has status %d\n", static_cast<int>(*tag), status);
  if (status == kAlive) return true;
  tag_t next = 0;
  // The flag picks the matching NX query. The successor's own status is checked too, and *tag
  // changes only if that one is alive, so on failure the caller still holds the old tag for its
  // message.
  if ((face ? UF_MODL_ask_alive_face(*tag, &next) : UF_MODL_ask_alive_edge(*tag, &next)) == 0 && next) {
    const int s2 = UF_OBJ_ask_status(next);
    progress_debug("<FEAT> - new tag is '%d', status = %d\n", static_cast<int>(next), s2);
    if (s2 == kAlive) {
      *tag = next;
      return true;
    }
  }
  return false;
}

}  // namespace

// Both signs are tried because ref_datum_plane stores the negated tag. The header type is tested
// as well, since the block also holds ids that are kernel tags, and an equal number could belong
// to another entity.
int find_plane_slot(tag_t tag, const gco_slot* slots, int counter) {
  const int t = static_cast<int>(tag);
  for (int i = 0; i < counter; ++i)
    if ((slots[i].id == t || slots[i].id == -t) && slots[i].header && slots[i].header->type == GCO_PLANE) return i;
  return -1;
}

namespace {

// A datum plane reference: its slot found again, else read into a new hidden slot. The
// slot's index, -1 when it cannot be read.
int ref_datum_plane(tag_t tag, gco_slot* slots, int* counter, int capacity) {
  progress_debug("<FEAT> -Tag %d (Datum plane) has status %d\n", static_cast<int>(tag), UF_OBJ_ask_status(tag));
  const int found = find_plane_slot(tag, slots, *counter);
  if (found >= 0) {
    progress_debug("<FEAT> -     plane_id (%d) already read (gco id = %d)\n", static_cast<int>(tag), found);
    slots[found].header->subordinate = 'g';
    progress_debug("<FEAT> - plane %d already read into gco at pos %d\n", static_cast<int>(tag), found);
    return found;
  }
  gco_slot& s = slots[*counter];
  // The capacity test comes first so that a slot past the end is not looked at. A slot that
  // already holds a record is refused, not overwritten, and on failure the counter stays where it
  // was.
  if (*counter >= capacity || s.record || read_plane_ug(tag, &s) != 0) {
    progress_debug("<FEAT> - ERROR - reading datum plane entity (plane - ug tag %d)\n", static_cast<int>(tag));
    return -1;
  }
  nx_obj_disp_props props;
  const bool shown = UF_OBJ_ask_display_properties(tag, &props) == 0;
  // If the display query fails, props is not used: the plane goes to layer 0 and is marked 'y', as
  // an unblanked one is.
  s.header = create_entity_header(600, GCO_PLANE, shown ? props.layer : 0, 'm', 'y',
                                  shown && props.blank_status == 1 ? 'n' : 'y', 'g');
  // Hidden as a removed entity is, yet found again by its tag (an id of -1 would read it
  // once per reference).
  s.id = -static_cast<int>(tag);
  return (*counter)++;
}

}  // namespace

// The scale is a global, so the readers here set it again before each kernel read. A units_factor
// of 1000 gives 1, one of 250 gives 4.
void set_feature_ps_scale() {
  const double f = run_options.units_factor;
  ps_length_scale = f > 0 ? 1000.0 / f : 1000.0;
}

// The edge tag is taken by value, so unlike read_feature_face this does not tell the caller which
// successor was used. *gco_id is written only on success.
int read_feature_edge(tag_t edge, gco_slot* slots, int* counter, int capacity, int* gco_id) {
  int type = 0, subtype = 0;
  if (int s = report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(edge, &type, &subtype)))
    return s;
  if (type != UF_solid_type || subtype != kEdgeSubtype) {
    // Not an error but a request: -99 tells the caller to expand the container, which is why it is
    // tested before the general refusal.
    if (type == kSmartContainer) {
      progress_debug("<FEAT> INFO : parent object %d is (new) smart container type\n", static_cast<int>(edge));
      return -99;
    }
    progress_debug("<FEAT> - ERROR - object %d is not an edge (type = %d, subtype = %d)\n", static_cast<int>(edge), type,
                   subtype);
    return -1;
  }
  if (!make_alive(&edge, false)) {
    progress_debug("<FEAT> - ERROR - edge %d is NOT ALIVE\n", static_cast<int>(edge));
    return -1;
  }
  progress_debug("<FEAT> - ref_parent %d is of type %d, subtype %d\n", static_cast<int>(edge), type, subtype);
  int ps = 0;
  if (int s = report_uf_error("Failure from UF_PS_ask_ps_tag_of_object", UF_PS_ask_ps_tag_of_object(edge, &ps))) {
    progress_debug("<FEAT> - ERROR - getting ps tag for edge %d\n", static_cast<int>(edge));
    return s;
  }
  set_feature_ps_scale();
  const int from = *counter;
  int id = -1;
  // The edge reader takes no capacity: it gets only as much room as it can use.
  if (capacity - from < kEdgeRoom || rd_edge_ps(ps, slots, counter, 0, &id) != 0) {
    progress_debug("<FEAT> - ERROR - reading edge %d via PS\n", static_cast<int>(edge));
    return -1;
  }
  progress_debug("<FEAT> - edge %d read into gco at pos %d\n", static_cast<int>(edge), id);
  progress_debug("<FEAT> - No of ents read via PS edge processing = %d\n", *counter - from);
  // The new slots get the flag but keep their ids, so an edge read here is not hidden.
  mark_slots(slots, from, *counter, false);
  *gco_id = id;
  return 0;
}

// The negated match is what finds faces read as hidden references: kernel tag 57 is found in a
// slot with id 57 or -57.
int find_face_by_ps_tag(int ps_tag, const gco_slot* slots, int n) {
  for (int i = 0; i < n; ++i)
    if ((slots[i].id == ps_tag || slots[i].id == -ps_tag) && slots[i].header && slots[i].header->type == GCO_FACE)
      return i;
  return -1;
}

int read_feature_face(tag_t* face, gco_slot* slots, int* counter, int capacity, int* gco_id, int mark) {
  int type = 0, subtype = 0;
  if (int s = report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(*face, &type, &subtype)))
    return s;
  if (type != UF_solid_type || subtype != kFaceSubtype) {
    progress_error("<FEAT> - ERROR - object %d is not an face\n", static_cast<int>(*face));
    return -1;
  }
  if (!make_alive(face, true)) {
    progress_error("<FEAT> - ERROR - face %d is NOT ALIVE\n", static_cast<int>(*face));
    return -1;
  }
  progress_debug("<FEAT> - feature face %d is of type %d, subtype %d\n", static_cast<int>(*face), type, subtype);
  // A mark of 1 or more lets the caller have slots it added earlier flagged too. With counter 40
  // and a read that ends at 46, mark 35 flags slots 35 to 45 and keeps their ids; mark -1 flags 40
  // to 45 and negates their ids; mark 0 flags 40 to 45 only.
  const int start = mark >= 1 ? mark : *counter;
  int ps = 0;
  if (int s = report_uf_error("Failure from UF_PS_ask_ps_tag_of_object", UF_PS_ask_ps_tag_of_object(*face, &ps))) {
    progress_error("<FEAT> - ERROR - getting ps tag for face %d\n", static_cast<int>(*face));
    return s;
  }
  set_feature_ps_scale();
  // The lookup needs the kernel tag, so it follows the query above. A face found here is returned
  // as it stands: mark has no effect on it and the counter does not move.
  const int found = find_face_by_ps_tag(ps, slots, *counter);
  if (found >= 0) {
    progress_read("<FEAT> - face %d already read into gco at pos %d\n", static_cast<int>(*face), found);
    *gco_id = found;
    return 0;
  }
  const int from = *counter;
  int id = -1;
  // Unlike the edge reader, the face reader is given the capacity, so no room is checked
  // beforehand.
  if (read_face_ps(ps, slots, capacity, counter, &id) != 0) {
    progress_error("<FEAT> - ERROR - reading face %d via PS\n", static_cast<int>(*face));
    return -1;
  }
  progress_debug("<FEAT> - face %d read into gco at pos %d\n", static_cast<int>(*face), id);
  progress_debug("<FEAT> - No of ents read via PS face processing = %d\n", *counter - from);
  mark_slots(slots, start, *counter, false);
  if (mark < 0) mark_slots(slots, from, *counter, true);
  const auto* f = static_cast<const gco::face*>(slots[id].record);
  progress_debug("<FEAT> - surfid = %d, *gco_face_id = %d, base = %d, *ngco = %d\n", f ? f->surfid : -1, id, start,
                 *counter);
  *gco_id = id;
  return 0;
}

// Resets *gco_id and *found on entry but only adds to *count, which lets a caller keep a running
// total over several calls. The tags array may be changed, as dead references are replaced in it.
int read_ref_face_of_kind(gco_slot* slots, int* counter, int capacity, int n, const char* const* names, tag_t* tags,
                          int kind, int occurrence, int* count, int* gco_id, int* found) {
  *gco_id = -1;
  *found = 0;
  if (debug_on())
    for (int i = 0; i < n; ++i) {
      progress_debug("<FEAT> - ref_parent_names[%d] = %s\n", i, names[i] ? names[i] : "");
      progress_debug("<FEAT> - ref_parents[%d] = %d\n", i, static_cast<int>(tags[i]));
    }
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    if (classify_parent_string(names[i]) != kind) continue;
    // Counted before the null test, so a null tag uses up its place. For tags A, null, B of the
    // same kind, occurrence 3 gives B, while occurrence 2 meets the null, finds no later match and
    // ends with -1.
    ++seen;
    progress_debug("<FEAT> ==> processing face - feature ref type %d\n", kind);
    if (!tags[i]) {
      progress_debug("<FEAT> - Error - face tag returned is a NULL TAG\n");
      continue;
    }
    int type = 0, subtype = 0;
    const int type_status = UF_OBJ_ask_type_and_subtype(tags[i], &type, &subtype);
    const bool is_plane = type_status == 0 && type == UF_datum_plane_type;
    // Datum planes are exempt from the alive test and go on to the plane branch with the type
    // already asked.
    if (!is_plane && UF_OBJ_ask_status(tags[i]) != kAlive) {
      // A dead face answers no type questions: its alive successor stands in for it.
      progress_debug("<FEAT> - Error - face tag '%d' is not alive\n", static_cast<int>(tags[i]));
      tag_t next = 0;
      if (UF_MODL_ask_alive_face(tags[i], &next) == 0 && next && UF_OBJ_ask_status(next) == kAlive) {
        tags[i] = next;
        // The first answer was for the dead tag, so type and subtype are asked again for the
        // successor before the face test below.
        UF_OBJ_ask_type_and_subtype(tags[i], &type, &subtype);
      }
    } else if (type_status) {
      report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", type_status);
    }
    const bool is_face = type == UF_solid_type && subtype == kFaceSubtype;
    // Earlier references of the kind get this far only to have their tags refreshed; the wanted
    // one alone is read.
    if (seen != occurrence) continue;
    int id = -1;
    if (is_face) {
      // Asked again because the replacement above may have found no alive successor, in which case
      // tags[i] is still the dead face.
      const int status = UF_OBJ_ask_status(tags[i]);
      progress_debug("<FEAT> -Tag %d has status %d\n", static_cast<int>(tags[i]), status);
      if (status != kAlive) {
        progress_debug("<FEAT> - ERROR - face %d is NOT ALIVE\n", static_cast<int>(tags[i]));
        return -1;
      }
      int ps = 0;
      if (UF_PS_ask_ps_tag_of_object(tags[i], &ps) != 0) {
        progress_debug("<FEAT> - ERROR - getting ps tag for face %d\n", static_cast<int>(tags[i]));
        return -1;
      }
      progress_debug("<FEAT> - ps tag for face %d is %d\n", static_cast<int>(tags[i]), ps);
      set_feature_ps_scale();
      // A face two features name is one GCO face: read again, its edges would take a third face.
      id = find_face_by_ps_tag(ps, slots, *counter);
      if (id >= 0) {
        progress_read("<FEAT> - face %d already read into gco at pos %d\n", static_cast<int>(tags[i]), id);
      } else {
        const int from = *counter;
        if (read_face_ps(ps, slots, capacity, counter, &id) != 0) {
          progress_debug("<FEAT> - ERROR - reading face %d via PS\n", static_cast<int>(tags[i]));
          return -1;
        }
        // Faces newly read here are hidden without a choice, whereas read_feature_face does so
        // only for a negative mark. A face found again keeps the sign its id already has.
        mark_slots(slots, from, *counter, true);
        progress_debug("<FEAT> - face %d read into gco at pos %d\n", static_cast<int>(tags[i]), id);
        progress_debug("<FEAT> - No of ents read via PS face processing = %d\n", *counter - from);
        const auto* f = static_cast<const gco::face*>(slots[id].record);
        progress_debug("<FEAT> - surfid = %d, gco_face_id = %d, base = %d, *ngco = %d\n", f ? f->surfid : -1, id,
                       from, *counter);
      }
    } else if (type == UF_datum_plane_type) {
      id = ref_datum_plane(tags[i], slots, counter, capacity);
      if (id < 0) return -1;
    } else {
      return -1;
    }
    *gco_id = id;
    *found = 1;
    ++*count;
    return 0;
  }
  return -1;
}

// -99 means that the object was a container, not that something failed, so the caller judges
// success by whether tags grew. If the type query fails, the result is 0, as for any other object.
int get_smart_face_container_faces(tag_t object, std::vector<tag_t>* tags, std::vector<std::string>* names) {
  int type = 0, subtype = 0;
  if (UF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0 || type != kSmartContainer) return 0;
  int n_rules = 0, n_faces = 0;
  int* rules = nullptr;
  tag_t* faces = nullptr;
  if (report_uf_error("Error calling UF_MODL_ask_smart_face_container",
                      UF_MODL_ask_smart_face_container(object, &n_rules, &rules, &n_faces, &faces)) == 0) {
    progress_debug("<FEAT> - %d rules returned from container\n", n_rules);
    progress_debug("<FEAT> - %d faces returned from container\n", n_faces);
    for (int i = 0; i < n_faces; ++i) {
      // Tags and names grow in pairs, so entries added here keep the two vectors aligned if they
      // were aligned before.
      tags->push_back(faces[i]);
      names->emplace_back("Face_ref");
    }
  }
  // Both arrays come from NX and are released on the failure path too; the faces have been copied
  // by now.
  UF_free(rules);
  UF_free(faces);
  return -99;
}
