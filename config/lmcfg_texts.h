#pragma once
// The configuration utility's own name lines, shared by its main menu, its
// screens' frames and the conference chooser.
#include <string_view>

#include "platform/version.h"

namespace lumora {

inline constexpr std::string_view kLmcfgTitle = "Lumora Configuration & Setup Utility v" LUMORA_VERSION " ";
inline constexpr std::string_view kLmcfgMakerNotice = "Lumora sysop tools for POSIX terminals";
inline constexpr std::string_view kLmcfgHelpTitle = " Configuration Help ";

}  // namespace lumora
