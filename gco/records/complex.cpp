/*
 * Builds, edits, copies and frees complexes: named arrays of members, each owning a header, a
 * record, attributes and relations. A mode or op number selects the operation, and creators given
 * a member list reserve room in named and store the members through fill, while edits add them
 * through append. The type code ties it together: copier turns it into the matching copy routine,
 * and free_hentity reads it from the header to release the record. A header must therefore carry
 * the type of the record beside it.
 */
#include "gco/records/complex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/records/conic.h"
#include "gco/records/design.h"
#include "gco/records/design_instance.h"
#include "gco/records/drawing.h"
#include "gco/records/espace.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/view.h"

namespace {
constexpr const char* kCreate = "create_complex";

// Gives each typed copy routine the same void** signature. F is a template argument, so every
// instantiation is a plain function whose address copier can return.
template <typename T, auto F>
void* copy_as(void** record) {
  return F(reinterpret_cast<T**>(record));
}

// The copy routine of a member type, or null for a type a complex does not hold.
void* (*copier(int type))(void**) {
  // A type added here must also pass complex_member_type_ok, otherwise free_hentity will not
  // release the record copied for it.
  switch (type) {
    case GCO_POINT: return copy_as<gco::point, qv_copy_point>;
    case GCO_CONIC: return copy_as<gco::conic, copy_conic>;
    case GCO_STRING: return copy_as<gco::string, copy_string>;
    case GCO_TEXT: return copy_as<gco::text, copy_text>;
    case GCO_DESIGN_INSTANCE: return copy_as<gco::design_instance, copy_design_instance>;
    case GCO_PCURVE: return copy_as<gco::pcurve, copy_pcurve>;
    case GCO_PSURFACE: return copy_as<gco::psurface, copy_psurface>;
    case GCO_TCYLINDER: return copy_as<gco::tcylinder, copy_tcylinder>;
    case GCO_SREVOLUTION: return copy_as<gco::srevolution, copy_srevolution>;
    case GCO_RSURFACE: return copy_as<gco::rsurface, copy_rsurface>;
    case GCO_DESIGN: return copy_as<gco::design, copy_design>;
    case GCO_DRAWING: return copy_as<gco::drawing, copy_drawing>;
    case GCO_VIEW: return copy_as<gco::view, copy_view>;
    case GCO_ESPACE: return copy_as<gco::espace, copy_espace>;
    default: return nullptr;
  }
}

char* dup_name(const char* s) {
  const size_t n = std::strlen(s) + 1;
  char* c = new (std::nothrow) char[n];
  if (c) std::memcpy(c, s, n);
  return c;
}

gco::hentity* new_member() {
  gco::hentity* m = new (std::nothrow) gco::hentity();
  if (!m) print_gco_error(GCO_ERR_ALLOC, kCreate);
  return m;
}

// A default header of the type, or null (reported).
entity_header* typed_header(int type) {
  entity_header* h = create_entity_header(-1);
  // The type is narrowed to 8 bits here, and the stored value later selects the routine that frees
  // the record.
  if (h) h->type = (int8_t)type;
  return h;
}

// Copies what is set among the parts into m (header, record by the header's type,
// attributes, relations). A missing header is GCO error 1 and leaves the member without
// a record.
void fill_from_parts(gco::hentity* m, const gco::complex_member_parts& p, const char* routine) {
  // The header is copied before the record because its type picks the record's copy routine. A
  // record that cannot be copied does not stop the rest; the member then simply has none.
  m->id = p.id;
  if (p.header && *p.header) {
    m->header = copy_entity_header(p.header);
    if (m->header && p.record && *p.record) hentity_address(m->header->type, &m, p.record);
  } else {
    print_gco_error(GCO_ERR_BAD_TYPE, routine);
  }
  if (check_gco_pointer(GCO_KIND_ATTRIBUTES, p.attrs) == 0) m->attrs = copy_attributes(p.attrs);
  if (check_gco_pointer(GCO_KIND_RELATIONS, p.rels) == 0) m->rels = copy_relations(p.rels);
}

// Unlike member_copy, which keeps the source's id, this gives the new member id 1.
gco::hentity* member_from_ref(const gco::complex_member_ref& r) {
  gco::hentity* m = create_hentity(1500, r.type, r.record);
  if (m) m->id = 1;
  return m;
}

gco::hentity* member_copy(const gco::hentity* src) {
  gco::hentity* m = new_member();
  if (!m) return nullptr;
  // The parts only borrow the addresses of the source's pointers. The casts are needed because the
  // copy routines take non-const double pointers; ownership stays with src.
  gco::complex_member_parts p;
  p.id = src->id;
  p.header = const_cast<entity_header**>(&src->header);
  p.attrs = const_cast<attributes**>(&src->attrs);
  p.rels = const_cast<relations**>(&src->rels);
  fill_from_parts(m, p, "copy_complex");
  if (m->header && src->record) {
    gco::hentity* const list[1] = {const_cast<gco::hentity*>(src)};
    // Goes through copy_hentity_record rather than hentity_address, so a type without a copy
    // routine leaves the member without a record and reports nothing here.
    copy_hentity_record(m->header->type, list, 0, &m);
  }
  return m;
}

// A complex with the name and room for count members, or null (reported).
gco::complex* named(const char* name, int count) {
  if (!name) {
    print_gco_error(GCO_ERR_NULL, kCreate);
    return nullptr;
  }
  // The member count is stored as int16_t, so 32767 is the most a complex can hold.
  if (count < 0 || count > INT16_MAX) {
    print_gco_error(GCO_ERR_CREATE, kCreate);
    return nullptr;
  }
  gco::complex* c = new (std::nothrow) gco::complex();
  if (c) c->name = dup_name(name);
  // The array starts out as null pointers, and a count of 0 allocates none.
  if (c && c->name && count > 0) c->members = new (std::nothrow) gco::hentity*[(size_t)count]();
  if (!c || !c->name || (count > 0 && !c->members)) {
    if (c) free_complex(&c);
    print_gco_error(GCO_ERR_ALLOC, kCreate);
    return nullptr;
  }
  return c;
}

// Stores each made member; a member that could not be made fails the whole complex.
template <typename Make>
gco::complex* fill(gco::complex* c, int count, Make make) {
  // A null here means named has already reported the failure, so it is passed on silently.
  if (!c) return nullptr;
  for (int i = 0; i < count; ++i) {
    c->members[i] = make(i);
    // The count is raised before the null test so that free_complex covers all slots used so far.
    // If member 2 fails, nmembers is 3: members 0 and 1 are freed and the null slot is skipped.
    c->nmembers = (int16_t)(i + 1);
    if (!c->members[i]) {
      free_complex(&c);
      return nullptr;
    }
  }
  return c;
}

// Appends a made member. Returns c.
gco::complex* append(gco::complex* c, gco::hentity* m) {
  // Takes over m: it is either stored or freed on failure. A null m means the member could not be
  // made, and the complex stays as it was.
  if (!m) return c;
  // A complex without an array counts as empty whatever nmembers says.
  const int have = c->members && c->nmembers > 0 ? c->nmembers : 0;
  if (have >= INT16_MAX) {
    print_gco_error(GCO_ERR_MODIFY, "modify_complex");
    free_hentity(&m);
    return c;
  }
  gco::hentity** grown = new (std::nothrow) gco::hentity*[(size_t)have + 1];
  if (!grown) {
    print_gco_error(GCO_ERR_ALLOC, "modify_complex");
    free_hentity(&m);
    return c;
  }
  // Only the pointers move. With 3 members the new array has 4 slots, m goes to index 3, and
  // deleting the old array leaves the members themselves alive.
  for (int i = 0; i < have; ++i) grown[i] = c->members[i];
  grown[have] = m;
  delete[] c->members;
  c->members = grown;
  c->nmembers = (int16_t)(have + 1);
  return c;
}

// The complex to append to, made empty when there is none; null when it cannot be made.
gco::complex* target(gco::complex** c) {
  // The new complex is stored through the caller's pointer, so it remains there, empty, even when
  // the member to append then fails.
  if (!*c) *c = create_complex(0);
  return *c;
}
}  // namespace

bool complex_member_type_ok(int type) {
  // Relies on the numeric order of the type codes: whatever lies between the ends of either range
  // is accepted.
  return (type >= GCO_POINT && type <= GCO_RSURFACE) || (type >= GCO_DESIGN && type <= GCO_ESPACE);
}

gco::complex* create_complex(int mode) {
  // Only the low 16 bits of the mode count, here and in the other overloads: 67536 acts as 2000.
  mode = (int16_t)mode;
  if (mode == 0) {
    gco::complex* c = new (std::nothrow) gco::complex();
    if (!c) print_gco_error(GCO_ERR_ALLOC, kCreate);
    return c;
  }
  if (mode != -1) {
    print_gco_error(GCO_ERR_CREATE, kCreate);
    return nullptr;
  }
  // Mode -1 gives a complex with one default member, or null if that member cannot be made.
  return fill(named("GCOCOMPLEX", 1), 1, [](int) { return create_hentity(-1); });
}

gco::complex* create_complex(int mode, const char* name) {
  mode = (int16_t)mode;
  if (mode != 2003) return create_complex(mode);
  return named(name, 0);
}

gco::complex* create_complex(int mode, const char* name, int count,
                             const gco::complex_member_ref* members) {
  mode = (int16_t)mode;
  // Any other mode goes to the one-argument form, so 0 and -1 still work and ignore the remaining
  // arguments, while the rest end in an error and null.
  if (mode != 2000) return create_complex(mode);
  if (count > 0 && !members) {
    print_gco_error(GCO_ERR_NULL, kCreate);
    return nullptr;
  }
  return fill(named(name, count), count, [&](int i) { return member_from_ref(members[i]); });
}

gco::complex* create_complex(int mode, const char* name, int count,
                             gco::hentity* const* members) {
  mode = (int16_t)mode;
  if (mode != 2001) return create_complex(mode);
  if (count > 0 && !members) {
    print_gco_error(GCO_ERR_NULL, kCreate);
    return nullptr;
  }
  return fill(named(name, count), count, [&](int i) -> gco::hentity* {
    // A missing source member stays an empty member.
    return members[i] ? member_copy(members[i]) : create_hentity(0);
  });
}

gco::complex* create_complex(int mode, const char* name, int count,
                             const gco::complex_member_parts* members) {
  mode = (int16_t)mode;
  if (mode != 2002) return create_complex(mode);
  if (count > 0 && !members) {
    print_gco_error(GCO_ERR_NULL, kCreate);
    return nullptr;
  }
  return fill(named(name, count), count, [&](int i) { return create_hentity(1501, members[i]); });
}

gco::complex* modify_complex(gco::complex** c, int op, int type, void** record) {
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_complex");
    return nullptr;
  }
  if (op != 12) {
    print_gco_error(GCO_ERR_MODIFY, "modify_complex");
    return *c;
  }
  if (!target(c)) return nullptr;
  // The record is copied, so the caller keeps its own. If that copy fails, the member is still
  // appended, with a header of the given type and no record.
  return append(*c, member_from_ref({type, record}));
}

gco::complex* modify_complex(gco::complex** c, int op, const gco::complex_member_parts& parts) {
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_complex");
    return nullptr;
  }
  if (op != 13) {
    print_gco_error(GCO_ERR_MODIFY, "modify_complex");
    return *c;
  }
  if (!target(c)) return nullptr;
  gco::hentity* m = new_member();
  // A missing header is reported but the member is appended all the same, with whatever attributes
  // and relations were given.
  if (m) fill_from_parts(m, parts, "modify_complex");
  return append(*c, m);
}

gco::complex* modify_complex(gco::complex** c, int op, const char* name) {
  if (!c || !*c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_complex");
    return c ? *c : nullptr;
  }
  if (op != 14) {
    print_gco_error(GCO_ERR_MODIFY, "modify_complex");
    return *c;
  }
  if (!name) return *c;
  gco::complex* x = *c;
  // The length of the current name stands for the room available. After "ABCDEF" becomes "ABC" in
  // place, "ABCDE" gets a new buffer although the old one would hold it.
  if (x->name && std::strlen(name) <= std::strlen(x->name)) {
    // memmove, since name may point into x->name itself, for example to drop a prefix.
    std::memmove(x->name, name, std::strlen(name) + 1);
    return x;
  }
  // Allocated before the old name is deleted, so running out of memory leaves the old name in
  // place.
  char* grown = dup_name(name);
  if (!grown) {
    print_gco_error(GCO_ERR_ALLOC, "modify_complex");
    return x;
  }
  delete[] x->name;
  x->name = grown;
  return x;
}

gco::complex* modify_complex(gco::complex** c, int op, gco::complex** other) {
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_complex");
    return nullptr;
  }
  if (op != 61) {
    print_gco_error(GCO_ERR_MODIFY, "modify_complex");
    return *c;
  }
  if (!other || !*other) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_complex");
    return *c;
  }
  // The copy is made before the old complex is freed. This lets other refer to the same complex as
  // c, and keeps *c intact when copying fails.
  gco::complex* copy = copy_complex(other);
  if (!copy) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_complex");
    return *c;
  }
  // The test avoids the error free_complex reports for a null complex.
  if (*c) free_complex(c);
  *c = copy;
  return *c;
}

gco::complex* copy_complex(gco::complex** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_complex");
    return nullptr;
  }
  const gco::complex* s = *src;
  // A result of 0 from check_null_structure leads to an empty complex. Otherwise the members are
  // copied one by one, and a missing array counts as no members; a null name then makes the copy
  // fail.
  gco::complex* c = check_null_structure(GCO_COMPLEX, src) == 0
                        ? create_complex(0)
                        : create_complex(2001, s->name, s->members ? s->nmembers : 0,
                                         static_cast<gco::hentity* const*>(s->members));
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_complex");
  return c;
}

void free_complex(gco::complex** c) {
  if (!c || !*c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_complex");
    return;
  }
  gco::complex* x = *c;
  // Null slots are skipped because free_hentity would report each as an error. The members must go
  // before the array that holds their pointers.
  if (x->members)
    for (int i = 0; i < x->nmembers; ++i)
      if (x->members[i]) free_hentity(&x->members[i]);
  delete[] x->members;
  delete[] x->name;
  delete x;
  *c = nullptr;
}

gco::hentity* create_hentity(int mode) {
  mode = (int16_t)mode;
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_hentity");
    return nullptr;
  }
  gco::hentity* m = new_member();
  // Mode 0 stops here, with a member holding only its default field values.
  if (!m || mode == 0) return m;
  m->id = 1;
  m->header = create_entity_header(-1);
  m->rels = create_relations(-1);
  m->attrs = create_attributes(-1);
  m->record = create_point(-1);
  if (!m->header || !m->rels || !m->attrs || !m->record) {
    free_hentity(&m);
    print_gco_error(GCO_ERR_ALLOC, "create_hentity");
    return nullptr;
  }
  return m;
}

gco::hentity* create_hentity(int mode, int type, void** record) {
  mode = (int16_t)mode;
  if (mode != 1500) return create_hentity(mode);
  gco::hentity* m = new_member();
  if (!m) return nullptr;
  m->header = typed_header(type);
  if (!m->header) {
    free_hentity(&m);
    return nullptr;
  }
  // The result is not checked: a record that is null or cannot be copied still gives a member,
  // with its typed header only.
  hentity_address(type, &m, record);
  return m;
}

gco::hentity* create_hentity(int mode, const gco::complex_member_parts& parts) {
  mode = (int16_t)mode;
  if (mode != 1501) return create_hentity(mode);
  gco::hentity* m = new_member();
  if (m) fill_from_parts(m, parts, "create_hentity");
  return m;
}

int hentity_address(int type, gco::hentity** member, void** record) {
  // Looked up first, so an unsupported type is reported even when the record is null; a null
  // member or record just returns -1.
  void* (*copy)(void**) = copier(type);
  if (!copy) {
    print_gco_error(GCO_ERR_MODIFY, "hentity_address");
    return -1;
  }
  if (!member || !*member || !record || !*record) return -1;
  // The member should hold no record yet, because its pointer is overwritten and not freed. It
  // changes only after the copy succeeds.
  void* c = copy(record);
  if (!c) return -1;
  (*member)->record = c;
  return 0;
}

int copy_hentity_record(int type, gco::hentity* const* members, int index, gco::hentity** member) {
  void* (*copy)(void**) = copier(type);
  // Each failure tested here returns -1 without a message. There is no upper limit on index, so
  // the caller must keep it within the array, and type must match the source record.
  if (!copy || !members || index < 0 || !members[index] || !member || !*member) return -1;
  if (!members[index]->record) return -1;
  void* c = copy(&members[index]->record);
  if (!c) return -1;
  (*member)->record = c;
  return 0;
}

void free_hentity(gco::hentity** member) {
  if (!member || !*member) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_hentity");
    return;
  }
  gco::hentity* m = *member;
  // Null parts are skipped, so a member that was only partly filled can be passed.
  if (m->rels) free_relations(&m->rels);
  if (m->attrs) free_attributes(&m->attrs);
  if (m->header && m->record) {
    // The type has to be read while the header exists, which is why the header is freed after the
    // record.
    const int type = m->header->type;
    // GCO_CST records are released here too, although copier has no routine for that type.
    if (complex_member_type_ok(type) || type == GCO_CST) {
      // free_gco_data works on a slot array and an index, so the header and record are lent to a
      // one-element array and freed as slot 0.
      gco_slot tmp[1];
      tmp[0].header = m->header;
      tmp[0].record = m->record;
      free_gco_data(tmp, 0);
      m->record = tmp[0].record;
    } else if (type != GCO_DIMENSION) {
      screen_message("\n*** Cannot free invalid entity ***");
    }
  }
  if (m->header) free_entity_header(&m->header);
  delete m;
  *member = nullptr;
}
