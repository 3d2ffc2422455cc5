// Message reception. Called by: the dispatcher (message payloads), the station table (clearing).
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Handles one message payload: `colonPos` is the ":" that opens the addressee field.
void ReceiveMessage(std::string& line, int colonPos, std::string_view sender);
// Clears the message list (with the station table).
void ClearMessages();

}  // namespace kelm
