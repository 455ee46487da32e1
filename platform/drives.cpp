#include "platform/drives.h"

namespace lumora {

Drives::Drives() {
  roots_['C' - 'A'].emplace(1, '/');
  currentDirs_.fill("\\");
}

void Drives::Map(char letter, std::string hostDir) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return;
  roots_[letter - 'A'] = std::move(hostDir);
}

bool Drives::IsMapped(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  return letter >= 'A' && letter <= 'Z' && roots_[letter - 'A'].has_value();
}

std::optional<std::string> Drives::HostRoot(char letter) const {
  if (!IsMapped(letter)) return std::nullopt;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  return roots_[letter - 'A'];
}

}  // namespace lumora
