/*
 * Builds the contact events of a step by comparing the pairs that touch now with those of the step
 * before. A step runs BeginStep, a fill of the list it returns, then EndStep, which sorts, drops
 * duplicate pairs and merges the lists in key order. Forget can queue exits in between, and the
 * next EndStep puts them in its event list.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <cstdint>

namespace ms {

namespace {

// The first id fills the high half, so sorting by key orders by a and then by b. The pair 2 and 5
// gives 0x0000000200000005.
std::uint64_t Key(const ContactEvent& e) {
    return (std::uint64_t{e.a.collider.value} << 32) | e.b.collider.value;
}

ContactEvent AsExit(const ContactEvent& touch) {
    ContactEvent e;
    e.phase = ContactPhase::Exit;
    e.trigger = touch.trigger;
    e.a = touch.a;
    e.b = touch.b;
    return e;
}

}  // namespace

std::vector<ContactTracker::Touch>& ContactTracker::BeginStep() {
    current_.clear();
    return current_;
}

void ContactTracker::EndStep() {
    // Deepest candidate first within each pair, then keep one per pair.
    std::sort(current_.begin(), current_.end(), [](const Touch& l, const Touch& r) {
        const std::uint64_t kl = Key(l.contact), kr = Key(r.contact);
        if (kl != kr) return kl < kr;
        return l.depth > r.depth;
    });
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Touch& l, const Touch& r) { return Key(l.contact) == Key(r.contact); }),
                   current_.end());
    std::sort(pendingExits_.begin(), pendingExits_.end(),
              [](const ContactEvent& l, const ContactEvent& r) { return Key(l) < Key(r); });

    // Three sorted lists merged by pair key: queued exits first, then the diff of previous vs now.
    events_.clear();
    std::size_t i = 0, j = 0, k = 0;
    // Stands for a list that has run out. As a's id is below b's, no real pair has all bits set in
    // both halves.
    constexpr std::uint64_t kEnd = ~std::uint64_t{0};
    while (i < current_.size() || j < previous_.size() || k < pendingExits_.size()) {
        const std::uint64_t kc = i < current_.size() ? Key(current_[i].contact) : kEnd;
        const std::uint64_t kp = j < previous_.size() ? Key(previous_[j].contact) : kEnd;
        const std::uint64_t kq = k < pendingExits_.size() ? Key(pendingExits_[k]) : kEnd;
        // Previous {1-2, 1-3} against now {1-3, 1-4} gives Exit 1-2, Stay 1-3 and Enter 1-4.
        const std::uint64_t key = std::min({kc, kp, kq});
        while (k < pendingExits_.size() && Key(pendingExits_[k]) == key) events_.push_back(pendingExits_[k++]);
        const bool now = kc == key, before = kp == key;
        if (now && before && current_[i].contact.trigger == previous_[j].contact.trigger) {
            events_.push_back(current_[i].contact);
            events_.back().phase = ContactPhase::Stay;
        } else {
            // A pair that changed between trigger and solid ends one kind of contact and starts the other.
            if (before) events_.push_back(AsExit(previous_[j].contact));
            if (now) {
                events_.push_back(current_[i].contact);
                events_.back().phase = ContactPhase::Enter;
            }
        }
        if (now) ++i;
        if (before) ++j;
    }
    pendingExits_.clear();
    // This step's pairs become the baseline of the next; the other buffer keeps its capacity until
    // BeginStep clears it.
    std::swap(previous_, current_);
}

void ContactTracker::Forget(ColliderId collider) {
    const auto involves = [collider](const Touch& t) {
        return t.contact.a.collider == collider || t.contact.b.collider == collider;
    };
    for (const Touch& t : previous_) {
        if (involves(t)) pendingExits_.push_back(AsExit(t.contact));
    }
    // With the pairs gone from here, EndStep sends no second Exit and a later touch counts as
    // Enter.
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), involves), previous_.end());
}

}  // namespace ms
