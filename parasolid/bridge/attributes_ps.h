#pragma once
// Attributes on the kernel bodies, faces, edges and vertices the bridge makes: face colour
// and translucency, the source entity id ("QVL/HE_ID", in JT mode "XT_ENTITY_ID" and
// "JT_ENTITY_PROP"), face moniker data and a body's GUID table. The definitions are found or
// made once per process (define_ps_attributes) and kept in the tags below (0 when absent).

#include <string>

#include "gco/block.h"

extern int ps_attdef_colour;         // "SDL/ZUDO_COLOUR" (found only)
extern int ps_attdef_translucency;   // "SDL/ZUDO_TRANSLUCENCY" (found only)
extern int ps_attdef_entity_id;      // "QVL/HE_ID", or "XT_ENTITY_ID" in JT mode
extern int ps_attdef_jt_property;    // "JT_ENTITY_PROP" (JT mode only)
extern int ps_attdef_body_id;        // "MONIKER/BODY_ID_ATTRIB" (defined, never attached)
extern int ps_attdef_guid_table;     // "MONIKER/GUID_TABLE_ATTRIB"
extern int ps_attdef_moniker_data;   // "MONIKER/MONIKER_DATA_ATTRIB"

// The run-wide source of replacement entity ids of unique_he_id: the JT translator starts it
// at the largest header id of the model; each new id is the counter plus one.
extern int unique_he_id_counter;

// The fixed UUID used only when no random one can be made.
extern const char* const PS_FALLBACK_UUID;

// Finds or creates the definitions (their messages as the run log shows); returns 0. The
// writers call it while ps_attdef_colour is still 0.
int define_ps_attributes();

// Attaches the attributes of the GCO entity gco_id (face 25, edge 24, vertex 23, solid 26
// or open solid 27) to the kernel entity tag it became. row: the solid's row of
// entity_property_table in JT mode, else -1 (a face or edge with row >= 0 first gets its
// header id from unique_he_id, written back to the slot). Returns 0, or the kernel error of
// the last attribute attached; other types and ids outside the block get nothing (0).
int add_ps_attributes(gco_block* block, int gco_id, int tag, int row);

// Moniker data (0, face tag) on every face of a body made without GCO faces, then the GUID
// table on the body. 0, -1 when the shells or faces cannot be listed, or the GUID table's
// kernel error.
int add_body_moniker_attrs_ps(int body);

// A new GUID text: 36 lower-case hexadecimal characters in groups 8-4-4-4-12 of a random
// version-4 UUID; PS_FALLBACK_UUID (after an error line) when the random source fails.
std::string new_moniker_uuid();

// A source of 16 random bytes: 0, or a nonzero status when it cannot give them.
typedef int (*moniker_uuid_source_f)(unsigned char bytes[16]);
// Installs a source of the UUID bytes (null: the default, the system's random device).
void set_moniker_uuid_source(moniker_uuid_source_f source);
// Makes the default source a generator seeded with seed, so tests get repeatable UUIDs.
void seed_moniker_uuid_source(unsigned long long seed);

// Header id to use for a face (type 25) or edge (24) of row: the first request for an id
// keeps it, later ones take unique_he_id_counter + 1 onwards (recorded in the entry). An id
// not in the row comes back unchanged; another type logs an error and comes back unchanged.
int unique_he_id(int type, int row, int he_id);

// Clears every definition tag, the counter, and restores the default UUID source (tests,
// start of a run).
void reset_ps_attribute_state();
