// tolvane's keyword stages: the common rows of group 1 and the log switches, mavrin's NX
// reader rows (with tolvane's own forms where its keywords differ), then the CATIA V4
// model keywords.
#include "framework/keyword_tolvane.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// Wraps statements in a lambda that captures nothing, which is what lets it convert to the plain
// function pointer kw_action. The body is a single macro argument, so a comma in it has to sit
// inside parentheses; braces do not protect it. The cast to void keeps rows that ignore the scan
// free of unused-parameter warnings.
#define DO(body) [](kw_scan & s) { (void)s; body; }

// Row actions cannot carry state of their own, so they write straight into the global option
// records through these short names. A keyword given twice therefore simply overwrites what the
// first one set.
nx_read_options_rec& nx = nx_read_options;
tolvane_options_rec& tv = tolvane_options;

// Compares case-sensitively and looks at the first spelling only. The null test is for rows with
// no spelling, since strcmp must not be given a null pointer.
bool first_name_is(const kw_row& row, const char* name) {
  return row.names[0] && std::strcmp(row.names[0], name) == 0;
}

// The rows with tolvane's forms in place of those named in `own` (matched by their first
// spelling) and without the rows named in `drop`.
std::vector<kw_row> with_own_rows(std::span<const kw_row> rows, std::span<const kw_row> own,
                                  std::span<const char* const> drop = {}) {
  // Rows keep the order of `rows`, because in a first-match group the order decides which of two
  // matching rows wins. A replacement takes the place of the row it replaces. An own row whose
  // first spelling occurs nowhere in `rows` is never added, so a misspelt first name loses the row
  // without a message.
  std::vector<kw_row> out;
  for (const kw_row& row : rows) {
    bool dropped = false;
    // Dropping is tested before replacing, so a name given in both lists ends up absent.
    for (const char* d : drop) dropped = dropped || first_name_is(row, d);
    if (dropped) continue;
    const kw_row* pick = &row;
    // The search does not stop at the first hit, so if two own rows share a first spelling the
    // later one is used.
    for (const kw_row& o : own)
      if (row.names[0] && first_name_is(o, row.names[0])) pick = &o;
    out.push_back(*pick);
  }
  return out;
}

// True when some row took the word. The stage loop ignores the result, because each later stage
// has its turn whether or not an earlier one matched.
bool first_match(std::span<const kw_row> rows, kw_scan& s) {
  return kw_run_group(kw_group{rows, kw_group_mode::first_match}, s);
}

// ---- stage 1: the common rows ----

// Either keyword leaves entity messages on; only the log classes follow it.
void entity_messages(int on) {
  run_options.entity_messages = 1;
  progress_log.readents = on;
  progress_log.writeents = on;
}

constexpr kw_row kEntMessages[] = {
    {kw_match::two, {"ent_messages"}, DO(entity_messages(1))},
    {kw_match::two, {"no_ent_messages"}, DO(entity_messages(0))},
};

// Built on the first call and kept for the life of the program. This way kw_group1, defined in
// another source file, is not read while this file's own globals are being initialised, and spans
// over the vector stay valid because it is never changed afterwards.
const std::vector<kw_row>& stage1_rows() {
  static const std::vector<kw_row> rows = [] {
    // The first spelling of each entry is the key that finds the common row to replace; further
    // spellings only widen what the new row accepts. Keep the first one identical to that of the
    // common row.
    std::vector<kw_row> own = {
        {kw_match::lower, {"progress_bar_rd"}, DO(progress_log.progress_bar = 11)},
        {kw_match::lower, {"progress_bar_wr"}, DO(progress_log.progress_bar = 21)},
        // Read and left for the next position.
        {kw_match::two, {"surf_check_tol", "surf_chck_tol"}, DO(kw_read_surf_check_tol(s))},
        {kw_match::family_contains, {"ent_messages"}, nullptr, kEntMessages},
        {kw_match::first31, {"create_default_visibility_state_view", "CREATE_DEFAULT_VISIBILITY_STATE_VIEW"},
         DO(tess_options.visibility_state_view = 1)},
        {kw_match::first31, {"create_named_visibility_state_view", "CREATE_NAMED_VISIBILITY_STATE_VIEW"}, DO({
           if (kw_take_text(s, tess_options.visibility_view_name, &tess_options.visibility_view_name_set))
             tess_options.visibility_state_view = 1;
         })},
    };
    // The axis-system group family also in upper case, with the common members.
    for (const kw_row& row : kw_group1)
      if (first_name_is(row, "remove_groups_with_axis_systems"))
        own.push_back({row.match, {"remove_groups_with_axis_systems", "REMOVE_GROUPS_WITH_AXIS_SYSTEMS"},
                       row.action, row.members});
    // Merging has to wait until here, since the axis-system entry copies its match, action and
    // members from the common row and only then joins the own list.
    return with_own_rows(kw_group1, own);
  }();
  return rows;
}

// ---- stage 2: log switches, then the NX read switches ----

const std::vector<kw_row>& stage2_rows() {
  static const std::vector<kw_row> rows = [] {
    // Read, not taken: the value is examined at the next position too (port_no likewise).
    static constexpr kw_row own[] = {
        {kw_match::any, {"xsec_org_adjust", "xsec_org_adjust_on"}, DO(kw_read_xsec_org_adjust(s))},
        {kw_match::any, {"pmi_assoc_limit", "pmi_assoc_limit_on"}, DO(kw_read_pmi_assoc_limit(s))},
    };
    // With these two rows gone, stage 2 has no NX row under those first names, and such a word
    // goes on to the later stages unclaimed by them.
    static constexpr const char* drop[] = {"ascii", "binary"};
    // The log switches come first, so where a word would match both a log switch and an NX row,
    // the log switch decides and the NX row is not tried.
    std::vector<kw_row> out(log_switch_keyword_rows().begin(), log_switch_keyword_rows().end());
    const std::vector<kw_row> nx_rows = with_own_rows(nx_reader_keyword_rows2(), own, drop);
    out.insert(out.end(), nx_rows.begin(), nx_rows.end());
    return out;
  }();
  return rows;
}

// ---- stage 3: port, reference sets, layers ----

const std::vector<kw_row>& stage3_rows() {
  static const std::vector<kw_row> rows = [] {
    // The reader consumes nothing, so after `port_no 5000` the scan position is still on
    // `port_no`. Stage 4 then tests `port_no` too, and 5000 is tested as a keyword at the next
    // position.
    static constexpr kw_row own[] = {{kw_match::any, {"port_no"}, DO(kw_read_port_no(s))}};
    return with_own_rows(nx_reader_keyword_rows3(), own);
  }();
  return rows;
}

// ---- stage 4: the NX read keywords, then the CATIA V4 model ----

// A 3D view reading that was not chosen (-1) becomes on; one switched off stays off.
void read_pmi(int mode) {
  // The mode is overwritten each time, so the last PMI keyword on the line decides it. The
  // absolute value turns -1 into 1 and leaves 0 and 1 as they are.
  nx.read_pmi = mode;
  nx.read_views = std::abs(nx.read_views);
}

void act_trim_infinite_surfs_tol(kw_scan& s) {
  const char* w = s.word();
  const char* v = s.next();
  if (!v) {
    kw_say("Error - %s option specified but no value supplied\n", w);
    return;
  }
  // A word with no number reads as 0, which passes the test below and is taken as the extension.
  // Only a negative number is refused: it stores -1 and is left unconsumed, so the scan looks at
  // it again at the next position.
  const double x = kw_real(v);
  if (x < 0) {
    kw_say("Error - %s value invalid - %s, infinite surface trimming switched OFF\n", w, v);
    ps_reader_options.infinite_trim_extension = -1.0;
    return;
  }
  ps_reader_options.infinite_trim_extension = x;
  s.consume();
}

// A tolerance above 0 taken into field; other values stay for the next position.
void take_facet_tol(kw_scan& s, double& field, const char* missing, const char* invalid) {
  const char* v = s.next();
  if (!v) {
    kw_say("%s", missing);
    return;
  }
  const double x = kw_real(v);
  // Written as a negation so that NaN is refused along with zero and negatives. `soltol 0.05`
  // stores 0.05 and uses up both words; `soltol force` prints the invalid message, keeps the old
  // tolerance and leaves `force` to act as a keyword of its own.
  if (!(x > 0)) {
    kw_say("%s", invalid);
    return;
  }
  field = x;
  s.consume();
}

// Display-type words: the line code (up to max_code), the point code, or -1.
int line_code(const char* w, int max_code) {
  // The position in this list is the stored code, so the order must not change. max_code cuts the
  // list for each caller: `phantom` gives 4 when the limit is 4 or 5, but -1 when it is 3. The
  // second loop bound keeps the index inside the six entries.
  static constexpr const char* kWords[] = {"solid", "dotted", "dashed", "dot-dash", "phantom", "break"};
  if (!w) return -1;
  for (int code = 0; code <= max_code && code < 6; ++code)
    if (kw_equal_two(w, kWords[code])) return code;
  return -1;
}

int point_code(const char* w) {
  // The row index is the stored code, and the spellings in a row are compared exactly, so `Dot` is
  // not recognised. Null and unknown words both give -1, which callers read as "not a point type".
  static constexpr const char* kWords[4][3] = {
      {"dot", "DOT", "."}, {"plus", "PLUS", "+"}, {"cross", "CROSS", "x"}, {"star", "STAR", "*"}};
  if (!w) return -1;
  for (int code = 0; code < 4; ++code)
    for (const char* k : kWords[code])
      if (std::strcmp(w, k) == 0) return code;
  return -1;
}

// A boundary or edge: visible with type 0, then "off" hides it or a line word 0-3 sets
// the type; any other word stays for the next position.
void take_boundary(kw_scan& s, int& visible, int& type) {
  // Both fields are set before the next word is looked at, so the keyword works alone and a repeat
  // clears an earlier type. `plane_boundary dashed` gives visible 1 and type 2; `plane_boundary
  // phantom` gives 1 and 0 and leaves `phantom` unconsumed, as its code 4 is above the limit of 3.
  visible = 1;
  type = 0;
  const char* v = s.next();
  if (!v) return;
  if (std::strcmp(v, "off") == 0 || std::strcmp(v, "OFF") == 0) {
    visible = 0;
    s.consume();
    return;
  }
  const int code = line_code(v, 3);
  if (code < 0) return;
  type = code;
  s.consume();
}

// A display type read into field when the next word is one.
void take_line_type(kw_scan& s, int& field, int max_code, const char* missing) {
  const char* v = s.next();
  if (!v) {
    screen_message("%s", missing);
    return;
  }
  const int code = line_code(v, max_code);
  // An unrecognised word leaves the field untouched. Callers that want the bare keyword to mean a
  // solid line therefore set the field to 0 before calling, as the face, vol and skin isoparm rows
  // do.
  if (code < 0) return;
  field = code;
  s.consume();
}

void take_point_type(kw_scan& s, int& field, const char* missing) {
  const char* v = s.next();
  if (!v) {
    screen_message("%s", missing);
    return;
  }
  const int code = point_code(v);
  if (code < 0) return;
  field = code;
  s.consume();
}

// An isoparm count: the integer of the next word when 0-99, else 1.
void take_isoparm_count(kw_scan& s, int& field, const char* missing) {
  const char* v = s.next();
  if (!v) {
    screen_message("%s", missing);
    return;
  }
  const int n = kw_int(v);
  // The next word is used up whatever it holds, even if it is another keyword. `12` stores 12,
  // `150` is out of range and stores 1, and a word without digits reads as 0 and stores 0.
  field = (n >= 0 && n <= 99) ? n : 1;
  s.consume();
}

// Thickness in tenths: ten times the number, truncated, when it lies in 1..max_tenths.
void take_thickness(kw_scan& s, int& field, int max_tenths) {
  const char* v = s.next();
  if (!v) return;
  const double tenths = 10.0 * kw_real(v);
  // The range is tested before the cast, so a huge number never reaches the conversion to int.
  // With a limit of 60, `0.75` becomes 7.5 and stores 7, while `6.5` becomes 65 and falls back to
  // 2. Text without a number reads as 0 and also stores 2; in each case the word is consumed.
  field = (tenths >= 1 && tenths < max_tenths + 1) ? static_cast<int>(tenths) : 2;
  s.consume();
}

void tolerance_missing(const char* line) {
  screen_message("%s", line);
  screen_message("************************\n");
  screen_message("A tolerance must be given with this option ");
  screen_message("************************\n");
}

// A nonzero number is taken: above 0 it is the tolerance, below 0 the tolerance is
// `negative`. Zero or no number stays for the next position. True when taken.
bool take_nonzero_tol(kw_scan& s, double& field, double negative, const char* missing, const char* invalid) {
  const char* v = s.next();
  if (!v) {
    tolerance_missing(missing);
    return false;
  }
  const double x = kw_real(v);
  if (x == 0) {
    screen_message("%s", invalid);
    return false;
  }
  // The sign only selects which value is stored; the size of a negative number is lost. `surfopt
  // -5` stores -1, `pcurve_to_arc -5` stores 0.0001, and `surfopt 0.01` stores 0.01. The result
  // lets the surfopt row set its switch only once a tolerance has been taken.
  field = x > 0 ? x : negative;
  s.consume();
  return true;
}

void act_debug_level(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    screen_message("DEBUG_LEVEL option specified with no value\n");
    return;
  }
  const int n = kw_int(v);
  // Zero, and text that reads as zero, becomes level 1, so giving this keyword with a value never
  // stores 0. Negative numbers are kept as given, and the word is consumed in every case.
  tv.debug_level = n == 0 ? 1 : n;
  s.consume();
}

void act_catia_v3() {
  // act_solide only tests this field for being nonzero. The two functions check each other, so V3
  // wins in either order: `solide v3` clears solide here, and `v3 solide` clears it there.
  tv.catia_v3 = 3697;
  // Looks at the draft mode as it stands when this keyword is reached. Only a message is printed;
  // the mode itself is not changed.
  if (read_options.draft_mode != -1)
    screen_message("Incompatable arguments DRAFT and V3 used. Drawings will not be translated.\n");
  if (tv.solide != 0) {
    tv.solide = 0;
    screen_message("Incompatable arguments SOLIDE and V3 used. Solide will not be created.\n");
  }
}

void act_solide(int code, const char* clash) {
  // The code is stored first and taken back if V3 was already seen, so after a clash solide is 0
  // even if an earlier keyword had set it.
  tv.solide = code;
  if (tv.catia_v3 == 0) return;
  tv.solide = 0;
  screen_message("%s", clash);
  screen_message("Solide will not be created.\n");
}

void act_maxtol(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    screen_message("MAXTOL option specified with no tolerance value\n");
    return;
  }
  const double x = kw_real(v);
  if (!(x > 0)) {
    screen_message("Invalid MAXTOL tolerance value supplied\n");
    return;
  }
  // The value and its marker are written together, and only after the number has passed. A missing
  // or refused value leaves the result of an earlier maxtol in place.
  tv.maxtol = x;
  tv.maxtol_given = 30696;
  s.consume();
}

void act_model_dimension(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    screen_message("MODEL_DIMENSION option specified with no dimension value\n");
    return;
  }
  const double x = kw_real(v);
  if (!(x > 0)) {
    screen_message("Invalid MODEL_DIMENSION value supplied\n");
    return;
  }
  tv.model_dimension = x;
  tv.model_dimension_given = 210797;
  // Looks two words ahead while the position is still on the keyword. For `mdim 5000 mm` the value
  // and unit are consumed together and the scan resumes after `mm`. If the third word is not a
  // unit, only the value is consumed, the stored unit keeps its earlier setting, and that word is
  // tested as a keyword.
  const char* unit = s.next(2);
  if (unit && (std::strcmp(unit, "MM") == 0 || std::strcmp(unit, "mm") == 0)) {
    tv.model_dimension_unit = 1;
    s.consume(2);
  } else if (unit && (std::strcmp(unit, "inch") == 0 || std::strcmp(unit, "INCH") == 0)) {
    tv.model_dimension_unit = 2;
    s.consume(2);
  } else {
    s.consume();
  }
}

// access() checks with the real user and group of the process, not the effective ones.
bool readable_file(const char* name) { return access(name, R_OK) == 0; }
bool existing_file(const char* name) { return access(name, F_OK) == 0; }

void act_startpart(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    screen_message("STARTPART option specified with no filename\n");
    progress_option("STARTPART option specified with no filename\n");
    return;
  }
  // Existence is tested before readability because the read check also fails for a missing file,
  // and the two cases have different messages. Either failure keeps the earlier start part and
  // leaves the name unconsumed.
  if (!existing_file(v)) {
    screen_message("Error STARTPART %s doesn't exist\n", v);
    progress_error("Error STARTPART %s doesn't exist\n", v);
    return;
  }
  if (!readable_file(v)) {
    screen_message("Error User cannot read STARTPART %s\n", v);
    progress_error("Error User cannot read STARTPART %s\n", v);
    return;
  }
  tv.start_part = v;
  progress_option("\nUsing start part %s\n", v);
  s.consume();
}

void act_vossel_min(kw_scan& s) {
  // The refit is switched on first, so the keyword works as the last word of the line with the
  // width already stored. If a word follows, its number is stored even when it is not above 0, and
  // then the refit goes off and the word stays: `vossel_min nurbs` stores width 0, refit 0, and
  // `nurbs` is tested next.
  tv.vossel_refit = 1;
  const char* v = s.next();
  if (!v) return;
  const double x = kw_real(v);
  tv.vossel_min_width = x;
  if (!(x > 0)) {
    tv.vossel_refit = 0;
    return;
  }
  s.consume();
}

void act_version(kw_scan& s) {
  const char* v = s.next();
  if (!v) return;
  // Takes exactly three characters whose number is above 1.5: `4.2` is accepted, while `4.21` is
  // too long and `1.5` is not above the limit. A refused word clears any version set before and
  // stays for the next position; with no word at all the earlier version is kept.
  if (std::strlen(v) == 3 && kw_real(v) > 1.5) {
    tv.version = v;
    tv.version_set = true;
    s.consume();
  } else {
    tv.version.clear();
    tv.version_set = false;
  }
}

void act_simplify(kw_scan& s) {
  // The switch goes on even without a usable number; the tolerance already stored then applies and
  // the following word is left alone.
  tv.simplify = 1;
  const char* v = s.next();
  if (!v) return;
  const double x = kw_real(v);
  if (!(x > 0)) return;
  tv.simplify_tol = x;
  s.consume();
}

// A file type that leaves the mainframe model; the text after it is held when one follows.
void file_type(kw_scan& s, int type, std::string* text, bool* set) {
  // Mirrors the `mvs` row, which sets mvs to 1 and the file type to 0, so whichever of these
  // keywords comes last decides. kw_take_text accepts whatever word follows, so `session nurbs`
  // uses `nurbs` as the session name and not as a keyword.
  tv.file_type = type;
  tv.mvs = 0;
  if (text) kw_take_text(s, *text, set);
}

void act_catia_fillet(kw_scan& s) {
  tv.catia_fillet = 1;
  // Reset before the value is read, so a repeat without a number drops an earlier tolerance. Zero,
  // or text that reads as zero, prints the message; a negative number leaves -1 in silence.
  // Neither is consumed.
  tv.catia_fillet_tol = -1.0;
  const char* v = s.next();
  if (!v) return;
  const double x = kw_real(v);
  if (x > 0) {
    tv.catia_fillet_tol = x;
    s.consume();
  } else if (x == 0) {
    screen_message("Invalid CATIA_FILLET tolerance supplied\n");
  }
}

void act_sew_check(kw_scan& s) {
  // Without a positive number the result is check 1 with tolerance 0; with one, as in `sew_check
  // 0.01`, it is check 2 with tolerance 0.01. Both fields are rewritten each time, so nothing
  // remains from an earlier sew_check.
  tv.sew_check = 1;
  tv.sew_tol = 0.0;
  const char* v = s.next();
  if (!v) return;
  const double x = kw_real(v);
  if (!(x > 0)) return;
  tv.sew_check = 2;
  tv.sew_tol = x;
  s.consume();
}

void act_conic_centers(kw_scan& s) {
  const char* v = s.next();
  const int n = kw_int(v);
  // Text without digits also reads as 0, so zero counts only when the word is exactly `0`.
  // `conic_centers 12` stores 12, while `conic_centers 300` stores 254 and leaves `300` for the
  // next position.
  if (v && ((n >= 1 && n <= 254) || std::strcmp(v, "0") == 0)) {
    tv.conic_centers = n;
    s.consume();
  } else {
    tv.conic_centers = 254;
  }
}

void act_draw_layer(kw_scan& s) {
  const char* v = s.next();
  const int n = kw_int(v);
  // The same exact test for `0` as in act_conic_centers, but with no range: negative and large
  // layer numbers are taken. A word that is not a number stays unconsumed and the layer becomes 9.
  if (v && (n != 0 || std::strcmp(v, "0") == 0)) {
    tv.draw_layer = n;
    s.consume();
  } else {
    tv.draw_layer = 9;
  }
}

void act_tyvrane_options(kw_scan& s) {
  // Sets a group of drawing options in one go. It overwrites drawing keywords given earlier on the
  // line, while those given later still override it, so its position matters.
  tv.draw_nfigs = 1;
  tv.draw_wr = 3;
  tv.draw_lines = 2;
  tv.draw_layer = 9;
  tv.draw_symbols = 1;
  tv.colour_table = 1;
  read_options.draft_mode = 2;
  const char* v = s.next();
  // The font file is optional and there is no message about it: a next word that does not name a
  // readable file is left to be tested as a keyword.
  if (!v || !existing_file(v) || !readable_file(v)) return;
  tv.font_file = v;
  tv.font_file_set = true;
  s.consume();
}

// The rows of tolvane's own stage 4, after the shared NX reader rows.
constexpr kw_row kStage4Own[] = {
    {kw_match::two, {"force", "force_cont"}, DO(brep_options.force = 1)},
    {kw_match::two, {"noforce"}, DO(brep_options.force = 0)},
    {kw_match::two, {"soltol", "sol_tol", "facet_tol"},
     DO(take_facet_tol(s, brep_options.surface_facet_tol, "SOLTOL option specified with no tolerance value\n",
                       "Invalid SOLTOL supplied\n"))},
    {kw_match::two, {"edgetol", "curve_tol", "curvetol", "edge_tol"},
     DO(take_facet_tol(s, brep_options.edge_facet_tol, "EDGETOL option specified with no tolerance value\n",
                       "Invalid EDGE_TOL supplied\n"))},
    {kw_match::two, {"soldiags", "soldiag"}, DO(brep_options.soldiags = 1)},
    // CATIA V4 model
    {kw_match::two, {"debug_level"}, act_debug_level},
    {kw_match::two, {"mvs"}, DO({
       tv.mvs = 1;
       tv.file_type = 0;
     })},
    {kw_match::two, {"catia_v3", "v3", "catiav3"}, DO(act_catia_v3())},
    {kw_match::two, {"surfopt"}, DO({
       if (take_nonzero_tol(s, tv.surfopt_tol, -1.0, "SURFOPT option specified with no tolerance ",
                            "Invalid SURFOPT tolerance supplied\n"))
         tv.surfopt = 1;
     })},
    {kw_match::two, {"maxtol", "max_tol"}, act_maxtol},
    {kw_match::two, {"model_dimension", "mdim", "modeldimension"}, act_model_dimension},
    {kw_match::two, {"startpart", "start-part", "start_part"}, act_startpart},
    {kw_match::two, {"vossel_min"}, act_vossel_min},
    {kw_match::two, {"solide"}, DO(act_solide(-3, "Incompatable arguments SOLIDE and V3 used.\n"))},
    {kw_match::two, {"solidv"}, DO(act_solide(-2, "Incompatable arguments SOLIDV and V3 used.\n"))},
    {kw_match::two, {"solidm"}, DO(tv.solidm = 1)},
    {kw_match::two, {"version"}, act_version},
    {kw_match::two, {"override_colour", "override_colours", "overide_colour", "overide_colours"},
     DO(tv.colour_table = 1)},
    {kw_match::two, {"use_default_colours", "use_default_colour"}, DO(tv.default_colours = 1)},
    {kw_match::two, {"use_default_ditto_colours", "use_default_ditto_colour"}, DO(tv.default_colours = 2)},
    {kw_match::two, {"nurbs"}, DO(tv.nurbs = 1)},
    {kw_match::two, {"tmp_files"}, DO(tv.tmp_files = 1)},
    {kw_match::two, {"no_sigtrp"}, DO(tv.no_sigtrp = 1)},
    {kw_match::two, {"create_edge_curves"}, DO(tv.edge_curves = 1)},
    {kw_match::two, {"simplify"}, act_simplify},
    {kw_match::two, {"vol_ids"}, DO(tv.vol_ids = 1)},
    {kw_match::two, {"skin_ids"}, DO(tv.skin_ids = !tv.skin_ids)},
    {kw_match::two, {"fac_ids", "face_ids"}, DO(tv.face_ids = 1)},
    {kw_match::two, {"face_colours"}, DO(tv.face_colours = 1)},
    {kw_match::two, {"solid_colours", "solid_colour"}, DO(tv.face_colours = 0)},
    {kw_match::two, {"session"}, DO(file_type(s, 2, &tv.session_name, &tv.session_name_set))},
    {kw_match::two, {"export"}, DO(file_type(s, 4, nullptr, nullptr))},
    {kw_match::two, {"export_header"}, DO(file_type(s, 4, &tv.export_header, &tv.export_header_set))},
    {kw_match::two, {"plane_ids"}, DO(tv.plane_ids = 1)},
    {kw_match::two, {"plane_boundary"}, DO(take_boundary(s, tv.plane_boundary, tv.plane_boundary_type))},
    {kw_match::two, {"surface_boundary"}, DO(take_boundary(s, tv.surface_boundary, tv.surface_boundary_type))},
    {kw_match::two, {"surface_boundary_pick"}, DO(tv.surface_boundary_pick = 1)},
    {kw_match::two, {"surface_isoparms"},
     DO(take_line_type(s, tv.surface_isoparm_type, 3, "SURFACE ISOPARM DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"surface_isoparms_nopick"}, DO(tv.surface_isoparm_pick = 0)},
    {kw_match::two, {"surface_isoparms_nu"},
     DO(take_isoparm_count(s, tv.surface_isoparms_nu, "SURFACE ISOPARM NU option specified with no value\n"))},
    {kw_match::two, {"surface_isoparms_nv"},
     DO(take_isoparm_count(s, tv.surface_isoparms_nv, "SURFACE ISOPARM NV option specified with no value\n"))},
    {kw_match::two, {"face_boundary"}, DO(take_boundary(s, tv.face_boundary, tv.face_boundary_type))},
    {kw_match::two, {"face_boundary_pick"}, DO(tv.face_boundary_pick = 1)},
    {kw_match::two, {"face_isoparms"}, DO({
       tv.face_isoparm_type = 0;
       take_line_type(s, tv.face_isoparm_type, 3, "FACE ISOPARM DISPLAY TYPE option specified with no value\n");
     })},
    {kw_match::two, {"face_isoparms_nopick"}, DO(tv.face_isoparm_pick = 0)},
    {kw_match::two, {"face_isoparms_nu"},
     DO(take_isoparm_count(s, tv.face_isoparms_nu, "FACE ISOPARM NU option specified with no value\n"))},
    {kw_match::two, {"face_isoparms_nv"},
     DO(take_isoparm_count(s, tv.face_isoparms_nv, "FACE ISOPARM NV option specified with no value\n"))},
    {kw_match::two, {"point_ids"}, DO(tv.point_ids = 1)},
    {kw_match::two, {"point_type"},
     DO(take_point_type(s, tv.point_type, "POINT DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"line_type"},
     DO(take_line_type(s, tv.line_type, 4, "LINE DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"curve_type"},
     DO(take_line_type(s, tv.curve_type, 4, "CURVE DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"thickness"}, DO(take_thickness(s, tv.thickness, 60))},
    {kw_match::two, {"draw_point_type"},
     DO(take_point_type(s, tv.draw_point_type, "DRAW POINT DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"draw_line_type"},
     DO(take_line_type(s, tv.draw_line_type, 5, "DRAW LINE DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"draw_curve_type"},
     DO(take_line_type(s, tv.draw_curve_type, 5, "DRAW CURVE DISPLAY TYPE option specified with no value\n"))},
    {kw_match::two, {"draw_thickness"}, DO(take_thickness(s, tv.draw_thickness, 32))},
    {kw_match::two, {"catia_fonts"}, DO({
       if (!kw_take_text(s, tv.font_file, &tv.font_file_set)) screen_message("  No font file given\n");
     })},
    {kw_match::two, {"skins", "skin"}, DO(tv.skins = 1)},
    {kw_match::two, {"noskins", "no_skins", "noskin", "no_skin"}, DO(tv.skins = 0)},
    {kw_match::two, {"mask_face_surfaces"}, DO(tv.mask_face_surfaces = 1)},
    {kw_match::two, {"dont_mask_face_surfaces"}, DO(tv.mask_face_surfaces = 0)},
    {kw_match::two, {"shade_faces", "shadefaces"}, DO(tv.shade_faces = 1)},
    {kw_match::two, {"shade_vol", "shadevol"}, DO(tv.shade_vol = !tv.shade_vol)},
    {kw_match::two, {"shade_skin", "shadeskin"}, DO(tv.shade_skin = !tv.shade_skin)},
    {kw_match::two, {"shade_surf", "shadesurf"}, DO(tv.shade_surf = !tv.shade_surf)},
    {kw_match::two, {"no_plane_create"}, DO(tv.plane_create = 0)},
    {kw_match::two, {"vol_edge"}, DO(take_boundary(s, tv.vol_edge, tv.vol_edge_type))},
    {kw_match::two, {"vol_edge_nopick"}, DO(tv.vol_edge_pick = 0)},
    {kw_match::two, {"vol_isoparms"}, DO({
       tv.vol_isoparms = 1;
       tv.vol_isoparm_type = 0;
       take_line_type(s, tv.vol_isoparm_type, 3, "VOL ISOPARM DISPLAY TYPE option specified with no value\n");
     })},
    {kw_match::two, {"vol_isoparms_pick"}, DO(tv.vol_isoparm_pick = 1)},
    {kw_match::two, {"vol_isoparms_nu"},
     DO(take_isoparm_count(s, tv.vol_isoparms_nu, "VOL ISOPARM NU option specified with no value\n"))},
    {kw_match::two, {"vol_isoparms_nv"},
     DO(take_isoparm_count(s, tv.vol_isoparms_nv, "VOL ISOPARM NV option specified with no value\n"))},
    {kw_match::two, {"skin_boundary"}, DO(take_boundary(s, tv.skin_boundary, tv.skin_boundary_type))},
    {kw_match::two, {"skin_boundary_pick"}, DO(tv.skin_boundary_pick = 1)},
    {kw_match::two, {"skin_edge"}, DO(take_boundary(s, tv.skin_edge, tv.skin_edge_type))},
    {kw_match::two, {"skin_edge_pick"}, DO(tv.skin_edge_pick = 1)},
    {kw_match::two, {"skin_isoparms"}, DO({
       tv.skin_isoparm_type = 0;
       take_line_type(s, tv.skin_isoparm_type, 3, "SKIN ISOPARM DISPLAY TYPE option specified with no value\n");
     })},
    {kw_match::two, {"skin_isoparms_nopick"}, DO(tv.skin_isoparm_pick = 0)},
    {kw_match::two, {"skin_isoparms_nu"},
     DO(take_isoparm_count(s, tv.skin_isoparms_nu, "SKIN ISOPARM NU option specified with no value\n"))},
    {kw_match::two, {"skin_isoparms_nv"},
     DO(take_isoparm_count(s, tv.skin_isoparms_nv, "SKIN ISOPARM NV option specified with no value\n"))},
    {kw_match::two, {"ps_assy"}, DO(tv.file_type = 5)},
    {kw_match::two, {"tidy"}, DO({
       if (tv.file_type == 2 || tv.file_type == 5) tv.tidy = 1;
     })},
    {kw_match::two, {"leaf_nodes"}, DO({
       if (tv.file_type == 2 || tv.file_type == 5) tv.leaf_nodes = 1;
     })},
    {kw_match::two, {"pcurve_to_arc"},
     DO(take_nonzero_tol(s, tv.pcurve_to_arc, 0.0001, "PCURVE_TO_ARC option specified with no tolerance ",
                         "Invalid PCURVE_TO_ARC tolerance supplied\n"))},
    {kw_match::two, {"ident_curve_tol"},
     DO(take_nonzero_tol(s, tv.ident_curve_tol, -1.0, "IDENT_CURVE_TOL option specified with no tolerance ",
                         "Invalid IDENT_CURVE_TOL tolerance supplied\n"))},
    {kw_match::two, {"catia_fillet", "cat_fillet"}, act_catia_fillet},
    {kw_match::two, {"split_brep"}, DO(tv.split_brep = 1)},
    {kw_match::two, {"sew_check"}, act_sew_check},
    {kw_match::two, {"use_tag"}, DO(tv.use_tag = 1)},
    {kw_match::two, {"no_use_tag"}, DO(tv.use_tag = 0)},
    {kw_match::two, {"nsmooth"}, DO(tv.nsmooth = 1)},
    {kw_match::two, {"no_nsmooth"}, DO(tv.nsmooth = 0)},
    {kw_match::two, {"no_routed"}, DO(tv.routed = 0)},
    {kw_match::two, {"no_routed_inner_radius"}, DO(tv.routed = 1)},
    {kw_match::two, {"routed"}, DO(tv.routed = 2)},
    {kw_match::two, {"no_conic_edges"}, DO(tv.conic_edges = 0)},
    {kw_match::two, {"conic_centers"}, act_conic_centers},
    {kw_match::two, {"gvp"}, DO(tv.gvp = 1)},
    {kw_match::two, {"no_facet_colour"}, DO(tv.facet_colour = 0)},
    {kw_match::two, {"draw_symbols"}, DO(tv.draw_symbols = 1)},
    {kw_match::two, {"draw_symbol_texts"}, DO(tv.draw_symbols = 2)},
    {kw_match::two, {"draw_layer"}, act_draw_layer},
    {kw_match::two, {"draw_lines"}, DO(tv.draw_lines = 1)},
    {kw_match::two, {"draw_2d_lines"}, DO(tv.draw_lines = 2)},
    {kw_match::two, {"draw_wr_0_360"}, DO(tv.draw_wr = 1)},
    {kw_match::two, {"draw_wr_90_90"}, DO(tv.draw_wr = 2)},
    {kw_match::exact, {"draw_wr_geo", "DRAW_WR_geo"}, DO(tv.draw_wr = 3)},
    {kw_match::two, {"draw_nfigs"}, DO(tv.draw_nfigs = 1)},
    {kw_match::two, {"tyvrane_options"}, act_tyvrane_options},
    {kw_match::two, {"noshow_ents"}, DO(kw_take_text(s, tv.noshow_file, &tv.noshow_file_set))},
};

const std::vector<kw_row>& stage4_rows() {
  static const std::vector<kw_row> rows = [] {
    // These replace the NX rows with the same first spelling and keep their places in the table.
    // The semantic PMI row also turns off three PMI write options, and a later plain read_pmi does
    // not turn them back on.
    static constexpr kw_row own[] = {
        {kw_match::any, {"read_pmi", "read_pmi_on"}, DO(read_pmi(1))},
        {kw_match::any, {"read_gdt", "read_gdt_on"}, DO(read_pmi(2))},
        {kw_match::any, {"read_pmi_2", "read_semantic_pmi"}, DO({
           read_pmi(2);
           write_options.write_stroked_pmi = 0;
           write_options.preprocess_pmi = 0;
           write_options.stroke_pmi = 0;
         })},
        {kw_match::any, {"read_linked_pmi", "read_linked_pmi_on"}, DO(read_pmi(3))},
        {kw_match::any, {"trim_infinite_surfs_tol"}, act_trim_infinite_surfs_tol},
    };
    // The NX rows stand ahead of tolvane's own, so a word that both would match goes to the NX row
    // and the CATIA row below is never tried.
    std::vector<kw_row> out = with_own_rows(nx_reader_keyword_rows4(), own);
    out.insert(out.end(), std::begin(kStage4Own), std::end(kStage4Own));
    return out;
  }();
  return rows;
}

#undef DO

// Name reading off takes the tag names with it.
void end_rule() {
  // Applied after the whole scan and not inside a row, so a `use_tag` placed after the keyword
  // that turns names off cannot bring the tags back. It also runs on the usage error, where it
  // acts on the records as they stood before the call.
  if (nx.read_name == 0) tv.use_tag = 0;
}

}  // namespace

void reset_options_tolvane() {
  reset_options();
  ps_reader_options = ps_reader_options_rec{};
  // Must follow the assignment above, which replaces the whole record and would otherwise wipe
  // this value out.
  ps_reader_options.surface_fit_tol = -1.0;
}

int parse_options_tolvane(int argc, char** argv, std::string& mask_file_name) {
  // The first four entries of argv are the program, the UG file, the CATIA file name and the
  // title, so keywords start at index 4. On this path the options are not reset and the caller's
  // mask name is left as it was.
  if (argc < 4 || !argv) {
    kw_say("  Usage - tolvane UG-FILE catia_file_name CATIA_TITLE \n");
    end_rule();
    return 1;
  }
  mask_file_name.clear();
  reset_options_tolvane();
  // With no keywords there is nothing to scan: the values from the reset stand, and neither the
  // end rule nor the copy of the mask name is run.
  if (argc == 4) return 0;

  kw_scan s;
  s.argc = argc;
  s.argv = argv;
  // Gives row actions, which cannot capture anything, a way to reach the caller's string.
  s.mask_file_name = &mask_file_name;
  // The spans point into vectors that live in static storage, so they remain valid through the
  // loop. The order here is the order in which each word is tested.
  const std::span<const kw_row> stages[] = {stage1_rows(), stage2_rows(), stage3_rows(), stage4_rows()};
  // A stage that takes a value moves the position to it; the later stages of the same
  // step examine that value as a keyword.
  for (int p = 4; p < argc;) {
    s.c = p;
    // The position is shared by the four calls. If stage 1 takes
    // `create_named_visibility_state_view` at index 4 with its view name at 5, stages 2 to 4 test
    // the name, and the next round starts at 6.
    for (const std::span<const kw_row>& stage : stages) first_match(stage, s);
    // Steps over the last word consumed, or over the word itself when nothing was. A value that
    // was read but not consumed therefore becomes the next word tested.
    p = s.c + 1;
  }
  end_rule();
  // The address test skips a pointless self-assignment when the caller passed the record's own
  // string. Otherwise the text is copied even if it is still empty from the clear above, so the
  // record does not keep an older name.
  if (&mask_file_name != &run_options.mask_file_name) run_options.mask_file_name = mask_file_name;
  return 0;
}
