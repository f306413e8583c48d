#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace ms {

class AudioSource;
class GameObject;
class Image;
class SceneLoadOperation;

// The level selection: one button per level (element i of `levelBtns` is level index i, numbered
// i + 1). The buttons of the open levels (0 to "UnlockedLevels") are made interactable when the
// scene opens; the others keep the scene's locked state. A level button stores "CurrentLevel" and
// loads "GamePlay"; the back button loads "MainMenu".
class LevelSelection : public Component {
    MS_COMPONENT(LevelSelection, Component)
public:
    static void Bind(TypeBuilder<LevelSelection>& t);

    void Start() override;
    void FixedUpdate() override;

    void SelectLevel(int levelNo);
    void BackToMenu();

    std::shared_ptr<SceneLoadOperation> asyncLevelLoad;
    Ref<Image> LoadingFiller;
    Ref<Transform> LoadingDailog;
    std::vector<Ref<GameObject>> levelBtns;

private:
    Sequence Loading(std::string LevelName);

    Ref<AudioSource> myAudio;
    int unlocklevels = 0;
};

}  // namespace ms
