// Product definitions of smart PMI: the nested texts and attributes a part file holds for
// them, and the PD asks that read them.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

// A product definition's record unpacked (prt_format.md gives the words).
struct pd_text {
  std::string title;
  std::vector<std::string> strings;
};
struct pd_value {
  // In the packed record a value takes two integers, two rows and one real; type is held to 0
  // through 4 when read.
  int type = 0, integer = 0;
  double number = 0.0;
  std::string title, string;
};
struct pd_attribute {
  int type = 0;
  std::string type_name, name;
  std::vector<pd_value> values;
  std::vector<pd_text> datas;
};
struct pd_record {
  // When has_info is 0 the header fields are still present and read, but
  // UF_PD_ask_product_definition_data returns no attribute info.
  int type = 0, has_info = 0;
  std::string group, name, symbol;
  std::vector<pd_text> texts;
  std::vector<pd_attribute> attributes;
};

// Reads the record off the kind's arrays: false when a count does not fit.
class pd_reader {
 public:
  // Only a reference is kept, so the drafting data must outlive the reader. The cursors never go
  // back, so a reader serves for one read.
  explicit pd_reader(const nxk_drf& d) : d_(d) {}
  // Walks the integers, rows and reals with three separate cursors, so the order of the calls here
  // is the record's layout and cannot change without changing what stored records mean. The
  // smallest record that fits has four integers (type, info flag, and zero counts of texts and
  // attributes), three rows and no reals. On false, r may be partly filled.
  bool read(pd_record* r) {
    if (!take(&r->type, 0, 99) || !take(&r->has_info, 0, 1) || !row(&r->group) || !row(&r->name) ||
        !row(&r->symbol))
      return false;
    if (!texts(&r->texts)) return false;
    int n = 0;
    if (!take(&n, 0, NXK_GDT_MAX)) return false;
    for (int i = 0; i < n; ++i) {
      pd_attribute a;
      int nv = 0;
      if (!take(&a.type, 0, 99) || !row(&a.type_name) || !row(&a.name) || !take(&nv, 0, NXK_GDT_MAX))
        return false;
      for (int k = 0; k < nv; ++k) {
        pd_value v;
        // The real's bound is tested last in the chain, just before the value is read off the
        // reals array.
        if (!take(&v.type, 0, 4) || !take(&v.integer, -(1 << 30), 1 << 30) || !row(&v.title) ||
            !row(&v.string) || real_ >= d_.reals.size())
          return false;
        v.number = d_.reals[real_++];
        a.values.push_back(std::move(v));
      }
      if (!texts(&a.datas)) return false;
      r->attributes.push_back(std::move(a));
    }
    // Leftover entries in any of the arrays also make the record invalid, so a count that is too
    // small is caught as well as one too large.
    return int_ == d_.ints.size() && row_ == d_.rows.size() && real_ == d_.reals.size();
  }

 private:
  bool take(int* v, int lo, int hi) {
    // On failure neither *v nor the cursor changes. The range test also keeps a stored count from
    // driving a loop below zero or past NXK_GDT_MAX.
    if (int_ >= d_.ints.size() || d_.ints[int_] < lo || d_.ints[int_] > hi) return false;
    *v = d_.ints[int_++];
    return true;
  }
  bool row(std::string* s) {
    if (row_ >= d_.rows.size() || d_.rows[row_].size() > NXK_MAX_TEXT) return false;
    *s = d_.rows[row_++];
    return true;
  }
  bool texts(std::vector<pd_text>* out) {
    int n = 0;
    if (!take(&n, 0, NXK_GDT_MAX)) return false;
    for (int i = 0; i < n; ++i) {
      pd_text t;
      int k = 0;
      // Each text gives its string count as an integer, then its title and strings as rows:
      // integers 1, 2 with rows T, a, b make one text titled T holding a and b.
      if (!take(&k, 0, NXK_GDT_MAX) || !row(&t.title)) return false;
      for (int j = 0; j < k; ++j) {
        std::string s;
        if (!row(&s)) return false;
        t.strings.push_back(std::move(s));
      }
      out->push_back(std::move(t));
    }
    return true;
  }
  const nxk_drf& d_;
  size_t int_ = 0, row_ = 0, real_ = 0;
};

// The result of read is not passed on; nxk_pd_shape_valid is the function that reports whether a
// record fits.
pd_record unpack(const nxk_drf& d) {
  pd_record r;
  pd_reader(d).read(&r);
  return r;
}

template <class T>
T* alloc_array(size_t n) {
  // An empty array still asks for room for one element, so its size is never zero. The memory
  // starts raw, and the loop gives every counted element its empty value before use.
  T* out = static_cast<T*>(nxk_alloc(sizeof(T) * (n ? n : 1)));
  for (size_t i = 0; i < n; ++i) out[i] = T{};
  return out;
}

// Builds the nested arrays that free_texts takes apart, so a change to either one's layout must be
// made in both.
nx_pd_text* copy_texts(const std::vector<pd_text>& in) {
  nx_pd_text* out = alloc_array<nx_pd_text>(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    out[i].title = nxk_strdup(in[i].title);
    out[i].num_strings = static_cast<int>(in[i].strings.size());
    out[i].strings = alloc_array<char*>(in[i].strings.size());
    for (size_t k = 0; k < in[i].strings.size(); ++k) out[i].strings[k] = nxk_strdup(in[i].strings[k]);
  }
  return out;
}

// Inner strings go before the array that holds their pointers. The count must be the one stored
// beside the array, since nothing in the array marks its end.
void free_texts(int n, nx_pd_text* t) {
  if (!t) return;
  for (int i = 0; i < n; ++i) {
    UF_free(t[i].title);
    UF_free_string_array(t[i].num_strings, t[i].strings);
  }
  UF_free(t);
}

// Shared opening of the asks that take a product definition; the tag is logged first, so a call
// that fails is logged with its argument.
int pd_of(nxk_call& c, tag_t tag, nxk_object** o, nxk_part** p) {
  c.tag(tag);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_drf_object_of(tag, o, p)) return s;
  return (*o)->drf->kind == NXK_PMI_PD ? 0 : NXK_ERR_WRONG_TYPE;
}

}  // namespace

// Uses the same reader as the asks, so a record accepted here is one they can unpack in full.
bool nxk_pd_shape_valid(const nxk_drf& d) {
  pd_record r;
  return pd_reader(d).read(&r);
}

int UF_PD_ask_product_definition_from_instance(tag_t instance, tag_t* product_definition) {
  if (product_definition) *product_definition = NULL_TAG;
  nxk_call c("UF_PD_ask_product_definition_from_instance", instance);
  c.tag(instance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(instance, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_PMI_SMART) return c.done(NXK_ERR_WRONG_TYPE);
  if (!product_definition) return c.done(NXK_ERR_INVALID_ARG);
  // References are kept as part-level ids, not tags, so they are looked up in the part's objects.
  // If the definition is gone or no longer alive, the call still returns 0 and the answer stays
  // NULL_TAG.
  auto it = p->objects.find(o->drf->refs[0]);
  if (it != p->objects.end() && it->second->alive) *product_definition = it->second->tag;
  return c.done(0);
}

// The answer and everything under it is allocated for the caller, who releases it with
// UF_PD_free_product_definition_data.
int UF_PD_ask_product_definition_data(tag_t product_definition,
                                      nx_pd_product_definition_data** data) {
  if (data) *data = nullptr;
  nxk_call c("UF_PD_ask_product_definition_data", product_definition);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = pd_of(c, product_definition, &o, &p)) return c.done(s);
  if (!data) return c.done(NXK_ERR_INVALID_ARG);
  const pd_record r = unpack(*o->drf);
  nx_pd_product_definition_data* out = alloc_array<nx_pd_product_definition_data>(1);
  std::vector<tag_t> refs;
  for (int pid : o->drf->refs) {
    auto it = p->objects.find(pid);
    // References to objects that are no longer alive are dropped, so the count returned can be
    // lower than the number stored.
    if (it != p->objects.end() && it->second->alive) refs.push_back(it->second->tag);
  }
  out->num_geometry_references = static_cast<int>(refs.size());
  out->geometry_references = alloc_array<tag_t>(refs.size());
  std::copy(refs.begin(), refs.end(), out->geometry_references);
  // Without info the pointer keeps the null it got from alloc_array, and the free routine tests
  // for that.
  if (r.has_info) {
    nx_pd_attribute_info* info = alloc_array<nx_pd_attribute_info>(1);
    info->type = r.type;
    info->group = nxk_strdup(r.group);
    info->name = nxk_strdup(r.name);
    info->symbol_display = nxk_strdup(r.symbol);
    info->num_texts = static_cast<int>(r.texts.size());
    info->texts = copy_texts(r.texts);
    out->attribute_info = info;
  }
  *data = out;
  return c.done(0);
}

int UF_PD_free_product_definition_data(nx_pd_product_definition_data** data) {
  nxk_call c("UF_PD_free_product_definition_data");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!data) return c.done(NXK_ERR_INVALID_ARG);
  // A null *data is accepted and returns 0. As the pointer is cleared afterwards, a second call
  // with the same variable does nothing.
  if (nx_pd_product_definition_data* d = *data) {
    UF_free(d->geometry_references);
    if (nx_pd_attribute_info* info = d->attribute_info) {
      UF_free(info->group);
      UF_free(info->name);
      UF_free(info->symbol_display);
      free_texts(info->num_texts, info->texts);
      UF_free(info);
    }
    UF_free(d);
  }
  *data = nullptr;
  return c.done(0);
}

int UF_PD_ask_product_attributes(tag_t product_definition, int* n, int** attributes) {
  if (n) *n = 0;
  if (attributes) *attributes = nullptr;
  nxk_call c("UF_PD_ask_product_attributes", product_definition);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = pd_of(c, product_definition, &o, &p)) return c.done(s);
  if (!n || !attributes) return c.done(NXK_ERR_INVALID_ARG);
  const size_t k = unpack(*o->drf).attributes.size();
  *attributes = alloc_array<int>(k);
  // Attributes are identified by their position counted from 1: three attributes give 1, 2, 3, the
  // numbers UF_PD_ask_product_attribute_data takes.
  for (size_t i = 0; i < k; ++i) (*attributes)[i] = static_cast<int>(i + 1);
  *n = static_cast<int>(k);
  return c.done(0);
}

int UF_PD_ask_product_attribute_data(tag_t product_definition, int attribute,
                                     nx_pd_attribute* data) {
  // The caller's struct is overwritten without freeing what it points to, so an earlier answer
  // must be released with UF_PD_free_product_attribute before the struct is reused.
  if (data) *data = nx_pd_attribute{};
  nxk_call c("UF_PD_ask_product_attribute_data", product_definition);
  c.num(attribute);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = pd_of(c, product_definition, &o, &p)) return c.done(s);
  const pd_record r = unpack(*o->drf);
  if (!data || attribute < 1 || attribute > static_cast<int>(r.attributes.size()))
    return c.done(NXK_ERR_INVALID_ARG);
  const pd_attribute& a = r.attributes[static_cast<size_t>(attribute - 1)];
  data->type = a.type;
  data->type_name = nxk_strdup(a.type_name);
  data->name = nxk_strdup(a.name);
  data->num_values = static_cast<int>(a.values.size());
  data->values = alloc_array<nx_pd_value>(a.values.size());
  for (size_t i = 0; i < a.values.size(); ++i) {
    nx_pd_value& v = data->values[i];
    v.type = a.values[i].type;
    v.title = nxk_strdup(a.values[i].title);
    v.integer = a.values[i].integer;
    v.number = a.values[i].number;
    v.string = nxk_strdup(a.values[i].string);
  }
  data->num_value_datas = static_cast<int>(a.datas.size());
  data->value_datas = copy_texts(a.datas);
  return c.done(0);
}

// Frees what the struct points to but not the struct, which belongs to the caller. It is then
// reset, so freeing it again finds only empty fields.
int UF_PD_free_product_attribute(nx_pd_attribute* data) {
  nxk_call c("UF_PD_free_product_attribute");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!data) return c.done(NXK_ERR_INVALID_ARG);
  UF_free(data->type_name);
  UF_free(data->name);
  for (int i = 0; data->values && i < data->num_values; ++i) {
    UF_free(data->values[i].title);
    UF_free(data->values[i].string);
  }
  UF_free(data->values);
  free_texts(data->num_value_datas, data->value_datas);
  *data = nx_pd_attribute{};
  return c.done(0);
}

// ---- the class of a smart PMI ----

bool nxk_pd_first_attribute(const nxk_drf& pd, nxk_pd_head* out) {
  // Returns false with out untouched when the record does not fit or has no attribute.
  pd_record r;
  if (!pd_reader(pd).read(&r) || r.attributes.empty()) return false;
  const pd_attribute& a = r.attributes[0];
  out->type = a.type;
  out->type_name = a.type_name;
  out->values = static_cast<int>(a.values.size());
  // With no values, value_type and number keep what the caller had in them. The loop below appends
  // to all without clearing it, so out should start fresh.
  if (!a.values.empty()) out->value_type = a.values[0].type, out->number = a.values[0].number;
  for (const pd_value& v : a.values) out->all.push_back({v.type, v.integer, v.number, v.title, v.string});
  return true;
}
