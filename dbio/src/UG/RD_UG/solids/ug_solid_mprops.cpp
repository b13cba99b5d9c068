#include "dbio/src/UG/RD_UG/solids/ug_solid_mprops.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

// Whether the WCS differs from the given frame; true also when it cannot be read.
bool wcs_differs(tag_t wcs, const double matrix[9], const double origin[3]) {
  tag_t m = 0;
  double org[3] = {0, 0, 0}, values[9] = {0};
  if (report_uf_error("calling UF_CSYS_ask_csys_info", UF_CSYS_ask_csys_info(wcs, &m, org)) != 0)
    return true;
  if (report_uf_error("calling UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(m, values)) != 0)
    return true;
  if (debugging()) {
    progress_debug(" Current CSYS - Org %f %f %f\n", org[0], org[1], org[2]);
    progress_debug(" Current CSYS - Matrix values\n");
    for (int r = 0; r < 3; ++r)
      progress_debug(" %f %f %f\n", values[3 * r], values[3 * r + 1], values[3 * r + 2]);
  }
  for (int k = 0; k < 3; ++k)
    if (std::abs(org[k] - origin[k]) > 1e-7) return true;
  for (int k = 0; k < 9; ++k)
    if (std::abs(values[k] - matrix[k]) > 1e-7) return true;
  return false;
}

}  // namespace

int ask_solid_mass_props_ug(tag_t body, tag_t csys, const double matrix[9],
                            const double origin[3], double mprops[5]) {
  tag_t old_wcs = 0;
  bool changed = false;
  int status = 0;
  if (csys > 0) {
    status = report_uf_error("calling UF_CSYS_ask_wcs", UF_CSYS_ask_wcs(&old_wcs));
    if (status != 0 || wcs_differs(old_wcs, matrix, origin)) {
      status = report_uf_error("calling UF_CSYS_set_wcs", UF_CSYS_set_wcs(csys));
      if (status == 0) {
        changed = old_wcs != 0;
        if (debugging()) progress_debug("<FEAT> - CSYS set to absolute\n");
      }
    }
  }
  const bool inches = std::abs(run_options.units_factor - 25.4) < 0.1;
  const int units = inches ? 1 : 4;
  const double acc[11] = {1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  double values[47] = {0}, stats[13] = {0};
  status = report_uf_error("calling UF_MODL_ask_mass_props_3d",
                           UF_MODL_ask_mass_props_3d(&body, 1, 1, units, 0.0, 1, acc, values, stats));
  if (status == 0) {
    const double s = inches ? 1.0 : 1000.0;
    mprops[0] = values[1] * s * s * s;
    mprops[1] = values[0] * s * s;
    for (int k = 0; k < 3; ++k) mprops[2 + k] = values[3 + k] * s;
    if (debugging()) {
      progress_debug("<FEAT> - mprops for solid %d\n", static_cast<int>(body));
      // The stand-in gives no error estimates: they print as 0.
      progress_debug("<FEAT> - vol = %f(+-%f), area = %f(+-%f)\n", mprops[0], 0.0, mprops[1], 0.0);
      progress_debug("<FEAT> - CofG = %f %f %f\n", mprops[2], mprops[3], mprops[4]);
    }
  }
  if (changed) {
    // The caller's WCS comes back whatever the mass call did.
    const int reset = report_uf_error("calling UF_CSYS_set_wcs", UF_CSYS_set_wcs(old_wcs));
    if (reset == 0 && debugging()) progress_debug("<FEAT> - CSYS reset to current\n");
    if (status == 0) status = reset;
  }
  return status;
}

namespace {

void pre_table(const Feature_process_list* first, int S, int R) {
  const char* bar = S > 0 ? "+---------+----------+-------+-------+-------+-----------+------+--------+\n"
                          : "+---------+----------+-------+-------+-------+-----------+--------+\n";
  const char* end = S > 0
                        ? "+------------------------------------------------------------------------+\n"
                        : "+-----------------------------------------------------------------+\n";
  progress_read("\n");
  progress_read("%s", end);
  if (S > 0) {
    progress_read("|         | No. of   |     Numbers of                           |Attempt |\n");
    progress_read(R > 0 ? "| Body Id | features | Prims | Bools | Opers |Noproc(ref)|Suppr | Action |\n"
                        : "| Body Id | features | Prims | Bools | Opers | Noproc    |Suppr | Action |\n");
  } else {
    progress_read("|         | No. of   |     Numbers of                    |Attempt |\n");
    progress_read("| Body Id | features | Prims | Bools | Opers | Noproc    | Action |\n");
  }
  progress_read("%s", bar);
  for (const Feature_process_list* e = first; e; e = e->next) {
    const int id = std::abs(e->body_tag);
    if (e->num_referenced_unsupported > 0) {
      if (S > 0)
        progress_read("| %-7d | %-7d  | %-6d| %-6d| %-6d| %-3d (%-3d) | %-3d  |   PS   |\n", id,
                      e->num_feat, e->num_prim, e->num_bool, e->num_oper, e->num_unsupported,
                      e->num_referenced_unsupported, e->num_suppressed);
      else
        progress_read("| %-7d | %-7d  | %-6d| %-6d| %-6d| %-3d (%-3d) |   PS   |\n", id, e->num_feat,
                      e->num_prim, e->num_bool, e->num_oper, e->num_unsupported,
                      e->num_referenced_unsupported);
    } else if (e->num_unsupported > 0) {
      const char* action =
          e->num_feat - e->num_suppressed - e->num_unsupported > 0 ? "FX" : "PS";
      if (S > 0)
        progress_read("| %-7d | %-7d  | %-6d| %-6d| %-6d| %-3d       | %-3d  |   %s   |\n", id,
                      e->num_feat, e->num_prim, e->num_bool, e->num_oper, e->num_unsupported,
                      e->num_suppressed, action);
      else
        progress_read("| %-7d | %-7d  | %-6d| %-6d| %-6d| %-3d       |   %s   |\n", id,
                      e->num_feat, e->num_prim, e->num_bool, e->num_oper, e->num_unsupported,
                      action);
    } else if (S > 0) {
      progress_read("| %-7d | %-7d  | %-6d| %-6d| %-6d| %-3d       | %-3d  |   F    |\n", id,
                    e->num_feat, e->num_prim, e->num_bool, e->num_oper, e->num_unsupported,
                    e->num_suppressed);
    } else {
      progress_read("| %-7d | %-7d  | %-6d| %-6d| %-6d| %-3d       |   F    |\n", id, e->num_feat,
                    e->num_prim, e->num_bool, e->num_oper, e->num_unsupported);
    }
    progress_read("%s", e->next ? bar : end);
  }
}

void pre_key(int S, int R) {
  progress_read("\n");
  progress_read("+--------------------------------+\n");
  progress_read("|    Action Attempt - KEY        |\n");
  progress_read("+--------------------------------+\n");
  progress_read("| F  -  Feature processing       |\n");
  progress_read("| FX -  Feature processing except|\n");
  progress_read("|        unsupported features    |\n");
  progress_read("| PS -  via Parasolid            |\n");
  progress_read("+--------------------------------+\n");
  progress_read("\n");
  progress_read("+-------------------------------------------------------------+\n");
  progress_read("| Prims       - Primitives (e.g. Cone, block, ...)            |\n");
  progress_read("| Bools       - Booleans   (e.g. Unite, Subtract, ...)        |\n");
  progress_read("| Opers       - Tool Operations (e.g. Chamfer, Hole, ...)     |\n");
  progress_read(R > 0 ? "| Noproc(ref) - Not supported, (& referenced children) - Abort|\n"
                      : "| Noproc      - Not supported, not processed                  |\n");
  if (S > 0) progress_read("| Suppr       - Features suppressed at read time (ignored)    |\n");
  progress_read("+-------------------------------------------------------------+\n");
  progress_read("\n");
}

void post_table(const Feature_process_list* first, int S) {
  int B = 0, success = 0;
  for (const Feature_process_list* e = first; e; e = e->next) {
    if (e->num_referenced_unsupported > 0) continue;
    ++B;
    if (e->outcome == 0) ++success;
  }
  if (B == 0) return;
  progress_read("\n");
  progress_read("+---------------------------------+\n");
  progress_read("| Feature Post Processing Summary |\n");
  progress_read("+---------------------------------+\n");
  progress_read("\n");
  progress_read("+-----------------------------+\n");
  progress_read("| No. of  |         |         |\n");
  progress_read("| Bodies  | Success | Failed  |\n");
  progress_read("+---------+---------+---------+\n");
  progress_read("| %-6d  | %-6d  | %-6d  |\n", B, success, B - success);
  progress_read("+---------+----------+--------+\n");
  progress_read("\n");
  progress_read("\n");
  const char* bar = S > 0 ? "+---------+----------+-------+------+-------+-------+-------+------+-----+\n"
                          : "+---------+----------+-------+------+-------+-------+-------+------+\n";
  const char* end = S > 0
                        ? "+------------------------------------------------------------------------+\n"
                        : "+------------------------------------------------------------------+\n";
  progress_read("%s", end);
  if (S > 0) {
    progress_read("|         | No. of   | Processing   |    No. Features processed          |\n");
    progress_read("| Body Id | features |Attempt|Actual|Success|Failed |Partial|Noproc|Suppr|\n");
  } else {
    progress_read("|         | No. of   | Processing   |    No. Features processed    |\n");
    progress_read("| Body Id | features |Attempt|Actual|Success|Failed |Partial|Noproc|\n");
  }
  progress_read("%s", bar);
  for (const Feature_process_list* e = first; e; e = e->next) {
    if (e->num_referenced_unsupported > 0) continue;
    const int id = std::abs(e->body_tag);
    const char* attempt = e->num_unsupported <= 0 ? "F " : "FX";
    const bool via_ps = e->outcome != 0 && e->outcome != -1 && e->outcome != -2;
    const char* d = "-   ";
    if (via_ps && S > 0)
      progress_read("| %-7d | %-7d  |  %s   |  %s  | %s  | %s  | %s  | %s  | %s |\n", id, e->num_feat,
                    attempt, "PS", d, d, d, d, d);
    else if (via_ps)
      progress_read("| %-7d | %-7d  |  %s   |  %s  | %s  | %s  | %s  | %s |\n", id, e->num_feat,
                    attempt, "PS", d, d, d, d);
    else {
      const int ok = e->num_feat - e->num_failed - e->num_part_read - e->num_suppressed -
                     e->num_unsupported;
      if (S > 0)
        progress_read("| %-7d | %-7d  |  %s   |  %s  | %-5d | %-5d | %-5d | %-4d | %-4d|\n", id,
                      e->num_feat, attempt, attempt, ok, e->num_failed, e->num_part_read,
                      e->num_unsupported, e->num_suppressed);
      else
        progress_read("| %-7d | %-7d  |  %s   |  %s  | %-5d | %-5d | %-5d | %-4d |\n", id,
                      e->num_feat, attempt, attempt, ok, e->num_failed, e->num_part_read,
                      e->num_unsupported);
    }
    progress_read("%s", e->next ? bar : end);
  }
  progress_read("\n");
}

}  // namespace

void print_feature_summary_ug(const Feature_process_list* first, int post) {
  int S = 0, R = 0, U = 0, unsupported = 0;
  for (const Feature_process_list* e = first; e; e = e->next) {
    if (e->num_suppressed > 0) ++S;
    if (e->num_referenced_unsupported > 0) ++R;
    if (e->num_unsupported > 0) ++U;
    unsupported += e->num_unsupported;
  }
  if (post) {
    post_table(first, S);
    return;
  }
  progress_read("\n");
  progress_read("+--------------------------------+\n");
  progress_read("| Feature Pre Processing Summary |\n");
  progress_read("+--------------------------------+\n");
  if (first) pre_table(first, S, R);
  pre_key(S, R);
  if (U > 0 && R == 0) {
    std::printf("\n<FEAT> - Warning - %d features unsupported - not processed\n\n", unsupported);
    progress_read("\n");
    progress_read("<FEAT> - Warning - %d features unsupported - not processed\n", unsupported);
    progress_read("\n");
  }
}
