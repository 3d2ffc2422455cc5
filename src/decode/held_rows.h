// A row number a dialogue keeps while it asks the operator something. The receive path goes on
// meanwhile, and a full table makes room for a new station by removing its oldest row, which moves
// every later row down one: a held row follows its entry (Index() is -1 once the entry itself is
// gone), so the dialogue acts on the station it was opened on, never on the one moved into its place.
// Called by: the dialogues on a station or a status line (list commands, delete, move); the tables
// report their removals (RowRemoved).
#pragma once

namespace kelm {

enum class RowTable { Stations, StatusLines };

class HeldRow {
 public:
  HeldRow(RowTable table, int index);
  ~HeldRow();
  HeldRow(const HeldRow&) = delete;
  HeldRow& operator=(const HeldRow&) = delete;
  // The entry's row now; -1 once it was removed.
  int Index() const { return index_; }

 private:
  friend void RowRemoved(RowTable table, int index);
  RowTable table_;
  int index_;
};

// Row `index` of `table` was removed and the later rows moved down one (the tables call this).
void RowRemoved(RowTable table, int index);

}  // namespace kelm
