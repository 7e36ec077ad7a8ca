#pragma once
// The GAEB 2000 reader: file text, character set, section tree and the bill.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebModel.h"

namespace quendal {

// One section of a GAEB 2000 file with its key lines and subsections.
class TP2Node {
public:
  TP2Node(std::u16string AName, TP2Node* AParent) : Name(std::move(AName)), Parent(AParent) {}
  // Frees the subtree without recursion (FreeChildren): files may nest
  // sections without bound.
  ~TP2Node();
  TP2Node(const TP2Node&) = delete;
  TP2Node& operator=(const TP2Node&) = delete;

  // First value / child whose key / name equals K / N, ASCII case folded;
  // empty / null when there is none.
  std::u16string Val(std::u16string_view K) const;
  const TP2Node* Child(std::u16string_view N) const;
  // The same lookup on a node that may be null: null in, null out.
  static const TP2Node* Child(const TP2Node* Node, std::u16string_view N);

  std::u16string Name;
  TP2Node* Parent = nullptr;
  std::vector<std::pair<std::u16string, std::u16string>> Keys;
  std::vector<std::unique_ptr<TP2Node>> Children;
};

// Areas may nest at most this deep; deeper files are refused, so that every
// later walk of the bill stays bounded.
inline constexpr int MaxAreaDepth = 256;
// Most levels an ordinal number may have; every number is sliced with all of
// them, so their count bounds the work per item.
inline constexpr int MaxLevels = 64;

// Builds the bill of one GAEB 2000 file from its section tree. One builder per file.
class TP2Builder {
public:
  TP2Builder() = default;
  // The tree is only read; the items refer to its sections.
  std::unique_ptr<TGaebDoc> Build(const TP2Node& Root);

private:
  std::u16string FormatOZ(std::u16string_view Raw) const;
  void BuildItems(const TP2Node& Section, std::vector<std::unique_ptr<TGaebItem>>& Target);

  std::vector<std::int32_t> FLens;
};

bool IsAllDigits(std::u16string_view S);

// The text of a whole GAEB 2000 file: UTF-8 after a byte-order mark or with
// "[Zeichensatz]UTF" in the first 8192 bytes, code page 850 with "OEM"/"IBM",
// Windows-1252 otherwise. Invalid UTF-8 raises.
std::u16string DecodeP2000Text(const TBytes& Bytes);

// Splits the text into lines and builds the section tree. Never raises of its own.
std::unique_ptr<TP2Node> ParseSections(std::u16string_view S);

std::unique_ptr<TGaebDoc> LoadP2000File(const std::u16string& FileName);

} // namespace quendal
