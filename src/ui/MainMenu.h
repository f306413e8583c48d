#pragma once

#include <memory>
#include <string>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace ms {

class AudioSource;
class Image;
class SceneLoadOperation;

// The main menu: play (to the level selection, behind a loading dialog), more games and rate (the
// store pages from settings.json). It sends the "MainMenu" progression event each time it opens.
class MainMenu : public Component {
    MS_COMPONENT(MainMenu, Component)
public:
    static void Bind(TypeBuilder<MainMenu>& t);

    void Start() override;
    void Update() override;

    void PlayButton();
    void MoreGamesButton();
    void RateUsButton();

    Ref<Transform> LoadingDailog;
    AssetRef<AudioClip> startBtnSound;
    Ref<Image> LoadingImage;
    std::shared_ptr<SceneLoadOperation> asyncLevelLoad;

private:
    Sequence Loading(std::string LevelName);

    Ref<AudioSource> myAudio;
};

}  // namespace ms
