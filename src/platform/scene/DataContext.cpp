/*
 * Builds the text of data errors from the place the reader last set and throws it as a DataError.
 * Message puts the file, object, part and field in front of the problem, while Describe supplies
 * the "got ..." half for callers.
 */
#include "platform/scene/DataContext.h"

#include "platform/core/DataFile.h"
#include "platform/scene/DataError.h"

namespace ms {

std::string DataContext::Message(std::string_view what) const {
    std::string where;
    // Empty parts are skipped along with their comma, so with only a field set the line reads
    // "file: field x: ...".
    auto add = [&where](const std::string& s) {
        if (s.empty()) return;
        if (!where.empty()) where += ", ";
        where += s;
    };
    add(object_.empty() ? std::string() : "object " + object_);
    add(part_);
    add(field_.empty() ? std::string() : "field " + field_);
    std::string line = file_ + ": ";
    if (!where.empty()) line += where + ": ";
    line += what;
    // Keys, names and values in it come from the file: one short, printable line whatever they hold.
    return DataFile::Printable(line, 400);
}

void DataContext::Fail(std::string_view what) const { throw DataError(Message(what)); }

std::string DataContext::Describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string: {
            // Cut shorter than the whole line, so that a long value leaves room for the place and
            // the problem.
            return "string \"" + DataFile::Printable(value.get_ref<const std::string&>(), 40) + "\"";
        }
        case nlohmann::json::value_t::array: return "array of " + std::to_string(value.size());
        case nlohmann::json::value_t::object: return "object";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "number " + value.dump();
        // Covers the library's binary and discarded kinds.
        default: return "value";
    }
}

}  // namespace ms
