/*
 * Turns the JSON text of a road file into junctions and lanes, checking values as they are read. A
 * Reader holds the place being read and throws RoadError with that place in front; Parse catches
 * it, adds the file name and returns false. Junctions come first, because roads refer to them by
 * name; then each road becomes one or two lanes, and last the lane indexes are handed to the
 * junctions at their ends. Everything is built in a local network that is moved to the caller as
 * the final step.
 */
#include "platform/traffic/RoadNetwork.h"

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/DataFile.h"

namespace ms {
namespace {

using json = nlohmann::json;

// Thrown inside the reader with the place already in front of the message.
struct RoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Searching backwards from position 0 can match only at the start of the key, so this is a prefix
// test. Keys such as "//note" may stand in the objects of a road file.
bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

std::string Kind(const json& v) {
    if (v.is_string()) return "string " + DataFile::Shown(v);
    if (v.is_number()) return "number " + DataFile::Shown(v);
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_array()) return "array of " + std::to_string(v.size());
    if (v.is_object()) return "object";
    return "null";
}

class Reader {
public:
    explicit Reader(std::string place) : place_(std::move(place)) {}

    // The message grows from the parts that are there: place "road 3" and field "to" give "road 3,
    // field to: ...", an empty place gives "field speed: ...", and with neither the message stands
    // alone.
    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        std::string where = place_;
        if (!field.empty()) where += (where.empty() ? "field " : ", field ") + field;
        throw RoadError(where.empty() ? what : where + ": " + what);
    }
    // Without this check a misspelled optional key, such as "oneway", would pass unnoticed and
    // leave its default in force.
    void AllowOnly(const json& obj, std::initializer_list<const char*> keys) const {
        for (const auto& [key, value] : obj.items()) {
            if (IsComment(key)) continue;
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) Fail("", "unknown key \"" + DataFile::Printable(key, 40) + "\"");
        }
    }
    float Number(const json& obj, const char* key, float fallback, float min, float max) const {
        const auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_number()) Fail(key, "expected number, got " + Kind(*it));
        const double v = it->get<double>();
        // Compared as a double before narrowing, and written as a negated "inside" test so that a
        // NaN, for which both comparisons are false, is refused too.
        if (!(v >= min && v <= max)) {
            Fail(key, "must be from " + DataFile::Number(min) + " to " + DataFile::Number(max) + ", got " +
                          DataFile::Number(v));
        }
        return static_cast<float>(v);
    }
    std::string Text(const json& obj, const char* key) const {
        const auto it = obj.find(key);
        if (it == obj.end()) Fail(key, "missing");
        if (!it->is_string()) Fail(key, "expected string, got " + Kind(*it));
        return it->get<std::string>();
    }
    bool Flag(const json& obj, const char* key) const {
        const auto it = obj.find(key);
        if (it == obj.end()) return false;
        if (!it->is_boolean()) Fail(key, "expected true or false, got " + Kind(*it));
        return it->get<bool>();
    }
    Vec3 Point(const json& obj, const char* key) const {
        const auto it = obj.find(key);
        if (it == obj.end()) Fail(key, "missing");
        // Kind shows an array by its size, so a point with two numbers is reported as "array of
        // 2".
        if (!it->is_array() || it->size() != 3) Fail(key, "expected [x, y, z], got " + Kind(*it));
        float c[3];
        for (int i = 0; i < 3; ++i) {
            const json& n = (*it)[static_cast<std::size_t>(i)];
            if (!n.is_number()) Fail(key, "expected [x, y, z], got " + Kind(n) + " at " + std::to_string(i));
            const double v = n.get<double>();
            if (!(std::abs(v) <= 1e6)) Fail(key, "coordinates must lie within 1000000 of the origin");
            c[i] = static_cast<float>(v);
        }
        return {c[0], c[1], c[2]};
    }

private:
    std::string place_;
};

}  // namespace

bool RoadNetwork::Load(const std::string& path, RoadNetwork& out, std::string& error) {
    std::string text;
    if (!DataFile::ReadText(path, text, error)) return false;
    return Parse(text, path, out, error);
}

bool RoadNetwork::Parse(std::string_view text, const std::string& fileName, RoadNetwork& out, std::string& error) {
    json doc;
    if (!DataFile::Parse(text, fileName, doc, error)) return false;
    RoadNetwork net;
    try {
        const Reader top("");
        if (!doc.is_object()) top.Fail("", "expected an object with \"junctions\" and \"roads\", got " + Kind(doc));
        top.AllowOnly(doc, {"laneOffset", "junctionRadius", "speed", "junctions", "roads"});
        net.laneOffset_ = top.Number(doc, "laneOffset", 2.5f, 0.5f, 50.0f);
        net.junctionRadius_ = top.Number(doc, "junctionRadius", 6.0f, 0.0f, 100.0f);
        // Used only while reading, for roads that give no speed of their own; the network does not
        // keep it, since each lane stores its own.
        const float speed = top.Number(doc, "speed", 9.0f, 0.1f, 100.0f);

        const auto js = doc.find("junctions");
        if (js == doc.end() || !js->is_array() || js->empty()) {
            top.Fail("junctions", "expected a non-empty array, got " + (js == doc.end() ? std::string("nothing") : Kind(*js)));
        }
        // Checked before the loop, so an oversized list is refused without reading its entries.
        if (js->size() > kMaxJunctions) top.Fail("junctions", "more than " + std::to_string(kMaxJunctions));
        std::map<std::string, int, std::less<>> byName;
        for (std::size_t i = 0; i < js->size(); ++i) {
            const json& j = (*js)[i];
            const Reader at("junction " + std::to_string(i));
            if (!j.is_object()) at.Fail("", "expected an object, got " + Kind(j));
            at.AllowOnly(j, {"name", "position"});
            Junction junction;
            junction.name = at.Text(j, "name");
            // Until the name has been read an error can give only the index; from here on it shows
            // the name as well.
            const Reader named("junction " + std::to_string(i) + " (" + DataFile::Printable(junction.name, 40) + ")");
            if (junction.name.empty()) named.Fail("name", "is empty");
            // The stored index is also the junction's place in junctions_, since each pass of this
            // loop appends exactly one or throws. Roads and lanes refer to junctions by that
            // index.
            if (!byName.emplace(junction.name, static_cast<int>(i)).second) named.Fail("name", "is used twice");
            junction.position = named.Point(j, "position");
            net.junctions_.push_back(std::move(junction));
        }

        const auto rs = doc.find("roads");
        if (rs == doc.end() || !rs->is_array()) {
            top.Fail("roads", "expected an array, got " + (rs == doc.end() ? std::string("nothing") : Kind(*rs)));
        }
        if (rs->size() > kMaxRoads) top.Fail("roads", "more than " + std::to_string(kMaxRoads));
        // Pairs are stored with the smaller index first, so a road from 5 to 2 and one from 2 to 5
        // both become (2, 5). The second is refused even if both are one-way; traffic both ways
        // needs a single road without oneWay.
        std::set<std::pair<int, int>> joined;
        for (std::size_t i = 0; i < rs->size(); ++i) {
            const json& r = (*rs)[i];
            Reader at("road " + std::to_string(i));
            if (!r.is_object()) at.Fail("", "expected an object, got " + Kind(r));
            at.AllowOnly(r, {"from", "to", "speed", "oneWay"});
            const std::string from = at.Text(r, "from");
            const std::string to = at.Text(r, "to");
            at = Reader("road " + std::to_string(i) + " (" + DataFile::Printable(from, 40) + " -> " +
                        DataFile::Printable(to, 40) + ")");
            const auto a = byName.find(from);
            if (a == byName.end()) at.Fail("from", "no junction named \"" + DataFile::Printable(from, 40) + "\"");
            const auto b = byName.find(to);
            if (b == byName.end()) at.Fail("to", "no junction named \"" + DataFile::Printable(to, 40) + "\"");
            if (a->second == b->second) at.Fail("to", "a road joins two different junctions");
            if (!joined.emplace(std::min(a->second, b->second), std::max(a->second, b->second)).second) {
                at.Fail("", "these junctions are already joined by a road");
            }
            const float roadSpeed = at.Number(r, "speed", speed, 0.1f, 100.0f);
            const bool oneWay = at.Flag(r, "oneWay");

            const Vec3 pa = net.junctions_[static_cast<std::size_t>(a->second)].position;
            const Vec3 pb = net.junctions_[static_cast<std::size_t>(b->second)].position;
            // Height is left out, so span, direction and lane length are all measured on the
            // ground plane.
            Vec3 d{pb.x - pa.x, 0, pb.z - pa.z};
            const float span = d.Length();
            // Room for the biggest car between the two junctions' crossing areas.
            constexpr float kMinLane = 12.0f;
            // With the default radius of 6 the junctions must be at least 2 * 6 + 12 = 24 apart.
            // As the radius is never negative, this also keeps span above zero for the division
            // below and every lane at least kMinLane long, up to rounding.
            if (span < 2 * net.junctionRadius_ + kMinLane) {
                at.Fail("", "the junctions are " + DataFile::Number(span) + " apart, less than twice junctionRadius plus " +
                                DataFile::Number(kMinLane));
            }
            d = d / span;
            auto addLane = [&](int f, int t, const Vec3& dir) {
                // For a direction of (0, 0, 1) right is (1, 0, 0). With the defaults, a road from
                // (0, 0, 0) to (0, 0, 40) gets a forward lane starting at (2.5, 0, 6) and a back
                // lane starting at (-2.5, 0, 34), each 40 - 12 = 28 long. Negating the direction
                // flips right as well, which puts the two lanes on opposite sides of the centre
                // line.
                const Vec3 right{dir.z, 0, -dir.x};
                const Vec3 origin = net.junctions_[static_cast<std::size_t>(f)].position;
                Lane lane;
                lane.from = f;
                lane.to = t;
                lane.direction = dir;
                lane.start = origin + right * net.laneOffset_ + dir * net.junctionRadius_;
                lane.length = span - 2 * net.junctionRadius_;
                lane.speed = roadSpeed;
                net.lanes_.push_back(lane);
                return static_cast<int>(net.lanes_.size()) - 1;
            };
            const int forward = addLane(a->second, b->second, d);
            if (!oneWay) {
                const int back = addLane(b->second, a->second, -d);
                // The lanes are linked by index once both exist; a reference to the first would
                // not survive the second push_back if the vector had to grow.
                net.lanes_[static_cast<std::size_t>(forward)].reverse = back;
                net.lanes_[static_cast<std::size_t>(back)].reverse = forward;
            }
        }
        // Lanes are listed in the order of the roads in the file. TrafficSpawner::ChooseNextLane
        // picks by position in outgoing, so reordering the roads can change which way cars turn.
        for (std::size_t l = 0; l < net.lanes_.size(); ++l) {
            net.junctions_[static_cast<std::size_t>(net.lanes_[l].from)].outgoing.push_back(static_cast<int>(l));
            net.junctions_[static_cast<std::size_t>(net.lanes_[l].to)].incoming.push_back(static_cast<int>(l));
        }
        // A lane into a junction with no way on would trap every car that takes it.
        for (std::size_t j = 0; j < net.junctions_.size(); ++j) {
            const Junction& junction = net.junctions_[j];
            // ChooseNextLane relies on this: on a one-way lane with no choices it takes the first
            // outgoing lane without testing that there is one. A junction with no roads at all
            // passes, as no car can reach it.
            if (!junction.incoming.empty() && junction.outgoing.empty()) {
                Reader("junction " + std::to_string(j) + " (" + DataFile::Printable(junction.name, 40) + ")")
                    .Fail("", "one-way roads lead in but none lead out");
            }
        }
    } catch (const RoadError& e) {
        error = fileName + ": " + e.what();
        return false;
    }
    out = std::move(net);
    return true;
}

}  // namespace ms
