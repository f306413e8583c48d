/*
 * Counts points toward the level's goal, shows the result once, and hands out levels and powers.
 * AddToReward is the way in: it updates the sliders and the reward text and, at the goal,
 * schedules WinDelay, which ends in GameOverUI. On a win that adds the points to the stored total
 * and may open the next level; either result stops time. CheckPowers works from the stored level
 * instead, with a stored flag for each grant so that repeating a level gives nothing twice.
 */
#include <string>

#include "level/GameManager.h"
#include "level/LevelStats.h"
#include "level/ProgressStore.h"
#include "level/SceneLookups.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Platform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// A level start grants at most one power: the first row that applies and is not yet granted.
struct PowerRow {
    int fromLevel;
    int toLevel;  // inclusive
    const char* flag;
};
// The ranges do not overlap, so a level matches one row at most, and levels 3 and 5 match none.
// The last row is open upward. Level 7 matches the third: with RobPower2 at 0 the power is
// granted, and at level 8 the flag then prevents a second grant.
constexpr PowerRow kPowerTable[] = {
    {2, 2, "RobPower0"},
    {4, 4, "RobPower1"},
    {6, 8, "RobPower2"},
    {9, 1 << 30, "RobPower3"},
};

// The highlight is the button's first child, so the order of the children matters.
void SetHighlight(std::vector<Ref<GameObject>>& powerButtons, int button, bool shown) {
    const GameObject& powerButton = *At(powerButtons, button, "UIManager.powerButtons");
    ChildAt(powerButton.transform(), 0, "unlock highlight of power button " + std::to_string(button))
        .gameObject()
        .SetActive(shown);
}

}  // namespace

// Counts a kill and brings a replacement; the form with one argument only gives points.
void UIManager::AddToReward(int enemyPoints, int spawnvalue) {
    ++killCount;
    currentPoints += enemyPoints;
    ShowLevelPoints();
    ShowReward(enemyPoints);
    StartSequence(SpawnEnemy(spawnvalue), "SpawnEnemy");
    // Rewards during these 3.5 s still count and schedule WinDelay again; gameOverOnce lets only
    // the first result through.
    if (currentPoints >= GameManager::instance->levelStats->pointsToWin) Invoke("WinDelay", 3.5f);
}

void UIManager::AddToReward(int enemyPoints) {
    currentPoints += enemyPoints;
    ShowLevelPoints();
    ShowReward(enemyPoints);
    if (currentPoints >= GameManager::instance->levelStats->pointsToWin) Invoke("WinDelay", 3.5f);
}

void UIManager::ShowReward(int enemyPoints) {
    Need(inGameRewardTxt->GetComponent<Text>(), "text of UIManager.inGameRewardTxt")
        .SetText("+ " + std::to_string(enemyPoints));
    inGameRewardTxt->SetActive(true);
    // Not cancelled by a later reward: the earliest pending hide wins.
    Invoke("DisableReawrdTxt", 1.5f);
}

Sequence UIManager::SpawnEnemy(int value) {
    co_await Wait(12.5);
    GameManager::instance->SpawnEnemyOnce(value);
}

void UIManager::ShowLevelPoints() {
    levelPoints->SetValue(static_cast<float>(currentPoints));
    // GameOverUI adds currentPoints to this stored total on a win, so a reward by itself does not
    // move the XP bar.
    XP->SetValue(static_cast<float>(ProgressStore::ReadInt(ProgressStore::kLevelPoints)));
    powerBar->SetValue(static_cast<float>(ProgressStore::ReadInt(ProgressStore::kRoboStrength)));
}

void UIManager::DisableReawrdTxt() { inGameRewardTxt->SetActive(false); }

void UIManager::WinDelay() { GameOverUI(true); }

void UIManager::LoseDelay() { GameOverUI(false); }

void UIManager::GameOverUI(bool result) {
    if (!gameOverOnce) return;
    gameOverOnce = false;
    AudioSource& audio = *GameManager::instance->myAudio;
    const std::string level = "Level " + std::to_string(GameManager::instance->levelNo);
    if (result) {
        levelWon = true;
        audio.PlayOneShot(winAud.Get());
        WinDialouge->SetActive(true);
        ProgressStore::Add(ProgressStore::kLevelPoints, currentPoints);
        // kCurrentLevel is still the level just played; NextLevel advances it later.
        if (ProgressStore::ReadInt(ProgressStore::kCurrentLevel) == kLastLevel) {
            Next->SetActive(false);
        } else {
            UnlockLevel();
        }
        Platform::Events().ProgressionEvent("start", level + " Won");
    } else {
        levelLost = true;
        audio.PlayOneShot(loseAud.Get());
        LoseDialouge->SetActive(true);
        Platform::Events().ProgressionEvent("start", level + " lost");
    }
    // The ways out leave this at 0; the next gameplay scene's Awake sets it back to 1.
    Time::SetTimeScale(0.0f);
}

void UIManager::UnlockLevel() {
    const int unlocked = ProgressStore::ReadInt(ProgressStore::kUnlockedLevels);
    // A replay of an earlier level opens nothing.
    if (ProgressStore::ReadInt(ProgressStore::kCurrentLevel) == unlocked) {
        // With level 3 current and 3 unlocked this stores 4; winning level 1 again then leaves it
        // at 4.
        ProgressStore::Add(ProgressStore::kUnlockedLevels, 1);
    }
}

void UIManager::CheckPowers() {
    UnlockPowers();
    UnlockPowerAnimations();
}

void UIManager::UnlockPowers() {
    const int level = ProgressStore::ReadInt(ProgressStore::kCurrentLevel);
    for (const PowerRow& row : kPowerTable) {
        if (level < row.fromLevel || level > row.toLevel || ProgressStore::ReadInt(row.flag) != 0) continue;
        ProgressStore::WriteInt(row.flag, 1);
        ProgressStore::Add(ProgressStore::kRoboStrength, 1);
        return;
    }
}

void UIManager::UnlockPowerAnimations() {
    const int level = ProgressStore::ReadInt(ProgressStore::kCurrentLevel);
    if (level == 2) {
        Log::Write("UnlockAnim0");
        if (ProgressStore::ReadInt("UnlockAnim0") == 0) {
            ProgressStore::WriteInt("UnlockAnim0", 1);
            SetHighlight(powerButtons, 0, true);
        }
    }
    if (level == 4 && ProgressStore::ReadInt("UnlockAnim1") == 0) {
        ProgressStore::WriteInt("UnlockAnim1", 1);
        Log::Write(std::to_string(level));
        SetHighlight(powerButtons, 1, true);
    }
    // Scheduled on every level, so the unlock images are hidden even when no highlight was lit.
    Invoke("DisableUnlockAnims", 5.0f);
}

// Elements 0 to 2; the highlight of power button 3 is left as it is.
void UIManager::DisableUnlockAnims() {
    // Both lists need at least three entries.
    for (int i = 0; i < 3; ++i) {
        At(unlockImages, i, "UIManager.unlockImages")->SetActive(false);
        SetHighlight(powerButtons, i, false);
    }
}

}  // namespace ms
