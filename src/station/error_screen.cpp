// The error handler's screens (declared in core/errors.h, which the handler itself holds below every
// subsystem): the Morse alert of a trapped error and the fatal path's diagnostic lines and question.
#include "core/errors.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "platform/screen.h"
#include "serial/serial_state.h"
#include "text/text.h"
#include "ui/morse.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

void SoundErrorAlert() { PlayMorse("EH"); }

[[noreturn]] void FatalErrorScreen(int errorNumber) {
  ShowDutiesDrawing();  // raised under an open question, the screen is still seen and answered
  auto& scr = platform::Screen();
  scr.PrintLine("");
  scr.Print("***");
  scr.Locate(13, 1);
  if (errorNumber == 7) {
    scr.PrintLine("OUT OF MEMORY!  TRY ELIMINATING SOME TSR's...");
  } else {
    const std::string& input = G.keys.KeyText.empty() ? G.ser.RxLine : G.keys.KeyText;
    scr.PrintLine("A$:" + text::Left(input, 76));
    scr.PrintLine("C$:" + text::Left(G.diag.LastAnswer, 76));
    scr.PrintLine("ES$" + text::Left(G.diag.LastOperation, 76));
    G.dec.NmeaPartialFix = false;
  }
  scr.Print("ERROR" + text::NumText(errorNumber) + " See TROUBLE.TXT.  Hit ENTER to resume or Q to Quit");
  const std::string answer = ReadLineFromKeyboard(2).value_or("");  // Esc: resume
  if (answer == "Q" || answer == "q") throw QuitProgram{1};
  G.diag.LastErrorCode = 0;
  throw RestartLoop{};
}

}  // namespace kelm
