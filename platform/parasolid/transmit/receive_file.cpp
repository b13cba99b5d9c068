// psk_receive_file: a part file named by its path, received into the current partition (the
// NX stand-in's import of the file kestrow files).

#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/transmit/body_text.h"
#include "platform/parasolid/transmit/part_files.h"

int psk_receive_file(const char* path, std::vector<int>* roots) {
  if (roots) roots->clear();
  psk_call_ctx c = psk_enter("psk_receive_file", "path %s", path ? path : "");
  if (c.fired) return psk_leave(c, c.fault_error, c.fault_state);
  if (!path || !*path || !roots) return psk_leave(c, PSK_ERR_BAD_VALUE);
  psk_tx_set_read_fault("");
  std::string content, why;
  int err = psk_read_file_at(path, &content, &why);
  if (err && !why.empty()) psk_tx_set_read_fault(why);
  std::string body;
  int version = 0;
  if (!err) {
    err = psk_split_part_file(content, &body, &version);
    if (err)
      psk_tx_set_read_fault("header: no line starting **END_OF_HEADER, or a TRANSMIT_VERSION "
                            "that is not a number");
  }
  int check = 0;
  double check_real = 0.0;
  psk_param_get(PSK_PARAM_TRANSMIT_VERSION_CHECK, &check, &check_real);
  if (!err && version > PSK_KERNEL_VERSION && !(check == 0 && check_real == 0.0))
    err = PSK_ERR_NEWER_VERSION;
  if (!err) err = psk_read_bodies(body, roots);
  if (!err && roots->empty()) {
    psk_tx_set_read_fault("no root");
    err = PSK_ERR_BAD_TRANSMIT;
  }
  return psk_leave(c, err);
}

int psk_instance_of(int instance, int* part, int* transform) {
  *part = *transform = 0;
  if (!psk_session_running()) return PSK_ERR_NOT_STARTED;
  int err = 0;
  const psk_entity* e = psk_get_class(instance, PSK_CLASS_INSTANCE, &err);
  if (!e) return err;
  *part = e->geom;
  *transform = e->link[0];
  return 0;
}
