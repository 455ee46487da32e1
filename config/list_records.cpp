#include "config/list_records.h"

#include "common/services.h"

namespace lumora {

BulletinRecord BulletinRecord::Decode(std::span<const std::uint8_t> bytes) {
  return {Get(bytes, bulletin_field::kPath)};
}

void BulletinRecord::Encode(std::span<std::uint8_t> bytes) const {
  Put(bytes, bulletin_field::kPath, Path);
}

DownloadPathRecord DownloadPathRecord::Decode(std::span<const std::uint8_t> bytes) {
  return {Get(bytes, download_path_field::kPath), Get(bytes, download_path_field::kSecurity)};
}

void DownloadPathRecord::Encode(std::span<std::uint8_t> bytes) const {
  Put(bytes, download_path_field::kPath, Path);
  Put(bytes, download_path_field::kSecurity, static_cast<std::int16_t>(Security));
}

namespace {

// A text without its trailing blanks. Only blanks: a NUL byte is part of
// the text and goes into the file and back.
std::string WithoutTrailingBlanks(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// A text item as written: without its trailing blanks, and enclosed in
// double quotes when it holds a comma or starts with a blank, which would
// otherwise split it or be skipped when the line is read back.
std::string DoorTextItem(std::string_view text) {
  std::string item = WithoutTrailingBlanks(text);
  if (item.find(',') != std::string::npos || (!item.empty() && item.front() == ' ')) {
    item = "\"" + item + "\"";
  }
  return item;
}

}  // namespace

std::string FormatDoorLine(const DoorEntry& door) {
  return DoorTextItem(door.FileName) + "," + DoorTextItem(door.Password) + "," +
         std::to_string(door.Security) + ",," + std::to_string(door.Sys) + "," +
         DoorTextItem(door.Path) + "," + std::to_string(door.Login) + "," +
         DoorTextItem(door.Shell);
}

std::string FormatDoorsFile(std::span<const DoorEntry> doors) {
  std::string text;
  for (const DoorEntry& door : doors) text += FormatDoorLine(door) + "\r\n";
  return text;
}

namespace {

// The items of one line.
std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string item;
    if (i < line.size() && line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      item = std::string(line.substr(i + 1, end - i - 1));
      i = end == line.size() ? end : end + 1;
      // Anything between the closing quote and the comma is not part of it.
      while (i < line.size() && line[i] != ',') ++i;
    } else {
      const std::size_t comma = line.find(',', i);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      item = WithoutTrailingBlanks(line.substr(i, end - i));
      i = end;
    }
    items.push_back(std::move(item));
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return items;
}

bool IsBlankLine(std::string_view line) {
  // A DOS end-of-file mark (Ctrl-Z) is not a door either.
  return line.find_first_not_of(" \t\x1a") == std::string_view::npos;
}

}  // namespace

std::vector<DoorEntry> ParseDoorsFile(std::string_view text) {
  std::vector<DoorEntry> doors;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (IsBlankLine(line)) continue;
    std::vector<std::string> items = SplitItems(line);
    items.resize(kDoorItemCount);
    DoorEntry door;
    door.FileName = items[0];
    door.Password = items[1];
    door.Security = ParseInteger(items[2]);
    // items[3] is not used.
    door.Sys = ParseInteger(items[4]);
    door.Path = items[5];
    door.Login = ParseInteger(items[6]);
    door.Shell = items[7];
    doors.push_back(std::move(door));
  }
  return doors;
}

}  // namespace lumora
