/*
 * Builds, copies, frees and dumps material records with two lists of properties, and puts material
 * properties on entities as attributes. Every text, value array and list a record points to is its
 * own heap block, so the copies are deep and the free functions walk the whole tree. The
 * constructors set counts and pointers in an order that lets the same free functions clean up a
 * half-built object. The attribute functions work on blocks and entity ids instead, and use the
 * property code table to choose the name and value kind.
 */
#include "gco/records/material.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "framework/run_log.h"
#include "gco/geometry_services.h"
#include "gco/typed_attributes.h"

namespace {
constexpr int32_t kFirstCode = 99991000;

// Null is copied as an empty text, so a null result can only mean that memory ran out. The length
// includes the terminator: "abc" takes 4 bytes.
char* dup_text(const char* s) {
  const char* t = s ? s : "";
  const size_t n = std::strlen(t) + 1;
  char* c = new (std::nothrow) char[n];
  if (c) std::memcpy(c, t, n);
  return c;
}

// n must be the count the list was made with. Null entries are allowed, and the caller's own
// pointer is cleared through the reference.
void free_list(gco::material_parameter**& list, int n) {
  if (!list) return;
  for (int i = 0; i < n; ++i) free_material_parameter(&list[i]);
  delete[] list;
  list = nullptr;
}

// A new list of n entries: copies (deep) or the given pointers (take). ok false when
// memory ran out; the list then holds what was made so far.
gco::material_parameter** new_list(gco::material_parameter* const* props, int n, bool take,
                                   bool* ok) {
  if (n <= 0) return nullptr;
  // The trailing () sets every entry to null, which lets free_list walk a list that was only
  // partly filled.
  gco::material_parameter** list = new (std::nothrow) gco::material_parameter*[(size_t)n]();
  if (!list) {
    *ok = false;
    return nullptr;
  }
  // With null props and a positive n the loop does not run, and the result is a list of n null
  // entries.
  for (int i = 0; props && i < n; ++i) {
    if (!props[i]) continue;
    // Taking stores the caller's pointer itself, while copying makes a new property. A failed copy
    // leaves a null entry and the loop goes on, so the list remains fit for free_list.
    list[i] = take ? props[i] : create_material_parameter(3602, props[i]);
    if (!list[i]) *ok = false;
  }
  return list;
}

// Short codes 1 to 15 map to the long ones, so 5 becomes 99991005. Other numbers pass unchanged,
// and it is left to the caller to reject them.
int full_code(int code) { return code >= 1 && code <= 15 ? kFirstCode + code : code; }

bool is_colour_property(int code) {
  return (code >= 99991001 && code <= 99991004) || code == 99991010;
}
}  // namespace

const char* material_property_name(int code) {
  static const char* const names[] = {
      "AMBIENT_COLOUR",  "DIFFUSE_COLOUR",  "SPECULAR_COLOUR", "EMISSIVE_COLOUR",
      "SHININESS",       "OPACITY",         "AMBIENT_COEFF",   "DIFFUSE_COEFF",
      "SPECULAR_COEFF",  "TRANSPARENCY_COLOUR", "BUMP_INTENSITY", "BUMP_SOFTNESS",
      "REFLECTION",      "REFRACTION_VALUE", "EMISSIVE_COEFF"};
  const int c = full_code(code);
  // The first code reads entry 0, so 99991010 (or 10) reads entry 9, "TRANSPARENCY_COLOUR". The
  // order of the table is therefore tied to the codes.
  return c >= 99991001 && c <= 99991015 ? names[c - 99991001] : nullptr;
}

gco::material* create_material(int mode) {
  return create_material(mode, nullptr, nullptr, 0, 0, nullptr, 0, nullptr);
}

gco::material* create_material(int mode, const char* name, const char* description,
                               int material_code, int nproperties,
                               gco::material_parameter* const* properties, int nproperties2,
                               gco::material_parameter* const* properties2) {
  // Only the low 16 bits count: 69037 is 65536 + 3501 and is treated as 3501.
  mode = (int16_t)mode;
  gco::material* m = new (std::nothrow) gco::material();
  if (!m) {
    print_gco_error(GCO_ERR_ALLOC, "create_material");
    return nullptr;
  }
  // An unsupported mode still returns a record, with null texts and no lists, which the caller has
  // to release with free_material.
  if (mode != 0 && mode != -1 && mode != 3501 && mode != 3502) {
    print_gco_error(GCO_ERR_CREATE, "create_material");
    return m;
  }
  const bool filled = mode == 3501 || mode == 3502;
  bool ok = true;
  // An empty record gets allocated empty texts, not null ones, and a null name given with a filled
  // mode becomes an empty text too.
  m->name = dup_text(filled ? name : "");
  m->description = dup_text(filled ? description : "");
  if (!m->name || !m->description) ok = false;
  if (ok && filled) {
    m->material_code = (int16_t)material_code;
    m->properties = new_list(properties, nproperties, mode == 3502, &ok);
    // The count is set before ok is looked at, so that after a failed deep copy free_material
    // still reaches the entries that were made. Without a list the count is 0, whatever was asked
    // for.
    m->nproperties = m->properties ? nproperties : 0;
    if (ok) {
      m->properties2 = new_list(properties2, nproperties2, mode == 3502, &ok);
      m->nproperties2 = m->properties2 ? nproperties2 : 0;
    }
  }
  if (!ok) {
    // What was taken over belongs to the caller again.
    if (mode == 3502) {
      // Only the arrays are deleted, not the properties they point to. With both pointers then
      // null, free_material below releases just the texts and the record.
      delete[] m->properties;
      delete[] m->properties2;
      m->properties = m->properties2 = nullptr;
    }
    free_material(&m);
    print_gco_error(GCO_ERR_ALLOC, "create_material");
    return nullptr;
  }
  return m;
}

gco::material* copy_material(gco::material** src) {
  if (check_gco_pointer(GCO_MATERIAL, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_material");
    return nullptr;
  }
  const gco::material* s = *src;
  gco::material* c =
      check_null_structure(GCO_MATERIAL, src) == 0
          ? create_material(0)
          : create_material(3501, s->name, s->description, s->material_code,
                            s->properties ? s->nproperties : 0, s->properties,
                            s->properties2 ? s->nproperties2 : 0, s->properties2);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_material");
  return c;
}

void free_material(gco::material** m) {
  if (!m || !*m) return;
  gco::material* r = *m;
  delete[] r->name;
  delete[] r->description;
  // The lists are released with the counts stored in the record, so a count must never exceed the
  // length of its list.
  free_list(r->properties, r->nproperties);
  free_list(r->properties2, r->nproperties2);
  delete r;
  *m = nullptr;
}

gco::material_parameter* create_material_parameter(int mode) {
  mode = (int16_t)mode;
  gco::material_parameter* p = new (std::nothrow) gco::material_parameter();
  if (!p) {
    print_gco_error(GCO_ERR_ALLOC, "create_material_parameter");
    return nullptr;
  }
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_material_parameter");
    // The unfilled property has flag and kind 0 instead of the defaults 'u' and 'c', and a null
    // name.
    p->flag = 0;
    p->kind = 0;
    return p;
  }
  p->name = dup_text("");
  if (!p->name) {
    delete p;
    print_gco_error(GCO_ERR_ALLOC, "create_material_parameter");
    return nullptr;
  }
  return p;
}

gco::material_parameter* create_material_parameter(int mode, char flag, int32_t code,
                                                   const char* name, char kind, int count,
                                                   const void* values) {
  mode = (int16_t)mode;
  if (mode != 3601) return create_material_parameter(mode);
  // The upper limit comes from the int16_t count of the record: 32768 would not fit. A count of 0
  // is valid and needs no values.
  if (count < 0 || count > INT16_MAX || (count > 0 && !values)) {
    print_gco_error(GCO_ERR_CREATE, "create_material_parameter");
    return nullptr;
  }
  gco::material_parameter* p = new (std::nothrow) gco::material_parameter();
  if (!p) {
    print_gco_error(GCO_ERR_ALLOC, "create_material_parameter");
    return nullptr;
  }
  p->flag = flag;
  p->code = code;
  // The kind has to be in place before any text is stored, because free_material_parameter looks
  // at it to decide whether the cells own texts.
  p->kind = kind;
  p->name = dup_text(name);
  bool ok = p->name != nullptr;
  if (ok && count > 0) {
    p->values = new (std::nothrow) attribute_value[(size_t)count]();
    ok = p->values != nullptr;
  }
  // The full count is set before the cells are filled. If the third of five texts fails, the
  // cleanup visits all five cells, so those not yet reached must hold null; the () on the
  // allocation initialises them.
  if (ok) p->count = (int16_t)count;
  for (int i = 0; ok && i < count; ++i) {
    attribute_value& v = p->values[i];
    // The kind also fixes how the untyped array is stepped through, so values must really hold
    // elements of that type. An unknown kind keeps its count, but its cells stay as they were
    // initialised.
    switch (kind) {
      case 'c': v.c = static_cast<const char*>(values)[i]; break;
      case 's': v.s = static_cast<const int16_t*>(values)[i]; break;
      case 'i': v.i = static_cast<const int32_t*>(values)[i]; break;
      case 'f': v.f = static_cast<const float*>(values)[i]; break;
      case 'd': v.d = static_cast<const double*>(values)[i]; break;
      case 't':
        v.t = dup_text(static_cast<const char* const*>(values)[i]);
        ok = v.t != nullptr;
        break;
      default: break;
    }
  }
  if (!ok) {
    free_material_parameter(&p);
    print_gco_error(GCO_ERR_ALLOC, "create_material_parameter");
    return nullptr;
  }
  return p;
}

gco::material_parameter* create_material_parameter(int mode, const gco::material_parameter* src) {
  mode = (int16_t)mode;
  if (mode != 3602) return create_material_parameter(mode);
  if (!src) {
    print_gco_error(GCO_ERR_CREATE, "create_material_parameter");
    return nullptr;
  }
  // A negative count or a missing array becomes 0, so the count and the array of the copy agree
  // even when those of the source do not.
  const int n = src->values && src->count > 0 ? src->count : 0;
  gco::material_parameter* p = new (std::nothrow) gco::material_parameter();
  if (!p) {
    print_gco_error(GCO_ERR_ALLOC, "create_material_parameter");
    return nullptr;
  }
  p->flag = src->flag;
  p->code = src->code;
  p->kind = src->kind;
  p->name = dup_text(src->name);
  bool ok = p->name != nullptr;
  if (ok && n > 0) {
    p->values = new (std::nothrow) attribute_value[(size_t)n]();
    ok = p->values != nullptr;
  }
  if (ok) p->count = (int16_t)n;
  for (int i = 0; ok && i < n; ++i) {
    // Texts need their own copy because each property deletes its texts; a shared pointer would be
    // deleted twice. The other kinds are plain values and are assigned whole.
    if (src->kind == 't') {
      p->values[i].t = dup_text(src->values[i].t);
      ok = p->values[i].t != nullptr;
    } else {
      p->values[i] = src->values[i];
    }
  }
  if (!ok) {
    free_material_parameter(&p);
    print_gco_error(GCO_ERR_ALLOC, "create_material_parameter");
    return nullptr;
  }
  return p;
}

void free_material_parameter(gco::material_parameter** p) {
  if (!p || !*p) return;
  gco::material_parameter* r = *p;
  // The texts go before the array that holds their addresses. Only kind 't' cells own memory, so
  // cells of another kind must not be deleted as texts.
  if (r->kind == 't' && r->values)
    for (int i = 0; i < r->count; ++i) delete[] r->values[i].t;
  delete[] r->values;
  delete[] r->name;
  delete r;
  *p = nullptr;
}

namespace {

// One parameter list of the dump: "rd->analysis[%d]" or "rd->render[%d]" lines.
void dump_material_parameters(const char* list, int count, const gco::material_parameter* const* params) {
  for (int i = 0; params && i < count; ++i) {
    const gco::material_parameter* p = params[i];
    // A skipped entry still uses up its index, so the printed numbers remain the positions in the
    // list.
    if (!p) continue;
    progress_info("<char>         rd->%s[%d]->unknown = %c\n", list, i, p->flag);
    progress_info("<int>          rd->%s[%d]->type = %d\n", list, i, p->code);
    progress_info("<char*>        rd->%s[%d]->ctype = %s\n", list, i, p->name ? p->name : "");
    progress_info("<char>         rd->%s[%d]->format = %c\n", list, i, p->kind);
    progress_info("<short>        rd->%s[%d]->numitems = %d\n", list, i, (int)p->count);
    for (int k = 0; p->values && k < p->count; ++k) {
      const attribute_value& v = p->values[k];
      switch (p->kind) {
        case 'c': progress_info("<char>         rd->%s[%d]->item[%d].char_value = %c\n", list, i, k, v.c); break;
        case 'd': progress_info("<double>       rd->%s[%d]->item[%d].double_value = %g\n", list, i, k, v.d); break;
        case 'f': progress_info("<float>        rd->%s[%d]->item[%d].float_value = %g\n", list, i, k, (double)v.f); break;
        case 'i': progress_info("<int>          rd->%s[%d]->item[%d].int_value = %d\n", list, i, k, v.i); break;
        case 's': progress_info("<short>        rd->%s[%d]->item[%d].short_value = %d\n", list, i, k, (int)v.s); break;
        case 't': progress_info("<char*>        rd->%s[%d]->item[%d].text_value = %s\n", list, i, k, v.t ? v.t : ""); break;
        default: break;
      }
    }
  }
}

}  // namespace

int dump_gco_material(const gco::material* m) {
  if (!m) return 0;
  progress_info("----------- GCO MATERIAL OBJECT STRUCTURE ------------\n");
  progress_info("<char*>        rd->name = %s\n", m->name ? m->name : "");
  progress_info("<char*>        rd->family = %s\n", m->description ? m->description : "");
  progress_info("<short>        rd->type = %d\n", (int)m->material_code);
  progress_info("<int>          rd->num_analysis_parameters = %d\n", m->nproperties);
  dump_material_parameters("analysis", m->nproperties, m->properties);
  progress_info("<int>          rd->num_render_parameters = %d\n", m->nproperties2);
  dump_material_parameters("render", m->nproperties2, m->properties2);
  progress_info("---------------------- END ---------------------------\n");
  return 0;
}

int add_material_attr(gco_block* block, int gco_id, int first, double value, int code,
                      char flag) {
  const char* name = material_property_name(code);
  if (!name) return -1;
  // From here on only the long code is used, so the shininess test, the search and the stored
  // attribute treat 5 and 99991005 alike.
  code = full_code(code);
  if (code == 99991005 && (value < 0.0 || value > 1.0))
    progress_error("Shininess value %g outside GCO range 0.0 - 1.0\n", value);
  // Any flag other than ATTR_UNKNOWN is stored as ATTR_KNOWN.
  const char f = flag == ATTR_UNKNOWN ? ATTR_UNKNOWN : ATTR_KNOWN;
  int index = -1;
  // A result of 0 means the entity has the code at index. Only its flag changes then; first and
  // value are dropped, so this function cannot be used to update a value.
  if (find_attr_by_code(block, gco_id, code, &index) == 0) {
    slot_attributes(block, gco_id)->items[index].flag = f;
    return 0;
  }
  attribute_value cells[2];
  attribute_group g;
  g.code = code;
  g.flag = f;
  g.name = name;
  g.count = 2;
  g.cells = cells;
  // For example code 2 with (100, 7.9) is stored as the integers 100 and 7, and code 5 with (100,
  // 0.4) as the doubles 100.0 and 0.4.
  if (is_colour_property(code)) {
    g.kind = 'i';
    cells[0].i = first;
    // Truncation toward zero, as the colour numbers are whole; a value out of range is
    // no colour at all.
    cells[1].i = value >= -2147483648.0 && value <= 2147483647.0 ? (int32_t)value : 0;
  } else {
    g.kind = 'd';
    cells[0].d = first;
    cells[1].d = value;
  }
  attributes* list = create_attributes(1900, 1, &g);
  if (!list) return -1;
  const int status = attach_attributes(block, gco_id, list);
  // The list is released whether or not it could be attached, so status has to be saved first.
  free_attributes(&list);
  return status == 0 ? 1 : -1;
}

int copy_material_attributes(gco_block* src_block, int src_id, gco_block* dst_block, int dst_id) {
  int status = 0;
  int32_t system = 0, number = 0;
  if (get_colour_attr(src_block, src_id, &system, &number) == 0) {
    status = set_colour_attr(dst_block, dst_id, system, number);
    // The slot is looked up only to learn the type of the destination; for the two solid types the
    // same colour is passed on to the parts of the body.
    const gco_slot* dst = gco_slot_at(dst_block, dst_id);
    if (dst && dst->header && (dst->header->type == GCO_BSOLID || dst->header->type == GCO_OSOLID))
      colour_brep_parts(dst_block, dst_id, system, number);
  }
  static const int order[] = {99991005, 99991006, 99991007, 99991008, 99991009,
                              99991001, 99991002, 99991003, 99991004};
  for (int code : order) {
    double value = 0.0;
    // A property the source does not have is skipped and leaves status unchanged, while each one
    // that is set replaces it.
    if (get_material_property_attr(src_block, src_id, &value, code) != 0) continue;
    // The first number is always written as 100; the one stored on the source is not read here.
    status = set_material_property_attr(dst_block, dst_id, 100, value, code);
  }
  if (const attributes* l = slot_attributes(src_block, src_id); l && l->items) {
    for (int i = 0; i < l->count; ++i) {
      const attribute& a = l->items[i];
      if (std::strcmp(a.name, "MATERIAL_NAME") != 0) continue;
      // The search ends at the first attribute with this name, even if it is not a text or has no
      // value. Its own code is kept, the flag becomes unknown, and the result of the call does not
      // enter status.
      if (a.kind == 't' && a.count > 0 && a.values)
        add_text_attribute_k_u(dst_block, dst_id, a.code, "MATERIAL_NAME", a.values[0].t,
                               ATTR_UNKNOWN);
      break;
    }
  }
  return status;
}
