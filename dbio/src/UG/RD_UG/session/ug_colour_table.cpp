/*
 * Turns NX colour numbers into packed RGB integers and names, from a cache when it covers the
 * number and from NX otherwise. load_ug_colour_table fills whichever record it is given, while the
 * two lookups read the global colour_table, so the cache serves them only once that record has
 * been loaded. With an empty cache they ask NX directly, so they can be called before loading and
 * after freeing.
 */
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

ug_colour_table_rec colour_table;

namespace {

// Null and empty text fail, and so does a sign or a blank: "12" passes, "-5" and " 5" do not. The
// caller can therefore hand what passes straight to atoi.
bool all_digits(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Every colour 1 to count - 1 of NX's table on the debug printer.
void list_nx_colours() {
  UF_DISP_load_color_table();
  int count = 0;
  UF_DISP_ask_color_count(&count);
  for (int i = 1; i < count; ++i) {
    const char* name = nullptr;
    double rgb[3] = {0.0, 0.0, 0.0};
    if (UF_DISP_ask_color(i, UF_DISP_rgb_model, &name, rgb) == 0)
      progress_debug("INFO : Colour (%d) name '%s', RGB %f %f %f\n", i, name ? name : "", rgb[0],
                     rgb[1], rgb[2]);
  }
}

}  // namespace

// For 1.0, 0.5, 0.0 the parts are 255, 127 (127.5 truncated) and 0, giving 255 x 65536 + 127 x 256
// = 16744192. Nothing is clamped, so components must lie in 0.0-1.0; a larger one would spill into
// the next colour's byte.
int pack_ug_rgb(const double rgb[3]) {
  const int r = static_cast<int>(rgb[0] * 255.0);
  const int g = static_cast<int>(rgb[1] * 255.0);
  const int b = static_cast<int>(rgb[2] * 255.0);
  return r * 65536 + g * 256 + b;
}

int get_default_object_colours(int* object_colour, int* creation_colour) {
  char* value = nullptr;
  // A default the site never set is no error: the part's own colours stand.
  const int ds = UF_get_customer_default("UG_objectColor", 0, &value);
  if (ds != NXK_DEFAULT_UNSET) report_uf_error("UF_get_customer_default", ds);
  if (ds == 0 && value) {
    progress_info("INFO: Default object colour is '%s'\n", value);
    if (all_digits(value)) {
      *object_colour = std::atoi(value);
      progress_info("INFO: Default customer object colour No. is %d\n", *object_colour);
    } else {
      progress_warn("Unable to set default object color no. from customer default '%s'\n", value);
    }
  }
  UF_free(value);
  int colour = 0, font = 0, width = 0;
  const int st = report_uf_error("UF_OBJ_ask_def_cre_settings",
                                 UF_OBJ_ask_def_cre_settings(&colour, &font, &width));
  // The creation colour is written only on success, so a value preset by the caller survives a
  // failure. The customer default above has no effect on the returned status.
  if (st == 0) {
    *creation_colour = colour;
    progress_info("INFO: Default NX create object colour No. is %d\n", colour);
  }
  return st;
}

int load_ug_colour_table(ug_colour_table_rec* table) {
  *table = ug_colour_table_rec{};
  report_uf_error("UF_DISP_load_color_table", UF_DISP_load_color_table());
  int count = 0;
  report_uf_error("UF_DISP_ask_colour_count", UF_DISP_ask_color_count(&count));
  // Here the record has just been reset, so its count stays 0 and lookups go on asking NX.
  if (count < 1) return 0;
  // Both arrays are sized in one try because rgb may succeed before names fails; resetting the
  // whole record then drops rgb too and leaves no half-filled table.
  try {
    table->rgb.assign(static_cast<size_t>(count) + 1, 0);
    table->names.assign(static_cast<size_t>(count) + 1, std::string());
  } catch (const std::bad_alloc&) {
    progress_error("ERROR: Malloc error loading colour table\n");
    *table = ug_colour_table_rec{};
    return -1;
  } catch (const std::length_error&) {
    progress_error("ERROR: Malloc error loading colour table\n");
    *table = ug_colour_table_rec{};
    return -1;
  }
  for (int i = 1; i < count; ++i) {
    const char* name = nullptr;
    double rgb[3] = {0.0, 0.0, 0.0};
    const int st = UF_DISP_ask_color(i, UF_DISP_rgb_model, &name, rgb);
    if (st != 0) {
      progress_error("ERROR: %d from UF_DISP_ask_color for colour id %d\n", st, i);
      report_uf_error("UF_DISP_ask_color", st);
      // A colour NX refuses does not end the load: its entry keeps the 0 and empty name assigned
      // above.
      continue;
    }
    table->rgb[static_cast<size_t>(i)] = pack_ug_rgb(rgb);
    table->names[static_cast<size_t>(i)] = name ? name : "";
    progress_debug("INFO : Colour (%d) name '%s', RGB %f %f %f, (%d)\n", i, name ? name : "",
                   rgb[0], rgb[1], rgb[2], table->rgb[static_cast<size_t>(i)]);
  }
  // Set last, since the lookups take a count above 0 as the sign that the cache is filled.
  table->count = count;
  return 0;
}

// Inside the cache's range the stored value is final: a 0 may be black, entry 0 or a colour NX
// refused at load, and NX is not asked again. The -1 comes only from the direct question to NX.
int get_ug_colour_rgb(int index) {
  if (colour_table.count > 0 && index >= 0 && index < colour_table.count &&
      static_cast<size_t>(index) < colour_table.rgb.size())
    return colour_table.rgb[static_cast<size_t>(index)];
  if (std::getenv("QVL_DEBUG")) list_nx_colours();
  const char* name = nullptr;
  double rgb[3] = {0.0, 0.0, 0.0};
  const int st = UF_DISP_ask_color(index, UF_DISP_rgb_model, &name, rgb);
  if (st != 0) {
    char text[NXK_TEXT_BUFSIZE];
    // The fallback text also covers a message that NX returns successfully but empty.
    if (UF_get_fail_message(st, text) != 0 || !text[0])
      std::snprintf(text, sizeof text, "%s", "Unable to obtain error message");
    progress_error("Error %d Asking Colour %d - %s\n", st, index, text);
    return -1;
  }
  progress_debug("INFO : Colour (%d) name '%s', RGB %f %f %f\n", index, name ? name : "", rgb[0],
                 rgb[1], rgb[2]);
  return pack_ug_rgb(rgb);
}

std::string get_ug_colour_name(int index) {
  if (colour_table.count > 0 && index >= 0 && index < colour_table.count &&
      static_cast<size_t>(index) < colour_table.names.size())
    return colour_table.names[static_cast<size_t>(index)];
  const char* name = nullptr;
  double rgb[3] = {0.0, 0.0, 0.0};
  if (UF_DISP_ask_color(index, UF_DISP_rgb_model, &name, rgb) != 0 || !name) return {};
  return name;
}

void free_ug_colour_table() { colour_table = ug_colour_table_rec{}; }
