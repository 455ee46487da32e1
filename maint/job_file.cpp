/*
 * Turns the TOML text of a job file into a JobFile, refusing unknown keys, wrong types and values
 * out of range. ParseJobFile makes a Reader, whose Read walks the top-level keys and passes each
 * step table to Step. The helpers Text and Integer check a value and store it, or call Fail, which
 * writes the message and returns false; that false is passed straight up, so parsing stops at the
 * first problem found. A caller must not use the JobFile after a false return, as it may be partly
 * filled.
 */
#include "maint/job_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include <toml++/toml.h>

#include "common/board_date.h"
#include "common/lumora_config.h"

namespace lumora {
namespace {

// Serves both directions: Step looks up the kind by name, JobName the name by kind. A new job
// needs an entry here as well as its keys in Step and a case in RunStep.
constexpr std::array<std::pair<std::string_view, JobStep::Kind>, 6> kJobs = {{
    {"check", JobStep::Kind::kCheck},
    {"index", JobStep::Kind::kIndex},
    {"pack", JobStep::Kind::kPack},
    {"purge", JobStep::Kind::kPurge},
    {"backup", JobStep::Kind::kBackup},
    {"export", JobStep::Kind::kExport},
}};

class Reader {
 public:
  // The file name is copied, but `why` is kept as a pointer and must stay valid while the Reader
  // is used.
  Reader(std::string_view file, std::string* why) : file_(file), why_(why) {}

  bool Fail(const toml::node& node, std::string_view key, std::string_view message) {
    *why_ = file_;
    if (node.source().begin.line > 0) *why_ += ":" + std::to_string(node.source().begin.line);
    *why_ += ": " + std::string(key) + (key.empty() ? "" : ": ") + std::string(message);
    return false;
  }

  std::string Absolute(std::string_view path) const {
    const std::filesystem::path p(path);
    if (p.is_absolute()) return std::string(path);
    // The job file's own name may be relative, so it is made absolute first. For
    // /etc/lumora/night.toml the path "../out/a.toml" becomes /etc/out/a.toml.
    return (std::filesystem::absolute(std::filesystem::path(file_)).parent_path() / p).lexically_normal().string();
  }

  bool Integer(const toml::node& node, std::string_view key, int low, int high, int& out) {
    const auto* value = node.as_integer();
    // TOML integers have 64 bits, so the range is tested before the value is narrowed to int. A
    // float or a quoted number is no integer node and fails here too.
    if (!value || value->get() < low || value->get() > high) {
      return Fail(node, key, "wants a number " + std::to_string(low) + "-" + std::to_string(high));
    }
    out = static_cast<int>(value->get());
    return true;
  }

  bool Text(const toml::node& node, std::string_view key, std::string& out) {
    const auto* value = node.as_string();
    // An empty text is refused, which lets the checks at the end of Step read an empty string as
    // "not given".
    if (!value || value->get().empty()) return Fail(node, key, "wants a text");
    out = value->get();
    return true;
  }

  bool Step(const toml::table& table, const toml::node& at, std::size_t index, JobStep& step) {
    const std::string where = "step " + std::to_string(index + 1);
    step.line = static_cast<int>(at.source().begin.line);
    const toml::node* job = table.get("job");
    if (!job) return Fail(at, where, "names no job (job = \"check\", \"index\", \"pack\", \"purge\", \"backup\" or \"export\")");
    const auto* name = job->as_string();
    const auto found = std::find_if(kJobs.begin(), kJobs.end(),
                                    [&](const auto& entry) { return name && entry.first == name->get(); });
    if (found == kJobs.end()) {
      return Fail(*job, "job", "is not a job: check, index, pack, purge, backup or export");
    }
    step.kind = found->second;
    // The keys each job takes.
    std::set<std::string_view> allowed = {"job"};
    switch (step.kind) {
      case JobStep::Kind::kCheck: allowed.insert("repair"); break;
      case JobStep::Kind::kPurge: allowed.insert({"before", "inactive_days", "below"}); break;
      case JobStep::Kind::kBackup: allowed.insert("keep"); break;
      case JobStep::Kind::kExport: allowed.insert("file"); break;
      default: break;
    }
    for (const auto& [key, node] : table) {
      const std::string k(key.str());
      // Checking against the job's own set catches a key that is right for another job, such as
      // keep in a purge, instead of ignoring it.
      if (!allowed.contains(k)) return Fail(node, k, "is not a setting of the " + std::string(found->first) + " job");
      if (k == "repair") {
        const auto* value = node.as_boolean();
        if (!value) return Fail(node, k, "wants true or false");
        step.repair = value->get();
      } else if (k == "before") {
        std::string text;
        if (!Text(node, k, text)) return false;
        const std::optional<CalendarDate> date = ParseIsoDate(text);
        if (!date || !IsStorable(*date)) return Fail(node, k, "wants a date YYYY-MM-DD in 1980-2079");
        // Stored in the normal spelling of a date already checked, so that RunStep can parse it
        // again without a test.
        step.before = IsoDateText(*date);
      } else if (k == "inactive_days") {
        int days = 0;
        if (!Integer(node, k, 1, 36500, days)) return false;
        step.inactiveDays = days;
      } else if (k == "below") {
        if (!Integer(node, k, 0, 255, step.below)) return false;
      } else if (k == "keep") {
        int keep = 0;
        if (!Integer(node, k, 1, kMaxBackupsKept, keep)) return false;
        step.keep = keep;
      } else if (k == "file") {
        if (!Text(node, k, step.file)) return false;
        step.file = Absolute(step.file);
      }
    }
    if (step.kind == JobStep::Kind::kPurge) {
      // Equal sides mean both settings or neither. With neither, both sides are true; with both,
      // both are false; with just one they differ and the step passes.
      if (step.before.empty() == !step.inactiveDays) {
        return Fail(at, where, "the purge wants one of before = \"YYYY-MM-DD\" and inactive_days = N");
      }
      // Presence is asked of the table, not of step.below, because 0 is an allowed level and also
      // the default.
      if (!table.get("below")) return Fail(at, where, "the purge wants below = LEVEL, the lowest security level kept");
    }
    if (step.kind == JobStep::Kind::kExport && step.file.empty()) {
      return Fail(at, where, "the export wants file = \"PATH\"");
    }
    return true;
  }

  bool Read(std::string_view text, JobFile& job) {
    toml::table root;
    try {
      // toml++ throws on a syntax error; it is caught here and becomes the same "FILE:LINE: ..."
      // message as the other errors.
      root = toml::parse(text, file_);
    } catch (const toml::parse_error& error) {
      *why_ = file_ + ":" + std::to_string(error.source().begin.line) + ": " + std::string(error.description());
      return false;
    }
    for (const auto& [key, node] : root) {
      const std::string k(key.str());
      if (k == "log_file") {
        if (!Text(node, k, job.logFile)) return false;
        job.logFile = Absolute(job.logFile);
      } else if (k == "syslog") {
        const auto* value = node.as_boolean();
        if (!value) return Fail(node, k, "wants true or false");
        job.syslog = value->get();
      } else if (k == "step") {
        const toml::array* steps = node.as_array();
        if (!steps) return Fail(node, k, "wants [[step]] tables");
        for (std::size_t i = 0; i < steps->size(); ++i) {
          const toml::node& at = *steps->get(i);
          const toml::table* table = at.as_table();
          if (!table) return Fail(at, k, "wants [[step]] tables");
          JobStep step;
          if (!Step(*table, at, i, step)) return false;
          // Steps are added in the order of the array, which is the order they are run in.
          job.steps.push_back(step);
        }
      } else {
        return Fail(node, k, "is not a setting of a job file (log_file, syslog, [[step]])");
      }
    }
    // Covers a file without steps as well as an empty step array.
    if (job.steps.empty()) {
      *why_ = file_ + ": has no [[step]]: nothing to run";
      return false;
    }
    return true;
  }

 private:
  std::string file_;
  std::string* why_;
};

}  // namespace

std::string_view JobName(JobStep::Kind kind) {
  for (const auto& [name, k] : kJobs) {
    if (k == kind) return name;
  }
  return "?";
}

bool ParseJobFile(std::string_view text, std::string_view file, JobFile& job, std::string* why) {
  return Reader(file, why).Read(text, job);
}

}  // namespace lumora
