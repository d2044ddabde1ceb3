/*
 * Writes and reads the fixed-size "XSym" link files. Encode lays out the magic, the target's
 * four-digit length, its MD5 in hex and the target, then pads to kSize. Decode checks each of
 * those parts in turn and gives back the target only when all of them agree. Md5Hex gives the
 * lowercase digest that both sides use.
 */
#include "framework/core/files/LinkFile.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cstdio>

namespace framework::linkfile {
namespace {

constexpr std::string_view kMagic = "XSym\n";
constexpr std::size_t kLengthAt = 5;   // four digits, then "\n"
// The offsets follow from the layout: five bytes of magic, then four digits and a newline end at
// 10, then 32 digits and a newline end at 43.
constexpr std::size_t kDigestAt = 10;  // 32 hexadecimal digits, then "\n"
constexpr std::size_t kTargetAt = 43;

std::string Md5Hex(std::string_view text) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&context, sizeof digest, digest);
  std::string hex(2 * MD5_DIGEST_SIZE, '0');
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < MD5_DIGEST_SIZE; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::optional<std::string> Encode(std::string_view target) {
  if (target.empty() || target.size() > kLongestTarget) return std::nullopt;
  char length[6];
  std::snprintf(length, sizeof length, "%04zu\n", target.size());
  std::string bytes;
  bytes.reserve(kSize);
  bytes.append(kMagic).append(length).append(Md5Hex(target)).append("\n").append(target);
  // A 1024-byte target ends at 43+1024=1067, exactly kSize, so no newline follows it; shorter
  // targets get the newline before the spaces.
  if (bytes.size() < kSize) bytes += '\n';
  bytes.resize(kSize, ' ');
  return bytes;
}

std::optional<std::string> Decode(std::string_view bytes) {
  if (bytes.size() != kSize || !bytes.starts_with(kMagic) || bytes[kDigestAt - 1] != '\n' ||
      bytes[kTargetAt - 1] != '\n') {
    return std::nullopt;
  }
  std::size_t length = 0;
  for (std::size_t i = kLengthAt; i < kDigestAt - 1; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(bytes[i] - '0');
  }
  if (length == 0 || length > kLongestTarget) return std::nullopt;
  const std::string_view target = bytes.substr(kTargetAt, length);
  std::string digest(bytes.substr(kDigestAt, kTargetAt - 1 - kDigestAt));
  // Uppercase hex digits are lowered first, so they still match Md5Hex's lowercase digest.
  std::transform(digest.begin(), digest.end(), digest.begin(),
                 [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (digest != Md5Hex(target)) return std::nullopt;
  std::string_view rest = bytes.substr(kTargetAt + length);
  // The newline is optional, since Encode leaves it out when the target fills the file.
  if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
  if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return std::string(target);
}

}  // namespace framework::linkfile
