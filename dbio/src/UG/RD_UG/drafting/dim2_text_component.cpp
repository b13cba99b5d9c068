// The text lines of an annotation's text component, through NX Open.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_text.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen.h"

// Fetches the rows of one text component, index counting from 0. On success the caller owns the
// array and its rows, both allocated with new[], and the result is the row count. A null display
// part, an object that is not an annotation, an index out of range, an empty text, a failed
// allocation or an NXException gives 0 with *lines null.
int get_annotation_text_component_data(tag_t tag, int index, char*** lines) {
  if (!lines) return 0;
  *lines = nullptr;
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    auto* a = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(tag));
    if (!display || !a) return 0;
    const std::vector<NXOpen::Annotations::TextComponent*> texts =
        display->Annotations()->CreateComponentData(a)->GetTextComponents();
    if (index < 0 || index >= static_cast<int>(texts.size()) || !texts[static_cast<size_t>(index)]) return 0;
    const std::vector<NXOpen::NXString> text = texts[static_cast<size_t>(index)]->GetText();
    if (text.empty()) return 0;
    auto** out = new (std::nothrow) char*[text.size()]();
    if (!out) return 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const std::string& s = text[i].Text();
      // The buffer is zero-filled and longer than the text, so the copied bytes end in a
      // terminator.
      out[i] = new (std::nothrow) char[s.size() + 5]();
      if (!out[i]) {
        // Rows before i are the ones allocated so far.
        for (size_t k = 0; k < i; ++k) delete[] out[k];
        delete[] out;
        return 0;
      }
      std::memcpy(out[i], s.data(), s.size());
    }
    *lines = out;
    return static_cast<int>(text.size());
  } catch (const NXOpen::NXException& e) {
    progress_error("NXException thrown in get_annotation_text_component_data for tag %d, component index %d:\n%s\n",
                   static_cast<int>(tag), index, e.Message());
  }
  return 0;
}
