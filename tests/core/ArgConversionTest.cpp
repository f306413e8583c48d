/*
 * Checks how loosely typed arguments from data reach bound C++ methods. ConvertArg is tried on
 * single values first; then a Caller component is looked up by method name and argument count, its
 * arguments are converted, and the call's effect is read from heard. The component must be
 * registered before the scene is built and its type is searched.
 */
#include <gtest/gtest.h>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeInfo.h"

namespace ms {
namespace {

struct IntCase {
    float in;
    bool converts;
    int out;
};

// Data and scenarios pass whole numbers as floats; only those an int can hold convert.
TEST(ArgConversion, FloatsBecomeIntsOnlyWhenWholeAndInRange) {
    // The int range is lopsided: -2147483648 is the lowest int and converts, while 2147483648 is
    // one past the highest and does not.
    const IntCase cases[] = {
        {3.0f, true, 3},
        {-2147483648.0f, true, -2147483647 - 1},
        {2.5f, false, 0},
        {2147483648.0f, false, 0},
        {1e10f, false, 0},
        {-3e9f, false, 0},
    };
    for (const IntCase& c : cases) {
        Arg out;
        EXPECT_EQ(ConvertArg(Arg{c.in}, ArgKind::Int, out), c.converts) << c.in;
        // The output is looked at only after a successful conversion.
        if (c.converts) {
            EXPECT_EQ(std::get<int>(out), c.out) << c.in;
        }
    }
}

class Caller : public Component {
    MS_COMPONENT(Caller, Component)
public:
    static void Bind(TypeBuilder<Caller>& t) {
        t.Method("Note", static_cast<void (Caller::*)()>(&Caller::Note))
         .Method("Note", static_cast<void (Caller::*)(int)>(&Caller::Note))
         .Method("Note", static_cast<void (Caller::*)(float, std::string, bool)>(&Caller::Note))
         .Method("Twice", &Caller::Twice);
    }
    void Note() { heard = "none"; }
    void Note(int n) { heard = "int " + std::to_string(n); }
    // to_string gives six decimals, so 2 becomes "2.000000" and is cut to "2.00".
    void Note(float f, std::string s, bool b) { heard = std::to_string(f).substr(0, 4) + " " + s + (b ? " yes" : " no"); }
    // A coroutine: a is noted before the wait and b after it, so heard shows how far it has got.
    Sequence Twice(int a, int b) {
        heard = std::to_string(a);
        co_await Wait(1.0);
        heard = std::to_string(b);
    }
    std::string heard;
};

// Overloads are told apart by their number of arguments; each argument arrives in its place and kind.
TEST(ArgConversion, OperationsOfAnyArityGetTheirArgumentsInOrder) {
    RegisterComponent<Caller>();
    Engine engine{1};
    Caller* c = engine.NewScene("S").CreateObject("C")->AddComponent<Caller>();
    const TypeInfo& type = Caller::StaticType();
    EXPECT_EQ(type.DescribeArities("Note"), "0, 1 or 3");
    // The name exists, but no overload takes two arguments, so the lookup gives null and not the
    // nearest match.
    EXPECT_EQ(type.FindMethod("Note", 2), nullptr);

    const MethodInfo* three = type.FindMethod("Note", 3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->DescribeArgs(), "float, string, bool");
    std::vector<Arg> converted;
    std::string error;
    // The first argument is an int where the method takes a float, so this also covers widening.
    const std::vector<Arg> given = {Arg{2}, Arg{std::string("two")}, Arg{true}};
    ASSERT_TRUE(three->ConvertArgs(given, converted, error)) << error;
    three->call(*c, converted);
    EXPECT_EQ(c->heard, "2.00 two yes");

    // The first two arguments fit; the int 1 is not taken for a bool, and the error counts
    // arguments from one.
    const std::vector<Arg> wrong = {Arg{1.5f}, Arg{std::string("x")}, Arg{1}};
    EXPECT_FALSE(three->ConvertArgs(wrong, converted, error));
    EXPECT_EQ(error, "Note takes float, string, bool: argument 3 is 1");

    type.FindMethod("Note", 1)->Invoke(*c, Arg{5});
    EXPECT_EQ(c->heard, "int 5");
    type.FindMethod("Note", 0)->Invoke(*c, Arg{});
    EXPECT_EQ(c->heard, "none");

    // A timed sequence with two arguments starts at once and goes on after its wait.
    const MethodInfo* twice = type.FindMethod("Twice", 2);
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->startsSequence);
    const std::vector<Arg> pair = {Arg{3}, Arg{4}};
    twice->call(*c, pair);
    EXPECT_EQ(c->heard, "3");
    // 70 frames at 60 a second make about 1.17 seconds, just past the 1-second wait.
    for (int i = 0; i < 70; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_EQ(c->heard, "4");
}

}  // namespace
}  // namespace ms
