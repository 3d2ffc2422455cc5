// Help for the one-key setup menus: "?" at such a menu lists each of its items with the settings
// it changes, by the names --set and `kelm --settings` know them, their values now and what they
// do (from the table of settings), and asks the menu again below that list.
// Entry point: AskMenuKey. Called by: the SETUP menu and its submenus, the GPS menus.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelm {

// One item of a menu: its key, its word in the menu, the settings it changes (names separated by
// blanks, "" none) and, for an item that changes no setting, what it does.
struct MenuItemHelp {
  char key;
  std::string_view item;
  std::string_view settings;
  std::string_view note = "";
};

// AskKey with `menuText`; the answer "?" shows the help of `items` under `title` and asks again
// with the help on the screen (which is cleared, and the page redrawn, once a choice is made).
void AskMenuKey(std::string& key, std::string_view menuText, std::string_view title,
                std::initializer_list<MenuItemHelp> items);

}  // namespace kelm
