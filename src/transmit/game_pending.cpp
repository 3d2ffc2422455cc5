// Game mode before it is built: moves are not counted.
#include "transmit/game.h"

namespace kelm {

void GameMoveHeard(std::string_view, int) {}

}  // namespace kelm
