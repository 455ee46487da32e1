#pragma once
// "[3] Pack USERS File": the confirmation over the main menu, the opening
// phase with its retries, the copy with the written count, the swap and the
// index rebuild that follows.
namespace lumora {

class MaintHost;

// Returns when the menu is to come back. True when the files were packed
// (the index has then been rebuilt).
bool PackUserFile(MaintHost& app);

// Opening attempts before the pack gives up, and the pause between them.
inline constexpr int kPackOpenAttempts = 5;
inline constexpr int kPackRetryTicks = 18;

}  // namespace lumora
