// The writer of the engine's generated tables (engine/unicode/*_table.inc):
// one header comment, the data's version, every code point's value as one
// PropertyTable (engine/unicode/property_table.h) in the stage sizes that
// make it smallest, and any plain arrays a property needs beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace unicode_tables {

// What the generator makes of one property.
struct Table {
    std::string text;       // the .inc file
    std::string version;    // of the data, "15.0.0"
    std::size_t bytes = 0;  // its arrays' size
    // Every code point's value in each of its property tables, in order.
    std::vector<std::vector<std::uint8_t>> values;
};

class TableWriter {
public:
    // property: its name on the command line ("line-break"); sources: the
    // files read; about: what the file holds, comment lines ending in '\n';
    // version: the data's.
    TableWriter(const std::string& property, const std::string& sources, const std::string& about,
                const std::string& version);

    // inline constexpr unsigned name = value;
    void Constant(const char* name, unsigned value);

    // Every code point's value (kCodePoints of them, none past 255) as
    // constant name. False with a message when it cannot be one.
    bool PropertyTable(const char* name, const std::vector<std::uint8_t>& values, std::string& error);

    // A plain array of type (std::uint8_t, std::uint16_t or std::uint32_t).
    void Array(const char* type, const char* name, const std::vector<std::uint32_t>& values, bool hex);

    // The table: text, version and size.
    Table Finish() const;

private:
    std::string version_;
    std::ostringstream head_, body_;
    std::size_t bytes_ = 0;
    std::vector<std::vector<std::uint8_t>> values_;
};

}  // namespace unicode_tables
