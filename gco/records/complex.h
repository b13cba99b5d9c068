#pragma once
// Complex record (type 12): a named bundle of whole entities that live inside the record,
// each member (hentity) with its own header, relations, attributes and record. Complexes
// are not written to the GCO file and have no dump. The record does not begin with a type
// code: its first member is its name.

#include <cstdint>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"

namespace gco {
// One member, laid out like a slot; every pointer is owned.
struct hentity {
  int32_t id = 0;
  int32_t second_id = 0;  // not used
  entity_header* header = nullptr;  // its type says what the record is
  relations* rels = nullptr;
  attributes* attrs = nullptr;
  void* record = nullptr;
};

struct complex {
  char* name = nullptr;  // owned (new[]); "GCOCOMPLEX" by default
  int16_t nmembers = 0;
  hentity** members = nullptr;  // owned, nmembers owned members
};

// A member of mode 2000 and operation 12: a type code and the address of a record
// pointer of that type (the record is copied).
struct complex_member_ref {
  int32_t type = 0;
  void** record = nullptr;
};

// A member of mode 2002, operation 13 and hentity mode 1501: an id and the addresses of
// a header, record, attribute-list and relations pointer (each copied when set).
struct complex_member_parts {
  int32_t id = 0;
  entity_header** header = nullptr;
  void** record = nullptr;
  attributes** attrs = nullptr;
  relations** rels = nullptr;
};
}  // namespace gco

// Member types a complex may hold and copy: 1-10 and 13-16.
bool complex_member_type_ok(int type);

// Mode 0: an empty complex. Mode -1: "GCOCOMPLEX" with one default member (hentity mode
// -1). Other modes of this form: GCO error 2, null. No memory: GCO error 6, null.
gco::complex* create_complex(int mode);
// Mode 2003: name only. A null name: GCO error 7, null.
gco::complex* create_complex(int mode, const char* name);
// Mode 2000: count members of id 1, a default header of the member's type and a copy of
// its record. A count of 0 gives no member array.
gco::complex* create_complex(int mode, const char* name, int count,
                             const gco::complex_member_ref* members);
// Mode 2001: copies of count source members (id, header, record, attributes, relations).
gco::complex* create_complex(int mode, const char* name, int count,
                             gco::hentity* const* members);
// Mode 2002: count members from their parts.
gco::complex* create_complex(int mode, const char* name, int count,
                             const gco::complex_member_parts* members);
// For the filling modes: a null name is GCO error 7, a count outside 0..32767 or a mode
// this form lacks GCO error 2; both give null. A member whose record cannot be copied is
// kept without a record (reported by the copy).

// op 12: appends a member from a type and a record (as mode 2000). An empty complex is
// made first when *c is null. More than 32767 members: GCO error 3, nothing appended.
// No memory: GCO error 6. Returns *c (also stored back).
gco::complex* modify_complex(gco::complex** c, int op, int type, void** record);
// op 13: appends a member from its parts; a member without a header is reported (GCO
// error 1) and gets no record.
gco::complex* modify_complex(gco::complex** c, int op, const gco::complex_member_parts& parts);
// op 14: sets the name (copied; the buffer reused when the new name fits). A null complex:
// GCO error 1.
gco::complex* modify_complex(gco::complex** c, int op, const char* name);
// op 61: replaces *c by a copy of *other when it is set (GCO error 1 otherwise or when
// the copy fails; *c then stays as it was).
gco::complex* modify_complex(gco::complex** c, int op, gco::complex** other);
// Any operation a form lacks: GCO error 3, *c unchanged.

// [in] address of a complex pointer. A deep copy (an empty complex for an empty source),
// or null with GCO error 1.
gco::complex* copy_complex(gco::complex** src);
// [in/out] releases every member, the member array, the name and the record; nulls the
// pointer. GCO error 1 when either is null.
void free_complex(gco::complex** c);

// Mode 0: all parts null. Mode -1: id 1, a default (point) header, empty relations and
// attribute list and the origin point. Other modes of this form: GCO error 2, null.
gco::hentity* create_hentity(int mode);
// Mode 1500: a default header of the type and a copy of the record at record (id 0, no
// relations or attributes).
gco::hentity* create_hentity(int mode, int type, void** record);
// Mode 1501: from the parts (header copied, the record copied by the header's type).
gco::hentity* create_hentity(int mode, const gco::complex_member_parts& parts);
// Copies the record at record (address of a record pointer of the type) into the member's
// record by the type's copy routine. 0, or -1: GCO error 3 for another type, nothing stored.
int hentity_address(int type, gco::hentity** member, void** record);
// The same for the record of members[index]. 0, or -1 (nothing stored) for another type.
int copy_hentity_record(int type, gco::hentity* const* members, int index, gco::hentity** member);
// [in/out] releases relations, attributes, the record by the header's type (type 11: the
// record is left; a type that cannot be freed: "*** Cannot free invalid entity ***" on
// the screen), the header and the member; nulls the pointer. GCO error 1 for null.
void free_hentity(gco::hentity** member);
