#pragma once
// Test interface of the JT toolkit stand-in: reset, fault injection, the call log, the file
// version, the session report and the canonical dump of what the writers built. Only tests,
// testsupport/ and fuzz targets include this header.

#include <cstddef>
#include <deque>
#include <string>

// Frees every entity and handed-out text, clears faults and the call log, and sets the file
// version back to its default (JTK_FILE_VERSION when set, else 19) and the XT units to none.
// Entity and node ordinals start at 1 again.
void jtk_reset();

// Fault injection. The k-th call of `method` from now (k >= 1), or every call from the k-th
// when `every` is non-zero, changes nothing: a call that hands out an entity gives null,
// any other answers `result`. `method` is "Class::method" as the call log names it
// ("JtkEntityFactory::createPointSet", "JtkPolygonSet::addPrimitive"), or the bare method
// name for that method of any class. 1, or 0 for k < 1 or no method (nothing armed).
int jtk_fault(const char* method, int k, int result, int every);
// Arms faults from text "METHOD:k:result[:every],..." (JTK_FAULTS arms the first calls of a
// process, e.g. a child's). 1, or 0 when the text is malformed (nothing armed).
int jtk_fault_spec(const char* spec);
void jtk_clear_faults();

// One record per toolkit call.
struct jtk_call_record {
  int sequence = 0;     // from 1 after a reset
  std::string method;   // "Class::method"
  std::string self;     // the entity called ("#<ordinal>"), empty for a factory call
  std::string args;     // arguments: entities "#<ordinal>", arrays by their value count
  std::string result;   // the int, or the entity handed out ("#<ordinal>", "null")
  int injected = 0;     // 1 when an armed fault answered
};
// The calls since the last reset or clear, the last 1000000 of them by default (a deque: a
// long session's log grows without moving what it holds).
const std::deque<jtk_call_record>& jtk_calls();
// Keeps at most `limit` calls in memory, dropping the oldest (0: none; the call log file
// still gets every line). Kept across resets.
void jtk_set_call_log_limit(size_t limit);
// A line per call: "<seq> <method>[ <self>](<args>) -> <result>[ injected]". JTK_CALL_LOG=file
// appends the same lines to the file.
std::string jtk_call_log_text();
void jtk_clear_calls();

// The file version code JtkEntityFactory::fileVersion reports (19 JT 10.0 by default;
// 13-18 JT 9.0-9.5).
void jtk_set_file_version(int code);
// How the toolkit asks the kernel whether a tag is a live body (1) or not (0): the host that
// runs the kernel session installs it (null: none installed). JtkPart::setXTBody and
// addXTBody refuse a tag of 0 or below, a tag the check calls no body, and any body before
// the XT units are set. Kept over jtk_reset.
void jtk_set_xt_body_check(int (*live_body)(int tag));

// Texts handed out and not deleted, bad frees, and the loose entities (made, alive, and
// held by no parent; nodes are never loose): one item a line, in a fixed order.
std::string jtk_session_report();

// The whole session as text (dump_format.md): the file version and XT units, each top node
// depth first (an entity's header, its recorded calls in order, then what it holds), then
// the loose entities. No pointer or clock: equal sessions give equal bytes.
std::string jtk_dump();
// What JtkCADExporter::exportProduct writes: the same layout, with only the tree of root's
// top node and the trees its instances place (no other node, no loose section).
class JtkEntity;
std::string jtk_dump_product(const JtkEntity* root);

// The number of entities alive (made and not freed).
int jtk_live_entities();
