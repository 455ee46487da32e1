#include "maint/user_jobs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/services.h"
#include "common/text.h"
#include "common/user_records.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"

namespace lumora {
namespace {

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
  // The job's directories are looked up once for each attempt (never
  // across a question to the sysop).
  std::optional<RememberedDirectories> remembered;
  for (int attempt = 1;; ++attempt) {
    remembered.reset();
    remembered.emplace(dos.GetDrives());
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
    remembered.reset();
    if (!hooks.openFailed || !hooks.openFailed(attempt)) return result;
  }
  result.opened = true;
  result.failure = {};
  result.before = rewriter->UserCount();
  if (hooks.opened) hooks.opened(result.before);
  result.index.Reserve(static_cast<std::size_t>(result.before));
  // The index gathered from each block of kept users as it is written.
  const auto block = [&](const CopiedBlock& done) {
    result.index.AddRecords(static_cast<std::int32_t>(done.firstKept), done.keptUsers, kUserRecordLength);
    if (hooks.block) hooks.block(done);
  };
  if (!rewriter->Copy(recipe.keep, {}, block)) {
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
  // The job's directories are looked up once.
  const RememberedDirectories remembered(dos.GetDrives());
  IndexJobResult result;
  UserIndexTable read;
  UserIndexTable& table = gathered ? *gathered : read;
  if (gathered) {
    result.users = static_cast<std::int32_t>(gathered->Users());
    if (hooks.counted) hooks.counted(result.users);
  } else {
    // USERS read on a few threads at once, each into a buffer of its own,
    // so that the program does not keep the file in its memory.
    const auto count = [&](std::int32_t records) {
      result.users = records;
      if (hooks.counted) hooks.counted(records);
    };
    if (!table.Gather(dos, usersName, count, hooks.read)) {
      // A USERS that is missing or cannot be read (to its end) is no user
      // file of no users: the index files stay as they are.
      const std::string problem = ReadProblem(dos, usersName);
      result.ok = false;
      result.failedFile = std::string(usersName);
      result.failure = std::string(usersName) + " " + (problem.empty() ? "cannot be read" : problem);
      return result;
    }
  }

  if (hooks.sorting) hooks.sorting();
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
  // Each letter's file written as soon as it is sorted; the transaction
  // flushes all 26 together.
  const bool written = table.MakeFiles([&](int letter, std::span<const std::uint8_t> file) {
    const char name = static_cast<char>('A' + letter);
    if (hooks.writing) hooks.writing(name);
    const std::string fileName = IndexFileName(prefix, name);
    if (transaction->WriteTemporary(fileName + "$", file)) return true;
    result.failedFile = fileName;
    result.failure = "Unable to write the index file " + fileName + "$: " + DosErrorText(dos.ErrorNumber());
    return false;
  });
  result.ok = written;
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

UsersLeaving UsersThatGo(Dos& dos, const BoardPaths& paths, const RecordFilter& keeps, std::size_t most) {
  // Records per read: about 800 kB.
  constexpr std::int64_t kBlockRecords = 2048;
  UsersLeaving leaving;
  DosFile file;
  if (!file.Open(dos, paths.users, OpenMode::kRead)) {
    dos.ClearError();
    return leaving;
  }
  leaving.users = file.Size() / static_cast<std::int64_t>(kUserRecordLength);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(leaving.users, kBlockRecords)) * kUserRecordLength);
  for (std::int64_t first = 0; first < leaving.users && leaving.gone.size() < most; first += kBlockRecords) {
    const std::int64_t records = std::min(kBlockRecords, leaving.users - first);
    const std::span<std::uint8_t> bytes(block.data(), static_cast<std::size_t>(records) * kUserRecordLength);
    if (file.ReadAt(first * static_cast<std::int64_t>(kUserRecordLength), bytes) != bytes.size()) return leaving;
    for (std::int64_t n = 0; n < records && leaving.gone.size() < most; ++n) {
      const UserRecord record(std::span<const std::uint8_t, kUserRecordLength>(
          bytes.data() + static_cast<std::size_t>(n) * kUserRecordLength, kUserRecordLength));
      if (!keeps(record)) leaving.gone.emplace_back(first + n + 1, record.Get(user_field::kName));
    }
  }
  leaving.ok = true;
  return leaving;
}

RewriteStart StartRewrite(Dos& dos, const BoardPaths& paths, std::string_view job, const RecordFilter& keeps,
                          int backupsKept) {
  RewriteStart start;
  // Whether anyone leaves: the first who does is enough.
  start.leaving = UsersThatGo(dos, paths, keeps, 1);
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
