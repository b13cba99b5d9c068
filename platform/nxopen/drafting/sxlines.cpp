// Section lines and their segments: records of their own (prt_format.md, R6X) made by
// fixtures, read back by the DRAW routines.
//
// A section line's record: its kind (1-4, the line's type), the parent view; ints status,
// arrow style, view count and,
// revolved, the first leg's segment count; refs the section views, then the segments; reals
// the step (revolved: rotation point) and arrow directions, then arrowhead length, arrowhead
// angle, arrow length and border distance. A segment's: ints its kind; refs its curve (0
// none); reals its start and end points.

#include "platform/nxopen/drafting/sxlines.h"

#include "platform/nxopen/prt/prt_words.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_drawings.h"

namespace {

// Looks only at the type, not at whether the object is alive, so a deleted object still in the
// part passes. A pid the part lacks gives false, never an error.
bool is_type(const nxk_part& p, int pid, int type) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->type == type;
}

// The record of object o, or null.
const nxk_sx_rec* rec_of(const nxk_part& p, const nxk_object& o) {
  auto it = p.r6.sx.find(o.pid);
  return it == p.r6.sx.end() ? nullptr : &it->second;
}

// A section line argument: 0 with its object, part and record, or a status.
int sxline_of(nxk_call& c, tag_t tag, nxk_object** o, nxk_part** p, const nxk_sx_rec** d) {
  // The caller owns the nxk_call and ends it, so statuses go back raw from here and each routine
  // passes them to c.done. The outputs are fit to use only after a 0 return, and *d points into
  // the part's own record table, not at a copy.
  c.tag(tag);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_object_of(tag, o, p)) return s;
  *d = rec_of(**p, **o);
  // The kind test keeps out segment records, whose kind lies above NXK_SX_HALF. A section line
  // object with no record gives the same wrong-type status.
  return (*o)->type == UF_section_line_type && *d && (*d)->kind <= NXK_SX_HALF ? 0 : NXK_ERR_WRONG_TYPE;
}

// A reference to a missing or deleted object becomes tag 0, which callers take as "none". Unlike
// is_type, this does test alive.
tag_t tag_of(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : 0;
}

// Tags of the alive objects of pids [from, to), allocated (null when none).
tag_t* tags(const nxk_part& p, const std::vector<int>& pids, size_t from, size_t to, int* n) {
  // Dead entries are dropped rather than returned as 0, so *n can be less than to - from. With
  // pids {7, 8, 9}, 8 deleted and the range [0, 3), the result is the tags of 7 and 9 and *n is 2.
  // The live tags keep their order.
  std::vector<tag_t> out;
  for (size_t i = from; i < to && i < pids.size(); ++i)
    if (const tag_t t = tag_of(p, pids[i])) out.push_back(t);
  *n = static_cast<int>(out.size());
  // An empty list allocates nothing: the caller gets null with a count of 0.
  if (out.empty()) return nullptr;
  tag_t* a = static_cast<tag_t*>(nxk_alloc(out.size() * sizeof(tag_t)));
  std::copy(out.begin(), out.end(), a);
  return a;
}

// The common reads of a non-revolved section line of type `want`.
int ask_flat(const char* routine, int want, tag_t sxline, double step_dir[3], double arrow_dir[3],
             tag_t* parent, int* n_views, tag_t** views, int* n_segments, tag_t** segments,
             int* status) {
  // Every output is cleared before the first check, so a call that fails leaves zeros and nulls
  // rather than whatever the caller's variables held.
  std::fill(step_dir, step_dir + 3, 0.0);
  std::fill(arrow_dir, arrow_dir + 3, 0.0);
  *parent = 0;
  *n_views = *n_segments = *status = 0;
  *views = *segments = nullptr;
  nxk_call c(routine, sxline);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  const nxk_sx_rec* r = nullptr;
  if (int s = sxline_of(c, sxline, &o, &p, &r)) return c.done(s);
  const nxk_sx_rec& d = *r;
  // The kind is compared with a UF_DRAW type code. nxk_make_sxline stores that code unchanged as
  // the kind, so the NXK_SX and UF_DRAW numbering must stay equal for the four line types.
  if (d.kind != want) return c.done(NXK_ERR_WRONG_TYPE);
  std::copy(d.reals.begin(), d.reals.begin() + 3, step_dir);
  std::copy(d.reals.begin() + 3, d.reals.begin() + 6, arrow_dir);
  *parent = tag_of(*p, d.view);
  // The view count splits refs into two runs. With ints[2] = 2 and five refs, entries 0-1 are the
  // views and 2-4 the segments. It is the stored count, not the count of live views, so a deleted
  // view does not shift the split.
  const size_t nv = static_cast<size_t>(d.ints[2]);
  *views = tags(*p, d.refs, 0, nv, n_views);
  *segments = tags(*p, d.refs, nv, d.refs.size(), n_segments);
  *status = d.ints[0];
  return c.done(0);
}

}  // namespace

// Checks one record against the part and puts the first problem found in *why, which is left alone
// on success. The object pid must exist, since it is looked up with at(). The readers index ints,
// refs and reals without testing their sizes, so the counts required here are what makes that
// indexing hold.
bool nxk_sx_valid(const nxk_part& p, int pid, const nxk_sx_rec& d, std::string* why) {
  auto bad = [&](const char* w) {
    *why = std::string(w) + " (object " + std::to_string(pid) + ")";
    return false;
  };
  const int type = p.objects.at(pid)->type;
  if (d.kind == NXK_SX_SEGMENT) {
    if (type != UF_section_segment_type) return bad("a segment record on an object that is no segment");
    if (d.ints.size() != 1 || d.refs.size() != 1 || d.reals.size() != 6 || d.view != 0)
      return bad("a section segment holds its kind, its curve and two points");
    if (d.ints[0] < UF_DRAW_SXSEG_ARROW || d.ints[0] > UF_DRAW_SXSEG_CUT) return bad("a section segment's kind is not 1-3");
    // A curve of 0 is a segment without a curve. Any other reference must be a line or a circle
    // object.
    if (d.refs[0] && !is_type(p, d.refs[0], UF_line_type) && !is_type(p, d.refs[0], UF_circle_type))
      return bad("a section segment's curve is no line or arc");
    return true;
  }
  if (type != UF_section_line_type) return bad("a section line record on an object that is no section line");
  const bool revolved = d.kind == NXK_SX_REVOLVED;
  // Only a revolved line carries the fourth int, its first leg's segment count. The sizes are
  // tested before any element is read below.
  if (d.ints.size() != (revolved ? 4u : 3u) || d.reals.size() != 10)
    return bad("a section line with the wrong count of settings");
  const int status = d.ints[0], style = d.ints[1], nv = d.ints[2];
  if (status < 0 || status > 10 || style < 1 || style > 3) return bad("a section line's status or arrow style is out of range");
  // At least one reference must remain after the views: 2 views need 3 or more refs. The sign is
  // tested first because a negative count cast to size_t would become huge.
  if (nv < 0 || static_cast<size_t>(nv) >= d.refs.size()) return bad("a section line's view count does not leave a segment");
  const size_t nseg = d.refs.size() - static_cast<size_t>(nv);
  // A first leg of 0 segments, or one that takes them all, is allowed; the other leg then holds
  // the rest or nothing.
  if (revolved && (d.ints[3] < 0 || static_cast<size_t>(d.ints[3]) > nseg))
    return bad("a revolved section line's leg count is out of range");
  // A parent view, view or segment deleted before the save is written as 0.
  if (d.view != 0 && !is_type(p, d.view, UF_view_type)) return bad("a section line's parent is no view");
  for (size_t i = 0; i < d.refs.size(); ++i) {
    const bool view = i < static_cast<size_t>(nv);
    if (d.refs[i] == 0) continue;
    auto it = p.r6.sx.find(d.refs[i]);
    // A segment slot is checked through its record, not its object type. The segment's own record
    // gets its type check when nxk_finish_sx reaches it.
    const bool ok = view ? is_type(p, d.refs[i], UF_view_type) : it != p.r6.sx.end() && it->second.kind == NXK_SX_SEGMENT;
    if (!ok) return bad(view ? "a section line's view is no view" : "a section line's segment is no segment");
  }
  // Written as negated comparisons so that a NaN, for which every comparison is false, is rejected
  // too. The angle is open at both ends: 30 passes, 0 and 180 do not.
  if (!(d.reals[6] >= 0) || !(d.reals[7] > 0 && d.reals[7] < 180) || !(d.reals[8] >= 0) || !(d.reals[9] >= 0))
    return bad("a section line's arrow sizes are out of range");
  return true;
}

// Gives the object's record as one text line, or an empty string when it has none. The field order
// is kind, view, then ints, refs and reals, each list led by its count; nxk_read_sx takes them in
// the same order, so the two must change together.
std::string nxk_write_sx(const nxk_part& p, const nxk_object& o) {
  const nxk_sx_rec* d = rec_of(p, o);
  if (!d) return "";
  // A dead reference is written as 0 in its own slot instead of being left out. Dropping it would
  // shift the later refs while the stored view and leg counts stayed the same. With refs {4, 5,
  // 6}, one view and 5 deleted, the line holds 4 0 6.
  auto live = [&](int pid) { return tag_of(p, pid) ? pid : 0; };
  std::string out = "R6X " + std::to_string(o.pid) + " " + std::to_string(d->kind) + " " +
                    std::to_string(live(d->view)) + " " + std::to_string(d->ints.size());
  for (int v : d->ints) out += " " + std::to_string(v);
  out += " " + std::to_string(d->refs.size());
  for (int v : d->refs) out += " " + std::to_string(live(v));
  out += " " + std::to_string(d->reals.size());
  for (double v : d->reals) out += " " + nxk_real_text(v);
  return out + "\n";
}

// Parses one record but checks only its shape: word kinds, number ranges and list limits. Whether
// the references exist and fit is left to nxk_finish_sx, which looks them up among the part's
// objects.
bool nxk_read_sx(nxk_prt_words* w, int pid, nxk_part* p, const nxk_object& current, std::string* why) {
  auto fail = [&](const std::string& e) {
    *why = e;
    return false;
  };
  if (p->r6.sx.count(pid)) return fail("a second section record");
  if (current.type != UF_section_line_type && current.type != UF_section_segment_type)
    return fail("a section record on an object that is no section line or segment");
  nxk_sx_rec d;
  int n = 0;
  if (!w->integer(&d.kind, NXK_SX_SIMPLE, NXK_SX_SEGMENT, "the section kind") ||
      !w->integer(&d.view, 0, 1 << 30, "the parent view"))
    return fail(w->error);
  // The limits are the largest any kind uses: 4 ints for a revolved line here, 10 reals for a line
  // below. Whether a count fits the kind is settled in nxk_sx_valid.
  if (!w->integer(&n, 0, 4, "the int count")) return fail(w->error);
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (!w->integer(&v, -(1 << 30), 1 << 30, "an int")) return fail(w->error);
    d.ints.push_back(v);
  }
  if (!w->integer(&n, 0, 100000, "the reference count")) return fail(w->error);
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (!w->integer(&v, 0, 1 << 30, "a reference")) return fail(w->error);
    d.refs.push_back(v);
  }
  if (!w->integer(&n, 0, 10, "the real count")) return fail(w->error);
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (!w->real(&v, "a real")) return fail(w->error);
    d.reals.push_back(v);
  }
  // Stored only once every field has parsed, so a failed read leaves no partial record in the
  // part.
  p->r6.sx[pid] = std::move(d);
  return true;
}

// Returns the first problem as text, or an empty string when every record holds. It needs the
// part's objects to be loaded already, since each reference is looked up among them.
std::string nxk_finish_sx(const nxk_part& p) {
  for (const auto& kv : p.r6.sx) {
    const nxk_sx_rec& d = kv.second;
    // Missing objects are caught before nxk_sx_valid, which would report them only as being of the
    // wrong type.
    if (d.view && !p.objects.count(d.view)) return "section line " + std::to_string(kv.first) + " names a view the file lacks";
    for (int r : d.refs)
      if (r && !p.objects.count(r))
        return "section record " + std::to_string(kv.first) + " names object " + std::to_string(r) + " the file lacks";
    std::string why;
    if (!nxk_sx_valid(p, kv.first, d, &why)) return why;
  }
  return "";
}

// Works in two passes: all arguments are checked first, and only then are objects added. An early
// return therefore adds no segment or record to the part. *sxline stays 0 until the line is
// complete.
int nxk_make_sxline(const nxk_sxline_fixture& f, tag_t* sxline) {
  *sxline = 0;
  nxk_object* parent = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(f.parent, &parent, &p)) return s;
  if (parent->type != UF_view_type) return NXK_ERR_WRONG_TYPE;
  // These ranges match those in nxk_sx_valid, so a line made here also passes the check when it is
  // read back. leg1 is tested for every type, though only a revolved line stores it.
  if (f.type < UF_DRAW_SIMPLE_SXLINE || f.type > UF_DRAW_HALF_SXLINE || f.segments.empty() ||
      f.arrow_style < 1 || f.arrow_style > 3 || f.status < 0 || f.status > 10 || f.leg1 < 0 ||
      static_cast<size_t>(f.leg1) > f.segments.size() || !(f.arrowhead_angle > 0 && f.arrowhead_angle < 180) ||
      !(f.arrowhead_length >= 0) || !(f.arrow_length >= 0) || !(f.border_to_arrow >= 0))
    return NXK_ERR_INVALID_ARG;
  std::vector<int> views;
  for (tag_t v : f.views) {
    nxk_object* o = nullptr;
    nxk_part* vp = nullptr;
    if (int s = nxk_object_of(v, &o, &vp)) return s;
    if (o->type != UF_view_type) return NXK_ERR_WRONG_TYPE;
    // References are stored as pids, which mean something only inside one part, so a view from
    // another part is refused. The curves below follow the same rule.
    if (vp != p) return NXK_ERR_INVALID_ARG;
    views.push_back(o->pid);
  }
  // Runs parallel to f.segments, one pid for each segment and 0 where there is no curve, so the
  // second pass can index it with i.
  std::vector<int> curves;
  for (const nxk_sxseg_fixture& g : f.segments) {
    int pid = 0;
    if (g.curve) {
      nxk_object* o = nullptr;
      nxk_part* cp = nullptr;
      if (int s = nxk_object_of(g.curve, &o, &cp)) return s;
      if (o->type != UF_line_type && o->type != UF_circle_type) return NXK_ERR_WRONG_TYPE;
      if (cp != p) return NXK_ERR_INVALID_ARG;
      pid = o->pid;
    }
    if (g.type < UF_DRAW_SXSEG_ARROW || g.type > UF_DRAW_SXSEG_CUT) return NXK_ERR_INVALID_ARG;
    curves.push_back(pid);
  }
  // The views go first and the segment pids are appended as they are made. This is the layout that
  // ints[2] divides, so the order must not change.
  std::vector<int> refs = views;
  for (size_t i = 0; i < f.segments.size(); ++i) {
    const nxk_sxseg_fixture& g = f.segments[i];
    nxk_object* s = nxk_add_object(p, UF_section_segment_type, 0);
    nxk_sx_rec& r = p->r6.sx[s->pid];
    r.kind = NXK_SX_SEGMENT;
    r.ints = {g.type};
    r.refs = {curves[i]};
    r.reals = {g.start[0], g.start[1], g.start[2], g.end[0], g.end[1], g.end[2]};
    refs.push_back(s->pid);
  }
  nxk_object* o = nxk_add_object(p, UF_section_line_type, 0);
  nxk_sx_rec& d = p->r6.sx[o->pid];
  d.kind = f.type;
  d.view = parent->pid;
  d.ints = {f.status, f.arrow_style, static_cast<int>(views.size())};
  if (f.type == UF_DRAW_REVOLVED_SXLINE) d.ints.push_back(f.leg1);
  d.refs = refs;
  // The first three reals have two meanings: the rotation point for a revolved line, the step
  // direction for the others. The kind must be known before they are read.
  const double* first = f.type == UF_DRAW_REVOLVED_SXLINE ? f.rotation_point : f.step_dir;
  d.reals = {first[0], first[1], first[2], f.arrow_dir[0], f.arrow_dir[1], f.arrow_dir[2],
             f.arrowhead_length, f.arrowhead_angle, f.arrow_length, f.border_to_arrow};
  *sxline = o->tag;
  return 0;
}

int UF_DRAW_ask_sxline_type(tag_t sxline, int* type) {
  *type = 0;
  nxk_call c("UF_DRAW_ask_sxline_type", sxline);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  const nxk_sx_rec* d = nullptr;
  if (int s = sxline_of(c, sxline, &o, &p, &d)) return c.done(s);
  *type = d->kind;
  c.num(*type);
  return c.done(0);
}

// The sizes and arrow style come from the section record, while color, font and width come from
// the object itself.
int UF_DRAW_ask_sxline_display(tag_t sxline, nx_sxline_display* display) {
  *display = nx_sxline_display();
  nxk_call c("UF_DRAW_ask_sxline_display", sxline);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  const nxk_sx_rec* r = nullptr;
  if (int s = sxline_of(c, sxline, &o, &p, &r)) return c.done(s);
  const nxk_sx_rec& d = *r;
  display->arrowhead_length = d.reals[6];
  display->arrowhead_angle = d.reals[7];
  display->arrow_length = d.reals[8];
  display->border_to_arrow = d.reals[9];
  display->arrow_style = d.ints[1];
  display->color = o->color;
  display->font = o->font;
  display->width = o->width;
  return c.done(0);
}

int UF_DRAW_ask_simple_sxline(tag_t sxline, double step_dir[3], double arrow_dir[3],
                              tag_t* parent, int* n_views, tag_t** views, int* n_segments,
                              tag_t** segments, int* status) {
  return ask_flat("UF_DRAW_ask_simple_sxline", UF_DRAW_SIMPLE_SXLINE, sxline, step_dir, arrow_dir,
                  parent, n_views, views, n_segments, segments, status);
}

int UF_DRAW_ask_stepped_sxline(tag_t sxline, double step_dir[3], double arrow_dir[3],
                               tag_t* parent, int* n_views, tag_t** views, int* n_segments,
                               tag_t** segments, int* status) {
  return ask_flat("UF_DRAW_ask_stepped_sxline", UF_DRAW_STEPPED_SXLINE, sxline, step_dir,
                  arrow_dir, parent, n_views, views, n_segments, segments, status);
}

int UF_DRAW_ask_half_sxline(tag_t sxline, double step_dir[3], double arrow_dir[3],
                            tag_t* parent, int* n_views, tag_t** views, int* n_segments,
                            tag_t** segments, int* status) {
  return ask_flat("UF_DRAW_ask_half_sxline", UF_DRAW_HALF_SXLINE, sxline, step_dir, arrow_dir,
                  parent, n_views, views, n_segments, segments, status);
}

// Like ask_flat, but with the segments split into two legs and a rotation point in place of the
// step direction. Each of the three lists is allocated separately and may be null.
int UF_DRAW_ask_revolved_sxline(tag_t sxline, double rotation_point[3], double arrow_dir[3],
                                tag_t* parent, int* n_views, tag_t** views, int* n_leg1,
                                tag_t** leg1, int* n_leg2, tag_t** leg2, int* status) {
  std::fill(rotation_point, rotation_point + 3, 0.0);
  std::fill(arrow_dir, arrow_dir + 3, 0.0);
  *parent = 0;
  *n_views = *n_leg1 = *n_leg2 = *status = 0;
  *views = *leg1 = *leg2 = nullptr;
  nxk_call c("UF_DRAW_ask_revolved_sxline", sxline);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  const nxk_sx_rec* r = nullptr;
  if (int s = sxline_of(c, sxline, &o, &p, &r)) return c.done(s);
  const nxk_sx_rec& d = *r;
  if (d.kind != NXK_SX_REVOLVED) return c.done(NXK_ERR_WRONG_TYPE);
  std::copy(d.reals.begin(), d.reals.begin() + 3, rotation_point);
  std::copy(d.reals.begin() + 3, d.reals.begin() + 6, arrow_dir);
  *parent = tag_of(*p, d.view);
  // With 1 view, a first leg of 2 and 5 refs, nv is 1 and first is 3: refs 1-2 form leg 1 and refs
  // 3-4 leg 2.
  const size_t nv = static_cast<size_t>(d.ints[2]), first = nv + static_cast<size_t>(d.ints[3]);
  *views = tags(*p, d.refs, 0, nv, n_views);
  *leg1 = tags(*p, d.refs, nv, first, n_leg1);
  *leg2 = tags(*p, d.refs, first, d.refs.size(), n_leg2);
  *status = d.ints[0];
  return c.done(0);
}

// A segment's record does not name its section line, so the leg has to be found by searching the
// part's revolved lines. For a segment of any other line, info->leg keeps its initial value.
int UF_DRAW_ask_sxline_sxseg(tag_t segment, nx_sxseg_info* info, tag_t* curve, double** points) {
  *info = nx_sxseg_info();
  *curve = 0;
  *points = nullptr;
  nxk_call c("UF_DRAW_ask_sxline_sxseg", segment);
  c.tag(segment);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(segment, &o, &p)) return c.done(s);
  const nxk_sx_rec* r = rec_of(*p, *o);
  if (!r || r->kind != NXK_SX_SEGMENT) return c.done(NXK_ERR_WRONG_TYPE);
  const nxk_sx_rec& d = *r;
  info->type = d.ints[0];
  // A revolved line's leg: where the segment stands in its list.
  for (const auto& kv : p->r6.sx) {
    const nxk_sx_rec* l = &kv.second;
    // Deleted section lines keep their records, so they are skipped by their zero tag.
    if (l->kind != NXK_SX_REVOLVED || !tag_of(*p, kv.first)) continue;
    const size_t nv = static_cast<size_t>(l->ints[2]);
    for (size_t i = nv; i < l->refs.size(); ++i)
      if (l->refs[i] == o->pid) info->leg = i < nv + static_cast<size_t>(l->ints[3]) ? 1 : 2;
  }
  *curve = tag_of(*p, d.refs[0]);
  *points = static_cast<double*>(nxk_alloc(6 * sizeof(double)));
  // Copies the whole real list into room for six values: start x, y, z, then end x, y, z. It
  // relies on a segment record holding exactly six reals.
  std::copy(d.reals.begin(), d.reals.end(), *points);
  return c.done(0);
}

namespace {
constexpr double k_leg = 10;  // an arrow leg, the fixtures' arrow length

// The span [*t0, *t1] of the line o + t u inside rect; false when it misses.
bool clip(const double o[2], const double u[2], const double rect[4], double* t0, double* t1) {
  *t0 = -1e300, *t1 = 1e300;
  // Each axis narrows the span to the part between its two borders. For o = (5, 2), u = (1, 0) and
  // rect {0, 0, 20, 10}, x gives [-5, 15]; y has no slope and 2 lies within 0-10, so the span
  // stays [-5, 15].
  for (int k = 0; k < 2; ++k) {
    const double lo = rect[k], hi = rect[k + 2];
    // A direction parallel to this pair of borders would divide by nearly zero. The line is then
    // either between them for all t or outside for all t.
    if (std::fabs(u[k]) < 1e-12) {
      if (o[k] < lo || o[k] > hi) return false;
      continue;
    }
    double a = (lo - o[k]) / u[k], b = (hi - o[k]) / u[k];
    if (a > b) std::swap(a, b);
    *t0 = std::max(*t0, a), *t1 = std::min(*t1, b);
  }
  // A line that only touches a corner has a span of about zero length and counts as a miss.
  return *t1 - *t0 > 1e-9;
}

// The six reals are the start and end points with z at 0, the same layout as a segment's reals, so
// the caller can copy them across in halves.
nxk_object* sheet_line(nxk_part* p, const double a[2], const double b[2]) {
  nxk_object* o = nxk_add_object(p, UF_line_type, 0);
  o->geom.kind = "LINE";
  o->geom.reals = {a[0], a[1], 0, b[0], b[1], 0};
  return o;
}
}  // namespace

// Builds the sheet curves first, then hands them as a fixture to nxk_make_sxline, and last ties
// everything to the sheet. rect is min x, min y, max x, max y, as clip reads it.
int nxk_add_simple_sxline(nxk_part* p, int sheet, tag_t parent, tag_t view, const double rect[4],
                          const double cut_dir[3], const double arrow_dir[3], const double cut_point[3],
                          tag_t* sxline) {
  *sxline = 0;
  double u[2] = {cut_dir[0], cut_dir[1]}, a[2] = {arrow_dir[0], arrow_dir[1]};
  // Only x and y count. A direction with no x or y part is refused here, before any line has been
  // added. With unit vectors, t and k_leg are both lengths on the sheet.
  const double nu = std::hypot(u[0], u[1]), na = std::hypot(a[0], a[1]);
  if (!(nu > 0) || !(na > 0)) return NXK_ERR_INVALID_ARG;
  u[0] /= nu, u[1] /= nu, a[0] /= na, a[1] /= na;
  double t0 = 0, t1 = 0;
  // A cut that misses the parent's borders keeps one leg's length from its point.
  if (!clip(cut_point, u, rect, &t0, &t1)) t0 = 0, t1 = k_leg;
  // With the cut point (5, 2), direction (1, 0), arrows (0, 1) and rect {0, 0, 20, 10}, t runs
  // from -5 to 15, so the cut goes from (0, 2) to (20, 2). The arrow legs start 10 behind it, at
  // (0, -8) and (20, -8), and end on the cut.
  const double e0[2] = {cut_point[0] + t0 * u[0], cut_point[1] + t0 * u[1]};
  const double e1[2] = {cut_point[0] + t1 * u[0], cut_point[1] + t1 * u[1]};
  const double tail0[2] = {e0[0] - k_leg * a[0], e0[1] - k_leg * a[1]};
  const double tail1[2] = {e1[0] - k_leg * a[0], e1[1] - k_leg * a[1]};
  const nxk_object* lines[3] = {sheet_line(p, tail0, e0), sheet_line(p, e0, e1), sheet_line(p, tail1, e1)};
  nxk_sxline_fixture f;
  f.type = UF_DRAW_SIMPLE_SXLINE;
  f.parent = parent;
  f.views = {view};
  const int kinds[3] = {UF_DRAW_SXSEG_ARROW, UF_DRAW_SXSEG_CUT, UF_DRAW_SXSEG_ARROW};
  for (int i = 0; i < 3; ++i) {
    nxk_sxseg_fixture g;
    g.type = kinds[i];
    g.curve = lines[i]->tag;
    std::copy(lines[i]->geom.reals.begin(), lines[i]->geom.reals.begin() + 3, g.start);
    std::copy(lines[i]->geom.reals.begin() + 3, lines[i]->geom.reals.end(), g.end);
    f.segments.push_back(g);
  }
  // The directions are stored as the caller gave them; the unit vectors serve only to place the
  // lines.
  std::copy(cut_dir, cut_dir + 3, f.step_dir);
  std::copy(arrow_dir, arrow_dir + 3, f.arrow_dir);
  f.arrow_length = k_leg;
  if (int s = nxk_make_sxline(f, sxline)) {
    // The three curves were added before the arguments were fully checked, so on failure they are
    // marked dead and later lookups no longer find them.
    for (const nxk_object* l : lines) p->objects.at(l->pid)->alive = 0;
    return s;
  }
  // The line, its segments and their curves lie on the sheet.
  nxk_ref ref;
  if (nxk_resolve(*sxline, &ref) || !ref.object) return NXK_ERR_BAD_TAG;
  const nxk_sx_rec& d = p->r6.sx.at(ref.object->pid);
  p->views.dependent[ref.object->pid] = sheet;
  // Starts after the views, so the section view in refs[0] is not moved to the sheet by this loop;
  // only the three segments are.
  for (size_t i = static_cast<size_t>(d.ints[2]); i < d.refs.size(); ++i) p->views.dependent[d.refs[i]] = sheet;
  for (const nxk_object* l : lines) p->views.dependent[l->pid] = sheet;
  p->modified = 1;
  return 0;
}

// Tells whether an object belongs to a section line: the line and its segments by having a record,
// a curve by being named in a segment's record.
bool nxk_sx_owned(const nxk_part& p, int pid) {
  if (p.r6.sx.count(pid)) return true;
  // The curves a section line keeps on its sheet; a fixture's segments may name model curves.
  if (!p.views.dependent.count(pid)) return false;
  // The refs are tested for emptiness before the first is read, because nxk_read_sx accepts a
  // reference count of 0.
  for (const auto& kv : p.r6.sx)
    if (kv.second.kind == NXK_SX_SEGMENT && !kv.second.refs.empty() && kv.second.refs[0] == pid) return true;
  return false;
}
