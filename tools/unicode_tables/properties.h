// The six properties unicode_tables writes, each into its own file of
// engine/unicode/, and what the engine's tests share of their reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table_writer.h"

namespace unicode_tables {

// Each makes its table from the data in dir; false with a message when the
// files cannot be read or break an assumption of the engine's.
bool GenerateLineBreak(const std::string& dir, Table& table, std::string& error);
bool GenerateBidi(const std::string& dir, Table& table, std::string& error);
bool GenerateGrapheme(const std::string& dir, Table& table, std::string& error);
bool GenerateScript(const std::string& dir, Table& table, std::string& error);
bool GenerateArabic(const std::string& dir, Table& table, std::string& error);
bool GenerateVertical(const std::string& dir, Table& table, std::string& error);

struct Property {
    const char* name;  // on the command line, and in regenerate-NAME-table
    const char* file;  // in engine/unicode/
    bool (*generate)(const std::string& dir, Table& table, std::string& error);
};
inline constexpr Property kProperties[] = {
    {"line-break", "line_break_table.inc", GenerateLineBreak},
    {"bidi", "bidi_table.inc", GenerateBidi},
    {"grapheme", "grapheme_table.inc", GenerateGrapheme},
    {"script", "script_table.inc", GenerateScript},
    {"arabic", "arabic_table.inc", GenerateArabic},
    {"vertical", "vertical_table.inc", GenerateVertical},
};

// A bidirectional class by its short name ("AL") or its long one
// ("Arabic_Letter"); -1 for neither.
int BidiClassNumber(const std::string& name);

// Every code point's grapheme class as the data gives it.
bool ReadGraphemeClasses(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error);

}  // namespace unicode_tables
