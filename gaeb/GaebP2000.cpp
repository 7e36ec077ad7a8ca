#include "gaeb/GaebP2000.h"

namespace quendal {

TP2Node::~TP2Node() {
  // Files can nest sections without bound: free the subtree iteratively.
  std::vector<std::unique_ptr<TP2Node>> Pending = std::move(Children);
  Children.clear();
  while (!Pending.empty()) {
    std::unique_ptr<TP2Node> Node = std::move(Pending.back());
    Pending.pop_back();
    for (auto& C : Node->Children) Pending.push_back(std::move(C));
    Node->Children.clear();
  }
}

void TP2NodeDeleter::operator()(TP2Node* Node) const noexcept { delete Node; }

std::u16string TP2Node::Val(std::u16string_view K) const {
  for (const auto& [Key, Value] : Keys)
    if (SameTextAscii(Key, K)) return Value;
  return {};
}

const TP2Node* TP2Node::Child(std::u16string_view N) const {
  for (const auto& C : Children)
    if (SameTextAscii(C->Name, N)) return C.get();
  return nullptr;
}

std::unique_ptr<TGaebDoc> LoadP2000File(const std::u16string& FileName) {
  (void)FileName;
  throw Exception(u"GAEB 2000 wird noch nicht gelesen.");
}

} // namespace quendal
