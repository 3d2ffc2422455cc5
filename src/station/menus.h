// The station core's menus: FILE (with its PRINT submenu), INPUT (with INPUT MY) and OPERATIONS.
// Each is one line answered by one key; most items call into the subsystem that owns the data.
// Called by: the key dispatcher (F, I, O).
#pragma once

namespace kelm {

void FileMenu();
void InputMenu();
void OperationsMenu();

}  // namespace kelm
