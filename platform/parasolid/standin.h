#pragma once
// Host and test interface of the kernel stand-in: sessions, fault injection, the call log,
// the session report, entity dumps and the body text form. Only tests, the NX stand-in and
// strake's start-up include this header; the bridge itself sees ki.h, pk.h and tokens.h.

#include <deque>
#include <string>
#include <vector>

// Starts the one process-wide session in environment env (PSK_ENV_*). Tags keep counting
// across sessions, so a tag of an earlier session reads as a bad tag; they stay below
// PSK_TAG_LIMIT (10^9). 0, or 932 when a session is running, 120 for an unknown
// environment, 901 when the process has spent its tags (calls answer 901 then too).
int psk_start_session(int env);
// Ends the session and frees every entity. 0, or 931 when none is running.
int psk_stop_session();
// 1 while a session runs.
int psk_session_running();

// Fault injection. The k-th call of `routine` from now (k >= 1), or every call from the
// k-th when `every` is non-zero, changes nothing, nulls its outputs (tags 0, bodies -1)
// and returns `error` with `state` (a state with error 0 is an ordinary result: a CRTOBY
// fault, a repair status). 0, or 120 for k < 1.
int psk_fault(const char* routine, int k, int error, int state, int every);
// Arms faults from text "ROUTINE:k:error[:state[:every]],..." (PSK_FAULTS of a child
// process). 0, or 120 naming nothing armed when the text is malformed. PSK_FAULTS arms the
// first session of a process; the faults that have not fired carry over to the sessions
// after it (so a fault on the first STAMOD does not meet the STAMOD that retries).
int psk_fault_spec(const char* spec);
// Disarms every fault, PSK_FAULTS's too: the next session arms that text afresh.
void psk_clear_faults();
// Makes OUTCUR, OUTSUR and OUGEEF report `token` for geometry `tag`: the types this stand-in
// never makes, so that readers' branches for them can be run. 0, or 9001.
int psk_force_type(int tag, int token);
// Makes ROLSMK succeed (1) or fail (0) whatever the environment; -1 restores the default.
void psk_set_interface_marks(int mode);
// Forgets PK mark `mark` without rolling back (a host's undo mark deleted); the other marks
// stay. 0, or 9001 for a mark that is not set. Not a kernel call: not logged.
int psk_drop_pk_mark(int mark);

// One record per kernel call.
struct psk_call_record {
  int sequence = 0;      // from 1 in the session
  std::string routine;   // the routine's name
  std::string args;      // summary: tags, tokens, key numbers
  int error = 0;         // error word or PK result
  int state = 0;         // state or status answered (0 when the routine has none)
  int injected = 0;      // 1 when an armed fault answered
};
// The calls of the current session in order (a deque: a long session's log grows without
// moving what it holds).
const std::deque<psk_call_record>& psk_calls();
// The call log as text, a line per call: "<seq> <routine> <args> -> <error>[ state <state>]".
std::string psk_call_log_text();
void psk_clear_calls();

// Parameters, behaviours, callbacks, marks and unfreed PK arrays, one item per line, in a
// fixed order: the text is equal before and after any bridge routine that restores them.
std::string psk_session_report();
// Every live entity, one line each in tag order with all its fields (geometry definitions
// in shortest round-trip form): equal dumps mean equal sessions.
std::string psk_dump();

// Length-valued sizes of the model (OUSTAT) are multiplied by this (default 1; a session
// starts with PSK_SIZE_SCALE when set, so that a child process's file splits can be driven).
void psk_set_size_scale(double scale);

// The body text form (documented in transmit_format.md). Writes the bodies or assemblies
// `tags` (with everything they reference) to `text`; 0 or the kernel code. Reads a text
// into the current session, giving the root entities in file order; 0, 922 for a malformed
// text (nothing is added to the session), 901 when the session's tags are spent.
int psk_write_bodies(const int* tags, int count, std::string* text);
int psk_read_bodies(const std::string& text, std::vector<int>* roots);
// What the last psk_read_bodies (or GETMOD) that answered 922 found wrong, and where (empty
// after a read that succeeded).
const std::string& psk_read_bodies_fault();
// As psk_write_bodies and psk_read_bodies, also giving the session tag of each id of the
// text: (*id_tags)[id - 1] (an attribute definition read may be the session's own).
int psk_write_bodies_ids(const int* tags, int count, std::string* text,
                         std::vector<int>* id_tags);
int psk_read_bodies_ids(const std::string& text, std::vector<int>* roots,
                        std::vector<int>* id_tags);

// ---- partitions ----
// Entities are made in the current partition. The session starts in its first partition,
// named 0; others are tags of class PSK_CLASS_PARTITION, not undone by roll back.
// A new empty partition: [out] its tag. The current partition stays as it is. 0, or 931.
int psk_create_partition(int* partition);
// Makes `partition` (0 or a partition tag) current. 0, 931, or 9001 when it is neither.
int psk_set_current_partition(int partition);
// The current partition (0 with no session running).
int psk_current_partition();
// The partition an entity was made in (0 the first). 0, 931, or 9001.
int psk_partition_of(int entity, int* partition);

// ---- receiving a part file, meshing (for the NX stand-in) ----
// Receives the part file at `path` into the current partition: a header (a content
// starting with the header's first line) is skipped up to its line starting
// "**END_OF_HEADER", the body text after it is read as psk_read_bodies reads it. [out]
// roots: the bodies and assemblies of the text in file order. 0; 58 when the file cannot be
// opened; 922 when it is not a regular file, holds bytes outside the text form, has a header
// without an end, or its text is malformed (psk_read_bodies_fault says what and where); 936
// for a part newer than the kernel (TRANSMIT_VERSION above 371) unless interface parameter
// 8 is (0, 0.0). Nothing is added to the session on an error. Logged, and faults armed for
// "psk_receive_file" answer, as for a kernel routine.
int psk_receive_file(const char* path, std::vector<int>* roots);

// The part (a body or an assembly) and transform (0: none) of instance `instance`. 0, 931,
// 9001, or 9002 for an entity that is no instance.
int psk_instance_of(int instance, int* part, int* transform);

// A triangle mesh of a solid or sheet body, face by face.
struct psk_mesh {
  std::vector<int> faces;         // face tags, in the body's walk order
  std::vector<int> face_first;    // per face: its first triangle; a last entry ends the list
  std::vector<double> points;     // x y z per mesh vertex, metres (a face's vertices are its own)
  std::vector<double> normals;    // x y z per vertex: the unit normal out of the face's side
  std::vector<int> triangles;     // three vertex indices (from 0) per triangle, anticlockwise
                                  // seen from the side the normals point to
};
// Meshes `body` (Open CASCADE's incremental mesher, run serially, on a converted copy):
// mesh vertices lie on the faces' surfaces; triangles keep to about `chord` metres of them
// (the mesher's deflection, a few per cent over on curved faces) and turn by about `angle`
// radians at most (both > 0). The same body and tolerances give the same mesh. 0; 9001, 9002 for a tag that is
// no body; 9003 for a wire or minimum body or a face that cannot be meshed; 120 for a chord
// or angle not above 0. The mesh is emptied first. Logged as a kernel routine.
int psk_mesh_body(int body, double chord, double angle, psk_mesh* mesh);
