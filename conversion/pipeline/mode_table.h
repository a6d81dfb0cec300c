// The conversion modes, one row each: everything that makes a mode what it is. The
// encoding guard, the steps, the charset tag step, the run, the window's pages and the
// command line all read the rows; no other code asks which mode it is.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "conversion/pipeline/conversion.h"

namespace orvela {

enum class ConversionMode {
  RbGB2GBK,
  RbGBK2GB,
  RbGB2Big5,
  RbBig52GB,
  RbBig52GBK,
  RbGBK2Big5,
  RbGB2Utf8,
  RbBig52Utf8,
  RbUtf82GB,
  RbUtf82Big5,
  RbUtf8Sc2Tc,
  RbUtf8Tc2Sc,
};

// The window's page that offers the mode.
enum class ModePage { kChinese, kUtf8 };

// A mode is a conversion with a name and a place in the window.
struct ModeRow : Conversion {
  ConversionMode mode;
  std::string_view name;     // on the command line
  std::string_view caption;  // beside its radio button
  ModePage page;
  int tabOrder;  // of its radio button among its page's modes
};

// Every mode, pages in order and each page's modes in the order it shows them.
std::span<const ModeRow> ModeRows();
const ModeRow& RowOf(ConversionMode mode);
// The modes a page offers, in order.
std::vector<ConversionMode> ModesOn(ModePage page);
// By command-line name.
std::optional<ConversionMode> ModeFromName(std::string_view name);

}  // namespace orvela
