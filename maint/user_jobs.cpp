#include "maint/user_jobs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/mapped_file.h"
#include "common/services.h"
#include "common/user_records.h"
#include "platform/dos_errors.h"

namespace lumora {
namespace {

// Records per read while the index rebuild walks USERS.
constexpr std::int32_t kIndexBlockUsers = 4096;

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
      if (indexPrefix) AddIndexFiles(*transaction, *indexPrefix, set.users.live);
      if (!transaction->Begin()) {
        result.failure = {transaction->FailureText(), "The user files are unchanged."};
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
  const auto observe = [&](const UserRecord& record, bool kept, std::int64_t written) {
    if (kept) result.index.Add(static_cast<std::int32_t>(written), record.Area(user_field::kName));
    if (hooks.record) hooks.record(record, kept, written);
  };
  if (!rewriter->Copy(keep, observe, hooks.block)) {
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
      result.failure = {result.indexResult.failure, "The user files are unchanged."};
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
