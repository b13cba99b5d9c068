/*
 * Reads a freshly created NX PMI object back into a temporary one-slot block and logs how its
 * stroke length and centre of gravity compare with the source values. Separately, it copies the
 * PMI polyline attributes of a block slot onto an NX object, one NX attribute per value. The two
 * entry points share no data. Differences and NX refusals end up in the run log, and a refused
 * attribute does not stop the ones after it.
 */
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_length.h"
#include "platform/nxopen/uf_attributes.h"


namespace {

const char* const kHashes = "####################################################################";

void block_edge() {
  progress_info("\n");
  progress_info("%s\n", kHashes);
  progress_info("\n");
}

// Returns the NX status as well as reporting it, so that callers can log success only when the
// attribute was really set.
int assign(tag_t tag, const std::string& title, const nx_attr_value& v, const char* routine) {
  const int s = UF_ATTR_assign(tag, title.c_str(), v);
  report_uf_error(routine, s);
  return s;
}

}  // namespace

// The result tells whether the comparison could be made, not whether it agreed: a length mismatch
// is logged as an error and still gives 0. The block is local, so the caller's entities are not
// touched.
int validate_pmi_graphics_ug(tag_t tag, double length, const double cog[3]) {
  gco_block b;
  if (grow_gco_block(&b, 1) != 0) return -1;
  b.count = 1;
  gco_slot& s = b.slots[0];
  s.id = tag;
  s.second_id = -1;
  s.header = create_entity_header(600, 37, 0, 'm', 'y', 'y', 'n');
  // Without an installed reader the status is -1 and the read-failure branch below runs, so the
  // length is never compared with an unset total.
  int status = rd_drafting_aid2_seam ? rd_drafting_aid2_seam(tag, 7, &b) : -1;
  if (status != 0) {
    progress_error("ERROR: reading created PMI ent (%d)\n", tag);
    progress_error("     : Unable to compare PMI graphics\n");
  } else {
    double total = 0.0, centre[3] = {0, 0, 0};
    status = get_dim2_total_graphics_length(&b, 0, &total, centre);
    block_edge();
    progress_info("PMI Validation Properties\n");
    if (status != 0) {
      progress_error("Error - getting PMI graphics data\n");
    } else {
      // The tolerance is relative to the source length: for 200.0 it is 0.2, so 200.15 passes and
      // 200.3 is logged as an error. A source length of 0 leaves no tolerance at all, and any
      // non-zero new length is then reported.
      if (std::fabs(length - total) > length / 1000.0) {
        progress_error("ERROR: Original PMI graphics length differs from newly created\n");
        progress_info("     : PMI graphics length, Original (%f), New (%f)\n", length, total);
      } else {
        progress_info("INFO : PMI total graphics length\n");
        progress_info("INFO : Original (%f)\n", length);
        progress_info("INFO :      New (%f)\n", total);
      }
      progress_info("INFO : PMI graphics CofG\n");
      progress_info("INFO : Original (%f %f %f)\n", cog[0], cog[1], cog[2]);
      progress_info("INFO :      New (%f %f %f)\n", centre[0], centre[1], centre[2]);
    }
    block_edge();
  }
  // Cleanup runs for failed reads too. The slot's contents go first, because the slot array that
  // leads to them is given up by the next call.
  delete_gco_entity(b.slots, 0);
  free_gco_block(&b);
  return status;
}

// Walks the slot's attribute list and passes over codes other than the three polyline ones. A
// missing slot, attribute list or tag gives 0, the same result as an entity with none of these
// attributes.
int copy_pmi_polyline_attrs_ug(gco_block* block, int gco_id, const tag_t* tag) {
  const gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->attrs || !tag) return 0;
  const bool debug = ug_diagnostics_on() != 0;
  int handled = 0;
  for (int i = 0; i < slot->attrs->count; ++i) {
    const attribute& a = slot->attrs->items[i];
    if (a.code != ATTR_CODE_PMI_POLYLINE_LEN && a.code != ATTR_CODE_PMI_POLYLINE_COG &&
        a.code != ATTR_CODE_PMI_POLYLINE_UNICODE)
      continue;
    const std::string name = a.name;
    int32_t code = 0;
    char kind = 0;
    int n = 0;
    // An attribute whose description cannot be fetched is skipped without being counted, and the
    // loop goes on to the next.
    if (get_attribute_by_index(block, gco_id, i, &code, &kind, &n) != 0) continue;
    if (debug) {
      progress_debug("<ATTR> - valid attr name = '%s'\n", name.c_str());
      progress_debug("<ATTR> - attr %d (of %d), type %d, format %d, size %d\n", i + 1,
                     static_cast<int>(slot->attrs->count), code, kind, n);
    }
    if (kind == 'd') {
      // At least one element is allocated so that data() gives a usable pointer even for n = 0.
      // The loop below runs to got, the count handed back by the call.
      std::vector<double> v(n > 0 ? n : 1);
      int got = n;
      if (get_attr_doubles(block, gco_id, i, &got, v.data()) != 0) continue;
      if (debug) progress_debug("<ATTR> - <Double> - %d values returned\n", got);
      static const char* const kAxis[3] = {"_X", "_Y", "_Z"};
      for (int k = 0; k < got; ++k) {
        // Only centre-of-gravity values get an axis suffix: index 0 gives "_X", 1 "_Y", and 2 or
        // higher "_Z", which keeps the lookup inside kAxis. Other codes use the plain name for
        // each value.
        const std::string title =
            code == ATTR_CODE_PMI_POLYLINE_COG ? name + kAxis[k < 2 ? k : 2] : name;
        if (debug) progress_debug("<ATTR> '%s' - val %d = %f\n", name.c_str(), k, v[k]);
        // Counted before the NX call, so the returned number includes values that NX refused.
        ++handled;
        const int st = UF_ATTR_set_real_user_attribute(*tag, title.c_str(), UF_ATTR_NOT_ARRAY, v[k],
                                                       nullptr, 1);
        report_uf_error("UF_ATTR_assign for double ", st);
        if (st == 0 && debug)
          progress_debug("<ATTR> - double attr '%f' successfully assigned\n", v[k]);
      }
    } else if (kind == 'i') {
      std::vector<int32_t> v(n > 0 ? n : 1);
      int got = n;
      if (get_attr_ints(block, gco_id, i, &got, v.data()) != 0) continue;
      for (int k = 0; k < got; ++k) {
        ++handled;
        const int st = UF_ATTR_set_integer_user_attribute(*tag, name.c_str(), UF_ATTR_NOT_ARRAY, v[k], 1);
        report_uf_error("UF_ATTR_assign for integer ", st);
        if (st == 0 && debug)
          progress_debug("<ATTR> - integer attr '%d' successfully assigned\n", v[k]);
      }
    } else if (kind == 'n') {
      nx_attr_value val;
      val.type = UF_ATTR_null;
      ++handled;
      if (assign(*tag, name, val, "UF_ATTR_assign for null ") == 0 && debug)
        progress_debug("<ATTR> - null attr successfully assigned\n");
    } else if (kind == 't') {
      std::vector<std::string> texts;
      int got = n;
      get_attr_texts(block, gco_id, i, &got, texts);
      // The list itself, not the call's result, decides whether there is anything to write. Only
      // the first text is used.
      if (texts.empty()) continue;
      nx_attr_value val;
      val.type = UF_ATTR_string;
      // val.string needs a writable character pointer, so the text is copied into a local that
      // stays alive until the assign call has finished.
      std::string text = texts[0];
      val.string = text.data();
      ++handled;
      if (assign(*tag, name, val, "UF_ATTR_assign for string ") == 0 && debug)
        progress_debug("<ATTR> - text attr '%s' successfully assigned\n", text.c_str());
    } else if (debug) {
      progress_debug("<ATTR> '%s' - format %d currently not read\n", name.c_str(), kind);
    }
  }
  return handled;
}
