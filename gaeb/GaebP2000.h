#pragma once
// The GAEB 2000 reader: file text, character set, section tree and the bill.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gaeb/GaebModel.h"

namespace quendal {

// One section of a GAEB 2000 file with its key lines and subsections.
class TP2Node {
public:
  TP2Node(std::u16string AName, TP2Node* AParent) : Name(std::move(AName)), Parent(AParent) {}
  ~TP2Node();
  TP2Node(const TP2Node&) = delete;
  TP2Node& operator=(const TP2Node&) = delete;

  // First value / child whose key / name equals K / N, ASCII case folded.
  std::u16string Val(std::u16string_view K) const;
  const TP2Node* Child(std::u16string_view N) const;

  std::u16string Name;
  TP2Node* Parent = nullptr;
  std::vector<std::pair<std::u16string, std::u16string>> Keys;
  std::vector<std::unique_ptr<TP2Node>> Children;
};

std::unique_ptr<TGaebDoc> LoadP2000File(const std::u16string& FileName);

} // namespace quendal
