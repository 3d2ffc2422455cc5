// The screen regions and the operator's question and menu routines: the message, status and note
// fields at the top, the setup and operating status lines, the question line and the prompt line
// at the bottom, doze mode, the title screen, and the waits. Called by every page and menu.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// ShowStatus, ShowWarning, ShowPromptLine, AskLine, WaitSeconds, ClearScreen, ShowMenuLine,
// DrawSetupStatus, DrawOperStatus: see serial/handoffs.h; AskNumber, EchoPacketLine: see
// decode/handoffs.h.
// Row 1, columns 12-54 (43 characters); nothing while dozing.
void ShowMessage(std::string_view text);
// Row 2, column 54: padded to 26, cut to 27 characters; drawn even while dozing.
void ShowNote(std::string_view text);
// Shows `text` on the question line without waiting for an answer (the answer "X" given in
// advance ends the question at once).
void ShowOnQuestionLine(std::string_view text);
// The one-key menu on the prompt line; `menuText` "H" means "Hit any key to continue...".
void AskKey(std::string& keyOut, std::string_view menuText);
// The letter a one-key menu answer names: the key itself, '\0' for an extended key or no key.
char AnswerLetter(const std::string& key);
// Turns an on/off switch a menu names over; returns its new state.
bool Toggle(bool& on);
// Waits up to 30 s for a key, upper-cased; Enter and a timeout give "".
void WaitKey(std::string& keyOut);
// Prints at the text cell of a virtual map point, only inside the screen.
void PrintAtVirtual(std::string_view text, float x, float y);
void ShowTitleScreen();
// Recomputes the derived row positions; sets `pendingKeyOut` to the key that shows the page again.
void ComputeScreenRows(std::string& pendingKeyOut);
// Reads one line from the keyboard with echo and editing at the cursor (Enter ends it). A `masked`
// line (a passcode) is echoed as "*". Esc cancels the line: nothing (std::nullopt) is returned.
std::optional<std::string> ReadLineFromKeyboard(int maxLength = 78, bool masked = false);
// Reads one key without waiting ("" none); also draws the screen when the loop goes idle.
std::string InKey();

}  // namespace kelm
