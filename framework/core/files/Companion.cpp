/*
 * Converts file metadata, meaning "user." extended attributes and an optional permission mode, to
 * and from the bytes of a companion file, with every number big-endian. Encode writes a fixed
 * header, a two-entry table (FinderInfo and resource fork) and the 32-byte FinderInfo. When other
 * attributes or a mode are present, an 'ATTR' block of named entries and then their values
 * follows, and the resource fork goes last. Decode checks the header and each entry's bounds, then
 * takes FinderInfo and the resource fork from their entries. It hands the FinderInfo entry's tail
 * to DecodeAttributes, which fills in the mode and the other attributes with "user." put back.
 */
#include "framework/core/files/Companion.h"

#include <algorithm>
#include <cstring>

namespace framework::companion {
namespace {

constexpr std::uint32_t kMagic = 0x00051607;
constexpr std::uint32_t kVersion = 0x00020000;
constexpr std::string_view kHomeSystem = "Mac OS X        ";  // 16 bytes
constexpr std::uint32_t kResourceForkEntry = 2;
constexpr std::uint32_t kFinderInfoEntry = 9;
constexpr std::uint32_t kAttributesMagic = 0x41545452;  // 'ATTR'
// The header before the entry table is the magic, the version, the 16-byte home system and a
// 16-bit entry count at 24, which makes 26 bytes.
constexpr std::size_t kEntriesAt = 26;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kFinderInfoAt = kEntriesAt + 2 * kEntrySize;  // 50
constexpr std::size_t kFinderInfoSize = 32;
// 50 + 32 + 2 = 84, and the block's 36-byte header ends at 120, where the first attribute entry
// starts.
constexpr std::size_t kAttributesAt = kFinderInfoAt + kFinderInfoSize + 2;  // 84, after two pad bytes
constexpr std::size_t kAttributesHeaderSize = 36;
constexpr std::size_t kAttributeFixed = 11;  // offset, length, flags, name length
constexpr std::size_t kLongestName = 128;    // with its terminating zero
constexpr std::size_t kMaxEntries = 15;

constexpr std::string_view kUser = "user.";
constexpr std::string_view kFinderInfo = "com.apple.FinderInfo";
constexpr std::string_view kResourceFork = "com.apple.ResourceFork";

void Put32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
void Put16(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value >> 8);
  out[at + 1] = static_cast<char>(value);
}
std::uint32_t Get32(std::string_view in, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(in[at + i]);
  return value;
}
std::uint16_t Get16(std::string_view in, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) << 8 | static_cast<unsigned char>(in[at + 1]));
}
// Rounds up to a multiple of 4, so 19 becomes 20. Since attribute entries start at 120, itself a
// multiple of 4, every entry stays 4-byte aligned.
std::size_t Aligned(std::size_t size) { return (size + 3) & ~std::size_t{3}; }
// True when [at, at + length) lies inside a file of `size` bytes.
bool Inside(std::size_t at, std::size_t length, std::size_t size) { return at <= size && length <= size - at; }

// The 'ATTR' block's entries of a well-formed companion; false when it is not one.
bool DecodeAttributes(std::string_view bytes, std::size_t end, Metadata& out) {
  // The block's entry count is the header's last two bytes, at 84 + 34 = 118.
  if (end < kAttributesAt + kAttributesHeaderSize || Get32(bytes, kAttributesAt) != kAttributesMagic) return false;
  const std::uint16_t count = Get16(bytes, kAttributesAt + kAttributesHeaderSize - 2);
  std::size_t at = kAttributesAt + kAttributesHeaderSize;
  for (std::uint16_t i = 0; i < count; ++i) {
    // Entries must lie within the FinderInfo entry's end, while values need only lie within the
    // whole file.
    if (!Inside(at, kAttributeFixed, end)) return false;
    const std::uint32_t offset = Get32(bytes, at);
    const std::uint32_t length = Get32(bytes, at + 4);
    const std::size_t nameLength = static_cast<unsigned char>(bytes[at + 10]);
    // A name needs at least one character plus a terminating zero, and at most 127 characters.
    if (nameLength < 2 || nameLength > kLongestName || !Inside(at + kAttributeFixed, nameLength, end) ||
        bytes[at + kAttributeFixed + nameLength - 1] != '\0' || !Inside(offset, length, bytes.size())) {
      return false;
    }
    const std::string_view name = bytes.substr(at + kAttributeFixed, nameLength - 1);
    if (name.find('\0') != std::string_view::npos) return false;
    const std::string_view value = bytes.substr(offset, length);
    if (name == kModeName) {
      // The mode travels as an attribute of exactly 4 bytes; a value above 07777 rejects the whole
      // block.
      if (length != 4 || Get32(value, 0) > 07777) return false;
      out.mode = Get32(value, 0);
    } else {
      out.attributes.emplace_back(std::string(kUser) + std::string(name), std::string(value));
    }
    // Steps past this entry's fixed part and name, padded by Aligned.
    at += Aligned(kAttributeFixed + nameLength);
  }
  return true;
}

}  // namespace

std::string Encode(const Metadata& metadata) {
  std::string finderInfo(kFinderInfoSize, '\0');
  std::string resourceFork;
  std::vector<std::pair<std::string, std::string>> others;
  for (const auto& [fullName, value] : metadata.attributes) {
    // Attributes without the "user." prefix are dropped, and the stored names lose the prefix.
    if (!std::string_view(fullName).starts_with(kUser)) continue;
    const std::string name = fullName.substr(kUser.size());
    // A FinderInfo of any other size falls through to the 'ATTR' block. When a name repeats, the
    // last FinderInfo or resource fork wins.
    if (name == kFinderInfo && value.size() == kFinderInfoSize) {
      finderInfo = value;
    } else if (name == kResourceFork) {
      resourceFork = value;
    } else if (name.size() + 1 <= kLongestName && name != kModeName) {
      others.emplace_back(name, value);
    }
  }
  if (metadata.mode) {
    std::string mode(4, '\0');
    // Only the permission and special bits are kept.
    Put32(mode, 0, *metadata.mode & 07777);
    others.emplace_back(std::string(kModeName), mode);
  }

  // Without other attributes the FinderInfo entry holds the FinderInfo
  // alone; with them, the 'ATTR' block follows, its entries and then their
  // values, every offset counted from the start of the file.
  std::size_t end = kFinderInfoAt + kFinderInfoSize;
  std::size_t dataStart = 0;
  if (!others.empty()) {
    dataStart = kAttributesAt + kAttributesHeaderSize;
    // With one attribute "comment" (8 bytes with its zero) and a 4-byte value, the entry takes 11
    // + 8 = 19, aligned to 20. That gives dataStart 140 and end 144.
    for (const auto& [name, value] : others) dataStart += Aligned(kAttributeFixed + name.size() + 1);
    end = dataStart;
    for (const auto& [name, value] : others) end += value.size();
  }
  std::string out(end, '\0');
  Put32(out, 0, kMagic);
  Put32(out, 4, kVersion);
  std::memcpy(out.data() + 8, kHomeSystem.data(), kHomeSystem.size());
  Put16(out, 24, 2);
  Put32(out, kEntriesAt, kFinderInfoEntry);
  Put32(out, kEntriesAt + 4, kFinderInfoAt);
  // The FinderInfo entry covers FinderInfo, pad and block (144 - 50 = 94 in the example), so the
  // resource fork entry starts at end.
  Put32(out, kEntriesAt + 8, static_cast<std::uint32_t>(end - kFinderInfoAt));
  Put32(out, kEntriesAt + kEntrySize, kResourceForkEntry);
  Put32(out, kEntriesAt + kEntrySize + 4, static_cast<std::uint32_t>(end));
  Put32(out, kEntriesAt + kEntrySize + 8, static_cast<std::uint32_t>(resourceFork.size()));
  std::memcpy(out.data() + kFinderInfoAt, finderInfo.data(), kFinderInfoSize);
  if (!others.empty()) {
    Put32(out, kAttributesAt, kAttributesMagic);
    // Only the total size, the data offset and the data length are filled in; the other header
    // bytes stay zero.
    Put32(out, kAttributesAt + 8, static_cast<std::uint32_t>(end));  // total size
    Put32(out, kAttributesAt + 12, static_cast<std::uint32_t>(dataStart));
    Put32(out, kAttributesAt + 16, static_cast<std::uint32_t>(end - dataStart));
    Put16(out, kAttributesAt + kAttributesHeaderSize - 2, static_cast<std::uint16_t>(others.size()));
    std::size_t entry = kAttributesAt + kAttributesHeaderSize;
    std::size_t data = dataStart;
    for (const auto& [name, value] : others) {
      Put32(out, entry, static_cast<std::uint32_t>(data));
      Put32(out, entry + 4, static_cast<std::uint32_t>(value.size()));
      out[entry + 10] = static_cast<char>(name.size() + 1);
      std::memcpy(out.data() + entry + kAttributeFixed, name.data(), name.size());
      std::memcpy(out.data() + data, value.data(), value.size());
      entry += Aligned(kAttributeFixed + name.size() + 1);
      data += value.size();
    }
  }
  return out + resourceFork;
}

std::optional<Metadata> Decode(std::string_view bytes) {
  // Anything shorter than the header, or with a different magic or version, is not a companion.
  if (bytes.size() < kEntriesAt || Get32(bytes, 0) != kMagic || Get32(bytes, 4) != kVersion) return std::nullopt;
  const std::uint16_t count = Get16(bytes, 24);
  // Between 1 and 15 entries are allowed, and the whole table must fit in the file.
  if (count < 1 || count > kMaxEntries || !Inside(kEntriesAt, count * kEntrySize, bytes.size())) return std::nullopt;
  Metadata out;
  std::string_view resourceFork;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = kEntriesAt + i * kEntrySize;
    const std::uint32_t id = Get32(bytes, at);
    const std::uint32_t offset = Get32(bytes, at + 4);
    const std::uint32_t length = Get32(bytes, at + 8);
    if (id == 0 || !Inside(offset, length, bytes.size())) return std::nullopt;
    // If several entries carry this id, the last one wins; an empty fork adds no attribute.
    if (id == kResourceForkEntry) resourceFork = bytes.substr(offset, length);
    if (id != kFinderInfoEntry) continue;
    // The entry must hold the whole 32 bytes, and only those are read as FinderInfo.
    if (length < kFinderInfoSize) return std::nullopt;
    const std::string_view finderInfo = bytes.substr(offset, kFinderInfoSize);
    // FinderInfo of nothing but zeros is no FinderInfo, as on the Mac.
    if (finderInfo.find_first_not_of('\0') != std::string_view::npos) {
      out.attributes.emplace(out.attributes.begin(), std::string(kUser) + std::string(kFinderInfo),
                             std::string(finderInfo));
    }
    // The 'ATTR' block follows the FinderInfo where the entry is longer.
    if (offset == kFinderInfoAt && length > kFinderInfoSize + 2 &&
        !DecodeAttributes(bytes, offset + length, out)) {
      // A malformed block rejects the whole companion, not just its attributes. Lengths of 33 or
      // 34, padding only, skip the block.
      return std::nullopt;
    }
  }
  if (!resourceFork.empty()) {
    out.attributes.emplace_back(std::string(kUser) + std::string(kResourceFork), std::string(resourceFork));
  }
  // FinderInfo first, the others as the block holds them.
  std::stable_partition(out.attributes.begin(), out.attributes.end(),
                        [](const auto& a) { return a.first == std::string(kUser) + std::string(kFinderInfo); });
  // Every attribute with FinderInfo's full name now sits first, including one of odd size that
  // Encode put into the block.
  return out;
}

}  // namespace framework::companion
