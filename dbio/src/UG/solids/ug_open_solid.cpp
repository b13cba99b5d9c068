// wr_open_solid_ug: an open solid through the bridge in NX's Parasolid session.
#include "dbio/src/UG/solids/ug_open_solid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/solids/ug_body_topology.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/open_solid_fixed_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/signal_ps.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"

namespace {

// Body types as ENBYTY gives them for a kernel body. wr_open_solid_ug turns only these two into NX
// bodies; another type is passed over and leaves a 0 in its list of NX tags.
constexpr int kSolidBody = 5601;
constexpr int kSheetBody = 5602;
// MERGEN error that wr_open_solid_ug takes as a normal outcome: the body had nothing to merge, so
// no error is printed and the body goes on.
constexpr int kNothingToMerge = 48;
constexpr int kHealOptions = 4;
constexpr int kMultBodiesCode = 20190226;
constexpr size_t kNameMax = 128;
constexpr int kListReal = 10002;
constexpr int kMaxAttrChars = 256;

// Does nothing unless nx_extra_save is set. A failed save is reported and not returned, so callers
// go on with the solid either way.
void extra_save(const char* note) {
  if (!write_options.nx_extra_save) return;
  progress_debug("%s", note);
  const int s = UF_PART_save();
  if (s != 0) {
    report_uf_error("UF_PART_save", s);
    progress_debug("Error in UF_PART_save - %d\n", s);
  }
}

const char* heal_state_text(int code) {
  static const char* const texts[] = {"Bad loop",
                                      "Dis-joint shell",
                                      "Non-manifold",
                                      "Topology error",
                                      "Unknown body fault",
                                      "Body inside out",
                                      "Self intersecting",
                                      "Degenerate geometry",
                                      "Invalid geometry",
                                      "Face-face inconsistency",
                                      "Uncategorisable face error",
                                      "Vertex not on curve (specify larger tol)",
                                      "Edge reversed",
                                      "Vertex not on surface (specify larger tol)",
                                      "Edge not on surface (specify larger tol)",
                                      "Loop inconsistent",
                                      "not G1 continuous"};
  // The table is indexed by code - 209, so its order and length must match this range: 209 gives
  // "Bad loop" and 225 the 17th and last text. Another code gives an empty string rather than
  // null, because the callers print the result with %s.
  return code >= 209 && code <= 225 ? texts[code - 209] : "";
}

// Only asks and prints; the body is not changed and no status goes back. check_and_heal_body_ug
// calls it on both sides of the heal, so `when` must tell the two lists apart in the log.
void report_consistency(tag_t body, const char* when) {
  int n = 0;
  int* codes = nullptr;
  tag_t* objects = nullptr;
  const int s = UF_MODL_ask_body_consistency(body, &n, &codes, &objects);
  if (s != 0) {
    report_uf_error("UF_BREP_ask_body_consistency", s);
    return;
  }
  // A body without faults prints nothing, not even the heading.
  if (n > 0) {
    progress_debug("%s", when);
    for (int i = 0; i < n; ++i) {
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(objects[i], &type, &subtype);
      char line[96];
      std::snprintf(line, sizeof line, "  Tag %d, type %d, stype %d", objects[i], type, subtype);
      // The fault code is passed as the status and the object's description in place of a routine
      // name, so that the fault is reported in the same form as a failed NX call.
      if (progress_log.debug) report_uf_error(line, codes[i]);
    }
  }
  UF_free(codes);
  UF_free(objects);
}

}  // namespace

// The same question before and after the heal lets the log show what the heal changed. A failed
// heal is reported and not returned: the callers keep the body and go on to name and colour it.
void check_and_heal_body_ug(tag_t body, double heal_tol) {
  report_consistency(body, "INFO : consistency issues BEFORE healing\n");
  int n = 0;
  nx_brep_state* states = nullptr;
  const int s = UF_BREP_heal_body(body, kHealOptions, heal_tol, &n, &states);
  if (s != 0) {
    report_uf_error("UF_BREP_heal_body", s);
  } else {
    progress_debug("INFO : UF_BREP_heal_body returns %d problem states\n", n);
    for (int i = 0; i < n; ++i) {
      // Bit 0 of flags marks a fault that the heal repaired; the other bits are not looked at.
      if (states[i].flags & 1)
        progress_debug("INFO: state %d code %d (%s) is fixed\n", i, states[i].code,
                       heal_state_text(states[i].code));
      else
        progress_debug("INFO: state %d code %d (%s) is NOT fixed\n", i, states[i].code,
                       heal_state_text(states[i].code));
    }
  }
  UF_free(states);
  report_consistency(body, "INFO : consistency issues AFTER healing\n");
}

// The index i counts from 0, so a solid with one body gets the bare name: base PIPE gives PIPE,
// PIPE#1, PIPE#2. The callers pass the position in their body list, so a body that was skipped
// leaves a gap in the numbers.
void name_body_ug(tag_t body, const std::string& base, int i) {
  std::string name = base;
  if (!name.empty() && i >= 1) {
    const std::string suffix = "#" + std::to_string(i);
    // The base is cut and not the suffix, otherwise long names of one solid would become equal: a
    // base of 128 characters with "#12" is cut to 125 and ends at 128 again.
    if (name.size() + suffix.size() > kNameMax) name.resize(kNameMax - suffix.size());
    name += suffix;
  }
  // An empty name goes straight to the fallback without a call to NX; a name that NX refuses ends
  // there too.
  if (name.empty() || UF_OBJ_set_name(body, name.c_str()) != 0) set_ent_name_ug(body);
}

namespace {

// Reals of the face's colour attribute. 1 with rgb, 0 without the attribute, -1 on a failure.
int face_rgb(int ps_face, int attdef, double rgb[3]) {
  int attrib = 0, err = 0;
  IDATEN(&ps_face, &attdef, &attrib, &err);
  // A failed lookup and a missing attribute both give 0, so the caller counts the face as
  // uncoloured in either case.
  if (err || attrib == 0) {
    if (ug_diagnostics_on()) progress_debug("no colour attribute found for ps tag %d\n", ps_face);
    return 0;
  }
  int ilist = 0, rlist = 0, slist = 0;
  const int rt = kListReal, max_chars = kMaxAttrChars;
  CRLIST(&rt, &rlist, &err);
  // Stays -1 through each failure below; only a complete read of three reals makes it 1. The code
  // runs on to the end instead of returning, so that the lists are deleted on each way.
  int rc = -1;
  if (!err) OUTATT(&attrib, &max_chars, &ilist, &rlist, &slist, &err);
  if (err) {
    progress_error("ERROR : %d outputting attribute\n", err);
  } else {
    int n = 0;
    COLIST(&rlist, &n, &err);
    // Fewer than three reals cannot make a colour and is handled as a failure; err may then be 0
    // in the message.
    if (err || n < 3) {
      progress_error("ERROR : %d counting items in list\n", err);
    } else {
      // Positions in a kernel list count from 1, so this asks for items 1 to 3: red, green and
      // blue.
      const int first = 1, three = 3;
      GTRLLI(&rlist, &first, &three, rgb, &err);
      if (err)
        progress_error("ERROR : %d getting real item from list\n", err);
      else
        rc = 1;
    }
  }
  // Kernel lists are entities of the session and stay there until deleted. A 0 means that no such
  // list was made.
  for (int l : {ilist, rlist, slist}) {
    int e = 0;
    if (l) DELENT(&l, &e);
  }
  return rc;
}

}  // namespace

// Goes from each NX face to its kernel face, reads the colour there and sets the nearest NX
// colour. The count is added to and not reset, so a caller can sum it over the bodies of a solid.
// A face whose attribute is there but cannot be read is neither counted nor coloured.
void colour_faces_from_attrs_ug(tag_t body, int* uncoloured) {
  const bool debug = ug_diagnostics_on();
  nx_list_p list = nullptr;
  if (int s = UF_MODL_ask_body_faces(body, &list)) {
    progress_error("ERROR : %d getting faces for UG body (tag %d)\n", s, body);
    return;
  }
  int n = 0;
  UF_MODL_ask_list_count(list, &n);
  if (debug) progress_debug("<DIAGS> : checking %d faces for colour\n", n);
  const char name[] = "SDL/ZUDO_COLOUR";
  const int length = static_cast<int>(std::strlen(name));
  int attdef = 0, err = 0;
  ENDFNM(name, &length, &attdef, &err);
  // The attribute type is looked up once for all faces. Without it no face can carry the colour,
  // so the function ends here, after freeing the face list, and the count stays as it was.
  if (err || attdef == 0) {
    progress_error("ERROR : %d attempting to get COLOUR attribute type tag\n", err);
    UF_MODL_delete_list(&list);
    return;
  }
  for (int i = 0; i < n; ++i) {
    tag_t face = 0;
    if (UF_MODL_ask_list_item(list, i, &face) != 0) continue;
    int ps = 0;
    // A face without a kernel tag is reported and passed over; the remaining faces are still
    // coloured.
    if (int s = UF_PS_ask_ps_tag_of_object(face, &ps)) {
      char msg[NXK_TEXT_BUFSIZE];
      progress_error("ERROR : in getting ps tag for face %d\n", face);
      progress_error("ERROR : code %d, %s\n", s, uf_fail_text(s, msg));
      continue;
    }
    if (debug) progress_debug("<DIAGS> : UG face ent %d has PS tag id %d\n", face, ps);
    double rgb[3];
    const int got = face_rgb(ps, attdef, rgb);
    if (got == 0) ++*uncoloured;
    if (got != 1) continue;
    if (debug) progress_debug("<DIAGS> : RGB values = %f %f %f\n", rgb[0], rgb[1], rgb[2]);
    int colour = 0;
    // When NX gives no closest colour, the face gets colour 2 instead of being left as it is.
    if (UF_DISP_ask_closest_color(0, rgb, 1, &colour) != 0) {
      colour = 2;
      progress_error("ERROR : obtaining UG colour from rgb value\n");
    }
    if (UF_OBJ_set_color(face, colour) == 0 && debug)
      progress_debug("<DIAGS> : colour %d set on face entity %d\n", colour, face);
  }
  UF_MODL_delete_list(&list);
}

// The factor drops at each step, so the result does not simply grow with count: 999 gives 20000,
// 1000 gives 10000, 9999 gives 99990, 10000 gives 20000 and 50000 gives 50000.
int open_solid_list_capacity(int count) {
  if (count <= 999) return 20000;
  if (count <= 9999) return 10 * count;
  if (count <= 49999) return 2 * count;
  return count;
}

// Name, shared colour and id range are read from the block first; then the bridge builds kernel
// bodies in a new partition, and the loop makes an NX body of each, heals, names, colours and ties
// it back. A body that fails sets the write status and the loop goes on with the next one.
int wr_open_solid_ug(gco_block* block, int count, int gco_id, tag_t* tag) {
  *tag = 0;
  gco_slot* slot = gco_slot_at(block, gco_id);
  // The slot must exist, lie below count and hold an open solid. The output tag is already 0 here,
  // so the caller sees no body after this return.
  if (!slot || !slot->header || slot->header->type != GCO_OSOLID || gco_id >= count) {
    progress_error("ERROR : processing opensolid %d in Parasolid\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  const double uf = ug_units_factor();
  // The option is divided by the units factor to reach part units: with a factor of 25.4, a
  // tolerance of 0.254 becomes 0.01.
  const double heal_tol = write_options.heal_ug_tol / uf;

  std::string base_name;
  if (get_tag_attr(block, gco_id, base_name) == 0) {
    // clean_name_ug works in place on a C string, so the name goes through a writable copy with
    // its own terminator. Reading it back from the pointer ends the name where the cleaning ended
    // it.
    std::vector<char> buf(base_name.begin(), base_name.end());
    buf.push_back('\0');
    clean_name_ug(buf.data());
    base_name = buf.data();
  } else {
    base_name.clear();
  }

  // A body_colour still at -1 later means that the faces share no colour, and each face then gets
  // its own.
  int scheme = -1, shared = -1, body_colour = -1;
  get_solid_face_colour(block, gco_id, &scheme, &shared);
  if (shared != -1) map_colour_ug(scheme, shared, &body_colour);

  // The capacity only reserves: the bridge's list grows for a solid that gives more bodies.
  std::vector<int> ps_bodies;
  ps_bodies.reserve(static_cast<size_t>(open_solid_list_capacity(count)));

  ps_bridge_options.create_wire_code = 0;

  // An assoc_code of 0 is the state that asks for association, so it switches the tie-back on.
  const bool tie_back =
      brep_options.surf_check || write_options.assoc_code == 0 || write_options.write_names;
  // A low above high is the empty range; it stands when no ids are wanted or the range could not
  // be had.
  int low = 0, high = -1;
  if (tie_back) {
    if (get_brep_id_range(block, gco_id, &low, &high) != 0) {
      low = 0;
      high = -1;
    } else if (ug_diagnostics_on()) {
      progress_debug("<SURF_CHCK> - gco opensolid %d ranges (%d - %d)\n", gco_id, low, high);
    }
  }

  // The handlers must be in place before the kernel builds anything: what they catch during the
  // build is acted on by ps_end_interrupted_run once the bridge has returned.
  set_ps_signal_handlers();
  tag_t partition = 0;
  // The partition has to be current before the bridge runs, or the bodies would not land in it. It
  // is made current only if it was created; a failure is reported and the build goes on.
  if (report_uf_error("UF_PS_create_partition", UF_PS_create_partition(&partition)) == 0)
    report_uf_error("UF_PS_set_current_partition", UF_PS_set_current_partition(partition));
  extra_save("INFO : Calling PS - saving...\n");

  // Parasolid works in metres, so this is the number of part units in a metre: 1000 for a factor
  // of 1, about 39.37 for 25.4.
  ps_length_scale = 1000.0 / uf;
  const int built = ps_bridge_options.ps_fix_osol && !ps_bridge_options.ps_use2d
                        ? wr_open_solid_fixed_ps(block, gco_id, &ps_bodies, &open_solid_counts)
                        : wr_open_solid_ps(block, gco_id, &ps_bodies, &open_solid_counts);
  // An interrupt or a termination the kernel's handler took while the solid was built ends
  // the run here, the earlier part put back.
  ps_end_interrupted_run();
  // filefail lets a build that reported errors go on with the bodies it did give. Without a single
  // body there is nothing to go on with, whatever the switch says.
  if ((built != 0 && !ps_bridge_options.filefail) || ps_bodies.empty()) {
    progress_error("ERROR : processing opensolid %d in Parasolid\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  extra_save("INFO : PS file created - saving...\n");
  // The bridge may have added slots, moving the array.
  slot = gco_slot_at(block, gco_id);

  // One NX tag per kernel body, 0 where a body gave none.
  std::vector<tag_t> nx_bodies(ps_bodies.size(), 0);
  int last_status = 0;
  int uncoloured = 0;
  tag_t last_made = 0;
  for (size_t i = 0; i < ps_bodies.size(); ++i) {
    int ps = ps_bodies[i];
    extra_save("INFO : Saving PS into NX - saving...\n");
    int type = 0, err = 0;
    ENBYTY(&ps, &type, &err);
    if (err) {
      progress_error("ERROR : enquiring body type of PS body %d\n", ps);
      run_status.write_status = 1;
      continue;
    }
    if (type != kSolidBody && type != kSheetBody) continue;
    // Merging works on the kernel body, so it has to come before NX makes its object from it.
    if (ps_bridge_options.mergen) {
      MERGEN(&ps, &err);
      if (err == 0)
        progress_write("INFO : Entities merged via MERGEN on tag %d\n", ps);
      else if (err != kNothingToMerge)
        progress_error("ERROR : %d in MERGEN call for BODY tag %d\n", err, ps);
    }
    tag_t body = 0;
    last_status = UF_PS_create_obj_from_ps_tag(ps, &body);
    if (last_status != 0) {
      progress_error("ERROR : creating UG object from PS tag %d\n", ps);
      run_status.write_status = 1;
      continue;
    }
    nx_bodies[i] = body;
    last_made = body;
    // The first body made stands for the solid when there are several.
    if (*tag == 0) *tag = body;
    if (ps_bridge_options.nocheck && write_options.heal_ug) check_and_heal_body_ug(body, heal_tol);
    name_body_ug(body, base_name, static_cast<int>(i));
    char name[NXK_TEXT_BUFSIZE];
    int length = 0;
    get_ug_object_name(body, name, &length);
    if (body_colour >= 0) {
      if (UF_OBJ_set_color(body, body_colour) == 0 && ug_diagnostics_on())
        progress_debug("<DIAGS> : colour %d set on solid entity %d\n", body_colour, body);
    } else {
      colour_faces_from_attrs_ug(body, &uncoloured);
    }
    nx_obj_disp_props props;
    UF_OBJ_ask_display_properties(body, &props);
    if (type == kSheetBody)
      progress_write("INFO : Body %d : Tag %d : Type SHEET BODY : Ident %s : Colour %d \n",
                     static_cast<int>(i) + 1, body, name, props.color);
    else
      progress_write("INFO : Body %d : Tag %d : Type SOLID BODY : Ident %s : Colour %d \n",
                     static_cast<int>(i) + 1, body, name, props.color);
    if (tie_back) {
      int attdef = 0;
      // The ids sit on the faces and edges under this attribute type. With write_names set the
      // tracking runs even when the type is not found.
      if (find_ps_attribute_def("QVL/HE_ID", &attdef) == 0 || write_options.write_names) {
        track_body_topology_ug(body, attdef, gco_id, block, low, high);
        if (brep_options.surf_check) check_body_surfaces_ug(body, block, gco_id, count);
      }
    }
  }

  slot = gco_slot_at(block, gco_id);
  if (ps_bodies.size() < 2) {
    *tag = last_made;
    // Without a body the slot keeps the second_id it had, instead of getting 0.
    if (last_made != 0) slot->second_id = last_made;
  } else {
    // There is one entry per kernel body, failed ones included, so positions match the kernel's
    // order: three bodies of which the second failed give tag, 0, tag.
    std::vector<int32_t> values(nx_bodies.begin(), nx_bodies.end());
    add_int_arr_attribute_k_u(block, gco_id, kMultBodiesCode, "QV_ATTR_MULT_BODIES_CREATED",
                              static_cast<int>(values.size()), values.data(), 'k');
    if (last_status == 0 && *tag != 0) slot->second_id = *tag;
  }
  if (ug_diagnostics_on() && uncoloured > 0)
    progress_debug("INFO : no colour attributes found on %d faces\n", uncoloured);
  if (last_status != 0) {
    char msg[NXK_TEXT_BUFSIZE];
    progress_error("ERROR : code %d, %s\n", last_status, uf_fail_text(last_status, msg));
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

int wr_open_solid_ug(const ug_entity_call& call, tag_t* tag) {
  return wr_open_solid_ug(call.block, call.count, call.gco_id, tag);
}
