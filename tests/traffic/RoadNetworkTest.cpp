/*
 * Checks that road network JSON turns into junctions and directed lanes, and that bad JSON is
 * refused with an exact message. Parse takes the text and a display name, while Load takes a path;
 * both return false and fill an error string on failure. The good cases read lanes and junctions
 * by index, so they depend on the order of the junctions and roads in the text. The refusals come
 * from a table in which a row pairs a bad text with its message, and one parameterised test runs
 * over the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "TempDir.h"
#include "platform/traffic/RoadNetwork.h"

namespace ms::test {
namespace {

// Parse receives the text separately, so this is just the label it puts in front of its messages.
// The expected strings below rely on that prefix.
constexpr const char* kFile = "roads/T.json";

// Three junctions: a two-way road A-B, a one-way road B->C and a two-way road C-A.
const char* const kTriangle = R"({
  "// about": "comments are skipped",
  "junctions": [
    {"name": "A", "position": [0, 0, 0]},
    {"name": "B", "position": [50, 0, 0]},
    {"name": "C", "position": [50, 0, 50], "// note": "skipped too"}
  ],
  "roads": [
    {"from": "A", "to": "B"},
    {"from": "B", "to": "C", "oneWay": true, "speed": 5},
    {"from": "C", "to": "A"}
  ]
})";

// Compares per axis with a small tolerance, since lane points come out of float arithmetic. EXPECT
// rather than ASSERT lets one bad point report its wrong axes together.
void ExpectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// Lanes are numbered in road order, and a two-way road adds its forward lane and then its backward
// one. The triangle therefore gives 0 = A->B, 1 = B->A, 2 = B->C, 3 = C->A and 4 = A->C: five
// lanes from three roads.
TEST(RoadNetwork, RoadsBecomeLanesRightOfTheCentreLineBetweenTheJunctionEdges) {
    RoadNetwork net;
    std::string error;
    ASSERT_TRUE(RoadNetwork::Parse(kTriangle, kFile, net, error)) << error;
    ASSERT_EQ(net.Junctions().size(), 3u);
    ASSERT_EQ(net.Lanes().size(), 5u);

    // Both references point into the network's own lanes, so net must not be parsed into again
    // while they are in use.
    const RoadNetwork::Lane& ab = net.Lanes()[0];
    const RoadNetwork::Lane& ba = net.Lanes()[1];
    EXPECT_EQ(ab.from, 0);
    EXPECT_EQ(ab.to, 1);
    // The two lanes of a two-way road hold each other's index in reverse. A one-way lane has -1
    // there, so test for that before using it as an index.
    EXPECT_EQ(ab.reverse, 1);
    EXPECT_EQ(ba.reverse, 0);
    ExpectNear(ab.direction, {1, 0, 0});
    // Travelling along +x, the right-hand side is -z. With the default radius of 6 and offset of
    // 2.5, A->B starts at (6, 0, -2.5), and B->A, heading the other way, starts at (44, 0, 2.5).
    ExpectNear(ab.start, {6, 0, -2.5f});   // the junction radius in, the lane offset to the right
    ExpectNear(ba.start, {44, 0, 2.5f});
    // The junctions are 50 apart and a radius of 6 comes off both ends: 50 - 12 = 38.
    EXPECT_FLOAT_EQ(ab.length, 38.0f);     // edge to edge
    ExpectNear(ab.PointAt(ab.length), {44, 0, -2.5f});
    EXPECT_FLOAT_EQ(ab.speed, 9.0f);       // the file's default

    const RoadNetwork::Lane& bc = net.Lanes()[2];
    EXPECT_EQ(bc.reverse, -1);
    EXPECT_FLOAT_EQ(bc.speed, 5.0f);
    // Junction lists hold lane indices, not junction indices. B is entered by lane 0 alone,
    // because B->C runs one way, and is left by lanes 1 and 2. C is entered by lane 2 from B and
    // lane 4 from A.
    EXPECT_EQ(net.Junctions()[1].incoming, (std::vector<int>{0}));
    EXPECT_EQ(net.Junctions()[1].outgoing, (std::vector<int>{1, 2}));
    EXPECT_EQ(net.Junctions()[2].incoming, (std::vector<int>{2, 4}));
}

// Guards the real data file: an edit that breaks a parsing rule fails here with the parser's own
// message. The lane count is a loose lower bound, so roads can be added without touching the test.
TEST(RoadNetwork, TheShippedDistrictLoads) {
    RoadNetwork net;
    std::string error;
    ASSERT_TRUE(RoadNetwork::Load(std::string(MECHSHIFT_TEST_DATA_DIR) + "/roads/District.json", net, error)) << error;
    EXPECT_GT(net.Lanes().size(), 100u);
    // A vehicle arriving at a junction needs some lane to leave by. A junction without roads fails
    // here too.
    for (const RoadNetwork::Junction& j : net.Junctions()) EXPECT_FALSE(j.outgoing.empty()) << j.name;
}

struct BadRoads {
    const char* name;
    std::string text;
    std::string expected;  // the whole message after "roads/T.json: "
};

// Wraps road objects, given as comma-separated JSON, in a file with two valid junctions. A and B
// are 50 apart, well over the minimum road length, so a refusal comes from the road text and not
// from the surroundings.
std::string Junctions(const std::string& roads) {
    return R"({"junctions": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [50, 0, 0]}], "roads": [)" + roads + "]}";
}

// Builds n junctions named J0, J1 and so on, with a comma before each one but the first. The names
// differ so that the duplicate-name rule cannot be what refuses the file.
std::string ManyJunctions(std::size_t n) {
    std::string s = R"({"roads": [], "junctions": [)";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::string(R"({"name": "J)") + std::to_string(i) + R"(", "position": [0, 0, 0]})";
    return s + "]}";
}

// Many rows also pin the order of the checks. LaneOffsetTooSmall has an empty junction list as
// well, yet the offset is what gets reported; UnknownTopKey also lacks junctions, but the key is
// named first. In RoadTooShort the limit is 2 * 6 + 12 = 24, and the height difference of 5 does
// not show in the reported 20. RoadTwiceTheOtherWay shows that a pair of junctions counts as
// joined whichever end is named first.
const BadRoads kBad[] = {
    {"NotAnObject", "[1]", "expected an object with \"junctions\" and \"roads\", got array of 1"},
    {"UnknownTopKey", R"({"lanes": []})", "unknown key \"lanes\""},
    {"NoJunctions", R"({"roads": []})", "field junctions: expected a non-empty array, got nothing"},
    {"EmptyJunctions", R"({"junctions": [], "roads": []})", "field junctions: expected a non-empty array, got array of 0"},
    {"TooManyJunctions", ManyJunctions(RoadNetwork::kMaxJunctions + 1), "field junctions: more than 4096"},
    {"JunctionNotObject", R"({"junctions": [3], "roads": []})", "junction 0: expected an object, got number 3"},
    {"JunctionUnknownKey", R"({"junctions": [{"name": "A", "position": [0, 0, 0], "radius": 3}], "roads": []})", "junction 0: unknown key \"radius\""},
    {"JunctionWithoutName", R"({"junctions": [{"position": [0, 0, 0]}], "roads": []})", "junction 0, field name: missing"},
    {"JunctionNameEmpty", R"({"junctions": [{"name": "", "position": [0, 0, 0]}], "roads": []})", "junction 0 (), field name: is empty"},
    {"JunctionNameTwice", R"({"junctions": [{"name": "A", "position": [0, 0, 0]}, {"name": "A", "position": [1, 0, 0]}], "roads": []})",
     "junction 1 (A), field name: is used twice"},
    {"PositionShort", R"({"junctions": [{"name": "A", "position": [0, 0]}], "roads": []})", "junction 0 (A), field position: expected [x, y, z], got array of 2"},
    {"PositionText", R"({"junctions": [{"name": "A", "position": [0, "x", 0]}], "roads": []})",
     "junction 0 (A), field position: expected [x, y, z], got string \"x\" at 1"},
    {"PositionFarOut", R"({"junctions": [{"name": "A", "position": [0, 0, 2e6]}], "roads": []})",
     "junction 0 (A), field position: coordinates must lie within 1000000 of the origin"},
    {"NoRoads", R"({"junctions": [{"name": "A", "position": [0, 0, 0]}]})", "field roads: expected an array, got nothing"},
    {"RoadNotObject", Junctions("\"A\""), "road 0: expected an object, got string \"A\""},
    {"RoadWithoutTo", Junctions(R"({"from": "A"})"), "road 0, field to: missing"},
    {"RoadToNowhere", Junctions(R"({"from": "A", "to": "Z"})"), "road 0 (A -> Z), field to: no junction named \"Z\""},
    {"RoadFromNowhere", Junctions(R"({"from": "Z", "to": "A"})"), "road 0 (Z -> A), field from: no junction named \"Z\""},
    {"RoadToItself", Junctions(R"({"from": "A", "to": "A"})"), "road 0 (A -> A), field to: a road joins two different junctions"},
    {"RoadTwiceTheOtherWay", Junctions(R"({"from": "A", "to": "B"}, {"from": "B", "to": "A"})"),
     "road 1 (B -> A): these junctions are already joined by a road"},
    {"RoadTooShort", R"({"junctions": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [20, 5, 0]}], "roads": [{"from": "A", "to": "B"}]})",
     "road 0 (A -> B): the junctions are 20 apart, less than twice junctionRadius plus 12"},
    {"RoadSpeedZero", Junctions(R"({"from": "A", "to": "B", "speed": 0})"), "road 0 (A -> B), field speed: must be from 0.1 to 100, got 0"},
    {"RoadSpeedText", Junctions(R"({"from": "A", "to": "B", "speed": "fast"})"), "road 0 (A -> B), field speed: expected number, got string \"fast\""},
    {"OneWayNotFlag", Junctions(R"({"from": "A", "to": "B", "oneWay": 1})"), "road 0 (A -> B), field oneWay: expected true or false, got number 1"},
    {"OneWayDeadEnd", Junctions(R"({"from": "A", "to": "B", "oneWay": true})"), "junction 1 (B): one-way roads lead in but none lead out"},
    {"LaneOffsetTooSmall", R"({"laneOffset": 0.1, "junctions": [], "roads": []})", "field laneOffset: must be from 0.5 to 50, got 0.1"},
    {"ControlCharactersInNames", Junctions(R"({"from": "A\u0001\n", "to": "B"})"), "road 0 (A\\x01\\x0a -> B), field from: no junction named \"A\\x01\\x0a\""},
};

struct RoadFileErrors : ::testing::TestWithParam<BadRoads> {};

// Every refusal is one printable line that names the file, the junction or road, and the field.
TEST_P(RoadFileErrors, NameTheFileThePlaceAndTheField) {
    RoadNetwork net;
    std::string error;
    // Loads a good network first, so that the last check can tell an untouched network from one
    // that was cleared or half filled.
    ASSERT_TRUE(RoadNetwork::Parse(kTriangle, kFile, net, error));
    EXPECT_FALSE(RoadNetwork::Parse(GetParam().text, kFile, net, error));
    EXPECT_EQ(error, std::string(kFile) + ": " + GetParam().expected);
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second. Either way just printable ASCII passes.
    for (const char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << error;
    EXPECT_EQ(net.Lanes().size(), 5u) << "a refused file leaves the network it was to replace alone";
}

// CaseName() supplies the test name suffixes. gtest needs these to be unique within the suite and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RoadFileErrors, ::testing::ValuesIn(kBad), CaseName());

TEST(RoadNetwork, SyntaxErrorsAndUnreadableFilesNameTheFile) {
    RoadNetwork net;
    std::string error;
    // 1e400 is beyond the largest double, about 1.8e308, so the text is refused while the number
    // is being read.
    EXPECT_FALSE(RoadNetwork::Parse("{\"junctions\": [1e400]}", kFile, net, error));
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test. The rest of the message is left open.
    EXPECT_EQ(error.rfind(std::string(kFile) + ":1:", 0), 0u) << error;
    TempDir dir;
    const std::string missing = dir / "None.json";
    EXPECT_FALSE(RoadNetwork::Load(missing, net, error));
    EXPECT_EQ(error.rfind(missing, 0), 0u) << error;
}

}  // namespace
}  // namespace ms::test
