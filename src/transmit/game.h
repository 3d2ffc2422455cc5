// Game mode: the other side's moves heard on the air. Called by: the header parser.
#pragma once

#include <string_view>

namespace kelm {

// A game packet (destination "GA..."): the move number is read from payload column 34.
void GameMoveHeard(std::string_view line, int headerEnd);

}  // namespace kelm
