// Bulletins and announcements heard or sent. Called by: message reception, the message step.
#pragma once

#include <string_view>

namespace kelm {

// Files a bulletin on the bulletin page: `colonPos` is the ":" before the addressee field.
void FileBulletin(std::string_view line, int colonPos, std::string_view sender, std::string_view addressee);

}  // namespace kelm
