// The records of the global store as a whole: a copy of them to start again from, for the fuzz
// targets and the benchmarks that run many inputs from one prepared station. ResetStation() is
// declared with the store (core/state.h).
#pragma once

#include <memory>

namespace kelm {

// Every record of the store but the serial state, which owns the open ports and is never copied.
struct StoreSnapshot;
struct StoreSnapshotDeleter {
  void operator()(StoreSnapshot* s) const;
};
using StoreSnapshotPtr = std::unique_ptr<StoreSnapshot, StoreSnapshotDeleter>;

// A copy of the store as it is now.
StoreSnapshotPtr TakeStoreSnapshot();
// Puts every copied record back; the serial state stays as it is.
void RestoreStoreSnapshot(const StoreSnapshot& snapshot);

}  // namespace kelm
