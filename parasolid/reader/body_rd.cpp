/*
 * Reads one Parasolid body into the slot array, starting at *top. The body is labelled, optionally
 * checked and merged, then split into regions and their shells, and its type and the entity masks
 * decide which shell reader gets them. Solid regions go in as groups of one outer shell with its
 * voids, sheet shells go in singly, and both can fall back to reading loose faces when a group
 * fails. The fallback relies on values of *top saved before and after the failed attempt to tell
 * its slots from the new ones. Problems that do not end the read are noted in run_status for the
 * whole run.
 */
#include "parasolid/reader/body_rd.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/reader_slots.h"
#include "parasolid/reader/shells_rd.h"
#include "parasolid/reader/surface_check_rd.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"

namespace {

// Values PK_SHELL_find_sign gives for a shell; solid_region builds its groups from them.
constexpr int SIGN_OUTER = 3550, SIGN_VOID = 3551, SIGN_OPEN = 3552;

// Gives 0 for an index out of range and for a slot lacking its header or record, so a caller that
// matches a type may then use the record without testing it again.
int slot_type(const gco_slot* slots, int top, int id) {
  return id >= 0 && id < top && slots[id].header && slots[id].record ? slots[id].header->type : 0;
}

// Kernel array handed out, copied and freed.
std::vector<int> take(int n, int* arr) {
  std::vector<int> out;
  if (arr && n > 0) out.assign(arr, arr + n);
  // Freed even when the count is 0, since the kernel may still have handed out memory.
  if (arr) PK_MEMORY_free(arr);
  return out;
}

// Returns the kernel error; *id is meaningful only when that is 0, and callers then print the tag
// alone.
int identifier(int entity, int* id) {
  int err = 0;
  OUIDEN(&entity, id, &err);
  return err;
}

// Goes from the attribute name to its definition, from there to the attribute on this body, and
// then to its first integer. Returns 0 for a body without a label as well as for a failed call, so
// a label of 0 cannot be told from none.
int read_label(int body) {
  const char* name = "CORVANE_LABEL";
  const int len = 13;
  int def = 0, err = 0;
  ENDFNM(name, &len, &def, &err);
  if (err) {
    progress_error("Error %d reading attribute type for CORVANE_LABEL\n", err);
    return 0;
  }
  // No definition of that name in the session means that no body can carry the attribute.
  if (def == 0) return 0;
  int att = 0;
  IDATEN(&body, &def, &att, &err);
  if (err) {
    progress_error("Error %d reading CORVANE_LABEL attribute for body %d\n", err, body);
    return 0;
  }
  if (att == 0) return 0;
  int ints = 0, reals = 0, strings = 0;
  const int max_chars = 256;
  OUTATT(&att, &max_chars, &ints, &reals, &strings, &err);
  int label = 0;
  if (err) {
    progress_error("Error %d outputting CORVANE_LABEL attribute for body %d\n", err, body);
  } else {
    // Start position and count are both 1: just the first integer of the list is fetched.
    const int one = 1;
    GTINLI(&ints, &one, &one, &label, &err);
    if (err) {
      progress_error("Error %d extracting CORVANE_LABEL attribute for body %d\n", err, body);
      label = 0;
    }
  }
  // OUTATT builds its lists as kernel entities, which stay in the session until deleted. This runs
  // after a failed extraction too, and e2 keeps a deletion error apart from the result.
  int e2 = 0;
  for (int l : {ints, reals, strings})
    if (l > 0) DELENT(&l, &e2);
  return label;
}

// The limits 0 and 1 are themselves accepted: "0.5" gives 0.5 and "1" gives 1.0, while "1.5" or
// "-0.1" falls back to 0.99.
double mass_accuracy() {
  const char* env = std::getenv("QV_UG_MASS_PROP_ACC");
  if (!env) return 0.99;
  const double a = std::atof(env);
  return a < 0.0 || a > 1.0 ? 0.99 : a;
}

struct mass {
  double area = 0.0, volume = 0.0, cog[3] = {0.0, 0.0, 0.0};
};

// topol is what gets measured: the region for a solid, the whole body for a sheet. region serves
// the messages only.
void eval_mass(int body, int region, int topol, bool sheet, mass* m) {
  const double acc = mass_accuracy();
  progress_info("INFO : Using Accuracy of %f for Mass Props calculation\n", acc);
  PK_TOPOL_eval_mass_props_options o;
  o.version = 7;
  o.mass = 14003;
  o.periphery = 14006;
  o.bound = 14007;
  o.token4 = 25083;
  o.token5 = 25083;
  o.token6 = 26570;
  o.token7 = 27270;
  o.token8 = 26960;
  double amount = 0.0, msum = 0.0, cog[3] = {0, 0, 0}, moi[9], periphery = 0.0;
  const int err = PK_TOPOL_eval_mass_props(1, &topol, acc, &o, &amount, &msum, cog, moi, &periphery);
  if (err) {
    progress_error("ERROR %d evaluating mass properties for region %d.\n", err, region);
    // Not known: the solid gets no properties rather than zeros, and the output lacks what
    // the run was asked to write.
    m->volume = m->area = std::nan("");
    run_status.dropped = 1;
    return;
  }
  // The meaning of amount follows the dimension of what was measured. For a solid it is the volume
  // and the periphery is the surface area; for a sheet it is the area itself, and the volume is 0.
  const double volume = sheet ? 0.0 : amount, area = sheet ? amount : periphery;
  progress_info("INFO : Body tag %d Region %d volume %.10f m**3 surface area %.8f m**2\n", body,
                region, volume, area);
  progress_info("INFO : Body tag %d Region %d centre of gravity(m) x = %.6f y = %.6f z = %.6f\n",
                body, region, cog[0], cog[1], cog[2]);
  // Into model units.
  const double s = ps_length_scale;
  // Each figure scales by its own power of the length scale. With s = 1000, a volume of 0.000002
  // becomes 2000, an area of 0.0003 becomes 300 and a coordinate of 0.05 becomes 50. The log lines
  // above show the values before scaling, in metres.
  m->volume = volume * s * s * s;
  m->area = area * s * s;
  for (int k = 0; k < 3; ++k) m->cog[k] = cog[k] * s;
}

// The first solid slot with the body tag as id in [from, to), marked removed.
void remove_failed_brep(gco_slot* slots, int capacity, int top, int body, int from, int to) {
  // The range keeps the search to slots of the failed attempt, because solids stored earlier or by
  // the reread may carry the same body tag.
  for (int id = from; id < to && id < top; ++id) {
    const int t = slot_type(slots, top, id);
    if ((t == GCO_BSOLID || t == GCO_OSOLID) && slots[id].id == body) {
      gco_block blk = fixed_block_view(slots, top, capacity);
      if (mark_brep_deleted(&blk, id) == 0)
        progress_debug("INFO : invalidated gco brep %d (tag %d)\n", id, body);
      return;
    }
  }
}

// Every shell read face by face: 0 when any shell gave 0, else -1.
int reread_faces(const std::vector<int>& shells, gco_slot* slots, int capacity, int* top) {
  // Starts as failed, so an empty shell list gives -1. A shell that fails does not stop the ones
  // after it.
  int status = -1;
  for (int sh : shells)
    if (RD_shell_faces(sh, slots, capacity, top) == 0) status = 0;
  return status;
}

// First finds the sign of each shell, then walks the list and reads each outer shell together with
// the voids directly behind it. shells is a copy because shells whose sign is unknown may be
// erased from it.
int solid_region(int body, int region, std::vector<int> shells, gco_slot* slots, int capacity,
                 int* top, const mass& m) {
  // Runs parallel to shells: signs[i] belongs to shells[i]. An erased shell gets no sign, and i
  // stays put because the next shell has moved into its place.
  std::vector<int> signs;
  for (size_t i = 0; i < shells.size();) {
    int sign = 0;
    const int err = PK_SHELL_find_sign(shells[i], &sign);
    if (err) {
      progress_error("ERROR %d finding sign for shell %d.\n", err, shells[i]);
      // A later shell of unknown sign is dropped. The first one is kept and taken as outer, so
      // that the region still has a shell to start a group with.
      if (i > 0 && shells.size() > 1) {
        shells.erase(shells.begin() + static_cast<long>(i));
        continue;
      }
      sign = SIGN_OUTER;
    }
    if (sign == SIGN_OUTER)
      progress_debug("External Shell %d in region %d \n", shells[i], region);
    else if (sign == SIGN_VOID)
      progress_debug("Void Shell %d in region %d \n", shells[i], region);
    else if (sign == SIGN_OPEN)
      progress_error("Open Shell %d in region %d ignored \n", shells[i], region);
    signs.push_back(sign);
    ++i;
  }
  // The counts serve the message only; with several outer shells the read goes on and each starts
  // a group of its own.
  int outer = 0, inner = 0;
  for (int s : signs) {
    if (s == SIGN_OUTER) ++outer;
    if (s == SIGN_VOID) ++inner;
  }
  if (outer > 1) {
    progress_error("ERROR : inconsistent shells in region %d for body %d\n", region, body);
    progress_error("ERROR : %d Outer shells and %d Inner shells \n", outer, inner);
  }
  const int mode = nx_read_options.prepsol_mode;
  const bool faces_mask = entity_mask[MASK_FACE] != 0;
  int status = 0;
  for (size_t i = 0; i < shells.size();) {
    // A void shell starts a group only when it is the region's sole shell. For the signs outer,
    // void, void, outer the groups are shells 0 to 2 and shell 3.
    const bool starts = signs[i] == SIGN_OUTER || (shells.size() == 1 && signs[i] == SIGN_VOID);
    if (!starts) {
      ++i;
      continue;
    }
    std::vector<int> group{shells[i]};
    size_t j = i + 1;
    while (j < shells.size() && signs[j] == SIGN_VOID) group.push_back(shells[j++]);
    i = j;
    progress_debug("INFO : Reading %d shell(s) for solid region %d\n",
                   static_cast<int>(group.size()), region);
    // Slots from here up to start, taken after the attempt, are what a failed group read left
    // behind.
    const int before = *top;
    const int r = RD_shell_group(body, static_cast<int>(group.size()), group.data(),
                                 PS_BODY_SOLID, slots, capacity, top, m.area, m.volume, m.cog);
    if (r == 0) continue;
    status = r;
    // Mode 0 hands the failure back without a reread. The other modes try single faces, provided
    // the face mask is on.
    if (mode == 0) continue;
    progress_error("Error in reading region %d for body %d\n", region, body);
    run_status.read_status = 1;
    if (!faces_mask) continue;
    progress_info("Reprocess body and read shell faces independently ...\n");
    const int start = *top;
    if (reread_faces(shells, slots, capacity, top) == 0) {
      status = 0;
      // The partial solid goes only once the faces have been read in its place, and only if the
      // attempt added slots at all.
      if (start > before) remove_failed_brep(slots, capacity, *top, body, before, start);
    }
    // In mode 2 the small open solids from the reread are joined into one. Starting at start
    // leaves solids read before it untouched.
    if (mode == 2) regroup_open_solids(slots, start, *top);
  }
  return status;
}

// Each shell of a sheet is a group of its own, so a failure and its reread concern that shell
// alone. The mass figures passed along are the same for each shell.
int sheet_region(int body, int region, const std::vector<int>& shells, gco_slot* slots,
                 int capacity, int* top, const mass& m) {
  progress_debug("INFO : Reading %d shell(s) for open region %d\n",
                 static_cast<int>(shells.size()), region);
  int status = 0;
  for (int sh : shells) {
    const int before = *top;
    int r = RD_shell_group(body, 1, &sh, PS_BODY_SHEET, slots, capacity, top, m.area, m.volume,
                           m.cog);
    // For a sheet, -2 does not count as a failure: there is no reread, and the run is not marked
    // as failed.
    if (r == -2) r = 0;
    if (r == 0) continue;
    status = r;
    if (nx_read_options.prepsol_mode == 0) continue;
    progress_error("Error in reading shell %d region %d for body %d\n", sh, region, body);
    run_status.read_status = 1;
    if (entity_mask[MASK_FACE] == 0) continue;
    progress_info("Reprocess body and read shell faces independently ...\n");
    const int start = *top;
    if (RD_shell_faces(sh, slots, capacity, top) == 0) {
      status = 0;
      if (start > before) remove_failed_brep(slots, capacity, *top, body, before, start);
    }
  }
  return status;
}

// Prints the first three reals of the list in model units. When they cannot be fetched nothing is
// printed, and the message before it stands alone.
void print_position(int list) {
  double p[3];
  int err = 0;
  const int one = 1, three = 3;
  GTRLLI(&list, &one, &three, p, &err);
  if (err) return;
  progress_error(" in region of X %f Y %f Z %f\n", p[0] * ps_length_scale, p[1] * ps_length_scale,
                 p[2] * ps_length_scale);
}

// with_id must take two integers, tag then identifier, and bare just the tag; which one is used
// depends on whether the kernel gives an identifier. blank selects progress_blank over
// progress_error.
void print_entity(const char* with_id, const char* bare, int tag, bool blank) {
  int id = 0;
  if (identifier(tag, &id) == 0) {
    if (blank)
      progress_blank(with_id, tag, id);
    else
      progress_error(with_id, tag, id);
  } else if (blank) {
    progress_blank(bare, tag);
  } else {
    progress_error(bare, tag);
  }
}

// fail_fmt must take two integers: the kernel error and the number of tags asked for.
void print_face_pair(int list, const char* fail_fmt) {
  int tags[2] = {0, 0};
  int err = 0;
  const int one = 1, two = 2;
  GTTGLI(&list, &one, &two, tags, &err);
  if (err) {
    progress_error(fail_fmt, err, 2);
    return;
  }
  progress_error("\n");
  for (int t : tags) {
    int id = 0;
    if (identifier(t, &id) == 0)
      progress_blank("   face tag %d id %d", t, id);
    else
      progress_blank("   face tag %d", t);
  }
  progress_blank("\n");
}

}  // namespace

// Reports and marks the run, but returns nothing, so the caller reads an invalid body all the
// same. A check that cannot be carried out marks the run too.
void check_body_ps(int body) {
  int count = 0, states = 0, entities = 0, positions = 0, err = 0;
  const int nopts = 0;
  CHCKEN(&body, &nopts, nullptr, &count, &states, &entities, &positions, &err);
  if (err) {
    progress_error("Error %d in attempt to check validity of the body\n", err);
    run_status.read_status = 1;
    return;
  }
  if (count == 0) {
    progress_info("Body check : body to be read is valid\n");
    return;
  }
  run_status.read_status = 1;
  progress_error("Error - body to be read is invalid\n");
  progress_error("Error report follows ------------------------------\n");
  std::vector<int> st(static_cast<size_t>(count)), ent(static_cast<size_t>(count)),
      pos(static_cast<size_t>(count));
  const int one = 1;
  // Separate errors, because only the state list is essential. Without the entity or position list
  // the report still names each fault, with 0 in place of the tag.
  int e1 = 0, e2 = 0, e3 = 0;
  GTINLI(&states, &one, &count, st.data(), &e1);
  GTTGLI(&entities, &one, &count, ent.data(), &e2);
  GTTGLI(&positions, &one, &count, pos.data(), &e3);
  if (e1 == 0) {
    for (int i = 0; i < count; ++i) {
      const int tok = st[static_cast<size_t>(i)];
      const int tag = e2 == 0 ? ent[static_cast<size_t>(i)] : 0;
      const int plist = e3 == 0 ? pos[static_cast<size_t>(i)] : 0;
      switch (tok) {
        case 13801:
          progress_error("Body is inside out\n");
          break;
        case 13804:
        case 13805:
          progress_error("Error - geometry self intersects\n");
          print_position(plist);
          break;
        case 13806:
          progress_error("Error - degenerate geometry\n");
          print_position(plist);
          break;
        // For this state and 13829 the entity is a list holding two faces, so it goes to
        // print_face_pair rather than print_entity.
        case 13816:
          progress_error("Error - face - face inconsistency\n");
          print_position(plist);
          print_face_pair(tag, " but cannot get face tags %d %d\n");
          break;
        case 13818:
          progress_error("Vertex not on curve");
          print_entity("for edge tag %d id %d\n", "for edge tag %d\n", tag, true);
          break;
        case 13822:
          progress_error("Vertex not on surface");
          print_entity("for face tag %d id %d\n", "for face tag %d\n", tag, false);
          break;
        case 13823:
          progress_error("Edge not on surface");
          print_entity("for face tag %d id %d\n", "for face tag %d\n", tag, true);
          break;
        case 13829:
          progress_error("Error - face - face check\n");
          print_face_pair(tag, " cannot get face tags %d %d\n");
          break;
        default:
          progress_error("CHCKEN error %d", tok);
          if (tag <= 0)
            progress_error(" \n");
          else
            print_entity(" tag %d id %d\n", " tag %d\n", tag, false);
      }
    }
  }
  // The lists returned by CHCKEN are kernel entities too, and are deleted once their contents have
  // been copied or given up.
  int d = 0;
  for (int l : {states, entities, positions})
    if (l > 0) DELENT(&l, &d);
  progress_error("Error report ends ---------------------------------\n");
}

// Gathers the faces of the small solids in [first, end) into the first of them and marks the
// others removed. Solids with 1, 2, 7 and 1 faces end as one with 4 faces and the untouched one
// with 7.
void regroup_open_solids(gco_slot* slots, int first, int end) {
  if (end <= first) return;
  progress_info("LITEPREP - Regroup OPEN solids with 1 or 2 faces - range %d-%d\n", first, end);
  int kept = -1;
  std::vector<int> faces;
  for (int id = first; id < end; ++id) {
    const int t = slot_type(slots, end, id);
    if (t != GCO_BSOLID && t != GCO_OSOLID) continue;
    const auto* s = static_cast<const gco::bsolid*>(slots[id].record);
    if (s->nshells < 1 || !s->nfaces) continue;
    // Size is judged by the first shell alone.
    const int n = s->nfaces[0];
    if (n < 1 || n > 2) {
      progress_info("LITEPREP - OPEN solids %d multiple faces - ignored\n", id);
      continue;
    }
    faces.insert(faces.end(), s->faceid, s->faceid + n);
    if (kept < 0)
      kept = id;
    else
      slots[id].id = -1;
  }
  if (kept < 0) return;
  progress_info("LITEPREP - OPEN solids %d face count %d\n", kept, static_cast<int>(faces.size()));
  auto* s = static_cast<gco::bsolid*>(slots[kept].record);
  const int total = bsolid_face_count(s);
  // Faces of the kept solid's later shells. faceid holds the shells one after another, so these
  // must move behind the enlarged first shell. With shells of 2 and 3 faces and 1 face gained, the
  // new order is 3 faces, then the old 3.
  const int rest = total - s->nfaces[0];
  auto* ids = new (std::nothrow) int32_t[faces.size() + static_cast<size_t>(rest) + 1];
  if (!ids) return;
  std::copy(faces.begin(), faces.end(), ids);
  std::copy(s->faceid + s->nfaces[0], s->faceid + total, ids + faces.size());
  // Must come after both copies, as the second still reads from the old array.
  delete[] s->faceid;
  s->faceid = ids;
  s->nfaces[0] = static_cast<int>(faces.size());
}

int RD_ps_body(int body, gco_slot* slots, int capacity, int* top, int* mergen) {
  int unused_mergen = 0;
  if (!mergen) mergen = &unused_mergen;
  // Slots from here on belong to this body; the surface check at the end starts here.
  const int first_new = *top;
  const int label = read_label(body);
  // Runs before the merge, so the report describes the body as it was received.
  if (nx_read_options.checksol) check_body_ps(body);

  *mergen = 1;
  const std::string& ident = translator_identity_record.identity;
  // The seventh character decides, and the length test keeps the index within the string.
  const bool nx_format = ident.size() > 6 && ident[6] == '5';
  // When the merge is skipped *mergen stays 1. Otherwise it holds the kernel result: 0 for merged,
  // 48 for nothing to merge, which is no error, or another code, after which reading still
  // continues.
  if (read_options.draft_mode <= 0 && ps_bridge_options.mergen &&
      (rezur_write_options.ditto_mode == 0 || !nx_format)) {
    int err = 0;
    MERGEN(&body, &err);
    *mergen = err;
    if (err == 0) {
      if (ps_read_tracing()) progress_read("Entities merged via MERGEN on tag %d\n", body);
    } else if (err == 48) {
      if (ps_read_tracing()) progress_read("No entities merged via MERGEN on tag %d\n", body);
    } else {
      progress_error("Error %d in MERGEN call for BODY tag %d\n", err, body);
    }
  }

  int id = 0;
  if (identifier(body, &id) == 0)
    progress_read("INFO : Parasolid body id %d (tag %d) ", id, body);
  else
    progress_read("INFO : Parasolid body tag %d ", body);
  if (label != 0) progress_read("CORVANE_LABEL = %d ", label);

  int type = 0, err = 0;
  ENBYTY(&body, &type, &err);
  if (err) return report_ps_error2("Error %d in determination of body %d type\n", err, body);
  if (type == PS_BODY_SOLID)
    progress_blank("type SOLID body\n");
  else if (type == PS_BODY_SHEET)
    progress_blank("type SHEET body\n");
  else if (type == PS_BODY_WIRE)
    progress_blank("type WIRE body\n");
  else
    progress_blank("type MINIMUM body\n");

  int nreg = 0;
  int* regs = nullptr;
  err = PK_BODY_ask_regions(body, &nreg, &regs);
  if (err) {
    progress_error("ERROR %d retrieving regions for body %d\n", err, body);
    return -1;
  }
  const std::vector<int> regions = take(nreg, regs);
  // With both masks on, solids win: loose faces are then read only as the fallback for a failed
  // group.
  const bool solids_mask = entity_mask[MASK_SOLID] != 0;
  const bool faces_mask = entity_mask[MASK_FACE] != 0;
  const bool solid_or_sheet = type == PS_BODY_SOLID || type == PS_BODY_SHEET;
  int status = 0;
  bool sheet_mass_done = false;
  mass sheet_mass;
  for (int region : regions) {
    int is_solid = 0;
    err = PK_REGION_is_solid(region, &is_solid);
    if (err) {
      progress_error("ERROR %d getting sense for region %d.\n", err, region);
      return -1;
    }
    // A solid body also has void regions, such as the infinite one around it, and they hold no
    // material to read. The test is limited to solid bodies because the regions of a sheet or wire
    // are not solid either and would all be lost.
    if (!is_solid && type == PS_BODY_SOLID) {
      progress_debug("INFO : Body %d Region %d with negative sense ignored\n", body, region);
      continue;
    }
    int nsh = 0;
    int* sh = nullptr;
    err = PK_REGION_ask_shells(region, &nsh, &sh);
    if (err) {
      progress_error("ERROR %d asking shells for region %d.\n", err, region);
      return -1;
    }
    const std::vector<int> shells = take(nsh, sh);
    if (solid_or_sheet && solids_mask) {
      // Stays all zero when mass properties are off, and is passed on like that.
      mass m;
      if (ps_bridge_options.mprops_code != 0) {
        if (type == PS_BODY_SOLID) {
          eval_mass(body, region, region, false, &m);
        } else {
          // A sheet is measured as a whole body, so one evaluation serves all its regions. The
          // flag is set after a failure as well, which keeps the same error from being repeated
          // for each region.
          if (!sheet_mass_done) eval_mass(body, region, body, true, &sheet_mass);
          sheet_mass_done = true;
          m = sheet_mass;
        }
      }
      if (shells.empty()) continue;
      status = type == PS_BODY_SOLID ? solid_region(body, region, shells, slots, capacity, top, m)
                                     : sheet_region(body, region, shells, slots, capacity, top, m);
    } else if (solid_or_sheet && faces_mask) {
      // Stands until a shell yields 0, so one readable shell is enough for the region.
      status = -1;
      for (int s : shells)
        if (RD_shell_faces(s, slots, capacity, top) == 0) status = 0;
    } else if (type == PS_BODY_WIRE && shells.size() == 1) {
      // Wire and minimum bodies are read whatever the solid and face masks say, and only from a
      // region with exactly one shell.
      status = RD_wire_shell(body, shells[0], slots, capacity, top);
    } else if (type == PS_BODY_MINIMAL && shells.size() == 1) {
      status = RD_minimal_shell(body, shells[0], slots, capacity, top);
    }
  }
  if (status != 0) run_status.read_status = 1;

  if (brep_options.surf_check) {
    // The check only reports: a failed read keeps its own status.
    int last = 0;
    // Covers the faces added for this body, including those of a reread; a negative id marks a
    // removed slot, which is passed over.
    for (int fid = first_new; fid < *top; ++fid)
      if (slots[fid].id >= 0 && slot_type(slots, *top, fid) == GCO_FACE)
        last = check_face_points_ps(slots, *top, fid);
    if (status == 0) status = last;
  }
  return status;
}
