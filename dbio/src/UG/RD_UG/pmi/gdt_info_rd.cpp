/*
 * Reads the tolerances of one NX GD&T feature, either as structured records or as stroked
 * graphics. The structured reader takes the feature's list of tolerance types, reduces it to
 * flags, and then makes a datum, a size tolerance record or one record per feature control frame,
 * each of the latter two completed from the feature's display instance. The stroked reader maps
 * the types to display subtypes, renders those instances and finally tries to merge them into the
 * first. New entities go in at *count, and reading one may enlarge the block, so records are kept
 * by slot index and looked up again when needed.
 */
#include "dbio/src/UG/RD_UG/pmi/gdt_info_rd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_datums_rd.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_display_instances.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_frames_rd.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_tree_names.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/gdt_records.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr int kDatumFeature = 11;
constexpr int kRenderedText = 23;
constexpr int kConicGraphic = 2;
constexpr size_t kNameListMax = 198;  // a name bringing the list to this is left out
constexpr size_t kShownNameMax = 79;

const char* const kFeatureTypes[] = {
    "GENERAL",         "SLOT",           "TAB",                    "HOLE",
    "PIN",             "SOCKET",         "BALL",                   "ELONGATED_HOLE",
    "PLANE",           "BOUNDED",        "TAPERED_HOLE",           "TAPERED_PIN",
    "HOLLOW_TORUS",    "SOLID_TORUS",    "HOLLOW_REVOLVED",        "SOLID_REVOLVED",
    "COUNTERBORE_HOLE", "COUNTERSINK_HOLE", "EDGE_BLEND",          "THICKNESS_GAP",
    "STEPPED_SHAFT",   "STEPPED_HOLE",   "COMPLEX_ELONGATED_HOLE", "OPPOSED_POINT",
    "OPPOSED_LINE",    "THREAD",         "MODEL_AXIS",             "MODEL_PLANE",
    "SPLINE",          "GEAR",           "CIRCULAR_TOOTH_THICKNESS", "CIRCULAR_SPACE_WIDTH",
    "PIN_MEASUREMENT"};

// Checks both the slot's header type and the record's own rec_type before the cast is relied on.
// Callers may pass any index and test for null.
gco::dimension2* dim2_at(gco_block* block, int i) {
  gco_slot* s = gco_slot_at(block, i);
  if (!s || !s->record || !s->header || s->header->type != GCO_DIMENSION2) return nullptr;
  auto* d = static_cast<gco::dimension2*>(s->record);
  return d->rec_type == GCO_DIMENSION2 ? d : nullptr;
}

// The slot among the first `count` in use whose id is `tag` and that holds a dimension2 of
// dim_type (or, with groups set, a group); -1 when none.
int find_tagged(gco_block* block, int count, tag_t tag, int dim_type, bool groups) {
  const int n = std::min(count, block->count);
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id != static_cast<int>(tag) || !s.header) continue;
    // With groups set, a multiple datum is matched by its tag alone, since a group has no dim_type
    // to compare.
    if (groups && s.header->type == GCO_GROUP && s.record) return i;
    const gco::dimension2* d = dim2_at(block, i);
    if (d && d->dim_type == dim_type) return i;
  }
  return -1;
}

bool ensure_slot(gco_block* block, int at) {
  // Grows by just what is missing: for slot 12 and a capacity of 10 it asks for 3 more.
  return at < block->capacity || grow_gco_block(block, at + 1 - block->capacity) == 0;
}

// The feature's faces (absolute tags) and whether its records take the leading relation.
void feature_faces(tag_t feature, int index, std::vector<int>* faces, int* marker) {
  nx_gdt_feature* parms = nullptr;
  const int s = UF_GDT_ask_feature_parms(feature, &parms);
  report_uf_error("UF_GDT_ask_feature_parms", s);
  if (!parms) return;
  for (int i = 0; parms->faces && i < parms->num_faces; ++i)
    faces->push_back(std::abs(static_cast<int>(parms->faces[i])));
  *marker = parms->flag == 3;
  const int t = parms->feature_type;
  if (t >= 0 && t < static_cast<int>(sizeof kFeatureTypes / sizeof kFeatureTypes[0]))
    progress_debug("tol %d feature type UF_GDT_%s_FEATURE\n", index, kFeatureTypes[t]);
  else
    progress_debug("tol %d unknown feature type %d\n", index, t);
  UF_GDT_free(UF_GDT_FEATURE, parms);
}

// What step 4 asks of NX for one tolerance type; released by its destructor.
struct feature_data {
  // The pointers are owned and freed by the destructor, so the struct is passed by reference or
  // pointer; a copy would free them twice.
  std::vector<int> faces;
  int marker = 0;
  int nfcf = 0;
  tag_t* fcfs = nullptr;
  nx_gdt_size* size = nullptr;
  nx_gdt_directed* directed = nullptr;
  ~feature_data() {
    UF_free(fcfs);
    if (size) UF_GDT_free(UF_GDT_SIZE, size);
    if (directed) UF_GDT_free(UF_GDT_DIRECTED, directed);
  }
};

void ask_feature_data(tag_t feature, int index, int dir_req, feature_data* f) {
  feature_faces(feature, index, &f->faces, &f->marker);
  int s = UF_GDT_ask_fcf_tags(feature, &f->nfcf, &f->fcfs);
  report_uf_error("UF_GDT_ask_fcf_tags", s);
  // After a failed query the count is forced to 0, so read_frames makes no records from it.
  if (s) f->nfcf = 0;
  progress_debug("UF_GDT_ask_fcf_tags  returns %d tags\n", f->nfcf);
  tag_t size_tag = NULL_TAG;
  s = UF_GDT_ask_size_tolerance_tag(feature, &size_tag);
  report_uf_error("UF_GDT_ask_size_tolerance_tag", s);
  if (s == 0 && size_tag != NULL_TAG)
    report_uf_error("UF_GDT_ask_size_tolerance_parms", UF_GDT_ask_size_tolerance_parms(size_tag, &f->size));
  if (!dir_req) return;
  report_uf_error("UF_GDT_ask_directed_dimension", UF_GDT_ask_directed_dimension(feature, &f->directed));
  if (!f->directed) return;
  const int n = f->directed->entities ? f->directed->num : 0;
  progress_debug("UF_GDT_ask_directed_dimension for %d returns %d faces (numface=%d)\n", static_cast<int>(feature),
                 n, static_cast<int>(f->faces.size()));
  // Faces named by the directed dimension leave the face list, as directed_relations enters them
  // separately. With faces 101, 102, 103 and entity -102, the list keeps 101 and 103.
  for (int i = 0; i < n; ++i) {
    const int face = std::abs(static_cast<int>(f->directed->entities[i]));
    f->faces.erase(std::remove(f->faces.begin(), f->faces.end(), face), f->faces.end());
  }
}

// The size tolerance of the feature into record rid: its code and three values. A directed
// dimension without a size tolerance gives its own size's values.
void enter_size_tolerance(gco_block* block, int rid, const feature_data& f) {
  const nx_gdt_size* size = f.size ? f.size : f.directed ? &f.directed->size : nullptr;
  if (!size) return;
  // A size of kind 3 gives 5020 and other kinds 5022. A directed dimension overrides both, even
  // when the values come from a size tolerance: 5021 for type 0, 5023 otherwise.
  int code = size->kind == 3 ? 5020 : 5022;
  if (f.directed) code = f.directed->type != 0 ? 5023 : 5021;
  set_gdt_size_tolerance(block, rid, code, size->nominal, size->upper, size->lower);
}

void directed_relations(gco_block* block, int rid, const feature_data& f) {
  if (!f.directed || !f.directed->entities || f.directed->num <= 0) return;
  std::vector<int> ids;
  for (int i = 0; i < f.directed->num; ++i) ids.push_back(std::abs(static_cast<int>(f.directed->entities[i])));
  add_gdt_relations(block, rid, static_cast<int>(ids.size()), ids.data());
}

// The feature's first display instance (subtype 0) read into the pending slot and merged
// into record rid; the pending slot is emptied again.
void merge_display_instance(tag_t feature, gco_block* block, int rid, int* count, int with_symbols) {
  // Uses the slot at *count as a scratch place: the instance is read there unstroked, record rid
  // takes the parts it lacks, and the rest is freed. *count is not raised, so the next entity
  // reuses the slot.
  if (!ensure_slot(block, *count)) return;
  read_gdt_tol_feat_instances(feature, block, count, 0, false);
  if (*count >= block->capacity) return;
  // Taken after the read, which may have grown the block and moved its slots.
  gco_slot& pending = block->slots[*count];
  auto* t = static_cast<gco::dimension2*>(pending.record);
  if (!t || (pending.header && pending.header->type != GCO_DIMENSION2)) return;
  gco::dimension2* r = dim2_at(block, rid);
  if (r && rid > 0) take_gdt_instance_parts(r, rid, t, with_symbols);
  free_dimension2(&t);
  // Without this the slot would keep a pointer to the freed record, and the next read at *count
  // would free it again.
  pending.record = nullptr;
}

// The record of the datum referenced by a frame row, found or read; -1 when none.
int datum_position(const nx_gdt_datum_ref& ref, gco_block* block, int* count) {
  if (ref.precedence == 0 || ref.datum == NULL_TAG) return -1;
  // Searching first lets frames that refer to the same datum share one record or group. When
  // nothing is found the datum is read, which may add entities and raise *count.
  const int found = find_tagged(block, *count, ref.datum, kDatumFeature, true);
  return found >= 0 ? found : RD_GDT_datum_UG(ref.datum, block, count);
}

// One record per feature control frame, the size tolerance first in the first.
void read_frames(tag_t feature, gco_block* block, int* count, const feature_data& f) {
  for (int k = 0; f.fcfs && k < f.nfcf; ++k) {
    nx_gdt_fcf* parms = nullptr;
    report_uf_error("UF_GDT_ask_fcf_parms", UF_GDT_ask_fcf_parms(f.fcfs[k], &parms));
    if (!parms) continue;
    const int rows = parms->rows ? parms->num_rows : 0;
    // Just the first frame carries the size tolerance, as its row 1. With a size and two rows,
    // three rows are reserved and the NX rows become 2 and 3; both then get the composite relation
    // that add_fcf_frame_row_to_dim2 adds above row 1.
    const bool with_size = k == 0 && f.size;
    const int nframes = rows + (with_size ? 1 : 0);
    int rid = -1;
    if (ensure_slot(block, *count))
      rid = create_gdt_dimension(block, count, f.faces.data(), static_cast<int>(f.faces.size()), nframes, f.marker);
    if (rid < 0) {
      progress_error("ERROR : No GD&T record for frame %d of tolerance feature %d\n", static_cast<int>(f.fcfs[k]),
                     static_cast<int>(feature));
      UF_GDT_free(UF_GDT_FCF, parms);
      // A frame without a record is reported and its NX data freed, and the next frame is still
      // read.
      continue;
    }
    block->slots[rid].id = static_cast<int>(feature);
    int frame = 0;
    if (with_size) {
      enter_size_tolerance(block, rid, f);
      frame = 1;
    }
    // The record is looked up by index here because creating it may have moved the slots.
    util_gdt_fcf_display_instance(f.fcfs[k], dim2_at(block, rid));
    if (rows > 1) progress_debug("Number of frames %d - ngco %d\n", rows, *count);
    for (int j = 0; j < rows; ++j) {
      int positions[3] = {-1, -1, -1};
      // Datums are resolved before the row is stored, as the row needs their gco_ids. Those read
      // here go in behind the frame's record, so rid remains valid while *count moves on.
      for (int p = 0; p < 3; ++p) positions[p] = datum_position(parms->rows[j].refs[p], block, count);
      add_fcf_frame_row_to_dim2(block, rid, ++frame, parms->rows[j].tolerance.value, positions);
    }
    if (rows > 1) progress_debug("Number of frames %d - ngco %d after processing\n", rows, *count);
    UF_GDT_free(UF_GDT_FCF, parms);
    // Comes after the rows, so that the scratch slot at *count lies behind any datums just read.
    merge_display_instance(feature, block, rid, count, 1);
  }
}

void read_datum_identifier(tag_t feature, gco_block* block, int* count) {
  // A datum already in the block is not read again.
  if (find_tagged(block, *count, feature, kDatumFeature, false) >= 0) return;
  const int id = RD_GDT_datum_UG(feature, block, count);
  gco_slot* s = gco_slot_at(block, id);
  if (!s) return;
  if (!s->header) s->header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  gco::dimension2* d = dim2_at(block, id);
  // Setting the type is what lets find_tagged recognise this datum on a later call; a type other
  // than -1 is left as it was read.
  if (d && d->dim_type == -1) d->dim_type = kDatumFeature;
}

// The first text block of a dimension2, or null.
const gco::Gco_char_block2* first_text(const gco::dimension2* d) {
  return d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
}

}  // namespace

void gdt_tolerance_type_name(int type, char name[50]) {
  static const char* const kNames[] = {" UF_GDT_DATUM_TARGET_POINT_TYPE",
                                       " UF_GDT_DATUM_TARGET_LINE_TYPE",
                                       nullptr,
                                       " UF_GDT_DATUM_IDENTIFIER_TYPE",
                                       " UF_GDT_DATUM_MULTIPLE_TYPE",
                                       " UF_GDT_GEOMETRIC_TOLERANCE_TYPE",
                                       " UF_GDT_SIZE_TOLERANCE_TYPE",
                                       " UF_GDT_DATUM_TARGET_DIA_TYPE",
                                       " UF_GDT_DATUM_TARGET_RECT_TYPE",
                                       " UF_GDT_DIRECTED_DIMENSION_TYPE",
                                       " UF_GDT_DATUM_TARGET_CYL_TYPE",
                                       " UF_GDT_WALL_THICKNESS_TYPE",
                                       " UF_GDT_DEPTH_TOLERANCE_TYPE",
                                       " UF_GDT_LIMITS_AND_FITS_TOLERANCE_TYPE",
                                       " UF_GDT_THREAD_TOLERANCE_TYPE",
                                       " UF_GDT_DATUM_TARGET_USER_DEFINED_TYPE"};
  // Type 2 has no name and is handled like a number outside 0 to 15, giving " Unknown tolerance
  // type 2". The leading blank separates the names when RD_GDT_info_UG joins them.
  if (type >= 0 && type < 16 && kNames[type])
    std::snprintf(name, 50, "%s", kNames[type]);
  else
    std::snprintf(name, 50, " Unknown tolerance type %d", type);
}

// Reduces the whole type list to three flags. size_req is 1 for a size or directed dimension
// without a geometric tolerance, and -1 as soon as type 5 occurs, in which case the size is
// entered with the frames.
void gdt_tolerance_flags(const int* types, int n, int* size_req, int* dir_req, int* area_req) {
  *size_req = *dir_req = *area_req = 0;
  for (int i = 0; types && i < n; ++i) {
    const int t = types[i];
    // The test for 0 keeps a -1 from being overwritten, so the order of the list does not matter:
    // {6, 5} goes 1 then -1, and {5, 6} goes to -1 and stays there.
    if ((t == 6 || t == 9) && *size_req == 0) *size_req = 1;
    if (t == 5) *size_req = -1;
    if (t == 9) *dir_req = 1;
    if (t == 7) *area_req = 1;
  }
}

int orient_matrices_differ(const double a[9], const double b[9]) {
  // Compares element by element: one pair more than 1e-5 apart makes the planes differ, and
  // smaller differences count as rounding.
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5) return 1;
  return 0;
}

void report_ug_id_error(tag_t tag, const char* type_text) {
  char name[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(tag, name, &length);
  // Cuts the name to its first 79 characters for the message.
  if (static_cast<size_t>(length) > kShownNameMax) name[kShownNameMax] = '\0';
  const char* type = type_text ? type_text : "";
  if (length > 0)
    progress_error("Error for UG id %d ident %s type %s\n", static_cast<int>(tag), name, type);
  else
    progress_error("Error for UG id %d type %s\n", static_cast<int>(tag), type);
}

int set_pmi_tree_names_entry(gco_block* block, int count, const tag_t* skip, int nskip) {
  return get_pmi_instance_names(block, count, skip, nskip);
}

// Moves graphics, symbols and texts from t into r, each kind on its own terms. Moved arrays are
// nulled in t, so the caller can free t afterwards without touching what r now holds.
void take_gdt_instance_parts(gco::dimension2* r, int rid, gco::dimension2* t, int with_symbols) {
  if (!r || !t || r == t) return;
  // Graphics are taken as a whole or not at all: a record that already has some keeps its own and
  // nothing is mixed in.
  if (r->ngraphics == 0 && t->ngraphics > 0) {
    delete[] r->graphics;
    r->graphics = t->graphics;
    r->ngraphics = t->ngraphics;
    t->graphics = nullptr;
    t->ngraphics = 0;
    progress_debug("Graphics reset for dimension2 id %d\n", rid);
  }
  if (with_symbols && r->nsymbols == 0 && t->nsymbols > 0) {
    delete[] r->term_symbols;
    r->term_symbols = t->term_symbols;
    r->nsymbols = t->nsymbols;
    t->term_symbols = nullptr;
    t->nsymbols = 0;
    progress_debug("Graphic symbols reset for dimension2 id %d\n", rid);
  }
  if (t->ntext <= 0 || !t->text) return;
  bool replace = r->ntext <= 0 || !r->text;
  if (!replace && r->text[0]) {
    // Existing texts give way when the orientation of the first is still unset: a zero matrix sums
    // to 0, below the limit, while the identity sums to 3 and keeps its texts.
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) sum += r->text[0]->orient[i][j];
    replace = std::fabs(sum) < 0.1;
  }
  if (!replace) return;
  // The old texts are released before their array, as the array holds just pointers to them.
  for (int i = 0; r->text && i < r->ntext; ++i) free_dim2_texts(&r->text[i]);
  delete[] r->text;
  r->text = t->text;
  r->ntext = t->ntext;
  t->text = nullptr;
  t->ntext = 0;
  progress_debug("Text reset for dimension2 id %d\n", rid);
}

// Joins the dimension2 records from slot first up to *count into the first, when they share its
// plane. The checks run over all of them before anything moves, so the result is either a full
// merge (1) or an untouched block (0).
int merge_gdt_stroked_instances(gco_block* block, int first, int* count) {
  if (!block || !count || *count - first < 2) return 0;
  gco::dimension2* e = dim2_at(block, first);
  if (!e) return 0;
  // Bounds the scan by both counts, so slots not in use by the block are not looked at.
  const int end = std::min(*count, block->count);
  std::vector<int> later;
  for (int i = first + 1; i < end; ++i)
    if (dim2_at(block, i)) later.push_back(i);
  if (later.empty()) return 0;
  const gco::Gco_char_block2* te = first_text(e);
  for (int i : later) {
    const gco::Gco_char_block2* ti = first_text(dim2_at(block, i));
    // A record without a text block has no plane to compare: kept apart.
    if (!te || !ti || orient_matrices_differ(&te->orient[0][0], &ti->orient[0][0])) {
      progress_info("INFO : GDT multiple instances on different planes - no merging of instances done\n");
      return 0;
    }
    // Equal orientations can still belong to parallel planes, so the z of the text origins must
    // agree to within 1e-4 as well.
    if (std::fabs(te->origin[2] - ti->origin[2]) > 1e-4) {
      progress_info("INFO : GDT multiple instances on different (parallel) planes - no merging of instances done\n");
      return 0;
    }
  }
  for (int i : later) {
    // The graphics must move before the later record is deleted below, or they would be released
    // with it.
    append_dim2_graphics(e, dim2_at(block, i));
    std::string text;
    // The text attribute of the merged record is joined to the first one's, with the two
    // characters \x as separator, and the attributes of the first are then set again.
    if (write_options.pmi_attr && get_pmi_polyline_unicode_attr(block, i, text) == 0 && !text.empty()) {
      append_pmi_unicode_attr(block, first, "\\x");
      append_pmi_unicode_attr(block, first, text.c_str());
      progress_info("INFO : Merging dim (%d) unicode attr str '%s' to dim (%d)\n", i, text.c_str(), first);
      set_pmi_polyline_attrs(block, first);
    }
    delete_gco_entity(block->slots, i);
  }
  // The entities left between (conics the merged graphics name) close up after slot first.
  int next = first + 1;
  // Example: first is 5, with a conic in 6, a merged dimension in 7 and a conic in 8. Slot 6
  // stays, 7 is skipped as empty, 8 moves to 7 with the graphic that names it, and *count becomes
  // 8.
  for (int i = first + 1; i < end; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header && !s.record) continue;
    if (i != next) {
      block->slots[next] = s;
      // An id equal to the slot's own index follows the move; other ids, such as NX tags, are
      // kept.
      if (block->slots[next].id == i) block->slots[next].id = next;
      // The move copies pointers, so the old slot is blanked to leave a single owner.
      s = gco_slot{};
      for (int g = 0; e->graphics && g < e->ngraphics; ++g) {
        gco::graphics* gr = e->graphics[g];
        // Conics are named by slot index, so each move has to be repeated in the graphics. As next
        // is below i and i rises, a renumbered graphic is not matched again by a later move.
        if (gr && gr->sub_type == kConicGraphic && gr->dim_graphics.dim_conic == i) gr->dim_graphics.dim_conic = next;
      }
    }
    ++next;
  }
  for (int i = next; i < end; ++i) block->slots[i] = gco_slot{};
  // When the block holds entities past the scanned range its count is left alone; otherwise it
  // drops to the new end.
  if (block->count <= end) block->count = next;
  *count = next;
  return 1;
}

int RD_GDT_info_UG(tag_t feature, int subtype, gco_block* block, int* count) {
  (void)subtype;
  const bool trace = ug_read_state.trace != 0;
  if (trace) progress_info("DEBG : Begin RD_GDT_info_UG\n");
  if (!block || !count || *count < 0) {
    if (trace) progress_info("DEBG : End RD_GDT_info_UG [0]\n");
    return 0;
  }
  int n = 0;
  int* types = nullptr;
  const int s = UF_GDT_ask_tolerance_types(feature, &n, &types);
  if (s) {
    report_uf_error("UF_GDT_ask_tolerance_types", s);
    n = 0;
  } else {
    progress_debug("UF_GDT_ask_tolerance_types returns %d types\n", n);
  }
  if (!types) n = 0;
  for (int i = 0; i < n; ++i) progress_debug("INFO : type %d = %d\n", i, types[i]);
  int size_req = 0, dir_req = 0, area_req = 0;
  // The flags are worked out over the whole list before the loop, since a geometric tolerance late
  // in the list changes how a size tolerance ahead of it is read.
  gdt_tolerance_flags(types, n, &size_req, &dir_req, &area_req);
  progress_debug("dir_dim_req=%d, size_dim_req=%d\n", dir_req, size_req);
  std::string names;
  bool processed = false;
  for (int i = 0; i < n; ++i) {
    const int t = types[i];
    char name[50];
    gdt_tolerance_type_name(t, name);
    progress_debug("Tolerance type %d %s\n", t, name);
    // The names serve just the closing message about a feature where nothing was processed.
    if (names.size() + std::strlen(name) < kNameListMax) names += name;
    if (t == 3) {
      read_datum_identifier(feature, block, count);
      processed = true;
    } else if (t == 5 || size_req == 1) {
      // Declared inside the loop, so what NX returned for this type is freed at the end of the
      // turn.
      feature_data f;
      ask_feature_data(feature, i, dir_req, &f);
      // With a size but no geometric tolerance there are no frames to hang it on, so it gets a
      // one-row record of its own. Otherwise read_frames puts the size into the first frame.
      if (size_req == 1) {
        int rid = -1;
        if (ensure_slot(block, *count))
          rid = create_gdt_dimension(block, count, f.faces.data(), static_cast<int>(f.faces.size()), 1, f.marker);
        if (rid >= 0) {
          block->slots[rid].id = static_cast<int>(feature);
          directed_relations(block, rid, f);
          enter_size_tolerance(block, rid, f);
          // Symbols of the display instance are not taken over here, unlike in read_frames.
          merge_display_instance(feature, block, rid, count, 0);
        } else {
          progress_error("ERROR : No GD&T record for tolerance feature %d\n", static_cast<int>(feature));
        }
      } else {
        read_frames(feature, block, count, f);
      }
      processed = true;
    }
  }
  UF_free(types);
  if (!processed && !names.empty()) progress_info("Unprocessed gdt tolerance type %s\n", names.c_str());
  if (trace) progress_info("DEBG : End RD_GDT_info_UG [0]\n");
  return 0;
}

int RD_GDT_stroke_info_UG(tag_t feature, int subtype, gco_block* block, int* count) {
  (void)subtype;
  const bool trace = ug_read_state.trace != 0;
  const bool debug = ug_read_state.debug != 0 || trace;
  if (trace) progress_info("DEBG : Begin RD_GDT_stroke_info_UG\n");
  if (!block || !count || *count < 0) {
    if (trace) progress_info("DEBG : End RD_GDT_stroke_info_UG [0]\n");
    return 0;
  }
  // The slot of the first entity this call can make. The merge at the end starts there, so
  // entities read earlier are not drawn into it.
  const int entry = *count;
  progress_info("\nINFO : Processing GDT tag %d\n", static_cast<int>(feature));
  int type = 0, stype = 0;
  const int type_status = UF_OBJ_ask_type_and_subtype(feature, &type, &stype);
  if (debug) {
    progress_debug("INFO : Tag %d, type %d, stype %d ", static_cast<int>(feature), type, stype);
    char name[NXK_TEXT_BUFSIZE];
    int length = 0;
    get_ug_object_name(feature, name, &length);
    if (length > 0) progress_debug("Name '%s'", name);
    progress_debug("\n");
  }
  std::vector<int> list;
  int n = 0;
  int* types = nullptr;
  int s = UF_GDT_ask_tolerance_types(feature, &n, &types);
  if (s == 0) {
    progress_debug("UF_GDT_ask_tolerance_types returns %d types\n", n);
    for (int i = 0; types && i < n; ++i) list.push_back(types[i]);
  } else {
    if (debug) report_uf_error("UF_GDT_ask_tolerance_types", s);
    if (type_status == 0)
      progress_debug("INFO : Tag %d, type %d, stype %d\n", static_cast<int>(feature), type, stype);
    // The instance tags stand in the list as the types would.
    tag_t* instances = nullptr;
    int ni = 0;
    s = UF_GDT_ask_tol_feat_instance(feature, &ni, &instances);
    if (s == 0) {
      progress_debug("UF_GDT_ask_tol_feat_instance returns %d instances\n", ni);
      for (int i = 0; instances && i < ni; ++i) list.push_back(static_cast<int>(instances[i]));
    } else if (debug) {
      report_uf_error("UF_GDT_ask_tol_feat_instance", s);
    }
    UF_free(instances);
  }
  UF_free(types);
  const int nl = static_cast<int>(list.size());
  for (int i = 0; i < nl; ++i) progress_debug("INFO : type %d = %d\n", i, list[static_cast<size_t>(i)]);
  int size_req = 0, dir_req = 0, area_req = 0;
  gdt_tolerance_flags(list.data(), nl, &size_req, &dir_req, &area_req);
  for (int t : list) {
    // Display subtype to render for this entry; -1 means there is none. The first matching test
    // decides, and size_req and area_req speak for the whole list, so they can settle an entry
    // before its own type is tested.
    int display = -1;
    // A datum whose rendered text is already in the block under this tag does not ask for subtype
    // 1 again.
    if (t == 3 && find_tagged(block, *count, feature, kRenderedText, false) < 0)
      display = 1;
    else if (t == 5 || size_req == 1 || t == 11 || t == 12)
      display = 0;
    else if (t == 7 || area_req)
      display = 6;
    else if (t == 8)
      display = 5;
    else if (t == 10)
      display = 7;
    else if (t == 1)
      display = 3;
    else if (t == 0)
      display = 2;
    if (display < 0) {
      progress_debug("INFO : Tolerance Feature (%d) type %d, datum_target_area_req = %d, size_dim_req = %d\n",
                     static_cast<int>(feature), t, area_req, size_req);
      continue;
    }
    // Each rendering may have used up the room, so it is checked before every entry; when growing
    // fails, what has been rendered so far is still merged below.
    if (!ensure_slot(block, *count)) break;
    read_gdt_tol_feat_instances(feature, block, count, display, true);
  }
  // Runs once after the loop, when the instances of all the entries are in place and can be
  // compared together.
  merge_gdt_stroked_instances(block, entry, count);
  if (trace) progress_info("DEBG : End RD_GDT_stroke_info_UG [0]\n");
  return 0;
}
