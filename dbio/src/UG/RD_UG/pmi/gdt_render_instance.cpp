/*
 * Strokes the texts of one GD&T display instance into dimension2 slots of a block and hangs the
 * instance's lines and arcs on the first of them. With the pmi_attr option on, the texts are first
 * sorted into reading order by their origins; they are then filtered by type and stroked one by
 * one at the running count. The order matters because the first kept text receives the curves and
 * supplies their plane. Conics made for tilted arcs take slots behind that text, so the running
 * count follows the block's count.
 */
#include "dbio/src/UG/RD_UG/pmi/gdt_render_instance.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_render_curves.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Only the variable's presence is tested, so even an empty value turns the extra log lines on.
bool qvl_debug() { return std::getenv("QVL_DEBUG") != nullptr; }

void log_texts(int n, const tag_t* texts, double (*org)[3]) {
  for (int i = 0; i < n; ++i)
    progress_debug("INFO : text_annot[%d] = %d, org (%f %f %f)\n", i, static_cast<int>(texts[i]), org[i][0],
                   org[i][1], org[i][2]);
}

// Tags and origins are parallel arrays; exchanging one without the other would pair a text with
// another text's position.
void swap_text(tag_t* texts, double (*org)[3], int a, int b) {
  std::swap(texts[a], texts[b]);
  for (int k = 0; k < 3; ++k) std::swap(org[a][k], org[b][k]);
}

}  // namespace

// Gives the object's origin turned by its own matrix, which lets order_gdt_texts compare texts by
// row and column. When the direct query fails for an occurrence, the origin is put together from
// the occurrence's translation and the prototype's draft aid origin. The result is the status of
// UF_DRF_ask_origin on either path; a missing matrix only warns and leaves the identity in use.
int get_3d_drafting_object_origin(tag_t object, double origin[3]) {
  origin[0] = origin[1] = origin[2] = 0.0;
  const bool debug = qvl_debug();
  int status = UF_DRF_ask_origin(object, origin);
  tag_t proto = NULL_TAG;
  if (status == 0) {
    if (debug) progress_debug("INFO : UF_DRF_ask_origin gives = (%f %f %f)\n", origin[0], origin[1], origin[2]);
  } else if (UF_ASSEM_is_occurrence(object)) {
    proto = UF_ASSEM_ask_prototype_of_occ(object);
    if (debug) progress_debug("INFO : occurrence tag %d, proto tag %d\n", static_cast<int>(object), static_cast<int>(proto));
  } else {
    report_uf_error("UF_DRF_ask_origin", status);
  }
  nx_drf_draft_aid_text_info* info = nullptr;
  int ninfo = 0;
  if (proto != NULL_TAG) {
    int type = 0, subtype = 0;
    report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(proto, &type, &subtype));
    if (debug) progress_debug("dim tag %d is type %d, subtype %d\n", static_cast<int>(proto), type, subtype);
    report_uf_error("UF_DRF_ask_draft_aid_text_info", UF_DRF_ask_draft_aid_text_info(proto, &ninfo, &info));
    if (debug && info && ninfo > 0)
      progress_debug("INFO : draft aid origin = (%f %f %f)\n", info[0].origin[0], info[0].origin[1], info[0].origin[2]);
    double tr[4][4] = {};
    const int ts = UF_ASSEM_ask_transform_of_occ(object, tr);
    report_uf_error("UF_ASSEM_ask_transform_of_occ", ts);
    if (ts == 0) {
      if (debug) {
        progress_debug(" UF_ASSEM_ask_transform_of_occ gives :-\n");
        for (int r = 0; r < 4; ++r) progress_debug("%f %f %f %f\n", tr[r][0], tr[r][1], tr[r][2], tr[r][3]);
      }
      // Only the translation column is taken from the transform; the turning is left to the
      // object's matrix below.
      for (int r = 0; r < 3; ++r) origin[r] = tr[r][3];
    }
  } else if (status != 0) {
    progress_warn("Warning - Failure to obtain 3D drafting object origin for tag %d\n", static_cast<int>(object));
  }
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t matrix = NULL_TAG;
  const int ms = UF_CSYS_ask_matrix_of_object(object, &matrix);
  char message[NXK_TEXT_BUFSIZE] = "";
  if (ms != 0 || matrix == NULL_TAG) {
    UF_get_fail_message(ms, message);
    progress_warn("Warning - Failure to obtain 3D drafting object matrix tag for tag %d\n", static_cast<int>(object));
    progress_warn("%s\n", message);
  } else if (const int vs = UF_CSYS_ask_matrix_values(matrix, m)) {
    UF_get_fail_message(vs, message);
    progress_warn("Warning - Failure to obtain 3D drafting object matrix for tag %d\n", static_cast<int>(object));
    progress_warn("%s\n", message);
    // The failed call may have written part of m, so the identity is put back before the product.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) m[k] = identity[k];
  }
  if (debug) {
    progress_debug("rot_matrix for dim tag is\n");
    for (int r = 0; r < 3; ++r) progress_debug("%f %f %f\n", m[3 * r], m[3 * r + 1], m[3 * r + 2]);
  }
  // The product comes before the draft aid origin is added, so that offset goes in unturned. With
  // the identity, translation (10, 0, 0) and offset (1, 2, 0) give (11, 2, 0).
  mat3_mult_vec(m, origin, origin);
  if (proto != NULL_TAG && info && ninfo > 0)
    for (int k = 0; k < 3; ++k) origin[k] += info[0].origin[k];
  if (info) UF_DRF_free_text(ninfo, &info);
  if (debug) {
    progress_debug("org for dim tag is\n");
    progress_debug("%f %f %f\n", origin[0], origin[1], origin[2]);
  }
  return status;
}

// Selection sort in two passes: y falling, then x rising among texts whose y agree within 1e-6.
// The (x, y) origins (5, 1), (0, 2), (0, 1) become (0, 2), (5, 1), (0, 1) after the first pass and
// (0, 2), (0, 1), (5, 1) after the second. Fewer than two texts are left alone.
void order_gdt_texts(int n, tag_t* texts, double (*org)[3]) {
  bool swapped = false;
  for (int q = 0; q + 1 < n; ++q) {
    int best = q;
    for (int i = q + 1; i < n; ++i)
      if (org[i][1] > org[best][1]) best = i;
    if (best != q) {
      swap_text(texts, org, q, best);
      progress_debug("INFO : Re-ordering GDT texts for y coord\n");
      swapped = true;
    }
  }
  if (swapped) log_texts(n, texts, org);
  swapped = false;
  for (int q = 0; q + 1 < n; ++q) {
    // Stays -1 when no later text shares the row of q, and q then keeps its place.
    int best = -1;
    for (int i = q + 1; i < n; ++i) {
      if (std::fabs(org[i][1] - org[q][1]) >= 1e-6) continue;
      if (best < 0 || org[i][0] < org[best][0]) best = i;
    }
    if (best >= 0 && org[best][0] < org[q][0]) {
      swap_text(texts, org, q, best);
      progress_debug("INFO : Re-ordering GDT texts for x coord\n");
      swapped = true;
    }
  }
  if (swapped) log_texts(n, texts, org);
}

// Returns the status of the last text stroked, or of the tag query when no text was kept; -1
// stands for bad arguments or a block that cannot grow.
int util_gdt_render_display_instance(tag_t instance, gco_block* block, int* count) {
  if (!block || !count || *count < 0) return -1;
  int ncurves = 0, ntexts = 0;
  tag_t* curves = nullptr;
  tag_t* texts = nullptr;
  int status = UF_GDT_ask_tags(instance, &ncurves, &curves, &ntexts, &texts);
  report_uf_error("UF_GDT_ask_tags", status);
  progress_debug("UF_GDT_ask_tags (util_gdt_render_display_instance) for tag %d returns %d curves, %d texts\n",
                 static_cast<int>(instance), ncurves, ntexts);
  if (ntexts > 1 && write_options.pmi_attr) {
    std::vector<double> flat(3 * static_cast<size_t>(ntexts), 0.0);
    double(*org)[3] = reinterpret_cast<double(*)[3]>(flat.data());
    bool found = true;
    for (int i = 0; i < ntexts && found; ++i) {
      // One failed origin ends the loop and leaves the texts in the order NX gave, because the
      // zeros still held for the rest would be sorted as real positions.
      found = get_3d_drafting_object_origin(texts[i], org[i]) == 0;
      if (found)
        progress_debug("INFO : text %d tag %d has org (%f, %f %f)\n", i, static_cast<int>(texts[i]), org[i][0],
                       org[i][1], org[i][2]);
    }
    if (found) order_gdt_texts(ntexts, texts, org);
  }
  struct kept_text {
    tag_t tag;
    int type, subtype;
  };
  std::vector<kept_text> kept;
  for (int i = 0; i < ntexts; ++i) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(texts[i], &type, &subtype);
    progress_debug("INFO : text %d tag %d is type, subtype (%d, %d)\n", i, static_cast<int>(texts[i]), type, subtype);
    // Only the kinds accepted here go on to be stroked; the cross-hatch branch below writes to the
    // log and takes no slot.
    if ((type == UF_drafting_entity_type && (subtype == 4 || subtype == 1 || subtype == 2)) ||
        type == UF_dimension_type) {
      kept.push_back({texts[i], type, subtype});
    } else if (type == UF_drafting_entity_type && subtype == 6) {
      progress_debug("render_display_instance xhatch found\n");
      double dist = 0.0, angle = 0.0;
      if (UF_GDT_ask_target_area_xhatch(texts[i], &dist, &angle) == 0)
        progress_debug("     xhatch dist %f angle %f\n", dist, angle);
      else
        progress_debug("     xhatch ask target area xhatch failed\n");
      nx_gdt_target_area* area = nullptr;
      if (UF_GDT_ask_target_dia_parms(texts[i], &area) == 0) {
        progress_debug("     xhatch dia area call successful\n");
        UF_GDT_free(UF_GDT_TARGET_DIA, area);
      } else {
        progress_debug("     xhatch dia area call failed\n");
      }
    } else {
      progress_debug("render_display_instance type %d sub type %d not supported\n", type, subtype);
    }
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    const kept_text& t = kept[k];
    int mpi[NXK_DRF_MPI] = {};
    double mpr[NXK_DRF_MPR] = {};
    char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
    UF_DRF_ask_object_preferences(t.tag, mpi, mpr, rad, dia);
    if (t.type == UF_drafting_entity_type && t.subtype == 1) {
      int n = 0;
      nx_drf_draft_aid_text_info* info = nullptr;
      report_uf_error("UF_DRF_ask_draft_aid_text_info", UF_DRF_ask_draft_aid_text_info(t.tag, &n, &info));
      if (info) UF_DRF_free_text(n, &info);
    }
    if (*count >= block->capacity && grow_gco_block(block, *count + 1 - block->capacity) != 0) {
      status = -1;
      break;
    }
    // The stroke call gets a copy of the count, so *count still names the slot just filled when it
    // returns.
    int at = *count;
    status = t.type == UF_drafting_entity_type ? RD_drafting_aid2_stroke_UG(t.tag, t.subtype, block->slots, &at)
                                               : RD_dimension2_stroke_UG(t.tag, t.subtype, block->slots, &at);
    // *count has not moved, so the next text reuses this slot.
    if (status != 0) continue;
    gco_slot& s = block->slots[*count];
    if (s.header) free_entity_header(&s.header);
    s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    if (s.rels) free_relations(&s.rels);
    // The id is the NX tag here, whereas add_conic_entity numbers its entities by slot.
    s.id = static_cast<int>(t.tag);
    const int gco_id = *count;
    if (block->count <= gco_id) block->count = gco_id + 1;
    // The curves go to the first kept text alone, so an instance with several texts does not draw
    // its frame again for each. With gco_id 5 and a block count of 6, two tilted arcs take slots 6
    // and 7, and the next text is stroked at 8.
    if (k == 0 && ncurves > 0) add_curve_annotations_to_dim2(block, gco_id, ncurves, curves);
    // A curve given a conic slot of its own may have grown the block: the slot is taken anew.
    if (write_options.pmi_attr) set_pmi_polyline_attrs(block, gco_id);
    else if (block->slots[gco_id].attrs) free_attributes(&block->slots[gco_id].attrs);
    *count = block->count > gco_id + 1 ? block->count : gco_id + 1;
  }
  // Both lists came from UF_GDT_ask_tags and are released here on every way out of the loop, which
  // is why a failed growth breaks instead of returning.
  UF_free(curves);
  UF_free(texts);
  return status;
}
