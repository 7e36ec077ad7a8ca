#pragma once
// What the window tells about a loaded bill: its positions and areas counted over the whole
// tree, and the four summary lines (project, LV, format and exchange phase, the counts with the
// net total when the bill carries prices).

#include <memory>
#include <string>
#include <vector>

#include "gaeb/GaebModel.h"

namespace quendal {

// Adds the positions and areas of Items and of all their children to the two counters; notes
// count nothing.
void CountItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, int& Positions, int& Areas);

// The four lines joined by line feeds.
std::u16string BillSummary(const TGaebDoc& Doc, int Positions, int Areas);

} // namespace quendal
