#pragma once

namespace ms {

// The advert service's state: whether it was started and whether the player agreed to
// personalised adverts. No network; the choice is recorded in the log.
class Adverts {
public:
    void Initialize(bool consent);
    bool Initialized() const { return initialized_; }
    bool Consent() const { return consent_; }

private:
    bool initialized_ = false;
    bool consent_ = false;
};

}  // namespace ms
