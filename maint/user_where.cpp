/*
 * Turns a text such as level<20 into a UserCondition and tests users against it.
 * ParseUserCondition finds the operator, looks up the field and converts the value once into the
 * form that is compared later: upper-case CP437 text, a number, a day number or a sorted
 * conference list. UserMeets switches on the same field kind and brings the stored value to that
 * form. The two switches therefore go together: a change in what parsing leaves in the condition
 * needs its match in the test.
 */
#include "maint/user_where.h"

#include <algorithm>
#include <charconv>

#include "common/board_date.h"
#include "common/text.h"
#include "platform/cp437.h"

namespace lumora {
namespace {

using Op = UserCondition::Op;

struct OpText {
  std::string_view text;
  Op op;
};
// Two-character operators first, so "<=" is not read as "<".
constexpr OpText kOps[] = {{"<=", Op::kLessEqual}, {">=", Op::kGreaterEqual}, {"!=", Op::kNotEqual},
                           {"<", Op::kLess},       {">", Op::kGreater},       {"=", Op::kEqual},
                           {"~", Op::kContains}};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Serves numbers, day numbers and texts alike. Operators without an order or equality meaning
// (kYes, kNo, kContains) give false, so callers handle kContains before they come here.
template <typename T>
bool Compare(Op op, const T& a, const T& b) {
  switch (op) {
    case Op::kLess: return a < b;
    case Op::kLessEqual: return a <= b;
    case Op::kGreater: return a > b;
    case Op::kGreaterEqual: return a >= b;
    case Op::kEqual: return a == b;
    case Op::kNotEqual: return a != b;
    default: return false;
  }
}

// Changes ASCII letters only; CP437 bytes from 128 up stay as they are, as UpperCaseAscii is meant
// to leave them in the condition's text.
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The field's text as the condition compares it: upper case, trailing
// blanks dropped.
std::string_view RecordText(const UserFieldEntry& field, const UserData& user, char* buffer) {
  // The result points into `buffer`, which must hold the field's full width and outlive the view.
  // A field of nothing but blanks gives an empty text.
  const auto bytes = user.record.bytes().subspan(field.bytes.offset, field.bytes.width);
  std::size_t length = bytes.size();
  while (length > 0 && bytes[length - 1] == ' ') --length;
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(Upper(bytes[i]));
  return {buffer, length};
}

}  // namespace

std::optional<UserCondition> ParseUserCondition(std::string_view expression, std::string& error) {
  const std::string_view whole = Trimmed(expression);
  UserCondition condition;
  std::size_t at = std::string_view::npos;
  std::string_view opText;
  // The leftmost operator wins and the rest is value: "name=a<b" splits at 4 into "name" and
  // "a<b".
  for (std::size_t i = 0; i < whole.size() && at == std::string_view::npos; ++i) {
    for (const OpText& op : kOps) {
      if (whole.substr(i).starts_with(op.text) && !(op.op == Op::kNotEqual && i == 0)) {
        at = i;
        opText = op.text;
        condition.op = op.op;
        break;
      }
    }
  }
  std::string_view name = at == std::string_view::npos ? whole : Trimmed(whole.substr(0, at));
  const std::string_view value =
      at == std::string_view::npos ? std::string_view() : Trimmed(whole.substr(at + opText.size()));
  if (at == std::string_view::npos) {
    condition.op = Op::kYes;
    // Only a text without an operator gets here, so the "!" is a negation and not half of "!=".
    if (name.starts_with("!")) {
      condition.op = Op::kNo;
      name = Trimmed(name.substr(1));
    }
  }
  condition.field = FindUserField(name);
  if (!condition.field) {
    error = "\"" + std::string(expression) + "\": no field \"" + std::string(name) + "\"; the fields are " +
            UserFieldNames(false);
    return std::nullopt;
  }
  const UserFieldEntry& field = *condition.field;
  auto bad = [&](std::string_view wants) {
    error = "\"" + std::string(expression) + "\": " + std::string(field.name) + " " + std::string(wants);
    return std::nullopt;
  };
  switch (field.kind) {
    case UserValueKind::kYesNo:
      if (condition.op == Op::kYes || condition.op == Op::kNo) return condition;
      if (condition.op == Op::kEqual || condition.op == Op::kNotEqual) {
        const std::string answer = UpperCaseAscii(value);
        if (answer != "Y" && answer != "N") return bad("is compared with Y or N");
        // Folds the comparison into kYes or kNo, the only two forms UserMeets knows for these
        // fields: "deleted!=N" gives false == false, so kYes.
        const bool yes = (answer == "Y") == (condition.op == Op::kEqual);
        condition.op = yes ? Op::kYes : Op::kNo;
        return condition;
      }
      return bad("takes no operator but = and != (or stands alone: deleted, !deleted)");
    case UserValueKind::kNumber: {
      const auto number = ParseWhole(value);
      if (condition.op == Op::kYes || condition.op == Op::kNo || condition.op == Op::kContains || !number) {
        return bad("is compared with a whole number: " + std::string(field.name) + "<20");
      }
      condition.number = *number;
      return condition;
    }
    case UserValueKind::kDate: {
      if (condition.op == Op::kYes || condition.op == Op::kNo || condition.op == Op::kContains) {
        return bad("is compared with a date: " + std::string(field.name) + "<2025-01-01");
      }
      // Must come before TypedDate: an empty value here asks for records without a date and is not
      // a date to be read.
      if (value.empty() && (condition.op == Op::kEqual || condition.op == Op::kNotEqual)) {
        condition.noDate = true;
        return condition;
      }
      const auto date = TypedDate(value);
      if (!date) return bad("is compared with a date such as 2025-01-01");
      condition.number = DayNumber(*date);
      return condition;
    }
    case UserValueKind::kText: {
      if (condition.op == Op::kYes || condition.op == Op::kNo) return bad("needs an operator and a text");
      // Converted to CP437 first, so that the text is in the same bytes as the record it is
      // searched in.
      condition.text = UpperCaseAscii(Utf8ToCp437(value));
      return condition;
    }
    case UserValueKind::kConferences: {
      if (condition.op != Op::kContains && condition.op != Op::kEqual && condition.op != Op::kNotEqual) {
        return bad("takes ~K (holds conference K), = or != a list");
      }
      auto parsed = ParseConferenceList(value);
      if (!parsed) return bad("is compared with conference numbers 0-1023");
      std::vector<int> list = std::move(*parsed);
      // Order and repeats in the typed list do not count: "5 3 3" becomes 3, 5, which can be
      // compared with a stored list as a whole.
      std::ranges::sort(list);
      list.erase(std::unique(list.begin(), list.end()), list.end());
      condition.list = std::move(list);
      return condition;
    }
    case UserValueKind::kBytes: break;
  }
  return bad("holds bytes no program interprets and cannot be compared");
}

bool NeedsOnlyRecord(std::span<const UserCondition> conditions) {
  return std::ranges::all_of(conditions, [](const UserCondition& c) {
    // File flags count too, because UserMeets reads them from the record's own kFileFlags. No
    // conditions at all give true.
    return c.field->area == UserArea::kRecord || c.field->area == UserArea::kFileFlag;
  });
}

bool UserMeets(const UserCondition& condition, const UserData& user, std::int32_t record, int confCount) {
  const UserFieldEntry& field = *condition.field;
  switch (field.kind) {
    case UserValueKind::kYesNo: {
      // A yes/no field that is no file flag is answered by the deleted mark, so another kind of
      // yes/no field needs a branch of its own here.
      const bool yes = field.area == UserArea::kFileFlag
                           ? ((user.record.Get(user_field::kFileFlags) >> field.bit) & 1) != 0
                           : user.record.IsDeleted();
      return yes == (condition.op == Op::kYes);
    }
    case UserValueKind::kNumber: {
      const std::int64_t value =
          field.name == "record" ? record : UserFieldNumber(field, user);
      return Compare(condition.op, value, condition.number);
    }
    case UserValueKind::kDate: {
      const auto bytes = user.record.bytes().subspan(field.bytes.offset, field.bytes.width);
      const auto date = ParseStoredDate({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
      if (condition.noDate) return (condition.op == Op::kEqual) == !date.has_value();
      // Without this a record with no date would have no day number to compare; it meets "!=" and
      // fails "<", so last_called<2025-01-01 leaves such users out.
      if (!date) return condition.op == Op::kNotEqual;
      return Compare(condition.op, DayNumber(*date), condition.number);
    }
    case UserValueKind::kText: {
      // As long as the whole record, so a field of any width within it fits.
      char buffer[kUserRecordLength];
      const std::string_view text = RecordText(field, user, buffer);
      if (condition.op == Op::kContains) return text.find(condition.text) != std::string_view::npos;
      return Compare(condition.op, text, std::string_view(condition.text));
    }
    case UserValueKind::kConferences: {
      const std::vector<int> list = ReadUserField(field, user, confCount).list;
      if (condition.op == Op::kContains) {
        // Every conference asked for must be held: ~ with 3 and 5 fails on a user who has only 3.
        // The binary search relies on `list` being in ascending order.
        return std::ranges::all_of(condition.list,
                                   [&](int k) { return std::ranges::binary_search(list, k); });
      }
      return (list == condition.list) == (condition.op == Op::kEqual);
    }
    case UserValueKind::kBytes: break;
  }
  return false;
}

}  // namespace lumora
