/*
 * Runs Parasolid unions, subtractions, intersections and splits on body tags, and tries again with
 * slightly moved geometry when the kernel reports a failure. The routines put their tools in a tag
 * list, set a roll-back mark, run the boolean and, on failure, work through a table of shifts in
 * shifted_attempts. That order matters: the list is older than the mark, so it is still there
 * after a roll back. The plane split follows the same order with a list of targets, but moves the
 * plane and retries once. Result lists become plain tags through result_bodies and are then freed.
 */
#include "programs/kestrow/booleans.h"

#include <cmath>

#include "framework/run_log.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "programs/kestrow/split_bodies.h"

// Read at the start of each union and subtraction, whose first two shifts use half of it and the
// later ones all of it. Intersection and both splits have fixed distances of their own, so a
// change here does not reach them.
double ps_csg_shift = 1e-6;

namespace {

enum boolean_kind { kUnion, kSubtract, kIntersect };

// One row of a retry table. Rows are tried from the top, and each distance counts from the
// original place of the tools.
struct shift {
  double dir[3];
  double distance;
};

// target is the tag of one body, tools the tag of a list. The outputs are zeroed first, so nothing
// from an earlier attempt carries over into this one.
int run_boolean(boolean_kind kind, int target, int tools, int* result, int* count) {
  int ifail = 0;
  *result = 0;
  *count = 0;
  if (kind == kUnion) UNIBYS(&target, &tools, result, count, &ifail);
  else if (kind == kSubtract) SUBBYS(&target, &tools, result, count, &ifail);
  else INTBYS(&target, &tools, result, count, &ifail);
  return ifail;
}

// Gives 1 when the mark is set, the reverse of the kernel's code. A missing mark is no error yet:
// the boolean still runs, and the callers give up only if it then fails.
int set_mark() {
  int ifail = 0;
  ROLSMK(&ifail);
  return ifail == 0 ? 1 : 0;
}

int roll_back() {
  int ifail = 0;
  ROLBLM(&ifail);
  return ifail;
}

// Tag 0 stands for an entity that was never created. The kernel's code is dropped here; steps that
// log a failed clean-up call DELENT themselves.
void delete_entity(int tag) {
  if (tag == 0) return;
  int ifail = 0;
  DELENT(&tag, &ifail);
}

// Moves the entities of list by distance along dir. 0, or the kernel's code.
int translate_list(int list, const double dir[3], double distance) {
  int transform = 0, ifail = 0;
  CRETRA(dir, &distance, &transform, &ifail);
  if (ifail == 0) APPTRA(&list, &transform, &ifail);
  // The transform is done with once applied. delete_entity has its own ifail, so the code returned
  // is still that of the failing step.
  if (transform != 0) delete_entity(transform);
  return ifail;
}

// The bodies of a result list. 0, or -1 after the message of the failing step.
int result_bodies(int list, const char* id_message, const char* tags_message,
                  std::vector<int>* out) {
  out->clear();
  const int body = 5006;
  int bodies = 0, count = 0, ifail = 0;
  // Collects the bodies into a second list, which is freed here on success and on failure. The
  // input list stays with the caller.
  IDCOEN(&list, &body, &bodies, &count, &ifail);
  if (ifail != 0) return report_error_fail(id_message);
  if (count > 0) {
    out->resize(count);
    // Kernel list positions start at 1: for three bodies, items 1 to 3 go to out[0] to out[2].
    const int first = 1;
    GTTGLI(&bodies, &first, &count, out->data(), &ifail);
    if (ifail != 0) {
      out->clear();
      delete_entity(bodies);
      return report_error_fail(tags_message);
    }
  }
  delete_entity(bodies);
  return 0;
}

void print_result(const char* what, const std::vector<int>& bodies) {
  if (bodies.size() == 1)
    progress_info("%s result 1 body :  ", what);
  else
    progress_info("%s result %d bodies :  ", what, (int)bodies.size());
  for (int b : bodies) progress_info(" %d", b);
  progress_info(" \n");
}

// Hands back the bodies of a successful result list and frees the list. 0, or -1 after
// the message of the failing step.
int hand_back(int result, const char* id_message, const char* tags_message,
              const char* cleanup_message, const char* what, std::vector<int>* out) {
  if (result_bodies(result, id_message, tags_message, out) != 0) return -1;
  // The list may go only now that its tags are copied out; the bodies themselves live on. A failed
  // deletion is logged but does not fail the boolean.
  int dfail = 0;
  DELENT(&result, &dfail);
  if (dfail != 0) progress_error("%s", cleanup_message);
  print_result(what, *out);
  return 0;
}

// The shifted attempts of one boolean. [in/out] *ifail the code of the last try;
// *result, *count its outputs. [out] *tried the number of shifted attempts run. 0, or -1
// when a roll back or a translation failed (reported).
int shifted_attempts(boolean_kind kind, int target, int tool_list, const shift* table, int n,
                     int first_number, const char* error_format, const char* shift_format,
                     int* ifail, int* result, int* count, int* tried) {
  *tried = 0;
  // Entered with the code of the caller's unshifted try, so the message at the top of each round
  // reports the try before it. The failure of the last row is left in *ifail for the caller to
  // report.
  for (int a = 0; a < n && *ifail != 0; ++a) {
    progress_error(error_format, *ifail);
    progress_info("Roll back and retry - attempt %d\n", first_number + a);
    print_time_stamp();
    // Undoes the failed boolean and the previous shift together, so shifts do not add up. With
    // ps_csg_shift at 1e-6, the second union row puts the tools 5e-7 along (-1,-1,-1) from their
    // original place; without the roll back it would only cancel the first row.
    const int rfail = roll_back();
    if (rfail != 0) return report_ps_error("Error in rollback - code %d\n", rfail);
    if (shift_format != nullptr) progress_info(shift_format, table[a].distance);
    const int tfail = translate_list(tool_list, table[a].dir, table[a].distance);
    if (tfail != 0) return report_ps_error("Error in translation - code %d\n", tfail);
    *ifail = run_boolean(kind, target, tool_list, result, count);
    // Counted whether or not the try worked, so *tried of 1 with *ifail of 0 means that the first
    // row succeeded. The union depends on this.
    ++*tried;
  }
  return 0;
}

// One-at-a-time fallback of union and subtraction: the tools one by one into a running body.
int one_at_a_time(boolean_kind kind, int target, int ntools, const int* tools,
                  std::vector<int>* out) {
  // Holds the target for the next step: with target 10 and tools 20 and 30, if 10 and 20 give body
  // 41, then 41 is combined with 30. Each step goes through the public retry routine with one
  // tool, and so gets its own mark and shifts.
  int running = target;
  std::vector<int> result;
  for (int k = 0; k < ntools; ++k) {
    int tool = tools[k];
    int status;
    if (kind == kUnion) {
      progress_info("   union solid %d with solid %d\n", running, tool);
      status = union_bodies_retry_ps(running, 1, &tool, &result);
    } else {
      progress_info("   subtract solid %d from solid %d\n", tool, running);
      status = subtract_bodies_retry_ps(running, 1, &tool, &result);
    }
    if (status != 0) {
      return kind == kUnion ? report_ps_error("Error in union - code %d\n", status)
                            : report_ps_error("Error in subtract - code %d\n", status);
    }
    if (result.size() == 1) {
      running = result[0];
      progress_info(kind == kUnion ? "   single union result solid tag %d\n"
                                   : "   single subtract result solid tag %d\n",
                    running);
    }
  }
  progress_info(kind == kUnion ? "Single unions successful - resulting solid %d\n"
                               : "Single subtracts successful - resulting solid %d\n",
                running);
  // A last operation that leaves other than one body hands back all of them.
  *out = result;
  // With no tools the loop never ran and result is empty, so the target itself is the answer.
  if (ntools == 0) out->assign(1, target);
  return 0;
}

// After every attempt failed: roll back, then the tools one at a time when there are several.
int after_failure(boolean_kind kind, int code, const char* error_format, const char* multiple,
                  int target, int ntools, const int* tools, std::vector<int>* out) {
  // The pass over single tools needs the target and tools as they were at the mark. If they cannot
  // be restored, the code of the failed boolean is returned instead.
  const int rfail = roll_back();
  if (rfail != 0) {
    progress_error("Error in rollback - code %d\n", rfail);
    return report_ps_error(error_format, code);
  }
  // One tool cannot be divided further. This also ends the recursion, because one_at_a_time calls
  // the retry routines with a single tool.
  if (ntools == 1) return report_ps_error(error_format, code);
  progress_info("%s", multiple);
  return one_at_a_time(kind, target, ntools, tools, out);
}

}  // namespace

// Tries, in order, the plain union, the swapped roles when there is one tool, the four shifts, and
// last the tools one by one. A failed roll back or translation ends the sequence, since the next
// try could not start from the original bodies.
int union_bodies_retry_ps(int target, int ntools, const int* tools, std::vector<int>* out) {
  out->clear();
  const double s = ps_csg_shift;
  const shift table[] = {{{1, 1, 1}, s / 2}, {{-1, -1, -1}, s / 2}, {{-1, -1, 1}, s},
                         {{-1, 1, 1}, s}};
  int tool_list = 0;
  if (create_tag_list_ps(tools, ntools, &tool_list) != 0)
    return report_ps_error("Error in union - code %d\n", ps_error_word);
  const int mark = set_mark();
  int result = 0, count = 0;
  int ifail = run_boolean(kUnion, target, tool_list, &result, &count);
  int tried = 0;
  if (ifail != 0) {
    if (!mark) {
      delete_entity(tool_list);
      return report_error_fail("Roll back NOT available\n");
    }
    int first_number = 1;
    // A union is the same solid whichever body is the target, so a single tool first changes
    // places with it and nothing has to move. This counts as attempt 1, and the shifts are
    // numbered from 2.
    if (ntools == 1) {
      progress_info("Roll back and retry - attempt 1\n");
      print_time_stamp();
      const int rfail = roll_back();
      if (rfail != 0) return report_ps_error("Error in rollback - code %d\n", rfail);
      int swapped = 0;
      // If this list cannot be made, ifail still holds the first failure and the shifts go ahead.
      // The list is newer than the mark, so a later roll back removes it too.
      if (create_tag_list_ps(&target, 1, &swapped) == 0)
        ifail = run_boolean(kUnion, tools[0], swapped, &result, &count);
      first_number = 2;
    }
    if (ifail != 0 &&
        shifted_attempts(kUnion, target, tool_list, table, 4, first_number,
                         "Error in union - code %d\n", "translate %14.9f\n", &ifail, &result,
                         &count, &tried) != 0)
      return -1;
    // The first shift worked but left separate bodies, for instance two from one tool. The
    // opposite direction then gets one try from the original place, and its outcome replaces the
    // first; if it fails, ifail leads on to after_failure.
    if (ifail == 0 && tried == 1 && count > 1) {
      progress_info("Roll back and retry - attempt %d\n", first_number + 1);
      const int rfail = roll_back();
      if (rfail != 0) return report_ps_error("Error in rollback - code %d\n", rfail);
      const double back[3] = {-1, -1, -1};
      const int tfail = translate_list(tool_list, back, s / 2);
      if (tfail != 0) return report_ps_error("Error in translation - code %d\n", tfail);
      ifail = run_boolean(kUnion, target, tool_list, &result, &count);
      ++tried;
    }
  }
  if (ifail == 0) {
    delete_entity(tool_list);
    // As many bodies as went in: target 10 with tools 20 and 30 gives a count of 3, which is 2 +
    // 1. The roll back drops the result, and *out gets the input tags 10, 20 and 30. After a
    // shifted attempt the result bodies are handed back instead.
    if (count > 1 && count == ntools + 1 && tried == 0 && mark) {
      // Nothing merged: the inputs as they were.
      roll_back();
      out->push_back(target);
      for (int k = 0; k < ntools; ++k) out->push_back(tools[k]);
      print_result("Union", *out);
      return 0;
    }
    return hand_back(result, "Error in identification of union result\n",
                     "Error in identification of union result tags\n",
                     "Error in clean-up for union operation\n", "Union", out);
  }
  return after_failure(kUnion, ifail, "Error in union - code %d\n",
                       "Multiple solid union failed - try individual operations\n", target,
                       ntools, tools, out);
}

// Follows the union's sequence without the swap, because the order of operands matters in a
// subtraction. When a shifted try succeeds, the slightly moved cut stays in the result.
int subtract_bodies_retry_ps(int target, int ntools, const int* tools, std::vector<int>* out) {
  out->clear();
  const double s = ps_csg_shift;
  const shift table[] = {{{1, 1, 1}, s / 2}, {{1, -1, -1}, s / 2}, {{1, -1, -1}, s},
                         {{1, 1, -1}, s},    {{1, -1, -1}, s}};
  int tool_list = 0;
  if (create_tag_list_ps(tools, ntools, &tool_list) != 0)
    return report_ps_error("Error in subtract - code %d\n", ps_error_word);
  const int mark = set_mark();
  int result = 0, count = 0, tried = 0;
  int ifail = run_boolean(kSubtract, target, tool_list, &result, &count);
  if (ifail != 0) {
    if (!mark) {
      delete_entity(tool_list);
      return report_error_fail("Roll back NOT available\n");
    }
    if (shifted_attempts(kSubtract, target, tool_list, table, 5, 1,
                         "Error in subtract - code %d\n", "translate %14.11f\n", &ifail,
                         &result, &count, &tried) != 0)
      return -1;
  }
  if (ifail == 0) {
    delete_entity(tool_list);
    // Tools that remove the whole target count as success: the return is 0 with *out empty, so
    // callers have to check the size before using out[0].
    if (count == 0) {
      progress_info("Subtract result 0 bodies\n");
      delete_entity(result);
      return 0;
    }
    return hand_back(result, "Error in identification of subtract result\n",
                     "Error in identification of subtract result tags\n",
                     "Error in clean-up for subtract operation\n", "Subtract", out);
  }
  return after_failure(kSubtract, ifail, "Error in subtract - code %d\n",
                       "Multiple solid subtract failed - try individual operations\n", target,
                       ntools, tools, out);
}

// Has no pass over single tools: when the four shifts are used up, the bodies are rolled back and
// the error is returned, however many tools there are.
int intersect_bodies_retry_ps(int target, int ntools, const int* tools, std::vector<int>* out) {
  out->clear();
  const shift table[] = {{{1, 1, 1}, 1e-6}, {{-1, -1, -1}, 1e-6}, {{-1, -1, 1}, 2e-6},
                         {{-1, 1, 1}, 2e-6}};
  int tool_list = 0;
  if (create_tag_list_ps(tools, ntools, &tool_list) != 0)
    return report_error_fail("Error in intersect\n");
  const int mark = set_mark();
  int result = 0, count = 0, tried = 0;
  int ifail = run_boolean(kIntersect, target, tool_list, &result, &count);
  if (ifail != 0) {
    if (!mark) {
      delete_entity(tool_list);
      return report_error_fail("Roll back NOT available\n");
    }
    if (shifted_attempts(kIntersect, target, tool_list, table, 4, 1,
                         "Error in intersect - code %d\n", nullptr, &ifail, &result, &count,
                         &tried) != 0)
      return -1;
  }
  delete_entity(tool_list);
  if (ifail != 0) {
    if (mark) roll_back();
    return report_error_fail("Error in intersect\n");
  }
  return hand_back(result, "Error in identification of intersect result\n",
                   "Error in identification of intersect result tags\n",
                   "Error in clean-up for intersect operation\n", "Intersect", out);
}

int split_body_by_surface_retry_ps(int op, int tool, gco_block* block, int gco_id, int target,
                                   std::vector<int>* out) {
  out->clear();
  const shift table[] = {{{1, 1, 1}, 1e-6}, {{-1, -1, -1}, 1e-6}, {{-1, -1, 1}, 2e-6}};
  int tool_list = 0;
  if (create_tag_list_ps(&tool, 1, &tool_list) != 0)
    return report_ps_error("Error in surface split - code %d\n", ps_error_word);
  const int mark = set_mark();
  int result = 0, count = 0, tried = 0;
  // Subtracting a sheet cuts the target without choosing a side, so the result list can hold
  // pieces from both sides. The choice follows below.
  int ifail = run_boolean(kSubtract, target, tool_list, &result, &count);
  if (ifail != 0) {
    if (!mark) {
      delete_entity(tool_list);
      return report_error_fail("Roll back NOT available\n");
    }
    if (shifted_attempts(kSubtract, target, tool_list, table, 3, 1,
                         "Error in subtract - code %d\n", nullptr, &ifail, &result, &count,
                         &tried) != 0)
      return -1;
  }
  delete_entity(tool_list);
  if (ifail != 0) {
    if (mark) roll_back();
    return report_ps_error("Error in surface split - code %d\n", ifail);
  }
  std::vector<int> pieces;
  if (result_bodies(result, "Error in identification of surface split result\n",
                    "Error in identification of surface split result tags\n", &pieces) != 0)
    return -1;
  // Here an empty result is a failure, unlike in subtract_bodies_retry_ps, and the target is
  // brought back when there is a mark.
  if (pieces.empty()) {
    if (mark) roll_back();
    return report_error_fail("Error in split - zero bodies result\n");
  }
  std::vector<int> kept, discarded;
  // A single piece is kept whichever side it lies on, so op plays no part. From two pieces on,
  // identify_split_bodies_ps sorts them into kept and discarded.
  if (pieces.size() == 1) {
    kept = pieces;
  } else if (identify_split_bodies_ps(op, pieces.data(), (int)pieces.size(), block, gco_id,
                                      &kept, &discarded) != 0) {
    return report_error_fail("Error in split - bodies not identified\n");
  }
  int dfail = 0;
  DELENT(&result, &dfail);
  if (dfail != 0) progress_error("Error in clean-up for surface split  operation\n");
  for (int d : discarded) delete_entity(d);
  if (kept.size() == 1)
    progress_info("Surface split result 1 body :  ");
  else if (kept.empty())
    progress_info("Surface split result no bodies");
  else
    progress_info("Surface split result %d bodies :  ", (int)kept.size());
  for (int k : kept) progress_info(" %d", k);
  progress_info(" \n");
  *out = kept;
  return 0;
}

int split_bodies_by_plane_retry_ps(int op, int plane, int ntargets, const int* targets,
                                   std::vector<int>* out) {
  out->clear();
  int target_list = 0;
  if (create_tag_list_ps(targets, ntargets, &target_list) != 0)
    return report_ps_error("Error in plane split - code %d\n", ps_error_word);
  const int mark = set_mark();
  int front = 0, nfront = 0, back = 0, nback = 0, ifail = 0;
  SECTBY(&target_list, &plane, &front, &nfront, &back, &nback, &ifail);
  // Without a mark the first failure is final and is reported below. With one, there is a single
  // retry.
  if (ifail != 0 && mark) {
    progress_error("Error in plane split - code %d\n", ifail);
    progress_info("Roll back and retry\n");
    print_time_stamp();
    const int rfail = roll_back();
    if (rfail != 0) return report_ps_error("Error in rollback - code %d\n", rfail);
    int type = 0, sense = 0, ofail = 0;
    double point[3], normal[3], v1 = 0.0, v2 = 0.0;
    // The retry moves the plane along its own normal, so the normal is read back from the kernel.
    // A type other than 4001 stops here, before that vector is used.
    OUTSUR(&plane, &type, point, normal, &v1, &v2, &sense, &ofail);
    if (ofail != 0) return report_ps_error("Error in split plane usage - code %d\n", ofail);
    if (type != 4001) return report_ps_error("Error in split plane definition - type %d\n", type);
    // Op 4 moves the plane against its normal and any other op along it, so the two choices of
    // side get opposite shifts of 1e-6. translate_list is handed the plane's own tag in place of a
    // list.
    if (op == 4)
      for (double& c : normal) c = -c;
    const int tfail = translate_list(plane, normal, 1e-6);
    if (tfail != 0) return report_ps_error("Error in psplit translation - code %d\n", tfail);
    ifail = 0;
    SECTBY(&target_list, &plane, &front, &nfront, &back, &nback, &ifail);
  }
  delete_entity(target_list);
  if (ifail != 0) return report_ps_error("Error in plane split - code %d\n", ifail);
  const int kept_list = op == 4 ? front : back;
  const int other_list = op == 4 ? back : front;
  if (result_bodies(kept_list, "Error in identification of plane split result\n",
                    "Error in identification of plane split result tags\n", out) != 0)
    return -1;
  std::vector<int> discarded;
  // The unwanted bodies have to be deleted one by one through their tags, before their list goes:
  // deleting the list alone would leave them in the kernel.
  if (result_bodies(other_list, "Error in identification of plane split result\n",
                    "Error in identification of plane split result tags\n", &discarded) == 0)
    for (int d : discarded) delete_entity(d);
  int dfail = 0;
  DELENT(&kept_list, &dfail);
  if (dfail != 0) progress_error("Error in clean-up for plane split operation\n");
  delete_entity(other_list);
  print_result("Plane split", *out);
  return 0;
}
