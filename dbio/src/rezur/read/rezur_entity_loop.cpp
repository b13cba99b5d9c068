#include "dbio/src/rezur/read/rezur_entity_loop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/kwq/kwq_cleanup.h"
#include "dbio/src/rezur/read/rezur_curves.h"
#include "dbio/src/rezur/read/rezur_entry_readers.h"
#include "dbio/src/rezur/read/rezur_figure_entities.h"
#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/read/rezur_block_checks.h"
#include "dbio/src/rezur/read/rezur_drawing_selection.h"
#include "dbio/src/rezur/read/rezur_drawings.h"
#include "dbio/src/rezur/read/rezur_hybrid_edges.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "dbio/src/rezur/read/rezur_solid_readers.h"
#include "dbio/src/rezur/read/rezur_solids.h"
#include "dbio/src/rezur/read/rezur_visibility.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/colour.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int kRelationType = 18;
constexpr int kAttrRelationData = 6032009;
constexpr int kAttrExtRefPart = 21002;
constexpr int kAttrStockTag = 47010;

// A text whose record holds no lines, or one empty line.
bool empty_text(const gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text) return true;
  if (d->ntext > 1) return false;
  const gco::Gco_char_block2* b = d->text[0];
  if (!b || b->nstxt <= 0 || !b->stxt) return true;
  if (b->nstxt > 1) return false;
  return !b->stxt[0] || !b->stxt[0]->string || b->stxt[0]->string->nchars <= 0;
}

// "CPL_" taken off an axis system's name; 0 when the name has no such prefix.
int strip_cpl_prefix(gco::espace* e) {
  if (!e || !e->name || std::strncmp(e->name, "CPL_", 4) != 0) return 0;
  const size_t n = std::strlen(e->name + 4);
  char* rest = new char[n + 1];
  std::memcpy(rest, e->name + 4, n + 1);
  delete[] e->name;
  e->name = rest;
  return 1;
}

// Types without an entity of their own that the reader reads through the entities they
// serve: mass properties (75), the drawing header (100), view lists (103); and the graphics
// structure behind drawings and views (orientations 106, the sheet directory 107, display
// records 108, layer displays 109), whose content the drawing and view records carry.
bool rezur_record_type(int t) { return t == 75 || t == 100 || t == 103 || (t >= 106 && t <= 109); }

bool on(int mask) { return entity_mask[mask] != 0; }
bool drawings_on() { return on(MASK_DRAW); }

void fill_from_entry(const rezur_index_entry& e, int number, bool drawing_table, rezur_entity_info* info) {
  rezur_entity_info r;
  r.number = number;
  r.rezur_type = e.type;
  r.gco_type = drawing_table ? rezur_drawing_gco_type(e.type) : rezur_gco_type(e.type);
  r.layer = e.layer;
  r.flag = e.flag_bit3 ? 'n' : 'y';
  r.visible = e.blanked ? 'n' : 'y';
  r.name_words[0] = e.name_words[0];
  r.name_words[1] = e.name_words[1];
  r.parametric = e.parametric;
  const rezur_part* p = current_rezur_part();
  const bool kind4 = p && p->kind == 4;
  if (kind4 && e.detail_id != 0) {
    r.entity_class = 'd';
    r.owner = e.detail_id;
  }
  *info = r;
}

// A view-dependent model entity takes the first view of its view list (2752) as owner.
void settle_view_class(const rezur_index_entry& e, rezur_entity_info* info) {
  const rezur_part* p = current_rezur_part();
  if (!p || p->kind != 4 || !e.view_dependent || info->entity_class == 'd') return;
  int length = 0, status = 0;
  if (open_entity_record(e.number, &length, &status) == 0 && status == 0 && length > 0) {
    int head = 0;
    std::vector<int> list;
    if (read_word_list_subrecord(1, 2752, &head, list) == 0 && !list.empty()) {
      info->entity_class = 'v';
      info->owner = list[0];
    }
  }
  close_entity_record();
}

int walk(int n, rezur_entity_info* info, bool drawing_table) {
  rezur_part* p = current_rezur_part();
  if (!p || !info) return -1;
  const int first = first_drawing_number();
  const int frame_base = frame_base_number();
  const int frames = p->n3 - 1;
  int stage = 0, k = 0;
  if (n <= 1) {
    stage = 0;
    k = 0;
  } else if (p->n4 > 1 && n > first && n <= first + p->n4 - 1) {
    stage = 0;
    k = n - first;
  } else if (frames > 0 && n >= frame_base && n < frame_base + frames) {
    stage = 1;
    k = n - frame_base + 1;
  } else if (n >= 2 && n <= p->n1 - 1) {
    stage = 2;
    k = n;
  } else {
    return -1;
  }
  rezur_index_entry e;
  if (stage == 0) {
    if (p->n4 > 1 && select_drawing_realm() == 0) {
      const int r = next_index_entry(k, &e);
      select_model_realm();
      if (r > 0) {
        fill_from_entry(e, first + r, drawing_table, info);
        return first + r;
      }
    }
    select_model_realm();
    stage = 1;
    k = 0;
  }
  if (stage == 1) {
    if (k + 1 <= frames) {
      rezur_entity_info r;
      r.number = frame_base + k;
      r.rezur_type = -1;
      r.gco_type = GCO_ESPACE;
      r.flag = r.visible = r.mark = 'n';
      *info = r;
      return r.number;
    }
    stage = 2;
    k = 1;
  }
  select_model_realm();
  const int r = next_index_entry(k, &e);
  if (r <= 0) return -1;
  fill_from_entry(e, r, drawing_table, info);
  settle_view_class(e, info);
  return r;
}

// Frees a record the slot does not own yet, by its GCO type.
void drop_record(gco_slot& s, int gco_type, void** record) {
  if (!*record) return;
  entity_header h;
  h.type = static_cast<int8_t>(gco_type);
  gco_slot tmp;
  tmp.header = &h;
  tmp.record = *record;
  free_gco_data(&tmp, 0);
  *record = nullptr;
  (void)s;
}

// Empties a slot that a failed or unwanted read touched.
void empty_slot(gco_slot& s) {
  if (s.header) free_entity_header(&s.header);
  if (s.attrs) free_attributes(&s.attrs);
  s.id = GCO_SLOT_UNUSED;
  s.second_id = -1;
  s.record = nullptr;
}

// Removes an entity from the block (its slot keeps nothing; header type 0).
void remove_entity(gco_block* block, int slot) {
  gco_slot& s = block->slots[slot];
  free_gco_data(block->slots, slot);
  s.record = nullptr;
  s.id = GCO_SLOT_UNUSED;
  if (s.header) s.header->type = 0;
}

struct loop_state {
  gco_block* block = nullptr;
  int capacity = 0;
  int slot = 0;
  int errors = 0;
  int limit = 100;
  int grow_step = 1;
  std::vector<int> map;
  int* colours = nullptr;

  bool mapped(int n) const { return n >= 0 && n < static_cast<int>(map.size()) && map[n] >= 0; }
  int entry(int n) const { return n >= 0 && n < static_cast<int>(map.size()) ? map[n] : -1; }
  void record(int n, int s) {
    if (n >= 0 && n < static_cast<int>(map.size())) map[n] = s;
  }
  // Room for one more slot at `slot`. 0, or -1 after the memory messages.
  int make_room(int number, const char* what) {
    if (slot < block->capacity) return 0;
    if (grow_gco_block(block, grow_step) == 0) return 0;
    progress_error("Error in memory increase for gco_block\n");
    if (std::strcmp(what, "solid") == 0)
      progress_error("      processing solid miptr %d\n", number);
    else
      progress_error("      processing entity miptr %d\n", number);
    return -1;
  }
  bool over_limit() {
    if (errors <= limit) return false;
    screen_message("  Too many part access errors - terminating\n");
    return true;
  }
  void layer_colour(int s, int layer) {
    if (read_options.ecol || layer < 0 || layer >= kRezurLayers || colours[layer] <= 0) return;
    add_colour_attr(block, s, 100, colours[layer]);
  }
};

// Reads one entity into state.slot; success advances the slot. Returns the read result.
int read_at_slot(loop_state& st, const rezur_entity_info& info, int gco_type, const std::string& tag,
                 int* is_entity, std::string& name) {
  const int r = read_rezur_entity(st.block, st.slot, info, gco_type, tag, is_entity, name);
  st.block->count = r == 0 && *is_entity ? st.slot + 1 : st.slot;
  return r;
}

// Reads entity n with a record reader of T and keeps what it made in *rec (null for none).
template <class T>
int read_record(int (*reader)(int, T**), int n, void** rec) {
  T* r = nullptr;
  const int result = reader(n, &r);
  *rec = r;
  return result;
}

int text_dimension_step(gco_block* block, int slot, gco::dimension2* d) {
  int32_t system = 0, colour = 0;
  if (get_colour_attr(block, slot, &system, &colour) != 0) return 0;
  for (int t = 0; t < d->ntext && d->text; ++t) {
    gco::Gco_char_block2* b = d->text[t];
    for (int k = 0; b && b->stxt && k < b->nstxt; ++k)
      if (b->stxt[k]) b->stxt[k]->params.colour = colour;
  }
  return 0;
}

}  // namespace

int rezur_gco_type(int t) {
  switch (t) {
    case 2: case 81: return GCO_POINT;
    case 3: case 11: case 24: case 25: case 70: case 71: return GCO_STRING;
    case 5: case 6: return GCO_CONIC;
    case 7: return GCO_COMPLEX;
    case 8: case 9: case 12: return GCO_PCURVE;
    case 14: case 19: case 20: return GCO_PSURFACE;
    case 16: return GCO_TCYLINDER;
    case 17: return GCO_SREVOLUTION;
    case 18: return GCO_RSURFACE;
    case 31: return GCO_XHATCH;
    case 32: case 33: case 34: case 35: case 36: case 37: return GCO_DIMENSION2;
    case 80: case 83: return GCO_DITTO;
    case 85: case 86: return GCO_TEXT;
    case 87: return kRelationType;
    case 88: return GCO_PLANE;
    case 91: return GCO_BSOLID;
    case 92: return GCO_FACE;
    case 93: return GCO_EDGE;
    case 94: return GCO_VERTEX;
    case 102: return GCO_DRAWING;
    case 104: return GCO_VIEW;
    case 112: return GCO_ESPACE;
    default: return 0;
  }
}

int rezur_drawing_gco_type(int t) {
  if (t == 11 || t == 24 || t == 25) return 0;
  if (t == 87) return GCO_GROUP;
  return rezur_gco_type(t);
}

int next_rezur_entity(int number, rezur_entity_info* info) { return walk(number, info, false); }

int next_drawing_realm_entity(int number, rezur_entity_info* info, entity_header** header) {
  if (!info || !header || !current_rezur_part()) return -1;
  rezur_entity_info r;
  int n = -1;
  if (number <= 0) {
    r.number = 1;
    r.rezur_type = 0;
    r.gco_type = GCO_DESIGN;
    r.flag = r.visible = r.mark = 'n';
    n = 1;
  } else {
    n = walk(number, &r, true);
    if (n < 0) return -1;
  }
  *info = r;
  *header = create_entity_header(600, r.gco_type, r.layer, r.entity_class, r.flag, r.visible, r.mark);
  if (*header) (*header)->realm_id = r.owner;
  return n;
}

int rezur_entity_wanted(int layer, int gco_type, char entity_class, char visible) {
  if (visible != 'y' && !read_options.read_blank) return 0;
  const int class_factor = entity_class == 'm' ? 1 : (drawings_on() ? 1 : 0);
  bool layer_tested = true;
  int sw = 1;
  switch (gco_type) {
    case GCO_POINT: sw = on(MASK_POINT); break;
    case GCO_CONIC: sw = on(MASK_ARC) || on(MASK_CONIC); break;
    case GCO_STRING: sw = on(MASK_LINE); break;
    case GCO_TEXT: sw = entity_class == 'm' ? on(MASK_TEXT) : (on(MASK_TEXT) && drawings_on()); break;
    case GCO_PCURVE: sw = on(MASK_CURVE); break;
    case GCO_PSURFACE: case GCO_TCYLINDER: case GCO_SREVOLUTION: case GCO_PLANE: sw = on(MASK_SURFACE); break;
    case GCO_DESIGN: sw = 1; layer_tested = false; break;
    case GCO_DRAWING: sw = drawings_on(); layer_tested = false; break;
    case GCO_VIEW: sw = drawings_on() && on(MASK_VIEW); layer_tested = false; break;
    case GCO_ESPACE: sw = on(MASK_AXIS); break;
    case GCO_VERTEX: case GCO_EDGE: case GCO_FACE: sw = on(MASK_FACE); break;
    case GCO_BSOLID: sw = on(MASK_SOLID); break;
    case GCO_DIMENSION2: sw = drawings_on() && on(MASK_DIMENSION); break;
    case GCO_XHATCH: sw = drawings_on(); break;
    default: sw = 1; break;
  }
  int layer_sw = 1;
  if (layer_tested) layer_sw = layer >= 0 && layer < kMaskLayers && layer_mask[layer] != 0;
  return class_factor * (sw ? 1 : 0) * layer_sw;
}

int decode_entity_tag(const int words[2], std::string& tag) {
  static const char kAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";
  std::string t;
  bool ended = false;
  for (int w = 0; w < 2 && !ended; ++w) {
    const int v = words[w] & 0xFFFF;
    const int digits[3] = {v / 1600, (v % 1600) / 40, v % 40};
    for (int d : digits) {
      if (d >= 38) {
        ended = true;
        break;
      }
      t.push_back(kAlphabet[d]);
    }
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  tag = t;
  return static_cast<int>(t.size());
}

int rezur_error_limit() {
  const char* v = std::getenv("QV_READ_REZUR_ERROR_LIMIT");
  if (!v || !*v) return 100;
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (errno != 0 || end == v || *end != '\0' || n <= 0 || n > 0x7fffffff) return 100;
  return static_cast<int>(n);
}

int read_rezur_entity(gco_block* block, int slot, const rezur_entity_info& info, int gco_type,
                      const std::string& tag, int* is_entity, std::string& name) {
  if (!block || !is_entity || slot < 0 || slot >= block->capacity) return -1;
  gco_slot& s = block->slots[slot];
  s.id = info.number;
  *is_entity = 1;
  block->count = slot + 1;
  void* rec = nullptr;
  int result = 0;
  const int n = info.number;
  int header_type = gco_type;
  std::string view_name;
  std::string detail_tag;
  char view_visible = 0;
  switch (gco_type) {
    case GCO_POINT: {
      name = "point";
      gco::point* r = nullptr;
      result = RD_point_4x(n, &r);
      rec = r;
      if (result == 0 && read_options.routed_geom) {
        RD_cnode_parent_4x(n, &s.attrs);
        RD_cnode_nlines_4x(n, &s.attrs);
      }
      break;
    }
    case GCO_CONIC:
      name = "conic";
      result = read_record(RD_conic_4x, n, &rec);
      break;
    case GCO_STRING: {
      name = "string";
      gco::string* r = nullptr;
      result = RD_string_4x(n, &r);
      if (result == 0 && r && r->rec_type == REZUR_TOOLPATH_STRING) {
        r->rec_type = GCO_STRING;
        free_string(&r);
        *is_entity = 0;
      } else if (result == 0 && r && r->nsections == 1 && r->sections && r->sections[0].npoints == 2) {
        name = "line";
      }
      rec = r;
      if (result == 0 && *is_entity) {
        if (read_options.routed_geom) {
          RD_nline_cnodes_4x(n, &s.attrs);
          RD_nline_ntext_4x(n, &s.attrs);
          RD_nline_nfig_4x(n, &s.attrs);
        } else if (read_options.plant_design_kind == 3) {
          RD_nline_nfig_4x(n, &s.attrs);
        }
      }
      break;
    }
    case GCO_TEXT: {
      name = "text";
      gco::dimension2* r = nullptr;
      result = RD_text_4x(n, info.entity_class, &r);
      rec = r;
      if (result == 0) {
        header_type = GCO_DIMENSION2;
        if (!has_printable_text(n, r)) {
          if (empty_text(r)) progress_warn("Warning - empty text entity miptr %d ignored\n", n);
          *is_entity = 0;
        }
      }
      break;
    }
    case GCO_PCURVE:
      name = "curve";
      result = read_record(RD_pcurve_4x, n, &rec);
      break;
    case GCO_PSURFACE:
      name = "surface";
      result = read_record(RD_psurface_4x, n, &rec);
      break;
    case GCO_TCYLINDER:
      name = "tcyl";
      result = read_record(RD_tcyl_4x, n, &rec);
      break;
    case GCO_SREVOLUTION:
      name = "srev";
      result = read_record(RD_srevolution_4x, n, &rec);
      break;
    case GCO_RSURFACE:
      name = "rsurf";
      result = read_record(RD_rsurface_4x, n, &rec);
      break;
    case GCO_VIEW: {
      name = "view";
      gco::view* r = nullptr;
      result = read_view_4x(n, &r, &view_visible);
      if (result == 0 && r) {
        if (r->name) view_name = r->name;
        rec = r;
        if (!select_view(n, block, slot)) {
          drop_record(s, GCO_VIEW, &rec);
          *is_entity = 0;
        }
      }
      break;
    }
    case GCO_ESPACE: {
      name = "espace";
      gco::espace* r = nullptr;
      // An axis system that does not read, or is not a coordinate plane, is no error.
      if (RD_cpl_4x(n, &r) != 0 || !r) {
        *is_entity = 0;
      } else if (!strip_cpl_prefix(r)) {
        rec = r;
        drop_record(s, GCO_ESPACE, &rec);
        *is_entity = 0;
      } else {
        rec = r;
      }
      break;
    }
    case kRelationType:
      name = "relation";
      result = read_record(RD_Relation_4x, n, &rec);
      break;
    case GCO_DETAIL: {
      name = "detail";
      if (read_options.fig_read != 1) {
        *is_entity = 0;
        break;
      }
      gco::detail* r = nullptr;
      std::string figure;
      result = RD_figure_detail_4x(n, &r, figure);
      rec = r;
      if (result == 0) {
        detail_tag = figure;
        if (!r || !(is_new_figure_name(figure.c_str(), block, slot) || read_options.procedural_sols ||
                    read_options.stockno_fig)) {
          drop_record(s, GCO_DETAIL, &rec);
          *is_entity = 0;
        }
      }
      break;
    }
    case GCO_DITTO: {
      name = "ditto";
      if (read_options.fig_read != 1) {
        *is_entity = 0;
        break;
      }
      gco::ditto* r = nullptr;
      std::string figure;
      result = RD_figure_instance_4x(n, &r, figure);
      rec = r;
      if (result == 0 && !r) {
        *is_entity = 0;
      } else if (result == 0) {
        int detail = -1;
        int found = -1;
        if (read_options.procedural_sols || read_options.stockno_fig)
          found = find_detail_by_miptr(block, slot, &detail);
        else
          found = find_detail_by_tag_in_array(block->slots, slot, figure.c_str(), &detail);
        if (found == 0) r->detail_id = detail;
        progress_debug("INFO : NFIG '%s', instance miptr %d, realm = %c, realm_id = %d\n", figure.c_str(), n,
                       info.entity_class, info.owner);
        progress_debug("INFO :   ditto = %d, detail = %d\n", slot, found == 0 ? detail : -1);
        std::string reported;
        report_figure_instance_4x(n, reported);
      }
      break;
    }
    case GCO_PLANE:
      name = "plane";
      result = read_record(RD_plane_4x, n, &rec);
      break;
    case GCO_DIMENSION2:
      name = "dimension";
      break;
    case GCO_XHATCH:
      name = "xhatch";
      break;
    default:
      *is_entity = 0;
      break;
  }
  if (result != 0) {
    drop_record(s, header_type, &rec);
    empty_slot(s);
    block->count = slot;
    return -1;
  }
  if (!*is_entity) {
    drop_record(s, header_type, &rec);
    empty_slot(s);
    block->count = slot;
    return 0;
  }
  s.record = rec;
  const bool tagged_detail = gco_type == GCO_DETAIL && !detail_tag.empty();
  // A view's own record says whether it is blanked; the index entry does not.
  const char visible = view_visible ? view_visible : info.visible;
  s.header = create_entity_header(600, header_type, info.layer, info.entity_class, info.flag, visible,
                                  gco_type == kRelationType || tagged_detail ? 'g' : info.mark);
  if (!s.header) {
    drop_record(s, header_type, &s.record);
    empty_slot(s);
    block->count = slot;
    return -1;
  }
  s.header->realm_id = info.owner;
  int rgb[3] = {-1, -1, -1};
  if (read_options.ecol) {
    int number = 0;
    if (RD_entity_colour_4x(n, &number) == 0) {
      double f[3] = {0, 0, 0};
      palette0_to_rgb(number, f);
      for (int k = 0; k < 3; ++k) rgb[k] = static_cast<int>(255 * f[k]);
      if (add_colour_attr(block, slot, 100, rgb[0] * 65536 + rgb[1] * 256 + rgb[2]) != 0) rgb[0] = -1;
    }
  }
  if (drawings_on()) rd_entity_vis_attrs_4x(block, slot, n);
  const std::string word = info.entity_class == 'm' ? name : "draw " + name;
  if (gco_type == GCO_VIEW) {
    progress_read("%s entity name %s gco id %d read\n", "view", view_name.c_str(), slot);
  } else if (header_type != GCO_DIMENSION2 || gco_type == GCO_TEXT) {
    std::string tag_text;
    if (tagged_detail) {
      add_tag_attr(block, slot, detail_tag.c_str());
      std::string ext;
      rezur_name_to_path(detail_tag.c_str(), ext);
      add_text_attribute_k_u(block, slot, kAttrExtRefPart, "EXT_REF_PART", ext.c_str(), 'u');
      tag_text = read_options.figure_mapping ? "tag " + detail_tag + " (EXT_REF_PART " + ext + ")"
                                             : "tag " + detail_tag;
    } else if (gco_type != GCO_DETAIL && !tag.empty() && tag.size() <= 6) {
      add_tag_attr(block, slot, tag.c_str());
      tag_text = "tag " + tag;
    }
    if (rgb[0] >= 0)
      progress_read("%s entity miptr %d %s gco id %d layer %d colour %d %d %d read\n", word.c_str(), n,
                    tag_text.c_str(), slot, info.layer, rgb[0], rgb[1], rgb[2]);
    else
      progress_read("%s entity miptr %d %s gco id %d layer %d read\n", word.c_str(), n, tag_text.c_str(), slot,
                    info.layer);
  }
  if (gco_type == kRelationType) add_text_attribute_k_u(block, slot, kAttrRelationData, "RELATION_DATA", "MIPTR", 'k');
  if (read_options.props) {
    add_rezur_properties(block, slot, n);
    if (gco_type == GCO_TEXT) check_nodal_text_4x(n, block, slot);
  }
  // Procedural figures name their instances by the stock number attribute.
  if (read_options.procedural_sols && gco_type == GCO_DITTO && s.attrs) {
    std::string stock;
    bool found = false;
    for (int k = 0; k < s.attrs->count; ++k) {
      const attribute& a = s.attrs->items[k];
      if (a.code == kAttrStockTag && a.kind == 't' && a.count > 0 && a.values && a.values[0].t) {
        stock = a.values[0].t;
        found = true;
      }
    }
    if (found) set_tag_attr(block, slot, stock.c_str());
  }
  return 0;
}

int link_edge_curves(gco_block* block) {
  for (int i = 0; block && i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_EDGE || !s.record) continue;
    const int c = static_cast<gco::edge*>(s.record)->curvid;
    if (gco_slot* cs = gco_slot_at(block, c)) cs->second_id = i;
  }
  return 0;
}

namespace {

// Slot of entity number n through the loop's table, or null.
gco_slot* numbered_slot(gco_block* block, const int* map, int map_size, int n) {
  if (!block || !map || n < 0 || n >= map_size) return nullptr;
  gco_slot* s = gco_slot_at(block, map[n]);
  return s && s->id >= 0 && s->header ? s : nullptr;
}

gco_slot* edge_slot(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->id >= 0 && s->header && s->header->type == GCO_EDGE && s->record ? s : nullptr;
}

}  // namespace

int repoint_dimension_edges(gco_block* block, gco::dimension2* d, const int* map, int map_size) {
  if (!block || !d || d->associative != 'y' || !d->datum) return 0;
  for (int i = 0; i < d->ndatum; ++i) {
    gco::dim_datum* e = d->datum[i];
    gco_slot* c = e ? numbered_slot(block, map, map_size, e->he_id) : nullptr;
    if (!c || c->header->type == GCO_EDGE || c->header->type == GCO_VERTEX) continue;
    if (gco_slot* edge = edge_slot(block, c->second_id)) e->he_id = edge->id;
  }
  return 0;
}

int repoint_dimension_vertices(gco_block* block, gco::dimension2* d, const int* map, int map_size) {
  if (!block || !d || d->associative != 'y' || !d->datum) return 0;
  for (int i = 0; i < d->ndatum; ++i) {
    gco::dim_datum* e = d->datum[i];
    gco_slot* v = e ? numbered_slot(block, map, map_size, e->he_id) : nullptr;
    if (!v || v->header->type != GCO_VERTEX || !v->record) continue;
    const int vertex_slot = static_cast<int>(v - block->slots);
    const auto* vx = static_cast<const gco::vertex*>(v->record);
    for (int k = 0; k < vx->ncurves && vx->edgelist; ++k) {
      gco_slot* edge = edge_slot(block, vx->edgelist[k]);
      if (!edge) continue;
      const auto* ed = static_cast<const gco::edge*>(edge->record);
      e->he_id = edge->id;
      if (ed->vertid[0] == vertex_slot) e->dim_point = 1;
      else if (ed->vertid[1] == vertex_slot) e->dim_point = 2;
      break;
    }
  }
  return 0;
}

int resolve_relation_members(gco_block* block) {
  if (!block) return 0;
  std::unordered_map<int, int> by_id;
  for (int i = 0; i < block->count; ++i)
    if (block->slots[i].id >= 0) by_id.emplace(block->slots[i].id, i);
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != kRelationType || !s.record) continue;
    std::string data;
    if (get_text_attribute(block, i, kAttrRelationData, data) != 0 || data != "MIPTR") continue;
    auto* d = static_cast<gco::detail*>(s.record);
    int kept = 0;
    for (int k = 0; k < d->num_ents && d->ent_ids; ++k) {
      auto it = by_id.find(d->ent_ids[k]);
      if (it != by_id.end()) d->ent_ids[kept++] = it->second;
    }
    d->num_ents = kept;
  }
  return 0;
}

int free_rezur_relations(gco_block* block) {
  int removed = 0;
  for (int i = 0; block && block->slots && i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != kRelationType) continue;
    auto* d = static_cast<gco::detail*>(s.record);
    free_detail(&d);
    s.record = nullptr;
    s.header->type = 0;
    s.id = GCO_SLOT_UNUSED;
    ++removed;
  }
  return removed;
}

int read_rezur_entities(gco_block* block, int capacity, int* colours) {
  if (!block || !colours || capacity < 1 || block->capacity < capacity) return -1;
  loop_state st;
  st.block = block;
  st.capacity = capacity;
  st.colours = colours;
  st.limit = rezur_error_limit();
  st.grow_step = capacity / 5 > 0 ? capacity / 5 : 1;
  for (int i = 0; i < kRezurLayers; ++i) colours[i] = 0;
  st.map.assign(static_cast<size_t>(capacity), -1);
  const std::string part_path = current_rezur_part() ? current_rezur_part()->path : std::string();

  // 1. Design header.
  if (drawings_on() && read_options.fig_read >= 0) read_options.fig_read = 1;
  {
    gco_slot& s = block->slots[0];
    s.header = create_entity_header(600, GCO_DESIGN, 0, 'm', 'n', 'n', 'n');
    gco::design* d = nullptr;
    int length = 0, status = 0;
    bool ok = s.header && select_model_realm() == 0 && open_entity_record(1, &length, &status) == 0 &&
              status == 0 && alloc_record_buffers(2LL * (length > 0 ? length : 0)) == 0 &&
              rd_design_header_4x(&d, colours) == 0;
    free_record_buffers();
    close_entity_record();
    if (!ok) {
      progress_error("Error in accessing cadds design entity\n");
      if (s.header) free_entity_header(&s.header);
      return -1;
    }
    s.id = 1;
    s.record = d;
    block->count = 1;
    st.record(1, 0);
    progress_read("design entity miptr %d gco id %d layer %d read\n", 1, 0, 0);
    run_options.units_factor = d->unit_factor;
    if (read_options.props) add_rezur_properties(block, 0, 1);
    st.slot = 1;
  }

  rezur_entity_info info;
  std::string name;
  int is_entity = 0;

  // 2. Drawings.
  int views = 0;
  if (drawings_on()) {
    if (read_options.exclude_drafts == -1) read_options.exclude_drafts = read_excluded_drawings_file();
    entity_header* h = nullptr;
    for (int n = next_drawing_realm_entity(0, &info, &h); n > 0; n = next_drawing_realm_entity(n, &info, &h)) {
      if (info.gco_type == GCO_VIEW) ++views;
      if (info.gco_type != GCO_DRAWING) {
        free_entity_header(&h);
        continue;
      }
      gco::drawing* dr = nullptr;
      if (read_drawing_4x(n, &dr) != 0) {
        run_status.read_status = 1;
        progress_error("Error on read - drawing entity miptr %d\n", n);
        ++st.errors;
        void* r = dr;
        gco_slot tmp;
        drop_record(tmp, GCO_DRAWING, &r);
        free_entity_header(&h);
        continue;
      }
      if (st.make_room(n, "entity") != 0) {
        void* r = dr;
        gco_slot tmp;
        drop_record(tmp, GCO_DRAWING, &r);
        free_entity_header(&h);
        return -1;
      }
      gco_slot& s = block->slots[st.slot];
      s.id = n;
      s.header = h;
      s.record = dr;
      block->count = st.slot + 1;
      if (select_drawing(n, block, st.slot)) {
        if (dr && dr->name && *dr->name)
          progress_read("drawing entity miptr %d name %s gco id %d read\n", n, dr->name, st.slot);
        else
          progress_read("drawing entity miptr %d gco id %d read\n", n, st.slot);
        st.record(n, st.slot);
        ++st.slot;
      } else {
        free_gco_data(block->slots, st.slot);
        empty_slot(s);
        block->count = st.slot;
      }
      h = nullptr;
    }
  }

  // 3. Views.
  if (drawings_on() && on(MASK_VIEW)) {
    if (st.slot + views >= block->capacity && grow_gco_block(block, views + 1) != 0) {
      progress_error("Error in memory increase for gco_block\n");
      return -1;
    }
    for (int n = next_rezur_entity(1, &info); n > 0; n = next_rezur_entity(n, &info)) {
      if (info.gco_type != GCO_VIEW || st.mapped(n)) continue;
      if (st.make_room(n, "entity") != 0) return -1;
      const int r = read_at_slot(st, info, GCO_VIEW, "", &is_entity, name);
      if (r == 0 && is_entity) {
        st.record(n, st.slot);
        ++st.slot;
      } else if (r != 0) {
        run_status.read_status = 1;
        ++st.errors;
        if (is_entity) progress_error("Error on read - %s entity miptr %d\n", name.c_str(), n);
      }
      block->count = st.slot;
    }
  }

  // 4. Axis systems.
  const bool cpl_r = std::getenv("MARVENNE_READ_CPL_R") != nullptr;
  if (cpl_r) entity_mask[MASK_AXIS] = 1;
  const bool axis_pass = on(MASK_AXIS);
  if (axis_pass) {
    for (int n = next_rezur_entity(1, &info); n > 0; n = next_rezur_entity(n, &info)) {
      if (info.gco_type != GCO_ESPACE || st.mapped(n)) continue;
      if (st.make_room(n, "entity") != 0) return -1;
      const int r = read_at_slot(st, info, GCO_ESPACE, "", &is_entity, name);
      if (r == 0 && is_entity) {
        gco_slot& s = block->slots[st.slot];
        auto* e = static_cast<gco::espace*>(s.record);
        if (cpl_r && !(e && e->name && std::strcmp(e->name, "R") == 0)) {
          progress_info("INFO : CPL name %s miptr %d is ignored because of read_cpl_r option\n",
                        e && e->name ? e->name : "", n);
          free_gco_data(block->slots, st.slot);
          empty_slot(s);
        } else {
          st.record(n, st.slot);
          ++st.slot;
        }
      } else if (r != 0) {
        run_status.read_status = 1;
        ++st.errors;
        if (is_entity) progress_error("Error on read - %s entity miptr %d\n", name.c_str(), n);
      }
      block->count = st.slot;
    }
    entity_mask[MASK_AXIS] = 0;
  }

  // 5. Solids.
  if (on(MASK_FACE) || on(MASK_SOLID)) {
    for (int n = next_rezur_entity(1, &info); n > 0; n = next_rezur_entity(n, &info)) {
      if (info.gco_type != GCO_BSOLID) continue;
      if (!rezur_entity_wanted(info.layer, GCO_BSOLID, info.entity_class, info.visible) &&
          !rezur_entity_wanted(info.layer, GCO_FACE, info.entity_class, info.visible))
        continue;
      if (st.make_room(n, "solid") != 0) return -1;
      int next = st.slot;
      const int layer_colour = info.layer >= 0 && info.layer < kRezurLayers ? colours[info.layer] : 0;
      block->count = st.slot;
      if (on(MASK_SOLID)) {
        {
          gco_slot& solid = block->slots[st.slot];
          solid.id = n;
          solid.header = create_entity_header(600, GCO_BSOLID, info.layer, info.entity_class, info.flag,
                                              info.visible, info.mark);
          if (solid.header) solid.header->realm_id = info.owner;
        }
        // The solid's reader may grow the block: its slot is taken anew after it.
        if (!block->slots[st.slot].header || read_brep_solid_4x(block, n, st.map, layer_colour) != 0 ||
            block->count <= st.slot) {
          run_status.read_status = 1;
          // The solid was there to be written: leaving it out is a loss, not only a read error.
          run_status.dropped = 1;
          progress_error("Error on read - solid entity miptr %d\n", n);
          free_gco_data(block->slots, st.slot);
          empty_slot(block->slots[st.slot]);
          progress_error("Error on read of faces for solid entity miptr %d\n", n);
          st.errors += 2;
          block->count = st.slot;
          continue;
        }
        // The solid's kind word: 2 several shells (split below), 1 and 3 open.
        bool several_shells = false;
        if (auto* b = static_cast<gco::bsolid*>(block->slots[st.slot].record)) {
          if (b->complet == 2) {
            several_shells = true;
            b->complet = 0;
          } else if (b->complet == 1 || b->complet == 3) {
            block->slots[st.slot].header->type = GCO_OSOLID;
            if (b->complet == 3) b->complet = 0;
          }
        }
        st.record(n, st.slot);
        next = block->count;
        std::string tag;
        decode_entity_tag(info.name_words, tag);
        if (!tag.empty()) {
          add_tag_attr(block, st.slot, tag.c_str());
          progress_read("solid entity miptr %d tag %s gco id %d layer %d read\n", n, tag.c_str(), st.slot, info.layer);
        } else {
          progress_read("solid entity miptr %d gco id %d layer %d read\n", n, st.slot, info.layer);
        }
        if (read_options.props) add_rezur_properties(block, st.slot, n);
        st.layer_colour(st.slot, info.layer);
        check_solid_topology(block, st.slot);
        const int edges = info.parametric ? process_hybrid_solid_edges(block, st.slot) : process_solid_edges(block, st.slot);
        if (edges != 0) {
          progress_error("Error on edge processing for solid entity miptr %d\n", n);
          ++st.errors;
        }
        if (several_shells) split_union_solid_join(block, st.slot, &next);
        st.slot = next;
      } else {
        // A face that fails is dropped alone; the faces read stay.
        if (read_solid_faces_4x(block, n, st.map, layer_colour, info.layer, info.entity_class, info.flag,
                                info.visible, info.owner) != 0) {
          run_status.read_status = 1;
          run_status.dropped = 1;
          progress_error("Error on read of faces for solid entity miptr %d\n", n);
          ++st.errors;
        }
        st.slot = block->count;
      }
      block->count = st.slot;
    }
  }

  // 6. Figure details.
  for (int n = next_rezur_entity(1, &info); n > 0; n = next_rezur_entity(n, &info)) {
    if (info.gco_type != GCO_DITTO) continue;
    if (!rezur_entity_wanted(info.layer, info.gco_type, info.entity_class, info.visible)) continue;
    if (st.make_room(n, "solid") != 0) return -1;
    std::string tag;
    decode_entity_tag(info.name_words, tag);
    const int r = read_at_slot(st, info, GCO_DETAIL, tag, &is_entity, name);
    if (r == 0 && is_entity) {
      st.layer_colour(st.slot, info.layer);
      ++st.slot;
    } else if (r == 0) {
      if (n < st.capacity) st.map[n] = -10;
    } else {
      run_status.read_status = 1;
      ++st.errors;
      progress_error("Error on read - %s entity miptr %d\n", "detail", n);
      if (st.over_limit()) return -1;
    }
    block->count = st.slot;
  }
  open_nfig_reports(part_path.c_str());

  // 7. All other entities.
  for (int n = next_rezur_entity(1, &info); n > 0; n = next_rezur_entity(n, &info)) {
    if (st.entry(n) >= 0 && n < st.capacity) continue;
    if (!rezur_entity_wanted(info.layer, info.gco_type, info.entity_class, info.visible)) continue;
    if (info.gco_type == 0 && info.rezur_type >= 0 && !rezur_record_type(info.rezur_type))
      progress_warn("Warning - unknown entity type %d miptr %d ignored\n", info.rezur_type, n);
    std::string tag;
    decode_entity_tag(info.name_words, tag);
    if (st.make_room(n, "entity") != 0) return -1;
    const int r = read_at_slot(st, info, info.gco_type, tag, &is_entity, name);
    if (r == 0 && is_entity) {
      st.record(n, st.slot);
      st.layer_colour(st.slot, info.layer);
      ++st.slot;
    } else if (r != 0) {
      run_status.read_status = 1;
      ++st.errors;
      if (is_entity) progress_error("Error on read - %s entity miptr %d\n", name.c_str(), n);
      if (st.over_limit()) return -1;
    }
    block->count = st.slot;
  }

  // 8. End of the walk.
  block->count = st.slot;
  if (axis_pass) entity_mask[MASK_AXIS] = 1;
  close_nfig_reports();

  // 9. Re-processing of dimensions and hatches.
  if (drawings_on() && on(MASK_DIMENSION)) {
    link_edge_curves(block);
    for (int i = 0; i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (s.id < 0 || !s.header) continue;
      const int type = s.header->type;
      if (type != GCO_DIMENSION2 && type != GCO_XHATCH) continue;
      const int n = s.id;
      const char cls = s.header->realm;
      int r = 0;
      std::string what = type == GCO_DIMENSION2 ? "dimension" : "xhatch";
      if (type == GCO_DIMENSION2) {
        auto* d = static_cast<gco::dimension2*>(s.record);
        r = RD_dimension_4x(n, &d);
        if (r == -2) {
          what = "unsupported dimension";
          --st.errors;
        } else if (r == 0) {
          s.record = d;
          if (!d || d->ntext <= 0) {
            progress_warn("Warning - empty text entity miptr %d ignored\n", n);
            s.id = GCO_SLOT_UNUSED;
            continue;
          }
          if (read_options.kwq && kwq_read_referenced_entities(block, i, st.map.data(), static_cast<int>(st.map.size())) != 0)
            ++st.errors;
          repoint_dimension_edges(block, d, st.map.data(), static_cast<int>(st.map.size()));
          repoint_dimension_vertices(block, d, st.map.data(), static_cast<int>(st.map.size()));
          if (d->dim_type == 9) {
            text_dimension_step(block, i, d);
          } else {
            const std::string w = cls == 'm' ? what : "draw " + what;
            // The kwq step may have grown the block: the slot is taken afresh.
            progress_read("%s entity miptr %d gco id %d layer %d read\n", w.c_str(), n, i,
                          block->slots[i].header->layer);
          }
          continue;
        }
      } else {
        gco::xhatch* h = nullptr;
        r = RD_xhatch(n, &h);
        if (r == 0) {
          s.record = h;
          if (cls == 'm') {
            double v[10];
            if (read_xhatch_position(n, v) != 0 ||
                add_double_arr_attribute_k_u(block, i, ATTR_CODE_MODEL_XHATCH_ORIENT, "MODEL_XHATCH_ORIENT", 10,
                                             v, 'u') != 0)
              progress_warn("Warning - addition of model xhatch position data problem - id %d\n", i);
          }
          const std::string w = cls == 'm' ? what : "draw " + what;
          progress_read("%s entity miptr %d gco id %d layer %d read\n", w.c_str(), n, i, s.header->layer);
          if (read_options.kwq && kwq_read_referenced_entities(block, i, st.map.data(), static_cast<int>(st.map.size())) != 0)
            ++st.errors;
          continue;
        }
      }
      if (r != -1 && r != -2) {
        s.header->type = 0;
        continue;
      }
      run_status.read_status = 1;
      if (n > 0)
        progress_error("Error on re-processing - %s entity, gco id %d, miptr %d\n", what.c_str(), i, n);
      else
        progress_error("Error on re-processing - %s entity, gco id %d\n", what.c_str(), i);
      remove_entity(block, i);
      ++st.errors;
      if (st.over_limit()) return -1;
    }
    for (int i = 0; i < block->count; ++i) block->slots[i].second_id = -1;
  }

  // 10-12. User property, relations, sets of figures that gave no detail.
  if (read_options.user_prop_name_set) apply_user_property(block);
  resolve_relation_members(block);
  for (int n = 0; n < st.capacity; ++n) {
    if (st.map[n] != -10) continue;
    // A drawing's own figure is found in the drawing realm, by its place there.
    int entry = 0, length = 0, status = 0;
    if (select_entity_realm(n, false, &entry) >= 0 &&
        open_entity_record(entry, &length, &status) == 0 && status == 0 &&
        (rezur_cursor.entity_type == 80 || rezur_cursor.entity_type == 83) && length > 0 &&
        alloc_record_buffers(2LL * length) == 0) {
      rd_set_members_4x(st.map.data(), static_cast<int>(st.map.size()), block, block->count);
      free_record_buffers();
    }
    close_entity_record();
    select_model_realm();
    st.map[n] = -1;
  }

  // 13-14. View visibility and the whole-block checks.
  if (drawings_on() && build_view_visibility(block) != 0) {
    run_status.read_warning = 1;
    progress_warn("Warning - problems in processing view dependent graphics\n");
  }
  if (check_surface_knots(block) != 0) run_status.read_status = 1;
  if (check_pcurve_knots(block) != 0) run_status.read_status = 1;
  if (check_face_records(block) != 0) run_status.read_status = 1;
  if (check_vertex_pointers(block) != 0) run_status.read_status = 1;
  select_model_realm();
  return block->count;
}
