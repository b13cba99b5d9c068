/*
 * Runs a single step of a CSG history on NX bodies and reports what is left of them.
 * process_csg_operation_ug unpacks the operand lists, refuses forward references, and sends the
 * code to a boolean, a split or sew, or a feature writer; its result vector becomes the operand of
 * later steps. Features that get made are recorded in the operation's features slots, where
 * find_instanced_feature and wr_instance_feature_ug pick them up for arrays. The tolerance pair
 * brackets a whole replay: the set call hands out the old values that the reset call needs. Many
 * problems also raise run_status.write_status, so a run can be flagged even when the replay
 * continues.
 */
#include "dbio/src/UG/features/ug_csg_operations.h"

#include <algorithm>
#include <cstring>

#include "dbio/src/UG/features/edge_features_ug.h"
#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/features/form_features_ug.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr int kAlive = 3;

// Booleans consume bodies, so a tag kept from an earlier step may name an object that is gone.
// This check comes before such a tag is used again.
bool alive(tag_t t) { return t != 0 && UF_OBJ_ask_status(t) == kAlive; }

bool holds(const std::vector<tag_t>& v, tag_t t) {
  return std::find(v.begin(), v.end(), t) != v.end();
}

// The list's items, or the failing status (reported under the operand's texts).
int list_items(nx_list_p list, int k, std::vector<tag_t>* out) {
  // A null list is an empty operand and not an error. On failure out may hold the items read so
  // far.
  out->clear();
  if (!list) return 0;
  int n = 0;
  int st = UF_MODL_ask_list_count(list, &n);
  if (st) {
    report_uf_error(k == 1 ? "Failure to ask operand 1 body count"
                           : "Failure to ask operand 2 body count", st);
    return st;
  }
  for (int j = 0; j < n; ++j) {
    tag_t t = 0;
    st = UF_MODL_ask_list_item(list, j, &t);
    if (st) {
      report_uf_error(k == 1 ? "Failure to ask operand 1 body list item"
                             : "Failure to ask operand 2 body list item", st);
      return st;
    }
    out->push_back(t);
  }
  return 0;
}

// Needs n of at least 1, because with no tags it writes just the terminator. With several tags the
// first one stands for all.
void describe_tags(const std::vector<tag_t>& t, char* out, size_t n) {
  if (t.size() == 1) std::snprintf(out, n, "UG Tag %d ", t[0]);
  else if (t.size() > 1) std::snprintf(out, n, "UG Tags %d ...", t[0]);
  else out[0] = 0;
}

// The feature's name into `name` ("" after a failure).
void feature_name_of(tag_t feature, std::string* name) {
  name->clear();
  if (!feature) return;
  char* s = nullptr;
  const int st = UF_MODL_ask_feat_name(feature, &s);
  if (st) report_uf_error("Failure to ask feature name", st);
  else if (s) *name = s;
  UF_free(s);
}

// One split or sew of every target. `sew` selects the texts and the NX call.
int split_or_sew(bool sew, int operation, tag_t tool, int n, const tag_t* targets,
                 std::string* name, std::vector<tag_t>* out) {
  const char* word = sew ? "sew" : "split";
  // The result starts as the targets themselves: trimming and patching change a body in place, so
  // the tags carry over even for a target that is left untouched.
  out->assign(targets, targets + (n > 0 ? n : 0));
  name->clear();
  int type = 0, subtype = 0;
  int st = UF_OBJ_ask_type_and_subtype(tool, &type, &subtype);
  if (st) {
    report_uf_error(sew ? "Failure to ask type of sew object" : "Failure to ask type of split object", st);
    return st;
  }
  tag_t body = 0, cutter = tool;
  bool is_body = false;
  // The tool may be given as a feature, a solid or sheet body, or a plane. A feature is traced to
  // its body; planes go to NX as they are; other types are refused before any target is changed.
  if (type == UF_feature_type) {
    st = UF_MODL_ask_feat_body(tool, &body);
    if (st || !body) {
      report_uf_error(sew ? "Failure to find body tag from sew feature"
                          : "Failure to find body tag from split feature", st ? st : -1);
      return st ? st : -1;
    }
    is_body = true;
  } else if (type == UF_solid_type && subtype == UF_solid_body_subtype) {
    body = tool;
    is_body = true;
  } else if (type != UF_plane_type && type != UF_datum_plane_type) {
    progress_error("ERROR : object tag %d type %d is invalid for %s\n", tool, type, word);
    return -1;
  }
  if (is_body) cutter = body;
  // A split by a body cuts with one of its faces, here the last in the list, while a sew takes the
  // whole body. The list is freed on both ways out, after the face tag has been read.
  if (!sew && is_body) {
    nx_list_p faces = nullptr;
    st = UF_MODL_ask_body_faces(body, &faces);
    if (st) {
      report_uf_error("Getting faces for UG body", st);
      return st;
    }
    int nf = 0;
    st = UF_MODL_ask_list_count(faces, &nf);
    if (st || nf < 1) {
      report_uf_error("Getting no of faces for UG body", st ? st : -1);
      UF_MODL_delete_list(&faces);
      return st ? st : -1;
    }
    UF_MODL_ask_list_item(faces, nf - 1, &cutter);
    UF_MODL_delete_list(&faces);
  }
  int status = 0;
  for (int j = 0; j < n; ++j) {
    // The operation's sign becomes the side flag: 19 gives 1 and 18 gives 0 for a sew, 4 gives 1
    // and 5 gives 0 for a split.
    tag_t feature = 0;
    st = sew ? UF_MODL_patch_body(targets[j], cutter, operation == 19 ? 1 : 0, &feature)
             : UF_MODL_trim_body(targets[j], cutter, operation == 4 ? 1 : 0, &feature);
    // A tool that misses a target is no failure: the body stays as it was and still counts as a
    // result.
    if (st == NXK_TOOL_OUTSIDE) {
      progress_warn("WARNING : Tool body completely outside target body for %s\n", word);
      progress_info("INFO : Continuing with target body\n");
      st = 0;
    } else if (st) {
      report_uf_error(sew ? "Failure to patch body" : "Failure to trim body", st);
      // The loop goes on to the remaining targets after a failure, and the last failing status is
      // the one returned.
      status = st;
    }
    if (feature) feature_name_of(feature, name);
    else name->clear();
  }
  // The tool is hidden and stays in the part. It is the object passed in, not the face or body
  // derived from it.
  UF_OBJ_set_blank_status(tool, 1);
  return status;
}

// The body that stands in for `body` in one pair, leaving `body` for a later one.
tag_t stand_in_copy(tag_t body) {
  // If the copy fails the original is returned, so the current pair still runs. The original may
  // be used up by it, and later pairs then skip it through their alive test.
  tag_t copy = 0;
  int st = 0;
  uf6511(&body, &copy, &st);
  if (st || !copy) {
    report_uf_error("Failure to copy body for boolean operation", st ? st : -1);
    return body;
  }
  return copy;
}

}  // namespace

// Supplies wording for log lines and decides nothing about support: 106 has a name here, yet
// process_csg_operation_ug refuses it as unsupported.
const char* csg_operation_name_ug(int code) {
  switch (code) {
    case 0: return "NULL";
    case 1: return "UNION";
    case 2: return "INTERSECT";
    case 3: return "SUBTRACT";
    case 4: return "SPLIT+VE";
    case 5: return "SPLIT-VE";
    case 11: return "FILLET";
    case 12: return "DRAFT";
    case 13: return "CHAMFER";
    case 14: return "SHELL";
    case 18: return "SEW+VE";
    case 19: return "SEW-VE";
    case 20: return "UNTIL";
    case 28: return "THICK";
    case 30: return "TRANSFORM";
    case 100: return "HOLE FEATURE";
    case 101: return "SLOT FEATURE";
    case 102: return "GROOVE FEATURE";
    case 103: return "POCKET_FEATURE";
    case 104: return "BOSS FEATURE";
    case 105: return "PAD FEATURE";
    case 106: return "USER DEFINED FEATURE";
    case 107: return "INSTANCE";
    default: return "UNKNOWN";
  }
}

// Combines bodies pair by pair, running a boolean only where the clash table says two bodies meet.
// T and U are working copies whose tags are rewritten as unions merge bodies. The result holds
// surviving boolean results, then surviving targets not yet listed, and for a union the leftover
// tools too.
int boolean_csg_ug(int operation, int nt, const tag_t* targets_in, int nu, const tag_t* tools_in,
                   std::vector<tag_t>* out) {
  out->clear();
  static const char* const words[4][2] = {{"", ""}, {"Union", "and"}, {"Intersect", "with"},
                                          {"Subtract", "from"}};
  if (operation < 1 || operation > 3) return -1;
  std::vector<tag_t> T(targets_in, targets_in + (nt > 0 ? nt : 0));
  std::vector<tag_t> U(tools_in, tools_in + (nu > 0 ? nu : 0));
  {
    // A subtract is worded tool first: targets {100} and tools {7, 8} log as "Subtract 2 bodies
    // from 100".
    const bool sub = operation == 3;
    const std::vector<tag_t>& a = sub ? U : T;
    const std::vector<tag_t>& b = sub ? T : U;
    char l[64], r[64];
    if (a.size() == 1) std::snprintf(l, sizeof l, "%d", a[0]);
    else std::snprintf(l, sizeof l, "%d bodies", static_cast<int>(a.size()));
    if (b.size() == 1) std::snprintf(r, sizeof r, "%d", b[0]);
    else std::snprintf(r, sizeof r, "%d bodies", static_cast<int>(b.size()));
    progress_write("INFO : %s %s %s %s\n", words[operation][0], l, words[operation][1], r);
  }
  const size_t n_t = T.size(), n_u = U.size();
  // One row per target and one column per tool: with 3 tools, target 1 against tool 2 is entry 1 *
  // 3 + 2 = 5. The table is filled before any boolean runs and is not refreshed afterwards.
  std::vector<int> clash(n_t * n_u, 0);
  for (size_t t = 0; t < n_t && n_u > 0; ++t) {
    int st = 0;
    const int cnt = static_cast<int>(n_u);
    uf6544(&T[t], U.data(), &cnt, &st, &clash[t * n_u]);
    if (st) {
      progress_error("ERROR : %d checking multiple body clashes\n", st);
      run_status.write_status = 1;
      // When the check of a whole row fails, its tools are tried singly. A pair that still cannot
      // be checked is entered as 1, so the boolean is attempted instead of being left out.
      for (size_t u = 0; u < n_u; ++u) {
        int one = 1, code = 0, s1 = 0;
        uf6544(&T[t], &U[u], &one, &s1, &code);
        clash[t * n_u + u] = s1 ? 1 : code;
      }
    }
  }
  auto clashes = [&](size_t t, size_t u) {
    const int c = clash[t * n_u + u];
    // Code 1 lets any of the operations run on the pair; code 3 is enough for a union alone.
    return c == 1 || (operation == 1 && c == 3);
  };
  for (size_t t = 0; t < n_t; ++t) {
    for (size_t u = 0; u < n_u; ++u) {
      // Equal tags mean that the two were already united by an earlier pair. Dead tags were
      // consumed by one.
      if (T[t] == U[u] || !alive(T[t]) || !alive(U[u]) || !clashes(t, u)) continue;
      tag_t target = T[t], tool = U[u];
      // An intersect uses up its target, so if a later tool also clashes with it a copy goes into
      // this pair. With one target and tools A and B both clashing, the copy meets A and the
      // original meets B. A subtract needs no such copy, because its tools cut the same target one
      // after another.
      if (operation == 2) {
        for (size_t later = u + 1; later < n_u; ++later)
          if (clash[t * n_u + later] == 1) {
            target = stand_in_copy(T[t]);
            break;
          }
      }
      // The tool is consumed as well. If a later target clashes with it, this pair gets a copy and
      // the original waits. Unions are left out, since their merged body carries on as the tool.
      if (operation >= 2) {
        for (size_t later = t + 1; later < n_t; ++later)
          if (clash[later * n_u + u] == 1) {
            tool = stand_in_copy(U[u]);
            break;
          }
      }
      int n = 0;
      std::vector<int> res;
      const int st = boolean_bodies_ug(operation, target, 1, &tool, &n, &res);
      if (st) return st;
      for (int r : res)
        if (!holds(*out, r)) out->push_back(r);
      // Both entries now name the merged body, so later pairs join onto it. Uniting A with B and C
      // gives A+B first, and C is then added to that body.
      if (operation == 1) {
        const tag_t kept = alive(T[t]) ? T[t] : U[u];
        T[t] = kept;
        U[u] = kept;
      }
    }
  }
  // A result of an early pair can be swallowed by a later one: uniting targets A and B through
  // tool C lists the first merged body, which may be gone after the second union.
  out->erase(std::remove_if(out->begin(), out->end(), [](tag_t b) { return !alive(b); }),
             out->end());
  // Targets that no tool touched are still alive and join the result; a subtract that misses
  // therefore returns its target whole.
  for (tag_t t : T)
    if (alive(t) && !holds(*out, t)) out->push_back(t);
  // Tools that met nothing are separate bodies of a union. For the other operations they are
  // leftovers and are deleted from the part; a deletion that fails is reported but does not fail
  // the operation.
  for (tag_t u : U) {
    if (!alive(u) || holds(*out, u)) continue;
    if (operation == 1) {
      out->push_back(u);
    } else {
      const int st = UF_OBJ_delete_object(u);
      if (st) report_uf_error("Failure to delete tool body after boolean operation", st);
    }
  }
  return 0;
}

int split_bodies_ug(int operation, tag_t tool, int n, const tag_t* targets, std::string* name,
                    std::vector<tag_t>* out) {
  return split_or_sew(false, operation, tool, n, targets, name, out);
}

int sew_bodies_ug(int operation, tag_t tool, int n, const tag_t* targets, std::string* name,
                  std::vector<tag_t>* out) {
  return split_or_sew(true, operation, tool, n, targets, name, out);
}

// Applies one feature primitive to the bodies. The output is set to the input bodies first, so it
// is valid even when the writer fails, and that lets the caller carry on without the feature.
// Blend, taper and chamfer receive all n bodies; the other writers get the first one, or 0 if
// there is none.
int csg_feature_operation_ug(int code, gco_block* block, int count, int prim_id, int n,
                             const tag_t* bodies, csol_result* summary, std::string* name,
                             nx_list_p* slot, std::vector<tag_t>* out) {
  out->assign(bodies, bodies + (n > 0 ? n : 0));
  name->clear();
  if (n > 0) {
    const int st = UF_MODL_active_part(bodies[0], 0);
    // Failing to switch the active part is reported and the feature is tried all the same.
    if (st) report_uf_error("Failure to set active part", st);
  }
  const tag_t first = n > 0 ? bodies[0] : 0;
  tag_t feature = 0;
  int st = -1;
  switch (code) {
    case 11: {
      const gco::psol* p = ugfeat::psol_at(block, prim_id);
      // Code 11 covers two kinds of fillet, told apart by the primitive: kind 23 goes to
      // wr_blend_ug and 30 to wr_variable_blend_ug. A missing primitive reads as kind 0 and is
      // refused.
      const int kind = p ? p->kind : 0;
      if (kind == 23) st = wr_blend_ug(block, count, prim_id, n, bodies, summary, &feature);
      else if (kind == 30) st = wr_variable_blend_ug(block, count, prim_id, n, bodies, summary, &feature);
      else {
        progress_error("ERROR : Fillet operation has invalid primitive type\n");
        st = -1;
      }
      break;
    }
    case 12: st = wr_taper_ug(block, count, prim_id, n, bodies, &feature); break;
    case 13: st = wr_chamfer_ug(block, count, prim_id, n, bodies, summary, &feature); break;
    case 14: st = wr_hollow_ug(block, count, prim_id, first, &feature); break;
    case 28: st = wr_face_offset_ug(block, count, prim_id, first, &feature); break;
    case 100: st = wr_hole_ug(block, count, prim_id, first, &feature); break;
    case 101: st = wr_slot_ug(block, count, prim_id, first, &feature); break;
    case 102: st = wr_groove_ug(block, count, prim_id, first, &feature); break;
    case 103: st = wr_pocket_ug(block, count, prim_id, first, &feature); break;
    case 104: st = wr_boss_ug(block, count, prim_id, first, &feature); break;
    case 105: st = wr_pad_ug(block, count, prim_id, first, &feature); break;
    case 20:
      progress_warn("WARNING : NULL operation i.e. it does NOTHING to the model \n");
      st = 0;
      break;
    case 30:
    // The bodies of a transform or an instance were already made while operand 2 was being
    // created, so they simply pass through. feature stays 0, which leaves alone the list that
    // wr_instance_feature_ug stored in the slot.
    case 107: st = 0; break;
    default: st = -1; break;
  }
  if (feature && st == 0) {
    feature_name_of(feature, name);
    // The list in the slot is what a later instance operation copies from. Trouble building it is
    // reported but does not fail the feature, which exists in the part by now.
    int s = UF_MODL_create_list(slot);
    if (s) report_uf_error("Failure to create feature list", s);
    else if ((s = UF_MODL_put_list_item(*slot, feature)) != 0)
      report_uf_error("Failure to add to feature list", s);
  }
  return st;
}

// Runs operation i, counted from 0, on operands that already exist as lists. The return is 0, one
// of the two skip codes for a feature that could not be made, or another failing status. It reads
// op->code and not the csol, so a split side swapped during operand creation takes effect here.
int process_csg_operation_ug(int i, csg_op_record* op, gco_block* block, int count,
                             csol_result* summary, std::vector<tag_t>* result) {
  result->clear();
  std::vector<tag_t> b1, b2;
  int st = 0;
  if (op->operand1 != 0 && (st = list_items(op->bodies[0], 1, &b1)) != 0) return st;
  if (op->operand2 != 0 && (st = list_items(op->bodies[1], 2, &b2)) != 0) return st;
  const int code = op->code;
  const char* name = csg_operation_name_ug(code);
  char d1[96], d2[96];
  // An operand naming an operation that is not before this one (or none at all).
  auto bad_ref = [&](int operand) { return operand < 0 && (-operand - 1 >= i); };
  // In the operation at index 2, operand -2 means index 1 and is accepted, while -3 means index 2,
  // the operation itself, and is refused. The test must come before the switch, since the body
  // list behind a refused reference is null and would pass for an empty operand.
  if (bad_ref(op->operand1) || bad_ref(op->operand2)) {
    progress_error("ERROR : in history processing for operation %d\n", i);
    progress_error("ERROR : solid processing - %s failure\n", csg_operation_name_ug(op->code));
    run_status.write_status = 1;
    return -1;
  }
  // The log numbers operations from 1: operand -1 prints as "Result of operation 1", in step with
  // the i + 1 used in the line below.
  if (op->operand1 < 0) std::snprintf(d1, sizeof d1, "Result of operation %d", -op->operand1);
  else if (op->operand1 == 0) std::snprintf(d1, sizeof d1, "Nothing");
  else if (!b1.empty()) describe_tags(b1, d1, sizeof d1);
  else if (code == 30) std::snprintf(d1, sizeof d1, "Macro gco id %d ", op->operand1);
  else if (code == 107) std::snprintf(d1, sizeof d1, "gco id %d ", op->operand1);
  else d1[0] = 0;
  if (op->operand2 < 0) std::snprintf(d2, sizeof d2, "Result of operation %d", -op->operand2);
  else if (op->operand2 == 0) std::snprintf(d2, sizeof d2, "Nothing");
  else if (code < 11 || code == 18 || code == 19) describe_tags(b2, d2, sizeof d2);
  else std::snprintf(d2, sizeof d2, "Feature gco id %d", op->operand2);
  if (write_options.feat_diags) {
    progress_debug("<FEAT> : Operation start time : \n");
    print_time_stamp();
  }
  progress_write("INFO : Operation %d : %s : Operand 1 %s : Operand 2 %s\n", i + 1, name, d1, d2);
  std::string feature_name;
  bool feature_branch = false;
  switch (code) {
    case 0:
      *result = b1;
      // A NULL operation gathers the bodies of both operands without touching them; one found in
      // both is listed once.
      for (tag_t t : b2)
        if (!holds(*result, t)) result->push_back(t);
      st = 0;
      break;
    case 1:
    case 2:
    case 3:
      st = boolean_csg_ug(code, static_cast<int>(b1.size()), b1.data(), static_cast<int>(b2.size()),
                          b2.data(), result);
      break;
    case 4:
    case 5:
    case 18:
    case 19:
      // Splits and sews take their operands the other way round from booleans: operand 1 is the
      // tool, of which the first body is used, and the targets are operand 2.
      if (b1.empty()) {
        progress_error("ERROR : solid processing - %s has no tool\n", name);
        st = -1;
        break;
      }
      st = (code <= 5 ? split_bodies_ug : sew_bodies_ug)(code, b1[0], static_cast<int>(b2.size()),
                                                         b2.data(), &feature_name, result);
      break;
    case 11: case 12: case 13: case 14: case 20: case 28:
    case 100: case 101: case 102: case 103: case 104: case 105:
      feature_branch = true;
      st = csg_feature_operation_ug(code, block, count, op->operand2, static_cast<int>(b1.size()),
                                    b1.data(), summary, &feature_name, &op->features[1], result);
      if (st) {
        progress_error("ERROR : %s Operation has failed\n", name);
        progress_error("ERROR : Continuing to process CSG without feature\n");
        run_status.write_status = 1;
        // A failed feature becomes a skip, and result still holds the bodies without it. Draft,
        // shell and thick (12, 14, 28) get the code that is tolerated only when no B-rep is
        // listed; the rest are dropped in any case.
        st = (code == 14 || code == 12 || code == 28) ? CSG_FEATURE_SKIPPED_IF_NO_BREP
                                                      : CSG_FEATURE_SKIPPED;
      }
      break;
    case 30:
    case 107:
      // Here the bodies come from operand 2, where create_operand put the transformed or instanced
      // ones.
      st = csg_feature_operation_ug(code, block, count, op->operand2, static_cast<int>(b2.size()),
                                    b2.data(), summary, &feature_name, &op->features[1], result);
      break;
    case 6:
      progress_error("ERROR : solid processing - unsupported assemble operation\n");
      st = -1;
      break;
    default:
      progress_error("ERROR : solid processing - unsupported operation %d\n", code);
      st = -1;
      break;
  }
  // Feature failures have been logged and flagged in their own branch, so they are left out here.
  if (st != 0 && !feature_branch) {
    progress_error("ERROR : solid processing - %s failure\n", name);
    run_status.write_status = 1;
  } else if (st == 0) {
    progress_write("INFO : %s Operation successful - %d bodies %s%s\n", name,
                   static_cast<int>(result->size()), feature_name.empty() ? "" : " - Feature Name ",
                   feature_name.c_str());
  }
  if (write_options.feat_diags) {
    progress_debug("<FEAT> : Operation finish time : \n");
    print_time_stamp();
  }
  return st;
}

// Raises the session tolerances for the replay and never lowers them. The old values go out
// through the pointers even when nothing changes, and belong in reset_feature_tolerances_ug
// afterwards. With 0.01 in force and 0.02 saved, the distance becomes 0.02 and 0.01 is handed out.
int set_feature_tolerances_ug(double* distance, double* angle) {
  int status = 0;
  int st = UF_MODL_ask_distance_tolerance(distance);
  if (st) status = st;
  const double saved = ug_write_state.saved_distance_tolerance;
  if (saved > *distance) {
    st = UF_MODL_set_distance_tolerance(saved);
    if (st) status = report_uf_error("Setting Distance Tolerance", st);
    if (write_options.feat_diags)
      progress_debug("<FEAT> : Unigraphics Distance Tolerance = %g reset to %g during FEATURE creation\n",
                     *distance, saved);
  }
  st = UF_MODL_ask_angle_tolerance(angle);
  if (st) status = st;
  // An angle tolerance of 0.5 or more is left as it is.
  if (*angle < 0.5) {
    st = UF_MODL_set_angle_tolerance(0.5);
    if (st) {
      status = report_uf_error("Setting Angle Tolerance", st);
      run_status.write_status = 1;
    }
    if (write_options.feat_diags)
      progress_debug("<FEAT> : Unigraphics Angle Tolerance = %g reset to %g during EXTRUDE creation\n",
                     *angle, 0.5);
  }
  return status;
}

// Expects the values handed out by set_feature_tolerances_ug. The angle is restored even if the
// distance could not be; when both fail, the later status is returned.
int reset_feature_tolerances_ug(double distance, double angle) {
  int status = 0;
  int st = UF_MODL_set_distance_tolerance(distance);
  if (st) status = report_uf_error("Resetting Distance Tolerance", st);
  st = UF_MODL_set_angle_tolerance(angle);
  if (st) {
    status = report_uf_error("Setting Angle Tolerance", st);
    run_status.write_status = 1;
  }
  return status;
}

// Finds the first operation among the leading n_ops that names the sought id as an operand. In {1,
// 5, 6, 100, -1, 9}, looking for 9 with n_ops 2 hits entry 5, giving op_index 1 and position 1.
// These index the operation records and their features slots directly. On failure both outputs
// keep their values.
int find_instanced_feature(gco_block* block, int csol_id, int sought, int n_ops, int* op_index,
                           int* position) {
  const gco::csol* c = nullptr;
  if (block && block->slots && csol_id > 0 && csol_id < block->count &&
      block->slots[csol_id].header && block->slots[csol_id].header->type == GCO_CSOL)
    c = static_cast<const gco::csol*>(block->slots[csol_id].record);
  if (c && c->opers) {
    // The caller's limit and the real length are both respected, so n_ops may exceed the history.
    const int n = std::min(n_ops, static_cast<int>(c->n_opers));
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < 2; ++k)
        if (c->opers[3 * j + 1 + k] == sought) {
          *op_index = j;
          *position = k;
          return 0;
        }
    }
  }
  progress_error("ERROR : The instanced feature (%d) cannot be located \n", sought);
  return -1;
}

int wr_circular_iset_ug(gco_block* block, int, int pinst_id, nx_list_p features, tag_t* feature) {
  *feature = 0;
  gco::psol* p = ugfeat::psol_at(block, pinst_id);
  // Kind 28 is what makes the cast to pinst valid, so it is tested first. The array also needs the
  // instanced feature for its location and directions.
  auto* in = p && p->kind == 28 ? static_cast<gco::pinst*>(p->prim) : nullptr;
  if (!in || !in->feature) return -1;
  const double* o = in->feature->location;
  const double* d = in->feature->direction;
  const double far[3] = {o[0] + 10 * d[0], o[1] + 10 * d[1], o[2] + 10 * d[2]};
  tag_t axis = 0;
  // NX defines the axis by two points, so the second lies 10 direction lengths away: location (0,
  // 0, 5) with direction (0, 0, 1) gives (0, 0, 15).
  int st = UF_MODL_create_fixed_daxis(o, far, &axis);
  if (st) return report_uf_error("Failure to create fixed datum axis", st);
  // The axis, or (as the stand-in gives it) already its feature.
  tag_t axis_feature = 0;
  int type = 0, subtype = 0;
  if (UF_OBJ_ask_type_and_subtype(axis, &type, &subtype) == 0 && type == UF_feature_type) {
    axis_feature = axis;
  } else {
    st = UF_MODL_ask_object_feat(axis, &axis_feature);
    if (st || !axis_feature)
      return report_uf_error("Failure to ask fixed datum axis feature", st ? st : -1);
  }
  char* axis_name = nullptr;
  st = UF_MODL_ask_feat_name(axis_feature, &axis_name);
  if (st) report_uf_error("Failure to ask fixed datum axis feature name", st);
  if (axis_name) progress_debug("<FEAT> : Fixed datum axis %s created for circular array\n", axis_name);
  UF_free(axis_name);
  if (write_options.feat_diags) {
    double ao[3] = {0, 0, 0}, ad[3] = {0, 0, 0};
    st = UF_MODL_ask_datum_axis_parms(axis_feature, ao, ad);
    if (st) report_uf_error("Failure to ask fixed datum axis parms", st);
    progress_debug("<FEAT> : Fixed datum axis origin : %f %f %f \n", ao[0], ao[1], ao[2]);
    progress_debug("<FEAT> : Fixed datum axis direction : %f %f %f \n", ad[0], ad[1], ad[2]);
  }
  // The axis feature joins the caller's list before the array is made, so the array call receives
  // it together with the features. The list passed in is changed by this.
  st = UF_MODL_put_list_item(features, axis_feature);
  if (st) return report_uf_error("Failure to add datum axis to feature list", st);
  const std::string number = feature_expression_string(in->number_exp, in->number);
  const std::string angle = feature_expression_string(in->angle_exp, in->angle);
  st = UF_MODL_create_circular_iset(0, o, d, number.c_str(), angle.c_str(), features, feature);
  if (st) return report_uf_error("Failure to create instance feature", st);
  return 0;
}

int wr_linear_iset_ug(gco_block* block, int, int pinst_id, nx_list_p features, tag_t* feature) {
  *feature = 0;
  gco::psol* p = ugfeat::psol_at(block, pinst_id);
  auto* in = p && p->kind == 28 ? static_cast<gco::pinst*>(p->prim) : nullptr;
  if (!in || !in->feature) return -1;
  double m[9];
  // X follows the feature's direction and Y is taken from its reference direction, which gives the
  // two axes of the array.
  int st = UF_MTX3_initialize(in->feature->direction, in->feature->ref_direction, m);
  if (st) return report_uf_error("Failure to initialise matrix", st);
  // The matrix holds the axes by rows; the frame takes them by columns.
  const double frame[9] = {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  tag_t csys = 0;
  st = create_csys_ug(in->feature->location, frame, &csys);
  if (st) return st;
  tag_t wcs = 0;
  // A linear array is laid out along the axes of the work coordinate system. The WCS is therefore
  // moved onto the feature's frame for the one call, and the old one is remembered.
  st = UF_CSYS_ask_wcs(&wcs);
  if (st) return report_uf_error("Failure to ask WCS", st);
  st = UF_CSYS_set_wcs(csys);
  if (st) return report_uf_error("Failure to set WCS", st);
  const std::string nx = feature_expression_string(in->number_x_exp, in->number_x);
  const std::string dx = feature_expression_string(in->offset_x_exp, in->offset_x);
  const std::string ny = feature_expression_string(in->number_y_exp, in->number_y);
  const std::string dy = feature_expression_string(in->offset_y_exp, in->offset_y);
  // The status is kept apart from st so that the WCS is put back even when the array fails, and
  // the array's own outcome is still what gets returned.
  const int made = UF_MODL_create_linear_iset(0, nx.c_str(), dx.c_str(), ny.c_str(), dy.c_str(),
                                              features, feature);
  if (made) report_uf_error("Failure to create instance feature", made);
  st = UF_CSYS_set_wcs(wcs);
  if (st) report_uf_error("Failure to reset WCS", st);
  if (!write_options.feat_diags) {
    // The temporary system can go once it is no longer the WCS, hence after the reset. With
    // feature diagnostics on it stays in the part.
    st = UF_OBJ_delete_object(csys);
    if (st) report_uf_error("deleting temporary coordinate system", st);
  }
  return made;
}

// Arrays the features an earlier operation recorded, as described by the instance primitive in
// operand 2. Type 1 makes a linear array and type 2 a circular one. The body handed back becomes
// operand 2's body, and so the result of the instance operation.
int wr_instance_feature_ug(gco_block* block, int count, csg_op_record* op, nx_list_p features,
                           std::string* name, tag_t* body) {
  *body = 0;
  name->clear();
  gco::psol* p = ugfeat::psol_at(block, op->operand2);
  auto* in = p && p->kind == 28 ? static_cast<gco::pinst*>(p->prim) : nullptr;
  if (!in) {
    progress_error("ERROR : gco id %d is no instance primitive\n", op->operand2);
    return -1;
  }
  // The earlier operation may have recorded no feature, for instance because it was skipped; there
  // is nothing to array then.
  if (!features) {
    progress_error("ERROR : The instanced feature has no features\n");
    return -1;
  }
  tag_t set = 0;
  int st = 0;
  if (in->inst_type == 2) st = wr_circular_iset_ug(block, count, op->operand2, features, &set);
  else if (in->inst_type == 1) st = wr_linear_iset_ug(block, count, op->operand2, features, &set);
  else {
    progress_error("ERROR : Unknown INSTANCE type %d found", in->inst_type);
    return -1;
  }
  if (st) return st;
  char* s = nullptr;
  st = UF_MODL_ask_feat_name(set, &s);
  if (st) report_uf_error("asking feature name", st);
  else if (s) *name = s;
  UF_free(s);
  // The new array is stored under operand 2, so a later instance can in turn refer to this
  // primitive. The list is freed with the other operation records at the end of the replay.
  st = UF_MODL_create_list(&op->features[1]);
  if (st) return report_uf_error("Failure to create feature list", st);
  st = UF_MODL_put_list_item(op->features[1], set);
  if (st) return report_uf_error("Failure to add to feature list", st);
  st = UF_MODL_ask_feat_body(set, body);
  if (st) return report_uf_error("Failure to add to feature list", st);
  return 0;
}
