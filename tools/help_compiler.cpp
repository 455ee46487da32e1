#include "tools/help_compiler.h"

#include <algorithm>
#include <map>
#include <optional>

namespace lumora::help {
namespace {

struct SourceLine {
  int lineNumber = 0;
  std::string text;
};

struct TopicText {
  int firstLine = 0;          // line of the @topic / @default directive
  std::vector<int> numbers;   // empty for the default topic
  bool isDefault = false;
  std::optional<SourceLine> heading;
  std::vector<SourceLine> body;
  std::optional<int> pageAt;  // line of the @page directive
};

std::string TrimTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

std::string HexByte(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "0x";
  out += digits[(value >> 4) & 0xF];
  out += digits[value & 0xF];
  return out;
}

// A topic name: a letter, then letters and digits (it becomes kName in C++).
bool IsTopicName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return !name.empty() && letter(name[0]) &&
         std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Parses a topic number word; gives nullopt and a message when it is not one.
std::optional<int> ParseTopicNumber(std::string_view word, std::string& message) {
  bool digitsOnly = !word.empty() &&
                    std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  bool negative = word.size() > 1 && word[0] == '-' &&
                  std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digitsOnly && !negative) {
    message = "'" + std::string(word) + "' is not a topic number";
    return std::nullopt;
  }
  std::string_view digits = negative ? word.substr(1) : word;
  // Leading zeros are harmless; only the value matters.
  std::size_t firstNonZero = digits.find_first_not_of('0');
  bool tooLong = firstNonZero != std::string_view::npos && digits.size() - firstNonZero > 5;
  long value = 0;
  if (!tooLong) {
    for (char c : digits) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (tooLong || value < 1 || value > kMaxTopicNumber) {
    message = "topic number " + std::string(word) + " is out of range 1-" + std::to_string(kMaxTopicNumber);
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// The refusal of a topic whose body does not fit the window, or empty. The
// diagnostic points at the first line that would be lost or drawn over.
std::optional<Diagnostic> PageFitError(const TopicText& topic, HelpWindow window,
                                              const std::string& name, const std::string& fileName) {
  const std::size_t lines = topic.body.size();
  if (window == HelpWindow::kOnePage) {
    if (lines <= kOnePageWindowLines) return std::nullopt;
    return Diagnostic{fileName, topic.body[kOnePageWindowLines].lineNumber,
                      name + " has " + std::to_string(lines) + " body lines; the one-page help window shows " +
                          std::to_string(kOnePageWindowLines)};
  }
  if (lines <= kMaxBodyLines) return std::nullopt;
  return Diagnostic{fileName, topic.body[kMaxBodyLines].lineNumber,
                    name + " has " + std::to_string(lines - kFirstPageLines) +
                        " lines on its second help page; the page prompt on row 19 leaves room for " +
                        std::to_string(kSecondPageLines) + " (at most " + std::to_string(kMaxBodyLines) +
                        " body lines)"};
}

void AppendPadded(std::vector<std::uint8_t>& out, const std::string& text) {
  for (std::size_t i = 0; i < kLineWidth; ++i) {
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{' '});
  }
}

}  // namespace

CompiledHelp CompileHelpSource(std::string_view source, const std::string& fileName,
                               HelpWindow window) {
  CompiledHelp result;
  auto fail = [&](int line, std::string message) {
    result.errors.push_back(Diagnostic{fileName, line, std::move(message)});
  };

  std::vector<TopicText> topics;
  std::map<int, int> definedAt;        // topic number -> line of its directive
  std::map<std::string, int, std::less<>> namedAt;  // topic name -> line that gives it
  std::optional<int> defaultAt;        // line of the @default directive
  int lineNumber = 0;

  // A topic is checked when the next directive or the end of the file closes it.
  auto closeTopic = [&]() {
    if (topics.empty()) return;
    TopicText& topic = topics.back();
    while (!topic.body.empty() && topic.body.back().text.empty()) topic.body.pop_back();
    std::string name = topic.isDefault            ? std::string("the default topic")
                       : topic.numbers.front() > 0 ? "topic " + std::to_string(topic.numbers.front())
                                                   : std::string("this topic");
    if (!topic.heading) {
      fail(topic.firstLine, name + " has no heading (the line after the directive)");
    }
    if (std::optional<Diagnostic> error = PageFitError(topic, window, name, fileName)) {
      result.errors.push_back(std::move(*error));
    }
  };

  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    std::string_view raw = end == std::string_view::npos ? source.substr(pos) : source.substr(pos, end - pos);
    pos = end == std::string_view::npos ? source.size() : end + 1;
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    bool clean = true;
    for (std::size_t column = 0; column < raw.size(); ++column) {
      auto byte = static_cast<unsigned char>(raw[column]);
      if (byte >= 0x80) {
        fail(lineNumber, "non-ASCII byte " + HexByte(byte) + " in column " + std::to_string(column + 1) +
                             " (help sources are plain ASCII)");
        clean = false;
        break;
      }
      if (byte < 0x20 || byte == 0x7F) {
        fail(lineNumber, "control character " + HexByte(byte) + " in column " +
                             std::to_string(column + 1) + " (use blanks, not tabs)");
        clean = false;
        break;
      }
    }
    if (!clean) continue;

    if (!raw.empty() && raw[0] == '#') continue;

    if (!raw.empty() && raw[0] == '@') {
      std::vector<std::string_view> words = SplitWords(raw);
      std::string_view directive = words.front();
      if (directive == "@topic") {
        closeTopic();
        TopicText topic;
        topic.firstLine = lineNumber;
        if (words.size() < 2) fail(lineNumber, "@topic needs at least one topic number");
        for (std::size_t i = 1; i < words.size(); ++i) {
          std::string message;
          // "N=Name" gives topic N a name for the program's code.
          std::string_view word = words[i];
          std::string_view name;
          if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
            name = word.substr(equals + 1);
            word = word.substr(0, equals);
          }
          std::optional<int> number = ParseTopicNumber(word, message);
          if (!number) {
            fail(lineNumber, message);
            continue;
          }
          auto [it, inserted] = definedAt.emplace(*number, lineNumber);
          if (!inserted) {
            fail(lineNumber, "topic " + std::to_string(*number) + " is already defined at line " +
                                 std::to_string(it->second));
            continue;
          }
          topic.numbers.push_back(*number);
          if (words[i].find('=') == std::string_view::npos) continue;
          if (!IsTopicName(name)) {
            fail(lineNumber, "'" + std::string(name) +
                                 "' is not a topic name (a letter, then letters and digits)");
            continue;
          }
          auto [named, isNew] = namedAt.emplace(std::string(name), lineNumber);
          if (!isNew) {
            fail(lineNumber, "the name " + std::string(name) + " is already given at line " +
                                 std::to_string(named->second));
            continue;
          }
          result.names.push_back(NamedTopic{std::string(name), *number, topics.size(), ""});
        }
        // A topic whose numbers were all refused still collects its lines, so
        // that they are checked and not reported as text outside a topic.
        if (topic.numbers.empty()) topic.numbers.push_back(0);
        topics.push_back(std::move(topic));
      } else if (directive == "@default") {
        closeTopic();
        if (words.size() > 1) fail(lineNumber, "@default takes no topic numbers");
        if (defaultAt) {
          fail(lineNumber, "the default topic is already defined at line " + std::to_string(*defaultAt));
        } else {
          defaultAt = lineNumber;
        }
        TopicText topic;
        topic.firstLine = lineNumber;
        topic.isDefault = true;
        topics.push_back(std::move(topic));
      } else if (directive == "@page") {
        if (words.size() > 1) fail(lineNumber, "@page takes no arguments");
        if (window == HelpWindow::kOnePage) {
          fail(lineNumber, "the one-page help window has no second page; leave out @page");
        } else if (topics.empty() || !topics.back().heading) {
          fail(lineNumber, "@page belongs in the body of a topic");
        } else if (topics.back().pageAt) {
          fail(lineNumber, "this topic already has its page break at line " +
                               std::to_string(*topics.back().pageAt) + "; a topic has at most two pages");
        } else {
          TopicText& topic = topics.back();
          topic.pageAt = lineNumber;
          if (topic.body.size() > kFirstPageLines) {
            fail(lineNumber, "the first page has " + std::to_string(topic.body.size()) +
                                 " body lines; the help viewer shows " + std::to_string(kFirstPageLines) +
                                 " on the first of two pages");
          }
          while (topic.body.size() < kFirstPageLines) topic.body.push_back(SourceLine{lineNumber, ""});
        }
      } else {
        fail(lineNumber, "unknown directive '" + std::string(directive) + "' (use @topic, @default or @page)");
      }
      continue;
    }

    std::string_view content = raw;
    if (content.size() >= 2 && content[0] == '\\' && (content[1] == '#' || content[1] == '@')) {
      content.remove_prefix(1);
    }
    std::string text = TrimTrailingBlanks(content);
    if (text.size() > kLineWidth) {
      fail(lineNumber, "line is " + std::to_string(text.size()) + " characters long; a help line holds at most " +
                           std::to_string(kLineWidth));
    }
    if (topics.empty()) {
      if (!text.empty()) fail(lineNumber, "text outside a topic (start one with @topic N)");
      continue;
    }
    TopicText& topic = topics.back();
    if (!topic.heading) {
      if (text.empty()) {
        fail(lineNumber, "the line after the directive must be the topic's heading, not a blank line");
        topic.heading = SourceLine{lineNumber, text};  // report this only once
      } else {
        topic.heading = SourceLine{lineNumber, text};
      }
      continue;
    }
    topic.body.push_back(SourceLine{lineNumber, text});
  }
  closeTopic();

  int highest = definedAt.empty() ? 0 : definedAt.rbegin()->first;
  if (highest == 0) {
    fail(std::max(lineNumber, 1), "no help topics defined (start one with @topic N)");
  }
  if (highest > 0 && !defaultAt && static_cast<int>(definedAt.size()) < highest) {
    int firstGap = 1;
    while (definedAt.count(firstGap) != 0) ++firstGap;
    int gaps = highest - static_cast<int>(definedAt.size());
    fail(std::max(lineNumber, 1), std::to_string(gaps) + " topic number(s) below " + std::to_string(highest) +
                                      " have no text (the first is " + std::to_string(firstGap) +
                                      "); add a @default topic");
  }

  std::size_t records = 0;
  for (const TopicText& topic : topics) records += 1 + topic.body.size();
  if (records > kMaxTextRecords) {
    fail(std::max(lineNumber, 1), "the help text has " + std::to_string(records) + " lines; at most " +
                                      std::to_string(kMaxTextRecords) + " can be indexed");
  }
  if (!result.ok()) return result;
  for (NamedTopic& named : result.names) named.heading = topics[named.topic].heading->text;

  // Text records in source order; remember where each topic starts.
  struct Placement {
    std::uint16_t first = 0;
    std::uint8_t count = 0;
  };
  std::map<int, Placement> placeOf;
  Placement defaultPlace;
  std::size_t nextRecord = 1;
  for (const TopicText& topic : topics) {
    Placement place{static_cast<std::uint16_t>(nextRecord), static_cast<std::uint8_t>(1 + topic.body.size())};
    AppendPadded(result.text, topic.heading->text);
    for (const SourceLine& line : topic.body) AppendPadded(result.text, line.text);
    nextRecord += place.count;
    if (topic.isDefault) {
      defaultPlace = place;
    } else {
      for (int number : topic.numbers) placeOf[number] = place;
    }
  }

  result.index.reserve(static_cast<std::size_t>(highest) * kIndexRecordSize);
  for (int number = 1; number <= highest; ++number) {
    auto it = placeOf.find(number);
    Placement place = it == placeOf.end() ? defaultPlace : it->second;
    result.index.push_back(static_cast<std::uint8_t>(place.first & 0xFF));
    result.index.push_back(static_cast<std::uint8_t>(place.first >> 8));
    result.index.push_back(place.count);
  }
  return result;
}

std::string TopicNamesHeader(const CompiledHelp& help, std::string_view nameSpace, std::string_view sourceName) {
  std::string out = "#pragma once\n// Generated by helpc from " + std::string(sourceName) +
                    ": the help topics the code names, each as \"@topic N=Name\" there.\n"
                    "namespace " + std::string(nameSpace) + " {\n\n";
  for (const NamedTopic& named : help.names) {
    out += "inline constexpr int k" + named.name + " = " + std::to_string(named.number) + ";  // " +
           named.heading + "\n";
  }
  out += "\n}  // namespace " + std::string(nameSpace) + "\n";
  return out;
}

}  // namespace lumora::help
