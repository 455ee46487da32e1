#include "maint/user_jobs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/mapped_file.h"
#include "common/services.h"
#include "common/text.h"
#include "common/user_records.h"
#include "platform/dos_errors.h"

namespace lumora {
namespace {

// Records per read while the index rebuild walks USERS.
constexpr std::int32_t kIndexBlockUsers = 4096;

// What one rewrite job is made of.
struct RewriteRecipe {
  std::string_view job;  // the name in the job record: "pack", "purge"
  // The pack counts the conferences afresh at each opening attempt, from
  // the header of the conference data file; the purge keeps the count of
  // start-up.
  bool recount = false;
  UserFileSet (*files)(Dos& dos, const UserFileLocations& where, int confCount) = nullptr;
  RecordFilter keep;
  // Where the old files are kept, for the failure message.
  std::string_view usersBackup;
  std::string_view coSysopBackup;

  std::string BackupNames(int confCount) const {
    std::string names(usersBackup);
    if (confCount > kUserRecordConferences) {
      return names + ", " + std::string(coSysopBackup) + " and lmextusr.bk$";
    }
    return names + " and " + std::string(coSysopBackup);
  }
};

// Abandons what a rewrite has made (the rewriter's temporaries, the job
// record) when the job leaves before the swap, on whatever path.
class AbandonGuard {
 public:
  AbandonGuard() = default;
  AbandonGuard(const AbandonGuard&) = delete;
  AbandonGuard& operator=(const AbandonGuard&) = delete;
  ~AbandonGuard() { Abandon(); }

  void Watch(FileTransaction* transaction) { transaction_ = transaction; }
  void Watch(UserFileRewriter* rewriter) { rewriter_ = rewriter; }
  // Abandons now (rewriter first, then the transaction) and forgets them.
  void Abandon() {
    if (rewriter_) rewriter_->Abandon();
    if (transaction_) transaction_->Abandon();
    Release();
  }
  // The swap has them: nothing is abandoned.
  void Release() {
    rewriter_ = nullptr;
    transaction_ = nullptr;
  }

 private:
  UserFileRewriter* rewriter_ = nullptr;
  FileTransaction* transaction_ = nullptr;
};

// Opens the files (the set may depend on a count read at each attempt),
// asking the hooks whether to try again after a failure; then copies and
// swaps.
RewriteJobResult Rewrite(Dos& dos, const RewriteJobBoard& board, const RewriteRecipe& recipe,
                         const RewriteJobHooks& hooks) {
  RewriteJobResult result;
  std::optional<UserFileRewriter> rewriter;
  // The user files (and the index files) are one transaction. It begins
  // before any temporary is made, so a crash while they are written has
  // them deleted at the next start.
  std::optional<FileTransaction> transaction;
  AbandonGuard guard;
  for (int attempt = 1;; ++attempt) {
    rewriter.reset();
    transaction.reset();
    const std::optional<int> counted =
        recipe.recount ? ReadConferenceCount(dos, board.confFile, board.confCount) : board.confCount;
    if (counted) {
      result.confCount = *counted;
      const UserFileSet set = recipe.files(dos, board.where, *counted);
      rewriter.emplace(dos, set);
      transaction.emplace(dos, set.journalDir, std::string(recipe.job));
      rewriter->AddTo(*transaction);
      if (board.indexPrefix) AddIndexFiles(*transaction, *board.indexPrefix, set.users.live);
      guard.Watch(&*transaction);
      if (!transaction->Begin()) {
        result.failure = {transaction->FailureText(), "The user files are unchanged."};
        return result;
      }
      guard.Watch(&*rewriter);
      if (rewriter->Open()) break;
      guard.Abandon();
      result.failure = DescribeFailure(*rewriter, recipe.BackupNames(*counted));
    } else {
      result.failure = {"Unable to read the conference data file", "The user files are unchanged."};
    }
    if (!hooks.openFailed || !hooks.openFailed(attempt)) return result;
  }
  result.opened = true;
  result.failure = {};
  result.before = rewriter->UserCount();
  if (hooks.opened) hooks.opened(result.before);
  result.index.Reserve(static_cast<std::size_t>(result.before));
  const auto observe = [&](const UserRecord& record, bool kept, std::int64_t written) {
    if (kept) result.index.Add(static_cast<std::int32_t>(written), record.Area(user_field::kName));
    if (hooks.record) hooks.record(record, kept, written);
  };
  if (!rewriter->Copy(recipe.keep, observe, hooks.block)) {
    guard.Abandon();
    result.failure = DescribeFailure(*rewriter, recipe.BackupNames(result.confCount));
    return result;
  }
  if (board.indexPrefix) {
    result.indexResult =
        RunIndexJob(dos, rewriter->UsersTemporary(), *board.indexPrefix, hooks.index, &result.index, &*transaction);
    if (!result.indexResult.ok) {
      result.failure = {result.indexResult.failure, "The user files are unchanged."};
      return result;
    }
    result.indexWritten = true;
  }
  // From here the swap and its job record take care of every file.
  guard.Release();
  if (!rewriter->Swap(*transaction)) {
    result.failure = DescribeFailure(*rewriter, recipe.BackupNames(result.confCount));
    return result;
  }
  result.after = rewriter->Written();
  result.ok = true;
  return result;
}

}  // namespace

void AddIndexFiles(FileTransaction& transaction, std::string_view indexPrefix, std::string_view usersName) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = IndexFileName(indexPrefix, letter);
    // A first index file takes the owner and mode of USERS.
    transaction.Add({name + "$", name, {}, {}, std::string(usersName)});
  }
}

IndexJobResult RunIndexJob(Dos& dos, std::string_view usersName, std::string_view indexPrefix,
                           const IndexJobHooks& hooks, UserIndexTable* gathered, FileTransaction* joined) {
  IndexJobResult result;
  UserIndexTable read;
  UserIndexTable& table = gathered ? *gathered : read;
  if (gathered) {
    result.users = static_cast<std::int32_t>(gathered->Users());
    if (hooks.counted) hooks.counted(result.users);
  } else {
    // USERS mapped: the names are read where they lie, without copying the
    // whole file through a buffer.
    MappedFile users;
    if (!users.Open(dos, usersName)) {
      // A USERS that is missing or cannot be read is no user file of no
      // users: the index files stay as they are.
      const std::string problem = ReadProblem(dos, usersName);
      result.ok = false;
      result.failedFile = std::string(usersName);
      result.failure = std::string(usersName) + " " + (problem.empty() ? "cannot be read" : problem);
      return result;
    }
    const auto count = static_cast<std::int32_t>(users.Bytes().size() / kUserRecordLength);
    result.users = count;
    if (hooks.counted) hooks.counted(count);
    table.Reserve(static_cast<std::size_t>(count));
    const std::span<const std::uint8_t> bytes = users.Bytes();
    for (std::int32_t first = 0; first < count; first += kIndexBlockUsers) {
      const std::int32_t n = std::min(kIndexBlockUsers, count - first);
      const std::size_t offset = static_cast<std::size_t>(first) * kUserRecordLength;
      for (std::int32_t r = 0; r < n; ++r) {
        table.Add(first + r + 1,
                  bytes.subspan(offset + static_cast<std::size_t>(r) * kUserRecordLength, kIndexNameLength));
      }
      // Done with these records: the program does not keep the file.
      users.Release(offset, static_cast<std::size_t>(n) * kUserRecordLength);
      if (hooks.read) hooks.read(first + n);
    }
    users.Close();
  }

  if (hooks.sorting) hooks.sorting();
  const std::array<std::span<const std::uint8_t>, 26> files = table.MakeFiles();
  const std::string prefix(indexPrefix);
  // All 26 files in one transaction, begun before the first temporary.
  std::optional<FileTransaction> own;
  FileTransaction* transaction = joined;
  if (!transaction) {
    own.emplace(dos, DirectoryOf(usersName), "index rebuild");
    AddIndexFiles(*own, prefix, usersName);
    transaction = &*own;
    if (!own->Begin()) {
      result.ok = false;
      result.failedFile = own->FailedFile();
      result.failure = own->FailureText();
      own->Abandon();
      return result;
    }
  }
  for (int letter = 0; letter < 26; ++letter) {
    const char name = static_cast<char>('A' + letter);
    if (hooks.writing) hooks.writing(name);
    const std::string fileName = IndexFileName(prefix, name);
    if (!WriteWholeFile(dos, fileName + "$", files[static_cast<std::size_t>(letter)])) {
      result.ok = false;
      result.failedFile = fileName;
      result.failure = "Unable to write the index file " + fileName + "$: " + DosErrorText(dos.ErrorNumber());
      break;
    }
  }
  dos.ClearError();
  if (!result.ok) {
    if (own) own->Abandon();
    return result;
  }
  if (own && !own->Commit()) {
    result.ok = false;
    result.failedFile = own->FailedFile();
    result.failure = own->FailureText();
    result.replaced = own->FailedStage() == TransactionStage::kFinish;
  }
  return result;
}

UsersLeaving UsersThatGo(Dos& dos, const BoardPaths& paths, const RecordFilter& keeps) {
  UsersLeaving leaving;
  DosFile file;
  if (!file.Open(dos, paths.users, OpenMode::kRead)) {
    dos.ClearError();
    return leaving;
  }
  leaving.users = file.Size() / static_cast<std::int64_t>(kUserRecordLength);
  std::array<std::uint8_t, kUserRecordLength> bytes{};
  for (std::int64_t n = 0; n < leaving.users; ++n) {
    if (file.ReadAt(n * static_cast<std::int64_t>(kUserRecordLength), bytes) != bytes.size()) return leaving;
    const UserRecord record(bytes);
    if (!keeps(record)) leaving.gone.emplace_back(n + 1, record.Get(user_field::kName));
  }
  leaving.ok = true;
  return leaving;
}

RewriteStart StartRewrite(Dos& dos, const BoardPaths& paths, std::string_view job, const RecordFilter& keeps,
                          int backupsKept) {
  RewriteStart start;
  start.leaving = UsersThatGo(dos, paths, keeps);
  start.nobodyLeaves = start.leaving.ok && start.leaving.gone.empty();
  if (!start.nobodyLeaves && backupsKept > 0) start.backup = MakeBackup(dos, paths, job, backupsKept);
  return start;
}

std::string NobodyToRemove(std::int64_t users) { return "No user to remove among " + Plural(users, "user"); }

RewriteJobBoard RewriteJobBoard::Of(const BoardPaths& paths, int confCount) {
  return RewriteJobBoard{{paths.mainDir, paths.coSysopFile}, paths.conferenceFile, confCount, paths.indexPrefix};
}

RewriteJobResult RunPackJob(Dos& dos, const RewriteJobBoard& board, const RewriteJobHooks& hooks) {
  // The pack counts the conferences afresh, in the record length the
  // header gives; the file set follows that count.
  const RewriteRecipe pack{"pack", /*recount=*/true, PackFileSet, PackKeeps, "USERS.BAK", "Cosys.bak"};
  return Rewrite(dos, board, pack, hooks);
}

RewriteJobResult RunPurgeJob(Dos& dos, const RewriteJobBoard& board, const PurgeRule& rule,
                             const RewriteJobHooks& hooks) {
  const RewriteRecipe purge{"purge", /*recount=*/false, PurgeFileSet,
                            [&rule](const UserRecord& record) { return rule.Keeps(record); }, "users.old",
                            "cosys.bk$"};
  return Rewrite(dos, board, purge, hooks);
}

}  // namespace lumora
