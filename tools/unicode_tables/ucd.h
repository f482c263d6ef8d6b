// The reader of the Unicode Character Database's text files, as Debian's
// unicode-data installs them: data lines "code..code ; value ; ... # comment",
// the "# @missing:" lines that give unlisted code points their defaults,
// UnicodeData.txt's "<..., First>" / "<..., Last>" ranges and the version in
// a file's first line. Every reader returns false with a message (file and
// line) instead of guessing at a line it cannot read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace unicode_tables {

inline constexpr std::uint32_t kCodePoints = 0x110000;

std::string Trim(const std::string& s);

// The ';'-separated fields of a line, trimmed.
std::vector<std::string> Fields(const std::string& line);

// A hexadecimal code point or "first..last" below U+110000; false when it is
// neither.
bool ParseRange(const std::string& text, std::uint32_t& first, std::uint32_t& last);

// Calls visit(fields) for every data line of a file (comments and blank
// lines left out); a visit that returns false stops the reading with a
// message naming the line.
using LineVisit = std::function<bool(const std::vector<std::string>& fields)>;
bool ReadLines(const std::string& path, std::string& error, const LineVisit& visit);

// The same for files of "range ; value" lines: visit(first, last, value).
using RangeVisit = std::function<bool(std::uint32_t first, std::uint32_t last, const std::string& value)>;
bool ReadRanges(const std::string& path, std::string& error, const RangeVisit& visit);

// The "# @missing: range; value" lines, in the file's order (the whole range
// first, then the blocks that default otherwise): visit(first, last, value).
bool ReadMissing(const std::string& path, std::string& error, const RangeVisit& visit);

// UnicodeData.txt: visit(first, last, fields) per line, a "<..., First>" and
// "<..., Last>" pair as one range.
using RecordVisit =
    std::function<bool(std::uint32_t first, std::uint32_t last, const std::vector<std::string>& fields)>;
bool ReadUnicodeData(const std::string& dir, std::string& error, const RecordVisit& visit);

// "# LineBreak-15.0.0.txt" gives "15.0.0"; "unknown" for a first line
// without one.
std::string VersionOf(const std::string& path);

// Where name is among names[0, count) (a property's value names, in the
// engine's numbering); -1 when it is not.
int NameIndex(const std::string& name, const char* const* names, int count);

// The major version of "15.0.0" (its leading digits, four at most); 0 for
// "unknown".
int Major(const std::string& version);

// emoji-data.txt names its version in a comment: "... Emoji Version 15.0 ...".
std::string EmojiVersionOf(const std::string& path);

// Each code point's General_Category, from
// extracted/DerivedGeneralCategory.txt (Cn where it lists none).
bool ReadGeneralCategories(const std::string& dir, std::vector<std::string>& categories, std::string& error);

}  // namespace unicode_tables
