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

// Where a topic's records are in the text file.
struct Placement {
  std::uint16_t first = 0;
  std::uint8_t count = 0;
};

// One compile, in its phases: the source is read line by line into topics
// (CheckBytes, then a directive, a comment or a text line), each topic is
// checked as it closes, the topic numbers are checked as a whole, and only
// a source without diagnostics is written out (WriteText, WriteIndex).
class SourceCompiler {
 public:
  SourceCompiler(const std::string& fileName, HelpWindow window) : fileName_(fileName), window_(window) {}

  CompiledHelp Run(std::string_view source) {
    ReadSource(source);
    CheckTopicNumbers();
    if (!result_.ok()) return std::move(result_);
    for (NamedTopic& named : result_.names) named.heading = topics_[named.topic].heading->text;
    WriteIndex(WriteText());
    return std::move(result_);
  }

 private:
  void Fail(int line, std::string message) {
    result_.errors.push_back(Diagnostic{fileName_, line, std::move(message)});
  }
  // The line the diagnostics about the whole source point at.
  int LastLine() const { return std::max(lineNumber_, 1); }

  void ReadSource(std::string_view source) {
    std::size_t pos = 0;
    while (pos < source.size()) {
      const std::size_t end = source.find('\n', pos);
      std::string_view raw = end == std::string_view::npos ? source.substr(pos) : source.substr(pos, end - pos);
      pos = end == std::string_view::npos ? source.size() : end + 1;
      ++lineNumber_;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      if (!CheckBytes(raw)) continue;
      if (!raw.empty() && raw[0] == '#') continue;
      if (!raw.empty() && raw[0] == '@') {
        Directive(raw);
      } else {
        TextLine(raw);
      }
    }
    CloseTopic();
  }

  // Printable ASCII only; the first offending byte of a line is reported.
  bool CheckBytes(std::string_view raw) {
    for (std::size_t column = 0; column < raw.size(); ++column) {
      const auto byte = static_cast<unsigned char>(raw[column]);
      if (byte >= 0x80) {
        Fail(lineNumber_, "non-ASCII byte " + HexByte(byte) + " in column " + std::to_string(column + 1) +
                              " (help sources are plain ASCII)");
        return false;
      }
      if (byte < 0x20 || byte == 0x7F) {
        Fail(lineNumber_, "control character " + HexByte(byte) + " in column " + std::to_string(column + 1) +
                              " (use blanks, not tabs)");
        return false;
      }
    }
    return true;
  }

  void Directive(std::string_view raw) {
    const std::vector<std::string_view> words = SplitWords(raw);
    const std::string_view directive = words.front();
    if (directive == "@topic") {
      StartTopic(words);
    } else if (directive == "@default") {
      StartDefaultTopic(words);
    } else if (directive == "@page") {
      BreakPage(words);
    } else {
      Fail(lineNumber_, "unknown directive '" + std::string(directive) + "' (use @topic, @default or @page)");
    }
  }

  void StartTopic(const std::vector<std::string_view>& words) {
    CloseTopic();
    TopicText topic;
    topic.firstLine = lineNumber_;
    if (words.size() < 2) Fail(lineNumber_, "@topic needs at least one topic number");
    for (std::size_t i = 1; i < words.size(); ++i) AddTopicNumber(topic, words[i]);
    // A topic whose numbers were all refused still collects its lines, so
    // that they are checked and not reported as text outside a topic.
    if (topic.numbers.empty()) topic.numbers.push_back(0);
    topics_.push_back(std::move(topic));
  }

  // One word of "@topic": a number, or "N=Name", which also gives topic N a
  // name for the program's code.
  void AddTopicNumber(TopicText& topic, std::string_view word) {
    std::string_view numberWord = word;
    std::string_view name;
    const std::size_t equals = word.find('=');
    if (equals != std::string_view::npos) {
      name = word.substr(equals + 1);
      numberWord = word.substr(0, equals);
    }
    std::string message;
    const std::optional<int> number = ParseTopicNumber(numberWord, message);
    if (!number) {
      Fail(lineNumber_, message);
      return;
    }
    const auto [it, inserted] = definedAt_.emplace(*number, lineNumber_);
    if (!inserted) {
      Fail(lineNumber_, "topic " + std::to_string(*number) + " is already defined at line " +
                            std::to_string(it->second));
      return;
    }
    topic.numbers.push_back(*number);
    if (equals == std::string_view::npos) return;
    if (!IsTopicName(name)) {
      Fail(lineNumber_, "'" + std::string(name) + "' is not a topic name (a letter, then letters and digits)");
      return;
    }
    const auto [named, isNew] = namedAt_.emplace(std::string(name), lineNumber_);
    if (!isNew) {
      Fail(lineNumber_, "the name " + std::string(name) + " is already given at line " +
                            std::to_string(named->second));
      return;
    }
    result_.names.push_back(NamedTopic{std::string(name), *number, topics_.size(), ""});
  }

  void StartDefaultTopic(const std::vector<std::string_view>& words) {
    CloseTopic();
    if (words.size() > 1) Fail(lineNumber_, "@default takes no topic numbers");
    if (defaultAt_) {
      Fail(lineNumber_, "the default topic is already defined at line " + std::to_string(*defaultAt_));
    } else {
      defaultAt_ = lineNumber_;
    }
    TopicText topic;
    topic.firstLine = lineNumber_;
    topic.isDefault = true;
    topics_.push_back(std::move(topic));
  }

  // "@page": the first page is filled up with blank lines to its 10 lines.
  void BreakPage(const std::vector<std::string_view>& words) {
    if (words.size() > 1) Fail(lineNumber_, "@page takes no arguments");
    if (window_ == HelpWindow::kOnePage) {
      Fail(lineNumber_, "the one-page help window has no second page; leave out @page");
      return;
    }
    if (topics_.empty() || !topics_.back().heading) {
      Fail(lineNumber_, "@page belongs in the body of a topic");
      return;
    }
    TopicText& topic = topics_.back();
    if (topic.pageAt) {
      Fail(lineNumber_, "this topic already has its page break at line " + std::to_string(*topic.pageAt) +
                            "; a topic has at most two pages");
      return;
    }
    topic.pageAt = lineNumber_;
    if (topic.body.size() > kFirstPageLines) {
      Fail(lineNumber_, "the first page has " + std::to_string(topic.body.size()) +
                            " body lines; the help viewer shows " + std::to_string(kFirstPageLines) +
                            " on the first of two pages");
    }
    while (topic.body.size() < kFirstPageLines) topic.body.push_back(SourceLine{lineNumber_, ""});
  }

  // A heading or a body line of the open topic.
  void TextLine(std::string_view raw) {
    std::string_view content = raw;
    if (content.size() >= 2 && content[0] == '\\' && (content[1] == '#' || content[1] == '@')) {
      content.remove_prefix(1);
    }
    std::string text = TrimTrailingBlanks(content);
    if (text.size() > kLineWidth) {
      Fail(lineNumber_, "line is " + std::to_string(text.size()) + " characters long; a help line holds at most " +
                            std::to_string(kLineWidth));
    }
    if (topics_.empty()) {
      if (!text.empty()) Fail(lineNumber_, "text outside a topic (start one with @topic N)");
      return;
    }
    TopicText& topic = topics_.back();
    if (topic.heading) {
      topic.body.push_back(SourceLine{lineNumber_, std::move(text)});
      return;
    }
    if (text.empty()) {
      // Reported once: the blank line stands in as the heading.
      Fail(lineNumber_, "the line after the directive must be the topic's heading, not a blank line");
    }
    topic.heading = SourceLine{lineNumber_, std::move(text)};
  }

  // A topic is checked when the next directive or the end of the file
  // closes it; blank lines at its end are dropped.
  void CloseTopic() {
    if (topics_.empty()) return;
    TopicText& topic = topics_.back();
    while (!topic.body.empty() && topic.body.back().text.empty()) topic.body.pop_back();
    const std::string name = topic.isDefault              ? std::string("the default topic")
                             : topic.numbers.front() > 0 ? "topic " + std::to_string(topic.numbers.front())
                                                         : std::string("this topic");
    if (!topic.heading) Fail(topic.firstLine, name + " has no heading (the line after the directive)");
    if (std::optional<Diagnostic> error = PageFitError(topic, window_, name, fileName_)) {
      result_.errors.push_back(std::move(*error));
    }
  }

  // Every number up to the highest has text (its own or the default
  // topic's), and the text records can be indexed.
  void CheckTopicNumbers() {
    highest_ = definedAt_.empty() ? 0 : definedAt_.rbegin()->first;
    if (highest_ == 0) Fail(LastLine(), "no help topics defined (start one with @topic N)");
    if (highest_ > 0 && !defaultAt_ && static_cast<int>(definedAt_.size()) < highest_) {
      int firstGap = 1;
      while (definedAt_.count(firstGap) != 0) ++firstGap;
      const int gaps = highest_ - static_cast<int>(definedAt_.size());
      Fail(LastLine(), std::to_string(gaps) + " topic number(s) below " + std::to_string(highest_) +
                           " have no text (the first is " + std::to_string(firstGap) + "); add a @default topic");
    }
    std::size_t records = 0;
    for (const TopicText& topic : topics_) records += 1 + topic.body.size();
    if (records > kMaxTextRecords) {
      Fail(LastLine(), "the help text has " + std::to_string(records) + " lines; at most " +
                           std::to_string(kMaxTextRecords) + " can be indexed");
    }
  }

  // The text records in source order; where each topic number's text went
  // (the default topic's in defaultPlace_).
  std::map<int, Placement> WriteText() {
    std::map<int, Placement> placeOf;
    std::size_t nextRecord = 1;
    for (const TopicText& topic : topics_) {
      const Placement place{static_cast<std::uint16_t>(nextRecord), static_cast<std::uint8_t>(1 + topic.body.size())};
      AppendPadded(result_.text, topic.heading->text);
      for (const SourceLine& line : topic.body) AppendPadded(result_.text, line.text);
      nextRecord += place.count;
      if (topic.isDefault) {
        defaultPlace_ = place;
      } else {
        for (int number : topic.numbers) placeOf[number] = place;
      }
    }
    return placeOf;
  }

  // One index record per topic number from 1 to the highest; a number
  // without text of its own points to the default topic.
  void WriteIndex(const std::map<int, Placement>& placeOf) {
    result_.index.reserve(static_cast<std::size_t>(highest_) * kIndexRecordSize);
    for (int number = 1; number <= highest_; ++number) {
      const auto it = placeOf.find(number);
      const Placement place = it == placeOf.end() ? defaultPlace_ : it->second;
      result_.index.push_back(static_cast<std::uint8_t>(place.first & 0xFF));
      result_.index.push_back(static_cast<std::uint8_t>(place.first >> 8));
      result_.index.push_back(place.count);
    }
  }

  const std::string& fileName_;
  const HelpWindow window_;
  CompiledHelp result_;
  std::vector<TopicText> topics_;
  std::map<int, int> definedAt_;                     // topic number -> line of its directive
  std::map<std::string, int, std::less<>> namedAt_;  // topic name -> line that gives it
  std::optional<int> defaultAt_;                     // line of the @default directive
  int lineNumber_ = 0;
  int highest_ = 0;  // the highest topic number defined
  Placement defaultPlace_;
};

}  // namespace

CompiledHelp CompileHelpSource(std::string_view source, const std::string& fileName,
                               HelpWindow window) {
  return SourceCompiler(fileName, window).Run(source);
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
