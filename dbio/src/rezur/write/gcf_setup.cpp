/*
 * Numbers the drawings and views of a part in advance, so that later writers can refer to them
 * before their records exist. setup_gcf_data_4x replaces the shared record, and build fills it in
 * two passes: the first sizes the arrays and links drawings to view slots, the second hands out
 * graphics and sequence numbers. View arrays are flat, with one run of entries per drawing in
 * block order, so a reader finds a drawing's views by adding up views_per_drawing.
 */
#include "dbio/src/rezur/write/gcf_setup.h"

#include <memory>
#include <new>
#include <unordered_map>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"

namespace rezur_write {

namespace {

constexpr int kFirstGraphicsNumber = 19;
constexpr int kFirstSequence = 2;
constexpr int kViewsPerGroup = 15;

bool slot_is(const gco_slot& s, int type) {
  return s.header && s.header->type == type && s.record;
}

// Rounds up: 15 views make one group, 16 make two.
int groups_of(int views) { return views / kViewsPerGroup + (views % kViewsPerGroup ? 1 : 0); }

// Throws std::bad_alloc when memory runs out.
void build(gco_block* block, int count, c4x_gcf_data& g) {
  std::vector<int> drawings;
  for (int i = 0; i < count; ++i)
    if (slot_is(block->slots[i], GCO_DRAWING)) drawings.push_back(i);

  // Without a drawing, room for one drawing with one view is still numbered; its slots stay -1.
  if (drawings.empty()) {
    g.no_drawing = 1;
    g.drawing_count = 1;
    g.views_per_drawing.assign(1, 1);
  } else {
    g.drawing_count = static_cast<int>(drawings.size());
    g.views_per_drawing.assign(drawings.size(), 0);
    for (size_t t = 0; t < drawings.size(); ++t) {
      const auto* d = static_cast<const gco::drawing*>(block->slots[drawings[t]].record);
      // A drawing without views still takes one view entry, which then stays -1.
      int n = d->view_count > 0 ? d->view_count : 1;
      if (n > kMaxViewsPerDrawing) {
        progress_warn("Warning: More than 240 Views in a REZUR Drawing not allowed...\n");
        progress_warn(" ...continuing with 1st 240 for Drawing gcoid %d\n", drawings[t]);
        n = kMaxViewsPerDrawing;
        run_status.write_warning = 1;
      }
      g.views_per_drawing[t] = n;
    }
  }
  g.view_total = 0;
  for (int n : g.views_per_drawing) g.view_total += n;

  const size_t nd = static_cast<size_t>(g.drawing_count);
  const size_t nv = static_cast<size_t>(g.view_total);
  for (std::vector<int>* a : {&g.drawing_slots, &g.drawing_numbers, &g.drawing_gmi_0, &g.drawing_gmi_1,
                              &g.drawing_seq, &g.drawing_gmi_2, &g.drawing_gmi_4})
    a->assign(nd, -1);
  g.drawing_gmi_3.assign(3 * nd, -1);
  for (std::vector<int>* a : {&g.view_slots, &g.view_numbers, &g.view_gmi_0, &g.view_seq, &g.view_gmi_1,
                              &g.view_gmi_2})
    a->assign(nv, -1);

  if (!g.no_drawing) {
    // The first view slot of each id, as a search from the start of the block finds it.
    std::unordered_map<int, int> view_of_id;
    for (int i = 0; i < count; ++i)
      if (slot_is(block->slots[i], GCO_VIEW)) view_of_id.emplace(block->slots[i].id, i);
    size_t base = 0;
    for (size_t t = 0; t < drawings.size(); ++t) {
      const auto* d = static_cast<const gco::drawing*>(block->slots[drawings[t]].record);
      g.drawing_slots[t] = drawings[t];
      g.drawing_numbers[t] = d->number;
      const int n = g.views_per_drawing[t];
      size_t e = base;
      // A view id not found in the block is skipped without using up an entry: ids 10, 11, 12 with
      // 11 absent fill the first two entries and leave the third at -1. The test against
      // view_count matters because n is 1 even for an empty drawing.
      if (d->view_ids)
        for (int k = 0; k < n && k < d->view_count; ++k) {
          const auto it = view_of_id.find(d->view_ids[k]);
          if (it == view_of_id.end()) continue;
          g.view_slots[e] = it->second;
          g.view_numbers[e] = static_cast<const gco::view*>(block->slots[it->second].record)->number;
          ++e;
        }
      // Moves on by the reserved count, not by the views found, so each drawing's run starts where
      // views_per_drawing says.
      base += static_cast<size_t>(n);
    }
  }

  g.view_group_count = 0;
  for (int n : g.views_per_drawing) g.view_group_count += groups_of(n);
  g.view_group_gmi.assign(static_cast<size_t>(g.view_group_count), -1);

  int f = kFirstGraphicsNumber;
  int s = kFirstSequence;
  size_t e = 0;
  size_t group = 0;
  for (size_t t = 0; t < nd; ++t) {
    // A drawing takes eight graphics numbers and one sequence number. The first gets 19 to 26 and
    // sequence 2, and its first view starts at 27 with sequence 3.
    g.drawing_gmi_0[t] = f;
    g.drawing_gmi_1[t] = f + 1;
    g.drawing_gmi_2[t] = f + 2;
    g.drawing_seq[t] = s;
    g.drawing_gmi_3[3 * t] = f + 3;
    g.drawing_gmi_3[3 * t + 1] = f + 6;
    g.drawing_gmi_3[3 * t + 2] = f + 7;
    g.drawing_gmi_4[t] = f + 4;
    f += 8;
    ++s;
    int w = 1;
    for (int k = 0; k < g.views_per_drawing[t]; ++k, ++e) {
      g.view_gmi_0[e] = f;
      g.view_gmi_1[e] = f + 1;
      g.view_seq[e] = s;
      g.view_gmi_2[e] = f + 2;
      // A group number is taken at views 0, 15, 30 and so on, which matches groups_of, the size of
      // view_group_gmi. Such a view takes five numbers instead of four: the first view has 27 to
      // 29 and group 30, and the second starts at 32.
      if (k == 0 || w == 16) {
        g.view_group_gmi[group++] = f + 3;
        if (w == 16) w = 1;
        f += 5;
      } else {
        f += 4;
      }
      ++w;
      ++s;
    }
  }
}

}  // namespace

int setup_gcf_data_4x(gco_block* block, int count) {
  // The old record goes first, so after a failure the pointer is null rather than stale.
  c4x_free_gcf_data();
  // With a count of 0, build never reads the block, so a null block gives the numbering of a part
  // without drawings.
  if (!block || (!block->slots && count > 0)) count = 0;
  if (block && count > block->count) count = block->count;
  if (count < 0) count = 0;
  try {
    // The unique_ptr frees a half-built record when build throws; the shared pointer is set only
    // once the record is complete.
    std::unique_ptr<c4x_gcf_data> g(new c4x_gcf_data);
    build(block, count, *g);
    c4x_current_gcf_data = g.release();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

void c4x_free_gcf_data() {
  delete c4x_current_gcf_data;
  c4x_current_gcf_data = nullptr;
}

}  // namespace rezur_write
