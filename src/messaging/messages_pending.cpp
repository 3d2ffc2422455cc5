// Message reception before it is built: messages are not stored.
#include "messaging/messages.h"

namespace kelm {

void ReceiveMessage(std::string&, int, std::string_view) {}
void ClearMessages() {}

}  // namespace kelm
