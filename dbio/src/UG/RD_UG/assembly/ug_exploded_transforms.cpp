/*
 * Turns the position NX reports for a part occurrence in an explosion into a 12-number transform
 * and hangs it, with the view's name, on the matching ditto. One entry point does this for a
 * single known occurrence. The other walks down from a ditto through the details it points at, and
 * serves the leaf dittos that the caller's list holds, using the list's done marks to serve each
 * once. A separate test tells whether an occurrence's exploded position differs from the identity.
 * NX statuses travel back as plain return values.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_exploded_transforms.h"

#include <algorithm>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kAlive = 3;
constexpr int kPartOccType = 63;

// Ids taken from ditto and detail records pass through here before use; one outside 0 to count - 1
// gives null, so callers test the result and then the header and record, which can be null in a
// slot that exists.
const gco_slot* slot(const gco_block* block, int id) {
  return block && id >= 0 && id < block->count ? &block->slots[id] : nullptr;
}

// An id that is no 3D view, or a view without a name, gives an empty string. Callers pass it on to
// the attribute as it is, so an empty name does not stop the attribute from being added.
std::string view_name(const gco_block* block, int view_id) {
  const gco_slot* v = slot(block, view_id);
  if (!v || !v->header || v->header->type != GCO_VIEW_3D || !v->record) return {};
  const auto* r = static_cast<const gco::view_3d*>(v->record);
  return r->name ? r->name : "";
}

// The ditto's instance and part occurrence (their roles swap with unique_occ).
void ditto_tags(const gco_slot& s, tag_t* instance, tag_t* part_occ) {
  // second_id holds its tag negated, hence the minus. With id 500 and second_id -700, the instance
  // is 500 and the occurrence 700 when unique_occ is off, and the other way round when it is on.
  const tag_t id = static_cast<tag_t>(s.id), other = static_cast<tag_t>(-s.second_id);
  *instance = nx_read_options.unique_occ ? other : id;
  *part_occ = nx_read_options.unique_occ ? id : other;
}

void log_rows(const double e[16]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) progress_debug("  %f", e[4 * i + j]);
    progress_debug("\n");
  }
}

// tra[3 j + i] = e[i][j]: the rotation transposed, then the translation column.
void transform_of(const double e[16], double tra[12]) {
  // The translation x, e[3] (i = 0, j = 3), lands in tra[9], and e[1] lands in tra[3]. The last
  // row of e is not read, so a scale in e[15] has no effect here.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) tra[3 * j + i] = e[4 * i + j];
  progress_debug("INFO : tra[12] :-\n");
  for (int r = 0; r < 4; ++r)
    progress_debug("%f %f %f\n", tra[3 * r], tra[3 * r + 1], tra[3 * r + 2]);
}

int nested(gco_block* block, int view_id, int ditto_id, tag_t explosion,
           std::vector<ug_exploded_ditto>& dittos, std::vector<int>& path, int status) {
  const gco_slot* d = slot(block, ditto_id);
  if (!d || !d->header || d->header->type != GCO_DITTO || !d->record) return status;
  // path holds just the dittos between the start and this one, since each is popped on the way
  // out. A ditto reached again through a separate branch is therefore not taken for a loop.
  if (std::find(path.begin(), path.end(), ditto_id) != path.end()) return status;  // a loop
  path.push_back(ditto_id);
  const int detail_id = static_cast<const gco::ditto*>(d->record)->detail_id;
  const gco_slot* det = slot(block, detail_id);
  int children = 0;
  if (det && det->header && det->record &&
      (det->header->type == GCO_DETAIL || det->header->type == GCO_GROUP)) {
    const auto* detail = static_cast<const gco::detail*>(det->record);
    for (int k = 0; k < detail->num_ents && detail->ent_ids; ++k) {
      const gco_slot* m = slot(block, detail->ent_ids[k]);
      if (!m || !m->header || m->header->type != GCO_DITTO) continue;
      status = nested(block, view_id, detail->ent_ids[k], explosion, dittos, path, status);
      // Counted whatever the recursion did, so a ditto whose child was already done, erased or cut
      // off as a loop is still no leaf and gets no transform.
      ++children;
    }
  }
  path.pop_back();
  if (children > 0) {
    // Only leaf dittos take transforms.
    progress_debug("WARN : DETAIL WITH GCO ID %d HAS %d CHILD DITTOS\n", detail_id, children);
    return status;
  }
  tag_t instance = NULL_TAG, own_occ = NULL_TAG;
  ditto_tags(*d, &instance, &own_occ);
  // The list decides which leaves are served: a leaf missing from it is passed over, as is one
  // whose instance is null or no longer alive.
  auto k = std::find_if(dittos.begin(), dittos.end(),
                        [ditto_id](const ug_exploded_ditto& x) { return x.gco_id == ditto_id; });
  if (k == dittos.end() || instance == NULL_TAG || UF_OBJ_ask_status(instance) != kAlive)
    return status;
  tag_t* occs = nullptr;
  const int n = UF_ASSEM_ask_part_occs_of_inst(instance, &occs);
  tag_t use = NULL_TAG;
  // The occurrence stored on the ditto is used only if NX still lists it for this instance and it
  // passes the checks below; the search stops at the first match, and the rejected ones are just
  // logged.
  for (int i = 0; i < n && use == NULL_TAG; ++i) {
    const tag_t p = occs[i];
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(p, &type, &subtype);
    if (p != own_occ) {
      progress_debug("INFO : part occ %d (of inst %d) does not match gco (%d)\n",
                     static_cast<int>(p), static_cast<int>(instance), static_cast<int>(own_occ));
    } else if (UF_OBJ_ask_status(p) != kAlive) {
      progress_debug("INFO : part occ %d (of inst %d) is NOT alive\n", static_cast<int>(p),
                     static_cast<int>(instance));
    } else if (type != kPartOccType && subtype != 1) {
      progress_debug("INFO :  part occ %d is type, stype (%d, %d)\n", static_cast<int>(p), type,
                     subtype);
    } else if (UF_ASSEM_ask_inst_of_part_occ(p) != instance) {
      progress_debug("INFO :  part occ %d has inst %d (%d)\n", static_cast<int>(p),
                     static_cast<int>(UF_ASSEM_ask_inst_of_part_occ(p)),
                     static_cast<int>(instance));
    } else {
      use = p;
    }
  }
  UF_free(occs);
  if (use == NULL_TAG) return status;
  std::string tag;
  if (get_tag_attr(block, ditto_id, tag) == 0) progress_debug(" '%s'", tag.c_str());
  const gco_slot* v = slot(block, view_id);
  // done keeps a leaf reached by two branches from getting the attribute twice. Nothing in this
  // file clears it, so a list reused for another view still carries the earlier marks. The status
  // handed in goes back unchanged.
  if (k->done != 0 || (v && is_ent_erased_in_view(v->attrs, ditto_id))) return status;
  double e[16] = {};
  status = report_uf_error("UF_ASSEM_ask_comp_position",
                           UF_ASSEM_ask_comp_position(explosion, use, e));
  if (status != 0) return status;
  progress_debug("Exploded (Abs) transform matrix (inst %d, part_occ %d",
                 static_cast<int>(instance), static_cast<int>(use));
  if (!k->name.empty()) progress_debug(" '%s'", k->name.c_str());
  progress_debug(" =\n");
  log_rows(e);
  double tra[12];
  transform_of(e, tra);
  k->done = 1;
  add_exploded_attr(block, ditto_id, tra, view_name(block, view_id).c_str());
  progress_debug("INFO : Exploded attr added on ditto id %d ", ditto_id);
  return status;
}

}  // namespace

int add_exploded_transform(gco_block* block, int view_id, int ditto_id, tag_t explosion,
                           const char* name, tag_t part_occ) {
  double e[16] = {};
  const int status = report_uf_error("UF_ASSEM_ask_comp_position",
                                     UF_ASSEM_ask_comp_position(explosion, part_occ, e));
  if (status != 0) return status;
  progress_debug("Exploded (Abs) transform matrix (part_occ %d", static_cast<int>(part_occ));
  if (name && *name) progress_debug(" '%s'", name);
  progress_debug(" =\n");
  if (e[15] != 1.0) {
    if (e[15] == 0.0) {
      // No scale to divide by: the position says nothing usable.
      progress_error("ERROR : component position of part occ %d has a zero scale\n",
                     static_cast<int>(part_occ));
      return -1;
    }
    // With e[15] = 2 the factor is 0.5, so a translation of 10 becomes 5, and the rotation terms
    // are halved too.
    const double f = 1.0 / e[15];
    progress_debug(
        "INFO : Values in e_pos matrix returned from UF_ASSEM_ask_comp_position to be multiplied "
        "by %f \n",
        f);
    // Rows 0 to 2 are enough, as transform_of reads no further; the logged matrix therefore still
    // shows the original e[15].
    for (int i = 0; i < 12; ++i) e[i] *= f;
  }
  log_rows(e);
  double tra[12];
  transform_of(e, tra);
  if (add_exploded_attr(block, ditto_id, tra, view_name(block, view_id).c_str()) != 0) return -1;
  progress_debug("INFO : Exploded attr added on ditto id %d \n", ditto_id);
  return 0;
}

int add_nested_exploded_transforms(gco_block* block, int view_id, int ditto_id, tag_t explosion,
                                   std::vector<ug_exploded_ditto>& dittos) {
  // The walk starts with status 0, so 0 also comes back when no leaf led to a position query.
  std::vector<int> path;
  return nested(block, view_id, ditto_id, explosion, dittos, path, 0);
}

int comp_moved_in_explosion(tag_t explosion, tag_t part_occ) {
  double e[16] = {};
  if (report_uf_error("UF_ASSEM_ask_comp_position",
                      UF_ASSEM_ask_comp_position(explosion, part_occ, e)) != 0)
    return 1;
  // The comparison is exact: an offset of 1e-12 already counts as moved. Only the first three rows
  // are compared, so e[15] plays no part.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (e[4 * i + j] != (i == j ? 1.0 : 0.0)) return 1;
  return 0;
}
