// Parts: the store of loaded parts, their files, load options and tolerances.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "framework/output_temporaries.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The single lookup behind open, new, save-as, is-loaded and ask-tag, so they agree on which part
// a name means. It also matches more than a part's own file name, as nxk_part_by_name falls back
// to the name an assembly gives a child.
nxk_part* loaded_by_name(const std::string& name) { return nxk_part_by_name(name); }

// Sets the state a part starts with when it is created rather than read from a file. Layers are
// indexed from 1 to NXK_MAX_LAYER inclusive. All are made active first and layer 1 is then raised
// to the work layer, so the loop has to come before that assignment to agree with work_layer = 1.
void init_part(nxk_part* p, int units) {
  p->units = units;
  // New parts: 0.0254 mm or 0.001 inch.
  p->dtol = units == UF_PART_english ? 0.001 : 0.0254;
  p->atol = 0.5;
  p->work_layer = 1;
  for (int i = 1; i <= NXK_MAX_LAYER; ++i) p->layer_status[i] = UF_LAYER_ACTIVE_LAYER;
  p->layer_status[1] = UF_LAYER_WORK_LAYER;
  nxk_default_palette(p->palette);
}

// A part file read in pieces: what no part file holds (a byte outside printable ASCII and the
// line feed, more than the bound) is refused as soon as it is seen, so a device or a file
// that never ends is not read whole.
int read_part_text(const std::string& path, std::string* text, std::string* fault) {
  text->clear();
  std::ifstream f(path, std::ios::binary);
  if (!f) return NXK_ERR_NO_FILE;
  std::vector<char> buf(1 << 16);
  // Counted only for the fault text. It starts at 1 and goes up after each line feed, so a bad
  // byte is reported on the line that holds it, also when that line spans two reads.
  long long line = 1;
  while (f) {
    f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const size_t n = static_cast<size_t>(f.gcount());
    for (size_t i = 0; i < n; ++i) {
      const unsigned char b = static_cast<unsigned char>(buf[i]);
      if (b == '\n') {
        ++line;
      } else if (b < 0x20 || b > 0x7e) {
        char why[96];
        std::snprintf(why, sizeof why, "line %lld: byte 0x%02X is not printable ASCII", line, b);
        *fault = why;
        return NXK_ERR_BAD_PART_FILE;
      }
    }
    // Tested before the append, so the text never grows past the bound. A file of exactly
    // NXK_MAX_PART_FILE_BYTES is still accepted.
    if (static_cast<long long>(text->size() + n) > NXK_MAX_PART_FILE_BYTES) {
      *fault = "line " + std::to_string(line) + ": the file is longer than " +
               std::to_string(NXK_MAX_PART_FILE_BYTES) + " bytes";
      return NXK_ERR_BAD_PART_FILE;
    }
    text->append(buf.data(), n);
  }
  // Reaching the end sets the eof and fail bits, which is the normal way out of the loop. Only the
  // bad bit means that reading itself failed, and that is reported like a file that could not be
  // opened.
  return f.bad() ? NXK_ERR_NO_FILE : 0;
}

bool read_file(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *text = ss.str();
  return true;
}

// The temporaries of a save of `path`: "<path>.nxk_tmp.<pid>.<n>".
std::string temporary_prefix(const std::string& path) { return path + ".nxk_tmp."; }

// Removes the temporaries of `path` that a process no longer running left (killed mid-save);
// a live process's temporary is its own save in progress.
void remove_stale_temporaries(const std::string& path) {
  const std::filesystem::path target(path);
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = target.filename().string() + ".nxk_tmp.";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The digits after the prefix are the process id and strtol stops at the next dot:
    // "a.prt.nxk_tmp.4321.7" gives 4321. A name with no number there gives 0 and is left alone, as
    // is a temporary of this very process.
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves it is
    // gone. A process of another user fails with EPERM instead, so its temporary stays.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code rm;
      std::filesystem::remove(it->path(), rm);
    }
  }
}

// Written beside the file under a name no other save uses, then renamed over it: a failed
// save leaves the old file, and saves of one name at once each replace it whole.
int write_file(const std::string& path, const std::string& text) {
  remove_stale_temporaries(path);
  static unsigned serial = 0;
  std::string tmp;
  int fd = -1;
  // O_EXCL makes the open fail if the name is already there, and each try takes the next serial.
  // Only EEXIST is worth another try; any other error, such as a missing folder, ends the save at
  // once.
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = temporary_prefix(path) + std::to_string(getpid()) + "." + std::to_string(++serial);
    // Removed at an interrupt or a termination.
    fd = open_held_temporary(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return NXK_ERR_NO_FILE;
  }
  if (fd < 0) return NXK_ERR_NO_FILE;
  bool ok = true;
  // A write may take fewer bytes than asked. With 10 bytes to write and 4 taken, the next call
  // starts at offset 4 and asks for 6. An interrupted call is repeated from the same offset, and a
  // write of 0 bytes counts as a failure so the loop cannot spin.
  for (size_t at = 0; ok && at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  // close stands first in the condition so the descriptor is closed even after a failed write. Its
  // own result counts as well, since a write error may surface only at close.
  ok = ::close(fd) == 0 && ok;
  // The rename is tried only when every byte was written and the close succeeded. Otherwise the
  // temporary is removed and the old file stays as it was.
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    release_output_temporary(tmp);
    return NXK_ERR_NO_FILE;
  }
  // Released only after the rename, when the temporary name no longer exists. Released earlier, an
  // interrupt in between could leave the file behind.
  release_output_temporary(tmp);
  return 0;
}

// The length has to stay below NXK_PART_NAME_BUFSIZE, leaving room for the terminating zero, so a
// file name that passes here fits whole into the buffer of UF_PART_ask_part_name.
bool valid_name(const char* name) {
  return name && *name && std::strlen(name) < NXK_PART_NAME_BUFSIZE;
}

void drop_part(nxk_part* p);

// Shared by the plain and the quiet open. A part already loaded is returned by its tag without
// reading the file again. Otherwise the file is read, parsed, bound to new tags, added to the
// store and its children are loaded. The tag and the status are reset first, so a failing call
// leaves no old values in them.
int open_part(const char* routine, const char* name, tag_t* part, nx_load_status* status,
              bool display) {
  *part = 0;
  if (status) *status = nx_load_status();
  nxk_call c(routine);
  c.arg(name ? name : "(null)");
  int s = nxk_begin(c);
  if (!s && !valid_name(name)) s = NXK_ERR_INVALID_ARG;
  if (s) return c.done(s);
  nxk_session& ss = nxk_state();
  if (nxk_part* p = loaded_by_name(name)) {
    *part = p->tag;
  } else {
    std::string text;
    auto loaded = std::make_unique<nxk_part>();
    std::string fault;
    s = read_part_text(name, &text, &fault);
    if (!s && nxk_parse_part(text, loaded.get(), nullptr, &fault) != 0) s = NXK_ERR_BAD_PART_FILE;
    if (s) {
      // Only a bad file has a fault text to keep for the session. A missing file leaves the
      // earlier part_fault in place.
      if (s == NXK_ERR_BAD_PART_FILE) ss.part_fault = fault;
      if (status) *status = nx_load_status{1, 1, s};
      return c.done(s);
    }
    loaded->file = name;
    loaded->tag = nxk_new_tag();
    // The tags and the name index hold plain pointers to the part. They stay good when the
    // unique_ptr moves into the store, because the part itself does not move in memory.
    nxk_bind_tag(loaded->tag, loaded.get(), nullptr);
    nxk_part_named(loaded.get(), loaded->file);
    for (auto& kv : loaded->objects) {
      kv.second->tag = nxk_new_tag();
      nxk_bind_tag(kv.second->tag, loaded.get(), kv.second.get());
      // The object is bound through its body when it has one, else through its topology entity.
      nxk_bind_ps(kv.second->ps_body ? kv.second->ps_body : kv.second->ps_topo, kv.second.get());
    }
    *part = loaded->tag;
    // Kept because loaded is empty after the move below. The pointer also survives growth of the
    // parts vector, which moves only the owning pointers.
    nxk_part* fresh = loaded.get();
    // Marks where this open begins in the store. Parts are added at the back, so on a refused
    // structure everything past this size came from this open and is dropped from the back until
    // the count is the same again.
    const size_t before = ss.parts.size();
    ss.parts.push_back(std::move(loaded));
    nxk_tree_changed();
    // Only the outermost open clears the list. An open made while children load finds a depth of
    // at least 1 and leaves the failures gathered so far alone.
    if (ss.open_depth++ == 0) ss.load_failures.clear();
    nxk_load_children(fresh);
    --ss.open_depth;
    // A structure no occurrence tree can hold (a part that places itself, at any depth) is
    // refused whole: the parts this open loaded go again.
    const std::string structure = ss.open_depth == 0 ? nxk_structure_fault(fresh) : "";
    if (!structure.empty()) {
      while (ss.parts.size() > before) drop_part(ss.parts.back().get());
      ss.load_failures.clear();
      ss.part_fault = structure;
      *part = 0;
      if (status) *status = nx_load_status{1, 1, NXK_ERR_BAD_PART_FILE};
      return c.done(NXK_ERR_BAD_PART_FILE);
    }
  }
  if (status) *status = nx_load_status{0, 1, 0};
  // Failures of children do not fail the open: the parent is loaded, the routine returns 0 and the
  // outermost call lists the files with their codes. The two arrays run in parallel, entry i of
  // one belonging to entry i of the other, and UF_PART_free_load_status gives them back.
  if (status && ss.open_depth == 0 && !ss.load_failures.empty()) {
    const size_t n = ss.load_failures.size();
    status->n_components = static_cast<int>(n);
    status->component_files = static_cast<char**>(nxk_alloc(n * sizeof(char*)));
    status->component_statuses = static_cast<int*>(nxk_alloc(n * sizeof(int)));
    for (size_t i = 0; i < n; ++i) {
      status->component_files[i] = nxk_strdup(ss.load_failures[i].first);
      status->component_statuses[i] = ss.load_failures[i].second;
    }
  }
  if (ss.open_depth == 0) ss.load_failures.clear();
  // A quiet open takes the display and the work part only where none is set, each judged on its
  // own. A plain open replaces both.
  if (display || !ss.display_part) ss.display_part = *part;
  if (display || !ss.work_part) ss.work_part = *part;
  c.tag(*part);
  return c.done(0);
}

// Takes a part out of the session. The display and work tags and the bindings are cleared first
// because they need the part or point to it. Erasing the store entry destroys the part, so p must
// not be used after the loop.
void drop_part(nxk_part* p) {
  nxk_session& ss = nxk_state();
  if (ss.display_part == p->tag) ss.display_part = 0;
  if (ss.work_part == p->tag) ss.work_part = 0;
  nxk_unbind_part(p);
  nxk_drop_bodies(p);
  for (auto it = ss.parts.begin(); it != ss.parts.end(); ++it)
    if (it->get() == p) {
      ss.parts.erase(it);
      nxk_tree_changed();
      // The erase has invalidated the iterator, so the loop has to end here.
      break;
    }
}

}  // namespace

int UF_PART_new(const char* name, int units, tag_t* part) {
  *part = 0;
  nxk_call c("UF_PART_new");
  c.arg(name ? name : "(null)").num(units);
  int s = nxk_begin(c);
  if (!s && (!valid_name(name) || (units != UF_PART_metric && units != UF_PART_english)))
    s = NXK_ERR_INVALID_ARG;
  if (s) return c.done(s);
  std::error_code ec;
  // The disk is asked before the store, so a name that is both on disk and loaded gives
  // NXK_ERR_FILE_EXISTS. The new part itself lives in memory only until it is saved.
  if (std::filesystem::exists(name, ec)) return c.done(NXK_ERR_FILE_EXISTS);
  if (loaded_by_name(name)) return c.done(NXK_ERR_NAME_IN_USE);
  auto p = std::make_unique<nxk_part>();
  init_part(p.get(), units);
  p->file = name;
  p->modified = 1;
  p->tag = nxk_new_tag();
  nxk_part_named(p.get(), p->file);
  nxk_bind_tag(p->tag, p.get(), nullptr);
  *part = p->tag;
  nxk_state().parts.push_back(std::move(p));
  nxk_tree_changed();
  nxk_state().display_part = nxk_state().work_part = *part;
  c.tag(*part);
  return c.done(0);
}

int UF_PART_open(const char* name, tag_t* part, nx_load_status* status) {
  return open_part("UF_PART_open", name, part, status, true);
}

int UF_PART_open_quiet(const char* name, tag_t* part, nx_load_status* status) {
  return open_part("UF_PART_open_quiet", name, part, status, false);
}

int UF_PART_save() {
  nxk_call c("UF_PART_save", nxk_state().work_part);
  c.tag(nxk_state().work_part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  std::string text;
  // The whole text is built before the file is touched, so a part that cannot be written out
  // leaves the file on disk alone. The modified flag is cleared only once the file has been
  // replaced.
  if (nxk_write_part(*p, &text)) return c.done(NXK_ERR_NOT_AVAILABLE);
  if (int s = write_file(p->file, text)) return c.done(s);
  p->modified = 0;
  return c.done(0);
}

int UF_PART_save_as(const char* name) {
  nxk_call c("UF_PART_save_as", nxk_state().work_part);
  c.tag(nxk_state().work_part).arg(name ? name : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!valid_name(name)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  nxk_part* other = loaded_by_name(name);
  // Saving under the name the part already answers to is allowed. Only another loaded part holding
  // the name is refused, as two parts would then share it.
  if (other && other != p) return c.done(NXK_ERR_NAME_IN_USE);
  std::string text;
  if (nxk_write_part(*p, &text)) return c.done(NXK_ERR_NOT_AVAILABLE);
  if (int s = write_file(name, text)) return c.done(s);
  // As NX does, the loaded parents now place the part under its new name, and the WAVE
  // links of loaded parts to its bodies follow it.
  const auto placing = nxk_instances_placing(p);
  std::vector<std::pair<nxk_part*, nxk_object*>> linking;
  for (const auto& q : nxk_state().parts)
    for (auto& [pid, o] : q->objects)
      if (o->link_pid && nxk_loaded_part(o->child_file) == p) linking.emplace_back(q.get(), o.get());
  p->file = name;
  // Cleared before the two loops below, which set it again on every part whose references they
  // rewrite. Those parts now differ from their files and need a save of their own.
  p->modified = 0;
  nxk_part_named(p, p->file);
  for (const auto& [parent, i] : placing) {
    i->child_file = p->file;
    parent->modified = 1;
  }
  for (const auto& [parent, link] : linking) {
    link->child_file = p->file;
    parent->modified = 1;
  }
  nxk_tree_changed();
  return c.done(0);
}

int UF_PART_close(tag_t part, int scope, int mode) {
  nxk_call c("UF_PART_close", part);
  c.tag(part).num(scope).num(mode);
  if (int s = nxk_begin(c)) return c.done(s);
  // Both scope values take the same path from here: the part named by the tag is dropped, modified
  // or not.
  if ((scope != 0 && scope != 1) || mode != 1) return c.done(NXK_ERR_INVALID_ARG);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  drop_part(p);
  return c.done(0);
}

int UF_PART_close_all() {
  nxk_call c("UF_PART_close_all");
  // Parts are dropped from the back, each through drop_part, so the display and work tags and the
  // bindings go with them and none is left at the end.
  if (int s = nxk_begin(c)) return c.done(s);
  while (!nxk_state().parts.empty()) drop_part(nxk_state().parts.back().get());
  return c.done(0);
}

int UF_PART_cleanup(int flags) {
  nxk_call c("UF_PART_cleanup");
  c.num(flags);
  if (int s = nxk_begin(c)) return c.done(s);
  if (flags < 1 || flags > 7) return c.done(NXK_ERR_INVALID_ARG);
  return c.done(0);
}

int UF_PART_is_loaded(const char* name) {
  nxk_call c("UF_PART_is_loaded");
  c.arg(name ? name : "(null)");
  if (nxk_begin(c) || !name) return c.done(0);
  std::vector<double> v;
  // An answer supplied for this routine takes precedence over the store and is returned as a whole
  // number. Without one, the name lookup decides.
  if (nxk_take_answer("UF_PART_is_loaded", &v)) return c.done(static_cast<int>(v[0]));
  return c.done(loaded_by_name(name) ? 1 : 0);
}

int UF_PART_is_modified(tag_t part) {
  nxk_call c("UF_PART_is_modified", part);
  c.tag(part);
  if (nxk_begin(c)) return c.done(0);
  nxk_part* p = nxk_part_of_tag(part);
  // A tag that names no part answers 0, the same as a part without changes, since the return value
  // carries the answer and not an error code.
  return c.done(p && p->modified ? 1 : 0);
}

int UF_PART_ask_units(tag_t part, int* units) {
  *units = 0;
  nxk_call c("UF_PART_ask_units", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  *units = p->units;
  return c.done(0);
}

tag_t UF_PART_ask_display_part() {
  nxk_call c("UF_PART_ask_display_part");
  if (nxk_begin(c)) return c.done(0), 0;
  c.done(0);
  return nxk_state().display_part;
}

int UF_PART_set_display_part(tag_t part) {
  nxk_call c("UF_PART_set_display_part", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  if (!nxk_part_of_tag(part)) return c.done(NXK_ERR_BAD_TAG);
  // The work part follows the display part, so later calls that act on the work part, such as save
  // and the tolerances, apply to this one.
  nxk_state().display_part = nxk_state().work_part = part;
  return c.done(0);
}

int UF_PART_ask_part_name(tag_t part, char name[NXK_PART_NAME_BUFSIZE]) {
  name[0] = '\0';
  nxk_call c("UF_PART_ask_part_name", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  // A part NX Manager knows goes by that name.
  const std::string& given = p->managed_name.empty() ? p->file : p->managed_name;
  // A managed name has no length check here, and snprintf cuts one that is too long and still ends
  // it with a zero.
  std::snprintf(name, NXK_PART_NAME_BUFSIZE, "%s", given.c_str());
  return c.done(0);
}

tag_t UF_PART_ask_part_tag(const char* name) {
  nxk_call c("UF_PART_ask_part_tag");
  c.arg(name ? name : "(null)");
  if (nxk_begin(c) || !name) return c.done(0), 0;
  nxk_part* p = loaded_by_name(name);
  c.done(0);
  return p ? p->tag : 0;
}

// The index answers first. In debug builds the store is also scanned in load order, and the two
// must agree on the first part with that file or managed name. Code that changes either name
// therefore has to update the index through nxk_part_named, as new, open and save-as do for the
// file name.
nxk_part* nxk_part_by_name(const std::string& name) {
  if (name.empty()) return nullptr;
  nxk_part* found = nxk_part_named_first(name);
#ifndef NDEBUG
  nxk_part* scan = nullptr;
  for (auto& p : nxk_state().parts)
    if (!scan && (p->file == name || p->managed_name == name)) scan = p.get();
  if (scan != found) {
    std::fprintf(stderr, "nxk: part name index out of step\n");
    std::abort();
  }
#endif
  if (found) return found;
  // A child found in its assembly's folder answers to the name the assembly gives it.
  return nxk_loaded_part(name);
}

// ---- assemblies ----

namespace {

// Used both for options read from a file and for those set by a caller, so either way every member
// stays within 0 to 2.
bool options_valid(const nx_assem_options& o) {
  const int members[] = {o.load_components, o.load_fully, o.apply_to_all_levels,
                         o.failure_action, o.allow_substitution, o.load_latest,
                         o.load_wave_data, o.load_wave_parents, o.emphasize};
  if (o.load_options < 0 || o.load_options > 2) return false;
  for (int m : members)
    if (m < 0 || m > 2) return false;
  return true;
}

// Maps a key of the load options file to the member it sets, through a table of member pointers.
// The match is exact, and an unknown key gives null, which the caller treats as an invalid file.
int* member_of(nx_assem_options* o, const std::string& key) {
  struct entry {
    const char* name;
    int nx_assem_options::*member;
  };
  static const entry k_members[] = {
      {"load_options", &nx_assem_options::load_options},
      {"load_components", &nx_assem_options::load_components},
      {"load_fully", &nx_assem_options::load_fully},
      {"apply_to_all_levels", &nx_assem_options::apply_to_all_levels},
      {"failure_action", &nx_assem_options::failure_action},
      {"allow_substitution", &nx_assem_options::allow_substitution},
      {"load_latest", &nx_assem_options::load_latest},
      {"load_wave_data", &nx_assem_options::load_wave_data},
      {"load_wave_parents", &nx_assem_options::load_wave_parents},
      {"emphasize", &nx_assem_options::emphasize},
  };
  for (const entry& e : k_members)
    if (key == e.name) return &(o->*e.member);
  return nullptr;
}

}  // namespace

int UF_ASSEM_restore_load_options(const char* file) {
  nxk_call c("UF_ASSEM_restore_load_options");
  c.arg(file ? file : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  std::string text;
  if (!file || !read_file(file, &text)) return c.done(NXK_LOAD_OPTIONS_MISSING);
  // The file is applied to a copy, and the session is changed only after every line and the final
  // range check have passed. A bad line near the end thus leaves the old options whole. Members
  // the file does not name keep their present values.
  nx_assem_options o = nxk_state().assem;
  std::vector<std::string> dirs;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Accepts files with CRLF line ends, as getline strips only the line feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t sp = line.find(' ');
    if (sp == std::string::npos) return c.done(NXK_LOAD_OPTIONS_INVALID);
    // Split at the first space only: "load_fully 1" gives the key "load_fully" and the value "1",
    // while a directory name may hold spaces of its own.
    const std::string key = line.substr(0, sp), value = line.substr(sp + 1);
    if (key == "search_directory") {
      if (value.empty()) return c.done(NXK_LOAD_OPTIONS_INVALID);
      dirs.push_back(value);
      continue;
    }
    int* m = member_of(&o, key);
    int v = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // The number has to fill the whole value, so "1x", "1 " and an empty value are invalid. A key
    // given twice takes the last value.
    if (!m || r.ec != std::errc() || r.ptr != value.data() + value.size())
      return c.done(NXK_LOAD_OPTIONS_INVALID);
    *m = v;
  }
  if (!options_valid(o)) return c.done(NXK_LOAD_OPTIONS_INVALID);
  nxk_state().assem = o;
  // The list is replaced, not extended: a file without any search_directory line leaves the
  // session with no search directories.
  nxk_state().search_dirs = dirs;
  return c.done(0);
}

int UF_ASSEM_ask_assem_options(nx_assem_options* options) {
  *options = nx_assem_options();
  nxk_call c("UF_ASSEM_ask_assem_options");
  if (int s = nxk_begin(c)) return c.done(s);
  *options = nxk_state().assem;
  return c.done(0);
}

int UF_ASSEM_set_assem_options(const nx_assem_options* options) {
  nxk_call c("UF_ASSEM_set_assem_options");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!options || !options_valid(*options)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_state().assem = *options;
  return c.done(0);
}

int UF_ASSEM_ask_search_directories(int* count, char*** directories) {
  *count = 0;
  *directories = nullptr;
  nxk_call c("UF_ASSEM_ask_search_directories");
  if (int s = nxk_begin(c)) return c.done(s);
  const auto& dirs = nxk_state().search_dirs;
  // One slot more than needed keeps the request above zero bytes when there are no directories.
  // The count tells the caller how many entries are filled; the extra one is not set.
  char** out = static_cast<char**>(nxk_alloc(sizeof(char*) * (dirs.size() + 1)));
  for (size_t i = 0; i < dirs.size(); ++i) out[i] = nxk_strdup(dirs[i]);
  *count = static_cast<int>(dirs.size());
  *directories = out;
  return c.done(0);
}

int UF_ASSEM_remove_instance(tag_t instance) {
  nxk_call c("UF_ASSEM_remove_instance", instance);
  c.tag(instance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(instance, &o, &p)) return c.done(s);
  if (o->type != UF_instance_type) return c.done(NXK_ERR_WRONG_TYPE);
  // The instance is not erased from its part, only flagged as no longer alive and stripped of its
  // attributes. The tree is told of the change because the occurrences below this instance depend
  // on it.
  o->alive = 0;
  nxk_tree_changed();
  o->attrs.clear();
  p->modified = 1;
  return c.done(0);
}

// ---- tolerances ----

namespace {
// Serves both tolerances: the member pointer picks dtol or atol of the work part. The result is
// 0.0 whenever the call fails.
int ask_tol(const char* routine, double nxk_part::*member, double* tol) {
  *tol = 0.0;
  nxk_call c(routine);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  *tol = p->*member;
  return c.done(0);
}
int set_tol(const char* routine, double nxk_part::*member, double tol) {
  nxk_call c(routine);
  c.num(tol);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // Written as a negated comparison so that NaN is refused too, as it compares false with
  // everything. Zero and negative values fail the same test.
  if (!(tol > 0.0) || tol > 1e6) return c.done(NXK_ERR_INVALID_ARG);
  // Compared before the store, so setting the value the part already has does not mark it as
  // modified.
  if (p->*member != tol) p->modified = 1;
  p->*member = tol;
  return c.done(0);
}
}  // namespace

int UF_MODL_ask_distance_tolerance(double* tolerance) {
  return ask_tol("UF_MODL_ask_distance_tolerance", &nxk_part::dtol, tolerance);
}
int UF_MODL_set_distance_tolerance(double tolerance) {
  return set_tol("UF_MODL_set_distance_tolerance", &nxk_part::dtol, tolerance);
}
int UF_MODL_ask_angle_tolerance(double* tolerance) {
  return ask_tol("UF_MODL_ask_angle_tolerance", &nxk_part::atol, tolerance);
}
int UF_MODL_set_angle_tolerance(double tolerance) {
  return set_tol("UF_MODL_set_angle_tolerance", &nxk_part::atol, tolerance);
}

// Reads a part file into records without loading a part: the parser gets no part to fill, and the
// session's store is not touched. The fault pointer may be null when the text is not wanted.
int nxk_read_part_file(const char* path, std::vector<nxk_prt_record>* records,
                       std::string* fault) {
  records->clear();
  std::string text, why;
  const int s = path ? read_part_text(path, &text, &why) : NXK_ERR_NO_FILE;
  if (s) {
    if (fault) *fault = s == NXK_ERR_NO_FILE ? "no file" : why;
    return s;
  }
  return nxk_parse_part(text, nullptr, records, fault);
}

int UF_PART_free_load_status(nx_load_status* status) {
  nxk_call c("UF_PART_free_load_status");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!status) return c.done(NXK_ERR_INVALID_ARG);
  // Frees what open_part allocated for the failed children, not the status struct itself. A status
  // without failures has null arrays, hence the count of 0. The fields are cleared afterwards, so
  // a second call finds nothing left to free.
  UF_free_string_array(status->component_files ? status->n_components : 0, status->component_files);
  UF_free(status->component_statuses);
  status->n_components = 0;
  status->component_files = nullptr;
  status->component_statuses = nullptr;
  return c.done(0);
}
