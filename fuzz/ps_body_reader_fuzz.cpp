// The body reader on every body of a stand-in text: no crash, and the slot array it is given
// is never written past its capacity.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/body_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int kCapacity = 96;
constexpr int kTaken = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  reset_options();
  reset_run_state();
  reset_masks();
  reset_ps_interface_state();
  if (psk_start_session(PSK_ENV_PS) != 0) __builtin_trap();
  std::vector<int> roots;
  if (psk_read_bodies(text, &roots) == 0) {
    // One extra slot past the capacity the reader is told of, which it must leave alone.
    std::vector<gco_slot> slots(kCapacity + 1);
    int top = 0;
    for (int i = 0; i < kTaken; ++i)
      if (put_read_slot(slots.data(), top++, GCO_POINT, 'n', 900 + i, nullptr) != 0)
        __builtin_trap();
    for (int root : roots) {
      int type = 0;
      if (PK_BODY_ask_type(root, &type) != 0) continue;
      int mergen = 0;
      RD_ps_body(root, slots.data(), kCapacity, &top, &mergen);
      if (top < kTaken || top > kCapacity) __builtin_trap();
      for (int i = top; i <= kCapacity; ++i)
        if (slots[static_cast<size_t>(i)].header || slots[static_cast<size_t>(i)].record)
          __builtin_trap();
    }
    for (int i = kCapacity; i >= 0; --i)
      if (slots[static_cast<size_t>(i)].header) free_read_slot(slots.data(), i);
  }
  psk_stop_session();
  return 0;
}
