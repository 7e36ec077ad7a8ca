#pragma once
// Counting the items of a loaded bill, shared by the benchmarks: it keeps a load from being
// optimised away and lets a figure per position be checked against the file.

#include <memory>
#include <vector>

#include "gaeb/GaebModel.h"

namespace quendal::bench {

struct TItemCounts {
  long Areas = 0, Positions = 0, Notes = 0;
};

inline TItemCounts CountItems(const std::vector<std::unique_ptr<TGaebItem>>& Items) {
  TItemCounts C;
  std::vector<const std::vector<std::unique_ptr<TGaebItem>>*> Stack{&Items};
  while (!Stack.empty()) {
    const auto* List = Stack.back();
    Stack.pop_back();
    for (const auto& I : *List) {
      if (I->Kind == gkBereich) ++C.Areas;
      else if (I->Kind == gkPosition) ++C.Positions;
      else ++C.Notes;
      Stack.push_back(&I->Children);
    }
  }
  return C;
}

} // namespace quendal::bench
