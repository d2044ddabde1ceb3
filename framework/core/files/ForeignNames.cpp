#include "framework/core/files/ForeignNames.h"

namespace framework::foreignnames {
namespace {

constexpr char32_t kBase = 0xF000;
constexpr std::string_view kSpecial = "\"*:<>?\\|";  // U+F020 onwards
constexpr char32_t kTrailingSpace = 0xF028;
constexpr char32_t kTrailingDot = 0xF029;

// The three bytes of UTF-8 for a character of U+F000-U+F0FF.
std::string Utf8(char32_t c) {
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// The private-use character at name[at], when the three bytes there are one
// of U+F001-U+F029; 0 otherwise.
char32_t StandInAt(std::string_view name, std::size_t at) {
  if (at + 3 > name.size() || static_cast<unsigned char>(name[at]) != 0xEF) return 0;
  const auto b1 = static_cast<unsigned char>(name[at + 1]);
  const auto b2 = static_cast<unsigned char>(name[at + 2]);
  if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  const char32_t c = 0xF000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  return c >= kBase + 1 && c <= kTrailingDot ? c : 0;
}

}  // namespace

std::string ToDisk(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
  // A name of nothing but dots ("." and "..") has no other spelling.
  if (end == 0) return std::string(name);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const std::size_t special = kSpecial.find(name[i]);
    if (i >= end) {
      out += Utf8(c == ' ' ? kTrailingSpace : kTrailingDot);
    } else if (c >= 0x01 && c <= 0x1F) {
      out += Utf8(kBase + c);
    } else if (special != std::string_view::npos) {
      out += Utf8(kBase + 0x20 + static_cast<char32_t>(special));
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string FromDisk(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const char32_t c = StandInAt(name, i);
    if (c == 0) {
      out += name[i++];
    } else if (c < kBase + 0x20) {
      out += static_cast<char>(c - kBase);
      i += 3;
    } else if (c < kTrailingSpace) {
      out += kSpecial[c - kBase - 0x20];
      i += 3;
    } else {
      // A space or a dot only where the run of them ends the name.
      std::size_t j = i;
      while (StandInAt(name, j) == kTrailingSpace || StandInAt(name, j) == kTrailingDot) j += 3;
      if (j != name.size()) {
        out.append(name.substr(i, 3));
      } else {
        out += c == kTrailingSpace ? ' ' : '.';
      }
      i += 3;
    }
  }
  return out;
}

}  // namespace framework::foreignnames
