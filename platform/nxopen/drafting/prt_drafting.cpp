// The part file's drafting records: PREFS (the part's drafting preferences, creation widths,
// leader option, GD&T settings and lettering values) and D (one drafting object). prt_format.md gives their words.

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/drafting/prt_drafting.h"
#include "platform/nxopen/prt/prt_words.h"

namespace {

// Bounds the int, reference and real counts that nxk_read_drafting accepts in a D line; the lists
// there grow word by word, so no memory is set aside from the count alone.
constexpr int k_max_items = 10000000;


// The helpers put the separating space in front of the word, so a line starts with its bare kind
// word and never ends in a space before the newline.
std::string num(int v) { return " " + std::to_string(v); }
std::string real(double v) { return " " + nxk_real_text(v); }

// Writes one preference block: the ints, the reals, then the two symbol texts. words::prefs reads
// the same sequence back, so a change of order here needs the same change there. PREFS lines start
// with this block and D lines end with it.
std::string prefs_words(const nxk_drf_prefs& s) {
  std::string out;
  for (int v : s.mpi) out += num(v);
  for (double v : s.mpr) out += real(v);
  return out + " " + nxk_prt_string(s.radius) + " " + nxk_prt_string(s.diameter);
}

// Words of one line after its kind; every read records its field.
struct words : nxk_prt_words {
  using nxk_prt_words::nxk_prt_words;
  // Reads the block that prefs_words writes, filling *p in place. On false some members already
  // hold new values, so the callers pass a local or a record that they drop on failure.
  bool prefs(nxk_drf_prefs* p) {
    for (int& v : p->mpi)
      if (!integer(&v, -(1 << 30), 1 << 30, "a preference")) return false;
    for (double& v : p->mpr)
      if (!real(&v, "a preference")) return false;
    // Both texts must be read before their lengths are tested, because the test looks at the
    // stored strings.
    if (!string(&p->radius) || !string(&p->diameter)) return false;
    // A text has to be strictly shorter than the buffer size, which leaves one place for the
    // terminating zero when it is held as a C string.
    if (p->radius.size() >= NXK_DRF_SYMBOL_BUFSIZE || p->diameter.size() >= NXK_DRF_SYMBOL_BUFSIZE)
      return fail("a symbol text is longer than 26 characters");
    return true;
  }
};

// A pid of the file read before the object `self` (0: none or gone).
bool earlier(const nxk_part& p, int pid, int self) {
  // Zero passes as "no object". The strict comparison also refuses an object that refers to
  // itself, and the lookup refuses a smaller pid that the file never defined.
  return pid == 0 || (pid < self && p.objects.count(pid));
}

// Counts of a kind's record: datums, ints, refs, reals (-1: any), rows (-1: one or more).
struct shape {
  // A value of -1 for ints or refs leaves the count open too, and kind_valid then checks it by the
  // kind's own layout where there is one. For rows, -2 sets no count of its own, so just the
  // general limit of 100 applies.
  int datums, ints, refs, reals, rows;
};
// Gives the fixed counts for a kind. kind_valid compares them before it indexes any list, so its
// cases may use an index below a fixed count without another size test. For example an angular
// dimension is {2, 1, 0, 9, -2}: two datums, one int, no references, nine reals.
shape shape_of(int kind) {
  switch (kind) {
    case NXK_DRF_RADIUS:
    case NXK_DRF_DIAMETER:
    case NXK_DRF_HOLE:
    case NXK_DRF_ARCLENGTH: return {1, 0, 0, 6, -2};
    case NXK_DRF_ANGULAR: return {2, 1, 0, 9, -2};
    case NXK_DRF_ORDORIGIN: return {1, 3, 0, 0, -2};
    case NXK_DRF_ORDMARGIN: return {0, 1, 1, 7, -2};
    case NXK_DRF_ORDDIMENSION: return {1, 2, 1, 2, -2};
    case NXK_DRF_ASSORTPART_DIM:
    case NXK_DRF_ASSORTPART_AID: return {0, -1, 0, -1, -2};
    case NXK_DRF_NOTE: return {0, 2, 0, 0, -1};
    case NXK_DRF_LABEL: return {1, 2, 0, 3, -1};
    case NXK_DRF_GDT_SYMBOL: return {1, 4, 0, 3, -1};
    case NXK_DRF_ID_SYMBOL: return {1, 3, 0, 3, 2};
    case NXK_DRF_CROSSHATCH: return {0, -1, -1, -1, 0};
    case NXK_GDT_FEATURE: return {0, -1, -1, 0, 3};
    case NXK_GDT_FCF: return {0, -1, -1, -1, 0};
    case NXK_GDT_SIZE: return {0, -1, 1, 3, 0};
    case NXK_GDT_TARGET:
    case NXK_GDT_DIRECTED: return {0, -1, -1, -1, 0};
    case NXK_GDT_INSTANCE: return {0, 1, 3, 6, 0};
    case NXK_DRF_UD_SYMBOL: return {0, -1, 0, 6, 1};
    case NXK_DRF_WELD: return {1, 6, 0, 3, 2};
    case NXK_PMI_SMART: return {0, 1, 3, 3, -2};
    case NXK_PMI_PD: return {0, -1, -1, -1, -2};
    case NXK_TAB_NOTE: return {0, 4, -1, 0, 0};
    case NXK_TAB_SECTION: return {0, 4, 0, 3, 0};
    case NXK_TAB_ROW: return {0, 4, 0, 1, 0};
    case NXK_TAB_COLUMN: return {0, 0, 0, 1, 0};
    case NXK_TAB_CELL: return {0, 1, 2, 2, 2};
    case NXK_DRF_CENTERLINE: return {0, 1, -1, 6, 0};
    case NXK_PMI_REGION: return {0, 3, -1, 12, 0};
    // A kind without a case of its own lands here, so a new kind with another layout needs its own
    // line above or its records are refused for their counts.
    default: return {2, 0, 0, 6, -2};  // two-datum dimensions
  }
}

// The kind's own rules beyond the counts.
bool kind_valid(const nxk_part& p, const nxk_object& o, std::string* why) {
  // Expects o.drf to be set, and each non-zero reference to have passed earlier() already: several
  // cases below call p.objects.at() on a reference without looking it up first.
  const nxk_drf& d = *o.drf;
  // The counts come first because the switch relies on them. A negative entry in the shape skips
  // its test.
  const shape sh = shape_of(d.kind);
  auto bad = [&](const std::string& w) {
    *why = w;
    return false;
  };
  if (static_cast<int>(d.datums.size()) != sh.datums) return bad("a drafting object with the wrong datum count");
  if (sh.ints >= 0 && static_cast<int>(d.ints.size()) != sh.ints) return bad("a drafting object with the wrong int count");
  if (sh.refs >= 0 && static_cast<int>(d.refs.size()) != sh.refs) return bad("a drafting object with the wrong reference count");
  if (sh.reals >= 0 && static_cast<int>(d.reals.size()) != sh.reals) return bad("a drafting object with the wrong real count");
  const int rows = static_cast<int>(d.rows.size());
  // The three parts cover "at least one" (-1), an exact number (0 or more) and the limit for every
  // kind. With -2 the first two are false, so 0 to 100 rows pass.
  if ((sh.rows == -1 && rows < 1) || (sh.rows >= 0 && rows != sh.rows) || rows > 100)
    return bad("a drafting object with the wrong row count");
  // True when the pid exists, carries a drafting record and that record is of the wanted kind.
  // Plain geometry has no drf and gives false instead of a null access.
  auto is_kind = [&](int pid, int kind) {
    return p.objects.count(pid) && p.objects.at(pid)->drf && p.objects.at(pid)->drf->kind == kind;
  };
  switch (d.kind) {
    case NXK_DRF_ANGULAR:
      if (d.ints[0] != 1 && d.ints[0] != 2) return bad("an angle kind is not 1 or 2");
      break;
    case NXK_DRF_ORDMARGIN:
      // Zero is accepted since the writer puts 0 for an origin that was deleted. The ordinate
      // records form a chain checked link by link: a dimension names a margin, a margin names an
      // origin.
      if (d.refs[0] && !is_kind(d.refs[0], NXK_DRF_ORDORIGIN)) return bad("a margin names no ordinate origin");
      break;
    case NXK_DRF_ORDDIMENSION:
      if (d.refs[0] && !is_kind(d.refs[0], NXK_DRF_ORDMARGIN)) return bad("an ordinate dimension names no margin");
      break;
    case NXK_DRF_ASSORTPART_DIM:
    case NXK_DRF_ASSORTPART_AID: {
      // The four leading counts must exist before they are read, as the shape leaves the int count
      // open for these kinds.
      if (d.ints.size() < 4) return bad("assorted parts without their counts");
      const long na = d.ints[0], nw = d.ints[1], nl = d.ints[2], nt = d.ints[3];
      // After the four counts come one int for each of the nw arrows and one for each of the nl
      // lines, while nt is the number of text rows. Counts 1, 2, 1, 1 therefore need 4 + 2 + 1 = 7
      // ints and 1 row.
      if (na < 0 || nw < 0 || nl < 0 || nt < 0 || static_cast<long>(d.ints.size()) != 4 + nw + nl ||
          nt != rows)
        return bad("assorted parts whose counts do not fit");
      // Adds up the reals that the counts call for: 5 for each of the na items, 3 for each arrow,
      // 2 for each text and 4 for each line segment. Counts 1, 2, 1, 1 with one line of 2 segments
      // give 5 + 6 + 2 + 8 = 21.
      long reals = 5 * na + 3 * nw + 2 * nt;
      for (long i = 0; i < nl; ++i) {
        // The segment counts sit behind the arrow types, hence the offset 4 + nw.
        const int segs = d.ints[static_cast<size_t>(4 + nw + i)];
        if (segs < 1) return bad("an assorted-part line without segments");
        reals += 4L * segs;
      }
      for (long i = 0; i < nw; ++i)
        if (d.ints[static_cast<size_t>(4 + i)] < 1 || d.ints[static_cast<size_t>(4 + i)] > 7)
          return bad("an arrow type out of range");
      if (reals != static_cast<long>(d.reals.size())) return bad("assorted parts whose counts do not fit");
      break;
    }
    case NXK_DRF_CROSSHATCH: {
      // Each int is the curve count of one boundary, and the references list the curves of all
      // boundaries one after another. Ints 4 and 1 thus need exactly 5 references. The reals come
      // in groups of four.
      long total = 0;
      if (d.ints.empty()) return bad("a crosshatch without boundaries");
      for (int n : d.ints) {
        if (n < 1) return bad("a crosshatch boundary without curves");
        total += n;
      }
      if (total != static_cast<long>(d.refs.size()) || d.reals.size() % 4)
        return bad("a crosshatch whose counts do not fit");
      break;
    }
    case NXK_GDT_FEATURE: {
      // feature type, flag, faces, modifiers..., sets, counts..., datum kind, flag
      const auto& v = d.ints;
      // The int list has two parts of variable length, so `at` is moved to the set count once the
      // modifier count is known, and each count is tested against the list size before it is used
      // as an offset.
      size_t at = 3;
      if (v.size() < 4 || v[2] < 0) return bad("a tolerance feature whose counts do not fit");
      const long mods = v[3];
      if (mods < 0 || static_cast<long>(v.size()) < 4 + mods + 1) return bad("a tolerance feature whose counts do not fit");
      at = 4 + static_cast<size_t>(mods);
      const long sets = v[at];
      // The set count at `at` is followed by one face count for each set and two closing ints.
      // With 1 modifier and 1 set, at is 5 and the list must hold 5 + 1 + 1 + 2 = 9 ints.
      if (sets < 0 || static_cast<long>(v.size()) != static_cast<long>(at) + 1 + sets + 2)
        return bad("a tolerance feature whose counts do not fit");
      // Faces of the feature itself come first in refs, followed by those of its sets, so the
      // total tells how many leading references must be faces. Own faces 2 and one set of 3 give
      // 5.
      long faces = v[2];
      for (long i = 0; i < sets; ++i) {
        if (v[at + 1 + static_cast<size_t>(i)] < 0) return bad("a tolerance feature whose counts do not fit");
        faces += v[at + 1 + static_cast<size_t>(i)];
      }
      const int datum = v[v.size() - 2];
      // Datum kind 2 may carry further references behind the faces; kinds 0 and 1 must have none
      // beyond them.
      const long refs = static_cast<long>(d.refs.size());
      if (datum < 0 || datum > 2 || refs < faces || (datum != 2 && refs != faces))
        return bad("a tolerance feature whose counts do not fit");
      for (long i = 0; i < faces; ++i) {
        const int f = d.refs[static_cast<size_t>(i)];
        // A zero is a face that was deleted before the save and passes. The unchecked at() depends
        // on the reader having refused unknown pids.
        if (f && !(p.objects.at(f)->type == UF_solid_type && p.objects.at(f)->subtype == UF_solid_face_subtype))
          return bad("a tolerance feature names an object that is no face");
      }
      break;
    }
    case NXK_GDT_FCF: {
      const auto& v = d.ints;
      // v[1] is the number of frame rows, 1 to 100. There is one leading reference plus three for
      // each row, and one real for each row: two rows need 7 references and 2 reals.
      if (v.size() < 2 || v[1] < 1 || v[1] > 100 || d.refs.size() != 1 + 3 * static_cast<size_t>(v[1]) ||
          d.reals.size() != static_cast<size_t>(v[1]))
        return bad("a frame whose counts do not fit");
      // Walks the rows, which start after two ints. A row is 11 fixed ints, a count, and that many
      // further ints. One row with count 2 starts at 2, finds its count at 13 and ends at 16,
      // which must be the list size.
      size_t at = 2;
      for (int r = 0; r < v[1]; ++r) {
        at += 11;
        // The bounds are tested in this order so that v[at] is read only when `at` is inside the
        // list, and the count is known to be non-negative before it is converted to size_t.
        if (at >= v.size() || v[at] < 0 || v.size() < at + 1 + static_cast<size_t>(v[at]))
          return bad("a frame whose counts do not fit");
        at += 1 + static_cast<size_t>(v[at]);
      }
      if (at != v.size()) return bad("a frame whose counts do not fit");
      break;
    }
    case NXK_GDT_SIZE:
      // Eight fixed ints end in a count of the ints behind them, so a count of 2 means 10 ints in
      // all. The first int is a type for which 1, 2, 3 and 5 are accepted.
      if (d.ints.size() < 8 || d.ints[7] < 0 || d.ints.size() != 8 + static_cast<size_t>(d.ints[7]) ||
          d.ints[0] < 1 || d.ints[0] > 5 || d.ints[0] == 4)
        return bad("a size tolerance whose counts do not fit");
      break;
    case NXK_GDT_TARGET:
    case NXK_GDT_DIRECTED:
      // The shape leaves both lists open for these kinds. The test on refs[0] after the switch
      // needs at least one reference, so an empty list has to be refused here.
      if (d.refs.empty() || d.ints.empty()) return bad("a GD&T record without its feature");
      if (d.kind == NXK_GDT_TARGET) {
        // Record kind, number, then an area's four settings; a point's position, an area's sizes.
        const int k = d.ints[0];
        // The record kind decides both lengths: 17, 18 and 19 take 6 ints and 2 reals, 11 takes 2
        // ints and 3 reals, and 12 takes 2 ints and no reals.
        const bool area = k == 17 || k == 18 || k == 19;
        if ((k != 11 && k != 12 && !area) || d.ints.size() != (area ? 6u : 2u) ||
            d.reals.size() != (area ? 2u : k == 11 ? 3u : 0u))
          return bad("a datum target whose counts do not fit");
      } else if (d.ints.size() < 9 || d.ints[8] < 0 || d.ints.size() != 9 + static_cast<size_t>(d.ints[8]) ||
                 d.reals.size() != 3 || d.ints[1] < 1 || d.ints[1] > 5 || d.ints[1] == 4) {
        // Type, then a size tolerance's ints and reals.
        return bad("a directed dimension whose counts do not fit");
      }
      break;
    case NXK_DRF_UD_SYMBOL: {
      // chars, then per char: anchor, point count, per point status (0 draw, 1 move), x, y.
      const auto& v = d.ints;
      if (v.empty() || v[0] < 0) return bad("a user-defined symbol whose counts do not fit");
      size_t at = 1;
      for (int c = 0; c < v[0]; ++c) {
        // Dividing the remaining length by 3 avoids multiplying a point count taken from the file,
        // which could overflow. For one character with two points the list has 9 ints: (9 - 1 - 2)
        // / 3 = 2 points fit, and at ends at 1 + 2 + 6 = 9.
        if (at + 2 > v.size() || v[at + 1] < 0 || (v.size() - at - 2) / 3 < static_cast<size_t>(v[at + 1]))
          return bad("a user-defined symbol whose counts do not fit");
        const size_t points = static_cast<size_t>(v[at + 1]);
        for (size_t k = 0; k < points; ++k) {
          // One point is three ints in a row: the status, then x and y, each from 0 to 127.
          const int* q = &v[at + 2 + 3 * k];
          if (q[0] < 0 || q[0] > 1 || q[1] < 0 || q[1] > 127 || q[2] < 0 || q[2] > 127)
            return bad("a user-defined symbol point out of range");
        }
        at += 2 + 3 * points;
      }
      if (at != v.size()) return bad("a user-defined symbol whose counts do not fit");
      break;
    }
    case NXK_PMI_SMART:
      if (d.ints[0] < 0 || d.ints[0] > 100) return bad("a smart PMI leader count out of range");
      // refs[0] is the product definition and refs[1] the parent; either may be 0. Since
      // references point to earlier objects, a chain of parents cannot form a loop.
      if (d.refs[0] && !is_kind(d.refs[0], NXK_PMI_PD)) return bad("a smart PMI names no product definition");
      if (d.refs[1] && !is_kind(d.refs[1], NXK_PMI_SMART)) return bad("a smart PMI's parent is no smart PMI");
      break;
    case NXK_PMI_PD:
      if (!nxk_pd_shape_valid(d)) return bad("a product definition whose counts do not fit");
      break;
    case NXK_TAB_NOTE: {
      // Sections, header rows, rows, columns: each part of its kind, none twice.
      long total = 0;
      for (int n : d.ints) {
        if (n < 0) return bad("a tabular note whose counts do not fit");
        total += n;
      }
      // The four counts must add up to the reference count, which is what lets the loop below step
      // `at` through refs without a bounds test. At least one section is required.
      if (d.ints[0] < 1 || total != static_cast<long>(d.refs.size()))
        return bad("a tabular note whose counts do not fit");
      std::set<int> seen;
      size_t at = 0;
      // References are grouped in the order of the counts. Rows appear twice because header rows
      // and body rows are listed apart, and ints[0] of the row's own record must agree with the
      // group: 1 in the header group, 0 in the other.
      const int kinds[4] = {NXK_TAB_SECTION, NXK_TAB_ROW, NXK_TAB_ROW, NXK_TAB_COLUMN};
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < d.ints[static_cast<size_t>(k)]; ++i, ++at) {
          const int pid = d.refs[at];
          if (!pid) continue;  // a part deleted before the save
          // is_kind has to come first: it proves that the row has a record, and an accepted row
          // record has four ints, so ints[0] can be read afterwards. The set insertion fails for a
          // pid that is already listed.
          if (!is_kind(pid, kinds[k]) || !seen.insert(pid).second ||
              ((k == 1 || k == 2) && p.objects.at(pid)->drf->ints[0] != (k == 1 ? 1 : 0)))
            return bad("a tabular note names a part that is not of its kind");
        }
      break;
    }
    case NXK_TAB_SECTION:
      if (d.ints[0] < 0 || d.ints[2] < 1 || d.ints[2] > 9) return bad("a tabular note section setting out of range");
      break;
    case NXK_TAB_ROW:
      if (d.ints[0] != 0 && d.ints[0] != 1) return bad("a tabular note row's header flag is not 0 or 1");
      break;
    case NXK_PMI_REGION: {
      // The first ints[1] + ints[2] references are curves. More references may follow them, so the
      // sum may be smaller than the list but not larger.
      if (d.ints[0] < 0 || d.ints[0] > 9 || d.ints[1] < 0 || d.ints[2] < 0 ||
          static_cast<long>(d.ints[1]) + d.ints[2] > static_cast<long>(d.refs.size()))
        return bad("a PMI region whose counts do not fit");
      // Its boundary and hatch curves are curves.
      for (long i = 0; i < static_cast<long>(d.ints[1]) + d.ints[2]; ++i) {
        const int pid = d.refs[static_cast<size_t>(i)];
        if (!pid) continue;
        const int t = p.objects.at(pid)->type;
        if (t != UF_line_type && t != UF_circle_type && t != UF_conic_type && t != UF_spline_type)
          return bad("a PMI region curve that is no curve");
      }
      double q[3][3];
      // The first three reals are skipped; the nine after them are the rows of a 3 by 3 matrix, so
      // row 1 is read from reals 6 to 8.
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) q[r][k] = d.reals[static_cast<size_t>(3 + 3 * r + k)];
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
          const double dot = q[r][0] * q[k][0] + q[r][1] * q[k][1] + q[r][2] * q[k][2];
          // Each row times itself must give 1 and times another row 0, within 1e-9. The test does
          // not look at handedness, so a mirrored set of axes passes as well.
          if (std::fabs(dot - (r == k ? 1.0 : 0.0)) > 1e-9) return bad("a PMI region plane that is not orthonormal");
        }
      break;
    }
    case NXK_DRF_CENTERLINE:
      // The ends are compared exactly: reals 0 to 2 against reals 3 to 5. Ends that differ in one
      // coordinate by any amount are accepted.
      if (d.reals[0] == d.reals[3] && d.reals[1] == d.reals[4] && d.reals[2] == d.reals[5])
        return bad("a centreline whose ends meet");
      break;
    case NXK_TAB_CELL:
      if ((d.refs[0] && !is_kind(d.refs[0], NXK_TAB_ROW)) || (d.refs[1] && !is_kind(d.refs[1], NXK_TAB_COLUMN)))
        return bad("a tabular note cell names no row and column");
      break;
    case NXK_DRF_GDT_SYMBOL:
      if (d.ints[3] != NXK_GDT_DIM_FCF && d.ints[3] != NXK_GDT_DIM_DATUM)
        return bad("a GD&T symbol kind is not 10 or 11");
      break;
    case NXK_DRF_WELD:
      if (d.ints[0] < 1 || d.ints[0] > 3 || d.ints[2] < 0 || d.ints[2] > 99 || d.ints[3] < 0 ||
          d.ints[3] > 99 || (d.ints[4] != 0 && d.ints[4] != 1) || (d.ints[5] != 0 && d.ints[5] != 1))
        return bad("a weld symbol setting out of range");
      // Both rows exist here because the shape demands exactly two for a weld.
      if (d.rows[0].size() > NXK_MAX_TEXT || d.rows[1].size() > NXK_MAX_TEXT)
        return bad("a weld text longer than 132 bytes");
      break;
    default: break;
  }
  // Frames, size tolerances and directed dimensions belong to a tolerance feature.
  if ((d.kind == NXK_GDT_FCF || d.kind == NXK_GDT_SIZE || d.kind == NXK_GDT_DIRECTED ||
       d.kind == NXK_GDT_INSTANCE || d.kind == NXK_GDT_TARGET) &&
      d.refs[0] && !is_kind(d.refs[0], NXK_GDT_FEATURE))
    return bad("a GD&T record names no tolerance feature");
  return true;
}

}  // namespace

std::string nxk_write_drafting_prefs(const nxk_part& p) {
  // Any one setting that differs from its default makes the whole line necessary, since the line
  // has no optional parts except the lettering at its end. A new part-level setting has to join
  // this test as well, or it is lost when it is the only one changed.
  if (p.drf_prefs_set != 1 && p.cre_widths.empty() && !p.text_above_leader &&
      p.gdt_standard == 1 && p.gdt_edge_selection == 1 && !p.drf_lettering_set)
    return "";
  // When the preferences were not set but another value forces the line, the defaults for the
  // part's units fill the block. Reading such a line marks the preferences as set.
  const nxk_drf_prefs s = p.drf_prefs_set == 1 ? p.drf_prefs : nxk_drf_default_prefs(p.units);
  std::string out = "PREFS" + prefs_words(s) + num(static_cast<int>(p.cre_widths.size()));
  // The map is ordered by (type, subtype), so the entries come out strictly ascending, which
  // nxk_read_drafting_prefs insists on.
  for (const auto& kv : p.cre_widths) out += num(kv.first.first) + num(kv.first.second) + num(kv.second);
  out += num(p.text_above_leader) + num(p.gdt_standard) + num(p.gdt_edge_selection);
  // The lettering block goes last because the reader recognises it by words still being left on
  // the line. Anything added behind it must keep that working for lines without it.
  if (p.drf_lettering_set) {
    out += num(NXK_DRF_LETTERING_INTS);
    for (int v : p.drf_lettering_ints) out += num(v);
    out += num(NXK_DRF_LETTERING_REALS);
    for (double v : p.drf_lettering_reals) out += real(v);
  }
  return out + "\n";
}

std::string nxk_write_drafting(const nxk_part& p, const nxk_object& o) {
  if (!o.drf) return "";
  const nxk_drf& d = *o.drf;
  // A datum object or reference that is gone is written as 0.
  auto live = [&](int pid) {
    // A pid of 0 is looked up like any other, and a missing or dead object gives 0, which the
    // reader accepts as "none". Only references are filtered; o.pid itself is written as it is.
    auto it = p.objects.find(pid);
    return it != p.objects.end() && it->second->alive ? pid : 0;
  };
  // The sequence written from here on is the one that nxk_read_drafting consumes, and each list is
  // preceded by its count, so both functions must change together.
  std::string out = "D" + num(o.pid) + num(d.kind) + " view=" + std::to_string(live(d.view)) +
                    real(d.value);
  for (double v : d.origin) out += real(v);
  out += num(static_cast<int>(d.datums.size()));
  for (const nxk_drf_datum& t : d.datums)
    out += num(live(t.object)) + num(live(t.view)) + num(t.assoc) + num(t.modifier) +
           num(live(t.object2)) + real(t.pos[0]) + real(t.pos[1]);
  out += num(static_cast<int>(d.rows.size()));
  for (const std::string& r : d.rows) out += " " + nxk_prt_string(r);
  out += num(static_cast<int>(d.appended.size()));
  for (const nxk_drf_appended& a : d.appended) {
    out += num(a.location) + num(static_cast<int>(a.lines.size()));
    for (const std::string& l : a.lines) out += " " + nxk_prt_string(l);
  }
  out += num(static_cast<int>(d.ints.size()));
  for (int v : d.ints) out += num(v);
  out += num(static_cast<int>(d.refs.size()));
  for (int v : d.refs) out += num(live(v));
  out += num(static_cast<int>(d.reals.size()));
  for (double v : d.reals) out += real(v);
  return out + prefs_words(d.prefs) + "\n";
}

bool nxk_read_drafting_prefs(const std::string& line, size_t at, nxk_part* p,
                             std::vector<std::string>* fields, std::string* why) {
  words w(line, at, fields);
  // Everything is read into locals first and stored in *p after the last check, so a faulty line
  // leaves the part's settings untouched. Only *fields and *why may have changed by then.
  nxk_drf_prefs s;
  int n = 0;
  // The comma expression stores the message and then yields false, so text and result are set in
  // one statement.
  if (!w.prefs(&s) || !w.integer(&n, 0, 200, "the width count")) return *why = w.error, false;
  std::map<std::pair<int, int>, int> widths;
  for (int i = 0; i < n; ++i) {
    int type = 0, subtype = 0, width = 0;
    if (!w.integer(&type, UF_drafting_entity_type, UF_dimension_type, "a width's type") ||
        !w.integer(&subtype, -1, 99, "a width's subtype") ||
        !w.integer(&width, 0, 13, "a width"))
      return *why = w.error, false;
    if (!nxk_width_valid(width)) return *why = "a creation width is not one of NX's", false;
    // Keys must rise strictly, so the last map entry is the only one to compare with. An equal key
    // is refused too, and therefore no width silently replaces an earlier one.
    if (!widths.empty() && !(widths.rbegin()->first < std::make_pair(type, subtype)))
      return *why = "creation widths out of order", false;
    widths[{type, subtype}] = width;
  }
  int leader = 0;
  if (!w.integer(&leader, 0, 99, "the leader option")) return *why = w.error, false;
  int standard = 1, edges = 1;
  if (!w.integer(&standard, 1, 2, "the tolerancing standard") ||
      !w.integer(&edges, 1, 3, "the edge selection"))
    return *why = w.error, false;
  // Files written before the lettering values were kept end here.
  int lettering_ints[10] = {};
  double lettering_reals[10] = {};
  // Words left after the edge selection mean that the lettering block is present; once begun, it
  // must be complete.
  const bool lettering = w.at != line.size();
  if (lettering) {
    int ni = 0, nr = 0;
    // Lower and upper limit are the same, so the count must match exactly.
    if (!w.integer(&ni, NXK_DRF_LETTERING_INTS, NXK_DRF_LETTERING_INTS, "the lettering int count"))
      return *why = w.error, false;
    for (int& v : lettering_ints)
      if (!w.integer(&v, -(1 << 30), 1 << 30, "a lettering value")) return *why = w.error, false;
    if (!w.integer(&nr, NXK_DRF_LETTERING_REALS, NXK_DRF_LETTERING_REALS, "the lettering real count"))
      return *why = w.error, false;
    for (double& v : lettering_reals)
      if (!w.real(&v, "a lettering value")) return *why = w.error, false;
  }
  if (w.at != line.size()) return *why = "extra fields after PREFS", false;
  // From here nothing can fail. A line without the block leaves the part's lettering values and
  // their flag as they were.
  if (lettering) {
    std::copy(std::begin(lettering_ints), std::end(lettering_ints), p->drf_lettering_ints);
    std::copy(std::begin(lettering_reals), std::end(lettering_reals), p->drf_lettering_reals);
    p->drf_lettering_set = 1;
  }
  p->gdt_standard = standard;
  p->gdt_edge_selection = edges;
  p->drf_prefs = s;
  p->drf_prefs_set = 1;
  p->cre_widths = std::move(widths);
  p->text_above_leader = leader;
  return true;
}

bool nxk_read_drafting(const std::string& line, size_t at, const nxk_part& p, nxk_object* o,
                       std::vector<std::string>* fields, std::string* why) {
  words w(line, at, fields);
  int pid = 0;
  auto fail = [&](const std::string& e) {
    *why = e;
    return false;
  };
  // The short circuit matters: o is tested before o->pid is used, and the pid is read before it is
  // compared. The record must belong to the object passed in.
  if (!o || !w.integer(&pid, 1, 1 << 30, "the pid") || pid != o->pid)
    return fail("a drafting record that follows no object of its pid");
  if (o->drf) return fail("a second drafting record");
  // The record is built in a local and handed to the object only when the whole line has been
  // read.
  nxk_drf d;
  if (!w.integer(&d.kind, 1, NXK_DRF_FIXTURE_LAST, "the drafting kind") ||
      !w.keyed("view", &d.view, 0, 1 << 30) || !w.real(&d.value, "the value"))
    return fail(w.error);
  // Known kinds lie in two ranges with a gap between them. The integer limits cover just the outer
  // ends, so the gap is refused here.
  if (d.kind > NXK_DRF_KIND_LAST && d.kind < NXK_DRF_FIXTURE_FIRST)
    return fail("a drafting kind that is not known");
  int type = 0, subtype = 0;
  // The object was already given a type and subtype, and the record must agree with both. The one
  // exception is an angular dimension, whose object may also have the major-angle subtype.
  nxk_drf_type_of(d.kind, &type, &subtype);
  if (o->type != type || (o->subtype != subtype && !(d.kind == NXK_DRF_ANGULAR &&
                                                      o->subtype == UF_dim_angular_major_subtype)))
    return fail("a drafting kind that does not fit its object's type");
  auto view_ok = [&](int v) {
    // earlier() runs first, which makes the at() behind it valid for any non-zero pid.
    return earlier(p, v, pid) && (v == 0 || p.objects.at(v)->type == UF_view_type);
  };
  if (!view_ok(d.view)) return fail("a drafting object's view names no earlier view");
  for (double& v : d.origin)
    if (!w.real(&v, "an origin")) return fail(w.error);
  // One variable serves for every count in the line; each read replaces the previous value before
  // the next loop uses it.
  int n = 0;
  if (!w.integer(&n, 0, 2, "the datum count")) return fail(w.error);
  for (int i = 0; i < n; ++i) {
    nxk_drf_datum t;
    if (!w.integer(&t.object, 0, 1 << 30, "a datum object") || !w.integer(&t.view, 0, 1 << 30, "a datum view") ||
        !w.integer(&t.assoc, 1, 5, "a datum association") ||
        !w.integer(&t.modifier, -(1 << 30), 1 << 30, "a datum modifier") ||
        !w.integer(&t.object2, 0, 1 << 30, "a second datum object") ||
        !w.real(&t.pos[0], "a datum position") || !w.real(&t.pos[1], "a datum position"))
      return fail(w.error);
    // The integer range 1 to 5 lets 4 through, so it is refused separately.
    if (t.assoc == 4) return fail("a datum association is not 1, 2, 3 or 5");
    if (!earlier(p, t.object, pid) || !earlier(p, t.object2, pid))
      return fail("a datum names no earlier object of the file");
    if (!view_ok(t.view)) return fail("a datum's view names no earlier view");
    d.datums.push_back(t);
  }
  if (!w.integer(&n, 0, 100, "the row count")) return fail(w.error);
  for (int i = 0; i < n; ++i) {
    std::string r;
    if (!w.string(&r, "", NXK_DRF_MAX_ROW)) return fail(w.error);
    d.rows.push_back(std::move(r));
  }
  if (!w.integer(&n, 0, 4, "the appended text count")) return fail(w.error);
  // One bit for each appended location already read. Locations 2 and 0 make it 4 and then 5;
  // another 2 finds bit 4 set and is refused. With locations 0 to 3 this also fits the limit of
  // four entries.
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    nxk_drf_appended a;
    int k = 0;
    if (!w.integer(&a.location, 0, 3, "an appended location") ||
        !w.integer(&k, 1, 100, "an appended line count"))
      return fail(w.error);
    if (seen & (1 << a.location)) return fail("an appended location repeated");
    seen |= 1 << a.location;
    for (int j = 0; j < k; ++j) {
      std::string l;
      if (!w.string(&l, "", NXK_DRF_MAX_ROW)) return fail(w.error);
      a.lines.push_back(std::move(l));
    }
    d.appended.push_back(std::move(a));
  }
  if (!w.integer(&n, 0, k_max_items, "the int count")) return fail(w.error);
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (!w.integer(&v, -(1 << 30), 1 << 30, "an int")) return fail(w.error);
    d.ints.push_back(v);
  }
  if (!w.integer(&n, 0, k_max_items, "the reference count")) return fail(w.error);
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (!w.integer(&v, 0, 1 << 30, "a reference")) return fail(w.error);
    // Checking each reference as it is read is what allows kind_valid to look references up
    // without testing again.
    if (!earlier(p, v, pid)) return fail("a drafting reference names no earlier object of the file");
    d.refs.push_back(v);
  }
  if (!w.integer(&n, 0, k_max_items, "the real count")) return fail(w.error);
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (!w.real(&v, "a real")) return fail(w.error);
    d.reals.push_back(v);
  }
  if (!w.prefs(&d.prefs)) return fail(w.error);
  if (w.at != line.size()) return fail("extra fields after D");
  // Files written before GD&T symbols kept their kind: the kind their text gives.
  if (d.kind == NXK_DRF_GDT_SYMBOL && d.ints.size() == 3) d.ints.push_back(nxk_drf_gdt_dim_type(d.rows));
  std::string bad;
  // kind_valid reads the record through the object, so it is attached first and taken off again on
  // a fault. The object then looks as if no record had been read.
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  if (!kind_valid(p, *o, &bad)) {
    o->drf.reset();
    return fail(bad);
  }
  return true;
}

void nxk_take_drafting_state(nxk_part* from, nxk_part* to) {
  // Copies the flags and moves the texts and widths, so `from` should not be used for its drafting
  // state afterwards. The list is by hand: a part-level field missing here keeps its old value in
  // `to`.
  to->drf_prefs = std::move(from->drf_prefs);
  to->drf_prefs_set = from->drf_prefs_set;
  to->cre_widths = std::move(from->cre_widths);
  to->text_above_leader = from->text_above_leader;
  to->gdt_standard = from->gdt_standard;
  to->gdt_edge_selection = from->gdt_edge_selection;
  // The lettering values are copied whether or not they were set; the flag below tells if they
  // count.
  std::copy(std::begin(from->drf_lettering_ints), std::end(from->drf_lettering_ints), to->drf_lettering_ints);
  std::copy(std::begin(from->drf_lettering_reals), std::end(from->drf_lettering_reals), to->drf_lettering_reals);
  to->drf_lettering_set = from->drf_lettering_set;
}
