// Partitions: the current one receives every entity made. The session's first partition is
// 0; the others are entities of their own, made outside the undo log.

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

int psk_create_partition(int* partition) {
  if (partition) *partition = 0;
  if (!psk_session_running()) return PSK_ERR_NOT_STARTED;
  if (!partition) return PSK_ERR_BAD_VALUE;
  if (psk_tags_left() < PSK_TAG_RESERVE) return PSK_ERR_OUT_OF_MEMORY;
  psk_session_state& st = psk_state();
  // A partition takes no identifier of the partition it is made from.
  auto it = st.identifier_counter.find(st.current_partition);
  const bool had = it != st.identifier_counter.end();
  const int before = had ? it->second : 0;
  const int tag = psk_new_unlogged(PSK_CLASS_PARTITION);
  if (had) st.identifier_counter[st.current_partition] = before;
  else st.identifier_counter.erase(st.current_partition);
  // Written in place: a partition is never in the undo log.
  st.ents[static_cast<size_t>(tag - st.tag_base)].identifier = 0;
  *partition = tag;
  return 0;
}

int psk_set_current_partition(int partition) {
  if (!psk_session_running()) return PSK_ERR_NOT_STARTED;
  if (partition != 0 && !psk_get_class(partition, PSK_CLASS_PARTITION, nullptr))
    return PSK_ERR_BAD_TAG;
  psk_state().current_partition = partition;
  return 0;
}

int psk_current_partition() {
  return psk_session_running() ? psk_state().current_partition : 0;
}

int psk_partition_of(int entity, int* partition) {
  if (partition) *partition = 0;
  if (!psk_session_running()) return PSK_ERR_NOT_STARTED;
  const psk_entity* e = psk_get(entity);
  if (!e) return PSK_ERR_BAD_TAG;
  if (partition) *partition = e->partition;
  return 0;
}
