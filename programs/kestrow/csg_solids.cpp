/*
 * Turns the operation history of a CSG solid into Parasolid bodies. wr_csg_solid_ps walks the
 * history in order, has build_operand make a kernel entity for each operand, and passes the tags
 * to do_csg_operation_ps, which stores the resulting bodies under the operation's index in
 * csg_results. Later operations reach those results through negative operand numbers, so the order
 * of the history must be kept. Ditto operands are prepared by process_csg_macros_ps, which leaves
 * a kernel tag in the slot's second_id; it has to run first, because build_operand only reads that
 * tag.
 */
#include "programs/kestrow/csg_solids.h"

#include <string>

#include "brep/shapes/csg_tidy.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/csol.h"
#include "gco/records/plane.h"
#include "parasolid/bridge/csg_heal_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sheet_ps.h"
#include "parasolid/bridge/surface_ps.h"
#include "parasolid/builder/primitive_bodies.h"
#include "platform/parasolid/ki.h"
#include "programs/kestrow/body_set_booleans.h"
#include "programs/kestrow/entity_bodies.h"

namespace {

// A sheet operand that could not be built: apart from every -k, which names a result.
constexpr int kFailedOperand = -2147483647 - 1;

// Gives -1 for a missing slot or header, so callers can compare the type without testing pointers
// first.
int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s != nullptr && s->header != nullptr ? s->header->type : -1;
}

// Takes the tag by value, so a caller's variable still holds the old number afterwards and can be
// used in messages.
void delete_entity(int tag) {
  if (tag == 0) return;
  int ifail = 0;
  DELENT(&tag, &ifail);
}

// The items of a tag list. 0, or the kernel's code.
int list_items(int list, std::vector<int>* out) {
  out->clear();
  int n = 0, ifail = 0;
  COLIST(&list, &n, &ifail);
  if (ifail == 0 && n > 0) {
    out->resize(n);
    const int first = 1;
    GTTGLI(&list, &first, &n, out->data(), &ifail);
  }
  return ifail;
}

std::string body_count_text(size_t n) {
  return n == 1 ? std::string("1 body") : util_format("%d bodies", (int)n);
}

// The bodies of one operand and its two message texts. 0, or -1 after a message.
int gather_operand(int k, int which, int value, csg_results* results, std::vector<int>* bodies,
                   std::string* what, std::string* how_many) {
  bodies->clear();
  // Has to come before the test for negative values: this is the smallest int, and negating it
  // there would overflow.
  if (value == kFailedOperand) {
    progress_error(which == 1 ? "Error in processing of operand 1 for operation %d\n"
                              : "Error in processing of operand 2 for operation %d\n",
                   k + 1);
    return -1;
  }
  // A negative value names an earlier operation, counted from 1: -1 is index 0. Only finished,
  // earlier ones are accepted, so in operation 3 (k = 2) the value -2 gives index 1 and passes,
  // while -3 gives index 2, the operation itself, and fails.
  if (value < 0) {
    const int j = -value - 1;
    if (j >= k || j >= (int)results->done.size() || !results->done[j]) {
      progress_error("Error in history processing for operation %d\n", k + 1);
      return -1;
    }
    *bodies = results->bodies[j];
    *what = util_format("result of oper %d", -value);
    *how_many = body_count_text(bodies->size());
    return 0;
  }
  // Zero means no operand. It succeeds with an empty body set, and the operation decides whether
  // it can do without.
  if (value == 0) {
    *what = "";
    *how_many = body_count_text(0);
    return 0;
  }
  int types[3] = {0, 0, 0}, ntypes = 0, ifail = 0;
  const int max_types = 3;
  ENENTY(&value, &max_types, types, &ntypes, &ifail);
  if (ifail != 0) {
    progress_error(which == 1 ? "Error %d in processing of operand 1 for operation %d\n"
                              : "Error %d in processing of operand 2 for operation %d\n",
                   ifail, k + 1);
    return -1;
  }
  // The second type returned by ENENTY decides how the tag is read. With fewer than two, cls is 0,
  // which matches no branch and ends in the error at the bottom.
  const int cls = ntypes >= 2 ? types[1] : 0;
  if (cls == 5008) {
    const int body = 5006;
    int list = 0, n = 0;
    IDCOEN(&value, &body, &list, &n, &ifail);
    if (ifail == 0) ifail = list_items(list, bodies);
    if (ifail != 0) {
      progress_error("Error in ditto processing for operation %d\n", k + 1);
      return -1;
    }
    // The bodies have been read out, so the assembly and the temporary list can go. From here on
    // value serves only as a number in the text.
    delete_entity(value);
    delete_entity(list);
    *what = util_format("result of macro assembly %d", value);
  } else if (cls == 6002) {
    // A tag list, the form in which unite_macro_assembly_ps returns its bodies.
    if (list_items(value, bodies) != 0) {
      progress_error("Error in macro processing for operation %d\n", k + 1);
      return -1;
    }
    *what = util_format("result of macro assembly %d", value);
  } else if (cls == 5006) {
    // A plain body is an operand set of one.
    bodies->push_back(value);
    *what = util_format("solid tag %d", value);
  } else if (cls == 2003 && which == 1) {
    // A surface is accepted only as operand 1, the place where a split expects its cutter. The
    // early return keeps the word "surface" from being replaced by a body count.
    bodies->push_back(value);
    *what = util_format("surface tag %d", value);
    *how_many = "surface";
    return 0;
  } else {
    progress_error(which == 1 ? "Error in processing of operand 1 for operation %d\n"
                              : "Error in processing of operand 2 for operation %d\n",
                   k + 1);
    return -1;
  }
  *how_many = body_count_text(bodies->size());
  return 0;
}

void print_success(const char* name, size_t n) {
  if (n == 1)
    progress_info("%s operation successful\n", name);
  else
    progress_info("%s operation successful - %d bodies\n", name, (int)n);
}

// Builds operand value of operation code `code`. [out] *tag (-1 failed, value for operands of
// 0 or less). [in/out] *split_id the GCO id of a sheet operand. 0; -1 when the CSG solid
// fails at once.
int build_operand(gco_block* block, int code, int value, int* tag, int* split_id) {
  *tag = value;
  // Zero and references to earlier results need no building and go to gather_operand unchanged.
  if (value <= 0) return 0;
  gco_slot* slot = gco_slot_at(block, value);
  const int type = slot_type(block, value);
  // Copied out before anything is built, so the messages after the build need not go through slot
  // again.
  const int orig = slot != nullptr ? slot->id : -1;
  if (type == GCO_PSURFACE) {
    int body = -1;
    if (create_sheet_ps(block->slots, value, &body) != 0 || body < 1) {
      progress_error("Error in surface primitive creation\n");
      progress_error("gco id %d %d - primitive write failure\n", value, orig);
      // A failed sheet does not end the solid here. The marker with a return of 0 lets
      // do_csg_operation_ps fail this one operation, so wr_csg_solid_ps can still hand back
      // earlier results. A failed plane, macro or primitive returns -1 and leaves no bodies at
      // all.
      run_status.write_status = 1;
      *tag = kFailedOperand;
      return 0;
    }
    progress_info("gco id %d origid %d PS tag  %d     split surface\n", value, orig, body);
    *tag = body;
    *split_id = value;
    return 0;
  }
  if (type == GCO_OSOLID) {
    const char* label = code == 6 ? "assemble face" : (code == 4 || code == 5) ? "split face"
                                                                              : "face operand";
    const gco::bsolid* s = static_cast<const gco::bsolid*>(slot->record);
    const int faces = s != nullptr ? bsolid_face_count(s) : 0;
    // The operand has to be a solid of exactly one face, since only faceid[0] is turned into a
    // sheet. A missing record counts as 0 faces and fails the same way.
    if (faces != 1) {
      progress_error("Error in creation of multiple %s\n", label);
      progress_error("gco id %d %d - primitive write failure\n", value, orig);
      run_status.write_status = 1;
      *tag = kFailedOperand;
      return 0;
    }
    int body = 0;
    if (create_face_sheet_ps(block, s->faceid[0], &body) != 0 || body < 1) {
      progress_error("Error in creation of %s\n", label);
      progress_error("gco id %d %d - primitive write failure\n", value, orig);
      run_status.write_status = 1;
      *tag = kFailedOperand;
      return 0;
    }
    progress_info("gco id %d origid %d PS tag  %d     %s\n", value, orig, body, label);
    *tag = body;
    *split_id = value;
    return 0;
  }
  if (type == GCO_PLANE) {
    // *split_id is left alone for a plane. Its initial -1 is what later selects the plane split
    // over the surface split.
    int plane = 0;
    if (create_plane_ps(static_cast<const gco::plane*>(slot->record), &plane) != 0 || plane < 1) {
      progress_error("Error in primitive creation\n");
      progress_error("gco id %d orig id %d - split plane write failure\n", value, orig);
      run_status.write_status = 1;
      return -1;
    }
    progress_info("gco id %d origid %d PS tag  %d     split plane\n", value, orig, plane);
    *tag = plane;
    return 0;
  }
  if (type == GCO_DITTO) {
    *tag = slot->second_id;
    // process_csg_macros_ps sets second_id to -1 before it starts on a macro, so one that was not
    // completed is caught here.
    if (*tag < 1) {
      progress_error("Error in macro primitive creation\n");
      progress_error("gco id %d orig id %d - macro write failure\n", value, orig);
      run_status.write_status = 1;
      return -1;
    }
    return 0;
  }
  int body = 0;
  if (build_primitive_body_ps(block, value, &body) != 0 || body < 1) {
    progress_error("Error in primitive creation\n");
    progress_error("gco id %d %d - primitive write failure\n", value, orig);
    run_status.write_status = 1;
    return -1;
  }
  progress_info("gco id %d origid %d PS tag  %d     primitive solid\n", value, orig, body);
  *tag = body;
  return 0;
}

// The same codes that have a case in do_csg_operation_ps. A code added there needs adding here
// too, or its operands arrive as GCO ids instead of kernel tags.
bool has_operands(int code) {
  return (code >= 0 && code <= 6) || (code >= 11 && code <= 14) || code == 28;
}

}  // namespace

int do_csg_operation_ps(int k, const int op[3], gco_block* block, int split_surface_id,
                        csg_results* results) {
  // Growth comes before the reference to bodies[k] is taken, because a resize could move the
  // vectors and leave the reference dangling.
  if ((int)results->bodies.size() <= k) {
    results->bodies.resize(k + 1);
    results->done.resize(k + 1, 0);
  }
  std::vector<int>& result = results->bodies[k];
  result.clear();
  std::vector<int> b1, b2;
  std::string what1, count1, what2, count2;
  // Operand 2 is not looked at once operand 1 has failed. The operation is marked done with an
  // empty result.
  if (gather_operand(k, 1, op[1], results, &b1, &what1, &count1) != 0 ||
      gather_operand(k, 2, op[2], results, &b2, &what2, &count2) != 0) {
    results->done[k] = 1;
    return -1;
  }
  print_time_stamp();
  const int code = op[0];
  const int n = k + 1;
  int status = 0;
  const char* name = nullptr;
  const char* failure = nullptr;
  bool is_split = false;
  bool null_op = false;
  switch (code) {
    case 1:
      progress_info("Oper %d : UNION %s with %s\n", n, what1.c_str(), what2.c_str());
      // The extra line appears only when there are more than two bodies in total, as otherwise it
      // would add nothing to the line above.
      if (b1.size() + b2.size() > 2)
        progress_info("    union %s with %s\n", count1.c_str(), count2.c_str());
      status = union_body_sets_ps((int)b1.size(), b1.data(), (int)b2.size(), b2.data(), &result);
      name = "Union";
      failure = "Error - solid processing - union failure\n";
      break;
    case 2:
      progress_info("Oper %d : INTERSECT %s with %s\n", n, what1.c_str(), what2.c_str());
      if (b1.size() + b2.size() > 2)
        progress_info("    intersect %s with %s\n", count1.c_str(), count2.c_str());
      status =
          intersect_body_sets_ps((int)b1.size(), b1.data(), (int)b2.size(), b2.data(), &result);
      name = "Intersect";
      failure = "Error - solid processing - intersect failure\n";
      break;
    case 3:
      progress_info("Oper %d : SUBTRACT %s from %s\n", n, what2.c_str(), what1.c_str());
      if (b1.size() + b2.size() > 2)
        progress_info("    subtract %s from %s\n", count2.c_str(), count1.c_str());
      status =
          subtract_body_sets_ps((int)b1.size(), b1.data(), (int)b2.size(), b2.data(), &result);
      name = "Subtract";
      failure = "Error - solid processing - subtract failure\n";
      break;
    case 4:
    case 5:
      // Operand 1 is the cutter and operand 2 holds the bodies to be cut, the reverse of a
      // subtraction, where operand 1 is cut.
      progress_info("Oper %d : SPLIT %s using %s\n", n, what2.c_str(), what1.c_str());
      if (b2.size() > 1) progress_info("  split %s\n", count2.c_str());
      is_split = true;
      name = "Split";
      failure = "Error - solid processing - split failure\n";
      // b1[0] is read in both branches below, so an empty cutter must be turned away first.
      if (b1.empty()) {
        status = -1;
      } else if (split_surface_id < 0) {
        status = split_bodies_by_plane_ps(code, b1[0], (int)b2.size(), b2.data(), &result);
      } else {
        status = split_bodies_by_surface_ps(code, b1[0], block, split_surface_id, (int)b2.size(),
                                            b2.data(), &result);
      }
      break;
    case 6:
      progress_error("Error - solid processing - unsupported assemble operation\n");
      run_status.write_status = 1;
      results->done[k] = 1;
      return -1;
    case 11: name = "FILLET"; null_op = true; break;
    case 12: name = "DRAFT"; null_op = true; break;
    case 13: name = "CHAMFER"; null_op = true; break;
    case 14: name = "SHELL"; null_op = true; break;
    case 28: name = "THICK"; null_op = true; break;
    case 0:
      // A history that opens with one body and no second operand is just that body, so it passes
      // through without a message. Any other use of code 0 is handled as a fillet without effect.
      if (k == 0 && b1.size() == 1 && b2.empty() && op[1] >= 0) {
        result = b1;
        results->done[k] = 1;
        return 0;
      }
      name = "FILLET";
      null_op = true;
      break;
    default:
      progress_error("Error - solid processing - unsupported operation %d\n", code);
      run_status.write_status = 1;
      results->done[k] = 1;
      return -1;
  }
  results->done[k] = 1;
  // Hands on the bodies of operand 1 and ignores operand 2. The return is 0, so the history goes
  // on, but write_status still records that the model is not complete.
  if (null_op) {
    if (code != 0) progress_info("Oper %d : %s %s \n", n, name, what1.c_str());
    progress_warn("***WARNING*** %s is a NULL operation i.e. it does NOTHING to the model \n",
                  name);
    run_status.write_status = 1;
    result = b1;
    print_success(name, result.size());
    print_time_stamp();
    return 0;
  }
  if (status != 0) {
    // On failure the result holds the operands themselves, so that the caller can still output
    // them. A failed union of 10 with 20 and 30 leaves 10, 20, 30; a failed split leaves the
    // bodies to be cut, followed by the cutter.
    result.clear();
    if (is_split) {
      result = b2;
      if (!b1.empty()) result.push_back(b1[0]);
    } else {
      result = b1;
      result.insert(result.end(), b2.begin(), b2.end());
    }
    progress_error("%s", failure);
    run_status.write_status = 1;
    print_time_stamp();
    return -1;
  }
  print_success(name, result.size());
  print_time_stamp();
  return 0;
}

// Frees the tag vectors only; the kernel bodies are not touched. Swapping with an empty vector
// gives the memory back, which clear() need not do. A last of -1 matches no index, so everything
// goes.
void free_csg_results(csg_results* results, int last) {
  for (int k = 0; k < (int)results->bodies.size(); ++k)
    if (k != last) std::vector<int>().swap(results->bodies[k]);
}

// A return of -1 can come with bodies filled in: after a failed operation they hold what was
// reached so far. Callers should look at both.
int wr_csg_solid_ps(gco_block* block, int gco_id, std::vector<int>* bodies) {
  bodies->clear();
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (slot == nullptr || slot->record == nullptr || slot_type(block, gco_id) != GCO_CSOL)
    return -1;
  if (ps_bridge_options.csgfix_code != 0) {
    progress_info("Begin CSG solid healing\n");
    print_time_stamp();
    tidy_csg_primitive_directions(gco_id, block, 0);
    // Fetched again because the tidying works on the block and the old pointer may no longer hold.
    slot = gco_slot_at(block, gco_id);
  }
  progress_info("Begin CSG solid processing  ");
  print_time_stamp();
  const gco::csol* c = static_cast<const gco::csol*>(slot->record);
  const int nops = c->n_opers;
  if (nops <= 0 || c->opers == nullptr) return -1;
  dump_gco_csol(block, gco_id);
  // Tools grown a little so that the booleans meet no coincident faces.
  if (ps_bridge_options.csg_prep != 0) heal_csg_solid(block, gco_id, ps_bridge_options.csg_prep_tol);
  // The history is read from a copy: building operands may grow the block.
  const std::vector<int> history(c->opers, c->opers + 3 * nops);

  csg_results results;
  results.bodies.resize(nops);
  results.done.assign(nops, 0);
  int used = nops;
  int code = 0;
  for (int k = 0; k < nops; ++k) {
    // The history is a flat run of triples, each an operation code and two operands: operation 2
    // (k = 1) is read from entries 3, 4 and 5.
    int op[3] = {history[3 * k], history[3 * k + 1], history[3 * k + 2]};
    // Reset for each operation, so the sheet of an earlier split cannot turn a later plane split
    // into a surface split.
    int split_id = -1;
    if (has_operands(op[0])) {
      for (int o = 1; o <= 2; ++o) {
        int tag = op[o];
        if (build_operand(block, op[0], op[o], &tag, &split_id) != 0) {
          free_csg_results(&results, -1);
          return -1;
        }
        op[o] = tag;
      }
    }
    if (do_csg_operation_ps(k, op, block, split_id, &results) != 0) {
      // Chooses what a broken history leaves. If the third operation fails (k = 2), used is 3 with
      // filefail set, giving that operation's leftover operands, and 2 without it, giving the
      // second operation's result. A failure in the first without filefail gives 0 and no bodies.
      used = ps_bridge_options.filefail != 0 ? k + 1 : k;
      progress_info("filefail set at %d num_ops is %d\n", ps_bridge_options.filefail, used);
      code = -1;
      break;
    }
  }
  // Only the bodies of the last operation used are returned. An earlier result that no later
  // operation took up is not included.
  if (used > 0) *bodies = results.bodies[used - 1];
  free_csg_results(&results, used - 1);
  return code;
}

// Joins the assembly's bodies pairwise where they merge into one, and returns the remaining ones
// as a new tag list. The assembly is deleted on the way, once its bodies have been read.
int unite_macro_assembly_ps(int assembly, int* list) {
  *list = 0;
  const int body_class = 5006;
  int body_list = 0, n = 0, ifail = 0;
  IDCOEN(&assembly, &body_class, &body_list, &n, &ifail);
  std::vector<int> bodies;
  if (ifail == 0) ifail = list_items(body_list, &bodies);
  if (ifail != 0) return -1;
  delete_entity(body_list);
  delete_entity(assembly);
  std::vector<char> absorbed(bodies.size(), 0);
  for (size_t t = 0; t < bodies.size(); ++t) {
    if (absorbed[t]) continue;
    bool joined = true;
    // A body that has grown may now reach one it missed before: if the first meets only the third,
    // and the third meets the second, pass 1 takes the third and pass 2 the second. Each further
    // pass needs a join in the one before, so bodies.size() passes are enough.
    for (size_t pass = 0; joined && pass < bodies.size(); ++pass) {
      joined = false;
      for (size_t o = t + 1; o < bodies.size(); ++o) {
        if (absorbed[o]) continue;
        int mfail = 0;
        // Set before the tool list is made, so that a roll back removes the list along with the
        // failed or unwanted union.
        ROLSMK(&mfail);
        const bool mark = mfail == 0;
        int tools = 0;
        if (create_tag_list_ps(&bodies[o], 1, &tools) != 0) continue;
        int result = 0, count = 0;
        ifail = 0;
        UNIBYS(&bodies[t], &tools, &result, &count, &ifail);
        if (ifail != 0) {
          if (mark) ROLBLM(&mfail);
          continue;
        }
        std::vector<int> out;
        list_items(result, &out);
        // Merged: position t takes the new tag and o is skipped from now on, as its body is now
        // part of t.
        if (count == 1 && out.size() == 1) {
          bodies[t] = out[0];
          absorbed[o] = 1;
          joined = true;
          delete_entity(result);
        } else if (count == 2 && !(out.size() == 2 && out[0] == bodies[t] && out[1] == bodies[o])) {
          // Two bodies apart come back new: keep the originals.
          if (mark) ROLBLM(&mfail);
        } else {
          delete_entity(result);
        }
      }
    }
  }
  std::vector<int> left;
  for (size_t k = 0; k < bodies.size(); ++k)
    if (!absorbed[k]) left.push_back(bodies[k]);
  // Built from the bodies not absorbed, in their original order; a joined body stands at the place
  // of its first member.
  if (create_tag_list_ps(left.data(), (int)left.size(), list) != 0) {
    progress_error("Error %d in ditto assembly expansion\n", ps_error_word);
    return -1;
  }
  progress_info("Ditto assembly %d creates list tag %d\n", assembly, *list);
  return 0;
}

int process_csg_macros_ps(gco_block* block, int gco_id, double scale, const double matrix[9],
                          ps_detail_cache* cache, ps_ditto_table* dittos) {
  // A slot that is not a CSG solid has no macros to prepare, so this is a success and not an
  // error.
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (slot == nullptr || slot->record == nullptr || slot_type(block, gco_id) != GCO_CSOL)
    return 0;
  const gco::csol* c = static_cast<const gco::csol*>(slot->record);
  const std::vector<int> history(c->opers, c->opers + 3 * (c->n_opers > 0 ? c->n_opers : 0));
  for (size_t k = 0; k < history.size(); ++k) {
    // Entries 0, 3, 6 and so on are operation codes, not ids. Of the operands, zero and negative
    // references are passed over below.
    if (k % 3 == 0) continue;
    const int id = history[k];
    if (id <= 0 || slot_type(block, id) != GCO_DITTO) continue;
    // Set before any work, so that a macro that fails on the way leaves a tag which build_operand
    // rejects.
    block->slots[id].second_id = -1;
    const size_t before = dittos->list_tag.size();
    int list = 0, transform = 0;
    double size = 0.0;
    if (wr_detail_ps(block, id, scale, matrix, &list, &transform, cache, &size, dittos) != 0) {
      progress_error("Error in csg solid macro processing\n");
      return -1;
    }
    const int entry = add_ps_ditto(dittos, list, id, transform, 0);
    const int type = 5051;
    int assembly = 0, ifail = 0;
    CREASS(&type, &assembly, &ifail);
    // This failure and that of the copy below are only logged. second_id stays at -1, and the
    // error takes effect when wr_csg_solid_ps builds the operand.
    if (ifail != 0) {
      progress_error("  Error creating assembly for csg macro processing\n");
    } else {
      // The copy starts with the macro's own transform on the stack and fills the new assembly,
      // which is then united into as few bodies as possible.
      std::vector<int> stack{transform};
      if (copy_ditto_list_ps(*dittos, entry, 1, &stack, assembly) != 0) {
        progress_error("Error in macro processing - tag not identified\n");
      } else {
        int united = 0;
        block->slots[id].second_id =
            unite_macro_assembly_ps(assembly, &united) == 0 ? united : assembly;
      }
    }
    // The rows added for this operand are the macro's own.
    for (size_t r = before; r < dittos->transform.size(); ++r) delete_entity(dittos->transform[r]);
    // The transforms go only after the copy has used them. All four columns are cut back to the
    // same length so that they stay in step: a table of 4 rows that grew to 7 loses rows 4 to 6,
    // and the caller's own rows stay as they were.
    dittos->list_tag.resize(before);
    dittos->gco_id.resize(before);
    dittos->transform.resize(before);
    dittos->done.resize(before);
  }
  return 0;
}
