/*
 * Reads the Unicode Character Database's semicolon-separated text files and hands each parsed line
 * to a visitor the caller supplies. ReadLines cuts '#' comments, skips blank lines and splits the
 * rest with Fields. When a visitor refuses a line, it names the file and line. ReadRanges and
 * ReadUnicodeData build on it by parsing the first field as a code point range, while ReadMissing
 * scans only the "# @missing:" comment lines. A visitor returns false to stop the read, and every
 * message is appended to the caller's error string.
 */
#include "ucd.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace unicode_tables {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    // The second find cannot fail once a non-blank character exists, so the length spans from the
    // first to the last non-blank character inclusive.
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) fields.push_back(Trim(field));
    return fields;
}

bool ParseRange(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
    const auto dots = text.find("..");
    auto hex = [](const std::string& s, std::uint32_t& out) {
        // At most six hex digits keeps stoul in range ("10FFFF" is the largest accepted).
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        out = static_cast<std::uint32_t>(std::stoul(s, nullptr, 16));
        return out < kCodePoints;
    };
    // A single code point sets last to first, but only after it parses.
    if (dots == std::string::npos) return hex(text, first) && (last = first, true);
    // "0041..005A" gives 0x41 and 0x5A; a reversed range is refused.
    return hex(text.substr(0, dots), first) && hex(text.substr(dots + 2), last) && first <= last;
}

bool ReadLines(const std::string& path, std::string& error, const LineVisit& visit) {
    std::ifstream in(path);
    if (!in) {
        error += "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // find gives npos when there is no '#', so min keeps the whole line.
        line.resize(std::min(line.size(), line.find('#')));
        if (Trim(line).empty()) continue;
        if (!visit(Fields(line))) {
            error += path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

bool ReadRanges(const std::string& path, std::string& error, const RangeVisit& visit) {
    return ReadLines(path, error, [&](const std::vector<std::string>& f) {
        std::uint32_t first = 0, last = 0;
        // Fields past the second are ignored.
        return f.size() >= 2 && ParseRange(f[0], first, last) && visit(first, last, f[1]);
    });
}

bool ReadMissing(const std::string& path, std::string& error, const RangeVisit& visit) {
    std::ifstream in(path);
    if (!in) {
        error += "cannot read " + path;
        return false;
    }
    const std::string missing = "# @missing:";
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that begin with the exact marker count; the error names no line number.
        if (line.compare(0, missing.size(), missing) != 0) continue;
        const std::vector<std::string> f = Fields(line.substr(missing.size()));
        std::uint32_t first = 0, last = 0;
        if (f.size() < 2 || !ParseRange(f[0], first, last) || !visit(first, last, f[1])) {
            error += path + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

bool ReadUnicodeData(const std::string& dir, std::string& error, const RecordVisit& visit) {
    // No parsed code point reaches kCodePoints, so this value means no range is open.
    std::uint32_t rangeFirst = kCodePoints;  // after a "<..., First>" line
    return ReadLines(dir + "/UnicodeData.txt", error, [&](const std::vector<std::string>& f) {
        std::uint32_t cp = 0, unused = 0;
        if (f.size() < 6 || !ParseRange(f[0], cp, unused)) return false;
        const bool opens = f[1].size() > 8 && f[1].compare(f[1].size() - 8, 8, ", First>") == 0;
        const bool closes = f[1].size() > 7 && f[1].compare(f[1].size() - 7, 7, ", Last>") == 0;
        // A Last line with no open First line leaves rangeFirst above cp and fails.
        if (closes && rangeFirst > cp) return false;
        const std::uint32_t first = closes ? rangeFirst : cp;
        // A First line is not visited itself; its Last line visits the range first..cp, and any
        // other line closes the range.
        rangeFirst = opens ? cp : kCodePoints;
        return opens || visit(first, cp, f);
    });
}

std::string VersionOf(const std::string& path) {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    const auto dash = first.find('-');
    const auto txt = first.rfind(".txt");
    // "# LineBreak-15.0.0.txt" gives the text between the first '-' and the last ".txt", "15.0.0".
    return dash != std::string::npos && txt != std::string::npos && txt > dash ? first.substr(dash + 1, txt - dash - 1)
                                                                               : "unknown";
}

int NameIndex(const std::string& name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (name == names[i]) return i;
    return -1;
}

int Major(const std::string& version) {
    int major = 0;
    // "15.0.0" gives 1, then 15, and stops at '.'.
    for (std::size_t i = 0; i < version.size() && i < 4 && version[i] >= '0' && version[i] <= '9'; ++i)
        major = major * 10 + (version[i] - '0');
    return major;
}

std::string EmojiVersionOf(const std::string& path) {
    std::ifstream in(path);
    const std::string mark = "Emoji Version ";
    std::string line;
    // Only the first 40 lines are searched.
    for (int i = 0; i < 40 && std::getline(in, line); ++i) {
        const auto at = line.find(mark);
        if (at == std::string::npos) continue;
        const auto from = at + mark.size();
        const auto to = line.find_first_not_of("0123456789.", from);
        // "Emoji Version 15.0 ..." stops at the space and gives "15.0".
        return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return "unknown";
}

bool ReadGeneralCategories(const std::string& dir, std::vector<std::string>& categories, std::string& error) {
    categories.assign(kCodePoints, "Cn");
    return ReadRanges(dir + "/extracted/DerivedGeneralCategory.txt", error,
                      [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
                          // ParseRange keeps last below kCodePoints, so last + 1 stays within the
                          // vector.
                          std::fill(categories.begin() + first, categories.begin() + last + 1, value);
                          return true;
                      });
}

}  // namespace unicode_tables
