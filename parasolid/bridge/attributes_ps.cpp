/*
 * Finds or creates the kernel's attribute definitions, then hangs colour, translucency, entity ids
 * and moniker data on the faces, edges, vertices and bodies that come out of the bridge. The
 * definition step leaves its results in global tags, and a tag of 0 later switches the matching
 * attachment off without an error. Attachments all go through one helper that packs integers,
 * reals and strings for the kernel call. Entity ids may first be replaced through the shared
 * property table and counter, and body GUIDs come from a replaceable source of random bytes. A
 * failed attachment is logged and leaves the body in place.
 */
#include "parasolid/bridge/attributes_ps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/geometry_services.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

// Besides being the colour tag, a 0 here is what makes the writers call define_ps_attributes, so
// that function has to bear being called again.
int ps_attdef_colour = 0;
int ps_attdef_translucency = 0;
int ps_attdef_entity_id = 0;
int ps_attdef_jt_property = 0;
int ps_attdef_body_id = 0;
int ps_attdef_guid_table = 0;
int ps_attdef_moniker_data = 0;
int unique_he_id_counter = 0;

const char* const PS_FALLBACK_UUID = "5c0f3e1a-7b2d-4e96-a8c4-31d7f0b9e26a";

namespace {

// Second string of every GUID table, stored after the GUID itself.
constexpr const char* PRODUCT_TEXT = "Corvane Brundell";
// A vertex refuses an attribute its definition does not allow for it with this code.
constexpr int KI_VERTEX_NOT_OWNER = 357;

// Only the presence of the variable counts, so an empty value turns the extra messages on too. The
// environment is read at each call.
bool qvl_debug() { return std::getenv("QVL_DEBUG") != nullptr; }

// Returns the kernel's error word and leaves *tag at 0 on any failure, so callers can test the tag
// alone and keep the code for their message.
int find_attdef(const char* name, int* tag) {
  const int length = static_cast<int>(std::strlen(name));
  int ifail = 0;
  *tag = 0;
  // The kernel takes its arguments by address and the name with an explicit length, hence the
  // local length variable.
  ENDFNM(name, &length, tag, &ifail);
  if (ifail != 0) *tag = 0;
  return ifail;
}

// CRATDF with the class, owner and field lists. [out] *tag (0 on failure). The error word.
int create_attdef(const char* name, int attrib_class, const std::vector<int>& owners,
                  const std::vector<int>& fields, int* tag) {
  *tag = 0;
  // Zeros mark lists not yet made: the || chain below stops at the first failure, and the clean-up
  // loop skips whatever stayed 0.
  int lists[3] = {0, 0, 0};
  const int keys[3] = {PSK_ATTDEF_OPT_CLASS, PSK_ATTDEF_OPT_OWNERS, PSK_ATTDEF_OPT_FIELDS};
  int ifail = 0;
  if (create_int_list_ps(&attrib_class, 1, &lists[0]) != 0 ||
      create_int_list_ps(owners.data(), static_cast<int>(owners.size()), &lists[1]) != 0 ||
      create_int_list_ps(fields.data(), static_cast<int>(fields.size()), &lists[2]) != 0) {
    // Falls back to -1 so that a failed list never returns 0, which callers read as success.
    ifail = ps_error_word != 0 ? ps_error_word : -1;
  } else {
    const int length = static_cast<int>(std::strlen(name));
    const int nopts = 3;
    CRATDF(name, &length, &nopts, keys, lists, tag, &ifail);
    if (ifail != 0) *tag = 0;
  }
  // The option lists are kernel entities of their own and are needed only during CRATDF, so they
  // are deleted on success and failure alike. Their deletion errors go to a separate variable to
  // keep ifail for the caller.
  for (int l : lists) {
    int err = 0;
    if (l > 0) DELENT(&l, &err);
  }
  return ifail;
}

// Bodies are not among these owners; the body attributes pass their own owner list.
const std::vector<int> TOPOL_OWNERS = {PSK_CLASS_FACE, PSK_CLASS_EDGE, PSK_CLASS_VERTEX};

// The entity-id definition or the JT entity property: found, or made.
void define_entity_attdef(const char* name, const char* found_note, int* tag, bool debug,
                          const char* lookup_error, const char* create_error,
                          const char* not_stored) {
  // A definition that already exists is taken as it stands, without comparing its owners or fields
  // with the ones used below. It may therefore allow fewer owner classes than TOPOL_OWNERS.
  int lookup = find_attdef(name, tag);
  if (*tag != 0) {
    if (debug) progress_info("%s", found_note);
    return;
  }
  int made = create_attdef(name, PSK_ATTRIB_CLASS_1, TOPOL_OWNERS, {PSK_FIELD_INT}, tag);
  if (made == 0 && *tag != 0) return;
  *tag = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  // The formats arrive as parameters, which is why the warnings are switched off here. The two
  // error formats must take an int and then the name, and not_stored only the name.
  if (lookup_error) progress_error(lookup_error, lookup, name);
  if (create_error) progress_error(create_error, made, name);
  if (debug) progress_error(not_stored, name);
#pragma GCC diagnostic pop
}

// A moniker definition: looked up, made when missing; the messages of a failure.
void define_moniker_attdef(const char* name, int attrib_class, const std::vector<int>& owners,
                           const std::vector<int>& fields, int* tag, bool debug,
                           bool create_message, const char* not_stored_kind) {
  // The lookup code is kept although creation follows, because the failure message reports it. A
  // lookup that fails but is followed by a successful creation logs nothing.
  int lookup = find_attdef(name, tag);
  if (*tag != 0) return;
  int made = create_attdef(name, attrib_class, owners, fields, tag);
  if (made == 0 && *tag != 0) return;
  *tag = 0;
  progress_error("Error %d attempting to get %s attribute tag\n", lookup, name);
  if (create_message) progress_error("Error %d creating attr type def for %s\n", made, name);
  if (debug)
    progress_error("<ATTR> - NOTE. %s %s attributes will NOT be stored\n", not_stored_kind, name);
}

// Values are grouped by type, not by field position: the GUID table is defined as string, string,
// integer, yet its integer travels in ints and both texts in strings. Within one type the order
// must follow the definition.
int attach(int entity, int attdef, const std::vector<int>& ints, const std::vector<double>& reals,
           const std::vector<std::string>& strings) {
  const int nints = static_cast<int>(ints.size());
  const int nreals = static_cast<int>(reals.size());
  const int nstrings = static_cast<int>(strings.size());
  // Strings go over as one run of characters plus their lengths: {"ab", "c"} becomes "abc" with
  // lengths 2 and 1. An empty string still counts as a value, with length 0.
  std::vector<int> lengths;
  std::string chars;
  for (const std::string& s : strings) {
    lengths.push_back(static_cast<int>(s.size()));
    chars += s;
  }
  int ifail = 0;
  CREATT(&entity, &attdef, &nints, ints.data(), &nreals, reals.data(), &nstrings, lengths.data(),
         chars.c_str(), &ifail);
  return ifail;
}

// A header id for moniker data: the slot's id when positive, else the gco id.
int moniker_id(gco_block* block, int gco_id) {
  // A slot with id 40 gives 40, while a missing slot or an id of 0 or below gives gco_id itself.
  gco_slot* s = gco_slot_at(block, gco_id);
  if (s && s->id > 0) return s->id;
  return gco_id;
}

// Each call asks for a new UUID, so a body written twice does not keep its GUID. The braces make
// the stored text 38 characters long.
int attach_guid_table(int body) {
  const std::string guid = "{" + new_moniker_uuid() + "}";
  int err = attach(body, ps_attdef_guid_table, {0}, {}, {guid, PRODUCT_TEXT});
  if (err != 0)
    progress_error("Error %d attaching body MONIKER/GUID_TABLE_ATTRIB attribute\n", err);
  return err;
}

// ---- UUID source ----

moniker_uuid_source_f uuid_source = nullptr;
// While this is false the generator is left alone and the bytes come from the random device.
bool uuid_seeded = false;
std::mt19937_64 uuid_generator;

// Words are cut into bytes by shifting, lowest byte first, so a seed gives the same bytes whatever
// the machine's byte order.
int default_uuid_source(unsigned char bytes[16]) {
  try {
    if (uuid_seeded) {
      for (int i = 0; i < 16; i += 8) {
        unsigned long long v = uuid_generator();
        for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
      }
      return 0;
    }
    static std::random_device device;
    for (int i = 0; i < 16; i += 4) {
      unsigned int v = device();
      for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    return 0;
  } catch (...) {
    // std::random_device may throw when it is constructed or read; the status lets
    // new_moniker_uuid fall back to the fixed text instead of passing the exception on.
    return 1;
  }
}

}  // namespace

// Safe to repeat in the sense that found colour and translucency tags are kept and the others are
// looked up afresh. The two entity tags are cleared first because their names depend on
// entity_property_mode, which may differ from the previous call; outside that mode the JT tag
// stays 0.
int define_ps_attributes() {
  ps_attdef_entity_id = 0;
  ps_attdef_jt_property = 0;
  const bool debug = qvl_debug();

  if (ps_attdef_colour == 0) {
    int err = find_attdef("SDL/ZUDO_COLOUR", &ps_attdef_colour);
    // These two definitions are never created here. The lookup can also report no error and still
    // give tag 0, in which case the message shows error 0.
    if (err != 0 || ps_attdef_colour == 0)
      progress_error("Error %d attempting to get COLOUR attribute tag\n", err);
  }
  if (ps_attdef_translucency == 0) {
    int err = find_attdef("SDL/ZUDO_TRANSLUCENCY", &ps_attdef_translucency);
    if (err != 0 || ps_attdef_translucency == 0)
      progress_error("Error %d attempting to get TRANSLUCENCY attribute tag\n", err);
  }

  const char* id_name = entity_property_mode ? "XT_ENTITY_ID" : "QVL/HE_ID";
  define_entity_attdef(id_name,
                       "<ATTR> - NOTE. Face/Edge XT_ENTITY_ID attributes are being stored\n",
                       &ps_attdef_entity_id, debug, "Error %d attempting to get %s attribute tag\n",
                       "Error %d creating attr type def for %s \n",
                       "<ATTR> - NOTE. Face/Edge %s attributes will NOT be stored\n");
  if (entity_property_mode) {
    int lookup = find_attdef("JT_ENTITY_PROP", &ps_attdef_jt_property);
    if (ps_attdef_jt_property != 0) {
      if (debug)
        progress_info("<ATTR> - NOTE. Face/Edge JT_ENTITY_PROP attributes are being stored\n");
    } else {
      int made = create_attdef("JT_ENTITY_PROP", PSK_ATTRIB_CLASS_1, TOPOL_OWNERS, {PSK_FIELD_INT},
                               &ps_attdef_jt_property);
      if (made != 0 || ps_attdef_jt_property == 0) {
        ps_attdef_jt_property = 0;
        progress_error("Error %d attempting to get JT_ENTITY_PROP attribute tag\n", lookup);
        progress_error("Error %d creating attr type def for JT_ENTITY_PROP\n", made);
        if (debug)
          progress_error("<ATTR> - NOTE. Face/Edge JT_ENTITY_PROP attributes will NOT be stored\n");
      }
    }
  }

  define_moniker_attdef("MONIKER/BODY_ID_ATTRIB", PSK_ATTRIB_CLASS_7, {PSK_CLASS_BODY},
                        {PSK_FIELD_INT, PSK_FIELD_INT}, &ps_attdef_body_id, debug, true, "Body");
  define_moniker_attdef("MONIKER/GUID_TABLE_ATTRIB", PSK_ATTRIB_CLASS_6, {PSK_CLASS_BODY},
                        {PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_INT}, &ps_attdef_guid_table,
                        debug, true, "Body");
  define_moniker_attdef("MONIKER/MONIKER_DATA_ATTRIB", PSK_ATTRIB_CLASS_6, TOPOL_OWNERS,
                        {PSK_FIELD_INT, PSK_FIELD_INT, PSK_FIELD_STRING}, &ps_attdef_moniker_data,
                        debug, false, "face");
  if (debug) {
    if (ps_attdef_body_id)
      progress_info("<ATTR> - NOTE. Body MONIKER/BODY_ID_ATTRIB attributes are being stored\n");
    if (ps_attdef_guid_table)
      progress_info("<ATTR> - NOTE. Body MONIKER/GUID_TABLE_ATTRIB attributes are being stored\n");
    if (ps_attdef_moniker_data)
      progress_info(
          "<ATTR> - NOTE. Body MONIKER/MONIKER_DATA_ATTRIB attributes are being stored\n");
  }
  return 0;
}

// One failed attachment does not stop the following ones, and status is overwritten by each, so
// the return value speaks for the last one tried. Earlier failures are found in the run log.
int add_ps_attributes(gco_block* block, int gco_id, int tag, int row) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header) return 0;
  const int type = slot->header->type;
  const bool debug = qvl_debug();
  int status = 0;

  if (type == GCO_FACE) {
    int32_t system = 0, number = 0;
    // A face whose colour is in any system other than these two gets no colour attribute, and
    // nothing is logged.
    if (ps_attdef_colour != 0 && get_colour_attr(block, gco_id, &system, &number) == 0 &&
        (system == 9 || system == 100)) {
      int rgb[3];
      util_unpack_rgb(number, rgb);
      // The definition takes reals from 0 to 1: a channel of 255 becomes 1.0 and one of 51 becomes
      // 0.2.
      const std::vector<double> reals = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
      status = attach(tag, ps_attdef_colour, {}, reals, {});
      if (status != 0) {
        progress_error("Error %d attaching face colour attribute\n", status);
      } else if (debug) {
        progress_info(">> DIAGS >> Face (gco_id %d), he_id %d has colour attributes attached\n",
                      gco_id, slot->id);
        progress_info(">> DIAGS >>   RGB values %d %d %d\n", rgb[0], rgb[1], rgb[2]);
        progress_info("                        (%f %f %f)\n", reals[0], reals[1], reals[2]);
      }
    }
    double opacity = 0.0;
    if (ps_attdef_translucency != 0 &&
        get_material_property_attr(block, gco_id, &opacity, 6) == 0) {
      // The model holds opacity and the kernel its complement, so an opacity of 0.25 is stored as
      // 0.75.
      const double translucency = 1.0 - opacity;
      status = attach(tag, ps_attdef_translucency, {}, {translucency}, {});
      if (status != 0)
        progress_error("Error %d attaching face translucency attribute\n", status);
      else if (debug)
        progress_info(">> DIAGS >> Face (gco_id %d), he_id %d has translucency (%f) attribute "
                      "attached\n",
                      gco_id, slot->id, translucency);
    }
  }

  if ((type == GCO_FACE || type == GCO_EDGE || type == GCO_VERTEX) && ps_attdef_entity_id != 0) {
    // The id is written back before anything is attached, so that XT_ENTITY_ID, JT_ENTITY_PROP and
    // the face moniker below agree on it. Vertices are left out because unique_he_id accepts only
    // faces and edges.
    if ((type == GCO_FACE || type == GCO_EDGE) && row >= 0)
      slot->id = unique_he_id(type, row, slot->id);
    status = attach(tag, ps_attdef_entity_id, {slot->id}, {}, {});
    if (status != 0) {
      // In JT mode a vertex refused by the definition is expected and passes without a message;
      // other errors are logged.
      if (!entity_property_mode)
        progress_error("Error %d attaching QVL/HE_ID attribute\n", status);
      else if (!(status == KI_VERTEX_NOT_OWNER && type == GCO_VERTEX))
        progress_error("Error %d attaching XT_ENTITY_ID attribute\n", status);
    } else if (debug) {
      progress_info("<ATTR> - entity (gco_id %d), he_id (%d) attribute attached to PS tag %d\n",
                    gco_id, slot->id, tag);
    }
    if (entity_property_mode && ps_attdef_jt_property != 0) {
      status = attach(tag, ps_attdef_jt_property, {slot->id}, {}, {});
      if (status != 0) {
        // Leaves early only to skip the error line: nothing further down applies to a vertex.
        if (status == KI_VERTEX_NOT_OWNER && type == GCO_VERTEX) return status;
        progress_error("Error %d attaching JT_ENTITY_PROP attribute\n", status);
      } else if (debug) {
        progress_info("<ATTR> - entity (gco_id %d), he_id (%d) attribute attached to PS tag %d\n",
                      gco_id, slot->id, tag);
      }
    }
  }

  if (type == GCO_FACE && ps_attdef_moniker_data != 0) {
    const gco::face* f = gco_record_of<gco::face>(block, gco_id, GCO_FACE);
    // With surface_monikers on, faces lying on the same surface record share one moniker id;
    // otherwise the id is the face's own, including any replacement made above.
    const int id = ps_bridge_options.surface_monikers ? moniker_id(block, f ? f->surfid : 0)
                                                      : moniker_id(block, gco_id);
    status = attach(tag, ps_attdef_moniker_data, {0, id}, {}, {std::string()});
    if (status != 0)
      progress_error("Error %d attaching face MONIKER/MONIKER_DATA_ATTRIB attribute\n", status);
  }

  if ((type == GCO_BSOLID || type == GCO_OSOLID) && ps_attdef_guid_table != 0)
    status = attach_guid_table(tag);
  return status;
}

// Without the moniker data definition the body gets no GUID table either. The faces have no source
// entity here, so each one carries its own kernel tag as its id.
int add_body_moniker_attrs_ps(int body) {
  if (ps_attdef_moniker_data == 0) return 0;
  int nshells = 0;
  int* shells = nullptr;
  if (PK_BODY_ask_shells(body, &nshells, &shells) != 0) {
    progress_info("Failed to retrieve shells for body %d.\n", body);
    return -1;
  }
  int result = 0;
  for (int s = 0; s < nshells && result == 0; ++s) {
    int nfaces = 0;
    int* faces = nullptr;
    if (PK_SHELL_ask_oriented_faces(shells[s], &nfaces, &faces, nullptr) != 0) {
      progress_info("Failed to retrieve faces for for shell %d in body %d.\n", shells[s], body);
      result = -1;
      // Leaves the loop instead of returning so that the shells array is still freed below.
      break;
    }
    for (int i = 0; i < nfaces; ++i) {
      int err = attach(faces[i], ps_attdef_moniker_data, {0, faces[i]}, {}, {std::string()});
      if (err != 0)
        progress_error("Error %d attaching face MONIKER/MONIKER_DATA_ATTRIB attribute\n", err);
    }
    // The kernel allocates the arrays it returns and the caller has to give them back through
    // PK_MEMORY_free.
    if (faces) PK_MEMORY_free(faces);
  }
  if (shells) PK_MEMORY_free(shells);
  if (result != 0) return result;
  // Reached only when every shell gave its faces. Errors on single faces were logged and do not
  // hold back the table.
  if (ps_attdef_guid_table != 0) return attach_guid_table(body);
  return 0;
}

std::string new_moniker_uuid() {
  unsigned char b[16] = {0};
  moniker_uuid_source_f source = uuid_source ? uuid_source : default_uuid_source;
  int status = source(b);
  if (status != 0) {
    progress_error("ERROR : %d generating UUID for monikers\n", status);
    return PS_FALLBACK_UUID;
  }
  // Version 4 (random), variant 1 (RFC 4122).
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  // Only the marker bits are replaced: a byte of 0xff becomes 0x4f at index 6 and 0xbf at index 8.
  // The third group thus begins with 4 and the fourth with 8, 9, a or b.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  char text[40];
  int n = std::snprintf(text, sizeof text,
                        "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                        b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                        b[12], b[13], b[14], b[15]);
  // Sixteen bytes give 32 digits and the hyphens add 4, which with the terminator fits the
  // 40-character buffer.
  if (n != 36) {
    progress_error("ERROR : %d converting UUID to string for monikers\n", n);
    return PS_FALLBACK_UUID;
  }
  return text;
}

void set_moniker_uuid_source(moniker_uuid_source_f source) { uuid_source = source; }

// Has an effect only while no source is installed, since an installed one takes precedence over
// the default.
void seed_moniker_uuid_source(unsigned long long seed) {
  uuid_generator.seed(seed);
  uuid_seeded = true;
}

// With the counter at 900 and an entry for id 17, the first request returns 17, the second 901 and
// the third 902. The new ids stay distinct from the model's only if the counter starts at or above
// its largest id.
int unique_he_id(int type, int row, int he_id) {
  if (type != GCO_FACE && type != GCO_EDGE) {
    progress_info("ERROR Incorrect type finding unique he_id for he_id %d\n", he_id);
    return he_id;
  }
  // The sign is tested before the cast, which would turn a negative row into a huge index.
  if (row < 0 || static_cast<size_t>(row) >= entity_property_table.size()) return he_id;
  entity_property_row& r = entity_property_table[static_cast<size_t>(row)];
  std::vector<entity_property_entry>& entries = type == GCO_FACE ? r.faces : r.edges;
  for (entity_property_entry& e : entries) {
    if (e.slot_id != he_id) continue;
    if (!e.used) {
      e.used = 1;
      return he_id;
    }
    const int id = ++unique_he_id_counter;
    // Recorded in the entry so that a replacement id can be traced back to the id it stands in
    // for.
    e.new_ids.push_back(id);
    return id;
  }
  return he_id;
}

// Kernel tags belong to one session, so this has to run before definitions are used in a new one.
// The generator's own state is not touched, but it stays unused until it is seeded again.
void reset_ps_attribute_state() {
  ps_attdef_colour = 0;
  ps_attdef_translucency = 0;
  ps_attdef_entity_id = 0;
  ps_attdef_jt_property = 0;
  ps_attdef_body_id = 0;
  ps_attdef_guid_table = 0;
  ps_attdef_moniker_data = 0;
  unique_he_id_counter = 0;
  uuid_source = nullptr;
  uuid_seeded = false;
}
