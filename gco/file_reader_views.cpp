// Record readers of the design header, drawing, drawing view, axis system and model view.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/design.h"
#include "gco/records/drawing.h"
#include "gco/records/espace.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"

namespace {

// Reads five kinds of record from the file into local variables and builds the object only when
// every value has arrived. Each reader passes a running status, rc, from read to read, so the
// first failure stops the reading and nothing is created. The values are read strictly in file
// order, since each one starts where the last ended. The new object is stored through place as the
// last step, so a failed read leaves place as it was. This helper logs a message and gives the -1
// that several of the readers return.
int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

// Mask words travel as ints whose high byte is the word's low byte and the other way
// round; the two bytes are exchanged back.
int read_mask(gco_file_reader* r, long long words, std::vector<uint16_t>* out) {
  // The count is checked before the vector is sized from it, so a damaged count fails here and not
  // in a huge allocation.
  if (check_gco_count(r, words, 0, INT_MAX, 4, "mask word") != 0) return -1;
  // Zero words leave an empty vector and a result of 0, which is how a mask that is absent reads.
  out->assign((size_t)words, 0);
  for (long long k = 0; k < words; ++k) {
    int v = 0;
    // A read failure goes back with its own code; the callers in this file turn it into -1 after
    // logging.
    int rc = read_gco_int(r, &v);
    if (rc != 0) return rc;
    // The bound keeps both halves within one byte, so the exchange fits 16 bits: 0x1234 becomes
    // 0x3412, and 0x0100 becomes 0x0001.
    if (v < 0 || v > 0xFFFF) return report_gco_read_fault(r, "a mask word out of range");
    (*out)[(size_t)k] = (uint16_t)(((v & 0xFF) << 8) | (v >> 8));
  }
  return 0;
}

// Rounds a bit count up to whole 16-bit words: 1 and 16 bits take one word, 17 take two, and zero
// or a negative count takes none. The sum is made in long long, so a count near INT_MAX does not
// overflow when 15 is added.
long long mask_words(long long bits) { return bits > 0 ? (bits + 15) / 16 : 0; }

}  // namespace

// Unlike the drawing and view readers, this one hands back the reader's own code when a value
// cannot be read, and logs nothing itself.
int read_design_record(gco_file_reader* r, void** place) {
  int format = 0, created = 0, modified = 0;
  char source = 0;
  double unit_factor = 0.0;
  std::string name;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_string(r, &name);
  if (rc == 0) rc = read_gco_char(r, &source);
  if (rc == 0) rc = read_gco_int(r, &created);
  if (rc == 0) rc = read_gco_int(r, &modified);
  if (rc == 0) rc = read_gco_double(r, &unit_factor);
  if (rc != 0) return rc;
  gco::design* d = create_design(900, name.c_str(), source, created, modified, unit_factor);
  if (!d) return -1;
  // Sets source_code to the character exactly as it was read, whatever create_design made of its
  // source argument.
  d->source_code = source;
  *place = d;
  return 0;
}

// Reads a drawing with its view ids and two bit masks. Each list is preceded by its count, so the
// count has to be read before the call that consumes the list.
int read_drawing_record(gco_file_reader* r, void** place) {
  // The same message serves a record that cannot be read and an object that cannot be created.
  const char* message = "Error in creation of drawing object\n";
  int format = 0, number = 0, view_count = 0, layer_count = 0, entity_count = 0, created = 0,
      modified = 0;
  double units = 0, ext[4] = {0, 0, 0, 0}, scale = 0;
  std::string name;
  std::vector<int32_t> views;
  std::vector<uint16_t> layer_mask, entity_mask;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_string(r, &name);
  if (rc == 0) rc = read_gco_int(r, &number);
  if (rc == 0) rc = read_gco_double(r, &units);
  if (rc == 0) rc = read_gco_double4(r, ext);
  if (rc == 0) rc = read_gco_double(r, &scale);
  // The count must lie from 0 to INT_MAX before it sets how many view ids are read.
  if (rc == 0) rc = read_gco_count(r, &view_count, 0, INT_MAX, 4, "drawing view");
  if (rc == 0) rc = read_gco_ints(r, view_count, &views);
  if (rc == 0) rc = read_gco_int(r, &layer_count);
  // The file holds the number of bits, not of words: a layer count of 20 is followed by two mask
  // words. Reading any other number would shift every later value.
  if (rc == 0) rc = read_mask(r, mask_words(layer_count), &layer_mask);
  if (rc == 0) rc = read_gco_int(r, &entity_count);
  if (rc == 0) rc = read_mask(r, mask_words(entity_count), &entity_mask);
  if (rc == 0) rc = read_gco_int(r, &created);
  if (rc == 0) rc = read_gco_int(r, &modified);
  if (rc != 0) return creation_failed(message);
  // The mask counts are passed in bits, as read, while the vectors hold the words worked out from
  // them.
  gco::drawing* d = create_drawing(1000, name.c_str(), number, units, ext[0], ext[1], ext[2], ext[3], scale,
                                   view_count, views.data(), layer_count, layer_mask.data(), entity_count,
                                   entity_mask.data(), created, modified);
  if (!d) return creation_failed(message);
  // A count of no words stands as written, negative ones too.
  d->layer_mask_count = layer_count;
  d->entity_mask_count = entity_count;
  *place = d;
  return 0;
}

// Reads a view whose record grows with its format number: 2 adds the drawing data, and 3 adds the
// view parameters and three more ints. The tests use "at least", so a higher format is read as
// format 3.
int read_view_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of view object\n";
  int format = 0, number = 0, drawing_id = 0, layer_count = 0, entity_count = 0;
  // These arrays start unset. A failed read returns before they are used, so the check of rc must
  // stay ahead of create_view.
  double values[10], m[9];
  std::string name;
  std::vector<uint16_t> layer_mask, entity_mask;
  int draw_data = 0;
  double draw[3] = {0, 0, 0};
  gco::view_parms parms;
  int view_type = 0, parent = -1, section = -1;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_string(r, &name);
  if (rc == 0) rc = read_gco_int(r, &number);
  if (rc == 0) rc = read_gco_int(r, &drawing_id);
  // The ten doubles are passed to create_view in the order in which they were read.
  for (int k = 0; k < 10 && rc == 0; ++k) rc = read_gco_double(r, &values[k]);
  if (rc == 0) rc = read_gco_double9(r, m);
  if (rc == 0) rc = read_gco_int(r, &layer_count);
  // A negative layer count still has the words of its size.
  if (rc == 0) rc = read_mask(r, mask_words(std::llabs((long long)layer_count)), &layer_mask);
  if (rc == 0) rc = read_gco_int(r, &entity_count);
  // Here a negative count has no words, unlike the layer count above: -20 layers are followed by
  // two words, -20 entities by none.
  if (rc == 0) rc = read_mask(r, mask_words(entity_count), &entity_mask);
  // Below format 2 these four values are not in the record, so reading them would eat into what
  // follows.
  if (rc == 0 && format >= 2) {
    rc = read_gco_int(r, &draw_data);
    for (int k = 0; k < 3 && rc == 0; ++k) rc = read_gco_double(r, &draw[k]);
  }
  if (rc == 0 && format >= 3) {
    // The three pointer lists spell out the file order of the int parameters. Their entries cannot
    // be sorted or regrouped, because each width, a double, sits between two of the groups.
    int32_t* ints[] = {&parms.hidden_line, &parms.hidden_line_colour, &parms.hidden_line_font,
                       &parms.hidden_line_density};
    int32_t* smooth[] = {&parms.smooth_edges, &parms.smooth_edge_colour, &parms.smooth_edge_font,
                         &parms.smooth_edge_density};
    int32_t* last[] = {&parms.silhouettes, &parms.section_background, &parms.section_xhatch};
    // The loop runs on after a failure but reads nothing more, because rc is tested for each
    // entry.
    for (int32_t* p : ints)
      if (rc == 0) rc = read_gco_int(r, p);
    if (rc == 0) rc = read_gco_double(r, &parms.hidden_line_width);
    for (int32_t* p : smooth)
      if (rc == 0) rc = read_gco_int(r, p);
    if (rc == 0) rc = read_gco_double(r, &parms.smooth_edge_width);
    for (int32_t* p : last)
      if (rc == 0) rc = read_gco_int(r, p);
    if (rc == 0) rc = read_gco_int(r, &view_type);
    if (rc == 0) rc = read_gco_int(r, &parent);
    if (rc == 0) rc = read_gco_int(r, &section);
  }
  if (rc != 0) return creation_failed(message);
  // An empty mask is handed over as a null pointer, since data() of an empty vector may or may not
  // be null.
  const uint16_t* lm = layer_mask.empty() ? nullptr : layer_mask.data();
  const uint16_t* em = entity_mask.empty() ? nullptr : entity_mask.data();
  gco::view* v = nullptr;
  // The code 1602, 1601 or 1600 goes with one argument list each, so the two must be changed
  // together. Formats below 2, zero and negative ones included, take the last branch.
  if (format >= 3)
    v = create_view(1602, name.c_str(), number, drawing_id, values[0], values[1], values[2], values[3],
                    values[4], values[5], values[6], values[7], values[8], values[9], m, layer_count, lm,
                    entity_count, em, draw_data, draw[0], draw[1], draw[2], &parms, view_type, parent,
                    section);
  else if (format == 2)
    v = create_view(1601, name.c_str(), number, drawing_id, values[0], values[1], values[2], values[3],
                    values[4], values[5], values[6], values[7], values[8], values[9], m, layer_count, lm,
                    entity_count, em, draw_data, draw[0], draw[1], draw[2]);
  else
    v = create_view(1600, name.c_str(), number, drawing_id, values[0], values[1], values[2], values[3],
                    values[4], values[5], values[6], values[7], values[8], values[9], m, layer_count, lm,
                    entity_count, em);
  if (!v) return creation_failed(message);
  *place = v;
  return 0;
}

// Reads a name, an origin, three scales and nine matrix values. A read failure returns its code
// without a message from here, while a failed creation is logged.
int read_espace_record(gco_file_reader* r, void** place) {
  int format = 0;
  std::string name;
  double origin[3], scale[3], m[9];
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_string(r, &name);
  if (rc == 0) rc = read_gco_double3(r, origin);
  if (rc == 0) rc = read_gco_double3(r, scale);
  if (rc == 0) rc = read_gco_double9(r, m);
  if (rc != 0) return rc;
  gco::espace* e = create_espace(1800, name.c_str(), origin[0], origin[1], origin[2], scale[0], scale[1],
                                 scale[2], m);
  if (!e) return creation_failed("Error in creation of espace object\n");
  *place = e;
  return 0;
}

// Reads the length of the name apart from its characters, because that int also tells whether
// there is a record at all.
int read_view_3d_record(gco_file_reader* r, void** place) {
  int format = 0, length = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &length);
  if (rc != 0) return -1;
  // A model view without a record is written as -1 where its name would begin.
  if (length == -1) return 0;
  std::string name;
  double origin[3], xvec[3], yvec[3];
  int autofit = 0, zclip = 0, perspective = 0;
  double scale = 0, zmin = 0, zmax = 0, pdist = 0;
  // This window stands for records below format 4, which do not hold one; from format 4 on the
  // four values are overwritten.
  double window[4] = {-1000, 1000, -1000, 1000};
  // The length has already been taken from the file, so only the characters are read here. A call
  // that reads the length again would take the first characters for it.
  rc = read_gco_string_after_length(r, length, &name);
  if (rc == 0) rc = read_gco_double3(r, origin);
  if (rc == 0) rc = read_gco_double3(r, xvec);
  if (rc == 0) rc = read_gco_double3(r, yvec);
  if (rc == 0) rc = read_gco_int(r, &autofit);
  if (rc == 0) rc = read_gco_double(r, &scale);
  if (rc == 0) rc = read_gco_int(r, &zclip);
  if (rc == 0) rc = read_gco_double(r, &zmin);
  if (rc == 0) rc = read_gco_double(r, &zmax);
  if (rc == 0) rc = read_gco_int(r, &perspective);
  if (rc == 0) rc = read_gco_double(r, &pdist);
  if (rc == 0 && format >= 4) rc = read_gco_double4(r, window);
  // Any failure becomes a plain -1, and no creation message is logged for it.
  if (rc != 0) return -1;
  gco::view_3d* v = create_view_3d(3403, name.c_str(), origin, xvec, yvec, autofit, scale, zclip, zmin,
                                   zmax, perspective, pdist, window[0], window[1], window[2], window[3]);
  if (!v) return creation_failed("Error in creation of view_3d object\n");
  *place = v;
  return 0;
}
