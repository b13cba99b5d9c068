#pragma once
// A kernel session around one bridge test: the bridge's own state cleared before the session
// starts and again after it stops, so no test sees another's tags, attributes or options.

#include <gtest/gtest.h>

#include <vector>

#include "framework/options.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace bridgefix {

// Interface and attribute state; with `entities` also the entity properties and the bridge
// options.
inline void reset_bridge_state(bool entities) {
  reset_ps_interface_state();
  reset_ps_attribute_state();
  if (entities) {
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
  }
}

// Call last in SetUp: a session that does not start fails the test before its body.
inline void open_bridge_session(bool entities) {
  reset_bridge_state(entities);
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
}

inline void close_bridge_session(bool entities) {
  psk_clear_faults();
  psk_stop_session();
  reset_bridge_state(entities);
}

// The tags of a kernel list.
inline std::vector<int> list_items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<int> v(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) GTTGLI(&list, &first, &n, v.data(), &err);
  return v;
}

// The entities of class cls in entity (the list they came in deleted); empty on a kernel error.
inline std::vector<int> entities_of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  if (err) return {};
  std::vector<int> v = list_items(list);
  DELENT(&list, &err);
  return v;
}

}  // namespace bridgefix
