#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class GameObject;

// The first-run dialog (its panel is child 0 of this object): privacy policy and terms links, yes and
// no. It starts the advert service with consent at every start of its scene, then shows the dialog
// until it has been answered yes once; after that it moves on at once.
class ConsentScript : public Component {
    MS_COMPONENT(ConsentScript, Component)
public:
    static void Bind(TypeBuilder<ConsentScript>& t);

    void Awake() override;
    void Start() override;

    void openPrivacyPolicy();
    void openTermPolicy();
    void Yes();
    void No();

    int nextSceneIndex = 1;
    // Left empty in the scene, they take the build's addresses from settings.json ("privacyPolicy",
    // "termsAndConditions"), so the addresses live in one place.
    std::string PrivacyPolicyLink;
    std::string TermConditionsLink;

private:
    Ref<GameObject> dialog;
};

}  // namespace ms
