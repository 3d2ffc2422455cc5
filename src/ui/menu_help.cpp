// Help for the one-key setup menus (see menu_help.h).
#include "ui/menu_help.h"

#include <algorithm>
#include <vector>

#include "core/setting_table.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  for (size_t at = 0; at < s.size();) {
    const size_t start = s.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(s.find(' ', start), s.size());
    words.emplace_back(s.substr(start, end - start));
    at = end;
  }
  return words;
}

// A help line of at most 80 columns, cut at a word's end.
std::string Fit(const std::string& line) {
  if (line.size() <= 80) return line;
  const size_t blank = line.rfind(' ', 80);
  return text::RTrim(line.substr(0, blank == std::string::npos || blank < 40 ? 80 : blank));
}

// The lines of the help of `items`: each item's key and word, then each setting it changes with
// its value and what it does, or the note of an item that changes none.
std::string MenuHelpLines(std::initializer_list<MenuItemHelp> items) {
  std::string out;
  for (const MenuItemHelp& item : items) {
    std::string lead = text::Pad(std::string(" ") + item.key + "  " + std::string(item.item), 15);
    const std::vector<std::string> names = Words(item.settings);
    if (names.empty()) out += Fit(lead + std::string(item.note)) + "\n";
    for (const std::string& name : names) {
      const SettingDef* def = FindSetting(name);
      const std::string shown = def ? name + "=" + SettingValueText(*def, G.set) : name;
      const std::string what = def ? std::string(def->description) : std::string();
      out += Fit(lead + text::Pad(shown, 24) + " " + what) + "\n";
      lead = std::string(15, ' ');
    }
  }
  return out;
}

}  // namespace

void AskMenuKey(std::string& key, std::string_view menuText, std::string_view title,
                std::initializer_list<MenuItemHelp> items) {
  AskKey(key, menuText);
  if (key != "?") return;
  // The help stays on the screen while the menu waits for the choice.
  auto& scr = platform::Screen();
  ClearScreen();
  scr.PrintAt(2, 1, text::Left(" " + std::string(title) + ": each item and the setting it changes (--set NAME=VALUE)", 80));
  int row = 4;
  const std::string lines = MenuHelpLines(items);
  for (size_t at = 0; at < lines.size() && row <= G.scr.ScreenRows - 3; ++row) {
    const size_t end = lines.find('\n', at);
    scr.PrintAt(row, 1, lines.substr(at, end - at));
    at = end + 1;
  }
  do {
    AskKey(key, menuText);
  } while (key == "?");
  ClearScreen();
  G.scr.RedrawPending = true;
}

}  // namespace kelm
