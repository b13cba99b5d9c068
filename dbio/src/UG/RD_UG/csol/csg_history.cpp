/*
 * Replays a body's feature records in array order and turns each boolean, operation and targeted
 * primbool into a line of three ints. The running state lives in the records' hist_proc_no: 1
 * means the body is still its own gco_id, a negative value the result of that line, 0 that it no
 * longer stands for a body. process_history picks the case by ftype_id and, for operations and
 * primbools, asks history_walk for the first operand, which also moves the used record on to the
 * new result. The references must be resolved beforehand, because operands are looked up among
 * earlier records.
 */
#include "dbio/src/UG/RD_UG/csol/csg_history.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "framework/run_log.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// The operand that stands for a record's body.
int operand_of(const feat_struc& f) { return f.hist_proc_no == 1 ? f.gco_id : f.hist_proc_no; }

// Finds the first operand for the record at m; the caller sets m and R before each record. The
// const methods still change records, since feat is a plain pointer. Finding an operand and
// marking its body with the new result happen together, so a lookup must not be repeated for the
// same line.
struct history_walk {
  feat_struc* feat;
  int count;
  int m = 0;  // the record whose line is being made
  // With f lines already made this is -(f + 1), so the first line gives -1.
  int R = 0;  // the result of that line
  bool debug = false;

  int latest() const { return find_last_history_feat(feat, count); }

  // The first record before m that a target or tool value names: a positive value is a
  // work_id, any other value without sign a ug_tag.
  int named(int value) const {
    // The search runs from the front, so the earliest of several matching records wins. Value -52
    // finds the record with ug_tag 52, while value 52 looks for a work_id.
    for (int j = 0; j < m; ++j) {
      if (value > 0 ? feat[j].work_id == value : static_cast<int>(feat[j].ug_tag) == -value) return j;
    }
    return -1;
  }

  // The first record after `from` and before m with gco_id `gco` that was read into the
  // history (not FEAT_NOPROCESS); with_target: only one whose target_ref is not 0.
  int later_same_gco(int from, int gco, bool with_target) const {
    for (int j = from + 1; j < m; ++j)
      if (feat[j].gco_id == gco && feat[j].ftype_id != FEAT_NOPROCESS && (!with_target || feat[j].target_ref != 0))
        return j;
    return -1;
  }

  // A consumed target: follows the targets from record L to a body still standing. 0 with
  // *first and *d; 1 when the chain can not be traced or comes back to a record.
  int follow_chain(int L, int* first, int* d) const {
    // One mark per record bounds the walk, even when targets refer to each other in a ring.
    std::vector<char> seen(static_cast<size_t>(count), 0);
    int cur = L;
    for (;;) {
      if (cur < 0 || cur >= count || seen[static_cast<size_t>(cur)]) {
        progress_debug("<FEAT> - Error processing history\n");
        return 1;
      }
      seen[static_cast<size_t>(cur)] = 1;
      const int tr = feat[cur].target_ref;
      // The chain ends without a standing body, so the latest line's result is taken. With two
      // lines made and -2 in that record, the operand is -2 and the record moves to -3, the number
      // of the line being made.
      if (tr == 0) {
        const int h = latest();
        if (h < 0) {
          progress_debug("<FEAT> - Error processing history\n");
          return 1;
        }
        *first = feat[h].hist_proc_no;
        feat[h].hist_proc_no -= 1;
        *d = h;
        return 0;
      }
      const int k = named(tr);
      if (k < 0) {
        progress_debug("<FEAT> - Error processing history\n");
        return 1;
      }
      feat_struc& K = feat[k];
      // A processed record with a negative value still stands for a body: its result is the
      // operand, and the record takes the number after the latest result.
      if (K.hist_proc_no < 0 && K.ftype_id != FEAT_NOPROCESS) {
        const int h = latest();
        *first = K.hist_proc_no;
        K.hist_proc_no = feat[h].hist_proc_no - 1;
        *d = k;
        return 0;
      }
      // A FEAT_NOPROCESS record is passed over although its value is negative. The walk goes on
      // from its own target, or from a later record of the same gco_id that has one.
      if (K.hist_proc_no < 0) {
        if (K.target_ref != 0) {
          cur = k;
          continue;
        }
        const int j = later_same_gco(k, K.gco_id, true);
        if (j < 0) {
          progress_debug("<FEAT> - Error processing history\n");
          return 1;
        }
        cur = j;
        continue;
      }
      cur = k;
    }
  }

  // The first operand from target record L by its hist_proc_no: its gco_id (1), its result
  // (negative; an INSTANCE takes the latest result instead), or the chain (0). *d the record
  // used. 0, or 1 from the chain.
  int operand_from(int L, int* first, int* d) const {
    feat_struc& t = feat[L];
    *d = L;
    if (t.hist_proc_no == 1) {
      *first = t.gco_id;
      return 0;
    }
    if (t.hist_proc_no < 0) {
      const int h = std::strstr(feat[m].fname, "INSTANCE") ? latest() : -1;
      if (h >= 0) {
        *first = feat[h].hist_proc_no;
        feat[h].hist_proc_no -= 1;
        *d = h;
      } else {
        *first = t.hist_proc_no;
      }
      return 0;
    }
    // The body went into another one. process_history leaves the boolean's target in the
    // target_ref of a consumed tool, and that is the link the chain follows.
    return follow_chain(L, first, d);
  }

  // No target: the body of the latest line (the first record when there is none).
  void assume_last(int* first, int* d, bool retarget) const {
    const int h = latest();
    // With no line to continue, feat[0] is used and *d keeps the caller's -1, so process_history
    // does not carry the new result to records sharing its gco_id.
    if (h < 0) {
      *first = feat[0].gco_id;
      feat[0].hist_proc_no = R;
      return;
    }
    *first = feat[h].hist_proc_no;
    feat[h].hist_proc_no = R;
    *d = h;
    // Stored as a negated feature tag, so named() finds the record by ug_tag when a later chain
    // passes through this operation.
    if (retarget) feat[m].target_ref = -static_cast<int>(feat[h].ug_tag);
  }

  // The target of an operation read as FEAT_NOPROCESS stands for the record that took its
  // place: a later one sharing its gco_id, else a later child, else the nearest earlier parent.
  int true_target(int L) const {
    const feat_struc& t = feat[L];
    int j = later_same_gco(L, t.gco_id, false);
    if (j >= 0) {
      progress_debug("<FEAT> - Found true feature target 'feat[%d] '%s'\n", j, feat[j].fname);
      return j;
    }
    for (tag_t c : t.child_tags)
      for (j = L + 1; j < m; ++j)
        if (feat[j].ug_tag == c && feat[j].ftype_id != FEAT_NOPROCESS) {
          if (debug) progress_debug("<FEAT> - found true feature target 'feat[%d] '%s'\n", j, feat[j].fname);
          return j;
        }
    for (tag_t p : t.parent_tags)
      for (j = L - 1; j >= 0; --j)
        if (feat[j].ug_tag == p && feat[j].ftype_id != FEAT_NOPROCESS) {
          if (debug) progress_debug("<FEAT> - found true feature target 'feat[%d] '%s'\n", j, feat[j].fname);
          return j;
        }
    // This is not fatal: L itself is returned, and operand_from goes on with whatever its
    // hist_proc_no says.
    progress_debug("<FEAT> - Error - target %d has been invalidated and unable to trace parent\n", t.target_ref);
    return L;
  }

  // The first operand of operation m. 0, or 1 when a chain breaks.
  int operation_target(int* first, int* d) {
    feat_struc& op = feat[m];
    // An instance set takes its first operand from the master in tool_ref, by gco_id and
    // regardless of the master's hist_proc_no. When no earlier record has that tag, the ordinary
    // target search below runs.
    if (std::strstr(op.ftype, "_ISET") && op.tool_ref != 0) {
      for (int j = 0; j < m; ++j) {
        if (static_cast<int>(feat[j].ug_tag) != op.tool_ref) continue;
        feat_struc& master = feat[j];
        *first = master.gco_id;
        master.hist_proc_no = R;
        *d = j;
        if (debug) progress_debug("<FEAT> - processing feat %s using master instance %d\n", op.fname, op.tool_ref);
        if (std::strstr(master.fname, "INSTANCE[0]")) {
          const int tr = master.target_ref;
          for (int k = 0; k < j; ++k) {
            const bool hit = tr > 0 ? feat[k].work_id == tr : static_cast<int>(feat[k].ug_tag) == std::abs(tr);
            if (!hit) continue;
            // The master's own target moves to the new result too, or it would go on naming an
            // older line. A value of 0 or 1 is left as it is.
            if (feat[k].hist_proc_no < 0) {
              if (debug)
                progress_debug("<FEAT> - updated hist_proc_no of feat '%s' from %d to %d\n", feat[k].fname,
                               feat[k].hist_proc_no, master.hist_proc_no);
              feat[k].hist_proc_no = master.hist_proc_no;
            }
            break;
          }
        }
        return 0;
      }
    }
    int tr = op.target_ref;
    // A target tag that names an INSTANCE record is dropped for this lookup, and a FEAT_PRIM among
    // the parents is tried instead. op.target_ref keeps its value.
    if (tr < 0) {
      const int k = named(tr);
      if (k >= 0 && std::strcmp(feat[k].ftype, "INSTANCE") == 0) tr = 0;
    }
    if (tr != 0) {
      if (debug) progress_debug("<FEAT> - processing feat '%s' using target ref %d\n", op.fname, tr);
      int L = named(tr);
      if (L >= 0) {
        if (feat[L].ftype_id == FEAT_NOPROCESS) L = true_target(L);
        // Read before operand_from can change the records. A target that was 0 must stay 0: its
        // body lives on in the record follow_chain found, which has already been moved to the new
        // result.
        const int before = feat[L].hist_proc_no;
        if (operand_from(L, first, d)) return 1;
        if (before != 0) feat[L].hist_proc_no = R;
        return 0;
      }
    } else {
      for (tag_t p : op.parent_tags) {
        const int k = get_feat_index_by_tag(p, feat, count);
        if (k < 0 || feat[k].ftype_id != FEAT_PRIM) continue;
        if (operand_from(k, first, d)) return 1;
        feat[k].hist_proc_no = R;
        return 0;
      }
    }
    progress_debug("<FEAT> - Warning - No FEAT_PRIM found for feature %s\n", op.fname);
    progress_debug("<FEAT> -           assuming feature applied to last operation\n");
    assume_last(first, d, true);
    return 0;
  }

  // The first operand of primbool m; false when it has no target value and makes no line.
  bool primbool_target(int* first, int* d) const {
    feat_struc& pb = feat[m];
    int tr = pb.target_ref;
    if (tr == 0) {
      if (pb.num_parents == 0) {
        progress_debug("<FEAT> - WARNING - FEAT_PRIMBOOL has NO parents - can't establish target\n");
      } else {
        // Candidates are parents of the primbool that are primitives without parents of their own.
        // With several, the last in record order becomes the target; n serves the message alone.
        int n = 0;
        for (int j = 0; j < m; ++j) {
          const feat_struc& c = feat[j];
          if (c.ftype_id != FEAT_PRIM || c.num_parents != 0) continue;
          for (tag_t p : pb.parent_tags)
            if (p == c.ug_tag) {
              tr = -static_cast<int>(c.ug_tag);
              ++n;
              break;
            }
        }
        if (n != 1 && debug) progress_debug("<FEAT> - WARNING - FEAT_PRIMBOOL has %d possible targets\n", n);
      }
      // Nothing has been changed at this point, so the next line made gets the number this one
      // would have had.
      if (tr == 0) return false;
    }
    if (debug) progress_debug("<FEAT> - processing feat %s using target ref %d\n", pb.fname, tr);
    const int k = named(tr);
    if (k >= 0) {
      *first = operand_of(feat[k]);
      feat[k].hist_proc_no = R;
      *d = k;
      return true;
    }
    progress_debug("<FEAT> - Warning - no FEAT_PRIM found for feat %s\n", pb.fname);
    progress_debug("<FEAT> -           assuming feature applied to last operation\n");
    assume_last(first, d, false);
    return true;
  }
};

void put_line(std::vector<int>* table, int f, int code, int a, int b, bool debug) {
  const size_t at = static_cast<size_t>(3 * f);
  if (table->size() < at + 3) table->resize(at + 3, 0);
  (*table)[at] = code;
  (*table)[at + 1] = a;
  (*table)[at + 2] = b;
  if (debug) progress_debug("<FEAT> - hist[%d %d %d] = %d %d %d\n", 3 * f, 3 * f + 1, 3 * f + 2, code, a, b);
}

}  // namespace

// Example: primitives with gco ids 7 and 8 are united (code 1), then operation 9 cuts the result
// with code 3. The lines are (1, 7, 8) and (3, -1, 9); the target's hist_proc_no goes 1, -1, -2
// and the tool's 1, 0. A return of 1 during the walk leaves earlier changes to the records and
// table in place.
int process_history(feat_struc* feat, int count, int* lhis, std::vector<int>* table, const int* codes,
                    int prim_ops) {
  const bool debug = debug_on();
  if (*lhis == 0) {
    int n = 0, prim = -1;
    for (int i = 0; i < count; ++i)
      if (feat[i].ftype_id == FEAT_PRIM) {
        ++n;
        prim = i;
      }
    if (n != 1) {
      if (debug) progress_debug("<FEAT> - ERROR - lhis = 0 and num_prims = %d\n", n);
      return 1;
    }
    if (table->size() < 3) table->resize(3, 0);
    (*table)[0] = 0;
    (*table)[1] = feat[prim].gco_id;
    (*table)[2] = 0;
    if (debug) progress_debug("<FEAT> - hist[0 1 2] = %d %d %d\n", (*table)[0], (*table)[1], (*table)[2]);
    return 0;
  }

  history_walk w{feat, count};
  w.debug = debug;
  int f = 0;
  for (int m = 0; m < count; ++m) {
    feat_struc& rec = feat[m];
    w.m = m;
    w.R = -(f + 1);
    int d = -1, first = 0, second = 0;
    bool line = false;
    if (rec.ftype_id == FEAT_BOOL) {
      // Only a body tag names a body here; -1 is "never examined".
      if (rec.tool_ref <= 0 || rec.target_ref <= 0) return 1;
      bool target_found = false, tool_found = false;
      // There is no break because several records can carry the same work_id: each is marked, and
      // the last one in order supplies the operand.
      for (int k = 0; k < m; ++k) {
        feat_struc& K = feat[k];
        if (K.work_id == rec.target_ref) {
          first = operand_of(K);
          K.hist_proc_no = w.R;
          d = k;
          target_found = true;
        }
        if (K.work_id == rec.tool_ref) {
          if (K.hist_proc_no == 1) {
            second = K.gco_id;
          } else if (K.hist_proc_no < 0) {
            second = K.hist_proc_no;
          } else {
            progress_debug("<FEAT> - Error processing tool ref\n");
            return 1;
          }
          // The tool stops being a body of its own but remembers the boolean's target, so a later
          // operation on it can be traced to the body that took it in. Using it again as a tool
          // fails the check above.
          K.hist_proc_no = 0;
          K.target_ref = rec.target_ref;
          tool_found = true;
        }
      }
      if (!target_found || !tool_found) {
        progress_debug("<FEAT> - Error processing history\n");
        return 1;
      }
      rec.hist_proc_no = 0;
      const int code = codes[m];
      // The operands trade places in the line, but the marks in the records stay: the target still
      // carries the result.
      if (code == 18) std::swap(first, second);
      put_line(table, f, code, first, second, debug);
      line = true;
    } else if (rec.ftype_id == FEAT_OPER) {
      if (w.operation_target(&first, &d)) return 1;
      second = rec.gco_id;
      rec.hist_proc_no = 0;
      const int code = codes[m];
      // For codes 4 (split) and 5 the operation's own gco_id comes first: target 7 and operation 9
      // with code 4 give (4, 9, 7).
      if (code == 4 || code == 5) std::swap(first, second);
      put_line(table, f, code, first, second, debug);
      line = true;
    } else if (rec.ftype_id == FEAT_PRIMBOOL && prim_ops != 0) {
      if (w.primbool_target(&first, &d)) {
        second = rec.gco_id;
        rec.hist_proc_no = 0;
        put_line(table, f, codes[m], first, second, debug);
        line = true;
      }
    }
    // f advances only for a stored line, which keeps the line numbers without gaps and in step
    // with R.
    if (line) ++f;
    if (debug) progress_debug("<FEAT> - i = %d, ipos = %d\n", m, d);
    // Records sharing a gco_id must name the same result, or a later lookup through one of them
    // would yield an older line. If record d with gco_id 7 moved to -2, the other earlier records
    // with 7 become -2 as well, booleans excepted.
    if (d >= 0) {
      for (int j = 0; j < m; ++j) {
        if (j == d || feat[j].ftype_id == FEAT_BOOL || feat[j].gco_id != feat[d].gco_id) continue;
        if (debug) {
          progress_debug("<FEAT> - feat[%d] has same gco_id as feat[%d]\n", j, d);
          progress_debug("<FEAT> - feat[%d].hist_proc_no changed from '%d' to '%d'\n", j, feat[j].hist_proc_no,
                         feat[d].hist_proc_no);
        }
        feat[j].hist_proc_no = feat[d].hist_proc_no;
      }
    }
  }
  if (f != *lhis) {
    progress_debug("<FEAT> - WARNING - history line mis-match between calculated (%d) and actual (%d)\n", *lhis, f);
    progress_debug("<FEAT> -           history line changed to actual\n");
    *lhis = f;
  }
  return 0;
}
