#pragma once
// The stand-in's session state: the entity table, the undo log of roll marks, parameters,
// the call log and armed faults. Internal to platform/parasolid.

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/parasolid/standin.h"

struct psk_geom;  // geometry definition and its derived record (geom/store.h)

// One entity. The class decides which fields mean something:
// - topology (body, region, shell, face, loop, fin, edge, vertex): `body` is the owning
//   body, `owner` the direct owner (region -> body, shell -> region, face -> shell,
//   loop -> face, fin -> loop), `kids` the owned children in order (body: regions; region:
//   shells; shell: faces, then wire edges and acorn vertices; face: loops; loop: fins; edge:
//   its fins, not owned);
// - `type`: body type (5601-5604), list type (10001-10004), region: 1 solid, 0 void;
//   geometry: its kernel type; transform: 0; assembly 5051; instance 5071;
// - `geom`: face surface, edge curve, vertex point, fin SP-curve, instance part;
// - `sense`: face (1 along the surface normal, 0 against), fin (1 along its edge);
// - `link`: fin [edge, 0]; edge [start vertex, end vertex]; loop [lone vertex, 0];
//   instance [transform, 0]; attribute [definition, 0];
// - `tolerance`: edge and vertex tolerance in metres, 0 = the session precision;
// - `ints`, `reals`, `strings`: list items; attribute values; attribute definition
//   (strings[0] name; ints: class, then owner classes, -1, field types); transform
//   (reals: 4 x 4 row-major, metres).
struct psk_entity {
  int cls = 0;  // class token; 0 = no entity (never made, deleted or rolled back)
  int partition = 0;
  int identifier = 0;
  int body = 0;
  int owner = 0;
  std::vector<int> kids;
  int type = 0;
  int geom = 0;
  int sense = 1;
  int link[2] = {0, 0};
  double tolerance = 0.0;
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> strings;
  std::vector<int> attribs;               // attribute tags on this entity
  std::shared_ptr<const psk_geom> g;      // geometry entities only
};

// An armed fault (standin.h psk_fault).
struct psk_fault_rec {
  std::string routine;
  int countdown = 0;  // calls left before it fires
  int error = 0;
  int state = 0;
  int every = 0;
};

struct psk_undo {
  int tag = 0;
  std::unique_ptr<psk_entity> previous;  // null when the entity did not exist
  size_t position = 0;  // change number in the log (marks hold these)
};

// An entity's newest record in the undo log: change number + 1 (0 none), in the log of
// `epoch` (a new log starts each time it is cleared).
struct psk_undo_seen {
  size_t position1 = 0;
  unsigned epoch = 0;
};

struct psk_pk_mark {
  int tag = 0;
  size_t log_length = 0;
};

struct psk_error_callbacks {
  void (*handler)(const char* routine, int code, void* context) = nullptr;  // null: none
  void* context = nullptr;
};

struct psk_session_state {
  int running = 0;
  int env = 0;
  int tag_base = 1;                  // tag of ents[0]
  std::deque<psk_entity> ents;       // ents[tag - tag_base]; a deque, so that a pointer from
                                     // psk_modify stays valid while psk_new adds entities
  std::map<int, std::pair<int, double>> params;
  std::map<int, int> behaviours;
  psk_error_callbacks callbacks;
  int current_partition = 0;
  std::map<int, int> identifier_counter;  // per partition
  std::deque<psk_undo> undo;         // kept while a mark exists (a deque: growing it moves
                                     // no logged record)
  // Changes logged since the log began; a change to an entity already recorded after the
  // newest mark keeps no record of its own (rolling back to any mark restores the record
  // made first after it), so the log holds fewer records than this.
  size_t undo_length = 0;
  unsigned undo_epoch = 0;
  std::vector<psk_undo_seen> undo_seen;  // by ents index
  std::vector<size_t> ki_marks;      // interface marks: undo log lengths
  std::vector<psk_pk_mark> pk_marks;
  std::deque<psk_call_record> calls;
  std::vector<psk_fault_rec> faults;
  std::map<int, int> forced_types;    // geometry tag -> reported type
  std::map<size_t, std::string> pk_arrays;  // arrays handed out by PK routines: serial -> what
  std::map<const void*, size_t> pk_array_serial;
  size_t pk_array_next = 1;
  int interface_marks_mode = -1;      // -1 by environment, 0 fail, 1 work
  double size_scale = 1.0;
  double bytes_made = 0.0;            // OUSTAT model
  double bytes_freed = 0.0;
  std::vector<int> attdef_tags;       // every attribute definition made (live or not)
  // Indexes over the entities catch up from this feed instead of passing over the session:
  // the ents index of every entity written (psk_modify, roll back), oldest first. Entry k of
  // `changed` is change number change_base + k; older ones were dropped, so an index that
  // has not read up to change_base is rebuilt. Entities past an index's scan are new to it.
  std::vector<size_t> changed;
  size_t change_base = 0;
  // Entities by owning body: ents indices listed under the body each had when last read.
  struct body_index_rec {
    size_t read = 0;     // changes read up to here
    size_t scanned = 0;  // ents[0, scanned) listed
    std::vector<int> listed;  // per ents index: the body it is listed under, 0 none
    std::unordered_map<int, std::vector<size_t>> members;  // may hold stale entries
  } body_index;
  // Geometry by the geometry it is built on: ents indices listed under each tag their
  // definitions referred to when last read (fed as the body index is).
  struct geom_index_rec {
    size_t read = 0;
    size_t scanned = 0;
    std::vector<std::vector<int>> listed;  // per ents index: the tags it is listed under
    std::unordered_map<int, std::vector<size_t>> dependants;  // may hold stale entries
  } geom_index;
  // What DLORPH looks at: who names each tag (topology and instances by `geom` and an
  // instance's transform, geometry by its definition), the lists, and the entities that may
  // have lost their last user since the last orphan pass (after one, none is left unused).
  struct orphan_index_rec {
    size_t read = 0;
    size_t scanned = 0;
    std::vector<std::vector<int>> listed;  // per ents index: the tags it names
    std::unordered_map<int, std::vector<size_t>> users;  // may hold stale entries
    std::vector<size_t> lists;        // ents indices of lists, may hold stale entries
    std::vector<int> candidates;      // tags, may repeat
  } orphan_index;
  // What a body read looks up: the live entities of each partition by identifier, and the
  // live attribute definitions by name (fed as the body index is; exact, no stale entry).
  struct name_index_rec {
    struct entry {
      bool on = false;  // counted under partition and identifier
      int partition = 0;
      int identifier = 0;
      bool attdef = false;  // listed under name
      std::string name;
    };
    size_t read = 0;
    size_t scanned = 0;
    std::vector<entry> listed;  // per ents index
    std::unordered_map<unsigned long long, int> identifiers;  // partition and identifier -> entities
    std::unordered_map<std::string, std::set<size_t>> attdefs;  // name -> ents indices
  } name_index;
};

// The process-wide session (running or not).
psk_session_state& psk_state();

// ---- entities ----
// The live entity of `tag`, or null (tag 0, stale, never made, deleted).
const psk_entity* psk_get(int tag);
// The live entity of `tag` when its class is `cls`; else null with *error 9001 (no entity)
// or 9002 (another class). error may be null.
const psk_entity* psk_get_class(int tag, int cls, int* error);
// A writable entity: logs its previous record for roll back first. Null when not live.
psk_entity* psk_modify(int tag);
// Makes an entity of class cls in the current partition with the next identifier and
// returns its tag (logged for roll back).
int psk_new(int cls);
// The same, not undone by roll back (PK marks).
int psk_new_unlogged(int cls);
// Removes one entity (logged); its tag is never reused. 0, or 9001.
int psk_remove(int tag);
// Deletes as DELENT does: a body with all its topology and attributes; a list, transform,
// piece of geometry or attribute definition alone; an attribute (off its owner's list).
// 0, 9001, or 9003 for a class that cannot be deleted alone (a face, an edge ...).
int psk_delete_entity(int tag);
// Every live tag in increasing order.
std::vector<int> psk_live_tags();
// Every live entity whose `body` field is `body`, in increasing tag order, from the body
// index (no pass over the session). Empty with no session running.
std::vector<int> psk_body_members(int body);
// Every live geometry entity whose definition refers to `tag` (is built on it), in
// increasing tag order, from the geometry index (no pass over the session).
std::vector<int> psk_geom_dependants(int tag);
// The orphan geometry and transforms as DLORPH (1001) finds them, in increasing tag order:
// those that nothing names but lists, geometry that is itself an orphan, or nothing at all.
// From the orphan index: the caller deletes every one (the index takes the rest as used).
std::vector<int> psk_orphan_geometry();
// Whether a live entity of `partition` has `identifier`, from the name index.
bool psk_identifier_used(int partition, int identifier);
// The live attribute definition named `name` (its first string) of least tag, or 0, from
// the name index.
int psk_attdef_named(const std::string& name);
// Every live list, in increasing tag order, from the orphan index.
std::vector<int> psk_live_lists();
// Records that ents[index] was written other than through psk_modify (roll back).
void psk_note_changed(size_t index);
// Empties the undo log (no mark left).
void psk_clear_undo();

// ---- the tag space ----
// Tags left below PSK_TAG_LIMIT; sessions and calls are refused (901) below the reserve.
int psk_tags_left();
// The next tag to be given, and (tests only: the limit is met without making 10^9
// entities) a new value for it, 1 <= next < PSK_TAG_LIMIT, while no session runs.
int psk_next_tag();
void psk_set_next_tag(int next);

// ---- calls ----
// Context of one kernel call: psk_enter logs it and tells whether an armed fault answers.
struct psk_call_ctx {
  int index = -1;       // into psk_state().calls; -1 when no session runs
  int fired = 0;        // 1: answer fault_error / fault_state at once, changing nothing
  int fault_error = 0;
  int fault_state = 0;
};
// Logs a call of `routine` with a printf-style argument summary and consumes armed faults.
// With no session running, fired is 1 and fault_error 931 (nothing is logged).
psk_call_ctx psk_enter(const char* routine, const char* args_format, ...)
    __attribute__((format(printf, 2, 3)));
// Records the call's error and state on its log line; returns error.
int psk_leave(const psk_call_ctx& ctx, int error, int state = 0);
// When an armed fault (or a missing session) answers the call: records it, sets *ifail to
// its error and gives 1, so that the routine returns with its outputs as nulled.
inline int psk_fired(const psk_call_ctx& ctx, int* ifail) {
  if (!ctx.fired) return 0;
  *ifail = psk_leave(ctx, ctx.fault_error);
  return 1;
}

// Type reported for geometry `tag`: a forced type, else own_type.
int psk_reported_type(int tag, int own_type);

// ---- interface parameters ----
// 0, or 120 for a parameter the stand-in does not know.
int psk_param_get(int param, int* ivalue, double* rvalue);
int psk_param_set(int param, int ivalue, double rvalue);

// ---- PK arrays ----
// Allocates room for `count` items of `size` bytes as a PK result array, recorded until
// PK_MEMORY_free; null for count 0.
void* psk_pk_alloc(size_t count, size_t size, const char* what);
// Frees a recorded array. 0, or 9004 for a pointer never handed out.
int psk_pk_free(void* array);

// ---- kernel sessions (core/kernel_session.cpp) ----
// A finished call's line goes to the journal of a STAMOD session (nothing otherwise).
void psk_journal_call(const psk_call_record& rec);
// Closes the journal and the roll-back file of a STAMOD session, if open.
void psk_close_kernel_files();
// The interface marks changed (ROLSMK set one; ROLBLM or a PK mark returned to one): the
// roll-back file follows them. 0, or 9003 when a record cannot be written (ROLSMK fails).
int psk_rollback_follow_marks();
