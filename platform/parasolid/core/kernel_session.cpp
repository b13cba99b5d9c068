// The modeller as a host program starts it: STAMOD and STOMOD through the registered file
// interface, the journal of calls, the roll-back file that follows the interface marks,
// and the model size OUSTAT reports.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/frustrum.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/transmit/part_files.h"

namespace {

constexpr int kMaxName = 256;

// Files of the session STAMOD started; all zero otherwise.
struct kernel_files {
  bool kernel = false;
  psk_frustrum fr;
  int journal = 0;                  // stream, 0 when no journal
  int rollback = 0;                 // stream, 0 until the first mark
  std::vector<int64_t> mark_ends;   // end of each mark's record in the roll-back file
};
// A session started by psk_start_session alone leaves `kernel` false, and the journal and
// roll-back functions below then do nothing.
kernel_files g_files;

// Answers the file interface's own status. The length goes with the text, so no terminator is
// written.
int write_stream(int guise, int stream, const std::string& text) {
  if (!g_files.fr.write) return PSK_FR_WRITE_FAIL;
  const int n = static_cast<int>(text.size());
  int status = PSK_FR_OK;
  g_files.fr.write(&guise, &stream, &n, text.data(), &status);
  return status;
}

int seek_rollback(int64_t at) {
  if (!g_files.fr.seek) return PSK_FR_SEEK_FAIL;
  const int guise = PSK_FR_ROLLBACK;
  int status = PSK_FR_OK;
  g_files.fr.seek(&guise, &g_files.rollback, &at, &status);
  return status;
}

int tell_rollback(int64_t* at) {
  if (!g_files.fr.tell) return PSK_FR_SEEK_FAIL;
  const int guise = PSK_FR_ROLLBACK;
  int status = PSK_FR_OK;
  g_files.fr.tell(&guise, &g_files.rollback, at, &status);
  return status;
}

// The roll-back file is opened when the first mark is set, at the size parameter 5 asks.
int open_rollback() {
  // One stream serves every mark of the session; later marks reuse it.
  if (g_files.rollback) return PSK_FR_OK;
  if (!g_files.fr.open_rollback) return PSK_FR_OPEN_FAIL;
  int size_wanted = 0, size = 0, stream = 0, status = PSK_FR_OK;
  double unused = 0.0;
  psk_param_get(PSK_PARAM_ROLLBACK_SIZE, &size_wanted, &unused);
  const int least = 0;
  g_files.fr.open_rollback(&least, &size_wanted, &size, &stream, &status);
  // Stream 0 stands for "not open" in g_files, so an OK status with no positive stream counts as a
  // failure.
  if (status != PSK_FR_OK || stream <= 0) return status ? status : PSK_FR_OPEN_FAIL;
  g_files.rollback = stream;
  return PSK_FR_OK;
}

// Zeroes the stream once it is closed, so closing it a second time does nothing.
void close_stream(int guise, int* stream) {
  if (!*stream || !g_files.fr.close) return;
  const int keep = PSK_FR_CLOSE_KEEP;
  int status = PSK_FR_OK;
  g_files.fr.close(&guise, stream, &keep, &status);
  *stream = 0;
}

}  // namespace

// Takes finished calls from psk_leave. A line reads like "7 DELENT entity 42 -> 0", with the state
// and the injected flag added only when set.
void psk_journal_call(const psk_call_record& rec) {
  if (!g_files.journal) return;
  std::string line = std::to_string(rec.sequence) + " " + rec.routine + " " + rec.args + " -> " +
                     std::to_string(rec.error);
  if (rec.state) line += " state " + std::to_string(rec.state);
  if (rec.injected) line += " injected";
  line += '\n';
  write_stream(PSK_FR_JOURNAL, g_files.journal, line);
}

// Streams are closed before the interface's stop function runs. The reset at the end makes a
// second call harmless.
void psk_close_kernel_files() {
  if (!g_files.kernel) return;
  close_stream(PSK_FR_JOURNAL, &g_files.journal);
  close_stream(PSK_FR_ROLLBACK, &g_files.rollback);
  if (g_files.fr.stop) {
    int status = PSK_FR_OK;
    g_files.fr.stop(&status);
  }
  g_files = kernel_files{};
}

// Called after ki_marks has changed; compares the count of marks with the count of record ends to
// see which way to go. ROLSMK takes its mark back when this answers an error.
int psk_rollback_follow_marks() {
  if (!g_files.kernel) return 0;
  const size_t n = psk_state().ki_marks.size();
  std::vector<int64_t>& ends = g_files.mark_ends;
  // One record is written per call, which suits a caller that adds one mark at a time.
  if (ends.size() < n) {
    // A new mark: its record goes after the last live one.
    if (open_rollback() != PSK_FR_OK) return PSK_ERR_UNSUPPORTED;
    int64_t at = 0;
    // With ends {14, 28} the third mark's record starts at 28, over whatever a rolled-back mark
    // left there.
    if (seek_rollback(ends.empty() ? 0 : ends.back()) != PSK_FR_OK) return PSK_ERR_UNSUPPORTED;
    const std::string record =
        "mark " + std::to_string(n) + " undo " + std::to_string(psk_state().undo_length) + "\n";
    // The end comes from the interface's tell, not from the record's length, because it is handed
    // back to seek later.
    if (write_stream(PSK_FR_ROLLBACK, g_files.rollback, record) != PSK_FR_OK ||
        tell_rollback(&at) != PSK_FR_OK)
      return PSK_ERR_UNSUPPORTED;
    ends.push_back(at);
    return 0;
  }
  // Back at the last mark left: later records are written over.
  ends.resize(n);
  if (g_files.rollback) seek_rollback(ends.empty() ? 0 : ends.back());
  return 0;
}

void STAMOD(const int* journal, const int* length, const char* name, const int* zero, void*,
            int* version, int* ifail) {
  *version = 0;
  if (psk_session_running()) {
    // A session is there to log in, so this refusal is logged and can be replaced by an armed
    // fault. The refusals further down come before any session exists and leave no record.
    psk_call_ctx c = psk_enter("STAMOD", "journal %d", *journal);
    if (psk_fired(c, ifail)) return;
    *ifail = psk_leave(c, PSK_ERR_RUNNING);
    return;
  }
  const int n = *length;
  // A null name is accepted only with length 0.
  if ((*journal != 0 && *journal != 1) || *zero != 0 || n < 0 || n > kMaxName ||
      (n > 0 && !name)) {
    *ifail = PSK_ERR_BAD_VALUE;
    return;
  }
  const psk_frustrum* fr = psk_registered_frustrum();
  // Seek, tell and open_rollback are not demanded here: without them the session runs, but ROLSMK
  // answers unsupported.
  if (!fr || !fr->start || !fr->stop || !fr->open_write || !fr->write || !fr->close) {
    *ifail = PSK_ERR_NO_FRUSTRUM;
    return;
  }
  int status = PSK_FR_OK;
  fr->start(&status);
  if (status != PSK_FR_OK) {
    *ifail = PSK_ERR_NO_FRUSTRUM;
    return;
  }
  psk_start_session(PSK_ENV_PS);
  g_files = kernel_files{};
  g_files.kernel = true;
  // A copy, so the session keeps these functions even if the host registers others later.
  g_files.fr = *fr;
  const std::string key = n > 0 ? std::string(name, static_cast<size_t>(n)) : std::string();
  // psk_enter needs a running session, hence this late call. The line itself is written by
  // psk_leave, after the journal has been opened, so STAMOD is the first call in its own journal.
  psk_call_ctx c = psk_enter("STAMOD", "journal %d name %s", *journal, key.c_str());
  // An injected fault takes the same way out as a journal that will not open: the session just
  // started is stopped again.
  int err = c.fired ? c.fault_error : 0;
  if (!err && *journal == 1) {
    const int guise = PSK_FR_JOURNAL, format = PSK_FR_TEXT;
    static const char kHeader[] = "SCH=psk_1;UNITS=m;";
    const int header_length = static_cast<int>(sizeof kHeader - 1);
    int stream = 0;
    status = PSK_FR_OK;
    g_files.fr.open_write(&guise, &format, key.data(), &n, kHeader, &header_length, &stream,
                          &status);
    if (status != PSK_FR_OK || stream <= 0) err = PSK_ERR_JOURNAL;
    else g_files.journal = stream;
  }
  if (err) {
    // Nothing is left running.
    psk_leave(c, err);
    // This also closes the streams and stops the file interface, so it must follow psk_leave,
    // which still writes to the log.
    psk_stop_session();
    *ifail = err;
    return;
  }
  *version = PSK_KERNEL_VERSION;
  *ifail = psk_leave(c, 0);
}

// psk_leave comes before the stop because stopping closes the journal and the call log. A fired
// fault leaves the session running.
void STOMOD(int* ifail) {
  psk_call_ctx c = psk_enter("STOMOD", "%s", "");
  if (psk_fired(c, ifail)) return;
  psk_leave(c, 0);
  psk_stop_session();
  *ifail = 0;
}

void OUSTAT(const int* token, double* value, int* ifail) {
  psk_call_ctx c = psk_enter("OUSTAT", "token %d", *token);
  *value = 0.0;
  if (psk_fired(c, ifail)) return;
  const psk_session_state& s = psk_state();
  // Both totals are running sums, scaled only when read: three entities made at 64 each with a
  // scale of 2 add 384 to the bytes made.
  if (*token == PSK_STATUS_BYTES_MADE) {
    *value = s.bytes_made * s.size_scale;
  } else if (*token == PSK_STATUS_BYTES_FREED) {
    *value = s.bytes_freed * s.size_scale;
  } else {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  *ifail = psk_leave(c, 0);
}
