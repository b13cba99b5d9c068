#pragma once
// User interface: message dialogs. Routines return 0 or a status (uf_types.h).

#include "platform/nxopen/uf_types.h"

// Dialog types.
constexpr int UF_UI_MESSAGE_ERROR = 0;
constexpr int UF_UI_MESSAGE_WARNING = 1;
constexpr int UF_UI_MESSAGE_INFORMATION = 2;
constexpr int UF_UI_MESSAGE_QUESTION = 3;
// The response of a dialog shown without buttons of the caller's (its OK button).
constexpr int UF_UI_OK = 1;

// Up to three buttons of the caller's: shown (1) or not, the label, the response it gives.
struct nx_ui_message_buttons {
  int button1 = 0, button2 = 0, button3 = 0;
  const char* label1 = nullptr;
  const char* label2 = nullptr;
  const char* label3 = nullptr;
  int response1 = 1, response2 = 2, response3 = 3;
};

// Shows a message dialog titled `title` of `type` (UF_UI_MESSAGE_*) with `n_lines` lines
// (a line may be null), translated (1) or not (0), with the caller's buttons (null: OK
// only), and waits for the user; [out] the response of the button pressed (the first shown
// button's, or UF_UI_OK without buttons; an armed answer gives another). 990003 outside an
// interactive session, 990008 for a type, count or translation flag out of range, lines
// null for a count above 0, or buttons with none shown.
int UF_UI_message_dialog(const char* title, int type, char** lines, int n_lines, int translate,
                         const nx_ui_message_buttons* buttons, int* response);
