#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ms {

// Where in a data file the reader is, for error messages of the form
//     file: object /A/B, component GameManager, field playerHealth: expected float, got string "x"
class DataContext {
public:
    explicit DataContext(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    const std::string& object() const { return object_; }
    void SetObject(std::string path) { object_ = std::move(path); }
    // "component GameManager" or "set \"Gun:AudioSource.volume\"".
    const std::string& part() const { return part_; }
    void SetPart(std::string part) { part_ = std::move(part); }
    // The field, with array indexes and record fields below it: "waypoints[2].position".
    const std::string& field() const { return field_; }
    void SetField(std::string field) { field_ = std::move(field); }

    std::string Message(std::string_view what) const;
    [[noreturn]] void Fail(std::string_view what) const;

    // "string \"x\"", "number 2.5", "array of 2", ... for "expected X, got Y".
    static std::string Describe(const nlohmann::json& value);

private:
    std::string file_;
    std::string object_;
    std::string part_;
    std::string field_;
};

}  // namespace ms
