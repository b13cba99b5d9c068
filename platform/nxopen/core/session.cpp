// The session: tags, the call log and faults, the memory ledger, environment and the host
// interface.

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "framework/fault_lists.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_fonts.h"
#include "platform/nxopen/uf_legacy.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Holds the one session object and the steps its routines share. An nxk_call records a routine,
// picks an injected fault for it and logs it once when done; nxk_begin turns that fault or a
// missing initialize into a status. Tags are handed out in sequence and lead through a table to a
// part and perhaps an object. Blocks given to callers stand in a ledger until UF_free takes them
// back. The host arms faults and answers before the calls they are meant for, and nxk_reset
// replaces the whole object while the tag counter runs on.
nxk_session g_session;
// Tags are never reused in a process, so a tag of a closed part stays a bad tag.
tag_t g_next_tag = 1000000001;
// Where each tag made since the session began points, by tag - g_tag_base (null part:
// not bound); tags are made in sequence, so this is the table's whole index.
std::vector<nxk_ref> g_tags;
// The tag at index 0 of the table. With a base of 1000000001, tag 1000000004 is at index 3; a
// lower tag is from before the last nxk_reset and is bad.
tag_t g_tag_base = g_next_tag;

struct fail_text {
  int code;
  const char* text;
};
const fail_text k_texts[] = {
    {NXK_ERR_BAD_TAG, "Invalid object tag"},
    {NXK_ERR_WRONG_TYPE, "Object is of the wrong type"},
    {NXK_ERR_NOT_AVAILABLE, "not available in the NX stand-in"},
    {NXK_ERR_NO_FILE, "File not found"},
    {NXK_ERR_FILE_EXISTS, "File already exists"},
    {NXK_ERR_BAD_PART_FILE, "Part file is not valid"},
    {NXK_ERR_NO_PART, "No work or display part"},
    {NXK_ERR_INVALID_ARG, "Invalid argument"},
    {NXK_ERR_NOT_INITIALISED, "The session is not initialised"},
    {NXK_ERR_NOT_ALIVE, "Object is not alive"},
    {NXK_ERR_EXPRESSION, "Expression error"},
    {NXK_ERR_NAME_IN_USE, "Name already in use"},
    {NXK_ERR_NO_SKETCH, "No active sketch"},
    {NXK_ERR_NO_FONT, "Font is not available"},
    {NXK_ERR_IN_USE, "The object is in use"},
    {NXK_ATTR_RESERVED_TITLE, "Reserved attribute title"},
    {NXK_ATTR_TITLE_EXISTS, "Attribute title already exists"},
    // The kernel check's states, the consistency faults of a body.
    {13801, "Body is inside out"},
    {13804, "Face is self-intersecting"},
    {13805, "Geometry is self-intersecting"},
    {13806, "Geometry is degenerate"},
    {13808, "Geometry is not valid"},
    {13816, "Faces intersect"},
    {13818, "Vertex not on curve"},
    {13821, "Vertices touch"},
    {13822, "Vertex not on surface"},
    {13823, "Edge not on surface"},
    {13825, "No vertex at a surface singularity"},
    {13826, "Loops are inconsistent"},
    {13829, "Face-face check failed"},
};

void write_log_line(const nxk_call_record& r);

// A record reads like "3 UF_terminate() -> 0", with " injected" or " answered" after it. The log
// file and nxk_call_log_text share this form.
std::string line_of(const nxk_call_record& r) {
  std::string s = std::to_string(r.sequence) + " " + r.routine + "(" + r.args + ") -> " +
                  std::to_string(r.status);
  if (r.injected) s += " injected";
  if (r.answered) s += " answered";
  return s;
}

// The file is opened and closed for each line, so every finished call is already in it when the
// process stops or dies. The stop below comes after the write for the same reason: call n is in
// the log when the process halts.
void write_log_line(const nxk_call_record& r) {
  const char* path = std::getenv("NXK_CALL_LOG");
  if (path && *path) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line_of(r).c_str());
      std::fclose(f);
    }
  }
  // NXK_STOP_AFTER_CALL=n stops the process after call n (tests signal a run at a known
  // moment, then let it go on).
  if (const char* stop = std::getenv("NXK_STOP_AFTER_CALL"))
    if (*stop && std::atol(stop) == static_cast<long>(r.sequence)) raise(SIGSTOP);
}

// The flag is set before the text is read, and nxk_reset carries it over, so NXK_FAULTS is armed
// once in a process and not again for a later session.
void read_env_faults() {
  if (g_session.env_faults_read) return;
  g_session.env_faults_read = 1;
  if (const char* spec = std::getenv("NXK_FAULTS")) nxk_fault_spec(spec);
}

// The process number keeps runs that share the folder apart. The text is written at the first
// UF_initialize, so a release set after that does not show in it. A later session in the same
// process writes the file anew.
void write_syslog() {
  const char* tmp = std::getenv("UGII_TMP_DIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  g_session.syslog = dir + "/nxk_syslog_" + std::to_string(getpid()) + ".log";
  std::ofstream f(g_session.syslog, std::ios::trunc);
  f << "NX stand-in session\n"
    << "NX release " << g_session.release << "\n";
  // A number below 0 leaves its line out.
  const char* keys[3] = {"UGII_MAJOR_VERSION", "UGII_MINOR_VERSION", "UGII_SUBMINOR_VERSION"};
  for (int i = 0; i < 3; ++i)
    if (g_session.version[i] >= 0) f << keys[i] << " " << g_session.version[i] << "\n";
}

}  // namespace

// The reference stays good for the life of the process, since nxk_reset assigns into the same
// object; pointers to what the session holds do not outlive a reset.
nxk_session& nxk_state() { return g_session; }

// The new tag resolves to nothing until nxk_bind_tag has given it a part.
tag_t nxk_new_tag() { return g_next_tag++; }

namespace {
uint64_t g_tree_gen = 1;
}
void nxk_tree_changed() { ++g_tree_gen; }
uint64_t nxk_tree_generation() { return g_tree_gen; }

// A null object binds the tag to the part itself. Tags may be taken and never bound, so the table
// can grow by several slots: binding the base plus 5 in an empty table makes six, and the first
// five stay unbound and resolve as bad tags.
void nxk_bind_tag(tag_t tag, nxk_part* part, nxk_object* object) {
  if (tag < g_tag_base || tag >= g_next_tag || !part) return;  // not made in this session
  const size_t at = static_cast<size_t>(tag - g_tag_base);
  if (at >= g_tags.size()) g_tags.resize(at + 1);
  g_tags[at] = nxk_ref{part, object};
}

// The slots are blanked and not removed, because a slot's place is its tag and removal would shift
// all later ones. Without this, tags of a part that is gone would lead to dangling pointers.
void nxk_unbind_part(const nxk_part* part) {
  for (nxk_ref& r : g_tags)
    if (r.part == part) r = nxk_ref();
}

int nxk_resolve(tag_t tag, nxk_ref* ref) {
  // Checked before the subtraction, so that an old tag cannot turn into a meaningless index.
  if (tag < g_tag_base) return NXK_ERR_BAD_TAG;
  const size_t at = static_cast<size_t>(tag - g_tag_base);
  if (at >= g_tags.size() || !g_tags[at].part) return NXK_ERR_BAD_TAG;
  *ref = g_tags[at];
  return 0;
}

// The tag of a part is a bad tag here, as it has no object; nxk_part_of_tag takes only such tags.
// An object that was deleted keeps its slot and gives NXK_ERR_NOT_ALIVE. The outputs are written
// only on success.
int nxk_object_of(tag_t tag, nxk_object** object, nxk_part** part) {
  nxk_ref ref;
  if (nxk_resolve(tag, &ref) || !ref.object) return NXK_ERR_BAD_TAG;
  if (!ref.object->alive) return NXK_ERR_NOT_ALIVE;
  *object = ref.object;
  if (part) *part = ref.part;
  return 0;
}

nxk_part* nxk_part_of_tag(tag_t tag) {
  nxk_ref ref;
  if (nxk_resolve(tag, &ref) || ref.object) return nullptr;
  return ref.part;
}

// The tag is resolved afresh at each call, so a work part that has been unbound gives null and not
// an old pointer.
nxk_part* nxk_work_part() { return nxk_part_of_tag(g_session.work_part); }

// The part owns the object. The pointer returned stays good while the part keeps it, because the
// map holds a unique_ptr and its growth does not move the object. Layer, colour, font and width
// start from the part's current defaults.
nxk_object* nxk_add_object(nxk_part* part, int type, int subtype) {
  auto o = std::make_unique<nxk_object>();
  o->pid = part->next_pid++;
  o->tag = nxk_new_tag();
  o->type = type;
  o->subtype = subtype;
  o->layer = part->work_layer;
  o->color = part->def_color;
  o->font = part->def_font;
  o->width = part->def_width;
  // Taken before the move below, which leaves o empty.
  nxk_object* p = o.get();
  part->objects[p->pid] = std::move(o);
  nxk_bind_tag(p->tag, part, p);
  // Faces and edges, made as bodies are asked, are in no occurrence tree.
  if (type != UF_solid_type || (subtype != UF_solid_face_subtype && subtype != UF_solid_edge_subtype)) nxk_tree_changed();
  part->modified = 1;
  return p;
}

// The palette: a 6 x 6 x 6 cube, red slowest, levels 0, 0.2 ... 1.
void nxk_default_palette(nxk_colour palette[NXK_COLOUR_COUNT + 1]) {
  static const char* level_names[] = {"0", "2", "4", "6", "8", "F"};
  for (int i = 0; i < NXK_COLOUR_COUNT; ++i) {
    // For i = 37, r is 1, g is 0 and b is 1: the colour 0.2, 0, 0.2, named RGB202, goes to
    // palette[38]. Colours count from 1, and palette[0] is left as it was.
    const int r = i / 36, g = (i / 6) % 6, b = i % 6;
    nxk_colour& c = palette[i + 1];
    c.rgb[0] = r / 5.0;
    c.rgb[1] = g / 5.0;
    c.rgb[2] = b / 5.0;
    c.name = std::string("RGB") + level_names[r] + level_names[g] + level_names[b];
    c.changed = 0;
  }
}

std::string nxk_real_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Logs and reports show these texts in place of raw tags, whose values depend on how many were
// made before. An object is "#" and its pid, which does not tell the part; a part is its place in
// the open list, counted from 1.
std::string nxk_tag_text(tag_t t) {
  if (t == 0) return "0";
  nxk_ref ref;
  if (nxk_resolve(t, &ref)) {
    // A partition's tag may not be in the tag table, so it is looked for among the partitions when
    // the tag does not resolve. The number is its place in that map, counted from 1.
    int n = 0;
    for (auto& kv : g_session.partitions) {
      ++n;
      if (kv.first == t) return "partition" + std::to_string(n);
    }
    return "?";
  }
  if (ref.object) return "#" + std::to_string(ref.object->pid);
  for (size_t i = 0; i < g_session.parts.size(); ++i)
    if (g_session.parts[i].get() == ref.part) return "part" + std::to_string(i + 1);
  return "?";
}

// ---- calls ----

nxk_call::nxk_call(const char* routine, tag_t first_tag) {
  nxk_call_record r;
  r.sequence = static_cast<int>(g_session.calls.size()) + 1;
  r.routine = routine;
  // An index and not a pointer, because a call made inside this one adds a record and may move the
  // vector.
  index_ = g_session.calls.size();
  // Must come before the search below, or a fault from NXK_FAULTS could not hit the very first
  // call.
  read_env_faults();
  // Faults are tried in the order they were armed, and the first to fire ends the search. Those
  // behind it do not see this call, so their countdowns stand still.
  for (auto it = g_session.faults.begin(); it != g_session.faults.end(); ++it) {
    if (it->routine != routine) continue;
    // A fault tied to a tag has no countdown. It fires at each call whose first tag is that one
    // and stays armed.
    if (it->tag) {
      if (it->tag == first_tag) {
        fired_ = it->status;
        break;
      }
      continue;
    }
    // With a countdown of 3 the first two calls take it to 1 and the third fires. A fault with
    // every set stays at 1, so it fires at each later call as well.
    if (it->countdown > 1) {
      --it->countdown;
      continue;
    }
    fired_ = it->status;
    // The erase ends the iterator's life, so the status is copied out before it and the loop is
    // left straight after.
    if (!it->every) g_session.faults.erase(it);
    break;
  }
  r.injected = fired_ ? 1 : 0;
  g_session.calls.push_back(std::move(r));
}

nxk_call& nxk_call::arg(const std::string& text) {
  std::string& a = g_session.calls[index_].args;
  if (!a.empty()) a += ",";
  a += text;
  return *this;
}
nxk_call& nxk_call::tag(tag_t t) { return arg(nxk_tag_text(t)); }
nxk_call& nxk_call::num(double v) { return arg(nxk_real_text(v)); }

// Only the first done sets the status and writes the log line. Later ones just hand back their
// argument, which lets a routine finish explicitly and the destructor call this again.
int nxk_call::done(int status) {
  if (!finished_) {
    finished_ = 1;
    g_session.calls[index_].status = status;
    write_log_line(g_session.calls[index_]);
  }
  return status;
}

// Logs a call that was left without done, with the status its record holds.
nxk_call::~nxk_call() { done(g_session.calls[index_].status); }

// The fault comes first, so an injected status is returned even where the session was never
// initialised.
int nxk_begin(nxk_call& call) {
  if (call.fired()) return call.fired();
  if (!g_session.init_count) return NXK_ERR_NOT_INITIALISED;
  return 0;
}

// ---- memory ----

void* nxk_alloc(size_t size) {
  // The block is zeroed. A size of 0 still takes one byte, so that the caller has a block to free,
  // while the ledger counts it as 0 bytes.
  void* p = std::calloc(size ? size : 1, 1);
  g_session.ledger[p] = size;
  return p;
}

// The copy includes the closing null and belongs to the caller, who gives it back through UF_free;
// until then it counts as unfreed memory.
char* nxk_strdup(const std::string& s) {
  char* p = static_cast<char*>(nxk_alloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

void* UF_allocate_memory(unsigned int size, int* status) {
  nxk_call c("UF_allocate_memory");
  c.num(size);
  *status = nxk_begin(c);
  if (*status) return c.done(*status), nullptr;
  return c.done(0), nxk_alloc(size);
}

// Makes no nxk_call, so it is not in the log and no fault can be injected into it. Null is
// accepted and does nothing.
void UF_free(void* block) {
  if (!block) return;
  auto it = g_session.ledger.find(block);
  if (it == g_session.ledger.end()) {
    ++g_session.bad_frees;  // a double free or a foreign pointer: reported, not freed
    return;
  }
  g_session.ledger.erase(it);
  std::free(block);
}

void UF_free_string_array(int n, char** strings) {
  if (!strings) return;
  // The strings go before the array, because their pointers are read from it.
  for (int i = 0; i < n; ++i) UF_free(strings[i]);
  UF_free(strings);
}

// ---- session ----

int UF_initialize() {
  nxk_call c("UF_initialize");
  // nxk_begin cannot be used here: it would refuse, as the session is not yet initialised.
  if (c.fired()) return c.done(c.fired());
  // Only the first initialize starts anything; a nested one just raises the count and needs its
  // own UF_terminate.
  if (g_session.init_count++ == 0) {
    // A kernel session that already runs is used as it is and not marked as started here, so
    // UF_terminate will not stop it.
    if (!psk_session_running()) {
      if (psk_start_session(PSK_ENV_NX) != 0) {
        // Takes the count back, so that the next UF_initialize tries the start again.
        g_session.init_count = 0;
        return c.done(NXK_ERR_NOT_AVAILABLE);
      }
      g_session.started_kernel = 1;
    }
    write_syslog();
  }
  return c.done(0);
}

int UF_is_initialized() { return g_session.init_count > 0 ? 1 : 0; }

int UF_terminate() {
  nxk_call c("UF_terminate");
  if (int s = nxk_begin(c)) return c.done(s);
  // NX holds an interactive session: a module's terminate ends only its own initialize.
  if (g_session.interactive) {
    // The count stops at 1: from 3, two calls bring it to 1, and any further one changes nothing
    // and still returns 0.
    if (g_session.init_count > 1) --g_session.init_count;
    return c.done(0);
  }
  if (g_session.init_count == 1) {
    // Closed while the session still runs, so that the close is not refused.
    UF_PART_close_all();
    g_session.init_count = 0;
    // Comes after the parts are closed, and only for a kernel that UF_initialize started itself.
    if (g_session.started_kernel) psk_stop_session();
    g_session.started_kernel = 0;
    // The syslog stays in the temporary folder after the session, as NX's own does.
  } else {
    --g_session.init_count;
  }
  return c.done(0);
}

int UF_get_release(char** release) {
  *release = nullptr;
  nxk_call c("UF_get_release");
  if (int s = nxk_begin(c)) return c.done(s);
  *release = nxk_strdup(g_session.release);
  return c.done(0);
}

int UF_ask_syslog_filename(char** name) {
  *name = nullptr;
  nxk_call c("UF_ask_syslog_filename");
  if (int s = nxk_begin(c)) return c.done(s);
  *name = nxk_strdup(g_session.syslog);
  return c.done(0);
}

int UF_get_customer_default(const char* name, int units, char** value) {
  *value = nullptr;
  nxk_call c("UF_get_customer_default");
  c.arg(name ? name : "(null)").num(units);
  if (int s = nxk_begin(c)) return c.done(s);
  // The units are only checked to be 0, 1 or 2; they do not choose between values.
  if (!name || units < 0 || units > 2) return c.done(NXK_ERR_INVALID_ARG);
  auto it = g_session.customer_defaults.find(name);
  // A default that is not set has a status of its own, with the value left null.
  if (it == g_session.customer_defaults.end()) return c.done(NXK_DEFAULT_UNSET);
  *value = nxk_strdup(it->second);
  return c.done(0);
}

// A text held by the session goes before the built-in one for the same code. An empty result means
// there is no text, which UF_get_fail_message reports as NXK_ERR_NO_TEXT.
std::string nxk_fail_text(int code) {
  auto it = g_session.fail_texts.find(code);
  if (it != g_session.fail_texts.end()) return it->second;
  for (const fail_text& t : k_texts)
    if (t.code != code) {
      // Other codes are passed over here, so the branches below see only the matching row. A bad
      // part file gets the session's part_fault added after a dash.
      continue;
    } else if (code == NXK_ERR_BAD_PART_FILE && !g_session.part_fault.empty()) {
      return std::string(t.text) + " - " + g_session.part_fault;
    } else {
      return t.text;
    }
  return "";
}

int UF_get_fail_message(int code, char message[NXK_TEXT_BUFSIZE]) {
  message[0] = '\0';
  nxk_call c("UF_get_fail_message");
  c.num(code);
  // Only a fault stops this routine, so the failure of a UF_initialize can be put into words
  // although no session runs.
  if (c.fired()) return c.done(c.fired());
  const std::string text = nxk_fail_text(code);
  if (text.empty()) return c.done(NXK_ERR_NO_TEXT);
  std::snprintf(message, NXK_TEXT_BUFSIZE, "%s", text.c_str());
  return c.done(0);
}

// The value points into the session's one translation text. The next translation overwrites it,
// and it is not a ledger block, so UF_free would count it as a bad free.
int UF_translate_variable(const char* name, char** value) {
  *value = nullptr;
  nxk_call c("UF_translate_variable");
  c.arg(name ? name : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!name) return c.done(NXK_ERR_INVALID_ARG);
  const char* env = std::getenv(name);
  // A variable that is set goes before the defaults below, even if its text is empty.
  if (env) {
    g_session.translation = env;
  } else if (!std::strcmp(name, "UGII_TMP_DIR")) {
    g_session.translation = "/tmp";
  } else if (!std::strcmp(name, "UGII_BASE_DIR")) {
    g_session.translation = "/tmp/nxk_base";
  } else if (!std::strcmp(name, "UGII_VERSION")) {
    // NX always defines its version: "v" and the major release.
    g_session.translation = "v" + std::to_string(g_session.version[0]);
  } else {
    // An unknown variable is not an error: the status is 0 and the value stays null.
    return c.done(0);
  }
  *value = g_session.translation.data();
  return c.done(0);
}

int UF_MISC_set_program_name(const char* name) {
  nxk_call c("UF_MISC_set_program_name");
  c.arg(name ? name : "(null)");
  // The session need not be initialised for this; only a fault or a null name stops it.
  if (c.fired()) return c.done(c.fired());
  if (!name) return c.done(NXK_ERR_INVALID_ARG);
  g_session.program_name = name;
  return c.done(0);
}

char* UF_TAG_ask_handle_of_tag(tag_t tag) {
  nxk_call c("UF_TAG_ask_handle_of_tag", tag);
  c.tag(tag);
  if (int s = nxk_begin(c)) return c.done(s), nullptr;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // Any failed look-up, a dead object included, is reported as a bad tag with a null handle.
  if (nxk_object_of(tag, &o, &p)) return c.done(NXK_ERR_BAD_TAG), nullptr;
  c.done(0);
  // The handle is the part's file, a colon and the pid, in a block the caller must free.
  return nxk_strdup(p->file + ":" + std::to_string(o->pid));
}

int UF_UNDO_delete_all_marks() {
  nxk_call c("UF_UNDO_delete_all_marks");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_undo_clear();
  return c.done(0);
}

// ---- legacy ----

int uc4577(char name[]) {
  // The caller's array must hold NXK_TEXT_BUFSIZE characters. The first name made in process 812
  // is "nxktmp812_0001".
  name[0] = '\0';
  nxk_call c("uc4577");
  if (int s = nxk_begin(c)) return c.done(s);
  // Unique across processes as NX's are: runs side by side share UGII_TMP_DIR.
  std::snprintf(name, NXK_TEXT_BUFSIZE, "nxktmp%ld_%04d", static_cast<long>(getpid()), ++g_session.unique_names);
  return c.done(0);
}

namespace {
// The empty text is a known type that adds nothing; null is a type that is not known, which the
// callers refuse.
const char* extension_of(int type) {
  switch (type) {
    case 0: return ".prt";
    case 4: return ".txt";
    case 100: return "";
    default: return nullptr;
  }
}
}  // namespace

// Folder "/a" with type 0 gives "/a/b.prt" for the name "b" and "/a/b.h" for "b.h"; type 4 turns
// "b.h" into "/a/b.h.txt". The path is only composed, and no file is looked for.
int uc4575(const char* folder, int type, const char* name, char path[]) {
  path[0] = '\0';
  nxk_call c("uc4575");
  c.arg(folder ? folder : "(null)").num(type).arg(name ? name : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  const char* ext = extension_of(type);
  if (!folder || !name || !ext) return c.done(NXK_ERR_INVALID_ARG);
  std::string p = folder;
  // An empty folder adds no slash, which would make the name an absolute path.
  if (!p.empty() && p.back() != '/') p += '/';
  p += name;
  // A name with an extension of its own (NX's header files) keeps it under type 0.
  const std::string n = name;
  const size_t dot = n.rfind('.');
  // A dot counts as an extension only if no slash follows it, so "v1.2/part" still becomes
  // "v1.2/part.prt".
  if (!(type == 0 && dot != std::string::npos && n.find('/', dot) == std::string::npos)) p += ext;
  // Refused rather than cut, so the caller never gets a path to another file.
  if (p.size() >= NXK_PART_NAME_BUFSIZE) return c.done(NXK_ERR_INVALID_ARG);
  std::snprintf(path, NXK_PART_NAME_BUFSIZE, "%s", p.c_str());
  return c.done(0);
}

int uc4561(const char* name, int type) {
  nxk_call c("uc4561");
  c.arg(name ? name : "(null)").num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  const char* ext = extension_of(type);
  if (!name || !ext) return c.done(NXK_ERR_INVALID_ARG);
  std::string p = name;
  // The extension is added only where it is missing: under type 4 both "a" and "a.txt" mean
  // "a.txt". The 4 is the length of both extensions, so a new type with another length would need
  // this line changed.
  if (type != 100 && (p.size() < 4 || p.compare(p.size() - 4, 4, ext) != 0)) p += ext;
  std::error_code ec;
  // This form of remove does not throw. It returns false for a missing file and for a failed
  // removal alike, and both become NXK_ERR_NO_FILE.
  if (!std::filesystem::remove(p, ec)) return c.done(NXK_ERR_NO_FILE);
  return c.done(0);
}

// ---- host interface ----

void nxk_reset() {
  // Must come first: on an interactive session UF_terminate never takes the count below 1, and the
  // loop would not end.
  g_session.interactive = 0;
  while (g_session.init_count > 0) {
    // However deep the initializes are nested, a count of 1 makes the next terminate the last one,
    // which closes the parts.
    g_session.init_count = 1;
    UF_terminate();
  }
  // Frees the blocks callers have not given back, so pointers they still hold are dead after this.
  for (auto& kv : g_session.ledger) std::free(const_cast<void*>(kv.first));
  nxk_free_evaluators();
  g_tags.clear();
  // Moves the base past all tags made so far. Old ones fall below it and stay bad, though the
  // table starts again at index 0.
  g_tag_base = g_next_tag;
  const int env_read = g_session.env_faults_read;
  // Drops everything set on the session, such as armed faults, queued answers, customer defaults
  // and the release.
  g_session = nxk_session();
  g_session.env_faults_read = env_read;
}

void nxk_set_release(const char* text, int major, int minor, int subminor) {
  g_session.release = text ? text : "";
  g_session.version[0] = major;
  g_session.version[1] = minor;
  g_session.version[2] = subminor;
}

// A null value removes the default, and UF_get_customer_default then answers NXK_DEFAULT_UNSET.
void nxk_set_customer_default(const char* name, const char* value) {
  if (!name) return;
  if (value)
    g_session.customer_defaults[name] = value;
  else
    g_session.customer_defaults.erase(name);
}

// k says which matching call fails, counted from now: 1 is the next one. A non-zero every makes
// all calls after it fail too.
int nxk_fault(const char* routine, int k, int status, int every) {
  if (!routine || k < 1) return NXK_ERR_INVALID_ARG;
  g_session.faults.push_back(nxk_fault_rec{routine, k, status, every, 0});
  return 0;
}

int nxk_fault_tag(const char* routine, tag_t tag, int status) {
  if (!routine || !tag) return NXK_ERR_INVALID_ARG;
  g_session.faults.push_back(nxk_fault_rec{routine, 0, status, 1, tag});
  return 0;
}

int nxk_fault_spec(const char* spec) {
  // Parsed into a list of its own, so a text with a mistake in it arms nothing.
  std::vector<fault_spec_item> armed;
  if (!parse_fault_spec(spec, armed)) return NXK_ERR_INVALID_ARG;
  for (const fault_spec_item& f : armed)
    g_session.faults.push_back(nxk_fault_rec{f.name, f.k, f.result, f.every, 0});
  return 0;
}

void nxk_clear_faults() { g_session.faults.clear(); }

namespace {
// A row uses one of its two numbers. Count 2 with step 0 takes exactly two values; count 0 with
// step 2 takes 0, 2, 4 and so on. A row with count 0 needs a step above 0, because it is a
// divisor.
struct answer_row {
  const char* routine;
  size_t count;  // the values, or 0: any multiple of `step`
  size_t step;
};
// The routines whose computed answers may be replaced, and their value counts.
const answer_row k_answers[] = {
    {"UF_EVAL_ask_limits", 2, 0},             // the two limits
    {"UF_EVAL_evaluate_closest_point", 4, 0}, // parameter, then the point
    {"uf5409", 1, 0},                         // the result code
    {"UF_MODL_ask_body_consistency", 0, 1},   // a code per fault
    {"UF_BREP_heal_body", 0, 2},              // code and flags per state
    {"uf6544", 0, 1},                         // a clash code per tool
    {"UF_SKET_ask_sketch_status", 2, 0},      // status, degrees of freedom
    {"UF_UGFONT_add_font", 1, 0},             // 1 take the font, 0 refuse it
    {"uf6546", 2, 0},                         // flag, count
    {"uf5411", 1, 0},                         // the result
    {"uf5363", 2, 0},                         // items, flag
    {"uf5364", 1, 0},                         // the item's value
    {"UF_OBJ_ask_display_properties", 1, 0},  // the layer (as a foreign part may hold it)
    {"UF_DRF_render_text", 0, 1},             // a pen script (drafting/pen_scripts.cpp)
    {"UF_GDT_ask_tolerancing_standard", 1, 0}, // a standard NX has beyond ASME and ISO
    {"UF_ASSEM_ask_comp_position", 16, 0},    // a position as another NX may store it
    {"UF_ASSEM_ask_transform_of_occ", 16, 0}, // a map as another NX may round it
    {"UF_PART_is_loaded", 1, 0},              // a load state (2: partly loaded)
    {"UF_VIEW_ask_visible_objects", 0, 1},    // the objects shown, as tags
    {"UF_OBJ_is_object_a_promotion", 1, 0},   // 1 a promotion, 0 not
    {"UF_MODL_prom_map_object_down", 1, 0},   // the object it maps to, as a tag
    {"UF_MODL_ask_mass_props_3d", 6, 0},      // area, volume, mass, centre (answer units)
    {"UF_MODL_ask_scale", 2, 0},              // the type and the scale point's tag
    {"UF_DRAW_ask_drawing_info", 4, 0},       // size state, size code, height, width
    {"SmashCustomSymbolBuilder::Commit", 0, 1}, // tags given after the lines (0 a null entry)
    {"UF_GDT_ask_tolerance_types", 0, 1},     // a tolerance feature's types (NX codes)
    {"UF_VIEW_ask_perspective", 2, 0},        // type and distance (the three-argument form)
    {"UF_UI_message_dialog", 1, 0},           // the response (the button the user pressed)
};
}  // namespace

int nxk_answer(const char* routine, const std::vector<double>& values) {
  // A routine that has no row in the table is refused like a null one, so a misspelt name shows at
  // once.
  if (!routine) return NXK_ERR_INVALID_ARG;
  for (const answer_row& r : k_answers)
    if (!std::strcmp(r.routine, routine)) {
      if (r.count ? values.size() != r.count : values.size() % r.step != 0)
        return NXK_ERR_INVALID_ARG;
      if (!std::strcmp(routine, "UF_DRF_render_text") && !nxk_pen_script_valid(values))
        return NXK_ERR_INVALID_ARG;
      // Sets of values queue up for each routine, and each successful nxk_take_answer uses up the
      // oldest.
      g_session.answers[routine].push_back(values);
      return 0;
    }
  return NXK_ERR_INVALID_ARG;
}

void nxk_clear_answers() { g_session.answers.clear(); }

// Returns false with the values untouched when nothing is queued, so that the caller keeps its
// computed answer.
bool nxk_take_answer(const char* routine, std::vector<double>* values) {
  auto it = g_session.answers.find(routine);
  if (it == g_session.answers.end() || it->second.empty()) return false;
  *values = it->second.front();
  it->second.erase(it->second.begin());
  // The mark goes to the newest record. A routine must therefore take its answer before it makes
  // another logged call, and before done, which writes the log line.
  if (!g_session.calls.empty()) g_session.calls.back().answered = 1;
  return true;
}

double nxk_part_metres(const nxk_part* part) {
  return part && part->units == UF_PART_english ? 0.0254 : 0.001;
}

const std::vector<nxk_call_record>& nxk_calls() { return g_session.calls; }

std::string nxk_call_log_text() {
  std::string s;
  for (const nxk_call_record& r : g_session.calls) s += line_of(r) + "\n";
  return s;
}

// The sequence restarts at 1, and NXK_STOP_AFTER_CALL counts by it. No nxk_call may be alive at
// this point, since its index would lead to a record that is gone.
void nxk_clear_calls() { g_session.calls.clear(); }

std::string nxk_session_report() {
  std::string s;
  s += "session " + std::to_string(g_session.init_count) +
       (g_session.interactive ? " interactive\n" : "\n");
  for (size_t i = 0; i < g_session.parts.size(); ++i) {
    const nxk_part& p = *g_session.parts[i];
    s += "part" + std::to_string(i + 1) + " " + p.file + " units " + std::to_string(p.units) +
         " modified " + std::to_string(p.modified) + " dtol " + nxk_real_text(p.dtol) +
         " atol " + nxk_real_text(p.atol) + " display_state " +
         std::to_string(p.display_state) + "\n";
  }
  s += "display " + nxk_tag_text(g_session.display_part) + " work " +
       nxk_tag_text(g_session.work_part) + "\n";
  size_t bytes = 0;
  // Only blocks not yet freed are in the ledger, so a run that gave everything back reports 0
  // blocks and 0 bytes.
  for (auto& kv : g_session.ledger) bytes += kv.second;
  s += "memory unfreed " + std::to_string(g_session.ledger.size()) + " blocks " +
       std::to_string(bytes) + " bytes\n";
  s += "memory bad frees " + std::to_string(g_session.bad_frees) + "\n";
  s += "lists " + std::to_string(g_session.lists.size()) + "\n";
  s += "iterators " + std::to_string(g_session.iters.size()) + "\n";
  s += "builders " + std::to_string(g_session.builders) + "\n";
  s += "evaluators " + std::to_string(g_session.evals.size() + g_session.evalsfs.size()) + "\n";
  if (g_session.sketch_active) s += "active sketch " + g_session.sketch_name + "\n";
  if (g_session.text_mode) s += "text mode utf8\n";  // UF_TEXT_set_text_mode not restored
  for (size_t i = 0; i < g_session.parts.size(); ++i) {
    const nxk_part& p = *g_session.parts[i];
    std::string wcs = "absolute";
    auto it = p.objects.find(p.wcs);
    // The word stays "absolute" if the part has no such object. Otherwise the line gives its pid
    // and its own numbers, then the numbers of the object its first reference names.
    if (p.wcs && it != p.objects.end()) {
      wcs = "#" + std::to_string(p.wcs);
      for (double v : it->second->geom.reals) wcs += " " + nxk_real_text(v);
      auto m = p.objects.find(it->second->geom.refs.empty() ? 0 : it->second->geom.refs[0]);
      if (m != p.objects.end())
        for (double v : m->second->geom.reals) wcs += " " + nxk_real_text(v);
    }
    s += "part" + std::to_string(i + 1) + " wcs " + wcs + "\n";
    // Features whose suppression differs from the part as opened (a reader restores it).
    std::string changed;
    // Compared with the state at opening, so a feature that was suppressed and then restored is
    // not listed.
    for (const auto& kv : p.objects)
      if (kv.second->alive && kv.second->type == UF_feature_type &&
          kv.second->suppressed != kv.second->suppressed_at_open)
        changed += " #" + std::to_string(kv.first);
    if (!changed.empty()) s += "part" + std::to_string(i + 1) + " suppression changed" + changed + "\n";
  }
  // The current kernel partition, by the NX tag that made it (0 the session's first).
  tag_t current = 0;
  // A kernel partition of 0 or one that no tag stands for leaves current at 0, which prints as
  // "0"; otherwise the text is like "partition2".
  const int ps = psk_current_partition();
  for (auto& kv : g_session.partitions)
    if (kv.second == ps && ps != 0) current = kv.first;
  s += "partition " + nxk_tag_text(current) + "\n";
  s += nxk_undo_report();
  return s;
}
