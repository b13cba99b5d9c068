// The session: entity registry and reference counts, calls, faults, handed-out texts, the
// file version, the session report and reset.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>

#include "framework/fault_lists.h"
#include "framework/output_temporaries.h"
#include "platform/jt/core/state.h"

namespace {

// An armed fault. A countdown of 1 means the next matching call fails; with every set the entry
// stays armed after firing and hits each later matching call that reaches it.
struct fault_rec {
  std::string method;
  int countdown = 1;
  int result = 0;
  int every = 0;
};

// The variable counts only if its whole text is a number: "21" gives 21, while "21a", an empty
// text or a number too large for int gives 19.
int default_version() {
  if (const char* v = std::getenv("JTK_FILE_VERSION")) {
    int code = 0;
    auto r = std::from_chars(v, v + std::strlen(v), code);
    if (r.ec == std::errc() && *r.ptr == '\0') return code;
  }
  return 19;
}

// The state that jtk_reset puts back to its starting values. The registry and the texts own raw
// memory, yet a copy is memberwise, so a session that still holds entries must not be copied: both
// copies would free them.
struct session {
  std::map<int, JtkEntity*> live;
  int next_ordinal = 1;
  int next_node = 1;
  std::deque<jtk_call_record> calls;
  int next_sequence = 1;
  size_t call_limit = 1000000;
  std::vector<fault_rec> faults;
  int env_faults_read = 0;
  std::map<const void*, std::string> texts;  // handed out, not deleted
  int bad_frees = 0;
  // Evaluated whenever a session is constructed, so a reset reads the environment variable again
  // and drops a version set by jtk_set_file_version.
  int version = default_version();
  int xt_units = -1;  // none set

  session() = default;
  session(const session&) = default;
  session& operator=(const session&) = default;
  // A program ends without a reset: what is left goes with the session.
  ~session() { discard_all(); }
  // Deletes the entities without following held or refs_to, so no count is consulted and the order
  // does not matter.
  void discard_all() {
    std::vector<JtkEntity*> all;
    for (auto& kv : live) all.push_back(kv.second);
    live.clear();
    for (JtkEntity* e : all) jtk_access::discard(e);
    for (auto& kv : texts) std::free(const_cast<void*>(kv.first));
    texts.clear();
  }
};

session g;

// Runs from the constructor of jtk_call, so the variable is read at the first recorded call. The
// flag outlives a reset, which keeps the same faults from being armed twice.
void read_env_faults() {
  if (g.env_faults_read) return;
  g.env_faults_read = 1;
  if (const char* spec = std::getenv("JTK_FAULTS")) jtk_fault_spec(spec);
}

// One log line, for example "7 JtkRefCounted::ref #3() -> 0 injected". Calls without an object
// leave out the "#3" part.
std::string line_of(const jtk_call_record& r) {
  std::string s = std::to_string(r.sequence) + " " + r.method;
  if (!r.self.empty()) s += " " + r.self;
  s += "(" + r.args + ") -> " + r.result;
  if (r.injected) s += " injected";
  return s + "\n";
}

// A name with "::" must match in full. A bare name is compared with all that follows the last
// "::", so "ref" matches JtkRefCounted::ref but not JtkRefCounted::unref.
bool method_matches(const std::string& armed, const std::string& method) {
  if (armed == method) return true;
  if (armed.find("::") != std::string::npos) return false;
  const size_t at = method.rfind("::");
  return at != std::string::npos && method.compare(at + 2, std::string::npos, armed) == 0;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
int utf8_ok(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    unsigned cp = 0, min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // is refused without reading past it.
    if (n - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return 0;
      cp = (cp << 6) | (t & 0x3F);
    }
    // The smallest value allowed for the length catches overlong forms: C0 AF decodes to 0x2F,
    // which is below 0x80 and so is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    i += len;
  }
  return 1;
}

}  // namespace

// ---- text forms ----

std::string jtk_num(double v) {
  // Without a precision, to_chars writes the shortest text that reads back as the same value and
  // ignores the locale, so dumps and logs compare equal as text.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Kept apart from jtk_num because widening would show digits the float never had: 0.1f prints as
// 0.1 here, but as 0.10000000149011612 once converted to double.
std::string jtk_fnum(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string jtk_quote(const std::string& text) {
  std::string s = "\"";
  // The bytes must be taken as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
  // negative and fall into the control character branch. As it is they pass unchanged, while a
  // newline becomes \x0A, so the result stays on one line.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}

std::string jtk_ref(const JtkRefCounted* e) {
  const jtk_data* d = jtk_access::of(e);
  return d ? "#" + std::to_string(d->ordinal) : "null";
}

// The names are not unique: both dimension types give PMIDimension, so a type cannot be told from
// its name alone. A type without a case gets its number instead.
std::string jtk_class_name(int type) {
  switch (type) {
    case JtkASSEMBLY: return "Assembly";
    case JtkPART: return "Part";
    case JtkINSTANCE: return "Instance";
    case JtkBREP: return "Brep";
    case JtkREGION: return "Region";
    case JtkSHELL: return "Shell";
    case JtkFACE: return "Face";
    case JtkLOOP: return "Loop";
    case JtkCOEDGE: return "Coedge";
    case JtkEDGE: return "Edge";
    case JtkWIRE: return "Wire";
    case JtkXYZCURVE: return "XYZCurve";
    case JtkUVCURVE: return "UVCurve";
    case JtkNURBSSURFACE: return "NURBSSurface";
    case JtkPOLYGONSET: return "PolygonSet";
    case JtkTRISTRIPSET: return "TriStripSet";
    case JtkLINESTRIPSET: return "LineStripSet";
    case JtkPOINTSET: return "PointSet";
    case JtkCYLINDERSET: return "CylinderSet";
    case JtkVERTEXPOOL: return "VertexPool";
    case JtkTESSGROUP: return "TessGroup";
    case JtkTESSASSOCIATION: return "TessAssociation";
    case JtkTEXIMAGE: return "TexImage";
    case JtkTEXIMAGEDESCRIPTION: return "TexImageDescription";
    case JtkMATERIAL: return "Material";
    case JtkENTITYLIST: return "EntityList";
    case JtkPMITEXT: return "PMIText";
    case JtkPMITEXTITEM: return "PMITextItem";
    case JtkPMIANNOTATIONOUTLINE: return "PMIAnnotationOutline";
    case JtkPMITOLERANCECOMPARTMENT: return "PMIFeatureControlFrameToleranceCompartment";
    case JtkPMIDATUMGROUP: return "PMIFeatureControlFrameDatumGroup";
    case JtkPMIDATUMREFERENCE: return "PMIFeatureControlFrameDatumReference";
    case JtkREFERENCE: return "Reference";
    case JtkPMIREFERENCE: return "PMIReference";
    case JtkREFERENCELINK: return "ReferenceLink";
    case JtkPMI_GLYPH: return "PMIPolygonGlyph";
    case JtkPMI_DIMENSION: return "PMIDimension";
    case JtkPMI_ORDINATE_DIMENSION: return "PMIDimension";
    case JtkPMI_SURFACE_FINISH: return "PMISurfaceFinish";
    case JtkPMI_FEATURE_CONTROL_FRAME: return "PMIFeatureControlFrame";
    case JtkPMI_DATUM_FEATURE_SYMBOL: return "PMIDatumFeatureSymbol";
    case JtkPMI_DATUM_TARGET: return "PMIDatumTarget";
    case JtkPMI_SPOT_WELD: return "PMISpotWeld";
    case JtkPMI_LINE_WELD: return "PMILineWeld";
    case JtkPMI_NOTE: return "PMINote";
    case JtkPMI_MODEL_VIEW: return "PMIModelView";
    case JtkPMI_DESIGN_GROUP: return "PMIDesignGroup";
    case JtkPMI_VIEW_SET: return "PMIViewSet";
    case JtkPMI_REFERENCE_POINT: return "PMIReferencePoint";
    case JtkPMI_REFERENCE_PLANE: return "PMIReferencePlane";
    case JtkPMI_COORDINATE_FRAME: return "PMIReferenceGeometry";
    case JtkPMI_RESTRICTED_AREA: return "PMIAnnotation";
    case JtkPMI_SECTION: return "PMISection";
  }
  return "Entity" + std::to_string(type);
}

// ---- calls ----

jtk_call::jtk_call(const char* method, const JtkRefCounted* self) : method_(method) {
  read_env_faults();
  jtk_call_record& r = rec_;
  // The number is taken when the call starts, but the record is stored when it finishes. A call
  // made inside another would therefore stand before it in the log with the higher number.
  r.sequence = g.next_sequence++;
  r.method = method;
  if (self) r.self = jtk_ref(self);
  // Matching entries are counted down until one fires, and that one ends the scan, so entries
  // behind it do not count this call. With a countdown of 3, two matching calls pass and the third
  // is hit.
  for (auto it = g.faults.begin(); it != g.faults.end(); ++it) {
    if (!method_matches(it->method, method_)) continue;
    if (it->countdown > 1) {
      --it->countdown;
      continue;
    }
    fired_ = 1;
    armed_result_ = it->result;
    // Erasing invalidates the iterator, so the loop has to be left right after it.
    if (!it->every) g.faults.erase(it);
    break;
  }
  r.injected = fired_;
}

jtk_call::~jtk_call() {
  // A method that returns without giving a result still gets its line in the log, with "?" in
  // place of the result.
  if (!finished_) finish("?");
}

// Builds two argument lists side by side: the brief one goes to the call log, the full one to the
// entity's own record when record is called. They differ for number arrays, which the log shows by
// their length.
void jtk_call::add(const std::string& brief, const std::string& full) {
  std::string& a = rec_.args;
  if (!a.empty()) a += ", ";
  a += brief;
  if (!full_.empty()) full_ += ", ";
  full_ += full;
}

jtk_call& jtk_call::i(int v) {
  add(std::to_string(v), std::to_string(v));
  return *this;
}
jtk_call& jtk_call::l(long v) {
  add(std::to_string(v), std::to_string(v));
  return *this;
}
jtk_call& jtk_call::d(double v) {
  add(jtk_num(v), jtk_num(v));
  return *this;
}
jtk_call& jtk_call::f(float v) {
  add(jtk_fnum(v), jtk_fnum(v));
  return *this;
}
jtk_call& jtk_call::e(const JtkRefCounted* v) {
  add(jtk_ref(v), jtk_ref(v));
  return *this;
}
jtk_call& jtk_call::s(const std::string& text) {
  add(jtk_quote(text), jtk_quote(text));
  return *this;
}

namespace {
// Returns the brief and the full text. The doubles 1 and 2.5 give "[2 values]" and "[1 2.5]"; a
// null array gives "null" for both, and a negative n counts as empty.
template <class T, class F>
std::pair<std::string, std::string> array_text(const T* v, int n, F fmt) {
  if (!v) return {"null", "null"};
  std::string full = "[";
  for (int k = 0; k < n; ++k) {
    if (k) full += ' ';
    full += fmt(v[k]);
  }
  full += "]";
  return {"[" + std::to_string(n < 0 ? 0 : n) + " values]", full};
}
}  // namespace

jtk_call& jtk_call::dv(const double* v, int n) {
  auto t = array_text(v, n, jtk_num);
  add(t.first, t.second);
  return *this;
}
jtk_call& jtk_call::fv(const float* v, int n) {
  auto t = array_text(v, n, jtk_fnum);
  add(t.first, t.second);
  return *this;
}
jtk_call& jtk_call::iv(const int* v, int n) {
  auto t = array_text(v, n, [](int x) { return std::to_string(x); });
  add(t.first, t.second);
  return *this;
}

jtk_call& jtk_call::ev(const JtkRefCounted* const* v, int n) {
  auto t = array_text(v, n, [](const JtkRefCounted* e) { return jtk_ref(e); });
  // Entity arrays pass the full text twice, so the log names the entities too.
  add(t.second, t.second);
  return *this;
}

// Adds the call to the entity's records, which the dump prints as ".method(args)". The methods
// here call it after their fault check and once the change is made, so a refused call leaves no
// trace in the dump.
void jtk_call::record(const JtkRefCounted* on) {
  jtk_data* d = jtk_access::of(on);
  if (!d) return;
  const size_t at = method_.rfind("::");
  d->records.push_back(
      jtk_record{at == std::string::npos ? method_ : method_.substr(at + 2), full_});
}

int jtk_call::done(int result) {
  finish(std::to_string(result));
  return result;
}

double jtk_call::done_value(double result) {
  finish(jtk_num(result));
  return result;
}

int jtk_set_int(const char* method, const JtkRefCounted* self, int& field, int value) {
  jtk_call c(method, self);
  c.i(value);
  // The fault check stands before the assignment, so an injected failure leaves the field as it
  // was.
  if (c.fired()) return c.done(c.armed());
  field = value;
  c.record(self);
  return c.done(1);
}

int jtk_get_int(const char* method, const JtkRefCounted* self, int field) {
  jtk_call c(method, self);
  return c.fired() ? c.done(c.armed()) : c.done(field);
}

void jtk_call::finish(const std::string& result) {
  // The first result stands. The destructor relies on this flag, and so does the move at the end,
  // after which rec_ must not be used again.
  if (finished_) return;
  finished_ = 1;
  rec_.result = result;
  // Opened in append mode and closed again for each call, so lines already written remain if the
  // program dies. This comes before the limit check, so a limit of 0 turns off the log in memory
  // but not the one on disk.
  if (const char* path = std::getenv("JTK_CALL_LOG")) {
    std::ofstream out(path, std::ios::app);
    out << line_of(rec_);
  }
  // With a limit of 0 the loop below would not end at an empty deque but pop from it, since size()
  // >= 0 holds for any size.
  if (g.call_limit == 0) return;
  while (g.calls.size() >= g.call_limit) g.calls.pop_front();
  g.calls.push_back(std::move(rec_));
}

// ---- registry and references ----

std::map<int, JtkEntity*>& jtk_live() { return g.live; }
int jtk_next_ordinal() { return g.next_ordinal++; }
int jtk_next_node_index() { return g.next_node++; }

// Expects that no counted reference to e is left. It takes e out of the registry, gives back the
// references e holds and destroys whatever drops to zero by that. A child with a count of 2 goes
// to 1 and lives on without this holder.
void jtk_access::destroy(JtkEntity* e) {
  jtk_data* d = e->d_;
  g.live.erase(d->ordinal);
  for (JtkEntity* c : d->held) {
    jtk_data* cd = c->d_;
    for (auto it = cd->holders.begin(); it != cd->holders.end(); ++it)
      if (*it == e) {
        cd->holders.erase(it);
        break;
      }
    --cd->refs;
    if (cd->refs <= 0) destroy(c);
  }
  // Entities that were only referred to carry a second count, referrers, which has to fall
  // together with refs or unref would misjudge what the caller owns.
  for (JtkEntity* r : d->refs_to) {
    jtk_data* rd = r->d_;
    --rd->referrers;
    --rd->refs;
    if (rd->refs <= 0) destroy(r);
  }
  discard(e);
}

// Frees the memory and touches no counts. Callers have either settled the references, as destroy
// does, or are dropping all entities at once.
void jtk_access::discard(JtkEntity* e) {
  delete e->d_;
  e->d_ = nullptr;
  delete e;
}

void jtk_release(JtkEntity* e) {
  const jtk_data* d = jtk_access::of(e);
  if (d && d->refs <= 0) jtk_access::destroy(e);
}

// Makes parent a holder of child and adds one reference. It returns 0 and changes nothing for a
// null, for an entity under itself, for a pair already joined, and for a child that has another
// holder unless shared is set.
int jtk_attach(JtkEntity* parent, JtkEntity* child, int shared) {
  if (!parent || !child || parent == child) return 0;
  jtk_data* cd = jtk_access::of(child);
  if (!shared && !cd->holders.empty()) return 0;
  for (JtkEntity* h : cd->holders)
    if (h == parent) return 0;
  cd->holders.push_back(parent);
  ++cd->refs;
  jtk_access::of(parent)->held.push_back(child);
  return 1;
}

// Meant for a pair that jtk_attach joined, because the count drops whether or not the lists named
// each other. The child may be gone on return, so it must not be used unless another reference
// keeps it.
void jtk_detach(JtkEntity* parent, JtkEntity* child) {
  if (!parent || !child) return;
  jtk_data* pd = jtk_access::of(parent);
  jtk_data* cd = jtk_access::of(child);
  for (auto it = pd->held.begin(); it != pd->held.end(); ++it)
    if (*it == child) {
      pd->held.erase(it);
      break;
    }
  for (auto it = cd->holders.begin(); it != cd->holders.end(); ++it)
    if (*it == parent) {
      cd->holders.erase(it);
      break;
    }
  --cd->refs;
  jtk_release(child);
}

// A counted link that does not make from a holder, so to still appears as loose if nothing holds
// it. The same pair may be linked several times, each link with its own count.
void jtk_refer(JtkEntity* from, JtkEntity* to) {
  if (!from || !to) return;
  jtk_data* td = jtk_access::of(to);
  ++td->refs;
  ++td->referrers;
  jtk_access::of(from)->refs_to.push_back(to);
}

// Undoes one jtk_refer. Without a matching link nothing happens, so the counts stay in step with
// refs_to; the release comes last because it may delete the target.
void jtk_unrefer(JtkEntity* from, JtkEntity* to) {
  if (!from || !to) return;
  jtk_data* fd = jtk_access::of(from);
  auto it = std::find(fd->refs_to.begin(), fd->refs_to.end(), to);
  if (it == fd->refs_to.end()) return;
  fd->refs_to.erase(it);
  jtk_data* td = jtk_access::of(to);
  --td->referrers;
  --td->refs;
  jtk_release(to);
}

// ---- reference counts, types ----

int JtkRefCounted::ref() {
  jtk_call c("JtkRefCounted::ref", this);
  if (c.fired()) return c.done(c.armed());
  ++d_->refs;
  return c.done(1);
}

int JtkRefCounted::unref() {
  jtk_call c("JtkRefCounted::unref", this);
  if (c.fired()) return c.done(c.armed());
  // References that parents and referrers hold are theirs to give up.
  const int own = d_->refs - static_cast<int>(d_->holders.size()) - d_->referrers;
  // With refs at 3, one holder and one referrer, one reference is the caller's own. The first
  // unref succeeds; a second finds none left and returns 0 instead of taking one from the parent.
  if (own <= 0) return c.done(0);
  if (d_->maker_ref) d_->maker_ref = 0;
  --d_->refs;
  // The call is finished before the release, which may delete this object. After that only the
  // local result may be used.
  const int result = c.done(1);
  jtk_release(static_cast<JtkEntity*>(this));
  return result;
}

int JtkEntity::typeID() const {
  return jtk_get_int("JtkEntity::typeID", this, d_->type);
}

int JtkEntity::isOfType(int type) const {
  jtk_call c("JtkEntity::isOfType", this);
  c.i(type);
  if (c.fired()) return c.done(c.armed());
  const int own = d_->type;
  // A range test, so it depends on the order of the type constants: a constant placed between
  // these two would count as a shape.
  const int shape = own >= JtkPOLYGONSET && own <= JtkCYLINDERSET;
  const int wide = (type == JtkSHAPE && shape) || (type == JtkPMI_ENTITY && jtk_is_pmi(own)) ||
                   (type == JtkREFERENCE && own == JtkPMIREFERENCE);
  return c.done(type == own || wide ? 1 : 0);
}

// ---- entity lists ----

int JtkEntityList::append(JtkEntity* e) {
  jtk_call c("JtkEntityList::append", this);
  c.e(e);
  if (c.fired()) return c.done(c.armed());
  if (!e || e == this) return c.done(0);
  d_->items.push_back(e);
  // The reference is given back through refs_to when the list is destroyed, so items and refs_to
  // must grow together. An entity appended twice is counted twice.
  jtk_refer(this, e);
  c.record(this);
  return c.done(1);
}

int JtkEntityList::size() const {
  jtk_call c("JtkEntityList::size", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->items.size()));
}

JtkEntity* JtkEntityList::operator[](int index) const {
  jtk_call c("JtkEntityList::operator[]", this);
  c.i(index);
  if (c.fired() || index < 0 || index >= static_cast<int>(d_->items.size()))
    return c.none<JtkEntity>();
  return c.made(d_->items[index]);
}

// The size goes into the text of the creation call and sets no limit: append does not compare
// against it. A negative size is refused.
JtkEntityList* JtkEntityFactory::createEntityList(int size) {
  jtk_call c("JtkEntityFactory::createEntityList");
  c.i(size);
  if (c.fired() || size < 0) return c.none<JtkEntityList>();
  return c.made(
      jtk_access::make<JtkEntityList>(JtkENTITYLIST, "(" + std::to_string(size) + ")"));
}

// ---- texts ----

char* JtkString::getString() const {
  // Hands out a malloc copy that belongs to the caller until it goes back through deleteMemory. A
  // zero byte inside the text is copied too, but a reader of C strings stops there.
  jtk_call c("JtkString::getString");
  c.s(text_);
  if (c.fired()) return c.none<char>();
  char* p = static_cast<char*>(std::malloc(text_.size() + 1));
  if (!p) return c.none<char>();
  std::memcpy(p, text_.data(), text_.size());
  p[text_.size()] = '\0';
  g.texts[p] = text_;
  // The log gets 1 and not the pointer, whose value would differ from run to run.
  c.done(1);
  return p;
}

int JtkString::isUTF8Encoded() const {
  jtk_call c("JtkString::isUTF8Encoded");
  c.s(text_);
  if (c.fired()) return c.done(c.armed());
  return c.done(utf8_ok(text_));
}

int JtkEntityFactory::deleteMemory(void* text) {
  jtk_call c("JtkEntityFactory::deleteMemory");
  // The pointer is only looked up, not read, so one that was not handed out or was already given
  // back does no harm. It is logged as "?" and counted as a bad free; null also returns 0 but is
  // not counted.
  auto it = g.texts.find(text);
  c.s(it == g.texts.end() ? std::string("?") : it->second);
  // An injected failure leaves the text registered, so the session report goes on listing it until
  // a later call frees it.
  if (c.fired()) return c.done(c.armed());
  if (it == g.texts.end()) {
    if (text) ++g.bad_frees;
    return c.done(0);
  }
  g.texts.erase(it);
  std::free(text);
  return c.done(1);
}

// ---- version, XT units ----

int JtkEntityFactory::fileVersion() {
  jtk_call c("JtkEntityFactory::fileVersion");
  if (c.fired()) return c.done(c.armed());
  return c.done(g.version);
}

void jtk_set_file_version(int code) { g.version = code; }

namespace {
// Stands outside the session, so an installed check survives jtk_reset.
int (*g_live_body)(int) = nullptr;
}  // namespace

void jtk_set_xt_body_check(int (*live_body)(int tag)) { g_live_body = live_body; }

int jtk_xt_body_ok(int tag) {
  // Needs units to have been set first and a positive tag. Without an installed check these two
  // suffice; with one, it must return exactly 1.
  return g.xt_units >= 0 && tag > 0 && (!g_live_body || g_live_body(tag) == 1);
}

int JtkXTEntityFactory::setUnits(int units, int& status) {
  jtk_call c("JtkXTEntityFactory::setUnits");
  c.i(units);
  if (c.fired()) {
    // The armed result decides only the return value; status reports failure whatever that result
    // is, and the units stay as they were.
    status = 0;
    return c.done(c.armed());
  }
  g.xt_units = units;
  status = 1;
  return c.done(1);
}

int JtkCADExporter::exportProduct(JtkHierarchy* root, const JtkString& name) {
  jtk_call c("JtkCADExporter::exportProduct");
  c.e(root).s(name.bytes());
  if (c.fired()) return c.done(c.armed());
  // The checks come before any file work, so a null root or an empty name leaves the disk
  // untouched.
  if (!root || name.bytes().empty()) return c.done(0);
  const std::string target = name.bytes() + ".jtdump";
  // A temporary of this process's own: runs that write one name at once never rename each
  // other's file, and one a killed run left is removed here.
  remove_stale_output_temporaries(target);
  const std::string temporary = output_temporary_name(target);
  const std::string text = jtk_dump_product(root);
  // Each path from here on ends the hold: release if the file could not be opened, drop if writing
  // failed, commit otherwise. A new early return needs one of them too.
  hold_output_temporary(temporary);
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    release_output_temporary(temporary);
    return c.done(0);
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may fail to reach the disk only at the close, so its result counts as well. It
  // is evaluated before the test, so the file is closed even after a short write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    drop_output_temporary(temporary);
    return c.done(0);
  }
  return c.done(commit_output_temporary(temporary, target) == 0 ? 1 : 0);
}

int jtk_xt_units() { return g.xt_units; }
int jtk_file_version() { return g.version; }

// ---- host interface ----

void jtk_reset() {
  // Everything goes, whatever references are left: no cascade is needed.
  g.discard_all();
  // These two values are carried over the reset. Armed faults, recorded calls, ordinals, the
  // version and the XT units all start afresh.
  const int env_read = g.env_faults_read;
  const size_t limit = g.call_limit;
  // Assignment overwrites the maps without freeing what they point to, which is why discard_all
  // has to run first.
  g = session();
  g.env_faults_read = env_read;
  g.call_limit = limit;
}

// Arms a failure of the k-th matching call from now. With k = 3, result 0 and every 0, two calls
// pass, the third returns 0 and later ones run normally. Several faults may be armed for one
// method.
int jtk_fault(const char* method, int k, int result, int every) {
  if (!method || !*method || k < 1) return 0;
  g.faults.push_back(fault_rec{method, k, result, every});
  return 1;
}

int jtk_fault_spec(const char* spec) {
  // Parsed into a list of its own first, so a text that does not parse arms nothing, not even its
  // leading items.
  std::vector<fault_spec_item> armed;
  if (!parse_fault_spec(spec, armed)) return 0;
  for (const fault_spec_item& f : armed) g.faults.push_back(fault_rec{f.name, f.k, f.result, f.every});
  return 1;
}

void jtk_clear_faults() { g.faults.clear(); }

// Refers to the live log: it changes with the next finished call, and a caller that needs a fixed
// state must copy it.
const std::deque<jtk_call_record>& jtk_calls() { return g.calls; }

// A lower limit drops the oldest records at once, and 0 empties the log and stops recording in
// memory.
void jtk_set_call_log_limit(size_t limit) {
  g.call_limit = limit;
  while (g.calls.size() > limit) g.calls.pop_front();
}

std::string jtk_call_log_text() {
  std::string s;
  for (const jtk_call_record& r : g.calls) s += line_of(r);
  return s;
}

void jtk_clear_calls() { g.calls.clear(); }

int jtk_live_entities() { return static_cast<int>(g.live.size()); }

std::string jtk_session_report() {
  std::string s;
  s += "texts not deleted " + std::to_string(g.texts.size()) + "\n";
  // In the order they were handed out would need a clock; by content is as stable.
  std::vector<std::string> texts;
  // The map is ordered by address, which varies between runs; sorting the contents makes the
  // report comparable.
  for (auto& kv : g.texts) texts.push_back(kv.second);
  std::sort(texts.begin(), texts.end());
  for (const std::string& t : texts) s += "  text " + jtk_quote(t) + "\n";
  s += "bad frees " + std::to_string(g.bad_frees) + "\n";
  std::vector<const jtk_data*> loose;
  for (auto& kv : g.live) {
    const jtk_data* d = jtk_access::of(kv.second);
    const int node = d->type == JtkASSEMBLY || d->type == JtkPART || d->type == JtkINSTANCE;
    // Referrers are not considered, so an entity that sits just in an entity list is still
    // reported as loose, by the same rule as in jtk_dump.
    if (!node && d->holders.empty()) loose.push_back(d);
  }
  s += "loose entities " + std::to_string(loose.size()) + "\n";
  for (const jtk_data* d : loose)
    s += "  " + jtk_class_name(d->type) + " #" + std::to_string(d->ordinal) + "\n";
  return s;
}
