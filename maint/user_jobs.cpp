#include "maint/user_jobs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/services.h"
#include "common/user_records.h"

namespace lumora {
namespace {

std::string BackupNames(int confCount, std::string_view usersBackup, std::string_view coSysopBackup) {
  std::string names(usersBackup);
  if (confCount > kUserRecordConferences) {
    return names + ", " + std::string(coSysopBackup) + " and lmextusr.bk$";
  }
  return names + " and " + std::string(coSysopBackup);
}

// Opens the files (the set may depend on a count read at each attempt),
// asking the hooks whether to try again after a failure; then copies and
// swaps.
RewriteJobResult Rewrite(Dos& dos, const std::function<std::optional<int>()>& count,
                         const std::function<UserFileSet(int confCount)>& files, const RecordFilter& keep,
                         const RewriteJobHooks& hooks, const std::function<std::string(int)>& backups,
                         const std::optional<std::string>& indexPrefix, std::string_view job) {
  RewriteJobResult result;
  std::optional<UserFileRewriter> rewriter;
  // The user files (and the index files) are one transaction. It begins
  // before any temporary is made, so a crash while they are written has
  // them deleted at the next start.
  std::optional<FileTransaction> transaction;
  for (int attempt = 1;; ++attempt) {
    rewriter.reset();
    transaction.reset();
    if (const std::optional<int> counted = count()) {
      result.confCount = *counted;
      const UserFileSet set = files(*counted);
      rewriter.emplace(dos, set);
      transaction.emplace(dos, set.journalDir, std::string(job));
      rewriter->AddTo(*transaction);
      if (indexPrefix) AddIndexFiles(*transaction, *indexPrefix);
      if (!transaction->Begin()) {
        result.failure = {"Unable to write the job record " + transaction->FailedFile(),
                          "The user files are unchanged."};
        transaction->Abandon();
        return result;
      }
      if (rewriter->Open()) break;
      rewriter->Abandon();
      transaction->Abandon();
      result.failure = DescribeFailure(*rewriter, backups(*counted));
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
  // The index gathered from each block of kept users as it is written.
  const auto block = [&](const CopiedBlock& done) {
    result.index.AddRecords(static_cast<std::int32_t>(done.firstKept), done.keptUsers, kUserRecordLength);
    if (hooks.block) hooks.block(done);
  };
  if (!rewriter->Copy(keep, {}, block)) {
    rewriter->Abandon();
    transaction->Abandon();
    result.failure = DescribeFailure(*rewriter, backups(result.confCount));
    return result;
  }
  if (indexPrefix) {
    result.indexResult =
        RunIndexJob(dos, rewriter->UsersTemporary(), *indexPrefix, hooks.index, &result.index, &*transaction);
    if (!result.indexResult.ok) {
      rewriter->Abandon();
      transaction->Abandon();
      result.failure = {"Unable to write the index file " + result.indexResult.failedFile,
                        "The user files are unchanged."};
      return result;
    }
    result.indexWritten = true;
  }
  if (!rewriter->Swap(*transaction)) {
    result.failure = DescribeFailure(*rewriter, backups(result.confCount));
    return result;
  }
  result.after = rewriter->Written();
  result.ok = true;
  return result;
}

}  // namespace

std::string IndexFileName(std::string_view prefix, char letter) {
  return std::string(prefix) + "pcbndx." + std::string(1, letter);
}

void AddIndexFiles(FileTransaction& transaction, std::string_view indexPrefix) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = IndexFileName(indexPrefix, letter);
    transaction.Add({name + "$", name, {}, {}});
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
    // USERS read on a few threads at once, each into a buffer of its own,
    // so that the program does not keep the file in its memory.
    bool counted = false;
    const auto count = [&](std::int32_t records) {
      counted = true;
      result.users = records;
      if (hooks.counted) hooks.counted(records);
    };
    if (!table.Gather(dos, usersName, count, hooks.read)) {
      if (counted) {
        // USERS could not be read to its end: the index files stay as
        // they are.
        result.ok = false;
        result.failedFile = std::string(usersName);
        dos.ClearError();
        return result;
      }
      // No USERS to open: no users, and 26 empty files.
      dos.ClearError();
      count(0);
    }
  }

  if (hooks.sorting) hooks.sorting();
  const std::string prefix(indexPrefix);
  // All 26 files in one transaction, begun before the first temporary.
  std::optional<FileTransaction> own;
  FileTransaction* transaction = joined;
  if (!transaction) {
    own.emplace(dos, DirectoryOf(usersName), "index rebuild");
    AddIndexFiles(*own, prefix);
    transaction = &*own;
    if (!own->Begin()) {
      result.ok = false;
      result.failedFile = own->FailedFile();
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
    if (WriteWholeFile(dos, fileName + "$", file)) return true;
    result.failedFile = fileName;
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
    result.replaced = own->FailedStage() == TransactionStage::kFinish;
  }
  return result;
}

RewriteJobResult RunPackJob(Dos& dos, const RewriteJobBoard& board, const RewriteJobHooks& hooks) {
  // The pack counts the conferences afresh, in the record length the
  // header gives; the file set follows that count.
  return Rewrite(
      dos, [&] { return ReadConferenceCount(dos, board.confFile, board.confCount); },
      [&](int confCount) { return PackFileSet(dos, board.where, confCount); }, PackKeeps, hooks,
      [](int confCount) { return BackupNames(confCount, "USERS.BAK", "Cosys.bak"); }, board.indexPrefix, "pack");
}

RewriteJobResult RunPurgeJob(Dos& dos, const RewriteJobBoard& board, const PurgeRule& rule,
                             const RewriteJobHooks& hooks) {
  return Rewrite(
      dos, [&]() -> std::optional<int> { return board.confCount; },
      [&](int confCount) { return PurgeFileSet(dos, board.where, confCount); },
      [&rule](const UserRecord& record) { return rule.Keeps(record); }, hooks,
      [](int confCount) { return BackupNames(confCount, "users.old", "cosys.bk$"); }, board.indexPrefix, "purge");
}

}  // namespace lumora
