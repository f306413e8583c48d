/*
 * Checks which form the chooser picks for a given set of allowed tactics and one described moment
 * of play. Each row of the table becomes its own test, which copies the row into a situation, asks
 * for a decision once and compares the answer with the form the row expects. No level, scene or
 * clock is involved, so elapsed time is simply a number in the row.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "bot/FormChooser.h"

namespace ms {
namespace {

using Form = BotForm;

// Rows fill this by position, so the order of the fields matters: swapping two neighbouring bools
// would still compile. The last three default to false, and a row that needs only the tank flag
// must spell out the two before it, as in "false, false, true".
struct ChoiceCase {
    const char* name;
    std::vector<std::string> tactics;
    Form current;
    double stayed;
    float nearest;
    bool heavy;
    bool variety;
    // Equal to `current` when the right decision is to stay as it is.
    Form wanted;
    bool outOfReach = false;
    bool flying = false;
    bool tank = false;
};

class FormChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FormChoice, HeadsForTheFormThatServes) {
    const ChoiceCase& c = GetParam();
    // A fresh chooser for each row, so no decision can depend on an earlier row.
    FormChooser chooser;
    chooser.SetTactics(c.tactics);
    FormChooser::Situation s;
    s.current = c.current;
    s.stayed = c.stayed;
    s.nearest = c.nearest;
    s.heavySeen = c.heavy;
    s.variety = c.variety;
    s.outOfReach = c.outOfReach;
    s.flying = c.flying;
    s.tankSeen = c.tank;
    EXPECT_EQ(chooser.Decide(s), c.wanted);
}

const std::vector<std::string> kAll = {"robot", "croc", "truck"};
const std::vector<std::string> kRobotOnly = {"robot"};
// Rows with this list still expect the truck, so "bike" allows that form here just as "truck" does
// in `kAll`.
const std::vector<std::string> kNoCroc = {"robot", "bike"};
// Leaves out the croc, so a row that starts in the croc at 0 expects a change at once.
const std::vector<std::string> kFlying = {"robot", "truck", "tiger"};

// Several rows differ in few inputs to pin down one rule: a landed tiger with an enemy at 5 stays
// at 20 but returns to the robot at 40, and at 40 with everything out of reach it stays.
INSTANTIATE_TEST_SUITE_P(
    FormChooser, FormChoice,
    ::testing::Values(
        ChoiceCase{"robot_alone_never_changes", kRobotOnly, Form::Robot, 100, 3, true, true, Form::Robot},
        ChoiceCase{"close_enemy_calls_the_croc", kAll, Form::Robot, 20, 8, false, false, Form::Croc},
        ChoiceCase{"tank_in_front_calls_the_truck_over_the_croc", kAll, Form::Robot, 20, 8, true, false, Form::Truck},
        ChoiceCase{"too_soon_to_leave", kAll, Form::Croc, 5, 40, true, false, Form::Croc},
        ChoiceCase{"a_tank_calls_the_truck_at_once", kAll, Form::Robot, 2, 40, true, false, Form::Truck, false, false, true},
        ChoiceCase{"a_tank_keeps_the_truck", kAll, Form::Truck, 30, 5, true, false, Form::Truck, false, false, true},
        ChoiceCase{"a_tank_without_truck_tactics", kRobotOnly, Form::Robot, 2, 40, true, false, Form::Robot, false, false, true},
        ChoiceCase{"far_enemies_back_to_the_robot", kAll, Form::Truck, 20, 40, false, false, Form::Robot},
        ChoiceCase{"variety_takes_the_croc_out", kAll, Form::Robot, 70, 25, false, true, Form::Croc},
        ChoiceCase{"truck_without_croc_tactics", kNoCroc, Form::Robot, 20, 5, true, false, Form::Truck},
        ChoiceCase{"croc_without_tactics_moves_on_at_once", kNoCroc, Form::Croc, 0, 5, true, false, Form::Truck},
        ChoiceCase{"croc_without_tactics_back_to_the_robot", kRobotOnly, Form::Croc, 0, 5, true, false, Form::Robot},
        ChoiceCase{"truck_without_tactics_back_to_the_robot", kRobotOnly, Form::Truck, 0, 5, true, false, Form::Robot},
        ChoiceCase{"nothing_shown_nothing_chosen", kAll, Form::None, 100, 5, true, false, Form::None},
        // The tiger: taken when nothing is within reach, left only on the ground.
        ChoiceCase{"out_of_reach_calls_the_tiger", kFlying, Form::Robot, 20, 80, false, false, Form::Tiger, true},
        ChoiceCase{"out_of_reach_without_tiger_tactics", kAll, Form::Robot, 20, 80, false, false, Form::Robot, true},
        ChoiceCase{"croc_without_tactics_takes_off", kFlying, Form::Croc, 0, 80, false, false, Form::Tiger, true},
        ChoiceCase{"tank_beats_the_flight", kFlying, Form::Robot, 20, 80, true, false, Form::Truck, true},
        ChoiceCase{"never_leaves_the_air", kFlying, Form::Tiger, 100, 5, true, false, Form::Tiger, false, true},
        ChoiceCase{"landed_tiger_fights_its_stay", kFlying, Form::Tiger, 20, 5, false, false, Form::Tiger},
        ChoiceCase{"landed_tiger_back_to_the_robot", kFlying, Form::Tiger, 40, 5, false, false, Form::Robot},
        ChoiceCase{"landed_tiger_stays_while_out_of_reach", kFlying, Form::Tiger, 40, 80, false, false, Form::Tiger, true},
        ChoiceCase{"landed_tiger_to_the_truck_for_a_tank", kFlying, Form::Tiger, 20, 30, true, false, Form::Truck}),
    test::CaseName());

}  // namespace
}  // namespace ms
