// Feeds arbitrary bytes as the frame size file, then splits a small drawing at a frame
// instance with every entry read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dbio/src/rezur/kwq/kwq_frames.h"
#include "framework/run_log.h"
#include "fuzz/fuzz_temp_file.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"

// Reads the input as frame sizes and, if at least one entry came back, hand-builds a four-slot
// block in which a drawing lists a view and a ditto places a tagged detail. The split must then
// return 0 whatever sizes were read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!write_fuzz_temp_file("QV_FRAME_SIZE_FILE", "/tmp/frame_size_fuzz.XXXXXX", data, size)) return 0;
  progress_log.errors = progress_log.info = progress_log.warnings = 0;
  std::vector<frame_size> sizes;
  const int r = rd_frame_size_file(sizes);
  if (r != 0 || sizes.empty()) return 0;
  for (const frame_size& s : sizes)
    if (s.name.size() > 255) std::abort();

  // Drawing, view, a memberless detail tagged with the first entry, its instance.
  gco_block b;
  if (grow_gco_block(&b, 8) != 0) return 0;
  // The drawing refers to its view by id, so this must equal the id given to slot 1 below.
  const int32_t view_id = 1;
  b.slots[0].id = 0;
  b.slots[0].header = create_entity_header(600, GCO_DRAWING, 1, 'd', 'y', 'y', 'n');
  b.slots[0].record = create_drawing(1000, "SHEET", 5, 1, 0, 0, 1000, 1000, 1, 1, &view_id, 0, nullptr, 0, nullptr, 0, 0);
  gco::view* v = create_view(-1);
  v->number = 11;
  v->extents = {{50, 60}, {200, 100}};
  b.slots[1].id = 1;
  b.slots[1].header = create_entity_header(600, GCO_VIEW, 1, 'd', 'y', 'y', 'n');
  b.slots[1].record = v;
  b.slots[2].id = 2;
  b.slots[2].header = create_entity_header(600, GCO_DETAIL, 1, 'm', 'y', 'y', 'n');
  b.slots[2].record = create_detail(0);
  // Only the first entry's name becomes the tag, which ties the detail to a size that was read.
  add_tag_attr(&b, 2, sizes[0].name.c_str());
  // Nine identity rotation values, then the offset (100, 50, 0), which lies inside the view's x
  // range but below its y range if extents are low and high corners.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 50, 0};
  b.slots[3].id = 3;
  b.slots[3].header = create_entity_header(600, GCO_DITTO, 1, 'd', 'y', 'y', 'n');
  b.slots[3].header->realm_id = 5;
  b.slots[3].record = create_ditto(2710, 2, 1.0, t);
  // The slots were filled directly, so count has to be set to cover slots 0 to 3 before the split.
  b.count = 4;
  if (split_drawings_at_frames(&b) != 0) std::abort();
  free_gco_block(&b);
  return 0;
}
