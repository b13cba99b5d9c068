// Session state, the entity table, the call log and fault injection.

#include "platform/parasolid/core/session.h"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/tokens.h"

namespace {

// Replaced as a whole when a session starts and when it stops; what must outlive a session is kept
// in the separate globals here.
psk_session_state g_state;
// Tags are never reused in a process, so a tag of an ended session stays a bad tag.
int g_next_tag = 1;
FILE* g_call_log_file = nullptr;
// PSK_FAULTS arms a process once: the text it was read from, and the faults it armed that
// have not fired, which carry over from one session to the next.
std::string g_env_fault_text;
std::vector<psk_fault_rec> g_env_faults;

// Changes are recorded only while a mark of either kind is set, as there is nothing to roll back
// to otherwise.
bool logging_undo() { return !g_state.ki_marks.empty() || !g_state.pk_marks.empty(); }

// A tag's slot is its distance from the session's first tag: with tag_base 501, tag 503 is slot 2.
// Tags of earlier sessions lie below the base and find nothing. The slot may be empty, so callers
// must test `cls`.
psk_entity* slot_of(int tag) {
  if (!g_state.running || tag < g_state.tag_base) return nullptr;
  size_t i = static_cast<size_t>(tag - g_state.tag_base);
  if (i >= g_state.ents.size()) return nullptr;
  return &g_state.ents[i];
}

// psk_param_get and psk_param_set refuse a parameter that has no entry in this table.
void default_params() {
  g_state.params.clear();
  g_state.params[PSK_PARAM_ROLLBACK_SIZE] = {10000000, 0.0};
  g_state.params[PSK_PARAM_BINARY_READ] = {0, 0.0};
  g_state.params[7] = {0, 0.0};
  g_state.params[PSK_PARAM_TRANSMIT_VERSION_CHECK] = {1, 0.0};
  g_state.params[PSK_PARAM_CHECK_GEOMETRY] = {1, 0.0};
  g_state.params[PSK_PARAM_11] = {0, 0.0};
  g_state.params[PSK_PARAM_NO_CHECK] = {0, 0.0};
}

// std::to_chars gives the shortest text that reads back as the same double, whatever the locale,
// so 0.1 is written as 0.1. Such text is far shorter than the buffer.
std::string real_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Writes items as " ints[1,2]" and nothing at all for an empty vector.
template <class T>
void append_items(std::string* out, const char* name, const std::vector<T>& items) {
  if (items.empty()) return;
  *out += ' ';
  *out += name;
  *out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) *out += ',';
    if constexpr (std::is_same_v<T, double>) {
      *out += real_text(items[i]);
    } else if constexpr (std::is_same_v<T, std::string>) {
      *out += '"';
      for (char c : items[i]) {
        // Quotes and backslashes inside a string are escaped, so a quote in the text is not taken
        // for its end.
        if (c == '"' || c == '\\') *out += '\\';
        *out += c;
      }
      *out += '"';
    } else {
      *out += std::to_string(items[i]);
    }
  }
  *out += ']';
}

// One line per entity. Fields at their default are left out, such as a sense of 1 or a tolerance
// of 0, so a plain entity gives a short line.
std::string entity_line(int tag, const psk_entity& e) {
  std::string s = std::to_string(tag) + " class " + std::to_string(e.cls) + " part " +
                  std::to_string(e.partition) + " id " + std::to_string(e.identifier);
  if (e.body) s += " body " + std::to_string(e.body);
  if (e.owner) s += " owner " + std::to_string(e.owner);
  append_items(&s, "kids", e.kids);
  if (e.type) s += " type " + std::to_string(e.type);
  if (e.geom) s += " geom " + std::to_string(e.geom);
  if (e.sense != 1) s += " sense " + std::to_string(e.sense);
  // Both links are written when either is set, so that their places stay clear.
  if (e.link[0] || e.link[1])
    s += " link " + std::to_string(e.link[0]) + "," + std::to_string(e.link[1]);
  if (e.tolerance != 0.0) s += " tol " + real_text(e.tolerance);
  append_items(&s, "ints", e.ints);
  append_items(&s, "reals", e.reals);
  append_items(&s, "strings", e.strings);
  append_items(&s, "attribs", e.attribs);
  if (e.g) {
    s += " geometry " + std::to_string(e.g->type);
    append_items(&s, "gi", e.g->ints);
    append_items(&s, "gr", e.g->reals);
    append_items(&s, "gref", e.g->refs);
  }
  return s;
}

// PSK_STOP_AFTER_CALL=<routine>:<n> stops the process after the n-th call of the routine
// (tests signal a run, or its parent, at a known moment and let it go on).
std::string g_stop_routine;
long g_stop_nth = 0, g_stop_seen = 0;

void read_stop_after_call() {
  g_stop_routine.clear();
  // The count starts again with each session.
  g_stop_nth = g_stop_seen = 0;
  const char* spec = std::getenv("PSK_STOP_AFTER_CALL");
  const char* colon = spec ? std::strrchr(spec, ':') : nullptr;
  // The last colon splits the name from the number; without a colon, or with no name before it,
  // nothing is armed.
  if (!colon || colon == spec) return;
  g_stop_routine.assign(spec, colon);
  // Text that is not a number gives 0, which the test in write_call_line takes as "off".
  g_stop_nth = std::atol(colon + 1);
}

// Runs as a call leaves, so a call made inside another is written before the outer one, although
// its sequence number is higher.
void write_call_line(const psk_call_record& c) {
  psk_journal_call(c);
  // Only calls of the named routine are counted, and equality makes the stop happen once. The
  // journal has this call by now; the call log file gets it after the process goes on.
  if (g_stop_nth > 0 && c.routine == g_stop_routine && ++g_stop_seen == g_stop_nth) raise(SIGSTOP);
  if (!g_call_log_file) return;
  std::fprintf(g_call_log_file, "%d %s %s -> %d", c.sequence, c.routine.c_str(), c.args.c_str(),
               c.error);
  if (c.state) std::fprintf(g_call_log_file, " state %d", c.state);
  if (c.injected) std::fprintf(g_call_log_file, " injected");
  std::fputc('\n', g_call_log_file);
  // Flushed line by line, so the file is complete up to the last finished call even if the process
  // dies.
  std::fflush(g_call_log_file);
}

}  // namespace

psk_session_state& psk_state() { return g_state; }

int psk_tags_left() { return PSK_TAG_LIMIT - g_next_tag; }

int psk_next_tag() { return g_next_tag; }

// Ignored while a session runs: new entities go into consecutive slots, so a jump in the tags
// would break the mapping in slot_of.
void psk_set_next_tag(int next) {
  if (!g_state.running && next >= 1 && next < PSK_TAG_LIMIT) g_next_tag = next;
}

int psk_start_session(int env) {
  if (g_state.running) return PSK_ERR_RUNNING;
  if (env != PSK_ENV_PS && env != PSK_ENV_NX && env != PSK_ENV_JT) return PSK_ERR_BAD_TOKEN;
  // The same test as in psk_enter, which would refuse the calls of a session started with fewer
  // tags left.
  if (psk_tags_left() < PSK_TAG_RESERVE) return PSK_ERR_OUT_OF_MEMORY;
  g_state = psk_session_state{};
  g_state.running = 1;
  g_state.env = env;
  // The first entity made gets this tag and slot 0.
  g_state.tag_base = g_next_tag;
  default_params();
  g_state.behaviours[PSK_BEHAVIOUR_SEW] = 0;
  psk_define_system_attdefs();  // every session has its system attribute definitions
  if (const char* spec = std::getenv("PSK_FAULTS")) {
    // New text is parsed and armed; the same text again only restores what the last session left
    // unfired. A fault set for the third CRLIST has a countdown of 2 after a session with one such
    // call, so it fires on the second CRLIST of the next.
    if (g_env_fault_text != spec) {
      g_env_fault_text = spec;
      psk_fault_spec(spec);
    } else {
      g_state.faults = g_env_faults;
    }
  }
  // Text that is not a number reads as 0, which psk_set_size_scale ignores.
  if (const char* scale = std::getenv("PSK_SIZE_SCALE")) psk_set_size_scale(std::atof(scale));
  if (const char* path = std::getenv("PSK_CALL_LOG")) {
    // Appended, so one file can collect several sessions. If it cannot be opened the session runs
    // without a call log.
    if (*path) g_call_log_file = std::fopen(path, "a");
  }
  read_stop_after_call();
  return 0;
}

int psk_stop_session() {
  if (!g_state.running) return PSK_ERR_NOT_STARTED;
  // Must come while the session still runs and the journal is open, because each noted KABORT is
  // logged as a call of its own.
  psk_log_taken_aborts();
  psk_close_kernel_files();
  // Keeps the faults that have not fired, with their countdowns, for the next start.
  if (std::getenv("PSK_FAULTS")) g_env_faults = g_state.faults;
  // Arrays the host did not give back through PK_MEMORY_free are freed here, so pointers to them
  // end with the session.
  for (auto& [ptr, serial] : g_state.pk_array_serial) std::free(const_cast<void*>(ptr));
  g_state = psk_session_state{};
  if (g_call_log_file) {
    std::fclose(g_call_log_file);
    g_call_log_file = nullptr;
  }
  return 0;
}

int psk_session_running() { return g_state.running; }

// ---- entities ----

const psk_entity* psk_get(int tag) {
  const psk_entity* e = slot_of(tag);
  // Class 0 marks an empty slot, so a removed entity answers null like a tag that was not made in
  // this session.
  return e && e->cls ? e : nullptr;
}

// Tells a dead tag from a live entity of another class; `error` may be null, and is set to 0 on
// success.
const psk_entity* psk_get_class(int tag, int cls, int* error) {
  const psk_entity* e = psk_get(tag);
  int code = 0;
  if (!e) code = PSK_ERR_BAD_TAG;
  else if (e->cls != cls) code = PSK_ERR_WRONG_CLASS;
  if (error) *error = code;
  return code ? nullptr : e;
}

// Each write to an existing slot has to be noted here, or the indexes built on the feed keep the
// old state. New slots need no note, since catch_up scans them itself.
void psk_note_changed(size_t index) {
  // The feed is dropped once it is several times the session's size: an index that has not
  // read it by then is rebuilt, which costs no more than reading it.
  if (g_state.changed.size() > 4 * g_state.ents.size() + 4096) {
    // Readers hold positions counted from the start of the feed, so the base moves on by what is
    // dropped. A session of 100 entities drops the feed once it passes 4496 entries; a reader that
    // had got to 4000 then finds itself below the base and rebuilds.
    g_state.change_base += g_state.changed.size();
    g_state.changed.clear();
  }
  g_state.changed.push_back(index);
}

namespace {

// Logs the change of ents[index] (tag), its previous record first unless the entity was
// already recorded after the newest mark.
void log_undo(size_t index, int tag, const psk_entity* previous) {
  // The newest mark of either kind decides, since rolling back to it needs the state the entity
  // had when it was set.
  size_t newest_mark = 0;
  if (!g_state.ki_marks.empty()) newest_mark = g_state.ki_marks.back();
  if (!g_state.pk_marks.empty()) newest_mark = std::max(newest_mark, g_state.pk_marks.back().log_length);
  if (g_state.undo_seen.size() <= index) g_state.undo_seen.resize(g_state.ents.size());
  psk_undo_seen& seen = g_state.undo_seen[index];
  // Every change takes a position, including those that store no record.
  const size_t position = g_state.undo_length++;
  // With the mark at 5, a change at position 5 is recorded and position1 becomes 6; the next
  // change sees 6 > 5 and stores nothing. After a new mark at 7, 6 > 7 fails and the state is
  // recorded again. The one added to the position also leaves 0 free for "not seen".
  if (seen.epoch == g_state.undo_epoch && seen.position1 > newest_mark) return;
  // The whole entity is copied before the caller writes to it; null stands for an entity that did
  // not exist.
  g_state.undo.push_back(
      {tag, previous ? std::make_unique<psk_entity>(*previous) : nullptr, position});
  seen = {position + 1, g_state.undo_epoch};
}

}  // namespace

void psk_clear_undo() {
  g_state.undo.clear();
  g_state.undo_length = 0;
  // A new epoch makes all entries of undo_seen stale at once, without walking through them.
  ++g_state.undo_epoch;
}

// The way to get an entity for writing: it notes the change and, under a mark, saves the old state
// first. The change counts as noted before the caller writes, so an index query made between this
// call and the write would read the old values and miss the new ones.
psk_entity* psk_modify(int tag) {
  psk_entity* e = slot_of(tag);
  if (!e || !e->cls) return nullptr;
  const size_t index = static_cast<size_t>(tag - g_state.tag_base);
  psk_note_changed(index);
  if (logging_undo()) log_undo(index, tag, e);
  return e;
}

static int new_entity(int cls, bool logged) {
  // Calls stop PSK_TAG_RESERVE tags short of the limit, so this is never met.
  if (g_next_tag >= PSK_TAG_LIMIT - 1) {
    std::fprintf(stderr, "psk: tag space spent\n");
    std::abort();
  }
  // The tag counter and the table grow together, which is what keeps a tag's distance from
  // tag_base equal to its slot.
  int tag = g_next_tag++;
  psk_entity e;
  e.cls = cls;
  e.partition = g_state.current_partition;
  // Identifiers count from 1 separately in each partition.
  e.identifier = ++g_state.identifier_counter[e.partition];
  g_state.ents.push_back(std::move(e));
  // Every entity counts as 64 here, whatever it holds; psk_remove and roll_back_to use the same
  // figure and must be changed with it.
  g_state.bytes_made += 64.0;
  if (cls == PSK_CLASS_ATTDEF) g_state.attdef_tags.push_back(tag);
  // Null as the previous state makes a roll-back empty the slot.
  if (logged && logging_undo()) log_undo(g_state.ents.size() - 1, tag, nullptr);
  return tag;
}

int psk_new(int cls) { return new_entity(cls, true); }

int psk_new_unlogged(int cls) { return new_entity(cls, false); }

// Empties one slot, undoably, and nothing else: attributes, members and the owner's list of
// attributes are left to psk_delete_entity.
int psk_remove(int tag) {
  psk_entity* e = psk_modify(tag);
  if (!e) return PSK_ERR_BAD_TAG;
  *e = psk_entity{};
  g_state.bytes_freed += 64.0;
  return 0;
}

static void remove_attributes_of(const psk_entity& e) {
  // psk_remove does not touch the owner's list, so the vector is not altered while it is walked.
  // Deleting through psk_delete_entity would erase from it.
  for (int a : e.attribs) psk_remove(a);
}

// Removes an entity with what hangs on it, according to its class. A list, transform, geometry or
// attribute definition takes its attributes along.
int psk_delete_entity(int tag) {
  const psk_entity* e = psk_get(tag);
  if (!e) return PSK_ERR_BAD_TAG;
  switch (e->cls) {
    case PSK_CLASS_LIST:
    case PSK_CLASS_TRANSFORM:
    case PSK_CLASS_POINT:
    case PSK_CLASS_CURVE:
    case PSK_CLASS_SURFACE:
    case PSK_CLASS_ATTDEF:
      remove_attributes_of(*e);
      return psk_remove(tag);
    case PSK_CLASS_ATTRIBUTE: {
      int owner = e->owner;
      // The owner's list must lose the tag, or it would keep naming a dead attribute. An attribute
      // whose owner is not live is simply removed.
      if (psk_entity* o = psk_get(owner) ? psk_modify(owner) : nullptr) {
        for (size_t i = 0; i < o->attribs.size(); ++i) {
          if (o->attribs[i] == tag) {
            o->attribs.erase(o->attribs.begin() + static_cast<long>(i));
            break;
          }
        }
      }
      return psk_remove(tag);
    }
    case PSK_CLASS_BODY: {
      // Everything the body owns; shared geometry stays (orphans are DLORPH's).
      std::vector<int> doomed = psk_body_members(tag);
      // The body's own tag may be among its members; it is taken out and put last, so the body
      // outlives its parts.
      doomed.erase(std::remove(doomed.begin(), doomed.end(), tag), doomed.end());
      doomed.push_back(tag);
      for (int t : doomed) {
        const psk_entity* x = psk_get(t);
        if (!x) continue;  // an attribute gone with its owner
        remove_attributes_of(*x);
        psk_remove(t);
      }
      return 0;
    }
    case PSK_CLASS_ASSEMBLY: {
      std::vector<int> kids = e->kids;
      remove_attributes_of(*e);
      for (int k : kids)
        if (psk_get(k)) psk_remove(k);
      return psk_remove(tag);
    }
    default:
      // An edge or a mark ends up here: the one goes with its body, the other through
      // psk_drop_pk_mark.
      return PSK_ERR_UNSUPPORTED;
  }
}

// Slots are in tag order, so the tags come out ascending.
std::vector<int> psk_live_tags() {
  std::vector<int> tags;
  if (!g_state.running) return tags;
  for (size_t i = 0; i < g_state.ents.size(); ++i)
    if (g_state.ents[i].cls) tags.push_back(g_state.tag_base + static_cast<int>(i));
  return tags;
}

namespace {

// Brings an index fed by the change feed up to date: relist(i) for every entity written
// since it last read and for every entity new to it; a fresh index when the part of the
// feed it needs was dropped.
template <class Index, class Relist>
void catch_up(Index* x, Relist relist) {
  // The position just past the newest change, in the same count that `read` uses.
  const size_t end = g_state.change_base + g_state.changed.size();
  if (x->read < g_state.change_base || x->scanned > g_state.ents.size()) {
    *x = Index{};
    x->read = end;  // a full scan reads every entity as it is now
  }
  for (size_t k = x->read; k < end; ++k) {
    const size_t i = g_state.changed[k - g_state.change_base];
    // Slots not scanned yet are left to the loop below, so they are not listed twice. With 10 of
    // 12 slots scanned and changes to 3 and 11 waiting, slot 3 is relisted here, then 10 and 11
    // there.
    if (i < x->scanned) relist(i);
  }
  x->read = end;
  // Grown before the scan, because relist reads and writes listed[i].
  x->listed.resize(g_state.ents.size());
  for (size_t i = x->scanned; i < g_state.ents.size(); ++i) relist(i);
  x->scanned = g_state.ents.size();
}

// The sorted tags of the entries of `m` that `keep` accepts; m loses the others and its
// duplicates (entries left by entities that moved on, or came back).
template <class Keep>
std::vector<int> tags_kept(std::vector<size_t>* m, Keep keep) {
  // Relisting only appends to these vectors; entries that have gone stale are cleared out here,
  // when the vector is asked for.
  m->erase(std::remove_if(m->begin(), m->end(), [&](size_t i) { return !keep(i); }), m->end());
  // Sorting brings duplicates together for std::unique and puts the tags in ascending order, which
  // check_index relies on when it compares.
  std::sort(m->begin(), m->end());
  m->erase(std::unique(m->begin(), m->end()), m->end());
  std::vector<int> out;
  out.reserve(m->size());
  for (size_t i : *m) out.push_back(g_state.tag_base + static_cast<int>(i));
  return out;
}

#ifndef NDEBUG
// The index must answer what a pass over the session does (checked on sessions of a size
// tests make).
template <class Match>
void check_index(const std::vector<int>& answer, const char* what, int tag, Match match) {
  // A full pass on each query would be too slow for large sessions.
  if (g_state.ents.size() > 50000) return;
  std::vector<int> scan;
  for (size_t i = 0; i < g_state.ents.size(); ++i)
    if (g_state.ents[i].cls && match(g_state.ents[i]))
      scan.push_back(g_state.tag_base + static_cast<int>(i));
  if (scan != answer) {
    std::fprintf(stderr, "psk: %s index of %d out of step\n", what, tag);
    std::abort();
  }
}
#endif

}  // namespace

std::vector<int> psk_body_members(int body) {
  std::vector<int> out;
  if (!g_state.running) return out;
  auto& x = g_state.body_index;
  // An entity that moves from body 7 to body 9 is added to the members of 9 and stays in those of
  // 7 until 7 is next asked for; then its listed body no longer matches and it is dropped.
  catch_up(&x, [&](size_t i) {
    const psk_entity& e = g_state.ents[i];
    // A dead entity counts as having no body.
    const int b = e.cls ? e.body : 0;
    // Nothing is appended when the body is unchanged, so ordinary edits do not lengthen the member
    // vectors.
    if (b == x.listed[i]) return;
    x.listed[i] = b;
    if (b) x.members[b].push_back(i);
  });
  auto it = x.members.find(body);
  if (it != x.members.end())
    out = tags_kept(&it->second, [&](size_t i) { return x.listed[i] == body; });
#ifndef NDEBUG
  check_index(out, "body", body, [&](const psk_entity& e) { return e.body == body; });
#endif
  return out;
}

// Answers the geometry whose definition names `tag` directly; what is built on that geometry in
// turn is not followed.
std::vector<int> psk_geom_dependants(int tag) {
  std::vector<int> out;
  if (!g_state.running) return out;
  auto& x = g_state.geom_index;
  static const std::vector<int> none;
  catch_up(&x, [&](size_t i) {
    const psk_entity& e = g_state.ents[i];
    const std::vector<int>& refs = e.cls && e.g ? e.g->refs : none;
    if (refs == x.listed[i]) return;
    x.listed[i] = refs;
    // A definition that names the same tag twice is added twice; tags_kept leaves it once.
    for (int r : refs) x.dependants[r].push_back(i);
  });
  auto uses = [&](const std::vector<int>& refs) {
    return std::find(refs.begin(), refs.end(), tag) != refs.end();
  };
  auto it = x.dependants.find(tag);
  if (it != x.dependants.end())
    out = tags_kept(&it->second, [&](size_t i) { return uses(x.listed[i]); });
#ifndef NDEBUG
  check_index(out, "geometry", tag, [&](const psk_entity& e) { return e.g && uses(e.g->refs); });
#endif
  return out;
}

namespace {

// True for geometry definitions, transforms and lists. What these name is not in use on that
// account alone; every other class counts as a user in its own right.
bool names_geometry(const psk_entity& e) {
  return e.g != nullptr || e.cls == PSK_CLASS_TRANSFORM || e.cls == PSK_CLASS_LIST;
}

// The tags an entity names for the orphan pass: geometry its definition's references;
// topology, instances and the rest their `geom` and an instance's transform; transforms
// and lists nothing.
std::vector<int> named_by(const psk_entity& e) {
  std::vector<int> out;
  if (!e.cls) return out;
  if (e.g) return e.g->refs;
  if (names_geometry(e)) return out;
  if (e.geom) out.push_back(e.geom);
  if (e.cls == PSK_CLASS_INSTANCE && e.link[0]) out.push_back(e.link[0]);
  return out;
}

// Besides the orphan candidates this keeps the list slots that psk_live_lists reads, so both are
// brought up to date together.
psk_session_state::orphan_index_rec& orphan_index_now() {
  auto& x = g_state.orphan_index;
  catch_up(&x, [&](size_t i) {
    const psk_entity& e = g_state.ents[i];
    const int tag = g_state.tag_base + static_cast<int>(i);
    // A change may leave the entity, or what it named, without a user.
    x.candidates.push_back(tag);
    // Added at each change of a list; tags_kept removes the repeats.
    if (e.cls == PSK_CLASS_LIST) x.lists.push_back(i);
    std::vector<int> now = named_by(e);
    if (now == x.listed[i]) return;
    // These were named before the change and may just have lost their last user.
    for (int t : x.listed[i]) x.candidates.push_back(t);
    // Users are only appended; an entry whose entity no longer names the tag is removed in
    // is_used.
    for (int t : now) x.users[t].push_back(i);
    x.listed[i] = std::move(now);
  });
  return x;
}

}  // namespace

std::vector<int> psk_orphan_geometry() {
  std::vector<int> out;
  if (!g_state.running) return out;
  auto& x = orphan_index_now();
  // used[tag]: 1 used, 2 not, absent not yet known. Geometry is used through what is built
  // on it; definitions never refer back, so the walk ends.
  std::unordered_map<int, int> used;
  auto is_used = [&](int tag, auto&& self) -> bool {
    auto it = used.find(tag);
    if (it != used.end()) return it->second == 1;
    // Set before looking at the users, so that meeting the same tag again during the walk ends
    // there.
    used[tag] = 2;
    bool yes = false;
    auto u = x.users.find(tag);
    if (u != x.users.end()) {
      std::vector<size_t>& m = u->second;
      m.erase(std::remove_if(m.begin(), m.end(),
                             [&](size_t i) {
                               // Drops users that have stopped naming the tag. A removed entity
                               // has an empty list here, so it goes too.
                               const std::vector<int>& l = x.listed[i];
                               return std::find(l.begin(), l.end(), tag) == l.end();
                             }),
              m.end());
      for (size_t k = 0; k < m.size() && !yes; ++k) {
        const psk_entity& e = g_state.ents[m[k]];
        // A user without a definition, such as an edge, settles it at once. A geometry user counts
        // only if it is used itself: a curve named by just one surface is unused when nothing uses
        // that surface.
        yes = e.g ? self(g_state.tag_base + static_cast<int>(m[k]), self) : true;
      }
    }
    used[tag] = yes ? 1 : 2;
    return yes;
  };
  // What an orphan was built on may have had no other user.
  std::set<int> orphans;
  std::vector<int> work;
  work.swap(x.candidates);
  while (!work.empty()) {
    const int t = work.back();
    work.pop_back();
    const psk_entity* e = psk_get(t);
    // Only geometry and transforms can be orphans; a candidate may also be dead, already found, or
    // still in use.
    if (!e || !(e->g || e->cls == PSK_CLASS_TRANSFORM) || orphans.count(t) || is_used(t, is_used))
      continue;
    orphans.insert(t);
    // The tags this orphan names are tried as well, which walks down the whole chain below it.
    for (int r : x.listed[static_cast<size_t>(t - g_state.tag_base)]) work.push_back(r);
  }
  out.assign(orphans.begin(), orphans.end());
#ifndef NDEBUG
  // The pass over the session that the index stands for.
  if (g_state.ents.size() <= 50000) {
    std::set<int> reached;
    std::vector<int> stack;
    for (size_t i = 0; i < g_state.ents.size(); ++i) {
      const psk_entity& e = g_state.ents[i];
      if (e.cls && !names_geometry(e))
        for (int t : named_by(e)) stack.push_back(t);
    }
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      // A tag is expanded once, however many entities name it.
      if (!reached.insert(t).second) continue;
      if (const psk_entity* e = psk_get(t); e && e->g)
        for (int r : e->g->refs) stack.push_back(r);
    }
    std::vector<int> scan;
    for (size_t i = 0; i < g_state.ents.size(); ++i) {
      const psk_entity& e = g_state.ents[i];
      const int t = g_state.tag_base + static_cast<int>(i);
      if (e.cls && (e.g || e.cls == PSK_CLASS_TRANSFORM) && !reached.count(t)) scan.push_back(t);
    }
    if (scan != out) {
      std::fprintf(stderr, "psk: orphan index out of step\n");
      std::abort();
    }
  }
#endif
  return out;
}

namespace {

// The partition fills the upper 32 bits and the identifier the lower: partition 2 and identifier 5
// give 8589934597. The casts to unsigned stop a negative identifier from spreading its sign over
// the partition.
unsigned long long identifier_key(int partition, int identifier) {
  return (static_cast<unsigned long long>(static_cast<unsigned>(partition)) << 32) |
         static_cast<unsigned>(identifier);
}

psk_session_state::name_index_rec& name_index_now() {
  auto& x = g_state.name_index;
  catch_up(&x, [&](size_t i) {
    const psk_entity& e = g_state.ents[i];
    auto& l = x.listed[i];
    const bool on = e.cls != 0;
    // An entity is taken out under the key it was listed with, since the entity itself already
    // holds the new values.
    if (l.on != on || (on && (l.partition != e.partition || l.identifier != e.identifier))) {
      if (l.on) {
        auto it = x.identifiers.find(identifier_key(l.partition, l.identifier));
        // An entity listed as on was counted under this key, so the lookup finds it. Erasing at 0
        // lets psk_identifier_used test for the key alone.
        if (--it->second == 0) x.identifiers.erase(it);
      }
      l.on = on;
      l.partition = on ? e.partition : 0;
      l.identifier = on ? e.identifier : 0;
      if (on) ++x.identifiers[identifier_key(l.partition, l.identifier)];
    }
    // A definition without a string has no name yet; it is listed at the change that gives it one.
    const bool attdef = e.cls == PSK_CLASS_ATTDEF && !e.strings.empty();
    if (l.attdef != attdef || (attdef && l.name != e.strings[0])) {
      if (l.attdef) {
        auto it = x.attdefs.find(l.name);
        it->second.erase(i);
        if (it->second.empty()) x.attdefs.erase(it);
      }
      l.attdef = attdef;
      l.name = attdef ? e.strings[0] : std::string();
      // Definitions may share a name, so each name keeps a set of slots.
      if (attdef) x.attdefs[l.name].insert(i);
    }
  });
  return x;
}

}  // namespace

bool psk_identifier_used(int partition, int identifier) {
  if (!g_state.running) return false;
  return name_index_now().identifiers.count(identifier_key(partition, identifier)) != 0;
}

int psk_attdef_named(const std::string& name) {
  if (!g_state.running) return 0;
  auto& x = name_index_now();
  auto it = x.attdefs.find(name);
  // The lowest slot wins, so among definitions of one name the oldest is answered; 0 means there
  // is none.
  return it == x.attdefs.end() ? 0 : g_state.tag_base + static_cast<int>(*it->second.begin());
}

std::vector<int> psk_live_lists() {
  std::vector<int> out;
  if (!g_state.running) return out;
  auto& x = orphan_index_now();
  // The class is tested again, because a slot once used by a list may be empty by now.
  out = tags_kept(&x.lists, [&](size_t i) { return g_state.ents[i].cls == PSK_CLASS_LIST; });
#ifndef NDEBUG
  check_index(out, "list", 0, [&](const psk_entity& e) { return e.cls == PSK_CLASS_LIST; });
#endif
  return out;
}

// Live entities in tag order, one line each, so two states of a session can be compared as text.
std::string psk_dump() {
  std::string out;
  for (int t : psk_live_tags()) {
    out += entity_line(t, *psk_get(t));
    out += '\n';
  }
  return out;
}

// ---- calls and faults ----

psk_call_ctx psk_enter(const char* routine, const char* args_format, ...) {
  psk_call_ctx ctx;
  // Without a session there is no log to write to: the context says not started, and no record is
  // made.
  if (!g_state.running) {
    ctx.fired = 1;
    ctx.fault_error = PSK_ERR_NOT_STARTED;
    return ctx;
  }
  // KABORT calls noted since the last call are logged first, so they come before this call in the
  // sequence.
  psk_log_taken_aborts();
  const bool tags_spent = psk_tags_left() < PSK_TAG_RESERVE;
  char buf[512];
  va_list ap;
  va_start(ap, args_format);
  // Longer arguments are cut to fit the buffer, 511 characters at most.
  std::vsnprintf(buf, sizeof buf, args_format, ap);
  va_end(ap);
  psk_call_record rec;
  // Numbered by the records kept, so the sequence starts from 1 again after psk_clear_calls.
  rec.sequence = static_cast<int>(g_state.calls.size()) + 1;
  rec.routine = routine;
  rec.args = buf;
  if (tags_spent) {
    ctx.fired = 1;
    ctx.fault_error = PSK_ERR_OUT_OF_MEMORY;
  }
  // Faults do not count down on a call already refused for lack of tags.
  for (size_t i = 0; i < g_state.faults.size() && !tags_spent; ++i) {
    psk_fault_rec& f = g_state.faults[i];
    if (f.routine != routine) continue;
    // A countdown of 3 goes to 2, then 1, and fires on the third call of the routine.
    if (--f.countdown > 0) continue;
    ctx.fired = 1;
    ctx.fault_error = f.error;
    ctx.fault_state = f.state;
    rec.injected = 1;
    // Left at 1, it fires again on the next call; a fault that is not repeating is removed once it
    // has fired.
    if (f.every) f.countdown = 1;
    else g_state.faults.erase(g_state.faults.begin() + static_cast<long>(i));
    // One fault per call: later faults on the same routine do not count this call.
    break;
  }
  g_state.calls.push_back(std::move(rec));
  ctx.index = static_cast<int>(g_state.calls.size()) - 1;
  return ctx;
}

// Completes the record by its index, as other calls may have been entered since. If the records
// were cleared meanwhile and the index is past the end, the error is returned without logging.
int psk_leave(const psk_call_ctx& ctx, int error, int state) {
  if (ctx.index < 0 || static_cast<size_t>(ctx.index) >= g_state.calls.size()) return error;
  psk_call_record& rec = g_state.calls[static_cast<size_t>(ctx.index)];
  rec.error = error;
  rec.state = state;
  write_call_line(rec);
  // Only routines with the PK_ prefix report to the handler, and only on an error; by then the
  // call has been written to the logs.
  if (error && rec.routine.rfind("PK_", 0) == 0 && g_state.callbacks.handler)
    g_state.callbacks.handler(rec.routine.c_str(), error, g_state.callbacks.context);
  return error;
}

// `k` counts calls from now on, so 1 means the next call; a nonzero `every` keeps the fault firing
// after that.
int psk_fault(const char* routine, int k, int error, int state, int every) {
  if (!routine || !*routine || k < 1) return PSK_ERR_BAD_TOKEN;
  g_state.faults.push_back({routine, k, error, state, every});
  return 0;
}

// Items are separated by commas, each routine:k:error with an optional :state and :every.
// "CRLIST:2:900:0:1" fails the second call of CRLIST and every later one with 900. One bad item
// refuses the whole text.
int psk_fault_spec(const char* spec) {
  if (!spec) return PSK_ERR_BAD_TOKEN;
  std::vector<psk_fault_rec> parsed;
  std::string text(spec);
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    pos = end + 1;
    // This also refuses an empty text and a comma at the end.
    if (item.empty()) return PSK_ERR_BAD_TOKEN;
    std::vector<std::string> f;
    size_t p = 0;
    while (true) {
      size_t c = item.find(':', p);
      f.push_back(item.substr(p, c == std::string::npos ? std::string::npos : c - p));
      if (c == std::string::npos) break;
      p = c + 1;
    }
    if (f.size() < 3 || f.size() > 5 || f[0].empty()) return PSK_ERR_BAD_TOKEN;
    int v[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < f.size(); ++i) {
      const char* b = f[i].data();
      const char* e = b + f[i].size();
      auto r = std::from_chars(b, e, v[i - 1]);
      // The whole field must be a number: spaces, a plus sign or trailing letters are refused.
      if (r.ec != std::errc() || r.ptr != e) return PSK_ERR_BAD_TOKEN;
    }
    if (v[0] < 1) return PSK_ERR_BAD_TOKEN;
    parsed.push_back({f[0], v[0], v[1], v[2], v[3]});
    if (end == text.size()) break;
  }
  // Armed only after everything has parsed, and added to the faults that are armed already.
  for (auto& f : parsed) g_state.faults.push_back(f);
  return 0;
}

void psk_clear_faults() {
  g_state.faults.clear();
  // With the remembered text gone, the next session reads PSK_FAULTS afresh if it is still set.
  g_env_fault_text.clear();
  g_env_faults.clear();
}

int psk_force_type(int tag, int token) {
  const psk_entity* e = psk_get(tag);
  if (!e || !e->g) return PSK_ERR_BAD_TAG;
  // The entity keeps its own type; only callers that ask psk_reported_type see the forced one.
  // This is not an entity change, so rolling back does not undo it.
  g_state.forced_types[tag] = token;
  return 0;
}

int psk_reported_type(int tag, int own_type) {
  auto it = g_state.forced_types.find(tag);
  return it == g_state.forced_types.end() ? own_type : it->second;
}

// 1 turns interface marks on and 0 off; a negative mode gives the choice back to the environment.
void psk_set_interface_marks(int mode) { g_state.interface_marks_mode = mode; }

const std::deque<psk_call_record>& psk_calls() {
  // Pending KABORT calls are logged first, so the records are complete when they are read.
  if (g_state.running) psk_log_taken_aborts();
  return g_state.calls;
}

std::string psk_call_log_text() {
  if (g_state.running) psk_log_taken_aborts();
  std::string out;
  char buf[64];
  for (const psk_call_record& c : g_state.calls) {
    out += std::to_string(c.sequence) + " " + c.routine + " " + c.args + " -> " +
           std::to_string(c.error);
    if (c.state) {
      std::snprintf(buf, sizeof buf, " state %d", c.state);
      out += buf;
    }
    if (c.injected) out += " injected";
    out += '\n';
  }
  return out;
}

void psk_clear_calls() { g_state.calls.clear(); }

void psk_set_size_scale(double scale) {
  // A scale of 0 or less is ignored and the earlier one stays.
  if (scale > 0.0) g_state.size_scale = scale;
}

// ---- parameters ----

int psk_param_get(int param, int* ivalue, double* rvalue) {
  auto it = g_state.params.find(param);
  // The outputs are left untouched for an unknown parameter, which is why OUINTP zeroes them
  // beforehand.
  if (it == g_state.params.end()) return PSK_ERR_BAD_TOKEN;
  if (ivalue) *ivalue = it->second.first;
  if (rvalue) *rvalue = it->second.second;
  return 0;
}

int psk_param_set(int param, int ivalue, double rvalue) {
  auto it = g_state.params.find(param);
  if (it == g_state.params.end()) return PSK_ERR_BAD_TOKEN;
  // Both values are stored as given, without a range test.
  it->second = {ivalue, rvalue};
  return 0;
}

// ---- PK arrays ----

void* psk_pk_alloc(size_t count, size_t size, const char* what) {
  // Null is the answer both for an empty array and for spent memory, so the caller has to tell
  // them apart by the count.
  if (count == 0 || size == 0) return nullptr;
  // calloc gives zeroed memory and fails when count times size overflows.
  void* p = std::calloc(count, size);
  if (!p) return nullptr;
  size_t serial = g_state.pk_array_next++;
  g_state.pk_arrays[serial] = what ? what : "";
  // Two tables go together: the pointer leads to a serial, and the serial to the description that
  // psk_session_report prints.
  g_state.pk_array_serial[p] = serial;
  return p;
}

int psk_pk_free(void* p) {
  auto it = g_state.pk_array_serial.find(p);
  // A pointer that is not in the table is refused without being freed, so freeing an array twice
  // in a row answers an error.
  if (it == g_state.pk_array_serial.end()) return PSK_ERR_BAD_LIST_INDEX;
  g_state.pk_arrays.erase(it->second);
  g_state.pk_array_serial.erase(it);
  std::free(p);
  return 0;
}

std::string psk_session_report() {
  std::string out;
  out += "environment " + std::to_string(g_state.env) + "\n";
  for (auto& [k, v] : g_state.params)
    out += "parameter " + std::to_string(k) + " " + std::to_string(v.first) + " " +
           real_text(v.second) + "\n";
  for (auto& [k, v] : g_state.behaviours)
    out += "behaviour " + std::to_string(k) + " " + std::to_string(v) + "\n";
  out += std::string("callbacks ") + (g_state.callbacks.handler ? "registered" : "none") + "\n";
  out += "interface marks " + std::to_string(g_state.ki_marks.size()) + "\n";
  out += "pk marks " + std::to_string(g_state.pk_marks.size()) + "\n";
  out += "unfreed arrays " + std::to_string(g_state.pk_arrays.size());
  // Each array not given back yet is named by the description it was allocated with, which points
  // to the call that made it.
  for (auto& [serial, what] : g_state.pk_arrays) out += " " + what;
  out += "\n";
  return out;
}
